/*
 * Gives callers one shared object for asking about the process and its environment. The class
 * declares no fields, which is why even set_environment() and the delays can be const.
 */
#pragma once

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

class OS : public Object {
	GDCLASS(OS, Object)

protected:
	static void _bind_methods();

public:
	static OS *get_singleton();

	String get_environment(const String &p_variable) const;
	bool has_environment(const String &p_variable) const;
	void set_environment(const String &p_variable, const String &p_value) const;
	void unset_environment(const String &p_variable) const;
	bool is_debug_build() const;
	Error shell_open(const String &p_uri);
	String get_user_data_dir() const;
	// Fixed text, so code that branches on the platform name takes its Linux path.
	String get_name() const { return "Linux"; }
	String get_executable_path() const;
	PackedStringArray get_cmdline_args();
	PackedStringArray get_cmdline_user_args();
	void delay_msec(int32_t p_msec) const;
	void delay_usec(int32_t p_usec) const;
	int32_t get_processor_count() const;
	// Constant, and paired with get_locale_language(), which returns the part before the
	// underscore; change both together.
	String get_locale() const { return "en_US"; }
	String get_locale_language() const { return "en"; }
	bool has_feature(const String &p_feature) const;
	int32_t get_process_id() const;

	STANDIN_INTERNAL()
	uint64_t get_ticks_msec() const;
	uint64_t get_ticks_usec() const;
};

} // namespace godot
