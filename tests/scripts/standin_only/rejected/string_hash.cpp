// expect: hash
// The binding layer hashes StringName for unordered maps, not String.
#include <godot_cpp/variant/string.hpp>

#include <unordered_map>

int lookup(const godot::String &p_key) {
	std::unordered_map<godot::String, int> table;
	return table[p_key];
}
