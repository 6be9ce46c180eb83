#pragma once

#include <godot_cpp/variant/packed_array_base.hpp>

#include <cstdint>

namespace godot {

class PackedInt64Array : public PackedArrayBase<PackedInt64Array, int64_t, int64_t> {
public:
	using PackedArrayBase::PackedArrayBase;
	PackedInt64Array() = default;
};

} // namespace godot
