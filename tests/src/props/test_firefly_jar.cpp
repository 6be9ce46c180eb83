#include "props/firefly_jar.h"
#include "props/scene_reach.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>

#include <cmath>

using namespace godot;

class FireflyJarTest : public WildlifeTest {
protected:
	FireflyJar *jar = nullptr;

	FireflyJar *add_jar(const Vector3 &p_position) {
		jar = memnew(FireflyJar);
		jar->set_name("FireflyJar");
		jar->set_position(p_position);
		scene_root()->add_child(jar);
		return jar;
	}
	int motes_shown() const {
		int shown = 0;
		for (MeshInstance3D *mote : jar->motes) {
			shown += mote->is_visible() ? 1 : 0;
		}
		return shown;
	}
};

TEST_F(FireflyJarTest, StandsWhereTheSceneSetsItWithFiveGlowingMotesInsideTheGlass) {
	add_idle<TerrainBuilder>("Terrain");
	add_jar(Vector3(14, 0.37f, 12.95f));
	EXPECT_EQ(jar->get_global_position(), Vector3(14, 0.37f, 12.95f));
	EXPECT_TRUE(jar->get_interact_pos().is_equal_approx(Vector3(14, 0.55f, 12.95f)));
	EXPECT_FLOAT_EQ(float(jar->call("get_interact_distance")), 2.0f);
	for (int i = 0; i < 5; i++) {
		ASSERT_NE(jar->motes[i], nullptr);
		EXPECT_FALSE(jar->motes[i]->is_visible());
		EXPECT_EQ(jar->motes[i]->get_cast_shadows_setting(), GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	}
	EXPECT_EQ(jar->motes[0]->get_mesh(), jar->motes[4]->get_mesh());
	const Ref<StandardMaterial3D> glow = jar->motes[0]->get_mesh()->surface_get_material(0);
	ASSERT_TRUE(glow.is_valid());
	EXPECT_EQ(glow->get_blend_mode(), BaseMaterial3D::BLEND_MODE_ADD);
	EXPECT_EQ(glow->get_shading_mode(), BaseMaterial3D::SHADING_MODE_UNSHADED);
	EXPECT_TRUE(glow->get_flag(BaseMaterial3D::FLAG_DISABLE_FOG));

	// Every mote, at its largest and at either end of its bob, stays inside the glass (0.2 to 0.4 m up,
	// at least 0.075 m across).
	for (int i = 0; i < 5; i++) {
		for (int k = 0; k < 400; k++) {
			const float t = 0.05f * float(k);
			const Vector3 at = FireflyJar::mote_position(i, t);
			const float r = 0.014f * FireflyJar::mote_scale(i, t);
			ASSERT_GT(at.y - r, 0.2f);
			ASSERT_LT(at.y + r, 0.4f);
			ASSERT_LT(Vector2(at.x, at.z).length() + r, 0.075f);
		}
	}
}

TEST_F(FireflyJarTest, TheMotesGlowOnlyWhileSealedAtNight) {
	add_jar(Vector3());
	step(2);
	EXPECT_FALSE(bool(jar->call("get_night")));
	EXPECT_EQ(motes_shown(), 0);

	add_sky();
	const struct {
		float time;
		bool night;
	} cases[] = { { 0.25f, false }, { 0.75f, false }, { 0.2499f, true }, { 0.7501f, true }, { 0.5f, false }, { 0.0f, true } };
	for (const auto &c : cases) {
		sky->time_of_day = c.time;
		step(1);
		EXPECT_EQ(jar->get_night(), c.night) << c.time;
		EXPECT_EQ(motes_shown(), c.night ? 5 : 0) << c.time;
	}
	step(7);
	for (int i = 0; i < 5; i++) {
		EXPECT_TRUE(jar->motes[i]->get_position().is_equal_approx(FireflyJar::mote_position(i, jar->clock))) << i;
		const float s = 0.7f + 0.3f * std::sin(2.1f * jar->clock + 1.7f * float(i));
		EXPECT_TRUE(jar->motes[i]->get_scale().is_equal_approx(Vector3(s, s, s))) << i;
	}
	const Vector3 first = FireflyJar::mote_position(0, 2.0f);
	EXPECT_TRUE(first.is_equal_approx(Vector3(0.05f * std::cos(1.4f), 0.3f + 0.03f * std::sin(3.4f), 0.05f * std::sin(1.4f))));
}

TEST_F(FireflyJarTest, OpeningAndClosingChangesPromptHintAndTheNightGlow) {
	add_director();
	add_sky();
	sky->time_of_day = 0.9f;
	add_jar(Vector3());
	step(1);
	EXPECT_EQ(motes_shown(), 5);
	EXPECT_EQ(String(jar->call("get_prompt")), String::utf8("按 E 打开萤火虫罐"));

	jar->call("interact", Vector3(1, 0, 0));
	EXPECT_FALSE(bool(jar->call("get_sealed")));
	EXPECT_EQ(String(jar->call("get_prompt")), String::utf8("按 E 把萤火虫捉回来"));
	step(1);
	EXPECT_EQ(motes_shown(), 0);
	jar->interact(Vector3());
	step(1);
	EXPECT_EQ(motes_shown(), 5);

	// By day a press switches the jar the same way, with nothing to show.
	sky->time_of_day = 0.5f;
	jar->interact(Vector3());
	step(1);
	EXPECT_EQ(motes_shown(), 0);
	EXPECT_EQ(String(jar->get_prompt()), String::utf8("按 E 把萤火虫捉回来"));
	EXPECT_EQ(int(jar->call("get_toggles")), 3);
	ASSERT_EQ(director->hints.size(), 3u);
	EXPECT_EQ(director->hints[0].first, String::utf8("打开盖子 · 几点萤火飘出来"));
	EXPECT_EQ(director->hints[1].first, String::utf8("把萤火虫收回罐里 · 光又聚在一起"));
	EXPECT_EQ(director->hints[2].first, String::utf8("打开盖子 · 几点萤火飘出来"));
	EXPECT_FLOAT_EQ(director->hints[2].second, 2.6f);
}

// On the grass beside the cabin's east wall, south of the lean-to: no spot of the porch deck lies a full
// reach plus 1 m from the door, so the jar stands where it keeps clear of every usable's focus.
TEST_F(FireflyJarTest, TheMainSceneSetsItOnTheGrassBesideTheCabinClearOfEveryUsable) {
	const ScenePlacement placed = main_scene_placement<FireflyJar>("FireflyJar");
	ASSERT_TRUE(placed.found);
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	// It does not snap itself: the scene stands its foot on the ground.
	EXPECT_NEAR(placed.position.y, terrain->height_at(placed.position.x, placed.position.z), 0.005f);
	const Vector3 local = placed.position - Vector3(12, 0.35f, 8);
	// Outside the east wall (local x 4.3) and south of the lean-to (to local z 0.6).
	EXPECT_GT(local.x - 0.11f, 4.3f);
	EXPECT_LT(local.x, 7.5f);
	EXPECT_GT(local.z - 0.11f, 0.6f);
	EXPECT_EQ(usables_too_close("FireflyJar"), std::vector<std::string>());
}
