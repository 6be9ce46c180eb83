#pragma once

#include <godot_cpp/classes/wrapped.hpp>
#include <godot_cpp/core/defs.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/typed_array.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <map>
#include <type_traits>
#include <vector>

namespace godot {

class ClassDB;
class MethodBind;
class Object;

// Looks up live objects by their instance id; a freed object is gone from it at once.
class ObjectDB {
public:
	static Object *get_instance(uint64_t p_object_id);
};

class Object {
	friend class ClassDB;
	friend class MethodBind;
	friend void _standin_post_initialize(Object *);
	friend void _standin_pre_delete(Object *);

public:
	enum ConnectFlags {
		CONNECT_DEFERRED = 1,
		CONNECT_PERSIST = 2,
		CONNECT_ONE_SHOT = 4,
		CONNECT_REFERENCE_COUNTED = 8,
	};

	static constexpr int NOTIFICATION_POSTINITIALIZE = 0;
	static constexpr int NOTIFICATION_PREDELETE = 1;
	static constexpr int NOTIFICATION_EXTENSION_RELOADED = 2;

private:
	struct Connection {
		Callable callable;
		uint32_t flags = 0;
		int reference_count = 1;
	};
	uint64_t _instance_id = 0;
	std::map<StringName, std::vector<Connection>> _connections;
	Dictionary _meta;
	bool _predeleted = false;

public:
	typedef Object self_type;
	static const StringName &get_class_static();
	static const StringName &get_parent_class_static();
	static void initialize_class();

protected:
	static void _bind_methods();
	void _notification(int) {}
	static void (*_get_bind_methods())() { return &Object::_bind_methods; }
	static void (Object::*_get_notification())(int) { return &Object::_notification; }
	virtual void _notificationv(int, bool) {}
	// Whether the object's class is p_class or derives from it, by the chain of GDCLASS declarations:
	// class names are interned, so each level is one pointer comparison.
	virtual bool _standin_inherits(const StringName &p_class) const { return p_class == get_class_static(); }

public:
	Object();
	virtual ~Object();
	Object(const Object &) = delete;
	Object &operator=(const Object &) = delete;

	String get_class() const;
	bool is_class(const String &p_class) const;
	uint64_t get_instance_id() const { return _instance_id; }
	virtual String to_string();

	void set(const StringName &p_property, const Variant &p_value);
	Variant get(const StringName &p_property) const;
	bool has_method(const StringName &p_method) const;
	bool has_signal(const StringName &p_signal) const;

	Variant callv(const StringName &p_method, const Array &p_args);

	STANDIN_INTERNAL()
	// Why a call by name did not run, in the engine's terms.
	struct CallError {
		enum Kind {
			CALL_OK,
			CALL_ERROR_INVALID_METHOD,
			CALL_ERROR_INVALID_ARGUMENT,
			CALL_ERROR_TOO_MANY_ARGUMENTS,
			CALL_ERROR_TOO_FEW_ARGUMENTS,
			CALL_ERROR_INSTANCE_IS_NULL,
		};
		Kind error = CALL_OK;
		// The argument's index for an invalid argument.
		int argument = 0;
		// The type the argument needed, for an invalid argument.
		Variant::Type expected = Variant::NIL;
	};
	// Calls a bound method by name; r_ok is false when no method ran.
	Variant call_with(const StringName &p_method, const Variant **p_args, int p_argcount, bool *r_ok = nullptr);
	Variant call_with(const StringName &p_method, const Variant **p_args, int p_argcount, CallError &r_error);
	// Set by RefCounted's constructor and cleared by its destructor, so that a Variant tells a counted
	// object without a cast, in every phase of its life as a dynamic_cast would.
	bool _standin_is_ref_counted = false;

public:
	template <class... Args>
	Variant call(const StringName &p_method, const Args &...p_args) {
		Variant args[sizeof...(Args) + 1] = { Variant(p_args)..., Variant() };
		const Variant *ptrs[sizeof...(Args) + 1];
		for (size_t i = 0; i < sizeof...(Args); i++) {
			ptrs[i] = &args[i];
		}
		return call_with(p_method, ptrs, int(sizeof...(Args)));
	}
	template <class... Args>
	Variant call_deferred(const StringName &p_method, const Args &...p_args) {
		Callable(this, p_method).call_deferred(p_args...);
		return Variant();
	}

	Error connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags = 0);
	void disconnect(const StringName &p_signal, const Callable &p_callable);
	bool is_connected(const StringName &p_signal, const Callable &p_callable) const;
	TypedArray<Dictionary> get_signal_connection_list(const StringName &p_signal) const;
	template <class... Args>
	Error emit_signal(const StringName &p_signal, const Args &...p_args) {
		Variant args[sizeof...(Args) + 1] = { Variant(p_args)..., Variant() };
		const Variant *ptrs[sizeof...(Args) + 1];
		for (size_t i = 0; i < sizeof...(Args); i++) {
			ptrs[i] = &args[i];
		}
		return emit_signalv(p_signal, ptrs, int(sizeof...(Args)));
	}

	void notification(int p_what, bool p_reversed = false);

	void set_meta(const StringName &p_name, const Variant &p_value);
	Variant get_meta(const StringName &p_name, const Variant &p_default = Variant()) const;
	bool has_meta(const StringName &p_name) const;
	void remove_meta(const StringName &p_name);

	// A class that declares itself with GDCLASS is told by its name, as the binding layer does; any
	// other (a subclass without its own GDCLASS) falls back to dynamic_cast.
	template <class T>
	static T *cast_to(Object *p_object) {
		if constexpr (std::is_same_v<typename T::self_type, T>) {
			return p_object && p_object->_standin_inherits(T::get_class_static()) ? static_cast<T *>(p_object) : nullptr;
		} else {
			return dynamic_cast<T *>(p_object);
		}
	}
	template <class T>
	static const T *cast_to(const Object *p_object) {
		if constexpr (std::is_same_v<typename T::self_type, T>) {
			return p_object && p_object->_standin_inherits(T::get_class_static()) ? static_cast<const T *>(p_object) : nullptr;
		} else {
			return dynamic_cast<const T *>(p_object);
		}
	}

	STANDIN_INTERNAL()
	Error emit_signalv(const StringName &p_signal, const Variant **p_args, int p_argcount);
	virtual const StringName &_get_class_namev() const { return get_class_static(); }
	static void _register_virtuals() {}
};

} // namespace godot
