/*
 * Exercises the object model that game classes rely on: registration in ClassDB, calls and
 * properties by name, signals, engine virtuals and notifications, reference counting, and casts.
 * Small classes declared here leave traces in two logs and in counters, and the tests compare
 * those traces with the order and number of runs expected. The classes are registered once per
 * process, parents before children, when the first fixture is set up; the event log is emptied
 * before each test, while the binding log keeps growing. Objects made with memnew belong to the
 * test that made them unless a tree or a Ref takes them.
 */
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/classes/scene_tree_timer.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/utility_functions.hpp>
#include <standin/harness.hpp>

#include "core/message_queue.hpp"

#include "test_util.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace godot;
using namespace test_util;

namespace {

// Collects the names of binding functions as they run. It is not cleared between tests, because
// registration happens once per process and a test that runs later still has to see it.
std::vector<std::string> &bind_log() {
	static std::vector<std::string> log;
	return log;
}

// Collects signal and notification handlers in the order they run. SetUp empties it, and several
// tests empty it again between phases to look at one phase alone.
std::vector<std::string> &event_log() {
	static std::vector<std::string> log;
	return log;
}

// The main subject of the tests: it binds methods with and without defaults, properties with
// separate and shared accessors, an enum and two signals.
class ObjModelBase : public Object {
	GDCLASS(ObjModelBase, Object)

public:
	enum Mode {
		MODE_SLOW,
		MODE_FAST,
	};

private:
	int64_t _amount = 0;
	double _ratio = 0.0;
	float _slots[2] = { 0.0f, 0.0f };
	Mode _mode = MODE_SLOW;
	// Counts entries into digits and set_amount. Tests compare it before and after a refused call
	// to show that the body did not run, which the returned null alone would not prove.
	int _runs = 0;

protected:
	static void _bind_methods() {
		bind_log().push_back("ObjModelBase");
		ClassDB::bind_method(D_METHOD("describe"), &ObjModelBase::describe);
		ClassDB::bind_method(D_METHOD("base_only"), &ObjModelBase::base_only);
		// The two defaults belong to the last two parameters, tens and ones. A call with 1 alone
		// therefore computes 1 * 100 + 2 * 10 + 3 = 123.
		ClassDB::bind_method(D_METHOD("digits", "hundreds", "tens", "ones"), &ObjModelBase::digits, DEFVAL(2), DEFVAL(3));
		ClassDB::bind_method(D_METHOD("set_amount", "amount"), &ObjModelBase::set_amount);
		ClassDB::bind_method(D_METHOD("get_amount"), &ObjModelBase::get_amount);
		ClassDB::bind_method(D_METHOD("set_ratio", "ratio"), &ObjModelBase::set_ratio);
		ClassDB::bind_method(D_METHOD("get_ratio"), &ObjModelBase::get_ratio);
		ClassDB::bind_method(D_METHOD("set_slot", "index", "value"), &ObjModelBase::set_slot);
		ClassDB::bind_method(D_METHOD("get_slot", "index"), &ObjModelBase::get_slot);
		ClassDB::bind_method(D_METHOD("set_mode", "mode"), &ObjModelBase::set_mode);
		ClassDB::bind_method(D_METHOD("get_mode"), &ObjModelBase::get_mode);
		ClassDB::bind_method(D_METHOD("get_runs"), &ObjModelBase::get_runs);
		ClassDB::bind_method(D_METHOD("on_ping", "value"), &ObjModelBase::on_ping);
		ClassDB::bind_method(D_METHOD("on_quiet"), &ObjModelBase::on_quiet);

		ADD_PROPERTY(PropertyInfo(Variant::INT, "amount"), "set_amount", "get_amount");
		ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "ratio", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_ratio", "get_ratio");
		ADD_GROUP("Slots", "slot_");
		// Both slot properties share one pair of accessors; the last argument is the index handed
		// to them, 0 for slot_a and 1 for slot_b.
		ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "slot_a"), "set_slot", "get_slot", 0);
		ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "slot_b"), "set_slot", "get_slot", 1);
		// An empty setter name makes the property read-only.
		ADD_PROPERTY(PropertyInfo(Variant::INT, "runs"), "", "get_runs");

		BIND_ENUM_CONSTANT(MODE_SLOW);
		BIND_ENUM_CONSTANT(MODE_FAST);

		ADD_SIGNAL(MethodInfo("pinged", PropertyInfo(Variant::INT, "value")));
		ADD_SIGNAL(MethodInfo("quiet"));
	}

public:
	// Set by a test to tell several receivers apart in the event log.
	String tag;

	String describe() const { return "base"; }
	String base_only() const { return "base only"; }
	// Puts each argument in its own decimal place, so the result shows which value arrived in
	// which parameter: 1, 5, 7 gives 157.
	int64_t digits(int64_t p_hundreds, int64_t p_tens, int64_t p_ones) {
		_runs++;
		return p_hundreds * 100 + p_tens * 10 + p_ones;
	}
	void set_amount(int64_t p_amount) {
		_runs++;
		_amount = p_amount;
	}
	int64_t get_amount() const { return _amount; }
	void set_ratio(double p_ratio) { _ratio = p_ratio; }
	double get_ratio() const { return _ratio; }
	// An index other than 0 or 1 is ignored here and reads as 0 in get_slot, so the array is not
	// touched outside its bounds.
	void set_slot(int32_t p_index, float p_value) {
		if (p_index >= 0 && p_index < 2) {
			_slots[p_index] = p_value;
		}
	}
	float get_slot(int32_t p_index) const { return (p_index >= 0 && p_index < 2) ? _slots[p_index] : 0.0f; }
	void set_mode(Mode p_mode) { _mode = p_mode; }
	Mode get_mode() const { return _mode; }
	int get_runs() const { return _runs; }
	// Leaves two traces, a log entry for the order of the handlers and the stored amount for the
	// argument received.
	void on_ping(int64_t p_value) {
		event_log().push_back(u8(tag) + ":" + std::to_string(p_value));
		_amount = p_value;
	}
	void on_quiet() { event_log().push_back(u8(tag) + ":quiet"); }
};

// describe is not virtual in C++; this version hides the one in the base. Called by name on an
// object of this class, it is found because the class binds it under the same name.
class ObjModelDerived : public ObjModelBase {
	GDCLASS(ObjModelDerived, ObjModelBase)

protected:
	static void _bind_methods() {
		bind_log().push_back("ObjModelDerived");
		ClassDB::bind_method(D_METHOD("describe"), &ObjModelDerived::describe);
	}

public:
	String describe() const { return "derived"; }
};

// Declares neither binding function nor notification handler of its own.
class ObjModelSilent : public ObjModelDerived {
	GDCLASS(ObjModelSilent, ObjModelDerived)
};

// Registered through register_abstract_class, so ClassDB knows it by name but refuses to create
// one. Nothing in C++ makes it abstract.
class ObjModelAbstract : public Object {
	GDCLASS(ObjModelAbstract, Object)

protected:
	static void _bind_methods() {}
};

class ObjModelConcrete : public ObjModelAbstract {
	GDCLASS(ObjModelConcrete, ObjModelAbstract)

protected:
	static void _bind_methods() {}
};

// Must stay out of register_test_classes: it stands for a parent that ClassDB does not know.
class ObjModelNeverRegistered : public Object {
	GDCLASS(ObjModelNeverRegistered, Object)

protected:
	static void _bind_methods() {}
};

// Its binding function would leave a log entry if it ran, although registering the class is
// expected to fail before that.
class ObjModelOrphan : public ObjModelNeverRegistered {
	GDCLASS(ObjModelOrphan, ObjModelNeverRegistered)

protected:
	static void _bind_methods() { bind_log().push_back("ObjModelOrphan"); }
};

// Logs each notification it receives with its number, so that the order of base and leaf can be
// read from the log.
class ObjNotifyBase : public Node {
	GDCLASS(ObjNotifyBase, Node)

protected:
	static void _bind_methods() {}
	void _notification(int p_what) { event_log().push_back("base:" + std::to_string(p_what)); }
};

// Adds nothing to the chain: no handler of its own.
class ObjNotifyMiddle : public ObjNotifyBase {
	GDCLASS(ObjNotifyMiddle, ObjNotifyBase)

protected:
	static void _bind_methods() {}
};

// Logs the virtual _ready as well as the notification, which makes the order of the two visible.
class ObjNotifyLeaf : public ObjNotifyMiddle {
	GDCLASS(ObjNotifyLeaf, ObjNotifyMiddle)

protected:
	static void _bind_methods() {}
	void _notification(int p_what) { event_log().push_back("leaf:" + std::to_string(p_what)); }

public:
	void _ready() override { event_log().push_back("_ready"); }
};

class ObjVirtualNone : public Node {
	GDCLASS(ObjVirtualNone, Node)

protected:
	static void _bind_methods() {}
};

// Counts the virtuals and the matching notifications separately, since both are expected to run in
// each frame and one must not replace the other.
class ObjVirtualProcess : public Node {
	GDCLASS(ObjVirtualProcess, Node)

protected:
	static void _bind_methods() {}
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_PROCESS) {
			process_notifications++;
		} else if (p_what == NOTIFICATION_PHYSICS_PROCESS) {
			physics_notifications++;
		}
	}

public:
	int process_calls = 0;
	int process_notifications = 0;
	int physics_calls = 0;
	int physics_notifications = 0;

	void _process(double) override { process_calls++; }
	void _physics_process(double) override { physics_calls++; }
};

// Overrides nothing itself; it shows that an override inherited from the parent counts as one for
// this class too.
class ObjVirtualInherited : public ObjVirtualProcess {
	GDCLASS(ObjVirtualInherited, ObjVirtualProcess)

protected:
	static void _bind_methods() {}
};

// Keeps a count of its living instances, raised by the constructor and lowered by the destructor.
// This shows when an object is really destroyed, independently of the reference count it reports.
class ObjCounted : public RefCounted {
	GDCLASS(ObjCounted, RefCounted)

protected:
	static void _bind_methods() {}

public:
	static int &alive() {
		static int count = 0;
		return count;
	}
	ObjCounted() { alive()++; }
	~ObjCounted() override { alive()--; }
};

// A subclass that does not declare itself: casts to it can only be told by the language.
class ObjUndeclared : public ObjModelDerived {};

// Carries a class as a value, so that a generic lambda can be told which class to cast to without
// an instance of that class being made.
template <class T>
struct As {
	using type = T;
};

// Runs its body once per process, because registering a class twice is an error. Parents come
// before their children, since a class whose parent is unknown is refused.
// ObjModelNeverRegistered, ObjModelOrphan and ObjUndeclared are left out on purpose, as tests
// depend on ClassDB not knowing them.
void register_test_classes() {
	static bool done = false;
	if (done) {
		return;
	}
	done = true;
	standin::initialize_engine();
	ClassDB::register_class<ObjModelBase>();
	ClassDB::register_class<ObjModelDerived>();
	ClassDB::register_class<ObjModelSilent>();
	ClassDB::register_abstract_class<ObjModelAbstract>();
	ClassDB::register_class<ObjModelConcrete>();
	ClassDB::register_class<ObjNotifyBase>();
	ClassDB::register_class<ObjNotifyMiddle>();
	ClassDB::register_class<ObjNotifyLeaf>();
	ClassDB::register_class<ObjVirtualNone>();
	ClassDB::register_class<ObjVirtualProcess>();
	ClassDB::register_class<ObjVirtualInherited>();
	ClassDB::register_class<ObjCounted>();
}

// Registration comes first in SetUp because it also starts the engine. TearDown drops the calls
// still queued, so that a deferred handler from one test cannot run during a flush in the next.
class ObjectModel : public testing::Test {
protected:
	void SetUp() override {
		register_test_classes();
		standin::reset_process_state();
		event_log().clear();
	}
	void TearDown() override {
		standin::MessageQueue::get().clear();
	}
};

// Registration

TEST_F(ObjectModel, RegisteringUnderAMissingParentFailsAndBindsNothing) {
	standin::Captured out = capture([] { ClassDB::register_class<ObjModelOrphan>(); });
	EXPECT_TRUE(contains(out.err, "ERROR: ")) << out.err;
	EXPECT_TRUE(contains(out.err, "ObjModelOrphan")) << out.err;
	EXPECT_FALSE(ClassDB::class_exists("ObjModelOrphan"));
	// Shows that the parent is checked before the binding function runs, so a refused class leaves
	// no half-made entry behind.
	EXPECT_EQ(standin::bind_count("ObjModelOrphan"), 0);
	out = capture([] { EXPECT_EQ(ClassDB::instantiate("ObjModelOrphan"), nullptr); });
	EXPECT_TRUE(contains(out.err, "ERROR: ")) << out.err;
}

TEST_F(ObjectModel, RegisteringAClassTwiceIsAnErrorAndDoesNotBindAgain) {
	standin::Captured out = capture([] { ClassDB::register_class<ObjModelBase>(); });
	EXPECT_TRUE(contains(out.err, "ERROR: ")) << out.err;
	EXPECT_TRUE(contains(out.err, "ObjModelBase")) << out.err;
	// The count stays at 1 from the first registration, and the class remains usable after the
	// refused second one.
	EXPECT_EQ(standin::bind_count("ObjModelBase"), 1);
	EXPECT_TRUE(ClassDB::class_exists("ObjModelBase"));
}

TEST_F(ObjectModel, AbstractClassesRefuseInstantiationButTheirSubclassesDoNot) {
	EXPECT_FALSE(ClassDB::can_instantiate("ObjModelAbstract"));
	Object *made = nullptr;
	standin::Captured out = capture([&] { made = ClassDB::instantiate("ObjModelAbstract"); });
	EXPECT_EQ(made, nullptr);
	EXPECT_TRUE(contains(out.err, "ERROR: ")) << out.err;

	EXPECT_TRUE(ClassDB::can_instantiate("ObjModelConcrete"));
	Object *concrete = ClassDB::instantiate("ObjModelConcrete");
	// The object is handed over as a plain pointer, so the test frees it at the end.
	ASSERT_NE(concrete, nullptr);
	EXPECT_EQ(u8(concrete->get_class()), "ObjModelConcrete");
	EXPECT_TRUE(concrete->is_class("ObjModelAbstract"));
	EXPECT_TRUE(concrete->is_class("Object"));
	EXPECT_FALSE(concrete->is_class("Node"));
	// Casting to the abstract class works: being abstract limits creation, not the place in the
	// hierarchy.
	EXPECT_NE(Object::cast_to<ObjModelAbstract>(concrete), nullptr);
	EXPECT_EQ(Object::cast_to<Node>(concrete), nullptr);
	memdelete(concrete);
}

TEST_F(ObjectModel, BindingFunctionsRunOnceEachParentFirstAndOnlyForClassesThatDeclareOne) {
	std::vector<std::string> ours;
	for (const std::string &name : bind_log()) {
		// Leaves the orphan out, so that this list does not depend on the test that tries to
		// register it.
		if (name != "ObjModelOrphan") {
			ours.push_back(name);
		}
	}
	// ObjModelSilent inherits the binding function of its parent. Were that one run again for it,
	// "ObjModelDerived" would appear here twice.
	EXPECT_EQ(ours, (std::vector<std::string>{ "ObjModelBase", "ObjModelDerived" }));
	EXPECT_EQ(standin::bind_count("ObjModelBase"), 1);
	EXPECT_EQ(standin::bind_count("ObjModelDerived"), 1);
	EXPECT_EQ(standin::bind_count("ObjModelSilent"), 0);
	// Engine classes are bound once however many classes derive from them.
	EXPECT_EQ(standin::bind_count("Node"), 1);
	EXPECT_EQ(standin::bind_count("Object"), 1);

	// With true as second argument the lists leave out what is inherited, so a class that binds
	// nothing has empty ones.
	EXPECT_TRUE(ClassDB::get_method_list("ObjModelSilent", true).empty());
	EXPECT_TRUE(ClassDB::get_property_list("ObjModelSilent", true).empty());
	EXPECT_EQ(u8(String(ClassDB::get_parent_class("ObjModelSilent"))), "ObjModelDerived");
	EXPECT_TRUE(ClassDB::is_parent_class("ObjModelSilent", "ObjModelBase"));
}

// Binding and calls by name

TEST_F(ObjectModel, BindingChecksArgumentNamesAgainstTheArityAndRefusesDuplicates) {
	MethodBind *bind = nullptr;
	// One argument name is given for a method with three parameters. The binding is refused as a
	// whole, so the name cannot be looked up afterwards.
	standin::Captured out = capture([&] { bind = ClassDB::bind_method(D_METHOD("digits_short", "hundreds"), &ObjModelBase::digits); });
	EXPECT_EQ(bind, nullptr);
	EXPECT_TRUE(contains(out.err, "ERROR: ")) << out.err;
	EXPECT_EQ(ClassDB::get_method("ObjModelBase", "digits_short"), nullptr);

	out = capture([&] { bind = ClassDB::bind_method(D_METHOD("describe"), &ObjModelBase::base_only); });
	EXPECT_EQ(bind, nullptr);
	EXPECT_TRUE(contains(out.err, "ERROR: ")) << out.err;
	// Calling by name shows which of the two bindings is in place: "base" comes from the first,
	// and the refused second one would have given "base only".
	ObjModelBase *object = memnew(ObjModelBase);
	EXPECT_EQ(u8(String(object->call("describe"))), "base");
	memdelete(object);

	// A property needs accessors that are already bound.
	out = capture([] { ClassDB::add_property("ObjModelBase", PropertyInfo(Variant::INT, "ghost"), "set_ghost", "get_amount"); });
	EXPECT_TRUE(contains(out.err, "ERROR: ")) << out.err;
	out = capture([] { ClassDB::add_property("ObjModelBase", PropertyInfo(Variant::INT, "ghost"), "set_amount", "get_ghost"); });
	EXPECT_TRUE(contains(out.err, "ERROR: ")) << out.err;
	EXPECT_FALSE(ClassDB::has_property("ObjModelBase", "ghost"));
}

TEST_F(ObjectModel, MethodInfoKeepsArgumentNamesAndDefaults) {
	const MethodInfo *found = nullptr;
	// The list is kept in a local variable because found points into it; a temporary would be gone
	// by the time of the checks.
	std::vector<MethodInfo> methods = ClassDB::get_method_list("ObjModelBase", true);
	for (const MethodInfo &m : methods) {
		if (m.name == StringName("digits")) {
			found = &m;
		}
	}
	ASSERT_NE(found, nullptr);
	ASSERT_EQ(found->arguments.size(), 3u);
	EXPECT_EQ(u8(String(found->arguments[0].name)), "hundreds");
	EXPECT_EQ(u8(String(found->arguments[2].name)), "ones");
	EXPECT_EQ(found->arguments[1].type, Variant::INT);
	// Only the defaults given are stored, two for three arguments, and they are matched from the
	// end.
	ASSERT_EQ(found->default_arguments.size(), 2u);
	EXPECT_EQ(int64_t(found->default_arguments[0]), 2);
	EXPECT_EQ(int64_t(found->default_arguments[1]), 3);
}

TEST_F(ObjectModel, CallsByNameFillTrailingDefaultsAndRunNothingWhenArgumentsAreMissing) {
	ObjModelBase *object = memnew(ObjModelBase);
	struct Case {
		Array args;
		Variant expected;
		int runs_after;
	};
	// The cases run in order on one object, so runs_after accumulates: the three valid calls bring
	// it to 1, 2 and 3. The calls with no argument and with four return null and leave it at 3.
	const Case cases[] = {
		{ Array::make(1, 5, 7), Variant(157), 1 },
		{ Array::make(1, 5), Variant(153), 2 },
		{ Array::make(1), Variant(123), 3 },
		{ Array(), Variant(), 3 },
		{ Array::make(1, 2, 3, 4), Variant(), 3 },
	};
	for (const Case &c : cases) {
		Variant result = object->callv("digits", c.args);
		EXPECT_EQ(result, c.expected) << u8(Variant(c.args).stringify());
		EXPECT_EQ(object->get_runs(), c.runs_after) << u8(Variant(c.args).stringify());
	}
	memdelete(object);
}

TEST_F(ObjectModel, CallsByNameReachTheMostDerivedBinding) {
	Object *derived = memnew(ObjModelDerived);
	Object *silent = memnew(ObjModelSilent);
	Object *base = memnew(ObjModelBase);
	EXPECT_EQ(u8(String(base->call("describe"))), "base");
	EXPECT_EQ(u8(String(derived->call("describe"))), "derived");
	// ObjModelSilent binds no describe, so the search goes up to the nearest ancestor that does,
	// which is ObjModelDerived and not ObjModelBase.
	EXPECT_EQ(u8(String(silent->call("describe"))), "derived");
	EXPECT_EQ(u8(String(silent->call("base_only"))), "base only");
	EXPECT_TRUE(silent->has_method("digits"));
	memdelete(base);
	memdelete(silent);
	memdelete(derived);
}

TEST_F(ObjectModel, CallingAMissingMethodReturnsNullWithoutAWord) {
	ObjModelBase *object = memnew(ObjModelBase);
	Variant result;
	// A missing method gives null and prints nothing, in contrast to the binding mistakes above.
	// Code that needs to know has to ask has_method.
	standin::Captured out = capture([&] { result = object->call("no_such_method", 1, 2); });
	EXPECT_EQ(result.get_type(), Variant::NIL);
	EXPECT_EQ(out.err, "");
	EXPECT_EQ(out.out, "");
	EXPECT_FALSE(object->has_method("no_such_method"));
	memdelete(object);
}

TEST_F(ObjectModel, ArgumentsConvertByVariantRulesAndAnInconvertibleOneRunsNothing) {
	ObjModelBase *object = memnew(ObjModelBase);
	object->call("set_ratio", 3);
	EXPECT_EQ(object->get_ratio(), 3.0);
	// A float passed for an integer is cut off towards zero: 2.9 arrives as 2.
	object->call("set_amount", 2.9);
	EXPECT_EQ(object->get_amount(), 2);
	object->call("set_mode", 1);
	EXPECT_EQ(object->get_mode(), ObjModelBase::MODE_FAST);

	// Taken after the valid calls, so that the two refused ones below must leave both this count
	// and the amount of 2 as they are. Text is not turned into a number here, even when it reads
	// "12".
	int runs = object->get_runs();
	object->call("set_amount", Vector3(1, 2, 3));
	object->call("set_amount", "12");
	EXPECT_EQ(object->get_amount(), 2);
	EXPECT_EQ(object->get_runs(), runs);
	memdelete(object);
}

TEST_F(ObjectModel, EnumConstantsAreReadableThroughTheClassDatabase) {
	bool valid = false;
	EXPECT_EQ(ClassDB::get_integer_constant("ObjModelBase", "MODE_FAST", &valid), 1);
	EXPECT_TRUE(valid);
	// A constant of the base class is found through the derived one.
	EXPECT_EQ(ClassDB::get_integer_constant("ObjModelDerived", "MODE_SLOW", &valid), 0);
	EXPECT_TRUE(valid);
	// The flag still holds true from the call before, so the lookup has to clear it itself when
	// the name is unknown.
	ClassDB::get_integer_constant("ObjModelBase", "MODE_NONE", &valid);
	EXPECT_FALSE(valid);
}

// Properties

TEST_F(ObjectModel, PropertiesGoThroughTheirSettersAndGetters) {
	ObjModelDerived *object = memnew(ObjModelDerived);
	object->set("amount", 7);
	EXPECT_EQ(object->get_amount(), 7);
	EXPECT_EQ(object->get("amount"), Variant(7));
	EXPECT_EQ(object->get("amount").get_type(), Variant::INT);

	// The name selects the index: slot_b must change element 1 and leave element 0 alone, and the
	// reverse holds for slot_a below.
	object->set("slot_b", 1.5);
	EXPECT_EQ(object->get_slot(1), 1.5f);
	EXPECT_EQ(object->get_slot(0), 0.0f);
	EXPECT_EQ(object->get("slot_b"), Variant(1.5));
	object->set("slot_a", 0.25);
	EXPECT_EQ(object->get_slot(0), 0.25f);
	EXPECT_EQ(object->get("slot_b"), Variant(1.5));

	// A read-only property ignores writes.
	int runs = object->get_runs();
	object->set("runs", 99);
	EXPECT_EQ(object->get("runs"), Variant(runs));

	// Writing an unknown property does nothing and reading it gives null, both without a message.
	standin::Captured out = capture([&] {
		object->set("no_such_property", 5);
		EXPECT_EQ(object->get("no_such_property").get_type(), Variant::NIL);
	});
	EXPECT_EQ(out.err, "");
	memdelete(object);
}

TEST_F(ObjectModel, EngineClassPropertiesAreReachableByName) {
	Node3D *node = memnew(Node3D);
	node->set("position", Vector3(1, 2, 3));
	EXPECT_EQ(node->get_position(), Vector3(1, 2, 3));
	node->set("visible", false);
	EXPECT_FALSE(node->is_visible());
	node->set("name", "Lantern");
	EXPECT_EQ(u8(String(node->get("name"))), "Lantern");
	memdelete(node);
}

// Signals

TEST_F(ObjectModel, SignalsMustBeDeclaredBeforeConnectingOrEmitting) {
	ObjModelBase *emitter = memnew(ObjModelBase);
	ObjModelBase *target = memnew(ObjModelBase);
	target->tag = "t";
	Error err = OK;
	standin::Captured out = capture([&] { err = emitter->connect("no_such_signal", Callable(target, "on_ping")); });
	EXPECT_NE(err, OK);
	EXPECT_TRUE(contains(out.err, "Attempt to connect nonexistent signal 'no_such_signal'")) << out.err;
	EXPECT_FALSE(emitter->is_connected("no_such_signal", Callable(target, "on_ping")));

	out = capture([&] { err = emitter->emit_signal("no_such_signal", 1); });
	EXPECT_EQ(err, ERR_UNAVAILABLE);
	EXPECT_TRUE(event_log().empty());

	// Declared but not connected: nothing to do.
	EXPECT_EQ(emitter->emit_signal("quiet"), ERR_UNAVAILABLE);
	memdelete(target);
	memdelete(emitter);
}

TEST_F(ObjectModel, EmissionIsSynchronousAndInConnectionOrder) {
	ObjModelBase *emitter = memnew(ObjModelBase);
	ObjModelBase *first = memnew(ObjModelBase);
	ObjModelBase *second = memnew(ObjModelBase);
	ObjModelBase *third = memnew(ObjModelBase);
	first->tag = "first";
	second->tag = "second";
	third->tag = "third";
	// The order of connecting differs from the order in which the receivers were made, so the log
	// shows that connections decide it.
	ASSERT_EQ(emitter->connect("pinged", Callable(second, "on_ping")), OK);
	ASSERT_EQ(emitter->connect("pinged", Callable(first, "on_ping")), OK);
	ASSERT_EQ(emitter->connect("pinged", Callable(third, "on_ping")), OK);

	EXPECT_EQ(emitter->emit_signal("pinged", 4), OK);
	// Nothing is flushed between the emission and this check, so the handlers must have run before
	// emit_signal returned.
	EXPECT_EQ(event_log(), (std::vector<std::string>{ "second:4", "first:4", "third:4" }));
	EXPECT_EQ(first->get_amount(), 4);

	// Connecting the same callable again is refused.
	Error err = OK;
	standin::Captured out = capture([&] { err = emitter->connect("pinged", Callable(first, "on_ping")); });
	EXPECT_NE(err, OK);
	EXPECT_TRUE(contains(out.err, "ERROR: ")) << out.err;

	emitter->disconnect("pinged", Callable(first, "on_ping"));
	event_log().clear();
	emitter->emit_signal("pinged", 5);
	EXPECT_EQ(event_log(), (std::vector<std::string>{ "second:5", "third:5" }));
	// Disconnecting a callable that is no longer connected is reported as an error.
	out = capture([&] { emitter->disconnect("pinged", Callable(first, "on_ping")); });
	EXPECT_TRUE(contains(out.err, "ERROR: ")) << out.err;

	memdelete(third);
	memdelete(second);
	memdelete(first);
	memdelete(emitter);
}

TEST_F(ObjectModel, ConnectionFlagsChangeHowHandlersRun) {
	ObjModelBase *emitter = memnew(ObjModelBase);
	ObjModelBase *target = memnew(ObjModelBase);
	target->tag = "t";

	// ONE_SHOT: the first emission disconnects.
	emitter->connect("pinged", Callable(target, "on_ping"), Object::CONNECT_ONE_SHOT);
	// Two emissions, one log entry: the connection is gone after the first, so the value 2 reaches
	// nobody.
	emitter->emit_signal("pinged", 1);
	emitter->emit_signal("pinged", 2);
	EXPECT_EQ(event_log(), (std::vector<std::string>{ "t:1" }));
	EXPECT_FALSE(emitter->is_connected("pinged", Callable(target, "on_ping")));

	// DEFERRED: runs at the next flush, with the emission's arguments.
	event_log().clear();
	emitter->connect("pinged", Callable(target, "on_ping"), Object::CONNECT_DEFERRED);
	emitter->emit_signal("pinged", 3);
	// The emission has only queued the call. The value 3 is stored with it and handed over at the
	// flush.
	EXPECT_TRUE(event_log().empty());
	standin::MessageQueue::get().flush();
	EXPECT_EQ(event_log(), (std::vector<std::string>{ "t:3" }));
	emitter->disconnect("pinged", Callable(target, "on_ping"));

	// REFERENCE_COUNTED: connected until disconnected as often as connected.
	event_log().clear();
	EXPECT_EQ(emitter->connect("quiet", Callable(target, "on_quiet"), Object::CONNECT_REFERENCE_COUNTED), OK);
	EXPECT_EQ(emitter->connect("quiet", Callable(target, "on_quiet"), Object::CONNECT_REFERENCE_COUNTED), OK);
	// Connected twice, but the handler runs once per emission; the count governs only how many
	// disconnects are needed.
	emitter->emit_signal("quiet");
	EXPECT_EQ(event_log(), (std::vector<std::string>{ "t:quiet" }));
	emitter->disconnect("quiet", Callable(target, "on_quiet"));
	EXPECT_TRUE(emitter->is_connected("quiet", Callable(target, "on_quiet")));
	emitter->disconnect("quiet", Callable(target, "on_quiet"));
	EXPECT_FALSE(emitter->is_connected("quiet", Callable(target, "on_quiet")));

	memdelete(target);
	memdelete(emitter);
}

TEST_F(ObjectModel, ConnectionsToAFreedTargetAreDropped) {
	ObjModelBase *emitter = memnew(ObjModelBase);
	ObjModelBase *target = memnew(ObjModelBase);
	ObjModelBase *survivor = memnew(ObjModelBase);
	target->tag = "gone";
	survivor->tag = "kept";
	emitter->connect("pinged", Callable(target, "on_ping"));
	emitter->connect("pinged", Callable(survivor, "on_ping"));
	// Freed while still connected. The test does not disconnect first, because dropping such a
	// connection is the emitter's business.
	memdelete(target);

	Error err = OK;
	standin::Captured out = capture([&] { err = emitter->emit_signal("pinged", 8); });
	EXPECT_EQ(err, OK);
	EXPECT_EQ(out.err, "");
	EXPECT_EQ(event_log(), (std::vector<std::string>{ "kept:8" }));
	// The connection of the freed target is gone from the list too, and not merely skipped while
	// emitting.
	EXPECT_EQ(emitter->get_signal_connection_list("pinged").size(), 1);

	// With its last target gone the signal has no connections left.
	memdelete(survivor);
	out = capture([&] { err = emitter->emit_signal("pinged", 9); });
	// With no receiver left, the result is the same as for a signal that was never connected.
	EXPECT_EQ(err, ERR_UNAVAILABLE);
	EXPECT_EQ(out.err, "");
	EXPECT_EQ(emitter->get_signal_connection_list("pinged").size(), 0);
	memdelete(emitter);
}

TEST_F(ObjectModel, ADeferredEmissionToATargetFreedMeanwhileIsDropped) {
	ObjModelBase *emitter = memnew(ObjModelBase);
	ObjModelBase *target = memnew(ObjModelBase);
	target->tag = "t";
	emitter->connect("pinged", Callable(target, "on_ping"), Object::CONNECT_DEFERRED);
	emitter->emit_signal("pinged", 1);
	// The call is already queued when its target is freed. The flush has to notice that the object
	// is gone and drop the call without a message.
	memdelete(target);
	standin::Captured out = capture([] { standin::MessageQueue::get().flush(); });
	EXPECT_EQ(out.err, "");
	EXPECT_TRUE(event_log().empty());
	memdelete(emitter);
}

// Engine virtuals and notifications

TEST_F(ObjectModel, OverriddenEngineVirtualsAreDetectedPerClass) {
	// The question is whether the class or one of its ancestors among the game's classes overrides
	// the virtual: ObjVirtualInherited counts for _process, while ObjVirtualNone does not.
	EXPECT_TRUE(ClassDB::has_virtual_override("ObjVirtualProcess", "_process"));
	EXPECT_TRUE(ClassDB::has_virtual_override("ObjVirtualProcess", "_physics_process"));
	EXPECT_FALSE(ClassDB::has_virtual_override("ObjVirtualProcess", "_input"));
	EXPECT_FALSE(ClassDB::has_virtual_override("ObjVirtualProcess", "_ready"));
	EXPECT_TRUE(ClassDB::has_virtual_override("ObjVirtualInherited", "_process"));
	EXPECT_FALSE(ClassDB::has_virtual_override("ObjVirtualNone", "_process"));
	EXPECT_TRUE(ClassDB::has_virtual_override("ObjNotifyLeaf", "_ready"));
	EXPECT_FALSE(ClassDB::has_virtual_override("ObjNotifyBase", "_ready"));
}

TEST_F(ObjectModel, ReadySwitchesOnProcessingForOverriddenVirtualsOnly) {
	standin::TestTree tree;
	ObjVirtualProcess *processing = memnew(ObjVirtualProcess);
	ObjVirtualInherited *inherited = memnew(ObjVirtualInherited);
	ObjVirtualNone *plain = memnew(ObjVirtualNone);
	// Outside the tree nothing is switched on yet; the checks after the nodes are added show the
	// change.
	EXPECT_FALSE(processing->is_processing());
	tree.add(processing);
	tree.add(inherited);
	tree.add(plain);
	EXPECT_TRUE(processing->is_processing());
	EXPECT_TRUE(processing->is_physics_processing());
	EXPECT_FALSE(processing->is_processing_input());
	EXPECT_TRUE(inherited->is_processing());
	EXPECT_FALSE(plain->is_processing());
	EXPECT_FALSE(plain->is_physics_processing());

	// The virtual runs in addition to the class's own notification handler.
	tree.step(3);
	EXPECT_EQ(processing->process_calls, 3);
	EXPECT_EQ(processing->process_notifications, 3);
	EXPECT_EQ(processing->physics_calls, 3);
	EXPECT_EQ(processing->physics_notifications, 3);
	EXPECT_EQ(inherited->process_calls, 3);
}

// Each node learns its class's overrides once; they must hold through every later phase of its life.
TEST_F(ObjectModel, OverriddenVirtualsKeepRunningAcrossLeavingAndReEnteringTheTree) {
	standin::TestTree tree;
	ObjVirtualProcess *processing = memnew(ObjVirtualProcess);
	ObjVirtualInherited *inherited = memnew(ObjVirtualInherited);
	ObjVirtualNone *plain = memnew(ObjVirtualNone);
	tree.add(processing);
	tree.add(inherited);
	tree.add(plain);
	// This class overrides nothing, so processing is switched on by hand. The last check shows
	// that the setting survives the steps that follow.
	plain->set_process(true);
	tree.step(1);
	tree.root()->remove_child(inherited);
	tree.step(1);
	tree.root()->add_child(inherited);
	// Turns off frame processing but not physics processing, which is why the two counts differ at
	// the end.
	processing->set_process(false);
	tree.step(1);
	processing->set_process(true);
	tree.step(1);
	// Over the four steps, this node misses _process in the third alone, which gives 3, and
	// receives _physics_process in all four. The inherited one is out of the tree in the second
	// step and gets 3 of each.
	EXPECT_EQ(processing->process_calls, 3);
	EXPECT_EQ(processing->process_notifications, 3);
	EXPECT_EQ(processing->physics_calls, 4);
	EXPECT_EQ(inherited->process_calls, 3);
	EXPECT_EQ(inherited->physics_calls, 3);
	EXPECT_TRUE(plain->is_processing());
}

TEST_F(ObjectModel, NotificationsRunEngineHandlersFirstAndReversedOnesMostDerivedFirst) {
	standin::TestTree tree;
	ObjNotifyLeaf *leaf = memnew(ObjNotifyLeaf);
	// Drops what was logged while the node was being made, so that the log starts with its entry
	// into the tree.
	event_log().clear();
	tree.add(leaf);

	// Picks the entries of one notification out of the log and keeps their order, since entering
	// the tree sends others in between. "_ready" has no number in its entry and is counted with
	// READY.
	auto events_for = [](int p_what) {
		std::vector<std::string> out;
		for (const std::string &e : event_log()) {
			if ((e == "_ready" && p_what == Node::NOTIFICATION_READY) || e == "base:" + std::to_string(p_what) || e == "leaf:" + std::to_string(p_what)) {
				out.push_back(e);
			}
		}
		return out;
	};
	// The engine's READY handling calls _ready before the class levels see the notification; the level
	// without a handler of its own adds nothing.
	EXPECT_EQ(events_for(Node::NOTIFICATION_READY), (std::vector<std::string>{ "_ready", "base:13", "leaf:13" }));
	EXPECT_EQ(events_for(Node::NOTIFICATION_ENTER_TREE), (std::vector<std::string>{ "base:10", "leaf:10" }));

	event_log().clear();
	tree.root()->remove_child(leaf);
	// Going out, the order is turned round: the leaf runs before its base, as destructors do, so a
	// derived class can still use what its base has set up.
	EXPECT_EQ(events_for(Node::NOTIFICATION_EXIT_TREE), (std::vector<std::string>{ "leaf:11", "base:11" }));

	event_log().clear();
	memdelete(leaf);
	// remove_child took the node out of the tree without freeing it, so it is freed here, and this
	// notification is also sent to the leaf first.
	EXPECT_EQ(events_for(Object::NOTIFICATION_PREDELETE), (std::vector<std::string>{ "leaf:1", "base:1" }));
}

// References and object validity

TEST_F(ObjectModel, ReferencesCountAndTheLastOneFrees) {
	// The count is shared by the process, so an object left over from another test would falsify
	// the checks below.
	ASSERT_EQ(ObjCounted::alive(), 0);
	uint64_t id = 0;
	{
		Ref<ObjCounted> a;
		EXPECT_TRUE(a.is_null());
		a.instantiate();
		ASSERT_TRUE(a.is_valid());
		id = a->get_instance_id();
		EXPECT_EQ(a->get_reference_count(), 1);
		Ref<ObjCounted> b = a;
		EXPECT_EQ(a->get_reference_count(), 2);
		// The Variant holds a reference of its own: a, b and held make 3.
		Variant held = a;
		EXPECT_EQ(a->get_reference_count(), 3);
		b.unref();
		a = Ref<ObjCounted>();
		// b and a have let go, so the Variant alone keeps the object alive.
		EXPECT_EQ(ObjCounted::alive(), 1);
		EXPECT_NE(ObjectDB::get_instance(id), nullptr);

		// Back from the Variant, checked by type.
		Ref<ObjCounted> back = held;
		EXPECT_TRUE(back.is_valid());
		// A Variant holding an object of another class gives an empty Ref, not a pointer of the
		// wrong type.
		Ref<SceneTreeTimer> wrong = held;
		EXPECT_TRUE(wrong.is_null());
	}
	EXPECT_EQ(ObjCounted::alive(), 0);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);

	// A raw object handed to a Ref is owned by it.
	{
		Ref<ObjCounted> owner(memnew(ObjCounted));
		EXPECT_EQ(owner->get_reference_count(), 1);
	}
	EXPECT_EQ(ObjCounted::alive(), 0);
}

TEST_F(ObjectModel, AVariantHoldingAFreedObjectIsSafeToTest) {
	Node *node = memnew(Node);
	// A Node is not reference-counted, so the Variant does not keep it alive. Freeing it below
	// leaves the Variant with an object that no longer exists.
	Variant held = node;
	uint64_t id = node->get_instance_id();
	EXPECT_TRUE(UtilityFunctions::is_instance_valid(held));
	EXPECT_EQ(ObjectDB::get_instance(id), node);
	memdelete(node);

	// The type remains OBJECT and the id can still be read, so neither says whether the object is
	// alive. Reading the pointer gives null, and is_instance_valid gives false.
	EXPECT_EQ(held.get_type(), Variant::OBJECT);
	EXPECT_FALSE(UtilityFunctions::is_instance_valid(held));
	EXPECT_EQ(held.operator Object *(), nullptr);
	EXPECT_EQ(Object::cast_to<Node>(held.operator Object *()), nullptr);
	EXPECT_FALSE(held.booleanize());
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	EXPECT_EQ(held.get_object_instance_id(), id);
	EXPECT_EQ(u8(held.stringify()), "<Freed Object>");

	EXPECT_FALSE(UtilityFunctions::is_instance_valid(Variant()));
	EXPECT_FALSE(UtilityFunctions::is_instance_valid(Variant(5)));
}

// cast_to tells classes by their declared names; every answer must be the language's own.
TEST_F(ObjectModel, CastToAgreesWithDynamicCastForEveryObjectAndClass) {
	struct Made {
		const char *what;
		Object *object;
	};
	Ref<ObjCounted> counted;
	counted.instantiate();
	// Includes classes that ClassDB does not know, a class without GDCLASS, and null. They are
	// made with memnew directly, which does not need a registration.
	const Made made[] = {
		{ "Object", memnew(Object) },
		{ "Node", memnew(Node) },
		{ "Node3D", memnew(Node3D) },
		{ "ObjModelBase", memnew(ObjModelBase) },
		{ "ObjModelSilent", memnew(ObjModelSilent) },
		{ "ObjUndeclared", memnew(ObjUndeclared) },
		{ "ObjModelOrphan", memnew(ObjModelOrphan) },
		{ "ObjCounted", counted.ptr() },
		{ "null", nullptr },
	};
	// Compares cast_to with dynamic_cast for one class, through a plain and a const pointer, as
	// these are separate overloads. Equal pointers are required, so two nulls also agree.
	auto agree = [](auto p_class, Object *p_object) {
		using T = typename decltype(p_class)::type;
		const Object *as_const = p_object;
		return Object::cast_to<T>(p_object) == dynamic_cast<T *>(p_object) && Object::cast_to<T>(as_const) == dynamic_cast<const T *>(as_const);
	};
	for (const Made &m : made) {
		EXPECT_TRUE(agree(As<Object>(), m.object)) << m.what << " as Object";
		EXPECT_TRUE(agree(As<Node>(), m.object)) << m.what << " as Node";
		EXPECT_TRUE(agree(As<Node3D>(), m.object)) << m.what << " as Node3D";
		EXPECT_TRUE(agree(As<RefCounted>(), m.object)) << m.what << " as RefCounted";
		EXPECT_TRUE(agree(As<ObjCounted>(), m.object)) << m.what << " as ObjCounted";
		EXPECT_TRUE(agree(As<ObjModelBase>(), m.object)) << m.what << " as ObjModelBase";
		EXPECT_TRUE(agree(As<ObjModelDerived>(), m.object)) << m.what << " as ObjModelDerived";
		EXPECT_TRUE(agree(As<ObjModelSilent>(), m.object)) << m.what << " as ObjModelSilent";
		// ObjUndeclared has no declared name of its own and reports that of its parent. A
		// comparison by name alone would take an ObjModelDerived for one.
		EXPECT_TRUE(agree(As<ObjUndeclared>(), m.object)) << m.what << " as ObjUndeclared";
		EXPECT_TRUE(agree(As<ObjModelNeverRegistered>(), m.object)) << m.what << " as ObjModelNeverRegistered";
	}
	for (const Made &m : made) {
		// The counted object is owned by its Ref and must not be freed by hand; the null entry has
		// nothing to free.
		if (m.object && m.object != counted.ptr()) {
			memdelete(m.object);
		}
	}
}

// A Variant counts a reference-counted object however it is handed one (also as a plain Object
// pointer), never counts another object, and keeps the count right when containers move it.
TEST_F(ObjectModel, VariantsCountReferencesThroughCopiesMovesAndGrowth) {
	Ref<ObjCounted> counted;
	counted.instantiate();
	// The plain Object pointer hides that the object is reference-counted, so the Variant has to
	// find that out for itself.
	Object *raw = counted.ptr();
	{
		Variant held(raw);
		EXPECT_EQ(counted->get_reference_count(), 2);
		// Moving hands the reference on: the count stays at 2, one for the Ref and one for the
		// Variant.
		Variant moved(std::move(held));
		EXPECT_EQ(counted->get_reference_count(), 2);
		Variant assigned;
		assigned = std::move(moved);
		EXPECT_EQ(counted->get_reference_count(), 2);
		Array many;
		std::vector<Variant> more;
		for (int i = 0; i < 100; i++) {
			many.push_back(assigned);
			more.push_back(assigned);
		}
		// One for the Ref, one for assigned and 100 for each container make 202. Both containers
		// grow while they are filled, so a reference lost or doubled when elements are moved would
		// show here.
		EXPECT_EQ(counted->get_reference_count(), 202);
	}
	EXPECT_EQ(counted->get_reference_count(), 1);

	// The source of a move still reads the object while it lives, and nothing once it is gone.
	Variant source(raw);
	Variant taken(std::move(source));
	EXPECT_EQ(source.operator Object *(), raw);
	// Now taken holds the last reference. The source of the move holds none, so the object dies as
	// soon as taken is overwritten.
	counted.unref();
	EXPECT_EQ(ObjCounted::alive(), 1);
	taken = Variant();
	EXPECT_EQ(ObjCounted::alive(), 0);
	EXPECT_EQ(source.operator Object *(), nullptr);

	Node *node = memnew(Node);
	Variant plain(node);
	// For an object that is not reference-counted the flag must be false, so that the Variant does
	// not try to count or free it.
	EXPECT_FALSE(plain._get_ptr<Variant::ObjectData>()->counted);
	memdelete(node);
}

TEST_F(ObjectModel, CastToIsNullOutsideTheHierarchy) {
	Node3D *spatial = memnew(Node3D);
	Object *as_object = spatial;
	EXPECT_EQ(Object::cast_to<Node3D>(as_object), spatial);
	EXPECT_EQ(Object::cast_to<Node>(as_object), spatial);
	EXPECT_EQ(Object::cast_to<ObjModelBase>(as_object), nullptr);
	// The cast gives the null a type, without which the compiler could not choose between the
	// plain and the const overload.
	EXPECT_EQ(Object::cast_to<Node>(static_cast<Object *>(nullptr)), nullptr);
	EXPECT_TRUE(spatial->is_class("Node"));
	EXPECT_FALSE(spatial->is_class("Node2D"));
	memdelete(spatial);
}

} // namespace
