/*
 * Wraps C++ member and free functions as custom callables. The macros pick an overload that
 * deduces the return and parameter types from the function pointer and stores a lambda in a shared
 * custom target. On a call, that lambda checks the argument count, then hands the Variant pointers
 * to invoke, which casts each one and turns the result back into a Variant.
 */
#pragma once

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/core/method_bind.hpp>
#include <godot_cpp/variant/callable.hpp>

#include <memory>
#include <utility>

namespace godot {

namespace _standin_callable_mp {

template <class R, class... P, class F, size_t... Is>
Variant invoke(F &&p_function, const Variant **p_args, std::index_sequence<Is...>) {
	if constexpr (std::is_void_v<R>) {
		// P and Is expand together, so argument i is cast to the decayed type of parameter i. With
		// two parameters and five arguments, only p_args[0] and p_args[1] are read.
		p_function(VariantCaster<std::decay_t<P>>::cast(*p_args[Is])...);
		return Variant();
	} else {
		return _standin_to_variant(p_function(VariantCaster<std::decay_t<P>>::cast(*p_args[Is])...));
	}
}

// A callable that runs a member function on the object with that id while it lives. Extra arguments are
// dropped; too few make the call fail without running.
template <class T, class R, class... P, class M>
Callable make(const T *p_instance, M p_method) {
	auto custom = std::make_shared<_standin_CallableCustom>();
	// The lambda captures this id, not the pointer, so the callable does not keep the object alive
	// and looks it up again on each call.
	const uint64_t id = p_instance ? p_instance->get_instance_id() : 0;
	custom->object_id = id;
	custom->function = [id, p_method](const Variant **p_args, int p_argcount, bool &r_ok) -> Variant {
		T *instance = Object::cast_to<T>(ObjectDB::get_instance(id));
		if (!instance || p_argcount < int(sizeof...(P))) {
			r_ok = false;
			return Variant();
		}
		auto call = [instance, p_method](auto &&...p_call_args) -> R { return (instance->*p_method)(std::forward<decltype(p_call_args)>(p_call_args)...); };
		return invoke<R, P...>(call, p_args, std::index_sequence_for<P...>{});
	};
	return Callable(custom);
}

} // namespace _standin_callable_mp

template <class T, class R, class... P>
Callable create_custom_callable_function_pointer(T *p_instance, R (T::*p_method)(P...)) {
	return _standin_callable_mp::make<T, R, P...>(p_instance, p_method);
}

template <class T, class R, class... P>
Callable create_custom_callable_function_pointer(const T *p_instance, R (T::*p_method)(P...) const) {
	return _standin_callable_mp::make<T, R, P...>(p_instance, p_method);
}

template <class R, class... P>
Callable create_custom_callable_static_function_pointer(R (*p_function)(P...)) {
	// No instance is involved, so object_id stays 0 and too few arguments is the one case reported
	// as a failure.
	auto custom = std::make_shared<_standin_CallableCustom>();
	custom->function = [p_function](const Variant **p_args, int p_argcount, bool &r_ok) -> Variant {
		if (p_argcount < int(sizeof...(P))) {
			r_ok = false;
			return Variant();
		}
		return _standin_callable_mp::invoke<R, P...>(p_function, p_args, std::index_sequence_for<P...>{});
	};
	return Callable(custom);
}

} // namespace godot

// Macros, as in the binding layer: no namespace in front and no template arguments.
#define callable_mp(I, M) ::godot::create_custom_callable_function_pointer(I, M)
#define callable_mp_static(M) ::godot::create_custom_callable_static_function_pointer(M)
