// The player walks the main scene with the W key, turned toward each waypoint, and reads the prompt the
// HUD shows on arriving: the cabin door from the lakeside path and from either side of the porch, the
// campfire from all round.

#include "entities/player/player.h"
#include "main_scene_fixture.h"

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/label3d.hpp>

#include <cmath>
#include <string>
#include <vector>

using namespace godot;

class MainSceneWalkTest : public ::testing::Test {
protected:
	static inline RunningMainScene scene;
	static inline Player *player = nullptr;

	static void SetUpTestSuite() {
		scene.open("MainSceneWalkTest");
		player = Object::cast_to<Player>(scene.main->get_node_or_null(NodePath("Player")));
	}
	static void TearDownTestSuite() {
		scene.close();
		player = nullptr;
	}

	void SetUp() override {
		ASSERT_NE(player, nullptr);
		standin::reset_input();
	}
	void TearDown() override { standin::reset_input(); }

	// Stands the player at p_start, then holds W toward each waypoint in turn until within 0.2 m of it.
	// Returns false when a waypoint is not reached within 20 s.
	bool walk(const Vector3 &p_start, const std::vector<Vector2> &p_waypoints) {
		player->set_global_position(p_start);
		player->set_velocity(Vector3());
		scene.tree->step(20);
		for (const Vector2 &to : p_waypoints) {
			int frames = 0;
			for (;; frames++) {
				const Vector3 at = player->get_global_position();
				const Vector2 d(to.x - at.x, to.y - at.z);
				if (d.length() < 0.2f) {
					break;
				}
				if (frames > 1200) {
					standin::input_key(KEY_W, false);
					return false;
				}
				player->camera_yaw = std::atan2(-d.x, -d.y);
				standin::input_key(KEY_W, true);
				scene.tree->step(1);
			}
		}
		standin::input_key(KEY_W, false);
		scene.tree->step(30);
		return true;
	}

	static std::string prompt() {
		if (player->prompt_label == nullptr || !player->prompt_label->is_visible()) {
			return "";
		}
		return std::string(player->prompt_label->get_text().utf8().get_data());
	}
};

// Up the lakeside path from its sign round the cabin's west side to the porch, straight up the porch from
// the yard, and along the porch from either end: each walk ends before the door with its prompt shown.
TEST_F(MainSceneWalkTest, FromThePathAndAroundThePorchTheDoorShowsItsPrompt) {
	Node3D *sign = Object::cast_to<Node3D>(scene.main->get_node_or_null(NodePath("StonePath/PathSign")));
	ASSERT_NE(sign, nullptr);
	const Vector3 from_sign = sign->get_global_position();
	struct Walk {
		const char *what;
		Vector3 start;
		std::vector<Vector2> waypoints;
	};
	// The door's reach point is at (12, 1.37, 11.265); the porch runs from the front wall at z 11.725 to 13.45.
	const Walk walks[] = {
		{ "from the path's sign", Vector3(from_sign.x, 1.0f, from_sign.z + 0.6f), { Vector2(6.9f, from_sign.z + 0.6f), Vector2(6.9f, 13.9f), Vector2(12.0f, 13.9f), Vector2(12.0f, 12.7f) } },
		{ "from the front", Vector3(12.0f, 1.0f, 18.0f), { Vector2(12.0f, 12.7f) } },
		{ "along the porch from the west", Vector3(7.0f, 1.0f, 12.4f), { Vector2(11.65f, 12.4f) } },
		{ "along the porch from the east", Vector3(17.2f, 1.0f, 12.4f), { Vector2(12.35f, 12.4f) } },
	};
	for (const Walk &w : walks) {
		SCOPED_TRACE(w.what);
		ASSERT_TRUE(walk(w.start, w.waypoints));
		EXPECT_EQ(prompt(), std::string(u8"按 E 开门"));
	}
}

// From every side the fire can be walked up to, the player stopping 1.4 m from it reads its prompt.
TEST_F(MainSceneWalkTest, FromEverySideTheCampfireShowsItsPrompt) {
	Node3D *fire = Object::cast_to<Node3D>(scene.main->get_node_or_null(NodePath("Campfire")));
	ASSERT_NE(fire, nullptr);
	const Vector3 at = fire->get_global_position();
	for (int k = 0; k < 8; k++) {
		const float a = float(k) * 0.785398f;
		const Vector2 side(std::sin(a), std::cos(a));
		SCOPED_TRACE(k);
		ASSERT_TRUE(walk(Vector3(at.x + 5.0f * side.x, at.y + 1.0f, at.z + 5.0f * side.y), { Vector2(at.x + 1.4f * side.x, at.z + 1.4f * side.y) }));
		EXPECT_EQ(prompt(), std::string(u8"按 E 烤棉花糖"));
	}
}
