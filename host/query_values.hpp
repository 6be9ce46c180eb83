#pragma once

// A query's values: its arguments, read by the engine's JSON, fitted to the parameters they are for;
// its result written as one line of JSON.

#include <godot_cpp/variant/variant.hpp>

#include <cstdint>
#include <string>

namespace host {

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
