// The physics the game leans on: the terrain's trimesh (320 × 320 cells, about 200 000 triangles) built
// into a shape, the player's move_and_slide over it, and a thousand rays against it.

#include <godot_cpp/classes/capsule_shape3d.hpp>
#include <godot_cpp/classes/character_body3d.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/concave_polygon_shape3d.hpp>
#include <godot_cpp/classes/physics_direct_space_state3d.hpp>
#include <godot_cpp/classes/physics_ray_query_parameters3d.hpp>
#include <godot_cpp/classes/static_body3d.hpp>
#include <godot_cpp/classes/world3d.hpp>
#include <standin/harness.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace godot;

namespace {

// Samples one height function into a triangle list and measures what the physics engine does with
// it. The shape case uses the list alone, with no tree. The walk and ray cases each construct a
// Terrain before their timing loop, so building the ground stays out of their figures. The same
// height function also gives the walker its starting height, so ground and player agree on where
// the surface is.
constexpr int CELLS = 320;
constexpr float CELL = 1.0f;

float terrain_height(float p_x, float p_z) {
	return 2.0f * std::sin(p_x * 0.05f) * std::cos(p_z * 0.04f) + 0.4f * std::sin(p_x * 0.31f + p_z * 0.17f);
}

// Lists three vertices per triangle and two triangles per cell, centred on the origin. With 320
// cells of size 1 the square runs from -160 to 160 on both axes and has 320 × 320 × 6 = 614400
// vertices, or 204800 triangles.
PackedVector3Array terrain_faces() {
	PackedVector3Array faces;
	faces.resize(int64_t(CELLS) * CELLS * 6);
	int64_t k = 0;
	const float origin = -0.5f * CELLS * CELL;
	for (int i = 0; i < CELLS; i++) {
		for (int j = 0; j < CELLS; j++) {
			const float xa = origin + i * CELL, xb = xa + CELL, za = origin + j * CELL, zb = za + CELL;
			const Vector3 p00(xa, terrain_height(xa, za), za), p10(xb, terrain_height(xb, za), za);
			const Vector3 p01(xa, terrain_height(xa, zb), zb), p11(xb, terrain_height(xb, zb), zb);
			// Both triangles share the p10 to p01 diagonal and run round in the same direction, so
			// the surface faces one way throughout.
			faces.set(k++, p00);
			faces.set(k++, p10);
			faces.set(k++, p01);
			faces.set(k++, p10);
			faces.set(k++, p11);
			faces.set(k++, p01);
		}
	}
	return faces;
}

struct Terrain {
	std::unique_ptr<standin::TestTree> tree;
	StaticBody3D *ground = nullptr;

	Terrain() {
		standin::initialize_engine();
		tree = std::make_unique<standin::TestTree>();
		Ref<ConcavePolygonShape3D> shape;
		shape.instantiate();
		shape->set_faces(terrain_faces());
		ground = memnew(StaticBody3D);
		CollisionShape3D *cs = memnew(CollisionShape3D);
		cs->set_shape(shape);
		ground->add_child(cs);
		tree->add(ground);
		// One frame with a physics tick runs before a benchmark touches the ground.
		tree->step(1);
	}
};

void BM_TrimeshShapeBuild(benchmark::State &state) {
	standin::initialize_engine();
	const PackedVector3Array faces = terrain_faces();
	for (auto _ : state) {
		Ref<ConcavePolygonShape3D> shape;
		shape.instantiate();
		shape->set_faces(faces);
		// Asking for the shape inside the loop keeps its construction in the timed work, whichever
		// of the two calls does it.
		benchmark::DoNotOptimize(shape->_standin_get_bt_shape());
	}
	state.counters["triangles"] = double(faces.size() / 3);
}
BENCHMARK(BM_TrimeshShapeBuild)->Unit(benchmark::kMillisecond);

// One physics tick of the player walking across the terrain under gravity.
void BM_MoveAndSlideOnTerrain(benchmark::State &state) {
	Terrain terrain;
	CharacterBody3D *body = memnew(CharacterBody3D);
	body->set_floor_max_angle(0.95f);
	body->set_floor_snap_length(0.35f);
	Ref<CapsuleShape3D> capsule;
	capsule.instantiate();
	capsule->set_radius(0.35f);
	capsule->set_height(1.8f);
	CollisionShape3D *cs = memnew(CollisionShape3D);
	cs->set_shape(capsule);
	// Lifts the capsule by half its height, so the body's origin is at its feet and can be placed
	// by ground height.
	cs->set_position(Vector3(0, 0.9f, 0));
	body->add_child(cs);
	body->set_position(Vector3(-100, terrain_height(-100, 0) + 0.5f, 0));
	terrain.tree->add(body);
	float angle = 0;
	for (auto _ : state) {
		angle += 0.01f;
		Vector3 v(5.0f * std::cos(angle * 0.2f), body->get_velocity().y, 5.0f * std::sin(angle * 0.2f));
		// is_on_floor answers for the previous move_and_slide. In the air each pass adds 0.5 of
		// downward speed; on the floor the fall speed starts again from zero.
		v.y = body->is_on_floor() ? 0.0f : v.y - 0.5f;
		body->set_velocity(v);
		body->move_and_slide();
		// The ground ends at 160, so the walker goes back to the middle while it still has 20
		// units of ground ahead.
		if (std::fabs(body->get_global_position().x) > 140 || std::fabs(body->get_global_position().z) > 140) {
			body->set_global_position(Vector3(0, terrain_height(0, 0) + 0.5f, 0));
		}
	}
}
BENCHMARK(BM_MoveAndSlideOnTerrain)->Unit(benchmark::kMicrosecond);

// A thousand downward rays spread over the terrain, as one batch.
void BM_ThousandRays(benchmark::State &state) {
	Terrain terrain;
	PhysicsDirectSpaceState3D *space = terrain.tree->root()->get_world_3d()->get_direct_space_state();
	std::vector<Ref<PhysicsRayQueryParameters3D>> rays;
	uint32_t seed = 12345;
	// A fixed seed gives the same rays in each run. The top 24 bits fit a float exactly, so the
	// result is at least 0 and below 1.
	auto next = [&]() {
		seed = seed * 1664525u + 1013904223u;
		return float(seed >> 8) / float(1u << 24);
	};
	for (int i = 0; i < 1000; i++) {
		// Stays within 150 of the centre, inside the ground's 160. Heights stay within 2.4 of
		// zero, so a ray from 50 down to -50 crosses the surface.
		const float x = (next() - 0.5f) * 300.0f, z = (next() - 0.5f) * 300.0f;
		rays.push_back(PhysicsRayQueryParameters3D::create(Vector3(x, 50, z), Vector3(x, -50, z)));
	}
	int64_t hits = 0;
	for (auto _ : state) {
		for (const Ref<PhysicsRayQueryParameters3D> &r : rays) {
			hits += space->intersect_ray(r).is_empty() ? 0 : 1;
		}
	}
	benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_ThousandRays)->Unit(benchmark::kMillisecond);

} // namespace
