#pragma once

#include <cstdint>
#include <type_traits>

#include <godot_cpp/core/defs.hpp>

namespace godot {

class Variant;

// A set of flags of one enum, as the binding layer passes masks (mouse buttons, key modifiers, mesh
// formats): built from and read as an int64_t, or read as a Variant; nothing else.
template <class T>
class BitField {
	int64_t _value = 0;

public:
	void set_flag(T p_flag) { _value |= int64_t(p_flag); }
	bool has_flag(T p_flag) const { return (_value & int64_t(p_flag)) != 0; }
	void clear_flag(T p_flag) { _value &= ~int64_t(p_flag); }
	BitField(int64_t p_value)
			: _value(p_value) {}
	operator int64_t() const { return _value; }
	operator Variant() const; // defined with Variant

	STANDIN_INTERNAL()
	BitField() = default;
	bool is_empty() const { return _value == 0; }
	void clear() { _value = 0; }
};

template <class T>
struct _standin_is_bitfield : std::false_type {};
template <class T>
struct _standin_is_bitfield<BitField<T>> : std::true_type {};

} // namespace godot
