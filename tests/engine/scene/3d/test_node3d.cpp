/*
 * Tests how a Node3D keeps its position, angles, scale and basis in step, and how its global
 * values follow from its ancestors. Angles given to set_rotation are kept as given, while setting
 * the basis another way derives them anew in the principal range. The fixture builds a new tree
 * for each test and spatial() hangs nodes in it; nodes that stay outside the tree are freed by the
 * test that made them. Results that pass through rounding are compared with near(), kept values
 * exactly or byte by byte.
 */
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/core/math.hpp>
#include <standin/harness.hpp>

#include "test_util.h"
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

using namespace godot;
using namespace test_util;

namespace {

// std::to_string prints six decimals, enough to show any difference above the default tolerance of
// 1e-4.
std::string text(const Vector3 &p_v) {
	return "(" + std::to_string(p_v.x) + ", " + std::to_string(p_v.y) + ", " + std::to_string(p_v.z) + ")";
}

// Angles and positions here come out of a few float products; 1e-4 is well above their rounding.
::testing::AssertionResult near(const Vector3 &p_actual, const Vector3 &p_expected, float p_tolerance = 1e-4f) {
	// A NaN in any axis makes its comparison false, so it ends in the failure below instead of
	// passing unnoticed.
	if (std::fabs(p_actual.x - p_expected.x) <= p_tolerance && std::fabs(p_actual.y - p_expected.y) <= p_tolerance && std::fabs(p_actual.z - p_expected.z) <= p_tolerance) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << text(p_actual) << " is not " << text(p_expected);
}

::testing::AssertionResult near(const Basis &p_actual, const Basis &p_expected) {
	// Goes row by row through the Vector3 overload with its default tolerance and stops at the
	// first row that differs, whose index and values go into the message.
	for (int i = 0; i < 3; i++) {
		::testing::AssertionResult row = near(p_actual.rows[i], p_expected.rows[i]);
		if (!row) {
			return ::testing::AssertionFailure() << "row " << i << ": " << row.message();
		}
	}
	return ::testing::AssertionSuccess();
}

// set_rotation(7.0 …) read back as given, and the same basis seen in the principal range.
const Vector3 UNWRAPPED(0.3f, 7.0f, -4.0f);
// About 0.717 for y and 2.283 for z: one full turn is taken from 7 and added to -4 to land between
// -pi and pi. The x angle of 0.3 is already in range.
const Vector3 WRAPPED(0.3f, 7.0f - float(Math_TAU), -4.0f + float(Math_TAU));

class Node3DTest : public testing::Test {
protected:
	std::unique_ptr<standin::TestTree> tree;

	void SetUp() override {
		standin::initialize_engine();
		standin::reset_process_state();
		// Made last, once the engine is initialized and the process state is reset.
		tree = std::make_unique<standin::TestTree>();
	}
	void TearDown() override { tree.reset(); }

	// Sets the position before the node is added, so it is a local one: (1, 0, 0) under a parent
	// at (10, 0, 0) ends up at (11, 0, 0). Without a parent the node goes straight into the tree.
	// Either way it then belongs to its parent and needs no memdelete of its own.
	Node3D *spatial(const Vector3 &p_position, Node *p_parent = nullptr) {
		Node3D *n = memnew(Node3D);
		n->set_position(p_position);
		if (p_parent) {
			p_parent->add_child(n);
		} else {
			tree->add(n);
		}
		return n;
	}
};

// The rotation cache

TEST_F(Node3DTest, RotationReadsBackAsGivenAndBuildsTheBasisWithTheScale) {
	Node3D *n = memnew(Node3D);
	n->set_scale(Vector3(2, 3, 4));
	n->set_rotation(UNWRAPPED);
	// Exact on purpose: angles worked out from the basis would give about 0.717 for y, not 7.
	EXPECT_EQ(n->get_rotation(), UNWRAPPED);
	EXPECT_EQ(n->get_scale(), Vector3(2, 3, 4));
	// The scale applies along the node's own axes, before the rotation, hence scaled_local.
	EXPECT_TRUE(near(n->get_basis(), Basis::from_euler(UNWRAPPED).scaled_local(Vector3(2, 3, 4))));

	// Scale and position leave the cached angles alone.
	n->set_scale(Vector3(1, 1, 1));
	EXPECT_EQ(n->get_rotation(), UNWRAPPED);
	EXPECT_TRUE(near(n->get_basis(), Basis::from_euler(UNWRAPPED)));
	n->set_position(Vector3(4, 5, 6));
	EXPECT_EQ(n->get_rotation(), UNWRAPPED);

	n->set_rotation_degrees(Vector3(0, 450, 0));
	// More than a full turn must come back as 450, not 90. The tolerance is wider because the
	// value passes through radians, and neighbouring floats near 450 are already about 3e-5 apart.
	EXPECT_TRUE(near(n->get_rotation_degrees(), Vector3(0, 450, 0), 1e-3f));
	memdelete(n);
}

TEST_F(Node3DTest, SettingTheBasisAnotherWayReDerivesWrappedAngles) {
	struct Case {
		const char *how;
		std::function<void(Node3D *)> apply;
	};
	// Each case writes back what it just read or turns by a zero angle. The orientation stays the
	// same, so what changes is only how the angles are expressed.
	const Case cases[] = {
		{ "set_transform", [](Node3D *p_n) { p_n->set_transform(p_n->get_transform()); } },
		{ "set_basis", [](Node3D *p_n) { p_n->set_basis(p_n->get_basis()); } },
		{ "set_quaternion", [](Node3D *p_n) { p_n->set_quaternion(p_n->get_quaternion()); } },
		{ "rotate_y", [](Node3D *p_n) { p_n->rotate_y(0.0f); } },
		{ "rotate_object_local", [](Node3D *p_n) { p_n->rotate_object_local(Vector3(1, 0, 0), 0.0f); } },
		{ "set_global_transform", [](Node3D *p_n) { p_n->set_global_transform(p_n->get_global_transform()); } },
		{ "set_global_position", [](Node3D *p_n) { p_n->set_global_position(p_n->get_global_position()); } },
		{ "set_global_basis", [](Node3D *p_n) { p_n->set_global_basis(p_n->get_global_basis()); } },
	};
	for (const Case &c : cases) {
		Node3D *n = spatial(Vector3(1, 2, 3));
		n->set_rotation(UNWRAPPED);
		// Scaling leaves the kept angles alone, so each case still starts from the unwrapped ones
		// and has a scale other than one to preserve.
		n->set_scale(Vector3(2, 2, 2));
		c.apply(n);
		EXPECT_TRUE(near(n->get_rotation(), WRAPPED)) << c.how;
		EXPECT_TRUE(near(n->get_scale(), Vector3(2, 2, 2))) << c.how;
		EXPECT_TRUE(near(n->get_position(), Vector3(1, 2, 3))) << c.how;
		memdelete(n);
	}
}

TEST_F(Node3DTest, GlobalRotationIsAlwaysDerived) {
	Node3D *n = spatial(Vector3());
	n->set_rotation(UNWRAPPED);
	EXPECT_EQ(n->get_rotation(), UNWRAPPED);
	// The same node gives both answers: 7 for y from the kept local angles, about 0.717 from the
	// global basis.
	EXPECT_TRUE(near(n->get_global_rotation(), WRAPPED));
}

// What the node hands out after any mix of setters is worked out exactly as if each setter brought
// everything up to date at once: the same operations on the same values, to the bit.
TEST_F(Node3DTest, CachedAnglesScaleAndBasisAreBitForBitTheEagerOnes) {
	const Basis start_basis = Basis::from_euler(Vector3(0.4f, -1.1f, 2.5f)).scaled_local(Vector3(1.5f, 0.5f, 2.0f));
	// Taken from the basis instead of the literals above, because the node is handed only the
	// basis and must decompose it too. The result may differ from 1.5 or 0.4 in the last bits,
	// which a byte comparison would notice.
	const Vector3 start_scale = start_basis.get_scale();
	const Vector3 start_angles = start_basis.get_euler_normalized(EULER_ORDER_YXZ);
	const Vector3 r(0.3f, 7.0f, -4.0f), r2(-0.2f, 0.9f, 0.05f), s(0.7f, 1.3f, 2.1f);
	// Builds the expected basis in one call from angles and scale. A formula that is merely equal
	// on paper could round differently and fail the bitwise checks.
	auto composed = [](const Vector3 &p_angles, const Vector3 &p_scale, EulerOrder p_order = EULER_ORDER_YXZ) {
		Basis b;
		b.set_euler_scale(p_angles, p_scale, p_order);
		return b;
	};
	const Basis turned = composed(r, start_scale).rotated(Vector3(0, 1, 0), 0.5f);
	// The last three fields are what the node must return after apply has run on a node that
	// started from start_basis.
	struct Case {
		const char *how;
		std::function<void(Node3D *)> apply;
		Basis basis;
		Vector3 angles;
		Vector3 scale;
	};
	// The order of calls matters in some cases: changing the rotation order after the angles keeps
	// the basis and derives new angles, while changing it first keeps the angles and gives another
	// basis. For scale and rotation both orders must agree.
	const Case cases[] = {
		{ "set_rotation", [&](Node3D *p_n) { p_n->set_rotation(r); }, composed(r, start_scale), r, start_scale },
		{ "set_scale", [&](Node3D *p_n) { p_n->set_scale(s); }, composed(start_angles, s), start_angles, s },
		{ "set_rotation, set_scale", [&](Node3D *p_n) { p_n->set_rotation(r); p_n->set_scale(s); }, composed(r, s), r, s },
		{ "set_scale, set_rotation", [&](Node3D *p_n) { p_n->set_scale(s); p_n->set_rotation(r); }, composed(r, s), r, s },
		{ "set_rotation twice", [&](Node3D *p_n) { p_n->set_rotation(r2); p_n->set_rotation(r); }, composed(r, start_scale), r, start_scale },
		{ "set_rotation, set_position", [&](Node3D *p_n) { p_n->set_rotation(r); p_n->set_position(Vector3(1, 2, 3)); }, composed(r, start_scale), r, start_scale },
		{ "set_rotation, set_rotation_order", [&](Node3D *p_n) { p_n->set_rotation(r); p_n->set_rotation_order(EULER_ORDER_XYZ); }, composed(r, start_scale), composed(r, start_scale).get_euler_normalized(EULER_ORDER_XYZ), start_scale },
		{ "set_rotation_order, set_rotation", [&](Node3D *p_n) { p_n->set_rotation_order(EULER_ORDER_ZXY); p_n->set_rotation(r); }, composed(r, start_scale, EULER_ORDER_ZXY), r, start_scale },
		{ "set_rotation, rotate_y", [&](Node3D *p_n) { p_n->set_rotation(r); p_n->rotate_y(0.5f); }, turned, turned.get_euler_normalized(EULER_ORDER_YXZ), turned.get_scale() },
		{ "set_rotation, set_quaternion", [&](Node3D *p_n) { p_n->set_rotation(r); p_n->set_quaternion(Quaternion(Vector3(0, 1, 0), 0.25f)); }, Basis(Quaternion(Vector3(0, 1, 0), 0.25f)).scaled_local(start_scale), Basis(Quaternion(Vector3(0, 1, 0), 0.25f)).scaled_local(start_scale).get_euler_normalized(EULER_ORDER_YXZ), Basis(Quaternion(Vector3(0, 1, 0), 0.25f)).scaled_local(start_scale).get_scale() },
	};
	// Stricter than ==, since it also tells 0.0 from -0.0. Both arguments must have the same type,
	// as the size comes from the first.
	auto same_bits = [](const auto &p_a, const auto &p_b) { return std::memcmp(&p_a, &p_b, sizeof(p_a)) == 0; };
	for (const Case &c : cases) {
		Node3D *parent = spatial(Vector3(4, 0, -2));
		parent->set_rotation(Vector3(0.1f, 0.6f, 0));
		Node3D *n = spatial(Vector3(), parent);
		// The position (1, 2, 3) returns in the expected child transform, so a case that sets a
		// position has to set this same one.
		n->set_transform(Transform3D(start_basis, Vector3(1, 2, 3)));
		Node3D *child = spatial(Vector3(0, 1, 0), n);
		c.apply(n);
		// The child's global transform first, so that it is the first read of the node's basis.
		const Transform3D expected_child = (parent->get_transform() * Transform3D(c.basis, Vector3(1, 2, 3))) * child->get_transform();
		// The expected product groups the parent with the node first and the child last. Float
		// products are not associative, so another grouping could differ in the last bits.
		EXPECT_TRUE(same_bits(child->get_global_transform(), expected_child)) << c.how;
		EXPECT_TRUE(same_bits(n->get_basis(), c.basis)) << c.how;
		EXPECT_TRUE(same_bits(n->get_rotation(), c.angles)) << c.how;
		EXPECT_TRUE(same_bits(n->get_scale(), c.scale)) << c.how;
		// Frees the node and its child as well, so the next case starts with new ones.
		memdelete(parent);
	}
}

// Global transforms

TEST_F(Node3DTest, GlobalTransformsComposeThroughNode3DAncestorsOnly) {
	Node3D *a = spatial(Vector3(1, 0, 0));
	// A quarter turn about Y carries local +Z to +X. So b, one unit along Z, stands at (1, 0, 0) +
	// (1, 0, 0) = (2, 0, 0), and a point one unit further along its Z at (3, 0, 0).
	a->set_rotation(Vector3(0, float(Math_PI) / 2.0f, 0));
	Node3D *b = spatial(Vector3(0, 0, 1), a);
	Node *plain = memnew(Node);
	b->add_child(plain);
	Node3D *c = spatial(Vector3(0, 2, 0), plain);
	CanvasLayer *layer = memnew(CanvasLayer);
	a->add_child(layer);
	Node3D *d = spatial(Vector3(0, 0, 7), layer);

	EXPECT_EQ(b->get_parent_node_3d(), a);
	EXPECT_TRUE(near(b->get_global_position(), Vector3(2, 0, 0)));
	EXPECT_TRUE(near(b->to_global(Vector3(0, 0, 1)), Vector3(3, 0, 0)));
	EXPECT_TRUE(near(b->to_local(Vector3(3, 0, 0)), Vector3(0, 0, 1)));
	EXPECT_TRUE(near(b->get_global_rotation(), Vector3(0, float(Math_PI) / 2.0f, 0)));

	// A plain Node or a CanvasLayer starts a new 3D frame.
	EXPECT_EQ(c->get_parent_node_3d(), nullptr);
	EXPECT_TRUE(near(c->get_global_position(), Vector3(0, 2, 0)));
	EXPECT_EQ(d->get_parent_node_3d(), nullptr);
	EXPECT_TRUE(near(d->get_global_position(), Vector3(0, 0, 7)));

	b->set_global_position(Vector3(5, 5, 5));
	EXPECT_TRUE(near(b->get_global_position(), Vector3(5, 5, 5)));
	// The setter solves for the local position: (5, 5, 5) less the parent's (1, 0, 0) is (4, 5,
	// 5), and turning that back by a quarter about Y gives (-5, 5, 4).
	EXPECT_TRUE(near(b->get_position(), Vector3(-5, 5, 4)));
}

// Every global read of a node outside the tree prints an error and returns identity or zero.
void expect_globals_fail(Node3D *n) {
	struct Case {
		const char *what;
		std::function<void()> call;
	};
	const Case cases[] = {
		{ "get_global_transform", [&] { EXPECT_EQ(n->get_global_transform(), Transform3D()); } },
		{ "get_global_position", [&] { EXPECT_EQ(n->get_global_position(), Vector3()); } },
		{ "get_global_rotation", [&] { EXPECT_EQ(n->get_global_rotation(), Vector3()); } },
		{ "to_global", [&] { (void)n->to_global(Vector3(1, 1, 1)); } },
		{ "to_local", [&] { (void)n->to_local(Vector3(1, 1, 1)); } },
	};
	// Each read is captured separately, so each must print an error of its own.
	for (const Case &c : cases) {
		standin::Captured out = capture(c.call);
		EXPECT_TRUE(contains(out.err, "ERROR: ")) << c.what << ": " << out.err;
	}
	// The local transform is untouched by all that.
	EXPECT_TRUE(near(n->get_position(), Vector3(1, 2, 3)));
	// The caller must have set exactly this rotation and the position above before the call.
	EXPECT_TRUE(near(n->get_rotation(), Vector3(0.1f, 0.2f, 0.3f)));
}

TEST_F(Node3DTest, OutsideTheTreeGlobalsFailWithIdentity) {
	// Never inside, or read inside (so a global transform was kept) and then taken out of the tree.
	Node3D *parent = spatial(Vector3(4, 0, 0));
	for (const bool was_inside : { false, true }) {
		SCOPED_TRACE(was_inside ? "taken out after a read" : "never added");
		Node3D *n = memnew(Node3D);
		n->set_position(Vector3(1, 2, 3));
		n->set_rotation(Vector3(0.1f, 0.2f, 0.3f));
		if (was_inside) {
			parent->add_child(n);
			// This read makes the node work out a global transform of 4 + 1 along x; once the node
			// is removed, that value must no longer be handed out.
			ASSERT_TRUE(near(n->get_global_position(), Vector3(5, 2, 3)));
			parent->remove_child(n);
		}
		expect_globals_fail(n);
		// remove_child gives the node back to the caller, so it is freed here in both rounds.
		memdelete(n);
	}
}

TEST_F(Node3DTest, SetGlobalPositionBeforeAddChildResetsTheBasis) {
	Node3D *parent = spatial(Vector3(10, 0, 0));
	Node3D *n = memnew(Node3D);
	n->set_rotation(Vector3(0.1f, 0.2f, 0.3f));
	n->set_scale(Vector3(2, 2, 2));
	// Outside the tree the global transform reads as identity, and the setter replaces only its
	// origin. Writing that back drops the angles and the scale of 2.
	standin::Captured out = capture([&] { n->set_global_position(Vector3(5, 0, 0)); });
	EXPECT_TRUE(contains(out.err, "ERROR: ")) << out.err;
	EXPECT_EQ(n->get_basis(), Basis());
	EXPECT_EQ(n->get_position(), Vector3(5, 0, 0));
	EXPECT_TRUE(near(n->get_rotation(), Vector3()));
	EXPECT_TRUE(near(n->get_scale(), Vector3(1, 1, 1)));
	// Once added, the value was taken as local.
	parent->add_child(n);
	// The local 5 adds to the parent's 10.
	EXPECT_TRUE(near(n->get_global_position(), Vector3(15, 0, 0)));

	// Inside the tree the basis stays.
	n->set_rotation(Vector3(0.1f, 0.2f, 0.3f));
	n->set_global_position(Vector3(0, 1, 0));
	EXPECT_TRUE(near(n->get_global_position(), Vector3(0, 1, 0)));
	EXPECT_TRUE(near(n->get_rotation(), Vector3(0.1f, 0.2f, 0.3f)));
}

TEST_F(Node3DTest, TopLevelNodesIgnoreTheirParentsTransform) {
	Node3D *parent = spatial(Vector3(10, 0, 0));
	Node3D *child = spatial(Vector3(1, 0, 0), parent);
	child->set_as_top_level(true);
	EXPECT_TRUE(child->is_set_as_top_level());
	EXPECT_EQ(child->get_parent_node_3d(), nullptr);
	// Turning top level on inside the tree keeps the node where it is, so its local position takes
	// over the global 10 + 1 = 11.
	EXPECT_TRUE(near(child->get_global_position(), Vector3(11, 0, 0)));
	EXPECT_TRUE(near(child->get_position(), Vector3(11, 0, 0)));
	parent->set_position(Vector3(20, 0, 0));
	EXPECT_TRUE(near(child->get_global_position(), Vector3(11, 0, 0)));

	child->set_as_top_level(false);
	EXPECT_TRUE(near(child->get_global_position(), Vector3(11, 0, 0)));
	// Turning it off keeps the global place as well: 11 less the parent's new 20 is -9.
	EXPECT_TRUE(near(child->get_position(), Vector3(-9, 0, 0)));

	// Set before entering: global = local from the start.
	Node3D *early = memnew(Node3D);
	early->set_as_top_level(true);
	early->set_position(Vector3(0, 3, 0));
	parent->add_child(early);
	EXPECT_TRUE(near(early->get_global_position(), Vector3(0, 3, 0)));
}

TEST_F(Node3DTest, VisibilityInTreeFollowsNode3DAncestors) {
	Node3D *top = spatial(Vector3());
	Node3D *child = spatial(Vector3(), top);
	Node *plain = memnew(Node);
	child->add_child(plain);
	Node3D *beyond = spatial(Vector3(), plain);

	top->hide();
	EXPECT_FALSE(top->is_visible());
	// Hiding the parent leaves the child's own flag as it was; only the in-tree answer takes
	// ancestors into account.
	EXPECT_TRUE(child->is_visible());
	EXPECT_FALSE(child->is_visible_in_tree());
	// The plain Node breaks the chain, so the hidden top does not reach this one.
	EXPECT_TRUE(beyond->is_visible_in_tree());
	top->show();
	EXPECT_TRUE(child->is_visible_in_tree());
	child->set_visible(false);
	EXPECT_FALSE(child->is_visible_in_tree());
	EXPECT_TRUE(top->is_visible_in_tree());
}

// look_at

TEST_F(Node3DTest, LookAtTurnsMinusZTowardTheTargetAndKeepsTheScale) {
	Node3D *n = spatial(Vector3(1, 0, 0));
	n->set_scale(Vector3(2, 2, 2));
	n->set_rotation(UNWRAPPED);
	n->look_at(Vector3(6, 0, 0));
	// The target lies along +X and -Z must point at it, so the Z column points along -X. It is
	// normalized because the columns carry the scale of 2.
	EXPECT_TRUE(near(n->get_basis().get_column(2).normalized(), Vector3(-1, 0, 0)));
	EXPECT_TRUE(near(n->get_basis().get_column(1).normalized(), Vector3(0, 1, 0)));
	EXPECT_TRUE(near(n->get_scale(), Vector3(2, 2, 2)));
	// The unwrapped angles are gone: look_at sets a new basis, and the angles are derived from it.
	EXPECT_TRUE(near(n->get_rotation(), Vector3(0, -float(Math_PI) / 2.0f, 0)));
	EXPECT_TRUE(near(n->get_position(), Vector3(1, 0, 0)));

	// The last argument makes +Z face the target instead, which flips the Z column.
	n->look_at(Vector3(6, 0, 0), Vector3(0, 1, 0), true);
	EXPECT_TRUE(near(n->get_basis().get_column(2).normalized(), Vector3(1, 0, 0)));
}

TEST_F(Node3DTest, LookAtRefusesWithoutChangingAnything) {
	Node3D *inside = spatial(Vector3(1, 0, 0));
	inside->set_rotation(Vector3(0.1f, 0.2f, 0.3f));
	Node3D *outside = memnew(Node3D);
	outside->set_rotation(Vector3(0.1f, 0.2f, 0.3f));
	struct Case {
		const char *what;
		Node3D *node;
		Vector3 target;
		Vector3 up;
	};
	// The last three cases leave no usable frame: a zero direction, a direction from (1, 0, 0) to
	// (1, 5, 0) that is parallel to up, and an up of zero length.
	const Case cases[] = {
		{ "outside the tree", outside, Vector3(5, 0, 0), Vector3(0, 1, 0) },
		{ "target at the node", inside, Vector3(1, 0, 0), Vector3(0, 1, 0) },
		{ "direction along up", inside, Vector3(1, 5, 0), Vector3(0, 1, 0) },
		{ "zero up", inside, Vector3(5, 0, 0), Vector3() },
	};
	for (const Case &c : cases) {
		Transform3D before = c.node->get_transform();
		standin::Captured out = capture([&] { c.node->look_at(c.target, c.up); });
		EXPECT_TRUE(contains(out.err, "ERROR: ")) << c.what;
		EXPECT_EQ(c.node->get_transform(), before) << c.what;
		// Exact, so a refused call may not even rebuild the angles from the basis.
		EXPECT_EQ(c.node->get_rotation(), Vector3(0.1f, 0.2f, 0.3f)) << c.what;
	}
	memdelete(outside);
}

} // namespace
