// The arched plank footbridge over the stream in the clearing: toon boxes to look at, a separate set of
// box shapes to walk on and to keep walkers off the edges.

#include "world/terrain_builder.h"

#include "kit/collision.h"
#include "kit/mesh.h"

#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/static_body3d.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

constexpr float BRIDGE_HALF_SPAN = 3.1f;

const Color BRIDGE_WOOD_DARK = Color(0.32f, 0.2f, 0.11f, 1.0f);
const Color BRIDGE_WOOD_MID = Color(0.48f, 0.33f, 0.19f, 1.0f);
const Color BRIDGE_WOOD_LIGHT = Color(0.56f, 0.4f, 0.25f, 1.0f);

// The arch over the local z axis: level with the frame at both ends, 0.58 m up in the middle.
float arch_height(float p_z) {
	return 0.58f * std::cos(p_z * 1.5708f / BRIDGE_HALF_SPAN);
}

// Rotation about x that lines a piece's z axis up with the chord of the arch from p_z0 to p_z1.
float chord_pitch(float p_z0, float p_z1) {
	return -std::atan2(arch_height(p_z1) - arch_height(p_z0), p_z1 - p_z0);
}

float chord_length(float p_z0, float p_z1) {
	return std::hypot(p_z1 - p_z0, arch_height(p_z1) - arch_height(p_z0));
}

// An unnamed pivot under the frame carrying the piece's position and pitch; the box sits at its origin.
void add_pitched_box(Node3D *p_frame, const Ref<Shader> &p_shader, const Vector3 &p_position, float p_pitch, const Vector3 &p_size, const Color &p_color) {
	Node3D *pivot = memnew(Node3D);
	pivot->set_position(p_position);
	pivot->set_rotation(Vector3(p_pitch, 0.0f, 0.0f));
	p_frame->add_child(pivot);
	add_toon_box(pivot, p_shader, p_size, Vector3(), p_color);
}

void add_box_shape(StaticBody3D *p_body, const Vector3 &p_size, const Vector3 &p_position, float p_pitch) {
	CollisionShape3D *shape = memnew(CollisionShape3D);
	shape->set_shape(box_shape(p_size));
	shape->set_position(p_position);
	shape->set_rotation(Vector3(p_pitch, 0.0f, 0.0f));
	p_body->add_child(shape);
}

} // namespace

void TerrainBuilder::build_stream_bridge() {
	Ref<Shader> shader = load_toon_shader();

	Node3D *frame = memnew(Node3D);
	frame->set_name("StreamWoodBridge");
	frame->set_position(Vector3(50.0f, 0.82f, 69.4f));
	frame->set_rotation(Vector3(0.0f, 2.73f, 0.0f));
	add_child(frame);

	for (float z : { -3.05f, 3.05f }) {
		add_toon_box(frame, shader, Vector3(2.4f, 0.38f, 0.45f), Vector3(0.0f, -0.05f, z), BRIDGE_WOOD_DARK);
	}

	// Three beams under the deck, each cut into short pieces that follow the arch; the 5 % overlap
	// closes the seams.
	const float segment = 0.3444444f;
	for (int i = 0; i < 18; i++) {
		float z0 = -BRIDGE_HALF_SPAN + segment * float(i);
		float z1 = z0 + segment;
		float zc = (z0 + z1) / 2.0f;
		float tilt = std::atan(0.2938916f * std::sin(zc * 1.5708f / BRIDGE_HALF_SPAN));
		for (float x : { -0.95f, 0.0f, 0.95f }) {
			add_pitched_box(frame, shader, Vector3(x, arch_height(zc) - 0.12f, zc), tilt, Vector3(0.2f, 0.22f, 1.05f * segment), BRIDGE_WOOD_DARK);
		}
	}

	for (int j = 0; j < 26; j++) {
		float z = -3.0f + 0.24f * float(j);
		add_toon_box(frame, shader, Vector3(2.25f, 0.11f, 0.21f), Vector3(0.0f, arch_height(z) + 0.05f, z), BRIDGE_WOOD_MID);
	}

	StaticBody3D *collision = memnew(StaticBody3D);
	collision->set_name("BridgeCollision");
	frame->add_child(collision);

	const float posts[7] = { -2.9f, -1.9f, -0.95f, 0.0f, 0.95f, 1.9f, 2.9f };
	for (float side : { -1.0f, 1.0f }) {
		float x = 1.06f * side;
		for (float z : posts) {
			add_toon_box(frame, shader, Vector3(0.12f, 0.9f, 0.12f), Vector3(x, arch_height(z) + 0.45f, z), BRIDGE_WOOD_DARK);
		}
		for (int g = 0; g < 6; g++) {
			float z0 = posts[g];
			float z1 = posts[g + 1];
			float zc = (z0 + z1) / 2.0f;
			float pitch = chord_pitch(z0, z1);
			float length = chord_length(z0, z1);
			float hc = arch_height(zc);
			add_pitched_box(frame, shader, Vector3(x, hc + 0.86f, zc), pitch, Vector3(0.13f, 0.09f, 1.02f * length), BRIDGE_WOOD_LIGHT);
			add_pitched_box(frame, shader, Vector3(x, hc + 0.44f, zc), pitch, Vector3(0.09f, 0.08f, 1.02f * length), BRIDGE_WOOD_DARK);
			add_box_shape(collision, Vector3(0.18f, 0.95f, 1.02f * length), Vector3(x, hc + 0.55f, zc), pitch);
		}
	}

	// The walking slabs run on 0.35 m past each end at the frame's height, so there is no ledge to step up.
	const float slab = 0.43125f;
	for (int k = 0; k < 16; k++) {
		float z0 = -3.45f + slab * float(k);
		float z1 = z0 + slab;
		float a = std::clamp(z0, -BRIDGE_HALF_SPAN, BRIDGE_HALF_SPAN);
		float b = std::clamp(z1, -BRIDGE_HALF_SPAN, BRIDGE_HALF_SPAN);
		float h0 = arch_height(a);
		float h1 = arch_height(b);
		float pitch = -std::atan2(h1 - h0, z1 - z0);
		float length = std::hypot(z1 - z0, h1 - h0);
		add_box_shape(collision, Vector3(2.1f, 0.2f, 1.02f * length), Vector3(0.0f, (h0 + h1) / 2.0f, (z0 + z1) / 2.0f), pitch);
	}
}

} // namespace godot
