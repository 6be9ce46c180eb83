/*
 * Instantiates the shared packed array template with int32_t elements and int64_t as third
 * argument.
 */
#pragma once

#include <godot_cpp/variant/_standin_packed_array.hpp>

#include <cstdint>

namespace godot {

class PackedInt32Array : public _standin_PackedArray<PackedInt32Array, int32_t, int64_t> {
public:
	using _standin_PackedArray::_standin_PackedArray;
	PackedInt32Array() = default;
};

} // namespace godot
