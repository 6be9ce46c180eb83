#include "photo_files.h"

#include <godot_cpp/classes/image.hpp>
#include <gtest/gtest.h>

#include "test_support.h"

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace godot;

class PhotoFilesTest : public GameTest {
protected:
	std::string user_path(const std::string &p_name) { return temp_dir() + "/user/" + p_name; }

	std::string read_bytes(const std::string &p_name) {
		std::ifstream in(user_path(p_name), std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}

	void save_picture(const char *p_name, int p_width, int p_height) {
		Ref<Image> image = Image::create_empty(p_width, p_height, false, Image::FORMAT_RGB8);
		image->fill(Color(0.2f, 0.5f, 0.8f));
		ASSERT_EQ(image->save_png(String("user://") + p_name), OK);
	}
};

TEST_F(PhotoFilesTest, OnlyWholePicturesOfAScreensSizeLoad) {
	save_picture("good.png", 64, 36);
	const std::string good = read_bytes("good.png");
	write_file(user_path("cut.png"), good.substr(0, good.size() / 2));
	// 24 bytes end just after the height in the PNG header; the 20 of the next file end between
	// width and height.
	write_file(user_path("header_only.png"), good.substr(0, 24));
	write_file(user_path("short.png"), good.substr(0, 20));
	std::string scrambled = good;
	// The first 40 bytes and the 12-byte closing chunk stay intact, so the header still gives a
	// valid size.
	for (size_t i = 40; i < scrambled.size() - 12; i += 7) {
		scrambled[i] = char(~scrambled[i]);
	}
	write_file(user_path("scrambled.png"), scrambled);
	write_file(user_path("text.png"), "not a picture at all, only words");
	// A header that promises a picture of 100000 × 100000 pixels, followed by nothing.
	std::string huge = good.substr(0, 33);
	// Both sides are big-endian: 00 01 86 A0 is 65536 + 134·256 + 160 = 100000.
	huge[16] = 0, huge[17] = 0x01, huge[18] = char(0x86), huge[19] = char(0xA0);
	huge[20] = 0, huge[21] = 0x01, huge[22] = char(0x86), huge[23] = char(0xA0);
	write_file(user_path("huge.png"), huge + std::string(4096, '\0'));
	// A real, decodable picture wider than any screen.
	save_picture("wide.png", PHOTO_MAX_SIDE + 1, 2);

	int32_t width = 0, height = 0;
	EXPECT_TRUE(read_png_size("user://huge.png", width, height));
	EXPECT_EQ(width, 100000);
	EXPECT_EQ(height, 100000);

	const Ref<Image> loaded = load_photo("user://good.png");
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(loaded->get_size(), Vector2i(64, 36));
	for (const char *bad : { "cut.png", "header_only.png", "short.png", "scrambled.png", "text.png", "huge.png", "wide.png", "missing.png" }) {
		EXPECT_TRUE(load_photo(String("user://") + bad).is_null()) << bad;
	}
}
