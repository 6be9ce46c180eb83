/*
 * Builds static bodies with collision shapes through the kit's helpers and checks where each part
 * ends up. There are two ways of placing: a named body gets its shapes added one by one, each with
 * its own offset and turn, while a scattered body takes one transform for itself and holds a
 * single shape at its origin.
 */
#include "test_support.h"

#include "kit/collision.h"

#include <godot_cpp/classes/box_shape3d.hpp>
#include <godot_cpp/classes/sphere_shape3d.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/node_path.hpp>

#include <gtest/gtest.h>

using namespace godot;

namespace {

// Compares each axis within 1e-5, since turns by sines and cosines leave small rounding errors.
void collision_expect_near(const Vector3 &p_actual, const Vector3 &p_expected, const char *p_what) {
	EXPECT_NEAR(p_actual.x, p_expected.x, 1e-5f) << p_what;
	EXPECT_NEAR(p_actual.y, p_expected.y, 1e-5f) << p_what;
	EXPECT_NEAR(p_actual.z, p_expected.z, 1e-5f) << p_what;
}

} // namespace

class CollisionKitTest : public GameTest {};

TEST_F(CollisionKitTest, AShapeStandsOnItsBodyPlacedAndTurnedYawLast) {
	StaticBody3D *body = add_static_body(scene_root(), "Frame", Vector3(1, 2, 3));
	EXPECT_EQ(scene_root()->get_node_or_null(NodePath("Frame")), body);
	collision_expect_near(body->get_position(), Vector3(1, 2, 3), "body position");

	Ref<SphereShape3D> sphere;
	sphere.instantiate();
	CollisionShape3D *post = add_collision_shape(body, "ColPost", sphere, Vector3(0, 1, 0), Vector3(Math_PI / 2, Math_PI / 2, 0));
	EXPECT_EQ(body->get_node_or_null(NodePath("ColPost")), post);
	EXPECT_EQ(post->get_shape().ptr(), sphere.ptr());
	// This transform is relative to the body, so the body's own (1, 2, 3) does not appear in it.
	const Transform3D placed = post->get_transform();
	collision_expect_near(placed.origin, Vector3(0, 1, 0), "shape position");
	// Pitch turns +z down first; the yaw after it leaves a vertical axis as it is.
	collision_expect_near(placed.basis.xform(Vector3(0, 0, 1)), Vector3(0, -1, 0), "forward after the turn");
	// +x lies on the pitch axis and is moved by the yaw alone, to -z. With the yaw first, +z would
	// have gone to +x and stayed there, so the two checks together fix the order.
	collision_expect_near(placed.basis.xform(Vector3(1, 0, 0)), Vector3(0, 0, -1), "right after the turn");
}

TEST_F(CollisionKitTest, ABoxCollisionTakesTheFullExtent) {
	StaticBody3D *body = add_static_body(scene_root(), "Body");
	CollisionShape3D *box = add_box_collision(body, Vector3(2.0f, 1.0f, 0.5f), Vector3(0, 0.5f, 0));
	EXPECT_EQ(body->get_node_or_null(NodePath("Collision")), box);
	collision_expect_near(box->get_position(), Vector3(0, 0.5f, 0), "box position");
	const Ref<BoxShape3D> shape = box->get_shape();
	ASSERT_TRUE(shape.is_valid());
	// Full edge lengths, not halves: a box 1 high centred at 0.5 reaches down to the body's
	// origin.
	collision_expect_near(shape->get_size(), Vector3(2.0f, 1.0f, 0.5f), "box size");
}

TEST_F(CollisionKitTest, AScatteredBodyCarriesItsOneShapeWhereItIsPlaced) {
	const Transform3D placed(Basis::from_euler(Vector3(0, 0.5f, 0)), Vector3(4, 1, -2));
	StaticBody3D *body = add_static_body(scene_root(), placed, cylinder_shape(0.2f, 2.9f));
	ASSERT_EQ(body->get_parent(), scene_root());
	EXPECT_TRUE(body->get_transform().is_equal_approx(placed));
	// Asserted before the child is fetched, so that index 0 is known to exist.
	ASSERT_EQ(body->get_child_count(), 1);
	CollisionShape3D *shape_node = Object::cast_to<CollisionShape3D>(body->get_child(0));
	ASSERT_NE(shape_node, nullptr);
	// The placement belongs to the body alone; repeated on the shape, it would be applied twice.
	EXPECT_TRUE(shape_node->get_transform().is_equal_approx(Transform3D())) << "the shape sits on the body's own origin";
	const Ref<CylinderShape3D> cylinder = shape_node->get_shape();
	ASSERT_TRUE(cylinder.is_valid());
	EXPECT_FLOAT_EQ(cylinder->get_radius(), 0.2f);
	EXPECT_FLOAT_EQ(cylinder->get_height(), 2.9f);
}
