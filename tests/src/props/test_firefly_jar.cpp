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

// On the porch deck beside its left post. No spot of the deck is a full reach plus 1 m from the door
// (the deck reaches 2.3 m from it at most), so the jar takes that farthest spot and keeps clear of every
// usable's focus by more than its own 2 m reach.
TEST_F(FireflyJarTest, TheMainSceneSetsItOnThePorchDeckAsFarFromTheDoorAsTheDeckAllows) {
	const ScenePlacement placed = main_scene_placement<FireflyJar>("FireflyJar");
	ASSERT_TRUE(placed.found);
	const Vector3 local = placed.position - Vector3(12, 0.35f, 8);
	EXPECT_NEAR(local.y, 0.02f, 1e-4f);
	// The stand's 0.22 m foot lies on the 4.2 × 1.6 m deck and clear of the 0.16 m post.
	EXPECT_GE(local.x - 0.11f, -2.1f);
	EXPECT_LE(local.x + 0.11f, 2.1f);
	EXPECT_GE(local.z - 0.11f, 3.8f);
	EXPECT_LE(local.z + 0.11f, 5.4f);
	EXPECT_TRUE(std::fabs(std::fabs(local.x) - 1.9f) >= 0.19f || std::fabs(local.z - 5.25f) >= 0.19f);
	EXPECT_GT(Vector2(local.x, local.z).distance_to(Vector2(0, 3.7f)), 2.29f);
	// The name board hangs on the wall beside the door, so it is the one usable nearer than that; the
	// player's scan takes the nearest in reach, and the two stay over a metre apart.
	for (const SceneUsable &other : main_scene_usables()) {
		if (other.path != String("FireflyJar") && other.position != Vector3()) {
			const float least = other.path == String("CabinSign") ? 1.2f : 2.25f;
			EXPECT_GT(placed.position.distance_to(other.position), least) << other.path.utf8().get_data();
		}
	}
}
