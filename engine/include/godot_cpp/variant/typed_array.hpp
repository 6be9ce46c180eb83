/*
 * Gives Array a compile-time element type for use in signatures. The type is not enforced here:
 * elements are neither checked nor converted, and type info reports a plain ARRAY.
 */
#pragma once

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/variant.hpp>

namespace godot {

template <class T>
class TypedArray : public Array {
public:
	TypedArray() = default;
	TypedArray(const Array &p_array)
			: Array(p_array) {}
	TypedArray(const Variant &p_variant)
			: Array(p_variant.operator Array()) {}
};

template <class T>
struct VariantCaster<TypedArray<T>> {
	static TypedArray<T> cast(const Variant &p_variant) { return TypedArray<T>(p_variant.operator Array()); }
};

template <class T>
struct GetTypeInfo<TypedArray<T>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::ARRAY;
};

} // namespace godot
