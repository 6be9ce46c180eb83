/*
 * Parses a path into node names, the subnames after the first colon and an absolute flag, and
 * joins these parts back into text. The parser works on locals and fills the members at the end,
 * so an empty or rejected path leaves them at their defaults. The other constructors convert to
 * String and use the same parser.
 */
#include <godot_cpp/variant/node_path.hpp>

#include <godot_cpp/core/error_macros.hpp>

namespace godot {

NodePath::NodePath(const String &p_from) {
	if (p_from.is_empty()) {
		return;
	}
	String path = p_from;
	std::vector<StringName> subnames;
	const bool absolute = path[0] == '/';

	// Subnames are split off before the names, so a slash after the first colon belongs to a
	// subname: "A:b/c" gives name A and subname b/c.
	int64_t subname_pos = path.find(":");
	if (subname_pos != -1) {
		int64_t from = subname_pos + 1;
		// Runs one step past the last character so that the final piece, which has no separator
		// after it, is stored too.
		for (int64_t i = from; i <= path.length(); i++) {
			if (i == path.length() || path[i] == ':') {
				String piece = path.substr(from, i - from);
				if (piece.is_empty()) {
					// A trailing ":" is allowed; an empty subname in the middle is not.
					if (i == path.length()) {
						continue;
					}
					ERR_FAIL_MSG("Invalid NodePath '" + p_from + "'.");
				}
				subnames.push_back(StringName(piece));
				from = i + 1;
			}
		}
		path = path.substr(0, subname_pos);
	}

	std::vector<StringName> names;
	int64_t from = absolute ? 1 : 0;
	for (int64_t i = from; i <= path.length(); i++) {
		if (i == path.length() || path[i] == '/') {
			// Empty pieces ("A//B", a trailing "/") are skipped.
			if (i > from) {
				names.push_back(StringName(path.substr(from, i - from)));
			}
			from = i + 1;
		}
	}

	// A lone ":" ends here as an empty path, while "/" goes on because it is absolute.
	if (names.empty() && !absolute && subnames.empty()) {
		return;
	}
	_names = std::move(names);
	_subnames = std::move(subnames);
	_absolute = absolute;
	_empty = false;
}

NodePath::NodePath(const char *p_from)
		: NodePath(String(p_from)) {
}

NodePath::NodePath(const char32_t *p_from)
		: NodePath(String(p_from)) {
}

String NodePath::_to_string() const {
	if (_empty) {
		return String();
	}
	// Rebuilt from the parts, so the text can differ from the input: "A//B/" prints as "A/B".
	String ret = _absolute ? String("/") : String();
	for (size_t i = 0; i < _names.size(); i++) {
		if (i > 0) {
			ret += U'/';
		}
		ret += String(_names[i]);
	}
	for (const StringName &subname : _subnames) {
		ret += U':';
		ret += String(subname);
	}
	return ret;
}

StringName NodePath::get_name(int64_t p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, get_name_count(), StringName());
	return _names[size_t(p_idx)];
}

StringName NodePath::get_subname(int64_t p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, get_subname_count(), StringName());
	return _subnames[size_t(p_idx)];
}

StringName NodePath::get_concatenated_names() const {
	String ret = _absolute ? String("/") : String();
	for (size_t i = 0; i < _names.size(); i++) {
		if (i > 0) {
			ret += U'/';
		}
		ret += String(_names[i]);
	}
	return StringName(ret);
}

StringName NodePath::get_concatenated_subnames() const {
	String ret;
	for (size_t i = 0; i < _subnames.size(); i++) {
		if (i > 0) {
			// Colons go between subnames, not in front: "A:b:c" gives "b:c".
			ret += U':';
		}
		ret += String(_subnames[i]);
	}
	return StringName(ret);
}

// "A/B:c" becomes ":A/B:c": the node names turn into one leading subname.
NodePath NodePath::get_as_property_path() const {
	if (_names.empty()) {
		return *this;
	}
	String initial = String(get_concatenated_names());
	// Drops the leading slash, as the result is not absolute: "/A/B:c" becomes ":A/B:c".
	if (_absolute) {
		initial = initial.substr(1);
	}
	NodePath ret;
	ret._subnames.push_back(StringName(initial));
	ret._subnames.insert(ret._subnames.end(), _subnames.begin(), _subnames.end());
	ret._empty = false;
	return ret;
}

int64_t NodePath::hash() const {
	// Unsigned, so overflow wraps. Names and subnames feed one sequence, so "A/b" and "A:b" share
	// a hash and equality has to tell them apart.
	uint32_t h = _absolute ? 1 : 0;
	for (const StringName &name : _names) {
		h = h * 31 + uint32_t(name.hash());
	}
	for (const StringName &subname : _subnames) {
		h = h * 31 + uint32_t(subname.hash());
	}
	return int64_t(h);
}

bool NodePath::operator==(const NodePath &p_path) const {
	return _empty == p_path._empty && _absolute == p_path._absolute && _names == p_path._names && _subnames == p_path._subnames;
}

} // namespace godot
