#pragma once

// A whole terrain built once for a test suite, and readers for the scatter's layers and bodies.

#include "world/terrain_builder.h"

#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/shape3d.hpp>
#include <godot_cpp/classes/static_body3d.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/transform3d.hpp>
#include <gtest/gtest.h>
#include <standin/harness.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace scatter_test {

inline std::string node_name(const godot::Node *p_node) {
	return std::string(godot::String(p_node->get_name()).utf8().get_data());
}

// For a suite that builds its world once, outside GameTest: the game loaded, a fresh tree in r_tree
// (the caller deletes it) and the "Main" node under its root.
inline godot::Node3D *open_suite_tree(standin::TestTree **r_tree) {
	standin::initialize_engine();
	standin::load_game_extension(MIRKEL_GAME_DIR);
	standin::reset_process_state();
	standin::set_res_root(MIRKEL_GAME_DIR);
	*r_tree = new standin::TestTree();
	godot::Node3D *main = memnew(godot::Node3D);
	main->set_name("Main");
	(*r_tree)->add(main);
	return main;
}

// The terrain node as the game builds it at READY, with whatever it printed meanwhile.
struct BuiltTerrain {
	standin::TestTree *tree = nullptr;
	godot::TerrainBuilder *terrain = nullptr;
	std::string out;

	void build() {
		godot::Node3D *main = open_suite_tree(&tree);
		terrain = memnew(godot::TerrainBuilder);
		terrain->set_name("Terrain");
		standin::begin_capture();
		main->add_child(terrain);
		out = standin::end_capture().out;
	}

	void free() {
		delete tree;
		tree = nullptr;
		terrain = nullptr;
	}
};

// A suite whose tests all read one terrain built at its start; each Suite gets its own.
template <class Suite>
class BuiltTerrainSuite : public ::testing::Test {
protected:
	static inline BuiltTerrain world;

	static void SetUpTestSuite() { world.build(); }
	static void TearDownTestSuite() { world.free(); }

	static godot::TerrainBuilder *terrain() { return world.terrain; }
};

struct Instance {
	godot::Transform3D transform;
	godot::Color color;

	godot::Vector3 origin() const { return transform.origin; }
	// Every scatter instance is scaled uniformly.
	float scale() const { return transform.basis.get_column(0).length(); }
};

// The instances of a layer: its one node, or all its "<name>_c<x>_<z>" chunks in tree order.
inline std::vector<Instance> layer_instances(const godot::Node *p_terrain, const std::string &p_name) {
	std::vector<Instance> result;
	const std::string chunk_prefix = p_name + "_c";
	for (int i = 0; i < p_terrain->get_child_count(); i++) {
		const godot::MultiMeshInstance3D *node = godot::Object::cast_to<godot::MultiMeshInstance3D>(p_terrain->get_child(i));
		if (node == nullptr) {
			continue;
		}
		const std::string name = node_name(node);
		if (name != p_name && name.rfind(chunk_prefix, 0) != 0) {
			continue;
		}
		godot::Ref<godot::MultiMesh> multimesh = node->get_multimesh();
		for (int j = 0; j < multimesh->get_instance_count(); j++) {
			result.push_back({ multimesh->get_instance_transform(j), multimesh->get_instance_color(j) });
		}
	}
	return result;
}

inline godot::Ref<godot::Mesh> layer_mesh(const godot::Node *p_terrain, const std::string &p_name) {
	const godot::MultiMeshInstance3D *node = godot::Object::cast_to<godot::MultiMeshInstance3D>(p_terrain->get_node_or_null(godot::NodePath(godot::String::utf8(p_name.c_str()))));
	if (node == nullptr || node->get_multimesh().is_null()) {
		return godot::Ref<godot::Mesh>();
	}
	return node->get_multimesh()->get_mesh();
}

// The terrain's direct static bodies whose one shape is of type T.
template <class T>
std::vector<std::pair<godot::StaticBody3D *, godot::Ref<T>>> bodies_with(const godot::Node *p_terrain) {
	std::vector<std::pair<godot::StaticBody3D *, godot::Ref<T>>> result;
	for (int i = 0; i < p_terrain->get_child_count(); i++) {
		godot::StaticBody3D *body = godot::Object::cast_to<godot::StaticBody3D>(p_terrain->get_child(i));
		if (body == nullptr || body->get_child_count() != 1) {
			continue;
		}
		const godot::CollisionShape3D *shape_node = godot::Object::cast_to<godot::CollisionShape3D>(body->get_child(0));
		if (shape_node == nullptr) {
			continue;
		}
		godot::Ref<T> shape = shape_node->get_shape();
		if (shape.is_valid()) {
			result.push_back({ body, shape });
		}
	}
	return result;
}

inline float planar_distance(float p_ax, float p_az, float p_bx, float p_bz) {
	return std::sqrt((p_ax - p_bx) * (p_ax - p_bx) + (p_az - p_bz) * (p_az - p_bz));
}

} // namespace scatter_test
