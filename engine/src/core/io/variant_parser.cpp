/*
 * Turns engine values into text and text back into values, and walks scene-like and config-like
 * files entry by entry. Reading works in layers: single characters feed the tokenizer, tokens feed
 * the value parser, and that recurses through arrays, dictionaries and named constructors. Those
 * steps share one reader state, made of the position, the line count and the nesting depth, so
 * each step must leave the position just past what it consumed. Failures travel up as false with a
 * line and message filled in. Writing is a separate recursion that appends to one string, and its
 * constructor names and number order have to agree with what the parser accepts.
 */
#include "core/io/variant_parser.hpp"

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/error_macros.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

using namespace godot;

namespace standin {

namespace {

// Deeper nesting than this is refused, so hostile text cannot exhaust the stack.
constexpr int MAX_DEPTH = 256;

// Encodes one code point in one to four bytes, six payload bits per continuation byte. For example
// 0x20AC takes the three-byte branch and gives E2 82 AC. The caller must have joined surrogate
// pairs and checked the upper limit of 0x10FFFF already, since neither is tested here.
void append_utf8(std::string &r_out, uint32_t p_code) {
	if (p_code < 0x80) {
		r_out += char(p_code);
	} else if (p_code < 0x800) {
		r_out += char(0xC0 | (p_code >> 6));
		r_out += char(0x80 | (p_code & 0x3F));
	} else if (p_code < 0x10000) {
		r_out += char(0xE0 | (p_code >> 12));
		r_out += char(0x80 | ((p_code >> 6) & 0x3F));
		r_out += char(0x80 | (p_code & 0x3F));
	} else {
		r_out += char(0xF0 | (p_code >> 18));
		r_out += char(0x80 | ((p_code >> 12) & 0x3F));
		r_out += char(0x80 | ((p_code >> 6) & 0x3F));
		r_out += char(0x80 | (p_code & 0x3F));
	}
}

// Gives -1 for anything that is not a hex digit. The end-of-text marker -1 falls into that case
// too, so callers can pass in a character without testing for the end first.
int variant_parser_hex_value(int p_char) {
	if (p_char >= '0' && p_char <= '9') {
		return p_char - '0';
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return p_char - 'a' + 10;
	}
	if (p_char >= 'A' && p_char <= 'F') {
		return p_char - 'A' + 10;
	}
	return -1;
}

// ASCII letters and underscore only. The end marker -1 and bytes of multi-byte characters are
// refused, which is what stops the identifier loop in _get_token at the end of the text.
bool is_identifier_start(int p_char) {
	return (p_char >= 'a' && p_char <= 'z') || (p_char >= 'A' && p_char <= 'Z') || p_char == '_';
}

// Digits count only after the first character, so Vector2 is one identifier while a leading digit
// starts a number.
bool is_identifier_char(int p_char) {
	return is_identifier_start(p_char) || (p_char >= '0' && p_char <= '9');
}

std::string variant_parser_to_utf8(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// Integer components from text numbers, clamped instead of overflowing.
int32_t to_int32(const Variant &p_number) {
	// Integers are clamped without passing through double. Anything else is converted as a double:
	// NaN becomes 0, fractions are cut toward zero, and 1e10 ends up as 2147483647.
	if (p_number.get_type() == Variant::INT) {
		int64_t v = int64_t(p_number);
		return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
	}
	double d = double(p_number);
	if (std::isnan(d)) {
		return 0;
	}
	// The clamp has to come before the cast, because casting an out-of-range double to an integer
	// is undefined. Both 32-bit limits are exact in a double, so the clamped value always fits.
	d = std::clamp(d, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max()));
	return int32_t(d);
}

int64_t to_int64(const Variant &p_number) {
	// Integers are returned untouched, because a double cannot hold every 64-bit integer:
	// 9007199254740993 would come back as 9007199254740992.
	if (p_number.get_type() == Variant::INT) {
		return int64_t(p_number);
	}
	double d = double(p_number);
	if (std::isnan(d)) {
		return 0;
	}
	// 2^63 is exactly representable; anything at or above it saturates.
	if (d >= 9223372036854775808.0) {
		return std::numeric_limits<int64_t>::max();
	}
	// The lower limit, -2^63, is itself a valid int64, so the test is strict here while the upper
	// one includes equality.
	if (d < -9223372036854775808.0) {
		return std::numeric_limits<int64_t>::min();
	}
	return int64_t(d);
}

// Out-of-range doubles become infinities rather than undefined conversions.
real_t to_real(const Variant &p_number) {
	// NaN fails both comparisons below and passes through as NaN. With a single-precision real_t,
	// 1e39 becomes infinity.
	double d = double(p_number);
	if (d > double(std::numeric_limits<real_t>::max())) {
		return std::numeric_limits<real_t>::infinity();
	}
	if (d < -double(std::numeric_limits<real_t>::max())) {
		return -std::numeric_limits<real_t>::infinity();
	}
	return real_t(d);
}

} // namespace

std::string ParseError::text() const {
	return "line " + std::to_string(line) + ": " + message;
}

// Separates a field that is present but null from one that is missing, which get() with a null
// default cannot do.
bool TextTag::has(const std::string &p_field) const {
	for (const auto &field : fields) {
		if (field.first == p_field) {
			return true;
		}
	}
	return false;
}

// Searches in text order, so when a tag repeats a field the first one wins. The default is used
// only when the field is missing, not when its value is null.
Variant TextTag::get(const std::string &p_field, const Variant &p_default) const {
	for (const auto &field : fields) {
		if (field.first == p_field) {
			return field.second;
		}
	}
	return p_default;
}

// Takes its own copy of the text, so the caller's string need not outlive the reader. The resolver
// may be empty; that only matters once a SubResource, ExtResource or Resource value is met, which
// then fails.
VariantTextReader::VariantTextReader(std::string p_text, ResourceResolver p_resolver)
		: _text(std::move(p_text)), _resolver(std::move(p_resolver)) {
	// A byte order mark at the start is not part of the text.
	if (_text.size() >= 3 && uint8_t(_text[0]) == 0xEF && uint8_t(_text[1]) == 0xBB && uint8_t(_text[2]) == 0xBF) {
		_pos = 3;
	}
}

// Looks ahead without moving. Bytes are returned as 0 to 255, so a byte above 0x7F can never be
// mistaken for the end marker -1.
int VariantTextReader::_peek_char(size_t p_ahead) const {
	if (_pos + p_ahead >= _text.size()) {
		return -1;
	}
	return uint8_t(_text[_pos + p_ahead]);
}

// Consumes one byte and is the place where newlines are counted. Code that advanced _pos on its
// own past a newline would make later error lines wrong.
int VariantTextReader::_get_char() {
	if (_pos >= _text.size()) {
		return -1;
	}
	int c = uint8_t(_text[_pos++]);
	if (c == '\n') {
		_line++;
	}
	return c;
}

void VariantTextReader::_skip_to_line_end() {
	while (true) {
		int c = _get_char();
		if (c == -1 || c == '\n') {
			return;
		}
	}
}

// Skips what may stand between tokens. Only ';' opens a comment here, since '#' begins a colour
// inside a value; next_entry treats '#' differently at the start of an entry.
void VariantTextReader::_skip_space_and_comments() {
	while (true) {
		int c = _peek_char();
		if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
			_get_char();
		} else if (c == ';') {
			_skip_to_line_end();
		} else {
			return;
		}
	}
}

// Always returns false, so callers can write "return _fail(...)". The line recorded is where
// reading stopped, which for an unterminated string is the end of the text and not the opening
// quote.
bool VariantTextReader::_fail(ParseError &r_error, const std::string &p_message) const {
	r_error.line = _line;
	r_error.message = p_message;
	return false;
}

// Moves past trailing spaces and comments before testing, so text with nothing but those left
// counts as finished.
bool VariantTextReader::at_end() {
	_skip_space_and_comments();
	return _pos >= _text.size();
}

// Reads up to the closing quote; the caller has already consumed the opening one. Raw newlines are
// part of the string. Text is gathered as UTF-8 bytes and decoded once at the end, so a character
// spread over several bytes is never split.
bool VariantTextReader::_read_string_body(String &r_string, ParseError &r_error) {
	std::string bytes;
	// Holds the first half of an escaped surrogate pair until the second half arrives. While it is
	// set, only another escape giving the low half is accepted; a plain character, another kind of
	// escape or the closing quote is an error.
	uint32_t pending_high = 0;
	while (true) {
		int c = _get_char();
		if (c == -1) {
			return _fail(r_error, "unterminated string");
		}
		if (c == '"') {
			break;
		}
		if (c != '\\') {
			if (pending_high) {
				return _fail(r_error, "unpaired surrogate in string escape");
			}
			bytes += char(c);
			continue;
		}
		int e = _get_char();
		if (e == -1) {
			return _fail(r_error, "unterminated string");
		}
		uint32_t code = 0;
		switch (e) {
			case 'b':
				code = '\b';
				break;
			case 't':
				code = '\t';
				break;
			case 'n':
				code = '\n';
				break;
			case 'f':
				code = '\f';
				break;
			case 'r':
				code = '\r';
				break;
			case 'u':
			case 'U': {
				int digits = e == 'u' ? 4 : 6;
				for (int i = 0; i < digits; i++) {
					int h = variant_parser_hex_value(_get_char());
					if (h < 0) {
						return _fail(r_error, "malformed hexadecimal escape in string");
					}
					code = (code << 4) | uint32_t(h);
				}
				// Only the six-digit form can reach this, as four digits stop at 0xFFFF.
				if (code > 0x10FFFF) {
					return _fail(r_error, "escaped character out of range in string");
				}
			} break;
			default:
				// \" \\ \' and any other escaped character stand for themselves.
				code = uint32_t(e);
				break;
		}
		if (code >= 0xD800 && code <= 0xDBFF) {
			if (pending_high) {
				return _fail(r_error, "unpaired surrogate in string escape");
			}
			pending_high = code;
			continue;
		}
		if (code >= 0xDC00 && code <= 0xDFFF) {
			if (!pending_high) {
				return _fail(r_error, "unpaired surrogate in string escape");
			}
			code = 0x10000 + ((pending_high - 0xD800) << 10) + (code - 0xDC00);
			pending_high = 0;
		} else if (pending_high) {
			return _fail(r_error, "unpaired surrogate in string escape");
		}
		// A backslash before a non-ASCII character leaves its first UTF-8 byte in e. That byte is
		// copied as it is, and the following bytes arrive through the normal path; encoding it
		// again would break the character.
		if (e < 0x80 || e == 'u' || e == 'U') {
			append_utf8(bytes, code);
		} else {
			bytes += char(e);
		}
	}
	if (pending_high) {
		return _fail(r_error, "unpaired surrogate in string escape");
	}
	r_string = String::utf8(bytes.data(), int64_t(bytes.size()));
	return true;
}

// Picks the kind of token from its first character and leaves the position just after it. Reaching
// the end of the text is a success with TK_EOF, so callers must handle that type themselves. False
// means a malformed string, colour or number, or a character that starts no token.
bool VariantTextReader::_get_token(Token &r_token, ParseError &r_error) {
	_skip_space_and_comments();
	r_token = Token();
	int c = _peek_char();
	switch (c) {
		case -1:
			r_token.type = TK_EOF;
			return true;
		case '{':
			_get_char();
			r_token.type = TK_CURLY_OPEN;
			return true;
		case '}':
			_get_char();
			r_token.type = TK_CURLY_CLOSE;
			return true;
		case '[':
			_get_char();
			r_token.type = TK_BRACKET_OPEN;
			return true;
		case ']':
			_get_char();
			r_token.type = TK_BRACKET_CLOSE;
			return true;
		case '(':
			_get_char();
			r_token.type = TK_PARENTHESIS_OPEN;
			return true;
		case ')':
			_get_char();
			r_token.type = TK_PARENTHESIS_CLOSE;
			return true;
		case ':':
			_get_char();
			r_token.type = TK_COLON;
			return true;
		case ',':
			_get_char();
			r_token.type = TK_COMMA;
			return true;
		case '=':
			_get_char();
			r_token.type = TK_EQUAL;
			return true;
		case '"':
			_get_char();
			r_token.type = TK_STRING;
			return _read_string_body(r_token.string, r_error);
		case '&':
		case '^': {
			_get_char();
			// The quote must follow at once. Even a space between the '&' or '^' and the string is
			// an error.
			if (_peek_char() != '"') {
				return _fail(r_error, std::string("expected a string after '") + char(c) + "'");
			}
			_get_char();
			r_token.type = c == '&' ? TK_STRING_NAME : TK_NODE_PATH;
			return _read_string_body(r_token.string, r_error);
		}
		case '#': {
			_get_char();
			std::string digits;
			// Takes every hex digit in a row before checking the length, so five digits are
			// refused instead of being read as a four-digit colour with one left over.
			while (variant_parser_hex_value(_peek_char()) >= 0) {
				digits += char(_get_char());
			}
			if (digits.size() != 3 && digits.size() != 4 && digits.size() != 6 && digits.size() != 8) {
				return _fail(r_error, "malformed colour '#" + digits + "'");
			}
			// Alpha starts at 1 and stays so for the three- and six-digit forms, which set only
			// the first three channels.
			float ch[4] = { 1, 1, 1, 1 };
			bool short_form = digits.size() <= 4;
			for (size_t i = 0; i < (short_form ? digits.size() : digits.size() / 2); i++) {
				// Multiplying by 17 repeats a digit, so f gives 255 and 8 gives 136, the same as
				// 88 written in full. #f80 therefore equals #ff8800.
				int v = short_form ? variant_parser_hex_value(digits[i]) * 17 : variant_parser_hex_value(digits[2 * i]) * 16 + variant_parser_hex_value(digits[2 * i + 1]);
				ch[i] = float(v) / 255.0f;
			}
			r_token.type = TK_COLOR;
			r_token.value = Color(ch[0], ch[1], ch[2], ch[3]);
			return true;
		}
		default:
			break;
	}

	// A sign is taken as the start of a number even with no digit behind it and fails later as
	// malformed. A dot counts only when a digit follows, so .5 is a number.
	if (c == '-' || c == '+' || (c >= '0' && c <= '9') || (c == '.' && _peek_char(1) >= '0' && _peek_char(1) <= '9')) {
		std::string number;
		number += char(_get_char());
		bool is_float = number == ".";
		// Collects anything that looks like part of a number without checking the order. 1.2.3 is
		// gathered whole and then refused below because the conversion does not reach its end.
		while (true) {
			int n = _peek_char();
			if (n >= '0' && n <= '9') {
				number += char(_get_char());
			} else if (n == '.') {
				is_float = true;
				number += char(_get_char());
			} else if (n == 'e' || n == 'E') {
				is_float = true;
				number += char(_get_char());
				if (_peek_char() == '-' || _peek_char() == '+') {
					number += char(_get_char());
				}
			} else {
				break;
			}
		}
		const char *begin = number.c_str();
		const char *end = begin + number.size();
		// std::from_chars accepts a leading minus but not a plus, so the plus is stepped over.
		if (*begin == '+') {
			begin++;
		}
		r_token.type = TK_NUMBER;
		// The spelling is kept next to the value because numbered resource ids are taken from the
		// text, not from the converted number.
		r_token.text = number;
		// A dot or exponent decides the type: 1 becomes an integer, 1.0 and 1e3 become floats.
		// format_float relies on this to keep floats as floats.
		if (is_float) {
			double value = 0;
			auto result = std::from_chars(begin, end, value);
			// Checking that the conversion used all of the text matters here too: 1e999 is
			// accepted as infinity, while 1e999.5 goes on to the malformed branch.
			if (result.ec == std::errc::result_out_of_range && result.ptr == end) {
				// As the engine reads it: too large is infinite, too small is zero.
				value = std::strtod(number.c_str(), nullptr);
			} else if (result.ec != std::errc() || result.ptr != end) {
				return _fail(r_error, "malformed number '" + number + "'");
			}
			r_token.value = value;
		} else {
			int64_t value = 0;
			auto result = std::from_chars(begin, end, value);
			// Integers do not saturate or turn into floats. 9223372036854775808, one past the
			// largest int64, is an error.
			if (result.ec == std::errc::result_out_of_range) {
				return _fail(r_error, "integer out of range '" + number + "'");
			}
			if (result.ec != std::errc() || result.ptr != end) {
				return _fail(r_error, "malformed number '" + number + "'");
			}
			r_token.value = value;
		}
		return true;
	}

	if (is_identifier_start(c)) {
		std::string id;
		while (is_identifier_char(_peek_char())) {
			id += char(_get_char());
		}
		r_token.type = TK_IDENTIFIER;
		r_token.text = id;
		return true;
	}

	char shown[16];
	// Printable ASCII is shown as itself and other bytes as hex, so the message stays readable
	// when the text holds control or non-ASCII bytes.
	if (c >= 32 && c < 127) {
		snprintf(shown, sizeof(shown), "'%c'", char(c));
	} else {
		snprintf(shown, sizeof(shown), "0x%02x", unsigned(c));
	}
	return _fail(r_error, std::string("unexpected character ") + shown);
}

// Reads one value from the current position and leaves the rest of the text alone. Use at_end()
// afterwards when nothing else may follow.
bool VariantTextReader::read_value(Variant &r_value, ParseError &r_error) {
	Token token;
	if (!_get_token(token, r_error)) {
		return false;
	}
	return _parse_value(token, r_value, r_error);
}

// Counts nesting around the real work. Every nested value comes through here, whether in an array,
// a dictionary or an object property, so one counter covers any mix of them.
bool VariantTextReader::_parse_value(const Token &p_token, Variant &r_value, ParseError &r_error) {
	if (_depth >= MAX_DEPTH) {
		return _fail(r_error, "values nested too deeply");
	}
	_depth++;
	bool ok = _parse_value_inner(p_token, r_value, r_error);
	// Reached on failure as well, because the inner call hands back its result instead of leaving
	// early. The depth therefore returns to its earlier value in both cases.
	_depth--;
	return ok;
}

// Works on a token that has already been read, since array and dictionary loops must look at it
// first to spot a closing bracket.
bool VariantTextReader::_parse_value_inner(const Token &p_token, Variant &r_value, ParseError &r_error) {
	switch (p_token.type) {
		case TK_CURLY_OPEN: {
			Dictionary d;
			if (!_parse_dictionary(d, r_error)) {
				return false;
			}
			r_value = d;
			return true;
		}
		case TK_BRACKET_OPEN: {
			Array a;
			if (!_parse_array(a, r_error)) {
				return false;
			}
			r_value = a;
			return true;
		}
		case TK_STRING:
			r_value = p_token.string;
			return true;
		case TK_STRING_NAME:
			r_value = StringName(p_token.string);
			return true;
		case TK_NODE_PATH:
			r_value = NodePath(p_token.string);
			return true;
		case TK_NUMBER:
		case TK_COLOR:
			r_value = p_token.value;
			return true;
		// The literal words are tested first; every other identifier is taken as the name of a
		// constructor, and a misspelt literal such as "ture" ends there as an unknown identifier.
		case TK_IDENTIFIER: {
			const std::string &id = p_token.text;
			if (id == "true") {
				r_value = true;
			} else if (id == "false") {
				r_value = false;
			} else if (id == "null" || id == "nil") {
				r_value = Variant();
			} else if (id == "inf") {
				r_value = std::numeric_limits<double>::infinity();
			} else if (id == "inf_neg") {
				r_value = -std::numeric_limits<double>::infinity();
			} else if (id == "nan") {
				r_value = std::numeric_limits<double>::quiet_NaN();
			} else {
				return _parse_constructor(id, r_value, r_error);
			}
			return true;
		}
		case TK_EOF:
			return _fail(r_error, "expected a value, found the end of the text");
		// Covers punctuation where a value should be, which is how a doubled comma as in [1,,2] is
		// caught.
		default:
			return _fail(r_error, "expected a value");
	}
}

// Starts after the opening bracket and consumes the closing one. The closing bracket is tested
// before the comma state, so [1, 2,] is accepted and gives two elements.
bool VariantTextReader::_parse_array(Array &r_array, ParseError &r_error) {
	bool need_comma = false;
	while (true) {
		Token token;
		if (!_get_token(token, r_error)) {
			return false;
		}
		if (token.type == TK_BRACKET_CLOSE) {
			break;
		}
		if (token.type == TK_EOF) {
			return _fail(r_error, "unterminated array");
		}
		// After an element only a comma or the closing bracket may come. The comma clears the flag
		// and the next pass reads the element.
		if (need_comma) {
			if (token.type != TK_COMMA) {
				return _fail(r_error, "expected ',' or ']' in array");
			}
			need_comma = false;
			continue;
		}
		Variant value;
		if (!_parse_value(token, value, r_error)) {
			return false;
		}
		r_array.push_back(value);
		need_comma = true;
	}
	return true;
}

// Follows the same comma rule as _parse_array, including an allowed trailing comma. Keys may be
// any value, not only strings.
bool VariantTextReader::_parse_dictionary(Dictionary &r_dictionary, ParseError &r_error) {
	bool need_comma = false;
	while (true) {
		Token token;
		if (!_get_token(token, r_error)) {
			return false;
		}
		if (token.type == TK_CURLY_CLOSE) {
			break;
		}
		if (token.type == TK_EOF) {
			return _fail(r_error, "unterminated dictionary");
		}
		if (need_comma) {
			if (token.type != TK_COMMA) {
				return _fail(r_error, "expected ',' or '}' in dictionary");
			}
			need_comma = false;
			continue;
		}
		Variant key;
		if (!_parse_value(token, key, r_error)) {
			return false;
		}
		Token colon;
		if (!_get_token(colon, r_error)) {
			return false;
		}
		if (colon.type != TK_COLON) {
			return _fail(r_error, "expected ':' after a dictionary key");
		}
		Variant value;
		if (!read_value(value, r_error)) {
			return false;
		}
		// Assigning by key means a repeated key keeps the last value in the text and raises no
		// error.
		r_dictionary[key] = value;
		need_comma = true;
	}
	return true;
}

// Collects a parenthesised list of plain numbers for the constructors; checking how many there are
// is left to the caller. The numbers stay as Variants, so large integers reach to_int64 without a
// detour through double.
bool VariantTextReader::_parse_construct(const std::string &p_type, std::vector<Variant> &r_numbers, ParseError &r_error) {
	Token token;
	if (!_get_token(token, r_error)) {
		return false;
	}
	if (token.type != TK_PARENTHESIS_OPEN) {
		return _fail(r_error, "expected '(' after " + p_type);
	}
	bool first = true;
	while (true) {
		if (!_get_token(token, r_error)) {
			return false;
		}
		// An empty list is allowed, but a trailing comma is not: after "1, 2," the closing
		// parenthesis meets the number check below and fails.
		if (first && token.type == TK_PARENTHESIS_CLOSE) {
			break;
		}
		first = false;
		if (token.type == TK_NUMBER) {
			r_numbers.push_back(token.value);
		} else if (token.type == TK_IDENTIFIER && token.text == "inf") {
			r_numbers.push_back(std::numeric_limits<double>::infinity());
		} else if (token.type == TK_IDENTIFIER && token.text == "inf_neg") {
			r_numbers.push_back(-std::numeric_limits<double>::infinity());
		} else if (token.type == TK_IDENTIFIER && token.text == "nan") {
			r_numbers.push_back(std::numeric_limits<double>::quiet_NaN());
		} else {
			return _fail(r_error, "expected a number in " + p_type + "()");
		}
		if (!_get_token(token, r_error)) {
			return false;
		}
		if (token.type == TK_PARENTHESIS_CLOSE) {
			break;
		}
		if (token.type != TK_COMMA) {
			return _fail(r_error, "expected ',' or ')' in " + p_type + "()");
		}
	}
	return true;
}

// The string counterpart of _parse_construct, with the same rules on commas and empty lists. Only
// plain quoted strings are taken; the '&' and '^' forms are refused.
bool VariantTextReader::_parse_construct_strings(const std::string &p_type, std::vector<String> &r_strings, ParseError &r_error) {
	Token token;
	if (!_get_token(token, r_error)) {
		return false;
	}
	if (token.type != TK_PARENTHESIS_OPEN) {
		return _fail(r_error, "expected '(' after " + p_type);
	}
	bool first = true;
	while (true) {
		if (!_get_token(token, r_error)) {
			return false;
		}
		if (first && token.type == TK_PARENTHESIS_CLOSE) {
			break;
		}
		first = false;
		if (token.type == TK_STRING) {
			// The string arrives with its escapes already decoded by _read_string_body.
			r_strings.push_back(token.string);
		} else if (token.type == TK_NUMBER && p_type.find("Resource") != std::string::npos) {
			// Older scenes number their resources: ExtResource(1).
			r_strings.push_back(String(token.text.c_str()));
		} else {
			return _fail(r_error, "expected a string in " + p_type + "()");
		}
		if (!_get_token(token, r_error)) {
			return false;
		}
		if (token.type == TK_PARENTHESIS_CLOSE) {
			break;
		}
		if (token.type != TK_COMMA) {
			return _fail(r_error, "expected ',' or ')' in " + p_type + "()");
		}
	}
	return true;
}

// Builds the value for a named type. Only the name has been consumed on entry, so each branch
// reads its own brackets. The name is compared exactly, including case, and an unknown one is an
// error.
bool VariantTextReader::_parse_constructor(const std::string &p_type, Variant &r_value, ParseError &r_error) {
	struct Shape {
		const char *name;
		size_t count;
	};
	// Constructors made of a fixed count of numbers.
	static const Shape SHAPES[] = {
		{ "Vector2", 2 },
		{ "Vector2i", 2 },
		{ "Rect2", 4 },
		{ "Rect2i", 4 },
		{ "Vector3", 3 },
		{ "Vector3i", 3 },
		{ "Transform2D", 6 },
		{ "Vector4", 4 },
		{ "Vector4i", 4 },
		{ "Plane", 4 },
		{ "Quaternion", 4 },
		{ "AABB", 6 },
		{ "Basis", 9 },
		{ "Transform3D", 12 },
		{ "Projection", 16 },
	};
	// The table supplies only the expected count. A new entry also needs its own branch in the
	// chain below, because the last else builds a Projection from 16 numbers.
	for (const Shape &shape : SHAPES) {
		if (p_type != shape.name) {
			continue;
		}
		std::vector<Variant> n;
		if (!_parse_construct(p_type, n, r_error)) {
			return false;
		}
		// The count is checked before any component is read; the two lambdas below index the list
		// without a check of their own.
		if (n.size() != shape.count) {
			return _fail(r_error, p_type + "() takes " + std::to_string(shape.count) + " numbers, found " + std::to_string(n.size()));
		}
		// Float types go through to_real and integer types through to_int32, so Vector2i(1.9,
		// 1e10) gives 1 and 2147483647 instead of failing.
		auto r = [&](size_t i) { return to_real(n[i]); };
		auto ii = [&](size_t i) { return to_int32(n[i]); };
		if (p_type == "Vector2") {
			r_value = Vector2(r(0), r(1));
		} else if (p_type == "Vector2i") {
			r_value = Vector2i(ii(0), ii(1));
		} else if (p_type == "Rect2") {
			r_value = Rect2(r(0), r(1), r(2), r(3));
		} else if (p_type == "Rect2i") {
			r_value = Rect2i(ii(0), ii(1), ii(2), ii(3));
		} else if (p_type == "Vector3") {
			r_value = Vector3(r(0), r(1), r(2));
		} else if (p_type == "Vector3i") {
			r_value = Vector3i(ii(0), ii(1), ii(2));
		} else if (p_type == "Transform2D") {
			r_value = Transform2D(r(0), r(1), r(2), r(3), r(4), r(5));
		} else if (p_type == "Vector4") {
			r_value = Vector4(r(0), r(1), r(2), r(3));
		} else if (p_type == "Vector4i") {
			r_value = Vector4i(ii(0), ii(1), ii(2), ii(3));
		} else if (p_type == "Plane") {
			r_value = Plane(r(0), r(1), r(2), r(3));
		} else if (p_type == "Quaternion") {
			r_value = Quaternion(r(0), r(1), r(2), r(3));
		} else if (p_type == "AABB") {
			r_value = godot::AABB(Vector3(r(0), r(1), r(2)), Vector3(r(3), r(4), r(5)));
		} else if (p_type == "Basis") {
			r_value = Basis(r(0), r(1), r(2), r(3), r(4), r(5), r(6), r(7), r(8));
		} else if (p_type == "Transform3D") {
			r_value = Transform3D(r(0), r(1), r(2), r(3), r(4), r(5), r(6), r(7), r(8), r(9), r(10), r(11));
		} else {
			Projection p;
			for (int c = 0; c < 4; c++) {
				// Four numbers in a row fill one column: column 1 takes numbers 4 to 7.
				// write_value emits them in the same order.
				p.columns[c] = Vector4(r(4 * c), r(4 * c + 1), r(4 * c + 2), r(4 * c + 3));
			}
			r_value = p;
		}
		return true;
	}

	if (p_type == "Color") {
		std::vector<Variant> n;
		if (!_parse_construct(p_type, n, r_error)) {
			return false;
		}
		if (n.size() != 3 && n.size() != 4) {
			return _fail(r_error, "Color() takes 3 or 4 numbers, found " + std::to_string(n.size()));
		}
		// With three numbers the alpha is 1, which is fully opaque.
		r_value = Color(to_real(n[0]), to_real(n[1]), to_real(n[2]), n.size() == 4 ? to_real(n[3]) : 1.0f);
		return true;
	}

	if (p_type == "NodePath" || p_type == "StringName" || p_type == "String") {
		std::vector<String> s;
		if (!_parse_construct_strings(p_type, s, r_error)) {
			return false;
		}
		if (s.size() > 1) {
			return _fail(r_error, p_type + "() takes one string");
		}
		// Empty parentheses are accepted and give an empty value of the type.
		String text = s.empty() ? String() : s[0];
		if (p_type == "NodePath") {
			r_value = NodePath(text);
		} else if (p_type == "StringName") {
			r_value = StringName(text);
		} else {
			r_value = text;
		}
		return true;
	}

	if (p_type == "SubResource" || p_type == "ExtResource" || p_type == "Resource") {
		std::vector<String> s;
		if (!_parse_construct_strings(p_type, s, r_error)) {
			return false;
		}
		if (s.size() != 1) {
			return _fail(r_error, p_type + "() takes one id");
		}
		// Without a resolver an id has nothing to refer to, so the value is refused instead of
		// being read as null.
		if (!_resolver) {
			return _fail(r_error, p_type + "() is not allowed here");
		}
		std::string message;
		if (!_resolver(p_type, s[0], r_value, message)) {
			// The resolver may explain its failure. If it leaves the message empty, one naming the
			// type and id is made up here.
			return _fail(r_error, message.empty() ? p_type + "(\"" + variant_parser_to_utf8(s[0]) + "\") cannot be resolved" : message);
		}
		return true;
	}

	if (p_type == "RID" || p_type == "Callable" || p_type == "Signal") {
		// Run-time handles have no text form; the engine writes them empty.
		std::vector<Variant> n;
		// Arguments are still parsed to get past the closing parenthesis, so RID(5) is accepted
		// and its number dropped.
		if (!_parse_construct(p_type, n, r_error)) {
			return false;
		}
		if (p_type == "RID") {
			r_value = godot::RID();
		} else if (p_type == "Callable") {
			r_value = Callable();
		} else {
			r_value = Signal();
		}
		return true;
	}

	if (p_type == "Array") {
		// Typed arrays: Array[int]([1, 2]) or Array[ExtResource("1")]([...]); the element type is not kept.
		Token token;
		if (!_get_token(token, r_error)) {
			return false;
		}
		if (token.type != TK_BRACKET_OPEN) {
			return _fail(r_error, "expected '[' after Array");
		}
		if (!_get_token(token, r_error)) {
			return false;
		}
		if (token.type != TK_IDENTIFIER) {
			return _fail(r_error, "expected an element type in Array[]");
		}
		// Spaces are skipped by hand because the next step peeks at a raw character. Reading a
		// token here would consume the parenthesis that the nested constructor expects to find.
		_skip_space_and_comments();
		if (_peek_char() == '(') {
			// The element type's value is thrown away, but it is still parsed in full. An element
			// script that the resolver cannot find therefore makes the whole array fail.
			Variant ignored;
			if (!_parse_constructor(token.text, ignored, r_error)) {
				return false;
			}
		}
		if (!_get_token(token, r_error)) {
			return false;
		}
		if (token.type != TK_BRACKET_CLOSE) {
			return _fail(r_error, "expected ']' after the element type");
		}
		if (!_get_token(token, r_error)) {
			return false;
		}
		if (token.type != TK_PARENTHESIS_OPEN) {
			return _fail(r_error, "expected '(' after Array[...]");
		}
		if (!_get_token(token, r_error)) {
			return false;
		}
		if (token.type != TK_BRACKET_OPEN) {
			return _fail(r_error, "expected an array in Array[...]()");
		}
		Array a;
		// The opening bracket was consumed just above, as _parse_array requires. The elements are
		// not checked against the named type.
		if (!_parse_array(a, r_error)) {
			return false;
		}
		if (!_get_token(token, r_error)) {
			return false;
		}
		if (token.type != TK_PARENTHESIS_CLOSE) {
			return _fail(r_error, "expected ')' after the typed array");
		}
		r_value = a;
		return true;
	}

	if (p_type == "PackedStringArray") {
		std::vector<String> s;
		if (!_parse_construct_strings(p_type, s, r_error)) {
			return false;
		}
		PackedStringArray a;
		for (const String &e : s) {
			a.push_back(e);
		}
		r_value = a;
		return true;
	}

	// These types all hold a flat list of numbers and share one parse. The last else below handles
	// PackedColorArray, so a name added to this test needs a branch of its own before it.
	if (p_type == "PackedByteArray" || p_type == "PackedInt32Array" || p_type == "PackedInt64Array" || p_type == "PackedFloat32Array" || p_type == "PackedFloat64Array" || p_type == "PackedVector2Array" || p_type == "PackedVector3Array" || p_type == "PackedColorArray") {
		std::vector<Variant> n;
		if (!_parse_construct(p_type, n, r_error)) {
			return false;
		}
		if (p_type == "PackedByteArray") {
			PackedByteArray a;
			for (const Variant &v : n) {
				// Keeps the low eight bits instead of clamping, so 300 becomes 44 and -1 becomes
				// 255. The 32-bit array below clamps.
				a.push_back(uint8_t(to_int64(v) & 0xFF));
			}
			r_value = a;
			return true;
		}
		if (p_type == "PackedInt32Array") {
			PackedInt32Array a;
			for (const Variant &v : n) {
				a.push_back(to_int32(v));
			}
			r_value = a;
			return true;
		}
		if (p_type == "PackedInt64Array") {
			PackedInt64Array a;
			for (const Variant &v : n) {
				a.push_back(to_int64(v));
			}
			r_value = a;
			return true;
		}
		if (p_type == "PackedFloat32Array") {
			PackedFloat32Array a;
			for (const Variant &v : n) {
				a.push_back(to_real(v));
			}
			r_value = a;
		} else if (p_type == "PackedFloat64Array") {
			PackedFloat64Array a;
			for (const Variant &v : n) {
				a.push_back(double(v));
			}
			r_value = a;
		} else if (p_type == "PackedVector2Array") {
			// Vectors are stored as bare components, so the count must divide evenly or the loop
			// would read past the end. Zero numbers pass and give an empty array.
			if (n.size() % 2 != 0) {
				return _fail(r_error, "PackedVector2Array() needs pairs of numbers");
			}
			PackedVector2Array a;
			for (size_t i = 0; i < n.size(); i += 2) {
				a.push_back(Vector2(to_real(n[i]), to_real(n[i + 1])));
			}
			r_value = a;
		} else if (p_type == "PackedVector3Array") {
			if (n.size() % 3 != 0) {
				return _fail(r_error, "PackedVector3Array() needs triples of numbers");
			}
			PackedVector3Array a;
			for (size_t i = 0; i < n.size(); i += 3) {
				a.push_back(Vector3(to_real(n[i]), to_real(n[i + 1]), to_real(n[i + 2])));
			}
			r_value = a;
		} else {
			// Alpha is required for every colour here, unlike in Color(), because with three
			// numbers allowed the groups could not be told apart.
			if (n.size() % 4 != 0) {
				return _fail(r_error, "PackedColorArray() needs groups of four numbers");
			}
			PackedColorArray a;
			for (size_t i = 0; i < n.size(); i += 4) {
				a.push_back(Color(to_real(n[i]), to_real(n[i + 1]), to_real(n[i + 2]), to_real(n[i + 3])));
			}
			r_value = a;
		}
		return true;
	}

	if (p_type == "Object") {
		return _parse_object(r_value, r_error);
	}

	// These names get a message of their own so that they do not look like a misspelt identifier.
	if (p_type == "PackedVector4Array" || p_type == "Dictionary") {
		return _fail(r_error, p_type + "() values are not supported");
	}
	return _fail(r_error, "unknown identifier '" + p_type + "'");
}

bool VariantTextReader::_parse_object(Variant &r_value, ParseError &r_error) {
	// Object(ClassName, "property": value, ...), as the engine writes input events in project.godot.
	Token token;
	if (!_get_token(token, r_error)) {
		return false;
	}
	if (token.type != TK_PARENTHESIS_OPEN) {
		return _fail(r_error, "expected '(' after Object");
	}
	if (!_get_token(token, r_error)) {
		return false;
	}
	if (token.type != TK_IDENTIFIER) {
		return _fail(r_error, "expected a class name in Object()");
	}
	const std::string class_name = token.text;
	// Properties are gathered until the closing parenthesis and applied only afterwards, so a
	// syntax error in the middle is reported before any object has been created.
	std::vector<std::pair<String, Variant>> properties;
	while (true) {
		if (!_get_token(token, r_error)) {
			return false;
		}
		if (token.type == TK_PARENTHESIS_CLOSE) {
			break;
		}
		// A comma comes before each property, and the class name alone, as in Object(Name), is
		// enough. A trailing comma fails because a property name must follow it.
		if (token.type != TK_COMMA) {
			return _fail(r_error, "expected ',' or ')' in Object()");
		}
		if (!_get_token(token, r_error)) {
			return false;
		}
		if (token.type != TK_STRING) {
			return _fail(r_error, "expected a property name in Object()");
		}
		String property = token.string;
		if (!_get_token(token, r_error)) {
			return false;
		}
		if (token.type != TK_COLON) {
			return _fail(r_error, "expected ':' after a property name in Object()");
		}
		Variant value;
		if (!read_value(value, r_error)) {
			return false;
		}
		properties.emplace_back(property, value);
	}
	// A class the engine lacks loses this one value, not the rest of the text.
	const StringName name(String(class_name.c_str()));
	Object *object = ClassDB::can_instantiate(name) ? ClassDB::instantiate(name) : nullptr;
	if (!object) {
		ERR_PRINT(String("Cannot create an object of class '") + String(class_name.c_str()) + "' (line " + String::num_int64(_line) + ").");
		r_value = Variant();
		return true;
	}
	for (const auto &property : properties) {
		// A script named in the text is parsed like any other property but never set on the
		// object.
		if (property.first == String("script")) {
			continue;
		}
		object->set(StringName(property.first), property.second);
	}
	r_value = Variant(object);
	return true;
}

// Reads a header such as [node name="A" index=1] after its opening bracket. Fields are separated
// by space alone, and their values can be anything read_value accepts, including arrays and
// resources.
bool VariantTextReader::_parse_tag(TextTag &r_tag, ParseError &r_error) {
	r_tag = TextTag();
	// Taken before the first token is read, so the tag keeps the line of its bracket even when the
	// header runs over several lines.
	r_tag.line = _line;
	Token token;
	if (!_get_token(token, r_error)) {
		return false;
	}
	if (token.type != TK_IDENTIFIER) {
		return _fail(r_error, "expected a section name after '['");
	}
	r_tag.name = token.text;
	while (true) {
		if (!_get_token(token, r_error)) {
			return false;
		}
		if (token.type == TK_BRACKET_CLOSE) {
			return true;
		}
		// The end of the text lands here as well, which is what ends the loop for an unclosed
		// header.
		if (token.type != TK_IDENTIFIER) {
			return _fail(r_error, "expected a field name or ']' in [" + r_tag.name + "]");
		}
		std::string field = token.text;
		if (!_get_token(token, r_error)) {
			return false;
		}
		if (token.type != TK_EQUAL) {
			return _fail(r_error, "expected '=' after '" + field + "' in [" + r_tag.name + "]");
		}
		Variant value;
		if (!read_value(value, r_error)) {
			return false;
		}
		r_tag.fields.emplace_back(field, value);
	}
}

// Reads characters instead of tokens, because bare keys may hold characters such as '/' that
// _get_token refuses. Consumes the '=' and leaves the position at the value.
bool VariantTextReader::_parse_key(std::string &r_key, ParseError &r_error) {
	r_key.clear();
	if (_peek_char() == '"') {
		_get_char();
		String quoted;
		if (!_read_string_body(quoted, r_error)) {
			return false;
		}
		r_key = variant_parser_to_utf8(quoted);
		// After a quoted key only spaces and tabs may come before the '=', so the sign must be on
		// the same line as the closing quote.
		while (_peek_char() == ' ' || _peek_char() == '\t') {
			_get_char();
		}
		if (_peek_char() != '=') {
			return _fail(r_error, "expected '=' after the key \"" + r_key + "\"");
		}
		_get_char();
		return true;
	}
	while (true) {
		int c = _peek_char();
		// The newline is only peeked at, not consumed, so the error still carries the line of the
		// key and not the one after it.
		if (c == -1 || c == '\n') {
			std::string shown = r_key;
			while (!shown.empty() && (shown.back() == ' ' || shown.back() == '\t' || shown.back() == '\r')) {
				shown.pop_back();
			}
			return _fail(r_error, "expected '=' after '" + shown + "'");
		}
		_get_char();
		if (c == '=') {
			break;
		}
		r_key += char(c);
	}
	// Spaces before the '=' are dropped while those inside the key stay: "my key  = 1" gives "my
	// key".
	while (!r_key.empty() && (r_key.back() == ' ' || r_key.back() == '\t' || r_key.back() == '\r')) {
		r_key.pop_back();
	}
	if (r_key.empty()) {
		return _fail(r_error, "missing key before '='");
	}
	return true;
}

// Returns the next header, assignment or end of the text. Only the outputs that belong to the
// returned type are filled in: r_tag for a header, r_key and r_value for an assignment. Call it
// repeatedly until ENTRY_END, which is a success and not an error.
bool VariantTextReader::next_entry(EntryType &r_type, TextTag &r_tag, std::string &r_key, Variant &r_value, ParseError &r_error) {
	while (true) {
		int c = _peek_char();
		if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
			_get_char();
			continue;
		}
		// A '#' is a comment only here, where an entry would start. This is why the loop does its
		// own skipping and does not use _skip_space_and_comments.
		if (c == ';' || c == '#') {
			_skip_to_line_end();
			continue;
		}
		if (c == -1) {
			r_type = ENTRY_END;
			return true;
		}
		if (c == '[') {
			_get_char();
			r_type = ENTRY_TAG;
			return _parse_tag(r_tag, r_error);
		}
		r_type = ENTRY_ASSIGN;
		if (!_parse_key(r_key, r_error)) {
			return false;
		}
		return read_value(r_value, r_error);
	}
}

// A looser walk for config text. Headers are returned as raw text instead of a name with fields,
// and '#' does not start a comment. Text that never reaches an '=' before the end is dropped
// without an error.
bool VariantTextReader::next_config_entry(EntryType &r_type, std::string &r_name, Variant &r_value, ParseError &r_error) {
	std::string what;
	while (true) {
		const int c = _get_char();
		if (c == -1) {
			r_type = ENTRY_END;
			return true;
		}
		if (c == ';') {
			_skip_to_line_end();
			continue;
		}
		// A '[' opens a header only when no key text has been gathered; later in a key it is an
		// ordinary character.
		if (c == '[' && what.empty()) {
			bool escaping = false;
			while (true) {
				const int t = _get_char();
				if (t == -1) {
					return _fail(r_error, "unexpected end of the text inside a section header");
				}
				// A backslash keeps the following ']' from closing the header. The backslash
				// itself stays in the name, so [a\]b] gives a\]b.
				if (t == ']' && !escaping) {
					break;
				}
				escaping = t == '\\';
				what += char(t);
			}
			r_type = ENTRY_TAG;
			r_name = what;
			return true;
		}
		// Spaces, tabs and newlines are dropped wherever they occur in a bare key, so "my key=1"
		// is read as "mykey". A key that needs spaces has to be quoted.
		if (c <= 32) {
			continue;
		}
		if (c == '"') {
			String quoted;
			if (!_read_string_body(quoted, r_error)) {
				return false;
			}
			// A quoted key replaces whatever was gathered before it instead of being added to it.
			what = variant_parser_to_utf8(quoted);
		} else if (c != '=') {
			what += char(c);
		} else {
			r_type = ENTRY_ASSIGN;
			r_name = what;
			return read_value(r_value, r_error);
		}
	}
}

// Reads text that must hold exactly one value. The result is built in a local first, so r_value
// keeps its old content on any failure. r_error may be null when the caller does not need the
// reason.
bool parse_variant(const std::string &p_text, Variant &r_value, ParseError *r_error, const ResourceResolver &p_resolver) {
	VariantTextReader reader(p_text, p_resolver);
	ParseError error;
	Variant value;
	if (!reader.read_value(value, error)) {
		if (r_error) {
			*r_error = error;
		}
		return false;
	}
	// Spaces and comments may follow the value, but "1 2" is refused.
	if (!reader.at_end()) {
		if (r_error) {
			r_error->line = reader.get_line();
			r_error->message = "unexpected text after the value";
		}
		return false;
	}
	r_value = value;
	return true;
}

// Writing.

std::string format_real(double p_value) {
	// Negative zero equals 0.0, so both signs end up in this branch.
	if (p_value == 0.0) {
		// Never "-0": a sign flip alone should not change a saved file.
		return "0";
	}
	if (std::isnan(p_value)) {
		return "nan";
	}
	// The spelling inf_neg is the one the parser knows; "-inf" would be tokenized as a malformed
	// number.
	if (std::isinf(p_value)) {
		return p_value > 0 ? "inf" : "inf_neg";
	}
	char buffer[64];
	// %g keeps six significant digits and drops trailing zeros: 0.5 stays 0.5, 2.0 becomes 2, and
	// 1234567 becomes 1.23457e+06.
	snprintf(buffer, sizeof(buffer), "%g", p_value);
	std::string s = buffer;
	// The C library may follow a locale with a decimal comma; the text format does not.
	std::replace(s.begin(), s.end(), ',', '.');
	return s;
}

// Makes sure a lone float reads back as a float: 1 is written as 1.0, because a bare 1 would come
// back as an integer. Text with an exponent, such as 1e+06, already reads as a float and is left
// alone.
std::string format_float(double p_value) {
	std::string s = format_real(p_value);
	// The special words must be returned before the check below, which would turn "inf" into
	// "inf.0".
	if (s == "inf" || s == "inf_neg" || s == "nan") {
		return s;
	}
	if (s.find('.') == std::string::npos && s.find('e') == std::string::npos) {
		s += ".0";
	}
	return s;
}

// Escapes only the quote and the backslash. Newlines are written raw, which _read_string_body
// accepts.
std::string quote_string(const String &p_string) {
	std::string utf8 = variant_parser_to_utf8(p_string);
	std::string out = "\"";
	// Going byte by byte is correct for UTF-8, since every byte of a multi-byte character is above
	// 0x7F and cannot look like a quote or a backslash.
	for (char c : utf8) {
		if (c == '"' || c == '\\') {
			out += '\\';
		}
		out += c;
	}
	out += '"';
	return out;
}

namespace {

// Packed string arrays, string names and node paths use the fuller C escapes (\\n, \\t, \\' ...).
std::string quote_c_escaped(const String &p_string) {
	return "\"" + variant_parser_to_utf8(p_string.c_escape()) + "\"";
}

// Uses format_real and not format_float, so components come out as "1, 2" without ".0". The type
// is not lost, because the constructor's name decides how the numbers are read.
std::string join_reals(std::initializer_list<double> p_values) {
	std::string out;
	for (double v : p_values) {
		if (!out.empty()) {
			out += ", ";
		}
		out += format_real(v);
	}
	return out;
}

std::string join_ints(std::initializer_list<int64_t> p_values) {
	std::string out;
	for (int64_t v : p_values) {
		if (!out.empty()) {
			out += ", ";
		}
		out += std::to_string(v);
	}
	return out;
}

// p_element returns the text of one element, which may itself be several numbers. Two Vector2
// values thus flatten to PackedVector2Array(1, 2, 3, 4), the form the parser groups again. An
// empty array gives just the name and parentheses.
template <class A, class F>
std::string write_packed(const char *p_name, const A &p_array, F p_element) {
	std::string out = std::string(p_name) + "(";
	for (int64_t i = 0; i < p_array.size(); i++) {
		if (i > 0) {
			out += ", ";
		}
		out += p_element(p_array[i]);
	}
	return out + ")";
}

// Appends the text of one value to r_out and calls itself for container contents with a larger
// depth. The output can therefore be built up in one string across all levels.
void write_value(const Variant &p_value, std::string &r_out, int p_depth) {
	switch (p_value.get_type()) {
		case Variant::NIL:
			r_out += "null";
			break;
		case Variant::BOOL:
			r_out += bool(p_value) ? "true" : "false";
			break;
		case Variant::INT:
			r_out += std::to_string(int64_t(p_value));
			break;
		case Variant::FLOAT:
			r_out += format_float(double(p_value));
			break;
		case Variant::STRING:
			r_out += quote_string(String(p_value));
			break;
		case Variant::VECTOR2: {
			Vector2 v = p_value;
			r_out += "Vector2(" + join_reals({ v.x, v.y }) + ")";
		} break;
		case Variant::VECTOR2I: {
			Vector2i v = p_value;
			r_out += "Vector2i(" + join_ints({ v.x, v.y }) + ")";
		} break;
		case Variant::RECT2: {
			Rect2 v = p_value;
			r_out += "Rect2(" + join_reals({ v.position.x, v.position.y, v.size.x, v.size.y }) + ")";
		} break;
		case Variant::RECT2I: {
			Rect2i v = p_value;
			r_out += "Rect2i(" + join_ints({ v.position.x, v.position.y, v.size.x, v.size.y }) + ")";
		} break;
		case Variant::VECTOR3: {
			Vector3 v = p_value;
			r_out += "Vector3(" + join_reals({ v.x, v.y, v.z }) + ")";
		} break;
		case Variant::VECTOR3I: {
			Vector3i v = p_value;
			r_out += "Vector3i(" + join_ints({ v.x, v.y, v.z }) + ")";
		} break;
		case Variant::TRANSFORM2D: {
			Transform2D t = p_value;
			// Written column by column, with the origin as the last pair, which is the order the
			// six-number constructor takes.
			r_out += "Transform2D(" + join_reals({ t.columns[0].x, t.columns[0].y, t.columns[1].x, t.columns[1].y, t.columns[2].x, t.columns[2].y }) + ")";
		} break;
		case Variant::VECTOR4: {
			Vector4 v = p_value;
			r_out += "Vector4(" + join_reals({ v.x, v.y, v.z, v.w }) + ")";
		} break;
		case Variant::VECTOR4I: {
			Vector4i v = p_value;
			r_out += "Vector4i(" + join_ints({ v.x, v.y, v.z, v.w }) + ")";
		} break;
		case Variant::PLANE: {
			Plane p = p_value;
			r_out += "Plane(" + join_reals({ p.normal.x, p.normal.y, p.normal.z, p.d }) + ")";
		} break;
		case Variant::QUATERNION: {
			Quaternion q = p_value;
			r_out += "Quaternion(" + join_reals({ q.x, q.y, q.z, q.w }) + ")";
		} break;
		case Variant::AABB: {
			godot::AABB b = p_value;
			r_out += "AABB(" + join_reals({ b.position.x, b.position.y, b.position.z, b.size.x, b.size.y, b.size.z }) + ")";
		} break;
		case Variant::BASIS: {
			Basis b = p_value;
			r_out += "Basis(" + join_reals({ b.rows[0].x, b.rows[0].y, b.rows[0].z, b.rows[1].x, b.rows[1].y, b.rows[1].z, b.rows[2].x, b.rows[2].y, b.rows[2].z }) + ")";
		} break;
		case Variant::TRANSFORM3D: {
			Transform3D t = p_value;
			const Basis &b = t.basis;
			// The basis goes out row by row, followed by the origin: nine numbers and then three.
			r_out += "Transform3D(" + join_reals({ b.rows[0].x, b.rows[0].y, b.rows[0].z, b.rows[1].x, b.rows[1].y, b.rows[1].z, b.rows[2].x, b.rows[2].y, b.rows[2].z, t.origin.x, t.origin.y, t.origin.z }) + ")";
		} break;
		case Variant::PROJECTION: {
			Projection p = p_value;
			std::string inner;
			for (int c = 0; c < 4; c++) {
				if (c > 0) {
					inner += ", ";
				}
				inner += join_reals({ p.columns[c].x, p.columns[c].y, p.columns[c].z, p.columns[c].w });
			}
			r_out += "Projection(" + inner + ")";
		} break;
		case Variant::COLOR: {
			Color c = p_value;
			r_out += "Color(" + join_reals({ c.r, c.g, c.b, c.a }) + ")";
		} break;
		case Variant::STRING_NAME:
			r_out += "&" + quote_c_escaped(String(StringName(p_value)));
			break;
		case Variant::NODE_PATH:
			r_out += "NodePath(" + quote_c_escaped(String(NodePath(p_value))) + ")";
			break;
		case Variant::RID:
			r_out += "RID()";
			break;
		// Objects are written as null; the Object(...) form is understood only when reading.
		case Variant::OBJECT:
			r_out += "null";
			break;
		case Variant::CALLABLE:
			r_out += "Callable()";
			break;
		case Variant::SIGNAL:
			r_out += "Signal()";
			break;
		case Variant::DICTIONARY: {
			Dictionary d = p_value;
			// At the depth limit the contents are left out, so a dictionary or array that contains
			// itself still ends the recursion.
			if (d.is_empty() || p_depth >= MAX_DEPTH) {
				r_out += "{}";
				break;
			}
			Array key_array = d.keys();
			std::vector<Variant> keys(key_array.begin(), key_array.end());
			// Sorting makes the text independent of insertion order, so the same content gives the
			// same output. The sort is stable, so keys that compare as equal keep their order in
			// the dictionary.
			std::stable_sort(keys.begin(), keys.end(), [](const Variant &p_a, const Variant &p_b) { return p_a < p_b; });
			r_out += "{\n";
			for (size_t i = 0; i < keys.size(); i++) {
				write_value(keys[i], r_out, p_depth + 1);
				r_out += ": ";
				write_value(d[keys[i]], r_out, p_depth + 1);
				// Each entry has its own line and the last one has no comma: keys b and a are
				// written as {, "a": 1 with a comma, "b": 2 without one, and }, each on a separate
				// line.
				r_out += i + 1 < keys.size() ? ",\n" : "\n";
			}
			r_out += "}";
		} break;
		case Variant::ARRAY: {
			Array a = p_value;
			r_out += "[";
			// The brackets are written even at the limit, so the output stays well formed with an
			// empty array in place of the deeper content.
			if (p_depth < MAX_DEPTH) {
				for (int64_t i = 0; i < a.size(); i++) {
					if (i > 0) {
						r_out += ", ";
					}
					write_value(a[i], r_out, p_depth + 1);
				}
			}
			r_out += "]";
		} break;
		case Variant::PACKED_BYTE_ARRAY:
			r_out += write_packed("PackedByteArray", PackedByteArray(p_value), [](uint8_t v) { return std::to_string(v); });
			break;
		case Variant::PACKED_INT32_ARRAY:
			r_out += write_packed("PackedInt32Array", PackedInt32Array(p_value), [](int32_t v) { return std::to_string(v); });
			break;
		case Variant::PACKED_INT64_ARRAY:
			r_out += write_packed("PackedInt64Array", PackedInt64Array(p_value), [](int64_t v) { return std::to_string(v); });
			break;
		case Variant::PACKED_FLOAT32_ARRAY:
			r_out += write_packed("PackedFloat32Array", PackedFloat32Array(p_value), [](float v) { return format_real(v); });
			break;
		case Variant::PACKED_FLOAT64_ARRAY:
			r_out += write_packed("PackedFloat64Array", PackedFloat64Array(p_value), [](double v) { return format_real(v); });
			break;
		case Variant::PACKED_STRING_ARRAY:
			r_out += write_packed("PackedStringArray", PackedStringArray(p_value), [](const String &v) { return quote_c_escaped(v); });
			break;
		case Variant::PACKED_VECTOR2_ARRAY:
			r_out += write_packed("PackedVector2Array", PackedVector2Array(p_value), [](const Vector2 &v) { return join_reals({ v.x, v.y }); });
			break;
		case Variant::PACKED_VECTOR3_ARRAY:
			r_out += write_packed("PackedVector3Array", PackedVector3Array(p_value), [](const Vector3 &v) { return join_reals({ v.x, v.y, v.z }); });
			break;
		case Variant::PACKED_COLOR_ARRAY:
			r_out += write_packed("PackedColorArray", PackedColorArray(p_value), [](const Color &v) { return join_reals({ v.r, v.g, v.b, v.a }); });
			break;
		case Variant::PACKED_VECTOR4_ARRAY:
			r_out += "PackedVector4Array()";
			break;
		default:
			r_out += "null";
			break;
	}
}

} // namespace

// Starts the recursion at depth 0 and adds no trailing newline.
std::string write_variant(const Variant &p_value) {
	std::string out;
	write_value(p_value, out, 0);
	return out;
}

} // namespace standin
