/*
 * Registers the file, directory, config, hashing and JSON classes with ClassDB, once per process
 * however often it is called.
 */
#include <godot_cpp/classes/config_file.hpp>
#include <godot_cpp/classes/dir_access.hpp>
#include <godot_cpp/classes/file_access.hpp>
#include <godot_cpp/classes/hashing_context.hpp>
#include <godot_cpp/classes/json.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "core/register_engine_classes.hpp"

namespace standin {

void register_io_classes() {
	using namespace godot;
	static bool registered = false;
	if (registered) {
		return;
	}
	registered = true;

	// Both are made by their static open(), never by name.
	ClassDB::register_abstract_class<FileAccess>();
	// Abstract registration keeps ClassDB from creating instances by name, unlike the three below.
	ClassDB::register_abstract_class<DirAccess>();
	ClassDB::register_class<ConfigFile>();
	ClassDB::register_class<HashingContext>();
	ClassDB::register_class<JSON>();
}

} // namespace standin
