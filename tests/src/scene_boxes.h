#pragma once

// Boxes of a built scene as oriented boxes in the world: the box meshes of the cabin and its dressing,
// and the bounds of any other mesh, with the overlap, ray and point questions the scene tests ask.

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/variant/aabb.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/transform3d.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

struct SceneBox {
	godot::String name;
	// The box's centre and its three half axes in the world, scale included.
	godot::Vector3 centre;
	godot::Vector3 axis[3];

	// A mesh's bounds under its node's global transform.
	static SceneBox of(godot::MeshInstance3D *p_node) {
		const godot::AABB bounds = p_node->get_mesh()->get_aabb();
		const godot::Transform3D t = p_node->get_global_transform();
		SceneBox box;
		box.name = p_node->get_name();
		box.centre = t.xform(bounds.get_center());
		for (int i = 0; i < 3; i++) {
			godot::Vector3 half;
			half[i] = bounds.size[i] * 0.5f;
			box.axis[i] = t.basis.xform(half);
		}
		return box;
	}

	float radius_along(const godot::Vector3 &p_direction) const {
		return std::abs(axis[0].dot(p_direction)) + std::abs(axis[1].dot(p_direction)) + std::abs(axis[2].dot(p_direction));
	}

	// Whether the two boxes share more than p_slack of depth along every separating axis.
	bool overlaps(const SceneBox &p_other, float p_slack) const {
		std::vector<godot::Vector3> axes;
		for (int i = 0; i < 3; i++) {
			axes.push_back(axis[i]);
			axes.push_back(p_other.axis[i]);
			for (int j = 0; j < 3; j++) {
				axes.push_back(axis[i].cross(p_other.axis[j]));
			}
		}
		const godot::Vector3 between = p_other.centre - centre;
		for (const godot::Vector3 &raw : axes) {
			if (raw.length_squared() < 1e-10f) {
				continue;
			}
			const godot::Vector3 n = raw.normalized();
			if (std::abs(between.dot(n)) >= radius_along(n) + p_other.radius_along(n) - p_slack) {
				return false;
			}
		}
		return true;
	}

	// The distance along p_direction (a unit vector) from p_from to where the ray enters the box, and where
	// it leaves it; false when it misses. A ray starting inside enters at 0.
	bool ray(const godot::Vector3 &p_from, const godot::Vector3 &p_direction, float &r_enter, float &r_leave) const {
		float enter = 0.0f;
		float leave = std::numeric_limits<float>::max();
		for (int i = 0; i < 3; i++) {
			const float half = axis[i].length();
			const godot::Vector3 n = axis[i] / half;
			const float start = (p_from - centre).dot(n);
			const float speed = p_direction.dot(n);
			if (std::abs(speed) < 1e-9f) {
				if (std::abs(start) > half) {
					return false;
				}
				continue;
			}
			float a = (-half - start) / speed;
			float b = (half - start) / speed;
			if (a > b) {
				std::swap(a, b);
			}
			enter = std::max(enter, a);
			leave = std::min(leave, b);
			if (enter > leave) {
				return false;
			}
		}
		r_enter = enter;
		r_leave = leave;
		return true;
	}

	bool contains(const godot::Vector3 &p_point) const {
		for (int i = 0; i < 3; i++) {
			const float half = axis[i].length();
			if (std::abs((p_point - centre).dot(axis[i] / half)) > half) {
				return false;
			}
		}
		return true;
	}
};

// Every visible mesh instance under p_node with a mesh, as boxes; only box meshes when p_boxes_only.
inline void collect_scene_boxes(godot::Node *p_node, bool p_boxes_only, std::vector<SceneBox> &r_boxes) {
	if (godot::MeshInstance3D *mesh = godot::Object::cast_to<godot::MeshInstance3D>(p_node)) {
		const godot::Ref<godot::Mesh> shape = mesh->get_mesh();
		if (shape.is_valid() && (!p_boxes_only || godot::Ref<godot::BoxMesh>(shape).is_valid())) {
			r_boxes.push_back(SceneBox::of(mesh));
		}
	}
	for (int i = 0; i < p_node->get_child_count(); i++) {
		collect_scene_boxes(p_node->get_child(i), p_boxes_only, r_boxes);
	}
}
