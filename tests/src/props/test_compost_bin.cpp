/*
 * Checks a compost bin's built parts, its response to being turned, and its dependence on the sky.
 * A turn starts a countdown that drives the steam, the heaving pile and the working fork together;
 * when it runs out, steam and pile stop at once while the fork travels back to its rest at a
 * limited speed. Flies and the snow cap instead follow the sky's time, rain and snow on each step.
 * The motion checks recompute the expected pose from the bin's own clock, so they hold whatever
 * time the bin has reached.
 */
#include "props/compost_bin.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>

#include <cmath>

using namespace godot;

// Holds the one bin under test. The scene root owns the node once it is added, so the pointer here
// is only a shortcut to it.
class CompostBinTest : public WildlifeTest {
protected:
	CompostBin *bin = nullptr;

	// Position and rotation are set before add_child, so whatever the bin does on entering the
	// tree already sees them.
	CompostBin *add_bin(const Vector3 &p_position, const Vector3 &p_rotation = Vector3()) {
		bin = memnew(CompostBin);
		bin->set_name("CompostBin");
		bin->set_position(p_position);
		bin->set_rotation(p_rotation);
		scene_root()->add_child(bin);
		return bin;
	}
	// Reads the lean from the node itself, so a test can tell the drawn fork from the stored
	// fork_angle.
	float fork_lean() const { return bin->fork->get_rotation().z; }
};

TEST_F(CompostBinTest, BuildsTheSlattedBinYawedOnePointTwoWithItsHeapForkAndIdleSteam) {
	// The terrain has to be in the scene before the bin, which takes its height from it. The bin
	// is handed a height of 4 and a tilted rotation on purpose: both must give way to the ground
	// height and a plain yaw of 1.2.
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	add_bin(Vector3(12, 4, -21), Vector3(0, -0.7f, 0.2f));
	EXPECT_TRUE(bin->get_rotation().is_equal_approx(Vector3(0, 1.2f, 0)));
	const float ground = terrain->height_at(12, -21);
	EXPECT_FLOAT_EQ(bin->get_global_position().y, ground);
	EXPECT_TRUE(bin->get_interact_pos().is_equal_approx(Vector3(12, ground + 0.55f, -21)));
	EXPECT_EQ(String(bin->call("get_prompt")), String::utf8("按 E 翻一翻堆肥"));

	MultiMeshInstance3D *slats = Object::cast_to<MultiMeshInstance3D>(bin->get_node_or_null(NodePath("Slats")));
	ASSERT_NE(slats, nullptr);
	const Ref<MultiMesh> boards = slats->get_multimesh();
	ASSERT_EQ(boards->get_instance_count(), 18);
	const struct {
		int instance;
		Vector3 scale, origin;
	} rows[] = {
		{ 0, Vector3(0.74f, 0.06f, 0.02f), Vector3(0, 0.12f, -0.38f) },
		{ 4, Vector3(0.74f, 0.06f, 0.02f), Vector3(0, 0.66f, -0.38f) },
		{ 5, Vector3(0.02f, 0.06f, 0.74f), Vector3(-0.38f, 0.12f, 0) },
		{ 14, Vector3(0.02f, 0.06f, 0.74f), Vector3(0.38f, 0.66f, 0) },
		{ 17, Vector3(0.74f, 0.06f, 0.02f), Vector3(0, 0.39f, 0.38f) },
	};
	// The sampled slats pin down the walls: 0 and 4 are the lowest and highest at z -0.38, and the
	// last one, 17, is at mid-height on the opposite side, 0.39 being halfway between 0.12 and
	// 0.66. Slats along the sides swap their x and z sizes instead of being rotated.
	for (const auto &row : rows) {
		const Transform3D slat = boards->get_instance_transform(row.instance);
		EXPECT_TRUE(slat.basis.get_scale().is_equal_approx(row.scale)) << row.instance;
		EXPECT_TRUE(slat.origin.is_equal_approx(row.origin)) << row.instance;
	}

	// These are assertions because the lines below dereference the pointers.
	ASSERT_EQ(bin->pile, bin->get_node_or_null(NodePath("Pile")));
	ASSERT_EQ(bin->fork, bin->get_node_or_null(NodePath("Fork")));
	EXPECT_EQ(bin->pile->get_scale(), Vector3(1, 1, 1));
	ASSERT_EQ(bin->steam, bin->get_node_or_null(NodePath("Steam")));
	EXPECT_FALSE(bin->steam->is_emitting());
	EXPECT_EQ(bin->steam->get_amount(), 18);
	EXPECT_DOUBLE_EQ(bin->steam->get_lifetime(), 2.2);
	EXPECT_FALSE(bin->steam->get_use_local_coordinates());
	EXPECT_FLOAT_EQ(bin->steam->get_param_max(CPUParticles3D::PARAM_SCALE), 0.22f);
	EXPECT_FLOAT_EQ(bin->steam->get_spread(), 28.0f);
	EXPECT_TRUE(bin->steam->get_color().is_equal_approx(Color(0.95f, 0.96f, 0.94f, 0.55f)));
	EXPECT_FALSE(bin->snow_cap->is_visible());
	for (int i = 0; i < 2; i++) {
		ASSERT_EQ(bin->flies[i], bin->get_node_or_null(NodePath(String("Fly") + String::num_int64(i))));
		EXPECT_FALSE(bin->flies[i]->is_visible());
	}

	// The fork starts at −0.5 and settles on its resting lean at 2.6 rad/s.
	EXPECT_FLOAT_EQ(bin->fork_angle, -0.5f);
	step(1);
	// One frame moves the fork by 2.6 / 60 = 0.0433, from -0.5 to -0.5433. Only 0.0067 is then
	// left, less than a full step, so the second frame must land exactly on -0.55 without
	// overshooting.
	EXPECT_FLOAT_EQ(bin->fork_angle, -0.5f - 2.6f / 60.0f);
	step(1);
	EXPECT_EQ(bin->fork_angle, -0.55f);
	EXPECT_EQ(fork_lean(), -0.55f);
}

TEST_F(CompostBinTest, ATurnSteamsForThreePointTwoSecondsWhileTheForkWorksAndAnotherRestartsIt) {
	add_director();
	add_bin(Vector3());
	// Five frames let the fork settle, so the climb below starts from -0.55.
	step(5);
	bin->call("interact", Vector3(1, 0, 0));
	EXPECT_TRUE(bool(bin->call("is_steaming")));
	// The squash is applied by interact itself, so it shows before any frame has run.
	EXPECT_TRUE(bin->pile->get_scale().is_equal_approx(Vector3(1.06f, 0.9f, 1.06f)));
	ASSERT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(director->hints[0].first, String::utf8("翻了一遍堆肥 · 热气扑上来，土腥味很暖"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 2.8f);

	// Climbing from −0.55 toward the work swing at 2.6 rad/s, then following it exactly.
	step(30);
	// The swing peaks at 0.35 + 0.22 = 0.57, which is 1.12 rad above rest, and the 30 frames just
	// run allow 1.3 rad, so the fork has caught up. With these 60 frames, 1.5 s of the 3.2 s are
	// used and the steam is still on.
	for (int k = 0; k < 60; k++) {
		step(1);
		ASSERT_TRUE(bin->is_steaming());
		EXPECT_TRUE(bin->steam->is_emitting());
		EXPECT_FLOAT_EQ(fork_lean(), 0.35f + 0.22f * std::sin(8.0f * bin->time)) << k;
		const float s = 1.0f + 0.05f * std::sin(9.0f * bin->time);
		EXPECT_TRUE(bin->pile->get_scale().is_equal_approx(Vector3(s, 0.94f, s)));
	}
	bin->interact(Vector3());
	// The timer is set back to 3.2, not extended: about 1.7 s were left, and adding would give
	// 4.9.
	EXPECT_FLOAT_EQ(bin->steam_timer, 3.2f);
	EXPECT_EQ(bin->get_turns(), 2);
	EXPECT_EQ(director->hints.size(), 2u);

	int frames_steaming = 0;
	// 3.2 s is 192 frames; the cap of 400 only keeps a timer that never ends from hanging the
	// test.
	while (bin->is_steaming() && frames_steaming < 400) {
		step(1);
		frames_steaming++;
		// The emitter stops in the frame the timer runs out.
		EXPECT_EQ(bin->steam->is_emitting(), bin->is_steaming());
		ASSERT_GE(bin->steam_timer, 0.0f);
	}
	EXPECT_NEAR(frames_steaming, 192, 1);
	// The pile is back at its exact unit scale in the very frame that ends the steam, with no
	// easing.
	EXPECT_EQ(bin->pile->get_scale(), Vector3(1, 1, 1));
	// One second allows 2.6 rad of travel, more than the fork can need to get back to rest.
	step(60);
	EXPECT_EQ(fork_lean(), -0.55f);
	EXPECT_FALSE(bin->steam->is_emitting());
}

TEST_F(CompostBinTest, FliesKeepToMildDryDaysAndSnowCapsTheLidAboveThreeFive) {
	add_bin(Vector3());
	// With no sky in the scene the bin shows neither flies nor snow.
	step(2);
	EXPECT_FALSE(bin->flies[0]->is_visible());
	EXPECT_FALSE(bin->is_snow_covered());

	add_sky();
	const struct {
		float time, rain, snow;
		bool flies, capped;
	} cases[] = {
		{ 0.5f, 0.0f, 0.0f, true, false },
		{ 0.3f, 0.0f, 0.0f, false, false },
		{ 0.7f, 0.0f, 0.0f, false, false },
		{ 0.6999f, 0.0f, 0.0f, true, false },
		{ 0.3001f, 0.4999f, 0.0999f, true, false },
		{ 0.5f, 0.5f, 0.0f, false, false },
		{ 0.5f, 0.0f, 0.1f, false, false },
		{ 0.5f, 0.0f, 0.35f, false, false },
		{ 0.5f, 0.0f, 0.3501f, false, true },
		{ 0.9f, 0.0f, 1.0f, false, true },
	};
	// Flies need a time strictly between 0.3 and 0.7, rain below 0.5 and snow below 0.1. The cap
	// needs snow above 0.35 and ignores the hour, as the 0.9 row shows. One step per row is enough
	// because nothing here eases in.
	for (const auto &c : cases) {
		sky->time_of_day = c.time;
		sky->rain_amount = c.rain;
		sky->snow_amount = c.snow;
		step(1);
		for (int i = 0; i < 2; i++) {
			EXPECT_EQ(bin->flies[i]->is_visible(), c.flies) << c.time << " " << c.rain << " " << c.snow;
		}
		EXPECT_EQ(bin->snow_cap->is_visible(), c.capped) << c.snow;
		EXPECT_EQ(bool(bin->call("is_snow_covered")), c.capped) << c.snow;
	}

	// Out, each fly circles its own ellipse about the bin's axis at its own pace.
	sky->time_of_day = 0.5f;
	sky->rain_amount = 0.0f;
	sky->snow_amount = 0.0f;
	step(17);
	for (int i = 0; i < 2; i++) {
		// Fly 0 goes round at 1.3 rad/s and fly 1 at 1.7 rad/s with a 2 rad head start. Heights
		// stay between 0.64 and 0.84.
		const float a = (1.3f + 0.4f * float(i)) * bin->time + 2.0f * float(i);
		EXPECT_TRUE(bin->flies[i]->get_position().is_equal_approx(Vector3(0.2f * std::cos(a), 0.74f + 0.1f * std::sin(2.3f * a), 0.18f * std::sin(a)))) << i;
	}
}
