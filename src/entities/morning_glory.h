#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

class SkyCycle;

// A climbing vine by the cabin whose six flowers open in the morning and close by early afternoon, with
// dew on them at first light and two bees in front of it while they are open in fair weather.
class MorningGlory : public Node3D {
	GDCLASS(MorningGlory, Node3D)

public:
	static constexpr int FLOWER_COUNT = 6;
	static constexpr int BEE_COUNT = 2;
	static constexpr int STRANDS = 5;
	static constexpr int STRAND_NODES = 3;

	Node3D *flowers[FLOWER_COUNT] = {};
	Node3D *bees[BEE_COUNT] = {};
	Ref<ShaderMaterial> flower_materials[FLOWER_COUNT];
	Ref<ShaderMaterial> leaf_material;
	MultiMeshInstance3D *stems_node = nullptr;
	MultiMeshInstance3D *leaves_node = nullptr;
	Ref<MultiMesh> stems_multimesh;
	Ref<MultiMesh> leaves_multimesh;
	MeshInstance3D *dew_drops[FLOWER_COUNT] = {};
	Ref<StandardMaterial3D> dew_material;
	NodeRef<SkyCycle> sky;
	float elapsed = 0.0f;
	float flower_open = 0.0f;
	float dew_level = 0.0f;
	int open_flowers = 0;
	int dew_visible = 0;
	int bees_visible = 0;
	float sway_amp = 0.05f;
	float flower_phases[FLOWER_COUNT] = {};

	int get_flower_count() const { return FLOWER_COUNT; }
	int get_open_flowers() const { return open_flowers; }
	int get_dew_visible() const { return dew_visible; }
	int get_bees_visible() const { return bees_visible; }
	float get_flower_open() const { return flower_open; }
	float get_sway_amp() const { return sway_amp; }

	// How far the flowers want to be open, and how much dew they want, under p_sky (0 without one).
	static float opening_target(const SkyCycle *p_sky);
	static float dew_target(const SkyCycle *p_sky);

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void build_vine(const Ref<Shader> &p_shader);
	void build_flower(int p_index, const Ref<Shader> &p_shader, const Ref<Mesh> &p_dew_mesh);
	void build_bee(int p_index, const Ref<Shader> &p_shader);
	void step(float p_delta);
};

} // namespace godot
