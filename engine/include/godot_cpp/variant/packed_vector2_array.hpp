#pragma once

#include <godot_cpp/variant/packed_array_base.hpp>
#include <godot_cpp/variant/vector2.hpp>

namespace godot {

class PackedVector2Array : public PackedArrayBase<PackedVector2Array, Vector2> {
public:
	using PackedArrayBase::PackedArrayBase;
	PackedVector2Array() = default;
};

} // namespace godot
