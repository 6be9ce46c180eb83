/*
 * Instantiates the shared packed array template with int64_t as both element and third argument.
 */
#pragma once

#include <godot_cpp/variant/_standin_packed_array.hpp>

#include <cstdint>

namespace godot {

class PackedInt64Array : public _standin_PackedArray<PackedInt64Array, int64_t, int64_t> {
public:
	using _standin_PackedArray::_standin_PackedArray;
	PackedInt64Array() = default;
};

} // namespace godot
