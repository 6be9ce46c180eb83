#pragma once

#include <godot_cpp/classes/main_loop.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/typed_array.hpp>

#include <map>
#include <vector>

namespace godot {

class SceneTreeTimer;

class Node;
class Window;

namespace standin_detail {
struct SceneTreeAccess;
}

class SceneTree : public MainLoop {
	GDCLASS(SceneTree, MainLoop)

public:
	enum GroupCallFlags {
		GROUP_CALL_DEFAULT = 0,
		GROUP_CALL_REVERSE = 1,
		GROUP_CALL_DEFERRED = 2,
		GROUP_CALL_UNIQUE = 4,
	};

private:
	friend struct standin_detail::SceneTreeAccess;

	Window *_root = nullptr;
	Node *_current_scene = nullptr;
	bool _paused = false;
	bool _quit_requested = false;
	int _exit_code = 0;
	bool _auto_accept_quit = true;
	double _process_delta = 0.0;
	double _physics_delta = 1.0 / 60.0;
	std::vector<uint64_t> _delete_queue;
	std::vector<Ref<SceneTreeTimer>> _timers;

	// Nodes inside the tree, sorted by a key, then tree order, before use when one joined, a key changed
	// (dirty) or siblings moved since the last sort.
	struct NodeList {
		std::vector<Node *> nodes;
		bool dirty = false;
		uint64_t sorted_at = 0;
	};
	// The engine's process lists: the nodes with processing or internal processing on (and the same for
	// physics), by priority. A tick walks a copy; nodes leaving the tree meanwhile are noted and skipped.
	NodeList _process_list;
	NodeList _physics_list;
	std::vector<Node *> _left_during_tick;
	bool _ticking = false;
	// Members of each group, in tree order.
	std::map<StringName, NodeList> _groups;
	// Counts the moves among siblings, the only change that reorders nodes already listed.
	uint64_t _order_version = 1;
	int32_t _node_count = 0;

	void _collect(Node *p_node, std::vector<Node *> &r_list) const;
	void _list_add(NodeList &r_list, Node *p_node);
	void _list_remove(NodeList &r_list, Node *p_node);
	void _sort_list(NodeList &r_list, int32_t (*p_key)(const Node *));
	void _run_list(NodeList &r_list, bool p_physics);
	NodeList *_sorted_group(const StringName &p_group);
	void _flush_delete_queue();
	void _advance_timers(double p_delta, bool p_physics);

protected:
	static void _bind_methods();

public:
	SceneTree();
	~SceneTree() override;

	Window *get_root() const { return _root; }
	Node *get_current_scene() const { return _current_scene; }
	void set_current_scene(Node *p_scene) { _current_scene = p_scene; }
	TypedArray<Node> get_nodes_in_group(const StringName &p_group);
	Node *get_first_node_in_group(const StringName &p_group);
	bool has_group(const StringName &p_name) const;
	void call_group(const StringName &p_group, const StringName &p_method);
	void call_group_flags(int64_t p_flags, const StringName &p_group, const StringName &p_method);
	int32_t get_node_count() const;
	int64_t get_frame() const;
	void set_pause(bool p_enable);
	bool is_paused() const { return _paused; }
	void quit(int32_t p_exit_code = 0);
	void set_auto_accept_quit(bool p_enabled) { _auto_accept_quit = p_enabled; }
	Ref<SceneTreeTimer> create_timer(double p_time_sec, bool p_process_always = true, bool p_process_in_physics = false, bool p_ignore_time_scale = false);
	void queue_delete(Object *p_object);

	STANDIN_INTERNAL()
	// Kept by the nodes: entering and leaving, their switches and priorities, joining groups, moves.
	void _standin_node_entered(Node *p_node);
	void _standin_node_exited(Node *p_node);
	void _standin_processing_changed(Node *p_node);
	void _standin_priority_changed(Node *p_node);
	void _standin_group_joined(Node *p_node, const StringName &p_group);
	void _standin_group_left(Node *p_node, const StringName &p_group);
	void _standin_order_changed();
	// Driven by the stand-in's main loop: one physics tick, then one process frame.
	void _standin_physics_tick(double p_delta);
	void _standin_process(double p_delta);
	// Sends the window close request to every node, pre-order.
	void _standin_request_close();
	// Takes every node out of the tree (reverse order) and frees them.
	void _standin_finalize();
	bool is_quit_requested() const { return _quit_requested; }
	int get_exit_code() const { return _exit_code; }
};

} // namespace godot
