/*
 * Wraps member and static functions behind one interface that takes Variant arguments and gives
 * back a Variant. The create functions deduce the signature and build a template subclass, whose
 * constructor records the argument types, integer ranges and return type in the MethodBind fields.
 * At run time call() completes and checks the arguments, then invoke() casts each Variant to its
 * parameter type, runs the function and converts the result back.
 */
#pragma once

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/core/property_info.hpp>

#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

namespace godot {

template <class R>
Variant _standin_to_variant(R &&p_value) {
	using D = std::remove_cv_t<std::remove_reference_t<R>>;
	// Enums and BitField values go through int64_t, so they reach Variant as integers; other types
	// rely on Variant's own constructors.
	if constexpr (std::is_enum_v<D> || _standin_is_bitfield<D>::value) {
		return Variant(int64_t(p_value));
	} else {
		return Variant(std::forward<R>(p_value));
	}
}

// The whole numbers an argument of type T holds (all of int64 for any other type), so that a caller by
// name can refuse a value the conversion to T would wrap.
struct _StandinIntegerRange {
	int64_t min = std::numeric_limits<int64_t>::min();
	int64_t max = std::numeric_limits<int64_t>::max();
};

template <class T>
constexpr _StandinIntegerRange _standin_integer_range() {
	using D = std::decay_t<T>;
	// An enum takes the range of its underlying type: one based on uint8_t gives 0 to 255.
	if constexpr (std::is_enum_v<D>) {
		return _standin_integer_range<std::underlying_type_t<D>>();
	} else if constexpr (std::is_integral_v<D> && !std::is_same_v<D, bool>) {
		// Held as unsigned because the maximum of uint64_t does not fit an int64_t. That type is
		// capped at the int64_t maximum, while int8_t simply gives -128 to 127.
		constexpr uint64_t most = uint64_t(std::numeric_limits<D>::max());
		return { int64_t(std::numeric_limits<D>::min()), most > uint64_t(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max() : int64_t(most) };
	} else {
		// bool, floating-point and class types land here with the full int64_t range, which
		// excludes no value.
		return {};
	}
}

template <class T, class M, class R, class... P>
class _StandinMethodBindMember;
template <class R, class... P>
class _StandinMethodBindStatic;

// What the binding layer keeps of a bound method is its own; the game only hands the bind to ClassDB.
class MethodBind {
	friend class ClassDB;
	template <class T, class M, class R, class... P>
	friend class _StandinMethodBindMember;
	template <class R, class... P>
	friend class _StandinMethodBindStatic;

public:
	virtual ~MethodBind() = default;

	STANDIN_INTERNAL()
	StringName name;
	StringName instance_class;
	std::vector<StringName> argument_names;
	std::vector<Variant> default_arguments;
	std::vector<Variant::Type> argument_types;
	// Parallel to argument_types: entry i holds the range for parameter i.
	std::vector<_StandinIntegerRange> argument_ranges;
	Variant::Type return_type = Variant::NIL;
	int argument_count = 0;
	bool is_const = false;
	bool is_static = false;
	bool has_return = false;

	// Runs the method with exactly argument_count arguments (defaults already filled in).
	virtual Variant invoke(Object *p_object, const Variant **p_args, bool &r_ok) const = 0;

	// Fills in defaults, checks the count and the types, then runs.
	Variant call(Object *p_object, const Variant **p_args, int p_argcount, bool &r_ok) const;
	Variant call(Object *p_object, const Variant **p_args, int p_argcount, Object::CallError &r_error) const;
	MethodInfo get_method_info() const;
};

// M is the whole pointer-to-member type, so const and non-const methods share this one template.
template <class T, class M, class R, class... P>
class _StandinMethodBindMember : public MethodBind {
	M _method;

	// The index sequence expands to one cast per parameter, so a method with two parameters reads
	// p_args[0] and p_args[1]. The count is not checked here, hence p_args must hold
	// argument_count valid pointers.
	template <size_t... Is>
	Variant _invoke(T *p_object, const Variant **p_args, std::index_sequence<Is...>) const {
		// A void call yields no value to convert, so it needs its own branch and returns an empty
		// Variant.
		if constexpr (std::is_void_v<R>) {
			(p_object->*_method)(VariantCaster<std::decay_t<P>>::cast(*p_args[Is])...);
			return Variant();
		} else {
			return _standin_to_variant((p_object->*_method)(VariantCaster<std::decay_t<P>>::cast(*p_args[Is])...));
		}
	}

public:
	_StandinMethodBindMember(M p_method, bool p_const)
			: _method(p_method) {
		argument_count = int(sizeof...(P));
		is_const = p_const;
		has_return = !std::is_void_v<R>;
		// For a void method return_type keeps its NIL default; has_return tells that apart from a
		// method that returns a value.
		if constexpr (!std::is_void_v<R>) {
			return_type = GetTypeInfo<std::decay_t<R>>::VARIANT_TYPE;
		}
		argument_types = { GetTypeInfo<std::decay_t<P>>::VARIANT_TYPE... };
		argument_ranges = { _standin_integer_range<P>()... };
		instance_class = T::get_class_static();
	}
	Variant invoke(Object *p_object, const Variant **p_args, bool &r_ok) const override {
		// The cast gives null both for a null p_object and for an object of an unrelated class;
		// either way r_ok becomes false and the method does not run.
		T *object = dynamic_cast<T *>(p_object);
		if (!object) {
			r_ok = false;
			return Variant();
		}
		r_ok = true;
		return _invoke(object, p_args, std::index_sequence_for<P...>{});
	}
};

// The counterpart for functions without an object. No class is known from the signature, so
// instance_class keeps its default value.
template <class R, class... P>
class _StandinMethodBindStatic : public MethodBind {
	using Function = R (*)(P...);
	Function _function;

	template <size_t... Is>
	Variant _invoke(const Variant **p_args, std::index_sequence<Is...>) const {
		if constexpr (std::is_void_v<R>) {
			_function(VariantCaster<std::decay_t<P>>::cast(*p_args[Is])...);
			return Variant();
		} else {
			return _standin_to_variant(_function(VariantCaster<std::decay_t<P>>::cast(*p_args[Is])...));
		}
	}

public:
	explicit _StandinMethodBindStatic(R (*p_function)(P...))
			: _function(p_function) {
		argument_count = int(sizeof...(P));
		is_static = true;
		has_return = !std::is_void_v<R>;
		if constexpr (!std::is_void_v<R>) {
			return_type = GetTypeInfo<std::decay_t<R>>::VARIANT_TYPE;
		}
		argument_types = { GetTypeInfo<std::decay_t<P>>::VARIANT_TYPE... };
		argument_ranges = { _standin_integer_range<P>()... };
	}
	// The object is ignored, so r_ok is set to true without any check.
	Variant invoke(Object *, const Variant **p_args, bool &r_ok) const override {
		r_ok = true;
		return _invoke(p_args, std::index_sequence_for<P...>{});
	}
};

// T is deduced from the pointer's own type: for an inherited method it is the base class that
// declares it, and instance_class follows. The bind is allocated with new and handed to the
// caller.
template <class T, class R, class... P>
MethodBind *create_method_bind(R (T::*p_method)(P...)) {
	return new _StandinMethodBindMember<T, R (T::*)(P...), R, P...>(p_method, false);
}

// A pointer to a const method is a distinct type, so it needs this overload, which also sets
// is_const.
template <class T, class R, class... P>
MethodBind *create_method_bind(R (T::*p_method)(P...) const) {
	return new _StandinMethodBindMember<T, R (T::*)(P...) const, R, P...>(p_method, true);
}

template <class R, class... P>
MethodBind *create_static_method_bind(R (*p_function)(P...)) {
	return new _StandinMethodBindStatic<R, P...>(p_function);
}

} // namespace godot
