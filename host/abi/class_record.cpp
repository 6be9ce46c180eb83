/*
 * Turns a registry of class descriptions into tab-separated lines and back, prints it for people
 * to read, and finds the first place where two registries differ. serialize writes a class line
 * followed by its members, and RecordReader::read takes such lines one at a time, attaching each
 * to the latest class, method or signal, so the order of lines carries the structure. The writer
 * and the reader share the field helpers near the top and must agree on field counts and
 * positions. The variant_text functions give single values a textual form, and the listing and the
 * difference messages reuse the string one for quoting.
 */
#include "class_record.hpp"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdlib>

namespace abi_record {

namespace {

// Indexed by the Variant type number, so the position of each entry is its meaning;
// variant_type_name checks the range before reading.
const char *const TYPE_NAMES[VARIANT_TYPE_COUNT] = {
	"Nil", "bool", "int", "float", "String", "Vector2", "Vector2i", "Rect2", "Rect2i", "Vector3", "Vector3i",
	"Transform2D", "Vector4", "Vector4i", "Plane", "Quaternion", "AABB", "Basis", "Transform3D", "Projection",
	"Color", "StringName", "NodePath", "RID", "Object", "Callable", "Signal", "Dictionary", "Array",
	"PackedByteArray", "PackedInt32Array", "PackedInt64Array", "PackedFloat32Array", "PackedFloat64Array",
	"PackedStringArray", "PackedVector2Array", "PackedVector3Array", "PackedColorArray", "PackedVector4Array"
};

// Keeps raw tabs and newlines out of a field, since those separate fields and records. The
// backslash is escaped as well, so that a real tab (written \t) stays distinct from a backslash
// followed by the letter t (written \\t).
std::string escape_field(const std::string &p_text) {
	std::string out;
	for (char c : p_text) {
		switch (c) {
			case '\\':
				out += "\\\\";
				break;
			case '\t':
				out += "\\t";
				break;
			case '\n':
				out += "\\n";
				break;
			default:
				out += c;
		}
	}
	return out;
}

// Reverses escape_field in one pass from left to right. Both characters of an escape are consumed
// together, so \\t comes back as a backslash and a t, not as a backslash and a tab. Any other
// escaped character stands for itself, and a lone backslash at the end is kept.
std::string unescape_field(const std::string &p_text) {
	std::string out;
	for (size_t i = 0; i < p_text.size(); i++) {
		if (p_text[i] == '\\' && i + 1 < p_text.size()) {
			const char next = p_text[++i];
			out += next == 't' ? '\t' : next == 'n' ? '\n'
													: next;
		} else {
			out += p_text[i];
		}
	}
	return out;
}

// Accepts only text that is a decimal number to its very end: "12" passes, "12x" stops at the x
// and fails, and a value beyond 64 bits fails through errno. r_value is left untouched on failure.
// Empty text needs its own test because strtoll would stop at the terminator and look like a valid
// 0.
bool parse_int64(const std::string &p_text, int64_t &r_value) {
	if (p_text.empty()) {
		return false;
	}
	// strtoll does not clear errno on success, so a value left by an earlier call would make a
	// good number fail.
	errno = 0;
	char *end = nullptr;
	const long long value = strtoll(p_text.c_str(), &end, 10);
	if (errno != 0 || *end != '\0') {
		return false;
	}
	r_value = value;
	return true;
}

// The order of these seven fields is the record format. read_property_fields picks them out by
// offset and PROPERTY_FIELDS counts them, so the three have to change together.
void add_property_fields(std::vector<std::string> &r_fields, const Property &p_property) {
	r_fields.push_back(std::to_string(p_property.type));
	r_fields.push_back(p_property.name);
	r_fields.push_back(p_property.class_name);
	r_fields.push_back(std::to_string(p_property.hint));
	r_fields.push_back(p_property.hint_string);
	r_fields.push_back(std::to_string(p_property.usage));
	r_fields.push_back(std::to_string(p_property.metadata));
}

const size_t PROPERTY_FIELDS = 7;

// p_first skips the fields ahead of the description, such as the kind word. The numbers are parsed
// into locals first, so a failure leaves r_property as it was.
bool read_property_fields(const std::vector<std::string> &p_fields, size_t p_first, Property &r_property) {
	if (p_fields.size() < p_first + PROPERTY_FIELDS) {
		return false;
	}
	// Parsed as 64-bit because hint and usage are unsigned 32-bit values, whose upper half would
	// not fit an int.
	int64_t type = 0, hint = 0, usage = 0, metadata = 0;
	if (!parse_int64(p_fields[p_first], type) || !parse_int64(p_fields[p_first + 3], hint) || !parse_int64(p_fields[p_first + 5], usage) || !parse_int64(p_fields[p_first + 6], metadata)) {
		return false;
	}
	r_property.type = int(type);
	r_property.name = p_fields[p_first + 1];
	r_property.class_name = p_fields[p_first + 2];
	r_property.hint = uint32_t(hint);
	r_property.hint_string = p_fields[p_first + 4];
	r_property.usage = uint32_t(usage);
	r_property.metadata = int(metadata);
	return true;
}

// The head line comes first because the reader attaches the return, arg and default lines to the
// method it opened last. A method with a return value, two arguments and one default takes 1 + 1 +
// 2 + 1 = 5 lines.
void add_method_lines(std::string &r_out, const char *p_kind, const Method &p_method) {
	r_out += join_fields({ p_kind, p_method.name, std::to_string(p_method.flags), p_method.has_return ? "1" : "0" }) + "\n";
	if (p_method.has_return) {
		std::vector<std::string> fields = { "return" };
		add_property_fields(fields, p_method.return_value);
		r_out += join_fields(fields) + "\n";
	}
	for (const Property &argument : p_method.arguments) {
		std::vector<std::string> fields = { "arg" };
		add_property_fields(fields, argument);
		r_out += join_fields(fields) + "\n";
	}
	for (const std::string &value : p_method.defaults) {
		r_out += join_fields({ "default", value }) + "\n";
	}
}

// How a value of this description reads in a signature: the class of an object or enum, Variant for
// NIL, else the type.
std::string type_text(const Property &p_property, bool p_nil_is_variant) {
	// The class name wins whatever the type number says, so an enum stored as an int shows its
	// enum.
	if (!p_property.class_name.empty()) {
		return p_property.class_name;
	}
	if (p_property.type == VARIANT_TYPE_NIL && p_nil_is_variant) {
		return "Variant";
	}
	return variant_type_name(p_property.type);
}

std::string arguments_text(const std::vector<Property> &p_arguments, const std::vector<std::string> &p_defaults) {
	std::string text;
	// Defaults belong to the last arguments: with 3 arguments and 1 default this is 3 - 1 = 2, so
	// only the third argument gets one. The min keeps the unsigned subtraction from wrapping when
	// there are more defaults than arguments; then every argument gets one and the surplus is not
	// printed.
	const size_t first_default = p_arguments.size() - std::min(p_arguments.size(), p_defaults.size());
	for (size_t i = 0; i < p_arguments.size(); i++) {
		text += (i ? ", " : "") + p_arguments[i].name + ": " + type_text(p_arguments[i], true);
		if (i >= first_default) {
			text += " = " + p_defaults[i - first_default];
		}
	}
	return text;
}

// Gives text such as "move(by: Vector2, speed: float = 1.0) -> bool const", with the flag words in
// the fixed order of the table below.
std::string method_text(const Method &p_method) {
	std::string text = p_method.name + "(" + arguments_text(p_method.arguments, p_method.defaults) + ")";
	if (p_method.has_return) {
		text += " -> " + type_text(p_method.return_value, true);
	}
	const std::pair<uint32_t, const char *> flags[] = { { METHOD_FLAG_CONST, " const" }, { METHOD_FLAG_STATIC, " static" }, { METHOD_FLAG_VARARG, " vararg" } };
	for (const auto &[bit, word] : flags) {
		if (p_method.flags & bit) {
			text += word;
		}
	}
	return text;
}

std::string quoted(const std::string &p_text) {
	return variant_text_string("", p_text);
}

std::string property_text(const ClassProperty &p_property) {
	const Property &info = p_property.info;
	// Group and subgroup entries are headings in the property list, so only their name and hint
	// string are shown. An entry with both bits reads as a group.
	if (info.usage & (USAGE_GROUP | USAGE_SUBGROUP)) {
		return std::string(info.usage & USAGE_GROUP ? "group " : "subgroup ") + quoted(info.name) + " " + quoted(info.hint_string);
	}
	std::string text = "property " + info.name + ": " + type_text(info, true) + " (" + p_property.setter + ", " + p_property.getter;
	// A negative index means the accessors take none, so it is left out.
	if (p_property.index >= 0) {
		text += ", index " + std::to_string(p_property.index);
	}
	text += ")";
	// Either half being set prints both, so a hint string with hint 0 still shows up.
	if (info.hint != 0 || !info.hint_string.empty()) {
		text += " hint " + std::to_string(info.hint) + " " + quoted(info.hint_string);
	}
	if (info.usage != USAGE_DEFAULT) {
		text += " usage " + std::to_string(info.usage);
	}
	return text;
}

// Compares one description field by field; the text names the first field that differs.
std::string property_difference(const Property &p_a, const Property &p_b, bool p_type_and_name_only) {
	// The name is compared first because it tells the reader which entry is meant; the type
	// follows, and the finer details come last.
	if (p_a.name != p_b.name) {
		return "name " + p_a.name + " / " + p_b.name;
	}
	if (p_a.type != p_b.type) {
		return "type " + variant_type_name(p_a.type) + " / " + variant_type_name(p_b.type);
	}
	// Method arguments stop here, as Comparison::methods passes true. Signals and properties pass
	// false and go on to class name, hint and usage.
	if (p_type_and_name_only) {
		return std::string();
	}
	if (p_a.class_name != p_b.class_name) {
		return "class name " + quoted(p_a.class_name) + " / " + quoted(p_b.class_name);
	}
	if (p_a.hint != p_b.hint) {
		return "hint " + std::to_string(p_a.hint) + " / " + std::to_string(p_b.hint);
	}
	if (p_a.hint_string != p_b.hint_string) {
		return "hint string " + quoted(p_a.hint_string) + " / " + quoted(p_b.hint_string);
	}
	if (p_a.usage != p_b.usage) {
		return "usage " + std::to_string(p_a.usage) + " / " + std::to_string(p_b.usage);
	}
	return std::string();
}

// Words the differences between two registries. Each comparing method returns the text of the
// first difference it meets, or an empty string when there is none, so callers test for empty to
// decide whether to go on. The labels are held by reference and must outlive the object.
class Comparison {
	const std::string &_a_label;
	const std::string &_b_label;

public:
	Comparison(const std::string &p_a_label, const std::string &p_b_label)
			: _a_label(p_a_label), _b_label(p_b_label) {}

	// "<where>: <what> <a> in A, <b> in B".
	std::string differs(const std::string &p_where, const std::string &p_what, const std::string &p_a, const std::string &p_b) const {
		return p_where + ": " + p_what + " " + p_a + " in " + _a_label + ", " + p_b + " in " + _b_label;
	}

	// Lists compared in order: the first place where the entries' names differ (or one list has none),
	// else the first entry whose details differ.
	template <class T, class Name, class Detail>
	std::string lists(const std::string &p_where, const char *p_kind, const std::vector<T> &p_a, const std::vector<T> &p_b, const Name &p_name, const Detail &p_detail) const {
		// Runs to the length of the longer list so that surplus entries are reported: with 2
		// entries against 3 and the first two alike, the result says entry 3 is missing on the
		// shorter side.
		for (size_t i = 0; i < std::max(p_a.size(), p_b.size()); i++) {
			const std::string a = i < p_a.size() ? p_name(p_a[i]) : "missing";
			const std::string b = i < p_b.size() ? p_name(p_b[i]) : "missing";
			// The bounds are tested beside the names because an entry could itself be called
			// "missing"; the names would then match and p_detail would read past the shorter list.
			if (i >= p_a.size() || i >= p_b.size() || a != b) {
				return differs(p_where, std::string(p_kind) + " " + std::to_string(i + 1) + " is", a, b);
			}
			const std::string detail = p_detail(p_where + "." + a, p_a[i], p_b[i]);
			if (!detail.empty()) {
				return detail;
			}
		}
		return std::string();
	}

	std::string arguments(const std::string &p_where, const std::vector<Property> &p_a, const std::vector<Property> &p_b, bool p_type_and_name_only) const {
		// Equal counts are settled first, which lets the loop index both lists with the same i.
		if (p_a.size() != p_b.size()) {
			return differs(p_where, "argument count", std::to_string(p_a.size()), std::to_string(p_b.size()));
		}
		for (size_t i = 0; i < p_a.size(); i++) {
			const std::string detail = property_difference(p_a[i], p_b[i], p_type_and_name_only);
			if (!detail.empty()) {
				return p_where + ": argument " + std::to_string(i + 1) + " " + detail + " (" + _a_label + " / " + _b_label + ")";
			}
		}
		return std::string();
	}

	// Methods are matched by position, so the same methods in another order count as a difference.
	// Within a pair the checks go from arguments to return value, flags and defaults; arguments
	// count by name and type only, and the return value by type only.
	std::string methods(const std::string &p_where, const std::vector<Method> &p_a, const std::vector<Method> &p_b) const {
		return lists(
				p_where, "method", p_a, p_b, [](const Method &m) { return m.name; }, [this](const std::string &where, const Method &a, const Method &b) {
			const std::string detail = arguments(where, a.arguments, b.arguments, true);
			if (!detail.empty()) {
				return detail;
			}
			if (a.has_return != b.has_return) {
				return differs(where, "returns", a.has_return ? "a value" : "nothing", b.has_return ? "a value" : "nothing");
			}
			// has_return is known to be equal on both sides by now, so testing one is enough.
			if (a.has_return && a.return_value.type != b.return_value.type) {
				return differs(where, "returns", variant_type_name(a.return_value.type), variant_type_name(b.return_value.type));
			}
			const std::pair<uint32_t, const char *> flags[] = { { METHOD_FLAG_CONST, "is const:" }, { METHOD_FLAG_STATIC, "is static:" }, { METHOD_FLAG_VARARG, "takes varargs:" } };
			for (const auto &[bit, what] : flags) {
				// One bit is masked at a time, so flag bits outside the table do not count as a
				// difference.
				if ((a.flags & bit) != (b.flags & bit)) {
					return differs(where, what, a.flags & bit ? "yes" : "no", b.flags & bit ? "yes" : "no");
				}
			}
			// Defaults are compared as text, so "1" and "1.0" differ.
			if (a.defaults != b.defaults) {
				auto list = [](const std::vector<std::string> &values) {
					std::string text;
					for (const std::string &value : values) {
						text += (text.empty() ? "" : ", ") + value;
					}
					return "(" + text + ")";
				};
				return differs(where, "defaults", list(a.defaults), list(b.defaults));
			}
			return std::string(); });
	}

	// Unlike method arguments, a property's whole description is compared, before its accessor
	// names and index.
	std::string properties(const std::string &p_where, const std::vector<ClassProperty> &p_a, const std::vector<ClassProperty> &p_b) const {
		return lists(
				p_where, "property", p_a, p_b, [](const ClassProperty &p) { return p.info.name; }, [this](const std::string &where, const ClassProperty &a, const ClassProperty &b) {
			const std::string detail = property_difference(a.info, b.info, false);
			if (!detail.empty()) {
				return where + ": " + detail + " (" + _a_label + " / " + _b_label + ")";
			}
			if (a.setter != b.setter) {
				return differs(where, "setter", quoted(a.setter), quoted(b.setter));
			}
			if (a.getter != b.getter) {
				return differs(where, "getter", quoted(a.getter), quoted(b.getter));
			}
			if (a.index != b.index) {
				return differs(where, "index", std::to_string(a.index), std::to_string(b.index));
			}
			return std::string(); });
	}

	// Signal arguments are compared with their class names, hints and usage too, hence the false.
	std::string signals(const std::string &p_where, const std::vector<Signal> &p_a, const std::vector<Signal> &p_b) const {
		return lists(
				p_where, "signal", p_a, p_b, [](const Signal &s) { return s.name; }, [this](const std::string &where, const Signal &a, const Signal &b) { return arguments(where, a.arguments, b.arguments, false); });
	}
};

// Sorts its own copy, leaving the registry's order alone. It lets first_difference match constants
// by name, whatever order they were listed in.
std::vector<Constant> sorted_constants(std::vector<Constant> p_constants) {
	std::sort(p_constants.begin(), p_constants.end(), [](const Constant &a, const Constant &b) { return a.name < b.name; });
	return p_constants;
}

// Serves the engine virtual names in the same way as sorted_constants serves constants.
std::vector<std::string> sorted(std::vector<std::string> p_names) {
	std::sort(p_names.begin(), p_names.end());
	return p_names;
}

} // namespace

const char *const NODE_VIRTUALS[8] = { "_process", "_physics_process", "_input", "_unhandled_input", "_unhandled_key_input", "_ready", "_enter_tree", "_exit_tree" };

// A number outside the table still gives usable text, such as "Variant type 99", so a record with
// an odd type can be printed and compared.
std::string variant_type_name(int p_type) {
	if (p_type >= 0 && p_type < VARIANT_TYPE_COUNT) {
		return TYPE_NAMES[p_type];
	}
	return "Variant type " + std::to_string(p_type);
}

// Levels count from 0, so 2 reads "SCENE"; a number outside the four names reads like "level 7".
std::string level_name(int p_level) {
	static const char *const names[] = { "CORE", "SERVERS", "SCENE", "EDITOR" };
	return p_level >= 0 && p_level < 4 ? names[p_level] : "level " + std::to_string(p_level);
}

Property make_property(int p_type, const std::string &p_name, const std::string &p_class_name, uint32_t p_hint, const std::string &p_hint_string, uint32_t p_usage, int p_metadata) {
	Property property;
	property.type = p_type;
	property.name = p_name;
	property.class_name = p_class_name;
	property.hint = p_hint;
	property.hint_string = p_hint_string;
	property.usage = p_usage;
	property.metadata = p_metadata;
	return property;
}

std::string variant_text_nil() {
	return "null";
}

std::string variant_text_bool(bool p_value) {
	return p_value ? "true" : "false";
}

std::string variant_text_int(int64_t p_value) {
	return std::to_string(p_value);
}

std::string variant_text_float(double p_value) {
	char text[40];
	// Seventeen significant digits are enough for any double to read back as the same value.
	snprintf(text, sizeof(text), "%.17g", p_value);
	std::string out = text;
	// A whole number prints as bare digits and would look like an int, so 2 becomes "2.0". A point
	// or an exponent already marks a float, and the letters n and i catch "nan" and "inf", which
	// must not get the suffix.
	if (out.find_first_of(".eni") == std::string::npos) {
		out += ".0";
	}
	return out;
}

// The prefix goes ahead of the opening quote. Quotes and backslashes gain a backslash and a
// newline becomes \n, so the result stays on one line; other bytes, UTF-8 sequences included, pass
// through unchanged.
std::string variant_text_string(const char *p_prefix, const std::string &p_utf8) {
	std::string out = std::string(p_prefix) + "\"";
	for (char c : p_utf8) {
		if (c == '"' || c == '\\') {
			out += '\\';
		}
		out += c == '\n' ? std::string("\\n") : std::string(1, c);
	}
	return out + "\"";
}

std::string variant_text_components(int p_type, const float *p_values, int p_count) {
	std::string out = variant_type_name(p_type) + "(";
	char text[32];
	for (int i = 0; i < p_count; i++) {
		// Nine significant digits identify any 32-bit float. No ".0" is added here, so a Vector2
		// of 1 and 0.5 reads "Vector2(1, 0.5)".
		snprintf(text, sizeof(text), "%.9g", double(p_values[i]));
		out += (i ? ", " : "") + std::string(text);
	}
	return out + ")";
}

std::string variant_text_components(int p_type, const int32_t *p_values, int p_count) {
	std::string out = variant_type_name(p_type) + "(";
	for (int i = 0; i < p_count; i++) {
		out += (i ? ", " : "") + std::to_string(p_values[i]);
	}
	return out + ")";
}

// Only the type is shown, so two different values of the same type read alike.
std::string variant_text_opaque(int p_type) {
	return variant_type_name(p_type) + "()";
}

// Splitting on raw tabs before unescaping works because escape_field leaves none inside a field.
// There is at least one field in the result, even for an empty line, which RecordReader::read
// relies on when it takes fields[0].
std::vector<std::string> split_fields(const std::string &p_line) {
	std::vector<std::string> fields;
	size_t start = 0;
	while (true) {
		const size_t tab = p_line.find('\t', start);
		fields.push_back(unescape_field(p_line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
		if (tab == std::string::npos) {
			return fields;
		}
		start = tab + 1;
	}
}

// The inverse of split_fields: each field is escaped before the separators go in, so tabs within
// the text cannot be taken for them.
std::string join_fields(const std::vector<std::string> &p_fields) {
	std::string line;
	for (size_t i = 0; i < p_fields.size(); i++) {
		line += (i ? "\t" : "") + escape_field(p_fields[i]);
	}
	return line;
}

// Each detail line follows its owner directly, because nothing in the line names the owner. Within
// a class the kinds of member come in a fixed order, so equal registries give equal text.
std::string serialize(const Registry &p_registry) {
	std::string out;
	for (const Class &cls : p_registry.classes) {
		out += join_fields({ "class", cls.name, cls.base, std::to_string(cls.level), cls.is_virtual ? "1" : "0", cls.is_abstract ? "1" : "0", cls.is_exposed ? "1" : "0", cls.is_runtime ? "1" : "0" }) + "\n";
		for (const Method &method : cls.methods) {
			add_method_lines(out, "method", method);
		}
		for (const Method &method : cls.script_virtuals) {
			add_method_lines(out, "script_virtual", method);
		}
		for (const ClassProperty &property : cls.properties) {
			std::vector<std::string> fields = { "property" };
			add_property_fields(fields, property.info);
			// These follow the kind word and the seven description fields, which puts them at
			// positions 8, 9 and 10, where the reader looks for them.
			fields.insert(fields.end(), { property.setter, property.getter, std::to_string(property.index) });
			out += join_fields(fields) + "\n";
		}
		for (const Signal &signal : cls.signals) {
			out += join_fields({ "signal", signal.name }) + "\n";
			for (const Property &argument : signal.arguments) {
				std::vector<std::string> fields = { "signal_arg" };
				add_property_fields(fields, argument);
				out += join_fields(fields) + "\n";
			}
		}
		for (const Constant &constant : cls.constants) {
			out += join_fields({ "constant", constant.enum_name, constant.name, std::to_string(constant.value), constant.is_bitfield ? "1" : "0" }) + "\n";
		}
		for (const std::string &name : cls.engine_virtuals) {
			out += join_fields({ "engine_virtual", name }) + "\n";
		}
	}
	return out;
}

// Adds one line to the registry, relying on what earlier calls left open: the last class, and the
// method or signal that _method and _signal point to. p_line should come without its newline,
// which would otherwise end up in the last field. On failure r_error holds the reason and the line
// itself.
bool RecordReader::read(const std::string &p_line, std::string &r_error) {
	const std::vector<std::string> fields = split_fields(p_line);
	const std::string &kind = fields[0];
	auto fail = [&](const char *p_why) {
		r_error = std::string(p_why) + ": " + p_line;
		return false;
	};
	if (kind == "class") {
		int64_t level = 0;
		if (fields.size() != 8 || !parse_int64(fields[3], level)) {
			return fail("malformed class line");
		}
		Class cls;
		cls.name = fields[1];
		cls.base = fields[2];
		cls.level = int(level);
		cls.is_virtual = fields[4] == "1";
		cls.is_abstract = fields[5] == "1";
		cls.is_exposed = fields[6] == "1";
		cls.is_runtime = fields[7] == "1";
		_registry.classes.push_back(cls);
		// Both pointers lead into the previous class's lists, and push_back may have moved the
		// classes. Clearing them makes an arg or signal_arg line fail until the new class has a
		// method or signal of its own.
		_method = nullptr;
		_signal = nullptr;
		return true;
	}
	// Past this test the list has an entry, so back() below is valid.
	if (_registry.classes.empty()) {
		return fail("a member line before any class");
	}
	Class &cls = _registry.classes.back();
	if (kind == "method" || kind == "script_virtual") {
		int64_t flags = 0;
		if (fields.size() != 4 || !parse_int64(fields[2], flags)) {
			return fail("malformed method line");
		}
		std::vector<Method> &list = kind == "method" ? cls.methods : cls.script_virtuals;
		list.emplace_back();
		// Taken after emplace_back, since growing the list can move its entries. The pointer is
		// replaced whenever another method is added, so it does not outlast such a move.
		_method = &list.back();
		_method->name = fields[1];
		_method->flags = uint32_t(flags);
		_method->has_return = fields[3] == "1";
		return true;
	}
	if (kind == "return" || kind == "arg") {
		Property property;
		if (!_method || fields.size() != 1 + PROPERTY_FIELDS || !read_property_fields(fields, 1, property)) {
			return fail("malformed method detail");
		}
		// The return line fills in the description only; has_return was already set from the
		// method line.
		if (kind == "return") {
			_method->return_value = property;
		} else {
			_method->arguments.push_back(property);
		}
		return true;
	}
	if (kind == "default") {
		if (!_method || fields.size() != 2) {
			return fail("malformed default");
		}
		_method->defaults.push_back(fields[1]);
		return true;
	}
	if (kind == "property") {
		ClassProperty property;
		// The count, 4 + 7 = 11, is tested first, so the reads at fixed positions after it stay
		// within the list.
		if (fields.size() != 4 + PROPERTY_FIELDS || !read_property_fields(fields, 1, property.info) || !parse_int64(fields[3 + PROPERTY_FIELDS], property.index)) {
			return fail("malformed property line");
		}
		property.setter = fields[1 + PROPERTY_FIELDS];
		property.getter = fields[2 + PROPERTY_FIELDS];
		cls.properties.push_back(property);
		return true;
	}
	if (kind == "signal") {
		if (fields.size() != 2) {
			return fail("malformed signal line");
		}
		cls.signals.emplace_back();
		// Like _method, this points at the newest entry so that the signal_arg lines that follow
		// can find it.
		_signal = &cls.signals.back();
		_signal->name = fields[1];
		return true;
	}
	if (kind == "signal_arg") {
		Property property;
		if (!_signal || fields.size() != 1 + PROPERTY_FIELDS || !read_property_fields(fields, 1, property)) {
			return fail("malformed signal argument");
		}
		_signal->arguments.push_back(property);
		return true;
	}
	if (kind == "constant") {
		Constant constant;
		if (fields.size() != 5 || !parse_int64(fields[3], constant.value)) {
			return fail("malformed constant line");
		}
		constant.enum_name = fields[1];
		constant.name = fields[2];
		constant.is_bitfield = fields[4] == "1";
		cls.constants.push_back(constant);
		return true;
	}
	// An engine_virtual line with the wrong number of fields falls through and is reported as an
	// unknown line.
	if (kind == "engine_virtual" && fields.size() == 2) {
		cls.engine_virtuals.push_back(fields[1]);
		return true;
	}
	return fail("unknown record line");
}

// Without p_members the listing is one line per class, its name and its base; with it, the flags
// and members follow, indented by two spaces.
void print_classes(FILE *p_out, const Registry &p_registry, bool p_members) {
	for (const Class &cls : p_registry.classes) {
		fprintf(p_out, "%s %s\n", cls.name.c_str(), cls.base.c_str());
		if (!p_members) {
			continue;
		}
		std::string flags = "  level " + level_name(cls.level);
		flags += cls.is_abstract ? ", abstract" : "";
		flags += cls.is_virtual ? ", virtual" : "";
		// Being exposed is taken as the normal case, so only its absence is mentioned.
		flags += cls.is_exposed ? "" : ", not exposed";
		flags += cls.is_runtime ? ", runtime" : "";
		fprintf(p_out, "%s\n", flags.c_str());
		for (const Method &method : cls.methods) {
			fprintf(p_out, "  method %s\n", method_text(method).c_str());
		}
		for (const Method &method : cls.script_virtuals) {
			fprintf(p_out, "  script virtual %s\n", method_text(method).c_str());
		}
		for (const ClassProperty &property : cls.properties) {
			fprintf(p_out, "  %s\n", property_text(property).c_str());
		}
		for (const Signal &signal : cls.signals) {
			// A signal's arguments have no defaults, so an empty list is passed and no " = " parts
			// appear.
			fprintf(p_out, "  signal %s(%s)\n", signal.name.c_str(), arguments_text(signal.arguments, {}).c_str());
		}
		for (const Constant &constant : cls.constants) {
			// A constant that belongs to an enum is shown qualified, as in "Mode.FAST"; one
			// without an enum keeps its bare name.
			const std::string name = constant.enum_name.empty() ? constant.name : constant.enum_name + "." + constant.name;
			fprintf(p_out, "  %s %s = %" PRId64 "\n", constant.is_bitfield ? "flag" : "constant", name.c_str(), constant.value);
		}
		for (const std::string &name : cls.engine_virtuals) {
			fprintf(p_out, "  overrides %s\n", name.c_str());
		}
	}
}

// Walks both class lists by position and returns at the first difference, or an empty string when
// it finds none. Classes A, B, C against A, C are reported as class 2 being B on one side and C on
// the other.
std::string first_difference(const Registry &p_library, const Registry &p_reference, const std::string &p_library_label, const std::string &p_reference_label) {
	const Comparison compare(p_library_label, p_reference_label);
	const std::vector<Class> &a = p_library.classes;
	const std::vector<Class> &b = p_reference.classes;
	for (size_t i = 0; i < std::max(a.size(), b.size()); i++) {
		// The bounds come first, so the names are read only when both lists have an entry at i.
		if (i >= a.size() || i >= b.size() || a[i].name != b[i].name) {
			return compare.differs("class " + std::to_string(i + 1), "is", i < a.size() ? a[i].name : "missing", i < b.size() ? b[i].name : "missing");
		}
		const Class &x = a[i];
		const Class &y = b[i];
		if (x.base != y.base) {
			return compare.differs(x.name, "derives from", x.base, y.base);
		}
		const std::pair<const char *, std::pair<bool, bool>> flags[] = {
			{ "abstract", { x.is_abstract, y.is_abstract } },
			{ "virtual", { x.is_virtual, y.is_virtual } },
			{ "exposed", { x.is_exposed, y.is_exposed } },
			{ "a runtime class", { x.is_runtime, y.is_runtime } },
		};
		for (const auto &[word, values] : flags) {
			if (values.first != values.second) {
				return compare.differs(x.name, std::string("is ") + word + ":", values.first ? "yes" : "no", values.second ? "yes" : "no");
			}
		}
		// Each later comparison runs only while detail is still empty, so this order decides which
		// of several differences is reported.
		std::string detail = compare.methods(x.name, x.methods, y.methods);
		if (detail.empty()) {
			detail = compare.methods(x.name + " (script virtuals)", x.script_virtuals, y.script_virtuals);
		}
		if (detail.empty()) {
			detail = compare.properties(x.name, x.properties, y.properties);
		}
		if (detail.empty()) {
			detail = compare.signals(x.name, x.signals, y.signals);
		}
		if (detail.empty()) {
			// Constants are matched by sorted name and then by value alone; the enum name and the
			// bitfield mark are not compared.
			detail = compare.lists(
					x.name, "constant", sorted_constants(x.constants), sorted_constants(y.constants), [](const Constant &c) { return c.name; }, [&compare](const std::string &where, const Constant &c, const Constant &d) { return c.value == d.value ? std::string() : compare.differs(where, "is", std::to_string(c.value), std::to_string(d.value)); });
		}
		if (detail.empty()) {
			// An override is nothing but its name, which lists already compares, so the detail
			// function has nothing to add.
			detail = compare.lists(
					x.name, "engine virtual override", sorted(x.engine_virtuals), sorted(y.engine_virtuals), [](const std::string &s) { return s; }, [](const std::string &, const std::string &, const std::string &) { return std::string(); });
		}
		if (!detail.empty()) {
			return detail;
		}
	}
	return std::string();
}

} // namespace abi_record
