#pragma once

// The still sets built from their tables: a set added by class name, and its pieces read back in order.

#include "wildlife_test_support.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/math.hpp>

inline godot::MeshInstance3D *piece(godot::Node *p_set, int p_index) {
	return godot::Object::cast_to<godot::MeshInstance3D>(p_set->get_child(p_index));
}

class DecorPatternTest : public WildlifeTest {
protected:
	godot::Node3D *add_set(const char *p_class, const godot::Vector3 &p_position) {
		godot::Node3D *set = godot::Object::cast_to<godot::Node3D>(godot::ClassDB::instantiate(p_class));
		set->set_name(p_class);
		set->set_position(p_position);
		scene_root()->add_child(set);
		return set;
	}
};
