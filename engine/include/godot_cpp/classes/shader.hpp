#pragma once

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>

#include <map>
#include <utility>

namespace godot {

class Texture2D;

class Shader : public Resource {
	GDCLASS(Shader, Resource)

public:
	enum Mode {
		MODE_SPATIAL,
		MODE_CANVAS_ITEM,
		MODE_PARTICLES,
		MODE_SKY,
		MODE_FOG,
	};

private:
	String _code;
	Mode _mode = MODE_SPATIAL;
	std::map<std::pair<StringName, int32_t>, Ref<Texture2D>> _default_textures;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	// Out of line, so that the header only names what the generated one names.
	Shader();
	~Shader() override;

	// Read from the code's "shader_type" statement; the code is kept as text, never compiled.
	Mode get_mode() const { return _mode; }
	void set_code(const String &p_code);
	String get_code() const { return _code; }
	void set_default_texture_parameter(const StringName &p_name, const Ref<Texture2D> &p_texture, int32_t p_index = 0);
	Ref<Texture2D> get_default_texture_parameter(const StringName &p_name, int32_t p_index = 0) const;
	Array get_shader_uniform_list(bool p_get_groups = false);

	STANDIN_INTERNAL()
	void inspect_native_shader_code();
};

} // namespace godot

VARIANT_ENUM_CAST(godot::Shader::Mode);
