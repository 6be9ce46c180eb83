#include "test_support.h"
#include "world/ice_surface.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/character_body3d.hpp>
#include <godot_cpp/classes/physics_direct_space_state3d.hpp>
#include <godot_cpp/classes/physics_ray_query_parameters3d.hpp>
#include <godot_cpp/classes/static_body3d.hpp>
#include <godot_cpp/classes/world3d.hpp>

#include <array>
#include <vector>

using namespace godot;

class TerrainCollisionTest : public GameTest {
protected:
	// The first hit straight down that is not one of the scattered bodies (trees, rocks, lily pads...)
	// standing on the ground, so the ground itself is what answers.
	Dictionary ray_down(float p_x, float p_z, const Object *p_ground) {
		Ref<World3D> world = tree_->root()->get_world_3d();
		Ref<PhysicsRayQueryParameters3D> query = PhysicsRayQueryParameters3D::create(Vector3(p_x, 200, p_z), Vector3(p_x, -50, p_z));
		TypedArray<RID> exclude;
		for (int i = 0; i < 16; i++) {
			Dictionary hit = world->get_direct_space_state()->intersect_ray(query);
			Object *collider = hit.is_empty() ? nullptr : static_cast<Object *>(hit["collider"]);
			if (collider == nullptr || collider == p_ground) {
				return hit;
			}
			exclude.push_back(hit["rid"]);
			query->set_exclude(exclude);
		}
		return Dictionary();
	}
};

TEST_F(TerrainCollisionTest, RaysHitTheGroundWhereTheHeightFieldSaysItIs) {
	TerrainBuilder *terrain = memnew(TerrainBuilder);
	terrain->set_name("Terrain");
	scene_root()->add_child(terrain);
	StaticBody3D *body = Object::cast_to<StaticBody3D>(terrain->get_node_or_null(NodePath("TerrainMesh/TerrainMesh_col")));
	ASSERT_NE(body, nullptr);
	tree_->step(1);

	// The mesh's vertices lie on the height field, so rays are cast at grid corners spread over the map
	// (the triangles between them cut corners on steep ground); and one mid-cell on the flat pitch.
	const float cell = 448.0f / 320.0f;
	std::vector<std::array<float, 2>> samples;
	for (int i = 7; i < 320; i += 37) {
		for (int j = 11; j < 320; j += 41) {
			samples.push_back({ float(i) * cell - 224.0f, float(j) * cell - 224.0f });
		}
	}
	samples.push_back({ 60.7f, -40.3f });
	for (const auto &p : samples) {
		Dictionary hit = ray_down(p[0], p[1], body);
		ASSERT_FALSE(hit.is_empty()) << p[0] << ", " << p[1];
		Vector3 position = hit["position"];
		EXPECT_NEAR(position.y, terrain->height_at(p[0], p[1]), 0.02f) << p[0] << ", " << p[1];
		Object *collider = hit["collider"];
		EXPECT_EQ(collider, static_cast<Object *>(body));
	}
}

TEST_F(TerrainCollisionTest, ACharacterStandsOnTheIceOnlyWhileItIsOn) {
	SkyCycle *sky = memnew(SkyCycle);
	sky->set_name("SkyCycle");
	scene_root()->add_child(sky);
	IceSurface *ice = Object::cast_to<IceSurface>(sky->get_node_or_null(NodePath("IceSurface")));
	ASSERT_NE(ice, nullptr);

	sky->snow_amount = 1.0f;
	tree_->step(1);
	ASSERT_TRUE(ice->is_ice_active());
	CharacterBody3D *skater = add_walker(Vector3(10, 1, 10));
	float lowest = fall(skater, 90);
	EXPECT_TRUE(skater->is_on_floor());
	EXPECT_NEAR(skater->get_global_position().y, -0.54f, 0.02f);
	EXPECT_GT(lowest, -0.6f);

	// The thaw takes the floor away at the next physics frame.
	sky->snow_amount = 0.7f;
	fall(skater, 30);
	EXPECT_FALSE(ice->is_ice_active());
	EXPECT_LT(skater->get_global_position().y, -2.0f);
}
