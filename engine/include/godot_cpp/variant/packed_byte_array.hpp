/*
 * Adds text conversion and binary reads and writes to an array of bytes. Each encode method
 * narrows its value to a fixed-width type and passes it to _encode, which checks the range; each
 * decode method checks the range itself before calling _decode, which does not. Both helpers go
 * through an unsigned integer of the same width, so signed and floating-point values move as plain
 * bit patterns.
 */
#pragma once

#include <godot_cpp/variant/_standin_packed_array.hpp>
#include <godot_cpp/variant/string.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace godot {

class PackedByteArray : public _standin_PackedArray<PackedByteArray, uint8_t, int64_t> {
	// Multi-byte values are little-endian, whatever the host.
	template <class T>
	void _encode(int64_t p_offset, T p_value) {
		// Subtracting from size() avoids the overflow that a huge offset plus sizeof(T) could
		// cause. If the array is too short the limit goes negative: 3 bytes and a 4-byte value
		// give -1, so even offset 0 is refused.
		ERR_FAIL_COND(p_offset < 0 || p_offset > size() - int64_t(sizeof(T)));
		using U = std::conditional_t<sizeof(T) == 1, uint8_t, std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
		U bits;
		// memcpy takes the bit pattern without breaking aliasing rules, which a pointer cast from
		// float would do.
		std::memcpy(&bits, &p_value, sizeof(T));
		// ptrw() is null only for an empty array, which the check above has already refused; saying so
		// keeps the optimiser from seeing a write through a null pointer.
		uint8_t *w = ptrw();
		if (w == nullptr) {
			return;
		}
		// Shifts pick bytes by value, not by memory order: 0x1234 is stored as 0x34, then 0x12.
		for (size_t i = 0; i < sizeof(T); i++) {
			w[p_offset + int64_t(i)] = uint8_t(bits >> (8 * i));
		}
	}
	template <class T>
	T _decode(int64_t p_offset) const {
		using U = std::conditional_t<sizeof(T) == 1, uint8_t, std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
		// The offset must already be checked by the caller.
		const uint8_t *r = ptr() + p_offset;
		U bits = 0;
		for (size_t i = 0; i < sizeof(T); i++) {
			// The byte is widened before the shift, as shifting an int by 32 or more is undefined.
			// The outer cast narrows back the 8- and 16-bit cases, which are computed as int.
			bits = U(bits | (U(r[i]) << (8 * i)));
		}
		T value;
		std::memcpy(&value, &bits, sizeof(T));
		return value;
	}

public:
	using _standin_PackedArray::_standin_PackedArray;
	PackedByteArray() = default;

	// The bytes as Latin-1, up to the first zero byte.
	String get_string_from_ascii() const {
		if (is_empty()) {
			return String();
		}
		// The copy guarantees a terminator, so c_str() stops at the first zero byte or at the end
		// of the data.
		std::string bytes(reinterpret_cast<const char *>(ptr()), size_t(size()));
		return String(bytes.c_str());
	}
	// Up to the first zero byte; a byte order mark is skipped.
	String get_string_from_utf8() const {
		if (is_empty()) {
			return String();
		}
		return String::utf8(reinterpret_cast<const char *>(ptr()), size());
	}
	String get_string_from_utf16() const {
		// A single byte cannot form a UTF-16 unit, and returning here also keeps units from being
		// empty below.
		if (size() < 2) {
			return String();
		}
		// An odd last byte is dropped: 5 bytes give 2 units.
		std::u16string units(size_t(size() / 2), u'\0');
		std::memcpy(&units[0], ptr(), units.size() * 2);
		return String::utf16(units.c_str(), int64_t(units.size()));
	}
	String get_string_from_utf32() const {
		// Up to three trailing bytes are dropped: 10 bytes give 2 units.
		std::u32string units(size_t(size() / 4), U'\0');
		if (!units.empty()) {
			std::memcpy(&units[0], ptr(), units.size() * 4);
		}
		return String(units.c_str());
	}
	String hex_encode() const {
		static const char32_t HEX[] = U"0123456789abcdef";
		String s;
		for (uint8_t b : *this) {
			// High nibble first, two digits per byte: 0xAF becomes "af".
			s += HEX[b >> 4];
			s += HEX[b & 0xF];
		}
		return s;
	}

	// The cast keeps the low 8 bits: 300 is stored as 44 and -1 as 255.
	void encode_u8(int64_t p_byte_offset, int64_t p_value) { _encode<uint8_t>(p_byte_offset, uint8_t(p_value)); }
	void encode_s8(int64_t p_byte_offset, int64_t p_value) { _encode<int8_t>(p_byte_offset, int8_t(p_value)); }
	void encode_u16(int64_t p_byte_offset, int64_t p_value) { _encode<uint16_t>(p_byte_offset, uint16_t(p_value)); }
	void encode_s16(int64_t p_byte_offset, int64_t p_value) { _encode<int16_t>(p_byte_offset, int16_t(p_value)); }
	void encode_u32(int64_t p_byte_offset, int64_t p_value) { _encode<uint32_t>(p_byte_offset, uint32_t(p_value)); }
	void encode_s32(int64_t p_byte_offset, int64_t p_value) { _encode<int32_t>(p_byte_offset, int32_t(p_value)); }
	void encode_u64(int64_t p_byte_offset, int64_t p_value) { _encode<uint64_t>(p_byte_offset, uint64_t(p_value)); }
	void encode_s64(int64_t p_byte_offset, int64_t p_value) { _encode<int64_t>(p_byte_offset, p_value); }
	// Stored in single precision, so a value such as 0.1 does not read back exactly.
	void encode_float(int64_t p_byte_offset, double p_value) { _encode<float>(p_byte_offset, float(p_value)); }
	void encode_double(int64_t p_byte_offset, double p_value) { _encode<double>(p_byte_offset, p_value); }

	int64_t decode_u8(int64_t p_byte_offset) const {
		// The number subtracted in each decode check must match the width of the type decoded
		// below it. On failure the result is 0, the same as a stored zero.
		ERR_FAIL_COND_V(p_byte_offset < 0 || p_byte_offset > size() - 1, 0);
		return _decode<uint8_t>(p_byte_offset);
	}
	int64_t decode_s8(int64_t p_byte_offset) const {
		ERR_FAIL_COND_V(p_byte_offset < 0 || p_byte_offset > size() - 1, 0);
		// Decoding as a signed type restores the sign: 0xFF gives -1 here and 255 from decode_u8.
		return _decode<int8_t>(p_byte_offset);
	}
	int64_t decode_u16(int64_t p_byte_offset) const {
		ERR_FAIL_COND_V(p_byte_offset < 0 || p_byte_offset > size() - 2, 0);
		return _decode<uint16_t>(p_byte_offset);
	}
	int64_t decode_s16(int64_t p_byte_offset) const {
		ERR_FAIL_COND_V(p_byte_offset < 0 || p_byte_offset > size() - 2, 0);
		return _decode<int16_t>(p_byte_offset);
	}
	int64_t decode_u32(int64_t p_byte_offset) const {
		ERR_FAIL_COND_V(p_byte_offset < 0 || p_byte_offset > size() - 4, 0);
		return _decode<uint32_t>(p_byte_offset);
	}
	int64_t decode_s32(int64_t p_byte_offset) const {
		ERR_FAIL_COND_V(p_byte_offset < 0 || p_byte_offset > size() - 4, 0);
		return _decode<int32_t>(p_byte_offset);
	}
	int64_t decode_u64(int64_t p_byte_offset) const {
		ERR_FAIL_COND_V(p_byte_offset < 0 || p_byte_offset > size() - 8, 0);
		// Values above the int64_t maximum come out negative: eight 0xFF bytes give -1.
		return int64_t(_decode<uint64_t>(p_byte_offset));
	}
	int64_t decode_s64(int64_t p_byte_offset) const {
		ERR_FAIL_COND_V(p_byte_offset < 0 || p_byte_offset > size() - 8, 0);
		return _decode<int64_t>(p_byte_offset);
	}
	double decode_float(int64_t p_byte_offset) const {
		ERR_FAIL_COND_V(p_byte_offset < 0 || p_byte_offset > size() - 4, 0.0);
		return _decode<float>(p_byte_offset);
	}
	double decode_double(int64_t p_byte_offset) const {
		ERR_FAIL_COND_V(p_byte_offset < 0 || p_byte_offset > size() - 8, 0.0);
		return _decode<double>(p_byte_offset);
	}
};

} // namespace godot
