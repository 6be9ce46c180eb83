#pragma once

// The physics world behind World3D: one Bullet collision world per space. Static, animatable and
// character bodies get one collision object per enabled shape, placed at the node's global transform; a
// rigid body is one Bullet rigid body with a compound of its shapes (or its one centred shape). Layers, masks and exclusions are read
// from the nodes at every query and step.

#include <godot_cpp/classes/character_body3d.hpp>
#include <godot_cpp/classes/collision_object3d.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/rigid_body3d.hpp>
#include <godot_cpp/variant/transform3d.hpp>

#include <btBulletDynamicsCommon.h>

#include "servers/physics/ray_broadphase.hpp"

#include <memory>
#include <vector>

namespace standin {

enum BodyKind {
	BODY_STATIC = 0,
	BODY_ANIMATABLE = 1,
	BODY_CHARACTER = 2,
	BODY_RIGID = 3,
};

struct PhysicsBodyData;

// What a trimesh answered to one sweep: every result it handed the sweep's callback, in order. A
// sweep of the same shape, from and to the same places, with the callback in the same state, gets the
// same answer, so a body standing still need not test the triangles below it again every tick.
struct SweepAnswer {
	struct Result {
		const btCollisionObject *object = nullptr;
		bool has_shape_info = false;
		int part = 0;
		int triangle = 0;
		btVector3 normal;
		btVector3 point;
		btScalar fraction = 0;
		bool normal_in_world = false;
	};
	// Everything the answer depends on beyond the trimesh itself, compared bit for bit.
	std::vector<uint32_t> key;
	std::vector<Result> results;
};

struct SweepAnswers {
	static constexpr size_t KEPT = 4;
	SweepAnswer answers[KEPT];
	size_t count = 0;
	size_t next = 0;
};

// What a Bullet collision object stands for: one shape of one body (for a rigid body, one child of its
// compound, and shape_index -1 on the rigid body itself).
struct ShapeRef {
	PhysicsBodyData *body = nullptr;
	int32_t shape_index = 0;
	godot::Shape3D *shape = nullptr;
	godot::Transform3D local;
	// The shape's global transform, orthonormal.
	godot::Transform3D world;
	// What world became in Bullet's terms when the body was last placed; valid while the body's
	// placed_known is.
	btTransform placed = btTransform::getIdentity();
	std::unique_ptr<btCollisionObject> object;
	// A trimesh's answers to recent sweeps, made when first swept; they go with the object.
	std::unique_ptr<SweepAnswers> sweeps;
};

struct PhysicsBodyData {
	PhysicsSpace *space = nullptr;
	godot::CollisionObject3D *node = nullptr;
	BodyKind kind = BODY_STATIC;
	std::vector<std::unique_ptr<ShapeRef>> shapes;
	// Rigid bodies only.
	std::unique_ptr<btRigidBody> rigid;
	std::unique_ptr<btCompoundShape> compound;
	ShapeRef rigid_ref;
	bool in_world = false;
	// The node's global transform as last placed, bit for bit, and its orthonormal form: a body placed
	// again where it stands (a move of a parent that lands it in the same place, a second setter that
	// changes nothing) repeats none of the arithmetic, only the world's own bookkeeping. Valid while
	// placed_known is; whatever writes the shapes' world otherwise clears it.
	godot::Transform3D placed_from;
	godot::Transform3D placed_global;
	bool placed_known = false;
};

struct RayHit {
	godot::Vector3 position;
	godot::Vector3 normal;
	PhysicsBodyData *body = nullptr;
	int32_t shape = 0;
	int32_t face = -1;
};

struct ContactPoint {
	godot::Vector3 point_on_other;
	godot::Vector3 normal; // from the other object towards the body
	real_t distance = 0.0; // negative when penetrating
	PhysicsBodyData *other = nullptr;
	int32_t shape = 0;
};

class PhysicsSpace {
public:
	PhysicsSpace();
	~PhysicsSpace();
	PhysicsSpace(const PhysicsSpace &) = delete;
	PhysicsSpace &operator=(const PhysicsSpace &) = delete;

	PhysicsBodyData *add_body(godot::CollisionObject3D *p_node, BodyKind p_kind);
	void remove_body(PhysicsBodyData *p_body);
	// Rebuilds the Bullet objects from the node's CollisionShape3D children.
	void rebuild_shapes(PhysicsBodyData *p_body);
	// Places the body's objects at its node's global transform.
	void update_transform(PhysicsBodyData *p_body);
	void update_rigid_params(PhysicsBodyData *p_body);

	bool intersect_ray(const godot::Vector3 &p_from, const godot::Vector3 &p_to, uint32_t p_mask, const std::vector<uint64_t> &p_exclude, bool p_hit_from_inside, bool p_hit_back_faces, RayHit &r_hit);

	// Contacts of the body's enabled shapes placed at p_transform with everything its mask sees, closer than p_margin.
	void body_contacts(PhysicsBodyData *p_body, const godot::Transform3D &p_transform, real_t p_margin, std::vector<ContactPoint> &r_contacts);
	// Sweeps the body's convex shapes from p_transform along p_motion; the earliest hit.
	bool body_sweep(PhysicsBodyData *p_body, const godot::Transform3D &p_transform, const godot::Vector3 &p_motion, real_t &r_fraction, ContactPoint &r_hit);

	// Copies the last step's rigid body states into their nodes.
	void sync_rigid_states();
	void step(double p_delta);

	btDiscreteDynamicsWorld *world() const { return _world.get(); }
	RayBroadphase *broadphase() const { return _broadphase.get(); }

	static bool objects_interact(const PhysicsBodyData *p_a, const PhysicsBodyData *p_b);

private:
	std::unique_ptr<btOverlapFilterCallback> _filter;
	std::unique_ptr<btDefaultCollisionConfiguration> _configuration;
	std::unique_ptr<btCollisionDispatcher> _dispatcher;
	std::unique_ptr<RayBroadphase> _broadphase;
	std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
	std::unique_ptr<btDiscreteDynamicsWorld> _world;
	std::vector<PhysicsBodyData *> _bodies;
	std::vector<PhysicsBodyData *> _rigid_bodies;
	// The world's objects but the static bodies', which the step walks instead of all of them.
	std::vector<btCollisionObject *> _movable;

	// The project's default dampings as last read, and the settings' change count then.
	real_t _default_linear_damp = 0;
	real_t _default_angular_damp = 0;
	uint64_t _damp_changes = 0;
	bool _damp_known = false;

	void _clear_shapes(PhysicsBodyData *p_body);
	void _forget_movable(btCollisionObject *p_object);
};

// The space of the tree's world, or null.
PhysicsSpace *tree_space(godot::SceneTree *p_tree);

// Waits for the trimesh triangle trees still being built beside other work; anything that reads a
// space's shapes calls it first.
void finish_trimesh_builds();

} // namespace standin
