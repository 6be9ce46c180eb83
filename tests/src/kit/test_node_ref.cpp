/*
 * Checks that a NodeRef and its copy both read null once their node is freed, and that set() and
 * clear() refill and empty one.
 */
#include "kit/node_ref.h"
#include "test_support.h"

#include <godot_cpp/classes/node3d.hpp>

using namespace godot;

class NodeRefTest : public GameTest {};

TEST_F(NodeRefTest, ReadsTheNodeOnlyWhileItLives) {
	Node3D *node = memnew(Node3D);
	scene_root()->add_child(node);
	NodeRef<Node3D> ref(node);
	NodeRef<Node3D> copy = ref;
	EXPECT_EQ(ref.get(), node);
	EXPECT_TRUE(ref == node);

	scene_root()->remove_child(node);
	memdelete(node);
	EXPECT_EQ(ref.get(), nullptr);
	EXPECT_EQ(copy.get(), nullptr);
	// A node made later is never mistaken for the freed one.
	Node3D *later = memnew(Node3D);
	scene_root()->add_child(later);
	// The new node may occupy the freed address, so a bare pointer comparison could be fooled.
	EXPECT_EQ(ref.get(), nullptr);

	ref.set(later);
	EXPECT_EQ(ref.get(), later);
	ref.clear();
	EXPECT_EQ(ref.get(), nullptr);
	EXPECT_EQ(NodeRef<Node3D>(nullptr).get(), nullptr);
}
