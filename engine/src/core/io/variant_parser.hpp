#pragma once

// The engine's variant text, as in .tscn files, project.godot and ConfigFile: reading and writing.

#include <godot_cpp/variant/variant.hpp>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace standin {

struct ParseError {
	int line = 0;
	std::string message;

	// "line N: message"
	std::string text() const;
};

// Answers SubResource("id"), ExtResource("id") and Resource("path") in scene text. p_kind is the
// constructor's name. Returns false with r_error set when the id cannot be resolved.
using ResourceResolver = std::function<bool(const std::string &p_kind, const godot::String &p_id, godot::Variant &r_value, std::string &r_error)>;

// A section header such as [node name="X" type="Node3D" parent="."], its fields in text order.
struct TextTag {
	std::string name;
	std::vector<std::pair<std::string, godot::Variant>> fields;
	int line = 0;

	bool has(const std::string &p_field) const;
	godot::Variant get(const std::string &p_field, const godot::Variant &p_default = godot::Variant()) const;
};

// Reads UTF-8 text made of section headers, "key = value" assignments and ";" comments, or single values.
class VariantTextReader {
public:
	enum EntryType {
		ENTRY_END,
		ENTRY_TAG,
		ENTRY_ASSIGN,
	};

	explicit VariantTextReader(std::string p_text, ResourceResolver p_resolver = ResourceResolver());

	void set_resolver(ResourceResolver p_resolver) { _resolver = std::move(p_resolver); }
	// The 1-based line of the reading position.
	int get_line() const { return _line; }

	// The next header or assignment, skipping blank lines and comments. A header fills r_tag, an
	// assignment r_key and r_value. False on malformed text; reading should stop then.
	bool next_entry(EntryType &r_type, TextTag &r_tag, std::string &r_key, godot::Variant &r_value, ParseError &r_error);
	// The next entry of a ConfigFile's text, read as the engine reads it: a "[section]" header taken
	// verbatim up to its closing bracket (r_name, "\\]" kept), or "key=value" (r_name the key, white space
	// dropped unless quoted); ";" starts a comment, and text without "=" before the end is ignored.
	bool next_config_entry(EntryType &r_type, std::string &r_name, godot::Variant &r_value, ParseError &r_error);
	// One value at the reading position.
	bool read_value(godot::Variant &r_value, ParseError &r_error);
	// True when only white space and comments are left.
	bool at_end();

private:
	enum TokenType {
		TK_CURLY_OPEN,
		TK_CURLY_CLOSE,
		TK_BRACKET_OPEN,
		TK_BRACKET_CLOSE,
		TK_PARENTHESIS_OPEN,
		TK_PARENTHESIS_CLOSE,
		TK_COLON,
		TK_COMMA,
		TK_EQUAL,
		TK_IDENTIFIER,
		TK_STRING,
		TK_STRING_NAME,
		TK_NODE_PATH,
		TK_NUMBER,
		TK_COLOR,
		TK_EOF,
		TK_ERROR,
	};
	struct Token {
		TokenType type = TK_EOF;
		std::string text; // identifiers and the number's text
		godot::String string; // string-like tokens
		godot::Variant value; // numbers and colours
	};

	std::string _text;
	size_t _pos = 0;
	int _line = 1;
	ResourceResolver _resolver;
	int _depth = 0;

	int _peek_char(size_t p_ahead = 0) const;
	int _get_char();
	void _skip_to_line_end();
	void _skip_space_and_comments();
	bool _get_token(Token &r_token, ParseError &r_error);
	bool _read_string_body(godot::String &r_string, ParseError &r_error);
	bool _fail(ParseError &r_error, const std::string &p_message) const;

	bool _parse_value(const Token &p_token, godot::Variant &r_value, ParseError &r_error);
	bool _parse_value_inner(const Token &p_token, godot::Variant &r_value, ParseError &r_error);
	bool _parse_array(godot::Array &r_array, ParseError &r_error);
	bool _parse_dictionary(godot::Dictionary &r_dictionary, ParseError &r_error);
	bool _parse_construct(const std::string &p_type, std::vector<godot::Variant> &r_numbers, ParseError &r_error);
	bool _parse_construct_strings(const std::string &p_type, std::vector<godot::String> &r_strings, ParseError &r_error);
	bool _parse_constructor(const std::string &p_type, godot::Variant &r_value, ParseError &r_error);
	bool _parse_object(godot::Variant &r_value, ParseError &r_error);
	bool _parse_tag(TextTag &r_tag, ParseError &r_error);
	bool _parse_key(std::string &r_key, ParseError &r_error);
};

// Parses text holding exactly one value.
bool parse_variant(const std::string &p_text, godot::Variant &r_value, ParseError *r_error = nullptr, const ResourceResolver &p_resolver = ResourceResolver());

// The engine's text for a value. Objects are written as null; resources inside scenes are the saver's business.
std::string write_variant(const godot::Variant &p_value);
// A number inside a constructor: at most 6 significant digits, "0" for zero, inf / inf_neg / nan.
std::string format_real(double p_value);
// A FLOAT value: as format_real, but always with a "." or an exponent ("1.0").
std::string format_float(double p_value);
// A string in double quotes with \" and \\ escaped; other characters, line breaks included, kept as UTF-8.
std::string quote_string(const godot::String &p_string);

} // namespace standin
