/*
 * Parses text with from_chars and turns each kind of failure into a phrase for the user. The
 * caller's r_value is written on success alone, so a default put there beforehand survives a
 * refusal.
 */
#include "numbers.hpp"

#include <charconv>

namespace host {

const char *const NOT_A_WHOLE_NUMBER = "is not a whole number";

std::string out_of_range(long long p_min, long long p_max) {
	return "is out of range (" + std::to_string(p_min) + " to " + std::to_string(p_max) + ")";
}

std::string read_whole_number(const std::string &p_text, long long p_min, long long p_max, long long &r_value) {
	const char *begin = p_text.data();
	const char *end = begin + p_text.size();
	// A leading '+' is no part of from_chars' form, but a whole number all the same.
	if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-') {
		begin++;
	}
	long long value = 0;
	const std::from_chars_result result = std::from_chars(begin, end, value);
	if (begin == end || result.ptr != end || (result.ec != std::errc() && result.ec != std::errc::result_out_of_range)) {
		return NOT_A_WHOLE_NUMBER;
	}
	// On overflow from_chars leaves value at 0, which may well lie within the range, so the error
	// code has to be tested too.
	if (result.ec == std::errc::result_out_of_range || value < p_min || value > p_max) {
		return out_of_range(p_min, p_max);
	}
	r_value = value;
	return std::string();
}

} // namespace host
