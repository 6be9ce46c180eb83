/*
 * Turns a fixed table of poles into static bodies, each with a collision cylinder, a visible
 * column and a coloured cap, then adds the end marker and the sign. Everything is placed in the
 * node's own coordinates, so moving the node moves the whole course. The marker and sign positions
 * are written out by hand and don't follow the table.
 */
#include "props/parkour_poles.h"

#include "kit/collision.h"
#include "kit/editor.h"
#include "kit/font.h"
#include "kit/mesh.h"

#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

namespace godot {

// Neighbours set the hop: the first two centres are about 2.27 m apart, which leaves a gap of
// about 1.29 m after their radii. Check both sides when moving or narrowing a pole.
const ParkourPoles::Pole ParkourPoles::POLES[POLE_COUNT] = {
	{ -3.5f, 0.15f, 16.5f, 0.52f },
	{ -5.0f, 0.28f, 18.2f, 0.46f },
	{ -6.8f, 0.42f, 19.8f, 0.44f },
	{ -8.6f, 0.30f, 21.6f, 0.42f },
	{ -10.2f, 0.55f, 23.4f, 0.45f },
	{ -8.8f, 0.72f, 25.2f, 0.40f },
	{ -7.5f, 0.85f, 27.0f, 0.42f },
	{ -8.5f, 0.65f, 28.8f, 0.40f },
	{ -10.4f, 0.45f, 30.2f, 0.44f },
	{ -12.2f, 0.32f, 31.8f, 0.42f },
	{ -14.0f, 0.50f, 33.2f, 0.40f },
	{ -15.8f, 0.68f, 34.6f, 0.42f },
	{ -17.5f, 0.82f, 33.2f, 0.44f },
	{ -18.6f, 0.65f, 31.2f, 0.42f },
	{ -17.2f, 0.48f, 29.5f, 0.46f },
	{ -15.5f, 0.35f, 28.0f, 0.60f },
};

namespace {

const Color POLE_WOOD(0.42f, 0.28f, 0.17f);
const Color CAP_GREEN(0.36f, 0.52f, 0.30f);
const Color CAP_WOOD(0.65f, 0.48f, 0.30f);
const Color GOLD(0.92f, 0.78f, 0.32f);

// Makes a new mesh and material on each call, so the columns and caps can differ in size and
// colour. The parent owns the returned instance.
MeshInstance3D *add_cylinder(Node *p_parent, const Ref<Shader> &p_toon, float p_top_radius, float p_bottom_radius, float p_height, const Vector3 &p_position, const Color &p_color) {
	Ref<CylinderMesh> mesh = make_cylinder_mesh(p_top_radius, p_bottom_radius, p_height, 14, 1);
	mesh->set_material(make_toon_material(p_toon, p_color, TOON_MESH_RIM));
	MeshInstance3D *instance = memnew(MeshInstance3D);
	instance->set_mesh(mesh);
	instance->set_position(p_position);
	p_parent->add_child(instance);
	return instance;
}

} // namespace

void ParkourPoles::_bind_methods() {}

void ParkourPoles::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			build_poles(load_toon_shader());
		} break;
	}
}

// Adds children without removing earlier ones, so a second call would build a second course on top
// of the first.
void ParkourPoles::build_poles(const Ref<Shader> &p_toon) {
	StaticBody3D *last = nullptr;
	for (int k = 1; k <= POLE_COUNT; k++) {
		const Pole &pole = POLES[k - 1];
		const float height = FOOT_DEPTH + pole.top;
		// Halfway between foot and top. For the first pole, top 0.15 gives a height of 5.95 and a
		// centre at y -2.825, so it spans -5.8 to 0.15.
		const Vector3 centre(pole.x, (pole.top - FOOT_DEPTH) * 0.5f, pole.z);

		StaticBody3D *body = add_static_body(this, vformat("Pole_%d", k));
		add_collision_shape(body, "Col", cylinder_shape(pole.radius, height), centre);

		// The visible column widens by 6% at the foot, while the collision cylinder stays
		// straight.
		add_cylinder(body, p_toon, pole.radius, 1.06f * pole.radius, height, centre, POLE_WOOD);
		// The cap starts 0.01 below the pole's top, so no faces coincide, and rises 0.03 above it.
		// It has no collision of its own.
		add_cylinder(body, p_toon, 0.96f * pole.radius, 0.98f * pole.radius, 0.04f, Vector3(pole.x, pole.top + 0.01f, pole.z), k % 2 == 1 ? CAP_GREEN : CAP_WOOD);
		last = body;
	}

	// The post's foot is at y 0.35, the top of the last pole, and 0.45 from its centre, inside the
	// radius of 0.60. Changing the last table row means changing both marker boxes.
	add_toon_box(last, p_toon, Vector3(0.08f, 1.2f, 0.08f), Vector3(-15.05f, 0.95f, 28.0f), POLE_WOOD);
	add_toon_box(last, p_toon, Vector3(0.18f, 0.22f, 0.18f), Vector3(-15.05f, 1.5f, 28.0f), GOLD);

	add_toon_box(this, p_toon, Vector3(0.12f, 1.4f, 0.12f), Vector3(-3.2f, 0.7f, 15.0f), POLE_WOOD);
	add_toon_box(this, p_toon, Vector3(0.95f, 0.45f, 0.08f), Vector3(-3.2f, 1.25f, 15.0f), CAP_WOOD);

	Label3D *sign = memnew(Label3D);
	sign->set_text(String::utf8("🌸 湖心梅花桩\n轻功水上漂"));
	// The board's face is at z 15.04, so the text floats 0.01 in front of it and isn't swallowed.
	sign->set_position(Vector3(-3.2f, 1.25f, 15.05f));
	sign->set_font_size(36);
	sign->set_outline_size(8);
	sign->set_modulate(Color(1.0f, 0.95f, 0.8f, 1.0f));
	Ref<Font> font = load_game_font();
	// Without the game font the label keeps its default one.
	if (font.is_valid()) {
		sign->set_font(font);
	}
	add_child(sign);
}

} // namespace godot
