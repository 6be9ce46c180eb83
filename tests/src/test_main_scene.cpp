// The main scene as the game starts it: the cabin shaped to its dressing, the lakeside path beside it, the
// props clear of each other's reach and of the scattered world, and the sky's fog shown.

#include "interactables/interactable.h"
#include "main_scene_fixture.h"
#include "props/cabin_life.h"
#include "scene_boxes.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/cylinder_shape3d.hpp>
#include <godot_cpp/classes/environment.hpp>
#include <godot_cpp/classes/physics_direct_space_state3d.hpp>
#include <godot_cpp/classes/physics_ray_query_parameters3d.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/sphere_shape3d.hpp>
#include <godot_cpp/classes/static_body3d.hpp>
#include <godot_cpp/classes/world3d.hpp>
#include <godot_cpp/classes/world_environment.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace godot;

namespace {

std::string text(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// A usable object as the player's scan sees it once the scene runs.
struct Usable {
	std::string path;
	Interactable *node = nullptr;
	Vector3 at;
	float reach = 0.0f;
};

bool ship_part(const std::string &p_path) {
	return p_path.rfind("ShipQuest/Part", 0) == 0;
}

bool shell(const std::string &p_path) {
	return p_path.rfind("Shells/Shell", 0) == 0;
}

// Families whose places one Part's table fixes, together: the quest's ship parts and the beach's shells
// among and beside each other, and the farm's four beds at the director's offsets from their bush.
bool same_table(const Usable &p_a, const Usable &p_b) {
	const bool a_fixed = ship_part(p_a.path) || shell(p_a.path);
	const bool b_fixed = ship_part(p_b.path) || shell(p_b.path);
	const bool beds = p_a.node->is_in_group("farm_plots") && p_b.node->is_in_group("farm_plots");
	return (a_fixed && b_fixed) || beds;
}

struct NamedPair {
	const char *a;
	const char *b;
};

// Pairs whose places are fixed by their own classes and that stand nearer than the larger reach plus 1 m:
// the rowboat at its dock by a shell; the cabin's door, the dressing's window openings (and so the
// shutters over them) and the hearth at their places in the cabin, by each other and by the ship parts of
// the yard; the name board that hangs by the door and the lights strung under the porch eaves.
const NamedPair CLASS_FIXED[] = {
	{ "Rowboat", "Shells/Shell6" },
	{ "Homestead/CabinDoor", "Homestead/ShutterFL" },
	{ "Homestead/CabinDoor", "Homestead/ShutterFR" },
	{ "Homestead/ShutterL", "Homestead/HearthFire" },
	{ "Homestead/ShutterL", "ShipQuest/Part3" },
	{ "Homestead/ShutterB", "ShipQuest/Part0" },
	{ "Homestead/ShutterB", "ShipQuest/Part1" },
	{ "Homestead/ShutterB", "ShipQuest/Part4" },
	{ "Homestead/ShutterB", "ShipQuest/Part5" },
	{ "Homestead/HearthFire", "ShipQuest/Part3" },
	{ "Homestead/HearthFire", "ShipQuest/Part6" },
	{ "CabinSign", "Homestead/CabinDoor" },
	{ "CabinSign", "Homestead/ShutterFR" },
	{ "CabinSign", "PorchLights" },
	{ "PorchLights", "Homestead/CabinDoor" },
	{ "PorchLights", "Homestead/ShutterFL" },
	{ "PorchLights", "Homestead/ShutterFR" },
};

// The cabin's furniture: the room between the dressing's door, windows and hearth, with the yard's ship
// parts outside its walls, leaves no spot a full reach plus 1 m from all of them, so these stand nearer;
// each answers the player who stands at it (checked below).
const NamedPair CABIN_ROOM[] = {
	{ "Bookshelf", "Homestead/ShutterFL" },
	{ "Bookshelf", "Homestead/ShutterL" },
	{ "Bookshelf", "Homestead/HearthFire" },
	{ "Homestead/Chest", "Homestead/HearthFire" },
	{ "Homestead/Bed", "ShipQuest/Part2" },
	{ "Homestead/Wardrobe", "Homestead/HearthFire" },
	{ "Homestead/Wardrobe", "ShipQuest/Part3" },
	{ "Homestead/Wardrobe", "ShipQuest/Part4" },
	{ "Homestead/Wardrobe", "ShipQuest/Part6" },
};

template <size_t N>
bool named(const NamedPair (&p_list)[N], const std::string &p_a, const std::string &p_b) {
	for (const NamedPair &pair : p_list) {
		if ((p_a == pair.a && p_b == pair.b) || (p_a == pair.b && p_b == pair.a)) {
			return true;
		}
	}
	return false;
}

// Scene children spread over an area or roaming it, which have no footprint of a placed prop.
const std::set<std::string> SPREAD = { "SkyCycle", "ShipQuest", "Player", "Terrain", "Homestead", "StonePath", "LilyPond", "KelpField", "Shells", "SoccerField", "ParkourPoles",
	"DuckFlock", "SquirrelField", "FishSchool", "ButterflySwarm", "Bird", "Bird2", "Bird3", "OwlPerch", "HeronPond", "DockGull", "DragonflySwarm",
	"FrogPond", "Otter", "DandelionField", "LeafDrift", "SnailPatch", "Rabbit", "Hedgehog", "DeerMeadow", "Woodpecker", "DragonflyDips",
	"FloatingLanterns", "FarmAnimalKitten", "FarmAnimalPuppy", "FarmAnimalCow", "FarmAnimalSheep", "Rowboat", "Dock", "MorningGlory" };

// The horizontal bounds of the visible meshes under p_node.
bool footprint(Node *p_node, AABB &r_box) {
	std::vector<SceneBox> boxes;
	collect_scene_boxes(p_node, false, boxes);
	bool any = false;
	for (const SceneBox &b : boxes) {
		const Vector3 half(b.radius_along(Vector3(1, 0, 0)), b.radius_along(Vector3(0, 1, 0)), b.radius_along(Vector3(0, 0, 1)));
		const AABB one(b.centre - half, half * 2.0f);
		r_box = any ? r_box.merge(one) : one;
		any = true;
	}
	return any;
}

} // namespace

class MainSceneTest : public ::testing::Test {
protected:
	static inline RunningMainScene scene;
	static inline Node *main = nullptr;
	static inline Node3D *homestead = nullptr;
	static inline std::vector<SceneBox> cabin;

	static void SetUpTestSuite() {
		scene.open("MainSceneTest");
		main = scene.main;
		homestead = Object::cast_to<Node3D>(main->get_node_or_null(NodePath("Homestead")));
		collect_scene_boxes(homestead->get_node_or_null(NodePath("Cabin")), true, cabin);
	}
	static void TearDownTestSuite() {
		scene.close();
		main = nullptr;
		homestead = nullptr;
		cabin.clear();
	}

	static Vector3 world(const Vector3 &p_local) { return homestead->get_global_transform().xform(p_local); }
	static Vector3 world_direction(const Vector3 &p_local) { return homestead->get_global_transform().basis.xform(p_local).normalized(); }

	// The cabin's boxes that p_box shares more than a millimetre with.
	static std::vector<std::string> cabin_boxes_in(const SceneBox &p_box) {
		std::vector<std::string> found;
		for (const SceneBox &c : cabin) {
			if (c.overlaps(p_box, 0.001f)) {
				found.push_back(text(c.name));
			}
		}
		return found;
	}

	// How far along p_direction from p_from the ray first meets the cabin; far when it does not.
	static float cabin_ahead(const Vector3 &p_from, const Vector3 &p_direction) {
		float nearest = 1000.0f;
		for (const SceneBox &c : cabin) {
			float enter = 0.0f;
			float leave = 0.0f;
			if (c.ray(p_from, p_direction, enter, leave)) {
				nearest = std::min(nearest, enter);
			}
		}
		return nearest;
	}

	static std::vector<Usable> usables() {
		std::vector<Usable> found;
		for (Interactable *item : Interactable::get_inside_list()) {
			if (item->get_tree() == scene.tree->tree() && item->is_in_group("interactables")) {
				found.push_back({ text(String(main->get_path_to(item))), item, item->get_interact_pos(), item->get_interact_distance() });
			}
		}
		return found;
	}
};

// Nothing of the path lies in the cabin: not a stone, the sign, a lantern with its light pool and moths,
// or a puddle. The pieces on the cabin's ground are left out (stones 0 to 11, puddles 0 and 1) and the
// rest of the path stays.
TEST_F(MainSceneTest, NothingOfThePathLiesInTheCabin) {
	ASSERT_GT(cabin.size(), 50u);
	Node *path = main->get_node_or_null(NodePath("StonePath"));
	ASSERT_NE(path, nullptr);
	std::vector<SceneBox> pieces;
	collect_scene_boxes(path, false, pieces);
	ASSERT_GT(pieces.size(), 100u);
	for (const SceneBox &piece : pieces) {
		EXPECT_EQ(cabin_boxes_in(piece), std::vector<std::string>()) << text(piece.name);
	}
	EXPECT_EQ(int(path->call("get_stone_count")), 32);
	EXPECT_EQ(int(path->call("get_puddle_count")), 4);
	EXPECT_EQ(path->get_node_or_null(NodePath("Stone11")), nullptr);
	EXPECT_NE(path->get_node_or_null(NodePath("Stone12")), nullptr);
}

// Every pane of the dressing's four windows (the glow, the frost and the running rain) lies in an opening
// of its wall: in no box of the cabin, the wall round it on every side within the opening's size, open to
// the outside and to the room. The shutters hang over the same openings.
TEST_F(MainSceneTest, EveryWindowPaneLiesInAnOpeningOfItsWall) {
	for (int w = 0; w < CabinLife::WINDOW_COUNT; w++) {
		const CabinLife::CabinWindow &window = CabinLife::WINDOWS[w];
		const Vector3 out = world_direction(window.outward);
		const Vector3 along = world_direction(window.outward.cross(Vector3(0, 1, 0)));
		for (const char *kind : { "WindowGlow", "WindowFrost", "WindowRain" }) {
			const std::string name = kind + std::to_string(w);
			MeshInstance3D *pane = Object::cast_to<MeshInstance3D>(homestead->get_node_or_null(NodePath(name.c_str())));
			ASSERT_NE(pane, nullptr) << name;
			const SceneBox box = SceneBox::of(pane);
			EXPECT_EQ(cabin_boxes_in(box), std::vector<std::string>()) << name;
			for (const Vector3 &side : { along, -along, Vector3(0, 1, 0), Vector3(0, -1, 0) }) {
				EXPECT_LT(cabin_ahead(box.centre, side), 0.7f) << name << " " << side.x << " " << side.y << " " << side.z;
			}
			EXPECT_GT(cabin_ahead(box.centre, out), 0.6f) << name;
			EXPECT_GT(cabin_ahead(box.centre, -out), 0.6f) << name;
		}
	}
	const char *shutters[CabinLife::WINDOW_COUNT] = { "ShutterFL", "ShutterFR", "ShutterL", "ShutterB" };
	for (int w = 0; w < CabinLife::WINDOW_COUNT; w++) {
		const CabinLife::CabinWindow &window = CabinLife::WINDOWS[w];
		const Node3D *shutter = Object::cast_to<Node3D>(homestead->get_node_or_null(NodePath(shutters[w])));
		ASSERT_NE(shutter, nullptr);
		// The opening's centre, out in front of the pane on the wall's face.
		const Vector3 off = shutter->get_position() - window.centre;
		EXPECT_NEAR(off.cross(window.outward).length(), 0.0f, 0.01f) << shutters[w];
		EXPECT_GT(off.dot(window.outward), 0.1f) << shutters[w];
		EXPECT_TRUE(shutter->get_basis().xform(Vector3(0, 0, 1)).is_equal_approx(window.outward)) << shutters[w];
	}
}

// The dressing's roof snow, thin or at its full depth, lies on the outer face of the roof it covers: in no
// roof slab, and at full depth on the slab, which lies at most 3 cm under its bottom wherever the snow lies
// over a roof (the lean-to's and the porch's snow run on into the house's wall, which hides their ends).
// The eave icicles, at their full length, hang outside the walls, and the porch's under its roof.
TEST_F(MainSceneTest, RoofSnowLiesOnTheRoofsAndTheIciclesHangOutsideTheWalls) {
	CabinLife *dressing = Object::cast_to<CabinLife>(main->get_node_or_null(NodePath("CabinLife")));
	ASSERT_NE(dressing, nullptr);
	std::vector<SceneBox> roofs;
	for (const SceneBox &c : cabin) {
		const std::string name = text(c.name);
		if (name.rfind("Roof", 0) == 0 || name == "Ridge" || name == "PorchRoof" || name == "LeanToRoof") {
			roofs.push_back(c);
		}
	}
	ASSERT_EQ(roofs.size(), 5u);
	// The distance down to the first box of the cabin, and whether that box is a roof.
	const auto below = [&](const Vector3 &p_from, bool &r_roof) {
		float nearest = 1000.0f;
		r_roof = false;
		for (const SceneBox &c : cabin) {
			float enter = 0.0f;
			float leave = 0.0f;
			if (c.ray(p_from, Vector3(0, -1, 0), enter, leave) && enter < nearest) {
				nearest = enter;
				r_roof = std::find_if(roofs.begin(), roofs.end(), [&](const SceneBox &p_r) { return p_r.name == c.name; }) != roofs.end();
			}
		}
		return nearest;
	};
	for (int k = 0; k < CabinLife::ROOF_SNOW_COUNT; k++) {
		MeshInstance3D *piece = dressing->roof_snow_boxes[k];
		ASSERT_NE(piece, nullptr);
		const float depth = Ref<BoxMesh>(piece->get_mesh())->get_size().y;
		for (const float level : { 0.15f, 1.0f }) {
			SceneBox snow = SceneBox::of(piece);
			snow.axis[1] = snow.axis[1].normalized() * (0.5f * depth * level);
			for (const SceneBox &roof : roofs) {
				EXPECT_FALSE(roof.overlaps(snow, 0.001f)) << k << " at " << level << " in " << text(roof.name);
			}
		}
		SceneBox snow = SceneBox::of(piece);
		snow.axis[1] = snow.axis[1].normalized() * (0.5f * depth);
		bool roof = false;
		EXPECT_LT(below(snow.centre - snow.axis[1], roof), 0.03f) << k;
		EXPECT_TRUE(roof) << k;
		for (const float a : { -0.9f, 0.9f }) {
			for (const float c : { -0.9f, 0.9f }) {
				const float gap = below(snow.centre + snow.axis[0] * a + snow.axis[2] * c - snow.axis[1], roof);
				if (roof) {
					EXPECT_LT(gap, 0.03f) << k << " corner " << a << " " << c;
				}
			}
		}
	}
	ASSERT_EQ(dressing->icicles.size(), 22u);
	const Basis turn = homestead->get_global_transform().basis;
	for (size_t i = 0; i < dressing->icicles.size(); i++) {
		const Vector3 shape = dressing->icicle_shapes[i];
		const Vector3 anchor = dressing->icicle_anchors[i];
		const Ref<CylinderMesh> cone = dressing->icicles[i]->get_mesh();
		ASSERT_TRUE(cone.is_valid());
		const float top = cone->get_top_radius();
		// At full length: the girths across, the length down from its anchor.
		SceneBox icicle;
		icicle.centre = world(anchor - Vector3(0, 0.5f * shape.y, 0));
		icicle.axis[0] = turn.xform(Vector3(top * shape.x, 0, 0));
		icicle.axis[1] = turn.xform(Vector3(0, 0.5f * shape.y, 0));
		icicle.axis[2] = turn.xform(Vector3(0, 0, top * shape.z));
		// Rooted in the roof's edge, clear of every wall, plate and gable.
		for (const SceneBox &c : cabin) {
			const bool roof = std::find_if(roofs.begin(), roofs.end(), [&](const SceneBox &p_r) { return p_r.name == c.name; }) != roofs.end();
			EXPECT_TRUE(roof || !c.overlaps(icicle, 0.001f)) << i << " in " << text(c.name);
		}
		if (i < 16) {
			// Off the wall's plane: halfway down, the wall just behind the icicle and open air before it.
			const Vector3 middle = world(anchor - Vector3(0, 0.25f, 0));
			const Vector3 out = world_direction(Vector3(anchor.x < 0 ? -1.0f : 1.0f, 0, 0));
			EXPECT_GT(cabin_ahead(middle, out), 1.0f) << i;
			EXPECT_LT(cabin_ahead(middle, -out), 0.2f) << i;
		}
	}
}

TEST_F(MainSceneTest, NoScatteredBodyStandsInAPlacedPropsFootprint) {
	TerrainBuilder *terrain = Object::cast_to<TerrainBuilder>(main->get_node_or_null(NodePath("Terrain")));
	ASSERT_NE(terrain, nullptr);
	struct Body {
		Vector2 at;
		float radius;
	};
	std::vector<Body> bodies;
	for (int i = 0; i < terrain->get_child_count(); i++) {
		StaticBody3D *body = Object::cast_to<StaticBody3D>(terrain->get_child(i));
		if (body == nullptr) {
			continue;
		}
		for (int k = 0; k < body->get_child_count(); k++) {
			CollisionShape3D *shape = Object::cast_to<CollisionShape3D>(body->get_child(k));
			const Ref<CylinderShape3D> cylinder = shape ? shape->get_shape() : Ref<Shape3D>();
			const Ref<SphereShape3D> sphere = shape ? shape->get_shape() : Ref<Shape3D>();
			if (cylinder.is_valid() || sphere.is_valid()) {
				const Vector3 at = shape->get_global_position();
				bodies.push_back({ Vector2(at.x, at.z), real_t(cylinder.is_valid() ? cylinder->get_radius() : sphere->get_radius()) });
			}
		}
	}
	for (const TerrainBuilder::BushVolume &bush : terrain->bush_volumes) {
		bodies.push_back({ Vector2(bush.x, bush.z), bush.radius });
	}
	ASSERT_GT(bodies.size(), 1000u);

	std::vector<Node *> props;
	for (int i = 0; i < main->get_child_count(); i++) {
		if (Object::cast_to<Node3D>(main->get_child(i)) && !SPREAD.count(text(main->get_child(i)->get_name()))) {
			props.push_back(main->get_child(i));
		}
	}
	for (const char *own : { "Chest", "Mailbox", "Well", "BerryBush", "BirdFeeder", "Cabin" }) {
		props.push_back(homestead->get_node_or_null(NodePath(own)));
	}
	int checked = 0;
	for (Node *prop : props) {
		ASSERT_NE(prop, nullptr);
		AABB box;
		if (!footprint(prop, box)) {
			continue;
		}
		checked++;
		for (const Body &b : bodies) {
			const float dx = std::max({ box.position.x - b.at.x, 0.0f, b.at.x - box.position.x - box.size.x });
			const float dz = std::max({ box.position.z - b.at.y, 0.0f, b.at.y - box.position.z - box.size.z });
			EXPECT_GE(dx * dx + dz * dz, b.radius * b.radius) << text(String(main->get_path_to(prop))) << " has a scattered body at " << b.at.x << ", " << b.at.y;
		}
	}
	EXPECT_GT(checked, 100);
}

// Every two usable objects, hidden ship parts too, stand their reach points at least the larger reach plus
// 1 m apart, so one never takes the player's focus from another; only the pairs whose places their
// classes fix, and the cabin's furniture in its room, stand nearer. Each named pair is nearer still, so
// the lists name nothing that keeps its distance.
TEST_F(MainSceneTest, UsablesKeepTheirReachesApart) {
	const std::vector<Usable> all = usables();
	ASSERT_GT(all.size(), 100u);
	std::set<std::string> seen;
	for (size_t i = 0; i < all.size(); i++) {
		for (size_t j = i + 1; j < all.size(); j++) {
			const Usable &a = all[i];
			const Usable &b = all[j];
			const float apart = a.at.distance_to(b.at);
			const float needed = std::max(a.reach, b.reach) + 1.0f;
			const bool listed = named(CLASS_FIXED, a.path, b.path) || named(CABIN_ROOM, a.path, b.path);
			if (listed) {
				seen.insert(a.path < b.path ? a.path + " " + b.path : b.path + " " + a.path);
				EXPECT_LT(apart, needed) << a.path << " and " << b.path << " need not be named";
			} else if (!same_table(a, b)) {
				EXPECT_GE(apart, needed) << a.path << " and " << b.path;
			}
		}
	}
	EXPECT_EQ(seen.size(), std::size(CLASS_FIXED) + std::size(CABIN_ROOM));
}

// Standing before each piece of the cabin's furniture, the player's scan (the nearest usable in reach, in
// sight where it asks for that) answers with that piece, not with a window, the hearth or a ship part
// behind the wall.
TEST_F(MainSceneTest, TheCabinsFurnitureAnswersWhereThePlayerStandsAtIt) {
	const std::vector<Usable> all = usables();
	PhysicsDirectSpaceState3D *space = homestead->get_world_3d()->get_direct_space_state();
	struct Spot {
		const char *usable;
		Vector3 feet;
	};
	const Spot spots[] = {
		{ "Homestead/Chest", Vector3(0.3f, 0.02f, 0.4f) },
		{ "Homestead/Bed", Vector3(2.6f, 0.02f, -0.45f) },
		{ "Homestead/Wardrobe", Vector3(-2.0f, 0.02f, -2.0f) },
		{ "Bookshelf", Vector3(-3.0f, 0.02f, 2.35f) },
		{ "Homestead/HearthFire", Vector3(-2.0f, 0.2f, -0.6f) },
	};
	for (const Spot &spot : spots) {
		const Vector3 feet = world(spot.feet);
		const Vector3 eye = feet + Vector3(0, 1.25f, 0);
		std::string nearest;
		float best = 1e9f;
		for (const Usable &u : all) {
			const float d = feet.distance_to(u.at);
			if (d > u.reach || d >= best) {
				continue;
			}
			if (u.node->requires_line_of_sight()) {
				const Dictionary hit = space->intersect_ray(PhysicsRayQueryParameters3D::create(eye, u.at, 1));
				if (!hit.is_empty() && (u.at - eye).length() - 0.28f > (Vector3(hit["position"]) - eye).length()) {
					continue;
				}
			}
			best = d;
			nearest = u.path;
		}
		EXPECT_EQ(nearest, spot.usable);
	}
}

// The crickets sing for a player seated on the bench: their hush reaches 2.6 m about the chorus, and the
// seat lies well beyond it. The fireflies rise outside the cabin.
TEST_F(MainSceneTest, TheCricketsSingToTheBenchAndTheFirefliesRiseOutsideTheCabin) {
	const Node3D *chorus = Object::cast_to<Node3D>(main->get_node_or_null(NodePath("CricketChorus")));
	const Node3D *bench = Object::cast_to<Node3D>(main->get_node_or_null(NodePath("Bench")));
	ASSERT_NE(chorus, nullptr);
	ASSERT_NE(bench, nullptr);
	EXPECT_GT(chorus->get_global_position().distance_to(bench->get_global_position() + Vector3(0, 0.5f, 0)), 2.6f + 1.5f);
	for (const char *name : { "Fireflies", "FirefliesB", "FirefliesC" }) {
		CPUParticles3D *swarm = Object::cast_to<CPUParticles3D>(main->get_node_or_null(NodePath(name)));
		ASSERT_NE(swarm, nullptr) << name;
		SceneBox emission;
		emission.centre = swarm->get_global_position();
		const Vector3 half = swarm->get_emission_box_extents();
		emission.axis[0] = Vector3(half.x, 0, 0);
		emission.axis[1] = Vector3(0, half.y, 0);
		emission.axis[2] = Vector3(0, 0, half.z);
		EXPECT_EQ(cabin_boxes_in(emission), std::vector<std::string>()) << name;
	}
}

// The environment shows the fog the sky sets each frame: the engine's fog is off until a scene turns it on.
TEST_F(MainSceneTest, TheEnvironmentShowsTheSkysFog) {
	WorldEnvironment *environment = Object::cast_to<WorldEnvironment>(main->get_node_or_null(NodePath("WorldEnvironment")));
	ASSERT_NE(environment, nullptr);
	ASSERT_TRUE(environment->get_environment().is_valid());
	EXPECT_TRUE(environment->get_environment()->is_fog_enabled());
	EXPECT_GT(environment->get_environment()->get_fog_density(), 0.0f);
}
