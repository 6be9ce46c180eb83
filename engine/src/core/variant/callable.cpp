/*
 * Refers to methods and signals by object id and name, so a callable or signal does not keep its
 * target alive and looks it up in ObjectDB at each use. A callable may hold a shared custom record
 * instead, which then takes precedence over the id and name. Immediate calls meet in call_with,
 * which adds the bound arguments and dispatches; deferred ones go to the message queue. Signals
 * forward their work to the object they name.
 */
#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/callable.hpp>
#include <godot_cpp/variant/signal.hpp>

#include "core/message_queue.hpp"
#include "core/output.hpp"

namespace godot {

Callable::Callable(Object *p_object, const StringName &p_method)
		: _object_id(p_object ? p_object->get_instance_id() : 0), _method(p_method) {}

Callable::Callable(const std::shared_ptr<_standin_CallableCustom> &p_custom)
		: _custom(p_custom) {}

Object *Callable::get_object() const {
	return ObjectDB::get_instance(get_object_id());
}

uint64_t Callable::get_object_id() const {
	return _custom ? _custom->object_id : _object_id;
}

StringName Callable::get_method() const {
	return _custom ? _custom->name : _method;
}

bool Callable::is_valid() const {
	// A custom callable with object id 0 has no owner that could be freed, so it counts as valid.
	if (_custom) {
		return _custom->object_id == 0 || ObjectDB::get_instance(_custom->object_id) != nullptr;
	}
	Object *object = get_object();
	return object && object->has_method(_method);
}

Array Callable::get_bound_arguments() const {
	// Hands out a copy, so changes made by the caller do not reach the bound arguments.
	return _bound ? _bound->duplicate() : Array();
}

int64_t Callable::get_bound_arguments_count() const {
	return _bound ? _bound->size() : 0;
}

Variant Callable::call_with(const Variant **p_args, int p_argcount, bool *r_ok) const {
	// Collects pointers, not values: p_args must stay alive for the whole call. Bound arguments go
	// last, so calling with (1, 2) when [3] is bound passes 1, 2, 3.
	std::vector<const Variant *> args(p_args, p_args + p_argcount);
	if (_bound) {
		for (int64_t i = 0; i < _bound->size(); i++) {
			args.push_back(&(*_bound)[i]);
		}
	}
	// Cleared up front so that the early returns below report failure.
	if (r_ok) {
		*r_ok = false;
	}
	if (_custom) {
		if (_custom->object_id != 0 && !ObjectDB::get_instance(_custom->object_id)) {
			ERR_PRINT("Attempt to call a method on a freed instance.");
			return Variant();
		}
		bool ok = true;
		Variant result = _custom->function(args.data(), int(args.size()), ok);
		if (r_ok) {
			*r_ok = ok;
		}
		return result;
	}
	Object *object = get_object();
	if (!object) {
		// Id 0 comes from a null object and returns nil quietly; a non-zero id that no longer
		// resolves means the object was freed.
		if (_object_id != 0) {
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, String("Attempt to call function '") + String(_method) + "' on a freed instance.");
		}
		return Variant();
	}
	return object->call_with(_method, args.data(), int(args.size()), r_ok);
}

Variant Callable::callv(const Array &p_arguments) const {
	std::vector<const Variant *> ptrs;
	for (int64_t i = 0; i < p_arguments.size(); i++) {
		ptrs.push_back(&p_arguments[i]);
	}
	return call_with(ptrs.data(), int(ptrs.size()));
}

void Callable::call_deferredv(const Array &p_arguments) const {
	standin::MessageQueue::get().push(*this, p_arguments);
}

Callable Callable::bindv(const Array &p_arguments) {
	Callable c = *this;
	Array all = _bound ? _bound->duplicate() : Array();
	// Arguments bound later come before those bound earlier, as in the engine.
	Array merged = p_arguments.duplicate();
	// Binding [3] and then [4] stores [4, 3], so a call with 1 passes 1, 4, 3.
	merged.append_array(all);
	// A new array goes into the copy, leaving this callable's bound arguments as they were.
	c._bound = std::make_shared<Array>(merged);
	return c;
}

Callable Callable::unbind(int64_t) const {
	STANDIN_NOT_IMPLEMENTED("Callable::unbind");
	return *this;
}

bool Callable::operator==(const Callable &p_other) const {
	// Custom callables compare by identity of the shared record, so a custom one never equals a
	// standard one.
	if (_custom || p_other._custom) {
		return _custom == p_other._custom;
	}
	bool same_bound = (!_bound && !p_other._bound) || (_bound && p_other._bound && *_bound == *p_other._bound);
	return _object_id == p_other._object_id && _method == p_other._method && same_bound;
}

Signal::Signal(Object *p_object, const StringName &p_name)
		: _object_id(p_object ? p_object->get_instance_id() : 0), _name(p_name) {}

Object *Signal::get_object() const {
	return ObjectDB::get_instance(_object_id);
}

int64_t Signal::connect(const Callable &p_callable, int64_t p_flags) {
	Object *object = get_object();
	ERR_FAIL_NULL_V(object, ERR_INVALID_PARAMETER);
	return object->connect(_name, p_callable, uint32_t(p_flags));
}

void Signal::disconnect(const Callable &p_callable) {
	Object *object = get_object();
	ERR_FAIL_NULL(object);
	object->disconnect(_name, p_callable);
}

bool Signal::is_connected(const Callable &p_callable) const {
	Object *object = get_object();
	// A freed object gives false here without an error, unlike connect and disconnect.
	return object && object->is_connected(_name, p_callable);
}

} // namespace godot
