#pragma once

#include <godot_cpp/variant/packed_array_base.hpp>
#include <godot_cpp/variant/string.hpp>

#include <cstdint>

namespace godot {

class PackedStringArray : public PackedArrayBase<PackedStringArray, String, String> {
public:
	using PackedArrayBase::PackedArrayBase;
	PackedStringArray() = default;
};

} // namespace godot
