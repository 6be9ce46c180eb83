#pragma once

// What an extension library registered with the engine: its classes in registration order with their
// members. The C-interface loader fills one from the registration calls and hands it to the host as text
// lines; the host fills another from the stand-in's class database and compares the two.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace abi_record {

// Variant types, property usage and method flags are the engine's numbers.
const int VARIANT_TYPE_NIL = 0;
const int VARIANT_TYPE_INT = 2;
const int VARIANT_TYPE_OBJECT = 24;
const int VARIANT_TYPE_COUNT = 39;

const uint32_t USAGE_DEFAULT = 6;
const uint32_t USAGE_GROUP = 64;
const uint32_t USAGE_SUBGROUP = 256;

const uint32_t METHOD_FLAG_CONST = 4;
const uint32_t METHOD_FLAG_VARARG = 16;
const uint32_t METHOD_FLAG_STATIC = 32;

// "int", "Vector3", "PackedStringArray"; "Variant type N" outside the engine's range.
std::string variant_type_name(int p_type);

struct Property {
	int type = VARIANT_TYPE_NIL;
	std::string name;
	std::string class_name;
	uint32_t hint = 0;
	std::string hint_string;
	uint32_t usage = USAGE_DEFAULT;
	// Argument and return metadata (int32, float ...); 0 where there is none.
	int metadata = 0;
};

Property make_property(int p_type, const std::string &p_name, const std::string &p_class_name, uint32_t p_hint, const std::string &p_hint_string, uint32_t p_usage, int p_metadata = 0);

struct Method {
	std::string name;
	uint32_t flags = 0;
	bool has_return = false;
	Property return_value;
	std::vector<Property> arguments;
	// The trailing arguments' defaults, each as the variant_text_* functions write it.
	std::vector<std::string> defaults;
};

// A property, or a group or subgroup (usage GROUP or SUBGROUP, its prefix in hint_string).
struct ClassProperty {
	Property info;
	std::string setter;
	std::string getter;
	int64_t index = -1;
};

struct Signal {
	std::string name;
	std::vector<Property> arguments;
};

struct Constant {
	std::string enum_name;
	std::string name;
	int64_t value = 0;
	bool is_bitfield = false;
};

struct Class {
	std::string name;
	std::string base;
	// The initialization level it was registered at; -1 when unknown.
	int level = -1;
	bool is_virtual = false;
	bool is_abstract = false;
	bool is_exposed = true;
	bool is_runtime = false;
	std::vector<Method> methods;
	// Methods declared for scripts to override.
	std::vector<Method> script_virtuals;
	std::vector<ClassProperty> properties;
	std::vector<Signal> signals;
	std::vector<Constant> constants;
	// The engine virtuals (_process, _input ...) the class answers, by an override of its own or of an
	// extension base.
	std::vector<std::string> engine_virtuals;
};

struct Registry {
	std::vector<Class> classes;
};

// The engine virtuals a node of the game may override, as the engine asks a class for them.
extern const char *const NODE_VIRTUALS[8];

// "CORE", "SERVERS", "SCENE", "EDITOR".
std::string level_name(int p_level);

// A value as text, typed by its form: null, true, -1, 0.5, "text", &"name", ^"path", Vector3(1, 2, 3.5).
std::string variant_text_nil();
std::string variant_text_bool(bool p_value);
std::string variant_text_int(int64_t p_value);
std::string variant_text_float(double p_value);
// p_prefix "" for String, "&" for StringName, "^" for NodePath.
std::string variant_text_string(const char *p_prefix, const std::string &p_utf8);
// A math type from its components: Vector3(1, 2, 3.5), Vector2i(4, 5).
std::string variant_text_components(int p_type, const float *p_values, int p_count);
std::string variant_text_components(int p_type, const int32_t *p_values, int p_count);
// A value of a type whose contents are not written: Array(), Object().
std::string variant_text_opaque(int p_type);

// Text lines, one record each, fields separated by tabs.
std::string serialize(const Registry &p_registry);

// Reads what serialize() wrote, a line at a time.
class RecordReader {
	Registry _registry;
	// The method that return, arg and default lines describe.
	Method *_method = nullptr;
	Signal *_signal = nullptr;

public:
	// False with r_error on a line that is not a record line or comes before its class.
	bool read(const std::string &p_line, std::string &r_error);
	const Registry &registry() const { return _registry; }
};

std::vector<std::string> split_fields(const std::string &p_line);
std::string join_fields(const std::vector<std::string> &p_fields);

// "Name Base" per class, as --classes prints them; with p_members, each class's members below it.
void print_classes(FILE *p_out, const Registry &p_registry, bool p_members);

// The first way in which p_library's registrations differ from p_reference's, in words; empty when they
// agree. Method arguments are compared by type and name: the rest of an argument's description is the
// binding layer's own. p_library_label and p_reference_label name the two sides in the text.
std::string first_difference(const Registry &p_library, const Registry &p_reference, const std::string &p_library_label, const std::string &p_reference_label);

} // namespace abi_record
