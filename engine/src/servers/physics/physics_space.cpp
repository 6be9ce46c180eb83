#include "servers/physics/physics_space.hpp"

#include <godot_cpp/classes/animatable_body3d.hpp>
#include <godot_cpp/classes/concave_polygon_shape3d.hpp>
#include <godot_cpp/classes/physics_material.hpp>
#include <godot_cpp/classes/project_settings.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/shape3d.hpp>
#include <godot_cpp/classes/static_body3d.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/classes/world3d.hpp>

#include "core/io/project_settings_loader.hpp"
#include "servers/physics/bullet_convert.hpp"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

using namespace godot;

namespace standin {

namespace {

ShapeRef *ref_of(const btCollisionObject *p_object) {
	return p_object ? static_cast<ShapeRef *>(p_object->getUserPointer()) : nullptr;
}

void material_of(const PhysicsBodyData *p_body, real_t &r_friction, real_t &r_bounce) {
	Ref<PhysicsMaterial> material;
	if (const RigidBody3D *rigid = Object::cast_to<RigidBody3D>(p_body->node)) {
		material = rigid->get_physics_material_override();
	} else if (const StaticBody3D *body = Object::cast_to<StaticBody3D>(p_body->node)) {
		material = body->get_physics_material_override();
	}
	r_friction = 1.0;
	r_bounce = 0.0;
	if (material.is_valid()) {
		// As the engine computes them: a rough friction and an absorbent bounce count negative, so they win.
		r_friction = material->is_rough() ? -material->get_friction() : material->get_friction();
		r_bounce = material->is_absorbent() ? -material->get_bounce() : material->get_bounce();
	}
}

bool is_trimesh_triangle(const btCollisionObjectWrapper *p_wrapper) {
	return p_wrapper->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE && p_wrapper->getCollisionObject()->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE;
}

// The point as seen from its other body.
void swap_sides(btManifoldPoint &r_point) {
	std::swap(r_point.m_localPointA, r_point.m_localPointB);
	std::swap(r_point.m_positionWorldOnA, r_point.m_positionWorldOnB);
	r_point.m_normalWorldOnB = -r_point.m_normalWorldOnB;
}

// A contact near an edge the triangle shares with a neighbour in its plane (or in a fold that bulges
// towards the body) takes the triangle's own normal, as on one smooth surface: the edges inside the
// ground are no steps for a ball to trip over. Bullet mends the normal of the triangle on the point's B
// side, but leaves the points where the edge was touched, off the body's lowest point: a ball rolling on
// would later find its own turned point sunk below them and be pushed up. So the body's point is taken
// again where it comes nearest the triangle's plane, and the triangle's point on the plane below it.
void smooth_inner_edge(btManifoldPoint &r_point, const btCollisionObjectWrapper *p_triangle, const btCollisionObjectWrapper *p_other, int p_part, int p_index) {
	const btVector3 touched = r_point.m_normalWorldOnB;
	btAdjustInternalEdgeContacts(r_point, p_triangle, p_other, p_part, p_index);
	const btVector3 &normal = r_point.m_normalWorldOnB;
	if (normal == touched || !p_other->getCollisionShape()->isConvex()) {
		return;
	}
	const btTriangleShape *triangle = static_cast<const btTriangleShape *>(p_triangle->getCollisionShape());
	btVector3 face;
	triangle->calcNormal(face);
	const btTransform &ground = p_triangle->getWorldTransform();
	if (btFabs((ground.getBasis() * face).dot(normal)) < btScalar(0.9999)) {
		return;
	}
	const btTransform &shape = p_other->getWorldTransform();
	const btConvexShape *convex = static_cast<const btConvexShape *>(p_other->getCollisionShape());
	const btVector3 lowest = shape * convex->localGetSupportingVertex(shape.getBasis().transpose() * -normal);
	r_point.m_distance1 = (lowest - ground * triangle->m_vertices1[0]).dot(normal);
	r_point.m_positionWorldOnA = lowest;
	r_point.m_positionWorldOnB = lowest - normal * r_point.m_distance1;
	r_point.m_localPointA = p_other->getCollisionObject()->getWorldTransform().invXform(r_point.m_positionWorldOnA);
	r_point.m_localPointB = p_triangle->getCollisionObject()->getWorldTransform().invXform(r_point.m_positionWorldOnB);
}

void smooth_inner_edges(btManifoldPoint &r_point, const btCollisionObjectWrapper *p_a, int p_part_a, int p_index_a, const btCollisionObjectWrapper *p_b, int p_part_b, int p_index_b) {
	if (is_trimesh_triangle(p_b)) {
		smooth_inner_edge(r_point, p_b, p_a, p_part_b, p_index_b);
	} else if (is_trimesh_triangle(p_a)) {
		swap_sides(r_point);
		smooth_inner_edge(r_point, p_a, p_b, p_part_a, p_index_a);
		swap_sides(r_point);
	}
}

bool contact_added(btManifoldPoint &r_point, const btCollisionObjectWrapper *p_a, int p_part_a, int p_index_a, const btCollisionObjectWrapper *p_b, int p_part_b, int p_index_b) {
	const ShapeRef *a = ref_of(p_a->getCollisionObject());
	const ShapeRef *b = ref_of(p_b->getCollisionObject());
	if (!a || !b) {
		return false;
	}
	smooth_inner_edges(r_point, p_a, p_part_a, p_index_a, p_b, p_part_b, p_index_b);
	real_t fa, ba, fb, bb;
	material_of(a->body, fa, ba);
	material_of(b->body, fb, bb);
	r_point.m_combinedFriction = std::fabs(std::min(fa, fb));
	r_point.m_combinedRestitution = std::clamp(ba + bb, real_t(0), real_t(1));
	return true;
}

struct OverlapFilter : public btOverlapFilterCallback {
	bool needBroadphaseCollision(btBroadphaseProxy *p_a, btBroadphaseProxy *p_b) const override {
		const ShapeRef *a = ref_of(static_cast<btCollisionObject *>(p_a->m_clientObject));
		const ShapeRef *b = ref_of(static_cast<btCollisionObject *>(p_b->m_clientObject));
		if (!a || !b) {
			return false;
		}
		// The step only moves rigid bodies; everything else is placed by its node.
		if (a->body->kind != BODY_RIGID && b->body->kind != BODY_RIGID) {
			return false;
		}
		return PhysicsSpace::objects_interact(a->body, b->body);
	}
};

// Layers and masks may change between steps; pairs found earlier are checked again every step.
void near_callback(btBroadphasePair &r_pair, btCollisionDispatcher &r_dispatcher, const btDispatcherInfo &p_info) {
	const ShapeRef *a = ref_of(static_cast<btCollisionObject *>(r_pair.m_pProxy0->m_clientObject));
	const ShapeRef *b = ref_of(static_cast<btCollisionObject *>(r_pair.m_pProxy1->m_clientObject));
	if (!a || !b || !PhysicsSpace::objects_interact(a->body, b->body)) {
		return;
	}
	btCollisionDispatcher::defaultNearCallback(r_pair, r_dispatcher, p_info);
}

// The radius of the largest sphere about the compound's origin that one of its children holds whole; 0
// when none holds the origin.
btScalar inner_radius(const btCompoundShape &p_compound) {
	btScalar best = 0;
	for (int i = 0; i < p_compound.getNumChildShapes(); i++) {
		const btCollisionShape *child = p_compound.getChildShape(i);
		btScalar own = 0;
		switch (child->getShapeType()) {
			case SPHERE_SHAPE_PROXYTYPE:
				own = static_cast<const btSphereShape *>(child)->getRadius();
				break;
			case CAPSULE_SHAPE_PROXYTYPE:
				own = static_cast<const btCapsuleShape *>(child)->getRadius();
				break;
			case BOX_SHAPE_PROXYTYPE: {
				const btVector3 half = static_cast<const btBoxShape *>(child)->getHalfExtentsWithMargin();
				own = half[half.minAxis()];
				break;
			}
			case CYLINDER_SHAPE_PROXYTYPE: {
				// Along Y: its radius in x and z, half its height in y.
				const btVector3 half = static_cast<const btCylinderShape *>(child)->getHalfExtentsWithMargin();
				own = half[half.minAxis()];
				break;
			}
			default:
				break;
		}
		best = std::max(best, own - p_compound.getChildTransform(i).getOrigin().length());
	}
	return best;
}

bool sees(const PhysicsBodyData *p_self, const PhysicsBodyData *p_other) {
	return p_other != p_self && (p_self->node->get_collision_mask() & p_other->node->get_collision_layer()) != 0;
}

// The objects that can move, in the order the world holds them; its swaps on removal reorder them.
std::vector<btCollisionObject *> &in_world_order(std::vector<btCollisionObject *> &r_objects) {
	auto earlier = [](const btCollisionObject *p_a, const btCollisionObject *p_b) { return p_a->getWorldArrayIndex() < p_b->getWorldArrayIndex(); };
	if (!std::is_sorted(r_objects.begin(), r_objects.end(), earlier)) {
		std::sort(r_objects.begin(), r_objects.end(), earlier);
	}
	return r_objects;
}

// A static body's objects sleep for good: nothing wakes a static object. Bullet's islands still visit
// every object of the world at each step, only to mark the static ones out of all islands, which they
// already are; these walk the objects that can move alone, in the world's order, and so number and
// join the islands exactly as Bullet does.
class MovableIslands : public btSimulationIslandManager {
	std::vector<btCollisionObject *> &_movable;

public:
	explicit MovableIslands(std::vector<btCollisionObject *> &r_movable)
			: _movable(r_movable) {}

	void updateActivationState(btCollisionWorld *p_world, btDispatcher *p_dispatcher) override {
		int index = 0;
		for (btCollisionObject *object : in_world_order(_movable)) {
			if (!object->isStaticOrKinematicObject()) {
				object->setIslandTag(index++);
			}
			object->setCompanionId(-1);
			object->setHitFraction(1);
		}
		initUnionFind(index);
		findUnions(p_dispatcher, p_world);
	}

	void storeIslandActivationState(btCollisionWorld *) override {
		int index = 0;
		for (btCollisionObject *object : in_world_order(_movable)) {
			if (!object->isStaticOrKinematicObject()) {
				object->setIslandTag(getUnionFind().find(index));
				getUnionFind().getElement(index).m_sz = object->getWorldArrayIndex();
				object->setCompanionId(-1);
				index++;
			} else {
				object->setIslandTag(-1);
				object->setCompanionId(-2);
			}
		}
	}
};

// The same for the step's other walks over every object: the bounds of the awake ones and the
// kinematic state of the kinematic rigid bodies. The scenery's thousand bodies cost nothing per step.
class MovableWorld : public btDiscreteDynamicsWorld {
	std::vector<btCollisionObject *> &_movable;

public:
	MovableWorld(btDispatcher *p_dispatcher, btBroadphaseInterface *p_broadphase, btConstraintSolver *p_solver, btCollisionConfiguration *p_configuration, std::vector<btCollisionObject *> &r_movable)
			: btDiscreteDynamicsWorld(p_dispatcher, p_broadphase, p_solver, p_configuration), _movable(r_movable) {
		m_islandManager->~btSimulationIslandManager();
		btAlignedFree(m_islandManager);
		m_islandManager = new (btAlignedAlloc(sizeof(MovableIslands), 16)) MovableIslands(r_movable);
	}

	void updateAabbs() override {
		for (btCollisionObject *object : in_world_order(_movable)) {
			if (m_forceUpdateAllAabbs || object->isActive()) {
				updateSingleAabb(object);
			}
		}
	}

protected:
	void saveKinematicState(btScalar p_step) override {
		for (btCollisionObject *object : in_world_order(_movable)) {
			btRigidBody *body = btRigidBody::upcast(object);
			if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject()) {
				body->saveKinematicState(p_step);
			}
		}
	}
};

} // namespace

bool PhysicsSpace::objects_interact(const PhysicsBodyData *p_a, const PhysicsBodyData *p_b) {
	if (p_a == p_b) {
		return false;
	}
	const uint32_t la = p_a->node->get_collision_layer();
	const uint32_t lb = p_b->node->get_collision_layer();
	return (la & p_b->node->get_collision_mask()) != 0 || (lb & p_a->node->get_collision_mask()) != 0;
}

PhysicsSpace::PhysicsSpace() {
	_configuration = std::make_unique<btDefaultCollisionConfiguration>();
	_dispatcher = std::make_unique<btCollisionDispatcher>(_configuration.get());
	_dispatcher->setNearCallback(near_callback);
	_broadphase = std::make_unique<RayBroadphase>();
	_solver = std::make_unique<btSequentialImpulseConstraintSolver>();
	_world = std::make_unique<MovableWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(), _configuration.get(), _movable);
	_filter = std::make_unique<OverlapFilter>();
	_world->getPairCache()->setOverlapFilterCallback(_filter.get());
	_world->setGravity(btVector3(0, 0, 0));
	// A step refreshes the bounds of the active objects only: static bodies sleep (below) and are
	// refreshed where they are moved.
	_world->setForceUpdateAllAabbs(false);
	gContactAddedCallback = contact_added;
	// The engine puts a body to sleep after half a second of rest.
	gDeactivationTime = btScalar(0.5);
}

PhysicsSpace::~PhysicsSpace() {
	std::vector<PhysicsBodyData *> bodies = _bodies;
	for (PhysicsBodyData *b : bodies) {
		b->node->_standin_space_gone();
		_clear_shapes(b);
		delete b;
	}
}

PhysicsBodyData *PhysicsSpace::add_body(CollisionObject3D *p_node, BodyKind p_kind) {
	PhysicsBodyData *body = new PhysicsBodyData();
	body->space = this;
	body->node = p_node;
	body->kind = p_kind;
	_bodies.push_back(body);
	if (p_kind == BODY_RIGID) {
		_rigid_bodies.push_back(body);
	}
	rebuild_shapes(body);
	return body;
}

void PhysicsSpace::remove_body(PhysicsBodyData *p_body) {
	if (!p_body) {
		return;
	}
	_clear_shapes(p_body);
	_bodies.erase(std::remove(_bodies.begin(), _bodies.end(), p_body), _bodies.end());
	_rigid_bodies.erase(std::remove(_rigid_bodies.begin(), _rigid_bodies.end(), p_body), _rigid_bodies.end());
	delete p_body;
}

void PhysicsSpace::_clear_shapes(PhysicsBodyData *p_body) {
	if (p_body->rigid) {
		if (p_body->in_world) {
			_world->removeRigidBody(p_body->rigid.get());
			_forget_movable(p_body->rigid.get());
		}
	}
	for (std::unique_ptr<ShapeRef> &s : p_body->shapes) {
		if (s->object) {
			_world->removeCollisionObject(s->object.get());
			if (p_body->kind != BODY_STATIC) {
				_forget_movable(s->object.get());
			}
		}
	}
	p_body->in_world = false;
	p_body->shapes.clear();
	p_body->rigid.reset();
	p_body->compound.reset();
}

void PhysicsSpace::_forget_movable(btCollisionObject *p_object) {
	_movable.erase(std::remove(_movable.begin(), _movable.end(), p_object), _movable.end());
}

void PhysicsSpace::rebuild_shapes(PhysicsBodyData *p_body) {
	// Keep a rigid body's motion across the rebuild.
	btTransform rigid_transform = btTransform::getIdentity();
	btVector3 linear(0, 0, 0), angular(0, 0, 0);
	const bool had_rigid = bool(p_body->rigid);
	if (had_rigid) {
		rigid_transform = p_body->rigid->getWorldTransform();
		linear = p_body->rigid->getLinearVelocity();
		angular = p_body->rigid->getAngularVelocity();
	}
	_clear_shapes(p_body);

	CollisionObject3D *node = p_body->node;
	const Transform3D global = node->get_global_transform().orthonormalized();
	p_body->placed_known = false;
	int32_t index = 0;
	for (int32_t i = 0; i < node->get_child_count(true); i++) {
		CollisionShape3D *cs = Object::cast_to<CollisionShape3D>(node->get_child(i, true));
		if (!cs || !cs->_standin_is_attached() || cs->get_shape().is_null()) {
			continue;
		}
		const int32_t shape_index = index++;
		if (cs->is_disabled()) {
			continue;
		}
		Shape3D *shape = cs->get_shape().ptr();
		btCollisionShape *bt = shape->_standin_get_bt_shape();
		if (!bt) {
			continue;
		}
		std::unique_ptr<ShapeRef> ref = std::make_unique<ShapeRef>();
		ref->body = p_body;
		ref->shape_index = shape_index;
		ref->shape = shape;
		ref->local = cs->get_transform().orthonormalized();
		ref->world = global * ref->local;
		if (p_body->kind != BODY_RIGID) {
			ref->object = std::make_unique<btCollisionObject>();
			ref->object->setCollisionShape(bt);
			ref->object->setUserPointer(ref.get());
			ref->object->setWorldTransform(to_bt(ref->world));
			if (p_body->kind == BODY_STATIC) {
				ref->object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
				ref->object->setActivationState(ISLAND_SLEEPING);
			} else {
				ref->object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
				ref->object->setActivationState(DISABLE_DEACTIVATION);
			}
			_world->addCollisionObject(ref->object.get(), btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
			if (p_body->kind != BODY_STATIC) {
				_movable.push_back(ref->object.get());
			}
		}
		p_body->shapes.push_back(std::move(ref));
	}

	if (p_body->kind == BODY_RIGID) {
		p_body->compound = std::make_unique<btCompoundShape>();
		for (std::unique_ptr<ShapeRef> &s : p_body->shapes) {
			if (!s->shape->_standin_is_concave()) {
				p_body->compound->addChildShape(to_bt(s->local), s->shape->_standin_get_bt_shape());
			}
		}
		p_body->rigid_ref.body = p_body;
		p_body->rigid_ref.shape_index = 0;
		// Bullet sweeps only convex bodies for continuous collision, and a compound is not convex: a body
		// of one centred shape (the soccer ball) moves as that shape itself.
		btCollisionShape *body_shape = p_body->compound.get();
		if (p_body->compound->getNumChildShapes() == 1 && p_body->compound->getChildTransform(0) == btTransform::getIdentity()) {
			body_shape = p_body->compound->getChildShape(0);
		}
		btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, body_shape);
		p_body->rigid = std::make_unique<btRigidBody>(info);
		p_body->rigid->setUserPointer(&p_body->rigid_ref);
		p_body->rigid->setCollisionFlags(p_body->rigid->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
		p_body->rigid->setWorldTransform(had_rigid ? rigid_transform : to_bt(global));
		p_body->rigid->setLinearVelocity(had_rigid ? linear : to_bt(static_cast<RigidBody3D *>(node)->get_linear_velocity()));
		p_body->rigid->setAngularVelocity(had_rigid ? angular : to_bt(static_cast<RigidBody3D *>(node)->get_angular_velocity()));
		update_rigid_params(p_body);
	}
	p_body->in_world = true;
}

void PhysicsSpace::update_rigid_params(PhysicsBodyData *p_body) {
	btRigidBody *rb = p_body->rigid.get();
	if (!rb) {
		return;
	}
	RigidBody3D *node = static_cast<RigidBody3D *>(p_body->node);
	if (p_body->in_world) {
		_world->removeRigidBody(rb);
		_forget_movable(rb);
	}
	const bool frozen = node->is_freeze_enabled();
	const btScalar mass = frozen ? 0 : btScalar(std::max(real_t(node->get_mass()), real_t(0.001)));
	btVector3 inertia(0, 0, 0);
	if (!frozen) {
		// A single centred child gives its own inertia; the compound's box estimate is coarse.
		if (p_body->compound->getNumChildShapes() == 1) {
			p_body->compound->getChildShape(0)->calculateLocalInertia(mass, inertia);
		} else if (p_body->compound->getNumChildShapes() > 1) {
			p_body->compound->calculateLocalInertia(mass, inertia);
		}
		if (node->is_lock_rotation_enabled()) {
			inertia = btVector3(0, 0, 0);
		}
	}
	rb->setMassProps(mass, inertia);
	rb->updateInertiaTensor();
	int flags = rb->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
	if (frozen) {
		flags |= node->get_freeze_mode() == RigidBody3D::FREEZE_MODE_KINEMATIC ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
	}
	rb->setCollisionFlags(flags);
	rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
	rb->setDamping(0, 0);
	rb->setSleepingThresholds(btScalar(0.1), btScalar(8.0 * SIMD_PI / 180.0));
	if (node->is_using_continuous_collision_detection() && p_body->compound->getNumChildShapes() > 0) {
		// Bullet sweeps a sphere about the body's centre along each step's motion, and whatever that sphere
		// touches becomes a contact. It must lie inside the body: the bounding sphere reaches past the ball
		// into the ground it rolls on and catches the edges of the triangles ahead, throwing the ball up.
		const btScalar inner = inner_radius(*p_body->compound);
		btVector3 center;
		btScalar outer;
		p_body->compound->getBoundingSphere(center, outer);
		rb->setCcdMotionThreshold((inner > 0 ? inner : outer) * btScalar(0.5));
		rb->setCcdSweptSphereRadius(inner * btScalar(0.8));
	} else {
		rb->setCcdMotionThreshold(0);
	}
	if (!node->is_able_to_sleep()) {
		rb->forceActivationState(DISABLE_DEACTIVATION);
	} else if (rb->getActivationState() == DISABLE_DEACTIVATION) {
		rb->forceActivationState(ACTIVE_TAG);
	}
	_world->addRigidBody(rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
	_movable.push_back(rb);
	const double gravity = double(ProjectSettings::get_singleton()->get_setting("physics/3d/default_gravity", 9.8));
	const Variant dir_v = ProjectSettings::get_singleton()->get_setting("physics/3d/default_gravity_vector", Vector3(0, -1, 0));
	const Vector3 dir = dir_v.get_type() == Variant::VECTOR3 ? Vector3(dir_v) : Vector3(0, -1, 0);
	rb->setGravity(to_bt(dir * real_t(gravity * node->get_gravity_scale())));
	p_body->in_world = true;
}

void PhysicsSpace::update_transform(PhysicsBodyData *p_body) {
	const Transform3D raw = p_body->node->get_global_transform();
	const bool same = p_body->placed_known && std::memcmp(&raw, &p_body->placed_from, sizeof(raw)) == 0;
	if (!same) {
		p_body->placed_from = raw;
		p_body->placed_global = raw.orthonormalized();
		p_body->placed_known = true;
	}
	const Transform3D &global = p_body->placed_global;
	for (std::unique_ptr<ShapeRef> &s : p_body->shapes) {
		if (!same) {
			s->world = global * s->local;
			s->placed = to_bt(s->world);
		}
		if (s->object) {
			s->object->setWorldTransform(s->placed);
			_world->updateSingleAabb(s->object.get());
		}
	}
	if (p_body->rigid) {
		p_body->rigid->setWorldTransform(to_bt(global));
		p_body->rigid->setInterpolationWorldTransform(p_body->rigid->getWorldTransform());
		p_body->rigid->activate(true);
		_world->updateSingleAabb(p_body->rigid.get());
	}
}

// --- Rays

namespace {

struct RayCallback : public btCollisionWorld::RayResultCallback {
	Vector3 from;
	Vector3 to;
	uint32_t mask = 0;
	const std::vector<uint64_t> *exclude = nullptr;
	bool hit_from_inside = false;
	bool hit_back_faces = true;
	mutable bool found = false;
	mutable real_t best = 0.0;
	mutable RayHit hit;
	// Two hits at the same distance (or one at none): the first one met wins, so the order counts.
	mutable bool order_counts = false;

	void test(const ShapeRef &p_ref) const {
		const Transform3D inv = p_ref.world.affine_inverse();
		Vector3 point, normal;
		int32_t face = -1;
		if (!p_ref.shape->_standin_intersect_segment(inv.xform(from), inv.xform(to), hit_from_inside, point, normal, face)) {
			return;
		}
		const Vector3 dir = to - from;
		Vector3 wpoint = p_ref.world.xform(point);
		Vector3 wnormal = p_ref.world.basis.xform(normal).normalized();
		if (p_ref.shape->_standin_is_concave() && wnormal.dot(dir) > 0) {
			if (!hit_back_faces) {
				return;
			}
			wnormal = -wnormal;
		}
		const real_t d = (wpoint - from).length();
		if (found && !(d < best) && !(d > best)) {
			order_counts = true;
		}
		if (found && d >= best) {
			return;
		}
		found = true;
		best = d;
		hit.position = wpoint;
		hit.normal = wnormal;
		hit.body = p_ref.body;
		hit.shape = p_ref.shape_index;
		hit.face = face;
	}

	bool needsCollision(btBroadphaseProxy *p_proxy) const override {
		const ShapeRef *ref = ref_of(static_cast<btCollisionObject *>(p_proxy->m_clientObject));
		if (!ref || !ref->body) {
			return false;
		}
		const PhysicsBodyData *body = ref->body;
		if ((body->node->get_collision_layer() & mask) == 0) {
			return false;
		}
		const uint64_t rid = body->node->get_rid().get_id();
		if (exclude && std::find(exclude->begin(), exclude->end(), rid) != exclude->end()) {
			return false;
		}
		if (ref->object) {
			test(*ref);
		} else {
			for (const std::unique_ptr<ShapeRef> &s : body->shapes) {
				if (!s->shape->_standin_is_concave()) {
					test(*s);
				}
			}
		}
		// The test is done here; Bullet's own narrow phase is not wanted.
		return false;
	}
	btScalar addSingleResult(btCollisionWorld::LocalRayResult &, bool) override { return 1; }
};

} // namespace

bool PhysicsSpace::intersect_ray(const Vector3 &p_from, const Vector3 &p_to, uint32_t p_mask, const std::vector<uint64_t> &p_exclude, bool p_hit_from_inside, bool p_hit_back_faces, RayHit &r_hit) {
	finish_trimesh_builds();
	if (p_from.is_equal_approx(p_to)) {
		return false;
	}
	auto cast = [&](bool p_any_order) {
		RayCallback cb;
		cb.from = p_from;
		cb.to = p_to;
		cb.mask = p_mask;
		cb.exclude = &p_exclude;
		cb.hit_from_inside = p_hit_from_inside;
		cb.hit_back_faces = p_hit_back_faces;
		_broadphase->any_order_next = p_any_order;
		_world->rayTest(to_bt(p_from), to_bt(p_to), cb);
		return cb;
	};
	// The nearest hit is the same in whatever order the candidates come, unless two are as near.
	RayCallback cb = cast(true);
	if (cb.order_counts && _broadphase->filed_ray) {
		cb = cast(false);
	}
	if (!cb.found) {
		return false;
	}
	r_hit = cb.hit;
	return true;
}

// --- Contacts and sweeps for moving bodies

namespace {

struct ContactCallback : public btCollisionWorld::ContactResultCallback {
	const btCollisionObject *query = nullptr;
	const PhysicsBodyData *self = nullptr;
	std::vector<ContactPoint> *out = nullptr;
	btScalar threshold = 0;

	bool needsCollision(btBroadphaseProxy *p_proxy) const override {
		const ShapeRef *ref = ref_of(static_cast<btCollisionObject *>(p_proxy->m_clientObject));
		return ref && ref->body && sees(self, ref->body);
	}

	btScalar addSingleResult(btManifoldPoint &p_point, const btCollisionObjectWrapper *p_a, int, int p_index_a, const btCollisionObjectWrapper *p_b, int, int p_index_b) override {
		// Bullet hands over points up to its own breaking distance.
		if (p_point.getDistance() > threshold) {
			return 0;
		}
		const bool query_is_a = p_a->getCollisionObject() == query;
		const btCollisionObjectWrapper *other = query_is_a ? p_b : p_a;
		const ShapeRef *ref = ref_of(other->getCollisionObject());
		if (!ref) {
			return 0;
		}
		ContactPoint c;
		c.normal = from_bt(p_point.m_normalWorldOnB);
		if (!query_is_a) {
			c.normal = -c.normal;
		}
		c.point_on_other = from_bt(query_is_a ? p_point.getPositionWorldOnB() : p_point.getPositionWorldOnA());
		c.distance = p_point.getDistance();
		c.other = ref->body;
		c.shape = ref->shape_index;
		if (ref->object && ref->shape->_standin_is_concave()) {
			const Vector3 front = ref->shape->_standin_front_normal(query_is_a ? p_index_b : p_index_a);
			// One-sided faces only push towards their front.
			if (front != Vector3() && ref->world.basis.xform(front).dot(c.normal) <= 0) {
				return 0;
			}
		}
		out->push_back(c);
		return 0;
	}
};

// Hands every result of one object's sweep on to the sweep's own callback and keeps a copy of it, in
// the way Bullet's compound sweep passes on its children's: Bullet reads the closest fraction from here,
// which follows the callback's after each result.
struct SweepRecorder : public btCollisionWorld::ConvexResultCallback {
	btCollisionWorld::ConvexResultCallback &target;
	std::vector<SweepAnswer::Result> &results;

	SweepRecorder(btCollisionWorld::ConvexResultCallback &r_target, std::vector<SweepAnswer::Result> &r_results)
			: target(r_target), results(r_results) {
		m_closestHitFraction = r_target.m_closestHitFraction;
		m_collisionFilterGroup = r_target.m_collisionFilterGroup;
		m_collisionFilterMask = r_target.m_collisionFilterMask;
	}

	btScalar addSingleResult(btCollisionWorld::LocalConvexResult &r_result, bool p_normal_in_world) override {
		SweepAnswer::Result kept;
		kept.object = r_result.m_hitCollisionObject;
		kept.has_shape_info = r_result.m_localShapeInfo != nullptr;
		if (kept.has_shape_info) {
			kept.part = r_result.m_localShapeInfo->m_shapePart;
			kept.triangle = r_result.m_localShapeInfo->m_triangleIndex;
		}
		kept.normal = r_result.m_hitNormalLocal;
		kept.point = r_result.m_hitPointLocal;
		kept.fraction = r_result.m_hitFraction;
		kept.normal_in_world = p_normal_in_world;
		results.push_back(kept);
		const btScalar fraction = target.addSingleResult(r_result, p_normal_in_world);
		m_closestHitFraction = target.m_closestHitFraction;
		return fraction;
	}
};

void push_bits(std::vector<uint32_t> &r_key, const btScalar *p_values, size_t p_count) {
	for (size_t i = 0; i < p_count; i++) {
		uint32_t bits;
		std::memcpy(&bits, &p_values[i], sizeof(bits));
		r_key.push_back(bits);
	}
}

void push_bits(std::vector<uint32_t> &r_key, const btVector3 &p_v) {
	push_bits(r_key, p_v.m_floats, 3);
}

void push_bits(std::vector<uint32_t> &r_key, const btTransform &p_t) {
	for (int row = 0; row < 3; row++) {
		push_bits(r_key, p_t.getBasis()[row]);
	}
	push_bits(r_key, p_t.getOrigin());
}

void push_pointer(std::vector<uint32_t> &r_key, const void *p_pointer) {
	const uint64_t bits = uint64_t(reinterpret_cast<uintptr_t>(p_pointer));
	r_key.push_back(uint32_t(bits));
	r_key.push_back(uint32_t(bits >> 32));
}

// The shapes whose form their type, axis, extents, margin and scaling give whole; false for others.
bool push_cast_shape(std::vector<uint32_t> &r_key, const btConvexShape *p_shape) {
	int axis = -1;
	switch (p_shape->getShapeType()) {
		case SPHERE_SHAPE_PROXYTYPE:
		case BOX_SHAPE_PROXYTYPE:
			break;
		case CAPSULE_SHAPE_PROXYTYPE:
			axis = static_cast<const btCapsuleShape *>(p_shape)->getUpAxis();
			break;
		case CYLINDER_SHAPE_PROXYTYPE:
			axis = static_cast<const btCylinderShape *>(p_shape)->getUpAxis();
			break;
		default:
			return false;
	}
	const btConvexInternalShape *shape = static_cast<const btConvexInternalShape *>(p_shape);
	r_key.push_back(uint32_t(p_shape->getShapeType()));
	r_key.push_back(uint32_t(axis));
	push_bits(r_key, shape->getImplicitShapeDimensions());
	push_bits(r_key, shape->getLocalScaling());
	const btScalar margin = shape->getMargin();
	push_bits(r_key, &margin, 1);
	return true;
}

struct SweepCallback : public btCollisionWorld::ClosestConvexResultCallback {
	const PhysicsBodyData *self = nullptr;
	Vector3 motion;
	const ShapeRef *hit_ref = nullptr;
	const btConvexShape *cast = nullptr;
	btTransform cast_from;
	btTransform cast_to;

	SweepCallback(const btVector3 &p_from, const btVector3 &p_to)
			: ClosestConvexResultCallback(p_from, p_to) {}

	bool needsCollision(btBroadphaseProxy *p_proxy) const override {
		ShapeRef *ref = ref_of(static_cast<btCollisionObject *>(p_proxy->m_clientObject));
		if (!ref || !ref->body || !sees(self, ref->body)) {
			return false;
		}
		if (!ref->object || ref->object->getCollisionShape()->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE || !Object::cast_to<ConcavePolygonShape3D>(ref->shape)) {
			return true;
		}
		// The query Bullet makes next, made here so that its answer can be kept; Bullet is told to skip it.
		return !const_cast<SweepCallback *>(this)->sweep_trimesh(*ref);
	}

	// Bullet's sweep of one trimesh object into this callback, or the results it gave last time for the
	// same question, handed over again in order; false when the cast shape is not one that can be told apart.
	bool sweep_trimesh(ShapeRef &r_ref) {
		std::vector<uint32_t> key;
		// Room for the whole key (61 words), so a sweep allocates it once rather than at every doubling.
		key.reserve(64);
		if (!push_cast_shape(key, cast)) {
			return false;
		}
		const btCollisionObject *object = r_ref.object.get();
		push_pointer(key, object->getCollisionShape());
		push_bits(key, cast_from);
		push_bits(key, cast_to);
		push_bits(key, object->getWorldTransform());
		push_bits(key, &m_closestHitFraction, 1);
		// What addSingleResult reads besides its arguments.
		push_bits(key, to_bt(motion));
		for (int row = 0; row < 3; row++) {
			push_bits(key, to_bt(r_ref.world.basis.rows[row]));
		}
		key.push_back(static_cast<const ConcavePolygonShape3D *>(r_ref.shape)->is_backface_collision_enabled() ? 1 : 0);

		if (!r_ref.sweeps) {
			r_ref.sweeps = std::make_unique<SweepAnswers>();
		}
		SweepAnswers &kept = *r_ref.sweeps;
		for (size_t i = 0; i < kept.count; i++) {
			const SweepAnswer &answer = kept.answers[i];
			if (answer.key != key) {
				continue;
			}
			for (const SweepAnswer::Result &result : answer.results) {
				btCollisionWorld::LocalShapeInfo info;
				info.m_shapePart = result.part;
				info.m_triangleIndex = result.triangle;
				btCollisionWorld::LocalConvexResult again(result.object, result.has_shape_info ? &info : nullptr, result.normal, result.point, result.fraction);
				addSingleResult(again, result.normal_in_world);
			}
			return true;
		}

		SweepAnswer &answer = kept.answers[kept.next];
		kept.next = (kept.next + 1) % SweepAnswers::KEPT;
		kept.count = std::min(kept.count + 1, SweepAnswers::KEPT);
		answer.key = std::move(key);
		answer.results.clear();
		SweepRecorder recorder(*this, answer.results);
		btCollisionWorld::objectQuerySingle(cast, cast_from, cast_to, r_ref.object.get(), r_ref.object->getCollisionShape(), object->getWorldTransform(), recorder, 0);
		return true;
	}

	btScalar addSingleResult(btCollisionWorld::LocalConvexResult &r_result, bool p_normal_in_world) override {
		const ShapeRef *ref = ref_of(r_result.m_hitCollisionObject);
		if (!ref) {
			return 1;
		}
		Vector3 normal = from_bt(r_result.m_hitNormalLocal);
		if (!p_normal_in_world) {
			normal = from_bt(r_result.m_hitCollisionObject->getWorldTransform().getBasis() * r_result.m_hitNormalLocal);
		}
		// Moving away from a surface, or grazing along it, is no hit.
		if (normal.dot(motion.normalized()) > real_t(-0.001)) {
			return 1;
		}
		if (ref->object && ref->shape->_standin_is_concave() && r_result.m_localShapeInfo) {
			const Vector3 front = ref->shape->_standin_front_normal(r_result.m_localShapeInfo->m_triangleIndex);
			if (front != Vector3() && ref->world.basis.xform(front).dot(motion) >= 0) {
				return 1;
			}
		}
		const btScalar f = ClosestConvexResultCallback::addSingleResult(r_result, p_normal_in_world);
		m_hitNormalWorld = to_bt(normal);
		hit_ref = ref;
		return f;
	}
};

} // namespace

void PhysicsSpace::body_contacts(PhysicsBodyData *p_body, const Transform3D &p_transform, real_t p_margin, std::vector<ContactPoint> &r_contacts) {
	finish_trimesh_builds();
	const Transform3D global = p_transform.orthonormalized();
	for (const std::unique_ptr<ShapeRef> &s : p_body->shapes) {
		btCollisionObject probe;
		probe.setCollisionShape(s->shape->_standin_get_bt_shape());
		probe.setWorldTransform(to_bt(global * s->local));
		ContactCallback cb;
		cb.query = &probe;
		cb.self = p_body;
		cb.out = &r_contacts;
		cb.m_closestDistanceThreshold = p_margin;
		cb.threshold = p_margin;
		_world->contactTest(&probe, cb);
	}
}

bool PhysicsSpace::body_sweep(PhysicsBodyData *p_body, const Transform3D &p_transform, const Vector3 &p_motion, real_t &r_fraction, ContactPoint &r_hit) {
	finish_trimesh_builds();
	const Transform3D global = p_transform.orthonormalized();
	bool found = false;
	r_fraction = 1.0;
	for (const std::unique_ptr<ShapeRef> &s : p_body->shapes) {
		btCollisionShape *bt = s->shape->_standin_get_bt_shape();
		if (!bt || !bt->isConvex()) {
			continue;
		}
		const Transform3D from = global * s->local;
		Transform3D to = from;
		to.origin += p_motion;
		const btTransform bt_from = to_bt(from);
		const btTransform bt_to = to_bt(to);
		SweepCallback cb(bt_from.getOrigin(), bt_to.getOrigin());
		cb.self = p_body;
		cb.motion = p_motion;
		cb.cast = static_cast<btConvexShape *>(bt);
		cb.cast_from = bt_from;
		cb.cast_to = bt_to;
		_world->convexSweepTest(cb.cast, bt_from, bt_to, cb, 0);
		if (cb.hasHit() && cb.hit_ref && real_t(cb.m_closestHitFraction) < r_fraction) {
			found = true;
			r_fraction = real_t(cb.m_closestHitFraction);
			r_hit.normal = from_bt(cb.m_hitNormalWorld).normalized();
			r_hit.point_on_other = from_bt(cb.m_hitPointWorld);
			r_hit.distance = 0;
			r_hit.other = cb.hit_ref->body;
			r_hit.shape = cb.hit_ref->shape_index;
		}
	}
	return found;
}

// --- Stepping

void PhysicsSpace::sync_rigid_states() {
	for (PhysicsBodyData *b : _rigid_bodies) {
		if (!b->rigid) {
			continue;
		}
		const btRigidBody *rb = b->rigid.get();
		RigidBody3D *node = static_cast<RigidBody3D *>(b->node);
		node->_standin_set_state(from_bt(rb->getWorldTransform()), from_bt(rb->getLinearVelocity()), from_bt(rb->getAngularVelocity()), !rb->isActive());
		const Transform3D global = node->get_global_transform().orthonormalized();
		b->placed_known = false;
		for (std::unique_ptr<ShapeRef> &s : b->shapes) {
			s->world = global * s->local;
		}
	}
}

void PhysicsSpace::step(double p_delta) {
	finish_trimesh_builds();
	// Read again only when a setting has changed since they were last read.
	const uint64_t changes = project_settings_changes();
	if (!_damp_known || changes != _damp_changes) {
		ProjectSettings *ps = ProjectSettings::get_singleton();
		_default_linear_damp = real_t(double(ps->get_setting("physics/3d/default_linear_damp", 0.1)));
		_default_angular_damp = real_t(double(ps->get_setting("physics/3d/default_angular_damp", 0.1)));
		_damp_changes = changes;
		_damp_known = true;
	}
	const real_t default_linear = _default_linear_damp;
	const real_t default_angular = _default_angular_damp;
	for (PhysicsBodyData *b : _rigid_bodies) {
		btRigidBody *rb = b->rigid.get();
		if (!rb || !rb->isActive() || rb->isStaticOrKinematicObject()) {
			continue;
		}
		const RigidBody3D *node = static_cast<const RigidBody3D *>(b->node);
		const real_t linear = node->get_linear_damp() + (node->get_linear_damp_mode() == RigidBody3D::DAMP_MODE_COMBINE ? default_linear : real_t(0));
		const real_t angular = node->get_angular_damp() + (node->get_angular_damp_mode() == RigidBody3D::DAMP_MODE_COMBINE ? default_angular : real_t(0));
		// The engine's damping: v·(1 − dt·damp), before gravity is added.
		const btScalar lf = btScalar(std::max(0.0, 1.0 - p_delta * double(linear)));
		const btScalar af = btScalar(std::max(0.0, 1.0 - p_delta * double(angular)));
		rb->setLinearVelocity(rb->getLinearVelocity() * lf);
		rb->setAngularVelocity(rb->getAngularVelocity() * af);
	}
	_world->stepSimulation(btScalar(p_delta), 0, btScalar(p_delta));
}

PhysicsSpace *tree_space(SceneTree *p_tree) {
	if (!p_tree || !p_tree->get_root()) {
		return nullptr;
	}
	Ref<World3D> world = p_tree->get_root()->get_world_3d();
	return world.is_valid() ? world->_standin_space() : nullptr;
}

} // namespace standin
