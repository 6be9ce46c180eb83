// The terrain's height field, evaluated millions of times at start-up and by many classes every frame,
// and the terrain node's whole READY.

#include "world/terrain_builder.h"

#include <godot_cpp/classes/node3d.hpp>
#include <standin/harness.hpp>

#include <benchmark/benchmark.h>

using namespace godot;

namespace {

void load_game() {
	static bool loaded = false;
	if (!loaded) {
		loaded = true;
		standin::initialize_engine();
		standin::load_game_extension(MIRKEL_GAME_DIR);
		standin::set_res_root(MIRKEL_GAME_DIR);
	}
}

void BM_TerrainHeightAt(benchmark::State &state) {
	load_game();
	TerrainBuilder *terrain = memnew(TerrainBuilder);
	float x = -220.0f;
	float z = -220.0f;
	for (auto _ : state) {
		benchmark::DoNotOptimize(terrain->height_at(x, z));
		x += 1.37f;
		if (x > 220.0f) {
			x = -220.0f;
			z = z > 220.0f ? -220.0f : z + 3.1f;
		}
	}
	memdelete(terrain);
}
BENCHMARK(BM_TerrainHeightAt);

void BM_TerrainReady(benchmark::State &state) {
	load_game();
	for (auto _ : state) {
		standin::TestTree tree;
		Node3D *main = memnew(Node3D);
		tree.add(main);
		TerrainBuilder *terrain = memnew(TerrainBuilder);
		terrain->set_name("Terrain");
		main->add_child(terrain);
		benchmark::DoNotOptimize(terrain);
	}
}
BENCHMARK(BM_TerrainReady)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
