#pragma once

#include "interactables/interactable.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/variant/color.hpp>

namespace godot {

class CPUParticles3D;
class SkyCycle;

// The washing line: four garments that sway, darken and drip in rain and can be taken in and hung out
// again, and a rope that gathers snow.
class Clothesline : public Interactable {
	GDCLASS(Clothesline, Interactable)

public:
	static constexpr int GARMENT_COUNT = 4;
	static constexpr int ROPE_SEGMENTS = 10;
	static constexpr int SNOW_CLUMPS = 11;

	Node3D *garments[GARMENT_COUNT] = {};
	// One per garment, shared by all of its cloth pieces.
	Ref<ShaderMaterial> garment_materials[GARMENT_COUNT];
	// The dry colours; the engine's default black until READY picks them.
	Color garment_colors[GARMENT_COUNT];
	float garment_phases[GARMENT_COUNT] = {};
	Ref<MultiMesh> rope_multimesh;
	Ref<MultiMesh> rope_snow_multimesh;
	Ref<ShaderMaterial> rope_material;
	Ref<ShaderMaterial> snow_material;
	CPUParticles3D *drips = nullptr;
	NodeRef<SkyCycle> sky;
	bool clothes_hung = true;
	float time = 0.0f;
	float wet_level = 0.0f;
	float snow_level = 0.0f;
	// No wet level is ever negative, so the first frame always recolours the garments.
	float applied_wet_level = -1.0f;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.4f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	bool get_clothes_hung() const;
	float get_wet_level() const;
	float get_snow_level() const;
	bool get_drips_emitting() const;

	// The rope's height at p_x along the line: 1.5 m at the posts, sagging to 1.34 m in the middle.
	static float rope_height(float p_x);
	// The swing amplitude of the garments under p_snow_level of snow.
	static float sway_amplitude(float p_snow_level);

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void update(float p_delta);
};

} // namespace godot
