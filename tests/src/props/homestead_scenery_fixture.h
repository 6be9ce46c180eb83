#pragma once

// The homestead's weather scenery (the rain chain, the rain gear, the reading corner, the weather station
// and the umbrella stand), each against an idle sky whose amounts the test sets.

#include "wildlife_test_support.h"

class HomesteadSceneryTest : public WildlifeTest {
protected:
	template <class T>
	T *add_prop(const char *p_name, const godot::Vector3 &p_position = godot::Vector3(), const godot::Vector3 &p_rotation = godot::Vector3()) {
		T *prop = memnew(T);
		prop->set_name(p_name);
		prop->set_position(p_position);
		prop->set_rotation(p_rotation);
		scene_root()->add_child(prop);
		return prop;
	}
	// p_frames frames of p_delta seconds each.
	void run(int p_frames, float p_delta = 1.0f / 60.0f) { step(p_frames, p_delta); }
};
