#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>

#include <random>
#include <vector>

namespace godot {

class SkyCycle;
class TerrainBuilder;

// Six paper lanterns afloat on the home lake at fixed world anchors, each drifting in its own slow loop,
// bobbing and rocking; after dusk a flickering candle light fades in and the paper glows, less in rain.
class FloatingLanterns : public Node3D {
	GDCLASS(FloatingLanterns, Node3D)

public:
	static constexpr int LANTERN_COUNT = 6;
	// World (x, z) of each lantern's drift, in lantern order.
	static constexpr float ANCHORS[LANTERN_COUNT][2] = { { -11.5f, -6.0f }, { -9.6f, -4.5f }, { -12.8f, -8.5f }, { -7.4f, -5.2f }, { -5.2f, -4.0f }, { -10.2f, -9.5f } };
	// An anchor over shallower water than this is moved 1.5 m along +z, once.
	static constexpr float MIN_DEPTH = 0.5f;

	struct Lantern {
		Node3D *root = nullptr;
		MeshInstance3D *paper = nullptr;
		OmniLight3D *light = nullptr;
		Ref<StandardMaterial3D> paper_material;
		Vector3 base;
		float angle = 0.0f;
		float radius = 0.0f;
		float speed = 0.0f;
		float phase = 0.0f;
	};

	std::vector<Lantern> lanterns;
	NodeRef<TerrainBuilder> terrain;
	NodeRef<SkyCycle> sky;
	float water_level = -0.55f;
	float time = 0.0f;
	// The layout repeats on every run: drawn only at build, from a fixed seed.
	std::mt19937 rng{ 20270303u };

private:
	void _build();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_lantern_count() const;
	int get_lit_count() const;
	float get_light_energy() const;
	Vector3 get_lantern_pos(int p_index) const;

	// One frame of drifting and glowing.
	void advance(float p_dt);
	// How strongly the lanterns glow: 0 by day, rising after dusk, dimmed by rain; 0 without a sky.
	static float glow_of(const SkyCycle *p_sky);
};

} // namespace godot
