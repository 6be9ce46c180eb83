/*
 * Checks the lake's flock: how it is built, how it swims, gathers at bread and huddles at night,
 * and the sounds it makes. Each test adds a flock to a fresh tree and then steps frames, on which
 * the movement, crumbs, prompts and timers depend. A feeding starts with interact(), which reports
 * once through "animal_fed" to the shared counter and sets the point the ducks swim to. The player
 * is found by its node name, and tests without one rely on the flock managing alone. Positions are
 * compared in world space, around the lake's centre.
 */
#include "feeding_test_support.h"
#include "interactables/duck_flock.h"
#include "interactables/farm_animal.h"
#include "test_support.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/torus_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace godot;

namespace {

// The middle of the lake in world space. Ducks circle this point even when the flock node itself
// stands elsewhere, as the night test shows.
const Vector3 CENTRE(-6.0f, -0.55f, 26.0f);

} // namespace

class DuckFlockTest : public GameTest {
protected:
	FeedCounter *counter = nullptr;
	Node3D *player = nullptr;

	void SetUp() override {
		GameTest::SetUp();
		counter = FeedCounter::make();
	}
	void TearDown() override {
		// The counter is a plain Object, neither a node that the tree frees nor reference-counted,
		// so it must be deleted by hand.
		memdelete(counter);
		GameTest::TearDown();
	}

	// A bare Node3D will do: the flock needs the name "Player" and a position, not the player's
	// class.
	void add_player(const Vector3 &p_position) {
		player = memnew(Node3D);
		player->set_name("Player");
		player->set_position(p_position);
		scene_root()->add_child(player);
	}

	DuckFlock *add_flock() {
		DuckFlock *flock = memnew(DuckFlock);
		flock->set_name("DuckFlock");
		flock->set_position(CENTRE);
		scene_root()->add_child(flock);
		// Connected after the flock is in the tree; feedings come from interact(), so none is
		// missed.
		flock->connect("animal_fed", Callable(counter, "on_fed"));
		return flock;
	}

	static int crumb_children(const DuckFlock *p_flock) {
		int count = 0;
		for (int i = 0; i < p_flock->get_child_count(); i++) {
			// Matched by prefix, because each crumb carries its number after the name.
			count += String(p_flock->get_child(i)->get_name()).begins_with("Crumb") ? 1 : 0;
		}
		return count;
	}
};

TEST_F(DuckFlockTest, BuildsFourDucksAndTwoDucklingsBehindTheFirst) {
	add_player(Vector3(0.0f, 0.5f, 10.0f));
	DuckFlock *flock = add_flock();
	ASSERT_EQ(flock->ducks.size(), 6u);
	const char *names[] = { "Duck0", "Duck1", "Duck2", "Duck3", "Duckling4", "Duckling5" };
	for (int i = 0; i < 6; i++) {
		const DuckFlock::DuckState &duck = flock->ducks[i];
		ASSERT_NE(duck.node, nullptr);
		EXPECT_EQ(duck.node->get_name(), StringName(names[i]));
		EXPECT_EQ(duck.node->get_parent(), flock);
		ASSERT_NE(duck.ring, nullptr);
		EXPECT_EQ(duck.ring->get_parent(), duck.node);
		EXPECT_TRUE(Ref<TorusMesh>(duck.ring->get_mesh()).is_valid());
		// Body, neck, head, beak, tail, two eyes and the ring.
		EXPECT_EQ(duck.node->get_child_count(), 8);
		if (i < 4) {
			EXPECT_EQ(duck.leader, -1);
			EXPECT_GE(duck.radius, 6.2f);
			EXPECT_LT(duck.radius, 9.4f);
			// The sign is the direction of the circle and may be either, so the bounds apply to
			// the size of the speed.
			EXPECT_GE(std::fabs(duck.angular_speed), 0.022f);
			EXPECT_LT(std::fabs(duck.angular_speed), 0.052f);
			EXPECT_LE(std::fabs(duck.heading_offset), 0.175f);
			EXPECT_TRUE(duck.node->get_scale().is_equal_approx(Vector3(1, 1, 1)));
		} else {
			EXPECT_EQ(duck.leader, 0);
			EXPECT_FLOAT_EQ(duck.side, i == 4 ? -0.62f : 0.62f);
			EXPECT_FLOAT_EQ(duck.radius, 8.0f);
			EXPECT_GE(duck.bob_rate, 1.6f);
			EXPECT_LT(duck.bob_rate, 2.3f);
			EXPECT_TRUE(duck.node->get_scale().is_equal_approx(Vector3(0.62f, 0.62f, 0.62f)));
			Ref<ShaderMaterial> body = Ref<SphereMesh>(Object::cast_to<MeshInstance3D>(duck.node->get_child(0))->get_mesh())->get_material();
			ASSERT_TRUE(body.is_valid());
			EXPECT_EQ(Color(body->get_shader_parameter("albedo")), DuckFlock::DUCKLING_PALETTE.body);
		}
	}
	// The same seeds build the same flock.
	DuckFlock *again = memnew(DuckFlock);
	// Called directly because this flock never enters the tree and so gets no READY. For the same
	// reason it is deleted at once below.
	again->build_flock();
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(again->ducks[i].angle, flock->ducks[i].angle);
		EXPECT_EQ(again->ducks[i].phase, flock->ducks[i].phase);
	}
	memdelete(again);

	// After a few seconds the ducklings paddle 0.55 m behind duck 0 (and a little more, as they catch up
	// with a moving leader), 0.341 m to either side.
	tree_->step(240);
	const Transform3D lead = flock->ducks[0].node->get_global_transform();
	for (int i = 4; i < 6; i++) {
		// Turned into duck 0's own axes, where +z is behind it and x is to the side, so the check
		// holds whatever way the leader is heading.
		const Vector3 offset = lead.affine_inverse().xform(flock->ducks[i].node->get_global_position());
		EXPECT_NEAR(offset.z, 0.6f, 0.05f) << i;
		EXPECT_NEAR(offset.x, flock->ducks[i].side * 0.55f, 0.03f) << i;
	}
	EXPECT_TRUE(flock->is_in_group("interactables"));
	EXPECT_TRUE(flock->is_in_group("farm_animals"));
	EXPECT_FALSE(flock->requires_line_of_sight());
	EXPECT_FLOAT_EQ(flock->get_interact_distance(), 8.0f);
}

TEST_F(DuckFlockTest, InteractPositionIsTheNearestDuckOnTheWater) {
	DuckFlock *fresh = memnew(DuckFlock);
	// A flock without ducks answers with the lake's centre, although this one still has its own
	// position at the origin.
	EXPECT_EQ(fresh->get_interact_pos(), CENTRE);
	memdelete(fresh);

	add_player(Vector3(-6.0f, 0.5f, 40.0f));
	DuckFlock *flock = add_flock();
	tree_->step(1);
	const Vector3 at = flock->get_interact_pos();
	// The height is a fixed one just above the water, not the duck's own, while x and z are those
	// of the duck nearest the player.
	EXPECT_FLOAT_EQ(at.y, -0.4f);
	const Node3D *nearest = nullptr;
	for (const DuckFlock::DuckState &duck : flock->ducks) {
		if (!nearest || duck.node->get_global_position().distance_squared_to(player->get_global_position()) < nearest->get_global_position().distance_squared_to(player->get_global_position())) {
			nearest = duck.node;
		}
	}
	EXPECT_EQ(at.x, nearest->get_global_position().x);
	EXPECT_EQ(at.z, nearest->get_global_position().z);
	// Without a player the flock's own position is the reference.
	player->set_name("Walker");
	DuckFlock *lone = memnew(DuckFlock);
	scene_root()->add_child(lone);
	EXPECT_FLOAT_EQ(lone->get_interact_pos().y, -0.4f);
}

TEST_F(DuckFlockTest, FeedingTimelineCrumbsAndCooldown) {
	add_player(Vector3(-6.0f, 0.8f, 46.0f));
	DuckFlock *flock = add_flock();
	EXPECT_EQ(u8(flock->get_prompt()), "按 E 撒面包屑");
	flock->interact(player->get_global_position());
	EXPECT_EQ(counter->fed, 1);
	// 20 m away: the crumbs fall 12 m out toward the player, on the water whatever the player's height.
	EXPECT_TRUE(flock->feed_point.is_equal_approx(Vector3(-6.0f, -0.53f, 38.0f)));
	ASSERT_EQ(flock->crumbs.size(), 7u);
	for (int i = 0; i < 7; i++) {
		MeshInstance3D *crumb = Object::cast_to<MeshInstance3D>(flock->get_node_or_null(NodePath(String("Crumb") + String::num_int64(i))));
		ASSERT_NE(crumb, nullptr) << i;
		EXPECT_EQ(crumb->get_cast_shadows_setting(), GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
		const Vector3 p = crumb->get_global_position();
		EXPECT_NEAR(p.y, -0.53f + 0.012f, 1e-5f);
		const float out = Vector2(p.x, p.z).distance_to(Vector2(-6.0f, 38.0f));
		EXPECT_GE(out, 0.12f - 1e-4f);
		EXPECT_LT(out, 0.67f + 1e-4f);
		EXPECT_GE(flock->crumbs[i].life, 4.6f);
		EXPECT_LT(flock->crumbs[i].life, 5.4f);
	}
	EXPECT_TRUE(flock->voice_player->is_playing());
	EXPECT_TRUE(flock->peep_player->is_playing());

	const struct {
		int frames; // of 0.1 s, from the feeding
		const char *prompt;
	} timeline[] = { { 40, "🦆 鸭群游过来了" }, { 69, "🦆 鸭群游过来了" }, { 71, "鸭子吃饱了，待会儿再来" }, { 119, "鸭子吃饱了，待会儿再来" }, { 121, "按 E 撒面包屑" } };
	int stepped = 0;
	for (const auto &row : timeline) {
		// Rows count from the feeding, so only the difference is stepped: 40, 29, 2, 48 and 2
		// frames.
		tree_->step(row.frames - stepped, 0.1);
		stepped = row.frames;
		EXPECT_EQ(u8(flock->get_prompt()), row.prompt) << row.frames;
		if (row.frames == 40) {
			// The ducks ring the crumbs, each at its own distance.
			for (int i = 0; i < 4; i++) {
				const Vector3 p = flock->ducks[i].node->get_global_position();
				// The four rings lie at 0.5, 0.72, 0.94 and 1.16 m, which keeps the ducks from
				// meeting at one spot.
				EXPECT_NEAR(Vector2(p.x, p.z).distance_to(Vector2(-6.0f, 38.0f)), 0.5f + 0.22f * i, 1e-3f) << i;
			}
		}
		if (row.frames == 69) {
			// Bread during the cooldown changes nothing.
			flock->interact(player->get_global_position());
			EXPECT_EQ(counter->fed, 1);
		}
		if (row.frames == 71) {
			EXPECT_TRUE(flock->crumbs.empty());
			EXPECT_EQ(crumb_children(flock), 0) << "gone by 5.4 s";
		}
	}
	// Across the water this is 5 mm from the centre, too short to give a direction, and the 3 m of
	// height do not count. The result must be z = 26 and not 26.005, a difference the comparison
	// would notice.
	flock->interact(Vector3(-6.0f, 3.0f, 26.005f));
	EXPECT_EQ(counter->fed, 2);
	EXPECT_TRUE(flock->feed_point.is_equal_approx(Vector3(-6.0f, -0.53f, 26.0f))) << "within 1 cm: the centre";
}

TEST_F(DuckFlockTest, CrumbsShrinkAwayInTheirLastSecond) {
	DuckFlock *flock = add_flock();
	flock->interact(CENTRE);
	const float life = flock->crumbs[0].life;
	MeshInstance3D *first = flock->crumbs[0].node;
	// The frame count is cut to a whole number, so 0.6 to 0.65 s of life remain and the crumb
	// still exists. A life of 5.0 s gives 88 frames and leaves 0.6 s, hence a scale of 0.6 / 1.2 =
	// 0.5.
	tree_->step(int((life - 0.6f) / 0.05f), 0.05);
	const float left = flock->crumbs[0].life;
	EXPECT_NEAR(first->get_scale().x, left / 1.2f, 1e-4f);
}

TEST_F(DuckFlockTest, NightHuddleNeedsTheSky) {
	DuckFlock *flock = add_flock();
	// Ten seconds would be ample for a full huddle, which takes under four.
	tree_->step(100, 0.1);
	EXPECT_EQ(flock->huddle, 0.0f) << "without a sky no huddle";

	SkyCycle *sky = add_idle<SkyCycle>("SkyCycle");
	sky->time_of_day = 0.0f;
	DuckFlock *night_flock = memnew(DuckFlock);
	night_flock->set_name("NightFlock");
	scene_root()->add_child(night_flock);
	tree_->step(20, 0.1);
	// The huddle grows by 0.3 per second: 0.6 after 2 s, and after 4 s it is held at 1 instead of
	// reaching 1.2.
	EXPECT_NEAR(night_flock->huddle, 0.6f, 1e-4f);
	tree_->step(20, 0.1);
	EXPECT_FLOAT_EQ(night_flock->huddle, 1.0f);
	// Lined up along the arc at 13.2 to 13.9 m; the ducklings count in the spacing.
	for (int i = 0; i < 4; i++) {
		const Vector3 p = night_flock->ducks[i].node->get_global_position();
		// 2.5 is the middle of the six indices 0 to 5, so the places are centred on the whole
		// flock. Duck 0 rests at 1.625 rad and neighbours are 0.17 rad apart.
		const float beta = (i - 2.5f) * 0.17f + 2.05f;
		// The distance repeats every three ducks: 13.2, 13.55, 13.9, then 13.2 again.
		const float band = (i % 3) * 0.35f + 13.2f;
		const DuckFlock::DuckState &duck = night_flock->ducks[i];
		const Vector2 circle(-6.0f + std::cos(duck.angle) * duck.radius, 26.0f + std::sin(duck.angle) * duck.radius);
		const Vector2 rest(-6.0f + std::cos(beta) * band, 26.0f + std::sin(beta) * band);
		// Even in a full huddle a duck goes only 92 % of the way from its circle to its resting
		// place, so it still drifts a little as its angle runs on. The y of these vectors holds
		// the world's z.
		const Vector2 expected = circle + (rest - circle) * 0.92f;
		EXPECT_NEAR(p.x, expected.x, 1e-3f) << i;
		EXPECT_NEAR(p.z, expected.y, 1e-3f) << i;
	}
	// A feeding pulls them back.
	night_flock->interact(CENTRE);
	tree_->step(10, 0.1);
	// One second at the same rate of 0.3 takes the huddle from 1 down to 0.7.
	EXPECT_NEAR(night_flock->huddle, 0.7f, 1e-4f);
}

TEST_F(DuckFlockTest, QuackAndPeepClips) {
	const std::vector<int16_t> peep = samples_of(DuckFlock::make_peep_stream());
	const std::vector<int16_t> quack = samples_of(DuckFlock::make_quack_stream());
	// At 22050 Hz the peep lasts 0.28 s and the quack 0.55 s; the latter gives 12127.5 frames, cut
	// to 12127.
	ASSERT_EQ(peep.size(), 6174u);
	ASSERT_EQ(quack.size(), 12127u);
	EXPECT_EQ(peep[0], 0);
	EXPECT_EQ(quack[0], 0);
	EXPECT_EQ(samples_of(DuckFlock::make_peep_stream()), peep) << "the peep is the same every time";
	EXPECT_NE(samples_of(DuckFlock::make_quack_stream()), quack) << "each quack has its own breath";
	const struct {
		const std::vector<int16_t> *clip;
		float gap_from, gap_to;
	} gaps[] = { { &peep, 0.0901f, 0.1099f }, { &quack, 0.1901f, 0.2399f } };
	for (const auto &row : gaps) {
		int in_gap = 0;
		int loudest = 0;
		for (size_t i = 0; i < row.clip->size(); i++) {
			const float t = float(i) / 22050.0f;
			if (t > row.gap_from && t < row.gap_to) {
				in_gap += (*row.clip)[i] != 0 ? 1 : 0;
			}
			loudest = std::max(loudest, std::abs(int((*row.clip)[i])));
		}
		EXPECT_EQ(in_gap, 0);
		EXPECT_LE(loudest, 32000);
		// A wholly silent clip would pass the gap check, so some loudness is required as well.
		EXPECT_GT(loudest, 1000);
	}
	DuckFlock *flock = add_flock();
	ASSERT_NE(flock->get_node_or_null(NodePath("DuckVoice")), nullptr);
	ASSERT_NE(flock->get_node_or_null(NodePath("DuckPeep")), nullptr);
	EXPECT_FLOAT_EQ(flock->voice_player->get_volume_db(), -10.0f);
	EXPECT_FLOAT_EQ(flock->voice_player->get_max_distance(), 30.0f);
	EXPECT_FLOAT_EQ(flock->peep_player->get_volume_db(), -15.0f);
	EXPECT_FLOAT_EQ(flock->peep_player->get_max_distance(), 22.0f);
}

TEST_F(DuckFlockTest, QuacksAfterSixSecondsUnlessThePlayerIsFar) {
	add_player(Vector3(-6.0f, 0.5f, 70.0f));
	DuckFlock *flock = add_flock();
	tree_->step(61, 0.1);
	EXPECT_FALSE(flock->voice_player->is_playing());
	// The timer ran out at 6 s with the player 44 m from the centre, so it was set to 4 s for
	// another try without a quack. The tolerance covers the one frame that may have passed since.
	EXPECT_NEAR(flock->quack_timer, 4.0f, 0.11f);
	player->set_position(Vector3(-6.0f, 0.5f, 30.0f));
	tree_->step(41, 0.1);
	EXPECT_TRUE(flock->voice_player->is_playing());
	// After a real quack the next wait is drawn from 9 to 22 s; 0.2 is allowed for frames that
	// have already run off it.
	EXPECT_GE(flock->quack_timer, 9.0f - 0.2f);
	EXPECT_LT(flock->quack_timer, 22.0f);
}

TEST_F(DuckFlockTest, BuildsNothingInTheEditor) {
	standin::set_editor_hint(true);
	DuckFlock *flock = add_flock();
	// The hint holds for the whole program, so it is on just while the flock enters the tree. Left
	// on, it would keep later tests from building their ducks.
	standin::set_editor_hint(false);
	EXPECT_EQ(flock->get_child_count(), 0);
	EXPECT_FALSE(flock->is_processing());
	EXPECT_TRUE(flock->ducks.empty());
}

// The main scene's animals stand about the homestead, where the yard's usables leave them room, and the
// flock at the lake's centre.
TEST_F(DuckFlockTest, MainScenePlacesTheAnimalsAndTheFlock) {
	Ref<PackedScene> scene = ResourceLoader::get_singleton()->load("res://main.tscn");
	ASSERT_TRUE(scene.is_valid());
	// The scene is never put into the tree, so no READY runs and the positions are those saved in
	// it. Deleting the root at the end frees everything below it.
	Node *main = scene->instantiate();
	ASSERT_NE(main, nullptr);
	const struct {
		const char *name;
		int kind;
		Vector3 position;
	} animals[] = {
		{ "FarmAnimalKitten", 0, Vector3(16.5f, -0.2217f, -6.0f) },
		{ "FarmAnimalPuppy", 1, Vector3(25.25f, -0.0164f, 4.5f) },
		{ "FarmAnimalCow", 2, Vector3(4.0f, -0.29f, -7.8f) },
		{ "FarmAnimalSheep", 3, Vector3(27.5f, -0.1624f, 17.5f) },
	};
	for (const auto &row : animals) {
		FarmAnimal *animal = Object::cast_to<FarmAnimal>(main->get_node_or_null(NodePath(row.name)));
		ASSERT_NE(animal, nullptr) << row.name;
		EXPECT_EQ(animal->get_kind(), row.kind) << row.name;
		EXPECT_EQ(animal->get_position(), row.position) << row.name;
		// Measured on the ground plane from (12, 8), without height. The kitten, for example, is
		// 4.5 m and 14 m away along the two axes, about 14.7 m in all.
		EXPECT_GE(Vector2(row.position.x, row.position.z).distance_to(Vector2(12.0f, 8.0f)), 6.2f) << row.name;
	}
	DuckFlock *flock = Object::cast_to<DuckFlock>(main->get_node_or_null(NodePath("DuckFlock")));
	ASSERT_NE(flock, nullptr);
	EXPECT_EQ(flock->get_position(), CENTRE);
	memdelete(main);
}
