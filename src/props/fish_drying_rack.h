#pragma once

#include "interactables/interactable.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shader.hpp>

namespace godot {

class MeshInstance3D;
class SkyCycle;

// A wooden A-frame by the water with four fish drying on its cords. They sway in the lake wind; a press
// tips them all and they swing back. A plank cover keeps the rain off and a gull circles in fair weather.
class FishDryingRack : public Interactable {
	GDCLASS(FishDryingRack, Interactable)

public:
	static constexpr int FISH_COUNT = 4;
	static constexpr float YAW = 0.6f;
	static constexpr float FLIP_TIP = 0.35f;
	static constexpr float FLIP_RETURN_RATE = 0.9f;

	Node3D *fish[FISH_COUNT] = {};
	Node3D *gull = nullptr;
	MeshInstance3D *cover = nullptr;
	NodeRef<SkyCycle> sky;
	float clock = 0.0f;
	int flips = 0;
	bool covered = false;
	// What is left of the last flip's tip, per fish. The sway is added on top each frame, never into it,
	// so the angle stays the tip plus a small swing at any frame rate.
	float flip_offset[FISH_COUNT] = {};

	// Fish p_index's swing in the wind at p_clock seconds, without any flip.
	static float sway_angle(int p_index, float p_clock);

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.2f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	int get_fish_count() const { return FISH_COUNT; }
	int get_flips() const { return flips; }
	bool is_covered() const { return covered; }
	bool is_gull_visible() const;

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void build_fish(const Ref<Shader> &p_shader);
	void build_gull(const Ref<Shader> &p_shader);
	void process_frame(float p_delta);
};

} // namespace godot
