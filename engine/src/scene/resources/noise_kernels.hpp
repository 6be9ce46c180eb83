#pragma once

// Single-octave lattice noises behind FastNoiseLite. Each is a pure function of the seed and the
// position, in single precision, with the result scaled so that its worst case stays within [-1, 1].

#include <cstdint>

namespace standin::noise {

// The simplex noises take coordinates already moved onto their lattice: skew_2d for the triangular
// lattice in 2D, rotate_3d for the body-centred cubic lattice in 3D. Both are linear, so a caller can
// transform once and scale the result by the lacunarity per octave.
void skew_2d(float &r_x, float &r_y);
void rotate_3d(float &r_x, float &r_y, float &r_z);

// OpenSimplex2: the narrow kernel, three vertices in 2D.
float simplex_2d(int32_t p_seed, float p_x, float p_y);
float simplex_3d(int32_t p_seed, float p_x, float p_y, float p_z);
// OpenSimplex2S: the same lattices with the wider, smoother kernel.
float simplex_smooth_2d(int32_t p_seed, float p_x, float p_y);
float simplex_smooth_3d(int32_t p_seed, float p_x, float p_y, float p_z);

// Gradient and value noise on the square (cubic) grid, quintic interpolation, plain coordinates.
float perlin_2d(int32_t p_seed, float p_x, float p_y);
float perlin_3d(int32_t p_seed, float p_x, float p_y, float p_z);
float value_2d(int32_t p_seed, float p_x, float p_y);
float value_3d(int32_t p_seed, float p_x, float p_y, float p_z);

} // namespace standin::noise
