#pragma once

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_array_base.hpp>

namespace godot {

class PackedColorArray : public PackedArrayBase<PackedColorArray, Color> {
public:
	using PackedArrayBase::PackedArrayBase;
	PackedColorArray() = default;
};

} // namespace godot
