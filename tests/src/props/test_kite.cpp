/*
 * Flies a kite prop through launch, flight, loss by distance and reeling in, then checks its
 * static geometry and sound helpers alone. Pressing E toggles the flight, while the position, the
 * string and the distance check are brought up to date by stepping frames. The director probe
 * records events and hints, which is how a silent landing is told from one the player asked for.
 */
#include "props/kite.h"
#include "props/workshop_prop_fixture.h"
#include "wildlife_test_support.h"

using namespace godot;

TEST_F(WorkshopPropTest, TheKiteLiesOnTheGrassAndFliesOnItsString) {
	add_player(Vector3(0, 0, 0), false);
	hold_still(player);
	director = add_director_probe(scene_root());
	Kite *kite = add_prop<Kite>("Kite", Vector3(0, 0, 0));
	step(1);
	EXPECT_FALSE(kite->get_flying());
	EXPECT_TRUE(kite->get_flutter_ready());
	EXPECT_TRUE(kite->get_kite_pos().is_equal_approx(Vector3(0, 0.25f, 0)));
	// At rest the body is pitched 1.35 rad, a little short of a quarter turn, so it lies almost
	// flat.
	EXPECT_TRUE(kite->kite_body->get_rotation().is_equal_approx(Vector3(1.35f, 0, 0)));
	EXPECT_EQ(kite->get_prompt(), String::utf8("按 E 放风筝"));

	kite->interact(Vector3());
	EXPECT_EQ(director->count("on_kite_launched"), 1);
	ASSERT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(director->hints[0].first, String::utf8("风筝升起来了 · 再按 E 收线"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 2.8f);
	// The launch is announced at once, but the pose is compared after a frame, using the anim_time
	// that frame left behind.
	step(1);
	EXPECT_TRUE(kite->get_kite_pos().is_equal_approx(Kite::flight_point(Vector3(), kite->anim_time)));
	EXPECT_TRUE(kite->kite_string->is_visible());
	EXPECT_TRUE(kite->flutter_voice->is_playing());
	const Vector3 hand(0, 1.2f, 0);
	// The string is a unit-long mesh stretched along z, so its z scale must equal the distance
	// from the hand, 1.2 m above the player, to the kite.
	EXPECT_NEAR(kite->kite_string->get_global_transform().basis.get_scale().z, hand.distance_to(kite->get_kite_pos()), 1e-4f);

	// Up to 18 m away the kite stays up; beyond, it comes down without a word.
	player->set_global_position(Vector3(18.0f, 0, 0));
	step(1);
	EXPECT_TRUE(kite->get_flying());
	player->set_global_position(Vector3(18.01f, 0, 0));
	step(2);
	EXPECT_FALSE(kite->get_flying());
	EXPECT_FALSE(kite->kite_string->is_visible());
	EXPECT_FALSE(kite->flutter_voice->is_playing());
	EXPECT_EQ(director->hints.size(), 1u);

	// The player is still out of range, but no frame runs between the two presses, so the distance
	// check cannot end this flight before the second press reels it in.
	kite->interact(Vector3());
	kite->interact(Vector3());
	EXPECT_EQ(director->count("on_kite_launched"), 2);
	EXPECT_EQ(director->hints.back().first, String::utf8("风筝收回草地"));
}

TEST_F(WorkshopPropTest, TheKiteStringStretchesFromHandToKiteEvenStraightUp) {
	EXPECT_TRUE(Kite::flight_point(Vector3(), 0.0f).is_equal_approx(Vector3(0, 8.5f, 1.4f)));
	// The vertical rows run the string parallel to the up axis, where a basis built from a fixed
	// up vector breaks down. With the hand on the kite there is no direction at all, yet the basis
	// must stay finite.
	const struct {
		const char *name;
		Vector3 hand, kite;
	} cases[] = {
		{ "at t = 0 from the spot", Vector3(0, 1.2f, 0), Vector3(0, 8.5f, 1.4f) },
		{ "straight above", Vector3(2, 1.2f, 3), Vector3(2, 9.0f, 3) },
		{ "hand on the kite", Vector3(1, 1, 1), Vector3(1, 1, 1) },
		{ "straight below", Vector3(0, 9, 0), Vector3(0, 1, 0) },
	};
	for (const auto &row : cases) {
		const Transform3D string = Kite::string_transform(row.hand, row.kite);
		const float length = row.hand.distance_to(row.kite);
		EXPECT_TRUE(string.origin.is_equal_approx((row.hand + row.kite) * 0.5f)) << row.name;
		EXPECT_TRUE(string.basis.is_finite()) << row.name;
		EXPECT_NEAR(string.basis.get_column(2).length(), length, 1e-4f) << row.name;
		if (length > 0.01f) {
			// The box's z runs along the string, so its ends sit on the hand and the kite.
			const Vector3 end = string.xform(Vector3(0, 0, 0.5f));
			EXPECT_TRUE(end.is_equal_approx(row.hand) || end.is_equal_approx(row.kite)) << row.name;
		}
	}
	// The offset is 7.3 m up and 1.4 m along z, so the length is sqrt(53.29 + 1.96), about 7.43.
	EXPECT_NEAR(Kite::string_transform(Vector3(0, 1.2f, 0), Vector3(0, 8.5f, 1.4f)).basis.get_column(2).length(), 7.43f, 0.01f);

	const Ref<AudioStreamWAV> flutter = Kite::make_flutter_stream();
	ASSERT_EQ(clip_length(flutter), 44100);
	EXPECT_EQ(flutter->get_loop_mode(), AudioStreamWAV::LOOP_FORWARD);
	EXPECT_EQ(flutter->get_loop_end(), 44100);
	EXPECT_EQ(clip_sample_at(flutter, 0), 0);
	// The peak bounds keep the loop quiet without letting it be silent.
	EXPECT_LT(clip_peak(flutter), 1000);
	EXPECT_GT(clip_peak(flutter), 100);
}
