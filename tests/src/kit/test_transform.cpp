/*
 * Compares global_origin and look_at_from_origin with the engine's get_global_position and look_at
 * on pairs of identical node chains. One twin goes through the kit and the other through the
 * engine, so neither result can disturb the other, and the outcomes must agree in every bit. The
 * rows vary what the node hangs under and the state its cached global transform is in when the
 * call comes.
 */
#include "kit/transform.h"
#include "test_support.h"

#include <godot_cpp/classes/node3d.hpp>

#include <cstring>
#include <vector>

using namespace godot;

class TransformKitTest : public GameTest {
protected:
	// A node under a turned, skewed and moved grandparent and parent (or as the case asks), each twin
	// built the same way.
	Node3D *build(bool p_top_level, bool p_plain_parent, bool p_in_tree) {
		Node *holder = p_plain_parent ? memnew(Node) : nullptr;
		Node3D *grandparent = memnew(Node3D);
		grandparent->set_position(Vector3(3.1f, -0.7f, 12.25f));
		grandparent->set_rotation(Vector3(0.3f, -1.1f, 0.05f));
		grandparent->set_scale(Vector3(1.3f, 0.8f, 1.7f));
		Node3D *parent = memnew(Node3D);
		parent->set_position(Vector3(-0.45f, 2.0f, 0.9f));
		parent->set_rotation(Vector3(-0.2f, 2.4f, 0.6f));
		parent->set_scale(Vector3(0.6f, 1.9f, 1.1f));
		Node3D *node = memnew(Node3D);
		node->set_position(Vector3(0.71f, 0.33f, -1.9f));
		node->set_rotation(Vector3(0.0f, 0.4f, 0.1f));
		node->set_as_top_level(p_top_level);
		if (holder) {
			// A plain Node breaks the chain of 3D parents, so the node inherits no transform. The
			// unused parent still goes under the grandparent, so that it is freed along with it.
			holder->add_child(node);
			grandparent->add_child(parent);
			grandparent->add_child(holder);
		} else {
			grandparent->add_child(parent);
			parent->add_child(node);
		}
		if (p_in_tree) {
			scene_root()->add_child(grandparent);
		} else {
			// No tree owns this chain, so the fixture keeps its top node; deleting that in
			// TearDown frees the children as well.
			kept.push_back(grandparent);
		}
		return node;
	}
	void TearDown() override {
		for (Node3D *n : kept) {
			memdelete(n);
		}
		GameTest::TearDown();
	}
	std::vector<Node3D *> kept;
};

template <class T>
bool same_bits(const T &p_a, const T &p_b) {
	// Compares the raw bytes, which is stricter than ==: 0.0 and -0.0 differ here. T must be a
	// plain value type without padding, or bytes that carry no value would decide the result.
	return std::memcmp(&p_a, &p_b, sizeof(T)) == 0;
}

// The origin is get_global_position() bit for bit, and turning with it is look_at, whatever the node
// hangs under, whether its transform was read or moved since, and outside the tree.
TEST_F(TransformKitTest, GlobalOriginAndLookAtMatchTheNodesOwn) {
	struct Case {
		const char *name;
		bool top_level;
		bool plain_parent;
		bool in_tree;
		bool read_first;
		bool parent_moved;
	};
	const Case cases[] = {
		{ "under two 3D parents", false, false, true, false, false },
		{ "read before", false, false, true, true, false },
		{ "parent moved after a read", false, false, true, true, true },
		{ "top level", true, false, true, false, false },
		{ "under a plain node", false, true, true, false, false },
		{ "outside the tree", false, false, false, false, false },
	};
	const Vector3 target(4.0f, 1.5f, -3.25f);
	const Vector3 up(0, 1, 0);
	for (const Case &c : cases) {
		Node3D *ours = build(c.top_level, c.plain_parent, c.in_tree);
		Node3D *engine = build(c.top_level, c.plain_parent, c.in_tree);
		for (Node3D *n : { ours, engine }) {
			// The read has to come before the parent moves: it fills the cached global transform,
			// which the move then makes stale.
			if (c.read_first && c.in_tree) {
				(void)n->get_global_transform();
			}
			if (c.parent_moved && n->get_parent_node_3d()) {
				n->get_parent_node_3d()->set_position(Vector3(0.2f, -3.0f, 5.5f));
			}
		}
		if (c.in_tree) {
			// This has to be checked before the turns below, while both twins are still as they
			// were built.
			EXPECT_TRUE(same_bits(global_origin(ours), engine->get_global_position())) << c.name;
		}
		look_at_from_origin(ours, target, up);
		engine->look_at(target, up);
		// The local transform can be compared in every row, while the global one needs the node to
		// be inside the tree.
		EXPECT_TRUE(same_bits(ours->get_transform(), engine->get_transform())) << c.name;
		if (c.in_tree) {
			EXPECT_TRUE(same_bits(ours->get_global_transform(), engine->get_global_transform())) << c.name;
		}
	}
}
