#include <godot_cpp/classes/box_shape3d.hpp>
#include <godot_cpp/classes/capsule_shape3d.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/concave_polygon_shape3d.hpp>
#include <godot_cpp/classes/cylinder_shape3d.hpp>
#include <godot_cpp/classes/height_map_shape3d.hpp>
#include <godot_cpp/classes/os.hpp>
#include <godot_cpp/classes/physics_material.hpp>
#include <godot_cpp/classes/sphere_shape3d.hpp>
#include <godot_cpp/classes/world_boundary_shape3d.hpp>

#include "core/os/parallel_for.hpp"
#include "servers/physics/bullet_convert.hpp"
#include "servers/physics/trimesh_tree.hpp"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#ifdef __linux__
#include <sys/resource.h>
#endif

namespace godot {

namespace {

// The engine's convex margin is tiny; Bullet's default 0.04 would round box corners visibly.
constexpr btScalar CONVEX_MARGIN = btScalar(0.001);

// Nearest entry of the segment p + t·d, t in [0, 1], into the sphere of radius r around c.
bool segment_sphere(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_center, real_t p_radius, real_t &r_t) {
	const Vector3 m = p_from - p_center;
	const real_t a = p_dir.dot(p_dir);
	const real_t b = m.dot(p_dir);
	const real_t c = m.dot(m) - p_radius * p_radius;
	if (a <= 0) {
		return false;
	}
	const real_t disc = b * b - a * c;
	if (disc < 0) {
		return false;
	}
	const real_t t = (-b - std::sqrt(disc)) / a;
	if (t < 0 || t > 1) {
		return false;
	}
	r_t = t;
	return true;
}

// Entry into the infinite Y cylinder x² + z² = r² within |y| ≤ half.
bool segment_cylinder_side(const Vector3 &p_from, const Vector3 &p_dir, real_t p_radius, real_t p_half, real_t &r_t) {
	const real_t a = p_dir.x * p_dir.x + p_dir.z * p_dir.z;
	if (a <= real_t(1e-12)) {
		return false;
	}
	const real_t b = p_from.x * p_dir.x + p_from.z * p_dir.z;
	const real_t c = p_from.x * p_from.x + p_from.z * p_from.z - p_radius * p_radius;
	const real_t disc = b * b - a * c;
	if (disc < 0) {
		return false;
	}
	const real_t t = (-b - std::sqrt(disc)) / a;
	if (t < 0 || t > 1) {
		return false;
	}
	const real_t y = p_from.y + p_dir.y * t;
	if (std::fabs(y) > p_half) {
		return false;
	}
	r_t = t;
	return true;
}

bool inside_result(bool p_hit_from_inside, const Vector3 &p_from, Vector3 &r_point, Vector3 &r_normal) {
	if (!p_hit_from_inside) {
		return false;
	}
	r_point = p_from;
	r_normal = Vector3();
	return true;
}

struct NearestTriangle : public btTriangleRaycastCallback {
	int32_t face = -1;
	btScalar fraction = 2;
	btVector3 normal;

	NearestTriangle(const btVector3 &p_from, const btVector3 &p_to)
			: btTriangleRaycastCallback(p_from, p_to, 0) {}

	btScalar reportHit(const btVector3 &p_normal, btScalar p_fraction, int, int p_triangle) override {
		if (p_fraction < fraction) {
			fraction = p_fraction;
			face = p_triangle;
			normal = p_normal;
		}
		return p_fraction;
	}
};

} // namespace

// --- Shape3D

Shape3D::~Shape3D() {
	_standin_release();
}

void Shape3D::_standin_free(btCollisionShape *p_shape) const {
	delete p_shape;
}

void Shape3D::_standin_release() {
	if (_bt_shape) {
		_standin_free(_bt_shape);
		_bt_shape = nullptr;
	}
	_bt_built = false;
}

btCollisionShape *Shape3D::_standin_get_bt_shape() {
	if (!_bt_built) {
		_bt_shape = _standin_build();
		_bt_built = true;
	}
	return _bt_shape;
}

void Shape3D::_standin_shape_changed() {
	btCollisionShape *old = _bt_shape;
	_bt_shape = nullptr;
	_bt_built = false;
	// The bodies drop the old shape while rebuilding; only then may it go.
	const std::vector<uint64_t> owners = _owners;
	for (uint64_t id : owners) {
		if (CollisionShape3D *cs = Object::cast_to<CollisionShape3D>(ObjectDB::get_instance(id))) {
			cs->_standin_shape_resource_changed();
		}
	}
	if (old) {
		_standin_free(old);
	}
	emit_changed();
}

void Shape3D::_standin_add_owner(uint64_t p_id) {
	_owners.push_back(p_id);
}

void Shape3D::_standin_remove_owner(uint64_t p_id) {
	auto it = std::find(_owners.begin(), _owners.end(), p_id);
	if (it != _owners.end()) {
		_owners.erase(it);
	}
}

bool Shape3D::_standin_intersect_segment(const Vector3 &, const Vector3 &, bool, Vector3 &, Vector3 &, int32_t &) const {
	return false;
}

void Shape3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_custom_solver_bias", "bias"), &Shape3D::set_custom_solver_bias);
	ClassDB::bind_method(D_METHOD("get_custom_solver_bias"), &Shape3D::get_custom_solver_bias);
	ClassDB::bind_method(D_METHOD("set_margin", "margin"), &Shape3D::set_margin);
	ClassDB::bind_method(D_METHOD("get_margin"), &Shape3D::get_margin);
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "custom_solver_bias"), "set_custom_solver_bias", "get_custom_solver_bias");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "margin"), "set_margin", "get_margin");
}

// --- BoxShape3D

void BoxShape3D::set_size(const Vector3 &p_size) {
	_size = p_size;
	_standin_shape_changed();
}

btCollisionShape *BoxShape3D::_standin_build() const {
	btBoxShape *shape = new btBoxShape(standin::to_bt(_size * real_t(0.5)));
	shape->setMargin(CONVEX_MARGIN);
	return shape;
}

bool BoxShape3D::_standin_intersect_segment(const Vector3 &p_from, const Vector3 &p_to, bool p_hit_from_inside, Vector3 &r_point, Vector3 &r_normal, int32_t &r_face) const {
	const Vector3 half = _size * real_t(0.5);
	const Vector3 dir = p_to - p_from;
	r_face = -1;
	if (std::fabs(p_from.x) <= half.x && std::fabs(p_from.y) <= half.y && std::fabs(p_from.z) <= half.z) {
		return inside_result(p_hit_from_inside, p_from, r_point, r_normal);
	}
	real_t t_enter = 0, t_exit = 1;
	int axis = -1;
	real_t sign = 0;
	for (int i = 0; i < 3; i++) {
		if (std::fabs(dir[i]) < real_t(1e-12)) {
			if (std::fabs(p_from[i]) > half[i]) {
				return false;
			}
			continue;
		}
		real_t t0 = (-half[i] - p_from[i]) / dir[i];
		real_t t1 = (half[i] - p_from[i]) / dir[i];
		real_t s = -1;
		if (t0 > t1) {
			std::swap(t0, t1);
			s = 1;
		}
		if (t0 > t_enter) {
			t_enter = t0;
			axis = i;
			sign = s;
		}
		t_exit = std::min(t_exit, t1);
		if (t_enter > t_exit) {
			return false;
		}
	}
	if (axis < 0) {
		return false;
	}
	r_point = p_from + dir * t_enter;
	r_normal = Vector3();
	r_normal[axis] = sign;
	return true;
}

void BoxShape3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_size", "size"), &BoxShape3D::set_size);
	ClassDB::bind_method(D_METHOD("get_size"), &BoxShape3D::get_size);
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "size"), "set_size", "get_size");
}

// --- SphereShape3D

void SphereShape3D::set_radius(double p_radius) {
	_radius = p_radius;
	_standin_shape_changed();
}

btCollisionShape *SphereShape3D::_standin_build() const {
	return new btSphereShape(btScalar(_radius));
}

bool SphereShape3D::_standin_intersect_segment(const Vector3 &p_from, const Vector3 &p_to, bool p_hit_from_inside, Vector3 &r_point, Vector3 &r_normal, int32_t &r_face) const {
	r_face = -1;
	if (p_from.length_squared() <= _radius * _radius) {
		return inside_result(p_hit_from_inside, p_from, r_point, r_normal);
	}
	real_t t;
	if (!segment_sphere(p_from, p_to - p_from, Vector3(), _radius, t)) {
		return false;
	}
	r_point = p_from + (p_to - p_from) * t;
	r_normal = r_point.normalized();
	return true;
}

void SphereShape3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_radius", "radius"), &SphereShape3D::set_radius);
	ClassDB::bind_method(D_METHOD("get_radius"), &SphereShape3D::get_radius);
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "radius"), "set_radius", "get_radius");
}

// --- CapsuleShape3D

void CapsuleShape3D::set_radius(double p_radius) {
	_radius = p_radius;
	if (_height < 2 * _radius) {
		_height = 2 * _radius;
	}
	_standin_shape_changed();
}

void CapsuleShape3D::set_height(double p_height) {
	_height = p_height;
	if (_radius > _height * real_t(0.5)) {
		_radius = _height * real_t(0.5);
	}
	_standin_shape_changed();
}

btCollisionShape *CapsuleShape3D::_standin_build() const {
	return new btCapsuleShape(btScalar(_radius), btScalar(std::max(real_t(0), _height - 2 * _radius)));
}

bool CapsuleShape3D::_standin_intersect_segment(const Vector3 &p_from, const Vector3 &p_to, bool p_hit_from_inside, Vector3 &r_point, Vector3 &r_normal, int32_t &r_face) const {
	r_face = -1;
	const real_t half = std::max(real_t(0), _height * real_t(0.5) - _radius);
	const Vector3 axis_from(0, std::clamp(p_from.y, -half, half), 0);
	if ((p_from - axis_from).length_squared() <= _radius * _radius) {
		return inside_result(p_hit_from_inside, p_from, r_point, r_normal);
	}
	const Vector3 dir = p_to - p_from;
	bool found = false;
	real_t best = 2;
	real_t t;
	if (segment_cylinder_side(p_from, dir, _radius, half, t) && t < best) {
		best = t;
		found = true;
	}
	for (real_t cy : { half, -half }) {
		if (segment_sphere(p_from, dir, Vector3(0, cy, 0), _radius, t) && t < best) {
			best = t;
			found = true;
		}
	}
	if (!found) {
		return false;
	}
	r_point = p_from + dir * best;
	r_normal = (r_point - Vector3(0, std::clamp(r_point.y, -half, half), 0)).normalized();
	return true;
}

void CapsuleShape3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_radius", "radius"), &CapsuleShape3D::set_radius);
	ClassDB::bind_method(D_METHOD("get_radius"), &CapsuleShape3D::get_radius);
	ClassDB::bind_method(D_METHOD("set_height", "height"), &CapsuleShape3D::set_height);
	ClassDB::bind_method(D_METHOD("get_height"), &CapsuleShape3D::get_height);
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "radius"), "set_radius", "get_radius");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "height"), "set_height", "get_height");
}

// --- CylinderShape3D

void CylinderShape3D::set_radius(double p_radius) {
	_radius = p_radius;
	_standin_shape_changed();
}

void CylinderShape3D::set_height(double p_height) {
	_height = p_height;
	_standin_shape_changed();
}

btCollisionShape *CylinderShape3D::_standin_build() const {
	btCylinderShape *shape = new btCylinderShape(btVector3(btScalar(_radius), btScalar(_height * real_t(0.5)), btScalar(_radius)));
	shape->setMargin(CONVEX_MARGIN);
	return shape;
}

bool CylinderShape3D::_standin_intersect_segment(const Vector3 &p_from, const Vector3 &p_to, bool p_hit_from_inside, Vector3 &r_point, Vector3 &r_normal, int32_t &r_face) const {
	r_face = -1;
	const real_t half = _height * real_t(0.5);
	if (std::fabs(p_from.y) <= half && p_from.x * p_from.x + p_from.z * p_from.z <= _radius * _radius) {
		return inside_result(p_hit_from_inside, p_from, r_point, r_normal);
	}
	const Vector3 dir = p_to - p_from;
	bool found = false;
	real_t best = 2;
	real_t t;
	if (segment_cylinder_side(p_from, dir, _radius, half, t)) {
		best = t;
		found = true;
		r_normal = Vector3(p_from.x + dir.x * t, 0, p_from.z + dir.z * t).normalized();
	}
	if (std::fabs(dir.y) > real_t(1e-12)) {
		for (real_t cy : { half, -half }) {
			t = (cy - p_from.y) / dir.y;
			if (t < 0 || t > 1 || t >= best) {
				continue;
			}
			const Vector3 p = p_from + dir * t;
			if (p.x * p.x + p.z * p.z <= _radius * _radius) {
				best = t;
				found = true;
				r_normal = Vector3(0, cy > 0 ? 1 : -1, 0);
			}
		}
	}
	if (!found) {
		return false;
	}
	r_point = p_from + dir * best;
	return true;
}

void CylinderShape3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_radius", "radius"), &CylinderShape3D::set_radius);
	ClassDB::bind_method(D_METHOD("get_radius"), &CylinderShape3D::get_radius);
	ClassDB::bind_method(D_METHOD("set_height", "height"), &CylinderShape3D::set_height);
	ClassDB::bind_method(D_METHOD("get_height"), &CylinderShape3D::get_height);
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "radius"), "set_radius", "get_radius");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "height"), "set_height", "get_height");
}

// --- WorldBoundaryShape3D

void WorldBoundaryShape3D::set_plane(const Plane &p_plane) {
	_plane = p_plane;
	_standin_shape_changed();
}

btCollisionShape *WorldBoundaryShape3D::_standin_build() const {
	const Plane p = _plane.normalized();
	return new btStaticPlaneShape(standin::to_bt(p.normal), btScalar(p.d));
}

bool WorldBoundaryShape3D::_standin_intersect_segment(const Vector3 &p_from, const Vector3 &p_to, bool p_hit_from_inside, Vector3 &r_point, Vector3 &r_normal, int32_t &r_face) const {
	r_face = -1;
	const Plane p = _plane.normalized();
	const real_t d0 = p.normal.dot(p_from) - p.d;
	if (d0 < 0) {
		return inside_result(p_hit_from_inside, p_from, r_point, r_normal);
	}
	const real_t d1 = p.normal.dot(p_to) - p.d;
	if (d1 > 0) {
		return false;
	}
	const real_t t = d0 / (d0 - d1);
	r_point = p_from + (p_to - p_from) * t;
	r_normal = p.normal;
	return true;
}

void WorldBoundaryShape3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_plane", "plane"), &WorldBoundaryShape3D::set_plane);
	ClassDB::bind_method(D_METHOD("get_plane"), &WorldBoundaryShape3D::get_plane);
	ADD_PROPERTY(PropertyInfo(Variant::PLANE, "plane"), "set_plane", "get_plane");
}

// --- ConcavePolygonShape3D

namespace {

// The nearest triangle Bullet found along one segment (face -1 when none), for the segment's ends given
// bit for bit.
struct SegmentAnswer {
	uint32_t ends[6] = {};
	int32_t face = -1;
	btScalar fraction = 0;
};

// A trimesh tree's leaves filed by square: leaves[starts[i] .. starts[i + 1]) meet square i, the
// squares laid out row by row from low, each side long.
struct LeafSquares {
	bool made = false;
	btScalar low_x = 0;
	btScalar low_z = 0;
	btScalar side = 1;
	int32_t across = 0;
	int32_t down = 0;
	std::vector<int32_t> starts;
	std::vector<int32_t> leaves;
	// The leaves of several squares, gathered for one segment.
	std::vector<int32_t> scratch;
};

// The vertex data a Bullet trimesh reads, kept with the shape that reads it, its triangle tree, and the
// thread building that tree while the shape is already in use.
struct TrimeshData {
	// Filled in parallel right after they are made, so left uninitialised until then.
	std::unique_ptr<float[]> vertices;
	std::unique_ptr<int32_t[]> indices;
	std::unique_ptr<btTriangleIndexVertexArray> mesh;
	std::unique_ptr<btOptimizedBvh> tree;
	// How each triangle meets its neighbours, for smoothing contacts at the edges inside the surface.
	btTriangleInfoMap edges;
	std::thread tree_build;
	// The answers to the last segments cast through the triangles. The triangles and their tree never
	// change while this data lives (new faces make new data), so the same segment meets the same
	// triangle: a body standing still asks the ground below it the same question every tick.
	static constexpr size_t KEPT_SEGMENTS = 16;
	SegmentAnswer segments[KEPT_SEGMENTS];
	size_t segment_count = 0;
	size_t segment_next = 0;
	std::mutex segment_mutex;
	// The tree's leaves by the squares of the mesh's own ground plane (x and z) their boxes meet, made
	// when the first segment short across it is cast; guarded by segment_mutex.
	LeafSquares squares;
};

void build_tree(btBvhTriangleMeshShape *p_shape, TrimeshData *p_data, int p_threads) {
	p_data->tree.reset(standin::build_triangle_tree(p_shape, p_threads));
	standin::generate_triangle_edges(p_shape, &p_data->edges, p_threads);
}

// A trimesh this large builds its triangle tree on a thread of its own, beside the caller's work (the
// terrain's collision while the rest of the world is laid out). The shape's bounds are known at once, so
// it can join a space; whatever reads the tree (a step, a query) waits for every build still running.
constexpr int64_t BACKGROUND_TREE_TRIANGLES = 20000;

// The background build and the threads it starts give way to the caller's threads, which are laying out
// the rest of the world now, and take the cores those leave idle (on Linux the niceness is each thread's
// own, and inherited by the threads it starts).
void build_tree_in_background(btBvhTriangleMeshShape *p_shape, TrimeshData *p_data, int p_threads) {
#ifdef __linux__
	setpriority(PRIO_PROCESS, 0, 10);
#endif
	build_tree(p_shape, p_data, p_threads);
}

std::mutex &pending_mutex() {
	static std::mutex mutex;
	return mutex;
}

std::vector<TrimeshData *> &pending_builds() {
	static std::vector<TrimeshData *> list;
	return list;
}

void wait_for_tree(TrimeshData *p_data) {
	std::lock_guard<std::mutex> lock(pending_mutex());
	if (p_data->tree_build.joinable()) {
		p_data->tree_build.join();
	}
	std::vector<TrimeshData *> &list = pending_builds();
	list.erase(std::remove(list.begin(), list.end(), p_data), list.end());
}

// How many threads a large trimesh's own loops run on, and the block of faces or vertices each takes.
constexpr int64_t TRIMESH_BLOCK = 16384;

int trimesh_threads() {
	return OS::get_singleton() ? int(OS::get_singleton()->get_processor_count()) : 1;
}

// Runs p_job(begin, end) over [0, p_count) in blocks, on several threads when there are many.
template <class F>
void for_blocks(int64_t p_count, const F &p_job) {
	const int blocks = int((p_count + TRIMESH_BLOCK - 1) / TRIMESH_BLOCK);
	standin::parallel_for(blocks, blocks > 1 ? trimesh_threads() : 1, [&](int p_block) {
		const int64_t begin = int64_t(p_block) * TRIMESH_BLOCK;
		p_job(begin, std::min(p_count, begin + TRIMESH_BLOCK));
	});
}

// As many squares as leaves, and the most squares a query may meet to be looked up by them.
constexpr int64_t QUERY_SQUARES = 16;

int32_t square_of(btScalar p_v, btScalar p_low, btScalar p_side, int32_t p_count) {
	const btScalar at = std::floor((p_v - p_low) / p_side);
	return at < 0 ? 0 : (at >= btScalar(p_count) ? p_count - 1 : int32_t(at));
}

void make_squares(btOptimizedBvh *p_tree, LeafSquares &r_squares) {
	r_squares.made = true;
	const QuantizedNodeArray &nodes = p_tree->getQuantizedNodeArray();
	const int32_t count = nodes[0].isLeafNode() ? 1 : nodes[0].getEscapeIndex();
	const btVector3 low = p_tree->unQuantize(nodes[0].m_quantizedAabbMin);
	const btVector3 high = p_tree->unQuantize(nodes[0].m_quantizedAabbMax);
	const btScalar width = std::max(high.x() - low.x(), btScalar(1e-3));
	const btScalar depth = std::max(high.z() - low.z(), btScalar(1e-3));
	const int64_t wanted = std::max<int64_t>(1, (int64_t(count) + 1) / 2);
	// A long narrow mesh gets a row of squares rather than squares far smaller than its width.
	r_squares.side = std::max(std::sqrt(width * depth / btScalar(wanted)), std::max(width, depth) / btScalar(wanted));
	r_squares.low_x = low.x();
	r_squares.low_z = low.z();
	r_squares.across = int32_t(std::clamp(btScalar(std::ceil(width / r_squares.side)), btScalar(1), btScalar(4096)));
	r_squares.down = int32_t(std::clamp(btScalar(std::ceil(depth / r_squares.side)), btScalar(1), btScalar(4096)));
	const size_t squares = size_t(r_squares.across) * size_t(r_squares.down);
	std::vector<int32_t> &starts = r_squares.starts;
	starts.assign(squares + 1, 0);
	// Counted first, then filled in place.
	for (int pass = 0; pass < 2; pass++) {
		for (int32_t i = 0; i < count; i++) {
			const btQuantizedBvhNode &node = nodes[i];
			if (!node.isLeafNode()) {
				continue;
			}
			const btVector3 a = p_tree->unQuantize(node.m_quantizedAabbMin);
			const btVector3 b = p_tree->unQuantize(node.m_quantizedAabbMax);
			const int32_t x0 = square_of(a.x(), r_squares.low_x, r_squares.side, r_squares.across);
			const int32_t x1 = square_of(b.x(), r_squares.low_x, r_squares.side, r_squares.across);
			const int32_t z0 = square_of(a.z(), r_squares.low_z, r_squares.side, r_squares.down);
			const int32_t z1 = square_of(b.z(), r_squares.low_z, r_squares.side, r_squares.down);
			for (int32_t z = z0; z <= z1; z++) {
				for (int32_t x = x0; x <= x1; x++) {
					const size_t square = size_t(z) * size_t(r_squares.across) + size_t(x);
					if (pass == 0) {
						starts[square + 1]++;
					} else {
						r_squares.leaves[size_t(starts[square]++)] = i;
					}
				}
			}
		}
		if (pass == 0) {
			for (size_t k = 0; k < squares; k++) {
				starts[k + 1] += starts[k];
			}
			r_squares.leaves.resize(size_t(starts[squares]));
		} else {
			// Each start was moved on to the next square's.
			for (size_t k = squares; k > 0; k--) {
				starts[k] = starts[k - 1];
			}
			starts[0] = 0;
		}
	}
}

// The leaves filed in the squares that a quantized box meets unquantized, in the array's order and once
// each; false when the box meets too many squares.
bool leaves_about(btOptimizedBvh *p_tree, LeafSquares &r_squares, const unsigned short *p_min, const unsigned short *p_max, const int32_t *&r_first, const int32_t *&r_last) {
	if (!r_squares.made) {
		make_squares(p_tree, r_squares);
	}
	const btVector3 low = p_tree->unQuantize(p_min);
	const btVector3 high = p_tree->unQuantize(p_max);
	const int32_t x0 = square_of(low.x(), r_squares.low_x, r_squares.side, r_squares.across);
	const int32_t x1 = square_of(high.x(), r_squares.low_x, r_squares.side, r_squares.across);
	const int32_t z0 = square_of(low.z(), r_squares.low_z, r_squares.side, r_squares.down);
	const int32_t z1 = square_of(high.z(), r_squares.low_z, r_squares.side, r_squares.down);
	if (int64_t(x1 - x0 + 1) * int64_t(z1 - z0 + 1) > QUERY_SQUARES) {
		return false;
	}
	if (x0 == x1 && z0 == z1) {
		// One square holds its leaves in the array's order.
		const size_t square = size_t(z0) * size_t(r_squares.across) + size_t(x0);
		r_first = r_squares.leaves.data() + r_squares.starts[square];
		r_last = r_squares.leaves.data() + r_squares.starts[square + 1];
		return true;
	}
	std::vector<int32_t> &several = r_squares.scratch;
	several.clear();
	for (int32_t z = z0; z <= z1; z++) {
		for (int32_t x = x0; x <= x1; x++) {
			const size_t square = size_t(z) * size_t(r_squares.across) + size_t(x);
			several.insert(several.end(), r_squares.leaves.begin() + r_squares.starts[square], r_squares.leaves.begin() + r_squares.starts[square + 1]);
		}
	}
	std::sort(several.begin(), several.end());
	several.erase(std::unique(several.begin(), several.end()), several.end());
	r_first = several.data();
	r_last = several.data() + several.size();
	return true;
}

// A leaf's triangle as Bullet's walks read it: each corner's coordinates times the mesh's scaling.
struct LeafCorners {
	const unsigned char *vertices = nullptr;
	int vertex_stride = 0;
	const unsigned char *indices = nullptr;
	int index_stride = 0;
	btVector3 scaling;

	bool read(const btStridingMeshInterface *p_mesh) {
		int vertex_count = 0;
		PHY_ScalarType vertex_type = PHY_FLOAT;
		int triangles = 0;
		PHY_ScalarType index_type = PHY_INTEGER;
		p_mesh->getLockedReadOnlyVertexIndexBase(&vertices, vertex_count, vertex_type, vertex_stride, &indices, index_stride, triangles, index_type, 0);
		scaling = p_mesh->getScaling();
		return p_mesh->getNumSubParts() == 1 && vertex_type == PHY_FLOAT && index_type == PHY_INTEGER;
	}

	void corners(int p_triangle, btVector3 *r_corners) const {
		const unsigned int *corner = reinterpret_cast<const unsigned int *>(indices + size_t(p_triangle) * size_t(index_stride));
		for (int k = 0; k < 3; k++) {
			const float *v = reinterpret_cast<const float *>(vertices + size_t(corner[k]) * size_t(vertex_stride));
			r_corners[k] = btVector3(v[0] * scaling.getX(), v[1] * scaling.getY(), v[2] * scaling.getZ());
		}
	}
};

// Bullet's ray walk of the tree hands the triangle callback every leaf whose quantized box meets the
// segment's and whose box passes its ray test, ancestors first, in the order of the node array: both
// tests only gain from a larger box (for a finite inverse direction) and every ancestor holds its leaves,
// so the leaves handed over are exactly those that pass themselves. A leaf whose quantized box meets the
// segment's has an unquantized box that meets the segment's quantized box unquantized, so the squares
// that box meets hold every leaf to be tested; they are tested here as the walk tests them and taken in
// the array's order, each given to a callback of its own, and the first of the nearest wins, as in the
// walk. False, when the segment is not short across the mesh, sends the caller to the walk.
bool cast_through_squares(btBvhTriangleMeshShape *p_shape, LeafSquares &r_squares, const btVector3 &p_from, const btVector3 &p_to, int32_t &r_face, btScalar &r_fraction) {
	btOptimizedBvh *tree = p_shape->getOptimizedBvh();
	const btStridingMeshInterface *mesh = p_shape->getMeshInterface();
	if (!tree || !tree->isQuantized() || !standin::all_finite(p_from) || !standin::all_finite(p_to)) {
		return false;
	}
	// The walk's own set-up, step by step.
	btVector3 direction = p_to - p_from;
	const btScalar length2 = direction.length2();
	if (!(length2 >= SIMD_EPSILON * SIMD_EPSILON)) {
		return false;
	}
	direction /= btSqrt(length2);
	const btScalar lambda_max = direction.dot(p_to - p_from);
	btVector3 inverse;
	for (int i = 0; i < 3; i++) {
		inverse[i] = direction[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / direction[i];
	}
	if (!standin::all_finite(inverse)) {
		return false;
	}
	unsigned int sign[3] = { inverse[0] < 0.0, inverse[1] < 0.0, inverse[2] < 0.0 };
	const btVector3 no_extent(0, 0, 0);
	btVector3 ray_min = p_from;
	btVector3 ray_max = p_from;
	ray_min.setMin(p_to);
	ray_max.setMax(p_to);
	ray_min += no_extent;
	ray_max += no_extent;
	unsigned short quantized_min[3];
	unsigned short quantized_max[3];
	tree->quantizeWithClamp(quantized_min, ray_min, 0);
	tree->quantizeWithClamp(quantized_max, ray_max, 1);

	const int32_t *first = nullptr;
	const int32_t *last = nullptr;
	if (!leaves_about(tree, r_squares, quantized_min, quantized_max, first, last)) {
		return false;
	}

	LeafCorners mesh_corners;
	if (!mesh_corners.read(mesh)) {
		return false;
	}
	const QuantizedNodeArray &nodes = tree->getQuantizedNodeArray();
	bool found = false;
	int32_t face = -1;
	btScalar fraction = 2;
	for (const int32_t *leaf = first; leaf != last; leaf++) {
		const btQuantizedBvhNode &node = nodes[*leaf];
		if (!testQuantizedAabbAgainstQuantizedAabb(quantized_min, quantized_max, node.m_quantizedAabbMin, node.m_quantizedAabbMax)) {
			continue;
		}
		btVector3 bounds[2] = { tree->unQuantize(node.m_quantizedAabbMin), tree->unQuantize(node.m_quantizedAabbMax) };
		bounds[0] -= no_extent;
		bounds[1] -= no_extent;
		btScalar param = 1.0;
		if (!btRayAabb2(p_from, inverse, sign, bounds, param, 0.0f, lambda_max)) {
			continue;
		}
		const int triangle = node.getTriangleIndex();
		btVector3 corners[3];
		mesh_corners.corners(triangle, corners);
		NearestTriangle one(p_from, p_to);
		one.processTriangle(corners, node.getPartId(), triangle);
		if (one.face < 0) {
			continue;
		}
		if (!found || one.fraction < fraction) {
			found = true;
			fraction = one.fraction;
			face = one.face;
		}
	}
	// Nothing met leaves the callback as made.
	if (found) {
		r_face = face;
		r_fraction = fraction;
	}
	return true;
}

// Bullet's box query walks the tree and hands the callback every leaf whose quantized box meets the
// query's, in the order of the node array; as for segments, these are exactly the leaves that pass that
// test themselves, found here by square and handed over in the same order, so whatever the callback
// builds from them (the contact points of a body on the ground) is built the same.
class SquaredTrimesh : public btBvhTriangleMeshShape {
public:
	using btBvhTriangleMeshShape::btBvhTriangleMeshShape;

	void processAllTriangles(btTriangleCallback *p_callback, const btVector3 &p_min, const btVector3 &p_max) const override {
		if (!standin::trimesh_squares_enabled || !_through_squares(p_callback, p_min, p_max)) {
			btBvhTriangleMeshShape::processAllTriangles(p_callback, p_min, p_max);
		}
	}

private:
	bool _through_squares(btTriangleCallback *p_callback, const btVector3 &p_min, const btVector3 &p_max) const {
		btOptimizedBvh *tree = const_cast<SquaredTrimesh *>(this)->getOptimizedBvh();
		TrimeshData *data = static_cast<TrimeshData *>(getUserPointer());
		if (!data || !tree || !tree->isQuantized() || !standin::all_finite(p_min) || !standin::all_finite(p_max)) {
			return false;
		}
		LeafCorners mesh_corners;
		if (!mesh_corners.read(getMeshInterface())) {
			return false;
		}
		unsigned short quantized_min[3];
		unsigned short quantized_max[3];
		tree->quantizeWithClamp(quantized_min, p_min, 0);
		tree->quantizeWithClamp(quantized_max, p_max, 1);
		std::lock_guard<std::mutex> lock(data->segment_mutex);
		const int32_t *first = nullptr;
		const int32_t *last = nullptr;
		if (!leaves_about(tree, data->squares, quantized_min, quantized_max, first, last)) {
			return false;
		}
		const QuantizedNodeArray &nodes = tree->getQuantizedNodeArray();
		for (const int32_t *leaf = first; leaf != last; leaf++) {
			const btQuantizedBvhNode &node = nodes[*leaf];
			if (!testQuantizedAabbAgainstQuantizedAabb(quantized_min, quantized_max, node.m_quantizedAabbMin, node.m_quantizedAabbMax)) {
				continue;
			}
			btVector3 corners[3];
			mesh_corners.corners(node.getTriangleIndex(), corners);
			p_callback->processTriangle(corners, node.getPartId(), node.getTriangleIndex());
		}
		return true;
	}
};

} // namespace

ConcavePolygonShape3D::~ConcavePolygonShape3D() {
	_standin_release();
}

void ConcavePolygonShape3D::set_faces(const PackedVector3Array &p_faces) {
	_faces = p_faces;
	const int64_t count = p_faces.size() / 3;
	_normals.resize(size_t(count));
	const Vector3 *faces = p_faces.ptr();
	Vector3 *normals = _normals.data();
	for_blocks(count, [faces, normals](int64_t p_begin, int64_t p_end) {
		for (int64_t i = p_begin; i < p_end; i++) {
			const Vector3 &a = faces[i * 3 + 0];
			const Vector3 &b = faces[i * 3 + 1];
			const Vector3 &c = faces[i * 3 + 2];
			// Clockwise front faces.
			normals[i] = (a - c).cross(a - b).normalized();
		}
	});
	_standin_shape_changed();
}

void ConcavePolygonShape3D::set_backface_collision_enabled(bool p_enabled) {
	_backface_collision = p_enabled;
}

btCollisionShape *ConcavePolygonShape3D::_standin_build() const {
	const int64_t count = _faces.size() / 3;
	if (count == 0) {
		return nullptr;
	}
	TrimeshData *data = new TrimeshData();
	data->vertices.reset(new float[size_t(count) * 9]);
	data->indices.reset(new int32_t[size_t(count) * 3]);
	const Vector3 *src = _faces.ptr();
	// Each block of vertices is copied with its own extremes, which are then met in block order. When
	// every coordinate is finite the extremes are exact whatever the order, but for the sign of a zero,
	// and a zero extreme is not used.
	struct Extremes {
		Vector3 low;
		Vector3 high;
		bool ordinary = true;
	};
	const int64_t vertices = count * 3;
	std::vector<Extremes> blocks(size_t((vertices + TRIMESH_BLOCK - 1) / TRIMESH_BLOCK));
	float *out = data->vertices.get();
	int32_t *order = data->indices.get();
	for_blocks(vertices, [src, out, order, &blocks](int64_t p_begin, int64_t p_end) {
		Extremes &e = blocks[size_t(p_begin / TRIMESH_BLOCK)];
		e.low = src[p_begin];
		e.high = src[p_begin];
		for (int64_t i = p_begin; i < p_end; i++) {
			const Vector3 &v = src[i];
			out[i * 3 + 0] = v.x;
			out[i * 3 + 1] = v.y;
			out[i * 3 + 2] = v.z;
			// Bullet's front is counter-clockwise, the engine's clockwise: each triangle is handed over
			// with its last two corners swapped, so the two agree on which side a face turns to.
			order[i] = int32_t(i % 3 == 0 ? i : (i % 3 == 1 ? i + 1 : i - 1));
			for (int axis = 0; axis < 3; axis++) {
				e.ordinary = e.ordinary && std::fabs(v[axis]) < real_t(BT_LARGE_FLOAT);
				e.low[axis] = std::min(e.low[axis], v[axis]);
				e.high[axis] = std::max(e.high[axis], v[axis]);
			}
		}
	});
	Vector3 low = blocks[0].low;
	Vector3 high = blocks[0].high;
	bool ordinary = true;
	for (const Extremes &e : blocks) {
		ordinary = ordinary && e.ordinary;
		for (int axis = 0; axis < 3; axis++) {
			low[axis] = std::min(low[axis], e.low[axis]);
			high[axis] = std::max(high[axis], e.high[axis]);
		}
	}
	data->mesh = std::make_unique<btTriangleIndexVertexArray>(int(count), data->indices.get(), int(3 * sizeof(int32_t)), int(count * 3), data->vertices.get(), int(3 * sizeof(float)));
	// Bullet measures a new trimesh's bounds in six passes over its triangles, taking the coordinate of the
	// vertex that reaches furthest along each axis both ways, with the shape's margin (still 0) added. The
	// copy above found the same extremes; they are given to Bullet unless one is 0 (whose sign Bullet's
	// triangle order decides) or a coordinate is not finite and within Bullet's range.
	for (int axis = 0; axis < 3; axis++) {
		ordinary = ordinary && low[axis] != 0 && high[axis] != 0;
	}
	if (ordinary) {
		data->mesh->setPremadeAabb(btVector3(low.x, low.y, low.z), btVector3(high.x, high.y, high.z));
	}
	btBvhTriangleMeshShape *shape = new SquaredTrimesh(data->mesh.get(), true, false);
	shape->setUserPointer(data);
	if (count >= BACKGROUND_TREE_TRIANGLES) {
		const int threads = trimesh_threads();
		std::lock_guard<std::mutex> lock(pending_mutex());
		data->tree_build = std::thread([shape, data, threads]() { build_tree_in_background(shape, data, threads); });
		pending_builds().push_back(data);
	} else {
		build_tree(shape, data, 1);
	}
	return shape;
}

void ConcavePolygonShape3D::_standin_free(btCollisionShape *p_shape) const {
	TrimeshData *data = static_cast<TrimeshData *>(p_shape->getUserPointer());
	wait_for_tree(data);
	delete p_shape;
	delete data;
}

Vector3 ConcavePolygonShape3D::_standin_front_normal(int32_t p_face) const {
	if (_backface_collision || p_face < 0 || size_t(p_face) >= _normals.size()) {
		return Vector3();
	}
	return _normals[size_t(p_face)];
}

bool ConcavePolygonShape3D::_standin_intersect_segment(const Vector3 &p_from, const Vector3 &p_to, bool, Vector3 &r_point, Vector3 &r_normal, int32_t &r_face) const {
	btBvhTriangleMeshShape *shape = static_cast<btBvhTriangleMeshShape *>(const_cast<ConcavePolygonShape3D *>(this)->_standin_get_bt_shape());
	if (!shape) {
		return false;
	}
	TrimeshData *data = static_cast<TrimeshData *>(shape->getUserPointer());
	wait_for_tree(data);
	SegmentAnswer asked;
	static_assert(sizeof(asked.ends) == 2 * sizeof(Vector3), "a segment's ends are six floats");
	std::memcpy(asked.ends, &p_from, sizeof(Vector3));
	std::memcpy(asked.ends + 3, &p_to, sizeof(Vector3));
	{
		std::lock_guard<std::mutex> lock(data->segment_mutex);
		const SegmentAnswer *known = nullptr;
		for (size_t i = 0; i < data->segment_count && !known; i++) {
			if (std::memcmp(data->segments[i].ends, asked.ends, sizeof(asked.ends)) == 0) {
				known = &data->segments[i];
			}
		}
		if (known) {
			asked = *known;
		} else {
			NearestTriangle cb(standin::to_bt(p_from), standin::to_bt(p_to));
			if (!standin::trimesh_squares_enabled || !cast_through_squares(shape, data->squares, cb.m_from, cb.m_to, cb.face, cb.fraction)) {
				shape->performRaycast(&cb, cb.m_from, cb.m_to);
			}
			asked.face = cb.face;
			asked.fraction = cb.fraction;
			data->segments[data->segment_next] = asked;
			data->segment_next = (data->segment_next + 1) % TrimeshData::KEPT_SEGMENTS;
			data->segment_count = std::min(data->segment_count + 1, TrimeshData::KEPT_SEGMENTS);
		}
	}
	if (asked.face < 0) {
		return false;
	}
	r_face = asked.face;
	r_point = p_from + (p_to - p_from) * real_t(asked.fraction);
	r_normal = _normals[size_t(asked.face)];
	return true;
}

void ConcavePolygonShape3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_faces", "faces"), &ConcavePolygonShape3D::set_faces);
	ClassDB::bind_method(D_METHOD("get_faces"), &ConcavePolygonShape3D::get_faces);
	ClassDB::bind_method(D_METHOD("set_backface_collision_enabled", "enabled"), &ConcavePolygonShape3D::set_backface_collision_enabled);
	ClassDB::bind_method(D_METHOD("is_backface_collision_enabled"), &ConcavePolygonShape3D::is_backface_collision_enabled);
	ADD_PROPERTY(PropertyInfo(Variant::PACKED_VECTOR3_ARRAY, "data"), "set_faces", "get_faces");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "backface_collision"), "set_backface_collision_enabled", "is_backface_collision_enabled");
}

// --- HeightMapShape3D

namespace {

struct HeightData {
	std::vector<float> heights;
	real_t offset = 0.0;
};

} // namespace

HeightMapShape3D::HeightMapShape3D() {
	_update_heights();
}

HeightMapShape3D::~HeightMapShape3D() {
	_standin_release();
}

void HeightMapShape3D::_update_heights() {
	const int64_t n = int64_t(_map_width) * int64_t(_map_depth);
	if (_map_data.size() != n) {
		const PackedFloat32Array old = _map_data;
		_map_data = PackedFloat32Array();
		_map_data.resize(n);
		for (int64_t i = 0; i < n; i++) {
			_map_data.set(i, i < old.size() ? old[i] : 0.0f);
		}
	}
	_min_height = 0;
	_max_height = 0;
	for (int64_t i = 0; i < n; i++) {
		const real_t h = _map_data[i];
		_min_height = i == 0 ? h : std::min(_min_height, h);
		_max_height = i == 0 ? h : std::max(_max_height, h);
	}
}

void HeightMapShape3D::set_map_width(int32_t p_width) {
	_map_width = std::max(p_width, 2);
	_update_heights();
	_standin_shape_changed();
}

void HeightMapShape3D::set_map_depth(int32_t p_depth) {
	_map_depth = std::max(p_depth, 2);
	_update_heights();
	_standin_shape_changed();
}

void HeightMapShape3D::set_map_data(const PackedFloat32Array &p_data) {
	_map_data = p_data;
	_update_heights();
	_standin_shape_changed();
}

btCollisionShape *HeightMapShape3D::_standin_build() const {
	HeightData *data = new HeightData();
	data->heights.assign(_map_data.ptr(), _map_data.ptr() + _map_data.size());
	real_t lo = _min_height, hi = _max_height;
	if (hi - lo < real_t(1e-4)) {
		hi = lo + real_t(1e-4);
	}
	btHeightfieldTerrainShape *shape = new btHeightfieldTerrainShape(_map_width, _map_depth, data->heights.data(), btScalar(lo), btScalar(hi), 1, false);
	shape->setUserPointer(data);
	return shape;
}

void HeightMapShape3D::_standin_free(btCollisionShape *p_shape) const {
	HeightData *data = static_cast<HeightData *>(p_shape->getUserPointer());
	delete p_shape;
	delete data;
}

bool HeightMapShape3D::_standin_intersect_segment(const Vector3 &p_from, const Vector3 &p_to, bool, Vector3 &r_point, Vector3 &r_normal, int32_t &r_face) const {
	btHeightfieldTerrainShape *shape = static_cast<btHeightfieldTerrainShape *>(const_cast<HeightMapShape3D *>(this)->_standin_get_bt_shape());
	if (!shape) {
		return false;
	}
	// Bullet centres the field between its lowest and highest point.
	const Vector3 shift(0, (_min_height + std::max(_max_height, _min_height + real_t(1e-4))) * real_t(0.5), 0);
	NearestTriangle cb(standin::to_bt(p_from - shift), standin::to_bt(p_to - shift));
	shape->performRaycast(&cb, cb.m_from, cb.m_to);
	if (cb.face < 0) {
		return false;
	}
	r_face = cb.face;
	r_point = p_from + (p_to - p_from) * real_t(cb.fraction);
	r_normal = standin::from_bt(cb.normal).normalized();
	return true;
}

void HeightMapShape3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_map_width", "width"), &HeightMapShape3D::set_map_width);
	ClassDB::bind_method(D_METHOD("get_map_width"), &HeightMapShape3D::get_map_width);
	ClassDB::bind_method(D_METHOD("set_map_depth", "depth"), &HeightMapShape3D::set_map_depth);
	ClassDB::bind_method(D_METHOD("get_map_depth"), &HeightMapShape3D::get_map_depth);
	ClassDB::bind_method(D_METHOD("set_map_data", "data"), &HeightMapShape3D::set_map_data);
	ClassDB::bind_method(D_METHOD("get_map_data"), &HeightMapShape3D::get_map_data);
	ClassDB::bind_method(D_METHOD("get_min_height"), &HeightMapShape3D::get_min_height);
	ClassDB::bind_method(D_METHOD("get_max_height"), &HeightMapShape3D::get_max_height);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "map_width"), "set_map_width", "get_map_width");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "map_depth"), "set_map_depth", "get_map_depth");
	ADD_PROPERTY(PropertyInfo(Variant::PACKED_FLOAT32_ARRAY, "map_data"), "set_map_data", "get_map_data");
}

} // namespace godot

namespace standin {

bool trimesh_squares_enabled = true;

void finish_trimesh_builds() {
	std::lock_guard<std::mutex> lock(godot::pending_mutex());
	for (godot::TrimeshData *data : godot::pending_builds()) {
		data->tree_build.join();
	}
	godot::pending_builds().clear();
}

} // namespace standin
