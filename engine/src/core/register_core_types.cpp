/*
 * Enters the core's classes in the class database, a slice per call chosen by the stage passed in,
 * so a full start-up needs one call for each stage that has an entry here. Most of the work is
 * plain registration, where the order of the lines is the order of listing. The tree stage does
 * more: it creates the resource loader's singleton and then installs the built-in formats. Classes
 * registered as abstract are known by name but cannot be created through the database.
 */
#include <godot_cpp/classes/class_db_singleton.hpp>
#include <godot_cpp/classes/config_file.hpp>
#include <godot_cpp/classes/dir_access.hpp>
#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/file_access.hpp>
#include <godot_cpp/classes/hashing_context.hpp>
#include <godot_cpp/classes/http_client.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/input_event_action.hpp>
#include <godot_cpp/classes/input_event_joypad_button.hpp>
#include <godot_cpp/classes/input_event_joypad_motion.hpp>
#include <godot_cpp/classes/input_event_key.hpp>
#include <godot_cpp/classes/input_event_mouse_button.hpp>
#include <godot_cpp/classes/input_event_mouse_motion.hpp>
#include <godot_cpp/classes/input_map.hpp>
#include <godot_cpp/classes/json.hpp>
#include <godot_cpp/classes/os.hpp>
#include <godot_cpp/classes/pck_packer.hpp>
#include <godot_cpp/classes/project_settings.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/time.hpp>
#include <godot_cpp/classes/tls_options.hpp>
#include <godot_cpp/classes/x509_certificate.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/memory.hpp>

#include "core/io/resource_formats.hpp"
#include "core/register_engine_classes.hpp"

namespace standin {

using namespace godot;

void register_core_types(RegistrationStage p_stage) {
	switch (p_stage) {
		case STAGE_RESOURCES: {
			// Each of these three derives from the one before it, so the lines cannot be
			// reordered.
			ClassDB::register_class<Object>();
			ClassDB::register_class<RefCounted>();
			ClassDB::register_class<Resource>();
		} break;
		case STAGE_MEDIA: {
			ClassDB::register_class<Image>();
		} break;
		case STAGE_TREE: {
			// A singleton, not something to instantiate by name.
			ClassDB::register_abstract_class<ResourceLoader>();
			// A repeated call for this stage keeps the existing loader. The new object's pointer
			// is not stored here; other code reaches it through get_singleton().
			if (ResourceLoader::get_singleton() == nullptr) {
				memnew(ResourceLoader);
			}
			// Comes after the loader exists, so the formats are added to an engine that already
			// has one.
			register_builtin_resource_formats();
			ClassDB::register_class<ClassDBSingleton>();
			ClassDB::register_class<Engine>();
			ClassDB::register_class<OS>();
			ClassDB::register_class<Time>();
			// The event bases stand ahead of their concrete events: InputEventKey needs
			// InputEventWithModifiers, and the button and motion events need InputEventMouse.
			ClassDB::register_abstract_class<InputEvent>();
			ClassDB::register_abstract_class<InputEventFromWindow>();
			ClassDB::register_abstract_class<InputEventWithModifiers>();
			ClassDB::register_class<InputEventKey>();
			ClassDB::register_abstract_class<InputEventMouse>();
			ClassDB::register_class<InputEventMouseButton>();
			ClassDB::register_class<InputEventMouseMotion>();
			ClassDB::register_class<InputEventJoypadButton>();
			ClassDB::register_class<InputEventJoypadMotion>();
			ClassDB::register_class<InputEventAction>();
			ClassDB::register_class<Input>();
			ClassDB::register_class<InputMap>();
		} break;
		case STAGE_NETWORK: {
			ClassDB::register_class<HTTPClient>();
			ClassDB::register_class<X509Certificate>();
			ClassDB::register_class<TLSOptions>();
		} break;
		case STAGE_PHYSICS: {
			ClassDB::register_class<PCKPacker>();
		} break;
		case STAGE_MESHES: {
			ClassDB::register_class<ProjectSettings>();
		} break;
		case STAGE_INTERFACE: {
			// Both are made by their static open(), never by name.
			ClassDB::register_abstract_class<FileAccess>();
			ClassDB::register_abstract_class<DirAccess>();
			ClassDB::register_class<ConfigFile>();
			ClassDB::register_class<HashingContext>();
			ClassDB::register_class<JSON>();
		} break;
		// STAGE_DETAIL has no core classes and lands here, so calling this function for it does
		// nothing.
		default:
			break;
	}
}

} // namespace standin
