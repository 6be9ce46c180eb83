// The class database's side of registration: each call is checked as the engine checks it and written
// into the record.

#include "loader.hpp"

namespace abi_loader {

namespace {

// Engine classes a game class may derive from, by the level at which the engine has them. A base that is
// neither one of these nor a class of the library is taken as an engine class the loader does not list.
const std::pair<const char *, int> ENGINE_CLASS_LEVELS[] = {
	{ "Object", GDEXTENSION_INITIALIZATION_CORE },
	{ "RefCounted", GDEXTENSION_INITIALIZATION_CORE },
	{ "Resource", GDEXTENSION_INITIALIZATION_CORE },
	{ "Node", GDEXTENSION_INITIALIZATION_SCENE },
	{ "Node2D", GDEXTENSION_INITIALIZATION_SCENE },
	{ "Node3D", GDEXTENSION_INITIALIZATION_SCENE },
	{ "CanvasItem", GDEXTENSION_INITIALIZATION_SCENE },
	{ "CanvasLayer", GDEXTENSION_INITIALIZATION_SCENE },
	{ "Control", GDEXTENSION_INITIALIZATION_SCENE },
	{ "VisualInstance3D", GDEXTENSION_INITIALIZATION_SCENE },
	{ "GeometryInstance3D", GDEXTENSION_INITIALIZATION_SCENE },
	{ "MeshInstance3D", GDEXTENSION_INITIALIZATION_SCENE },
	{ "CollisionObject3D", GDEXTENSION_INITIALIZATION_SCENE },
	{ "PhysicsBody3D", GDEXTENSION_INITIALIZATION_SCENE },
	{ "StaticBody3D", GDEXTENSION_INITIALIZATION_SCENE },
	{ "AnimatableBody3D", GDEXTENSION_INITIALIZATION_SCENE },
	{ "RigidBody3D", GDEXTENSION_INITIALIZATION_SCENE },
	{ "CharacterBody3D", GDEXTENSION_INITIALIZATION_SCENE },
	{ "Area3D", GDEXTENSION_INITIALIZATION_SCENE },
};

// Gives -1 for a class that is not in the table. Every real level is 0 or more, so in
// register_extension_class3 the test "level > current_level" cannot refuse such a base, and it
// passes as an engine class.
int engine_class_level(const std::string &p_name) {
	for (const auto &[name, level] : ENGINE_CLASS_LEVELS) {
		if (p_name == name) {
			return level;
		}
	}
	return -1;
}

// Copies every text into strings of its own. The library owns the structure and may release it as
// soon as the registration call returns, while the record is read only after the library has been
// unloaded.
abi_record::Property property_of(const GDExtensionPropertyInfo &p_info, int p_metadata) {
	return abi_record::make_property(int(p_info.type), utf8_of(p_info.name), utf8_of(p_info.class_name), p_info.hint, utf8_of(p_info.hint_string), p_info.usage, p_metadata);
}

// The library gets the address of LibraryState::token in its entry call and must pass the same
// address back in each registration. The address is compared and the byte behind it is never read.
// On false the error has already been reported, so callers just return.
bool is_ours(GDExtensionClassLibraryPtr p_library, const char *p_call) {
	if (p_library != &library().token) {
		report_error(std::string(p_call) + " was given a library the engine did not load");
		return false;
	}
	return true;
}

// The live class of that name, or null with an error naming what was being registered.
abi_record::Class *registered_class(GDExtensionConstStringNamePtr p_class, const std::string &p_what) {
	// Every registration that adds a member to a class looks the class up here, so a class must be
	// registered before its members. A withdrawn class keeps its entry in index_of, which is why
	// the flag is tested as well as the name.
	LibraryState &state = library();
	const std::string name = utf8_of(p_class);
	auto it = state.index_of.find(name);
	if (it == state.index_of.end() || state.callbacks[it->second].withdrawn) {
		report_error(p_what + " of class " + name + ", which is not registered");
		return nullptr;
	}
	// Reports the error but still returns the class, so the member goes into the record while the
	// load ends with errors.
	if (state.current_level < 0) {
		report_error(p_what + " of class " + name + " registered outside the initialization levels");
	}
	// Points into a vector that grows with each new class, so the pointer is good only until the
	// next class registration. Callers use it within one call and do not keep it.
	return &state.registry.classes[it->second];
}

// The class and its bases among the library's own classes, nearest first.
std::vector<const abi_record::Class *> extension_chain(const abi_record::Class &p_class) {
	const LibraryState &state = library();
	std::vector<const abi_record::Class *> chain;
	// Follows base names through index_of and stops at the first base the library did not
	// register. If Boss derives from Enemy and Enemy from Node3D, the chain for Boss is Boss,
	// Enemy.
	for (const abi_record::Class *cls = &p_class; cls;) {
		chain.push_back(cls);
		auto it = state.index_of.find(cls->base);
		// The pointers lead into registry.classes, so the chain must not be held across a class
		// registration.
		cls = it == state.index_of.end() ? nullptr : &state.registry.classes[it->second];
	}
	return chain;
}

// The chain runs from the class outwards, so a method bound again in a derived class hides the one
// of its base. A method that only an engine class has is not found, as the loader keeps no engine
// methods.
const abi_record::Method *find_method(const abi_record::Class &p_class, const std::string &p_name) {
	for (const abi_record::Class *cls : extension_chain(p_class)) {
		for (const abi_record::Method &method : cls->methods) {
			if (method.name == p_name) {
				return &method;
			}
		}
	}
	return nullptr;
}

// Builds the whole method even when something is wrong with it, so that the caller can still name
// it in further errors. r_ok tells whether it may be recorded; when it is false the reason has
// already been reported.
abi_record::Method method_of(const std::string &p_class, const GDExtensionClassMethodInfo &p_info, bool &r_ok) {
	abi_record::Method method;
	method.name = utf8_of(p_info.name);
	method.flags = p_info.method_flags;
	method.has_return = p_info.has_return_value;
	r_ok = true;
	if (method.has_return) {
		// The description is a pointer that may be null even though the method claims to return a
		// value, so it is tested before it is read.
		if (!p_info.return_value_info) {
			report_error("method " + p_class + "::" + method.name + " returns a value but describes none");
			r_ok = false;
		} else {
			method.return_value = property_of(*p_info.return_value_info, int(p_info.return_value_metadata));
		}
	}
	for (uint32_t i = 0; i < p_info.argument_count; i++) {
		// The metadata array is optional. Without it each argument gets 0, the record's value for
		// no metadata.
		method.arguments.push_back(property_of(p_info.arguments_info[i], p_info.arguments_metadata ? int(p_info.arguments_metadata[i]) : 0));
	}
	// Defaults belong to the last arguments: with three arguments and one default, the default is
	// the third's. More defaults than arguments could not be matched to anything, so the method is
	// refused.
	if (p_info.default_argument_count > p_info.argument_count) {
		report_error("method " + p_class + "::" + method.name + " has " + std::to_string(p_info.default_argument_count) + " defaults for " + std::to_string(p_info.argument_count) + " arguments");
		r_ok = false;
	}
	for (uint32_t i = 0; i < p_info.default_argument_count; i++) {
		// Kept as text, because the variants belong to the library and will be gone when the
		// record is written.
		method.defaults.push_back(variant_record_text(p_info.default_arguments[i]));
	}
	return method;
}

// Runs through its checks one after another and returns at the first that fails, so one bad
// registration gives one error. The class, its callbacks and its index are added only after the
// last check. A refused class stays unknown, and later registrations of its members are reported
// too.
void register_extension_class3(GDExtensionClassLibraryPtr p_library, GDExtensionConstStringNamePtr p_class_name, GDExtensionConstStringNamePtr p_parent_class_name, const GDExtensionClassCreationInfo3 *p_info) {
	if (!is_ours(p_library, "classdb_register_extension_class3")) {
		return;
	}
	LibraryState &state = library();
	const std::string name = utf8_of(p_class_name);
	const std::string base = utf8_of(p_parent_class_name);
	if (name.empty()) {
		report_error("a class is registered without a name");
		return;
	}
	// Names are never removed from index_of, so a class that was withdrawn cannot be registered
	// again under the same name either.
	if (state.index_of.count(name)) {
		report_error("class " + name + " is registered twice");
		return;
	}
	// current_level is also set while a deinitialization level runs, so the level alone would let
	// a class through there; the second flag closes that phase.
	if (state.current_level < 0 || state.deinitializing) {
		report_error("class " + name + " is registered outside the initialization levels");
		return;
	}
	// Catches classes registered in the wrong order. If Boss is registered first with base Enemy,
	// Enemy is unknown, is taken for an engine class and is noted here with Boss. When Enemy is
	// then registered, this finds the note and names Boss in the error.
	auto taken = state.engine_bases.find(name);
	if (taken != state.engine_bases.end()) {
		report_error("class " + name + " is registered after " + taken->second + ", which derives from it");
		return;
	}
	auto parent = state.index_of.find(base);
	if (parent != state.index_of.end()) {
		// The base is in index_of but has been withdrawn, so there is no live class left to derive
		// from.
		if (state.callbacks[parent->second].withdrawn) {
			report_error("class " + name + " derives from " + base + ", which has been withdrawn");
			return;
		}
	} else {
		const int level = engine_class_level(base);
		// The engine's classes appear level by level. Node3D is listed at SCENE, which is 2, so a
		// class registered at SERVERS, which is 1, is refused since 2 > 1; at SCENE it is
		// accepted. Resource is listed at CORE, which is 0, and is accepted at every level.
		if (base.empty() || level > state.current_level) {
			report_error("class " + name + " derives from " + (base.empty() ? std::string("nothing") : base + ", which the engine does not have yet at level " + abi_record::level_name(state.current_level)));
			return;
		}
		// emplace keeps the first entry, so the order error above names the first class that
		// derived from this base.
		state.engine_bases.emplace(base, name);
	}
	if (!p_info || !p_info->create_instance_func || !p_info->free_instance_func) {
		report_error("class " + name + " is registered without its create and free functions");
		return;
	}
	abi_record::Class cls;
	cls.name = name;
	cls.base = base;
	cls.level = state.current_level;
	cls.is_virtual = p_info->is_virtual;
	cls.is_abstract = p_info->is_abstract;
	cls.is_exposed = p_info->is_exposed;
	cls.is_runtime = p_info->is_runtime;
	// The index is the size before the push. registry.classes and callbacks are parallel vectors,
	// so the two pushes below must stay together; a return between them would give later classes
	// the callbacks of another.
	state.index_of[name] = state.registry.classes.size();
	state.registry.classes.push_back(cls);
	// Kept for ask_engine_virtuals, which calls get_virtual with this userdata after the last
	// initialization level. get_virtual may be null; the class is then not asked.
	LibraryState::Callbacks callbacks;
	callbacks.userdata = p_info->class_userdata;
	callbacks.get_virtual = p_info->get_virtual_func;
	state.callbacks.push_back(callbacks);
}

// Records a bound method. Accessors are looked up among these methods, so a method must be bound
// before the property that uses it.
void register_extension_class_method(GDExtensionClassLibraryPtr p_library, GDExtensionConstStringNamePtr p_class_name, const GDExtensionClassMethodInfo *p_method_info) {
	if (!is_ours(p_library, "classdb_register_extension_class_method")) {
		return;
	}
	abi_record::Class *cls = registered_class(p_class_name, "a method");
	if (!cls || !p_method_info) {
		return;
	}
	bool ok = true;
	abi_record::Method method = method_of(cls->name, *p_method_info, ok);
	if (method.name.empty()) {
		report_error("a method of " + cls->name + " is bound without a name");
		return;
	}
	// Only the class's own methods are compared. A method with the same name in a base is allowed
	// and is hidden by this one in find_method.
	for (const abi_record::Method &bound : cls->methods) {
		if (bound.name == method.name) {
			report_error("method " + cls->name + "::" + method.name + " is bound twice");
			return;
		}
	}
	if (!p_method_info->call_func) {
		report_error("method " + cls->name + "::" + method.name + " is bound without a call function");
		return;
	}
	// method_of has already reported what was wrong, so the method is dropped without another
	// error. A property that names it as accessor will then fail in check_accessor, unless a base
	// has a method of that name.
	if (ok) {
		cls->methods.push_back(method);
	}
}

// Declared virtuals go into a list of their own, so they neither clash with bound methods of the
// same name nor count as accessors for a property.
void register_extension_class_virtual_method(GDExtensionClassLibraryPtr p_library, GDExtensionConstStringNamePtr p_class_name, const GDExtensionClassVirtualMethodInfo *p_method_info) {
	if (!is_ours(p_library, "classdb_register_extension_class_virtual_method")) {
		return;
	}
	abi_record::Class *cls = registered_class(p_class_name, "a virtual method");
	if (!cls || !p_method_info) {
		return;
	}
	abi_record::Method method;
	method.name = utf8_of(p_method_info->name);
	method.flags = p_method_info->method_flags;
	method.return_value = property_of(p_method_info->return_value, int(p_method_info->return_value_metadata));
	// This structure has no flag for a return value as the one for bound methods has, so it is
	// derived from the type: anything but nil counts as a return.
	method.has_return = method.return_value.type != abi_record::VARIANT_TYPE_NIL;
	for (uint32_t i = 0; i < p_method_info->argument_count; i++) {
		method.arguments.push_back(property_of(p_method_info->arguments[i], p_method_info->arguments_metadata ? int(p_method_info->arguments_metadata[i]) : 0));
	}
	for (const abi_record::Method &bound : cls->script_virtuals) {
		if (bound.name == method.name) {
			report_error("virtual method " + cls->name + "::" + method.name + " is declared twice");
			return;
		}
	}
	cls->script_virtuals.push_back(method);
}

void register_extension_class_integer_constant(GDExtensionClassLibraryPtr p_library, GDExtensionConstStringNamePtr p_class_name, GDExtensionConstStringNamePtr p_enum_name, GDExtensionConstStringNamePtr p_constant_name, GDExtensionInt p_constant_value, GDExtensionBool p_is_bitfield) {
	if (!is_ours(p_library, "classdb_register_extension_class_integer_constant")) {
		return;
	}
	abi_record::Class *cls = registered_class(p_class_name, "a constant");
	if (!cls) {
		return;
	}
	abi_record::Constant constant;
	constant.enum_name = utf8_of(p_enum_name);
	constant.name = utf8_of(p_constant_name);
	constant.value = p_constant_value;
	constant.is_bitfield = p_is_bitfield;
	// Compares names without their enums, because all constants of a class share one set of names.
	// If the enums State and Mode both hold NONE, the second NONE is refused.
	for (const abi_record::Constant &bound : cls->constants) {
		if (bound.name == constant.name) {
			report_error("constant " + cls->name + "::" + constant.name + " is registered twice");
			return;
		}
	}
	cls->constants.push_back(constant);
}

// The accessor must be a method of the class or of one of its bases in the library, taking p_arguments.
bool check_accessor(const abi_record::Class &p_class, const std::string &p_property, const char *p_role, const std::string &p_method, size_t p_arguments) {
	const abi_record::Method *method = find_method(p_class, p_method);
	if (!method) {
		report_error("property " + p_class.name + "." + p_property + ": its " + p_role + " " + p_method + " is not a method of the class");
		return false;
	}
	// Only the number of arguments is checked; their types are not compared with the property's.
	if (method->arguments.size() != p_arguments) {
		report_error("property " + p_class.name + "." + p_property + ": its " + p_role + " " + p_method + " takes " + std::to_string(method->arguments.size()) + " arguments, not " + std::to_string(p_arguments));
		return false;
	}
	return true;
}

// Also does the work for properties without an index, which register_extension_class_property
// passes on with -1. Both accessors must already be bound when the property is registered.
void register_extension_class_property_indexed(GDExtensionClassLibraryPtr p_library, GDExtensionConstStringNamePtr p_class_name, const GDExtensionPropertyInfo *p_info, GDExtensionConstStringNamePtr p_setter, GDExtensionConstStringNamePtr p_getter, GDExtensionInt p_index) {
	if (!is_ours(p_library, "classdb_register_extension_class_property_indexed")) {
		return;
	}
	abi_record::Class *cls = registered_class(p_class_name, "a property");
	if (!cls || !p_info) {
		return;
	}
	abi_record::ClassProperty property;
	property.info = property_of(*p_info, 0);
	property.setter = utf8_of(p_setter);
	property.getter = utf8_of(p_getter);
	property.index = p_index;
	const std::string &name = property.info.name;
	for (const abi_record::ClassProperty &bound : cls->properties) {
		// Groups and subgroups share this list but are only headings, so a property may carry the
		// same name as its group. Their usage has bit 64 or 256 set; a property with the default
		// usage 6 has neither.
		if (bound.info.name == name && !(bound.info.usage & (abi_record::USAGE_GROUP | abi_record::USAGE_SUBGROUP))) {
			report_error("property " + cls->name + "." + name + " is registered twice");
			return;
		}
	}
	// An indexed accessor takes the index as an additional argument. With index 2 the getter must
	// take one argument and the setter two; with -1 the getter takes none and the setter one.
	const size_t indexed = p_index >= 0 ? 1 : 0;
	if (property.getter.empty()) {
		report_error("property " + cls->name + "." + name + " has no getter");
		return;
	}
	// The setter is optional, and without one the property is read-only. The getter is checked
	// first and a failure there skips the setter, so a property gives at most one accessor error.
	if (!check_accessor(*cls, name, "getter", property.getter, indexed) || (!property.setter.empty() && !check_accessor(*cls, name, "setter", property.setter, indexed + 1))) {
		return;
	}
	cls->properties.push_back(property);
}

void register_extension_class_property(GDExtensionClassLibraryPtr p_library, GDExtensionConstStringNamePtr p_class_name, const GDExtensionPropertyInfo *p_info, GDExtensionConstStringNamePtr p_setter, GDExtensionConstStringNamePtr p_getter) {
	register_extension_class_property_indexed(p_library, p_class_name, p_info, p_setter, p_getter, -1);
}

// A group is stored in the same list as the properties because its place matters: it applies to
// the properties registered after it. Its type stays nil and its accessors empty, so the usage is
// what tells it from a property.
void add_group(GDExtensionClassLibraryPtr p_library, GDExtensionConstStringNamePtr p_class_name, GDExtensionConstStringPtr p_name, GDExtensionConstStringPtr p_prefix, uint32_t p_usage) {
	if (!is_ours(p_library, p_usage == abi_record::USAGE_GROUP ? "classdb_register_extension_class_property_group" : "classdb_register_extension_class_property_subgroup")) {
		return;
	}
	abi_record::Class *cls = registered_class(p_class_name, p_usage == abi_record::USAGE_GROUP ? "a property group" : "a property subgroup");
	if (!cls) {
		return;
	}
	abi_record::ClassProperty group;
	// Name and prefix are Strings here where other calls pass StringNames. Both are one pointer to
	// their text, so utf8_of reads either.
	group.info.name = utf8_of(p_name);
	group.info.hint_string = utf8_of(p_prefix);
	group.info.usage = p_usage;
	cls->properties.push_back(group);
}

void register_extension_class_property_group(GDExtensionClassLibraryPtr p_library, GDExtensionConstStringNamePtr p_class_name, GDExtensionConstStringPtr p_group_name, GDExtensionConstStringPtr p_prefix) {
	add_group(p_library, p_class_name, p_group_name, p_prefix, abi_record::USAGE_GROUP);
}

void register_extension_class_property_subgroup(GDExtensionClassLibraryPtr p_library, GDExtensionConstStringNamePtr p_class_name, GDExtensionConstStringPtr p_subgroup_name, GDExtensionConstStringPtr p_prefix) {
	add_group(p_library, p_class_name, p_subgroup_name, p_prefix, abi_record::USAGE_SUBGROUP);
}

void register_extension_class_signal(GDExtensionClassLibraryPtr p_library, GDExtensionConstStringNamePtr p_class_name, GDExtensionConstStringNamePtr p_signal_name, const GDExtensionPropertyInfo *p_argument_info, GDExtensionInt p_argument_count) {
	if (!is_ours(p_library, "classdb_register_extension_class_signal")) {
		return;
	}
	abi_record::Class *cls = registered_class(p_class_name, "a signal");
	if (!cls) {
		return;
	}
	abi_record::Signal signal;
	signal.name = utf8_of(p_signal_name);
	// The count is signed, so zero or less skips the loop and the argument array, which may then
	// be null, is not touched.
	for (GDExtensionInt i = 0; i < p_argument_count; i++) {
		signal.arguments.push_back(property_of(p_argument_info[i], 0));
	}
	// Unlike methods, signals may not repeat a name from a base in the library, so the whole chain
	// is searched. The error names the class that already has the signal, which may be the class
	// itself.
	for (const abi_record::Class *owner : extension_chain(*cls)) {
		for (const abi_record::Signal &bound : owner->signals) {
			if (bound.name == signal.name) {
				report_error("signal " + signal.name + " of " + cls->name + " is already registered in " + owner->name);
				return;
			}
		}
	}
	cls->signals.push_back(signal);
}

// Marks a class as withdrawn. After the last deinitialization level, load() reports every class
// without this mark, so the library has to withdraw all it registered.
void unregister_extension_class(GDExtensionClassLibraryPtr p_library, GDExtensionConstStringNamePtr p_class_name) {
	if (!is_ours(p_library, "classdb_unregister_extension_class")) {
		return;
	}
	LibraryState &state = library();
	const std::string name = utf8_of(p_class_name);
	auto it = state.index_of.find(name);
	if (it == state.index_of.end() || state.callbacks[it->second].withdrawn) {
		report_error("class " + name + " is withdrawn but is not registered");
		return;
	}
	// Derived classes must go before their bases. With Boss deriving from Enemy, withdrawing Enemy
	// first is refused and Enemy stays registered; once Boss is withdrawn it no longer counts, and
	// Enemy may follow.
	for (size_t i = 0; i < state.registry.classes.size(); i++) {
		if (!state.callbacks[i].withdrawn && state.registry.classes[i].base == name) {
			report_error("class " + name + " is withdrawn before " + state.registry.classes[i].name + ", which derives from it");
			return;
		}
	}
	// Only a flag is set. Erasing the class would shift the indexes held in index_of and take it
	// out of the record, which is written after everything has been withdrawn.
	state.callbacks[it->second].withdrawn = true;
}

} // namespace

GDExtensionInterfaceFunctionPtr registration_function(const std::string &p_name) {
	// Of the class registration calls only the third form is here. For the earlier ones, such as
	// classdb_register_extension_class2, this gives null and get_proc_address goes on to its list
	// of known names. A new function needs an entry here to be found.
	static const FunctionTable functions = {
		interface_entry("classdb_register_extension_class3", &register_extension_class3),
		interface_entry("classdb_register_extension_class_method", &register_extension_class_method),
		interface_entry("classdb_register_extension_class_virtual_method", &register_extension_class_virtual_method),
		interface_entry("classdb_register_extension_class_integer_constant", &register_extension_class_integer_constant),
		interface_entry("classdb_register_extension_class_property", &register_extension_class_property),
		interface_entry("classdb_register_extension_class_property_indexed", &register_extension_class_property_indexed),
		interface_entry("classdb_register_extension_class_property_group", &register_extension_class_property_group),
		interface_entry("classdb_register_extension_class_property_subgroup", &register_extension_class_property_subgroup),
		interface_entry("classdb_register_extension_class_signal", &register_extension_class_signal),
		interface_entry("classdb_unregister_extension_class", &unregister_extension_class),
	};
	return find_function(functions, p_name);
}

} // namespace abi_loader
