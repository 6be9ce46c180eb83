// A full 1280 x 720 frame of a scatter-like scene: spheres and boxes in multimeshes, about 300 000
// triangles, under a sun and a procedural sky with fog.

#include <godot_cpp/classes/base_material3d.hpp>
#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/environment.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/light3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/procedural_sky_material.hpp>
#include <godot_cpp/classes/sky.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/viewport_texture.hpp>
#include <godot_cpp/classes/world_environment.hpp>
#include <standin/harness.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

using namespace godot;

namespace {

// Builds one fixed scene and then times nothing but fetching the root viewport's picture. Each
// scatter call turns a mesh, a count and a seed into a multimesh node with its own material, and
// the caller adds that node to the tree. The seeds are constants, so runs draw the same instances
// and their times can be compared.
MultiMeshInstance3D *scatter(const Ref<Mesh> &p_mesh, int p_count, uint32_t p_seed, float p_scale) {
	Ref<MultiMesh> multimesh;
	multimesh.instantiate();
	// The transform format and colour use must be set while the instance count is still zero, as a
	// multimesh refuses to change its layout once it has instances.
	multimesh->set_transform_format(MultiMesh::TRANSFORM_3D);
	multimesh->set_use_colors(true);
	multimesh->set_mesh(p_mesh);
	multimesh->set_instance_count(p_count);
	uint32_t state = p_seed;
	auto next = [&]() {
		state = state * 1664525u + 1013904223u;
		return float(state >> 8) / float(1u << 24);
	};
	for (int i = 0; i < p_count; i++) {
		const Vector3 position((next() - 0.5f) * 200.0f, next() * 2.0f - 1.0f, -next() * 200.0f);
		// The size varies from half to one and a half times p_scale: 0.6 gives 0.3 up to 0.9.
		const float s = p_scale * (0.5f + next());
		multimesh->set_instance_transform(i, Transform3D(Basis(Vector3(0, 1, 0), next() * 6.28f).scaled(Vector3(s, s, s)), position));
		multimesh->set_instance_color(i, Color(0.3f + next() * 0.4f, 0.5f + next() * 0.4f, 0.2f, 1.0f));
	}
	Ref<StandardMaterial3D> material;
	material.instantiate();
	// Without this flag the material ignores the colours set per instance.
	material->set_flag(BaseMaterial3D::FLAG_ALBEDO_FROM_VERTEX_COLOR, true);
	MultiMeshInstance3D *instance = memnew(MultiMeshInstance3D);
	instance->set_multimesh(multimesh);
	instance->set_material_override(material);
	return instance;
}

void BM_RenderScatterFrame(benchmark::State &p_state) {
	standin::initialize_engine();
	standin::TestTree tree;
	tree.root()->set_size(Vector2i(1280, 720));

	Ref<ProceduralSkyMaterial> sky_material;
	sky_material.instantiate();
	Ref<Sky> sky;
	sky.instantiate();
	sky->set_material(sky_material);
	Ref<Environment> environment;
	environment.instantiate();
	environment->set_background(Environment::BG_SKY);
	environment->set_sky(sky);
	environment->set_fog_enabled(true);
	// Lets the fog cover the sky at a fifth of its strength, so the sky still shows behind the
	// fogged instances.
	environment->set_fog_sky_affect(0.2f);
	WorldEnvironment *world = memnew(WorldEnvironment);
	world->set_environment(environment);
	tree.add(world);
	DirectionalLight3D *sun = memnew(DirectionalLight3D);
	sun->set_rotation(Vector3(-0.8f, 0.6f, 0));
	tree.add(sun);

	Ref<SphereMesh> sphere;
	sphere.instantiate();
	sphere->set_radial_segments(16);
	sphere->set_rings(8);
	Ref<BoxMesh> box;
	box.instantiate();
	// 16 x 8 spheres have 288 triangles, boxes 12.
	tree.add(scatter(sphere, 900, 1, 0.6f));
	tree.add(scatter(box, 3000, 2, 0.8f));
	Camera3D *camera = memnew(Camera3D);
	// A camera looks along -Z by default, and the instances lie between z = 0 and z = -200, so
	// from z = 10 they are in front of it.
	camera->set_position(Vector3(0, 3, 10));
	tree.add(camera);
	camera->make_current();

	Ref<ViewportTexture> texture = tree.root()->get_texture();
	for (auto _ : p_state) {
		// The tree is not stepped in the loop, so asking for the picture is the whole of the timed
		// work.
		Ref<Image> image = texture->get_image();
		benchmark::DoNotOptimize(image.ptr());
	}
	// 900 × 288 + 3000 × 12 = 295200. The figure is not read from the scene, so it must change
	// along with the counts or the sphere's segments and rings.
	p_state.counters["triangles"] = double(900 * 288 + 3000 * 12);
}

} // namespace

// Wall-clock time also covers work done on other threads, which the main thread's CPU time would
// leave out.
BENCHMARK(BM_RenderScatterFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The one main() of mirkel_benchmarks; the other benchmark files only register their cases.
