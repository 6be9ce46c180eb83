#include "entities/player_fixture.h"

#include "interactables/bed.h"

using namespace godot;

class BedTest : public PlayerInWorldTest {
protected:
	Bed *bed = nullptr;

	void SetUp() override {
		PlayerInWorldTest::SetUp();
		bed = memnew(Bed);
		bed->set_name("Bed");
		bed->set_position(Vector3(14, 0.35f, 6));
		bed->set_rotation(Vector3(0, 0.5f, 0));
		scene_root()->add_child(bed);
	}
};

TEST_F(BedTest, TwoPressesSleepAndWake) {
	add_player(Vector3(14, 0.35f, 8));
	hold_still(player);
	EXPECT_TRUE(bed->is_in_group("interactables"));
	EXPECT_EQ(bed->get_child_count(), 0);
	EXPECT_TRUE(bed->get_interact_pos().is_equal_approx(Vector3(14, 0.8f, 6)));
	EXPECT_FLOAT_EQ(bed->get_interact_distance(), 2.2f);
	EXPECT_EQ(bed->get_prompt(), String::utf8("按 E 上床睡觉 (度过时光)"));

	bed->interact(Vector3());
	EXPECT_TRUE(bed->get_is_sleeping());
	EXPECT_TRUE(player->get_is_sleeping());
	EXPECT_NEAR(player->sleep_bed_yaw, 0.5f, 1e-6f);
	EXPECT_EQ(bed->get_prompt(), String::utf8("按 E 起床"));
	bed->interact(Vector3());
	EXPECT_FALSE(bed->get_is_sleeping());
	EXPECT_FALSE(player->get_is_sleeping());
	EXPECT_EQ(bed->get_prompt(), String::utf8("按 E 上床睡觉 (度过时光)"));
}

TEST_F(BedTest, ThePromptFollowsTheFlagHoweverTheSleepEnds) {
	add_player(Vector3(14, 0.35f, 8));
	hold_still(player);
	bed->interact(Vector3());
	// The player wakes by its own means: the bed hears it.
	player->stop_sleep();
	EXPECT_FALSE(bed->get_is_sleeping());
	EXPECT_EQ(bed->get_prompt(), String::utf8("按 E 上床睡觉 (度过时光)"));
	// A bed not in use ignores wake_up and leaves the player alone.
	player->start_sleep(Vector3(0, 0.5f, 0), 0.0f);
	bed->wake_up();
	EXPECT_TRUE(player->get_is_sleeping());
	// The bed goes by its own flag: pressed while the player sleeps elsewhere, it lays the player here.
	bed->interact(Vector3());
	EXPECT_TRUE(bed->get_is_sleeping());
	EXPECT_NEAR(player->sleep_bed_yaw, 0.5f, 1e-6f);
	bed->wake_up();
	EXPECT_FALSE(bed->get_is_sleeping());
	EXPECT_FALSE(player->get_is_sleeping());
}

TEST_F(BedTest, WithoutAPlayerNothingChanges) {
	bed->interact(Vector3());
	EXPECT_FALSE(bed->get_is_sleeping());
	EXPECT_EQ(bed->get_prompt(), String::utf8("按 E 上床睡觉 (度过时光)"));
}
