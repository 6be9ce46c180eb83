#pragma once

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/core/object.hpp>

#include <cstdint>

namespace godot {

// A node kept by reference from another node that does not own it (a sibling, a node elsewhere in the
// tree). The instance id is checked on every use, so a node freed meanwhile reads as null instead of
// through a stale pointer. An id is never given to a second object, so while it is live it still names
// the node that was set, and that node's pointer is returned without casting again.
template <class T>
class NodeRef {
public:
	NodeRef() = default;
	explicit NodeRef(T *p_node) { set(p_node); }

	void set(T *p_node) {
		node = p_node;
		id = p_node ? p_node->get_instance_id() : 0;
	}
	void clear() {
		node = nullptr;
		id = 0;
	}

	// The node while it lives, else null.
	T *get() const { return id && ObjectDB::get_instance(id) ? node : nullptr; }
	bool operator==(const T *p_node) const { return get() == p_node; }
	bool operator!=(const T *p_node) const { return get() != p_node; }

private:
	T *node = nullptr;
	uint64_t id = 0;
};

} // namespace godot
