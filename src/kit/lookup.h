#pragma once

// How a node finds its neighbours in the scene, and how it tells the director something. A neighbour is
// looked up by name in one of the scopes below and cast to its class; a missing neighbour, or one of
// another class under that name, is a normal state: every lookup gives null for it.

#include "kit/node_ref.h"

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_cpp/variant/node_path.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>

namespace godot {

// Where a node looks for a neighbour of a given name.
enum class Lookup {
	// The child of that name (or path) of the node's parent.
	SIBLING,
	// The child of that name of the node's grandparent: the neighbours of a node placed inside a group.
	BESIDE_PARENT,
	// The parent's child of that name, else the first node of that name among all descendants of the
	// parent, owned or not.
	BELOW_PARENT,
	// The first node of that name among all descendants of the tree's root, owned or not.
	FROM_ROOT,
	// The same search from the tree's current scene, or from its root when there is no current scene.
	CURRENT_SCENE,
	// The child of that name of the node itself, else of its parent, its grandparent and so on up to the
	// root; a child of another class is passed over.
	ON_ANCESTORS,
};

// A lookup made every frame passes a path built once.
template <class T>
T *find_sibling(const Node *p_node, const NodePath &p_path) {
	Node *parent = p_node ? p_node->get_parent() : nullptr;
	return parent ? Object::cast_to<T>(parent->get_node_or_null(p_path)) : nullptr;
}

template <class T>
T *find_beside_parent(const Node *p_node, const NodePath &p_path) {
	Node *parent = p_node ? p_node->get_parent() : nullptr;
	return parent ? find_sibling<T>(parent, p_path) : nullptr;
}

// A child of another class sends the search below the parent.
template <class T>
T *find_below_parent(const Node *p_node, const NodePath &p_name) {
	Node *parent = p_node ? p_node->get_parent() : nullptr;
	if (!parent) {
		return nullptr;
	}
	if (T *child = Object::cast_to<T>(parent->get_node_or_null(p_name))) {
		return child;
	}
	return Object::cast_to<T>(parent->find_child(String(p_name), true, false));
}

// Null outside a tree. A first match of another class counts as missing.
template <class T>
T *find_from_root(const Node *p_node, const String &p_name) {
	if (!p_node || !p_node->is_inside_tree()) {
		return nullptr;
	}
	Window *root = p_node->get_tree()->get_root();
	return root ? Object::cast_to<T>(root->find_child(p_name, true, false)) : nullptr;
}

// The node the CURRENT_SCENE search starts from; null without a tree.
Node *current_scene_root(const Node *p_node);

template <class T>
T *find_in_current_scene(const Node *p_node, const String &p_name) {
	Node *root = current_scene_root(p_node);
	return root ? Object::cast_to<T>(root->find_child(p_name, true, false)) : nullptr;
}

template <class T>
T *find_on_ancestors(const Node *p_node, const NodePath &p_path) {
	for (const Node *node = p_node; node; node = node->get_parent()) {
		if (T *found = Object::cast_to<T>(node->get_node_or_null(p_path))) {
			return found;
		}
	}
	return nullptr;
}

template <class T>
T *find_neighbour(const Node *p_node, const char *p_name, Lookup p_lookup) {
	switch (p_lookup) {
		case Lookup::SIBLING:
			return find_sibling<T>(p_node, p_name);
		case Lookup::BESIDE_PARENT:
			return find_beside_parent<T>(p_node, p_name);
		case Lookup::BELOW_PARENT:
			return find_below_parent<T>(p_node, p_name);
		case Lookup::FROM_ROOT:
			return find_from_root<T>(p_node, p_name);
		case Lookup::CURRENT_SCENE:
			return find_in_current_scene<T>(p_node, p_name);
		case Lookup::ON_ANCESTORS:
			return find_on_ancestors<T>(p_node, p_name);
	}
	return nullptr;
}

// The node held in r_ref while it lives; otherwise p_find() is asked again and its answer is held. For the
// neighbours a class looks up every frame until found and then keeps: one freed later is looked for again.
template <class T, class F>
T *keep_or_find(NodeRef<T> &r_ref, F p_find) {
	T *node = r_ref.get();
	if (!node) {
		node = p_find();
		r_ref.set(node);
	}
	return node;
}

template <class T>
T *keep_neighbour(NodeRef<T> &r_ref, const Node *p_node, const char *p_name, Lookup p_lookup) {
	return keep_or_find(r_ref, [p_node, p_name, p_lookup]() { return find_neighbour<T>(p_node, p_name, p_lookup); });
}

// Calls p_method by name on p_target when it exists and has the method; true when p_target exists.
template <class... Args>
bool call_if_present(Node *p_target, const char *p_method, const Args &...p_args) {
	if (!p_target) {
		return false;
	}
	const StringName method(p_method);
	if (p_target->has_method(method)) {
		p_target->call(method, p_args...);
	}
	return true;
}

// Shows p_text on the hint line of the director ("GameDirector", found by p_lookup) for p_seconds; true
// when there is a director. The game's own text arrives as String::utf8: a plain C string would be read
// as Latin-1.
bool flash_hint(const Node *p_node, const String &p_text, float p_seconds, Lookup p_lookup);
bool flash_hint(const Node *p_node, const char *p_text, float p_seconds, Lookup p_lookup) = delete;

} // namespace godot
