#pragma once

#include <godot_cpp/variant/packed_array_base.hpp>

#include <cstdint>

namespace godot {

class PackedFloat32Array : public PackedArrayBase<PackedFloat32Array, float, double> {
public:
	using PackedArrayBase::PackedArrayBase;
	PackedFloat32Array() = default;
};

} // namespace godot
