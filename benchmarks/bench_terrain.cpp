// The terrain's height field, evaluated millions of times at start-up and by many classes every frame,
// and the terrain node's whole READY.

#include "bench_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/node3d.hpp>
#include <standin/harness.hpp>

#include <benchmark/benchmark.h>

#include <malloc.h>

using namespace godot;

namespace {

void BM_TerrainHeightAt(benchmark::State &state) {
	bench::load_game();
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

// Bytes the allocator has handed out and not taken back (small blocks and mapped ones).
double heap_in_use_mb() {
	const struct mallinfo2 info = mallinfo2();
	return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// The whole READY; heap_mb is what the built terrain keeps (meshes, collision, layers, nodes).
void BM_TerrainReady(benchmark::State &state) {
	bench::load_game();
	double kept_mb = 0.0;
	for (auto _ : state) {
		standin::TestTree tree;
		Node3D *main = memnew(Node3D);
		tree.add(main);
		const double before = heap_in_use_mb();
		TerrainBuilder *terrain = memnew(TerrainBuilder);
		terrain->set_name("Terrain");
		main->add_child(terrain);
		kept_mb += heap_in_use_mb() - before;
		benchmark::DoNotOptimize(terrain);
	}
	state.counters["heap_mb"] = kept_mb / double(state.iterations());
}
BENCHMARK(BM_TerrainReady)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
