/*
 * Pins the exact results of the small helpers that creatures and props share: seed hashing,
 * easing, dew, merged meshes, synthesised clips, particle emitters and flicker. Cases that only
 * compute values or build resources are plain tests, while those that hang nodes under a scene
 * root use the fixture. Most take a table of inputs and expected results, so a new edge case is
 * usually one more row. Exact comparison marks a value that must come through unchanged or follow
 * one formula bit for bit, and a tolerance marks one where rounding is allowed.
 */
#include "wildlife_kit.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/gradient.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/node3d.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

using namespace godot;

TEST(WildlifeKit, IndexHashWrapsInThirtyTwoBits) {
	EXPECT_EQ(index_hash(0), 1013904223u);
	// One step of the index adds 1664525: 1013904223 + 1664525 = 1015568748.
	EXPECT_EQ(index_hash(1), 1015568748u);
	// 1664525·2581 + 1013904223 passes 2^32 once.
	EXPECT_EQ(index_hash(2581), static_cast<uint32_t>(1664525ull * 2581ull + 1013904223ull - 4294967296ull));
	// The largest index acts as -1 modulo 2^32, so the result is one multiplier below the value
	// for index 0, which is 1012239698.
	EXPECT_EQ(index_hash(0xFFFFFFFFu), 1013904223u - 1664525u);
	// 1013904223 is 0x3C6EF35F: its lowest 15 bits are 0x735F.
	EXPECT_FLOAT_EQ(index_noise(0), 29535.0f / 32767.0f - 0.5f);
	// The noise divides 15 bits by 32767, so both ends are reachable: 0 gives -0.5 and 32767 gives
	// 0.5. That is why the bounds are inclusive.
	for (uint32_t i = 0; i < 20000; i += 37) {
		EXPECT_GE(index_noise(i), -0.5f);
		EXPECT_LE(index_noise(i), 0.5f);
	}
}

TEST(WildlifeKit, PositionSeedsTruncateCheckedAndWrapUnsigned) {
	const double inf = std::numeric_limits<double>::infinity();
	// Fractions drop toward zero, so -0.7 gives 0 and not -1. NaN, the infinities and anything of
	// magnitude 2^63 or more must give 0, because converting an out-of-range double to an integer
	// is undefined in C++. The exact value -2^63 would fit an int64_t, yet it is expected to give
	// 0 as well.
	const struct {
		double value;
		int64_t truncated;
	} truncations[] = {
		{ 12.9, 12 },
		{ -12.9, -12 },
		{ -0.7, 0 },
		{ 9.0e18, 9000000000000000000ll },
		{ std::nan(""), 0 },
		{ inf, 0 },
		{ -inf, 0 },
		{ 9223372036854775808.0, 0 },
		{ -9223372036854775808.0, 0 },
		{ 1.0e30, 0 },
	};
	for (const auto &row : truncations) {
		EXPECT_EQ(seed_truncate(row.value), row.truncated) << row.value;
	}

	// truncate, add, low 32 bits: a negative sum wraps modulo 2^32.
	EXPECT_EQ(position_seed(1234.9, 17), 1251u);
	// -100.5 truncates to -100, and adding 17 gives -83, which wraps to 4294967213.
	EXPECT_EQ(position_seed(-100.5, 17), 4294967296u - 83u);
	// 5000000000 does not fit 32 bits; taking off 2^32 once leaves 705032704. The offset is left
	// out here and adds nothing.
	EXPECT_EQ(position_seed(5.0e9), static_cast<uint32_t>(5000000000ull - 4294967296ull));
	// NaN truncates to 0, so only the offset remains.
	EXPECT_EQ(position_seed(std::nan(""), 17), 17u);
	EXPECT_EQ(seed_low_bits(-1), 0xFFFFFFFFu);

	// A negative term shifts as its two's complement bits would, never as a shift of a negative number.
	EXPECT_EQ(seed_shift_left(-3, 13), 4294967296u - 3u * 8192u);
	EXPECT_EQ(seed_shift_left(1, 31), 0x80000000u);
	// C++ leaves a shift by the full width of the type or more undefined, so the helper has to
	// answer 0 for such counts itself.
	EXPECT_EQ(seed_shift_left(1, 32), 0u);
	EXPECT_EQ(seed_shift_left(1, 64), 0u);

	// A seed formula of single-precision sums at a lakeside point keeps the plain formula's value.
	const float x = -8.6f;
	const float y = 0.31f;
	const float z = -13.5f;
	// The sum stays in float and is built in two statements, so each step rounds as single
	// precision. It comes to about -2394.13, which truncates to -2394; with 17 added that is -2377
	// before the wrap to unsigned.
	float s = 73.0f * x + 7.0f * y;
	s = s + 131.0f * z;
	EXPECT_EQ(position_seed(s, 17), static_cast<uint32_t>(static_cast<int32_t>(s) + 17));
}

TEST(WildlifeKit, EasingFormsStepAndLand) {
	// A step moves by rate times dt, here 0.2, and stops at the target: from 0.9 it would reach
	// 1.1 but lands on 1.0. A value already at its target stays there, and a zero rate moves
	// nothing.
	const struct {
		float value, target, rate, dt, expected;
	} steps[] = {
		{ 0.0f, 1.0f, 2.0f, 0.1f, 0.2f },
		{ 1.0f, 0.0f, 2.0f, 0.1f, 0.8f },
		{ 0.9f, 1.0f, 2.0f, 0.1f, 1.0f },
		{ 0.5f, 0.5f, 2.0f, 0.1f, 0.5f },
		{ 0.3f, 0.7f, 0.0f, 0.1f, 0.3f },
	};
	for (const auto &row : steps) {
		EXPECT_FLOAT_EQ(ease_toward(row.value, row.target, row.rate, row.dt), row.expected) << row.value << " -> " << row.target;
	}
	// Landing is exact, not within a rounding error.
	EXPECT_EQ(ease_toward(0.95f, 1.0f, 0.18f, 1.0f), 1.0f);

	const float k = 2.0f;
	const float dt = 1.0f / 60.0f;
	// With k = 2 at 60 frames a second, one step covers about 3.3% of the gap, so 0.2 moves to
	// roughly 0.2082.
	EXPECT_EQ(ease_exp(0.2f, 0.45f, k, dt), 0.2f + (0.45f - 0.2f) * (1.0f - std::exp(-k * dt)));
	EXPECT_EQ(ease_exp(0.2f, 0.45f, 0.0f, dt), 0.2f);
	// A huge rate makes the exponential vanish, so the value arrives at the target without passing
	// it. The tolerance covers rounding when the gap is added back to the start.
	EXPECT_NEAR(ease_exp(0.2f, 0.45f, 1000.0f, 1.0f), 0.45f, 1e-6f);
}

TEST(WildlifeKit, TheMorningDewBellRisesAndFallsBetweenItsOpenEnds) {
	// The expected values follow a half sine from 0.23 to 0.37: 0.265 is a quarter of the way,
	// giving sin(45°) = 0.7071, and the middle, 0.30, gives 1. Both ends and everything outside
	// them give 0.
	const struct {
		float time, expected;
	} bell[] = { { 0.0f, 0.0f }, { 0.23f, 0.0f }, { 0.265f, 0.7071f }, { 0.30f, 1.0f }, { 0.335f, 0.7071f }, { 0.37f, 0.0f }, { 0.5f, 0.0f }, { -0.3f, 0.0f } };
	for (const auto &row : bell) {
		EXPECT_NEAR(morning_dew_bell(row.time), row.expected, 1e-4f) << row.time;
	}
	EXPECT_EQ(morning_dew_bell(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(WildlifeKit, DewDropsShowPastTheirThresholdAndGrowWithTheDew) {
	// The empty slot in the middle must be skipped, neither touched nor counted, so at most 2 of
	// the 3 drops are shown.
	MeshInstance3D *drops[3] = { memnew(MeshInstance3D), nullptr, memnew(MeshInstance3D) };
	// The rows run in order on the same drops, so a hidden row expects the scale left by the row
	// before it. The threshold is strict: 0.08 hides and 0.0801 shows. A shown drop has scale 0.4
	// + 0.6 · dew, so 0.5 gives 0.7.
	const struct {
		float dew;
		int shown;
		float scale;
	} steps[] = { { 0.5f, 2, 0.7f }, { 0.08f, 0, 0.7f }, { 0.0801f, 2, 0.44806f }, { 1.0f, 2, 1.0f }, { 0.0f, 0, 1.0f } };
	for (const auto &row : steps) {
		EXPECT_EQ(show_dew_drops(drops, 3, row.dew), row.shown) << row.dew;
		EXPECT_EQ(drops[2]->is_visible(), row.shown > 0) << row.dew;
		// A hidden drop keeps the scale it last had.
		EXPECT_NEAR(drops[0]->get_scale().y, row.scale, 1e-5f) << row.dew;
	}
	// These drops never entered a tree, so no parent frees them.
	memdelete(drops[0]);
	memdelete(drops[2]);
}

TEST(WildlifeKit, MergedPartsBecomeOneSurfaceMovedPartByPart) {
	const Ref<BoxMesh> box = make_box_mesh(Vector3(1, 1, 1));
	const Ref<ArrayMesh> merged = merge_mesh_parts({ { box, Transform3D() }, { Ref<Mesh>(), Transform3D() }, { box, Transform3D(Basis::from_scale(Vector3(2, 1, 1)), Vector3(0, 3, 0)) } });
	ASSERT_TRUE(merged.is_valid());
	ASSERT_EQ(merged->get_surface_count(), 1);
	const PackedVector3Array one = box->surface_get_arrays(0)[Mesh::ARRAY_VERTEX];
	const PackedVector3Array both = merged->surface_get_arrays(0)[Mesh::ARRAY_VERTEX];
	ASSERT_EQ(both.size(), 2 * one.size());
	// The second box is stretched along x and lifted; the missing part is skipped.
	const AABB bounds = merged->get_aabb();
	// The first box spans y from -0.5 to 0.5 and the second from 2.5 to 3.5, giving a height of 4.
	// The doubled x scale gives a width of 2.
	EXPECT_TRUE(bounds.position.is_equal_approx(Vector3(-1, -0.5f, -0.5f)));
	EXPECT_TRUE(bounds.size.is_equal_approx(Vector3(2, 4, 1)));
	// Parts are appended in list order, so this index is the second box's first vertex. It is
	// scaled before it is moved.
	EXPECT_TRUE(both[one.size()].is_equal_approx(Vector3(2 * one[0].x, one[0].y + 3, one[0].z)));
}

TEST(WildlifeKit, SynthClipsAreOneShotSixteenBitMono) {
	// The five inputs run from -2 to 2 and scale to -40000 up to 40000; the outer two are cut to
	// ±32000, short of the 16-bit limits.
	Ref<AudioStreamWAV> clip = make_synth_clip(5, [](int64_t i) { return sample_scaled_clamp(static_cast<float>(i) - 2.0f, 20000.0f); });
	ASSERT_TRUE(clip.is_valid());
	EXPECT_EQ(clip->get_format(), AudioStreamWAV::FORMAT_16_BITS);
	EXPECT_EQ(clip->get_mix_rate(), 22050);
	EXPECT_FALSE(clip->is_stereo());
	EXPECT_EQ(clip->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	ASSERT_EQ(clip_length(clip), 5);
	const int16_t expected[5] = { -32000, -20000, 0, 20000, 32000 };
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(clip_sample_at(clip, i), expected[i]) << i;
	}
	EXPECT_FLOAT_EQ(clip_time(11025), 0.5f);
}

// GoogleTest does not let TEST and TEST_F share a suite name, so the cases that need a scene get a
// suite of their own.
class WildlifeKitTree : public WildlifeTest {};

// A piece is stretched in its own frame before it turns: a box long in x, turned a quarter about y,
// lies long along −z. The other order would shear it.
TEST_F(WildlifeKitTree, PosedPiecesPivotsAndMultimeshLayers) {
	const Transform3D pose = posed_transform(Vector3(0, 1.5707964f, 0.3f), Vector3(2, 0.5f, 1), Vector3(1, 2, 3));
	// The column lengths are the scales along the piece's own axes, and a zero dot product shows
	// that the axes stayed at right angles.
	EXPECT_NEAR(pose.basis.get_column(0).length(), 2.0f, 1e-6f);
	EXPECT_NEAR(pose.basis.get_column(1).length(), 0.5f, 1e-6f);
	EXPECT_NEAR(pose.basis.get_column(0).dot(pose.basis.get_column(1)), 0.0f, 1e-6f);
	EXPECT_NEAR(pose.basis.get_column(0).z, -2.0f * std::cos(0.3f), 1e-6f);
	EXPECT_EQ(pose.origin, Vector3(1, 2, 3));

	const Ref<BoxMesh> box = make_box_mesh(Vector3(1, 1, 1));
	const Ref<MultiMesh> layer = make_transform_multimesh(box, 4);
	EXPECT_EQ(layer->get_transform_format(), MultiMesh::TRANSFORM_3D);
	EXPECT_EQ(layer->get_instance_count(), 4);
	EXPECT_EQ(layer->get_mesh(), Ref<Mesh>(box));
	layer->set_instance_transform(3, pose);
	EXPECT_EQ(layer->get_instance_transform(3), pose);
	// Writing the last instance must leave the others at identity.
	EXPECT_EQ(layer->get_instance_transform(0), Transform3D());

	MultiMeshInstance3D *node = add_multimesh_node(scene_root(), "Layer", layer);
	EXPECT_EQ(node->get_parent(), scene_root());
	EXPECT_EQ(node->get_name(), StringName("Layer"));
	EXPECT_EQ(node->get_multimesh(), layer);
	EXPECT_EQ(node->get_transform(), Transform3D());

	Node3D *pivot = add_pivot(node, "Pivot" + String::num_int64(2), Vector3(0, -0.45f, 0));
	EXPECT_EQ(node->get_node_or_null(NodePath("Pivot2")), pivot);
	EXPECT_EQ(pivot->get_position(), Vector3(0, -0.45f, 0));
	EXPECT_TRUE(pivot->get_rotation().is_zero_approx());

	// Glass is lit (it catches the light) and shows through by its alpha.
	const Ref<StandardMaterial3D> glass = make_glass_material(Color(0.7f, 0.8f, 0.9f, 0.35f), 0.1f);
	EXPECT_EQ(glass->get_transparency(), BaseMaterial3D::TRANSPARENCY_ALPHA);
	EXPECT_EQ(glass->get_shading_mode(), BaseMaterial3D::SHADING_MODE_PER_PIXEL);
	EXPECT_FLOAT_EQ(glass->get_roughness(), 0.1f);
	EXPECT_FLOAT_EQ(glass->get_albedo().a, 0.35f);
}

TEST_F(WildlifeKitTree, SphereEmittersRiseFromTheirSphereWithTheGivenRanges) {
	const Ref<SphereMesh> mesh = make_sphere_mesh(0.05f, 0.1f, 6, 3);
	struct Case {
		SphereEmitter settings;
		float scale_min;
		float scale_max;
	};
	// One case has a fixed scale and emits at once; the other has a scale range and starts idle.
	// The expected scales are written out again beside the settings.
	const Case cases[] = {
		{ { "Sparks", 14, 1.8, 26.0f, Vector3(0, 0.18f, 0), 0.5f, 1.1f, 1.0f, 1.0f, 0.12f, Vector3(0, 0.22f, 0), true }, 1.0f, 1.0f },
		{ { "Mist", 16, 1.5, 22.0f, Vector3(0.06f, 0.32f, 0.03f), 0.25f, 0.55f, 0.6f, 1.8f, 0.22f, Vector3(0, 0.3f, 0), false }, 0.6f, 1.8f },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.settings.name);
		CPUParticles3D *emitter = add_sphere_emitter(scene_root(), c.settings, mesh);
		EXPECT_EQ(emitter->get_parent(), scene_root());
		EXPECT_EQ(String(emitter->get_name()), String(c.settings.name));
		EXPECT_EQ(emitter->get_amount(), c.settings.amount);
		EXPECT_EQ(emitter->get_lifetime(), c.settings.lifetime);
		EXPECT_EQ(emitter->get_mesh(), mesh);
		EXPECT_EQ(emitter->get_direction(), Vector3(0, 1, 0));
		EXPECT_EQ(emitter->get_spread(), c.settings.spread);
		EXPECT_EQ(emitter->get_gravity(), c.settings.gravity);
		EXPECT_EQ(emitter->get_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY), c.settings.velocity_min);
		EXPECT_EQ(emitter->get_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY), c.settings.velocity_max);
		EXPECT_EQ(emitter->get_param_min(CPUParticles3D::PARAM_SCALE), c.scale_min);
		EXPECT_EQ(emitter->get_param_max(CPUParticles3D::PARAM_SCALE), c.scale_max);
		EXPECT_EQ(emitter->get_emission_shape(), CPUParticles3D::EMISSION_SHAPE_SPHERE);
		EXPECT_EQ(emitter->get_emission_sphere_radius(), c.settings.radius);
		EXPECT_EQ(emitter->get_position(), c.settings.position);
		EXPECT_EQ(emitter->is_emitting(), c.settings.emitting);
	}
}

TEST(WildlifeKit, AColourRampHoldsExactlyItsPoints) {
	const Ref<Gradient> ramp = make_color_ramp({ { 0.0f, Color(1, 0.85f, 0.35f, 1) }, { 0.55f, Color(1, 0.45f, 0.1f, 0.8f) }, { 1.0f, Color(0.5f, 0.12f, 0.03f, 0) } });
	ASSERT_EQ(ramp->get_point_count(), 3);
	EXPECT_EQ(ramp->get_offset(1), 0.55f);
	EXPECT_EQ(ramp->get_color(1), Color(1, 0.45f, 0.1f, 0.8f));
	EXPECT_EQ(ramp->get_color(2), Color(0.5f, 0.12f, 0.03f, 0));
	// One point leaves the gradient a single colour, not the default black-to-white pair.
	const Ref<Gradient> flat = make_color_ramp({ { 0.3f, Color(0.2f, 0.4f, 0.6f) } });
	ASSERT_EQ(flat->get_point_count(), 1);
	EXPECT_EQ(flat->get_color(0), Color(0.2f, 0.4f, 0.6f));
}

TEST_F(WildlifeKitTree, ParticlesAreAddedNamedPlacedAndStartedOnlyWhenAsked) {
	const Ref<SphereMesh> puff = make_sphere_mesh(0.1f, 0.2f, 6, 3);
	// Godot's emitters start out emitting, so the false case shows that the helper switches them
	// off.
	for (const bool emitting : { true, false }) {
		CPUParticles3D *emitter = add_particles(scene_root(), emitting ? "Smoke" : "Drips", puff, 12, 2.5, Vector3(1, 2, 3), emitting);
		EXPECT_EQ(emitter->get_parent(), scene_root());
		EXPECT_EQ(String(emitter->get_name()), String(emitting ? "Smoke" : "Drips"));
		EXPECT_EQ(emitter->get_amount(), 12);
		EXPECT_EQ(emitter->get_lifetime(), 2.5);
		EXPECT_EQ(emitter->get_mesh(), Ref<Mesh>(puff));
		EXPECT_EQ(emitter->get_position(), Vector3(1, 2, 3));
		EXPECT_EQ(emitter->is_emitting(), emitting);
	}
}

TEST(WildlifeKit, ACandleFlickersBetweenItsBoundsAlwaysFourFifthsAsWide) {
	// The extremes start beyond the opposite bound, so the first sample replaces both. The loop
	// covers 20 seconds in steps of a millisecond.
	float low = 10.0f;
	float high = 0.0f;
	for (int k = 0; k < 20000; k++) {
		const Vector3 scale = candle_flicker(0.001f * static_cast<float>(k), 6.7f, 12.3f);
		EXPECT_FLOAT_EQ(scale.x, 0.8f * scale.y);
		EXPECT_FLOAT_EQ(scale.z, 0.8f * scale.y);
		low = std::min(low, scale.y);
		high = std::max(high, scale.y);
	}
	EXPECT_GE(low, 0.62f);
	EXPECT_LE(high, 1.08f);
	// The flicker must also come within 0.03 of each bound, so a weaker flicker that merely stays
	// inside them fails.
	EXPECT_LT(low, 0.65f);
	EXPECT_GT(high, 1.05f);
	// At time zero the height is midway between the bounds: (0.62 + 1.08) / 2 = 0.85.
	EXPECT_FLOAT_EQ(candle_flicker(0.0f, 6.7f, 12.3f).y, 0.85f);
}
