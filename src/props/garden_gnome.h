#pragma once

#include "interactables/interactable.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

class SkyCycle;

// A garden gnome among three toadstools. Each greeting shows the next of four little lines; its lantern
// glows and pulses at night.
class GardenGnome : public Interactable {
	GDCLASS(GardenGnome, Interactable)

public:
	static constexpr int LINE_COUNT = 4;
	static const char *const LINES[LINE_COUNT];

	MeshInstance3D *lamp = nullptr;
	NodeRef<SkyCycle> sky;
	int greets = 0;
	bool lamp_on = false;
	float time = 0.0f;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.0f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	int get_greets() const { return greets; }
	bool get_lamp_on() const { return lamp_on; }

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void process_frame(float p_delta);
};

} // namespace godot
