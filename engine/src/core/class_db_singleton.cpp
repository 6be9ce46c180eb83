/*
 * Offers the class registry through an object whose methods forward each query to the static
 * ClassDB functions and convert the results. Lists become packed or typed arrays, and descriptions
 * of methods and properties become dictionaries built with property_to_dictionary. Answers are
 * read from the registry at the time of the call, so they follow later registrations and removals.
 */
#include <godot_cpp/classes/class_db_singleton.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

namespace {

// Enum and flag fields are cast to int64_t so that they enter the dictionary as plain integers.
// Readers find the values by these key strings, so a renamed key breaks them.
Dictionary property_to_dictionary(const PropertyInfo &p_info) {
	Dictionary d;
	d["name"] = p_info.name;
	d["class_name"] = p_info.class_name;
	d["type"] = int64_t(p_info.type);
	d["hint"] = int64_t(p_info.hint);
	d["hint_string"] = p_info.hint_string;
	d["usage"] = int64_t(p_info.usage);
	return d;
}

} // namespace

// Created on the first call and kept for the rest of the run, so callers share one object and must
// not free it.
ClassDBSingleton *ClassDBSingleton::get_singleton() {
	static ClassDBSingleton *singleton = memnew(ClassDBSingleton);
	return singleton;
}

// Keeps registration order, so a parent stands before its children.
PackedStringArray ClassDBSingleton::get_class_list() const {
	PackedStringArray list;
	for (const StringName &name : ClassDB::get_class_list()) {
		list.push_back(String(name));
	}
	return list;
}

bool ClassDBSingleton::class_exists(const StringName &p_class) const {
	return ClassDB::class_exists(p_class);
}

StringName ClassDBSingleton::get_parent_class(const StringName &p_class) const {
	return ClassDB::get_parent_class(p_class);
}

bool ClassDBSingleton::is_parent_class(const StringName &p_class, const StringName &p_inherits) const {
	return ClassDB::is_parent_class(p_class, p_inherits);
}

bool ClassDBSingleton::can_instantiate(const StringName &p_class) const {
	return ClassDB::can_instantiate(p_class);
}

Variant ClassDBSingleton::instantiate(const StringName &p_class) const {
	Object *object = ClassDB::instantiate(p_class);
	// A failed creation becomes a nil Variant, not a Variant that holds a null object.
	return object ? Variant(object) : Variant();
}

bool ClassDBSingleton::class_has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance) const {
	// ClassDB::get_method climbs to the ancestors, so a search limited to the class has to go
	// through its own method list. For a method bound only in the parent, the result is false with
	// p_no_inheritance and true without it.
	if (p_no_inheritance) {
		for (const MethodInfo &m : ClassDB::get_method_list(p_class, true)) {
			if (m.name == p_method) {
				return true;
			}
		}
		return false;
	}
	return ClassDB::get_method(p_class, p_method) != nullptr;
}

// Each method gives one dictionary, in which the arguments are an array of property dictionaries
// and the return value is a single one. Methods without arguments or defaults still get both
// arrays, empty.
TypedArray<Dictionary> ClassDBSingleton::class_get_method_list(const StringName &p_class, bool p_no_inheritance) const {
	TypedArray<Dictionary> list;
	for (const MethodInfo &m : ClassDB::get_method_list(p_class, p_no_inheritance)) {
		Dictionary d;
		d["name"] = m.name;
		d["flags"] = int64_t(m.flags);
		Array args;
		for (const PropertyInfo &a : m.arguments) {
			args.push_back(property_to_dictionary(a));
		}
		d["args"] = args;
		Array defaults;
		for (const Variant &v : m.default_arguments) {
			defaults.push_back(v);
		}
		d["default_args"] = defaults;
		d["return"] = property_to_dictionary(m.return_val);
		list.push_back(d);
	}
	return list;
}

bool ClassDBSingleton::class_has_signal(const StringName &p_class, const StringName &p_signal) const {
	return ClassDB::has_signal(p_class, p_signal);
}

// Group and subgroup headings appear as entries too; their usage value tells them from properties.
TypedArray<Dictionary> ClassDBSingleton::class_get_property_list(const StringName &p_class, bool p_no_inheritance) const {
	TypedArray<Dictionary> list;
	for (const PropertyInfo &p : ClassDB::get_property_list(p_class, p_no_inheritance)) {
		list.push_back(property_to_dictionary(p));
	}
	return list;
}

// Validity is not passed on, so a missing constant gives 0 just like one whose value is 0.
int64_t ClassDBSingleton::class_get_integer_constant(const StringName &p_class, const StringName &p_name) const {
	return ClassDB::get_integer_constant(p_class, p_name);
}

void ClassDBSingleton::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_class_list"), &ClassDBSingleton::get_class_list);
	ClassDB::bind_method(D_METHOD("class_exists", "class"), &ClassDBSingleton::class_exists);
	ClassDB::bind_method(D_METHOD("get_parent_class", "class"), &ClassDBSingleton::get_parent_class);
	ClassDB::bind_method(D_METHOD("is_parent_class", "class", "inherits"), &ClassDBSingleton::is_parent_class);
	ClassDB::bind_method(D_METHOD("can_instantiate", "class"), &ClassDBSingleton::can_instantiate);
	ClassDB::bind_method(D_METHOD("instantiate", "class"), &ClassDBSingleton::instantiate);
	// The single default belongs to the last of the three arguments, so a call with two arguments
	// searches the ancestors as well.
	ClassDB::bind_method(D_METHOD("class_has_method", "class", "method", "no_inheritance"), &ClassDBSingleton::class_has_method, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("class_has_signal", "class", "signal"), &ClassDBSingleton::class_has_signal);
	ClassDB::bind_method(D_METHOD("class_get_integer_constant", "class", "name"), &ClassDBSingleton::class_get_integer_constant);
}

} // namespace godot
