#pragma once

// Whole numbers on the host's command line and in its input scripts.

#include <string>

namespace host {

// The reason read_whole_number gives for a text that is no whole number at all.
extern const char *const NOT_A_WHOLE_NUMBER;

// Reads all of p_text as a decimal whole number from p_min to p_max. Returns an empty string when it is
// one (r_value set), else why not: NOT_A_WHOLE_NUMBER or "is out of range (MIN to MAX)", so that a number
// too large for its place is refused for what it is instead of wrapping.
std::string read_whole_number(const std::string &p_text, long long p_min, long long p_max, long long &r_value);

// "is out of range (MIN to MAX)".
std::string out_of_range(long long p_min, long long p_max);

} // namespace host
