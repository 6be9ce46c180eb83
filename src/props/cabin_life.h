#pragma once

#include "node_ref.h"

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <vector>

namespace godot {

class CPUParticles3D;
class MeshInstance3D;
class OmniLight3D;
class SkyCycle;

// The lived-in look of the cabin: glowing windows and porch light by night, chimney smoke, wet glass in
// rain, and the winter dressing of roof snow, icicles, frost, a wreath and drifts.
class CabinLife : public Node3D {
	GDCLASS(CabinLife, Node3D)

public:
	static constexpr int WINDOW_COUNT = 4;
	static constexpr int ROOF_SNOW_COUNT = 5;
	// The particle amount the smoke starts with; the emitter is only given a new one when it changes.
	static constexpr int SMOKE_AMOUNT = 22;

	NodeRef<SkyCycle> sky;
	Ref<StandardMaterial3D> glow_materials[WINDOW_COUNT];
	OmniLight3D *window_light = nullptr;
	OmniLight3D *porch_light = nullptr;
	Ref<StandardMaterial3D> porch_glass_material;
	CPUParticles3D *smoke = nullptr;
	float time = 0.0f;
	// How much the weather dulls the window glow, 0 … 1.
	float weather_dim = 0.0f;
	MeshInstance3D *roof_snow_boxes[ROOF_SNOW_COUNT] = {};
	// Three parallel lists, one entry per icicle: the node, its (x girth, length, z girth) and the point
	// it hangs from.
	std::vector<MeshInstance3D *> icicles;
	std::vector<Vector3> icicle_shapes;
	std::vector<Vector3> icicle_anchors;
	MeshInstance3D *frost_panes[WINDOW_COUNT] = {};
	Ref<StandardMaterial3D> frost_material;
	Ref<ShaderMaterial> wreath_material;
	MeshInstance3D *rain_panes[WINDOW_COUNT] = {};
	Ref<ShaderMaterial> rain_material;
	float wetness = 0.0f;
	Node3D *wreath = nullptr;
	Node3D *snow_drifts = nullptr;
	float drift_level = 0.0f;
	float cold_level = 0.0f;
	float roof_snow_level = 0.0f;
	float frost_level = 0.0f;
	float icicle_level = 0.0f;
	float wreath_sway = 0.0f;
	int smoke_amount = SMOKE_AMOUNT;

protected:
	static void _bind_methods();

public:
	float get_window_glow_energy(int p_index) const;
	float get_porch_energy() const;
	bool get_smoke_enabled() const;
	int get_smoke_amount() const;
	float get_roof_snow_level() const;
	float get_frost_level() const;
	float get_icicle_level() const;
	int get_icicle_count() const;
	float get_wreath_sway() const;
};

} // namespace godot
