/*
 * Runs the cabin's dressing against a small scene of sky, homestead and door, and checks how
 * light, smoke, frost, icicles and snow follow the weather. A test sets the sky's time or amounts,
 * steps fixed frames, and compares the eased levels and the pieces they drive with the same
 * formulas worked out here. Because levels ease over time, several tests settle for hundreds of
 * frames before reading a final value, and cases that share one cabin start from the levels the
 * previous case left. Other tests cover entry order, a homestead that is absent or freed, the
 * editor, and the real main scene.
 */
#include "interactables/cabin_door.h"
#include "props/cabin_life.h"
#include "wildlife_test_support.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>

#include <cmath>

using namespace godot;

namespace {

constexpr float FRAME = 1.0f / 60.0f;

// The window flicker at the cabin's own clock.
float flicker_at(float p_time) {
	// The two waves add at most 0.06 either way, so the result stays between 0.88 and 1.
	return 0.94f + 0.04f * std::sin(6.1f * p_time) + 0.02f * std::sin(13.7f * p_time + 1.2f);
}

// A level eased for p_frames fixed steps from p_from toward a constant p_to at rate p_rate.
float eased(float p_from, float p_to, float p_rate, int p_frames) {
	// Every step multiplies the remaining gap by exp(-rate · FRAME), so the steps collapse into
	// one power. This holds only while the target and the step length stay constant. From 0 to 1
	// at rate 1.5, 60 frames leave a gap of e^-1.5 ≈ 0.223, giving about 0.777.
	return p_to + (p_from - p_to) * std::pow(std::exp(-p_rate * FRAME), static_cast<float>(p_frames));
}

} // namespace

// The members are plain pointers into the scene built last. After drop_cabin they point at freed
// nodes until make_cabin sets them again, so a test that wants a second cabin drops the first and
// then adds the next.
class CabinLifeTest : public WildlifeTest {
protected:
	CabinLife *life = nullptr;
	Node3D *homestead = nullptr;
	CabinDoor *door = nullptr;
	Node3D *scene = nullptr;

	// Decides whether CabinLife gets its READY before or after the door, and so whether the door
	// leaf already exists at that moment.
	enum Order {
		LIFE_FIRST,
		HOMESTEAD_FIRST,
	};

	// The scene's layout: "SkyCycle", "Homestead" with its door and "CabinLife" as siblings, entering the
	// tree together so their READYs come in sibling order, as when the main scene loads.
	void add_cabin(Order p_order = LIFE_FIRST, bool p_with_homestead = true, bool p_with_door = true, bool p_with_sky = true) {
		make_cabin(p_order, p_with_homestead, p_with_door, p_with_sky);
		scene_root()->add_child(scene);
	}
	// Assembles the scene outside the tree, so no READY has come yet for the cabin or the door and
	// a test can still change conditions before it adds the scene itself.
	void make_cabin(Order p_order, bool p_with_homestead, bool p_with_door, bool p_with_sky) {
		scene = memnew(Node3D);
		scene->set_name("Scene");
		if (p_with_sky) {
			// Idle: its READY has passed, so it enters the scene again as plain data.
			add_sky();
			// A node can have only one parent, so the sky must leave the root before it can join
			// the scene.
			scene_root()->remove_child(sky);
			scene->add_child(sky);
		}
		life = memnew(CabinLife);
		life->set_name("CabinLife");
		homestead = nullptr;
		door = nullptr;
		if (p_with_homestead) {
			homestead = memnew(Node3D);
			homestead->set_name("Homestead");
			// Away from the origin, local and world positions differ, so a piece placed in the
			// wrong space fails its position check.
			homestead->set_position(Vector3(12, 0.35f, 8));
			if (p_with_door) {
				door = memnew(CabinDoor);
				door->set_name("CabinDoor");
				door->set_position(Vector3(0, 0.02f, 3.7f));
				homestead->add_child(door);
			}
		}
		if (p_order == LIFE_FIRST) {
			scene->add_child(life);
		}
		if (homestead) {
			scene->add_child(homestead);
		}
		if (p_order == HOMESTEAD_FIRST) {
			scene->add_child(life);
		}
	}
	void drop_cabin() {
		// The deletion is queued, so a frame has to pass before the nodes are really gone.
		scene->queue_free();
		step(1);
	}
	template <class T>
	T *piece(const char *p_path) const {
		// Gives null both for a missing node and for one of another type. The homestead must
		// exist.
		return Object::cast_to<T>(homestead->get_node_or_null(NodePath(p_path)));
	}
};

TEST_F(CabinLifeTest, TheNightFactorTurnsUpThePanesAndBothLights) {
	add_cabin();
	struct Case {
		const char *when;
		float time_of_day;
		float glow;
		bool lights;
	};
	// Noon, the deep night, and a dusk where the night factor is 0.42: glow (0.42 − 0.22)/0.4.
	const Case cases[] = { { "noon", 0.5f, 0.0f, false }, { "midnight", 0.0f, 1.0f, true }, { "dusk", -1.0f, 0.5f, true } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.when);
		// A negative time marks the dusk case, whose time is looked up between 0.7 and 0.8 from
		// the wanted night factor.
		sky->time_of_day = c.time_of_day < 0.0f ? night_factor_edge(0.42f, 0.7f, 0.8f) : c.time_of_day;
		// The looked-up time meets 0.42 only approximately, so glow is worked out again from the
		// factor really reached; the 1e-5 checks below would be too tight for the rounded 0.5.
		const float glow = c.time_of_day < 0.0f ? std::clamp((sky->get_night_factor() - 0.22f) / 0.4f, 0.0f, 1.0f) : c.glow;
		EXPECT_NEAR(glow, c.glow, 1e-3f);
		for (int frame = 0; frame < 40; frame++) {
			step();
			const float flicker = flicker_at(life->time);
			for (int i = 0; i < CabinLife::WINDOW_COUNT; i++) {
				// The panes never go fully dark: noon leaves 0.2, dusk gives 2.6 · 0.5 + 0.2 = 1.5
				// and midnight 2.8, each times the flicker.
				EXPECT_NEAR(life->get_window_glow_energy(i), (2.6f * glow + 0.2f) * flicker, 1e-5f) << i;
			}
			EXPECT_NEAR(life->get_porch_energy(), 0.95f * glow * flicker, 1e-5f);
			EXPECT_NEAR(life->window_light->get_param(Light3D::PARAM_ENERGY), 0.55f * glow * flicker, 1e-5f);
			// The porch glass follows the glow but not the flicker: at dusk it holds a steady 1.8
			// · 0.5 + 0.25 = 1.15.
			EXPECT_NEAR(life->porch_glass_material->get_emission_energy_multiplier(), 1.8f * glow + 0.25f, 1e-5f);
			EXPECT_EQ(life->window_light->is_visible(), c.lights);
			EXPECT_EQ(life->porch_light->is_visible(), c.lights);
			if (c.glow == 1.0f) {
				EXPECT_GE(life->get_window_glow_energy(0), 2.8f * 0.88f - 1e-4f);
				EXPECT_LE(life->get_window_glow_energy(0), 2.8f * 1.0f + 1e-4f);
			}
		}
	}
	// The last case was dusk, when real panes glow at about 1.5, so zero here comes from the index
	// being out of range.
	EXPECT_EQ(life->get_window_glow_energy(4), 0.0f);
	EXPECT_EQ(life->get_window_glow_energy(-1), 0.0f);
}

TEST_F(CabinLifeTest, WeatherDullsTheGlowByAtMostAQuarter) {
	add_cabin();
	sky->time_of_day = 0.0f;
	sky->rain_amount = 1.0f;
	sky->snow_amount = 1.0f;
	step(60);
	// clamp(0.7·snow + rain) is 1: eased at 1.5 per second.
	EXPECT_NEAR(life->weather_dim, eased(0.0f, 1.0f, 1.5f, 60), 1e-4f);
	step(600);
	EXPECT_NEAR(life->weather_dim, 1.0f, 1e-4f);
	// Full dimming takes off a quarter, so the midnight 2.8 becomes 2.1 before the flicker.
	EXPECT_NEAR(life->get_window_glow_energy(2), 2.8f * flicker_at(life->time) * 0.75f, 1e-3f);
}

TEST_F(CabinLifeTest, RainStopsTheSmokeAndRunsDownTheGlassUnlessFrostHidesIt) {
	add_cabin();
	struct Case {
		const char *weather;
		float time_of_day;
		float rain;
		bool smoke;
		bool rain_panes;
	};
	// Light rain keeps the chimney going; the deep night's frost (level 1) covers the running rain.
	const Case cases[] = {
		{ "heavy rain by day", 0.5f, 1.0f, false, true },
		{ "light rain by day", 0.5f, 0.5f, true, true },
		{ "heavy rain at night", 0.0f, 1.0f, false, false },
		{ "dry day", 0.5f, 0.0f, true, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.weather);
		sky->time_of_day = c.time_of_day;
		sky->rain_amount = c.rain;
		// 15 s let wetness and frost move from the previous case's levels to this one's; the dry
		// day, for example, has to lose a whole night's frost.
		step(900);
		EXPECT_EQ(life->get_smoke_enabled(), c.smoke);
		EXPECT_NEAR(life->wetness, c.rain, 1e-3f);
		for (int i = 0; i < CabinLife::WINDOW_COUNT; i++) {
			EXPECT_EQ(life->rain_panes[i]->is_visible(), c.rain_panes) << i;
		}
		EXPECT_NEAR(float(life->rain_material->get_shader_parameter("wet")), life->wetness, 1e-6f);
		// Only the midnight case is cold enough to reach 0.45, which is why its panes hide the
		// rain although the wetness is 1.
		EXPECT_EQ(life->get_frost_level() >= 0.45f, c.time_of_day == 0.0f);
	}
}

TEST_F(CabinLifeTest, SnowThickensTheSmokeAndTheEmitterRestartsOnlyWhenTheCountChanges) {
	add_cabin();
	step(2);
	CPUParticles3D *smoke = life->smoke;
	ASSERT_NE(smoke, nullptr);
	EXPECT_EQ(smoke->get_amount(), 22);
	// Taken after the first frames, so restarts during the build do not count.
	const uint64_t resets = smoke->_standin_get_reset_count();
	const struct {
		float snow;
		int amount;
		// Restarts add up over the steps. The amounts fit 22 + 16 · snow as a whole number: 0.52
		// gives 30.32, still 30, so the emitter keeps running. Gravity follows the snow even then.
		uint64_t restarts;
	} steps[] = { { 0.5f, 30, 1 }, { 0.52f, 30, 1 }, { 1.0f, 38, 2 }, { 0.0f, 22, 3 } };
	for (const auto &s : steps) {
		sky->snow_amount = s.snow;
		step(30);
		EXPECT_EQ(life->get_smoke_amount(), s.amount) << s.snow;
		EXPECT_EQ(smoke->get_amount(), s.amount) << s.snow;
		EXPECT_EQ(smoke->_standin_get_reset_count() - resets, s.restarts) << s.snow;
		EXPECT_NEAR(smoke->get_gravity().y, 0.1f - 0.05f * s.snow, 1e-6f);
	}
}

TEST_F(CabinLifeTest, TheColdComesWithSnowOrADeepNightAndBringsFrostAndIcicles) {
	add_cabin();
	struct Case {
		const char *weather;
		float night;
		float snow;
		float cold;
		float frost;
		float icicles;
	};
	// cold → clamp(max(1.3·snow, 1.25·(night − 0.3))); frost (cold − 0.18)/0.52; icicles 2·(cold − 0.3).
	const Case cases[] = {
		{ "clear deep night", 1.0f, 0.0f, 0.875f, 1.0f, 1.0f },
		{ "half night", 0.5f, 0.0f, 0.25f, 0.07f / 0.52f, 0.0f },
		{ "snow by day", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f },
		{ "mild day", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.weather);
		sky->time_of_day = c.night == 1.0f ? 0.0f : (c.night == 0.0f ? 0.5f : night_factor_edge(0.5f, 0.7f, 0.8f));
		ASSERT_NEAR(sky->get_night_factor(), c.night, 1e-3f);
		sky->snow_amount = c.snow;
		// The cabin carries over between cases, so the easing starts from the level the last one
		// left, not from zero.
		const float from = life->cold_level;
		// Two seconds check the rate while the level is still moving; the 20 s further down check
		// where it ends.
		step(120);
		const float target = std::clamp(std::max(1.3f * c.snow, 1.25f * (sky->get_night_factor() - 0.3f)), 0.0f, 1.0f);
		EXPECT_NEAR(life->cold_level, eased(from, target, 1.1f, 120), 1e-4f);
		step(1200);
		EXPECT_NEAR(life->cold_level, c.cold, 2e-3f);
		EXPECT_NEAR(life->get_frost_level(), c.frost, 4e-3f);
		EXPECT_NEAR(life->get_icicle_level(), c.icicles, 4e-3f);
		EXPECT_EQ(life->frost_panes[1]->is_visible(), c.frost > 0.02f);
		EXPECT_NEAR(life->frost_material->get_albedo().a, 0.82f * life->get_frost_level(), 1e-6f);
		for (MeshInstance3D *icicle : life->icicles) {
			EXPECT_EQ(icicle->is_visible(), c.icicles > 0.03f);
		}
	}
}

TEST_F(CabinLifeTest, RoofSnowSettlesInAboutTwoSecondsAndMeltsInAboutTwelve) {
	add_cabin();
	sky->snow_amount = 1.0f;
	// Half-lives ln 2 / 0.3 ≈ 2.31 s and ln 2 / 0.055 ≈ 12.6 s.
	const int settle = static_cast<int>(std::round(std::log(2.0f) / 0.3f / FRAME));
	step(settle);
	EXPECT_NEAR(life->get_roof_snow_level(), 0.5f, 4e-3f);
	step(1800);
	const float full = life->get_roof_snow_level();
	EXPECT_NEAR(full, 1.0f, 1e-3f);
	for (MeshInstance3D *box : life->roof_snow_boxes) {
		EXPECT_TRUE(box->is_visible());
		// The thickness reaches 1 once the level passes 1/1.15 ≈ 0.87, so it can be checked more
		// tightly than the level, which only approaches 1.
		EXPECT_NEAR(box->get_scale().y, 1.0f, 1e-5f);
	}
	// The drifts follow the snow as well.
	EXPECT_TRUE(life->snow_drifts->is_visible());
	EXPECT_NEAR(life->snow_drifts->get_scale().y, 1.0f, 1e-3f);

	sky->snow_amount = 0.0f;
	const int melt = static_cast<int>(std::round(std::log(2.0f) / 0.055f / FRAME));
	step(melt);
	EXPECT_NEAR(life->get_roof_snow_level(), 0.5f * full, 4e-3f);
	// At half level this is 0.15 + 0.85 · 0.575 ≈ 0.64, so the snow looks more than half thick.
	const float h = 0.15f + 0.85f * std::clamp(1.15f * life->get_roof_snow_level(), 0.0f, 1.0f);
	EXPECT_NEAR(life->roof_snow_boxes[4]->get_scale().y, h, 1e-5f);
	// The rotated slopes keep their tilt while they thicken.
	EXPECT_NEAR(life->roof_snow_boxes[0]->get_rotation().z, 0.4266275f, 1e-5f);
	// The drifts are gone while half the roof snow remains, so they must not be tied to the slow
	// melting level.
	EXPECT_FALSE(life->snow_drifts->is_visible());
}

TEST_F(CabinLifeTest, TwentyTwoIciclesGrowDownFromTheirAnchors) {
	add_cabin();
	step(1);
	ASSERT_EQ(life->get_icicle_count(), 22);
	ASSERT_EQ(life->icicle_shapes.size(), 22u);
	int eaves = 0;
	int porch = 0;
	for (const Vector3 &anchor : life->icicle_anchors) {
		// Each comparison adds 1 or 0. Anchors are matched exactly, so moving the eaves or the
		// porch edge means changing these numbers too.
		eaves += anchor.y == 3.78f && std::abs(anchor.x) == 4.36f;
		porch += anchor.y == 3.08f && anchor.z == 5.3f;
	}
	EXPECT_EQ(eaves, 16);
	EXPECT_EQ(porch, 6);
	for (const Vector3 &shape : life->icicle_shapes) {
		EXPECT_GE(shape.x, 0.75f);
		EXPECT_LT(shape.x, 1.15f);
		EXPECT_GE(shape.y, 0.1f);
		EXPECT_LT(shape.y, 0.34f);
	}
	// The first eave icicle: length 0.14 + 0.2·u with u from the seeded generator's last four digits.
	std::mt19937 reference(CabinLife::ICICLE_SEED);
	const float length = static_cast<float>(reference() % 10000u) * 0.2f / 10000.0f + 0.14f;
	const float g1 = static_cast<float>(reference() % 10000u) * 0.4f / 10000.0f + 0.75f;
	const float g2 = static_cast<float>(reference() % 10000u) * 0.4f / 10000.0f + 0.75f;
	EXPECT_EQ(life->icicle_shapes[0], Vector3(g2, length, g1));

	// A frame of no time keeps the cold where the test puts it.
	struct Case {
		float cold;
		float level;
		bool visible;
	};
	// On either side of the visibility limit 0.03: 2 · (0.31 − 0.3) = 0.02 hides the icicles and
	// 0.04 shows them.
	const Case cases[] = { { 0.31f, 0.02f, false }, { 0.32f, 0.04f, true } };
	for (const Case &c : cases) {
		life->cold_level = c.cold;
		tree_->step(1, 0.0);
		EXPECT_NEAR(life->get_icicle_level(), c.level, 1e-5f);
		for (size_t i = 0; i < life->icicles.size(); i++) {
			MeshInstance3D *icicle = life->icicles[i];
			EXPECT_EQ(icicle->is_visible(), c.visible) << i;
			const float height = life->icicle_shapes[i].y * life->get_icicle_level();
			// The floor keeps the scale from becoming zero when the level is 0. Here the shortest
			// icicle is still 0.1 · 0.02 = 0.002, above it.
			EXPECT_NEAR(icicle->get_scale().y, std::max(0.001f, height), 1e-6f);
			// The cone is one metre tall: its top sits at the anchor.
			EXPECT_NEAR(icicle->get_position().y + 0.5f * icicle->get_scale().y, life->icicle_anchors[i].y, 1e-5f);
		}
	}
}

TEST_F(CabinLifeTest, TheFrostPictureIsFixedAndHazesTheWholePane) {
	const Ref<Image> first = CabinLife::make_frost_image(CabinLife::FROST_SEED);
	const Ref<Image> second = CabinLife::make_frost_image(CabinLife::FROST_SEED);
	ASSERT_EQ(first->get_width(), 128);
	ASSERT_EQ(first->get_height(), 128);
	EXPECT_EQ(first->get_format(), Image::FORMAT_RGBA8);
	EXPECT_EQ(first->get_data(), second->get_data());
	// The haze of 0.09 as an 8-bit alpha holds 22/255; the streaks stand out of it.
	int streaks = 0;
	for (int y = 0; y < 128; y++) {
		for (int x = 0; x < 128; x++) {
			// 0.09 · 255 = 22.95 is cut to 22, so the lower bound uses 22/255 rather than 0.09.
			const float alpha = first->get_pixel(x, y).a;
			ASSERT_GE(alpha, 22.0f / 255.0f - 1e-6f) << x << "," << y;
			streaks += alpha > 0.5f;
		}
	}
	EXPECT_GT(streaks, 100);
	// A neighbouring seed must change the picture; otherwise the equality above would hold even if
	// the seed were ignored.
	EXPECT_NE(CabinLife::make_frost_image(CabinLife::FROST_SEED + 1)->get_data(), first->get_data());

	add_cabin();
	step(1);
	const Ref<Texture2D> texture = life->frost_material->get_texture(BaseMaterial3D::TEXTURE_ALBEDO);
	ASSERT_TRUE(texture.is_valid());
	EXPECT_EQ(texture->get_width(), 128);
	EXPECT_EQ(texture->get_image()->get_data(), first->get_data());
}

TEST_F(CabinLifeTest, TheWreathEndsOnTheDoorLeafInEitherSiblingOrder) {
	for (Order order : { LIFE_FIRST, HOMESTEAD_FIRST }) {
		SCOPED_TRACE(order == LIFE_FIRST ? "CabinLife first" : "Homestead first");
		add_cabin(order);
		// With CabinLife first, the leaf is not there at its READY, so the wreath may need these
		// frames to reach it.
		step(2);
		Node3D *leaf = piece<Node3D>("CabinDoor/Pivot/Panel");
		ASSERT_NE(leaf, nullptr);
		Node3D *wreath = Object::cast_to<Node3D>(leaf->get_node_or_null(NodePath("WinterWreath")));
		ASSERT_NE(wreath, nullptr);
		EXPECT_EQ(wreath, life->wreath.get());
		EXPECT_EQ(wreath->get_position(), CabinLife::WREATH_ON_DOOR);
		// The wreath must have moved to the leaf, not been copied there.
		EXPECT_EQ(homestead->get_node_or_null(NodePath("WinterWreath")), nullptr);
		// It swings with the leaf.
		const Vector3 closed = wreath->get_global_position();
		door->interact(Vector3());
		step(60);
		EXPECT_GT(wreath->get_global_position().distance_to(closed), 0.3f);
		EXPECT_NEAR(life->get_wreath_sway(), 0.03f * std::sin(0.9f * life->time) + 0.011f * std::sin(1.7f * life->time + 0.6f), 1e-6f);
		// Clears this scene before the next pass builds another and overwrites the pointers.
		drop_cabin();
	}

	// Without a door it stays at the fallback, and the greenery whitens under roof snow up to m = 0.55.
	add_cabin(LIFE_FIRST, true, false);
	step(2);
	Node3D *wreath = piece<Node3D>("WinterWreath");
	ASSERT_NE(wreath, nullptr);
	EXPECT_EQ(wreath->get_position(), CabinLife::WREATH_FALLBACK);
	// Both values lie beyond the normal range, so the whitening must stop at its cap: red ends at
	// 0.13 + 0.67 · 0.55 ≈ 0.50. The frame of no time keeps the level from easing away first.
	life->roof_snow_level = 2.0f;
	sky->snow_amount = 2.0f;
	tree_->step(1, 0.0);
	EXPECT_EQ(Color(life->wreath_material->get_shader_parameter("albedo")), Color(0.13f + 0.67f * 0.55f, 0.27f + 0.59f * 0.55f, 0.15f + 0.77f * 0.55f, 1.0f));
}

TEST_F(CabinLifeTest, BuildsEveryNamedPieceUnderTheHomesteadAndNothingWithoutIt) {
	add_cabin();
	step(1);
	// Numbered sets are checked by their first and last members.
	const char *names[] = { "ChimneySmoke", "WindowGlow0", "WindowGlow3", "WindowLight", "PorchGlass", "PorchLight", "WindowFrost0", "WindowFrost3", "WindowRain0", "WindowRain3", "Curtain0", "Curtain3", "DoorCloak", "BootL", "BootR", "SillLampPot", "SillLampFlame", "HearthRug", "SnowDrifts/Drift2" };
	for (const char *name : names) {
		EXPECT_NE(piece<Node>(name), nullptr) << name;
	}
	// The side window's panes stand across x, 0.045 m (rain) and 0.035 m (frost) outside the glass.
	EXPECT_TRUE(piece<Node3D>("WindowRain2")->get_position().is_equal_approx(Vector3(-4.245f, 2.0f, 0.3f)));
	EXPECT_TRUE(piece<Node3D>("WindowFrost3")->get_position().is_equal_approx(Vector3(1.6f, 2.0f, -3.655f)));
	// The pieces belong to the homestead, so they move and are freed with it.
	EXPECT_EQ(life->get_child_count(), 0);
	EXPECT_TRUE(life->get_smoke_enabled());
	EXPECT_EQ(life->get_smoke_amount(), 22);

	drop_cabin();
	add_cabin(LIFE_FIRST, false);
	sky->snow_amount = 1.0f;
	// Four seconds of full snow bring the roof level to 1 − e^-1.2 ≈ 0.70, although there is
	// nothing to show it on.
	step(240);
	EXPECT_TRUE(life->is_processing());
	EXPECT_EQ(life->get_icicle_count(), 0);
	EXPECT_EQ(life->get_window_glow_energy(0), 0.0f);
	EXPECT_EQ(life->get_porch_energy(), 0.0f);
	EXPECT_FALSE(life->get_smoke_enabled());
	// The levels still move.
	EXPECT_GT(life->get_roof_snow_level(), 0.5f);
	EXPECT_GT(life->get_frost_level(), 0.5f);
}

TEST_F(CabinLifeTest, WithoutASkyThePanesGlowFaintlyAndTheGlassStaysDry) {
	add_cabin(LIFE_FIRST, true, true, false);
	step(300);
	// A missing sky counts as no night, leaving just the base 0.2 of the panes.
	EXPECT_NEAR(life->get_window_glow_energy(1), 0.2f * flicker_at(life->time), 1e-5f);
	EXPECT_FALSE(life->window_light->is_visible());
	EXPECT_FALSE(life->porch_light->is_visible());
	EXPECT_TRUE(life->get_smoke_enabled());
	EXPECT_EQ(life->get_smoke_amount(), 22);
	EXPECT_FALSE(life->rain_panes[0]->is_visible());
	EXPECT_EQ(life->get_frost_level(), 0.0f);
}

TEST_F(CabinLifeTest, InsideTheEditorNothingIsBuilt) {
	make_cabin(LIFE_FIRST, true, true, true);
	// The flag is needed only while the scene enters the tree, when READY runs. It is cleared
	// before stepping, so staying idle shows that the choice made at READY lasts, and later tests
	// do not inherit the flag.
	standin::set_editor_hint(true);
	scene_root()->add_child(scene);
	standin::set_editor_hint(false);
	step(3);
	// The one child is the door that make_cabin added.
	EXPECT_EQ(homestead->get_child_count(), 1);
	EXPECT_FALSE(life->is_processing());
	EXPECT_EQ(life->get_icicle_count(), 0);
}

TEST_F(CabinLifeTest, AHomesteadFreedBeforeTheCabinLeavesItsPiecesAlone) {
	add_cabin();
	step(2);
	homestead->queue_free();
	step(1);
	// Night, snow and rain together call for changes to lights, frost, icicles and panes, all of
	// which went with the homestead.
	sky->time_of_day = 0.0f;
	sky->snow_amount = 1.0f;
	sky->rain_amount = 1.0f;
	step(30);
	EXPECT_EQ(life->get_porch_energy(), 0.0f);
	EXPECT_FALSE(life->get_smoke_enabled());
	// Half a second brings cold to about 0.42 and frost to about 0.47, so the levels run on
	// without their pieces.
	EXPECT_GT(life->get_frost_level(), 0.0f);
}

TEST_F(CabinLifeTest, TheMainSceneDressesTheCabinFromBesideTheHomestead) {
	Ref<PackedScene> packed = ResourceLoader::get_singleton()->load("res://main.tscn");
	ASSERT_TRUE(packed.is_valid());
	// The instance never enters the tree, so no READY runs and only the saved layout is checked.
	// That is also why it can be deleted directly at the end.
	Node *main = packed->instantiate();
	ASSERT_NE(main, nullptr);
	Node *cabin_life = main->get_node_or_null(NodePath("CabinLife"));
	Node *yard = main->get_node_or_null(NodePath("CabinYard"));
	Node *home = main->get_node_or_null(NodePath("Homestead"));
	// The cast gives null for a missing node as well as for a wrong type, so this covers both.
	ASSERT_NE(Object::cast_to<CabinLife>(cabin_life), nullptr);
	ASSERT_NE(yard, nullptr);
	EXPECT_EQ(yard->get_class(), String("CabinYard"));
	ASSERT_NE(home, nullptr);
	ASSERT_NE(main->get_node_or_null(NodePath("SkyCycle")), nullptr);
	ASSERT_NE(home->get_node_or_null(NodePath("CabinDoor")), nullptr);
	// Before the Homestead, so the wreath has to find the door leaf after the door has built it.
	EXPECT_LT(cabin_life->get_index(), home->get_index());
	memdelete(main);
}
