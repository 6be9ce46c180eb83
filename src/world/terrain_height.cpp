// The terrain's closed-form height field. Every constant and the order of every step are part of the
// world: props and creatures elsewhere stand at fixed coordinates on this ground, so single-precision
// temporaries are kept exactly in the order written here.

#include "world/height_memo.h"
#include "world/terrain_builder.h"
#include "world/terrain_depth.h"

#include "kit/parallel_for.h"
#include "world/terrain_blend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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
const StreamPoint TERRAIN_HEIGHT_STREAM[7] = {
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
			running = running + TERRAIN_HEIGHT_STREAM[i].length;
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

const float STREAM_POINTS[7][2] = {
	{ TERRAIN_HEIGHT_STREAM[0].x, TERRAIN_HEIGHT_STREAM[0].z },
	{ TERRAIN_HEIGHT_STREAM[1].x, TERRAIN_HEIGHT_STREAM[1].z },
	{ TERRAIN_HEIGHT_STREAM[2].x, TERRAIN_HEIGHT_STREAM[2].z },
	{ TERRAIN_HEIGHT_STREAM[3].x, TERRAIN_HEIGHT_STREAM[3].z },
	{ TERRAIN_HEIGHT_STREAM[4].x, TERRAIN_HEIGHT_STREAM[4].z },
	{ TERRAIN_HEIGHT_STREAM[5].x, TERRAIN_HEIGHT_STREAM[5].z },
	{ TERRAIN_HEIGHT_STREAM[6].x, TERRAIN_HEIGHT_STREAM[6].z },
};

// What a walk over a polyline's segments in order finds: the first segment nearest to the point (its
// distance strictly below the one before, starting from 1e9), and the point's clamped parameter on it.
struct NearestSegment {
	float distance = 1e9f;
	int index = 0;
	float t = 0.0f;
	bool found = false;
};

// The nearest-segment walk of a polyline, looking only at the segments that can be nearest. A grid over
// the map keeps, for each cell, the segments whose distance from some point of the cell can come within
// a margin of the smallest; every other segment is farther for every point of the cell by more than the
// walk's rounding (well under a millimetre this close to the origin), so it can never be the first
// nearest and skipping it changes no bit. Outside the grid every segment is walked.
class PolylineWalk {
	static constexpr int MAX_SEGMENTS = 16;
	static constexpr int CELLS = 64;
	static constexpr float CELL = 8.0f;
	static constexpr float GRID_MIN = -256.0f;
	static constexpr double MARGIN = 0.05;

	int segments = 0;
	float threshold = 0.0f;
	float x[MAX_SEGMENTS] = {};
	float z[MAX_SEGMENTS] = {};
	float dx[MAX_SEGMENTS] = {};
	float dz[MAX_SEGMENTS] = {};
	float len2[MAX_SEGMENTS] = {};
	std::vector<uint16_t> candidates;

	// The walk's own arithmetic for one segment.
	float distance(int p_i, float p_x, float p_z, float &r_t) const {
		float t = 0.0f;
		if (len2[p_i] > threshold) {
			t = clampf(((p_x - x[p_i]) * dx[p_i] + (p_z - z[p_i]) * dz[p_i]) / len2[p_i], 0.0f, 1.0f);
		}
		r_t = t;
		return length2d(p_x - (x[p_i] + dx[p_i] * t), p_z - (z[p_i] + dz[p_i] * t));
	}

	// The exact squared distance, in double precision, for the grid.
	double exact_distance_squared(int p_i, double p_x, double p_z) const {
		const double ex = double(dx[p_i]);
		const double ez = double(dz[p_i]);
		const double l2 = ex * ex + ez * ez;
		double t = l2 > 0.0 ? ((p_x - double(x[p_i])) * ex + (p_z - double(z[p_i])) * ez) / l2 : 0.0;
		t = std::min(1.0, std::max(0.0, t));
		const double ox = p_x - (double(x[p_i]) + ex * t);
		const double oz = p_z - (double(z[p_i]) + ez * t);
		return ox * ox + oz * oz;
	}

	// Whether the segment touches the rectangle [p_x0, p_x1] × [p_z0, p_z1]: their boxes overlap and the
	// rectangle's corners are not all on one side of the segment's line.
	bool touches(int p_i, double p_x0, double p_z0, double p_x1, double p_z1) const {
		const double ax = double(x[p_i]);
		const double az = double(z[p_i]);
		const double bx = ax + double(dx[p_i]);
		const double bz = az + double(dz[p_i]);
		if (std::max(ax, bx) < p_x0 || std::min(ax, bx) > p_x1 || std::max(az, bz) < p_z0 || std::min(az, bz) > p_z1) {
			return false;
		}
		int above = 0;
		int below = 0;
		for (int corner = 0; corner < 4; corner++) {
			const double side = (((corner & 1) ? p_x1 : p_x0) - ax) * double(dz[p_i]) - (((corner & 2) ? p_z1 : p_z0) - az) * double(dx[p_i]);
			above += side >= 0.0;
			below += side <= 0.0;
		}
		return above > 0 && below > 0;
	}

	// The segments among p_among that can come within the margin of the nearest one somewhere in the
	// square of p_cells cells from grid corner (p_i, p_j). Over the square a segment's distance is at most
	// its largest at the corners (distances are convex in the point) and at least the square's own
	// distance from it: nothing where they touch, else the nearest of the square's corners to the
	// segment and of the segment's ends to the square. A point that rounding files under a neighbouring
	// cell lies within hundredths of a millimetre of it, which the margin covers too.
	unsigned reachable(const std::vector<double> &p_corners, int p_i, int p_j, int p_cells, unsigned p_among) const {
		const int corners = CELLS + 1;
		double nearest_corner[MAX_SEGMENTS];
		double nearest_far = 1e300;
		for (unsigned among = p_among; among != 0; among &= among - 1) {
			const int s = __builtin_ctz(among);
			double far = 0.0;
			double near = 1e300;
			for (int corner = 0; corner < 4; corner++) {
				const int ci = p_i + ((corner & 1) ? p_cells : 0);
				const int cj = p_j + ((corner & 2) ? p_cells : 0);
				const double d = p_corners[(size_t(ci) * corners + size_t(cj)) * size_t(segments) + size_t(s)];
				far = std::max(far, d);
				near = std::min(near, d);
			}
			nearest_far = std::min(nearest_far, far);
			nearest_corner[s] = near;
		}
		const double reach = std::sqrt(nearest_far) + MARGIN;
		const double reach_squared = reach * reach;
		const double x0 = double(GRID_MIN) + double(CELL) * p_i;
		const double z0 = double(GRID_MIN) + double(CELL) * p_j;
		const double x1 = x0 + double(CELL) * p_cells;
		const double z1 = z0 + double(CELL) * p_cells;
		auto to_square = [&](double p_x, double p_z) {
			const double ox = std::max({ x0 - p_x, 0.0, p_x - x1 });
			const double oz = std::max({ z0 - p_z, 0.0, p_z - z1 });
			return ox * ox + oz * oz;
		};
		unsigned mask = 0;
		for (unsigned among = p_among; among != 0; among &= among - 1) {
			const int s = __builtin_ctz(among);
			const double ends = std::min(to_square(double(x[s]), double(z[s])), to_square(double(x[s]) + double(dx[s]), double(z[s]) + double(dz[s])));
			if (std::min(ends, nearest_corner[s]) <= reach_squared || touches(s, x0, z0, x1, z1)) {
				mask |= 1u << s;
			}
		}
		return mask;
	}

	// Each block of cells first, then each of its cells among the block's segments.
	void fill_candidates() {
		constexpr int BLOCK = 4;
		const int corners = CELLS + 1;
		std::vector<double> corner_distance(size_t(corners) * corners * size_t(segments));
		for (int i = 0; i < corners; i++) {
			for (int j = 0; j < corners; j++) {
				for (int s = 0; s < segments; s++) {
					corner_distance[(size_t(i) * corners + size_t(j)) * size_t(segments) + size_t(s)] = exact_distance_squared(s, double(GRID_MIN) + double(CELL) * i, double(GRID_MIN) + double(CELL) * j);
				}
			}
		}
		candidates.resize(size_t(CELLS) * CELLS);
		for (int bi = 0; bi < CELLS; bi += BLOCK) {
			for (int bj = 0; bj < CELLS; bj += BLOCK) {
				const unsigned block = reachable(corner_distance, bi, bj, BLOCK, (1u << segments) - 1u);
				for (int i = bi; i < bi + BLOCK; i++) {
					for (int j = bj; j < bj + BLOCK; j++) {
						candidates[size_t(i) * CELLS + size_t(j)] = uint16_t(reachable(corner_distance, i, j, 1, block));
					}
				}
			}
		}
	}

public:
	PolylineWalk(const float (*p_points)[2], int p_points_count, float p_threshold)
			: segments(p_points_count - 1), threshold(p_threshold) {
		for (int i = 0; i < segments; i++) {
			x[i] = p_points[i][0];
			z[i] = p_points[i][1];
			dx[i] = p_points[i + 1][0] - p_points[i][0];
			dz[i] = p_points[i + 1][1] - p_points[i][1];
			len2[i] = dx[i] * dx[i] + dz[i] * dz[i];
		}
		fill_candidates();
	}

	NearestSegment nearest(float p_x, float p_z) const {
		unsigned mask = (1u << segments) - 1u;
		const float gx = (p_x - GRID_MIN) * (1.0f / CELL);
		const float gz = (p_z - GRID_MIN) * (1.0f / CELL);
		if (gx >= 0.0f && gx < float(CELLS) && gz >= 0.0f && gz < float(CELLS)) {
			mask = candidates[size_t(gx) * CELLS + size_t(gz)];
		}
		NearestSegment best;
		for (; mask != 0; mask &= mask - 1) {
			const int i = __builtin_ctz(mask);
			float t = 0.0f;
			const float dist = distance(i, p_x, p_z, t);
			if (dist < best.distance) {
				best.distance = dist;
				best.index = i;
				best.t = t;
				best.found = true;
			}
		}
		return best;
	}
};

// The home lake's mask: four discs and an ellipse on a warped position, each whole inside half its size.
float home_lake(float p_x, float p_z) {
	float px = p_x + 6.5f * TerrainBuilder::fbm3(0.055f * p_x + 17.3f, 0.055f * p_z - 29.1f);
	float pz = p_z + 6.5f * TerrainBuilder::fbm3(0.055f * p_x - 43.7f, 0.055f * p_z + 11.5f);
	float l1 = fade(0.5f * 44.0f, 1.02f * 44.0f, length2d(px + 14.0f, pz - 66.0f));
	float l2 = fade(0.5f * 32.0f, 1.02f * 32.0f, length2d(px - 16.0f, pz - 56.0f));
	float ex = (px + 6.0f) / 13.0f;
	float ez = (pz - 26.0f) / 18.0f;
	float l3 = fade(0.5f, 1.02f, std::sqrt(ex * ex + ez * ez));
	float l4 = fade(0.5f * 22.0f, 1.02f * 22.0f, length2d(px + 15.0f, pz - 8.0f));
	return std::max(std::max(l1, l2), std::max(l3, l4));
}

} // namespace

float home_lake_mask(float p_x, float p_z) {
	return home_lake(p_x, p_z);
}

// Each fbm3 lies within (1 + 0.25 + 0.125) / 1.75 of zero, so the warp moves a point by at most
// 6.5 · 0.7858 on each axis, 7.23 m in all. A point within 14.6 m of the widest disc's centre is then
// warped to within 21.83 m of it, inside the 22 m where that disc's fade is whole, and the largest of
// the four fades is exactly 1. The slack left covers the rounding of every step by far.
bool home_lake_is_whole(float p_x, float p_z) {
	const double dx = double(p_x) + 14.0;
	const double dz = double(p_z) - 66.0;
	return dx * dx + dz * dz <= 14.6 * 14.6;
}

// With the warp's 7.23 m and a little more added to where each disc's fade ends (at 1.02 of its radius),
// and to where the ellipse's does (within 1.02 of its longer half-axis, 18 m, from its centre), a point
// beyond all four reaches is warped to where every fade is exactly 0, and so is the mask. Only finite
// points near the map are taken, where every noise of the warp keeps to its bound.
bool home_lake_is_dry(float p_x, float p_z) {
	if (!(std::fabs(p_x) < 4096.0f && std::fabs(p_z) < 4096.0f)) {
		return false;
	}
	constexpr double WARP = 7.23 + 0.05;
	struct Reach {
		double x, z, radius;
	};
	static constexpr Reach REACHES[4] = {
		{ -14.0, 66.0, 1.02 * 44.0 + WARP },
		{ 16.0, 56.0, 1.02 * 32.0 + WARP },
		{ -6.0, 26.0, 1.02 * 18.0 + WARP },
		{ -15.0, 8.0, 1.02 * 22.0 + WARP },
	};
	for (const Reach &reach : REACHES) {
		const double dx = double(p_x) - reach.x;
		const double dz = double(p_z) - reach.z;
		if (dx * dx + dz * dz < reach.radius * reach.radius) {
			return false;
		}
	}
	return true;
}

namespace {

// Where the stream runs above the lake's surface, its banks hold the lake back.
float held_back_by_stream(float p_lake, const TerrainBuilder::StreamSample &p_stream) {
	if (p_stream.surface > -0.5f) {
		return std::max(0.0f, p_lake * (1.0f - smoothstep(-0.55f, 0.2f, p_stream.surface) * fade(2.4f, 7.5f, p_stream.distance)));
	}
	return p_lake;
}

// The last steps of the height field, from the ground with the home lake's bed in it: the flat pads, the
// big lake and the river. Each step moves the ground towards a height of its own, so a higher ground in
// gives a higher ground out.
float pads_and_river(const TerrainBuilder &p_t, float p_h, float p_lake, float p_x, float p_z, float p_stream_distance, const TerrainBuilder::RiverSample &p_river) {
	float abutment = std::min(hypot2d(p_x - 51.24f, p_z - 66.56f), hypot2d(p_x - 48.76f, p_z - 72.24f));
	p_h = lerpf(p_h, 0.95f, fade(0.6f, 3.8f, abutment) * smoothstep(1.0f, 2.0f, p_stream_distance) * 0.92f);
	float landing = std::min(length2d(p_x - p_t.bridge_east_x, p_z - p_t.lake_center.y), length2d(p_x - p_t.bridge_west_x, p_z - p_t.lake_center.y));
	p_h = lerpf(p_h, p_t.bridge_landing_height, fade(5.0f, 13.0f, landing));
	p_h = lerpf(p_h, 0.06f, fade(6.0f, 12.0f, length2d(p_x - p_t.spawn_pad_center.x, p_z - p_t.spawn_pad_center.y)));
	p_h = p_h + std::max(1.0f - 3.5f * p_lake, 0.0f) * fade(11.0f, 16.0f, length2d(p_x - p_t.disc_pad_center.x, p_z - p_t.disc_pad_center.y)) * (p_t.disc_pad_height - p_h);
	float q = std::max(std::fabs(p_x - p_t.flat_rect_center.x) / (8.0f + p_t.flat_rect_half.x), std::fabs(p_z - p_t.flat_rect_center.y) / (8.0f + p_t.flat_rect_half.y));
	p_h = lerpf(p_h, p_t.flat_rect_height, fade(0.72f, 1.0f, q));

	// Big lake and river.
	float river_width = 19.0f * p_river.along + 9.0f;
	float big_lake_bed = fade(62.0f, 86.0f, hypot2d(p_x + 235.0f, p_z + 20.0f));
	if (big_lake_bed > 0.001f) {
		p_h = lerpf(p_h, -5.8f, big_lake_bed);
	}
	float river_weight = std::max(1.0f - 0.95f * big_lake_bed, 0.0f) * fade(0.65f * river_width, 1.15f * river_width, p_river.distance);
	if (river_weight <= 0.001f) {
		return p_h;
	}
	float channel = 11.0f * p_river.along + 4.0f;
	float bank = p_t.water_level + 0.32f;
	float river_target = bank;
	if (p_river.distance < channel + 1.5f) {
		river_target = lerpf(bank, p_t.water_level - 1.55f, fade(0.55f * channel, channel + 1.5f, p_river.distance));
	}
	return lerpf(p_h, river_target, river_weight);
}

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
	static const PolylineWalk walk(STREAM_POINTS, 7, 0.001f);
	const StreamTable &table = stream_table();
	const NearestSegment nearest = walk.nearest(p_x, p_z);
	const int i = nearest.index;
	StreamSample sample;
	sample.distance = nearest.distance;
	if (nearest.found) {
		sample.along = (TERRAIN_HEIGHT_STREAM[i].length * nearest.t + table.from_source[i]) / table.total;
	}
	sample.surface = lerpf(TERRAIN_HEIGHT_STREAM[i].surface, TERRAIN_HEIGHT_STREAM[i + 1].surface, nearest.t);
	return sample;
}

TerrainBuilder::RiverSample TerrainBuilder::river_distance(float p_x, float p_z) {
	static const PolylineWalk walk(RIVER, 10, 0.0001f);
	const NearestSegment nearest = walk.nearest(p_x, p_z);
	RiverSample sample;
	sample.distance = nearest.distance;
	if (nearest.found) {
		sample.along = (float(nearest.index) + nearest.t) / 9.0f;
	}
	return sample;
}

std::array<float, 17> TerrainBuilder::height_field_inputs() const {
	return { terrain_size, water_level, lake_center.x, lake_center.y, spawn_pad_center.x, spawn_pad_center.y, flat_rect_center.x,
		flat_rect_center.y, flat_rect_half.x, flat_rect_half.y, flat_rect_height, bridge_west_x, bridge_east_x, bridge_landing_height,
		disc_pad_center.x, disc_pad_center.y, disc_pad_height };
}

bool TerrainBuilder::same_height_field(const std::array<float, 17> &p_a, const std::array<float, 17> &p_b) {
	return std::memcmp(p_a.data(), p_b.data(), sizeof(p_a)) == 0;
}

namespace {

// How much of the mountain, the map's rim and the stream's banks the height field takes at a point; the
// height field and the depth test both read them here, so both see the same bits.
float mountain_weight(float p_x, float p_z) {
	return fade(0.0f, 68.0f, hypot2d(p_x - 116.0f, p_z - 116.0f));
}

float rim_weight(const TerrainBuilder &p_t, float p_x, float p_z) {
	return smoothstep(0.68f, 1.0f, std::max(std::fabs(p_x), std::fabs(p_z)) / (0.5f * p_t.terrain_size));
}

// The banks reach less far along the stream's upper course.
float stream_bank_weight(const TerrainBuilder::StreamSample &p_stream) {
	const float s = 0.55f + 0.45f * smoothstep(0.1f, 0.32f, p_stream.along);
	return fade(4.5f * s, 15.0f * s, p_stream.distance);
}

// The rolling lowland is three sums of noise octaves, each within 1.375 / 1.75 of zero, and a fine noise
// within 0.5 of zero, so it never rises above (3.4 + 1.1 + 1.35) · 1.375 / 1.75 + 0.36 · 0.5, about 4.78
// (ground below zero stays below it when flattened). Where the mountain and the rim take nothing and the
// stream's banks are out of reach, that is the ground before the lake's bed, or lower at the plunge pool.
constexpr float LOWLAND_HIGHEST = 4.8f;

// The height field from its three landmark samples at the point: the stream's and the river's nearest
// segments and the home lake's mask held back by the stream, each a function of the point alone.
float height_from(const TerrainBuilder &p_t, float p_x, float p_z, const TerrainBuilder::StreamSample &p_stream, const TerrainBuilder::RiverSample &p_river, float p_lake) {
	using Builder = TerrainBuilder;
	const float x = p_x;
	const float z = p_z;

	// Rolling lowland; ground below zero is flattened.
	float base = 3.4f * Builder::fbm3(0.016f * x, 0.016f * z);
	base = base + 1.1f * Builder::fbm3(0.055f * x + 40.0f, 0.055f * z - 17.0f);
	base = base + 1.35f * Builder::fbm3(0.028f * x - 77.0f, 0.028f * z + 63.0f);
	base = base + 0.36f * (Builder::value_noise(0.21f * x, 0.21f * z) - 0.5f);
	if (base < 0.0f) {
		base = base * 0.18f;
	}

	// Mountain, with its ridges kept off the stream and out of the clearing.
	float mountain = mountain_weight(x, z);
	const TerrainBuilder::StreamSample &stream = p_stream;
	const float sd = stream.distance;
	// Off the mountain its weight is exactly 0, and for finite points near the map the sum it weighs is
	// finite, so the ground is base plus a zero: base itself, but where base is a zero whose sign the
	// zero may flip; the rim's sum below then adds a positive zero or more, which leaves the same bits
	// either way. So off the mountain its five noises are not worked out.
	float h = base;
	if (mountain != 0.0f || !(std::fabs(x) < 4096.0f && std::fabs(z) < 4096.0f)) {
		float ridge = std::min(smoothstep(6.0f, 26.0f, sd), smoothstep(9.0f, 30.0f, hypot2d(x - 92.5f, z - 92.5f)));
		float r1 = 1.0f - std::fabs(2.0f * Builder::value_noise(0.11f * x + 13.0f, 0.11f * z - 7.0f) - 1.0f);
		float r2 = 1.0f - std::fabs(2.0f * Builder::value_noise(0.055f * x - 21.0f, 0.055f * z + 17.0f) - 1.0f);
		float r3 = 1.0f - std::fabs(2.0f * Builder::value_noise(0.032f * x + 51.0f, 0.032f * z - 33.0f) - 1.0f);
		float body = 9.0f * r2 * mountain * ridge + (8.0f * r1 * mountain * ridge + 7.5f * Builder::value_noise(0.045f * x, 0.045f * z));
		body = body + mountain * (6.0f * r3) * ridge;
		h = base + (3.0f * (Builder::value_noise(0.07f * x + 31.0f, 0.07f * z + 9.0f) - 0.5f) * mountain * ridge + body + 38.0f) * (mountain * mountain);
	}

	// The rim rises towards the map edges, except where the big lake or the river reaches them.
	float edge = rim_weight(p_t, x, z);
	float big_lake = fade(62.0f, 86.0f, hypot2d(x + 235.0f, z + 20.0f));
	const TerrainBuilder::RiverSample &river = p_river;
	const float rd = river.distance;
	const float rt = river.along;
	float river_width = 19.0f * rt + 9.0f;
	float valley = 0.85f * fade(0.65f * river_width, 1.35f * river_width, rd);
	float open_water = std::max(big_lake, valley);
	h = h + (5.5f * Builder::value_noise(0.028f * x, 0.028f * z) + 16.5f) * (edge * edge) * (1.0f - 0.98f * open_water);

	// Mountain stream: a narrower upper course, a bed below the water and banks above it.
	float stream_weight = stream_bank_weight(stream);
	float target = stream.surface + 0.35f;
	if (sd < 3.6f) {
		target = lerpf(stream.surface + 0.35f, stream.surface - 0.7f, fade(1.6f, 3.6f, sd));
	}
	h = lerpf(h, target, stream_weight);
	float dp = hypot2d(x - 92.0f, z - 92.0f);
	if (dp < 7.5f) {
		h = std::min(h, lerpf(h, 1.8f, 0.95f * fade(2.0f, 7.5f, dp)));
	}

	// Lake bed, then the pads, the big lake and the river.
	h = lerpf(h, -5.2f, p_lake);
	return pads_and_river(p_t, h, p_lake, x, z, sd, river);
}

} // namespace

float TerrainBuilder::height_at(float p_x, float p_z) const {
	const StreamSample stream = stream_distance(p_x, p_z);
	// Away from the home lake the mask is 0 without its warp's six noises.
	const float lake = home_lake_is_dry(p_x, p_z) ? 0.0f : home_lake(p_x, p_z);
	return height_from(*this, p_x, p_z, stream, river_distance(p_x, p_z), held_back_by_stream(lake, stream));
}

float HeightMemo::height_at(const TerrainBuilder &p_terrain, float p_x, float p_z) {
	const std::array<float, 17> ground = p_terrain.height_field_inputs();
	const bool same = _known && std::memcmp(&_x, &p_x, sizeof(float)) == 0 && std::memcmp(&_z, &p_z, sizeof(float)) == 0 && TerrainBuilder::same_height_field(_ground, ground);
	if (!same) {
		_height = p_terrain.height_at(p_x, p_z);
		_x = p_x;
		_z = p_z;
		_ground = ground;
		_known = true;
	}
	return _height;
}

// Over the middle of the home lake the mask is whole, so the bed's lerp leaves -5.2 to within rounding of
// whatever ground came before it (never more than tens of metres away), and only the cheap last steps
// can move it: run from a bed a little higher, they give a ground at least as high as the true one. Over
// the rest of the lake, away from the mountain, the rim and the stream, the bed is taken from the
// lowland's highest ground instead, which bounds the true one from above in the same way.
bool terrain_is_deeper_than(const TerrainBuilder &p_terrain, float p_x, float p_z, float p_depth) {
	constexpr float SLACK = 0.001f;
	const float water = p_terrain.water_level;
	if (std::isfinite(p_x) && std::isfinite(p_z)) {
		const TerrainBuilder::StreamSample stream = TerrainBuilder::stream_distance(p_x, p_z);
		const float lake = held_back_by_stream(home_lake_is_whole(p_x, p_z) ? 1.0f : home_lake(p_x, p_z), stream);
		const TerrainBuilder::RiverSample river = TerrainBuilder::river_distance(p_x, p_z);
		const bool whole = lake == 1.0f;
		if (whole || (mountain_weight(p_x, p_z) == 0.0f && rim_weight(p_terrain, p_x, p_z) == 0.0f && stream_bank_weight(stream) == 0.0f)) {
			// With a weight of at most 1, the bed's lerp moves no ground below the lowland's highest to
			// above where it moves that.
			const float bed = whole ? -5.2f + SLACK : lerpf(LOWLAND_HIGHEST, -5.2f, lake) + SLACK;
			const float highest = pads_and_river(p_terrain, bed, lake, p_x, p_z, stream.distance, river);
			if (water - (highest + SLACK) >= p_depth) {
				return true;
			}
		}
		// The samples depend on the point alone, so the ground is the one height_at works out.
		return !(water - height_from(p_terrain, p_x, p_z, stream, river, lake) < p_depth);
	}
	return !(water - p_terrain.height_at(p_x, p_z) < p_depth);
}

} // namespace godot
