#include "user_files.h"

#include <godot_cpp/classes/dir_access.hpp>
#include <godot_cpp/classes/file_access.hpp>

namespace godot {

namespace {

// The last step of an atomic write: p_temp, written whole, replaces p_path; on failure it is removed.
Error move_temp_over(const String &p_temp, const String &p_path) {
	const Error renamed = DirAccess::rename_absolute(p_temp, p_path);
	if (renamed != OK) {
		DirAccess::remove_absolute(p_temp);
	}
	return renamed;
}

} // namespace

Error save_config_atomically(const Ref<ConfigFile> &p_config, const String &p_path) {
	if (p_config.is_null()) {
		return ERR_INVALID_PARAMETER;
	}
	const String temp = p_path + String(".tmp");
	const Error saved = p_config->save(temp);
	if (saved != OK) {
		DirAccess::remove_absolute(temp);
		return saved;
	}
	return move_temp_over(temp, p_path);
}

Error save_bytes_atomically(const PackedByteArray &p_bytes, const String &p_path) {
	const String temp = p_path + String(".tmp");
	Ref<FileAccess> file = FileAccess::open(temp, FileAccess::WRITE);
	if (file.is_null()) {
		return ERR_FILE_CANT_OPEN;
	}
	file->store_buffer(p_bytes);
	const Error written = file->get_error();
	file->close();
	if (written != OK) {
		DirAccess::remove_absolute(temp);
		return written;
	}
	return move_temp_over(temp, p_path);
}

String set_aside_unreadable(const String &p_path) {
	String target = p_path + String(".bad");
	for (int n = 2; FileAccess::file_exists(target) || DirAccess::dir_exists_absolute(target); n++) {
		target = p_path + String(".bad") + String::num_int64(n);
	}
	return DirAccess::rename_absolute(p_path, target) == OK ? target : String();
}

Error load_config_or_set_aside(const Ref<ConfigFile> &r_config, const String &p_path) {
	if (!FileAccess::file_exists(p_path)) {
		return ERR_FILE_NOT_FOUND;
	}
	const Error loaded = r_config->load(p_path);
	if (loaded != OK) {
		r_config->clear();
		set_aside_unreadable(p_path);
	}
	return loaded;
}

Error save_config_sections(const Ref<ConfigFile> &p_own, const String &p_path) {
	if (p_own.is_null()) {
		return ERR_INVALID_PARAMETER;
	}
	Ref<ConfigFile> merged;
	merged.instantiate();
	load_config_or_set_aside(merged, p_path);
	const PackedStringArray sections = p_own->get_sections();
	for (int64_t i = 0; i < sections.size(); i++) {
		const String &section = sections[i];
		if (merged->has_section(section)) {
			merged->erase_section(section);
		}
		const PackedStringArray keys = p_own->get_section_keys(section);
		for (int64_t k = 0; k < keys.size(); k++) {
			merged->set_value(section, keys[k], p_own->get_value(section, keys[k]));
		}
	}
	return save_config_atomically(merged, p_path);
}

} // namespace godot
