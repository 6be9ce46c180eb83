/*
 * Keeps nodes in parent-child trees and carries them through entering a tree, becoming ready and
 * leaving it. Public calls such as add_child() and remove_child() check their arguments and the
 * _blocked count, then hand over to unchecked helpers that edit the lists and start the recursive
 * passes. Entering runs parent first, while ready and exit run children first, so a node's
 * children are usable in its ready and exit handlers. Each parent holds three lists (internal
 * front, ordinary, internal back), and a child's _internal_mode says which one it is in. Owner
 * links, groups and processing flags sit beside this structure, and changes to groups, processing
 * or priority are reported to the SceneTree while the node is inside one.
 */
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/viewport.hpp>
#include <godot_cpp/classes/window.hpp>

#include "core/output.hpp"
#include "scene/main/scene_tree_internal.hpp"

#include <algorithm>
#include <atomic>
#include <functional>

namespace godot {

namespace {

// A function-local static is built on first use, so the counter works even if a node is named
// during static initialization. It starts at 1 and is atomic, so two threads cannot draw the same
// number.
std::atomic<uint64_t> &node_name_counter() {
	static std::atomic<uint64_t> counter{ 1 };
	return counter;
}

// Swaps characters that have a meaning in node paths or generated names for underscores, keeping
// the length: "a/b:c" becomes "a_b_c". Because '@' is replaced too, a name given through
// set_name() cannot imitate the "@Class@N" form that _validate_child_name() makes.
String sanitize_name(const String &p_name) {
	String s = p_name;
	static const char32_t bad[] = { '.', ':', '@', '/', '"', '%' };
	for (int i = 0; i < s.length(); i++) {
		for (char32_t b : bad) {
			if (s[i] == b) {
				s.set(i, '_');
			}
		}
	}
	return s;
}

// The engine's glob: '*' any run, '?' one character.
bool glob_match(const char32_t *p_pattern, const char32_t *p_text) {
	// An exhausted pattern matches only exhausted text, so the whole name has to match and not
	// just its beginning.
	if (*p_pattern == 0) {
		return *p_text == 0;
	}
	// A star either stands for nothing, and the rest of the pattern is tried here, or swallows one
	// character and stays in force. With "a*c" and "abbc", the star takes both b's before c
	// matches c. The check for the terminator stops it from reading past the end of the text.
	if (*p_pattern == '*') {
		return glob_match(p_pattern + 1, p_text) || (*p_text != 0 && glob_match(p_pattern, p_text + 1));
	}
	if (*p_text != 0 && (*p_pattern == '?' || *p_pattern == *p_text)) {
		return glob_match(p_pattern + 1, p_text + 1);
	}
	return false;
}

// A node-name pattern as the finders read it. One without wildcards is a plain name, compared as an
// interned name without making a text of every name on the way (games look nodes up this way every
// frame).
class NamePattern {
public:
	explicit NamePattern(const String &p_pattern)
			: _pattern(p_pattern), _plain(!p_pattern.contains("*") && !p_pattern.contains("?")) {
		// _exact is filled only for plain patterns; matches() does not read it otherwise.
		if (_plain) {
			_exact = StringName(p_pattern);
		}
	}

	bool matches(const StringName &p_name) const {
		if (_plain) {
			return p_name == _exact;
		}
		// The converted name is held in a local so that the pointer given to glob_match() stays
		// valid for the whole match.
		const String name = p_name;
		return glob_match(_pattern.ptr(), name.ptr());
	}

private:
	String _pattern;
	// Decided once in the constructor, so a search over many nodes does not scan the pattern for
	// wildcards again at each one.
	bool _plain = false;
	StringName _exact;
};

} // namespace

// Makes generated names start from 1 again. That branch of _validate_child_name() relies on the
// counter alone and does not look at the siblings, so a reset is for a moment when no parent that
// will gain children still holds generated names.
void _standin_reset_node_name_counter() {
	node_name_counter() = 1;
}

Node::Node() {}

Node::~Node() {
	// What this node owned must not keep pointing at it.
	for (Node *owned : _owned) {
		owned->_owner = nullptr;
	}
	// The owned nodes are not freed here, only unlinked; freeing follows the parent-child lists in
	// NOTIFICATION_PREDELETE. The last step takes this node off its own owner's list, so neither
	// side keeps a stale pointer.
	_owned.clear();
	_clean_up_owner();
}

bool Node::_overrides(Virtual p_virtual) const {
	// Asked on every PROCESS and PHYSICS_PROCESS; the first answer for the class is worked out aside.
	if (__builtin_expect(!_virtual_overrides_known, 0)) {
		auto learn = [this]() __attribute__((noinline)) {
			// Pairs each flag with the method name that ClassDB is asked about. A virtual missing
			// from this table would be reported as not overridden, and its callback would not run.
			static const std::pair<Virtual, const char *> names[] = {
				{ VIRTUAL_PROCESS, "_process" },
				{ VIRTUAL_PHYSICS_PROCESS, "_physics_process" },
				{ VIRTUAL_ENTER_TREE, "_enter_tree" },
				{ VIRTUAL_EXIT_TREE, "_exit_tree" },
				{ VIRTUAL_READY, "_ready" },
				{ VIRTUAL_INPUT, "_input" },
				{ VIRTUAL_UNHANDLED_INPUT, "_unhandled_input" },
				{ VIRTUAL_UNHANDLED_KEY_INPUT, "_unhandled_key_input" },
			};
			const StringName &cls = _get_class_namev();
			for (const auto &[bit, name] : names) {
				if (ClassDB::has_virtual_override(cls, name)) {
					_virtual_overrides |= bit;
				}
			}
			// Set after the loop, so that a class overriding nothing is remembered as well; a zero
			// _virtual_overrides alone could not tell "none" from "not asked yet".
			_virtual_overrides_known = true;
		};
		learn();
	}
	return (_virtual_overrides & p_virtual) != 0;
}

// These empty bodies are the defaults for classes that override nothing. The dispatch code asks
// _overrides() first, so a per-frame notification costs such a class no virtual call.
void Node::_process(double) {}
void Node::_physics_process(double) {}
void Node::_enter_tree() {}
void Node::_exit_tree() {}
void Node::_ready() {}
void Node::_input(const Ref<InputEvent> &) {}
void Node::_unhandled_input(const Ref<InputEvent> &) {}
void Node::_unhandled_key_input(const Ref<InputEvent> &) {}

void Node::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_PROCESS: {
			if (_overrides(VIRTUAL_PROCESS)) {
				_process(get_process_delta_time());
			}
		} break;
		case NOTIFICATION_PHYSICS_PROCESS: {
			if (_overrides(VIRTUAL_PHYSICS_PROCESS)) {
				_physics_process(get_physics_process_delta_time());
			}
		} break;
		// An overridden callback switches on its own processing flag here. This comes before
		// _ready(), so a _ready() that calls set_process(false) has the last word.
		case NOTIFICATION_READY: {
			if (_overrides(VIRTUAL_INPUT)) {
				set_process_input(true);
			}
			if (_overrides(VIRTUAL_UNHANDLED_INPUT)) {
				set_process_unhandled_input(true);
			}
			if (_overrides(VIRTUAL_UNHANDLED_KEY_INPUT)) {
				set_process_unhandled_key_input(true);
			}
			if (_overrides(VIRTUAL_PROCESS)) {
				set_process(true);
			}
			if (_overrides(VIRTUAL_PHYSICS_PROCESS)) {
				set_physics_process(true);
			}
			if (_overrides(VIRTUAL_READY)) {
				_ready();
			}
		} break;
		case NOTIFICATION_PREDELETE: {
			// Leaving the parent first runs the exit pass over the whole subtree while its nodes
			// are still alive, and takes this node off the parent's list before its memory goes.
			if (_parent) {
				_parent->remove_child(this);
			}
			// Free the children as the engine does: last one first, each leaving the tree whole.
			while (!_children.empty() || !_internal_front.empty() || !_internal_back.empty()) {
				// The list is chosen afresh on each round: internal back, then ordinary, then
				// internal front. remove_child() shortens it, which is what ends the loop, and it
				// also clears the child's _parent, so the child's own PREDELETE does not try to
				// detach itself again.
				std::vector<Node *> &list = !_internal_back.empty() ? _internal_back : (!_children.empty() ? _children : _internal_front);
				Node *child = list.back();
				remove_child(child);
				memdelete(child);
			}
		} break;
		default:
			break;
	}
}

// Picks the list by the child's _internal_mode, so the mode has to be set before the child is
// inserted and must not change while it has a parent; otherwise later searches would look in the
// wrong list.
std::vector<Node *> &Node::_list_of(Node *p_child) {
	switch (p_child->_internal_mode) {
		case INTERNAL_MODE_FRONT:
			return _internal_front;
		case INTERNAL_MODE_BACK:
			return _internal_back;
		default:
			return _children;
	}
}

// Moves the node and its subtree between trees: it leaves the old one completely before entering
// the new one. Passing null only leaves, and passing the current tree does nothing.
void Node::_set_tree(SceneTree *p_tree) {
	SceneTree *old = _tree;
	if (old == p_tree) {
		return;
	}
	if (old) {
		_propagate_exit_tree();
	}
	if (p_tree) {
		// Set here because a node without a parent has nowhere to take the tree from;
		// _propagate_enter_tree() copies it from the parent for the others.
		_tree = p_tree;
		_propagate_enter_tree();
		// If the parent has not begun its own ready pass, that pass will reach this node later, so
		// starting it here would break the order. A child added to a parent already past that
		// point has to be made ready now.
		if (!_parent || _parent->_ready_notified) {
			_propagate_ready();
		}
	}
}

void Node::_propagate_enter_tree() {
	// The node may have a new parent, so the ancestor that supplied its inherited process mode has
	// to be looked up again.
	_process_mode_source_known = false;
	if (_parent) {
		_tree = _parent->_tree;
	}
	// The tree learns of the node before any handler runs, so handlers already find it registered.
	standin::SceneTreeInternal::node_entered(_tree, this);
	notification(NOTIFICATION_ENTER_TREE);
	if (_overrides(VIRTUAL_ENTER_TREE)) {
		_enter_tree();
	}
	emit_signal("tree_entered");
	// From here until the matching decrement, add_child(), remove_child() and move_child() on this
	// node fail, which keeps the lists steady during the walk. It is a count and not a flag
	// because these phases can nest.
	_blocked++;
	std::vector<Node *> all;
	all.insert(all.end(), _internal_front.begin(), _internal_front.end());
	all.insert(all.end(), _children.begin(), _children.end());
	all.insert(all.end(), _internal_back.begin(), _internal_back.end());
	for (Node *child : all) {
		// A child that this node's own enter handlers added has already entered through
		// _add_child_nocheck(); the test keeps it from entering twice.
		if (!child->_tree) {
			child->_propagate_enter_tree();
		}
	}
	_blocked--;
}

// Makes the children ready before the node itself, in the order internal front, ordinary, internal
// back. For a parent P with children A and B, READY arrives at A, then B, then P.
void Node::_propagate_ready() {
	// Raised before the children are visited, so that a child added later, for example from this
	// node's _ready(), is made ready at once by _set_tree() and does not wait for a pass that is
	// already over.
	_ready_notified = true;
	_blocked++;
	std::vector<Node *> all;
	all.insert(all.end(), _internal_front.begin(), _internal_front.end());
	all.insert(all.end(), _children.begin(), _children.end());
	all.insert(all.end(), _internal_back.begin(), _internal_back.end());
	for (Node *child : all) {
		// Handlers of earlier siblings may have changed the tree since the list was copied, so a
		// child is visited only if it still belongs here and is inside a tree.
		if (child->_parent == this && child->_tree) {
			child->_propagate_ready();
		}
	}
	_blocked--;
	notification(NOTIFICATION_POST_ENTER_TREE);
	// POST_ENTER_TREE is sent on each entry, but READY only while _ready_first is set. Clearing it
	// first means that a node removed and added again does not become ready a second time.
	if (_ready_first) {
		_ready_first = false;
		notification(NOTIFICATION_READY);
		emit_signal("ready");
	}
}

// Takes the subtree out in the reverse of the entering order: last child first, and children
// before their parent. Each node's _tree stays set through its exit handlers, so they can still
// use the tree.
void Node::_propagate_exit_tree() {
	_blocked++;
	std::vector<Node *> all;
	all.insert(all.end(), _internal_front.begin(), _internal_front.end());
	all.insert(all.end(), _children.begin(), _children.end());
	all.insert(all.end(), _internal_back.begin(), _internal_back.end());
	for (auto it = all.rbegin(); it != all.rend(); ++it) {
		if ((*it)->_tree) {
			(*it)->_propagate_exit_tree();
		}
	}
	_blocked--;
	if (_overrides(VIRTUAL_EXIT_TREE)) {
		_exit_tree();
	}
	emit_signal("tree_exiting");
	// The second argument reverses the order through the class hierarchy, so a derived class
	// cleans up before its base does.
	notification(NOTIFICATION_EXIT_TREE, true);
	standin::SceneTreeInternal::node_exited(_tree, this);
	// Cleared only after node_exited() has used it. "tree_exited" therefore fires with the node
	// already outside, while "tree_exiting" fires with it still inside.
	_tree = nullptr;
	_ready_notified = false;
	emit_signal("tree_exited");
}

// Looks through all three lists, because names are shared between internal and ordinary children.
// p_except lets a node that is already a child be checked without clashing with itself.
bool Node::_has_child_named(const StringName &p_name, const Node *p_except) const {
	for (const std::vector<Node *> *list : { &_internal_front, &_children, &_internal_back }) {
		for (const Node *c : *list) {
			if (c != p_except && c->_name == p_name) {
				return true;
			}
		}
	}
	return false;
}

Node *Node::_get_child_by_name(const StringName &p_name) const {
	for (const std::vector<Node *> *list : { &_internal_front, &_children, &_internal_back }) {
		for (Node *c : *list) {
			if (c->_name == p_name) {
				return c;
			}
		}
	}
	return nullptr;
}

StringName Node::_validate_child_name(Node *p_child, bool p_force_readable) const {
	StringName name = p_child->_name;
	// A name that is set and not taken is kept as it is, whichever naming style was asked for.
	if (name != StringName() && !_has_child_named(name, p_child)) {
		return name;
	}
	// The quick form is unique through the counter, so it needs no search among siblings: the
	// first clashing or unnamed Node3D becomes "@Node3D@1".
	if (!p_force_readable) {
		return StringName(String("@") + String(p_child->_get_class_namev()) + "@" + itos(int64_t(node_name_counter().fetch_add(1))));
	}
	// Readable form: "Name", "Name2", "Name3", counting on from a trailing number.
	String base = name == StringName() ? String(p_child->_get_class_namev()) : String(name);
	if (!_has_child_named(StringName(base), p_child)) {
		return StringName(base);
	}
	// Splits off the trailing digits to count on from them. With "Enemy9" taken, the stem is
	// "Enemy" and the first candidate "Enemy10"; with "Enemy" taken, the number starts at 1, so
	// the first candidate is "Enemy2". Leading zeros are lost: "Door007" leads to "Door8".
	int digits = 0;
	while (digits < base.length() && base[base.length() - 1 - digits] >= '0' && base[base.length() - 1 - digits] <= '9') {
		digits++;
	}
	String stem = base.substr(0, base.length() - digits);
	int64_t number = digits > 0 ? base.substr(base.length() - digits).to_int() : 1;
	while (true) {
		number++;
		String candidate = stem + itos(number);
		if (!_has_child_named(StringName(candidate), p_child)) {
			return StringName(candidate);
		}
	}
}

// Links a child that the caller has already checked and named. The mode is stored before
// _list_of() reads it, and the parent before the child enters the tree, since entering copies the
// tree from the parent.
void Node::_add_child_nocheck(Node *p_child, const StringName &p_name, InternalMode p_internal) {
	p_child->_name = p_name;
	p_child->_internal_mode = p_internal;
	p_child->_parent = this;
	_list_of(p_child).push_back(p_child);
	p_child->notification(NOTIFICATION_PARENTED);
	if (_tree) {
		p_child->_set_tree(_tree);
	}
	emit_signal("child_entered_tree", p_child);
	notification(NOTIFICATION_CHILD_ORDER_CHANGED);
}

void Node::add_child(Node *p_node, bool p_force_readable_name, InternalMode p_internal) {
	ERR_FAIL_NULL(p_node);
	ERR_FAIL_COND_MSG(p_node == this, String("Can't add child '") + String(p_node->_name) + "' to itself.");
	ERR_FAIL_COND_MSG(p_node->_parent, String("Can't add child '") + String(p_node->_name) + "' to '" + String(_name) + "', already has a parent '" + String(p_node->_parent->_name) + "'.");
	// Without this test a node could be placed under its own descendant, and the loops that follow
	// _parent upwards would not end.
	ERR_FAIL_COND_MSG(p_node->is_ancestor_of(this), String("Can't add child '") + String(p_node->_name) + "' to '" + String(_name) + "' as it would result in a cyclic dependency since '" + String(p_node->_name) + "' is already a parent of '" + String(_name) + "'.");
	// Comes before the name is chosen, so a refused call uses up no generated number.
	ERR_FAIL_COND_MSG(_blocked > 0, "Parent node is busy setting up children, add_child() failed. Consider using add_child.call_deferred(child) instead.");
	StringName name = _validate_child_name(p_node, p_force_readable_name);
	_add_child_nocheck(p_node, name, p_internal);
}

void Node::add_sibling(Node *p_sibling, bool p_force_readable_name) {
	ERR_FAIL_NULL(p_sibling);
	ERR_FAIL_NULL_MSG(_parent, "Can't add sibling to a node without a parent.");
	// The sibling takes this node's internal mode and so lands in the same list. It is appended at
	// the end first, which leaves this node's index unchanged for the move that follows.
	_parent->add_child(p_sibling, p_force_readable_name, _internal_mode);
	_parent->move_child(p_sibling, get_index() + 1);
}

// Unlinks a child that the caller has confirmed as its own. The exit pass runs while the child is
// still linked, so its handlers can reach the parent; UNPARENTED comes after the link is gone.
void Node::_remove_child_nocheck(Node *p_child) {
	// The leaving child's EXIT_TREE handlers find this node busy, as in the engine.
	_blocked++;
	if (p_child->_tree) {
		p_child->_propagate_exit_tree();
	}
	std::vector<Node *> &list = _list_of(p_child);
	list.erase(std::find(list.begin(), list.end(), p_child));
	p_child->_parent = nullptr;
	p_child->notification(NOTIFICATION_UNPARENTED);
	_blocked--;
	notification(NOTIFICATION_CHILD_ORDER_CHANGED);
	emit_signal("child_exiting_tree", p_child);
}

void Node::remove_child(Node *p_node) {
	ERR_FAIL_NULL(p_node);
	ERR_FAIL_COND_MSG(_blocked > 0, "Parent node is busy adding/removing children, remove_child() can't be called at this time. Consider using remove_child.call_deferred(child) instead.");
	ERR_FAIL_COND_MSG(p_node->_parent != this, String("Cannot remove child node '") + String(p_node->_name) + "' as it is not a child of this node.");
	_remove_child_nocheck(p_node);
	// Owners left behind in the old branch are cleared throughout the removed subtree.
	std::function<void(Node *)> clear_owners = [&](Node *p_n) {
		// Works after the unlinking, when an owner outside the removed branch is no longer an
		// ancestor. Owners inside the branch still are, so a removed scene keeps its internal
		// ownership.
		if (p_n->_owner && !p_n->_owner->is_ancestor_of(p_n)) {
			p_n->_clean_up_owner();
		}
		for (const std::vector<Node *> *children : { &p_n->_internal_front, &p_n->_children, &p_n->_internal_back }) {
			for (Node *c : *children) {
				clear_owners(c);
			}
		}
	};
	clear_owners(p_node);
}

// Positions count within the child's own list, so an ordinary child cannot be moved among the
// internal ones. Negative positions count from the end: with 4 children, -1 becomes 3.
void Node::move_child(Node *p_child_node, int32_t p_to_index) {
	ERR_FAIL_NULL(p_child_node);
	ERR_FAIL_COND_MSG(p_child_node->_parent != this, "Child is not a child of this node.");
	ERR_FAIL_COND_MSG(_blocked > 0, "Parent node is busy setting up children, move_child() failed. Consider using move_child.call_deferred(child, index) instead.");
	std::vector<Node *> &list = _list_of(p_child_node);
	int32_t count = int32_t(list.size());
	if (p_to_index < 0) {
		p_to_index += count;
	}
	ERR_FAIL_INDEX_MSG(p_to_index, count, "Invalid new child index.");
	// The child is taken out before it is put in, so the index is its final position: moving A to
	// 2 in A, B, C, D gives B, C, A, D. The last valid index then equals the shortened list's
	// size, which inserts at the end.
	list.erase(std::find(list.begin(), list.end(), p_child_node));
	list.insert(list.begin() + p_to_index, p_child_node);
	if (_tree) {
		_tree->_standin_order_changed();
	}
	p_child_node->notification(NOTIFICATION_MOVED_IN_PARENT);
	notification(NOTIFICATION_CHILD_ORDER_CHANGED);
}

// Removes the node from its parent and adds it to another. What the removal would lose, the global
// transform and the owner links, is gathered beforehand and put back afterwards.
void Node::reparent(Node *p_new_parent, bool p_keep_global_transform) {
	ERR_FAIL_NULL(p_new_parent);
	ERR_FAIL_NULL_MSG(_parent, "Node needs a parent to be reparented.");
	if (p_new_parent == _parent) {
		return;
	}
	Node3D *as_3d = Object::cast_to<Node3D>(this);
	Transform3D global;
	bool had_global = false;
	// A global transform is read only inside a tree, and it has to be read before the node leaves
	// its old ancestors. It is written back only if the new parent is inside a tree as well.
	if (p_keep_global_transform && as_3d && is_inside_tree()) {
		global = as_3d->get_global_transform();
		had_global = true;
	}
	// Nodes of the subtree that share this node's owner keep it when the new parent lies inside that owner.
	Node *owner = _owner;
	bool keep_owner = owner && (owner == p_new_parent || owner->is_ancestor_of(p_new_parent));
	std::vector<Node *> same_owner;
	if (keep_owner) {
		std::function<void(Node *)> collect = [&](Node *p_n) {
			if (p_n->_owner == owner) {
				same_owner.push_back(p_n);
			}
			for (Node *c : p_n->_children) {
				collect(c);
			}
		};
		// This has to happen before remove_child(), which clears the links to an owner outside the
		// subtree.
		collect(this);
	}
	_parent->remove_child(this);
	p_new_parent->add_child(this);
	if (had_global && is_inside_tree()) {
		as_3d->set_global_transform(global);
	}
	// Done last, because set_owner() accepts only an ancestor, and the owner becomes one again
	// through the new parent.
	for (Node *n : same_owner) {
		n->set_owner(owner);
	}
}

int32_t Node::get_child_count(bool p_include_internal) const {
	if (p_include_internal) {
		return int32_t(_internal_front.size() + _children.size() + _internal_back.size());
	}
	return int32_t(_children.size());
}

Node *Node::get_child(int32_t p_idx, bool p_include_internal) const {
	if (p_include_internal) {
		// The internal front children, the children, then the internal back ones, read in place: the
		// tree's own walks ask for every child by index.
		const int32_t n = get_child_count(true);
		if (p_idx < 0) {
			p_idx += n;
		}
		ERR_FAIL_INDEX_V(p_idx, n, nullptr);
		// The index is reduced list by list. With 2 front, 3 ordinary and 1 back child, -1 becomes
		// 5; less 2 is 3, which is past the ordinary children, so the result is the back child at
		// 0.
		size_t index = size_t(p_idx);
		if (index < _internal_front.size()) {
			return _internal_front[index];
		}
		index -= _internal_front.size();
		if (index < _children.size()) {
			return _children[index];
		}
		return _internal_back[index - _children.size()];
	}
	int32_t n = int32_t(_children.size());
	if (p_idx < 0) {
		p_idx += n;
	}
	ERR_FAIL_INDEX_V(p_idx, n, nullptr);
	return _children[size_t(p_idx)];
}

TypedArray<Node> Node::get_children(bool p_include_internal) const {
	TypedArray<Node> result;
	int32_t n = get_child_count(p_include_internal);
	for (int32_t i = 0; i < n; i++) {
		result.push_back(get_child(i, p_include_internal));
	}
	return result;
}

// Gives the position that get_child() takes with the same flag. Without internals, an internal
// child has no position and gets -1, as does a node without a parent.
int32_t Node::get_index(bool p_include_internal) const {
	if (!_parent) {
		return -1;
	}
	const std::vector<Node *> &list = _internal_mode == INTERNAL_MODE_FRONT ? _parent->_internal_front : (_internal_mode == INTERNAL_MODE_BACK ? _parent->_internal_back : _parent->_children);
	int32_t index = int32_t(std::find(list.begin(), list.end(), this) - list.begin());
	if (!p_include_internal) {
		return _internal_mode == INTERNAL_MODE_DISABLED ? index : -1;
	}
	if (_internal_mode == INTERNAL_MODE_DISABLED) {
		return index + int32_t(_parent->_internal_front.size());
	}
	// Back children come after both other lists: with 2 front and 3 ordinary children, the second
	// back child has index 1 + 2 + 3 = 6.
	if (_internal_mode == INTERNAL_MODE_BACK) {
		return index + int32_t(_parent->_internal_front.size() + _parent->_children.size());
	}
	return index;
}

// Walks the path one name at a time and gives null as soon as a step finds nothing, including a
// ".." above the topmost node. Relative paths also work outside a tree; absolute ones need the
// tree's root.
Node *Node::get_node_or_null(const NodePath &p_path) const {
	if (p_path.is_empty()) {
		return nullptr;
	}
	const Node *current = this;
	if (p_path.is_absolute()) {
		if (!_tree) {
			return nullptr;
		}
		current = standin::SceneTreeInternal::root_node(_tree);
		int64_t count = p_path.get_name_count();
		if (count == 0) {
			return const_cast<Node *>(current);
		}
		// The first name of an absolute path is the root itself and not a child of it, so it is
		// compared here and the loop starts at 1.
		if (StringName(p_path.get_name(0)) != current->_name) {
			return nullptr;
		}
		for (int64_t i = 1; i < count && current; i++) {
			StringName part = p_path.get_name(int32_t(i));
			current = String(part) == String("..") ? current->_parent : (String(part) == String(".") ? current : current->_get_child_by_name(part));
		}
		return const_cast<Node *>(current);
	}
	int64_t count = p_path.get_name_count();
	for (int64_t i = 0; i < count && current; i++) {
		StringName part = p_path.get_name(int32_t(i));
		String text = part;
		if (text == String(".")) {
			continue;
		}
		if (text == String("..")) {
			current = current->_parent;
			continue;
		}
		current = current->_get_child_by_name(part);
	}
	return const_cast<Node *>(current);
}

Node *Node::get_node_internal(const NodePath &p_path) const {
	Node *node = get_node_or_null(p_path);
	if (!node) {
		// get_path() would raise an error of its own outside a tree, so the message falls back to
		// the bare name there.
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, String("Node not found: \"") + String(p_path) + "\" (relative to \"" + (is_inside_tree() ? String(get_path()) : String(_name)) + "\").");
	}
	return node;
}

bool Node::has_node(const NodePath &p_path) const {
	return get_node_or_null(p_path) != nullptr;
}

Node *Node::find_child(const String &p_pattern, bool p_recursive, bool p_owned) const {
	const NamePattern pattern(p_pattern);
	// Depth first, each child before its own children, on a stack of (parent, next child) instead of
	// recursion: the search often walks the whole tree for a node that is not there.
	std::vector<std::pair<const Node *, size_t>> stack{ { this, 0 } };
	while (!stack.empty()) {
		auto &[parent, next] = stack.back();
		if (next == parent->_children.size()) {
			stack.pop_back();
			continue;
		}
		// The position is advanced before anything else, because emplace_back() below may move the
		// stack's storage and leave both references invalid.
		Node *child = parent->_children[next++];
		// A child without an owner is passed over together with everything below it, since it is
		// never pushed.
		if (p_owned && !child->_owner) {
			continue;
		}
		if (pattern.matches(child->_name)) {
			return child;
		}
		if (p_recursive && !child->_children.empty()) {
			stack.emplace_back(child, 0);
		}
	}
	return nullptr;
}

TypedArray<Node> Node::find_children(const String &p_pattern, const String &p_type, bool p_recursive, bool p_owned) const {
	TypedArray<Node> result;
	const NamePattern pattern(p_pattern);
	for (Node *child : _children) {
		if (p_owned && !child->_owner) {
			continue;
		}
		// Type and name both have to fit, and an empty argument places no condition. A child that
		// fails the test is still searched below when the search is recursive; one skipped for
		// having no owner is not.
		bool type_ok = p_type.is_empty() || child->is_class(p_type);
		if (type_ok && (p_pattern.is_empty() || pattern.matches(child->_name))) {
			result.push_back(child);
		}
		if (p_recursive) {
			result.append_array(child->find_children(p_pattern, p_type, true, p_owned));
		}
	}
	return result;
}

// Starts at the parent, so the node itself is not a candidate, and the nearest matching ancestor
// wins.
Node *Node::find_parent(const String &p_pattern) const {
	const NamePattern pattern(p_pattern);
	for (Node *p = _parent; p; p = p->_parent) {
		if (pattern.matches(p->_name)) {
			return p;
		}
	}
	return nullptr;
}

NodePath Node::get_path() const {
	ERR_FAIL_COND_V_MSG(!is_inside_tree(), NodePath(), "Cannot get path of node as it is not in a scene tree.");
	String path;
	// Climbs from the node to the top, putting each name in front: "Player", then "Main/Player",
	// then "root/Main/Player". The leading slash added at the end makes the path absolute.
	for (const Node *n = this; n; n = n->_parent) {
		path = path.is_empty() ? String(n->_name) : String(n->_name) + "/" + path;
	}
	return NodePath(String("/") + path);
}

// Goes up to the nearest common ancestor and down again. From /root/A/B to /root/C that ancestor
// is root, two levels up, so the path is "../../C". Nodes without a common ancestor give an error
// and an empty path.
NodePath Node::get_path_to(Node *p_node, bool) const {
	ERR_FAIL_NULL_V(p_node, NodePath());
	if (p_node == this) {
		return NodePath(".");
	}
	std::vector<const Node *> mine;
	for (const Node *n = this; n; n = n->_parent) {
		mine.push_back(n);
	}
	std::vector<const Node *> theirs;
	const Node *common = nullptr;
	for (const Node *n = p_node; n; n = n->_parent) {
		if (std::find(mine.begin(), mine.end(), n) != mine.end()) {
			common = n;
			break;
		}
		// Collected from the target upwards, which is why the names are read in reverse when the
		// path is built.
		theirs.push_back(n);
	}
	ERR_FAIL_NULL_V(common, NodePath());
	String path;
	for (const Node *n = this; n != common; n = n->_parent) {
		path += path.is_empty() ? String("..") : String("/..");
	}
	for (auto it = theirs.rbegin(); it != theirs.rend(); ++it) {
		path += (path.is_empty() ? String() : String("/")) + String((*it)->_name);
	}
	return NodePath(path);
}

// Climbs from p_node, so the cost depends on its depth and not on the size of this subtree. A node
// is not its own ancestor.
bool Node::is_ancestor_of(Node *p_node) const {
	ERR_FAIL_NULL_V(p_node, false);
	for (const Node *p = p_node->_parent; p; p = p->_parent) {
		if (p == this) {
			return true;
		}
	}
	return false;
}

// Tree order: an ancestor before its descendants, siblings by index. Nodes under different roots are
// not ordered.
bool Node::is_greater_than(Node *p_node) const {
	ERR_FAIL_NULL_V(p_node, false);
	auto path_from_root = [](const Node *p_from, const Node *&r_root) {
		std::vector<int> path;
		r_root = p_from;
		for (; r_root->get_parent(); r_root = r_root->get_parent()) {
			// Internal children count here, so that each sibling has a distinct index and none
			// gets -1.
			path.push_back(r_root->get_index(true));
		}
		std::reverse(path.begin(), path.end());
		return path;
	};
	const Node *my_root = nullptr;
	const Node *their_root = nullptr;
	const std::vector<int> mine = path_from_root(this, my_root);
	const std::vector<int> theirs = path_from_root(p_node, their_root);
	if (my_root != their_root) {
		return false;
	}
	// Compares the index lists from the root down. For this node at [0, 2] and the other at [0],
	// the shorter list is a prefix and sorts first, so the result is true: a descendant is greater
	// than its ancestor.
	return std::lexicographical_compare(theirs.begin(), theirs.end(), mine.begin(), mine.end());
}

void Node::set_name(const String &p_name) {
	String clean = sanitize_name(p_name);
	ERR_FAIL_COND(clean.is_empty());
	StringName name(clean);
	if (name == _name) {
		return;
	}
	// Stored first because _validate_child_name() reads the wish from the child itself. If a
	// sibling has that name, a numbered one takes its place, so the final name can differ from the
	// one passed in.
	_name = name;
	if (_parent) {
		_name = _parent->_validate_child_name(this, true);
	}
	emit_signal("renamed");
}

// Keeps both ends of the link in step: a node's _owner is set exactly while the node is in that
// owner's _owned list. The destructor depends on this to find the nodes that point at it.
void Node::_clean_up_owner() {
	if (!_owner) {
		return;
	}
	std::vector<Node *> &owned = _owner->_owned;
	owned.erase(std::remove(owned.begin(), owned.end(), this), owned.end());
	_owner = nullptr;
}

void Node::set_owner(Node *p_owner) {
	// The old link goes before the new owner is checked, so a refused owner leaves the node with
	// none. Null is the regular way to clear it.
	if (_owner) {
		_clean_up_owner();
	}
	if (!p_owner) {
		return;
	}
	ERR_FAIL_COND_MSG(p_owner == this || !p_owner->is_ancestor_of(this), String("Invalid owner. Owner must be an ancestor in the tree."));
	_owner = p_owner;
	p_owner->_owned.push_back(this);
}

// The search begins with the node itself, so a viewport returns itself and not the one around it.
Viewport *Node::get_viewport() const {
	for (const Node *n = this; n; n = n->_parent) {
		if (Viewport *v = Object::cast_to<Viewport>(const_cast<Node *>(n))) {
			return v;
		}
	}
	return nullptr;
}

Window *Node::get_window() const {
	for (const Node *n = this; n; n = n->_parent) {
		if (Window *w = Object::cast_to<Window>(const_cast<Node *>(n))) {
			return w;
		}
	}
	return nullptr;
}

Window *Node::get_last_exclusive_window() const {
	return get_window();
}

void Node::add_to_group(const StringName &p_group, bool) {
	// A repeated join is ignored, so the list holds no duplicates and the tree hears of each
	// membership once.
	if (is_in_group(p_group)) {
		return;
	}
	_groups.push_back(p_group);
	if (_tree) {
		_tree->_standin_group_joined(this, p_group);
	}
}

void Node::remove_from_group(const StringName &p_group) {
	if (!is_in_group(p_group)) {
		return;
	}
	_groups.erase(std::remove(_groups.begin(), _groups.end(), p_group), _groups.end());
	if (_tree) {
		_tree->_standin_group_left(this, p_group);
	}
}

bool Node::is_in_group(const StringName &p_group) const {
	return std::find(_groups.begin(), _groups.end(), p_group) != _groups.end();
}

TypedArray<StringName> Node::get_groups() const {
	TypedArray<StringName> result;
	for (const StringName &g : _groups) {
		result.push_back(g);
	}
	return result;
}

// The flag is stored before the tree is told, so the tree sees the new value if it reads it back.
// Outside a tree only the flag changes.
void Node::set_process(bool p_enable) {
	_processing = p_enable;
	if (_tree) {
		_tree->_standin_processing_changed(this);
	}
}

void Node::set_physics_process(bool p_enable) {
	_physics_processing = p_enable;
	if (_tree) {
		_tree->_standin_processing_changed(this);
	}
}

void Node::set_process_internal(bool p_enable) {
	_internal_processing = p_enable;
	if (_tree) {
		_tree->_standin_processing_changed(this);
	}
}

void Node::set_physics_process_internal(bool p_enable) {
	_internal_physics_processing = p_enable;
	if (_tree) {
		_tree->_standin_processing_changed(this);
	}
}

void Node::set_process_priority(int32_t p_priority) {
	// An unchanged priority returns early, so the tree is not told of a change that did not
	// happen.
	if (_process_priority == p_priority) {
		return;
	}
	_process_priority = p_priority;
	if (_tree) {
		_tree->_standin_priority_changed(this);
	}
}

void Node::set_physics_process_priority(int32_t p_priority) {
	if (_physics_process_priority == p_priority) {
		return;
	}
	_physics_process_priority = p_priority;
	if (_tree) {
		_tree->_standin_priority_changed(this);
	}
}

void Node::set_process_input(bool p_enable) {
	_processing_input = p_enable;
}

void Node::set_process_unhandled_input(bool p_enable) {
	_processing_unhandled_input = p_enable;
}

void Node::set_process_unhandled_key_input(bool p_enable) {
	_processing_unhandled_key_input = p_enable;
}

void Node::_propagate_pause_notification(bool p_enable) {
	bool could = can_process();
	(void)could;
	if (p_enable) {
		notification(NOTIFICATION_PAUSED);
	} else {
		notification(NOTIFICATION_UNPAUSED);
	}
	for (Node *child : _children) {
		// A child with a mode of its own does not depend on this node's, so the notification stops
		// there, along with everything below it.
		if (child->_process_mode == PROCESS_MODE_INHERIT) {
			child->_propagate_pause_notification(p_enable);
		}
	}
}

// Clears the remembered source through the whole subtree, internal children included, since any
// descendant may have resolved its mode through this node.
void Node::_forget_process_mode_source() {
	_process_mode_source_known = false;
	for (const std::vector<Node *> *list : { &_internal_front, &_children, &_internal_back }) {
		for (Node *child : *list) {
			child->_forget_process_mode_source();
		}
	}
}

void Node::set_process_mode(ProcessMode p_mode) {
	if (_process_mode == p_mode) {
		return;
	}
	if (!is_inside_tree()) {
		_process_mode = p_mode;
		_forget_process_mode_source();
		return;
	}
	// can_process() is asked on both sides of the change, and only a different answer is
	// announced. In a running tree, going from PAUSABLE to DISABLED sends PAUSED, while PAUSABLE
	// to ALWAYS sends nothing. The cache has to be cleared in between, or the second answer could
	// come from the old source.
	bool before = can_process();
	_process_mode = p_mode;
	_forget_process_mode_source();
	bool after = can_process();
	if (before != after) {
		_propagate_pause_notification(!after);
	}
}

bool Node::can_process() const {
	if (!_tree) {
		return false;
	}
	// Remembers the nearest node, this one included, whose mode is not INHERIT, so later calls
	// skip the climb. The pointer stays usable because entering a tree and set_process_mode() both
	// clear it, and outside a tree the function returns before reading it.
	if (!_process_mode_source_known) {
		const Node *n = this;
		while (n && n->_process_mode == PROCESS_MODE_INHERIT) {
			n = n->_parent;
		}
		_process_mode_source = n;
		_process_mode_source_known = true;
	}
	const Node *n = _process_mode_source;
	// When the whole chain up to the top inherits, there is no source and the node counts as
	// pausable.
	ProcessMode mode = n ? n->_process_mode : PROCESS_MODE_PAUSABLE;
	bool paused = _tree->is_paused();
	switch (mode) {
		case PROCESS_MODE_ALWAYS:
			return true;
		case PROCESS_MODE_DISABLED:
			return false;
		case PROCESS_MODE_WHEN_PAUSED:
			return paused;
		default:
			return !paused;
	}
}

double Node::get_process_delta_time() const {
	return _tree ? standin::SceneTreeInternal::process_delta(_tree) : 0.0;
}

double Node::get_physics_process_delta_time() const {
	return _tree ? standin::SceneTreeInternal::physics_delta(_tree) : 0.0;
}

// Queues the node once, however often it is called; the flag turns later calls into no-ops, so the
// node cannot be put up for deletion twice.
void Node::queue_free() {
	if (_queued_for_deletion) {
		return;
	}
	if (!_tree) {
		// Outside a tree there is no frame end to wait for; the engine frees such nodes at the next flush too.
		standin::SceneTreeInternal::queue_orphan_delete(this);
		_queued_for_deletion = true;
		return;
	}
	_queued_for_deletion = true;
	standin::SceneTreeInternal::queue_delete(_tree, this);
}

void Node::print_tree_pretty() {
	std::function<void(Node *, const String &, bool)> walk = [&](Node *p_node, const String &p_prefix, bool p_last) {
		standin::write_out(std::string((p_prefix + (p_last ? String(U"┖╴") : String(U"┠╴")) + String(p_node->_name)).utf8().get_data()) + "\n");
		for (size_t i = 0; i < p_node->_children.size(); i++) {
			// The added prefix is three characters wide in both cases, which keeps the columns
			// aligned. A last child gets blanks because no further sibling needs the vertical line
			// to go on.
			walk(p_node->_children[i], p_prefix + (p_last ? String("   ") : String(U"┃  ")), i + 1 == p_node->_children.size());
		}
	};
	walk(this, String(" "), true);
}

// Builds a new instance of the same class, copies the property values and repeats this for the
// ordinary children. The copy has no parent, so the caller has to add it somewhere or free it.
Node *Node::duplicate(int32_t) const {
	Object *copy = ClassDB::instantiate(_get_class_namev());
	Node *node = Object::cast_to<Node>(copy);
	ERR_FAIL_NULL_V(node, nullptr);
	for (const PropertyInfo &p : ClassDB::get_property_list(_get_class_namev())) {
		// Group and subgroup entries are headings in the property list and have no value to copy.
		if (p.usage & (PROPERTY_USAGE_GROUP | PROPERTY_USAGE_SUBGROUP)) {
			continue;
		}
		node->set(p.name, get(p.name));
	}
	// Written directly, because setting the "name" property goes through set_name(), which would
	// turn a generated "@Node@3" into "_Node_3".
	node->_name = _name;
	for (Node *child : _children) {
		Node *c = child->duplicate();
		if (c) {
			node->add_child(c);
		}
	}
	return node;
}

String Node::to_string() {
	if (_name == StringName()) {
		return Object::to_string();
	}
	return String(_name) + ":" + Object::to_string();
}

// Registers methods, properties, enum constants and signals under the names scripts use. Default
// values belong to the last arguments of a method, so their order has to follow the signature.
void Node::_bind_methods() {
	ClassDB::bind_method(D_METHOD("add_child", "node", "force_readable_name", "internal"), &Node::add_child, DEFVAL(false), DEFVAL(INTERNAL_MODE_DISABLED));
	ClassDB::bind_method(D_METHOD("add_sibling", "sibling", "force_readable_name"), &Node::add_sibling, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("remove_child", "node"), &Node::remove_child);
	ClassDB::bind_method(D_METHOD("move_child", "child_node", "to_index"), &Node::move_child);
	ClassDB::bind_method(D_METHOD("reparent", "new_parent", "keep_global_transform"), &Node::reparent, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("get_child_count", "include_internal"), &Node::get_child_count, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_child", "idx", "include_internal"), &Node::get_child, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_children", "include_internal"), &Node::get_children, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_index", "include_internal"), &Node::get_index, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_parent"), &Node::get_parent);
	ClassDB::bind_method(D_METHOD("has_node", "path"), &Node::has_node);
	ClassDB::bind_method(D_METHOD("get_node_or_null", "path"), &Node::get_node_or_null);
	// Scripts get the variant that reports a missing node; get_node_or_null is the quiet one.
	ClassDB::bind_method(D_METHOD("get_node", "path"), &Node::get_node_internal);
	ClassDB::bind_method(D_METHOD("find_child", "pattern", "recursive", "owned"), &Node::find_child, DEFVAL(true), DEFVAL(true));
	ClassDB::bind_method(D_METHOD("get_path"), &Node::get_path);
	ClassDB::bind_method(D_METHOD("is_ancestor_of", "node"), &Node::is_ancestor_of);
	ClassDB::bind_method(D_METHOD("set_name", "name"), &Node::set_name);
	ClassDB::bind_method(D_METHOD("get_name"), &Node::get_name);
	ClassDB::bind_method(D_METHOD("set_owner", "owner"), &Node::set_owner);
	ClassDB::bind_method(D_METHOD("get_owner"), &Node::get_owner);
	ClassDB::bind_method(D_METHOD("set_scene_file_path", "scene_file_path"), &Node::set_scene_file_path);
	ClassDB::bind_method(D_METHOD("get_scene_file_path"), &Node::get_scene_file_path);
	ClassDB::bind_method(D_METHOD("set_editor_description", "editor_description"), &Node::set_editor_description);
	ClassDB::bind_method(D_METHOD("get_editor_description"), &Node::get_editor_description);
	ClassDB::bind_method(D_METHOD("get_tree"), &Node::get_tree);
	ClassDB::bind_method(D_METHOD("is_inside_tree"), &Node::is_inside_tree);
	ClassDB::bind_method(D_METHOD("is_node_ready"), &Node::is_node_ready);
	ClassDB::bind_method(D_METHOD("get_viewport"), &Node::get_viewport);
	ClassDB::bind_method(D_METHOD("get_window"), &Node::get_window);
	ClassDB::bind_method(D_METHOD("add_to_group", "group", "persistent"), &Node::add_to_group, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("remove_from_group", "group"), &Node::remove_from_group);
	ClassDB::bind_method(D_METHOD("is_in_group", "group"), &Node::is_in_group);
	ClassDB::bind_method(D_METHOD("get_groups"), &Node::get_groups);
	ClassDB::bind_method(D_METHOD("set_process", "enable"), &Node::set_process);
	ClassDB::bind_method(D_METHOD("is_processing"), &Node::is_processing);
	ClassDB::bind_method(D_METHOD("set_physics_process", "enable"), &Node::set_physics_process);
	ClassDB::bind_method(D_METHOD("is_physics_processing"), &Node::is_physics_processing);
	ClassDB::bind_method(D_METHOD("set_process_internal", "enable"), &Node::set_process_internal);
	ClassDB::bind_method(D_METHOD("is_processing_internal"), &Node::is_processing_internal);
	ClassDB::bind_method(D_METHOD("set_physics_process_internal", "enable"), &Node::set_physics_process_internal);
	ClassDB::bind_method(D_METHOD("is_physics_processing_internal"), &Node::is_physics_processing_internal);
	ClassDB::bind_method(D_METHOD("set_process_input", "enable"), &Node::set_process_input);
	ClassDB::bind_method(D_METHOD("is_processing_input"), &Node::is_processing_input);
	ClassDB::bind_method(D_METHOD("set_process_unhandled_input", "enable"), &Node::set_process_unhandled_input);
	ClassDB::bind_method(D_METHOD("is_processing_unhandled_input"), &Node::is_processing_unhandled_input);
	ClassDB::bind_method(D_METHOD("set_process_priority", "priority"), &Node::set_process_priority);
	ClassDB::bind_method(D_METHOD("get_process_priority"), &Node::get_process_priority);
	ClassDB::bind_method(D_METHOD("set_physics_process_priority", "priority"), &Node::set_physics_process_priority);
	ClassDB::bind_method(D_METHOD("get_physics_process_priority"), &Node::get_physics_process_priority);
	ClassDB::bind_method(D_METHOD("set_process_mode", "mode"), &Node::set_process_mode);
	ClassDB::bind_method(D_METHOD("get_process_mode"), &Node::get_process_mode);
	ClassDB::bind_method(D_METHOD("can_process"), &Node::can_process);
	ClassDB::bind_method(D_METHOD("get_process_delta_time"), &Node::get_process_delta_time);
	ClassDB::bind_method(D_METHOD("get_physics_process_delta_time"), &Node::get_physics_process_delta_time);
	ClassDB::bind_method(D_METHOD("queue_free"), &Node::queue_free);
	ClassDB::bind_method(D_METHOD("is_queued_for_deletion"), &Node::is_queued_for_deletion);

	// Properties refer to their accessors by the names bound above, so renaming a bound method
	// means changing the text here as well.
	ADD_PROPERTY(PropertyInfo(Variant::STRING_NAME, "name"), "set_name", "get_name");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "scene_file_path"), "set_scene_file_path", "get_scene_file_path");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "owner"), "set_owner", "get_owner");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "process_mode"), "set_process_mode", "get_process_mode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "process_priority"), "set_process_priority", "get_process_priority");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "process_physics_priority"), "set_physics_process_priority", "get_physics_process_priority");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "editor_description"), "set_editor_description", "get_editor_description");

	BIND_ENUM_CONSTANT(PROCESS_MODE_INHERIT);
	BIND_ENUM_CONSTANT(PROCESS_MODE_PAUSABLE);
	BIND_ENUM_CONSTANT(PROCESS_MODE_WHEN_PAUSED);
	BIND_ENUM_CONSTANT(PROCESS_MODE_ALWAYS);
	BIND_ENUM_CONSTANT(PROCESS_MODE_DISABLED);

	// These names have to agree with the strings passed to emit_signal() in the functions above,
	// since the compiler does not check one against the other.
	ADD_SIGNAL(MethodInfo("ready"));
	ADD_SIGNAL(MethodInfo("renamed"));
	ADD_SIGNAL(MethodInfo("tree_entered"));
	ADD_SIGNAL(MethodInfo("tree_exiting"));
	ADD_SIGNAL(MethodInfo("tree_exited"));
	ADD_SIGNAL(MethodInfo("child_entered_tree", PropertyInfo(Variant::OBJECT, "node")));
	ADD_SIGNAL(MethodInfo("child_exiting_tree", PropertyInfo(Variant::OBJECT, "node")));
}

} // namespace godot
