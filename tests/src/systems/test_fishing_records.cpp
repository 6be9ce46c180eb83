/*
 * Checks how the fishing system keeps catch counts and best sizes in fishing_records.cfg from one
 * run to the next. Text is written to the user directory, the system reads it on entering the tree
 * or through load_records, and the tests compare its arrays or the file it writes back. The cases
 * cover the saved form, older keys, damaged files, a missing file and single unusable values. A
 * file meant for the first load has to be in place before build().
 */
#include "systems/fishing_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace godot;

class FishingRecordsTest : public FishingTest {
protected:
	std::string user_path(const std::string &p_name) { return temp_dir() + "/user/" + p_name; }
	void write_user_file(const std::string &p_name, const std::string &p_text) { write_file(user_path(p_name), p_text); }
	// A missing file reads as an empty string, just like an empty one; user_file_exists tells them
	// apart.
	std::string read_user_file(const std::string &p_name) {
		std::ifstream in(user_path(p_name), std::ios::binary);
		std::stringstream text;
		text << in.rdbuf();
		return text.str();
	}
	bool user_file_exists(const std::string &p_name) { return std::filesystem::exists(user_path(p_name)); }
	// A run ends as the game's does: the node leaves the tree and writes its file.
	void end_run() {
		// queue_free only marks the node, so a frame must pass before it is gone; the pointer is
		// then cleared because it would dangle.
		fishing->queue_free();
		step();
		fishing = nullptr;
	}
	// Call after end_run, so that the name is free again. The neighbours from build() stay in the
	// tree, and only the fishing system starts anew.
	void new_run() {
		fishing = memnew(FishingSystem);
		fishing->set_name("FishingSystem");
		scene_root()->add_child(fishing);
	}
};

TEST_F(FishingRecordsTest, ASaveWritesTheTwelveKeysInOrderThroughATemporaryFile) {
	build();
	fishing->catch_counts[1] = 3;
	fishing->best_sizes[1] = 50.5f;
	fishing->catch_counts[5] = 1;
	fishing->best_sizes[5] = 24.0f;
	// Neither the old key nor the foreign section is in the text expected below: a save replaces
	// the whole file instead of merging into it.
	write_user_file("fishing_records.cfg", "[records]\n\nsmall=4\n\n[other]\n\nkept=1\n");
	fishing->save_records();
	EXPECT_EQ(read_user_file("fishing_records.cfg"),
			"[records]\n\n"
			"count_0=0\nbest_0=0.0\ncount_1=3\nbest_1=50.5\ncount_2=0\nbest_2=0.0\n"
			"count_3=0\nbest_3=0.0\ncount_4=0\nbest_4=0.0\ncount_5=1\nbest_5=24.0\n");
	EXPECT_FALSE(user_file_exists("fishing_records.cfg.tmp"));

	// Leaving the tree writes the file even when nothing changed; the next run reads it back.
	std::filesystem::remove(user_path("fishing_records.cfg"));
	end_run();
	ASSERT_TRUE(user_file_exists("fishing_records.cfg"));
	new_run();
	EXPECT_EQ(fishing->catch_counts[1], 3);
	EXPECT_FLOAT_EQ(fishing->best_sizes[1], 50.5f);
	EXPECT_FLOAT_EQ(fishing->best_sizes[5], 24.0f);
	// The caught count belongs to the run: it is 0 here although the loaded records hold 3 + 1
	// fish.
	EXPECT_EQ(fishing->get_caught_count(), 0);
}

TEST_F(FishingRecordsTest, LegacyKeysAreReadOnlyWithoutTheNewFirstCount) {
	struct Case {
		const char *what;
		const char *file;
		int32_t counts[6];
		float bests[6];
	};
	// The old small and big keys map to species 0 and 2. In the last row small triggers the legacy
	// reading, so the absent big sets species 2 to 0 despite count_2=9, while count_3=2 is still
	// read.
	const Case cases[] = {
		{ "legacy only", "[records]\nsmall=4\nbig=2\nbest_small_cm=22.5\nbest_big_cm=31.0\n", { 4, 0, 2, 0, 0, 0 }, { 22.5f, 0, 31.0f, 0, 0, 0 } },
		{ "count_0 present: legacy ignored", "[records]\ncount_0=1\nbest_0=17.0\nsmall=4\nbest_small_cm=22.5\n", { 1, 0, 0, 0, 0, 0 }, { 17.0f, 0, 0, 0, 0, 0 } },
		{ "small without count_0 wins over species 2's new keys", "[records]\nsmall=4\ncount_2=9\nbest_2=30.0\ncount_3=2\n", { 4, 0, 0, 2, 0, 0 }, { 0, 0, 0, 0, 0, 0 } },
	};
	build();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		write_user_file("fishing_records.cfg", c.file);
		// The same system loads every row, so a load must also clear what the row before left:
		// species 2 goes from 2 back to 0 in the second row.
		fishing->load_records();
		for (int i = 0; i < 6; i++) {
			EXPECT_EQ(fishing->catch_counts[i], c.counts[i]) << "species " << i;
			EXPECT_FLOAT_EQ(fishing->best_sizes[i], c.bests[i]) << "species " << i;
		}
	}
	// The migrated file takes the new form at the next save, without the legacy keys.
	write_user_file("fishing_records.cfg", cases[0].file);
	fishing->load_records();
	fishing->save_records();
	const std::string saved = read_user_file("fishing_records.cfg");
	EXPECT_NE(saved.find("count_0=4\nbest_0=22.5\n"), std::string::npos);
	EXPECT_NE(saved.find("count_2=2\nbest_2=31.0\n"), std::string::npos);
	EXPECT_EQ(saved.find("small"), std::string::npos);
}

TEST_F(FishingRecordsTest, DamagedFilesAreKeptAsideAndTheRecordsStartEmpty) {
	struct Case {
		const char *what;
		const char *file;
		bool taken_bad;
	};
	const Case cases[] = {
		{ "cut off inside a section header", "[records\ncount_0=3\n", false },
		{ "a value that does not parse", "[records]\ncount_0=3\nbest_0=Vector3(1,\n", false },
		{ "binary garbage", "\x01\x02[\xff\xfe=", false },
		{ "the first .bad is taken", "[records]\ncount_1=", true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// Each row needs an empty user directory, since a .bad file left by the row before would
		// send this one to .bad2. The damaged file is then written before build(), whose new
		// system loads it.
		TearDown();
		SetUp();
		write_user_file("fishing_records.cfg", c.file);
		if (c.taken_bad) {
			write_user_file("fishing_records.cfg.bad", "older damage");
		}
		build();
		for (int i = 0; i < 6; i++) {
			EXPECT_EQ(fishing->catch_counts[i], 0);
			EXPECT_FLOAT_EQ(fishing->best_sizes[i], 0.0f);
		}
		const std::string aside = c.taken_bad ? "fishing_records.cfg.bad2" : "fishing_records.cfg.bad";
		EXPECT_EQ(read_user_file(aside), c.file);
		if (c.taken_bad) {
			EXPECT_EQ(read_user_file("fishing_records.cfg.bad"), "older damage");
		}
		// The next catch writes a fresh file; the damaged one stays where it was put.
		fishing->species = 2;
		fishing->fish_size = 20.0f;
		fishing->land_fish();
		EXPECT_NE(read_user_file("fishing_records.cfg").find("count_2=1\nbest_2=20.0\n"), std::string::npos);
		EXPECT_EQ(read_user_file(aside), c.file);
	}
}

TEST_F(FishingRecordsTest, OnlyAMissingFileMeansEmptyRecords) {
	build();
	EXPECT_FALSE(user_file_exists("fishing_records.cfg"));
	EXPECT_FALSE(user_file_exists("fishing_records.cfg.bad"));
	// Having no file does not block saving, and loading alone creates none.
	EXPECT_TRUE(fishing->records_writable);
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(fishing->catch_counts[i], 0);
	}
}

TEST_F(FishingRecordsTest, LoadedValuesOutOfRangeOrOfTheWrongTypeReadAsNone) {
	struct Case {
		const char *count;
		const char *best;
		int32_t expected_count;
		float expected_best;
	};
	// Count and best are judged separately, so one can be dropped while the other is kept.
	// 2147483647 is the largest 32-bit count and passes, while 4294967296 does not fit. A count of
	// 2.5 is refused rather than cut to 2, and text or true is not converted, but a whole number
	// such as 24 serves as a best size.
	const Case cases[] = {
		{ "7", "31.5", 7, 31.5f },
		{ "-5", "-5.0", 0, 0.0f },
		{ "nan", "nan", 0, 0.0f },
		{ "4294967296", "inf", 0, 0.0f },
		{ "2147483647", "inf_neg", 2147483647, 0.0f },
		{ "2.5", "\"long\"", 0, 0.0f },
		{ "\"3\"", "24", 0, 24.0f },
		{ "true", "true", 0, 0.0f },
	};
	build();
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.count) + " / " + c.best);
		write_user_file("fishing_records.cfg", std::string("[records]\ncount_3=") + c.count + "\nbest_3=" + c.best + "\n");
		fishing->load_records();
		EXPECT_EQ(fishing->catch_counts[3], c.expected_count);
		EXPECT_FLOAT_EQ(fishing->best_sizes[3], c.expected_best);
		// These files still parse, so only the unusable values are dropped and the file is not put
		// aside.
		EXPECT_FALSE(user_file_exists("fishing_records.cfg.bad"));
	}
	// A nan best never wins or loses the record test: the first fish of the species is a record.
	write_user_file("fishing_records.cfg", "[records]\ncount_3=2\nbest_3=nan\n");
	// The count beside the nan is kept, so the catch below raises it from 2 to 3.
	fishing->load_records();
	fishing->species = 3;
	fishing->fish_size = 18.0f;
	fishing->land_fish();
	EXPECT_NE(u8(label("Message")->get_text()).find("🏅新纪录！"), std::string::npos);
	EXPECT_FLOAT_EQ(fishing->best_sizes[3], 18.0f);
	EXPECT_EQ(fishing->catch_counts[3], 3);
}
