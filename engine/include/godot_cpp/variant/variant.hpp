/*
 * Defines the engine's dynamic value type and the templates that move C++ values in and out of it.
 * A std::variant holds the value, and the index of its active alternative doubles as the type tag.
 * Constructors widen numbers to int64_t or double, and conversion operators bring values back out.
 * VariantCaster turns an argument into a parameter type, while GetTypeInfo names the matching tag
 * at compile time. The variadic members of Array and Callable are defined at the end, because they
 * build Variants and so need the complete class.
 */
#pragma once

#include <godot_cpp/core/defs.hpp>
#include <godot_cpp/core/type_info.hpp>
#include <godot_cpp/variant/aabb.hpp>
#include <godot_cpp/variant/basis.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/node_path.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_int64_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>
#include <godot_cpp/variant/plane.hpp>
#include <godot_cpp/variant/projection.hpp>
#include <godot_cpp/variant/quaternion.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rect2i.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/transform2d.hpp>
#include <godot_cpp/variant/transform3d.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector2i.hpp>
#include <godot_cpp/variant/vector3.hpp>
#include <godot_cpp/variant/vector3i.hpp>
#include <godot_cpp/variant/vector4.hpp>
#include <godot_cpp/variant/vector4i.hpp>

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/callable.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/signal.hpp>

#include <type_traits>
#include <variant>

namespace godot {

// A forward declaration is enough for the pointers in this class, but templates that test for
// Object as a base or use dynamic_cast need the full definition where they are instantiated.
class Object;

class Variant {
public:
	// The order must match the alternatives of Storage one for one, since get_type casts the index
	// straight to this enum: Vector2 is alternative 5 and VECTOR2 has the value 5. A new type
	// needs the same position in both.
	enum Type {
		NIL,
		BOOL,
		INT,
		FLOAT,
		STRING,
		VECTOR2,
		VECTOR2I,
		RECT2,
		RECT2I,
		VECTOR3,
		VECTOR3I,
		TRANSFORM2D,
		VECTOR4,
		VECTOR4I,
		PLANE,
		QUATERNION,
		// This enumerator and RID hide the classes of the same name inside Variant, which is why
		// those are written ::godot::AABB and ::godot::RID here.
		AABB,
		BASIS,
		TRANSFORM3D,
		PROJECTION,
		COLOR,
		STRING_NAME,
		NODE_PATH,
		RID,
		OBJECT,
		CALLABLE,
		SIGNAL,
		DICTIONARY,
		ARRAY,
		PACKED_BYTE_ARRAY,
		PACKED_INT32_ARRAY,
		PACKED_INT64_ARRAY,
		PACKED_FLOAT32_ARRAY,
		PACKED_FLOAT64_ARRAY,
		PACKED_STRING_ARRAY,
		PACKED_VECTOR2_ARRAY,
		PACKED_VECTOR3_ARRAY,
		PACKED_COLOR_ARRAY,
		PACKED_VECTOR4_ARRAY,
		// Must stay last: its value, 39, is then the number of types before it.
		VARIANT_MAX
	};

	STANDIN_INTERNAL()
	// An object reference that keeps RefCounted objects alive and notices freed ones.
	struct ObjectData {
		Object *object = nullptr;
		// Kept beside the pointer because an address alone cannot tell whether the object still
		// exists.
		uint64_t id = 0;
		// True while this instance holds a reference of its own on the object.
		bool counted = false;

		ObjectData() = default;
		explicit ObjectData(Object *p_object);
		ObjectData(const ObjectData &p_other);
		// A move hands the reference over; the source keeps only a weak view of the object, so that
		// a read of it stays safe.
		ObjectData(ObjectData &&p_other) noexcept
				: object(p_other.object), id(p_other.id), counted(p_other.counted) {
			// Without this, both sides would claim the one reference that was moved. Object and id
			// stay set in the source.
			p_other.counted = false;
		}
		ObjectData &operator=(const ObjectData &p_other);
		ObjectData &operator=(ObjectData &&p_other) noexcept;
		~ObjectData();
		Object *get() const;
	};
	// Occupies the slot of PACKED_VECTOR4_ARRAY so that the indexes line up. It carries no data,
	// hence any two are equal, and no Variant constructor takes one.
	struct PackedVector4Placeholder {
		bool operator==(const PackedVector4Placeholder &) const { return true; }
	};

private:
	using Storage = std::variant<std::monostate, bool, int64_t, double, String, Vector2, Vector2i, Rect2, Rect2i, Vector3,
			Vector3i, Transform2D, Vector4, Vector4i, Plane, Quaternion, ::godot::AABB, Basis, Transform3D, Projection, Color,
			StringName, NodePath, ::godot::RID, ObjectData, Callable, Signal, Dictionary, Array, PackedByteArray,
			PackedInt32Array, PackedInt64Array, PackedFloat32Array, PackedFloat64Array, PackedStringArray,
			PackedVector2Array, PackedVector3Array, PackedColorArray, PackedVector4Placeholder>;
	Storage _data;

public:
	// The first alternative is std::monostate, so a default Variant is NIL.
	Variant() = default;
	Variant(const Variant &) = default;
	// The source keeps its type after a move, since std::variant leaves the moved-from alternative
	// active; it does not become NIL.
	Variant(Variant &&) = default;
	Variant &operator=(const Variant &) = default;
	Variant &operator=(Variant &&) = default;
	~Variant() = default;

	// Gives a literal nullptr an exact match; otherwise it would be ambiguous between the pointer
	// overloads. The result is NIL, not an OBJECT.
	Variant(std::nullptr_t) {}
	Variant(bool p_v)
			: _data(p_v) {}
	// All integer widths end up as int64_t, so the original width and signedness are not
	// remembered. The separate overloads keep a call with, say, a long from being ambiguous.
	Variant(signed char p_v)
			: _data(int64_t(p_v)) {}
	Variant(unsigned char p_v)
			: _data(int64_t(p_v)) {}
	Variant(short p_v)
			: _data(int64_t(p_v)) {}
	Variant(unsigned short p_v)
			: _data(int64_t(p_v)) {}
	Variant(int p_v)
			: _data(int64_t(p_v)) {}
	Variant(unsigned int p_v)
			: _data(int64_t(p_v)) {}
	Variant(long p_v)
			: _data(int64_t(p_v)) {}
	// Values above the int64_t maximum wrap to negative ones; operator uint64_t casts the bits
	// back.
	Variant(unsigned long p_v)
			: _data(int64_t(p_v)) {}
	// Widening is exact but does not restore lost digits: 0.1f is stored as about 0.100000001,
	// which differs from the double 0.1.
	Variant(float p_v)
			: _data(double(p_v)) {}
	Variant(double p_v)
			: _data(p_v) {}
	// Without this overload a string literal would become a BOOL, because the built-in
	// pointer-to-bool conversion beats a user-defined conversion to String.
	Variant(const char *p_v)
			: _data(String(p_v)) {}
	Variant(const char32_t *p_v)
			: _data(String(p_v)) {}
	Variant(const String &p_v)
			: _data(p_v) {}
	Variant(const StringName &p_v)
			: _data(p_v) {}
	Variant(const NodePath &p_v)
			: _data(p_v) {}
	Variant(const Vector2 &p_v)
			: _data(p_v) {}
	Variant(const Vector2i &p_v)
			: _data(p_v) {}
	Variant(const Rect2 &p_v)
			: _data(p_v) {}
	Variant(const Rect2i &p_v)
			: _data(p_v) {}
	Variant(const Vector3 &p_v)
			: _data(p_v) {}
	Variant(const Vector3i &p_v)
			: _data(p_v) {}
	Variant(const Transform2D &p_v)
			: _data(p_v) {}
	Variant(const Vector4 &p_v)
			: _data(p_v) {}
	Variant(const Vector4i &p_v)
			: _data(p_v) {}
	Variant(const Plane &p_v)
			: _data(p_v) {}
	Variant(const Quaternion &p_v)
			: _data(p_v) {}
	Variant(const ::godot::AABB &p_v)
			: _data(p_v) {}
	Variant(const Basis &p_v)
			: _data(p_v) {}
	Variant(const Transform3D &p_v)
			: _data(p_v) {}
	Variant(const Projection &p_v)
			: _data(p_v) {}
	Variant(const Color &p_v)
			: _data(p_v) {}
	Variant(const ::godot::RID &p_v)
			: _data(p_v) {}
	// Pointers to derived classes land here only if the class is complete at the call. With a mere
	// forward declaration the compiler knows no base class and picks the bool overload instead.
	Variant(const Object *p_v);
	Variant(const Callable &p_v)
			: _data(p_v) {}
	Variant(const Signal &p_v)
			: _data(p_v) {}
	Variant(const Dictionary &p_v)
			: _data(p_v) {}
	Variant(const Array &p_v)
			: _data(p_v) {}
	Variant(const PackedByteArray &p_v)
			: _data(p_v) {}
	Variant(const PackedInt32Array &p_v)
			: _data(p_v) {}
	Variant(const PackedInt64Array &p_v)
			: _data(p_v) {}
	Variant(const PackedFloat32Array &p_v)
			: _data(p_v) {}
	Variant(const PackedFloat64Array &p_v)
			: _data(p_v) {}
	Variant(const PackedStringArray &p_v)
			: _data(p_v) {}
	Variant(const PackedVector2Array &p_v)
			: _data(p_v) {}
	Variant(const PackedVector3Array &p_v)
			: _data(p_v) {}
	Variant(const PackedColorArray &p_v)
			: _data(p_v) {}

	// No separate tag is stored, so the type cannot drift from the value.
	Type get_type() const { return Type(_data.index()); }
	static String get_type_name(Type p_type);

	operator bool() const;
	operator int64_t() const;
	// The narrower integer conversions go through int64_t and keep the low bits without a range
	// check: 300 read as uint8_t gives 44.
	operator int32_t() const { return int32_t(operator int64_t()); }
	operator int16_t() const { return int16_t(operator int64_t()); }
	operator int8_t() const { return int8_t(operator int64_t()); }
	// Reinterprets modulo 2^64, so -1 becomes 18446744073709551615.
	operator uint64_t() const { return uint64_t(operator int64_t()); }
	operator uint32_t() const { return uint32_t(operator int64_t()); }
	operator uint16_t() const { return uint16_t(operator int64_t()); }
	operator uint8_t() const { return uint8_t(operator int64_t()); }
	operator double() const;
	operator float() const { return float(operator double()); }
	operator String() const;
	operator StringName() const;
	operator NodePath() const;
	operator Vector2() const;
	operator Vector2i() const;
	operator Rect2() const;
	operator Rect2i() const;
	operator Vector3() const;
	operator Vector3i() const;
	operator Transform2D() const;
	operator Vector4() const;
	operator Vector4i() const;
	operator Plane() const;
	operator Quaternion() const;
	operator ::godot::AABB() const;
	operator Basis() const;
	operator Transform3D() const;
	operator Projection() const;
	operator Color() const;
	operator ::godot::RID() const;
	operator Object *() const;
	operator Callable() const;
	operator Signal() const;
	operator Dictionary() const;
	operator Array() const;
	operator PackedByteArray() const;
	operator PackedInt32Array() const;
	operator PackedInt64Array() const;
	operator PackedFloat32Array() const;
	operator PackedFloat64Array() const;
	operator PackedStringArray() const;
	operator PackedVector2Array() const;
	operator PackedVector3Array() const;
	operator PackedColorArray() const;

	bool booleanize() const { return operator bool(); }
	String stringify() const;
	uint32_t hash() const;
	Variant duplicate(bool p_deep = false) const;

	bool operator==(const Variant &p_other) const;
	bool operator!=(const Variant &p_other) const { return !(*this == p_other); }
	bool operator<(const Variant &p_other) const;

	STANDIN_INTERNAL()
	bool is_null() const { return get_type() == NIL; }
	// The object id of an OBJECT variant, also after the object was freed.
	uint64_t get_object_instance_id() const;
	// Looks into the storage without converting: the result is null unless exactly T is held. T
	// must be one of the Storage alternatives, so integers are read as int64_t and objects as
	// ObjectData.
	template <class T>
	const T *_get_ptr() const { return std::get_if<T>(&_data); }
	// Writes through this pointer change the Variant in place. The pointer dies as soon as the
	// Variant is assigned a value of another type.
	template <class T>
	T *_get_ptr() { return std::get_if<T>(&_data); }
	// int64_t is long on some platforms and long long on others; with both overloads present,
	// either type has an exact match.
	Variant(long long p_v)
			: _data(int64_t(p_v)) {}
	Variant(unsigned long long p_v)
			: _data(int64_t(p_v)) {}
};

// Converts a call's Variant argument to a C++ parameter type, the way method binds and callable_mp need it.
template <class T, class = void>
struct VariantCaster {
	static T cast(const Variant &p_variant) {
		using D = std::remove_cv_t<std::remove_reference_t<T>>;
		if constexpr (std::is_enum_v<D>) {
			// No check is made that the number names an enumerator.
			return D(int64_t(p_variant));
		} else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Object, std::remove_pointer_t<D>>) {
			// Yields null when the object is not a D, as well as when the pointer is null, so the
			// receiver has to expect null.
			return dynamic_cast<D>(p_variant.operator Object *());
		} else if constexpr (std::is_same_v<D, Variant>) {
			// Variant has no conversion operator to itself, so it needs its own branch.
			return p_variant;
		} else {
			// Naming the operator avoids D(p_variant), where Variant's many implicit conversions
			// could make D's constructors ambiguous. A type without an exactly matching operator
			// fails to compile.
			return p_variant.operator D();
		}
	}
};

template <class T>
BitField<T>::operator Variant() const {
	return Variant(_value);
}

// BitField is a class, not an enum, so the general caster would look for a conversion operator
// that Variant does not have.
template <class T>
struct VariantCaster<BitField<T>> {
	static BitField<T> cast(const Variant &p_variant) { return BitField<T>(int64_t(p_variant)); }
};

// Type of each argument or return value, for method lists.
template <class T, class = void>
struct GetTypeInfo {
	// The fallback for a type without a specialization. It compiles silently and gives the same
	// value as Variant itself.
	static constexpr Variant::Type VARIANT_TYPE = Variant::NIL;
};

// Expands to a full specialization, so it must be used inside namespace godot and only once for
// each distinct type.
#define STANDIN_TYPE_INFO(m_type, m_vtype)                     \
	template <>                                                \
	struct GetTypeInfo<m_type> {                               \
		static constexpr Variant::Type VARIANT_TYPE = m_vtype; \
	};

STANDIN_TYPE_INFO(bool, Variant::BOOL)
STANDIN_TYPE_INFO(int8_t, Variant::INT)
STANDIN_TYPE_INFO(uint8_t, Variant::INT)
STANDIN_TYPE_INFO(int16_t, Variant::INT)
STANDIN_TYPE_INFO(uint16_t, Variant::INT)
STANDIN_TYPE_INFO(int32_t, Variant::INT)
STANDIN_TYPE_INFO(uint32_t, Variant::INT)
STANDIN_TYPE_INFO(int64_t, Variant::INT)
STANDIN_TYPE_INFO(uint64_t, Variant::INT)
STANDIN_TYPE_INFO(float, Variant::FLOAT)
STANDIN_TYPE_INFO(double, Variant::FLOAT)
STANDIN_TYPE_INFO(String, Variant::STRING)
STANDIN_TYPE_INFO(StringName, Variant::STRING_NAME)
STANDIN_TYPE_INFO(NodePath, Variant::NODE_PATH)
STANDIN_TYPE_INFO(Vector2, Variant::VECTOR2)
STANDIN_TYPE_INFO(Vector2i, Variant::VECTOR2I)
STANDIN_TYPE_INFO(Rect2, Variant::RECT2)
STANDIN_TYPE_INFO(Transform2D, Variant::TRANSFORM2D)
STANDIN_TYPE_INFO(Vector3, Variant::VECTOR3)
STANDIN_TYPE_INFO(Vector3i, Variant::VECTOR3I)
STANDIN_TYPE_INFO(Vector4, Variant::VECTOR4)
STANDIN_TYPE_INFO(Color, Variant::COLOR)
STANDIN_TYPE_INFO(Basis, Variant::BASIS)
STANDIN_TYPE_INFO(Transform3D, Variant::TRANSFORM3D)
STANDIN_TYPE_INFO(Quaternion, Variant::QUATERNION)
STANDIN_TYPE_INFO(Dictionary, Variant::DICTIONARY)
STANDIN_TYPE_INFO(Array, Variant::ARRAY)
STANDIN_TYPE_INFO(Callable, Variant::CALLABLE)
STANDIN_TYPE_INFO(PackedByteArray, Variant::PACKED_BYTE_ARRAY)
STANDIN_TYPE_INFO(PackedStringArray, Variant::PACKED_STRING_ARRAY)
STANDIN_TYPE_INFO(PackedFloat32Array, Variant::PACKED_FLOAT32_ARRAY)
STANDIN_TYPE_INFO(PackedInt32Array, Variant::PACKED_INT32_ARRAY)
STANDIN_TYPE_INFO(PackedVector2Array, Variant::PACKED_VECTOR2_ARRAY)
STANDIN_TYPE_INFO(PackedVector3Array, Variant::PACKED_VECTOR3_ARRAY)
STANDIN_TYPE_INFO(PackedColorArray, Variant::PACKED_COLOR_ARRAY)
STANDIN_TYPE_INFO(Variant, Variant::NIL)

template <class T>
struct GetTypeInfo<T, std::enable_if_t<std::is_enum_v<T>>> {
	// Agrees with VariantCaster, which reads enums through int64_t.
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
};
template <class T>
struct GetTypeInfo<BitField<T>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
};
template <class T>
struct GetTypeInfo<T *, std::enable_if_t<std::is_base_of_v<Object, T>>> {
	// Pointers to classes not derived from Object do not match and fall back to NIL.
	static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
};

// Strips const along with the reference. Through the T & form alone, const String & would look up
// const String, which has no specialization, and report NIL.
template <class T>
struct GetTypeInfo<const T &> : GetTypeInfo<T> {};
template <class T>
struct GetTypeInfo<T &> : GetTypeInfo<T> {};

template <class... Args>
String vformat(const String &p_text, const Args &...p_args) {
	// The values are always wrapped in an array, so an argument that is itself an Array counts as
	// one value and is not spread over several placeholders.
	Array args;
	(args.push_back(Variant(p_args)), ...);
	return p_text % Variant(args);
}

// Templates of the containers that need a complete Variant.
template <class... Args>
Array Array::make(const Args &...p_args) {
	// The fold appends from left to right, so elements keep the argument order; without arguments
	// the array stays empty.
	Array a;
	(a.push_back(Variant(p_args)), ...);
	return a;
}

template <class... Args>
Variant Callable::call(const Args &...p_args) const {
	// The extra NIL at the end keeps the array from having zero length when there are no
	// arguments. It is not passed on: for two arguments there are three slots, but two pointers
	// are set and the count is 2.
	Variant args[sizeof...(Args) + 1] = { Variant(p_args)..., Variant() };
	const Variant *ptrs[sizeof...(Args) + 1];
	for (size_t i = 0; i < sizeof...(Args); i++) {
		ptrs[i] = &args[i];
	}
	return call_with(ptrs, int(sizeof...(Args)));
}

template <class... Args>
void Callable::call_deferred(const Args &...p_args) const {
	// Packs the values into an Array instead of passing pointers to locals as call does, since
	// those would end with this function.
	call_deferredv(Array::make(p_args...));
}

template <class... Args>
Callable Callable::bind(const Args &...p_args) const {
	// bindv is called on a copy, which leaves this Callable as it was; the caller must use the
	// returned one.
	Callable c = *this;
	return c.bindv(Array::make(p_args...));
}

} // namespace godot
