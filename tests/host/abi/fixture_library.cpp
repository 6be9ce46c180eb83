// A small extension that talks to the engine through the C interface alone, as a binding layer does, for
// the loader's tests. MIRKEL_ABI_FIXTURE_CASE picks what it does wrong, so that one build serves every
// case; unset, it registers two classes with one member of each kind and withdraws them again.

#include <gdextension_interface.h>

#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

// Reads the environment on each call, so it also works while the library is being opened or
// unloaded. An unset variable and an empty one both give the plain case.
std::string fixture_case() {
	const char *value = getenv("MIRKEL_ABI_FIXTURE_CASE");
	return value ? value : "";
}

// Both are set first thing in mirkel_library_init. The library pointer goes back to the engine
// with each registration, and fetch works through get_proc.
GDExtensionClassLibraryPtr library = nullptr;
GDExtensionInterfaceGetProcAddress get_proc = nullptr;

// Looks up an interface function by name. The cast is unchecked, so F must be the type that
// belongs to p_name, and get_proc must already be set.
template <class F>
F fetch(const char *p_name) {
	return reinterpret_cast<F>(get_proc(p_name));
}

// The handful of interface functions the fixture uses, fetched by the entry as a binding layer does.
GDExtensionInterfacePrintError print_error = nullptr;
// These pointers stay null until the entry fills them; in the "refuse" case it returns before
// fetching them.
GDExtensionInterfaceStringNameNewWithLatin1Chars string_name_new = nullptr;
GDExtensionInterfaceStringNewWithUtf8Chars string_new = nullptr;
GDExtensionInterfaceGetVariantFromTypeConstructor variant_from_type = nullptr;
GDExtensionInterfaceVariantDestroy variant_destroy = nullptr;
GDExtensionInterfaceVariantGetPtrDestructor get_destructor = nullptr;
GDExtensionInterfaceVariantGetPtrConstructor get_constructor = nullptr;
GDExtensionInterfaceVariantGetPtrBuiltinMethod get_builtin_method = nullptr;
GDExtensionInterfaceClassdbRegisterExtensionClass3 register_class = nullptr;
GDExtensionInterfaceClassdbRegisterExtensionClassMethod register_method = nullptr;
GDExtensionInterfaceClassdbRegisterExtensionClassProperty register_property = nullptr;
GDExtensionInterfaceClassdbRegisterExtensionClassSignal register_signal = nullptr;
GDExtensionInterfaceClassdbRegisterExtensionClassIntegerConstant register_constant = nullptr;
GDExtensionInterfaceClassdbUnregisterExtensionClass unregister_class = nullptr;
// Obtained through get_destructor, so they can be filled only after it. Name and Text call them
// when they go out of scope.
GDExtensionPtrDestructor string_name_destroy = nullptr;
GDExtensionPtrDestructor string_destroy = nullptr;

// Owns one StringName in a pointer-sized slot, whose address is what the interface takes. Copying
// is forbidden because two owners of the same slot value would destroy it twice.
struct Name {
	void *opaque = nullptr;
	// Empty, for an interface function to make.
	Name() = default;
	explicit Name(const char *p_text) { string_name_new(&opaque, p_text, false); }
	~Name() { string_name_destroy(&opaque); }
	Name(const Name &) = delete;
	Name &operator=(const Name &) = delete;
};

// The same ownership for a String.
struct Text {
	void *opaque = nullptr;
	explicit Text(const char *p_text) { string_new(&opaque, p_text); }
	~Text() { string_destroy(&opaque); }
	Text(const Text &) = delete;
	Text &operator=(const Text &) = delete;
};

// A String at namespace scope, built when the library is opened and so before the entry has fetched the
// function that builds it; and a static whose destructor crashes when the library is unloaded.
struct EarlyText {
	void *opaque = nullptr;
	EarlyText() {
		// string_new is constant-initialized to null before this constructor runs, so this case
		// calls through a null pointer while the library is being opened. In other cases the slot
		// stays null and nothing needs destroying.
		if (fixture_case() == "global_string") {
			string_new(&opaque, "too early");
		}
	}
	~EarlyText() {
		if (fixture_case() == "crash_at_unload") {
			raise(SIGSEGV);
		}
	}
} early_text;

// A Variant made from a value of its type, given by address as the interface takes it.
struct Variant {
	// Room for a whole Variant: 24 bytes in an engine built with single-precision floats, aligned
	// to 8.
	alignas(8) unsigned char opaque[24] = {};
	// The interface first returns the constructor for p_type, which then fills the storage. The
	// source value stays the caller's: in add_lamp_members the Text and the Variant made from it
	// are each destroyed on their own.
	Variant(GDExtensionVariantType p_type, const void *p_value) { variant_from_type(p_type)(opaque, const_cast<void *>(p_value)); }
	~Variant() { variant_destroy(opaque); }
	Variant(const Variant &) = delete;
	Variant &operator=(const Variant &) = delete;
};

// Registration needs these callbacks to point somewhere, but their bodies do nothing: no instance
// is made here, and calls leave the result and error untouched.
GDExtensionObjectPtr create_instance(void *) {
	return nullptr;
}

void free_instance(void *, GDExtensionClassInstancePtr) {}

void call_method(void *, GDExtensionClassInstancePtr, const GDExtensionConstVariantPtr *, GDExtensionInt, GDExtensionVariantPtr, GDExtensionCallError *) {}

void ptrcall_method(void *, GDExtensionClassInstancePtr, const GDExtensionConstTypePtr *, GDExtensionTypePtr) {}

// Only its address matters, as the answer get_virtual gives for _process.
void process_override(GDExtensionClassInstancePtr, const GDExtensionConstTypePtr *, GDExtensionTypePtr) {}

// The classes answer the engine's question for _process, as classes that override it do.
GDExtensionClassCallVirtual get_virtual(void *, GDExtensionConstStringNamePtr p_name) {
	// Fetched at the first call and kept. A local static is initialized only then, by which time
	// the entry has set get_proc; at namespace scope it would be too early.
	static GDExtensionPtrOperatorEvaluator equal = fetch<GDExtensionInterfaceVariantGetPtrOperatorEvaluator>("variant_get_ptr_operator_evaluator")(GDEXTENSION_VARIANT_OP_EQUAL, GDEXTENSION_VARIANT_TYPE_STRING_NAME, GDEXTENSION_VARIANT_TYPE_STRING_NAME);
	Name process("_process");
	GDExtensionBool same = false;
	equal(p_name, &process.opaque, &same);
	// Null tells the engine that the class does not override the method asked about.
	return same ? &process_override : nullptr;
}

// The names and the info live on this stack frame, so they are valid only for the duration of the
// registration call.
void add_class(const char *p_name, const char *p_base, bool p_abstract) {
	Name name(p_name);
	Name base(p_base);
	// Zeroing leaves each callback that is not set below null.
	GDExtensionClassCreationInfo3 info = {};
	info.is_abstract = p_abstract;
	info.is_exposed = true;
	info.create_instance_func = &create_instance;
	info.free_instance_func = &free_instance;
	info.get_virtual_func = &get_virtual;
	register_class(library, &name.opaque, &base.opaque, &info);
}

// Describes a parameter or a return value. class_name matters for objects, such as "Node3D"; other
// types leave it empty.
struct Argument {
	GDExtensionVariantType type;
	const char *name;
	const char *class_name = "";
};

// The description of a value as the engine takes it; the names live as long as the Description.
struct Description {
	Name name;
	Name class_name;
	Text hint_string;
	// Holds the addresses of the members above, so a Description must stay where it was built. Its
	// non-copyable Names and Text rule out copying and moving.
	GDExtensionPropertyInfo info;
	Description(const Argument &p_argument, uint32_t p_hint = 0, const char *p_hint_string = "")
			: name(p_argument.name), class_name(p_argument.class_name), hint_string(p_hint_string) {
		info = { p_argument.type, &name.opaque, &class_name.opaque, p_hint, &hint_string.opaque, 6 };
	}
};

// Registers a method on Lamp. A null p_return means that it returns nothing. Defaults belong to
// the last parameters: set_lit has three parameters and two defaults, so fade and label may be
// left out and lit may not.
void add_method(const char *p_name, uint32_t p_flags, const Argument *p_return, std::initializer_list<Argument> p_arguments, std::initializer_list<const Variant *> p_defaults = {}) {
	Name klass("Lamp");
	Name name(p_name);
	// Each Description is allocated separately because the info copied into arguments points into
	// it; growth of this vector moves only the owning pointers.
	std::vector<std::unique_ptr<Description>> descriptions;
	std::vector<GDExtensionPropertyInfo> arguments;
	std::vector<GDExtensionClassMethodArgumentMetadata> metadata;
	for (const Argument &argument : p_arguments) {
		descriptions.push_back(std::make_unique<Description>(argument));
		arguments.push_back(descriptions.back()->info);
		// A Variant holds a double, so float parameters carry a note that the method takes a
		// single-precision float.
		metadata.push_back(argument.type == GDEXTENSION_VARIANT_TYPE_FLOAT ? GDEXTENSION_METHOD_ARGUMENT_METADATA_REAL_IS_FLOAT : GDEXTENSION_METHOD_ARGUMENT_METADATA_NONE);
	}
	std::unique_ptr<Description> result = p_return ? std::make_unique<Description>(*p_return) : nullptr;
	std::vector<GDExtensionVariantPtr> defaults;
	for (const Variant *value : p_defaults) {
		// Points at the callers' Variants without copying them; they have to outlive the
		// registration call below.
		defaults.push_back(const_cast<unsigned char *>(value->opaque));
	}
	GDExtensionClassMethodInfo info = { &name.opaque, nullptr, &call_method, &ptrcall_method, p_flags, p_return != nullptr,
		result ? &result->info : nullptr, GDEXTENSION_METHOD_ARGUMENT_METADATA_NONE, uint32_t(arguments.size()), arguments.data(), metadata.data(),
		uint32_t(defaults.size()), defaults.data() };
	register_method(library, &klass.opaque, &info);
}

// The hash picks the exact signature of the built-in method, so it has to match the name and type.
GDExtensionPtrBuiltInMethod builtin_method(GDExtensionVariantType p_type, const char *p_name, GDExtensionInt p_hash) {
	Name name(p_name);
	return get_builtin_method(p_type, &name.opaque, p_hash);
}

// An enum's name made from its qualified C++ name as the binding layer makes it: split at "::", joined
// again with ".", as a StringName (r_name uninitialized).
void enum_name(const char *p_qualified, void *r_name) {
	// Turns "Lamp::Mode" into the parts "Lamp" and "Mode", and these into "Lamp.Mode".
	Text qualified(p_qualified), separator("::"), dot(".");
	// Raw storage for a packed string array. Constructor 0 makes it an empty array, which has to
	// happen before split writes its result there.
	alignas(8) unsigned char parts[16] = {};
	get_constructor(GDEXTENSION_VARIANT_TYPE_PACKED_STRING_ARRAY, 0)(parts, nullptr);
	// Drop empty parts, and 0 for no limit on the number of splits.
	const int8_t allow_empty = 0;
	const int64_t most = 0;
	const GDExtensionConstTypePtr split_arguments[] = { &separator.opaque, &allow_empty, &most };
	builtin_method(GDEXTENSION_VARIANT_TYPE_STRING, "split", 1252735785)(&qualified.opaque, split_arguments, parts, 3);
	Text joined("");
	const GDExtensionConstTypePtr join_arguments[] = { parts };
	builtin_method(GDEXTENSION_VARIANT_TYPE_STRING, "join", 3595973238)(&dot.opaque, join_arguments, &joined.opaque, 1);
	// The array has no wrapper type to clean up after it, so it is destroyed by hand once join has
	// read it.
	get_destructor(GDEXTENSION_VARIANT_TYPE_PACKED_STRING_ARRAY)(parts);
	const GDExtensionConstTypePtr name_arguments[] = { &joined.opaque };
	// Constructor 2 makes a StringName from a String. It writes over r_name without destroying
	// what is there, so the caller must pass an empty slot.
	get_constructor(GDEXTENSION_VARIANT_TYPE_STRING_NAME, 2)(r_name, name_arguments);
}

void add_lamp_members() {
	const uint32_t normal = GDEXTENSION_METHOD_FLAG_NORMAL;
	const uint32_t constant = GDEXTENSION_METHOD_FLAG_NORMAL | GDEXTENSION_METHOD_FLAG_CONST;
	const Argument boolean = { GDEXTENSION_VARIANT_TYPE_BOOL, "" };
	const Argument real = { GDEXTENSION_VARIANT_TYPE_FLOAT, "" };
	{
		const double half = 0.5;
		const Variant fade(GDEXTENSION_VARIANT_TYPE_FLOAT, &half);
		// The Text and both Variants stay alive until the end of this block, past the registration
		// that points to them.
		Text porch("porch");
		const Variant label(GDEXTENSION_VARIANT_TYPE_STRING, &porch.opaque);
		add_method("set_lit", normal, nullptr, { { GDEXTENSION_VARIANT_TYPE_BOOL, "lit" }, { GDEXTENSION_VARIANT_TYPE_FLOAT, "fade" }, { GDEXTENSION_VARIANT_TYPE_STRING, "label" } }, { &fade, &label });
		if (fixture_case() == "method_twice") {
			// The same name again with a different parameter list, so the clash is over the name
			// alone.
			add_method("set_lit", normal, nullptr, { { GDEXTENSION_VARIANT_TYPE_BOOL, "lit" } });
		}
	}
	add_method("get_lit", constant, &boolean, {});
	add_method("set_brightness", normal, nullptr, { { GDEXTENSION_VARIANT_TYPE_FLOAT, "brightness" } });
	add_method("get_brightness", constant, &real, {});
	{
		const int64_t minus_one = -1;
		// A Vector3 is read as three consecutive floats.
		const float offset[3] = { 0.0f, 2.5f, -1.0f };
		const Variant mode(GDEXTENSION_VARIANT_TYPE_INT, &minus_one);
		const Variant at(GDEXTENSION_VARIANT_TYPE_VECTOR3, offset);
		// The two defaults cover mode (-1) and at (0, 2.5, -1); target, an object of class Node3D,
		// is required.
		add_method("flash", normal, nullptr, { { GDEXTENSION_VARIANT_TYPE_OBJECT, "target", "Node3D" }, { GDEXTENSION_VARIANT_TYPE_INT, "mode" }, { GDEXTENSION_VARIANT_TYPE_VECTOR3, "at" } }, { &mode, &at });
	}

	Name klass("Lamp");
	Description brightness({ GDEXTENSION_VARIANT_TYPE_FLOAT, "brightness" }, 1, "0,1,0.01");
	// The property names its accessors, so they are registered before it. "bad_setter" names a
	// method that was never registered, and "setter_arguments" one that takes three parameters
	// where a setter is given just the value.
	Name setter(fixture_case() == "bad_setter" ? "set_glow" : fixture_case() == "setter_arguments" ? "set_lit"
																								   : "set_brightness");
	Name getter("get_brightness");
	register_property(library, &klass.opaque, &brightness.info, &setter.opaque, &getter.opaque);

	Name switched("switched");
	Description by({ GDEXTENSION_VARIANT_TYPE_OBJECT, "by", "Node3D" });
	// The signal takes an array of argument descriptions; one Description's info serves as an
	// array of length 1.
	register_signal(library, &klass.opaque, &switched.opaque, &by.info, 1);

	// mode starts as an empty slot, because enum_name constructs into it.
	Name mode, steady("MODE_STEADY"), flicker("MODE_FLICKER");
	enum_name("Lamp::Mode", &mode.opaque);
	// The two constants share the enum name "Lamp.Mode", which groups them; the final false says
	// that it is not a bit field.
	register_constant(library, &klass.opaque, &mode.opaque, &steady.opaque, 0, false);
	register_constant(library, &klass.opaque, &mode.opaque, &flicker.opaque, 1, false);
}

// Makes one interface request in the "singleton" and "builtin" cases and does nothing in the
// others. The singleton is requested and its result dropped.
void call_unoffered() {
	if (fixture_case() == "singleton") {
		const Name name("Engine");
		fetch<GDExtensionInterfaceGlobalGetSingleton>("global_get_singleton")(&name.opaque);
	} else if (fixture_case() == "builtin") {
		GDExtensionPtrBuiltInMethod to_upper = builtin_method(GDEXTENSION_VARIANT_TYPE_STRING, "to_upper", 3942272618);
		Text text("lamp");
		// The result has to be a constructed String before the built-in method assigns to it.
		Text result("");
		to_upper(&text.opaque, nullptr, &result.opaque, 0);
	}
}

// The engine calls this once per level, and the work is done at one level only. "core_level" waits
// for the core level although the entry declares scene as the minimum.
void initialize(void *, GDExtensionInitializationLevel p_level) {
	const std::string which = fixture_case();
	const GDExtensionInitializationLevel level = which == "core_level" ? GDEXTENSION_INITIALIZATION_CORE : GDEXTENSION_INITIALIZATION_SCENE;
	if (p_level != level) {
		return;
	}
	call_unoffered();
	if (which == "leak") {
		// The String is kept in a plain pointer with no owner, so nothing destroys it; that is
		// what this case is for.
		static void *kept = nullptr;
		string_new(&kept, "never destroyed");
	}
	if (which == "base_after") {
		// The derived class comes before the base it names, and the members are left out.
		add_class("Lantern", "Lamp", false);
		add_class("Lamp", "Node3D", true);
		return;
	}
	add_class("Lamp", "Node3D", true);
	if (which == "twice") {
		add_class("Lamp", "Node3D", true);
	}
	// The members name Lamp, so they follow its registration; Lantern comes after its base for the
	// same reason.
	add_lamp_members();
	add_class("Lantern", "Lamp", false);
}

void deinitialize(void *, GDExtensionInitializationLevel p_level) {
	// The "kept" case leaves both classes registered when the library goes away.
	if (p_level != GDEXTENSION_INITIALIZATION_SCENE || fixture_case() == "kept") {
		return;
	}
	const Name lantern("Lantern");
	const Name lamp("Lamp");
	if (fixture_case() == "base_first") {
		// Withdraws Lamp while Lantern still derives from it; the normal order below takes the
		// derived class first.
		unregister_class(library, &lamp.opaque);
	}
	unregister_class(library, &lantern.opaque);
	unregister_class(library, &lamp.opaque);
}

} // namespace

// Fills the function pointers and hands over the two level callbacks; classes are registered
// later, when initialize runs. Returning false tells the engine that the library did not start.
extern "C" GDExtensionBool mirkel_library_init(GDExtensionInterfaceGetProcAddress p_get_proc_address, GDExtensionClassLibraryPtr p_library, GDExtensionInitialization *r_initialization) {
	get_proc = p_get_proc_address;
	library = p_library;
	// Fetched ahead of the rest because a refusal reports through it and then returns.
	print_error = fetch<GDExtensionInterfacePrintError>("print_error");
	if (fixture_case() == "refuse") {
		print_error("This fixture refuses every engine.", "mirkel_library_init", __FILE__, __LINE__, false);
		return false;
	}
	string_name_new = fetch<GDExtensionInterfaceStringNameNewWithLatin1Chars>("string_name_new_with_latin1_chars");
	string_new = fetch<GDExtensionInterfaceStringNewWithUtf8Chars>("string_new_with_utf8_chars");
	variant_from_type = fetch<GDExtensionInterfaceGetVariantFromTypeConstructor>("get_variant_from_type_constructor");
	variant_destroy = fetch<GDExtensionInterfaceVariantDestroy>("variant_destroy");
	get_destructor = fetch<GDExtensionInterfaceVariantGetPtrDestructor>("variant_get_ptr_destructor");
	get_constructor = fetch<GDExtensionInterfaceVariantGetPtrConstructor>("variant_get_ptr_constructor");
	get_builtin_method = fetch<GDExtensionInterfaceVariantGetPtrBuiltinMethod>("variant_get_ptr_builtin_method");
	register_class = fetch<GDExtensionInterfaceClassdbRegisterExtensionClass3>("classdb_register_extension_class3");
	register_method = fetch<GDExtensionInterfaceClassdbRegisterExtensionClassMethod>("classdb_register_extension_class_method");
	register_property = fetch<GDExtensionInterfaceClassdbRegisterExtensionClassProperty>("classdb_register_extension_class_property");
	register_signal = fetch<GDExtensionInterfaceClassdbRegisterExtensionClassSignal>("classdb_register_extension_class_signal");
	register_constant = fetch<GDExtensionInterfaceClassdbRegisterExtensionClassIntegerConstant>("classdb_register_extension_class_integer_constant");
	unregister_class = fetch<GDExtensionInterfaceClassdbUnregisterExtensionClass>("classdb_unregister_extension_class");
	// These need get_destructor from above, and must be ready before initialize runs, since each
	// Name or Text made there is destroyed through them.
	string_name_destroy = get_destructor(GDEXTENSION_VARIANT_TYPE_STRING_NAME);
	string_destroy = get_destructor(GDEXTENSION_VARIANT_TYPE_STRING);
	r_initialization->minimum_initialization_level = GDEXTENSION_INITIALIZATION_SCENE;
	r_initialization->initialize = &initialize;
	r_initialization->deinitialize = &deinitialize;
	r_initialization->userdata = nullptr;
	return true;
}
