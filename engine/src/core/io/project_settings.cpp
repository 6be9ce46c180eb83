/*
 * Keeps the project settings in one process-wide store and serves them through the ProjectSettings
 * singleton and the free functions of standin. Loading puts the defaults in place first and then
 * lays the entries of project.godot over them. The singleton holds no settings itself: its
 * accessors lock the store's mutex and work on the shared map. Two counters let readers notice
 * changes, one for loads and resets, the other for changes to values.
 */
#include "core/io/file_access_pack.hpp"
#include "core/io/paths.hpp"
#include "core/io/project_settings_loader.hpp"
#include "core/io/variant_parser.hpp"
#include "core/output.hpp"

#include <godot_cpp/classes/project_settings.hpp>

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

using namespace godot;

namespace standin {

namespace {

// Every name in values stands exactly once in order, which keeps the sequence the sorted map would
// lose. Callers hold the mutex around any use of the members, since set and erase do not lock.
struct SettingsStore {
	std::recursive_mutex mutex;
	std::map<String, Variant> values;
	std::vector<String> order;
	// Counts every change of a value, so that a reader may keep what it read while the count stands.
	uint64_t changes = 0;

	// A nil value removes the setting. Setting a known name again replaces the value but keeps its
	// place in the order.
	void set(const String &p_name, const Variant &p_value) {
		changes++;
		if (p_value.get_type() == Variant::NIL) {
			// The count then goes up twice for one call; readers should compare it for equality
			// and not take it as a number of edits.
			erase(p_name);
			return;
		}
		auto it = values.find(p_name);
		if (it == values.end()) {
			order.push_back(p_name);
			values.emplace(p_name, p_value);
		} else {
			it->second = p_value;
		}
	}
	void erase(const String &p_name) {
		// Counted even when the name is unknown, so a changed count does not prove that a value
		// differs.
		changes++;
		if (values.erase(p_name) == 0) {
			return;
		}
		for (auto it = order.begin(); it != order.end(); ++it) {
			if (*it == p_name) {
				order.erase(it);
				break;
			}
		}
	}
};

// Built on first use, so code that runs during static initialisation can reach it too. Lock its
// mutex before touching the contents.
SettingsStore &store() {
	static SettingsStore s;
	return s;
}

// Has no lock of its own; the functions here touch it with the store's mutex held.
uint64_t &revision() {
	static uint64_t n = 0;
	return n;
}

// The engine's defaults for the settings the game reads.
void set_defaults(SettingsStore &r_store) {
	// The count carries on instead of restarting at 0, so a reader's remembered count cannot match
	// again after a reset.
	r_store.changes++;
	r_store.values.clear();
	r_store.order.clear();
	r_store.set("application/config/name", String());
	r_store.set("application/run/main_scene", String());
	r_store.set("audio/buses/default_bus_layout", String("res://default_bus_layout.tres"));
	r_store.set("display/window/size/viewport_width", 1152);
	r_store.set("display/window/size/viewport_height", 648);
	r_store.set("display/window/size/mode", 0);
	r_store.set("display/window/size/resizable", true);
	r_store.set("network/tls/certificate_bundle_override", String());
	r_store.set("physics/3d/default_gravity", 9.8);
	r_store.set("physics/3d/default_gravity_vector", Vector3(0, -1, 0));
	r_store.set("physics/3d/default_linear_damp", 0.1);
	r_store.set("physics/3d/default_angular_damp", 0.1);
	r_store.set("physics/common/physics_ticks_per_second", 60);
	r_store.set("physics/common/max_physics_steps_per_frame", 8);
}

bool has_scheme(const String &p_path) {
	int64_t p = p_path.find("://");
	if (p <= 0) {
		return false;
	}
	for (int64_t i = 0; i < p; i++) {
		char32_t c = p_path[i];
		if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
			return false;
		}
	}
	return true;
}

} // namespace

bool load_project_settings(const std::string &p_project_dir) {
	SettingsStore &s = store();
	// Held until the whole file is read, so other threads using the store see the old settings or
	// the finished load, not a mix.
	std::lock_guard<std::recursive_mutex> lock(s.mutex);
	// Done before the file is opened: when it is missing, the store holds plain defaults and the
	// revision has still moved on.
	set_defaults(s);
	revision()++;

	const std::string path = p_project_dir + "/project.godot";
	std::ifstream file(path, std::ios::binary);
	if (!file) {
		report("Cannot open the project file " + path + ".", __func__, __FILE__, __LINE__, false);
		return false;
	}
	std::stringstream buffer;
	buffer << file.rdbuf();

	VariantTextReader reader(buffer.str());
	std::string section;
	while (true) {
		VariantTextReader::EntryType type;
		TextTag tag;
		std::string key;
		Variant value;
		ParseError error;
		if (!reader.next_entry(type, tag, key, value, error)) {
			report("Error parsing " + path + " at " + error.text() + ".", __func__, __FILE__, __LINE__, false);
			return false;
		}
		if (type == VariantTextReader::ENTRY_END) {
			return true;
		}
		if (type == VariantTextReader::ENTRY_TAG) {
			section = tag.name;
			continue;
		}
		// Under the tag "display", the key "window/size/mode" becomes "display/window/size/mode".
		// Keys before the first tag keep their bare name.
		const std::string name = section.empty() ? key : section + "/" + key;
		// A nil in the file goes through the same rule as in set and removes the default of that
		// name.
		s.set(String::utf8(name.c_str()), value);
	}
}

void reset_project_settings() {
	SettingsStore &s = store();
	std::lock_guard<std::recursive_mutex> lock(s.mutex);
	set_defaults(s);
	revision()++;
}

uint64_t project_settings_revision() {
	SettingsStore &s = store();
	std::lock_guard<std::recursive_mutex> lock(s.mutex);
	return revision();
}

uint64_t project_settings_changes() {
	SettingsStore &s = store();
	std::lock_guard<std::recursive_mutex> lock(s.mutex);
	return s.changes;
}

// Returns a copy, so the caller can walk the names without the lock while settings change.
std::vector<String> project_setting_names() {
	SettingsStore &s = store();
	std::lock_guard<std::recursive_mutex> lock(s.mutex);
	return s.order;
}

} // namespace standin

namespace godot {

void ProjectSettings::_bind_methods() {
	ClassDB::bind_method(D_METHOD("has_setting", "name"), &ProjectSettings::has_setting);
	ClassDB::bind_method(D_METHOD("set_setting", "name", "value"), &ProjectSettings::set_setting);
	ClassDB::bind_method(D_METHOD("get_setting", "name", "default_value"), &ProjectSettings::get_setting, DEFVAL(Variant()));
	ClassDB::bind_method(D_METHOD("get_setting_with_override", "name"), &ProjectSettings::get_setting_with_override);
	ClassDB::bind_method(D_METHOD("clear", "name"), &ProjectSettings::clear);
	ClassDB::bind_method(D_METHOD("load_resource_pack", "pack", "replace_files", "offset"), &ProjectSettings::load_resource_pack, DEFVAL(true), DEFVAL(0));
	ClassDB::bind_method(D_METHOD("globalize_path", "path"), &ProjectSettings::globalize_path);
	ClassDB::bind_method(D_METHOD("localize_path", "path"), &ProjectSettings::localize_path);
}

// Created on the first call and not freed in this code; the settings live in the store, not in
// this object.
ProjectSettings *ProjectSettings::get_singleton() {
	static ProjectSettings *singleton = memnew(ProjectSettings);
	return singleton;
}

bool ProjectSettings::has_setting(const String &p_name) const {
	standin::SettingsStore &s = standin::store();
	std::lock_guard<std::recursive_mutex> lock(s.mutex);
	return s.values.count(p_name) > 0;
}

void ProjectSettings::set_setting(const String &p_name, const Variant &p_value) {
	standin::SettingsStore &s = standin::store();
	std::lock_guard<std::recursive_mutex> lock(s.mutex);
	s.set(p_name, p_value);
}

// The default is returned just for names that are absent. A setting holding an empty string counts
// as present.
Variant ProjectSettings::get_setting(const String &p_name, const Variant &p_default_value) const {
	standin::SettingsStore &s = standin::store();
	std::lock_guard<std::recursive_mutex> lock(s.mutex);
	auto it = s.values.find(p_name);
	return it == s.values.end() ? p_default_value : it->second;
}

Variant ProjectSettings::get_setting_with_override(const StringName &p_name) const {
	// Feature overrides ("name.feature") are not used by the game; the plain value answers.
	return get_setting(String(p_name));
}

void ProjectSettings::clear(const String &p_name) {
	standin::SettingsStore &s = standin::store();
	std::lock_guard<std::recursive_mutex> lock(s.mutex);
	s.erase(p_name);
}

bool ProjectSettings::load_resource_pack(const String &p_pack, bool p_replace_files, int32_t p_offset) {
	// A negative offset would turn into a huge number in the unsigned cast below.
	ERR_FAIL_COND_V(p_offset < 0, false);
	return standin::load_resource_pack(p_pack, p_replace_files, uint64_t(p_offset));
}

String ProjectSettings::globalize_path(const String &p_path) const {
	return String::utf8(standin::globalize_path(p_path).c_str());
}

String ProjectSettings::localize_path(const String &p_path) const {
	String path = p_path.simplify_path();
	if (standin::has_scheme(path)) {
		return path;
	}
	if (path.is_absolute_path()) {
		return standin::localize_path(std::string(path.utf8().get_data()));
	}
	return "res://" + path;
}

} // namespace godot
