/*
 * Checks FileAccess from opening to closing: text and binary reads, the cursor and end-of-file
 * flag, open errors, refused writes, path limits and packed files. Writers often sit in a block of
 * their own, because dropping the last reference closes the file, and only then is its content
 * sure to be on disk for the raw helpers or a second reader. Failed opens return null and leave
 * their reason in get_open_error(). Calls that print errors run inside a capture, so their
 * messages can be compared too.
 */
#include <godot_cpp/classes/file_access.hpp>
#include <godot_cpp/classes/pck_packer.hpp>
#include <godot_cpp/classes/project_settings.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>

#include "core/io/folder_fixture.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

using namespace godot;
using namespace test_util;

namespace {

// Takes the size from the array and does not stop at a zero byte, so binary content compares in
// full.
std::string text_of(const PackedByteArray &p_bytes) {
	return std::string(reinterpret_cast<const char *>(p_bytes.ptr()), size_t(p_bytes.size()));
}

} // namespace

using FileAccessTest = FolderTest;

TEST_F(FileAccessTest, WritesUtf8AndReadsItBackLineByLine) {
	{
		Ref<FileAccess> f = FileAccess::open("user://notes.txt", FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		f->store_line(String::utf8("湖畔"));
		f->store_string("windows\r\n");
		// An empty string adds nothing, not even a line end.
		f->store_string("");
		f->store_buffer(bytes_of("last"));
		// Closed when the last reference goes, as the engine does.
	}
	EXPECT_EQ(read_raw("user/notes.txt"), "\xE6\xB9\x96\xE7\x95\x94\nwindows\r\nlast");

	Ref<FileAccess> f = FileAccess::open("user://notes.txt", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	// 7 bytes for the two three-byte characters and the line feed, 9 for "windows\r\n" and 4 for
	// "last".
	EXPECT_EQ(f->get_length(), 20u);
	EXPECT_EQ(u8(f->get_line()), "湖畔");
	// The line is returned without its "\r" as well as without its "\n".
	EXPECT_EQ(u8(f->get_line()), "windows");
	// Two lines are read but bytes remain, so the flag is still down. The last line has no line
	// end, so reading it runs into the end of the file and raises the flag.
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(u8(f->get_line()), "last");
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
	// get_as_text reads the whole file wherever the cursor is, and leaves the cursor there.
	EXPECT_EQ(u8(f->get_as_text()), "湖畔\nwindows\r\nlast");
	// With true, the carriage returns are left out.
	EXPECT_EQ(u8(f->get_as_text(true)), "湖畔\nwindows\nlast");
	// Seeking clears the end-of-file flag.
	f->seek(0);
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(text_of(f->get_buffer(3)), "\xE6\xB9\x96");
	EXPECT_EQ(f->get_position(), 3u);
	// Asking for more than is left gives what is there and marks the end.
	EXPECT_EQ(text_of(f->get_buffer(1 << 30)).size(), 17u);
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_path(), String("user://notes.txt"));
	EXPECT_EQ(u8(f->get_path_absolute()), _user + "/notes.txt");
}

// The byte order is a setting of the open object and is not stored in the file. The reader must
// therefore switch at the same point as the writer, and read the same widths in the same sequence.
TEST_F(FileAccessTest, NumbersInBothByteOrders) {
	{
		Ref<FileAccess> f = FileAccess::open("user://n.bin", FileAccess::WRITE);
		f->store_16(0x1234);
		f->store_32(0xA1B2C3D4u);
		f->set_big_endian(true);
		f->store_16(0x1234);
		f->store_double(1.5);
	}
	// Little-endian is the default: 0x1234 becomes 34 12 and the 32-bit value D4 C3 B2 A1. After
	// the switch, 0x1234 is written as 12 34.
	EXPECT_EQ(read_raw("user/n.bin").substr(0, 8), std::string("\x34\x12\xD4\xC3\xB2\xA1\x12\x34", 8));
	Ref<FileAccess> f = FileAccess::open("user://n.bin", FileAccess::READ);
	EXPECT_EQ(f->get_16(), 0x1234);
	EXPECT_EQ(f->get_32(), 0xA1B2C3D4u);
	f->set_big_endian(true);
	EXPECT_EQ(f->get_16(), 0x1234);
	EXPECT_EQ(f->get_double(), 1.5);
	// All 16 bytes are used up; one more read returns 0, and only the flag tells this from a real
	// zero byte.
	EXPECT_EQ(f->get_8(), 0);
	EXPECT_TRUE(f->eof_reached());
}

TEST_F(FileAccessTest, OpenFailuresGiveTheEngineErrors) {
	// This file and the next one are compared again at the end, to show that a refused open
	// neither truncates nor changes what it was aimed at.
	write_raw("user/existing.txt", "keep");
	write_raw("game/asset.txt", "asset");
	std::filesystem::create_directories(_user + "/folder");
	struct Case {
		const char *path;
		FileAccess::ModeFlags mode;
		Error error;
	};
	// READ_WRITE needs an existing file, and WRITE creates a file but not its folder. The 5 in the
	// last row is none of the engine's named modes.
	const Case cases[] = {
		{ "user://missing.txt", FileAccess::READ, ERR_FILE_NOT_FOUND },
		{ "user://missing.txt", FileAccess::READ_WRITE, ERR_FILE_NOT_FOUND },
		{ "user://no_folder/new.txt", FileAccess::WRITE, ERR_FILE_NOT_FOUND },
		{ "user://folder", FileAccess::READ, ERR_FILE_CANT_OPEN },
		{ "user://folder", FileAccess::WRITE, ERR_FILE_CANT_OPEN },
		// The game's own folder is read-only, as in an exported game.
		{ "res://asset.txt", FileAccess::WRITE, ERR_FILE_CANT_OPEN },
		{ "res://new.txt", FileAccess::WRITE_READ, ERR_FILE_CANT_OPEN },
		{ "user://existing.txt", FileAccess::ModeFlags(5), ERR_INVALID_PARAMETER },
	};
	for (const Case &c : cases) {
		// The mode is part of the trace because some paths occur more than once.
		SCOPED_TRACE(std::string(c.path) + " mode " + std::to_string(int(c.mode)));
		standin::Captured out = capture([&] {
			EXPECT_TRUE(FileAccess::open(c.path, c.mode).is_null());
		});
		EXPECT_EQ(FileAccess::get_open_error(), c.error);
		// A failed open is silent in the engine.
		EXPECT_EQ(out.err, "");
	}
	EXPECT_EQ(read_raw("game/asset.txt"), "asset");
	EXPECT_FALSE(exists_raw("game/new.txt"));
	EXPECT_EQ(read_raw("user/existing.txt"), "keep");

	EXPECT_TRUE(FileAccess::open("res://asset.txt", FileAccess::READ).is_valid());
	EXPECT_EQ(FileAccess::get_open_error(), OK);
}

// What the engine tells of a store that the disk does not take: the store returns nothing, get_error()
// stays OK, and only a store the system refuses at once prints its error line; a small store sits in the
// buffer and is lost at close without a word. So a writer must read its file back to know it was written.
TEST_F(FileAccessTest, AStoreTheDiskRefusesIsOnlyPrinted) {
	// Pending output would be copied into the child by fork() and could then be printed twice.
	fflush(stdout);
	fflush(stderr);
	// The file size limit applies to a whole process and, with its hard value lowered, cannot
	// normally be raised again. A child takes it on so that the other tests are not affected.
	const pid_t pid = fork();
	if (pid == 0) {
		// The child's files may hold 1 KiB, as on a nearly full disk.
		signal(SIGXFSZ, SIG_IGN);
		// Going over the limit normally ends the process with SIGXFSZ. As that signal is ignored
		// above, the write fails with an error instead, which is what a full disk looks like to
		// the engine.
		const struct rlimit limit = { 1024, 1024 };
		setrlimit(RLIMIT_FSIZE, &limit);
		// The child's test failures would not reach the parent, so each check sets one bit, 1, 2,
		// 4 or 8, and the sum travels back as the exit code.
		int seen = 0;
		standin::Captured big = capture([&] {
			Ref<FileAccess> f = FileAccess::open("user://big.bin", FileAccess::WRITE);
			// Far larger than the limit and too large to wait in the buffer, so the write fails
			// inside this call.
			f->store_buffer(bytes_of(std::string(65536, 'x')));
			seen |= f->get_error() == OK ? 1 : 0;
		});
		seen |= contains(big.err, "ERROR: Condition \"fwrite(p_src, 1, p_length, f) != p_length\" is true.\n   at: store_buffer") ? 2 : 0;
		standin::Captured small = capture([&] {
			Ref<FileAccess> f = FileAccess::open("user://small.txt", FileAccess::WRITE);
			// Small enough to stay in the buffer; the disk is not asked until close().
			f->store_string(std::string(2048, 'y').c_str());
			seen |= f->get_error() == OK ? 4 : 0;
			f->close();
		});
		seen |= small.err.empty() ? 8 : 0;
		// Leaves at once, without running the rest of the test program a second time in the child.
		_exit(seen);
	}
	int status = 0;
	ASSERT_EQ(waitpid(pid, &status, 0), pid);
	// The exit code only has a meaning if the child ended by itself and not by a signal.
	ASSERT_TRUE(WIFEXITED(status));
	// 15 is 1 + 2 + 4 + 8: every check in the child held. A lower number shows by its missing bits
	// which one did not.
	EXPECT_EQ(WEXITSTATUS(status), 15);
	// Of the 2048 bytes, those up to the limit did arrive, so a lost store can leave a partial
	// file.
	EXPECT_EQ(read_raw("user/small.txt").size(), 1024u);
}

TEST_F(FileAccessTest, DotDotStaysInsideItsRoot) {
	{
		// Steps above the root are dropped, so this opens escaped.txt directly in the user folder
		// and does not fail.
		Ref<FileAccess> f = FileAccess::open("user://../../escaped.txt", FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		f->store_string("inside");
	}
	EXPECT_EQ(read_raw("user/escaped.txt"), "inside");
	EXPECT_FALSE(exists_raw("escaped.txt"));
	// No folder "a" exists here: the ".." is resolved in the path's text before the disk is asked.
	EXPECT_TRUE(FileAccess::file_exists("user://a/../escaped.txt"));
	EXPECT_TRUE(FileAccess::file_exists("user://../escaped.txt"));
	// res:// cannot reach the user folder beside it either.
	EXPECT_FALSE(FileAccess::file_exists("res://../user/escaped.txt"));
}

TEST_F(FileAccessTest, StaticHelpers) {
	write_raw("user/abc.txt", "abc");
	std::filesystem::create_directories(_user + "/dir");
	EXPECT_TRUE(FileAccess::file_exists("user://abc.txt"));
	EXPECT_FALSE(FileAccess::file_exists("user://dir"));
	EXPECT_FALSE(FileAccess::file_exists("user://nothing"));
	EXPECT_EQ(u8(FileAccess::get_file_as_string("user://abc.txt")), "abc");
	EXPECT_EQ(text_of(FileAccess::get_file_as_bytes("user://abc.txt")), "abc");
	// The published MD5 value for "abc"; the SHA-256 value below is its counterpart.
	EXPECT_EQ(u8(FileAccess::get_md5("user://abc.txt")), "900150983cd24fb0d6963f7d28e17f72");
	EXPECT_EQ(u8(FileAccess::get_sha256("user://abc.txt")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
	EXPECT_EQ(FileAccess::get_sha256("user://nothing"), String());

	// The access time comes first and the modification time second. They differ, so returning the
	// wrong one would be noticed.
	struct utimbuf times = { 1700000000, 1700000123 };
	ASSERT_EQ(utime((_user + "/abc.txt").c_str(), &times), 0);
	EXPECT_EQ(FileAccess::get_modified_time("user://abc.txt"), 1700000123u);
	EXPECT_EQ(FileAccess::get_modified_time("user://nothing"), 0u);

	standin::Captured out = capture([] {
		EXPECT_EQ(FileAccess::get_file_as_string("user://nothing"), String());
	});
	EXPECT_TRUE(contains(out.err, "ERROR: Can't open file from path 'user://nothing'."));
}

// Each misuse gives an empty result and an error line, and the object can still be called
// afterwards. Closing twice is allowed.
TEST_F(FileAccessTest, MisuseIsReportedWithoutHarm) {
	write_raw("user/data.txt", "data");
	Ref<FileAccess> f = FileAccess::open("user://data.txt", FileAccess::READ);
	standin::Captured out = capture([&] {
		f->store_string("overwrite");
		f->close();
		f->close();
		EXPECT_FALSE(f->is_open());
		EXPECT_EQ(f->get_line(), String());
		EXPECT_EQ(f->get_buffer(4).size(), 0);
		EXPECT_EQ(f->get_length(), 0u);
		EXPECT_EQ(f->get_buffer(-1).size(), 0);
	});
	EXPECT_TRUE(contains(out.err, "File was not opened for writing: 'user://data.txt'."));
	EXPECT_TRUE(contains(out.err, "File must be opened before use."));
	EXPECT_TRUE(contains(out.err, "Length of buffer cannot be smaller than 0."));
	// The refused store must not have changed the file.
	EXPECT_EQ(read_raw("user/data.txt"), "data");
}

TEST_F(FileAccessTest, HostileContentReadsWithoutCrashing) {
	// An 8 MB line, bytes that are not UTF-8 and a zero byte in the middle.
	const std::string huge(8 << 20, 'x');
	// Three lines: the long one, three bytes that cannot be decoded, and "a", a zero byte and "b".
	// The explicit length keeps the zero byte in the string.
	write_raw("user/huge.txt", huge + "\n\xFF\xFE\xC3\n" + std::string("a\0b", 3));
	Ref<FileAccess> f = FileAccess::open("user://huge.txt", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	standin::Captured out = capture([&] {
		EXPECT_EQ(f->get_line().length(), int64_t(huge.size()));
		// Each undecodable byte becomes one replacement character, U+FFFD, which takes three bytes
		// in UTF-8.
		EXPECT_EQ(f->get_line(), String::utf8("\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"));
		// The engine ends a line at a zero byte too.
		EXPECT_EQ(u8(f->get_line()), "a");
		EXPECT_EQ(u8(f->get_line()), "b");
		EXPECT_TRUE(f->eof_reached());
		// get_as_text stops at the zero byte.
		const std::string text = u8(f->get_as_text());
		// 12 more than the long line: two line feeds, nine bytes for the three replacement
		// characters and the "a".
		EXPECT_EQ(text.size(), huge.size() + 12);
		EXPECT_EQ(text.substr(text.size() - 2), "\na");
	});
	EXPECT_TRUE(contains(out.err, "Unicode parsing error"));
}

TEST_F(FileAccessTest, ReadWriteModes) {
	write_raw("user/rw.txt", "hello world");
	{
		Ref<FileAccess> f = FileAccess::open("user://rw.txt", FileAccess::READ_WRITE);
		ASSERT_TRUE(f.is_valid());
		// READ_WRITE keeps the content, so only the five bytes from offset 6 on are replaced.
		f->seek(6);
		f->store_string("WORLD");
	}
	EXPECT_EQ(read_raw("user/rw.txt"), "hello WORLD");
	Ref<FileAccess> f = FileAccess::open("user://rw.txt", FileAccess::WRITE_READ);
	ASSERT_TRUE(f.is_valid());
	// WRITE_READ empties the file as it opens it, although it held 11 bytes before.
	EXPECT_EQ(f->get_length(), 0u);
	f->store_string("fresh");
	// The cursor stands behind the written text, so it has to go back before reading.
	f->seek(0);
	EXPECT_EQ(u8(f->get_line()), "fresh");
}

// Packs one file under a path the game folder also has and one under a path it lacks, to show that
// the pack both replaces and adds.
TEST_F(FileAccessTest, ReadsFilesThatALoadedPackLaysOverTheGameFolder) {
	write_raw("game/assets/data.txt", "shipped");
	write_raw("src/data.txt", "patched");
	// An empty file, to check that a packed entry of length zero still exists and can be opened.
	write_raw("src/new.txt", "");
	Ref<PCKPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->pck_start("user://patch.pck"), OK);
	ASSERT_EQ(packer->add_file("res://assets/data.txt", String::utf8((_dir + "/src/data.txt").c_str())), OK);
	ASSERT_EQ(packer->add_file("res://assets/new.txt", String::utf8((_dir + "/src/new.txt").c_str())), OK);
	// The pack has to be complete on disk before it can be loaded below.
	ASSERT_EQ(packer->flush(), OK);
	ASSERT_TRUE(ProjectSettings::get_singleton()->load_resource_pack("user://patch.pck"));

	EXPECT_EQ(u8(FileAccess::get_file_as_string("res://assets/data.txt")), "patched");
	EXPECT_TRUE(FileAccess::file_exists("res://assets/new.txt"));
	Ref<FileAccess> f = FileAccess::open("res://assets/new.txt", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_length(), 0u);
	EXPECT_EQ(f->get_line(), String());
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(u8(FileAccess::get_md5("res://assets/data.txt")), "550069b20a946bc1530db3ce5b4d0474");
	// The engine gives packed files no modification time.
	EXPECT_EQ(FileAccess::get_modified_time("res://assets/data.txt"), 0u);
	// The folder itself is untouched.
	EXPECT_EQ(read_raw("game/assets/data.txt"), "shipped");
}
