/*
 * Implements a string stored as a std::u32string, one element per code point, with conversion,
 * search, path, escaping, number and hash functions on top. Text enters through the constructors
 * or the UTF decoders and leaves through the matching encoders, which put U+FFFD in place of
 * invalid code points. Searches funnel into _find and _rfind, and the splitting, replacing and
 * path functions build on those and on substr. Editing functions return a new string, while the
 * parse functions, set and the assignment operators change the object. Bad input is reported
 * through the error macros and answered with a fallback value, not an exception.
 */
#include <godot_cpp/variant/string.hpp>

#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/variant/node_path.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/string_name.hpp>

#include <openssl/evp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace godot {

namespace {

constexpr char32_t REPLACEMENT_CHAR = 0xFFFD;
// Caps the precision used by num. The largest double has 309 integer digits, so with sign, point
// and 32 decimals the text still fits the 512-byte buffer there.
constexpr int MAX_DECIMALS = 32;

bool _is_digit(char32_t p_c) {
	return p_c >= '0' && p_c <= '9';
}

bool _is_hex_digit(char32_t p_c) {
	return _is_digit(p_c) || (p_c >= 'a' && p_c <= 'f') || (p_c >= 'A' && p_c <= 'F');
}

bool _is_ascii_alnum(char32_t p_c) {
	return _is_digit(p_c) || (p_c >= 'a' && p_c <= 'z') || (p_c >= 'A' && p_c <= 'Z');
}

// Case mapping for the scripts the game's texts use; CJK has no case.
char32_t _to_lower(char32_t p_c) {
	if (p_c < 0x80) {
		return (p_c >= 'A' && p_c <= 'Z') ? p_c + 32 : p_c;
	}
	// These blocks keep lower case 32 above upper case. The excluded values are holes: 0xD7 is the
	// multiplication sign and 0x3A2 is unassigned.
	if ((p_c >= 0xC0 && p_c <= 0xDE && p_c != 0xD7) || (p_c >= 0x391 && p_c <= 0x3AB && p_c != 0x3A2) ||
			(p_c >= 0x410 && p_c <= 0x42F) || (p_c >= 0xFF21 && p_c <= 0xFF3A)) {
		return p_c + 32;
	}
	if (p_c >= 0x400 && p_c <= 0x40F) {
		return p_c + 80;
	}
	if (p_c == 0x178) {
		return 0xFF;
	}
	// Has to be tested before the paired ranges below, where the even value 0x130 would turn into
	// 0x131.
	if (p_c == 0x130) {
		return 'i';
	}
	// Here the cases alternate with upper case on even values, so 0x100 becomes 0x101 and 0x101
	// stays.
	if ((p_c >= 0x100 && p_c <= 0x137) || (p_c >= 0x14A && p_c <= 0x177) || (p_c >= 0x460 && p_c <= 0x481) ||
			(p_c >= 0x48A && p_c <= 0x4BF) || (p_c >= 0x1E00 && p_c <= 0x1E95) || (p_c >= 0x1EA0 && p_c <= 0x1EFF)) {
		return (p_c & 1) ? p_c : p_c + 1;
	}
	// In these two ranges the parity is the other way round: upper case is odd, so 0x139 becomes
	// 0x13A.
	if ((p_c >= 0x139 && p_c <= 0x148) || (p_c >= 0x179 && p_c <= 0x17E)) {
		return (p_c & 1) ? p_c + 1 : p_c;
	}
	return p_c;
}

// Maps one code point to exactly one code point, so changing case keeps the length. The
// case-insensitive comparisons and searches fold both sides through this function, so a change
// here also alters what they treat as equal.
char32_t _to_upper(char32_t p_c) {
	if (p_c < 0x80) {
		return (p_c >= 'a' && p_c <= 'z') ? p_c - 32 : p_c;
	}
	if ((p_c >= 0xE0 && p_c <= 0xFE && p_c != 0xF7) || (p_c >= 0x3B1 && p_c <= 0x3CB && p_c != 0x3C2) ||
			(p_c >= 0x430 && p_c <= 0x44F) || (p_c >= 0xFF41 && p_c <= 0xFF5A)) {
		return p_c - 32;
	}
	// The final sigma shares its capital with the ordinary sigma; subtracting 32 would land on the
	// unassigned 0x3A2. Both sigmas therefore match in searches that ignore case.
	if (p_c == 0x3C2) {
		return 0x3A3;
	}
	if (p_c >= 0x450 && p_c <= 0x45F) {
		return p_c - 80;
	}
	if (p_c == 0xFF) {
		return 0x178;
	}
	if (p_c == 0xB5) {
		return 0x39C;
	}
	// Must precede the paired ranges, which would turn the dotless i into 0x130.
	if (p_c == 0x131) {
		return 'I';
	}
	if (p_c == 0x17F) {
		return 'S';
	}
	if ((p_c >= 0x100 && p_c <= 0x137) || (p_c >= 0x14A && p_c <= 0x177) || (p_c >= 0x460 && p_c <= 0x481) ||
			(p_c >= 0x48A && p_c <= 0x4BF) || (p_c >= 0x1E00 && p_c <= 0x1E95) || (p_c >= 0x1EA0 && p_c <= 0x1EFF)) {
		return (p_c & 1) ? p_c - 1 : p_c;
	}
	if ((p_c >= 0x139 && p_c <= 0x148) || (p_c >= 0x179 && p_c <= 0x17E)) {
		return (p_c & 1) ? p_c : p_c - 1;
	}
	return p_c;
}

// Counts elements before the first zero, for character types that strlen cannot take. The pointer
// must not be null, so callers check first.
template <class C>
size_t _cstr_len(const C *p_str) {
	size_t len = 0;
	while (p_str[len]) {
		len++;
	}
	return len;
}

// Writes the shortest UTF-8 form without checking its argument; the caller must already have
// replaced surrogates and values above 0x10FFFF.
void _append_utf8(std::string &r_out, char32_t p_c) {
	if (p_c < 0x80) {
		r_out += char(p_c);
	} else if (p_c < 0x800) {
		r_out += char(0xC0 | (p_c >> 6));
		r_out += char(0x80 | (p_c & 0x3F));
	} else if (p_c < 0x10000) {
		// U+20AC takes this branch: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C give the bytes E2 82 AC.
		r_out += char(0xE0 | (p_c >> 12));
		r_out += char(0x80 | ((p_c >> 6) & 0x3F));
		r_out += char(0x80 | (p_c & 0x3F));
	} else {
		r_out += char(0xF0 | (p_c >> 18));
		r_out += char(0x80 | ((p_c >> 12) & 0x3F));
		r_out += char(0x80 | ((p_c >> 6) & 0x3F));
		r_out += char(0x80 | (p_c & 0x3F));
	}
}

// Surrogates are excluded because they exist only as halves of UTF-16 pairs and have no UTF-8
// form.
bool _is_valid_code_point(char32_t p_c) {
	return p_c <= 0x10FFFF && (p_c < 0xD800 || p_c > 0xDFFF);
}

std::string _encode_utf8(const std::u32string &p_s) {
	std::string out;
	out.reserve(p_s.size());
	bool bad = false;
	for (char32_t c : p_s) {
		if (!_is_valid_code_point(c)) {
			bad = true;
			c = REPLACEMENT_CHAR;
		}
		_append_utf8(out, c);
	}
	// Reported once after the loop, so a long damaged string does not flood the log with a message
	// per character.
	if (bad) {
		ERR_PRINT("Unicode parsing error, some characters were replaced with U+FFFD: invalid code point, cannot represent as UTF-8.");
	}
	return out;
}

// Decodes up to p_len bytes (or to the terminator), stopping at a NUL byte and skipping a byte order mark.
// A malformed sequence becomes one U+FFFD per maximal invalid subpart.
std::u32string _decode_utf8(const char *p_utf8, int64_t p_len) {
	std::u32string out;
	if (!p_utf8) {
		return out;
	}
	const uint8_t *s = reinterpret_cast<const uint8_t *>(p_utf8);
	// A negative length means the input is zero-terminated; otherwise exactly p_len bytes must be
	// readable.
	size_t len = p_len < 0 ? std::strlen(p_utf8) : size_t(p_len);
	if (p_len >= 0) {
		const void *nul = std::memchr(s, 0, len);
		if (nul) {
			len = size_t(static_cast<const uint8_t *>(nul) - s);
		}
	}
	size_t i = 0;
	if (len >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF) {
		i = 3;
	}
	out.reserve(len - i);
	bool bad = false;
	while (i < len) {
		uint8_t b = s[i];
		if (b < 0x80) {
			out += char32_t(b);
			i++;
			continue;
		}
		int need = 0;
		char32_t cp = 0;
		// lo and hi bound the next continuation byte. They are narrowed only for the first one:
		// after E0 and F0 to reject overlong forms, after ED to reject surrogates, and after F4 to
		// stay at or below U+10FFFF.
		uint8_t lo = 0x80;
		uint8_t hi = 0xBF;
		// C0 and C1 could only begin overlong forms and bytes above F4 exceed Unicode, so they
		// fall to the last branch together with stray continuation bytes.
		if (b >= 0xC2 && b <= 0xDF) {
			need = 1;
			cp = b & 0x1F;
		} else if (b >= 0xE0 && b <= 0xEF) {
			need = 2;
			cp = b & 0x0F;
			if (b == 0xE0) {
				lo = 0xA0;
			} else if (b == 0xED) {
				hi = 0x9F;
			}
		} else if (b >= 0xF0 && b <= 0xF4) {
			need = 3;
			cp = b & 0x07;
			if (b == 0xF0) {
				lo = 0x90;
			} else if (b == 0xF4) {
				hi = 0x8F;
			}
		} else {
			bad = true;
			out += REPLACEMENT_CHAR;
			i++;
			continue;
		}
		i++;
		bool ok = true;
		for (int k = 0; k < need; k++) {
			// The offending byte is not consumed, so the outer loop reads it again as a possible
			// start. The bytes E2 41 thus give U+FFFD followed by "A", and the letter is not lost.
			if (i >= len || s[i] < lo || s[i] > hi) {
				ok = false;
				break;
			}
			cp = (cp << 6) | (s[i] & 0x3F);
			// The special bounds apply to the first continuation byte only; later ones may use the
			// whole range 80 to BF.
			lo = 0x80;
			hi = 0xBF;
			i++;
		}
		if (ok) {
			out += cp;
		} else {
			bad = true;
			out += REPLACEMENT_CHAR;
		}
	}
	if (bad) {
		ERR_PRINT("Unicode parsing error, some characters were replaced with U+FFFD: invalid UTF-8.");
	}
	return out;
}

// Reads UTF-16 in the machine's byte order, skips a leading byte order mark and stops at a zero
// unit even when p_len goes further. A null pointer gives an empty string, which the constructor
// from char16_t relies on.
std::u32string _decode_utf16(const char16_t *p_utf16, int64_t p_len) {
	std::u32string out;
	if (!p_utf16) {
		return out;
	}
	size_t len = p_len < 0 ? _cstr_len(p_utf16) : size_t(p_len);
	size_t i = 0;
	if (len >= 1 && p_utf16[0] == 0xFEFF) {
		i = 1;
	}
	bool bad = false;
	for (; i < len && p_utf16[i]; i++) {
		char32_t c = p_utf16[i];
		if (c >= 0xD800 && c <= 0xDBFF && i + 1 < len && p_utf16[i + 1] >= 0xDC00 && p_utf16[i + 1] <= 0xDFFF) {
			// The high half supplies the upper ten bits and the low half the lower ten: D83D DE00
			// gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
			out += 0x10000 + ((c - 0xD800) << 10) + (char32_t(p_utf16[i + 1]) - 0xDC00);
			i++;
		} else if (c >= 0xD800 && c <= 0xDFFF) {
			// A half without its partner becomes one U+FFFD, and the unit after it is then
			// examined on its own.
			bad = true;
			out += REPLACEMENT_CHAR;
		} else {
			out += c;
		}
	}
	if (bad) {
		ERR_PRINT("Unicode parsing error, some characters were replaced with U+FFFD: unpaired surrogate.");
	}
	return out;
}

std::u16string _encode_utf16(const std::u32string &p_s) {
	std::u16string out;
	out.reserve(p_s.size());
	for (char32_t c : p_s) {
		if (!_is_valid_code_point(c)) {
			// Unlike _encode_utf8, the replacement happens without an error message.
			c = REPLACEMENT_CHAR;
		}
		if (c >= 0x10000) {
			// Taking off 0x10000 leaves at most 20 bits, ten for each surrogate.
			c -= 0x10000;
			out += char16_t(0xD800 + (c >> 10));
			out += char16_t(0xDC00 + (c & 0x3FF));
		} else {
			out += char16_t(c);
		}
	}
	return out;
}

String _hex_string(const unsigned char *p_bytes, size_t p_len) {
	static const char32_t HEX[] = U"0123456789abcdef";
	String s;
	for (size_t i = 0; i < p_len; i++) {
		// The high four bits go first, and both digits are written even for small bytes, so 0x0A
		// becomes "0a" and the text is twice as long as the input.
		s += HEX[p_bytes[i] >> 4];
		s += HEX[p_bytes[i] & 0xF];
	}
	return s;
}

PackedByteArray _digest(const std::string &p_data, const EVP_MD *p_md) {
	unsigned char md[EVP_MAX_MD_SIZE];
	unsigned int md_len = 0;
	PackedByteArray out;
	// On failure the caller gets an empty array, which the text variants turn into an empty
	// string.
	if (!EVP_Digest(p_data.data(), p_data.size(), md, &md_len, p_md, nullptr)) {
		ERR_PRINT("Digest computation failed.");
		return out;
	}
	// The size comes from the digest function itself, so one helper serves both the 16-byte MD5
	// and the 32-byte SHA-256 results.
	out.resize(md_len);
	std::memcpy(out.ptrw(), md, md_len);
	return out;
}

PackedByteArray _bytes(const void *p_data, size_t p_len) {
	PackedByteArray out;
	// With nothing to copy the array stays empty and memcpy is never handed the pointers.
	if (p_len > 0) {
		out.resize(int64_t(p_len));
		std::memcpy(out.ptrw(), p_data, p_len);
	}
	return out;
}

// Shared by the natural comparisons: compares the digit runs at both cursors by value, ignoring leading zeros.
int _natural_cmp_digits(const char32_t *&r_this, const char32_t *&r_that) {
	// The starts are saved because the cursors themselves move past the digit runs. On a tie both
	// cursors stand behind their runs, and the caller carries on from there.
	const char32_t *this_start = r_this;
	const char32_t *that_start = r_that;
	while (_is_digit(*r_this)) {
		r_this++;
	}
	while (_is_digit(*r_that)) {
		r_that++;
	}
	// No end check is needed, as the character after the run is not a digit and stops the loop. A
	// run of zeros shrinks to length 0, so "000" equals "0".
	while (*this_start == '0') {
		this_start++;
	}
	while (*that_start == '0') {
		that_start++;
	}
	int64_t this_len = r_this - this_start;
	int64_t that_len = r_that - that_start;
	// Once leading zeros are gone, the longer run is the larger number, so runs of any length
	// compare without overflow.
	if (this_len != that_len) {
		return this_len < that_len ? -1 : 1;
	}
	for (; this_start != r_this; this_start++, that_start++) {
		if (*this_start != *that_start) {
			return *this_start < *that_start ? -1 : 1;
		}
	}
	return 0;
}

// Walks two zero-terminated strings and compares digit runs as numbers and the rest character by
// character. "file2" sorts before "file10": the letters match, then the runs 2 and 10 have lengths
// 1 and 2, giving -1. Where a digit meets another character, the digit sorts first.
int _natural_cmp(const char32_t *p_this, const char32_t *p_that, bool p_nocase) {
	// Names starting with "." sort first, as hidden files do in a file list.
	while (*p_this == '.' || *p_that == '.') {
		if (*p_this++ != '.') {
			return 1;
		}
		if (*p_that++ != '.') {
			return -1;
		}
		if (!*p_that) {
			return 1;
		}
		if (!*p_this) {
			return -1;
		}
	}
	while (*p_this) {
		if (!*p_that) {
			return 1;
		}
		if (_is_digit(*p_this)) {
			if (!_is_digit(*p_that)) {
				return -1;
			}
			int ret = _natural_cmp_digits(p_this, p_that);
			if (ret) {
				return ret;
			}
		} else if (_is_digit(*p_that)) {
			return 1;
		} else {
			// Upper-casing applies to the comparison only; neither string is changed.
			char32_t a = p_nocase ? _to_upper(*p_this) : *p_this;
			char32_t b = p_nocase ? _to_upper(*p_that) : *p_that;
			if (a != b) {
				return a < b ? -1 : 1;
			}
			p_this++;
			p_that++;
		}
	}
	// p_this is used up here, so anything left in p_that makes p_this the shorter string, which
	// sorts first.
	return *p_that ? -1 : 0;
}

} // namespace

// Takes over the buffer of the temporary, so results built as a std::u32string are wrapped without
// copying the text.
String String::_from_u32(std::u32string &&p_s) {
	String s;
	s._s = std::move(p_s);
	return s;
}

// ---- Construction and conversion ----

String::String(const char *p_from) {
	if (!p_from) {
		return;
	}
	size_t len = std::strlen(p_from);
	_s.resize(len);
	for (size_t i = 0; i < len; i++) {
		// Each byte becomes one code point, which reads the text as Latin-1; UTF-8 has to go
		// through utf8(). The uint8_t cast prevents sign extension, which would turn byte E9 into
		// 0xFFFFFFE9 where char is signed.
		_s[i] = char32_t(uint8_t(p_from[i]));
	}
}

String::String(const wchar_t *p_from) {
	if (!p_from) {
		return;
	}
	// wchar_t holds UTF-16 units where it has two bytes, as on Windows, and these need surrogate
	// pairs joined. With a wider wchar_t each unit is already a code point and is copied without
	// validation.
	if constexpr (sizeof(wchar_t) == 2) {
		_s = _decode_utf16(reinterpret_cast<const char16_t *>(p_from), -1);
	} else {
		size_t len = _cstr_len(p_from);
		_s.resize(len);
		for (size_t i = 0; i < len; i++) {
			_s[i] = char32_t(p_from[i]);
		}
	}
}

String::String(const char16_t *p_from) {
	_s = _decode_utf16(p_from, -1);
}

String::String(const char32_t *p_from) {
	// Assigning a null pointer to a std::u32string is undefined, so null leaves the string empty.
	if (p_from) {
		_s = p_from;
	}
}

String::String(const StringName &p_from) {
	// A name without an entry stands for the empty string.
	if (p_from._entry) {
		_s = p_from._entry->name._s;
	}
}

String::String(const NodePath &p_from)
		: String(p_from._to_string()) {
}

String &String::operator=(const char *p_str) {
	return *this = String(p_str);
}

String &String::operator=(const wchar_t *p_str) {
	return *this = String(p_str);
}

String &String::operator=(const char16_t *p_str) {
	return *this = String(p_str);
}

// The temporary is built before the old text is released, so p_str may point into this very
// string, and a null pointer clears it.
String &String::operator=(const char32_t *p_str) {
	return *this = String(p_str);
}

String String::utf8(const char *p_from, int64_t p_len) {
	return _from_u32(_decode_utf8(p_from, p_len));
}

// Replaces the current contents. Malformed input is not signalled to the caller; it shows only as
// U+FFFD in the text and as a logged error.
void String::parse_utf8(const char *p_from, int64_t p_len) {
	_s = _decode_utf8(p_from, p_len);
}

String String::utf16(const char16_t *p_from, int64_t p_len) {
	return _from_u32(_decode_utf16(p_from, p_len));
}

void String::parse_utf16(const char16_t *p_from, int64_t p_len) {
	_s = _decode_utf16(p_from, p_len);
}

CharString String::utf8() const {
	std::string bytes = _encode_utf8(_s);
	// The size is passed along because the text itself may contain zero characters.
	return CharString(bytes.data(), int64_t(bytes.size()));
}

// The binding layer's ascii() is Latin-1: code points above U+00FF cannot be kept and become spaces.
CharString String::ascii() const {
	// Filling with spaces up front means that a character which does not fit only has to set the
	// flag.
	std::string bytes(_s.size(), ' ');
	bool bad = false;
	for (size_t i = 0; i < _s.size(); i++) {
		if (_s[i] <= 0xFF) {
			bytes[i] = char(uint8_t(_s[i]));
		} else {
			bad = true;
		}
	}
	if (bad) {
		ERR_PRINT("Unicode parsing error: invalid code point, cannot represent as ASCII/Latin-1.");
	}
	return CharString(bytes.data(), int64_t(bytes.size()));
}

Char16String String::utf16() const {
	std::u16string units = _encode_utf16(_s);
	return Char16String(units.data(), int64_t(units.size()));
}

Char32String String::utf32() const {
	return Char32String(_s.data(), int64_t(_s.size()));
}

CharWideString String::wide_string() const {
	if constexpr (sizeof(wchar_t) == 2) {
		std::u16string units = _encode_utf16(_s);
		return CharWideString(reinterpret_cast<const wchar_t *>(units.data()), int64_t(units.size()));
	} else {
		// Copies code points unchanged, so invalid ones pass through here, while the two-byte
		// branch replaces them.
		std::wstring w(_s.begin(), _s.end());
		return CharWideString(w.data(), int64_t(w.size()));
	}
}

// ---- Element access ----

const char32_t &String::operator[](int64_t p_index) const {
	// Static because a reference to it is returned and must outlive the call.
	static const char32_t zero = 0;
	// Reading the terminator is allowed, as in the engine.
	if (p_index == length()) {
		// Since C++11, c_str() guarantees a zero at this position.
		return _s.c_str()[p_index];
	}
	ERR_FAIL_INDEX_V(p_index, length(), zero);
	return _s[size_t(p_index)];
}

char32_t &String::operator[](int64_t p_index) {
	// The terminator's slot may be reached too, but writing there must not touch the string.
	static char32_t dummy = 0;
	if (p_index == length()) {
		// The dummy is shared by all strings and may have been written through an earlier
		// reference, so it is zeroed before each use.
		dummy = 0;
		return dummy;
	}
	if (unlikely(p_index < 0 || p_index > length())) {
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, p_index, length(), "p_index", "length()");
		dummy = 0;
		return dummy;
	}
	return _s[size_t(p_index)];
}

void String::set(int64_t p_index, char32_t p_char) {
	// Stricter than operator[]: the terminator's position is an error here as well.
	ERR_FAIL_INDEX(p_index, length());
	_s[size_t(p_index)] = p_char;
}

// ---- Operators ----

bool String::operator==(const char *p_str) const {
	// A null pointer compares equal to an empty string, matching what the constructor makes of
	// null.
	if (!p_str) {
		return _s.empty();
	}
	size_t i = 0;
	for (; i < _s.size(); i++) {
		// Testing for the terminator first ends the loop before it can read past the end of a
		// shorter p_str.
		if (p_str[i] == 0 || char32_t(uint8_t(p_str[i])) != _s[i]) {
			return false;
		}
	}
	// All characters of this string matched, so p_str must end here too; "ab" is not equal to
	// "abc".
	return p_str[i] == 0;
}

bool String::operator==(const char32_t *p_str) const {
	if (!p_str) {
		return _s.empty();
	}
	return _s == p_str;
}

String String::operator+(const String &p_str) const {
	String s = *this;
	s._s += p_str._s;
	return s;
}

String String::operator+(const char *p_str) const {
	return *this + String(p_str);
}

String String::operator+(const wchar_t *p_str) const {
	return *this + String(p_str);
}

String String::operator+(const char16_t *p_str) const {
	return *this + String(p_str);
}

String String::operator+(const char32_t *p_str) const {
	return *this + String(p_str);
}

String String::operator+(char32_t p_char) const {
	String s = *this;
	s._s += p_char;
	return s;
}

String &String::operator+=(const String &p_str) {
	_s += p_str._s;
	return *this;
}

String &String::operator+=(const char *p_str) {
	return *this += String(p_str);
}

String &String::operator+=(const wchar_t *p_str) {
	return *this += String(p_str);
}

String &String::operator+=(const char16_t *p_str) {
	return *this += String(p_str);
}

String &String::operator+=(const char32_t *p_str) {
	// Appending a null pointer is undefined for std::u32string; here it leaves the string as it
	// was.
	if (p_str) {
		_s += p_str;
	}
	return *this;
}

String &String::operator+=(char32_t p_char) {
	_s += p_char;
	return *this;
}

String operator+(const char *p_chr, const String &p_str) {
	return String(p_chr) + p_str;
}

String operator+(const wchar_t *p_chr, const String &p_str) {
	return String(p_chr) + p_str;
}

String operator+(const char16_t *p_chr, const String &p_str) {
	return String(p_chr) + p_str;
}

String operator+(const char32_t *p_chr, const String &p_str) {
	return String(p_chr) + p_str;
}

String operator+(char32_t p_char, const String &p_str) {
	String s;
	s += p_char;
	return s + p_str;
}

// ---- Comparison ----

int64_t String::casecmp_to(const String &p_to) const {
	int c = _s.compare(p_to._s);
	// std's compare promises only the sign of its result, so it is reduced to -1, 0 or 1.
	return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Compares the shared length after upper-casing each character; if that part agrees, the shorter
// string sorts first.
int64_t String::nocasecmp_to(const String &p_to) const {
	size_t n = std::min(_s.size(), p_to._s.size());
	for (size_t i = 0; i < n; i++) {
		char32_t a = _to_upper(_s[i]);
		char32_t b = _to_upper(p_to._s[i]);
		if (a != b) {
			return a < b ? -1 : 1;
		}
	}
	if (_s.size() == p_to._s.size()) {
		return 0;
	}
	return _s.size() < p_to._s.size() ? -1 : 1;
}

int64_t String::naturalcasecmp_to(const String &p_to) const {
	// The natural comparison works on terminators, so it ends at a zero character inside either
	// string.
	return _natural_cmp(ptr(), p_to.ptr(), false);
}

int64_t String::naturalnocasecmp_to(const String &p_to) const {
	return _natural_cmp(ptr(), p_to.ptr(), true);
}

bool String::begins_with(const String &p_text) const {
	return p_text._s.size() <= _s.size() && _s.compare(0, p_text._s.size(), p_text._s) == 0;
}

bool String::ends_with(const String &p_text) const {
	// The size test must come first, since the unsigned subtraction would wrap around for a longer
	// p_text.
	return p_text._s.size() <= _s.size() && _s.compare(_s.size() - p_text._s.size(), p_text._s.size(), p_text._s) == 0;
}

// An empty p_what is never contained, because find rejects it, whereas begins_with and ends_with
// accept an empty text.
bool String::contains(const String &p_what) const {
	return find(p_what) != -1;
}

bool String::containsn(const String &p_what) const {
	return findn(p_what) != -1;
}

// ---- Searching ----

int64_t String::_find(const String &p_what, int64_t p_from, bool p_nocase) const {
	const int64_t what_len = p_what.length();
	const int64_t len = length();
	// The -1 for an empty p_what also protects _count and _replace, whose loops advance by its
	// length and would otherwise never end.
	if (p_from < 0 || what_len == 0 || len == 0) {
		return -1;
	}
	// Signed arithmetic makes the bound negative when p_what is longer than the string, so the
	// loop does not run at all.
	for (int64_t i = p_from; i <= len - what_len; i++) {
		int64_t j = 0;
		for (; j < what_len; j++) {
			char32_t a = _s[size_t(i + j)];
			char32_t b = p_what._s[size_t(j)];
			if (p_nocase ? _to_upper(a) != _to_upper(b) : a != b) {
				break;
			}
		}
		if (j == what_len) {
			return i;
		}
	}
	return -1;
}

int64_t String::_rfind(const String &p_what, int64_t p_from, bool p_nocase) const {
	const int64_t what_len = p_what.length();
	const int64_t limit = length() - what_len;
	if (limit < 0 || what_len == 0) {
		return -1;
	}
	// p_from is the highest index at which a match may start. A negative or too large value means
	// the last place where p_what still fits.
	if (p_from < 0 || p_from > limit) {
		p_from = limit;
	}
	for (int64_t i = p_from; i >= 0; i--) {
		int64_t j = 0;
		for (; j < what_len; j++) {
			char32_t a = _s[size_t(i + j)];
			char32_t b = p_what._s[size_t(j)];
			if (p_nocase ? _to_upper(a) != _to_upper(b) : a != b) {
				break;
			}
		}
		if (j == what_len) {
			return i;
		}
	}
	return -1;
}

int64_t String::_count(const String &p_what, int64_t p_from, int64_t p_to, bool p_nocase) const {
	if (p_what.is_empty() || length() < p_what.length() || p_from < 0 || p_to < 0) {
		return 0;
	}
	String str;
	// A p_to of 0 means the end of the string, not an empty range.
	if (p_to == 0) {
		str = p_from == 0 ? *this : substr(p_from);
	} else {
		str = substr(p_from, p_to - p_from);
	}
	int64_t c = 0;
	int64_t pos = 0;
	while ((pos = str._find(p_what, pos, p_nocase)) != -1) {
		// Skipping the whole match counts without overlap, so "aa" occurs once in "aaa".
		pos += p_what.length();
		c++;
	}
	return c;
}

int64_t String::find(const String &p_what, int64_t p_from) const {
	return _find(p_what, p_from, false);
}

int64_t String::findn(const String &p_what, int64_t p_from) const {
	return _find(p_what, p_from, true);
}

int64_t String::rfind(const String &p_what, int64_t p_from) const {
	return _rfind(p_what, p_from, false);
}

int64_t String::rfindn(const String &p_what, int64_t p_from) const {
	return _rfind(p_what, p_from, true);
}

int64_t String::count(const String &p_what, int64_t p_from, int64_t p_to) const {
	return _count(p_what, p_from, p_to, false);
}

int64_t String::countn(const String &p_what, int64_t p_from, int64_t p_to) const {
	return _count(p_what, p_from, p_to, true);
}

int64_t String::unicode_at(int64_t p_at) const {
	ERR_FAIL_INDEX_V(p_at, length(), 0);
	return int64_t(_s[size_t(p_at)]);
}

// ---- Pieces ----

String String::substr(int64_t p_from, int64_t p_len) const {
	const int64_t len = length();
	// -1 asks for everything from p_from on, which is worked out before the range checks.
	if (p_len == -1) {
		p_len = len - p_from;
	}
	if (len == 0 || p_from < 0 || p_from >= len || p_len <= 0) {
		return String();
	}
	// Comparing with len - p_from avoids the sum p_from + p_len, which could overflow. split uses
	// this clamp by passing the full length for its last field.
	if (p_len > len - p_from) {
		p_len = len - p_from;
	}
	return _from_u32(_s.substr(size_t(p_from), size_t(p_len)));
}

String String::left(int64_t p_length) const {
	// A negative length leaves that many characters off the end: "hello" with -2 becomes 3 and
	// gives "hel".
	if (p_length < 0) {
		p_length += length();
	}
	if (p_length <= 0) {
		return String();
	}
	if (p_length >= length()) {
		return *this;
	}
	return substr(0, p_length);
}

String String::right(int64_t p_length) const {
	// A negative length drops that many characters from the start: "hello" with -2 becomes 3 and
	// gives "llo".
	if (p_length < 0) {
		p_length += length();
	}
	if (p_length <= 0) {
		return String();
	}
	if (p_length >= length()) {
		return *this;
	}
	return substr(length() - p_length);
}

PackedStringArray String::split(const String &p_delimiter, bool p_allow_empty, int64_t p_maxsplit) const {
	PackedStringArray ret;
	// An empty string is one empty field, or none at all if empty fields are not wanted.
	if (is_empty()) {
		if (p_allow_empty) {
			ret.push_back(String());
		}
		return ret;
	}
	const int64_t len = length();
	int64_t from = 0;
	while (true) {
		int64_t end;
		if (p_delimiter.is_empty()) {
			// Without a delimiter each character is a field of its own; from then moves on by one,
			// as the delimiter adds 0.
			end = from + 1;
		} else {
			end = find(p_delimiter, from);
			if (end < 0) {
				end = len;
			}
		}
		if (p_allow_empty || end > from) {
			// The limit is compared with the fields stored so far, so skipped empty ones do not
			// use it up. "a,b,c" with a limit of 1 stores "a", then takes "b,c" as the rest.
			if (p_maxsplit > 0 && p_maxsplit == ret.size()) {
				// The last field takes the rest of the string.
				ret.push_back(substr(from, len));
				break;
			}
			ret.push_back(substr(from, end - from));
		}
		// A trailing delimiter still leads to one more pass with from == len, so "a," gives "a"
		// and an empty field when those are allowed.
		if (end == len) {
			break;
		}
		from = end + p_delimiter.length();
	}
	return ret;
}

// Cuts from the right end and reverses the list at the finish, so a limit leaves the unsplit part
// in front. "a,b,c" with a limit of 1 takes "c", then the remaining "a,b", and returns "a,b" and
// "c".
PackedStringArray String::rsplit(const String &p_delimiter, bool p_allow_empty, int64_t p_maxsplit) const {
	PackedStringArray ret;
	const int64_t delim_len = p_delimiter.length();
	int64_t remaining = length();
	while (true) {
		if (remaining < delim_len || (p_maxsplit > 0 && p_maxsplit == ret.size())) {
			if (p_allow_empty || remaining > 0) {
				ret.push_back(substr(0, remaining));
			}
			break;
		}
		int64_t left_edge;
		if (p_delimiter.is_empty()) {
			left_edge = remaining - 1;
			// At the first character the edge is set to -1, so that the branch below stores it and
			// ends the loop.
			if (left_edge == 0) {
				left_edge = -1;
			}
		} else {
			// The highest start that keeps the delimiter wholly inside the unprocessed part. It
			// cannot be negative, which rfind would read as a search from the end, because of the
			// length test above.
			left_edge = rfind(p_delimiter, remaining - delim_len);
		}
		if (left_edge < 0) {
			ret.push_back(substr(0, remaining));
			break;
		}
		int64_t start = left_edge + delim_len;
		if (p_allow_empty || start < remaining) {
			ret.push_back(substr(start, remaining - start));
		}
		remaining = left_edge;
	}
	ret.reverse();
	return ret;
}

// One more than the number of delimiters found without overlap, or 0 if the string or the
// delimiter is empty.
int64_t String::get_slice_count(const String &p_delimiter) const {
	if (is_empty() || p_delimiter.is_empty()) {
		return 0;
	}
	int64_t slices = 1;
	int64_t pos = 0;
	while ((pos = find(p_delimiter, pos)) >= 0) {
		slices++;
		pos += p_delimiter.length();
	}
	return slices;
}

String String::get_slice(const String &p_delimiter, int64_t p_slice) const {
	if (is_empty() || p_delimiter.is_empty() || p_slice < 0) {
		return String();
	}
	// Without a delimiter the whole string is returned for whichever non-negative slice was asked.
	if (find(p_delimiter) == -1) {
		return *this;
	}
	int64_t prev = 0;
	for (int64_t i = 0;; i++) {
		int64_t pos = find(p_delimiter, prev);
		// The last slice has no delimiter after it and runs to the end of the string. Asking for a
		// slice beyond it gives an empty string.
		if (pos == -1) {
			pos = length();
		}
		if (i == p_slice) {
			return substr(prev, pos - prev);
		}
		if (pos == length()) {
			return String();
		}
		prev = pos + p_delimiter.length();
	}
}

// The string itself is the separator and p_parts holds the pieces, so ", " joined with "a" and "b"
// gives "a, b".
String String::join(const PackedStringArray &p_parts) const {
	String ret;
	for (int64_t i = 0; i < p_parts.size(); i++) {
		if (i > 0) {
			ret._s += _s;
		}
		ret._s += p_parts[i]._s;
	}
	return ret;
}

// ---- Editing ----

String String::_replace(const String &p_what, const String &p_forwhat, bool p_nocase) const {
	int64_t from = 0;
	// An empty p_what is not found, so the string comes back unchanged.
	int64_t pos = _find(p_what, 0, p_nocase);
	if (pos < 0) {
		return *this;
	}
	std::u32string out;
	while (pos >= 0) {
		// Copies the text between two matches. The search runs on the source, not on the output,
		// so replacements are not scanned again: "aa" with "a" replaced by "ab" gives "abab".
		out.append(_s, size_t(from), size_t(pos - from));
		out += p_forwhat._s;
		from = pos + p_what.length();
		pos = _find(p_what, from, p_nocase);
	}
	out.append(_s, size_t(from), std::u32string::npos);
	return _from_u32(std::move(out));
}

String String::replace(const String &p_what, const String &p_forwhat) const {
	return _replace(p_what, p_forwhat, false);
}

String String::replacen(const String &p_what, const String &p_forwhat) const {
	return _replace(p_what, p_forwhat, true);
}

String String::replace_first(const String &p_what, const String &p_forwhat) const {
	int64_t pos = find(p_what);
	if (pos < 0) {
		return *this;
	}
	return substr(0, pos) + p_forwhat + substr(pos + p_what.length());
}

String String::repeat(int64_t p_count) const {
	// A count of 0 is accepted and gives an empty string; the check also keeps a negative count
	// out of the unsigned size below.
	ERR_FAIL_COND_V_MSG(p_count < 0, String(), "Parameter count should be a positive number.");
	std::u32string out;
	out.reserve(_s.size() * size_t(p_count));
	for (int64_t i = 0; i < p_count; i++) {
		out += _s;
	}
	return _from_u32(std::move(out));
}

String String::reverse() const {
	// Reverses code points, not visible characters, so a combining mark ends up before its letter.
	return _from_u32(std::u32string(_s.rbegin(), _s.rend()));
}

String String::insert(int64_t p_position, const String &p_what) const {
	if (p_what.is_empty() || p_position < 0) {
		return *this;
	}
	// A position past the end appends, while a negative one leaves the string unchanged.
	if (p_position > length()) {
		p_position = length();
	}
	String s = *this;
	s._s.insert(size_t(p_position), p_what._s);
	return s;
}

String String::erase(int64_t p_position, int64_t p_chars) const {
	ERR_FAIL_COND_V_MSG(p_position < 0, String(), "Invalid starting position for String.erase(): must be positive or zero.");
	ERR_FAIL_COND_V_MSG(p_chars < 0, String(), "Invalid character count for String.erase(): must be positive or zero.");
	// Both helpers clamp, so a range past the end is harmless: on "hello", position 1 with 2
	// characters joins "h" and "lo".
	return left(p_position) + substr(p_position + p_chars);
}

String String::to_upper() const {
	String s = *this;
	for (char32_t &c : s._s) {
		c = _to_upper(c);
	}
	return s;
}

String String::to_lower() const {
	String s = *this;
	for (char32_t &c : s._s) {
		c = _to_lower(c);
	}
	return s;
}

String String::strip_edges(bool p_left, bool p_right) const {
	size_t begin = 0;
	size_t end = _s.size();
	if (p_left) {
		// Removes spaces and all control characters below them. Wider Unicode blanks such as the
		// no-break space stay.
		while (begin < end && _s[begin] <= 32) {
			begin++;
		}
	}
	if (p_right) {
		while (end > begin && _s[end - 1] <= 32) {
			end--;
		}
	}
	return _from_u32(_s.substr(begin, end - begin));
}

// p_chars is a set of characters whose order does not matter: "xyxab" stripped of "yx" gives "ab".
// To remove one exact text, use trim_prefix.
String String::lstrip(const String &p_chars) const {
	size_t begin = 0;
	while (begin < _s.size() && p_chars._s.find(_s[begin]) != std::u32string::npos) {
		begin++;
	}
	return _from_u32(_s.substr(begin));
}

String String::rstrip(const String &p_chars) const {
	size_t end = _s.size();
	while (end > 0 && p_chars._s.find(_s[end - 1]) != std::u32string::npos) {
		end--;
	}
	return _from_u32(_s.substr(0, end));
}

String String::trim_prefix(const String &p_prefix) const {
	// Removes the prefix once at most, even if the text repeats it.
	if (begins_with(p_prefix)) {
		return _from_u32(_s.substr(p_prefix._s.size()));
	}
	return *this;
}

String String::trim_suffix(const String &p_suffix) const {
	if (ends_with(p_suffix)) {
		return _from_u32(_s.substr(0, _s.size() - p_suffix._s.size()));
	}
	return *this;
}

String String::lpad(int64_t p_min_length, const String &p_character) const {
	// p_character is meant to be one character: it is repeated once per missing position, so a
	// longer one overshoots the minimum length.
	int64_t padding = p_min_length - length();
	if (padding > 0) {
		return p_character.repeat(padding) + *this;
	}
	return *this;
}

String String::rpad(int64_t p_min_length, const String &p_character) const {
	int64_t padding = p_min_length - length();
	if (padding > 0) {
		return *this + p_character.repeat(padding);
	}
	return *this;
}

// Truncates or zero-fills the fraction; never rounds.
String String::pad_decimals(int64_t p_digits) const {
	String s = *this;
	int64_t c = s.find(".");
	if (c == -1) {
		if (p_digits <= 0) {
			return s;
		}
		s += U'.';
		// Points at the "." just added, so the lines below treat the number as one with an empty
		// fraction.
		c = s.length() - 1;
	} else if (p_digits <= 0) {
		return s.substr(0, c);
	}
	// c + 1 characters come before the fraction. "3.14159" with 2 digits has 5 decimals and is cut
	// to 4 characters, "3.14"; "3.1" with 3 digits gets two zeros instead.
	if (s.length() - (c + 1) > p_digits) {
		return s.substr(0, c + p_digits + 1);
	}
	return s + String("0").repeat(p_digits - (s.length() - (c + 1)));
}

// Zeros go after any sign or other leading non-digits.
String String::pad_zeros(int64_t p_digits) const {
	int64_t end = find(".");
	if (end == -1) {
		end = length();
	}
	// With nothing before the point, as in ".5", there is no integer part to pad.
	if (end == 0) {
		return *this;
	}
	int64_t begin = 0;
	while (begin < end && !_is_digit(_s[size_t(begin)])) {
		begin++;
	}
	if (begin >= end || end - begin >= p_digits) {
		return *this;
	}
	String s = *this;
	// "-5.2" padded to 3 has begin = 1 and end = 2, so two zeros go in at index 1 and give
	// "-005.2".
	s._s.insert(size_t(begin), size_t(p_digits - (end - begin)), U'0');
	return s;
}

// ---- Paths ----

String String::path_join(const String &p_file) const {
	if (is_empty()) {
		return p_file;
	}
	// A slash on either side already separates the parts, so none is added. An empty p_file after
	// a plain name does get one: "a" becomes "a/".
	if (_s.back() == '/' || (!p_file.is_empty() && p_file._s[0] == '/')) {
		return *this + p_file;
	}
	return *this + "/" + p_file;
}

String String::get_file() const {
	// Both kinds of slash are looked for and the later one wins, so paths that mix them work.
	// Without any, max gives -1.
	int64_t sep = std::max(rfind("/"), rfind("\\"));
	if (sep == -1) {
		return *this;
	}
	return substr(sep + 1);
}

String String::get_extension() const {
	int64_t pos = rfind(".");
	// A dot before the last separator belongs to a directory name, so "a.b/c" has no extension.
	if (pos < 0 || pos < std::max(rfind("/"), rfind("\\"))) {
		return String();
	}
	return substr(pos + 1);
}

String String::get_basename() const {
	// Uses the same test as get_extension, so the two agree on where a name is cut. Only the last
	// extension goes: "dir/x.tar.gz" becomes "dir/x.tar".
	int64_t pos = rfind(".");
	if (pos < 0 || pos < std::max(rfind("/"), rfind("\\"))) {
		return *this;
	}
	return substr(0, pos);
}

String String::get_base_dir() const {
	int64_t end = 0;
	// "res://", "user://" and URL schemes keep their prefix.
	int64_t basepos = find("://");
	if (basepos != -1) {
		end = basepos + 3;
	}
	// end is the length of a prefix that must survive. Each following test runs only if no earlier
	// one matched, so "://" has to be tried before the shorter ":/".
	if (end == 0) {
		basepos = find(":/");
		if (basepos == -1) {
			basepos = find(":\\");
		}
		if (basepos != -1) {
			end = basepos + 2;
		}
	}
	// A network path keeps its server and share. In "//server/share/x" the slashes after them are
	// at 8 and 14, so end is 15.
	if (end == 0 && (begins_with("//") || begins_with("\\\\"))) {
		basepos = find("/", 2);
		if (basepos == -1) {
			basepos = find("\\", 2);
		}
		int64_t servpos = find("/", basepos + 1);
		if (servpos == -1) {
			servpos = find("\\", basepos + 1);
		}
		if (servpos != -1) {
			end = servpos + 1;
		}
	}
	if (end == 0 && begins_with("/")) {
		end = 1;
	}
	String rest = end != 0 ? substr(end) : *this;
	String base = end != 0 ? substr(0, end) : String();
	int64_t sep = std::max(rest.rfind("/"), rest.rfind("\\"));
	if (sep == -1) {
		return base;
	}
	return base + rest.substr(0, sep);
}

bool String::is_absolute_path() const {
	if (length() > 1) {
		return _s[0] == '/' || _s[0] == '\\' || find(":/") != -1 || find(":\\") != -1;
	}
	if (length() == 1) {
		return _s[0] == '/' || _s[0] == '\\';
	}
	return false;
}

bool String::is_relative_path() const {
	return !is_absolute_path();
}

String String::simplify_path() const {
	String s = *this;
	String drive;
	int64_t p = s.find("://");
	bool found = false;
	// The prefix is set aside in drive, so that the collapsing of slashes and the handling of ".."
	// below cannot damage it. It is put back at the end.
	if (p > 0) {
		bool only_chars = true;
		for (int64_t i = 0; i < p; i++) {
			if (!_is_ascii_alnum(s._s[size_t(i)])) {
				only_chars = false;
				break;
			}
		}
		if (only_chars) {
			found = true;
			drive = s.substr(0, p + 3);
			s = s.substr(p + 3);
		}
	}
	if (!found) {
		if (s.begins_with("//") || s.begins_with("\\\\")) {
			drive = s.substr(0, 2);
			s = s.substr(2);
		} else if (s.begins_with("/") || s.begins_with("\\")) {
			drive = s.substr(0, 1);
			s = s.substr(1);
		} else {
			p = s.find(":/");
			if (p == -1) {
				p = s.find(":\\");
			}
			if (p != -1 && p < s.find("/")) {
				drive = s.substr(0, p + 2);
				s = s.substr(p + 2);
			}
		}
	}
	s = s.replace("\\", "/");
	// One pass only halves a run of slashes, so it repeats until nothing changes: "a////b" becomes
	// "a//b", then "a/b".
	while (true) {
		String compare = s.replace("//", "/");
		if (s == compare) {
			break;
		}
		s = compare;
	}
	PackedStringArray parts = s.split("/", false);
	std::vector<String> dirs(parts.begin(), parts.end());
	for (int64_t i = 0; i < int64_t(dirs.size()); i++) {
		// d refers into dirs and is no longer valid after an erase, so it must not be read past
		// that point in a pass.
		const String &d = dirs[size_t(i)];
		if (d == ".") {
			dirs.erase(dirs.begin() + i);
			// The next part has moved into this slot, so the index steps back to visit it.
			i--;
		} else if (d == ".." && i != 0) {
			// Drops ".." together with the part before it: in "a/b/../c" the index is 2, "b" and
			// ".." go, and 2 - 2 + 1 brings the loop to "c" at index 1.
			dirs.erase(dirs.begin() + (i - 1), dirs.begin() + (i + 1));
			i -= 2;
		}
	}
	String out;
	for (size_t i = 0; i < dirs.size(); i++) {
		if (i > 0) {
			out += U'/';
		}
		out += dirs[i];
	}
	return drive + out;
}

// ---- Escaping ----

String String::c_escape() const {
	String e = *this;
	// The backslash must go first. Done later, it would double the backslashes that the other
	// replacements put in.
	e = e.replace("\\", "\\\\");
	e = e.replace("\a", "\\a");
	e = e.replace("\b", "\\b");
	e = e.replace("\f", "\\f");
	e = e.replace("\n", "\\n");
	e = e.replace("\r", "\\r");
	e = e.replace("\t", "\\t");
	e = e.replace("\v", "\\v");
	e = e.replace("\'", "\\'");
	e = e.replace("\?", "\\?");
	e = e.replace("\"", "\\\"");
	return e;
}

// Replaces escape by escape, in this order, the way the engine does.
String String::c_unescape() const {
	String e = *this;
	e = e.replace("\\a", "\a");
	e = e.replace("\\b", "\b");
	e = e.replace("\\f", "\f");
	e = e.replace("\\n", "\n");
	e = e.replace("\\r", "\r");
	e = e.replace("\\t", "\t");
	e = e.replace("\\v", "\v");
	e = e.replace("\\'", "\'");
	e = e.replace("\\\"", "\"");
	e = e.replace("\\?", "\?");
	e = e.replace("\\\\", "\\");
	return e;
}

String String::json_escape() const {
	String e = *this;
	// First for the same reason as in c_escape: the later steps add backslashes of their own.
	e = e.replace("\\", "\\\\");
	e = e.replace("\b", "\\b");
	e = e.replace("\f", "\\f");
	e = e.replace("\n", "\\n");
	e = e.replace("\r", "\\r");
	e = e.replace("\t", "\\t");
	e = e.replace("\v", "\\v");
	e = e.replace("\"", "\\\"");
	return e;
}

String String::quote(const String &p_quotechar) const {
	return p_quotechar + *this + p_quotechar;
}

String String::unquote() const {
	// Both ends must carry the same kind of quote. A single quote character counts as both ends,
	// and substr then starts at the length and returns an empty string.
	bool quoted = (begins_with("\"") && ends_with("\"")) || (begins_with("'") && ends_with("'"));
	if (!quoted) {
		return *this;
	}
	return substr(1, length() - 2);
}

// ---- Numbers ----

bool String::is_valid_int() const {
	const int64_t len = length();
	if (len == 0) {
		return false;
	}
	int64_t from = 0;
	// A sign on its own is not skipped, so it reaches the digit test and fails there.
	if (len != 1 && (_s[0] == '+' || _s[0] == '-')) {
		from++;
	}
	for (int64_t i = from; i < len; i++) {
		if (!_is_digit(_s[size_t(i)])) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_float() const {
	const int64_t len = length();
	if (len == 0) {
		return false;
	}
	int64_t from = 0;
	if (_s[0] == '+' || _s[0] == '-') {
		from++;
	}
	bool exponent_found = false;
	bool period_found = false;
	bool sign_found = false;
	bool exponent_values_found = false;
	bool numbers_found = false;
	// The flags form a small state machine: mantissa digits with at most one point, then "e", one
	// optional sign and the exponent digits. "1.5e-3" passes, while "e5" fails because no mantissa
	// digit came before the "e".
	for (int64_t i = from; i < len; i++) {
		char32_t c = _s[size_t(i)];
		if (_is_digit(c)) {
			if (exponent_found) {
				exponent_values_found = true;
			} else {
				numbers_found = true;
			}
		} else if (numbers_found && !exponent_found && c == 'e') {
			exponent_found = true;
		} else if (!period_found && !exponent_found && c == '.') {
			period_found = true;
		} else if ((c == '-' || c == '+') && exponent_found && !exponent_values_found && !sign_found) {
			sign_found = true;
		} else {
			return false;
		}
	}
	// Rejects input without a mantissa digit, such as "." or a sign alone.
	return numbers_found;
}

bool String::is_valid_hex_number(bool p_with_prefix) const {
	const int64_t len = length();
	if (len == 0) {
		return false;
	}
	int64_t from = 0;
	if (len != 1 && (_s[0] == '+' || _s[0] == '-')) {
		from++;
	}
	if (p_with_prefix) {
		// The prefix comes after an optional sign and takes a lower-case x only, so "-0x1F" is
		// accepted and "0X1F" is not.
		if (len < 3 || from + 1 >= len || _s[size_t(from)] != '0' || _s[size_t(from + 1)] != 'x') {
			return false;
		}
		from += 2;
	}
	for (int64_t i = from; i < len; i++) {
		if (!_is_hex_digit(_s[size_t(i)])) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_identifier() const {
	// A digit may appear later but not at the front; the loop below accepts ASCII letters, digits
	// and underscores only.
	if (is_empty() || _is_digit(_s[0])) {
		return false;
	}
	for (char32_t c : _s) {
		if (!_is_ascii_alnum(c) && c != '_') {
			return false;
		}
	}
	return true;
}

// Digits up to the first "." count; a "-" before any non-zero digit flips the sign; everything else is skipped.
int64_t String::to_int() const {
	if (is_empty()) {
		return 0;
	}
	size_t to = _s.find(U'.');
	if (to == std::u32string::npos) {
		to = _s.size();
	}
	uint64_t integer = 0;
	bool negative = false;
	for (size_t i = 0; i < to; i++) {
		char32_t c = _s[i];
		if (_is_digit(c)) {
			// The negative range reaches one further than the positive one, since INT64_MIN has
			// the magnitude 2^63.
			const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
			const uint64_t digit = c - '0';
			// Rearranged from integer * 10 + digit > limit, which could itself wrap around. With
			// integer at 922337203685477580 and digit 8 the positive bound is 922337203685477579,
			// an overflow, but the negative one is 922337203685477580, which still fits.
			bool overflow = integer > (limit - digit) / 10;
			ERR_FAIL_COND_V_MSG(overflow, negative ? INT64_MIN : INT64_MAX,
					"Cannot represent " + *this + " as a 64-bit signed integer, since the value is " + (negative ? "too small." : "too large."));
			integer = integer * 10 + digit;
		} else if (integer == 0 && c == '-') {
			negative = !negative;
		}
	}
	if (negative) {
		// 2^63 does not fit in an int64_t, so it cannot be converted and then negated like the
		// other magnitudes.
		return integer == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -int64_t(integer);
	}
	return int64_t(integer);
}

// The engine's own strtod: leading blanks, a sign, at most 18 mantissa digits, an optional exponent.
double String::to_float() const {
	const char32_t *p = ptr();
	while (*p == ' ' || *p == '\t' || *p == '\n') {
		p++;
	}
	bool sign = false;
	if (*p == '-') {
		sign = true;
		p++;
	} else if (*p == '+') {
		p++;
	}
	int64_t dec_pt = -1;
	int64_t mant_size = 0;
	const char32_t *mant = p;
	// mant_size counts the digits and also the point, if there is one, and dec_pt records how many
	// digits came before it.
	for (;; mant_size++) {
		char32_t c = *p;
		if (!_is_digit(c)) {
			if (c != '.' || dec_pt >= 0) {
				break;
			}
			dec_pt = mant_size;
		}
		p++;
	}
	const char32_t *exp_start = p;
	if (dec_pt < 0) {
		dec_pt = mant_size;
	} else {
		// Takes the point out of the count again. For "12.5" this leaves mant_size 3 and dec_pt 2,
		// so frac_exp is -1 and 125 is scaled back to 12.5.
		mant_size--;
	}
	int64_t frac_exp;
	// Digits after the 18th are dropped, but frac_exp still counts those before the point, so the
	// magnitude stays right.
	if (mant_size > 18) {
		frac_exp = dec_pt - 18;
		mant_size = 18;
	} else {
		frac_exp = dec_pt - mant_size;
	}
	if (mant_size == 0) {
		return sign ? -0.0 : 0.0;
	}
	int64_t frac1 = 0;
	int64_t frac2 = 0;
	const char32_t *q = mant;
	// The digits are collected in two integers of at most nine each and joined as frac1 * 1e9 +
	// frac2. The point may fall in either part, so both loops skip it.
	for (; mant_size > 9; mant_size--) {
		if (*q == '.') {
			q++;
		}
		frac1 = 10 * frac1 + (*q++ - '0');
	}
	for (; mant_size > 0; mant_size--) {
		if (*q == '.') {
			q++;
		}
		frac2 = 10 * frac2 + (*q++ - '0');
	}
	double fraction = (1.0e9 * double(frac1)) + double(frac2);

	int64_t exp = 0;
	p = exp_start;
	if (*p == 'e' || *p == 'E') {
		p++;
		bool exp_sign = false;
		if (*p == '-') {
			exp_sign = true;
			p++;
		} else if (*p == '+') {
			p++;
		}
		while (_is_digit(*p)) {
			// Stops adding digits once the value is large, so an endless exponent cannot overflow;
			// the remaining digits are still stepped over.
			if (exp < 100000) {
				exp = exp * 10 + (*p - '0');
			}
			p++;
		}
		if (exp_sign) {
			exp = -exp;
		}
	}
	exp += frac_exp;
	bool exp_negative = exp < 0;
	if (exp_negative) {
		exp = -exp;
	}
	constexpr int64_t MAX_EXPONENT = 511;
	if (exp > MAX_EXPONENT) {
		// 511 is the highest exponent the table can form, as its nine entries stand for the bits 1
		// to 256.
		exp = MAX_EXPONENT;
		WARN_PRINT("Exponent too high");
	}
	static const double POWERS_OF_10[] = { 10., 100., 1.0e4, 1.0e8, 1.0e16, 1.0e32, 1.0e64, 1.0e128, 1.0e256 };
	double dbl_exp = 1.0;
	// Builds the power from the bits of exp: 13 is 8 + 4 + 1, so 1e8, 1e4 and 10 are multiplied to
	// 1e13.
	for (const double *d = POWERS_OF_10; exp != 0; exp >>= 1, d++) {
		if (exp & 1) {
			dbl_exp *= *d;
		}
	}
	// Negative powers divide because 0.1 and its powers have no exact binary form, while small
	// positive powers of ten do.
	fraction = exp_negative ? fraction / dbl_exp : fraction * dbl_exp;
	return sign ? -fraction : fraction;
}

int64_t String::hex_to_int() const {
	if (is_empty()) {
		return 0;
	}
	const char32_t *s = ptr();
	bool negative = s[0] == '-';
	if (negative) {
		s++;
	}
	// The prefix is optional and follows the sign, so "-0xFF" and "-FF" both give -255.
	if (length() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
		s += 2;
	}
	uint64_t hex = 0;
	const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
	for (; *s; s++) {
		// Lower-casing first lets one range cover both cases of the letters.
		char32_t c = _to_lower(*s);
		uint64_t n;
		if (_is_digit(c)) {
			n = c - '0';
		} else if (c >= 'a' && c <= 'f') {
			n = c - 'a' + 10;
		} else {
			ERR_FAIL_V_MSG(0, "Invalid hexadecimal notation character in string \"" + *this + "\".");
		}
		// The same rearranged test as in to_int, with 16 as the base.
		bool overflow = hex > (limit - n) / 16;
		ERR_FAIL_COND_V_MSG(overflow, negative ? INT64_MIN : INT64_MAX,
				"Cannot represent " + *this + " as a 64-bit signed integer, since the value is " + (negative ? "too small." : "too large."));
		hex = hex * 16 + n;
	}
	if (negative) {
		return hex == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -int64_t(hex);
	}
	return int64_t(hex);
}

int64_t String::bin_to_int() const {
	if (is_empty()) {
		return 0;
	}
	const char32_t *s = ptr();
	bool negative = s[0] == '-';
	if (negative) {
		s++;
	}
	if (length() > 2 && s[0] == '0' && (s[1] == 'b' || s[1] == 'B')) {
		s += 2;
	}
	uint64_t bin = 0;
	const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
	for (; *s; s++) {
		uint64_t n;
		if (*s == '0' || *s == '1') {
			n = *s - '0';
		} else {
			// A character other than 0 or 1 gives 0 without a message, whereas hex_to_int reports
			// it.
			return 0;
		}
		bool overflow = bin > (limit - n) / 2;
		ERR_FAIL_COND_V_MSG(overflow, negative ? INT64_MIN : INT64_MAX,
				"Cannot represent " + *this + " as a 64-bit signed integer, since the value is " + (negative ? "too small." : "too large."));
		bin = bin * 2 + n;
	}
	if (negative) {
		return bin == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -int64_t(bin);
	}
	return int64_t(bin);
}

// printf's fixed notation, then trailing zeros and a bare "." dropped. Without a count the digits
// after the point shrink as the integer part grows, for about 14 significant digits.
String String::num(double p_number, int64_t p_decimals) {
	if (std::isnan(p_number)) {
		return "nan";
	}
	if (std::isinf(p_number)) {
		return std::signbit(p_number) ? "-inf" : "inf";
	}
	if (p_decimals < 0) {
		p_decimals = 14;
		const double abs_num = std::fabs(p_number);
		if (abs_num > 10) {
			// 12345.678 has floor(log10) = 4, which leaves 10 decimals after its 5 integer digits.
			p_decimals -= int64_t(std::floor(std::log10(abs_num)));
		}
	}
	if (p_decimals > MAX_DECIMALS) {
		p_decimals = MAX_DECIMALS;
	}
	char buf[512];
	// Reached from 1e15 upwards, where 14 - 15 is negative. printf would ignore a negative
	// precision, so its default of six decimals is asked for directly.
	if (p_decimals < 0) {
		std::snprintf(buf, sizeof(buf), "%lf", p_number);
	} else {
		std::snprintf(buf, sizeof(buf), "%.*lf", int(p_decimals), p_number);
	}
	// Only a text with a point may lose zeros, or "100" printed without decimals would turn into
	// "1".
	if (std::strchr(buf, '.')) {
		// Walks back from the end: "2.500" stops at the 5 and leaves "2.5", while "3.000" reaches
		// the point, removes it too and leaves "3".
		size_t z = std::strlen(buf) - 1;
		while (z > 0) {
			if (buf[z] == '0') {
				buf[z] = 0;
			} else {
				if (buf[z] == '.') {
					buf[z] = 0;
				}
				break;
			}
			z--;
		}
	}
	return String(buf);
}

String String::num_int64(int64_t p_number, int64_t p_base, bool p_capitalize_hex) {
	ERR_FAIL_COND_V_MSG(p_base < 2 || p_base > 36, String(), "Cannot convert to base " + num_int64(p_base) + ", since the value is " + (p_base < 2 ? "less than 2." : "greater than 36."));
	bool negative = p_number < 0;
	// Negating in unsigned arithmetic also works for INT64_MIN, whose magnitude 2^63 has no
	// positive int64_t.
	uint64_t n = negative ? uint64_t(0) - uint64_t(p_number) : uint64_t(p_number);
	std::u32string digits;
	// The body runs at least once, so 0 gives "0" and not an empty string. Digits come out lowest
	// first.
	do {
		uint64_t mod = n % uint64_t(p_base);
		digits += mod >= 10 ? char32_t((p_capitalize_hex ? 'A' : 'a') + (mod - 10)) : char32_t('0' + mod);
		n /= uint64_t(p_base);
	} while (n);
	if (negative) {
		// The sign is added last because the reversal below brings it to the front.
		digits += U'-';
	}
	std::reverse(digits.begin(), digits.end());
	return _from_u32(std::move(digits));
}

String String::num_uint64(int64_t p_number, int64_t p_base, bool p_capitalize_hex) {
	ERR_FAIL_COND_V_MSG(p_base < 2 || p_base > 36, String(), "Cannot convert to base " + num_int64(p_base) + ", since the value is " + (p_base < 2 ? "less than 2." : "greater than 36."));
	// Reads the same 64 bits as unsigned, so -1 prints as 18446744073709551615.
	uint64_t n = uint64_t(p_number);
	std::u32string digits;
	do {
		uint64_t mod = n % uint64_t(p_base);
		digits += mod >= 10 ? char32_t((p_capitalize_hex ? 'A' : 'a') + (mod - 10)) : char32_t('0' + mod);
		n /= uint64_t(p_base);
	} while (n);
	std::reverse(digits.begin(), digits.end());
	return _from_u32(std::move(digits));
}

String String::num_scientific(double p_number) {
	if (std::isnan(p_number)) {
		return "nan";
	}
	if (std::isinf(p_number)) {
		return std::signbit(p_number) ? "-inf" : "inf";
	}
	char buf[256];
	// This format keeps six significant digits and uses an exponent where needed: 1234567 becomes
	// "1.23457e+06".
	std::snprintf(buf, sizeof(buf), "%lg", p_number);
	return String(buf);
}

String String::humanize_size(int64_t p_size) {
	const uint64_t size = uint64_t(p_size);
	static const char *const SUFFIXES[] = { "B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB" };
	int magnitude = 0;
	uint64_t div = 1;
	// The strict comparison keeps an exact multiple in the smaller unit, so 1024 prints as "1024
	// B". Stopping at 6 keeps the index inside SUFFIXES.
	while (size > div * 1024 && magnitude < 6) {
		div *= 1024;
		magnitude++;
	}
	if (magnitude == 0) {
		return num_uint64(p_size) + " " + SUFFIXES[0];
	}
	const uint64_t whole = size / div;
	// Fewer decimals are shown as the whole part grows. 1536 is 1.5 KiB, and as its whole part is
	// 1 it is padded to "1.50 KiB"; exactly 1 MiB prints as "1024 KiB".
	const int64_t digits = whole < 100 ? 2 : (whole < 1024 ? 1 : 0);
	return num(double(size) / double(div)).pad_decimals(digits) + " " + SUFFIXES[magnitude];
}

String String::chr(int64_t p_char) {
	String s;
	// The value is not validated; an invalid code point is stored and only replaced when the
	// string is encoded. 0 gives a string of length 1.
	s._s += char32_t(p_char);
	return s;
}

// ---- Hashes and buffers ----

// djb2 over the code points, as the engine hashes strings.
int64_t String::hash() const {
	uint32_t h = 5381;
	for (char32_t c : _s) {
		// The shift and sum multiply by 33, wrapping at 32 bits: "a" gives 5381 * 33 + 97 =
		// 177670. The result is never negative, as it is widened from an unsigned value.
		h = ((h << 5) + h) + uint32_t(c);
	}
	return int64_t(h);
}

String String::md5_text() const {
	PackedByteArray d = md5_buffer();
	return _hex_string(d.ptr(), size_t(d.size()));
}

String String::sha256_text() const {
	PackedByteArray d = sha256_buffer();
	return _hex_string(d.ptr(), size_t(d.size()));
}

PackedByteArray String::md5_buffer() const {
	// The digest is taken over the UTF-8 bytes, so it matches that of a UTF-8 file with the same
	// text and no byte order mark.
	return _digest(_encode_utf8(_s), EVP_md5());
}

PackedByteArray String::sha256_buffer() const {
	return _digest(_encode_utf8(_s), EVP_sha256());
}

// Unlike ascii(), the buffer keeps only 7-bit characters.
PackedByteArray String::to_ascii_buffer() const {
	// One byte per character, so positions match those in the string; characters that do not fit
	// stay spaces.
	std::string bytes(_s.size(), ' ');
	bool bad = false;
	for (size_t i = 0; i < _s.size(); i++) {
		if (_s[i] <= 0x7F) {
			bytes[i] = char(_s[i]);
		} else {
			bad = true;
		}
	}
	if (bad) {
		ERR_PRINT("Unicode parsing error: invalid code point, cannot represent as ASCII.");
	}
	return _bytes(bytes.data(), bytes.size());
}

PackedByteArray String::to_utf8_buffer() const {
	std::string bytes = _encode_utf8(_s);
	return _bytes(bytes.data(), bytes.size());
}

PackedByteArray String::to_utf16_buffer() const {
	std::u16string units = _encode_utf16(_s);
	// The length is given in bytes, two per unit. The units keep the machine's byte order, and no
	// byte order mark is written.
	return _bytes(units.data(), units.size() * sizeof(char16_t));
}

PackedByteArray String::to_utf32_buffer() const {
	// Copies the stored code points as they are, without the replacement that the UTF-8 and UTF-16
	// buffers apply.
	return _bytes(_s.data(), _s.size() * sizeof(char32_t));
}

// ---- Free functions ----

String itos(int64_t p_val) {
	return String::num_int64(p_val);
}

String uitos(uint64_t p_val) {
	// The cast may turn large values negative, but num_uint64 casts back, so the full unsigned
	// range prints correctly.
	return String::num_uint64(int64_t(p_val));
}

String rtos(double p_val) {
	return String::num(p_val);
}

String rtoss(double p_val) {
	return String::num_scientific(p_val);
}

} // namespace godot
