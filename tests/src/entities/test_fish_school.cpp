#include "entities/fish_school.h"
#include "wildlife_test_support.h"

#include <cmath>

using namespace godot;

class FishSchoolTest : public WildlifeTest {
protected:
	FishSchool *school = nullptr;

	FishSchool *add_school() {
		school = memnew(FishSchool);
		school->set_name("FishSchool");
		scene_root()->add_child(school);
		return school;
	}
	Node3D *fish_node(int p_index) { return school->fish[p_index].node.get(); }
};

TEST_F(FishSchoolTest, BuildsSixteenFishInTwoShoals) {
	add_school();
	ASSERT_EQ(school->get_school_size(), 16);
	const struct {
		int index;
		float x, z;
	} places[] = { { 0, -9.6745f, 26.0732f }, { 10, -14.2048f, 70.7403f } };
	for (const auto &row : places) {
		const Vector2 at = school->get_fish_position(row.index);
		EXPECT_NEAR(at.x, row.x, 1e-3f) << row.index;
		EXPECT_NEAR(at.y, row.z, 1e-3f) << row.index;
	}
	EXPECT_NEAR(fish_node(0)->get_global_position().y, -1.8317f, 1e-3f);
	EXPECT_EQ(fish_node(15)->get_name(), StringName("Fish15"));
	ASSERT_NE(fish_node(3)->get_node_or_null(NodePath("Tail")), nullptr);
	EXPECT_EQ(school->fish[4].kind, 1);
	EXPECT_EQ(school->fish[12].home, Vector2(-14, 66));
	for (int index : { -1, 16, 1000 }) {
		EXPECT_EQ(school->get_fish_position(index), Vector2()) << index;
	}
}

TEST_F(FishSchoolTest, SwimsWithinItsSpeedsAndDepthsAndRisesUnderIce) {
	add_sky();
	add_school();
	step(1);
	EXPECT_EQ(school->get_neighbor_checks(), 120);

	const auto check_fish = [this](float p_max_speed, float p_min_depth, float p_max_depth) {
		for (const FishSchool::Fish &fish : school->fish) {
			const float speed = fish.velocity.length();
			EXPECT_GE(speed, FishSchool::MIN_SPEED - 1e-4f);
			EXPECT_LE(speed, p_max_speed + 1e-4f);
			const float depth = school->water_y - fish.node.get()->get_global_position().y;
			EXPECT_GE(depth, p_min_depth - 0.04f - 1e-4f);
			EXPECT_LE(depth, p_max_depth + 0.04f + 1e-4f);
		}
	};
	for (int second = 0; second < 20; second++) {
		step(60);
		check_fish(FishSchool::MAX_SPEED, 0.8f, 2.3f);
	}

	// Snow of exactly 0.82 is open water; above it the lake freezes over.
	sky->snow_amount = 0.82f;
	step(60);
	EXPECT_EQ(school->ice_blend, 0.0f);
	sky->snow_amount = 0.83f;
	step(60 * 30);
	EXPECT_GT(school->ice_blend, 0.999f);
	check_fish(0.8525f, 0.45f, 0.45f + 0.003f);
	EXPECT_EQ(school->get_neighbor_checks(), 120);
}

TEST_F(FishSchoolTest, APlayerFarFromBothShoalsHidesAndStillsTheSchool) {
	// 60 m from the first centre along x, and farther still from the second.
	add_player(Vector3(-6.0f + 60.0f, -0.55f, 26.0f));
	add_school();
	step(1);
	EXPECT_FALSE(school->is_visible());
	const Vector2 before = school->get_fish_position(0);
	const float blend = school->ice_blend;
	step(120);
	EXPECT_EQ(school->get_fish_position(0), before);
	EXPECT_EQ(school->ice_blend, blend);

	player->set_position(Vector3(-6.0f + 59.0f, -0.55f, 26.0f));
	step(1);
	EXPECT_TRUE(school->is_visible());
	EXPECT_NE(school->get_fish_position(0), before);

	// A player in the water scatters the fish near them.
	player->set_position(Vector3(-6.0f, -0.55f, 26.0f));
	step(240);
	for (const FishSchool::Fish &fish : school->fish) {
		if (fish.home == Vector2(-6, 26)) {
			EXPECT_GT((fish.position - Vector2(-6, 26)).length(), 0.5f);
		}
	}
}
