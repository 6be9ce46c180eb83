#include "scene/resources/noise_kernels.hpp"

#include <godot_cpp/core/math.hpp>

#include <algorithm>
#include <cmath>

namespace standin::noise {

namespace {

// Skew factors of the triangular lattice.
constexpr float F2 = 0.366025403784f; // (sqrt(3) - 1) / 2
constexpr float G2 = 0.211324865405f; // (3 - sqrt(3)) / 6

// Kernel radii squared and the factors that bring each noise's worst case (every gradient pointing
// straight at the sample) to 1. The worst cases were found numerically over the lattice cell; a small
// margin keeps rounding inside the bound.
constexpr float SIMPLEX_2D_R2 = 0.5f;
constexpr float SIMPLEX_2D_SCALE = 0.999f * 99.2043345827f;
constexpr float SIMPLEX_SMOOTH_2D_R2 = 2.0f / 3.0f;
constexpr float SIMPLEX_SMOOTH_2D_SCALE = 0.999f * 18.1223734038f;
constexpr float SIMPLEX_3D_R2 = 0.6f;
constexpr float SIMPLEX_3D_SCALE = 0.999f * 39.8816903082f;
constexpr float SIMPLEX_SMOOTH_3D_R2 = 0.75f;
constexpr float SIMPLEX_SMOOTH_3D_SCALE = 0.999f * 11.5238919013f;
// Perlin noise with unit gradients peaks at sqrt(n) / 2 in the middle of a cell.
constexpr float PERLIN_2D_SCALE = 0.999f * 1.41421356237f;
constexpr float PERLIN_3D_SCALE = 0.999f * 1.15470053838f;

// Per-axis factors of the lattice hash and the seed's.
constexpr uint32_t HASH_SEED = 0x9e3779b9u;
constexpr uint32_t HASH_X = 0x8da6b343u;
constexpr uint32_t HASH_Y = 0xd8163841u;
constexpr uint32_t HASH_Z = 0xcb1ab31fu;

struct Gradient2 {
	float x;
	float y;
};

struct Gradient3 {
	float x;
	float y;
	float z;
};

// 32 unit directions, evenly spaced and symmetric, none along an axis.
constexpr Gradient2 GRADIENTS_2D[32] = {
	{ 0.995184727f, 0.0980171403f },
	{ 0.956940336f, 0.290284677f },
	{ 0.881921264f, 0.471396737f },
	{ 0.773010453f, 0.634393284f },
	{ 0.634393284f, 0.773010453f },
	{ 0.471396737f, 0.881921264f },
	{ 0.290284677f, 0.956940336f },
	{ 0.0980171403f, 0.995184727f },
	{ -0.0980171403f, 0.995184727f },
	{ -0.290284677f, 0.956940336f },
	{ -0.471396737f, 0.881921264f },
	{ -0.634393284f, 0.773010453f },
	{ -0.773010453f, 0.634393284f },
	{ -0.881921264f, 0.471396737f },
	{ -0.956940336f, 0.290284677f },
	{ -0.995184727f, 0.0980171403f },
	{ -0.995184727f, -0.0980171403f },
	{ -0.956940336f, -0.290284677f },
	{ -0.881921264f, -0.471396737f },
	{ -0.773010453f, -0.634393284f },
	{ -0.634393284f, -0.773010453f },
	{ -0.471396737f, -0.881921264f },
	{ -0.290284677f, -0.956940336f },
	{ -0.0980171403f, -0.995184727f },
	{ 0.0980171403f, -0.995184727f },
	{ 0.290284677f, -0.956940336f },
	{ 0.471396737f, -0.881921264f },
	{ 0.634393284f, -0.773010453f },
	{ 0.773010453f, -0.634393284f },
	{ 0.881921264f, -0.471396737f },
	{ 0.956940336f, -0.290284677f },
	{ 0.995184727f, -0.0980171403f },
};

// 64 unit directions: the upper half of a Fibonacci sphere, then the same points mirrored through the
// origin, so the set averages to zero and the noise has no bias.
constexpr Gradient3 GRADIENTS_3D[64] = {
	{ 0.176084807f, 0.0f, 0.984375f },
	{ -0.223110733f, 0.204387708f, 0.953125f },
	{ 0.0338763667f, -0.386003726f, 0.921875f },
	{ 0.276680579f, 0.36088082f, 0.890625f },
	{ -0.503529184f, -0.0890672228f, 0.859375f },
	{ 0.472961523f, -0.300859406f, 0.828125f },
	{ -0.156838439f, 0.583431177f, 0.796875f },
	{ -0.296495567f, -0.570884172f, 0.765625f },
	{ 0.637558654f, 0.232835398f, 0.734375f },
	{ -0.657270943f, 0.271311891f, 0.703125f },
	{ 0.313927706f, -0.670845273f, 0.671875f },
	{ 0.229806282f, 0.73265864f, 0.640625f },
	{ -0.686010527f, -0.397557123f, 0.609375f },
	{ 0.796916851f, -0.175199934f, 0.578125f },
	{ -0.481506565f, 0.684893541f, 0.546875f },
	{ -0.110109805f, -0.849709768f, 0.515625f },
	{ 0.668961187f, 0.563801197f, 0.484375f },
	{ -0.890685742f, 0.0368326518f, 0.453125f },
	{ 0.642663027f, -0.639535549f, 0.421875f },
	{ -0.0425215307f, 0.919567305f, 0.390625f },
	{ -0.597905438f, -0.716490542f, 0.359375f },
	{ 0.936198173f, 0.12596414f, 0.328125f },
	{ -0.783851047f, 0.545383142f, 0.296875f },
	{ 0.211596815f, -0.940569055f, 0.265625f },
	{ 0.48333253f, 0.843479712f, 0.234375f },
	{ -0.932831814f, -0.297598791f, 0.203125f },
	{ 0.894282082f, -0.413181004f, 0.171875f },
	{ -0.382224767f, 0.91330654f, 0.140625f },
	{ -0.336421755f, -0.935338181f, 0.109375f },
	{ 0.882483919f, 0.463808815f, 0.078125f },
	{ -0.965907076f, 0.254610005f, 0.046875f },
	{ 0.540771714f, -0.841024264f, 0.015625f },
	{ -0.176084807f, -0.0f, -0.984375f },
	{ 0.223110733f, -0.204387708f, -0.953125f },
	{ -0.0338763667f, 0.386003726f, -0.921875f },
	{ -0.276680579f, -0.36088082f, -0.890625f },
	{ 0.503529184f, 0.0890672228f, -0.859375f },
	{ -0.472961523f, 0.300859406f, -0.828125f },
	{ 0.156838439f, -0.583431177f, -0.796875f },
	{ 0.296495567f, 0.570884172f, -0.765625f },
	{ -0.637558654f, -0.232835398f, -0.734375f },
	{ 0.657270943f, -0.271311891f, -0.703125f },
	{ -0.313927706f, 0.670845273f, -0.671875f },
	{ -0.229806282f, -0.73265864f, -0.640625f },
	{ 0.686010527f, 0.397557123f, -0.609375f },
	{ -0.796916851f, 0.175199934f, -0.578125f },
	{ 0.481506565f, -0.684893541f, -0.546875f },
	{ 0.110109805f, 0.849709768f, -0.515625f },
	{ -0.668961187f, -0.563801197f, -0.484375f },
	{ 0.890685742f, -0.0368326518f, -0.453125f },
	{ -0.642663027f, 0.639535549f, -0.421875f },
	{ 0.0425215307f, -0.919567305f, -0.390625f },
	{ 0.597905438f, 0.716490542f, -0.359375f },
	{ -0.936198173f, -0.12596414f, -0.328125f },
	{ 0.783851047f, -0.545383142f, -0.296875f },
	{ -0.211596815f, 0.940569055f, -0.265625f },
	{ -0.48333253f, -0.843479712f, -0.234375f },
	{ 0.932831814f, 0.297598791f, -0.203125f },
	{ -0.894282082f, 0.413181004f, -0.171875f },
	{ 0.382224767f, -0.91330654f, -0.140625f },
	{ 0.336421755f, 0.935338181f, -0.109375f },
	{ -0.882483919f, -0.463808815f, -0.078125f },
	{ 0.965907076f, -0.254610005f, -0.046875f },
	{ -0.540771714f, 0.841024264f, -0.015625f },
};

// Lattice coordinates wrap modulo 2^32, which keeps the hashing defined for any finite input.
struct Cell {
	uint32_t index;
	float fraction;
};

inline Cell cell_of(float p_v) {
	if (p_v > -1073741824.0f && p_v < 1073741824.0f) {
		int32_t i = int32_t(p_v);
		if (float(i) > p_v) {
			i--;
		}
		return { uint32_t(i), p_v - float(i) };
	}
	// Out there a float has no fraction left; the clamp only keeps the conversion defined.
	const float clamped = p_v < -4.6e18f ? -4.6e18f : (p_v > 4.6e18f ? 4.6e18f : p_v);
	return { uint32_t(int64_t(clamped)), 0.0f };
}

// The lattice hash of a vertex is noise_kernels_mix(seed · HASH_SEED ^ x · HASH_X ^ y · HASH_Y ^ z · HASH_Z); the terms
// are computed per axis once and combined per vertex.
inline uint32_t noise_kernels_mix(uint32_t p_h) {
	p_h ^= p_h >> 16;
	p_h *= 0x7feb352du;
	p_h ^= p_h >> 15;
	p_h *= 0x846ca68bu;
	p_h ^= p_h >> 16;
	return p_h;
}

inline uint32_t hash_2d(int32_t p_seed, uint32_t p_x, uint32_t p_y) {
	return noise_kernels_mix((uint32_t(p_seed) * HASH_SEED) ^ (p_x * HASH_X) ^ (p_y * HASH_Y));
}

inline uint32_t hash_3d(int32_t p_seed, uint32_t p_x, uint32_t p_y, uint32_t p_z) {
	return noise_kernels_mix((uint32_t(p_seed) * HASH_SEED) ^ (p_x * HASH_X) ^ (p_y * HASH_Y) ^ (p_z * HASH_Z));
}

inline float gradient_dot_2d(uint32_t p_hash, float p_dx, float p_dy) {
	const Gradient2 &g = GRADIENTS_2D[p_hash >> 27];
	return g.x * p_dx + g.y * p_dy;
}

inline float gradient_dot_3d(uint32_t p_hash, float p_dx, float p_dy, float p_dz) {
	const Gradient3 &g = GRADIENTS_3D[p_hash >> 26];
	return g.x * p_dx + g.y * p_dy + g.z * p_dz;
}

// In [-1, 1].
inline float lattice_value(uint32_t p_hash) {
	return float(p_hash >> 8) * (2.0f / 16777215.0f) - 1.0f;
}

inline float quintic(float p_t) {
	return p_t * p_t * p_t * (p_t * (p_t * 6.0f - 15.0f) + 10.0f);
}

// Quintic interpolation over the square (cubic) grid cell around the sample, between what p_vertex
// gives each of its corners: it takes the corner's lattice coordinates and the sample's offset from it.
template <typename Vertex>
inline float grid_2d(float p_x, float p_y, const Vertex &p_vertex) {
	const Cell cx = cell_of(p_x);
	const Cell cy = cell_of(p_y);
	const float u = quintic(cx.fraction);
	const float v = quintic(cy.fraction);
	float rows[2];
	for (int j = 0; j < 2; j++) {
		const float dy = cy.fraction - float(j);
		const uint32_t ly = cy.index + uint32_t(j);
		rows[j] = godot::Math::lerp(p_vertex(cx.index, ly, cx.fraction, dy), p_vertex(cx.index + 1u, ly, cx.fraction - 1.0f, dy), u);
	}
	return godot::Math::lerp(rows[0], rows[1], v);
}

template <typename Vertex>
inline float grid_3d(float p_x, float p_y, float p_z, const Vertex &p_vertex) {
	const Cell cx = cell_of(p_x);
	const Cell cy = cell_of(p_y);
	const Cell cz = cell_of(p_z);
	const float u = quintic(cx.fraction);
	const float v = quintic(cy.fraction);
	const float w = quintic(cz.fraction);
	float layers[2];
	for (int k = 0; k < 2; k++) {
		const float dz = cz.fraction - float(k);
		const uint32_t lz = cz.index + uint32_t(k);
		float rows[2];
		for (int j = 0; j < 2; j++) {
			const float dy = cy.fraction - float(j);
			const uint32_t ly = cy.index + uint32_t(j);
			rows[j] = godot::Math::lerp(p_vertex(cx.index, ly, lz, cx.fraction, dy, dz), p_vertex(cx.index + 1u, ly, lz, cx.fraction - 1.0f, dy, dz), u);
		}
		layers[k] = godot::Math::lerp(rows[0], rows[1], v);
	}
	return godot::Math::lerp(layers[0], layers[1], w);
}

// Sums (r² - d²)⁴ · (g · d) over every vertex of the triangular lattice closer than r. With r² at most
// 2/3 (the edge length squared), only these eight vertices around the skewed cell, at layers -1 to 2
// from its corner, can be that close: the rest of the 4 x 4 block is at least one edge away.
constexpr int CANDIDATES_2D[8][2] = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 }, { -1, 0 }, { 0, -1 }, { 2, 1 }, { 1, 2 } };

float simplex_sum_2d(int32_t p_seed, float p_x, float p_y, float p_r2) {
	const Cell cx = cell_of(p_x);
	const Cell cy = cell_of(p_y);
	const uint32_t seed_term = uint32_t(p_seed) * HASH_SEED;
	uint32_t hx[4];
	uint32_t hy[4];
	for (int layer = 0; layer < 4; layer++) {
		hx[layer] = (cx.index + uint32_t(layer - 1)) * HASH_X;
		hy[layer] = (cy.index + uint32_t(layer - 1)) * HASH_Y;
	}
	float value = 0.0f;
	// No branch on the kernel's reach: which vertices count is a coin toss per sample, and a zero weight
	// costs less than a mispredicted jump.
#pragma GCC unroll 8
	for (const auto &offset : CANDIDATES_2D) {
		const float vx = cx.fraction - float(offset[0]);
		const float vy = cy.fraction - float(offset[1]);
		// Back to the unskewed frame, where the kernel is round.
		const float t = (vx + vy) * G2;
		const float dx = vx - t;
		const float dy = vy - t;
		float a = std::max(p_r2 - dx * dx - dy * dy, 0.0f);
		a *= a;
		const uint32_t h = noise_kernels_mix(seed_term ^ hx[offset[0] + 1] ^ hy[offset[1] + 1]);
		value += a * a * gradient_dot_2d(h, dx, dy);
	}
	return value;
}

// The body-centred cubic lattice: the integer grid and the same grid moved by a half in every axis,
// hashed at doubled coordinates (even for the first, odd for the second). With r below 1 only the two
// nearest layers per axis of each grid can reach the sample.
struct Layers {
	// [grid][layer]: the distance from the layer to the sample, and the layer's hash term.
	float distance[2][2];
	uint32_t hash[2][2];
};

inline Layers layers_of(const Cell &p_cell, uint32_t p_factor) {
	Layers layers;
	const uint32_t doubled = p_cell.index * 2u;
	layers.distance[0][0] = p_cell.fraction;
	layers.distance[0][1] = p_cell.fraction - 1.0f;
	layers.hash[0][0] = doubled * p_factor;
	layers.hash[0][1] = (doubled + 2u) * p_factor;
	// The half grid's nearer layers: at -0.5 and 0.5 from the cell's corner, or at 0.5 and 1.5.
	const bool low = p_cell.fraction < 0.5f;
	layers.distance[1][0] = p_cell.fraction - (low ? -0.5f : 0.5f);
	layers.distance[1][1] = p_cell.fraction - (low ? 0.5f : 1.5f);
	layers.hash[1][0] = (low ? doubled - 1u : doubled + 1u) * p_factor;
	layers.hash[1][1] = (low ? doubled + 1u : doubled + 3u) * p_factor;
	return layers;
}

float simplex_sum_3d(int32_t p_seed, float p_x, float p_y, float p_z, float p_r2) {
	const Layers lx = layers_of(cell_of(p_x), HASH_X);
	const Layers ly = layers_of(cell_of(p_y), HASH_Y);
	const Layers lz = layers_of(cell_of(p_z), HASH_Z);
	const uint32_t seed_term = uint32_t(p_seed) * HASH_SEED;
	float value = 0.0f;
	// Unrolled, the sixteen vertices are independent work the processor can overlap.
#pragma GCC unroll 2
	for (int grid = 0; grid < 2; grid++) {
#pragma GCC unroll 8
		for (int corner = 0; corner < 8; corner++) {
			const int ix = corner & 1;
			const int iy = (corner >> 1) & 1;
			const int iz = corner >> 2;
			const float dx = lx.distance[grid][ix];
			const float dy = ly.distance[grid][iy];
			const float dz = lz.distance[grid][iz];
			float a = std::max(p_r2 - dx * dx - dy * dy - dz * dz, 0.0f);
			a *= a;
			const uint32_t h = noise_kernels_mix(seed_term ^ lx.hash[grid][ix] ^ ly.hash[grid][iy] ^ lz.hash[grid][iz]);
			value += a * a * gradient_dot_3d(h, dx, dy, dz);
		}
	}
	return value;
}

} // namespace

void skew_2d(float &r_x, float &r_y) {
	const float t = (r_x + r_y) * F2;
	r_x += t;
	r_y += t;
}

void rotate_3d(float &r_x, float &r_y, float &r_z) {
	// A half turn about the main diagonal: the input axes then cross the lattice's axes at an angle, so
	// axis-aligned slices of the noise show no grid.
	const float r = (r_x + r_y + r_z) * (2.0f / 3.0f);
	r_x = r - r_x;
	r_y = r - r_y;
	r_z = r - r_z;
}

float simplex_2d(int32_t p_seed, float p_x, float p_y) {
	return simplex_sum_2d(p_seed, p_x, p_y, SIMPLEX_2D_R2) * SIMPLEX_2D_SCALE;
}

float simplex_3d(int32_t p_seed, float p_x, float p_y, float p_z) {
	return simplex_sum_3d(p_seed, p_x, p_y, p_z, SIMPLEX_3D_R2) * SIMPLEX_3D_SCALE;
}

float simplex_smooth_2d(int32_t p_seed, float p_x, float p_y) {
	return simplex_sum_2d(p_seed, p_x, p_y, SIMPLEX_SMOOTH_2D_R2) * SIMPLEX_SMOOTH_2D_SCALE;
}

float simplex_smooth_3d(int32_t p_seed, float p_x, float p_y, float p_z) {
	return simplex_sum_3d(p_seed, p_x, p_y, p_z, SIMPLEX_SMOOTH_3D_R2) * SIMPLEX_SMOOTH_3D_SCALE;
}

float perlin_2d(int32_t p_seed, float p_x, float p_y) {
	return grid_2d(p_x, p_y, [p_seed](uint32_t p_i, uint32_t p_j, float p_dx, float p_dy) {
		return gradient_dot_2d(hash_2d(p_seed, p_i, p_j), p_dx, p_dy);
	}) * PERLIN_2D_SCALE;
}

float perlin_3d(int32_t p_seed, float p_x, float p_y, float p_z) {
	return grid_3d(p_x, p_y, p_z, [p_seed](uint32_t p_i, uint32_t p_j, uint32_t p_k, float p_dx, float p_dy, float p_dz) {
		return gradient_dot_3d(hash_3d(p_seed, p_i, p_j, p_k), p_dx, p_dy, p_dz);
	}) * PERLIN_3D_SCALE;
}

float value_2d(int32_t p_seed, float p_x, float p_y) {
	return grid_2d(p_x, p_y, [p_seed](uint32_t p_i, uint32_t p_j, float, float) {
		return lattice_value(hash_2d(p_seed, p_i, p_j));
	});
}

float value_3d(int32_t p_seed, float p_x, float p_y, float p_z) {
	return grid_3d(p_x, p_y, p_z, [p_seed](uint32_t p_i, uint32_t p_j, uint32_t p_k, float, float, float) {
		return lattice_value(hash_3d(p_seed, p_i, p_j, p_k));
	});
}

} // namespace standin::noise
