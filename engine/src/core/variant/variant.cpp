/*
 * Stores a value as one alternative of _data and turns it into other types, text, a hash or an
 * ordering. Conversions first look for the exact type, then for the few related types they accept,
 * and otherwise return a default value instead of failing. ObjectData carries an object pointer
 * together with its instance id and, for reference-counted objects, one owned reference.
 * stringify() is the shared base: string conversions, hash() and the fallback of operator< all
 * build on it, so a change to the text of a type also changes how it hashes and sorts.
 */
#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/variant/variant.hpp>

#include "core/variant/vformat.hpp"

#include <cstdio>

namespace godot {

// Takes one reference if the object is reference-counted and records that in counted, which the
// destructor later reads. Other objects are only observed: the id is kept so that get() can tell
// whether they still exist.
Variant::ObjectData::ObjectData(Object *p_object)
		: object(p_object) {
	if (object) {
		id = object->get_instance_id();
		if (object->_standin_is_ref_counted) {
			static_cast<RefCounted *>(object)->reference();
			counted = true;
		}
	}
}

// A copy owns its own reference, so two copies of a counted object raise its count by two and each
// destructor gives one back.
Variant::ObjectData::ObjectData(const ObjectData &p_other)
		: object(p_other.object), id(p_other.id), counted(p_other.counted) {
	if (counted && object) {
		static_cast<RefCounted *>(object)->reference();
	}
}

// Copies first and swaps afterwards: the new object is referenced before the old one is released.
// The old reference goes when copy is destroyed at the end of the scope, which may delete that
// object.
Variant::ObjectData &Variant::ObjectData::operator=(const ObjectData &p_other) {
	if (this == &p_other) {
		return *this;
	}
	ObjectData copy(p_other);
	std::swap(object, copy.object);
	std::swap(id, copy.id);
	std::swap(counted, copy.counted);
	return *this;
}

// Same swap as the copy assignment, but the contents are taken over instead of copied. The
// previous object ends up in taken and is released by its destructor.
Variant::ObjectData &Variant::ObjectData::operator=(ObjectData &&p_other) noexcept {
	if (this == &p_other) {
		return *this;
	}
	ObjectData taken(std::move(p_other));
	std::swap(object, taken.object);
	std::swap(id, taken.id);
	std::swap(counted, taken.counted);
	return *this;
}

// Containers move their elements when they grow instead of copying them (and counting references).
static_assert(std::is_nothrow_move_constructible_v<Variant>);

Variant::ObjectData::~ObjectData() {
	if (counted && object) {
		RefCounted *rc = static_cast<RefCounted *>(object);
		// unreference() returns true when this was the last reference, and then the object has to
		// be deleted here.
		if (rc->unreference()) {
			memdelete(rc);
		}
	}
}

Object *Variant::ObjectData::get() const {
	if (!object) {
		return nullptr;
	}
	// Reference-counted objects cannot die while we hold them; others may have been freed.
	if (counted) {
		return object;
	}
	// The lookup goes by id, so a pointer to a freed object is only compared and never
	// dereferenced. A freed object gives null.
	return ObjectDB::get_instance(id) == object ? object : nullptr;
}

// A null pointer still stores an ObjectData, just without an object; stringify() writes it as
// "<Object#null>" and not as the "<null>" of Nil.
Variant::Variant(const Object *p_v) {
	if (p_v) {
		_data = ObjectData(const_cast<Object *>(p_v));
	} else {
		_data = ObjectData();
	}
}

// The type is used as the index into names, so the strings must stay in the same order as the Type
// enum. Values outside 0 to VARIANT_MAX - 1 give an empty string.
String Variant::get_type_name(Type p_type) {
	static const char *const names[] = { "Nil", "bool", "int", "float", "String", "Vector2", "Vector2i", "Rect2", "Rect2i",
		"Vector3", "Vector3i", "Transform2D", "Vector4", "Vector4i", "Plane", "Quaternion", "AABB", "Basis", "Transform3D",
		"Projection", "Color", "StringName", "NodePath", "RID", "Object", "Callable", "Signal", "Dictionary", "Array",
		"PackedByteArray", "PackedInt32Array", "PackedInt64Array", "PackedFloat32Array", "PackedFloat64Array",
		"PackedStringArray", "PackedVector2Array", "PackedVector3Array", "PackedColorArray", "PackedVector4Array" };
	if (p_type < 0 || p_type >= VARIANT_MAX) {
		return String();
	}
	return String(names[p_type]);
}

// For the value types compared here, false means equal to the default value. Each case must read
// the alternative that belongs to its type, because std::get throws on a mismatch.
Variant::operator bool() const {
	switch (get_type()) {
		case NIL:
			return false;
		case BOOL:
			return std::get<bool>(_data);
		case INT:
			return std::get<int64_t>(_data) != 0;
		case FLOAT:
			return std::get<double>(_data) != 0.0;
		case STRING:
			return !std::get<String>(_data).is_empty();
		case STRING_NAME:
			return std::get<StringName>(_data) != StringName();
		case NODE_PATH:
			return !std::get<NodePath>(_data).is_empty();
		case OBJECT:
			// Goes through get(), so an object that was freed counts as false although its pointer
			// is still stored.
			return std::get<ObjectData>(_data).get() != nullptr;
		case ARRAY:
			return !std::get<Array>(_data).is_empty();
		case DICTIONARY:
			return !std::get<Dictionary>(_data).is_empty();
		case CALLABLE:
			return !std::get<Callable>(_data).is_null();
		case RID:
			// Within Variant the plain names RID and AABB are enumerators of Type, so the classes
			// need their qualified names.
			return std::get<::godot::RID>(_data).is_valid();
		case VECTOR2:
			return std::get<Vector2>(_data) != Vector2();
		case VECTOR3:
			return std::get<Vector3>(_data) != Vector3();
		case COLOR:
			return std::get<Color>(_data) != Color();
		default:
			return true;
	}
}

Variant::operator int64_t() const {
	switch (get_type()) {
		case BOOL:
			return std::get<bool>(_data) ? 1 : 0;
		case INT:
			return std::get<int64_t>(_data);
		case FLOAT: {
			double d = std::get<double>(_data);
			// Truncation toward zero; out-of-range or NaN values saturate instead of overflowing.
			if (!(d == d)) {
				return 0;
			}
			// This bound is 2^63, one above INT64_MAX, which a double cannot hold exactly. The
			// comparison must include equality, since casting 2^63 itself would already overflow.
			if (d >= 9.2233720368547758e18) {
				return INT64_MAX;
			}
			if (d <= -9.2233720368547758e18) {
				return INT64_MIN;
			}
			return int64_t(d);
		}
		case STRING:
			return std::get<String>(_data).to_int();
		default:
			return 0;
	}
}

Variant::operator double() const {
	switch (get_type()) {
		case BOOL:
			return std::get<bool>(_data) ? 1.0 : 0.0;
		case INT:
			// Whole numbers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
			return double(std::get<int64_t>(_data));
		case FLOAT:
			return std::get<double>(_data);
		case STRING:
			return std::get<String>(_data).to_float();
		default:
			return 0.0;
	}
}

Variant::operator String() const {
	// A conversion gives the type's zero value; only the text form (str, print) writes "<null>".
	if (get_type() == NIL) {
		return String();
	}
	return stringify();
}

// Falls back to the text form for other types, so INT 5 becomes the name "5". Nil is caught before
// that, or it would become the name "<null>".
Variant::operator StringName() const {
	if (const StringName *p = std::get_if<StringName>(&_data)) {
		return *p;
	}
	if (const String *p = std::get_if<String>(&_data)) {
		return StringName(*p);
	}
	if (get_type() == NIL) {
		return StringName();
	}
	return StringName(stringify());
}

// Only path, string and name convert. Unlike the StringName conversion there is no fallback to the
// text form, so a number gives an empty path.
Variant::operator NodePath() const {
	if (const NodePath *p = std::get_if<NodePath>(&_data)) {
		return *p;
	}
	if (const String *p = std::get_if<String>(&_data)) {
		return NodePath(*p);
	}
	if (const StringName *p = std::get_if<StringName>(&_data)) {
		return NodePath(String(*p));
	}
	return NodePath();
}

// Conversion for types that accept nothing but themselves: a different stored type gives a
// default-constructed m_type.
#define STANDIN_PLAIN_CONVERSION(m_type)                     \
	Variant::operator m_type() const {                       \
		if (const m_type *p = std::get_if<m_type>(&_data)) { \
			return *p;                                       \
		}                                                    \
		return m_type();                                     \
	}

STANDIN_PLAIN_CONVERSION(Rect2)
STANDIN_PLAIN_CONVERSION(Rect2i)
STANDIN_PLAIN_CONVERSION(Transform2D)
STANDIN_PLAIN_CONVERSION(Vector4)
STANDIN_PLAIN_CONVERSION(Vector4i)
STANDIN_PLAIN_CONVERSION(Plane)
STANDIN_PLAIN_CONVERSION(Projection)
STANDIN_PLAIN_CONVERSION(Color)
STANDIN_PLAIN_CONVERSION(Callable)
STANDIN_PLAIN_CONVERSION(Signal)
STANDIN_PLAIN_CONVERSION(Dictionary)

Variant::operator ::godot::RID() const {
	if (const ::godot::RID *p = std::get_if<::godot::RID>(&_data)) {
		return *p;
	}
	return ::godot::RID();
}

Variant::operator ::godot::AABB() const {
	if (const ::godot::AABB *p = std::get_if<::godot::AABB>(&_data)) {
		return *p;
	}
	return ::godot::AABB();
}

Variant::operator Vector2() const {
	if (const Vector2 *p = std::get_if<Vector2>(&_data)) {
		return *p;
	}
	if (const Vector2i *p = std::get_if<Vector2i>(&_data)) {
		return Vector2(real_t(p->x), real_t(p->y));
	}
	return Vector2();
}

// The casts drop the fraction toward zero, so (1.9, -1.9) becomes (1, -1).
Variant::operator Vector2i() const {
	if (const Vector2i *p = std::get_if<Vector2i>(&_data)) {
		return *p;
	}
	if (const Vector2 *p = std::get_if<Vector2>(&_data)) {
		return Vector2i(int32_t(p->x), int32_t(p->y));
	}
	return Vector2i();
}

Variant::operator Vector3() const {
	if (const Vector3 *p = std::get_if<Vector3>(&_data)) {
		return *p;
	}
	if (const Vector3i *p = std::get_if<Vector3i>(&_data)) {
		return Vector3(real_t(p->x), real_t(p->y), real_t(p->z));
	}
	return Vector3();
}

// Drops fractions toward zero in the same way as the Vector2i conversion.
Variant::operator Vector3i() const {
	if (const Vector3i *p = std::get_if<Vector3i>(&_data)) {
		return *p;
	}
	if (const Vector3 *p = std::get_if<Vector3>(&_data)) {
		return Vector3i(int32_t(p->x), int32_t(p->y), int32_t(p->z));
	}
	return Vector3i();
}

Variant::operator Quaternion() const {
	if (const Quaternion *p = std::get_if<Quaternion>(&_data)) {
		return *p;
	}
	if (const Basis *p = std::get_if<Basis>(&_data)) {
		// A quaternion holds rotation only, so scale in the basis is lost here.
		return p->get_rotation_quaternion();
	}
	return Quaternion();
}

Variant::operator Basis() const {
	if (const Basis *p = std::get_if<Basis>(&_data)) {
		return *p;
	}
	if (const Quaternion *p = std::get_if<Quaternion>(&_data)) {
		return Basis(*p);
	}
	if (const Transform3D *p = std::get_if<Transform3D>(&_data)) {
		// Only the rotation and scale part is kept; the origin is dropped.
		return p->basis;
	}
	return Basis();
}

// A basis or quaternion carries no position, so the resulting transform has its origin at zero.
Variant::operator Transform3D() const {
	if (const Transform3D *p = std::get_if<Transform3D>(&_data)) {
		return *p;
	}
	if (const Basis *p = std::get_if<Basis>(&_data)) {
		return Transform3D(*p, Vector3());
	}
	if (const Quaternion *p = std::get_if<Quaternion>(&_data)) {
		return Transform3D(Basis(*p), Vector3());
	}
	return Transform3D();
}

// Returns null for a freed object as well as for a value that is no object, so callers cannot tell
// the two apart from this result.
Variant::operator Object *() const {
	if (const ObjectData *p = std::get_if<ObjectData>(&_data)) {
		return p->get();
	}
	return nullptr;
}

// Reads the stored id without checking that the object still exists, so the id remains available
// after the object was freed.
uint64_t Variant::get_object_instance_id() const {
	if (const ObjectData *p = std::get_if<ObjectData>(&_data)) {
		return p->id;
	}
	return 0;
}

namespace {

// Wraps each element in its own Variant, keeping the order. The result is a new Array, so changing
// it leaves the packed array as it was.
template <class P>
Array packed_to_array(const P &p_packed) {
	Array a;
	for (int64_t i = 0; i < p_packed.size(); i++) {
		a.push_back(Variant(p_packed[i]));
	}
	return a;
}

// The reverse of packed_to_array. Every element is cast and appended, with none skipped, so the
// result has the same size and indices as the input.
template <class P, class E>
P array_to_packed(const Array &p_array) {
	P packed;
	for (int64_t i = 0; i < p_array.size(); i++) {
		packed.push_back(VariantCaster<E>::cast(p_array[i]));
	}
	return packed;
}

} // namespace

Variant::operator Array() const {
	switch (get_type()) {
		case ARRAY:
			return std::get<Array>(_data);
		case PACKED_BYTE_ARRAY:
			return packed_to_array(std::get<PackedByteArray>(_data));
		case PACKED_INT32_ARRAY:
			return packed_to_array(std::get<PackedInt32Array>(_data));
		case PACKED_INT64_ARRAY:
			return packed_to_array(std::get<PackedInt64Array>(_data));
		case PACKED_FLOAT32_ARRAY:
			return packed_to_array(std::get<PackedFloat32Array>(_data));
		case PACKED_FLOAT64_ARRAY:
			return packed_to_array(std::get<PackedFloat64Array>(_data));
		case PACKED_STRING_ARRAY:
			return packed_to_array(std::get<PackedStringArray>(_data));
		case PACKED_VECTOR2_ARRAY:
			return packed_to_array(std::get<PackedVector2Array>(_data));
		case PACKED_VECTOR3_ARRAY:
			return packed_to_array(std::get<PackedVector3Array>(_data));
		case PACKED_COLOR_ARRAY:
			return packed_to_array(std::get<PackedColorArray>(_data));
		default:
			return Array();
	}
}

// Accepts the packed type itself or a generic Array, which is converted element by element. Any
// other stored type, another packed type included, gives an empty result.
#define STANDIN_PACKED_CONVERSION(m_type, m_elem)            \
	Variant::operator m_type() const {                       \
		if (const m_type *p = std::get_if<m_type>(&_data)) { \
			return *p;                                       \
		}                                                    \
		if (const Array *a = std::get_if<Array>(&_data)) {   \
			return array_to_packed<m_type, m_elem>(*a);      \
		}                                                    \
		return m_type();                                     \
	}

STANDIN_PACKED_CONVERSION(PackedByteArray, uint8_t)
STANDIN_PACKED_CONVERSION(PackedInt32Array, int32_t)
STANDIN_PACKED_CONVERSION(PackedInt64Array, int64_t)
STANDIN_PACKED_CONVERSION(PackedFloat32Array, float)
STANDIN_PACKED_CONVERSION(PackedFloat64Array, double)
STANDIN_PACKED_CONVERSION(PackedStringArray, String)
STANDIN_PACKED_CONVERSION(PackedVector2Array, Vector2)
STANDIN_PACKED_CONVERSION(PackedVector3Array, Vector3)
STANDIN_PACKED_CONVERSION(PackedColorArray, Color)

namespace {

// Limits components to five decimals, so 0.123456 is written as 0.12346. A plain FLOAT does not
// pass through here and uses the default of String::num.
String num_text(real_t p_value) {
	return String::num(double(p_value), 5);
}

String vec_text(std::initializer_list<real_t> p_values) {
	String s = "(";
	bool first = true;
	for (real_t v : p_values) {
		if (!first) {
			s += ", ";
		}
		s += num_text(v);
		first = false;
	}
	return s + ")";
}

// Kept apart from vec_text so that integers stay exact: a single-precision real_t cannot hold
// 16777217.
String int_vec_text(std::initializer_list<int64_t> p_values) {
	String s = "(";
	bool first = true;
	for (int64_t v : p_values) {
		if (!first) {
			s += ", ";
		}
		s += itos(v);
		first = false;
	}
	return s + ")";
}

// Writes each element through a temporary Variant, so vectors and colors look the same as outside
// the array. Strings get no quotes here, unlike in a generic Array: [a, b] instead of ["a", "b"].
template <class P>
String packed_text(const P &p_packed) {
	String s = "[";
	for (int64_t i = 0; i < p_packed.size(); i++) {
		if (i > 0) {
			s += ", ";
		}
		s += Variant(p_packed[i]).stringify();
	}
	return s + "]";
}

} // namespace

// Arrays and dictionaries call this again for their elements, so nested containers are written out
// in full. The result is meant for reading and also feeds hash() and operator<.
String Variant::stringify() const {
	switch (get_type()) {
		case NIL:
			return "<null>";
		case BOOL:
			return std::get<bool>(_data) ? "true" : "false";
		case INT:
			return itos(std::get<int64_t>(_data));
		case FLOAT:
			return String::num(std::get<double>(_data));
		case STRING:
			return std::get<String>(_data);
		case VECTOR2: {
			const Vector2 &v = std::get<Vector2>(_data);
			return vec_text({ v.x, v.y });
		}
		case VECTOR2I: {
			const Vector2i &v = std::get<Vector2i>(_data);
			return int_vec_text({ v.x, v.y });
		}
		case VECTOR3: {
			const Vector3 &v = std::get<Vector3>(_data);
			return vec_text({ v.x, v.y, v.z });
		}
		case VECTOR3I: {
			const Vector3i &v = std::get<Vector3i>(_data);
			return int_vec_text({ v.x, v.y, v.z });
		}
		case VECTOR4: {
			const Vector4 &v = std::get<Vector4>(_data);
			return vec_text({ v.x, v.y, v.z, v.w });
		}
		case COLOR: {
			const Color &c = std::get<Color>(_data);
			return vec_text({ c.r, c.g, c.b, c.a });
		}
		case QUATERNION: {
			const Quaternion &q = std::get<Quaternion>(_data);
			return vec_text({ q.x, q.y, q.z, q.w });
		}
		case PLANE: {
			const Plane &p = std::get<Plane>(_data);
			return String("[N: ") + vec_text({ p.normal.x, p.normal.y, p.normal.z }) + ", D: " + num_text(p.d) + "]";
		}
		case BASIS: {
			const Basis &b = std::get<Basis>(_data);
			// The matrix is stored by rows, while the text lists the axes, which are its columns.
			// X therefore collects the x component of all three rows.
			return String("[X: ") + vec_text({ b.rows[0].x, b.rows[1].x, b.rows[2].x }) + ", Y: " + vec_text({ b.rows[0].y, b.rows[1].y, b.rows[2].y }) + ", Z: " + vec_text({ b.rows[0].z, b.rows[1].z, b.rows[2].z }) + "]";
		}
		case TRANSFORM3D: {
			const Transform3D &t = std::get<Transform3D>(_data);
			// Reuses the basis text: its closing bracket is cut off, then the origin and a new
			// bracket are added, giving "[X: ..., Y: ..., Z: ..., O: ...]".
			return Variant(t.basis).stringify().substr(0, Variant(t.basis).stringify().length() - 1) + ", O: " + vec_text({ t.origin.x, t.origin.y, t.origin.z }) + "]";
		}
		case AABB: {
			const ::godot::AABB &a = std::get<::godot::AABB>(_data);
			return String("[P: ") + vec_text({ a.position.x, a.position.y, a.position.z }) + ", S: " + vec_text({ a.size.x, a.size.y, a.size.z }) + "]";
		}
		case STRING_NAME:
			return String(std::get<StringName>(_data));
		case NODE_PATH:
			return String(std::get<NodePath>(_data));
		case RID:
			return String("RID(") + itos(int64_t(std::get<::godot::RID>(_data).get_id())) + ")";
		case OBJECT: {
			Object *o = std::get<ObjectData>(_data).get();
			if (!o) {
				// get() returned null for one of two reasons. A pointer that is still set means
				// the object existed and was freed; without a pointer there never was one.
				return std::get<ObjectData>(_data).object ? "<Freed Object>" : "<Object#null>";
			}
			return o->to_string();
		}
		case CALLABLE: {
			const Callable &c = std::get<Callable>(_data);
			Object *o = c.get_object();
			// Written as class::method, with "null" in place of the class when there is no object.
			return (o ? o->get_class() : String("null")) + "::" + String(c.get_method());
		}
		case SIGNAL: {
			const Signal &s = std::get<Signal>(_data);
			return String("Signal(") + String(s.get_name()) + ")";
		}
		case DICTIONARY: {
			const Dictionary &d = std::get<Dictionary>(_data);
			Array keys = d.keys();
			String s = "{ ";
			for (int64_t i = 0; i < keys.size(); i++) {
				if (i > 0) {
					s += ", ";
				}
				const Variant &k = keys[i];
				// Keys and values that are strings are quoted, so that the string "1" can be told
				// from the number 1. A StringName is written without quotes.
				String ks = k.get_type() == STRING ? String("\"") + k.stringify() + "\"" : k.stringify();
				const Variant &v = d[k];
				String vs = v.get_type() == STRING ? String("\"") + v.stringify() + "\"" : v.stringify();
				s += ks + ": " + vs;
			}
			return s + " }";
		}
		case ARRAY: {
			const Array &a = std::get<Array>(_data);
			String s = "[";
			for (int64_t i = 0; i < a.size(); i++) {
				if (i > 0) {
					s += ", ";
				}
				// Quotes strings for the same reason as in dictionaries; only the elements are
				// quoted, never a STRING converted on its own.
				s += a[i].get_type() == STRING ? String("\"") + a[i].stringify() + "\"" : a[i].stringify();
			}
			return s + "]";
		}
		case PACKED_BYTE_ARRAY:
			return packed_text(std::get<PackedByteArray>(_data));
		case PACKED_INT32_ARRAY:
			return packed_text(std::get<PackedInt32Array>(_data));
		case PACKED_INT64_ARRAY:
			return packed_text(std::get<PackedInt64Array>(_data));
		case PACKED_FLOAT32_ARRAY:
			return packed_text(std::get<PackedFloat32Array>(_data));
		case PACKED_FLOAT64_ARRAY:
			return packed_text(std::get<PackedFloat64Array>(_data));
		case PACKED_STRING_ARRAY:
			return packed_text(std::get<PackedStringArray>(_data));
		case PACKED_VECTOR2_ARRAY:
			return packed_text(std::get<PackedVector2Array>(_data));
		case PACKED_VECTOR3_ARRAY:
			return packed_text(std::get<PackedVector3Array>(_data));
		case PACKED_COLOR_ARRAY:
			return packed_text(std::get<PackedColorArray>(_data));
		default:
			return String("<") + get_type_name(get_type()) + ">";
	}
}

// INT 1 and STRING "1" share the text "1". The type is mixed in to keep them apart: multiplying by
// an odd constant gives each type a different value, so equal texts of different types never get
// the same hash.
uint32_t Variant::hash() const {
	// Only needs to be stable and to agree with ==; the text form does both for the types we key by.
	uint32_t h = uint32_t(get_type()) * 2654435761u;
	return h ^ stringify().hash();
}

// Only arrays and dictionaries are really duplicated, and p_deep is handed on to them. Everything
// else returns a plain copy; for an object this refers to the same instance and, if it is counted,
// holds one more reference.
Variant Variant::duplicate(bool p_deep) const {
	if (const Array *a = std::get_if<Array>(&_data)) {
		return a->duplicate(p_deep);
	}
	if (const Dictionary *d = std::get_if<Dictionary>(&_data)) {
		return d->duplicate(p_deep);
	}
	return *this;
}

// Types must match exactly, so INT 1 and FLOAT 1.0 are not equal, although operator< compares the
// two by value.
bool Variant::operator==(const Variant &p_other) const {
	if (get_type() != p_other.get_type()) {
		return false;
	}
	if (get_type() == OBJECT) {
		// Compares the stored pointers without asking whether the object still exists, so copies
		// of a freed object remain equal to each other.
		return std::get<ObjectData>(_data).object == std::get<ObjectData>(p_other._data).object;
	}
	return std::visit([&](const auto &p_mine) -> bool {
		using T = std::decay_t<decltype(p_mine)>;
		if constexpr (std::is_same_v<T, std::monostate>) {
			return true;
		} else if constexpr (std::is_same_v<T, ObjectData>) {
			// Objects were handled above, so this branch is not reached. It is there because visit
			// compiles the lambda for every alternative, and ObjectData should not need an
			// operator==.
			return false;
		} else {
			return p_mine == std::get<T>(p_other._data);
		}
	},
			_data);
}

// Integers and floats are compared as doubles, so INT 2 sorts before FLOAT 2.5. Other mixed pairs
// follow the order of the Type enum; BOOL is not numeric here and is ordered against INT by type.
bool Variant::operator<(const Variant &p_other) const {
	if (get_type() != p_other.get_type()) {
		bool numeric = (get_type() == INT || get_type() == FLOAT) && (p_other.get_type() == INT || p_other.get_type() == FLOAT);
		if (numeric) {
			return double(*this) < double(p_other);
		}
		return get_type() < p_other.get_type();
	}
	switch (get_type()) {
		case BOOL:
			return !std::get<bool>(_data) && std::get<bool>(p_other._data);
		case INT:
			return std::get<int64_t>(_data) < std::get<int64_t>(p_other._data);
		case FLOAT:
			return std::get<double>(_data) < std::get<double>(p_other._data);
		case STRING:
			return std::get<String>(_data) < std::get<String>(p_other._data);
		case STRING_NAME:
			return String(std::get<StringName>(_data)) < String(std::get<StringName>(p_other._data));
		default:
			// The remaining types are ordered by their text, character by character: a vector
			// starting with 10 comes before one starting with 9.
			return stringify() < p_other.stringify();
	}
}

// An Array supplies one argument per element, while every other value, packed arrays included, is
// a single argument. To print an array with one %s it must be wrapped in another array. A format
// error gives an empty string.
String String::operator%(const Variant &p_args) const {
	Array args;
	if (p_args.get_type() == Variant::ARRAY) {
		args = p_args;
	} else {
		args.push_back(p_args);
	}
	return _standin_vformat(*this, args);
}

} // namespace godot
