#include "test_support.h"

#include "entities/player/player.h"
#include "interactables/chest.h"
#include "interactables/farm_plot.h"
#include "systems/game_director.h"
#include "systems/pause_menu.h"
#include "systems/save_system.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/config_file.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/variant/typed_array.hpp>

#include <string>

using namespace godot;

namespace {

} // namespace

// The main scene's order: the sky and the player, the director, the save system and the pause menu, the
// homestead with a berry bush for the farm to grow beside; the director adds the four plots last, so at
// teardown they leave the tree before the save system saves.
class SaveSystemEndingsTest : public GameTest {
protected:
	SkyCycle *sky = nullptr;
	Player *player = nullptr;
	GameDirector *director = nullptr;
	SaveSystem *save = nullptr;
	PauseMenu *menu = nullptr;
	Chest *chest = nullptr;

	void start_run(bool p_with_bush = true) {
		standin::reset_process_state();
		tree_ = new standin::TestTree();
		Node3D *main = memnew(Node3D);
		main->set_name("Main");
		tree_->add(main);
		sky = add_idle<SkyCycle>("SkyCycle", main);
		player = add_idle<Player>("Player", main);
		director = memnew(GameDirector);
		director->set_name("GameDirector");
		main->add_child(director);
		save = memnew(SaveSystem);
		save->set_name("SaveSystem");
		main->add_child(save);
		menu = memnew(PauseMenu);
		menu->set_name("PauseMenu");
		main->add_child(menu);
		Node3D *homestead = memnew(Node3D);
		homestead->set_name("Homestead");
		main->add_child(homestead);
		if (p_with_bush) {
			Node3D *bush = memnew(Node3D);
			bush->set_name("BerryBush");
			bush->add_to_group("berry_bushes");
			homestead->add_child(bush);
		}
		chest = memnew(Chest);
		chest->set_name("Chest");
		homestead->add_child(chest);
		tree_->step(1);
	}

	std::vector<FarmPlot *> plots() const {
		std::vector<FarmPlot *> out;
		TypedArray<Node> nodes = tree_->tree()->get_nodes_in_group("farm_plots");
		for (int64_t i = 0; i < nodes.size(); i++) {
			out.push_back(Object::cast_to<FarmPlot>(nodes[i]));
		}
		return out;
	}

	Ref<ConfigFile> saved_file() const {
		Ref<ConfigFile> file;
		file.instantiate();
		EXPECT_EQ(file->load("user://savegame.cfg"), OK);
		return file;
	}
};

TEST_F(SaveSystemEndingsTest, EveryWayOutLeavesASaveOfTheRunAsItEnded) {
	enum Ending {
		TORN_DOWN,
		CLOSE_REQUESTED,
		SAVE_AND_QUIT,
	};
	const struct {
		Ending ending;
		const char *name;
	} endings[] = {
		{ TORN_DOWN, "the tree torn down" },
		{ CLOSE_REQUESTED, "the window asked to close" },
		{ SAVE_AND_QUIT, "the pause menu's save and quit" },
	};
	for (const auto &e : endings) {
		SCOPED_TRACE(e.name);
		delete tree_;
		start_run();
		ASSERT_EQ(plots().size(), 4u);
		// A save earlier in the run, then the world moves on without another one.
		ASSERT_TRUE(save->save_now());
		const Ref<ConfigFile> earlier = saved_file();
		plots()[1]->apply_plot_serial("1,45,1,1");
		plots()[3]->apply_plot_serial("2,100,0,2");
		player->set_global_position(Vector3(4.0f, 1.5f, -9.0f));
		sky->day_count = 6;
		chest->set_looted(true);
		const std::string farm = u8(plots()[0]->get_plot_serial()) + ";1,45,1,1;" + u8(plots()[2]->get_plot_serial()) + ";2,100,0,2";

		if (e.ending == CLOSE_REQUESTED) {
			tree_->tree()->_standin_request_close();
		} else if (e.ending == SAVE_AND_QUIT) {
			menu->on_quit_pressed();
		}
		delete tree_;
		tree_ = nullptr;

		const Ref<ConfigFile> last = saved_file();
		EXPECT_EQ(u8(last->get_value("game", "farm_plots")), farm);
		EXPECT_FLOAT_EQ(float(last->get_value("game", "player_x")), 4.0f);
		EXPECT_FLOAT_EQ(float(last->get_value("game", "player_z")), -9.0f);
		EXPECT_EQ(int(last->get_value("game", "day_count")), 6);
		EXPECT_TRUE(bool(last->get_value("game", "chest_looted")));
		// Everything else is as the earlier save had it, key by key.
		const PackedStringArray keys = earlier->get_section_keys("game");
		ASSERT_EQ(last->get_section_keys("game"), keys);
		for (int64_t i = 0; i < keys.size(); i++) {
			const String key = keys[i];
			if (key == "farm_plots" || key.begins_with("player_") || key == "day_count" || key == "chest_looted") {
				continue;
			}
			EXPECT_EQ(last->get_value("game", key), earlier->get_value("game", key)) << u8(key);
		}
	}
}

TEST_F(SaveSystemEndingsTest, AFarmPlantedAndTornDownBeforeAnySaveIsKept) {
	delete tree_;
	start_run();
	ASSERT_EQ(plots().size(), 4u);
	plots()[0]->apply_plot_serial("1,10,1,0");
	delete tree_;
	tree_ = nullptr;
	EXPECT_EQ(u8(saved_file()->get_value("game", "farm_plots")), "1,10,1,0;0,0,0,0;0,0,0,0;0,0,0,0");
	// The next run plants the saved farm again.
	start_run();
	tree_->step(1);
	EXPECT_EQ(u8(director->get_farm_serial()), "1,10,1,0;0,0,0,0;0,0,0,0;0,0,0,0");
}

TEST_F(SaveSystemEndingsTest, AFarmThatNeverGrewSavesNothingOverTheLastOne) {
	write_file(temp_dir() + "/user/savegame.cfg", "[game]\n\nfarm_plots=\"2,100,1,0;0,0,0,0;0,0,0,0;0,0,0,0\"\n");
	delete tree_;
	// Without a bush there is no farm this run; the saved one is kept as it was.
	start_run(false);
	tree_->step(1);
	EXPECT_TRUE(plots().empty());
	delete tree_;
	tree_ = nullptr;
	EXPECT_EQ(u8(saved_file()->get_value("game", "farm_plots")), "2,100,1,0;0,0,0,0;0,0,0,0;0,0,0,0");
}
