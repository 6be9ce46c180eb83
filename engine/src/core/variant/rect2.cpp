/*
 * Measures how far a point lies from a rectangle and converts rectangles between float and integer
 * form, passing each float component through float_to_int32.
 */
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rect2i.hpp>

#include "float_to_int.h"

namespace godot {

real_t Rect2::distance_to(const Vector2 &p_point) const {
	real_t dist = 0;
	bool inside = true;
	// The first gap replaces the initial 0 and later ones can only lower it, so a point at (-3,
	// -4) from a rect at the origin gets 3.
	auto consider = [&](real_t p_d) {
		dist = inside ? p_d : (p_d < dist ? p_d : dist);
		inside = false;
	};
	if (p_point.x < position.x) {
		consider(position.x - p_point.x);
	}
	if (p_point.y < position.y) {
		consider(position.y - p_point.y);
	}
	if (p_point.x >= position.x + size.x) {
		consider(p_point.x - (position.x + size.x));
	}
	if (p_point.y >= position.y + size.y) {
		consider(p_point.y - (position.y + size.y));
	}
	return inside ? 0 : dist;
}

Rect2::operator Rect2i() const {
	return Rect2i(Vector2i(float_to_int32(position.x), float_to_int32(position.y)), Vector2i(float_to_int32(size.x), float_to_int32(size.y)));
}

Rect2i::operator Rect2() const {
	return Rect2((real_t)position.x, (real_t)position.y, (real_t)size.x, (real_t)size.y);
}

} // namespace godot
