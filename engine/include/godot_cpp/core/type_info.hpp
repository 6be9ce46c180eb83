#pragma once

#include <cstdint>
#include <type_traits>

namespace godot {

// A set of flags of one enum, as the binding layer returns masks (mouse buttons, key modifiers).
template <class T>
class BitField {
	static_assert(std::is_enum_v<T>, "BitField holds flags of an enum");
	int64_t _value = 0;

public:
	constexpr BitField(int64_t p_value)
			: _value(p_value) {}
	constexpr void set_flag(T p_flag) { _value |= int64_t(p_flag); }
	constexpr bool has_flag(T p_flag) const { return (_value & int64_t(p_flag)) != 0; }
	constexpr void clear_flag(T p_flag) { _value &= ~int64_t(p_flag); }
	constexpr operator int64_t() const { return _value; }

	STANDIN_INTERNAL()
	constexpr BitField() = default;
	constexpr bool is_empty() const { return _value == 0; }
	constexpr void clear() { _value = 0; }
};

template <class T>
struct _standin_is_bitfield : std::false_type {};
template <class T>
struct _standin_is_bitfield<BitField<T>> : std::true_type {};

} // namespace godot
