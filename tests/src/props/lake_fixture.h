/*
 * Gives lake tests a node named GameDirector whose bound methods can be called by name and whose
 * public fields record what arrived. SetUp registers the class before a test can create the probe
 * through add_director.
 */
#pragma once

// The lake activities' tests: the player fixture plus a director that keeps every hint, shell report and
// goal it hears of.

#include "entities/player_fixture.h"

#include <godot_cpp/core/class_db.hpp>

#include <utility>
#include <vector>

namespace godot {

class LakeProbeDirector : public Node {
	GDCLASS(LakeProbeDirector, Node)

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("flash_hint", "text", "seconds"), &LakeProbeDirector::flash_hint);
		ClassDB::bind_method(D_METHOD("on_shell_collected"), &LakeProbeDirector::on_shell_collected);
		ClassDB::bind_method(D_METHOD("on_goal_scored"), &LakeProbeDirector::on_goal_scored);
	}

public:
	std::vector<std::pair<String, float>> hints;
	int shells = 0;
	int goals = 0;
	void flash_hint(const String &p_text, float p_seconds) { hints.emplace_back(p_text, p_seconds); }
	void on_shell_collected() { shells++; }
	void on_goal_scored() { goals++; }
};

} // namespace godot

class LakeTest : public PlayerTest {
protected:
	godot::LakeProbeDirector *director = nullptr;

	void SetUp() override {
		PlayerTest::SetUp();
		// SetUp runs for each test, but a class may be registered only once per process, hence the
		// static flag.
		static bool registered = false;
		if (!registered) {
			registered = true;
			godot::ClassDB::register_class<godot::LakeProbeDirector>();
		}
	}
	godot::LakeProbeDirector *add_director() {
		// The scene root owns the probe once it is added; this pointer only gives the test access.
		director = memnew(godot::LakeProbeDirector);
		director->set_name("GameDirector");
		scene_root()->add_child(director);
		return director;
	}
};
