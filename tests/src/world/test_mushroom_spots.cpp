#include "world/mushroom_spots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace godot;

namespace {

// The question asked of every spot in turn, as the filed spots must answer it.
bool near_by_every_spot(const std::vector<Vector3> &p_spots, const Vector3 &p_position, float p_radius) {
	for (const Vector3 &spot : p_spots) {
		const float dx = p_position.x - spot.x;
		const float dz = p_position.z - spot.z;
		if (std::fabs(p_position.y - spot.y) < 1.6f && dx * dx + dz * dz < p_radius * p_radius) {
			return true;
		}
	}
	return false;
}

} // namespace

TEST(MushroomSpotsTest, AnswersAsAskingEverySpot) {
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float inf = std::numeric_limits<float>::infinity();
	// Spots on and beside the cells' edges (every 8 m), on both sides of the origin, one far out and one
	// not finite.
	const std::vector<Vector3> placed = {
		Vector3(0.0f, 0.0f, 0.0f),
		Vector3(7.99f, 0.2f, -0.01f),
		Vector3(8.0f, 0.0f, 8.0f),
		Vector3(-8.0f, 1.0f, -0.5f),
		Vector3(-16.3f, -0.4f, 23.9f),
		Vector3(150000.0f, 0.0f, 3.0f),
		Vector3(nan, 0.0f, 1.0f),
	};
	MushroomSpots spots;
	for (const Vector3 &spot : placed) {
		spots.push_back(spot);
	}
	struct Case {
		Vector3 position;
		float radius;
	};
	const Case cases[] = {
		{ Vector3(9.3f, 0.0f, 8.0f), 1.35f }, // across a cell edge from its spot
		{ Vector3(6.7f, 0.0f, 0.0f), 1.35f }, // just beyond the radius of 7.99
		{ Vector3(6.7f, 0.0f, -0.01f), 1.3f },
		{ Vector3(-6.66f, 1.0f, -0.5f), 1.35f },
		{ Vector3(-6.65f, 1.0f, -0.5f), 1.35f },
		{ Vector3(0.0f, 1.59f, 0.0f), 0.5f }, // just within and just beyond 1.6 m in height
		{ Vector3(0.0f, 1.6f, 0.0f), 0.5f },
		{ Vector3(1.35f, 0.0f, 0.0f), 1.35f }, // at the radius exactly: outside
		{ Vector3(-16.3f, 0.0f, 25.0f), -1.2f }, // a negative radius counts by its size
		{ Vector3(-16.3f, 0.0f, 20.0f), 40.0f },
		{ Vector3(-40.0f, 0.0f, 0.0f), 100.0f }, // wider than the cells are looked at
		{ Vector3(150000.5f, 0.0f, 3.0f), 1.0f }, // beside the far spot
		{ Vector3(200000.0f, 0.0f, 0.0f), 1.0f },
		{ Vector3(nan, 0.0f, 0.0f), 1.0f },
		{ Vector3(0.0f, 0.0f, inf), 1.0f },
		{ Vector3(0.5f, 0.0f, 0.5f), nan },
		{ Vector3(30.0f, 0.0f, 30.0f), 1.35f },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(spots.any_near(c.position, c.radius), near_by_every_spot(placed, c.position, c.radius)) << c.position.x << ", " << c.position.y << ", " << c.position.z << " r " << c.radius;
	}
	// A fine sweep over the cells around the origin, at the walkers' radii.
	for (float radius : { 0.5f, 1.35f, 2.2f }) {
		for (float x = -20.0f; x <= 20.0f; x += 0.37f) {
			for (float z = -4.0f; z <= 26.0f; z += 0.41f) {
				const Vector3 at(x, 0.3f, z);
				ASSERT_EQ(spots.any_near(at, radius), near_by_every_spot(placed, at, radius)) << x << ", " << z << " r " << radius;
			}
		}
	}
}

TEST(MushroomSpotsTest, ClearedSpotsAreForgotten) {
	MushroomSpots spots;
	spots.push_back(Vector3(3.0f, 0.0f, 3.0f));
	EXPECT_TRUE(spots.any_near(Vector3(3.5f, 0.0f, 3.0f), 1.0f));
	spots.clear();
	EXPECT_TRUE(spots.empty());
	EXPECT_FALSE(spots.any_near(Vector3(3.5f, 0.0f, 3.0f), 1.0f));
	spots.push_back(Vector3(-3.0f, 0.0f, 3.0f));
	EXPECT_FALSE(spots.any_near(Vector3(3.5f, 0.0f, 3.0f), 1.0f));
	EXPECT_TRUE(spots.any_near(Vector3(-3.5f, 0.0f, 3.0f), 1.0f));
	ASSERT_EQ(spots.size(), 1u);
	EXPECT_EQ(spots[0], Vector3(-3.0f, 0.0f, 3.0f));
}
