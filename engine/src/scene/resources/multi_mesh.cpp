/*
 * Keeps the transform, color and custom data of each instance of a mesh and works out the box that
 * encloses them. The format and the two flags come first, because setting the instance count sizes
 * the lists from them and locks them until it is 0 again. Per-instance accessors check the index,
 * then the format or flag, before touching a list. The box is built from the mesh and the stored
 * transforms unless a custom one replaces it.
 */
#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/os.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "core/os/parallel_for.hpp"

#include <algorithm>
#include <cstddef>

namespace godot {

// Both formats share one Transform3D list, so the format only decides which pair of transform
// accessors is accepted. Switching with instances present would let the 2D getter drop the z parts
// of 3D entries.
void MultiMesh::set_transform_format(TransformFormat p_format) {
	ERR_FAIL_COND_MSG(_instance_count > 0, "Cannot change the transform format while instance_count is greater than 0.");
	ERR_FAIL_INDEX(int(p_format), 2);
	_transform_format = p_format;
}

// Turning this on with instances present would leave _colors empty while the color accessors
// accept any index below the instance count, so they would read past its end.
void MultiMesh::set_use_colors(bool p_enable) {
	ERR_FAIL_COND_MSG(_instance_count > 0, "Cannot change use_colors while instance_count is greater than 0.");
	_use_colors = p_enable;
}

void MultiMesh::set_use_custom_data(bool p_enable) {
	ERR_FAIL_COND_MSG(_instance_count > 0, "Cannot change use_custom_data while instance_count is greater than 0.");
	_use_custom_data = p_enable;
}

namespace {

constexpr size_t TOUCH_BLOCK = size_t(1) << 20;
constexpr size_t PAGE = 4096;

// p_count copies of p_value. A large list gets fresh storage whose pages are first touched in blocks on
// several threads, so the fill here takes no page faults.
template <class T>
void fill_instances(std::vector<T> &r_values, size_t p_count, const T &p_value) {
	const size_t bytes = p_count * sizeof(T);
	// Under 2 MiB a plain assign does. A Color takes 16 bytes, so 131071 of them stay here and
	// 131072 take the threaded path with 2 blocks. A count of 0 also lands here and empties the
	// list.
	if (bytes < 2 * TOUCH_BLOCK) {
		r_values.assign(p_count, p_value);
		return;
	}
	std::vector<T> values;
	// Reserving constructs no elements, which leaves the first touch to the threads, and the later
	// assign then fits without reallocating.
	values.reserve(p_count);
	// Volatile keeps the compiler from dropping zero writes whose result is never read.
	volatile unsigned char *storage = reinterpret_cast<unsigned char *>(values.data());
	const int blocks = int((bytes + TOUCH_BLOCK - 1) / TOUCH_BLOCK);
	const int threads = OS::get_singleton() ? int(OS::get_singleton()->get_processor_count()) : 1;
	// Blocks do not overlap, so no two threads write the same byte. All of them must be done
	// before the assign below, or a late zero would land in a finished element.
	standin::parallel_for(blocks, threads, [storage, bytes](int p_block) {
		const size_t end = std::min(bytes, size_t(p_block + 1) * TOUCH_BLOCK);
		for (size_t at = size_t(p_block) * TOUCH_BLOCK; at < end; at += PAGE) {
			storage[at] = 0;
		}
	});
	values.assign(p_count, p_value);
	r_values.swap(values);
}

} // namespace

// Starts every instance over, even when the count stays the same: earlier transforms, colors and
// custom data are lost. Set the count first and fill in the instances after.
void MultiMesh::set_instance_count(int32_t p_count) {
	ERR_FAIL_COND_MSG(p_count < 0, "The instance count cannot be negative.");
	_instance_count = p_count;
	fill_instances(_transforms, size_t(p_count), Transform3D());
	fill_instances(_colors, _use_colors ? size_t(p_count) : 0, Color(1, 1, 1, 1));
	fill_instances(_custom_data, _use_custom_data ? size_t(p_count) : 0, Color(0, 0, 0, 0));
	emit_changed();
}

// Here -1 means all instances. The upper bound is the instance count at the time of the call, so
// with 10 instances 10 passes and 11 is refused.
void MultiMesh::set_visible_instance_count(int32_t p_count) {
	ERR_FAIL_COND_MSG(p_count < -1 || p_count > _instance_count, "The visible instance count must be -1 or between 0 and instance_count.");
	_visible_instance_count = p_count;
}

void MultiMesh::set_instance_transform(int32_t p_instance, const Transform3D &p_transform) {
	ERR_FAIL_INDEX(p_instance, _instance_count);
	ERR_FAIL_COND_MSG(_transform_format != TRANSFORM_3D, "The MultiMesh uses 2D transforms; use set_instance_transform_2d.");
	_transforms[size_t(p_instance)] = p_transform;
}

void MultiMesh::set_instance_transform_2d(int32_t p_instance, const Transform2D &p_transform) {
	ERR_FAIL_INDEX(p_instance, _instance_count);
	ERR_FAIL_COND_MSG(_transform_format != TRANSFORM_2D, "The MultiMesh uses 3D transforms; use set_instance_transform.");
	// Embeds the 2D transform in the plane z = 0: columns (2, 0), (0, 3) and (5, 7) become basis
	// columns (2, 0, 0), (0, 3, 0) and (0, 0, 1) with origin (5, 7, 0). The unit z column keeps
	// the basis from collapsing.
	Transform3D t;
	t.basis.set_column(0, Vector3(p_transform.columns[0].x, p_transform.columns[0].y, 0));
	t.basis.set_column(1, Vector3(p_transform.columns[1].x, p_transform.columns[1].y, 0));
	t.basis.set_column(2, Vector3(0, 0, 1));
	t.origin = Vector3(p_transform.columns[2].x, p_transform.columns[2].y, 0);
	_transforms[size_t(p_instance)] = t;
}

Transform3D MultiMesh::get_instance_transform(int32_t p_instance) const {
	ERR_FAIL_INDEX_V(p_instance, _instance_count, Transform3D());
	ERR_FAIL_COND_V_MSG(_transform_format != TRANSFORM_3D, Transform3D(), "The MultiMesh uses 2D transforms; use get_instance_transform_2d.");
	return _transforms[size_t(p_instance)];
}

Transform2D MultiMesh::get_instance_transform_2d(int32_t p_instance) const {
	ERR_FAIL_INDEX_V(p_instance, _instance_count, Transform2D());
	ERR_FAIL_COND_V_MSG(_transform_format != TRANSFORM_2D, Transform2D(), "The MultiMesh uses 3D transforms; use get_instance_transform.");
	// Undoes the embedding by dropping z, so a transform set in 2D comes back unchanged. An
	// instance that was never set gives the 2D identity.
	const Transform3D &t = _transforms[size_t(p_instance)];
	Transform2D r;
	r.columns[0] = Vector2(t.basis.get_column(0).x, t.basis.get_column(0).y);
	r.columns[1] = Vector2(t.basis.get_column(1).x, t.basis.get_column(1).y);
	r.columns[2] = Vector2(t.origin.x, t.origin.y);
	return r;
}

void MultiMesh::set_instance_color(int32_t p_instance, const Color &p_color) {
	ERR_FAIL_INDEX(p_instance, _instance_count);
	ERR_FAIL_COND_MSG(!_use_colors, "The MultiMesh does not use colors (set use_colors before instance_count).");
	_colors[size_t(p_instance)] = p_color;
}

Color MultiMesh::get_instance_color(int32_t p_instance) const {
	ERR_FAIL_INDEX_V(p_instance, _instance_count, Color());
	ERR_FAIL_COND_V_MSG(!_use_colors, Color(), "The MultiMesh does not use colors (set use_colors before instance_count).");
	return _colors[size_t(p_instance)];
}

void MultiMesh::set_instance_custom_data(int32_t p_instance, const Color &p_custom_data) {
	ERR_FAIL_INDEX(p_instance, _instance_count);
	ERR_FAIL_COND_MSG(!_use_custom_data, "The MultiMesh does not use custom data (set use_custom_data before instance_count).");
	_custom_data[size_t(p_instance)] = p_custom_data;
}

Color MultiMesh::get_instance_custom_data(int32_t p_instance) const {
	ERR_FAIL_INDEX_V(p_instance, _instance_count, Color());
	ERR_FAIL_COND_V_MSG(!_use_custom_data, Color(), "The MultiMesh does not use custom data (set use_custom_data before instance_count).");
	return _custom_data[size_t(p_instance)];
}

AABB MultiMesh::get_aabb() const {
	// A custom box counts only when all three of its sizes are above 0, so a flat one falls
	// through to the computed box.
	if (_custom_aabb.has_volume()) {
		return _custom_aabb;
	}
	if (_mesh.is_null() || _instance_count == 0) {
		return AABB();
	}
	const AABB mesh_box = _mesh->get_aabb();
	// Instances past the visible count do not enlarge the box. A visible count of 0 skips the loop
	// and gives an empty box.
	const int32_t count = _visible_instance_count < 0 ? _instance_count : _visible_instance_count;
	AABB box;
	for (int32_t i = 0; i < count; i++) {
		const AABB b = _transforms[size_t(i)].xform(mesh_box);
		// The first box replaces the default one, which sits at the origin and would stretch the
		// result: unit boxes at x = 10 and x = 20 must span 10 to 21, not 0 to 21.
		box = i == 0 ? b : box.merge(b);
	}
	return box;
}

// Copies the fields directly, because the setters would refuse a new format or flag while this
// object has instances, and setting the count would refill the lists.
void MultiMesh::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	Resource::_standin_copy_from(p_source, p_subresources);
	// The cast is unchecked, so the source must be a MultiMesh.
	const MultiMesh &source = static_cast<const MultiMesh &>(p_source);
	// Without p_subresources both objects share one mesh; with it the mesh is deep-copied. A null
	// mesh stays null either way.
	_mesh = (p_subresources && source._mesh.is_valid()) ? Ref<Mesh>(source._mesh->duplicate(true)) : source._mesh;
	_transform_format = source._transform_format;
	_use_colors = source._use_colors;
	_use_custom_data = source._use_custom_data;
	_instance_count = source._instance_count;
	_visible_instance_count = source._visible_instance_count;
	_transforms = source._transforms;
	_colors = source._colors;
	_custom_data = source._custom_data;
	_custom_aabb = source._custom_aabb;
}

void MultiMesh::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_mesh", "mesh"), &MultiMesh::set_mesh);
	ClassDB::bind_method(D_METHOD("get_mesh"), &MultiMesh::get_mesh);
	ClassDB::bind_method(D_METHOD("set_transform_format", "format"), &MultiMesh::set_transform_format);
	ClassDB::bind_method(D_METHOD("get_transform_format"), &MultiMesh::get_transform_format);
	ClassDB::bind_method(D_METHOD("set_use_colors", "enable"), &MultiMesh::set_use_colors);
	ClassDB::bind_method(D_METHOD("is_using_colors"), &MultiMesh::is_using_colors);
	ClassDB::bind_method(D_METHOD("set_use_custom_data", "enable"), &MultiMesh::set_use_custom_data);
	ClassDB::bind_method(D_METHOD("is_using_custom_data"), &MultiMesh::is_using_custom_data);
	ClassDB::bind_method(D_METHOD("set_instance_count", "count"), &MultiMesh::set_instance_count);
	ClassDB::bind_method(D_METHOD("get_instance_count"), &MultiMesh::get_instance_count);
	ClassDB::bind_method(D_METHOD("set_visible_instance_count", "count"), &MultiMesh::set_visible_instance_count);
	ClassDB::bind_method(D_METHOD("get_visible_instance_count"), &MultiMesh::get_visible_instance_count);
	ClassDB::bind_method(D_METHOD("set_instance_transform", "instance", "transform"), &MultiMesh::set_instance_transform);
	ClassDB::bind_method(D_METHOD("set_instance_transform_2d", "instance", "transform"), &MultiMesh::set_instance_transform_2d);
	ClassDB::bind_method(D_METHOD("get_instance_transform", "instance"), &MultiMesh::get_instance_transform);
	ClassDB::bind_method(D_METHOD("get_instance_transform_2d", "instance"), &MultiMesh::get_instance_transform_2d);
	ClassDB::bind_method(D_METHOD("set_instance_color", "instance", "color"), &MultiMesh::set_instance_color);
	ClassDB::bind_method(D_METHOD("get_instance_color", "instance"), &MultiMesh::get_instance_color);
	ClassDB::bind_method(D_METHOD("set_instance_custom_data", "instance", "custom_data"), &MultiMesh::set_instance_custom_data);
	ClassDB::bind_method(D_METHOD("get_instance_custom_data", "instance"), &MultiMesh::get_instance_custom_data);
	ClassDB::bind_method(D_METHOD("set_custom_aabb", "aabb"), &MultiMesh::set_custom_aabb);
	ClassDB::bind_method(D_METHOD("get_custom_aabb"), &MultiMesh::get_custom_aabb);
	ClassDB::bind_method(D_METHOD("get_aabb"), &MultiMesh::get_aabb);
	// The format and flags come before instance_count, so a scene file sets them first.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "transform_format"), "set_transform_format", "get_transform_format");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "use_colors"), "set_use_colors", "is_using_colors");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "use_custom_data"), "set_use_custom_data", "is_using_custom_data");
	ADD_PROPERTY(PropertyInfo(Variant::AABB, "custom_aabb"), "set_custom_aabb", "get_custom_aabb");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "instance_count"), "set_instance_count", "get_instance_count");
	// Has to follow instance_count: a stored value of 5 would be refused while the count is still
	// 0.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "visible_instance_count"), "set_visible_instance_count", "get_visible_instance_count");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "mesh"), "set_mesh", "get_mesh");
	BIND_ENUM_CONSTANT(TRANSFORM_2D);
	BIND_ENUM_CONSTANT(TRANSFORM_3D);
}

MultiMesh::MultiMesh() = default;

MultiMesh::~MultiMesh() = default;

// A null mesh is allowed; get_aabb then gives an empty box unless a custom one is set.
void MultiMesh::set_mesh(const Ref<Mesh> &p_mesh) {
	_mesh = p_mesh;
}

Ref<Mesh> MultiMesh::get_mesh() const {
	return _mesh;
}

} // namespace godot
