/*
 * Converts between JSON text and Variant values. The static calls hand back their result directly,
 * while parse() works on an object whose getters then give the data or the error's line and
 * message.
 */
#pragma once

#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/variant.hpp>

namespace godot {

class JSON : public Resource {
	GDCLASS(JSON, Resource)

	String _text;
	Variant _data;
	String _error_message;
	int32_t _error_line = 0;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	static String stringify(const Variant &p_data, const String &p_indent = "", bool p_sort_keys = true, bool p_full_precision = false);
	// Static, so there is no object to ask for an error line or message; use parse() when those
	// matter.
	static Variant parse_string(const String &p_json_string);

	Error parse(const String &p_json_text, bool p_keep_text = false);
	Variant get_data() const;
	void set_data(const Variant &p_data);
	String get_parsed_text() const;
	int32_t get_error_line() const;
	String get_error_message() const;
};

} // namespace godot
