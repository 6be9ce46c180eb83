// Loads the game library the way the engine does: through the project's .gdextension file, its entry
// function and the initialization levels.

#include "core/engine_state.hpp"
#include "core/io/variant_parser.hpp"
#include "core/output.hpp"
#include "shared_object_file.hpp"

#include <gdextension_interface.h>
#include <godot_cpp/core/class_db.hpp>
#include <standin/harness.hpp>

#include <dirent.h>
#include <dlfcn.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

using namespace godot;

namespace standin {

namespace {

// Turns a project folder into a running extension: it picks a library entry that suits the build,
// checks and maps the file, calls the entry function and runs the initialization levels upwards.
// The library gets its engine functions by name through get_proc_address. One process-wide record,
// loaded, keeps the first result, the handle and the highest level reached, and unloading uses it
// to walk the levels back down. The announced version is separate state, so a host that wants
// another one sets it before loading.
EngineVersion engine_version;
// Kept as a global because the version query hands out a pointer to its characters. That pointer
// is good only until set_engine_version next assigns the text.
std::string engine_version_string = "Godot Engine v4.3.stable.official";

// There is one record per process. The handle stays null until the entry function has accepted,
// which is how unloading tells a failed load from a good one.
struct LoadedExtension {
	bool attempted = false;
	ExtensionLoadResult result;
	void *handle = nullptr;
	GDExtensionInitialization initialization{};
	// The highest level initialized, -1 when none (or after unloading).
	int initialized_up_to = -1;
	std::string library_path;
};

// Held for the whole of a load or unload, the library's own entry and level functions included.
// Those must not call load_game_extension or unload_game_extension, as the mutex is not recursive.
// The interface functions read loaded without locking for the same reason.
std::mutex extension_mutex;
LoadedExtension loaded;

// Interface functions the engine answers. The stand-in's binding layer registers classes through ClassDB
// directly, so the registration entries only need to exist.

void interface_get_godot_version(GDExtensionGodotVersion *r_version) {
	if (!r_version) {
		return;
	}
	r_version->major = uint32_t(engine_version.major);
	r_version->minor = uint32_t(engine_version.minor);
	r_version->patch = uint32_t(engine_version.patch);
	r_version->string = engine_version_string.c_str();
}

// The last argument, the editor notification flag, is ignored. A null description is reported as
// empty text.
void interface_print_error(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, GDExtensionBool) {
	report(p_description ? p_description : "", p_function, p_file, int(p_line), false);
}

// r_path points at a constructed godot::String.
void interface_get_library_path(GDExtensionClassLibraryPtr, void *r_path) {
	if (r_path) {
		*static_cast<String *>(r_path) = String::utf8(loaded.library_path.c_str());
	}
}

void interface_register_extension_class(void *, const void *, const void *, const void *) {
	STANDIN_NOT_IMPLEMENTED("classdb_register_extension_class3 through the C interface");
}

void interface_unregister_extension_class(void *, const void *) {
	STANDIN_NOT_IMPLEMENTED("classdb_unregister_extension_class through the C interface");
}

// Each function is returned under one generic pointer type, and the library casts it back to the
// real signature, so the signatures here must match the interface header. An unknown name gives
// null.
GDExtensionInterfaceFunctionPtr get_proc_address(const char *p_name) {
	if (!p_name) {
		return nullptr;
	}
	const std::string name = p_name;
	if (name == "get_godot_version") {
		return reinterpret_cast<GDExtensionInterfaceFunctionPtr>(&interface_get_godot_version);
	}
	if (name == "print_error") {
		return reinterpret_cast<GDExtensionInterfaceFunctionPtr>(&interface_print_error);
	}
	if (name == "get_library_path") {
		return reinterpret_cast<GDExtensionInterfaceFunctionPtr>(&interface_get_library_path);
	}
	if (name == "classdb_register_extension_class3") {
		return reinterpret_cast<GDExtensionInterfaceFunctionPtr>(&interface_register_extension_class);
	}
	if (name == "classdb_unregister_extension_class") {
		return reinterpret_cast<GDExtensionInterfaceFunctionPtr>(&interface_unregister_extension_class);
	}
	return nullptr;
}

// The feature tags a [libraries] key may use for this build.
std::set<std::string> build_features() {
	std::set<std::string> features = { "linux", "x86_64" };
	std::stringstream tags(STANDIN_FEATURE_TAGS);
	std::string tag;
	// Empty pieces are skipped, so a doubled or trailing comma in the build's tag list adds no
	// empty feature.
	while (std::getline(tags, tag, ',')) {
		if (!tag.empty()) {
			features.insert(tag);
		}
	}
	return features;
}

// Follows getline: empty text gives no parts, and a delimiter at the very end adds no empty part,
// but two delimiters in a row give an empty part between them.
std::vector<std::string> split(const std::string &p_text, char p_delimiter) {
	std::vector<std::string> parts;
	std::stringstream stream(p_text);
	std::string part;
	while (std::getline(stream, part, p_delimiter)) {
		parts.push_back(part);
	}
	return parts;
}

std::string to_utf8(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

bool find_gdextension_file(const std::string &p_dir, std::string &r_path) {
	DIR *dir = opendir(p_dir.c_str());
	if (!dir) {
		return false;
	}
	std::vector<std::string> found;
	while (dirent *entry = readdir(dir)) {
		std::string name = entry->d_name;
		const std::string suffix = ".gdextension";
		// The name must be longer than the suffix, so a file called just .gdextension is not
		// taken.
		if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
			found.push_back(name);
		}
	}
	closedir(dir);
	if (found.empty()) {
		return false;
	}
	// readdir promises no order. Sorting makes the choice the same on each machine when a folder
	// holds several such files.
	std::sort(found.begin(), found.end());
	r_path = p_dir + "/" + found[0];
	return true;
}

// False means the file could not be opened. An empty file gives true with empty text, and
// read_extension_config then stops at the missing entry symbol.
bool read_file(const std::string &p_path, std::string &r_text) {
	std::ifstream file(p_path, std::ios::binary);
	if (!file) {
		return false;
	}
	std::stringstream buffer;
	buffer << file.rdbuf();
	r_text = buffer.str();
	return true;
}

// "res://bin/x.so" lies in the project folder; other relative paths are relative to the .gdextension file.
std::string resolve_library_path(const std::string &p_project_dir, const std::string &p_path) {
	const std::string res = "res://";
	if (p_path.compare(0, res.size(), res) == 0) {
		return p_project_dir + "/" + p_path.substr(res.size());
	}
	if (!p_path.empty() && p_path[0] == '/') {
		return p_path;
	}
	return p_project_dir + "/" + p_path;
}

// The libraries stay a list in file order, because load_extension settles ties by position. A map
// sorted by key would change which entry wins.
struct ExtensionConfig {
	std::string entry_symbol;
	std::string compatibility_minimum;
	std::vector<std::pair<std::string, std::string>> libraries;
};

// Remembers the latest section tag and files each key under it. Other sections and unknown
// configuration keys are passed over, and a repeated configuration key keeps its last value. On a
// parse error r_config may already hold the entries read so far.
bool parse_gdextension(const std::string &p_text, ExtensionConfig &r_config, std::string &r_error) {
	VariantTextReader reader(p_text);
	std::string section;
	while (true) {
		VariantTextReader::EntryType type;
		TextTag tag;
		std::string key;
		Variant value;
		ParseError error;
		if (!reader.next_entry(type, tag, key, value, error)) {
			r_error = error.text();
			return false;
		}
		if (type == VariantTextReader::ENTRY_END) {
			return true;
		}
		if (type == VariantTextReader::ENTRY_TAG) {
			section = tag.name;
			continue;
		}
		if (section == "configuration") {
			if (key == "entry_symbol") {
				r_config.entry_symbol = to_utf8(String(value));
			} else if (key == "compatibility_minimum") {
				r_config.compatibility_minimum = to_utf8(String(value));
			}
		} else if (section == "libraries") {
			r_config.libraries.emplace_back(key, to_utf8(String(value)));
		}
	}
}

// Checks the form only, with no comparison against the engine's version: 4.3 and 4.3.1 pass, while
// 4, 4.x and 4..3 do not.
bool valid_version_text(const std::string &p_text) {
	std::vector<std::string> parts = split(p_text, '.');
	if (parts.size() < 2 || parts.size() > 3) {
		return false;
	}
	for (const std::string &part : parts) {
		if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos) {
			return false;
		}
	}
	return true;
}

// The project's .gdextension file, read and parsed, with an entry symbol.
bool read_extension_config(const std::string &p_project_dir, std::string &r_config_path, ExtensionConfig &r_config, std::string &r_error) {
	if (!find_gdextension_file(p_project_dir, r_config_path)) {
		r_error = "No .gdextension file in " + p_project_dir + ".";
		return false;
	}
	std::string text;
	if (!read_file(r_config_path, text)) {
		r_error = "Cannot read " + r_config_path + ".";
		return false;
	}
	std::string parse_error;
	if (!parse_gdextension(text, r_config, parse_error)) {
		r_error = "Error parsing " + r_config_path + " at " + parse_error + ".";
		return false;
	}
	if (r_config.entry_symbol.empty()) {
		r_error = r_config_path + " has no [configuration] entry_symbol.";
		return false;
	}
	return true;
}

// Each step that fails returns with ok still false and the reason in error. Everything that can be
// checked from the files comes before dlopen, since opening a library already runs its static
// constructors.
ExtensionLoadResult load_extension(const std::string &p_project_dir) {
	ExtensionLoadResult result;
	std::string config_path;
	ExtensionConfig config;
	if (!read_extension_config(p_project_dir, config_path, config, result.error)) {
		return result;
	}
	if (!valid_version_text(config.compatibility_minimum)) {
		result.error = config_path + " has no valid [configuration] compatibility_minimum.";
		return result;
	}

	// The entry whose tags all belong to this build; the most specific one wins, the first on a tie.
	const std::set<std::string> features = build_features();
	std::string chosen;
	size_t chosen_tags = 0;
	for (const auto &library : config.libraries) {
		std::vector<std::string> tags = split(library.first, '.');
		bool matches = !tags.empty();
		for (const std::string &tag : tags) {
			if (!features.count(tag)) {
				matches = false;
				break;
			}
		}
		// With the features linux and x86_64, the key linux.x86_64 counts two tags and beats linux
		// with one, whichever comes first in the file. A key with a foreign tag has already
		// dropped out. The strict comparison lets an equal later entry change nothing.
		if (matches && tags.size() > chosen_tags) {
			chosen = library.second;
			chosen_tags = tags.size();
		}
	}
	// Also reached when the winning entry names an empty path.
	if (chosen.empty()) {
		std::string wanted;
		for (const std::string &feature : features) {
			wanted += (wanted.empty() ? "" : ", ") + feature;
		}
		result.error = "No library in " + config_path + " suits this build (features: " + wanted + ").";
		return result;
	}

	result.library_path = resolve_library_path(p_project_dir, chosen);
	std::string damage;
	if (!check_shared_object_file(result.library_path, damage)) {
		result.bad_library_file = true;
		result.error = "The library " + result.library_path + " is not a whole shared object: " + damage + ".";
		return result;
	}
	// RTLD_NOW resolves the library's functions here, so a missing one becomes a load error and
	// not a crash at its first call. RTLD_LOCAL keeps its symbols from being used by libraries
	// opened later.
	void *handle = dlopen(result.library_path.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (!handle) {
		// dlerror clears its message when read, so the text is fetched once and kept for both the
		// test and the message.
		const char *reason = dlerror();
		result.error = "Cannot open the library " + result.library_path + ": " + (reason ? reason : "unknown error") + ".";
		return result;
	}
	dlerror();
	void *symbol = dlsym(handle, config.entry_symbol.c_str());
	if (!symbol) {
		dlclose(handle);
		result.error = "The library " + result.library_path + " has no entry function " + config.entry_symbol + ".";
		return result;
	}

	// Must come before the entry call, as the library may ask for its own path from inside it,
	// while the result is still local to this function.
	loaded.library_path = result.library_path;
	GDExtensionInitializationFunction entry = reinterpret_cast<GDExtensionInitializationFunction>(symbol);
	// Zeroed first, so an entry function that returns true without setting initialize is caught by
	// the null test below.
	GDExtensionInitialization initialization{};
	// The address only identifies the library to the interface functions.
	static int library_token = 0;
	if (!entry(&get_proc_address, &library_token, &initialization) || !initialization.initialize) {
		dlclose(handle);
		result.error = "The entry function " + config.entry_symbol + " of " + result.library_path + " refused to initialize; no class was registered.";
		return result;
	}

	loaded.handle = handle;
	loaded.initialization = initialization;
	// The levels are core 0, servers 1, scene 2 and editor 3. A library with the minimum at scene
	// runs level 2 alone, or 2 and 3 under the editor hint. If the minimum is editor and the hint
	// is off, the loop runs no level and the load still counts as good.
	int first = std::max(0, int(initialization.minimum_initialization_level));
	int last = editor_hint() ? int(GDEXTENSION_INITIALIZATION_EDITOR) : int(GDEXTENSION_INITIALIZATION_SCENE);
	for (int level = first; level <= last; level++) {
		initialization.initialize(initialization.userdata, GDExtensionInitializationLevel(level));
		// Recorded after each level, so unloading starts from the highest one that has finished.
		loaded.initialized_up_to = level;
	}
	result.ok = true;
	return result;
}

} // namespace

void set_engine_version(const EngineVersion &p_version) {
	engine_version = p_version;
	std::string text = "Godot Engine v" + std::to_string(p_version.major) + "." + std::to_string(p_version.minor);
	// A patch of zero is left out of the text: 4.3.0 becomes v4.3.stable.official, and 4.2.1
	// becomes v4.2.1.stable.official.
	if (p_version.patch != 0) {
		text += "." + std::to_string(p_version.patch);
	}
	engine_version_string = text + ".stable.official";
}

EngineVersion get_engine_version() {
	return engine_version;
}

std::string default_project_dir() {
	return STANDIN_DEFAULT_PROJECT_DIR;
}

ExtensionLoadResult load_game_extension(const std::string &p_project_dir) {
	std::lock_guard<std::mutex> lock(extension_mutex);
	if (!loaded.attempted) {
		// Set before the attempt and not reset afterwards, so a failure is remembered too. A later
		// call gets the first result even for another folder or after unloading.
		loaded.attempted = true;
		loaded.result = load_extension(p_project_dir);
	}
	return loaded.result;
}

// Reads the configuration afresh on each call and neither opens the library nor touches loaded, so
// it works before a load and needs no lock.
std::string extension_entry_symbol(const std::string &p_project_dir, std::string &r_error) {
	std::string config_path;
	ExtensionConfig config;
	return read_extension_config(p_project_dir, config_path, config, r_error) ? config.entry_symbol : std::string();
}

void unload_game_extension() {
	std::lock_guard<std::mutex> lock(extension_mutex);
	if (!loaded.handle || loaded.initialized_up_to < 0) {
		return;
	}
	// The same lower bound as in loading, so the walk down ends at the first level that was
	// initialized.
	int first = std::max(0, int(loaded.initialization.minimum_initialization_level));
	for (int level = loaded.initialized_up_to; level >= first; level--) {
		loaded.initialization.deinitialize(loaded.initialization.userdata, GDExtensionInitializationLevel(level));
	}
	// Makes a second unload return at the check above, so no level is deinitialized twice.
	loaded.initialized_up_to = -1;
	// The library stays mapped: objects and static data made by it may outlive this call.
}

std::vector<std::pair<std::string, std::string>> extension_classes() {
	std::vector<std::pair<std::string, std::string>> list;
	for (const StringName &name : ClassDB::get_extension_class_list()) {
		list.emplace_back(to_utf8(String(name)), to_utf8(String(ClassDB::get_parent_class(name))));
	}
	return list;
}

} // namespace standin
