#include "kit/random.h"
#include "props/cabin_sign.h"
#include "props/scene_reach.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

using namespace godot;

class CabinSignTest : public WildlifeTest {
protected:
	CabinSign *sign = nullptr;

	CabinSign *add_sign() {
		sign = memnew(CabinSign);
		sign->set_name("CabinSign");
		sign->set_position(Vector3(15.7f, 0.35f, 15.1f));
		scene_root()->add_child(sign);
		return sign;
	}
};

TEST_F(CabinSignTest, TheKnockIsTwoThumpsWithSilenceBetweenAndAfter) {
	const Ref<AudioStreamWAV> knock = CabinSign::make_knock_sound();
	ASSERT_TRUE(knock.is_valid());
	EXPECT_EQ(clip_length(knock), 13230);
	EXPECT_EQ(knock->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	EXPECT_EQ(knock->get_format(), AudioStreamWAV::FORMAT_16_BITS);
	EXPECT_EQ(knock->get_mix_rate(), 22050);
	EXPECT_FALSE(knock->is_stereo());
	EXPECT_EQ(knock->get_data(), CabinSign::make_knock_sound()->get_data());

	struct Span {
		int from;
		int to;
		bool silent;
	};
	// The thumps at 0 s and at sample int(22050 · 0.17) = 3748, 3528 samples each.
	const Span spans[] = { { 0, 3527, false }, { 3528, 3747, true }, { 3748, 7275, false }, { 7276, 13229, true } };
	for (const Span &span : spans) {
		int peak = 0;
		for (int i = span.from; i <= span.to; i++) {
			peak = std::max(peak, std::abs(int(clip_sample_at(knock, i))));
		}
		if (span.silent) {
			EXPECT_EQ(peak, 0) << span.from;
		} else {
			// 0.55 of full scale in the tone, with a little noise on top, never past 15000.
			EXPECT_GT(peak, 6000) << span.from;
			EXPECT_LE(peak, 15000) << span.from;
		}
	}
	// The same falling tone in both thumps; only the noise, drawn on from one generator, differs.
	int differing = 0;
	for (int j = 0; j < 3528; j++) {
		const int gap = std::abs(int(clip_sample_at(knock, j)) - int(clip_sample_at(knock, 3748 + j)));
		EXPECT_LE(gap, 5300) << j;
		differing += gap > 0;
	}
	EXPECT_GT(differing, 1000);
	// The first sample is the noise alone: (u − 0.5) · 0.35 of the generator's first draw, times 15000.
	std::mt19937 reference(CabinSign::KNOCK_SEED);
	const float u = rand_unit_from_bits(static_cast<uint32_t>(reference()));
	EXPECT_EQ(clip_sample_at(knock, 0), static_cast<int16_t>((u - 0.5f) * 0.35f * 15000.0f));
}

TEST_F(CabinSignTest, EachKnockSwingsTheRingPlaysTheSoundAndGetsAnAnswer) {
	// The director sits elsewhere in the tree: the sign searches from the root.
	Node *elsewhere = memnew(Node);
	scene_root()->add_child(elsewhere);
	director = add_director_probe(elsewhere);
	add_sign();
	step(1);
	EXPECT_TRUE(sign->is_in_group("interactables"));
	EXPECT_EQ(String(sign->call("get_prompt")), String::utf8("按 E 叩一叩门"));
	EXPECT_EQ(Vector3(sign->call("get_interact_pos")), Vector3(15.7f, 0.35f, 15.1f));
	EXPECT_FLOAT_EQ(float(sign->call("get_interact_distance")), 1.9f);
	EXPECT_FALSE(bool(sign->call("requires_line_of_sight")));
	EXPECT_FALSE(sign->is_knocking());

	sign->call("interact", Vector3(15, 0.35f, 17));
	EXPECT_EQ(sign->get_knocks(), 1);
	EXPECT_TRUE(sign->is_knocking());
	EXPECT_TRUE(sign->knock_player->is_playing());
	ASSERT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(director->hints[0].first, String::utf8("笃、笃 · 门里像有人应了一声"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 2.6f);

	// A second press halfway through starts the swing and the sound again from the top.
	step(21);
	EXPECT_NEAR(sign->knock_timer, 0.7f - 21.0f / 60.0f, 1e-5f);
	const float idle = 0.01f * std::sin(0.9f * sign->time);
	const float swing = 0.35f * sign->knock_timer * std::sin(34.0f * sign->knock_timer);
	EXPECT_NEAR(sign->knocker->get_rotation().x, idle + swing, 1e-6f);
	sign->interact(Vector3());
	EXPECT_EQ(sign->knock_timer, 0.7f);
	EXPECT_EQ(sign->get_knocks(), 2);
	EXPECT_NEAR(sign->knock_player->get_playback_position(), 0.0f, 1e-3f);
	EXPECT_EQ(director->hints.size(), 2u);

	// Knocking lasts 0.7 s, then only the idle sway is left.
	step(41);
	EXPECT_TRUE(sign->is_knocking());
	step(2);
	EXPECT_FALSE(sign->is_knocking());
	EXPECT_EQ(sign->knock_timer, 0.0f);
	EXPECT_NEAR(sign->knocker->get_rotation().x, 0.01f * std::sin(0.9f * sign->time), 1e-6f);
}

TEST_F(CabinSignTest, TheBoardReadsItsNameAndSnowSettlesOnItAboveAThird) {
	add_sign();
	step(2);
	Label3D *text = Object::cast_to<Label3D>(sign->get_node_or_null(NodePath("SignText")));
	ASSERT_NE(text, nullptr);
	EXPECT_EQ(text->get_text(), String::utf8("棠 溪"));
	EXPECT_EQ(text->get_text().length(), 3);
	EXPECT_EQ(text->get_billboard_mode(), BaseMaterial3D::BILLBOARD_DISABLED);
	EXPECT_EQ(text->get_font_size(), 56);
	EXPECT_FLOAT_EQ(sign->knock_player->get_unit_size(), 3.0f);
	EXPECT_FLOAT_EQ(sign->knock_player->get_max_distance(), 12.0f);
	EXPECT_EQ(sign->knock_player->get_stream(), Ref<AudioStream>(sign->knock_sound));

	// No sky yet: the strip stays hidden and the sky is looked for every frame until it comes.
	EXPECT_FALSE(sign->snow_cap->is_visible());
	add_sky();
	struct Case {
		float snow;
		bool strip;
	};
	const Case cases[] = { { 0.36f, true }, { 0.35f, false }, { 1.0f, true }, { 0.0f, false } };
	for (const Case &c : cases) {
		sky->snow_amount = c.snow;
		step(1);
		EXPECT_EQ(sign->snow_cap->is_visible(), c.strip) << c.snow;
	}
}

TEST_F(CabinSignTest, TheMainSceneHangsTheSignOnTheFrontWallBesideTheDoor) {
	const ScenePlacement placed = main_scene_placement<CabinSign>("CabinSign");
	ASSERT_TRUE(placed.found);
	// The door stands at (12, 0.37, 11.265) at the back of its alcove, which opens in the front wall from
	// x 10.9 to 13.1; the wall's outer face is at z 11.725. The board hangs with its back on that face right
	// of the alcove, 2.27 m above the floor with its knocker 1.2 m lower, between the alcove and the right
	// window's shutter frame (from x 13.925).
	EXPECT_NEAR(placed.position.y, 0.35f + 1.2f, 0.005f);
	EXPECT_NEAR(placed.position.z - 0.0725f, 11.725f, 0.005f);
	EXPECT_GT(placed.position.x - 0.44f, 13.0f);
	EXPECT_LT(placed.position.x + 0.44f, 13.925f);
	// The cabin front is crowded by design: the door, the right shutter and the porch lights, whose places
	// the cabin's dressing gives, stand nearer than the spacing kept elsewhere. The player's scan takes the
	// nearest usable in reach, so each answers where it stands; nothing else may come nearer.
	std::vector<std::string> near;
	for (const std::string &entry : usables_too_close("CabinSign")) {
		near.push_back(entry.substr(0, entry.find(' ')));
	}
	std::sort(near.begin(), near.end());
	EXPECT_EQ(near, (std::vector<std::string>{ "Homestead/CabinDoor", "Homestead/ShutterFR", "PorchLights" }));
}
