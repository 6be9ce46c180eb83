/*
 * Checks the functions that make materials, a dot texture, a billboard quad and particle emitters
 * by calling them and reading back the Godot objects they return. Small helpers compare a plain
 * vertex-colour material, a colour ramp and an angle on the circle. The spray tests chain the
 * makers: dot texture into quad, quad into emitter, and then free the emitter by hand because it
 * never joins a scene tree. The shader tests run in two settings: with the game's shaders in
 * place, and with the resource directory switched to a temporary one before the first maker is
 * called, so that the fallbacks are taken.
 */
#include "test_support.h"
#include "world/noise_meshes.h"
#include "world/scatter_materials.h"

#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/base_material3d.hpp>
#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/gpu_particles3d.hpp>
#include <godot_cpp/classes/gradient.hpp>
#include <godot_cpp/classes/gradient_texture1_d.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/classes/particle_process_material.hpp>
#include <godot_cpp/classes/quad_mesh.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <standin/harness.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace godot;

namespace {

// One full period of a wave that turns 2.8 radians a second: 2π / 2.8 = 2.2439947 s. An emitter
// with this lifetime repeats in step with that wave.
constexpr float SPRAY_LIFETIME = 2.2439947f;

// Gives null for an empty reference as well as for a material of another class, so callers assert
// on the result before using it. The pointer is borrowed: whatever holds the material must outlive
// it.
StandardMaterial3D *standard(const Ref<Material> &p_material) {
	return Object::cast_to<StandardMaterial3D>(p_material.ptr());
}

// A failed ASSERT leaves this helper but not the test that called it, so p_what is added to each
// message to tell which material was wrong.
void expect_plain_vertex_color(const Ref<Material> &p_material, const std::string &p_what) {
	StandardMaterial3D *material = standard(p_material);
	ASSERT_NE(material, nullptr) << p_what;
	EXPECT_TRUE(material->get_flag(BaseMaterial3D::FLAG_ALBEDO_FROM_VERTEX_COLOR)) << p_what;
	EXPECT_FALSE(material->get_feature(BaseMaterial3D::FEATURE_EMISSION)) << p_what;
	EXPECT_EQ(material->get_albedo(), Color(1, 1, 1, 1)) << p_what;
}

struct RampPoint {
	float offset;
	Color color;
};

// The count is asserted before the loop, since the index runs over the ramp's points and would
// otherwise read past the end of a shorter p_points.
void expect_ramp(const Ref<Gradient> &p_ramp, const std::vector<RampPoint> &p_points) {
	ASSERT_TRUE(p_ramp.is_valid());
	ASSERT_EQ(p_ramp->get_point_count(), int32_t(p_points.size()));
	for (int32_t i = 0; i < p_ramp->get_point_count(); i++) {
		EXPECT_FLOAT_EQ(p_ramp->get_offset(i), p_points[size_t(i)].offset) << "point " << i;
		EXPECT_TRUE(p_ramp->get_color(i).is_equal_approx(p_points[size_t(i)].color)) << "point " << i;
	}
}

// Distance of an angle from π/2 on the circle.
double off_quarter_turn(double p_angle) {
	// fmod keeps the sign of its first argument, so an angle below π/2 can leave a negative
	// remainder; adding a full turn brings it into one turn. Angle 0 gives -1.571, then 4.712.
	double a = std::fmod(p_angle - Math_PI / 2.0, Math_TAU);
	if (a < 0.0) {
		a += Math_TAU;
	}
	// Takes the shorter way round. For angle 0 that is min(4.712, 1.571) = 1.571, and an angle
	// just under π/2 comes out near 0 instead of near 2π.
	return std::min(a, Math_TAU - a);
}

} // namespace

class ScatterMaterialsTest : public GameTest {
protected:
	// Has to come before the first maker in a test, because a maker looks for its shader at the
	// moment it is called.
	void without_shaders() { use_res_dir(temp_dir()); }
};

TEST_F(ScatterMaterialsTest, VertexColourMaterialEmitsOnlyForAPositiveChannel) {
	struct Case {
		Color emission;
		bool emits;
	};
	// One channel above zero is enough, and alpha has no say: (-1, -1, -1, alpha 5) stays dark,
	// while (-0.5, 0.01, -0.5, alpha 0) emits. That last case also rules out deciding by the sum
	// of the channels, which is negative there.
	const Case cases[] = {
		{ Color(0, 0, 0, 1), false },
		{ Color(-0.1f, -0.2f, -0.3f, 1), false },
		{ Color(0, 0, 0, 0), false },
		{ Color(-1, -1, -1, 5), false },
		{ Color(0, 0, 0.1f, 1), true },
		{ Color(0.1f, 0.03f, 0.02f, 1), true },
		{ Color(0.08f, 0.08f, 0.06f, 1), true },
		{ Color(0.12f, 0.05f, 0.08f, 1), true },
		{ Color(-0.5f, 0.01f, -0.5f, 0), true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.emission.r) + ", " + std::to_string(c.emission.g) + ", " + std::to_string(c.emission.b) + ", " + std::to_string(c.emission.a));
		Ref<StandardMaterial3D> material = make_vertex_color_material(c.emission);
		ASSERT_TRUE(material.is_valid());
		EXPECT_EQ(material->get_albedo(), Color(1, 1, 1, 1));
		EXPECT_EQ(material->get_roughness(), 1.0f);
		EXPECT_EQ(material->get_metallic(), 0.0f);
		EXPECT_TRUE(material->get_flag(BaseMaterial3D::FLAG_ALBEDO_FROM_VERTEX_COLOR));
		EXPECT_EQ(material->get_feature(BaseMaterial3D::FEATURE_EMISSION), c.emits);
		if (c.emits) {
			// The colour is kept as given, negative channels and alpha included, with no clamping
			// to the 0 to 1 range.
			EXPECT_EQ(material->get_emission(), c.emission);
		}
	}
	expect_plain_vertex_color(make_plain_vertex_color_material(), "plain");
	// Each call is a material of its own: callers change theirs freely.
	EXPECT_NE(make_plain_vertex_color_material(), make_plain_vertex_color_material());
}

TEST_F(ScatterMaterialsTest, SoftDotFadesFromTheCentreToClearCorners) {
	Ref<Texture2D> texture = make_soft_dot_texture();
	ASSERT_NE(Object::cast_to<ImageTexture>(texture.ptr()), nullptr);
	Ref<Image> image = texture->get_image();
	ASSERT_TRUE(image.is_valid());
	ASSERT_EQ(image->get_width(), 32);
	ASSERT_EQ(image->get_height(), 32);
	EXPECT_EQ(image->get_format(), Image::FORMAT_RGBA8);
	EXPECT_FALSE(image->has_mipmaps());

	// Eight bits per channel.
	const float step = 1.0f / 255.0f;
	// Corner pixel centres lie 15.5 pixels from the middle on both axes, so r = 15.5·√2 / 16 =
	// 1.37, well outside the unit circle, and the alpha is exactly zero.
	for (int corner : { 0, 31 }) {
		EXPECT_EQ(image->get_pixel(corner, 0).a, 0.0f);
		EXPECT_EQ(image->get_pixel(corner, 31).a, 0.0f);
	}
	float brightest = 0.0f;
	for (int y = 0; y < 32; y++) {
		for (int x = 0; x < 32; x++) {
			const Color c = image->get_pixel(x, y);
			// The clear pixels are white too. Texture filtering blends neighbouring colours, so
			// dark clear pixels would put a grey rim around the dot.
			EXPECT_EQ(Color(c.r, c.g, c.b), Color(1, 1, 1)) << x << "," << y;
			// Round: mirrored pixels match.
			EXPECT_EQ(c.a, image->get_pixel(31 - x, y).a);
			// Swapping x and y, together with the left-right mirror above, yields the remaining
			// symmetries of the square, top to bottom included, so those need no check of their
			// own.
			EXPECT_EQ(c.a, image->get_pixel(y, x).a);
			brightest = std::max(brightest, c.a);
		}
	}
	// With an even width no pixel sits on the centre; four pixels share the shortest distance to
	// it and therefore the highest alpha.
	for (int y : { 15, 16 }) {
		for (int x : { 15, 16 }) {
			EXPECT_EQ(image->get_pixel(x, y).a, brightest);
			// Alpha is 0.9·(1 - r)^1.7, with r the distance from the image centre to the pixel
			// centre divided by 16. Here the offset is half a pixel on each axis, so r = √0.5 / 16
			// = √2 / 32 = 0.044 and alpha is 0.833. One 8-bit step of tolerance covers the
			// rounding in the stored image.
			EXPECT_NEAR(image->get_pixel(x, y).a, 0.9f * std::pow(1.0f - std::sqrt(2.0f) / 32.0f, 1.7f), step);
		}
	}
	EXPECT_NEAR(brightest, 0.83f, 0.005f);
	// Halfway out along a row: r = 0.5 + 1/32.
	EXPECT_NEAR(image->get_pixel(23, 15).a, 0.9f * std::pow(1.0f - std::sqrt(15.0f * 15.0f + 1.0f) / 32.0f, 1.7f), step);
	// The row's edge is outside the circle.
	EXPECT_EQ(image->get_pixel(0, 15).a, 0.0f);
}

TEST_F(ScatterMaterialsTest, BillboardQuadFacesTheCameraWithTheParticleColour) {
	Ref<Texture2D> dot = make_soft_dot_texture();
	Ref<Mesh> mesh = make_billboard_quad(dot);
	QuadMesh *quad = Object::cast_to<QuadMesh>(mesh.ptr());
	ASSERT_NE(quad, nullptr);
	EXPECT_EQ(quad->get_size(), Vector2(1, 1));
	StandardMaterial3D *material = standard(quad->get_material());
	ASSERT_NE(material, nullptr);
	EXPECT_EQ(material->get_shading_mode(), BaseMaterial3D::SHADING_MODE_UNSHADED);
	EXPECT_EQ(material->get_transparency(), BaseMaterial3D::TRANSPARENCY_ALPHA);
	// Particle billboarding needs the flags below to work with the emitter. Without KEEP_SCALE the
	// billboard drops each particle's scale, and without ALBEDO_FROM_VERTEX_COLOR the colour ramp,
	// which reaches the material as vertex colour, would not show.
	EXPECT_EQ(material->get_billboard_mode(), BaseMaterial3D::BILLBOARD_PARTICLES);
	EXPECT_EQ(material->get_texture(BaseMaterial3D::TEXTURE_ALBEDO), dot);
	for (BaseMaterial3D::Flags flag : { BaseMaterial3D::FLAG_BILLBOARD_KEEP_SCALE, BaseMaterial3D::FLAG_ALBEDO_FROM_VERTEX_COLOR, BaseMaterial3D::FLAG_DONT_RECEIVE_SHADOWS }) {
		EXPECT_TRUE(material->get_flag(flag)) << int(flag);
	}
	// A fixed-size material would draw the particle equally large on screen at any distance.
	EXPECT_FALSE(material->get_flag(BaseMaterial3D::FLAG_FIXED_SIZE));
	EXPECT_FALSE(material->get_feature(BaseMaterial3D::FEATURE_EMISSION));
}

TEST_F(ScatterMaterialsTest, SprayEmitterCarriesItsParameters) {
	struct Case {
		SprayParams params;
		float extent;
		float emission_radius;
	};
	// The emission radius is 0.55 of the extent but not less than 0.12. Extent 0.35 gives 0.1925
	// and 0.575 gives 0.31625, while 0.2 would give 0.11 and is raised to 0.12, as is extent 0.
	// The third and fourth cases differ in extent alone, one on each side of that floor.
	const Case cases[] = {
		{ { 22, 0.72f, 0.8f, 0.26f, 56.0f, 2.6f }, 0.35f, 0.1925f },
		{ { 900, 2.35f, 3.2f, 0.62f, 52.0f, 0.85f }, 1.45f, 0.7975f },
		{ { 90, 1.45f, 1.7f, 0.42f, 62.0f, 1.25f }, 0.575f, 0.31625f },
		{ { 90, 1.45f, 1.7f, 0.42f, 62.0f, 1.25f }, 0.2f, 0.12f },
		{ { 8, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f }, 0.0f, 0.12f },
	};
	Ref<Mesh> quad = make_billboard_quad(make_soft_dot_texture());
	for (const Case &c : cases) {
		const SprayParams &p = c.params;
		SCOPED_TRACE(std::to_string(p.amount) + " particles, extent " + std::to_string(c.extent));
		GPUParticles3D *spray = make_spray_particles(Vector3(3, -0.4f, 7), quad, p, c.extent);
		ASSERT_NE(spray, nullptr);
		// The emitter comes back without a parent, so the caller owns it until it adds it to a
		// tree.
		EXPECT_EQ(spray->get_parent(), nullptr);
		EXPECT_EQ(spray->get_position(), Vector3(3, -0.4f, 7));
		EXPECT_EQ(spray->get_amount(), p.amount);
		EXPECT_FLOAT_EQ(float(spray->get_lifetime()), SPRAY_LIFETIME);
		// Ties the rounded constant to the exact period; the tolerance leaves room for
		// single-precision rounding, at most about 1.2e-7 at this size.
		EXPECT_NEAR(spray->get_lifetime(), Math_TAU / 2.8, 1e-6);
		EXPECT_FALSE(spray->get_one_shot());
		// Full explosiveness releases the whole amount at the start of each cycle. As a cycle
		// lasts one wave period and one-shot is off, this makes one burst per wave.
		EXPECT_EQ(spray->get_explosiveness_ratio(), 1.0f);
		EXPECT_FLOAT_EQ(spray->get_randomness_ratio(), 0.06f);
		EXPECT_EQ(spray->get_draw_pass_mesh(0), quad);

		// The box always reaches 4 m below the emitter and grows with the launch speed.
		const float b = 3.0f * p.speed + 3.0f;
		// Godot culls the whole emitter by this box, so a box that is too small makes the spray
		// vanish while it is still in view. A speed of 1 gives b = 6: 12 m wide and deep, 10 m
		// high, from 4 m below the emitter to 6 m above it.
		const AABB box = spray->get_visibility_aabb();
		EXPECT_EQ(box.position.y, -4.0f);
		EXPECT_TRUE(box.position.is_equal_approx(Vector3(-b, -4.0f, -b)));
		EXPECT_TRUE(box.size.is_equal_approx(Vector3(2.0f * b, 2.0f * p.speed + 8.0f, 2.0f * b)));

		ParticleProcessMaterial *process = Object::cast_to<ParticleProcessMaterial>(spray->get_process_material().ptr());
		ASSERT_NE(process, nullptr);
		EXPECT_EQ(process->get_emission_shape(), ParticleProcessMaterial::EMISSION_SHAPE_SPHERE);
		EXPECT_FLOAT_EQ(process->get_emission_sphere_radius(), c.emission_radius);
		EXPECT_EQ(process->get_direction(), Vector3(0, 1, 0));
		EXPECT_EQ(process->get_spread(), p.spread);
		EXPECT_EQ(process->get_gravity(), Vector3(0, -9.5f, 0));
		struct Range {
			ParticleProcessMaterial::Parameter param;
			float min;
			float max;
		};
		// Each range is a pair of fixed factors times one parameter, so a speed of 2 launches at
		// 4.4 to 9.6 m/s. A parameter of zero collapses its range to zero instead of falling back
		// to a default.
		for (const Range &r : { Range{ ParticleProcessMaterial::PARAM_INITIAL_LINEAR_VELOCITY, 2.2f * p.speed, 4.8f * p.speed }, Range{ ParticleProcessMaterial::PARAM_DAMPING, 0.75f * p.damping, 1.6f * p.damping }, Range{ ParticleProcessMaterial::PARAM_SCALE, 0.05f * p.size, 0.15f * p.size } }) {
			EXPECT_FLOAT_EQ(process->get_param_min(r.param), r.min) << int(r.param);
			EXPECT_FLOAT_EQ(process->get_param_max(r.param), r.max) << int(r.param);
		}

		GradientTexture1D *ramp = Object::cast_to<GradientTexture1D>(process->get_color_ramp().ptr());
		ASSERT_NE(ramp, nullptr);
		const float f = p.fade_end;
		// The fade is squeezed into the first part f of the life and the particle stays clear
		// after it. With f = 0.5 the points fall at 0.035, 0.17, 0.335 and 0.5, and the closing
		// point at 1 holds alpha at 0. Six points are expected for any f, even f = 1, where the
		// last two share an offset.
		expect_ramp(ramp->get_gradient(), { { 0.0f, Color(1, 1, 1, 0) }, { 0.07f * f, Color(1, 1, 1, 0.95f) }, { 0.34f * f, Color(1, 1, 1, 0.74f) }, { 0.67f * f, Color(1, 1, 1, 0.32f) }, { f, Color(1, 1, 1, 0) }, { 1.0f, Color(1, 1, 1, 0) } });
		// Nodes are not reference counted, and one outside a tree has no parent to free it.
		memdelete(spray);
	}
}

TEST_F(ScatterMaterialsTest, SprayBurstsWhenTheWaveReachesItsCrest) {
	struct Case {
		float extent;
		double pre_process;
	};
	// Extent 0 bursts at 2.8·t = π/2; 0.923997819 puts the phase just past a cycle boundary, so the
	// emitter is a whole lifetime in and bursts at once; larger extents take the negative-remainder branch.
	const Case cases[] = {
		{ 0.0f, SPRAY_LIFETIME - (Math_PI / 2.0) / 2.8 },
		{ 0.923997819f, SPRAY_LIFETIME },
		{ 0.35f, SPRAY_LIFETIME - (Math_PI / 2.0 - 1.7 * 0.35) / 2.8 },
		{ 1.45f, -(Math_PI / 2.0 - 1.7 * 1.45) / 2.8 },
		{ 4.0f, -std::fmod((Math_PI / 2.0 - 1.7 * 4.0) / 2.8, double(SPRAY_LIFETIME)) },
	};
	Ref<Mesh> quad = make_billboard_quad(make_soft_dot_texture());
	const SprayParams params = { 22, 0.72f, 0.8f, 0.26f, 56.0f, 2.6f };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.extent);
		GPUParticles3D *spray = make_spray_particles(Vector3(), quad, params, c.extent);
		ASSERT_NE(spray, nullptr);
		const double pre = spray->get_pre_process_time();
		EXPECT_NEAR(pre, c.pre_process, 1e-6);
		// The range leaves out 0 and includes the whole lifetime: a burst that is due at once is
		// written as a full cycle already run.
		EXPECT_GT(pre, 0.0);
		EXPECT_LE(pre, double(SPRAY_LIFETIME));
		// The cycle restarts, and the burst leaves, when the emitter's clock reaches a whole lifetime.
		const double first_burst = double(SPRAY_LIFETIME) - pre;
		// Puts the burst time back into the wave, independently of the expected values above.
		// Extent 1.45 bursts after 1.925 s at a phase of 7.854, which is π/2 plus a full turn,
		// hence the comparison on the circle.
		EXPECT_LT(off_quarter_turn(2.8 * first_burst + 1.7 * double(c.extent)), 1e-5);
		memdelete(spray);
	}
	// The pre-process time is single precision, rounded from the double remainder.
	GPUParticles3D *spray = make_spray_particles(Vector3(), quad, params, 0.35f);
	// The steps follow the rounding exactly, because the next check allows no tolerance: 0.35f is
	// widened to double, the remainder is rounded to float, and the subtraction is done in float.
	// Writing 0.35 as a double would start from a slightly different number.
	const float g = float(std::fmod((Math_PI / 2.0 - 1.7 * double(0.35f)) / 2.8, double(SPRAY_LIFETIME)));
	EXPECT_EQ(spray->get_pre_process_time(), double(SPRAY_LIFETIME - g));
	memdelete(spray);
}

TEST_F(ScatterMaterialsTest, GlowMotesWaitDarkUntilNight) {
	CPUParticles3D *motes = make_glow_motes(Vector3(12, 3.3f, -40));
	ASSERT_NE(motes, nullptr);
	EXPECT_EQ(motes->get_parent(), nullptr);
	// Whoever takes the motes has to switch emission on; until then nothing is drawn.
	EXPECT_FALSE(motes->is_emitting());
	EXPECT_EQ(motes->get_position(), Vector3(12, 3.3f, -40));
	EXPECT_EQ(motes->get_amount(), 8);
	EXPECT_EQ(motes->get_lifetime(), 5.0);
	// The tolerance admits 0.6 held in single precision, which is off by about 2.4e-8.
	EXPECT_NEAR(motes->get_lifetime_randomness(), 0.6, 1e-7);
	EXPECT_FLOAT_EQ(motes->get_randomness_ratio(), 0.4f);
	EXPECT_EQ(motes->get_direction(), Vector3(0, 1, 0));
	EXPECT_EQ(motes->get_spread(), 40.0f);
	// Gravity points upward here, adding 0.02 · 5 = 0.1 m/s over a full 5 s life, so the motes
	// keep drifting up unless something else slows them.
	EXPECT_EQ(motes->get_gravity(), Vector3(0, 0.02f, 0));
	EXPECT_FLOAT_EQ(motes->get_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY), 0.05f);
	EXPECT_FLOAT_EQ(motes->get_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY), 0.18f);
	EXPECT_FLOAT_EQ(motes->get_param_min(CPUParticles3D::PARAM_SCALE), 0.6f);
	EXPECT_FLOAT_EQ(motes->get_param_max(CPUParticles3D::PARAM_SCALE), 1.4f);
	EXPECT_EQ(motes->get_emission_shape(), CPUParticles3D::EMISSION_SHAPE_SPHERE);
	EXPECT_FLOAT_EQ(motes->get_emission_sphere_radius(), 0.55f);

	SphereMesh *mote = Object::cast_to<SphereMesh>(motes->get_mesh().ptr());
	ASSERT_NE(mote, nullptr);
	EXPECT_FLOAT_EQ(mote->get_radius(), 0.012f);
	// Height is set apart from radius on a SphereMesh; it has to be twice the radius for the mote
	// to be round.
	EXPECT_FLOAT_EQ(mote->get_height(), 0.024f);
	EXPECT_EQ(mote->get_radial_segments(), 5);
	EXPECT_EQ(mote->get_rings(), 2);
	StandardMaterial3D *material = standard(mote->get_material());
	ASSERT_NE(material, nullptr);
	EXPECT_EQ(material->get_shading_mode(), BaseMaterial3D::SHADING_MODE_UNSHADED);
	EXPECT_EQ(material->get_transparency(), BaseMaterial3D::TRANSPARENCY_ALPHA);
	EXPECT_EQ(material->get_albedo(), Color(0.52f, 0.92f, 0.62f, 1));

	// The clear end points keep the glow's red, green and blue, so a fading mote loses opacity
	// without shifting toward black.
	const Color glow(0.52f, 0.92f, 0.62f, 1);
	expect_ramp(motes->get_color_ramp(), { { 0.0f, Color(glow.r, glow.g, glow.b, 0) }, { 0.25f, glow }, { 1.0f, Color(glow.r, glow.g, glow.b, 0) } });
	// Sampled in between: half faded in at an eighth of the life.
	EXPECT_NEAR(motes->get_color_ramp()->sample(0.125f).a, 0.5f, 1e-5f);
	memdelete(motes);
}

// Setting a parameter that a shader does not declare raises no error in Godot, so a renamed
// uniform would just stop having an effect. Comparing the source text catches that.
TEST_F(ScatterMaterialsTest, GameShadersDeclareTheParametersTheCodeSets) {
	struct Case {
		const char *path;
		std::vector<const char *> uniforms;
	};
	const Case cases[] = {
		{ "res://assets/rock.gdshader", { "uniform float water_line" } },
		{ "res://assets/veg_wind.gdshader", { "uniform float sway_base_y", "uniform float sway_span", "uniform float sway_strength", "uniform float snow_amount", "uniform float flutter_strength", "uniform float flutter_scale", "uniform float bottom_shade", "uniform float backlight", "uniform float alpha", "uniform vec3 sun_dir", "uniform sampler2D blade_tex", "uniform bool use_blade_tex", "uniform bool normal_up", "uniform int trample_count", "uniform vec3 trample_pos[8]", "uniform float trample_energy[8]", "uniform float trample_weight[8]" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		// The Ref is made in the same expression as the load, while the loader's temporary
		// reference still keeps the resource alive.
		Ref<Shader> shader(Object::cast_to<Shader>(ResourceLoader::get_singleton()->load(c.path, "", ResourceLoader::CACHE_MODE_REUSE).ptr()));
		ASSERT_TRUE(shader.is_valid());
		EXPECT_EQ(shader->get_mode(), Shader::MODE_SPATIAL);
		const String code = shader->get_code();
		for (const char *uniform : c.uniforms) {
			// This is a plain substring match: spacing and type must agree, and so must the array
			// size of 8, while hints and default values may follow the name.
			EXPECT_TRUE(code.contains(uniform)) << uniform;
		}
	}
}

TEST_F(ScatterMaterialsTest, ShadersPresentGiveShaderMaterials) {
	Ref<Material> rock = make_rock_material();
	ShaderMaterial *rock_shader = Object::cast_to<ShaderMaterial>(rock.ptr());
	ASSERT_NE(rock_shader, nullptr);
	ASSERT_TRUE(rock_shader->get_shader().is_valid());
	EXPECT_EQ(rock_shader->get_shader()->get_path(), String("res://assets/rock.gdshader"));
	// A Variant stores a float as a double, and -0.55f widened is not the double -0.55, so the
	// expected value must start from the float literal.
	EXPECT_EQ(rock_shader->get_shader_parameter("water_line"), Variant(-0.55f));
	// The cached shader is shared; each caller gets a material of its own.
	Ref<Material> other_rock = make_rock_material();
	EXPECT_NE(other_rock, rock);
	EXPECT_EQ(Object::cast_to<ShaderMaterial>(other_rock.ptr())->get_shader(), rock_shader->get_shader());

	Ref<ShaderMaterial> wind = make_wind_material(-0.8f, 1.6f, 0.05f);
	ASSERT_TRUE(wind.is_valid());
	ASSERT_TRUE(wind->get_shader().is_valid());
	EXPECT_EQ(wind->get_shader()->get_path(), String("res://assets/veg_wind.gdshader"));
	EXPECT_EQ(wind->get_shader_parameter("sway_base_y"), Variant(-0.8f));
	EXPECT_EQ(wind->get_shader_parameter("sway_span"), Variant(1.6f));
	EXPECT_EQ(wind->get_shader_parameter("sway_strength"), Variant(0.05f));

	Ref<QuadMesh> quad;
	quad.instantiate();
	Ref<ShaderMaterial> on_quad = apply_wind_material(quad, 0.0f, 0.28f, 0.04f);
	ASSERT_TRUE(on_quad.is_valid());
	// The returned material is the very one placed on the mesh, so later parameter changes through
	// it show on the mesh.
	EXPECT_EQ(quad->get_material(), Ref<Material>(on_quad));
	EXPECT_EQ(on_quad->get_shader_parameter("sway_span"), Variant(0.28f));

	Ref<ArrayMesh> bush = build_bush_mesh();
	Ref<ShaderMaterial> on_bush = apply_wind_material(bush, -0.36f, 0.72f, 0.04f);
	ASSERT_TRUE(on_bush.is_valid());
	// An ArrayMesh holds a material per surface rather than one for the mesh, so this goes through
	// a different setter than the quad.
	EXPECT_EQ(bush->surface_get_material(0), Ref<Material>(on_bush));
	EXPECT_NE(on_bush, on_quad);

	// No mesh: the material is still made and handed back.
	EXPECT_TRUE(apply_wind_material(Ref<Mesh>(), 0.0f, 1.75f, 0.09f).is_valid());
}

TEST_F(ScatterMaterialsTest, ShadersMissingFallBackQuietly) {
	without_shaders();
	// The capture covers the maker calls and ends before the first expectation, so a failure
	// message cannot end up in the output that must be empty.
	standin::begin_capture();
	Ref<Material> rock = make_rock_material();
	Ref<ShaderMaterial> wind = make_wind_material(-0.5f, 1.0f, 0.06f);

	Ref<QuadMesh> quad;
	quad.instantiate();
	Ref<BoxMesh> box;
	box.instantiate();
	Ref<ArrayMesh> bush = build_bush_mesh();
	// A mesh without surfaces has no slot for a material; the call must leave it alone without
	// printing an error.
	Ref<ArrayMesh> empty;
	empty.instantiate();
	Ref<ShaderMaterial> on_quad = apply_wind_material(quad, 0.0f, 0.28f, 0.04f);
	Ref<ShaderMaterial> on_box = apply_wind_material(box, 0.0f, 0.34f, 0.035f);
	Ref<ShaderMaterial> on_bush = apply_wind_material(bush, -0.36f, 0.72f, 0.04f);
	Ref<ShaderMaterial> on_empty = apply_wind_material(empty, 0.0f, 1.75f, 0.09f);
	Ref<ShaderMaterial> on_nothing = apply_wind_material(Ref<Mesh>(), 0.0f, 1.75f, 0.09f);
	standin::Captured out = standin::end_capture();

	EXPECT_TRUE(out.err.empty()) << out.err;
	EXPECT_TRUE(out.out.empty()) << out.out;
	EXPECT_TRUE(out.warnings.empty());

	expect_plain_vertex_color(rock, "rock");
	// Wind makers answer null when the shader is missing, unlike the rock maker, which hands back
	// the plain material itself. Callers must test the result before setting parameters on it.
	EXPECT_TRUE(wind.is_null());
	for (const Ref<ShaderMaterial> &result : { on_quad, on_box, on_bush, on_empty, on_nothing }) {
		EXPECT_TRUE(result.is_null());
	}
	// Although the call returned null, the mesh was still given the plain material, so its vertex
	// colours show.
	expect_plain_vertex_color(quad->get_material(), "quad");
	expect_plain_vertex_color(box->get_material(), "box");
	expect_plain_vertex_color(bush->surface_get_material(0), "bush");
	EXPECT_EQ(empty->get_surface_count(), 0);
}
