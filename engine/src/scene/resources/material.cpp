/*
 * Stores what materials have in common: a render priority and a link to the material drawn as the
 * next pass. The links form a chain that set_next_pass() keeps free of loops, so code can follow
 * it until it meets a null reference.
 */
#include <godot_cpp/classes/material.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "core/output.hpp"

namespace godot {

void Material::set_next_pass(const Ref<Material> &p_next_pass) {
	// A chain that leads back here would make every walk along the passes endless.
	for (Ref<Material> pass = p_next_pass; pass.is_valid(); pass = pass->get_next_pass()) {
		// The walk covers the whole proposed chain, not just its first link. If A leads to B and B
		// to C, giving C the next pass A is refused when the walk reaches C. A null argument skips
		// the loop and ends the chain here.
		ERR_FAIL_COND_MSG(pass.ptr() == this, "Can't set as next_pass one of its parents to prevent crashes due to recursive loop.");
	}
	if (_next_pass == p_next_pass) {
		return;
	}
	_next_pass = p_next_pass;
	emit_changed();
}

void Material::set_render_priority(int32_t p_priority) {
	// Values outside the limits are refused, not clamped, and the previous priority stays.
	ERR_FAIL_COND(p_priority < RENDER_PRIORITY_MIN);
	ERR_FAIL_COND(p_priority > RENDER_PRIORITY_MAX);
	_render_priority = p_priority;
}

void Material::inspect_native_shader_code() {
	STANDIN_NOT_IMPLEMENTED("Material::inspect_native_shader_code");
}

void Material::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	Resource::_standin_copy_from(p_source, p_subresources);
	const Material &source = static_cast<const Material &>(p_source);
	_render_priority = source._render_priority;
	if (p_subresources && source._next_pass.is_valid()) {
		// A deep copy gets its own next pass; a shallow one shares it with the source. The field
		// is written directly, so no changed signal is sent.
		_next_pass = source._next_pass->duplicate(true);
	} else {
		_next_pass = source._next_pass;
	}
}

void Material::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_next_pass", "next_pass"), &Material::set_next_pass);
	ClassDB::bind_method(D_METHOD("get_next_pass"), &Material::get_next_pass);
	ClassDB::bind_method(D_METHOD("set_render_priority", "priority"), &Material::set_render_priority);
	ClassDB::bind_method(D_METHOD("get_render_priority"), &Material::get_render_priority);
	ClassDB::bind_method(D_METHOD("inspect_native_shader_code"), &Material::inspect_native_shader_code);

	ADD_PROPERTY(PropertyInfo(Variant::INT, "render_priority", PROPERTY_HINT_RANGE, itos(RENDER_PRIORITY_MIN) + "," + itos(RENDER_PRIORITY_MAX) + ",1"), "set_render_priority", "get_render_priority");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "next_pass", PROPERTY_HINT_RESOURCE_TYPE, "Material"), "set_next_pass", "get_next_pass");

	BIND_CONSTANT(RENDER_PRIORITY_MAX);
	BIND_CONSTANT(RENDER_PRIORITY_MIN);
}

} // namespace godot
