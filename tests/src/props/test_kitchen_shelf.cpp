/*
 * Checks a wall shelf prop built into a live scene: its layout and materials, the moving flame and
 * herbs, and the steam gated by the hour. The fixture hands each test a shelf already in the tree,
 * and frames are then advanced with step(). Expected motion is computed from the shelf's own
 * anim_time, read after the step, so the tests depend on the formulas and not on how the clock
 * adds up.
 */
#include "props/kitchen_shelf.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/standard_material3d.hpp>

#include <cmath>

using namespace godot;

class KitchenShelfTest : public WildlifeTest {
protected:
	// Set by add_shelf() and null until then. The scene root holds the node as its child, so this
	// is just a shortcut to it.
	KitchenShelf *shelf = nullptr;

	// The transform is set before add_child(), so the shelf already has it when it enters the tree
	// and can correct its facing there.
	KitchenShelf *add_shelf(const Vector3 &p_rotation = Vector3()) {
		shelf = memnew(KitchenShelf);
		shelf->set_name("KitchenShelf");
		shelf->set_position(Vector3(2, 1.5f, -3.5f));
		shelf->set_rotation(p_rotation);
		scene_root()->add_child(shelf);
		return shelf;
	}
};

TEST_F(KitchenShelfTest, TheShelfTurnsToItsWallAndHoldsItsThings) {
	add_idle<TerrainBuilder>("Terrain");
	add_shelf(Vector3(0.3f, 2.0f, 0.1f));
	// The tilted rotation passed in is replaced by a quarter turn about y, while the position
	// stays exactly as given, even with a terrain in the scene.
	EXPECT_TRUE(shelf->get_rotation().is_equal_approx(Vector3(0, -1.5708f, 0)));
	EXPECT_EQ(shelf->get_position(), Vector3(2, 1.5f, -3.5f));
	// Board, two brackets, top layer, teapot (4), cups and saucers (4), jars and lids (4), bread board,
	// loaf, candle, holder, flame, the herbs and the steam.
	EXPECT_EQ(shelf->get_child_count(), 23);
	ASSERT_NE(shelf->flame, nullptr);
	EXPECT_EQ(shelf->flame->get_position(), Vector3(0.06f, 0.172f, -0.06f));
	Ref<StandardMaterial3D> fire = shelf->flame->get_mesh()->surface_get_material(0);
	ASSERT_TRUE(fire.is_valid());
	EXPECT_EQ(fire->get_shading_mode(), BaseMaterial3D::SHADING_MODE_UNSHADED);
	EXPECT_TRUE(fire->get_flag(BaseMaterial3D::FLAG_DISABLE_FOG));
	EXPECT_EQ(shelf->flame->get_cast_shadows_setting(), GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	EXPECT_EQ(shelf->dried_herbs->get_name(), StringName("DriedHerbs"));
	EXPECT_EQ(shelf->dried_herbs->get_child_count(), 4);
	EXPECT_EQ(shelf->tea_steam->get_name(), StringName("TeaSteam"));
	EXPECT_EQ(shelf->tea_steam->get_position(), Vector3(-0.16f, 0.21f, 0));
	EXPECT_EQ(shelf->tea_steam->get_amount(), 10);
	EXPECT_FALSE(shelf->tea_steam->is_emitting());
	// The preserve shows through its glass.
	Ref<StandardMaterial3D> glass = Object::cast_to<MeshInstance3D>(shelf->get_child(12))->get_mesh()->surface_get_material(0);
	// Child 12 is the first jar: board, brackets and top layer take 0 to 3, the teapot 4 to 7,
	// cups and saucers 8 to 11. Reordering the build moves this index.
	ASSERT_TRUE(glass.is_valid());
	EXPECT_EQ(glass->get_transparency(), BaseMaterial3D::TRANSPARENCY_ALPHA);
	EXPECT_FLOAT_EQ(glass->get_albedo().a, 0.82f);
}

TEST_F(KitchenShelfTest, TheFlameFlickersAndTheHerbsSwayAllDay) {
	EXPECT_TRUE(KitchenShelf::flame_scale(0.0f).is_equal_approx(Vector3(0.75457f, 0.94321f, 0.75457f)));
	// At time 0 the height is 0.85 + 0.1 * sin(1.2) = 0.9432, and the width is 0.8 of that,
	// 0.7546.
	EXPECT_NEAR(KitchenShelf::flame_scale(0.0f).y, 0.85f + 0.1f * std::sin(1.2f), 1e-7f);
	add_shelf();
	EXPECT_TRUE(shelf->get_flame_on());
	EXPECT_FLOAT_EQ(shelf->get_herbs_sway(), 0.0f);
	for (int k = 0; k < 200; k++) {
		step(1);
		const float t = shelf->anim_time;
		EXPECT_TRUE(shelf->flame->get_scale().is_equal_approx(KitchenShelf::flame_scale(t)));
		EXPECT_GE(shelf->flame->get_scale().y, 0.6f - 1e-6f);
		EXPECT_LE(shelf->flame->get_scale().y, 1.1f + 1e-6f);
		EXPECT_NEAR(shelf->get_herbs_sway(), 0.06f * std::sin(1.1f * t) + 0.02f * std::sin(2.3f * t), 1e-7f);
		EXPECT_FLOAT_EQ(shelf->dried_herbs->get_rotation().z, shelf->get_herbs_sway());
		EXPECT_TRUE(shelf->get_flame_on());
	}
}

TEST_F(KitchenShelfTest, SteamRisesFromTheTeapotOnlyInTheMorning) {
	add_shelf();
	step(1);
	EXPECT_FALSE(shelf->get_steam_on());
	add_sky();
	struct Case {
		float time;
		bool steam;
	};
	// Both ends of the morning are exclusive: 0.2 and 0.42 give no steam, 0.2001 and 0.4199 do.
	// Neighbouring rows differ, so the emitter has to switch on every step.
	const Case cases[] = { { 0.3f, true }, { 0.2f, false }, { 0.2001f, true }, { 0.42f, false }, { 0.4199f, true }, { 0.6f, false } };
	for (const Case &c : cases) {
		sky->time_of_day = c.time;
		step(1);
		EXPECT_EQ(shelf->get_steam_on(), c.steam) << c.time;
		EXPECT_EQ(shelf->tea_steam->is_emitting(), c.steam) << c.time;
	}
	// The shelf follows the emitter's own state: one stopped by hand in the morning starts again.
	sky->time_of_day = 0.3f;
	step(1);
	shelf->tea_steam->set_emitting(false);
	step(1);
	EXPECT_TRUE(shelf->tea_steam->is_emitting());
}
