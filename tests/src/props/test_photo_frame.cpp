/*
 * Feeds PhotoFrame a folder of made-up screenshots and checks which one it shows. The fixture
 * writes files and backdates them, then the test calls refresh() and reads the texture width,
 * which tells the pictures apart. The cases share one folder and run in order, so each builds on
 * the files left by those before it.
 */
#include "props/photo_frame.h"
#include "props/workshop_prop_fixture.h"

#include <godot_cpp/classes/image.hpp>

#include <chrono>
#include <filesystem>
#include <functional>

using namespace godot;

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
		// Set by hand so that the order of the photos does not hang on how fast they were written;
		// a larger number means an older file.
		std::filesystem::last_write_time(shots() / p_name, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(p_seconds_ago));
	}
	// A PNG header that claims p_width × p_height, with nothing after it.
	static std::string png_header(uint32_t p_width, uint32_t p_height) {
		std::string bytes("\x89PNG\r\n\x1a\n", 8);
		bytes += std::string("\0\0\0\x0dIHDR", 8);
		// PNG stores its numbers high byte first: 9000 is 0x2328 and goes out as 00 00 23 28.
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
	// A new photo must be newer than those already there, so the ages fall from 100 s to 1 s. The
	// files to be ignored are 1 s old and would win if their names counted.
	for (const auto &row : cases) {
		row.fill(*this);
		frame->refresh();
		EXPECT_EQ(frame->get_texture_width(), row.width) << row.name;
		// 128 is the placeholder's width, so no test photo may be 128 wide.
		EXPECT_EQ(frame->get_has_photo(), row.width != 128) << row.name;
	}

	std::filesystem::remove_all(shots());
	frame->refresh();
	EXPECT_EQ(frame->get_texture_width(), 128);
}

TEST_F(PhotoFrameTest, WithoutAHomesteadNothingIsBuilt) {
	PhotoFrame *frame = add_prop<PhotoFrame>("PhotoFrame", Vector3());
	frame->refresh();
	// Without the Homestead node there is not even a placeholder, hence 0 and not 128.
	EXPECT_EQ(frame->get_texture_width(), 0);
	EXPECT_FALSE(frame->get_has_photo());
}
