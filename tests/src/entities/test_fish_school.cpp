#include "entities/fish_school.h"
#include "wildlife_test_support.h"

#include <cmath>
#include <cstring>
#include <iterator>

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

namespace {

bool same_bits(const Transform3D &p_a, const Transform3D &p_b) {
	return std::memcmp(&p_a, &p_b, sizeof(Transform3D)) == 0;
}

} // namespace

// Two twins start alike, placed whole as the school places its fish; one is then moved with the pair of
// calls, the other with place_fish, frame after frame, and their local and global transforms must keep
// the same bits. The parents cover the one at the world's origin, where the shorter way is taken, and
// moved, turned or scaled ones; the points cover zeros of either sign and looks the engine refuses.
TEST_F(FishSchoolTest, PlacesAFishAsMovingThenLookingDoes) {
	struct Parent {
		const char *name;
		Vector3 position;
		Vector3 rotation;
		Vector3 scale;
	};
	const Parent parents[] = {
		{ "at the origin", Vector3(), Vector3(), Vector3(1, 1, 1) },
		{ "moved", Vector3(0.1f, 0.3f, -0.7f), Vector3(), Vector3(1, 1, 1) },
		{ "turned", Vector3(), Vector3(0.0f, 0.37f, 0.0f), Vector3(1, 1, 1) },
		{ "scaled", Vector3(), Vector3(), Vector3(1.1f, 1.0f, 0.9f) },
	};
	struct Frame {
		Vector3 at;
		Vector3 toward;
	};
	const float nz = -0.0f;
	// Each frame looks from its point along a level direction, as the fish do; the last two look nowhere
	// the engine accepts.
	const Frame frames[] = {
		{ Vector3(3.3337f, -1.1f, 7.77f), Vector3(0.6f, 0.0f, 0.8f) },
		{ Vector3(-5.123457f, -1.0999f, 26.00391f), Vector3(std::sin(2.1f), 0.0f, std::cos(2.1f)) },
		{ Vector3(0.0f, -1.2f, 24.5f), Vector3(-0.28f, 0.0f, 0.96f) },
		{ Vector3(nz, -1.2f, 24.5f), Vector3(0.0f, 0.0f, 1.0f) },
		{ Vector3(-14.0f, -0.77f, nz), Vector3(1.0f, 0.0f, 0.0f) },
		{ Vector3(123.456f, 0.001f, -98.765f), Vector3(std::sin(-3.0f), 0.0f, std::cos(-3.0f)) },
		{ Vector3(1.5f, -2.0f, 3.0f), Vector3() },
		{ Vector3(1.5f, -2.0f, 3.0f), Vector3(0.0f, 1.0f, 0.0f) },
	};
	const Transform3D start(Basis::from_euler(Vector3(0.2f, -0.4f, 0.1f)).scaled(Vector3(1.3f, 0.7f, 1.0f)), Vector3(0.5f, 0.25f, 0.125f));
	for (const Parent &p : parents) {
		SCOPED_TRACE(p.name);
		Node3D *parent = spawn_prop<Node3D>(scene_root(), "Parent", p.position, p.rotation);
		parent->set_scale(p.scale);
		Node3D *twins[2];
		for (Node3D *&twin : twins) {
			twin = spawn_prop<Node3D>(parent, "Twin", Vector3());
			twin->set_global_transform(start);
		}
		for (size_t i = 0; i < std::size(frames); i++) {
			SCOPED_TRACE(i);
			const Frame &f = frames[i];
			const Vector3 target = f.at + f.toward;
			twins[0]->set_global_position(f.at);
			twins[0]->look_at(target, Vector3(0, 1, 0));
			FishSchool::place_fish(twins[1], f.at, target);
			EXPECT_TRUE(same_bits(twins[0]->get_transform(), twins[1]->get_transform()));
			EXPECT_TRUE(same_bits(twins[0]->get_global_transform(), twins[1]->get_global_transform()));
			EXPECT_TRUE(twins[0]->get_scale() == twins[1]->get_scale());
		}
		parent->queue_free();
		tree_->step(1);
	}
}
