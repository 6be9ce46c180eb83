/*
 * Gives the packed-array template a concrete type for Vector3 elements, passing itself as the
 * first argument.
 */
#pragma once

#include <godot_cpp/variant/_standin_packed_array.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

class PackedVector3Array : public _standin_PackedArray<PackedVector3Array, Vector3> {
public:
	using _standin_PackedArray::_standin_PackedArray;
	PackedVector3Array() = default;
};

} // namespace godot
