/*
 * Exercises the class record on registries built by hand, with no library loaded. The sample
 * registry is built anew for each use, so a test can change its copy freely. Records go out as
 * text through serialize() and come back line by line through a RecordReader, whose registry is
 * taken after the last line. first_difference() judges two registries and returns an empty string
 * when they agree, though it passes over some details, such as a class's level, which the round
 * trip therefore checks by comparing the text as well.
 */
#include "class_record.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace abi_record;

namespace {

Property value(int p_type, const std::string &p_name, const std::string &p_class_name = "") {
	Property property;
	property.type = p_type;
	property.name = p_name;
	property.class_name = p_class_name;
	return property;
}

// Type numbers as the record stores them. The comparison writes them by name, so 2 against 1
// appears as "int / bool".
const int BOOL = 1, INT = 2, FLOAT = 3, STRING = 4;

// Two classes with a member of every kind, as both sides of a check would record them.
Registry sample() {
	Class lamp;
	lamp.name = "Lamp";
	lamp.base = "Node3D";
	lamp.level = 2;
	lamp.is_abstract = true;
	Method set_lit;
	set_lit.name = "set_lit";
	set_lit.flags = 1;
	set_lit.arguments = { value(BOOL, "lit"), value(FLOAT, "fade") };
	// Defaults are kept as text and belong to the last arguments: one default for two arguments
	// means fade = 0.5, while lit must be passed.
	set_lit.defaults = { variant_text_float(0.5) };
	Method get_lit;
	get_lit.name = "get_lit";
	// Flags are bits, so const is added to the 1 that set_lit also has. The "not const" case below
	// sets the value back to 1.
	get_lit.flags = 1 | METHOD_FLAG_CONST;
	// Kept apart from the return type: clearing this alone is reported as "returns nothing",
	// whatever return_value still holds.
	get_lit.has_return = true;
	get_lit.return_value = value(BOOL, "");
	lamp.methods = { set_lit, get_lit };
	ClassProperty brightness;
	brightness.info = value(FLOAT, "brightness");
	brightness.info.hint = 1;
	brightness.info.hint_string = "0,1";
	brightness.setter = "set_brightness";
	brightness.getter = "get_brightness";
	lamp.properties = { brightness };
	Signal switched;
	switched.name = "switched";
	// The type only says that the argument is an object, so the class name has to carry Node3D.
	switched.arguments = { value(VARIANT_TYPE_OBJECT, "by", "Node3D") };
	lamp.signals = { switched };
	Constant steady{ "Lamp.Mode", "MODE_STEADY", 0, false };
	Constant flicker{ "Lamp.Mode", "MODE_FLICKER", 1, false };
	lamp.constants = { steady, flicker };
	lamp.engine_virtuals = { "_process" };
	Class lantern;
	lantern.name = "Lantern";
	lantern.base = "Lamp";
	lantern.level = 2;
	Registry registry;
	// The base comes before the class that derives from it. Differences count from 1, so Lantern
	// is "class 2" in the expected texts.
	registry.classes = { lamp, lantern };
	return registry;
}

// Feeds the text to one reader, in order, because member lines belong to the class line before
// them. Splitting at line ends works only while serialize() escapes those inside fields.
Registry read_back(const std::string &p_text) {
	RecordReader reader;
	std::istringstream lines(p_text);
	std::string line;
	while (std::getline(lines, line)) {
		std::string error;
		EXPECT_TRUE(reader.read(line, error)) << error;
	}
	return reader.registry();
}

} // namespace

TEST(ClassRecord, TextLinesReadBackToTheSameRecord) {
	Registry original = sample();
	// Field separators and line ends inside a field survive.
	original.classes[0].properties[0].info.hint_string = "a\tb\nc\\d";
	const std::string text = serialize(original);
	const Registry copy = read_back(text);
	EXPECT_EQ(first_difference(copy, original, "copy", "original"), "");
	EXPECT_EQ(copy.classes[0].properties[0].info.hint_string, "a\tb\nc\\d");
	// Writing the copy again also covers what first_difference() ignores, such as the level.
	EXPECT_EQ(serialize(copy), text);
}

TEST(ClassRecord, ReaderRefusesMalformedLines) {
	const char *const lines[] = {
		"method\tset_lit\t1\t0", // before any class
		"class\tLamp\tNode3D", // fields missing
		"class\tLamp\tNode3D\ttwo\t0\t1\t1\t0", // the level is not a number
		"chapter\tone",
	};
	for (const char *line : lines) {
		// A new reader for each line, so the method line is refused for lack of a class and no
		// line depends on the one before.
		RecordReader reader;
		std::string error;
		EXPECT_FALSE(reader.read(line, error)) << line;
		// The message has to quote the refused line in full.
		EXPECT_NE(error.find(line), std::string::npos) << error;
	}
}

TEST(ClassRecord, FirstDifferenceNamesWhatDiffers) {
	struct Case {
		const char *what;
		// Changes the left side only. Indexes here start at 0 but at 1 in the message, so changing
		// arguments[1] is reported as "argument 2".
		std::function<void(Registry &)> change;
		std::string expected;
	};
	const Case cases[] = {
		{ "a class renamed", [](Registry &r) { r.classes[1].name = "Torch"; }, "class 2: is Torch in L, Lantern in R" },
		{ "a class missing", [](Registry &r) { r.classes.pop_back(); }, "class 2: is missing in L, Lantern in R" },
		{ "a class more", [](Registry &r) { r.classes.push_back(r.classes[1]); r.classes[2].name = "Torch"; }, "class 3: is Torch in L, missing in R" },
		{ "another base", [](Registry &r) { r.classes[1].base = "Node"; }, "Lantern: derives from Node in L, Lamp in R" },
		{ "not abstract", [](Registry &r) { r.classes[0].is_abstract = false; }, "Lamp: is abstract: no in L, yes in R" },
		{ "methods in another order", [](Registry &r) { std::swap(r.classes[0].methods[0], r.classes[0].methods[1]); }, "Lamp: method 1 is get_lit in L, set_lit in R" },
		{ "a method missing", [](Registry &r) { r.classes[0].methods.pop_back(); }, "Lamp: method 2 is missing in L, get_lit in R" },
		{ "an argument renamed", [](Registry &r) { r.classes[0].methods[0].arguments[1].name = "speed"; }, "Lamp.set_lit: argument 2 name speed / fade (L / R)" },
		{ "an argument retyped", [](Registry &r) { r.classes[0].methods[0].arguments[0].type = INT; }, "Lamp.set_lit: argument 1 type int / bool (L / R)" },
		{ "an argument more", [](Registry &r) { r.classes[0].methods[0].arguments.push_back(value(STRING, "label")); }, "Lamp.set_lit: argument count 3 in L, 2 in R" },
		{ "another default", [](Registry &r) { r.classes[0].methods[0].defaults = { variant_text_float(0.25) }; }, "Lamp.set_lit: defaults (0.25) in L, (0.5) in R" },
		{ "another return type", [](Registry &r) { r.classes[0].methods[1].return_value.type = INT; }, "Lamp.get_lit: returns int in L, bool in R" },
		{ "no return", [](Registry &r) { r.classes[0].methods[1].has_return = false; }, "Lamp.get_lit: returns nothing in L, a value in R" },
		{ "not const", [](Registry &r) { r.classes[0].methods[1].flags = 1; }, "Lamp.get_lit: is const: no in L, yes in R" },
		{ "another hint string", [](Registry &r) { r.classes[0].properties[0].info.hint_string = "0,2"; }, "Lamp.brightness: hint string \"0,2\" / \"0,1\" (L / R)" },
		{ "another setter", [](Registry &r) { r.classes[0].properties[0].setter = "set_glow"; }, "Lamp.brightness: setter \"set_glow\" in L, \"set_brightness\" in R" },
		{ "a signal argument of another class", [](Registry &r) { r.classes[0].signals[0].arguments[0].class_name = "Node"; }, "Lamp.switched: argument 1 class name \"Node\" / \"Node3D\" (L / R)" },
		{ "a constant's value", [](Registry &r) { r.classes[0].constants[0].value = 2; }, "Lamp.MODE_STEADY: is 2 in L, 0 in R" },
		{ "an engine virtual not answered", [](Registry &r) { r.classes[0].engine_virtuals.clear(); }, "Lamp: engine virtual override 1 is missing in L, _process in R" },
		// What both sides need not agree on.
		{ "constants in another order", [](Registry &r) { std::swap(r.classes[0].constants[0], r.classes[0].constants[1]); }, "" },
		{ "an argument's class, a layer's own detail", [](Registry &r) { r.classes[0].methods[0].arguments[0].class_name = "Lamp.Mode"; }, "" },
		{ "another level", [](Registry &r) { r.classes[0].level = -1; }, "" },
	};
	for (const Case &c : cases) {
		// Each case starts from an untouched sample, so changes do not add up and the first
		// difference is the one just made.
		Registry changed = sample();
		c.change(changed);
		EXPECT_EQ(first_difference(changed, sample(), "L", "R"), c.expected) << c.what;
	}
}

TEST(ClassRecord, ValuesAreWrittenByTheirForm) {
	// Components are written without a trailing ".0", unlike a lone float, where 1.0 keeps it and
	// so stays distinct from the integer 1. The type number passed along chooses the name: 9 gives
	// Vector3 and 6 gives Vector2i.
	const float vector[3] = { 0.0f, 2.5f, -1.0f };
	const int32_t cell[2] = { 4, -5 };
	const std::pair<std::string, std::string> cases[] = {
		{ variant_text_nil(), "null" },
		{ variant_text_bool(true), "true" },
		{ variant_text_int(-1), "-1" },
		{ variant_text_float(1.0), "1.0" },
		{ variant_text_float(0.1), "0.10000000000000001" },
		{ variant_text_string("", "a \"b\"\n"), "\"a \\\"b\\\"\\n\"" },
		{ variant_text_string("&", "name"), "&\"name\"" },
		{ variant_text_components(9, vector, 3), "Vector3(0, 2.5, -1)" },
		{ variant_text_components(6, cell, 2), "Vector2i(4, -5)" },
		{ variant_text_opaque(28), "Array()" },
	};
	for (const auto &[written, expected] : cases) {
		EXPECT_EQ(written, expected);
	}
}
