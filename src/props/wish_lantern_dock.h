#pragma once

#include "interactables/interactable.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <vector>

namespace godot {

class SkyCycle;
class TerrainBuilder;

// A little stack of paper lanterns on the shore. E sets one on the water: it drifts slowly away, bobbing
// and turning, glows once night falls and is gone after 45 s. Each release counts for the day's lantern
// task.
class WishLanternDock : public Interactable {
	GDCLASS(WishLanternDock, Interactable)

public:
	struct Lantern {
		NodeRef<Node3D> node;
		NodeRef<MeshInstance3D> body;
		NodeRef<OmniLight3D> light;
		Ref<StandardMaterial3D> material;
		Vector3 drift_dir;
		float life = 0.0f;
		float phase = 0.0f;
	};

	static constexpr float LIFE = 45.0f;
	static constexpr float COOLDOWN = 5.0f;
	static constexpr int MAX_AFLOAT = 4;
	static constexpr float DRIFT_SPEED = 0.22f;

	NodeRef<TerrainBuilder> terrain;
	NodeRef<SkyCycle> sky;
	float water_level = -0.55f;
	float clock = 0.0f;
	float cooldown = 0.0f;
	std::vector<Lantern> lanterns;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.6f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	int get_active_count() const;
	float get_light_energy() const;
	Vector3 get_released_pos(int p_index) const;

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void release();
	void step(float p_delta);
};

} // namespace godot
