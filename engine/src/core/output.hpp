#pragma once

// The engine's console: stdout for prints, stderr for warnings and errors, with a capture for tests.

#include <string>

namespace standin {

void write_out(const std::string &p_utf8_line);
void write_err(const std::string &p_utf8_line);
// Prints "WARNING: text" / "ERROR: text" with the "at:" line and records warnings.
void report(const std::string &p_text, const char *p_function, const char *p_file, int p_line, bool p_is_warning);
void report_not_implemented(const char *p_what);

} // namespace standin

// Marks a feature the stand-in leaves out; prints once per feature.
#define STANDIN_NOT_IMPLEMENTED(m_what)                \
	do {                                               \
		static bool standin_reported = false;          \
		if (!standin_reported) {                       \
			standin_reported = true;                   \
			::standin::report_not_implemented(m_what); \
		}                                              \
	} while (0)
