#include "interactables/homestead_fixture.h"

#include "interactables/interactable.h"
#include "props/cabin_life.h"
#include "scene_boxes.h"
#include "systems/game_director.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/physics_direct_space_state3d.hpp>
#include <godot_cpp/classes/physics_ray_query_parameters3d.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/world3d.hpp>

#include <cmath>

using namespace godot;

// The main scene's homestead, taken out of the scene and set beside an idle terrain, a sky that builds its
// roof shelter from the cabin and the cabin's dressing.
class HomesteadSceneTest : public HomesteadTest {
protected:
	Node3D *homestead = nullptr;
	SkyCycle *sky = nullptr;
	TerrainBuilder *terrain = nullptr;
	CabinLife *dressing = nullptr;

	void SetUp() override {
		HomesteadTest::SetUp();
		Ref<PackedScene> scene = ResourceLoader::get_singleton()->load("res://main.tscn");
		ASSERT_TRUE(scene.is_valid());
		Node *main = scene->instantiate();
		ASSERT_NE(main, nullptr);
		homestead = Object::cast_to<Node3D>(main->get_node_or_null(NodePath("Homestead")));
		ASSERT_NE(homestead, nullptr);
		for (const char *animal : { "FarmAnimalKitten", "FarmAnimalPuppy", "FarmAnimalCow", "FarmAnimalSheep" }) {
			Node3D *spot = Object::cast_to<Node3D>(main->get_node_or_null(NodePath(animal)));
			if (spot) {
				animal_spots.push_back(spot->get_position());
			}
		}
		main->remove_child(homestead);
		memdelete(main);
		terrain = add_idle<TerrainBuilder>("Terrain");
		scene_root()->add_child(homestead);
		sky = memnew(SkyCycle);
		sky->set_name("SkyCycle");
		scene_root()->add_child(sky);
		dressing = memnew(CabinLife);
		dressing->set_name("CabinLife");
		scene_root()->add_child(dressing);
	}

	std::vector<Vector3> animal_spots;

	Node3D *part(const char *p_path) const { return Object::cast_to<Node3D>(homestead->get_node_or_null(NodePath(p_path))); }
	Vector3 world(const Vector3 &p_local) const { return homestead->get_global_transform().xform(p_local); }
	Dictionary ray(const Vector3 &p_from, const Vector3 &p_to) {
		return homestead->get_world_3d()->get_direct_space_state()->intersect_ray(PhysicsRayQueryParameters3D::create(p_from, p_to, 1));
	}
	// The player's line-of-sight rule: a ray from 1.25 m above the feet to the reach point, on layer 1,
	// that must not stop more than 0.28 m short of it.
	bool in_sight(const Vector3 &p_feet, const Vector3 &p_target) {
		const Vector3 eye = p_feet + Vector3(0, 1.25f, 0);
		const Dictionary hit = ray(eye, p_target);
		return hit.is_empty() || Vector3(hit["position"]).distance_to(p_target) <= 0.28f;
	}
};

TEST_F(HomesteadSceneTest, StandsOnTheDiscPadWithTheCabinAtItsOrigin) {
	EXPECT_EQ(homestead->get_transform(), Transform3D(Basis(), Vector3(12, 0.35f, 8)));
	ASSERT_NE(part("Cabin"), nullptr);
	EXPECT_EQ(part("Cabin")->get_transform(), Transform3D());
	ASSERT_TRUE(sky->shelter_built);
	EXPECT_TRUE(sky->shelter_origin.is_equal_approx(Vector3(12, 0.35f, 8)));
	for (const char *name : { "Chest", "CabinDoor", "Mailbox", "ShutterFL", "ShutterFR", "ShutterL", "ShutterB", "Bed", "Wardrobe", "Well", "BerryBush" }) {
		EXPECT_NE(part(name), nullptr) << name;
	}
	// The door at the back of the entry alcove in the +z wall; the shutters over the dressing's window
	// openings, facing out, their frames on the walls' outer faces (z ±3.725, x -4.3).
	EXPECT_TRUE(part("CabinDoor")->get_position().is_equal_approx(Vector3(0, 0.02f, 3.265f)));
	EXPECT_EQ(part("CabinDoor")->get_basis(), Basis());
	struct Window {
		const char *name;
		Vector3 outward;
		Vector3 centre;
	};
	const Window windows[] = {
		{ "ShutterFL", Vector3(0, 0, 1), Vector3(-2.4f, 2.0f, 3.745f) },
		{ "ShutterFR", Vector3(0, 0, 1), Vector3(2.6f, 2.0f, 3.745f) },
		{ "ShutterL", Vector3(-1, 0, 0), Vector3(-4.32f, 2.0f, 0.3f) },
		{ "ShutterB", Vector3(0, 0, -1), Vector3(1.6f, 2.0f, -3.745f) },
	};
	for (const Window &w : windows) {
		Node3D *shutter = part(w.name);
		EXPECT_TRUE(shutter->get_basis().xform(Vector3(0, 0, 1)).is_equal_approx(w.outward)) << w.name;
		EXPECT_TRUE(shutter->get_position().is_equal_approx(w.centre)) << w.name;
	}
}

TEST_F(HomesteadSceneTest, TheCabinsWallsAndRoofsAreTheSkysShelterBoxes) {
	// Straight down from high above, every point of a shelter box meets the cabin's roof just above the
	// highest ceiling over it (the porch and the lean-to reach under the house's eaves), or just under the
	// dressing's full snow where that lies lower: the ridge board under the ridge's snow, the porch roof and
	// the lean-to tilted as their snow is, under their level boxes.
	std::vector<SceneBox> snow;
	for (MeshInstance3D *piece : dressing->roof_snow_boxes) {
		ASSERT_NE(piece, nullptr);
		snow.push_back(SceneBox::of(piece));
	}
	// The lowest bottom of the snow pieces lying over a roof whose top is at p_top, at a point of the
	// cabin's frame; far above where none lies.
	const auto snow_floor = [&](float p_x, float p_z, float p_top) {
		float bottom = 100.0f;
		for (const SceneBox &s : snow) {
			float enter = 0.0f;
			float leave = 0.0f;
			if (s.ray(world(Vector3(p_x, 20, p_z)), Vector3(0, -1, 0), enter, leave) && 20.0f - enter > p_top) {
				bottom = std::min(bottom, 20.0f - leave);
			}
		}
		return bottom;
	};
	const auto ceiling_at = [&](float p_x, float p_z) {
		float best = -100.0f;
		for (int k = 0; k < sky->shelter_count; k++) {
			const SkyCycle::ShelterBox &b = sky->shelter_boxes[k];
			if (b.min.x < p_x && p_x < b.max.x && b.min.z < p_z && p_z < b.max.z) {
				best = std::max(best, b.max.y - std::abs(p_x - b.ridge_x) * b.slope_x - std::abs(p_z - b.ridge_z) * b.slope_z);
			}
		}
		return best;
	};
	ASSERT_EQ(sky->shelter_count, 3);
	for (int i = 0; i < sky->shelter_count; i++) {
		const SkyCycle::ShelterBox &b = sky->shelter_boxes[i];
		for (float fx : { 0.1f, 0.3f, 0.5f, 0.7f, 0.9f }) {
			for (float fz : { 0.1f, 0.5f, 0.9f }) {
				const float x = b.min.x + fx * (b.max.x - b.min.x);
				const float z = b.min.z + fz * (b.max.z - b.min.z);
				const float ceiling = ceiling_at(x, z);
				const Dictionary hit = ray(world(Vector3(x, 20, z)), world(Vector3(x, -1, z)));
				ASSERT_FALSE(hit.is_empty()) << i << " " << x << " " << z;
				const float top = Vector3(hit["position"]).y - 0.35f;
				EXPECT_GE(top, std::min(ceiling, snow_floor(x, z, top)) - 0.01f) << i << " " << x << " " << z;
				EXPECT_LE(top, ceiling + 0.45f) << i << " " << x << " " << z;
				EXPECT_LE(top, snow_floor(x, z, top)) << i << " " << x << " " << z;
				EXPECT_TRUE(sky->is_sheltered(world(Vector3(x, ceiling - 0.3f, z))));
			}
		}
	}
	// Level rays from outside meet the house's walls just inside the shelter's faces, away from the
	// openings: the walls stand within the house's box, their faces under its eaves.
	struct Wall {
		Vector3 from;
		Vector3 to;
		Vector3 face;
	};
	const Wall walls[] = {
		{ Vector3(1.8f, 1.0f, 8), Vector3(1.8f, 1.0f, 0), Vector3(1.8f, 1.0f, 3.8f) },
		{ Vector3(-1.5f, 1.0f, -8), Vector3(-1.5f, 1.0f, 0), Vector3(-1.5f, 1.0f, -3.8f) },
		{ Vector3(-8, 1.0f, -2.0f), Vector3(0, 1.0f, -2.0f), Vector3(-4.4f, 1.0f, -2.0f) },
		{ Vector3(8, 1.0f, 2.0f), Vector3(0, 1.0f, 2.0f), Vector3(4.4f, 1.0f, 2.0f) },
	};
	for (const Wall &w : walls) {
		const Dictionary hit = ray(world(w.from), world(w.to));
		ASSERT_FALSE(hit.is_empty()) << w.face.x << " " << w.face.z;
		const Vector3 at = Vector3(hit["position"]);
		const float inside = (world(w.face) - at).dot((world(w.from) - world(w.to)).normalized());
		EXPECT_GE(inside, 0.0f) << w.face.x << " " << w.face.z;
		EXPECT_LE(inside, 0.1f) << w.face.x << " " << w.face.z;
	}
	// Outside the boxes nothing of the cabin stands above the ground.
	for (const Vector3 &p : { Vector3(0, 0, 6.0f), Vector3(8.0f, 0, -1.4f), Vector3(-5.0f, 0, 0), Vector3(0, 0, -4.4f) }) {
		const Dictionary hit = ray(world(p + Vector3(0, 20, 0)), world(p + Vector3(0, 0.1f, 0)));
		EXPECT_TRUE(hit.is_empty()) << p.x << " " << p.z;
	}
}

TEST_F(HomesteadSceneTest, TheLineOfSightRuleMeetsTheWalls) {
	step(1);
	const Interactable *chest = Object::cast_to<Interactable>(part("Chest"));
	const Interactable *door = Object::cast_to<Interactable>(part("CabinDoor"));
	const Interactable *bed = Object::cast_to<Interactable>(part("Bed"));
	const Interactable *wardrobe = Object::cast_to<Interactable>(part("Wardrobe"));
	struct Case {
		const Interactable *usable;
		Vector3 feet;
		bool seen;
	};
	const Case cases[] = {
		// The chest stands in the room, out of reach from outside.
		{ chest, Vector3(-0.9f, 0.02f, 0.3f), true },
		// The door from the porch in front of its alcove, from beside the alcove, and from inside.
		{ door, Vector3(0, 0.02f, 5.0f), true },
		{ door, Vector3(1.6f, 0.02f, 4.3f), true },
		{ door, Vector3(0, 0.02f, 2.0f), true },
		// The bed on the east wall, from the room and from the lean-to behind that wall.
		{ bed, Vector3(2.5f, 0.02f, -0.45f), true },
		{ bed, Vector3(4.9f, 0.02f, -0.45f), false },
		// The wardrobe on the back wall, from the room and from behind that wall.
		{ wardrobe, Vector3(-2.0f, 0.02f, -1.9f), true },
		{ wardrobe, Vector3(-2.0f, 0.02f, -4.1f), false },
	};
	for (const Case &c : cases) {
		const Vector3 feet = world(c.feet);
		ASSERT_LE(feet.distance_to(c.usable->get_interact_pos()), c.usable->get_interact_distance()) << c.feet.x << " " << c.feet.z;
		EXPECT_EQ(in_sight(feet, c.usable->get_interact_pos()), c.seen) << c.feet.x << " " << c.feet.z;
	}
}

TEST_F(HomesteadSceneTest, UsablesKeepTheirReachesApart) {
	step(1);
	std::vector<Interactable *> usables;
	TypedArray<Node> group = homestead->get_tree()->get_nodes_in_group("interactables");
	for (int64_t i = 0; i < group.size(); i++) {
		Interactable *usable = Object::cast_to<Interactable>(group[i]);
		// The hearth has its fixed place by the west wall, where the chest and the west shutter are within
		// its reach (the nearest one answers).
		if (usable && usable->get_parent() == homestead && usable->get_name() != StringName("Mailbox") && usable->get_name() != StringName("HearthFire")) {
			usables.push_back(usable);
		}
	}
	ASSERT_EQ(usables.size(), 10u);
	for (size_t i = 0; i < usables.size(); i++) {
		for (size_t j = i + 1; j < usables.size(); j++) {
			const float apart = usables[i]->get_interact_pos().distance_to(usables[j]->get_interact_pos());
			const String a = usables[i]->get_name();
			const String b = usables[j]->get_name();
			float needed = std::max(usables[i]->get_interact_distance(), usables[j]->get_interact_distance()) + 1.0f;
			// The dressing's two front windows stand on either side of the door: their places are the
			// cabin's, and the nearest answers where the player stands.
			const bool front = a == "CabinDoor" || b == "CabinDoor";
			if (front && (a == "ShutterFL" || b == "ShutterFL" || a == "ShutterFR" || b == "ShutterFR")) {
				needed = 2.6f;
			}
			EXPECT_GE(apart, needed) << String(usables[i]->get_name()).utf8().get_data() << " " << String(usables[j]->get_name()).utf8().get_data();
		}
	}
}

TEST_F(HomesteadSceneTest, TheFarmGrowsOnFreeFlatGroundAndTheAnimalSpotsStayFree) {
	GameDirector *director = memnew(GameDirector);
	director->set_name("GameDirector");
	scene_root()->add_child(director);
	step(2);
	TypedArray<Node> plots = homestead->get_tree()->get_nodes_in_group("farm_plots");
	ASSERT_EQ(plots.size(), 4);
	const Vector3 bush = part("BerryBush")->get_global_position();
	EXPECT_NEAR(bush.y, terrain->height_at(bush.x, bush.z), 0.01f);
	EXPECT_NEAR(part("Well")->get_global_position().y, terrain->height_at(part("Well")->get_global_position().x, part("Well")->get_global_position().z), 0.01f);
	EXPECT_EQ(String(director->get_farm_serial()), "0,0,0,0;0,0,0,0;0,0,0,0;0,0,0,0");
	std::vector<Vector3> taken;
	for (int64_t i = 0; i < plots.size(); i++) {
		const Vector3 p = Object::cast_to<Node3D>(plots[i])->get_global_position();
		taken.push_back(p);
		// The bed's corners stand on the ground, with nothing of the cabin above them.
		for (const Vector3 &corner : { Vector3(-0.65f, 0, -0.45f), Vector3(0.65f, 0, -0.45f), Vector3(-0.65f, 0, 0.45f), Vector3(0.65f, 0, 0.45f) }) {
			const Vector3 c = p + corner;
			EXPECT_NEAR(terrain->height_at(c.x, c.z), p.y, 0.02f) << i;
			EXPECT_TRUE(ray(c + Vector3(0, 20, 0), c + Vector3(0, 0.05f, 0)).is_empty()) << i;
		}
	}
	// The animals' spots: clear of the cabin and at least 2.5 m from every usable and plot.
	ASSERT_EQ(animal_spots.size(), 4u);
	for (int64_t i = 0; i < homestead->get_child_count(); i++) {
		if (Interactable *usable = Object::cast_to<Interactable>(homestead->get_child(i))) {
			taken.push_back(usable->get_global_position());
		}
	}
	for (const Vector3 &spot : animal_spots) {
		for (float a = 0.0f; a < 6.28f; a += 0.785f) {
			const Vector3 c = spot + Vector3(std::cos(a), 0, std::sin(a));
			EXPECT_TRUE(ray(c + Vector3(0, 20, 0), c + Vector3(0, 0.05f, 0)).is_empty()) << spot.x << " " << spot.z;
		}
		for (const Vector3 &t : taken) {
			EXPECT_GE(Vector2(spot.x - t.x, spot.z - t.z).length(), 2.5f) << spot.x << " " << spot.z << " near " << t.x << " " << t.z;
		}
	}
}

// The scattered bushes keep off the middle of the pad; the farm's beds lie clear of them.
TEST_F(HomesteadSceneTest, NoScatteredBushGrowsOnTheFarm) {
	TerrainBuilder *built = memnew(TerrainBuilder);
	built->set_name("BuiltTerrain");
	scene_root()->add_child(built);
	const Vector3 bush = part("BerryBush")->get_global_position();
	const Vector3 offsets[4] = { Vector3(6.4f, 0, 0), Vector3(7.8f, 0, 0), Vector3(6.4f, 0, 1.2f), Vector3(7.8f, 0, 1.2f) };
	ASSERT_FALSE(built->bush_volumes.empty());
	for (const Vector3 &offset : offsets) {
		const Vector3 p = bush + offset;
		for (const TerrainBuilder::BushVolume &v : built->bush_volumes) {
			// The bed's rectangle, 1.3 × 0.9 m, against the bush's circle.
			const float dx = std::max(std::abs(v.x - p.x) - 0.65f, 0.0f);
			const float dz = std::max(std::abs(v.z - p.z) - 0.45f, 0.0f);
			EXPECT_GT(std::sqrt(dx * dx + dz * dz), v.radius) << offset.x << " " << offset.z << " bush at " << v.x << " " << v.z;
		}
	}
}
