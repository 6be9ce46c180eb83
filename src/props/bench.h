#pragma once

#include "interactables/interactable.h"
#include "kit/node_ref.h"
#include "kit/seat.h"

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

class CPUParticles3D;
class OmniLight3D;
class Player;
class SkyCycle;

// The lakeside bench. Sitting writes the player's seat fields once and the player holds itself there; the
// bench only watches the E key to stand the player up again. Around the sitter it keeps a swaying lantern
// that glows by night, fireflies on dry nights and snow drifts at its feet.
class Bench : public Interactable {
	GDCLASS(Bench, Interactable)

public:
	static constexpr float SEAT_LIFT = 0.145f;
	// The seated player always faces a quarter turn, whatever the bench's own rotation.
	static constexpr float SEAT_YAW = 1.57079632679f;
	static constexpr float STAND_OFFSET = 0.75f;
	static constexpr float STAND_COOLDOWN = 0.4f;
	static constexpr float HINT_SECONDS = 3.5f;

	SeatHold<Player> seat;
	Vector3 seat_position;
	float seat_yaw = 0.0f;
	Node3D *lantern_pivot = nullptr;
	OmniLight3D *lantern_light = nullptr;
	Ref<StandardMaterial3D> lantern_glass;
	NodeRef<SkyCycle> sky;
	CPUParticles3D *fireflies = nullptr;
	Node3D *snow_drifts = nullptr;
	// Once in the bench's lifetime.
	bool firefly_hint_shown = false;
	float time = 0.0f;

private:
	void _build();
	void _build_lantern(const Ref<Shader> &p_toon);
	void _build_fireflies();
	void _build_snow_drifts(const Ref<Shader> &p_toon);
	void _update_lantern();
	void _update_fireflies(Player *p_sitter);
	void _update_snow_drifts();
	void _stand_up();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override;
	bool requires_line_of_sight() const override;
	void interact(const Vector3 &p_player_pos) override;

	// One frame of the bench.
	void advance(float p_dt);
};

} // namespace godot
