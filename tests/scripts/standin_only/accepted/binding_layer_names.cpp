// Game code as it should be: only what the binding layer offers, each include it needs.
#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/gradient.hpp>
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/time.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/callable_method_pointer.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/vector2i.hpp>
#include <godot_cpp/variant/vector3.hpp>

using namespace godot;

uint64_t now_msec() {
	return Time::get_singleton()->get_ticks_msec();
}

real_t half_turn() {
	// The cast makes the narrowing explicit where real_t is a float.
	return real_t(Math_PI);
}

String label(const String &p_name) {
	// The % operator fills the format from a Variant, so "Lamp" becomes "Lamp: 3".
	return p_name + String(": ") + (String("%d") % Variant(3));
}

Vector3 up(const Vector3 &p_v) {
	return p_v.normalized();
}

// Works on its own copy, component by component: (1, 2) becomes (2, 4), then (2, 8).
Vector2i scaled(Vector2i p_v) {
	p_v *= 2;
	return p_v * Vector2i(1, 2);
}

Color first_colour(const Ref<Gradient> &p_gradient) {
	return p_gradient->get_color(0);
}

bool in_tree(Node *p_node) {
	// The second test holds only if abs keeps the fraction, since 1.5 exceeds 1.0 but a truncated
	// 1 would not.
	return p_node->get_tree() != nullptr && Math::abs(-1.5) > 1.0;
}

bool has_normals(const Ref<ArrayMesh> &p_mesh) {
	return p_mesh->surface_get_format(0).has_flag(Mesh::ARRAY_FORMAT_NORMAL);
}

Variant format_of(const Ref<ArrayMesh> &p_mesh) {
	const Variant format = p_mesh->surface_get_format(0);
	return format;
}

void add_flat_surface(const Ref<ArrayMesh> &p_mesh, const Array &p_arrays) {
	// The two empty braces fill the parameters before the flags, which can only be reached by
	// position.
	p_mesh->add_surface_from_arrays(Mesh::PRIMITIVE_TRIANGLES, p_arrays, {}, {}, Mesh::ARRAY_FLAG_USE_2D_VERTICES);
}

Callable leave(Node *p_node) {
	return callable_mp(p_node, &Node::queue_free);
}

Callable magnitude() {
	// The template argument is needed to pick one function whose address can be taken.
	return callable_mp_static(&Math::abs<int64_t>);
}
