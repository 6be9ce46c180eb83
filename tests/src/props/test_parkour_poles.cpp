/*
 * Builds the pole course in a live scene and compares it with the static POLES table. After one
 * step the test finds the bodies by name, from Pole_1 on, and checks the solid column, the cap on
 * top and the distance to the pole before. A second test expects no children at all in the editor
 * setting.
 */
#include "props/parkour_poles.h"
#include "test_support.h"

#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/cylinder_shape3d.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/static_body3d.hpp>

#include <cmath>

using namespace godot;

namespace {

class ParkourPolesTest : public GameTest {};

// The cap: the pole body's thin cylinder (0.04 m).
MeshInstance3D *cap_of(StaticBody3D *p_body) {
	for (int32_t i = 0; i < p_body->get_child_count(); i++) {
		MeshInstance3D *mesh = Object::cast_to<MeshInstance3D>(p_body->get_child(i));
		// Children that are not meshes, or that carry another kind of mesh, leave this reference
		// null and are skipped. The height is compared exactly, so a cap built with a value other
		// than 0.04f is not found and the caller's null check fails.
		Ref<CylinderMesh> cylinder = mesh ? Ref<CylinderMesh>(mesh->get_mesh()) : Ref<CylinderMesh>();
		if (cylinder.is_valid() && cylinder->get_height() == 0.04f) {
			return mesh;
		}
	}
	return nullptr;
}

TEST_F(ParkourPolesTest, SixteenSolidColumnsWithAlternatingCapsAJumpApart) {
	ParkourPoles *poles = memnew(ParkourPoles);
	scene_root()->add_child(poles);
	tree_->step(1);
	EXPECT_FALSE(poles->is_processing());
	EXPECT_FALSE(poles->is_physics_processing());

	Vector3 previous;
	for (int k = 1; k <= ParkourPoles::POLE_COUNT; k++) {
		// Node names count from 1 while the table counts from 0, so Pole_1 is POLES[0].
		const ParkourPoles::Pole &pole = ParkourPoles::POLES[k - 1];
		StaticBody3D *body = Object::cast_to<StaticBody3D>(poles->get_node_or_null(NodePath(vformat("Pole_%d", k))));
		ASSERT_NE(body, nullptr) << k;
		CollisionShape3D *col = Object::cast_to<CollisionShape3D>(body->get_node_or_null(NodePath("Col")));
		ASSERT_NE(col, nullptr) << k;
		Ref<CylinderShape3D> shape = col->get_shape();
		ASSERT_TRUE(shape.is_valid()) << k;
		EXPECT_FLOAT_EQ(shape->get_radius(), pole.radius) << k;
		// The solid column runs from 5.8 m down to the table's top.
		EXPECT_NEAR(col->get_position().y + 0.5f * shape->get_height(), pole.top, 1e-5f) << k;
		EXPECT_NEAR(col->get_position().y - 0.5f * shape->get_height(), -5.8f, 1e-5f) << k;

		MeshInstance3D *cap = cap_of(body);
		ASSERT_NE(cap, nullptr) << k;
		// The cap's middle sits 1 cm above the column, so its 4 cm height reaches from 1 cm below
		// the column's top to 3 cm above it.
		EXPECT_NEAR(cap->get_position().y, pole.top + 0.01f, 1e-6f) << k;
		Ref<ShaderMaterial> material = Ref<CylinderMesh>(cap->get_mesh())->get_material();
		const Color expected = k % 2 == 1 ? Color(0.36f, 0.52f, 0.30f) : Color(0.65f, 0.48f, 0.30f);
		EXPECT_TRUE(Color(material->get_shader_parameter("albedo")).is_equal_approx(expected)) << k;

		// Height is left out, so the gap is the level distance between pole centres.
		const Vector3 here(pole.x, 0.0f, pole.z);
		if (k > 1) {
			const float gap = here.distance_to(previous);
			EXPECT_GE(gap, 2.06f - 0.005f) << k;
			EXPECT_LE(gap, 2.55f + 0.005f) << k;
		}
		previous = here;
	}
	EXPECT_EQ(poles->get_node_or_null(NodePath("Pole_17")), nullptr);

	Label3D *sign = nullptr;
	for (int32_t i = 0; i < poles->get_child_count() && !sign; i++) {
		sign = Object::cast_to<Label3D>(poles->get_child(i));
	}
	ASSERT_NE(sign, nullptr);
	EXPECT_EQ(sign->get_text(), String::utf8("🌸 湖心梅花桩\n轻功水上漂"));
}

TEST_F(ParkourPolesTest, NothingInsideTheEditor) {
	ParkourPoles *poles = add_idle<ParkourPoles>("ParkourPoles");
	EXPECT_EQ(poles->get_child_count(), 0);
}

} // namespace
