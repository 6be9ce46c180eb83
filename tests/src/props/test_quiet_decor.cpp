#include "props/garden_tools.h"
#include "props/hanging_baskets.h"
#include "props/hearth_tools.h"
#include "props/herb_bundles.h"
#include "props/jar_lights.h"
#include "props/kitchen_pantry.h"
#include "props/pan_rack.h"
#include "props/path_trinkets.h"
#include "props/picnic_food.h"
#include "props/plant_stand.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cmath>
#include <string>
#include <vector>

using namespace godot;

namespace {

// Geometry is laid out in centimetres at best; a hundredth of a millimetre is far below what shows.
constexpr float PLACE_EPS = 1e-5f;

MultiMesh *multimesh_of(Node *p_prop, const char *p_name) {
	MultiMeshInstance3D *node = Object::cast_to<MultiMeshInstance3D>(p_prop->get_node_or_null(NodePath(p_name)));
	return node ? node->get_multimesh().ptr() : nullptr;
}

bool near(const Vector3 &p_a, const Vector3 &p_b, float p_eps = PLACE_EPS) {
	return std::fabs(p_a.x - p_b.x) <= p_eps && std::fabs(p_a.y - p_b.y) <= p_eps && std::fabs(p_a.z - p_b.z) <= p_eps;
}

} // namespace

class QuietDecorTest : public WildlifeTest {
protected:
	Node3D *add_prop(const char *p_class, const Vector3 &p_position, float p_yaw = 0.0f) {
		Node3D *prop = Object::cast_to<Node3D>(ClassDB::instantiate(p_class));
		prop->set_name(p_class);
		prop->set_position(p_position);
		prop->set_rotation(Vector3(0, p_yaw, 0));
		scene_root()->add_child(prop);
		return prop;
	}
	template <class T>
	T *add_typed(const char *p_class, const Vector3 &p_position = Vector3()) {
		return Object::cast_to<T>(add_prop(p_class, p_position));
	}
};

// The five still sets and the five that move: what each builds, whether it stands on the ground or keeps
// its scene height, which of them force their facing, and which never process.
TEST_F(QuietDecorTest, EachSetBuildsItsPiecesOnceWhereItBelongs) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	add_sky();
	const float scene_yaw = 0.7f;
	const struct {
		const char *cls;
		int children;
		bool snaps;
		bool forced_yaw;
		bool processes;
	} table[] = {
		{ "GardenTools", 6, true, false, false },
		{ "HearthTools", 17, false, false, false },
		{ "KitchenPantry", 16, false, true, false },
		{ "PanRack", 15, false, true, false },
		{ "PicnicFood", 27, true, false, false },
		{ "HangingBaskets", 12, false, false, true },
		{ "HerbBundles", 5, false, false, true },
		{ "JarLights", 9, true, false, true },
		{ "PathTrinkets", 12, true, false, true },
		{ "PlantStand", 7, true, false, true },
	};
	float x = 2.0f;
	for (const auto &row : table) {
		SCOPED_TRACE(row.cls);
		x += 1.5f;
		Node3D *prop = add_prop(row.cls, Vector3(x, 4.0f, -9.0f), scene_yaw);
		EXPECT_EQ(prop->get_child_count(), row.children);
		EXPECT_FLOAT_EQ(prop->get_global_position().y, row.snaps ? terrain->height_at(x, -9.0f) : 4.0f);
		if (row.forced_yaw) {
			EXPECT_EQ(prop->get_rotation().y, -1.5708f);
		} else {
			EXPECT_NEAR(prop->get_rotation().y, scene_yaw, 1e-5f);
		}
		EXPECT_EQ(prop->is_processing(), row.processes);
		// Every still set names its five kinds of item; a missing getter must not pass unseen.
		if (!row.processes) {
			EXPECT_TRUE(prop->has_method("get_item_types"));
		}
		if (prop->has_method("get_item_types")) {
			EXPECT_EQ(int(prop->call("get_item_types")), 5);
		}
		step(3);
		EXPECT_EQ(prop->get_child_count(), row.children);

		// In the editor nothing is built, nothing moves, and the scene's facing stays.
		Node3D *editor_copy = Object::cast_to<Node3D>(ClassDB::instantiate(row.cls));
		editor_copy->set_rotation(Vector3(0, scene_yaw, 0));
		standin::set_editor_hint(true);
		scene_root()->add_child(editor_copy);
		standin::set_editor_hint(false);
		EXPECT_EQ(editor_copy->get_child_count(), 0);
		EXPECT_FALSE(editor_copy->is_processing());
		EXPECT_EQ(editor_copy->get_rotation().y, scene_yaw);
		if (editor_copy->has_method("get_item_types")) {
			EXPECT_EQ(int(editor_copy->call("get_item_types")), 5);
		}
	}
	// The pantry's sixteen pieces are all meshes.
	Node *pantry = scene_root()->get_node_or_null(NodePath("KitchenPantry"));
	ASSERT_NE(pantry, nullptr);
	for (int i = 0; i < pantry->get_child_count(); i++) {
		EXPECT_NE(Object::cast_to<MeshInstance3D>(pantry->get_child(i)), nullptr) << i;
	}
}

// Multimesh instances as data: each row names a layer, its size and one instance's expected centre and
// long-axis direction (the basis column the piece is stretched along, with that length).
TEST_F(QuietDecorTest, MultimeshLayersHoldTheirInstancesInOrder) {
	Node3D *tools = add_prop("GardenTools", Vector3());
	Node3D *baskets = add_prop("HangingBaskets", Vector3(0, 3, 0));
	Node3D *stand = add_prop("PlantStand", Vector3(4, 0, 0));
	const float lean = 0.18f;
	const struct {
		Node3D *prop;
		const char *layer;
		int count;
		int index;
		Vector3 origin;
		int axis;
		Vector3 along;
	} table[] = {
		{ tools, "Handles", 5, 2, Vector3(-0.55f, 0.42f, 0.1f), 1, Vector3(-std::sin(lean), std::cos(lean), 0) * 0.85f },
		{ tools, "Handles", 5, 0, Vector3(0, 0.42f, -0.36f), 2, Vector3(0, -std::sin(0.35f), std::cos(0.35f)) * 0.5f },
		{ tools, "MetalHeads", 8, 3, Vector3(-0.63f, 0.84f, 0.1f), 2, Vector3(0, 0, 0.1f) },
		{ tools, "MetalHeads", 8, 6, Vector3(-0.24f, 0.06f, 0.18f), 1, Vector3(std::sin(0.14f), std::cos(0.14f), 0) * 0.2f },
		{ tools, "SeedPackets", 4, 3, Vector3(0.42f, 0.07f, 0.48f), 0, Vector3(std::cos(0.6f), 0, -std::sin(0.6f)) },
		{ baskets, "BasketLeaves", 18, 6, Vector3(0.1f, -0.28f, 0), 0, Vector3(0.04f, 0, 0) },
		{ baskets, "BasketLeaves", 18, 17, Vector3(0.5f + 0.1f * std::cos(5.235f), -0.28f, 0.1f * std::sin(5.235f)), 1, Vector3(0, 0.04f, 0) },
		{ baskets, "BasketFlowers", 9, 8, Vector3(0.5f + 0.07f * std::cos(4.188f), -0.25f, 0.07f * std::sin(4.188f)), 0, Vector3(0.035f, 0, 0) },
		{ stand, "StandPosts", 2, 1, Vector3(0.48f, 0.6f, 0), 1, Vector3(0, 1.2f, 0) },
		{ stand, "StandBoards", 3, 2, Vector3(0, 1.02f, 0), 0, Vector3(1.08f, 0, 0) },
		{ stand, "Pots", 7, 6, Vector3(0, 1.115f, 0), 1, Vector3(0, 0.1f, 0) },
		{ stand, "Leaves", 25, 6, Vector3(0.168f, 0.77f, 0), 1, Vector3(0, std::cos(0.7f), std::sin(0.7f)) * 0.0384f },
		{ stand, "Leaves", 25, 21, Vector3(0.08f * std::cos(0.3f), 1.3f, 0.08f * std::sin(0.3f)), 2, Vector3() },
		{ stand, "FlowerStems", 3, 0, Vector3(-0.22f, 0.88f, 0), 1, Vector3(-std::sin(0.2f), std::cos(0.2f), 0) * 0.2f },
		{ stand, "Flowers", 3, 1, Vector3(-0.25f + 0.05f * std::cos(2.1f), 0.99f, 0.05f * std::sin(2.1f)), 0, Vector3(0.045f, 0, 0) },
	};
	for (const auto &row : table) {
		SCOPED_TRACE(std::string(row.layer) + " " + std::to_string(row.index));
		MultiMesh *layer = multimesh_of(row.prop, row.layer);
		ASSERT_NE(layer, nullptr);
		EXPECT_EQ(layer->get_transform_format(), MultiMesh::TRANSFORM_3D);
		ASSERT_EQ(layer->get_instance_count(), row.count);
		const Transform3D pose = layer->get_instance_transform(row.index);
		EXPECT_TRUE(near(pose.origin, row.origin)) << pose.origin.x << " " << pose.origin.y << " " << pose.origin.z;
		if (row.along != Vector3()) {
			EXPECT_TRUE(near(pose.basis.get_column(row.axis), row.along));
		}
	}
	// The crown leaf of the tall pot is turned 0.3 + its quarter turns and leans 0.4 both ways: its
	// thin axis is 0.025 long whatever the turn.
	EXPECT_NEAR(multimesh_of(stand, "Leaves")->get_instance_transform(21).basis.get_column(2).length(), 0.025f, PLACE_EPS);
	// Leaves and flowers of the baskets are one green ball, the flowers only smaller.
	EXPECT_EQ(multimesh_of(baskets, "BasketLeaves")->get_mesh(), multimesh_of(baskets, "BasketFlowers")->get_mesh());
	const char *stand_order[] = { "StandPosts", "StandBoards", "Pots", "Leaves", "TrailingVine", "FlowerStems", "Flowers" };
	for (int i = 0; i < 7; i++) {
		EXPECT_EQ(stand->get_child(i)->get_name(), StringName(stand_order[i]));
	}
	EXPECT_EQ(stand->get_node_or_null(NodePath("TrailingVine"))->get_child_count(), 10);
}

TEST_F(QuietDecorTest, PanRackPotsGrowLeftToRightAndHangBelowTheRail) {
	Node3D *rack = add_prop("PanRack", Vector3(1, 1, 1), 2.0f);
	std::vector<float> top_radii;
	for (int i = 0; i < rack->get_child_count(); i++) {
		MeshInstance3D *piece = Object::cast_to<MeshInstance3D>(rack->get_child(i));
		ASSERT_NE(piece, nullptr);
		const Ref<CylinderMesh> pot = piece->get_mesh();
		if (pot.is_valid()) {
			top_radii.push_back(pot->get_top_radius());
			EXPECT_FLOAT_EQ(pot->get_bottom_radius() + 0.02f, pot->get_top_radius());
			EXPECT_LT(piece->get_position().y, 0.40f);
		}
	}
	ASSERT_EQ(top_radii.size(), 3u);
	EXPECT_FLOAT_EQ(top_radii[0], 0.11f);
	EXPECT_FLOAT_EQ(top_radii[1], 0.13f);
	EXPECT_FLOAT_EQ(top_radii[2], 0.15f);
	// Forced facing, scene position kept: the rack never snaps.
	EXPECT_TRUE(rack->get_position().is_equal_approx(Vector3(1, 1, 1)));
}

template <class T>
void advance_as(Node3D *p_prop, float p_delta) {
	Object::cast_to<T>(p_prop)->advance(p_delta);
}

// One table for the three props whose sway is a sum of two sines, read after frames of uneven length. Each
// row names the node that swings and how its rotation follows the sway s: k·s + offset.
TEST_F(QuietDecorTest, SwaysFollowTheirTwoSinesAndStayInBounds) {
	EXPECT_EQ(add_typed<HangingBaskets>("HangingBaskets")->get_sway(), 0.0f);
	EXPECT_EQ(add_typed<PathTrinkets>("PathTrinkets")->get_sway(), 0.0f);
	PlantStand *stand = add_typed<PlantStand>("PlantStand");
	EXPECT_EQ(stand->get_sway(), 0.0f);
	EXPECT_TRUE(stand->vine->get_rotation().is_zero_approx());

	const struct {
		const char *cls;
		void (*advance)(Node3D *, float);
		const char *swinger;
		float a1, w1, a2, w2;
		float bound;
		Vector3 k;
		Vector3 offset;
	} table[] = {
		{ "HangingBaskets", &advance_as<HangingBaskets>, "Vine0", 0.07f, 1.1f, 0.02f, 2.3f, 0.09f, Vector3(0.5f, 0, 1), Vector3() },
		{ "HangingBaskets", &advance_as<HangingBaskets>, "Vine2", 0.07f, 1.1f, 0.02f, 2.3f, 0.09f, Vector3(0.5f, 0, 1), Vector3() },
		{ "PathTrinkets", &advance_as<PathTrinkets>, "Bell", 0.12f, 1.3f, 0.03f, 2.9f, 0.15f, Vector3(0.7f, 0, 1), Vector3() },
		{ "PathTrinkets", &advance_as<PathTrinkets>, "Feather", 0.12f, 1.3f, 0.03f, 2.9f, 0.15f, Vector3(0.3f, 0, 0.5f), Vector3(0.3f, 0.6f, 0) },
		{ "PlantStand", &advance_as<PlantStand>, "TrailingVine", 0.1f, 1.2f, 0.03f, 2.7f, 0.13f, Vector3(0.5f, 0, 1), Vector3() },
	};
	const float steps[] = { 0.4f, 0.9f, 1.3f, 2.6f };
	for (const auto &row : table) {
		SCOPED_TRACE(row.swinger);
		Node3D *prop = add_prop(row.cls, Vector3(0, 2, 0));
		prop->set_process(false);
		Node3D *swinger = Object::cast_to<Node3D>(prop->get_node_or_null(NodePath(row.swinger)));
		ASSERT_NE(swinger, nullptr);
		float t = 0.0f;
		for (float dt : steps) {
			t += dt;
			row.advance(prop, dt);
			const float s = float(prop->call("get_sway"));
			EXPECT_NEAR(s, row.a1 * std::sin(row.w1 * t) + row.a2 * std::sin(row.w2 * t), 1e-6f) << t;
			EXPECT_TRUE(near(swinger->get_rotation(), row.k * s + row.offset, 1e-6f)) << t;
		}
		for (int i = 0; i < 600; i++) {
			row.advance(prop, 0.05f);
			ASSERT_LE(std::fabs(float(prop->call("get_sway"))), row.bound) << i;
		}
	}
}

TEST_F(QuietDecorTest, HerbBundlesSwayOutOfStepAndWearCapsOnlyAboveTheSnowLine) {
	HerbBundles *herbs = add_typed<HerbBundles>("HerbBundles");
	const float rail_x[] = { -0.58f, -0.18f, 0.24f, 0.64f };
	const int pieces[] = { 13, 10, 7, 16 };
	for (int i = 0; i < 4; i++) {
		ASSERT_NE(herbs->bundles[i], nullptr);
		EXPECT_EQ(herbs->bundles[i]->get_name(), StringName(("Bundle" + std::to_string(i)).c_str()));
		EXPECT_FLOAT_EQ(herbs->bundles[i]->get_position().x, rail_x[i]);
		EXPECT_EQ(herbs->bundles[i]->get_child_count(), pieces[i]);
		EXPECT_FALSE(herbs->snow_caps[i]->is_visible());
	}
	// A frame of no time: bundle 0 hangs straight, the others lean by their phases.
	herbs->advance(0.0f);
	EXPECT_TRUE(herbs->bundles[0]->get_rotation().is_zero_approx());
	for (int i = 1; i < 4; i++) {
		EXPECT_TRUE(near(herbs->bundles[i]->get_rotation(), Vector3(0.05f * std::sin(0.9f * i), 0, 0.07f * std::sin(1.7f * i)), 1e-6f)) << i;
	}
	herbs->advance(2.5f);
	for (int i = 0; i < 4; i++) {
		EXPECT_TRUE(near(herbs->bundles[i]->get_rotation(), Vector3(0.05f * std::sin(1.3f * 2.5f + 0.9f * i), 0, 0.07f * std::sin(1.05f * 2.5f + 1.7f * i)), 1e-6f)) << i;
	}

	// No sky yet: no caps, however long it snows elsewhere. The sky is found once it appears.
	EXPECT_FALSE(herbs->is_snowy());
	add_sky();
	const struct {
		float snow;
		bool caps;
	} table[] = { { 0.35f, false }, { 0.3501f, true }, { 1.0f, true }, { 0.0f, false } };
	for (const auto &row : table) {
		sky->snow_amount = row.snow;
		step();
		EXPECT_EQ(herbs->is_snowy(), row.caps) << row.snow;
		for (int i = 0; i < 4; i++) {
			EXPECT_EQ(herbs->snow_caps[i]->is_visible(), row.caps) << row.snow << " " << i;
		}
	}
	EXPECT_EQ(herbs->get_bundle_count(), 4);
}

TEST_F(QuietDecorTest, JarLightsGlowOnlyAtNightAndBreatheWithinTheirRange) {
	JarLights *jars = add_typed<JarLights>("JarLights", Vector3(1, 0, 2));
	for (int b = 0; b < 3; b++) {
		ASSERT_NE(jars->jars[b], nullptr);
		EXPECT_EQ(jars->jars[b]->get_name(), StringName(("Jar" + std::to_string(b)).c_str()));
		EXPECT_TRUE(jars->jars[b]->get_position().is_equal_approx(Vector3(0.55f * b - 0.55f, 0.8f, 0)));
		EXPECT_FALSE(jars->lights[b]->is_visible());
		EXPECT_FLOAT_EQ(jars->lights[b]->get_param(Light3D::PARAM_ENERGY), 0.42f);
		EXPECT_FLOAT_EQ(jars->lights[b]->get_param(Light3D::PARAM_RANGE), 1.6f);
	}
	EXPECT_FALSE(jars->get_lit());
	// Without a sky it is never night.
	step(2);
	EXPECT_FALSE(jars->get_lit());

	add_sky();
	const struct {
		float time_of_day;
		bool lit;
	} table[] = { { 0.26f, false }, { 0.74f, false }, { 0.2599f, true }, { 0.7401f, true }, { 0.0f, true }, { 0.5f, false }, { 0.99f, true } };
	for (const auto &row : table) {
		sky->time_of_day = row.time_of_day;
		step();
		EXPECT_EQ(jars->get_lit(), row.lit) << row.time_of_day;
		for (int b = 0; b < 3; b++) {
			EXPECT_EQ(jars->lights[b]->is_visible(), row.lit) << row.time_of_day;
			EXPECT_EQ(jars->motes[b][0]->is_visible(), row.lit) << row.time_of_day;
			EXPECT_EQ(jars->motes[b][1]->is_visible(), row.lit) << row.time_of_day;
		}
	}

	sky->time_of_day = 0.9f;
	jars->set_process(false);
	for (int i = 0; i < 400; i++) {
		jars->advance(0.037f);
		const float t = jars->anim_time;
		for (int b = 0; b < 3; b++) {
			const float energy = jars->lights[b]->get_param(Light3D::PARAM_ENERGY);
			ASSERT_NEAR(energy, 0.38f + 0.08f * std::sin(2.3f * t + b), 1e-6f);
			ASSERT_GE(energy, 0.30f - 1e-6f);
			ASSERT_LE(energy, 0.46f + 1e-6f);
			for (int f = 0; f < 2; f++) {
				const float scale = jars->motes[b][f]->get_scale().x;
				ASSERT_GE(scale, 0.4f - 1e-6f);
				ASSERT_LE(scale, 1.0f + 1e-6f);
			}
			ASSERT_LE(std::fabs(jars->jars[b]->get_rotation().z), 0.05f + 1e-6f);
		}
	}
}
