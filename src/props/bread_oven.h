#pragma once

#include "interactables/interactable.h"
#include "kit/node_ref.h"

namespace godot {

class CPUParticles3D;
class MeshInstance3D;
class OmniLight3D;
class SkyCycle;

// The clay bread oven in the yard: one press lights it, and after six seconds of glow and chimney smoke a
// loaf lies on the board before its mouth, and stays there. Snow caps the dome.
class BreadOven : public Interactable {
	GDCLASS(BreadOven, Interactable)

public:
	static constexpr float BAKE_SECONDS = 6.0f;
	// The oven always faces the same way, whatever the scene turned it to.
	static constexpr float YAW = 2.2f;

	// Hidden until the first bake is done.
	Node3D *bread_node = nullptr;
	MeshInstance3D *snow_cap = nullptr;
	OmniLight3D *fire_light = nullptr;
	CPUParticles3D *smoke = nullptr;
	NodeRef<SkyCycle> sky;
	float time = 0.0f;
	float bake_timer = 0.0f;
	bool baking = false;
	int bakes = 0;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.3f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	bool is_baking() const;
	int get_bakes() const;
	bool has_bread() const;

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void process_frame(float p_delta);
	void finish_bake();
};

} // namespace godot
