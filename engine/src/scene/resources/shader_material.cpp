/*
 * Pairs a shader with a list of named parameter values that outlives any change of shader. Setter,
 * getter and copy all work on that one list, in which a name occurs at most once and a null value
 * means no entry. Replacing the shader emits the changed signal; setting a parameter does not.
 */
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <algorithm>

namespace godot {

namespace {

// A linear search that returns end() when the name is absent. List is deduced as const or not, so
// the const getter and the setter share it.
template <class List>
auto find_parameter(List &r_parameters, const StringName &p_param) {
	return std::find_if(r_parameters.begin(), r_parameters.end(), [&](const auto &p_parameter) { return p_parameter.first == p_param; });
}

} // namespace

ShaderMaterial::ShaderMaterial() = default;

ShaderMaterial::~ShaderMaterial() = default;

Ref<Shader> ShaderMaterial::get_shader() const {
	return _shader;
}

void ShaderMaterial::set_shader(const Ref<Shader> &p_shader) {
	// Assigning the shader already held sends no signal.
	if (_shader == p_shader) {
		return;
	}
	// The parameters stay: they belong to the material, not to the shader.
	_shader = p_shader;
	emit_changed();
}

void ShaderMaterial::set_shader_parameter(const StringName &p_param, const Variant &p_value) {
	const auto parameter = find_parameter(_parameters, p_param);
	// A null object carries no texture for the renderer either; the engine drops it like a null value.
	if (p_value.get_type() == Variant::NIL || (p_value.get_type() == Variant::OBJECT && p_value.operator Object *() == nullptr)) {
		if (parameter != _parameters.end()) {
			_parameters.erase(parameter);
		}
		return;
	}
	if (parameter != _parameters.end()) {
		// Overwriting in place keeps names unique and the order of first insertion.
		parameter->second = p_value;
	} else {
		_parameters.emplace_back(p_param, p_value);
	}
}

Variant ShaderMaterial::get_shader_parameter(const StringName &p_param) const {
	const auto parameter = find_parameter(_parameters, p_param);
	// An unset parameter reads as a null Variant.
	return parameter != _parameters.end() ? parameter->second : Variant();
}

void ShaderMaterial::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	Material::_standin_copy_from(p_source, p_subresources);
	const ShaderMaterial &source = static_cast<const ShaderMaterial &>(p_source);
	if (p_subresources && source._shader.is_valid()) {
		_shader = source._shader->duplicate(true);
	} else {
		_shader = source._shader;
	}
	_parameters.clear();
	for (const std::pair<StringName, Variant> &parameter : source._parameters) {
		Variant value = parameter.second;
		// Values that hold no object yield a null pointer here and fall through to the container
		// test. Objects that are not resources match neither branch and stay shared.
		if (Resource *resource = Object::cast_to<Resource>(value.operator Object *())) {
			if (p_subresources) {
				value = resource->duplicate(true);
			}
		} else if (value.get_type() == Variant::ARRAY || value.get_type() == Variant::DICTIONARY) {
			// Arrays and dictionaries are shared by reference when a Variant is copied, so even a
			// shallow copy needs its own container; the flag decides only whether nested contents
			// are duplicated too.
			value = value.duplicate(p_subresources);
		}
		_parameters.emplace_back(parameter.first, value);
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
