/*
 * Puts a TerrainBuilder into a test scene and inspects what it built: the terrain mesh and its
 * material, the lake plane and the shore depth map. Entering the tree triggers the build, so the
 * editor hint, resource folder and warning capture have to be set up before the node is added. The
 * results are read back through child nodes and material parameters, and the mesh is held against
 * height_at() and terrain_vertex_color(), which also answer on a node outside the tree.
 */
#include "test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/plane_mesh.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>

#include <filesystem>

using namespace godot;

class TerrainBuildTest : public GameTest {
protected:
	// The built children exist as soon as add_child() returns, so callers can look them up without
	// stepping a frame. The scene root owns the terrain from then on; callers must not delete it.
	TerrainBuilder *build_terrain_node() {
		TerrainBuilder *terrain = memnew(TerrainBuilder);
		terrain->set_name("Terrain");
		scene_root()->add_child(terrain);
		return terrain;
	}
};

TEST_F(TerrainBuildTest, MeshCoversTheMapWithBakedColours) {
	TerrainBuilder *terrain = build_terrain_node();
	MeshInstance3D *mesh_node = Object::cast_to<MeshInstance3D>(terrain->get_node_or_null(NodePath("TerrainMesh")));
	ASSERT_NE(mesh_node, nullptr);
	Ref<Mesh> mesh = mesh_node->get_mesh();
	ASSERT_TRUE(mesh.is_valid());
	ASSERT_EQ(mesh->get_surface_count(), 1);
	Array arrays = mesh->surface_get_arrays(0);
	PackedVector3Array points = arrays[Mesh::ARRAY_VERTEX];
	PackedColorArray colors = arrays[Mesh::ARRAY_COLOR];
	// 320 by 320 cells of two triangles with three corners each make 614400. There is no index
	// array, so corners are repeated per triangle instead of shared.
	ASSERT_EQ(points.size(), 614400);
	ASSERT_EQ(colors.size(), 614400);
	EXPECT_TRUE(arrays[Mesh::ARRAY_INDEX].get_type() == Variant::NIL);

	// First vertex on the map's corner; every vertex stands on the height field.
	EXPECT_FLOAT_EQ(points[0].x, -224.0f);
	EXPECT_FLOAT_EQ(points[0].z, -224.0f);
	EXPECT_NEAR(points[points.size() - 2].x, 224.0f, 1e-3f);
	EXPECT_NEAR(points[points.size() - 1].z, 224.0f, 1e-3f);
	// The stride leaves remainder 1 when divided by 3, so successive samples land on different
	// corners of their triangles. Exact equality works because the same float coordinates go back
	// into the same functions.
	for (int64_t i = 0; i < points.size(); i += 9973) {
		EXPECT_EQ(points[i].y, terrain->height_at(points[i].x, points[i].z));
		EXPECT_EQ(colors[i], terrain->terrain_vertex_color(points[i].x, points[i].z, points[i].y));
	}
	// The snow-ground shader of the game is there: the mesh carries the snow material.
	ASSERT_TRUE(terrain->terrain_material.is_valid());
	EXPECT_EQ(mesh->surface_get_material(0), Ref<Material>(terrain->terrain_material));
	EXPECT_EQ(terrain->terrain_material->get_shader_parameter("snow_amount"), Variant(0.0f));
	EXPECT_EQ(terrain->terrain_material->get_shader_parameter("snow_water_line"), Variant(-0.55f));
	EXPECT_EQ(terrain->terrain_material->get_shader_parameter("rock_scale"), Variant(0.22f));
}

TEST_F(TerrainBuildTest, VertexColoursFollowTheLandmarks) {
	// This node never joins the tree, so nothing is built and no parent frees it; hence the
	// memdelete() at the end.
	TerrainBuilder *terrain = memnew(TerrainBuilder);
	// The pitch is one colour everywhere strictly inside it, also where the ground already blends.
	for (float x : { 36.1f, 60.0f, 83.5f }) {
		EXPECT_EQ(terrain->terrain_vertex_color(x, -40.0f, terrain->height_at(x, -40.0f)), Color(0.09f, 0.26f, 0.07f, 1.0f));
	}
	// Deep lake bed: the sand is replaced by the bed colour, then mixed 55 % towards the wet band.
	Color bed = terrain->terrain_vertex_color(-14.0f, 66.0f, -5.2f);
	// Red, for example, moves 55 % of the way from 0.5 to 0.44 and ends at 0.467.
	EXPECT_NEAR(bed.r, 0.5f + (0.44f - 0.5f) * 0.55f, 1e-4f);
	EXPECT_NEAR(bed.g, 0.47f + (0.40f - 0.47f) * 0.55f, 1e-4f);
	EXPECT_NEAR(bed.b, 0.36f + (0.28f - 0.36f) * 0.55f, 1e-4f);
	EXPECT_EQ(bed.a, 1.0f);
	memdelete(terrain);
}

TEST_F(TerrainBuildTest, MissingSnowShaderFallsBackWithTheWarning) {
	// A project folder without any shader: the terrain still builds, with the vertex-coloured fallback.
	use_res_dir(temp_dir());
	// The capture has to open before the node enters the tree, because the warning is raised
	// during the build.
	standin::begin_capture();
	TerrainBuilder *terrain = build_terrain_node();
	standin::Captured out = standin::end_capture();
	ASSERT_EQ(out.warnings.size(), 1u) << out.err;
	EXPECT_EQ(out.warnings[0].text, "TerrainBuilder: snow_ground.gdshader 加载失败，地形无雪盖（用标准材质兜底）");
	EXPECT_TRUE(terrain->terrain_material.is_null());
	MeshInstance3D *mesh_node = Object::cast_to<MeshInstance3D>(terrain->get_node_or_null(NodePath("TerrainMesh")));
	ASSERT_NE(mesh_node, nullptr);
	Ref<StandardMaterial3D> fallback = mesh_node->get_mesh()->surface_get_material(0);
	ASSERT_TRUE(fallback.is_valid());
	// Without this flag a standard material ignores the colours baked into the vertices.
	EXPECT_TRUE(fallback->get_flag(BaseMaterial3D::FLAG_ALBEDO_FROM_VERTEX_COLOR));
	EXPECT_FLOAT_EQ(fallback->get_roughness(), 1.0f);
	// Without the water shader there is no lake plane, and no word about it.
	EXPECT_EQ(terrain->get_node_or_null(NodePath("Lake")), nullptr);
	EXPECT_TRUE(terrain->lake_material.is_null());
}

TEST_F(TerrainBuildTest, LakePlaneAndShoreMap) {
	TerrainBuilder *terrain = build_terrain_node();
	MeshInstance3D *lake = Object::cast_to<MeshInstance3D>(terrain->get_node_or_null(NodePath("Lake")));
	ASSERT_NE(lake, nullptr);
	// A PlaneMesh is centred on its node, so the position is the shore map's origin plus half its
	// size: -300 + 184.5 = -115.5 and -260 + 195.25 = -64.75.
	EXPECT_EQ(lake->get_position(), Vector3(-115.5f, -0.55f, -64.75f));
	Ref<PlaneMesh> plane = lake->get_mesh();
	ASSERT_TRUE(plane.is_valid());
	EXPECT_EQ(plane->get_size(), Vector2(369.0f, 390.5f));
	EXPECT_EQ(plane->get_subdivide_width(), 256);
	EXPECT_EQ(plane->get_subdivide_depth(), 272);
	EXPECT_EQ(plane->get_material(), Ref<Material>(terrain->lake_material));

	Ref<ShaderMaterial> material = terrain->lake_material;
	EXPECT_EQ(Vector2(material->get_shader_parameter("shore_map_origin")), Vector2(-300.0f, -260.0f));
	EXPECT_EQ(Vector2(material->get_shader_parameter("shore_map_size")), Vector2(369.0f, 390.5f));
	EXPECT_EQ(material->get_shader_parameter("shore_map_depth"), Variant(6.0f));
	Ref<ImageTexture> texture = material->get_shader_parameter("shore_map");
	ASSERT_TRUE(texture.is_valid());
	Ref<Image> shore = texture->get_image();
	ASSERT_TRUE(shore.is_valid());
	EXPECT_EQ(shore->get_width(), 512);
	EXPECT_EQ(shore->get_height(), 544);
	// One byte per texel stores depth in steps of 1/255, which is why the comparisons below allow
	// about one step.
	EXPECT_EQ(shore->get_format(), Image::FORMAT_R8);

	// Truncation picks the texel containing the coordinate: x = -260 gives 40 / 369 * 512 = 55.5,
	// so column 55.
	auto column_of = [](float x) { return int((x + 300.0f) / 369.0f * 512.0f); };
	auto row_of = [](float z) { return int((z + 260.0f) / 390.5f * 544.0f); };
	// West of the terrain's edge: full depth whatever the ground.
	EXPECT_NEAR(shore->get_pixel(column_of(-260.0f), row_of(100.0f)).r, 1.0f, 1.0f / 255.0f);
	// South of it: deep only west of x = -100.
	EXPECT_NEAR(shore->get_pixel(column_of(-150.0f), row_of(-240.0f)).r, 1.0f, 1.0f / 255.0f);
	EXPECT_NEAR(shore->get_pixel(column_of(0.0f), row_of(-240.0f)).r, 0.0f, 1.0f / 255.0f);
	// The home lake's bed: (-0.55 + 5.2) / 6 = 0.775.
	EXPECT_NEAR(shore->get_pixel(column_of(16.0f), row_of(56.0f)).r, 0.775f, 1.5f / 255.0f);
	// Dry land at the spawn pad.
	EXPECT_EQ(shore->get_pixel(column_of(0.0f), row_of(-28.0f)).r, 0.0f);
}

TEST_F(TerrainBuildTest, TheEditorBuildsNothingButTheHeightsStillAnswer) {
	// The hint matters while the node enters the tree, and is switched off straight afterwards so
	// it does not reach later steps.
	standin::set_editor_hint(true);
	TerrainBuilder *terrain = build_terrain_node();
	standin::set_editor_hint(false);
	EXPECT_EQ(terrain->get_child_count(), 0);
	EXPECT_FALSE(terrain->is_processing());
	EXPECT_NEAR(terrain->height_at(0.0f, -28.0f), 0.06f, 1e-4f);
}
