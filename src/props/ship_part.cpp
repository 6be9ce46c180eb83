/*
 * Builds a ship part's model and floating marker from simple meshes and connects the part to the
 * player's interaction. The setup call stores the part's identity and then builds both, since the
 * model depends on the kind. Each frame only moves the marker; the prompt reads the quest's state
 * and an interaction is handed back to the quest, so the part holds no pickup state of its own.
 */
#include "props/ship_part.h"

#include "kit/editor.h"
#include "kit/mesh.h"
#include "kit/painted_texture.h"
#include "props/ship_quest.h"

#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/quad_mesh.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/classes/torus_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/memory.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

const Color SHIP_PART_BRASS(0.78f, 0.64f, 0.32f);
const Color TIMBER(0.52f, 0.36f, 0.2f);

Vector3 yaw(float p_angle) {
	return Vector3(0.0f, p_angle, 0.0f);
}

// A primitive with the toon look of the box and sphere helpers, for the shapes they do not make.
MeshInstance3D *add_toon_primitive(Node *p_parent, const Ref<Shader> &p_shader, const Ref<PrimitiveMesh> &p_mesh, const Vector3 &p_position, const Color &p_color) {
	// The material is written into the mesh itself, so each call needs its own mesh; sharing one
	// would recolour the earlier instance.
	p_mesh->set_material(make_toon_material(p_shader, p_color, TOON_MESH_RIM));
	MeshInstance3D *instance = memnew(MeshInstance3D);
	instance->set_mesh(p_mesh);
	instance->set_position(p_position);
	p_parent->add_child(instance);
	return instance;
}

// Returns a new material on every call, so the blend and billboard settings added for the glow do
// not reach the dot.
Ref<StandardMaterial3D> make_marker_material() {
	Ref<StandardMaterial3D> material;
	material.instantiate();
	material->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	material->set_flag(BaseMaterial3D::FLAG_DISABLE_FOG, true);
	return material;
}

// A soft round spot: full in the middle, fading to nothing at the edge.
// Every part's marker has the same spot.
Ref<ImageTexture> make_glow_texture() {
	// Static, so the array outlives the call and every part passes the same one to
	// painted_texture.
	static PackedByteArray painted;
	return painted_texture(painted, ShipPart::GLOW_SIZE, ShipPart::GLOW_SIZE, [](int p_c, int p_r) {
		// The half pixel samples at pixel centres, which keeps the spot symmetrical in the square.
		const float u = (float(p_c) + 0.5f) / float(ShipPart::GLOW_SIZE);
		const float v = (float(p_r) + 0.5f) / float(ShipPart::GLOW_SIZE);
		const float du = 2.0f * u - 1.0f;
		const float dv = 2.0f * v - 1.0f;
		const float d = std::sqrt(du * du + dv * dv);
		// The distance d is 0 in the middle, 1 at the edge and up to about 1.41 towards the
		// corners. The clamp makes the corners fully transparent and keeps a negative base out of
		// pow. Halfway out, d = 0.5 gives an alpha of about 0.26.
		const float a = std::pow(std::max(0.0f, 1.0f - d), 1.7f) * 0.85f;
		return Color(1.0f, 0.86f, 0.42f, a);
	});
}

} // namespace

// Reads kind, so it must run after setup has stored it. Kinds 0 to 4 have their own shapes, and
// any other value, such as the 5 in the quest's table, gets the default one.
void ShipPart::_build_model() {
	const Ref<Shader> shader = load_toon_shader();
	switch (kind) {
		case 0:
			add_toon_box(this, shader, Vector3(0.55f, 0.2f, 0.22f), Vector3(0.0f, 0.12f, 0.0f), TIMBER);
			add_toon_box(this, shader, Vector3(0.08f, 0.26f, 0.26f), Vector3(0.0f, 0.13f, 0.0f), Color(0.42f, 0.28f, 0.16f));
			break;
		case 1:
			// The two planks are turned in opposite directions, 0.25 and -0.2 rad, so they lie
			// crossed instead of hiding each other.
			add_toon_box(this, shader, Vector3(0.95f, 0.07f, 0.28f), Vector3(0.0f, 0.06f, 0.0f), Color(0.66f, 0.5f, 0.3f), yaw(0.25f));
			add_toon_box(this, shader, Vector3(0.85f, 0.05f, 0.24f), Vector3(0.0f, 0.14f, 0.0f), TIMBER, yaw(-0.2f));
			break;
		case 2:
			add_toon_box(this, shader, Vector3(0.52f, 0.1f, 0.42f), Vector3(0.0f, 0.08f, 0.0f), Color(0.9f, 0.86f, 0.74f));
			add_toon_box(this, shader, Vector3(0.56f, 0.03f, 0.46f), Vector3(0.0f, 0.035f, 0.0f), Color(0.6f, 0.52f, 0.36f));
			break;
		case 3: {
			Ref<CylinderMesh> spar;
			spar.instantiate();
			spar->set_top_radius(0.1f);
			spar->set_bottom_radius(0.12f);
			spar->set_height(1.2f);
			spar->set_radial_segments(8);
			spar->set_rings(1);
			// A cylinder is centred on its position, so a height of 1.2 placed at 0.62 leaves its
			// foot 0.02 above the part's origin.
			add_toon_primitive(this, shader, spar, Vector3(0.0f, 0.62f, 0.0f), TIMBER);
		} break;
		case 4: {
			Ref<TorusMesh> ring;
			ring.instantiate();
			ring->set_inner_radius(0.26f);
			ring->set_outer_radius(0.36f);
			ring->set_rings(12);
			ring->set_ring_segments(4);
			add_toon_primitive(this, shader, ring, Vector3(0.0f, 0.32f, 0.0f), SHIP_PART_BRASS);
			add_toon_sphere(this, shader, Vector3(0.0f, 0.32f, 0.0f), SHIP_PART_BRASS, 0.06f);
		} break;
		default:
			add_toon_sphere(this, shader, Vector3(0.0f, 0.22f, 0.0f), SHIP_PART_BRASS, 0.16f);
			add_toon_box(this, shader, Vector3(0.18f, 0.04f, 0.18f), Vector3(0.0f, 0.4f, 0.0f), Color(0.4f, 0.36f, 0.3f));
			break;
	}
}

// The dot and the glow hang under one holder, so the per-frame code moves both with a single
// transform.
void ShipPart::_build_marker() {
	Node3D *holder = memnew(Node3D);
	holder->set_name("Marker");
	holder->set_position(Vector3(0.0f, MARKER_HEIGHT, 0.0f));

	Ref<SphereMesh> dot_mesh;
	dot_mesh.instantiate();
	dot_mesh->set_radius(0.075f);
	dot_mesh->set_height(0.15f);
	dot_mesh->set_radial_segments(6);
	dot_mesh->set_rings(3);
	Ref<StandardMaterial3D> dot_material = make_marker_material();
	dot_material->set_albedo(Color(1.0f, 0.86f, 0.42f, 0.92f));
	dot_mesh->set_material(dot_material);
	MeshInstance3D *dot = memnew(MeshInstance3D);
	dot->set_mesh(dot_mesh);
	dot->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	holder->add_child(dot);

	Ref<StandardMaterial3D> glow_material = make_marker_material();
	// Additive blending lets the glow only brighten what is behind it, and the billboard mode
	// keeps the flat quad facing the camera while the holder spins.
	glow_material->set_blend_mode(BaseMaterial3D::BLEND_MODE_ADD);
	glow_material->set_billboard_mode(BaseMaterial3D::BILLBOARD_ENABLED);
	glow_material->set_flag(BaseMaterial3D::FLAG_BILLBOARD_KEEP_SCALE, true);
	glow_material->set_texture(BaseMaterial3D::TEXTURE_ALBEDO, make_glow_texture());
	Ref<QuadMesh> glow_mesh;
	glow_mesh.instantiate();
	glow_mesh->set_size(Vector2(0.62f, 0.62f));
	glow_mesh->set_material(glow_material);
	MeshInstance3D *glow = memnew(MeshInstance3D);
	glow->set_name("Glow");
	glow->set_mesh(glow_mesh);
	glow->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	holder->add_child(glow);

	add_child(holder);
	// The process step tests this pointer before it animates anything.
	marker = holder;
}

void ShipPart::_bind_methods() {}

void ShipPart::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			// In the editor the part neither joins the group nor animates.
			if (in_editor()) {
				return;
			}
			// Hidden parts stay in the group: the scan's prompt is empty for them, and the quest decides.
			add_to_group("interactables");
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			anim_time += float(get_process_delta_time());
			// The clock keeps running while the part is hidden; only the transform updates are
			// skipped.
			if (marker && is_visible()) {
				marker->set_rotation(Vector3(0.0f, 1.4f * anim_time, 0.0f));
				// Height is computed afresh from the base each frame, so it cannot drift; the
				// marker bobs between 0.89 and 1.01.
				marker->set_position(Vector3(0.0f, MARKER_HEIGHT + 0.06f * std::sin(2.2f * anim_time), 0.0f));
			}
		} break;
		default:
			break;
	}
}

// The fields come first because _build_model reads kind. A second call would add another model and
// marker on top of the first.
void ShipPart::setup(ShipQuest *p_quest, int32_t p_index, const String &p_name, int32_t p_kind) {
	quest = p_quest;
	index = p_index;
	part_name = p_name;
	kind = p_kind;
	_build_model();
	_build_marker();
}

String ShipPart::get_prompt() const {
	// The prompt is empty until the quest has started, and again once this part is taken or the
	// ship is complete.
	if (!quest || !quest->started || quest->complete || quest->is_part_taken(index)) {
		return String();
	}
	return String::utf8("按 E 拾取「") + part_name + String::utf8("」");
}

Vector3 ShipPart::get_interact_pos() const {
	return get_global_position() + Vector3(0.0f, 0.55f, 0.0f);
}

float ShipPart::get_interact_distance() const {
	return 2.4f;
}

bool ShipPart::requires_line_of_sight() const {
	return false;
}

void ShipPart::interact(const Vector3 &) {
	// No check of the part's state is needed here, because collect_part itself refuses a part that
	// is taken or a quest that is not running.
	if (quest) {
		quest->collect_part(index);
	}
}

} // namespace godot
