/*
 * Keeps a path already split into node names and property subnames, with separate flags for
 * absolute and empty. Name counts come straight from the two lists, while is_empty() reads its own
 * flag, so code that changes the lists must keep the flags in step. Moves reset the source's flags
 * for the same reason.
 */
#pragma once

#include <godot_cpp/core/defs.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace godot {

// "A/B/C:sub:name": node names separated by "/", a leading "/" for absolute paths, property subnames after ":".
class NodePath {
	friend class String;

	std::vector<StringName> _names;
	std::vector<StringName> _subnames;
	bool _absolute = false;
	// "/" alone is an absolute path without names, not an empty one.
	bool _empty = true;

	String _to_string() const;

public:
	NodePath() = default;
	NodePath(const NodePath &p_from) = default;
	NodePath &operator=(const NodePath &p_from) = default;
	// The source is left empty, as a default path.
	NodePath(NodePath &&p_from) noexcept
			: _names(std::move(p_from._names)), _subnames(std::move(p_from._subnames)), _absolute(p_from._absolute), _empty(p_from._empty) {
		// The vectors are empty after being moved from, but the flags were only copied and need
		// resetting.
		p_from._absolute = false;
		p_from._empty = true;
	}
	NodePath &operator=(NodePath &&p_from) noexcept {
		// Without this check, a self-move would wipe the path in the clears below.
		if (this != &p_from) {
			_names = std::move(p_from._names);
			_subnames = std::move(p_from._subnames);
			_absolute = p_from._absolute;
			_empty = p_from._empty;
			// Move assignment need not leave a vector empty, unlike move construction, so the
			// source is cleared explicitly.
			p_from._names.clear();
			p_from._subnames.clear();
			p_from._absolute = false;
			p_from._empty = true;
		}
		return *this;
	}
	NodePath(const String &p_from);
	NodePath(const char *p_from);
	NodePath(const char32_t *p_from);

	bool is_absolute() const { return _absolute; }
	bool is_empty() const { return _empty; }
	int64_t get_name_count() const { return int64_t(_names.size()); }
	StringName get_name(int64_t p_idx) const;
	int64_t get_subname_count() const { return int64_t(_subnames.size()); }
	StringName get_subname(int64_t p_idx) const;
	StringName get_concatenated_names() const;
	StringName get_concatenated_subnames() const;
	NodePath get_as_property_path() const;
	int64_t hash() const;

	bool operator==(const NodePath &p_path) const;
	bool operator!=(const NodePath &p_path) const { return !(*this == p_path); }
};

} // namespace godot

#ifdef STANDIN_ENGINE_SIDE
template <>
struct std::hash<godot::NodePath> {
	// Only the low 32 bits of the hash count, and a negative hash is not sign-extended: -1 gives
	// 4294967295.
	size_t operator()(const godot::NodePath &p_path) const { return size_t(uint32_t(p_path.hash())); }
};
#endif
