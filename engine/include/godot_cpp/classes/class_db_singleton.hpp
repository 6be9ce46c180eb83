/*
 * Answers questions about registered classes by name, from ancestry and creation to methods,
 * signals, properties and constants. The object declares no fields of its own and its queries are
 * const; callers reach it through the static accessor.
 */
#pragma once

#include <godot_cpp/core/object.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/typed_array.hpp>
#include <godot_cpp/variant/variant.hpp>

namespace godot {

// The engine's class database as scripts and extensions query it.
class ClassDBSingleton : public Object {
	GDCLASS(ClassDBSingleton, Object)

protected:
	static void _bind_methods();

public:
	static ClassDBSingleton *get_singleton();

	PackedStringArray get_class_list() const;
	bool class_exists(const StringName &p_class) const;
	StringName get_parent_class(const StringName &p_class) const;
	bool is_parent_class(const StringName &p_class, const StringName &p_inherits) const;
	bool can_instantiate(const StringName &p_class) const;
	// The class is known only at run time, hence the Variant. In Godot a RefCounted result lives
	// as long as something refers to it, while a plain Object or Node must be freed by the caller.
	Variant instantiate(const StringName &p_class) const;
	// With the default false, inherited methods count too; true limits the search to p_class
	// itself.
	bool class_has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance = false) const;
	TypedArray<Dictionary> class_get_method_list(const StringName &p_class, bool p_no_inheritance = false) const;
	bool class_has_signal(const StringName &p_class, const StringName &p_signal) const;
	TypedArray<Dictionary> class_get_property_list(const StringName &p_class, bool p_no_inheritance = false) const;
	int64_t class_get_integer_constant(const StringName &p_class, const StringName &p_name) const;
};

} // namespace godot
