/*
 * Drives the sky's snow amount frame by frame and watches when the water turns into a solid
 * surface. The sky creates the ice node as its child, and the ice switches the collision plane on
 * or off during a physics frame. Freezing and thawing have separate thresholds, so the tests
 * follow the amount both up and down.
 */
#include "test_support.h"
#include "world/ice_surface.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/world_boundary_shape3d.hpp>

using namespace godot;

class IceSurfaceTest : public GameTest {
protected:
	SkyCycle *sky = nullptr;
	IceSurface *ice = nullptr;

	void build_sky() {
		sky = memnew(SkyCycle);
		sky->set_name("SkyCycle");
		scene_root()->add_child(sky);
		// Stays null when the sky made no such child, so the tests assert it before use.
		ice = Object::cast_to<IceSurface>(sky->get_node_or_null(NodePath("IceSurface")));
	}
	// Sets the eased snow amount and runs one physics frame.
	bool ice_after(float p_snow) {
		sky->snow_amount = p_snow;
		tree_->step(1);
		return ice->is_ice_active();
	}
};

TEST_F(IceSurfaceTest, TheSkyMakesAnInvisiblePlaneJustAboveTheWater) {
	build_sky();
	ASSERT_NE(ice, nullptr);
	EXPECT_FALSE(ice->is_ice_active());
	// Calling by name goes through the engine's method binding, which is how scripts would reach
	// it.
	EXPECT_FALSE(bool(ice->call("is_ice_active")));
	EXPECT_TRUE(ice->is_in_group("ice_surface"));
	EXPECT_EQ(ice->get_global_position(), Vector3(0.0f, -0.54f, 0.0f));
	CollisionShape3D *plane = Object::cast_to<CollisionShape3D>(ice->get_node_or_null(NodePath("IcePlane")));
	ASSERT_NE(plane, nullptr);
	EXPECT_TRUE(plane->is_disabled());
	Ref<WorldBoundaryShape3D> shape = plane->get_shape();
	ASSERT_TRUE(shape.is_valid());
	// The plane passes through the node's origin, so the height of the ice comes from the node's
	// position alone: 0.01 above the water at -0.55.
	EXPECT_EQ(shape->get_plane(), Plane(Vector3(0, 1, 0), 0.0f));
	EXPECT_EQ(ice->get_collision_layer(), 1u);
	EXPECT_EQ(ice->get_collision_mask(), 1u);
}

TEST_F(IceSurfaceTest, FreezesAtHighSnowAndThawsOnlyWellBelowIt) {
	build_sky();
	ASSERT_NE(ice, nullptr);
	CollisionShape3D *plane = ice->plane;
	// Both limits are inclusive: 0.849 is still water and 0.85 is ice, while 0.71 keeps the ice
	// and 0.70 melts it.
	EXPECT_FALSE(ice_after(0.80f));
	EXPECT_FALSE(ice_after(0.849f));
	EXPECT_TRUE(ice_after(0.85f));
	EXPECT_FALSE(plane->is_disabled());
	// Between the two thresholds the state holds, whichever it is.
	for (float snow : { 0.83f, 0.72f, 0.83f, 0.72f }) {
		EXPECT_TRUE(ice_after(snow)) << snow;
	}
	EXPECT_TRUE(ice_after(1.0f));
	EXPECT_TRUE(ice_after(0.71f));
	EXPECT_FALSE(ice_after(0.70f));
	EXPECT_TRUE(plane->is_disabled());
	// The same amounts that kept the ice now keep the water, so the result depends on the previous
	// state.
	for (float snow : { 0.83f, 0.72f }) {
		EXPECT_FALSE(ice_after(snow)) << snow;
	}
}

TEST_F(IceSurfaceTest, WithoutASkyOrInTheEditorItStaysThawed) {
	IceSurface *orphan = memnew(IceSurface);
	scene_root()->add_child(orphan);
	tree_->step(3);
	EXPECT_FALSE(orphan->is_ice_active());

	standin::set_editor_hint(true);
	SkyCycle *editor_sky = memnew(SkyCycle);
	scene_root()->add_child(editor_sky);
	// The hint is reset right after the sky has entered the tree, so nothing that follows runs in
	// editor mode.
	standin::set_editor_hint(false);
	EXPECT_EQ(editor_sky->get_node_or_null(NodePath("IceSurface")), nullptr);
}
