/*
 * Checks FarmAnimal, from feeding and wandering to resting, sounds and effects, against fixed
 * numbers. The fixture puts animals under the scene root, and entering the tree builds them from
 * the kind and position set beforehand. Tests then drive them in one of two ways: tree_->step runs
 * whole frames, which is how sky values reach an animal, while update_behaviour advances the
 * behaviour alone, with night and weather passed in. Behaviour tests write fields such as state,
 * state_timer and night_timer first to reach a situation at once. Random choices are seeded from
 * place and kind, so moving an animal in a test can change its outcome.
 */
#include "feeding_test_support.h"
#include "interactables/farm_animal.h"
#include "systems/game_director.h"
#include "test_support.h"
#include "world/footprint_manager.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/box_shape3d.hpp>
#include <godot_cpp/classes/cylinder_shape3d.hpp>
#include <godot_cpp/classes/decal.hpp>
#include <godot_cpp/classes/gradient.hpp>
#include <godot_cpp/classes/sphere_shape3d.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/classes/static_body3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace godot;

class FarmAnimalTest : public GameTest {
protected:
	// One counter serves all the animals of a test, so fed is the sum over them. It lives from
	// SetUp to TearDown and is owned by the fixture, not by the scene tree.
	FeedCounter *counter = nullptr;

	void SetUp() override {
		GameTest::SetUp();
		counter = FeedCounter::make();
	}
	void TearDown() override {
		memdelete(counter);
		GameTest::TearDown();
	}

	// A layer-1 slab whose top lies at p_top, centred on (x, z).
	StaticBody3D *add_floor(float p_x, float p_z, float p_width, float p_depth, float p_top) {
		// No collision layer is set, so the body keeps Godot's default, layer 1.
		StaticBody3D *floor = memnew(StaticBody3D);
		Ref<BoxShape3D> box;
		box.instantiate();
		box->set_size(Vector3(p_width, 1.0f, p_depth));
		CollisionShape3D *shape = memnew(CollisionShape3D);
		shape->set_shape(box);
		floor->add_child(shape);
		// The box is 1 m high and centred on its body, so the body sits half a metre below the
		// wanted top: a top of 0.2 puts it at -0.3.
		floor->set_position(Vector3(p_x, p_top - 0.5f, p_z));
		scene_root()->add_child(floor);
		return floor;
	}

	// Kind and position must be set before add_child, because the animal takes its body, pace,
	// voice, home and seed from them as it enters the tree. The scene root owns the animal from
	// then on. Animals added under the same default name are renamed by Godot to keep siblings
	// distinct.
	FarmAnimal *add_animal(int p_kind, const Vector3 &p_position, const char *p_name = "FarmAnimal") {
		FarmAnimal *animal = memnew(FarmAnimal);
		animal->set_name(p_name);
		animal->set_kind(p_kind);
		animal->set_position(p_position);
		scene_root()->add_child(animal);
		animal->connect("animal_fed", Callable(counter, "on_fed"));
		return animal;
	}

	// Starts a walk toward world (x, z) that the idle decision would not interrupt.
	static void start_walk(FarmAnimal *p_animal, float p_x, float p_z) {
		p_animal->state = FarmAnimal::STATE_WALK;
		// During a walk the timer counts down from zero into negative values, and the walk is
		// given up near -7. Zero therefore grants the full walking time.
		p_animal->state_timer = 0.0f;
		p_animal->target_xz = Vector2(p_x, p_z);
	}

	// Frames of p_delta by day in dry weather until the walk ends; the frames run.
	static int walk_until_stopped(FarmAnimal *p_animal, int p_max_frames, float p_delta = 0.05f) {
		for (int i = 0; i < p_max_frames; i++) {
			p_animal->update_behaviour(p_delta, 0.0f, 0.0f);
			if (p_animal->state != FarmAnimal::STATE_WALK) {
				return i + 1;
			}
		}
		return p_max_frames;
	}
};

TEST_F(FarmAnimalTest, KindIsClampedAndNamesThePrompt) {
	// This animal never enters the tree, so nothing else frees it and the test deletes it itself.
	FarmAnimal *fresh = memnew(FarmAnimal);
	EXPECT_EQ(fresh->get_kind(), 2);
	EXPECT_EQ(u8(fresh->get_prompt()), "按 E 喂奶牛");
	EXPECT_FLOAT_EQ(fresh->get_interact_distance(), 2.6f);
	EXPECT_TRUE(fresh->requires_line_of_sight());
	fresh->set_kind(7);
	EXPECT_EQ(fresh->get_kind(), 3);
	fresh->set_kind(-2);
	EXPECT_EQ(fresh->get_kind(), 0);
	// Setting by property name has to go through the same clamp as set_kind: 9 becomes 3.
	fresh->set("kind", 9);
	EXPECT_EQ(int(fresh->get("kind")), 3);
	memdelete(fresh);

	// After READY a new kind renames the animal but keeps the body, voice and pace READY gave it.
	FarmAnimal *cow = add_animal(FarmAnimal::KIND_COW, Vector3(40.0f, 0.35f, 40.0f));
	cow->set_kind(FarmAnimal::KIND_KITTEN);
	EXPECT_EQ(u8(cow->get_prompt()), "按 E 喂小猫");
	// 0.95 is the cow's pace; an animal built as a kitten would walk at 1.65.
	EXPECT_FLOAT_EQ(cow->walk_speed, 0.95f);
	EXPECT_NE(cow->cold_breath, nullptr);
	EXPECT_TRUE(cow->voice_stream.is_null());

	// Unlike set_kind, kind_name does not clamp: -1 gives the sheep's name, whereas set_kind(-2)
	// ends at 0, the kitten. Any number without a name of its own in this table falls to the
	// sheep.
	const struct {
		int kind;
		const char *name;
	} names[] = { { 0, "小猫" }, { 1, "小狗" }, { 2, "奶牛" }, { 3, "绵羊" }, { 5, "绵羊" }, { -1, "绵羊" } };
	for (const auto &row : names) {
		EXPECT_EQ(u8(FarmAnimal::kind_name(row.kind)), row.name) << row.kind;
	}
}

TEST_F(FarmAnimalTest, FeedingEatsForEightSecondsAndReportsOnce) {
	// The cow's sound file is not in the test project: it is fed in silence.
	FarmAnimal *cow = add_animal(FarmAnimal::KIND_COW, Vector3(40.0f, 0.35f, 40.0f));
	ASSERT_TRUE(cow->voice_stream.is_null());
	// The point to interact with lies 0.6 m above the animal's origin: 0.35 + 0.6 = 0.95.
	EXPECT_TRUE(cow->get_interact_pos().is_equal_approx(Vector3(40.0f, 0.95f, 40.0f)));
	cow->interact(Vector3());
	EXPECT_EQ(counter->fed, 1);
	EXPECT_EQ(u8(cow->get_prompt()), "❤ 奶牛开心进食中…");
	EXPECT_FLOAT_EQ(cow->hop_timer, 0.6f);

	// 60 frames of 0.1 s use up 6 of the 8 seconds, so 2 must remain. Had the second interact
	// restarted the meal, the timer would be back at 8.
	tree_->step(60, 0.1);
	cow->interact(Vector3());
	EXPECT_EQ(counter->fed, 1) << "E does nothing while it eats";
	EXPECT_NEAR(cow->eat_timer, 2.0f, 1e-3f);
	// 20 frames would end exactly on the limit; the extra one keeps float rounding from deciding
	// whether the meal is over.
	tree_->step(21, 0.1);
	EXPECT_EQ(u8(cow->get_prompt()), "按 E 喂奶牛");
	cow->interact(Vector3());
	EXPECT_EQ(counter->fed, 2);

	// A kitten calls when fed.
	FarmAnimal *kitten = add_animal(FarmAnimal::KIND_KITTEN, Vector3(45.0f, 0.35f, 40.0f), "Kitten");
	ASSERT_NE(kitten->voice_player, nullptr);
	EXPECT_FALSE(kitten->voice_player->is_playing());
	// The voice starts inside interact itself, so no frame has to run before the check.
	kitten->interact(Vector3());
	EXPECT_TRUE(kitten->voice_player->is_playing());
	EXPECT_EQ(counter->fed, 3);
	EXPECT_EQ(u8(kitten->get_prompt()), "❤ 小猫开心进食中…");
}

TEST_F(FarmAnimalTest, TheHopLiftsTheBodyForAHalfSine) {
	FarmAnimal *sheep = add_animal(FarmAnimal::KIND_SHEEP, Vector3(40.0f, 0.35f, 40.0f));
	sheep->interact(Vector3());
	// The hop lasts 0.6 s. After 3 frames of 0.1 s it is half over, where the sine is 1 and the
	// body is at its full height of 0.22 m.
	tree_->step(3, 0.1);
	EXPECT_NEAR(sheep->body_root->get_position().y, 0.22f * std::sin(0.5f * float(Math_PI)), 1e-4f);
	// 0.7 s in total overshoots the hop, so the timer has to stop at exactly 0 and the body has to
	// be back at rest height. No floor is added in this test, so the hop must also run for an
	// animal without ground.
	tree_->step(4, 0.1);
	EXPECT_FLOAT_EQ(sheep->hop_timer, 0.0f);
	EXPECT_NEAR(sheep->body_root->get_position().y, 0.0f, 1e-5f);
}

TEST_F(FarmAnimalTest, SeedComesFromThePlaceAndTheKind) {
	EXPECT_EQ(FarmAnimal::seed_for(0.0f, 0.0f, 2), 2u);
	EXPECT_EQ(FarmAnimal::seed_for(1.0f, 0.0f, 0), 73856093u);
	// The shifted product exceeds 32 bits and wraps, which is well defined for unsigned numbers.
	// The cast keeps the expected value in the seed's own width.
	EXPECT_EQ(FarmAnimal::seed_for(0.0f, 1.0f, 0), uint32_t(19349663u << 13));
	// A position far off any integer range gives a usable seed rather than undefined arithmetic.
	EXPECT_EQ(FarmAnimal::seed_for(NAN, INFINITY, 1), 1u);

	FarmAnimal *cow = add_animal(FarmAnimal::KIND_COW, Vector3(0.0f, 0.35f, 0.0f));
	// With the cow at the origin the seed is 2, so its first resting phase is a fixed value. A
	// change to the generator, or to the order of the draws made while the animal is built, shows
	// up here.
	EXPECT_TRUE(cow->night_resting);
	EXPECT_NEAR(cow->night_timer, 19.63f, 0.01f);
	EXPECT_EQ(cow->home_xz, Vector2(0.0f, 0.0f));
	// Home is the starting place, and the target begins there too, so a new animal has nowhere to
	// go until a target is picked.
	EXPECT_EQ(cow->target_xz, cow->home_xz);

	// Same place, same kind: the same sequence; another kind: another.
	FarmAnimal *twin = add_animal(FarmAnimal::KIND_COW, Vector3(0.0f, 0.35f, 0.0f), "Twin");
	FarmAnimal *sheep = add_animal(FarmAnimal::KIND_SHEEP, Vector3(0.0f, 0.35f, 0.0f), "Sheep");
	std::vector<float> a, b, c;
	// The twin stands on the same spot because the seed depends on the position. Eight draws each
	// make an accidental match between different seeds very unlikely.
	for (int i = 0; i < 8; i++) {
		a.push_back(cow->draw());
		b.push_back(twin->draw());
		c.push_back(sheep->draw());
	}
	EXPECT_EQ(a, b);
	EXPECT_NE(a, c);
}

TEST_F(FarmAnimalTest, EachKindBuildsItsBodyColliderAndEffects) {
	const struct {
		int kind;
		float walk_speed;
		bool breath;
		Vector3 cap_scale;
		float body_radius, body_height, head_radius;
		int voice_frames; // 0: none in the test project
	} rows[] = {
		{ 0, 1.65f, false, Vector3(0.3f, 0.07f, 0.45f), 0.18f, 0.42f, 0.18f, 16537 },
		{ 1, 1.65f, false, Vector3(0.34f, 0.07f, 0.5f), 0.24f, 0.55f, 0.22f, 9261 },
		{ 2, 0.95f, true, Vector3(0.52f, 0.11f, 0.85f), 0.44f, 1.1f, 0.42f, 0 },
		{ 3, 0.95f, true, Vector3(0.52f, 0.11f, 0.85f), 0.38f, 0.85f, 0.34f, 22050 },
	};
	float x = 30.0f;
	for (const auto &row : rows) {
		SCOPED_TRACE(row.kind);
		// The temporary string lives until the call returns, which is long enough because the name
		// is set inside add_animal.
		FarmAnimal *animal = add_animal(row.kind, Vector3(x, 0.35f, 40.0f), (std::string("Animal") + std::to_string(row.kind)).c_str());
		x += 5.0f;
		EXPECT_FLOAT_EQ(animal->walk_speed, row.walk_speed);
		ASSERT_NE(animal->body_root, nullptr);
		// The body root is the first child, ahead of the voice player and anything else hung on
		// the animal.
		EXPECT_EQ(animal->get_child(0), animal->body_root);
		EXPECT_NE(animal->head_pivot, nullptr);
		EXPECT_NE(animal->tail, nullptr);
		for (Node3D *leg : animal->legs) {
			EXPECT_NE(leg, nullptr);
		}
		// These signs fix the order of the leg array: 0 and 1 are told apart by x, 0 and 2 by z.
		// The resting pose gives every leg its own folding angles by index, so another order would
		// fold the wrong legs.
		EXPECT_LT(animal->legs[0]->get_position().x, 0.0f);
		EXPECT_GT(animal->legs[1]->get_position().x, 0.0f);
		EXPECT_GT(animal->legs[0]->get_position().z, 0.0f);
		EXPECT_LT(animal->legs[2]->get_position().z, 0.0f);
		// The head position and tail rotation are remembered as built, so that the animation can
		// move away from them and come back without drift.
		EXPECT_EQ(animal->head_base_position, animal->head_pivot->get_position());
		EXPECT_EQ(animal->tail_base_rotation, animal->tail->get_rotation());

		ASSERT_NE(animal->snow_cap, nullptr);
		EXPECT_EQ(animal->snow_cap->get_name(), StringName("SnowCap"));
		EXPECT_FALSE(animal->snow_cap->is_visible());
		EXPECT_EQ(animal->snow_cap_base_scale, row.cap_scale);
		// The field and the node in the tree have to agree: kinds without breath have neither, the
		// others both.
		EXPECT_EQ(animal->cold_breath != nullptr, row.breath);
		EXPECT_EQ(animal->body_root->get_node_or_null(NodePath("ColdBreath")) != nullptr, row.breath);
		if (animal->cold_breath) {
			// The breath is a one-shot burst that stays off until a puff restarts it.
			EXPECT_FALSE(animal->cold_breath->is_emitting());
			EXPECT_TRUE(animal->cold_breath->get_one_shot());
			EXPECT_EQ(animal->cold_breath->get_amount(), 10);
		}

		AnimatableBody3D *collider = animal->collider;
		ASSERT_NE(collider, nullptr);
		EXPECT_EQ(collider->get_name(), StringName("Collider"));
		EXPECT_EQ(collider->get_parent(), animal->body_root);
		// The collider is added after every body part and hangs on the body root, so it follows
		// the body when that hops or lies down.
		EXPECT_EQ(animal->body_root->get_child(animal->body_root->get_child_count() - 1), collider);
		EXPECT_FALSE(collider->is_sync_to_physics_enabled());
		// The value is a bit mask, so 2 means layer 2 alone, apart from the floors on layer 1. The
		// empty mask means the collider scans for nothing itself.
		EXPECT_EQ(collider->get_collision_layer(), 2u);
		EXPECT_EQ(collider->get_collision_mask(), 0u);
		Ref<CylinderShape3D> body = animal->body_shape->get_shape();
		Ref<SphereShape3D> head = animal->head_shape->get_shape();
		ASSERT_TRUE(body.is_valid());
		ASSERT_TRUE(head.is_valid());
		EXPECT_FLOAT_EQ(body->get_radius(), row.body_radius);
		EXPECT_FLOAT_EQ(body->get_height(), row.body_height);
		EXPECT_FLOAT_EQ(head->get_radius(), row.head_radius);

		Node *voice = animal->get_node_or_null(NodePath("Voice"));
		ASSERT_EQ(voice, animal->voice_player);
		EXPECT_FLOAT_EQ(animal->voice_player->get_volume_db(), -7.0f);
		EXPECT_FLOAT_EQ(animal->voice_player->get_max_distance(), 26.0f);
		if (row.voice_frames == 0) {
			EXPECT_TRUE(animal->voice_stream.is_null());
		} else {
			Ref<AudioStreamWAV> clip = animal->voice_stream;
			ASSERT_TRUE(clip.is_valid());
			EXPECT_EQ(animal->voice_player->get_stream(), animal->voice_stream);
			// 16-bit mono takes two bytes per frame. At 22050 frames a second the clips last 0.75
			// s for the kitten, 0.42 s for the puppy and 1 s for the sheep.
			EXPECT_EQ(clip->get_data().size(), 2 * row.voice_frames);
			EXPECT_EQ(clip->get_mix_rate(), 22050);
			EXPECT_EQ(clip->get_format(), AudioStreamWAV::FORMAT_16_BITS);
			EXPECT_FALSE(clip->is_stereo());
		}
		EXPECT_TRUE(animal->is_in_group("farm_animals"));
		EXPECT_TRUE(animal->is_in_group("interactables"));
	}
}

TEST_F(FarmAnimalTest, TheCowIsPiedAndItsHoovesStayOnTheGround) {
	FarmAnimal *cow = add_animal(FarmAnimal::KIND_COW, Vector3(40.0f, 0.35f, 40.0f));
	const Color black(0.13f, 0.12f, 0.13f);
	const Color white(0.95f, 0.94f, 0.91f);
	// The black legs are 0 and 3, which makes a diagonal pair.
	const Color expected[4] = { black, white, white, black };
	for (int i = 0; i < 4; i++) {
		Ref<StandardMaterial3D> material = Object::cast_to<MeshInstance3D>(cow->legs[i])->get_material_override();
		ASSERT_TRUE(material.is_valid());
		EXPECT_EQ(material->get_albedo(), expected[i]) << i;
	}
	// The hooves are dark boxes on the body, not on the legs.
	int hooves = 0;
	for (int i = 0; i < cow->body_root->get_child_count(); i++) {
		MeshInstance3D *part = Object::cast_to<MeshInstance3D>(cow->body_root->get_child(i));
		// Children that are not meshes, such as the collider, give a null part and so an empty
		// material, which the next check skips.
		Ref<StandardMaterial3D> material = part ? Ref<StandardMaterial3D>(part->get_material_override()) : Ref<StandardMaterial3D>();
		if (material.is_valid() && material->get_albedo() == Color(0.25f, 0.23f, 0.22f)) {
			hooves++;
			EXPECT_FLOAT_EQ(part->get_position().y, 0.02f);
		}
	}
	EXPECT_EQ(hooves, 4);
	// A hoof hung below a leg would swing and fold with it; legs without children rule that out.
	for (Node3D *leg : cow->legs) {
		EXPECT_EQ(leg->get_child_count(), 0);
	}
}

TEST_F(FarmAnimalTest, VoicesStayInRangeWithTheirSilences) {
	FarmAnimal *puppy = add_animal(FarmAnimal::KIND_PUPPY, Vector3(40.0f, 0.35f, 40.0f), "Puppy");
	FarmAnimal *sheep = add_animal(FarmAnimal::KIND_SHEEP, Vector3(44.0f, 0.35f, 40.0f), "Sheep");
	FarmAnimal *kitten = add_animal(FarmAnimal::KIND_KITTEN, Vector3(48.0f, 0.35f, 40.0f), "Kitten");
	const std::vector<int16_t> bark = samples_of(puppy->voice_stream);
	const std::vector<int16_t> bleat = samples_of(sheep->voice_stream);
	const std::vector<int16_t> meow = samples_of(kitten->voice_stream);
	ASSERT_EQ(bark.size(), 9261u);
	ASSERT_EQ(bleat.size(), 22050u);
	ASSERT_EQ(meow.size(), 16537u);
	EXPECT_EQ(bleat[0], 0);
	EXPECT_EQ(meow[0], 0);
	for (const std::vector<int16_t> *clip : { &bark, &bleat, &meow }) {
		int loudest = 0;
		for (int16_t s : *clip) {
			// The sample is widened to int first, so that even -32768 has a positive counterpart.
			loudest = std::max(loudest, std::abs(int(s)));
		}
		EXPECT_LE(loudest, 32000);
		EXPECT_GT(loudest, 3000) << "audible";
	}
	int outside = 0;
	int inside = 0;
	for (size_t i = 0; i < bark.size(); i++) {
		const float t = float(i) / 22050.0f;
		// The bark is two bursts, from 0 to 0.15 s and from 0.19 to 0.34 s, followed by silence to
		// the end at 0.42 s. The 0.1 ms margins, about two samples, keep rounding at the edges out
		// of the count.
		const bool silent_gap = (t > 0.1501f && t < 0.1899f) || t > 0.3401f;
		(silent_gap ? outside : inside) += bark[i] != 0 ? 1 : 0;
	}
	EXPECT_EQ(outside, 0);
	// The two bursts together hold 0.30 s, or about 6615 samples. Asking for 4000 leaves room for
	// those that happen to be zero.
	EXPECT_GT(inside, 4000);
	// The puppy's noise comes from its own generator: another place barks differently.
	FarmAnimal *other = add_animal(FarmAnimal::KIND_PUPPY, Vector3(52.0f, 0.35f, 40.0f), "OtherPuppy");
	EXPECT_NE(samples_of(other->voice_stream), bark);
	FarmAnimal *twin = add_animal(FarmAnimal::KIND_PUPPY, Vector3(40.0f, 0.35f, 40.0f), "TwinPuppy");
	EXPECT_EQ(samples_of(twin->voice_stream), bark);
}

TEST_F(FarmAnimalTest, StandsOnTheFloorAfterTheFirstFrame) {
	add_floor(40.0f, 40.0f, 30.0f, 30.0f, 0.2f);
	FarmAnimal *cow = add_animal(FarmAnimal::KIND_COW, Vector3(40.0f, 0.35f, 40.0f));
	// Entering the tree does not look for ground; the first frame does, which is why one step
	// comes before the height checks.
	EXPECT_FALSE(cow->grounded);
	tree_->step(1);
	EXPECT_TRUE(cow->grounded);
	EXPECT_NEAR(cow->get_global_position().y, 0.2f, 1e-4f) << "the ray passes its own collider";
	EXPECT_NEAR(cow->ground_reference, 0.2f, 1e-4f);
	EXPECT_GT(cow->anim_time, 0.0f);
	EXPECT_EQ(cow->probe_ground(40.0f, 40.0f), cow->probe_ground(40.0f, 41.0f));
	// The slab covers 25 to 55 on both axes, so a ray at 100 hits nothing and gives the NO_GROUND
	// marker instead of a height.
	EXPECT_EQ(cow->probe_ground(100.0f, 100.0f), FarmAnimal::NO_GROUND);

	// Without ground it waits, unanimated.
	FarmAnimal *stray = add_animal(FarmAnimal::KIND_SHEEP, Vector3(200.0f, 0.35f, 200.0f), "Stray");
	// The stray keeps its exact position over all these frames: without ground it must neither
	// fall nor wander.
	tree_->step(10);
	EXPECT_FALSE(stray->grounded);
	EXPECT_EQ(stray->anim_time, 0.0f);
	EXPECT_EQ(stray->get_global_position(), Vector3(200.0f, 0.35f, 200.0f));
}

TEST_F(FarmAnimalTest, EveryProbeLooksStraightDownAtItsOwnPoint) {
	// A wide floor and a narrow block beside it: a ray still aimed, even in part, at the point probed
	// before would slant and land on the other one.
	add_floor(40.0f, 40.0f, 30.0f, 30.0f, 0.2f);
	add_floor(60.0f, 40.0f, 4.0f, 4.0f, 1.0f);
	FarmAnimal *cow = add_animal(FarmAnimal::KIND_COW, Vector3(40.0f, 0.35f, 40.0f));
	tree_->step(1);
	// The order matters: each row lies far from the one before, and one comes right after a miss,
	// so anything a probe keeps from the last one would give the wrong height.
	const struct {
		float x;
		float z;
		float ground;
	} probes[] = {
		{ 60.0f, 40.0f, 1.0f },
		{ 40.0f, 40.0f, 0.2f },
		{ 60.0f, 40.0f, 1.0f },
		{ 100.0f, 100.0f, FarmAnimal::NO_GROUND },
		{ 60.0f, 41.5f, 1.0f },
		{ 30.0f, 30.0f, 0.2f },
	};
	for (const auto &row : probes) {
		EXPECT_NEAR(cow->probe_ground(row.x, row.z), row.ground, 1e-4f) << row.x << ", " << row.z;
	}
}

TEST_F(FarmAnimalTest, TargetsStayInTheRingOnDryGroundOutsideTheYard) {
	// A floor over the yard and its surroundings, with a pond at -0.5 to the east and a ledge 2 m high
	// to the north.
	add_floor(12.0f, 8.0f, 40.0f, 40.0f, 0.2f);
	// A step of 0.1 m is well within the height allowed for targets, so points on it remain valid.
	add_floor(20.0f, 16.0f, 6.0f, 6.0f, 0.3f);
	StaticBody3D *pond = add_floor(24.0f, 12.0f, 6.0f, 30.0f, -0.5f);
	pond->set_position(pond->get_position() + Vector3(0.0f, -0.001f, 0.0f));
	// The ledge lies inside the ring around the animal's home. Its top at 2.2 exceeds the limit of
	// 0.2 + 1.5 = 1.7, so a target there must be refused.
	add_floor(12.0f, 24.5f, 10.0f, 3.0f, 2.2f);
	FarmAnimal *kitten = add_animal(FarmAnimal::KIND_KITTEN, Vector3(12.0f, 0.35f, 15.5f));
	tree_->step(1);
	ASSERT_TRUE(kitten->grounded);
	// A target that stopped moving after the first pick would still pass the range checks, so the
	// picks that really changed it are counted as well.
	int changed = 0;
	Vector2 last = kitten->target_xz;
	for (int i = 0; i < 400; i++) {
		kitten->pick_wander_target();
		const Vector2 target = kitten->target_xz;
		changed += target != last ? 1 : 0;
		last = target;
		// The ring is measured from home, not from where the animal stands, so repeated picks do
		// not let it drift away. The small tolerance covers rounding.
		const float from_home = target.distance_to(kitten->home_xz);
		EXPECT_GE(from_home, 2.0f - 1e-4f);
		EXPECT_LE(from_home, 10.0f + 1e-4f);
		EXPECT_GE(target.distance_to(Vector2(12.0f, 8.0f)), 6.2f);
		const float ground = kitten->probe_ground(target.x, target.y);
		EXPECT_GT(ground, -0.45f);
		EXPECT_LT(ground, kitten->ground_reference + 1.5f);
	}
	EXPECT_GT(changed, 300);
}

TEST_F(FarmAnimalTest, WalkSpeedByKindNightAndSnow) {
	add_floor(40.0f, 40.0f, 40.0f, 40.0f, 0.2f);
	// At night the pace is multiplied by 0.78, and snow takes off up to 35%: 1.65 * 0.78 = 1.287
	// and 0.95 * 0.65 = 0.6175. Snow above 1 counts as 1, and a night value of 0.4 still counts as
	// day.
	const struct {
		int kind;
		float night;
		float snow;
		float speed;
	} rows[] = {
		{ 0, 1.0f, 0.0f, 1.287f },
		{ 0, 0.0f, 0.0f, 1.65f },
		{ 1, 0.4f, 0.0f, 1.65f },
		{ 2, 0.0f, 1.0f, 0.6175f },
		{ 2, 0.0f, 3.0f, 0.6175f },
		{ 3, 0.0f, 0.5f, 0.95f * 0.825f },
		{ 3, 0.9f, 1.0f, 0.95f * 0.78f * 0.65f },
	};
	float z = 30.0f;
	for (const auto &row : rows) {
		SCOPED_TRACE(testing::Message() << row.kind << " night " << row.night << " snow " << row.snow);
		FarmAnimal *animal = add_animal(row.kind, Vector3(30.0f, 0.35f, z));
		z += 3.0f;
		// In the night rows a resting animal would lie down instead of walking, so it is set awake
		// with a phase far longer than the single frame.
		animal->night_resting = false;
		animal->night_timer = 100.0f;
		// Written directly because update_behaviour takes no snow value; whole frames would fetch
		// it from the sky.
		animal->snow_amount = row.snow;
		// The target is 20 m away along x, so the frame cannot arrive and the whole step shows up
		// in x. At 1.287 m/s, 0.1 s moves the kitten 0.1287 m.
		start_walk(animal, 50.0f, animal->get_global_position().z);
		animal->update_behaviour(0.1f, row.night, 0.0f);
		ASSERT_EQ(animal->state, FarmAnimal::STATE_WALK);
		EXPECT_NEAR(animal->get_global_position().x - 30.0f, row.speed * 0.1f, 1e-5f);
		EXPECT_NEAR(animal->step_distance, row.speed * 0.1f, 1e-5f);
		// The legs swing by the base speed.
		EXPECT_NEAR(animal->leg_phase, 0.1f * animal->walk_speed * 9.0f, 1e-5f);
	}
}

TEST_F(FarmAnimalTest, AWalkingCowPrintsHoovesToAlternateSides) {
	FootprintManager *prints = memnew(FootprintManager);
	prints->set_name("FootprintManager");
	scene_root()->add_child(prints);
	ASSERT_EQ(FootprintManager::instance, prints);
	add_floor(40.0f, 40.0f, 40.0f, 40.0f, 0.2f);
	FarmAnimal *cow = add_animal(FarmAnimal::KIND_COW, Vector3(30.0f, 0.35f, 40.0f));
	start_walk(cow, 50.0f, 40.0f);
	const float dt = 0.05f;
	std::vector<float> xs;
	for (int i = 0; i < 60; i++) {
		cow->update_behaviour(dt, 0.0f, 0.0f);
		// Putting the timer back every frame keeps the walk from being given up, however many
		// frames are run.
		cow->state_timer = 0.0f;
	}
	ASSERT_EQ(cow->state, FarmAnimal::STATE_WALK);
	const float walked = cow->get_global_position().x - 30.0f;
	EXPECT_NEAR(walked, 60 * 0.95f * dt, 1e-3f);
	// 0.85 m is reached on the 18th step of 4.75 cm: prints every 0.855 m.
	const int expected = int(walked / (18 * 0.95f * dt));
	ASSERT_EQ(prints->get_active_count(), expected);
	ASSERT_GE(expected, 3);
	for (int i = 0; i < expected; i++) {
		Decal *decal = prints->slots[i].decal;
		const Vector3 at = decal->get_global_position();
		EXPECT_NEAR(at.x, 30.0f + (i + 1) * 18 * 0.95f * dt, 1e-3f) << i;
		// Prints lie 0.126 m to either side of the walking line, the first on the side of lower z.
		EXPECT_NEAR(at.z, 40.0f + (i % 2 == 0 ? -0.126f : 0.126f), 1e-4f) << i;
		EXPECT_NEAR(at.y, 0.2f + 0.15f, 1e-4f);
		EXPECT_EQ(decal->get_texture(Decal::TEXTURE_ALBEDO), prints->textures[FootprintManager::TYPE_HOOF]) << i;
		// A walk toward +x is a quarter turn from +z, and the print has to turn with it.
		EXPECT_NEAR(decal->get_global_rotation().y, float(Math_PI) / 2.0f, 1e-4f);
	}
	// Without a manager the counter still restarts but nothing is printed.
	memdelete(prints);
	ASSERT_EQ(FootprintManager::instance, nullptr);
	const bool side = cow->footprint_side;
	// Six steps were left over after the third print. With 20 more that is 26 steps: the counter
	// restarts at 18 and ends at 8 * 0.0475 = 0.38 m. Without the restart it would be at 1.235 m.
	for (int i = 0; i < 20; i++) {
		cow->update_behaviour(dt, 0.0f, 0.0f);
		cow->state_timer = 0.0f;
	}
	EXPECT_EQ(cow->footprint_side, side);
	EXPECT_LT(cow->step_distance, 0.85f);
}

TEST_F(FarmAnimalTest, AWalkStopsForItsReason) {
	// Dry ground west of x = 20 and the shore at -0.5 east of it.
	add_floor(0.0f, 40.0f, 40.0f, 40.0f, 0.2f);
	add_floor(30.0f, 40.0f, 20.0f, 40.0f, -0.5f);
	add_floor(12.0f, 8.0f, 20.0f, 20.0f, 0.2f);

	// Toward the shore: stops 0.6 m before the low ground and idles 0.8 s.
	FarmAnimal *sheep = add_animal(FarmAnimal::KIND_SHEEP, Vector3(17.0f, 0.35f, 40.0f), "Sheep");
	start_walk(sheep, 26.0f, 40.0f);
	walk_until_stopped(sheep, 400);
	EXPECT_EQ(sheep->state, FarmAnimal::STATE_IDLE);
	// The exact idle time tells the reasons for stopping apart: 0.8 s for low ground, 0.5 s for
	// the yard and 1 s for a player nearby, while arrival draws a random time.
	EXPECT_FLOAT_EQ(sheep->state_timer, 0.8f);
	EXPECT_NEAR(sheep->get_global_position().x, 19.4f, 0.05f);

	// Toward the yard: stops once the point 0.8 m ahead is within 6 m of its centre, with a new target.
	FarmAnimal *cow = add_animal(FarmAnimal::KIND_COW, Vector3(12.0f, 0.35f, 16.5f), "Cow");
	start_walk(cow, 12.0f, 10.0f);
	walk_until_stopped(cow, 400);
	EXPECT_EQ(cow->state, FarmAnimal::STATE_IDLE);
	EXPECT_FLOAT_EQ(cow->state_timer, 0.5f);
	// The yard's centre is at z = 8, so its edge on this line is z = 14, and 14 + 0.8 = 14.8.
	EXPECT_NEAR(cow->get_global_position().z, 14.8f, 0.05f);
	EXPECT_NE(cow->target_xz, Vector2(12.0f, 10.0f));
	EXPECT_GE(cow->target_xz.distance_to(Vector2(12.0f, 8.0f)), 6.2f);

	// Arrival idles for 0.9 to 2.2 s (cow) or 0.6 to 1.6 s (kitten).
	FarmAnimal *kitten = add_animal(FarmAnimal::KIND_KITTEN, Vector3(0.0f, 0.35f, 40.0f), "Kitten");
	start_walk(kitten, 3.0f, 40.0f);
	const int frames = walk_until_stopped(kitten, 400);
	EXPECT_EQ(kitten->state, FarmAnimal::STATE_IDLE);
	// A walk counts as arrived within 0.35 m of its target: 3 - 0.35 = 2.65. The tolerance is a
	// little more than one kitten step of 0.0825 m.
	EXPECT_NEAR(kitten->get_global_position().x, 2.65f, 0.1f);
	EXPECT_NEAR(frames * 0.05f, 2.65f / 1.65f, 0.1f);
	EXPECT_GE(kitten->state_timer, 0.6f);
	EXPECT_LT(kitten->state_timer, 1.6f);

	// A walk gives up after about 7 s.
	FarmAnimal *puppy = add_animal(FarmAnimal::KIND_PUPPY, Vector3(-10.0f, 0.35f, 30.0f), "Puppy");
	start_walk(puppy, 200.0f, 30.0f);
	// At 1.65 m/s the puppy gets about 11.5 m from home in 7 s. With a radius of 2 this shows that
	// leaving the radius does not end a walk that is under way.
	puppy->wander_radius = 2.0f;
	EXPECT_NEAR(walk_until_stopped(puppy, 400, 0.1f) * 0.1f, 7.0f, 0.15f);
	EXPECT_EQ(puppy->state, FarmAnimal::STATE_IDLE);
}

TEST_F(FarmAnimalTest, StopsWhileThePlayerIsNear) {
	add_floor(40.0f, 40.0f, 40.0f, 40.0f, 0.2f);
	Node3D *holder = memnew(Node3D);
	scene_root()->add_child(holder);
	Node3D *player = memnew(Node3D);
	player->set_name("Player");
	// Deeper in the tree than the animal: found by the search below its parent.
	holder->add_child(player);
	// The player is 1.7 m away on the ground but 5 m up, so the stop must go by horizontal
	// distance alone. The position is set after add_child because a global position needs the node
	// in the tree.
	player->set_global_position(Vector3(31.7f, 5.0f, 40.0f));
	FarmAnimal *cow = add_animal(FarmAnimal::KIND_COW, Vector3(30.0f, 0.35f, 40.0f));
	start_walk(cow, 45.0f, 40.0f);
	cow->update_behaviour(0.05f, 0.0f, 0.0f);
	EXPECT_EQ(cow->state, FarmAnimal::STATE_IDLE);
	EXPECT_FLOAT_EQ(cow->state_timer, 1.0f);
	EXPECT_FLOAT_EQ(cow->get_global_position().x, 30.0f);
	// Beyond the stop distance it walks on.
	player->set_global_position(Vector3(31.9f, 0.0f, 40.0f));
	// The first part left the cow idle for a second, so the walk has to be started again. At 1.9 m
	// the player no longer stops it.
	start_walk(cow, 45.0f, 40.0f);
	cow->update_behaviour(0.05f, 0.0f, 0.0f);
	EXPECT_EQ(cow->state, FarmAnimal::STATE_WALK);
	EXPECT_GT(cow->get_global_position().x, 30.0f);
}

// The walk keeps the player it found while that node is still the parent's child named "Player"; after
// each change below, one walking frame must stop exactly when the lookup by name would find a Node3D near
// the animal.
TEST_F(FarmAnimalTest, TheWalkFindsThePlayerAgainAfterEveryChange) {
	add_floor(40.0f, 40.0f, 40.0f, 40.0f, 0.2f);
	FarmAnimal *cow = add_animal(FarmAnimal::KIND_COW, Vector3(30.0f, 0.35f, 40.0f));
	Node3D *holder = memnew(Node3D);
	scene_root()->add_child(holder);
	Node3D *player = memnew(Node3D);
	player->set_name("Player");
	scene_root()->add_child(player);
	player->set_global_position(Vector3(31.0f, 0.0f, 40.0f));
	// Declared outside the cases because one case creates these nodes and a later one frees or
	// moves them.
	Node *plain = nullptr;
	Node3D *second = nullptr;
	struct Case {
		const char *change;
		std::function<void()> apply;
		bool stops;
	};
	// The cases run in order, and each starts from the tree the previous one left, so they cannot
	// be reordered or run singly. Reparenting keeps the global position, so the player stays 1 m
	// from the animal's start throughout its moves.
	const Case cases[] = {
		{ "near beside the animal", [] {}, true },
		{ "renamed", [&] { player->set_name("Walker"); }, false },
		{ "named back", [&] { player->set_name("Player"); }, true },
		{ "moved below another node", [&] { player->reparent(holder); }, true },
		{ "hidden there by a plain node of that name beside the animal", [&] {
			 // A direct child of that name is found before the player deeper down. As it is no
			 // Node3D it has no position, and the animal walks on.
			 plain = memnew(Node);
			 plain->set_name("Player");
			 scene_root()->add_child(plain);
		 },
				false },
		{ "back beside the animal, the plain node gone", [&] {
			 // The plain node must go first; otherwise the name would be taken and Godot would
			 // rename the returning player.
			 memdelete(plain);
			 player->reparent(scene_root());
		 },
				true },
		{ "freed, another far away taking its name", [&] {
			 // The remembered player is now a freed object, which the next frame must notice
			 // without reading it. No later case uses the player variable.
			 memdelete(player);
			 second = memnew(Node3D);
			 second->set_name("Player");
			 scene_root()->add_child(second);
			 second->set_global_position(Vector3(60.0f, 0.0f, 40.0f));
		 },
				false },
		{ "the other one come near", [&] { second->set_global_position(Vector3(31.0f, 0.0f, 40.0f)); }, true },
	};
	for (const Case &c : cases) {
		c.apply();
		// Every case begins from the same spot with a fresh walk, since the one before may have
		// moved the animal or left it idle.
		cow->set_global_position(Vector3(30.0f, 0.35f, 40.0f));
		start_walk(cow, 45.0f, 40.0f);
		cow->update_behaviour(0.05f, 0.0f, 0.0f);
		EXPECT_EQ(cow->state == FarmAnimal::STATE_IDLE, c.stops) << c.change;
	}
}

TEST_F(FarmAnimalTest, IdleChoicesByKind) {
	add_floor(40.0f, 40.0f, 40.0f, 40.0f, 0.2f);
	FarmAnimal *kitten = add_animal(FarmAnimal::KIND_KITTEN, Vector3(35.0f, 0.35f, 40.0f), "Kitten");
	FarmAnimal *sheep = add_animal(FarmAnimal::KIND_SHEEP, Vector3(45.0f, 0.35f, 40.0f), "Sheep");
	int kitten_walks = 0, sheep_walks = 0, sheep_grazes = 0;
	for (int i = 0; i < 300; i++) {
		for (FarmAnimal *animal : { kitten, sheep }) {
			animal->state = FarmAnimal::STATE_IDLE;
			// The timer is shorter than the frame, so every pass forces exactly one new decision.
			animal->state_timer = 0.01f;
			animal->update_behaviour(0.02f, 0.0f, 0.0f);
		}
		ASSERT_NE(kitten->state, FarmAnimal::STATE_GRAZE) << "a kitten never grazes";
		kitten_walks += kitten->state == FarmAnimal::STATE_WALK ? 1 : 0;
		if (kitten->state == FarmAnimal::STATE_IDLE) {
			EXPECT_GE(kitten->state_timer, 0.8f);
			EXPECT_LT(kitten->state_timer, 1.7f);
		}
		sheep_walks += sheep->state == FarmAnimal::STATE_WALK ? 1 : 0;
		if (sheep->state == FarmAnimal::STATE_GRAZE) {
			sheep_grazes++;
			EXPECT_GE(sheep->state_timer, 1.6f);
			EXPECT_LT(sheep->state_timer, 3.4f);
		}
	}
	// Kittens walk in about 80% of decisions and otherwise stay idle; sheep walk in about 70% and
	// otherwise graze. The seeds are fixed by place, so the tolerance cannot make this fail at
	// random.
	EXPECT_NEAR(kitten_walks / 300.0f, 0.8f, 0.08f);
	EXPECT_NEAR(sheep_walks / 300.0f, 0.7f, 0.08f);
	EXPECT_EQ(sheep_walks + sheep_grazes, 300);
	// After grazing a sheep always walks.
	sheep->state = FarmAnimal::STATE_GRAZE;
	sheep->state_timer = 0.01f;
	sheep->update_behaviour(0.02f, 0.0f, 0.0f);
	EXPECT_EQ(sheep->state, FarmAnimal::STATE_WALK);
}

TEST_F(FarmAnimalTest, LiesDownInBadWeatherAndFreezesItsActivity) {
	add_floor(40.0f, 40.0f, 40.0f, 40.0f, 0.2f);
	FarmAnimal *cow = add_animal(FarmAnimal::KIND_COW, Vector3(40.0f, 0.35f, 40.0f));
	start_walk(cow, 45.0f, 40.0f);
	// A recognisable value partway through the walk, to tell a timer that froze from one that was
	// reset.
	cow->state_timer = -2.0f;
	for (int i = 0; i < 60; i++) {
		cow->update_behaviour(0.1f, 0.0f, 0.8f);
	}
	EXPECT_FALSE(cow->night_resting);
	EXPECT_FLOAT_EQ(cow->rest_amount, 1.0f);
	// Lying down is no state of its own: the walk stays set underneath and is only held up, which
	// is what lets it resume later.
	EXPECT_EQ(cow->state, FarmAnimal::STATE_WALK);
	// Lying is above 0.85 from the sixth frame on.
	EXPECT_NEAR(cow->state_timer, -2.0f - 5 * 0.1f, 1e-4f) << "frozen once lying";
	EXPECT_NEAR(cow->body_root->get_position().y, -0.36f, 1e-5f);
	// The first two legs fold backward and the last two forward, each pair splayed by 0.12 to
	// opposite sides.
	const Vector3 folded[4] = { Vector3(-1.25f, -0.12f, 0), Vector3(-1.25f, 0.12f, 0), Vector3(1.15f, -0.12f, 0), Vector3(1.15f, 0.12f, 0) };
	for (int i = 0; i < 4; i++) {
		EXPECT_NEAR(cow->legs[i]->get_scale().y, 0.35f, 1e-5f) << i;
		EXPECT_TRUE(cow->legs[i]->get_rotation().is_equal_approx(folded[i])) << i;
	}
	EXPECT_TRUE(cow->tail->get_rotation().is_equal_approx(cow->tail_base_rotation));
	const float x = cow->get_global_position().x;
	cow->update_behaviour(0.1f, 0.0f, 0.8f);
	EXPECT_EQ(cow->get_global_position().x, x);

	// The weather clears: it stands up at 2.2 per second and the walk resumes with its timer.
	cow->update_behaviour(0.1f, 0.0f, 0.2f);
	// 1 - 2.2 * 0.1 = 0.78, already below 0.85, so the timer and the walk run again in this same
	// frame.
	EXPECT_NEAR(cow->rest_amount, 0.78f, 1e-5f);
	EXPECT_NEAR(cow->state_timer, -2.5f - 0.1f, 1e-4f);
	EXPECT_GT(cow->get_global_position().x, x);
}

TEST_F(FarmAnimalTest, NightRestingPhases) {
	add_floor(40.0f, 40.0f, 40.0f, 40.0f, 0.2f);
	FarmAnimal *cow = add_animal(FarmAnimal::KIND_COW, Vector3(40.0f, 0.35f, 40.0f));
	// Resting at night lies down; a phase that runs out draws the next.
	cow->night_resting = true;
	// Shorter than the frame, so the phase runs out at once and the next one is drawn.
	cow->night_timer = 0.05f;
	cow->update_behaviour(0.1f, 1.0f, 0.0f);
	EXPECT_TRUE(cow->night_timer >= 15.0f && cow->night_timer < 40.0f) << cow->night_timer;
	int phases = 0;
	int woke = 0;
	for (int i = 0; i < 400; i++) {
		const bool before = cow->night_resting;
		cow->night_timer = 0.01f;
		cow->update_behaviour(0.02f, 1.0f, 0.0f);
		phases++;
		// A phase may be followed by another of the same sort, so only real changes are checked:
		// 18 to 46 s after waking, 22 to 57 s after settling down.
		if (before && !cow->night_resting) {
			woke++;
			EXPECT_GE(cow->night_timer, 18.0f);
			EXPECT_LT(cow->night_timer, 46.0f);
		}
		if (!before && cow->night_resting) {
			EXPECT_GE(cow->night_timer, 22.0f);
			EXPECT_LT(cow->night_timer, 57.0f);
		}
	}
	EXPECT_GT(woke, 50);
	// By day it never rests and the timer stands still.
	cow->night_resting = true;
	cow->night_timer = 5.0f;
	// 0.45 still counts as day: the resting flag is cleared, but the timer is kept for the next
	// night.
	cow->update_behaviour(0.1f, 0.45f, 0.0f);
	EXPECT_FALSE(cow->night_resting);
	EXPECT_FLOAT_EQ(cow->night_timer, 5.0f);
}

TEST_F(FarmAnimalTest, SnowCapGrowsWithTheSnow) {
	SkyCycle *sky = add_idle<SkyCycle>("SkyCycle");
	FarmAnimal *sheep = add_animal(FarmAnimal::KIND_SHEEP, Vector3(40.0f, 0.35f, 40.0f));
	const struct {
		float snow;
		bool visible;
		float factor;
	} rows[] = { { 0.1f, false, 0.595f }, { 0.2f, true, 0.64f }, { 1.0f, true, 1.0f }, { 1.6f, true, 1.0f }, { -0.3f, false, 0.55f } };
	for (const auto &row : rows) {
		sky->snow_amount = row.snow;
		tree_->step(1);
		EXPECT_EQ(sheep->snow_cap->is_visible(), row.visible) << row.snow;
		EXPECT_TRUE(sheep->snow_cap->get_scale().is_equal_approx(sheep->snow_cap_base_scale * row.factor)) << row.snow;
	}
	// Without a sky the last snow amount holds.
	sky->snow_amount = 0.8f;
	// This frame hands 0.8 to the animal before the sky goes; the next one has to do without the
	// freed sky.
	tree_->step(1);
	memdelete(sky);
	tree_->step(1);
	EXPECT_FLOAT_EQ(sheep->snow_amount, 0.8f);
	EXPECT_TRUE(sheep->snow_cap->is_visible());
}

TEST_F(FarmAnimalTest, ColdBreathPuffsInDeepNightOrSnow) {
	SkyCycle *sky = add_idle<SkyCycle>("SkyCycle");
	FarmAnimal *cow = add_animal(FarmAnimal::KIND_COW, Vector3(40.0f, 0.35f, 40.0f));
	// Night factor 0.7, then 0.6.
	sky->time_of_day = 0.75f + std::asin(0.09f) / float(Math_TAU);
	ASSERT_NEAR(sky->get_night_factor(), 0.7f, 1e-3f);
	tree_->step(1);
	EXPECT_EQ(cow->cold_breath->_standin_get_restart_count(), 1u) << "the first cold frame puffs";
	tree_->step(599);
	const uint64_t puffs = cow->cold_breath->_standin_get_restart_count();
	EXPECT_GE(puffs, 4u);
	EXPECT_LE(puffs, 5u);
	sky->time_of_day = 0.75f + std::asin(0.08f) / float(Math_TAU);
	ASSERT_NEAR(sky->get_night_factor(), 0.6f, 1e-3f);
	// At 0.6 without snow the count must stand still for as many frames as gave several puffs
	// before.
	tree_->step(600);
	EXPECT_EQ(cow->cold_breath->_standin_get_restart_count(), puffs);
	// Snow alone is enough: the night factor is still 0.6, which has just been shown to give no
	// puffs.
	sky->snow_amount = 0.3f;
	tree_->step(600);
	EXPECT_GT(cow->cold_breath->_standin_get_restart_count(), puffs);
}

TEST_F(FarmAnimalTest, GlowTrailAfterAMushroomSpot) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	add_floor(40.0f, 40.0f, 40.0f, 40.0f, 0.2f);
	FarmAnimal *puppy = add_animal(FarmAnimal::KIND_PUPPY, Vector3(40.0f, 0.35f, 40.0f));
	puppy->update_behaviour(0.1f, 0.0f, 0.0f);
	// The trail is only created once a spot is near, so animals that never meet one carry no
	// emitter.
	EXPECT_EQ(puppy->glow_trail, nullptr);
	// The spot is about 1.12 m from the puppy on the ground: 1 m in x and 0.5 m in z.
	terrain->mushroom_spots.push_back(Vector3(41.0f, 0.3f, 40.5f));
	puppy->update_behaviour(0.1f, 0.0f, 0.0f);
	ASSERT_NE(puppy->glow_trail, nullptr);
	EXPECT_EQ(puppy->glow_trail->get_parent(), puppy);
	EXPECT_EQ(puppy->glow_trail->get_name(), StringName("AnimalShroomGlowTrail"));
	// With global coordinates the particles stay where they were emitted and form a trail behind
	// the animal instead of moving along with it.
	EXPECT_FALSE(puppy->glow_trail->get_use_local_coordinates());
	EXPECT_TRUE(puppy->glow_trail->is_emitting());
	EXPECT_EQ(puppy->glow_trail->get_amount(), 11);
	Ref<Gradient> ramp = puppy->glow_trail->get_color_ramp();
	ASSERT_TRUE(ramp.is_valid());
	EXPECT_EQ(ramp->get_point_count(), 4);
	// Away from the spot it thins to 2 over 4 s and then stops.
	terrain->mushroom_spots.clear();
	std::vector<int> amounts;
	// The limit of 45 frames, 4.5 s, ends the loop even if the trail never stops.
	for (int i = 0; i < 45 && puppy->glow_trail->is_emitting(); i++) {
		puppy->update_behaviour(0.1f, 0.0f, 0.0f);
		amounts.push_back(puppy->glow_trail->get_amount());
	}
	EXPECT_FALSE(puppy->glow_trail->is_emitting());
	EXPECT_NEAR(amounts.size() * 0.1f, 4.0f, 0.15f);
	// Sorted when read backward means that the amount never rises while the trail fades.
	EXPECT_TRUE(std::is_sorted(amounts.rbegin(), amounts.rend()));
	// The last entry comes from the frame that switched the trail off, so the final amount while
	// it still glowed is the one before.
	EXPECT_EQ(amounts[amounts.size() - 2], 2);

	// A freed terrain is let go, and the one that takes its name lights the trail again.
	terrain->get_parent()->remove_child(terrain);
	memdelete(terrain);
	puppy->update_behaviour(0.1f, 0.0f, 0.0f);
	EXPECT_FALSE(puppy->glow_trail->is_emitting());
	TerrainBuilder *replacement = add_idle<TerrainBuilder>("Terrain");
	// The puppy may have wandered during the fading, so the new spot is put where it stands now.
	replacement->mushroom_spots.push_back(puppy->get_global_position());
	puppy->update_behaviour(0.1f, 0.0f, 0.0f);
	EXPECT_TRUE(puppy->glow_trail->is_emitting());
}

TEST_F(FarmAnimalTest, BuildsNothingInTheEditor) {
	// The hint is needed only while add_animal runs, since that is when the animal enters the
	// tree. It is switched back at once so that it does not affect anything after.
	standin::set_editor_hint(true);
	FarmAnimal *animal = add_animal(FarmAnimal::KIND_COW, Vector3());
	standin::set_editor_hint(false);
	EXPECT_EQ(animal->get_child_count(), 0);
	EXPECT_FALSE(animal->is_processing());
	EXPECT_FALSE(animal->is_in_group("farm_animals"));
}

TEST_F(FarmAnimalTest, TheDirectorCountsEveryFeedingAndMarksTheNearestAnimal) {
	FarmAnimal *near = add_animal(FarmAnimal::KIND_SHEEP, Vector3(3.0f, 0.35f, 0.0f), "Near");
	add_animal(FarmAnimal::KIND_COW, Vector3(30.0f, 0.35f, 0.0f), "Far");
	// The director enters after the animals, so it has to find those already in the tree as well
	// as later ones.
	GameDirector *director = memnew(GameDirector);
	director->set_name("GameDirector");
	scene_root()->add_child(director);
	director->apply_daily_serial("2;6,0,3");
	tree_->step(2);
	near->interact(Vector3());
	// Only the middle figure of the task's three changes, from 0 to 1 with one feeding; the rest
	// of the text must come back as it was given.
	EXPECT_EQ(std::string(director->get_daily_serial().utf8().get_data()), "2;6,1,3");
	// The sheep is 3 m from the origin and the cow 30 m. Being in the middle of its meal does not
	// rule the sheep out as the target.
	EXPECT_EQ(director->find_task_target(6), near);
}
