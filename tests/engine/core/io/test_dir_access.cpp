#include <godot_cpp/classes/dir_access.hpp>

#include "core/io/folder_fixture.h"

#include <vector>

using namespace godot;
using namespace test_util;

using DirAccessTest = FolderTest;

// Hidden means a name that starts with a dot, for files and folders alike. The sorting goes by
// character: "godot.log" precedes "godot2026-12-01.log" because "." comes before "2".
TEST_F(DirAccessTest, ListsFilesAndFoldersSortedWithoutHiddenOnes) {
	write_raw("user/logs/godot.log", "now");
	write_raw("user/logs/godot2026-12-01.log", "old");
	write_raw("user/logs/b.log", "b");
	write_raw("user/logs/.hidden", "h");
	write_raw("user/logs/sub/inner.txt", "i");
	std::filesystem::create_directories(_user + "/logs/.cache");

	Ref<DirAccess> dir = DirAccess::open("user://logs");
	ASSERT_TRUE(dir.is_valid());
	EXPECT_EQ(u8(dir->get_current_dir()), "user://logs");
	EXPECT_EQ(list_of(dir->get_files()), (std::vector<std::string>{ "b.log", "godot.log", "godot2026-12-01.log" }));
	EXPECT_EQ(list_of(dir->get_directories()), (std::vector<std::string>{ "sub" }));
	EXPECT_EQ(list_of(DirAccess::get_files_at("user://logs/sub")), (std::vector<std::string>{ "inner.txt" }));

	std::vector<std::string> walked;
	ASSERT_EQ(dir->list_dir_begin(), OK);
	// An empty name marks the end of the walk. current_is_dir() speaks of the entry get_next()
	// returned last, so it must be asked before the next step.
	for (String name = dir->get_next(); !name.is_empty(); name = dir->get_next()) {
		walked.push_back(u8(name) + (dir->current_is_dir() ? "/" : ""));
	}
	// Sorted here so that the test does not depend on the order of the walk.
	std::sort(walked.begin(), walked.end());
	EXPECT_EQ(walked, (std::vector<std::string>{ "b.log", "godot.log", "godot2026-12-01.log", "sub/" }));
	// The walk ends by itself; further calls keep answering empty.
	EXPECT_EQ(dir->get_next(), String());

	dir->set_include_hidden(true);
	dir->set_include_navigational(true);
	// "." and ".." count as folders and appear only because the navigational flag is set; ".cache"
	// comes from the hidden flag.
	EXPECT_EQ(list_of(dir->get_directories()), (std::vector<std::string>{ ".", "..", ".cache", "sub" }));
	EXPECT_EQ(list_of(dir->get_files()), (std::vector<std::string>{ ".hidden", "b.log", "godot.log", "godot2026-12-01.log" }));
}

TEST_F(DirAccessTest, MakesRenamesAndRemoves) {
	EXPECT_EQ(DirAccess::make_dir_recursive_absolute("user://screenshots/2026/12"), OK);
	// Repeating the recursive call succeeds when the folders are already there, whereas make_dir()
	// below reports ERR_ALREADY_EXISTS.
	EXPECT_EQ(DirAccess::make_dir_recursive_absolute("user://screenshots/2026/12"), OK);
	EXPECT_TRUE(DirAccess::dir_exists_absolute("user://screenshots/2026/12"));

	Ref<DirAccess> dir = DirAccess::open("user://");
	ASSERT_TRUE(dir.is_valid());
	EXPECT_EQ(u8(dir->get_current_dir()), "user://");
	EXPECT_EQ(dir->make_dir("fresh"), OK);
	EXPECT_EQ(dir->make_dir("fresh"), ERR_ALREADY_EXISTS);
	// make_dir() creates one level only, so a missing parent makes it fail.
	EXPECT_EQ(dir->make_dir("no/such/parent"), ERR_CANT_CREATE);
	EXPECT_TRUE(dir->dir_exists("fresh"));
	EXPECT_FALSE(dir->file_exists("fresh"));

	write_raw("user/patch_temp.pck", "new pack");
	write_raw("user/patch.pck", "old pack");
	EXPECT_TRUE(dir->file_exists("patch.pck"));
	EXPECT_TRUE(dir->file_exists("user://patch.pck"));
	// A rename replaces an existing target, as POSIX rename does.
	EXPECT_EQ(dir->rename("patch_temp.pck", "patch.pck"), OK);
	EXPECT_EQ(read_raw("user/patch.pck"), "new pack");
	EXPECT_FALSE(exists_raw("user/patch_temp.pck"));
	// The first rename moved the source away, so the same call now has nothing to move.
	EXPECT_EQ(dir->rename("patch_temp.pck", "patch.pck"), FAILED);
	EXPECT_EQ(DirAccess::rename_absolute("user://patch.pck", "user://patch.pck.stale1"), OK);
	EXPECT_EQ(read_raw("user/patch.pck.stale1"), "new pack");

	EXPECT_EQ(dir->remove("patch.pck.stale1"), OK);
	EXPECT_EQ(dir->remove("patch.pck.stale1"), FAILED);
	// Folders go only when empty.
	EXPECT_EQ(dir->remove("screenshots/2026"), FAILED);
	// Works where the parent failed, because "12" has nothing in it.
	EXPECT_EQ(DirAccess::remove_absolute("user://screenshots/2026/12"), OK);
	EXPECT_FALSE(DirAccess::dir_exists_absolute("user://screenshots/2026/12"));

	write_raw("user/a.txt", "copy me");
	EXPECT_EQ(dir->copy("a.txt", "fresh/b.txt"), OK);
	EXPECT_EQ(read_raw("user/fresh/b.txt"), "copy me");
}

TEST_F(DirAccessTest, OpenFailuresAndMissingFolders) {
	write_raw("user/file.txt", "x");
	// A missing folder, a file in place of a folder and a missing game folder all give the same
	// error code.
	for (const char *path : { "user://missing", "user://file.txt", "res://nowhere" }) {
		SCOPED_TRACE(path);
		EXPECT_TRUE(DirAccess::open(path).is_null());
		EXPECT_EQ(DirAccess::get_open_error(), ERR_INVALID_PARAMETER);
	}
	EXPECT_TRUE(DirAccess::open("user://").is_valid());
	// A successful open resets the stored error, so it describes only the latest attempt.
	EXPECT_EQ(DirAccess::get_open_error(), OK);

	standin::Captured out = capture([] {
		EXPECT_EQ(DirAccess::get_files_at("user://missing").size(), 0);
	});
	EXPECT_TRUE(contains(out.err, "ERROR: Couldn't open directory at path \"user://missing\"."));
}

TEST_F(DirAccessTest, ChangeDirAndDotDotStayInsideTheRoot) {
	write_raw("outside.txt", "must stay");
	std::filesystem::create_directories(_user + "/a/b");
	Ref<DirAccess> dir = DirAccess::open("user://a/b");
	ASSERT_TRUE(dir.is_valid());
	EXPECT_EQ(dir->change_dir(".."), OK);
	EXPECT_EQ(u8(dir->get_current_dir()), "user://a");
	EXPECT_EQ(dir->change_dir("../../.."), OK);
	EXPECT_EQ(u8(dir->get_current_dir()), "user://");
	EXPECT_EQ(dir->change_dir("missing"), ERR_INVALID_PARAMETER);
	// A failed change leaves the current folder as it was.
	EXPECT_EQ(u8(dir->get_current_dir()), "user://");

	// If ".." were followed on disk, these three calls would find the file planted above.
	EXPECT_FALSE(dir->file_exists("../outside.txt"));
	EXPECT_EQ(dir->remove("../outside.txt"), FAILED);
	EXPECT_EQ(dir->rename("../outside.txt", "inside.txt"), FAILED);
	EXPECT_EQ(read_raw("outside.txt"), "must stay");
}

TEST_F(DirAccessTest, GameFolderIsReadOnly) {
	write_raw("game/assets/a.png", "png");
	Ref<DirAccess> dir = DirAccess::open("res://assets");
	ASSERT_TRUE(dir.is_valid());
	EXPECT_EQ(u8(dir->get_current_dir()), "res://assets");
	EXPECT_EQ(list_of(dir->get_files()), (std::vector<std::string>{ "a.png" }));
	EXPECT_EQ(dir->make_dir("new"), ERR_CANT_CREATE);
	EXPECT_EQ(dir->rename("a.png", "b.png"), FAILED);
	EXPECT_EQ(dir->remove("a.png"), FAILED);
	// A rename takes the file away from its old place, so it is refused even though the target is
	// writable.
	EXPECT_EQ(DirAccess::rename_absolute("res://assets/a.png", "user://stolen.png"), FAILED);
	EXPECT_EQ(read_raw("game/assets/a.png"), "png");
	EXPECT_FALSE(exists_raw("game/assets/new"));
}
