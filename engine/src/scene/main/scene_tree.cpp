/*
 * Drives a tree of nodes tick by tick: it calls processing nodes in priority and tree order, then
 * runs deferred calls, timers and queued deletions. Nodes report entering, leaving, switching
 * processing and joining groups through hooks that keep the process lists and groups up to date.
 * Those lists hold raw pointers, so a node has to be reported as leaving before it is freed.
 * Sorting is put off until a list is used and is repeated only after a change. Objects awaiting
 * deletion are kept as instance ids, so one that was freed in the meantime is skipped.
 */
#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/scene_tree_timer.hpp>
#include <godot_cpp/classes/window.hpp>

#include "core/message_queue.hpp"
#include "core/os/engine_frames.hpp"
#include "scene/main/scene_tree_internal.hpp"
#include "servers/physics/physics_tick.hpp"

#include <algorithm>

namespace godot {

namespace standin_detail {

// State that belongs to no single tree. The function-local statics are created on first use, so
// they do not depend on the start-up order of other globals.
struct SceneTreeAccess {
	// The most recently constructed tree, or null once that one is destroyed.
	static SceneTree *&current() {
		static SceneTree *tree = nullptr;
		return tree;
	}
	// Ids of nodes queued for deletion without a tree. The list is shared, so whichever tree
	// flushes its delete queue next frees them.
	static std::vector<uint64_t> &orphans() {
		static std::vector<uint64_t> list;
		return list;
	}
	static double process_delta(SceneTree *p_tree) { return p_tree ? p_tree->_process_delta : 0.0; }
	static double physics_delta(SceneTree *p_tree) { return p_tree ? p_tree->_physics_delta : 0.0; }
};

} // namespace standin_detail

using Access = standin_detail::SceneTreeAccess;

void SceneTreeTimer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_time_left", "time"), &SceneTreeTimer::set_time_left);
	ClassDB::bind_method(D_METHOD("get_time_left"), &SceneTreeTimer::get_time_left);
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "time_left"), "set_time_left", "get_time_left");
	ADD_SIGNAL(MethodInfo("timeout"));
}

SceneTree::SceneTree() {
	_root = memnew(Window);
	_root->set_name("root");
	// Set before the root enters the tree, so code that runs on entry already finds the current
	// tree.
	Access::current() = this;
	_root->_set_tree(this);
}

SceneTree::~SceneTree() {
	// Does nothing if the tree was finalized earlier, so an explicit call before destruction is
	// allowed.
	_standin_finalize();
	// A newer tree may have taken over as current, and its entry must stay.
	if (Access::current() == this) {
		Access::current() = nullptr;
	}
}

// Appends the node and everything below it, parents before children, with the front internal
// children first and the back ones last.
void SceneTree::_collect(Node *p_node, std::vector<Node *> &r_list) const {
	r_list.push_back(p_node);
	for (Node *c : p_node->_internal_front) {
		_collect(c, r_list);
	}
	for (Node *c : p_node->_children) {
		_collect(c, r_list);
	}
	for (Node *c : p_node->_internal_back) {
		_collect(c, r_list);
	}
}

namespace {

// Where a node stands in a pre-order walk: its index among its siblings (internal ones included), and
// its ancestors' above it.
std::vector<int32_t> tree_position(const Node *p_node) {
	std::vector<int32_t> position;
	for (const Node *n = p_node; n->get_parent(); n = n->get_parent()) {
		// Collected from the node upwards and then reversed. A node at index 0 under the root's
		// child at index 2 gives 0, 2 and ends as {2, 0}; the root itself gives an empty list.
		position.push_back(n->get_index(true));
	}
	std::reverse(position.begin(), position.end());
	return position;
}

// Sorts by p_key, then tree order; a node's position is worked out once per sort.
template <class K>
void sort_in_tree_order(std::vector<Node *> &r_nodes, const K &p_key) {
	struct Entry {
		Node *node;
		int key;
		std::vector<int32_t> position;
	};
	// Positions are computed up front because each one walks up to the root, which would be costly
	// to repeat in every comparison.
	std::vector<Entry> entries;
	entries.reserve(r_nodes.size());
	for (Node *n : r_nodes) {
		entries.push_back({ n, p_key(n), tree_position(n) });
	}
	std::sort(entries.begin(), entries.end(), [](const Entry &p_a, const Entry &p_b) {
		if (p_a.key != p_b.key) {
			return p_a.key < p_b.key;
		}
		// Vectors compare element by element, so {2} comes before {2, 0}, which comes before {3}:
		// a parent, its child, then the next sibling. Nodes of one tree never share a position, so
		// ties cannot arise.
		return p_a.position < p_b.position;
	});
	for (size_t i = 0; i < entries.size(); i++) {
		r_nodes[i] = entries[i].node;
	}
}

} // namespace

SceneTree::NodeList *SceneTree::_sorted_group(const StringName &p_group) {
	auto found = _groups.find(p_group);
	if (found == _groups.end()) {
		return nullptr;
	}
	// The same key for every node leaves tree order as the only criterion. The returned pointer
	// goes stale when the group's last member leaves, because the entry is then erased.
	_sort_list(found->second, [](const Node *) { return 0; });
	return &found->second;
}

// Returns a copy in tree order, so the caller can go through it while nodes join or leave the
// group. An unknown group gives an empty array.
TypedArray<Node> SceneTree::get_nodes_in_group(const StringName &p_group) {
	TypedArray<Node> result;
	if (NodeList *group = _sorted_group(p_group)) {
		result._standin_reserve(int64_t(group->nodes.size()));
		for (Node *n : group->nodes) {
			result.push_back(n);
		}
	}
	return result;
}

Node *SceneTree::get_first_node_in_group(const StringName &p_group) {
	NodeList *group = _sorted_group(p_group);
	return group && !group->nodes.empty() ? group->nodes.front() : nullptr;
}

bool SceneTree::has_group(const StringName &p_name) const {
	auto found = _groups.find(p_name);
	return found != _groups.end() && !found->second.nodes.empty();
}

void SceneTree::call_group(const StringName &p_group, const StringName &p_method) {
	call_group_flags(GROUP_CALL_DEFAULT, p_group, p_method);
}

void SceneTree::call_group_flags(int64_t p_flags, const StringName &p_group, const StringName &p_method) {
	// Works on a snapshot: a node that joins or leaves the group during the calls does not change
	// the list being walked.
	TypedArray<Node> nodes = get_nodes_in_group(p_group);
	// Tree order backwards, so children are called before their parents.
	if (p_flags & GROUP_CALL_REVERSE) {
		nodes.reverse();
	}
	for (int64_t i = 0; i < nodes.size(); i++) {
		Object *o = nodes[i];
		if (!o) {
			continue;
		}
		// Deferred calls are queued one per node instead of running inside this loop.
		if (p_flags & GROUP_CALL_DEFERRED) {
			Callable(o, p_method).call_deferred();
		} else {
			o->call(p_method);
		}
	}
}

int32_t SceneTree::get_node_count() const {
	return _node_count;
}

// Picks up state set before the node was in the tree: processing switches already on and groups
// already joined take effect now.
void SceneTree::_standin_node_entered(Node *p_node) {
	_node_count++;
	_standin_processing_changed(p_node);
	for (const StringName &group : p_node->_groups) {
		_standin_group_joined(p_node, group);
	}
}

void SceneTree::_standin_node_exited(Node *p_node) {
	_node_count--;
	if (_ticking) {
		// Noted only while a pass is running. The pointer is later just compared, never followed,
		// as the node may be freed by then.
		_left_during_tick.push_back(p_node);
	}
	if (p_node->_in_process_list) {
		_list_remove(_process_list, p_node);
		// Cleared so that _standin_processing_changed adds the node again if it re-enters the
		// tree.
		p_node->_in_process_list = false;
	}
	if (p_node->_in_physics_list) {
		_list_remove(_physics_list, p_node);
		p_node->_in_physics_list = false;
	}
	// The node's own group set is left as it is, which lets a later re-entry restore its
	// memberships.
	for (const StringName &group : p_node->_groups) {
		_standin_group_left(p_node, group);
	}
}

// Brings list membership in line with the node's switches. The _in_..._list flags mirror
// membership, so a node is listed once even with normal and internal processing both on, and stays
// listed until both are off.
void SceneTree::_standin_processing_changed(Node *p_node) {
	const bool process = p_node->_processing || p_node->_internal_processing;
	if (process != p_node->_in_process_list) {
		p_node->_in_process_list = process;
		if (process) {
			_list_add(_process_list, p_node);
		} else {
			_list_remove(_process_list, p_node);
		}
	}
	const bool physics = p_node->_physics_processing || p_node->_internal_physics_processing;
	if (physics != p_node->_in_physics_list) {
		p_node->_in_physics_list = physics;
		if (physics) {
			_list_add(_physics_list, p_node);
		} else {
			_list_remove(_physics_list, p_node);
		}
	}
}

// Only marks the lists; the sorting happens once at the next pass, however many priorities
// changed.
void SceneTree::_standin_priority_changed(Node *p_node) {
	if (p_node->_in_process_list) {
		_process_list.dirty = true;
	}
	if (p_node->_in_physics_list) {
		_physics_list.dirty = true;
	}
}

void SceneTree::_standin_group_joined(Node *p_node, const StringName &p_group) {
	// Indexing creates the group's list when its first member joins.
	_list_add(_groups[p_group], p_node);
}

void SceneTree::_standin_group_left(Node *p_node, const StringName &p_group) {
	auto found = _groups.find(p_group);
	if (found == _groups.end()) {
		return;
	}
	_list_remove(found->second, p_node);
	// Empty groups are dropped, so names that are no longer used do not pile up in the map.
	if (found->second.nodes.empty()) {
		_groups.erase(found);
	}
}

void SceneTree::_standin_order_changed() {
	// Makes every list's sort out of date at once without visiting any: each compares its
	// sorted_at with this number when next used.
	_order_version++;
}

void SceneTree::_list_add(NodeList &r_list, Node *p_node) {
	r_list.nodes.push_back(p_node);
	r_list.dirty = true;
}

void SceneTree::_list_remove(NodeList &r_list, Node *p_node) {
	// Removing keeps the remaining nodes in order, so the list need not be marked dirty.
	r_list.nodes.erase(std::remove(r_list.nodes.begin(), r_list.nodes.end(), p_node), r_list.nodes.end());
}

// Does nothing while the list is clean and the tree order unchanged. The key function is not part
// of that check, so a given list has to be sorted with the same key every time.
void SceneTree::_sort_list(NodeList &r_list, int32_t (*p_key)(const Node *)) {
	if (!r_list.dirty && r_list.sorted_at == _order_version) {
		return;
	}
	sort_in_tree_order(r_list.nodes, p_key);
	r_list.dirty = false;
	r_list.sorted_at = _order_version;
}

// One pass over a process list, as the engine makes it: over a copy taken at the start, so nodes that
// start processing meanwhile wait for the next tick; each node's switches are read at its turn; nodes
// that leave the tree meanwhile (freed ones included) are skipped, even when they come back in the same
// tick.
void SceneTree::_run_list(NodeList &r_list, bool p_physics) {
	if (p_physics) {
		_sort_list(r_list, [](const Node *p_node) { return p_node->_physics_process_priority; });
	} else {
		_sort_list(r_list, [](const Node *p_node) { return p_node->_process_priority; });
	}
	if (r_list.nodes.empty()) {
		return;
	}
	const std::vector<Node *> nodes = r_list.nodes;
	const bool was_ticking = _ticking;
	_ticking = true;
	// Marks where this pass's departures begin, so gone() looks only at nodes that left since
	// then.
	const size_t left_before = _left_during_tick.size();
	// Checked twice for every node of the list, where nodes rarely leave during the tick.
	auto gone = [&](const Node *p_node) __attribute__((always_inline)) {
		return _left_during_tick.size() > left_before && std::find(_left_during_tick.begin() + std::ptrdiff_t(left_before), _left_during_tick.end(), p_node) != _left_during_tick.end();
	};
	for (size_t i = 0; i < nodes.size(); i++) {
		Node *n = nodes[i];
		// The list is long and its nodes lie all over memory: ask for the next one's while this one runs.
		if (i + 1 < nodes.size()) {
			// Only forms an address and hints it to the cache; nothing is read from the next node
			// here.
			__builtin_prefetch(&nodes[i + 1]->_tree);
		}
		// gone() has to come first: a node that left may have been freed, and the later tests read
		// its fields.
		if (gone(n) || n->_tree != this || !n->can_process()) {
			continue;
		}
		if (p_physics ? n->_internal_physics_processing : n->_internal_processing) {
			n->notification(p_physics ? Node::NOTIFICATION_INTERNAL_PHYSICS_PROCESS : Node::NOTIFICATION_INTERNAL_PROCESS);
			// The internal handler may have removed or freed the node or paused the tree, so
			// everything is checked again before the normal handler.
			if (gone(n) || n->_tree != this || !n->can_process()) {
				continue;
			}
		}
		if (p_physics ? n->_physics_processing : n->_processing) {
			n->notification(p_physics ? Node::NOTIFICATION_PHYSICS_PROCESS : Node::NOTIFICATION_PROCESS);
		}
	}
	// Drops the departures noted since this pass began, so the list does not grow from tick to
	// tick.
	_left_during_tick.resize(left_before);
	_ticking = was_ticking;
}

int64_t SceneTree::get_frame() const {
	// The count comes from the engine-wide frame counter, not from this tree.
	return int64_t(standin::process_frames_begun());
}

// Compares can_process() before and after the switch and notifies only nodes whose answer changed.
// One that processes regardless of pausing answers true both times and hears nothing.
void SceneTree::set_pause(bool p_enable) {
	if (p_enable == _paused) {
		return;
	}
	std::vector<Node *> all;
	if (_root) {
		_collect(_root, all);
	}
	std::vector<bool> before;
	for (Node *n : all) {
		before.push_back(n->can_process());
	}
	_paused = p_enable;
	for (size_t i = 0; i < all.size(); i++) {
		bool after = all[i]->can_process();
		if (after != before[i]) {
			all[i]->notification(after ? Node::NOTIFICATION_UNPAUSED : Node::NOTIFICATION_PAUSED);
		}
	}
}

// Only records the request and exit code; the tick in progress runs to its end.
void SceneTree::quit(int32_t p_exit_code) {
	_quit_requested = true;
	_exit_code = p_exit_code;
}

Ref<SceneTreeTimer> SceneTree::create_timer(double p_time_sec, bool p_process_always, bool p_process_in_physics, bool p_ignore_time_scale) {
	Ref<SceneTreeTimer> timer;
	timer.instantiate();
	timer->_time_left = p_time_sec;
	timer->_process_always = p_process_always;
	timer->_process_in_physics = p_process_in_physics;
	timer->_ignore_time_scale = p_ignore_time_scale;
	// The tree holds a reference until the timer fires, so a caller may drop its own. Even a time
	// of 0 does not fire here but on the next matching tick.
	_timers.push_back(timer);
	return timer;
}

void SceneTree::queue_delete(Object *p_object) {
	ERR_FAIL_NULL(p_object);
	// Queuing an object twice does no harm: the second id no longer resolves once the first has
	// been handled.
	_delete_queue.push_back(p_object->get_instance_id());
}

void SceneTree::_flush_delete_queue() {
	// Destructors may queue more objects. Swapping keeps the batch being walked unchanged, and the
	// loop goes on until nothing new arrives.
	while (!_delete_queue.empty()) {
		std::vector<uint64_t> batch;
		batch.swap(_delete_queue);
		for (uint64_t id : batch) {
			Object *o = ObjectDB::get_instance(id);
			if (o) {
				memdelete(o);
			}
		}
	}
	standin::SceneTreeInternal::flush_orphans();
}

// Counts down first and emits afterwards, because a timeout handler may create timers and so
// change _timers. A timer made in a handler waits for a later tick.
void SceneTree::_advance_timers(double p_delta, bool p_physics) {
	std::vector<Ref<SceneTreeTimer>> fired;
	for (size_t i = 0; i < _timers.size();) {
		Ref<SceneTreeTimer> &t = _timers[i];
		if (t->_process_in_physics != p_physics || (_paused && !t->_process_always)) {
			i++;
			continue;
		}
		// At a time scale of 0.5, a delta of 0.1 takes 0.05 off the timer, or the full 0.1 if it
		// ignores the scale.
		double scale = t->_ignore_time_scale ? 1.0 : Engine::get_singleton()->get_time_scale();
		t->_time_left -= p_delta * scale;
		if (t->_time_left <= 0.0) {
			t->_time_left = 0.0;
			// Copied before the erase, since t refers to the very element that is removed.
			fired.push_back(t);
			// The next timer slides into slot i, so i is not advanced.
			_timers.erase(_timers.begin() + i);
		} else {
			i++;
		}
	}
	for (Ref<SceneTreeTimer> &t : fired) {
		t->emit_signal("timeout");
	}
}

// The order counts: body states are synced before nodes run, and the server steps only after nodes
// and their deferred calls have made their changes. Deletions come last, so objects queued by
// timeout handlers go in the same tick.
void SceneTree::_standin_physics_tick(double p_delta) {
	_physics_delta = p_delta;
	standin::begin_physics_frame();
	standin::physics_sync_states(this);
	emit_signal("physics_frame");
	_run_list(_physics_list, true);
	standin::MessageQueue::get().flush();
	standin::physics_server_step(this, p_delta);
	_advance_timers(p_delta, true);
	_flush_delete_queue();
}

// Deletions come before the timers here, so an object queued by a timeout handler stays until the
// next delete flush. The second message flush runs deferred calls that those handlers made.
void SceneTree::_standin_process(double p_delta) {
	_process_delta = p_delta;
	standin::begin_process_frame();
	emit_signal("process_frame");
	_run_list(_process_list, false);
	standin::MessageQueue::get().flush();
	_flush_delete_queue();
	_advance_timers(p_delta, false);
	standin::MessageQueue::get().flush();
}

void SceneTree::_standin_request_close() {
	std::vector<Node *> all;
	if (_root) {
		_collect(_root, all);
	}
	// Ids instead of pointers, because a handler may free nodes that have not been notified yet.
	std::vector<uint64_t> ids;
	for (Node *n : all) {
		ids.push_back(n->get_instance_id());
	}
	for (uint64_t id : ids) {
		if (Object *o = ObjectDB::get_instance(id)) {
			o->notification(Node::NOTIFICATION_WM_CLOSE_REQUEST);
		}
	}
	// Comes after the notifications, so nodes hear of the close request before quitting is
	// recorded.
	if (_auto_accept_quit) {
		quit();
	}
}

void SceneTree::_standin_finalize() {
	if (!_root) {
		return;
	}
	// Pending calls and deletions run while the tree is still whole.
	standin::MessageQueue::get().flush();
	_flush_delete_queue();
	Window *root = _root;
	// Nodes leave the tree while _root is still set. Setting it to null afterwards makes a second
	// call return early.
	root->_set_tree(nullptr);
	_current_scene = nullptr;
	_root = nullptr;
	memdelete(root);
	// Timers still waiting are dropped without emitting timeout.
	_timers.clear();
	// Messages queued during the teardown are discarded instead of run, as the nodes they might
	// concern are gone.
	standin::MessageQueue::get().clear();
}

void SceneTree::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_root"), &SceneTree::get_root);
	ClassDB::bind_method(D_METHOD("get_current_scene"), &SceneTree::get_current_scene);
	ClassDB::bind_method(D_METHOD("set_current_scene", "child_node"), &SceneTree::set_current_scene);
	ClassDB::bind_method(D_METHOD("get_nodes_in_group", "group"), &SceneTree::get_nodes_in_group);
	ClassDB::bind_method(D_METHOD("get_first_node_in_group", "group"), &SceneTree::get_first_node_in_group);
	ClassDB::bind_method(D_METHOD("has_group", "name"), &SceneTree::has_group);
	ClassDB::bind_method(D_METHOD("call_group", "group", "method"), &SceneTree::call_group);
	ClassDB::bind_method(D_METHOD("get_node_count"), &SceneTree::get_node_count);
	ClassDB::bind_method(D_METHOD("get_frame"), &SceneTree::get_frame);
	ClassDB::bind_method(D_METHOD("set_pause", "enable"), &SceneTree::set_pause);
	ClassDB::bind_method(D_METHOD("is_paused"), &SceneTree::is_paused);
	ClassDB::bind_method(D_METHOD("quit", "exit_code"), &SceneTree::quit, DEFVAL(0));
	ClassDB::bind_method(D_METHOD("create_timer", "time_sec", "process_always", "process_in_physics", "ignore_time_scale"), &SceneTree::create_timer, DEFVAL(true), DEFVAL(false), DEFVAL(false));
	// Assigning the property goes through set_pause, so scripts trigger the same pause
	// notifications.
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "paused"), "set_pause", "is_paused");
	ADD_SIGNAL(MethodInfo("process_frame"));
	ADD_SIGNAL(MethodInfo("physics_frame"));
	ADD_SIGNAL(MethodInfo("node_added", PropertyInfo(Variant::OBJECT, "node")));
	ADD_SIGNAL(MethodInfo("node_removed", PropertyInfo(Variant::OBJECT, "node")));
}

} // namespace godot

namespace standin {

using godot::Node;
using godot::SceneTree;

// A null tree is ignored, so callers need not check first; node_exited does the same.
void SceneTreeInternal::node_entered(SceneTree *p_tree, Node *p_node) {
	if (p_tree) {
		p_tree->_standin_node_entered(p_node);
	}
}

void SceneTreeInternal::node_exited(SceneTree *p_tree, Node *p_node) {
	if (p_tree) {
		p_tree->_standin_node_exited(p_node);
	}
}

Node *SceneTreeInternal::root_node(SceneTree *p_tree) {
	return p_tree ? p_tree->get_root() : nullptr;
}

bool SceneTreeInternal::is_paused(SceneTree *p_tree) {
	return p_tree && p_tree->is_paused();
}

double SceneTreeInternal::process_delta(SceneTree *p_tree) {
	return godot::standin_detail::SceneTreeAccess::process_delta(p_tree);
}

double SceneTreeInternal::physics_delta(SceneTree *p_tree) {
	return godot::standin_detail::SceneTreeAccess::physics_delta(p_tree);
}

// Unlike its neighbours, this needs a real tree; queue_orphan_delete serves nodes without one.
void SceneTreeInternal::queue_delete(SceneTree *p_tree, Node *p_node) {
	p_tree->queue_delete(p_node);
}

void SceneTreeInternal::queue_orphan_delete(Node *p_node) {
	godot::standin_detail::SceneTreeAccess::orphans().push_back(p_node->get_instance_id());
}

// Makes a single pass: nodes queued here by a destructor wait for the next flush, whereas
// _flush_delete_queue repeats until its own queue is empty.
void SceneTreeInternal::flush_orphans() {
	std::vector<uint64_t> batch;
	batch.swap(godot::standin_detail::SceneTreeAccess::orphans());
	for (uint64_t id : batch) {
		if (godot::Object *o = godot::ObjectDB::get_instance(id)) {
			godot::memdelete(o);
		}
	}
}

} // namespace standin
