// The terrain's closed-form height field. Every constant and the order of every step are part of the
// world: props and creatures elsewhere stand at fixed coordinates on this ground, so single-precision
// temporaries are kept exactly in the order written here.

#include "world/terrain_builder.h"

#include "parallel_for.h"
#include "world/terrain_blend.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace godot {

using namespace terrain_blend;

namespace {

// Plain length: the square root of the single-precision sum of squares.
float length2d(float p_dx, float p_dz) {
	return std::sqrt(p_dx * p_dx + p_dz * p_dz);
}

// Length that rounds only once, for the landmarks whose distances are taken this way: the squares and
// their sum are exact in double precision, so only the square root rounds (as the C library's hypotf
// does it, without the call).
float hypot2d(float p_dx, float p_dz) {
	const double dx = double(p_dx);
	const double dz = double(p_dz);
	return float(std::sqrt(dx * dx + dz * dz));
}

struct StreamPoint {
	float x;
	float z;
	float surface;
	float length;
};

// Source to mouth; the waterfall drops 27 m between points 1 and 2. The segment lengths are fixed, not
// measured from the points.
const StreamPoint STREAM[7] = {
	{ 110.0f, 110.0f, 32.0f, 14.14f },
	{ 100.0f, 100.0f, 30.0f, 11.31f },
	{ 92.0f, 92.0f, 3.0f, 17.2f },
	{ 78.0f, 82.0f, 2.0f, 24.17f },
	{ 56.0f, 72.0f, 0.8f, 19.7f },
	{ 38.0f, 64.0f, -0.55f, 21.54f },
	{ 18.0f, 56.0f, -0.55f, 0.0f },
};

struct StreamTable {
	float from_source[7];
	float total;

	StreamTable() {
		float running = 0.0f;
		for (int i = 0; i < 7; i++) {
			from_source[i] = running;
			running = running + STREAM[i].length;
		}
		total = from_source[6];
	}
};

const StreamTable &stream_table() {
	static const StreamTable table;
	return table;
}

const float RIVER[10][2] = {
	{ -52.0f, 56.0f },
	{ -66.0f, 64.0f },
	{ -80.0f, 58.0f },
	{ -92.0f, 44.0f },
	{ -102.0f, 30.0f },
	{ -116.0f, 22.0f },
	{ -124.0f, 8.0f },
	{ -138.0f, 0.0f },
	{ -150.0f, -12.0f },
	{ -165.0f, -14.0f },
};

} // namespace

namespace terrain_noise {

float lattice_hash(float p_a, float p_b) {
	const float v = std::sin(127.1f * p_a + 311.7f * p_b) * 43758.5453f;
	return v - std::floor(v);
}

// The hash depends only on the lattice point, and the height field asks for the same few hundred
// thousand points millions of times while the world is built, so the points the terrain covers are
// hashed once. Same function, same bits: the table only skips the sine.
const float *build_hash_table() {
	static std::vector<float> values(size_t(HASH_TABLE_SIDE) * HASH_TABLE_SIDE);
	parallel_for(HASH_TABLE_SIDE, [](int p_row) {
		const float a = float(HASH_TABLE_MIN + p_row);
		float *row = values.data() + size_t(p_row) * HASH_TABLE_SIDE;
		for (int j = 0; j < HASH_TABLE_SIDE; j++) {
			row[j] = lattice_hash(a, float(HASH_TABLE_MIN + j));
		}
	});
	return values.data();
}

void far_cell_hashes(float p_ix, float p_iz, float &r_00, float &r_10, float &r_01, float &r_11) {
	r_00 = lattice_hash(p_ix, p_iz);
	r_10 = lattice_hash(p_ix + 1.0f, p_iz);
	r_01 = lattice_hash(p_ix, p_iz + 1.0f);
	r_11 = lattice_hash(p_ix + 1.0f, p_iz + 1.0f);
}

} // namespace terrain_noise

TerrainBuilder::StreamSample TerrainBuilder::stream_distance(float p_x, float p_z) {
	const StreamTable &table = stream_table();
	float best = 1e9f;
	float along = 0.0f;
	int index = 0;
	float t_best = 0.0f;
	for (int i = 0; i < 6; i++) {
		float dx = STREAM[i + 1].x - STREAM[i].x;
		float dz = STREAM[i + 1].z - STREAM[i].z;
		float len2 = dx * dx + dz * dz;
		float t = 0.0f;
		if (len2 > 0.001f) {
			t = clampf(((p_x - STREAM[i].x) * dx + (p_z - STREAM[i].z) * dz) / len2, 0.0f, 1.0f);
		}
		float dist = length2d(p_x - (STREAM[i].x + dx * t), p_z - (STREAM[i].z + dz * t));
		if (dist < best) {
			best = dist;
			index = i;
			t_best = t;
			along = (STREAM[i].length * t + table.from_source[i]) / table.total;
		}
	}
	StreamSample sample;
	sample.distance = best;
	sample.along = along;
	sample.surface = lerpf(STREAM[index].surface, STREAM[index + 1].surface, t_best);
	return sample;
}

TerrainBuilder::RiverSample TerrainBuilder::river_distance(float p_x, float p_z) {
	float best = 1e9f;
	float along = 0.0f;
	for (int i = 0; i < 9; i++) {
		float dx = RIVER[i + 1][0] - RIVER[i][0];
		float dz = RIVER[i + 1][1] - RIVER[i][1];
		float len2 = dx * dx + dz * dz;
		float t = 0.0f;
		if (len2 > 0.0001f) {
			t = clampf(((p_x - RIVER[i][0]) * dx + (p_z - RIVER[i][1]) * dz) / len2, 0.0f, 1.0f);
		}
		float dist = length2d(p_x - (RIVER[i][0] + dx * t), p_z - (RIVER[i][1] + dz * t));
		if (dist < best) {
			best = dist;
			along = (float(i) + t) / 9.0f;
		}
	}
	RiverSample sample;
	sample.distance = best;
	sample.along = along;
	return sample;
}

std::array<float, 17> TerrainBuilder::height_field_inputs() const {
	return { terrain_size, water_level, lake_center.x, lake_center.y, spawn_pad_center.x, spawn_pad_center.y, flat_rect_center.x,
		flat_rect_center.y, flat_rect_half.x, flat_rect_half.y, flat_rect_height, bridge_west_x, bridge_east_x, bridge_landing_height,
		disc_pad_center.x, disc_pad_center.y, disc_pad_height };
}

float TerrainBuilder::height_at(float p_x, float p_z) const {
	const float x = p_x;
	const float z = p_z;

	// Rolling lowland; ground below zero is flattened.
	float base = 3.4f * fbm3(0.016f * x, 0.016f * z);
	base = base + 1.1f * fbm3(0.055f * x + 40.0f, 0.055f * z - 17.0f);
	base = base + 1.35f * fbm3(0.028f * x - 77.0f, 0.028f * z + 63.0f);
	base = base + 0.36f * (value_noise(0.21f * x, 0.21f * z) - 0.5f);
	if (base < 0.0f) {
		base = base * 0.18f;
	}

	// Mountain, with its ridges kept off the stream and out of the clearing.
	float mountain = fade(0.0f, 68.0f, hypot2d(x - 116.0f, z - 116.0f));
	StreamSample stream = stream_distance(x, z);
	const float sd = stream.distance;
	float ridge = std::min(smoothstep(6.0f, 26.0f, sd), smoothstep(9.0f, 30.0f, hypot2d(x - 92.5f, z - 92.5f)));
	float r1 = 1.0f - std::fabs(2.0f * value_noise(0.11f * x + 13.0f, 0.11f * z - 7.0f) - 1.0f);
	float r2 = 1.0f - std::fabs(2.0f * value_noise(0.055f * x - 21.0f, 0.055f * z + 17.0f) - 1.0f);
	float r3 = 1.0f - std::fabs(2.0f * value_noise(0.032f * x + 51.0f, 0.032f * z - 33.0f) - 1.0f);
	float body = 9.0f * r2 * mountain * ridge + (8.0f * r1 * mountain * ridge + 7.5f * value_noise(0.045f * x, 0.045f * z));
	body = body + mountain * (6.0f * r3) * ridge;
	float h = base + (3.0f * (value_noise(0.07f * x + 31.0f, 0.07f * z + 9.0f) - 0.5f) * mountain * ridge + body + 38.0f) * (mountain * mountain);

	// The rim rises towards the map edges, except where the big lake or the river reaches them.
	float edge = smoothstep(0.68f, 1.0f, std::max(std::fabs(x), std::fabs(z)) / (0.5f * terrain_size));
	float big_lake = fade(62.0f, 86.0f, hypot2d(x + 235.0f, z + 20.0f));
	RiverSample river = river_distance(x, z);
	const float rd = river.distance;
	const float rt = river.along;
	float river_width = 19.0f * rt + 9.0f;
	float valley = 0.85f * fade(0.65f * river_width, 1.35f * river_width, rd);
	float open_water = std::max(big_lake, valley);
	h = h + (5.5f * value_noise(0.028f * x, 0.028f * z) + 16.5f) * (edge * edge) * (1.0f - 0.98f * open_water);

	// Home lake mask, on a warped position.
	float px = x + 6.5f * fbm3(0.055f * x + 17.3f, 0.055f * z - 29.1f);
	float pz = z + 6.5f * fbm3(0.055f * x - 43.7f, 0.055f * z + 11.5f);
	float l1 = fade(0.5f * 44.0f, 1.02f * 44.0f, length2d(px + 14.0f, pz - 66.0f));
	float l2 = fade(0.5f * 32.0f, 1.02f * 32.0f, length2d(px - 16.0f, pz - 56.0f));
	float ex = (px + 6.0f) / 13.0f;
	float ez = (pz - 26.0f) / 18.0f;
	float l3 = fade(0.5f, 1.02f, std::sqrt(ex * ex + ez * ez));
	float l4 = fade(0.5f * 22.0f, 1.02f * 22.0f, length2d(px + 15.0f, pz - 8.0f));
	float lake = std::max(std::max(l1, l2), std::max(l3, l4));

	// Mountain stream: a narrower upper course, a bed below the water and banks above it.
	float s = 0.55f + 0.45f * smoothstep(0.1f, 0.32f, stream.along);
	float stream_weight = fade(4.5f * s, 15.0f * s, sd);
	float target = stream.surface + 0.35f;
	if (sd < 3.6f) {
		target = lerpf(stream.surface + 0.35f, stream.surface - 0.7f, fade(1.6f, 3.6f, sd));
	}
	h = lerpf(h, target, stream_weight);
	float dp = hypot2d(x - 92.0f, z - 92.0f);
	if (dp < 7.5f) {
		h = std::min(h, lerpf(h, 1.8f, 0.95f * fade(2.0f, 7.5f, dp)));
	}
	if (stream.surface > -0.5f) {
		lake = std::max(0.0f, lake * (1.0f - smoothstep(-0.55f, 0.2f, stream.surface) * fade(2.4f, 7.5f, sd)));
	}

	// Lake bed and flat pads.
	h = lerpf(h, -5.2f, lake);
	float abutment = std::min(hypot2d(x - 51.24f, z - 66.56f), hypot2d(x - 48.76f, z - 72.24f));
	h = lerpf(h, 0.95f, fade(0.6f, 3.8f, abutment) * smoothstep(1.0f, 2.0f, sd) * 0.92f);
	float landing = std::min(length2d(x - bridge_east_x, z - lake_center.y), length2d(x - bridge_west_x, z - lake_center.y));
	h = lerpf(h, bridge_landing_height, fade(5.0f, 13.0f, landing));
	h = lerpf(h, 0.06f, fade(6.0f, 12.0f, length2d(x - spawn_pad_center.x, z - spawn_pad_center.y)));
	h = h + std::max(1.0f - 3.5f * lake, 0.0f) * fade(11.0f, 16.0f, length2d(x - disc_pad_center.x, z - disc_pad_center.y)) * (disc_pad_height - h);
	float q = std::max(std::fabs(x - flat_rect_center.x) / (8.0f + flat_rect_half.x), std::fabs(z - flat_rect_center.y) / (8.0f + flat_rect_half.y));
	h = lerpf(h, flat_rect_height, fade(0.72f, 1.0f, q));

	// Big lake and river.
	float big_lake_bed = fade(62.0f, 86.0f, hypot2d(x + 235.0f, z + 20.0f));
	if (big_lake_bed > 0.001f) {
		h = lerpf(h, -5.8f, big_lake_bed);
	}
	float river_weight = std::max(1.0f - 0.95f * big_lake_bed, 0.0f) * fade(0.65f * river_width, 1.15f * river_width, rd);
	if (river_weight <= 0.001f) {
		return h;
	}
	float channel = 11.0f * rt + 4.0f;
	float bank = water_level + 0.32f;
	float river_target = bank;
	if (rd < channel + 1.5f) {
		river_target = lerpf(bank, water_level - 1.55f, fade(0.55f * channel, channel + 1.5f, rd));
	}
	return lerpf(h, river_target, river_weight);
}

} // namespace godot
