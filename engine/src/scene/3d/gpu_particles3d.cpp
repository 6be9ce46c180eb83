/*
 * Holds the settings of a GPU particle emitter and registers them; the simulation itself is not
 * run here. Changes that need a fresh start are marked by raising _restart_count, which set_amount
 * and restart both do. The draw pass meshes sit in a fixed array of which the first _draw_passes
 * slots are in use, so the number of passes has to be set before the meshes of the higher ones.
 */
#include <godot_cpp/classes/gpu_particles3d.hpp>
#include <godot_cpp/classes/material.hpp>
#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "core/bind_setget.hpp"

namespace godot {

void GPUParticles3D::set_amount(int32_t p_amount) {
	// A refused amount changes nothing. An accepted one raises the restart counter even when the
	// value is the same as before.
	ERR_FAIL_COND_MSG(p_amount < 1, "Amount of particles cannot be smaller than 1.");
	_amount = p_amount;
	_restart_count++;
}

void GPUParticles3D::set_lifetime(double p_lifetime) {
	// Zero and negative lifetimes are refused and the old value stays. Unlike the amount, a new
	// lifetime does not raise the restart counter.
	ERR_FAIL_COND_MSG(p_lifetime <= 0, "Particles lifetime must be greater than 0.");
	_lifetime = p_lifetime;
}

void GPUParticles3D::set_draw_passes(int32_t p_passes) {
	// At least one pass is required, and the upper bound keeps later slot indices inside the mesh
	// array.
	ERR_FAIL_COND(p_passes < 1 || p_passes > MAX_DRAW_PASSES);
	// Slots that fall out of use release their meshes. Going from 4 passes to 2 empties slots 2
	// and 3, and going back to 4 does not bring those meshes back.
	for (int32_t i = p_passes; i < MAX_DRAW_PASSES; i++) {
		_draw_pass_meshes[i] = Ref<Mesh>();
	}
	_draw_passes = p_passes;
}

void GPUParticles3D::set_draw_pass_mesh(int32_t p_pass, const Ref<Mesh> &p_mesh) {
	// Checked against the passes in use, not the size of the array. With 2 passes, index 2 is an
	// error although the slot exists, which keeps the unused slots empty.
	ERR_FAIL_INDEX(p_pass, _draw_passes);
	_draw_pass_meshes[p_pass] = p_mesh;
}

Ref<Mesh> GPUParticles3D::get_draw_pass_mesh(int32_t p_pass) const {
	// Reading follows the same limit: a pass not in use reports an error and gives an empty
	// reference.
	ERR_FAIL_INDEX_V(p_pass, _draw_passes, Ref<Mesh>());
	return _draw_pass_meshes[p_pass];
}

// _emitting may already be true, so the counter is what tells a restart from no change at all.
void GPUParticles3D::restart() {
	_emitting = true;
	_restart_count++;
}

// Methods come first, then the signal, the properties and the constants. Each property names its
// accessors as strings that must match the bound methods, so renaming one means changing both
// places.
void GPUParticles3D::_bind_methods() {
	STANDIN_BIND_SETGET(set_emitting, is_emitting, "emitting")
	STANDIN_BIND_SETGET(set_amount, get_amount, "amount")
	STANDIN_BIND_SETGET(set_amount_ratio, get_amount_ratio, "ratio")
	STANDIN_BIND_SETGET(set_lifetime, get_lifetime, "secs")
	STANDIN_BIND_SETGET(set_interp_to_end, get_interp_to_end, "interp")
	STANDIN_BIND_SETGET(set_one_shot, get_one_shot, "enable")
	STANDIN_BIND_SETGET(set_pre_process_time, get_pre_process_time, "secs")
	STANDIN_BIND_SETGET(set_explosiveness_ratio, get_explosiveness_ratio, "ratio")
	STANDIN_BIND_SETGET(set_randomness_ratio, get_randomness_ratio, "ratio")
	STANDIN_BIND_SETGET(set_visibility_aabb, get_visibility_aabb, "aabb")
	STANDIN_BIND_SETGET(set_use_local_coordinates, get_use_local_coordinates, "enable")
	STANDIN_BIND_SETGET(set_fixed_fps, get_fixed_fps, "fps")
	STANDIN_BIND_SETGET(set_fractional_delta, get_fractional_delta, "enable")
	STANDIN_BIND_SETGET(set_interpolate, get_interpolate, "enable")
	STANDIN_BIND_SETGET(set_speed_scale, get_speed_scale, "scale")
	STANDIN_BIND_SETGET(set_collision_base_size, get_collision_base_size, "size")
	STANDIN_BIND_SETGET(set_process_material, get_process_material, "material")
	STANDIN_BIND_SETGET(set_draw_order, get_draw_order, "order")
	STANDIN_BIND_SETGET(set_draw_passes, get_draw_passes, "passes")
	ClassDB::bind_method(D_METHOD("set_draw_pass_mesh", "pass", "mesh"), &GPUParticles3D::set_draw_pass_mesh);
	ClassDB::bind_method(D_METHOD("get_draw_pass_mesh", "pass"), &GPUParticles3D::get_draw_pass_mesh);
	STANDIN_BIND_SETGET(set_sub_emitter, get_sub_emitter, "path")
	STANDIN_BIND_SETGET(set_trail_enabled, is_trail_enabled, "enabled")
	STANDIN_BIND_SETGET(set_trail_lifetime, get_trail_lifetime, "secs")
	STANDIN_BIND_SETGET(set_transform_align, get_transform_align, "align")
	ClassDB::bind_method(D_METHOD("restart"), &GPUParticles3D::restart);
	ClassDB::bind_method(D_METHOD("capture_aabb"), &GPUParticles3D::capture_aabb);

	ADD_SIGNAL(MethodInfo("finished"));

	// Registration order is also the order in the editor, and a property belongs to the latest
	// group whose prefix it matches.
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "emitting"), "set_emitting", "is_emitting");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "amount", PROPERTY_HINT_RANGE, "1,1000000,1,exp"), "set_amount", "get_amount");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "amount_ratio", PROPERTY_HINT_RANGE, "0,1,0.0001"), "set_amount_ratio", "get_amount_ratio");
	ADD_PROPERTY(PropertyInfo(Variant::NODE_PATH, "sub_emitter"), "set_sub_emitter", "get_sub_emitter");
	ADD_GROUP("Time", "");
	// The "or_greater" part lets the editor go beyond 600 seconds; the lower end is only a hint,
	// and set_lifetime itself accepts any positive value.
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "lifetime", PROPERTY_HINT_RANGE, "0.01,600.0,0.01,or_greater,exp,suffix:s"), "set_lifetime", "get_lifetime");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "interp_to_end", PROPERTY_HINT_RANGE, "0.00,1.0,0.01"), "set_interp_to_end", "get_interp_to_end");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "one_shot"), "set_one_shot", "get_one_shot");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "preprocess", PROPERTY_HINT_RANGE, "0.00,600.0,0.01,exp,suffix:s"), "set_pre_process_time", "get_pre_process_time");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "speed_scale", PROPERTY_HINT_RANGE, "0,64,0.01"), "set_speed_scale", "get_speed_scale");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "explosiveness", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_explosiveness_ratio", "get_explosiveness_ratio");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "randomness", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_randomness_ratio", "get_randomness_ratio");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "fixed_fps", PROPERTY_HINT_RANGE, "0,1000,1,suffix:FPS"), "set_fixed_fps", "get_fixed_fps");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "interpolate"), "set_interpolate", "get_interpolate");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "fract_delta"), "set_fractional_delta", "get_fractional_delta");
	ADD_GROUP("Collision", "collision_");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "collision_base_size", PROPERTY_HINT_RANGE, "0,128,0.01,or_greater,suffix:m"), "set_collision_base_size", "get_collision_base_size");
	ADD_GROUP("Drawing", "");
	ADD_PROPERTY(PropertyInfo(Variant::AABB, "visibility_aabb"), "set_visibility_aabb", "get_visibility_aabb");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "local_coords"), "set_use_local_coordinates", "get_use_local_coordinates");
	// Labels count from 0 and must follow the order of the DRAW_ORDER values. There are four here,
	// with the reverse order before the view depth, so these numbers do not match those of
	// CPUParticles3D, which has three.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "draw_order", PROPERTY_HINT_ENUM, "Index,Lifetime,Reverse Lifetime,View Depth"), "set_draw_order", "get_draw_order");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "transform_align", PROPERTY_HINT_ENUM, "Disabled,Z-Billboard,Y to Velocity,Z-Billboard + Y to Velocity"), "set_transform_align", "get_transform_align");
	ADD_GROUP("Trails", "trail_");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "trail_enabled"), "set_trail_enabled", "is_trail_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "trail_lifetime", PROPERTY_HINT_RANGE, "0.01,10,0.01,or_greater,suffix:s"), "set_trail_lifetime", "get_trail_lifetime");
	ADD_GROUP("Process Material", "");
	// The hint limits what the editor offers to these two classes, while the setter takes any
	// Material.
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "process_material", PROPERTY_HINT_RESOURCE_TYPE, "ParticleProcessMaterial,ShaderMaterial"), "set_process_material", "get_process_material");
	ADD_GROUP("Draw Passes", "draw_");
	// Registered ahead of the meshes on purpose: a loaded scene sets properties in the order they
	// were stored, and set_draw_pass_mesh refuses a pass beyond the current count.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "draw_passes", PROPERTY_HINT_RANGE, "0,4,1"), "set_draw_passes", "get_draw_passes");
	// The property names count from 1 and the slots from 0, so "draw_pass_1" is slot 0 and
	// "draw_pass_4" is slot 3. Raising MAX_DRAW_PASSES would need further lines here.
	ADD_PROPERTYI(PropertyInfo(Variant::OBJECT, "draw_pass_1", PROPERTY_HINT_RESOURCE_TYPE, "Mesh"), "set_draw_pass_mesh", "get_draw_pass_mesh", 0);
	ADD_PROPERTYI(PropertyInfo(Variant::OBJECT, "draw_pass_2", PROPERTY_HINT_RESOURCE_TYPE, "Mesh"), "set_draw_pass_mesh", "get_draw_pass_mesh", 1);
	ADD_PROPERTYI(PropertyInfo(Variant::OBJECT, "draw_pass_3", PROPERTY_HINT_RESOURCE_TYPE, "Mesh"), "set_draw_pass_mesh", "get_draw_pass_mesh", 2);
	ADD_PROPERTYI(PropertyInfo(Variant::OBJECT, "draw_pass_4", PROPERTY_HINT_RESOURCE_TYPE, "Mesh"), "set_draw_pass_mesh", "get_draw_pass_mesh", 3);

	BIND_ENUM_CONSTANT(DRAW_ORDER_INDEX);
	BIND_ENUM_CONSTANT(DRAW_ORDER_LIFETIME);
	BIND_ENUM_CONSTANT(DRAW_ORDER_REVERSE_LIFETIME);
	BIND_ENUM_CONSTANT(DRAW_ORDER_VIEW_DEPTH);
	BIND_ENUM_CONSTANT(EMIT_FLAG_POSITION);
	BIND_ENUM_CONSTANT(EMIT_FLAG_ROTATION_SCALE);
	BIND_ENUM_CONSTANT(EMIT_FLAG_VELOCITY);
	BIND_ENUM_CONSTANT(EMIT_FLAG_COLOR);
	BIND_ENUM_CONSTANT(EMIT_FLAG_CUSTOM);
	// Bound with BIND_CONSTANT because it is a plain class constant and belongs to no enum.
	BIND_CONSTANT(MAX_DRAW_PASSES);
	BIND_ENUM_CONSTANT(TRANSFORM_ALIGN_DISABLED);
	BIND_ENUM_CONSTANT(TRANSFORM_ALIGN_Z_BILLBOARD);
	BIND_ENUM_CONSTANT(TRANSFORM_ALIGN_Y_TO_VELOCITY);
	BIND_ENUM_CONSTANT(TRANSFORM_ALIGN_Z_BILLBOARD_Y_TO_VELOCITY);
}

GPUParticles3D::GPUParticles3D() = default;

// Defined here because releasing the mesh and material references needs their complete types,
// which the headers above supply.
GPUParticles3D::~GPUParticles3D() = default;

// Keeps a shared reference, so edits to the material reach every holder of it. The restart counter
// is left alone.
void GPUParticles3D::set_process_material(const Ref<Material> &p_material) {
	_process_material = p_material;
}

Ref<Material> GPUParticles3D::get_process_material() const {
	return _process_material;
}

} // namespace godot
