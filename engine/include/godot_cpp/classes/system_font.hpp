/*
 * Keeps the family names and rendering settings of a font in one struct, with setters that are
 * defined out of line and getters that read the struct directly. Only get_font_name is overridden
 * among the base font's queries, so measuring stays with the base class. The other values can be
 * read back but do not enter that path through any override declared here.
 */
#pragma once

#include <godot_cpp/classes/font.hpp>
#include <godot_cpp/classes/text_server.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>

namespace godot {

// A font the system provides by family name. The stand-in looks nothing up: the names and switches are kept
// and the text is measured like any other font's.
class SystemFont : public Font {
	GDCLASS(SystemFont, Font)

	struct Data {
		// Packed arrays have value semantics, so editing the array returned by get_font_names does
		// not change the font; pass the edited array back to set_font_names.
		PackedStringArray font_names;
		bool italic = false;
		// On the usual scale of font weights 400 is regular and 700 is bold.
		int32_t weight = 400;
		// A percentage of the normal width, so 100 leaves the glyphs unstretched and 50 asks for
		// half the width.
		int32_t stretch = 100;
		bool allow_system_fallback = true;
		bool force_autohinter = false;
		bool generate_mipmaps = false;
		bool multichannel_signed_distance_field = false;
		TextServer::FontAntialiasing antialiasing = TextServer::FONT_ANTIALIASING_GRAY;
		TextServer::Hinting hinting = TextServer::HINTING_LIGHT;
		TextServer::SubpixelPositioning subpixel_positioning = TextServer::SUBPIXEL_POSITIONING_AUTO;
		float oversampling = 0.0f;
	} _data;

protected:
	static void _bind_methods();

	// With the fields grouped in _data, a copy can take them in one assignment, and a field added
	// to the struct is then carried along.
	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	void set_font_names(const PackedStringArray &p_names);
	PackedStringArray get_font_names() const { return _data.font_names; }
	void set_font_italic(bool p_italic);
	bool get_font_italic() const { return _data.italic; }
	void set_font_weight(int32_t p_weight);
	int32_t get_font_weight() const { return _data.weight; }
	void set_font_stretch(int32_t p_stretch);
	int32_t get_font_stretch() const { return _data.stretch; }
	void set_allow_system_fallback(bool p_allow);
	bool is_allow_system_fallback() const { return _data.allow_system_fallback; }
	void set_force_autohinter(bool p_force);
	bool is_force_autohinter() const { return _data.force_autohinter; }
	void set_generate_mipmaps(bool p_generate);
	bool get_generate_mipmaps() const { return _data.generate_mipmaps; }
	void set_multichannel_signed_distance_field(bool p_msdf);
	bool is_multichannel_signed_distance_field() const { return _data.multichannel_signed_distance_field; }
	void set_antialiasing(TextServer::FontAntialiasing p_antialiasing);
	TextServer::FontAntialiasing get_antialiasing() const { return _data.antialiasing; }
	void set_hinting(TextServer::Hinting p_hinting);
	TextServer::Hinting get_hinting() const { return _data.hinting; }
	void set_subpixel_positioning(TextServer::SubpixelPositioning p_positioning);
	TextServer::SubpixelPositioning get_subpixel_positioning() const { return _data.subpixel_positioning; }
	// Kept as float: 1.5 comes back exactly, 1.1 only approximately.
	void set_oversampling(double p_oversampling);
	double get_oversampling() const { return _data.oversampling; }
	// The first family name asked for.
	String get_font_name() const override;
};

} // namespace godot
