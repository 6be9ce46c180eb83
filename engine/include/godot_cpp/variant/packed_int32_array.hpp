#pragma once

#include <godot_cpp/variant/packed_array_base.hpp>

#include <cstdint>

namespace godot {

class PackedInt32Array : public PackedArrayBase<PackedInt32Array, int32_t, int64_t> {
public:
	using PackedArrayBase::PackedArrayBase;
	PackedInt32Array() = default;
};

} // namespace godot
