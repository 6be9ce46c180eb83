#pragma once

#include <godot_cpp/classes/visual_instance3d.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

class Texture2D;

// A box that projects its textures down its local -Y onto the geometry inside it. The stand-in keeps the
// settings; the software renderer does not draw decals.
class Decal : public VisualInstance3D {
	GDCLASS(Decal, VisualInstance3D)

public:
	enum DecalTexture {
		TEXTURE_ALBEDO = 0,
		TEXTURE_NORMAL = 1,
		TEXTURE_ORM = 2,
		TEXTURE_EMISSION = 3,
		TEXTURE_MAX = 4,
	};

private:
	Vector3 _size = Vector3(2, 2, 2);
	Ref<Texture2D> _textures[TEXTURE_MAX];
	float _emission_energy = 1.0f;
	float _albedo_mix = 1.0f;
	Color _modulate = Color(1, 1, 1, 1);
	float _upper_fade = 0.3f;
	float _lower_fade = 0.3f;
	float _normal_fade = 0.0f;
	bool _distance_fade_enabled = false;
	float _distance_fade_begin = 40.0f;
	float _distance_fade_length = 10.0f;
	uint32_t _cull_mask = 0xFFFFF;

protected:
	static void _bind_methods();

public:
	// Out of line, so that the header only names what the generated one names.
	Decal();
	~Decal() override;

	// Each extent at least 0.001, as the engine keeps it.
	void set_size(const Vector3 &p_size);
	Vector3 get_size() const { return _size; }
	void set_texture(DecalTexture p_type, const Ref<Texture2D> &p_texture);
	Ref<Texture2D> get_texture(DecalTexture p_type) const;
	void set_emission_energy(double p_energy) { _emission_energy = p_energy; }
	double get_emission_energy() const { return _emission_energy; }
	void set_albedo_mix(double p_mix) { _albedo_mix = p_mix; }
	double get_albedo_mix() const { return _albedo_mix; }
	void set_modulate(const Color &p_color) { _modulate = p_color; }
	Color get_modulate() const { return _modulate; }
	// Fades are kept at 0 or above.
	void set_upper_fade(double p_fade);
	double get_upper_fade() const { return _upper_fade; }
	void set_lower_fade(double p_fade);
	double get_lower_fade() const { return _lower_fade; }
	void set_normal_fade(double p_fade);
	double get_normal_fade() const { return _normal_fade; }
	void set_enable_distance_fade(bool p_enable) { _distance_fade_enabled = p_enable; }
	bool is_distance_fade_enabled() const { return _distance_fade_enabled; }
	void set_distance_fade_begin(double p_distance) { _distance_fade_begin = p_distance; }
	double get_distance_fade_begin() const { return _distance_fade_begin; }
	void set_distance_fade_length(double p_length) { _distance_fade_length = p_length; }
	double get_distance_fade_length() const { return _distance_fade_length; }
	void set_cull_mask(uint32_t p_mask) { _cull_mask = p_mask; }
	uint32_t get_cull_mask() const { return _cull_mask; }
};

} // namespace godot

VARIANT_ENUM_CAST(godot::Decal::DecalTexture);
