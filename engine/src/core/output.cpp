/*
 * Sends text and error reports to stdout and stderr, or into a buffer while a capture is on. The
 * engine's error functions in godot reduce their overloads to one message and pass it to report,
 * which logs warnings and writes the formatted lines through write_err. One mutex guards the
 * capture state and the writes, so whole calls do not interleave. Warnings also go to a list that
 * outlives captures until clear_warnings empties it.
 */
#include "core/output.hpp"

#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/variant/string.hpp>
#include <standin/harness.hpp>

#include <cstdio>
#include <mutex>

namespace standin {

namespace {

std::mutex output_mutex;
bool capturing = false;
Captured captured;
std::vector<Warning> warning_list;

} // namespace

void write_out(const std::string &p_utf8_line) {
	std::lock_guard<std::mutex> lock(output_mutex);
	if (capturing) {
		// Captured text is diverted, not copied, so nothing reaches stdout. No newline is added in
		// either case; the caller supplies it.
		captured.out += p_utf8_line;
		return;
	}
	fwrite(p_utf8_line.data(), 1, p_utf8_line.size(), stdout);
	// Flushing at once keeps the text in order with stderr and saves it if the process then dies.
	fflush(stdout);
}

void write_err(const std::string &p_utf8_line) {
	std::lock_guard<std::mutex> lock(output_mutex);
	if (capturing) {
		captured.err += p_utf8_line;
		return;
	}
	fwrite(p_utf8_line.data(), 1, p_utf8_line.size(), stderr);
	fflush(stderr);
}

void report(const std::string &p_text, const char *p_function, const char *p_file, int p_line, bool p_is_warning) {
	if (p_is_warning) {
		// The lock has to end with this block, because write_err below takes the same
		// non-recursive mutex and would deadlock.
		std::lock_guard<std::mutex> lock(output_mutex);
		Warning w{ p_text, p_function ? p_function : "" };
		warning_list.push_back(w);
		if (capturing) {
			captured.warnings.push_back(w);
		}
	}
	std::string line = std::string(p_is_warning ? "WARNING: " : "ERROR: ") + p_text + "\n";
	line += std::string("   at: ") + (p_function ? p_function : "") + " (" + (p_file ? p_file : "") + ":" + std::to_string(p_line) + ")\n";
	write_err(line);
}

void report_not_implemented(const char *p_what) {
	write_err(std::string("not implemented in the stand-in: ") + p_what + "\n");
}

void begin_capture() {
	std::lock_guard<std::mutex> lock(output_mutex);
	capturing = true;
	// Starting again during a capture discards what was gathered so far.
	captured = Captured();
}

Captured end_capture() {
	std::lock_guard<std::mutex> lock(output_mutex);
	capturing = false;
	Captured result = captured;
	captured = Captured();
	return result;
}

const std::vector<Warning> &warnings() {
	// Hands out the live list, not a copy, so later warnings and clear_warnings change what the
	// caller sees.
	return warning_list;
}

void clear_warnings() {
	std::lock_guard<std::mutex> lock(output_mutex);
	warning_list.clear();
}

} // namespace standin

namespace godot {

static std::string _compose(const char *p_error, const std::string &p_message) {
	// The engine shows the explanation when there is one, else the failed condition.
	if (p_message.empty()) {
		return p_error ? p_error : "";
	}
	return p_message;
}

// Headless, there is no editor to notify, and a fatal index error is reported like any other.
void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, bool, bool p_is_warning) {
	standin::report(p_error ? p_error : "", p_function, p_file, p_line, p_is_warning);
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error, bool, bool p_is_warning) {
	// The temporary made by utf8() lives until the call ends, so the pointer stays valid while
	// report copies the text.
	standin::report(p_error.utf8().get_data(), p_function, p_file, p_line, p_is_warning);
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool, bool p_is_warning) {
	standin::report(_compose(p_error, p_message ? p_message : ""), p_function, p_file, p_line, p_is_warning);
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error, const char *p_message, bool, bool p_is_warning) {
	standin::report(_compose(p_error.utf8().get_data(), p_message ? p_message : ""), p_function, p_file, p_line, p_is_warning);
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const String &p_message, bool, bool p_is_warning) {
	standin::report(_compose(p_error, p_message.utf8().get_data()), p_function, p_file, p_line, p_is_warning);
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error, const String &p_message, bool, bool p_is_warning) {
	standin::report(_compose(p_error.utf8().get_data(), p_message.utf8().get_data()), p_function, p_file, p_line, p_is_warning);
}

void _err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const char *p_message, bool, bool) {
	// Index 5 into size 3 reads "Index i = 5 is out of bounds (n = 3).", where i and n are the
	// expressions passed as text.
	std::string text = std::string("Index ") + p_index_str + " = " + std::to_string(p_index) + " is out of bounds (" + p_size_str + " = " + std::to_string(p_size) + ").";
	if (p_message && *p_message) {
		text += std::string(" ") + p_message;
	}
	// Passes false for the warning flag, so an index failure is printed as an error and does not
	// enter the warning list.
	standin::report(text, p_function, p_file, p_line, false);
}

void _err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const String &p_message, bool p_editor_notify, bool p_fatal) {
	_err_print_index_error(p_function, p_file, p_line, p_index, p_size, p_index_str, p_size_str, p_message.utf8().get_data(), p_editor_notify, p_fatal);
}

} // namespace godot
