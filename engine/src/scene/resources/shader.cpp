/*
 * Holds a shader's source text, the mode read from it and its default textures, without compiling
 * anything. Setting the code runs a small scanner that skips blanks and comments, reads the
 * leading shader_type statement and stores the resulting mode beside the text. Default textures
 * live in a map keyed by parameter name and array index. Changes to either are announced through
 * the changed signal, while copying from another shader replaces all three silently.
 */
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "core/output.hpp"

namespace godot {

namespace {

bool shader_is_identifier_char(char32_t p_c) {
	return (p_c >= 'a' && p_c <= 'z') || (p_c >= 'A' && p_c <= 'Z') || (p_c >= '0' && p_c <= '9') || p_c == '_';
}

// Whitespace and both comment forms may come before and inside the statement.
int64_t skip_blanks(const String &p_code, int64_t p_from) {
	const int64_t length = p_code.length();
	int64_t i = p_from;
	while (i < length) {
		// Takes in space, tab, line breaks and the other control characters in one test.
		if (p_code[i] <= 32) {
			i++;
		} else if (p_code[i] == '/' && i + 1 < length && p_code[i + 1] == '/') {
			while (i < length && p_code[i] != '\n') {
				i++;
			}
		} else if (p_code[i] == '/' && i + 1 < length && p_code[i + 1] == '*') {
			// Steps over both opening characters first, so the opening star cannot also serve as
			// the closing one.
			i += 2;
			while (i < length && !(p_code[i] == '*' && i + 1 < length && p_code[i + 1] == '/')) {
				i++;
			}
			// An unclosed block comment swallows the rest of the code.
			i = i < length ? i + 2 : length;
		} else {
			break;
		}
	}
	return i;
}

// Returns an empty string and leaves r_pos alone when no identifier character stands there;
// otherwise r_pos ends just past the word.
String read_identifier(const String &p_code, int64_t &r_pos) {
	const int64_t start = r_pos;
	while (r_pos < p_code.length() && shader_is_identifier_char(p_code[r_pos])) {
		r_pos++;
	}
	return p_code.substr(start, r_pos - start);
}

// The engine falls back to a spatial shader when the code names no (known) type.
Shader::Mode mode_from_code(const String &p_code) {
	int64_t pos = skip_blanks(p_code, 0);
	// Only the first word counts: "shader_type sky;" stops at 11, skips to 12 and reads "sky", but
	// "render_mode unshaded; shader_type sky;" is spatial because its first word differs.
	if (read_identifier(p_code, pos) != "shader_type") {
		return Shader::MODE_SPATIAL;
	}
	pos = skip_blanks(p_code, pos);
	const String type = read_identifier(p_code, pos);
	if (type == "canvas_item") {
		return Shader::MODE_CANVAS_ITEM;
	}
	if (type == "particles") {
		return Shader::MODE_PARTICLES;
	}
	if (type == "sky") {
		return Shader::MODE_SKY;
	}
	if (type == "fog") {
		return Shader::MODE_FOG;
	}
	// Reached by "spatial" itself as well as by a missing or unknown type.
	return Shader::MODE_SPATIAL;
}

} // namespace

void Shader::set_code(const String &p_code) {
	_code = p_code;
	// Updated before the signal, so listeners never see new code with the old mode.
	_mode = mode_from_code(p_code);
	emit_changed();
}

void Shader::set_default_texture_parameter(const StringName &p_name, const Ref<Texture2D> &p_texture, int32_t p_index) {
	const std::pair<StringName, int32_t> key(p_name, p_index);
	if (p_texture.is_valid()) {
		_default_textures[key] = p_texture;
	} else {
		// A null texture removes the entry, so this setter leaves no null references in the map.
		_default_textures.erase(key);
	}
	emit_changed();
}

Ref<Texture2D> Shader::get_default_texture_parameter(const StringName &p_name, int32_t p_index) const {
	auto it = _default_textures.find(std::pair<StringName, int32_t>(p_name, p_index));
	return it == _default_textures.end() ? Ref<Texture2D>() : it->second;
}

Array Shader::get_shader_uniform_list(bool) {
	STANDIN_NOT_IMPLEMENTED("Shader::get_shader_uniform_list (shaders are not compiled)");
	return Array();
}

void Shader::inspect_native_shader_code() {
	STANDIN_NOT_IMPLEMENTED("Shader::inspect_native_shader_code");
}

void Shader::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	Resource::_standin_copy_from(p_source, p_subresources);
	// The cast is unchecked: the caller must pass a Shader.
	const Shader &source = static_cast<const Shader &>(p_source);
	_code = source._code;
	_mode = source._mode;
	_default_textures.clear();
	for (const auto &entry : source._default_textures) {
		// A deep copy gives this shader its own textures; a shallow one shares them with the
		// source.
		_default_textures[entry.first] = p_subresources ? Ref<Texture2D>(entry.second->duplicate(true)) : entry.second;
	}
}

void Shader::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_mode"), &Shader::get_mode);
	ClassDB::bind_method(D_METHOD("set_code", "code"), &Shader::set_code);
	ClassDB::bind_method(D_METHOD("get_code"), &Shader::get_code);
	ClassDB::bind_method(D_METHOD("set_default_texture_parameter", "name", "texture", "index"), &Shader::set_default_texture_parameter, DEFVAL(0));
	ClassDB::bind_method(D_METHOD("get_default_texture_parameter", "name", "index"), &Shader::get_default_texture_parameter, DEFVAL(0));
	ClassDB::bind_method(D_METHOD("get_shader_uniform_list", "get_groups"), &Shader::get_shader_uniform_list, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("inspect_native_shader_code"), &Shader::inspect_native_shader_code);

	// Storage usage only: the code is saved with the resource but not listed in the inspector.
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "code", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE), "set_code", "get_code");

	BIND_ENUM_CONSTANT(MODE_SPATIAL);
	BIND_ENUM_CONSTANT(MODE_CANVAS_ITEM);
	BIND_ENUM_CONSTANT(MODE_PARTICLES);
	BIND_ENUM_CONSTANT(MODE_SKY);
	BIND_ENUM_CONSTANT(MODE_FOG);
}

Shader::Shader() = default;

Shader::~Shader() = default;

} // namespace godot
