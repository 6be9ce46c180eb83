#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shader.hpp>

namespace godot {

class CPUParticles3D;
class MeshInstance3D;
class SkyCycle;

// A wooden umbrella stand with two furled umbrellas that sway a little; wet umbrellas drip, and snow
// settles on top of the stand.
class UmbrellaStand : public Node3D {
	GDCLASS(UmbrellaStand, Node3D)

public:
	static constexpr int UMBRELLA_COUNT = 2;
	// The drips' particle count when dry; the emitter is only given a new count when it changes.
	static constexpr int DRY_DRIP_AMOUNT = 10;

	Node3D *umbrella_a = nullptr;
	Node3D *umbrella_b = nullptr;
	CPUParticles3D *drips = nullptr;
	MeshInstance3D *snow_cap = nullptr;
	NodeRef<SkyCycle> sky;
	float elapsed = 0.0f;
	float wet_level = 0.0f;
	float snow_level = 0.0f;
	bool drips_on = false;

	int get_umbrella_count() const { return UMBRELLA_COUNT; }
	bool get_drips_on() const { return drips_on; }
	float get_wet_level() const { return wet_level; }
	float get_snow_level() const { return snow_level; }

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	Node3D *add_umbrella(const Ref<Shader> &p_shader, int p_index, const Vector3 &p_position, const Vector3 &p_rotation, const Color &p_canopy);
	void process_frame(float p_delta);
};

} // namespace godot
