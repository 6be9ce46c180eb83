/*
 * Pins the exact text that JSON::stringify writes and the values, error lines and messages that
 * parsing gives. Parsing is tested through two entry points: a JSON object, which keeps its data,
 * error line and message after parse returns, and the static parse_string, which returns only the
 * value and prints any error. Tables of cases run through one loop, with the text as the trace
 * label. Strings are compared as UTF-8, so characters outside ASCII are checked too.
 */
#include <godot_cpp/classes/json.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <standin/harness.hpp>

#include "test_util.h"
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace godot;
using namespace test_util;

namespace {

using JSONTest = EngineTest;

} // namespace

TEST_F(JSONTest, StringifyWithTabsAndSortedKeysGivesTheEngineText) {
	// The installed-pack record, written in whatever order: the keys come out sorted.
	Dictionary record;
	// The keys go in as version_code, version, updated_at, so the expected order can only come
	// from sorting. "version" is a prefix of "version_code" and sorts before it.
	record["version_code"] = 205;
	record["version"] = "0.2.1";
	record["updated_at"] = "2026-12-27 00:30:00";
	EXPECT_EQ(u8(JSON::stringify(record, "\t")), "{\n"
												 "\t\"updated_at\": \"2026-12-27 00:30:00\",\n"
												 "\t\"version\": \"0.2.1\",\n"
												 "\t\"version_code\": 205\n"
												 "}");

	Dictionary nested;
	Dictionary inner;
	inner["x"] = Array();
	Array list;
	list.push_back(1);
	list.push_back(inner);
	nested["b"] = list;
	// "a" is added after "b", so the sorted output differs from the unsorted one in the last
	// check. Empty containers stay on one line even when an indent is given.
	nested["a"] = Dictionary();
	EXPECT_EQ(u8(JSON::stringify(nested, "\t")), "{\n"
												 "\t\"a\": {},\n"
												 "\t\"b\": [\n"
												 "\t\t1,\n"
												 "\t\t{\n"
												 "\t\t\t\"x\": []\n"
												 "\t\t}\n"
												 "\t]\n"
												 "}");
	EXPECT_EQ(u8(JSON::stringify(nested)), "{\"a\":{},\"b\":[1,{\"x\":[]}]}");
	EXPECT_EQ(u8(JSON::stringify(nested, "  ", false)), "{\n  \"b\": [\n    1,\n    {\n      \"x\": []\n    }\n  ],\n  \"a\": {}\n}");
}

TEST_F(JSONTest, StringifyValues) {
	struct Case {
		Variant value;
		const char *text;
	};
	PackedStringArray lines;
	lines.push_back(String::utf8("湖盆加深"));
	lines.push_back("b");
	// The large integer is 2^53 + 1, which a double can't hold, so it shows that integers are
	// written without passing through a float. Whole floats lose their decimal point, and a
	// Vector2, which JSON has no form for, becomes a quoted string.
	const Case cases[] = {
		{ Variant(), "null" },
		{ true, "true" },
		{ int64_t(9007199254740993LL), "9007199254740993" },
		{ -7, "-7" },
		{ 202.0, "202" },
		{ 0.5, "0.5" },
		{ 0.1, "0.1" },
		{ 1.0 / 3.0, "0.333333333333333" },
		// The engine's digit count runs one lower for negative numbers.
		{ -1.0 / 3.0, "-0.33333333333333" },
		{ 123456.789, "123456.789" },
		{ 1e20, "100000000000000000000" },
		{ 0.0, "0" },
		{ -0.0, "-0" },
		{ std::numeric_limits<double>::infinity(), "inf" },
		{ std::numeric_limits<double>::quiet_NaN(), "nan" },
		{ String::utf8("a\"b\\c\n\t/🌿"), "\"a\\\"b\\\\c\\n\\t/🌿\"" },
		{ Vector2(1, 2), "\"(1, 2)\"" },
		{ lines, "[\"湖盆加深\",\"b\"]" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(u8(JSON::stringify(c.value)), c.text);
	}
	// The last argument asks for full precision, which exposes the double nearest to 0.1; the
	// table above gets "0.1" for the same value.
	EXPECT_EQ(u8(JSON::stringify(0.1, "", true, true)), "0.100000000000000006");
}

TEST_F(JSONTest, CircularStructureIsRefused) {
	Array loop;
	loop.push_back(1);
	// Arrays share their storage when copied, so this puts the array inside itself. The inner
	// occurrence is written as the string "[...]" and the outer text stays complete.
	loop.push_back(loop);
	String text;
	standin::Captured out = capture([&] {
		text = JSON::stringify(loop);
	});
	EXPECT_EQ(u8(text), "[1,\"[...]\"]");
	EXPECT_TRUE(contains(out.err, "ERROR: Converting circular structure to JSON."));
	// The array holds a reference to itself, so its count would not reach zero on its own.
	// Clearing it breaks the cycle and lets it be freed.
	loop.clear();
}

TEST_F(JSONTest, ParsesObjectsWithEveryNumberAFloat) {
	Ref<JSON> json;
	json.instantiate();
	ASSERT_EQ(json->parse(String::utf8("{\"version\": \"0.2.1\", \"version_code\": 205, \"size\": 9.0176e7, \"changelog\": [\"鱼群\", null, true, -0.5e-1], \"a\": 1, \"a\": 2, \"t\": \"\\ud83c\\udf3f\\/\\u00e9\"}")), OK);
	EXPECT_EQ(json->get_error_line(), 0);
	const Dictionary d = json->get_data();
	EXPECT_EQ(d["version_code"].get_type(), Variant::FLOAT);
	EXPECT_EQ(double(d["version_code"]), 205.0);
	EXPECT_EQ(double(d["size"]), 90176000.0);
	const Array changelog = d["changelog"];
	ASSERT_EQ(changelog.size(), 4);
	EXPECT_EQ(u8(changelog[0]), "鱼群");
	EXPECT_EQ(changelog[1].get_type(), Variant::NIL);
	EXPECT_EQ(double(changelog[3]), -0.05);
	// A repeated key: the last one wins.
	EXPECT_EQ(double(d["a"]), 2.0);
	EXPECT_EQ(u8(d["t"]), "🌿/é");
	EXPECT_EQ(double(JSON::parse_string("  42\n")), 42.0);
}

TEST_F(JSONTest, ParseErrorsGiveTheEngineLineAndMessage) {
	struct Case {
		std::string text;
		// Lines count from zero: in the case with "b" on the third line, the expected number is 2.
		int line;
		const char *message;
		Error error;
	};
	// The nesting case starts with two newlines, so its line is 2, and its 5000 brackets must hit
	// the depth limit before the end of the text is noticed. NaN is refused here although
	// stringify writes nan.
	const Case cases[] = {
		{ "", 0, "Unknown error getting token", ERR_PARSE_ERROR },
		{ "{", 0, "Expected '}'", ERR_PARSE_ERROR },
		{ "[1, 2", 0, "Expected ']'", ERR_PARSE_ERROR },
		{ "{\n\"a\": 1,\n\"b\" 2}", 2, "Expected ':'", ERR_PARSE_ERROR },
		{ "{\"a\": tru}", 0, "Expected 'true', 'false', or 'null', got 'tru'.", ERR_PARSE_ERROR },
		{ "{\"volume\": NaN}", 0, "Expected 'true', 'false', or 'null', got 'NaN'.", ERR_PARSE_ERROR },
		{ "[1 2]", 0, "Expected ','", ERR_PARSE_ERROR },
		{ "{\"a\":1 \"b\":2}", 0, "Expected '}' or ','", ERR_PARSE_ERROR },
		{ "{1: 2}", 0, "Expected key", ERR_PARSE_ERROR },
		{ "]", 0, "Expected value, got ']'.", ERR_PARSE_ERROR },
		{ "\"a\nb", 1, "Unterminated string", ERR_PARSE_ERROR },
		{ "\"\\x\"", 0, "Invalid escape sequence.", ERR_PARSE_ERROR },
		{ "\"\\uZZZZ\"", 0, "Malformed hex constant in string", ERR_PARSE_ERROR },
		{ "\"\\ud800x\"", 0, "Invalid UTF-16 sequence in string, unpaired lead surrogate", ERR_PARSE_ERROR },
		{ "\"\\udc00\"", 0, "Invalid UTF-16 sequence in string, unpaired trail surrogate", ERR_PARSE_ERROR },
		{ "{} x", 0, "Expected 'EOF'", ERR_PARSE_ERROR },
		{ "@", 0, "Unexpected character", ERR_PARSE_ERROR },
		{ "\n\n" + std::string(5000, '['), 2, "JSON structure is too deep. Bailing.", ERR_OUT_OF_MEMORY },
	};
	for (const Case &c : cases) {
		// Cutting the label at 40 bytes keeps the 5000 brackets out of a failure message.
		SCOPED_TRACE(c.text.substr(0, 40));
		// A new object for each case keeps an earlier error from being read as the result of this
		// one.
		Ref<JSON> json;
		json.instantiate();
		EXPECT_EQ(json->parse(String::utf8(c.text.c_str())), c.error);
		EXPECT_EQ(json->get_error_line(), c.line);
		EXPECT_EQ(u8(json->get_error_message()), c.message);
	}

	standin::Captured out = capture([] {
		// This is the text of the missing colon case above. The static call has no object to hold
		// the error, so it returns nil and prints the line and message.
		EXPECT_EQ(JSON::parse_string("{\n\"a\": 1,\n\"b\" 2}").get_type(), Variant::NIL);
	});
	EXPECT_TRUE(contains(out.err, "ERROR: Parse JSON failed. Error at line 2: Expected ':'\n")) << out.err;
}

TEST_F(JSONTest, FailedParseKeepsTheEarlierData) {
	Ref<JSON> json;
	json.instantiate();
	ASSERT_EQ(json->parse("[1]", true), OK);
	EXPECT_EQ(u8(json->get_parsed_text()), "[1]");
	// This text fails inside the value, so no new value is stored and the array from the first
	// parse remains.
	EXPECT_EQ(json->parse("{\"a\": [1,"), ERR_PARSE_ERROR);
	EXPECT_EQ(Array(json->get_data()).size(), 1);
	// Text after a whole value throws the value away.
	EXPECT_EQ(json->parse("[2] [3]"), ERR_PARSE_ERROR);
	EXPECT_EQ(json->get_data().get_type(), Variant::NIL);
	// A successful parse must also clear the line and message left by the failure before it.
	ASSERT_EQ(json->parse("true"), OK);
	EXPECT_EQ(json->get_error_line(), 0);
	EXPECT_EQ(json->get_error_message(), String());
}

TEST_F(JSONTest, HostileTextParsesOrFailsWithoutCrashing) {
	Ref<JSON> json;
	json.instantiate();
	// 8 << 20 is 8,388,608 bytes. Each x is one byte and one character, so the string length below
	// can be compared with the byte count.
	const std::string huge(8 << 20, 'x');
	ASSERT_EQ(json->parse(String::utf8(("[\"" + huge + "\"]").c_str())), OK);
	EXPECT_EQ(String(Array(json->get_data())[0]).length(), int64_t(huge.size()));
	// Raw control characters inside a string are taken as they are.
	ASSERT_EQ(json->parse(String::utf8("\"a\tb\x01\"")), OK);
	EXPECT_EQ(u8(json->get_data()), "a\tb\x01");
	// A lone minus reads as a number that takes up no text, so the text after it is left over.
	EXPECT_EQ(json->parse("-"), ERR_PARSE_ERROR);
	EXPECT_EQ(u8(json->get_error_message()), "Expected 'EOF'");
	// 1e999 is beyond the range of a double and becomes infinity. An exponent without digits
	// counts as none, and a trailing point is accepted, so the others give 1 and 2.
	ASSERT_EQ(json->parse("[1e999, 1e, 2.]"), OK);
	const Array numbers = json->get_data();
	EXPECT_TRUE(std::isinf(double(numbers[0])));
	EXPECT_EQ(double(numbers[1]), 1.0);
	EXPECT_EQ(double(numbers[2]), 2.0);
}
