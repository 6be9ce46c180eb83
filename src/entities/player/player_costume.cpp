/*
 * Dresses the player's model from the tables below. rebuild_body drops the old costume and stain
 * nodes and hangs fresh ones under model: costume 0 gets only a face, while 1 to 3 also get a
 * capsule body with clips and their own decoration. set_costume is the way in; it wraps the number
 * into range, stores it, rebuilds and shows the name in the hint label. The stain patches are
 * built hidden, and their two shared materials are kept in members so that one change reaches all
 * patches of a kind.
 */
#include "entities/player/player.h"
#include "kit/mesh.h"

#include <godot_cpp/classes/capsule_mesh.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/torus_mesh.hpp>

#include <cmath>

namespace godot {

namespace {

// Sizes COSTUME_NAMES and sets the range in set_costume and rebuild_body. Another costume also
// needs a row in SAUSAGES, and a branch in add_costume_parts if it has decoration.
const int COSTUME_COUNT = 4;

const char *const COSTUME_NAMES[COSTUME_COUNT] = {
	"经典探险便服",
	"ZabroQuimbo火腿肠",
	"Zabro甜玉米火腿肠",
	"Vorla黑椒牛肉肠",
};

// Holds what differs between the sausage costumes in colour and finish; the shape they share is
// laid out in add_sausage_frame.
struct SausageLook {
	Color body;
	float body_roughness;
	Color clip;
	float clip_roughness;
	float clip_metallic;
	// Zero keeps the engine's segment counts.
	int clip_detail;
};

// Costumes 1 to 3.
const SausageLook SAUSAGES[3] = {
	{ Color(0.86f, 0.14f, 0.16f), 0.28f, Color(0.92f, 0.82f, 0.36f), 0.25f, 0.85f, 12 },
	{ Color(0.96f, 0.82f, 0.22f), 0.28f, Color(0.32f, 0.72f, 0.28f), 0.30f, 0.40f, 0 },
	{ Color(0.52f, 0.18f, 0.14f), 0.22f, Color(0.85f, 0.86f, 0.88f), 0.20f, 0.90f, 0 },
};

// Left eye, right eye, left pupil, right pupil, mouth.
const Vector3 FACE_A[5] = { Vector3(-0.12f, 1.45f, 0.34f), Vector3(0.12f, 1.45f, 0.34f), Vector3(-0.12f, 1.45f, 0.385f), Vector3(0.12f, 1.45f, 0.385f), Vector3(0.0f, 1.33f, 0.37f) };
// Same order as FACE_A, moved outward to clear the capsule of radius 0.38. The pupils reach z =
// 0.415 + 0.026 = 0.441 and the eyeballs 0.37 + 0.055 = 0.425, so the pupils stay visible.
const Vector3 FACE_B[5] = { Vector3(-0.13f, 1.48f, 0.37f), Vector3(0.13f, 1.48f, 0.37f), Vector3(-0.13f, 1.48f, 0.415f), Vector3(0.13f, 1.48f, 0.415f), Vector3(0.0f, 1.37f, 0.39f) };

const Vector3 CORN_KERNELS[7] = {
	Vector3(0.0f, 1.15f, 0.375f),
	Vector3(-0.18f, 0.92f, 0.34f),
	Vector3(0.16f, 0.85f, 0.35f),
	Vector3(-0.12f, 0.65f, 0.36f),
	Vector3(0.14f, 0.52f, 0.35f),
	Vector3(-0.35f, 0.85f, 0.05f),
	Vector3(0.35f, 0.95f, 0.05f),
};

// The stain loop in rebuild_body runs to a fixed 12, so the table and that limit must change
// together.
const Vector3 STAIN_SPOTS[12] = {
	Vector3(0.20f, 0.45f, 0.23f),
	Vector3(-0.21f, 0.75f, 0.22f),
	Vector3(0.16f, 1.15f, 0.24f),
	Vector3(-0.14f, 1.35f, 0.23f),
	Vector3(0.0f, 0.85f, -0.28f),
	Vector3(-0.22f, 0.55f, -0.21f),
	Vector3(0.24f, 0.95f, -0.19f),
	Vector3(0.28f, 0.65f, 0.06f),
	Vector3(-0.29f, 1.05f, 0.02f),
	Vector3(0.0f, 1.58f, 0.12f),
	Vector3(0.05f, 0.28f, 0.20f),
	Vector3(-0.06f, 0.32f, -0.22f),
};

// A quarter turn in radians. A torus mesh lies flat by default, and turning it about x stands it
// upright at the ends of the body.
const float CLIP_TURN = 1.570796f;

Ref<SphereMesh> player_costume_make_sphere_mesh(float p_radius) {
	return make_sphere_mesh(p_radius, 2.0f * p_radius, 12, 8);
}

Ref<StandardMaterial3D> make_material(const Color &p_color, float p_roughness, float p_metallic = 0.0f) {
	Ref<StandardMaterial3D> material;
	material.instantiate();
	material->set_albedo(p_color);
	material->set_roughness(p_roughness);
	material->set_metallic(p_metallic);
	return material;
}

// The new part becomes a child of p_root and is freed along with it, so callers keep no pointer.
void add_mesh_part(Node3D *p_root, const Ref<Mesh> &p_mesh, const Ref<Material> &p_material, const Vector3 &p_position, const Vector3 &p_rotation = Vector3()) {
	MeshInstance3D *part = memnew(MeshInstance3D);
	part->set_mesh(p_mesh);
	part->set_material_override(p_material);
	part->set_position(p_position);
	// Compares squares: turns below 0.01 radians count as none.
	if (p_rotation.length_squared() > 0.0001f) {
		part->set_rotation(p_rotation);
	}
	p_root->add_child(part);
}

Ref<TorusMesh> make_clip_mesh(int p_detail) {
	Ref<TorusMesh> mesh;
	mesh.instantiate();
	mesh->set_inner_radius(0.08f);
	mesh->set_outer_radius(0.16f);
	if (p_detail > 0) {
		mesh->set_rings(p_detail);
		mesh->set_ring_segments(p_detail);
	}
	return mesh;
}

void add_sausage_frame(Node3D *p_root, const SausageLook &p_look) {
	Ref<CapsuleMesh> body;
	body.instantiate();
	body->set_radius(0.38f);
	// A capsule's height includes its round caps, so centred at 0.91 it spans 0 to 1.82 and stands
	// on the model's origin. The clips at 1.83 and 0.02 sit at its two tips.
	body->set_height(1.82f);
	body->set_radial_segments(24);
	body->set_rings(12);
	const Ref<StandardMaterial3D> clip = make_material(p_look.clip, p_look.clip_roughness, p_look.clip_metallic);
	add_mesh_part(p_root, body, make_material(p_look.body, p_look.body_roughness, 0.05f), Vector3(0.0f, 0.91f, 0.0f));
	add_mesh_part(p_root, make_clip_mesh(p_look.clip_detail), clip, Vector3(0.0f, 1.83f, 0.0f), Vector3(CLIP_TURN, 0.0f, 0.0f));
	add_mesh_part(p_root, player_costume_make_sphere_mesh(0.06f), make_material(p_look.body, 0.4f), Vector3(0.0f, 1.88f, 0.0f));
	add_mesh_part(p_root, make_clip_mesh(p_look.clip_detail), clip, Vector3(0.0f, 0.02f, 0.0f), Vector3(CLIP_TURN, 0.0f, 0.0f));
	add_mesh_part(p_root, player_costume_make_sphere_mesh(0.06f), make_material(p_look.body, 0.4f), Vector3(0.0f, -0.03f, 0.0f));
}

void add_costume_parts(Node3D *p_root, int p_costume) {
	if (p_costume == 1) {
		// The three boxes are equally deep and step forward by 0.01, so their fronts lie at 0.395,
		// 0.405 and 0.415. At equal depth the overlapping faces would flicker.
		add_mesh_part(p_root, make_box_mesh(Vector3(0.44f, 0.38f, 0.06f)), make_material(Color(0.98f, 0.98f, 0.98f), 0.3f), Vector3(0.0f, 1.05f, 0.365f));
		add_mesh_part(p_root, make_box_mesh(Vector3(0.38f, 0.26f, 0.06f)), make_material(Color(0.12f, 0.32f, 0.72f), 0.35f), Vector3(0.0f, 1.05f, 0.375f));
		// About an eighth of a turn about z, which shows the square as a diamond.
		add_mesh_part(p_root, make_box_mesh(Vector3(0.12f, 0.12f, 0.06f)), make_material(Color(0.92f, 0.82f, 0.36f), 0.2f, 0.5f), Vector3(0.0f, 1.05f, 0.385f), Vector3(0.0f, 0.0f, 0.785f));
	} else if (p_costume == 2) {
		const Ref<StandardMaterial3D> kernel = make_material(Color(0.99f, 0.92f, 0.45f), 0.25f);
		for (const Vector3 &spot : CORN_KERNELS) {
			add_mesh_part(p_root, player_costume_make_sphere_mesh(0.045f), kernel, spot);
		}
	} else if (p_costume == 3) {
		for (int i = 0; i < 10; i++) {
			// Winds the specks up the body in a spiral, about 93 degrees and 0.11 in height apart,
			// from 0.5 to 1.49. At radius 0.37 they are half sunk into the 0.38 capsule.
			const float angle = 1.618f * float(i);
			add_mesh_part(p_root, player_costume_make_sphere_mesh(0.025f), make_material(Color(0.12f, 0.10f, 0.10f), 0.6f), Vector3(0.37f * std::cos(angle), 0.5f + 0.11f * float(i), 0.37f * std::sin(angle)));
		}
	}
}

Ref<StandardMaterial3D> make_stain_material(const Color &p_albedo, float p_roughness) {
	Ref<StandardMaterial3D> material;
	material.instantiate();
	// Without alpha transparency the albedo's alpha would be ignored and the patches would be
	// opaque.
	material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	material->set_albedo(p_albedo);
	material->set_roughness(p_roughness);
	return material;
}

// A height far below twice the radius flattens the sphere into a thin disc. The patch is returned
// without a parent, so the caller has to add it to the tree.
MeshInstance3D *make_stain_patch(const String &p_name, float p_radius, float p_height, const Ref<StandardMaterial3D> &p_material, const Vector3 &p_position) {
	Ref<SphereMesh> mesh;
	mesh.instantiate();
	mesh->set_radius(p_radius);
	mesh->set_height(p_height);
	MeshInstance3D *patch = memnew(MeshInstance3D);
	patch->set_name(p_name);
	patch->set_mesh(mesh);
	patch->set_material_override(p_material);
	patch->set_position(p_position);
	patch->set_visible(false);
	return patch;
}

} // namespace

void Player::rebuild_body() {
	if (!model) {
		return;
	}
	if (costume_root) {
		// The node is deleted only at the end of the frame, so the member moves to a new node at
		// once.
		costume_root->queue_free();
	}
	costume_root = memnew(Node3D);
	costume_root->set_name("CostumeRoot");
	model->add_child(costume_root);

	const Ref<StandardMaterial3D> face_materials[5] = {
		make_material(Color(0.96f, 0.96f, 0.94f), 0.5f),
		make_material(Color(0.96f, 0.96f, 0.94f), 0.5f),
		make_material(Color(0.12f, 0.10f, 0.10f), 0.5f),
		make_material(Color(0.12f, 0.10f, 0.10f), 0.5f),
		make_material(Color(0.85f, 0.30f, 0.22f), 0.5f),
	};
	const float face_radii[5] = { 0.055f, 0.055f, 0.026f, 0.026f, 0.035f };
	// Stays null for a costume number outside the table, which then gets neither body nor face.
	const Vector3 *face = nullptr;
	if (costume == 0) {
		face = FACE_A;
	} else if (costume >= 1 && costume < COSTUME_COUNT) {
		// Costume 0 has no row in SAUSAGES, hence the shift: costume 3 reads row 2.
		add_sausage_frame(costume_root, SAUSAGES[costume - 1]);
		add_costume_parts(costume_root, costume);
		face = FACE_B;
	}
	if (face) {
		for (int k = 0; k < 5; k++) {
			add_mesh_part(costume_root, player_costume_make_sphere_mesh(face_radii[k]), face_materials[k], face[k]);
		}
	}

	if (body_stains) {
		body_stains->queue_free();
	}
	body_stains = memnew(Node3D);
	body_stains->set_name("BodyStains");
	model->add_child(body_stains);
	snow_stain_material = make_stain_material(Color(0.96f, 0.98f, 1.0f, 0.95f), 0.35f);
	mud_stain_material = make_stain_material(Color(0.44f, 0.38f, 0.30f, 0.92f), 0.88f);
	for (int i = 0; i < 12; i++) {
		const Vector3 &spot = STAIN_SPOTS[i];
		// Radii cycle through four sizes, and mud runs two steps ahead of snow: at spot 0 snow is
		// 0.045 and mud 0.052 + 0.024 = 0.076. The small shift of the mud keeps the two discs from
		// coinciding.
		body_stains->add_child(make_stain_patch(vformat("Snow_%d", i), 0.045f + 0.012f * float(i % 4), 0.012f, snow_stain_material, spot));
		body_stains->add_child(make_stain_patch(vformat("Mud_%d", i), 0.052f + 0.012f * float((i + 2) % 4), 0.014f, mud_stain_material, spot + Vector3(0.01f, -0.01f, 0.01f)));
	}
}

// The wardrobe's counter only grows, but a caller's negative number still picks a row of the table.
void Player::set_costume(int p_costume) {
	// C++ keeps the sign in a remainder, so -1 % 4 is -1; adding 4 makes it 3, and the second
	// remainder brings sums of 4 or more back into range. The result must be stored before
	// rebuild_body, which reads it.
	costume = ((p_costume % COSTUME_COUNT) + COSTUME_COUNT) % COSTUME_COUNT;
	rebuild_body();
	if (hint_label) {
		hint_label->set_text(String::utf8("✨ 已换上：") + String::utf8(COSTUME_NAMES[costume]));
		hint_label->set_visible(true);
	}
}

} // namespace godot
