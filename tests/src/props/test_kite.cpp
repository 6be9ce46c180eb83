#include "entities/player_fixture.h"
#include "props/hand_pump.h"
#include "props/hearth_fire.h"
#include "props/kite.h"
#include "props/millstone.h"
#include "props/photo_frame.h"
#include "wildlife_test_support.h"

#include <godot_cpp/classes/dir_access.hpp>
#include <godot_cpp/classes/image.hpp>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>

using namespace godot;

class WorkshopPropTest : public PlayerTest {
protected:
	WildlifeDirectorProbe *director = nullptr;

	template <class T>
	T *add_prop(const char *p_name, const Vector3 &p_position, Node *p_parent = nullptr) {
		T *prop = memnew(T);
		prop->set_name(p_name);
		prop->set_position(p_position);
		(p_parent ? p_parent : scene_root())->add_child(prop);
		return prop;
	}
	int clip_peak(const Ref<AudioStreamWAV> &p_clip) {
		int peak = 0;
		for (int64_t i = 0; i < clip_length(p_clip); i++) {
			peak = std::max(peak, std::abs(static_cast<int>(clip_sample_at(p_clip, i))));
		}
		return peak;
	}
};

TEST_F(WorkshopPropTest, TheKiteLiesOnTheGrassAndFliesOnItsString) {
	add_player(Vector3(0, 0, 0), false);
	hold_still(player);
	director = add_director_probe(scene_root());
	Kite *kite = add_prop<Kite>("Kite", Vector3(0, 0, 0));
	step(1);
	EXPECT_FALSE(kite->get_flying());
	EXPECT_TRUE(kite->get_flutter_ready());
	EXPECT_TRUE(kite->get_kite_pos().is_equal_approx(Vector3(0, 0.25f, 0)));
	EXPECT_TRUE(kite->kite_body->get_rotation().is_equal_approx(Vector3(1.35f, 0, 0)));
	EXPECT_EQ(kite->get_prompt(), String::utf8("按 E 放风筝"));

	kite->interact(Vector3());
	EXPECT_EQ(director->count("on_kite_launched"), 1);
	ASSERT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(director->hints[0].first, String::utf8("风筝升起来了 · 再按 E 收线"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 2.8f);
	step(1);
	EXPECT_TRUE(kite->get_kite_pos().is_equal_approx(Kite::flight_point(Vector3(), kite->anim_time)));
	EXPECT_TRUE(kite->kite_string->is_visible());
	EXPECT_TRUE(kite->flutter_voice->is_playing());
	const Vector3 hand(0, 1.2f, 0);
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

	kite->interact(Vector3());
	kite->interact(Vector3());
	EXPECT_EQ(director->count("on_kite_launched"), 2);
	EXPECT_EQ(director->hints.back().first, String::utf8("风筝收回草地"));
}

TEST_F(WorkshopPropTest, TheKiteStringStretchesFromHandToKiteEvenStraightUp) {
	EXPECT_TRUE(Kite::flight_point(Vector3(), 0.0f).is_equal_approx(Vector3(0, 8.5f, 1.4f)));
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
	EXPECT_NEAR(Kite::string_transform(Vector3(0, 1.2f, 0), Vector3(0, 8.5f, 1.4f)).basis.get_column(2).length(), 7.43f, 0.01f);

	const Ref<AudioStreamWAV> flutter = Kite::make_flutter_stream();
	ASSERT_EQ(clip_length(flutter), 44100);
	EXPECT_EQ(flutter->get_loop_mode(), AudioStreamWAV::LOOP_FORWARD);
	EXPECT_EQ(flutter->get_loop_end(), 44100);
	EXPECT_EQ(clip_sample_at(flutter, 0), 0);
	EXPECT_LT(clip_peak(flutter), 1000);
	EXPECT_GT(clip_peak(flutter), 100);
}

class PhotoFrameTest : public WorkshopPropTest {
public:
	std::filesystem::path shots() { return std::filesystem::path(temp_dir()) / "user/screenshots"; }
	void add_photo(const std::string &p_name, int p_width, int p_seconds_ago) {
		std::filesystem::create_directories(shots());
		Ref<Image> image = Image::create_empty(p_width, 8, false, Image::FORMAT_RGB8);
		ASSERT_EQ(image->save_png(String("user://screenshots/") + p_name.c_str()), OK);
		age(p_name, p_seconds_ago);
	}
	void add_bytes(const std::string &p_name, const std::string &p_bytes, int p_seconds_ago) {
		write_file(shots() / p_name, p_bytes);
		age(p_name, p_seconds_ago);
	}
	void age(const std::string &p_name, int p_seconds_ago) {
		std::filesystem::last_write_time(shots() / p_name, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(p_seconds_ago));
	}
	// A PNG header that claims p_width × p_height, with nothing after it.
	static std::string png_header(uint32_t p_width, uint32_t p_height) {
		std::string bytes("\x89PNG\r\n\x1a\n", 8);
		bytes += std::string("\0\0\0\x0dIHDR", 8);
		for (uint32_t value : { p_width, p_height }) {
			for (int shift = 24; shift >= 0; shift -= 8) {
				bytes += static_cast<char>((value >> shift) & 0xFF);
			}
		}
		bytes += std::string("\x08\x02\0\0\0", 5);
		bytes += std::string(4, '\0');
		return bytes;
	}
};

TEST_F(PhotoFrameTest, TheNewestReadablePhotoOrThePlaceholder) {
	Node3D *homestead = memnew(Node3D);
	homestead->set_name("Homestead");
	scene_root()->add_child(homestead);
	PhotoFrame *frame = add_prop<PhotoFrame>("PhotoFrame", Vector3());
	EXPECT_EQ(frame->get_texture_width(), 128);
	EXPECT_FALSE(frame->get_has_photo());
	ASSERT_NE(homestead->get_node_or_null(NodePath("Canvas")), nullptr);

	const struct {
		const char *name;
		std::function<void(PhotoFrameTest &)> fill;
		int width;
	} cases[] = {
		{ "one photo", [](PhotoFrameTest &t) { t.add_photo("a.png", 300, 100); }, 300 },
		{ "the newest wins", [](PhotoFrameTest &t) { t.add_photo("b.png", 301, 50); }, 301 },
		{ "an upper-case extension counts", [](PhotoFrameTest &t) { t.add_photo("X.PNG", 302, 10); }, 302 },
		{ "other files do not", [](PhotoFrameTest &t) {
			 t.add_bytes("x.png.bak", "junk", 1);
			 t.add_bytes("y.jpg", "junk", 1);
		 },
				302 },
		{ "equal times take the greater path", [](PhotoFrameTest &t) {
			 t.add_photo("m.png", 303, 5);
			 t.add_photo("n.png", 304, 5);
		 },
				304 },
		{ "a damaged newest file shows the placeholder", [](PhotoFrameTest &t) { t.add_bytes("z.png", std::string("\x89PNG\r\n\x1a\n", 8) + "garbage", 2); }, 128 },
		{ "an oversized newest file is never decoded", [](PhotoFrameTest &t) { t.add_bytes("z.png", png_header(9000, 100), 1); }, 128 },
	};
	for (const auto &row : cases) {
		row.fill(*this);
		frame->refresh();
		EXPECT_EQ(frame->get_texture_width(), row.width) << row.name;
		EXPECT_EQ(frame->get_has_photo(), row.width != 128) << row.name;
	}

	std::filesystem::remove_all(shots());
	frame->refresh();
	EXPECT_EQ(frame->get_texture_width(), 128);
}

TEST_F(PhotoFrameTest, WithoutAHomesteadNothingIsBuilt) {
	PhotoFrame *frame = add_prop<PhotoFrame>("PhotoFrame", Vector3());
	frame->refresh();
	EXPECT_EQ(frame->get_texture_width(), 0);
	EXPECT_FALSE(frame->get_has_photo());
}

TEST_F(WorkshopPropTest, TheHearthFlaresForALogAndCrackles) {
	Node3D *homestead = memnew(Node3D);
	homestead->set_name("Homestead");
	scene_root()->add_child(homestead);
	director = add_director_probe(scene_root());
	HearthFire *hearth = add_prop<HearthFire>("HearthFire", Vector3(), homestead);
	EXPECT_TRUE(hearth->get_flame_emitting());
	EXPECT_TRUE(hearth->get_steam_emitting());
	EXPECT_TRUE(hearth->crackle->is_playing());
	step(1);
	const float t = hearth->time;
	EXPECT_NEAR(hearth->get_light_energy(), 0.38f * (0.93f + 0.05f * std::sin(8.1f * t) + 0.02f * std::sin(21.3f * t + 1.1f)), 1e-5f);

	hearth->interact(Vector3());
	EXPECT_FLOAT_EQ(hearth->get_boost(), 1.3f);
	ASSERT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(director->hints[0].first, String::utf8("添了根柴 · 屋里更暖了"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 2.8f);
	EXPECT_FLOAT_EQ(hearth->crackle->get_volume_db(), -7.0f);
	step(39);
	EXPECT_NEAR(hearth->get_boost(), 0.65f, 1e-4f);
	EXPECT_EQ(hearth->flame->get_scale().x, hearth->flame->get_scale().z);
	step(40);
	EXPECT_EQ(hearth->get_boost(), 0.0f);
	step(120);
	EXPECT_NEAR(hearth->crackle->get_volume_db(), -17.0f, 0.05f);

	const Ref<AudioStreamWAV> crackle = HearthFire::make_crackle();
	ASSERT_EQ(clip_length(crackle), 48510);
	EXPECT_EQ(crackle->get_loop_mode(), AudioStreamWAV::LOOP_FORWARD);
	EXPECT_EQ(clip_sample_at(crackle, 0), 0);
	EXPECT_EQ(HearthFire::make_crackle()->get_data(), crackle->get_data());
}

TEST_F(WorkshopPropTest, ThePumpFillsItsTroughAndItSinksBack) {
	HandPump *pump = memnew(HandPump);
	pump->set_name("HandPump");
	pump->set_rotation(Vector3(0, 2.0f, 0.3f));
	scene_root()->add_child(pump);
	EXPECT_TRUE(pump->get_rotation().is_equal_approx(Vector3(0, static_cast<float>(Math_PI) / 2.0f, 0)));
	EXPECT_FLOAT_EQ(pump->get_water_level(), 0.35f);
	const float levels[] = { 0.57f, 0.79f, 1.0f, 1.0f };
	for (float level : levels) {
		pump->interact(Vector3());
		EXPECT_NEAR(pump->get_water_level(), level, 1e-5f);
	}
	EXPECT_EQ(pump->get_pumps(), 4);
	step(1);
	EXPECT_TRUE(pump->is_flowing());
	EXPECT_TRUE(pump->stream_mesh->is_visible());
	EXPECT_TRUE(pump->splash_mesh->is_visible());
	step(97);
	EXPECT_FALSE(pump->is_flowing());
	EXPECT_FALSE(pump->splash_mesh->is_visible());
	// From full, about 73.3 s to sink to the floor, never below it.
	step(60 * 72);
	EXPECT_GT(pump->get_water_level(), 0.12f);
	step(60 * 3);
	EXPECT_EQ(pump->get_water_level(), 0.12f);

	const Ref<AudioStreamWAV> sound = HandPump::make_pump_sound();
	ASSERT_EQ(clip_length(sound), 33075);
	EXPECT_EQ(sound->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	EXPECT_LE(clip_peak(sound), 16000);
	EXPECT_GT(clip_peak(sound), 1000);
}

TEST_F(WorkshopPropTest, TheMillGrindsFlourAQuarterAtATime) {
	director = add_director_probe(scene_root());
	Millstone *mill = add_prop<Millstone>("Millstone", Vector3());
	EXPECT_EQ(mill->get_prompt(), String::utf8("按 E 推一推石磨"));
	const float heaps[] = { 0.55f, 0.7f, 0.85f, 1.0f, 1.0f };
	for (int grind = 0; grind < 5; grind++) {
		mill->interact(Vector3());
		EXPECT_TRUE(mill->get_grinding());
		EXPECT_EQ(mill->get_prompt(), String::utf8("石轮吱呀吱呀地转…"));
		mill->interact(Vector3());
		EXPECT_EQ(mill->get_grinds(), grind + 1);
		step(120);
		EXPECT_TRUE(mill->get_grinding()) << "ends only once more than 2 s have passed";
		step(2);
		EXPECT_FALSE(mill->get_grinding());
		EXPECT_NEAR(mill->get_flour_level(), std::fmin(1.0f, 0.25f * static_cast<float>(grind + 1)), 1e-5f);
		EXPECT_NEAR(mill->flour_pile->get_scale().x, heaps[grind], 1e-5f);
	}
	ASSERT_EQ(director->hints.size(), 5u);
	EXPECT_EQ(director->hints[0].first, String::utf8("磨出一些面粉 · 槽里积了一小堆"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 2.6f);
	EXPECT_EQ(clip_length(Millstone::make_rumble()), 44100);
}
