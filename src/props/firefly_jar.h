#pragma once

#include "interactables/interactable.h"
#include "kit/node_ref.h"

namespace godot {

class MeshInstance3D;
class SkyCycle;

// A glass jar of fireflies on a little stand. They glow and drift inside it at night while it is sealed;
// a press lets them out or catches them back.
class FireflyJar : public Interactable {
	GDCLASS(FireflyJar, Interactable)

public:
	static constexpr int MOTE_COUNT = 5;
	// The motes circle the middle of the glass, which spans 0.2 to 0.4 m above the jar's foot.
	static constexpr float SWARM_HEIGHT = 0.3f;

	MeshInstance3D *motes[MOTE_COUNT] = {};
	NodeRef<SkyCycle> sky;
	float clock = 0.0f;
	bool sealed = true;
	bool night = false;
	int toggles = 0;

	// Where mote p_index drifts at p_clock, in the jar's frame, and how large it glows.
	static Vector3 mote_position(int p_index, float p_clock);
	static float mote_scale(int p_index, float p_clock);

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.0f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	bool get_sealed() const { return sealed; }
	bool get_night() const { return night; }
	int get_toggles() const { return toggles; }

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void process_frame(float p_delta);
};

} // namespace godot
