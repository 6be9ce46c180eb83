/*
 * Follows a rabbit from its seeded start through resting, hopping, bolting from the player and
 * sheltering at home. The fixture keeps pointers to the latest rabbit and to the footprint
 * manager, and the tests step frames and read the rabbit's own fields between them. Timers,
 * positions and sky values are often set by hand so that a single frame decides the outcome.
 * Several checks rely on the home at x 2, z -5.5, whose seed gives a rabbit that stays in at
 * night.
 */
#include "entities/rabbit.h"
#include "wildlife_test_support.h"
#include "world/footprint_manager.h"

#include <godot_cpp/classes/animatable_body3d.hpp>
#include <godot_cpp/classes/decal.hpp>
#include <godot_cpp/classes/shader_material.hpp>

#include <cmath>

using namespace godot;

class RabbitTest : public WildlifeTest {
protected:
	Rabbit *rabbit = nullptr;
	FootprintManager *prints = nullptr;

	// Replaces the fixture's pointer only; an earlier rabbit stays in the tree, so a test that
	// still needs it must keep its own pointer.
	Rabbit *add_rabbit(const Vector3 &p_home) {
		rabbit = memnew(Rabbit);
		rabbit->set_name("Rabbit");
		rabbit->set_position(p_home);
		scene_root()->add_child(rabbit);
		return rabbit;
	}
	void add_prints() {
		prints = memnew(FootprintManager);
		prints->set_name("FootprintManager");
		scene_root()->add_child(prints);
	}
	// The decal the manager filled last.
	const Decal *last_print() const {
		// The slots form a ring and next_slot is the one to be filled next, so the latest print
		// lies one behind. Adding POOL_SIZE before the modulo keeps the index positive: with
		// next_slot 0 it gives POOL_SIZE - 1.
		const int slot = (prints->next_slot + FootprintManager::POOL_SIZE - 1) % FootprintManager::POOL_SIZE;
		return prints->slots[slot].decal;
	}
	float horizontal_from_home() const {
		const Vector3 at = rabbit->get_global_position();
		return Vector2(at.x - rabbit->home.x, at.z - rabbit->home.z).length();
	}
};

TEST_F(RabbitTest, HomeSeedsItsFirstNightAndBuildsItsBody) {
	// z·19349663 is negative here: its bits are shifted as an unsigned value.
	EXPECT_EQ(Rabbit::home_seed(2.0f, -5.5f), 190785722u);
	EXPECT_EQ(Rabbit::home_seed(0.0f, 0.0f), 0u);
	// NaN and a coordinate far beyond the integer range must still give a defined seed, which is
	// 0.
	EXPECT_EQ(Rabbit::home_seed(NAN, 1.0e30f), 0u);

	add_sky();
	add_rabbit(Vector3(2, 0.3f, -5.5f));
	EXPECT_TRUE(rabbit->stays_in);
	EXPECT_NEAR(rabbit->night_roll_timer, 20.33f, 0.005f);
	EXPECT_EQ(rabbit->wait_timer, 1.0f);
	EXPECT_EQ(rabbit->home, Vector3(2, 0.3f, -5.5f));

	ASSERT_NE(rabbit->model, nullptr);
	EXPECT_EQ(rabbit->model->get_name(), StringName("Model"));
	AnimatableBody3D *collider = Object::cast_to<AnimatableBody3D>(rabbit->model->get_node_or_null(NodePath("Collider")));
	ASSERT_NE(collider, nullptr);
	EXPECT_EQ(collider, rabbit->collider);
	EXPECT_FALSE(collider->is_sync_to_physics_enabled());
	EXPECT_EQ(collider->get_collision_layer(), 2u);
	EXPECT_EQ(collider->get_collision_mask(), 0u);
	EXPECT_EQ(collider->get_child_count(), 2);
	// Thirteen body pieces and the collider, which comes last.
	EXPECT_EQ(rabbit->model->get_child_count(), 14);
	EXPECT_EQ(rabbit->model->get_child(13), collider);

	// Two rabbits at one spot draw the same night.
	Rabbit *first = rabbit;
	// Only the height differs, 5.0 against 0.3, which shows that the seed takes x and z alone.
	add_rabbit(Vector3(2, 5.0f, -5.5f));
	EXPECT_EQ(rabbit->stays_in, first->stays_in);
	EXPECT_EQ(rabbit->night_roll_timer, first->night_roll_timer);
}

TEST_F(RabbitTest, RestsThenHopsInArchesToSpotsAroundHome) {
	add_sky();
	add_prints();
	add_rabbit(Vector3(2, 0.3f, -5.5f));

	// A second of rest, bobbing in place.
	step(58);
	// 58 frames are about 0.97 s, just short of the 1 s wait; the three frames after it pass that
	// limit.
	EXPECT_FALSE(rabbit->moving);
	EXPECT_EQ(prints->get_active_count(), 0);
	step(3);
	ASSERT_TRUE(rabbit->moving);
	// Distance from home on the ground; adding 5.5 subtracts the home's z of -5.5.
	const float reach = Vector2(rabbit->target.x - 2.0f, rabbit->target.z + 5.5f).length();
	EXPECT_GE(reach, 1.0f);
	EXPECT_LT(reach, 5.0f);
	EXPECT_EQ(rabbit->target.y, 0.3f);

	float highest = 0.3f;
	float fastest = 0.0f;
	int frames = 0;
	Vector3 before = rabbit->get_global_position();
	// The frame limit of ten seconds ends the loop if the rabbit never arrives, and the assertion
	// after it then fails.
	while (rabbit->moving && frames < 600) {
		step(1);
		frames++;
		const Vector3 at = rabbit->get_global_position();
		highest = std::fmax(highest, at.y);
		if (rabbit->moving) {
			// The arrival frame snaps the last few centimetres.
			fastest = std::fmax(fastest, Vector2(at.x - before.x, at.z - before.z).length() * 60.0f);
		}
		before = at;
	}
	ASSERT_FALSE(rabbit->moving);
	EXPECT_LE(fastest, 2.4f + 1e-3f);
	EXPECT_GT(fastest, 2.3f);
	EXPECT_LE(highest, 0.3f + 0.26f + 1e-5f);
	EXPECT_GT(highest, 0.3f + 0.2f);
	// Snapped onto the target at home height; one print per hop begun and one on arrival.
	EXPECT_EQ(rabbit->get_global_position(), Vector3(rabbit->target.x, 0.3f, rabbit->target.z));
	// A hop lasts 0.38 s. A trip of 120 frames, for example, is 2 s or 5.26 hops, so 5 to 7 prints
	// are accepted.
	const int hops = static_cast<int>(std::floor(frames / 60.0f / 0.38f));
	EXPECT_GE(prints->get_active_count(), hops);
	EXPECT_LE(prints->get_active_count(), hops + 2);
	EXPECT_EQ(last_print()->get_texture(Decal::TEXTURE_ALBEDO), prints->textures[FootprintManager::TYPE_RABBIT]);
	const float rabbit_print = last_print()->get_size().x;
	// A print spawned with a scale of 1 gives the reference size; the rabbit's own print must be
	// 0.85 of it.
	prints->spawn_footprint(FootprintManager::TYPE_RABBIT, Vector3(0, 0, 0), 0.0f, 1.0f, -1);
	EXPECT_NEAR(rabbit_print / last_print()->get_size().x, 0.85f, 1e-5f);
}

TEST_F(RabbitTest, PlayerCloserThanItsReachSendsARestingRabbitOff) {
	const struct {
		float distance;
		bool bolts;
	} cases[] = { { 1.3f, true }, { 1.4f, false }, { 3.0f, false } };
	for (const auto &row : cases) {
		add_sky();
		add_rabbit(Vector3(4, 0, 4));
		add_player(Vector3(4 + row.distance, 1.7f, 4));
		step(1);
		EXPECT_EQ(rabbit->moving, row.bolts) << row.distance;
		rabbit->queue_free();
		player->queue_free();
		sky->queue_free();
		// queue_free only takes effect once a frame runs, so this step clears the nodes before the
		// next row adds its own.
		step(1);
	}
}

TEST_F(RabbitTest, WeatherAndNightThresholds) {
	add_sky();
	float day_side = 0.0f;
	const float night_edge = night_factor_edge(0.45f, 0.75f, 0.95f, &day_side);
	const struct {
		const char *name;
		float time;
		float rain, snow;
		bool goes_home;
	} cases[] = {
		{ "dry day", 0.5f, 0.0f, 0.0f, false },
		{ "wet exactly 0.5 stays out", 0.5f, 0.3f, 0.2f, false },
		{ "wet above 0.5 goes home", 0.5f, 0.3f, 0.21f, true },
		{ "night factor 0.45 still counts as day", day_side, 0.0f, 0.0f, false },
		{ "night past 0.45 with stays_in", night_edge + 0.01f, 0.0f, 0.0f, true },
	};
	for (const auto &row : cases) {
		sky->time_of_day = row.time;
		sky->rain_amount = row.rain;
		sky->snow_amount = row.snow;
		add_rabbit(Vector3(2, 0, -5.5f));
		// Start a few metres out, resting, so "home" is a trip away.
		rabbit->set_global_position(Vector3(5, 0, -5.5f));
		// The long wait rules out an ordinary trip, so movement within the single frame can only
		// come from weather or night.
		rabbit->wait_timer = 100.0f;
		step(1);
		EXPECT_EQ(rabbit->moving && rabbit->target == rabbit->home, row.goes_home) << row.name;
		rabbit->queue_free();
		step(1);
	}
}

TEST_F(RabbitTest, GoesHomeToCrouchAndGrowsAWinterCoat) {
	add_sky();
	sky->snow_amount = 1.0f;
	add_rabbit(Vector3(2, 0, -5.5f));
	rabbit->set_global_position(Vector3(4, 0, -5.5f));
	// The two metres home take about a second at hopping speed; the rest of the ten seconds lets
	// the coat reach its full value.
	step(600);
	EXPECT_TRUE(rabbit->tucked);
	EXPECT_EQ(rabbit->get_global_position(), rabbit->home);
	// Crouched: 0.74 high, breathing by a factor that hardly moves at a steady frame time.
	const float breath = 1.0f + 0.024f * std::sin(2.0f / 60.0f + 2.0f);
	// The sine is about 0.895 here, so breath is about 1.0215 and the expected scale about 0.756.
	EXPECT_NEAR(rabbit->model->get_scale().y, 0.74f * breath, 1e-4f);
	EXPECT_NEAR(rabbit->model->get_position().y, -0.05f, 1e-6f);
	EXPECT_NEAR(rabbit->get_snow_coat(), 1.0f, 1e-3f);
	const Color coat = rabbit->body_material->get_shader_parameter("albedo");
	EXPECT_NEAR(coat.r, 0.92f, 1e-3f);
	EXPECT_NEAR(coat.g, 0.9204f, 1e-3f);
	EXPECT_NEAR(coat.b, 0.9284f, 1e-3f);

	// Snow of exactly 0.25 lets the coat fade back; the rabbit comes out again once the snow is light.
	sky->snow_amount = 0.25f;
	step(600);
	EXPECT_LT(rabbit->get_snow_coat(), 0.01f);
	EXPECT_FALSE(rabbit->tucked);
	EXPECT_TRUE(rabbit->model->get_scale().is_equal_approx(Vector3(1, 1, 1)));
}
