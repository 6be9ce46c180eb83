/*
 * Keeps a font file's raw bytes together with a font name and a style name. The bytes come in
 * through load_dynamic_font() or directly through set_data(), and the names have setters of their
 * own. The measuring methods inherited from Font do not depend on any of these.
 */
#pragma once

#include <godot_cpp/classes/font.hpp>
#include <godot_cpp/classes/text_server.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/string.hpp>

namespace godot {

// The font file's bytes, kept as they are; the stand-in reads no glyphs from them.
class FontFile : public Font {
	GDCLASS(FontFile, Font)

	PackedByteArray _data;
	// Empty in a new object; read through the override of Font's virtual getter.
	String _font_name;
	String _font_style_name;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	Error load_dynamic_font(const String &p_path);
	void set_data(const PackedByteArray &p_data);
	PackedByteArray get_data() const { return _data; }
	void set_font_name(const String &p_name);
	String get_font_name() const override { return _font_name; }
	void set_font_style_name(const String &p_name);
	String get_font_style_name() const override { return _font_style_name; }
};

} // namespace godot
