#pragma once

#include "props/decor_set.h"

namespace godot {

class SkyCycle;

// The camp's gear laid out by the tent: a log with a mug, a lantern that burns by night, a map and a
// compass.
class CampGear : public Node3D {
	GDCLASS(CampGear, Node3D)

public:
	MeshInstance3D *lamp_flame = nullptr;
	NodeRef<SkyCycle> sky;
	float time = 0.0f;
	bool lamp_on = false;

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_item_types() const { return DECOR_ITEM_TYPES; }
	bool get_lamp_on() const { return lamp_on; }
};

} // namespace godot
