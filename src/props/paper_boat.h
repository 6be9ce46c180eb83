#pragma once

#include "interactables/interactable.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

class TerrainBuilder;

// A flat stone at the water's edge. E folds a paper boat and sets it on the lake; it drifts in a wavy
// line toward where the player stood and on past it, and after 20 s it has shrunk away.
class PaperBoat : public Interactable {
	GDCLASS(PaperBoat, Interactable)

public:
	static constexpr float DRIFT_SPEED = 0.35f;
	static constexpr float SHRINK_AGE = 18.0f;
	static constexpr float GONE_AGE = 20.0f;

	Node3D *boat = nullptr;
	MeshInstance3D *ripple = nullptr;
	NodeRef<TerrainBuilder> terrain;
	Vector3 start_pos;
	Vector3 drift_dir;
	float drift_dist = 0.0f;
	float drift_age = 0.0f;
	bool active = false;
	int launches = 0;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.2f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	bool get_active() const { return active; }
	int get_launches() const { return launches; }

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	float water_level() const;
	void build();
	void process_frame(float p_delta);
};

} // namespace godot
