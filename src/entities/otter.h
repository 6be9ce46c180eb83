#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

class SkyCycle;

// An otter swimming a slow oval on the lake, rolling onto its back now and then and diving every so
// often, with a ripple ring around it. Deep snow keeps it away.
class Otter : public Node3D {
	GDCLASS(Otter, Node3D)

public:
	static constexpr float DIVE_LENGTH = 2.4f;
	static constexpr float HIDING_SNOW = 0.6f;

	Node3D *body = nullptr;
	MeshInstance3D *ring = nullptr;
	NodeRef<SkyCycle> sky;
	float time = 0.0f;
	float dive_time = 0.0f;
	float dive_timer = 14.0f;
	float water_level = -0.55f;
	bool diving = false;
	bool on_back = false;

	bool is_diving() const { return diving; }
	bool is_on_back() const { return on_back; }
	bool is_visible_creature() const { return is_visible(); }

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void step(float p_delta);
};

} // namespace godot
