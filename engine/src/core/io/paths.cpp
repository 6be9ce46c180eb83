#include "core/io/paths.hpp"

#include <standin/harness.hpp>

#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#ifndef STANDIN_DEFAULT_PROJECT_DIR
#define STANDIN_DEFAULT_PROJECT_DIR "."
#endif

namespace standin {

namespace {

// Guards both roots. It is not recursive, so code that holds it must use res_root() and
// user_root(), not the public getters.
std::mutex roots_mutex;

// A relative path is resolved against the current working directory; if that fails, it is
// normalised as given.
std::string absolute_root(const std::string &p_path) {
	std::error_code ec;
	std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(p_path), ec);
	if (ec) {
		path = std::filesystem::path(p_path);
	}
	return normalize_path(path.string());
}

std::string default_user_root() {
	std::error_code ec;
	std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
	if (ec) {
		temp = "/tmp";
	}
	return (temp / "godot_standin_user").string();
}

std::string &res_root() {
	static std::string root = absolute_root(STANDIN_DEFAULT_PROJECT_DIR);
	return root;
}

std::string &user_root() {
	static std::string root = absolute_root(default_user_root());
	return root;
}

std::string join_under(const std::string &p_root, const std::string &p_rest) {
	// Normalising the part below the root on its own keeps ".." from leaving the root.
	std::string rest = normalize_path("/" + p_rest);
	if (rest == "/") {
		return p_root;
	}
	return p_root == "/" ? rest : p_root + rest;
}

} // namespace

std::string normalize_path(const std::string &p_path) {
	const bool absolute = !p_path.empty() && p_path[0] == '/';
	std::vector<std::string> parts;
	size_t start = 0;
	while (start <= p_path.size()) {
		size_t end = p_path.find('/', start);
		if (end == std::string::npos) {
			end = p_path.size();
		}
		const std::string part = p_path.substr(start, end - start);
		if (part.empty() || part == ".") {
			// Nothing to add.
		} else if (part == "..") {
			// ".." removes the last named part but never an earlier "..", so "a/../../b" gives
			// "../b". Below a leading slash a surplus ".." is dropped.
			if (!parts.empty() && parts.back() != "..") {
				parts.pop_back();
			} else if (!absolute) {
				parts.push_back(part);
			}
		} else {
			parts.push_back(part);
		}
		start = end + 1;
	}
	std::string result = absolute ? "/" : "";
	for (size_t i = 0; i < parts.size(); i++) {
		if (i > 0) {
			result += "/";
		}
		result += parts[i];
	}
	// Only relative paths can end up empty, as "a/.." does.
	if (result.empty()) {
		result = ".";
	}
	return result;
}

void set_res_root(const std::string &p_path) {
	std::lock_guard<std::mutex> lock(roots_mutex);
	res_root() = absolute_root(p_path);
}

std::string get_res_root() {
	std::lock_guard<std::mutex> lock(roots_mutex);
	return res_root();
}

void set_user_root(const std::string &p_path) {
	std::lock_guard<std::mutex> lock(roots_mutex);
	user_root() = absolute_root(p_path);
}

std::string get_user_root() {
	std::lock_guard<std::mutex> lock(roots_mutex);
	return user_root();
}

std::string globalize_path(const godot::String &p_path) {
	const std::string path = p_path.utf8().get_data();
	static const std::string RES = "res://";
	static const std::string USER = "user://";
	if (path.compare(0, RES.size(), RES) == 0) {
		return join_under(get_res_root(), path.substr(RES.size()));
	}
	if (path.compare(0, USER.size(), USER) == 0) {
		return join_under(get_user_root(), path.substr(USER.size()));
	}
	// normalize_path would turn an empty path into ".".
	if (path.empty()) {
		return path;
	}
	return normalize_path(path);
}

godot::String localize_path(const std::string &p_absolute) {
	return path_in_scheme(normalize_path(p_absolute), get_res_root(), "res://");
}

godot::String path_in_scheme(const std::string &p_absolute, const std::string &p_root, const char *p_scheme) {
	if (p_absolute == p_root) {
		return godot::String(p_scheme);
	}
	// The closing slash keeps "/game2/x" from matching the root "/game"; the root "/" already ends
	// in one.
	const std::string prefix = p_root == "/" ? p_root : p_root + "/";
	if (p_absolute.compare(0, prefix.size(), prefix) == 0) {
		return godot::String(p_scheme) + godot::String::utf8(p_absolute.c_str() + prefix.size());
	}
	return godot::String::utf8(p_absolute.c_str());
}

} // namespace standin
