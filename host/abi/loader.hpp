#pragma once

// The engine side of the extension C interface, enough to load a library and take its registrations:
// what the interface functions share. Everything the loader does not offer is still handed out, as a
// function that stops the load with its name when called.

#include "class_record.hpp"

#include <gdextension_interface.h>

#include <map>
#include <string>
#include <vector>

namespace abi_loader {

// --- Output to the host: one line per record, tab-separated, written at once so that a crash leaves
// everything before it readable.

void emit(const std::vector<std::string> &p_fields);
void emit_lines(const std::string &p_lines);
// An error the engine would print; the load fails at the end.
void report_error(const std::string &p_text);
int error_count();

// A function that stops the load, naming p_name, when the library calls it. The same name gives the same
// function.
GDExtensionInterfaceFunctionPtr unoffered(const std::string &p_name);
[[noreturn]] void stop_unoffered(const std::string &p_name);

// --- Values the library builds through the interface. A String or StringName is one pointer to its text
// (null for the empty one), a Variant a pointer to its value (null for nil) in the first of its bytes.

std::u32string text_of(const void *p_slot);
std::string utf8_of(const void *p_slot);
std::string utf8(const std::u32string &p_text);
// p_slot uninitialized.
void new_text(void *p_slot, std::u32string p_text);
void destroy_text(void *p_slot);
// Frees the values still made and answers how many there were; only once the library is gone.
size_t free_values_left();
// The value of a Variant as the record writes defaults.
std::string variant_record_text(const void *p_variant);

GDExtensionInterfaceFunctionPtr value_function(const std::string &p_name);

// --- The library's registrations.

struct Version {
	uint32_t major = 4;
	uint32_t minor = 3;
	uint32_t patch = 0;
};

struct LibraryState {
	std::string path;
	Version version;
	std::string version_string;
	// The address that identifies the library in the interface calls.
	char token = 0;
	// The level whose initialization or deinitialization runs; -1 outside them.
	int current_level = -1;
	bool deinitializing = false;
	abi_record::Registry registry;
	// Per class, in registration order: what the engine keeps to ask the class later.
	struct Callbacks {
		void *userdata = nullptr;
		GDExtensionClassGetVirtual get_virtual = nullptr;
		bool withdrawn = false;
	};
	std::vector<Callbacks> callbacks;
	std::map<std::string, size_t> index_of;
	// Base names taken for engine classes, so that a later registration under one of them is seen to
	// come after the classes that derive from it.
	std::map<std::string, std::string> engine_bases;
};

LibraryState &library();

GDExtensionInterfaceFunctionPtr registration_function(const std::string &p_name);

GDExtensionInterfaceFunctionPtr get_proc_address(const char *p_name);

// Interface functions by name.
using FunctionTable = std::map<std::string, GDExtensionInterfaceFunctionPtr>;

template <class F>
FunctionTable::value_type interface_entry(const char *p_name, F p_function) {
	return { p_name, reinterpret_cast<GDExtensionInterfaceFunctionPtr>(p_function) };
}

inline GDExtensionInterfaceFunctionPtr find_function(const FunctionTable &p_table, const std::string &p_name) {
	auto it = p_table.find(p_name);
	return it == p_table.end() ? nullptr : it->second;
}

} // namespace abi_loader
