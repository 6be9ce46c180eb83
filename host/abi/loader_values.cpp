// Strings, string names and variants as the library builds them through the interface, and the pointers
// to builtin constructors, methods and operators it fetches when it starts. Registration needs strings
// and names made, copied, compared, hashed and destroyed, and default values held; those are real, every
// other pointer stops the load when called.

#include "loader.hpp"

#include <cstring>
#include <unordered_set>

namespace abi_loader {

namespace {

// Holds the text behind a String or StringName slot. The library's slot contains just a pointer to
// one of these, or null for an empty text, and the functions below read it through text_of,
// replace it through new_text or assign_text, and release it through destroy_text. Two slots must
// not share one value: copying goes through a fresh allocation, because destroying either slot
// deletes what it points to.
struct TextValue {
	std::u32string text;
};

// What a Variant slot points to. Nil is stored as a null pointer rather than as a value of this
// type, so readers test the pointer before the type. For a given type just one of the two members
// below is filled: text for String and StringName, bytes for the other held types.
struct VariantValue {
	int type = abi_record::VARIANT_TYPE_NIL;
	// bool (one byte), int, float (a double) and the math types as the engine lays them out.
	std::vector<unsigned char> bytes;
	// String and StringName.
	std::u32string text;
};

// A PackedStringArray: its strings, each a String slot of its own, so that an element's address is a
// String the library can read.
struct StringList {
	// Each element is itself a text slot, null when that string is empty, and the texts are
	// registered in live_texts separately from the list.
	std::vector<void *> slots;
};

// Every value made and not yet destroyed, so that what a library leaves behind when it unloads is known,
// and freed. Namespace-scope: a library that stays mapped destroys its values at exit, before these go.
std::unordered_set<TextValue *> live_texts;
// One set per kind, because values are deleted through these pointers and need their real type.
std::unordered_set<VariantValue *> live_variants;
std::unordered_set<StringList *> live_lists;

// Registers a fresh allocation and passes it through, so that it can wrap a new expression. A
// value allocated without it would be missed by free_values_left and by its count.
template <class T>
T *made(std::unordered_set<T *> &r_live, T *p_value) {
	r_live.insert(p_value);
	return p_value;
}

// Counterpart of made: the pointer leaves the set before the value is deleted, so that
// free_values_left cannot delete it a second time.
template <class T>
void unmade(std::unordered_set<T *> &r_live, T *p_value) {
	r_live.erase(p_value);
	delete p_value;
}

// The engine's type numbers for the types this code names. They also index the size table below,
// so TYPE_VECTOR3I = 10 has to meet the entry 12 there.
enum : int {
	TYPE_BOOL = 1,
	TYPE_INT = 2,
	TYPE_FLOAT = 3,
	TYPE_STRING = 4,
	TYPE_VECTOR2I = 6,
	TYPE_RECT2I = 8,
	TYPE_VECTOR3I = 10,
	TYPE_VECTOR4I = 13,
	TYPE_STRING_NAME = 21,
	TYPE_RID = 23,
	TYPE_OBJECT = 24,
	TYPE_PACKED_STRING_ARRAY = 34,
};

// The size of a value held by its bytes, single-precision math; 0 for the others.
size_t byte_size(int p_type) {
	// Indexed by type number, so the order of entries matters. Types after Object have no
	// initializer and are therefore 0, which is_held_type relies on to keep them out of the
	// conversion tables.
	static const size_t sizes[abi_record::VARIANT_TYPE_COUNT] = {
		0, 1, 8, 8, 0, // nil, bool, int, float, String
		8, 8, 16, 16, 12, 12, // Vector2, Vector2i, Rect2, Rect2i, Vector3, Vector3i
		24, 16, 16, 16, 16, 24, 36, 48, 64, // Transform2D, Vector4, Vector4i, Plane, Quaternion, AABB, Basis, Transform3D, Projection
		16, 0, 0, 8, 8 // Color, StringName, NodePath, RID, Object
	};
	return p_type >= 0 && p_type < abi_record::VARIANT_TYPE_COUNT ? sizes[p_type] : 0;
}

bool is_text_type(int p_type) {
	return p_type == TYPE_STRING || p_type == TYPE_STRING_NAME;
}

// Types a Variant can carry here: the two text types, whose byte size is 0, and those with a byte
// size. Nil, NodePath and the types numbered above Object fail the test.
bool is_held_type(int p_type) {
	return is_text_type(p_type) || byte_size(p_type) > 0;
}

// Slots are raw memory supplied by the caller, so the pointer is copied out with memcpy rather
// than read through a cast, which would assume alignment and an object of that type. The slot must
// already hold a pointer or null; an uninitialized one yields garbage.
template <class T>
T *read_pointer(const void *p_slot) {
	T *pointer;
	memcpy(&pointer, p_slot, sizeof(pointer));
	return pointer;
}

// Touches only the first pointer's worth of bytes in the slot, whatever its full size. An old
// pointer there is overwritten and not freed, so the caller must have destroyed it or know that
// the slot is new.
template <class T>
void write_pointer(void *p_slot, T *p_pointer) {
	memcpy(p_slot, &p_pointer, sizeof(p_pointer));
}

// For edits in place. An empty text is normally a null slot, so a value is allocated on demand and
// stored back; the slot may then point to a value with empty text, which text_of reads the same as
// null. The reference lasts until the slot is destroyed or reassigned.
TextValue &mutable_text(void *p_slot) {
	TextValue *value = read_pointer<TextValue>(p_slot);
	if (!value) {
		value = made(live_texts, new TextValue);
		write_pointer(p_slot, value);
	}
	return *value;
}

// For slots that are already initialized, whereas new_text is for uninitialized ones. The text
// comes by value, so it survives destroy_text even when it was computed from this same slot.
void assign_text(void *p_slot, std::u32string p_text) {
	destroy_text(p_slot);
	new_text(p_slot, std::move(p_text));
}

// --- Encodings.

std::u32string from_latin1(const char *p_text, size_t p_length) {
	std::u32string out;
	for (size_t i = 0; i < p_length; i++) {
		// The cast to unsigned char comes first because char may be signed: byte 0xe9 would
		// otherwise widen to 0xffffffe9 instead of U+00E9.
		out += char32_t(static_cast<unsigned char>(p_text[i]));
	}
	return out;
}

// Counts units up to the first zero or p_count, whichever comes first; a negative count means
// terminated by zero. So "abc" with a count of 10 gives 3, with 2 gives 2, and a null pointer
// gives 0.
template <class C>
size_t unit_length(const C *p_text, int64_t p_count) {
	if (!p_text) {
		return 0;
	}
	size_t length = 0;
	// The count is tested before the unit is read, so a buffer with an explicit length needs no
	// terminator.
	while ((p_count < 0 || int64_t(length) < p_count) && p_text[length]) {
		length++;
	}
	return length;
}

// Malformed sequences become U+FFFD; false when there was one.
bool from_utf8(const char *p_text, size_t p_length, std::u32string &r_out) {
	bool clean = true;
	const unsigned char *bytes = reinterpret_cast<const unsigned char *>(p_text);
	size_t i = 0;
	while (i < p_length) {
		const unsigned char lead = bytes[i];
		// Stays -1 for a byte that cannot start a sequence, such as a stray continuation byte, and
		// so fails the check below.
		int extra = -1;
		char32_t code = 0;
		if (lead < 0x80) {
			extra = 0;
			code = lead;
		} else if ((lead & 0xe0) == 0xc0) {
			extra = 1;
			code = lead & 0x1f;
		} else if ((lead & 0xf0) == 0xe0) {
			extra = 2;
			code = lead & 0x0f;
		} else if ((lead & 0xf8) == 0xf0) {
			extra = 3;
			code = lead & 0x07;
		}
		// The last byte of the sequence must lie inside the input; this is settled before the loop
		// reads any continuation byte.
		bool ok = extra >= 0 && i + size_t(extra) < p_length;
		for (int k = 1; ok && k <= extra; k++) {
			ok = (bytes[i + k] & 0xc0) == 0x80;
			code = (code << 6) | (bytes[i + k] & 0x3f);
		}
		// Values past U+10FFFF and surrogates are rejected even when the byte pattern is well
		// formed.
		if (!ok || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
			r_out += char32_t(0xfffd);
			clean = false;
			// Skips one byte, not the whole announced sequence, so that decoding picks up again at
			// the next valid lead. The bytes e2 82 41 give U+FFFD for e2, U+FFFD for 82, and then
			// the letter A.
			i++;
			continue;
		}
		r_out += code;
		i += size_t(extra) + 1;
	}
	return clean;
}

// Joins surrogate pairs and passes an unpaired surrogate through unchanged, without reporting it.
// The pair d83d de00 gives 0x10000 + (0x3d << 10) + 0x200 = U+1F600.
std::u32string from_utf16(const char16_t *p_text, size_t p_length) {
	std::u32string out;
	for (size_t i = 0; i < p_length; i++) {
		const char32_t unit = p_text[i];
		if (unit >= 0xd800 && unit < 0xdc00 && i + 1 < p_length && p_text[i + 1] >= 0xdc00 && p_text[i + 1] < 0xe000) {
			out += char32_t(0x10000 + ((unit - 0xd800) << 10) + (char32_t(p_text[i + 1]) - 0xdc00));
			// The low half has been used up together with the high half.
			i++;
		} else {
			out += unit;
		}
	}
	return out;
}

// For callers with no use for the malformed flag; the replacement characters are still in the
// text.
std::u32string from_utf8_text(const char *p_text, size_t p_length) {
	std::u32string text;
	from_utf8(p_text, p_length, text);
	return text;
}

std::u32string from_wide(const wchar_t *p_text, size_t p_length) {
	// Each wide unit is taken as a whole code point, which holds only where wchar_t has four
	// bytes. With two-byte units the surrogate pairs would need joining, so such a build is
	// refused.
	static_assert(sizeof(wchar_t) == 4, "wide characters are UTF-32 here");
	std::u32string text;
	for (size_t i = 0; i < p_length; i++) {
		text += char32_t(p_text[i]);
	}
	return text;
}

std::u16string to_utf16(const std::u32string &p_text) {
	std::u16string out;
	for (char32_t c : p_text) {
		if (c >= 0x10000) {
			// Splits a code point above U+FFFF into a surrogate pair: U+1F600 less 0x10000 is
			// 0xf600, whose upper ten bits 0x3d give d83d and whose lower ten bits 0x200 give
			// de00.
			out += char16_t(0xd800 + ((c - 0x10000) >> 10));
			out += char16_t(0xdc00 + ((c - 0x10000) & 0x3ff));
		} else {
			out += char16_t(c);
		}
	}
	return out;
}

// Writes at most p_max units (no terminator) and answers the full length, as the engine does.
template <class S, class C>
int64_t write_units(const S &p_units, C *r_text, int64_t p_max) {
	if (r_text) {
		// A negative p_max is clamped to 0 before the conversion to size_t, which would otherwise
		// turn it into a huge limit. The cut is by unit: six bytes of UTF-8 with p_max 4 write
		// four bytes and still answer 6. A null r_text just measures.
		const size_t count = std::min(p_units.size(), size_t(std::max<int64_t>(p_max, 0)));
		for (size_t i = 0; i < count; i++) {
			r_text[i] = C(p_units[i]);
		}
	}
	return int64_t(p_units.size());
}

// Multiplies by 33 and adds each code point, starting from 5381 and wrapping at 32 bits. The text
// "a" gives 5381 * 33 + 97 = 177670.
uint32_t text_hash(const std::u32string &p_text) {
	uint32_t hash = 5381;
	for (char32_t c : p_text) {
		hash = ((hash << 5) + hash) + uint32_t(c);
	}
	return hash;
}

// --- Interface functions on strings and names.

void string_new_with_latin1_chars(void *r_dest, const char *p_contents) {
	new_text(r_dest, from_latin1(p_contents, unit_length(p_contents, -1)));
}

void string_new_with_utf8_chars(void *r_dest, const char *p_contents) {
	new_text(r_dest, from_utf8_text(p_contents, unit_length(p_contents, -1)));
}

void string_new_with_utf16_chars(void *r_dest, const char16_t *p_contents) {
	new_text(r_dest, from_utf16(p_contents, unit_length(p_contents, -1)));
}

void string_new_with_utf32_chars(void *r_dest, const char32_t *p_contents) {
	// A null p_contents is swapped for a valid pointer, because the string constructor takes a
	// pointer; unit_length answers 0 for null, so nothing is read from it.
	new_text(r_dest, std::u32string(p_contents ? p_contents : U"", unit_length(p_contents, -1)));
}

void string_new_with_wide_chars(void *r_dest, const wchar_t *p_contents) {
	new_text(r_dest, from_wide(p_contents, unit_length(p_contents, -1)));
}

void string_new_with_latin1_chars_and_len(void *r_dest, const char *p_contents, GDExtensionInt p_size) {
	new_text(r_dest, from_latin1(p_contents, unit_length(p_contents, p_size)));
}

void string_new_with_utf8_chars_and_len(void *r_dest, const char *p_contents, GDExtensionInt p_size) {
	new_text(r_dest, from_utf8_text(p_contents, unit_length(p_contents, p_size)));
}

// Unlike the variant without the 2, tells the caller about malformed input: 1 when a sequence had
// to be replaced, 0 otherwise. The text is stored in both cases, so the slot is initialized and
// needs destroying either way.
GDExtensionInt string_new_with_utf8_chars_and_len2(void *r_dest, const char *p_contents, GDExtensionInt p_size) {
	std::u32string text;
	const bool clean = from_utf8(p_contents, unit_length(p_contents, p_size), text);
	new_text(r_dest, std::move(text));
	return clean ? 0 : 1;
}

void string_new_with_utf16_chars_and_len(void *r_dest, const char16_t *p_contents, GDExtensionInt p_count) {
	new_text(r_dest, from_utf16(p_contents, unit_length(p_contents, p_count)));
}

// The last argument is ignored and the answer is 0 whatever the input, since from_utf16 has no
// failure to report.
GDExtensionInt string_new_with_utf16_chars_and_len2(void *r_dest, const char16_t *p_contents, GDExtensionInt p_count, GDExtensionBool) {
	new_text(r_dest, from_utf16(p_contents, unit_length(p_contents, p_count)));
	return 0;
}

void string_new_with_utf32_chars_and_len(void *r_dest, const char32_t *p_contents, GDExtensionInt p_count) {
	new_text(r_dest, std::u32string(p_contents ? p_contents : U"", unit_length(p_contents, p_count)));
}

void string_new_with_wide_chars_and_len(void *r_dest, const wchar_t *p_contents, GDExtensionInt p_count) {
	new_text(r_dest, from_wide(p_contents, unit_length(p_contents, p_count)));
}

GDExtensionInt string_to_latin1_chars(const void *p_self, char *r_text, GDExtensionInt p_max) {
	std::string units;
	for (char32_t c : text_of(p_self)) {
		// Code points above 0xff have no Latin-1 form and become a question mark, so the length
		// stays one unit per character.
		units += c > 0xff ? '?' : char(c);
	}
	return write_units(units, r_text, p_max);
}

GDExtensionInt string_to_utf8_chars(const void *p_self, char *r_text, GDExtensionInt p_max) {
	return write_units(utf8(text_of(p_self)), r_text, p_max);
}

GDExtensionInt string_to_utf16_chars(const void *p_self, char16_t *r_text, GDExtensionInt p_max) {
	return write_units(to_utf16(text_of(p_self)), r_text, p_max);
}

GDExtensionInt string_to_utf32_chars(const void *p_self, char32_t *r_text, GDExtensionInt p_max) {
	return write_units(text_of(p_self), r_text, p_max);
}

GDExtensionInt string_to_wide_chars(const void *p_self, wchar_t *r_text, GDExtensionInt p_max) {
	return write_units(text_of(p_self), r_text, p_max);
}

// The terminator's place counts, as the engine's strings keep one.
char32_t *string_operator_index(void *p_self, GDExtensionInt p_index) {
	TextValue *value = read_pointer<TextValue>(p_self);
	// A null slot gives nullptr even for index 0, since there is no stored text to point into. The
	// index equal to the size is accepted and reaches the terminator. The address holds until the
	// text is next changed or destroyed.
	if (!value || p_index < 0 || size_t(p_index) > value->text.size()) {
		return nullptr;
	}
	return &value->text[size_t(p_index)];
}

const char32_t *string_operator_index_const(const void *p_self, GDExtensionInt p_index) {
	return string_operator_index(const_cast<void *>(p_self), p_index);
}

void string_operator_plus_eq_string(void *p_self, const void *p_b) {
	// The addition is copied before the target is touched, so a string may be appended to itself:
	// "ab" becomes "abab".
	const std::u32string addition = text_of(p_b);
	mutable_text(p_self).text += addition;
}

void string_operator_plus_eq_char(void *p_self, char32_t p_b) {
	mutable_text(p_self).text += p_b;
}

void string_operator_plus_eq_cstr(void *p_self, const char *p_b) {
	mutable_text(p_self).text += from_latin1(p_b, unit_length(p_b, -1));
}

void string_operator_plus_eq_wcstr(void *p_self, const wchar_t *p_b) {
	mutable_text(p_self).text += from_wide(p_b, unit_length(p_b, -1));
}

void string_operator_plus_eq_c32str(void *p_self, const char32_t *p_b) {
	mutable_text(p_self).text += std::u32string(p_b ? p_b : U"", unit_length(p_b, -1));
}

// The size counts the terminator: resizing to 1 leaves an empty string.
GDExtensionInt string_resize(void *p_self, GDExtensionInt p_size) {
	if (p_size < 0) {
		return 31; // ERR_INVALID_PARAMETER
	}
	// Growing pads with zero characters that count as part of the text: "ab" resized to 4 holds
	// three units, a, b and 0, for the library to overwrite through string_operator_index. A size
	// of 0 is treated like 1.
	mutable_text(p_self).text.resize(p_size > 0 ? size_t(p_size - 1) : 0);
	return 0;
}

// Names are stored exactly like strings, with a value of their own per slot and no shared table,
// so comparing names means comparing texts. The last argument is ignored.
void string_name_new_with_latin1_chars(void *r_dest, const char *p_contents, GDExtensionBool) {
	string_new_with_latin1_chars(r_dest, p_contents);
}

void string_name_new_with_utf8_chars(void *r_dest, const char *p_contents) {
	string_new_with_utf8_chars(r_dest, p_contents);
}

void string_name_new_with_utf8_chars_and_len(void *r_dest, const char *p_contents, GDExtensionInt p_size) {
	string_new_with_utf8_chars_and_len(r_dest, p_contents, p_size);
}

// --- Variants.

VariantValue *variant_of(const void *p_variant) {
	return read_pointer<VariantValue>(p_variant);
}

// Overwrites the slot without freeing what it held, as fits the callers, which fill uninitialized
// Variants.
void put_variant(void *r_dest, VariantValue *p_value) {
	write_pointer(r_dest, p_value);
}

void variant_new_nil(void *r_dest) {
	put_variant(r_dest, nullptr);
}

// Copies the value itself, bytes and text, so source and copy are destroyed independently. Nil
// stays a null slot and allocates nothing.
void variant_new_copy(void *r_dest, const void *p_src) {
	const VariantValue *source = variant_of(p_src);
	put_variant(r_dest, source ? made(live_variants, new VariantValue(*source)) : nullptr);
}

void variant_destroy(void *p_self) {
	VariantValue *value = variant_of(p_self);
	if (value) {
		unmade(live_variants, value);
		// Leaves the slot as a nil Variant, so a second destroy does nothing.
		write_pointer<VariantValue>(p_self, nullptr);
	}
}

GDExtensionVariantType variant_get_type(const void *p_self) {
	const VariantValue *value = variant_of(p_self);
	return GDExtensionVariantType(value ? value->type : abi_record::VARIANT_TYPE_NIL);
}

// Reads bool, int or float as an integer, dropping a float's fraction: 2.9 gives 2. Other types
// give 0 rather than an error, and their bytes are not looked at, which also makes this usable on
// an empty nil value.
int64_t held_int(const VariantValue &p_value) {
	int64_t i = 0;
	double f = 0.0;
	switch (p_value.type) {
		case TYPE_BOOL:
			return p_value.bytes[0] ? 1 : 0;
		case TYPE_INT:
			memcpy(&i, p_value.bytes.data(), sizeof(i));
			return i;
		case TYPE_FLOAT:
			memcpy(&f, p_value.bytes.data(), sizeof(f));
			return int64_t(f);
		default:
			return 0;
	}
}

// Only a float is read directly; bool and int go through held_int, and what that answers 0 for
// becomes 0.0.
double held_float(const VariantValue &p_value) {
	if (p_value.type == TYPE_FLOAT) {
		double f = 0.0;
		memcpy(&f, p_value.bytes.data(), sizeof(f));
		return f;
	}
	return double(held_int(p_value));
}

// Text for a Variant slot's value, null meaning nil. p_quoted matters for String and StringName
// alone: variant_record_text asks for the quoted form, where "&" marks a StringName, while
// stringifying and converting use the bare text.
std::string value_text(const VariantValue *p_value, bool p_quoted) {
	if (!p_value) {
		return abi_record::variant_text_nil();
	}
	const int type = p_value->type;
	switch (type) {
		case TYPE_BOOL:
			return abi_record::variant_text_bool(p_value->bytes[0] != 0);
		case TYPE_INT:
			return abi_record::variant_text_int(held_int(*p_value));
		case TYPE_FLOAT:
			return abi_record::variant_text_float(held_float(*p_value));
		case TYPE_STRING:
		case TYPE_STRING_NAME:
			return p_quoted ? abi_record::variant_text_string(type == TYPE_STRING ? "" : "&", utf8(p_value->text)) : utf8(p_value->text);
		case TYPE_OBJECT:
		case TYPE_RID:
			return abi_record::variant_text_opaque(type);
		default:
			break;
	}
	// What remains are math types, made of four-byte components: a Vector3i of 12 bytes has 3. The
	// four integer types are read as int32_t and the rest as float, since the same bytes mean
	// different numbers.
	const size_t count = p_value->bytes.size() / 4;
	if (type == TYPE_VECTOR2I || type == TYPE_RECT2I || type == TYPE_VECTOR3I || type == TYPE_VECTOR4I) {
		std::vector<int32_t> values(count);
		memcpy(values.data(), p_value->bytes.data(), count * 4);
		return abi_record::variant_text_components(type, values.data(), int(count));
	}
	std::vector<float> values(count);
	memcpy(values.data(), p_value->bytes.data(), count * 4);
	return abi_record::variant_text_components(type, values.data(), int(count));
}

std::u32string decoded(const std::string &p_utf8) {
	return from_utf8_text(p_utf8.c_str(), p_utf8.size());
}

void variant_stringify(const void *p_self, void *r_ret) {
	// Uses assign_text, so r_ret must be an initialized String, whose old text is freed.
	assign_text(r_ret, decoded(value_text(variant_of(p_self), false)));
}

void variant_get_type_name(GDExtensionVariantType p_type, void *r_name) {
	const std::string name = abi_record::variant_type_name(int(p_type));
	// Here the destination counts as uninitialized, so nothing is freed first.
	new_text(r_name, from_latin1(name.c_str(), name.size()));
}

// Builds a Variant of type T from a plain value. Texts are copied through their slot; for the
// others byte_size(T) bytes are taken as they stand, so an Object contributes its eight bytes and
// nothing behind them is touched.
template <int T>
void from_type(GDExtensionUninitializedVariantPtr r_dest, GDExtensionTypePtr p_source) {
	VariantValue *value = made(live_variants, new VariantValue);
	value->type = T;
	if constexpr (T == TYPE_STRING || T == TYPE_STRING_NAME) {
		value->text = text_of(p_source);
	} else {
		const unsigned char *bytes = static_cast<const unsigned char *>(p_source);
		value->bytes.assign(bytes, bytes + byte_size(T));
	}
	put_variant(r_dest, value);
}

// Reads a Variant as type T. A text target accepts any value by way of its stringified form, and
// bool, int and float convert among themselves. Bool tests both the integer and the float reading,
// because 0.5 truncates to 0 yet must count as true.
template <int T>
void to_type(GDExtensionUninitializedTypePtr r_dest, GDExtensionVariantPtr p_source) {
	// Stands in for a null slot, so that the branches below can read a type without testing for
	// nil.
	const VariantValue empty;
	const VariantValue &value = variant_of(p_source) ? *variant_of(p_source) : empty;
	if constexpr (T == TYPE_STRING || T == TYPE_STRING_NAME) {
		new_text(r_dest, is_text_type(value.type) ? value.text : decoded(value_text(variant_of(p_source), false)));
	} else if constexpr (T == TYPE_BOOL) {
		*static_cast<GDExtensionBool *>(r_dest) = held_int(value) != 0 || held_float(value) != 0.0;
	} else if constexpr (T == TYPE_INT) {
		const int64_t i = held_int(value);
		memcpy(r_dest, &i, sizeof(i));
	} else if constexpr (T == TYPE_FLOAT) {
		const double f = held_float(value);
		memcpy(r_dest, &f, sizeof(f));
	} else {
		// No conversion exists for the remaining types: when the Variant holds another type the
		// result is all zeros, and never uninitialized memory.
		memset(r_dest, 0, byte_size(T));
		if (value.type == T) {
			memcpy(r_dest, value.bytes.data(), byte_size(T));
		}
	}
}

// Expands one from_type instance per type number from 0 to TYPE_OBJECT, so the number is the
// index. There is no bounds check here: callers first ask is_held_type, which rejects numbers
// outside that range.
template <int... T>
GDExtensionVariantFromTypeConstructorFunc from_type_table(int p_type, std::integer_sequence<int, T...>) {
	static const GDExtensionVariantFromTypeConstructorFunc table[] = { &from_type<T>... };
	return table[p_type];
}

template <int... T>
GDExtensionTypeFromVariantConstructorFunc to_type_table(int p_type, std::integer_sequence<int, T...>) {
	static const GDExtensionTypeFromVariantConstructorFunc table[] = { &to_type<T>... };
	return table[p_type];
}

using HeldTypes = std::make_integer_sequence<int, TYPE_OBJECT + 1>;

GDExtensionVariantFromTypeConstructorFunc get_variant_from_type_constructor(GDExtensionVariantType p_type) {
	if (is_held_type(int(p_type))) {
		return from_type_table(int(p_type), HeldTypes{});
	}
	return reinterpret_cast<GDExtensionVariantFromTypeConstructorFunc>(unoffered("Variant from " + abi_record::variant_type_name(int(p_type))));
}

GDExtensionTypeFromVariantConstructorFunc get_variant_to_type_constructor(GDExtensionVariantType p_type) {
	if (is_held_type(int(p_type))) {
		return to_type_table(int(p_type), HeldTypes{});
	}
	return reinterpret_cast<GDExtensionTypeFromVariantConstructorFunc>(unoffered(abi_record::variant_type_name(int(p_type)) + " from Variant"));
}

// --- PackedStringArray, which the binding layer uses to name a class's enums.

StringList *list_of(const void *p_slot) {
	return read_pointer<StringList>(p_slot);
}

// Fills an uninitialized slot with a copy of the items. An empty list is a null slot, matching how
// empty texts are stored.
void new_list(void *p_slot, const std::vector<std::u32string> &p_items) {
	StringList *list = nullptr;
	if (!p_items.empty()) {
		list = made(live_lists, new StringList);
		for (const std::u32string &item : p_items) {
			list->slots.push_back(nullptr);
			// The slot's address is taken after push_back and used at once, because the next
			// push_back may move the elements. Moving them is harmless, since they are just
			// pointers.
			new_text(&list->slots.back(), item);
		}
	}
	write_pointer(p_slot, list);
}

std::vector<std::u32string> items_of(const void *p_slot) {
	std::vector<std::u32string> items;
	if (const StringList *list = list_of(p_slot)) {
		for (const void *const &slot : list->slots) {
			items.push_back(text_of(&slot));
		}
	}
	return items;
}

void destroy_list(void *p_slot) {
	if (StringList *list = list_of(p_slot)) {
		for (void *&slot : list->slots) {
			// The elements go first: deleting the list alone would free the pointers but not the
			// texts they refer to.
			destroy_text(&slot);
		}
		unmade(live_lists, list);
		write_pointer<StringList>(p_slot, nullptr);
	}
}

void list_construct_empty(GDExtensionUninitializedTypePtr p_base, const GDExtensionConstTypePtr *) {
	new_list(p_base, {});
}

void list_construct_copy(GDExtensionUninitializedTypePtr p_base, const GDExtensionConstTypePtr *p_args) {
	new_list(p_base, items_of(p_args[0]));
}

void list_destruct(GDExtensionTypePtr p_base) {
	destroy_list(p_base);
}

void list_size(GDExtensionTypePtr p_base, const GDExtensionConstTypePtr *, GDExtensionTypePtr r_return, int) {
	const StringList *list = list_of(p_base);
	const int64_t size = list ? int64_t(list->slots.size()) : 0;
	memcpy(r_return, &size, sizeof(size));
}

GDExtensionStringPtr packed_string_array_operator_index(GDExtensionTypePtr p_self, GDExtensionInt p_index) {
	StringList *list = list_of(p_self);
	// Unlike indexing a string, the index equal to the size is out of range. The address returned
	// is a text slot inside the list, so the library can read it as a String for as long as the
	// list lives.
	if (!list || p_index < 0 || size_t(p_index) >= list->slots.size()) {
		return nullptr;
	}
	return &list->slots[size_t(p_index)];
}

GDExtensionStringPtr packed_string_array_operator_index_const(GDExtensionConstTypePtr p_self, GDExtensionInt p_index) {
	return packed_string_array_operator_index(const_cast<void *>(p_self), p_index);
}

// String.split(delimiter, allow_empty, maxsplit) as the engine splits: from the left, at most maxsplit
// times when it is positive, an empty delimiter giving one piece per character.
void string_split(GDExtensionTypePtr p_base, const GDExtensionConstTypePtr *p_args, GDExtensionTypePtr r_return, int) {
	const std::u32string text = text_of(p_base);
	const std::u32string delimiter = text_of(p_args[0]);
	const bool allow_empty = *static_cast<const int8_t *>(p_args[1]) != 0;
	int64_t most = 0;
	memcpy(&most, p_args[2], sizeof(most));
	std::vector<std::u32string> pieces;
	auto add = [&](const std::u32string &p_piece) {
		if (allow_empty || !p_piece.empty()) {
			pieces.push_back(p_piece);
		}
	};
	size_t from = 0;
	// The comparison includes the end so that text after a final delimiter is still handled: "a,"
	// leaves from at 2, the size, and yields an empty last piece when those are allowed. Empty
	// input likewise gives one empty piece.
	while (from <= text.size()) {
		// Counts pieces kept, not cuts made, so dropped empty pieces do not use up the limit.
		// Splitting "a,b,c" at "," with a limit of 1 adds "a", is then limited, and takes the
		// rest, "b,c", as the last piece.
		const bool limited = most > 0 && int64_t(pieces.size()) >= most;
		// With an empty delimiter the cut is one character ahead, and from advances by that
		// character alone; at the last character there is no further cut, so "abc" ends with "c"
		// and no empty piece after it.
		size_t at = limited ? std::u32string::npos : delimiter.empty() ? (from + 1 < text.size() ? from + 1 : std::u32string::npos)
																	   : text.find(delimiter, from);
		if (at == std::u32string::npos) {
			add(text.substr(from));
			break;
		}
		add(text.substr(from, at - from));
		from = at + delimiter.size();
	}
	// The result slot must be initialized. It is emptied only now, after the arguments have been
	// read, and new_list then overwrites the null pointer.
	destroy_list(r_return);
	new_list(r_return, pieces);
}

// The base string is the separator and the argument the list: "," joined with a, b and c gives
// "a,b,c". An empty list gives an empty string.
void string_join(GDExtensionTypePtr p_base, const GDExtensionConstTypePtr *p_args, GDExtensionTypePtr r_return, int) {
	const std::u32string separator = text_of(p_base);
	std::u32string joined;
	const std::vector<std::u32string> items = items_of(p_args[0]);
	for (size_t i = 0; i < items.size(); i++) {
		joined += (i ? separator : std::u32string()) + items[i];
	}
	assign_text(r_return, joined);
}

// --- Builtin constructors, methods and operators.

void text_construct_empty(GDExtensionUninitializedTypePtr p_base, const GDExtensionConstTypePtr *) {
	new_text(p_base, std::u32string());
}

// String from String or StringName, StringName from StringName or String: the same text.
void text_construct_copy(GDExtensionUninitializedTypePtr p_base, const GDExtensionConstTypePtr *p_args) {
	new_text(p_base, text_of(p_args[0]));
}

void text_destruct(GDExtensionTypePtr p_base) {
	destroy_text(p_base);
}

void text_hash_method(GDExtensionTypePtr p_base, const GDExtensionConstTypePtr *, GDExtensionTypePtr r_return, int) {
	// Widened from 32 unsigned bits, so the result is not negative, and the whole 64-bit return
	// slot is written.
	const int64_t hash = text_hash(text_of(p_base));
	memcpy(r_return, &hash, sizeof(hash));
}

// Works for String and StringName in either position, as both have the same storage. A null slot
// equals one holding an empty text.
void text_equal(GDExtensionConstTypePtr p_left, GDExtensionConstTypePtr p_right, GDExtensionTypePtr r_result) {
	*static_cast<GDExtensionBool *>(r_result) = text_of(p_left) == text_of(p_right);
}

void text_not_equal(GDExtensionConstTypePtr p_left, GDExtensionConstTypePtr p_right, GDExtensionTypePtr r_result) {
	*static_cast<GDExtensionBool *>(r_result) = text_of(p_left) != text_of(p_right);
}

// Orders by code point, character by character, with a prefix before the longer text.
void text_less(GDExtensionConstTypePtr p_left, GDExtensionConstTypePtr p_right, GDExtensionTypePtr r_result) {
	*static_cast<GDExtensionBool *>(r_result) = text_of(p_left) < text_of(p_right);
}

// String + String into an initialized String.
void text_add(GDExtensionConstTypePtr p_left, GDExtensionConstTypePtr p_right, GDExtensionTypePtr r_result) {
	assign_text(r_result, text_of(p_left) + text_of(p_right));
}

// Indexed by operator number, so the order has to follow the interface's enum. Used to name an
// operator that is not real.
const char *const OPERATOR_NAMES[GDEXTENSION_VARIANT_OP_MAX] = { "==", "!=", "<", "<=", ">", ">=", "+", "-", "*", "/", "unary -", "unary +", "%", "**", "<<", ">>", "&", "|", "^", "~", "and", "or", "xor", "not", "in" };

std::string type_name(GDExtensionVariantType p_type) {
	return abi_record::variant_type_name(int(p_type));
}

GDExtensionPtrConstructor variant_get_ptr_constructor(GDExtensionVariantType p_type, int32_t p_constructor) {
	if (is_text_type(int(p_type)) && p_constructor >= 0 && p_constructor <= 2) {
		// Constructor 0 takes no arguments; 1 and 2 each take one text, and the same copy serves
		// for String and StringName sources.
		return p_constructor == 0 ? &text_construct_empty : &text_construct_copy;
	}
	if (int(p_type) == TYPE_PACKED_STRING_ARRAY && p_constructor >= 0 && p_constructor <= 1) {
		return p_constructor == 0 ? &list_construct_empty : &list_construct_copy;
	}
	// The placeholder is cast to the expected type so that the library can fetch and store it at
	// start; its label says which constructor was wanted.
	return reinterpret_cast<GDExtensionPtrConstructor>(unoffered(type_name(p_type) + " constructor " + std::to_string(p_constructor)));
}

GDExtensionPtrDestructor variant_get_ptr_destructor(GDExtensionVariantType p_type) {
	if (is_text_type(int(p_type))) {
		return &text_destruct;
	}
	if (int(p_type) == TYPE_PACKED_STRING_ARRAY) {
		return &list_destruct;
	}
	return reinterpret_cast<GDExtensionPtrDestructor>(unoffered(type_name(p_type) + " destructor"));
}

// Finds a method by type and name. The final argument is ignored, so a request is matched without
// regard to it.
GDExtensionPtrBuiltInMethod variant_get_ptr_builtin_method(GDExtensionVariantType p_type, GDExtensionConstStringNamePtr p_method, GDExtensionInt) {
	const std::string method = utf8_of(p_method);
	const std::pair<int, const char *> key(int(p_type), method.c_str());
	static const std::pair<std::pair<int, const char *>, GDExtensionPtrBuiltInMethod> real[] = {
		{ { TYPE_STRING, "hash" }, &text_hash_method },
		{ { TYPE_STRING_NAME, "hash" }, &text_hash_method },
		{ { TYPE_STRING, "split" }, &string_split },
		{ { TYPE_STRING, "join" }, &string_join },
		{ { TYPE_PACKED_STRING_ARRAY, "size" }, &list_size },
	};
	for (const auto &[which, function] : real) {
		// The name is compared as text; comparing the character pointers would compare addresses.
		if (which.first == key.first && method == which.second) {
			return function;
		}
	}
	return reinterpret_cast<GDExtensionPtrBuiltInMethod>(unoffered(type_name(p_type) + "." + method));
}

// Answers the real evaluator for two text operands, or nullptr for the caller to replace by a
// placeholder. Equality may mix String and StringName, less-than needs the same type on both
// sides, and addition needs two Strings.
GDExtensionPtrOperatorEvaluator text_operator(GDExtensionVariantOperator p_operator, GDExtensionVariantType p_a, GDExtensionVariantType p_b) {
	if (!is_text_type(int(p_a)) || !is_text_type(int(p_b))) {
		return nullptr;
	}
	switch (p_operator) {
		case GDEXTENSION_VARIANT_OP_EQUAL:
			return &text_equal;
		case GDEXTENSION_VARIANT_OP_NOT_EQUAL:
			return &text_not_equal;
		case GDEXTENSION_VARIANT_OP_LESS:
			return p_a == p_b ? &text_less : nullptr;
		case GDEXTENSION_VARIANT_OP_ADD:
			return int(p_a) == TYPE_STRING && int(p_b) == TYPE_STRING ? &text_add : nullptr;
		default:
			return nullptr;
	}
}

GDExtensionPtrOperatorEvaluator variant_get_ptr_operator_evaluator(GDExtensionVariantOperator p_operator, GDExtensionVariantType p_a, GDExtensionVariantType p_b) {
	if (GDExtensionPtrOperatorEvaluator real = text_operator(p_operator, p_a, p_b)) {
		return real;
	}
	// A unary operator has no right operand, so its label names just the left type.
	const bool unary = p_operator == GDEXTENSION_VARIANT_OP_NEGATE || p_operator == GDEXTENSION_VARIANT_OP_POSITIVE || p_operator == GDEXTENSION_VARIANT_OP_NOT || p_operator == GDEXTENSION_VARIANT_OP_BIT_NEGATE;
	// The number is checked against the table first; one outside it is shown as a number instead.
	const std::string op = p_operator >= 0 && p_operator < GDEXTENSION_VARIANT_OP_MAX ? OPERATOR_NAMES[p_operator] : "operator " + std::to_string(int(p_operator));
	// A nil right-hand type is labelled "Variant", so int + nil is reported with the operands
	// "int, Variant" if the left type's name is "int".
	const std::string operands = unary ? type_name(p_a) : type_name(p_a) + ", " + (p_b == abi_record::VARIANT_TYPE_NIL ? "Variant" : type_name(p_b));
	return reinterpret_cast<GDExtensionPtrOperatorEvaluator>(unoffered("operator " + op + " (" + operands + ")"));
}

// Member, indexed and keyed access have no real implementation: this and the functions after it
// build a label from the type, plus the member where there is one, and hand back the placeholder
// made for it.
GDExtensionPtrSetter variant_get_ptr_setter(GDExtensionVariantType p_type, GDExtensionConstStringNamePtr p_member) {
	return reinterpret_cast<GDExtensionPtrSetter>(unoffered(type_name(p_type) + "." + utf8_of(p_member) + " setter"));
}

GDExtensionPtrGetter variant_get_ptr_getter(GDExtensionVariantType p_type, GDExtensionConstStringNamePtr p_member) {
	return reinterpret_cast<GDExtensionPtrGetter>(unoffered(type_name(p_type) + "." + utf8_of(p_member) + " getter"));
}

GDExtensionPtrIndexedSetter variant_get_ptr_indexed_setter(GDExtensionVariantType p_type) {
	return reinterpret_cast<GDExtensionPtrIndexedSetter>(unoffered(type_name(p_type) + " indexed setter"));
}

GDExtensionPtrIndexedGetter variant_get_ptr_indexed_getter(GDExtensionVariantType p_type) {
	return reinterpret_cast<GDExtensionPtrIndexedGetter>(unoffered(type_name(p_type) + " indexed getter"));
}

GDExtensionPtrKeyedSetter variant_get_ptr_keyed_setter(GDExtensionVariantType p_type) {
	return reinterpret_cast<GDExtensionPtrKeyedSetter>(unoffered(type_name(p_type) + " keyed setter"));
}

GDExtensionPtrKeyedGetter variant_get_ptr_keyed_getter(GDExtensionVariantType p_type) {
	return reinterpret_cast<GDExtensionPtrKeyedGetter>(unoffered(type_name(p_type) + " keyed getter"));
}

GDExtensionPtrKeyedChecker variant_get_ptr_keyed_checker(GDExtensionVariantType p_type) {
	return reinterpret_cast<GDExtensionPtrKeyedChecker>(unoffered(type_name(p_type) + " keyed checker"));
}

GDExtensionPtrUtilityFunction variant_get_ptr_utility_function(GDExtensionConstStringNamePtr p_function, GDExtensionInt) {
	return reinterpret_cast<GDExtensionPtrUtilityFunction>(unoffered("utility function " + utf8_of(p_function)));
}

} // namespace

// Returns a copy, so the caller may destroy or reassign the slot while using it. Both a null
// p_slot and a slot holding null read as an empty text.
std::u32string text_of(const void *p_slot) {
	const TextValue *value = p_slot ? read_pointer<TextValue>(p_slot) : nullptr;
	return value ? value->text : std::u32string();
}

std::string utf8_of(const void *p_slot) {
	return utf8(text_of(p_slot));
}

// Encodes each code point in one to four bytes by its size. U+20AC needs three: e0 | 2 gives e2,
// then 80 | 2 gives 82, and 80 | 2c gives ac.
std::string utf8(const std::u32string &p_text) {
	std::string out;
	for (char32_t c : p_text) {
		if (c < 0x80) {
			out += char(c);
		} else if (c < 0x800) {
			out += char(0xc0 | (c >> 6));
			out += char(0x80 | (c & 0x3f));
		} else if (c < 0x10000) {
			out += char(0xe0 | (c >> 12));
			out += char(0x80 | ((c >> 6) & 0x3f));
			out += char(0x80 | (c & 0x3f));
		} else {
			out += char(0xf0 | (c >> 18));
			out += char(0x80 | ((c >> 12) & 0x3f));
			out += char(0x80 | ((c >> 6) & 0x3f));
			out += char(0x80 | (c & 0x3f));
		}
	}
	return out;
}

// Initializes a slot without reading it, so one that already holds a value must go through
// assign_text or the old text stays allocated. Empty text is stored as null and needs no
// allocation.
void new_text(void *p_slot, std::u32string p_text) {
	TextValue *value = nullptr;
	if (!p_text.empty()) {
		value = made(live_texts, new TextValue{ std::move(p_text) });
	}
	write_pointer(p_slot, value);
}

void destroy_text(void *p_slot) {
	TextValue *value = read_pointer<TextValue>(p_slot);
	if (value) {
		unmade(live_texts, value);
		// Clearing the slot turns a repeated destroy into a no-op and lets the slot be read as an
		// empty text.
		write_pointer<TextValue>(p_slot, nullptr);
	}
}

// Deletes what is still registered and answers how many values that was. Slots pointing to them
// are not cleared, so none may be used afterwards. A leftover list of three non-empty strings
// counts as four: the list and its texts.
size_t free_values_left() {
	const size_t left = live_texts.size() + live_variants.size() + live_lists.size();
	// Deletes directly rather than through unmade, which would erase from the set being walked;
	// the sets are emptied afterwards.
	for (TextValue *value : live_texts) {
		delete value;
	}
	for (VariantValue *value : live_variants) {
		delete value;
	}
	// The elements' texts are not followed here, because they sit in live_texts and have already
	// been deleted above.
	for (StringList *value : live_lists) {
		delete value;
	}
	live_texts.clear();
	live_variants.clear();
	live_lists.clear();
	return left;
}

// The quoted form keeps a text value apart from other values that would print the same, such as
// the string "1" and the integer 1.
std::string variant_record_text(const void *p_variant) {
	return value_text(variant_of(p_variant), true);
}

// Looks up an interface function by name. The table is built on the first call and kept; a
// function added above can be found through here only once it has an entry under its interface
// name.
GDExtensionInterfaceFunctionPtr value_function(const std::string &p_name) {
	static const FunctionTable functions = {
		interface_entry("variant_new_copy", &variant_new_copy),
		interface_entry("variant_new_nil", &variant_new_nil),
		interface_entry("variant_destroy", &variant_destroy),
		interface_entry("variant_get_type", &variant_get_type),
		interface_entry("variant_stringify", &variant_stringify),
		interface_entry("variant_get_type_name", &variant_get_type_name),
		interface_entry("get_variant_from_type_constructor", &get_variant_from_type_constructor),
		interface_entry("get_variant_to_type_constructor", &get_variant_to_type_constructor),
		interface_entry("variant_get_ptr_operator_evaluator", &variant_get_ptr_operator_evaluator),
		interface_entry("variant_get_ptr_builtin_method", &variant_get_ptr_builtin_method),
		interface_entry("variant_get_ptr_constructor", &variant_get_ptr_constructor),
		interface_entry("variant_get_ptr_destructor", &variant_get_ptr_destructor),
		interface_entry("variant_get_ptr_setter", &variant_get_ptr_setter),
		interface_entry("variant_get_ptr_getter", &variant_get_ptr_getter),
		interface_entry("variant_get_ptr_indexed_setter", &variant_get_ptr_indexed_setter),
		interface_entry("variant_get_ptr_indexed_getter", &variant_get_ptr_indexed_getter),
		interface_entry("variant_get_ptr_keyed_setter", &variant_get_ptr_keyed_setter),
		interface_entry("variant_get_ptr_keyed_getter", &variant_get_ptr_keyed_getter),
		interface_entry("variant_get_ptr_keyed_checker", &variant_get_ptr_keyed_checker),
		interface_entry("variant_get_ptr_utility_function", &variant_get_ptr_utility_function),
		interface_entry("string_new_with_latin1_chars", &string_new_with_latin1_chars),
		interface_entry("string_new_with_utf8_chars", &string_new_with_utf8_chars),
		interface_entry("string_new_with_utf16_chars", &string_new_with_utf16_chars),
		interface_entry("string_new_with_utf32_chars", &string_new_with_utf32_chars),
		interface_entry("string_new_with_wide_chars", &string_new_with_wide_chars),
		interface_entry("string_new_with_latin1_chars_and_len", &string_new_with_latin1_chars_and_len),
		interface_entry("string_new_with_utf8_chars_and_len", &string_new_with_utf8_chars_and_len),
		interface_entry("string_new_with_utf8_chars_and_len2", &string_new_with_utf8_chars_and_len2),
		interface_entry("string_new_with_utf16_chars_and_len", &string_new_with_utf16_chars_and_len),
		interface_entry("string_new_with_utf16_chars_and_len2", &string_new_with_utf16_chars_and_len2),
		interface_entry("string_new_with_utf32_chars_and_len", &string_new_with_utf32_chars_and_len),
		interface_entry("string_new_with_wide_chars_and_len", &string_new_with_wide_chars_and_len),
		interface_entry("string_to_latin1_chars", &string_to_latin1_chars),
		interface_entry("string_to_utf8_chars", &string_to_utf8_chars),
		interface_entry("string_to_utf16_chars", &string_to_utf16_chars),
		interface_entry("string_to_utf32_chars", &string_to_utf32_chars),
		interface_entry("string_to_wide_chars", &string_to_wide_chars),
		interface_entry("string_operator_index", &string_operator_index),
		interface_entry("string_operator_index_const", &string_operator_index_const),
		interface_entry("string_operator_plus_eq_string", &string_operator_plus_eq_string),
		interface_entry("string_operator_plus_eq_char", &string_operator_plus_eq_char),
		interface_entry("string_operator_plus_eq_cstr", &string_operator_plus_eq_cstr),
		interface_entry("string_operator_plus_eq_wcstr", &string_operator_plus_eq_wcstr),
		interface_entry("string_operator_plus_eq_c32str", &string_operator_plus_eq_c32str),
		interface_entry("string_resize", &string_resize),
		interface_entry("string_name_new_with_latin1_chars", &string_name_new_with_latin1_chars),
		interface_entry("string_name_new_with_utf8_chars", &string_name_new_with_utf8_chars),
		interface_entry("string_name_new_with_utf8_chars_and_len", &string_name_new_with_utf8_chars_and_len),
		interface_entry("packed_string_array_operator_index", &packed_string_array_operator_index),
		interface_entry("packed_string_array_operator_index_const", &packed_string_array_operator_index_const),
	};
	return find_function(functions, p_name);
}

} // namespace abi_loader
