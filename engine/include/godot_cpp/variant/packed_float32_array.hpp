/*
 * Instantiates the shared packed array template with float elements and double as its third
 * argument.
 */
#pragma once

#include <godot_cpp/variant/_standin_packed_array.hpp>

#include <cstdint>

namespace godot {

class PackedFloat32Array : public _standin_PackedArray<PackedFloat32Array, float, double> {
public:
	using _standin_PackedArray::_standin_PackedArray;
	PackedFloat32Array() = default;
};

} // namespace godot
