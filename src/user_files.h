#pragma once

#include <godot_cpp/classes/config_file.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/string.hpp>

namespace godot {

// How the game keeps its files in the user folder: a write goes to a temporary file beside the target and
// is renamed over it, so an interrupted write leaves the old file whole; a file that exists but cannot be
// read is moved aside, never overwritten.

// Saves p_config through p_path + ".tmp", renamed over p_path. The old file stays as it was on failure.
Error save_config_atomically(const Ref<ConfigFile> &p_config, const String &p_path);

// Writes p_bytes through p_path + ".tmp", renamed over p_path. The old file stays as it was on failure.
Error save_bytes_atomically(const PackedByteArray &p_bytes, const String &p_path);

// Renames p_path to p_path + ".bad", or ".bad2", ".bad3" … when that name is taken. Returns the new path,
// or the empty text when the file could not be moved.
String set_aside_unreadable(const String &p_path);

// Loads p_path into r_config. A file that exists but does not parse is set aside and r_config stays empty;
// ERR_FILE_NOT_FOUND when there is no file.
Error load_config_or_set_aside(const Ref<ConfigFile> &r_config, const String &p_path);

// For a file with several writers: loads p_path, replaces only the sections of p_own with their contents
// and saves atomically, so the other writers' sections stay as they are.
Error save_config_sections(const Ref<ConfigFile> &p_own, const String &p_path);

} // namespace godot
