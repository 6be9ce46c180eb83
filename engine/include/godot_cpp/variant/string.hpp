/*
 * Holds text in a std::u32string and offers building, comparing, searching, slicing, path, number
 * and hashing calls on it. Raw text enters through constructors chosen by character type or
 * through the named UTF-8 and UTF-16 decoders, and leaves through the encoders or as byte buffers.
 * Copying and moving are those of std::u32string, so each copy owns its text. The const calls
 * leave the string alone, while assignment, +=, the parse calls, set and the writable accessors
 * work on it in place.
 */
#pragma once

#include <godot_cpp/core/defs.hpp>
#include <godot_cpp/variant/char_string.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace godot {

// Declarations are enough here because these types appear only as references and return types;
// code that calls split, to_utf8_buffer or the like needs the full type.
class StringName;
class NodePath;
class PackedByteArray;
class PackedStringArray;
class Variant;

// Unicode text held as code points. A plain `const char *` is read as Latin-1, one byte per code point,
// exactly as the binding layer does; UTF-8 goes through String::utf8.
class String {
	std::u32string _s;

	// Takes an rvalue, so a caller passes a temporary or uses std::move, and should not count on
	// the buffer's contents afterwards.
	static String _from_u32(std::u32string &&p_s);
	int64_t _find(const String &p_what, int64_t p_from, bool p_nocase) const;
	int64_t _rfind(const String &p_what, int64_t p_from, bool p_nocase) const;
	int64_t _count(const String &p_what, int64_t p_from, int64_t p_to, bool p_nocase) const;
	String _replace(const String &p_what, const String &p_forwhat, bool p_nocase) const;

public:
	String() = default;
	String(const String &p_from) = default;
	String(String &&p_from) = default;
	String &operator=(const String &p_from) = default;
	String &operator=(String &&p_from) = default;
	~String() = default;

	// Not explicit, so a literal converts wherever a String is expected. The byte E9 becomes the
	// single code point U+00E9, but the UTF-8 pair C3 A9 becomes two code points, so text beyond
	// ASCII needs the utf8 decoder.
	String(const char *p_from);
	String(const wchar_t *p_from);
	String(const char16_t *p_from);
	String(const char32_t *p_from);
	String(const StringName &p_from);
	String(const NodePath &p_from);

	String &operator=(const char *p_str);
	String &operator=(const wchar_t *p_str);
	String &operator=(const char16_t *p_str);
	String &operator=(const char32_t *p_str);

	static String utf8(const char *p_from, int64_t p_len = -1);
	void parse_utf8(const char *p_from, int64_t p_len = -1);
	static String utf16(const char16_t *p_from, int64_t p_len = -1);
	void parse_utf16(const char16_t *p_from, int64_t p_len = -1);

	// Shares its name with the static decoder above: with no argument it encodes this string, with
	// a pointer it decodes another text.
	CharString utf8() const;
	CharString ascii() const;
	Char16String utf16() const;
	Char32String utf32() const;
	CharWideString wide_string() const;

	// Zero-terminated, and never null even for an empty string. The pointer must not be used after
	// the string is changed or destroyed.
	const char32_t *ptr() const { return _s.c_str(); }
	// Writes have to stay below length(), as this does not grow the text. In an empty string it
	// points at the terminator, which must remain zero.
	char32_t *ptrw() { return &_s[0]; }
	const char32_t &operator[](int64_t p_index) const;
	char32_t &operator[](int64_t p_index);

	// Counts code points and not bytes, so a character that takes four bytes in UTF-8 counts once.
	// The result is signed to match the index parameters.
	int64_t length() const { return int64_t(_s.size()); }
	bool is_empty() const { return _s.empty(); }

	bool operator==(const String &p_str) const { return _s == p_str._s; }
	bool operator!=(const String &p_str) const { return _s != p_str._s; }
	// Orders by code point value, with no regard to language: "Z" (90) comes before "a" (97), and
	// a prefix comes before the longer text.
	bool operator<(const String &p_str) const { return _s < p_str._s; }
	bool operator<=(const String &p_str) const { return _s <= p_str._s; }
	bool operator>(const String &p_str) const { return _s > p_str._s; }
	bool operator>=(const String &p_str) const { return _s >= p_str._s; }
	bool operator==(const StringName &p_name) const;
	bool operator!=(const StringName &p_name) const;
	bool operator==(const char *p_str) const;
	bool operator!=(const char *p_str) const { return !(*this == p_str); }
	// Goes through a temporary String, so equality depends on how the matching constructor reads
	// p_str.
	bool operator==(const wchar_t *p_str) const { return *this == String(p_str); }
	bool operator!=(const wchar_t *p_str) const { return !(*this == p_str); }
	bool operator==(const char16_t *p_str) const { return *this == String(p_str); }
	bool operator!=(const char16_t *p_str) const { return !(*this == p_str); }
	bool operator==(const char32_t *p_str) const;
	bool operator!=(const char32_t *p_str) const { return !(*this == p_str); }

	String operator+(const String &p_str) const;
	String operator+(const StringName &p_name) const;
	// Non-const, as the binding layer declares them: there a const String plus a literal is ambiguous
	// (String or StringName), so the game converts the literal itself.
	String operator+(const char *p_str) { return std::as_const(*this) + p_str; }
	// std::as_const selects the const overload declared near the end of the class. Without it the
	// expression would pick this same non-const overload again and recurse without end.
	String operator+(const wchar_t *p_str) { return std::as_const(*this) + p_str; }
	String operator+(const char16_t *p_str) { return std::as_const(*this) + p_str; }
	String operator+(const char32_t *p_str) { return std::as_const(*this) + p_str; }
	String operator+(char32_t p_char) { return std::as_const(*this) + p_char; }
	String &operator+=(const String &p_str);
	String &operator+=(const char *p_str);
	String &operator+=(const wchar_t *p_str);
	String &operator+=(const char32_t *p_str);
	String &operator+=(char32_t p_char);
	// The engine's formatter: %d %i %x %X %o %c %s %f %e with flags, width and precision, %v for vectors, %%.
	String operator%(const Variant &p_args) const;

	// Comparison.
	int64_t casecmp_to(const String &p_to) const;
	int64_t nocasecmp_to(const String &p_to) const;
	// Natural order reads runs of digits as numbers, so "file9" comes before "file10", whereas
	// casecmp_to puts "file10" first because "1" is below "9".
	int64_t naturalcasecmp_to(const String &p_to) const;
	int64_t naturalnocasecmp_to(const String &p_to) const;
	bool begins_with(const String &p_text) const;
	bool ends_with(const String &p_text) const;
	bool contains(const String &p_what) const;
	bool containsn(const String &p_what) const;

	// Searching.
	int64_t find(const String &p_what, int64_t p_from = 0) const;
	// The trailing n, here and in rfindn, countn, containsn and replacen, means that case is
	// ignored.
	int64_t findn(const String &p_what, int64_t p_from = 0) const;
	// The default of -1 starts the search at the end of the text.
	int64_t rfind(const String &p_what, int64_t p_from = -1) const;
	int64_t rfindn(const String &p_what, int64_t p_from = -1) const;
	// A p_to of 0 means up to the end of the text, not an empty range.
	int64_t count(const String &p_what, int64_t p_from = 0, int64_t p_to = 0) const;
	int64_t countn(const String &p_what, int64_t p_from = 0, int64_t p_to = 0) const;
	int64_t unicode_at(int64_t p_at) const;

	// Pieces.
	String substr(int64_t p_from, int64_t p_len = -1) const;
	String left(int64_t p_length) const;
	String right(int64_t p_length) const;
	PackedStringArray split(const String &p_delimiter = String(), bool p_allow_empty = true, int64_t p_maxsplit = 0) const;
	// Differs from split only when p_maxsplit limits the cuts, as these are then made from the
	// right: "a,b,c" with a limit of 1 gives "a,b" and "c", where split gives "a" and "b,c". A
	// limit of 0 means no limit.
	PackedStringArray rsplit(const String &p_delimiter = String(), bool p_allow_empty = true, int64_t p_maxsplit = 0) const;
	int64_t get_slice_count(const String &p_delimiter) const;
	String get_slice(const String &p_delimiter, int64_t p_slice) const;
	// This string is the separator and p_parts are the pieces, so ", " joins "a" and "b" into "a,
	// b".
	String join(const PackedStringArray &p_parts) const;

	// Editing.
	String replace(const String &p_what, const String &p_forwhat) const;
	String replacen(const String &p_what, const String &p_forwhat) const;
	String repeat(int64_t p_count) const;
	String reverse() const;
	String insert(int64_t p_position, const String &p_what) const;
	String erase(int64_t p_position, int64_t p_chars = 1) const;
	String to_upper() const;
	String to_lower() const;
	String strip_edges(bool p_left = true, bool p_right = true) const;
	String lstrip(const String &p_chars) const;
	String rstrip(const String &p_chars) const;
	String trim_prefix(const String &p_prefix) const;
	String trim_suffix(const String &p_suffix) const;
	String lpad(int64_t p_min_length, const String &p_character = " ") const;
	String rpad(int64_t p_min_length, const String &p_character = " ") const;
	String pad_decimals(int64_t p_digits) const;
	String pad_zeros(int64_t p_digits) const;

	// Paths.
	String path_join(const String &p_file) const;
	String get_file() const;
	String get_extension() const;
	String get_basename() const;
	String get_base_dir() const;
	bool is_absolute_path() const;
	bool is_relative_path() const;
	String simplify_path() const;

	// Escaping.
	String c_escape() const;
	String c_unescape() const;
	String json_escape() const;

	// Numbers.
	bool is_valid_int() const;
	bool is_valid_float() const;
	bool is_valid_hex_number(bool p_with_prefix = false) const;
	bool is_valid_identifier() const;
	int64_t to_int() const;
	double to_float() const;
	int64_t hex_to_int() const;
	int64_t bin_to_int() const;
	static String num(double p_number, int64_t p_decimals = -1);
	static String num_int64(int64_t p_number, int64_t p_base = 10, bool p_capitalize_hex = false);
	// The parameter is signed, so a uint64_t beyond the int64_t range arrives as a negative number
	// with the same bits: the largest one arrives as -1.
	static String num_uint64(int64_t p_number, int64_t p_base = 10, bool p_capitalize_hex = false);
	static String num_scientific(double p_number);
	static String humanize_size(int64_t p_size);
	static String chr(int64_t p_char);

	// Hashes and buffers.
	int64_t hash() const;
	String md5_text() const;
	String sha256_text() const;
	PackedByteArray md5_buffer() const;
	PackedByteArray sha256_buffer() const;
	PackedByteArray to_ascii_buffer() const;
	PackedByteArray to_utf8_buffer() const;
	PackedByteArray to_utf16_buffer() const;
	PackedByteArray to_utf32_buffer() const;

	STANDIN_INTERNAL()
	void set(int64_t p_index, char32_t p_char);
	String replace_first(const String &p_what, const String &p_forwhat) const;
	String quote(const String &p_quotechar = "\"") const;
	String unquote() const;
	// The literal becomes a temporary String first, so it is read as Latin-1 and then ordered by
	// code point.
	bool operator<(const char *p_str) const { return *this < String(p_str); }
	bool operator<(const char32_t *p_str) const { return *this < String(p_str); }
	String &operator+=(const char16_t *p_str);
	// The non-const overloads above forward to these five, so each has to stay declared for its
	// partner to work.
	String operator+(const char *p_str) const;
	String operator+(const wchar_t *p_str) const;
	String operator+(const char16_t *p_str) const;
	String operator+(const char32_t *p_str) const;
	String operator+(char32_t p_char) const;
};

// A member operator needs a String on its left, so raw text or a character in front calls for free
// functions.
String operator+(const char *p_chr, const String &p_str);
String operator+(const wchar_t *p_chr, const String &p_str);
String operator+(const char16_t *p_chr, const String &p_str);
String operator+(const char32_t *p_chr, const String &p_str);
String operator+(char32_t p_char, const String &p_str);

// Swaps the operands and uses the member comparison, so both orders give the same answer.
inline bool operator==(const char *p_chr, const String &p_str) {
	return p_str == p_chr;
}
inline bool operator==(const wchar_t *p_chr, const String &p_str) {
	return p_str == p_chr;
}
inline bool operator==(const char16_t *p_chr, const String &p_str) {
	return p_str == p_chr;
}
inline bool operator==(const char32_t *p_chr, const String &p_str) {
	return p_str == p_chr;
}
// Defined as the negation of ==, so the two cannot disagree.
inline bool operator!=(const char *p_chr, const String &p_str) {
	return !(p_str == p_chr);
}
inline bool operator!=(const wchar_t *p_chr, const String &p_str) {
	return !(p_str == p_chr);
}
inline bool operator!=(const char16_t *p_chr, const String &p_str) {
	return !(p_str == p_chr);
}
inline bool operator!=(const char32_t *p_chr, const String &p_str) {
	return !(p_str == p_chr);
}

String itos(int64_t p_val);
// Takes the value unsigned, so numbers above the int64_t range do not turn negative on the way in.
String uitos(uint64_t p_val);
String rtos(double p_val);
String rtoss(double p_val);

} // namespace godot

#ifdef STANDIN_ENGINE_SIDE
// Lets String serve as a key in std::unordered_map and similar containers, where
// STANDIN_ENGINE_SIDE is defined.
template <>
struct std::hash<godot::String> {
	// The step through uint32_t keeps the low 32 bits and prevents sign extension: a hash of -1
	// becomes 4294967295. Containers rely on equal strings giving equal hashes, so hash() must
	// depend on the text alone.
	size_t operator()(const godot::String &p_str) const { return size_t(uint32_t(p_str.hash())); }
};
#endif
