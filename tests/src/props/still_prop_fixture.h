#pragma once

// The still props (the willow, the rose arch, the window sill, the writing desk and the still sets of toys,
// games and winter things): one row per prop of what it does, and a prop added by class name.

#include "wildlife_test_support.h"

#include <vector>

struct StillRow {
	const char *cls;
	// Stands itself on the terrain found from the root.
	bool snaps;
	bool processes;
	// Its own turn after READY, replacing the scene's; a negative value keeps the scene's.
	float yaw;
	// What it answers before READY, in the editor and alone in the tree alike.
	std::vector<std::pair<const char *, godot::Variant>> answers;
};

// The turn a scene gives every still prop before its READY.
inline const godot::Vector3 STILL_SCENE_TURN(0.0f, 0.25f, 0.0f);

class StillPropTest : public WildlifeTest {
protected:
	void expect_answers(godot::Node3D *p_prop, const StillRow &p_row) {
		for (const auto &answer : p_row.answers) {
			EXPECT_EQ(p_prop->call(answer.first), answer.second) << p_row.cls << " " << answer.first;
		}
	}
};
