/*
 * Stores an axis-aligned rectangle as a start corner and a size, and works out the end corner as
 * position + size wherever it is needed. The overlap, containment and merge calls compare these
 * two corners, so they expect a size that is not negative; abs() first turns a negative size into
 * the matching positive one. Calls that return a Rect2 leave this one alone, while the setters and
 * expand_to change it in place.
 */
#pragma once

#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/vector2.hpp>

namespace godot {

struct Rect2i;

struct _NO_DISCARD_ Rect2 {
	Vector2 position;
	Vector2 size;

	const Vector2 &get_position() const { return position; }
	void set_position(const Vector2 &p_pos) { position = p_pos; }
	const Vector2 &get_size() const { return size; }
	void set_size(const Vector2 &p_size) { size = p_size; }

	real_t get_area() const { return size.width * size.height; }
	_FORCE_INLINE_ Vector2 get_center() const { return position + (size * 0.5f); }

	// Touching edges count only with p_include_borders.
	bool intersects(const Rect2 &p_rect, bool p_include_borders = false) const {
		// Rects overlap only if their ranges overlap on both axes, so one separated axis settles
		// the answer. With x ranges 0..2 and 2..5 the strict test stops here, since 2 <= 2; with
		// borders 2 < 2 is false and the y axis decides.
		for (int i = 0; i < 2; i++) {
			real_t begin = position[i];
			real_t end = position[i] + size[i];
			real_t other_begin = p_rect.position[i];
			real_t other_end = p_rect.position[i] + p_rect.size[i];
			if (p_include_borders ? (begin > other_end || end < other_begin) : (begin >= other_end || end <= other_begin)) {
				return false;
			}
		}
		return true;
	}

	// Zero inside; outside, the smallest of the distances past each violated edge.
	real_t distance_to(const Vector2 &p_point) const;

	// Shared edges count as enclosed, so a rect encloses itself.
	bool encloses(const Rect2 &p_rect) const {
		return (p_rect.position.x >= position.x) && (p_rect.position.y >= position.y) &&
				((p_rect.position.x + p_rect.size.x) <= (position.x + size.x)) &&
				((p_rect.position.y + p_rect.size.y) <= (position.y + size.y));
	}

	_FORCE_INLINE_ bool has_area() const { return size.x > 0.0f && size.y > 0.0f; }

	// An empty rect when they do not overlap.
	Rect2 intersection(const Rect2 &p_rect) const {
		// Without this check, separated rects would give an end before the begin and so a negative
		// size.
		if (!intersects(p_rect)) {
			return Rect2();
		}
		Vector2 begin = p_rect.position.max(position);
		Vector2 end = (p_rect.position + p_rect.size).min(position + size);
		return Rect2(begin, end - begin);
	}
	// Covers both rects. An empty rect still counts as a point, so merging into a default Rect2
	// pulls in the origin.
	Rect2 merge(const Rect2 &p_rect) const {
		Vector2 begin = p_rect.position.min(position);
		Vector2 end = (p_rect.position + p_rect.size).max(position + size);
		return Rect2(begin, end - begin);
	}

	// Half-open: the start edges belong to the rect, the end edges do not.
	_FORCE_INLINE_ bool has_point(const Vector2 &p_point) const {
		return p_point.x >= position.x && p_point.y >= position.y && p_point.x < position.x + size.x && p_point.y < position.y + size.y;
	}

	bool is_equal_approx(const Rect2 &p_rect) const { return position.is_equal_approx(p_rect.position) && size.is_equal_approx(p_rect.size); }
	bool is_finite() const { return position.is_finite() && size.is_finite(); }

	bool operator==(const Rect2 &p_rect) const { return position == p_rect.position && size == p_rect.size; }
	bool operator!=(const Rect2 &p_rect) const { return position != p_rect.position || size != p_rect.size; }

	Rect2 grow(real_t p_amount) const { return grow_individual(p_amount, p_amount, p_amount, p_amount); }
	Rect2 grow_individual(real_t p_left, real_t p_top, real_t p_right, real_t p_bottom) const {
		Rect2 g = *this;
		g.position.x -= p_left;
		g.position.y -= p_top;
		// The start has already moved back by p_left, so the width takes both amounts: position 10
		// and width 5, grown by 1 left and 2 right, become 9 and 8, and the end moves from 15 to
		// 17.
		g.size.width += p_left + p_right;
		g.size.height += p_top + p_bottom;
		return g;
	}

	Rect2 expand(const Vector2 &p_vector) const {
		Rect2 r = *this;
		r.expand_to(p_vector);
		return r;
	}
	void expand_to(const Vector2 &p_vector) {
		Vector2 begin = position.min(p_vector);
		// The old end depends on position, so it is read before position is overwritten. A point
		// that becomes the new end edge still fails has_point.
		Vector2 end = (position + size).max(p_vector);
		position = begin;
		size = end - begin;
	}

	// A negative size moves the start back by that much: position 5, size -3 becomes position 2,
	// size 3.
	_FORCE_INLINE_ Rect2 abs() const { return Rect2(position + size.minf(0), size.abs()); }

	// The corner furthest along p_normal; a zero component picks the start side, so (1, 0) on a 4
	// by 2 rect at the origin gives (4, 0).
	Vector2 get_support(const Vector2 &p_normal) const {
		Vector2 half_extents = size * 0.5f;
		Vector2 ofs = position + half_extents;
		return Vector2(p_normal.x > 0 ? half_extents.x : -half_extents.x, p_normal.y > 0 ? half_extents.y : -half_extents.y) + ofs;
	}

	_FORCE_INLINE_ Vector2 get_end() const { return position + size; }
	// Keeps the start and changes the size, whereas set_position keeps the size and so moves the
	// end.
	_FORCE_INLINE_ void set_end(const Vector2 &p_end) { size = p_end - position; }

	operator Rect2i() const;

	Rect2() {}
	Rect2(real_t p_x, real_t p_y, real_t p_width, real_t p_height)
			: position(Vector2(p_x, p_y)), size(Vector2(p_width, p_height)) {}
	Rect2(const Vector2 &p_pos, const Vector2 &p_size)
			: position(p_pos), size(p_size) {}
};

} // namespace godot
