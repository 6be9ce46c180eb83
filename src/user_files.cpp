/*
 * Reads, saves and moves aside files, and keeps one list for the whole run of those that no save
 * may replace. Loads maintain that list: a file that is there but cannot be read goes on it, and
 * one that loads or is gone comes off. Saving a config, whole or by sections, ends in the byte
 * writer, which asks the list before it touches the disk. A save by sections loads the file first,
 * so the outcome of that read decides whether anything is written.
 */
#include "user_files.h"

#include <godot_cpp/classes/dir_access.hpp>
#include <godot_cpp/classes/file_access.hpp>
#include <godot_cpp/classes/project_settings.hpp>
#include <godot_cpp/core/error_macros.hpp>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace godot {

namespace {

// Files found unreadable in this run, by their path on disk, so that "user://a" and its absolute form are
// one file. Plain std::string: the list outlives the engine's strings at exit.
std::vector<std::string> &held_files() {
	static std::vector<std::string> held;
	return held;
}

std::string disk_path(const String &p_path) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	// Without the settings singleton the path is used as given, so two spellings of one file would
	// then be two keys.
	const String absolute = settings ? settings->globalize_path(p_path) : p_path;
	return std::string(absolute.utf8().get_data());
}

// Holds p_path; true when it was not held before, so that the warning is given once.
bool hold(const String &p_path) {
	const std::string key = disk_path(p_path);
	std::vector<std::string> &held = held_files();
	if (std::find(held.begin(), held.end(), key) != held.end()) {
		return false;
	}
	held.push_back(key);
	return true;
}

void release(const String &p_path) {
	const std::string key = disk_path(p_path);
	std::vector<std::string> &held = held_files();
	// Erasing nothing is fine here, so callers release a path without asking whether it was held.
	held.erase(std::remove(held.begin(), held.end(), key), held.end());
}

void hold_unreadable(const String &p_path, Error p_error) {
	if (hold(p_path)) {
		WARN_PRINT(p_path + String::utf8(" 存在但无法打开（错误 ") + String::num_int64(p_error) + String::utf8("），保持原样，本次运行不会写入它"));
	}
}

Error write_failed(const String &p_path, const char *p_what, Error p_error) {
	WARN_PRINT(p_path + String::utf8(" 写入失败（") + String::utf8(p_what) + String::utf8("），原文件保持不变，下次保存时再试"));
	return p_error;
}

bool equals(const PackedByteArray &p_a, const PackedByteArray &p_b) {
	// Two empty arrays are equal without a memcmp, which must not be given a null pointer even for
	// zero bytes.
	return p_a.size() == p_b.size() && (p_a.size() == 0 || std::memcmp(p_a.ptr(), p_b.ptr(), size_t(p_a.size())) == 0);
}

// The file's bytes as they are on disk now; OK only when the whole file was read.
Error read_whole(const String &p_path, PackedByteArray &r_bytes) {
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ);
	if (file.is_null()) {
		// The open error goes back unchanged because read_user_file tells a missing file from an
		// unreadable one by it.
		return FileAccess::get_open_error();
	}
	const int64_t length = int64_t(file->get_length());
	r_bytes = file->get_buffer(length);
	file->close();
	return r_bytes.size() == length ? OK : ERR_FILE_CANT_READ;
}

} // namespace

Error save_bytes_atomically(const PackedByteArray &p_bytes, const String &p_path) {
	// Asked before the temporary file is created, so a refused save leaves nothing on disk.
	if (is_user_file_held(p_path)) {
		return ERR_LOCKED;
	}
	// The temporary file lies in the target's own folder, so the rename below need not cross to
	// another volume.
	const String temp = p_path + String(".tmp");
	Ref<FileAccess> file = FileAccess::open(temp, FileAccess::WRITE);
	if (file.is_null()) {
		return write_failed(p_path, "无法创建临时文件", ERR_FILE_CANT_OPEN);
	}
	file->store_buffer(p_bytes);
	// Closing flushes the buffered bytes; the read-back below would otherwise compare against an
	// unfinished file.
	file->close();
	// Only what can be read back counts as written: a short write is reported by no call above.
	PackedByteArray written;
	if (read_whole(temp, written) != OK || !equals(written, p_bytes)) {
		DirAccess::remove_absolute(temp);
		return write_failed(p_path, "写入不完整", ERR_FILE_CANT_WRITE);
	}
	if (DirAccess::rename_absolute(temp, p_path) != OK) {
		DirAccess::remove_absolute(temp);
		return write_failed(p_path, "无法替换原文件", ERR_FILE_CANT_WRITE);
	}
	return OK;
}

Error save_config_atomically(const Ref<ConfigFile> &p_config, const String &p_path) {
	if (p_config.is_null()) {
		return ERR_INVALID_PARAMETER;
	}
	return save_bytes_atomically(p_config->encode_to_text().to_utf8_buffer(), p_path);
}

Error read_user_file(const String &p_path, PackedByteArray &r_bytes) {
	r_bytes = PackedByteArray();
	const Error read = read_whole(p_path, r_bytes);
	// A missing file is released too: nothing is left to protect, and the next save may create it.
	if (read == OK || read == ERR_FILE_NOT_FOUND) {
		release(p_path);
	} else {
		// A short read can leave part of the file in r_bytes, which the caller must not take for
		// its contents.
		r_bytes = PackedByteArray();
		hold_unreadable(p_path, read);
	}
	return read;
}

String set_aside_unreadable(const String &p_path) {
	if (is_user_file_held(p_path)) {
		return String();
	}
	String target = p_path + String(".bad");
	// Folders count as taken names as well. With ".bad" and ".bad2" present, n = 2 tries ".bad2",
	// then n = 3 settles on ".bad3".
	for (int n = 2; FileAccess::file_exists(target) || DirAccess::dir_exists_absolute(target); n++) {
		target = p_path + String(".bad") + String::num_int64(n);
	}
	if (DirAccess::rename_absolute(p_path, target) != OK) {
		hold(p_path);
		WARN_PRINT(p_path + String::utf8(" 已损坏且无法移开，保持原样，本次运行不会写入它"));
		return String();
	}
	WARN_PRINT(p_path + String::utf8(" 已损坏，已移到 ") + target + String::utf8("，将写入新的文件"));
	return target;
}

Error load_config_or_set_aside(const Ref<ConfigFile> &r_config, const String &p_path) {
	if (r_config.is_null()) {
		return ERR_INVALID_PARAMETER;
	}
	// Values already in the caller's object would otherwise mix with those of the file.
	r_config->clear();
	// The engine's load returns the open's own error, which tells a missing file from an unreadable one.
	const Error loaded = r_config->load(p_path);
	if (loaded == OK || loaded == ERR_FILE_NOT_FOUND) {
		release(p_path);
		return loaded;
	}
	// A parse that stops halfway may have filled in the sections before the error.
	r_config->clear();
	if (loaded == ERR_PARSE_ERROR) {
		// The file did open, so an earlier hold is out of date. It has to go first, since
		// set_aside_unreadable leaves a held file where it is.
		release(p_path);
		set_aside_unreadable(p_path);
	} else {
		hold_unreadable(p_path, loaded);
	}
	return loaded;
}

Error save_config_sections(const Ref<ConfigFile> &p_own, const String &p_path) {
	if (p_own.is_null()) {
		return ERR_INVALID_PARAMETER;
	}
	if (is_user_file_held(p_path)) {
		return ERR_LOCKED;
	}
	Ref<ConfigFile> merged;
	merged.instantiate();
	const Error loaded = load_config_or_set_aside(merged, p_path);
	// Held here means unreadable, or damaged and immovable. A missing file or a damaged one moved
	// away also returns an error above, but merged is then empty and the save goes on to write a
	// new file.
	if (is_user_file_held(p_path)) {
		return loaded;
	}
	const PackedStringArray sections = p_own->get_sections();
	for (int64_t i = 0; i < sections.size(); i++) {
		const String &section = sections[i];
		// Erasing first drops keys that p_own no longer has: x and y in the file with only x in
		// p_own leaves x alone.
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

bool is_user_file_held(const String &p_path) {
	const std::string key = disk_path(p_path);
	const std::vector<std::string> &held = held_files();
	return std::find(held.begin(), held.end(), key) != held.end();
}

} // namespace godot
