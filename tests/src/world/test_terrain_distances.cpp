// The stream and river distances look only at the segments that can be nearest; this holds them to the
// plain walk over every segment, bit for bit, on a dense grid over the map and beyond its edge, and on
// and around every polyline point, along the segments and past their ends.

#include "world/terrain_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace godot;

namespace {

struct Point {
	float x;
	float z;
};

const Point STREAM[7] = { { 110, 110 }, { 100, 100 }, { 92, 92 }, { 78, 82 }, { 56, 72 }, { 38, 64 }, { 18, 56 } };
const float STREAM_SURFACE[7] = { 32.0f, 30.0f, 3.0f, 2.0f, 0.8f, -0.55f, -0.55f };
const float STREAM_LENGTH[6] = { 14.14f, 11.31f, 17.2f, 24.17f, 19.7f, 21.54f };
const Point RIVER[10] = { { -52, 56 }, { -66, 64 }, { -80, 58 }, { -92, 44 }, { -102, 30 }, { -116, 22 }, { -124, 8 }, { -138, 0 }, { -150, -12 }, { -165, -14 } };

float clamp01(float p_v) {
	return p_v < 0.0f ? 0.0f : (p_v > 1.0f ? 1.0f : p_v);
}

struct Walked {
	float best = 1e9f;
	int index = 0;
	float t = 0.0f;
};

// Every segment in order, the nearest kept while strictly nearer: the walk as the height field is
// written.
template <size_t N>
Walked walk(const Point (&p_points)[N], float p_threshold, float p_x, float p_z) {
	Walked w;
	for (size_t i = 0; i + 1 < N; i++) {
		const float dx = p_points[i + 1].x - p_points[i].x;
		const float dz = p_points[i + 1].z - p_points[i].z;
		const float len2 = dx * dx + dz * dz;
		float t = 0.0f;
		if (len2 > p_threshold) {
			t = clamp01(((p_x - p_points[i].x) * dx + (p_z - p_points[i].z) * dz) / len2);
		}
		const float ox = p_x - (p_points[i].x + dx * t);
		const float oz = p_z - (p_points[i].z + dz * t);
		const float dist = std::sqrt(ox * ox + oz * oz);
		if (dist < w.best) {
			w.best = dist;
			w.index = int(i);
			w.t = t;
		}
	}
	return w;
}

TerrainBuilder::StreamSample full_stream(float p_x, float p_z) {
	float from_source[7];
	float running = 0.0f;
	for (int i = 0; i < 7; i++) {
		from_source[i] = running;
		running = running + (i < 6 ? STREAM_LENGTH[i] : 0.0f);
	}
	const Walked w = walk(STREAM, 0.001f, p_x, p_z);
	TerrainBuilder::StreamSample sample;
	sample.distance = w.best;
	sample.along = w.best < 1e9f ? (STREAM_LENGTH[w.index] * w.t + from_source[w.index]) / from_source[6] : 0.0f;
	sample.surface = STREAM_SURFACE[w.index] + (STREAM_SURFACE[w.index + 1] - STREAM_SURFACE[w.index]) * w.t;
	return sample;
}

TerrainBuilder::RiverSample full_river(float p_x, float p_z) {
	const Walked w = walk(RIVER, 0.0001f, p_x, p_z);
	TerrainBuilder::RiverSample sample;
	sample.distance = w.best;
	sample.along = w.best < 1e9f ? (float(w.index) + w.t) / 9.0f : 0.0f;
	return sample;
}

bool same_bits(float p_a, float p_b) {
	return std::memcmp(&p_a, &p_b, sizeof(float)) == 0;
}

// Compares both distances at a point; returns whether they agree, reporting the first few that do not.
bool agrees(float p_x, float p_z, int &r_reported) {
	const TerrainBuilder::StreamSample fast_stream = TerrainBuilder::stream_distance(p_x, p_z);
	const TerrainBuilder::StreamSample plain_stream = full_stream(p_x, p_z);
	const TerrainBuilder::RiverSample fast_river = TerrainBuilder::river_distance(p_x, p_z);
	const TerrainBuilder::RiverSample plain_river = full_river(p_x, p_z);
	const bool same = same_bits(fast_stream.distance, plain_stream.distance) && same_bits(fast_stream.along, plain_stream.along) && same_bits(fast_stream.surface, plain_stream.surface) && same_bits(fast_river.distance, plain_river.distance) && same_bits(fast_river.along, plain_river.along);
	if (!same && r_reported++ < 5) {
		ADD_FAILURE() << "at (" << p_x << ", " << p_z << "): stream " << fast_stream.distance << " " << fast_stream.along << " " << fast_stream.surface << " against " << plain_stream.distance << " " << plain_stream.along << " " << plain_stream.surface << "; river " << fast_river.distance << " " << fast_river.along << " against " << plain_river.distance << " " << plain_river.along;
	}
	return same;
}

// The points where the nearest segment changes or the walk's clamping starts: every polyline point, with
// a patch of offsets around it from a few units in the last place to a metre, and the lines along each
// segment and past both of its ends.
template <size_t N>
std::vector<Point> points_around(const Point (&p_points)[N]) {
	std::vector<Point> out;
	const float offsets[] = { 0.0f, 1e-6f, 1e-5f, 1e-4f, 1e-3f, 0.01f, 0.1f, 0.5f, 1.0f };
	for (size_t i = 0; i < N; i++) {
		const Point p = p_points[i];
		for (float ox : offsets) {
			for (float oz : offsets) {
				for (int sign = 0; sign < 4; sign++) {
					out.push_back({ p.x + ((sign & 1) ? -ox : ox), p.z + ((sign & 2) ? -oz : oz) });
				}
			}
		}
		float x = p.x;
		float z = p.z;
		for (int step = 0; step < 8; step++) {
			x = std::nextafter(x, std::numeric_limits<float>::infinity());
			z = std::nextafter(z, -std::numeric_limits<float>::infinity());
			out.push_back({ x, p.z });
			out.push_back({ p.x, z });
			out.push_back({ x, z });
		}
		if (i + 1 == N) {
			continue;
		}
		const Point q = p_points[i + 1];
		const float dx = q.x - p.x;
		const float dz = q.z - p.z;
		for (int k = -40; k <= 140; k++) {
			const float t = float(k) / 100.0f;
			for (float side : { 0.0f, 0.25f, -0.25f, 3.0f, -3.0f }) {
				out.push_back({ p.x + dx * t - dz * side / 10.0f, p.z + dz * t + dx * side / 10.0f });
			}
		}
	}
	return out;
}

TEST(TerrainDistances, SkippingSegmentsChangesNoBit) {
	int reported = 0;
	int checked = 0;
	int wrong = 0;
	// A dense grid over the map and past the edge of the fast path's grid, offset from the cells' edges,
	// and a line along each cell edge.
	for (float x = -270.0f; x <= 270.0f; x += 0.37f) {
		for (float z = -270.0f; z <= 270.0f; z += 0.37f) {
			wrong += !agrees(x, z, reported);
			checked++;
		}
	}
	for (int edge = -68; edge <= 68; edge++) {
		const float e = 4.0f * float(edge);
		for (float along = -270.0f; along <= 270.0f; along += 0.53f) {
			for (float near : { e, std::nextafter(e, -1e9f), std::nextafter(e, 1e9f) }) {
				wrong += !agrees(near, along, reported);
				wrong += !agrees(along, near, reported);
				checked += 2;
			}
		}
	}
	for (const std::vector<Point> &points : { points_around(STREAM), points_around(RIVER) }) {
		for (const Point &p : points) {
			wrong += !agrees(p.x, p.z, reported);
			checked++;
		}
	}
	const float inf = std::numeric_limits<float>::infinity();
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const Point odd[] = { { nan, 0 }, { 0, nan }, { inf, 0 }, { -inf, 50 }, { 1e9f, 1e9f }, { -4e9f, 2e9f }, { 3e38f, -3e38f }, { 0, 0 } };
	for (const Point &p : odd) {
		wrong += !agrees(p.x, p.z, reported);
		checked++;
	}
	EXPECT_EQ(wrong, 0) << "of " << checked << " points";
}

} // namespace
