/*
 * Maps an offset to a color by blending between points. Callers address _points by index, and its
 * order need not follow the offsets; sample reads _sorted, a copy ordered by offset. Methods that
 * edit _points end in _points_changed, which rebuilds _sorted and signals the change, so a new
 * editing method must do the same. sample converts the neighboring colors to the chosen color
 * space, blends them there and converts the result back.
 */
#include <godot_cpp/classes/gradient.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

// Björn Ottosson's Oklab, from linear sRGB.
Color linear_to_oklab(const Color &p_c) {
	// cbrt takes negative input, where pow with a fractional exponent would give NaN, so
	// out-of-range colors survive.
	const float l = std::cbrt(0.4122214708f * p_c.r + 0.5363325363f * p_c.g + 0.0514459929f * p_c.b);
	const float m = std::cbrt(0.2119034982f * p_c.r + 0.6806995451f * p_c.g + 0.1073969566f * p_c.b);
	const float s = std::cbrt(0.0883024619f * p_c.r + 0.2817188376f * p_c.g + 0.6299787005f * p_c.b);
	// Color is just a carrier here: r, g and b hold Oklab's L, a and b, and alpha passes through.
	// White has l, m and s near 1, so L comes out near 1 and a and b near 0.
	return Color(0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
			1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
			0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s,
			p_c.a);
}

Color oklab_to_linear(const Color &p_c) {
	// Undoes linear_to_oklab from the end: recover the cube roots, cube them, then return to
	// linear RGB.
	const float l1 = p_c.r + 0.3963377774f * p_c.g + 0.2158037573f * p_c.b;
	const float m1 = p_c.r - 0.1055613458f * p_c.g - 0.0638541728f * p_c.b;
	const float s1 = p_c.r - 0.0894841775f * p_c.g - 1.2914855480f * p_c.b;
	const float l = l1 * l1 * l1;
	const float m = m1 * m1 * m1;
	const float s = s1 * s1 * s1;
	return Color(4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s,
			-1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s,
			-0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s,
			p_c.a);
}

Color to_space(const Color &p_c, Gradient::ColorSpace p_space) {
	switch (p_space) {
		case Gradient::GRADIENT_COLOR_SPACE_LINEAR_SRGB:
			return p_c.srgb_to_linear();
		case Gradient::GRADIENT_COLOR_SPACE_OKLAB:
			// Oklab starts from linear light, so the sRGB curve comes off first; from_space must
			// undo each case in the opposite order.
			return linear_to_oklab(p_c.srgb_to_linear());
		default:
			return p_c;
	}
}

Color from_space(const Color &p_c, Gradient::ColorSpace p_space) {
	switch (p_space) {
		case Gradient::GRADIENT_COLOR_SPACE_LINEAR_SRGB:
			return p_c.linear_to_srgb();
		case Gradient::GRADIENT_COLOR_SPACE_OKLAB:
			return oklab_to_linear(p_c).linear_to_srgb();
		default:
			return p_c;
	}
}

bool offset_less(const Gradient::Point &p_a, const Gradient::Point &p_b) {
	return p_a.offset < p_b.offset;
}

} // namespace

Gradient::Gradient() {
	_points.push_back({ 0.0f, Color(0, 0, 0, 1) });
	_points.push_back({ 1.0f, Color(1, 1, 1, 1) });
	_sorted = _points;
}

void Gradient::_points_changed() {
	_sorted = _points;
	// Stability keeps points with equal offsets in their _points order, so a hard edge made of two
	// points at 0.5 doesn't swap its colors.
	std::stable_sort(_sorted.begin(), _sorted.end(), offset_less);
	emit_changed();
}

void Gradient::add_point(double p_offset, const Color &p_color) {
	_points.push_back({ float(p_offset), p_color });
	// Here _points itself is sorted, so indices can shift: adding 0.5 to the default gradient
	// makes it point 1 and moves white to 2.
	std::stable_sort(_points.begin(), _points.end(), offset_less);
	_points_changed();
}

void Gradient::remove_point(int32_t p_point) {
	ERR_FAIL_INDEX(p_point, int32_t(_points.size()));
	ERR_FAIL_COND(_points.size() <= 1);
	_points.erase(_points.begin() + p_point);
	_points_changed();
}

void Gradient::set_offset(int32_t p_point, double p_offset) {
	ERR_FAIL_INDEX(p_point, int32_t(_points.size()));
	// _points isn't reordered, so p_point still names the same point after it passes a neighbor.
	_points[size_t(p_point)].offset = float(p_offset);
	_points_changed();
}

double Gradient::get_offset(int32_t p_point) {
	ERR_FAIL_INDEX_V(p_point, int32_t(_points.size()), 0.0f);
	return _points[size_t(p_point)].offset;
}

void Gradient::set_color(int32_t p_point, const Color &p_color) {
	ERR_FAIL_INDEX(p_point, int32_t(_points.size()));
	_points[size_t(p_point)].color = p_color;
	_points_changed();
}

Color Gradient::get_color(int32_t p_point) {
	ERR_FAIL_INDEX_V(p_point, int32_t(_points.size()), Color());
	return _points[size_t(p_point)].color;
}

void Gradient::reverse() {
	for (Point &point : _points) {
		// Mirrors around 0.5, so 0.2 becomes 0.8, while each point keeps its index.
		point.offset = 1.0f - point.offset;
	}
	_points_changed();
}

Color Gradient::sample(double p_offset) {
	const size_t count = _sorted.size();
	// set_offsets or set_colors with an empty array can leave no points, and front() below needs
	// one.
	if (count == 0) {
		return Color(0, 0, 0, 1);
	}
	// NaN lands here too.
	if (count == 1 || !(float(p_offset) > _sorted.front().offset)) {
		return _sorted.front().color;
	}
	if (float(p_offset) >= _sorted.back().offset) {
		return _sorted.back().color;
	}
	// hi is the first point past float(p_offset), so offset(lo) <= float(p_offset) < offset(hi) and the span is not empty.
	const size_t hi = size_t(std::upper_bound(_sorted.begin(), _sorted.end(), Point{ float(p_offset), Color() }, offset_less) - _sorted.begin());
	const size_t lo = hi - 1;
	const Point &from = _sorted[lo];
	const Point &to = _sorted[hi];
	// Constant mode holds the left point's color until the next offset, so no conversion is
	// needed.
	if (_interpolation_mode == GRADIENT_INTERPOLATE_CONSTANT) {
		return from.color;
	}
	// Between points at 0.2 and 0.6, offset 0.3 gives (0.3 - 0.2) / 0.4 = 0.25.
	const float weight = (float(p_offset) - from.offset) / (to.offset - from.offset);
	const Color a = to_space(from.color, _interpolation_color_space);
	const Color b = to_space(to.color, _interpolation_color_space);
	Color result;
	if (_interpolation_mode == GRADIENT_INTERPOLATE_CUBIC) {
		// The cubic also needs the points outside the pair. At either end of the gradient the end
		// point is used twice, so with two points pre equals a and post equals b.
		const Color pre = to_space(_sorted[lo > 0 ? lo - 1 : lo].color, _interpolation_color_space);
		const Color post = to_space(_sorted[hi + 1 < count ? hi + 1 : hi].color, _interpolation_color_space);
		for (int i = 0; i < 4; i++) {
			result[i] = Math::cubic_interpolate(a[i], b[i], pre[i], post[i], weight);
		}
	} else {
		result = a.lerp(b, weight);
	}
	return from_space(result, _interpolation_color_space);
}

void Gradient::set_offsets(const PackedFloat32Array &p_offsets) {
	// The array length becomes the point count. Points that remain keep their colors, and extra
	// ones are dropped.
	_points.resize(size_t(p_offsets.size()));
	for (size_t i = 0; i < _points.size(); i++) {
		// Offsets are stored in the given order so that index i still pairs with color i in
		// set_colors.
		_points[i].offset = p_offsets[int64_t(i)];
	}
	_points_changed();
}

PackedFloat32Array Gradient::get_offsets() const {
	PackedFloat32Array offsets;
	offsets.resize(int64_t(_points.size()));
	for (size_t i = 0; i < _points.size(); i++) {
		offsets.set(int64_t(i), _points[i].offset);
	}
	return offsets;
}

void Gradient::set_colors(const PackedColorArray &p_colors) {
	// This resizes too, so the later call decides the count: 3 offsets followed by 2 colors leave
	// 2 points.
	_points.resize(size_t(p_colors.size()));
	for (size_t i = 0; i < _points.size(); i++) {
		_points[i].color = p_colors[int64_t(i)];
	}
	_points_changed();
}

PackedColorArray Gradient::get_colors() const {
	PackedColorArray colors;
	colors.resize(int64_t(_points.size()));
	for (size_t i = 0; i < _points.size(); i++) {
		colors.set(int64_t(i), _points[i].color);
	}
	return colors;
}

void Gradient::set_interpolation_mode(InterpolationMode p_interp_mode) {
	// _sorted depends on the points alone, so a new mode needs just the signal.
	_interpolation_mode = p_interp_mode;
	emit_changed();
}

void Gradient::set_interpolation_color_space(ColorSpace p_color_space) {
	_interpolation_color_space = p_color_space;
	emit_changed();
}

void Gradient::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	Resource::_standin_copy_from(p_source, p_subresources);
	const Gradient &source = static_cast<const Gradient &>(p_source);
	_points = source._points;
	_sorted = source._sorted;
	_interpolation_mode = source._interpolation_mode;
	_interpolation_color_space = source._interpolation_color_space;
}

void Gradient::_bind_methods() {
	ClassDB::bind_method(D_METHOD("add_point", "offset", "color"), &Gradient::add_point);
	ClassDB::bind_method(D_METHOD("remove_point", "point"), &Gradient::remove_point);
	ClassDB::bind_method(D_METHOD("set_offset", "point", "offset"), &Gradient::set_offset);
	ClassDB::bind_method(D_METHOD("get_offset", "point"), &Gradient::get_offset);
	ClassDB::bind_method(D_METHOD("reverse"), &Gradient::reverse);
	ClassDB::bind_method(D_METHOD("set_color", "point", "color"), &Gradient::set_color);
	ClassDB::bind_method(D_METHOD("get_color", "point"), &Gradient::get_color);
	ClassDB::bind_method(D_METHOD("sample", "offset"), &Gradient::sample);
	ClassDB::bind_method(D_METHOD("get_point_count"), &Gradient::get_point_count);
	ClassDB::bind_method(D_METHOD("set_offsets", "offsets"), &Gradient::set_offsets);
	ClassDB::bind_method(D_METHOD("get_offsets"), &Gradient::get_offsets);
	ClassDB::bind_method(D_METHOD("set_colors", "colors"), &Gradient::set_colors);
	ClassDB::bind_method(D_METHOD("get_colors"), &Gradient::get_colors);
	ClassDB::bind_method(D_METHOD("set_interpolation_mode", "interpolation_mode"), &Gradient::set_interpolation_mode);
	ClassDB::bind_method(D_METHOD("get_interpolation_mode"), &Gradient::get_interpolation_mode);
	ClassDB::bind_method(D_METHOD("set_interpolation_color_space", "interpolation_color_space"), &Gradient::set_interpolation_color_space);
	ClassDB::bind_method(D_METHOD("get_interpolation_color_space"), &Gradient::get_interpolation_color_space);

	// Enum hint names map to values by position, so their order must match the enum.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "interpolation_mode", PROPERTY_HINT_ENUM, "Linear,Constant,Cubic"), "set_interpolation_mode", "get_interpolation_mode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "interpolation_color_space", PROPERTY_HINT_ENUM, "sRGB,Linear sRGB,Oklab"), "set_interpolation_color_space", "get_interpolation_color_space");
	ADD_PROPERTY(PropertyInfo(Variant::PACKED_FLOAT32_ARRAY, "offsets"), "set_offsets", "get_offsets");
	ADD_PROPERTY(PropertyInfo(Variant::PACKED_COLOR_ARRAY, "colors"), "set_colors", "get_colors");

	BIND_ENUM_CONSTANT(GRADIENT_INTERPOLATE_LINEAR);
	BIND_ENUM_CONSTANT(GRADIENT_INTERPOLATE_CONSTANT);
	BIND_ENUM_CONSTANT(GRADIENT_INTERPOLATE_CUBIC);
	BIND_ENUM_CONSTANT(GRADIENT_COLOR_SPACE_SRGB);
	BIND_ENUM_CONSTANT(GRADIENT_COLOR_SPACE_LINEAR_SRGB);
	BIND_ENUM_CONSTANT(GRADIENT_COLOR_SPACE_OKLAB);
}

} // namespace godot
