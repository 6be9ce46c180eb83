/*
 * Pins down the text format of ConfigFile in both directions, and how it looks up, merges and
 * erases values. One text constant and one builder function describe the same settings: the first
 * test turns the built object into the text, and the second parses the text and writes it out
 * again, so a change to a value must be made in both places. The other tests use small configs of
 * their own. The files live in the fixture's user folder, where they are written or read as raw
 * bytes, so the parser and the writer are not merely checked against each other.
 */
#include <godot_cpp/classes/config_file.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector2i.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include "core/io/folder_fixture.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace godot;
using namespace test_util;

namespace {

// Every kind of value the game keeps in its settings, save and records files, in the engine's text.
const char *const EVERY_TYPE_TEXT = "top=\"no section\"\n"
									"\n"
									"[game]\n"
									"\n"
									"time_of_day=0.32\n"
									"day_count=1\n"
									"mailbox_read_day=-1\n"
									"seed=9007199254740993\n"
									"player_saved=true\n"
									"director_done=false\n"
									"door_state=\"\"\n"
									"ship_quest=\"湖 \\\"船\\\" \\\\ 1;2\n"
									"second line\"\n"
									"volume=0.8\n"
									"precise=12.3457\n"
									"big=1.23457e+06\n"
									"tiny=1e-05\n"
									"whole=202.0\n"
									"negative_zero=0.0\n"
									"hot=inf\n"
									"cold=inf_neg\n"
									"broken=nan\n"
									"spot=Vector2(1.5, -2)\n"
									"cell=Vector2i(-3, 7)\n"
									"player=Vector3(12.25, 0.5, -300)\n"
									"tint=Color(1, 0.95, 0.78, 1)\n"
									"list=[1, 2.5, \"x\", false, Vector3(0, 1, 0)]\n"
									"record={\n"
									"\"a\": 1,\n"
									"\"b\": []\n"
									"}\n"
									"names=PackedStringArray(\"a\", \"b c\", \"it\\'s\")\n"
									"weights=PackedFloat32Array(0.5, 1, -2.25)\n"
									"counts=PackedInt32Array(1, -2)\n"
									"\"key with space\"=1\n"
									"\"键\"=2\n"
									"\"a=b\"=3\n"
									"\n"
									"[odd\\]name]\n"
									"\n"
									"k=1\n";

// Sets the values in the order in which the text constant lists them, because sections and keys
// are written in the order they were first set. Moving a line here changes the expected text.
Ref<ConfigFile> every_type_config() {
	Ref<ConfigFile> cfg;
	cfg.instantiate();
	cfg->set_value("game", "time_of_day", 0.32);
	cfg->set_value("game", "day_count", 1);
	cfg->set_value("game", "mailbox_read_day", -1);
	// This is 2^53 + 1, which a double cannot hold: it would round to 9007199254740992. An integer
	// that passed through a float on its way to or from the text would therefore show up.
	cfg->set_value("game", "seed", int64_t(9007199254740993LL));
	cfg->set_value("game", "player_saved", true);
	cfg->set_value("game", "director_done", false);
	cfg->set_value("game", "door_state", String());
	// Quotes and the backslash come out escaped, while the line break is written as it is, so the
	// value covers two lines of the file. The ";" must not start a comment inside the quotes.
	cfg->set_value("game", "ship_quest", String::utf8("湖 \"船\" \\ 1;2\nsecond line"));
	// As a double, 0.8f is about 0.800000012; six significant digits bring it back to "0.8".
	cfg->set_value("game", "volume", 0.8f);
	// Six digits turn this into 12.3457, the next value into 1.23457e+06 and the one after it into
	// 1e-05, so both plain and exponent forms are covered.
	cfg->set_value("game", "precise", 12.345678);
	cfg->set_value("game", "big", 1234567.0);
	cfg->set_value("game", "tiny", 0.00001);
	// The ".0" is kept in the text, since a bare "202" would be read back as an int.
	cfg->set_value("game", "whole", 202.0);
	// The sign of zero is lost: the text says "0.0".
	cfg->set_value("game", "negative_zero", -0.0);
	cfg->set_value("game", "hot", std::numeric_limits<double>::infinity());
	cfg->set_value("game", "cold", -std::numeric_limits<double>::infinity());
	cfg->set_value("game", "broken", std::numeric_limits<double>::quiet_NaN());
	cfg->set_value("game", "spot", Vector2(1.5f, -2.0f));
	cfg->set_value("game", "cell", Vector2i(-3, 7));
	// Components are written without a ".0", as in "-300". The constructor name carries the type,
	// so nothing is lost when it is read back.
	cfg->set_value("game", "player", Vector3(12.25f, 0.5f, -300.0f));
	cfg->set_value("game", "tint", Color(1.0f, 0.95f, 0.78f, 1.0f));
	Array list;
	list.push_back(1);
	list.push_back(2.5);
	list.push_back("x");
	list.push_back(false);
	list.push_back(Vector3(0, 1, 0));
	cfg->set_value("game", "list", list);
	Dictionary record;
	// "b" goes in before "a", yet the text lists "a" first: the keys of a dictionary value are
	// sorted when written, unlike the keys of a section.
	record["b"] = Array();
	record["a"] = 1;
	cfg->set_value("game", "record", record);
	PackedStringArray names;
	names.push_back("a");
	names.push_back("b c");
	// The apostrophe is escaped in the text, as it\'s, and must come back without the backslash.
	names.push_back("it's");
	cfg->set_value("game", "names", names);
	PackedFloat32Array weights;
	weights.push_back(0.5f);
	weights.push_back(1.0f);
	weights.push_back(-2.25f);
	cfg->set_value("game", "weights", weights);
	PackedInt32Array counts;
	counts.push_back(1);
	counts.push_back(-2);
	cfg->set_value("game", "counts", counts);
	// Names that would confuse a reader are quoted in the text: this one for its space, the next
	// for its non-ASCII letter, the third for its "=". The "]" in the last section name gets a
	// backslash instead, so that it does not end the header early.
	cfg->set_value("game", "key with space", 1);
	cfg->set_value("game", String::utf8("键"), 2);
	cfg->set_value("game", "a=b", 3);
	cfg->set_value("odd]name", "k", 1);
	// Keys outside any section are written first, wherever they were set.
	cfg->set_value("", "top", "no section");
	return cfg;
}

} // namespace

using ConfigFileTest = FolderTest;

TEST_F(ConfigFileTest, WritesEveryValueTypeInTheEngineText) {
	Ref<ConfigFile> cfg = every_type_config();
	// The text is compared in memory first and then on disk, which tells a formatting error from
	// one made while saving.
	EXPECT_EQ(u8(cfg->encode_to_text()), EVERY_TYPE_TEXT);
	ASSERT_EQ(cfg->save("user://every.cfg"), OK);
	EXPECT_EQ(read_raw("user/every.cfg"), EVERY_TYPE_TEXT);
}

// Starts from the text rather than from values, so it also proves that loading loses nothing that
// saving would write. This works because the text is already in the writer's own form: 12.3457 has
// six digits and prints as itself again.
TEST_F(ConfigFileTest, RoundTripsByteForByteWithTypesKept) {
	write_raw("user/every.cfg", EVERY_TYPE_TEXT);
	Ref<ConfigFile> cfg;
	cfg.instantiate();
	ASSERT_EQ(cfg->load("user://every.cfg"), OK);
	EXPECT_EQ(u8(cfg->encode_to_text()), EVERY_TYPE_TEXT);
	ASSERT_EQ(cfg->save("user://again.cfg"), OK);
	EXPECT_EQ(read_raw("user/again.cfg"), EVERY_TYPE_TEXT);

	// The text decides the type: "1" is an int, "202.0" a float.
	struct Typed {
		const char *key;
		Variant::Type type;
	};
	const Typed typed[] = {
		{ "time_of_day", Variant::FLOAT },
		{ "day_count", Variant::INT },
		{ "seed", Variant::INT },
		{ "player_saved", Variant::BOOL },
		{ "door_state", Variant::STRING },
		{ "whole", Variant::FLOAT },
		{ "hot", Variant::FLOAT },
		{ "broken", Variant::FLOAT },
		{ "spot", Variant::VECTOR2 },
		{ "cell", Variant::VECTOR2I },
		{ "player", Variant::VECTOR3 },
		{ "tint", Variant::COLOR },
		{ "list", Variant::ARRAY },
		{ "record", Variant::DICTIONARY },
		{ "names", Variant::PACKED_STRING_ARRAY },
		{ "weights", Variant::PACKED_FLOAT32_ARRAY },
		{ "counts", Variant::PACKED_INT32_ARRAY },
	};
	for (const Typed &t : typed) {
		// Names the key in a failure message, as the loop checks them all on one line.
		SCOPED_TRACE(t.key);
		EXPECT_EQ(cfg->get_value("game", t.key).get_type(), t.type);
	}
	EXPECT_EQ(int64_t(cfg->get_value("game", "seed")), 9007199254740993LL);
	EXPECT_EQ(u8(cfg->get_value("game", "ship_quest")), "湖 \"船\" \\ 1;2\nsecond line");
	// NaN is unequal to itself, so an equality check could never pass here.
	EXPECT_TRUE(std::isnan(double(cfg->get_value("game", "broken"))));
	EXPECT_EQ(double(cfg->get_value("game", "cold")), -std::numeric_limits<double>::infinity());
	// An exact comparison is fine because 12.25, 0.5 and -300 are all exact in binary.
	EXPECT_EQ(Vector3(cfg->get_value("game", "player")), Vector3(12.25f, 0.5f, -300.0f));
	EXPECT_EQ(u8(PackedStringArray(cfg->get_value("game", "names"))[2]), "it's");
	EXPECT_EQ(int64_t(cfg->get_value("game", String::utf8("键"))), 2);
	EXPECT_EQ(int64_t(cfg->get_value("odd]name", "k")), 1);
	// Keys before the first header belong to a section with an empty name, which is listed like
	// the others and comes first.
	EXPECT_EQ(list_of(cfg->get_sections()), (std::vector<std::string>{ "", "game", "odd]name" }));
}

TEST_F(ConfigFileTest, FloatsKeepSixSignificantDigits) {
	// What the engine writes is what the game reads back next time: 0.123456789 comes back as 0.123457.
	Ref<ConfigFile> cfg;
	cfg.instantiate();
	cfg->set_value("s", "v", 0.123456789);
	ASSERT_EQ(cfg->save("user://f.cfg"), OK);
	Ref<ConfigFile> back;
	back.instantiate();
	ASSERT_EQ(back->load("user://f.cfg"), OK);
	// No tolerance is needed: the text "0.123457" must parse to the same double as this literal.
	EXPECT_EQ(double(back->get_value("s", "v")), 0.123457);
}

TEST_F(ConfigFileTest, SectionsAndKeys) {
	Ref<ConfigFile> cfg;
	cfg.instantiate();
	cfg->set_value("audio", "master_volume", 0.5);
	cfg->set_value("video", "quality_low", true);
	cfg->set_value("audio", "muted", false);
	// Setting a key again replaces its value but keeps its place, so "master_volume" is still
	// listed before "muted".
	cfg->set_value("audio", "master_volume", 0.25);
	EXPECT_EQ(list_of(cfg->get_sections()), (std::vector<std::string>{ "audio", "video" }));
	EXPECT_EQ(list_of(cfg->get_section_keys("audio")), (std::vector<std::string>{ "master_volume", "muted" }));
	EXPECT_EQ(double(cfg->get_value("audio", "master_volume")), 0.25);
	EXPECT_TRUE(cfg->has_section("video"));
	EXPECT_TRUE(cfg->has_section_key("audio", "muted"));
	// "quality_low" exists, but under "video": a key is looked up in its own section only.
	EXPECT_FALSE(cfg->has_section_key("audio", "quality_low"));
	EXPECT_FALSE(cfg->has_section_key("nothing", "muted"));
	// The default is given back both when just the key is missing and when the whole section is.
	EXPECT_EQ(double(cfg->get_value("audio", "missing", 0.8)), 0.8);
	EXPECT_EQ(double(cfg->get_value("missing", "missing", 0.8)), 0.8);

	// Null erases a key; the section goes with its last key.
	cfg->set_value("video", "quality_low", Variant());
	EXPECT_FALSE(cfg->has_section("video"));
	// Erasing a key that never existed must not create its section as a side effect.
	cfg->set_value("nothing", "x", Variant());
	EXPECT_FALSE(cfg->has_section("nothing"));
	cfg->erase_section_key("audio", "muted");
	EXPECT_EQ(list_of(cfg->get_section_keys("audio")), (std::vector<std::string>{ "master_volume" }));
	cfg->erase_section("audio");
	EXPECT_EQ(cfg->get_sections().size(), 0);

	// With no default to fall back on, the calls still return nil or an empty list, and report the
	// missing section as an error line. All four calls share one capture, so each message is
	// looked for in the same output.
	standin::Captured out = capture([&] {
		EXPECT_EQ(cfg->get_value("settings", "volume").get_type(), Variant::NIL);
		EXPECT_EQ(cfg->get_section_keys("settings").size(), 0);
		cfg->erase_section("settings");
		cfg->erase_section_key("settings", "volume");
	});
	EXPECT_TRUE(contains(out.err, "ERROR: Couldn't find the given section \"settings\" and key \"volume\", and no default was given."));
	EXPECT_TRUE(contains(out.err, "ERROR: Cannot get keys from nonexistent section \"settings\"."));
	EXPECT_TRUE(contains(out.err, "ERROR: Cannot erase nonexistent section \"settings\"."));
	EXPECT_TRUE(contains(out.err, "ERROR: Cannot erase key \"volume\" from nonexistent section \"settings\"."));

	cfg->set_value("a", "b", 1);
	cfg->clear();
	EXPECT_EQ(cfg->get_sections().size(), 0);
}

// Loading merges instead of replacing: "volume" goes from 1.0 to the file's 0.5, while
// "master_volume", which the file does not mention, stays at 0.7. A caller who wants only the
// file's content needs a new or cleared object.
TEST_F(ConfigFileTest, LoadAddsToWhatTheObjectHolds) {
	write_raw("user/settings.cfg", "[settings]\n\nvolume=0.5\n");
	Ref<ConfigFile> cfg;
	cfg.instantiate();
	cfg->set_value("audio", "master_volume", 0.7);
	cfg->set_value("settings", "volume", 1.0);
	ASSERT_EQ(cfg->load("user://settings.cfg"), OK);
	EXPECT_EQ(double(cfg->get_value("audio", "master_volume")), 0.7);
	EXPECT_EQ(double(cfg->get_value("settings", "volume")), 0.5);
}

TEST_F(ConfigFileTest, ReadsHandWrittenText) {
	Ref<ConfigFile> cfg;
	cfg.instantiate();
	// Comments, blank lines, spaces around "=", "\r\n" ends, keys before any section, a value over lines.
	ASSERT_EQ(cfg->parse("; written by hand\r\nfree = 1\r\n[settings]\r\n  volume = 0.5 ; loud enough\r\nhud_hidden=true\r\nlist=[1,\r\n 2]\r\n[ spaced ]\nk=\"v\"\n"), OK);
	EXPECT_EQ(int64_t(cfg->get_value("", "free")), 1);
	// The text after ";" is dropped, and so are the spaces before the key.
	EXPECT_EQ(double(cfg->get_value("settings", "volume")), 0.5);
	EXPECT_EQ(bool(cfg->get_value("settings", "hud_hidden")), true);
	// The value runs on past the line end until its bracket closes.
	EXPECT_EQ(Array(cfg->get_value("settings", "list")).size(), 2);
	// Spaces inside the brackets are part of the section name, unlike those around a key.
	EXPECT_EQ(u8(cfg->get_value(" spaced ", "k")), "v");
}

// Loads one damaged text after another and checks three things: the error code, the printed
// message, and which entries survive. In the truncated array case, for example, "a=1" is complete
// before "b=[1, 2" breaks off, so the load fails but "game/a" remains.
TEST_F(ConfigFileTest, DamagedFilesGiveAnErrorAndNeverCrash) {
	struct Case {
		const char *name;
		// A std::string and not a C string, because one of the texts contains zero bytes; those
		// are built with an explicit length.
		std::string text;
		Error error;
		// The sections and keys read before the damage, which the engine keeps.
		std::vector<std::string> kept;
	};
	// 4 MiB, used once as a line without "=" and once inside quotes. The first yields no entry,
	// the second a single long value.
	const std::string huge(4 << 20, 'x');
	// The 100000 open brackets must end in a parse error rather than exhaust the stack.
	const std::vector<Case> cases = {
		{ "empty", "", OK, {} },
		{ "truncated value", "[settings]\nvolume=0.5\nhud_hidden=tr", ERR_PARSE_ERROR, { "settings/volume" } },
		{ "truncated string", "[settings]\nname=\"unterminated", ERR_PARSE_ERROR, {} },
		{ "truncated header", "[sett", ERR_PARSE_ERROR, {} },
		{ "truncated constructor", "[game]\nplayer=Vector3(1, 2", ERR_PARSE_ERROR, {} },
		{ "truncated array", "[game]\na=1\nb=[1, 2", ERR_PARSE_ERROR, { "game/a" } },
		{ "wrong constructor", "[game]\nplayer=Vector3(1, \"2\", 3)", ERR_PARSE_ERROR, {} },
		{ "unknown word", "[settings]\nvolume=NaN", ERR_PARSE_ERROR, {} },
		{ "binary garbage after =", std::string("\xFF\xFE=\x01\x02", 5), ERR_PARSE_ERROR, {} },
		{ "nesting too deep", "a=" + std::string(100000, '['), ERR_PARSE_ERROR, {} },
		// Text without "=" or "[" holds no entry at all: the engine reads it as an empty file.
		{ "binary garbage", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), OK, {} },
		{ "huge line without =", huge, OK, {} },
		{ "nan is a float", "[settings]\nvolume=nan", OK, { "settings/volume" } },
		{ "overflowing float", "[settings]\nvolume=1e999", OK, { "settings/volume" } },
		{ "huge string", "[game]\nship_quest=\"" + huge + "\"", OK, { "game/ship_quest" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		write_raw("user/damaged.cfg", c.text);
		// A new object for each case, since loading adds to what the object already holds and
		// earlier keys would be counted as kept.
		Ref<ConfigFile> cfg;
		cfg.instantiate();
		Error err = OK;
		standin::Captured out = capture([&] {
			err = cfg->load("user://damaged.cfg");
		});
		EXPECT_EQ(err, c.error);
		if (c.error == ERR_PARSE_ERROR) {
			EXPECT_TRUE(contains(out.err, "ERROR: ConfigFile parse error at user://damaged.cfg:")) << out.err;
		}
		// Flattens the config to "section/key" names in listed order, so that one comparison finds
		// both missing and surplus entries.
		std::vector<std::string> held;
		const PackedStringArray sections = cfg->get_sections();
		for (int64_t s = 0; s < sections.size(); s++) {
			for (const std::string &key : list_of(cfg->get_section_keys(sections[s]))) {
				held.push_back(u8(sections[s]) + "/" + key);
			}
		}
		EXPECT_EQ(held, c.kept);
	}
}

TEST_F(ConfigFileTest, FileErrors) {
	// A folder with the name of a config file: the path exists but cannot be opened as a file,
	// which gives a different error from a missing one.
	std::filesystem::create_directories(_user + "/folder.cfg");
	Ref<ConfigFile> cfg;
	cfg.instantiate();
	EXPECT_EQ(cfg->load("user://missing.cfg"), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(cfg->load("user://folder.cfg"), ERR_FILE_CANT_OPEN);
	cfg->set_value("a", "b", 1);
	// Saving does not create missing parent folders.
	EXPECT_EQ(cfg->save("user://no_folder/x.cfg"), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(cfg->save("res://x.cfg"), ERR_FILE_CANT_OPEN);
	// The refused save must not leave an empty file behind either.
	EXPECT_FALSE(exists_raw("game/x.cfg"));
}
