// The vegetation scatter: the largest share of the terrain's READY (over a million candidate draws and
// about half a million instances), and the chunked layer builder that its biggest categories go through.

#include "bench_support.h"
#include "kit/random.h"
#include "world/instance_layers.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <standin/harness.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>

using namespace godot;

namespace {

double elapsed_ms(std::chrono::steady_clock::time_point p_since) {
	return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - p_since).count();
}

// Only scatter_vegetation is timed; the build steps before it run with the clock paused. The counters
// give the rest of the READY and the scatter's share of the whole.
void BM_ScatterVegetation(benchmark::State &state) {
	bench::load_game();
	double before_ms = 0.0;
	double scatter_ms = 0.0;
	for (auto _ : state) {
		state.PauseTiming();
		auto tree = std::make_unique<standin::TestTree>();
		Node3D *main = memnew(Node3D);
		tree->add(main);
		// In the editor the terrain's READY builds nothing, so the steps can be run one by one here.
		standin::set_editor_hint(true);
		TerrainBuilder *terrain = memnew(TerrainBuilder);
		terrain->set_name("Terrain");
		main->add_child(terrain);
		standin::set_editor_hint(false);
		auto start = std::chrono::steady_clock::now();
		terrain->build_terrain();
		terrain->build_lake_surface();
		terrain->build_stream_and_waterfall();
		terrain->build_stream_bridge();
		before_ms += elapsed_ms(start);
		state.ResumeTiming();

		start = std::chrono::steady_clock::now();
		terrain->scatter_vegetation();
		scatter_ms += elapsed_ms(start);
		benchmark::DoNotOptimize(terrain->get_child_count());

		state.PauseTiming();
		tree.reset();
		state.ResumeTiming();
	}
	const double runs = double(state.iterations());
	state.counters["other_build_ms"] = before_ms / runs;
	state.counters["scatter_share"] = scatter_ms / (scatter_ms + before_ms);
}
BENCHMARK(BM_ScatterVegetation)->Unit(benchmark::kMillisecond)->Iterations(3);

// A tuft-sized category (90,000 instances over the whole scatter square) cut into 80 m cells.
void BM_ChunkedInstanceLayer(benchmark::State &state) {
	bench::load_game();
	InstanceBatch batch;
	std::mt19937 rng(1337);
	for (int i = 0; i < 90000; i++) {
		const float z = rand_range(rng, -192.64f, 192.64f);
		const float x = rand_range(rng, -192.64f, 192.64f);
		add_instance_tilted(batch, Vector3(x, 0.0f, z), Color(0.1f, 0.45f, 0.08f, 1.0f), float(i) * 0.001f, 0.05f, 1.0f);
	}
	Ref<BoxMesh> mesh;
	mesh.instantiate();
	for (auto _ : state) {
		Node3D *parent = memnew(Node3D);
		add_chunked_instance_layer(parent, "GrassTufts", mesh, batch, false);
		benchmark::DoNotOptimize(parent->get_child_count());
		state.PauseTiming();
		memdelete(parent);
		state.ResumeTiming();
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(batch.size()));
}
BENCHMARK(BM_ChunkedInstanceLayer)->Unit(benchmark::kMillisecond);

} // namespace
