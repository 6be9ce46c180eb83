#pragma once

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/core/object.hpp>

#include <cstdint>

using namespace godot;

// A node kept by reference from another node that does not own it (a sibling, a node elsewhere in the
// tree). Only the instance id is kept and checked on every use, so a node freed meanwhile reads as null
// instead of through a stale pointer.
template <class T>
class NodeRef {
public:
	NodeRef() = default;
	explicit NodeRef(T *p_node) { set(p_node); }

	void set(T *p_node) { id = p_node ? p_node->get_instance_id() : 0; }
	void clear() { id = 0; }

	// The node while it lives, else null.
	T *get() const { return id ? Object::cast_to<T>(ObjectDB::get_instance(id)) : nullptr; }
	bool operator==(const T *p_node) const { return get() == p_node; }
	bool operator!=(const T *p_node) const { return get() != p_node; }

private:
	uint64_t id = 0;
};
