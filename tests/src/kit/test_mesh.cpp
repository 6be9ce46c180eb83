#include "test_support.h"
#include "wildlife_test_support.h"

#include "kit/mesh.h"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/geometry_instance3d.hpp>
#include <godot_cpp/classes/gradient.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/primitive_mesh.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/variant/basis.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/transform3d.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <standin/harness.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

using namespace godot;

namespace {

// Rotation matrices composed in single precision agree with the engine's to well below this.
constexpr float BASIS_TOLERANCE = 1e-5f;

// Compares entry by entry without stopping at the first mismatch, so a failure lists each wrong
// row and column. That pattern helps to tell a swapped rotation order from a wrong angle.
void expect_basis_near(const Basis &p_got, const Basis &p_expected, const std::string &p_what) {
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			EXPECT_NEAR(p_got.rows[i][j], p_expected.rows[i][j], BASIS_TOLERANCE) << p_what << " [" << i << "][" << j << "]";
		}
	}
}

// Gives the largest gap between matching entries. The rotation test uses it to prove that its
// sample angles really separate two multiplication orders by far more than the tolerance.
float max_difference(const Basis &p_a, const Basis &p_b) {
	float worst = 0.0f;
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			worst = std::max(worst, std::abs(p_a.rows[i][j] - p_b.rows[i][j]));
		}
	}
	return worst;
}

// Gives null for a null instance, for one without a mesh and for a mesh that is no PrimitiveMesh.
// The pointer is borrowed: the temporary reference is gone on return, so it stays valid only while
// something else, normally the instance, holds the mesh.
PrimitiveMesh *primitive_of(MeshInstance3D *p_instance) {
	return p_instance == nullptr ? nullptr : Object::cast_to<PrimitiveMesh>(p_instance->get_mesh().ptr());
}

// Reads the material stored on the mesh, not an override on the instance. A helper that put its
// material on the node instead would therefore yield null here and fail the callers' checks.
ShaderMaterial *material_of(MeshInstance3D *p_instance) {
	PrimitiveMesh *mesh = primitive_of(p_instance);
	return mesh == nullptr ? nullptr : Object::cast_to<ShaderMaterial>(mesh->get_material().ptr());
}

// The ASSERT checks return from this function only, so the calling test carries on after a failure
// here. Roughness is no argument because the same 0.9 is expected of every toon material, whatever
// its colour or rim.
void expect_toon_parameters(const ShaderMaterial *p_material, const Color &p_albedo, float p_rim) {
	ASSERT_NE(p_material, nullptr);
	const Variant albedo = p_material->get_shader_parameter("albedo");
	// The type is checked before the conversion, since a Variant of another type would turn into
	// some default colour and hide that the parameter was never set.
	ASSERT_EQ(albedo.get_type(), Variant::COLOR);
	const Color got = albedo;
	EXPECT_TRUE(got == p_albedo) << "albedo (" << got.r << ", " << got.g << ", " << got.b << ", " << got.a << ")";

	// Both floats travel as engine floats (doubles) holding the single-precision values.
	const Variant rim = p_material->get_shader_parameter("rim");
	ASSERT_EQ(rim.get_type(), Variant::FLOAT);
	// Narrowing back to float makes the exact comparison fair: 0.35f widened to double differs
	// from the double 0.35, but returns to precisely 0.35f.
	EXPECT_EQ(static_cast<float>(static_cast<double>(rim)), p_rim);
	const Variant roughness = p_material->get_shader_parameter("roughness_value");
	ASSERT_EQ(roughness.get_type(), Variant::FLOAT);
	EXPECT_EQ(static_cast<float>(static_cast<double>(roughness)), 0.9f);
}

} // namespace

class ToonHelpersTest : public GameTest {
protected:
	// A game folder with (or without) its own toon shader, mapped to res://.
	void use_assets(bool p_with_shader) {
		// Each call maps a folder from temp_dir(), and the assets directory exists in both cases.
		// Only the shader file differs, so a failed load comes from the missing file and not from
		// a missing folder.
		const std::string game_dir = temp_dir();
		const std::filesystem::path assets = std::filesystem::path(game_dir) / "assets";
		std::filesystem::create_directories(assets);
		if (p_with_shader) {
			// The stream is a temporary, so the file is closed at the end of this statement,
			// before anything can load it. Its uniforms carry the names that
			// expect_toon_parameters() reads.
			std::ofstream(assets / "toon.gdshader") << "shader_type spatial;\nuniform vec4 albedo : source_color;\nuniform float rim;\nuniform float roughness_value;\n";
		}
		use_res_dir(game_dir);
	}
};

TEST_F(ToonHelpersTest, BoxRotationIsEulerYxz) {
	struct Case {
		Vector3 rotation;
		Basis expected;
	};
	const Vector3 x_axis(1, 0, 0);
	const Vector3 y_axis(0, 1, 0);
	const Vector3 z_axis(0, 0, 1);
	// In these products the rightmost factor acts first. The last row goes beyond a quarter turn
	// about y but keeps x within a quarter turn either way, which is what lets the angles be read
	// back unchanged.
	const Case cases[] = {
		{ Vector3(0, 0, 0), Basis() },
		// Turn about z (none), then about x by 0.3, then about y by 0.5.
		{ Vector3(0.3f, 0.5f, 0.0f), Basis(y_axis, 0.5f) * Basis(x_axis, 0.3f) },
		{ Vector3(0.3f, 0.5f, 0.7f), Basis(y_axis, 0.5f) * Basis(x_axis, 0.3f) * Basis(z_axis, 0.7f) },
		{ Vector3(-1.2f, 2.0f, 0.4f), Basis(y_axis, 2.0f) * Basis(x_axis, -1.2f) * Basis(z_axis, 0.4f) },
	};
	// For these angles the order matters, so the comparison tells YXZ from XYZ.
	ASSERT_GT(max_difference(Basis(y_axis, 0.5f) * Basis(x_axis, 0.3f), Basis(x_axis, 0.3f) * Basis(y_axis, 0.5f)), 0.05f);

	for (const Case &c : cases) {
		const std::string what = "rotation (" + std::to_string(c.rotation.x) + ", " + std::to_string(c.rotation.y) + ", " + std::to_string(c.rotation.z) + ")";
		const Vector3 position(1.5f, -2.0f, 3.25f);
		// The size differs on each axis so that the later scale check means something: the
		// dimensions must go into the mesh, leaving the node's own scale at 1.
		MeshInstance3D *box = add_toon_box(scene_root(), Ref<Shader>(), Vector3(1, 2, 3), position, Color(1, 0, 0), c.rotation);
		ASSERT_NE(box, nullptr) << what;
		const Transform3D transform = box->get_transform();
		expect_basis_near(transform.basis, c.expected, what + " against the explicit product");
		expect_basis_near(transform.basis, Basis::from_euler(c.rotation), what + " against Basis::from_euler");
		EXPECT_TRUE(transform.origin.is_equal_approx(position)) << what;
		EXPECT_TRUE(box->get_scale().is_equal_approx(Vector3(1, 1, 1))) << what;
		// All these angles lie in the principal range, so a piece animated later reads them back.
		EXPECT_TRUE(box->get_rotation().is_equal_approx(c.rotation)) << what;
	}

	// Leaves the rotation argument out. The comparison that follows is exact, so even a tiny
	// rounding error from a needless rotation would fail.
	MeshInstance3D *unturned = add_toon_box(scene_root(), Ref<Shader>(), Vector3(1, 1, 1), Vector3(), Color(1, 1, 1));
	ASSERT_NE(unturned, nullptr);
	EXPECT_TRUE(unturned->get_transform().basis == Basis()) << "the default rotation gives an exact identity basis";
}

TEST_F(ToonHelpersTest, BoxMeshOwnsItsMaterial) {
	const Color color(0.8f, 0.6f, 0.3f, 1.0f);
	const Vector3 size(0.4f, 1.2f, 2.5f);
	MeshInstance3D *box = add_toon_box(scene_root(), Ref<Shader>(), size, Vector3(0, 1, 0), color);
	ASSERT_NE(box, nullptr);

	const BoxMesh *mesh = Object::cast_to<BoxMesh>(box->get_mesh().ptr());
	ASSERT_NE(mesh, nullptr);
	EXPECT_TRUE(mesh->get_size() == size);

	ShaderMaterial *material = material_of(box);
	ASSERT_NE(material, nullptr) << "the material sits on the box mesh itself";
	// Both overrides take precedence over the mesh's material when drawing. They have to be empty
	// for the active material to be the one on the mesh.
	EXPECT_TRUE(box->get_material_override().is_null());
	EXPECT_TRUE(box->get_surface_override_material(0).is_null());
	EXPECT_EQ(box->get_active_material(0).ptr(), material);
	expect_toon_parameters(material, color, 0.35f);

	// Nothing else about the instance is touched.
	EXPECT_EQ(box->get_cast_shadows_setting(), GeometryInstance3D::SHADOW_CASTING_SETTING_ON);
	EXPECT_EQ(box->get_layer_mask(), 1u);
}

TEST_F(ToonHelpersTest, SphereProportions) {
	const Color color(0.2f, 0.9f, 0.4f, 1.0f);
	const Vector3 position(-3.0f, 0.5f, 7.0f);
	MeshInstance3D *sphere = add_toon_sphere(scene_root(), Ref<Shader>(), position, color, 0.05f);
	ASSERT_NE(sphere, nullptr);

	const SphereMesh *mesh = Object::cast_to<SphereMesh>(sphere->get_mesh().ptr());
	ASSERT_NE(mesh, nullptr);
	EXPECT_FLOAT_EQ(mesh->get_radius(), 0.05f);
	// Radius and height are separate settings of a SphereMesh. Setting only the radius to 0.05
	// would keep the default height of 1 and give a long spindle instead of a ball.
	EXPECT_FLOAT_EQ(mesh->get_height(), 0.1f) << "a full sphere is twice as high as its radius";
	// These counts are well below the engine's defaults of 64 and 32, which keeps small balls
	// cheap to draw.
	EXPECT_EQ(mesh->get_radial_segments(), 16);
	EXPECT_EQ(mesh->get_rings(), 8);
	EXPECT_FALSE(mesh->get_is_hemisphere());

	EXPECT_TRUE(sphere->get_transform().basis == Basis());
	EXPECT_TRUE(sphere->get_position().is_equal_approx(position));

	ShaderMaterial *material = material_of(sphere);
	ASSERT_NE(material, nullptr);
	EXPECT_TRUE(sphere->get_material_override().is_null());
	EXPECT_TRUE(sphere->get_surface_override_material(0).is_null());
	expect_toon_parameters(material, color, 0.35f);
}

TEST_F(ToonHelpersTest, NodesHangUnderTheParentWithAutomaticNames) {
	Node *parent = scene_root();
	// Positions are counted from here, so children already under the root do not disturb the
	// check. The box must come at this index and the sphere right after it, in call order.
	const int children_before = parent->get_child_count();
	MeshInstance3D *box = add_toon_box(parent, Ref<Shader>(), Vector3(1, 1, 1), Vector3(), Color(1, 1, 1));
	MeshInstance3D *sphere = add_toon_sphere(parent, Ref<Shader>(), Vector3(), Color(1, 1, 1), 0.5f);
	ASSERT_NE(box, nullptr);
	ASSERT_NE(sphere, nullptr);

	EXPECT_EQ(parent->get_child_count(), children_before + 2);
	EXPECT_EQ(box->get_parent(), parent);
	EXPECT_EQ(sphere->get_parent(), parent);
	EXPECT_TRUE(box->is_inside_tree());
	EXPECT_EQ(parent->get_child(children_before), box);
	EXPECT_EQ(parent->get_child(children_before + 1), sphere);

	const String box_name = box->get_name();
	const String sphere_name = sphere->get_name();
	// The engine gives names of this form to nodes added without one. Two pieces under the same
	// parent thus never clash, but code cannot rely on finding them by a fixed name.
	EXPECT_TRUE(box_name.begins_with("@MeshInstance3D@"));
	EXPECT_TRUE(sphere_name.begins_with("@MeshInstance3D@"));
	EXPECT_FALSE(box_name == sphere_name);
}

TEST_F(ToonHelpersTest, EveryCallMakesItsOwnMeshAndMaterial) {
	const Color color(0.5f, 0.5f, 0.5f, 1.0f);
	MeshInstance3D *first = add_toon_box(scene_root(), Ref<Shader>(), Vector3(1, 1, 1), Vector3(), color);
	MeshInstance3D *second = add_toon_box(scene_root(), Ref<Shader>(), Vector3(1, 1, 1), Vector3(), color);
	MeshInstance3D *third = add_toon_sphere(scene_root(), Ref<Shader>(), Vector3(), color, 0.3f);
	MeshInstance3D *fourth = add_toon_sphere(scene_root(), Ref<Shader>(), Vector3(), color, 0.3f);
	// Stops before any of the four is dereferenced.
	ASSERT_TRUE(first && second && third && fourth);

	EXPECT_NE(first, second);
	// Because the material hangs on the mesh, two pieces sharing a mesh would share their colour
	// too. Distinct materials therefore need distinct meshes, even for pieces built from equal
	// arguments.
	EXPECT_NE(primitive_of(first), primitive_of(second));
	EXPECT_NE(primitive_of(third), primitive_of(fourth));
	ShaderMaterial *first_material = material_of(first);
	ShaderMaterial *second_material = material_of(second);
	ASSERT_NE(first_material, nullptr);
	ASSERT_NE(second_material, nullptr);
	EXPECT_NE(first_material, second_material);
	EXPECT_NE(material_of(third), material_of(fourth));

	// Recolouring one piece later leaves its twin alone.
	first_material->set_shader_parameter("albedo", Color(1, 0, 0, 1));
	expect_toon_parameters(second_material, color, 0.35f);
	// Both temporary references live until the comparison is done, so the second material cannot
	// be given the first one's address after it was released.
	EXPECT_NE(make_toon_material(Ref<Shader>(), color, 0.2f).ptr(), make_toon_material(Ref<Shader>(), color, 0.2f).ptr());
}

TEST_F(ToonHelpersTest, MaterialTakesTheCallersRim) {
	const Color color(0.1f, 0.2f, 0.3f, 0.4f);
	// The box and sphere helpers settle on a rim of 0.35, while a direct caller chooses its own.
	// The colour's alpha of 0.4 must arrive unchanged as well.
	for (const float rim : { 0.1f, 0.22f, 0.35f }) {
		const Ref<ShaderMaterial> material = make_toon_material(Ref<Shader>(), color, rim);
		ASSERT_TRUE(material.is_valid());
		// The checks sit in a shared function and report the same line for every rim, so the trace
		// is what names the failing value.
		SCOPED_TRACE("rim " + std::to_string(rim));
		expect_toon_parameters(material.ptr(), color, rim);
	}
}

TEST_F(ToonHelpersTest, MissingShaderStillGivesAFullPiece) {
	use_assets(false);
	// Keeps whatever the failed load prints out of the test log. The captured text is dropped,
	// since only the null result counts here.
	standin::begin_capture();
	const Ref<Shader> shader = load_toon_shader();
	standin::end_capture();
	EXPECT_TRUE(shader.is_null());

	// The helpers themselves never print, shader or not.
	standin::begin_capture();
	const Ref<ShaderMaterial> material = make_toon_material(shader, Color(1, 1, 1), 0.3f);
	MeshInstance3D *box = add_toon_box(scene_root(), shader, Vector3(1, 1, 1), Vector3(), Color(0, 0, 1));
	MeshInstance3D *sphere = add_toon_sphere(scene_root(), shader, Vector3(), Color(0, 1, 0), 0.2f);
	const standin::Captured output = standin::end_capture();
	EXPECT_EQ(output.out, "");
	EXPECT_EQ(output.err, "");

	ASSERT_TRUE(material.is_valid());
	// A ShaderMaterial stores its parameters even without a shader. The colour, rim and roughness
	// are therefore still readable, and the piece is complete apart from its look.
	EXPECT_TRUE(material->get_shader().is_null());
	expect_toon_parameters(material.ptr(), Color(1, 1, 1), 0.3f);
	ASSERT_NE(box, nullptr);
	ASSERT_NE(sphere, nullptr);
	EXPECT_EQ(box->get_parent(), scene_root());
	EXPECT_EQ(sphere->get_parent(), scene_root());
	ASSERT_NE(material_of(box), nullptr);
	EXPECT_TRUE(material_of(box)->get_shader().is_null());
	expect_toon_parameters(material_of(box), Color(0, 0, 1), 0.35f);
	expect_toon_parameters(material_of(sphere), Color(0, 1, 0), 0.35f);
}

TEST_F(ToonHelpersTest, LoadedShaderIsSharedAndAttached) {
	use_assets(true);
	const Ref<Shader> shader = load_toon_shader();
	ASSERT_TRUE(shader.is_valid());
	EXPECT_EQ(load_toon_shader().ptr(), shader.ptr()) << "the resource cache hands out the loaded shader again";

	const Ref<ShaderMaterial> material = make_toon_material(shader, Color(1, 1, 1), 0.1f);
	EXPECT_EQ(material->get_shader().ptr(), shader.ptr());
	expect_toon_parameters(material.ptr(), Color(1, 1, 1), 0.1f);

	MeshInstance3D *box = add_toon_box(scene_root(), shader, Vector3(1, 1, 1), Vector3(), Color(1, 1, 1));
	MeshInstance3D *sphere = add_toon_sphere(scene_root(), shader, Vector3(), Color(1, 1, 1), 0.5f);
	ASSERT_NE(material_of(box), nullptr);
	ASSERT_NE(material_of(sphere), nullptr);
	// Sharing stops at the shader: both pieces point to the one loaded resource, while their
	// materials hold separate parameters.
	EXPECT_EQ(material_of(box)->get_shader().ptr(), shader.ptr());
	EXPECT_EQ(material_of(sphere)->get_shader().ptr(), shader.ptr());
}

TEST(WildlifeKit, MergedPartsBecomeOneSurfaceMovedPartByPart) {
	const Ref<BoxMesh> box = make_box_mesh(Vector3(1, 1, 1));
	// The null mesh stands between the two boxes on purpose. Skipping it must not end the merge
	// early or leave a gap, so the second box's vertices have to start right at index one.size().
	const Ref<ArrayMesh> merged = merge_mesh_parts({ { box, Transform3D() }, { Ref<Mesh>(), Transform3D() }, { box, Transform3D(Basis::from_scale(Vector3(2, 1, 1)), Vector3(0, 3, 0)) } });
	ASSERT_TRUE(merged.is_valid());
	ASSERT_EQ(merged->get_surface_count(), 1);
	const PackedVector3Array one = box->surface_get_arrays(0)[Mesh::ARRAY_VERTEX];
	const PackedVector3Array both = merged->surface_get_arrays(0)[Mesh::ARRAY_VERTEX];
	ASSERT_EQ(both.size(), 2 * one.size());
	// The second box is stretched along x and lifted; the missing part is skipped.
	const AABB bounds = merged->get_aabb();
	// The first box covers -0.5 to 0.5 on each axis, the second -1 to 1 in x and 2.5 to 3.5 in y.
	// Together they start at (-1, -0.5, -0.5) and measure 2 by 4 by 1.
	EXPECT_TRUE(bounds.position.is_equal_approx(Vector3(-1, -0.5f, -0.5f)));
	EXPECT_TRUE(bounds.size.is_equal_approx(Vector3(2, 4, 1)));
	// Vertices keep their order within a part, so the first one of the second box is the source's
	// first, doubled in x and raised by 3.
	EXPECT_TRUE(both[one.size()].is_equal_approx(Vector3(2 * one[0].x, one[0].y + 3, one[0].z)));
}

class WildlifeKitTree : public WildlifeTest {};

// A piece is stretched in its own frame before it turns: a box long in x, turned a quarter about y,
// lies long along −z. The other order would shear it.
TEST_F(WildlifeKitTree, PosedPiecesPivotsAndMultimeshLayers) {
	// Column 0 is where the piece's x axis ends up. Stretched to 2, tilted by 0.3 about z and
	// turned a quarter about y, it becomes (0, 2 sin 0.3, -2 cos 0.3), so z is about -1.91.
	// Perpendicular columns show that nothing was sheared.
	const Transform3D pose = posed_transform(Vector3(0, 1.5707964f, 0.3f), Vector3(2, 0.5f, 1), Vector3(1, 2, 3));
	EXPECT_NEAR(pose.basis.get_column(0).length(), 2.0f, 1e-6f);
	EXPECT_NEAR(pose.basis.get_column(1).length(), 0.5f, 1e-6f);
	EXPECT_NEAR(pose.basis.get_column(0).dot(pose.basis.get_column(1)), 0.0f, 1e-6f);
	EXPECT_NEAR(pose.basis.get_column(0).z, -2.0f * std::cos(0.3f), 1e-6f);
	EXPECT_EQ(pose.origin, Vector3(1, 2, 3));

	const Ref<BoxMesh> box = make_box_mesh(Vector3(1, 1, 1));
	// A MultiMesh accepts a new transform format only while its instance count is zero, so the
	// helper has to set the format before the count.
	const Ref<MultiMesh> layer = make_transform_multimesh(box, 4);
	EXPECT_EQ(layer->get_transform_format(), MultiMesh::TRANSFORM_3D);
	EXPECT_EQ(layer->get_instance_count(), 4);
	EXPECT_EQ(layer->get_mesh(), Ref<Mesh>(box));
	// Index 3 is the last of the four. Writing it must leave the others at the identity they
	// started with.
	layer->set_instance_transform(3, pose);
	EXPECT_EQ(layer->get_instance_transform(3), pose);
	EXPECT_EQ(layer->get_instance_transform(0), Transform3D());

	MultiMeshInstance3D *node = add_multimesh_node(scene_root(), "Layer", layer);
	EXPECT_EQ(node->get_parent(), scene_root());
	EXPECT_EQ(node->get_name(), StringName("Layer"));
	EXPECT_EQ(node->get_multimesh(), layer);
	EXPECT_EQ(node->get_transform(), Transform3D());

	// The name is put together at run time, and the lookup by path proves that it was kept as
	// given and not replaced by an automatic one.
	Node3D *pivot = add_pivot(node, "Pivot" + String::num_int64(2), Vector3(0, -0.45f, 0));
	EXPECT_EQ(node->get_node_or_null(NodePath("Pivot2")), pivot);
	EXPECT_EQ(pivot->get_position(), Vector3(0, -0.45f, 0));
	EXPECT_TRUE(pivot->get_rotation().is_zero_approx());

	// Glass is lit (it catches the light) and shows through by its alpha.
	const Ref<StandardMaterial3D> glass = make_glass_material(Color(0.7f, 0.8f, 0.9f, 0.35f), 0.1f);
	// Without alpha transparency the engine would draw the material opaque and ignore the 0.35 in
	// its colour.
	EXPECT_EQ(glass->get_transparency(), BaseMaterial3D::TRANSPARENCY_ALPHA);
	EXPECT_EQ(glass->get_shading_mode(), BaseMaterial3D::SHADING_MODE_PER_PIXEL);
	EXPECT_FLOAT_EQ(glass->get_roughness(), 0.1f);
	EXPECT_FLOAT_EQ(glass->get_albedo().a, 0.35f);
}

TEST_F(WildlifeKitTree, SphereEmittersRiseFromTheirSphereWithTheGivenRanges) {
	const Ref<SphereMesh> mesh = make_sphere_mesh(0.05f, 0.1f, 6, 3);
	struct Case {
		SphereEmitter settings;
		float scale_min;
		float scale_max;
	};
	// The settings are filled by position: after the gravity come the speed range, the scale range
	// and the sphere's radius. Reordering fields of SphereEmitter would shift these numbers
	// silently, as neighbouring floats still compile.
	const Case cases[] = {
		{ { "Sparks", 14, 1.8, 26.0f, Vector3(0, 0.18f, 0), 0.5f, 1.1f, 1.0f, 1.0f, 0.12f, Vector3(0, 0.22f, 0), true }, 1.0f, 1.0f },
		{ { "Mist", 16, 1.5, 22.0f, Vector3(0.06f, 0.32f, 0.03f), 0.25f, 0.55f, 0.6f, 1.8f, 0.22f, Vector3(0, 0.3f, 0), false }, 0.6f, 1.8f },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.settings.name);
		CPUParticles3D *emitter = add_sphere_emitter(scene_root(), c.settings, mesh);
		EXPECT_EQ(emitter->get_parent(), scene_root());
		EXPECT_EQ(String(emitter->get_name()), String(c.settings.name));
		EXPECT_EQ(emitter->get_amount(), c.settings.amount);
		EXPECT_EQ(emitter->get_lifetime(), c.settings.lifetime);
		EXPECT_EQ(emitter->get_mesh(), mesh);
		// Particles leave in a cone around straight up, as wide as the spread. The engine's
		// defaults point along x and pull downwards, so both direction and gravity have to be set
		// for them to rise.
		EXPECT_EQ(emitter->get_direction(), Vector3(0, 1, 0));
		EXPECT_EQ(emitter->get_spread(), c.settings.spread);
		EXPECT_EQ(emitter->get_gravity(), c.settings.gravity);
		EXPECT_EQ(emitter->get_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY), c.settings.velocity_min);
		EXPECT_EQ(emitter->get_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY), c.settings.velocity_max);
		EXPECT_EQ(emitter->get_param_min(CPUParticles3D::PARAM_SCALE), c.scale_min);
		EXPECT_EQ(emitter->get_param_max(CPUParticles3D::PARAM_SCALE), c.scale_max);
		EXPECT_EQ(emitter->get_emission_shape(), CPUParticles3D::EMISSION_SHAPE_SPHERE);
		EXPECT_EQ(emitter->get_emission_sphere_radius(), c.settings.radius);
		EXPECT_EQ(emitter->get_position(), c.settings.position);
		EXPECT_EQ(emitter->is_emitting(), c.settings.emitting);
	}
}

TEST(WildlifeKit, AColourRampHoldsExactlyItsPoints) {
	const Ref<Gradient> ramp = make_color_ramp({ { 0.0f, Color(1, 0.85f, 0.35f, 1) }, { 0.55f, Color(1, 0.45f, 0.1f, 0.8f) }, { 1.0f, Color(0.5f, 0.12f, 0.03f, 0) } });
	// A new Gradient already has two points. Exactly three here means the defaults were replaced,
	// not added to.
	ASSERT_EQ(ramp->get_point_count(), 3);
	EXPECT_EQ(ramp->get_offset(1), 0.55f);
	EXPECT_EQ(ramp->get_color(1), Color(1, 0.45f, 0.1f, 0.8f));
	EXPECT_EQ(ramp->get_color(2), Color(0.5f, 0.12f, 0.03f, 0));
	// One point leaves the gradient a single colour, not the default black-to-white pair.
	const Ref<Gradient> flat = make_color_ramp({ { 0.3f, Color(0.2f, 0.4f, 0.6f) } });
	ASSERT_EQ(flat->get_point_count(), 1);
	EXPECT_EQ(flat->get_color(0), Color(0.2f, 0.4f, 0.6f));
}

TEST_F(WildlifeKitTree, ParticlesAreAddedNamedPlacedAndStartedOnlyWhenAsked) {
	const Ref<SphereMesh> puff = make_sphere_mesh(0.1f, 0.2f, 6, 3);
	// A CPUParticles3D emits by default, so the false case is the one that shows the flag is
	// really passed on.
	for (const bool emitting : { true, false }) {
		CPUParticles3D *emitter = add_particles(scene_root(), emitting ? "Smoke" : "Drips", puff, 12, 2.5, Vector3(1, 2, 3), emitting);
		EXPECT_EQ(emitter->get_parent(), scene_root());
		EXPECT_EQ(String(emitter->get_name()), String(emitting ? "Smoke" : "Drips"));
		EXPECT_EQ(emitter->get_amount(), 12);
		EXPECT_EQ(emitter->get_lifetime(), 2.5);
		EXPECT_EQ(emitter->get_mesh(), Ref<Mesh>(puff));
		EXPECT_EQ(emitter->get_position(), Vector3(1, 2, 3));
		EXPECT_EQ(emitter->is_emitting(), emitting);
	}
}

TEST(WildlifeKit, ACandleFlickersBetweenItsBoundsAlwaysFourFifthsAsWide) {
	// Both start on the wrong side of the expected range, so the first sample replaces them.
	float low = 10.0f;
	float high = 0.0f;
	// Samples 20 units of time in steps of 0.001. Multiplying the index, instead of adding up a
	// step, keeps rounding errors from piling up.
	for (int k = 0; k < 20000; k++) {
		const Vector3 scale = candle_flicker(0.001f * static_cast<float>(k), 6.7f, 12.3f);
		EXPECT_FLOAT_EQ(scale.x, 0.8f * scale.y);
		EXPECT_FLOAT_EQ(scale.z, 0.8f * scale.y);
		low = std::min(low, scale.y);
		high = std::max(high, scale.y);
	}
	EXPECT_GE(low, 0.62f);
	EXPECT_LE(high, 1.08f);
	// Staying inside the bounds is not enough, as a still flame would pass. The samples must also
	// come within 0.03 of each end.
	EXPECT_LT(low, 0.65f);
	EXPECT_GT(high, 1.05f);
	// At time zero the height is the middle of the range: (0.62 + 1.08) / 2 = 0.85.
	EXPECT_FLOAT_EQ(candle_flicker(0.0f, 6.7f, 12.3f).y, 0.85f);
}
