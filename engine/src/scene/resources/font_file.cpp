/*
 * Keeps the raw bytes of a font file next to a font name and a style name. load_dynamic_font reads
 * a file and hands its bytes to set_data, so loading signals a change just as setting the data
 * directly does. The bytes aren't parsed here, so the names don't follow from them.
 */
#include <godot_cpp/classes/font_file.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "core/io/paths.hpp"
#include "core/io/resource_formats.hpp"

#include <algorithm>
#include <vector>

namespace godot {

Error FontFile::load_dynamic_font(const String &p_path) {
	std::vector<uint8_t> bytes;
	// A failed read returns before set_data, leaving the previous data in place.
	ERR_FAIL_COND_V_MSG(!standin::read_file_bytes(standin::globalize_path(p_path), bytes), ERR_CANT_OPEN, String("Cannot open font from file: ") + p_path + ".");
	PackedByteArray data;
	data.resize(int64_t(bytes.size()));
	// A read that succeeds with no bytes skips the copy and still ends in OK with empty data.
	if (!bytes.empty()) {
		std::copy(bytes.begin(), bytes.end(), data.ptrw());
	}
	set_data(data);
	return OK;
}

void FontFile::set_data(const PackedByteArray &p_data) {
	_data = p_data;
	emit_changed();
}

void FontFile::set_font_name(const String &p_name) {
	_font_name = p_name;
	emit_changed();
}

void FontFile::set_font_style_name(const String &p_name) {
	_font_style_name = p_name;
	emit_changed();
}

void FontFile::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	// p_source must really be a FontFile, because static_cast does no check at run time.
	Font::_standin_copy_from(p_source, p_subresources);
	const FontFile &source = static_cast<const FontFile &>(p_source);
	_data = source._data;
	_font_name = source._font_name;
	_font_style_name = source._font_style_name;
}

void FontFile::_bind_methods() {
	ClassDB::bind_method(D_METHOD("load_dynamic_font", "path"), &FontFile::load_dynamic_font);
	ClassDB::bind_method(D_METHOD("set_data", "data"), &FontFile::set_data);
	ClassDB::bind_method(D_METHOD("get_data"), &FontFile::get_data);
	ClassDB::bind_method(D_METHOD("set_font_name", "name"), &FontFile::set_font_name);
	ClassDB::bind_method(D_METHOD("set_font_style_name", "name"), &FontFile::set_font_style_name);

	// Storage usage alone saves the bytes with the resource but keeps them out of the inspector.
	ADD_PROPERTY(PropertyInfo(Variant::PACKED_BYTE_ARRAY, "data", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE), "set_data", "get_data");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "font_name"), "set_font_name", "get_font_name");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "font_style_name"), "set_font_style_name", "get_font_style_name");
}

} // namespace godot
