#include "entities/player_fixture.h"
#include "props/bench.h"
#include "wildlife_test_support.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>

#include <cmath>

using namespace godot;

class BenchTest : public PlayerTest {
protected:
	Bench *bench = nullptr;
	SkyCycle *sky = nullptr;
	WildlifeDirectorProbe *director = nullptr;

	Bench *add_bench(const Vector3 &p_position, float p_yaw = 0.0f) {
		bench = memnew(Bench);
		bench->set_name("Bench");
		bench->set_position(p_position);
		bench->set_rotation(Vector3(0, p_yaw, 0));
		scene_root()->add_child(bench);
		return bench;
	}
	SkyCycle *add_sky() {
		sky = add_idle<SkyCycle>("SkyCycle");
		sky->time_of_day = 0.5f;
		sky->rain_amount = 0.0f;
		sky->snow_amount = 0.0f;
		return sky;
	}
	// A floor at height 0 with the player standing 1.5 m from a bench at (4, 0, 6).
	void add_seating() {
		add_floor(4, 6, 0.0f);
		add_player(Vector3(5.5f, 0.0f, 6.0f));
		director = add_director_probe(scene_root());
		add_bench(Vector3(4, 0, 6));
		step(2);
	}
	float flicker() const { return 0.9f + 0.06f * std::sin(9.7f * bench->time) + 0.03f * std::sin(23.3f * bench->time + 1.1f); }
};

TEST_F(BenchTest, BuildsTheBenchLanternFirefliesAndDrifts) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	add_bench(Vector3(-6.0f, 5.0f, -15.0f));
	const float ground = terrain->height_at(-6.0f, -15.0f) + 0.02f;
	EXPECT_FLOAT_EQ(bench->get_global_position().y, ground);
	EXPECT_TRUE(bench->seat_position.is_equal_approx(Vector3(-6.0f, ground + 0.145f, -15.0f)));
	EXPECT_FLOAT_EQ(bench->seat_yaw, 1.57079632679f);
	EXPECT_TRUE(bench->is_in_group("interactables"));
	EXPECT_TRUE(bench->is_processing());

	// By name as well as through the base.
	EXPECT_EQ(String(bench->call("get_prompt")), String::utf8("按 E 坐下"));
	EXPECT_EQ(Vector3(bench->call("get_interact_pos")), bench->get_global_position() + Vector3(0, 0.5f, 0));
	EXPECT_FLOAT_EQ(float(bench->call("get_interact_distance")), 3.0f);
	EXPECT_FALSE(bool(bench->call("requires_line_of_sight")));

	ASSERT_NE(bench->lantern_pivot, nullptr);
	EXPECT_EQ(bench->lantern_pivot->get_name(), StringName("LanternPivot"));
	EXPECT_EQ(bench->lantern_pivot->get_position(), Vector3(0.3f, 1.17f, 1.02f));
	MeshInstance3D *glass = Object::cast_to<MeshInstance3D>(bench->lantern_pivot->get_node_or_null(NodePath("BenchLantern")));
	ASSERT_NE(glass, nullptr);
	EXPECT_EQ(glass->get_mesh()->surface_get_material(0), bench->lantern_glass);
	EXPECT_TRUE(bench->lantern_glass->get_feature(BaseMaterial3D::FEATURE_EMISSION));
	EXPECT_EQ(bench->lantern_glass->get_emission(), Color(1.0f, 0.66f, 0.3f, 1.0f));
	ASSERT_NE(bench->lantern_light, nullptr);
	EXPECT_EQ(bench->lantern_light->get_name(), StringName("LanternLight"));
	EXPECT_FLOAT_EQ(bench->lantern_light->get_param(Light3D::PARAM_RANGE), 5.5f);
	EXPECT_EQ(bench->lantern_light->get_color(), Color(1.0f, 0.68f, 0.34f));

	ASSERT_NE(bench->fireflies, nullptr);
	EXPECT_EQ(bench->fireflies->get_name(), StringName("BenchFireflies"));
	EXPECT_FALSE(bench->fireflies->is_emitting());
	EXPECT_EQ(bench->fireflies->get_amount(), 14);
	EXPECT_EQ(bench->fireflies->get_emission_shape(), CPUParticles3D::EMISSION_SHAPE_BOX);
	EXPECT_EQ(bench->fireflies->get_emission_box_extents(), Vector3(1.4f, 0.5f, 1.5f));
	Ref<SphereMesh> mote = bench->fireflies->get_mesh();
	ASSERT_TRUE(mote.is_valid());
	EXPECT_FLOAT_EQ(mote->get_radius(), 0.016f);
	Ref<StandardMaterial3D> glow = mote->get_material();
	ASSERT_TRUE(glow.is_valid());
	EXPECT_EQ(glow->get_shading_mode(), BaseMaterial3D::SHADING_MODE_UNSHADED);
	EXPECT_TRUE(glow->get_flag(BaseMaterial3D::FLAG_DISABLE_FOG));

	ASSERT_NE(bench->snow_drifts, nullptr);
	EXPECT_EQ(bench->snow_drifts->get_name(), StringName("SnowDrifts"));
	EXPECT_EQ(bench->snow_drifts->get_child_count(), 2);
	// Seat, backrest, top rail, two armrests, two posts, four legs, lantern post and arm; then the lantern,
	// the fireflies and the drifts.
	EXPECT_EQ(bench->get_child_count(), 13 + 3);
}

TEST_F(BenchTest, SitsOnInteractAndStandsUpOnAFreshPressOfE) {
	add_seating();
	player->swim_propeller->set_visible(true);
	player->set_velocity(Vector3(2, 0, 1));
	bench->interact(Vector3(100, 100, 100));
	EXPECT_EQ(bench->seat.get(), player);
	EXPECT_TRUE(player->is_sitting);
	EXPECT_FALSE(player->is_boating);
	EXPECT_TRUE(player->seat_position.is_equal_approx(Vector3(4, 0.145f, 6)));
	EXPECT_FLOAT_EQ(player->seat_yaw, 1.57079632679f);
	EXPECT_EQ(player->get_velocity(), Vector3());
	EXPECT_FALSE(player->swim_propeller->is_visible());
	ASSERT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(director->hints[0].first, String::utf8("按 E 起身 · 看看火堆和湖"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 3.5f);
	EXPECT_TRUE(bench->get_prompt().is_empty());
	// A second interact while taken changes nothing.
	bench->interact(Vector3());
	EXPECT_EQ(director->hints.size(), 1u);

	// The E that seated the player is still held: no stand-up however long.
	press(KEY_E);
	step(10);
	EXPECT_TRUE(player->is_sitting);
	EXPECT_TRUE(player->get_global_position().is_equal_approx(player->seat_position));
	press(KEY_E, false);
	step(2);
	// The interact action and the gamepad do not stand the player up.
	standin::input_action("interact", true);
	standin::input_joy_connect(0);
	standin::input_joy_button(0, JOY_BUTTON_A, true);
	step(3);
	standin::input_action("interact", false);
	standin::input_joy_button(0, JOY_BUTTON_A, false);
	EXPECT_TRUE(player->is_sitting);

	press(KEY_E);
	step(1);
	EXPECT_FALSE(player->is_sitting);
	EXPECT_FALSE(player->is_lying);
	EXPECT_EQ(bench->seat.get(), nullptr);
	EXPECT_TRUE(player->get_global_position().is_equal_approx(Vector3(4.0f + 0.75f * std::cos(1.57079632679f), 0.02f, 6.0f - 0.75f)));
	EXPECT_FLOAT_EQ(player->interact_cooldown, 0.4f);
	EXPECT_EQ(bench->get_prompt(), String::utf8("按 E 坐下"));
	// The held E neither reseats the player nor stands anyone up again.
	step(30);
	EXPECT_FALSE(player->is_sitting);
}

TEST_F(BenchTest, LetsGoWhenSomethingElseClearsTheSeatOrFreesThePlayer) {
	add_seating();
	bench->interact(Vector3());
	step(2);
	player->is_sitting = false;
	player->set_global_position(Vector3(9, 0, 9));
	step(1);
	EXPECT_EQ(bench->seat.get(), nullptr);
	EXPECT_EQ(bench->get_prompt(), String::utf8("按 E 坐下"));
	EXPECT_TRUE(player->get_global_position().is_equal_approx(Vector3(9, 0, 9)));

	// In the boat: no seat. A seated player freed later counts as gone.
	player->is_boating = true;
	bench->interact(Vector3());
	EXPECT_EQ(bench->seat.get(), nullptr);
	EXPECT_FALSE(player->is_sitting);
	player->is_boating = false;
	bench->interact(Vector3());
	ASSERT_EQ(bench->seat.get(), player);
	scene_root()->remove_child(player);
	memdelete(player);
	player = nullptr;
	step(1);
	EXPECT_EQ(bench->seat.get(), nullptr);
	EXPECT_EQ(bench->get_prompt(), String::utf8("按 E 坐下"));
}

TEST_F(BenchTest, ARotatedBenchStillSeatsAQuarterTurnAndStandsTowardWorldMinusZ) {
	add_floor(0, 0, 0.0f);
	add_player(Vector3(1, 0, 0));
	add_bench(Vector3(0, 0, 0), 2.0f);
	bench->interact(Vector3());
	EXPECT_FLOAT_EQ(player->seat_yaw, 1.57079632679f);
	press(KEY_E, false);
	step(1);
	press(KEY_E);
	step(1);
	EXPECT_TRUE(player->get_global_position().is_equal_approx(Vector3(0.75f * std::cos(1.57079632679f), 0.02f, -0.75f)));
}

TEST_F(BenchTest, TheLanternGlowsByTheNightFactor) {
	add_sky();
	add_bench(Vector3());
	float dim_below = 0.0f;
	const float dim = night_factor_edge(sky, 0.25f, 0.7f, 0.8f, &dim_below);
	const float full = night_factor_edge(sky, 0.7f, 0.7f, 0.8f);
	const struct {
		float time;
		float k;
	} rows[] = {
		{ 0.5f, 0.0f },
		{ dim_below, 0.0f },
		{ full, 1.0f },
		{ 0.0f, 1.0f },
	};
	for (const auto &row : rows) {
		sky->time_of_day = row.time;
		step(1);
		const float f = flicker();
		EXPECT_NEAR(bench->lantern_light->get_param(Light3D::PARAM_ENERGY), 1.25f * row.k * f, 1e-5f) << row.time;
		EXPECT_EQ(bench->lantern_light->is_visible(), row.k > 0.02f) << row.time;
		EXPECT_NEAR(bench->lantern_glass->get_emission_energy_multiplier(), 0.35f + 2.6f * row.k * f, 1e-5f) << row.time;
	}
	// Halfway between the edges: k = 0.5 up to the float steps of the search.
	sky->time_of_day = 0.5f * (dim + full);
	step(1);
	const float k = std::clamp((sky->get_night_factor() - 0.25f) / 0.45f, 0.0f, 1.0f);
	EXPECT_NEAR(bench->lantern_light->get_param(Light3D::PARAM_ENERGY), 1.25f * k * flicker(), 1e-5f);
	// It sways all the time.
	EXPECT_NEAR(bench->lantern_pivot->get_rotation().z, 0.045f * std::sin(1.15f * bench->time) + 0.012f * std::sin(2.7f * bench->time), 1e-6f);

	// Without a sky the lantern stays dark.
	Node3D *elsewhere = memnew(Node3D);
	scene_root()->add_child(elsewhere);
	Bench *lonely = memnew(Bench);
	elsewhere->add_child(lonely);
	step(2);
	EXPECT_FALSE(lonely->lantern_light->is_visible());
	EXPECT_FLOAT_EQ(lonely->lantern_glass->get_emission_energy_multiplier(), 0.35f);
	EXPECT_FALSE(lonely->snow_drifts->is_visible());
	EXPECT_EQ(lonely->snow_drifts->get_scale(), Vector3(1, 0.35f, 1));
}

TEST_F(BenchTest, FirefliesRiseForASitterOnDryNightsWithOneHint) {
	add_sky();
	add_seating();
	float dusk_below = 0.0f;
	const float dusk = night_factor_edge(sky, 0.5f, 0.7f, 0.8f, &dusk_below);
	// The first fraction at 0.5 or above; only strictly above 0.5 brings the fireflies.
	sky->time_of_day = dusk;
	const bool dusk_emits = sky->get_night_factor() > 0.5f;
	sky->time_of_day = 0.0f;
	step(1);
	// Nobody seated: no fireflies even at night.
	EXPECT_FALSE(bench->fireflies->is_emitting());
	bench->interact(Vector3());
	director->hints.clear();

	const struct {
		float time;
		float rain;
		float snow;
		bool emitting;
	} rows[] = {
		{ 0.0f, 0.15f, 0.14f, true },
		{ 0.0f, 0.15f, 0.15f, false },
		{ 0.0f, 0.3f, 0.0f, false },
		{ dusk_below, 0.0f, 0.0f, false },
		{ dusk, 0.0f, 0.0f, dusk_emits },
		{ 0.0f, 0.0f, 0.0f, true },
	};
	for (const auto &row : rows) {
		sky->time_of_day = row.time;
		sky->rain_amount = row.rain;
		sky->snow_amount = row.snow;
		step(1);
		EXPECT_EQ(bench->fireflies->is_emitting(), row.emitting) << row.time << " " << row.rain + row.snow;
	}
	ASSERT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(director->hints[0].first, String::utf8("萤火虫围过来了 · 再坐一会儿"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 3.5f);
	EXPECT_TRUE(bench->firefly_hint_shown);

	// Standing up stops them; sitting again on another night sends no second hint.
	press(KEY_E, false);
	step(1);
	press(KEY_E);
	step(1);
	ASSERT_FALSE(player->is_sitting);
	// The seat is watched after the fireflies, so they stop on the next frame.
	step(1);
	EXPECT_FALSE(bench->fireflies->is_emitting());
	press(KEY_E, false);
	player->interact_cooldown = 0.0f;
	bench->interact(Vector3());
	step(2);
	EXPECT_TRUE(bench->fireflies->is_emitting());
	EXPECT_EQ(director->hints.size(), 2u);
	EXPECT_EQ(director->hints[1].first, String::utf8("按 E 起身 · 看看火堆和湖"));
}

TEST_F(BenchTest, SnowDriftsGrowWithTheSnow) {
	add_sky();
	add_bench(Vector3());
	const struct {
		float snow;
		bool shown;
		float height;
	} rows[] = {
		{ 0.2f, false, 0.35f + 0.65f * 0.2f },
		{ 0.21f, true, 0.35f + 0.65f * 0.21f },
		{ 1.0f, true, 1.0f },
		{ 1.5f, true, 1.0f },
		{ -0.5f, false, 0.35f },
	};
	for (const auto &row : rows) {
		sky->snow_amount = row.snow;
		step(1);
		EXPECT_EQ(bench->snow_drifts->is_visible(), row.shown) << row.snow;
		EXPECT_NEAR(bench->snow_drifts->get_scale().y, row.height, 1e-6f) << row.snow;
	}
}

// Beside the camp on level ground, the fire ahead of the seated player and out of the bench's reach.
TEST_F(BenchTest, TheMainScenePutsTheBenchOnLevelGroundBesideTheCamp) {
	const ScenePlacement placed = main_scene_placement<Bench>("Bench");
	ASSERT_TRUE(placed.found);
	const Vector3 at = placed.position;
	EXPECT_EQ(placed.rotation, Vector3());

	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	const float ground = terrain->height_at(at.x, at.z);
	EXPECT_NEAR(at.y, ground + 0.02f, 0.01f);
	EXPECT_GT(ground, terrain->water_level + 0.3f);
	EXPECT_FALSE(terrain->is_in_lake(at.x, at.z, 0.5f));
	// The legs and the stand-up point 0.75 m toward -z all stand within 1 cm of the bench's ground.
	for (const Vector3 &foot : { Vector3(-0.22f, 0, -0.7f), Vector3(-0.22f, 0, 0.7f), Vector3(0.22f, 0, -0.7f), Vector3(0.22f, 0, 0.7f), Vector3(0, 0, -0.75f) }) {
		EXPECT_NEAR(terrain->height_at(at.x + foot.x, at.z + foot.z), ground, 0.01f) << foot.x << " " << foot.z;
	}
	// The campfire's point: the bench's 3 m reach and the fire's 2.8 m stay a metre clear of each other,
	// and the fire lies ahead of the sitter, who faces +x.
	const Vector2 fire(-8.6f, -13.5f);
	const Vector2 seat(at.x, at.z);
	EXPECT_GE(seat.distance_to(fire), 3.0f + 2.8f + 1.0f);
	EXPECT_LE(seat.distance_to(fire), 9.0f);
	EXPECT_GT(fire.x - seat.x, std::fabs(fire.y - seat.y));
}
