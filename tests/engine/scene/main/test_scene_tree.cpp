/*
 * Runs small scene trees through a test harness and checks what nodes are told and in which order:
 * entering, readying, leaving, processing, pausing, deferred calls, timers and freeing, along with
 * names, paths, owners and groups. Probe nodes append "name:event" strings to one shared log and
 * can run a hook at chosen notifications. A test typically builds a hierarchy, hands it to the
 * tree, steps frames and compares the filtered log with an expected sequence. The fixture gives
 * each test a new tree and an empty log, and since entries pile up, tests clear the log between
 * phases. Nodes under the tree die with it, while a node left without a parent must be deleted by
 * the test.
 */
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/scene_tree_timer.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/variant/utility_functions.hpp>
#include <standin/harness.hpp>

#include "core/message_queue.hpp"

#include "test_util.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace godot;
using namespace test_util;

namespace {

// Converts to std::string so that names can be compared and printed by gtest. The node is
// dereferenced, so it must not be null.
std::string scene_tree_name_of(const Node *p_node) {
	return u8(String(p_node->get_name()));
}

// One log shared by all probes, created on first use. It outlives any single test, which is why
// the fixture clears it on both sides of a test.
std::vector<std::string> &tree_log() {
	static std::vector<std::string> log;
	return log;
}

// A node that writes "<name>:<event>" for the notifications a test looks at, with hooks to act on them.
class TreeProbe : public Node {
	GDCLASS(TreeProbe, Node)

protected:
	static void _bind_methods() {
		// Binding makes the method reachable by name, which the tests need for Callable(main,
		// "note") and call_deferred("note", ...).
		ClassDB::bind_method(D_METHOD("note", "text"), &TreeProbe::note);
	}

	// Logs first and runs the hook second, so whatever a hook causes, such as a child entering,
	// lands in the log after the entry of the notification that triggered it.
	void _notification(int p_what) {
		const char *what = nullptr;
		switch (p_what) {
			case NOTIFICATION_ENTER_TREE:
				what = "enter";
				break;
			case NOTIFICATION_EXIT_TREE:
				what = "exit";
				break;
			case NOTIFICATION_READY:
				what = "ready";
				break;
			case NOTIFICATION_PAUSED:
				what = "paused";
				break;
			case NOTIFICATION_UNPAUSED:
				what = "unpaused";
				break;
			case NOTIFICATION_PROCESS:
				// Frame notifications are logged on request only, as they would otherwise flood
				// the log on every step. The on_process hook below runs whether or not this flag
				// is set.
				what = log_frames ? "process" : nullptr;
				break;
			case NOTIFICATION_PHYSICS_PROCESS:
				what = log_frames ? "physics" : nullptr;
				break;
			case NOTIFICATION_WM_CLOSE_REQUEST:
				what = "close";
				break;
			case NOTIFICATION_PREDELETE:
				what = "free";
				break;
			default:
				break;
		}
		if (what) {
			tree_log().push_back(scene_tree_name_of(this) + ":" + what);
		}
		// The hook is copied before the call, so a callback may replace or clear the member it was
		// started from without destroying the function that is still running.
		std::function<void(TreeProbe *)> hook;
		if (p_what == NOTIFICATION_ENTER_TREE) {
			hook = on_enter;
		} else if (p_what == NOTIFICATION_READY) {
			hook = on_ready;
		} else if (p_what == NOTIFICATION_EXIT_TREE) {
			hook = on_exit;
		} else if (p_what == NOTIFICATION_PROCESS) {
			hook = on_process;
		}
		if (hook) {
			hook(this);
		}
	}

public:
	bool log_frames = false;
	// TearDown destroys the tree after the locals of the test body are gone. A hook that captures
	// locals by reference must therefore have no way to fire that late, which matters most for
	// on_exit.
	std::function<void(TreeProbe *)> on_enter;
	std::function<void(TreeProbe *)> on_ready;
	std::function<void(TreeProbe *)> on_exit;
	std::function<void(TreeProbe *)> on_process;

	// Uses the same "name:text" form as the notifications, so names_with and index_in_log can find
	// signal and deferred-call entries too.
	void note(const String &p_text) { tree_log().push_back(scene_tree_name_of(this) + ":" + u8(p_text)); }
};

// Makes a named probe, under p_parent if one is given. The name is set before add_child so that
// the parent and the ENTER_TREE entry already see it. Without a parent, the caller has to add the
// node somewhere or memdelete it.
TreeProbe *probe(const char *p_name, Node *p_parent = nullptr) {
	TreeProbe *node = memnew(TreeProbe);
	node->set_name(p_name);
	if (p_parent) {
		p_parent->add_child(node);
	}
	return node;
}

// Names of the nodes that logged p_event, in order.
std::vector<std::string> names_with(const std::string &p_event) {
	std::vector<std::string> out;
	// The colon is part of the match, so "Plain:unpaused" is not taken for a "paused" event,
	// although it ends in the same letters.
	const std::string suffix = ":" + p_event;
	for (const std::string &e : tree_log()) {
		// The strict size test leaves at least one character for the name. For "A1:enter" and
		// ":enter", 8 > 6 holds, the last six characters match, and the first two, "A1", are kept.
		if (e.size() > suffix.size() && e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0) {
			out.push_back(e.substr(0, e.size() - suffix.size()));
		}
	}
	return out;
}

// The log entries of the given kinds only.
std::vector<std::string> events_of(const std::vector<std::string> &p_kinds) {
	std::vector<std::string> out;
	for (const std::string &e : tree_log()) {
		// Takes everything after the first colon. Node names cannot hold a colon, as set_name
		// replaces it, so the first one is the separator.
		std::string kind = e.substr(e.find(':') + 1);
		if (std::find(p_kinds.begin(), p_kinds.end(), kind) != p_kinds.end()) {
			out.push_back(e);
		}
	}
	return out;
}

// The names get_nodes_in_group lists, in its order.
std::vector<std::string> group_names(SceneTree *p_tree, const char *p_group) {
	std::vector<std::string> names;
	TypedArray<Node> nodes = p_tree->get_nodes_in_group(p_group);
	for (int64_t i = 0; i < nodes.size(); i++) {
		names.push_back(scene_tree_name_of(Object::cast_to<Node>(nodes[i].operator Object *())));
	}
	return names;
}

// Position of the first exact match, or -1 if there is none. As -1 sorts below any real index, a
// less-than check on an entry that may be missing needs a presence check beside it.
int64_t index_in_log(const std::string &p_entry) {
	auto it = std::find(tree_log().begin(), tree_log().end(), p_entry);
	return it == tree_log().end() ? -1 : int64_t(it - tree_log().begin());
}

// A function with a name of its own, so that the capture test can check which function a
// WARN_PRINT is reported from.
void lakeside_warning() {
	WARN_PRINT("mud on the path");
}

// Plain pointers that own nothing: the nodes belong to their parents, or to the test once they are
// detached.
struct Scene {
	TreeProbe *main = nullptr;
	TreeProbe *a = nullptr;
	TreeProbe *a1 = nullptr;
	TreeProbe *a2 = nullptr;
	TreeProbe *b = nullptr;
};

// Main { A { A1, A2 }, B }, not yet in a tree.
Scene make_scene() {
	Scene s;
	s.main = probe("Main");
	// Creation order is sibling order here, and the expected sequences in the tests depend on it.
	s.a = probe("A", s.main);
	s.a1 = probe("A1", s.a);
	s.a2 = probe("A2", s.a);
	s.b = probe("B", s.main);
	return s;
}

class SceneTreeTest : public testing::Test {
protected:
	// Held by pointer so that a test can destroy the tree midway, or replace it, and look at what
	// happened.
	std::unique_ptr<standin::TestTree> tree;

	void SetUp() override {
		// SetUp runs before every test, but the engine and the probe class must be set up just
		// once per process.
		static bool registered = false;
		if (!registered) {
			registered = true;
			standin::initialize_engine();
			ClassDB::register_class<TreeProbe>();
		}
		standin::reset_process_state();
		tree = std::make_unique<standin::TestTree>();
		// Cleared last, so that the test starts from an empty log whatever the steps above caused.
		tree_log().clear();
	}
	void TearDown() override {
		// Destroying the tree frees the probes still in it, and they log "exit" and "free" on the
		// way out. The log is cleared afterwards for that reason.
		tree.reset();
		tree_log().clear();
	}
};

// Entering the tree and READY

TEST_F(SceneTreeTest, EnterTreeIsPreOrderAndReadyPostOrderAfterTheWholeSceneEntered) {
	Scene s = make_scene();
	std::vector<bool> inside_at_first_ready;
	// A1 is the first node to get READY. A2 and B come later in the tree, so finding them inside
	// at this point shows that entering was finished for the whole scene first.
	s.a1->on_ready = [&](TreeProbe *) {
		for (Node *n : { (Node *)s.main, (Node *)s.a, (Node *)s.a2, (Node *)s.b }) {
			inside_at_first_ready.push_back(n->is_inside_tree());
		}
	};
	EXPECT_FALSE(s.main->is_node_ready());
	tree->add(s.main);

	EXPECT_EQ(names_with("enter"), (std::vector<std::string>{ "Main", "A", "A1", "A2", "B" }));
	EXPECT_EQ(names_with("ready"), (std::vector<std::string>{ "A1", "A2", "A", "B", "Main" }));
	// B is the last to enter and A1 the first to be readied, so this single comparison separates
	// the two passes.
	EXPECT_LT(index_in_log("B:enter"), index_in_log("A1:ready"));
	EXPECT_EQ(inside_at_first_ready, (std::vector<bool>{ true, true, true, true }));
	EXPECT_TRUE(s.main->is_node_ready());
	EXPECT_EQ(s.main->get_tree(), tree->tree());
	EXPECT_EQ(u8(String(s.a1->get_path())), "/root/Main/A/A1");
}

TEST_F(SceneTreeTest, ReadyComesOncePerNodeLifetime) {
	Scene s = make_scene();
	tree->add(s.main);
	tree_log().clear();
	// remove_child detaches without freeing, so A and its children stay usable and can be added
	// back below.
	s.main->remove_child(s.a);
	EXPECT_FALSE(s.a->is_inside_tree());
	EXPECT_EQ(s.a->get_tree(), nullptr);
	s.main->add_child(s.a);
	EXPECT_EQ(names_with("enter"), (std::vector<std::string>{ "A", "A1", "A2" }));
	// A, A1 and A2 entered a second time, yet none got READY again, and the ready flag stays set
	// through the round trip.
	EXPECT_TRUE(names_with("ready").empty());
	EXPECT_TRUE(s.a->is_node_ready());
}

TEST_F(SceneTreeTest, ASubtreeAddedUnderAReadyParentIsReadiedInsideAddChild) {
	Scene s = make_scene();
	tree->add(s.main);

	tree_log().clear();

	// Outside the tree nothing happens yet.
	TreeProbe *c = probe("C");
	probe("C1", c);
	EXPECT_TRUE(tree_log().empty());

	// B is already in the tree and ready, so the whole branch enters and is readied before
	// add_child returns. No step is needed before checking the log.
	s.b->add_child(c);
	EXPECT_EQ(events_of({ "enter", "ready" }), (std::vector<std::string>{ "C:enter", "C1:enter", "C1:ready", "C:ready" }));
}

TEST_F(SceneTreeTest, ANodeAddedToALaterSiblingFromAnEarlierSiblingsReadyIsReadiedWithThatSibling) {
	Scene s = make_scene();
	TreeProbe *extra = nullptr;
	// During A's READY it is Main that is walking its children. B is not busy, so it accepts X at
	// once, and X gets its READY just ahead of B's.
	s.a->on_ready = [&](TreeProbe *) {
		extra = probe("X");
		s.b->add_child(extra);
	};
	// capture runs the function and collects what is printed meanwhile. An empty err shows that
	// the add was not refused.
	standin::Captured out = capture([&] { tree->add(s.main); });
	EXPECT_EQ(out.err, "");
	ASSERT_NE(extra, nullptr);
	EXPECT_EQ(extra->get_parent(), s.b);
	EXPECT_EQ(events_of({ "enter", "ready" }), (std::vector<std::string>{ "Main:enter", "A:enter", "A1:enter", "A2:enter", "B:enter", "A1:ready", "A2:ready", "A:ready", "X:enter", "X:ready", "B:ready", "Main:ready" }));
}

TEST_F(SceneTreeTest, AParentBusyWithItsChildrenRefusesAddChildUnlessDeferred) {
	Scene s = make_scene();
	TreeProbe *late = probe("Late");
	TreeProbe *other = probe("Other");
	// Main is walking its children during A's READY, A during A1's ENTER_TREE.
	s.a->on_ready = [&](TreeProbe *) { s.main->add_child(late); };
	s.a1->on_enter = [&](TreeProbe *) { s.a->add_child(other); };
	standin::Captured out = capture([&] { tree->add(s.main); });
	const std::string message = "ERROR: Parent node is busy setting up children, add_child() failed. Consider using add_child.call_deferred(child) instead.";
	// The message has to appear twice, once for each refused call. The second search starts one
	// character past the first match so that it cannot find the same text again.
	size_t first = out.err.find(message);
	ASSERT_NE(first, std::string::npos) << out.err;
	EXPECT_NE(out.err.find(message, first + 1), std::string::npos) << out.err;
	EXPECT_EQ(late->get_parent(), nullptr);
	EXPECT_EQ(other->get_parent(), nullptr);
	// Main still has A and B, and A still has A1 and A2, so the refused calls changed nothing.
	EXPECT_EQ(s.main->get_child_count(), 2);
	EXPECT_EQ(s.a->get_child_count(), 2);

	// The deferred call only goes into the queue, which is why Late has no parent on the next
	// line. The step flushes the queue when Main is no longer busy.
	s.main->call_deferred("add_child", late);
	EXPECT_EQ(late->get_parent(), nullptr);
	tree->step(1);
	EXPECT_EQ(late->get_parent(), s.main);
	EXPECT_TRUE(late->is_node_ready());
	// Other never got a parent, so the test frees it. Late now belongs to Main and goes with the
	// tree.
	memdelete(other);
}

TEST_F(SceneTreeTest, AParentIsBusyWhileAChildItRemovesLeavesTheTree) {
	Scene s = make_scene();
	tree->add(s.main);
	TreeProbe *replacement = probe("Replacement");
	// The hook fires inside remove_child, while B is getting EXIT_TREE and Main is still working
	// on its child list.
	s.b->on_exit = [&](TreeProbe *) { s.main->add_child(replacement); };
	standin::Captured out = capture([&] { s.main->remove_child(s.b); });
	EXPECT_TRUE(contains(out.err, "Parent node is busy setting up children")) << out.err;
	EXPECT_EQ(replacement->get_parent(), nullptr);
	EXPECT_EQ(s.b->get_parent(), nullptr);
	// The removal itself went through and the add was refused, so B and the replacement both have
	// no parent and are deleted here.
	s.b->on_exit = nullptr;
	memdelete(s.b);
	memdelete(replacement);
}

TEST_F(SceneTreeTest, ExitTreeIsReversedPostOrder) {
	Scene s = make_scene();
	tree->add(s.main);
	tree_log().clear();
	tree->root()->remove_child(s.main);
	// The exact reverse of the enter order Main, A, A1, A2, B: children go last to first, and a
	// node goes after its children.
	EXPECT_EQ(names_with("exit"), (std::vector<std::string>{ "B", "A2", "A1", "A", "Main" }));
	EXPECT_FALSE(s.a1->is_inside_tree());
	// The removed branch belongs to the test again. Deleting Main frees its descendants with it.
	memdelete(s.main);
}

TEST_F(SceneTreeTest, ReadyAndTreeExitingSignalsFollowTheirNotifications) {
	Scene s = make_scene();
	// The signal carries no arguments of its own, so the bound text becomes the single parameter
	// of note.
	s.a->connect("ready", Callable(s.main, "note").bind("saw A ready"));
	s.a->connect("tree_exiting", Callable(s.main, "note").bind("saw A exiting"));
	tree->add(s.main);
	// The +1 demands that the signal comes directly after A's own READY, with no other entry in
	// between.
	EXPECT_EQ(index_in_log("A:ready") + 1, index_in_log("Main:saw A ready"));
	EXPECT_LT(index_in_log("Main:saw A ready"), index_in_log("B:ready"));
	s.main->remove_child(s.a);
	s.main->add_child(s.a);
	// A left and came back, but the count stays at 1: like the notification, the ready signal is
	// not sent on a second entry.
	EXPECT_EQ(names_with("saw A ready").size(), 1u);
	int64_t exiting = index_in_log("Main:saw A exiting");
	ASSERT_NE(exiting, -1);
	// Children leave first, then the node's own signal comes just before its EXIT_TREE.
	EXPECT_LT(index_in_log("A1:exit"), exiting);
	EXPECT_EQ(exiting + 1, index_in_log("A:exit"));
}

TEST_F(SceneTreeTest, TeardownTakesLaterSiblingsOutFirstThenFreesEverything) {
	Scene s = make_scene();
	tree->add(s.main);
	// Each default is the opposite of what the test expects, so a hook that never runs makes the
	// test fail instead of passing unnoticed.
	struct Seen {
		bool later_sibling_inside = true;
		bool later_sibling_has_tree = true;
		bool earlier_sibling_inside = false;
		bool parent_inside = false;
	};
	Seen at_a1, at_a2, at_a;
	s.a1->on_exit = [&](TreeProbe *) {
		at_a1.later_sibling_inside = s.a2->is_inside_tree();
		at_a1.parent_inside = s.a->is_inside_tree();
	};
	s.a2->on_exit = [&](TreeProbe *) { at_a2.earlier_sibling_inside = s.a1->is_inside_tree(); };
	s.a->on_exit = [&](TreeProbe *) {
		at_a.later_sibling_inside = s.b->is_inside_tree();
		at_a.later_sibling_has_tree = s.b->get_tree() != nullptr;
		at_a.parent_inside = s.main->is_inside_tree();
	};
	// The pointers dangle once the tree is destroyed. Ids are plain numbers, so they can still be
	// looked up afterwards to show that the objects are gone.
	std::vector<uint64_t> ids;
	for (Node *n : { (Node *)s.main, (Node *)s.a, (Node *)s.a1, (Node *)s.a2, (Node *)s.b }) {
		ids.push_back(n->get_instance_id());
	}
	tree_log().clear();
	// Destroys the tree inside the body, while the locals the hooks refer to still exist. The
	// reset in TearDown then finds nothing left to destroy.
	tree.reset();

	EXPECT_EQ(names_with("exit"), (std::vector<std::string>{ "B", "A2", "A1", "A", "Main" }));
	EXPECT_FALSE(at_a1.later_sibling_inside);
	EXPECT_TRUE(at_a1.parent_inside);
	EXPECT_TRUE(at_a2.earlier_sibling_inside);
	EXPECT_FALSE(at_a.later_sibling_inside);
	EXPECT_FALSE(at_a.later_sibling_has_tree);
	EXPECT_TRUE(at_a.parent_inside);
	// Every node leaves the tree before the first is freed.
	EXPECT_LT(index_in_log("Main:exit"), index_in_log("Main:free"));
	EXPECT_EQ(names_with("free").size(), 5u);
	for (uint64_t id : ids) {
		EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	}
}

// Names

TEST_F(SceneTreeTest, ClashingNamesBecomeAutomaticOrReadableNumbers) {
	Node *parent = memnew(Node);
	tree->add(parent);
	// Adds a plain node and returns it. A null name leaves the node unnamed, and p_readable asks
	// add_child to settle a clash with a number instead of an automatic name.
	auto child = [&](const char *p_name, bool p_readable) {
		Node *n = memnew(Node);
		if (p_name) {
			n->set_name(p_name);
		}
		parent->add_child(n, p_readable);
		return n;
	};
	// Accepts "@Class@" followed by digits alone. The size check requires at least one digit:
	// "@Node@7" passes with 7 > 6, while a bare "@Node@" does not.
	auto is_automatic = [](const std::string &p_name, const std::string &p_class) {
		std::string prefix = "@" + p_class + "@";
		return p_name.size() > prefix.size() && p_name.compare(0, prefix.size(), prefix) == 0 &&
				p_name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
	};

	EXPECT_EQ(scene_tree_name_of(child("Lamp", false)), "Lamp");
	std::string clash = scene_tree_name_of(child("Lamp", false));
	EXPECT_TRUE(is_automatic(clash, "Node")) << clash;
	EXPECT_EQ(scene_tree_name_of(child("Lamp", true)), "Lamp2");
	EXPECT_EQ(scene_tree_name_of(child("Lamp", true)), "Lamp3");
	// The trailing number is taken off before counting on. "Lamp2" clashes, the base is "Lamp", 2
	// and 3 are in use, so the result is "Lamp4" and not "Lamp22".
	EXPECT_EQ(scene_tree_name_of(child("Lamp2", true)), "Lamp4");
	std::string unnamed = scene_tree_name_of(child(nullptr, false));
	EXPECT_TRUE(is_automatic(unnamed, "Node")) << unnamed;
	EXPECT_NE(unnamed, clash);

	TreeProbe *anonymous_probe = memnew(TreeProbe);
	parent->add_child(anonymous_probe);
	// The automatic name is built from the class of the node, so a probe gets "TreeProbe" where
	// the plain nodes above got "Node".
	EXPECT_TRUE(is_automatic(scene_tree_name_of(anonymous_probe), "TreeProbe")) << scene_tree_name_of(anonymous_probe);

	// Renaming an attached node resolves a clash readably.
	Node *plot = child("FarmPlot", false);
	Node *other_plot = child("Shed", false);
	other_plot->set_name("FarmPlot");
	EXPECT_EQ(scene_tree_name_of(other_plot), "FarmPlot2");
	EXPECT_EQ(scene_tree_name_of(plot), "FarmPlot");
	// The lookup by path must know the name that was finally given, not the one that was asked
	// for.
	EXPECT_EQ(parent->get_node_or_null(NodePath("FarmPlot2")), other_plot);
}

TEST_F(SceneTreeTest, InvalidNameCharactersAreReplaced) {
	const std::pair<const char *, const char *> cases[] = {
		{ "a.b", "a_b" },
		{ "x:y", "x_y" },
		{ "p@q", "p_q" },
		{ "s/t", "s_t" },
		{ "say\"hi\"", "say_hi_" },
		{ "50%", "50_" },
		{ "Plain Name-1", "Plain Name-1" },
	};
	for (const auto &c : cases) {
		// The node never gets a parent, so there is no sibling to clash with and the result shows
		// the character replacement alone. It also means the test has to delete it.
		Node *n = memnew(Node);
		n->set_name(c.first);
		EXPECT_EQ(scene_tree_name_of(n), c.second) << c.first;
		memdelete(n);
	}
}

// Queries

TEST_F(SceneTreeTest, NodePathsResolveRelativeParentAndAbsolute) {
	Scene s = make_scene();
	tree->add(s.main);
	struct Case {
		Node *from;
		const char *path;
		Node *expected;
	};
	// For "../../B" from A1 the first step reaches A, the second Main, and then B is looked up
	// there. A missing part anywhere along the path makes the whole result null.
	const Case cases[] = {
		{ s.a, "A1", s.a1 },
		{ s.main, "A/A2", s.a2 },
		{ s.a, "../B", s.b },
		{ s.a1, "../../B", s.b },
		{ s.a, ".", s.a },
		{ s.a, "A1/..", s.a },
		{ s.b, "/root/Main/A/A2", s.a2 },
		{ s.b, "/root", tree->root() },
		{ s.a, "Missing", nullptr },
		{ s.a, "../Missing/A1", nullptr },
		{ s.a, "/root/Elsewhere", nullptr },
	};
	for (const Case &c : cases) {
		Node *found = nullptr;
		standin::Captured out = capture([&] { found = c.from->get_node_or_null(NodePath(c.path)); });
		EXPECT_EQ(found, c.expected) << scene_tree_name_of(c.from) << " -> " << c.path;
		// get_node_or_null must stay silent even for the missing paths. The get_node call after
		// the loop is the one that reports an error.
		EXPECT_EQ(out.err, "") << c.path;
		EXPECT_EQ(c.from->has_node(NodePath(c.path)), c.expected != nullptr) << c.path;
	}

	standin::Captured out = capture([&] { EXPECT_EQ(s.a->get_node<Node>(NodePath("Missing")), nullptr); });
	EXPECT_TRUE(contains(out.err, "ERROR: ")) << out.err;
	EXPECT_EQ(u8(String(s.a1->get_path_to(s.b))), "../../B");
}

TEST_F(SceneTreeTest, FindChildSearchesPreOrderAndSkipsUnownedSubtrees) {
	TreeProbe *main = probe("Main");
	TreeProbe *first = probe("First", main);
	TreeProbe *inner = probe("MarkInner", first);
	TreeProbe *loose = probe("Loose", main);
	TreeProbe *hidden = probe("Hidden", loose);
	TreeProbe *outer = probe("MarkOuter", main);
	// Loose is left without an owner on purpose. Hidden has one, but a default search does not go
	// below Loose, so Hidden is not found either. Owners are set after parenting because an owner
	// has to be an ancestor.
	for (Node *n : { (Node *)first, (Node *)inner, (Node *)hidden, (Node *)outer }) {
		n->set_owner(main);
	}
	tree->add(main);

	// Both Mark nodes match. MarkInner wins because the branch of First is searched before the
	// later sibling MarkOuter.
	EXPECT_EQ(main->find_child("Mark*"), inner);
	// With the recursive argument off only direct children count, which leaves MarkOuter.
	EXPECT_EQ(main->find_child("Mark*", false), outer);
	EXPECT_EQ(main->find_child("Firs?"), first);
	EXPECT_EQ(main->find_child("Hidden"), nullptr);
	EXPECT_EQ(main->find_child("Loose"), nullptr);
	// The last argument drops the owner condition, so the search now passes through Loose and
	// reaches Hidden.
	EXPECT_EQ(main->find_child("Hidden", true, false), hidden);
	EXPECT_EQ(main->find_child("Loose", true, false), loose);
	// The search covers descendants only. The node it is called on is never a result, even if its
	// name matches.
	EXPECT_EQ(main->find_child("Main", true, false), nullptr);
	EXPECT_EQ(main->find_child("Nothing*"), nullptr);

	// Nodes made in code have no owner unless given one.
	TreeProbe *code_made = probe("CodeMade", first);
	EXPECT_EQ(code_made->get_owner(), nullptr);
	EXPECT_EQ(main->find_child("CodeMade"), nullptr);
	EXPECT_EQ(main->find_child("CodeMade", true, false), code_made);
	EXPECT_EQ(inner->get_owner(), main);
}

TEST_F(SceneTreeTest, OwnersOutsideTheRemovedBranchAreCleared) {
	Scene s = make_scene();
	for (Node *n : { (Node *)s.a, (Node *)s.a1, (Node *)s.a2, (Node *)s.b }) {
		n->set_owner(s.main);
	}
	tree->add(s.main);
	s.main->remove_child(s.a);
	// Main is outside the detached branch, so A, A1 and A2 lose it as owner. B stayed in place and
	// keeps it.
	EXPECT_EQ(s.a->get_owner(), nullptr);
	EXPECT_EQ(s.a1->get_owner(), nullptr);
	EXPECT_EQ(s.a2->get_owner(), nullptr);
	EXPECT_EQ(s.b->get_owner(), s.main);
	memdelete(s.a);
}

TEST_F(SceneTreeTest, GroupsListNodesInTreeOrderNotJoinOrder) {
	Scene s = make_scene();
	// Joined in a scrambled order, so that a listing in join order would fail the comparison
	// below.
	for (Node *n : { (Node *)s.b, (Node *)s.a2, (Node *)s.main, (Node *)s.a1 }) {
		n->add_to_group("lamps");
	}
	// The nodes have joined the group but are not in the tree yet, so the tree lists none of them.
	EXPECT_TRUE(tree->tree()->get_nodes_in_group("lamps").is_empty());
	tree->add(s.main);

	auto listed = [&]() { return group_names(tree->tree(), "lamps"); };
	EXPECT_EQ(listed(), (std::vector<std::string>{ "Main", "A1", "A2", "B" }));
	EXPECT_EQ(tree->tree()->get_first_node_in_group("lamps"), s.main);
	EXPECT_TRUE(tree->tree()->has_group("lamps"));
	EXPECT_FALSE(tree->tree()->has_group("nobody"));

	// Membership survives leaving the tree; only nodes inside are listed.
	s.main->remove_child(s.a);
	EXPECT_TRUE(s.a1->is_in_group("lamps"));
	EXPECT_EQ(listed(), (std::vector<std::string>{ "Main", "B" }));
	s.main->add_child(s.a);
	// A came back as the last child of Main, so its children are now listed after B.
	EXPECT_EQ(listed(), (std::vector<std::string>{ "Main", "B", "A1", "A2" }));
	s.b->remove_from_group("lamps");
	EXPECT_EQ(listed(), (std::vector<std::string>{ "Main", "A1", "A2" }));
}

// Tree order across depths: a node is after its ancestors and after every node of an earlier sibling's
// branch, however deep, and after siblings beyond 4 096; nodes of different trees are not ordered.
TEST_F(SceneTreeTest, IsGreaterThanFollowsPreOrderAtAnyDepthAndWidth) {
	Node *main = memnew(Node);
	Node *first = memnew(Node);
	Node *second = memnew(Node);
	main->add_child(first);
	main->add_child(second);
	// Builds a chain of 12 nodes below first. deep ends at the bottom of it, far lower than
	// second, which must still come after it.
	Node *deep = first;
	for (int i = 0; i < 12; i++) {
		Node *child = memnew(Node);
		deep->add_child(child);
		deep = child;
	}
	Node *wide = nullptr;
	// 4100 children go past the 4096 mark, so wide, the last of them at index 4099, is compared
	// with a sibling on the other side of that mark.
	for (int i = 0; i < 4100; i++) {
		wide = memnew(Node);
		second->add_child(wide);
	}
	tree->add(main);
	Node *wide_first = second->get_child(0);

	const struct {
		Node *a;
		Node *b;
		bool a_after_b;
	} cases[] = {
		{ first, main, true },
		{ main, first, false },
		{ deep, first, true },
		{ second, deep, true },
		{ deep, second, false },
		{ wide, wide_first, true },
		{ wide_first, wide, false },
		{ wide, deep, true },
		{ deep, deep, false },
	};
	// The pair of deep with itself expects false: the comparison is strict, as a sort needs it to
	// be.
	for (const auto &c : cases) {
		EXPECT_EQ(c.a->is_greater_than(c.b), c.a_after_b) << scene_tree_name_of(c.a) << " vs " << scene_tree_name_of(c.b);
	}
	// This node is in no tree, so neither direction may claim an order.
	Node *elsewhere = memnew(Node);
	EXPECT_FALSE(elsewhere->is_greater_than(main));
	EXPECT_FALSE(main->is_greater_than(elsewhere));
	memdelete(elsewhere);
}

// Processing

TEST_F(SceneTreeTest, ProcessingFollowsTheSwitchesThenPriorityThenTreeOrder) {
	TreeProbe *main = probe("Main");
	TreeProbe *p1 = probe("P1", main);
	TreeProbe *p2 = probe("P2", main);
	TreeProbe *p3 = probe("P3", main);
	TreeProbe *idle = probe("Idle", main);
	// P3 keeps the default priority 0. Process order is then P2 (-1), P3 (0), P1 (5), and physics
	// order P1 (-3), P3 (0), P2 (2), so the two lists cannot be mistaken for each other.
	p1->set_process_priority(5);
	p2->set_process_priority(-1);
	p1->set_physics_process_priority(-3);
	p2->set_physics_process_priority(2);
	// Idle logs frames too but is never switched on, so its absence from the results comes from
	// the switch and not from a silent probe.
	for (TreeProbe *p : { p1, p2, p3, idle }) {
		p->log_frames = true;
	}
	// Switches set outside the tree are kept.
	for (TreeProbe *p : { p1, p2, p3 }) {
		p->set_process(true);
		p->set_physics_process(true);
	}
	EXPECT_TRUE(p1->is_processing());
	tree->add(main);
	tree_log().clear();
	tree->step(1);
	EXPECT_EQ(names_with("physics"), (std::vector<std::string>{ "P1", "P3", "P2" }));
	EXPECT_EQ(names_with("process"), (std::vector<std::string>{ "P2", "P3", "P1" }));
	// A whole frame: physics ticks before process.
	EXPECT_LT(index_in_log("P2:physics"), index_in_log("P2:process"));

	p3->set_process(false);
	p1->set_physics_process(false);
	tree_log().clear();
	tree->step(1);
	EXPECT_EQ(names_with("process"), (std::vector<std::string>{ "P2", "P1" }));
	EXPECT_EQ(names_with("physics"), (std::vector<std::string>{ "P3", "P2" }));
	EXPECT_EQ(p2->get_process_delta_time(), 1.0 / 60.0);

	tree->step(1, 0.25);
	EXPECT_EQ(p2->get_process_delta_time(), 0.25);
	Node *outside = memnew(Node);
	// A node outside the tree has no frame to report, so it answers 0.
	EXPECT_EQ(outside->get_process_delta_time(), 0.0);
	memdelete(outside);
}

TEST_F(SceneTreeTest, PauseStopsPausableNodesAndNotifiesTheOnesWhoseProcessingChanges) {
	TreeProbe *main = probe("Main");
	TreeProbe *always = probe("Always", main);
	TreeProbe *always_child = probe("AlwaysChild", always);
	TreeProbe *when_paused = probe("WhenPaused", main);
	TreeProbe *plain = probe("Plain", main);
	TreeProbe *disabled = probe("Disabled", main);
	// AlwaysChild and Plain keep INHERIT. The first takes ALWAYS from its parent, the second ends
	// up pausable, as Main does.
	always->set_process_mode(Node::PROCESS_MODE_ALWAYS);
	when_paused->set_process_mode(Node::PROCESS_MODE_WHEN_PAUSED);
	disabled->set_process_mode(Node::PROCESS_MODE_DISABLED);
	for (TreeProbe *p : { main, always, always_child, when_paused, plain, disabled }) {
		p->log_frames = true;
		p->set_process(true);
		p->set_physics_process(true);
	}
	tree->add(main);
	SceneTree *scene_tree = tree->tree();

	tree_log().clear();
	scene_tree->set_pause(true);
	EXPECT_TRUE(scene_tree->is_paused());
	// Only nodes whose answer flips are told. Always and AlwaysChild run before and after,
	// Disabled runs at neither time, and WhenPaused starts to run, hence "unpaused".
	EXPECT_EQ(events_of({ "paused", "unpaused" }), (std::vector<std::string>{ "Main:paused", "WhenPaused:unpaused", "Plain:paused" }));
	tree->step(1);
	EXPECT_EQ(names_with("process"), (std::vector<std::string>{ "Always", "AlwaysChild", "WhenPaused" }));
	EXPECT_EQ(names_with("physics"), (std::vector<std::string>{ "Always", "AlwaysChild", "WhenPaused" }));

	// Changing a node's mode while paused notifies its inheriting subtree.
	tree_log().clear();
	TreeProbe *plain_child = probe("PlainChild", plain);
	plain_child->log_frames = true;
	plain_child->set_process(true);
	// Cleared again because PlainChild has just entered a tree that is already paused, and only
	// the effect of the mode change is of interest.
	tree_log().clear();
	plain->set_process_mode(Node::PROCESS_MODE_ALWAYS);
	EXPECT_EQ(events_of({ "paused", "unpaused" }), (std::vector<std::string>{ "Plain:unpaused", "PlainChild:unpaused" }));
	plain->set_process_mode(Node::PROCESS_MODE_INHERIT);
	// Going back to INHERIT puts both under the tree's pause again. PlainChild follows although
	// its own mode was never touched.
	EXPECT_EQ(names_with("paused"), (std::vector<std::string>{ "Plain", "PlainChild" }));

	tree_log().clear();
	scene_tree->set_pause(false);
	EXPECT_EQ(events_of({ "paused", "unpaused" }), (std::vector<std::string>{ "Main:unpaused", "WhenPaused:paused", "Plain:unpaused", "PlainChild:unpaused" }));
	tree->step(1);
	EXPECT_EQ(names_with("process"), (std::vector<std::string>{ "Main", "Always", "AlwaysChild", "Plain", "PlainChild" }));
}

// Whether a node processes is decided by the nearest mode up its chain that is not INHERIT. Asked once,
// then asked again after the chain or a mode on it changed, every node must answer as a walk up the
// chain as it is now does.
TEST_F(SceneTreeTest, ProcessingFollowsTheModesUpTheChainAsItIsNow) {
	// The shape is Main { A { B { C, inner } }, Always }: a chain long enough to change a mode
	// above, at and below a node.
	struct Chain {
		Node *main;
		Node *a;
		Node *b;
		Node *c;
		Node *inner; // an internal child of b
		Node *always;
	};
	using Change = std::function<void(Chain &, SceneTree *)>;
	struct Case {
		const char *what;
		Change change;
	};
	const Case cases[] = {
		{ "nothing changed", [](Chain &, SceneTree *) {} },
		{ "the tree paused", [](Chain &, SceneTree *p_tree) { p_tree->set_pause(true); } },
		{ "the top turned disabled", [](Chain &s, SceneTree *) { s.main->set_process_mode(Node::PROCESS_MODE_DISABLED); } },
		{ "a middle node turned always while paused", [](Chain &s, SceneTree *p_tree) {
			 p_tree->set_pause(true);
			 s.a->set_process_mode(Node::PROCESS_MODE_ALWAYS);
		 } },
		{ "a node turned when-paused while paused", [](Chain &s, SceneTree *p_tree) {
			 p_tree->set_pause(true);
			 s.b->set_process_mode(Node::PROCESS_MODE_WHEN_PAUSED);
		 } },
		{ "a node turned disabled and back", [](Chain &s, SceneTree *) {
			 s.b->set_process_mode(Node::PROCESS_MODE_DISABLED);
			 s.b->set_process_mode(Node::PROCESS_MODE_INHERIT);
		 } },
		{ "the last node moved under an always node while paused", [](Chain &s, SceneTree *p_tree) {
			 p_tree->set_pause(true);
			 // The false argument keeps the local transform, which has no bearing on plain nodes.
			 // What counts is that C now inherits from Always and no longer from B.
			 s.c->reparent(s.always, false);
		 } },
		{ "a parent turned disabled while its child was out", [](Chain &s, SceneTree *) {
			 s.a->remove_child(s.b);
			 // B is out of the tree when its future parent changes, so it has to pick up the new
			 // mode when it is added back.
			 s.a->set_process_mode(Node::PROCESS_MODE_DISABLED);
			 s.a->add_child(s.b);
		 } },
		{ "a node out of the tree turned always, then came back, paused", [](Chain &s, SceneTree *p_tree) {
			 p_tree->set_pause(true);
			 s.a->remove_child(s.b);
			 s.b->set_process_mode(Node::PROCESS_MODE_ALWAYS);
			 s.a->add_child(s.b);
		 } },
	};
	// The reference answer, worked out from the current parents and modes on each call. With A set
	// to ALWAYS in a paused tree, C passes itself and B, stops at A and gives true, while Main
	// finds no mode and gives false. The node must be in a tree, as its pause state is read.
	auto walked = [](const Node *p_node) {
		const Node *n = p_node;
		while (n && n->get_process_mode() == Node::PROCESS_MODE_INHERIT) {
			n = n->get_parent();
		}
		const bool paused = p_node->get_tree()->is_paused();
		// If the walk runs out of ancestors the node counts as pausable, which the default branch
		// turns into "runs unless paused".
		switch (n ? n->get_process_mode() : Node::PROCESS_MODE_PAUSABLE) {
			case Node::PROCESS_MODE_ALWAYS:
				return true;
			case Node::PROCESS_MODE_DISABLED:
				return false;
			case Node::PROCESS_MODE_WHEN_PAUSED:
				return paused;
			default:
				return !paused;
		}
	};
	for (const Case &c : cases) {
		// Without this reset, the new tree would be constructed while the old one still exists, as
		// the assignment below destroys the old one only after building the new.
		tree.reset();
		tree = std::make_unique<standin::TestTree>();
		Chain s;
		s.main = probe("Main");
		s.a = probe("A", s.main);
		s.b = probe("B", s.a);
		s.c = probe("C", s.b);
		s.inner = memnew(Node);
		// Internal children are left out of ordinary child listings, so this checks that a mode
		// change reaches them as well.
		s.b->add_child(s.inner, false, Node::INTERNAL_MODE_FRONT);
		s.always = probe("Always", s.main);
		s.always->set_process_mode(Node::PROCESS_MODE_ALWAYS);
		tree->add(s.main);
		const Node *all[] = { s.main, s.a, s.b, s.c, s.inner, s.always };
		// This first round also prepares the second: an answer remembered from here must not
		// survive the change made below.
		for (const Node *n : all) {
			EXPECT_EQ(n->can_process(), walked(n)) << c.what;
		}
		c.change(s, tree->tree());
		for (const Node *n : all) {
			EXPECT_EQ(n->can_process(), walked(n)) << c.what << ": " << String(n->get_name()).utf8().get_data();
		}
	}
}

// Deferred calls and freeing

TEST_F(SceneTreeTest, CallsDeferredDuringStartUpReadyRunBeforeTheFirstProcess) {
	TreeProbe *main = probe("Main");
	main->log_frames = true;
	main->set_process(true);
	main->on_ready = [](TreeProbe *p_self) {
		p_self->call_deferred("note", "deferred one");
		p_self->call_deferred("note", "deferred two");
	};
	tree->add(main);
	// READY has already run inside add, yet nothing was noted: the calls are queued until a step
	// flushes them.
	EXPECT_EQ(index_in_log("Main:deferred one"), -1);
	tree->step(1);
	// Checked first because a missing entry would give -1 and slip through the less-than checks
	// below.
	ASSERT_NE(index_in_log("Main:deferred one"), -1);
	EXPECT_LT(index_in_log("Main:deferred one"), index_in_log("Main:deferred two"));
	EXPECT_LT(index_in_log("Main:deferred two"), index_in_log("Main:process"));
}

TEST_F(SceneTreeTest, DeferredCallsRunAtTheNextFlushAndSkipFreedTargets) {
	Scene s = make_scene();
	tree->add(s.main);
	tree_log().clear();
	s.a->call_deferred("note", "later");
	s.b->call_deferred("note", "never");
	// B is destroyed with its call still in the queue. The flush has to drop that call without
	// printing an error and still run the one for A.
	memdelete(s.b);
	EXPECT_EQ(index_in_log("A:later"), -1);
	standin::Captured out = capture([&] { tree->step(1); });
	EXPECT_EQ(out.err, "");
	EXPECT_NE(index_in_log("A:later"), -1);
	EXPECT_EQ(index_in_log("B:never"), -1);
}

TEST_F(SceneTreeTest, QueueFreeWaitsForTheEndOfTheFrame) {
	Scene s = make_scene();
	for (TreeProbe *p : { s.a, s.b }) {
		p->log_frames = true;
		p->set_process(true);
	}
	tree->add(s.main);
	// Read while B is alive, since the pointer must not be used once the frame has ended.
	uint64_t b_id = s.b->get_instance_id();
	bool queued_seen = false;
	// A comes before B in tree order, so B's turn is still ahead in this same frame when it gets
	// queued.
	s.a->on_process = [&](TreeProbe *) {
		s.b->queue_free();
		queued_seen = s.b->is_queued_for_deletion() && s.b->is_inside_tree();
	};
	tree_log().clear();
	tree->step(1);
	EXPECT_TRUE(queued_seen);
	EXPECT_EQ(ObjectDB::get_instance(b_id), nullptr);
	// B still took part in the frame, then left the tree and was freed.
	EXPECT_NE(index_in_log("B:process"), -1);
	EXPECT_LT(index_in_log("B:process"), index_in_log("B:exit"));
	EXPECT_LT(index_in_log("B:process"), index_in_log("B:free"));
	EXPECT_EQ(s.main->get_child_count(), 1);
	// The hook uses s.b, which is freed by now, so it must not run again.
	s.a->on_process = nullptr;
}

TEST_F(SceneTreeTest, ReparentEntersAgainWithoutASecondReadyAndKeepsOwners) {
	Scene s = make_scene();
	TreeProbe *c = probe("C", s.a);
	TreeProbe *d = probe("D", c);
	for (Node *n : { (Node *)s.a, (Node *)s.b, (Node *)c, (Node *)d }) {
		n->set_owner(s.main);
	}
	tree->add(s.main);
	tree_log().clear();

	c->reparent(s.b);
	EXPECT_EQ(c->get_parent(), s.b);
	// The branch leaves bottom up and enters top down, as in a separate removal and add, but
	// without a new READY.
	EXPECT_EQ(events_of({ "enter", "exit", "ready" }), (std::vector<std::string>{ "D:exit", "C:exit", "C:enter", "D:enter" }));
	// A plain remove_child would have cleared these owners. reparent keeps them, since Main is
	// still an ancestor at the new place.
	EXPECT_EQ(c->get_owner(), s.main);
	EXPECT_EQ(d->get_owner(), s.main);
	EXPECT_EQ(s.main->find_child("D"), d);
	EXPECT_EQ(u8(String(d->get_path())), "/root/Main/B/C/D");
}

TEST_F(SceneTreeTest, ReparentKeepsTheGlobalTransformOfA3DNode) {
	Node3D *left = memnew(Node3D);
	Node3D *right = memnew(Node3D);
	Node3D *moved = memnew(Node3D);
	left->set_position(Vector3(1, 0, 0));
	right->set_position(Vector3(0, 5, 0));
	moved->set_position(Vector3(0, 0, 1));
	left->add_child(moved);
	tree->add(left);
	tree->add(right);
	moved->reparent(right);
	EXPECT_TRUE(moved->get_global_position().is_equal_approx(Vector3(1, 0, 1)));
	// The global position is (1, 0, 0) + (0, 0, 1) = (1, 0, 1). Under right, the local one must
	// become (1, 0, 1) - (0, 5, 0) = (1, -5, 1) to stay there.
	EXPECT_TRUE(moved->get_position().is_equal_approx(Vector3(1, -5, 1)));
	moved->reparent(left, false);
	// With false the local position is kept instead, so under left the node moves to the global
	// position (2, -5, 1).
	EXPECT_TRUE(moved->get_position().is_equal_approx(Vector3(1, -5, 1)));
}

// Window close and timers

TEST_F(SceneTreeTest, AWindowCloseRequestReachesEveryNodeInPreOrder) {
	Scene s = make_scene();
	tree->add(s.main);
	tree_log().clear();
	tree->tree()->_standin_request_close();
	EXPECT_EQ(names_with("close"), (std::vector<std::string>{ "Main", "A", "A1", "A2", "B" }));
	// The request is recorded as well as announced. The nodes are still in the tree at this point.
	EXPECT_TRUE(tree->tree()->is_quit_requested());
}

TEST_F(SceneTreeTest, TimersFireOnceWhenTheirTimeIsReachedAndKeepCountingWhilePaused) {
	TreeProbe *main = probe("Main");
	tree->add(main);
	SceneTree *scene_tree = tree->tree();

	Ref<SceneTreeTimer> timer = scene_tree->create_timer(0.5);
	ASSERT_TRUE(timer.is_valid());
	timer->connect("timeout", Callable(main, "note").bind("half"));
	// Three frames of 0.125 s make 0.375 s, which leaves 0.125 s. These values are exact in
	// binary, so the fourth frame reaches zero without a rounding remainder.
	tree->step(3, 0.125);
	EXPECT_EQ(index_in_log("Main:half"), -1);
	EXPECT_DOUBLE_EQ(timer->get_time_left(), 0.125);
	tree->step(1, 0.125);
	EXPECT_EQ(names_with("half").size(), 1u);
	// Another half second passes and the count stays at 1, so the timer does not start over.
	tree->step(4, 0.125);
	EXPECT_EQ(names_with("half").size(), 1u);

	// Paused: the default timer counts on, one that is not process_always waits.
	Ref<SceneTreeTimer> always = scene_tree->create_timer(0.25);
	Ref<SceneTreeTimer> pausable = scene_tree->create_timer(0.25, false);
	always->connect("timeout", Callable(main, "note").bind("always"));
	pausable->connect("timeout", Callable(main, "note").bind("pausable"));
	scene_tree->set_pause(true);
	// Two frames cover the full 0.25 s, but only for the default timer. The other one has not
	// moved and needs the same two frames again after the pause ends.
	tree->step(2, 0.125);
	EXPECT_EQ(names_with("always").size(), 1u);
	EXPECT_TRUE(names_with("pausable").empty());
	scene_tree->set_pause(false);
	tree->step(2, 0.125);
	EXPECT_EQ(names_with("pausable").size(), 1u);
}

TEST_F(SceneTreeTest, ATimerOutlivesTheNodeThatWaitedForIt) {
	TreeProbe *main = probe("Main");
	tree->add(main);
	Ref<SceneTreeTimer> timer = tree->tree()->create_timer(0.1);
	timer->connect("timeout", Callable(main, "note").bind("late"));
	// The receiver goes away while the timer is still running. The timeout must then pass without
	// a call and without an error message.
	memdelete(main);
	standin::Captured out = capture([&] { tree->step(2, 0.125); });
	EXPECT_EQ(out.err, "");
	EXPECT_TRUE(names_with("late").empty());
	// The first frame overshoots by 0.025 s, but the time left reads 0 and not a negative number.
	EXPECT_DOUBLE_EQ(timer->get_time_left(), 0.0);
}

// The harness

TEST_F(SceneTreeTest, StepRunsPhysicsTicksAsTheAccumulatedTimeAllows) {
	TreeProbe *main = probe("Main");
	main->log_frames = true;
	main->set_process(true);
	main->set_physics_process(true);
	tree->add(main);
	struct Case {
		double delta;
		size_t ticks;
	};
	// 1/60 s ticks: three fit into 0.05 s, 0.01 s carries over to the next frame, and a long frame runs at
	// most eight and drops the rest.
	const Case cases[] = { { 0.05, 3 }, { 0.01, 0 }, { 0.01, 1 }, { 1.0, 8 }, { 0.01, 0 } };
	// The cases run in order and share the carried time: 0.01 s gives no tick, the next 0.01 s
	// makes 0.02 s and gives one. After the long frame 0.01 s gives none again, which shows that
	// the ticks over the limit were dropped and not postponed.
	for (const Case &c : cases) {
		tree_log().clear();
		// The false argument makes the step count ticks from the accumulated time. The call after
		// the loop leaves it at its default and gets exactly one tick per frame, even with 0.5 s
		// frames.
		tree->step(1, c.delta, false);
		EXPECT_EQ(names_with("physics").size(), c.ticks) << c.delta;
		EXPECT_EQ(names_with("process").size(), 1u) << c.delta;
	}
	tree_log().clear();
	tree->step(3, 0.5);
	EXPECT_EQ(tree_log(), (std::vector<std::string>{ "Main:physics", "Main:process", "Main:physics", "Main:process", "Main:physics", "Main:process" }));
}

TEST_F(SceneTreeTest, CaptureKeepsPrintsErrorsAndWarningsWithTheirFunctions) {
	standin::Captured out = capture([] {
		UtilityFunctions::print("lake ", 3, " ", Vector3(1, 2, 3));
		UtilityFunctions::push_warning("low water");
		lakeside_warning();
		UtilityFunctions::push_error("no boat");
	});
	EXPECT_EQ(out.out, "lake 3 (1, 2, 3)\n");
	EXPECT_TRUE(contains(out.err, "WARNING: low water\n   at: push_warning (")) << out.err;
	EXPECT_TRUE(contains(out.err, "WARNING: mud on the path\n   at: lakeside_warning (")) << out.err;
	EXPECT_TRUE(contains(out.err, "ERROR: no boat\n")) << out.err;
	// Errors are not part of this list: push_error shows up in err, but the count covers the two
	// warnings alone.
	ASSERT_EQ(out.warnings.size(), 2u);
	EXPECT_EQ(out.warnings[0].text, "low water");
	// push_warning is reported under its own name, whereas WARN_PRINT is reported under the
	// function that contains it.
	EXPECT_EQ(out.warnings[0].function, "push_warning");
	EXPECT_EQ(out.warnings[1].text, "mud on the path");
	EXPECT_EQ(out.warnings[1].function, "lakeside_warning");
	// The running list keeps them across captures, until cleared.
	capture([] { lakeside_warning(); });
	// Two warnings from the first capture and one from the second. The total relies on the list
	// being empty when the test starts.
	ASSERT_EQ(standin::warnings().size(), 3u);
	EXPECT_EQ(standin::warnings().back().function, "lakeside_warning");
	standin::clear_warnings();
	EXPECT_TRUE(standin::warnings().empty());
}

} // namespace

// The process lists: changes made during a tick

struct Processors {
	TreeProbe *main = nullptr;
	// Index 0 is P1 and index 3 is P4.
	TreeProbe *p[4] = {};
};

// Main { P1, P2, P3, P4 }: the first three process, P4 does not; in the tree, with an empty log.
Processors processing_scene(standin::TestTree &r_tree) {
	Processors s;
	s.main = probe("Main");
	const char *names[4] = { "P1", "P2", "P3", "P4" };
	for (int i = 0; i < 4; i++) {
		s.p[i] = probe(names[i], s.main);
		s.p[i]->log_frames = true;
		s.p[i]->set_process(i < 3);
	}
	r_tree.add(s.main);
	tree_log().clear();
	return s;
}

// The names that got PROCESS in one frame.
std::vector<std::string> processed_in_one_frame(standin::TestTree &r_tree) {
	// Cleared first so that the result covers this frame alone. The entries of the frame stay in
	// the log afterwards.
	tree_log().clear();
	r_tree.step(1);
	return names_with("process");
}

TEST_F(SceneTreeTest, SwitchesFlippedDuringATickTakeEffectAsInTheEngine) {
	Processors s = processing_scene(*tree);
	TreeProbe *p1 = s.p[0], *p2 = s.p[1], *p3 = s.p[2], *p4 = s.p[3];
	// From P1's callback: P4 starts (it waits for the next tick), P2 stops (skipped at once), P3 stops and
	// starts again (still called, once).
	p1->on_process = [&](TreeProbe *) {
		p4->set_process(true);
		p2->set_process(false);
		p3->set_process(false);
		p3->set_process(true);
	};
	EXPECT_EQ(processed_in_one_frame(*tree), (std::vector<std::string>{ "P1", "P3" }));
	p1->on_process = nullptr;
	// The changes made in the last tick now show in full: P4 has joined, and P2 is still out
	// because nothing switched it on again.
	EXPECT_EQ(processed_in_one_frame(*tree), (std::vector<std::string>{ "P1", "P3", "P4" }));
	p2->set_process(true);
	EXPECT_EQ(processed_in_one_frame(*tree), (std::vector<std::string>{ "P1", "P2", "P3", "P4" }));

	// Internal processing keeps a node listed: its PROCESS follows the switch at its turn.
	p4->set_process_internal(true);
	p4->set_process(false);
	// Earlier P4 had to wait a tick because it was not listed at all. Internal processing has it
	// listed already, so switching it on before its turn takes effect in the same tick.
	p1->on_process = [&](TreeProbe *) { p4->set_process(true); };
	EXPECT_EQ(processed_in_one_frame(*tree), (std::vector<std::string>{ "P1", "P2", "P3", "P4" }));
}

TEST_F(SceneTreeTest, NodesLeavingOrFreedDuringATickAreSkippedAndReturningOnesWaitForTheNextTick) {
	Processors s = processing_scene(*tree);
	TreeProbe *main = s.main, *p1 = s.p[0], *p2 = s.p[1], *p3 = s.p[2];
	// P2 leaves and comes back at the end; it is skipped this tick and called in its new place after.
	p1->on_process = [&](TreeProbe *) {
		main->remove_child(p2);
		// add_child puts P2 behind P3 and P4, which is why it comes last in the following tick.
		main->add_child(p2);
	};
	EXPECT_EQ(processed_in_one_frame(*tree), (std::vector<std::string>{ "P1", "P3" }));
	p1->on_process = nullptr;
	EXPECT_EQ(processed_in_one_frame(*tree), (std::vector<std::string>{ "P1", "P3", "P2" }));

	// Freed from another node's callback: never called again, nothing reads the freed node.
	p1->on_process = [&](TreeProbe *) {
		// The hook runs in both frames below. p3 is captured by reference and set to null after
		// the deletion, so the second run does not delete it again.
		if (p3) {
			memdelete(p3);
			p3 = nullptr;
		}
	};
	EXPECT_EQ(processed_in_one_frame(*tree), (std::vector<std::string>{ "P1", "P2" }));
	EXPECT_EQ(processed_in_one_frame(*tree), (std::vector<std::string>{ "P1", "P2" }));

	// queue_free waits for the end of the frame, so the node is still called in it.
	p1->on_process = [&](TreeProbe *) { p2->queue_free(); };
	EXPECT_EQ(processed_in_one_frame(*tree), (std::vector<std::string>{ "P1", "P2" }));
	// The hook would call queue_free on P2 in the next frame, and P2 no longer exists by then.
	p1->on_process = nullptr;
	EXPECT_EQ(processed_in_one_frame(*tree), (std::vector<std::string>{ "P1" }));
	EXPECT_EQ(tree->tree()->get_node_count(), 4); // root, Main, P1, P4
}

TEST_F(SceneTreeTest, PriorityAndSiblingOrderChangesReorderTheNextTick) {
	Processors s = processing_scene(*tree);
	TreeProbe *main = s.main, *p1 = s.p[0], *p2 = s.p[1], *p3 = s.p[2];
	// Changed during the tick: each node is still called once in this tick's order.
	p1->on_process = [&](TreeProbe *) {
		// P1 is being called, so this tick's order is already settled. The next one sorts by the
		// new values: P2 (-2), P3 (-1), P1 (0).
		p3->set_process_priority(-1);
		p2->set_process_priority(-2);
	};
	EXPECT_EQ(processed_in_one_frame(*tree), (std::vector<std::string>{ "P1", "P2", "P3" }));
	p1->on_process = nullptr;
	EXPECT_EQ(processed_in_one_frame(*tree), (std::vector<std::string>{ "P2", "P3", "P1" }));
	p2->set_process_priority(0);
	p3->set_process_priority(0);
	// With all priorities back at 0 sibling order decides. P1 is now the last child, so the result
	// matches the previous one for a different reason.
	main->move_child(p1, -1);
	EXPECT_EQ(processed_in_one_frame(*tree), (std::vector<std::string>{ "P2", "P3", "P1" }));
	main->move_child(p3, 0);
	EXPECT_EQ(processed_in_one_frame(*tree), (std::vector<std::string>{ "P3", "P2", "P1" }));

	// Physics keeps its own list and priorities.
	for (TreeProbe *p : { p1, p2, p3 }) {
		p->set_physics_process(true);
	}
	p1->set_physics_process_priority(-5);
	tree_log().clear();
	tree->step(1);
	// P1 leads because of its -5. P3 and P2 tie at 0 and fall back to sibling order, in which P3
	// was moved to the front.
	EXPECT_EQ(names_with("physics"), (std::vector<std::string>{ "P1", "P3", "P2" }));
	EXPECT_EQ(names_with("process"), (std::vector<std::string>{ "P3", "P2", "P1" }));
}

TEST_F(SceneTreeTest, GroupsAndTheNodeCountFollowMovesAndExits) {
	Scene s = make_scene();
	for (Node *n : { (Node *)s.a1, (Node *)s.a2, (Node *)s.b }) {
		n->add_to_group("lamps");
	}
	tree->add(s.main);
	// The five nodes of the scene plus the root window.
	EXPECT_EQ(tree->tree()->get_node_count(), 6);
	auto listed = [&]() { return group_names(tree->tree(), "lamps"); };
	// Index -1 moves A to the end, so its whole branch is now listed after B without anyone
	// leaving or joining the group.
	s.main->move_child(s.a, -1);
	EXPECT_EQ(listed(), (std::vector<std::string>{ "B", "A1", "A2" }));
	s.a->move_child(s.a1, -1);
	EXPECT_EQ(listed(), (std::vector<std::string>{ "B", "A2", "A1" }));
	EXPECT_EQ(tree->tree()->get_first_node_in_group("lamps"), s.b);

	// Deleting A takes A1 and A2 with it. The group loses both, and the count goes from 6 to 3:
	// root, Main and B.
	memdelete(s.a);
	EXPECT_EQ(listed(), (std::vector<std::string>{ "B" }));
	EXPECT_EQ(tree->tree()->get_node_count(), 3);
	s.b->remove_from_group("lamps");
	// B was the last member, so the tree stops knowing the group once it leaves.
	EXPECT_FALSE(tree->tree()->has_group("lamps"));
	EXPECT_EQ(tree->tree()->get_first_node_in_group("lamps"), nullptr);
}
