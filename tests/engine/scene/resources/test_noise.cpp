/*
 * Checks FastNoiseLite and its base class Noise: settings, reproducibility, value range,
 * continuity, fractal layering, unusual input, concurrent reads and image output. Many tests build
 * generators with the fixture's make helper, sample them at the points from sample_points, and
 * loop over IMPLEMENTED_TYPES so that each listed type meets the same demands. Where two routes
 * should run the same calculation the values are compared exactly; statistical claims use counts
 * or bounds instead.
 */
#include "test_util.h"

#include <godot_cpp/classes/fast_noise_lite.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/noise.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector3.hpp>
#include <standin/harness.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace godot;

namespace {

class NoiseTest : public ::testing::Test {
protected:
	void SetUp() override {
		standin::initialize_engine();
	}

	// The defaults differ from those of a new generator, which uses FBM at frequency 0.01. Here a
	// test gets a single octave at frequency 1, so input coordinates reach the noise unscaled
	// unless the test asks otherwise.
	static Ref<FastNoiseLite> make(FastNoiseLite::NoiseType p_type, int32_t p_seed, FastNoiseLite::FractalType p_fractal = FastNoiseLite::FRACTAL_NONE, float p_frequency = 1.0f) {
		Ref<FastNoiseLite> noise;
		noise.instantiate();
		noise->set_noise_type(p_type);
		noise->set_seed(p_seed);
		noise->set_fractal_type(p_fractal);
		noise->set_frequency(p_frequency);
		return noise;
	}

	// Points spread over a wide range on both sides of zero, the same for every run.
	static std::vector<Vector3> sample_points(int p_count, float p_extent) {
		// The generator is seeded afresh on each call, so equal arguments give equal points within
		// a build.
		std::mt19937 rng(1234u);
		std::uniform_real_distribution<float> dist(-p_extent, p_extent);
		std::vector<Vector3> points;
		points.reserve(size_t(p_count));
		for (int i = 0; i < p_count; i++) {
			// C++ does not fix the order in which the three arguments are evaluated, so which draw
			// becomes x, y or z may vary between compilers. Tests should not depend on particular
			// coordinates.
			points.push_back(Vector3(dist(rng), dist(rng), dist(rng)));
		}
		return points;
	}
};

// Pairs a noise type with the label that failure messages show for it.
struct TypeCase {
	FastNoiseLite::NoiseType type;
	const char *name;
};

// A type added here is put through the shared checks below. TYPE_CELLULAR and TYPE_VALUE_CUBIC are
// left out because they have a fallback test of their own.
const TypeCase IMPLEMENTED_TYPES[] = {
	{ FastNoiseLite::TYPE_SIMPLEX_SMOOTH, "simplex smooth" },
	{ FastNoiseLite::TYPE_SIMPLEX, "simplex" },
	{ FastNoiseLite::TYPE_PERLIN, "perlin" },
	{ FastNoiseLite::TYPE_VALUE, "value" },
};

TEST_F(NoiseTest, DefaultsAreTheEngines) {
	Ref<FastNoiseLite> noise;
	noise.instantiate();
	EXPECT_EQ(noise->get_seed(), 0);
	EXPECT_FLOAT_EQ(noise->get_frequency(), 0.01f);
	EXPECT_EQ(noise->get_noise_type(), FastNoiseLite::TYPE_SIMPLEX_SMOOTH);
	EXPECT_EQ(noise->get_offset(), Vector3(0, 0, 0));
	EXPECT_EQ(noise->get_fractal_type(), FastNoiseLite::FRACTAL_FBM);
	EXPECT_EQ(noise->get_fractal_octaves(), 5);
	EXPECT_FLOAT_EQ(noise->get_fractal_gain(), 0.5f);
	EXPECT_FLOAT_EQ(noise->get_fractal_lacunarity(), 2.0f);
	EXPECT_FLOAT_EQ(noise->get_fractal_weighted_strength(), 0.0f);
	EXPECT_FLOAT_EQ(noise->get_fractal_ping_pong_strength(), 2.0f);
	EXPECT_FALSE(noise->is_domain_warp_enabled());
}

// The scene loader and the inspector reach the settings by property name.
TEST_F(NoiseTest, PropertiesReachTheSettings) {
	Ref<FastNoiseLite> noise;
	noise.instantiate();
	noise->set("noise_type", int64_t(FastNoiseLite::TYPE_PERLIN));
	noise->set("seed", int64_t(77));
	noise->set("frequency", 0.25);
	noise->set("offset", Vector3(1, 2, 3));
	noise->set("fractal_type", int64_t(FastNoiseLite::FRACTAL_RIDGED));
	noise->set("fractal_octaves", int64_t(3));
	noise->set("fractal_gain", 0.75);
	noise->set("fractal_lacunarity", 3.0);
	EXPECT_EQ(noise->get_noise_type(), FastNoiseLite::TYPE_PERLIN);
	EXPECT_EQ(noise->get_seed(), 77);
	EXPECT_FLOAT_EQ(noise->get_frequency(), 0.25f);
	EXPECT_EQ(noise->get_offset(), Vector3(1, 2, 3));
	EXPECT_EQ(noise->get_fractal_type(), FastNoiseLite::FRACTAL_RIDGED);
	EXPECT_EQ(noise->get_fractal_octaves(), 3);
	EXPECT_FLOAT_EQ(noise->get_fractal_gain(), 0.75f);
	EXPECT_FLOAT_EQ(noise->get_fractal_lacunarity(), 3.0f);
	EXPECT_EQ(int64_t(noise->get("noise_type")), int64_t(FastNoiseLite::TYPE_PERLIN));

	const float direct = noise->get_noise_3d(10.5f, -3.25f, 7.0f);
	// A Variant stores floating point as double, and a float survives the trip there and back
	// unchanged, so exact equality is a fair demand.
	EXPECT_EQ(float(noise->call("get_noise_3d", 10.5f, -3.25f, 7.0f)), direct);
}

TEST_F(NoiseTest, SameSeedGivesTheSameNoiseInEveryInstance) {
	const std::vector<Vector3> points = sample_points(500, 300.0f);
	for (const TypeCase &c : IMPLEMENTED_TYPES) {
		SCOPED_TRACE(c.name);
		Ref<FastNoiseLite> a = make(c.type, 1234, FastNoiseLite::FRACTAL_FBM, 0.05f);
		Ref<FastNoiseLite> b = make(c.type, 1234, FastNoiseLite::FRACTAL_FBM, 0.05f);
		for (const Vector3 &p : points) {
			// Equality is exact because both generators run the same calculation on the same
			// input.
			ASSERT_EQ(a->get_noise_2d(p.x, p.y), b->get_noise_2d(p.x, p.y));
			ASSERT_EQ(a->get_noise_3d(p.x, p.y, p.z), b->get_noise_3d(p.x, p.y, p.z));
		}
	}
}

TEST_F(NoiseTest, DifferentSeedsAndTypesGiveDifferentNoise) {
	const std::vector<Vector3> points = sample_points(400, 50.0f);
	for (const TypeCase &c : IMPLEMENTED_TYPES) {
		SCOPED_TRACE(c.name);
		// Neighbouring seeds matter most: FBM gives octave n the seed plus n, so seeds 0 and 1
		// must already be unrelated or the octaves would resemble each other. The other pairs
		// cover a negative seed and two distant ones.
		const int32_t seeds[][2] = { { 0, 1 }, { 1, 2 }, { 0, -1 }, { 12345, 54321 } };
		for (const auto &pair : seeds) {
			Ref<FastNoiseLite> a = make(c.type, pair[0]);
			Ref<FastNoiseLite> b = make(c.type, pair[1]);
			int differ_2d = 0;
			int differ_3d = 0;
			for (const Vector3 &p : points) {
				// The comparison adds 1 when the values differ clearly. Unrelated noise can still
				// agree by chance at some points, so the test asks for more than 360 of 400, or 90
				// percent, and not for all.
				differ_2d += std::fabs(a->get_noise_2d(p.x, p.y) - b->get_noise_2d(p.x, p.y)) > 1e-3f;
				differ_3d += std::fabs(a->get_noise_3d(p.x, p.y, p.z) - b->get_noise_3d(p.x, p.y, p.z)) > 1e-3f;
			}
			EXPECT_GT(differ_2d, 360) << "seeds " << pair[0] << ", " << pair[1];
			EXPECT_GT(differ_3d, 360) << "seeds " << pair[0] << ", " << pair[1];
		}
	}
	Ref<FastNoiseLite> smooth = make(FastNoiseLite::TYPE_SIMPLEX_SMOOTH, 5);
	for (const TypeCase &c : IMPLEMENTED_TYPES) {
		// Comparing smooth simplex with itself would find no differences and fail the check.
		if (c.type == FastNoiseLite::TYPE_SIMPLEX_SMOOTH) {
			continue;
		}
		Ref<FastNoiseLite> other = make(c.type, 5);
		int differ = 0;
		for (const Vector3 &p : points) {
			differ += std::fabs(smooth->get_noise_3d(p.x, p.y, p.z) - other->get_noise_3d(p.x, p.y, p.z)) > 1e-3f;
		}
		EXPECT_GT(differ, 360) << c.name;
	}
}

// Bounded by 1, but the range is really used: a wrong normalisation shows as a squeezed or clipped range.
TEST_F(NoiseTest, StaysWithinOneAndUsesTheRange) {
	const std::vector<Vector3> points = sample_points(60000, 400.0f);
	const FastNoiseLite::FractalType fractals[] = { FastNoiseLite::FRACTAL_NONE, FastNoiseLite::FRACTAL_FBM, FastNoiseLite::FRACTAL_RIDGED, FastNoiseLite::FRACTAL_PING_PONG };
	for (const TypeCase &c : IMPLEMENTED_TYPES) {
		for (FastNoiseLite::FractalType fractal : fractals) {
			SCOPED_TRACE(std::string(c.name) + ", fractal " + std::to_string(int(fractal)));
			Ref<FastNoiseLite> noise = make(c.type, 99, fractal);
			// The minima start above the valid range and the maxima below it, so the first sample
			// replaces them.
			float lo2 = 2.0f, hi2 = -2.0f, lo3 = 2.0f, hi3 = -2.0f;
			double sum = 0.0;
			for (const Vector3 &p : points) {
				const float v2 = noise->get_noise_2d(p.x, p.y);
				const float v3 = noise->get_noise_3d(p.x, p.y, p.z);
				lo2 = std::min(lo2, v2);
				hi2 = std::max(hi2, v2);
				lo3 = std::min(lo3, v3);
				hi3 = std::max(hi3, v3);
				sum += v3;
			}
			EXPECT_GE(lo2, -1.0f);
			EXPECT_LE(hi2, 1.0f);
			EXPECT_GE(lo3, -1.0f);
			EXPECT_LE(hi3, 1.0f);
			EXPECT_GT(hi2, 0.4f);
			EXPECT_GT(hi3, 0.4f);
			// Ridged noise reaches -1 only where every octave peaks at once.
			if (fractal != FastNoiseLite::FRACTAL_RIDGED) {
				EXPECT_LT(lo2, -0.4f);
				EXPECT_LT(lo3, -0.4f);
			}
			// Ridged and ping-pong noise fold the values, which moves their average away from 0,
			// so only the other two modes are checked for bias. The mean is taken over the 3D
			// samples.
			if (fractal == FastNoiseLite::FRACTAL_NONE || fractal == FastNoiseLite::FRACTAL_FBM) {
				EXPECT_NEAR(sum / double(points.size()), 0.0, 0.05) << "noise is biased";
			}
		}
	}
}

// Small steps give small changes everywhere, in particular where a walk crosses lattice cells. A
// lattice point missed on one side of a cell border shows as a jump: a step that differs from its
// neighbours, where smooth noise has second differences far below the threshold.
TEST_F(NoiseTest, IsContinuousAcrossCells) {
	// The three axes, a diagonal and an oblique direction cross cell borders at different angles.
	// Along z the 2D sample point stays put, so that direction tests only the 3D noise.
	const Vector3 directions[] = { Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(1, 1, 1).normalized(), Vector3(-0.3f, 0.8f, -0.52f).normalized() };
	const Vector3 start(-7.3f, -5.1f, -6.7f);
	// 15000 steps of 0.001 cover about 15 units. At frequency 1 the walk along x runs from -7.3 to
	// about 7.7, passing many cells and the change of sign at 0.
	const float step = 1e-3f;
	for (const TypeCase &c : IMPLEMENTED_TYPES) {
		SCOPED_TRACE(c.name);
		Ref<FastNoiseLite> noise = make(c.type, 7);
		for (const Vector3 &dir : directions) {
			SCOPED_TRACE("direction " + std::to_string(dir.x) + ", " + std::to_string(dir.y) + ", " + std::to_string(dir.z));
			// Index 0 holds the 2D results and index 1 the 3D ones. steepest is the largest change
			// between neighbouring samples, sharpest the largest second difference; previous keeps
			// the last two values, older first.
			float steepest[2] = { 0.0f, 0.0f };
			float sharpest[2] = { 0.0f, 0.0f };
			float previous[2][2] = {};
			for (int i = 0; i < 15000; i++) {
				// Each position is computed from the start and not from the previous position, so
				// rounding errors do not add up along the walk.
				const Vector3 p = start + dir * (float(i) * step);
				const float values[2] = { float(noise->get_noise_2d(p.x, p.y)), float(noise->get_noise_3dv(p)) };
				for (int d = 0; d < 2; d++) {
					if (i >= 1) {
						steepest[d] = std::max(steepest[d], std::fabs(values[d] - previous[d][1]));
					}
					if (i >= 2) {
						// An even slope cancels out: 0.100, 0.101, 0.102 gives 0. A small jump
						// stands out: 0.100, 0.101, 0.104 gives 0.002, above the 5e-4 limit,
						// although its step of 0.003 would pass the steepness check. Two earlier
						// samples are needed, hence i >= 2.
						sharpest[d] = std::max(sharpest[d], std::fabs(values[d] - 2.0f * previous[d][1] + previous[d][0]));
					}
					// The older slot must be filled before the newer one is overwritten, or both
					// would hold the current value.
					previous[d][0] = previous[d][1];
					previous[d][1] = values[d];
				}
			}
			EXPECT_LT(steepest[0], 0.02f) << "2D";
			EXPECT_LT(steepest[1], 0.02f) << "3D";
			EXPECT_LT(sharpest[0], 5e-4f) << "2D";
			EXPECT_LT(sharpest[1], 5e-4f) << "3D";
		}
	}
}

// FBM: octave n samples seed + n at frequency · lacunarity^n, weighted gain^n, divided by the sum of the
// weights. Rebuilt here from single octaves.
TEST_F(NoiseTest, FbmSumsOctavesWithGainAndLacunarity) {
	struct Case {
		int octaves;
		float gain;
		float lacunarity;
	};
	const Case cases[] = { { 1, 0.5f, 2.0f }, { 3, 0.5f, 2.0f }, { 3, 0.8f, 2.0f }, { 3, 0.5f, 3.0f }, { 5, 0.3f, 1.7f } };
	const std::vector<Vector3> points = sample_points(200, 200.0f);
	for (const TypeCase &t : IMPLEMENTED_TYPES) {
		for (const Case &c : cases) {
			SCOPED_TRACE(std::string(t.name) + ", octaves " + std::to_string(c.octaves) + ", gain " + std::to_string(c.gain) + ", lacunarity " + std::to_string(c.lacunarity));
			Ref<FastNoiseLite> fbm = make(t.type, 40, FastNoiseLite::FRACTAL_FBM, 0.02f);
			fbm->set_fractal_octaves(c.octaves);
			fbm->set_fractal_gain(c.gain);
			fbm->set_fractal_lacunarity(c.lacunarity);
			std::vector<Ref<FastNoiseLite>> octaves;
			float weight = 1.0f;
			float total = 0.0f;
			float frequency = 0.02f;
			std::vector<float> weights;
			// With 3 octaves, gain 0.5 and lacunarity 2, this builds seeds 40, 41 and 42 at
			// frequencies 0.02, 0.04 and 0.08 with weights 1, 0.5 and 0.25, for a total of 1.75.
			for (int i = 0; i < c.octaves; i++) {
				octaves.push_back(make(t.type, 40 + i, FastNoiseLite::FRACTAL_NONE, frequency));
				weights.push_back(weight);
				total += weight;
				weight *= c.gain;
				frequency *= c.lacunarity;
			}
			for (const Vector3 &p : points) {
				float expected2 = 0.0f;
				float expected3 = 0.0f;
				for (size_t i = 0; i < octaves.size(); i++) {
					// The division needs the complete total, so the weights are collected in a
					// loop of their own first. Dividing by it keeps the sum within the range of a
					// single octave.
					expected2 += octaves[i]->get_noise_2d(p.x, p.y) * weights[i] / total;
					expected3 += octaves[i]->get_noise_3d(p.x, p.y, p.z) * weights[i] / total;
				}
				// The reference adds and scales in its own order, so a small rounding difference
				// is allowed here.
				ASSERT_NEAR(fbm->get_noise_2d(p.x, p.y), expected2, 2e-4f);
				ASSERT_NEAR(fbm->get_noise_3d(p.x, p.y, p.z), expected3, 2e-4f);
			}
		}
	}
}

TEST_F(NoiseTest, EachFractalSettingChangesTheResult) {
	const std::vector<Vector3> points = sample_points(200, 200.0f);
	Ref<FastNoiseLite> base = make(FastNoiseLite::TYPE_SIMPLEX_SMOOTH, 3, FastNoiseLite::FRACTAL_FBM, 0.03f);
	base->set_fractal_octaves(3);
	// Applies one change to a duplicate of base and returns at how many of the 200 points the
	// noise then differs. base itself is never altered, so the changes are measured separately and
	// do not build on each other.
	auto changed_by = [&](auto p_change) {
		Ref<FastNoiseLite> other = base->duplicate();
		p_change(*other.ptr());
		int differ = 0;
		for (const Vector3 &p : points) {
			differ += std::fabs(other->get_noise_3d(p.x, p.y, p.z) - base->get_noise_3d(p.x, p.y, p.z)) > 1e-4f;
		}
		return differ;
	};
	// This control run changes nothing and must count 0, which ties the counts below to the
	// changed setting and not to the duplication.
	EXPECT_EQ(changed_by([](FastNoiseLite &) {}), 0) << "a duplicate samples the same noise";
	EXPECT_GT(changed_by([](FastNoiseLite &n) { n.set_fractal_octaves(4); }), 180);
	EXPECT_GT(changed_by([](FastNoiseLite &n) { n.set_fractal_gain(0.7f); }), 180);
	EXPECT_GT(changed_by([](FastNoiseLite &n) { n.set_fractal_lacunarity(2.5f); }), 180);
	EXPECT_GT(changed_by([](FastNoiseLite &n) { n.set_fractal_weighted_strength(0.5f); }), 180);
	EXPECT_GT(changed_by([](FastNoiseLite &n) { n.set_fractal_type(FastNoiseLite::FRACTAL_RIDGED); }), 180);
}

// The offset moves the input before the frequency scales it; 1D noise is the 2D noise at y = 0.
TEST_F(NoiseTest, OffsetAndLowerDimensions) {
	Ref<FastNoiseLite> plain;
	plain.instantiate();
	Ref<FastNoiseLite> moved;
	moved.instantiate();
	moved->set_offset(Vector3(30.0f, -12.5f, 8.0f));
	const std::vector<Vector3> points = sample_points(200, 500.0f);
	for (const Vector3 &p : points) {
		// Both generators keep the default frequency of 0.01. If the offset were added after
		// scaling, 30 would move the input by 3000 units and the values would not match.
		ASSERT_EQ(moved->get_noise_3d(p.x, p.y, p.z), plain->get_noise_3d(p.x + 30.0f, p.y - 12.5f, p.z + 8.0f));
		ASSERT_EQ(moved->get_noise_2d(p.x, p.y), plain->get_noise_2d(p.x + 30.0f, p.y - 12.5f));
		ASSERT_EQ(plain->get_noise_1d(p.x), plain->get_noise_2d(p.x, 0.0f));
		ASSERT_EQ(plain->get_noise_2dv(Vector2(p.x, p.y)), plain->get_noise_2d(p.x, p.y));
		ASSERT_EQ(plain->get_noise_3dv(p), plain->get_noise_3d(p.x, p.y, p.z));
	}
}

// Through the base, whether called directly or by name, every sampling method reaches the generator
// behind it; the base alone answers 0.
TEST_F(NoiseTest, TheBaseSamplesTheGeneratorBehindIt) {
	Ref<FastNoiseLite> fast = make(FastNoiseLite::TYPE_PERLIN, 7, FastNoiseLite::FRACTAL_FBM, 0.05f);
	// The same object is held as a plain Noise, so the calls below must be dispatched to the
	// FastNoiseLite implementation.
	const Ref<Noise> noise = fast;
	Ref<Noise> bare;
	bare.instantiate();
	int nonzero = 0;
	for (const Vector3 &p : sample_points(50, 200.0f)) {
		// This array and the two after it list the five sampling methods in the same order, so
		// index i means the same method in each.
		const double by_name[] = {
			noise->call("get_noise_1d", p.x),
			noise->call("get_noise_2d", p.x, p.y),
			noise->call("get_noise_2dv", Vector2(p.x, p.y)),
			noise->call("get_noise_3d", p.x, p.y, p.z),
			noise->call("get_noise_3dv", p),
		};
		const double direct[] = { noise->get_noise_1d(p.x), noise->get_noise_2d(p.x, p.y), noise->get_noise_2dv(Vector2(p.x, p.y)), noise->get_noise_3d(p.x, p.y, p.z), noise->get_noise_3dv(p) };
		const double base[] = { bare->get_noise_1d(p.x), bare->get_noise_2d(p.x, p.y), bare->get_noise_2dv(Vector2(p.x, p.y)), bare->get_noise_3d(p.x, p.y, p.z), bare->get_noise_3dv(p) };
		for (int i = 0; i < 5; i++) {
			ASSERT_EQ(by_name[i], direct[i]) << i;
			ASSERT_EQ(base[i], 0.0) << i;
			nonzero += direct[i] != 0.0;
		}
		ASSERT_EQ(direct[0], noise->get_noise_2d(p.x, 0.0));
		ASSERT_EQ(direct[2], direct[1]);
		ASSERT_EQ(direct[4], direct[3]);
	}
	// 50 points times 5 methods make 250 values. Requiring more than 200 non-zero ones keeps the
	// equality checks from passing on a generator that answers 0 throughout.
	EXPECT_GT(nonzero, 200);
}

// Far from the origin and for non-finite input the noise stays defined and bounded.
TEST_F(NoiseTest, ExtremeInputStaysDefined) {
	const float inf = std::numeric_limits<float>::infinity();
	const float nan = std::numeric_limits<float>::quiet_NaN();
	for (const TypeCase &c : IMPLEMENTED_TYPES) {
		SCOPED_TRACE(c.name);
		Ref<FastNoiseLite> noise = make(c.type, 1, FastNoiseLite::FRACTAL_FBM);
		// -3.3e7 is already beyond the range where a float holds each whole number. 2.1e9 just
		// fits a 32-bit integer, but the fifth default octave multiplies it by 16, and 3e30
		// exceeds even 64 bits, so a plain conversion to a cell index would overflow.
		const float far_values[] = { 1e6f, -3.3e7f, 2.1e9f, -5e12f, 3e30f };
		for (float v : far_values) {
			const float n3 = noise->get_noise_3d(v, -v, v * 0.5f);
			const float n2 = noise->get_noise_2d(v, v);
			EXPECT_TRUE(std::isfinite(n3) && std::fabs(n3) <= 1.0f) << v;
			EXPECT_TRUE(std::isfinite(n2) && std::fabs(n2) <= 1.0f) << v;
		}
		// Non-finite coordinates must give exactly 0, so that NaN does not spread into whatever
		// uses the noise.
		EXPECT_EQ(noise->get_noise_3d(nan, 0.0f, 0.0f), 0.0f);
		EXPECT_EQ(noise->get_noise_2d(inf, 0.0f), 0.0f);
	}
}

// The sampling methods read shared state only, so threads see exactly what one thread sees.
TEST_F(NoiseTest, ConcurrentReadsMatchSerialOnes) {
	Ref<FastNoiseLite> noise;
	noise.instantiate();
	noise->set_fractal_octaves(3);
	const std::vector<Vector3> points = sample_points(4000, 300.0f);
	std::vector<float> serial;
	for (const Vector3 &p : points) {
		serial.push_back(noise->get_noise_3dv(p));
	}
	// The outer vector is sized before the threads start, and each thread appends only to its own
	// entry. Nothing reallocates under another thread, and no lock is needed.
	std::vector<std::vector<float>> results(4);
	std::vector<std::thread> threads;
	for (size_t t = 0; t < results.size(); t++) {
		// t is captured by value because the loop variable changes while the thread runs. The
		// other captures are references, which stay valid because the threads are joined before
		// the test ends.
		threads.emplace_back([&, t] {
			const FastNoiseLite *reader = noise.ptr();
			for (const Vector3 &p : points) {
				results[t].push_back(reader->get_noise_3dv(p));
			}
		});
	}
	for (std::thread &thread : threads) {
		// Joining makes the results complete before they are compared. It is also required by
		// std::thread, which terminates the program if destroyed while still joinable.
		thread.join();
	}
	for (const std::vector<float> &result : results) {
		EXPECT_EQ(result, serial);
	}
}

// Types the stand-in does not generate fall back to the smooth simplex noise.
TEST_F(NoiseTest, UnsupportedTypesFallBackToSmoothSimplex) {
	Ref<FastNoiseLite> smooth = make(FastNoiseLite::TYPE_SIMPLEX_SMOOTH, 8);
	const FastNoiseLite::NoiseType unsupported[] = { FastNoiseLite::TYPE_CELLULAR, FastNoiseLite::TYPE_VALUE_CUBIC };
	for (FastNoiseLite::NoiseType type : unsupported) {
		Ref<FastNoiseLite> other;
		// Anything printed while the type is set is captured and dropped; this test judges the
		// fallback by the sampled values.
		test_util::capture([&] { other = make(type, 8); });
		// The getter still reports the requested type, so the fallback shows in the samples and
		// not in the setting.
		EXPECT_EQ(other->get_noise_type(), type);
		for (const Vector3 &p : sample_points(50, 30.0f)) {
			ASSERT_EQ(other->get_noise_3dv(p), smooth->get_noise_3dv(p));
		}
	}
}

TEST_F(NoiseTest, ImagesMapTheNoiseToGrey) {
	Ref<FastNoiseLite> fast = make(FastNoiseLite::TYPE_SIMPLEX_SMOOTH, 2, FastNoiseLite::FRACTAL_FBM, 0.05f);
	Ref<Noise> noise = fast;
	Ref<Image> normalized = noise->get_image(32, 24);
	ASSERT_TRUE(normalized.is_valid());
	EXPECT_EQ(normalized->get_width(), 32);
	EXPECT_EQ(normalized->get_height(), 24);
	EXPECT_EQ(normalized->get_format(), Image::FORMAT_L8);
	float darkest = 1.0f;
	float brightest = 0.0f;
	for (int y = 0; y < 24; y++) {
		for (int x = 0; x < 32; x++) {
			darkest = std::min(darkest, normalized->get_pixel(x, y).r);
			brightest = std::max(brightest, normalized->get_pixel(x, y).r);
		}
	}
	// By default the image is stretched so that its lowest noise value becomes black and its
	// highest white, which is why both extremes are hit exactly.
	EXPECT_EQ(darkest, 0.0f);
	EXPECT_EQ(brightest, 1.0f);

	// The last argument turns that stretching off, leaving a fixed mapping from noise value to
	// grey; the third one inverts the result.
	Ref<Image> raw = noise->get_image(32, 24, false, false, false);
	Ref<Image> inverted = noise->get_image(32, 24, true, false, false);
	const int spots[][2] = { { 0, 0 }, { 5, 17 }, { 31, 23 }, { 12, 3 } };
	for (const auto &spot : spots) {
		const float v = fast->get_noise_2d(float(spot[0]), float(spot[1]));
		// The mapping takes -1..1 to 0..1, so a noise value of -0.2 gives grey 0.4. The tolerance
		// is one 8-bit step.
		EXPECT_NEAR(raw->get_pixel(spot[0], spot[1]).r, v * 0.5f + 0.5f, 1.0f / 255.0f);
		// Only float rounding is tolerated here, so the inverted byte has to be exactly 255 minus
		// the raw one.
		EXPECT_NEAR(inverted->get_pixel(spot[0], spot[1]).r, 1.0f - raw->get_pixel(spot[0], spot[1]).r, 1e-6f);
	}
}

} // namespace
