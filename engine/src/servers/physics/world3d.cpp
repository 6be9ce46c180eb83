/*
 * Gives each World3D its own physics space and lets scripts cast rays into it. A world owns both
 * the space and the query object that points at it, and the two live and die together. A ray query
 * starts as a parameters object, is unpacked into plain values for the space, and comes back as a
 * dictionary. The two functions at the end look up a tree's space and drive it, one syncing rigid
 * body states and the other stepping the simulation.
 */
#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/physics_direct_space_state3d.hpp>
#include <godot_cpp/classes/physics_ray_query_parameters3d.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/world3d.hpp>

#include "servers/physics/physics_space.hpp"
#include "servers/physics/physics_tick.hpp"

#include <atomic>

namespace godot {

namespace {

// Ids count up from 2 to the 40th: fetch_add returns the value before adding, so the first world
// gets 1099511627776 and the second 1099511627777. Being atomic, the counter gives distinct ids
// even to worlds made on different threads.
std::atomic<uint64_t> next_space_rid{ 1ull << 40 };

} // namespace

// --- World3D

World3D::World3D()
		: _space(new standin::PhysicsSpace()), _space_rid(RID::from_uint64(next_space_rid.fetch_add(1))) {
	_space_state = memnew(PhysicsDirectSpaceState3D);
	_space_state->_standin_set_space(_space);
}

World3D::~World3D() {
	// The query object goes first because it holds a bare pointer to the space; in the other order
	// it would briefly point at freed memory.
	memdelete(_space_state);
	delete _space;
}

// The world keeps ownership: callers must not free the result or hold it past the world's
// destruction.
PhysicsDirectSpaceState3D *World3D::get_direct_space_state() {
	return _space_state;
}

void World3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_space"), &World3D::get_space);
	ClassDB::bind_method(D_METHOD("get_direct_space_state"), &World3D::get_direct_space_state);
}

// --- Ray queries

Ref<PhysicsRayQueryParameters3D> PhysicsRayQueryParameters3D::create(const Vector3 &p_from, const Vector3 &p_to, uint32_t p_collision_mask, const TypedArray<RID> &p_exclude) {
	// A new Ref is null, so instantiate must come before the setters. Just the four arguments are
	// set here; the switches for bodies, areas, inside hits and back faces keep the object's own
	// defaults.
	Ref<PhysicsRayQueryParameters3D> params;
	params.instantiate();
	params->set_from(p_from);
	params->set_to(p_to);
	params->set_collision_mask(p_collision_mask);
	params->set_exclude(p_exclude);
	return params;
}

void PhysicsRayQueryParameters3D::_bind_methods() {
	// Defaults fill parameters from the right, so these two belong to collision_mask and exclude.
	// 0xFFFFFFFF sets all 32 mask bits.
	ClassDB::bind_static_method("PhysicsRayQueryParameters3D", D_METHOD("create", "from", "to", "collision_mask", "exclude"), &PhysicsRayQueryParameters3D::create, DEFVAL(0xFFFFFFFF), DEFVAL(TypedArray<RID>()));
	ClassDB::bind_method(D_METHOD("set_from", "from"), &PhysicsRayQueryParameters3D::set_from);
	ClassDB::bind_method(D_METHOD("get_from"), &PhysicsRayQueryParameters3D::get_from);
	ClassDB::bind_method(D_METHOD("set_to", "to"), &PhysicsRayQueryParameters3D::set_to);
	ClassDB::bind_method(D_METHOD("get_to"), &PhysicsRayQueryParameters3D::get_to);
	ClassDB::bind_method(D_METHOD("set_collision_mask", "collision_mask"), &PhysicsRayQueryParameters3D::set_collision_mask);
	ClassDB::bind_method(D_METHOD("get_collision_mask"), &PhysicsRayQueryParameters3D::get_collision_mask);
	ClassDB::bind_method(D_METHOD("set_exclude", "exclude"), &PhysicsRayQueryParameters3D::set_exclude);
	ClassDB::bind_method(D_METHOD("get_exclude"), &PhysicsRayQueryParameters3D::get_exclude);
	ClassDB::bind_method(D_METHOD("set_collide_with_bodies", "enable"), &PhysicsRayQueryParameters3D::set_collide_with_bodies);
	ClassDB::bind_method(D_METHOD("is_collide_with_bodies_enabled"), &PhysicsRayQueryParameters3D::is_collide_with_bodies_enabled);
	ClassDB::bind_method(D_METHOD("set_collide_with_areas", "enable"), &PhysicsRayQueryParameters3D::set_collide_with_areas);
	ClassDB::bind_method(D_METHOD("is_collide_with_areas_enabled"), &PhysicsRayQueryParameters3D::is_collide_with_areas_enabled);
	ClassDB::bind_method(D_METHOD("set_hit_from_inside", "enable"), &PhysicsRayQueryParameters3D::set_hit_from_inside);
	ClassDB::bind_method(D_METHOD("is_hit_from_inside_enabled"), &PhysicsRayQueryParameters3D::is_hit_from_inside_enabled);
	ClassDB::bind_method(D_METHOD("set_hit_back_faces", "enable"), &PhysicsRayQueryParameters3D::set_hit_back_faces);
	ClassDB::bind_method(D_METHOD("is_hit_back_faces_enabled"), &PhysicsRayQueryParameters3D::is_hit_back_faces_enabled);
	// ADD_PROPERTY finds its accessors by name among the methods already bound, so these lines
	// must stay below the bind_method calls.
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "from"), "set_from", "get_from");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "to"), "set_to", "get_to");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "collision_mask"), "set_collision_mask", "get_collision_mask");
	ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "exclude"), "set_exclude", "get_exclude");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "collide_with_bodies"), "set_collide_with_bodies", "is_collide_with_bodies_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "collide_with_areas"), "set_collide_with_areas", "is_collide_with_areas_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "hit_from_inside"), "set_hit_from_inside", "is_hit_from_inside_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "hit_back_faces"), "set_hit_back_faces", "is_hit_back_faces_enabled");
}

// An empty dictionary means no hit, so callers test for emptiness before reading keys. Null
// parameters also give an empty one, but with an error logged, while a missing space or a query
// with bodies switched off returns it silently.
Dictionary PhysicsDirectSpaceState3D::intersect_ray(const Ref<PhysicsRayQueryParameters3D> &p_parameters) {
	Dictionary result;
	ERR_FAIL_COND_V(p_parameters.is_null(), result);
	if (!_space || !p_parameters->is_collide_with_bodies_enabled()) {
		return result;
	}
	std::vector<uint64_t> exclude;
	const TypedArray<RID> list = p_parameters->get_exclude();
	for (int64_t i = 0; i < list.size(); i++) {
		// The space takes raw 64-bit ids, so each Variant in the list is turned back into an RID
		// and unwrapped.
		exclude.push_back(RID(list[i]).get_id());
	}
	standin::RayHit hit;
	if (!_space->intersect_ray(p_parameters->get_from(), p_parameters->get_to(), p_parameters->get_collision_mask(), exclude, p_parameters->is_hit_from_inside_enabled(), p_parameters->is_hit_back_faces_enabled(), hit)) {
		return result;
	}
	// Text keys, as the engine's own; made once, as a ray is cast many times a frame.
	static const Variant position("position"), normal("normal"), collider("collider"), collider_id("collider_id"), rid("rid"), shape("shape"), face_index("face_index");
	// Seven is the number of keys appended below; keep the two in step when adding or removing
	// one.
	result._standin_reserve(7);
	result._standin_append_new(position, hit.position);
	result._standin_append_new(normal, hit.normal);
	result._standin_append_new(collider, static_cast<Object *>(hit.body->node));
	// Variant integers are signed 64-bit, hence the conversion from the unsigned instance id.
	result._standin_append_new(collider_id, int64_t(hit.body->node->get_instance_id()));
	result._standin_append_new(rid, hit.body->node->get_rid());
	result._standin_append_new(shape, hit.shape);
	result._standin_append_new(face_index, hit.face);
	return result;
}

void PhysicsDirectSpaceState3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("intersect_ray", "parameters"), &PhysicsDirectSpaceState3D::intersect_ray);
}

} // namespace godot

namespace standin {

// Unlike physics_server_step, this does not check for pause or the editor, so states are synced
// then too. A tree without a space is skipped.
void physics_sync_states(godot::SceneTree *p_tree) {
	if (PhysicsSpace *space = tree_space(p_tree)) {
		space->sync_rigid_states();
	}
}

// The null test must come first, as is_paused is called on the tree. While paused or in the editor
// the delta is dropped rather than saved up, so the simulation resumes without a catch-up step.
void physics_server_step(godot::SceneTree *p_tree, double p_delta) {
	if (!p_tree || p_tree->is_paused() || godot::Engine::get_singleton()->is_editor_hint()) {
		return;
	}
	if (PhysicsSpace *space = tree_space(p_tree)) {
		space->step(p_delta);
	}
}

} // namespace standin
