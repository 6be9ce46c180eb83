/*
 * Describes properties and methods as plain data. A PropertyInfo joins a Variant type and a name
 * with a hint and usage flags; a MethodInfo uses the same struct for its return value and for each
 * argument. The constructors only store what they are given and check nothing.
 */
#pragma once

#include <godot_cpp/variant/variant.hpp>

#include <vector>

namespace godot {

// The values count up from zero, so inserting or moving an entry renumbers those after it.
// PROPERTY_HINT_MAX equals the number of hints before it.
enum PropertyHint {
	PROPERTY_HINT_NONE,
	PROPERTY_HINT_RANGE,
	PROPERTY_HINT_ENUM,
	PROPERTY_HINT_ENUM_SUGGESTION,
	PROPERTY_HINT_EXP_EASING,
	PROPERTY_HINT_LINK,
	PROPERTY_HINT_FLAGS,
	PROPERTY_HINT_LAYERS_2D_RENDER,
	PROPERTY_HINT_LAYERS_2D_PHYSICS,
	PROPERTY_HINT_LAYERS_2D_NAVIGATION,
	PROPERTY_HINT_LAYERS_3D_RENDER,
	PROPERTY_HINT_LAYERS_3D_PHYSICS,
	PROPERTY_HINT_LAYERS_3D_NAVIGATION,
	PROPERTY_HINT_FILE,
	PROPERTY_HINT_DIR,
	PROPERTY_HINT_GLOBAL_FILE,
	PROPERTY_HINT_GLOBAL_DIR,
	PROPERTY_HINT_RESOURCE_TYPE,
	PROPERTY_HINT_MULTILINE_TEXT,
	PROPERTY_HINT_EXPRESSION,
	PROPERTY_HINT_PLACEHOLDER_TEXT,
	PROPERTY_HINT_COLOR_NO_ALPHA,
	PROPERTY_HINT_OBJECT_ID,
	PROPERTY_HINT_TYPE_STRING,
	PROPERTY_HINT_NODE_PATH_TO_EDITED_NODE,
	PROPERTY_HINT_OBJECT_TOO_BIG,
	PROPERTY_HINT_NODE_PATH_VALID_TYPES,
	PROPERTY_HINT_SAVE_FILE,
	PROPERTY_HINT_GLOBAL_SAVE_FILE,
	PROPERTY_HINT_INT_IS_OBJECTID,
	PROPERTY_HINT_INT_IS_POINTER,
	PROPERTY_HINT_ARRAY_TYPE,
	PROPERTY_HINT_LOCALE_ID,
	PROPERTY_HINT_LOCALIZABLE_STRING,
	PROPERTY_HINT_NODE_TYPE,
	PROPERTY_HINT_HIDE_QUATERNION_EDIT,
	PROPERTY_HINT_PASSWORD,
	PROPERTY_HINT_MAX,
};

// Apart from NONE and DEFAULT, each entry is a single bit, so usages combine with |. DEFAULT is 2
// | 4 = 6.
enum PropertyUsageFlags {
	PROPERTY_USAGE_NONE = 0,
	PROPERTY_USAGE_STORAGE = 2,
	PROPERTY_USAGE_EDITOR = 4,
	PROPERTY_USAGE_GROUP = 64,
	PROPERTY_USAGE_CATEGORY = 128,
	PROPERTY_USAGE_SUBGROUP = 256,
	PROPERTY_USAGE_DEFAULT = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR,
};

// Bits to combine with |: a normal method that is both const and static has 1 | 4 | 32 = 37.
enum MethodFlags {
	METHOD_FLAG_NORMAL = 1,
	METHOD_FLAG_EDITOR = 2,
	METHOD_FLAG_CONST = 4,
	METHOD_FLAG_VIRTUAL = 8,
	METHOD_FLAG_VARARG = 16,
	METHOD_FLAG_STATIC = 32,
	METHOD_FLAGS_DEFAULT = METHOD_FLAG_NORMAL,
};

struct PropertyInfo {
	Variant::Type type = Variant::NIL;
	StringName name;
	StringName class_name;
	uint32_t hint = PROPERTY_HINT_NONE;
	String hint_string;
	uint32_t usage = PROPERTY_USAGE_DEFAULT;

	PropertyInfo() = default;
	// The defaults let a property be described by type and name alone, leaving no hint and a usage
	// of 6.
	PropertyInfo(Variant::Type p_type, const StringName &p_name, PropertyHint p_hint = PROPERTY_HINT_NONE, const String &p_hint_string = String(), uint32_t p_usage = PROPERTY_USAGE_DEFAULT, const StringName &p_class_name = StringName())
			: type(p_type), name(p_name), class_name(p_class_name), hint(p_hint), hint_string(p_hint_string), usage(p_usage) {}
};

struct MethodInfo {
	StringName name;
	PropertyInfo return_val;
	uint32_t flags = METHOD_FLAGS_DEFAULT;
	std::vector<PropertyInfo> arguments;
	std::vector<Variant> default_arguments;

	MethodInfo() = default;
	explicit MethodInfo(const StringName &p_name)
			: name(p_name) {}
	// Each further argument becomes one entry of arguments, in the order given: a name and two
	// PropertyInfo values describe a method with two parameters. The return value stays NIL and no
	// defaults are set.
	template <class... Args>
	MethodInfo(const StringName &p_name, const Args &...p_args)
			: name(p_name), arguments{ p_args... } {}
};

} // namespace godot
