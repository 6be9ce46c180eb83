#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/concave_polygon_shape3d.hpp>
#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/physics_direct_space_state3d.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/static_body3d.hpp>
#include <godot_cpp/classes/viewport.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/classes/world3d.hpp>

#include "servers/physics/physics_space.hpp"
#include "servers/physics/physics_tick.hpp"

#include <atomic>
#include <unordered_map>

namespace godot {

namespace {

std::atomic<uint64_t> next_space_rid{ 1ull << 40 };

// Worlds by the instance id of the viewport that owns them. Never destroyed at exit, so no world outlives
// the object database; a world whose viewport is gone is dropped at the next lookup.
std::unordered_map<uint64_t, Ref<World3D>> &worlds() {
	static auto *map = new std::unordered_map<uint64_t, Ref<World3D>>();
	return *map;
}

} // namespace

// --- World3D

World3D::World3D()
		: _space(new standin::PhysicsSpace()), _space_rid(RID::from_uint64(next_space_rid.fetch_add(1))) {
	_space_state = memnew(PhysicsDirectSpaceState3D);
	_space_state->_standin_set_space(_space);
}

World3D::~World3D() {
	memdelete(_space_state);
	delete _space;
}

PhysicsDirectSpaceState3D *World3D::get_direct_space_state() {
	return _space_state;
}

void World3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_space"), &World3D::get_space);
	ClassDB::bind_method(D_METHOD("get_direct_space_state"), &World3D::get_direct_space_state);
}

Ref<World3D> Viewport::get_world_3d() const {
	const Viewport *owner = this;
	for (Node *n = get_parent(); n; n = n->get_parent()) {
		if (const Viewport *vp = Object::cast_to<Viewport>(n)) {
			owner = vp;
		}
	}
	std::unordered_map<uint64_t, Ref<World3D>> &map = worlds();
	for (auto it = map.begin(); it != map.end();) {
		it = ObjectDB::get_instance(it->first) ? std::next(it) : map.erase(it);
	}
	Ref<World3D> &world = map[owner->get_instance_id()];
	if (world.is_null()) {
		world.instantiate();
	}
	return world;
}

Ref<World3D> Node3D::get_world_3d() const {
	if (!is_inside_tree()) {
		return Ref<World3D>();
	}
	Viewport *vp = get_viewport();
	return vp ? vp->get_world_3d() : Ref<World3D>();
}

// --- Ray queries

Ref<PhysicsRayQueryParameters3D> PhysicsRayQueryParameters3D::create(const Vector3 &p_from, const Vector3 &p_to, uint32_t p_collision_mask, const TypedArray<RID> &p_exclude) {
	Ref<PhysicsRayQueryParameters3D> params;
	params.instantiate();
	params->set_from(p_from);
	params->set_to(p_to);
	params->set_collision_mask(p_collision_mask);
	params->set_exclude(p_exclude);
	return params;
}

void PhysicsRayQueryParameters3D::_bind_methods() {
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
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "from"), "set_from", "get_from");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "to"), "set_to", "get_to");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "collision_mask"), "set_collision_mask", "get_collision_mask");
	ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "exclude"), "set_exclude", "get_exclude");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "collide_with_bodies"), "set_collide_with_bodies", "is_collide_with_bodies_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "collide_with_areas"), "set_collide_with_areas", "is_collide_with_areas_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "hit_from_inside"), "set_hit_from_inside", "is_hit_from_inside_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "hit_back_faces"), "set_hit_back_faces", "is_hit_back_faces_enabled");
}

Dictionary PhysicsDirectSpaceState3D::intersect_ray(const Ref<PhysicsRayQueryParameters3D> &p_parameters) {
	Dictionary result;
	ERR_FAIL_COND_V(p_parameters.is_null(), result);
	if (!_space || !p_parameters->is_collide_with_bodies_enabled()) {
		return result;
	}
	std::vector<uint64_t> exclude;
	const TypedArray<RID> list = p_parameters->get_exclude();
	for (int64_t i = 0; i < list.size(); i++) {
		exclude.push_back(RID(list[i]).get_id());
	}
	standin::RayHit hit;
	if (!_space->intersect_ray(p_parameters->get_from(), p_parameters->get_to(), p_parameters->get_collision_mask(), exclude, p_parameters->is_hit_from_inside_enabled(), p_parameters->is_hit_back_faces_enabled(), hit)) {
		return result;
	}
	// Text keys, as the engine's own; made once, as a ray is cast many times a frame.
	static const Variant position("position"), normal("normal"), collider("collider"), collider_id("collider_id"), rid("rid"), shape("shape"), face_index("face_index");
	result._standin_reserve(7);
	result._standin_append_new(position, hit.position);
	result._standin_append_new(normal, hit.normal);
	result._standin_append_new(collider, static_cast<Object *>(hit.body->node));
	result._standin_append_new(collider_id, int64_t(hit.body->node->get_instance_id()));
	result._standin_append_new(rid, hit.body->node->get_rid());
	result._standin_append_new(shape, hit.shape);
	result._standin_append_new(face_index, hit.face);
	return result;
}

void PhysicsDirectSpaceState3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("intersect_ray", "parameters"), &PhysicsDirectSpaceState3D::intersect_ray);
}

// --- Trimesh collision from meshes

Ref<ConcavePolygonShape3D> Mesh::create_trimesh_shape() const {
	const PackedVector3Array faces = get_faces();
	if (faces.size() == 0) {
		return Ref<ConcavePolygonShape3D>();
	}
	Ref<ConcavePolygonShape3D> shape;
	shape.instantiate();
	shape->set_faces(faces);
	return shape;
}

void MeshInstance3D::create_trimesh_collision() {
	if (_mesh.is_null()) {
		return;
	}
	Ref<ConcavePolygonShape3D> shape = _mesh->create_trimesh_shape();
	if (shape.is_null()) {
		return;
	}
	StaticBody3D *body = memnew(StaticBody3D);
	body->set_name(String(get_name()) + "_col");
	CollisionShape3D *cs = memnew(CollisionShape3D);
	cs->set_shape(shape);
	body->add_child(cs, true);
	add_child(body, true);
	if (get_owner()) {
		body->set_owner(get_owner());
		cs->set_owner(get_owner());
	}
}

} // namespace godot

namespace standin {

void physics_sync_states(godot::SceneTree *p_tree) {
	if (PhysicsSpace *space = tree_space(p_tree)) {
		space->sync_rigid_states();
	}
}

void physics_server_step(godot::SceneTree *p_tree, double p_delta) {
	if (!p_tree || p_tree->is_paused() || godot::Engine::get_singleton()->is_editor_hint()) {
		return;
	}
	if (PhysicsSpace *space = tree_space(p_tree)) {
		space->step(p_delta);
	}
}

} // namespace standin
