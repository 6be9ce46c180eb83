#include <godot_cpp/classes/animatable_body3d.hpp>
#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/box_shape3d.hpp>
#include <godot_cpp/classes/capsule_shape3d.hpp>
#include <godot_cpp/classes/character_body3d.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/concave_polygon_shape3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/physics_direct_space_state3d.hpp>
#include <godot_cpp/classes/physics_material.hpp>
#include <godot_cpp/classes/physics_ray_query_parameters3d.hpp>
#include <godot_cpp/classes/project_settings.hpp>
#include <godot_cpp/classes/rigid_body3d.hpp>
#include <godot_cpp/classes/sphere_shape3d.hpp>
#include <godot_cpp/classes/static_body3d.hpp>
#include <godot_cpp/classes/world3d.hpp>
#include <godot_cpp/classes/world_boundary_shape3d.hpp>
#include <godot_cpp/core/math.hpp>
#include <standin/harness.hpp>

#include "core/io/project_settings_loader.hpp"
#include "servers/physics/physics_space.hpp"
#include "servers/physics/trimesh_tree.hpp"

#include <btBulletCollisionCommon.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace godot;

namespace {

using HeightFn = std::function<float(float)>;
using SurfaceFn = std::function<float(float, float)>;

// A grid of clockwise (upward-facing) triangles over x in [x0, x1], z in [z0, z1], height h(x, z).
PackedVector3Array surface_faces(float p_x0, float p_x1, float p_z0, float p_z1, float p_cell, const SurfaceFn &p_h) {
	PackedVector3Array faces;
	const int nx = int(std::lround((p_x1 - p_x0) / p_cell));
	const int nz = int(std::lround((p_z1 - p_z0) / p_cell));
	for (int i = 0; i < nx; i++) {
		for (int j = 0; j < nz; j++) {
			const float xa = p_x0 + i * p_cell, xb = xa + p_cell;
			const float za = p_z0 + j * p_cell, zb = za + p_cell;
			const Vector3 p00(xa, p_h(xa, za), za), p10(xb, p_h(xb, za), za), p01(xa, p_h(xa, zb), zb), p11(xb, p_h(xb, zb), zb);
			faces.push_back(p00);
			faces.push_back(p10);
			faces.push_back(p01);
			faces.push_back(p10);
			faces.push_back(p11);
			faces.push_back(p01);
		}
	}
	return faces;
}

// The same grid with a height that depends on x alone.
PackedVector3Array height_faces(float p_x0, float p_x1, float p_z0, float p_z1, float p_cell, const HeightFn &p_h) {
	return surface_faces(p_x0, p_x1, p_z0, p_z1, p_cell, [&p_h](float p_x, float) { return p_h(p_x); });
}

// Flat ground up to x = 0, then a slope of p_degrees for 12 m, then flat again.
HeightFn ramp(float p_degrees) {
	const float k = std::tan(p_degrees * float(Math_PI) / 180.0f);
	return [k](float x) { return k * std::clamp(x, 0.0f, 12.0f); };
}

class PhysicsTest : public testing::Test {
protected:
	std::unique_ptr<standin::TestTree> tree;

	void SetUp() override {
		standin::initialize_engine();
		standin::reset_process_state();
		tree = std::make_unique<standin::TestTree>();
	}
	void TearDown() override { tree.reset(); }

	// A new, empty tree, for a world to compare with one that went through more.
	void start_over() {
		tree.reset();
		tree = std::make_unique<standin::TestTree>();
	}

	static Ref<ConcavePolygonShape3D> faces_of(StaticBody3D *p_body) {
		return Object::cast_to<CollisionShape3D>(p_body->get_child(0))->get_shape();
	}

	template <class T = StaticBody3D>
	T *static_body(const Ref<Shape3D> &p_shape, const Vector3 &p_position, Node *p_parent = nullptr) {
		T *body = memnew(T);
		body->set_position(p_position);
		CollisionShape3D *cs = memnew(CollisionShape3D);
		cs->set_shape(p_shape);
		body->add_child(cs);
		if (p_parent) {
			p_parent->add_child(body);
		} else {
			tree->add(body);
		}
		return body;
	}

	StaticBody3D *trimesh(const PackedVector3Array &p_faces) {
		Ref<ConcavePolygonShape3D> shape;
		shape.instantiate();
		shape->set_faces(p_faces);
		return static_body(shape, Vector3());
	}

	StaticBody3D *box(const Vector3 &p_size, const Vector3 &p_position) {
		Ref<BoxShape3D> shape;
		shape.instantiate();
		shape->set_size(p_size);
		return static_body(shape, p_position);
	}

	// The player's body: a capsule 1.8 m tall with its feet at the origin, the game's floor settings.
	CharacterBody3D *character(const Vector3 &p_feet) {
		CharacterBody3D *body = memnew(CharacterBody3D);
		body->set_position(p_feet);
		body->set_floor_max_angle(0.95f);
		body->set_floor_snap_length(0.35f);
		Ref<CapsuleShape3D> capsule;
		capsule.instantiate();
		capsule->set_radius(0.35f);
		capsule->set_height(1.8f);
		CollisionShape3D *cs = memnew(CollisionShape3D);
		cs->set_shape(capsule);
		cs->set_position(Vector3(0, 0.9f, 0));
		body->add_child(cs);
		tree->add(body);
		return body;
	}

	// One physics frame of a walker: horizontal velocity given, gravity of 30 m/s² in the air.
	void walk(CharacterBody3D *p_body, const Vector3 &p_horizontal, int p_frames, const std::function<void(int)> &p_each = nullptr) {
		for (int i = 0; i < p_frames; i++) {
			Vector3 v = p_body->get_velocity();
			v.x = p_horizontal.x;
			v.z = p_horizontal.z;
			v.y = p_body->is_on_floor() ? std::max(v.y, 0.0f) : v.y - 30.0f / 60.0f;
			p_body->set_velocity(v);
			p_body->move_and_slide();
			tree->step(1);
			if (p_each) {
				p_each(i);
			}
		}
	}

	Dictionary ray(const Vector3 &p_from, const Vector3 &p_to, uint32_t p_mask = 0xFFFFFFFF, const TypedArray<RID> &p_exclude = TypedArray<RID>()) {
		Ref<World3D> world = tree->root()->get_world_3d();
		return world->get_direct_space_state()->intersect_ray(PhysicsRayQueryParameters3D::create(p_from, p_to, p_mask, p_exclude));
	}
};

// --- Character bodies

TEST_F(PhysicsTest, CapsuleDroppedOnSlopeLandsAndStaysPut) {
	const HeightFn h = ramp(30.0f);
	trimesh(height_faces(-10, 20, -5, 5, 1.0f, h));
	tree->step(1);
	CharacterBody3D *body = character(Vector3(4, 6, 0));
	float lowest_clearance = 1e9f;
	walk(body, Vector3(), 150, [&](int) {
		const Vector3 p = body->get_global_position();
		lowest_clearance = std::min(lowest_clearance, p.y - h(p.x));
	});
	const Vector3 p = body->get_global_position();
	EXPECT_TRUE(body->is_on_floor());
	EXPECT_NEAR(body->get_floor_normal().angle_to(Vector3(0, 1, 0)), Math::deg_to_rad(30.0f), 0.02f);
	// Stop on slope: gravity does not slide it down.
	EXPECT_NEAR(p.x, 4.0f, 0.05f);
	// The capsule's round bottom touches the slope above the point below its centre.
	EXPECT_GT(lowest_clearance, -0.01f);
	EXPECT_LT(p.y - h(p.x), 0.1f);
}

struct SlopeCase {
	float degrees;
	bool climbs;
};

class SlopeTest : public PhysicsTest, public testing::WithParamInterface<SlopeCase> {};

TEST_P(SlopeTest, WalkingUphill) {
	const SlopeCase c = GetParam();
	const HeightFn h = ramp(c.degrees);
	trimesh(height_faces(-10, 20, -5, 5, 0.5f, h));
	CharacterBody3D *body = character(Vector3(-3, 0.01f, 0));
	walk(body, Vector3(), 10);
	ASSERT_TRUE(body->is_on_floor());
	walk(body, Vector3(5, 0, 0), 150);
	const Vector3 p = body->get_global_position();
	EXPECT_GT(p.y - h(p.x), -0.01f);
	if (c.climbs) {
		EXPECT_GT(p.x, 6.0f);
		EXPECT_TRUE(body->is_on_floor());
	} else {
		EXPECT_LT(p.x, 0.5f);
		EXPECT_LT(p.y, 0.5f);
	}
}

INSTANTIATE_TEST_SUITE_P(Slopes, SlopeTest, testing::Values(SlopeCase{ 30.0f, true }, SlopeCase{ 60.0f, false }), [](const testing::TestParamInfo<SlopeCase> &p_info) { return std::to_string(int(p_info.param.degrees)) + "Degrees"; });

TEST_F(PhysicsTest, SlidesAlongWallWithoutSticking) {
	box(Vector3(40, 1, 40), Vector3(0, -0.5f, 0));
	box(Vector3(1, 4, 40), Vector3(2.5f, 2, 0));
	CharacterBody3D *body = character(Vector3(0, 0.01f, 0));
	walk(body, Vector3(), 5);
	bool touched_wall = false;
	walk(body, Vector3(4, 0, 4), 120, [&](int) { touched_wall = touched_wall || body->is_on_wall(); });
	const Vector3 p = body->get_global_position();
	EXPECT_TRUE(touched_wall);
	EXPECT_GT(p.z, 6.0f);
	EXPECT_LT(p.x, 2.0f - 0.35f + 0.01f);
	EXPECT_TRUE(body->is_on_floor());
}

TEST_F(PhysicsTest, WalksDownStepsWithoutLeavingTheFloor) {
	// A slope of twenty 0.3 m treads, each 0.15 m below the last.
	const float tread = 0.3f, rise = 0.15f;
	PackedVector3Array faces;
	auto quad = [&](const Vector3 &a, const Vector3 &b, const Vector3 &c, const Vector3 &d) {
		faces.push_back(a);
		faces.push_back(b);
		faces.push_back(c);
		faces.push_back(b);
		faces.push_back(d);
		faces.push_back(c);
	};
	quad(Vector3(-10, 0, -5), Vector3(0, 0, -5), Vector3(-10, 0, 5), Vector3(0, 0, 5));
	for (int i = 0; i < 20; i++) {
		const float x0 = i * tread, top = -rise * i, y = -rise * (i + 1);
		// The riser faces +x, down the stairs.
		quad(Vector3(x0, top, 5), Vector3(x0, y, 5), Vector3(x0, top, -5), Vector3(x0, y, -5));
		quad(Vector3(x0, y, -5), Vector3(x0 + tread, y, -5), Vector3(x0, y, 5), Vector3(x0 + tread, y, 5));
	}
	quad(Vector3(6, -3, -5), Vector3(16, -3, -5), Vector3(6, -3, 5), Vector3(16, -3, 5));
	trimesh(faces);
	CharacterBody3D *body = character(Vector3(-2, 0.01f, 0));
	walk(body, Vector3(), 5);
	ASSERT_TRUE(body->is_on_floor());
	int airborne = 0;
	walk(body, Vector3(3, 0, 0), 200, [&](int) {
		airborne += body->is_on_floor() ? 0 : 1;
		EXPECT_GT(body->get_global_position().y, -3.01f);
	});
	EXPECT_EQ(airborne, 0);
	EXPECT_GT(body->get_global_position().x, 6.5f);
	EXPECT_NEAR(body->get_global_position().y, -3.0f, 0.05f);
}

TEST_F(PhysicsTest, FallingFastNeverTunnelsThroughTheTerrain) {
	const HeightFn h = [](float x) { return 0.5f * std::sin(x * 0.7f); };
	trimesh(height_faces(-20, 20, -20, 20, 1.0f, h));
	CharacterBody3D *body = character(Vector3(1.3f, 150, 0.4f));
	walk(body, Vector3(), 300);
	const Vector3 p = body->get_global_position();
	EXPECT_TRUE(body->is_on_floor());
	EXPECT_GT(p.y, h(p.x) - 0.6f);
	EXPECT_LT(p.y, 1.0f);
}

TEST_F(PhysicsTest, WorldBoundaryHoldsOnlyWhileEnabled) {
	Ref<WorldBoundaryShape3D> plane;
	plane.instantiate();
	plane->set_plane(Plane(Vector3(0, 1, 0), -0.54f));
	StaticBody3D *lake = static_body(plane, Vector3());
	CollisionShape3D *cs = Object::cast_to<CollisionShape3D>(lake->get_child(0));
	CharacterBody3D *body = character(Vector3(0, 1, 0));
	walk(body, Vector3(), 60);
	EXPECT_TRUE(body->is_on_floor());
	EXPECT_NEAR(body->get_global_position().y, -0.54f, 0.01f);
	cs->set_disabled(true);
	walk(body, Vector3(), 30);
	EXPECT_FALSE(body->is_on_floor());
	EXPECT_LT(body->get_global_position().y, -2.0f);
}

// --- Rays

TEST_F(PhysicsTest, RayDownHitsTrimeshAtTheTriangle) {
	const HeightFn h = ramp(25.0f);
	StaticBody3D *ground = trimesh(height_faces(-10, 20, -5, 5, 1.0f, h));
	for (float x : { -3.3f, 0.5f, 2.71f, 7.9f }) {
		Dictionary hit = ray(Vector3(x, 20, 0.37f), Vector3(x, -20, 0.37f));
		ASSERT_FALSE(hit.is_empty()) << x;
		EXPECT_NEAR(Vector3(hit["position"]).y, h(x), 0.001f) << x;
		EXPECT_EQ(hit["collider"].operator Object *(), ground);
		EXPECT_EQ(RID(hit["rid"]), ground->get_rid());
		EXPECT_GT(Vector3(hit["normal"]).y, 0.8f);
	}
}

TEST_F(PhysicsTest, RaySkipsExcludedMaskedAndDisabled) {
	StaticBody3D *floor = box(Vector3(10, 1, 10), Vector3(0, -0.5f, 0));
	StaticBody3D *crate = box(Vector3(1, 1, 1), Vector3(0, 2, 0));
	CollisionShape3D *crate_shape = Object::cast_to<CollisionShape3D>(crate->get_child(0));
	auto top = [&](uint32_t p_mask, const TypedArray<RID> &p_exclude) {
		Dictionary hit = ray(Vector3(0.1f, 10, 0.2f), Vector3(0.1f, -10, 0.2f), p_mask, p_exclude);
		return hit.is_empty() ? -100.0f : Vector3(hit["position"]).y;
	};
	EXPECT_NEAR(top(0xFFFFFFFF, TypedArray<RID>()), 2.5f, 0.001f);
	TypedArray<RID> exclude;
	exclude.push_back(crate->get_rid());
	EXPECT_NEAR(top(0xFFFFFFFF, exclude), 0.0f, 0.001f);
	crate->set_collision_layer(2);
	EXPECT_NEAR(top(1, TypedArray<RID>()), 0.0f, 0.001f);
	EXPECT_NEAR(top(2, TypedArray<RID>()), 2.5f, 0.001f);
	floor->set_collision_layer_value(1, false);
	EXPECT_EQ(top(1, TypedArray<RID>()), -100.0f);
	crate_shape->set_disabled(true);
	EXPECT_NEAR(top(2, TypedArray<RID>()), -100.0f, 0.001f);
	crate_shape->set_disabled(false);
	EXPECT_NEAR(top(2, TypedArray<RID>()), 2.5f, 0.001f);
}

TEST_F(PhysicsTest, StaticBodyFollowsItsMovedParent) {
	Node3D *pivot = memnew(Node3D);
	tree->add(pivot);
	Ref<BoxShape3D> shape;
	shape.instantiate();
	static_body(shape, Vector3(0, 1, 0), pivot);
	EXPECT_FALSE(ray(Vector3(0, 10, 0), Vector3(0, -10, 0)).is_empty());
	pivot->set_position(Vector3(10, 0, 0));
	EXPECT_TRUE(ray(Vector3(0, 10, 0), Vector3(0, -10, 0)).is_empty());
	Dictionary hit = ray(Vector3(10, 10, 0), Vector3(10, -10, 0));
	ASSERT_FALSE(hit.is_empty());
	EXPECT_NEAR(Vector3(hit["position"]).y, 1.5f, 0.001f);
}

// A body moved by its parent rather than by the physics step (the farm animals' colliders): on layer 2
// with an empty mask it blocks a walker whose mask has layer 2, and rays on layer 1 pass through it.
TEST_F(PhysicsTest, AnimatableBodyWithoutSyncFollowsItsParent) {
	box(Vector3(40, 1, 40), Vector3(0, -0.5f, 0));
	Node3D *pivot = memnew(Node3D);
	tree->add(pivot);
	AnimatableBody3D *body = memnew(AnimatableBody3D);
	body->set_sync_to_physics(false);
	body->set_collision_layer(2);
	body->set_collision_mask(0);
	body->set_position(Vector3(3, 1, 0));
	Ref<BoxShape3D> shape;
	shape.instantiate();
	shape->set_size(Vector3(1, 2, 4));
	CollisionShape3D *cs = memnew(CollisionShape3D);
	cs->set_shape(shape);
	body->add_child(cs);
	pivot->add_child(body);
	EXPECT_FALSE(body->is_sync_to_physics_enabled());
	auto top = [&](float p_x, uint32_t p_mask) {
		Dictionary hit = ray(Vector3(p_x, 10, 0), Vector3(p_x, -10, 0), p_mask);
		return hit.is_empty() ? -100.0f : Vector3(hit["position"]).y;
	};
	EXPECT_NEAR(top(3, 1), 0.0f, 0.001f) << "invisible to layer-1 rays";
	EXPECT_NEAR(top(3, 2), 2.0f, 0.001f);
	pivot->set_position(Vector3(5, 0, 0));
	EXPECT_NEAR(top(3, 2), -100.0f, 0.001f);
	EXPECT_NEAR(top(8, 2), 2.0f, 0.001f);

	CharacterBody3D *blocked = character(Vector3(0, 0.01f, 0));
	blocked->set_collision_mask(1 | 2);
	CharacterBody3D *passing = character(Vector3(0, 0.01f, 1.2f));
	walk(blocked, Vector3(), 5);
	walk(passing, Vector3(), 5);
	walk(blocked, Vector3(4, 0, 0), 150);
	walk(passing, Vector3(4, 0, 0), 150);
	EXPECT_LT(blocked->get_global_position().x, 7.5f - 0.35f + 0.01f);
	EXPECT_GT(blocked->get_global_position().x, 7.0f);
	EXPECT_GT(passing->get_global_position().x, 9.0f) << "a walker on layer 1 only passes";
}

TEST_F(PhysicsTest, StaticBodyUnderATurnedHingeFollowsAtEveryQuery) {
	// A door: hinge at x = 0, the leaf body offset along +x under it, its box offset again inside the body.
	Node3D *mount = memnew(Node3D);
	tree->add(mount);
	Node3D *hinge = memnew(Node3D);
	mount->add_child(hinge);
	StaticBody3D *leaf = memnew(StaticBody3D);
	leaf->set_position(Vector3(0.5f, 0, 0));
	hinge->add_child(leaf);
	Ref<BoxShape3D> shape;
	shape.instantiate();
	shape->set_size(Vector3(1.0f, 2.0f, 0.1f));
	CollisionShape3D *cs = memnew(CollisionShape3D);
	cs->set_shape(shape);
	cs->set_position(Vector3(0, 1.0f, 0));
	leaf->add_child(cs);

	// Rays along z at the leaf's middle, and along x at half a metre in front of the hinge.
	const auto across_doorway = [&]() { return ray(Vector3(0.5f, 1.0f, 5.0f), Vector3(0.5f, 1.0f, -5.0f)); };
	const auto beside_hinge = [&](float p_z) { return ray(Vector3(5.0f, 1.0f, p_z), Vector3(-5.0f, 1.0f, p_z)); };
	Dictionary shut = across_doorway();
	ASSERT_FALSE(shut.is_empty());
	EXPECT_NEAR(Vector3(shut["position"]).z, 0.05f, 0.001f);

	// A quarter turn about y with no physics step between: the leaf now stands along −z.
	hinge->set_rotation(Vector3(0, float(Math_PI) * 0.5f, 0));
	EXPECT_TRUE(across_doorway().is_empty());
	Dictionary open = beside_hinge(-0.5f);
	ASSERT_FALSE(open.is_empty());
	EXPECT_NEAR(Vector3(open["position"]).x, 0.05f, 0.001f);
	EXPECT_TRUE(beside_hinge(0.5f).is_empty());

	// Turned the other way, then the whole mount moved: each query sees the latest pose.
	hinge->set_rotation(Vector3(0, -float(Math_PI) * 0.5f, 0));
	EXPECT_FALSE(beside_hinge(0.5f).is_empty());
	EXPECT_TRUE(beside_hinge(-0.5f).is_empty());
	mount->set_position(Vector3(0, 0, 3.0f));
	EXPECT_TRUE(beside_hinge(0.5f).is_empty());
	EXPECT_FALSE(beside_hinge(3.5f).is_empty());

	// Laid flat by a turn about z, the leaf meets a downward ray at its face; stood up again, it is gone.
	hinge->set_rotation(Vector3());
	mount->set_position(Vector3());
	mount->set_rotation(Vector3(0, 0, -float(Math_PI) * 0.5f));
	Dictionary lying = ray(Vector3(1.5f, 5.0f, 0), Vector3(1.5f, -5.0f, 0));
	ASSERT_FALSE(lying.is_empty());
	EXPECT_NEAR(Vector3(lying["position"]).y, 0.0f, 0.001f);
	mount->set_rotation(Vector3());
	EXPECT_TRUE(ray(Vector3(1.5f, 5.0f, 0), Vector3(1.5f, -5.0f, 0)).is_empty());
}

TEST_F(PhysicsTest, TrimeshCollisionFromMesh) {
	MeshInstance3D *mi = memnew(MeshInstance3D);
	mi->set_name("Ground");
	Ref<BoxMesh> mesh;
	mesh.instantiate();
	mesh->set_size(Vector3(4, 2, 4));
	mi->set_mesh(mesh);
	tree->add(mi);
	mi->create_trimesh_collision();
	StaticBody3D *body = Object::cast_to<StaticBody3D>(mi->get_node_or_null(NodePath("Ground_col")));
	ASSERT_NE(body, nullptr);
	ASSERT_EQ(body->get_child_count(), 1);
	Dictionary hit = ray(Vector3(0.3f, 10, 0.3f), Vector3(0.3f, -10, 0.3f));
	ASSERT_FALSE(hit.is_empty());
	EXPECT_NEAR(Vector3(hit["position"]).y, 1.0f, 0.001f);
	EXPECT_NEAR(Vector3(hit["normal"]).y, 1.0f, 0.001f);

	MeshInstance3D *empty = memnew(MeshInstance3D);
	tree->add(empty);
	empty->create_trimesh_collision();
	EXPECT_EQ(empty->get_child_count(), 0);
}

// A large trimesh's bounds are worked out while its vertices are copied for Bullet; they must be the
// ones Bullet measures for itself, bit for bit, or its triangle tree and every ray against it change.
TEST_F(PhysicsTest, TrimeshBoundsAreTheOnesBulletMeasures) {
	PackedVector3Array zero_sign;
	zero_sign.push_back(Vector3(-0.0f, 1.0f, 2.0f));
	zero_sign.push_back(Vector3(3.0f, -0.0f, 0.0f));
	zero_sign.push_back(Vector3(0.0f, 2.0f, -0.0f));
	PackedVector3Array huge = height_faces(-3.0f, 3.0f, -2.0f, 2.0f, 1.0f, [](float x) { return 1e17f * (x + 0.5f); });
	huge.push_back(Vector3(1e19f, 0.0f, 0.0f));
	huge.push_back(Vector3(0.0f, 1.0f, 0.0f));
	huge.push_back(Vector3(0.0f, 0.0f, 1.0f));
	// A trimesh this large is copied in blocks on several threads, each block with its own extremes: a
	// vertex beyond the range, or a zero of the other sign, only in the last block.
	const HeightFn rolling = [](float x) { return 0.37f + 3.1f * std::sin(0.05f * x); };
	PackedVector3Array wide_huge = height_faces(-224.0f, 224.0f, -224.0f, 224.0f, 1.4f, rolling);
	wide_huge.push_back(Vector3(1e19f, 0.0f, 0.0f));
	wide_huge.push_back(Vector3(0.0f, 1.0f, 0.0f));
	wide_huge.push_back(Vector3(0.0f, 0.0f, 1.0f));
	PackedVector3Array wide_zero = height_faces(-224.0f, 224.0f, -224.0f, 224.0f, 1.4f, [](float) { return 0.0f; });
	const Vector3 last = wide_zero[wide_zero.size() - 1];
	wide_zero.set(wide_zero.size() - 1, Vector3(last.x, -0.0f, last.z));
	struct Case {
		const char *what;
		PackedVector3Array faces;
	};
	const Case cases[] = {
		{ "rolling ground around the origin", height_faces(-224.0f, 224.0f, -224.0f, 224.0f, 1.4f, rolling) },
		{ "wide ground with a vertex beyond Bullet's range at its end", wide_huge },
		{ "wide flat ground with a negative zero at its end", wide_zero },
		{ "ground off the origin", height_faces(12.5f, 40.0f, 3.25f, 9.0f, 0.7f, [](float x) { return -2.0f - 0.1f * x; }) },
		{ "an extreme at zero", height_faces(0.0f, 10.0f, -5.0f, 5.0f, 1.0f, ramp(20.0f)) },
		{ "zeros of both signs", zero_sign },
		{ "beyond Bullet's range", huge },
		{ "far but in range", height_faces(-3.0f, 3.0f, -2.0f, 2.0f, 1.0f, [](float x) { return 1e17f * (x + 0.5f); }) },
	};
	auto same_bits = [](const btVector3 &p_a, const btVector3 &p_b) {
		const float a[3] = { p_a.x(), p_a.y(), p_a.z() };
		const float b[3] = { p_b.x(), p_b.y(), p_b.z() };
		return std::memcmp(a, b, sizeof(a)) == 0;
	};
	for (const Case &c : cases) {
		Ref<ConcavePolygonShape3D> shape;
		shape.instantiate();
		shape->set_faces(c.faces);
		const btBvhTriangleMeshShape *built = static_cast<const btBvhTriangleMeshShape *>(shape->_standin_get_bt_shape());
		ASSERT_NE(built, nullptr) << c.what;

		const int64_t vertices = c.faces.size() - c.faces.size() % 3;
		std::vector<float> coordinates;
		std::vector<int32_t> indices;
		for (int64_t i = 0; i < vertices; i++) {
			coordinates.insert(coordinates.end(), { c.faces[i].x, c.faces[i].y, c.faces[i].z });
			// Each triangle in Bullet's winding, its last two corners swapped, as the shape hands it over.
			indices.push_back(int32_t(i % 3 == 0 ? i : (i % 3 == 1 ? i + 1 : i - 1)));
		}
		btTriangleIndexVertexArray mesh(int(vertices / 3), indices.data(), int(3 * sizeof(int32_t)), int(vertices), coordinates.data(), int(3 * sizeof(float)));
		const btBvhTriangleMeshShape measured(&mesh, true, false);
		EXPECT_TRUE(same_bits(built->getLocalAabbMin(), measured.getLocalAabbMin())) << c.what;
		EXPECT_TRUE(same_bits(built->getLocalAabbMax(), measured.getLocalAabbMax())) << c.what;
	}
}

// A large trimesh works out its faces' fronts in blocks on several threads; each is the one its face
// gives by itself, bit for bit.
TEST_F(PhysicsTest, ALargeTrimeshKnowsEveryFacesFront) {
	const PackedVector3Array faces = height_faces(-224.0f, 224.0f, -224.0f, 224.0f, 1.4f, [](float x) { return 0.37f + 3.1f * std::sin(0.05f * x); });
	Ref<ConcavePolygonShape3D> shape;
	shape.instantiate();
	shape->set_faces(faces);
	const int64_t count = faces.size() / 3;
	ASSERT_GT(count, 100000);
	for (int64_t i = 0; i < count; i++) {
		const Vector3 &a = faces[i * 3];
		const Vector3 &b = faces[i * 3 + 1];
		const Vector3 &c = faces[i * 3 + 2];
		const Vector3 expected = (a - c).cross(a - b).normalized();
		const Vector3 front = shape->_standin_front_normal(int32_t(i));
		ASSERT_EQ(std::memcmp(&front, &expected, sizeof(Vector3)), 0) << "face " << i;
	}
}

// A trimesh keeps its answers to the last sweeps made against it. Between two sweeps of a capsule down
// onto the ground something changes, or nothing does; the second sweep must give the bits a world that
// never made the first one gives.
TEST_F(PhysicsTest, ARepeatedSweepGivesWhatAFreshOneGives) {
	struct Scene {
		StaticBody3D *ground = nullptr;
		Ref<ConcavePolygonShape3D> faces;
		CharacterBody3D *body = nullptr;
		Ref<CapsuleShape3D> capsule;
	};
	struct Outcome {
		bool found = false;
		real_t fraction = 0;
		standin::ContactPoint hit;
		String other;
	};
	const Vector3 down(0, -0.35f, 0);
	struct Case {
		const char *what;
		std::function<void(Scene &)> change;
		Vector3 motion;
	};
	const HeightFn gentle = ramp(8.0f);
	const Case cases[] = {
		{ "nothing changed", [](Scene &) {}, down },
		{ "the ground sank a millimetre", [](Scene &s) { s.ground->set_position(Vector3(0, -0.001f, 0)); }, down },
		{ "the ground turned", [](Scene &s) { s.ground->rotate_y(0.01f); }, down },
		{ "the capsule grew wider", [](Scene &s) { s.capsule->set_radius(0.37f); }, down },
		{ "the capsule grew taller", [](Scene &s) { s.capsule->set_height(1.85f); }, down },
		{ "the ground's faces were replaced", [](Scene &s) { s.faces->set_faces(height_faces(-10, 20, -5, 5, 1.0f, ramp(25.0f))); }, down },
		{ "the ground's back faces turned solid", [](Scene &s) { s.faces->set_backface_collision_enabled(true); }, down },
		{ "a box stands below", [this, &gentle](Scene &) { box(Vector3(0.4f, 0.2f, 0.4f), Vector3(4.0f, gentle(4.0f), 0.0f)); }, down },
		{ "the sweep reaches further", [](Scene &) {}, Vector3(0, -0.6f, 0) },
		{ "the sweep slants", [](Scene &) {}, Vector3(0.05f, -0.35f, 0) },
		{ "the body moved a hair", [](Scene &s) { s.body->set_position(s.body->get_position() + Vector3(1e-6f, 0, 0)); }, down },
		{ "the body rose out of reach", [](Scene &s) { s.body->set_position(s.body->get_position() + Vector3(0, 1.0f, 0)); }, down },
		{ "the body came down onto the ground", [](Scene &s) { s.body->set_position(s.body->get_position() - Vector3(0, 0.04f, 0)); }, down },
	};
	auto build = [&]() {
		start_over();
		Scene s;
		s.ground = trimesh(height_faces(-10, 20, -5, 5, 1.0f, gentle));
		s.faces = faces_of(s.ground);
		s.body = character(Vector3(4.0f, gentle(4.0f) + 0.05f, 0.0f));
		s.capsule = Object::cast_to<CollisionShape3D>(s.body->get_child(0))->get_shape();
		return s;
	};
	auto sweep = [](Scene &p_scene, const Vector3 &p_motion) {
		standin::PhysicsBodyData *data = p_scene.body->_standin_get_body();
		Outcome o;
		o.found = data->space->body_sweep(data, p_scene.body->get_global_transform(), p_motion, o.fraction, o.hit);
		if (o.found) {
			// Names carry a counter of their own; the place in the tree tells the bodies apart.
			o.other = o.hit.other->node->get_class() + String::num_int64(o.hit.other->node->get_index());
		}
		return o;
	};
	auto same_bits = [](const auto &p_a, const auto &p_b) { return std::memcmp(&p_a, &p_b, sizeof(p_a)) == 0; };
	for (const Case &c : cases) {
		Scene twice = build();
		const Outcome first = sweep(twice, down);
		EXPECT_TRUE(first.found) << c.what;
		c.change(twice);
		const Outcome again = sweep(twice, c.motion);

		Scene once = build();
		c.change(once);
		const Outcome fresh = sweep(once, c.motion);

		ASSERT_EQ(again.found, fresh.found) << c.what;
		EXPECT_TRUE(same_bits(again.fraction, fresh.fraction)) << c.what;
		if (fresh.found) {
			EXPECT_TRUE(same_bits(again.hit.normal, fresh.hit.normal)) << c.what;
			EXPECT_TRUE(same_bits(again.hit.point_on_other, fresh.hit.point_on_other)) << c.what;
			EXPECT_EQ(again.hit.shape, fresh.hit.shape) << c.what;
			EXPECT_EQ(again.other, fresh.other) << c.what;
		}
	}
}

TEST_F(PhysicsTest, MeshFacesFollowEverySurfaceInOrder) {
	// One surface of plain triangles, one indexed, one of lines (left out), one more plain.
	auto surface = [](const std::vector<Vector3> &p_vertices, const std::vector<int32_t> &p_indices) {
		Array arrays;
		arrays.resize(Mesh::ARRAY_MAX);
		PackedVector3Array vertices;
		for (const Vector3 &v : p_vertices) {
			vertices.push_back(v);
		}
		arrays[Mesh::ARRAY_VERTEX] = vertices;
		if (!p_indices.empty()) {
			PackedInt32Array indices;
			for (int32_t i : p_indices) {
				indices.push_back(i);
			}
			arrays[Mesh::ARRAY_INDEX] = indices;
		}
		return arrays;
	};
	const Vector3 a(1, 0, 0), b(0, 1, 0), c(0, 0, 1), d(2, 2, 2), e(-1, 3, 5);
	Ref<ArrayMesh> mesh;
	mesh.instantiate();
	mesh->add_surface_from_arrays(Mesh::PRIMITIVE_TRIANGLES, surface({ a, b, c }, {}));
	mesh->add_surface_from_arrays(Mesh::PRIMITIVE_TRIANGLES, surface({ a, b, c, d }, { 3, 2, 1, 0, 0, 3 }));
	mesh->add_surface_from_arrays(Mesh::PRIMITIVE_LINES, surface({ e, e }, {}));
	mesh->add_surface_from_arrays(Mesh::PRIMITIVE_TRIANGLES, surface({ e, d, c }, {}));
	const PackedVector3Array faces = mesh->get_faces();
	const Vector3 expected[] = { a, b, c, d, c, b, a, a, d, e, d, c };
	ASSERT_EQ(faces.size(), int64_t(std::size(expected)));
	for (size_t i = 0; i < std::size(expected); i++) {
		EXPECT_EQ(faces[int64_t(i)], expected[i]) << i;
	}
}

// --- Rigid bodies

class RigidTest : public PhysicsTest {
protected:
	RigidBody3D *ball(const Vector3 &p_position, float p_bounce) {
		RigidBody3D *body = memnew(RigidBody3D);
		body->set_position(p_position);
		body->set_mass(0.43f);
		body->set_can_sleep(false);
		Ref<PhysicsMaterial> material;
		material.instantiate();
		material->set_bounce(p_bounce);
		material->set_friction(0.38f);
		body->set_physics_material_override(material);
		Ref<SphereShape3D> sphere;
		sphere.instantiate();
		sphere->set_radius(0.24f);
		CollisionShape3D *cs = memnew(CollisionShape3D);
		cs->set_shape(sphere);
		body->add_child(cs);
		tree->add(body);
		return body;
	}
};

// A plane laid out as the terrain lays out its ground, in triangles of 1.4 m cells, against the same plane as
// one face of a box: a ball kicked or rolled over the triangles takes the path it takes over the one face,
// as the edge between two triangles of one plane is no obstacle. The ball is the soccer ball's body.
TEST_F(RigidTest, ABallCrossesTriangleEdgesAsItCrossesOneFace) {
	struct Case {
		const char *name;
		float rise_x, rise_z; // metres per metre along x and z
		Vector3 launch;
	};
	const Case cases[] = {
		{ "running kick along +x", 0, 0, Vector3(16.0f, 1.5f, 0) },
		{ "running kick along +z", 0, 0, Vector3(0, 1.5f, 16.0f) },
		{ "kick across the diagonals", 0, 0, Vector3(11.3f, 1.5f, 11.3f) },
		{ "kick along the diagonals", 0, 0, Vector3(-11.3f, 1.5f, 11.3f) },
		{ "kick up a slope", 0.05f, 0, Vector3(16.0f, 1.5f, 0) },
		{ "kick down a slope", 0, 0.05f, Vector3(0, 1.5f, -16.0f) },
		{ "kick across a slope", 0, 0.07f, Vector3(16.0f, 1.5f, 0) },
		{ "rolling uphill", 0.05f, 0, Vector3(5.0f, 0.25f, 0) },
		{ "rolling on flat ground", 0, 0, Vector3(4.0f, 0, 3.0f) },
		{ "rolling across a slope", 0.035f, 0.035f, Vector3(-3.0f, 0, 5.0f) },
	};
	const float radius = 0.24f;
	for (const Case &c : cases) {
		const Vector3 normal = Vector3(-c.rise_x, 1, -c.rise_z).normalized();
		const auto surface = [&c](float p_x, float p_z) { return 0.1f + c.rise_x * p_x + c.rise_z * p_z; };
		const auto clearance = [&](const Vector3 &p_centre) { return (p_centre.y - surface(p_centre.x, p_centre.z)) * normal.y - radius; };
		const Vector3 start = Vector3(0.3f, surface(0.3f, 0.3f), 0.3f) + normal * radius;

		Vector3 travelled[2];
		float highest[2] = { 0, 0 };
		for (int triangles = 0; triangles < 2; triangles++) {
			StaticBody3D *ground = nullptr;
			if (triangles) {
				ground = trimesh(surface_faces(-28, 28, -28, 28, 1.4f, surface));
			} else {
				ground = box(Vector3(80, 1, 80), Vector3(0, 0.1f, 0) - normal * 0.5f);
				const Vector3 axis = Vector3(0, 1, 0).cross(normal);
				if (axis.length() > 0) {
					ground->set_basis(Basis(axis.normalized(), std::acos(normal.y)));
				}
			}
			RigidBody3D *b = ball(start, 0.72f);
			b->set_use_continuous_collision_detection(true);
			b->set_linear_damp(1.85f);
			b->set_angular_damp(2.3f);
			b->set_linear_velocity(c.launch);
			for (int tick = 0; tick < 90; tick++) {
				tree->step(1);
				highest[triangles] = std::max(highest[triangles], clearance(b->get_global_position()));
			}
			travelled[triangles] = b->get_global_position() - start;
			travelled[triangles].y = 0;
			memdelete(b);
			memdelete(ground);
		}
		// Where it went and how far over the ground, and how high it rose off it.
		EXPECT_LT(Math::rad_to_deg(travelled[0].angle_to(travelled[1])), 0.1f) << c.name;
		EXPECT_NEAR(travelled[1].length() / travelled[0].length(), 1.0f, 0.005f) << c.name;
		EXPECT_LT(highest[1], highest[0] + 0.005f) << c.name;
	}
}

TEST_F(RigidTest, BallBouncesWithItsMaterialAndComesToRest) {
	box(Vector3(20, 1, 20), Vector3(0, -0.5f, 0));
	RigidBody3D *b = ball(Vector3(0, 2.24f, 0), 0.6f);
	b->set_linear_damp_mode(RigidBody3D::DAMP_MODE_REPLACE);
	bool fell = false;
	float peak = 0;
	for (int i = 0; i < 240; i++) {
		tree->step(1);
		const float y = b->get_global_position().y - 0.24f;
		const float vy = b->get_linear_velocity().y;
		if (!fell && vy > 0) {
			fell = true;
		}
		if (fell) {
			peak = std::max(peak, y);
		}
		if (fell && vy < 0 && peak > 0.1f) {
			break;
		}
	}
	// A drop of 2 m with bounce 0.6 (against the floor's 0) rises to about 0.36 · 2 m.
	EXPECT_NEAR(peak, 0.72f, 0.12f);
	tree->step(600);
	EXPECT_NEAR(b->get_global_position().y, 0.24f, 0.02f);
	EXPECT_LT(b->get_linear_velocity().length(), 0.05f);
}

// A ball that comes to rest falls asleep after half a second, and a moving body that touches it wakes it,
// however the scenery came and went around it while it fell: bodies added before and after it and freed
// from the middle of the world's list, a shape switched off and on again.
TEST_F(RigidTest, ABallAtRestSleepsAndAMoverWakesItWhateverSceneryCameAndWent) {
	struct Case {
		const char *what;
		std::function<void(std::vector<StaticBody3D *> &)> while_falling;
	};
	// A row of twelve boxes well away from the ball.
	auto rocks = [this](std::vector<StaticBody3D *> &r_rocks, float p_z) {
		for (int i = 0; i < 12; i++) {
			r_rocks.push_back(box(Vector3(0.5f, 0.5f, 0.5f), Vector3(float(i) - 6.0f, 0.25f, p_z)));
		}
	};
	const Case cases[] = {
		{ "no scenery", nullptr },
		{ "scenery added after the ball", [&](std::vector<StaticBody3D *> &r_rocks) { rocks(r_rocks, -6.0f); } },
		{ "scenery freed from the front and the middle",
				[](std::vector<StaticBody3D *> &r_rocks) {
					for (size_t i = 0; i < r_rocks.size(); i += 2) {
						memdelete(r_rocks[i]);
						r_rocks.erase(r_rocks.begin() + long(i));
					}
				} },
		{ "a rock's shape switched off and on",
				[](std::vector<StaticBody3D *> &r_rocks) {
					CollisionShape3D *shape = Object::cast_to<CollisionShape3D>(r_rocks[4]->get_child(0));
					shape->set_disabled(true);
					shape->set_disabled(false);
				} },
	};
	for (const Case &c : cases) {
		StaticBody3D *floor = box(Vector3(20, 1, 20), Vector3(0, -0.5f, 0));
		std::vector<StaticBody3D *> scenery;
		rocks(scenery, 6.0f);
		Ref<BoxShape3D> plate;
		plate.instantiate();
		plate->set_size(Vector3(0.4f, 0.6f, 1.0f));
		AnimatableBody3D *mover = static_body<AnimatableBody3D>(plate, Vector3(-2.0f, 0.3f, 0.0f));
		RigidBody3D *b = ball(Vector3(0, 1.0f, 0), 0.0f);
		b->set_can_sleep(true);
		tree->step(6);
		if (c.while_falling) {
			c.while_falling(scenery);
		}
		tree->step(6);
		EXPECT_FALSE(b->is_sleeping()) << c.what << ": still falling";
		tree->step(240);
		EXPECT_TRUE(b->is_sleeping()) << c.what;
		EXPECT_NEAR(b->get_global_position().y, 0.24f, 0.02f) << c.what;
		// The mover slides in from the side at 1.2 m/s until it has pushed the ball on.
		for (int i = 0; i < 120; i++) {
			mover->set_position(mover->get_position() + Vector3(0.02f, 0, 0));
			tree->step(1);
		}
		EXPECT_FALSE(b->is_sleeping()) << c.what << ": after the push";
		EXPECT_GT(b->get_global_position().x, 0.3f) << c.what;
		memdelete(b);
		memdelete(mover);
		memdelete(floor);
		for (StaticBody3D *rock : scenery) {
			memdelete(rock);
		}
	}
}

TEST_F(RigidTest, ImpulseGivesMomentumAndDampingAddsTheDefault) {
	RigidBody3D *b = ball(Vector3(0, 5, 0), 0.0f);
	b->set_gravity_scale(0);
	b->set_linear_damp(1.85f);
	tree->step(1);
	b->apply_central_impulse(Vector3(0.86f, 0, 0));
	// Ticks sync the previous step's state first: after two ticks the node shows one damped step.
	tree->step(2);
	const float v0 = 0.86f / 0.43f;
	EXPECT_NEAR(b->get_linear_velocity().x, v0 * (1.0f - 1.95f / 60.0f), 1e-4f);
	EXPECT_NEAR(b->get_global_position().x, v0 * (1.0f - 1.95f / 60.0f) / 60.0f, 1e-4f);

	b->set_linear_damp_mode(RigidBody3D::DAMP_MODE_REPLACE);
	b->set_linear_damp(0);
	b->set_linear_velocity(Vector3());
	b->set_global_position(Vector3(0, 5, 0));
	b->apply_central_impulse(Vector3(0, 0, 0.43f));
	tree->step(61);
	EXPECT_NEAR(b->get_linear_velocity().z, 1.0f, 1e-4f);
	EXPECT_NEAR(b->get_global_position().z, 1.0f, 1e-3f);
}

TEST_F(RigidTest, ContinuousCollisionStopsAFastBallAtAThinWall) {
	box(Vector3(0.05f, 4, 4), Vector3(2, 0, 0));
	for (const bool ccd : { false, true }) {
		RigidBody3D *b = ball(Vector3(0, 0, 0), 0.0f);
		b->set_gravity_scale(0);
		b->set_use_continuous_collision_detection(ccd);
		// 90 m/s moves the ball 1.5 m a tick, three times its diameter: without CCD it jumps the wall.
		b->set_linear_velocity(Vector3(90, 0, 0));
		tree->step(10);
		if (ccd) {
			EXPECT_LT(b->get_global_position().x, 2.0f);
		} else {
			EXPECT_GT(b->get_global_position().x, 2.0f);
		}
		memdelete(b);
	}
}

TEST_F(RigidTest, TeleportStartsTheNextStepFromTheNewPlace) {
	box(Vector3(20, 1, 20), Vector3(0, -0.5f, 0));
	RigidBody3D *b = ball(Vector3(0, 0.24f, 0), 0.0f);
	b->set_linear_velocity(Vector3(4, 0, 0));
	tree->step(30);
	ASSERT_GT(b->get_global_position().x, 1.0f);
	Transform3D moved = b->get_global_transform();
	moved.origin = Vector3(-3, 2, 1);
	b->set_global_transform(moved);
	b->set_linear_velocity(Vector3());
	b->set_angular_velocity(Vector3());
	EXPECT_EQ(b->get_global_position(), Vector3(-3, 2, 1));
	// The first tick shows the step taken from the new place: one tick of gravity, no old motion.
	tree->step(2);
	EXPECT_NEAR(b->get_global_position().x, -3.0f, 1e-4f);
	EXPECT_NEAR(b->get_global_position().z, 1.0f, 1e-4f);
	EXPECT_LT(b->get_global_position().y, 2.0f);
	EXPECT_GT(b->get_global_position().y, 1.9f);
}

TEST_F(RigidTest, ContactsTakeTheSmallerFriction) {
	box(Vector3(40, 1, 40), Vector3(0, -0.5f, 0));
	// A sliding ball that cannot roll: friction alone slows it, by μ·g per second.
	float travelled[2];
	const float frictions[2] = { 0.38f, 0.1f };
	for (int i = 0; i < 2; i++) {
		RigidBody3D *b = ball(Vector3(-10 + 10 * i, 0.24f, -5), 0.0f);
		b->set_lock_rotation_enabled(true);
		b->set_linear_damp_mode(RigidBody3D::DAMP_MODE_REPLACE);
		Ref<PhysicsMaterial>(b->get_physics_material_override())->set_friction(frictions[i]);
		b->set_physics_material_override(b->get_physics_material_override());
		tree->step(2);
		b->set_linear_velocity(Vector3(0, 0, 3));
		const float z0 = b->get_global_position().z;
		tree->step(240);
		travelled[i] = b->get_global_position().z - z0;
	}
	// v²/(2μg): 1.21 m at 0.38, 4.59 m at 0.1 (the floor's own friction is 1).
	EXPECT_NEAR(travelled[0], 9.0f / (2.0f * 0.38f * 9.8f), 0.15f);
	EXPECT_NEAR(travelled[1], 9.0f / (2.0f * 0.1f * 9.8f), 0.4f);
}

TEST_F(RigidTest, PausedTreeFreezesTheBall) {
	box(Vector3(20, 1, 20), Vector3(0, -0.5f, 0));
	RigidBody3D *b = ball(Vector3(0, 3, 0), 0.0f);
	tree->step(10);
	tree->tree()->set_pause(true);
	// The first paused tick still shows the last step's result.
	tree->step(1);
	const float y = b->get_global_position().y;
	tree->step(30);
	EXPECT_FLOAT_EQ(b->get_global_position().y, y);
	tree->tree()->set_pause(false);
	tree->step(10);
	EXPECT_LT(b->get_global_position().y, y);
}

} // namespace

// A body placed again at the very transform it was last placed at keeps the arithmetic of that placing.
// Between two placements at one skewed transform something happens, or nothing does; the shapes' places,
// Bullet's objects and a ray down through the body must then have the bits of a world in which the same
// thing happened before the body was placed there once.
TEST_F(RigidTest, ABodyPlacedAgainWhereItStoodIsPlacedAsInAFreshWorld) {
	struct Scene {
		CollisionObject3D *body = nullptr;
		CollisionShape3D *shape = nullptr;
	};
	struct Case {
		const char *what;
		bool rigid;
		std::function<void(Scene &)> between;
	};
	const Case cases[] = {
		{ "nothing", false, [](Scene &) {} },
		{ "the body went elsewhere", false, [](Scene &s) { s.body->set_global_position(Vector3(-3.0f, 1.0f, 4.0f)); } },
		{ "its shape moved inside it", false, [](Scene &s) { s.shape->set_position(Vector3(0.1f, 0.3f, 0.0f)); } },
		{ "its shape was replaced", false, [](Scene &s) {
			 Ref<BoxShape3D> larger;
			 larger.instantiate();
			 larger->set_size(Vector3(1.4f, 0.6f, 1.1f));
			 s.shape->set_shape(larger);
		 } },
		{ "nothing, a rigid body", true, [](Scene &) {} },
		{ "the rigid body fell for a while", true, [this](Scene &) { tree->step(12); } },
	};
	// Turned and a little stretched, so that making it orthonormal changes its bits.
	const Transform3D where(Basis(Vector3(0.2f, 1.0f, 0.1f).normalized(), 0.7f).scaled(Vector3(1.03f, 0.98f, 1.01f)), Vector3(1.5f, 0.5f, -2.0f));
	auto build = [&](bool p_rigid) {
		start_over();
		Scene s;
		if (p_rigid) {
			s.body = ball(Vector3(0, 3.0f, 0), 0.0f);
		} else {
			Ref<BoxShape3D> shape;
			shape.instantiate();
			shape->set_size(Vector3(1.0f, 0.5f, 0.8f));
			s.body = static_body<AnimatableBody3D>(shape, Vector3(0, 3.0f, 0));
		}
		s.shape = Object::cast_to<CollisionShape3D>(s.body->get_child(0));
		return s;
	};
	auto same_bits = [](const auto &p_a, const auto &p_b) { return std::memcmp(&p_a, &p_b, sizeof(p_a)) == 0; };
	for (const Case &c : cases) {
		Scene twice = build(c.rigid);
		twice.body->set_global_transform(where);
		c.between(twice);
		twice.body->set_global_transform(where);
		// The first world goes when the second is built, so what is compared is copied out.
		const standin::PhysicsBodyData *after_two = twice.body->_standin_get_body();
		std::vector<Transform3D> twice_worlds;
		std::vector<btTransform> twice_objects;
		for (const std::unique_ptr<standin::ShapeRef> &shape : after_two->shapes) {
			twice_worlds.push_back(shape->world);
			twice_objects.push_back(shape->object ? shape->object->getWorldTransform() : btTransform::getIdentity());
		}
		const btTransform twice_rigid = after_two->rigid ? after_two->rigid->getWorldTransform() : btTransform::getIdentity();
		const Dictionary twice_hit = ray(where.origin + Vector3(0, 5, 0), where.origin - Vector3(0, 5, 0));

		Scene once = build(c.rigid);
		c.between(once);
		once.body->set_global_transform(where);
		const standin::PhysicsBodyData *after_one = once.body->_standin_get_body();
		const Dictionary once_hit = ray(where.origin + Vector3(0, 5, 0), where.origin - Vector3(0, 5, 0));

		ASSERT_EQ(twice_worlds.size(), after_one->shapes.size()) << c.what;
		for (size_t i = 0; i < twice_worlds.size(); i++) {
			const standin::ShapeRef &fresh = *after_one->shapes[i];
			EXPECT_TRUE(same_bits(twice_worlds[i], fresh.world)) << c.what;
			if (fresh.object) {
				EXPECT_TRUE(same_bits(twice_objects[i], fresh.object->getWorldTransform())) << c.what;
			}
		}
		if (after_one->rigid) {
			EXPECT_TRUE(same_bits(twice_rigid, after_one->rigid->getWorldTransform())) << c.what;
		}
		ASSERT_EQ(twice_hit.is_empty(), once_hit.is_empty()) << c.what;
		ASSERT_FALSE(once_hit.is_empty()) << c.what;
		EXPECT_TRUE(same_bits(Vector3(twice_hit["position"]), Vector3(once_hit["position"]))) << c.what;
		EXPECT_TRUE(same_bits(Vector3(twice_hit["normal"]), Vector3(once_hit["normal"]))) << c.what;
	}
}

// A trimesh keeps its answers to the last segments cast through it. Between two rays down onto the
// ground something changes, or nothing does; the second ray must give the bits a world that never cast
// the first one gives.
TEST_F(PhysicsTest, ARepeatedRayGivesWhatAFreshOneGives) {
	struct Scene {
		StaticBody3D *ground = nullptr;
		Ref<ConcavePolygonShape3D> faces;
	};
	const Vector3 from(4.3f, 10.0f, 0.7f), to(4.3f, -10.0f, 0.7f);
	struct Case {
		const char *what;
		std::function<void(Scene &)> change;
		// Where the ray must meet the ground after the change, so that an answer kept from before it
		// fails even where the fresh world's answer would be kept from before it too.
		std::function<float(float, float)> height;
	};
	const HeightFn gentle = ramp(8.0f);
	const HeightFn steep = ramp(25.0f);
	const float turn = 0.01f;
	auto others = [this](int p_count) {
		for (int i = 0; i < p_count; i++) {
			ray(Vector3(-5.0f + 0.5f * float(i), 10.0f, 1.1f), Vector3(-5.0f + 0.5f * float(i), -10.0f, 1.1f));
		}
	};
	const Case cases[] = {
		{ "nothing changed", [](Scene &) {}, [&](float x, float) { return gentle(x); } },
		{ "the ground's faces were replaced", [&](Scene &s) { s.faces->set_faces(height_faces(-10, 20, -5, 5, 1.0f, steep)); }, [&](float x, float) { return steep(x); } },
		{ "the ground rose a millimetre", [](Scene &s) { s.ground->set_position(Vector3(0, 0.001f, 0)); }, [&](float x, float) { return gentle(x) + 0.001f; } },
		{ "the ground turned", [&](Scene &s) { s.ground->rotate_y(turn); }, [&](float x, float z) { return gentle(x * std::cos(turn) - z * std::sin(turn)); } },
		{ "the ground's back faces turned solid", [](Scene &s) { s.faces->set_backface_collision_enabled(true); }, [&](float x, float) { return gentle(x); } },
		{ "a box stands on the ground", [this, &gentle](Scene &) { box(Vector3(0.4f, 0.2f, 0.4f), Vector3(4.3f, gentle(4.3f), 0.7f)); }, [&](float, float) { return gentle(4.3f) + 0.1f; } },
		{ "a few other rays came between", [&others](Scene &) { others(5); }, [&](float x, float) { return gentle(x); } },
		{ "more other rays came between than are kept", [&others](Scene &) { others(40); }, [&](float x, float) { return gentle(x); } },
	};
	auto build = [&]() {
		start_over();
		Scene s;
		s.ground = trimesh(height_faces(-10, 20, -5, 5, 1.0f, gentle));
		s.faces = faces_of(s.ground);
		return s;
	};
	auto same_bits = [](const Vector3 &p_a, const Vector3 &p_b) { return std::memcmp(&p_a, &p_b, sizeof(p_a)) == 0; };
	for (const bool upwards : { false, true }) {
		for (const Case &c : cases) {
			const Vector3 a = upwards ? to : from, b = upwards ? from : to;
			Scene twice = build();
			EXPECT_FALSE(ray(a, b).is_empty()) << c.what;
			c.change(twice);
			const Dictionary again = ray(a, b);

			Scene once = build();
			c.change(once);
			const Dictionary fresh = ray(a, b);

			ASSERT_EQ(again.is_empty(), fresh.is_empty()) << c.what << (upwards ? ", upwards" : "");
			ASSERT_FALSE(again.is_empty()) << c.what;
			const Vector3 met = again["position"];
			// From below, the ray meets the half of the box sunk in the ground first.
			const float expected = upwards && std::string(c.what) == "a box stands on the ground" ? gentle(4.3f) - 0.1f : c.height(met.x, met.z);
			EXPECT_NEAR(met.y, expected, 1e-4f) << c.what << (upwards ? ", upwards" : "");
			if (!fresh.is_empty()) {
				EXPECT_TRUE(same_bits(Vector3(again["position"]), Vector3(fresh["position"]))) << c.what;
				EXPECT_TRUE(same_bits(Vector3(again["normal"]), Vector3(fresh["normal"]))) << c.what;
				EXPECT_EQ(int64_t(again["face_index"]), int64_t(fresh["face_index"])) << c.what;
				EXPECT_EQ(int64_t(again["shape"]), int64_t(fresh["shape"])) << c.what;
			}
		}
	}
}

// A ray short across the ground looks its boxes up by the squares of the ground they stand on, where
// the trees would find them from their roots: whatever moved, came, went or changed before it, it must
// meet what the walk of the trees meets, bit for bit, down to which of two equally near hits wins.
TEST_F(PhysicsTest, ARayLookedUpByItsSquaresMeetsWhatTheTreesMeet) {
	struct Scene {
		StaticBody3D *ground = nullptr;
		StaticBody3D *post = nullptr;
		Node3D *pivot = nullptr;
		StaticBody3D *hinged = nullptr;
	};
	struct Case {
		const char *what;
		std::function<void(Scene &)> change;
		// Two hits as near as each other: the trees are walked again for their order.
		bool tied = false;
	};
	Ref<BoxShape3D> post_shape;
	post_shape.instantiate();
	post_shape->set_size(Vector3(0.5f, 3, 0.5f));
	const Case cases[] = {
		{ "nothing changed", [](Scene &) {} },
		{ "a post came from squares away to stand under the rays", [](Scene &s) { s.post->set_position(Vector3(2.1f, 1.5f, 0.3f)); } },
		{ "the post left for squares away", [](Scene &s) { s.post->set_position(Vector3(2.1f, 1.5f, 0.3f)); s.post->set_position(Vector3(-30, 1.5f, 22)); } },
		{ "the post stood under the rays until it rested in the fixed tree", [this](Scene &s) { s.post->set_position(Vector3(2.1f, 1.5f, 0.3f)); tree->step(8); } },
		{ "the post was freed", [](Scene &s) { s.post->set_position(Vector3(2.1f, 1.5f, 0.3f)); memdelete(s.post); } },
		{ "a crate was put under the rays", [this](Scene &) { box(Vector3(1, 1, 1), Vector3(6.2f, 0.5f, 0.2f)); } },
		{ "the post's shape grew to reach the rays", [&post_shape](Scene &) { post_shape->set_size(Vector3(10, 3, 2)); } },
		{ "the hinge turned its body under the rays", [](Scene &s) { s.pivot->rotate_y(float(Math_PI)); } },
		{ "the post's shape was disabled under the rays", [](Scene &s) { s.post->set_position(Vector3(2.1f, 1.5f, 0.3f)); Object::cast_to<CollisionShape3D>(s.post->get_child(0))->set_disabled(true); } },
		{ "the post left layer 1 under the rays", [](Scene &s) { s.post->set_position(Vector3(2.1f, 1.5f, 0.3f)); s.post->set_collision_layer(2); } },
		// Bullet's tree meets the later of two bodies in the same place first.
		{ "two crates stand in one place", [this](Scene &) { box(Vector3(1, 1, 1), Vector3(2.1f, 0.5f, 0.3f)); box(Vector3(1, 1, 1), Vector3(2.1f, 0.5f, 0.3f)); }, true },
		{ "a crate stands on another crate's square corner", [this](Scene &) { box(Vector3(2, 1, 2), Vector3(3, 0.5f, 1)); box(Vector3(2, 1, 2), Vector3(5, 0.5f, -1)); } },
	};
	auto build = [&]() {
		start_over();
		Scene s;
		s.ground = trimesh(height_faces(-12, 20, -6, 6, 1.0f, ramp(8.0f)));
		s.post = static_body(post_shape, Vector3(-30, 1.5f, 22));
		s.pivot = memnew(Node3D);
		s.pivot->set_position(Vector3(4, 0, 0));
		tree->add(s.pivot);
		Ref<BoxShape3D> leaf;
		leaf.instantiate();
		leaf->set_size(Vector3(0.2f, 2, 1));
		s.hinged = static_body(leaf, Vector3(-3.1f, 1, -0.3f), s.pivot);
		return s;
	};
	struct Ray {
		Vector3 from;
		Vector3 to;
		// Whether it is short enough across the ground to be looked up by its squares.
		bool looked_up;
	};
	const Ray rays[] = {
		{ Vector3(2.1f, 8, 0.3f), Vector3(2.1f, -12, 0.3f), true },
		{ Vector3(1.0f, 8, 0.3f), Vector3(1.0f, -12, 0.3f), true },
		// Along the edges of boxes and squares, where the rounding of the test decides.
		{ Vector3(2.0f, 8, 0.0f), Vector3(2.0f, -12, 0.0f), true },
		{ Vector3(4.0f, 8, 0.0f), Vector3(4.0f, -12, 0.0f), true },
		{ Vector3(7.1f, 8, 0.3f), Vector3(7.1f, -12, 0.3f), true },
		{ Vector3(6.2f, -12, 0.2f), Vector3(6.2f, 8, 0.2f), true },
		{ Vector3(-2.0f, 1.2f, 0.3f), Vector3(9.0f, 0.7f, 0.4f), true },
		{ Vector3(-30.0f, 8, 22.0f), Vector3(-30.0f, -12, 22.0f), true },
		{ Vector3(-11.0f, 1.0f, -5.0f), Vector3(19.0f, 0.9f, 5.0f), false },
	};
	auto same_bits = [](const Variant &p_a, const Variant &p_b) {
		const Vector3 a = p_a, b = p_b;
		return std::memcmp(&a, &b, sizeof(a)) == 0;
	};
	for (const Case &c : cases) {
		Scene s = build();
		standin::RayBroadphase *broadphase = tree->root()->get_world_3d()->_standin_space()->broadphase();
		for (const Ray &r : rays) {
			ray(r.from, r.to);
		}
		c.change(s);
		for (const Ray &r : rays) {
			const Dictionary looked_up = ray(r.from, r.to);
			if (!c.tied) {
				EXPECT_EQ(broadphase->filed_ray, r.looked_up) << c.what;
			}
			broadphase->filing_enabled = false;
			const Dictionary walked = ray(r.from, r.to);
			broadphase->filing_enabled = true;
			ASSERT_EQ(looked_up.is_empty(), walked.is_empty()) << c.what << " " << r.from.x;
			if (walked.is_empty()) {
				continue;
			}
			EXPECT_EQ(looked_up["collider"].operator Object *(), walked["collider"].operator Object *()) << c.what << " " << r.from.x;
			EXPECT_TRUE(same_bits(looked_up["position"], walked["position"])) << c.what << " " << r.from.x;
			EXPECT_TRUE(same_bits(looked_up["normal"], walked["normal"])) << c.what << " " << r.from.x;
			EXPECT_EQ(int64_t(looked_up["shape"]), int64_t(walked["shape"])) << c.what;
			EXPECT_EQ(int64_t(looked_up["face_index"]), int64_t(walked["face_index"])) << c.what;
		}
	}
}

// Bodies come and go all through play and Bullet never gives a proxy's id out twice: the filing keeps
// the live proxies only, however many were made and freed, and a ray still finds the ones left.
TEST_F(PhysicsTest, TheRayFilingKeepsOnlyTheLiveProxies) {
	start_over();
	standin::RayBroadphase *broadphase = tree->root()->get_world_3d()->_standin_space()->broadphase();
	StaticBody3D *kept = box(Vector3(1, 1, 1), Vector3(0.3f, 0.5f, 0.2f));
	const size_t live = broadphase->filed_proxy_count();
	for (int i = 0; i < 200; i++) {
		StaticBody3D *passing = box(Vector3(1, 1, 1), Vector3(0.1f * float(i), 0.5f, 3.0f));
		tree->step(1);
		memdelete(passing);
	}
	EXPECT_EQ(broadphase->filed_proxy_count(), live);
	const Dictionary hit = ray(Vector3(0.3f, 8, 0.2f), Vector3(0.3f, -12, 0.2f));
	ASSERT_FALSE(hit.is_empty());
	EXPECT_EQ(hit["collider"].operator Object *(), kept);
	EXPECT_TRUE(broadphase->filed_ray);
}

// A segment short across a trimesh looks its triangles up by the squares of the mesh's ground plane
// instead of walking the triangle tree: over bumpy ground with a deck above it, at random points, along
// the edges and at the corners of triangles (where several meet it at once and the tree's order picks
// one), slanted, upwards, from outside the mesh and across it, every ray meets what the walk meets.
TEST_F(PhysicsTest, ASegmentLookedUpBySquaresMeetsWhatTheTreeWalkMeets) {
	const SurfaceFn bumps = [](float x, float z) { return 0.6f * std::sin(0.7f * x) * std::cos(0.45f * z) + 0.05f * x; };
	auto faces = [&]() {
		PackedVector3Array all = surface_faces(-20, 20, -15, 15, 1.0f, bumps);
		// A deck over part of the ground, its corners on the ground's grid.
		const PackedVector3Array deck = surface_faces(-4, 6, -2, 3, 0.5f, [](float, float) { return 2.0f; });
		for (int64_t i = 0; i < deck.size(); i++) {
			all.push_back(deck[i]);
		}
		return all;
	};
	std::vector<std::pair<Vector3, Vector3>> rays;
	uint32_t seed = 12345;
	auto next = [&seed](float p_low, float p_high) {
		seed = seed * 1664525u + 1013904223u;
		return p_low + (p_high - p_low) * float(seed >> 8) / float(1u << 24);
	};
	for (int i = 0; i < 150; i++) {
		const float x = next(-21, 21), z = next(-16, 16);
		rays.push_back({ Vector3(x, 8, z), Vector3(x, -12, z) });
	}
	for (int x = -6; x <= 8; x++) {
		for (int z = -4; z <= 4; z += 2) {
			// Corners of the grid, the middle of a diagonal and a point on a side.
			rays.push_back({ Vector3(float(x), 8, float(z)), Vector3(float(x), -12, float(z)) });
			rays.push_back({ Vector3(float(x) + 0.5f, 8, float(z) + 0.5f), Vector3(float(x) + 0.5f, -12, float(z) + 0.5f) });
			rays.push_back({ Vector3(float(x), 8, float(z) + 0.3f), Vector3(float(x), -12, float(z) + 0.3f) });
			rays.push_back({ Vector3(float(x), -12, float(z) + 0.5f), Vector3(float(x), 8, float(z) + 0.5f) });
		}
	}
	for (int i = 0; i < 60; i++) {
		const Vector3 from(next(-19, 19), next(-1, 4), next(-14, 14));
		rays.push_back({ from, from + Vector3(next(-2, 2), next(-3, 1), next(-2, 2)) });
	}
	rays.push_back({ Vector3(-30, 5, 0), Vector3(-19.5f, -5, 0.2f) });
	rays.push_back({ Vector3(-19, 3, -14), Vector3(19, -1, 14) });

	auto cast_all = [&](bool p_squares) {
		start_over();
		trimesh(faces());
		standin::trimesh_squares_enabled = p_squares;
		std::vector<Dictionary> hits;
		for (const auto &r : rays) {
			hits.push_back(ray(r.first, r.second));
		}
		standin::trimesh_squares_enabled = true;
		return hits;
	};
	const std::vector<Dictionary> looked_up = cast_all(true);
	const std::vector<Dictionary> walked = cast_all(false);
	auto same_bits = [](const Variant &p_a, const Variant &p_b) {
		const Vector3 a = p_a, b = p_b;
		return std::memcmp(&a, &b, sizeof(a)) == 0;
	};
	int met = 0;
	for (size_t i = 0; i < rays.size(); i++) {
		const Vector3 &from = rays[i].first;
		ASSERT_EQ(looked_up[i].is_empty(), walked[i].is_empty()) << i << " from " << from.x << ", " << from.y << ", " << from.z;
		if (walked[i].is_empty()) {
			continue;
		}
		met++;
		EXPECT_EQ(int64_t(looked_up[i]["face_index"]), int64_t(walked[i]["face_index"])) << i << " from " << from.x << ", " << from.y << ", " << from.z;
		EXPECT_TRUE(same_bits(looked_up[i]["position"], walked[i]["position"])) << i;
		EXPECT_TRUE(same_bits(looked_up[i]["normal"], walked[i]["normal"])) << i;
	}
	EXPECT_GT(met, int(rays.size()) * 3 / 4);
}

// A box query of a trimesh (a body's contacts with the ground, a step's ball on it) takes its triangles
// from the squares of the mesh's ground plane instead of walking the triangle tree, in the tree's order:
// a walker standing anywhere on bumpy ground, on the corners and edges of its triangles, touches what it
// touches through the walk, point for point, and a ball kicked over it takes the same path bit for bit.
TEST_F(RigidTest, ABoxQueryLookedUpBySquaresTouchesWhatTheTreeWalkTouches) {
	const SurfaceFn bumps = [](float x, float z) { return 0.6f * std::sin(0.7f * x) * std::cos(0.45f * z) + 0.05f * x; };
	auto same_bits = [](const Vector3 &p_a, const Vector3 &p_b) { return std::memcmp(&p_a, &p_b, sizeof(p_a)) == 0; };
	trimesh(surface_faces(-20, 20, -15, 15, 1.0f, bumps));
	CharacterBody3D *walker = character(Vector3(0, 5, 0));
	standin::PhysicsBodyData *body = walker->_standin_get_body();
	ASSERT_NE(body, nullptr);
	std::vector<Vector3> feet;
	for (int x = -8; x <= 8; x++) {
		for (const float z : { -3.0f, -1.5f, 0.0f, 0.37f, 2.0f }) {
			for (const float dx : { 0.0f, 0.5f, 0.21f }) {
				// Sunk a little, so that the capsule meets several triangles.
				feet.push_back(Vector3(float(x) + dx, bumps(float(x) + dx, z) - 0.05f, z));
			}
		}
	}
	int touched = 0;
	for (const Vector3 &at : feet) {
		const Transform3D placed(Basis(), at);
		std::vector<standin::ContactPoint> looked_up, walked;
		body->space->body_contacts(body, placed, 0.001f, looked_up);
		standin::trimesh_squares_enabled = false;
		body->space->body_contacts(body, placed, 0.001f, walked);
		standin::trimesh_squares_enabled = true;
		ASSERT_EQ(looked_up.size(), walked.size()) << at.x << ", " << at.z;
		touched += looked_up.empty() ? 0 : 1;
		for (size_t i = 0; i < walked.size(); i++) {
			EXPECT_TRUE(same_bits(looked_up[i].point_on_other, walked[i].point_on_other)) << at.x << ", " << at.z << " #" << i;
			EXPECT_TRUE(same_bits(looked_up[i].normal, walked[i].normal)) << at.x << ", " << at.z << " #" << i;
			EXPECT_EQ(std::memcmp(&looked_up[i].distance, &walked[i].distance, sizeof(real_t)), 0) << at.x << ", " << at.z << " #" << i;
		}
	}
	EXPECT_EQ(touched, int(feet.size()));

	auto roll = [&](bool p_squares) {
		start_over();
		trimesh(surface_faces(-20, 20, -15, 15, 1.0f, bumps));
		RigidBody3D *b = ball(Vector3(-6, bumps(-6, 0.3f) + 0.3f, 0.3f), 0.2f);
		b->set_linear_velocity(Vector3(5.5f, 0.5f, 1.2f));
		standin::trimesh_squares_enabled = p_squares;
		tree->step(120);
		standin::trimesh_squares_enabled = true;
		return b->get_global_transform();
	};
	const Transform3D looked_up = roll(true);
	const Transform3D walked = roll(false);
	EXPECT_EQ(std::memcmp(&looked_up, &walked, sizeof(Transform3D)), 0);
	EXPECT_GT(looked_up.origin.x, -3.0f);
}

// The step reads the project's default dampings again only after a setting changed: a change between
// two steps of a spinning ball that drifts without gravity must damp the second step by the new values.
TEST_F(RigidTest, TheNextStepDampsByTheDefaultsChangedBeforeIt) {
	struct Case {
		const char *what;
		std::function<void(ProjectSettings *)> change;
		double linear, angular; // the defaults the second step must use
	};
	const Case cases[] = {
		{ "nothing changed", [](ProjectSettings *) {}, 1.0, 1.5 },
		{ "the linear damping raised", [](ProjectSettings *p) { p->set_setting("physics/3d/default_linear_damp", 3.0); }, 3.0, 1.5 },
		{ "the angular damping raised", [](ProjectSettings *p) { p->set_setting("physics/3d/default_angular_damp", 4.0); }, 1.0, 4.0 },
		{ "the linear damping cleared", [](ProjectSettings *p) { p->clear("physics/3d/default_linear_damp"); }, 0.1, 1.5 },
		{ "an unrelated setting set", [](ProjectSettings *p) { p->set_setting("application/config/name", "Elsewhere"); }, 1.0, 1.5 },
		{ "the settings reset to the engine's", [](ProjectSettings *) { standin::reset_project_settings(); }, 0.1, 0.1 },
	};
	const double dt = 1.0 / 60.0;
	for (const Case &c : cases) {
		start_over();
		standin::reset_project_settings();
		ProjectSettings *settings = ProjectSettings::get_singleton();
		settings->set_setting("physics/3d/default_linear_damp", 1.0);
		settings->set_setting("physics/3d/default_angular_damp", 1.5);
		RigidBody3D *b = ball(Vector3(0, 5, 0), 0.0f);
		b->set_gravity_scale(0.0f);
		b->set_linear_velocity(Vector3(2.0f, 0, 0));
		b->set_angular_velocity(Vector3(0, 3.0f, 0));
		// The first step damps by the first values; a node shows a step's state at the start of the next tick.
		tree->step(1);
		c.change(settings);
		tree->step(2);
		EXPECT_NEAR(b->get_linear_velocity().x / (2.0 * (1.0 - dt * 1.0)), 1.0 - dt * c.linear, 1e-5) << c.what;
		EXPECT_NEAR(b->get_angular_velocity().y / (3.0 * (1.0 - dt * 1.5)), 1.0 - dt * c.angular, 1e-5) << c.what;
	}
	standin::reset_project_settings();
}
