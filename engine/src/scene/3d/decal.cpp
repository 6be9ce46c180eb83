/*
 * Stores a decal's settings and registers them for scripts and the editor. The setters for size
 * and fades clamp bad values instead of refusing them, while the texture accessors check their
 * slot index against TEXTURE_MAX.
 */
#include <godot_cpp/classes/decal.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <algorithm>

#include "core/bind_setget.hpp"

namespace godot {

void Decal::set_size(const Vector3 &p_size) {
	// Each axis is clamped by itself, so the box never becomes flat or inverted: (2, 0, -1) is
	// stored as (2, 0.001, 0.001). The casts are needed because std::max wants both arguments of
	// one type.
	_size = Vector3(std::max(p_size.x, real_t(0.001)), std::max(p_size.y, real_t(0.001)), std::max(p_size.z, real_t(0.001)));
}

void Decal::set_texture(DecalTexture p_type, const Ref<Texture2D> &p_texture) {
	// A bad slot is reported on writing but silently gives an empty reference on reading.
	if (p_type < 0 || p_type >= TEXTURE_MAX) {
		ERR_PRINT("Decal texture index out of range.");
		return;
	}
	_textures[p_type] = p_texture;
}

Ref<Texture2D> Decal::get_texture(DecalTexture p_type) const {
	if (p_type < 0 || p_type >= TEXTURE_MAX) {
		return Ref<Texture2D>();
	}
	return _textures[p_type];
}

void Decal::set_upper_fade(double p_fade) {
	// Negative fades become 0, so -0.5 reads back as 0. The value is narrowed to float first to
	// match the other argument.
	_upper_fade = std::max(float(p_fade), 0.0f);
}

void Decal::set_lower_fade(double p_fade) {
	_lower_fade = std::max(float(p_fade), 0.0f);
}

void Decal::set_normal_fade(double p_fade) {
	_normal_fade = std::max(float(p_fade), 0.0f);
}

void Decal::_bind_methods() {
	STANDIN_BIND_PROPERTY(Decal, VECTOR3, "size", set_size, get_size);
	// Bound by hand because these take a slot index besides the value.
	ClassDB::bind_method(D_METHOD("set_texture", "type", "texture"), &Decal::set_texture);
	ClassDB::bind_method(D_METHOD("get_texture", "type"), &Decal::get_texture);
	STANDIN_BIND_PROPERTY(Decal, FLOAT, "emission_energy", set_emission_energy, get_emission_energy);
	STANDIN_BIND_PROPERTY(Decal, FLOAT, "albedo_mix", set_albedo_mix, get_albedo_mix);
	STANDIN_BIND_PROPERTY(Decal, COLOR, "modulate", set_modulate, get_modulate);
	STANDIN_BIND_PROPERTY(Decal, FLOAT, "upper_fade", set_upper_fade, get_upper_fade);
	STANDIN_BIND_PROPERTY(Decal, FLOAT, "lower_fade", set_lower_fade, get_lower_fade);
	STANDIN_BIND_PROPERTY(Decal, FLOAT, "normal_fade", set_normal_fade, get_normal_fade);
	STANDIN_BIND_PROPERTY(Decal, BOOL, "distance_fade_enabled", set_enable_distance_fade, is_distance_fade_enabled);
	STANDIN_BIND_PROPERTY(Decal, FLOAT, "distance_fade_begin", set_distance_fade_begin, get_distance_fade_begin);
	STANDIN_BIND_PROPERTY(Decal, FLOAT, "distance_fade_length", set_distance_fade_length, get_distance_fade_length);
	STANDIN_BIND_PROPERTY(Decal, INT, "cull_mask", set_cull_mask, get_cull_mask);
	BIND_ENUM_CONSTANT(TEXTURE_ALBEDO);
	BIND_ENUM_CONSTANT(TEXTURE_NORMAL);
	BIND_ENUM_CONSTANT(TEXTURE_ORM);
	BIND_ENUM_CONSTANT(TEXTURE_EMISSION);
	BIND_ENUM_CONSTANT(TEXTURE_MAX);
}

Decal::Decal() = default;

Decal::~Decal() = default;

} // namespace godot
