/*
 * Builds the ship, its scaffold, its painted sail and its wake as child nodes of the quest.
 * build_ship makes one hidden node per stage and calls build_sail and build_wake itself, each
 * after the node it hangs on exists: the sail needs stage node 5, the wake needs the ship. Five
 * stages come from model files and stage 5 is put together here in code. The toon shader has to be
 * set before these methods run, since the boxes are handed it as they are made.
 */
#include "props/ship_quest.h"

#include "kit/font.h"
#include "kit/mesh.h"

#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/font_variation.hpp>
#include <godot_cpp/classes/gradient.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/quad_mesh.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/classes/sub_viewport.hpp>
#include <godot_cpp/classes/surface_tool.hpp>
#include <godot_cpp/classes/viewport_texture.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>

#include <cmath>

namespace godot {

namespace {

const Color SCAFFOLD_WOOD(0.42f, 0.3f, 0.18f);
const Color SAIL_CLOTH(0.92f, 0.88f, 0.76f);
const Color SAIL_INK(0.19f, 0.12f, 0.055f);
const Color SHIP_QUEST_SHIP_ROPE(0.5f, 0.42f, 0.3f);

constexpr int SAIL_ROWS = 9;
constexpr int SAIL_COLUMNS = 12;
constexpr float SAIL_WIDTH = 5.0f;
constexpr float SAIL_HEIGHT = 3.75f;
constexpr float SAIL_TOP = 6.45f;
// The same 4:3 shape as SAIL_WIDTH by SAIL_HEIGHT. Spread over the full cloth that is 204.8 pixels
// per metre both ways, so the lettering keeps its proportions.
const Vector2i SAIL_MARK_SIZE(1024, 768);

// A resource of the wanted class, or null; asking first keeps a missing optional file quiet.
template <class T>
Ref<T> load_optional(const String &p_path) {
	ResourceLoader *loader = ResourceLoader::get_singleton();
	if (!loader || !loader->exists(p_path, "")) {
		return Ref<T>();
	}
	const Ref<Resource> resource = loader->load(p_path, "", ResourceLoader::CACHE_MODE_REUSE);
	// The new reference is taken while resource still holds the object, so it outlives this
	// function.
	return Ref<T>(Object::cast_to<T>(resource.ptr()));
}

Node3D *add_named_node(Node *p_parent, const String &p_name) {
	Node3D *node = memnew(Node3D);
	node->set_name(p_name);
	p_parent->add_child(node);
	return node;
}

// A point of the sail cloth at grid coordinates (u across, v down, both 0 … 1): narrower towards the foot,
// bellied forward in the middle.
Vector3 sail_point(float p_u, float p_v) {
	// The width falls from 5.0 at the head to 4.2 at the foot. Both sines vanish at the edges,
	// which keeps the border at z 0.92, while the centre bulges to 1.97. The last term of y lifts
	// the middle of the foot: 2.92 there against 2.70 at its corners.
	const float w = SAIL_WIDTH * (1.0f - 0.16f * p_v);
	const float c = std::sin(float(Math_PI) * p_u);
	const float s = std::sin(float(Math_PI) * p_v);
	return Vector3(w * (p_u - 0.5f), SAIL_TOP - SAIL_HEIGHT * p_v + 0.22f * c * p_v * p_v, 0.92f + 1.05f * s * c);
}

void add_sail_vertex(const Ref<SurfaceTool> &p_tool, float p_u, float p_v) {
	// SurfaceTool gives a vertex the attributes set before it, so the UV has to come first.
	p_tool->set_uv(Vector2(p_u, p_v));
	p_tool->add_vertex(sail_point(p_u, p_v));
}

Ref<ArrayMesh> make_sail_mesh() {
	Ref<SurfaceTool> tool;
	tool.instantiate();
	tool->begin(Mesh::PRIMITIVE_TRIANGLES);
	// Each cell becomes two triangles with the same winding, 648 vertices for the 9 by 12 grid.
	// Neighbouring cells compute their shared corners from the same fractions, so the positions
	// match exactly: no gaps open, and generate_normals can smooth across the cell borders.
	for (int a = 0; a < SAIL_ROWS; a++) {
		const float vt = float(a) / float(SAIL_ROWS);
		const float vb = float(a + 1) / float(SAIL_ROWS);
		for (int i = 0; i < SAIL_COLUMNS; i++) {
			const float ul = float(i) / float(SAIL_COLUMNS);
			const float ur = float(i + 1) / float(SAIL_COLUMNS);
			add_sail_vertex(tool, ul, vt);
			add_sail_vertex(tool, ur, vb);
			add_sail_vertex(tool, ur, vt);
			add_sail_vertex(tool, ul, vt);
			add_sail_vertex(tool, ul, vb);
			add_sail_vertex(tool, ur, vb);
		}
	}
	tool->generate_normals();
	return tool->commit();
}

// The heavy, emboldened cut of the game font for the painted name; the plain font when no variation can
// be made, null without the font.
Ref<Font> sail_mark_font() {
	const Ref<Font> font = load_game_font();
	if (font.is_null()) {
		return font;
	}
	Ref<FontVariation> variation;
	variation.instantiate();
	if (variation.is_null()) {
		return font;
	}
	// The variation wraps the game font, so the heavier weight stays out of the other labels that
	// use it.
	variation->set_base_font(font);
	Dictionary axes;
	axes["wght"] = 900;
	variation->set_variation_opentype(axes);
	variation->set_variation_embolden(0.85f);
	return variation;
}

} // namespace

void ShipQuest::build_scaffold() {
	scaffold = add_named_node(this, "Scaffold");
	const float corners[4][2] = { { -1.6f, -3.2f }, { 1.6f, -3.2f }, { -1.6f, 3.2f }, { 1.6f, 3.2f } };
	for (const auto &corner : corners) {
		// The y position is half the height, 1.5 for 3.0, so the two have to change together to
		// keep the posts on the ground; the tall pole below follows the same rule with 3.7 for
		// 7.4.
		add_toon_box(scaffold, toon_shader, Vector3(0.12f, 3.0f, 0.12f), Vector3(corner[0], 1.5f, corner[1]), SCAFFOLD_WOOD);
	}
	add_toon_box(scaffold, toon_shader, Vector3(3.4f, 0.1f, 0.1f), Vector3(0.0f, 2.9f, -3.2f), SCAFFOLD_WOOD);
	add_toon_box(scaffold, toon_shader, Vector3(3.4f, 0.1f, 0.1f), Vector3(0.0f, 2.9f, 3.2f), SCAFFOLD_WOOD);
	add_toon_box(scaffold, toon_shader, Vector3(0.1f, 0.1f, 6.5f), Vector3(-1.6f, 2.9f, 0.0f), SCAFFOLD_WOOD);
	add_toon_box(scaffold, toon_shader, Vector3(0.1f, 0.1f, 6.5f), Vector3(1.6f, 2.9f, 0.0f), SCAFFOLD_WOOD);
	add_toon_box(scaffold, toon_shader, Vector3(0.1f, 2.0f, 0.1f), Vector3(-1.6f, 1.0f, 0.0f), SCAFFOLD_WOOD, Vector3(0.0f, 0.0f, 0.5f));
	add_toon_box(scaffold, toon_shader, Vector3(0.1f, 7.4f, 0.1f), Vector3(2.05f, 3.7f, 3.55f), SCAFFOLD_WOOD);
	// Half of the board's 2.2 width taken from x 3.15 gives 2.05, the pole's own x, so the board
	// starts at the pole and reaches outwards.
	add_toon_box(scaffold, toon_shader, Vector3(2.2f, 1.15f, 0.03f), Vector3(3.15f, 6.58f, 3.55f), Color(0.95f, 0.87f, 0.68f), Vector3(0.0f, 0.0f, -0.06f));
	add_toon_box(scaffold, toon_shader, Vector3(0.09f, 0.09f, 0.09f), Vector3(2.05f, 7.45f, 3.55f), Color(0.78f, 0.64f, 0.32f));
}

void ShipQuest::build_ship() {
	ship = add_named_node(this, "Ship");
	// Stage 5 is left out because it has no model file. When a model is missing, its stage node is
	// still made and stored, only empty, so slots 1 to 6 are filled whatever the files hold.
	for (int n : { 1, 2, 3, 4, 6 }) {
		Node3D *stage_node = add_named_node(ship, String("Stage") + String::num_int64(n));
		const Ref<PackedScene> model = load_optional<PackedScene>(String("res://assets/models/ship_stage") + String::num_int64(n) + ".glb");
		if (model.is_valid()) {
			if (Node *instance = model->instantiate()) {
				stage_node->add_child(instance);
			}
		}
		stage_node->set_visible(false);
		stage_nodes[size_t(n)] = stage_node;
	}
	Node3D *rig = add_named_node(ship, "Stage5");
	rig->set_visible(false);
	stage_nodes[5] = rig;
	// Only now, since build_sail hangs the cloth on stage_nodes[5] without a null check.
	build_sail();

	// The yard lies at the sail's own depth, z 0.92, just above its head at 6.45, and is half a
	// metre wider than the cloth. Moving the sail means moving this too.
	add_toon_box(rig, toon_shader, Vector3(5.5f, 0.1f, 0.1f), Vector3(0.0f, 6.47f, 0.92f), Color(0.64f, 0.48f, 0.28f));
	add_toon_box(rig, toon_shader, Vector3(0.03f, 5.0f, 0.03f), Vector3(0.0f, 3.7f, 3.15f), SHIP_QUEST_SHIP_ROPE, Vector3(0.55f, 0.0f, 0.0f));
	add_toon_box(rig, toon_shader, Vector3(0.03f, 5.2f, 0.03f), Vector3(0.0f, 3.7f, -3.2f), SHIP_QUEST_SHIP_ROPE, Vector3(-0.55f, 0.0f, 0.0f));

	if (Node3D *finished = stage_nodes[6]) {
		Label3D *plate = memnew(Label3D);
		plate->set_text("Tovry");
		plate->set_font_size(44);
		// A font size of 44 pixels at 0.0045 m each makes the lettering about 0.2 m high.
		plate->set_pixel_size(0.0045f);
		plate->set_modulate(Color(0.92f, 0.82f, 0.58f, 1.0f));
		plate->set_position(Vector3(0.0f, 1.62f, -3.73f));
		// Facing astern, where the player stands to read it.
		plate->set_rotation(Vector3(0.0f, 3.14159f, 0.0f));
		const Ref<Font> font = load_game_font();
		if (font.is_valid()) {
			plate->set_font(font);
		}
		// As a child of stage 6 the name plate shows and hides with the finished ship.
		finished->add_child(plate);
	}
	build_wake();
}

void ShipQuest::build_sail() {
	const Ref<ArrayMesh> sail = make_sail_mesh();

	// The ship's name is painted once into an offscreen picture that the sail shader lays over the cloth.
	SubViewport *viewport = memnew(SubViewport);
	viewport->set_name("SailMarkViewport");
	viewport->set_size(SAIL_MARK_SIZE);
	viewport->set_transparent_background(false);
	viewport->set_disable_3d(true);
	viewport->set_update_mode(SubViewport::UPDATE_ALWAYS);
	const Vector2 mark_size(float(SAIL_MARK_SIZE.x), float(SAIL_MARK_SIZE.y));
	Control *canvas = memnew(Control);
	canvas->set_size(mark_size);
	ColorRect *cloth = memnew(ColorRect);
	cloth->set_size(mark_size);
	// The rectangle fills the whole picture, so the sail's texture has cloth colour around the
	// letters.
	cloth->set_color(SAIL_CLOTH);
	canvas->add_child(cloth);
	Label *mark = memnew(Label);
	mark->set_size(mark_size);
	mark->set_text("Tovry");
	mark->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
	mark->set_vertical_alignment(VERTICAL_ALIGNMENT_CENTER);
	mark->add_theme_font_size_override("font_size", 318);
	mark->add_theme_color_override("font_color", SAIL_INK);
	// The outline has the ink's own colour, so it thickens the strokes instead of framing them.
	mark->add_theme_color_override("font_outline_color", SAIL_INK);
	mark->add_theme_constant_override("outline_size", 18);
	// The pivot is moved to the middle before the tilt; from the default top left corner the turn
	// would swing the name off centre.
	mark->set_pivot_offset(mark_size * 0.5f);
	mark->set_rotation(-0.2f);
	const Ref<Font> mark_font = sail_mark_font();
	if (mark_font.is_valid()) {
		mark->add_theme_font_override("font", mark_font);
	}
	canvas->add_child(mark);
	viewport->add_child(canvas);
	add_child(viewport);
	// This texture shows what the viewport draws, so the viewport has to stay in the tree as long
	// as the sail is in use.
	sail_texture = viewport->get_texture();

	Ref<Material> material;
	const Ref<Shader> sail_shader = load_optional<Shader>("res://assets/sail.gdshader");
	if (sail_shader.is_valid()) {
		Ref<ShaderMaterial> painted;
		painted.instantiate();
		painted->set_shader(sail_shader);
		painted->set_shader_parameter("sail_tex", sail_texture);
		painted->set_shader_parameter("base_color", Color(0.92f, 0.88f, 0.76f, 1.0f));
		painted->set_shader_parameter("wind", 1.0f);
		// These three are the measures the mesh was built with; passing the constants keeps the
		// shader in step with the cloth.
		painted->set_shader_parameter("sail_w", SAIL_WIDTH);
		painted->set_shader_parameter("sail_h", SAIL_HEIGHT);
		painted->set_shader_parameter("sail_top", SAIL_TOP);
		material = painted;
	} else {
		Ref<StandardMaterial3D> plain;
		plain.instantiate();
		plain->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
		plain->set_albedo(Color(0.92f, 0.88f, 0.76f, 1.0f));
		// The cloth is a single sheet, so with culling on it would vanish when seen from its back.
		// This fallback shows plain cloth without the painted name.
		plain->set_cull_mode(BaseMaterial3D::CULL_DISABLED);
		material = plain;
	}
	if (sail.is_valid() && sail->get_surface_count() > 0) {
		sail->surface_set_material(0, material);
	}
	MeshInstance3D *main_sail = memnew(MeshInstance3D);
	main_sail->set_name("MainSail");
	main_sail->set_mesh(sail);
	stage_nodes[5]->add_child(main_sail);
}

void ShipQuest::build_wake() {
	Ref<StandardMaterial3D> foam;
	foam.instantiate();
	foam->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	foam->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	foam->set_billboard_mode(BaseMaterial3D::BILLBOARD_PARTICLES);
	// Billboarding drops a particle's scale unless this is set, and the 0.7 to 1.5 size range
	// below would have no effect.
	foam->set_flag(BaseMaterial3D::FLAG_BILLBOARD_KEEP_SCALE, true);
	foam->set_flag(BaseMaterial3D::FLAG_DISABLE_FOG, true);
	// The colour ramp reaches the quads as vertex colour; without this flag the foam would not
	// fade.
	foam->set_flag(BaseMaterial3D::FLAG_ALBEDO_FROM_VERTEX_COLOR, true);
	foam->set_albedo(Color(0.94f, 0.97f, 1.0f, 0.85f));
	const Ref<Texture2D> spark = load_optional<Texture2D>("res://assets/firework_spark.png");
	if (spark.is_valid()) {
		foam->set_texture(BaseMaterial3D::TEXTURE_ALBEDO, spark);
	}
	Ref<QuadMesh> quad;
	quad.instantiate();
	quad->set_size(Vector2(1.35f, 0.68f));
	quad->set_material(foam);

	// Exactly these three stops: white foam thinning out to nothing.
	Ref<Gradient> fade;
	fade.instantiate();
	PackedFloat32Array offsets;
	offsets.push_back(0.0f);
	offsets.push_back(0.45f);
	offsets.push_back(1.0f);
	PackedColorArray colors;
	// These alphas are multiplied by the material's 0.85: foam starts at 0.68, is down to about
	// 0.43 at 45 percent of its life, and ends at nothing, so it does not pop out of sight.
	colors.push_back(Color(1.0f, 1.0f, 1.0f, 0.8f));
	colors.push_back(Color(1.0f, 1.0f, 1.0f, 0.5f));
	colors.push_back(Color(1.0f, 1.0f, 1.0f, 0.0f));
	fade->set_offsets(offsets);
	fade->set_colors(colors);

	wake = memnew(CPUParticles3D);
	wake->set_name("Wake");
	// With a lifetime of 2.2 s this comes to roughly 50 new particles a second.
	wake->set_amount(110);
	wake->set_lifetime(2.2);
	wake->set_lifetime_randomness(0.35);
	// Foam stays where it was shed in the world and so forms a trail; in local coordinates it
	// would travel along with the ship.
	wake->set_use_local_coordinates(false);
	wake->set_mesh(quad);
	wake->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_BOX);
	wake->set_emission_box_extents(Vector3(1.35f, 0.05f, 0.35f));
	wake->set_direction(Vector3(0.0f, 0.2f, -1.0f));
	wake->set_spread(55.0f);
	// Cancels the default downward pull, which would draw the foam under the water.
	wake->set_gravity(Vector3());
	wake->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.15f);
	wake->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.55f);
	wake->set_param_min(CPUParticles3D::PARAM_SCALE, 0.7f);
	wake->set_param_max(CPUParticles3D::PARAM_SCALE, 1.5f);
	wake->set_color_ramp(fade);
	wake->set_position(Vector3(0.0f, 0.58f, -3.75f));
	// Nothing is shed at the berth; start_departure switches the wake on.
	wake->set_emitting(false);
	wake->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	ship->add_child(wake);
}

} // namespace godot
