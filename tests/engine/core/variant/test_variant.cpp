/*
 * These tests pin down how Variant, its containers, Callable and vformat behave: type numbers,
 * conversions, equality, printed text, sharing and call order. Most value checks are tables of
 * cases walked by a loop, with the input streamed into the failure message. Call tests route a
 * Callable into a recorder object and compare the text it logged, and deferred ones must flush the
 * message queue before looking. A shared fixture starts the engine once, resets its state before
 * each test and clears the queue afterwards. Tests that create objects with memnew free them by
 * hand, since nothing here counts references.
 */
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/callable.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <standin/harness.hpp>

#include "core/message_queue.hpp"

#include "test_util.h"
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace godot;
using namespace test_util;

namespace {

// Records the arguments of every call it receives, in order.
class VariantCallRecorder : public Object {
	GDCLASS(VariantCallRecorder, Object)

protected:
	static void _bind_methods() {
		// Defaults fill parameters from the right, so the two nil values belong to "b" and "c"
		// while "a" stays required. This is what lets the tests call with one, two or three
		// arguments.
		ClassDB::bind_method(D_METHOD("collect", "a", "b", "c"), &VariantCallRecorder::collect, DEFVAL(Variant()), DEFVAL(Variant()));
	}

public:
	// One entry per call, in arrival order. Comparing the whole vector therefore checks the number
	// and order of calls as well as their arguments.
	std::vector<std::string> calls;

	// Joins the printed form of the non-nil arguments with commas, so (1, 2) logs "1,2". Nil is
	// skipped, which makes an omitted argument and an explicit nil look the same in the log.
	void collect(const Variant &p_a, const Variant &p_b, const Variant &p_c) {
		std::string text;
		for (const Variant *v : { &p_a, &p_b, &p_c }) {
			if (v->get_type() != Variant::NIL) {
				text += (text.empty() ? "" : ",") + u8(v->stringify());
			}
		}
		calls.push_back(text);
	}
};

class VariantTest : public testing::Test {
protected:
	void SetUp() override {
		// GoogleTest builds a new fixture object for each test, so the flag has to be static to
		// outlive them. Engine start and class registration then happen once per process,
		// whichever test runs first.
		static bool registered = false;
		if (!registered) {
			registered = true;
			standin::initialize_engine();
			ClassDB::register_class<VariantCallRecorder>();
		}
		standin::reset_process_state();
	}
	void TearDown() override {
		// Keeps a call that a test queued but did not flush from reaching the next test, when its
		// target may already be gone.
		standin::MessageQueue::get().clear();
	}
};

// Conversions

TEST_F(VariantTest, TypeNumbersAreTheEnginesOwn) {
	// The numbers are written out instead of taken from the enum, so a shifted enumerator fails
	// here. Gaps such as 6 to 8 are simply types this table does not check.
	const std::pair<Variant::Type, int> cases[] = {
		{ Variant::NIL, 0 },
		{ Variant::BOOL, 1 },
		{ Variant::INT, 2 },
		{ Variant::FLOAT, 3 },
		{ Variant::STRING, 4 },
		{ Variant::VECTOR2, 5 },
		{ Variant::VECTOR3, 9 },
		{ Variant::VECTOR4, 12 },
		{ Variant::PLANE, 14 },
		{ Variant::QUATERNION, 15 },
		{ Variant::AABB, 16 },
		{ Variant::BASIS, 17 },
		{ Variant::TRANSFORM3D, 18 },
		{ Variant::COLOR, 20 },
		{ Variant::STRING_NAME, 21 },
		{ Variant::NODE_PATH, 22 },
		{ Variant::RID, 23 },
		{ Variant::OBJECT, 24 },
		{ Variant::CALLABLE, 25 },
		{ Variant::DICTIONARY, 27 },
		{ Variant::ARRAY, 28 },
		{ Variant::PACKED_BYTE_ARRAY, 29 },
		{ Variant::PACKED_INT32_ARRAY, 30 },
		{ Variant::PACKED_INT64_ARRAY, 31 },
		{ Variant::PACKED_FLOAT32_ARRAY, 32 },
		{ Variant::PACKED_STRING_ARRAY, 34 },
		{ Variant::PACKED_VECTOR2_ARRAY, 35 },
		{ Variant::PACKED_VECTOR3_ARRAY, 36 },
		{ Variant::PACKED_COLOR_ARRAY, 37 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(int(c.first), c.second) << u8(Variant::get_type_name(c.first));
	}
	EXPECT_EQ(Variant(Vector3()).get_type(), Variant::VECTOR3);
	EXPECT_EQ(Variant(Color()).get_type(), Variant::COLOR);
	EXPECT_EQ(Variant(StringName("a")).get_type(), Variant::STRING_NAME);
	EXPECT_EQ(Variant(PackedByteArray()).get_type(), Variant::PACKED_BYTE_ARRAY);
}

TEST_F(VariantTest, ACppFloatBecomesADoubleFloat) {
	// 3.2 has no exact binary form. The nearest float widens to 3.2000000476837158, which differs
	// from the double 3.2, yet narrowing it back gives the same float again.
	Variant v = 3.2f;
	EXPECT_EQ(v.get_type(), Variant::FLOAT);
	EXPECT_EQ(double(v), 3.2000000476837158);
	EXPECT_NE(double(v), 3.2);
	EXPECT_EQ(float(v), 3.2f);
	EXPECT_EQ(Variant(int8_t(-3)).get_type(), Variant::INT);
	EXPECT_EQ(Variant(uint32_t(7)).get_type(), Variant::INT);
}

TEST_F(VariantTest, ConversionsFollowTheEnginesRulesAndNeverFail) {
	struct Case {
		const char *what;
		Variant value;
		int64_t as_int;
		double as_float;
		bool as_bool;
	};
	// The three results are independent of each other. "1a2" gives the integer 12 because the
	// letter is skipped, but the float 1.0 because reading stops there. 0.25 is 0 as an integer
	// and still true, and the text "false" is true because it is not empty.
	const Case cases[] = {
		{ "nil", Variant(), 0, 0.0, false },
		{ "true", Variant(true), 1, 1.0, true },
		{ "false", Variant(false), 0, 0.0, false },
		{ "int", Variant(5), 5, 5.0, true },
		{ "zero int", Variant(0), 0, 0.0, false },
		{ "negative float truncates toward zero", Variant(-2.7), -2, -2.7, true },
		{ "positive float truncates toward zero", Variant(2.7), 2, 2.7, true },
		{ "small float", Variant(0.25), 0, 0.25, true },
		{ "string number", Variant("45.7"), 45, 45.7, true },
		{ "string with junk", Variant("1a2"), 12, 1.0, true },
		{ "string false is a non-empty string", Variant("false"), 0, 0.0, true },
		{ "empty string", Variant(""), 0, 0.0, false },
		{ "negative string", Variant("-1"), -1, -1.0, true },
		{ "vector", Variant(Vector3(1, 2, 3)), 0, 0.0, true },
		{ "zero vector", Variant(Vector3()), 0, 0.0, false },
		{ "empty array", Variant(Array()), 0, 0.0, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(int64_t(c.value), c.as_int) << c.what;
		EXPECT_DOUBLE_EQ(double(c.value), c.as_float) << c.what;
		EXPECT_EQ(bool(c.value), c.as_bool) << c.what;
	}
}

TEST_F(VariantTest, MismatchedConversionsGiveTheTargetsZeroValue) {
	// A conversion with no rule yields a default-constructed target, so text that looks like a
	// vector is not parsed. The caller gets no sign of failure from the value itself.
	EXPECT_EQ(Vector3(Variant(5)), Vector3());
	EXPECT_EQ(Vector3(Variant("1,2,3")), Vector3());
	EXPECT_EQ(Color(Variant(1.0)), Color());
	EXPECT_EQ(Array(Variant(3)).size(), 0);
	EXPECT_EQ(Dictionary(Variant("x")).size(), 0);
	EXPECT_EQ(Variant(7).operator Object *(), nullptr);
	EXPECT_EQ(Transform3D(Variant(Vector3(1, 2, 3))), Transform3D());
	// Null converts to the empty text; only the printed form says "<null>".
	EXPECT_EQ(String(Variant()), String());
	EXPECT_EQ(Variant().stringify(), String("<null>"));
	// Numbers and vectors of the same shape do convert.
	EXPECT_EQ(Vector3(Variant(Vector3i(1, 2, 3))), Vector3(1, 2, 3));
	EXPECT_EQ(String(Variant(StringName("name"))), String("name"));
	EXPECT_EQ(StringName(Variant(String("name"))), StringName("name"));
}

TEST_F(VariantTest, EqualityIsFalseAcrossTypes) {
	struct Case {
		Variant a;
		Variant b;
		bool equal;
	};
	// The type takes part in the comparison, so 1 and 1.0 differ, as do a String and a StringName
	// with the same letters. Container lookups further down follow the same rule.
	const Case cases[] = {
		{ Variant(1), Variant(1.0), false },
		{ Variant(1), Variant(true), false },
		{ Variant("a"), Variant(StringName("a")), false },
		{ Variant(0), Variant(), false },
		{ Variant(1), Variant(1), true },
		{ Variant(1.5), Variant(1.5), true },
		{ Variant("a"), Variant("a"), true },
		{ Variant(Vector3(1, 2, 3)), Variant(Vector3(1, 2, 3)), true },
		{ Variant(), Variant(), true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.a == c.b, c.equal) << u8(c.a.stringify()) << " vs " << u8(c.b.stringify());
		// Inequality is a separate operator, so it is checked against the same table to keep the
		// two consistent.
		EXPECT_EQ(c.a != c.b, !c.equal);
	}
}

TEST_F(VariantTest, TextForms) {
	struct Case {
		Variant value;
		const char *text;
	};
	const Case cases[] = {
		{ Variant(5), "5" },
		{ Variant(-12), "-12" },
		{ Variant(true), "true" },
		{ Variant("text"), "text" },
		{ Variant(Vector3(1, 2, 3)), "(1, 2, 3)" },
		{ Variant(Vector3(0.5f, -1, 0)), "(0.5, -1, 0)" },
		{ Variant(Vector2(1, 2)), "(1, 2)" },
		{ Variant(Color(1, 0, 0, 1)), "(1, 0, 0, 1)" },
		{ Variant(Array::make(1, "a", Vector2(0, 1))), "[1, \"a\", (0, 1)]" },
	};
	// Strings print bare at the top level but quoted inside an array, as the "text" and Array rows
	// show.
	for (const Case &c : cases) {
		EXPECT_EQ(u8(String(c.value)), c.text);
	}

	Object *object = memnew(Object);
	// The instance id is known only at run time, so the expected text is built from the live
	// object, before it is freed.
	EXPECT_EQ(u8(String(Variant(object))), "<Object#" + std::to_string(object->get_instance_id()) + ">");
	memdelete(object);
	Object *recorder = memnew(VariantCallRecorder);
	EXPECT_EQ(u8(String(Variant(recorder))), "<VariantCallRecorder#" + std::to_string(recorder->get_instance_id()) + ">");
	memdelete(recorder);

	// Nodes put their name in front; an unnamed node shows just the object.
	Node *node = memnew(Node);
	EXPECT_EQ(u8(String(Variant(node))), "<Node#" + std::to_string(node->get_instance_id()) + ">");
	node->set_name("Lamp");
	EXPECT_EQ(u8(String(Variant(node))), "Lamp:<Node#" + std::to_string(node->get_instance_id()) + ">");
	memdelete(node);
}

// Containers

TEST_F(VariantTest, ArraysShareTheirElementsUntilDuplicated) {
	Array a;
	a.push_back(1);
	Array b = a;
	b.push_back(2);
	EXPECT_EQ(a.size(), 2);
	// Assignment copies a handle, not the elements, so the push through b is visible in a.
	EXPECT_TRUE(a.is_same_instance(b));

	// Through a Variant too.
	Variant held = a;
	Array c = held;
	c.push_back(3);
	EXPECT_EQ(a.size(), 3);

	Array inner = Array::make(10);
	a.push_back(inner);
	// At this point a is [1, 2, 3, inner]. The shallow copy has its own outer list but the same
	// inner array, while the deep copy has its own inner array too.
	Array shallow = a.duplicate();
	Array deep = a.duplicate(true);
	shallow.push_back(4);
	EXPECT_EQ(a.size(), 4);
	inner.push_back(11);
	// The push of 11 came after both copies were made. It shows through the shared inner array,
	// giving 2 elements, but not in the deep copy, which still has 1.
	EXPECT_EQ(Array(shallow[3]).size(), 2);
	EXPECT_EQ(Array(deep[3]).size(), 1);

	EXPECT_TRUE(a.has(2));
	EXPECT_FALSE(a.has(2.0));
	EXPECT_EQ(a.find(3), 2);
	// Erase takes a value, not an index: [1, 2, 3, inner] becomes [1, 3, inner]. b reports the
	// same size because it is still the same instance.
	a.erase(2);
	EXPECT_EQ(a.size(), 3);
	EXPECT_EQ(b.size(), 3);
}

TEST_F(VariantTest, DictionariesKeepInsertionOrderAndShareUntilDuplicated) {
	Dictionary d;
	d["zeta"] = 1;
	d["alpha"] = 2;
	d[3] = "three";
	// Writing to an existing key replaces its value and keeps its place, so "zeta" stays first and
	// now holds 10.
	d["zeta"] = 10;
	Array keys = d.keys();
	ASSERT_EQ(keys.size(), 3);
	EXPECT_EQ(keys[0], Variant("zeta"));
	EXPECT_EQ(keys[1], Variant("alpha"));
	EXPECT_EQ(keys[2], Variant(3));
	EXPECT_EQ(d.values()[0], Variant(10));

	Dictionary alias = d;
	alias.erase("alpha");
	EXPECT_FALSE(d.has("alpha"));
	EXPECT_EQ(d.get("alpha", -1), Variant(-1));
	// Keys compare by type as well as value, so the float 3.0 does not find the integer key 3.
	EXPECT_FALSE(d.has(3.0));

	Dictionary nested;
	nested["n"] = 1;
	d["nested"] = nested;
	Dictionary shallow = d.duplicate();
	Dictionary deep = d.duplicate(true);
	shallow["extra"] = true;
	EXPECT_FALSE(d.has("extra"));
	nested["m"] = 2;
	EXPECT_EQ(Dictionary(shallow["nested"]).size(), 2);
	EXPECT_EQ(Dictionary(deep["nested"]).size(), 1);
}

// Callables

TEST_F(VariantTest, BoundArgumentsFollowTheCallsOwnLaterBindsFirst) {
	VariantCallRecorder *recorder = memnew(VariantCallRecorder);
	Callable plain(recorder, "collect");
	EXPECT_TRUE(plain.is_valid());
	plain.call(1);
	// Bound values are appended after the call's own, giving "1,2". With chained binds the later
	// one comes first: bind(2).bind(3).call(1) logs "1,3,2", whereas a single bind(2, 3) logs
	// "1,2,3".
	plain.bind(2).call(1);
	plain.bind(2, 3).call(1);
	plain.bind(2).bind(3).call(1);
	// With no argument of its own, the call passes the bound 2 as the required first parameter.
	plain.bind(2).call();
	EXPECT_EQ(recorder->calls, (std::vector<std::string>{ "1", "1,2", "1,2,3", "1,3,2", "2" }));
	EXPECT_EQ(plain.bind(2).bind(3).get_bound_arguments_count(), 2);
	EXPECT_FALSE(Callable(recorder, "no_such_method").is_valid());
	memdelete(recorder);
}

TEST_F(VariantTest, DeferredCallsRunAtTheNextFlushInQueueOrder) {
	VariantCallRecorder *recorder = memnew(VariantCallRecorder);
	Callable(recorder, "collect").call_deferred("first");
	recorder->call_deferred("collect", "second", 2);
	Callable(recorder, "collect").bind("bound").call_deferred("third");
	// Nothing may have run yet; the calls wait until the flush below. Both ways of deferring,
	// through a Callable and through the object, share one queue.
	EXPECT_TRUE(recorder->calls.empty());
	standin::MessageQueue::get().flush();
	EXPECT_EQ(recorder->calls, (std::vector<std::string>{ "first", "second,2", "third,bound" }));
	memdelete(recorder);
}

TEST_F(VariantTest, CallablesOfAFreedTarget) {
	VariantCallRecorder *recorder = memnew(VariantCallRecorder);
	Callable callable(recorder, "collect");
	// The call must be queued while the target is alive, so that the flush meets an entry whose
	// object has since been freed.
	callable.call_deferred("late");
	memdelete(recorder);
	EXPECT_FALSE(callable.is_valid());

	// A queued call is dropped quietly; a direct call prints an error and does nothing.
	standin::Captured out = capture([] { standin::MessageQueue::get().flush(); });
	EXPECT_EQ(out.err, "");
	Variant result;
	out = capture([&] { result = callable.call("now"); });
	// The failed call still returns, and what it returns is nil.
	EXPECT_EQ(result.get_type(), Variant::NIL);
	EXPECT_TRUE(contains(out.err, "ERROR: ")) << out.err;
}

// vformat

TEST_F(VariantTest, VformatTable) {
	struct Case {
		const char *format;
		Array args;
		const char *expected;
	};
	// Rounding keeps the sign, so -0.04 gives "-0.0". Width counts the sign and is a minimum:
	// "%05.1f" pads the four characters of "-3.1" with one zero after the minus, "-5" already
	// fills "%02d", and "123" is not cut. "%d" truncates 2.9 to 2, and "%.1f" accepts an integer.
	const Case cases[] = {
		{ "%.1f", Array::make(24), "24.0" },
		{ "%.1f", Array::make(24.0), "24.0" },
		{ "%.1f", Array::make(-0.04), "-0.0" },
		{ "%.1f", Array::make(31.5), "31.5" },
		{ "%.2f", Array::make(50.5552), "50.56" },
		{ "%.3f", Array::make(2.0), "2.000" },
		{ "%f", Array::make(1.5), "1.500000" },
		{ "%.0f", Array::make(7.0), "7" },
		{ "%5.1f", Array::make(3.14159), "  3.1" },
		{ "%5.1f", Array::make(-3.14159), " -3.1" },
		{ "%05.1f", Array::make(-3.14159), "-03.1" },
		{ "%02d", Array::make(5), "05" },
		{ "%02d", Array::make(123), "123" },
		{ "%02d", Array::make(-5), "-5" },
		{ "%02d:%02d", Array::make(7, 5), "07:05" },
		{ "%d", Array::make(2.9), "2" },
		{ "%d", Array::make(-42), "-42" },
		{ "%5d|", Array::make(42), "   42|" },
		{ "%-5d|", Array::make(42), "42   |" },
		{ "%x", Array::make(255), "ff" },
		{ "%X", Array::make(255), "FF" },
		{ "%s", Array::make("abc"), "abc" },
		{ "%s", Array::make(7), "7" },
		{ "%s and %s", Array::make("a", Vector3(1, 2, 3)), "a and (1, 2, 3)" },
		{ "%d%%", Array::make(50), "50%" },
		{ "no format", Array(), "no format" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(u8(String(c.format) % c.args), c.expected) << c.format << " " << u8(Variant(c.args).stringify());
	}
	EXPECT_EQ(u8(vformat("%s scored %d (%.1f%%)", "Ada", 3, 12.34)), "Ada scored 3 (12.3%)");
	// A lone Variant on the right of the operator serves as the single argument, with no Array
	// around it.
	EXPECT_EQ(u8(String("%d") % Variant(9)), "9");
}

TEST_F(VariantTest, VformatReportsArgumentCountErrors) {
	struct Case {
		const char *format;
		Array args;
		const char *message;
	};
	// The first two rows give too few and too many arguments; the third has the right count but
	// the wrong type.
	const Case cases[] = {
		{ "%d and %d", Array::make(1), "not enough arguments for format string" },
		{ "%d", Array::make(1, 2), "not all arguments converted during string formatting" },
		{ "%d", Array::make("abc"), "a number is required" },
	};
	for (const Case &c : cases) {
		String result;
		standin::Captured out = capture([&] { result = String(c.format) % c.args; });
		EXPECT_TRUE(contains(out.err, c.message)) << c.format << ": " << out.err;
		// Besides the message, the result must not be the half-formatted text: "1 and " for the
		// first row, "1" for the second.
		EXPECT_NE(u8(result), "1 and ") << c.format;
		EXPECT_NE(u8(result), "1") << c.format;
	}
}

} // namespace
