#pragma once

#include "interactables/interactable.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/transform3d.hpp>

namespace godot {

class CPUParticles3D;
class SkyCycle;

// A ring of eight mushrooms in the grass. Each press picks one, lowest first; one grows back on every
// 25-second tick. Standing mushrooms glow softly at night and the ring breathes spores around dawn.
class FairyRing : public Interactable {
	GDCLASS(FairyRing, Interactable)

public:
	static constexpr int MUSHROOM_COUNT = 8;
	static constexpr int SPOTS_PER_CAP = 3;
	static constexpr float REGROW_SECONDS = 25.0f;

	Ref<MultiMesh> stems;
	Ref<MultiMesh> caps;
	Ref<MultiMesh> spots;
	Ref<MultiMesh> glows;
	Vector3 mushroom_pos[MUSHROOM_COUNT];
	float x_scale[MUSHROOM_COUNT] = {};
	float z_scale[MUSHROOM_COUNT] = {};
	CPUParticles3D *spore_emitter = nullptr;
	NodeRef<SkyCycle> sky;
	float clock = 0.0f;
	float regrow_timer = 0.0f;
	int picked_total = 0;
	int glowing = 0;
	bool spores_on = false;
	bool picked[MUSHROOM_COUNT] = {};

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.8f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	int get_mushroom_count() const { return MUSHROOM_COUNT; }
	int get_picked_count() const { return picked_total; }
	int get_glow_visible() const { return glowing; }
	bool get_spores_on() const { return spores_on; }

	// True while mushroom p_index is picked; false for an index outside the ring.
	bool is_picked(int p_index) const { return p_index >= 0 && p_index < MUSHROOM_COUNT && picked[p_index]; }

	// Night for the glow: before 0.24 or after 0.76 of the day.
	static bool glow_time(float p_time_of_day);
	// The dawn spore window, about 0.2113 to 0.3287 of the day.
	static bool spore_time(float p_time_of_day);

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void process_frame(float p_delta);
	Transform3D base_of(int p_index) const;
	void place_standing(int p_index);
	void place_picked(int p_index);
	void hide_glow(int p_index);
	void show_glow(int p_index);
};

} // namespace godot
