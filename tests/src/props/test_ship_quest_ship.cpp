/*
 * Checks the ship that the quest builds: the stage nodes shown for a count of installed parts, the
 * sail mesh and the viewport that draws its name, the effect of files in the resource directory,
 * and the motion of a part's marker. Each test adds a new quest and moves it on with a save
 * string, interact() or tree steps. Where resources matter, use_res_dir() has to run before
 * add_quest(), since the built nodes are examined straight afterwards without a step.
 */
#include "props/ship_quest_fixture.h"

#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/font_variation.hpp>
#include <godot_cpp/classes/gradient.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/classes/sub_viewport.hpp>
#include <godot_cpp/classes/viewport_texture.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>

#include <cmath>
#include <filesystem>

using namespace godot;

TEST_F(ShipQuestTest, StageNodesFollowTheInstalls) {
	add_quest();
	// Stage 1 stands from the start, before the quest is even begun.
	EXPECT_TRUE(quest->stage_nodes[1]->is_visible());
	// shown is indexed by stage number, so slot 0 is filler that the loop from 1 to 6 skips.
	struct Case {
		int installed;
		bool shown[7];
	};
	// The counts sit on both sides of the steps at 15, 20, 28 and 32: with 14 installed only
	// Stage1 shows, with 15 Stage2 joins it. Stage4 is bounded more loosely, hidden at 20 and
	// shown at 25.
	const Case cases[] = {
		{ 0, { false, true, false, false, false, false, false } },
		{ 14, { false, true, false, false, false, false, false } },
		{ 15, { false, true, true, false, false, false, false } },
		{ 19, { false, true, true, false, false, false, false } },
		{ 20, { false, true, true, true, false, false, false } },
		{ 25, { false, true, true, true, true, false, false } },
		{ 27, { false, true, true, true, true, false, false } },
		{ 28, { false, true, true, true, true, true, false } },
		{ 31, { false, true, true, true, true, true, false } },
		{ 32, { false, true, true, true, true, true, true } },
	};
	for (const Case &c : cases) {
		quest->apply_save_string(all_taken(c.installed));
		for (int n = 1; n <= 6; n++) {
			EXPECT_EQ(quest->stage_nodes[size_t(n)]->is_visible(), c.shown[n]) << c.installed << " installed, Stage" << n;
		}
		EXPECT_EQ(quest->scaffold->is_visible(), c.installed < 32);
	}

	// The install that completes the ship announces it first, then the install itself.
	quest->apply_save_string(all_taken(31));
	// all_taken(31) leaves the last part taken but not installed, so this one call installs it, 31
	// + 1 = 32, and finishes the ship. Both hints come from the same call.
	quest->interact(Vector3());
	ASSERT_EQ(director->hints.size(), 2u);
	EXPECT_EQ(director->hints[0].first, "大船造好了 ·「Tovry」\n按 E 登船，向湖心出发");
	EXPECT_EQ(director->hints[1].first, "装上了 1 个船件 · 已装 32 / 32");
	EXPECT_TRUE(quest->is_complete());
	EXPECT_FALSE(quest->scaffold->is_visible());
	EXPECT_EQ(u8(quest->get_prompt()), "按 E 登船出发");
	EXPECT_EQ(quest->get_stage(), 6);
}

TEST_F(ShipQuestTest, SailClothAndItsPaintedName) {
	add_quest();
	MeshInstance3D *sail = Object::cast_to<MeshInstance3D>(quest->get_node_or_null(NodePath("Ship/Stage5/MainSail")));
	ASSERT_NE(sail, nullptr);
	Ref<ArrayMesh> mesh = sail->get_mesh();
	ASSERT_TRUE(mesh.is_valid());
	const Array arrays = mesh->surface_get_arrays(0);
	const PackedVector3Array vertices = arrays[Mesh::ARRAY_VERTEX];
	const PackedVector2Array uvs = arrays[Mesh::ARRAY_TEX_UV];
	const PackedInt32Array indices = arrays[Mesh::ARRAY_INDEX];
	// The mesh may come with or without an index array; without one, each vertex is itself a
	// corner. Either way 216 triangles give 648 corners.
	const int64_t corners = indices.is_empty() ? vertices.size() : indices.size();
	ASSERT_EQ(corners, 216 * 3);
	ASSERT_EQ(uvs.size(), vertices.size());
	auto corner = [&](int64_t p_i) { return indices.is_empty() ? p_i : int64_t(indices[p_i]); };
	int facing_forward = 0;
	for (int64_t t = 0; t < 216; t++) {
		const Vector3 a = vertices[corner(3 * t)];
		const Vector3 b = vertices[corner(3 * t + 1)];
		const Vector3 c = vertices[corner(3 * t + 2)];
		// The sign of the cross product's z tells which way a triangle faces. Counting rather than
		// asserting here accepts either winding, as long as all the triangles agree.
		facing_forward += (b - a).cross(c - a).z > 0.0f ? 1 : 0;
	}
	// One winding for the whole cloth.
	EXPECT_TRUE(facing_forward == 0 || facing_forward == 216) << facing_forward;
	for (int64_t i = 0; i < vertices.size(); i++) {
		// The width shrinks from 5 m at the top to 5 * 0.84 = 4.2 m at the foot, so the corner at
		// u = 1, v = 1 lies at x = 2.1.
		const Vector2 uv = uvs[i];
		const Vector3 p = vertices[i];
		// u runs with x across the cloth; v is 0 on the top edge at 6.45 m and 1 on the foot at 2.7 m.
		EXPECT_NEAR(p.x, 5.0f * (1.0f - 0.16f * uv.y) * (uv.x - 0.5f), 1e-4f);
		if (uv.y == 0.0f) {
			EXPECT_NEAR(p.y, 6.45f, 1e-4f);
		}
		// The foot is an arc: 2.7 m at both corners, rising to 2.7 + 0.22 = 2.92 m at u = 0.5.
		if (uv.y == 1.0f) {
			EXPECT_NEAR(p.y, 2.7f + 0.22f * std::sin(3.14159265f * uv.x), 1e-4f);
		}
	}
	EXPECT_TRUE(mesh->surface_get_material(0).is_valid());

	SubViewport *viewport = Object::cast_to<SubViewport>(quest->get_node_or_null(NodePath("SailMarkViewport")));
	ASSERT_NE(viewport, nullptr);
	EXPECT_EQ(viewport->get_size(), Vector2i(1024, 768));
	EXPECT_TRUE(viewport->is_3d_disabled());
	EXPECT_FALSE(viewport->has_transparent_background());
	EXPECT_EQ(viewport->get_update_mode(), SubViewport::UPDATE_ALWAYS);
	// The quest must hold the viewport's own texture, not a copy, so that whatever the viewport
	// draws reaches the cloth.
	EXPECT_EQ(quest->sail_texture, Ref<Texture2D>(viewport->get_texture()));
	EXPECT_EQ(quest->sail_texture->get_width(), 1024);
	Control *canvas = Object::cast_to<Control>(viewport->get_child(0));
	ASSERT_NE(canvas, nullptr);
	// The order of the children matters: later siblings are drawn on top, so the name has to
	// follow the cloth.
	ColorRect *cloth = Object::cast_to<ColorRect>(canvas->get_child(0));
	Label *mark = Object::cast_to<Label>(canvas->get_child(1));
	ASSERT_NE(cloth, nullptr);
	ASSERT_NE(mark, nullptr);
	EXPECT_EQ(u8(mark->get_text()), "Tovry");
	EXPECT_EQ(mark->get_theme_font_size("font_size"), 318);
	EXPECT_FLOAT_EQ(mark->get_rotation(), -0.2f);
	EXPECT_EQ(mark->get_pivot_offset(), Vector2(512, 384));

	// The plate is taken as the last child, which finds it with or without a ship model in front
	// of it.
	Label3D *plate = Object::cast_to<Label3D>(quest->stage_nodes[6]->get_child(quest->stage_nodes[6]->get_child_count() - 1));
	ASSERT_NE(plate, nullptr);
	EXPECT_EQ(u8(plate->get_text()), "Tovry");
	EXPECT_EQ(plate->get_font_size(), 44);
}

// With the optional resources present: the model stages hold their placeholders, the sail shader gets
// the painted name, the sail font is the heavy variation and the part models keep their shapes.
TEST_F(ShipQuestTest, OptionalResourcesAreUsedWhenPresent) {
	const std::string res = temp_dir() + "/res";
	std::filesystem::create_directories(res + "/assets/models");
	std::filesystem::create_directories(res + "/assets/fonts");
	std::filesystem::copy_file(std::string(MIRKEL_GAME_DIR) + "/assets/toon.gdshader", res + "/assets/toon.gdshader");
	write_file(res + "/assets/sail.gdshader", "shader_type spatial;\nuniform sampler2D sail_tex;\n");
	// Only stages 1 and 6 get a model file, so an empty Stage2 below shows that each stage depends
	// on its own file.
	write_file(res + "/assets/models/ship_stage1.glb", "glTF");
	write_file(res + "/assets/models/ship_stage6.glb", "glTF");
	use_res_dir(res);
	add_quest();
	EXPECT_EQ(quest->stage_nodes[1]->get_child_count(), 1);
	EXPECT_EQ(quest->stage_nodes[2]->get_child_count(), 0);
	// The model and the name plate.
	EXPECT_EQ(quest->stage_nodes[6]->get_child_count(), 2);

	MeshInstance3D *sail = Object::cast_to<MeshInstance3D>(quest->get_node_or_null(NodePath("Ship/Stage5/MainSail")));
	ASSERT_NE(sail, nullptr);
	Ref<ShaderMaterial> painted = Ref<ArrayMesh>(sail->get_mesh())->surface_get_material(0);
	ASSERT_TRUE(painted.is_valid());
	EXPECT_EQ(Ref<Texture2D>(painted->get_shader_parameter("sail_tex")), quest->sail_texture);
	// Top and height describe the same cloth as the mesh: 6.45 - 3.75 = 2.7 m, the height of the
	// foot's corners.
	EXPECT_FLOAT_EQ(float(painted->get_shader_parameter("sail_top")), 6.45f);
	EXPECT_FLOAT_EQ(float(painted->get_shader_parameter("sail_h")), 3.75f);

	// The spar of part 20 stands 1.2 m tall with the toon shader.
	MeshInstance3D *spar = Object::cast_to<MeshInstance3D>(part(20)->get_child(0));
	ASSERT_NE(spar, nullptr);
	Ref<CylinderMesh> cylinder = spar->get_mesh();
	ASSERT_TRUE(cylinder.is_valid());
	EXPECT_FLOAT_EQ(cylinder->get_height(), 1.2f);
	Ref<ShaderMaterial> toon = cylinder->get_material();
	ASSERT_TRUE(toon.is_valid());
	EXPECT_TRUE(toon->get_shader().is_valid());
}

TEST_F(ShipQuestTest, WithoutOptionalFilesTheShipIsOnlyTheRig) {
	use_res_dir(temp_dir());
	add_quest();
	// Stage5 is left out of this list because its sail exists without any file, as checked below.
	for (int n : { 1, 2, 3, 4 }) {
		EXPECT_EQ(quest->stage_nodes[size_t(n)]->get_child_count(), 0) << "Stage" << n;
	}
	EXPECT_EQ(quest->stage_nodes[6]->get_child_count(), 1);
	MeshInstance3D *sail = Object::cast_to<MeshInstance3D>(quest->get_node_or_null(NodePath("Ship/Stage5/MainSail")));
	ASSERT_NE(sail, nullptr);
	Ref<StandardMaterial3D> plain = Ref<ArrayMesh>(sail->get_mesh())->surface_get_material(0);
	ASSERT_TRUE(plain.is_valid());
	EXPECT_EQ(plain->get_cull_mode(), BaseMaterial3D::CULL_DISABLED);
	EXPECT_EQ(plain->get_shading_mode(), BaseMaterial3D::SHADING_MODE_UNSHADED);
	ASSERT_NE(quest->wake, nullptr);
	EXPECT_FALSE(quest->wake->is_emitting());
	EXPECT_EQ(quest->wake->get_amount(), 110);
	EXPECT_EQ(quest->wake->get_color_ramp()->get_point_count(), 3);
}

TEST_F(ShipQuestTest, PartMarkerBobsAndTurnsWhileShown) {
	add_quest();
	quest->interact(Vector3());
	ShipPart *p = part(5);
	float low = 10.0f;
	float high = -10.0f;
	// 240 frames are 4 s, long enough for the marker to reach both ends of its bob, 0.06 m either
	// side of 0.95 m.
	for (int i = 0; i < 240; i++) {
		tree_->step(1);
		low = std::min(low, p->marker->get_position().y);
		high = std::max(high, p->marker->get_position().y);
	}
	EXPECT_NEAR(low, 0.89f, 0.002f);
	EXPECT_NEAR(high, 1.01f, 0.002f);
	// After 4 s the angle is 1.4 * 4 = 5.6 rad, beyond pi, so the rotation has to read back as it
	// was set, not wrapped.
	EXPECT_NEAR(p->marker->get_rotation().y, 1.4f * p->anim_time, 1e-4f);
	// A taken part keeps its clock but leaves its marker alone.
	p->interact(Vector3());
	const Vector3 held = p->marker->get_position();
	tree_->step(30);
	EXPECT_EQ(p->marker->get_position(), held);
	// 240 frames before the part was taken and 30 after it make 270, or 4.5 s.
	EXPECT_NEAR(p->anim_time, 270.0f / 60.0f, 1e-3f);
}
