// The seven last props side by side: the willow by the lake, the rose arch on the cabin path, the
// candle-lit window sill and writing desk, and the three still sets of toys, games and winter things.

#include "kit/mesh.h"
#include "props/rose_arch.h"
#include "props/scene_reach.h"
#include "props/willow_tree.h"
#include "props/window_sill.h"
#include "props/writing_desk.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/shader_material.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace godot;

namespace {

struct StillRow {
	const char *cls;
	// Stands itself on the terrain found from the root.
	bool snaps;
	bool processes;
	// Its own turn after READY, replacing the scene's; a negative value keeps the scene's.
	float yaw;
	// What it answers before READY, in the editor and alone in the tree alike.
	std::vector<std::pair<const char *, Variant>> answers;
};

std::vector<StillRow> still_rows() {
	return {
		{ "WillowTree", true, true, 0.4f, { { "get_strand_count", 40 } } },
		{ "RoseArch", true, true, -1.0f, { { "get_item_types", 5 } } },
		{ "WindowSill", false, true, 3.14159f, { { "get_item_types", 5 }, { "get_flame_on", true } } },
		{ "WritingDesk", false, true, 1.5708f, { { "get_item_types", 5 }, { "get_flame_on", true } } },
		{ "WoodenToys", true, false, -1.0f, { { "get_item_types", 5 } } },
		{ "TabletopGames", true, false, -1.0f, { { "get_item_types", 5 } } },
		{ "WinterGear", true, false, -1.0f, { { "get_item_types", 5 } } },
	};
}

void count_toon_materials(Node *p_node, int &r_with, int &r_without) {
	auto count = [&](const Ref<Material> &p_material) {
		Ref<ShaderMaterial> toon = p_material;
		if (toon.is_valid()) {
			(toon->get_shader().is_valid() ? r_with : r_without)++;
		}
	};
	if (GeometryInstance3D *geometry = Object::cast_to<GeometryInstance3D>(p_node)) {
		count(geometry->get_material_override());
	}
	if (MeshInstance3D *mesh = Object::cast_to<MeshInstance3D>(p_node)) {
		if (mesh->get_mesh().is_valid()) {
			count(mesh->get_mesh()->surface_get_material(0));
		}
	}
	for (int i = 0; i < p_node->get_child_count(); i++) {
		count_toon_materials(p_node->get_child(i), r_with, r_without);
	}
}

// Every transform below p_node, in tree order.
void collect_transforms(Node *p_node, std::vector<Transform3D> &r_transforms) {
	for (int i = 0; i < p_node->get_child_count(); i++) {
		if (Node3D *child = Object::cast_to<Node3D>(p_node->get_child(i))) {
			r_transforms.push_back(child->get_transform());
		}
		collect_transforms(p_node->get_child(i), r_transforms);
	}
}

} // namespace

class StillPropTest : public WildlifeTest {
protected:
	Node3D *add_prop(const char *p_cls, const Vector3 &p_position, Node *p_parent = nullptr) {
		Node3D *prop = Object::cast_to<Node3D>(ClassDB::instantiate(p_cls));
		prop->set_name(p_cls);
		prop->set_position(p_position);
		prop->set_rotation(Vector3(0, 0.25f, 0));
		(p_parent ? p_parent : scene_root())->add_child(prop);
		return prop;
	}
	void expect_answers(Node3D *p_prop, const StillRow &p_row) {
		for (const auto &answer : p_row.answers) {
			EXPECT_EQ(p_prop->call(answer.first), answer.second) << p_row.cls << " " << answer.first;
		}
	}
};

TEST_F(StillPropTest, InsideTheEditorNothingIsBuiltMovedOrProcessed) {
	add_idle<TerrainBuilder>("Terrain");
	for (const StillRow &row : still_rows()) {
		standin::set_editor_hint(true);
		Node3D *prop = add_prop(row.cls, Vector3(18, 4, 21));
		standin::set_editor_hint(false);
		step(3);
		EXPECT_EQ(prop->get_child_count(), 0) << row.cls;
		EXPECT_FALSE(prop->is_processing()) << row.cls;
		EXPECT_EQ(prop->get_position(), Vector3(18, 4, 21)) << row.cls;
		EXPECT_NEAR(prop->get_rotation().y, 0.25f, 1e-6f) << row.cls;
		expect_answers(prop, row);
		prop->queue_free();
		step(1);
	}
}

TEST_F(StillPropTest, EachStandsOnTheTerrainFoundFromTheRootAndTakesItsOwnTurn) {
	// The terrain two levels away, not a sibling of any prop.
	Node3D *world = memnew(Node3D);
	world->set_name("World");
	scene_root()->add_child(world);
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain", world);
	Node3D *yard = memnew(Node3D);
	yard->set_name("Yard");
	scene_root()->add_child(yard);
	for (const StillRow &row : still_rows()) {
		SCOPED_TRACE(row.cls);
		Node3D *prop = add_prop(row.cls, Vector3(-18.5f, 4, 20.5f), yard);
		const Vector3 at = prop->get_global_position();
		EXPECT_FLOAT_EQ(at.x, -18.5f);
		EXPECT_FLOAT_EQ(at.z, 20.5f);
		EXPECT_FLOAT_EQ(at.y, row.snaps ? terrain->height_at(-18.5f, 20.5f) : 4.0f);
		EXPECT_NEAR(prop->get_rotation().y, row.yaw < 0.0f ? 0.25f : row.yaw, 1e-6f);
		EXPECT_GT(prop->get_child_count(), 0);
		EXPECT_EQ(prop->is_processing(), row.processes);
		expect_answers(prop, row);
		prop->queue_free();
		step(1);
	}
}

TEST_F(StillPropTest, AloneEachBuildsKeepsItsPlaceAndTheStillSetsNeverMove) {
	for (const StillRow &row : still_rows()) {
		SCOPED_TRACE(row.cls);
		Node3D *prop = add_prop(row.cls, Vector3(3, 1.5f, -2));
		std::vector<Transform3D> built;
		collect_transforms(prop, built);
		step(90);
		EXPECT_EQ(prop->get_position(), Vector3(3, 1.5f, -2));
		expect_answers(prop, row);
		if (!row.processes) {
			std::vector<Transform3D> later;
			collect_transforms(prop, later);
			EXPECT_EQ(later, built);
		}
		prop->queue_free();
		step(1);
	}
}

TEST_F(StillPropTest, WithoutTheToonShaderThePiecesKeepMaterialsWithoutAShader) {
	for (bool with_shader : { true, false }) {
		if (!with_shader) {
			use_res_dir(temp_dir());
		}
		for (const StillRow &row : still_rows()) {
			Node3D *prop = add_prop(row.cls, Vector3());
			int with = 0;
			int without = 0;
			count_toon_materials(prop, with, without);
			EXPECT_GT(with_shader ? with : without, 5) << row.cls << " " << with_shader;
			EXPECT_EQ(with_shader ? without : with, 0) << row.cls << " " << with_shader;
			prop->queue_free();
			step(1);
		}
	}
}

TEST_F(StillPropTest, TheWillowHangsItsStrandsByTheirFormulas) {
	WillowTree *willow = Object::cast_to<WillowTree>(add_prop("WillowTree", Vector3(-18, 0, 20)));
	ASSERT_NE(willow->crown, nullptr);
	MultiMeshInstance3D *strands = Object::cast_to<MultiMeshInstance3D>(willow->crown->get_node_or_null(NodePath("Strands")));
	MultiMeshInstance3D *leaves = Object::cast_to<MultiMeshInstance3D>(willow->crown->get_node_or_null(NodePath("Leaves")));
	ASSERT_NE(strands, nullptr);
	ASSERT_NE(leaves, nullptr);
	const Ref<MultiMesh> segments = strands->get_multimesh();
	const Ref<MultiMesh> clusters = leaves->get_multimesh();
	ASSERT_EQ(segments->get_instance_count(), 80);
	ASSERT_EQ(clusters->get_instance_count(), 132);
	EXPECT_EQ(strands->get_cast_shadows_setting(), GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);

	// The table's strands: each leaf cluster sits at the middle of the first segment, at the bend, and
	// 4 cm above the end.
	struct Case {
		int m;
		Vector3 p0, p1, p2;
	};
	const Case cases[] = {
		{ 0, Vector3(0.85f, 2.35f, 0), Vector3(1.07f, 1.80f, 0), Vector3(1.13f, 1.25f, 0) },
		{ 1, Vector3(1.139f, 2.357f, 0.334f), Vector3(1.350f, 1.651f, 0.396f), Vector3(1.408f, 0.754f, 0.413f) },
		{ 10, Vector3(-0.282f, 2.277f, 0.956f), Vector3(-0.345f, 1.645f, 1.167f), Vector3(-0.362f, 1.431f, 1.225f) },
		{ 20, Vector3(-1.101f, 2.217f, 0.186f), Vector3(-1.318f, 1.817f, 0.223f), Vector3(-1.377f, 1.082f, 0.233f) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.m);
		EXPECT_LT(clusters->get_instance_transform(3 * c.m).origin.distance_to((c.p0 + c.p1) * 0.5f), 2e-3f);
		EXPECT_LT(clusters->get_instance_transform(3 * c.m + 1).origin.distance_to(c.p1), 2e-3f);
		EXPECT_LT(clusters->get_instance_transform(3 * c.m + 2).origin.distance_to(c.p2 + Vector3(0, 0.04f, 0)), 2e-3f);
		const Transform3D upper = segments->get_instance_transform(2 * c.m);
		const Transform3D lower = segments->get_instance_transform(2 * c.m + 1);
		EXPECT_LT(upper.origin.distance_to((c.p0 + c.p1) * 0.5f), 2e-3f);
		EXPECT_LT(lower.origin.distance_to((c.p1 + c.p2) * 0.5f), 2e-3f);
		// Scaled along the crown's axes: row y of the basis carries the length, rows x and z the
		// thickness (the table's points are rounded to the millimetre).
		const Basis unscaled = segment_basis(c.p0, c.p1);
		const float length = (c.p1 - c.p0).length();
		EXPECT_LT(upper.basis.rows[0].distance_to(unscaled.rows[0] * 0.014f), 2e-4f);
		EXPECT_LT(upper.basis.rows[1].distance_to(unscaled.rows[1] * length), 5e-3f);
		EXPECT_LT(upper.basis.rows[2].distance_to(unscaled.rows[2] * 0.014f), 2e-4f);
	}
	EXPECT_NEAR(clusters->get_instance_transform(5).origin.x, 1.408f, 1e-3f);
	EXPECT_NEAR(clusters->get_instance_transform(5).origin.y, 0.794f, 1e-3f);
	EXPECT_NEAR(clusters->get_instance_transform(5).origin.z, 0.413f, 1e-3f);
	EXPECT_TRUE(clusters->get_instance_transform(120).origin.is_equal_approx(Vector3(0.55f, 2.36f, 0)));
	EXPECT_LT(clusters->get_instance_transform(126).origin.distance_to(Vector3(-0.657f, 2.213f, 0)), 1e-3f);
	// A leaf cluster turns about +y only, then is squashed along the crown's axes.
	const Basis leaf = clusters->get_instance_transform(4).basis;
	const float theta = 0.1571f + 0.3f * std::sin(2.7f);
	EXPECT_TRUE(leaf.is_equal_approx(Basis(Vector3(0, 1, 0), 1.7f * theta).scaled(Vector3(1.0f, 0.45f, 0.8f))));

	// Two willows anywhere have the same crown.
	WillowTree *other = Object::cast_to<WillowTree>(add_prop("WillowTree", Vector3(40, 2, -7)));
	const Ref<MultiMesh> again = Object::cast_to<MultiMeshInstance3D>(other->crown->get_node_or_null(NodePath("Leaves")))->get_multimesh();
	for (int i = 0; i < 132; i++) {
		EXPECT_EQ(again->get_instance_transform(i), clusters->get_instance_transform(i)) << i;
	}
}

TEST_F(StillPropTest, OnlyTheWillowsCrownSwaysAndTheArchsFrame) {
	WillowTree *willow = Object::cast_to<WillowTree>(add_prop("WillowTree", Vector3()));
	RoseArch *arch = Object::cast_to<RoseArch>(add_prop("RoseArch", Vector3(4, 0, 0)));
	EXPECT_EQ(willow->crown->get_rotation(), Vector3());
	std::vector<Transform3D> willow_still;
	std::vector<Transform3D> arch_still;
	for (int i = 0; i < willow->get_child_count(); i++) {
		willow_still.push_back(Object::cast_to<Node3D>(willow->get_child(i))->get_transform());
	}
	for (int i = 0; i < arch->get_child_count(); i++) {
		arch_still.push_back(Object::cast_to<Node3D>(arch->get_child(i))->get_transform());
	}
	step();
	// The first frame's roll: the z phase starts at 1.2.
	EXPECT_NEAR(willow->crown->get_rotation().z, 0.0186f, 2e-4f);
	for (int k = 0; k < 30; k++) {
		step(11);
		SCOPED_TRACE(k);
		const float t = willow->elapsed;
		EXPECT_NEAR(willow->crown->get_rotation().x, 0.014f * std::sin(0.55f * t), 1e-6f);
		EXPECT_NEAR(willow->crown->get_rotation().z, 0.02f * std::sin(0.72f * t + 1.2f), 1e-6f);
		const float s = 0.05f * std::sin(1.1f * arch->sway_time);
		EXPECT_NEAR(float(arch->call("get_sway")), s, 1e-6f);
		EXPECT_NEAR(arch->arch->get_rotation().z, s, 1e-6f);
		EXPECT_NEAR(arch->sway_time, t, 1e-5f);
	}
	for (int i = 0; i < willow->get_child_count(); i++) {
		Node3D *part = Object::cast_to<Node3D>(willow->get_child(i));
		if (part != willow->crown) {
			EXPECT_EQ(part->get_transform(), willow_still[i]) << i;
		}
	}
	// The leaves, roses and petals are the arch node's own children and stay where they grew.
	for (int i = 0; i < arch->get_child_count(); i++) {
		Node3D *part = Object::cast_to<Node3D>(arch->get_child(i));
		if (part != arch->arch) {
			EXPECT_EQ(part->get_transform(), arch_still[i]) << i;
		}
	}
}

TEST_F(StillPropTest, TheArchFrameFollowsItsArcAndThePetalsFallThroughIt) {
	RoseArch *arch = Object::cast_to<RoseArch>(add_prop("RoseArch", Vector3()));
	ASSERT_EQ(arch->arch->get_child_count(), 7);
	struct Case {
		float x, y, roll;
	};
	const Case segments[] = { { -0.58f, 1.70f, 1.5708f }, { -0.410f, 1.912f, 0.7854f }, { 0.0f, 2.0f, 0.0f }, { 0.410f, 1.912f, -0.7854f }, { 0.58f, 1.70f, -1.5708f } };
	for (int i = 0; i < 5; i++) {
		const Node3D *segment = Object::cast_to<Node3D>(arch->arch->get_child(2 + i));
		EXPECT_NEAR(segment->get_position().x, segments[i].x, 1e-3f) << i;
		EXPECT_NEAR(segment->get_position().y, segments[i].y, 1e-3f) << i;
		EXPECT_NEAR(segment->get_rotation().z, segments[i].roll, 1e-4f) << i;
	}
	// Fourteen leaf clusters, five roses among them and three on the crown, then the petals.
	ASSERT_EQ(arch->get_child_count(), 1 + 14 + 5 + 3 + 1);
	const Node3D *crown_rose = Object::cast_to<Node3D>(arch->get_child(1 + 14 + 5 + 1));
	EXPECT_NEAR(crown_rose->get_position().x, -0.297f, 1e-3f);
	EXPECT_NEAR(crown_rose->get_position().y, 1.990f, 1e-3f);
	ASSERT_NE(arch->petals, nullptr);
	EXPECT_EQ(arch->petals->get_parent(), arch);
	EXPECT_TRUE(arch->petals->is_emitting());
	EXPECT_EQ(arch->petals->get_amount(), 18);
	EXPECT_EQ(arch->petals->get_emission_shape(), CPUParticles3D::EMISSION_SHAPE_BOX);
	EXPECT_EQ(arch->petals->get_direction(), Vector3(0, -1, 0));
	EXPECT_EQ(arch->petals->get_position(), Vector3(0, 1.5f, 0));
}

TEST_F(StillPropTest, TheCandlesFlickerWithinTheirRangeAtTheirOwnPace) {
	struct Case {
		const char *cls;
		float f1, f2;
	};
	const Case cases[] = { { "WindowSill", 6.7f, 12.3f }, { "WritingDesk", 6.3f, 11.7f } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.cls);
		Node3D *prop = add_prop(c.cls, Vector3());
		MeshInstance3D *flame = c.cls == std::string("WindowSill") ? Object::cast_to<WindowSill>(prop)->flame : Object::cast_to<WritingDesk>(prop)->flame;
		ASSERT_NE(flame, nullptr);
		EXPECT_EQ(flame->get_cast_shadows_setting(), GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
		float low = 10.0f;
		float high = 0.0f;
		for (int k = 0; k < 600; k++) {
			step();
			const Vector3 scale = flame->get_scale();
			low = std::min(low, scale.y);
			high = std::max(high, scale.y);
			EXPECT_NEAR(scale.x, 0.8f * scale.y, 1e-6f);
			EXPECT_NEAR(scale.z, 0.8f * scale.y, 1e-6f);
		}
		EXPECT_GE(low, 0.62f - 1e-4f);
		EXPECT_LE(high, 1.08f + 1e-4f);
		EXPECT_LT(low, 0.7f);
		EXPECT_GT(high, 1.0f);
		EXPECT_TRUE(bool(prop->call("get_flame_on")));
	}
	// The two flicker at their own pace.
	EXPECT_NE(WindowSill::flame_scale(1.0f), WritingDesk::flame_scale(1.0f));
	EXPECT_NEAR(WindowSill::flame_scale(1.0f).y, 0.85f + 0.15f * std::sin(6.7f) + 0.08f * std::sin(12.3f), 1e-6f);
	EXPECT_NEAR(WritingDesk::flame_scale(1.0f).y, 0.85f + 0.15f * std::sin(6.3f) + 0.08f * std::sin(11.7f), 1e-6f);
}

TEST_F(StillPropTest, TheMainSceneSetsThemByTheLakeAndTheCabinOffEveryUsablesReach) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	const std::vector<SceneUsable> usables = main_scene_usables();
	for (const StillRow &row : still_rows()) {
		SCOPED_TRACE(row.cls);
		const ScenePlacement placed = main_scene_placement<Node3D>(row.cls);
		ASSERT_TRUE(placed.found);
		const Vector3 at = placed.position;
		if (row.cls != std::string("WindowSill")) {
			EXPECT_NEAR(at.y, terrain->height_at(at.x, at.z), 0.005f);
			EXPECT_GT(at.y, terrain->water_level + 0.2f);
		}
		for (const SceneUsable &usable : usables) {
			// The sill lies in the window whose shutters are used from outside.
			if (usable.position != Vector3() && row.cls != std::string("WindowSill")) {
				EXPECT_GE(at.distance_to(usable.position), usable.reach) << String(usable.path).utf8().get_data();
			}
		}
	}
	// The willow on the big lake's shore, its crown over the water.
	const Vector3 willow = main_scene_placement<Node3D>("WillowTree").position;
	EXPECT_LT(terrain->height_at(willow.x + 1.2f, willow.z - 1.2f), terrain->water_level);
	// The sill board lies on the inner ledge of the front left window (its top 1.55 m above the homestead's
	// origin), its back to the window's glow pane at local z 3.585.
	const Vector3 sill = main_scene_placement<Node3D>("WindowSill").position;
	EXPECT_TRUE(sill.is_equal_approx(Vector3(12, 0.35f, 8) + Vector3(-2.4f, 1.55f + 0.025f, 3.435f)));
	EXPECT_LT(sill.z - 8.0f + 0.14f, 3.585f);
	// The arch stands on the way south from the cabin door.
	const Vector3 arch = main_scene_placement<Node3D>("RoseArch").position;
	EXPECT_NEAR(arch.x, 12.0f, 0.5f);
	EXPECT_GT(arch.z, 13.5f);
	// The desk, the toys and the games in the yard before the cabin, where the reaches leave room.
	for (const char *cls : { "WritingDesk", "WoodenToys", "TabletopGames" }) {
		const Vector3 at = main_scene_placement<Node3D>(cls).position;
		EXPECT_TRUE(at.x >= 8.0f && at.x <= 17.0f && at.z >= 14.0f && at.z <= 18.0f) << cls;
	}
}
