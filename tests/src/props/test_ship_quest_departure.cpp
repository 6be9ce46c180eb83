#include "props/ship_quest_fixture.h"

#include "systems/save_system.h"

#include <godot_cpp/classes/config_file.hpp>
#include <godot_cpp/classes/label3d.hpp>

#include <cmath>

using namespace godot;

// The whole finale in one scripted run: boarding, the course, the turn limit, the fade and the titles,
// the stop, and the autosave that keeps the quest complete and the player on land.
TEST_F(ShipQuestTest, DepartureSailsTheCourseAndEndsOnTheTitleCard) {
	SaveSystem *save = memnew(SaveSystem);
	save->set_name("SaveSystem");
	scene_root()->add_child(save);
	const Vector3 on_land(-57.0f, terrain->height_at(-57.0f, 72.0f), 72.0f);
	add_player(on_land);
	hold_still(player);
	add_quest();
	quest->apply_save_string(all_taken(31));
	tree_->step(1);
	// Saved on land with the last part still carried; then the ship is finished and boarded.
	ASSERT_TRUE(save->save_now());
	quest->interact(Vector3());
	ASSERT_TRUE(quest->is_complete());
	Node3D *ship = quest->ship;
	const Vector3 berth = ship->get_global_position();

	quest->interact(Vector3());
	ASSERT_TRUE(quest->is_departing());
	EXPECT_EQ(player->get_parent(), ship);
	EXPECT_TRUE(player->get_position().is_equal_approx(Vector3(0.0f, 2.05f, 1.8f)));
	EXPECT_FALSE(player->model->is_visible());
	EXPECT_EQ(player->get_collision_layer(), 0u);
	EXPECT_EQ(player->get_collision_mask(), 0u);
	EXPECT_FALSE(player->is_physics_processing());
	EXPECT_FALSE(player->prompt_label->is_visible());
	EXPECT_TRUE(quest->departure_camera->is_current());
	EXPECT_NEAR(quest->path->get_baked_length(), 202.9f, 0.05f);
	EXPECT_FALSE(quest->tracker_layer->is_visible());
	EXPECT_TRUE(quest->departure_layer->is_visible());
	EXPECT_TRUE(quest->title_layer->is_visible());
	EXPECT_FALSE(quest->title_label->is_visible());
	EXPECT_TRUE(quest->wake->is_emitting());

	const float dt = 1.0f / 60.0f;
	float previous = 0.0f;
	struct Mark {
		int frame;
		float fade;
		bool title;
		bool subtitle;
	};
	const Mark marks[] = { { 1500, 0.0f, false, false }, { 1620, 0.5f, false, false }, { 1680, 0.75f, true, false }, { 1740, 1.0f, true, true } };
	size_t next_mark = 0;
	for (int frame = 1; frame <= 2100; frame++) {
		tree_->step(1);
		if (frame == 1) {
			// The first frame steers straight at the course point 12 m ahead of its own first advance.
			const Vector3 ahead = quest->path->sample_baked(12.0f + 6.0f * dt);
			EXPECT_NEAR(quest->heading, std::atan2(ahead.x - berth.x, ahead.z - berth.z), 1e-5f);
		} else if (quest->is_processing() || frame <= 2040) {
			EXPECT_LE(std::fabs(quest->heading - previous), 0.22f * dt + 1e-6f) << "frame " << frame;
		}
		previous = quest->heading;
		if (next_mark < std::size(marks) && frame == marks[next_mark].frame) {
			const Mark &m = marks[next_mark++];
			EXPECT_NEAR(quest->fade_rect->get_color().a, m.fade, 1e-3f) << "frame " << frame;
			EXPECT_EQ(quest->title_label->is_visible(), m.title) << "frame " << frame;
			EXPECT_EQ(quest->subtitle_label->is_visible(), m.subtitle) << "frame " << frame;
		}
		if (frame == 1800) {
			// Well out on the water, settled 0.79 m below its line.
			EXPECT_NEAR(ship->get_global_position().y, terrain->water_level - 0.79f, 0.01f);
			EXPECT_GT(ship->get_global_position().distance_to(berth), 150.0f);
		}
	}
	EXPECT_FALSE(quest->is_processing());
	EXPECT_GT(quest->depart_time, 34.0f);
	EXPECT_LT(quest->depart_time, 34.0f + 2.0f * dt);
	EXPECT_LE(quest->path_offset, quest->path->get_baked_length());
	const Vector3 stopped = ship->get_global_position();
	tree_->step(30);
	EXPECT_EQ(ship->get_global_position(), stopped);
	EXPECT_TRUE(quest->departure_camera->is_current());
	EXPECT_TRUE(quest->title_label->is_visible());
	EXPECT_TRUE(quest->subtitle_label->is_visible());

	// The autosave at 30 s wrote the quest complete and kept the place the player left from.
	Ref<ConfigFile> file;
	file.instantiate();
	ASSERT_EQ(file->load("user://savegame.cfg"), OK);
	EXPECT_EQ(u8(file->get_value("game", "ship_quest")), "1|11111111111111111111111111111111|32");
	EXPECT_NEAR(float(file->get_value("game", "player_x")), on_land.x, 1e-4f);
	EXPECT_NEAR(float(file->get_value("game", "player_y")), on_land.y, 1e-4f);
	EXPECT_NEAR(float(file->get_value("game", "player_z")), on_land.z, 1e-4f);
}

// A finished ship moored away from the course start turns toward it no faster than the turn rate, and
// without a player the finale still sails.
TEST_F(ShipQuestTest, DepartureWithoutPlayerTurnsTowardTheCourse) {
	add_quest();
	quest->set_global_position(Vector3(-40.0f, 0.0f, 90.0f));
	quest->apply_save_string(all_taken(32));
	quest->interact(Vector3());
	ASSERT_TRUE(quest->is_departing());
	tree_->step(1);
	const float first = quest->heading;
	tree_->step(60);
	EXPECT_LE(std::fabs(quest->heading - first), 0.22f + 1e-4f);
	EXPECT_EQ(u8(quest->get_save_string()), "1|11111111111111111111111111111111|32");
	// Parts cannot be taken any more.
	quest->collect_part(0);
	EXPECT_EQ(quest->get_carried(), 0);
}
