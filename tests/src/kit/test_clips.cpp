#include "test_support.h"
#include "wildlife_test_support.h"

#include "kit/clips.h"
#include "props/camp_guitar.h"
#include "props/music_box.h"
#include "world/ambience.h"

#include <godot_cpp/classes/audio_stream.hpp>
#include <godot_cpp/classes/audio_stream_mp3.hpp>
#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/string.hpp>

#include <standin/harness.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

using namespace godot;

namespace {

// Six samples with silence, both signs and values near the limits; as a mono file they make 12
// bytes of sound data.
std::vector<int16_t> short_clip() {
	return { 0, 1200, -1200, 32000, -32000, 7 };
}

} // namespace

class SoundClipsTest : public GameTest {
protected:
	// Sound files go into a fresh game folder of this test's own, mapped to res://.
	const std::string &game_dir() {
		if (game_dir_.empty()) {
			game_dir_ = temp_dir();
		}
		return game_dir_;
	}

	std::filesystem::path audio_dir() {
		return std::filesystem::path(game_dir()) / "assets" / "audio";
	}

	void add_sound_file(const std::string &p_name, const std::string &p_bytes) {
		// The name is taken as UTF-8, because a plain narrow path may be read in the system's own
		// code page and spoil a non-ASCII name.
		write_file(audio_dir() / std::filesystem::u8path(p_name), p_bytes);
	}

	void use_sound_folder() {
		// Creates the folder even when a test has added no file; a folder that is already there is
		// left as it is.
		std::filesystem::create_directories(audio_dir());
		use_res_dir(game_dir());
	}

private:
	std::string game_dir_;
};

TEST_F(SoundClipsTest, ConversionFormsAndTheirBytes) {
	// The forms differ in where they clamp. SCALED multiplies first and clamps the product, so -4
	// at gain 10000 is -40000 and ends at -32000. UNIT clamps x to ±1 first, so the gain is the
	// loudest value it can give: -3 at 9000 gives -9000. FULL takes no gain, and its cases carry 0
	// there.
	enum Form {
		SCALED,
		UNIT,
		FULL,
	};
	struct Case {
		Form form;
		float x;
		float gain;
		int16_t expected;
		uint8_t low;
		uint8_t high;
	};
	// The last two columns are the sample's low and high byte. 2500 is 0x09C4, stored as C4 09;
	// -2999 is 0xF449 in two's complement, stored as 49 F4.
	const Case cases[] = {
		// Scaled clamp to ±32000, then truncation toward zero.
		{ SCALED, -40000.0f, 1.0f, -32000, 0x00, 0x83 },
		{ SCALED, 40000.0f, 1.0f, 32000, 0x00, 0x7D },
		{ SCALED, -4.0f, 10000.0f, -32000, 0x00, 0x83 },
		{ SCALED, -1.9f, 1.0f, -1, 0xFF, 0xFF },
		{ SCALED, 1.9f, 1.0f, 1, 0x01, 0x00 },
		{ SCALED, 0.25f, 10000.0f, 2500, 0xC4, 0x09 },
		{ SCALED, std::numeric_limits<float>::infinity(), 1.0f, 32000, 0x00, 0x7D },
		// Unit clamp, then times the gain and truncated.
		{ UNIT, -3.0f, 9000.0f, -9000, 0xD8, 0xDC },
		{ UNIT, 0.5f, 9000.0f, 4500, 0x94, 0x11 },
		{ UNIT, 1.0f, 9000.0f, 9000, 0x28, 0x23 },
		{ UNIT, -0.33333f, 9000.0f, -2999, 0x49, 0xF4 },
		{ UNIT, 2.0f, 30000.0f, 30000, 0x30, 0x75 },
		// Rounded full scale: halves away from zero, clamped to the 16-bit range.
		{ FULL, 1.0f, 0.0f, 32767, 0xFF, 0x7F },
		{ FULL, -1.0f, 0.0f, -32767, 0x01, 0x80 },
		{ FULL, 1.2f, 0.0f, 32767, 0xFF, 0x7F },
		{ FULL, -1.2f, 0.0f, -32768, 0x00, 0x80 },
		{ FULL, 0.0f, 0.0f, 0, 0x00, 0x00 },
		// x·32767 is exactly 0.5 and 2.5 for these x: a round-half-to-even would give 0 and 2.
		{ FULL, 0x1.0002p-16f, 0.0f, 1, 0x01, 0x00 },
		{ FULL, -0x1.0002p-16f, 0.0f, -1, 0xFF, 0xFF },
		{ FULL, 0x1.40028p-14f, 0.0f, 3, 0x03, 0x00 },
		{ FULL, -0x1.40028p-14f, 0.0f, -3, 0xFD, 0xFF },
	};
	for (const Case &c : cases) {
		const char *name = c.form == SCALED ? "scaled clamp" : (c.form == UNIT ? "unit clamp" : "full scale");
		SCOPED_TRACE(std::string(name) + " x = " + std::to_string(c.x) + " gain " + std::to_string(c.gain));
		int16_t s = 0;
		switch (c.form) {
			case SCALED:
				s = sample_scaled_clamp(c.x, c.gain);
				break;
			case UNIT:
				s = sample_unit_clamp(c.x, c.gain);
				break;
			case FULL:
				s = sample_full_scale(c.x);
				break;
		}
		EXPECT_EQ(s, c.expected);

		// Two frames with the second one written: the first must stay zero, which shows that frame
		// 1 starts at byte 2 and not at byte 1.
		PackedByteArray data = make_clip_data(2);
		write_clip_sample(data, 1, s);
		ASSERT_EQ(data.size(), 4);
		EXPECT_EQ(data[0], 0);
		EXPECT_EQ(data[1], 0);
		EXPECT_EQ(data[2], c.low);
		EXPECT_EQ(data[3], c.high);
	}
}

TEST_F(SoundClipsTest, NotANumberBecomesSilence) {
	// NaN fails every ordered comparison, so a clamp built from comparisons can let it through,
	// and converting it to an integer is undefined in C++. Each form therefore has to turn it into
	// 0.
	const float nan = std::numeric_limits<float>::quiet_NaN();
	EXPECT_EQ(sample_scaled_clamp(nan, 1000.0f), 0);
	EXPECT_EQ(sample_unit_clamp(nan, 9000.0f), 0);
	EXPECT_EQ(sample_full_scale(nan), 0);
}

TEST_F(SoundClipsTest, ClipDataHoldsTwoBytesPerFrameLowByteFirst) {
	constexpr int64_t frames = 7056; // 0.32 s
	PackedByteArray data = make_clip_data(frames);
	ASSERT_EQ(data.size(), 2 * frames);
	EXPECT_EQ(clip_frame_count(data), frames);
	for (int64_t i = 0; i < data.size(); i++) {
		ASSERT_EQ(data[i], 0) << "byte " << i;
	}

	write_clip_sample(data, 0, 0x1234);
	// -2 is 0xFFFE in two's complement, so its bytes are FE FF.
	write_clip_sample(data, 1, -2);
	write_clip_sample(data, frames - 1, 0x7F01);
	EXPECT_EQ(data[0], 0x34);
	EXPECT_EQ(data[1], 0x12);
	EXPECT_EQ(data[2], 0xFE);
	EXPECT_EQ(data[3], 0xFF);
	EXPECT_EQ(data[2 * frames - 2], 0x01);
	EXPECT_EQ(data[2 * frames - 1], 0x7F);

	// Frames outside the clip are ignored, neither growing the data nor touching its ends.
	write_clip_sample(data, frames, 0x5555);
	write_clip_sample(data, -1, 0x5555);
	ASSERT_EQ(data.size(), 2 * frames);
	EXPECT_EQ(data[0], 0x34);
	EXPECT_EQ(data[2 * frames - 1], 0x7F);

	// A count of zero or less gives empty data, so a length that comes out negative does not turn
	// into a huge allocation.
	EXPECT_EQ(make_clip_data(0).size(), 0);
	EXPECT_EQ(make_clip_data(-5).size(), 0);
}

TEST_F(SoundClipsTest, OneShotAndLoopingStreams) {
	struct Case {
		bool looping;
		int64_t frames;
	};
	const Case cases[] = {
		{ false, 1984 },
		{ false, 7056 },
		{ true, 44100 },
		{ true, 48510 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.looping ? "looping" : "one-shot") + " clip of " + std::to_string(c.frames) + " frames");
		PackedByteArray data = make_clip_data(c.frames);
		// One sample that is not zero, so the comparison of the data below is not between two
		// stretches of silence.
		write_clip_sample(data, c.frames / 2, 1234);
		const Ref<AudioStreamWAV> stream = make_clip_stream(data, c.looping);
		ASSERT_TRUE(stream.is_valid());
		EXPECT_EQ(stream->get_format(), AudioStreamWAV::FORMAT_16_BITS);
		EXPECT_EQ(stream->get_mix_rate(), 22050);
		EXPECT_FALSE(stream->is_stereo());
		EXPECT_TRUE(stream->get_data() == data);
		// Length counts frames, not bytes: 48510 frames are 97020 bytes and last 2.2 s.
		EXPECT_NEAR(stream->get_length(), static_cast<double>(c.frames) / 22050.0, 1e-9);
		if (c.looping) {
			EXPECT_EQ(stream->get_loop_mode(), AudioStreamWAV::LOOP_FORWARD);
			EXPECT_EQ(stream->get_loop_begin(), 0);
			// The loop end is given in frames as well. The byte count would be twice as large and
			// lie past the end of the sound.
			EXPECT_EQ(stream->get_loop_end(), c.frames);
		} else {
			EXPECT_EQ(stream->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
		}
	}

	PackedByteArray data = make_clip_data(100);
	// Both temporaries live until the comparison is done, so equal pointers could not come from
	// freed memory being used again.
	EXPECT_NE(make_clip_stream(data, false).ptr(), make_clip_stream(data, false).ptr()) << "every clip gets its own stream";
}

TEST_F(SoundClipsTest, ANormalizedClipPeaksAtItsLevelAndFadesIntoItsEnd) {
	// Joins each pair of bytes back into a signed sample, widened to int so that it compares
	// directly with the expected lists.
	auto samples = [](const Ref<AudioStreamWAV> &p_clip) {
		const PackedByteArray data = p_clip->get_data();
		std::vector<int> out;
		for (int64_t i = 0; i + 1 < data.size(); i += 2) {
			out.push_back(static_cast<int16_t>(static_cast<uint16_t>(data[i]) | (static_cast<uint16_t>(data[i + 1]) << 8)));
		}
		return out;
	};
	struct Case {
		const char *what;
		std::vector<float> mix;
		float level;
		int fade;
		std::vector<int> expected;
	};
	// The gain is level * 32000 / peak. In the first case that is 23040 / 2 = 11520, so 0.5
	// becomes 5760. A fade of 4 over six samples scales the last four by 4/4, 3/4, 2/4 and 1/4, so
	// the final sample is quiet but not zero. The tiny mix shows a peak floor of 0.0001: 0.00005 /
	// 0.0001 * 32000 = 16000, where its own peak would have given 32000.
	const Case cases[] = {
		{ "the loudest sample, of either sign, sets the gain", { 0.0f, 0.5f, -2.0f, 0.25f }, 0.72f, 0, { 0, 5760, -23040, 2880 } },
		{ "the fade starts after the sample that keeps full level", { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f }, 0.5f, 4, { 16000, 16000, 16000, 12000, 8000, 4000 } },
		{ "a silent mix stays silent instead of dividing by zero", { 0.0f, 0.0f, 0.0f }, 0.72f, 2, { 0, 0, 0 } },
		{ "a tiny mix is not blown up past the floor of the peak", { 0.00005f, -0.00005f }, 1.0f, 0, { 16000, -16000 } },
	};
	for (const Case &c : cases) {
		const Ref<AudioStreamWAV> clip = make_normalized_clip(c.mix, c.level, c.fade, true);
		EXPECT_EQ(samples(clip), c.expected) << c.what;
		EXPECT_EQ(clip->get_loop_mode(), AudioStreamWAV::LOOP_FORWARD) << c.what;
		EXPECT_EQ(clip->get_loop_end(), static_cast<int32_t>(c.mix.size())) << c.what;
	}
	EXPECT_EQ(make_normalized_clip({ 1.0f }, 0.5f, 0, false)->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
}

TEST_F(SoundClipsTest, AudioAssetPath) {
	EXPECT_EQ(audio_asset_path("stream_loop.mp3"), String("res://assets/audio/stream_loop.mp3"));
	EXPECT_EQ(audio_asset_path(String::utf8("踩雪声.mp3")), String::utf8("res://assets/audio/踩雪声.mp3"));
}

TEST_F(SoundClipsTest, OptionalFilePresentAbsentOrNotAudio) {
	add_sound_file("splash.wav", wav_file_bytes(short_clip()));
	add_sound_file("broken.wav", "this is not a RIFF file at all");
	add_sound_file("not_a_sound.gdshader", "shader_type spatial;\n");
	use_sound_folder();

	const Ref<AudioStream> splash = load_optional_sound("res://assets/audio/splash.wav");
	ASSERT_TRUE(splash.is_valid());
	const AudioStreamWAV *wav = Object::cast_to<AudioStreamWAV>(splash.ptr());
	ASSERT_NE(wav, nullptr);
	EXPECT_EQ(wav->get_format(), AudioStreamWAV::FORMAT_16_BITS);
	EXPECT_EQ(wav->get_mix_rate(), 22050);
	EXPECT_FALSE(wav->is_stereo());
	EXPECT_EQ(wav->get_data().size(), static_cast<int64_t>(2 * short_clip().size()));
	// splash still holds the first stream here, so the second load can give back the same object.
	EXPECT_EQ(load_optional_sound("res://assets/audio/splash.wav").ptr(), splash.ptr()) << "the loaded file is reused from the cache";

	// A missing file is not an error: nothing is printed.
	standin::begin_capture();
	const Ref<AudioStream> missing = load_optional_sound("res://assets/audio/no_such_sound.wav");
	const standin::Captured quiet = standin::end_capture();
	EXPECT_TRUE(missing.is_null());
	EXPECT_EQ(quiet.err, "");
	EXPECT_EQ(quiet.out, "");

	// A file that exists but is no audio stream counts as missing.
	standin::begin_capture();
	const Ref<AudioStream> broken = load_optional_sound("res://assets/audio/broken.wav");
	const Ref<AudioStream> shader = load_optional_sound("res://assets/audio/not_a_sound.gdshader");
	standin::end_capture();
	EXPECT_TRUE(broken.is_null());
	EXPECT_TRUE(shader.is_null());
}

TEST_F(SoundClipsTest, OptionalFileWithANonAsciiName) {
	add_sound_file("踩雪声.wav", wav_file_bytes(short_clip()));
	use_sound_folder();
	EXPECT_TRUE(load_optional_sound(audio_asset_path(String::utf8("踩雪声.wav"))).is_valid());
}

TEST_F(SoundClipsTest, FirstOptionalFileThatGivesASound) {
	add_sound_file("second.wav", wav_file_bytes(short_clip()));
	add_sound_file("third.wav", wav_file_bytes({ 1, 2, 3, 4 }));
	add_sound_file("broken.wav", "RIFF junk");
	use_sound_folder();
	const String missing = audio_asset_path("missing.wav");
	const String broken = audio_asset_path("broken.wav");
	const String second = audio_asset_path("second.wav");
	const String third = audio_asset_path("third.wav");
	// Loaded up front and held through the test, so the pointers show which file was chosen and
	// not just that some sound came back.
	const Ref<AudioStream> second_stream = load_optional_sound(second);
	const Ref<AudioStream> third_stream = load_optional_sound(third);
	ASSERT_TRUE(second_stream.is_valid());
	ASSERT_TRUE(third_stream.is_valid());

	standin::begin_capture();
	EXPECT_EQ(load_first_optional_sound({ missing, second, third }).ptr(), second_stream.ptr());
	EXPECT_EQ(load_first_optional_sound({ third, second }).ptr(), third_stream.ptr()) << "the caller's order decides";
	EXPECT_EQ(load_first_optional_sound({ broken, third }).ptr(), third_stream.ptr()) << "a file that is no sound is skipped";
	EXPECT_TRUE(load_first_optional_sound({ missing, broken }).is_null());
	// An empty list has nothing to try and gives a null stream, just as a list of failures does.
	EXPECT_TRUE(load_first_optional_sound({}).is_null());
	standin::end_capture();
}

TEST_F(SoundClipsTest, AHingedPartOpensWithItsOwnCreakElseTheSharedOne) {
	add_sound_file("chest_open.wav", wav_file_bytes(short_clip()));
	add_sound_file("wood_creak_open.wav", wav_file_bytes({ 1, 2, 3, 4 }));
	use_sound_folder();
	const Ref<AudioStream> own = load_optional_sound(audio_asset_path("chest_open.wav"));
	const Ref<AudioStream> shared = load_optional_sound(audio_asset_path("wood_creak_open.wav"));
	ASSERT_TRUE(own.is_valid());
	ASSERT_TRUE(shared.is_valid());

	EXPECT_EQ(load_open_creak("chest_open.wav").ptr(), own.ptr());
	EXPECT_EQ(load_open_creak("shutter_open.wav").ptr(), shared.ptr()) << "a part without a creak of its own";
	// The closing creak does not fall back on the opening one, although that file is present.
	EXPECT_TRUE(load_close_creak().is_null()) << "no closing creak in the folder";
}

TEST_F(SoundClipsTest, WithoutTheSharedOpeningCreakAPartOpensSilently) {
	add_sound_file("wood_creak_close.wav", wav_file_bytes(short_clip()));
	use_sound_folder();
	// Nor does the opening fall back on the closing creak: with neither its own file nor the
	// shared opening one, the result is null.
	EXPECT_TRUE(load_open_creak("chest_open.wav").is_null());
	EXPECT_TRUE(load_close_creak().is_valid());
}

TEST_F(SoundClipsTest, AnEffectsPlayerIsNamedUnderItsParentOnTheEffectsBus) {
	// Parented to the scene root, which owns the player from then on, so the test does not free
	// it.
	AudioStreamPlayer3D *player = add_sfx_player(scene_root(), "LidAudio", 3.0f, 18.0f);
	EXPECT_EQ(player->get_parent(), scene_root());
	EXPECT_EQ(String(player->get_name()), String("LidAudio"));
	EXPECT_EQ(String(player->get_bus()), String("SFX"));
	EXPECT_FLOAT_EQ(player->get_unit_size(), 3.0f);
	EXPECT_FLOAT_EQ(player->get_max_distance(), 18.0f);
}

TEST_F(SoundClipsTest, TurningLoopingOnForLoadedFiles) {
	const Ref<AudioStreamWAV> wav = make_clip_stream(make_clip_data(100), false);
	// Looping is switched on in the stream that is passed in, not in a copy, so whoever shares
	// that stream sees the change.
	enable_stream_looping(wav);
	EXPECT_EQ(wav->get_loop_mode(), AudioStreamWAV::LOOP_FORWARD);

	Ref<AudioStreamMP3> mp3;
	mp3.instantiate();
	ASSERT_FALSE(mp3->has_loop());
	// MP3 streams have a loop flag where WAV streams have a loop mode, so the two types need
	// separate handling.
	enable_stream_looping(mp3);
	EXPECT_TRUE(mp3->has_loop());

	add_sound_file("fire_loop.wav", wav_file_bytes(short_clip()));
	use_sound_folder();
	const Ref<AudioStream> loaded = load_optional_sound(audio_asset_path("fire_loop.wav"));
	ASSERT_TRUE(loaded.is_valid());
	enable_stream_looping(loaded);
	const AudioStreamWAV *loaded_wav = Object::cast_to<AudioStreamWAV>(loaded.ptr());
	ASSERT_NE(loaded_wav, nullptr);
	EXPECT_EQ(loaded_wav->get_loop_mode(), AudioStreamWAV::LOOP_FORWARD);

	enable_stream_looping(Ref<AudioStream>()); // nothing to do, and no crash
}

TEST(WildlifeKit, SynthClipsAreOneShotSixteenBitMono) {
	// The function is asked for each frame index in turn. Indices 0 to 4 give -40000, -20000, 0,
	// 20000 and 40000, and the outer two are clamped to ±32000.
	Ref<AudioStreamWAV> clip = make_synth_clip(5, [](int64_t i) { return sample_scaled_clamp(static_cast<float>(i) - 2.0f, 20000.0f); });
	ASSERT_TRUE(clip.is_valid());
	EXPECT_EQ(clip->get_format(), AudioStreamWAV::FORMAT_16_BITS);
	EXPECT_EQ(clip->get_mix_rate(), 22050);
	EXPECT_FALSE(clip->is_stereo());
	EXPECT_EQ(clip->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	ASSERT_EQ(clip_length(clip), 5);
	const int16_t expected[5] = { -32000, -20000, 0, 20000, 32000 };
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(clip_sample_at(clip, i), expected[i]) << i;
	}
	// 11025 frames at 22050 per second are half a second.
	EXPECT_FLOAT_EQ(clip_time(11025), 0.5f);
}

TEST_F(SoundClipsTest, SamplesMakeTheStreamTheirBytesMake) {
	std::vector<int16_t> values = short_clip();
	for (int i = 0; i < 9000; i++) {
		// Spreads values over the 16-bit range without repeats, since 7919 is odd and there are
		// fewer than 65536 steps: 0 gives -32768, 1 gives -24849. The largest product, about 71
		// million, still fits an int.
		values.push_back(int16_t((i * 7919) % 65536 - 32768));
	}
	values.push_back(std::numeric_limits<int16_t>::min());
	values.push_back(std::numeric_limits<int16_t>::max());
	for (bool looping : { false, true }) {
		SCOPED_TRACE(looping ? "looping" : "one-shot");
		PackedByteArray data = make_clip_data(int64_t(values.size()));
		ClipSamples samples = make_clip_samples(int64_t(values.size()));
		for (size_t i = 0; i < values.size(); i++) {
			// Both forms are filled side by side with the same values, so a difference between the
			// streams can come only from how they are stored or wrapped.
			write_clip_sample(data, int64_t(i), values[i]);
			set_clip_sample(samples, int64_t(i), values[i]);
		}
		// Frames outside the clip are ignored alike.
		write_clip_sample(data, -1, 5);
		set_clip_sample(samples, -1, 5);
		write_clip_sample(data, int64_t(values.size()), 5);
		set_clip_sample(samples, int64_t(values.size()), 5);
		const Ref<AudioStreamWAV> from_bytes = make_clip_stream(data, looping);
		const Ref<AudioStreamWAV> from_samples = make_clip_stream(samples, looping);
		EXPECT_TRUE(from_samples->get_data() == from_bytes->get_data());
		EXPECT_EQ(from_samples->get_format(), from_bytes->get_format());
		EXPECT_EQ(from_samples->get_mix_rate(), from_bytes->get_mix_rate());
		EXPECT_EQ(from_samples->is_stereo(), from_bytes->is_stereo());
		EXPECT_EQ(from_samples->get_loop_mode(), from_bytes->get_loop_mode());
		EXPECT_EQ(from_samples->get_loop_begin(), from_bytes->get_loop_begin());
		EXPECT_EQ(from_samples->get_loop_end(), from_bytes->get_loop_end());
	}
	// Empty samples still give a valid stream with no data, even when looping is asked for.
	EXPECT_EQ(make_clip_stream(ClipSamples(), true)->get_data().size(), 0);
	EXPECT_TRUE(make_clip_samples(-3).empty());
}

// Sums that differ with the order of their terms: a sample that gets its events in another order than
// one loop over them gives other bits.
TEST_F(SoundClipsTest, MixingEventsSumsEachSampleInTheEventsOrder) {
	struct Event {
		int64_t start;
		int length;
		float scale;
	};
	struct Case {
		const char *name;
		int frames;
		std::vector<Event> events;
	};
	// Near 1e8 neighbouring floats are 8 apart, so adding 1 there is lost, while it survives once
	// 1e8 and -1e8 have nearly cancelled. The second case also has an event cut off after 11 of
	// its 500 frames, 29990 to 30000, and one that starts past the end and adds nothing. In the
	// third, 0.0 + -0.0 is 0.0, so storing the first event's value instead of adding it would
	// leave a different sign bit.
	const std::vector<Case> cases = {
		{ "one short mix", 100, { { 0, 60, 1e8f }, { 10, 60, -1e8f }, { 20, 60, 1.0f } } },
		{ "events across ranges and past the end", 30001, { { 0, 20000, 1e8f }, { 8191, 20000, -1e8f }, { 8000, 9000, 3.0f }, { 29990, 500, 0.5f }, { 40000, 10, 9.0f } } },
		{ "a signed zero first", 9000, { { 0, 9000, -0.0f }, { 100, 8000, 1e-30f } } },
		{ "no events", 17000, {} },
	};
	// The value depends on the place within the event, not within the mix, so an event split over
	// several ranges must carry on its own count.
	auto value = [](const Event &p_event, int p_k) { return p_event.scale * (1.0f + 0.001f * float(p_k % 97)); };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<float> plain(size_t(c.frames), 0.0f);
		// The plain reference: one event after another, each stopped at the end of the mix.
		for (const Event &event : c.events) {
			for (int k = 0; k < event.length && event.start + k < c.frames; k++) {
				plain[size_t(event.start + k)] += value(event, k);
			}
		}
		std::vector<float> mixed(size_t(c.frames), 0.0f);
		add_to_mix(mixed, c.events, value);
		// Compared as bytes, because == would call 0.0 and -0.0 equal and miss a change of sign.
		EXPECT_EQ(std::memcmp(plain.data(), mixed.data(), plain.size() * sizeof(float)), 0);
	}
}

// Clips begun as their nodes enter the tree, all of a scene together, and taken at READY are the ones
// each maker gives at once, and the ambience's calls leave its generator where making them directly does.
TEST_F(SoundClipsTest, ClipsBegunOnEnteringTheTreeAreTheClipsMadeAtOnce) {
	Node *scene = memnew(Node);
	CampGuitar *guitar = memnew(CampGuitar);
	MusicBox *music_box = memnew(MusicBox);
	Ambience *ambience = memnew(Ambience);
	scene->add_child(guitar);
	scene->add_child(music_box);
	scene->add_child(ambience);
	// The scene is put together first and added last, so its three nodes enter the tree in the
	// same call and their clips are begun together.
	scene_root()->add_child(scene);

	// Kept out of the tree, so it makes no clips on entering. The three calls draw from its
	// generator, so their order matters: another order would give each call different random
	// numbers.
	Ambience *direct = memnew(Ambience);
	const Ref<AudioStreamWAV> loon = direct->make_loon();
	const Ref<AudioStreamWAV> owl = direct->make_owl();
	const Ref<AudioStreamWAV> gull = direct->make_gull();
	struct Case {
		const char *name;
		Ref<AudioStream> built;
		Ref<AudioStreamWAV> made;
	};
	const Case cases[] = {
		{ "guitar tune", guitar->tune_stream, CampGuitar::make_tune_stream() },
		{ "music box tune", music_box->tune, MusicBox::make_tune_stream() },
		{ "wind", ambience->wind_stream, Ambience::make_wind(false) },
		{ "snowy wind", ambience->windsnow_stream, Ambience::make_wind(true) },
		{ "rain", ambience->rain_stream, Ambience::make_rain() },
		{ "water lap", ambience->lap_stream, Ambience::make_water_lap() },
		{ "cricket", ambience->cricket_stream, Ambience::make_cricket() },
		{ "loon", ambience->loon_stream, loon },
		{ "owl", ambience->owl_stream, owl },
		{ "gull", ambience->gull_stream, gull },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const AudioStreamWAV *built = Object::cast_to<AudioStreamWAV>(c.built.ptr());
		ASSERT_NE(built, nullptr);
		// Rules out two empty clips passing as equal.
		EXPECT_GT(built->get_data().size(), 0);
		EXPECT_TRUE(built->get_data() == c.made->get_data());
		EXPECT_EQ(built->get_loop_mode(), c.made->get_loop_mode());
		EXPECT_EQ(built->get_loop_end(), c.made->get_loop_end());
	}
	// Equal states show that the ambience drew the same amount of random numbers, so whatever it
	// draws later is unchanged too.
	EXPECT_TRUE(ambience->rng == direct->rng);
	// No parent owns this node, so it has to be freed by hand.
	memdelete(direct);
}
