#pragma once

#include <godot_cpp/classes/config_file.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/string.hpp>

namespace godot {

// How the game keeps its files in the user folder (the save game, the settings, the fishing records, the
// installed-version record). The engine reports a failed store only as a printed error, never through
// get_error(), and ConfigFile::save returns OK regardless, so nothing here trusts a store: every write is
// read back before it replaces the old file. A file that is there but cannot be read is never taken for a
// missing one and never written over.
//
// Each failure prints one warning naming the file and what becomes of it; callers add none of their own.

// Writes p_bytes to p_path whole or not at all: into p_path + ".tmp", which is closed, read back and
// compared with p_bytes, and only on a match renamed over p_path. On any failure (a full disk, a read-only
// folder, a folder in the file's place) the old file stays byte for byte, the temporary file is removed,
// one warning is printed and the error is returned. A file held after a failed read (below) is not
// written at all: ERR_LOCKED, without a further warning.
Error save_bytes_atomically(const PackedByteArray &p_bytes, const String &p_path);

// The text ConfigFile::save would write (encode_to_text, UTF-8), written as save_bytes_atomically does.
Error save_config_atomically(const Ref<ConfigFile> &p_config, const String &p_path);

// Reads the whole of p_path into r_bytes. ERR_FILE_NOT_FOUND, silently, when there is no such file. Any
// other failure means the file is there but cannot be opened (permissions, a folder in its place): it is
// left as it is, held, and warned about once.
Error read_user_file(const String &p_path, PackedByteArray &r_bytes);

// Loads p_path into r_config. OK; ERR_FILE_NOT_FOUND when there is no file; for a file that cannot be
// opened, the open's error, the file held as read_user_file holds it; for one that does not parse, the
// parse error, with the file set aside. r_config is empty after any failure.
Error load_config_or_set_aside(const Ref<ConfigFile> &r_config, const String &p_path);

// Moves a damaged p_path aside to p_path + ".bad", or ".bad2", ".bad3" … when that name is taken, with one
// warning. Returns the new path; when the file cannot be moved it is held instead and the empty text is
// returned.
String set_aside_unreadable(const String &p_path);

// For a file with several writers: loads p_path, replaces only the sections of p_own with their contents
// and saves atomically, so the other writers' sections stay as they are.
Error save_config_sections(const Ref<ConfigFile> &p_own, const String &p_path);

// Whether p_path is held: found in this run to be there but unreadable (or damaged and immovable), so that
// no write replaces it. A later read that succeeds, or finds the file gone, releases it.
bool is_user_file_held(const String &p_path);

} // namespace godot
