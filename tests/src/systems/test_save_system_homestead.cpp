/*
 * Checks the save file in both directions: text written by hand has to show in the door, shutters
 * and chest, and states reached by interacting have to reach the file and come back in a second
 * run. start_run builds a new scene and end_run drops it, while the files in the temporary folder
 * stay, so the save carries the state across. Restoring happens as the scene enters the tree, so a
 * test writes its save file between the two calls.
 */
#include "test_support.h"

#include "interactables/cabin_door.h"
#include "interactables/chest.h"
#include "interactables/shutter_window.h"
#include "systems/save_system.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/config_file.hpp>

#include <filesystem>
#include <fstream>
#include <string>

using namespace godot;

namespace {

// The order matches the windows_open list: "1,0,0,1" opens the first and last name here, ShutterFL
// and ShutterB.
const char *const SHUTTER_NAMES[4] = { "ShutterFL", "ShutterFR", "ShutterL", "ShutterB" };

} // namespace

// The homestead as the main scene holds it: the save system ahead of "Homestead", the whole scene
// entering the tree at once, so the save system restores the door, shutters and chest before their READY.
class SaveSystemHomesteadTest : public GameTest {
protected:
	// The tree owns these nodes, so the pointers hold only from start_run to the next end_run.
	SaveSystem *save = nullptr;
	Chest *chest = nullptr;
	CabinDoor *door = nullptr;
	ShutterWindow *shutters[4] = { nullptr, nullptr, nullptr, nullptr };

	void write_save(const std::string &p_text) {
		const std::filesystem::path path = std::filesystem::path(temp_dir()) / "user" / "savegame.cfg";
		std::filesystem::create_directories(path.parent_path());
		// Opening truncates an older save, and the unnamed stream closes at the end of the
		// statement, so the text is on disk before start_run reads it.
		std::ofstream(path, std::ios::binary) << p_text;
	}

	void start_run() {
		standin::reset_process_state();
		tree_ = new standin::TestTree();
		Node3D *main = memnew(Node3D);
		main->set_name("Main");
		standin::set_editor_hint(true);
		SkyCycle *sky = memnew(SkyCycle);
		sky->set_name("SkyCycle");
		main->add_child(sky);
		standin::set_editor_hint(false);
		save = memnew(SaveSystem);
		save->set_name("SaveSystem");
		main->add_child(save);
		Node3D *homestead = memnew(Node3D);
		homestead->set_name("Homestead");
		main->add_child(homestead);
		chest = memnew(Chest);
		chest->set_name("Chest");
		homestead->add_child(chest);
		door = memnew(CabinDoor);
		door->set_name("CabinDoor");
		// The played test interacts from z = 1 and z = 5, one point on each side of the door.
		door->set_position(Vector3(0, 0, 3.8f));
		homestead->add_child(door);
		for (int i = 0; i < 4; i++) {
			shutters[i] = memnew(ShutterWindow);
			shutters[i]->set_name(SHUTTER_NAMES[i]);
			homestead->add_child(shutters[i]);
		}
		// The sky is built idle; only its READY is held back.
		tree_->add(main);
	}

	void end_run() {
		delete tree_;
		tree_ = nullptr;
	}

	std::string shown_windows() const {
		std::string text;
		for (ShutterWindow *s : shutters) {
			// A leaf counts as open once its pivot has turned past -1 radian about x; one still at
			// -0.5 reads as "0".
			text += s->hinge.pivot->get_rotation().x < -1.0f ? "1" : "0";
		}
		return text;
	}
	bool has_blanket() const { return chest->get_node_or_null(NodePath("PicnicBlanket")) != nullptr; }
};

TEST_F(SaveSystemHomesteadTest, SavedLeavesStartOpenWithTheirPrompts) {
	struct Case {
		const char *save;
		float door_angle;
		const char *door_prompt;
		const char *windows;
		bool blanket;
	};
	// In "1,,yes,1,1" the empty entry and "yes" count as closed and the fifth entry is ignored,
	// giving 1001; "0,1" leaves the last two shutters closed. A door_state of 2 counts as closed.
	const Case cases[] = {
		{ "door_state=\"-1\"\nwindows_open=\"1,0,0,1\"\nchest_looted=true\n", -1.92f, "按 E 关门", "1001", true },
		{ "door_state=\"1\"\nwindows_open=\"0,1\"\n", 1.92f, "按 E 关门", "0100", false },
		{ "door_state=\"0\"\nwindows_open=\"1,,yes,1,1\"\nchest_looted=false\n", 0.0f, "按 E 开门", "1001", false },
		{ "door_state=\"2\"\nwindows_open=\"\"\n", 0.0f, "按 E 开门", "0000", false },
	};
	for (const Case &c : cases) {
		end_run();
		write_save(std::string("[game]\n\n") + c.save);
		start_run();
		EXPECT_NEAR(door->hinge.pivot->get_rotation().y, c.door_angle, 1e-5f) << c.save;
		EXPECT_EQ(door->get_prompt(), String::utf8(c.door_prompt)) << c.save;
		EXPECT_EQ(shown_windows(), c.windows) << c.save;
		for (int i = 0; i < 4; i++) {
			EXPECT_EQ(shutters[i]->get_prompt(), String::utf8(c.windows[i] == '1' ? "按 E 关窗" : "按 E 开窗")) << c.save << i;
		}
		EXPECT_EQ(has_blanket(), c.blanket) << c.save;
		// Restored states hold still: no swing on the frames that follow.
		tree_->step(3);
		EXPECT_NEAR(door->hinge.pivot->get_rotation().y, c.door_angle, 1e-5f) << c.save;
		EXPECT_EQ(shown_windows(), c.windows) << c.save;
	}
}

TEST_F(SaveSystemHomesteadTest, PlayedStatesComeBackNextRun) {
	end_run();
	start_run();
	chest->interact(Vector3());
	// Opened from inside the cabin: the leaf swings out.
	door->interact(Vector3(0, 1, 1));
	shutters[2]->interact(Vector3());
	tree_->step(30);
	ASSERT_TRUE(save->save_now());
	Ref<ConfigFile> file;
	file.instantiate();
	ASSERT_EQ(file->load("user://savegame.cfg"), OK);
	EXPECT_EQ(bool(file->get_value("game", "chest_looted")), true);
	EXPECT_EQ(String(file->get_value("game", "door_state")), "-1");
	EXPECT_EQ(String(file->get_value("game", "windows_open")), "0,0,1,0");

	end_run();
	start_run();
	EXPECT_TRUE(chest->is_looted());
	EXPECT_TRUE(has_blanket());
	EXPECT_FALSE(chest->is_open());
	EXPECT_NEAR(door->hinge.pivot->get_rotation().y, -1.92f, 1e-5f);
	EXPECT_EQ(shown_windows(), "0010");

	// Closed again and saved: the closed states are written too.
	door->interact(Vector3(0, 1, 5));
	shutters[2]->interact(Vector3());
	// No frame is stepped between the interactions and this save, so the closed states have to be
	// written at once, wherever the leaves stand.
	ASSERT_TRUE(save->save_now());
	// A new ConfigFile, so that a key absent from the second save can't be answered from the first
	// load.
	file.instantiate();
	ASSERT_EQ(file->load("user://savegame.cfg"), OK);
	EXPECT_EQ(String(file->get_value("game", "door_state")), "0");
	EXPECT_EQ(String(file->get_value("game", "windows_open")), "0,0,0,0");
	EXPECT_EQ(bool(file->get_value("game", "chest_looted")), true);
}
