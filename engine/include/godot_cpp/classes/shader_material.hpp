#pragma once

#include <godot_cpp/classes/material.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <utility>
#include <vector>

namespace godot {

class Shader;

class ShaderMaterial : public Material {
	GDCLASS(ShaderMaterial, Material)

	Ref<Shader> _shader;
	// In the order the parameters were first set; names are interned, so they are told apart by identity
	// without building a Variant for each look-up.
	std::vector<std::pair<StringName, Variant>> _parameters;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	// Out of line, so that the header only names what the generated one names.
	ShaderMaterial();
	~ShaderMaterial() override;

	void set_shader(const Ref<Shader> &p_shader);
	Ref<Shader> get_shader() const;
	// Stored as given, with its Variant type, whether or not the shader declares such a uniform (or there
	// is no shader at all); a null value removes the parameter.
	void set_shader_parameter(const StringName &p_param, const Variant &p_value);
	Variant get_shader_parameter(const StringName &p_param) const;
};

} // namespace godot
