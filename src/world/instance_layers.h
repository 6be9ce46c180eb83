#pragma once

#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/transform3d.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <vector>

namespace godot {

// One scatter category's instances: a transform and a colour each, in placement order.
struct InstanceBatch {
	std::vector<Transform3D> transforms;
	std::vector<Color> colors;

	size_t size() const { return transforms.size(); }
	bool empty() const { return transforms.empty(); }
};

// Appends an upright instance turned by p_yaw and scaled uniformly.
void add_instance(InstanceBatch &r_batch, const Vector3 &p_origin, const Color &p_color, float p_yaw, float p_scale);
// The same with Euler angles (tilt, yaw, tilt) in the engine's Y-X-Z order.
void add_instance_tilted(InstanceBatch &r_batch, const Vector3 &p_origin, const Color &p_color, float p_yaw, float p_tilt, float p_scale);
// The transform add_instance_tilted appends, for instances worked out ahead of their batch, and the
// append of such an instance.
Transform3D tilted_instance_transform(const Vector3 &p_origin, float p_yaw, float p_tilt, float p_scale);
void add_instance_transform(InstanceBatch &r_batch, const Transform3D &p_transform, const Color &p_color);

// Edge of the square cells that the largest categories are split into.
constexpr float LAYER_CELL_SIZE = 80.0f;

// A multimesh of 3D transforms with per-instance colours and p_count instances. The count is set last:
// resizing clears the instances, so fill it after.
Ref<MultiMesh> make_layer_multimesh(const Ref<Mesh> &p_mesh, int32_t p_count);

// One multimesh node for the whole batch, added under p_parent. Returns the node.
MultiMeshInstance3D *add_instance_layer(Node *p_parent, const String &p_name, const Ref<Mesh> &p_mesh, const InstanceBatch &p_batch);
// One multimesh node per occupied 80 m cell, named "%s_c%d_%d", in ascending cell order.
void add_chunked_instance_layer(Node *p_parent, const String &p_base_name, const Ref<Mesh> &p_mesh, const InstanceBatch &p_batch, bool p_cast_shadows = true);

} // namespace godot
