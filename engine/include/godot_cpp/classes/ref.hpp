/*
 * Shares ownership of a RefCounted object by counting the Ref objects that point to it.
 * Constructors, assignments and instantiate() go through _ref(), which releases the old target and
 * counts the new one, and unref() frees an object when its last reference goes.
 */
#pragma once

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/variant.hpp>

namespace godot {

template <class T>
class Ref {
	T *_reference = nullptr;

	void _ref(T *p_from) {
		// Without this check, reassigning the pointer held by a sole owner would drop its count
		// from 1 to 0 and free it before storing it again.
		if (p_from == _reference) {
			return;
		}
		unref();
		_reference = p_from;
		if (_reference) {
			_reference->reference();
		}
	}

public:
	Ref() = default;
	Ref(T *p_reference) { _ref(p_reference); }
	Ref(const Ref &p_from) { _ref(p_from._reference); }
	// The cast gives null when the object is not a T, which leaves this Ref empty.
	template <class T_Other>
	Ref(const Ref<T_Other> &p_from) { _ref(Object::cast_to<T>(p_from.ptr())); }
	Ref(const Variant &p_variant) { _ref(Object::cast_to<T>(p_variant.operator Object *())); }
	~Ref() { unref(); }

	void operator=(const Ref &p_from) { _ref(p_from._reference); }
	template <class T_Other>
	void operator=(const Ref<T_Other> &p_from) {
		_ref(Object::cast_to<T>(p_from.ptr()));
	}

	T *ptr() const { return _reference; }
	T *operator->() const { return _reference; }
	// Returns the pointer, not a reference to the object as smart pointers usually do.
	T *operator*() const { return _reference; }
	bool is_valid() const { return _reference != nullptr; }
	bool is_null() const { return _reference == nullptr; }
	bool operator==(const T *p_ptr) const { return _reference == p_ptr; }
	bool operator!=(const T *p_ptr) const { return _reference != p_ptr; }
	bool operator==(const Ref &p_other) const { return _reference == p_other._reference; }
	bool operator!=(const Ref &p_other) const { return _reference != p_other._reference; }
	bool operator<(const Ref &p_other) const { return _reference < p_other._reference; }

	operator Variant() const { return Variant(static_cast<const Object *>(_reference)); }

	// The count starts at 0 and _ref() raises it to 1.
	void instantiate() { _ref(memnew(T)); }
	void reference_ptr(T *p_reference) { _ref(p_reference); }
	void unref() {
		if (_reference && _reference->unreference()) {
			// The destructor is virtual, so deleting through the base still destroys the whole
			// object.
			memdelete(static_cast<RefCounted *>(_reference));
		}
		_reference = nullptr;
	}
};

template <class T>
struct VariantCaster<Ref<T>> {
	static Ref<T> cast(const Variant &p_variant) { return Ref<T>(Object::cast_to<T>(p_variant.operator Object *())); }
};

template <class T>
struct GetTypeInfo<Ref<T>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
};

} // namespace godot
