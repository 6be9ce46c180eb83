/*
 * Writes small sound files into a temporary game folder, adds a player and checks which of its
 * sounds came from files, which were made in code and which stayed empty. One parameterised test
 * runs for each row of the table at the end. The files and the resource folder must be in place
 * before the player is added, because the test reads its streams straight afterwards without
 * stepping a frame.
 */
#include "entities/player_fixture.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>

#include <filesystem>
#include <string>
#include <vector>

using namespace godot;

namespace {

// The sound files of one case and what the sound set then holds.
struct SoundFilesCase {
	const char *name;
	std::vector<const char *> files;
	// Slots count from 1, as in the file names: 2 here means snow_step_variants[1].
	std::vector<int> snow_slots;
	std::vector<int> stone_slots;
	// "file:NAME", "synth" or "empty".
	const char *snow_single;
	// In snow2 the second step's file also serves as the landing sound, while the single step
	// stays synthesised.
	const char *snow_landing;
	const char *stone_single;
	const char *ui_back;
};

} // namespace

class PlayerSoundFilesTest : public PlayerTest, public ::testing::WithParamInterface<SoundFilesCase> {
protected:
	std::filesystem::path audio_dir() { return std::filesystem::path(temp_dir()) / "game" / "assets" / "audio"; }

	// The stream a loaded file became: its path without the folder, or "synth" for a made one.
	static std::string describe(const Ref<AudioStream> &p_stream) {
		// Tested first, since a null reference has no path to ask for.
		if (p_stream.is_null()) {
			return "empty";
		}
		const String path = p_stream->get_path();
		return path.is_empty() ? "synth" : std::string("file:") + path.get_file().utf8().get_data();
	}
};

TEST_P(PlayerSoundFilesTest, FilesFillTheirSlotsAndTheSinglesFollowTheRules) {
	const SoundFilesCase &c = GetParam();
	std::filesystem::create_directories(audio_dir());
	const std::vector<int16_t> clip = { 0, 900, -900, 12 };
	// Eight MPEG-1 layer III frames of silence, 417 bytes each.
	std::string frame(417, '\0');
	// The frame header: 0x90 selects 128 kbit/s at 44.1 kHz, and 144 * 128000 / 44100 rounds down
	// to the 417 bytes above.
	frame[0] = char(0xFF);
	frame[1] = char(0xFB);
	frame[2] = char(0x90);
	frame[3] = char(0x40);
	std::string mp3;
	for (int i = 0; i < 8; i++) {
		mp3 += frame;
	}
	for (const char *file : c.files) {
		const bool is_mp3 = std::string(file).find(".mp3") != std::string::npos;
		// u8path reads the name as UTF-8, so the Chinese file name survives where native paths use
		// another encoding.
		write_file(audio_dir() / std::filesystem::u8path(file), is_mp3 ? mp3 : wav_file_bytes(clip));
	}
	use_res_dir((std::filesystem::path(temp_dir()) / "game").string());
	add_player(Vector3());
	for (int i = 0; i < Player::STEP_VARIANTS; i++) {
		// Both directions are checked: a listed slot must be filled and an unlisted one must be
		// null.
		const bool loaded = std::find(c.snow_slots.begin(), c.snow_slots.end(), i + 1) != c.snow_slots.end();
		EXPECT_EQ(player->snow_step_variants[i].is_valid(), loaded) << "snow slot " << i + 1;
		const bool stone = std::find(c.stone_slots.begin(), c.stone_slots.end(), i + 1) != c.stone_slots.end();
		EXPECT_EQ(player->stone_step_variants[i].is_valid(), stone) << "stone slot " << i + 1;
	}
	EXPECT_EQ(describe(player->snow_step_sound), c.snow_single);
	EXPECT_EQ(describe(player->land_snow_sound), c.snow_landing);
	EXPECT_EQ(describe(player->stone_step_sound), c.stone_single);
	EXPECT_EQ(describe(player->ui_back_sound), c.ui_back);
	EXPECT_EQ(describe(player->grass_step_sound), "synth");
	// Only the back case gets here; its file must not fill the other two interface sounds.
	if (player->ui_back_sound.is_valid()) {
		EXPECT_TRUE(player->ui_press_sound.is_null());
		EXPECT_TRUE(player->ui_expand_sound.is_null());
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerSoundFilesTest,
		::testing::Values(
				SoundFilesCase{ "none", {}, {}, {}, "synth", "synth", "synth", "empty" },
				SoundFilesCase{ "snow1", { "snow_step_1.wav" }, { 1 }, {}, "empty", "empty", "synth", "empty" },
				SoundFilesCase{ "snow2", { "snow_step_2.wav" }, { 2 }, {}, "synth", "file:snow_step_2.wav", "synth", "empty" },
				SoundFilesCase{ "snow3", { "snow_step_3.wav" }, { 3 }, {}, "synth", "synth", "synth", "empty" },
				SoundFilesCase{ "stone23", { "stone_step_2.wav", "stone_step_crisp_3.wav" }, {}, { 2, 3 }, "synth", "synth", "synth", "empty" },
				SoundFilesCase{ "crisp1", { "stone_step_crisp_1.wav", "stone_step_1.wav" }, {}, { 1 }, "synth", "synth", "file:stone_step_crisp_1.wav", "empty" },
				SoundFilesCase{ "back", { "ui_back.mp3" }, {}, {}, "synth", "synth", "synth", "file:ui_back.mp3" },
				SoundFilesCase{ "snow_mp3", { "踩雪声.mp3", "snow_step_1.wav" }, { 1 }, {}, "file:踩雪声.mp3", "file:踩雪声.mp3", "synth", "empty" }),
		[](const ::testing::TestParamInfo<SoundFilesCase> &p_info) { return std::string(p_info.param.name); });
