/*
 * Runs a bound method from an array of Variant pointers, as calls by name need. The argument count
 * is checked first, missing trailing arguments are filled from the defaults, then each type is
 * checked before invoke runs the method. A failure gives a null Variant or invoke's result, with
 * the reason in the CallError; the bool overload reduces that to success or not.
 */
#include <godot_cpp/core/method_bind.hpp>

namespace godot {

namespace {

// Whether a call by name may pass a value of one type to a parameter of another.
bool can_convert(Variant::Type p_from, Variant::Type p_to) {
	// A parameter declared NIL takes a value of any type.
	if (p_from == p_to || p_to == Variant::NIL) {
		return true;
	}
	switch (p_to) {
		case Variant::BOOL:
		case Variant::INT:
		case Variant::FLOAT:
			return p_from == Variant::BOOL || p_from == Variant::INT || p_from == Variant::FLOAT;
		case Variant::STRING:
		case Variant::STRING_NAME:
		case Variant::NODE_PATH:
			return p_from == Variant::STRING || p_from == Variant::STRING_NAME || p_from == Variant::NODE_PATH;
		case Variant::OBJECT:
			return p_from == Variant::NIL;
		case Variant::ARRAY:
			// The range test relies on the packed array types being contiguous in Variant's enum.
			return p_from >= Variant::PACKED_BYTE_ARRAY && p_from <= Variant::PACKED_VECTOR4_ARRAY;
		default:
			if (p_to >= Variant::PACKED_BYTE_ARRAY && p_to <= Variant::PACKED_VECTOR4_ARRAY) {
				return p_from == Variant::ARRAY;
			}
			return false;
	}
}

} // namespace

Variant MethodBind::call(Object *p_object, const Variant **p_args, int p_argcount, bool &r_ok) const {
	Object::CallError error;
	Variant result = call(p_object, p_args, p_argcount, error);
	r_ok = error.error == Object::CallError::CALL_OK;
	return result;
}

Variant MethodBind::call(Object *p_object, const Variant **p_args, int p_argcount, Object::CallError &r_error) const {
	r_error = Object::CallError();
	if (p_argcount > argument_count) {
		r_error.error = Object::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
		return Variant();
	}
	int missing = argument_count - p_argcount;
	if (missing > int(default_arguments.size())) {
		r_error.error = Object::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		return Variant();
	}
	std::vector<const Variant *> args(argument_count);
	for (int i = 0; i < p_argcount; i++) {
		args[i] = p_args[i];
	}
	// Defaults belong to the last parameters. With 3 parameters, 2 defaults and 2 arguments,
	// missing is 1 and first_default is 1, so args[2] points at default_arguments[1].
	size_t first_default = default_arguments.size() - size_t(missing);
	for (int i = 0; i < missing; i++) {
		args[p_argcount + i] = &default_arguments[first_default + i];
	}
	for (int i = 0; i < argument_count; i++) {
		if (!can_convert(args[i]->get_type(), argument_types[i])) {
			r_error.error = Object::CallError::CALL_ERROR_INVALID_ARGUMENT;
			r_error.argument = i;
			r_error.expected = argument_types[i];
			return Variant();
		}
	}
	bool ok = false;
	Variant result = invoke(p_object, args.data(), ok);
	if (!ok) {
		// The arguments have passed the checks above, so a failed invoke is reported as a null
		// instance.
		r_error.error = Object::CallError::CALL_ERROR_INSTANCE_IS_NULL;
	}
	return result;
}

MethodInfo MethodBind::get_method_info() const {
	MethodInfo info(name);
	info.return_val.type = return_type;
	for (int i = 0; i < argument_count; i++) {
		// Parameters beyond the recorded names get an empty name.
		info.arguments.push_back(PropertyInfo(argument_types[i], i < int(argument_names.size()) ? argument_names[i] : StringName()));
	}
	info.default_arguments = default_arguments;
	info.flags = METHOD_FLAG_NORMAL | (is_const ? METHOD_FLAG_CONST : 0) | (is_static ? METHOD_FLAG_STATIC : 0);
	return info;
}

} // namespace godot
