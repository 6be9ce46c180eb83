#pragma once

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

// The project's settings: the engine's defaults overlaid by project.godot, "section/key" names.
class ProjectSettings : public Object {
	GDCLASS(ProjectSettings, Object)

protected:
	static void _bind_methods();

public:
	static ProjectSettings *get_singleton();

	bool has_setting(const String &p_name) const;
	// A null value removes the setting.
	void set_setting(const String &p_name, const Variant &p_value);
	Variant get_setting(const String &p_name, const Variant &p_default_value = nullptr) const;
	Variant get_setting_with_override(const StringName &p_name) const;
	void clear(const String &p_name);

	// Lays the files of an engine resource pack over res://.
	bool load_resource_pack(const String &p_pack, bool p_replace_files = true, int32_t p_offset = 0);

	String globalize_path(const String &p_path) const;
	String localize_path(const String &p_path) const;
};

} // namespace godot
