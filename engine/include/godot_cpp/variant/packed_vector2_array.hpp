/*
 * Instantiates the shared packed array template for Vector2, leaving the template's third argument
 * at its default.
 */
#pragma once

#include <godot_cpp/variant/_standin_packed_array.hpp>
#include <godot_cpp/variant/vector2.hpp>

namespace godot {

class PackedVector2Array : public _standin_PackedArray<PackedVector2Array, Vector2> {
public:
	using _standin_PackedArray::_standin_PackedArray;
	PackedVector2Array() = default;
};

} // namespace godot
