#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

ShaderMaterial::ShaderMaterial() = default;

ShaderMaterial::~ShaderMaterial() = default;

Ref<Shader> ShaderMaterial::get_shader() const {
	return _shader;
}

void ShaderMaterial::set_shader(const Ref<Shader> &p_shader) {
	if (_shader == p_shader) {
		return;
	}
	// The parameters stay: they belong to the material, not to the shader.
	_shader = p_shader;
	emit_changed();
}

void ShaderMaterial::set_shader_parameter(const StringName &p_param, const Variant &p_value) {
	const Variant key(p_param);
	// A null object carries no texture for the renderer either; the engine drops it like a null value.
	if (p_value.get_type() == Variant::NIL || (p_value.get_type() == Variant::OBJECT && p_value.operator Object *() == nullptr)) {
		_parameters.erase(key);
		return;
	}
	_parameters[key] = p_value;
}

Variant ShaderMaterial::get_shader_parameter(const StringName &p_param) const {
	return _parameters.get(Variant(p_param), Variant());
}

void ShaderMaterial::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	Material::_standin_copy_from(p_source, p_subresources);
	const ShaderMaterial &source = static_cast<const ShaderMaterial &>(p_source);
	if (p_subresources && source._shader.is_valid()) {
		_shader = source._shader->duplicate(true);
	} else {
		_shader = source._shader;
	}
	_parameters = Dictionary();
	const Array keys = source._parameters.keys();
	for (int64_t i = 0; i < keys.size(); i++) {
		Variant value = source._parameters[keys[i]];
		if (Resource *resource = Object::cast_to<Resource>(value.operator Object *())) {
			if (p_subresources) {
				value = resource->duplicate(true);
			}
		} else if (value.get_type() == Variant::ARRAY || value.get_type() == Variant::DICTIONARY) {
			value = value.duplicate(p_subresources);
		}
		_parameters[keys[i]] = value;
	}
}

void ShaderMaterial::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_shader", "shader"), &ShaderMaterial::set_shader);
	ClassDB::bind_method(D_METHOD("get_shader"), &ShaderMaterial::get_shader);
	ClassDB::bind_method(D_METHOD("set_shader_parameter", "param", "value"), &ShaderMaterial::set_shader_parameter);
	ClassDB::bind_method(D_METHOD("get_shader_parameter", "param"), &ShaderMaterial::get_shader_parameter);

	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "shader", PROPERTY_HINT_RESOURCE_TYPE, "Shader"), "set_shader", "get_shader");
}

} // namespace godot
