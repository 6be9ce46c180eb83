/*
 * Declares the tree node that the 3D classes build on: it links parents, children and owners, and
 * carries the name, groups and processing settings. A node joins a parent through add_child, and
 * _tree is set only while it is part of a running tree, which is what is_inside_tree tests.
 * Entering, becoming ready and leaving are each passed through the subtree by a private _propagate
 * method. SceneTree, a friend, keeps the processing list flags here, while can_process depends on
 * a mode that may come from an ancestor.
 */
#pragma once

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/typed_array.hpp>

#include <set>
#include <vector>

namespace godot {

// These classes appear below only as pointers or inside a reference to a Ref, so their definitions
// are not needed here; code that calls into them must include their headers.
class InputEvent;

class SceneTree;
class Viewport;
class Window;

// Derives from Object and not from RefCounted, so holding a Node pointer does not keep the node
// alive.
class Node : public Object {
	GDCLASS(Node, Object)

public:
	enum ProcessMode {
		// Takes the mode of the nearest ancestor that sets one, so changing a node's mode can
		// change the answer of can_process for its descendants.
		PROCESS_MODE_INHERIT,
		PROCESS_MODE_PAUSABLE,
		PROCESS_MODE_WHEN_PAUSED,
		PROCESS_MODE_ALWAYS,
		PROCESS_MODE_DISABLED,
	};
	enum InternalMode {
		INTERNAL_MODE_DISABLED,
		INTERNAL_MODE_FRONT,
		INTERNAL_MODE_BACK,
	};
	enum DuplicateFlags {
		// Each flag is one bit, so they combine by OR: the default of 15 in duplicate is 1 + 2 + 4
		// + 8, all four.
		DUPLICATE_SIGNALS = 1,
		DUPLICATE_GROUPS = 2,
		DUPLICATE_SCRIPTS = 4,
		DUPLICATE_USE_INSTANTIATION = 8,
	};

	// Codes are plain ints because _notification takes an int and derived classes add their own to
	// the same range: Object uses 0 to 2, and Node3D uses 41 to 44 and 2000. A new code must not
	// repeat one used elsewhere in the class chain.
	static constexpr int NOTIFICATION_ENTER_TREE = 10;
	static constexpr int NOTIFICATION_EXIT_TREE = 11;
	static constexpr int NOTIFICATION_MOVED_IN_PARENT = 12;
	static constexpr int NOTIFICATION_READY = 13;
	static constexpr int NOTIFICATION_PAUSED = 14;
	static constexpr int NOTIFICATION_UNPAUSED = 15;
	static constexpr int NOTIFICATION_PHYSICS_PROCESS = 16;
	static constexpr int NOTIFICATION_PROCESS = 17;
	static constexpr int NOTIFICATION_PARENTED = 18;
	static constexpr int NOTIFICATION_UNPARENTED = 19;
	static constexpr int NOTIFICATION_SCENE_INSTANTIATED = 20;
	static constexpr int NOTIFICATION_DRAG_BEGIN = 21;
	static constexpr int NOTIFICATION_DRAG_END = 22;
	static constexpr int NOTIFICATION_PATH_RENAMED = 23;
	static constexpr int NOTIFICATION_CHILD_ORDER_CHANGED = 24;
	static constexpr int NOTIFICATION_INTERNAL_PROCESS = 25;
	static constexpr int NOTIFICATION_INTERNAL_PHYSICS_PROCESS = 26;
	static constexpr int NOTIFICATION_POST_ENTER_TREE = 27;
	static constexpr int NOTIFICATION_DISABLED = 28;
	static constexpr int NOTIFICATION_ENABLED = 29;
	static constexpr int NOTIFICATION_EDITOR_PRE_SAVE = 9001;
	static constexpr int NOTIFICATION_EDITOR_POST_SAVE = 9002;
	static constexpr int NOTIFICATION_WM_MOUSE_ENTER = 1002;
	static constexpr int NOTIFICATION_WM_MOUSE_EXIT = 1003;
	static constexpr int NOTIFICATION_WM_WINDOW_FOCUS_IN = 1004;
	static constexpr int NOTIFICATION_WM_WINDOW_FOCUS_OUT = 1005;
	static constexpr int NOTIFICATION_WM_CLOSE_REQUEST = 1006;
	static constexpr int NOTIFICATION_WM_GO_BACK_REQUEST = 1007;
	static constexpr int NOTIFICATION_WM_SIZE_CHANGED = 1008;
	static constexpr int NOTIFICATION_WM_DPI_CHANGE = 1009;
	static constexpr int NOTIFICATION_VP_MOUSE_ENTER = 1010;
	static constexpr int NOTIFICATION_VP_MOUSE_EXIT = 1011;
	static constexpr int NOTIFICATION_OS_MEMORY_WARNING = 2009;
	static constexpr int NOTIFICATION_TRANSLATION_CHANGED = 2010;
	static constexpr int NOTIFICATION_WM_ABOUT = 2011;
	static constexpr int NOTIFICATION_CRASH = 2012;
	static constexpr int NOTIFICATION_OS_IME_UPDATE = 2013;
	static constexpr int NOTIFICATION_APPLICATION_RESUMED = 2014;
	static constexpr int NOTIFICATION_APPLICATION_PAUSED = 2015;
	static constexpr int NOTIFICATION_APPLICATION_FOCUS_IN = 2016;
	static constexpr int NOTIFICATION_APPLICATION_FOCUS_OUT = 2017;
	static constexpr int NOTIFICATION_TEXT_SERVER_CHANGED = 2018;

private:
	friend class SceneTree;

	Node *_parent = nullptr;
	std::vector<Node *> _children;
	// Internal children have lists of their own, so a child's full index is its place in its list
	// plus the sizes of the lists before it.
	std::vector<Node *> _internal_front;
	std::vector<Node *> _internal_back;
	InternalMode _internal_mode = INTERNAL_MODE_DISABLED;
	StringName _name;
	SceneTree *_tree = nullptr;
	// Plain pointers, as in _owned: neither side keeps the other alive, so both must be updated
	// before a node is freed or an entry would dangle.
	Node *_owner = nullptr;
	std::vector<Node *> _owned;
	ProcessMode _process_mode = PROCESS_MODE_INHERIT;
	// The nearest node up the chain, this one included, whose mode is not INHERIT (null: none), which
	// every frame's can_process asks for; found again after the node enters the tree or a mode on the
	// way changes.
	mutable const Node *_process_mode_source = nullptr;
	// A separate flag because null is a valid answer: without it, a node with no mode set up its
	// chain would search again on every call.
	mutable bool _process_mode_source_known = false;
	int _process_priority = 0;
	int _physics_process_priority = 0;
	bool _processing = false;
	bool _physics_processing = false;
	// Separate from the two flags above, so that turning internal processing on or off leaves
	// is_processing and is_physics_processing as they were.
	bool _internal_processing = false;
	bool _internal_physics_processing = false;
	// Whether the tree lists this node among those it processes (kept by the tree).
	bool _in_process_list = false;
	bool _in_physics_list = false;
	bool _processing_input = false;
	bool _processing_unhandled_input = false;
	bool _processing_unhandled_key_input = false;
	// True until the node has become ready; is_node_ready returns its opposite.
	bool _ready_first = true;
	bool _ready_notified = false;
	bool _queued_for_deletion = false;
	int _blocked = 0;
	// Which engine virtuals the object's class overrides, asked of ClassDB once (a class never changes).
	enum Virtual : uint8_t {
		// The eight bits fill a uint8_t, so a ninth virtual needs a wider type both here and in
		// _virtual_overrides.
		VIRTUAL_PROCESS = 1 << 0,
		VIRTUAL_PHYSICS_PROCESS = 1 << 1,
		VIRTUAL_ENTER_TREE = 1 << 2,
		VIRTUAL_EXIT_TREE = 1 << 3,
		VIRTUAL_READY = 1 << 4,
		VIRTUAL_INPUT = 1 << 5,
		VIRTUAL_UNHANDLED_INPUT = 1 << 6,
		VIRTUAL_UNHANDLED_KEY_INPUT = 1 << 7,
	};
	mutable uint8_t _virtual_overrides = 0;
	// Zero bits can mean a class that overrides none of them, so this flag tells that case from
	// one not yet asked.
	mutable bool _virtual_overrides_known = false;
	bool _overrides(Virtual p_virtual) const;
	std::vector<StringName> _groups;
	String _scene_file_path;
	String _editor_description;

	void _propagate_enter_tree();
	void _propagate_ready();
	void _propagate_exit_tree();
	void _set_tree(SceneTree *p_tree);
	void _add_child_nocheck(Node *p_child, const StringName &p_name, InternalMode p_internal);
	void _remove_child_nocheck(Node *p_child);
	StringName _validate_child_name(Node *p_child, bool p_force_readable) const;
	bool _has_child_named(const StringName &p_name, const Node *p_except) const;
	Node *_get_child_by_name(const StringName &p_name) const;
	// Returns the list itself by reference, so a change made through the result changes this
	// node's children.
	std::vector<Node *> &_list_of(Node *p_child);
	void _propagate_pause_notification(bool p_enable);
	void _forget_process_mode_source();
	void _clean_up_owner();

	STANDIN_INTERNAL()
	// Set by Node3D's constructor, so that the 3D walks up and down the tree tell a 3D node from
	// another without a cast per node.
	bool _standin_is_node3d = false;
	// What get_child(p_index, true) answers (the internal front children, the others, then the internal
	// back ones), null past the last, without its checks: for the tree's own walks over every child.
	Node *_standin_child_with_internal(size_t p_index) const {
		// With 2 front, 3 ordinary and 1 back child, index 4 becomes 4 - 2 = 2, the last ordinary
		// child; index 5 becomes 3, then 0, the back child; index 6 ends at 1, past the back list,
		// and gives null.
		if (p_index < _internal_front.size()) {
			return _internal_front[p_index];
		}
		// Cannot wrap below zero, although size_t is unsigned: the test above has returned for
		// every smaller index. The same holds for the next subtraction.
		p_index -= _internal_front.size();
		if (p_index < _children.size()) {
			return _children[p_index];
		}
		p_index -= _children.size();
		return p_index < _internal_back.size() ? _internal_back[p_index] : nullptr;
	}

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	Node();
	~Node() override;

	// These eight virtuals match the Virtual bits one for one; another one added here needs its
	// own bit before _overrides can be asked about it.
	virtual void _process(double p_delta);
	virtual void _physics_process(double p_delta);
	virtual void _enter_tree();
	virtual void _exit_tree();
	virtual void _ready();
	virtual void _input(const Ref<InputEvent> &p_event);
	virtual void _unhandled_input(const Ref<InputEvent> &p_event);
	virtual void _unhandled_key_input(const Ref<InputEvent> &p_event);

	void add_child(Node *p_node, bool p_force_readable_name = false, InternalMode p_internal = INTERNAL_MODE_DISABLED);
	void add_sibling(Node *p_sibling, bool p_force_readable_name = false);
	void remove_child(Node *p_node);
	void move_child(Node *p_child_node, int32_t p_to_index);
	void reparent(Node *p_new_parent, bool p_keep_global_transform = true);
	// Indices depend on the flag: with 2 front internal children, the first ordinary child is 0
	// without internal children and 2 with them. Use the same flag for counting and for fetching.
	int32_t get_child_count(bool p_include_internal = false) const;
	Node *get_child(int32_t p_idx, bool p_include_internal = false) const;
	// The result is an array apart from the child lists, so a loop over it is not disturbed when
	// children are added or removed meanwhile.
	TypedArray<Node> get_children(bool p_include_internal = false) const;
	int32_t get_index(bool p_include_internal = false) const;
	Node *get_parent() const { return _parent; }
	bool has_node(const NodePath &p_path) const;
	Node *get_node_or_null(const NodePath &p_path) const;
	Node *get_node_internal(const NodePath &p_path) const;
	template <class T>
	T *get_node(const NodePath &p_path) const {
		// Null when the lookup gives null and also when the node found is not a T, so the caller
		// cannot tell the two apart from the result. T must be a complete type here.
		return Object::cast_to<T>(get_node_internal(p_path));
	}
	Node *find_child(const String &p_pattern, bool p_recursive = true, bool p_owned = true) const;
	TypedArray<Node> find_children(const String &p_pattern, const String &p_type = "", bool p_recursive = true, bool p_owned = true) const;
	Node *find_parent(const String &p_pattern) const;
	NodePath get_path() const;
	NodePath get_path_to(Node *p_node, bool p_use_unique_path = false) const;
	bool is_ancestor_of(Node *p_node) const;
	bool is_greater_than(Node *p_node) const;

	void set_name(const String &p_name);
	StringName get_name() const { return _name; }
	void set_owner(Node *p_owner);
	Node *get_owner() const { return _owner; }
	void set_scene_file_path(const String &p_path) { _scene_file_path = p_path; }
	String get_scene_file_path() const { return _scene_file_path; }
	void set_editor_description(const String &p_text) { _editor_description = p_text; }
	String get_editor_description() const { return _editor_description; }

	// Null outside the tree, with no error raised, so test the result before using it.
	SceneTree *get_tree() const { return _tree; }
	bool is_inside_tree() const { return _tree != nullptr; }
	bool is_node_ready() const { return !_ready_first; }
	// Runs nothing by itself: is_node_ready turns false at once and stays so until the flag is
	// cleared again.
	void request_ready() { _ready_first = true; }
	Viewport *get_viewport() const;
	Window *get_window() const;
	Window *get_last_exclusive_window() const;

	void add_to_group(const StringName &p_group, bool p_persistent = false);
	void remove_from_group(const StringName &p_group);
	bool is_in_group(const StringName &p_group) const;
	TypedArray<StringName> get_groups() const;

	void set_process(bool p_enable);
	bool is_processing() const { return _processing; }
	void set_physics_process(bool p_enable);
	bool is_physics_processing() const { return _physics_processing; }
	void set_process_internal(bool p_enable);
	bool is_processing_internal() const { return _internal_processing; }
	void set_physics_process_internal(bool p_enable);
	bool is_physics_processing_internal() const { return _internal_physics_processing; }
	void set_process_input(bool p_enable);
	bool is_processing_input() const { return _processing_input; }
	void set_process_unhandled_input(bool p_enable);
	bool is_processing_unhandled_input() const { return _processing_unhandled_input; }
	void set_process_unhandled_key_input(bool p_enable);
	bool is_processing_unhandled_key_input() const { return _processing_unhandled_key_input; }
	void set_process_priority(int32_t p_priority);
	int32_t get_process_priority() const { return _process_priority; }
	void set_physics_process_priority(int32_t p_priority);
	int32_t get_physics_process_priority() const { return _physics_process_priority; }
	void set_process_mode(ProcessMode p_mode);
	ProcessMode get_process_mode() const { return _process_mode; }
	bool can_process() const;
	double get_process_delta_time() const;
	double get_physics_process_delta_time() const;

	// Deletion is put off, not done in the call, so the pointer still works for the rest of the
	// current code; is_queued_for_deletion tells such a node from one that stays.
	void queue_free();
	bool is_queued_for_deletion() const { return _queued_for_deletion; }
	void print_tree_pretty();
	Node *duplicate(int32_t p_flags = 15) const;
	String to_string() override;
};

} // namespace godot

// Lets the binding layer convert these enums to and from Variant. The lines stand outside the
// namespace, hence the full names. DuplicateFlags has none, and duplicate takes its flags as an
// int32_t.
VARIANT_ENUM_CAST(godot::Node::ProcessMode);
VARIANT_ENUM_CAST(godot::Node::InternalMode);
