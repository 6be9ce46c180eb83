/*
 * Checks the numeric behaviour of the engine's Math functions and geometric types against three
 * kinds of reference: hand-worked tables, the C library, and a second way of computing the same
 * thing. Shared helpers at the top compare vectors, bases and quaternions element by element
 * within a tolerance and print both sides on failure, capture stderr around calls that refuse
 * their input, and supply repeatable pseudo-random angles. A table of Euler orders drives the
 * tests that must hold for all six orders. The tests share only constants, and each random test
 * builds its own generator, so they do not depend on running order.
 */
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/aabb.hpp>
#include <godot_cpp/variant/basis.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/plane.hpp>
#include <godot_cpp/variant/projection.hpp>
#include <godot_cpp/variant/quaternion.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rect2i.hpp>
#include <godot_cpp/variant/transform2d.hpp>
#include <godot_cpp/variant/transform3d.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector2i.hpp>
#include <godot_cpp/variant/vector3.hpp>
#include <godot_cpp/variant/vector3i.hpp>
#include <godot_cpp/variant/vector4.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>

using namespace godot;

namespace {

const real_t PI = (real_t)Math_PI;
// With a float real_t this is slightly above the true quarter turn, so its cosine is about -4.4e-8
// rather than 0. Results of turning by it are therefore mostly compared within a tolerance and not
// with exact equality.
const real_t HALF_PI = (real_t)(Math_PI / 2);
const Vector3 X_AXIS(1, 0, 0);
const Vector3 Y_AXIS(0, 1, 0);
const Vector3 Z_AXIS(0, 0, 1);

// Prints at the stream's default six significant digits, so two vectors that differ in their last
// bits can look identical in a failure message.
std::string str(const Vector3 &p_v) {
	std::ostringstream out;
	out << "(" << p_v.x << ", " << p_v.y << ", " << p_v.z << ")";
	return out.str();
}

// Prints rows. The images of the X, Y and Z axes are the columns, so they have to be read
// downwards across the three groups.
std::string str(const Basis &p_b) {
	return "[" + str(p_b.rows[0]) + " " + str(p_b.rows[1]) + " " + str(p_b.rows[2]) + "]";
}

::testing::AssertionResult vec_near(const Vector3 &p_actual, const Vector3 &p_expected, real_t p_tolerance) {
	for (int i = 0; i < 3; i++) {
		// Written as a negated <= so that NaN fails: a NaN difference makes the comparison false
		// and the negation true. The form difference > tolerance would let NaN through. Two equal
		// infinities also fail, since their difference is NaN.
		if (!(std::fabs(p_actual[i] - p_expected[i]) <= p_tolerance)) {
			return ::testing::AssertionFailure() << str(p_actual) << " is not within " << p_tolerance << " of " << str(p_expected);
		}
	}
	return ::testing::AssertionSuccess();
}

::testing::AssertionResult basis_near(const Basis &p_actual, const Basis &p_expected, real_t p_tolerance) {
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			// A tolerance of 0 is meaningful here and used below: it demands equal elements, with
			// the one freedom that +0 and -0 count as equal. Tests that care about the sign of a
			// zero compare bytes instead.
			if (!(std::fabs(p_actual.rows[i][j] - p_expected.rows[i][j]) <= p_tolerance)) {
				return ::testing::AssertionFailure() << str(p_actual) << " is not within " << p_tolerance << " of " << str(p_expected);
			}
		}
	}
	return ::testing::AssertionSuccess();
}

::testing::AssertionResult quat_near(const Quaternion &p_actual, const Quaternion &p_expected, real_t p_tolerance) {
	for (int i = 0; i < 4; i++) {
		// Compares components, so q and -q count as different even though they turn vectors alike.
		// Where the sign does not matter, tests convert both sides to a Basis first.
		if (!(std::fabs(p_actual[i] - p_expected[i]) <= p_tolerance)) {
			return ::testing::AssertionFailure() << "(" << p_actual.x << ", " << p_actual.y << ", " << p_actual.z << ", " << p_actual.w
												 << ") is not within " << p_tolerance << " of (" << p_expected.x << ", " << p_expected.y << ", "
												 << p_expected.z << ", " << p_expected.w << ")";
		}
	}
	return ::testing::AssertionSuccess();
}

// Runs p_call with the process's stderr redirected and returns what was written. Callers pass a
// lambda that assigns the call's result by reference, so both the fallback value and the error
// text can be checked. The result variable starts at a value other than the expected fallback,
// which proves that the assignment took place. GoogleTest allows one stderr capture at a time, so
// calls must not be nested.
template <typename F>
std::string stderr_of(F p_call) {
	::testing::internal::CaptureStderr();
	p_call();
	return ::testing::internal::GetCapturedStderr();
}

// Uniform floats in [p_min, p_max) from a fixed seed, so failures reproduce.
class Draws {
	// The standard fixes the output sequence of mt19937 for a given seed but leaves the algorithm
	// of uniform_real_distribution to each library, which is why uniform() does the scaling by
	// hand.
	std::mt19937 rng{ 20240917u };

public:
	// Scales a 32-bit draw by 2^-32 and then into the range: a draw of 2^31 gives u = 0.5, so
	// uniform(-3, 3) returns 0. A float holds 24 significant bits, so draws from 4294967168 upward
	// round to 2^32 and would give u = 1. They are pulled back to the largest float below 1.
	real_t uniform(real_t p_min, real_t p_max) {
		float u = (float)rng() * 0x1p-32f;
		if (u >= 1.0f) {
			u = 0x1.fffffep-1f;
		}
		return p_min + (p_max - p_min) * u;
	}
	// Takes three draws from the shared sequence, so adding or removing a call changes the values
	// every later call in the same test receives.
	Vector3 vector(real_t p_min, real_t p_max) { return Vector3(uniform(p_min, p_max), uniform(p_min, p_max), uniform(p_min, p_max)); }
};

// Indexes by the enum's numeric value without a bounds check, so the strings must stay in the
// order in which EulerOrder numbers its constants.
const char *order_name(EulerOrder p_order) {
	static const char *names[] = { "XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX" };
	return names[p_order];
}

// Which angle of an Euler vector the matrix product applies outermost, in the middle and first.
struct OrderAxes {
	EulerOrder order;
	// Axis indices from 0 to 2, used both to pick a component of the Euler vector and to pick the
	// axis to turn about. The outer one is the leftmost matrix factor and matches the first letter
	// of the order's name.
	int outer;
	int middle;
	int inner;
};

// Each row must be a permutation of 0, 1, 2, because tests fill an Euler vector through these
// indices and a repeated one would leave a component at zero. For YXZ the row 1, 0, 2 means
// Ry·Rx·Rz: a vector is turned about Z first and about Y last.
const OrderAxes ORDERS[] = {
	{ EULER_ORDER_XYZ, 0, 1, 2 },
	{ EULER_ORDER_XZY, 0, 2, 1 },
	{ EULER_ORDER_YXZ, 1, 0, 2 },
	{ EULER_ORDER_YZX, 1, 2, 0 },
	{ EULER_ORDER_ZXY, 2, 0, 1 },
	{ EULER_ORDER_ZYX, 2, 1, 0 },
};

// Builds the turn through the axis-angle constructor, which gives the Euler tests a reference that
// does not call from_euler. The default vector is zero, so setting one component yields a unit
// axis; p_axis must be 0 to 2.
Basis axis_rotation(int p_axis, real_t p_angle) {
	Vector3 axis;
	axis[p_axis] = 1;
	return Basis(axis, p_angle);
}

} // namespace

// ---- Math functions --------------------------------------------------------------------------

TEST(MathFunctions, FloatOverloadsMatchTheCLibraryFloatFunctions) {
	// The return type reveals which overload was chosen. Without a float overload a float argument
	// would convert silently to double, and the value would be computed at a different precision.
	static_assert(std::is_same_v<decltype(Math::sin(1.0f)), float>);
	static_assert(std::is_same_v<decltype(Math::sin(1.0)), double>);
	static_assert(std::is_same_v<decltype(Math::sqrt(2.0f)), float>);
	// sinf and a rounded double sin differ in the last bit for a few hundred of these inputs.
	for (int i = 0; i < 20000; i++) {
		// Computed from the index instead of by repeated addition, so rounding errors do not pile
		// up over the sweep from -10 to 9.999.
		float x = -10.0f + (float)i * 0.001f;
		// Exact equality is intended, as the point is identical bits and not closeness. ASSERT
		// stops at the first mismatch, so a wrong overload does not print thousands of failures.
		ASSERT_EQ(Math::sin(x), sinf(x)) << x;
		ASSERT_EQ(Math::cos(x), cosf(x)) << x;
		ASSERT_EQ(Math::tan(x), tanf(x)) << x;
		ASSERT_EQ(Math::exp(x), expf(x)) << x;
		ASSERT_EQ(Math::atan2(x, 1.3f), atan2f(x, 1.3f)) << x;
		// The shift by 11 keeps the base at about 1 or more. A negative base with the exponent 1.7
		// gives NaN, which never equals itself and would fail the comparison.
		ASSERT_EQ(Math::pow(x + 11.0f, 1.7f), powf(x + 11.0f, 1.7f)) << x;
	}
}

TEST(MathFunctions, RoundHalvesAwayFromZero) {
	// The ties tell the rounding rules apart: 2.5 must give 3 where half-to-even gives 2, and -2.5
	// must give -3 where floor(x + 0.5) gives -2. The values just beside 2.5 check that nothing
	// but an exact half is treated as a tie.
	const struct {
		double value;
		double rounded;
	} cases[] = {
		{ 0.5, 1 },
		{ -0.5, -1 },
		{ 1.5, 2 },
		{ 2.5, 3 },
		{ -2.5, -3 },
		{ 2.4999, 2 },
		{ -2.5001, -3 },
		{ 0.0, 0 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Math::round((float)c.value), (float)c.rounded) << c.value;
		EXPECT_EQ(Math::round(c.value), c.rounded) << c.value;
	}
}

TEST(MathFunctions, FmodKeepsTheDividendSignAndFposmodIsNonNegative) {
	// The fposmod column follows from the fmod column by adding the divisor when the remainder is
	// nonzero and its sign differs from the divisor's. For -7 and 3, -1 + 3 = 2; for 5.5 and -2,
	// 1.5 - 2 = -0.5.
	const struct {
		float x, y, fmod, fposmod;
	} cases[] = {
		{ 7, 3, 1, 1 },
		{ -7, 3, -1, 2 },
		{ -1, 3, -1, 2 },
		{ 5.5f, -2, 1.5f, -0.5f }, // A negative divisor gives a non-positive result.
		{ -5.5f, -2, -1.5f, -1.5f },
		{ -0.25f, 1, -0.25f, 0.75f },
		{ 370, 360, 10, 10 },
	};
	for (const auto &c : cases) {
		EXPECT_FLOAT_EQ(Math::fmod(c.x, c.y), c.fmod) << c.x << " mod " << c.y;
		EXPECT_FLOAT_EQ(Math::fposmod(c.x, c.y), c.fposmod) << c.x << " mod " << c.y;
		// The same table serves for double because its entries are exact binary fractions, so
		// widening a float adds no error.
		EXPECT_DOUBLE_EQ(Math::fposmod((double)c.x, (double)c.y), (double)c.fposmod) << c.x << " mod " << c.y;
	}
	// An exact multiple comes back as +0, never -0.
	EXPECT_FALSE(std::signbit(Math::fposmod(-6.0f, 3.0f)));
	EXPECT_FALSE(std::signbit(Math::fposmod(-6.0, 3.0)));
}

TEST(MathFunctions, PosmodOfIntegers) {
	// C++ remainders truncate toward zero, so -7 % 3 is -1 and the expected result is -1 + 3 = 2.
	// INT64_MIN with -1 needs separate care because the quotient 2^63 does not fit and the plain
	// operation is undefined. For INT64_MIN and 7, 2^63 leaves remainder 1, hence -1 and then 6.
	const struct {
		int64_t x, y, expected;
	} cases[] = {
		{ 7, 3, 1 },
		{ -1, 3, 2 },
		{ -3, 3, 0 },
		{ -7, 3, 2 },
		{ 7, -3, -2 },
		{ -7, -3, -1 },
		{ INT64_MIN, -1, 0 },
		{ INT64_MIN, 7, 6 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Math::posmod(c.x, c.y), c.expected) << c.x << " mod " << c.y;
	}
	// One 64-bit version, as the binding layer has: narrower and mixed widths widen to it.
	static_assert(std::is_same_v<decltype(Math::posmod(-1, 3)), int64_t>);
	EXPECT_EQ(Math::posmod(-13, 12), 11);
	EXPECT_EQ(Math::posmod(int64_t(-13), 12), 11);
	EXPECT_EQ(Math::posmod(INT32_MIN, -1), 0);

	// Starts at -1 so that the 0 checked below must have come from the call.
	int64_t result = -1;
	std::string err = stderr_of([&] { result = Math::posmod(int64_t(5), int64_t(0)); });
	EXPECT_EQ(result, 0);
	EXPECT_NE(err.find("Division by zero in posmod"), std::string::npos) << err;
}

TEST(MathFunctions, WrapfStaysInTheHalfOpenRange) {
	// The upper bound belongs to the next turn, so 360 maps to 0 just as 720 does. For -1.25 in
	// [-1, 1) the range is 2 wide, giving -1.25 + 2 = 0.75.
	const struct {
		float value, min, max, expected;
	} cases[] = {
		{ 370, 0, 360, 10 },
		{ -10, 0, 360, 350 },
		{ 360, 0, 360, 0 },
		{ 720, 0, 360, 0 },
		{ 0.5f, 0, 1, 0.5f },
		{ -1.25f, -1, 1, 0.75f },
		{ 5, 2, 2, 2 }, // An empty range gives its minimum.
	};
	for (const auto &c : cases) {
		EXPECT_NEAR(Math::wrapf(c.value, c.min, c.max), c.expected, 1e-4f) << c.value << " in [" << c.min << ", " << c.max << ")";
	}
	EXPECT_EQ(Math::wrapi(-1, 0, 5), 4);
	// The offset from the minimum is what wraps: 12 - 3 = 9, 9 mod 4 = 1, and 3 + 1 = 4.
	EXPECT_EQ(Math::wrapi(12, 3, 7), 4);
}

TEST(MathFunctions, SnappedRoundsToTheNearestStepHalvesUp) {
	// The expected values follow floor(value / step + 0.5) · step. For 7.5 by 5 that is floor(2.0)
	// · 5 = 10, for -7.5 it is floor(-1.0) · 5 = -5, and for -7.6 it is floor(-1.02) · 5 = -10.
	const struct {
		float value, step, expected;
	} cases[] = {
		{ 7.4f, 5, 5 },
		{ 7.5f, 5, 10 },
		{ -7.5f, 5, -5 }, // Halves go toward +infinity, not away from zero.
		{ -7.6f, 5, -10 },
		{ 3.14159f, 0.01f, 3.14f },
		{ 3.7f, 0, 3.7f }, // A zero step leaves the value alone.
		{ 0.26f, 0.25f, 0.25f },
	};
	for (const auto &c : cases) {
		EXPECT_NEAR(Math::snapped(c.value, c.step), c.expected, 1e-5f) << c.value << " by " << c.step;
	}
	// Each component uses its own step, so the zero step leaves 4.0 untouched while the other two
	// snap to halves.
	EXPECT_TRUE(vec_near(Vector3(1.2f, -0.7f, 4.0f).snapped(Vector3(0.5f, 0.5f, 0)), Vector3(1.0f, -0.5f, 4.0f), 1e-6f));
}

TEST(MathFunctions, ApproximateComparisonIsRelativeWithAnAbsoluteFloor) {
	EXPECT_TRUE(Math::is_equal_approx(1e6f, 1e6f + 5.0f)); // Tolerance 1e-5 · 1e6 = 10.
	EXPECT_FALSE(Math::is_equal_approx(1e6f, 1e6f + 20.0f));
	EXPECT_TRUE(Math::is_equal_approx(0.0f, 9e-6f));
	EXPECT_FALSE(Math::is_equal_approx(0.0f, 2e-5f));
	// Infinity minus infinity is NaN, so a test on the difference alone would report these as
	// unequal; exact equality has to be accepted too.
	EXPECT_TRUE(Math::is_equal_approx(INFINITY, INFINITY));
	EXPECT_TRUE(Math::is_zero_approx(-9e-6f));
	// The bound is strict, and the comparison has to happen in float. As a double, 1e-5f is about
	// 9.9999997e-6, a little below 1e-5, so comparing it with the double constant would return
	// true.
	EXPECT_FALSE(Math::is_zero_approx(1e-5f));
	EXPECT_FLOAT_EQ((float)CMP_EPSILON, 1e-5f);
}

TEST(MathFunctions, InterpolationHelpers) {
	EXPECT_FLOAT_EQ(Math::lerp(2.0f, 6.0f, 0.25f), 3.0f);
	EXPECT_FLOAT_EQ(Math::inverse_lerp(2.0f, 6.0f, 3.0f), 0.25f);
	// 15 lies halfway through 10 to 20, so it lands halfway through 100 to 200.
	EXPECT_FLOAT_EQ(Math::remap(15.0f, 10.0f, 20.0f, 100.0f, 200.0f), 150.0f);
	EXPECT_FLOAT_EQ(Math::move_toward(0.0f, 10.0f, 3.0f), 3.0f);
	// The step of 3 is longer than the distance of 2, so the result stops at the target instead of
	// overshooting.
	EXPECT_FLOAT_EQ(Math::move_toward(0.0f, 2.0f, 3.0f), 2.0f);
	EXPECT_FLOAT_EQ(Math::move_toward(5.0f, -5.0f, 3.0f), 2.0f);
	EXPECT_FLOAT_EQ(Math::smoothstep(0.0f, 2.0f, 1.0f), 0.5f);
	EXPECT_FLOAT_EQ(Math::smoothstep(0.0f, 2.0f, -1.0f), 0.0f);
	// With s = 0.5 / 2 = 0.25, the curve s²(3 - 2s) gives 0.0625 · 2.5 = 0.15625. The midpoint
	// alone would not tell this curve from a straight line.
	EXPECT_FLOAT_EQ(Math::smoothstep(0.0f, 2.0f, 0.5f), 0.15625f);
	EXPECT_FLOAT_EQ(Math::clamp(1.5f, 0.0f, 1.0f), 1.0f);
	EXPECT_EQ(Math::clamp(-3, 0, 10), 0);
	EXPECT_FLOAT_EQ(Math::deg_to_rad(180.0f), PI);
	EXPECT_FLOAT_EQ(Math::rad_to_deg(HALF_PI), 90.0f);
	// The short way round through 0, not through PI.
	EXPECT_NEAR(Math::lerp_angle(0.1f, (float)Math_TAU - 0.1f, 0.5f), 0.0f, 1e-5f);
	// Out-of-range input to asin/acos is clamped instead of giving NaN.
	EXPECT_FLOAT_EQ(Math::asin(1.0000001f), HALF_PI);
	EXPECT_FLOAT_EQ(Math::acos(-1.5f), PI);
	EXPECT_EQ(Math::sign(0.0f), 0.0f);
	EXPECT_EQ(Math::sign(-0.3f), -1.0f);
	EXPECT_EQ(Math::sign(-4), -1);
	EXPECT_TRUE(Math::is_nan(Math_NAN));
	EXPECT_TRUE(Math::is_inf(-Math_INF));
	EXPECT_FALSE(Math::is_finite(Math_INF));
	EXPECT_FLOAT_EQ((float)Math_TAU, 2 * PI);
}

// ---- Vectors ---------------------------------------------------------------------------------

TEST(MathVector, NormalizedZeroStaysZeroAndInfinityGivesNaN) {
	EXPECT_EQ(Vector3().normalized(), Vector3());
	EXPECT_EQ(Vector2().normalized(), Vector2());
	EXPECT_TRUE(vec_near(Vector3(3, 0, 4).normalized(), Vector3(0.6f, 0, 0.8f), 1e-7f));
	EXPECT_TRUE(Vector3(3, 0, 4).normalized().is_normalized());
	// The length is infinite, so x becomes infinity divided by infinity, which is NaN. Code that
	// normalizes such a vector has to test is_finite(), as nothing turns the result into zero.
	Vector3 bad = Vector3(INFINITY, 1, 0).normalized();
	EXPECT_TRUE(std::isnan(bad.x));
	EXPECT_FALSE(bad.is_finite());
}

TEST(MathVector, RotationsAreRightHanded) {
	// Vector2::rotated: (x cos a - y sin a, x sin a + y cos a).
	Vector2 r = Vector2(2, 1).rotated(0.5f);
	EXPECT_FLOAT_EQ(r.x, 2 * std::cos(0.5f) - std::sin(0.5f));
	EXPECT_FLOAT_EQ(r.y, 2 * std::sin(0.5f) + std::cos(0.5f));
	// A positive quarter turn carries a perpendicular vector v to axis × v. Y × X is -Z, X × Y is
	// Z and Z × X is Y, which are the three expected results.
	EXPECT_TRUE(vec_near(X_AXIS.rotated(Y_AXIS, HALF_PI), Vector3(0, 0, -1), 1e-6f));
	EXPECT_TRUE(vec_near(Y_AXIS.rotated(X_AXIS, HALF_PI), Vector3(0, 0, 1), 1e-6f));
	EXPECT_TRUE(vec_near(X_AXIS.rotated(Z_AXIS, HALF_PI), Vector3(0, 1, 0), 1e-6f));
	EXPECT_EQ(X_AXIS.cross(Y_AXIS), Z_AXIS);
	EXPECT_FLOAT_EQ(X_AXIS.angle_to(Vector3(0, 1, 1)), HALF_PI);
	// The sign comes from the side on which the cross product falls: X × (0, 0, -1) is +Y, along
	// the given axis, so the angle is positive. The opposite target flips it.
	EXPECT_FLOAT_EQ(X_AXIS.signed_angle_to(Vector3(0, 0, -1), Y_AXIS), HALF_PI);
	EXPECT_FLOAT_EQ(X_AXIS.signed_angle_to(Vector3(0, 0, 1), Y_AXIS), -HALF_PI);

	// Starts as the zero vector, so equality with X_AXIS shows that a refused axis, here of length
	// 2, hands back the input vector.
	Vector3 unchanged;
	std::string err = stderr_of([&] { unchanged = X_AXIS.rotated(Vector3(0, 2, 0), HALF_PI); });
	EXPECT_EQ(unchanged, X_AXIS);
	EXPECT_NE(err.find("must be normalized"), std::string::npos) << err;
}

TEST(MathVector, SlideBounceReflectAndLengthHelpers) {
	// With v·n = -2 for n = Y, slide removes the normal part, v - n(v·n). reflect is 2n(v·n) - v,
	// giving (-3, -4 + 2, -1), so it keeps the part along n and negates the rest. bounce is the
	// negative of reflect, which is the usual mirror off a surface.
	const Vector3 v(3, -2, 1);
	EXPECT_EQ(v.slide(Y_AXIS), Vector3(3, 0, 1));
	EXPECT_EQ(v.reflect(Y_AXIS), Vector3(-3, -2, -1));
	EXPECT_EQ(v.bounce(Y_AXIS), Vector3(3, 2, 1));
	EXPECT_TRUE(vec_near(Vector3(0, 10, 0).limit_length(2), Vector3(0, 2, 0), 1e-6f));
	EXPECT_EQ(Vector3(0, 1, 0).limit_length(2), Vector3(0, 1, 0));
	EXPECT_TRUE(vec_near(Vector3().move_toward(Vector3(10, 0, 0), 3), Vector3(3, 0, 0), 1e-6f));
	EXPECT_EQ(Vector3().move_toward(Vector3(1, 0, 0), 3), Vector3(1, 0, 0));
	EXPECT_TRUE(vec_near(Vector3(1, 1, 1).direction_to(Vector3(1, 4, 5)), Vector3(0, 0.6f, 0.8f), 1e-6f));
	EXPECT_FLOAT_EQ(Vector3(1, 1, 1).distance_to(Vector3(1, 4, 5)), 5.0f);
	// Component-wise, with the divisor's sign: -1.5 + 2 = 0.5, 2.5 - 2 = 0.5 and -7 + 8 = 1.
	EXPECT_EQ(Vector3(-1.5f, 2.5f, -7).posmod(2), Vector3(0.5f, 0.5f, 1));
	EXPECT_EQ(Vector3(5, -1, 2).min_axis_index(), Vector3::AXIS_Y);
	EXPECT_EQ(Vector3(5, -1, 7).max_axis_index(), Vector3::AXIS_Z);
	// The lengths 2 and 4 average to 3, and the direction halfway between X and Y has both
	// components equal to sqrt(1/2).
	Vector3 s = Vector3(2, 0, 0).slerp(Vector3(0, 4, 0), 0.5f);
	EXPECT_TRUE(vec_near(s, Vector3(3 * (real_t)Math_SQRT12, 3 * (real_t)Math_SQRT12, 0), 1e-5f)) << "length lerps, direction turns";

	Vector3 zero = Vector3(9, 9, 9);
	std::string err = stderr_of([&] { zero = v.slide(Vector3(0, 2, 0)); });
	EXPECT_EQ(zero, Vector3());
	EXPECT_NE(err.find("must be normalized"), std::string::npos) << err;
}

TEST(MathVector, ComponentAccessAndIntegerVectors) {
	Vector3 v(1, 2, 3);
	// Writes through the index and then reads y and coord, which checks that all three ways of
	// access name the same storage.
	v[1] = 5;
	EXPECT_EQ(v.y, 5);
	EXPECT_EQ(v.coord[2], 3);
	EXPECT_EQ(2 * v, Vector3(2, 10, 6));
	EXPECT_EQ(v * Vector3(2, 0, 1), Vector3(2, 0, 3));
	EXPECT_EQ(Vector2(3, 4).length(), 5);

	// Float to integer truncates toward zero and saturates.
	Vector3i vi = Vector3(2.7f, -2.7f, 1e20f);
	// Truncation turns -2.7 into -2, where floor would give -3. 1e20 does not fit in 32 bits and a
	// plain cast of it is undefined in C++, so the conversion has to clamp it explicitly.
	EXPECT_EQ(vi, Vector3i(2, -2, INT32_MAX));
	Vector2i v2 = Vector2(-0.5f, NAN);
	// NaN has no nearest integer; the expected conversion is 0.
	EXPECT_EQ(v2, Vector2i(0, 0));
	EXPECT_EQ(Vector3(Vector3i(1, -2, 3)), Vector3(1, -2, 3));
	// Integer division and remainder follow C++ truncation, so -7 / 2 is -3 and -7 % 3 is -1,
	// unlike posmod, which would give 2.
	EXPECT_EQ(Vector3i(7, -7, 3) / 2, Vector3i(3, -3, 1));
	EXPECT_EQ(Vector3i(7, -7, 3) % 3, Vector3i(1, -1, 0));
	EXPECT_EQ(Vector3i(7, 7, 7) / 0, Vector3i()) << "a zero divisor must not crash";
	EXPECT_EQ(Vector2i(3, 4).length(), 5.0);
	EXPECT_EQ(Vector4(1, 2, 3, 4).dot(Vector4(1, 1, 1, 1)), 10);
}

// ---- Basis -----------------------------------------------------------------------------------

TEST(MathBasis, ConstructorTakesColumnsAndStoresRows) {
	const Vector3 x(1, 2, 3), y(4, 5, 6), z(7, 8, 10);
	Basis b(x, y, z);
	EXPECT_EQ(b.get_column(0), x);
	EXPECT_EQ(b.get_column(2), z);
	// The arguments are columns, so row 0 collects the x components of all three: (1, 4, 7).
	// Swapping the two conventions silently transposes a basis, which for a rotation means turning
	// the other way.
	EXPECT_EQ(b.rows[0], Vector3(1, 4, 7));
	EXPECT_EQ(b[1], Vector3(2, 5, 8));
	EXPECT_EQ(b.xform(X_AXIS), x);
	EXPECT_EQ(b.xform(Vector3(0, 0, 2)), z * 2);
	// xform_inv multiplies by the transpose, so X_AXIS picks out row 0. This basis is not
	// orthonormal, so that result is not the true inverse applied to X_AXIS.
	EXPECT_EQ(b.xform_inv(X_AXIS), Vector3(1, 4, 7));
	b.set_column(1, Vector3(-1, -1, -1));
	EXPECT_EQ(b.rows[2], Vector3(3, -1, 10));
	// The nine-number constructor is row by row.
	EXPECT_EQ(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9).rows[1], Vector3(4, 5, 6));
}

TEST(MathBasis, FromEulerComposesInTheNamedOrder) {
	// The three angles are nonzero and differ from one another, so a swapped factor or a misplaced
	// component changes the product by far more than the tolerance.
	const Vector3 e(0.3f, 0.5f, -0.2f);
	for (const OrderAxes &o : ORDERS) {
		Basis expected = axis_rotation(o.outer, e[o.outer]) * axis_rotation(o.middle, e[o.middle]) * axis_rotation(o.inner, e[o.inner]);
		EXPECT_TRUE(basis_near(Basis::from_euler(e, o.order), expected, 1e-6f)) << order_name(o.order);
	}
	// YXZ is the default: Ry·Rx·Rz.
	EXPECT_EQ(Basis::from_euler(e), Basis::from_euler(e, EULER_ORDER_YXZ));
}

namespace {

// The turns about each axis that Euler angles are made of.
Basis turn_x(float p_angle) {
	// Uses the library's own float sine and cosine, because the bit-for-bit tests below need a
	// reference with the same sine and cosine bits. The parameter is a float so that the float
	// overloads are chosen.
	return Basis(1, 0, 0, 0, Math::cos(p_angle), -Math::sin(p_angle), 0, Math::sin(p_angle), Math::cos(p_angle));
}

// The sine signs are mirrored compared with X and Z because a right-handed turn about Y carries Z
// toward X. At a quarter turn X goes to (0, 0, -1).
Basis turn_y(float p_angle) {
	return Basis(Math::cos(p_angle), 0, Math::sin(p_angle), 0, 1, 0, -Math::sin(p_angle), 0, Math::cos(p_angle));
}

Basis turn_z(float p_angle) {
	return Basis(Math::cos(p_angle), -Math::sin(p_angle), 0, Math::sin(p_angle), Math::cos(p_angle), 0, 0, 0, 1);
}

} // namespace

// YXZ is built without the full products; every element must keep the bits of Ry·Rx·Rz multiplied
// out, zeros' signs included, for angles whose sines are zeros of either sign, tiny (their products
// underflow to zeros) or ordinary, cosines near zero, and angles that are not finite.
TEST(MathBasis, FromEulerYxzIsBitForBitTheProductOfTheThreeTurns) {
	const float inf = std::numeric_limits<float>::infinity();
	// All 17³ = 4913 triples are tried. Products such as 1e-30 · 1e-20 fall below the smallest
	// float and become zeros that still carry a sign, while 1e-40 and -3e-41 are already subnormal
	// before they are multiplied.
	const float values[] = { 0.0f, -0.0f, 1e-30f, -1e-30f, 1e-40f, -3e-41f, 1e-20f, 0.3f, -0.5f, 1.5707964f, -1.5707964f, 3.1415927f, -2.7f, 1e6f, inf, -inf, std::numeric_limits<float>::quiet_NaN() };
	for (float x : values) {
		for (float y : values) {
			for (float z : values) {
				const Basis xmat = turn_x(x), ymat = turn_y(y), zmat = turn_z(z);
				const Basis expected = ymat * xmat * zmat;
				const Basis b = Basis::from_euler(Vector3(x, y, z));
				// Walks the elements row by row: i = 5 is row 1, column 2.
				for (int i = 0; i < 9; i++) {
					// A NaN's bits depend on the order of the operands, which nothing promises.
					const float got = b.rows[i / 3][i % 3], want = expected.rows[i / 3][i % 3];
					// memcmp separates +0 from -0, which == would not. If one side alone is NaN
					// the check fails either way: a NaN result requires a NaN reference, and a NaN
					// reference cannot share its bytes with an ordinary number.
					ASSERT_TRUE(std::isnan(got) ? std::isnan(want) : std::memcmp(&got, &want, sizeof(float)) == 0) << x << " " << y << " " << z << ", element " << i;
				}
			}
		}
	}
}

// Every order is the product of its three turns grouped as the binding layer groups them (XYZ as
// Rx·(Ry·Rz), the others from the left), bit for bit: the grouping changes the rounding.
TEST(MathBasis, FromEulerGroupsEachOrdersProductAsTheBindingLayerDoes) {
	const float values[] = { 0.3f, -0.5f, 1.1f, 2.7f, -1.9f };
	for (float x : values) {
		for (float y : values) {
			for (float z : values) {
				const Basis xmat = turn_x(x), ymat = turn_y(y), zmat = turn_z(z);
				// C++ multiplies from the left, so xmat * zmat * ymat means (Rx·Rz)·Ry. The
				// parentheses in the XYZ row are therefore significant: removing them leaves the
				// same rotation but can change the last bits.
				const struct {
					EulerOrder order;
					Basis expected;
				} cases[] = {
					{ EULER_ORDER_XYZ, xmat * (ymat * zmat) },
					{ EULER_ORDER_XZY, xmat * zmat * ymat },
					{ EULER_ORDER_YXZ, ymat * xmat * zmat },
					{ EULER_ORDER_YZX, ymat * zmat * xmat },
					{ EULER_ORDER_ZXY, zmat * xmat * ymat },
					{ EULER_ORDER_ZYX, zmat * ymat * xmat },
				};
				for (const auto &c : cases) {
					const Basis b = Basis::from_euler(Vector3(x, y, z), c.order);
					// Comparing whole objects by bytes works because a Basis here is nine numbers
					// and these angles are finite, so no NaN appears. Differences in the sign of a
					// zero count as failures too.
					EXPECT_EQ(std::memcmp(&b, &c.expected, sizeof(Basis)), 0) << order_name(c.order) << " " << x << " " << y << " " << z;
				}
			}
		}
	}
}

TEST(MathBasis, YxzTurnsAboutXThenY) {
	// (0.3, 0.5, 0): first 0.3 about X, then 0.5 about the parent's Y.
	Basis b = Basis::from_euler(Vector3(0.3f, 0.5f, 0));
	for (const Vector3 &v : { X_AXIS, Y_AXIS, Z_AXIS, Vector3(1, -2, 0.5f) }) {
		// Both turns are about the fixed parent axes, and the later call acts on the earlier
		// result. That matches Ry·Rx applied to v, where the factor next to the vector acts first.
		Vector3 stepwise = v.rotated(X_AXIS, 0.3f).rotated(Y_AXIS, 0.5f);
		EXPECT_TRUE(vec_near(b.xform(v), stepwise, 1e-6f)) << str(v);
	}
	// In XYZ the Y turn comes first, which gives a different basis.
	EXPECT_FALSE(Basis::from_euler(Vector3(0.3f, 0.5f, 0), EULER_ORDER_XYZ).is_equal_approx(b));
	// A yaw of +PI/2 turns the -Z forward to -X.
	EXPECT_TRUE(vec_near(Basis::from_euler(Vector3(0, HALF_PI, 0)).xform(Vector3(0, 0, -1)), Vector3(-1, 0, 0), 1e-6f));
}

TEST(MathBasis, GetEulerRoundTripsInEveryOrder) {
	Draws draws;
	for (const OrderAxes &o : ORDERS) {
		for (int i = 0; i < 200; i++) {
			Vector3 e;
			// The ranges stay inside the principal ones: below PI for the outer and inner angles
			// and below PI/2 for the middle. Beyond them the same rotation has another, equally
			// valid triple, and get_euler could return that one instead of the input.
			e[o.outer] = draws.uniform(-3.1f, 3.1f);
			e[o.middle] = draws.uniform(-1.4f, 1.4f);
			e[o.inner] = draws.uniform(-3.1f, 3.1f);
			Vector3 back = Basis::from_euler(e, o.order).get_euler(o.order);
			ASSERT_TRUE(vec_near(back, e, 2e-5f)) << order_name(o.order);
		}
	}
}

TEST(MathBasis, GetEulerGivesPrincipalAnglesOfTheSameRotation) {
	Draws draws;
	for (const OrderAxes &o : ORDERS) {
		for (int i = 0; i < 200; i++) {
			Vector3 e = draws.vector(-10, 10); // Unwrapped input, as a clock hand or a spinning prop gives.
			Basis b = Basis::from_euler(e, o.order);
			Vector3 p = b.get_euler(o.order);
			// Bounds are checked on the result and not against e, since inputs up to 10 radians
			// are outside the principal range. The slack of 1e-6 absorbs float rounding at the
			// limits.
			ASSERT_LE(std::fabs(p[o.middle]), HALF_PI + 1e-6f) << order_name(o.order) << " " << str(e);
			ASSERT_LE(std::fabs(p[o.outer]), PI + 1e-6f) << order_name(o.order) << " " << str(e);
			ASSERT_LE(std::fabs(p[o.inner]), PI + 1e-6f) << order_name(o.order) << " " << str(e);
			// Within CMP_EPSILON of gimbal lock the decomposition treats the basis as locked, which
			// is off by up to about sqrt(2·CMP_EPSILON).
			real_t tolerance = std::fabs(std::sin(p[o.middle])) > 1 - 1e-4f ? 1e-2f : 2e-5f;
			// Compares rotations, because different triples can describe the same one. The loose
			// branch starts at a sine of 1 - 1e-4, well before the lock threshold, and its 1e-2
			// exceeds the possible error of sqrt(2e-5), about 0.0045.
			ASSERT_TRUE(basis_near(Basis::from_euler(p, o.order), b, tolerance)) << order_name(o.order) << " " << str(e);
		}
	}
}

TEST(MathBasis, GetEulerAtGimbalLockZeroesTheFirstAppliedAngle) {
	// With the middle angle at a quarter turn, the outer and inner turns share one line, so just
	// their sum or difference is determined. The inner angle must come back as 0 and the outer one
	// takes up the rest: 0.4 and 0.3 combine to 0.7 or 0.1, depending on the order and sign. That
	// is why the outer value is checked through the rebuilt basis.
	for (const OrderAxes &o : ORDERS) {
		for (real_t middle : { HALF_PI, -HALF_PI }) {
			Vector3 e;
			e[o.outer] = 0.4f;
			e[o.middle] = middle;
			e[o.inner] = 0.3f;
			Basis b = Basis::from_euler(e, o.order);
			Vector3 p = b.get_euler(o.order);
			EXPECT_FLOAT_EQ(p[o.middle], middle) << order_name(o.order);
			EXPECT_EQ(p[o.inner], 0) << order_name(o.order);
			EXPECT_TRUE(basis_near(Basis::from_euler(p, o.order), b, 1e-5f)) << order_name(o.order) << " " << str(p);
		}
	}
}

TEST(MathBasis, PureXRotationKeepsItsWholeAngle) {
	// The engine returns the simplest form for a rotation about X alone, even past PI/2.
	EXPECT_TRUE(vec_near(Basis::from_euler(Vector3(2.0f, 0, 0)).get_euler(), Vector3(2.0f, 0, 0), 1e-6f));
	Vector3 tilted = Basis::from_euler(Vector3(2.0f, 0.001f, 0)).get_euler();
	// The small Y turn rules out the simple form, and X, the middle angle of YXZ, must now stay
	// within PI/2. The equivalent triple has X = PI - 2.0, about 1.1416, with the other two angles
	// shifted by half a turn.
	EXPECT_LE(std::fabs(tilted.x), HALF_PI);
	EXPECT_NEAR(tilted.x, PI - 2.0f, 1e-4f);
}

TEST(MathBasis, ScaledMultipliesRowsAndScaledLocalColumns) {
	// A quarter turn about Z: local X points along global Y.
	const Basis b(Z_AXIS, HALF_PI);
	const Vector3 s(2, 3, 4);

	// scaled: diag(s)·B, along the global axes; local X (global +Y) is stretched by s.y.
	Basis global = b.scaled(s);
	// Here X first becomes (0, 1, 0) and the factor for global Y, 3, then applies. With
	// scaled_local below, the factor 2 for X applies before the turn, which gives (0, 2, 0).
	EXPECT_TRUE(vec_near(global.xform(X_AXIS), Vector3(0, 3, 0), 1e-6f));
	EXPECT_TRUE(vec_near(global.xform(Y_AXIS), Vector3(-2, 0, 0), 1e-6f));
	EXPECT_TRUE(basis_near(global, Basis::from_scale(s) * b, 0));
	for (int i = 0; i < 3; i++) {
		EXPECT_TRUE(vec_near(global.rows[i], b.rows[i] * s[i], 0));
	}

	// scaled_local: B·diag(s), along the basis' own axes.
	Basis local = b.scaled_local(s);
	EXPECT_TRUE(vec_near(local.xform(X_AXIS), Vector3(0, 2, 0), 1e-6f));
	EXPECT_TRUE(vec_near(local.xform(Y_AXIS), Vector3(-3, 0, 0), 1e-6f));
	EXPECT_TRUE(basis_near(local, b * Basis::from_scale(s), 0));
	EXPECT_TRUE(vec_near(local.get_scale(), s, 1e-6f));
	// get_scale measures column lengths. Local X lies along global Y and local Y along global X,
	// so the factors 2 and 3 appear swapped.
	EXPECT_TRUE(vec_near(global.get_scale(), Vector3(3, 2, 4), 1e-6f));
}

TEST(MathBasis, GetScaleTakesTheDeterminantSign) {
	const Basis rotation = Basis::from_euler(Vector3(0.4f, -1.1f, 2.0f));
	// The expected value is the vector of column lengths times the sign of the determinant. For
	// (1, -2, 3) the determinant is -6, so the lengths (1, 2, 3) all come back negated; which axis
	// was mirrored cannot be recovered from the scale.
	const struct {
		Vector3 scale;
		Vector3 expected;
	} cases[] = {
		{ Vector3(2, 3, 4), Vector3(2, 3, 4) },
		{ Vector3(1, -2, 3), Vector3(-1, -2, -3) }, // One negative axis: all three come back negative.
		{ Vector3(-1, -2, 3), Vector3(1, 2, 3) }, // Two negatives are a rotation.
		{ Vector3(-2, -2, -2), Vector3(-2, -2, -2) },
		{ Vector3(0, 1, 1), Vector3(0, 0, 0) }, // A zero determinant has sign 0, as in the engine.
	};
	for (const auto &c : cases) {
		Basis b = rotation.scaled_local(c.scale);
		EXPECT_TRUE(vec_near(b.get_scale(), c.expected, 1e-5f)) << str(c.scale);
	}
	// With the reflection folded into the scale, the rotation is still found.
	Basis mirrored = rotation.scaled_local(Vector3(-2, -2, -2));
	// The three angles lie within the principal range of the default order, so they can be
	// compared directly once the scale has been removed.
	EXPECT_TRUE(vec_near(mirrored.get_euler_normalized(), Vector3(0.4f, -1.1f, 2.0f), 1e-5f));
	EXPECT_TRUE(vec_near(rotation.scaled_local(Vector3(3, 1, 2)).get_euler_normalized(), Vector3(0.4f, -1.1f, 2.0f), 1e-5f));
}

TEST(MathBasis, InverseTransposeAndDeterminant) {
	EXPECT_FLOAT_EQ(Basis::from_scale(Vector3(2, 3, 4)).determinant(), 24);
	Basis b = Basis::from_euler(Vector3(0.2f, 0.7f, -0.4f)).scaled_local(Vector3(2, 0.5f, 3));
	// Shear makes the columns stop being perpendicular, so neither a transpose nor a transpose
	// with the scale divided out could pass as the inverse below.
	b.rows[0][1] += 0.3f; // Shear as well.
	EXPECT_TRUE(basis_near(b.inverse() * b, Basis(), 1e-6f));
	EXPECT_TRUE(basis_near(b * b.inverse(), Basis(), 1e-6f));
	Basis r = Basis::from_euler(Vector3(0.2f, 0.7f, -0.4f));
	EXPECT_TRUE(basis_near(r.transposed(), r.inverse(), 1e-6f));
	EXPECT_EQ(b.transposed().get_column(1), b.rows[1]);

	// The zero Y factor makes the determinant 0. The result variable starts as the identity, which
	// differs from this basis, so the equality below shows what the call returned.
	Basis singular = Basis::from_scale(Vector3(1, 0, 1));
	Basis result;
	std::string err = stderr_of([&] { result = singular.inverse(); });
	EXPECT_EQ(result, singular) << "an uninvertible basis comes back unchanged";
	EXPECT_NE(err.find("ERROR"), std::string::npos);
}

TEST(MathBasis, OrthonormalizedKeepsTheXAxisDirection) {
	// Gram-Schmidt by hand: X keeps its direction, (1, 3, 0) loses its X part and becomes (0, 3,
	// 0), and (1, 1, 5) loses both and becomes (0, 0, 5). After normalizing, the three axes
	// remain.
	Basis b(Vector3(2, 0, 0), Vector3(1, 3, 0), Vector3(1, 1, 5));
	Basis o = b.orthonormalized();
	EXPECT_TRUE(o.is_orthonormal());
	EXPECT_TRUE(vec_near(o.get_column(0), X_AXIS, 1e-6f));
	EXPECT_TRUE(vec_near(o.get_column(1), Y_AXIS, 1e-6f));
	EXPECT_TRUE(vec_near(o.get_column(2), Z_AXIS, 1e-6f));
	// orthogonalized straightens the axes but keeps their lengths, here 2, sqrt(10) and sqrt(27).
	EXPECT_TRUE(vec_near(b.orthogonalized().get_scale(), b.get_scale(), 1e-5f));
}

TEST(MathBasis, LookingAtPointsMinusZAtTheTarget) {
	const Vector3 target(3, 1, -2);
	Basis b = Basis::looking_at(target);
	EXPECT_TRUE(b.is_orthonormal());
	EXPECT_TRUE(vec_near(b.xform(Vector3(0, 0, -1)), target.normalized(), 1e-6f));
	EXPECT_NEAR(b.get_column(0).y, 0, 1e-6f) << "X stays level";
	EXPECT_GT(b.get_column(1).y, 0) << "Y leans toward up";
	// A determinant of +1 rules out a mirrored basis, which could still be orthonormal and point
	// the right way.
	EXPECT_NEAR(b.determinant(), 1, 1e-6f);

	// The third argument makes +Z the side that faces the target.
	Basis front = Basis::looking_at(target, Y_AXIS, true);
	EXPECT_TRUE(vec_near(front.xform(Z_AXIS), target.normalized(), 1e-6f));

	Basis sideways = Basis::looking_at(Vector3(0, 0, -5), X_AXIS);
	EXPECT_TRUE(vec_near(sideways.get_column(1), X_AXIS, 1e-6f));
}

TEST(MathBasis, LookingAtRefusesDegenerateInput) {
	// The target of length 1e-7 shows that the zero test has a tolerance. An up vector along or
	// against the target leaves no unique sideways axis, so both directions are refused.
	const struct {
		Vector3 target;
		Vector3 up;
		const char *message;
	} cases[] = {
		{ Vector3(), Y_AXIS, "target vector can't be zero" },
		{ Vector3(1e-7f, 0, 0), Y_AXIS, "target vector can't be zero" },
		{ Vector3(1, 0, 0), Vector3(), "up vector can't be zero" },
		{ Vector3(0, 2, 0), Y_AXIS, "can't be parallel" },
		{ Vector3(0, -3, 0), Y_AXIS, "can't be parallel" },
	};
	for (const auto &c : cases) {
		// Starts as a scale of 9, so the identity checked below must be the value returned on
		// refusal.
		Basis result = Basis::from_scale(Vector3(9, 9, 9));
		std::string err = stderr_of([&] { result = Basis::looking_at(c.target, c.up); });
		EXPECT_EQ(result, Basis()) << str(c.target);
		EXPECT_NE(err.find("ERROR"), std::string::npos) << err;
		EXPECT_NE(err.find(c.message), std::string::npos) << err;
	}
}

TEST(MathBasis, QuaternionConversions) {
	Draws draws;
	for (int i = 0; i < 100; i++) {
		Basis b = Basis::from_euler(draws.vector(-3, 3));
		Quaternion q = b.get_quaternion();
		EXPECT_TRUE(q.is_normalized());
		// Compared as bases, because a quaternion and its negative give the same rotation and
		// either sign is acceptable.
		ASSERT_TRUE(basis_near(Basis(q), b, 1e-5f));
		// The scale is uneven on purpose: get_rotation_quaternion has to remove it before
		// converting, while plain get_quaternion refuses a scaled basis, as checked at the end.
		ASSERT_TRUE(basis_near(Basis(b.scaled_local(Vector3(2, 3, 0.5f)).get_rotation_quaternion()), b, 1e-5f));
	}
	Vector3 axis;
	real_t angle = 0;
	// The angle is below PI, so the axis comes back as given and not negated with the
	// complementary angle.
	Basis(Vector3(0, 0.6f, 0.8f), 2.5f).get_axis_angle(axis, angle);
	EXPECT_TRUE(vec_near(axis, Vector3(0, 0.6f, 0.8f), 1e-5f));
	EXPECT_NEAR(angle, 2.5f, 1e-5f);

	Quaternion result(1, 2, 3, 4);
	std::string err = stderr_of([&] { result = Basis::from_scale(Vector3(2, 2, 2)).get_quaternion(); });
	EXPECT_EQ(result, Quaternion());
	EXPECT_NE(err.find("must be normalized"), std::string::npos) << err;
}

TEST(MathBasis, RotatedIsParentFrameAndRotatedLocalIsOwnFrame) {
	const Basis b = Basis::from_euler(Vector3(0, HALF_PI, 0)); // Local X points along global -Z.
	// The turn is multiplied on the left for the parent frame and on the right for the own frame.
	// The zero tolerance asks for equal elements, not merely a close rotation.
	EXPECT_TRUE(basis_near(b.rotated(X_AXIS, 0.3f), Basis(X_AXIS, 0.3f) * b, 0));
	EXPECT_TRUE(basis_near(b.rotated_local(X_AXIS, 0.3f), b * Basis(X_AXIS, 0.3f), 0));
	// Turning about the local X leaves local X where it was.
	EXPECT_TRUE(vec_near(b.rotated_local(X_AXIS, 0.3f).get_column(0), Vector3(0, 0, -1), 1e-6f));
	// Local X starts along -Z, and a quarter turn about the global X axis carries -Z to +Y.
	EXPECT_TRUE(vec_near(b.rotated(X_AXIS, HALF_PI).get_column(0), Vector3(0, 1, 0), 1e-6f));

	Basis slerped = Basis().slerp(Basis(Y_AXIS, 1.0f), 0.5f);
	EXPECT_TRUE(basis_near(slerped, Basis(Y_AXIS, 0.5f), 1e-6f));
}

// ---- Quaternion ------------------------------------------------------------------------------

TEST(MathQuaternion, DefaultIsIdentityAndAxisAngleMatchesBasis) {
	Quaternion q;
	EXPECT_EQ(q, Quaternion(0, 0, 0, 1));
	EXPECT_EQ(q.xform(Vector3(1, 2, 3)), Vector3(1, 2, 3));

	// The vector has length 3, so the axis is (1/3, 2/3, -2/3): unit length, as the constructor
	// needs, with no zero component to hide a sign error.
	const Vector3 axis = Vector3(1, 2, -2).normalized();
	Quaternion r(axis, 1.2f);
	EXPECT_TRUE(basis_near(Basis(r), Basis(axis, 1.2f), 1e-6f));
	EXPECT_TRUE(vec_near(r.xform(Vector3(3, -1, 2)), Basis(axis, 1.2f).xform(Vector3(3, -1, 2)), 1e-5f));
	EXPECT_TRUE(vec_near(r.inverse().xform(r.xform(Vector3(3, -1, 2))), Vector3(3, -1, 2), 1e-5f));
	EXPECT_NEAR(r.get_angle(), 1.2f, 1e-5f);
	EXPECT_TRUE(vec_near(r.get_axis(), axis, 1e-5f));

	const Vector3 e(0.3f, -0.8f, 1.1f);
	EXPECT_TRUE(basis_near(Basis(Quaternion::from_euler(e)), Basis::from_euler(e), 1e-6f));
	EXPECT_TRUE(vec_near(Quaternion::from_euler(e).get_euler(), e, 1e-5f));
	// Composition applies the right-hand side first, as with bases.
	Quaternion a(Y_AXIS, 0.7f), b(X_AXIS, 0.4f);
	EXPECT_TRUE(basis_near(Basis(a * b), Basis(a) * Basis(b), 1e-6f));
}

TEST(MathQuaternion, ShortestArcBetweenDirections) {
	// Near-opposite directions lose precision in 1 + from·to, hence the looser tolerance there.
	const struct {
		Vector3 from;
		Vector3 to;
		// Allowed error per component of the turned direction, set per row because the precision
		// depends on the angle between the two.
		real_t tolerance;
	} cases[] = {
		{ X_AXIS, Y_AXIS, 1e-6f },
		{ Vector3(0, 0, -3), Vector3(2, 0, 0), 1e-6f }, // Lengths do not matter.
		{ Vector3(1, 2, 3), Vector3(-2, 0.5f, 1), 1e-6f },
		{ X_AXIS, Vector3(-1, 0.1f, 0), 1e-4f }, // Far enough from opposite for the general formula.
		{ Y_AXIS, Vector3(0, 1, 0.01f), 1e-6f },
	};
	for (const auto &c : cases) {
		Quaternion q(c.from, c.to);
		EXPECT_TRUE(q.is_normalized()) << str(c.from) << " to " << str(c.to);
		// The quaternion turns without scaling, so both directions are normalized before they are
		// compared.
		EXPECT_TRUE(vec_near(q.xform(c.from.normalized()), c.to.normalized(), c.tolerance)) << str(c.from) << " to " << str(c.to);
		// Shortest: the axis is perpendicular to both and the angle is the angle between them.
		EXPECT_NEAR(q.get_angle(), c.from.angle_to(c.to), 1e-4f);
	}

	// xyz = (from × to) / s, w = s / 2 with s = sqrt(2 (1 + from·to)).
	Quaternion quarter(X_AXIS, Y_AXIS);
	// The dot product of X and Y is 0, so s = sqrt(2). The cross product (0, 0, 1) divided by s
	// and w = s / 2 are both about 0.7071, a quarter turn about Z.
	EXPECT_TRUE(quat_near(quarter, Quaternion(0, 0, (real_t)Math_SQRT12, (real_t)Math_SQRT12), 1e-7f));
}

TEST(MathQuaternion, ShortestArcDegenerateCases) {
	// Nearly the same direction: exactly the identity.
	EXPECT_EQ(Quaternion(X_AXIS, X_AXIS), Quaternion());
	// A tilt of 1e-3 changes the cosine by about 5e-7, close enough to 1 to count as the same
	// direction. The tiny turn is dropped entirely.
	EXPECT_EQ(Quaternion(X_AXIS, Vector3(1, 1e-3f, 0)), Quaternion());

	// Opposite and nearly opposite: a half turn about an axis perpendicular to the start.
	for (const Vector3 &from : { X_AXIS, Vector3(0, 0, -2), Vector3(1, 1, 1), Vector3(0.3f, -0.9f, 0.1f) }) {
		// The second target is tilted off the exact opposite by 1e-3 of the start's length. It
		// must take the same path as the exact one, since from × to is close to zero and gives no
		// reliable axis.
		for (const Vector3 &to : { -from, -from + from.get_any_perpendicular() * 1e-3f * from.length() }) {
			Quaternion q(from, to);
			EXPECT_EQ(q.w, 0) << str(from) << " to " << str(to);
			EXPECT_TRUE(q.is_normalized());
			EXPECT_NEAR(Vector3(q.x, q.y, q.z).dot(from.normalized()), 0, 1e-6f);
			// The vector lands on the exact opposite of the start, not on the tilted target, so in
			// this case the result misses the target by roughly 1e-3 of its length.
			EXPECT_TRUE(vec_near(q.xform(from), -from, 1e-5f)) << str(from);
		}
	}

	Quaternion zero(1, 2, 3, 4);
	std::string err = stderr_of([&] { zero = Quaternion(Vector3(), Y_AXIS); });
	EXPECT_EQ(zero, Quaternion());
	EXPECT_NE(err.find("must not be zero"), std::string::npos) << err;
}

TEST(MathQuaternion, SlerpTakesTheShortWay) {
	Quaternion from;
	Quaternion to(Y_AXIS, HALF_PI);
	EXPECT_TRUE(quat_near(from.slerp(to, 0.5f), Quaternion(Y_AXIS, HALF_PI / 2), 1e-6f));
	EXPECT_TRUE(quat_near(from.slerp(to, 0), from, 1e-6f));
	EXPECT_TRUE(quat_near(from.slerp(to, 1), to, 1e-6f));
	// -to is the same rotation; slerp must not go the long way round to reach it.
	Quaternion mid = from.slerp(-to, 0.5f);
	// Compared as bases because the midpoint may come back with either sign. The long way round
	// would give a different rotation, not a negated quaternion.
	EXPECT_TRUE(basis_near(Basis(mid), Basis(Y_AXIS, HALF_PI / 2), 1e-6f));
	// Nearly equal rotations fall back to a lerp without dividing by ~0.
	Quaternion close(Y_AXIS, 1e-4f);
	EXPECT_TRUE(from.slerp(close, 0.5f).is_finite());

	Quaternion bad;
	std::string err = stderr_of([&] { bad = Quaternion(0, 0, 0, 2).slerp(to, 0.5f); });
	// A quaternion of length 2 is refused, and the result is the identity, not the start value.
	EXPECT_EQ(bad, Quaternion());
	EXPECT_NE(err.find("must be normalized"), std::string::npos) << err;
}

// ---- Transform3D -----------------------------------------------------------------------------

TEST(MathTransform3D, ParentTimesChildGivesTheChildGlobal) {
	const Transform3D parent(Basis(Y_AXIS, HALF_PI), Vector3(10, 0, 0));
	const Transform3D child(Basis(), Vector3(1, 0, 0));
	Transform3D global = parent * child;
	// The child's offset (1, 0, 0) is turned by the parent into (0, 0, -1) before the parent's
	// origin is added.
	EXPECT_TRUE(vec_near(global.origin, Vector3(10, 0, -1), 1e-6f));

	const Transform3D a(Basis::from_euler(Vector3(0.3f, 1.0f, -0.5f)).scaled_local(Vector3(2, 1, 0.5f)), Vector3(1, 2, 3));
	const Transform3D b(Basis::from_euler(Vector3(-0.7f, 0.2f, 0.9f)), Vector3(-4, 0.5f, 2));
	const Vector3 p(0.5f, -3, 2);
	// The product must act as b first and then a. The uneven scale in a makes a swapped order or a
	// scale left out of the origin show up.
	EXPECT_TRUE(vec_near((a * b).xform(p), a.xform(b.xform(p)), 1e-5f));
	EXPECT_TRUE(vec_near(a.xform(p), a.basis.xform(p) + a.origin, 0));
	EXPECT_EQ(a * p, a.xform(p));
}

TEST(MathTransform3D, AffineInverseUndoesScaleAndInverseOnlyRotation) {
	const Transform3D t(Basis::from_euler(Vector3(0.3f, 1.0f, -0.5f)).scaled_local(Vector3(2, 1, 0.5f)), Vector3(1, 2, 3));
	EXPECT_TRUE((t.affine_inverse() * t).is_equal_approx(Transform3D()));
	EXPECT_TRUE((t * t.affine_inverse()).is_equal_approx(Transform3D()));
	const Vector3 p(4, -1, 0.25f);
	EXPECT_TRUE(vec_near(t.affine_inverse().xform(t.xform(p)), p, 1e-5f));
	// inverse() transposes, which is only right without scale.
	EXPECT_FALSE((t.inverse() * t).is_equal_approx(Transform3D()));

	// The same rotation and origin without the scale. Now the transpose is the inverse, so
	// inverse() and xform_inv() both undo the transform.
	const Transform3D r(Basis::from_euler(Vector3(0.3f, 1.0f, -0.5f)), Vector3(1, 2, 3));
	EXPECT_TRUE((r.inverse() * r).is_equal_approx(Transform3D()));
	EXPECT_TRUE(vec_near(r.xform_inv(r.xform(p)), p, 1e-5f));
}

TEST(MathTransform3D, GlobalAndLocalVariants) {
	const Transform3D t(Basis(Y_AXIS, HALF_PI), Vector3(1, 0, 0)); // Local X points along global -Z.
	// translated adds the offset in the parent frame, 1 + 2 = 3. translated_local turns it by the
	// basis first, so two units along local X become two along -Z.
	EXPECT_TRUE(vec_near(t.translated(Vector3(2, 0, 0)).origin, Vector3(3, 0, 0), 1e-6f));
	EXPECT_TRUE(vec_near(t.translated_local(Vector3(2, 0, 0)).origin, Vector3(1, 0, -2), 1e-6f));

	// rotated turns the origin about the parent's origin; rotated_local keeps it.
	Transform3D turned = t.rotated(Y_AXIS, HALF_PI);
	// The origin (1, 0, 0) is turned about Y together with the axes and ends at (0, 0, -1); the
	// two quarter turns add up to a half turn in the basis.
	EXPECT_TRUE(vec_near(turned.origin, Vector3(0, 0, -1), 1e-6f));
	EXPECT_TRUE(basis_near(turned.basis, Basis(Y_AXIS, PI), 1e-6f));
	Transform3D spun = t.rotated_local(X_AXIS, 0.4f);
	EXPECT_EQ(spun.origin, t.origin);
	EXPECT_TRUE(basis_near(spun.basis, t.basis * Basis(X_AXIS, 0.4f), 0));

	// scaled scales the origin too; scaled_local only the own axes.
	Transform3D grown = t.scaled(Vector3(2, 3, 4));
	EXPECT_TRUE(vec_near(grown.origin, Vector3(2, 0, 0), 1e-6f));
	EXPECT_TRUE(basis_near(grown.basis, t.basis.scaled(Vector3(2, 3, 4)), 0));
	Transform3D grown_local = t.scaled_local(Vector3(2, 3, 4));
	EXPECT_EQ(grown_local.origin, t.origin);
	// Local X pointed along -Z with length 1, and its own factor 2 stretches it without turning
	// it.
	EXPECT_TRUE(vec_near(grown_local.basis.get_column(0), Vector3(0, 0, -2), 1e-6f));
}

TEST(MathTransform3D, LookingAtKeepsTheOriginAndDropsScale) {
	const Transform3D t(Basis::from_scale(Vector3(2, 2, 2)), Vector3(1, 1, 1));
	// The target is straight down -Z from the origin, so the expected basis is exactly the
	// identity; a kept scale would leave 2 on the diagonal.
	Transform3D looking = t.looking_at(Vector3(1, 1, -9));
	EXPECT_EQ(looking.origin, t.origin);
	EXPECT_TRUE(basis_near(looking.basis, Basis(), 1e-6f));
	Transform3D turned = t.looking_at(Vector3(4, 1, 1));
	EXPECT_TRUE(vec_near(turned.basis.xform(Vector3(0, 0, -1)), X_AXIS, 1e-6f));

	// Starts at (5, 5, 5). When the target equals the origin, the whole transform falls back to
	// the identity, so the origin of t is lost as well.
	Transform3D refused(Basis(), Vector3(5, 5, 5));
	std::string err = stderr_of([&] { refused = t.looking_at(Vector3(1, 1, 1)); });
	EXPECT_EQ(refused, Transform3D());
	EXPECT_NE(err.find("can't be equal"), std::string::npos) << err;
}

TEST(MathTransform3D, InterpolateWithSeparatesScaleRotationAndOrigin) {
	const Transform3D a(Basis(), Vector3(0, 0, 0));
	const Transform3D b(Basis(Y_AXIS, HALF_PI).scaled_local(Vector3(3, 3, 3)), Vector3(4, 0, 0));
	// Averaging matrix elements would fail here: local X would become (0.5, 0, -1.5) with length
	// about 1.58, whereas interpolating the scale separately gives 2.
	Transform3D mid = a.interpolate_with(b, 0.5f);
	EXPECT_TRUE(vec_near(mid.origin, Vector3(2, 0, 0), 1e-6f));
	EXPECT_TRUE(vec_near(mid.basis.get_scale(), Vector3(2, 2, 2), 1e-5f));
	EXPECT_TRUE(basis_near(mid.basis.orthonormalized(), Basis(Y_AXIS, HALF_PI / 2), 1e-5f));
}

TEST(MathTransform3D, TransformsPlanesAndBoxes) {
	const Transform3D t(Basis(Z_AXIS, HALF_PI).scaled_local(Vector3(2, 1, 1)), Vector3(0, 0, 3));
	Plane floor(Y_AXIS, 1);
	Plane moved = t.xform(floor);
	const Vector3 on_floor(4, 1, -2);
	// The point (4, 1, -2) maps to (-1, 8, 1), and the moved plane has normal (-1, 0, 0) and d =
	// 1, so the point must still lie on it.
	EXPECT_NEAR(moved.distance_to(t.xform(on_floor)), 0, 1e-5f);
	EXPECT_TRUE(vec_near(moved.normal, Vector3(-1, 0, 0), 1e-6f));
	// Planes come back correctly through xform_inv even though t carries a scale; the box
	// overload, checked further down, needs a transform without scale.
	Plane back = t.xform_inv(moved);
	EXPECT_TRUE(vec_near(back.normal, floor.normal, 1e-5f));
	EXPECT_NEAR(back.d, floor.d, 1e-5f);

	AABB box(Vector3(0, 0, 0), Vector3(1, 2, 3));
	AABB moved_box = t.xform(box);
	// Local x from 0 to 1 becomes y from 0 to 2, local y from 0 to 2 becomes x from -2 to 0, and z
	// shifts by 3.
	EXPECT_TRUE(vec_near(moved_box.position, Vector3(-2, 0, 3), 1e-5f));
	EXPECT_TRUE(vec_near(moved_box.size, Vector3(2, 2, 3), 1e-5f));
	// The round trip returns the original box because a quarter turn keeps edges along the axes.
	// At other angles the enclosing box grows with each transform and would not come back.
	AABB back_box = t.affine_inverse().xform(moved_box);
	EXPECT_TRUE(vec_near(back_box.position, box.position, 1e-5f));
	EXPECT_TRUE(vec_near(back_box.size, box.size, 1e-5f));

	// xform_inv transposes the basis, so it undoes only rigid transforms.
	const Transform3D rigid(Basis(Z_AXIS, HALF_PI), Vector3(0, 0, 3));
	AABB rigid_back = rigid.xform_inv(rigid.xform(box));
	EXPECT_TRUE(vec_near(rigid_back.position, box.position, 1e-5f));
	EXPECT_TRUE(vec_near(rigid_back.size, box.size, 1e-5f));
}

// ---- Plane, AABB, Rect2 ----------------------------------------------------------------------

TEST(MathPlane, ThreePointsFaceTheSideThatSeesThemClockwise) {
	// The expected normal is (a - c) × (a - b), normalized, and d is that normal dotted with any
	// of the points. In the first row (-1, 0, 0) × (0, -1, 0) = (0, 0, 1).
	const struct {
		Vector3 a, b, c;
		Vector3 normal;
		real_t d;
	} cases[] = {
		// Seen from +Z (X right, Y up): origin, up, right is clockwise.
		{ Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, 0, 1), 0 },
		{ Vector3(0, 0, 5), Vector3(0, 3, 5), Vector3(2, 0, 5), Vector3(0, 0, 1), 5 },
		{ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, -1), 0 },
		{ Vector3(0, 2, 0), Vector3(1, 2, 0), Vector3(0, 2, 1), Vector3(0, 1, 0), 2 },
	};
	for (const auto &c : cases) {
		Plane p(c.a, c.b, c.c);
		EXPECT_TRUE(vec_near(p.normal, c.normal, 1e-6f)) << str(c.a) << str(c.b) << str(c.c);
		EXPECT_NEAR(p.d, c.d, 1e-6f);
		EXPECT_TRUE(vec_near(p.normal, (c.a - c.c).cross(c.a - c.b).normalized(), 0));
		Plane ccw(c.a, c.b, c.c, COUNTERCLOCKWISE);
		EXPECT_TRUE(vec_near(ccw.normal, -c.normal, 1e-6f));
	}
	Plane p(Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 0, 0));
	EXPECT_TRUE(p.is_point_over(Vector3(0.2f, 0.2f, 1)));
	EXPECT_FALSE(p.is_point_over(Vector3(0.2f, 0.2f, -1)));
}

TEST(MathPlane, NormalAndDistance) {
	Plane p(Vector3(0, 1, 0), 2); // y = 2
	EXPECT_FLOAT_EQ(p.distance_to(Vector3(5, 5, 5)), 3);
	EXPECT_FLOAT_EQ(p.distance_to(Vector3(5, -1, 5)), -3);
	// A point lying on the plane is not over it; the comparison is strict.
	EXPECT_FALSE(p.is_point_over(Vector3(0, 2, 0)));
	EXPECT_TRUE(p.has_point(Vector3(7, 2, -3)));
	EXPECT_EQ(p.project(Vector3(1, 9, 1)), Vector3(1, 2, 1));
	EXPECT_EQ(Plane(Y_AXIS, Vector3(0, 4, 0)).d, 4);
	// Normalizing has to divide d by the normal's length as well, 4 / 2 = 2, or the plane would
	// move.
	Plane n = Plane(0, 2, 0, 4).normalized();
	EXPECT_EQ(n, Plane(0, 1, 0, 2));
	Vector3 corner;
	ASSERT_TRUE(Plane(X_AXIS, 1).intersect_3(Plane(Y_AXIS, 2), Plane(Z_AXIS, 3), &corner));
	EXPECT_TRUE(vec_near(corner, Vector3(1, 2, 3), 1e-6f));
}

TEST(MathPlane, RayAndSegmentIntersections) {
	// Directions need not have unit length: from (0, 4, 0) along (1, -2, 0) the ground is reached
	// after two steps, at (2, 0, 0).
	const Plane ground(Y_AXIS, 0);
	const struct {
		Vector3 from;
		Vector3 dir;
		bool hits;
		Vector3 point;
	} rays[] = {
		{ Vector3(1, 5, 2), Vector3(0, -1, 0), true, Vector3(1, 0, 2) },
		{ Vector3(0, 4, 0), Vector3(1, -2, 0), true, Vector3(2, 0, 0) },
		{ Vector3(0, -4, 0), Vector3(0, 1, 0), true, Vector3(0, 0, 0) }, // From below also counts.
		{ Vector3(1, 5, 2), Vector3(0, 1, 0), false, Vector3() }, // Pointing away.
		{ Vector3(1, 5, 2), Vector3(1, 0, 0), false, Vector3() }, // Parallel.
	};
	for (const auto &r : rays) {
		// Starts at a point that no row expects, so a miss that wrote to the output would be
		// noticed.
		Vector3 point(-9, -9, -9);
		EXPECT_EQ(ground.intersects_ray(r.from, r.dir, &point), r.hits) << str(r.from) << " along " << str(r.dir);
		if (r.hits) {
			EXPECT_TRUE(vec_near(point, r.point, 1e-6f));
		} else {
			EXPECT_EQ(point, Vector3(-9, -9, -9)) << "a miss leaves the result alone";
		}
	}
	Vector3 point;
	// The segment drops from y = 1 to y = -3 and crosses zero a quarter of the way along, where x
	// = 0.5.
	EXPECT_TRUE(ground.intersects_segment(Vector3(0, 1, 0), Vector3(2, -3, 0), &point));
	EXPECT_TRUE(vec_near(point, Vector3(0.5f, 0, 0), 1e-6f));
	EXPECT_FALSE(ground.intersects_segment(Vector3(0, 3, 0), Vector3(0, 1, 0), &point));
	EXPECT_FALSE(ground.intersects_segment(Vector3(0, 1, 0), Vector3(5, 1, 0), &point));
}

TEST(MathAabb, ContainmentAndOverlap) {
	const AABB box(Vector3(1, 2, 3), Vector3(2, 2, 2));
	EXPECT_EQ(box.get_end(), Vector3(3, 4, 5));
	EXPECT_EQ(box.get_center(), Vector3(2, 3, 4));
	EXPECT_TRUE(box.has_point(Vector3(2, 3, 4)));
	EXPECT_TRUE(box.has_point(Vector3(3, 4, 5))) << "faces are inside";
	EXPECT_FALSE(box.has_point(Vector3(3.01f, 4, 5)));
	EXPECT_TRUE(box.intersects(AABB(Vector3(2.5f, 3, 4), Vector3(5, 5, 5))));
	EXPECT_FALSE(box.intersects(AABB(Vector3(3, 2, 3), Vector3(1, 1, 1)))) << "touching faces do not overlap";
	EXPECT_TRUE(box.intersects_inclusive(AABB(Vector3(3, 2, 3), Vector3(1, 1, 1))));
	EXPECT_TRUE(box.encloses(AABB(Vector3(1.5f, 2.5f, 3.5f), Vector3(1, 1, 1))));

	AABB grown = box.grow(0.5f);
	EXPECT_EQ(grown.position, Vector3(0.5f, 1.5f, 2.5f));
	EXPECT_EQ(grown.size, Vector3(3, 3, 3));
	AABB merged = box.merge(AABB(Vector3(-1, 3, 3), Vector3(1, 1, 4)));
	EXPECT_EQ(merged.position, Vector3(-1, 2, 3));
	EXPECT_EQ(merged.get_end(), Vector3(3, 4, 7));
	AABB expanded = box.expand(Vector3(0, 10, 4));
	EXPECT_EQ(expanded.position, Vector3(0, 2, 3));
	EXPECT_EQ(expanded.get_end(), Vector3(3, 10, 5));
	// The overlap runs from the larger of the two starts to the smaller of the two ends on each
	// axis: x 2 to 3, y 3 to 4, z 3 to 4.
	AABB common = box.intersection(AABB(Vector3(2, 3, 0), Vector3(5, 5, 4)));
	EXPECT_EQ(common.position, Vector3(2, 3, 3));
	EXPECT_EQ(common.size, Vector3(1, 1, 1));
	EXPECT_EQ(box.intersection(AABB(Vector3(9, 9, 9), Vector3(1, 1, 1))), AABB());
	// A negative size means that the position is the far corner. x runs from 1 to 1 - 2 = -1, so
	// the position becomes -1 and the size 2.
	EXPECT_EQ(AABB(Vector3(1, 1, 1), Vector3(-2, 3, -1)).abs(), AABB(Vector3(-1, 1, 0), Vector3(2, 3, 1)));
	// All three sides are equal, and the tie goes to the lowest index.
	EXPECT_EQ(box.get_longest_axis_index(), 0);
	// In binary 5 is 101: X and Z are taken at the far end and Y at the near one.
	EXPECT_EQ(box.get_endpoint(5), Vector3(3, 2, 5));
}

TEST(MathAabb, RayAndSegmentHits) {
	const AABB box(Vector3(-1, -1, -1), Vector3(2, 2, 2));
	Vector3 point, normal;
	// The normal is that of the face where the ray enters, so it points back toward the start.
	ASSERT_TRUE(box.intersects_ray(Vector3(0, 0, 5), Vector3(0, 0, -1), &point, &normal));
	EXPECT_TRUE(vec_near(point, Vector3(0, 0, 1), 1e-6f));
	EXPECT_EQ(normal, Vector3(0, 0, 1));
	EXPECT_FALSE(box.intersects_ray(Vector3(0, 0, 5), Vector3(0, 0, 1)));
	EXPECT_FALSE(box.intersects_ray(Vector3(0, 3, 5), Vector3(0, 0, -1)));

	ASSERT_TRUE(box.intersects_segment(Vector3(-5, 0.5f, 0), Vector3(5, 0.5f, 0), &point, &normal));
	EXPECT_TRUE(vec_near(point, Vector3(-1, 0.5f, 0), 1e-6f));
	EXPECT_EQ(normal, Vector3(-1, 0, 0));
	// The segment ends at x = -2, before the face at x = -1. A ray along the same line would hit.
	EXPECT_FALSE(box.intersects_segment(Vector3(-5, 0, 0), Vector3(-2, 0, 0)));
	EXPECT_TRUE(box.intersects_plane(Plane(X_AXIS, 0.5f)));
	EXPECT_FALSE(box.intersects_plane(Plane(X_AXIS, 1.5f)));
}

TEST(MathRect, HalfOpenPointsAndBorders) {
	const Rect2 r(1, 2, 3, 4);
	EXPECT_EQ(r.get_end(), Vector2(4, 6));
	EXPECT_EQ(r.get_center(), Vector2(2.5f, 4));
	EXPECT_TRUE(r.has_point(Vector2(1, 2)));
	EXPECT_FALSE(r.has_point(Vector2(4, 3))) << "the end edge is outside";
	EXPECT_FALSE(r.intersects(Rect2(4, 2, 1, 1)));
	// The second argument counts shared borders as an overlap; by default these two rectangles,
	// which touch at x = 4, do not intersect.
	EXPECT_TRUE(r.intersects(Rect2(4, 2, 1, 1), true));
	EXPECT_EQ(r.merge(Rect2(0, 0, 1, 1)), Rect2(0, 0, 4, 6));
	EXPECT_EQ(r.grow(1), Rect2(0, 1, 5, 6));
	EXPECT_EQ(r.intersection(Rect2(3, 5, 10, 10)), Rect2(3, 5, 1, 1));
	// The rectangle grows to reach the point on both axes: x now ends at 10 and y starts at 0,
	// while the other two edges stay.
	EXPECT_EQ(r.expand(Vector2(10, 0)), Rect2(1, 0, 9, 6));
	EXPECT_FLOAT_EQ(r.get_area(), 12);
	EXPECT_FLOAT_EQ(r.distance_to(Vector2(0, 3)), 1);

	const Rect2i ri(0, 0, 4, 4);
	// With a size of 4 the cells run from 0 to 3, so 3 is the last one inside and 4 is already
	// out.
	EXPECT_TRUE(ri.has_point(Vector2i(3, 3)));
	EXPECT_FALSE(ri.has_point(Vector2i(4, 0)));
	EXPECT_TRUE(ri.intersects(Rect2i(3, 3, 2, 2)));
	EXPECT_FALSE(ri.intersects(Rect2i(4, 0, 2, 2)));
	EXPECT_EQ(ri.get_center(), Vector2i(2, 2));
	// Position and size are truncated separately, so -1.9 becomes -1 and 3.5 becomes 3. The result
	// need not cover the original rectangle.
	EXPECT_EQ(Rect2i(Rect2(1.9f, -1.9f, 3.5f, 2)), Rect2i(1, -1, 3, 2));
	EXPECT_EQ(Rect2(ri), Rect2(0, 0, 4, 4));
}

TEST(MathTransform2D, RotationScaleAndInverse) {
	Transform2D t(HALF_PI, Vector2(5, 0));
	EXPECT_NEAR(t.get_rotation(), HALF_PI, 1e-6f);
	// The quarter turn takes (1, 0) to (0, 1), and the origin is added afterwards, giving (5, 1).
	Vector2 p = t.xform(Vector2(1, 0));
	EXPECT_NEAR(p.x, 5, 1e-6f);
	EXPECT_NEAR(p.y, 1, 1e-6f);
	Transform2D s = t.scaled_local(Vector2(2, 3));
	Vector2 scale = s.get_scale();
	EXPECT_NEAR(scale.x, 2, 1e-6f);
	EXPECT_NEAR(scale.y, 3, 1e-6f);
	// The scaled transform needs affine_inverse(); plain inverse() is used below on the unscaled
	// one.
	Vector2 back = s.affine_inverse().xform(s.xform(Vector2(0.5f, -2)));
	EXPECT_NEAR(back.x, 0.5f, 1e-5f);
	EXPECT_NEAR(back.y, -2, 1e-5f);
	EXPECT_TRUE((t * t.inverse()).is_equal_approx(Transform2D()));
}

// ---- Color -----------------------------------------------------------------------------------

TEST(MathColor, ArithmeticScalesAlphaToo) {
	EXPECT_EQ(Color(), Color(0, 0, 0, 1));
	EXPECT_EQ(Color(1, 0.5f, 0.25f).a, 1);
	EXPECT_EQ(Color(1, 0.5f, 0.25f, 0.8f) * 0.5f, Color(0.5f, 0.25f, 0.125f, 0.4f));
	EXPECT_EQ(0.5f * Color(1, 1, 1, 1), Color(0.5f, 0.5f, 0.5f, 0.5f));
	EXPECT_EQ(Color(1, 0.5f, 0.25f, 0.8f) * Color(0.5f, 0.5f, 2, 0.5f), Color(0.5f, 0.25f, 0.5f, 0.4f));
	EXPECT_EQ(Color(0.2f, 0.4f, 0.6f, 0.8f).lerp(Color(0.4f, 0.8f, 1.0f, 0.0f), 0.5f), Color(0.3f, 0.6f, 0.8f, 0.4f));
	EXPECT_EQ(Color(Color(1, 0, 0), 0.3f), Color(1, 0, 0, 0.3f));
	EXPECT_EQ(Color(0.2f, 0.4f, 0.8f, 0.5f).darkened(0.5f), Color(0.1f, 0.2f, 0.4f, 0.5f));
	// Lightening moves each channel part of the way to 1, so 0.2 + 0.8 · 0.5 = 0.6. Alpha is left
	// alone here, in darkened and in inverted, unlike in the multiplications above.
	EXPECT_TRUE(Color(0.2f, 0.4f, 0.8f, 0.5f).lightened(0.5f).is_equal_approx(Color(0.6f, 0.7f, 0.9f, 0.5f)));
	EXPECT_TRUE(Color(0.2f, 0.4f, 0.8f, 0.5f).inverted().is_equal_approx(Color(0.8f, 0.6f, 0.2f, 0.5f)));
	// The argument goes on top: half-transparent blue over opaque red gives half of each, and the
	// result stays opaque.
	Color over = Color(1, 0, 0, 1).blend(Color(0, 0, 1, 0.5f));
	EXPECT_TRUE(over.is_equal_approx(Color(0.5f, 0, 0.5f, 1)));
	EXPECT_FLOAT_EQ(Color(0.2f, 0.9f, 0.4f).get_v(), 0.9f);
}

TEST(MathColor, HsvRoundTrip) {
	// Hue is a fraction of a full turn, not degrees, so yellow is at 1/6. Grey has no hue of its
	// own, and the last row expects get_h() to report 0 for it.
	const struct {
		float h, s, v;
		Color rgb;
	} cases[] = {
		{ 0, 1, 1, Color(1, 0, 0) },
		{ 1.0f / 6, 1, 1, Color(1, 1, 0) },
		{ 1.0f / 3, 1, 1, Color(0, 1, 0) },
		{ 0.5f, 1, 0.5f, Color(0, 0.5f, 0.5f) },
		{ 2.0f / 3, 0.5f, 1, Color(0.5f, 0.5f, 1) },
		{ 5.0f / 6, 1, 1, Color(1, 0, 1) },
		{ 0, 0, 0.7f, Color(0.7f, 0.7f, 0.7f) },
	};
	for (const auto &c : cases) {
		Color rgb = Color::from_hsv(c.h, c.s, c.v, 0.25f);
		EXPECT_TRUE(rgb.is_equal_approx(Color(c.rgb, 0.25f))) << c.h << " " << c.s << " " << c.v;
		EXPECT_NEAR(c.rgb.get_h(), c.h, 1e-6f);
		EXPECT_NEAR(c.rgb.get_s(), c.s, 1e-6f);
		EXPECT_NEAR(c.rgb.get_v(), c.v, 1e-6f);
	}
	// A hue a little below zero wraps round to magenta-red.
	EXPECT_TRUE(Color::from_hsv(-0.1f, 1, 1).is_equal_approx(Color::from_hsv(0.9f, 1, 1)));
}

TEST(MathColor, EightBitForms) {
	// Channels are rounded, not truncated: 0.5 · 255 = 127.5 becomes 128, which is 0x80. In the
	// next line alpha 0.2 · 255 = 51 is 0x33 and moves to the top byte.
	EXPECT_EQ(Color(1, 0.5f, 0, 1).to_rgba32(), 0xFF8000FFu);
	EXPECT_EQ(Color(1, 0.5f, 0, 0.2f).to_argb32(), 0x33FF8000u);
	EXPECT_EQ(Color(2, -1, 0, 1).to_rgba32(), 0xFF0000FFu) << "out-of-range channels clamp";
	// 0x80 comes back as 128 / 255, about 0.502, so 0.5 does not survive a trip through eight bits
	// exactly.
	EXPECT_EQ(Color::hex(0xFF8000FF), Color(1, 128 / 255.0f, 0, 1));
	EXPECT_EQ(Color::from_rgba8(255, 128, 0), Color(1, 128 / 255.0f, 0, 1));
	EXPECT_EQ(Color::from_rgba8(0, 0, 0, 51).a, 0.2f);
	EXPECT_EQ(Color(0.5f, 0, 0).get_r8(), 128);
}

// ---- Projection ------------------------------------------------------------------------------

TEST(MathProjection, PerspectiveMapsTheFrustumToClipSpace) {
	// 90 degrees vertically at aspect 2: the near plane at 0.5 spans x in [-1, 1], y in [-0.5, 0.5].
	const Projection p = Projection::create_perspective(90, 2, 0.5f, 100);
	// Depth runs from -1 at the near plane to 1 at the far plane. At a distance of 100 the frustum
	// reaches x = 200 and y = 100, so (-100, 50) maps to (-0.5, 0.5).
	const struct {
		Vector3 view;
		Vector3 ndc;
	} cases[] = {
		{ Vector3(1, 0.5f, -0.5f), Vector3(1, 1, -1) },
		{ Vector3(-1, -0.5f, -0.5f), Vector3(-1, -1, -1) },
		{ Vector3(0, 0, -0.5f), Vector3(0, 0, -1) },
		{ Vector3(0, 0, -100), Vector3(0, 0, 1) },
		{ Vector3(-100, 50, -100), Vector3(-0.5f, 0.5f, 1) },
	};
	for (const auto &c : cases) {
		EXPECT_TRUE(vec_near(p.xform(c.view), c.ndc, 2e-5f)) << str(c.view);
		// The tolerance grows with the distance from the camera, because depth after the division
		// is packed tightly near the far plane and a small rounding error there maps back to a
		// large one.
		EXPECT_TRUE(vec_near(p.inverse().xform(c.ndc), c.view, 2e-3f * c.view.length())) << str(c.ndc);
	}
	EXPECT_NEAR(p.get_z_near(), 0.5f, 1e-5f);
	EXPECT_NEAR(p.get_z_far(), 100, 1e-2f);
	EXPECT_NEAR(p.get_aspect(), 2, 1e-5f);
	// Half the horizontal extent is twice the distance at aspect 2, so the full angle is 2 ·
	// atan(2), about 126.9 degrees, although the projection was created with 90.
	EXPECT_NEAR(p.get_fov(), 2 * Math::rad_to_deg(std::atan(2.0f)), 1e-3f) << "get_fov is horizontal";
	EXPECT_FALSE(p.is_orthogonal());

	// With flip_fov the angle is horizontal.
	const Projection h = Projection::create_perspective(90, 2, 0.5f, 100, true);
	// The half width at the near plane is now 0.5, and the height follows from the aspect: 0.5 / 2
	// = 0.25.
	EXPECT_TRUE(vec_near(h.xform(Vector3(0.5f, 0.25f, -0.5f)), Vector3(1, 1, -1), 2e-5f));
}

TEST(MathProjection, ComposesWithViewTransformsAndInverts) {
	const Projection p = Projection::create_perspective(70, 1.5f, 0.1f, 50);
	const Transform3D camera(Basis::from_euler(Vector3(-0.3f, 0.8f, 0)), Vector3(2, 3, 4));
	// The view matrix is the inverse of the camera's transform and stands on the right, so a world
	// point goes into camera space before it is projected.
	const Projection view_projection = p * Projection(camera.affine_inverse());
	const Vector3 world(1, 2, -5);
	// xform_inv stands in for the affine inverse here, which holds because the camera has no
	// scale.
	EXPECT_TRUE(vec_near(view_projection.xform(world), p.xform(camera.xform_inv(world)), 1e-5f));
	EXPECT_TRUE(vec_near(view_projection.inverse().xform(view_projection.xform(world)), world, 1e-3f));
	EXPECT_TRUE((Transform3D)Projection(camera) == camera);

	Projection m = view_projection * view_projection.inverse();
	EXPECT_TRUE(m.is_same(Projection()));
	// The determinant is the product 2 · 3 · 4; the translation column does not change it.
	EXPECT_NEAR(Projection(Transform3D(Basis::from_scale(Vector3(2, 3, 4)), Vector3(1, 1, 1))).determinant(), 24, 1e-5f);

	// The frustum planes face outward: the camera-space origin is behind the near plane.
	EXPECT_TRUE(p.get_projection_plane(Projection::PLANE_NEAR).is_point_over(Vector3()));
	// A point 10 in front of the camera lies between the near plane at 0.1 and the far plane at
	// 50, so it is on the inner side of the far plane and not over it.
	EXPECT_FALSE(p.get_projection_plane(Projection::PLANE_FAR).is_point_over(Vector3(0, 0, -10)));
	EXPECT_TRUE(p.get_projection_plane(Projection::PLANE_LEFT).is_point_over(Vector3(-100, 0, -1)));

	const Projection ortho = Projection::create_orthogonal(-2, 2, -1, 1, 0.5f, 10);
	EXPECT_TRUE(ortho.is_orthogonal());
	// The right, top, far corner of the box maps to (1, 1, 1); x and y are scaled without regard
	// to the distance.
	EXPECT_TRUE(vec_near(ortho.xform(Vector3(2, 1, -10)), Vector3(1, 1, 1), 1e-6f));
}
