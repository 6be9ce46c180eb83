/*
 * Checks a field of two squirrels: how they are built, how they hop between spots and how they
 * hide from the player. Each squirrel has its own state, timers and three spots, while the chatter
 * player belongs to the field. The tests count frames against the timers, so the numbers of steps
 * follow from a frame time of 1/60 s. A frightened squirrel goes from idle to fleeing to hidden,
 * and returns to idle only when the player is far enough from its home.
 */
#include "entities/squirrel_field.h"
#include "wildlife_test_support.h"
#include "world/footprint_manager.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/decal.hpp>

#include <cmath>

using namespace godot;

class SquirrelFieldTest : public WildlifeTest {
protected:
	SquirrelField *field = nullptr;

	SquirrelField *add_field() {
		field = memnew(SquirrelField);
		field->set_name("SquirrelField");
		scene_root()->add_child(field);
		return field;
	}
	// Returns a reference into the field's own list, so checks read the live state after each
	// step.
	SquirrelField::Squirrel &squirrel(int p_index) { return field->squirrels[p_index]; }
	Node3D *root_of(int p_index) { return squirrel(p_index).root.get(); }
};

TEST_F(SquirrelFieldTest, BuildsTwoSquirrelsWithTheirSpotsAndChatter) {
	add_field();
	ASSERT_EQ(field->get_squirrel_count(), 2);
	EXPECT_EQ(field->get_hidden_count(), 0);
	EXPECT_EQ(root_of(0)->get_name(), StringName("Squirrel0"));
	EXPECT_EQ(root_of(1)->get_name(), StringName("Squirrel1"));
	// Without a terrain the homes keep their given heights.
	EXPECT_EQ(squirrel(0).home, Vector3(-2.6f, 0, -18.5f));
	EXPECT_EQ(root_of(1)->get_global_position(), Vector3(6.2f, 0, -16.0f));

	const struct {
		int index;
		float wait, phase, base;
		float radii[3];
	} cases[] = {
		{ 0, 1.42f, 0.66f, 2.52f, { 2.51f, 2.68f, 1.45f } },
		{ 1, 1.64f, 1.32f, 1.44f, { 2.22f, 2.39f, 2.56f } },
	};
	for (const auto &row : cases) {
		const SquirrelField::Squirrel &s = squirrel(row.index);
		EXPECT_NEAR(s.wait_timer, row.wait, 1e-5f);
		EXPECT_NEAR(s.phase, row.phase, 1e-5f);
		for (int k = 0; k < 3; k++) {
			const Vector3 off = s.spots[k] - s.home;
			EXPECT_NEAR(Vector2(off.x, off.z).length(), row.radii[k], 1e-4f) << row.index << " spot " << k;
			// Spot k lies at the base angle plus k thirds of a turn. atan2 may differ from that
			// sum by whole turns, and remainder folds the difference into -π to π, so equal
			// directions compare as zero.
			const float angle = std::remainder(std::atan2(off.z, off.x) - row.base - k * static_cast<float>(Math_TAU) / 3.0f, static_cast<float>(Math_TAU));
			EXPECT_NEAR(angle, 0.0f, 1e-4f) << row.index << " spot " << k;
		}
	}

	const AudioStreamPlayer3D *voice = Object::cast_to<AudioStreamPlayer3D>(field->get_node_or_null(NodePath("SquirrelVoice")));
	ASSERT_NE(voice, nullptr);
	EXPECT_FLOAT_EQ(voice->get_volume_db(), -14.0f);
	EXPECT_FLOAT_EQ(voice->get_max_distance(), 30.0f);
	const Ref<AudioStreamWAV> chatter = field->voice_stream;
	ASSERT_EQ(clip_length(chatter), 7497);
	EXPECT_EQ(chatter->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	// The peak is taken over the whole clip; its two limits catch a change in loudness either way.
	int loudest = 0;
	for (int64_t i = 0; i < 7497; i++) {
		loudest = std::max(loudest, std::abs(static_cast<int>(clip_sample_at(chatter, i))));
	}
	EXPECT_GT(loudest, 5000);
	EXPECT_LT(loudest, 5600);
	// Between chirps only the faint noise is left.
	EXPECT_LE(std::abs(clip_sample_at(chatter, 1500)), 120);
}

TEST_F(SquirrelFieldTest, FirstHopGoesToSpotOneAndLeavesAPawPair) {
	FootprintManager *prints = memnew(FootprintManager);
	scene_root()->add_child(prints);
	add_field();
	// Squirrel 0 waits 1.42 s; the hop begins that frame and moves from the next.
	step(85);
	EXPECT_EQ(squirrel(0).state, SquirrelField::STATE_IDLE);
	step(1);
	ASSERT_EQ(squirrel(0).state, SquirrelField::STATE_HOP);
	EXPECT_EQ(squirrel(0).spot_index, 1);
	EXPECT_NEAR(squirrel(0).move_duration, 0.5496f, 1e-4f);
	EXPECT_EQ(squirrel(0).move_to, squirrel(0).spots[1]);

	float highest = 0.0f;
	// Stepping frame by frame stops exactly on arrival, before the new wait has begun to run down.
	while (squirrel(0).state == SquirrelField::STATE_HOP) {
		step(1);
		highest = std::fmax(highest, root_of(0)->get_global_position().y);
	}
	EXPECT_EQ(squirrel(0).state, SquirrelField::STATE_IDLE);
	EXPECT_LE(highest, 0.22f + 1e-5f);
	EXPECT_GT(highest, 0.2f);
	EXPECT_TRUE(root_of(0)->get_global_position().is_equal_approx(squirrel(0).spots[1]));
	EXPECT_GE(squirrel(0).wait_timer, 1.2f);
	EXPECT_LT(squirrel(0).wait_timer, 2.992f);
	ASSERT_GE(prints->get_active_count(), 2);
	// The pair fills the last two slots of the ring, so both indices step back from next_slot with
	// POOL_SIZE added to stay positive.
	const int last = (prints->next_slot + FootprintManager::POOL_SIZE - 1) % FootprintManager::POOL_SIZE;
	const Decal *b = prints->slots[last].decal;
	const Decal *a = prints->slots[(last + FootprintManager::POOL_SIZE - 1) % FootprintManager::POOL_SIZE].decal;
	EXPECT_EQ(a->get_texture(Decal::TEXTURE_ALBEDO), prints->textures[FootprintManager::TYPE_PAW]);
	EXPECT_NEAR(a->get_global_position().distance_to(b->get_global_position()), 0.07f, 1e-4f);
}

TEST_F(SquirrelFieldTest, NearPlayerSendsItHomeToHideUntilTheyAreFarEnough) {
	// The player stands 5.5 m and then 5.4 m west of squirrel 0, far from squirrel 1.
	add_player(Vector3(-2.6f - 5.5f, 0, -18.5f));
	add_field();
	step(1);
	EXPECT_EQ(squirrel(0).state, SquirrelField::STATE_IDLE);
	// 5.5 m left it idle; ten centimetres closer starts the flight, while squirrel 1 is too far
	// away to react.
	player->set_position(Vector3(-2.6f - 5.4f, 0, -18.5f));
	step(1);
	ASSERT_EQ(squirrel(0).state, SquirrelField::STATE_FLEE);
	EXPECT_EQ(squirrel(1).state, SquirrelField::STATE_IDLE);
	const AudioStreamPlayer3D *voice = field->voice_player;
	EXPECT_TRUE(voice->is_playing());
	EXPECT_FLOAT_EQ(voice->get_volume_db(), -12.0f);
	EXPECT_GE(voice->get_pitch_scale(), 1.0f);
	EXPECT_LE(voice->get_pitch_scale(), 1.1782f + 1e-6f);
	EXPECT_TRUE(voice->get_global_position().is_equal_approx(squirrel(0).home + Vector3(0, 0.4f, 0)));

	// Run home (0.8 s), squashing from t 0.72, then hidden.
	step(40);
	EXPECT_EQ(squirrel(0).state, SquirrelField::STATE_FLEE);
	EXPECT_LT(root_of(0)->get_scale().y, 1.0f);
	EXPECT_GE(root_of(0)->get_scale().y, 0.15f);
	step(8);
	ASSERT_EQ(squirrel(0).state, SquirrelField::STATE_HIDDEN);
	EXPECT_EQ(field->get_hidden_count(), 1);
	EXPECT_FALSE(root_of(0)->is_visible());
	// The squash has to be undone on hiding, or the squirrel would come out flattened.
	EXPECT_EQ(root_of(0)->get_scale(), Vector3(1, 1, 1));
	EXPECT_GE(squirrel(0).hide_timer, 5.9f);
	EXPECT_LT(squirrel(0).hide_timer, 10.99f);

	// Still 5.4 m from home: it waits 1.2 s more each time; at 7 m it comes out.
	step(11 * 60);
	EXPECT_EQ(squirrel(0).state, SquirrelField::STATE_HIDDEN);
	EXPECT_LE(squirrel(0).hide_timer, 1.2f);
	player->set_position(Vector3(-2.6f - 7.0f, 0, -18.5f));
	// 80 frames are 1.33 s, enough for one more wait of 1.2 s to end. Leaving the loop on the very
	// frame it comes out lets the fresh 0.8 s wait be read before it counts down.
	for (int frame = 0; frame < 80 && squirrel(0).state == SquirrelField::STATE_HIDDEN; frame++) {
		step(1);
	}
	EXPECT_EQ(squirrel(0).state, SquirrelField::STATE_IDLE);
	EXPECT_FLOAT_EQ(squirrel(0).wait_timer, 0.8f);
	EXPECT_TRUE(root_of(0)->is_visible());
	EXPECT_EQ(root_of(0)->get_global_position(), squirrel(0).home);
	EXPECT_EQ(field->get_hidden_count(), 0);
}
