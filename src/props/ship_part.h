#pragma once

#include "interactables/interactable.h"

#include <godot_cpp/variant/string.hpp>

#include <cstdint>

namespace godot {

class ShipQuest;

// One of the quest's 32 ship parts lying in the world: a small model under a spinning golden marker.
// The quest creates it, shows and hides it and owns every rule; the part only answers the player's scan
// and passes the pick-up on.
class ShipPart : public Interactable {
	GDCLASS(ShipPart, Interactable)

public:
	static constexpr float MARKER_HEIGHT = 0.95f;
	static constexpr int GLOW_SIZE = 64;

	// The quest that made the part; it outlives its parts.
	ShipQuest *quest = nullptr;
	int32_t index = 0;
	String part_name;
	int32_t kind = 0;
	Node3D *marker = nullptr;
	float anim_time = 0.0f;

private:
	void _build_model();
	void _build_marker();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	// Stores what the part is and builds it; called once, before the part enters the tree.
	void setup(ShipQuest *p_quest, int32_t p_index, const String &p_name, int32_t p_kind);

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override;
	bool requires_line_of_sight() const override;
	void interact(const Vector3 &p_player_pos) override;
};

} // namespace godot
