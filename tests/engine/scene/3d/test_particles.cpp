/*
 * Tests two particle emitter nodes and the process material through their properties, their
 * constants and the simulated clock of a test scene tree. A fixture builds a tree and an object
 * that counts "finished" signals, and the timing tests add an emitter, step the tree in frames of
 * 0.125 s and compare the clock and counters with exact sums. Time passes for an emitter once it
 * is inside the tree, so the order of adding, switching and stepping decides the expected numbers.
 * Invalid values are set inside a capture block, after which the old value must remain and an
 * error must have been logged.
 */
#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/gpu_particles3d.hpp>
#include <godot_cpp/classes/gradient.hpp>
#include <godot_cpp/classes/gradient_texture1_d.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/particle_process_material.hpp>
#include <godot_cpp/classes/quad_mesh.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/viewport_texture.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/aabb.hpp>
#include <standin/harness.hpp>

#include "test_util.h"
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace godot;
using namespace test_util;

namespace {

// Counts "finished" emissions of the emitter it listens to.
class ParticlesFinishCounter : public Object {
	// Registration with the engine's class system is what lets this object be the target of a
	// Callable that names its method by string.
	GDCLASS(ParticlesFinishCounter, Object)

protected:
	static void _bind_methods() {
		// The bound name has to match the string that make_cpu passes to Callable; with a
		// different name the signal would find no method and the count would stay at 0.
		ClassDB::bind_method(D_METHOD("on_finished"), &ParticlesFinishCounter::on_finished);
	}

public:
	int finished = 0;
	void on_finished() { finished++; }
};

// One expected integer constant: the class it is looked up in, its name there, and its value.
struct ConstantCase {
	const char *class_name;
	const char *name;
	int64_t value;
};

// Looks each constant up by class and name at run time, so it tests what the class database
// exposes instead of the C++ enum the compiler sees. The stream suffix names the failing constant,
// since all cases share the same two check lines.
void expect_constants(const std::vector<ConstantCase> &p_cases) {
	for (const ConstantCase &c : p_cases) {
		// Several expected values are 0, so the value alone could not tell a real constant from a
		// failed lookup that returned 0. Starting at false makes the lookup itself confirm that
		// the name exists.
		bool valid = false;
		EXPECT_EQ(ClassDB::get_integer_constant(c.class_name, c.name, &valid), c.value) << c.class_name << "." << c.name;
		EXPECT_TRUE(valid) << c.class_name << "." << c.name;
	}
}

// Binary fractions, so the emission clock adds them up exactly.
constexpr double FRAME = 0.125;

} // namespace

// Fixture that gives each test a fresh tree and a fresh counter, so signal counts and clocks do
// not carry over between tests.
class ParticlesTest : public EngineTest {
protected:
	std::unique_ptr<standin::TestTree> tree;
	// Owned by the fixture and freed by hand in TearDown, because a plain Object has no reference
	// counting.
	ParticlesFinishCounter *counter = nullptr;

	void SetUp() override {
		EngineTest::SetUp();
		// SetUp runs once per test, but a class may be registered just once per process; the
		// static flag outlives the fixture objects and skips the later registrations.
		static bool registered = false;
		if (!registered) {
			registered = true;
			ClassDB::register_class<ParticlesFinishCounter>();
		}
		tree = std::make_unique<standin::TestTree>();
		counter = memnew(ParticlesFinishCounter);
	}
	void TearDown() override {
		// The tree goes first because the emitters in it are connected to the counter; with the
		// counter gone first, a signal sent during teardown would have no live receiver. The base
		// class is torn down last, mirroring SetUp.
		tree.reset();
		memdelete(counter);
		EngineTest::TearDown();
	}

	// Builds an emitter outside the tree with its "finished" signal wired to the counter. The
	// caller must add it to the tree or free it. With the default lifetime of 1.0, one cycle is
	// 1.0 / 0.125 = 8 frames at normal speed.
	CPUParticles3D *make_cpu(double p_lifetime = 1.0) {
		CPUParticles3D *particles = memnew(CPUParticles3D);
		particles->set_lifetime(p_lifetime);
		particles->connect("finished", Callable(counter, "on_finished"));
		return particles;
	}
};

TEST_F(ParticlesTest, CpuParticlesPropertiesByName) {
	CPUParticles3D *particles = memnew(CPUParticles3D);
	// Each row gives a property name, the value expected on a new node and a different value to
	// set. The set values stay in place, and the checks further down depend on them: lifetime 2.5,
	// for example, is what must survive the refused 0.0.
	expect_properties(particles, {
										 { "emitting", true, false },
										 { "amount", 8, 70 },
										 { "lifetime", 1.0, 2.5 },
										 { "one_shot", false, true },
										 { "preprocess", 0.0, 0.75 },
										 { "speed_scale", 1.0, 2.0 },
										 { "explosiveness", 0.0, 1.0 },
										 { "randomness", 0.0, 0.25 },
										 { "lifetime_randomness", 0.0, 0.5 },
										 { "fixed_fps", 0, 30 },
										 { "fract_delta", true, false },
										 { "visibility_aabb", AABB(), AABB(Vector3(-1, -2, -3), Vector3(2, 4, 6)) },
										 { "local_coords", false, true },
										 { "draw_order", 0, 1 },
										 { "emission_shape", 0, 3 },
										 { "emission_sphere_radius", 1.0, 0.5 },
										 { "emission_box_extents", Vector3(1, 1, 1), Vector3(2.5f, 0.25f, 2.5f) },
										 { "emission_ring_axis", Vector3(0, 0, 1), Vector3(0, 1, 0) },
										 { "emission_ring_height", 1.0, 0.5 },
										 { "emission_ring_radius", 1.0, 2.0 },
										 { "emission_ring_inner_radius", 0.0, 0.5 },
										 { "particle_flag_align_y", false, true },
										 { "particle_flag_rotate_y", false, true },
										 { "particle_flag_disable_z", false, true },
										 { "direction", Vector3(1, 0, 0), Vector3(-0.75f, 0.875f, -0.75f) },
										 { "spread", 45.0, 65.0 },
										 { "flatness", 0.0, 0.5 },
										 { "gravity", Vector3(0, -9.8f, 0), Vector3(0, 0.25f, 0) },
										 { "initial_velocity_min", 0.0, 2.25 },
										 { "initial_velocity_max", 0.0, 5.0 },
										 { "angular_velocity_max", 0.0, 90.0 },
										 { "orbit_velocity_min", 0.0, 0.5 },
										 { "linear_accel_max", 0.0, 1.5 },
										 { "radial_accel_min", 0.0, -1.0 },
										 { "tangential_accel_max", 0.0, 3.0 },
										 { "damping_min", 0.0, 0.75 },
										 { "damping_max", 0.0, 1.5 },
										 { "angle_max", 0.0, 180.0 },
										 { "scale_amount_min", 1.0, 0.5 },
										 { "scale_amount_max", 1.0, 1.5 },
										 { "split_scale", false, true },
										 { "hue_variation_max", 0.0, 0.25 },
										 { "anim_speed_min", 0.0, 1.0 },
										 { "anim_offset_max", 0.0, 0.5 },
										 { "color", Color(1, 1, 1, 1), Color(0.5f, 0.25f, 1, 0.5f) },
								 });
	// The named properties and the typed accessors share one state.
	EXPECT_EQ(particles->get_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY), 2.25f);
	// These exact float comparisons hold because 1.5, like the neighbouring values, is a binary
	// fraction or whole number that a 32-bit float stores without rounding.
	EXPECT_EQ(particles->get_param_max(CPUParticles3D::PARAM_DAMPING), 1.5f);
	EXPECT_EQ(particles->get_param_min(CPUParticles3D::PARAM_SCALE), 0.5f);
	EXPECT_EQ(particles->get_param_max(CPUParticles3D::PARAM_ANGULAR_VELOCITY), 90.0f);
	EXPECT_TRUE(particles->get_particle_flag(CPUParticles3D::PARTICLE_FLAG_ROTATE_Y));
	// The table stored the plain integer 3 for emission_shape, and the typed getter must report it
	// as the box shape.
	EXPECT_EQ(particles->get_emission_shape(), CPUParticles3D::EMISSION_SHAPE_BOX);
	EXPECT_EQ(particles->get_spread(), 65.0f);
	EXPECT_EQ(particles->get_pre_process_time(), 0.75);

	// Resources: mesh and colour ramp (a Gradient).
	EXPECT_TRUE(particles->get_mesh().is_null());
	EXPECT_TRUE(particles->get_color_ramp().is_null());
	Ref<QuadMesh> quad;
	quad.instantiate();
	Ref<Gradient> ramp;
	ramp.instantiate();
	particles->set("mesh", quad);
	particles->set("color_ramp", ramp);
	// Pointers are compared, not contents, so the node has to hand back the very resource it was
	// given and not an equal copy.
	EXPECT_EQ(particles->get_mesh().ptr(), quad.ptr());
	EXPECT_EQ(particles->get_color_ramp().ptr(), ramp.ptr());
	// Reading by name gives a Variant, which has to be turned into an Object pointer before it can
	// be cast to Gradient.
	EXPECT_EQ(Object::cast_to<Gradient>(particles->get("color_ramp").operator Object *()), ramp.ptr());

	// Indices out of range are errors and change nothing.
	const standin::Captured out = capture([&] {
		// PARAM_MAX is 12, one past the last valid index, PARAM_ANIM_OFFSET at 11, so it tests the
		// exact edge of the range.
		particles->set_param_min(CPUParticles3D::PARAM_MAX, 3.0f);
		particles->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_MAX);
		particles->set_particle_flag(CPUParticles3D::PARTICLE_FLAG_MAX, true);
		particles->set_lifetime(0.0);
	});
	// The table set hue_variation_max but not the minimum, so 0.0 is still the untouched default
	// here and a stray write of 3.0 would show.
	EXPECT_EQ(particles->get_param_min(CPUParticles3D::PARAM_HUE_VARIATION), 0.0f);
	EXPECT_EQ(particles->get_emission_shape(), CPUParticles3D::EMISSION_SHAPE_BOX);
	EXPECT_EQ(particles->get_lifetime(), 2.5);
	EXPECT_TRUE(contains(out.err, "ERROR:")) << out.err;
	// This node was not added to the tree, so nothing else will free it.
	memdelete(particles);
}

TEST_F(ParticlesTest, EnumValuesAreTheEnginesByName) {
	// The class is part of the lookup because the same name can carry different numbers:
	// DRAW_ORDER_VIEW_DEPTH is 2 on the CPU node and 3 on the GPU node, and PARAM_MAX is 12 on the
	// CPU node and 18 on the material. An integer saved for one class must not be reused for
	// another.
	expect_constants({
			{ "CPUParticles3D", "PARAM_INITIAL_LINEAR_VELOCITY", 0 },
			{ "CPUParticles3D", "PARAM_ANGULAR_VELOCITY", 1 },
			{ "CPUParticles3D", "PARAM_DAMPING", 6 },
			{ "CPUParticles3D", "PARAM_SCALE", 8 },
			{ "CPUParticles3D", "PARAM_ANIM_OFFSET", 11 },
			{ "CPUParticles3D", "PARAM_MAX", 12 },
			{ "CPUParticles3D", "EMISSION_SHAPE_POINT", 0 },
			{ "CPUParticles3D", "EMISSION_SHAPE_SPHERE", 1 },
			{ "CPUParticles3D", "EMISSION_SHAPE_BOX", 3 },
			{ "CPUParticles3D", "EMISSION_SHAPE_RING", 6 },
			{ "CPUParticles3D", "PARTICLE_FLAG_DISABLE_Z", 2 },
			{ "CPUParticles3D", "DRAW_ORDER_VIEW_DEPTH", 2 },
			{ "GPUParticles3D", "DRAW_ORDER_VIEW_DEPTH", 3 },
			{ "GPUParticles3D", "MAX_DRAW_PASSES", 4 },
			{ "GPUParticles3D", "EMIT_FLAG_CUSTOM", 16 },
			{ "GPUParticles3D", "TRANSFORM_ALIGN_Z_BILLBOARD_Y_TO_VELOCITY", 3 },
			{ "ParticleProcessMaterial", "PARAM_INITIAL_LINEAR_VELOCITY", 0 },
			{ "ParticleProcessMaterial", "PARAM_DAMPING", 6 },
			{ "ParticleProcessMaterial", "PARAM_SCALE", 8 },
			{ "ParticleProcessMaterial", "PARAM_TURB_INFLUENCE_OVER_LIFE", 12 },
			{ "ParticleProcessMaterial", "PARAM_RADIAL_VELOCITY", 15 },
			{ "ParticleProcessMaterial", "PARAM_SCALE_OVER_VELOCITY", 17 },
			{ "ParticleProcessMaterial", "PARAM_MAX", 18 },
			{ "ParticleProcessMaterial", "EMISSION_SHAPE_SPHERE", 1 },
			{ "ParticleProcessMaterial", "EMISSION_SHAPE_BOX", 3 },
			{ "ParticleProcessMaterial", "PARTICLE_FLAG_DAMPING_AS_FRICTION", 3 },
			{ "ParticleProcessMaterial", "COLLISION_HIDE_ON_CONTACT", 2 },
			{ "ParticleProcessMaterial", "SUB_EMITTER_AT_COLLISION", 3 },
	});
	EXPECT_TRUE(ClassDB::is_parent_class("CPUParticles3D", "GeometryInstance3D"));
	EXPECT_TRUE(ClassDB::is_parent_class("GPUParticles3D", "GeometryInstance3D"));
	EXPECT_TRUE(ClassDB::is_parent_class("ParticleProcessMaterial", "Material"));
}

TEST_F(ParticlesTest, CpuSetAmountDropsTheParticlesEvenWhenUnchanged) {
	CPUParticles3D *particles = make_cpu();
	tree->add(particles);
	// The baseline is read after the node has entered the tree, so resets caused by entering do
	// not count towards the sums below.
	const uint64_t resets = particles->_standin_get_reset_count();
	// 8 is the default amount, so this call changes no value, yet callers must still expect it to
	// discard the live particles.
	particles->set_amount(8);
	EXPECT_EQ(particles->_standin_get_reset_count(), resets + 1) << "the same amount resets as well";
	particles->set_amount(45);
	EXPECT_EQ(particles->_standin_get_reset_count(), resets + 2);
	EXPECT_EQ(particles->get_amount(), 45);
	EXPECT_TRUE(particles->is_emitting()) << "emission carries on";

	// Zero particles is refused before anything is touched: the amount stays at 45 and the reset
	// count stays where the previous call left it.
	const standin::Captured out = capture([&] { particles->set_amount(0); });
	EXPECT_EQ(particles->get_amount(), 45);
	EXPECT_EQ(particles->_standin_get_reset_count(), resets + 2) << "a refused amount drops nothing";
	EXPECT_TRUE(contains(out.err, "ERROR:")) << out.err;
}

TEST_F(ParticlesTest, CpuCycleTimeAdvancesWithSpeedScaleInsideTheTree) {
	CPUParticles3D *particles = make_cpu();
	// The emitter exists but is not in the tree, so these two frames must not reach it.
	tree->step(2, FRAME);
	EXPECT_EQ(particles->_standin_get_cycle_time(), 0.0) << "no time passes outside the tree";

	tree->add(particles);
	tree->step(3, FRAME);
	const double after_three = particles->_standin_get_cycle_time();
	// The engine already makes one update when the node enters the tree.
	EXPECT_GE(after_three, 3 * FRAME);
	// The update on entry may add up to one frame, so three steps leave the clock between 0.375
	// and 0.5. The later checks start from the measured value and can therefore be exact.
	EXPECT_LE(after_three, 4 * FRAME);
	particles->set_speed_scale(2.0);
	tree->step(1, FRAME);
	// At speed scale 2.0 a single step of 0.125 s moves the clock by 0.25 s, which is two frames.
	EXPECT_DOUBLE_EQ(particles->_standin_get_cycle_time(), after_three + 2 * FRAME);

	// The cycle wraps at the lifetime and carries on emitting.
	tree->step(4, FRAME);
	// Five doubled steps have now added 10 x 0.125 = 1.25 s. From a start of 0.375 that gives
	// 1.625, which passes the lifetime of 1.0 once, so the cycle is 1 and the clock keeps the
	// remaining 0.625 instead of restarting at zero.
	EXPECT_EQ(particles->_standin_get_cycle(), 1u);
	EXPECT_DOUBLE_EQ(particles->_standin_get_cycle_time(), after_three + 10 * FRAME - 1.0);
	EXPECT_TRUE(particles->is_emitting());

	// Hidden, or with the tree paused, the clock stands still.
	const double held = particles->_standin_get_cycle_time();
	particles->hide();
	tree->step(3, FRAME);
	EXPECT_EQ(particles->_standin_get_cycle_time(), held);
	particles->show();
	// The emitter is made visible again before the pause, so the pause alone must be what holds
	// the clock this time.
	tree->tree()->set_pause(true);
	tree->step(3, FRAME);
	EXPECT_EQ(particles->_standin_get_cycle_time(), held);
	tree->tree()->set_pause(false);
	tree->step(1, FRAME);
	EXPECT_GT(particles->_standin_get_cycle_time(), held);
	EXPECT_EQ(counter->finished, 0) << "an emitter that keeps emitting never finishes";
}

TEST_F(ParticlesTest, CpuOneShotStopsAfterOneLifetimeAndFinishesLater) {
	CPUParticles3D *particles = make_cpu();
	particles->set_one_shot(true);
	tree->add(particles);
	// Eight steps of 0.125 s add up to 1.0 s, which equals the lifetime but does not exceed it;
	// the ninth step crosses it and ends emission.
	tree->step(8, FRAME);
	EXPECT_TRUE(particles->is_emitting()) << "the cycle ends only once its time exceeds the lifetime";
	tree->step(1, FRAME);
	EXPECT_FALSE(particles->is_emitting()) << "one lifetime has passed";
	EXPECT_EQ(counter->finished, 0) << "its last particles are still alive";
	// Particles born at the end of the cycle may live for one more lifetime. Nine further steps
	// make 1.125 s, just past that 1.0 s, and then the signal is sent.
	tree->step(9, FRAME);
	EXPECT_EQ(counter->finished, 1);
	EXPECT_FALSE(particles->is_processing_internal()) << "a finished emitter stops updating";
	// Another full lifetime of frames shows that the signal is sent once per run and not repeated
	// while the emitter is idle.
	tree->step(8, FRAME);
	EXPECT_EQ(counter->finished, 1);

	// Emitting again starts a new cycle from zero.
	particles->set_emitting(true);
	EXPECT_TRUE(particles->is_processing_internal());
	// Up to one frame is allowed because switching on may already make an update; the point is
	// that the clock left over from the first run is gone.
	EXPECT_LE(particles->_standin_get_cycle_time(), FRAME);
	tree->step(9, FRAME);
	EXPECT_FALSE(particles->is_emitting());
	// The second run takes the same 9 + 9 steps as the first: nine to pass the lifetime and stop,
	// nine more for the last particles to die.
	tree->step(9, FRAME);
	EXPECT_EQ(counter->finished, 2);
}

TEST_F(ParticlesTest, CpuSwitchedOffBeforeEnteringNeverRuns) {
	// Built switched off, the way the night motes are, and switched on later.
	CPUParticles3D *particles = make_cpu(5.0);
	// Emission is turned off before the node enters the tree; the reverse order would let the
	// update on entry start the clock.
	particles->set_emitting(false);
	tree->add(particles);
	// 60 steps are 7.5 s, longer than the 5 s lifetime, so an emitter that was secretly running
	// would have moved its clock well away from zero.
	tree->step(60, FRAME);
	EXPECT_EQ(particles->_standin_get_cycle_time(), 0.0);
	EXPECT_EQ(counter->finished, 0);

	particles->set_emitting(true);
	tree->step(8, FRAME);
	// Eight steps are 1.0 s. One frame of tolerance covers an immediate update on switching on,
	// and the tiny extra term covers rounding.
	EXPECT_NEAR(particles->_standin_get_cycle_time(), 1.0, FRAME + 1e-9);
	// Switched off while running, the last particles fade for one more lifetime, then "finished".
	particles->set_emitting(false);
	// 39 steps are 4.875 s, still inside the 5 s fade-out; the two steps after it bring the total
	// to 5.125 s, past its end.
	tree->step(39, FRAME);
	EXPECT_EQ(counter->finished, 0);
	tree->step(2, FRAME);
	EXPECT_EQ(counter->finished, 1);
}

TEST_F(ParticlesTest, CpuRestartAndPreprocess) {
	CPUParticles3D *particles = make_cpu(2.0);
	tree->add(particles);
	tree->step(5, FRAME);
	particles->set_emitting(false);
	// Read after switching off, so the single extra reset expected below belongs to restart()
	// alone.
	const uint64_t resets = particles->_standin_get_reset_count();
	particles->restart();
	// restart() also switches emission back on, although it had been turned off just before.
	EXPECT_TRUE(particles->is_emitting());
	EXPECT_EQ(particles->_standin_get_restart_count(), 1u);
	EXPECT_EQ(particles->_standin_get_reset_count(), resets + 1);
	EXPECT_EQ(particles->_standin_get_cycle(), 0u);
	EXPECT_LE(particles->_standin_get_cycle_time(), FRAME) << "the clock starts over";

	// A pre-process time runs ahead in 1/30 s steps on the first update.
	CPUParticles3D *ahead = make_cpu(2.0);
	ahead->set_pre_process_time(1.0);
	tree->add(ahead);
	// No step is made in between: the update on entering the tree already has to run the whole
	// pre-process time.
	EXPECT_GE(ahead->_standin_get_cycle_time(), 1.0);
	// The 1.0 s is covered in about 30 steps of 1/30 s. The upper bound of roughly 1.19 s leaves
	// room for two extra steps from rounding plus one ordinary frame.
	EXPECT_LT(ahead->_standin_get_cycle_time(), 1.0 + 2.0 / 30.0 + FRAME);
}

TEST_F(ParticlesTest, GpuParticlesPropertiesByName) {
	GPUParticles3D *particles = memnew(GPUParticles3D);
	// The default 0.009999999776482582 is 0.01 stored as a 32-bit float and read back as a double,
	// so writing 0.01 here would not be equal. The last row sets draw_passes to 2, which the
	// second pass mesh below needs in order to exist.
	expect_properties(particles, {
										 { "emitting", true, false },
										 { "amount", 8, 900 },
										 { "amount_ratio", 1.0, 0.5 },
										 { "lifetime", 1.0, 2.25 },
										 { "interp_to_end", 0.0, 0.5 },
										 { "one_shot", false, true },
										 { "preprocess", 0.0, 1.5 },
										 { "speed_scale", 1.0, 0.5 },
										 { "explosiveness", 0.0, 1.0 },
										 { "randomness", 0.0, 0.0625 },
										 { "fixed_fps", 30, 0 },
										 { "interpolate", true, false },
										 { "fract_delta", true, false },
										 { "visibility_aabb", AABB(Vector3(-4, -4, -4), Vector3(8, 8, 8)), AABB(Vector3(-9, -4, -9), Vector3(18, 12.5f, 18)) },
										 { "local_coords", false, true },
										 { "draw_order", 0, 3 },
										 { "transform_align", 0, 1 },
										 { "trail_enabled", false, true },
										 { "trail_lifetime", 0.3, 0.5 },
										 { "collision_base_size", 0.009999999776482582, 0.5 },
										 { "draw_passes", 1, 2 },
								 });
	EXPECT_EQ(particles->get_explosiveness_ratio(), 1.0f);
	EXPECT_EQ(particles->get_pre_process_time(), 1.5);
	EXPECT_TRUE(particles->get_visibility_aabb() == AABB(Vector3(-9, -4, -9), Vector3(18, 12.5f, 18)));

	// Pass meshes: index 0 is "draw_pass_1"; only passes below draw_passes exist.
	Ref<QuadMesh> quad;
	quad.instantiate();
	Ref<BoxMesh> box;
	box.instantiate();
	particles->set_draw_pass_mesh(0, quad);
	EXPECT_EQ(Object::cast_to<Mesh>(particles->get("draw_pass_1").operator Object *()), quad.ptr());
	// Property names count passes from 1 and the accessors count from 0, so "draw_pass_2" and
	// index 1 are the same slot.
	particles->set("draw_pass_2", box);
	EXPECT_EQ(particles->get_draw_pass_mesh(1).ptr(), box.ptr());
	// Shrinking to one pass keeps the first mesh and discards the second.
	particles->set_draw_passes(1);
	EXPECT_TRUE(particles->get_draw_pass_mesh(0).is_valid());
	// With one pass left, index 1 is out of range. Five passes exceed MAX_DRAW_PASSES, which is 4,
	// and an amount of zero is refused as on the CPU node.
	const standin::Captured out = capture([&] {
		particles->set_draw_pass_mesh(1, box);
		particles->set_draw_passes(5);
		particles->set_amount(0);
	});
	EXPECT_EQ(particles->get_draw_passes(), 1);
	EXPECT_EQ(particles->get_amount(), 900);
	EXPECT_TRUE(contains(out.err, "ERROR:")) << out.err;
	// Growing the count again creates a new empty slot; code that lowers the number of passes for
	// a while has to assign the meshes again.
	particles->set_draw_passes(2);
	EXPECT_TRUE(particles->get_draw_pass_mesh(1).is_null()) << "a pass dropped earlier comes back empty";

	// The process material.
	Ref<ParticleProcessMaterial> material;
	material.instantiate();
	particles->set("process_material", material);
	EXPECT_EQ(particles->get_process_material().ptr(), material.ptr());

	// A new amount restarts; restart() turns emission back on.
	particles->set_emitting(false);
	const uint64_t restarts = particles->_standin_get_restart_count();
	// The amount is already 900 from the table, so the restart comes from the call itself and not
	// from a changed value.
	particles->set_amount(900);
	EXPECT_EQ(particles->_standin_get_restart_count(), restarts + 1);
	particles->restart();
	EXPECT_TRUE(particles->is_emitting());
	EXPECT_EQ(particles->_standin_get_restart_count(), restarts + 2);
	memdelete(particles);
}

TEST_F(ParticlesTest, ProcessMaterialPropertiesByName) {
	Ref<ParticleProcessMaterial> material;
	material.instantiate();
	// As with the GPU node, 0.10000000149011612 is 0.1 held as a 32-bit float and widened to
	// double. Several of the set values, such as damping_min and the gravity, are read again below
	// and on the duplicated material.
	expect_properties(material.ptr(), {
											  { "emission_shape", 0, 1 },
											  { "emission_sphere_radius", 1.0, 0.125 },
											  { "emission_box_extents", Vector3(1, 1, 1), Vector3(2, 0.5f, 2) },
											  { "emission_shape_offset", Vector3(), Vector3(0, 1, 0) },
											  { "emission_shape_scale", Vector3(1, 1, 1), Vector3(2, 2, 2) },
											  { "direction", Vector3(1, 0, 0), Vector3(0, 1, 0) },
											  { "spread", 45.0, 56.0 },
											  { "flatness", 0.0, 0.5 },
											  { "gravity", Vector3(0, -9.8f, 0), Vector3(0, -9.5f, 0) },
											  { "initial_velocity_min", 0.0, 1.5 },
											  { "initial_velocity_max", 0.0, 3.5 },
											  { "damping_min", 0.0, 1.875 },
											  { "damping_max", 0.0, 4.0 },
											  { "scale_min", 1.0, 0.25 },
											  { "scale_max", 1.0, 0.75 },
											  { "radial_velocity_max", 0.0, 2.0 },
											  { "scale_over_velocity_min", 0.0, 0.5 },
											  { "turbulence_influence_min", 0.10000000149011612, 0.5 },
											  { "particle_flag_damping_as_friction", false, true },
											  { "particle_flag_disable_z", false, true },
											  { "lifetime_randomness", 0.0, 0.5 },
											  { "color", Color(1, 1, 1, 1), Color(1, 1, 1, 0.5f) },
											  { "turbulence_enabled", false, true },
											  { "collision_mode", 0, 1 },
											  { "attractor_interaction_enabled", true, false },
									  });
	EXPECT_EQ(material->get_emission_shape(), ParticleProcessMaterial::EMISSION_SHAPE_SPHERE);
	EXPECT_EQ(material->get_param_min(ParticleProcessMaterial::PARAM_DAMPING), 1.875f);
	EXPECT_EQ(material->get_param_max(ParticleProcessMaterial::PARAM_SCALE), 0.75f);
	EXPECT_TRUE(material->get_particle_flag(ParticleProcessMaterial::PARTICLE_FLAG_DAMPING_AS_FRICTION));

	// set_param takes both ends at once.
	material->set_param(ParticleProcessMaterial::PARAM_INITIAL_LINEAR_VELOCITY, Vector2(2.0f, 4.5f));
	// The vector's x is the minimum and its y the maximum, so (2.0, 4.5) also has to appear in the
	// separately named properties.
	EXPECT_EQ(material->get_param_min(ParticleProcessMaterial::PARAM_INITIAL_LINEAR_VELOCITY), 2.0f);
	EXPECT_EQ(material->get_param_max(ParticleProcessMaterial::PARAM_INITIAL_LINEAR_VELOCITY), 4.5f);
	EXPECT_TRUE(material->get("initial_velocity_max") == Variant(4.5));
	EXPECT_TRUE(material->get_param(ParticleProcessMaterial::PARAM_INITIAL_LINEAR_VELOCITY) == Vector2(2.0f, 4.5f));

	// The colour ramp is a texture, typically a GradientTexture1D.
	Ref<Gradient> gradient;
	gradient.instantiate();
	Ref<GradientTexture1D> ramp;
	ramp.instantiate();
	ramp->set_gradient(gradient);
	material->set("color_ramp", ramp);
	EXPECT_EQ(material->get_color_ramp().ptr(), ramp.ptr());

	const standin::Captured out = capture([&] {
		material->set_param_max(ParticleProcessMaterial::PARAM_MAX, 1.0f);
		material->set_emission_shape(ParticleProcessMaterial::EMISSION_SHAPE_MAX);
	});
	// The refused EMISSION_SHAPE_MAX must leave the sphere shape that the table set as value 1.
	EXPECT_EQ(material->get_emission_shape(), ParticleProcessMaterial::EMISSION_SHAPE_SPHERE);
	EXPECT_TRUE(contains(out.err, "ERROR:")) << out.err;

	// duplicate() copies every setting.
	Ref<ParticleProcessMaterial> copy = material->duplicate();
	// A fatal check, because the lines below dereference the copy and a null reference would crash
	// the test run.
	ASSERT_TRUE(copy.is_valid());
	EXPECT_EQ(copy->get_param_min(ParticleProcessMaterial::PARAM_DAMPING), 1.875f);
	EXPECT_TRUE(copy->get_gravity() == Vector3(0, -9.5f, 0));
	// The copy points at the same ramp object as the original: nested resources are shared, so
	// editing the gradient through one material also affects the other.
	EXPECT_EQ(copy->get_color_ramp().ptr(), ramp.ptr());
}

TEST_F(ParticlesTest, EmittersSurviveTheTreeAndTheRenderer) {
	// The renderer draws no particles; the emitters must simply coexist with it.
	Node3D *holder = memnew(Node3D);
	// Both emitters hang under one holder, so they enter the tree together and are freed together
	// with their parent.
	CPUParticles3D *cpu = make_cpu();
	Ref<SphereMesh> mote;
	mote.instantiate();
	cpu->set_mesh(mote);
	holder->add_child(cpu);
	GPUParticles3D *gpu = memnew(GPUParticles3D);
	// The same mesh resource is given to both nodes; reference counting keeps it alive until the
	// last user lets go.
	gpu->set_draw_pass_mesh(0, mote);
	holder->add_child(gpu);
	tree->add(holder);
	tree->step(3, FRAME);
	const Ref<Image> image = tree->root()->get_texture()->get_image();
	EXPECT_TRUE(image.is_valid());
	holder->queue_free();
	// queue_free only marks the holder for deletion at the end of a frame, so one more step is
	// needed for the emitters to be destroyed while the tree is still running.
	tree->step(1, FRAME);
}
