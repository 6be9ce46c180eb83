/*
 * Instantiates the shared packed array template with double as both element and third argument.
 */
#pragma once

#include <godot_cpp/variant/_standin_packed_array.hpp>

#include <cstdint>

namespace godot {

class PackedFloat64Array : public _standin_PackedArray<PackedFloat64Array, double, double> {
public:
	using _standin_PackedArray::_standin_PackedArray;
	PackedFloat64Array() = default;
};

} // namespace godot
