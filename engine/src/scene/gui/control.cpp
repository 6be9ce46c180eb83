/*
 * Implements the base control: theme lookup with local overrides, anchor and offset layout,
 * minimum sizes, focus and input dispatch. Layout setters change anchors or offsets, and
 * _standin_size_changed turns these into the cached position and size, emits signals and carries a
 * resize on to child controls. Minimum size updates are deferred and merged; they resize the
 * control first and then ask a parent container to sort again. Theme changes travel down the tree
 * and lead to minimum size updates. The layout and input paths look up the instance id again after
 * emitting, because a handler may free the control.
 */
#include <godot_cpp/classes/container.hpp>
#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/font.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/style_box.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/classes/theme.hpp>
#include <godot_cpp/classes/viewport.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/callable_method_pointer.hpp>

#include "core/bind_setget.hpp"
#include "scene/main/viewport_gui.hpp"
#include "scene/resources/default_theme.hpp"

#include <cmath>
#include <vector>

namespace godot {

namespace {

// Lists the type names to try, in order. An explicit type is tried alone, without its ancestors.
// Otherwise the variation comes first, then the class chain: for a VBoxContainer that is
// VBoxContainer, BoxContainer, Container, Control and so on up.
std::vector<StringName> theme_types(const Control *p_control, const StringName &p_theme_type) {
	std::vector<StringName> types;
	if (p_theme_type != StringName()) {
		types.push_back(p_theme_type);
		return types;
	}
	if (p_control->get_theme_type_variation() != StringName()) {
		types.push_back(p_control->get_theme_type_variation());
	}
	// The root class has no parent, so the lookup yields an empty name and the loop ends.
	for (StringName type = p_control->get_class(); type != StringName(); type = ClassDB::get_parent_class(type)) {
		types.push_back(type);
	}
	return types;
}

// r_found is needed because a stored override may equal T(): a constant overridden to 0 must still
// win over the theme.
template <class T>
T override_or(const std::map<StringName, T> &p_overrides, const StringName &p_name, bool &r_found) {
	auto it = p_overrides.find(p_name);
	r_found = it != p_overrides.end();
	return r_found ? it->second : T();
}

// Null for a top-level control even when its parent is a container, because the container leaves
// such children out of its layout.
Container *parent_container(const Control *p_control) {
	if (p_control->is_set_as_top_level()) {
		return nullptr;
	}
	return Object::cast_to<Container>(p_control->get_parent());
}

// A change in a child that may move it in its container's layout.
void notify_parent_container(Control *p_control) {
	if (Container *container = parent_container(p_control)) {
		// Both requests are deferred and merged, so several children changing together lead to one
		// update and one sort of the container.
		container->update_minimum_size();
		container->queue_sort();
	}
}

} // namespace

Control::Control() {}

Control::~Control() = default;

// --- Theme lookups: the control's own overrides, then the themes of the controls above it, then the
// engine's default theme; for each theme the type variation, then the class and its ancestors.

template <class T>
bool Control::_find_theme_item(const StringName &p_name, const StringName &p_theme_type, bool (Theme::*p_has)(const StringName &, const StringName &) const, T (Theme::*p_get)(const StringName &, const StringName &) const, T &r_value) const {
	// The has and get pointers select the kind of item, so icons, fonts, colors and the rest share
	// this walk. The nearest theme wins over the more specific type: a match on a base class in a
	// parent's theme beats a match on the exact class in a theme further up. r_value is left
	// untouched when the result is false.
	const std::vector<StringName> types = theme_types(this, p_theme_type);
	for (const Node *n = this; n; n = n->get_parent()) {
		const Control *c = Object::cast_to<Control>(n);
		if (!c) {
			// Inheritance ends at the first node that is not a control; themes above it are not
			// seen.
			break;
		}
		if (c->_theme.is_null()) {
			continue;
		}
		// All types are tried on one theme before the walk moves up.
		for (const StringName &type : types) {
			if ((c->_theme.ptr()->*p_has)(p_name, type)) {
				r_value = (c->_theme.ptr()->*p_get)(p_name, type);
				return true;
			}
		}
	}
	// Reached only when no theme on the way up has the item.
	const Theme *fallback = standin::default_theme();
	for (const StringName &type : types) {
		if ((fallback->*p_has)(p_name, type)) {
			r_value = (fallback->*p_get)(p_name, type);
			return true;
		}
	}
	return false;
}

Ref<Texture2D> Control::get_theme_icon(const StringName &p_name, const StringName &p_theme_type) const {
	bool found = false;
	// Overrides count only when no theme type is given; asking for an explicit type goes straight
	// to the themes. An icon found nowhere comes back as a null reference.
	Ref<Texture2D> value = p_theme_type == StringName() ? override_or(_icon_overrides, p_name, found) : Ref<Texture2D>();
	if (!found) {
		_find_theme_item(p_name, p_theme_type, &Theme::has_icon, &Theme::get_icon, value);
	}
	return value;
}

Ref<StyleBox> Control::get_theme_stylebox(const StringName &p_name, const StringName &p_theme_type) const {
	bool found = false;
	Ref<StyleBox> value = p_theme_type == StringName() ? override_or(_stylebox_overrides, p_name, found) : Ref<StyleBox>();
	if (!found && !_find_theme_item(p_name, p_theme_type, &Theme::has_stylebox, &Theme::get_stylebox, value)) {
		// The engine's fallback: a style with no margins.
		static Ref<StyleBox> *empty = [] {
			// Made on first use and kept for the rest of the run. Every failed lookup returns this
			// same object, so a caller that changed it would change it for the others too.
			Ref<StyleBox> *made = new Ref<StyleBox>();
			made->instantiate();
			return made;
		}();
		value = *empty;
	}
	return value;
}

Ref<Font> Control::get_theme_font(const StringName &p_name, const StringName &p_theme_type) const {
	bool found = false;
	Ref<Font> value = p_theme_type == StringName() ? override_or(_font_overrides, p_name, found) : Ref<Font>();
	// A font missing under this name falls back to the default font of the nearest theme that has
	// one, so text can still be drawn.
	if (!found && !_find_theme_item(p_name, p_theme_type, &Theme::has_font, &Theme::get_font, value)) {
		value = get_theme_default_font();
	}
	return value;
}

int32_t Control::get_theme_font_size(const StringName &p_name, const StringName &p_theme_type) const {
	bool found = false;
	int32_t value = p_theme_type == StringName() ? override_or(_font_size_overrides, p_name, found) : 0;
	// Same fallback as for fonts, but the default size may come from a different theme than the
	// default font, since each is searched separately.
	if (!found && !_find_theme_item(p_name, p_theme_type, &Theme::has_font_size, &Theme::get_font_size, value)) {
		value = get_theme_default_font_size();
	}
	return value;
}

Color Control::get_theme_color(const StringName &p_name, const StringName &p_theme_type) const {
	bool found = false;
	Color value = p_theme_type == StringName() ? override_or(_color_overrides, p_name, found) : Color();
	// A missing color is not reported: the caller gets a default Color(), and has_theme_color is
	// the way to tell the difference.
	if (!found) {
		_find_theme_item(p_name, p_theme_type, &Theme::has_color, &Theme::get_color, value);
	}
	return value;
}

int32_t Control::get_theme_constant(const StringName &p_name, const StringName &p_theme_type) const {
	bool found = false;
	int32_t value = p_theme_type == StringName() ? override_or(_constant_overrides, p_name, found) : 0;
	// A missing constant reads as 0, so containers without a separation or margin entry lay out
	// without gaps.
	if (!found) {
		_find_theme_item(p_name, p_theme_type, &Theme::has_constant, &Theme::get_constant, value);
	}
	return value;
}

// Generates two queries for each kind: one that also searches the themes and one that looks at the
// local overrides alone. The first follows the getters in ignoring overrides when a theme type is
// given; the fetched value is discarded. It does not count the fallbacks of the getters, so a
// getter may return a usable font where the query says false.
#define STANDIN_HAS_THEME_ITEM(m_kind, m_type, m_map)                                                     \
	bool Control::has_theme_##m_kind(const StringName &p_name, const StringName &p_theme_type) const {    \
		if (p_theme_type == StringName() && m_map.count(p_name)) {                                        \
			return true;                                                                                  \
		}                                                                                                 \
		m_type value;                                                                                     \
		return _find_theme_item(p_name, p_theme_type, &Theme::has_##m_kind, &Theme::get_##m_kind, value); \
	}                                                                                                     \
	bool Control::has_theme_##m_kind##_override(const StringName &p_name) const {                         \
		return m_map.count(p_name) > 0;                                                                   \
	}

// Each kind needs its own override map and a pair of has and get methods on Theme whose names end
// in the kind.
STANDIN_HAS_THEME_ITEM(icon, Ref<Texture2D>, _icon_overrides)
STANDIN_HAS_THEME_ITEM(stylebox, Ref<StyleBox>, _stylebox_overrides)
STANDIN_HAS_THEME_ITEM(font, Ref<Font>, _font_overrides)
STANDIN_HAS_THEME_ITEM(font_size, int32_t, _font_size_overrides)
STANDIN_HAS_THEME_ITEM(color, Color, _color_overrides)
STANDIN_HAS_THEME_ITEM(constant, int32_t, _constant_overrides)

#undef STANDIN_HAS_THEME_ITEM

#define STANDIN_THEME_OVERRIDE(m_kind, m_type, m_map, m_valid)                              \
	void Control::add_theme_##m_kind##_override(const StringName &p_name, m_type p_value) { \
		if (!(m_valid)) {                                                                   \
			remove_theme_##m_kind##_override(p_name);                                       \
			return;                                                                         \
		}                                                                                   \
		m_map[p_name] = p_value;                                                            \
		_theme_changed();                                                                   \
	}                                                                                       \
	void Control::remove_theme_##m_kind##_override(const StringName &p_name) {              \
		if (m_map.erase(p_name)) {                                                          \
			_theme_changed();                                                               \
		}                                                                                   \
	}

STANDIN_THEME_OVERRIDE(icon, const Ref<Texture2D> &, _icon_overrides, p_value.is_valid())
STANDIN_THEME_OVERRIDE(stylebox, const Ref<StyleBox> &, _stylebox_overrides, p_value.is_valid())
STANDIN_THEME_OVERRIDE(font, const Ref<Font> &, _font_overrides, p_value.is_valid())
STANDIN_THEME_OVERRIDE(font_size, int32_t, _font_size_overrides, p_value > 0)
STANDIN_THEME_OVERRIDE(color, const Color &, _color_overrides, true)
STANDIN_THEME_OVERRIDE(constant, int32_t, _constant_overrides, true)

#undef STANDIN_THEME_OVERRIDE

double Control::get_theme_default_base_scale() const {
	// Walks up through controls only, like the item lookup. Unlike the font defaults below it does
	// not ask the default theme, but ends in a plain 1.
	for (const Control *c = this; c; c = Object::cast_to<Control>(c->get_parent())) {
		if (c->_theme.is_valid() && c->_theme->has_default_base_scale()) {
			return c->_theme->get_default_base_scale();
		}
	}
	return 1.0f;
}

Ref<Font> Control::get_theme_default_font() const {
	// The first theme that has a default font decides; themes without one are passed over instead
	// of ending the search.
	for (const Control *c = this; c; c = Object::cast_to<Control>(c->get_parent())) {
		if (c->_theme.is_valid() && c->_theme->has_default_font()) {
			return c->_theme->get_default_font();
		}
	}
	return standin::default_theme()->get_default_font();
}

int32_t Control::get_theme_default_font_size() const {
	// Searched apart from the font itself, so a theme may set a size and leave the font to one
	// further up.
	for (const Control *c = this; c; c = Object::cast_to<Control>(c->get_parent())) {
		if (c->_theme.is_valid() && c->_theme->has_default_font_size()) {
			return c->_theme->get_default_font_size();
		}
	}
	return standin::default_theme()->get_default_font_size();
}

// The whole subtree is told, because descendants inherit from this theme. Setting the reference
// that is already held does nothing.
void Control::set_theme(const Ref<Theme> &p_theme) {
	if (_theme == p_theme) {
		return;
	}
	_theme = p_theme;
	_propagate_theme_changed();
}

// Only this control is told: theme_types reads the variation of the control being looked up, so
// children do not inherit it.
void Control::set_theme_type_variation(const StringName &p_theme_type) {
	_theme_type_variation = p_theme_type;
	_theme_changed();
}

void Control::begin_bulk_theme_override() {
	// A counter rather than a flag, so that begin and end pairs can be nested. While it is above
	// zero, override changes are stored without a notification.
	_bulk_theme_override++;
}

void Control::end_bulk_theme_override() {
	// An end without a begin would take the counter below zero and silence theme notifications
	// from then on.
	ERR_FAIL_COND(_bulk_theme_override == 0);
	_bulk_theme_override--;
	// Only the outermost end notifies, and it does so once even if no override was changed in
	// between.
	if (_bulk_theme_override == 0) {
		_theme_changed();
	}
}

void Control::_theme_changed() {
	// Changes made outside the tree are not lost, as entering the tree sends this notification
	// anyway.
	if (_bulk_theme_override == 0 && is_inside_tree()) {
		notification(NOTIFICATION_THEME_CHANGED);
	}
}

// Notifies the control before its children and includes internal children. Branches under a node
// that is not a control are left out, in line with the theme lookup, which does not pass such a
// node either.
void Control::_propagate_theme_changed() {
	_theme_changed();
	for (int32_t i = 0; i < get_child_count(true); i++) {
		if (Control *child = Object::cast_to<Control>(get_child(i, true))) {
			child->_propagate_theme_changed();
		}
	}
}

// --- Minimum size

Vector2 Control::_get_minimum_size() const {
	return Vector2();
}

// The containers supply their own version of this method; for other controls it forwards to
// _get_minimum_size, whose default is zero.
Vector2 Control::_standin_minimum_size() const {
	return _get_minimum_size();
}

// The larger value wins on each axis: content of 40x10 with a custom minimum of 20x30 gives 40x30.
Vector2 Control::get_combined_minimum_size() const {
	return get_minimum_size().max(_custom_minimum_size);
}

// Merges requests into one deferred update. Hidden controls are skipped, which is made up for when
// they are shown: the visibility notification then runs _update_minimum_size directly.
void Control::update_minimum_size() {
	if (!is_inside_tree() || !is_visible_in_tree() || _minimum_size_update_queued) {
		return;
	}
	_minimum_size_update_queued = true;
	callable_mp(this, &Control::_update_minimum_size).call_deferred();
}

void Control::_update_minimum_size() {
	// Cleared before anything else, so a change made by a handler further down can queue another
	// update.
	_minimum_size_update_queued = false;
	if (!is_inside_tree()) {
		return;
	}
	const Vector2 minimum = get_combined_minimum_size();
	// Stops the climb up the tree: when the minimum stays the same, neither listeners nor the
	// parent container are bothered.
	if (minimum == _last_minimum_size) {
		return;
	}
	// Stored before the calls below, so that an update triggered from inside them compares against
	// the new value.
	_last_minimum_size = minimum;
	// The control grows first, then listeners hear of it, then the parent container is asked to
	// update. The container goes through the same steps for its own minimum, which carries a
	// change upward level by level.
	_standin_size_changed();
	emit_signal("minimum_size_changed");
	notify_parent_container(this);
}

void Control::set_custom_minimum_size(const Vector2 &p_size) {
	// A NaN is refused because it never compares equal, so each later update would take the
	// minimum for changed.
	if (p_size == _custom_minimum_size || std::isnan(p_size.x) || std::isnan(p_size.y)) {
		return;
	}
	_custom_minimum_size = p_size;
	update_minimum_size();
}

// --- Layout

Rect2 Control::_standin_parent_anchorable_rect() const {
	// Without a tree there is nothing to anchor to; the empty rectangle makes the anchors count
	// for nothing and leaves the offsets as plain edges.
	if (!is_inside_tree()) {
		return Rect2();
	}
	const CanvasItem *parent = _standin_parent_item();
	if (const Control *parent_control = Object::cast_to<Control>(parent)) {
		return parent_control->_standin_anchorable_rect();
	}
	// A parent item that is not a control has no size to anchor to, so again only the offsets
	// count. Only a control without a parent item anchors to the viewport.
	if (parent) {
		return Rect2();
	}
	return get_viewport()->get_visible_rect();
}

Vector2 Control::get_parent_area_size() const {
	return _standin_parent_anchorable_rect().size;
}

// Computes each edge as offset plus anchor times parent size. In a parent 800 wide, left and right
// anchors of 0.5 with offsets -50 and 50 give edges 350 and 450, so width 100.
void Control::_standin_size_changed() {
	const Rect2 parent_rect = _standin_parent_anchorable_rect();
	real_t edge[4];
	for (int i = 0; i < 4; i++) {
		// Sides run left, top, right, bottom, so odd indices are the vertical ones and use the
		// parent's height.
		edge[i] = _offset[i] + _anchor[i] * ((i & 1) ? parent_rect.size.y : parent_rect.size.x);
	}
	Vector2 new_pos(edge[0], edge[1]);
	Vector2 new_size = Vector2(edge[2], edge[3]) - new_pos;
	const Vector2 minimum = get_combined_minimum_size();
	// The minimum overrides the edges, and the grow direction decides which edge gives way. With x
	// 350, width 100 and a minimum of 140, growing to the beginning gives x 310, both ways 330,
	// and to the end leaves 350.
	if (minimum.x > new_size.x) {
		if (_h_grow == GROW_DIRECTION_BEGIN) {
			new_pos.x += new_size.x - minimum.x;
		} else if (_h_grow == GROW_DIRECTION_BOTH) {
			new_pos.x += 0.5f * (new_size.x - minimum.x);
		}
		new_size.x = minimum.x;
	}
	if (minimum.y > new_size.y) {
		if (_v_grow == GROW_DIRECTION_BEGIN) {
			new_pos.y += new_size.y - minimum.y;
		} else if (_v_grow == GROW_DIRECTION_BOTH) {
			new_pos.y += 0.5f * (new_size.y - minimum.y);
		}
		new_size.y = minimum.y;
	}
	// The approximate comparison keeps rounding noise from setting off signals and another round
	// of layout.
	const bool pos_changed = !new_pos.is_equal_approx(_pos_cache);
	const bool size_changed = !new_size.is_equal_approx(_size_cache);
	// Stored before any signal, so handlers that ask for the position or size get the new values.
	_pos_cache = new_pos;
	_size_cache = new_size;
	if (!pos_changed && !size_changed) {
		return;
	}
	// A handler may free this control; from here on the id is checked before its members are used
	// again.
	const uint64_t id = get_instance_id();
	if (is_inside_tree()) {
		emit_signal("item_rect_changed");
	}
	// A pure move ends here. The edges of the children depend on this control's size and not on
	// its position, so they need no new layout.
	if (!size_changed || !ObjectDB::get_instance(id)) {
		return;
	}
	notification(NOTIFICATION_RESIZED);
	if (!ObjectDB::get_instance(id)) {
		return;
	}
	// The children anchor to this control's rectangle.
	std::vector<uint64_t> children;
	// Ids are collected first because a child's resize handler may free, add or move siblings,
	// which would upset a walk over the live child list.
	for (int32_t i = 0; i < get_child_count(true); i++) {
		children.push_back(get_child(i, true)->get_instance_id());
	}
	for (uint64_t child_id : children) {
		Control *child = Object::cast_to<Control>(ObjectDB::get_instance(child_id));
		// Checked again at its turn: the child may by now be gone, belong to another parent or
		// have become top-level.
		if (child && child->get_parent() == this && !child->is_set_as_top_level()) {
			child->_standin_size_changed();
		}
	}
}

// Solves the edge formula for the offsets while the anchors stay. A left edge at 350 with anchor
// 0.5 in a parent 800 wide gives 350 - 400 = -50.
void Control::_compute_offsets(const Rect2 &p_rect, const real_t p_anchors[4], real_t r_offsets[4]) const {
	const Vector2 parent = get_parent_area_size();
	r_offsets[0] = p_rect.position.x - p_anchors[0] * parent.x;
	r_offsets[1] = p_rect.position.y - p_anchors[1] * parent.y;
	r_offsets[2] = p_rect.position.x + p_rect.size.x - p_anchors[2] * parent.x;
	r_offsets[3] = p_rect.position.y + p_rect.size.y - p_anchors[3] * parent.y;
}

// Solves the edge formula for the anchors while the offsets stay: a left edge at 200 with offset 0
// in a parent 800 wide gives 0.25. An axis on which the parent has no size gets anchor 0, which
// avoids dividing by zero.
void Control::_compute_anchors(const Rect2 &p_rect, const real_t p_offsets[4], real_t r_anchors[4]) const {
	const Vector2 parent = get_parent_area_size();
	r_anchors[0] = parent.x != 0 ? (p_rect.position.x - p_offsets[0]) / parent.x : 0;
	r_anchors[1] = parent.y != 0 ? (p_rect.position.y - p_offsets[1]) / parent.y : 0;
	r_anchors[2] = parent.x != 0 ? (p_rect.position.x + p_rect.size.x - p_offsets[2]) / parent.x : 0;
	r_anchors[3] = parent.y != 0 ? (p_rect.position.y + p_rect.size.y - p_offsets[3]) / parent.y : 0;
}

void Control::set_anchor(Side p_side, double p_anchor, bool p_keep_offset, bool p_push_opposite_anchor) {
	ERR_FAIL_INDEX(int(p_side), 4);
	const Rect2 parent_rect = _standin_parent_anchorable_rect();
	const real_t range = (p_side == SIDE_LEFT || p_side == SIDE_RIGHT) ? parent_rect.size.x : parent_rect.size.y;
	// With the sides in the order left, top, right, bottom, the opposite one is two steps on:
	// right (2) gives 0, left.
	const int opposite = (p_side + 2) % 4;
	// The old edge positions have to be read before the anchor changes, as they are what the
	// offsets are rebuilt from below.
	const real_t previous_pos = _offset[p_side] + _anchor[p_side] * range;
	const real_t previous_opposite_pos = _offset[opposite] + _anchor[opposite] * range;
	_anchor[p_side] = p_anchor;
	// Keeps the near anchor from passing the far one. With both at 0.5, setting the left one to
	// 0.8 either pushes the right one to 0.8 or, without pushing, falls back to 0.5.
	if (((p_side == SIDE_LEFT || p_side == SIDE_TOP) && _anchor[p_side] > _anchor[opposite]) ||
			((p_side == SIDE_RIGHT || p_side == SIDE_BOTTOM) && _anchor[p_side] < _anchor[opposite])) {
		if (p_push_opposite_anchor) {
			_anchor[opposite] = _anchor[p_side];
		} else {
			_anchor[p_side] = _anchor[opposite];
		}
	}
	if (!p_keep_offset) {
		// Holds the edge where it was: at 100 in a parent 800 wide, moving the anchor from 0 to
		// 0.5 makes the offset 100 - 400 = -300.
		_offset[p_side] = previous_pos - _anchor[p_side] * range;
		// The opposite anchor may have been pushed, so its offset is rebuilt too; if it was not,
		// this yields the same offset as before.
		if (p_push_opposite_anchor) {
			_offset[opposite] = previous_opposite_pos - _anchor[opposite] * range;
		}
	}
	// Outside the tree only the values are stored; entering the tree computes the rectangle from
	// them.
	if (is_inside_tree()) {
		_standin_size_changed();
	}
}

// Two-argument form for the anchor properties, whose indexed setter is called with just the side
// and the value.
void Control::_set_anchor(Side p_side, real_t p_anchor) {
	set_anchor(p_side, p_anchor);
}

double Control::get_anchor(Side p_side) const {
	ERR_FAIL_INDEX_V(int(p_side), 4, 0.0f);
	return _anchor[p_side];
}

void Control::set_offset(Side p_side, double p_offset) {
	ERR_FAIL_INDEX(int(p_side), 4);
	// The argument is narrowed before comparing; a double such as 0.1 would otherwise differ from
	// its stored form and start a layout each time.
	if (_offset[p_side] == float(p_offset)) {
		return;
	}
	_offset[p_side] = p_offset;
	_standin_size_changed();
}

double Control::get_offset(Side p_offset) const {
	ERR_FAIL_INDEX_V(int(p_offset), 4, 0.0f);
	return _offset[p_offset];
}

void Control::set_anchor_and_offset(Side p_side, double p_anchor, double p_offset, bool p_push_opposite_anchor) {
	// The anchor has to come first: set_anchor rewrites the offset to hold the edge in place, and
	// would overwrite an offset set before it.
	set_anchor(p_side, float(p_anchor), false, p_push_opposite_anchor);
	set_offset(p_side, float(p_offset));
}

// Sets the left and top offsets together so that one layout pass sees both; two set_offset calls
// would pass through an intermediate rectangle.
void Control::set_begin(const Vector2 &p_position) {
	if (_offset[0] == p_position.x && _offset[1] == p_position.y) {
		return;
	}
	_offset[0] = p_position.x;
	_offset[1] = p_position.y;
	_standin_size_changed();
}

// Counterpart for the right and bottom offsets. These are measured from the anchors, so they match
// the far corner's position only when those anchors are 0.
void Control::set_end(const Vector2 &p_position) {
	if (_offset[2] == p_position.x && _offset[3] == p_position.y) {
		return;
	}
	_offset[2] = p_position.x;
	_offset[3] = p_position.y;
	_standin_size_changed();
}

// Returns offsets and not the position: a centered control 100 wide reports -50 here, wherever the
// parent puts it.
Vector2 Control::get_begin() const {
	return Vector2(_offset[0], _offset[1]);
}

Vector2 Control::get_end() const {
	return Vector2(_offset[2], _offset[3]);
}

// The anchors of each preset, per side (left, top, right, bottom).
static const real_t PRESET_ANCHORS[16][4] = {
	{ 0, 0, 0, 0 }, // TOP_LEFT
	{ 1, 0, 1, 0 }, // TOP_RIGHT
	{ 0, 1, 0, 1 }, // BOTTOM_LEFT
	{ 1, 1, 1, 1 }, // BOTTOM_RIGHT
	{ 0, 0.5, 0, 0.5 }, // CENTER_LEFT
	{ 0.5, 0, 0.5, 0 }, // CENTER_TOP
	{ 1, 0.5, 1, 0.5 }, // CENTER_RIGHT
	{ 0.5, 1, 0.5, 1 }, // CENTER_BOTTOM
	{ 0.5, 0.5, 0.5, 0.5 }, // CENTER
	{ 0, 0, 0, 1 }, // LEFT_WIDE
	{ 0, 0, 1, 0 }, // TOP_WIDE
	{ 1, 0, 1, 1 }, // RIGHT_WIDE
	{ 0, 1, 1, 1 }, // BOTTOM_WIDE
	{ 0.5, 0, 0.5, 1 }, // VCENTER_WIDE
	{ 0, 0.5, 1, 0.5 }, // HCENTER_WIDE
	{ 0, 0, 1, 1 }, // FULL_RECT
};

// Left and top are set before right and bottom. No preset has a near anchor beyond its far one, so
// the later calls leave the earlier sides as they are. In the tree each call may run its own
// layout pass.
void Control::set_anchors_preset(LayoutPreset p_preset, bool p_keep_offsets) {
	ERR_FAIL_INDEX(int(p_preset), 16);
	for (int side = 0; side < 4; side++) {
		set_anchor(Side(side), PRESET_ANCHORS[p_preset][side], p_keep_offsets);
	}
}

// Each edge goes to the preset's anchor point, the near edges inset by the margin and the far ones by the
// size (the minimum size unless the mode keeps the current one), measured from the control's own anchors.
void Control::set_offsets_preset(LayoutPreset p_preset, LayoutPresetMode p_resize_mode, int32_t p_margin) {
	ERR_FAIL_INDEX(int(p_preset), 16);
	ERR_FAIL_INDEX(int(p_resize_mode), 4);
	Vector2 new_size = get_size();
	const Vector2 minimum = get_combined_minimum_size();
	// The modes differ in which axis drops to its minimum: MINSIZE takes both, KEEP_HEIGHT only
	// the width, KEEP_WIDTH only the height, and the remaining mode neither.
	if (p_resize_mode == PRESET_MODE_MINSIZE || p_resize_mode == PRESET_MODE_KEEP_HEIGHT) {
		new_size.x = minimum.x;
	}
	if (p_resize_mode == PRESET_MODE_MINSIZE || p_resize_mode == PRESET_MODE_KEEP_WIDTH) {
		new_size.y = minimum.y;
	}
	const Rect2 parent_rect = _standin_parent_anchorable_rect();
	const real_t margin = real_t(p_margin);
	for (int side = 0; side < 4; side++) {
		// Maps left and right to x (0), top and bottom to y (1), which is used to index the sizes
		// below.
		const int axis = side & 1;
		const real_t target = PRESET_ANCHORS[p_preset][side];
		const real_t size = new_size[axis];
		real_t inset;
		if (side < 2) {
			// For size 100 and margin 10, the left edge is inset by 10 at a target of 0, by -110
			// at 1 and by -50 in the middle. The margin plays no part in the middle.
			inset = target == 0 ? margin : (target == 1 ? -size - margin : -size / 2);
		} else {
			// Mirror of the near edges: with the same numbers the right edge gets 110, -10 and 50,
			// so at each target the edges lie 100 apart. For wide presets the two targets differ
			// and the control spans the parent less the margins.
			inset = target == 0 ? size + margin : (target == 1 ? -margin : size / 2);
		}
		// Measured from the anchors the control has now, which need not be the preset's. When they
		// match, the first term is zero and only the inset and the parent's origin remain.
		_offset[side] = parent_rect.size[axis] * (target - _anchor[side]) + inset + parent_rect.position[axis];
	}
	_standin_size_changed();
}

void Control::set_anchors_and_offsets_preset(LayoutPreset p_preset, LayoutPresetMode p_resize_mode, int32_t p_margin) {
	// Once the anchors sit at the preset's points, the offsets set next reduce to the insets, and
	// the control keeps its place when the parent is resized.
	set_anchors_preset(p_preset);
	set_offsets_preset(p_preset, p_resize_mode, p_margin);
}

// Moves the control by changing either its offsets or, with p_keep_offsets, its anchors. The size
// comes from the cache, so the last computed size is kept and both edges on an axis move together.
void Control::set_position(const Vector2 &p_position, bool p_keep_offsets) {
	if (p_keep_offsets) {
		_compute_anchors(Rect2(p_position, _size_cache), _offset, _anchor);
	} else {
		_compute_offsets(Rect2(p_position, _size_cache), _anchor, _offset);
	}
	_standin_size_changed();
}

void Control::set_size(const Vector2 &p_size, bool p_keep_offsets) {
	// Raised to the minimum before the edges are stored. A smaller size would leave edges that the
	// layout has to widen, and a grow direction other than the end would then shift the position.
	const Vector2 new_size = p_size.max(get_combined_minimum_size());
	if (p_keep_offsets) {
		_compute_anchors(Rect2(_pos_cache, new_size), _offset, _anchor);
	} else {
		_compute_offsets(Rect2(_pos_cache, new_size), _anchor, _offset);
	}
	_standin_size_changed();
}

// A request for zero is raised to the combined minimum, so the control shrinks as far as its
// content and custom minimum allow.
void Control::reset_size() {
	set_size(Vector2());
}

// Used by containers to place a child. With the anchors at the beginning, the offsets are the
// plain edges of the rectangle, and a later resize of the parent does not stretch the child before
// it is sorted again.
void Control::set_rect(const Rect2 &p_rect) {
	for (real_t &anchor : _anchor) {
		anchor = ANCHOR_BEGIN;
	}
	_compute_offsets(p_rect, _anchor, _offset);
	if (is_inside_tree()) {
		_standin_size_changed();
	}
}

void Control::set_global_position(const Vector2 &p_position, bool p_keep_offsets) {
	Transform2D inverse;
	// The global point is taken back into the parent's space, where positions are stored. Without
	// a parent item the transform stays the identity and the point is used as given.
	if (const CanvasItem *parent = _standin_parent_item()) {
		inverse = parent->get_global_transform().affine_inverse();
	}
	set_position(inverse.xform(p_position), p_keep_offsets);
}

Vector2 Control::get_global_position() const {
	return get_global_transform().get_origin();
}

Vector2 Control::get_screen_position() const {
	ERR_FAIL_COND_V(!is_inside_tree(), Vector2());
	return get_global_transform_with_canvas().get_origin();
}

Rect2 Control::get_global_rect() const {
	const Transform2D xform = get_global_transform();
	// Built from origin and scale only. A rotated control gets an unrotated rectangle starting at
	// its transformed origin, not the box around its corners.
	return Rect2(xform.get_origin(), xform.get_scale() * get_size());
}

Rect2 Control::get_screen_rect() const {
	ERR_FAIL_COND_V(!is_inside_tree(), Rect2());
	// Same construction as the global rectangle, but the canvas transform is included, so
	// scrolling or zooming the canvas shows in the result.
	const Transform2D xform = get_global_transform_with_canvas();
	return Rect2(xform.get_origin(), xform.get_scale() * get_size());
}

Transform2D Control::get_transform() const {
	Transform2D rot_scale;
	rot_scale.set_rotation_and_scale(_rotation, _scale);
	Transform2D offset;
	offset.set_origin(-_pivot_offset);
	// Moves the pivot to the origin, rotates and scales, then moves it back, so the pivot point
	// stays put. With pivot (50, 50) and scale 2 the origin lands at (-50, -50), and (50, 50) maps
	// to 100 - 50 = 50 on each axis.
	Transform2D xform = offset.affine_inverse() * (rot_scale * offset);
	// The position is added last, so rotation and scale do not act on it.
	xform.set_origin(xform.get_origin() + _pos_cache);
	return xform;
}

// Rotation, like scale and pivot, enters only through get_transform. The cached rectangle and the
// minimum size stay as they are, so no layout is started.
void Control::set_rotation(double p_radians) {
	_rotation = p_radians;
}

void Control::set_rotation_degrees(double p_degrees) {
	set_rotation(Math::deg_to_rad(float(p_degrees)));
}

double Control::get_rotation_degrees() const {
	return Math::rad_to_deg(_rotation);
}

void Control::set_scale(const Vector2 &p_scale) {
	_scale = p_scale;
	// A zero scale cannot be inverted for input; the engine nudges it the same way.
	if (_scale.x == 0) {
		_scale.x = CMP_EPSILON;
	}
	if (_scale.y == 0) {
		_scale.y = CMP_EPSILON;
	}
}

void Control::set_pivot_offset(const Vector2 &p_pivot_offset) {
	_pivot_offset = p_pivot_offset;
}

// The flags tell a parent container how to place this control, so the control's own rectangle is
// not recomputed here; the container does that when it sorts.
void Control::set_h_size_flags(BitField<SizeFlags> p_flags) {
	if (_h_size_flags == int64_t(p_flags)) {
		return;
	}
	_h_size_flags = int64_t(p_flags);
	emit_signal("size_flags_changed");
	notify_parent_container(this);
}

void Control::set_v_size_flags(BitField<SizeFlags> p_flags) {
	if (_v_size_flags == int64_t(p_flags)) {
		return;
	}
	_v_size_flags = int64_t(p_flags);
	emit_signal("size_flags_changed");
	notify_parent_container(this);
}

void Control::set_stretch_ratio(double p_ratio) {
	// Compared in stored precision, so setting the same ratio again does not start a sort. The
	// ratio weighs this control against its expanding siblings in a box.
	if (_stretch_ratio == float(p_ratio)) {
		return;
	}
	_stretch_ratio = p_ratio;
	emit_signal("size_flags_changed");
	notify_parent_container(this);
}

// The direction shows only when the minimum exceeds the space between the edges, but that may be
// the case right now, so the layout is run at once.
void Control::set_h_grow_direction(GrowDirection p_direction) {
	ERR_FAIL_INDEX(int(p_direction), 3);
	_h_grow = p_direction;
	_standin_size_changed();
}

void Control::set_v_grow_direction(GrowDirection p_direction) {
	ERR_FAIL_INDEX(int(p_direction), 3);
	_v_grow = p_direction;
	_standin_size_changed();
}

// --- Input and focus

void Control::set_mouse_filter(MouseFilter p_filter) {
	ERR_FAIL_INDEX(int(p_filter), 3);
	_mouse_filter = p_filter;
}

void Control::set_force_pass_scroll_events(bool p_force) {
	_force_pass_scroll_events = p_force;
}

void Control::set_default_cursor_shape(CursorShape p_shape) {
	ERR_FAIL_INDEX(int(p_shape), 17);
	_default_cursor_shape = p_shape;
}

// The position is ignored here: the whole control has one shape.
Control::CursorShape Control::get_cursor_shape(const Vector2 &) const {
	return _default_cursor_shape;
}

void Control::set_clip_contents(bool p_enable) {
	_clip_contents = p_enable;
}

void Control::set_tooltip_text(const String &p_hint) {
	_tooltip_text = p_hint;
}

void Control::set_layout_direction(LayoutDirection p_direction) {
	ERR_FAIL_INDEX(int(p_direction), 4);
	_layout_direction = p_direction;
}

bool Control::is_layout_rtl() const {
	return _layout_direction == LAYOUT_DIRECTION_RTL;
}

void Control::warp_mouse(const Vector2 &p_position) {
	ERR_FAIL_COND(!is_inside_tree());
	// The point is given in the control's own space and has to be taken through the canvas
	// transform before the pointer is moved.
	Input::get_singleton()->warp_mouse(get_global_transform_with_canvas().xform(p_position));
}

Control *Control::get_parent_control() const {
	return Object::cast_to<Control>(_standin_parent_item());
}

void Control::set_focus_mode(FocusMode p_mode) {
	ERR_FAIL_INDEX(int(p_mode), 3);
	// Focus is given up before the mode changes, since a control with FOCUS_NONE should not go on
	// holding it.
	if (is_inside_tree() && p_mode == FOCUS_NONE && _focus_mode != FOCUS_NONE && has_focus()) {
		release_focus();
	}
	_focus_mode = p_mode;
}

bool Control::has_focus() const {
	// The focus owner is kept per viewport and not in the control, so there is no flag here to
	// fall out of step. The tree check comes first because the viewport is reached through the
	// tree.
	return is_inside_tree() && standin::gui_focus_owner(get_viewport()) == this;
}

void Control::grab_focus() {
	ERR_FAIL_COND_MSG(!is_inside_tree(), "Control is not in scene tree.");
	// A refused request only warns, and the focus stays with its present owner.
	if (_focus_mode == FOCUS_NONE) {
		WARN_PRINT("This control can't grab focus. Use set_focus_mode() to allow a control to get focus.");
		return;
	}
	standin::gui_grab_focus(this);
}

void Control::grab_click_focus() {
	ERR_FAIL_COND(!is_inside_tree());
}

void Control::release_focus() {
	ERR_FAIL_COND(!is_inside_tree());
	standin::gui_release_focus(this);
}

// Acts on the viewport's current event. _standin_call_gui_input asks the viewport between its
// steps whether the input is handled, and goes no further if so.
void Control::accept_event() {
	if (is_inside_tree()) {
		standin::gui_accept_event(get_viewport());
	}
}

void Control::_gui_input(const Ref<InputEvent> &) {}

void Control::_standin_gui_input(const Ref<InputEvent> &) {}

// The point is local, so the rectangle starts at zero. Left and top edges belong to it, right and
// bottom do not: for size 100x20, (0, 0) is inside and (100, 10) is outside.
bool Control::_has_point(const Vector2 &p_point) const {
	return Rect2(Vector2(), get_size()).has_point(p_point);
}

// Offers the event in a fixed order: listeners of the signal, then _gui_input, then
// _standin_gui_input. A step that accepts the event keeps it from the later ones, so a listener
// can suppress the behavior that follows.
void Control::_standin_call_gui_input(const Ref<InputEvent> &p_event) {
	const uint64_t id = get_instance_id();
	auto stopped = [&]() {
		// The order of the tests matters: a freed control must not be asked anything, and the
		// viewport exists only for a control inside the tree.
		return !ObjectDB::get_instance(id) || !is_inside_tree() || get_viewport()->is_input_handled();
	};
	emit_signal("gui_input", p_event);
	if (stopped()) {
		return;
	}
	_gui_input(p_event);
	if (stopped()) {
		return;
	}
	_standin_gui_input(p_event);
}

// --- Notifications

void Control::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE:
			// The parent's rectangle is known from here on, so anchors take effect. The theme
			// notification follows because the controls above may bring themes that did not apply
			// before.
			_standin_size_changed();
			notification(NOTIFICATION_THEME_CHANGED);
			break;
		case NOTIFICATION_POST_ENTER_TREE:
			// Repeats the layout at the end of entering; if nothing has moved since, it returns
			// without emitting anything.
			_standin_size_changed();
			break;
		case NOTIFICATION_EXIT_TREE:
			// The GUI state of the viewport is told to drop this control while the viewport can
			// still be reached.
			standin::gui_forget_control(this);
			break;
		case NOTIFICATION_RESIZED:
			emit_signal("resized");
			break;
		case NOTIFICATION_THEME_CHANGED:
			emit_signal("theme_changed");
			// Fonts, style boxes and constants feed into minimum sizes, so a new theme may call
			// for a new size.
			update_minimum_size();
			break;
		case NOTIFICATION_VISIBILITY_CHANGED:
			if (!is_inside_tree()) {
				break;
			}
			if (!is_visible_in_tree()) {
				// Hiding is treated like leaving the tree, so the GUI state does not go on
				// referring to a control that cannot be seen.
				standin::gui_forget_control(this);
			} else {
				// Called directly, not queued, because requests were skipped while hidden. The
				// size is then computed from an up-to-date minimum, and also catches changes of
				// the parent.
				_update_minimum_size();
				_standin_size_changed();
			}
			// Needed for hiding as well as showing, since containers leave hidden children out and
			// the siblings have to close or open the gap.
			notify_parent_container(this);
			break;
		case NOTIFICATION_FOCUS_ENTER:
			emit_signal("focus_entered");
			break;
		case NOTIFICATION_FOCUS_EXIT:
			emit_signal("focus_exited");
			break;
		case NOTIFICATION_MOUSE_ENTER:
			emit_signal("mouse_entered");
			break;
		case NOTIFICATION_MOUSE_EXIT:
			emit_signal("mouse_exited");
			break;
		default:
			break;
	}
}

// Registers the names by which scripts and scene files reach the class, so renaming an entry
// breaks them even if the C++ code still builds. The DEFVAL values serve calls made by name and
// are stated separately from the defaults of the C++ declarations.
void Control::_bind_methods() {
	ClassDB::bind_method(D_METHOD("accept_event"), &Control::accept_event);
	ClassDB::bind_method(D_METHOD("get_minimum_size"), &Control::get_minimum_size);
	ClassDB::bind_method(D_METHOD("get_combined_minimum_size"), &Control::get_combined_minimum_size);
	ClassDB::bind_method(D_METHOD("update_minimum_size"), &Control::update_minimum_size);
	ClassDB::bind_method(D_METHOD("set_anchors_preset", "preset", "keep_offsets"), &Control::set_anchors_preset, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("set_offsets_preset", "preset", "resize_mode", "margin"), &Control::set_offsets_preset, DEFVAL(PRESET_MODE_MINSIZE), DEFVAL(0));
	ClassDB::bind_method(D_METHOD("set_anchors_and_offsets_preset", "preset", "resize_mode", "margin"), &Control::set_anchors_and_offsets_preset, DEFVAL(PRESET_MODE_MINSIZE), DEFVAL(0));
	// Bound under its own name because the anchor properties below refer to their setter by this
	// string.
	ClassDB::bind_method(D_METHOD("_set_anchor", "side", "anchor"), &Control::_set_anchor);
	ClassDB::bind_method(D_METHOD("set_anchor", "side", "anchor", "keep_offset", "push_opposite_anchor"), &Control::set_anchor, DEFVAL(false), DEFVAL(true));
	ClassDB::bind_method(D_METHOD("get_anchor", "side"), &Control::get_anchor);
	ClassDB::bind_method(D_METHOD("set_offset", "side", "offset"), &Control::set_offset);
	ClassDB::bind_method(D_METHOD("get_offset", "offset"), &Control::get_offset);
	// The default for pushing is false here, while set_anchor has true: the same anchor value can
	// therefore clamp in one call and push in the other.
	ClassDB::bind_method(D_METHOD("set_anchor_and_offset", "side", "anchor", "offset", "push_opposite_anchor"), &Control::set_anchor_and_offset, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("set_begin", "position"), &Control::set_begin);
	ClassDB::bind_method(D_METHOD("set_end", "position"), &Control::set_end);
	ClassDB::bind_method(D_METHOD("get_begin"), &Control::get_begin);
	ClassDB::bind_method(D_METHOD("get_end"), &Control::get_end);
	ClassDB::bind_method(D_METHOD("set_position", "position", "keep_offsets"), &Control::set_position, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_position"), &Control::get_position);
	ClassDB::bind_method(D_METHOD("set_size", "size", "keep_offsets"), &Control::set_size, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_size"), &Control::get_size);
	ClassDB::bind_method(D_METHOD("reset_size"), &Control::reset_size);
	STANDIN_BIND_SETGET(set_custom_minimum_size, get_custom_minimum_size, "size")
	ClassDB::bind_method(D_METHOD("set_global_position", "position", "keep_offsets"), &Control::set_global_position, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_global_position"), &Control::get_global_position);
	ClassDB::bind_method(D_METHOD("get_screen_position"), &Control::get_screen_position);
	STANDIN_BIND_SETGET(set_rotation, get_rotation, "radians")
	STANDIN_BIND_SETGET(set_rotation_degrees, get_rotation_degrees, "degrees")
	STANDIN_BIND_SETGET(set_scale, get_scale, "scale")
	STANDIN_BIND_SETGET(set_pivot_offset, get_pivot_offset, "pivot_offset")
	ClassDB::bind_method(D_METHOD("get_parent_area_size"), &Control::get_parent_area_size);
	ClassDB::bind_method(D_METHOD("get_rect"), &Control::get_rect);
	ClassDB::bind_method(D_METHOD("get_global_rect"), &Control::get_global_rect);
	ClassDB::bind_method(D_METHOD("get_screen_rect"), &Control::get_screen_rect);
	STANDIN_BIND_SETGET(set_focus_mode, get_focus_mode, "mode")
	ClassDB::bind_method(D_METHOD("has_focus"), &Control::has_focus);
	ClassDB::bind_method(D_METHOD("grab_focus"), &Control::grab_focus);
	ClassDB::bind_method(D_METHOD("release_focus"), &Control::release_focus);
	ClassDB::bind_method(D_METHOD("grab_click_focus"), &Control::grab_click_focus);
	STANDIN_BIND_SETGET(set_h_size_flags, get_h_size_flags, "flags")
	STANDIN_BIND_SETGET(set_v_size_flags, get_v_size_flags, "flags")
	STANDIN_BIND_SETGET(set_stretch_ratio, get_stretch_ratio, "ratio")
	STANDIN_BIND_SETGET(set_h_grow_direction, get_h_grow_direction, "direction")
	STANDIN_BIND_SETGET(set_v_grow_direction, get_v_grow_direction, "direction")
	STANDIN_BIND_SETGET(set_mouse_filter, get_mouse_filter, "filter")
	STANDIN_BIND_SETGET(set_force_pass_scroll_events, is_force_pass_scroll_events, "force_pass_scroll_events")
	STANDIN_BIND_SETGET(set_default_cursor_shape, get_default_cursor_shape, "shape")
	ClassDB::bind_method(D_METHOD("get_cursor_shape", "position"), &Control::get_cursor_shape, DEFVAL(Vector2()));
	STANDIN_BIND_SETGET(set_clip_contents, is_clipping_contents, "enable")
	STANDIN_BIND_SETGET(set_tooltip_text, get_tooltip_text, "hint")
	STANDIN_BIND_SETGET(set_layout_direction, get_layout_direction, "direction")
	ClassDB::bind_method(D_METHOD("is_layout_rtl"), &Control::is_layout_rtl);
	ClassDB::bind_method(D_METHOD("warp_mouse", "position"), &Control::warp_mouse);
	ClassDB::bind_method(D_METHOD("get_parent_control"), &Control::get_parent_control);
	STANDIN_BIND_SETGET(set_theme, get_theme, "theme")
	STANDIN_BIND_SETGET(set_theme_type_variation, get_theme_type_variation, "theme_type")
	ClassDB::bind_method(D_METHOD("begin_bulk_theme_override"), &Control::begin_bulk_theme_override);
	ClassDB::bind_method(D_METHOD("end_bulk_theme_override"), &Control::end_bulk_theme_override);
	ClassDB::bind_method(D_METHOD("add_theme_icon_override", "name", "texture"), &Control::add_theme_icon_override);
	ClassDB::bind_method(D_METHOD("add_theme_stylebox_override", "name", "stylebox"), &Control::add_theme_stylebox_override);
	ClassDB::bind_method(D_METHOD("add_theme_font_override", "name", "font"), &Control::add_theme_font_override);
	ClassDB::bind_method(D_METHOD("add_theme_font_size_override", "name", "font_size"), &Control::add_theme_font_size_override);
	ClassDB::bind_method(D_METHOD("add_theme_color_override", "name", "color"), &Control::add_theme_color_override);
	ClassDB::bind_method(D_METHOD("add_theme_constant_override", "name", "constant"), &Control::add_theme_constant_override);
	ClassDB::bind_method(D_METHOD("remove_theme_icon_override", "name"), &Control::remove_theme_icon_override);
	ClassDB::bind_method(D_METHOD("remove_theme_stylebox_override", "name"), &Control::remove_theme_stylebox_override);
	ClassDB::bind_method(D_METHOD("remove_theme_font_override", "name"), &Control::remove_theme_font_override);
	ClassDB::bind_method(D_METHOD("remove_theme_font_size_override", "name"), &Control::remove_theme_font_size_override);
	ClassDB::bind_method(D_METHOD("remove_theme_color_override", "name"), &Control::remove_theme_color_override);
	ClassDB::bind_method(D_METHOD("remove_theme_constant_override", "name"), &Control::remove_theme_constant_override);
	ClassDB::bind_method(D_METHOD("get_theme_icon", "name", "theme_type"), &Control::get_theme_icon, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("get_theme_stylebox", "name", "theme_type"), &Control::get_theme_stylebox, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("get_theme_font", "name", "theme_type"), &Control::get_theme_font, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("get_theme_font_size", "name", "theme_type"), &Control::get_theme_font_size, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("get_theme_color", "name", "theme_type"), &Control::get_theme_color, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("get_theme_constant", "name", "theme_type"), &Control::get_theme_constant, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("has_theme_icon_override", "name"), &Control::has_theme_icon_override);
	ClassDB::bind_method(D_METHOD("has_theme_stylebox_override", "name"), &Control::has_theme_stylebox_override);
	ClassDB::bind_method(D_METHOD("has_theme_font_override", "name"), &Control::has_theme_font_override);
	ClassDB::bind_method(D_METHOD("has_theme_font_size_override", "name"), &Control::has_theme_font_size_override);
	ClassDB::bind_method(D_METHOD("has_theme_color_override", "name"), &Control::has_theme_color_override);
	ClassDB::bind_method(D_METHOD("has_theme_constant_override", "name"), &Control::has_theme_constant_override);
	ClassDB::bind_method(D_METHOD("has_theme_icon", "name", "theme_type"), &Control::has_theme_icon, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("has_theme_stylebox", "name", "theme_type"), &Control::has_theme_stylebox, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("has_theme_font", "name", "theme_type"), &Control::has_theme_font, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("has_theme_font_size", "name", "theme_type"), &Control::has_theme_font_size, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("has_theme_color", "name", "theme_type"), &Control::has_theme_color, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("has_theme_constant", "name", "theme_type"), &Control::has_theme_constant, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("get_theme_default_base_scale"), &Control::get_theme_default_base_scale);
	ClassDB::bind_method(D_METHOD("get_theme_default_font"), &Control::get_theme_default_font);
	ClassDB::bind_method(D_METHOD("get_theme_default_font_size"), &Control::get_theme_default_font_size);

	// Properties name their accessors as strings, so the methods have to be bound above and the
	// spelling has to match exactly.
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "clip_contents"), "set_clip_contents", "is_clipping_contents");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "custom_minimum_size"), "set_custom_minimum_size", "get_custom_minimum_size");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "layout_direction"), "set_layout_direction", "get_layout_direction");
	// One setter and getter pair serves four properties; the side given last is passed to them as
	// the first argument.
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "anchor_left"), "_set_anchor", "get_anchor", SIDE_LEFT);
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "anchor_top"), "_set_anchor", "get_anchor", SIDE_TOP);
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "anchor_right"), "_set_anchor", "get_anchor", SIDE_RIGHT);
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "anchor_bottom"), "_set_anchor", "get_anchor", SIDE_BOTTOM);
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "offset_left"), "set_offset", "get_offset", SIDE_LEFT);
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "offset_top"), "set_offset", "get_offset", SIDE_TOP);
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "offset_right"), "set_offset", "get_offset", SIDE_RIGHT);
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "offset_bottom"), "set_offset", "get_offset", SIDE_BOTTOM);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "grow_horizontal"), "set_h_grow_direction", "get_h_grow_direction");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "grow_vertical"), "set_v_grow_direction", "get_v_grow_direction");
	// Assigning size or position through the property leaves p_keep_offsets at its bound default
	// of false, so offsets change and anchors stay.
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "size"), "set_size", "get_size");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "position"), "set_position", "get_position");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "global_position"), "set_global_position", "get_global_position");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "rotation"), "set_rotation", "get_rotation");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "rotation_degrees"), "set_rotation_degrees", "get_rotation_degrees");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "scale"), "set_scale", "get_scale");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "pivot_offset"), "set_pivot_offset", "get_pivot_offset");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "size_flags_horizontal"), "set_h_size_flags", "get_h_size_flags");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "size_flags_vertical"), "set_v_size_flags", "get_v_size_flags");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "size_flags_stretch_ratio"), "set_stretch_ratio", "get_stretch_ratio");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "tooltip_text"), "set_tooltip_text", "get_tooltip_text");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "focus_mode"), "set_focus_mode", "get_focus_mode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "mouse_filter"), "set_mouse_filter", "get_mouse_filter");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "mouse_force_pass_scroll_events"), "set_force_pass_scroll_events", "is_force_pass_scroll_events");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "mouse_default_cursor_shape"), "set_default_cursor_shape", "get_default_cursor_shape");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "theme", PROPERTY_HINT_RESOURCE_TYPE, "Theme"), "set_theme", "get_theme");
	ADD_PROPERTY(PropertyInfo(Variant::STRING_NAME, "theme_type_variation"), "set_theme_type_variation", "get_theme_type_variation");

	// Declares signals emitted by the methods above; each name has to match the string passed to
	// emit_signal.
	ADD_SIGNAL(MethodInfo("resized"));
	ADD_SIGNAL(MethodInfo("gui_input", PropertyInfo(Variant::OBJECT, "event", PROPERTY_HINT_RESOURCE_TYPE, "InputEvent")));
	ADD_SIGNAL(MethodInfo("mouse_entered"));
	ADD_SIGNAL(MethodInfo("mouse_exited"));
	ADD_SIGNAL(MethodInfo("focus_entered"));
	ADD_SIGNAL(MethodInfo("focus_exited"));
	ADD_SIGNAL(MethodInfo("size_flags_changed"));
	ADD_SIGNAL(MethodInfo("minimum_size_changed"));
	ADD_SIGNAL(MethodInfo("theme_changed"));

	// Makes the names available to scripts. Which values the setters accept is decided by their
	// own range checks, not by this list.
	BIND_ENUM_CONSTANT(FOCUS_NONE);
	BIND_ENUM_CONSTANT(FOCUS_CLICK);
	BIND_ENUM_CONSTANT(FOCUS_ALL);
	BIND_ENUM_CONSTANT(CURSOR_ARROW);
	BIND_ENUM_CONSTANT(CURSOR_POINTING_HAND);
	BIND_ENUM_CONSTANT(PRESET_TOP_LEFT);
	BIND_ENUM_CONSTANT(PRESET_CENTER);
	BIND_ENUM_CONSTANT(PRESET_FULL_RECT);
	BIND_ENUM_CONSTANT(MOUSE_FILTER_STOP);
	BIND_ENUM_CONSTANT(MOUSE_FILTER_PASS);
	BIND_ENUM_CONSTANT(MOUSE_FILTER_IGNORE);
	BIND_ENUM_CONSTANT(SIZE_SHRINK_BEGIN);
	BIND_ENUM_CONSTANT(SIZE_FILL);
	BIND_ENUM_CONSTANT(SIZE_EXPAND);
	BIND_ENUM_CONSTANT(SIZE_EXPAND_FILL);
	BIND_ENUM_CONSTANT(SIZE_SHRINK_CENTER);
	BIND_ENUM_CONSTANT(SIZE_SHRINK_END);
	BIND_CONSTANT(NOTIFICATION_RESIZED);
	BIND_CONSTANT(NOTIFICATION_MOUSE_ENTER);
	BIND_CONSTANT(NOTIFICATION_MOUSE_EXIT);
	BIND_CONSTANT(NOTIFICATION_FOCUS_ENTER);
	BIND_CONSTANT(NOTIFICATION_FOCUS_EXIT);
	BIND_CONSTANT(NOTIFICATION_THEME_CHANGED);
}

// Returns only the theme set on this control, null if there is none; inherited themes show up in
// the item lookups but not here.
Ref<Theme> Control::get_theme() const {
	return _theme;
}

} // namespace godot
