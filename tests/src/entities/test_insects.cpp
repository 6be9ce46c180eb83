/*
 * Checks four kinds of flying insects, bees, butterflies, dragonflies and moths, by placing them
 * in a small scene, changing sky or player, and stepping a frame before reading the result.
 * Layouts are compared with fixed numbers, while dragonfly goals are predicted from a copy of
 * their shared random generator. Weather and distance limits are probed on both sides, because the
 * creatures differ in whether the limit itself counts and in how rain and snow combine. Wing
 * outlines and meshes are checked directly through static functions.
 */
#include "entities/beehive.h"
#include "entities/butterfly_swarm.h"
#include "entities/dock_moths.h"
#include "entities/dragonfly_swarm.h"
#include "kit/random.h"
#include "wildlife_test_support.h"

#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/shader_material.hpp>

#include <cmath>

using namespace godot;

class InsectTest : public WildlifeTest {
protected:
	// Sets the position before add_child, because creatures work out places such as hive_center as
	// they enter the scene; set later, it would leave those at the origin.
	template <class T>
	T *add_creature(const char *p_name, const Vector3 &p_position = Vector3()) {
		T *node = memnew(T);
		node->set_name(p_name);
		node->set_position(p_position);
		scene_root()->add_child(node);
		return node;
	}
};

TEST_F(InsectTest, BeesCircleTheHiveOnFairDaysAndBuzzNearby) {
	add_sky();
	add_player(Vector3(0, 0, 5));
	Beehive *hive = add_creature<Beehive>("Beehive", Vector3(3, 0, 3));
	ASSERT_EQ(hive->get_bee_count(), 8);
	// The bees exist at once but stay hidden until the first step has read the sky.
	EXPECT_EQ(hive->get_visible_bee_count(), 0);
	EXPECT_EQ(hive->hive_center, Vector3(3, 1.55f, 3));
	const Beehive::Bee &first = hive->bees[0];
	EXPECT_NEAR(first.angle, 4.70f, 1e-5f);
	EXPECT_NEAR(first.radius, 0.954f, 1e-5f);
	EXPECT_NEAR(first.angular_speed, 2.40f, 1e-5f);
	EXPECT_NEAR(first.height_offset, 0.188f, 1e-5f);

	const Ref<AudioStreamWAV> buzz = hive->buzz_stream;
	ASSERT_EQ(clip_length(buzz), 66150);
	EXPECT_EQ(buzz->get_loop_mode(), AudioStreamWAV::LOOP_FORWARD);
	EXPECT_EQ(buzz->get_loop_begin(), 0);
	EXPECT_EQ(buzz->get_loop_end(), 66150);
	EXPECT_EQ(clip_sample_at(buzz, 0), 0);

	step(1);
	EXPECT_EQ(hive->get_visible_bee_count(), 8);
	EXPECT_TRUE(hive->get_buzz_playing());
	const Vector3 bee = hive->bees[0].node.get()->get_global_position() - hive->hive_center;
	// Only the horizontal distance is compared with the radius, since each bee also has its own
	// height offset.
	EXPECT_NEAR(Vector2(bee.x, bee.z).length(), 0.954f, 1e-4f);

	float below = 0.0f;
	// edge is a time at which the night factor has reached 0.4, and below receives one just before
	// that. For bees the limit itself already counts as night.
	const float edge = night_factor_edge(0.4f, 0.75f, 0.95f, &below);
	const struct {
		const char *name;
		float time, rain, snow;
		bool out;
	} cases[] = {
		{ "night factor under 0.4", below, 0.0f, 0.0f, true },
		{ "night factor 0.4", edge, 0.0f, 0.0f, false },
		{ "rain and snow 0.35", 0.5f, 0.2f, 0.15f, false },
		{ "rain and snow just under 0.35", 0.5f, 0.2f, 0.14f, true },
	};
	// Rain and snow are added: 0.2 + 0.15 reaches 0.35 and sends the bees in, 0.2 + 0.14 does not.
	for (const auto &row : cases) {
		sky->time_of_day = row.time;
		sky->rain_amount = row.rain;
		sky->snow_amount = row.snow;
		step(1);
		EXPECT_EQ(hive->get_visible_bee_count(), row.out ? 8 : 0) << row.name;
	}

	// The buzz fades toward -26 dB within 15 m of the hive and toward -60 dB beyond.
	sky->time_of_day = 0.5f;
	sky->rain_amount = sky->snow_amount = 0.0f;
	player->set_position(hive->hive_center + Vector3(14.9f, 0, 0));
	// The volume moves gradually, so 240 frames, 4 s, are allowed for it to settle within 0.1 dB.
	step(240);
	EXPECT_NEAR(hive->buzz_player->get_volume_db(), -26.0f, 0.1f);
	player->set_position(hive->hive_center + Vector3(15.0f, 0, 0));
	step(240);
	EXPECT_NEAR(hive->buzz_player->get_volume_db(), -60.0f, 0.1f);
	// Out of range the buzz is only turned down, not stopped.
	EXPECT_TRUE(hive->get_buzz_playing());
}

TEST_F(InsectTest, ButterfliesLayOutFromTheirPlaceAndClimbAwayAtDusk) {
	EXPECT_EQ(ButterflySwarm::base_seed(Vector3()), 0);
	// NaN needs a defined answer of its own, as converting it to an integer is undefined in C++;
	// it gives the same seed as the origin.
	EXPECT_EQ(ButterflySwarm::base_seed(Vector3(NAN, 0, 0)), 0);
	add_sky();
	ButterflySwarm *swarm = add_creature<ButterflySwarm>("ButterflySwarm");
	ASSERT_EQ(swarm->butterflies.size(), 9u);
	EXPECT_NEAR(swarm->butterflies[0].home.x, 2.933f, 1e-3f);
	EXPECT_NEAR(swarm->butterflies[0].home.y, 0.739f, 1e-3f);
	EXPECT_NEAR(swarm->butterflies[0].home.z, -3.087f, 1e-3f);
	Node3D *first = swarm->butterflies[0].node.get();
	ASSERT_NE(first->get_node_or_null(NodePath("HindWingL")), nullptr);
	// Butterfly 0 is of the blue kind.
	const MeshInstance3D *wing = Object::cast_to<MeshInstance3D>(first->get_node_or_null(NodePath("WingR"))->get_child(0));
	// The colour is read from the material on the mesh's own surface, so a material override on
	// the node would not be noticed here.
	const Ref<ShaderMaterial> paint = Ref<ArrayMesh>(wing->get_mesh())->surface_get_material(0);
	EXPECT_EQ(Color(paint->get_shader_parameter("albedo")), Color(0.36f, 0.62f, 0.95f));

	// The first frame places without turning; later frames face along the circle.
	step(1);
	EXPECT_EQ(first->get_global_transform().basis, Basis());
	step(1);
	EXPECT_NE(first->get_global_transform().basis, Basis());

	float below = 0.0f;
	const float edge = night_factor_edge(0.98f, 0.75f, 0.95f, &below);
	sky->time_of_day = below;
	step(1);
	EXPECT_TRUE(swarm->is_visible());
	// Just before the limit the swarm is still visible but has climbed above 25 m, so it is high
	// up when it vanishes.
	EXPECT_GT(first->get_position().y, 25.0f);
	sky->time_of_day = edge;
	step(1);
	EXPECT_FALSE(swarm->is_visible());
	const Vector3 frozen = first->get_position();
	step(30);
	// Hiding also stops the movement: half a second later the position is exactly the same.
	EXPECT_EQ(first->get_position(), frozen);

	// Soaked: pressed down to 0.75 m below the swarm, plus a fifth of the bob.
	sky->time_of_day = 0.5f;
	sky->rain_amount = 0.8f;
	sky->snow_amount = 0.8f;
	step(1);
	// The swarm stands at height 0, so with a bob of 0.16 the allowed range is -0.75 plus or minus
	// 0.032.
	EXPECT_NEAR(first->get_position().y, -0.75f, 0.2f * 0.16f + 1e-4f);
}

TEST_F(InsectTest, WingSlabsFollowTheirOutline) {
	const ButterflySwarm::WingOutline fore{ 0.046f, 0.044f, 0.034f, -0.006f };
	const std::vector<Vector2> points = ButterflySwarm::wing_points(fore, false);
	ASSERT_EQ(points.size(), 18u);
	// The outline starts at its far end: 0.046 + 0.044 = 0.09 across, at the outline's height of
	// -0.006. Passing true mirrors x for the other side.
	EXPECT_NEAR(points[0].x, 0.09f, 1e-6f);
	EXPECT_NEAR(points[0].y, -0.006f, 1e-6f);
	EXPECT_NEAR(ButterflySwarm::wing_points(fore, true)[3].x, -points[3].x, 1e-7f);
	const Ref<ArrayMesh> mesh = ButterflySwarm::make_wing_mesh(points, Color(1, 0, 0));
	ASSERT_EQ(mesh->get_surface_count(), 1);
	// Four triangles for each of the 18 edges.
	const PackedVector3Array vertices = mesh->surface_get_arrays(0)[Mesh::ARRAY_VERTEX];
	// 18 edges x 4 triangles x 3 corners = 216, so triangles share no vertices.
	EXPECT_EQ(vertices.size(), 18 * 12);
	// Two points enclose no area; the result is a mesh without surfaces, not a null one.
	EXPECT_EQ(ButterflySwarm::make_wing_mesh({ Vector2(), Vector2(1, 0) }, Color())->get_surface_count(), 0);
}

TEST_F(InsectTest, DragonfliesDartByDayWithinReachOfTheWater) {
	add_sky();
	add_player(Vector3(-6, -0.55f, 26 + 69.9f));
	DragonflySwarm *swarm = add_creature<DragonflySwarm>("DragonflySwarm");
	ASSERT_EQ(swarm->dragonflies.size(), 6u);
	const DragonflySwarm::Dragonfly &first = swarm->dragonflies[0];
	EXPECT_NEAR(first.home.x, -14.879f, 1e-3f);
	EXPECT_NEAR(first.home.y, 0.412f, 1e-3f);
	EXPECT_NEAR(first.home.z, 39.437f, 1e-3f);

	step(1);
	EXPECT_TRUE(swarm->is_visible());
	player->set_position(Vector3(-6, -0.55f, 26 + 70.0f));
	step(1);
	// The reach is measured from (-6, 26) and 70 m itself is already too far.
	EXPECT_FALSE(swarm->is_visible());
	player->set_position(Vector3(-6, -0.55f, 26));

	// The next goal comes from the shared sequence, wherever it stands now; the others wait.
	for (size_t i = 1; i < swarm->dragonflies.size(); i++) {
		// 100 s outlasts the 120 frames, 2 s, waited below, so no other dragonfly draws from the
		// shared generator and shifts the sequence before dragonfly 0 does.
		swarm->dragonflies[i].retarget_timer = 100.0f;
	}
	// A copy, so drawing from it leaves the swarm's own generator untouched. It must be taken
	// after the earlier steps, which may have drawn from it.
	std::mt19937 expected = DragonflySwarm::goal_generator();
	const float a = (rand_unit(expected) - 0.5f) * 3.4f;
	const float b = (rand_unit(expected) - 0.5f) * 0.9f;
	const float c = (rand_unit(expected) - 0.5f) * 3.4f;
	for (int frame = 0; frame < 120 && swarm->dragonflies[0].target == first.home; frame++) {
		step(1);
	}
	// The draws come in the order z, y, x, hence c, b, a. Each is centred on home: a draw of 0.75
	// moves a goal 0.25 x 3.4 = 0.85 m along z.
	EXPECT_TRUE(swarm->dragonflies[0].target.is_equal_approx(first.home + Vector3(c, b, a)));
	step(30);
	const Vector3 moved = swarm->dragonflies[0].position - first.home;
	EXPECT_GT(moved.length(), 0.1f);

	const struct {
		float time, rain, snow;
		bool shown;
	} weather[] = {
		{ 0.5f, 0.0f, 0.0f, true },
		{ 0.5f, 0.3f, 0.0f, false },
		{ 0.5f, 0.0f, 0.3f, false },
		{ 0.5f, 0.29f, 0.29f, true },
		{ 0.0f, 0.0f, 0.0f, false },
	};
	// Rain and snow are judged separately here: 0.29 of both still shows the swarm, though their
	// sum is 0.58, while 0.3 of either hides it.
	for (const auto &row : weather) {
		sky->time_of_day = row.time;
		sky->rain_amount = row.rain;
		sky->snow_amount = row.snow;
		step(1);
		EXPECT_EQ(swarm->is_visible(), row.shown) << row.time << " " << row.rain << " " << row.snow;
	}
}

TEST_F(InsectTest, MothsCircleTheLanternOnDryNights) {
	add_sky();
	sky->time_of_day = 0.0f;
	DockMoths *moths = add_creature<DockMoths>("DockMoths");
	ASSERT_EQ(moths->moths.size(), 6u);
	EXPECT_NEAR(moths->moths[0].angle, 0.447f, 1e-3f);
	EXPECT_NEAR(moths->moths[0].radius, 0.536f, 1e-3f);
	// With no dock in the scene the moths use this fixed place.
	EXPECT_EQ(moths->lantern_position, Vector3(-6.68f, 1.46f, -6.95f));

	step(1);
	EXPECT_TRUE(moths->is_visible());
	const Vector3 at = moths->moths[0].node.get()->get_global_position() - moths->lantern_position;
	EXPECT_LT(Vector2(at.x, at.z).length(), 0.72f + 0.1f + 1e-4f);
	EXPECT_LE(std::fabs(at.y), 0.12f + 1e-5f);

	const struct {
		const char *name;
		float time, rain, snow;
		bool out;
	} cases[] = {
		{ "day", 0.5f, 0.0f, 0.0f, false },
		{ "rain 0.3", 0.0f, 0.3f, 0.0f, false },
		{ "snow 0.3", 0.0f, 0.0f, 0.3f, false },
		{ "damp night", 0.0f, 0.29f, 0.29f, true },
	};
	for (const auto &row : cases) {
		sky->time_of_day = row.time;
		sky->rain_amount = row.rain;
		sky->snow_amount = row.snow;
		step(1);
		EXPECT_EQ(moths->is_visible(), row.out) << row.name;
	}
}

TEST_F(InsectTest, MothsFindTheDockLanternAndHideFromAFarPlayer) {
	add_sky();
	sky->time_of_day = 0.0f;
	Node3D *dock = memnew(Node3D);
	dock->set_name("Dock");
	dock->set_position(Vector3(1, 0, 2));
	// Dock and lantern must be in the scene before the moths, which look for the lantern as they
	// are added. Its global place is (1, 0, 2) + (0, 1.5, 0) = (1, 1.5, 2).
	scene_root()->add_child(dock);
	Node3D *lantern = memnew(Node3D);
	lantern->set_name("DockLantern");
	lantern->set_position(Vector3(0, 1.5f, 0));
	dock->add_child(lantern);
	add_player(Vector3(1 + 45.0f, 1.5f, 2));
	DockMoths *moths = add_creature<DockMoths>("DockMoths");
	EXPECT_EQ(moths->lantern_position, Vector3(1, 1.5f, 2));
	step(1);
	// Unlike the dragonflies' 70 m, the limit of 45 m is still within reach. The player stands at
	// lantern height, so the distance lies wholly along x.
	EXPECT_TRUE(moths->is_visible());
	player->set_position(Vector3(1 + 45.01f, 1.5f, 2));
	step(1);
	EXPECT_FALSE(moths->is_visible());
}
