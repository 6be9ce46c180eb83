/*
 * Fills in the table the engine uses to start and stop an extension, after checking that the
 * engine is recent enough and offers the interface functions listed here. init() stores two
 * callbacks in a static Binding and passes its address as userdata; initialize_level() and
 * deinitialize_level() get it back and run the matching callback for one level. When init()
 * returns false, the table has not been touched.
 */
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/godot.hpp>

#include <string>

namespace godot {

namespace {

struct Binding {
	GDExtensionBinding::Callback initializer = nullptr;
	GDExtensionBinding::Callback terminator = nullptr;
};

void initialize_level(void *p_userdata, GDExtensionInitializationLevel p_level) {
	Binding *binding = static_cast<Binding *>(p_userdata);
	// Set just before the callback and put back to API_CORE right after, so the level is in force
	// only while the initializer runs.
	ClassDB::_set_current_api(ClassDB::API_EXTENSION, int(p_level));
	if (binding->initializer) {
		binding->initializer(ModuleInitializationLevel(p_level));
	}
	ClassDB::_set_current_api(ClassDB::API_CORE, -1);
}

void deinitialize_level(void *p_userdata, GDExtensionInitializationLevel p_level) {
	Binding *binding = static_cast<Binding *>(p_userdata);
	if (binding->terminator) {
		binding->terminator(ModuleInitializationLevel(p_level));
	}
	ClassDB::_deinitialize(int(p_level));
}

// The interface functions the binding layer needs from the engine, besides the two fetched first.
const char *const required_functions[] = {
	"classdb_register_extension_class3",
	"classdb_unregister_extension_class",
	"get_library_path",
};

} // namespace

GDExtensionBool GDExtensionBinding::InitObject::init() const {
	if (!_get_proc_address || !_initialization) {
		return false;
	}
	// Fetched first because every later failure is reported through it.
	auto print_error = reinterpret_cast<GDExtensionInterfacePrintError>(_get_proc_address("print_error"));
	if (!print_error) {
		return false;
	}
	auto fail = [&](const std::string &p_message) {
		print_error(p_message.c_str(), "init", __FILE__, __LINE__, false);
		return GDExtensionBool(false);
	};
	auto get_version = reinterpret_cast<GDExtensionInterfaceGetGodotVersion>(_get_proc_address("get_godot_version"));
	if (!get_version) {
		return fail("Unable to load GDExtension interface function get_godot_version()");
	}
	GDExtensionGodotVersion version{ 0, 0, 0, nullptr };
	get_version(&version);
	// Any engine from 4.3.0 on, a later major version included; only an older one is refused.
	const bool compatible = version.major > 4 || (version.major == 4 && version.minor >= 3);
	if (!compatible) {
		return fail("Cannot load a GDExtension built for Godot 4.3.0 using an older version of Godot (" + std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch) + ").");
	}
	for (const char *name : required_functions) {
		// Only presence is tested; the pointers are not kept.
		if (!_get_proc_address(name)) {
			return fail(std::string("Unable to load GDExtension interface function ") + name + "()");
		}
	}
	// Static because its address is used after init() has returned. A second init() overwrites the
	// same pair.
	static Binding binding;
	binding.initializer = _initializer;
	binding.terminator = _terminator;
	_initialization->initialize = &initialize_level;
	_initialization->deinitialize = &deinitialize_level;
	_initialization->userdata = &binding;
	_initialization->minimum_initialization_level = GDExtensionInitializationLevel(_minimum_level);
	return true;
}

} // namespace godot
