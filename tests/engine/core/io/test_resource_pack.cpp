#include <godot_cpp/classes/pck_packer.hpp>
#include <godot_cpp/classes/project_settings.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <standin/harness.hpp>

#include "test_util.h"
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

using namespace godot;
using namespace test_util;

namespace {

class ResourcePackTest : public testing::Test {
protected:
	std::string dir;
	std::string saved_res_root;

	void SetUp() override {
		standin::initialize_engine();
		standin::reset_process_state();
		dir = fresh_test_dir("packs");
		// The old root has to be read before set_res_root replaces it below; TearDown puts it back
		// for the tests that follow.
		saved_res_root = standin::get_res_root();
		std::filesystem::create_directories(dir + "/res/assets");
		std::filesystem::create_directories(dir + "/user");
		std::filesystem::create_directories(dir + "/src");
		standin::set_res_root(dir + "/res");
		standin::set_user_root(dir + "/user");
		write(dir + "/res/assets/water.gdshader", "shader_type spatial; // shipped");
		write(dir + "/src/water.gdshader", "shader_type spatial; // patched");
		write(dir + "/src/notes.gdshader", "shader_type canvas_item; // new in the patch");
	}
	void TearDown() override {
		standin::reset_process_state();
		standin::set_res_root(saved_res_root);
	}

	static void write(const std::string &p_path, const std::string &p_text) {
		// The temporary stream is destroyed at the end of the statement, which flushes and closes
		// the file before the caller packs or loads it. An existing file is replaced.
		std::ofstream(p_path, std::ios::binary) << p_text;
	}
	static std::string read(const std::string &p_path) {
		std::ifstream in(p_path, std::ios::binary);
		std::ostringstream text;
		text << in.rdbuf();
		return text.str();
	}

	// "user://<name>" holding the two patched files.
	String make_pack(const std::string &p_name) {
		Ref<PCKPacker> packer;
		packer.instantiate();
		String path = String::utf8(("user://" + p_name).c_str());
		// EXPECT is used because ASSERT returns without a value, which does not compile in a
		// function that returns a String.
		EXPECT_EQ(packer->pck_start(path), OK);
		EXPECT_EQ(packer->add_file("res://assets/water.gdshader", String::utf8((dir + "/src/water.gdshader").c_str())), OK);
		EXPECT_EQ(packer->add_file("res://patch/notes.gdshader", String::utf8((dir + "/src/notes.gdshader").c_str())), OK);
		EXPECT_EQ(packer->flush(), OK);
		return path;
	}

	static std::string shader_code(const char *p_path) {
		// Ignoring the cache makes each call read the path again. A cached shader could still show
		// the shipped text after a pack has replaced it.
		Ref<Shader> shader = ResourceLoader::get_singleton()->load(p_path, "", ResourceLoader::CACHE_MODE_IGNORE);
		// The placeholder turns a failed load into a readable mismatch instead of a call on a null
		// reference.
		return shader.is_valid() ? u8(shader->get_code()) : std::string("<none>");
	}
};

TEST_F(ResourcePackTest, ALoadedPackLaysItsFilesOverResources) {
	String pack = make_pack("patch.pck");
	// The new file must be absent first, or finding it after the load would prove nothing about
	// the pack.
	EXPECT_FALSE(ResourceLoader::get_singleton()->exists("res://patch/notes.gdshader"));
	EXPECT_EQ(shader_code("res://assets/water.gdshader"), "shader_type spatial; // shipped");

	ASSERT_TRUE(ProjectSettings::get_singleton()->load_resource_pack(pack));
	EXPECT_TRUE(ResourceLoader::get_singleton()->exists("res://patch/notes.gdshader"));
	EXPECT_EQ(shader_code("res://patch/notes.gdshader"), "shader_type canvas_item; // new in the patch");
	EXPECT_EQ(shader_code("res://assets/water.gdshader"), "shader_type spatial; // patched");
	EXPECT_EQ(read(dir + "/res/assets/water.gdshader"), "shader_type spatial; // shipped") << "the project folder itself is untouched";
}

TEST_F(ResourcePackTest, WithoutReplaceAnEarlierPackKeepsItsFiles) {
	String first = make_pack("first.pck");
	// The source changes after the first pack is written, so the two packs hold different text
	// under the same path.
	write(dir + "/src/water.gdshader", "shader_type spatial; // second");
	String second = make_pack("second.pck");
	ASSERT_TRUE(ProjectSettings::get_singleton()->load_resource_pack(first));
	ASSERT_TRUE(ProjectSettings::get_singleton()->load_resource_pack(second, false));
	EXPECT_EQ(shader_code("res://assets/water.gdshader"), "shader_type spatial; // patched");
	// The same pack is loaded again with replace on, so the flag alone accounts for the change
	// from "patched" to "second".
	ASSERT_TRUE(ProjectSettings::get_singleton()->load_resource_pack(second, true));
	EXPECT_EQ(shader_code("res://assets/water.gdshader"), "shader_type spatial; // second");
}

TEST_F(ResourcePackTest, APackInsideALargerFileLoadsAtItsOffset) {
	String pack = make_pack("patch.pck");
	// A hundred filler bytes push the pack's start to offset 100. Without that offset the load
	// must fail, because the file begins with filler.
	write(dir + "/user/bundle.bin", std::string(100, '#') + read(dir + "/user/patch.pck"));
	EXPECT_FALSE(ProjectSettings::get_singleton()->load_resource_pack("user://bundle.bin"));
	ASSERT_TRUE(ProjectSettings::get_singleton()->load_resource_pack("user://bundle.bin", true, 100));
	EXPECT_EQ(shader_code("res://patch/notes.gdshader"), "shader_type canvas_item; // new in the patch");
}

// Offsets of the header fields and the first directory entry in a pack made by PCKPacker.
constexpr size_t VERSION_AT = 4;
constexpr size_t MINOR_AT = 12;
constexpr size_t FLAGS_AT = 20;
// The first 24 bytes hold six four-byte fields, then come 8 and 64 more bytes. That puts the entry
// count at 96 and the first directory entry at 100.
constexpr size_t COUNT_AT = 24 + 8 + 64;
constexpr size_t FIRST_ENTRY_AT = COUNT_AT + 4;

// Stores the value with its low byte first, the order used in a pack: 4 becomes 04 00 00 00. It
// overwrites in place, so the string must already reach past p_at + 3.
void resource_pack_put_u32(std::string &r_bytes, size_t p_at, uint32_t p_value) {
	for (int i = 0; i < 4; i++) {
		r_bytes[p_at + size_t(i)] = char((p_value >> (8 * i)) & 0xff);
	}
}

TEST_F(ResourcePackTest, DamagedPacksAreRefusedWithAnErrorAndOverlayNothing) {
	make_pack("good.pck");
	const std::string good = read(dir + "/user/good.pck");
	// The first entry's path "res://assets/water.gdshader" is 27 bytes, padded to 28.
	const size_t first_size_at = FIRST_ENTRY_AT + 4 + 28 + 8;
	struct Case {
		const char *name;
		std::function<void(std::string &)> damage;
	};
	// A path length of 0xfffffff0 added to position 104 would wrap to 88 in 32-bit arithmetic, so
	// the bounds check has to cope with that. The cut at 30 falls inside the header, and the cut
	// at 140 falls just before the first entry's size.
	std::vector<Case> cases = {
		{ "wrong magic", [](std::string &b) { b[0] = 'X'; } },
		{ "format version 1", [](std::string &b) { resource_pack_put_u32(b, VERSION_AT, 1); } },
		{ "format version 3", [](std::string &b) { resource_pack_put_u32(b, VERSION_AT, 3); } },
		{ "newer engine minor", [](std::string &b) { resource_pack_put_u32(b, MINOR_AT, 4); } },
		{ "encrypted directory", [](std::string &b) { resource_pack_put_u32(b, FLAGS_AT, 1); } },
		{ "entry past the end", [&](std::string &b) { resource_pack_put_u32(b, first_size_at, uint32_t(good.size())); } },
		{ "huge path length", [](std::string &b) { resource_pack_put_u32(b, FIRST_ENTRY_AT, 0xfffffff0u); } },
		{ "more entries than written", [](std::string &b) { resource_pack_put_u32(b, COUNT_AT, 1000000); } },
		{ "cut in the header", [](std::string &b) { b.resize(30); } },
		{ "cut in the directory", [](std::string &b) { b.resize(FIRST_ENTRY_AT + 40); } },
		{ "cut in the data", [](std::string &b) { b.resize(b.size() - 30); } },
		{ "empty file", [](std::string &b) { b.clear(); } },
	};
	for (const Case &c : cases) {
		// Each case starts from a new copy of the good pack, so the damage does not add up from
		// one case to the next.
		std::string bytes = good;
		c.damage(bytes);
		write(dir + "/user/bad.pck", bytes);
		// Starting from true means the check below passes only if the call really returned false.
		bool loaded = true;
		standin::Captured out = capture([&] { loaded = ProjectSettings::get_singleton()->load_resource_pack("user://bad.pck"); });
		EXPECT_FALSE(loaded) << c.name;
		EXPECT_TRUE(contains(out.err, "ERROR: ")) << c.name;
		// The notes path exists only in the pack, so finding it would show that a refused pack had
		// still added files. The water path could not show this, since the project folder has its
		// own copy.
		EXPECT_FALSE(ResourceLoader::get_singleton()->exists("res://patch/notes.gdshader")) << c.name;
	}
	standin::Captured out = capture([&] { EXPECT_FALSE(ProjectSettings::get_singleton()->load_resource_pack("user://missing.pck")); });
	EXPECT_TRUE(contains(out.err, "ERROR: ")) << out.err;
}

} // namespace
