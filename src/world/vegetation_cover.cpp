/*
 * Builds the meshes and materials of the small ground plants and fills each layer's instance
 * batch, mostly by drawing a random point, testing it against height, slope, paths and clearings,
 * and dropping it or adding an instance. Many sections share main_rng, so changing how many draws
 * one takes, or their order, moves what later ones place. Leaves and mushrooms read
 * tree_positions, which must be filled beforehand. place_grass leaves worker threads writing into
 * the carpet batch, so finish_carpet has to run before anything else uses that batch.
 */
#include "world/vegetation_scatter.h"

#include "kit/collision.h"
#include "kit/mesh.h"
#include "kit/parallel_for.h"
#include "kit/random.h"
#include "world/grass_meshes.h"
#include "world/scatter_materials.h"
#include "world/scatter_picks.h"
#include "world/terrain_blend.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/base_material3d.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/variant/basis.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/transform3d.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace godot {

using namespace scatter_picks;

namespace {

// White albedo lets the vertex colour through unchanged. The emission colour belongs to the
// material and not to the instance, so one energy multiplier lights every mushroom part using it.
Ref<StandardMaterial3D> vegetation_cover_make_glow_material(const Color &p_emission) {
	Ref<StandardMaterial3D> material;
	material.instantiate();
	material->set_albedo(Color(1.0f, 1.0f, 1.0f, 1.0f));
	material->set_flag(BaseMaterial3D::FLAG_ALBEDO_FROM_VERTEX_COLOR, true);
	material->set_roughness(1.0f);
	material->set_feature(BaseMaterial3D::FEATURE_EMISSION, true);
	material->set_emission(p_emission);
	// Dark by day; the terrain's per-frame update raises the glow at night.
	material->set_emission_energy_multiplier(0.0f);
	return material;
}

// Returns null without a loader or when the resource is no shader, and the callers then fall back
// to a vertex colour material.
Ref<Shader> load_lily_shader() {
	ResourceLoader *loader = ResourceLoader::get_singleton();
	if (loader == nullptr) {
		return Ref<Shader>();
	}
	Ref<Resource> resource = loader->load("res://assets/lily.gdshader", "", ResourceLoader::CACHE_MODE_REUSE);
	return Ref<Shader>(Object::cast_to<Shader>(resource.ptr()));
}

// The entry refers to the same material as the mesh, so a parameter set through the list shows on
// all instances of that mesh.
void register_snow(TerrainBuilder &r_terrain, const Ref<ShaderMaterial> &p_material, float p_start, float p_end, bool p_drive_alpha) {
	TerrainBuilder::SnowBlendEntry entry;
	entry.material = p_material;
	entry.snow_start = p_start;
	entry.snow_end = p_end;
	entry.drive_alpha = p_drive_alpha;
	r_terrain.snow_blend_materials.push_back(entry);
}

// The wind material of a grass mesh, textured with blades and bent by trampling.
void setup_grass_material(TerrainBuilder &r_terrain, const Ref<Mesh> &p_mesh, float p_span, float p_strength, const Ref<ImageTexture> &p_blades, bool p_shade_bottom) {
	Ref<ShaderMaterial> wind = apply_wind_material(p_mesh, 0.0f, p_span, p_strength);
	// Without a wind material the mesh keeps what it has and joins neither list.
	if (wind.is_null()) {
		return;
	}
	wind->set_shader_parameter("blade_tex", p_blades);
	wind->set_shader_parameter("use_blade_tex", true);
	wind->set_shader_parameter("normal_up", true);
	if (p_shade_bottom) {
		wind->set_shader_parameter("bottom_shade", 0.92f);
	}
	// Only the three grass meshes come through here and react to trampling; the reeds register for
	// snow alone.
	r_terrain.trample_materials.push_back(wind);
	register_snow(r_terrain, wind, 0.02f, 0.30f, false);
}

// One carpet blade from its eight draws, in the order taken: the offset along x and z, the colour's
// blue, green and red jitter, the scale, the tilt and the yaw. It takes every draw whatever its place.
void make_carpet_blade(const TerrainBuilder &p_terrain, const float *p_units, Transform3D &r_transform, Color &r_color) {
	// The rectangle's centre and half size are Vector2, so their y is the world's z.
	const float cx = p_terrain.flat_rect_center.x;
	const float cz = p_terrain.flat_rect_center.y;
	const float hx = p_terrain.flat_rect_half.x;
	const float hz = p_terrain.flat_rect_half.y;
	// Maps a draw from 0 ... 1 to -hx ... hx: with hx = 20, a draw of 0.75 lands at 10.
	const float ox = 2.0f * hx * p_units[0] - hx;
	const float oz = 2.0f * hz * p_units[1] - hz;

	// Mowing stripes 3 m wide along x.
	const int stripe = static_cast<int>(std::floor((ox + hx) / 3.0f));
	// ox + hx is not negative, so the stripe number is not either and the remainder is 0 or 1. A
	// blade 4 m from the low edge is in stripe 1 and gets the lighter green.
	Color color = stripe % 2 == 0 ? Color(0.10f, 0.30f, 0.07f, 1.0f) : Color(0.14f, 0.36f, 0.09f, 1.0f);
	color.b += 0.02f * p_units[2] - 0.01f;
	color.g += 0.04f * p_units[3] - 0.02f;
	color.r += 0.03f * p_units[4] - 0.015f;

	// Folding the offsets onto one quadrant lets each test below stand for both ends and both
	// sides of the pitch.
	const float aox = std::fabs(ox);
	const float aoz = std::fabs(oz);
	const float radial = std::sqrt(ox * ox + oz * oz);
	// A blade within 0.16 of a line counts as painted. In order: the end lines, the side lines,
	// the halfway line, the circle of radius 4.5 and the centre spot.
	bool marked = std::fabs(aox - hx) < 0.16f || std::fabs(aoz - hz) < 0.16f || aox < 0.16f ||
			std::fabs(radial - 4.5f) < 0.16f || radial < 0.28f;
	const float from_end = hx - aox;
	// The box at each end: 5.5 deep and 5 to either side of the middle. The limits 5.66 and 5.16
	// add the line's half width, so the lines meet in full corners.
	if (from_end >= 0.0f && from_end <= 5.66f) {
		if (std::fabs(aoz - 5.0f) < 0.16f || (std::fabs(from_end - 5.5f) < 0.16f && aoz <= 5.16f)) {
			marked = true;
		}
	}
	// Paint replaces the stripe colour with its jitter, though those draws were still taken.
	r_color = marked ? Color(0.96f, 0.98f, 0.98f, 1.0f) : color;

	const float scale = 0.85f + 0.25f * p_units[5];
	const float tilt = 0.24f * p_units[6] - 0.12f;
	const float yaw = 6.2831f * p_units[7];
	const float x = cx + ox;
	const float z = cz + oz;
	r_transform = tilted_instance_transform(Vector3(x, p_terrain.height_at(x, z) - 0.01f, z), yaw, tilt, scale);
}

// One tuft attempt as the section's draws from its first one decide it: the draws it takes (two when the
// ground is closed, three when the patch or a clearance turns it down, seven for a tuft) and the tuft.
struct TuftAttempt {
	uint8_t draws = 0; // 0 until decided
	bool placed = false;
	Transform3D transform;
	Color color;
};

// p_units must hold seven readable draws, even if fewer end up used. Each return leaves draws at
// two or more, so a walk stepping by it always moves on.
TuftAttempt decide_tuft(const TerrainBuilder &p_terrain, const float *p_units, float p_bound) {
	TuftAttempt attempt;
	attempt.draws = 2;
	const Vector2 p = uniform_point(p_units[0], p_units[1], p_bound);
	const float x = p.x;
	const float z = p.y;
	if (p_terrain.is_in_flat_rect(x, z)) {
		return attempt;
	}
	const float h = p_terrain.height_at(x, z);
	if (h < p_terrain.water_level + 0.18f || p_terrain.slope_at(x, z) > 1.1f) {
		return attempt;
	}
	attempt.draws = 3;
	// Patchy cover: the noise leaves bare ground between the clumps.
	const float patch = TerrainBuilder::value_noise(0.14f * x + 21.0f, 0.14f * z + 11.0f);
	// The third draw shifts the threshold by up to 0.14 either way, which frays the clumps' edges.
	// A patch value of 0.3 with a draw of 0.1 gives 0.188 and stays bare; with a draw of 0.5 it
	// gives 0.3 and passes.
	if (patch + 0.28f * p_units[2] - 0.14f < 0.26f) {
		return attempt;
	}
	if (distance(x, z, p_terrain.disc_pad_center) < 8.5f || p_terrain.distance_to_path(x, z) < 1.0f || p_terrain.is_near_bridge(x, z)) {
		return attempt;
	}
	const float m = TerrainBuilder::value_noise(0.045f * x + 3.3f, 0.045f * z - 8.8f);
	// One noise makes whole areas taller or shorter and the draw varies the single tuft: m = 0.5
	// and a draw of 0.5 give 1.15 · 1.125 · 0.95 = 1.23.
	const float scale = 1.15f * (0.75f + 0.75f * m) * (0.6f + 0.7f * p_units[3]);
	const float c = TerrainBuilder::value_noise(0.33f * x + 7.7f, 0.33f * z + 3.1f);
	// The jitter of up to 0.09 can push the noise outside 0 ... 1, hence the clamp.
	const float tint = terrain_blend::clampf(c + 0.18f * p_units[4] - 0.09f, 0.0f, 1.0f);
	attempt.color = Color(0.08f + 0.06f * tint, 0.42f + 0.10f * tint, 0.06f + 0.04f * tint, 1.0f);
	const float tilt = 0.3f * p_units[5] - 0.15f;
	const float yaw = 6.2831f * p_units[6];
	attempt.draws = 7;
	attempt.placed = true;
	attempt.transform = tilted_instance_transform(Vector3(x, h - 0.01f, z), yaw, tilt, scale);
	return attempt;
}

// The tuft attempts, decided ahead of the section's loop. Which draw starts an attempt depends on the
// draws the attempts before it took, so each region of coming draws is cut into spans walked in
// parallel, every span from its own first draw as if an attempt started there: within a few attempts a
// walk lands on a draw where the true sequence starts one too, and from there they agree. The loop takes
// the attempts in order and decides on the spot the few no walk reached. An attempt depends only on its
// draws, so it is the same wherever it was decided.
class TuftAttempts {
	// Has to be a multiple of SPAN, or the rest of the region would belong to no span; here it
	// makes 16 spans.
	static constexpr size_t REGION = 1 << 16;
	static constexpr size_t SPAN = 4096;
	// The run-up a span takes before its first slot. It must not exceed SPAN, and its length
	// affects speed only, since a start that no walk reached is decided later in at().
	static constexpr size_t LEAD = 512;
	// An attempt reads its first draw and the six after it.
	static constexpr size_t READS = 7;

	// Held by reference and read from several threads, so the terrain must outlive this object and
	// stay unchanged while attempts are decided.
	const TerrainBuilder &_terrain;
	// A copy that runs ahead of the section's generator; the original stays put until advance.
	std::mt19937 _ahead;
	float _bound;
	// Draws and attempts from offset _base on; offsets count the section's draws from its first.
	size_t _base = 0;
	std::vector<float> _units;
	std::vector<TuftAttempt> _attempts;
	// The generator as it stood _mark draws in, no further than an attempt in use: the section's own
	// generator is moved on from there rather than through every draw from its first.
	std::mt19937 _marked;
	size_t _mark = 0;

	// Walks the region of draws from p_from, where an attempt starts; nothing before it is read again.
	void walk_region(size_t p_from) {
		while (_base + _units.size() < p_from) {
			_units.push_back(rand_unit(_ahead));
		}
		// The generator's state belongs to p_from only when exactly that many draws have been
		// made. Otherwise the older mark stays, from which advance can still count on.
		if (_base + _units.size() == p_from) {
			_marked = _ahead;
			_mark = p_from;
		}
		// Draws from p_from on are kept, because _ahead has already passed them and could not
		// produce them again.
		_units.erase(_units.begin(), _units.begin() + std::ptrdiff_t(p_from - _base));
		_base = p_from;
		// Six draws beyond the region let an attempt starting in its last slot still read all
		// seven.
		while (_units.size() < REGION + READS - 1) {
			_units.push_back(rand_unit(_ahead));
		}
		_attempts.resize(REGION);
		parallel_for(int(REGION / SPAN), [this](int p_span) {
			const size_t begin = size_t(p_span) * SPAN;
			const size_t end = begin + SPAN;
			for (size_t k = begin; k < end; k++) {
				// The slots still hold the previous region's attempts. Each worker clears its own
				// span only, so no two threads write the same slot.
				_attempts[k].draws = 0;
			}
			// Span 0 starts at p_from, a true start. The others begin early, span 1 at 3584
			// instead of 4096, to fall in step with the true sequence first.
			size_t k = p_span == 0 ? begin : begin - LEAD;
			// Nothing is stored during the run-up, as those slots belong to the span before. The
			// walk may step past begin by a few draws.
			while (k < begin) {
				k += decide_tuft(_terrain, &_units[k], _bound).draws;
			}
			// Slots stepped over keep draws at 0, which marks them as undecided.
			for (; k < end; k += _attempts[k].draws) {
				_attempts[k] = decide_tuft(_terrain, &_units[k], _bound);
			}
		});
	}

public:
	TuftAttempts(const TerrainBuilder &p_terrain, const std::mt19937 &p_rng, float p_bound)
			: _terrain(p_terrain), _ahead(p_rng), _bound(p_bound), _marked(p_rng) {}

	// The attempt whose first draw is at p_offset.
	const TuftAttempt &at(size_t p_offset) {
		// Offsets must not go backwards: one below _base would wrap around in the subtraction
		// below. The first call finds no attempts and walks the first region. The returned
		// reference is good until a later call walks another region.
		if (p_offset >= _base + _attempts.size()) {
			walk_region(p_offset);
		}
		TuftAttempt &attempt = _attempts[p_offset - _base];
		// The parallel walk passed over this start, so it is decided here from the same draws and
		// with the same result.
		if (attempt.draws == 0) {
			attempt = decide_tuft(_terrain, &_units[p_offset - _base], _bound);
		}
		return attempt;
	}

	// Moves r_rng, the generator the attempts were copied from, on by the p_used draws the attempts in
	// use took.
	void advance(std::mt19937 &r_rng, size_t p_used) const {
		// Correct only while rand_unit takes exactly one output of the generator per call. p_used
		// cannot be below _mark when it is the end of the attempts taken.
		r_rng = _marked;
		r_rng.discard(p_used - _mark);
	}
};

} // namespace

void VegetationScatter::make_cover_resources() {
	TerrainBuilder &t = *terrain;
	cover.wide_blade_texture = make_blade_texture(WIDE_BLADE_COUNT, WIDE_BLADE_WIDTH);
	cover.fine_blade_texture = make_blade_texture(FINE_BLADE_COUNT, FINE_BLADE_WIDTH);

	Ref<ArrayMesh> tufts = build_grass_tuft_mesh();
	// Tufts and tall grass share the wide blade texture, while the carpet has the fine one. The
	// tufts alone are shaded towards the bottom.
	setup_grass_material(t, tufts, 0.28f, 0.04f, cover.wide_blade_texture, true);
	layer("GrassTufts").mesh = tufts;

	Ref<ArrayMesh> carpet = build_carpet_blade_mesh();
	setup_grass_material(t, carpet, 0.34f, 0.035f, cover.fine_blade_texture, false);
	layer("GrassCarpet").mesh = carpet;

	Ref<ArrayMesh> tall = build_tall_grass_mesh();
	setup_grass_material(t, tall, 1.75f, 0.09f, cover.wide_blade_texture, false);
	layer("TallGrass").mesh = tall;

	Ref<CylinderMesh> reeds = make_cylinder_mesh(0.012f, 0.03f, 1.0f, 5, 1);
	// The reed cylinder is one unit high and centred on its origin, so its foot is at -0.5, and
	// that is where the wind's range begins.
	Ref<ShaderMaterial> reed_wind = make_wind_material(-0.5f, 1.0f, 0.06f);
	if (reed_wind.is_valid()) {
		reeds->set_material(reed_wind);
		register_snow(t, reed_wind, 0.02f, 0.30f, false);
	} else {
		reeds->set_material(make_plain_vertex_color_material());
	}
	layer("Reeds").mesh = reeds;

	Ref<ArrayMesh> pad = build_lily_pad_mesh();
	Ref<Shader> pad_shader = load_lily_shader();
	if (pad_shader.is_valid()) {
		Ref<ShaderMaterial> material;
		material.instantiate();
		material->set_shader(pad_shader);
		pad->surface_set_material(0, material);
	} else {
		pad->surface_set_material(0, make_vertex_color_material(Color(0.0f, 0.0f, 0.0f, 1.0f)));
	}
	layer("LilyPads").mesh = pad;

	Ref<ArrayMesh> lotus = build_lotus_mesh();
	// The lotus gets a material of its own on the same cached shader, so its extra bobbing and
	// emission do not reach the pads.
	Ref<Shader> lotus_shader = load_lily_shader();
	if (lotus_shader.is_valid()) {
		Ref<ShaderMaterial> material;
		material.instantiate();
		material->set_shader(lotus_shader);
		material->set_shader_parameter("bob_extra", 0.065f);
		material->set_shader_parameter("emission", Vector3(0.12f, 0.05f, 0.08f));
		lotus->surface_set_material(0, material);
	} else {
		lotus->surface_set_material(0, make_vertex_color_material(Color(0.12f, 0.05f, 0.08f, 1.0f)));
	}
	layer("LotusFlowers").mesh = lotus;

	Ref<SphereMesh> flowers = make_sphere_mesh(0.05f, 0.08f, 6, 3);
	flowers->set_material(make_vertex_color_material(Color(0.08f, 0.08f, 0.06f, 1.0f)));
	layer("Flowers").mesh = flowers;

	Ref<CylinderMesh> leaves = make_cylinder_mesh(0.055f, 0.055f, 0.012f, 5, 1);
	leaves->set_material(make_plain_vertex_color_material());
	layer("FallenLeaves").mesh = leaves;

	Ref<CylinderMesh> logs = make_cylinder_mesh(0.17f, 0.22f, 3.0f, 7, 1);
	logs->set_material(make_plain_vertex_color_material());
	layer("FallenLogs").mesh = logs;

	Ref<CylinderMesh> stems = make_cylinder_mesh(0.022f, 0.032f, 0.14f, 6, 1);
	stems->set_material(make_plain_vertex_color_material());
	layer("MushroomStems").mesh = stems;

	Ref<SphereMesh> caps = make_sphere_mesh(0.1f, 0.09f, 8, 4);
	// The terrain keeps the cap and spot materials so that their glow can be changed after the
	// meshes are built.
	t.mushroom_cap_material = vegetation_cover_make_glow_material(Color(0.72f, 0.2f, 0.1f, 1.0f));
	caps->set_material(t.mushroom_cap_material);
	layer("MushroomCaps").mesh = caps;

	Ref<SphereMesh> spots = make_sphere_mesh(0.018f, 0.018f, 5, 2);
	t.mushroom_spot_material = vegetation_cover_make_glow_material(Color(0.55f, 0.6f, 0.52f, 1.0f));
	spots->set_material(t.mushroom_spot_material);
	layer("MushroomSpots").mesh = spots;

	Ref<SphereMesh> snow = make_sphere_mesh(0.075f, 0.055f, 7, 3);
	Ref<ShaderMaterial> snow_wind = make_wind_material(0.0f, 0.2f, 0.0f);
	if (snow_wind.is_valid()) {
		// The snow on the mushrooms starts fully transparent. It is the one material registered
		// with p_drive_alpha set, so its alpha is meant to follow the snow too.
		snow_wind->set_shader_parameter("snow_amount", 0.0f);
		snow_wind->set_shader_parameter("alpha", 0.0f);
		snow->set_material(snow_wind);
		register_snow(t, snow_wind, 0.08f, 0.35f, true);
	} else {
		snow->set_material(make_plain_vertex_color_material());
	}
	layer("ShroomSnow").mesh = snow;
}

void VegetationScatter::place_grass() {
	TerrainBuilder &t = *terrain;

	// The pitch carpet has its own generator, so the rest of the world does not depend on its size. No
	// blade is rejected, so all its draws come first, taken on a thread of their own (which also makes
	// room in the batch) while the tufts are placed; the blades are then made on the workers while the
	// later sections run, and taken by finish_carpet.
	const size_t carpet_cap = size_t(std::max(0, std::min(t.grass_carpet_max, 1100000)));
	// Must match the number of draws make_carpet_blade reads, or neighbouring blades would share
	// or skip draws.
	constexpr size_t CARPET_DRAWS = 8;
	InstanceBatch &carpet = layer("GrassCarpet").batch;
	const size_t first = carpet.size();
	std::vector<float> &carpet_units = cover.carpet_units;
	// Until the join below, this thread owns the carpet batch and carpet_units; touching either
	// from here would be a race. The references stay valid because the join happens in this same
	// method.
	std::thread carpet_draws([carpet_cap, first, &carpet, &carpet_units]() {
		std::mt19937 pitch_rng(771002);
		carpet_units.resize(carpet_cap * CARPET_DRAWS);
		for (float &unit : carpet_units) {
			unit = rand_unit(pitch_rng);
		}
		carpet.transforms.resize(first + carpet_cap);
		carpet.colors.resize(first + carpet_cap);
	});

	const float bound = scatter_bound(t.terrain_size);
	constexpr size_t TUFT_CAP = 90000;
	InstanceBatch &tufts = layer("GrassTufts").batch;
	tufts.transforms.reserve(TUFT_CAP);
	tufts.colors.reserve(TUFT_CAP);
	TuftAttempts attempts(t, main_rng, bound);
	size_t used = 0;
	// Two limits: the wanted count, and a cap on attempts that ends the loop when too little
	// ground is open.
	for (int attempt = 0; attempt < 2000000 && tufts.size() < TUFT_CAP; attempt++) {
		const TuftAttempt &tuft = attempts.at(used);
		// The offset of the next attempt's first draw. Attempts taking 2, 3 and 7 draws start at
		// 0, 2 and 5, and the next one at 12.
		used += tuft.draws;
		if (tuft.placed) {
			add_instance_transform(tufts, tuft.transform, tuft.color);
		}
	}

	// The join has to come before the data pointers are taken, since the thread's resizes can move
	// the storage.
	carpet_draws.join();
	// Each blade is made straight into its place in the batch, which nothing else touches until then.
	const TerrainBuilder *ground = &t;
	const float *units = carpet_units.data();
	Transform3D *transforms = carpet.transforms.data() + first;
	Color *colors = carpet.colors.data() + first;
	// Blade i reads draws 8i to 8i + 7 and writes slot i alone, so the workers need no locks and
	// their order does not matter. The raw pointers break if the batch or the draws are resized
	// before finish_carpet.
	cover.carpet_blades.start(int64_t(carpet_cap), 4096, [ground, units, transforms, colors](int64_t p_begin, int64_t p_end) {
		for (int64_t i = p_begin; i < p_end; i++) {
			make_carpet_blade(*ground, units + size_t(i) * CARPET_DRAWS, transforms[i], colors[i]);
		}
	});

	// The attempts drew from a copy of the generator: advance it by the draws they took.
	attempts.advance(main_rng, used);
}

void VegetationScatter::finish_carpet() {
	// The workers read carpet_units, so their result has to be taken before the draws go.
	// Assigning an empty vector gives the memory back where clear would keep it: up to 1100000 · 8
	// floats, about 35 MB.
	cover.carpet_blades.take();
	cover.carpet_units = std::vector<float>();
}

void VegetationScatter::place_water_plants_and_flowers() {
	TerrainBuilder &t = *terrain;
	const float water = t.water_level;
	const float bound = scatter_bound(t.terrain_size);

	static const LobeRule REED_RULE = { { 0.88f, 0.88f, 0.88f }, { 0.16f, 0.16f, 0.16f }, 0.85f, 0.19f, 18.0f, 13.0f };
	InstanceBatch &reeds = layer("Reeds").batch;
	for (int attempt = 0; attempt < 3000 && reeds.size() < 420; attempt++) {
		const Vector2 p = lobe_pick(main_rng, REED_RULE);
		const float x = p.x;
		const float z = p.y;
		if (t.is_near_bridge(x, z)) {
			continue;
		}
		// Standing in water 0.02 to 0.9 m deep.
		const float h = t.height_at(x, z);
		// The lower bound is a fixed height and the upper one follows the water level. The depth
		// range above holds for a water level of -0.55, so a change of level needs this number
		// changed too.
		if (h < -1.45f || h > water - 0.02f) {
			continue;
		}
		const float s = 0.7f + 0.6f * rand_unit(main_rng);
		const float g = 0.42f + 0.1f * rand_unit(main_rng);
		const float r = 0.34f + 0.1f * rand_unit(main_rng);
		const float tilt = 0.12f * rand_unit(main_rng) - 0.06f;
		const float yaw = 6.2831f * rand_unit(main_rng);
		// Half the reed's height is 0.5 · s, so raising the origin by 0.42 · s plants the foot
		// 0.08 · s in the ground.
		add_instance_tilted(reeds, Vector3(x, h + 0.42f * s, z), Color(r, g, 0.2f, 1.0f), yaw, tilt, s);
	}

	// Reseeding makes the tall grass independent of how many draws earlier sections took.
	section_rng.seed(770311);
	InstanceBatch &tall = layer("TallGrass").batch;
	static const Vector2 MEADOWS[2] = { Vector2(-20.0f, -6.0f), Vector2(36.0f, 16.0f) };
	for (const Vector2 &meadow : MEADOWS) {
		// Counted per meadow, so each can reach 300; the batch's size would count both together.
		int placed = 0;
		for (int attempt = 0; attempt < 4000 && placed < 300; attempt++) {
			const float z = meadow.y + 9.0f * rand_unit(section_rng) - 4.5f;
			const float x = meadow.x + 9.0f * rand_unit(section_rng) - 4.5f;
			const float h = t.height_at(x, z);
			if (h < water + 0.25f || t.slope_at(x, z) > 0.5f || t.distance_to_path(x, z) < 2.0f || t.is_near_bridge(x, z)) {
				continue;
			}
			if (distance(x, z, t.disc_pad_center) < 12.0f || distance(x, z, t.spawn_pad_center) < 5.0f) {
				continue;
			}
			const float s = 0.85f + 0.4f * rand_unit(section_rng);
			const float n = TerrainBuilder::value_noise(0.5f * x, 0.5f * z);
			Color color(0.26f + 0.12f * n, 0.40f + 0.10f * n, 0.15f + 0.07f * n, 1.0f);
			// The draw is taken for every plant, and about one in eight turns straw coloured.
			if (rand_unit(section_rng) < 0.12f) {
				color = Color(0.55f, 0.5f, 0.24f, 1.0f);
			}
			const float tilt = 0.2f * rand_unit(section_rng) - 0.1f;
			const float yaw = 6.2831f * rand_unit(section_rng);
			add_instance_tilted(tall, Vector3(x, h - 0.02f, z), color, yaw, tilt, s);
			placed++;
		}
	}

	static const LobeRule PAD_RULE = { { 0.12f, 0.15f, 0.15f }, { 0.7f, 0.65f, 0.67f }, 0.15f, 0.7f, 15.0f, 11.0f };
	InstanceBatch &pads = layer("LilyPads").batch;
	for (int attempt = 0; attempt < 1200 && pads.size() < 120; attempt++) {
		const Vector2 p = lobe_pick(main_rng, PAD_RULE);
		const float x = p.x;
		const float z = p.y;
		// Only in water at least 0.65 m deep.
		if (t.is_near_bridge(x, z) || t.height_at(x, z) > -1.2f) {
			continue;
		}
		const float s = 0.85f + 0.6f * rand_unit(main_rng);
		const float g = 0.42f + 0.12f * rand_unit(main_rng);
		const float r = 0.2f + 0.1f * rand_unit(main_rng);
		// About a third of the pads curl up at one edge.
		float tilt = 0.0f;
		float lift = 0.0f;
		// The curl draws from water_rng, so whether a pad curls does not shift main_rng and what
		// is placed after it.
		if (rand_unit(water_rng) < 0.34f) {
			const float a = 0.18f + 0.28f * rand_unit(water_rng);
			tilt = rand_unit(water_rng) < 0.5f ? -a : a;
			// The lift makes up for the edge that the tilt pushes down. For a = 0.3 at scale 1, an
			// edge 0.52 out dips by 0.52 · sin 0.3 = 0.154 and the lift is 0.156.
			lift = 0.09f + 0.22f * a;
		}
		const float yaw = 6.2831f * rand_unit(main_rng);
		add_instance_tilted(pads, Vector3(x, water + 0.06f + lift, z), Color(r, g, 0.2f, 1.0f), yaw, tilt, s);

		// The collider stays level even under a curled pad. It is 0.12 thick and centred 0.02
		// above the water, so its top is 0.08 above it.
		add_static_body(terrain, Transform3D(Basis(), Vector3(x, water + 0.02f, z)), cylinder_shape(0.52f * s, 0.12f));
	}

	InstanceBatch &lotus = layer("LotusFlowers").batch;
	const Color white(1.0f, 1.0f, 1.0f, 1.0f);
	static const Vector2 FIXED_LOTUS[8] = {
		Vector2(-4.5f, 30.5f),
		Vector2(-7.5f, 21.5f),
		Vector2(-16.0f, 58.0f),
		Vector2(-10.0f, 74.0f),
		Vector2(12.0f, 52.0f),
		Vector2(20.0f, 64.0f),
		Vector2(-14.0f, 12.0f),
		Vector2(-18.0f, 3.0f),
	};
	// These are placed without any test of depth or bridge, and their count goes towards the limit
	// below, leaving room for at most 38 random ones.
	for (const Vector2 &spot : FIXED_LOTUS) {
		const float s = 1.05f + 0.3f * rand_unit(main_rng);
		const float yaw = 6.2831f * rand_unit(main_rng);
		add_instance(lotus, Vector3(spot.x, water + 0.065f, spot.y), white, yaw, s);
	}
	static const LobeRule LOTUS_RULE = { { 0.1f, 0.12f, 0.12f }, { 0.62f, 0.58f, 0.6f }, 0.12f, 0.66f, 15.0f, 11.0f };
	for (int attempt = 0; attempt < 900 && lotus.size() < 46; attempt++) {
		const Vector2 p = lobe_pick(water_rng, LOTUS_RULE);
		const float x = p.x;
		const float z = p.y;
		if (t.is_near_bridge(x, z) || t.height_at(x, z) > -0.95f) {
			continue;
		}
		const float s = 0.95f + 0.45f * rand_unit(water_rng);
		const float yaw = 6.2831f * rand_unit(water_rng);
		add_instance(lotus, Vector3(x, water + 0.065f, z), white, yaw, s);
	}

	InstanceBatch &flowers = layer("Flowers").batch;
	for (int attempt = 0; attempt < 4500 && flowers.size() < 1400; attempt++) {
		const Vector2 p = uniform_pick(main_rng, bound);
		const float x = p.x;
		const float z = p.y;
		if (t.is_in_flat_rect(x, z)) {
			continue;
		}
		const float h = t.height_at(x, z);
		if (h < water + 0.3f || t.slope_at(x, z) > 0.7f || distance(x, z, t.disc_pad_center) < 8.5f || t.distance_to_path(x, z) < 1.2f || t.is_near_bridge(x, z)) {
			continue;
		}
		// The whole part of k picks one of four colours with equal chance.
		const float k = 4.0f * rand_unit(main_rng);
		Color color;
		if (k < 1.0f) {
			color = Color(0.96f, 0.96f, 0.92f, 1.0f);
		} else if (k < 2.0f) {
			color = Color(0.98f, 0.85f, 0.30f, 1.0f);
		} else if (k < 3.0f) {
			color = Color(0.95f, 0.62f, 0.70f, 1.0f);
		} else {
			color = Color(0.62f, 0.76f, 0.95f, 1.0f);
		}
		const float s = 0.8f + 0.5f * rand_unit(main_rng);
		add_instance(flowers, Vector3(x, h + 0.09f, z), color, 0.0f, s);
	}
}

// The first three sections draw from main_rng in turn, so their order is part of the result. The
// dandelions reseed a generator of their own.
void VegetationScatter::place_forest_floor() {
	place_fallen_leaves();
	place_fallen_logs();
	place_mushroom_clusters();
	place_dandelions();
}

void VegetationScatter::place_fallen_leaves() {
	TerrainBuilder &t = *terrain;
	const float water = t.water_level;
	InstanceBatch &leaves = layer("FallenLeaves").batch;
	for (const Vector2 &tree : tree_positions) {
		// Checked between trees only, so the last tree can carry the total a little past 2100.
		if (leaves.size() >= 2100) {
			break;
		}
		// Four to eight leaves: the product stays below 5, so its floor is at most 4. A leaf
		// turned down below is not tried again, so trees by the water get fewer.
		const int count = 4 + static_cast<int>(std::floor(4.9f * rand_unit(main_rng)));
		for (int i = 0; i < count; i++) {
			const float a = 6.2831f * rand_unit(main_rng);
			// An even spread in distance, not in area, makes the leaves denser near the trunk.
			const float d = 0.3f + 1.5f * rand_unit(main_rng);
			const float x = tree.x + d * std::cos(a);
			const float z = tree.y + d * std::sin(a);
			const float h = t.height_at(x, z);
			if (h < water + 0.2f || t.slope_at(x, z) > 0.8f) {
				continue;
			}
			const float k = 4.0f * rand_unit(main_rng);
			const float jitter = 0.08f * rand_unit(main_rng) - 0.04f;
			Color color;
			if (k < 1.0f) {
				color = Color(0.86f, 0.45f, 0.12f, 1.0f);
			} else if (k < 2.0f) {
				color = Color(0.9f, 0.7f, 0.2f, 1.0f);
			} else if (k < 3.0f) {
				color = Color(0.62f, 0.26f, 0.14f, 1.0f);
			} else {
				color = Color(0.48f, 0.34f, 0.18f, 1.0f);
			}
			// Red and green move together, which changes the brightness of the leaf more than its
			// hue.
			color.r += jitter;
			color.g += jitter;
			const float s = 0.7f + 0.6f * rand_unit(main_rng);
			const float yaw = 6.2831f * rand_unit(main_rng);
			add_instance(leaves, Vector3(x, h + 0.02f, z), color, yaw, s);
		}
	}
}

void VegetationScatter::place_fallen_logs() {
	TerrainBuilder &t = *terrain;
	const float water = t.water_level;
	const float bound = scatter_bound(t.terrain_size);
	InstanceBatch &logs = layer("FallenLogs").batch;
	cover.log_centres.clear();
	for (int attempt = 0; attempt < 2400 && logs.size() < 34; attempt++) {
		const Vector2 p = uniform_pick(main_rng, bound);
		const float x = p.x;
		const float z = p.y;
		if (t.is_in_flat_rect(x, z) || t.slope_at(x, z) > 0.45f) {
			continue;
		}
		if (t.height_at(x, z) < water + 0.3f || t.distance_to_path(x, z) < 1.8f || t.is_near_bridge(x, z)) {
			continue;
		}
		if (distance(x, z, t.disc_pad_center) < 12.0f || distance(x, z, t.spawn_pad_center) < 5.0f) {
			continue;
		}
		const float a = 6.2831f * rand_unit(main_rng);
		const float s = 0.75f + 0.5f * rand_unit(main_rng);
		// The log lies along (cos a, -sin a); both ends must rest on ground of nearly one height.
		const float reach = 1.5f * s;
		const float h1 = t.height_at(x + reach * std::cos(a), z - reach * std::sin(a));
		const float h2 = t.height_at(x - reach * std::cos(a), z + reach * std::sin(a));
		// Beyond this difference a level log would hang in the air at one end or be buried at the
		// other.
		if (std::fabs(h2 - h1) > 0.5f) {
			continue;
		}
		bool crowded = false;
		// Compares with each log placed so far, which stays cheap with at most 33 of them.
		for (const Vector2 &other : cover.log_centres) {
			if (distance(x, z, other) < 7.0f) {
				crowded = true;
				break;
			}
		}
		if (crowded) {
			continue;
		}
		const float u = rand_unit(main_rng);
		Color color;
		if (u < 0.5f) {
			color = Color(0.46f, 0.37f, 0.26f, 1.0f);
		} else if (u < 0.85f) {
			color = Color(0.47f, 0.45f, 0.34f, 1.0f);
		} else {
			color = Color(0.40f, 0.44f, 0.30f, 1.0f);
		}
		// Close to a quarter turn of 1.57, which tips the upright cylinder over; the spread keeps
		// logs from lying too evenly.
		const float lay = 1.42f + 0.24f * rand_unit(main_rng);
		// The height is the mean of the two ends and not that of the centre, so a bump or dip in
		// the middle does not lift or sink the log.
		const Vector3 origin(x, (h1 + h2) / 2.0f + 0.1f * s, z);
		add_instance_tilted(logs, origin, color, a, lay, s);
		cover.log_centres.push_back(Vector2(x, z));

		// The body takes the log's origin, angles and scale. Its one radius of 0.2 stands between
		// the mesh's 0.17 and 0.22, and it is slightly shorter, 2.9 against 3.
		add_static_body(terrain, Transform3D(Basis::from_euler(Vector3(lay, a, lay)), origin), cylinder_shape(0.2f * s, 2.9f * s));
	}
}

// Clusters stand near trees, so without trees there are none.
void VegetationScatter::place_mushroom_clusters() {
	TerrainBuilder &t = *terrain;
	const float water = t.water_level;
	if (tree_positions.empty()) {
		return;
	}
	const float tree_count = static_cast<float>(tree_positions.size());
	int clusters = 0;
	for (int attempt = 0; attempt < 1600 && clusters < 45; attempt++) {
		const float pick = (tree_count - 0.001f) * rand_unit(main_rng);
		// The minimum guards against rounding: should the product round up to the tree count, the
		// index would be one past the end. With 3 trees, a draw of 0.5 gives 1.4995 and so tree 1.
		const size_t index = std::min(static_cast<size_t>(pick), tree_positions.size() - 1);
		const Vector2 &tree = tree_positions[index];
		const float angle = 6.2831f * rand_unit(main_rng);
		const float reach = 0.9f + 1.3f * rand_unit(main_rng);
		const float cx = tree.x + reach * std::cos(angle);
		const float cz = tree.y + reach * std::sin(angle);
		if (distance(cx, cz, t.disc_pad_center) < 9.0f || distance(cx, cz, t.spawn_pad_center) < 3.0f) {
			continue;
		}
		if (t.distance_to_path(cx, cz) < 1.2f || t.is_near_bridge(cx, cz)) {
			continue;
		}
		const float hc = t.height_at(cx, cz);
		if (hc < water + 0.25f || t.slope_at(cx, cz) > 0.6f) {
			continue;
		}
		// Counted before its mushrooms are tried, so a cluster whose mushrooms are all turned down
		// still uses up a place.
		clusters++;
		place_mushroom_cluster(cx, cz, hc);
	}
}

// Places three to seven mushrooms around the centre, each on its own ground height; p_ground
// serves the motes alone. Each mushroom that passes adds one stem, one cap and one snow cover at
// the same x, z, yaw and scale, so the parts stay together.
void VegetationScatter::place_mushroom_cluster(float p_cx, float p_cz, float p_ground) {
	TerrainBuilder &t = *terrain;
	const float water = t.water_level;
	InstanceBatch &stems = layer("MushroomStems").batch;
	InstanceBatch &caps = layer("MushroomCaps").batch;
	InstanceBatch &spots = layer("MushroomSpots").batch;
	InstanceBatch &snow = layer("ShroomSnow").batch;
	const int mushrooms = 3 + static_cast<int>(std::floor(4.9f * rand_unit(main_rng)));
	for (int i = 0; i < mushrooms; i++) {
		// A random reach scales both offsets, which gathers the mushrooms towards the centre.
		const float rho = 0.9f * rand_unit(main_rng);
		const float z = p_cz + (2.0f * rand_unit(main_rng) - 1.0f) * rho;
		const float x = p_cx + (2.0f * rand_unit(main_rng) - 1.0f) * rho;
		const float h = t.height_at(x, z);
		if (h < water + 0.25f || t.slope_at(x, z) > 0.7f || t.distance_to_path(x, z) < 0.9f) {
			continue;
		}
		const float s = 0.7f + 0.65f * rand_unit(main_rng);
		const float yaw = 6.2831f * rand_unit(main_rng);

		Color stem;
		// One statement per channel fixes the order of the draws. As arguments of a single
		// constructor call they could be evaluated in any order, and the world would differ
		// between compilers.
		stem.b = 0.69f + 0.03f * rand_unit(main_rng);
		stem.g = 0.81f + 0.03f * rand_unit(main_rng);
		stem.r = 0.84f + 0.08f * rand_unit(main_rng);
		stem.a = 1.0f;
		const float tilt = 0.2f * rand_unit(main_rng) - 0.1f;
		// The stem is 0.14 high and centred on its origin, so 0.07 · s puts its foot on the
		// ground.
		add_instance_tilted(stems, Vector3(x, h + 0.07f * s, z), stem, yaw, tilt, s);

		Color cap;
		cap.a = 1.0f;
		// Six in ten are red with pale spots; the rest are plain brown and take fewer draws.
		if (rand_unit(main_rng) < 0.6f) {
			cap.b = 0.12f + 0.03f * rand_unit(main_rng);
			cap.g = 0.16f + 0.05f * rand_unit(main_rng);
			cap.r = 0.72f + 0.06f * rand_unit(main_rng);
			add_instance(caps, Vector3(x, h + 0.15f * s, z), cap, yaw, s);
			const int spot_count = 3 + static_cast<int>(std::floor(2.9f * rand_unit(main_rng)));
			for (int j = 0; j < spot_count; j++) {
				const float spot_angle = 6.2831f * rand_unit(main_rng);
				const float q = 0.075f * rand_unit(main_rng);
				// Spots sit on the dome of the cap: lower towards its rim.
				const float qr = q / 0.1f;
				// The cap is 0.1 in radius and 0.045 high above its middle. A spot at q = 0.06 has
				// qr = 0.6, w = 0.64 and a height of 0.045 · 0.8 + 0.14 = 0.176. The 0.14 is 0.01
				// below the cap's centre, which beds the spots into the surface.
				const float w = std::max(0.0f, 1.0f - qr * qr);
				const Vector3 spot_origin(x + std::cos(spot_angle) * q * s, h + (0.045f * std::sqrt(w) + 0.14f) * s, z + std::sin(spot_angle) * q * s);
				const float spot_scale = (0.8f + 0.4f * rand_unit(main_rng)) * s;
				add_instance(spots, spot_origin, Color(0.94f, 0.93f, 0.90f, 1.0f), 0.0f, spot_scale);
			}
		} else {
			cap.b = 0.30f + 0.05f * rand_unit(main_rng);
			cap.g = 0.44f + 0.07f * rand_unit(main_rng);
			cap.r = 0.57f + 0.09f * rand_unit(main_rng);
			add_instance(caps, Vector3(x, h + 0.15f * s, z), cap, yaw, s);
		}
		add_instance(snow, Vector3(x, h + 0.17f * s, z), Color(0.95f, 0.96f, 1.0f, 1.0f), yaw, s);
		// Despite the name these are the cap centres, one per mushroom, and not the pale spots on
		// the caps.
		t.mushroom_spots.push_back(Vector3(x, h + 0.15f * s, z));
	}

	// Drawn even when no mushroom of the cluster found a place, so main_rng moves on by the same
	// amount here either way.
	if (rand_unit(main_rng) < 0.4f) {
		CPUParticles3D *motes = make_glow_motes(Vector3(p_cx, p_ground + 0.3f, p_cz));
		if (motes != nullptr) {
			t.mushroom_motes.push_back(motes);
		}
	}
}

void VegetationScatter::place_dandelions() {
	TerrainBuilder &t = *terrain;
	const float water = t.water_level;
	const float bound = scatter_bound(t.terrain_size);

	Ref<CylinderMesh> dandelion_stems;
	dandelion_stems.instantiate();
	dandelion_stems->set_top_radius(0.006f);
	dandelion_stems->set_bottom_radius(0.008f);
	dandelion_stems->set_height(0.22f);
	dandelion_stems->set_radial_segments(5);
	dandelion_stems->set_material(make_plain_vertex_color_material());
	layer("DandelionStems").mesh = dandelion_stems;
	Ref<SphereMesh> dandelion_heads = make_sphere_mesh(0.065f, 0.09f, 8, 5);
	dandelion_heads->set_material(make_plain_vertex_color_material());
	layer("Dandelions").mesh = dandelion_heads;

	// A fixed seed of its own keeps the dandelions the same whatever the sections before them
	// drew.
	section_rng.seed(550913);
	InstanceBatch &dandelion_stem_batch = layer("DandelionStems").batch;
	InstanceBatch &heads = layer("Dandelions").batch;
	// Stems and heads are added in pairs, so counting the stems limits both.
	for (int attempt = 0; attempt < 16000 && dandelion_stem_batch.size() < 1400; attempt++) {
		const Vector2 p = uniform_pick(section_rng, bound);
		const float x = p.x;
		const float z = p.y;
		if (t.is_in_flat_rect(x, z)) {
			continue;
		}
		const float h = t.height_at(x, z);
		if (h < water + 0.18f || t.slope_at(x, z) > 1.1f || distance(x, z, t.disc_pad_center) < 8.5f || t.distance_to_path(x, z) < 1.0f || t.is_near_bridge(x, z)) {
			continue;
		}
		const float s = 0.8f + 0.55f * rand_unit(section_rng);
		// The stem is 0.22 high, so an origin at 0.1 · s leaves its foot 0.01 · s in the ground.
		add_instance(dandelion_stem_batch, Vector3(x, h + 0.1f * s, z), Color(0.3f, 0.5f, 0.18f, 1.0f), 0.0f, s);
		const Color head(0.98f, 0.84f + 0.06f * rand_unit(section_rng), 0.18f, 1.0f);
		const float yaw = 6.2831f * rand_unit(section_rng);
		add_instance(heads, Vector3(x, h + 0.26f * s, z), head, yaw, s);
	}
}

} // namespace godot
