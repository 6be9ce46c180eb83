#pragma once

// JSON for the host's command line: query arguments in, query results out.

#include <godot_cpp/variant/variant.hpp>

#include <cstdint>
#include <string>

namespace host {

// Parses one JSON value. Numbers become FLOAT, objects Dictionaries, arrays Arrays. False with r_error
// set on malformed text or trailing characters.
bool parse_json(const std::string &p_text, godot::Variant &r_value, std::string &r_error);

// Converts an argument to the type a bound parameter takes where JSON has no form of its own: an array
// of numbers becomes a vector, colour or quaternion of that length. Anything else is returned unchanged.
godot::Variant adapt_argument(const godot::Variant &p_value, godot::Variant::Type p_wanted);

// An argument for a parameter that takes a whole number from p_min to p_max: p_value, parsed from
// p_text, as an INT when it is a number that is whole. False with r_reason when the number lies outside
// the range (the call would wrap it, a 20-digit number to -1). Anything else is left for the call to judge.
bool integer_argument(const std::string &p_text, const godot::Variant &p_value, int64_t p_min, int64_t p_max, godot::Variant &r_value, std::string &r_reason);

// One-line JSON: vectors and colours as arrays, objects as their class name, nil as null.
std::string to_json(const godot::Variant &p_value);
// A JSON string literal.
std::string json_quote(const std::string &p_utf8);

} // namespace host
