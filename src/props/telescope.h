#pragma once

#include "interactables/interactable.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

class SkyCycle;

// A small brass telescope on a wooden tripod. At night each look shows the next of four star notes and
// puffs faint sparkles about the eyepiece; by day it only asks the player to wait for the stars.
class Telescope : public Interactable {
	GDCLASS(Telescope, Interactable)

public:
	static constexpr int NOTE_COUNT = 4;
	static const char *const STAR_NOTES[NOTE_COUNT];

	// "ScopeSparkles": streams all night, restarted by each look.
	CPUParticles3D *sparkles = nullptr;
	NodeRef<SkyCycle> sky;
	int peeks = 0;
	bool is_night = false;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.0f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	int get_peeks() const { return peeks; }
	bool get_night() const { return is_night; }

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void process_frame();
};

} // namespace godot
