/*
 * Turns JSON text into a Variant and a Variant back into JSON text, and binds both directions to
 * scripts. Reading is recursive descent: tokens are pulled one at a time from a shared position,
 * while the value, array and object steps call each other with a rising depth. Writing is one
 * recursive function that tracks the containers still open, so one that holds itself is caught. An
 * instance stores the outcome of its last parse; the static entry points work on objects of their
 * own.
 */
#include <godot_cpp/classes/json.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace godot {

namespace {

// The engine's own limit on nested values, for reading and writing alike.
constexpr int MAX_RECURSION_DEPTH = 1024;

enum TokenType {
	TK_CURLY_BRACKET_OPEN,
	TK_CURLY_BRACKET_CLOSE,
	TK_BRACKET_OPEN,
	TK_BRACKET_CLOSE,
	TK_IDENTIFIER,
	TK_STRING,
	TK_NUMBER,
	TK_COLON,
	TK_COMMA,
	TK_EOF,
};

// Indexed by TokenType in error messages, so the order must match the enum.
const char *const TOKEN_NAMES[] = { "'{'", "'}'", "'['", "']'", "identifier", "string", "number", "':'", "','", "EOF" };

// Only identifiers, strings and numbers set value. Punctuation and EOF leave what an earlier token
// put there, so check type first.
struct Token {
	TokenType type = TK_EOF;
	Variant value;
};

bool is_digit(char32_t p_c) {
	return p_c >= '0' && p_c <= '9';
}

int hex_value(char32_t p_c) {
	if (is_digit(p_c)) {
		return int(p_c - '0');
	}
	if (p_c >= 'a' && p_c <= 'f') {
		return int(p_c - 'a' + 10);
	}
	if (p_c >= 'A' && p_c <= 'F') {
		return int(p_c - 'A' + 10);
	}
	return -1;
}

// The text is read the way the engine reads it: as code points, lines counted from 0, errors named in
// the engine's words.
class JsonReader {
public:
	// Keeps a bare pointer into p_text, so that String must outlive the reader unchanged.
	// Position, line and error are never reset, so use one reader per parse.
	JsonReader(const String &p_text)
			: _s(p_text.ptr()), _len(p_text.length()) {}

	int line = 0;
	String error;

	// Reads one value and requires that only whitespace follows. Whitespace alone fails in
	// _parse_value with "Expected value, got EOF.", while empty text already fails in _get_token.
	Error parse(Variant &r_value) {
		Token token;
		Error err = _get_token(token);
		if (err != OK) {
			return err;
		}
		err = _parse_value(r_value, token, 0);
		// For text such as "1 2" the finished value is discarded, and a token error in the rest is
		// also reported as "Expected 'EOF'".
		if (err == OK && _index < _len) {
			err = _get_token(token);
			if (err != OK || token.type != TK_EOF) {
				error = "Expected 'EOF'";
				r_value = Variant();
				return ERR_PARSE_ERROR;
			}
		}
		return err;
	}

private:
	const char32_t *_s;
	int64_t _len;
	int64_t _index = 0;

	// Gives 0 past the end, so look-ahead needs no bounds checks of its own. A NUL within the text
	// looks the same and ends it.
	char32_t _at(int64_t p_index) const {
		return p_index < _len ? _s[p_index] : 0;
	}

	Error _fail(const char *p_message) {
		error = p_message;
		return ERR_PARSE_ERROR;
	}

	Error _single(Token &r_token, TokenType p_type) {
		r_token.type = p_type;
		_index++;
		return OK;
	}

	// Leaves _index alone; the caller advances it. The digits "00e9" build up as 0, 0, 0xe, 0xe9.
	// The end of the text is tested first so that it counts as an unterminated string, not a bad
	// digit.
	Error _read_hex4(int64_t p_from, char32_t &r_value) {
		r_value = 0;
		for (int j = 0; j < 4; j++) {
			const char32_t c = _at(p_from + j);
			if (c == 0) {
				return _fail("Unterminated string");
			}
			const int h = hex_value(c);
			if (h < 0) {
				return _fail("Malformed hex constant in string");
			}
			r_value = (r_value << 4) | char32_t(h);
		}
		return OK;
	}

	// Starts on the opening quote and leaves _index just past the closing one. Raw line breaks are
	// accepted, but must be counted or later errors would name the wrong line.
	Error _read_string(Token &r_token) {
		_index++;
		std::u32string str;
		while (true) {
			const char32_t c = _at(_index);
			if (c == 0) {
				return _fail("Unterminated string");
			}
			if (c == '"') {
				_index++;
				break;
			}
			if (c != '\\') {
				if (c == '\n') {
					line++;
				}
				str += c;
				_index++;
				continue;
			}
			_index++;
			const char32_t next = _at(_index);
			if (next == 0) {
				return _fail("Unterminated string");
			}
			char32_t res = 0;
			switch (next) {
				case 'b':
					res = 8;
					break;
				case 't':
					res = 9;
					break;
				case 'n':
					res = 10;
					break;
				case 'f':
					res = 12;
					break;
				case 'r':
					res = 13;
					break;
				case 'u': {
					if (_read_hex4(_index + 1, res) != OK) {
						return ERR_PARSE_ERROR;
					}
					// Stops on the last hex digit, because the shared increment after the switch
					// steps over the final character of the escape.
					_index += 4;
					if ((res & 0xfffffc00) == 0xd800) {
						if (_at(_index + 1) != '\\' || _at(_index + 2) != 'u') {
							return _fail("Invalid UTF-16 sequence in string, unpaired lead surrogate");
						}
						char32_t trail = 0;
						if (_read_hex4(_index + 3, trail) != OK) {
							return ERR_PARSE_ERROR;
						}
						if ((trail & 0xfffffc00) != 0xdc00) {
							return _fail("Invalid UTF-16 sequence in string, unpaired lead surrogate");
						}
						res = (res << 10) + trail - ((0xd800 << 10) + 0xdc00 - 0x10000);
						_index += 6;
					} else if ((res & 0xfffffc00) == 0xdc00) {
						return _fail("Invalid UTF-16 sequence in string, unpaired trail surrogate");
					}
				} break;
				case '"':
				case '\\':
				case '/':
					res = next;
					break;
				default:
					return _fail("Invalid escape sequence.");
			}
			str += res;
			_index++;
		}
		r_token.type = TK_STRING;
		r_token.value = String(str.c_str());
		return OK;
	}

	// A number as the engine's string-to-float reads it: sign, digits, fraction, exponent; a lone sign
	// is a zero that consumes nothing.
	void _read_number(Token &r_token) {
		// The result is always a float, so "1" reads as 1.0. _index moves only at the end, once a
		// mantissa is known to exist.
		int64_t i = _index;
		std::string text;
		if (_at(i) == '-') {
			text += '-';
			i++;
		}
		const int64_t digits_start = i;
		while (is_digit(_at(i))) {
			text += char(_at(i++));
		}
		if (_at(i) == '.') {
			text += '.';
			i++;
			while (is_digit(_at(i))) {
				text += char(_at(i++));
			}
		}
		// Requires a digit, not counting the point: in "-.5" two characters follow the sign, which
		// passes, while "-." has only one.
		const bool has_mantissa = i - digits_start > (text.find('.') != std::string::npos ? 1 : 0);
		// Like the engine's reader, an "e" and its sign are taken even without exponent digits.
		if (has_mantissa && (_at(i) == 'e' || _at(i) == 'E')) {
			i++;
			std::string exponent = "e";
			if (_at(i) == '+' || _at(i) == '-') {
				exponent += char(_at(i++));
			}
			while (is_digit(_at(i))) {
				exponent += char(_at(i++));
			}
			// An exponent without digits is consumed but dropped, so "2e+" gives 2.0.
			if (exponent.size() > 1 && is_digit(exponent.back())) {
				text += exponent;
			}
		}
		r_token.type = TK_NUMBER;
		if (!has_mantissa) {
			// The next token is this same number again, so "[-]" ends in "Expected ','" rather
			// than looping.
			r_token.value = 0.0;
			return;
		}
		r_token.value = std::strtod(text.c_str(), nullptr);
		_index = i;
	}

	Error _get_token(Token &r_token) {
		while (_len > 0) {
			const char32_t c = _at(_index);
			switch (c) {
				case '\n':
					line++;
					_index++;
					break;
				// EOF does not advance, so asking again gives EOF again.
				case 0:
					r_token.type = TK_EOF;
					return OK;
				case '{':
					return _single(r_token, TK_CURLY_BRACKET_OPEN);
				case '}':
					return _single(r_token, TK_CURLY_BRACKET_CLOSE);
				case '[':
					return _single(r_token, TK_BRACKET_OPEN);
				case ']':
					return _single(r_token, TK_BRACKET_CLOSE);
				case ':':
					return _single(r_token, TK_COLON);
				case ',':
					return _single(r_token, TK_COMMA);
				case '"':
					return _read_string(r_token);
				default:
					if (c <= 32) {
						_index++;
						break;
					}
					if (c == '-' || is_digit(c)) {
						_read_number(r_token);
						return OK;
					}
					if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
						std::u32string id;
						while ((_at(_index) >= 'a' && _at(_index) <= 'z') || (_at(_index) >= 'A' && _at(_index) <= 'Z')) {
							id += _at(_index++);
						}
						r_token.type = TK_IDENTIFIER;
						r_token.value = String(id.c_str());
						return OK;
					}
					return _fail("Unexpected character");
			}
		}
		return _fail("Unknown error getting token");
	}

	// p_token is already the value's first token, because an array must look for its closing
	// bracket before it knows that a value follows. Containers are built in a local, so a failure
	// leaves r_value untouched.
	Error _parse_value(Variant &r_value, const Token &p_token, int p_depth) {
		// The top level is depth 0, so 1025 nested brackets still pass, while a value inside the
		// innermost is refused.
		if (p_depth > MAX_RECURSION_DEPTH) {
			error = "JSON structure is too deep. Bailing.";
			return ERR_OUT_OF_MEMORY;
		}
		switch (p_token.type) {
			case TK_CURLY_BRACKET_OPEN: {
				Dictionary d;
				const Error err = _parse_object(d, p_depth + 1);
				if (err != OK) {
					return err;
				}
				r_value = d;
				return OK;
			}
			case TK_BRACKET_OPEN: {
				Array a;
				const Error err = _parse_array(a, p_depth + 1);
				if (err != OK) {
					return err;
				}
				r_value = a;
				return OK;
			}
			case TK_IDENTIFIER: {
				const String id = p_token.value;
				if (id == "true") {
					r_value = true;
				} else if (id == "false") {
					r_value = false;
				} else if (id == "null") {
					r_value = Variant();
				} else {
					error = "Expected 'true', 'false', or 'null', got '" + id + "'.";
					return ERR_PARSE_ERROR;
				}
				return OK;
			}
			case TK_NUMBER:
			case TK_STRING:
				r_value = p_token.value;
				return OK;
			default:
				error = String("Expected value, got ") + TOKEN_NAMES[p_token.type] + ".";
				return ERR_PARSE_ERROR;
		}
	}

	// Runs after the '[' is consumed. Since ']' is accepted whether or not a comma is due, "[1,]"
	// gives [1], while "[1,,2]" fails on the second comma.
	Error _parse_array(Array &r_array, int p_depth) {
		Token token;
		bool need_comma = false;
		while (_index < _len) {
			Error err = _get_token(token);
			if (err != OK) {
				return err;
			}
			if (token.type == TK_BRACKET_CLOSE) {
				return OK;
			}
			if (need_comma) {
				if (token.type != TK_COMMA) {
					return _fail("Expected ','");
				}
				need_comma = false;
				continue;
			}
			Variant v;
			err = _parse_value(v, token, p_depth);
			if (err != OK) {
				return err;
			}
			r_array.push_back(v);
			need_comma = true;
		}
		return _fail("Expected ']'");
	}

	// A pass of the loop takes a comma, a key with its colon, or a value. '}' closes only at a key
	// position, so {"a":1,} is accepted and {"a":} is not.
	Error _parse_object(Dictionary &r_object, int p_depth) {
		bool at_key = true;
		String key;
		Token token;
		bool need_comma = false;
		while (_index < _len) {
			Error err = _get_token(token);
			if (err != OK) {
				return err;
			}
			if (at_key) {
				if (token.type == TK_CURLY_BRACKET_CLOSE) {
					return OK;
				}
				if (need_comma) {
					if (token.type != TK_COMMA) {
						return _fail("Expected '}' or ','");
					}
					need_comma = false;
					continue;
				}
				if (token.type != TK_STRING) {
					return _fail("Expected key");
				}
				// The key must be copied out before the next _get_token overwrites the token.
				key = token.value;
				err = _get_token(token);
				if (err != OK) {
					return err;
				}
				if (token.type != TK_COLON) {
					return _fail("Expected ':'");
				}
				at_key = false;
			} else {
				Variant v;
				err = _parse_value(v, token, p_depth);
				if (err != OK) {
					return err;
				}
				// A repeated key replaces the earlier value: {"a":1,"a":2} keeps 2.
				r_object[key] = v;
				need_comma = true;
				at_key = true;
			}
		}
		return _fail("Expected '}'");
	}
};

// 14 significant digits by default, 17 with full precision; the digit count follows the engine's
// String::num(x, digits - floor(log10(x))), whose logarithm is only meaningful for positive numbers.
String number_text(double p_number, bool p_full_precision) {
	const int digits = p_full_precision ? 17 : 14;
	if (std::isfinite(p_number) && p_number > 0) {
		// 1234.5 has a floored logarithm of 3 and gets 14 - 3 = 11 decimals; 0.05 has -2 and gets
		// 16.
		return String::num(p_number, digits - int64_t(std::floor(std::log10(p_number))));
	}
	return String::num(p_number);
}

bool is_string_like(const Variant &p_value) {
	return p_value.get_type() == Variant::STRING || p_value.get_type() == Variant::STRING_NAME;
}

// String and StringName keys compare as text, so a mix of the two sorts alphabetically; other
// pairs use Variant's own ordering.
bool key_less(const Variant &p_a, const Variant &p_b) {
	if (is_string_like(p_a) && is_string_like(p_b)) {
		return String(p_a) < String(p_b);
	}
	return p_a < p_b;
}

Array as_array(const Variant &p_value) {
	return Array(p_value);
}

struct Writer {
	String indent;
	bool sort_keys = true;
	bool full_precision = false;
	// The containers being written, to refuse one that holds itself.
	std::vector<Array> open_arrays;
	std::vector<Dictionary> open_dictionaries;

	// p_depth counts the enclosing containers and sets the indentation. A failure logs an error
	// and puts a placeholder in the output, and the rest is still written.
	String write(const Variant &p_value, int p_depth) {
		ERR_FAIL_COND_V_MSG(p_depth > MAX_RECURSION_DEPTH, "...", "JSON structure is too deep. Bailing.");
		const String colon = indent.is_empty() ? ":" : ": ";
		const String end = indent.is_empty() ? "" : "\n";
		switch (p_value.get_type()) {
			case Variant::NIL:
				return "null";
			case Variant::BOOL:
				return bool(p_value) ? "true" : "false";
			case Variant::INT:
				return String::num_int64(int64_t(p_value));
			case Variant::FLOAT:
				return number_text(double(p_value), full_precision);
			case Variant::PACKED_INT32_ARRAY:
			case Variant::PACKED_INT64_ARRAY:
			case Variant::PACKED_FLOAT32_ARRAY:
			case Variant::PACKED_FLOAT64_ARRAY:
			case Variant::PACKED_STRING_ARRAY:
			case Variant::ARRAY: {
				const Array a = as_array(p_value);
				if (a.is_empty()) {
					return "[]";
				}
				// Checked before the push, so the early return leaves the list balanced. Only
				// containers still open count: the same array twice side by side is written twice.
				for (const Array &open : open_arrays) {
					ERR_FAIL_COND_V_MSG(open.is_same_instance(a), "\"[...]\"", "Converting circular structure to JSON.");
				}
				open_arrays.push_back(a);
				String s = "[" + end;
				for (int64_t i = 0; i < a.size(); i++) {
					if (i > 0) {
						s += "," + end;
					}
					// With a tab as indent, the elements of a top-level [1, 2] each get a line
					// behind one tab; with an empty indent the result is "[1,2]".
					s += indent.repeat(p_depth + 1) + write(a[i], p_depth + 1);
				}
				s += end + indent.repeat(p_depth) + "]";
				open_arrays.pop_back();
				return s;
			}
			case Variant::DICTIONARY: {
				const Dictionary d = p_value;
				if (d.is_empty()) {
					return "{}";
				}
				for (const Dictionary &open : open_dictionaries) {
					ERR_FAIL_COND_V_MSG(open.is_same_instance(d), "\"{...}\"", "Converting circular structure to JSON.");
				}
				open_dictionaries.push_back(d);
				const Array key_array = d.keys();
				std::vector<Variant> keys;
				for (int64_t i = 0; i < key_array.size(); i++) {
					keys.push_back(key_array[i]);
				}
				// The stable sort keeps keys that compare equal in the order d.keys() gave them;
				// without sorting, that order is used throughout.
				if (sort_keys) {
					std::stable_sort(keys.begin(), keys.end(), key_less);
				}
				String s = "{" + end;
				for (size_t i = 0; i < keys.size(); i++) {
					if (i > 0) {
						s += "," + end;
					}
					// Keys pass through write as Strings to get quotes and escapes, so the integer
					// 1 becomes "1". The value is looked up with the original key, since its text
					// is a different key.
					s += indent.repeat(p_depth + 1) + write(String(keys[i]), p_depth + 1) + colon + write(d[keys[i]], p_depth + 1);
				}
				s += end + indent.repeat(p_depth) + "}";
				open_dictionaries.pop_back();
				return s;
			}
			default:
				// Strings end here, as do types without a JSON form, which are written as their
				// quoted text.
				return "\"" + String(p_value).json_escape() + "\"";
		}
	}
};

} // namespace

void JSON::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	Resource::_standin_copy_from(p_source, p_subresources);
	// The cast is unchecked, so p_source has to be a JSON.
	const JSON &source = static_cast<const JSON &>(p_source);
	_text = source._text;
	_data = source._data;
	_error_message = source._error_message;
	_error_line = source._error_line;
}

String JSON::stringify(const Variant &p_data, const String &p_indent, bool p_sort_keys, bool p_full_precision) {
	Writer writer;
	writer.indent = p_indent;
	writer.sort_keys = p_sort_keys;
	writer.full_precision = p_full_precision;
	return writer.write(p_data, 0);
}

// Returns null on failure, which the text "null" also gives. To tell them apart, call parse on an
// instance and check its result.
Variant JSON::parse_string(const String &p_json_string) {
	Ref<JSON> json;
	json.instantiate();
	const Error err = json->parse(p_json_string);
	ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Parse JSON failed. Error at line " + String::num_int64(json->get_error_line()) + ": " + json->get_error_message());
	return json->get_data();
}

Error JSON::parse(const String &p_json_text, bool p_keep_text) {
	JsonReader reader(p_json_text);
	Variant value = _data;
	const Error err = reader.parse(value);
	// As in the engine, a failed parse keeps the data from before, unless text followed a whole value.
	_data = value;
	_error_message = reader.error;
	// Lines count from 0, so an error on the first line also stores 0; the returned Error decides.
	_error_line = err == OK ? 0 : reader.line;
	// Without p_keep_text, text kept by an earlier call stays in place.
	if (p_keep_text) {
		_text = p_json_text;
	}
	return err;
}

Variant JSON::get_data() const {
	return _data;
}

void JSON::set_data(const Variant &p_data) {
	_data = p_data;
	// The kept text would no longer match the new data. The last error is left as it was.
	_text = String();
}

String JSON::get_parsed_text() const {
	return _text;
}

int32_t JSON::get_error_line() const {
	return _error_line;
}

String JSON::get_error_message() const {
	return _error_message;
}

void JSON::_bind_methods() {
	ClassDB::bind_static_method("JSON", D_METHOD("stringify", "data", "indent", "sort_keys", "full_precision"), &JSON::stringify, DEFVAL(""), DEFVAL(true), DEFVAL(false));
	ClassDB::bind_static_method("JSON", D_METHOD("parse_string", "json_string"), &JSON::parse_string);
	ClassDB::bind_method(D_METHOD("parse", "json_text", "keep_text"), &JSON::parse, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_data"), &JSON::get_data);
	ClassDB::bind_method(D_METHOD("set_data", "data"), &JSON::set_data);
	ClassDB::bind_method(D_METHOD("get_parsed_text"), &JSON::get_parsed_text);
	ClassDB::bind_method(D_METHOD("get_error_line"), &JSON::get_error_line);
	ClassDB::bind_method(D_METHOD("get_error_message"), &JSON::get_error_message);
	// The accessors are looked up by name, so they must be bound before this.
	ADD_PROPERTY(PropertyInfo(Variant::NIL, "data"), "set_data", "get_data");
}

} // namespace godot
