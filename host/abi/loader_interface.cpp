// The interface functions by name, the output to the host, and the functions handed out for everything
// the loader does not offer.

#include "loader.hpp"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace abi_loader {

namespace {

// Every function the engine's 4.3 interface answers to by name.
const char *const INTERFACE_FUNCTIONS[] = {
	"get_godot_version", "mem_alloc", "mem_realloc", "mem_free", "print_error", "print_error_with_message",
	"print_warning", "print_warning_with_message", "print_script_error", "print_script_error_with_message",
	"get_native_struct_size", "variant_new_copy", "variant_new_nil", "variant_destroy", "variant_call",
	"variant_call_static", "variant_evaluate", "variant_set", "variant_set_named", "variant_set_keyed",
	"variant_set_indexed", "variant_get", "variant_get_named", "variant_get_keyed", "variant_get_indexed",
	"variant_iter_init", "variant_iter_next", "variant_iter_get", "variant_hash", "variant_recursive_hash",
	"variant_hash_compare", "variant_booleanize", "variant_duplicate", "variant_stringify", "variant_get_type",
	"variant_has_method", "variant_has_member", "variant_has_key", "variant_get_type_name",
	"variant_can_convert", "variant_can_convert_strict", "get_variant_from_type_constructor",
	"get_variant_to_type_constructor", "variant_get_ptr_operator_evaluator", "variant_get_ptr_builtin_method",
	"variant_get_ptr_constructor", "variant_get_ptr_destructor", "variant_construct", "variant_get_ptr_setter",
	"variant_get_ptr_getter", "variant_get_ptr_indexed_setter", "variant_get_ptr_indexed_getter",
	"variant_get_ptr_keyed_setter", "variant_get_ptr_keyed_getter", "variant_get_ptr_keyed_checker",
	"variant_get_constant_value", "variant_get_ptr_utility_function", "string_new_with_latin1_chars",
	"string_new_with_utf8_chars", "string_new_with_utf16_chars", "string_new_with_utf32_chars",
	"string_new_with_wide_chars", "string_new_with_latin1_chars_and_len", "string_new_with_utf8_chars_and_len",
	"string_new_with_utf8_chars_and_len2", "string_new_with_utf16_chars_and_len",
	"string_new_with_utf16_chars_and_len2", "string_new_with_utf32_chars_and_len",
	"string_new_with_wide_chars_and_len", "string_to_latin1_chars", "string_to_utf8_chars",
	"string_to_utf16_chars", "string_to_utf32_chars", "string_to_wide_chars", "string_operator_index",
	"string_operator_index_const", "string_operator_plus_eq_string", "string_operator_plus_eq_char",
	"string_operator_plus_eq_cstr", "string_operator_plus_eq_wcstr", "string_operator_plus_eq_c32str",
	"string_resize", "string_name_new_with_latin1_chars", "string_name_new_with_utf8_chars",
	"string_name_new_with_utf8_chars_and_len", "xml_parser_open_buffer", "file_access_store_buffer",
	"file_access_get_buffer", "image_ptrw", "image_ptr", "worker_thread_pool_add_native_group_task",
	"worker_thread_pool_add_native_task", "packed_byte_array_operator_index",
	"packed_byte_array_operator_index_const", "packed_float32_array_operator_index",
	"packed_float32_array_operator_index_const", "packed_float64_array_operator_index",
	"packed_float64_array_operator_index_const", "packed_int32_array_operator_index",
	"packed_int32_array_operator_index_const", "packed_int64_array_operator_index",
	"packed_int64_array_operator_index_const", "packed_string_array_operator_index",
	"packed_string_array_operator_index_const", "packed_vector2_array_operator_index",
	"packed_vector2_array_operator_index_const", "packed_vector3_array_operator_index",
	"packed_vector3_array_operator_index_const", "packed_vector4_array_operator_index",
	"packed_vector4_array_operator_index_const", "packed_color_array_operator_index",
	"packed_color_array_operator_index_const", "array_operator_index", "array_operator_index_const",
	"array_ref", "array_set_typed", "dictionary_operator_index", "dictionary_operator_index_const",
	"object_method_bind_call", "object_method_bind_ptrcall", "object_destroy", "global_get_singleton",
	"object_get_instance_binding", "object_set_instance_binding", "object_free_instance_binding",
	"object_set_instance", "object_get_class_name", "object_cast_to", "object_get_instance_from_id",
	"object_get_instance_id", "object_has_script_method", "object_call_script_method", "ref_get_object",
	"ref_set_object", "script_instance_create", "script_instance_create2", "script_instance_create3",
	"placeholder_script_instance_create", "placeholder_script_instance_update", "object_get_script_instance",
	"callable_custom_create", "callable_custom_create2", "callable_custom_get_userdata",
	"classdb_construct_object", "classdb_get_method_bind", "classdb_get_class_tag",
	"classdb_register_extension_class", "classdb_register_extension_class2", "classdb_register_extension_class3",
	"classdb_register_extension_class_method", "classdb_register_extension_class_virtual_method",
	"classdb_register_extension_class_integer_constant", "classdb_register_extension_class_property",
	"classdb_register_extension_class_property_indexed", "classdb_register_extension_class_property_group",
	"classdb_register_extension_class_property_subgroup", "classdb_register_extension_class_signal",
	"classdb_unregister_extension_class", "get_library_path", "editor_add_plugin", "editor_remove_plugin",
	"editor_help_load_xml_from_utf8_chars", "editor_help_load_xml_from_utf8_chars_and_len"
};

// The builtin pointers godot-cpp fetches at start-up alone are about a thousand; every name gets one of
// these, each a function of its own, so a call tells which it was.
const size_t STOP_FUNCTIONS = 3072;

// Namespace-scope, so they outlive whatever the library destroys at exit.
std::vector<std::string> stop_names;
// Maps a name to its position in stop_names, which is also the index of its function in
// stop_functions. The two indexes must stay equal, because a stop function finds its name by its
// own number alone.
std::map<std::string, size_t> stop_slots;
// Errors counted by print_report, whether the library printed them or the loader raised them;
// warnings are not counted. main reads the number through error_count() and exits with 1 if it is
// not zero.
int errors = 0;

// An interface function pointer carries no data, so the index is built into the function's type:
// stop_function<5> looks up stop_names[5] at the time of the call. The name therefore need not be
// known when the table is built, only by the time the pointer is handed out.
template <size_t I>
void stop_function() {
	// The bound check covers a slot that has been given no name yet; reading stop_names there
	// would run past its end.
	stop_unoffered(I < stop_names.size() ? stop_names[I] : "an unnamed function");
}

template <size_t... I>
constexpr std::array<GDExtensionInterfaceFunctionPtr, sizeof...(I)> make_stop_functions(std::index_sequence<I...>) {
	return { { &stop_function<I>... } };
}

// Function addresses are constant expressions, so the whole table is built at compile time and is
// ready before any static constructor runs.
constexpr std::array<GDExtensionInterfaceFunctionPtr, STOP_FUNCTIONS> stop_functions = make_stop_functions(std::make_index_sequence<STOP_FUNCTIONS>{});

// Goes straight to the file descriptor and past stdio's buffer, so a line is already with the
// system when the next call into the library crashes or _exit ends the process.
void write_all(const std::string &p_text) {
	size_t written = 0;
	// write() may take only part of the text. If it takes 60 of 100 bytes, the next round starts
	// at offset 60 and asks for the remaining 40.
	while (written < p_text.size()) {
		const ssize_t n = write(STDOUT_FILENO, p_text.data() + written, p_text.size() - written);
		if (n <= 0) {
			return;
		}
		written += size_t(n);
	}
}

// The engine's console form of an error or warning: the message, then where it was raised.
void print_report(const char *p_kind, const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line) {
	// The specific message wins over the description when it is there and not empty. With both
	// missing the text is an empty string, never null, since fprintf and the std::string built for
	// emit both need a real pointer.
	const char *text = p_message && p_message[0] ? p_message : (p_description ? p_description : "");
	fprintf(stderr, "%s: %s\n", p_kind, text);
	// report_error passes no function, so the loader's own errors are printed without this second
	// line.
	if (p_function) {
		fprintf(stderr, "   at: %s (%s:%d)\n", p_function, p_file ? p_file : "", int(p_line));
	}
	fflush(stderr);
	// The kind decides both the record and the outcome: "ERROR" and "SCRIPT ERROR" both raise the
	// count and are emitted as "error", while a "WARNING" leaves the exit code alone. A new kind
	// would be counted as an error unless it is added here.
	if (strcmp(p_kind, "WARNING") == 0) {
		emit({ "warning", text });
	} else {
		errors++;
		emit({ "error", text });
	}
}

// Reports the version given by --engine-version, or the defaults in Version. main fills in
// version_string before it opens the library, so the answer is complete by the first call.
void get_godot_version(GDExtensionGodotVersion *r_version) {
	const LibraryState &state = library();
	r_version->major = state.version.major;
	r_version->minor = state.version.minor;
	r_version->patch = state.version.patch;
	// Lends the pointer into the static state rather than a copy. It stays valid only while
	// version_string is not changed, so nothing may assign to that string once the library has
	// been loaded.
	r_version->string = state.version_string.c_str();
}

// As a debug build of the engine does, every block carries a header of DATA_OFFSET bytes before the
// address handed out (its size in the first eight): a debug build of the binding layer keeps an array's
// element count there and pads nothing itself.
const size_t DATA_OFFSET = 16;

// For a request of 100 bytes this allocates 116, writes 100 into the first eight and returns the
// address 16 bytes in. That address is not the one malloc gave, so it must come back through
// mem_realloc or mem_free and never go to free() directly.
void *mem_alloc(size_t p_bytes) {
	unsigned char *block = static_cast<unsigned char *>(malloc(p_bytes + DATA_OFFSET));
	if (!block) {
		return nullptr;
	}
	const uint64_t size = p_bytes;
	memcpy(block, &size, sizeof(size));
	return block + DATA_OFFSET;
}

// Steps back over the header to the address malloc knows, and lets realloc move header and
// contents together. A null pointer has no header to step back to, so it is treated as a new
// allocation.
void *mem_realloc(void *p_pointer, size_t p_bytes) {
	if (!p_pointer) {
		return mem_alloc(p_bytes);
	}
	unsigned char *block = static_cast<unsigned char *>(realloc(static_cast<unsigned char *>(p_pointer) - DATA_OFFSET, p_bytes + DATA_OFFSET));
	// When realloc fails it leaves the old block as it was, so the caller's pointer is still valid
	// and still has to be freed.
	if (!block) {
		return nullptr;
	}
	// realloc carried the old size over in the header, so the new one has to be written again.
	const uint64_t size = p_bytes;
	memcpy(block, &size, sizeof(size));
	return block + DATA_OFFSET;
}

// Null is ignored before the subtraction, since free() accepts null but not an address 16 bytes
// below it.
void mem_free(void *p_pointer) {
	if (p_pointer) {
		free(static_cast<unsigned char *>(p_pointer) - DATA_OFFSET);
	}
}

void print_error(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, GDExtensionBool) {
	print_report("ERROR", p_description, nullptr, p_function, p_file, p_line);
}

void print_error_with_message(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, GDExtensionBool) {
	print_report("ERROR", p_description, p_message, p_function, p_file, p_line);
}

void print_warning(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, GDExtensionBool) {
	print_report("WARNING", p_description, nullptr, p_function, p_file, p_line);
}

void print_warning_with_message(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, GDExtensionBool) {
	print_report("WARNING", p_description, p_message, p_function, p_file, p_line);
}

void print_script_error(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, GDExtensionBool) {
	print_report("SCRIPT ERROR", p_description, nullptr, p_function, p_file, p_line);
}

void print_script_error_with_message(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, GDExtensionBool) {
	print_report("SCRIPT ERROR", p_description, p_message, p_function, p_file, p_line);
}

void get_library_path(GDExtensionClassLibraryPtr, GDExtensionUninitializedStringPtr r_path) {
	std::u32string text;
	for (unsigned char c : library().path) {
		text += char32_t(c);
	}
	// r_path arrives uninitialized, so the text is constructed in place with new_text instead of
	// being assigned to an existing string.
	new_text(r_path, text);
}

GDExtensionInterfaceFunctionPtr core_function(const std::string &p_name) {
	// Built on the first lookup and kept for the life of the process. A name missing here gives
	// null, which get_proc_address takes as a sign to ask the next table.
	static const FunctionTable functions = {
		interface_entry("get_godot_version", &get_godot_version),
		interface_entry("mem_alloc", &mem_alloc),
		interface_entry("mem_realloc", &mem_realloc),
		interface_entry("mem_free", &mem_free),
		interface_entry("print_error", &print_error),
		interface_entry("print_error_with_message", &print_error_with_message),
		interface_entry("print_warning", &print_warning),
		interface_entry("print_warning_with_message", &print_warning_with_message),
		interface_entry("print_script_error", &print_script_error),
		interface_entry("print_script_error_with_message", &print_script_error_with_message),
		interface_entry("get_library_path", &get_library_path),
	};
	return find_function(functions, p_name);
}

} // namespace

// Joins the line and its newline before writing, so a record is passed to write_all in one piece
// and not field by field.
void emit(const std::vector<std::string> &p_fields) {
	write_all(abi_record::join_fields(p_fields) + "\n");
}

void emit_lines(const std::string &p_lines) {
	write_all(p_lines);
}

// Shares print_report with the library's own errors, so an error found by the loader reaches
// stderr, the count and the host's record in the same way. The text is printed through %s, so
// percent signs in a class or method name do no harm.
void report_error(const std::string &p_text) {
	print_report("ERROR", p_text.c_str(), nullptr, nullptr, nullptr, 0);
}

int error_count() {
	return errors;
}

// Hands out slots in order of first request. The first name gets slot 0 and stop_function<0>, the
// next slot 1; asking for the first again finds it in stop_slots and uses up no new slot.
GDExtensionInterfaceFunctionPtr unoffered(const std::string &p_name) {
	auto it = stop_slots.find(p_name);
	if (it != stop_slots.end()) {
		return stop_functions[it->second];
	}
	if (stop_names.size() >= STOP_FUNCTIONS) {
		// More names than functions: the rest share the last one, which cannot tell them apart.
		return stop_functions[STOP_FUNCTIONS - 1];
	}
	// The size is taken before the push, which makes it the index the name is about to get.
	// Swapping these two lines would store an index one too high, and the function would report
	// the wrong name.
	stop_slots[p_name] = stop_names.size();
	stop_names.push_back(p_name);
	return stop_functions[stop_names.size() - 1];
}

// The library expects a result that the loader cannot make up, so this does not return. The name
// goes to stderr for a person and as a "stopped" record for the host.
void stop_unoffered(const std::string &p_name) {
	fprintf(stderr, "mirkel_abi_loader: the library called %s, which this loader does not offer; the load stops here\n", p_name.c_str());
	fflush(stderr);
	emit({ "stopped", p_name });
	// _exit skips exit handlers and static destructors, which could call back into the interface
	// from a half-finished load. Nothing is lost, since stderr was flushed and emit does not
	// buffer. Code 3 sets this end apart from the 0, 1 and 2 that main returns.
	_exit(3);
}

// Created on first use, which is at the start of main and so before the library is opened. The
// interface functions can then rely on it even during the library's static initialization.
LibraryState &library() {
	static LibraryState state;
	return state;
}

// Passed to the library's entry function as its only way to the interface. The tables are asked
// first and the list of known names last, so a real implementation wins over a stop function.
GDExtensionInterfaceFunctionPtr get_proc_address(const char *p_name) {
	if (!p_name) {
		return nullptr;
	}
	const std::string name = p_name;
	if (GDExtensionInterfaceFunctionPtr real = core_function(name)) {
		return real;
	}
	if (GDExtensionInterfaceFunctionPtr real = value_function(name)) {
		return real;
	}
	if (GDExtensionInterfaceFunctionPtr real = registration_function(name)) {
		return real;
	}
	// The list also holds names that are implemented, such as mem_alloc, so this search must stay
	// behind the table lookups. Moved in front, it would turn every offered function into one that
	// stops the load.
	for (const char *known : INTERFACE_FUNCTIONS) {
		if (name == known) {
			return unoffered(name);
		}
	}
	// The engine answers a name it does not know with nothing.
	return nullptr;
}

} // namespace abi_loader
