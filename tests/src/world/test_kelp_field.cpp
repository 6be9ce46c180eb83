/*
 * Builds KelpField nodes in the test scene and checks the blades, vents and shells they hold, down
 * to positions and material settings. Expected heights come from the terrain's own height
 * function, so they follow the ground instead of being written out. Terrain and player have to be
 * in the scene before the field is added, because the tests read its pointers and layers straight
 * after that call. Visibility and the handling of a lost player show only after the tree is
 * stepped.
 */
#include "kit/random.h"
#include "test_support.h"
#include "world/kelp_field.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>

#include <cmath>
#include <vector>

using namespace godot;

namespace {

// Copies the transforms in instance order, so two layers can be compared as whole vectors and the
// front entry is the first blade placed. The tests read the origins as world points, which holds
// only while the field and its layer stand at the scene's origin. The layer must be non-null and
// hold a multimesh.
std::vector<Transform3D> instance_transforms(const MultiMeshInstance3D *p_layer) {
	std::vector<Transform3D> transforms;
	Ref<MultiMesh> multimesh = p_layer->get_multimesh();
	for (int32_t i = 0; i < multimesh->get_instance_count(); i++) {
		transforms.push_back(multimesh->get_instance_transform(i));
	}
	return transforms;
}

} // namespace

class KelpFieldTest : public GameTest {
protected:
	TerrainBuilder *terrain = nullptr;
	Node3D *player = nullptr;

	// The height field answers from construction on; the field needs no terrain mesh, so the terrain is
	// added as the editor would add it, without its second-long build.
	void add_terrain() {
		terrain = add_idle<TerrainBuilder>("Terrain");
	}
	// A stand-in for the player that the test moves by hand.
	void add_player(const Vector3 &p_position) {
		player = memnew(Node3D);
		player->set_name("Player");
		player->set_position(p_position);
		scene_root()->add_child(player);
	}
	KelpField *add_field(const char *p_name = "KelpField") {
		KelpField *field = memnew(KelpField);
		field->set_name(p_name);
		scene_root()->add_child(field);
		return field;
	}
	// Water depth, positive below the surface: with water at -0.55 and ground at -2.0 it gives
	// 1.45. It reads through the terrain pointer, so add_terrain must run first.
	float depth_at(float p_x, float p_z) const { return terrain->water_level - terrain->height_at(p_x, p_z); }
	// Gives null both for a missing child and for one of another class, so one null check covers
	// the two.
	static MultiMeshInstance3D *layer(KelpField *p_field, const char *p_name) {
		return Object::cast_to<MultiMeshInstance3D>(p_field->get_node_or_null(NodePath(p_name)));
	}
};

TEST_F(KelpFieldTest, BladeIsANarrowingRibbonFromFootToTip) {
	Ref<ArrayMesh> mesh = KelpField::make_blade_mesh();
	ASSERT_EQ(mesh->get_surface_count(), 1);
	Array arrays = mesh->surface_get_arrays(0);
	PackedVector3Array vertices = arrays[Mesh::ARRAY_VERTEX];
	PackedVector3Array normals = arrays[Mesh::ARRAY_NORMAL];
	PackedVector2Array uvs = arrays[Mesh::ARRAY_TEX_UV];
	PackedInt32Array indices = arrays[Mesh::ARRAY_INDEX];
	// Eight rows of two vertices make 16, and the seven gaps between them take two triangles each,
	// 7 * 6 = 42 indices.
	ASSERT_EQ(vertices.size(), 16);
	ASSERT_EQ(normals.size(), 16);
	ASSERT_EQ(uvs.size(), 16);
	ASSERT_EQ(indices.size(), 42);

	// Foot, a middle row and the tip: half-width, height, bend.
	struct Row {
		int i;
		float half_width;
		float y;
		float z;
	};
	// With t = i / 7 the half-width is 0.5 * (1 - 0.72 t) and the bend 0.1 * sin(2.3 t). Row 3
	// gives about 0.346 and 0.083, and the tip 0.14 and 0.075, so the ribbon bends furthest below
	// its tip.
	const Row rows[] = {
		{ 0, 0.5f, 0.0f, 0.0f },
		{ 3, 0.5f * (1.0f - 0.72f * 3.0f / 7.0f), 3.0f / 7.0f, 0.1f * std::sin(2.3f * 3.0f / 7.0f) },
		{ 7, 0.14f, 1.0f, 0.1f * std::sin(2.3f) },
	};
	for (const Row &row : rows) {
		const Vector3 left = vertices[2 * row.i];
		const Vector3 right = vertices[2 * row.i + 1];
		EXPECT_NEAR(left.x, -row.half_width, 1e-6f) << row.i;
		EXPECT_NEAR(right.x, row.half_width, 1e-6f) << row.i;
		EXPECT_NEAR(left.y, row.y, 1e-6f) << row.i;
		EXPECT_NEAR(right.z, row.z, 1e-6f) << row.i;
		EXPECT_EQ(uvs[2 * row.i], Vector2(0.0f, row.y)) << row.i;
		EXPECT_EQ(uvs[2 * row.i + 1], Vector2(1.0f, row.y)) << row.i;
	}
	for (int64_t i = 0; i < normals.size(); i++) {
		EXPECT_EQ(normals[i], Vector3(0.0f, 0.0f, 1.0f));
	}
	// The winding of every row pair, which fixes the ribbon's facing.
	for (int i = 0; i < 7; i++) {
		// Row pair 0 gives the triangles 0, 1, 2 and 1, 3, 2: they share the edge from 1 to 2 and
		// turn the same way round.
		const int expected[6] = { 2 * i, 2 * i + 1, 2 * i + 2, 2 * i + 1, 2 * i + 3, 2 * i + 2 };
		for (int k = 0; k < 6; k++) {
			EXPECT_EQ(indices[6 * i + k], expected[k]) << "row " << i << " index " << k;
		}
	}
}

TEST_F(KelpFieldTest, FillsTheDeepLobesWithBladesVentsAndShells) {
	add_terrain();
	KelpField *field = add_field();
	EXPECT_EQ(field->terrain, terrain);
	EXPECT_EQ(field->player, nullptr);
	EXPECT_TRUE(field->is_processing());

	MultiMeshInstance3D *kelp = layer(field, "Kelp");
	ASSERT_NE(kelp, nullptr);
	EXPECT_EQ(field->kelp_node, kelp);
	EXPECT_EQ(kelp->get_cast_shadows_setting(), GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	Ref<MultiMesh> kelp_mesh = kelp->get_multimesh();
	ASSERT_TRUE(kelp_mesh.is_valid());
	EXPECT_EQ(kelp_mesh->get_transform_format(), MultiMesh::TRANSFORM_3D);
	ASSERT_EQ(kelp_mesh->get_instance_count(), 240);
	Ref<Mesh> blade = kelp_mesh->get_mesh();
	ASSERT_TRUE(blade.is_valid());
	Ref<ShaderMaterial> kelp_material = blade->surface_get_material(0);
	ASSERT_TRUE(kelp_material.is_valid());
	ASSERT_TRUE(kelp_material->get_shader().is_valid());
	EXPECT_EQ(kelp_material->get_shader()->get_path(), String("res://assets/kelp.gdshader"));

	for (const Transform3D &t : instance_transforms(kelp)) {
		const float x = t.origin.x;
		const float z = t.origin.z;
		const float depth = depth_at(x, z);
		EXPECT_GE(depth, 1.4f) << x << ", " << z;
		EXPECT_LE(depth, 5.2f) << x << ", " << z;
		EXPECT_FLOAT_EQ(t.origin.y, terrain->height_at(x, z) + 0.02f);
		// Within a cluster's reach of one of the two lobes.
		const float reach = 0.36f * std::sqrt(2.0f) + 1e-3f;
		const bool north = Vector2(x + 14.0f, z - 66.0f).length() <= 19.0f + reach;
		const bool home = Vector2(x + 6.0f, z - 26.0f).length() <= 12.0f + reach;
		EXPECT_TRUE(north || home) << x << ", " << z;
		// Upright, turned about the vertical only, width on x and z, height on y.
		const Vector3 scale = t.basis.get_scale();
		EXPECT_NEAR(scale.x, scale.z, 1e-5f);
		// Width is 0.28 + 0.24 u and height 0.9 + 1.5 u with u below 1; the slack covers the
		// rounding of reading a scale back from a turned basis.
		EXPECT_GE(scale.x, 0.28f - 1e-5f);
		EXPECT_LT(scale.x, 0.52f + 1e-5f);
		EXPECT_GE(scale.y, 0.9f - 1e-5f);
		EXPECT_LT(scale.y, 2.4f + 1e-5f);
		EXPECT_NEAR(t.basis.get_column(1).x, 0.0f, 1e-5f);
		EXPECT_NEAR(t.basis.get_column(1).z, 0.0f, 1e-5f);
	}

	struct VentCase {
		const char *name;
		float x;
		float z;
	};
	const VentCase vents[] = { { "Vent0", -8.0f, 22.0f }, { "Vent1", -16.0f, 62.0f }, { "Vent2", 14.0f, 54.0f } };
	for (const VentCase &v : vents) {
		CPUParticles3D *vent = Object::cast_to<CPUParticles3D>(field->get_node_or_null(NodePath(v.name)));
		ASSERT_NE(vent, nullptr) << v.name;
		EXPECT_EQ(vent->get_position(), Vector3(v.x, terrain->height_at(v.x, v.z) + 0.15f, v.z)) << v.name;
		EXPECT_EQ(vent->get_amount(), 18);
		EXPECT_DOUBLE_EQ(vent->get_lifetime(), 2.6);
		EXPECT_TRUE(vent->is_emitting());
		EXPECT_FALSE(vent->get_use_local_coordinates());
		EXPECT_EQ(vent->get_direction(), Vector3(0, 1, 0));
		EXPECT_FLOAT_EQ(vent->get_spread(), 10.0f);
		// Gravity points up, so bubbles gain speed as they rise: over a 2.6 s life it alone adds
		// 0.5 * 0.28 * 2.6 * 2.6, about 0.95 m.
		EXPECT_EQ(vent->get_gravity(), Vector3(0.0f, 0.28f, 0.0f));
		EXPECT_FLOAT_EQ(vent->get_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY), 0.15f);
		EXPECT_FLOAT_EQ(vent->get_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY), 0.38f);
		EXPECT_FLOAT_EQ(vent->get_param_min(CPUParticles3D::PARAM_SCALE), 0.5f);
		EXPECT_FLOAT_EQ(vent->get_param_max(CPUParticles3D::PARAM_SCALE), 1.3f);
		EXPECT_EQ(vent->get_emission_shape(), CPUParticles3D::EMISSION_SHAPE_SPHERE);
		EXPECT_FLOAT_EQ(vent->get_emission_sphere_radius(), 0.14f);
		// Set once on a new emitter, so it was never restarted afterwards.
		EXPECT_EQ(vent->_standin_get_reset_count(), 1u);
		Ref<SphereMesh> bubble = vent->get_mesh();
		ASSERT_TRUE(bubble.is_valid());
		EXPECT_FLOAT_EQ(bubble->get_radius(), 0.018f);
		Ref<StandardMaterial3D> bubble_material = bubble->get_material();
		ASSERT_TRUE(bubble_material.is_valid());
		EXPECT_EQ(bubble_material->get_albedo(), Color(0.85f, 0.95f, 1.0f, 0.5f));
		EXPECT_EQ(bubble_material->get_transparency(), BaseMaterial3D::TRANSPARENCY_ALPHA);
		EXPECT_TRUE(bubble_material->get_flag(BaseMaterial3D::FLAG_DISABLE_FOG));
	}
	EXPECT_EQ(field->get_node_or_null(NodePath("Vent3")), nullptr);

	MultiMeshInstance3D *shells = layer(field, "Shells");
	ASSERT_NE(shells, nullptr);
	EXPECT_EQ(shells->get_cast_shadows_setting(), GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	const std::vector<Transform3D> shell_transforms = instance_transforms(shells);
	ASSERT_EQ(shell_transforms.size(), 14u);
	for (const Transform3D &t : shell_transforms) {
		const float x = t.origin.x;
		const float z = t.origin.z;
		EXPECT_GE(depth_at(x, z), 1.5f);
		EXPECT_FLOAT_EQ(t.origin.y, terrain->height_at(x, z) + 0.03f);
		// The shells are confined to a rectangle round (-6, 26), 13 to either side on x and 17 on
		// z, not to the round lobe the kelp uses.
		EXPECT_GE(x, -19.0f);
		EXPECT_LT(x, 7.0f);
		EXPECT_GE(z, 9.0f);
		EXPECT_LT(z, 43.0f);
		const Vector3 scale = t.basis.get_scale();
		EXPECT_NEAR(scale.y, 0.55f * scale.x, 1e-5f);
		EXPECT_GE(scale.x, 0.7f - 1e-5f);
		EXPECT_LT(scale.x, 1.5f + 1e-5f);
	}
}

TEST_F(KelpFieldTest, LayoutRepeatsFromItsSeedInTheDrawOrder) {
	add_terrain();
	KelpField *first = add_field("KelpA");
	KelpField *second = add_field("KelpB");
	// Exact equality would fail if the two fields drew from one shared generator, since the second
	// would continue where the first stopped.
	EXPECT_EQ(instance_transforms(layer(first, "Kelp")), instance_transforms(layer(second, "Kelp")));
	EXPECT_EQ(instance_transforms(layer(first, "Shells")), instance_transforms(layer(second, "Shells")));

	// Replays the first accepted cluster up to its first placed blade: region, angle and distance are
	// drawn for every cluster, shallow ones take no more, then the offsets x before z.
	std::mt19937 rng(707070);
	const float tau = static_cast<float>(Math_TAU);
	Transform3D expected;
	bool found = false;
	while (!found) {
		const bool north = rand_unit(rng) < 0.55f;
		const float a = tau * rand_unit(rng);
		// The square root spreads centres evenly over the disc: a draw of 0.25 lands at half the
		// radius, 9.5 in the north, which encloses a quarter of the area.
		const float reach = (north ? 19.0f : 12.0f) * std::sqrt(rand_unit(rng));
		const float cx = (north ? -14.0f : -6.0f) + reach * std::cos(a);
		const float cz = (north ? 66.0f : 26.0f) + reach * std::sin(a);
		if (depth_at(cx, cz) < 1.6f) {
			continue;
		}
		// The cast cuts off the fraction, so a draw of 0.49 gives 3 blades and 0.5 gives 4.
		const int count = 3 + static_cast<int>(2.0f * rand_unit(rng));
		for (int k = 0; k < count && !found; k++) {
			const float x = cx + (rand_unit(rng) - 0.5f) * 0.72f;
			const float z = cz + (rand_unit(rng) - 0.5f) * 0.72f;
			if (depth_at(x, z) < 1.4f || depth_at(x, z) > 5.2f) {
				// A rejected blade has used two draws and takes no more, yet k still moves on,
				// which changes the turn of the next one.
				continue;
			}
			const float height = 0.9f + 1.5f * rand_unit(rng);
			const float width = 0.28f + 0.24f * rand_unit(rng);
			const float turn = tau * rand_unit(rng) + 1.7f * static_cast<float>(k);
			// scaled_local scales along the blade's own axes, so the width stays on the blade
			// however it is turned.
			expected = Transform3D(Basis(Vector3(0, 1, 0), turn).scaled_local(Vector3(width, height, width)), Vector3(x, terrain->height_at(x, z) + 0.02f, z));
			found = true;
		}
	}
	const Transform3D placed = instance_transforms(layer(first, "Kelp")).front();
	EXPECT_TRUE(placed.is_equal_approx(expected)) << "placed " << placed.origin.x << ", " << placed.origin.z << " expected " << expected.origin.x << ", " << expected.origin.z;
}

TEST_F(KelpFieldTest, HidesItselfBeyond75MetresFromTheLake) {
	add_terrain();
	add_player(Vector3(0.0f, 1.0f, -28.0f));
	KelpField *field = add_field();
	ASSERT_EQ(field->player, player);
	struct Case {
		Vector3 position;
		bool visible;
	};
	const Vector3 centre(-6.0f, -0.55f, 26.0f);
	// 74.9 shows and 75.0 hides, so the limit itself counts as too far. The case 80 m straight up
	// shows that height is part of the distance, and the point (0, 1, -28) lies about 54 m away.
	const Case cases[] = {
		{ centre, true },
		{ centre + Vector3(74.9f, 0.0f, 0.0f), true },
		{ centre + Vector3(75.0f, 0.0f, 0.0f), false },
		{ centre + Vector3(0.0f, 0.0f, -74.9f), true },
		{ centre + Vector3(0.0f, 80.0f, 0.0f), false },
		{ Vector3(0.0f, 1.0f, -28.0f), true },
		{ Vector3(116.0f, 20.0f, 116.0f), false },
	};
	for (const Case &c : cases) {
		player->set_global_position(c.position);
		tree_->step(1);
		EXPECT_EQ(field->is_visible(), c.visible) << c.position.x << ", " << c.position.y << ", " << c.position.z;
	}
}

TEST_F(KelpFieldTest, WithoutTerrainOrPlayerItKeepsAnEmptyVisibleField) {
	KelpField *lonely = add_field();
	MultiMeshInstance3D *kelp = layer(lonely, "Kelp");
	ASSERT_NE(kelp, nullptr);
	// The kelp layer is made even without terrain, only with no instances, while vents and shells
	// are not made.
	EXPECT_EQ(kelp->get_multimesh()->get_instance_count(), 0);
	EXPECT_EQ(lonely->get_node_or_null(NodePath("Vent0")), nullptr);
	EXPECT_EQ(lonely->get_node_or_null(NodePath("Shells")), nullptr);
	tree_->step(5);
	EXPECT_TRUE(lonely->is_visible());

	// Without terrain the player still decides visibility.
	add_player(Vector3(200.0f, 0.0f, 200.0f));
	KelpField *watched = add_field("Watched");
	tree_->step(1);
	EXPECT_FALSE(watched->is_visible());
	player->set_global_position(Vector3(-6.0f, 0.0f, 26.0f));
	tree_->step(1);
	EXPECT_TRUE(watched->is_visible());
}

// A player that leaves the tree stops steering the field until it is back; one that is freed stops for good.
// Neither is read while gone.
TEST_F(KelpFieldTest, AGonePlayerLeavesTheFieldAsItWas) {
	add_player(Vector3(200.0f, 0.0f, 200.0f));
	KelpField *field = add_field();
	tree_->step(1);
	// The field must be hidden here, or the later check could not tell a kept state from the
	// visible default.
	ASSERT_FALSE(field->is_visible());

	scene_root()->remove_child(player);
	// Godot reports an error when the global position of a node outside the tree is read, so an
	// empty capture shows the field left the player alone.
	standin::begin_capture();
	tree_->step(3);
	const standin::Captured away = standin::end_capture();
	EXPECT_EQ(away.err, "");
	EXPECT_FALSE(field->is_visible());

	scene_root()->add_child(player);
	player->set_global_position(Vector3(-6.0f, 0.0f, 26.0f));
	tree_->step(1);
	EXPECT_TRUE(field->is_visible());

	scene_root()->remove_child(player);
	memdelete(player);
	player = nullptr;
	tree_->step(3);
	EXPECT_EQ(field->player, nullptr);
	EXPECT_TRUE(field->is_visible());
}

TEST_F(KelpFieldTest, BuildsNothingInTheEditor) {
	add_terrain();
	// The hint has to be up before the field is added, since that is when it would build.
	standin::set_editor_hint(true);
	KelpField *field = add_field();
	standin::set_editor_hint(false);
	EXPECT_EQ(field->get_child_count(), 0);
	EXPECT_FALSE(field->is_processing());
	EXPECT_EQ(field->terrain, nullptr);
}

TEST_F(KelpFieldTest, MissingShaderStillPlacesTheKelp) {
	// Resources are looked up in a temporary directory from here on, so the field's shader load
	// finds nothing.
	use_res_dir(temp_dir());
	add_terrain();
	standin::begin_capture();
	KelpField *field = add_field();
	standin::end_capture();
	Ref<MultiMesh> kelp = layer(field, "Kelp")->get_multimesh();
	EXPECT_EQ(kelp->get_instance_count(), 240);
	Ref<ShaderMaterial> material = kelp->get_mesh()->surface_get_material(0);
	ASSERT_TRUE(material.is_valid());
	EXPECT_FALSE(material->get_shader().is_valid());
}
