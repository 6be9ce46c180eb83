#pragma once

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include "kit/background_job.h"
#include "kit/node_ref.h"
#include "world/mushroom_spots.h"
#include "world/terrain_noise.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace godot {

class CPUParticles3D;
class IceSurface;
class SkyCycle;
class StaticBody3D;

// The whole landscape: a closed-form height field shaped by fixed landmarks, and the height and water
// questions nearly every other class asks. Lays out everything in world coordinates, so it must stand
// at the origin without rotation or scale.
class TerrainBuilder : public Node3D {
	GDCLASS(TerrainBuilder, Node3D)

public:
	struct BushVolume {
		float x = 0.0f;
		float base_y = 0.0f;
		float z = 0.0f;
		float radius = 0.0f;
		float height = 0.0f;
	};

	// A vegetation material whose snow cover eases in between two sky snow amounts.
	struct SnowBlendEntry {
		Ref<ShaderMaterial> material;
		float snow_start = 0.0f;
		float snow_end = 1.0f;
		bool drive_alpha = false;
	};

	// Smoothed grass pressure of one walker, kept for the life of the terrain.
	struct TrampleState {
		Vector3 last_position;
		float energy = 0.0f;
		float weight = 1.0f;
	};

	struct StreamSample {
		float distance = 0.0f;
		float along = 0.0f;
		float surface = 0.0f;
	};

	struct RiverSample {
		float distance = 0.0f;
		float along = 0.0f;
	};

	// The side of the square of ground, centred on the origin; beyond it there is nothing to stand on.
	static constexpr float TERRAIN_SIZE = 448.0f;
	float terrain_size = TERRAIN_SIZE;
	int grid_resolution = 320;
	float water_level = -0.55f;
	Vector2 lake_center = Vector2(-6.0f, 26.0f);
	float lake_radius = 44.0f;
	Vector2 spawn_pad_center = Vector2(0.0f, -28.0f);
	Vector2 flat_rect_center = Vector2(60.0f, -40.0f);
	Vector2 flat_rect_half = Vector2(24.0f, 15.0f);
	float flat_rect_height = 0.1f;
	int grass_carpet_max = 400000;
	float bridge_west_x = -21.0f;
	float bridge_east_x = 9.0f;
	float bridge_landing_height = -0.26f;
	Vector2 disc_pad_center = Vector2(12.0f, 8.0f);
	float disc_pad_height = 0.35f;
	mutable NodeRef<SkyCycle> sky_cycle;
	Ref<StandardMaterial3D> mushroom_cap_material;
	Ref<StandardMaterial3D> mushroom_spot_material;
	std::vector<CPUParticles3D *> mushroom_motes;
	Ref<ShaderMaterial> terrain_material;
	Ref<ShaderMaterial> lake_material;
	Ref<ShaderMaterial> stream_water_material;
	StaticBody3D *stream_ice_body = nullptr;
	mutable NodeRef<IceSurface> ice_surface;
	std::vector<SnowBlendEntry> snow_blend_materials;
	std::vector<Ref<ShaderMaterial>> sun_dir_materials;
	std::vector<Ref<ShaderMaterial>> trample_materials;
	// Keyed by the walker's instance id, so a freed node's address reused by another never inherits it.
	std::map<uint64_t, TrampleState> trample_states;
	std::vector<BushVolume> bush_volumes;
	MushroomSpots mushroom_spots;
	// The lake's shore map, SHORE_MAP_WIDTH × SHORE_MAP_HEIGHT depths row by row, made on the workers from
	// start_shore_depth until build_lake_surface takes it (the rows after the depths, so they go first).
	static constexpr int SHORE_MAP_WIDTH = 512;
	static constexpr int SHORE_MAP_HEIGHT = 544;
	std::vector<float> shore_depth;
	BackgroundSpans shore_depth_rows;
	// The distinct corner coordinates of the mesh's cells in ascending order, and the height and colour of
	// every corner (row by row, the rows using the same values as the columns): made on the workers from
	// start_mesh_corners, begun as the terrain enters the tree, until build_terrain takes them for the
	// ground they were made for.
	struct MeshCorners {
		std::array<float, 17> ground{};
		int resolution = 0;
		std::vector<float> values;
		std::vector<float> heights;
		std::vector<Color> colors;
		BackgroundSpans rows;
	};
	MeshCorners mesh_corners;

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	// Height field and its helpers.
	float height_at(float p_x, float p_z) const;
	// Every field height_at reads, in one fixed order: the same bits mean the same ground everywhere.
	std::array<float, 17> height_field_inputs() const;
	// Whether two readings of height_field_inputs are the same bits (a zero's sign and a NaN included).
	static bool same_height_field(const std::array<float, 17> &p_a, const std::array<float, 17> &p_b);
	static float value_noise(float p_x, float p_z);
	static float fbm3(float p_x, float p_z);
	static StreamSample stream_distance(float p_x, float p_z);
	static RiverSample river_distance(float p_x, float p_z);

	// Queries.
	float get_terrain_height(float p_x, float p_z) const;
	float water_depth_at(float p_x, float p_z) const;
	float get_water_level() const;
	bool is_on_frozen_lake(float p_x, float p_z, float p_y) const;
	bool is_in_bush(float p_x, float p_z, float p_y) const;
	bool is_in_lake(float p_x, float p_z, float p_margin) const;
	bool is_in_flat_rect(float p_x, float p_z) const;
	float distance_to_path(float p_x, float p_z) const;
	bool is_near_mushroom(const Vector3 &p_position, float p_radius) const;
	float slope_at(float p_x, float p_z) const;

	// Builders, run once at READY in this order.
	void build_terrain();
	void start_mesh_corners();
	void build_lake_surface();
	void start_shore_depth();
	void build_stream_and_waterfall();
	void build_stream_bridge();
	void scatter_vegetation();
	Color terrain_vertex_color(float p_x, float p_z, float p_h) const;

	// Pieces of the stream build.
	static Vector3 stream_point(float p_u);
	void build_waterfall();

	// True on the strips of the lake bridge and around the stream bridge, where nothing is scattered.
	bool is_near_bridge(float p_x, float p_z) const;

	// Sky, trampling and ice into the registered materials; every frame.
	void update_materials();

private:
	// The bush volumes filed by square cells of the ground, for is_in_bush: each volume in every cell its
	// disc (widened by far more than the test's rounding) reaches. Made from a copy of the list it keeps,
	// and made again whenever the list is no longer that copy byte for byte.
	struct BushCells {
		std::vector<BushVolume> source;
		// Volume indices of cell c: entries[first[c]] up to entries[first[c + 1]].
		std::vector<uint32_t> first;
		std::vector<uint32_t> entries;
		double min_x = 0.0;
		double min_z = 0.0;
		double cell = 1.0;
		int64_t columns = 0;
		int64_t rows = 0;
		// False until filed, and when a volume is not finite: then every volume is tested.
		bool usable = false;
	};
	mutable BushCells bush_cells;
	void _file_bush_volumes() const;
};

_FORCE_INLINE_ float TerrainBuilder::value_noise(float p_x, float p_z) {
	using namespace terrain_noise;
	const float ix = floor_exact(p_x);
	const float iz = floor_exact(p_z);
	const float fx = p_x - ix;
	const float fz = p_z - iz;
	const float u = fx * fx * (3.0f - 2.0f * fx);
	const float v = fz * fz * (3.0f - 2.0f * fz);
	float h00, h10, h01, h11;
	const float low = float(HASH_TABLE_MIN);
	const float high = float(HASH_TABLE_MIN + HASH_TABLE_SIDE - 2);
	if (ix >= low && ix <= high && iz >= low && iz <= high) {
		const float *values = hash_table();
		const size_t row = size_t(int(ix) - HASH_TABLE_MIN) * HASH_TABLE_SIDE;
		const size_t col = size_t(int(iz) - HASH_TABLE_MIN);
		h00 = values[row + col];
		h01 = values[row + col + 1];
		h10 = values[row + HASH_TABLE_SIDE + col];
		h11 = values[row + HASH_TABLE_SIDE + col + 1];
	} else {
		far_cell_hashes(ix, iz, h00, h10, h01, h11);
	}
	const float p = h00 + (h10 - h00) * u;
	const float q = h01 + (h11 - h01) * u;
	return p + (q - p) * v;
}

_FORCE_INLINE_ float TerrainBuilder::fbm3(float p_x, float p_z) {
	const float a = (value_noise(p_x, p_z) - 0.5f) * 2.0f;
	const float b = (value_noise(2.13f * p_x + 5.2f, 2.13f * p_z + 1.3f) - 0.5f) * 0.5f;
	const float c = (value_noise(4.31f * p_x + 9.1f, 4.31f * p_z + 7.7f) - 0.5f) * 0.25f;
	return (a + b + c) / 1.75f;
}

} // namespace godot
