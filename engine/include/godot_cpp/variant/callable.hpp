/*
 * Declares a value that can name a call target in two ways: an object id with a method name, or a
 * shared custom target wrapping a std::function. Bound arguments sit in a shared array beside
 * either kind. Copies of a Callable share the custom target and the bound array instead of
 * duplicating them.
 */
#pragma once

#include <godot_cpp/core/defs.hpp>
#include <godot_cpp/variant/string_name.hpp>

#include <functional>
#include <memory>

namespace godot {

class Variant;
class Object;
class Array;

// A custom call target (callable_mp and friends): the function receives the call's arguments.
struct _standin_CallableCustom {
	uint64_t object_id = 0;
	StringName name;
	// The bool is an out flag. The makers in callable_method_pointer.hpp only write false to it,
	// so the caller must set it to true first.
	std::function<Variant(const Variant **, int, bool &)> function;
	virtual ~_standin_CallableCustom() = default;
};

class Callable {
	uint64_t _object_id = 0;
	StringName _method;
	std::shared_ptr<Array> _bound;
	std::shared_ptr<_standin_CallableCustom> _custom;

public:
	Callable() = default;
	Callable(Object *p_object, const StringName &p_method);
	explicit Callable(const std::shared_ptr<_standin_CallableCustom> &p_custom);

	// One kind of target is enough: a custom callable with object id 0 is still not null.
	bool is_null() const { return _object_id == 0 && !_custom; }
	bool is_valid() const;
	bool is_custom() const { return (bool)_custom; }
	Object *get_object() const;
	uint64_t get_object_id() const;
	StringName get_method() const;
	Array get_bound_arguments() const;
	int64_t get_bound_arguments_count() const;

	Variant callv(const Array &p_arguments) const;

	STANDIN_INTERNAL()
	// Calls with the given arguments followed by the bound ones; r_ok is false when nothing ran.
	Variant call_with(const Variant **p_args, int p_argcount, bool *r_ok = nullptr) const;

public:
	template <class... Args>
	Variant call(const Args &...p_args) const;
	template <class... Args>
	void call_deferred(const Args &...p_args) const;
	template <class... Args>
	Callable bind(const Args &...p_args) const;
	Callable bindv(const Array &p_arguments);
	Callable unbind(int64_t p_argcount) const;

	bool operator==(const Callable &p_other) const;
	bool operator!=(const Callable &p_other) const { return !(*this == p_other); }

	STANDIN_INTERNAL()
	void call_deferredv(const Array &p_arguments) const;
};

} // namespace godot
