/*
 * Checks the text form of Variants in both directions, and the reader that splits a settings or
 * scene text into tags and assignments. Most tests walk a table of cases: the text goes through
 * standin::parse_variant or a VariantTextReader, and the result is compared by type, by value or
 * by the text that write_variant makes of it. The failure tables pin down the reported line as
 * well, and for single values also that the output variable is left alone. The tests share no
 * state apart from the helper parse_ok, so they can run in any order.
 */
#include "core/io/variant_parser.hpp"

#include <standin/harness.hpp>

#include <gtest/gtest.h>

#include "test_util.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace godot;
using standin::ParseError;
using standin::VariantTextReader;
using test_util::u8;

namespace {

// Returns the value even when parsing failed, because gtest's ASSERT macros cannot be used in a
// function that returns something. After a failure the caller goes on with what is in the Variant,
// so later checks in the same test may fail as a consequence of the first.
Variant parse_ok(const std::string &p_text) {
	Variant value;
	ParseError error;
	EXPECT_TRUE(standin::parse_variant(p_text, value, &error)) << p_text << " -> " << error.text();
	return value;
}

// The comparison is on exact text, so each entry has to be spelled the way the writer spells it.
// Alternative spellings that the parser also accepts, such as ^"A/B" for a node path, belong in
// the tests below, where only the value is compared.
TEST(VariantParser, EachTypeReadsAndWritesBackTheSameText) {
	struct Case {
		std::string text;
		Variant::Type type;
	};
	// The point decides between the number types: "5" is an INT and "5.0" a FLOAT, and both must
	// come back unchanged. Inside a constructor such as Vector2(1, 2.5) the components are floats
	// anyway, so whole ones are written without ".0".
	const std::vector<Case> cases = {
		{ "5", Variant::INT },
		{ "-12", Variant::INT },
		{ "9223372036854775807", Variant::INT },
		{ "5.0", Variant::FLOAT },
		{ "0.8", Variant::FLOAT },
		{ "-2.5", Variant::FLOAT },
		{ "1e-05", Variant::FLOAT },
		{ "1.23457e+06", Variant::FLOAT },
		{ "inf", Variant::FLOAT },
		{ "inf_neg", Variant::FLOAT },
		{ "nan", Variant::FLOAT },
		{ "true", Variant::BOOL },
		{ "false", Variant::BOOL },
		{ "null", Variant::NIL },
		{ "\"hello\"", Variant::STRING },
		{ "\"say \\\"hi\\\" \\\\ there\"", Variant::STRING },
		{ "\"sj\xC3\xB6 \xE6\xB9\x96\"", Variant::STRING },
		{ "\"two\nlines\"", Variant::STRING },
		{ "&\"a_name\"", Variant::STRING_NAME },
		{ "NodePath(\"Homestead/Chest:position\")", Variant::NODE_PATH },
		{ "Vector2(1, 2.5)", Variant::VECTOR2 },
		{ "Vector2i(3, -4)", Variant::VECTOR2I },
		{ "Rect2(0, 0.5, 10, 20)", Variant::RECT2 },
		{ "Rect2i(1, 2, 3, 4)", Variant::RECT2I },
		{ "Vector3(1, 0, -28)", Variant::VECTOR3 },
		{ "Vector3i(1, 2, 3)", Variant::VECTOR3I },
		{ "Transform2D(1, 0, 0, 1, 5, 6)", Variant::TRANSFORM2D },
		{ "Vector4(1, 2, 3, 4)", Variant::VECTOR4 },
		{ "Vector4i(1, 2, 3, 4)", Variant::VECTOR4I },
		{ "Plane(0, 1, 0, 2)", Variant::PLANE },
		{ "Quaternion(0, 0.707107, 0, 0.707107)", Variant::QUATERNION },
		{ "AABB(-1, -2, -3, 2, 4, 6)", Variant::AABB },
		{ "Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)", Variant::BASIS },
		{ "Transform3D(0.866025, -0.383022, 0.321394, 0, 0.642788, 0.766044, -0.5, -0.663414, 0.55667, 0, 20, 0)", Variant::TRANSFORM3D },
		{ "Color(1, 0.5, 0, 1)", Variant::COLOR },
		{ "PackedStringArray(\"4.3\", \"Forward Plus\")", Variant::PACKED_STRING_ARRAY },
		{ "PackedStringArray()", Variant::PACKED_STRING_ARRAY },
		{ "PackedByteArray(0, 7, 255)", Variant::PACKED_BYTE_ARRAY },
		{ "PackedInt32Array(1, -2, 2147483647)", Variant::PACKED_INT32_ARRAY },
		{ "PackedInt64Array(-9223372036854775807)", Variant::PACKED_INT64_ARRAY },
		{ "PackedFloat32Array(0, 0.25, -1.5)", Variant::PACKED_FLOAT32_ARRAY },
		{ "PackedFloat64Array(1e-05, 3)", Variant::PACKED_FLOAT64_ARRAY },
		{ "PackedVector2Array(1, 2, 3, 4)", Variant::PACKED_VECTOR2_ARRAY },
		{ "PackedVector3Array(1, 2, 3, 4, 5, 6)", Variant::PACKED_VECTOR3_ARRAY },
		{ "PackedColorArray(1, 0, 0, 1, 0, 0, 1, 0.5)", Variant::PACKED_COLOR_ARRAY },
		{ "[]", Variant::ARRAY },
		{ "[1, 2.0, \"x\", [Vector2(0, 1)]]", Variant::ARRAY },
		{ "{}", Variant::DICTIONARY },
		{ "{\n\"deadzone\": 0.5,\n\"events\": []\n}", Variant::DICTIONARY },
	};
	for (const Case &c : cases) {
		Variant value = parse_ok(c.text);
		// The type is checked apart from the text, since a value read as the wrong type could
		// still be written back with the same characters.
		EXPECT_EQ(value.get_type(), c.type) << c.text;
		EXPECT_EQ(standin::write_variant(value), c.text);
	}
}

TEST(VariantParser, ValuesComeOutAsWritten) {
	Transform3D t = parse_ok("Transform3D(0.866025, -0.383022, 0.321394, 0, 0.642788, 0.766044, -0.5, -0.663414, 0.55667, 0, 20, 0)");
	// The text lists the basis row by row, then the origin.
	EXPECT_FLOAT_EQ(t.basis.rows[0].x, 0.866025f);
	EXPECT_FLOAT_EQ(t.basis.rows[0].y, -0.383022f);
	EXPECT_FLOAT_EQ(t.basis.rows[0].z, 0.321394f);
	EXPECT_FLOAT_EQ(t.basis.rows[2].x, -0.5f);
	// Column 0 takes the x of each row, so its z is the same cell as rows[2].x: the seventh number
	// in the text. A parser that filled the basis by columns would put 0.321394 here.
	EXPECT_FLOAT_EQ(t.basis.get_column(0).z, -0.5f);
	EXPECT_EQ(t.origin, Vector3(0, 20, 0));

	Basis b = parse_ok("Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)");
	EXPECT_EQ(b.rows[1], Vector3(4, 5, 6));
	// With the rows (1, 2, 3), (4, 5, 6) and (7, 8, 9) the first column is 1, 4, 7. Had the nine
	// numbers been taken column by column, this would be (1, 2, 3).
	EXPECT_EQ(b.get_column(0), Vector3(1, 4, 7));

	// The second triple is a size and not the opposite corner: this box runs from (-1, -2, -3) to
	// (1, 2, 3).
	godot::AABB box = parse_ok("AABB(-1, -2, -3, 2, 4, 6)");
	EXPECT_EQ(box.position, Vector3(-1, -2, -3));
	EXPECT_EQ(box.size, Vector3(2, 4, 6));

	Quaternion q = parse_ok("Quaternion(1, 2, 3, 4)");
	EXPECT_EQ(q.x, 1.0f);
	EXPECT_EQ(q.w, 4.0f);

	// The alpha may be left out and is then 1. One component alone is refused, as the table of
	// malformed texts shows.
	Color c = parse_ok("Color(0.2, 0.4, 0.6)");
	EXPECT_FLOAT_EQ(c.b, 0.6f);
	EXPECT_EQ(c.a, 1.0f);

	// The ^ form is accepted on reading, while the writer uses NodePath("...") for the same value.
	EXPECT_EQ(NodePath(parse_ok("^\"../Player\"")), NodePath("../Player"));
	EXPECT_EQ(parse_ok("^\"A/B\"").get_type(), Variant::NODE_PATH);
	EXPECT_EQ(StringName(parse_ok("&\"jump\"")), StringName("jump"));

	// The conversion operator is called by name so that the index applies to the packed array and
	// yields a 64-bit integer. A detour through double would lose the last digits of this number.
	EXPECT_EQ(int64_t(parse_ok("PackedInt64Array(-9223372036854775807)").operator PackedInt64Array()[0]), -9223372036854775807LL);
	EXPECT_TRUE(std::isnan(double(parse_ok("nan"))));
	EXPECT_EQ(double(parse_ok("inf_neg")), -std::numeric_limits<double>::infinity());

	Array typed = parse_ok("Array[int]([1, 2, 3])");
	EXPECT_EQ(typed.size(), 3);

	// Covers a comma before the closing brace, keys of different types in one dictionary, and
	// nesting. The key 2 is an integer and is looked up as one below.
	Dictionary d = parse_ok("{ \"a\": 1, 2: [true], \"nested\": { \"k\": &\"v\" }, }");
	EXPECT_EQ(int64_t(d["a"]), 1);
	EXPECT_EQ(Array(d[2]).size(), 1);
	EXPECT_EQ(Dictionary(d["nested"])["k"].get_type(), Variant::STRING_NAME);
}

TEST(VariantParser, StringEscapesAndEncoding) {
	struct Case {
		std::string text;
		std::string utf8;
	};
	const std::vector<Case> cases = {
		{ "\"a\\nb\\tc\"", "a\nb\tc" },
		{ "\"\\\"quoted\\\" \\\\ back\"", "\"quoted\" \\ back" },
		{ "\"\\u00e9t\\u00E9\"", "\xC3\xA9t\xC3\xA9" },
		{ "\"\\ud83d\\ude00\"", "\xF0\x9F\x98\x80" },
		{ "\"\\U01F600\"", "\xF0\x9F\x98\x80" },
		{ "\"raw\nline\"", "raw\nline" },
		{ "\"\xE6\xB9\x96\xE7\x95\x94\"", "\xE6\xB9\x96\xE7\x95\x94" },
		{ "\"\\'\"", "'" },
	};
	for (const Case &c : cases) {
		Variant value = parse_ok(c.text);
		ASSERT_EQ(value.get_type(), Variant::STRING) << c.text;
		EXPECT_EQ(u8(String(value)), c.utf8) << c.text;
	}
	// Only the quote and the backslash are escaped on the way out; UTF-8 and line breaks stay.
	EXPECT_EQ(standin::quote_string(String::utf8("sj\xC3\xB6\n\"x\"\\")), "\"sj\xC3\xB6\n\\\"x\\\"\\\\\"");
}

// Each number is checked in two spellings: standing alone, where a whole number needs ".0" to be
// read back as a float, and as a component, where it does not.
TEST(VariantWriter, FloatsHaveAtMostSixSignificantDigits) {
	struct Case {
		double value;
		const char *as_float;
		const char *as_component;
	};
	// Six significant digits turn 12.345678 into 12.3457 and 1234567 into 1.23457e+06. A text with
	// an exponent gets no ".0" added, and negative zero loses its sign in both spellings.
	const std::vector<Case> cases = {
		{ 1.0, "1.0", "1" },
		{ 0.8, "0.8", "0.8" },
		{ 12.345678, "12.3457", "12.3457" },
		{ 1234567.0, "1.23457e+06", "1.23457e+06" },
		{ 0.00001, "1e-05", "1e-05" },
		{ 100.0, "100.0", "100" },
		{ -2.5, "-2.5", "-2.5" },
		{ 0.0, "0.0", "0" },
		{ -0.0, "0.0", "0" },
		{ 1e20, "1e+20", "1e+20" },
		{ std::numeric_limits<double>::infinity(), "inf", "inf" },
		{ -std::numeric_limits<double>::infinity(), "inf_neg", "inf_neg" },
		{ std::numeric_limits<double>::quiet_NaN(), "nan", "nan" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(standin::format_float(c.value), c.as_float) << c.value;
		EXPECT_EQ(standin::format_real(c.value), c.as_component) << c.value;
		EXPECT_EQ(standin::write_variant(Variant(c.value)), c.as_float) << c.value;
	}
	// A float widened to double is still written at six digits, not as its binary expansion.
	EXPECT_EQ(standin::write_variant(Variant(3.2f)), "3.2");
	EXPECT_EQ(standin::write_variant(Vector3(1.5f, 0.0f, -12.345678f)), "Vector3(1.5, 0, -12.3457)");
	EXPECT_EQ(standin::write_variant(Color(1, 0, 0, 1)), "Color(1, 0, 0, 1)");
	// Reading the written text gives back the same type: a whole float stays a float.
	EXPECT_EQ(parse_ok(standin::write_variant(Variant(24.0))).get_type(), Variant::FLOAT);
}

TEST(VariantWriter, ContainersAndOtherForms) {
	Dictionary d;
	// The keys go in as "b" and then "a" but are expected as "a" and then "b", so the writer
	// orders them instead of following insertion.
	d["b"] = 1;
	d["a"] = Vector2(1, 2);
	EXPECT_EQ(standin::write_variant(d), "{\n\"a\": Vector2(1, 2),\n\"b\": 1\n}");
	Array a;
	a.push_back(1);
	a.push_back(0.5);
	a.push_back(String("x"));
	a.push_back(Variant());
	EXPECT_EQ(standin::write_variant(a), "[1, 0.5, \"x\", null]");
	EXPECT_EQ(standin::write_variant(StringName("ui_accept")), "&\"ui_accept\"");
	EXPECT_EQ(standin::write_variant(NodePath("../Player")), "NodePath(\"../Player\")");
	// A default Basis is the identity, which gives the first nine numbers; the origin supplies the
	// last three.
	EXPECT_EQ(standin::write_variant(Transform3D(Basis(), Vector3(0, 1, -28))), "Transform3D(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, -28)");
	EXPECT_EQ(standin::write_variant(Variant(int64_t(-7))), "-7");
}

// Each text must be refused with a message and a line number, and the caller's variable must keep
// what it held.
TEST(VariantParser, MalformedTextGivesAnErrorWithItsLine) {
	struct Case {
		std::string text;
		int line;
	};
	const std::vector<Case> cases = {
		{ "", 1 },
		{ "Vector3(1, 2)", 1 },
		{ "Vector3(1, 2, 3", 1 },
		{ "Vector3(1, \"2\", 3)", 1 },
		{ "Color(1)", 1 },
		{ "\"never closed", 1 },
		{ "[1, 2", 1 },
		{ "[1,, 2]", 1 },
		{ "[1 2]", 1 },
		{ "{\"a\" 1}", 1 },
		{ "{\"a\": }", 1 },
		{ "NoSuchType(1)", 1 },
		{ "undefined_word", 1 },
		{ "1.2.3", 1 },
		{ "1e", 1 },
		{ "-", 1 },
		{ "99999999999999999999", 1 },
		{ "5 6", 1 },
		{ "@", 1 },
		{ "&name", 1 },
		{ "\"\\ud800\"", 1 },
		{ "\"\\u12\"", 1 },
		{ "PackedVector3Array(1, 2)", 1 },
		{ "SubResource(\"1\")", 1 },
		{ "Array[int](1)", 1 },
		{ "{\n\"a\": 1,\n\"b\": Vector3(1, 2)\n}", 3 },
		{ "[\n1,\n2\n", 4 },
	};
	for (const Case &c : cases) {
		// A marker that none of the texts could produce, so that any write to the output by a
		// failing parse shows up in the last check of the loop.
		Variant value = 123;
		ParseError error;
		EXPECT_FALSE(standin::parse_variant(c.text, value, &error)) << c.text;
		EXPECT_EQ(error.line, c.line) << c.text << " -> " << error.message;
		EXPECT_FALSE(error.message.empty()) << c.text;
		EXPECT_EQ(int64_t(value), 123) << "a failed parse leaves the output alone: " << c.text;
	}
}

TEST(VariantParser, HostileNestingFailsWithoutCrashing) {
	// The brackets balance, so this text is well formed and can be refused for its depth alone.
	// Without a limit, a parser that recurses once per level could exhaust the stack here.
	const std::string deep_array = std::string(100000, '[') + std::string(100000, ']');
	const std::string deep_dictionary = [] {
		std::string s;
		for (int i = 0; i < 50000; i++) {
			s += "{\"a\": ";
		}
		return s;
	}();
	// The third text puts the deep array inside a typed array, so that the limit is also met by
	// way of the constructor form.
	for (const std::string &text : { deep_array, deep_dictionary, std::string("Array[int](") + deep_array + ")" }) {
		Variant value;
		ParseError error;
		EXPECT_FALSE(standin::parse_variant(text, value, &error));
		EXPECT_FALSE(error.message.empty());
	}
	// Nesting the engine's own files use is well within the limit.
	EXPECT_EQ(parse_ok(std::string(50, '[') + std::string(50, ']')).get_type(), Variant::ARRAY);
}

TEST(VariantParser, ResourcesResolveThroughTheCallback) {
	std::vector<std::pair<std::string, std::string>> asked;
	// Logs each request and answers with its running number, so the array elements tell in which
	// order the resolver was asked. Returning false with r_error filled in makes the whole parse
	// fail.
	standin::ResourceResolver resolver = [&](const std::string &p_kind, const String &p_id, Variant &r_value, std::string &r_error) {
		asked.emplace_back(p_kind, u8(p_id));
		if (p_id == String("missing")) {
			r_error = "no resource missing";
			return false;
		}
		// The request has already been added, so the first answer is 1 and the third is 3.
		r_value = int64_t(asked.size());
		return true;
	};
	Variant value;
	ParseError error;
	ASSERT_TRUE(standin::parse_variant("[SubResource(\"Sky_1\"), ExtResource(\"2_abc\"), ExtResource(3)]", value, &error, resolver)) << error.text();
	Array a = value;
	ASSERT_EQ(a.size(), 3);
	EXPECT_EQ(int64_t(a[0]), 1);
	EXPECT_EQ(int64_t(a[2]), 3);
	// The unquoted ExtResource(3) reaches the resolver as the text "3", like a quoted id.
	const std::vector<std::pair<std::string, std::string>> expected = { { "SubResource", "Sky_1" }, { "ExtResource", "2_abc" }, { "ExtResource", "3" } };
	EXPECT_EQ(asked, expected);

	EXPECT_FALSE(standin::parse_variant("\n\nSubResource(\"missing\")", value, &error, resolver));
	EXPECT_EQ(error.line, 3);
	EXPECT_EQ(error.message, "no resource missing");
}

TEST(VariantParser, ObjectsOfUnknownClassesBecomeNullAndParsingGoesOn) {
	standin::begin_capture();
	Variant value;
	ParseError error;
	bool ok = standin::parse_variant("[Object(NoSuchEventClass,\"pressed\":false,\"keycode\":87), 2]", value, &error);
	// Capturing ends before the first ASSERT, which would otherwise leave the test with the
	// capture still running.
	standin::Captured captured = standin::end_capture();
	ASSERT_TRUE(ok) << error.text();
	Array a = value;
	ASSERT_EQ(a.size(), 2);
	EXPECT_EQ(a[0].get_type(), Variant::NIL);
	EXPECT_EQ(int64_t(a[1]), 2);
	EXPECT_NE(captured.err.find("NoSuchEventClass"), std::string::npos) << captured.err;
}

TEST(VariantTextReader, SectionsAssignmentsAndComments) {
	// The line checks below depend on the layout: [application] is the fourth line and the node
	// tag the fifteenth, after a dictionary that spans four lines. Adding or removing a line here
	// shifts both numbers.
	const std::string text =
			"; Engine configuration file.\n"
			"config_version=5\n"
			"\n"
			"[application]\n"
			"\n"
			"config/name=\"Mirkel\"\n"
			"run/main_scene = \"res://main.tscn\"\n"
			"[input]\n"
			"jump={\n"
			"\"deadzone\": 0.5,\n"
			"\"events\": []\n"
			"}\n"
			"\"key with = sign\"=1\n"
			"linux.debug.x86_64 = \"res://bin/lib.so\" ; trailing comment\n"
			"[node name=\"A\" type=\"Node3D\" parent=\".\" groups=[\"g1\", \"g2\"]]\n";
	VariantTextReader reader(text);
	struct Entry {
		VariantTextReader::EntryType type;
		std::string name;
		int line;
	};
	// The three lists are indexed differently: seen has tags and assignments mixed, values only
	// assignments and tags only tags. So values[2] is run/main_scene, although that entry is
	// seen[3], and tags[2] is the node tag at seen[8].
	std::vector<Entry> seen;
	std::vector<Variant> values;
	std::vector<standin::TextTag> tags;
	while (true) {
		VariantTextReader::EntryType type;
		standin::TextTag tag;
		std::string key;
		Variant value;
		ParseError error;
		// The ASSERT leaves the test at the first refused entry, so a reader that keeps failing
		// cannot hold this loop forever.
		ASSERT_TRUE(reader.next_entry(type, tag, key, value, error)) << error.text();
		if (type == VariantTextReader::ENTRY_END) {
			break;
		}
		if (type == VariantTextReader::ENTRY_TAG) {
			seen.push_back({ type, tag.name, tag.line });
			tags.push_back(tag);
		} else {
			seen.push_back({ type, key, reader.get_line() });
			values.push_back(value);
		}
	}
	const std::vector<std::string> names = { "config_version", "application", "config/name", "run/main_scene", "input", "jump", "key with = sign", "linux.debug.x86_64", "node" };
	ASSERT_EQ(seen.size(), names.size());
	for (size_t i = 0; i < names.size(); i++) {
		EXPECT_EQ(seen[i].name, names[i]);
	}
	EXPECT_EQ(seen[1].line, 4);
	EXPECT_EQ(seen[8].line, 15);
	EXPECT_EQ(values[0].get_type(), Variant::INT);
	EXPECT_EQ(u8(String(values[2])), "res://main.tscn");
	EXPECT_EQ(values[3].get_type(), Variant::DICTIONARY);
	EXPECT_EQ(double(Dictionary(values[3])["deadzone"]), 0.5);
	EXPECT_EQ(u8(String(values[5])), "res://bin/lib.so");

	const standin::TextTag &node = tags[2];
	EXPECT_EQ(node.fields.size(), 4u);
	EXPECT_EQ(u8(String(node.get("name"))), "A");
	EXPECT_EQ(u8(String(node.get("parent"))), ".");
	EXPECT_EQ(Array(node.get("groups")).size(), 2);
	EXPECT_FALSE(node.has("instance"));
	// An absent field yields the fallback given by the caller.
	EXPECT_EQ(int64_t(node.get("index", 7)), 7);
}

TEST(VariantTextReader, MalformedEntriesStopWithTheirLine) {
	struct Case {
		std::string text;
		int line;
	};
	const std::vector<Case> cases = {
		{ "key_without_value\nnext=1\n", 1 },
		{ "a=1\n=2\n", 2 },
		{ "a=1\nb=\n", 3 },
		{ "a=1\n[section\n", 3 },
		{ "[node name=]\n", 1 },
		{ "[node name \"x\"]\n", 1 },
		{ "[]\n", 1 },
		{ "ok=1\nbad=Vector3(1,\n2)\n", 3 },
		{ "\"unterminated key=1\n", 2 },
	};
	for (const Case &c : cases) {
		VariantTextReader reader(c.text);
		ParseError error;
		bool failed = false;
		// Ten rounds are more than any of these texts has entries, so a reader that stops making
		// progress fails the test instead of hanging it.
		for (int guard = 0; guard < 10; guard++) {
			VariantTextReader::EntryType type;
			standin::TextTag tag;
			std::string key;
			Variant value;
			if (!reader.next_entry(type, tag, key, value, error)) {
				failed = true;
				break;
			}
			if (type == VariantTextReader::ENTRY_END) {
				break;
			}
		}
		EXPECT_TRUE(failed) << c.text;
		EXPECT_EQ(error.line, c.line) << c.text << " -> " << error.message;
	}
}

} // namespace
