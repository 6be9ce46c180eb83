#include <godot_cpp/classes/curve3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>
#include <godot_cpp/variant/vector3.hpp>
#include <standin/harness.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace godot;

namespace {

class Curve3DTest : public ::testing::Test {
protected:
	void SetUp() override { standin::initialize_engine(); }

	static Ref<Curve3D> polyline(const std::vector<Vector3> &p_points, float p_interval) {
		Ref<Curve3D> curve;
		curve.instantiate();
		curve->set_bake_interval(p_interval);
		for (const Vector3 &p : p_points) {
			curve->add_point(p);
		}
		return curve;
	}
};

// Straight segments (zero handles) bake to the polyline itself: the corners are kept, the length is
// the sum of the segment lengths, and sampling walks along it at constant speed.
TEST_F(Curve3DTest, StraightSegmentsKeepTheirCornersAndLength) {
	Ref<Curve3D> curve = polyline({ Vector3(0, 0, 0), Vector3(3, 0, 0), Vector3(3, 0, 4) }, 0.8f);
	EXPECT_NEAR(curve->get_baked_length(), 7.0f, 1e-4f);

	struct Case {
		float offset;
		Vector3 expected;
	};
	const Case cases[] = {
		{ -5.0f, Vector3(0, 0, 0) }, // clamped to the start
		{ 0.0f, Vector3(0, 0, 0) },
		{ 1.5f, Vector3(1.5f, 0, 0) },
		{ 3.0f, Vector3(3, 0, 0) }, // the corner itself
		{ 5.0f, Vector3(3, 0, 2) },
		{ 7.0f, Vector3(3, 0, 4) },
		{ 99.0f, Vector3(3, 0, 4) }, // clamped to the end
	};
	for (const Case &c : cases) {
		const Vector3 p = curve->sample_baked(c.offset);
		EXPECT_NEAR(p.distance_to(c.expected), 0.0f, 1e-4f) << "offset " << c.offset;
	}

	const PackedVector3Array baked = curve->get_baked_points();
	ASSERT_GE(baked.size(), 2);
	EXPECT_EQ(baked[0], Vector3(0, 0, 0));
	EXPECT_EQ(baked[baked.size() - 1], Vector3(3, 0, 4));
	for (int64_t i = 1; i < baked.size(); i++) {
		EXPECT_LE(baked[i - 1].distance_to(baked[i]), 0.8f + 1e-4f) << "piece " << i;
	}
}

// A quarter circle drawn as one Bézier segment: the baked length comes within millimetres of the arc,
// a little short of it, and the baked points lie on the circle.
TEST_F(Curve3DTest, CurvedSegmentBakesCloseToTheArc) {
	const float r = 10.0f;
	const float k = 0.5522847f * r; // handle length of the classic circle approximation
	Ref<Curve3D> curve;
	curve.instantiate();
	curve->set_bake_interval(0.8f);
	curve->add_point(Vector3(r, 0, 0), Vector3(), Vector3(0, 0, k));
	curve->add_point(Vector3(0, 0, r), Vector3(k, 0, 0), Vector3());
	const float arc = 3.14159265f * r / 2.0f;
	EXPECT_LT(curve->get_baked_length(), arc + 0.01f);
	EXPECT_GT(curve->get_baked_length(), arc - 0.05f);
	const Vector3 mid = curve->sample_baked(curve->get_baked_length() / 2.0f);
	EXPECT_NEAR(mid.length(), r, 0.02f);
	EXPECT_NEAR(mid.x, mid.z, 0.05f);
}

TEST_F(Curve3DTest, ChangesRebakeAndEdgeCasesStayQuiet) {
	Ref<Curve3D> curve = polyline({ Vector3(0, 0, 0), Vector3(10, 0, 0) }, 0.8f);
	EXPECT_NEAR(curve->get_baked_length(), 10.0f, 1e-4f);
	curve->add_point(Vector3(10, 0, 5));
	EXPECT_NEAR(curve->get_baked_length(), 15.0f, 1e-4f);
	curve->set_point_position(2, Vector3(10, 0, 10));
	EXPECT_NEAR(curve->get_baked_length(), 20.0f, 1e-4f);
	EXPECT_NEAR(curve->get_closest_offset(Vector3(12, 3, 4)), 14.0f, 1e-3f);

	Ref<Curve3D> single = polyline({ Vector3(1, 2, 3) }, 0.2f);
	EXPECT_EQ(single->get_baked_length(), 0.0f);
	EXPECT_EQ(single->sample_baked(5.0f), Vector3(1, 2, 3));

	// A zero interval does not hang the bake or divide by zero.
	Ref<Curve3D> fine = polyline({ Vector3(0, 0, 0), Vector3(2, 0, 0) }, 0.0f);
	EXPECT_NEAR(fine->get_baked_length(), 2.0f, 1e-3f);
	EXPECT_NEAR(fine->sample_baked(NAN).x, 0.0f, 1e-6f);
}

} // namespace
