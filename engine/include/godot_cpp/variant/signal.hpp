/*
 * Identifies a signal by an object id and a signal name, and connects Callables to it. Copies
 * share no state of their own, and two are equal when both id and name match.
 */
#pragma once

#include <godot_cpp/variant/string_name.hpp>

#include <cstdint>

namespace godot {

class Object;
class Variant;
class Callable;

class Signal {
	uint64_t _object_id = 0;
	StringName _name;

public:
	Signal() = default;
	Signal(Object *p_object, const StringName &p_name);
	Object *get_object() const;
	uint64_t get_object_id() const { return _object_id; }
	StringName get_name() const { return _name; }
	// Looks at the id alone; the name is ignored.
	bool is_null() const { return _object_id == 0; }
	int64_t connect(const Callable &p_callable, int64_t p_flags = 0);
	void disconnect(const Callable &p_callable);
	bool is_connected(const Callable &p_callable) const;
	bool operator==(const Signal &p_other) const { return _object_id == p_other._object_id && _name == p_other._name; }
	bool operator!=(const Signal &p_other) const { return !(*this == p_other); }
};

} // namespace godot
