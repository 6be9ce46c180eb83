#pragma once

// JSON for the host's command line: query arguments in, query results out.

#include <godot_cpp/variant/variant.hpp>

#include <string>

namespace host {

// Parses one JSON value. Numbers become FLOAT, objects Dictionaries, arrays Arrays. False with r_error
// set on malformed text or trailing characters.
bool parse_json(const std::string &p_text, godot::Variant &r_value, std::string &r_error);

// Converts an argument to the type a bound parameter takes where JSON has no form of its own: an array
// of numbers becomes a vector, colour or quaternion of that length. Anything else is returned unchanged.
godot::Variant adapt_argument(const godot::Variant &p_value, godot::Variant::Type p_wanted);

// One-line JSON: vectors and colours as arrays, objects as their class name, nil as null.
std::string to_json(const godot::Variant &p_value);
// A JSON string literal.
std::string json_quote(const std::string &p_utf8);

} // namespace host
