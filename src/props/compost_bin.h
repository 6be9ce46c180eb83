#pragma once

#include "interactables/interactable.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shader.hpp>

namespace godot {

class CPUParticles3D;
class MeshInstance3D;
class SkyCycle;

// The slatted compost bin: a press turns the heap, which steams while the fork works; flies circle it on
// mild days and snow caps its lid.
class CompostBin : public Interactable {
	GDCLASS(CompostBin, Interactable)

public:
	static constexpr float SNOW_COVER_ABOVE = 0.35f;
	static constexpr float STEAM_SECONDS = 3.2f;
	static constexpr float YAW = 1.2f;
	static constexpr float FORK_REST = -0.55f;
	static constexpr float FORK_RATE = 2.6f;

	Node3D *pile = nullptr;
	Node3D *fork = nullptr;
	MeshInstance3D *snow_cap = nullptr;
	CPUParticles3D *steam = nullptr;
	Node3D *flies[2] = {};
	NodeRef<SkyCycle> sky;
	float time = 0.0f;
	float steam_timer = 0.0f;
	// The fork's lean about its z axis; it rests leaning on the bin.
	float fork_angle = -0.5f;
	int turns = 0;

	// Where the fork leans toward at p_time: working while the heap steams, else at rest.
	static float fork_target(bool p_steaming, float p_time);
	// True on mild dry days, when the flies come out.
	static bool flies_out(const SkyCycle *p_sky);

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.1f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	int get_turns() const;
	bool is_steaming() const;
	bool is_snow_covered() const;

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void build_slats(const Ref<Shader> &p_shader);
	void build_pile(const Ref<Shader> &p_shader);
	void build_steam();
	void process_frame(float p_delta);
};

} // namespace godot
