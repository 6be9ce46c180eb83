/*
 * Lets a function check its arguments or state and, when the check fails, report where and why
 * before leaving early. These have to be macros: the return must leave the calling function, and
 * __FILE__, __LINE__ and FUNCTION_STR must be taken at the call site. The # operator puts the
 * source text of the failed expression into the report. Reports go to one of the two overload
 * groups declared first, one for general errors and warnings and one for indexes out of range. The
 * print macros at the end report and carry on.
 */
#pragma once

#include <godot_cpp/core/defs.hpp>

#include <cstdint>

namespace godot {

// A forward declaration is enough because the prototypes below take String by reference only.
class String;

void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, bool p_editor_notify = false, bool p_is_warning = false);
void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error, bool p_editor_notify = false, bool p_is_warning = false);
// A literal in the message place matches const char * exactly. With only the bool and String
// forms, the pointer would quietly convert to bool and become p_editor_notify.
void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify = false, bool p_is_warning = false);
void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error, const char *p_message, bool p_editor_notify = false, bool p_is_warning = false);
void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const String &p_message, bool p_editor_notify = false, bool p_is_warning = false);
void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error, const String &p_message, bool p_editor_notify = false, bool p_is_warning = false);
void _err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const char *p_message = "", bool p_editor_notify = false, bool p_fatal = false);
// p_message has no default here, since two overloads callable without a message would make the
// call in ERR_FAIL_INDEX ambiguous.
void _err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const String &p_message, bool p_editor_notify = false, bool p_fatal = false);

} // namespace godot

// Accepts 0 to m_size - 1: with a size of 3, index 2 passes, while 3 and -1 are reported and the
// function returns. Both arguments are pasted in more than once, so an expression such as i++
// would take effect repeatedly. The closing else takes the caller's semicolon and pairs with the
// if inside the macro, so an else written after the call still belongs to the caller's own if.
#define ERR_FAIL_INDEX(m_index, m_size)                                                                                              \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                                          \
		::godot::_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, (int64_t)(m_index), (int64_t)(m_size), #m_index, #m_size); \
		return;                                                                                                                      \
	} else                                                                                                                           \
		((void)0)

// m_msg is evaluated only on the failing branch, so building a long text costs nothing while the
// index is in range.
#define ERR_FAIL_INDEX_MSG(m_index, m_size, m_msg)                                                                                          \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                                                 \
		::godot::_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, (int64_t)(m_index), (int64_t)(m_size), #m_index, #m_size, m_msg); \
		return;                                                                                                                             \
	} else                                                                                                                                  \
		((void)0)

// m_retval is evaluated after the report, only on failure, and must convert to the function's
// return type. The report does not show it, unlike that of ERR_FAIL_COND_V.
#define ERR_FAIL_INDEX_V(m_index, m_size, m_retval)                                                                                  \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                                          \
		::godot::_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, (int64_t)(m_index), (int64_t)(m_size), #m_index, #m_size); \
		return m_retval;                                                                                                             \
	} else                                                                                                                           \
		((void)0)

// The return value comes before the message. In a function that returns a string, swapping the two
// could still compile.
#define ERR_FAIL_INDEX_V_MSG(m_index, m_size, m_retval, m_msg)                                                                              \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                                                 \
		::godot::_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, (int64_t)(m_index), (int64_t)(m_size), #m_index, #m_size, m_msg); \
		return m_retval;                                                                                                                    \
	} else                                                                                                                                  \
		((void)0)

// The report names the argument as written: ERR_FAIL_NULL(node) prints Parameter "node" is null.
// The literals are joined at compile time, so no formatting is needed when it fails.
#define ERR_FAIL_NULL(m_param)                                                                              \
	if (unlikely(m_param == nullptr)) {                                                                     \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" #m_param "\" is null."); \
		return;                                                                                             \
	} else                                                                                                  \
		((void)0)

#define ERR_FAIL_NULL_MSG(m_param, m_msg)                                                                          \
	if (unlikely(m_param == nullptr)) {                                                                            \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" #m_param "\" is null.", m_msg); \
		return;                                                                                                    \
	} else                                                                                                         \
		((void)0)

#define ERR_FAIL_NULL_V(m_param, m_retval)                                                                  \
	if (unlikely(m_param == nullptr)) {                                                                     \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" #m_param "\" is null."); \
		return m_retval;                                                                                    \
	} else                                                                                                  \
		((void)0)

// m_msg is evaluated while m_param is null, so its text must not be built by dereferencing
// m_param.
#define ERR_FAIL_NULL_V_MSG(m_param, m_retval, m_msg)                                                              \
	if (unlikely(m_param == nullptr)) {                                                                            \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" #m_param "\" is null.", m_msg); \
		return m_retval;                                                                                           \
	} else                                                                                                         \
		((void)0)

// The condition describes the bad case, the reverse of an assert: ERR_FAIL_COND(count > 8) lets 8
// pass and, for 9, prints Condition "count > 8" is true. It is evaluated once whether it passes or
// fails, so a call with side effects still runs.
#define ERR_FAIL_COND(m_cond)                                                                              \
	if (unlikely(m_cond)) {                                                                                \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" #m_cond "\" is true."); \
		return;                                                                                            \
	} else                                                                                                 \
		((void)0)

// unlikely tells the compiler to favour the passing path; the result of the test is unchanged.
#define ERR_FAIL_COND_MSG(m_cond, m_msg)                                                                          \
	if (unlikely(m_cond)) {                                                                                       \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" #m_cond "\" is true.", m_msg); \
		return;                                                                                                   \
	} else                                                                                                        \
		((void)0)

// m_retval is used twice, as source text in the report and as the value returned.
// ERR_FAIL_COND_V(size == 0, FAILED) prints Returning: FAILED, the name and not its number.
#define ERR_FAIL_COND_V(m_cond, m_retval)                                                                                        \
	if (unlikely(m_cond)) {                                                                                                      \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" #m_cond "\" is true. Returning: " #m_retval); \
		return m_retval;                                                                                                         \
	} else                                                                                                                       \
		((void)0)

// The comma after #m_retval matters: without it a literal m_msg would be joined onto the error
// text instead of arriving as a separate message.
#define ERR_FAIL_COND_V_MSG(m_cond, m_retval, m_msg)                                                                                    \
	if (unlikely(m_cond)) {                                                                                                             \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" #m_cond "\" is true. Returning: " #m_retval, m_msg); \
		return m_retval;                                                                                                                \
	} else                                                                                                                              \
		((void)0)

// Meant for a branch already known to be wrong. The if (true) with its empty else keeps the
// statement shape of the conditional guards, so this too can stand before a caller's else without
// braces.
#define ERR_FAIL_MSG(m_msg)                                                                            \
	if (true) {                                                                                        \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", m_msg); \
		return;                                                                                        \
	} else                                                                                             \
		((void)0)

#define ERR_FAIL_V(m_retval)                                                                                          \
	if (true) {                                                                                                       \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " #m_retval); \
		return m_retval;                                                                                              \
	} else                                                                                                            \
		((void)0)

// The return value goes first here, so changing a call from ERR_FAIL_MSG means adding an argument
// in front of the message.
#define ERR_FAIL_V_MSG(m_retval, m_msg)                                                                                      \
	if (true) {                                                                                                              \
		::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " #m_retval, m_msg); \
		return m_retval;                                                                                                     \
	} else                                                                                                                   \
		((void)0)

// Execution continues after the report, so the caller must still deal with the problem. m_msg
// fills the error place, not the separate message place.
#define ERR_PRINT(m_msg) ::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg)

// The static flag belongs to the place where the macro is expanded: a loop of 100 passes prints
// one line, while calls in two places print one each. It is not reset, so a later problem at the
// same spot stays silent even if its text differs.
#define ERR_PRINT_ONCE(m_msg)                                                   \
	if (true) {                                                                 \
		static bool first_print = true;                                         \
		if (first_print) {                                                      \
			::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg); \
			first_print = false;                                                \
		}                                                                       \
	} else                                                                      \
		((void)0)

// p_is_warning is the last parameter, so p_editor_notify has to be written out as false to reach
// it.
#define WARN_PRINT(m_msg) ::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, true)

// The braces give each expansion its own first_print, so several calls in one function do not
// clash.
#define WARN_PRINT_ONCE(m_msg)                                                               \
	if (true) {                                                                              \
		static bool first_print = true;                                                      \
		if (first_print) {                                                                   \
			::godot::_err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, true); \
			first_print = false;                                                             \
		}                                                                                    \
	} else                                                                                   \
		((void)0)

// The argument is dropped unevaluated, here and in DEV_ASSERT, so nothing the program needs may
// happen inside it. Execution goes on whether or not the condition holds.
#define CRASH_COND(m_cond) ((void)0)
#define DEV_ASSERT(m_cond) ((void)0)
