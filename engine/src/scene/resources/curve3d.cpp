/*
 * Stores a chain of cubic Bezier control points and answers distance-based queries from a cached
 * polyline of it. Edits that alter the points or the bake interval end in _changed(), which marks
 * the cache stale and signals listeners. The baked queries are const, yet they rebuild the cache
 * through _bake() when they find it stale, so one bake serves many reads. The cache is two
 * parallel vectors, points and their running distances from the start, which must keep equal
 * length. sample() bypasses the cache and evaluates a segment directly.
 */
#include <godot_cpp/classes/curve3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

// Each segment is measured on a fine polyline of this many samples per baked piece before the baked
// points are placed at equal arc length on it; the caps keep a tiny interval on a long curve bounded.
constexpr int SAMPLES_PER_PIECE = 16;
// Caps a segment at 65536 fine samples, which is 4096 estimated pieces of 16 samples.
constexpr int MAX_SAMPLES = 1 << 16;
// Floor for the divisor in _bake(), so an interval of zero or below still gives a finite piece
// count.
constexpr float MIN_INTERVAL = 0.001f;

} // namespace

// The flag is raised before the signal, so a listener that reads baked data from its handler gets
// a fresh bake rather than the old polyline.
void Curve3D::_changed() {
	_baked_dirty = true;
	emit_changed();
}

// Handles are stored relative to their own point, hence the additions. The caller must ensure that
// p_segment + 1 is a valid index. p_t is not clamped, so values outside 0 to 1 extrapolate the
// cubic.
Vector3 Curve3D::_segment_point(int p_segment, float p_t) const {
	const Point &a = _points[size_t(p_segment)];
	const Point &b = _points[size_t(p_segment) + 1];
	return a.position.bezier_interpolate(a.position + a.out, b.position + b.in, b.position, p_t);
}

void Curve3D::_bake() const {
	// Cleared before the early return, so an empty curve also counts as baked and is not baked
	// again on each query.
	_baked_dirty = false;
	_baked_points.clear();
	_baked_distances.clear();
	if (_points.empty()) {
		return;
	}
	const float interval = std::max(_bake_interval, MIN_INTERVAL);
	// The start is added once; each segment then adds only what follows its own start, so a shared
	// control point is not stored twice. A single-point curve skips the loop and bakes to this one
	// point.
	_baked_points.push_back(_points[0].position);
	for (int s = 0; s + 1 < int(_points.size()); s++) {
		const Point &a = _points[size_t(s)];
		const Point &b = _points[size_t(s) + 1];
		// The control polygon is never shorter than the arc, so it bounds the number of pieces.
		const float hull = (a.out).length() + (b.position + b.in - a.position - a.out).length() + (b.in).length();
		// The minimum is taken in double before the cast, since a huge quotient would not fit an
		// int. A hull of 10 with interval 0.2 estimates 50 pieces, hence 800 samples.
		const int estimate = int(std::min<double>(std::ceil(double(hull) / interval), MAX_SAMPLES / SAMPLES_PER_PIECE));
		const int samples = std::max(estimate, 1) * SAMPLES_PER_PIECE;
		std::vector<Vector3> fine(size_t(samples) + 1);
		std::vector<float> run(size_t(samples) + 1, 0.0f);
		for (int k = 0; k <= samples; k++) {
			fine[size_t(k)] = _segment_point(s, float(k) / float(samples));
			if (k > 0) {
				run[size_t(k)] = run[size_t(k) - 1] + fine[size_t(k) - 1].distance_to(fine[size_t(k)]);
			}
		}
		// Length of the fine polyline, which stands in for the true arc length when the pieces are
		// laid out.
		const float length = run.back();
		// Rounding up keeps pieces no longer than the interval until the cap is hit: length 1 with
		// interval 0.3 gives 4 pieces of 0.25. A segment of zero length still gets one piece, so
		// its end point is stored.
		const int pieces = std::max(1, int(std::min<double>(std::ceil(double(length) / interval), MAX_SAMPLES)));
		// Targets only grow with j, so k never has to move back and one pass over the samples
		// serves the whole segment. Starting at 1 keeps k - 1 valid.
		size_t k = 1;
		// Places only the interior points; the segment's end is added exactly after the loop.
		for (int j = 1; j < pieces; j++) {
			const float target = length * float(j) / float(pieces);
			// Stopping at the last sample keeps k in range even if rounding puts a target slightly
			// past the end.
			while (k < run.size() - 1 && run[k] < target) {
				k++;
			}
			const float span = run[k] - run[k - 1];
			// With samples at 0.24 and 0.26 around a target of 0.25, the weight is 0.5. A zero
			// span takes weight 0 instead of dividing by zero.
			const float w = span > 0.0f ? (target - run[k - 1]) / span : 0.0f;
			_baked_points.push_back(fine[k - 1].lerp(fine[k], w));
		}
		// Uses the control point itself rather than an interpolated sample, so the baked polyline
		// passes exactly through each control point.
		_baked_points.push_back(b.position);
	}
	// Distances are summed along the baked chords, not taken from the fine run, so they agree with
	// the straight pieces that queries interpolate on. Points (0,0,0), (3,4,0), (3,4,2) give 0, 5,
	// 7.
	_baked_distances.resize(_baked_points.size(), 0.0f);
	for (size_t i = 1; i < _baked_points.size(); i++) {
		_baked_distances[i] = _baked_distances[i - 1] + _baked_points[i - 1].distance_to(_baked_points[i]);
	}
}

// Shrinking drops points from the end and growing appends default ones. An unchanged count sends
// no signal and keeps the bake.
void Curve3D::set_point_count(int32_t p_count) {
	// Must come before the cast to size_t, which would turn a negative count into an enormous one.
	ERR_FAIL_COND_MSG(p_count < 0, "The point count of a curve cannot be negative.");
	if (size_t(p_count) == _points.size()) {
		return;
	}
	_points.resize(size_t(p_count));
	_changed();
}

// Inserts before p_index, shifting later points up by one; a negative index or one at or past the
// end appends. With 3 points, index 1 makes the old point 1 become point 2, while index 3 appends.
void Curve3D::add_point(const Vector3 &p_position, const Vector3 &p_in, const Vector3 &p_out, int32_t p_index) {
	const Point point{ p_position, p_in, p_out };
	if (p_index >= 0 && size_t(p_index) < _points.size()) {
		_points.insert(_points.begin() + p_index, point);
	} else {
		_points.push_back(point);
	}
	_changed();
}

// Later points move down by one, so indices held by a caller beyond p_index now name the next
// point.
void Curve3D::remove_point(int32_t p_index) {
	ERR_FAIL_INDEX(p_index, int32_t(_points.size()));
	_points.erase(_points.begin() + p_index);
	_changed();
}

void Curve3D::clear_points() {
	if (_points.empty()) {
		return;
	}
	_points.clear();
	_changed();
}

// Both handles travel with the point, because they are offsets from its position.
void Curve3D::set_point_position(int32_t p_index, const Vector3 &p_position) {
	ERR_FAIL_INDEX(p_index, int32_t(_points.size()));
	_points[size_t(p_index)].position = p_position;
	_changed();
}

Vector3 Curve3D::get_point_position(int32_t p_index) const {
	ERR_FAIL_INDEX_V(p_index, int32_t(_points.size()), Vector3());
	return _points[size_t(p_index)].position;
}

void Curve3D::set_point_in(int32_t p_index, const Vector3 &p_in) {
	ERR_FAIL_INDEX(p_index, int32_t(_points.size()));
	_points[size_t(p_index)].in = p_in;
	_changed();
}

Vector3 Curve3D::get_point_in(int32_t p_index) const {
	ERR_FAIL_INDEX_V(p_index, int32_t(_points.size()), Vector3());
	return _points[size_t(p_index)].in;
}

void Curve3D::set_point_out(int32_t p_index, const Vector3 &p_out) {
	ERR_FAIL_INDEX(p_index, int32_t(_points.size()));
	_points[size_t(p_index)].out = p_out;
	_changed();
}

Vector3 Curve3D::get_point_out(int32_t p_index) const {
	ERR_FAIL_INDEX_V(p_index, int32_t(_points.size()), Vector3());
	return _points[size_t(p_index)].out;
}

// p_offset is the Bezier parameter within segment p_index, not a distance, so equal steps need not
// cover equal lengths. With 3 points, index 1 samples between points 1 and 2, and index 2 or above
// returns the last point.
Vector3 Curve3D::sample(int32_t p_index, double p_offset) const {
	const int count = int(_points.size());
	ERR_FAIL_COND_V(count == 0, Vector3());
	if (p_index < 0) {
		return _points.front().position;
	}
	if (p_index >= count - 1) {
		return _points.back().position;
	}
	return _segment_point(p_index, float(p_offset));
}

// Compared in float, the stored precision: the double 0.2 differs from its float value, so a
// double comparison would rebake on each repeated call. The minimum is applied later, in _bake().
void Curve3D::set_bake_interval(double p_distance) {
	if (float(p_distance) == _bake_interval) {
		return;
	}
	_bake_interval = p_distance;
	_changed();
}

double Curve3D::get_baked_length() const {
	if (_baked_dirty) {
		_bake();
	}
	// An empty curve has no distances, and a single point has just the distance 0, so both report
	// 0.
	return _baked_distances.empty() ? 0.0f : _baked_distances.back();
}

PackedVector3Array Curve3D::get_baked_points() const {
	if (_baked_dirty) {
		_bake();
	}
	PackedVector3Array result;
	result.resize(int64_t(_baked_points.size()));
	for (size_t i = 0; i < _baked_points.size(); i++) {
		result.set(int64_t(i), _baked_points[i]);
	}
	return result;
}

// Finds the piece holding the offset by binary search over the running distances, then
// interpolates inside it by the fraction of its length already covered.
Vector3 Curve3D::sample_baked(double p_offset, bool p_cubic) const {
	if (_baked_dirty) {
		_bake();
	}
	ERR_FAIL_COND_V_MSG(_baked_points.empty(), Vector3(), "No points in Curve3D.");
	const size_t count = _baked_points.size();
	if (count == 1) {
		return _baked_points[0];
	}
	const float length = _baked_distances.back();
	// NaN is turned into 0 first because clamp would let it through and it would spoil the weight.
	const float offset = std::isnan(float(p_offset)) ? 0.0f : std::clamp(float(p_offset), 0.0f, length);
	// The first baked point past the offset ends the piece that holds it.
	size_t hi = size_t(std::upper_bound(_baked_distances.begin(), _baked_distances.end(), offset) - _baked_distances.begin());
	// With distances 0, 5, 7, offset 5 gives hi = 2 and weight 0, which is point 1. Offset 7 finds
	// nothing beyond it, so hi drops from 3 to 2 with weight 1, the end point.
	hi = std::clamp<size_t>(hi, 1, count - 1);
	const size_t lo = hi - 1;
	const float span = _baked_distances[hi] - _baked_distances[lo];
	const float w = span > 0.0f ? (offset - _baked_distances[lo]) / span : 0.0f;
	if (!p_cubic) {
		return _baked_points[lo].lerp(_baked_points[hi], w);
	}
	// Cubic interpolation needs a neighbour on either side; at the ends of the curve the end point
	// stands in for the one that does not exist.
	const Vector3 &pre = _baked_points[lo > 0 ? lo - 1 : lo];
	const Vector3 &post = _baked_points[hi + 1 < count ? hi + 1 : hi];
	return _baked_points[lo].cubic_interpolate(_baked_points[hi], pre, post, w);
}

// Projects the query onto every baked chord and keeps the nearest hit, so the cost grows with the
// number of baked points.
double Curve3D::get_closest_offset(const Vector3 &p_to_point) const {
	if (_baked_dirty) {
		_bake();
	}
	ERR_FAIL_COND_V_MSG(_baked_points.empty(), 0.0f, "No points in Curve3D.");
	if (_baked_points.size() == 1) {
		return 0.0f;
	}
	float best_offset = 0.0f;
	float best_distance = -1.0f;
	for (size_t i = 1; i < _baked_points.size(); i++) {
		const Vector3 &a = _baked_points[i - 1];
		const Vector3 segment = _baked_points[i] - a;
		const float span = segment.length_squared();
		// For a chord from (0,0,0) to (10,0,0) and a query at (3,4,0) this is 30 / 100 = 0.3,
		// giving squared distance 16 and 3 units along the chord. Clamping keeps the hit on the
		// chord; repeated points take t = 0.
		const float t = span > 0.0f ? std::clamp((p_to_point - a).dot(segment) / span, 0.0f, 1.0f) : 0.0f;
		const float d = (a + segment * t).distance_squared_to(p_to_point);
		// A negative best distance means no candidate yet. The strict comparison keeps the
		// earliest offset when two places are equally near.
		if (best_distance < 0.0f || d < best_distance) {
			best_distance = d;
			best_offset = _baked_distances[i - 1] + (_baked_distances[i] - _baked_distances[i - 1]) * t;
		}
	}
	return best_offset;
}

// Goes through the offset, so the answer lies on the baked curve rather than on the exact Bezier.
Vector3 Curve3D::get_closest_point(const Vector3 &p_to_point) const {
	if (_baked_dirty) {
		_bake();
	}
	ERR_FAIL_COND_V_MSG(_baked_points.empty(), Vector3(), "No points in Curve3D.");
	return sample_baked(get_closest_offset(p_to_point));
}

// Copies only the inputs and marks the cache stale, so this curve bakes for itself on its first
// query. The cast is unchecked: p_source must be a Curve3D.
void Curve3D::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	Resource::_standin_copy_from(p_source, p_subresources);
	const Curve3D &source = static_cast<const Curve3D &>(p_source);
	_points = source._points;
	_bake_interval = source._bake_interval;
	_baked_dirty = true;
}

// Properties name their accessors by string, so each name must match a method bound above it.
void Curve3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_point_count"), &Curve3D::get_point_count);
	ClassDB::bind_method(D_METHOD("set_point_count", "count"), &Curve3D::set_point_count);
	ClassDB::bind_method(D_METHOD("add_point", "position", "in", "out", "index"), &Curve3D::add_point, DEFVAL(Vector3()), DEFVAL(Vector3()), DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("remove_point", "idx"), &Curve3D::remove_point);
	ClassDB::bind_method(D_METHOD("clear_points"), &Curve3D::clear_points);
	ClassDB::bind_method(D_METHOD("set_point_position", "idx", "position"), &Curve3D::set_point_position);
	ClassDB::bind_method(D_METHOD("get_point_position", "idx"), &Curve3D::get_point_position);
	ClassDB::bind_method(D_METHOD("set_point_in", "idx", "position"), &Curve3D::set_point_in);
	ClassDB::bind_method(D_METHOD("get_point_in", "idx"), &Curve3D::get_point_in);
	ClassDB::bind_method(D_METHOD("set_point_out", "idx", "position"), &Curve3D::set_point_out);
	ClassDB::bind_method(D_METHOD("get_point_out", "idx"), &Curve3D::get_point_out);
	ClassDB::bind_method(D_METHOD("sample", "idx", "t"), &Curve3D::sample);
	ClassDB::bind_method(D_METHOD("set_bake_interval", "distance"), &Curve3D::set_bake_interval);
	ClassDB::bind_method(D_METHOD("get_bake_interval"), &Curve3D::get_bake_interval);
	ClassDB::bind_method(D_METHOD("get_baked_length"), &Curve3D::get_baked_length);
	ClassDB::bind_method(D_METHOD("get_baked_points"), &Curve3D::get_baked_points);
	ClassDB::bind_method(D_METHOD("sample_baked", "offset", "cubic"), &Curve3D::sample_baked, DEFVAL(0.0f), DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_closest_offset", "to_point"), &Curve3D::get_closest_offset);
	ClassDB::bind_method(D_METHOD("get_closest_point", "to_point"), &Curve3D::get_closest_point);
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "bake_interval"), "set_bake_interval", "get_bake_interval");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "point_count"), "set_point_count", "get_point_count");
}

} // namespace godot
