#pragma once

#include <godot_cpp/variant/packed_array_base.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

class PackedVector3Array : public PackedArrayBase<PackedVector3Array, Vector3> {
public:
	using PackedArrayBase::PackedArrayBase;
	PackedVector3Array() = default;
};

} // namespace godot
