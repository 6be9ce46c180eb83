/*
 * Gives a reference-counted handle on one folder, with many operations offered twice: as instance
 * methods and as static ones that need no handle. A handle comes from the static open(), which
 * returns only a Ref, so the reason for a failure is fetched separately through get_open_error().
 * A listing is state kept in the object: list_dir_begin() starts it, get_next() steps through it,
 * and list_dir_end() finishes it, so one handle carries one listing at a time.
 */
#pragma once

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/string.hpp>

#include <string>
#include <vector>

namespace godot {

class DirAccess : public RefCounted {
	GDCLASS(DirAccess, RefCounted)

	enum RootKind {
		ROOT_FILESYSTEM,
		ROOT_RESOURCES,
		ROOT_USERDATA,
	};

	// The opened folder on disk, and which root its path names are given in ("user://logs").
	RootKind _root_kind = ROOT_FILESYSTEM;
	std::string _current_absolute;
	bool _include_navigational = false;
	bool _include_hidden = false;

	// The kind is kept beside the name, so an entry can be described without a second look at the
	// disk.
	struct Entry {
		std::string name;
		bool is_dir = false;
	};
	std::vector<Entry> _listing;
	// Must be compared with the size of _listing before use, since an empty listing has no entry
	// 0.
	size_t _listing_next = 0;
	bool _listing_open = false;
	bool _current_is_dir = false;

	String _full_path(const String &p_path) const;
	std::string _resolve(const String &p_path) const;
	PackedStringArray _get_contents(bool p_directories);

protected:
	static void _bind_methods();

public:
	static Ref<DirAccess> open(const String &p_path);
	static Error get_open_error();

	Error list_dir_begin();
	String get_next();
	bool current_is_dir() const;
	void list_dir_end();

	PackedStringArray get_files();
	static PackedStringArray get_files_at(const String &p_path);
	PackedStringArray get_directories();
	static PackedStringArray get_directories_at(const String &p_path);

	Error change_dir(const String &p_to_dir);
	String get_current_dir(bool p_include_drive = true) const;

	Error make_dir(const String &p_path);
	static Error make_dir_absolute(const String &p_path);
	Error make_dir_recursive(const String &p_path);
	static Error make_dir_recursive_absolute(const String &p_path);

	bool file_exists(const String &p_path);
	bool dir_exists(const String &p_path);
	static bool dir_exists_absolute(const String &p_path);
	uint64_t get_space_left();

	// The default of -1 is no valid set of permission bits, so it can stand for "no flags given".
	Error copy(const String &p_from, const String &p_to, int32_t p_chmod_flags = -1);
	static Error copy_absolute(const String &p_from, const String &p_to, int32_t p_chmod_flags = -1);
	Error rename(const String &p_from, const String &p_to);
	static Error rename_absolute(const String &p_from, const String &p_to);
	Error remove(const String &p_path);
	static Error remove_absolute(const String &p_path);
	bool is_link(const String &p_path);

	void set_include_navigational(bool p_enable);
	bool get_include_navigational() const;
	void set_include_hidden(bool p_enable);
	bool get_include_hidden() const;
	bool is_case_sensitive(const String &p_path) const;
};

} // namespace godot
