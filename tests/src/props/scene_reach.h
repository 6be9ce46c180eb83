#pragma once

// The usable objects the game's main scene places itself, read from the scene instantiated outside a
// tree (nothing builds): where each stands in the world and how far it reaches.

#include "interactables/interactable.h"

#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/variant/transform3d.hpp>

#include <algorithm>
#include <string>
#include <vector>

struct SceneUsable {
	godot::String path;
	godot::Vector3 position;
	float reach = 0.0f;
};

inline void collect_usables(godot::Node *p_node, godot::Node *p_root, std::vector<SceneUsable> &r_found) {
	if (godot::Interactable *usable = godot::Object::cast_to<godot::Interactable>(p_node)) {
		godot::Transform3D world = usable->get_transform();
		for (godot::Node *up = p_node->get_parent(); up && up != p_root; up = up->get_parent()) {
			if (godot::Node3D *spatial = godot::Object::cast_to<godot::Node3D>(up)) {
				world = spatial->get_transform() * world;
			}
		}
		r_found.push_back({ godot::String(p_root->get_path_to(p_node)), world.origin, usable->get_interact_distance() });
	}
	for (int i = 0; i < p_node->get_child_count(); i++) {
		collect_usables(p_node->get_child(i), p_root, r_found);
	}
}

inline std::vector<SceneUsable> main_scene_usables() {
	std::vector<SceneUsable> found;
	godot::Ref<godot::PackedScene> scene = godot::ResourceLoader::get_singleton()->load("res://main.tscn");
	godot::Node *main = scene.is_valid() ? scene->instantiate() : nullptr;
	if (main) {
		collect_usables(main, main, found);
		memdelete(main);
	}
	return found;
}

// The usables closer to p_name than the larger of the two reaches plus 1 m, as "path (distance)". Those
// the scene leaves at the origin place themselves and are not counted.
inline std::vector<std::string> usables_too_close(const char *p_name) {
	const std::vector<SceneUsable> all = main_scene_usables();
	std::vector<std::string> close;
	for (const SceneUsable &self : all) {
		if (self.path != godot::String(p_name)) {
			continue;
		}
		for (const SceneUsable &other : all) {
			if (other.path == self.path || other.position == godot::Vector3()) {
				continue;
			}
			const float d = self.position.distance_to(other.position);
			if (d < std::max(self.reach, other.reach) + 1.0f) {
				close.push_back(std::string(other.path.utf8().get_data()) + " (" + std::to_string(d) + ")");
			}
		}
	}
	return close;
}
