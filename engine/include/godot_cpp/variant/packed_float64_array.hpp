#pragma once

#include <godot_cpp/variant/packed_array_base.hpp>

#include <cstdint>

namespace godot {

class PackedFloat64Array : public PackedArrayBase<PackedFloat64Array, double, double> {
public:
	using PackedArrayBase::PackedArrayBase;
	PackedFloat64Array() = default;
};

} // namespace godot
