#include "test_support.h"
#include "world/footprint_manager.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/decal.hpp>
#include <godot_cpp/core/class_db.hpp>

using namespace godot;

class FootprintManagerTest : public GameTest {
protected:
	FootprintManager *prints = nullptr;
	SkyCycle *sky = nullptr;

	void SetUp() override {
		GameTest::SetUp();
		sky = add_idle<SkyCycle>("SkyCycle");
		prints = memnew(FootprintManager);
		prints->set_name("FootprintManager");
		scene_root()->add_child(prints);
	}

	Decal *decal(int p_slot) const { return prints->slots[p_slot].decal; }
	// Runs the fade for p_seconds of real time, one 1/60 s frame at a time.
	void age(float p_seconds) {
		tree_->step(int(p_seconds * 60.0f + 0.5f));
	}
};

TEST_F(FootprintManagerTest, PoolOfDecalsBuiltAtReadyAndReusedInARing) {
	EXPECT_EQ(FootprintManager::instance, prints);
	ASSERT_EQ(prints->get_child_count(), FootprintManager::POOL_SIZE);
	EXPECT_EQ(String(decal(0)->get_name()), "Footprint_0");
	EXPECT_EQ(String(decal(179)->get_name()), "Footprint_179");
	EXPECT_FALSE(decal(5)->is_visible());
	EXPECT_FLOAT_EQ(decal(5)->get_normal_fade(), 0.45f);
	EXPECT_TRUE(decal(5)->is_distance_fade_enabled());

	for (int i = 0; i < 181; i++) {
		prints->call("spawn_footprint", FootprintManager::TYPE_PAW, Vector3(float(i), 0.0f, 0.0f), 0.0f);
		EXPECT_LE(prints->get_active_count(), FootprintManager::POOL_SIZE);
	}
	// The 181st print took slot 0 again.
	EXPECT_FLOAT_EQ(decal(0)->get_global_position().x, 180.0f);
	EXPECT_FLOAT_EQ(decal(0)->get_global_position().y, 0.15f);
	EXPECT_EQ(prints->next_slot, 1);
	EXPECT_EQ(int(prints->call("get_active_count")), 180);

	// Under the lake, or of no valid kind: nothing, and the ring stays where it was.
	prints->spawn_footprint(FootprintManager::TYPE_PAW, Vector3(0, -0.66f, 0), 0.0f);
	prints->spawn_footprint(FootprintManager::TYPE_MAX, Vector3(0, 0, 0), 0.0f);
	prints->spawn_footprint(-1, Vector3(0, 0, 0), 0.0f);
	EXPECT_EQ(prints->next_slot, 1);
}

TEST_F(FootprintManagerTest, ColourAlphaAndLifetimeFollowGroundAndWeather) {
	struct Case {
		int type, surface;
		float snow, rain;
		Color color;
		float lifetime;
	};
	const Case cases[] = {
		{ 6, -1, 0.2f, 0.0f, Color(0.38f, 0.44f, 0.58f, 0.95f), 35.0f },
		{ 6, -1, 0.0f, 0.5f, Color(0.16f, 0.12f, 0.08f, 0.70f), 22.0f },
		{ 6, -1, 0.0f, 0.0f, Color(0.24f, 0.20f, 0.15f, 0.28f), 9.0f },
		{ 8, -1, 0.0f, 0.9f, Color(0.92f, 0.96f, 1.0f, 0.88f), 25.0f },
		{ 6, 7, 0.0f, 0.0f, Color(0.92f, 0.96f, 1.0f, 0.88f), 25.0f },
		{ 6, 3, 0.5f, 0.0f, Color(0.48f, 0.53f, 0.65f, 0.85f), 30.0f },
		{ 6, 3, 0.0f, 0.0f, Color(0.58f, 0.57f, 0.54f, 0.22f), 7.0f },
		{ 6, 4, 0.9f, 0.0f, Color(0.46f, 0.34f, 0.22f, 0.25f), 8.0f },
		{ 5, 5, 0.0f, 0.9f, Color(0.12f, 0.22f, 0.08f, 0.32f), 12.0f },
	};
	for (const Case &c : cases) {
		sky->snow_amount = c.snow;
		sky->rain_amount = c.rain;
		const int slot = prints->next_slot;
		prints->spawn_footprint(c.type, Vector3(1, 2, 3), 0.5f, 1.0f, c.surface);
		EXPECT_EQ(decal(slot)->get_modulate(), c.color) << c.type << " on " << c.surface;
		EXPECT_EQ(prints->slots[slot].lifetime, c.lifetime) << c.type << " on " << c.surface;
	}
	EXPECT_NEAR(decal(0)->get_global_rotation().y, 0.5f, 1e-5f);
	EXPECT_TRUE(decal(0)->get_texture(Decal::TEXTURE_ALBEDO).is_valid());

	// A skate mark at scale 1.15 is 0.437 wide and 2.1275 long; the depth does not scale.
	prints->spawn_footprint(7, Vector3(), 0.0f, 1.15f, -1);
	const Vector3 size = decal(prints->next_slot - 1)->get_size();
	EXPECT_NEAR(size.x, 0.437f, 1e-5f);
	EXPECT_NEAR(size.y, 0.7f, 1e-6f);
	EXPECT_NEAR(size.z, 2.1275f, 1e-5f);
}

TEST_F(FootprintManagerTest, DryPrintHoldsThenFadesOverTheLastFortyPercent) {
	prints->spawn_footprint(6, Vector3(), 0.0f);
	age(5.0f);
	EXPECT_FLOAT_EQ(decal(0)->get_modulate().a, 0.28f);
	// 7.2 s is halfway through the fade from 5.4 s to 9 s.
	age(2.2f);
	EXPECT_NEAR(decal(0)->get_modulate().a, 0.14f, 0.003f);
	age(1.9f);
	EXPECT_FALSE(decal(0)->is_visible());
	EXPECT_EQ(prints->get_active_count(), 0);
}

TEST_F(FootprintManagerTest, FallingSnowAgesPrintsFaster) {
	sky->snow_amount = 0.2f;
	prints->spawn_footprint(6, Vector3(), 0.0f);
	// 35 s of weighted age at a rate of 1.18 is 29.66 s of real time.
	age(29.5f);
	EXPECT_TRUE(prints->slots[0].active);
	age(0.3f);
	EXPECT_FALSE(prints->slots[0].active);
}

TEST_F(FootprintManagerTest, OnlyTheFirstManagerIsTheInstance) {
	FootprintManager *second = memnew(FootprintManager);
	EXPECT_EQ(FootprintManager::instance, prints);
	memdelete(second);
	EXPECT_EQ(FootprintManager::instance, prints);
	scene_root()->remove_child(prints);
	memdelete(prints);
	EXPECT_EQ(FootprintManager::instance, nullptr);
	prints = nullptr;
}

TEST_F(FootprintManagerTest, PrintShapes) {
	// Shoe prints are mirror images; so are the two skate marks.
	for (int i = 0; i < 128; i += 3) {
		for (int j = 0; j < 128; j += 3) {
			EXPECT_EQ(FootprintManager::print_alpha(0, j, i), FootprintManager::print_alpha(1, 127 - j, i));
			EXPECT_EQ(FootprintManager::print_alpha(7, j, i), FootprintManager::print_alpha(8, 127 - j, i));
		}
	}
	// The soft step is brightest in the middle; the hoof is split down the middle.
	EXPECT_NEAR(FootprintManager::print_alpha(6, 64, 64), 0.65f, 1e-3f);
	EXPECT_EQ(FootprintManager::print_alpha(6, 0, 0), 0.0f);
	EXPECT_EQ(FootprintManager::print_alpha(2, 64, 64), 0.0f);
	EXPECT_GE(FootprintManager::print_alpha(2, 64 + 13, 64), 0.35f);
	// Skate mark 7 bends toward the texture's left at its middle row.
	EXPECT_GT(FootprintManager::print_alpha(7, 52, 64), 0.5f);
	EXPECT_EQ(FootprintManager::print_alpha(7, 76, 64), 0.0f);
	EXPECT_EQ(FootprintManager::print_alpha(9, 64, 64), 0.0f);
}
