/*
 * Lists, creates, copies, renames and removes files and folders through POSIX calls. An object
 * remembers an absolute current folder and the root it was opened under; paths pass through
 * _resolve, which completes relative ones from that folder and turns them into absolute system
 * paths. Listing takes a sorted snapshot in list_dir_begin, which get_next then hands out entry by
 * entry while applying the filter flags. Several static variants create a temporary object and
 * call the ordinary method on it. The result of the latest open is kept in one process-wide value.
 */
#include <godot_cpp/classes/dir_access.hpp>
#include <godot_cpp/classes/file_access.hpp>
#include <godot_cpp/core/error_macros.hpp>

#include "core/io/file_paths.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace godot {

namespace {

// Shared by all threads, so it describes the latest open made by any of them. Being atomic keeps
// reads and writes whole but does not tie a result to a thread.
std::atomic<int> last_open_error{ OK };

// stat follows symbolic links, so a link to a folder counts as a folder.
bool stat_is_dir(const std::string &p_path) {
	struct stat st = {};
	return stat(p_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Anything that exists and is not a folder counts, including devices and sockets.
bool stat_is_file(const std::string &p_path) {
	struct stat st = {};
	return stat(p_path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

} // namespace

String DirAccess::_full_path(const String &p_path) const {
	if (p_path.begins_with("res://") || p_path.begins_with("user://") || p_path.begins_with("/")) {
		return p_path;
	}
	// Relative names are taken inside the opened folder, in its root's terms, so ".." cannot leave the root.
	return get_current_dir().path_join(p_path);
}

// Gives the absolute system path. Callers treat an empty result as a path that cannot be used.
std::string DirAccess::_resolve(const String &p_path) const {
	return standin::globalize_path(_full_path(p_path));
}

// Sets the root kind and a starting folder first, then lets change_dir do the real check. That
// order matters, because change_dir resolves relative paths from the starting folder: "data" is
// looked up under the process's working directory.
Ref<DirAccess> DirAccess::open(const String &p_path) {
	Ref<DirAccess> da;
	da.instantiate();
	if (p_path.begins_with("res://")) {
		da->_root_kind = ROOT_RESOURCES;
		da->_current_absolute = standin::get_res_root();
	} else if (p_path.begins_with("user://")) {
		da->_root_kind = ROOT_USERDATA;
		da->_current_absolute = standin::get_user_root();
	} else {
		char cwd[4096];
		da->_current_absolute = getcwd(cwd, sizeof(cwd)) ? std::string(cwd) : std::string("/");
	}
	const Error err = da->change_dir(p_path);
	// Stored on success too, so an older failure does not linger in get_open_error.
	last_open_error = err;
	if (err != OK) {
		return Ref<DirAccess>();
	}
	return da;
}

Error DirAccess::get_open_error() {
	return Error(last_open_error.load());
}

// Reads the whole folder at once and closes it again, so files added or removed later do not
// disturb the iteration.
Error DirAccess::list_dir_begin() {
	// Discards what is left of an earlier listing, which would otherwise mix with the new entries.
	list_dir_end();
	DIR *dir = opendir(_current_absolute.c_str());
	if (dir == nullptr) {
		return ERR_CANT_OPEN;
	}
	while (dirent *entry = readdir(dir)) {
		Entry e;
		e.name = entry->d_name;
		// Some file systems do not report a type, and a link's own type says nothing about its
		// target, so both cases ask stat. A link to a folder is listed as a folder, a broken link
		// as a file.
		if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
			e.is_dir = stat_is_dir(_current_absolute + "/" + e.name);
		} else {
			e.is_dir = entry->d_type == DT_DIR;
		}
		_listing.push_back(std::move(e));
	}
	closedir(dir);
	// The file system gives no order; a sorted one keeps runs repeatable.
	std::sort(_listing.begin(), _listing.end(), [](const Entry &p_a, const Entry &p_b) { return p_a.name < p_b.name; });
	_listing_open = true;
	return OK;
}

// Returns the next name that passes the filters, or an empty string at the end, when the listing
// also closes itself.
String DirAccess::get_next() {
	while (_listing_open) {
		if (_listing_next >= _listing.size()) {
			list_dir_end();
			break;
		}
		const Entry &e = _listing[_listing_next++];
		const bool navigational = e.name == "." || e.name == "..";
		// "." and ".." obey only the navigational flag, other names starting with a dot only the
		// hidden flag. With hidden entries on and navigational ones off, ".git" is returned and
		// ".." is skipped.
		if (navigational ? !_include_navigational : (!_include_hidden && e.name[0] == '.')) {
			continue;
		}
		// Set just before returning, so current_is_dir describes the name handed out last.
		_current_is_dir = e.is_dir;
		return String::utf8(e.name.c_str());
	}
	return String();
}

bool DirAccess::current_is_dir() const {
	return _current_is_dir;
}

// Returns to the state before any listing; current_is_dir answers false afterwards.
void DirAccess::list_dir_end() {
	_listing.clear();
	_listing_next = 0;
	_listing_open = false;
	_current_is_dir = false;
}

// Uses the object's own listing, so calling it in the middle of a list_dir_begin loop ends that
// loop. The include flags apply here as well, and a folder that cannot be opened gives an empty
// array.
PackedStringArray DirAccess::_get_contents(bool p_directories) {
	PackedStringArray out;
	if (list_dir_begin() != OK) {
		return out;
	}
	for (String name = get_next(); !name.is_empty(); name = get_next()) {
		if (current_is_dir() == p_directories) {
			out.push_back(name);
		}
	}
	out.sort();
	return out;
}

PackedStringArray DirAccess::get_files() {
	return _get_contents(false);
}

PackedStringArray DirAccess::get_files_at(const String &p_path) {
	Ref<DirAccess> da = open(p_path);
	ERR_FAIL_COND_V_MSG(da.is_null(), PackedStringArray(), "Couldn't open directory at path \"" + p_path + "\".");
	return da->get_files();
}

PackedStringArray DirAccess::get_directories() {
	return _get_contents(true);
}

PackedStringArray DirAccess::get_directories_at(const String &p_path) {
	Ref<DirAccess> da = open(p_path);
	ERR_FAIL_COND_V_MSG(da.is_null(), PackedStringArray(), "Couldn't open directory at path \"" + p_path + "\".");
	return da->get_directories();
}

// The current folder changes only once the target is known to exist, so a failed call leaves the
// object where it was. A listing already begun keeps its old entries.
Error DirAccess::change_dir(const String &p_to_dir) {
	const std::string target = _resolve(p_to_dir);
	if (target.empty() || !stat_is_dir(target)) {
		return ERR_INVALID_PARAMETER;
	}
	_current_absolute = target;
	return OK;
}

// Expresses the absolute folder in the terms of the root it was opened under. _full_path builds on
// this form when completing relative names.
String DirAccess::get_current_dir(bool /*p_include_drive*/) const {
	switch (_root_kind) {
		case ROOT_RESOURCES:
			return standin::path_in_scheme(_current_absolute, standin::get_res_root(), "res://");
		case ROOT_USERDATA:
			return standin::path_in_scheme(_current_absolute, standin::get_user_root(), "user://");
		default:
			return String::utf8(_current_absolute.c_str());
	}
}

// Creates one level only; the parent must already exist.
Error DirAccess::make_dir(const String &p_path) {
	const std::string target = _resolve(p_path);
	if (target.empty() || standin::is_read_only_path(target)) {
		return ERR_CANT_CREATE;
	}
	if (mkdir(target.c_str(), 0755) == 0) {
		return OK;
	}
	// EEXIST is also reported when a file, not a folder, has that name.
	return errno == EEXIST ? ERR_ALREADY_EXISTS : ERR_CANT_CREATE;
}

// The temporary object only lends its method, since a full path is used without reference to a
// current folder.
Error DirAccess::make_dir_absolute(const String &p_path) {
	Ref<DirAccess> da;
	da.instantiate();
	return da->make_dir(p_path);
}

Error DirAccess::make_dir_recursive(const String &p_path) {
	if (p_path.is_empty()) {
		return OK;
	}
	const String full = _full_path(p_path);
	String base;
	if (full.begins_with("res://")) {
		base = "res://";
	} else if (full.begins_with("user://")) {
		base = "user://";
	} else if (full.begins_with("/")) {
		base = "/";
	} else {
		ERR_FAIL_V(ERR_INVALID_PARAMETER);
	}
	// The root prefix is cut off before simplifying, which keeps its slashes intact. Steps such as
	// "a/../b" collapse to "b", so no folder is made for the part that cancels out.
	const PackedStringArray parts = full.substr(base.length()).simplify_path().split("/");
	String current = base;
	for (int64_t i = 0; i < parts.size(); i++) {
		if (parts[i].is_empty()) {
			continue;
		}
		current = current.path_join(parts[i]);
		const Error err = make_dir(current);
		// An existing level is normal here and the walk goes on.
		if (err != OK && err != ERR_ALREADY_EXISTS) {
			ERR_FAIL_V_MSG(err, "Could not create directory: '" + current + "'.");
		}
	}
	return OK;
}

Error DirAccess::make_dir_recursive_absolute(const String &p_path) {
	Ref<DirAccess> da;
	da.instantiate();
	return da->make_dir_recursive(p_path);
}

bool DirAccess::file_exists(const String &p_path) {
	const std::string target = _resolve(p_path);
	return !target.empty() && stat_is_file(target);
}

bool DirAccess::dir_exists(const String &p_path) {
	const std::string target = _resolve(p_path);
	return !target.empty() && stat_is_dir(target);
}

// Resolves the path directly, without the current folder that dir_exists takes into account.
bool DirAccess::dir_exists_absolute(const String &p_path) {
	const std::string target = standin::globalize_path(p_path);
	return !target.empty() && stat_is_dir(target);
}

uint64_t DirAccess::get_space_left() {
	struct statvfs vfs = {};
	if (statvfs(_current_absolute.c_str(), &vfs) != 0) {
		return 0;
	}
	// Counts the blocks open to ordinary users, not those reserved for root, times the fragment
	// size: 1000 blocks of 4096 bytes give 4096000. A failed query gives 0.
	return uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize);
}

// Opens both ends through FileAccess, so its rules for packed sources and read-only targets apply.
// The source is opened first, so a missing one does not leave the target truncated.
Error DirAccess::copy(const String &p_from, const String &p_to, int32_t p_chmod_flags) {
	const std::string from = _resolve(p_from);
	const std::string to = _resolve(p_to);
	Ref<FileAccess> source = FileAccess::open(String::utf8(from.c_str()), FileAccess::READ);
	ERR_FAIL_COND_V_MSG(source.is_null(), FileAccess::get_open_error(), "Failed to open '" + p_from + "'.");
	Ref<FileAccess> target = FileAccess::open(String::utf8(to.c_str()), FileAccess::WRITE);
	ERR_FAIL_COND_V_MSG(target.is_null(), FileAccess::get_open_error(), "Failed to open '" + p_to + "'.");
	while (true) {
		const PackedByteArray chunk = source->get_buffer(65536);
		target->store_buffer(chunk);
		// A short chunk marks the end. 70000 bytes arrive as 65536 and 4464; exactly 65536 bytes
		// need a second, empty read, which stores nothing.
		if (chunk.size() < 65536) {
			break;
		}
	}
	// Closing writes out the buffered bytes before the function returns.
	target->close();
	// -1 leaves the permissions as they are.
	if (p_chmod_flags != -1) {
		chmod(to.c_str(), mode_t(p_chmod_flags));
	}
	return OK;
}

Error DirAccess::copy_absolute(const String &p_from, const String &p_to, int32_t p_chmod_flags) {
	Ref<DirAccess> da;
	da.instantiate();
	return da->copy(p_from, p_to, p_chmod_flags);
}

Error DirAccess::rename(const String &p_from, const String &p_to) {
	const std::string from = _resolve(p_from);
	const std::string to = _resolve(p_to);
	// Both ends are checked, because a rename changes the folder it takes from as well as the one
	// it moves to.
	if (from.empty() || to.empty() || standin::is_read_only_path(from) || standin::is_read_only_path(to)) {
		return FAILED;
	}
	// The std prefix is needed, as a bare name would find the member function. An existing file at
	// the target is replaced, following POSIX.
	return std::rename(from.c_str(), to.c_str()) == 0 ? OK : FAILED;
}

Error DirAccess::rename_absolute(const String &p_from, const String &p_to) {
	Ref<DirAccess> da;
	da.instantiate();
	return da->rename(p_from, p_to);
}

Error DirAccess::remove(const String &p_path) {
	const std::string target = _resolve(p_path);
	struct stat st = {};
	// lstat looks at a link itself, so a link to a folder is taken as a link and unlinked while
	// its target stays.
	if (target.empty() || lstat(target.c_str(), &st) != 0 || standin::is_read_only_path(target)) {
		return FAILED;
	}
	// rmdir removes only an empty folder, so contents must be removed first.
	const int err = S_ISDIR(st.st_mode) ? rmdir(target.c_str()) : unlink(target.c_str());
	return err == 0 ? OK : FAILED;
}

Error DirAccess::remove_absolute(const String &p_path) {
	Ref<DirAccess> da;
	da.instantiate();
	return da->remove(p_path);
}

bool DirAccess::is_link(const String &p_path) {
	struct stat st = {};
	const std::string target = _resolve(p_path);
	// Uses lstat, since stat would follow the link and never report one.
	return !target.empty() && lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Both include flags are read in get_next, so a change during a listing affects the entries still
// to come.
void DirAccess::set_include_navigational(bool p_enable) {
	_include_navigational = p_enable;
}

bool DirAccess::get_include_navigational() const {
	return _include_navigational;
}

void DirAccess::set_include_hidden(bool p_enable) {
	_include_hidden = p_enable;
}

bool DirAccess::get_include_hidden() const {
	return _include_hidden;
}

bool DirAccess::is_case_sensitive(const String & /*p_path*/) const {
	return true;
}

void DirAccess::_bind_methods() {
	ClassDB::bind_static_method("DirAccess", D_METHOD("open", "path"), &DirAccess::open);
	ClassDB::bind_static_method("DirAccess", D_METHOD("get_open_error"), &DirAccess::get_open_error);
	ClassDB::bind_method(D_METHOD("list_dir_begin"), &DirAccess::list_dir_begin);
	ClassDB::bind_method(D_METHOD("get_next"), &DirAccess::get_next);
	ClassDB::bind_method(D_METHOD("current_is_dir"), &DirAccess::current_is_dir);
	ClassDB::bind_method(D_METHOD("list_dir_end"), &DirAccess::list_dir_end);
	ClassDB::bind_method(D_METHOD("get_files"), &DirAccess::get_files);
	ClassDB::bind_static_method("DirAccess", D_METHOD("get_files_at", "path"), &DirAccess::get_files_at);
	ClassDB::bind_method(D_METHOD("get_directories"), &DirAccess::get_directories);
	ClassDB::bind_static_method("DirAccess", D_METHOD("get_directories_at", "path"), &DirAccess::get_directories_at);
	ClassDB::bind_method(D_METHOD("change_dir", "to_dir"), &DirAccess::change_dir);
	ClassDB::bind_method(D_METHOD("get_current_dir", "include_drive"), &DirAccess::get_current_dir, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("make_dir", "path"), &DirAccess::make_dir);
	ClassDB::bind_static_method("DirAccess", D_METHOD("make_dir_absolute", "path"), &DirAccess::make_dir_absolute);
	ClassDB::bind_method(D_METHOD("make_dir_recursive", "path"), &DirAccess::make_dir_recursive);
	ClassDB::bind_static_method("DirAccess", D_METHOD("make_dir_recursive_absolute", "path"), &DirAccess::make_dir_recursive_absolute);
	ClassDB::bind_method(D_METHOD("file_exists", "path"), &DirAccess::file_exists);
	ClassDB::bind_method(D_METHOD("dir_exists", "path"), &DirAccess::dir_exists);
	ClassDB::bind_static_method("DirAccess", D_METHOD("dir_exists_absolute", "path"), &DirAccess::dir_exists_absolute);
	ClassDB::bind_method(D_METHOD("get_space_left"), &DirAccess::get_space_left);
	// The default of -1 means that a script's copy does not touch permissions unless it asks to.
	ClassDB::bind_method(D_METHOD("copy", "from", "to", "chmod_flags"), &DirAccess::copy, DEFVAL(-1));
	ClassDB::bind_static_method("DirAccess", D_METHOD("copy_absolute", "from", "to", "chmod_flags"), &DirAccess::copy_absolute, DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("rename", "from", "to"), &DirAccess::rename);
	ClassDB::bind_static_method("DirAccess", D_METHOD("rename_absolute", "from", "to"), &DirAccess::rename_absolute);
	ClassDB::bind_method(D_METHOD("remove", "path"), &DirAccess::remove);
	ClassDB::bind_static_method("DirAccess", D_METHOD("remove_absolute", "path"), &DirAccess::remove_absolute);
	ClassDB::bind_method(D_METHOD("is_link", "path"), &DirAccess::is_link);
	ClassDB::bind_method(D_METHOD("set_include_navigational", "enable"), &DirAccess::set_include_navigational);
	ClassDB::bind_method(D_METHOD("get_include_navigational"), &DirAccess::get_include_navigational);
	ClassDB::bind_method(D_METHOD("set_include_hidden", "enable"), &DirAccess::set_include_hidden);
	ClassDB::bind_method(D_METHOD("get_include_hidden"), &DirAccess::get_include_hidden);
	ClassDB::bind_method(D_METHOD("is_case_sensitive", "path"), &DirAccess::is_case_sensitive);
	// Properties refer to their setter and getter by name, so they come after those methods are
	// bound.
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "include_navigational"), "set_include_navigational", "get_include_navigational");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "include_hidden"), "set_include_hidden", "get_include_hidden");
}

} // namespace godot
