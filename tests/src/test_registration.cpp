/*
 * Checks what the game library registers with the engine: the order of its classes, their bases,
 * whether they can be made by name, and which engine virtuals they bind. The shared fixture loads
 * the library before the first test body runs, so the tests here read one registration list that
 * lives as long as the process. Objects made through ClassDB are either freed by the test or
 * handed to the scene root, which then owns them.
 */
#include "register_types.h"
#include "test_support.h"

#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <map>

using namespace godot;

namespace {

using ClassList = std::vector<std::pair<std::string, std::string>>;

} // namespace

class RegistrationTest : public GameTest {};

TEST_F(RegistrationTest, RegistersEveryClassInOrderWithItsBase) {
	ClassList classes = standin::extension_classes();
	// 159 is the sum of the counts per base expected below: 87 + 62 + 4 + 3 + 1 + 1 + 1. A new
	// class changes this total, its base's count and the fixed positions after it. The assertion
	// also stops the test before front() and back() could touch an empty list.
	ASSERT_EQ(classes.size(), 159u);
	EXPECT_EQ(classes.front(), std::make_pair(std::string("Interactable"), std::string("Node3D")));
	EXPECT_EQ(classes.back(), std::make_pair(std::string("UpdateManager"), std::string("CanvasLayer")));

	// A few fixed points of the order, spread over the table.
	const std::map<size_t, std::string> positions = {
		{ 1, "Player" }, { 2, "TerrainBuilder" }, { 7, "SkyCycle" }, { 8, "IceSurface" }, { 20, "KelpField" },
		{ 26, "StonePath" }, { 80, "BarnTools" }, { 143, "Bench" }, { 144, "BerryBush" }, { 149, "SaveSystem" },
		{ 155, "SoccerBall" }, { 157, "ParkourPoles" }
	};
	// The keys count from 0 and the message from 1, so a wrong class at key 1 is reported at
	// position 2.
	for (const auto &p : positions) {
		EXPECT_EQ(classes[p.first].first, p.second) << "at position " << p.first + 1;
	}

	std::map<std::string, int> per_base;
	std::map<std::string, size_t> index;
	for (size_t i = 0; i < classes.size(); i++) {
		per_base[classes[i].second]++;
		// emplace refuses a name it already holds, so a duplicate fails here and the index keeps
		// the first position.
		EXPECT_TRUE(index.emplace(classes[i].first, i).second) << classes[i].first << " registered twice";
	}
	const std::map<std::string, int> expected = {
		{ "Node3D", 87 }, { "Interactable", 62 }, { "CanvasLayer", 4 }, { "Node", 3 },
		{ "CharacterBody3D", 1 }, { "StaticBody3D", 1 }, { "RigidBody3D", 1 }
	};
	EXPECT_EQ(per_base, expected);
	// A missing name makes operator[] return 0, the position of Interactable with base Node3D. A
	// lost class therefore fails the comparison instead of reading outside the list.
	EXPECT_EQ(classes[index["Player"]].second, "CharacterBody3D");
	EXPECT_EQ(classes[index["IceSurface"]].second, "StaticBody3D");
	EXPECT_EQ(classes[index["SoccerBall"]].second, "RigidBody3D");
	for (const char *name : { "HUDClock", "GameDirector", "PauseMenu", "UpdateManager" }) {
		EXPECT_EQ(classes[index[name]].second, "CanvasLayer") << name;
	}
	for (const char *name : { "Ambience", "SaveSystem", "FishingSystem" }) {
		EXPECT_EQ(classes[index[name]].second, "Node") << name;
	}
}

TEST_F(RegistrationTest, EveryConcreteClassInstantiatesByNameWithItsBase) {
	for (const auto &entry : standin::extension_classes()) {
		StringName name(entry.first.c_str());
		// The abstract class cannot be made; InteractableIsAbstractAndBindsOnce covers it.
		if (entry.first == "Interactable") {
			continue;
		}
		ASSERT_TRUE(ClassDB::can_instantiate(name)) << entry.first;
		Object *object = ClassDB::instantiate(name);
		ASSERT_NE(object, nullptr) << entry.first;
		EXPECT_EQ(std::string(object->get_class().utf8().get_data()), entry.first);
		// get_class must give the registered name itself, while is_class also accepts ancestors
		// and so confirms the base.
		EXPECT_TRUE(object->is_class(String(entry.second.c_str()))) << entry.first << " is not a " << entry.second;
		EXPECT_NE(Object::cast_to<Node>(object), nullptr);
		// The object never enters a tree, so no parent frees it.
		memdelete(object);
	}
}

TEST_F(RegistrationTest, InteractableIsAbstractAndBindsOnce) {
	// Instantiating an abstract class prints an error. The capture keeps it out of the test log
	// and lets the test require it.
	standin::begin_capture();
	Object *bare = ClassDB::instantiate("Interactable");
	standin::Captured out = standin::end_capture();
	EXPECT_EQ(bare, nullptr);
	EXPECT_FALSE(ClassDB::can_instantiate("Interactable"));
	EXPECT_NE(out.err.find("ERROR"), std::string::npos);
	// 62 subclasses ask for it; it still ran a single time.
	EXPECT_EQ(standin::bind_count("Interactable"), 1);
}

TEST_F(RegistrationTest, InitializerIgnoresLevelsOtherThanScene) {
	size_t before = standin::extension_classes().size();
	standin::begin_capture();
	initialize_game_classes(MODULE_INITIALIZATION_LEVEL_CORE);
	initialize_game_classes(MODULE_INITIALIZATION_LEVEL_SERVERS);
	initialize_game_classes(MODULE_INITIALIZATION_LEVEL_EDITOR);
	// Terminating at the scene level, unlike the three calls above, uses the level the classes
	// belong to; it too must leave the list as it is and print nothing.
	terminate_game_classes(MODULE_INITIALIZATION_LEVEL_SCENE);
	standin::Captured out = standin::end_capture();
	EXPECT_EQ(standin::extension_classes().size(), before);
	EXPECT_EQ(out.err, "");
}

TEST_F(RegistrationTest, BoundEngineVirtualsSwitchProcessingOnAtReady) {
	struct Case {
		const char *name;
		bool process;
		bool physics;
		bool input;
		// A class may also switch processing on itself at READY, as the player does for both.
		bool processing;
		bool physics_processing;
	};
	// The first three flags say which virtuals are bound, the last two what is switched on after
	// READY. SoccerBall binds only _physics_process and gets only physics processing; Player binds
	// neither process virtual, yet both end up on.
	const Case cases[] = {
		{ "CabinDoor", true, false, false, true, false },
		{ "ShutterWindow", true, false, false, true, false },
		{ "Chest", true, false, false, true, false },
		{ "Well", true, false, false, true, false },
		{ "BerryBush", true, false, false, true, false },
		{ "FootprintManager", true, false, false, true, false },
		{ "SoccerBall", false, true, false, false, true },
		{ "Player", false, false, true, true, true },
	};
	// A class without an override of its own binds none.
	EXPECT_FALSE(ClassDB::has_virtual_override("Bench", "_process"));
	EXPECT_FALSE(ClassDB::has_virtual_override("Bench", "_physics_process"));
	EXPECT_FALSE(ClassDB::has_virtual_override("Bench", "_input"));
	for (const Case &c : cases) {
		EXPECT_EQ(ClassDB::has_virtual_override(c.name, "_process"), c.process) << c.name;
		EXPECT_EQ(ClassDB::has_virtual_override(c.name, "_physics_process"), c.physics) << c.name;
		EXPECT_EQ(ClassDB::has_virtual_override(c.name, "_input"), c.input) << c.name;
		Node *node = Object::cast_to<Node>(ClassDB::instantiate(c.name));
		ASSERT_NE(node, nullptr);
		// Entering the tree runs READY, so the processing flags can only be checked after this
		// call.
		scene_root()->add_child(node);
		EXPECT_EQ(node->is_processing(), c.processing) << c.name;
		EXPECT_EQ(node->is_physics_processing(), c.physics_processing) << c.name;
		EXPECT_EQ(node->is_processing_input(), c.input) << c.name;
	}
}
