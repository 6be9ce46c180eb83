// FastNoiseLite as the terrain, the vegetation scatter and the water use it: smooth simplex FBM with three
// octaves, sampled at scattered world positions.

#include <godot_cpp/classes/fast_noise_lite.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <standin/harness.hpp>

#include <benchmark/benchmark.h>

using namespace godot;

namespace {

Ref<FastNoiseLite> make_fbm_noise() {
	standin::initialize_engine();
	Ref<FastNoiseLite> noise;
	noise.instantiate();
	noise->set_seed(1337);
	noise->set_frequency(0.05f);
	noise->set_fractal_octaves(3);
	return noise;
}

void BM_FastNoiseLite3DFbm3(benchmark::State &state) {
	Ref<FastNoiseLite> noise = make_fbm_noise();
	float x = -200.0f;
	float z = -200.0f;
	for (auto _ : state) {
		benchmark::DoNotOptimize(noise->get_noise_3d(x, 2.5f, z));
		x += 1.37f;
		if (x > 200.0f) {
			x = -200.0f;
			z = z > 200.0f ? -200.0f : z + 3.1f;
		}
	}
}
BENCHMARK(BM_FastNoiseLite3DFbm3);

void BM_FastNoiseLite2DFbm3(benchmark::State &state) {
	Ref<FastNoiseLite> noise = make_fbm_noise();
	float x = -200.0f;
	float z = -200.0f;
	for (auto _ : state) {
		benchmark::DoNotOptimize(noise->get_noise_2d(x, z));
		x += 1.37f;
		if (x > 200.0f) {
			x = -200.0f;
			z = z > 200.0f ? -200.0f : z + 3.1f;
		}
	}
}
BENCHMARK(BM_FastNoiseLite2DFbm3);

} // namespace
