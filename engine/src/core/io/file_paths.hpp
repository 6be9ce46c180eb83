#pragma once

// Where a path of the file classes lands on disk, and whether the game may change it there.

#include <godot_cpp/variant/string.hpp>

#include "core/io/paths.hpp"

#include <string>

namespace standin {

inline bool is_inside(const std::string &p_path, const std::string &p_root) {
	if (p_path == p_root) {
		return true;
	}
	const std::string prefix = p_root == "/" ? p_root : p_root + "/";
	return p_path.compare(0, prefix.size(), prefix) == 0;
}

// The game's folder is read-only, as it is inside an exported game; the user folder and the rest of the
// file system are not.
inline bool is_read_only_path(const std::string &p_absolute) {
	if (is_inside(p_absolute, get_user_root())) {
		return false;
	}
	return is_inside(p_absolute, get_res_root());
}

} // namespace standin
