/*
 * Describes one ray for PhysicsDirectSpaceState3D::intersect_ray(): its two end points, what it
 * may hit and what it skips. Callers fill it through create() or the setters and then pass it to
 * the query.
 */
#pragma once

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/typed_array.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

class PhysicsRayQueryParameters3D : public RefCounted {
	GDCLASS(PhysicsRayQueryParameters3D, RefCounted)

	Vector3 _from;
	// An end point, not a direction: a ray going 5 units down from (0, 2, 0) ends at (0, -3, 0).
	Vector3 _to;
	// One bit per collision layer, with all 32 set by default. A mask of 5, binary 101, selects
	// layers 1 and 3.
	uint32_t _collision_mask = 0xFFFFFFFF;
	TypedArray<RID> _exclude;
	// With these two defaults a ray looks for bodies and ignores areas until areas are switched
	// on.
	bool _collide_with_bodies = true;
	bool _collide_with_areas = false;
	bool _hit_from_inside = false;
	bool _hit_back_faces = true;

protected:
	static void _bind_methods();

public:
	// Takes no flags, so change those through the setters on the returned object before running
	// the query.
	static Ref<PhysicsRayQueryParameters3D> create(const Vector3 &p_from, const Vector3 &p_to, uint32_t p_collision_mask = 0xFFFFFFFF, const TypedArray<RID> &p_exclude = TypedArray<RID>());

	void set_from(const Vector3 &p_from) { _from = p_from; }
	Vector3 get_from() const { return _from; }
	void set_to(const Vector3 &p_to) { _to = p_to; }
	Vector3 get_to() const { return _to; }
	void set_collision_mask(uint32_t p_mask) { _collision_mask = p_mask; }
	uint32_t get_collision_mask() const { return _collision_mask; }
	void set_exclude(const TypedArray<RID> &p_exclude) { _exclude = p_exclude; }
	TypedArray<RID> get_exclude() const { return _exclude; }
	void set_collide_with_bodies(bool p_enable) { _collide_with_bodies = p_enable; }
	bool is_collide_with_bodies_enabled() const { return _collide_with_bodies; }
	void set_collide_with_areas(bool p_enable) { _collide_with_areas = p_enable; }
	bool is_collide_with_areas_enabled() const { return _collide_with_areas; }
	void set_hit_from_inside(bool p_enable) { _hit_from_inside = p_enable; }
	bool is_hit_from_inside_enabled() const { return _hit_from_inside; }
	void set_hit_back_faces(bool p_enable) { _hit_back_faces = p_enable; }
	bool is_hit_back_faces_enabled() const { return _hit_back_faces; }
};

} // namespace godot
