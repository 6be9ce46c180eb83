/*
 * Stores the settings of a 3D particle emitter and gives them back on request. The inline setters
 * write one field each, with no range check and no restart, so a value outside the usual range is
 * kept. Amount, lifetime, process material, draw passes and pass meshes go through setters defined
 * out of line instead. The emitting flag and the restart counter are the run state, and the
 * visibility box doubles as the captured bounds.
 */
#pragma once

#include <godot_cpp/classes/geometry_instance3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/aabb.hpp>
#include <godot_cpp/variant/node_path.hpp>

#include <cstdint>

namespace godot {

// Forward declarations are enough for the Ref members below, but creating, copying or releasing a
// Ref needs the complete type. That is why the constructor, the destructor and the material and
// mesh accessors have no inline body.
class Material;
class Mesh;

// A GPU particle emitter, kept as data: there is no GPU and no simulation; the software renderer does
// not draw it. The stand-in counts restarts for tests.
class GPUParticles3D : public GeometryInstance3D {
	GDCLASS(GPUParticles3D, GeometryInstance3D)

public:
	// Sizes _draw_pass_meshes, so a valid pass index is always below it.
	static constexpr int MAX_DRAW_PASSES = 4;

	enum DrawOrder {
		DRAW_ORDER_INDEX = 0,
		DRAW_ORDER_LIFETIME = 1,
		DRAW_ORDER_REVERSE_LIFETIME = 2,
		DRAW_ORDER_VIEW_DEPTH = 3,
	};
	// Each value is a separate bit, so flags combine with OR: position and velocity together are 1
	// | 4 = 5.
	enum EmitFlags {
		EMIT_FLAG_POSITION = 1,
		EMIT_FLAG_ROTATION_SCALE = 2,
		EMIT_FLAG_VELOCITY = 4,
		EMIT_FLAG_COLOR = 8,
		EMIT_FLAG_CUSTOM = 16,
	};
	// These are modes to choose from, not declared flags, though the last one, 3, does equal 1 | 2
	// and names both of those alignments.
	enum TransformAlign {
		TRANSFORM_ALIGN_DISABLED = 0,
		TRANSFORM_ALIGN_Z_BILLBOARD = 1,
		TRANSFORM_ALIGN_Y_TO_VELOCITY = 2,
		TRANSFORM_ALIGN_Z_BILLBOARD_Y_TO_VELOCITY = 3,
	};

private:
	bool _emitting = true;
	int32_t _amount = 8;
	// Kept as float while the setter and getter use double, so a value can come back slightly
	// changed: 0.1 returns as about 0.100000001. The other float fields with double accessors
	// behave the same way, so compare them with a tolerance.
	float _amount_ratio = 1.0f;
	double _lifetime = 1.0;
	float _interp_to_end = 0.0f;
	bool _one_shot = false;
	double _pre_process_time = 0.0;
	float _explosiveness_ratio = 0.0f;
	float _randomness_ratio = 0.0f;
	// An AABB takes a position and a size, not two corners: this box runs from -4 to 4 on each
	// axis, centred on the node's origin.
	AABB _visibility_aabb = AABB(Vector3(-4, -4, -4), Vector3(8, 8, 8));
	bool _local_coords = false;
	int32_t _fixed_fps = 30;
	bool _fractional_delta = true;
	bool _interpolate = true;
	double _speed_scale = 1.0;
	float _collision_base_size = 0.01f;
	Ref<Material> _process_material;
	DrawOrder _draw_order = DRAW_ORDER_INDEX;
	int32_t _draw_passes = 1;
	// All the slots exist whatever _draw_passes says; the count is a separate field, and a slot
	// holds a null Ref until a mesh is set.
	Ref<Mesh> _draw_pass_meshes[MAX_DRAW_PASSES];
	NodePath _sub_emitter;
	bool _trail_enabled = false;
	double _trail_lifetime = 0.3;
	TransformAlign _transform_align = TRANSFORM_ALIGN_DISABLED;
	uint64_t _restart_count = 0;

protected:
	static void _bind_methods();

public:
	// Out of line, so that the header only names what the generated one names.
	GPUParticles3D();
	~GPUParticles3D() override;

	// Writes the flag alone: turning emission off and on again leaves _restart_count as it was.
	void set_emitting(bool p_emitting) { _emitting = p_emitting; }
	bool is_emitting() const { return _emitting; }
	// Below 1 is an error and no change; a new amount restarts the emitter.
	void set_amount(int32_t p_amount);
	int32_t get_amount() const { return _amount; }
	void set_amount_ratio(double p_ratio) { _amount_ratio = p_ratio; }
	double get_amount_ratio() const { return _amount_ratio; }
	void set_lifetime(double p_lifetime);
	double get_lifetime() const { return _lifetime; }
	void set_interp_to_end(double p_interp) { _interp_to_end = p_interp; }
	double get_interp_to_end() const { return _interp_to_end; }
	void set_one_shot(bool p_one_shot) { _one_shot = p_one_shot; }
	bool get_one_shot() const { return _one_shot; }
	void set_pre_process_time(double p_time) { _pre_process_time = p_time; }
	double get_pre_process_time() const { return _pre_process_time; }
	void set_explosiveness_ratio(double p_ratio) { _explosiveness_ratio = p_ratio; }
	double get_explosiveness_ratio() const { return _explosiveness_ratio; }
	void set_randomness_ratio(double p_ratio) { _randomness_ratio = p_ratio; }
	double get_randomness_ratio() const { return _randomness_ratio; }
	// This also changes what capture_aabb returns, since both read the same field.
	void set_visibility_aabb(const AABB &p_aabb) { _visibility_aabb = p_aabb; }
	AABB get_visibility_aabb() const { return _visibility_aabb; }
	void set_use_local_coordinates(bool p_enable) { _local_coords = p_enable; }
	bool get_use_local_coordinates() const { return _local_coords; }
	void set_fixed_fps(int32_t p_fps) { _fixed_fps = p_fps; }
	int32_t get_fixed_fps() const { return _fixed_fps; }
	void set_fractional_delta(bool p_enable) { _fractional_delta = p_enable; }
	bool get_fractional_delta() const { return _fractional_delta; }
	void set_interpolate(bool p_enable) { _interpolate = p_enable; }
	bool get_interpolate() const { return _interpolate; }
	void set_speed_scale(double p_scale) { _speed_scale = p_scale; }
	double get_speed_scale() const { return _speed_scale; }
	void set_collision_base_size(double p_size) { _collision_base_size = p_size; }
	double get_collision_base_size() const { return _collision_base_size; }
	// Usually a ParticleProcessMaterial.
	void set_process_material(const Ref<Material> &p_material);
	Ref<Material> get_process_material() const;
	void set_draw_order(DrawOrder p_order) { _draw_order = p_order; }
	DrawOrder get_draw_order() const { return _draw_order; }
	// 1 to MAX_DRAW_PASSES.
	void set_draw_passes(int32_t p_passes);
	int32_t get_draw_passes() const { return _draw_passes; }
	// Pass indices run from 0; the properties draw_pass_1 … draw_pass_4 are passes 0 … 3.
	void set_draw_pass_mesh(int32_t p_pass, const Ref<Mesh> &p_mesh);
	Ref<Mesh> get_draw_pass_mesh(int32_t p_pass) const;
	// The path is stored as text-like data and not resolved here, so it may be set before the
	// target node exists.
	void set_sub_emitter(const NodePath &p_path) { _sub_emitter = p_path; }
	NodePath get_sub_emitter() const { return _sub_emitter; }
	void set_trail_enabled(bool p_enabled) { _trail_enabled = p_enabled; }
	bool is_trail_enabled() const { return _trail_enabled; }
	void set_trail_lifetime(double p_seconds) { _trail_lifetime = p_seconds; }
	double get_trail_lifetime() const { return _trail_lifetime; }
	void set_transform_align(TransformAlign p_align) { _transform_align = p_align; }
	TransformAlign get_transform_align() const { return _transform_align; }
	// Emission starts over (emitting turns on).
	void restart();
	// Without a simulation the bounds are the visibility box.
	AABB capture_aabb() const { return _visibility_aabb; }

	STANDIN_INTERNAL()
	uint64_t _standin_get_restart_count() const { return _restart_count; }
};

} // namespace godot

// The casts specialise templates for enums nested in the class, so they stand after its
// definition, outside the namespace, with fully qualified names.
VARIANT_ENUM_CAST(godot::GPUParticles3D::DrawOrder);
VARIANT_ENUM_CAST(godot::GPUParticles3D::EmitFlags);
VARIANT_ENUM_CAST(godot::GPUParticles3D::TransformAlign);
