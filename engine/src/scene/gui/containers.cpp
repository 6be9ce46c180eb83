/*
 * Lays out child controls for the box, grid, center, margin and panel containers. A layout request
 * enters through queue_sort, which defers a single _sort_children call; that sends the sort
 * notification, and the concrete container answers by giving its children rectangles through
 * fit_child_in_rect. The minimum size methods go over the same children as the layout, so a change
 * to separations, margins or the choice of children has to be made in both. Box and grid layouts
 * work in whole pixels and hand out the leftover ones explicitly.
 */
#include <godot_cpp/classes/box_container.hpp>
#include <godot_cpp/classes/center_container.hpp>
#include <godot_cpp/classes/container.hpp>
#include <godot_cpp/classes/grid_container.hpp>
#include <godot_cpp/classes/h_box_container.hpp>
#include <godot_cpp/classes/margin_container.hpp>
#include <godot_cpp/classes/panel_container.hpp>
#include <godot_cpp/classes/style_box.hpp>
#include <godot_cpp/classes/v_box_container.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace godot {

namespace {

// Keeps the tree order, which decides the place of a child in boxes and grids. The pointers are
// borrowed from the tree, so the list is built anew for each pass and not stored.
std::vector<Control *> sortable_children(const Container *p_container) {
	std::vector<Control *> children;
	for (int32_t i = 0; i < p_container->get_child_count(); i++) {
		if (Control *c = p_container->_standin_sortable_child(i)) {
			children.push_back(c);
		}
	}
	return children;
}

// Drops the fraction toward zero, so a minimum of 10.9 counts as 10 in the box and grid code.
Vector2i vector2i(const Vector2 &p_v) {
	return Vector2i(int32_t(p_v.x), int32_t(p_v.y));
}

} // namespace

// --- Container

Container::Container() {
	// Containers let the mouse through by default.
	set_mouse_filter(MOUSE_FILTER_PASS);
}

// Returns null for children that take no part in the layout: nodes that are not controls,
// top-level controls and hidden ones. A hidden child thus leaves neither a gap nor a separation
// behind.
Control *Container::_standin_sortable_child(int32_t p_index) const {
	Control *c = Object::cast_to<Control>(get_child(p_index));
	if (!c || c->is_set_as_top_level() || !c->is_visible()) {
		return nullptr;
	}
	return c;
}

// Merges any number of requests into one deferred sort. Outside the tree the request is dropped,
// which loses nothing because entering the tree queues a sort.
void Container::queue_sort() {
	if (!is_inside_tree() || _pending_sort) {
		return;
	}
	_pending_sort = true;
	callable_mp(this, &Container::_sort_children).call_deferred();
}

void Container::_sort_children() {
	if (!is_inside_tree()) {
		// The container left the tree between the request and this deferred call; a flag left set
		// would make queue_sort ignore later requests.
		_pending_sort = false;
		return;
	}
	// Handlers of the signals below may free this container, so its id is looked up again before
	// members are touched.
	const uint64_t id = get_instance_id();
	notification(NOTIFICATION_PRE_SORT_CHILDREN);
	emit_signal("pre_sort_children");
	if (!ObjectDB::get_instance(id)) {
		return;
	}
	// The notification runs the container's own layout before the signal goes out, so a
	// sort_children handler sees placed children and can still move them.
	notification(NOTIFICATION_SORT_CHILDREN);
	emit_signal("sort_children");
	if (ObjectDB::get_instance(id)) {
		// Cleared only at the end, so queue_sort calls caused by resizing the children during this
		// pass are ignored instead of starting an endless series of sorts.
		_pending_sort = false;
	}
}

// Turns a slot into the child's final rectangle, one axis at a time. In a slot 100 wide, a child
// with minimum 40 gets all 100 with SIZE_FILL; without it, it stays 40 wide and moves by 60 for
// shrink end, by 30 for shrink center and by 0 otherwise.
void Container::fit_child_in_rect(Control *p_child, const Rect2 &p_rect) {
	ERR_FAIL_NULL(p_child);
	ERR_FAIL_COND(p_child->get_parent() != this);
	const Vector2 minimum = p_child->get_combined_minimum_size();
	const int64_t h = int64_t(p_child->get_h_size_flags());
	const int64_t v = int64_t(p_child->get_v_size_flags());
	Rect2 r = p_rect;
	// SIZE_FILL wins over the shrink flags, which are read only when it is absent.
	if (!(h & SIZE_FILL)) {
		r.size.x = minimum.x;
		if (h & SIZE_SHRINK_END) {
			r.position.x += p_rect.size.x - minimum.x;
		} else if (h & SIZE_SHRINK_CENTER) {
			// Rounding down keeps the child on whole pixels: 59 spare pixels give an offset of 29,
			// not 29.5.
			r.position.x += std::floor((p_rect.size.x - minimum.x) / 2);
		}
	}
	if (!(v & SIZE_FILL)) {
		r.size.y = minimum.y;
		if (v & SIZE_SHRINK_END) {
			r.position.y += p_rect.size.y - minimum.y;
		} else if (v & SIZE_SHRINK_CENTER) {
			r.position.y += std::floor((p_rect.size.y - minimum.y) / 2);
		}
	}
	// set_rect also resets the anchors, so the child stays where the sort put it until the next
	// sort. Rotation and scale are reset as well, so values set by hand on a child do not survive
	// a sort.
	p_child->set_rect(r);
	p_child->set_rotation(0);
	p_child->set_scale(Vector2(1, 1));
}

void Container::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE:
			// A sort queued before the container last left the tree may still be marked as pending
			// and would block the request below.
			_pending_sort = false;
			queue_sort();
			break;
		case NOTIFICATION_RESIZED:
		case NOTIFICATION_THEME_CHANGED:
		case NOTIFICATION_CHILD_ORDER_CHANGED:
			// Both calls are deferred, so a burst of these notifications costs one minimum size
			// update and one sort.
			update_minimum_size();
			queue_sort();
			break;
		case NOTIFICATION_VISIBILITY_CHANGED:
			// Nothing is queued on hiding; becoming visible again queues the sort.
			if (is_visible_in_tree()) {
				queue_sort();
			}
			break;
		default:
			break;
	}
}

void Container::_bind_methods() {
	ClassDB::bind_method(D_METHOD("queue_sort"), &Container::queue_sort);
	ClassDB::bind_method(D_METHOD("fit_child_in_rect", "child", "rect"), &Container::fit_child_in_rect);
	ADD_SIGNAL(MethodInfo("pre_sort_children"));
	ADD_SIGNAL(MethodInfo("sort_children"));
	BIND_CONSTANT(NOTIFICATION_PRE_SORT_CHILDREN);
	BIND_CONSTANT(NOTIFICATION_SORT_CHILDREN);
}

// --- BoxContainer

HBoxContainer::HBoxContainer()
		: BoxContainer(false) {}

// Fixes only the starting axis; set_vertical can change it later.
VBoxContainer::VBoxContainer()
		: BoxContainer(true) {}

BoxContainer::BoxContainer(bool p_vertical)
		: _vertical(p_vertical) {}

// Lays out along one axis in three steps: collect minimums, divide the spare space among expanding
// children by stretch ratio, then place. With width 300, separation 10 and three children of
// minimum 50, the outer two expanding equally, 280 pixels remain after separations and 130 are
// spare. The expanding pair shares 50 + 50 + 130 = 230, so the children span 0-115, 125-175 and
// 185-300.
void BoxContainer::_resort() {
	const Vector2i new_size = vector2i(get_size());
	const int separation = get_theme_constant("separation");
	struct MinSizeCache {
		int min_size = 0;
		bool will_stretch = false;
		int final_size = 0;
	};
	const std::vector<Control *> children = sortable_children(this);
	if (children.empty()) {
		return;
	}
	std::vector<MinSizeCache> cache(children.size());
	// stretch_min sums the minimums of all children; stretch_avail holds the minimums of the
	// expanding ones and later also the spare space.
	int stretch_min = 0;
	int stretch_avail = 0;
	float stretch_ratio_total = 0.0f;
	for (size_t i = 0; i < children.size(); i++) {
		Control *c = children[i];
		const Vector2i size = vector2i(c->get_combined_minimum_size());
		MinSizeCache &msc = cache[i];
		msc.min_size = _vertical ? size.y : size.x;
		msc.will_stretch = (_vertical ? c->get_v_size_flags() : c->get_h_size_flags()).has_flag(SIZE_EXPAND);
		stretch_min += msc.min_size;
		if (msc.will_stretch) {
			stretch_avail += msc.min_size;
			stretch_ratio_total += c->get_stretch_ratio();
		}
		msc.final_size = msc.min_size;
	}
	const int count = int(children.size());
	const int stretch_max = (_vertical ? new_size.y : new_size.x) - (count - 1) * separation;
	// Clamped at zero: when the container is too small, nothing is spare and the children keep
	// their minimums and run past the end.
	const int stretch_diff = std::max(0, stretch_max - stretch_min);
	stretch_avail += stretch_diff;

	// Controls that cannot stretch to their share drop out of the stretching, largest first, until the rest
	// fit; fractional pixels accumulate and are handed out one at a time.
	bool has_stretched = false;
	// Skipped when no child expands or the ratios sum to zero; has_stretched then stays false and
	// the alignment decides where the group sits.
	while (stretch_ratio_total > 0) {
		has_stretched = true;
		bool refit_successful = true;
		float error = 0.0f;
		for (size_t i = 0; i < children.size(); i++) {
			MinSizeCache &msc = cache[i];
			if (!msc.will_stretch) {
				continue;
			}
			const float final_pixel_size = float(stretch_avail) * children[i]->get_stretch_ratio() / stretch_ratio_total;
			// Carries the lost fractions forward: two shares of 115.5 become 115 and 116, so the
			// total of 231 is kept.
			error += final_pixel_size - float(int(final_pixel_size));
			// A child whose share is below its minimum gets the minimum and leaves the pool. With
			// 200 to share equally and minimums 150 and 20, the first share of 100 is too small;
			// the pool shrinks to 50, which all goes to the second child.
			if (final_pixel_size < float(msc.min_size)) {
				msc.will_stretch = false;
				stretch_ratio_total -= children[i]->get_stretch_ratio();
				refit_successful = false;
				stretch_avail -= msc.min_size;
				msc.final_size = msc.min_size;
				// The pool and the ratio total have changed, so shares computed earlier in this
				// pass are stale and the pass starts over. Each failed pass removes one child,
				// which bounds the loop.
				break;
			}
			msc.final_size = int(final_pixel_size);
			if (error >= 1) {
				msc.final_size += 1;
				error -= 1;
			}
		}
		if (refit_successful) {
			break;
		}
	}

	int ofs = 0;
	// Alignment matters only when nothing stretched. With 130 spare pixels the group starts at 65
	// for center and at 130 for end.
	if (!has_stretched) {
		if (_alignment == ALIGNMENT_CENTER) {
			ofs = stretch_diff / 2;
		} else if (_alignment == ALIGNMENT_END) {
			ofs = stretch_diff;
		}
	}
	for (int i = 0; i < count; i++) {
		const MinSizeCache &msc = cache[i];
		if (i > 0) {
			ofs += separation;
		}
		const int from = ofs;
		int to = ofs + msc.final_size;
		if (msc.will_stretch && i == count - 1) {
			// The last stretching control takes the remaining pixels.
			to = _vertical ? new_size.y : new_size.x;
		}
		const int size = to - from;
		// Across the box each child is offered the full size; its own flags then decide in
		// fit_child_in_rect how much of that it fills.
		const Rect2 rect = _vertical ? Rect2(0, from, new_size.x, size) : Rect2(from, 0, size, new_size.y);
		fit_child_in_rect(children[i], rect);
		ofs = to;
	}
}

// Adds up sizes and separations along the box and takes the largest size across it. Children of
// 30x20 and 50x10 with separation 4 need 84x20 in a row and 50x34 in a column.
Vector2 BoxContainer::_standin_minimum_size() const {
	const int separation = get_theme_constant("separation");
	Vector2i minimum;
	bool first = true;
	for (Control *c : sortable_children(this)) {
		const Vector2i size = vector2i(c->get_combined_minimum_size());
		if (_vertical) {
			minimum.x = std::max(minimum.x, size.x);
			minimum.y += size.y + (first ? 0 : separation);
		} else {
			minimum.y = std::max(minimum.y, size.y);
			minimum.x += size.x + (first ? 0 : separation);
		}
		first = false;
	}
	return Vector2(minimum);
}

// Adds an empty control that expands along the current axis and so pushes its neighbours apart.
// The spacer belongs to the tree as a child; the returned pointer is for further setup.
Control *BoxContainer::add_spacer(bool p_begin) {
	Control *c = memnew(Control);
	c->set_mouse_filter(MOUSE_FILTER_PASS);
	if (_vertical) {
		c->set_v_size_flags(SIZE_EXPAND_FILL);
	} else {
		c->set_h_size_flags(SIZE_EXPAND_FILL);
	}
	add_child(c);
	if (p_begin) {
		move_child(c, 0);
	}
	return c;
}

// Needs only a new sort, since the alignment has no part in the minimum size.
void BoxContainer::set_alignment(AlignmentMode p_alignment) {
	ERR_FAIL_INDEX(int(p_alignment), 3);
	if (_alignment == p_alignment) {
		return;
	}
	_alignment = p_alignment;
	queue_sort();
}

// Swaps the axis along which minimums add up, so the minimum size changes along with the layout.
void BoxContainer::set_vertical(bool p_vertical) {
	_vertical = p_vertical;
	update_minimum_size();
	queue_sort();
}

void BoxContainer::_notification(int p_what) {
	if (p_what == NOTIFICATION_SORT_CHILDREN) {
		_resort();
	}
}

void BoxContainer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("add_spacer", "begin"), &BoxContainer::add_spacer);
	ClassDB::bind_method(D_METHOD("set_alignment", "alignment"), &BoxContainer::set_alignment);
	ClassDB::bind_method(D_METHOD("get_alignment"), &BoxContainer::get_alignment);
	ClassDB::bind_method(D_METHOD("set_vertical", "vertical"), &BoxContainer::set_vertical);
	ClassDB::bind_method(D_METHOD("is_vertical"), &BoxContainer::is_vertical);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "alignment"), "set_alignment", "get_alignment");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "vertical"), "set_vertical", "is_vertical");
	BIND_ENUM_CONSTANT(ALIGNMENT_BEGIN);
	BIND_ENUM_CONSTANT(ALIGNMENT_CENTER);
	BIND_ENUM_CONSTANT(ALIGNMENT_END);
}

// --- GridContainer

void GridContainer::_resort() {
	// Children fill the grid row by row: with 3 columns, index 4 lands in row 1, column 1. The
	// steps are track minimums, the space left for expanding tracks, pixel shares, then placement.
	std::map<int, int> col_minw;
	std::map<int, int> row_minh;
	std::set<int> col_expanded;
	std::set<int> row_expanded;
	const int hsep = get_theme_constant("h_separation");
	const int vsep = get_theme_constant("v_separation");
	const std::vector<Control *> children = sortable_children(this);
	const int count = int(children.size());
	for (int index = 0; index < count; index++) {
		Control *c = children[index];
		const int row = index / _columns;
		const int col = index % _columns;
		const Vector2i ms = vector2i(c->get_combined_minimum_size());
		// The count check takes the first value as it is instead of comparing it with the zero
		// that the map would insert.
		col_minw[col] = col_minw.count(col) ? std::max(col_minw[col], ms.x) : ms.x;
		row_minh[row] = row_minh.count(row) ? std::max(row_minh[row], ms.y) : ms.y;
		// One expanding child is enough to make its whole column expand, and likewise its row
		// below.
		if (c->get_h_size_flags().has_flag(SIZE_EXPAND)) {
			col_expanded.insert(col);
		}
		if (c->get_v_size_flags().has_flag(SIZE_EXPAND)) {
			row_expanded.insert(row);
		}
	}
	const int max_col = std::min(count, _columns);
	const int max_row = int(std::ceil(float(count) / float(_columns)));
	// Empty columns count as expanded.
	for (int i = count; i < _columns; i++) {
		// With 2 children and 4 columns, columns 2 and 3 join the equal shares and show up as
		// blank space on the right. They have no minimum entry, which settle reads as 0.
		col_expanded.insert(i);
	}

	// Becomes the space for expanding tracks: the full size less the fixed tracks and the
	// separations.
	Vector2 remaining = get_size();
	for (const auto &e : col_minw) {
		if (!col_expanded.count(e.first)) {
			remaining.x -= e.second;
		}
	}
	for (const auto &e : row_minh) {
		if (!row_expanded.count(e.first)) {
			remaining.y -= e.second;
		}
	}
	remaining.y -= vsep * std::max(max_row - 1, 0);
	remaining.x -= hsep * std::max(max_col - 1, 0);

	// An expanded column or row that cannot get its minimum from an equal share stops expanding, largest first.
	auto settle = [](std::set<int> &r_expanded, std::map<int, int> &r_min, real_t &r_remaining) {
		bool can_fit = false;
		while (!can_fit && !r_expanded.empty()) {
			// With 200 pixels for two columns of minimum 150 and 20, the share of 100 fails the
			// first; the largest is removed with its 150, and the remaining 50 suits the other. If
			// no track fits, the set ends up empty and every track keeps its minimum.
			can_fit = true;
			int max_index = *r_expanded.begin();
			for (int e : r_expanded) {
				if (r_min[e] > r_min[max_index]) {
					max_index = e;
				}
				if (can_fit && (r_remaining / r_expanded.size()) < r_min[e]) {
					can_fit = false;
				}
			}
			if (!can_fit) {
				r_expanded.erase(max_index);
				r_remaining -= r_min[max_index];
			}
		}
	};
	settle(col_expanded, col_minw, remaining.x);
	settle(row_expanded, row_minh, remaining.y);

	int col_expand = 0;
	int col_remaining_pixel = 0;
	if (!col_expanded.empty()) {
		// Whole-pixel share plus remainder: 302 pixels over 3 columns give 100 each and 2 left
		// over.
		col_expand = int(remaining.x) / int(col_expanded.size());
		col_remaining_pixel = int(remaining.x) - int(col_expanded.size()) * col_expand;
	}
	int row_expand = 0;
	int row_remaining_pixel = 0;
	if (!row_expanded.empty()) {
		row_expand = int(remaining.y) / int(row_expanded.size());
		row_remaining_pixel = int(remaining.y) - int(row_expanded.size()) * row_expand;
	}
	int col_remaining_pixel_index = 0;
	for (int i = 0; i < max_col && col_remaining_pixel > 0; i++) {
		if (col_expanded.count(i)) {
			// Ends up just past the last column that receives an extra pixel. In the case of 2
			// leftover pixels it is 2, so columns 0 and 1 become 101 wide and column 2 stays at
			// 100.
			col_remaining_pixel_index = i + 1;
			col_remaining_pixel--;
		}
	}
	int row_remaining_pixel_index = 0;
	for (int i = 0; i < max_row && row_remaining_pixel > 0; i++) {
		if (row_expanded.count(i)) {
			row_remaining_pixel_index = i + 1;
			row_remaining_pixel--;
		}
	}

	int col_ofs = 0;
	int row_ofs = 0;
	for (int index = 0; index < count; index++) {
		const int row = index / _columns;
		const int col = index % _columns;
		if (col == 0) {
			col_ofs = 0;
			if (row > 0) {
				// Steps over the previous row. Its height has to be worked out exactly as for the
				// cell size below, extra pixel included, or rows would overlap or drift apart.
				row_ofs += (row_expanded.count(row - 1) ? row_expand : row_minh[row - 1]) + vsep;
				if (row_expanded.count(row - 1) && row - 1 < row_remaining_pixel_index) {
					row_ofs++;
				}
			}
		}
		Vector2 s(col_expanded.count(col) ? col_expand : col_minw[col], row_expanded.count(row) ? row_expand : row_minh[row]);
		if (col_expanded.count(col) && col < col_remaining_pixel_index) {
			s.x++;
		}
		if (row_expanded.count(row) && row < row_remaining_pixel_index) {
			s.y++;
		}
		fit_child_in_rect(children[index], Rect2(Vector2(col_ofs, row_ofs), s));
		col_ofs += int(s.x) + hsep;
	}
}

Vector2 GridContainer::_standin_minimum_size() const {
	std::map<int, int> col_minw;
	std::map<int, int> row_minh;
	const int hsep = get_theme_constant("h_separation");
	const int vsep = get_theme_constant("v_separation");
	int max_row = 0;
	int max_col = 0;
	int index = 0;
	for (Control *c : sortable_children(this)) {
		const int row = index / _columns;
		const int col = index % _columns;
		index++;
		const Vector2i ms = vector2i(c->get_combined_minimum_size());
		col_minw[col] = col_minw.count(col) ? std::max(col_minw[col], ms.x) : ms.x;
		row_minh[row] = row_minh.count(row) ? std::max(row_minh[row], ms.y) : ms.y;
		max_col = std::max(col, max_col);
		max_row = std::max(row, max_row);
	}
	Vector2 ms;
	for (const auto &e : col_minw) {
		ms.x += e.second;
	}
	for (const auto &e : row_minh) {
		ms.y += e.second;
	}
	// max_row and max_col are the highest indices used, which equals the number of gaps: 5
	// children in 2 columns reach row 2, so three rows have two gaps.
	ms.y += vsep * max_row;
	ms.x += hsep * max_col;
	return ms;
}

// At least 1, because child indices are divided by the column count.
void GridContainer::set_columns(int32_t p_columns) {
	ERR_FAIL_COND(p_columns < 1);
	if (_columns == p_columns) {
		return;
	}
	_columns = p_columns;
	queue_sort();
	update_minimum_size();
}

void GridContainer::_notification(int p_what) {
	if (p_what == NOTIFICATION_SORT_CHILDREN) {
		_resort();
	}
}

void GridContainer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_columns", "columns"), &GridContainer::set_columns);
	ClassDB::bind_method(D_METHOD("get_columns"), &GridContainer::get_columns);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "columns"), "set_columns", "get_columns");
}

// --- CenterContainer

Vector2 CenterContainer::_standin_minimum_size() const {
	// In this mode the children are centered on the container's origin and reach outside it, so
	// they claim no space.
	if (_use_top_left) {
		return Vector2();
	}
	Vector2 ms;
	for (Control *c : sortable_children(this)) {
		// Width and height are maximized separately: 40x10 and 20x30 need 40x30.
		ms = ms.max(c->get_combined_minimum_size());
	}
	return ms;
}

void CenterContainer::set_use_top_left(bool p_enable) {
	if (_use_top_left == p_enable) {
		return;
	}
	_use_top_left = p_enable;
	update_minimum_size();
	queue_sort();
}

void CenterContainer::_notification(int p_what) {
	if (p_what != NOTIFICATION_SORT_CHILDREN) {
		return;
	}
	const Vector2 size = get_size();
	for (Control *c : sortable_children(this)) {
		const Vector2 minsize = c->get_combined_minimum_size();
		// A 40x20 child in a 100x50 container goes to (30, 15); with top-left mode it goes to
		// (-20, -10), which puts its middle on the origin.
		const Vector2 ofs = _use_top_left ? (-minsize * 0.5f).floor() : ((size - minsize) / 2.0f).floor();
		// The slot is exactly the minimum size, so fill and shrink flags make no difference here.
		fit_child_in_rect(c, Rect2(ofs, minsize));
	}
}

void CenterContainer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_use_top_left", "enable"), &CenterContainer::set_use_top_left);
	ClassDB::bind_method(D_METHOD("is_using_top_left"), &CenterContainer::is_using_top_left);
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "use_top_left"), "set_use_top_left", "is_using_top_left");
}

// --- MarginContainer

Vector2 MarginContainer::_standin_minimum_size() const {
	// The children share one area, so the largest sets the size and the margins are added once.
	Vector2 max;
	for (Control *c : sortable_children(this)) {
		max = max.max(c->get_combined_minimum_size());
	}
	max.x += get_theme_constant("margin_left") + get_theme_constant("margin_right");
	max.y += get_theme_constant("margin_top") + get_theme_constant("margin_bottom");
	return max;
}

void MarginContainer::_notification(int p_what) {
	if (p_what != NOTIFICATION_SORT_CHILDREN) {
		return;
	}
	const int left = get_theme_constant("margin_left");
	const int top = get_theme_constant("margin_top");
	const int right = get_theme_constant("margin_right");
	const int bottom = get_theme_constant("margin_bottom");
	const Vector2 s = get_size();
	for (Control *c : sortable_children(this)) {
		// Width 200 with margins 10 and 20 leaves 170 starting at x 10. Should the margins exceed
		// the size, the negative result is raised to the child's minimum when the control computes
		// its size.
		const int w = int(s.x) - left - right;
		const int h = int(s.y) - top - bottom;
		fit_child_in_rect(c, Rect2(left, top, w, h));
	}
}

// --- PanelContainer

PanelContainer::PanelContainer() {
	// It shows a style box, so it takes the mouse.
	set_mouse_filter(MOUSE_FILTER_STOP);
}

Vector2 PanelContainer::_standin_minimum_size() const {
	Vector2 ms;
	for (Control *c : sortable_children(this)) {
		ms = ms.max(c->get_combined_minimum_size());
	}
	const Ref<StyleBox> style = get_theme_stylebox("panel");
	if (style.is_valid()) {
		// Added once for the panel, however many children overlap inside it.
		ms += style->get_minimum_size();
	}
	return ms;
}

void PanelContainer::_notification(int p_what) {
	if (p_what != NOTIFICATION_SORT_CHILDREN) {
		return;
	}
	const Ref<StyleBox> style = get_theme_stylebox("panel");
	Vector2 size = get_size();
	Vector2 ofs;
	if (style.is_valid()) {
		// The style's minimum size is taken off the area and its offset moves the start inward,
		// matching what the minimum size method added.
		size -= style->get_minimum_size();
		ofs += style->get_offset();
	}
	for (Control *c : sortable_children(this)) {
		fit_child_in_rect(c, Rect2(ofs, size));
	}
}

} // namespace godot
