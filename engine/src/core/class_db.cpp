/*
 * Keeps the process-wide table of classes that registration fills and reflection queries read.
 * _set_current_api sets the stamp for what follows, _register_class adds a class whose parent is
 * already there, and methods, properties, signals and constants are then attached to it by class
 * name. Lookups of a member start at the class and climb through parent names until find_class
 * returns null, so the nearest definition wins. All of it lives in one Registry, whose containers
 * have to change together. _deinitialize takes the extension classes of one level out again.
 */
#include <godot_cpp/core/class_db.hpp>

#include "core/output.hpp"

#include <map>
#include <memory>
#include <set>
#include <unordered_map>

namespace godot {

namespace {

// One row of a class's property list, which also holds group and subgroup headings. Headings leave
// setter and getter empty and index at -1, and lookups by name skip them by their usage flags.
struct PropertyRecord {
	PropertyInfo info;
	StringName setter;
	StringName getter;
	int index = -1;
};

// Holds only what the class itself declares; inherited members are found by following parent. The
// unique_ptr values make it movable but not copyable.
struct ClassInfo {
	StringName name;
	StringName parent;
	ClassDB::CreateFunction create = nullptr;
	bool is_abstract = false;
	bool is_virtual = false;
	bool is_exposed = true;
	bool is_runtime = false;
	// Copied from the registry at registration, together with level; the two decide which
	// _deinitialize call removes the class.
	ClassDB::APIType api = ClassDB::API_CORE;
	int level = -1;
	std::map<StringName, std::unique_ptr<MethodBind>> methods;
	// Binding order, which the sorted methods map loses. Each name here is a key of that map.
	std::vector<StringName> method_order;
	std::vector<PropertyRecord> properties;
	std::map<StringName, MethodInfo> signals;
	std::vector<StringName> signal_order;
	std::map<StringName, int64_t> constants;
	// Transparent, so a check by a plain C string makes no string of it.
	std::set<std::string, std::less<>> virtual_overrides;
};

// The classes map owns the records, by_name points into it and order remembers the registration
// order; a class is in all three or in none. The pointers stay valid while other classes come and
// go, because std::map does not move its nodes.
struct Registry {
	std::map<StringName, ClassInfo> classes;
	// The same classes found by the name's identity, not its text: the lookups of every frame (virtual
	// overrides, parent classes, signals) go through this.
	std::unordered_map<StringName, ClassInfo *> by_name;
	std::vector<StringName> order;
	// Kept apart from the class records, so a count outlives the removal of its class.
	std::map<StringName, int> bind_counts;
	ClassDB::APIType current_api = ClassDB::API_CORE;
	int current_level = -1;
};

// The static is built on the first call, so code that runs during static initialization can
// already use it.
Registry &registry() {
	static Registry r;
	return r;
}

// Null means not registered. The empty parent name of a root class finds nothing either, which is
// what ends the loops over ancestors below.
ClassInfo *find_class(const StringName &p_class) {
	const Registry &r = registry();
	auto it = r.by_name.find(p_class);
	return it == r.by_name.end() ? nullptr : it->second;
}

} // namespace

// The class must be registered before this call, since an unknown name is ignored without an
// error. The text is copied into a std::string, so p_virtual need not outlive the call.
void _standin_add_virtual_override(const StringName &p_class, const char *p_virtual) {
	ClassInfo *info = find_class(p_class);
	if (info) {
		info->virtual_overrides.insert(p_virtual);
	}
}

void _standin_note_bind_methods(const StringName &p_class) {
	registry().bind_counts[p_class]++;
}

// Uses find rather than operator[], so asking about a class adds no zero entry.
int _standin_bind_count(const StringName &p_class) {
	auto it = registry().bind_counts.find(p_class);
	return it == registry().bind_counts.end() ? 0 : it->second;
}

// Refuses a name already taken and a parent that is not there yet, so bases must be registered
// before derived classes; an empty parent marks a root. Both checks come before any change, so a
// refusal leaves the registry as it was.
bool ClassDB::_register_class(const StringName &p_name, const StringName &p_parent, CreateFunction p_create, bool p_abstract, bool p_virtual, bool p_exposed, bool p_runtime) {
	Registry &r = registry();
	if (r.classes.count(p_name)) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, String("Class '") + String(p_name) + "' already exists.");
		return false;
	}
	if (p_parent != StringName() && !r.classes.count(p_parent)) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, String("Cannot register class '") + String(p_name) + "': its parent class '" + String(p_parent) + "' is not registered.");
		return false;
	}
	ClassInfo info;
	info.name = p_name;
	info.parent = p_parent;
	info.create = p_create;
	info.is_abstract = p_abstract;
	info.is_virtual = p_virtual;
	info.is_exposed = p_exposed;
	info.is_runtime = p_runtime;
	info.api = r.current_api;
	info.level = r.current_level;
	// The record has to be in the map before its address is taken: by_name must point at the
	// stored node, not at the local info, which dies at the return.
	ClassInfo &stored = r.classes[p_name];
	stored = std::move(info);
	r.by_name[p_name] = &stored;
	r.order.push_back(p_name);
	return true;
}

// Takes ownership of p_bind. Each refusal deletes it and returns null, so the caller must not
// touch it afterwards; on success the class's methods map owns it and the returned pointer is only
// borrowed.
MethodBind *ClassDB::_bind_method(MethodDefinition p_definition, MethodBind *p_bind, std::vector<Variant> p_defaults) {
	ClassInfo *info = find_class(p_bind->instance_class);
	if (!info) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, String("Class '") + String(p_bind->instance_class) + "' is not registered; cannot bind '" + String(p_definition.name) + "'.");
		delete p_bind;
		return nullptr;
	}
	// Only the class's own methods are checked, so a derived class may bind a name its parent has,
	// and get_method then finds the derived one first.
	if (info->methods.count(p_definition.name)) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, String("Method '") + String(info->name) + "::" + String(p_definition.name) + "' already bound.");
		delete p_bind;
		return nullptr;
	}
	// A method of three arguments needs exactly three argument names; two or four are refused.
	// Defaults may be fewer than the arguments but not more.
	if (int(p_definition.args.size()) != p_bind->argument_count) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, String("Method '") + String(info->name) + "::" + String(p_definition.name) + "': the argument names do not match the argument count.");
		delete p_bind;
		return nullptr;
	}
	if (int(p_defaults.size()) > p_bind->argument_count) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, String("Method '") + String(info->name) + "::" + String(p_definition.name) + "': more default arguments than arguments.");
		delete p_bind;
		return nullptr;
	}
	p_bind->name = p_definition.name;
	p_bind->argument_names = p_definition.args;
	p_bind->default_arguments = p_defaults;
	info->methods[p_definition.name].reset(p_bind);
	info->method_order.push_back(p_definition.name);
	return p_bind;
}

// Stores a heading in the same list as the properties, with the prefix carried in the hint string.
// The list keeps the order of calls, so a heading must be added before the properties it
// introduces.
void ClassDB::add_property_group(const StringName &p_class, const String &p_name, const String &p_prefix) {
	ClassInfo *info = find_class(p_class);
	ERR_FAIL_NULL(info);
	PropertyRecord record;
	record.info = PropertyInfo(Variant::NIL, StringName(p_name), PROPERTY_HINT_NONE, p_prefix, PROPERTY_USAGE_GROUP);
	info->properties.push_back(record);
}

// Differs from add_property_group in the usage flag alone.
void ClassDB::add_property_subgroup(const StringName &p_class, const String &p_name, const String &p_prefix) {
	ClassInfo *info = find_class(p_class);
	ERR_FAIL_NULL(info);
	PropertyRecord record;
	record.info = PropertyInfo(Variant::NIL, StringName(p_name), PROPERTY_HINT_NONE, p_prefix, PROPERTY_USAGE_SUBGROUP);
	info->properties.push_back(record);
}

// Both accessors must be bound before the property is added. get_method climbs the ancestors, so
// an inherited setter or getter will do. An empty setter is accepted and gives a property without
// one, while a getter is required.
void ClassDB::add_property(const StringName &p_class, const PropertyInfo &p_pinfo, const StringName &p_setter, const StringName &p_getter, int p_index) {
	ClassInfo *info = find_class(p_class);
	ERR_FAIL_NULL(info);
	if (p_setter != StringName() && !get_method(p_class, p_setter)) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, String("Setter '") + String(p_setter) + "' of property '" + String(p_pinfo.name) + "' is not bound in class '" + String(p_class) + "'.");
		return;
	}
	if (!get_method(p_class, p_getter)) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, String("Getter '") + String(p_getter) + "' of property '" + String(p_pinfo.name) + "' is not bound in class '" + String(p_class) + "'.");
		return;
	}
	// Headings are passed over, so a group and a property may share a name. Ancestors are not
	// searched, so a derived class may declare a parent's property again.
	for (const PropertyRecord &r : info->properties) {
		if (r.info.name == p_pinfo.name && !(r.info.usage & (PROPERTY_USAGE_GROUP | PROPERTY_USAGE_SUBGROUP))) {
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, String("Property '") + String(p_pinfo.name) + "' already exists in class '" + String(p_class) + "'.");
			return;
		}
	}
	PropertyRecord record;
	record.info = p_pinfo;
	record.setter = p_setter;
	record.getter = p_getter;
	record.index = p_index;
	info->properties.push_back(record);
}

void ClassDB::add_signal(const StringName &p_class, const MethodInfo &p_signal) {
	ClassInfo *info = find_class(p_class);
	ERR_FAIL_NULL(info);
	if (info->signals.count(p_signal.name)) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, String("Class '") + String(p_class) + "' already has a signal '" + String(p_signal.name) + "'.");
		return;
	}
	info->signals[p_signal.name] = p_signal;
	info->signal_order.push_back(p_signal.name);
}

// The enum name and the last flag are ignored: the constants of a class share one flat table.
// Binding a name twice keeps the later value without an error.
void ClassDB::bind_integer_constant(const StringName &p_class_name, const StringName &, const StringName &p_constant_name, int64_t p_constant_value, bool) {
	ClassInfo *info = find_class(p_class_name);
	ERR_FAIL_NULL(info);
	info->constants[p_constant_name] = p_constant_value;
}

bool ClassDB::class_exists(const StringName &p_class) {
	return find_class(p_class) != nullptr;
}

// An empty result means either a root class or an unknown one; class_exists tells them apart.
StringName ClassDB::get_parent_class(const StringName &p_class) {
	ClassInfo *info = find_class(p_class);
	return info ? info->parent : StringName();
}

// A class counts as its own parent. With Leaf under Middle under Root, asking whether Leaf
// inherits Root compares Leaf, Middle and then Root, and returns true. An empty p_class gives
// false at once.
bool ClassDB::is_parent_class(const StringName &p_class, const StringName &p_inherits) {
	StringName c = p_class;
	while (c != StringName()) {
		if (c == p_inherits) {
			return true;
		}
		ClassInfo *info = find_class(c);
		if (!info) {
			return false;
		}
		c = info->parent;
	}
	return false;
}

// Exposure counts here but not in instantiate, which can still create an unexposed class.
bool ClassDB::can_instantiate(const StringName &p_class) {
	ClassInfo *info = find_class(p_class);
	return info && info->create && !info->is_abstract && !info->is_virtual && info->is_exposed;
}

Object *ClassDB::instantiate(const StringName &p_class) {
	ClassInfo *info = find_class(p_class);
	if (!info) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, String("Class '") + String(p_class) + "' does not exist.");
		return nullptr;
	}
	if (!info->create || info->is_abstract || info->is_virtual) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, String("Class '") + String(p_class) + "' or its base class cannot be instantiated.");
		return nullptr;
	}
	return info->create();
}

// The nearest binding hides those of the classes above. The result stays owned by the registry and
// dies when its class is removed.
MethodBind *ClassDB::get_method(const StringName &p_class, const StringName &p_method) {
	ClassInfo *info = find_class(p_class);
	while (info) {
		auto it = info->methods.find(p_method);
		if (it != info->methods.end()) {
			return it->second.get();
		}
		info = find_class(info->parent);
	}
	return nullptr;
}

bool ClassDB::has_signal(const StringName &p_class, const StringName &p_signal, bool p_no_inheritance) {
	ClassInfo *info = find_class(p_class);
	while (info) {
		if (info->signals.count(p_signal)) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
		info = find_class(info->parent);
	}
	return false;
}

bool ClassDB::has_property(const StringName &p_class, const StringName &p_property, bool p_no_inheritance) {
	ClassInfo *info = find_class(p_class);
	while (info) {
		for (const PropertyRecord &r : info->properties) {
			if (r.info.name == p_property && !(r.info.usage & (PROPERTY_USAGE_GROUP | PROPERTY_USAGE_SUBGROUP))) {
				return true;
			}
		}
		if (p_no_inheritance) {
			break;
		}
		info = find_class(info->parent);
	}
	return false;
}

// The outputs are written only on a match, so the result must be checked before they are read.
// r_index may be null.
bool ClassDB::get_property_accessors(const StringName &p_class, const StringName &p_property, StringName &r_setter, StringName &r_getter, int *r_index) {
	ClassInfo *info = find_class(p_class);
	while (info) {
		for (const PropertyRecord &r : info->properties) {
			if (r.info.name == p_property && !(r.info.usage & (PROPERTY_USAGE_GROUP | PROPERTY_USAGE_SUBGROUP))) {
				r_setter = r.setter;
				r_getter = r.getter;
				if (r_index) {
					*r_index = r.index;
				}
				return true;
			}
		}
		info = find_class(info->parent);
	}
	return false;
}

std::vector<PropertyInfo> ClassDB::get_property_list(const StringName &p_class, bool p_no_inheritance) {
	std::vector<PropertyInfo> list;
	std::vector<ClassInfo *> chain;
	// With p_no_inheritance the step yields null, which ends the loop after the class itself.
	for (ClassInfo *info = find_class(p_class); info; info = p_no_inheritance ? nullptr : find_class(info->parent)) {
		chain.push_back(info);
	}
	// The chain was gathered from the class upwards, so it is read backwards to put base
	// properties first: Root, Middle, Leaf. Headings are copied too and keep their place in front
	// of the properties added after them.
	for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
		for (const PropertyRecord &r : (*it)->properties) {
			list.push_back(r.info);
		}
	}
	return list;
}

// Own methods come before inherited ones, the reverse of get_property_list. A name bound in both a
// class and its parent appears twice.
std::vector<MethodInfo> ClassDB::get_method_list(const StringName &p_class, bool p_no_inheritance) {
	std::vector<MethodInfo> list;
	for (ClassInfo *info = find_class(p_class); info; info = p_no_inheritance ? nullptr : find_class(info->parent)) {
		for (const StringName &name : info->method_order) {
			list.push_back(info->methods[name]->get_method_info());
		}
	}
	return list;
}

std::vector<MethodInfo> ClassDB::get_signal_list(const StringName &p_class, bool p_no_inheritance) {
	std::vector<MethodInfo> list;
	for (ClassInfo *info = find_class(p_class); info; info = p_no_inheritance ? nullptr : find_class(info->parent)) {
		for (const StringName &name : info->signal_order) {
			list.push_back(info->signals[name]);
		}
	}
	return list;
}

// Returns 0 both for a constant of value 0 and for a missing one; r_valid, which may be null,
// tells them apart.
int64_t ClassDB::get_integer_constant(const StringName &p_class, const StringName &p_name, bool *r_valid) {
	for (ClassInfo *info = find_class(p_class); info; info = find_class(info->parent)) {
		auto it = info->constants.find(p_name);
		if (it != info->constants.end()) {
			if (r_valid) {
				*r_valid = true;
			}
			return it->second;
		}
	}
	if (r_valid) {
		*r_valid = false;
	}
	return 0;
}

// Gives the class's own constants only, in the map's key order and not in binding order.
std::vector<std::pair<StringName, int64_t>> ClassDB::get_integer_constant_list(const StringName &p_class) {
	std::vector<std::pair<StringName, int64_t>> list;
	if (ClassInfo *info = find_class(p_class)) {
		list.assign(info->constants.begin(), info->constants.end());
	}
	return list;
}

// On false, r_flags is left untouched.
bool ClassDB::get_class_flags(const StringName &p_class, ClassFlags &r_flags) {
	ClassInfo *info = find_class(p_class);
	if (!info) {
		return false;
	}
	r_flags.is_abstract = info->is_abstract;
	r_flags.is_virtual = info->is_virtual;
	r_flags.is_exposed = info->is_exposed;
	r_flags.is_runtime = info->is_runtime;
	return true;
}

// An override recorded for an ancestor counts as well.
bool ClassDB::has_virtual_override(const StringName &p_class, const char *p_virtual) {
	for (ClassInfo *info = find_class(p_class); info; info = find_class(info->parent)) {
		if (info->virtual_overrides.count(p_virtual)) {
			return true;
		}
	}
	return false;
}

ClassDB::APIType ClassDB::get_class_api(const StringName &p_class) {
	ClassInfo *info = find_class(p_class);
	return info ? info->api : API_NONE;
}

std::vector<StringName> ClassDB::get_class_list() {
	return registry().order;
}

std::vector<StringName> ClassDB::get_extension_class_list() {
	std::vector<StringName> list;
	for (const StringName &name : registry().order) {
		// operator[] adds nothing here, since each name in order has its record in classes.
		if (registry().classes[name].api == API_EXTENSION) {
			list.push_back(name);
		}
	}
	return list;
}

// Must be called before registering: both values are stamped on the classes registered afterwards,
// and earlier ones keep theirs.
void ClassDB::_set_current_api(APIType p_api, int p_level) {
	registry().current_api = p_api;
	registry().current_level = p_level;
}

void ClassDB::_deinitialize(int p_level) {
	Registry &r = registry();
	// Going backwards removes derived classes before their parents and keeps the index right after
	// an erase: with five names, removing index 3 moves only the one at 4, which has already been
	// seen.
	for (size_t i = r.order.size(); i-- > 0;) {
		ClassInfo &info = r.classes[r.order[i]];
		if (info.api != API_EXTENSION || info.level != p_level) {
			continue;
		}
		// The name must leave order last, because order[i] is the key for the two erases before
		// it. Erasing from classes also deletes the class's method binds and ends the life of
		// info.
		r.by_name.erase(r.order[i]);
		r.classes.erase(r.order[i]);
		r.order.erase(r.order.begin() + i);
	}
}

} // namespace godot
