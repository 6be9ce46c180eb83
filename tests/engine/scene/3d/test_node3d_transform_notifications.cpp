// TRANSFORM_CHANGED reaches every listening Node3D below a moved node, through 3D children that are
// not top level, in pre-order, once per move, however the tree changed before. A Node3D keeps its
// global transform until it or a 3D ancestor moves, leaves the tree or changes its top level; the kept
// value is always the one worked out afresh (the parent's global times the local), bit for bit.

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <standin/harness.hpp>

#include "test_util.h"
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

using namespace godot;
using namespace test_util;

namespace {

std::vector<std::string> &heard_log() {
	static std::vector<std::string> log;
	return log;
}

std::string name_of(const Node *p_node) {
	return u8(String(p_node->get_name()));
}

// A Node3D that writes its name for each TRANSFORM_CHANGED, with a hook to act on it.
class TransformProbe : public Node3D {
	GDCLASS(TransformProbe, Node3D)

protected:
	static void _bind_methods() {}

	void _notification(int p_what) {
		if (p_what == NOTIFICATION_TRANSFORM_CHANGED) {
			heard_log().push_back(name_of(this));
			// A copy: the hook may clear itself.
			std::function<void(TransformProbe *)> hook = on_transform;
			if (hook) {
				hook(this);
			}
		} else if (p_what == NOTIFICATION_EXIT_TREE && on_exit) {
			on_exit(this);
		}
	}

public:
	std::function<void(TransformProbe *)> on_transform;
	std::function<void(TransformProbe *)> on_exit;
};

// What a move of p_node must reach, found the slow way: every Node3D below it through 3D children
// that are not top level, in pre-order, that has asked for the notification.
void listeners_below(Node *p_node, std::vector<std::string> &r_names) {
	Node3D *spatial = Object::cast_to<Node3D>(p_node);
	if (!spatial) {
		return;
	}
	if (spatial->is_transform_notification_enabled()) {
		r_names.push_back(name_of(spatial));
	}
	for (int32_t i = 0; i < p_node->get_child_count(true); i++) {
		Node3D *child = Object::cast_to<Node3D>(p_node->get_child(i, true));
		if (child && !child->is_set_as_top_level()) {
			listeners_below(child, r_names);
		}
	}
}

void all_nodes(Node *p_node, std::vector<Node3D *> &r_nodes) {
	if (Node3D *spatial = Object::cast_to<Node3D>(p_node)) {
		r_nodes.push_back(spatial);
	}
	for (int32_t i = 0; i < p_node->get_child_count(true); i++) {
		all_nodes(p_node->get_child(i, true), r_nodes);
	}
}

Transform3D fresh_global(const Node3D *p_node) {
	const Node3D *parent = p_node->get_parent_node_3d();
	return parent ? fresh_global(parent) * p_node->get_transform() : p_node->get_transform();
}

// The first node of the tree whose kept global transform differs from a fresh one, or "".
std::string first_stale(Node *p_root) {
	std::vector<Node3D *> nodes;
	all_nodes(p_root, nodes);
	for (const Node3D *node : nodes) {
		const Transform3D kept = node->get_global_transform();
		const Transform3D fresh = fresh_global(node);
		if (std::memcmp(&kept, &fresh, sizeof(kept)) != 0) {
			return name_of(node);
		}
	}
	return "";
}

class Node3DTransformNotificationTest : public testing::Test {
protected:
	std::unique_ptr<standin::TestTree> tree;

	void SetUp() override {
		static bool registered = false;
		if (!registered) {
			registered = true;
			standin::initialize_engine();
			ClassDB::register_class<TransformProbe>();
		}
		standin::reset_process_state();
		tree = std::make_unique<standin::TestTree>();
		heard_log().clear();
	}
	void TearDown() override {
		tree.reset();
		heard_log().clear();
	}

	template <class T = TransformProbe>
	T *make(const char *p_name, Node *p_parent, bool p_listening = true) {
		T *node = memnew(T);
		node->set_name(p_name);
		if constexpr (std::is_base_of_v<Node3D, T>) {
			node->set_notify_transform(p_listening);
		}
		if (p_parent) {
			p_parent->add_child(node);
		} else {
			tree->add(node);
		}
		return node;
	}

	static std::vector<std::string> heard_after_moving(Node3D *p_node) {
		heard_log().clear();
		p_node->set_position(p_node->get_position() + Vector3(1, 0, 0));
		std::vector<std::string> heard = heard_log();
		heard_log().clear();
		return heard;
	}

	// Moves every 3D node of the tree in turn and compares what was heard with the slow walk.
	void expect_every_move_heard_as_walked(const char *p_when) {
		std::vector<Node3D *> nodes;
		all_nodes(tree->root(), nodes);
		for (Node3D *node : nodes) {
			std::vector<std::string> expected;
			listeners_below(node, expected);
			EXPECT_EQ(heard_after_moving(node), expected) << p_when << ": moving " << name_of(node);
		}
	}

	// A: a listener with a quiet 3D child B over the listener C, a plain Node P over the listener D
	// (a new frame, not reached from A), a top-level listener T and a last listener E.
	struct Scene {
		TransformProbe *a, *b, *c, *d, *t, *e;
		Node *p;
	};
	Scene build() {
		Scene s;
		s.a = make("A", nullptr);
		s.b = make("B", s.a, false);
		s.c = make("C", s.b);
		s.p = make<Node>("P", s.a);
		s.d = make("D", s.p);
		s.t = make("T", s.a);
		s.t->set_as_top_level(true);
		s.e = make("E", s.a);
		return s;
	}
};

TEST_F(Node3DTransformNotificationTest, AMoveReachesTheListenersBelowInPreOrderOncePerMove) {
	Scene s = build();
	struct Case {
		const char *moved;
		Node3D *node;
		std::vector<std::string> heard;
	};
	const Case cases[] = {
		{ "the root listener", s.a, { "A", "C", "E" } },
		{ "the quiet middle node", s.b, { "C" } },
		{ "a listener under a plain node", s.d, { "D" } },
		{ "the top-level listener", s.t, { "T" } },
		{ "a leaf listener", s.e, { "E" } },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(heard_after_moving(c.node), c.heard) << c.moved;
	}
	// Every way of setting the transform is one move.
	heard_log().clear();
	s.b->set_global_position(Vector3(2, 3, 4));
	s.b->look_at(Vector3(9, 3, 4));
	s.b->set_scale(Vector3(2, 2, 2));
	s.b->rotate_y(0.5f);
	EXPECT_EQ(heard_log(), std::vector<std::string>({ "C", "C", "C", "C" }));
}

TEST_F(Node3DTransformNotificationTest, TurningListenersOnAndOffChangesWhatAMoveReaches) {
	Scene s = build();
	s.c->set_notify_transform(false);
	EXPECT_EQ(heard_after_moving(s.a), std::vector<std::string>({ "A", "E" }));
	EXPECT_TRUE(heard_after_moving(s.b).empty());
	// Asking twice is still one listener, and one "off" silences it.
	s.c->set_notify_transform(true);
	s.c->set_notify_transform(true);
	s.b->set_notify_transform(true);
	EXPECT_EQ(heard_after_moving(s.a), std::vector<std::string>({ "A", "B", "C", "E" }));
	s.c->set_notify_transform(false);
	EXPECT_EQ(heard_after_moving(s.a), std::vector<std::string>({ "A", "B", "E" }));
	// Asked for outside the tree, it counts once the node enters.
	TransformProbe *late = memnew(TransformProbe);
	late->set_name("Late");
	late->set_notify_transform(true);
	s.b->add_child(late);
	EXPECT_EQ(heard_after_moving(s.a), std::vector<std::string>({ "A", "B", "Late", "E" }));
	expect_every_move_heard_as_walked("after the toggles");
}

TEST_F(Node3DTransformNotificationTest, ListenersFollowTheirNodeOutOfAndIntoTheTree) {
	Scene s = build();
	// Taken out of the tree, B's branch is not heard from A; alone it hears nothing.
	s.a->remove_child(s.b);
	EXPECT_EQ(heard_after_moving(s.a), std::vector<std::string>({ "A", "E" }));
	EXPECT_TRUE(heard_after_moving(s.b).empty());
	// Back under the plain node it moves with D's frame, not A's.
	s.p->add_child(s.b);
	EXPECT_EQ(heard_after_moving(s.a), std::vector<std::string>({ "A", "E" }));
	EXPECT_EQ(heard_after_moving(s.d), std::vector<std::string>({ "D" }));
	expect_every_move_heard_as_walked("under the plain node");
	// Reparented under E, keeping its global transform, it is heard from A and E.
	s.b->reparent(s.e);
	EXPECT_EQ(heard_after_moving(s.a), std::vector<std::string>({ "A", "E", "C" }));
	EXPECT_EQ(heard_after_moving(s.e), std::vector<std::string>({ "E", "C" }));
	// C moved up to A's first place is heard before E.
	s.c->reparent(s.a);
	s.a->move_child(s.c, 0);
	EXPECT_EQ(heard_after_moving(s.a), std::vector<std::string>({ "A", "C", "E" }));
	expect_every_move_heard_as_walked("after the reparents");
}

TEST_F(Node3DTransformNotificationTest, TopLevelNodesLeaveAndRejoinTheirParentsMoves) {
	Scene s = build();
	s.t->set_as_top_level(false);
	EXPECT_EQ(heard_after_moving(s.a), std::vector<std::string>({ "A", "C", "T", "E" }));
	// The branch of a quiet node turned top level is cut off; its own moves still reach C.
	s.b->set_as_top_level(true);
	EXPECT_EQ(heard_after_moving(s.a), std::vector<std::string>({ "A", "T", "E" }));
	EXPECT_EQ(heard_after_moving(s.b), std::vector<std::string>({ "C" }));
	// Becoming top level keeps the global transform: a listener hears that change of frame.
	heard_log().clear();
	s.e->set_as_top_level(true);
	EXPECT_EQ(heard_log(), std::vector<std::string>({ "E" }));
	// Top level set outside the tree holds when the node enters.
	s.a->remove_child(s.t);
	s.t->set_as_top_level(true);
	s.a->add_child(s.t);
	EXPECT_EQ(heard_after_moving(s.a), std::vector<std::string>({ "A" }));
	s.b->set_as_top_level(false);
	s.t->set_as_top_level(false);
	s.e->set_as_top_level(false);
	expect_every_move_heard_as_walked("after the top-level changes");
}

TEST_F(Node3DTransformNotificationTest, ListenersFreedOrAddedInsideAMoveAreHeardOnceOrNotAtAll) {
	Scene s = build();
	// C, hearing the move, frees E (later in the walk) and adds a listener under B after itself.
	TransformProbe *e = s.e;
	s.c->on_transform = [&](TransformProbe *p_self) {
		p_self->on_transform = nullptr;
		memdelete(e);
		make("New", s.b);
	};
	EXPECT_EQ(heard_after_moving(s.a), std::vector<std::string>({ "A", "C", "New" }));
	EXPECT_EQ(heard_after_moving(s.a), std::vector<std::string>({ "A", "C", "New" }));
	// A, hearing first, frees the whole branch below it that would be heard next.
	s.a->on_transform = [&](TransformProbe *p_self) {
		p_self->on_transform = nullptr;
		memdelete(s.b);
	};
	EXPECT_EQ(heard_after_moving(s.a), std::vector<std::string>({ "A" }));
	expect_every_move_heard_as_walked("after the frees");
	// A listener that stops listening as it leaves the tree is counted out once.
	s.d->on_exit = [](TransformProbe *p_self) { p_self->set_notify_transform(false); };
	TransformProbe *f = make("F", s.a);
	s.p->remove_child(s.d);
	f->add_child(s.d);
	s.d->set_notify_transform(true);
	EXPECT_EQ(heard_after_moving(s.a), std::vector<std::string>({ "A", "F", "D" }));
	// queue_free keeps the node, and its hearing, until the frame ends.
	f->queue_free();
	EXPECT_EQ(heard_after_moving(s.a), std::vector<std::string>({ "A", "F", "D" }));
	tree->step(1);
	EXPECT_EQ(heard_after_moving(s.a), std::vector<std::string>({ "A" }));
	expect_every_move_heard_as_walked("after the queued free");
}

class Node3DGlobalTransformTest : public Node3DTransformNotificationTest {
protected:
	// R turned and moved, A turned and scaled under it, B under A over the listener C; a plain Node P
	// under A over D, a top-level T under A, and E under R. No product of these is exact in floats.
	struct Chain {
		TransformProbe *r, *a, *b, *c, *d, *t, *e;
		Node *p;
	};
	TransformProbe *place(const char *p_name, Node *p_parent, const Vector3 &p_position, const Vector3 &p_rotation, const Vector3 &p_scale = Vector3(1, 1, 1)) {
		TransformProbe *node = make(p_name, p_parent, false);
		node->set_position(p_position);
		node->set_rotation(p_rotation);
		node->set_scale(p_scale);
		return node;
	}
	Chain build_chain() {
		Chain s;
		s.r = place("R", nullptr, Vector3(3.1f, -0.7f, 12.3f), Vector3(0.1f, 0.7f, -0.2f));
		s.a = place("A", s.r, Vector3(-1.3f, 2.2f, 0.4f), Vector3(-0.4f, 1.9f, 0.3f), Vector3(1.3f, 0.7f, 1.1f));
		s.b = place("B", s.a, Vector3(0.6f, 0.1f, -2.9f), Vector3(0.9f, -0.3f, 0.05f));
		s.c = place("C", s.b, Vector3(0.2f, 1.7f, 0.3f), Vector3(0.3f, 0.2f, 0.1f), Vector3(0.5f, 0.5f, 0.5f));
		s.c->set_notify_transform(true);
		s.p = make<Node>("P", s.a);
		s.d = place("D", s.p, Vector3(5.5f, 0.3f, -1.1f), Vector3(0.0f, 2.6f, 0.0f));
		s.t = place("T", s.a, Vector3(0.7f, 0.7f, 0.7f), Vector3(1.2f, 0.0f, 0.4f));
		s.t->set_as_top_level(true);
		s.e = place("E", s.r, Vector3(-4.0f, 0.9f, 2.3f), Vector3(0.2f, -1.4f, 0.6f));
		return s;
	}
};

TEST_F(Node3DGlobalTransformTest, KeptGlobalTransformsMatchFreshOnesAfterEveryChange) {
	using Step = std::function<void(Chain &)>;
	const Vector3 turn(0.31f, -1.7f, 0.9f);
	struct Case {
		const char *what;
		std::vector<Step> steps;
	};
	const Case cases[] = {
		{ "local changes at every depth",
				{ [](Chain &s) { s.r->set_position(Vector3(0.3f, 0.1f, -7.7f)); },
						[&](Chain &s) { s.b->set_rotation(turn); },
						[](Chain &s) { s.a->set_scale(Vector3(0.9f, 1.6f, 0.8f)); },
						[](Chain &s) { s.c->set_basis(Basis::from_euler(Vector3(1.1f, 0.2f, -0.6f)).scaled_local(Vector3(2, 1, 3))); },
						[](Chain &s) { s.r->set_transform(Transform3D(Basis::from_euler(Vector3(0.4f, 0.4f, 0.4f)), Vector3(1, 2, 3))); },
						[](Chain &s) { s.a->set_quaternion(Quaternion(Vector3(0, 0, 1), 0.77f)); },
						[](Chain &s) { s.b->set_rotation_order(EULER_ORDER_ZXY); },
						[&](Chain &s) { s.b->set_rotation(turn); } } },
		{ "a parent and its child both moved before anyone reads",
				{ [](Chain &s) {
					s.a->rotate_y(0.4f);
					s.c->translate(Vector3(0.1f, 0.2f, 0.3f));
					s.r->scale_object_local(Vector3(1.1f, 1.0f, 0.9f));
				} } },
		{ "a child read, then its grandparent moved",
				{ [](Chain &s) {
					(void)s.c->get_global_transform();
					s.a->rotate_object_local(Vector3(0, 1, 0), 0.25f);
				} } },
		{ "global setters",
				{ [](Chain &s) { s.c->set_global_position(Vector3(9.1f, -2.2f, 0.4f)); },
						[](Chain &s) { s.b->set_global_rotation(Vector3(0.2f, 2.2f, -0.1f)); },
						[](Chain &s) { s.d->set_global_basis(Basis::from_euler(Vector3(0.5f, 0.0f, 0.25f))); },
						[](Chain &s) { s.b->look_at(Vector3(20.0f, 3.0f, -8.0f)); },
						[](Chain &s) { s.a->global_translate(Vector3(0.5f, -0.25f, 2.0f)); } } },
		{ "reparenting",
				{ [](Chain &s) { s.b->reparent(s.e); },
						[](Chain &s) { s.e->set_rotation(Vector3(0.6f, 0.6f, 0.6f)); },
						[](Chain &s) { s.b->reparent(s.d, false); },
						[](Chain &s) { s.d->set_position(Vector3(-3.0f, 0.5f, 0.5f)); } } },
		{ "removed, moved outside the tree and added again",
				{ [](Chain &s) {
					 s.a->remove_child(s.b);
					 s.b->set_position(Vector3(1.5f, 1.5f, -1.5f));
					 s.a->set_rotation(Vector3(0.3f, 0.3f, 0.3f));
				 },
						[](Chain &s) { s.a->add_child(s.b); },
						[](Chain &s) {
							s.r->remove_child(s.a);
							s.r->rotate_x(0.5f);
							s.e->add_child(s.a);
						} } },
		{ "top level turned on and off",
				{ [](Chain &s) { s.b->set_as_top_level(true); },
						[](Chain &s) { s.a->set_position(Vector3(2.0f, 2.0f, 2.0f)); },
						[](Chain &s) { s.t->set_as_top_level(false); },
						[](Chain &s) { s.r->rotate_z(-0.3f); },
						[](Chain &s) { s.b->set_as_top_level(false); },
						[](Chain &s) { s.a->rotate_y(1.0f); } } },
		{ "moves made while a listener hears another move",
				{ [](Chain &s) {
					s.c->on_transform = [&s](TransformProbe *) {
						s.c->on_transform = nullptr;
						s.e->set_position(Vector3(0.25f, 8.0f, -3.0f));
						s.d->rotate_y(0.6f);
						s.a->set_scale(Vector3(1.2f, 1.2f, 0.6f));
					};
					s.r->rotate_y(0.2f);
				} } },
		{ "a listener reading globals below and beside it while it hears",
				{ [](Chain &s) {
					s.b->set_notify_transform(true);
					s.b->on_transform = [&s](TransformProbe *) {
						s.b->on_transform = nullptr;
						// C is heard after B: it must not hand out its old value here.
						const Transform3D kept = s.c->get_global_transform();
						const Transform3D fresh = fresh_global(s.c);
						EXPECT_EQ(std::memcmp(&kept, &fresh, sizeof(kept)), 0);
						(void)s.t->get_global_transform();
					};
					s.a->set_position(Vector3(-2.0f, 0.0f, 1.0f));
				} } },
	};
	for (const Case &c : cases) {
		Chain s = build_chain();
		// Every node is read first, so each kept value is one that must be dropped.
		ASSERT_EQ(first_stale(tree->root()), "") << c.what << ", as built";
		int step = 0;
		for (const Step &apply : c.steps) {
			apply(s);
			step++;
			EXPECT_EQ(first_stale(tree->root()), "") << c.what << ", step " << step;
		}
		memdelete(s.r);
	}
}

// A node placed by a global transform takes the inverse of its parent's global transform as it is at
// that moment, however often the parent and its ancestors moved since the last placement.
TEST_F(Node3DGlobalTransformTest, GlobalPlacementsInvertTheParentAsItIsNow) {
	using Step = std::function<void(Chain &)>;
	struct Case {
		const char *what;
		Step change;
	};
	const Case cases[] = {
		{ "nothing moved", [](Chain &) {} },
		{ "the parent moved", [](Chain &s) { s.a->rotate_y(0.35f); } },
		{ "the grandparent moved", [](Chain &s) { s.r->set_position(Vector3(-2.5f, 4.0f, 0.75f)); } },
		{ "the parent moved outside the tree", [](Chain &s) {
			 s.r->remove_child(s.a);
			 s.a->set_scale(Vector3(0.6f, 1.4f, 1.0f));
			 s.r->add_child(s.a);
		 } },
		{ "the node moved to another parent", [](Chain &s) { s.b->reparent(s.e, false); } },
		{ "the parent turned top level", [](Chain &s) { s.a->set_as_top_level(true); } },
		{ "the parent placed globally itself", [](Chain &s) { s.a->set_global_position(Vector3(1.0f, -3.0f, 6.5f)); } },
	};
	const Transform3D target(Basis::from_euler(Vector3(0.7f, -0.2f, 1.3f)), Vector3(4.4f, 0.3f, -9.1f));
	for (const Case &c : cases) {
		Chain s = build_chain();
		s.b->set_global_position(Vector3(0.5f, 0.5f, 0.5f));
		c.change(s);
		s.b->set_global_transform(target);
		const Transform3D expected = fresh_global(s.b->get_parent_node_3d()).affine_inverse() * target;
		const Transform3D local = s.b->get_transform();
		EXPECT_EQ(std::memcmp(&local, &expected, sizeof(local)), 0) << c.what;
		memdelete(s.r);
	}
}

} // namespace
