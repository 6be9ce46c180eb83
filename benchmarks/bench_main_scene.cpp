// The whole main scene as the host runs it: the start-up until every node is ready, a steady frame of
// the running game, and a picture of the whole world at the game's window size with the memory it takes.

#include "bench_support.h"

#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/viewport_texture.hpp>
#include <godot_cpp/classes/window.hpp>
#include <standin/harness.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace godot;

namespace {

// A fresh user:// folder per run, so no saved state carries over between runs.
void use_fresh_user_dir() {
	char pattern[] = "/tmp/mirkel_bench_XXXXXX";
	const char *dir = mkdtemp(pattern);
	standin::set_user_root(dir ? dir : "/tmp");
}

// The main scene inside a tree of the game's window size, as the host builds it.
struct MainScene {
	std::unique_ptr<standin::TestTree> tree;

	MainScene() {
		bench::load_game();
		use_fresh_user_dir();
		tree = std::make_unique<standin::TestTree>();
		tree->root()->set_size(Vector2i(1280, 720));
		Ref<PackedScene> packed = ResourceLoader::get_singleton()->load("res://main.tscn");
		Node *scene = packed->instantiate();
		tree->tree()->set_current_scene(scene);
		tree->add(scene);
	}
};

// Resident and peak resident memory of the process, in MiB, from /proc.
double proc_status_mb(const char *p_field) {
	std::ifstream status("/proc/self/status");
	std::string line;
	const std::string field = std::string(p_field) + ":";
	while (std::getline(status, line)) {
		if (line.compare(0, field.size(), field) == 0) {
			return std::strtod(line.c_str() + field.size(), nullptr) / 1024.0;
		}
	}
	return 0.0;
}

// Starts a new peak: the kernel sets the peak resident size back to the current one.
void reset_peak_memory() {
	FILE *file = std::fopen("/proc/self/clear_refs", "w");
	if (file) {
		std::fputs("5", file);
		std::fclose(file);
	}
}

// Runs one timed job and raises r_peak to the most memory it took above what the process held before,
// with the measuring itself left out of the time.
template <class F>
void timed_with_peak(benchmark::State &p_state, double &r_peak, const F &p_job) {
	p_state.PauseTiming();
	const double before = proc_status_mb("VmRSS");
	reset_peak_memory();
	p_state.ResumeTiming();
	p_job();
	p_state.PauseTiming();
	r_peak = std::max(r_peak, proc_status_mb("VmHWM") - before);
	p_state.ResumeTiming();
}

double median(std::vector<double> p_values) {
	if (p_values.empty()) {
		return 0.0;
	}
	std::sort(p_values.begin(), p_values.end());
	return p_values[p_values.size() / 2];
}

// Loading the main scene until every node is ready (the terrain's READY is most of it).
void BM_MainSceneReady(benchmark::State &p_state) {
	bench::load_game();
	for (auto _ : p_state) {
		MainScene scene;
		benchmark::DoNotOptimize(scene.tree->tree()->get_node_count());
		p_state.PauseTiming();
		scene.tree.reset();
		p_state.ResumeTiming();
	}
}
BENCHMARK(BM_MainSceneReady)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One frame of the running game through the host's loop, after two seconds of warm-up; median_ms is
// the median frame, the time column the mean.
void BM_MainSceneFrame(benchmark::State &p_state) {
	MainScene scene;
	scene.tree->step(120);
	std::vector<double> frames;
	for (auto _ : p_state) {
		const auto start = std::chrono::steady_clock::now();
		scene.tree->step(1);
		frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
	}
	p_state.counters["median_ms"] = median(frames);
	p_state.counters["nodes"] = double(scene.tree->tree()->get_node_count());
}
BENCHMARK(BM_MainSceneFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// A camera high over the south-west corner that sees the whole map.
void look_over_the_world(MainScene &r_scene) {
	Camera3D *camera = memnew(Camera3D);
	camera->set_name("BenchCamera");
	camera->set_far(1000.0f);
	r_scene.tree->root()->add_child(camera);
	camera->look_at_from_position(Vector3(-170.0f, 140.0f, 230.0f), Vector3(10.0f, 0.0f, -10.0f), Vector3(0, 1, 0));
	camera->make_current();
}

// The picture of the whole world at 1280 × 720; peak_mb is the most memory the picture takes above the
// scene's own at any moment.
void BM_RenderWholeWorld(benchmark::State &p_state) {
	MainScene scene;
	scene.tree->step(1);
	look_over_the_world(scene);
	Ref<ViewportTexture> texture = scene.tree->root()->get_texture();
	double peak = 0.0;
	for (auto _ : p_state) {
		timed_with_peak(p_state, peak, [&]() {
			Ref<Image> image = texture->get_image();
			benchmark::DoNotOptimize(image.ptr());
		});
	}
	p_state.counters["peak_mb"] = peak;
}
BENCHMARK(BM_RenderWholeWorld)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The same picture at midnight under a clear sky: the night's lights, the lanterns, the moon and the
// star dome with its constellations and galaxy.
void BM_RenderWholeWorldAtNight(benchmark::State &p_state) {
	MainScene scene;
	Node *sky = scene.tree->tree()->get_current_scene()->get_node_or_null(NodePath("SkyCycle"));
	if (sky) {
		sky->set("day_length", 1.0e7);
		sky->call("set_weather", 0);
		sky->call("set_cloud", 0.0);
		sky->set("time_of_day", 0.0);
	}
	scene.tree->step(2);
	look_over_the_world(scene);
	Ref<ViewportTexture> texture = scene.tree->root()->get_texture();
	for (auto _ : p_state) {
		Ref<Image> image = texture->get_image();
		benchmark::DoNotOptimize(image.ptr());
	}
}
BENCHMARK(BM_RenderWholeWorldAtNight)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The same picture encoded as the host's screenshot file.
void BM_WorldScreenshotPng(benchmark::State &p_state) {
	MainScene scene;
	scene.tree->step(1);
	look_over_the_world(scene);
	Ref<Image> image = scene.tree->root()->get_texture()->get_image();
	double peak = 0.0;
	size_t bytes = 0;
	for (auto _ : p_state) {
		timed_with_peak(p_state, peak, [&]() {
			bytes = size_t(image->save_png_to_buffer().size());
		});
	}
	p_state.counters["peak_mb"] = peak;
	p_state.counters["png_kb"] = double(bytes) / 1024.0;
}
BENCHMARK(BM_WorldScreenshotPng)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
