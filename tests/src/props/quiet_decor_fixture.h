#pragma once

// The quiet decor sets (baskets, trinkets, stands, tools, pantry, pans, herbs, jar lights): a set added by
// class name, and places compared to a tolerance far below what shows.

#include "wildlife_test_support.h"

#include <godot_cpp/core/class_db.hpp>

#include <cmath>

// Geometry is laid out in centimetres at best; a hundredth of a millimetre is far below what shows.
constexpr float PLACE_EPS = 1e-5f;

inline bool near(const godot::Vector3 &p_a, const godot::Vector3 &p_b, float p_eps = PLACE_EPS) {
	return std::fabs(p_a.x - p_b.x) <= p_eps && std::fabs(p_a.y - p_b.y) <= p_eps && std::fabs(p_a.z - p_b.z) <= p_eps;
}

class QuietDecorTest : public WildlifeTest {
protected:
	template <class T>
	T *add_typed(const char *p_class, const godot::Vector3 &p_position = godot::Vector3()) {
		return godot::Object::cast_to<T>(add_prop(p_class, p_position));
	}
};
