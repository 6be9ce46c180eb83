/*
 * Exercises String, CharString, StringName, NodePath and the packed arrays with GoogleTest,
 * comparing their results with literal expected values. Many tests are tables: a local struct
 * holds input and expected output, and one loop runs the rows and names the failing row in its
 * message. Calls that should report an engine error run inside string_stderr_of, which turns
 * stderr into a string that can be searched for "ERROR". Much of the file rests on one
 * distinction, that a plain char pointer is read as one code point per byte while UTF-8 must be
 * asked for. The tests build their own values and can run in any order, though StringName entries
 * are shared across threads, which two tests put under load.
 */
#include <godot_cpp/variant/char_string.hpp>
#include <godot_cpp/variant/node_path.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_int64_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>

#include "test_util.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

using namespace godot;
using namespace test_util;

namespace {

// GoogleTest prints failures in UTF-8.
std::vector<std::string> u8_list(const PackedStringArray &p_array) {
	// Copies the elements in order, so a whole array can be compared with a braced list of byte
	// strings in one expectation.
	std::vector<std::string> out;
	for (const String &s : p_array) {
		out.push_back(u8(s));
	}
	return out;
}

// Widens the bytes to int, so they compare with plain integer lists and a failure prints numbers
// instead of characters.
std::vector<int> bytes_of(const PackedByteArray &p_array) {
	return std::vector<int>(p_array.begin(), p_array.end());
}

// Relies on resize filling new elements with zero. The encode tests need that, since they also
// compare the bytes that a call should leave alone.
PackedByteArray zero_bytes(int64_t p_size) {
	PackedByteArray a;
	a.resize(p_size);
	return a;
}

// Runs p_fn and returns what it wrote to stderr, where engine errors go.
template <class F>
std::string string_stderr_of(F p_fn) {
	// GoogleTest allows one stderr capture at a time, so calls to this helper must not be nested.
	// Expectations may run inside p_fn, because GoogleTest reports failures on stdout and they
	// don't end up in the returned text. An exception from p_fn would leave the capture open.
	testing::internal::CaptureStderr();
	p_fn();
	return testing::internal::GetCapturedStderr();
}

} // namespace

// ---- Construction: a plain char pointer is Latin-1 ----

TEST(StringEncoding, CharPointerIsLatin1AndUtf8NeedsUtf8) {
	// Two characters of three bytes each. Read as Latin-1 the same literal gives six code points,
	// which is where the lengths 2 and 6 below come from.
	const char *chinese = "\xe4\xb8\xad\xe6\x96\x87"; // "中文" in UTF-8
	String latin1(chinese);
	String decoded = String::utf8(chinese);

	EXPECT_EQ(decoded.length(), 2);
	EXPECT_EQ(latin1.length(), 6);
	EXPECT_NE(latin1, decoded);
	EXPECT_TRUE(decoded == U"中文");
	// The byte must widen as unsigned. With a signed char, sign extension would give 0xFFFFFFE4
	// instead of 0xE4.
	EXPECT_EQ(latin1[0], char32_t(0xE4));

	// Comparison and concatenation with a char pointer are Latin-1 too.
	EXPECT_FALSE(decoded == chinese);
	EXPECT_TRUE(latin1 == chinese);
	// One character plus six Latin-1 code points gives length 7, whichever side the char pointer
	// stands on. Joined with the decoded text the length would be 3.
	EXPECT_NE(String("x") + chinese, String("x") + decoded);
	EXPECT_EQ((String("x") + chinese).length(), 7);
	EXPECT_EQ((chinese + String("x")).length(), 7);

	// A Latin-1 byte is its own code point; a UTF-8 "é" is two.
	EXPECT_TRUE(String("caf\xe9") == U"café");
	EXPECT_EQ(String("\xc3\xa9"), String(U"\u00c3\u00a9"));
	// Mangled text does not become right by going out as UTF-8 again.
	EXPECT_NE(u8(latin1), std::string(chinese));
	// Only text that was decoded on the way in comes back as the original bytes. The Latin-1
	// string would encode its six code points, all of them above 0x7F, as two bytes each.
	EXPECT_EQ(u8(decoded), std::string(chinese));
}

TEST(StringEncoding, OtherCharacterTypes) {
	// wchar_t is 16 bits wide on Windows and 32 on most other platforms, so this must hold for
	// either width.
	EXPECT_EQ(String(L"中文"), String(U"中文"));
	// U+1F600 takes two UTF-16 units, so the literal has four units but must become three code
	// points. Copying unit by unit would leave a surrogate pair in the string.
	EXPECT_EQ(String(u"a\U0001F600b"), String(U"a\U0001F600b"));
	EXPECT_EQ(String(u"a\U0001F600b").length(), 3);
	EXPECT_EQ(String::chr(0x4E2D), String(U"中"));
	// The cast picks the char pointer constructor. A null pointer gives an empty string there.
	EXPECT_TRUE(String(static_cast<const char *>(nullptr)).is_empty());

	String s = U"ab";
	s += U'中';
	// Appending a char pointer is Latin-1 as well: the single byte 0xE9 becomes é.
	s += "\xe9";
	EXPECT_EQ(s, String(U"ab中é"));
	EXPECT_EQ(U'x' + String("y"), String("xy"));
}

// Sends each text out and back through the UTF-8 paths (CharString, the static decoder with and
// without a length, parse_utf8 and the byte buffer) and through the wider encodings.
TEST(StringEncoding, Utf8RoundTrip) {
	struct Case {
		const char32_t *text;
		std::string bytes;
	};
	// The rows cover UTF-8 sequences of one to four bytes, a mix of them, empty text, and
	// U+10FFFF, the highest code point Unicode has.
	const Case cases[] = {
		{ U"", "" },
		{ U"plain", "plain" },
		{ U"é", "\xc3\xa9" },
		{ U"中文", "\xe4\xb8\xad\xe6\x96\x87" },
		{ U"\U0001D11E", "\xf0\x9d\x84\x9e" },
		{ U"a\U0001F600中é", "a\xf0\x9f\x98\x80\xe4\xb8\xad\xc3\xa9" },
		{ U"\U0010FFFF", "\xf4\x8f\xbf\xbf" },
	};
	for (const Case &c : cases) {
		String text(c.text);
		CharString cs = text.utf8();
		EXPECT_EQ(std::string(cs.get_data()), c.bytes) << u8(text);
		EXPECT_EQ(cs.length(), int64_t(c.bytes.size()));
		// size() counts the terminating zero and length() does not: "plain" has length 5 and size
		// 6. Empty text is the exception, with a size of 0 instead of 1, yet get_data() must still
		// point at a readable empty string for the std::string above.
		EXPECT_EQ(cs.size(), c.bytes.empty() ? 0 : int64_t(c.bytes.size()) + 1);
		EXPECT_EQ(String::utf8(c.bytes.c_str()), text) << c.bytes;
		EXPECT_EQ(String::utf8(c.bytes.data(), int64_t(c.bytes.size())), text);

		String parsed;
		parsed.parse_utf8(c.bytes.c_str());
		EXPECT_EQ(parsed, text);

		// Unlike CharString, the buffer holds no terminator, so its size is exactly the number of
		// encoded bytes.
		PackedByteArray buffer = text.to_utf8_buffer();
		EXPECT_EQ(buffer.size(), int64_t(c.bytes.size()));
		EXPECT_EQ(buffer.get_string_from_utf8(), text);

		// These constructors take only a pointer, so they depend on the converted buffers ending
		// in a zero unit.
		EXPECT_EQ(String(text.utf32().get_data()), text);
		EXPECT_EQ(String(text.utf16().get_data()), text);
		EXPECT_EQ(String(text.wide_string().get_data()), text);
	}
}

TEST(StringEncoding, MalformedUtf8BecomesReplacementCharacters) {
	struct Case {
		std::string bytes;
		const char32_t *expected;
	};
	// A sequence that is cut short becomes one U+FFFD: "\xe4\xb8" is a good start of a three-byte
	// character and counts once. Bytes that can't begin or continue a valid sequence count one by
	// one. So the overlong "\xc0\xaf" gives two, the encoded surrogate "\xed\xa0\x80" three, and
	// "\xf4\x90\x80\x80", which lies beyond U+10FFFF, four. Decoding then goes on, which keeps the
	// "x" and "z".
	const Case cases[] = {
		{ "\xff", U"\uFFFD" },
		{ "a\xc3", U"a\uFFFD" },
		{ "\xe4\xb8", U"\uFFFD" },
		{ "\xe4\xb8x", U"\uFFFDx" },
		{ "\xc0\xaf", U"\uFFFD\uFFFD" },
		{ "\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD" },
		{ "\xf4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD" },
		{ "\x80z", U"\uFFFDz" },
	};
	for (const Case &c : cases) {
		// The text and the error are both required: replacement happens, but not silently. The
		// explicit length lets the decoder see exactly the bytes of the row.
		std::string err = string_stderr_of([&] {
			EXPECT_EQ(String::utf8(c.bytes.data(), int64_t(c.bytes.size())), String(c.expected));
		});
		EXPECT_NE(err.find("ERROR"), std::string::npos);
	}
}

TEST(StringEncoding, Utf8StopsAtZeroByteAndSkipsByteOrderMark) {
	// The given length is an upper bound. The zero at index 2 ends the text first, so "c" is not
	// read even though the length is 4.
	const char bytes[] = { 'a', 'b', '\0', 'c' };
	EXPECT_EQ(String::utf8(bytes, 4), String("ab"));
	EXPECT_EQ(String::utf8("\xef\xbb\xbfhi"), String("hi"));
	EXPECT_EQ(String::utf8("abcdef", 3), String("abc"));
}

TEST(StringEncoding, AsciiKeepsLatin1AndBlanksTheRest) {
	// ascii() keeps code points that fit in one byte, so é stays 0xE9. U+4E2D does not fit and
	// becomes a space, with an error.
	EXPECT_EQ(std::string(String(U"café").ascii().get_data()), std::string("caf\xe9"));
	std::string err = string_stderr_of([] {
		EXPECT_EQ(std::string(String(U"a中b").ascii().get_data()), "a b");
	});
	EXPECT_NE(err.find("ERROR"), std::string::npos);
	// to_ascii_buffer is stricter than ascii(): é already falls outside it and becomes a space.
	// The capture is thrown away here, it only keeps stderr output out of the test log.
	string_stderr_of([] {
		EXPECT_EQ(bytes_of(String(U"aéb").to_ascii_buffer()), (std::vector<int>{ 'a', ' ', 'b' }));
	});
}

// ---- Element access ----

TEST(StringAccess, IndexSetAndPointers) {
	String s = U"a中c";
	EXPECT_EQ(s[1], U'中');
	// Indexing through a const reference picks the read-only operator, which allows reading the
	// terminator at index 3.
	const String &cs = s;
	EXPECT_EQ(cs[3], U'\0'); // the terminator may be read
	s.set(0, U'x');
	s[2] = U'z';
	EXPECT_EQ(s, String(U"x中z"));
	EXPECT_EQ(s.ptr()[1], U'中');
	// Writes through the raw pointer must be visible in the string itself, with no further call to
	// commit them.
	s.ptrw()[1] = U'y';
	EXPECT_EQ(s, String("xyz"));

	// Writing past the end must leave the string as it is, and reading at a negative index gives
	// zero. Both run in one capture, so the check below shows that at least one of them reported
	// an error.
	std::string err = string_stderr_of([&] {
		s.set(7, U'q');
		EXPECT_EQ(cs[-1], U'\0');
	});
	EXPECT_NE(err.find("ERROR"), std::string::npos);
	EXPECT_EQ(s, String("xyz"));
	EXPECT_EQ(s.unicode_at(1), int64_t('y'));
}

// ---- Numbers ----

TEST(StringNumbers, NumDropsTrailingZeros) {
	// A row gives the value, the decimals to round to, and the text. With -1, num chooses the
	// number of decimals itself.
	struct Case {
		double value;
		int decimals;
		const char *expected;
	};
	// The value is rounded first and trailing zeros are dropped afterwards: 100.0 with 3 decimals
	// passes through "100.000" and ends as "100". The sign survives rounding to zero, so -0.04
	// gives "-0". With -1, 0.1 + 0.2 loses its binary noise and prints "0.3", while 3.2f widened
	// to double shows the digits that float precision really holds. 1e20 is written out without an
	// exponent.
	const Case cases[] = {
		{ 24.0, 1, "24" },
		{ 31.5, 1, "31.5" },
		{ 50.5552, 1, "50.6" },
		{ -0.04, 1, "-0" },
		{ 0.25, 1, "0.2" }, // an exact binary tie: the C library rounds to even
		{ 0.35, 1, "0.3" }, // 0.35 is stored just below .35
		{ 2.5, 0, "2" },
		{ 1234.5678, 2, "1234.57" },
		{ 100.0, 3, "100" },
		{ 1.0 / 3.0, -1, "0.33333333333333" },
		{ 2.0 / 3.0, -1, "0.66666666666667" },
		{ 123.456, -1, "123.456" },
		{ 0.1 + 0.2, -1, "0.3" },
		{ 12345678.9, -1, "12345678.9" },
		{ 100.0, -1, "100" },
		{ -7.0, -1, "-7" },
		{ 1e20, -1, "100000000000000000000" },
		{ double(3.2f), -1, "3.20000004768372" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(u8(String::num(c.value, c.decimals)), c.expected) << c.value << " with " << c.decimals;
	}
	EXPECT_EQ(String::num(NAN), String("nan"));
	EXPECT_EQ(String::num(INFINITY), String("inf"));
	EXPECT_EQ(String::num(-INFINITY), String("-inf"));
	EXPECT_EQ(rtos(31.5), String("31.5"));
}

TEST(StringNumbers, Integers) {
	EXPECT_EQ(itos(0), String("0"));
	EXPECT_EQ(itos(-42), String("-42"));
	// INT64_MIN has no positive counterpart in int64_t, so code that simply negates the value
	// before printing would overflow here.
	EXPECT_EQ(itos(INT64_MIN), String("-9223372036854775808"));
	EXPECT_EQ(itos(INT64_MAX), String("9223372036854775807"));
	EXPECT_EQ(String::num_int64(255, 16), String("ff"));
	EXPECT_EQ(String::num_int64(255, 16, true), String("FF"));
	// A negative number prints as a minus sign and its magnitude, not as its two's complement
	// bits.
	EXPECT_EQ(String::num_int64(-255, 16), String("-ff"));
	EXPECT_EQ(String::num_int64(5, 2), String("101"));
	// The -1 converts to the unsigned parameter as 2^64 - 1, the same value as UINT64_MAX on the
	// next line.
	EXPECT_EQ(String::num_uint64(-1), String("18446744073709551615"));
	EXPECT_EQ(uitos(UINT64_MAX), String("18446744073709551615"));
	EXPECT_EQ(String::num_scientific(1e20), String("1e+20"));
	EXPECT_EQ(String::num_scientific(0.5), String("0.5"));
}

// The same digit count is passed to pad_zeros and pad_decimals, so one row shows both results.
TEST(StringNumbers, Padding) {
	struct Case {
		const char *text;
		int digits;
		const char *zeros;
		const char *decimals;
	};
	// pad_zeros widens the part before the point and keeps a minus sign in front: "12.34" with 4
	// gives "0012.34". pad_decimals sets the length of the part after it, giving "12.3400", and
	// with 0 it removes the point too, so "7.9" becomes "7". Text that doesn't start with a digit,
	// such as "abc" or ".5", gets no zeros in front.
	const Case cases[] = {
		{ "5", 3, "005", "5.000" },
		{ "-5", 3, "-005", "-5.000" },
		{ "12.34", 4, "0012.34", "12.3400" },
		{ "12345", 3, "12345", "12345.000" },
		{ "1.23456", 2, "01.23456", "1.23" }, // decimals are cut, not rounded
		{ "7.9", 0, "7.9", "7" },
		{ "abc", 2, "abc", "abc.00" },
		{ ".5", 2, ".5", ".50" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(u8(String(c.text).pad_zeros(c.digits)), c.zeros) << c.text;
		EXPECT_EQ(u8(String(c.text).pad_decimals(c.digits)), c.decimals) << c.text;
	}
	// num drops the zero and gives "24", so text with a fixed number of decimals needs
	// pad_decimals afterwards.
	EXPECT_EQ(String::num(24.0, 1).pad_decimals(1), String("24.0"));
}

TEST(StringNumbers, ToIntReadsDigitsUpToThePoint) {
	struct Case {
		const char *text;
		int64_t expected;
	};
	// Characters that aren't digits are skipped instead of ending the number, so "1a2" reads as
	// 12. The first point does end it, so "1.2.3" is 1 and ".9" is 0. Two minus signs cancel out
	// in "--5", and a minus still counts after other text, as in "a-3". The last two rows are the
	// limits of int64_t and must parse exactly.
	const Case cases[] = {
		{ "", 0 },
		{ "x", 0 },
		{ "5", 5 },
		{ "-1", -1 },
		{ "+7", 7 },
		{ "45.7", 45 },
		{ "-45.7", -45 },
		{ "1a2", 12 },
		{ "--5", 5 },
		{ "a-3", -3 },
		{ " 12 ", 12 },
		{ ".9", 0 },
		{ "1.2.3", 1 },
		{ "9223372036854775807", INT64_MAX },
		{ "-9223372036854775808", INT64_MIN },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).to_int(), c.expected) << c.text;
	}
}

TEST(StringNumbers, ToIntOverflowSaturatesWithAnError) {
	struct Case {
		const char *text;
		int64_t expected;
	};
	// The first and third rows lie one step beyond the limits, the others far beyond. The result
	// sticks to the nearest limit and does not wrap around to the other sign.
	const Case cases[] = {
		{ "9223372036854775808", INT64_MAX },
		{ "99999999999999999999", INT64_MAX },
		{ "-9223372036854775809", INT64_MIN },
		{ "-99999999999999999999", INT64_MIN },
	};
	for (const Case &c : cases) {
		int64_t value = 0;
		std::string err = string_stderr_of([&] { value = String(c.text).to_int(); });
		EXPECT_EQ(value, c.expected) << c.text;
		EXPECT_NE(err.find("ERROR"), std::string::npos) << c.text;
	}
}

// Unlike to_int, reading stops at the first character that can't continue the number: "12abc"
// gives 12 and "1,5" gives 1.
TEST(StringNumbers, ToFloatReadsTheLeadingNumber) {
	struct Case {
		const char *text;
		double expected;
	};
	// Leading blanks and a plus sign are accepted, and either side of the point may be missing. An
	// exponent without digits is ignored, so "1e" is 1.
	const Case cases[] = {
		{ "", 0.0 },
		{ "abc", 0.0 },
		{ "3.5", 3.5 },
		{ "3.2", 3.2 },
		{ "0.1", 0.1 },
		{ "-0.25", -0.25 },
		{ "  2", 2.0 },
		{ "+4", 4.0 },
		{ ".5", 0.5 },
		{ "5.", 5.0 },
		{ "1e3", 1000.0 },
		{ "2.5E-2", 0.025 },
		{ "12abc", 12.0 },
		{ "1,5", 1.0 },
		{ "1e", 1.0 },
		{ "123456.789", 123456.789 },
	};
	for (const Case &c : cases) {
		// The comparison is exact, with no tolerance. The parser must arrive at the same double as
		// the compiler does for the literal, also for values such as 3.2 that have no exact binary
		// form.
		EXPECT_EQ(String(c.text).to_float(), c.expected) << c.text;
	}
}

TEST(StringNumbers, Validity) {
	struct Case {
		const char *text;
		bool is_int;
		bool is_float;
	};
	// Validity is stricter than conversion. " 5", "12a" and "1E5" are not valid floats, although
	// to_float reads a number from text with leading blanks, trailing letters or a capital E. A
	// valid int is a valid float too in these rows, but not the reverse: "5." and "1e5" are only
	// floats.
	const Case cases[] = {
		{ "", false, false },
		{ "5", true, true },
		{ "-5", true, true },
		{ "+5", true, true },
		{ "-", false, false },
		{ "5.5", false, true },
		{ ".5", false, true },
		{ "5.", false, true },
		{ ".", false, false },
		{ "1e5", false, true },
		{ "1e-5", false, true },
		{ "1E5", false, false },
		{ "e5", false, false },
		{ "1.2.3", false, false },
		{ " 5", false, false },
		{ "12a", false, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).is_valid_int(), c.is_int) << c.text;
		EXPECT_EQ(String(c.text).is_valid_float(), c.is_float) << c.text;
	}
	EXPECT_TRUE(String("_name2").is_valid_identifier());
	EXPECT_FALSE(String("2name").is_valid_identifier());
	EXPECT_FALSE(String("a-b").is_valid_identifier());
	// Passing true makes the 0x prefix compulsory, which is why "ff" fails with it and passes
	// without.
	EXPECT_TRUE(String("0xff").is_valid_hex_number(true));
	EXPECT_FALSE(String("ff").is_valid_hex_number(true));
	EXPECT_TRUE(String("ff").is_valid_hex_number());
}

TEST(StringNumbers, HexAndBinary) {
	EXPECT_EQ(String("ff").hex_to_int(), 255);
	EXPECT_EQ(String("0xFF").hex_to_int(), 255);
	EXPECT_EQ(String("-0x10").hex_to_int(), -16);
	// The magnitude 0x8000000000000000 is 2^63, which fits in int64_t only as a negative number.
	// The same digits without the minus saturate at INT64_MAX further down.
	EXPECT_EQ(String("-8000000000000000").hex_to_int(), INT64_MIN);
	EXPECT_EQ(String("0b101").bin_to_int(), 5);
	// Starts at 1 so that the 0 below must have come from hex_to_int and isn't just a leftover
	// initial value.
	int64_t value = 1;
	std::string err = string_stderr_of([&] { value = String("xyz").hex_to_int(); });
	EXPECT_EQ(value, 0);
	EXPECT_NE(err.find("ERROR"), std::string::npos);
	string_stderr_of([&] { value = String("8000000000000000").hex_to_int(); });
	EXPECT_EQ(value, INT64_MAX);
}

TEST(StringNumbers, HumanizeSize) {
	// Units step by 1024: 1536 bytes are 1.5 KiB. The number of decimals shrinks as the number
	// grows, from "1.50" to "200.0", and bytes get none. The one extra byte beyond 5 MiB is too
	// small to show.
	EXPECT_EQ(String::humanize_size(512), String("512 B"));
	EXPECT_EQ(String::humanize_size(1536), String("1.50 KiB"));
	EXPECT_EQ(String::humanize_size(200 * 1024), String("200.0 KiB"));
	EXPECT_EQ(String::humanize_size(int64_t(5) * 1024 * 1024 + 1), String("5.00 MiB"));
}

// ---- Splitting and joining ----

TEST(StringSplit, KeepsEmptyFieldsByDefault) {
	// maxsplit limits the number of cuts, not of pieces, and 0 means no limit.
	struct Case {
		const char *text;
		const char *delimiter;
		bool allow_empty;
		int maxsplit;
		std::vector<std::string> expected;
	};
	// Splitting empty text gives one empty field, or none when empty fields are dropped. A
	// delimiter at either end produces an empty field there. With maxsplit 1, "a,b,c" is cut once
	// and the rest stays whole as "b,c". An empty delimiter splits into single characters.
	const Case cases[] = {
		{ "", ",", true, 0, { "" } },
		{ "", ",", false, 0, {} },
		{ "a", ",", true, 0, { "a" } },
		{ "a,,b", ",", true, 0, { "a", "", "b" } },
		{ "a,,b", ",", false, 0, { "a", "b" } },
		{ ",a,", ",", true, 0, { "", "a", "" } },
		{ ",a,", ",", false, 0, { "a" } },
		{ "a,b,c", ",", true, 1, { "a", "b,c" } },
		{ "a,b,c", ",", true, 5, { "a", "b", "c" } },
		{ "a::b::", "::", true, 0, { "a", "b", "" } },
		{ "abc", "", true, 0, { "a", "b", "c" } },
		{ "a b", ",", true, 0, { "a b" } },
	};
	for (const Case &c : cases) {
		// The text is printed in quotes because an empty row would otherwise be invisible in a
		// failure message.
		EXPECT_EQ(u8_list(String(c.text).split(c.delimiter, c.allow_empty, c.maxsplit)), c.expected) << '"' << c.text << '"';
	}
}

TEST(StringSplit, RsplitCountsFromTheEnd) {
	struct Case {
		const char *text;
		bool allow_empty;
		int maxsplit;
		std::vector<std::string> expected;
	};
	// The cuts are taken from the right, but the pieces keep their left-to-right order: one cut in
	// "a,b,c" gives "a,b" and then "c". Without a limit the result matches split.
	const Case cases[] = {
		{ "", true, 0, { "" } },
		{ "", false, 0, {} },
		{ "a,b,c", true, 0, { "a", "b", "c" } },
		{ "a,b,c", true, 1, { "a,b", "c" } },
		{ ",a,,", true, 0, { "", "a", "", "" } },
		{ ",a,,", false, 0, { "a" } },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(u8_list(String(c.text).rsplit(",", c.allow_empty, c.maxsplit)), c.expected) << '"' << c.text << '"';
	}
}

TEST(StringSplit, JoinAndSlices) {
	PackedStringArray parts = { "a", "", String(U"中") };
	// The empty element still takes its place, so three parts give two delimiters with nothing
	// between them.
	EXPECT_EQ(String(", ").join(parts), String(U"a, , 中"));
	EXPECT_EQ(String(",").join(PackedStringArray()), String());
	EXPECT_EQ(String("-").join(String("x,y,z").split(",")), String("x-y-z"));
	EXPECT_EQ(String("a,b,c").get_slice_count(","), 3);
	EXPECT_EQ(String("a,b,c").get_slice(",", 1), String("b"));
	// Slices count from 0, so index 3 is one past the last of the three and gives an empty string.
	EXPECT_EQ(String("a,b,c").get_slice(",", 3), String());
}

// ---- Pieces, search and editing ----

TEST(StringPieces, SubstrLeftRight) {
	const String s = "hello";
	struct Case {
		int64_t n;
		const char *left;
		const char *right;
	};
	// A negative count means all but that many characters. left(-2) drops the last two of "hello"
	// and keeps 5 - 2 = 3, and right(-2) drops the first two. Counts beyond the length are
	// clamped: 9 gives the whole text and -9 gives nothing.
	const Case cases[] = {
		{ 0, "", "" },
		{ 2, "he", "lo" },
		{ 5, "hello", "hello" },
		{ 9, "hello", "hello" },
		{ -2, "hel", "llo" },
		{ -5, "", "" },
		{ -9, "", "" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(u8(s.left(c.n)), c.left) << c.n;
		EXPECT_EQ(u8(s.right(c.n)), c.right) << c.n;
	}
	EXPECT_EQ(s.substr(1, 3), String("ell"));
	// Without a count the rest of the text is taken, and a count that is too large is cut to what
	// is left. A negative start doesn't count from the end, it gives an empty string.
	EXPECT_EQ(s.substr(3), String("lo"));
	EXPECT_EQ(s.substr(3, 10), String("lo"));
	EXPECT_EQ(s.substr(5), String());
	EXPECT_EQ(s.substr(-1, 2), String());
	EXPECT_EQ(s.substr(1, 0), String());
}

TEST(StringPieces, Search) {
	const String s = "abcabc";
	EXPECT_EQ(s.find("bc"), 1);
	EXPECT_EQ(s.find("bc", 2), 4);
	// A start of -1 finds nothing here, it is not an offset from the end.
	EXPECT_EQ(s.find("bc", -1), -1);
	// Empty text is not found by find or contains, yet begins_with("") is true. Callers can't swap
	// one check for another when the needle may be empty.
	EXPECT_EQ(s.find(""), -1);
	EXPECT_EQ(s.find("x"), -1);
	EXPECT_EQ(s.rfind("bc"), 4);
	// The start is the highest index at which a match may begin. From 3 going down, the match at 4
	// is out of reach and the one at 1 is found.
	EXPECT_EQ(s.rfind("bc", 3), 1);
	EXPECT_EQ(s.rfind("abcabcd"), -1);
	EXPECT_EQ(s.findn("BC"), 1);
	EXPECT_EQ(s.rfindn("BC"), 4);
	EXPECT_EQ(s.count("bc"), 2);
	// Matches don't overlap: after the one at 0 the search goes on at 2, which gives 2 and not 3.
	EXPECT_EQ(String("aaaa").count("aa"), 2);
	EXPECT_EQ(s.count("bc", 2), 1);
	EXPECT_EQ(s.countn("ABC"), 2);
	EXPECT_TRUE(s.contains("ca"));
	EXPECT_FALSE(s.contains(""));
	EXPECT_TRUE(s.containsn("CA"));
	EXPECT_TRUE(s.begins_with("ab"));
	EXPECT_TRUE(s.begins_with(""));
	EXPECT_FALSE(s.begins_with("abcabcx"));
	EXPECT_TRUE(s.ends_with("bc"));
	EXPECT_FALSE(s.ends_with("ab"));
	EXPECT_EQ(String(U"中文中").find(U"文"), 1);
}

TEST(StringPieces, Editing) {
	EXPECT_EQ(String("a-b-c").replace("-", "+"), String("a+b+c"));
	// Replacement runs from the left: the first two letters become "b" and the single "a" left
	// over no longer matches.
	EXPECT_EQ(String("aaa").replace("aa", "b"), String("ba"));
	// An empty search text leaves the string unchanged, rather than inserting between the
	// characters.
	EXPECT_EQ(String("abc").replace("", "x"), String("abc"));
	EXPECT_EQ(String("a-b-c").replace_first("-", "+"), String("a+b-c"));
	EXPECT_EQ(String("Hello hello").replacen("HELLO", "bye"), String("bye bye"));
	EXPECT_EQ(String("ab").repeat(3), String("ababab"));
	EXPECT_EQ(String("ab").repeat(0), String());
	string_stderr_of([] { EXPECT_EQ(String("ab").repeat(-1), String()); });
	EXPECT_EQ(String("abc").insert(1, "XY"), String("aXYbc"));
	// A position beyond the end appends.
	EXPECT_EQ(String("abc").insert(10, "X"), String("abcX"));
	EXPECT_EQ(String("abcdef").erase(1, 2), String("adef"));
	EXPECT_EQ(String("abc").erase(2), String("ab"));
	EXPECT_EQ(String("abc").reverse(), String("cba"));
	EXPECT_EQ(String(" \t\n ab c \r\n").strip_edges(), String("ab c"));
	EXPECT_EQ(String("  ab  ").strip_edges(true, false), String("ab  "));
	EXPECT_EQ(String("  ab  ").strip_edges(false, true), String("  ab"));
	EXPECT_EQ(String("xxabxx").lstrip("x"), String("abxx"));
	// lstrip and rstrip take a set of characters, in no particular order: from the right, x, y and
	// then nothing more is removed, because b is not in the set. trim_prefix and trim_suffix below
	// match their argument as a whole.
	EXPECT_EQ(String("xyabyx").rstrip("xy"), String("xyab"));
	EXPECT_EQ(String("prefix_name").trim_prefix("prefix_"), String("name"));
	EXPECT_EQ(String("name.png").trim_suffix(".png"), String("name"));
	EXPECT_EQ(String("7").lpad(3), String("  7"));
	EXPECT_EQ(String("7").lpad(3, "0"), String("007"));
	EXPECT_EQ(String("7").rpad(3, "."), String("7.."));
	// Text that is already wider than the requested width is returned uncut.
	EXPECT_EQ(String("long").lpad(2), String("long"));
}

TEST(StringPieces, CaseMapping) {
	// Case mapping reaches beyond ASCII: umlauts, Cyrillic and Greek letters change too.
	// Characters without case, such as Chinese ones, pass through unchanged.
	EXPECT_EQ(String(U"Hello Wörld ÄÖÜ Привет ΣΩ").to_upper(), String(U"HELLO WÖRLD ÄÖÜ ПРИВЕТ ΣΩ"));
	EXPECT_EQ(String(U"Hello Wörld ÄÖÜ Привет ΣΩ").to_lower(), String(U"hello wörld äöü привет σω"));
	EXPECT_EQ(String(U"中文 abc").to_upper(), String(U"中文 ABC"));
}

// ---- Comparison and hashing ----

TEST(StringCompare, CodePointOrder) {
	// Listed in ascending order. Capitals come before small letters (Z is 0x5A, a is 0x61), a
	// prefix comes before the longer text, and é (0xE9) and 中 (0x4E2D) follow ASCII.
	const String ordered[] = { String(), "A", "AB", "Z", "a", "b", String(U"é"), String(U"中") };
	// Compares neighbours in both directions, so an order that called two different strings equal
	// would fail as well. The bound is written as i + 1 so that the last pair stays inside the
	// array.
	for (size_t i = 0; i + 1 < std::size(ordered); i++) {
		EXPECT_LT(ordered[i], ordered[i + 1]) << i;
		EXPECT_FALSE(ordered[i + 1] < ordered[i]) << i;
		EXPECT_EQ(ordered[i].casecmp_to(ordered[i + 1]), -1) << i;
		EXPECT_EQ(ordered[i + 1].casecmp_to(ordered[i]), 1) << i;
	}
	EXPECT_EQ(String("abc").casecmp_to("abc"), 0);
	EXPECT_EQ(String("abc").nocasecmp_to("ABC"), 0);
	EXPECT_EQ(String("abc").nocasecmp_to("ABD"), -1);
	// Natural order compares runs of digits as numbers, so 2 comes before 10 although the
	// character 2 is greater than 1. Leading zeros don't matter, which makes "file010" and
	// "file10" equal.
	EXPECT_EQ(String("file2").naturalnocasecmp_to("File10"), -1);
	EXPECT_EQ(String("file10").naturalnocasecmp_to("file2"), 1);
	EXPECT_EQ(String("file010").naturalnocasecmp_to("file10"), 0);
	EXPECT_EQ(String(".hidden").naturalnocasecmp_to("a"), -1);
	EXPECT_TRUE(String("a") < "b");
	EXPECT_TRUE(String("a") != "b");
	EXPECT_TRUE("a" == String("a"));
}

TEST(StringCompare, HashesAndDigests) {
	// djb2 over code points, stable between runs.
	EXPECT_EQ(String().hash(), 5381);
	// From the start value 5381, one step multiplies by 33 and adds the code point: 177573 + 97 =
	// 177670.
	EXPECT_EQ(String("a").hash(), 5381 * 33 + 97);
	// Equal text must hash alike however it was built, or lookups in hash maps would miss.
	EXPECT_EQ(String(U"中文").hash(), String::utf8("\xe4\xb8\xad\xe6\x96\x87").hash());
	EXPECT_NE(String("ab").hash(), String("ba").hash());

	EXPECT_EQ(String().md5_text(), String("d41d8cd98f00b204e9800998ecf8427e"));
	EXPECT_EQ(String("abc").sha256_text(), String("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
	// Digests are of the UTF-8 bytes, so Latin-1 mangled text gives a different one.
	EXPECT_EQ(String(U"中文").sha256_text(), String("72726d8818f693066ceb69afa364218b692e62ea92b385782363780f47529c21"));
	EXPECT_EQ(String(U"中文").md5_text(), String("a7bac2239fcdcb3a067903d8077c4a07"));
	EXPECT_NE(String("\xe4\xb8\xad\xe6\x96\x87").sha256_text(), String(U"中文").sha256_text());
	// SHA-256 yields 32 raw bytes. The text form is the same digest in hex with two digits per
	// byte, so the two are checked against each other.
	EXPECT_EQ(String("abc").sha256_buffer().size(), 32);
	EXPECT_EQ(String("abc").sha256_buffer().hex_encode(), String("abc").sha256_text());
	EXPECT_EQ(String("abc").md5_buffer().hex_encode(), String("abc").md5_text());

	std::unordered_map<String, int> map;
	map[String(U"中")] = 1;
	map["b"] = 2;
	EXPECT_EQ(map.at(String::utf8("\xe4\xb8\xad")), 1);
	// Read as Latin-1, the key is three code points and a different string. count() is used
	// because it looks up without inserting, as operator[] would.
	EXPECT_EQ(map.count(String("\xe4\xb8\xad")), 0u);
}

// ---- Paths and escapes ----

TEST(StringPaths, FileParts) {
	struct Case {
		const char *path;
		const char *file;
		const char *extension;
		const char *basename;
		const char *base_dir;
		bool absolute;
	};
	const Case cases[] = {
		{ "res://art/tree.png", "tree.png", "png", "res://art/tree", "res://art", true },
		{ "res://tree.png", "tree.png", "png", "res://tree", "res://", true },
		{ "user://saves/slot.1.json", "slot.1.json", "json", "user://saves/slot.1", "user://saves", true },
		{ "/tmp/a", "a", "", "/tmp/a", "/tmp", true },
		{ "/a", "a", "", "/a", "/", true },
		{ "dir.d/file", "file", "", "dir.d/file", "dir.d", false },
		{ "a/b/c.tar.gz", "c.tar.gz", "gz", "a/b/c.tar", "a/b", false },
		{ "name", "name", "", "name", "", false },
		{ "C:\\x\\y.txt", "y.txt", "txt", "C:\\x\\y", "C:\\x", true },
		{ "", "", "", "", "", false },
	};
	for (const Case &c : cases) {
		const String p(c.path);
		EXPECT_EQ(u8(p.get_file()), c.file) << c.path;
		EXPECT_EQ(u8(p.get_extension()), c.extension) << c.path;
		EXPECT_EQ(u8(p.get_basename()), c.basename) << c.path;
		EXPECT_EQ(u8(p.get_base_dir()), c.base_dir) << c.path;
		EXPECT_EQ(p.is_absolute_path(), c.absolute) << c.path;
		// Relative is the exact opposite of absolute in every row, which makes the empty path
		// relative.
		EXPECT_EQ(p.is_relative_path(), !c.absolute) << c.path;
	}
}

TEST(StringPaths, JoinAndSimplify) {
	// path_join puts exactly one slash between the parts, whether neither or one of them brings
	// its own. An empty left side adds none, so a relative path doesn't turn into an absolute one.
	EXPECT_EQ(String("user://").path_join("a.cfg"), String("user://a.cfg"));
	EXPECT_EQ(String("user://dir").path_join("a.cfg"), String("user://dir/a.cfg"));
	EXPECT_EQ(String("dir/").path_join("a"), String("dir/a"));
	EXPECT_EQ(String("dir").path_join("/a"), String("dir/a"));
	EXPECT_EQ(String().path_join("a"), String("a"));

	struct Case {
		const char *path;
		const char *simplified;
	};
	const Case cases[] = {
		{ "res://a/./b/../c", "res://a/c" },
		{ "res://a//b///c/", "res://a/b/c" },
		{ "/a/b/../../c", "/c" },
		{ "a/../../b", "../b" },
		{ "a\\b\\c", "a/b/c" },
		{ "./a", "a" },
		{ "C:\\x\\..\\y", "C:/y" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(u8(String(c.path).simplify_path()), c.simplified) << c.path;
	}
}

TEST(StringEscapes, EscapeAndQuote) {
	// c_escape also escapes the single quote and the question mark. json_escape below is shown
	// with the double quote, the newline and the backslash.
	EXPECT_EQ(String("a\"b\\c\n\t'?").c_escape(), String("a\\\"b\\\\c\\n\\t\\'\\?"));
	EXPECT_EQ(String("a\\\"b\\\\c\\n\\t").c_unescape(), String("a\"b\\c\n\t"));
	EXPECT_EQ(String("say \"hi\"\n\\").json_escape(), String("say \\\"hi\\\"\\n\\\\"));
	EXPECT_EQ(String("x").quote(), String("\"x\""));
	EXPECT_EQ(String("x").quote("'"), String("'x'"));
	EXPECT_EQ(String("\"x\"").unquote(), String("x"));
	EXPECT_EQ(String("'x'").unquote(), String("x"));
	// Quotes come off only as a pair, so text with just an opening quote is returned as it is.
	EXPECT_EQ(String("\"x").unquote(), String("\"x"));
	const String text = String(U"line\n\t\"中\"");
	// Escaping and unescaping must cancel out, also for text that mixes control characters, quotes
	// and non-ASCII characters.
	EXPECT_EQ(text.c_escape().c_unescape(), text);
}

// ---- StringName ----

TEST(StringNameTest, EqualNamesShareOneEntry) {
	StringName a("player");
	StringName b(String("player"));
	StringName c(U"player");
	// The pointer identifies the interned entry. Three different constructors given the same text
	// must arrive at the same address.
	EXPECT_EQ(a.data_unique_pointer(), b.data_unique_pointer());
	EXPECT_EQ(a.data_unique_pointer(), c.data_unique_pointer());
	EXPECT_EQ(a, b);
	EXPECT_NE(a, StringName("Player"));
	EXPECT_NE(a.data_unique_pointer(), StringName("Player").data_unique_pointer());
	EXPECT_EQ(String(a), String("player"));
	// A name hashes like the String with the same text.
	EXPECT_EQ(a.hash(), String("player").hash());
	EXPECT_TRUE(a == "player");
	EXPECT_TRUE(a == String("player"));
	EXPECT_TRUE(String("player") == a);

	EXPECT_TRUE(StringName().is_empty());
	EXPECT_TRUE(StringName("").is_empty());
	EXPECT_EQ(StringName(""), StringName());
	// The empty name has no entry: its pointer is null, whether it was default-constructed or made
	// from "".
	EXPECT_EQ(StringName().data_unique_pointer(), nullptr);
	EXPECT_FALSE(a.is_empty());
}

TEST(StringNameTest, CharPointerIsLatin1) {
	// Three bytes give a name of three code points. A name with non-ASCII text has to go through
	// String::utf8 or a wide literal to match the decoded one.
	StringName latin1("\xe4\xb8\xad");
	StringName decoded(String::utf8("\xe4\xb8\xad"));
	EXPECT_NE(latin1, decoded);
	EXPECT_EQ(String(latin1).length(), 3);
	EXPECT_EQ(String(decoded), String(U"中"));
}

// Names from C strings are looked up by their bytes: the text decides, not the buffer, and the entry
// is the one a String of that text has, whichever came first.
TEST(StringNameTest, CStringsFindTheEntryOfTheirTextWhateverBufferHoldsIt) {
	// The first name stays alive while the second is made by the other route. The two pairs use
	// different texts, so each order of creation starts with a text not used before in this test.
	const StringName from_string(String("cstring_first_as_string"));
	EXPECT_EQ(StringName("cstring_first_as_string").data_unique_pointer(), from_string.data_unique_pointer());
	const StringName from_bytes("cstring_first_as_bytes");
	EXPECT_EQ(StringName(String("cstring_first_as_bytes")).data_unique_pointer(), from_bytes.data_unique_pointer());

	// The same address holds two different texts in turn. A lookup that remembered the pointer
	// instead of reading the bytes would return the old name for the changed buffer.
	char buffer[] = "cstring_buffer";
	const StringName before(buffer);
	buffer[0] = 'C';
	const StringName after(buffer);
	EXPECT_NE(before, after);
	EXPECT_EQ(after, StringName(String("Cstring_buffer")));
	// The reverse case: the same text at another address, in a temporary, still gives the earlier
	// name.
	EXPECT_EQ(before, StringName(std::string("cstring_buffer").c_str()));

	// One byte per code point: é (0xE9) as Latin-1, and a byte that would start a UTF-8 sequence.
	EXPECT_EQ(StringName("caf\xe9"), StringName(U"caf\u00e9"));
	// 0xC3 begins a two-byte sequence in UTF-8, but alone it must become U+00C3 and not a
	// replacement character.
	EXPECT_EQ(String(StringName("\xc3")), String(U"\u00c3"));
	EXPECT_TRUE(StringName(static_cast<const char *>(nullptr)).is_empty());

	// Both ways at once from many threads still give one entry per text.
	constexpr int THREADS = 8;
	constexpr int NAMES = 100;
	// Filled before the threads start and only read by them, so it needs no lock.
	std::vector<std::string> texts;
	for (int i = 0; i < NAMES; i++) {
		texts.push_back("cstring_concurrent_" + std::to_string(i));
	}
	// Sized up front, one list per thread. Each thread appends only to its own list and the outer
	// vector doesn't change, so the threads share nothing here that needs a lock.
	std::vector<std::vector<const void *>> seen(THREADS);
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		// t is captured by value because the loop goes on changing it while the threads run. The
		// references stay valid because the threads are joined before this function ends.
		threads.emplace_back([t, &seen, &texts] {
			for (int i = 0; i < NAMES; i++) {
				// Neighbouring threads take opposite routes for the same text: for i = 0, even
				// threads pass the bytes and odd ones a String. The next text swaps the roles.
				const bool as_bytes = (i + t) % 2 == 0;
				// The name is a temporary and only its address is kept, so the comparison below
				// relies on an entry keeping its address after that name is gone.
				seen[t].push_back((as_bytes ? StringName(texts[i].c_str()) : StringName(String(texts[i].c_str()))).data_unique_pointer());
			}
		});
	}
	// The lists may be read only after the joins, which also make the threads' writes visible
	// here.
	for (std::thread &t : threads) {
		t.join();
	}
	for (int t = 1; t < THREADS; t++) {
		EXPECT_EQ(seen[t], seen[0]) << t;
	}
	// Equal lists alone would also pass if different texts shared an entry. The set shows that
	// there are as many distinct entries as texts.
	EXPECT_EQ(std::set<const void *>(seen[0].begin(), seen[0].end()).size(), size_t(NAMES));
}

TEST(StringNameTest, OrderIsByText) {
	// Inserted out of order on purpose of the check: sorting by entry address could give a
	// different sequence, sorting by text puts the empty name first.
	std::set<StringName> names = { StringName("b"), StringName("a"), StringName("c"), StringName() };
	std::vector<std::string> order;
	for (const StringName &n : names) {
		order.push_back(u8(String(n)));
	}
	EXPECT_EQ(order, (std::vector<std::string>{ "", "a", "b", "c" }));
	std::unordered_map<StringName, int> map = { { StringName("x"), 1 } };
	EXPECT_EQ(map.at(StringName(String("x"))), 1);
}

TEST(StringNameTest, ConcurrentInterningGivesOneEntryPerName) {
	constexpr int THREADS = 8;
	constexpr int NAMES = 200;
	std::vector<std::vector<const void *>> seen(THREADS);
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([t, &seen] {
			for (int i = 0; i < NAMES; i++) {
				// Every thread builds its own Strings for the same texts in the same order, so the
				// threads race to create each entry.
				seen[t].push_back(StringName(String("concurrent_") + itos(i)).data_unique_pointer());
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	for (int t = 1; t < THREADS; t++) {
		EXPECT_EQ(seen[t], seen[0]) << t;
	}
	EXPECT_EQ(std::set<const void *>(seen[0].begin(), seen[0].end()).size(), size_t(NAMES));
}

// ---- NodePath ----

TEST(NodePathTest, Parsing) {
	// names and subnames hold the parts before and after the first colon, and canonical is the
	// text the path turns back into.
	struct Case {
		const char *text;
		bool absolute;
		std::vector<std::string> names;
		std::vector<std::string> subnames;
		const char *canonical;
	};
	// Empty parts are dropped, so "A//B/" reads back as "A/B" and "A:" as "A". "." and ".." are
	// kept as ordinary names and not resolved. "/" has no names at all but is still absolute and
	// therefore not empty.
	const Case cases[] = {
		{ "Child", false, { "Child" }, {}, "Child" },
		{ "A/B", false, { "A", "B" }, {}, "A/B" },
		{ "../Sibling", false, { "..", "Sibling" }, {}, "../Sibling" },
		{ "./Child", false, { ".", "Child" }, {}, "./Child" },
		{ "/root/Main/Player", true, { "root", "Main", "Player" }, {}, "/root/Main/Player" },
		{ "Sprite:position:x", false, { "Sprite" }, { "position", "x" }, "Sprite:position:x" },
		{ "/root/A:modulate", true, { "root", "A" }, { "modulate" }, "/root/A:modulate" },
		{ ":position", false, {}, { "position" }, ":position" },
		{ "A//B/", false, { "A", "B" }, {}, "A/B" },
		{ "A:", false, { "A" }, {}, "A" },
		{ "/", true, {}, {}, "/" },
	};
	for (const Case &c : cases) {
		NodePath path(c.text);
		EXPECT_FALSE(path.is_empty()) << c.text;
		EXPECT_EQ(path.is_absolute(), c.absolute) << c.text;
		std::vector<std::string> names;
		for (int64_t i = 0; i < path.get_name_count(); i++) {
			names.push_back(u8(String(path.get_name(i))));
		}
		std::vector<std::string> subnames;
		for (int64_t i = 0; i < path.get_subname_count(); i++) {
			subnames.push_back(u8(String(path.get_subname(i))));
		}
		EXPECT_EQ(names, c.names) << c.text;
		EXPECT_EQ(subnames, c.subnames) << c.text;
		EXPECT_EQ(u8(String(path)), c.canonical) << c.text;
		// The canonical text must parse to an equal path, so storing a path as text and reading it
		// back loses nothing.
		EXPECT_EQ(NodePath(String(path)), path) << c.text;
	}
}

// A path moved from (containers move theirs when they grow) is left empty, never half a path.
TEST(NodePathTest, MovingLeavesTheSourceEmpty) {
	// "/" is in the list because its only content is the absolute flag. A move that emptied the
	// names but left the flag set would fail on that row.
	for (const char *text : { "/root/Main:position", "Child/Leaf", "/" }) {
		NodePath source(text);
		const NodePath taken(std::move(source));
		EXPECT_EQ(String(taken), String(text));
		// Reading the source after the move is intended: it must equal a default-constructed path,
		// not merely be destructible.
		EXPECT_TRUE(source.is_empty()) << text;
		EXPECT_EQ(source, NodePath()) << text;
		NodePath assigned("Other");
		NodePath again(text);
		// Move assignment is checked apart from construction, with a target that already holds a
		// path which must be replaced.
		assigned = std::move(again);
		EXPECT_EQ(String(assigned), String(text));
		EXPECT_TRUE(again.is_empty()) << text;
	}
}

TEST(NodePathTest, EmptyConcatenatedAndEquality) {
	EXPECT_TRUE(NodePath().is_empty());
	EXPECT_TRUE(NodePath("").is_empty());
	EXPECT_TRUE(NodePath("//").is_absolute());
	EXPECT_EQ(String(NodePath()), String());

	NodePath path("/root/Main:position:x");
	// The joined names keep the leading slash of an absolute path, while the joined subnames have
	// no leading colon.
	EXPECT_EQ(path.get_concatenated_names(), StringName("/root/Main"));
	EXPECT_EQ(path.get_concatenated_subnames(), StringName("position:x"));
	// The node part becomes part of the property side, so the result starts with a colon and has
	// no names before it.
	EXPECT_EQ(String(NodePath("A/B:c").get_as_property_path()), String(":A/B:c"));

	EXPECT_EQ(NodePath("A/B"), NodePath(String("A//B")));
	EXPECT_NE(NodePath("A/B"), NodePath("/A/B"));
	EXPECT_NE(NodePath("A/B"), NodePath("A/B:c"));
	// The two texts parse to equal paths, so their hashes must agree as well.
	EXPECT_EQ(NodePath("A/B").hash(), NodePath("A//B").hash());
	EXPECT_EQ(NodePath(String::utf8("\xe8\x8a\xb1/Leaf")).get_name(0), StringName(U"花"));

	// The path has two names, so index 5 is out of range: it gives an empty name and reports an
	// error.
	std::string err = string_stderr_of([&] { EXPECT_TRUE(path.get_name(5).is_empty()); });
	EXPECT_NE(err.find("ERROR"), std::string::npos);
}

// ---- Packed arrays ----

TEST(PackedArray, DistinctClassesOverOneTemplate) {
	// The extra parentheses are needed because the macro would otherwise take the comma between
	// the template arguments as its own.
	EXPECT_FALSE((std::is_same_v<PackedInt32Array, PackedInt64Array>));
	EXPECT_FALSE((std::is_same_v<PackedFloat32Array, PackedFloat64Array>));
	// decltype doesn't run the call. It checks that slice and duplicate return the class they were
	// called on and not a shared base type.
	EXPECT_TRUE((std::is_same_v<decltype(PackedByteArray().slice(0)), PackedByteArray>));
	EXPECT_TRUE((std::is_same_v<decltype(PackedStringArray().duplicate()), PackedStringArray>));
}

TEST(PackedArray, CopiesShareUntilAWrite) {
	// A named way of changing an array. The lambdas in the table capture nothing, so they convert
	// to this plain function pointer.
	struct Write {
		const char *name;
		void (*apply)(PackedInt32Array &);
	};
	// Each entry must really change { 3, 1, 2 }, or the inequality below would fail: sort gives 1,
	// 2, 3 and reverse gives 2, 1, 3. append_array passes the array to itself, so its source is
	// the buffer being grown. The loop entry writes through non-const iterators.
	const Write writes[] = {
		{ "set", [](PackedInt32Array &a) { a.set(0, 9); } },
		{ "index", [](PackedInt32Array &a) { a[1] = 9; } },
		{ "ptrw", [](PackedInt32Array &a) { a.ptrw()[2] = 9; } },
		{ "push_back", [](PackedInt32Array &a) { a.push_back(9); } },
		{ "insert", [](PackedInt32Array &a) { a.insert(0, 9); } },
		{ "remove_at", [](PackedInt32Array &a) { a.remove_at(0); } },
		{ "resize", [](PackedInt32Array &a) { a.resize(1); } },
		{ "fill", [](PackedInt32Array &a) { a.fill(9); } },
		{ "reverse", [](PackedInt32Array &a) { a.reverse(); } },
		{ "sort", [](PackedInt32Array &a) { a.sort(); } },
		{ "clear", [](PackedInt32Array &a) { a.clear(); } },
		{ "append_array", [](PackedInt32Array &a) { a.append_array(a); } },
		{ "iterate", [](PackedInt32Array &a) { for (int32_t &v : a) { v = 9; } } },
	};
	for (const Write &w : writes) {
		PackedInt32Array original = { 3, 1, 2 };
		PackedInt32Array copy = original;
		// Confirms that the copy shares the buffer to begin with. Without this, a class that
		// copied on every assignment would pass the rest of the test.
		EXPECT_TRUE(copy._shares_buffer_with(original)) << w.name;
		w.apply(original);
		EXPECT_EQ(copy, (PackedInt32Array{ 3, 1, 2 })) << w.name;
		EXPECT_NE(original, copy) << w.name;

		// And the other way round: writing to the copy leaves the original alone.
		PackedInt32Array source = { 3, 1, 2 };
		PackedInt32Array target = source;
		w.apply(target);
		EXPECT_EQ(source, (PackedInt32Array{ 3, 1, 2 })) << w.name;
	}
}

TEST(PackedArray, PtrwDetachesAndReadsDoNot) {
	PackedByteArray a = { 1, 2, 3 };
	PackedByteArray b = a;
	// The const reference selects the reading versions of indexing, ptr and iteration, which must
	// leave the buffer shared.
	const PackedByteArray &cb = b;
	EXPECT_EQ(cb[1], 2);
	EXPECT_EQ(cb.ptr(), a.ptr());
	int sum = 0;
	for (uint8_t v : cb) {
		sum += v;
	}
	EXPECT_EQ(sum, 6);
	EXPECT_TRUE(a._shares_buffer_with(b));

	// Asking for a writable pointer is what separates the two, before anything is written. b gets
	// a new buffer and a keeps the old one.
	uint8_t *w = b.ptrw();
	EXPECT_FALSE(a._shares_buffer_with(b));
	EXPECT_NE(w, a.ptr());
	w[0] = 7;
	EXPECT_EQ(bytes_of(a), (std::vector<int>{ 1, 2, 3 }));
	EXPECT_EQ(bytes_of(b), (std::vector<int>{ 7, 2, 3 }));
	// A sole owner writes in place.
	EXPECT_EQ(b.ptrw(), w);

	PackedStringArray names = { "a", "b" };
	PackedStringArray dup = names.duplicate();
	dup.set(0, String(U"中"));
	EXPECT_EQ(names[0], String("a"));
	EXPECT_EQ(dup[0], String(U"中"));
}

TEST(PackedArray, EditingAndSearching) {
	PackedInt64Array a;
	EXPECT_TRUE(a.is_empty());
	EXPECT_EQ(a.ptr(), nullptr);
	EXPECT_EQ(a.resize(3), int64_t(OK));
	EXPECT_EQ(a, (PackedInt64Array{ 0, 0, 0 }));
	a.set(1, 5);
	a.push_back(7);
	a.append(5);
	EXPECT_EQ(a.insert(0, 8), int64_t(OK));
	// resize gives 0, 0, 0, then set, push_back and append make it 0, 5, 0, 7, 5, and the insert
	// puts 8 in front.
	EXPECT_EQ(a, (PackedInt64Array{ 8, 0, 5, 0, 7, 5 }));
	EXPECT_EQ(a.find(5), 2);
	EXPECT_EQ(a.find(5, 3), 5);
	EXPECT_EQ(a.find(42), -1);
	EXPECT_EQ(a.rfind(5), 5);
	// A negative start counts from the end: 6 - 2 = 4, so the 5 at index 5 is passed over and the
	// one at 2 is found.
	EXPECT_EQ(a.rfind(5, -2), 2);
	EXPECT_EQ(a.count(0), 2);
	EXPECT_TRUE(a.has(7));
	EXPECT_FALSE(a.has(6));
	a.remove_at(1);
	EXPECT_EQ(a, (PackedInt64Array{ 8, 5, 0, 7, 5 }));
	EXPECT_EQ(a.slice(1, 3), (PackedInt64Array{ 5, 0 }));
	EXPECT_EQ(a.slice(-2), (PackedInt64Array{ 7, 5 }));
	// The end is exclusive and may be negative: -1 means index 4 of the five elements, which
	// leaves only the one at 3.
	EXPECT_EQ(a.slice(3, -1), (PackedInt64Array{ 7 }));
	a.sort();
	EXPECT_EQ(a, (PackedInt64Array{ 0, 5, 5, 7, 8 }));
	// bsearch needs the sorted order made just above. It returns the first position where the
	// value could be inserted, 1, or with false the position after the equal elements, 3.
	EXPECT_EQ(a.bsearch(5), 1);
	EXPECT_EQ(a.bsearch(5, false), 3);
	a.reverse();
	EXPECT_EQ(a, (PackedInt64Array{ 8, 7, 5, 5, 0 }));
	a.append_array(PackedInt64Array{ 1, 2 });
	EXPECT_EQ(a.size(), 7);
	EXPECT_EQ(a.get(6), 2);
}

TEST(PackedArray, OutOfRangeIsAnErrorWithoutChange) {
	PackedInt32Array a = { 1, 2 };
	// Index 2 is one past the end, and the other calls use larger or negative positions. set and
	// remove_at report only through stderr, insert and resize also return a code, and a failed
	// read gives 0.
	std::string err = string_stderr_of([&] {
		a.set(2, 9);
		a.set(-1, 9);
		a.remove_at(5);
		EXPECT_EQ(a.insert(3, 9), int64_t(ERR_INVALID_PARAMETER));
		EXPECT_EQ(a.get(2), 0);
		EXPECT_EQ(a.resize(-1), int64_t(ERR_INVALID_PARAMETER));
		const PackedInt32Array &ca = a;
		EXPECT_EQ(ca[7], 0);
	});
	EXPECT_NE(err.find("ERROR"), std::string::npos);
	EXPECT_EQ(a, (PackedInt32Array{ 1, 2 }));
}

TEST(PackedArray, StringArraySortsByCodePoint) {
	PackedStringArray a = { "b", String(U"é"), "a", "Z", "A", "" };
	a.sort();
	// The empty string comes first and é last. After the reversal the empty string sits at index
	// 5, where find must locate it.
	EXPECT_EQ(u8_list(a), (std::vector<std::string>{ "", "A", "Z", "a", "b", "\xc3\xa9" }));
	a.reverse();
	EXPECT_EQ(a[0], String(U"é"));
	EXPECT_TRUE(a.has("Z"));
	EXPECT_EQ(a.find(String()), 5);
}

TEST(PackedArray, FloatArraysStoreTheirOwnPrecision) {
	PackedFloat32Array f;
	f.push_back(0.1);
	// The argument is narrowed to float when stored, and get widens it again, so it returns
	// double(0.1f) and not 0.1.
	EXPECT_EQ(f[0], 0.1f);
	EXPECT_EQ(f.get(0), double(0.1f));
	// The searched value is narrowed too. Comparing the stored float with the double 0.1 would
	// find nothing.
	EXPECT_TRUE(f.has(0.1));

	PackedFloat64Array d = { 3.0, NAN, -1.0, 2.0 };
	// NaN compares false with everything, which breaks the ordering a sort needs, so it has to be
	// placed specially: here it goes last. find still uses plain equality, under which NaN doesn't
	// match even itself.
	d.sort();
	EXPECT_EQ(d[0], -1.0);
	EXPECT_EQ(d[2], 3.0);
	EXPECT_TRUE(std::isnan(d[3]));
	EXPECT_EQ(d.find(NAN), -1);
}

TEST(PackedArray, VectorAndColorArrays) {
	PackedVector2Array v2 = { Vector2(1, 2), Vector2(0, 5) };
	PackedVector2Array v2_copy = v2;
	v2.set(0, Vector2(3, 4));
	EXPECT_EQ(v2_copy[0].x, 1.0f);
	v2.sort();
	// Vectors sort by x first: (0, 5) comes before (3, 4) although its y is larger.
	EXPECT_EQ(v2[0].y, 5.0f);
	EXPECT_TRUE(v2.has(Vector2(3, 4)));

	PackedVector3Array v3;
	v3.push_back(Vector3(1, 2, 3));
	v3.resize(2);
	EXPECT_EQ(v3[1].z, 0.0f);
	EXPECT_EQ(v3.find(Vector3(1, 2, 3)), 0);

	PackedColorArray colors;
	colors.push_back(Color(1, 0, 0));
	PackedColorArray colors_copy = colors;
	// Changing one component through the writable pointer must separate the arrays first, so the
	// copy keeps its green at 0.
	colors.ptrw()[0].g = 1;
	EXPECT_EQ(colors_copy[0].g, 0.0f);
	EXPECT_EQ(colors[0].a, 1.0f);
}

// ---- PackedByteArray's bytes ----

TEST(PackedBytes, EncodeIsLittleEndian) {
	// A row encodes one value into eight zero bytes and lists the whole buffer afterwards, so a
	// write that is too wide or misplaced shows up.
	struct Case {
		const char *name;
		void (*encode)(PackedByteArray &);
		std::vector<int> bytes;
	};
	// The lowest byte comes first: -32000 is 0x8300 as 16 bits and is stored as 00 83. The float
	// 1.0 is 0x3F800000, so its 3F lands in the fourth byte.
	const Case cases[] = {
		{ "s16", [](PackedByteArray &a) { a.encode_s16(0, -32000); }, { 0x00, 0x83, 0, 0, 0, 0, 0, 0 } },
		{ "u16", [](PackedByteArray &a) { a.encode_u16(2, 0xBEEF); }, { 0, 0, 0xEF, 0xBE, 0, 0, 0, 0 } },
		{ "s8", [](PackedByteArray &a) { a.encode_s8(7, -1); }, { 0, 0, 0, 0, 0, 0, 0, 0xFF } },
		{ "u32", [](PackedByteArray &a) { a.encode_u32(0, 0x12345678); }, { 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0 } },
		{ "s32", [](PackedByteArray &a) { a.encode_s32(4, -2); }, { 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF } },
		{ "float", [](PackedByteArray &a) { a.encode_float(0, 1.0); }, { 0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0 } },
		{ "double", [](PackedByteArray &a) { a.encode_double(0, 1.0); }, { 0, 0, 0, 0, 0, 0, 0xF0, 0x3F } },
		{ "u64", [](PackedByteArray &a) { a.encode_u64(0, 0x0102030405060708); }, { 8, 7, 6, 5, 4, 3, 2, 1 } },
	};
	for (const Case &c : cases) {
		PackedByteArray a = zero_bytes(8);
		c.encode(a);
		EXPECT_EQ(bytes_of(a), c.bytes) << c.name;
	}
}

TEST(PackedBytes, DecodeReadsBack) {
	// The same bytes are read at several widths: 00 83 as 16 bits, and the last four as the float
	// 1.0.
	PackedByteArray a = { 0x00, 0x83, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F };
	EXPECT_EQ(a.decode_s16(0), -32000);
	EXPECT_EQ(a.decode_u16(0), 0x8300);
	EXPECT_EQ(a.decode_s16(2), -1);
	EXPECT_EQ(a.decode_u16(2), 0xFFFF);
	EXPECT_EQ(a.decode_u8(1), 0x83);
	// 0x83 is 131 unsigned and 131 - 256 = -125 signed.
	EXPECT_EQ(a.decode_s8(1), -125);
	EXPECT_EQ(a.decode_float(4), 1.0);
	// The unsigned read stays positive in the 64-bit result. decode_s32 reads the same four bytes
	// as -32000.
	EXPECT_EQ(a.decode_u32(0), int64_t(0xFFFF8300u));
	EXPECT_EQ(a.decode_s32(0), -32000);

	PackedByteArray b = zero_bytes(16);
	b.encode_double(8, -2.5);
	b.encode_s64(0, INT64_MIN);
	EXPECT_EQ(b.decode_double(8), -2.5);
	EXPECT_EQ(b.decode_s64(0), INT64_MIN);
	// Overwrites bytes 4 to 7, the upper half of the s64 stored at 0. Its lower half was zero and
	// must stay so, as must the double at 8.
	b.encode_float(4, 0.1);
	EXPECT_EQ(b.decode_float(4), double(0.1f));
	EXPECT_EQ(b.decode_u32(0), 0);
	EXPECT_EQ(b.decode_double(8), -2.5);
}

TEST(PackedBytes, OutOfRangeOffsetsChangeNothing) {
	PackedByteArray a = zero_bytes(4);
	PackedByteArray before = a;
	// A value must fit completely: two bytes at offset 3 or four at offset 1 would run past the
	// four-byte array. No part of it is written then, and reads at such offsets give 0.
	std::string err = string_stderr_of([&] {
		a.encode_s16(3, 1);
		a.encode_u32(1, 1);
		a.encode_double(0, 1.0);
		a.encode_u8(-1, 1);
		a.encode_u8(4, 1);
		EXPECT_EQ(a.decode_s16(3), 0);
		EXPECT_EQ(a.decode_u32(-1), 0);
		EXPECT_EQ(a.decode_double(0), 0.0);
		EXPECT_EQ(PackedByteArray().decode_u8(0), 0);
	});
	EXPECT_NE(err.find("ERROR"), std::string::npos);
	EXPECT_EQ(a, before);
	// Offset 0 is the only place where four bytes fit exactly, and it must be accepted.
	a.encode_u32(0, 0xFFFFFFFF);
	EXPECT_EQ(a.decode_u32(0), int64_t(0xFFFFFFFFu));
}

TEST(PackedBytes, HexAndText) {
	EXPECT_EQ((PackedByteArray{ 0x00, 0xab, 0x10, 0xff }).hex_encode(), String("00ab10ff"));
	EXPECT_EQ(PackedByteArray().hex_encode(), String());

	// The zero byte ends the text in both readers, so "y" is dropped. As UTF-8 the first three
	// bytes are one character, while get_string_from_ascii turns each into its own code point.
	PackedByteArray utf8 = { 0xe4, 0xb8, 0xad, 'x', 0, 'y' };
	EXPECT_EQ(utf8.get_string_from_utf8(), String(U"中x"));
	EXPECT_EQ(utf8.get_string_from_ascii(), String(U"\u00e4\u00b8\u00adx"));
	EXPECT_EQ(PackedByteArray().get_string_from_utf8(), String());
	// The UTF-16 and UTF-32 buffers must be read back by the matching function, since a byte array
	// carries no note of its encoding.
	EXPECT_EQ(String(U"a中").to_utf16_buffer().get_string_from_utf16(), String(U"a中"));
	EXPECT_EQ(String(U"a\U0001F600").to_utf32_buffer().get_string_from_utf32(), String(U"a\U0001F600"));
}
