/*
 * The integer counterpart of Rect2, with the same start corner and size layout and the end worked
 * out as position + size. Sizes are expected not to be negative, which abs() can arrange, and
 * position + size has to fit the integer type, since the comparisons add the two directly.
 */
#pragma once

#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/vector2i.hpp>

namespace godot {

struct Rect2;

struct _NO_DISCARD_ Rect2i {
	Vector2i position;
	Vector2i size;

	const Vector2i &get_position() const { return position; }
	void set_position(const Vector2i &p_position) { position = p_position; }
	const Vector2i &get_size() const { return size; }
	void set_size(const Vector2i &p_size) { size = p_size; }

	// The cast comes before the product, so the multiplication runs in 64 bits: 65536 by 65536
	// gives 4294967296, which a 32-bit int cannot hold.
	int64_t get_area() const { return (int64_t)size.width * size.height; }
	// Integer division drops the half: position 0, size 5 gives 2.
	_FORCE_INLINE_ Vector2i get_center() const { return position + (size / 2); }

	// Touching edges do not count.
	bool intersects(const Rect2i &p_rect) const {
		// One axis without overlap is enough to rule the pair out.
		for (int i = 0; i < 2; i++) {
			if (position[i] >= p_rect.position[i] + p_rect.size[i] || position[i] + size[i] <= p_rect.position[i]) {
				return false;
			}
		}
		return true;
	}

	// Shared edges count as enclosed, unlike in intersects, where they do not count as overlap.
	bool encloses(const Rect2i &p_rect) const {
		return (p_rect.position.x >= position.x) && (p_rect.position.y >= position.y) &&
				((p_rect.position.x + p_rect.size.x) <= (position.x + size.x)) &&
				((p_rect.position.y + p_rect.size.y) <= (position.y + size.y));
	}

	_FORCE_INLINE_ bool has_area() const { return size.x > 0 && size.y > 0; }

	Rect2i intersection(const Rect2i &p_rect) const {
		// Rects that merely touch also end here, so they give the empty rect at the origin and not
		// an empty rect at the shared edge.
		if (!intersects(p_rect)) {
			return Rect2i();
		}
		Vector2i begin = p_rect.position.max(position);
		Vector2i end = (p_rect.position + p_rect.size).min(position + size);
		return Rect2i(begin, end - begin);
	}
	// An empty rect still takes part through its position, so starting from a default Rect2i
	// always includes the origin.
	Rect2i merge(const Rect2i &p_rect) const {
		Vector2i begin = p_rect.position.min(position);
		Vector2i end = (p_rect.position + p_rect.size).max(position + size);
		return Rect2i(begin, end - begin);
	}

	// Half-open: the start edges belong to the rect, the end edges do not.
	bool has_point(const Vector2i &p_point) const {
		// Position 0 and size 3 accept 0, 1 and 2, so size is the number of cells per axis.
		return p_point.x >= position.x && p_point.y >= position.y && p_point.x < position.x + size.x && p_point.y < position.y + size.y;
	}

	bool operator==(const Rect2i &p_rect) const { return position == p_rect.position && size == p_rect.size; }
	bool operator!=(const Rect2i &p_rect) const { return position != p_rect.position || size != p_rect.size; }

	Rect2i grow(int p_amount) const { return grow_individual(p_amount, p_amount, p_amount, p_amount); }
	Rect2i grow_individual(int p_left, int p_top, int p_right, int p_bottom) const {
		Rect2i g = *this;
		g.position.x -= p_left;
		g.position.y -= p_top;
		// Both amounts go into the size because the start has already moved; negative amounts
		// shrink the rect, and nothing stops the size from going below zero.
		g.size.width += p_left + p_right;
		g.size.height += p_top + p_bottom;
		return g;
	}

	Rect2i expand(const Vector2i &p_vector) const {
		Rect2i r = *this;
		r.expand_to(p_vector);
		return r;
	}
	void expand_to(const Vector2i &p_vector) {
		// Both corners are taken before either field is written, since the end depends on the old
		// position.
		Vector2i begin = position.min(p_vector);
		Vector2i end = (position + size).max(p_vector);
		position = begin;
		size = end - begin;
	}

	_FORCE_INLINE_ Rect2i abs() const { return Rect2i(position + size.mini(0), size.abs()); }

	_FORCE_INLINE_ Vector2i get_end() const { return position + size; }
	_FORCE_INLINE_ void set_end(const Vector2i &p_end) { size = p_end - position; }

	operator Rect2() const;

	Rect2i() {}
	Rect2i(int p_x, int p_y, int p_width, int p_height)
			: position(Vector2i(p_x, p_y)), size(Vector2i(p_width, p_height)) {}
	Rect2i(const Vector2i &p_pos, const Vector2i &p_size)
			: position(p_pos), size(p_size) {}
};

} // namespace godot
