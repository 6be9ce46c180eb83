/*
 * Gathers what an extension hands over at start-up. An InitObject is built from the values
 * received through the C interface, takes an initialiser, a terminator and a minimum level, and is
 * completed by init(). The setters only store their argument, so they belong before init().
 */
#pragma once

#include <gdextension_interface.h>

namespace godot {

enum ModuleInitializationLevel {
	// The levels reuse the values of the C interface's enum, so converting between the two needs
	// only a cast.
	MODULE_INITIALIZATION_LEVEL_CORE = GDEXTENSION_INITIALIZATION_CORE,
	MODULE_INITIALIZATION_LEVEL_SERVERS = GDEXTENSION_INITIALIZATION_SERVERS,
	MODULE_INITIALIZATION_LEVEL_SCENE = GDEXTENSION_INITIALIZATION_SCENE,
	MODULE_INITIALIZATION_LEVEL_EDITOR = GDEXTENSION_INITIALIZATION_EDITOR,
	MODULE_INITIALIZATION_LEVEL_MAX
};

class GDExtensionBinding {
public:
	using Callback = void (*)(ModuleInitializationLevel p_level);

	class InitObject {
		GDExtensionInterfaceGetProcAddress _get_proc_address;
		GDExtensionClassLibraryPtr _library;
		// A raw pointer to the caller's struct, which must stay valid while this object uses it.
		GDExtensionInitialization *_initialization;
		// Set through const members, as the binding layer declares them.
		mutable Callback _initializer = nullptr;
		mutable Callback _terminator = nullptr;
		mutable ModuleInitializationLevel _minimum_level = MODULE_INITIALIZATION_LEVEL_CORE;

	public:
		InitObject(GDExtensionInterfaceGetProcAddress p_get_proc_address, GDExtensionClassLibraryPtr p_library, GDExtensionInitialization *r_initialization)
				: _get_proc_address(p_get_proc_address), _library(p_library), _initialization(r_initialization) {}

		// Holds one callback: a second call replaces the first.
		void register_initializer(Callback p_init) const { _initializer = p_init; }
		void register_terminator(Callback p_terminate) const { _terminator = p_terminate; }
		void set_minimum_library_initialization_level(ModuleInitializationLevel p_level) const { _minimum_level = p_level; }
		GDExtensionBool init() const;
	};
};

} // namespace godot
