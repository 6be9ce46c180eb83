// mirkel_abi_loader LIBRARY [--entry SYMBOL] [--engine-version X.Y.Z]
//
// Loads an extension library through the engine's C interface alone, as the engine does at start-up: the
// library's static initialization, its entry function with this loader's get_proc_address, the
// initialization levels from CORE to SCENE, then the deinitialization levels in reverse and the unload.
// Writes to stdout, as tab-separated lines, each phase as it begins, every error, and at the end the
// record of what was registered; the host reads them (mirkel_host --abi-check). Exit 0 when the library
// loaded and unloaded without an error, 1 when it did not, 2 for a bad command line.

#include "loader.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace abi_loader;

namespace {

bool parse_version(const std::string &p_text, Version &r_version) {
	unsigned major = 0, minor = 0, patch = 0;
	char tail = 0;
	if (sscanf(p_text.c_str(), "%u.%u.%u%c", &major, &minor, &patch, &tail) != 3) {
		return false;
	}
	r_version.major = major;
	r_version.minor = minor;
	r_version.patch = patch;
	return true;
}

void phase(const std::string &p_what) {
	emit({ "phase", p_what });
}

// The engine virtuals each class answers, asked as the engine asks when it first calls one.
void ask_engine_virtuals() {
	LibraryState &state = library();
	for (size_t i = 0; i < state.registry.classes.size(); i++) {
		const LibraryState::Callbacks &callbacks = state.callbacks[i];
		if (!callbacks.get_virtual) {
			continue;
		}
		for (const char *name : abi_record::NODE_VIRTUALS) {
			void *slot = nullptr;
			new_text(&slot, std::u32string(name, name + strlen(name)));
			if (callbacks.get_virtual(callbacks.userdata, &slot)) {
				state.registry.classes[i].engine_virtuals.push_back(name);
			}
			destroy_text(&slot);
		}
	}
}

int load(void *p_handle, const std::string &p_entry) {
	LibraryState &state = library();
	void *symbol = dlsym(p_handle, p_entry.c_str());
	if (!symbol) {
		emit({ "failed", "the library has no entry function " + p_entry });
		return 1;
	}
	phase("the entry call");
	GDExtensionInitialization initialization{};
	const GDExtensionInitializationFunction entry = reinterpret_cast<GDExtensionInitializationFunction>(symbol);
	if (!entry(&get_proc_address, &state.token, &initialization)) {
		emit({ "refused" });
		return 1;
	}
	if (!initialization.initialize || !initialization.deinitialize) {
		emit({ "failed", "the entry function gave no initialization and deinitialization functions" });
		return 1;
	}

	// Start-up passes every level up to the scene; the editor's only runs in the editor.
	const int last = GDEXTENSION_INITIALIZATION_SCENE;
	for (int level = GDEXTENSION_INITIALIZATION_CORE; level <= last; level++) {
		phase("initialization level " + abi_record::level_name(level));
		state.current_level = level;
		initialization.initialize(initialization.userdata, GDExtensionInitializationLevel(level));
		state.current_level = -1;
	}
	phase("the engine's questions for virtual methods");
	ask_engine_virtuals();
	state.deinitializing = true;
	for (int level = last; level >= GDEXTENSION_INITIALIZATION_CORE; level--) {
		phase("deinitialization level " + abi_record::level_name(level));
		state.current_level = level;
		initialization.deinitialize(initialization.userdata, GDExtensionInitializationLevel(level));
		state.current_level = -1;
	}
	for (size_t i = 0; i < state.registry.classes.size(); i++) {
		if (!state.callbacks[i].withdrawn) {
			report_error("class " + state.registry.classes[i].name + " is still registered after deinitialization");
		}
	}
	return 0;
}

} // namespace

int main(int p_argc, char **p_argv) {
	LibraryState &state = library();
	std::string entry = "mirkel_library_init";
	for (int i = 1; i < p_argc; i++) {
		const std::string arg = p_argv[i];
		if (arg == "--entry" && i + 1 < p_argc) {
			entry = p_argv[++i];
		} else if (arg == "--engine-version" && i + 1 < p_argc) {
			if (!parse_version(p_argv[++i], state.version)) {
				fprintf(stderr, "mirkel_abi_loader: --engine-version needs a version such as 4.3.0\n");
				return 2;
			}
		} else if (state.path.empty() && arg.compare(0, 2, "--") != 0) {
			state.path = arg;
		} else {
			fprintf(stderr, "Usage: mirkel_abi_loader LIBRARY [--entry SYMBOL] [--engine-version X.Y.Z]\n");
			return 2;
		}
	}
	if (state.path.empty()) {
		fprintf(stderr, "Usage: mirkel_abi_loader LIBRARY [--entry SYMBOL] [--engine-version X.Y.Z]\n");
		return 2;
	}
	state.version_string = "Godot Engine v" + std::to_string(state.version.major) + "." + std::to_string(state.version.minor) + (state.version.patch ? "." + std::to_string(state.version.patch) : "") + ".stable.official";

	phase("static initialization");
	void *handle = dlopen(state.path.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (!handle) {
		const char *reason = dlerror();
		emit({ "failed", std::string("cannot open the library: ") + (reason ? reason : "unknown error") });
		return 1;
	}
	int code = load(handle, entry);
	phase("unloading");
	if (dlclose(handle) != 0) {
		const char *reason = dlerror();
		report_error(std::string("cannot unload the library: ") + (reason ? reason : "unknown error"));
	} else if (void *still = dlopen(state.path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
		// Kept mapped (unique symbols keep a library so): its static values go at exit, with it.
		dlclose(still);
	} else if (const size_t left = free_values_left()) {
		report_error("the library left " + std::to_string(left) + " strings, names or variants undestroyed when it unloaded");
	}
	if (code == 0) {
		emit_lines(abi_record::serialize(state.registry));
		code = error_count() ? 1 : 0;
	}
	emit({ code == 0 ? "end" : "end_with_errors" });
	return code;
}
