#pragma once

// The shipyard beside the real terrain's height field (an idle node named "Terrain"), with a stand-in
// director that keeps every hint it is sent.

#include "entities/player_fixture.h"
#include "props/ship_part.h"
#include "props/ship_quest.h"

#include <godot_cpp/core/class_db.hpp>

#include <string>
#include <utility>
#include <vector>

class HintLog : public godot::Node {
	GDCLASS(HintLog, godot::Node)

protected:
	static void _bind_methods() {
		godot::ClassDB::bind_method(godot::D_METHOD("flash_hint", "text", "seconds"), &HintLog::flash_hint);
	}

public:
	std::vector<std::pair<std::string, float>> hints;

	void flash_hint(const godot::String &p_text, float p_seconds) {
		hints.emplace_back(std::string(p_text.utf8().get_data()), p_seconds);
	}
};

class ShipQuestTest : public PlayerInWorldTest {
protected:
	HintLog *director = nullptr;
	godot::ShipQuest *quest = nullptr;

	static std::string u8(const godot::String &p_text) { return std::string(p_text.utf8().get_data()); }

	void SetUp() override {
		PlayerInWorldTest::SetUp();
		static bool registered = false;
		if (!registered) {
			registered = true;
			godot::ClassDB::register_class<HintLog>();
		}
		director = memnew(HintLog);
		director->set_name("GameDirector");
		scene_root()->add_child(director);
	}

	// The quest as the main scene places it, at the shipyard on the river bank.
	godot::ShipQuest *add_quest() {
		quest = memnew(godot::ShipQuest);
		quest->set_name("ShipQuest");
		quest->set_position(godot::Vector3(-60.0f, 0.0f, 70.0f));
		scene_root()->add_child(quest);
		return quest;
	}

	godot::ShipPart *part(int p_index) const {
		return godot::Object::cast_to<godot::ShipPart>(quest->get_node_or_null(godot::NodePath(godot::String("Part") + godot::String::num_int64(p_index))));
	}

	godot::Node3D *quest_node(const char *p_path) const {
		return godot::Object::cast_to<godot::Node3D>(quest->get_node_or_null(godot::NodePath(p_path)));
	}

	std::string last_hint() const { return director->hints.empty() ? std::string() : director->hints.back().first; }

	// Every part taken and p_installed of them in.
	static godot::String all_taken(int p_installed) {
		return godot::String("1|11111111111111111111111111111111|") + godot::String::num_int64(p_installed);
	}
};
