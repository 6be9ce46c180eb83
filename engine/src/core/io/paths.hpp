#pragma once

// Mapping of the engine's virtual paths to folders on disk.

#include <godot_cpp/variant/string.hpp>

#include <string>

namespace standin {

// Roots are kept absolute and normalised, without a trailing slash. Also declared in the harness.
void set_res_root(const std::string &p_path);
std::string get_res_root();
void set_user_root(const std::string &p_path);
std::string get_user_root();

// "res://…" and "user://…" become paths under their roots, absolute paths pass through; ".." and "."
// are resolved lexically and never climb above a root. Relative paths stay relative. The result is UTF-8.
std::string globalize_path(const godot::String &p_path);
// The reverse for paths inside the res root ("res://…"); anything else comes back normalised as given.
godot::String localize_path(const std::string &p_absolute);
// A normalised absolute path in p_scheme's terms ("user://saves/a.cfg") when it lies in p_root, p_scheme
// alone for p_root itself; anything else comes back as given.
godot::String path_in_scheme(const std::string &p_absolute, const std::string &p_root, const char *p_scheme);

// Lexical normalisation of an absolute or relative POSIX path: "." and ".." resolved (".." at the root is
// dropped), repeated and trailing slashes removed.
std::string normalize_path(const std::string &p_path);

} // namespace standin
