/*
 * Registers classes with their methods, properties, signals and constants, and answers queries
 * about them by name. The templates turn what the compiler knows about a class, such as its parent
 * and how to create it, into plain values for the non-template functions. Registration has a fixed
 * order: _register_class, then initialize_class, whose _bind_methods calls come back here to
 * bind_method and its neighbours, and last _register_virtuals. The functions are static, so no
 * ClassDB object is needed.
 */
#pragma once

#include <godot_cpp/classes/class_db_singleton.hpp>
#include <godot_cpp/classes/wrapped.hpp>
#include <godot_cpp/core/_standin_string_name_hash.hpp>
#include <godot_cpp/core/method_bind.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_cpp/core/property_info.hpp>

#include <vector>

namespace godot {

struct MethodDefinition {
	StringName name;
	std::vector<StringName> args;
	MethodDefinition() = default;
	// Converts implicitly, so a bare string can be passed to bind_method when there are no
	// argument names to give.
	MethodDefinition(const char *p_name)
			: name(p_name) {}
	MethodDefinition(const StringName &p_name)
			: name(p_name) {}
};

// D_METHOD("set_flip_h", "enable") yields the name set_flip_h and one argument name. The number of
// names is not compared with the method's parameters here.
template <class... VarArgs>
MethodDefinition D_METHOD(const StringName &p_name, const VarArgs &...p_args) {
	MethodDefinition md(p_name);
	md.args = { StringName(p_args)... };
	return md;
}

class ClassDB {
	STANDIN_INTERNAL()
	enum APIType {
		API_CORE,
		API_EDITOR,
		API_EXTENSION,
		API_EDITOR_EXTENSION,
		API_NONE
	};

	// One plain pointer type for all classes, so that an object can be created from a class name
	// at run time. It is null for a class registered as abstract.
	typedef Object *(*CreateFunction)();

private:
	static bool _register_class(const StringName &p_name, const StringName &p_parent, CreateFunction p_create, bool p_abstract, bool p_virtual, bool p_exposed, bool p_runtime);
	static MethodBind *_bind_method(MethodDefinition p_definition, MethodBind *p_bind, std::vector<Variant> p_defaults);

	template <class T>
	static Object *_create() {
		return memnew(T);
	}

	template <class T, bool is_abstract>
	static void _register_class_t(bool p_virtual = false, bool p_exposed = true, bool p_runtime = false) {
		static_assert(std::is_base_of_v<Object, T>, "a registered class derives from Object");
		CreateFunction create = nullptr;
		// The branch is dropped at compile time for an abstract class; _create<T> would otherwise
		// be instantiated, and memnew(T) does not compile for a class with pure virtual functions.
		if constexpr (!is_abstract) {
			create = &ClassDB::_create<T>;
		}
		// A refused registration stops here, before any method is bound or any override reported.
		if (!_register_class(T::get_class_static(), T::get_parent_class_static(), create, is_abstract, p_virtual, p_exposed, p_runtime)) {
			return;
		}
		// Comes after _register_class because _bind_methods adds members under the class name that
		// was registered just above. Parents that are not yet initialized are bound first.
		T::initialize_class();
		T::_register_virtuals();
	}

public:
	template <class T>
	static void register_class(bool p_virtual = false) {
		// A virtual class still gets a create function and differs only in its flag, whereas an
		// abstract class gets none.
		_register_class_t<T, false>(p_virtual);
	}
	template <class T>
	static void register_abstract_class() {
		_register_class_t<T, true>();
	}
	template <class T>
	static void register_internal_class() {
		// The arguments are p_virtual and p_exposed: the class gets a create function but is
		// flagged as not exposed.
		_register_class_t<T, false>(false, false);
	}
	template <class T>
	static void register_runtime_class() {
		_register_class_t<T, false>(false, true, true);
	}

	template <class M, class... VarArgs>
	static MethodBind *bind_method(MethodDefinition p_definition, M p_method, VarArgs... p_defaults) {
		// Each default becomes a Variant in the order given, so DEFVAL(1), DEFVAL(true) arrives as
		// a list of two, 1 and then true.
		return _bind_method(p_definition, create_method_bind(p_method), std::vector<Variant>{ Variant(p_defaults)... });
	}

	template <class M, class... VarArgs>
	static MethodBind *bind_static_method(const StringName &p_class, MethodDefinition p_definition, M p_method, VarArgs... p_defaults) {
		MethodBind *bind = create_static_method_bind(p_method);
		// A static function's type names no class, and _bind_method takes no class argument, so
		// the owner has to be stored in the bind before the call.
		bind->instance_class = p_class;
		return _bind_method(p_definition, bind, std::vector<Variant>{ Variant(p_defaults)... });
	}

	static void add_property_group(const StringName &p_class, const String &p_name, const String &p_prefix);
	static void add_property_subgroup(const StringName &p_class, const String &p_name, const String &p_prefix);
	// The accessors are given by method name and not by pointer, so the compiler does not catch a
	// misspelt one.
	static void add_property(const StringName &p_class, const PropertyInfo &p_pinfo, const StringName &p_setter, const StringName &p_getter, int p_index = -1);
	static void add_signal(const StringName &p_class, const MethodInfo &p_signal);
	static void bind_integer_constant(const StringName &p_class_name, const StringName &p_enum_name, const StringName &p_constant_name, int64_t p_constant_value, bool p_is_bitfield = false);

	static MethodBind *get_method(const StringName &p_class, const StringName &p_method);

	STANDIN_INTERNAL()
	// Queries, used by the engine itself and by ClassDBSingleton (the game asks ClassDBSingleton).
	static bool class_exists(const StringName &p_class);
	static StringName get_parent_class(const StringName &p_class);
	static bool is_parent_class(const StringName &p_class, const StringName &p_inherits);
	static bool can_instantiate(const StringName &p_class);
	static Object *instantiate(const StringName &p_class);
	static bool has_signal(const StringName &p_class, const StringName &p_signal, bool p_no_inheritance = false);
	static bool has_property(const StringName &p_class, const StringName &p_property, bool p_no_inheritance = false);
	static bool get_property_accessors(const StringName &p_class, const StringName &p_property, StringName &r_setter, StringName &r_getter, int *r_index = nullptr);
	static std::vector<PropertyInfo> get_property_list(const StringName &p_class, bool p_no_inheritance = false);
	static std::vector<MethodInfo> get_method_list(const StringName &p_class, bool p_no_inheritance = false);
	static std::vector<MethodInfo> get_signal_list(const StringName &p_class, bool p_no_inheritance = false);
	// Zero can be a real constant, as Window::MODE_WINDOWED is, so the returned number alone
	// cannot show that a name is missing; pass r_valid to find out.
	static int64_t get_integer_constant(const StringName &p_class, const StringName &p_name, bool *r_valid = nullptr);
	// The class's own integer constants, by name.
	static std::vector<std::pair<StringName, int64_t>> get_integer_constant_list(const StringName &p_class);
	// The defaults match a plain register_class call: neither abstract nor virtual, exposed, and
	// not a runtime class.
	struct ClassFlags {
		bool is_abstract = false;
		bool is_virtual = false;
		bool is_exposed = true;
		bool is_runtime = false;
	};
	// How the class was registered; false for an unknown class.
	static bool get_class_flags(const StringName &p_class, ClassFlags &r_flags);
	static bool has_virtual_override(const StringName &p_class, const char *p_virtual);
	static APIType get_class_api(const StringName &p_class);
	static std::vector<StringName> get_class_list();
	// Extension classes in registration order.
	static std::vector<StringName> get_extension_class_list();

	// The API and initialization level new registrations belong to (set by the extension loader).
	static void _set_current_api(APIType p_api, int p_level);
	// Withdraws the extension classes registered at a level, newest first.
	static void _deinitialize(int p_level);
};

} // namespace godot

// These macros already end in a semicolon, so one more leaves an empty statement, which breaks an
// unbraced if that is followed by else.
#define GDREGISTER_CLASS(m_class) ::godot::ClassDB::register_class<m_class>();
#define GDREGISTER_VIRTUAL_CLASS(m_class) ::godot::ClassDB::register_class<m_class>(true);
#define GDREGISTER_ABSTRACT_CLASS(m_class) ::godot::ClassDB::register_abstract_class<m_class>();
#define GDREGISTER_INTERNAL_CLASS(m_class) ::godot::ClassDB::register_internal_class<m_class>();
#define GDREGISTER_RUNTIME_CLASS(m_class) ::godot::ClassDB::register_runtime_class<m_class>();

#define DEFVAL(m_defval) (m_defval)

// Uses get_class_static without a qualifier, so it belongs inside a member of the class, normally
// _bind_methods. The argument's text becomes the name: MODE_MINIMIZED in Window is bound as
// "MODE_MINIMIZED" with the value 1.
#define BIND_CONSTANT(m_constant) \
	::godot::ClassDB::bind_integer_constant(get_class_static(), "", #m_constant, m_constant);
#define BIND_ENUM_CONSTANT(m_constant) \
	::godot::ClassDB::bind_integer_constant(get_class_static(), "", #m_constant, m_constant);
// Differs from the two macros above only in the final true, which marks the constant as part of a
// bitfield.
#define BIND_BITFIELD_FLAG(m_constant) \
	::godot::ClassDB::bind_integer_constant(get_class_static(), "", #m_constant, m_constant, true);

// Both cast macros are compile-time checks and register nothing; the constants still have to be
// bound in _bind_methods.
#define VARIANT_ENUM_CAST(m_enum) static_assert(std::is_enum_v<m_enum>, #m_enum " is an enum");
#define VARIANT_BITFIELD_CAST(m_enum) static_assert(std::is_enum_v<m_enum>, #m_enum " is an enum");

#include <godot_cpp/variant/callable_method_pointer.hpp>
