#include "props/lake_fixture.h"
#include "props/soccer_ball.h"
#include "props/soccer_field.h"
#include "systems/game_director.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/box_shape3d.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/physics_material.hpp>
#include <godot_cpp/classes/static_body3d.hpp>

#include <cmath>

using namespace godot;

namespace {

class SoccerTest : public LakeTest {
protected:
	SoccerField *field = nullptr;

	SoccerBall *add_field() {
		field = memnew(SoccerField);
		field->set_name("SoccerField");
		scene_root()->add_child(field);
		return Object::cast_to<SoccerBall>(field->get_node_or_null(NodePath("SoccerBall")));
	}

	// A ball that stays where the test puts it: frozen, so only its own step acts.
	SoccerBall *add_frozen_ball(const Vector3 &p_position) {
		SoccerBall *ball = memnew(SoccerBall);
		ball->set_name("SoccerBall");
		ball->set_freeze_enabled(true);
		ball->set_position(p_position);
		scene_root()->add_child(ball);
		return ball;
	}
};

TEST(SoccerBallRules, GoalBands) {
	struct Case {
		Vector3 position;
		bool goal;
	};
	const Case cases[] = {
		{ { 36.1f, 0.3f, -40.0f }, true }, // 0.2 m band in front of the west line
		{ { 36.2f, 0.3f, -40.0f }, false },
		{ { 33.81f, 0.3f, -40.0f }, true },
		{ { 33.8f, 0.3f, -40.0f }, false },
		{ { 35.0f, 0.1f, -40.0f }, true },
		{ { 35.0f, 0.09f, -40.0f }, false },
		{ { 35.0f, 2.5f, -40.0f }, true },
		{ { 35.0f, 2.51f, -40.0f }, false },
		{ { 35.0f, 0.3f, -37.21f }, true },
		{ { 35.0f, 0.3f, -37.19f }, false },
		{ { 35.0f, 0.3f, -42.79f }, true },
		{ { 83.9f, 0.3f, -40.0f }, true },
		{ { 86.19f, 0.3f, -40.0f }, true },
		{ { 86.2f, 0.3f, -40.0f }, false },
		{ { 83.8f, 0.3f, -40.0f }, false },
		{ { 60.0f, 0.3f, -40.0f }, false },
	};
	SoccerBall ball;
	for (const Case &c : cases) {
		EXPECT_EQ(ball.in_goal_band(c.position), c.goal) << c.position.x << ", " << c.position.y << ", " << c.position.z;
	}
}

TEST(SoccerBallRules, WalkInImpulses) {
	const Vector3 ball(10.0f, 0.35f, 0.0f);
	Vector3 impulse;
	// Standing still and touching: 1.45 N·s from the player to the ball, tilted slightly up.
	ASSERT_TRUE(SoccerBall::walk_in_impulse(ball, Vector3(9.5f, 0.0f, 0.0f), Vector3(), Vector3(0, 0, -1), impulse));
	EXPECT_NEAR(impulse.length(), 1.45f, 1e-5f);
	EXPECT_NEAR(impulse.normalized().x, 1.0f / std::sqrt(1.0f + 0.08f * 0.08f), 1e-5f);
	EXPECT_GT(impulse.y, 0.0f);
	// Running at 5 m/s: 6.2 N·s, mostly along the facing.
	ASSERT_TRUE(SoccerBall::walk_in_impulse(ball, Vector3(9.5f, 0.0f, 0.0f), Vector3(0, 0, -5), Vector3(0, 0, -1), impulse));
	EXPECT_NEAR(impulse.length(), 6.2f, 1e-5f);
	EXPECT_LT(impulse.normalized().z, -0.9f);
	// Out of reach: 0.88 m across, 0.9 m above or below the player's middle.
	EXPECT_FALSE(SoccerBall::walk_in_impulse(ball, Vector3(9.12f, 0.0f, 0.0f), Vector3(), Vector3(0, 0, -1), impulse));
	EXPECT_FALSE(SoccerBall::walk_in_impulse(ball, Vector3(9.5f, -0.9f, 0.0f), Vector3(), Vector3(0, 0, -1), impulse));
	EXPECT_FALSE(SoccerBall::walk_in_impulse(ball, Vector3(9.5f, 0.9f, 0.0f), Vector3(), Vector3(0, 0, -1), impulse));
	// Right under the ball there is no direction to kick in: a zero impulse, still a touch.
	ASSERT_TRUE(SoccerBall::walk_in_impulse(ball, Vector3(10.0f, 0.0f, 0.0f), Vector3(), Vector3(0, 0, -1), impulse));
	EXPECT_EQ(impulse, Vector3());
}

TEST_F(SoccerTest, TheFieldSpawnsOneBallAndGoalsInsideTheBands) {
	SoccerBall *ball = add_field();
	ASSERT_NE(ball, nullptr);
	EXPECT_EQ(ball->get_position(), Vector3(60.0f, 0.5f, -40.0f));
	EXPECT_EQ(scene_root()->find_children("SoccerBall", "", true, false).size(), 1);
	EXPECT_EQ(field->find_children("GoalWest", "StaticBody3D", true, false).size(), 1);
	const struct {
		const char *path;
		float x;
	} nets[] = { { "GoalWest/ColNet", 34.05f }, { "GoalEast/ColNet", 85.95f } };
	for (const auto &net : nets) {
		CollisionShape3D *col = Object::cast_to<CollisionShape3D>(field->get_node_or_null(NodePath(net.path)));
		ASSERT_NE(col, nullptr) << net.path;
		EXPECT_NEAR(col->get_global_position().x, net.x, 1e-4f) << net.path;
		EXPECT_TRUE(ball->in_goal_band(Vector3(net.x, 1.0f, -40.0f))) << net.path;
	}
	// The posts share one shape, as do the side nets.
	EXPECT_EQ(Object::cast_to<CollisionShape3D>(field->get_node_or_null(NodePath("GoalEast/ColPostL")))->get_shape(), Object::cast_to<CollisionShape3D>(field->get_node_or_null(NodePath("GoalEast/ColPostR")))->get_shape());
	EXPECT_DOUBLE_EQ(ball->get_mass(), 0.43f);
	EXPECT_TRUE(ball->is_using_continuous_collision_detection());
	EXPECT_FLOAT_EQ(ball->get_linear_damp(), 1.85f);
	EXPECT_FLOAT_EQ(ball->get_angular_damp(), 2.3f);
	EXPECT_FLOAT_EQ(ball->get_physics_material_override()->get_bounce(), 0.72f);
}

TEST_F(SoccerTest, NothingInsideTheEditor) {
	SoccerField *idle = add_idle<SoccerField>("SoccerField");
	EXPECT_EQ(idle->get_child_count(), 0);
}

// The step runs once per physics tick: a ball lying in a goal band scores every 4 s, not every 2 s.
TEST_F(SoccerTest, ABallLyingInAGoalScoresAgainEachTimeItsCooldownRunsOut) {
	add_director();
	SoccerBall *ball = add_frozen_ball(Vector3(35.0f, 0.34f, -40.0f));
	ball->connect("goal_scored", Callable(director, "on_goal_scored"));
	std::vector<int> goal_ticks;
	for (int tick = 1; tick <= 601; tick++) {
		const int before = director->goals;
		step(1);
		if (director->goals != before) {
			goal_ticks.push_back(tick);
		}
	}
	ASSERT_EQ(goal_ticks.size(), 3u);
	EXPECT_EQ(goal_ticks[1] - goal_ticks[0], 241);
	EXPECT_EQ(goal_ticks[2] - goal_ticks[1], 241);
}

TEST_F(SoccerTest, WalkInKicksWaitForTheirCooldown) {
	add_floor(60, -40, 0.1f);
	add_player(Vector3(60.0f, 0.1f, -39.5f));
	hold_still(player);
	SoccerBall *ball = add_frozen_ball(Vector3(60.0f, 0.34f, -40.0f));
	std::vector<int> kick_ticks;
	float last = 0.0f;
	for (int tick = 1; tick <= 40; tick++) {
		step(1);
		if (ball->kick_cooldown > last) {
			kick_ticks.push_back(tick);
		}
		last = ball->kick_cooldown;
	}
	ASSERT_GE(kick_ticks.size(), 2u);
	// 0.22 s at 1/60 s a tick: the cooldown is spent after 14 ticks.
	EXPECT_EQ(kick_ticks[1] - kick_ticks[0], 14);
}

TEST_F(SoccerTest, AStillBallOutsideThePitchComesBackAfterEightAndAHalfSeconds) {
	SoccerBall *ball = add_frozen_ball(Vector3(60.0f, 0.34f, -40.0f + 17.0f));
	ball->set_rotation(Vector3(0.0f, 0.7f, 0.0f));
	int back_at = 0;
	for (int tick = 1; tick <= 600 && !back_at; tick++) {
		step(1);
		if (ball->get_global_position().is_equal_approx(Vector3(60.0f, 0.85f, -40.0f))) {
			back_at = tick;
		}
	}
	EXPECT_EQ(back_at, 510);
	EXPECT_NEAR(ball->get_rotation().y, 0.7f, 1e-5f);
	EXPECT_EQ(ball->outside_time, 0.0f);

	// Below the ground outside the margin: back at once; inside the margin it stays.
	ball->set_global_position(Vector3(60.0f, -0.5f, -40.0f + 17.0f));
	step(1);
	EXPECT_TRUE(ball->get_global_position().is_equal_approx(Vector3(60.0f, 0.85f, -40.0f)));
	ball->set_global_position(Vector3(60.0f, -0.5f, -40.0f + 16.0f));
	step(2);
	EXPECT_TRUE(ball->get_global_position().is_equal_approx(Vector3(60.0f, -0.5f, -24.0f)));
}

TEST_F(SoccerTest, ResetPutsAMovingBallAtRestOnTheCentreSpot) {
	add_floor(60, -40, 0.1f);
	SoccerBall *ball = add_field();
	step(2);
	ball->kick(Vector3(3, 1, 0));
	step(20);
	ASSERT_GT(ball->get_linear_velocity().length(), 0.5f);
	ball->call("reset_to_center");
	EXPECT_EQ(ball->get_global_position(), Vector3(60.0f, 0.85f, -40.0f));
	EXPECT_EQ(ball->get_linear_velocity(), Vector3());
	EXPECT_EQ(ball->get_angular_velocity(), Vector3());
	// The next server step starts from the spot: the ball drops from there, it does not fly on.
	step(2);
	EXPECT_NEAR(ball->get_global_position().x, 60.0f, 1e-3f);
	EXPECT_NEAR(ball->get_global_position().z, -40.0f, 1e-3f);
	EXPECT_LT(ball->get_global_position().y, 0.85f);
}

// A player running into the ball on the pitch shoots it ahead, where it looks, and is not held up by it.
TEST_F(SoccerTest, ARunningPlayerShootsTheBallAhead) {
	add_floor(60, -40, 0.1f);
	add_player(Vector3(60.0f, 0.1f, -36.0f));
	SoccerBall *ball = add_field();
	step(30);
	const Vector3 rest = ball->get_global_position();
	ASSERT_NEAR(rest.y, 0.34f, 0.02f);
	press(KEY_W);
	step(60);
	press(KEY_W, false);
	step(30);
	EXPECT_LT(ball->get_global_position().z, rest.z - 3.0f);
	EXPECT_NEAR(ball->get_global_position().x, 60.0f, 0.5f);
	EXPECT_LT(player->get_global_position().z, -39.0f);
}

// A player running into the ball on the terrain's pitch (flat, laid out in the terrain's triangles): the
// ball leaves at the kick's velocity and flies on as gravity and damping take it, low over the ground,
// instead of being thrown up where it crosses an edge between two triangles.
TEST_F(SoccerTest, ARunningKickOnThePitchLeavesAtItsLaunchVelocity) {
	TerrainBuilder *terrain = memnew(TerrainBuilder);
	terrain->set_name("Terrain");
	scene_root()->add_child(terrain);
	// Before the ball in the tree, so the ball's step reads the player as it stands after its own step.
	add_player(Vector3(60.0f, 0.1f, -30.0f));
	SoccerBall *ball = add_field();
	const struct {
		const char *name;
		int64_t key;
		Vector3 start;
	} runs[] = {
		{ "along +x", KEY_D, Vector3(55.0f, 0.1f, -40.0f) },
		{ "along +z", KEY_S, Vector3(60.0f, 0.1f, -45.0f) },
	};
	const float dt = 1.0f / 60.0f;
	const Vector3 gravity(0.0f, -9.8f, 0.0f);
	const float damping = 1.85f + 0.1f;
	for (const auto &run : runs) {
		ball->reset_to_center();
		player->set_global_position(run.start);
		player->set_velocity(Vector3());
		step(60);
		const float rest = ball->get_global_position().y;
		ASSERT_NEAR(rest, 0.34f, 0.02f) << run.name;

		press(run.key);
		Vector3 launch;
		for (int tick = 0; tick < 120 && launch == Vector3(); tick++) {
			step(1);
			Vector3 impulse;
			if (ball->kick_cooldown > 0.0f && SoccerBall::walk_in_impulse(ball->get_global_position(), player->get_global_position(), player->get_velocity(), player->facing, impulse)) {
				launch = ball->get_linear_velocity() + impulse / 0.43f;
			}
		}
		press(run.key, false);
		ASSERT_NE(launch, Vector3()) << run.name;
		ASSERT_GT(launch.length(), 10.0f) << run.name;

		// The free flight from the launch, step by step as the engine damps and pulls, while it is in the air.
		Vector3 flight = launch;
		float height = 0.0f;
		float worst = 0.0f;
		Vector3 worst_velocity;
		float climb = 0.0f;
		for (int tick = 0; tick < 120; tick++) {
			step(1);
			flight = flight * (1.0f - dt * damping) + gravity * dt;
			height += flight.y * dt;
			const Vector3 velocity = ball->get_linear_velocity();
			if (height > 0.0f && velocity.distance_to(flight) > worst) {
				worst = velocity.distance_to(flight);
				worst_velocity = velocity;
			}
			climb = std::max(climb, ball->get_global_position().y - rest);
		}
		EXPECT_LT(worst, 0.05f * launch.length()) << run.name << ": launched at " << launch.x << ", " << launch.y << ", " << launch.z << ", flew at " << worst_velocity.x << ", " << worst_velocity.y << ", " << worst_velocity.z;
		EXPECT_LT(climb, 0.3f) << run.name;
	}
}

// The real director finds the field's ball by name and counts its goals.
TEST_F(SoccerTest, TheDirectorHearsTheFieldsBall) {
	GameDirector *real = memnew(GameDirector);
	real->set_name("GameDirector");
	scene_root()->add_child(real);
	SoccerBall *ball = add_field();
	step(3);
	EXPECT_TRUE(ball->is_connected("goal_scored", Callable(real, "on_goal_scored")));
}

} // namespace
