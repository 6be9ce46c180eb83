/*
 * Declares the settings enums that controls take, on a reference-counted class that adds no state
 * or methods beyond its binding hook. Most code will use it only as a scope for names such as
 * TextServer::AUTOWRAP_WORD. JustificationFlag and LineBreakFlag are sets of bits to be combined,
 * while the others are single choices. The cast macros after the namespace keep that distinction
 * visible, so a new enum needs the matching macro there.
 */
#pragma once

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

// The text server's enums that the controls take; the stand-in shapes no text.
class TextServer : public RefCounted {
	GDCLASS(TextServer, RefCounted)

public:
	enum AutowrapMode {
		AUTOWRAP_OFF = 0,
		AUTOWRAP_ARBITRARY = 1,
		AUTOWRAP_WORD = 2,
		AUTOWRAP_WORD_SMART = 3,
	};
	enum OverrunBehavior {
		OVERRUN_NO_TRIMMING = 0,
		OVERRUN_TRIM_CHAR = 1,
		OVERRUN_TRIM_WORD = 2,
		OVERRUN_TRIM_ELLIPSIS = 3,
		OVERRUN_TRIM_WORD_ELLIPSIS = 4,
	};
	enum Direction {
		DIRECTION_AUTO = 0,
		DIRECTION_LTR = 1,
		DIRECTION_RTL = 2,
		DIRECTION_INHERITED = 3,
	};
	enum Orientation {
		ORIENTATION_HORIZONTAL = 0,
		ORIENTATION_VERTICAL = 1,
	};
	// Each flag has a bit of its own, so that flags combine with a bitwise or: 1 | 2 gives 3,
	// kashida and word-bound justification together. A new flag needs the next unused bit, 256,
	// and not the next number.
	enum JustificationFlag {
		JUSTIFICATION_NONE = 0,
		JUSTIFICATION_KASHIDA = 1,
		JUSTIFICATION_WORD_BOUND = 2,
		JUSTIFICATION_TRIM_EDGE_SPACES = 4,
		JUSTIFICATION_AFTER_LAST_TAB = 8,
		JUSTIFICATION_CONSTRAIN_ELLIPSIS = 16,
		JUSTIFICATION_SKIP_LAST_LINE = 32,
		JUSTIFICATION_SKIP_LAST_LINE_WITH_VISIBLE_CHARS = 64,
		JUSTIFICATION_DO_NOT_SKIP_SINGLE_LINE = 128,
	};
	enum LineBreakFlag {
		BREAK_NONE = 0,
		BREAK_MANDATORY = 1,
		BREAK_WORD_BOUND = 2,
		BREAK_GRAPHEME_BOUND = 4,
		BREAK_ADAPTIVE = 8,
		BREAK_TRIM_EDGE_SPACES = 16,
		BREAK_TRIM_INDENT = 32,
	};
	enum VisibleCharactersBehavior {
		VC_CHARS_BEFORE_SHAPING = 0,
		VC_CHARS_AFTER_SHAPING = 1,
		VC_GLYPHS_AUTO = 2,
		VC_GLYPHS_LTR = 3,
		VC_GLYPHS_RTL = 4,
	};
	enum FontAntialiasing {
		FONT_ANTIALIASING_NONE = 0,
		FONT_ANTIALIASING_GRAY = 1,
		FONT_ANTIALIASING_LCD = 2,
	};
	enum Hinting {
		HINTING_NONE = 0,
		HINTING_LIGHT = 1,
		HINTING_NORMAL = 2,
	};
	enum SubpixelPositioning {
		SUBPIXEL_POSITIONING_DISABLED = 0,
		SUBPIXEL_POSITIONING_AUTO = 1,
		SUBPIXEL_POSITIONING_ONE_HALF = 2,
		SUBPIXEL_POSITIONING_ONE_QUARTER = 3,
	};

protected:
	static void _bind_methods();
};

} // namespace godot

VARIANT_ENUM_CAST(godot::TextServer::AutowrapMode);
VARIANT_ENUM_CAST(godot::TextServer::OverrunBehavior);
VARIANT_ENUM_CAST(godot::TextServer::Direction);
VARIANT_ENUM_CAST(godot::TextServer::Orientation);
// The bitfield macro belongs to the flag enums; both macros need the complete enum, so they come
// after the class.
VARIANT_BITFIELD_CAST(godot::TextServer::JustificationFlag);
VARIANT_BITFIELD_CAST(godot::TextServer::LineBreakFlag);
VARIANT_ENUM_CAST(godot::TextServer::VisibleCharactersBehavior);
VARIANT_ENUM_CAST(godot::TextServer::FontAntialiasing);
VARIANT_ENUM_CAST(godot::TextServer::Hinting);
VARIANT_ENUM_CAST(godot::TextServer::SubpixelPositioning);
