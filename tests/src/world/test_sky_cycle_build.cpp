/*
 * Builds a sky through the shared fixture and checks what stands right after the build: star and
 * galaxy placement, generated sound clips, the node tree with its hidden or clear visuals,
 * precipitation materials and the moon path texture. A test settles the resource directory first
 * and then calls add_sky, because the build picks shaders or fallbacks as it runs. The layout
 * counts depend on generators that outlive a sky, so that suite needs the process to itself, while
 * the other suite checks things that hold for later builds too.
 */
#include "sky_test_support.h"

#include <godot_cpp/classes/audio_server.hpp>
#include <godot_cpp/classes/base_material3d.hpp>
#include <godot_cpp/classes/file_access.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/primitive_mesh.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/torus_mesh.hpp>

#include <cmath>

using namespace godot;

namespace {

// Joins two bytes, low byte first, into a signed 16-bit mono sample. Bytes 0x34, 0x12 give 0x1234
// = 4660, and 0xFF, 0xFF give -1. There is no range check, so p_frame must be below half the byte
// count.
int16_t clip_sample(const PackedByteArray &p_data, int64_t p_frame) {
	return int16_t(uint16_t(p_data[2 * p_frame]) | uint16_t(uint16_t(p_data[2 * p_frame + 1]) << 8));
}

} // namespace

// The night sky's layout comes from generators made at the first build and kept for the process, so the
// counts of a first build are checked in a suite of their own.
class SkyNightSkyLayoutTest : public SkySceneTest {};

TEST_F(SkyNightSkyLayoutTest, AFirstBuildPlacesTheStarsGalaxyAndConstellations) {
	add_sky(0.5f);
	EXPECT_EQ(sky->get_constellation_count(), 20);
	EXPECT_EQ(sky->get_constellation_line_count(), 19);
	EXPECT_EQ(int(sky->call("get_galaxy_above_horizon")), 900);
	EXPECT_EQ(sky->get_galaxy_tone_count(), 369);

	// Counts are compared exactly, but positions only against the limits of their region, so a
	// failure here means a star left its zone rather than just moved.
	Ref<MultiMesh> stars = sky->stars->get_multimesh();
	ASSERT_EQ(stars->get_instance_count(), 220);
	for (int i = 0; i < 220; i++) {
		const Vector3 p = stars->get_instance_transform(i).origin;
		EXPECT_NEAR(p.length(), 260.0f, 1e-3f) << i;
		// Height over distance is the sine of the elevation: 0.14 keeps the stars about 8° or more
		// above the horizon, which is a height of 36.4 at radius 260.
		EXPECT_GE(p.y / p.length(), 0.14f - 1e-6f) << i;
	}
	Ref<MultiMesh> galaxy = sky->galaxy->get_multimesh();
	ASSERT_EQ(galaxy->get_instance_count(), 900);
	// The normal of the plane the galaxy follows. A direction n lies in the band when its sine of
	// angle from that plane, |n · band|, is at most 0.17, or about 9.8° to either side.
	const Vector3 band = Vector3(0.34f, 0.8f, 0.49f).normalized();
	for (int i = 0; i < 900; i++) {
		// Dividing by the galaxy's radius gives a unit direction, which both dot-product limits
		// rely on. At 258 the galaxy lies 2 m inside the star sphere.
		const Vector3 n = galaxy->get_instance_transform(i).origin / 258.0f;
		EXPECT_NEAR(n.length(), 1.0f, 1e-5f) << i;
		EXPECT_LE(std::fabs(n.dot(band)), 0.17f + 1e-5f) << i;
		EXPECT_GE(n.y, 0.03f - 1e-6f) << i;
	}
	for (size_t i = 0; i < sky->constellation_twinkle.size(); i++) {
		// The values climb by 1.37 per star, 1.37, 2.74 and so on up to 27.4 for the twentieth, so
		// no two stars share one.
		EXPECT_NEAR(sky->constellation_twinkle[i], 1.37f * float(i + 1), 1e-4f) << i;
	}
	// The first line of the first constellation joins its first two stars and is 0.7 m thick.
	const Vector3 a = sky->constellation_stars[0]->get_position();
	const Vector3 b = sky->constellation_stars[1]->get_position();
	const Transform3D line = sky->constellation_lines[0]->get_transform();
	// The line's mesh is stretched along its z axis to the distance between the stars, while x
	// keeps scale 1 so the thickness does not change with length.
	EXPECT_NEAR(line.basis.get_scale().z, a.distance_to(b), 1e-3f);
	EXPECT_NEAR(line.basis.get_scale().x, 1.0f, 1e-5f);
	EXPECT_TRUE(line.origin.is_equal_approx((a + b) * 0.5f));
	// The absolute value accepts a line pointing either way, since both look the same.
	EXPECT_NEAR(std::fabs(line.basis.get_column(2).normalized().dot((b - a).normalized())), 1.0f, 1e-4f);
	// The two stars are 3 and 2 pattern units apart, at 3.2 m a unit: 3.2 · √13 = 11.54 m.
	EXPECT_NEAR(a.distance_to(b), 3.2f * std::sqrt(3.0f * 3.0f + 2.0f * 2.0f), 1e-3f);
}

// These tests may follow other builds in the same process, so they leave the generator-dependent
// star layout alone.
class SkyBuildTest : public SkySceneTest {};

// The loop is 8 s of hum that starts and ends silent, so it joins without a click.
TEST_F(SkyBuildTest, UnderwaterLoopAndThunderClipHaveTheirLengthsAndShapes) {
	Ref<AudioStreamWAV> hum = SkyCycle::make_underwater_ambience_stream();
	const PackedByteArray data = hum->get_data();
	// 8 s · 22050 frames · 2 bytes = 352800 bytes. The loop end below is counted in frames, so it
	// is half of that, 176400.
	EXPECT_EQ(data.size(), 352800);
	EXPECT_EQ(hum->get_loop_mode(), AudioStreamWAV::LOOP_FORWARD);
	EXPECT_EQ(hum->get_loop_begin(), 0);
	EXPECT_EQ(hum->get_loop_end(), 176400);
	EXPECT_EQ(hum->get_mix_rate(), 22050);
	EXPECT_EQ(hum->get_format(), AudioStreamWAV::FORMAT_16_BITS);
	EXPECT_FALSE(hum->is_stereo());
	EXPECT_EQ(clip_sample(data, 0), 0);
	EXPECT_EQ(clip_sample(data, 176399), 0);
	int loudest = 0;
	for (int k = 0; k < 176400; k++) {
		// The sample is widened to int before abs, so -32768 becomes 32768 instead of overflowing
		// 16 bits.
		loudest = std::max(loudest, std::abs(int(clip_sample(data, k))));
	}
	// Silent ends alone would also pass for an empty hum, so some frame must be clearly audible.
	EXPECT_GT(loudest, 1000);

	Ref<AudioStreamWAV> thunder = SkyCycle::make_thunder_stream();
	const PackedByteArray clap = thunder->get_data();
	// 2.8 s at 22050 frames a second is 61740 frames. This is an ASSERT because the loops below
	// index that far without checking.
	ASSERT_EQ(clap.size(), 2 * 61740);
	EXPECT_EQ(thunder->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	EXPECT_EQ(clip_sample(clap, 0), 0);
	int peak = 0;
	int peak_frame = 0;
	for (int k = 0; k < 61740; k++) {
		const int v = std::abs(int(clip_sample(clap, k)));
		// The strict comparison keeps the earliest frame when several are equally loud.
		if (v > peak) {
			peak = v;
			peak_frame = k;
		}
	}
	// The crack adds to the rumble in the first half second; nothing later is as loud.
	EXPECT_LT(peak_frame, 22050 / 2);
	int late = 0;
	for (int k = 22050 / 2; k < 61740; k++) {
		late = std::max(late, std::abs(int(clip_sample(clap, k))));
	}
	EXPECT_LT(late, peak);
	// The same seeds give the same clips.
	EXPECT_EQ(SkyCycle::make_thunder_stream()->get_data(), clap);
}

TEST_F(SkyBuildTest, EveryVisualIsBuiltHiddenOrTransparent) {
	add_sky_scene();
	add_sky(0.5f);
	const char *children[] = { "RainRoot", "SnowGlints", "Stars", "ShootingStar", "Moon", "MoonPath", "UnderwaterFx", "UnderwaterBubbles", "UnderwaterSpecks", "UnderwaterAmbience", "Thunder", "Rainbow", "Aurora", "IceSurface" };
	for (const char *name : children) {
		EXPECT_NE(sky->get_node_or_null(NodePath(name)), nullptr) << name;
	}
	EXPECT_EQ(sky->rain_root->get_child(0), sky->drizzle);
	EXPECT_EQ(sky->rain_root->get_child(2), sky->snowflakes);
	for (CPUParticles3D *p : { sky->drizzle, sky->downpour, sky->snowflakes, sky->underwater_bubbles, sky->underwater_specks }) {
		EXPECT_FALSE(p->is_emitting()) << String(p->get_name()).utf8().get_data();
	}
	// The glints are spread while hidden, ready for the first snowy night.
	EXPECT_TRUE(sky->snow_glints->is_emitting());
	EXPECT_FALSE(sky->snow_glints->is_visible());
	EXPECT_EQ(sky->drizzle->get_amount(), 320);
	EXPECT_EQ(sky->downpour->get_amount(), 900);
	EXPECT_EQ(sky->snowflakes->get_lifetime(), 12.0);
	// Box extents are half sizes, so the flakes start in a volume 28 m wide, 14 m high and 28 m
	// deep.
	EXPECT_EQ(sky->snowflakes->get_emission_box_extents(), Vector3(14, 7, 14));

	EXPECT_FALSE(sky->rainbow_root->is_visible());
	EXPECT_FALSE(sky->aurora_root->is_visible());
	ASSERT_EQ(sky->rainbow_root->get_child_count(), 7);
	for (int j = 0; j < 7; j++) {
		Ref<TorusMesh> band = Object::cast_to<MeshInstance3D>(sky->rainbow_root->get_child(j))->get_mesh();
		// Inner radii climb by 1.9 m from 82 to 93.4.
		EXPECT_NEAR(band->get_inner_radius(), 82.0f + 1.9f * float(j), 1e-4f);
		// Each band ends where the next begins, which leaves neither gap nor overlap; the seventh
		// has no neighbour to compare with.
		if (j < 6) {
			Ref<TorusMesh> next = Object::cast_to<MeshInstance3D>(sky->rainbow_root->get_child(j + 1))->get_mesh();
			EXPECT_FLOAT_EQ(band->get_outer_radius(), next->get_inner_radius());
		}
		// Clear as well as hidden, so showing the root does not make the bands pop in at full
		// strength.
		EXPECT_EQ(sky->rainbow_materials[j]->get_albedo().a, 0.0f);
		EXPECT_EQ(sky->rainbow_materials[j]->get_cull_mode(), BaseMaterial3D::CULL_DISABLED);
	}
	EXPECT_EQ(sky->rainbow_materials[0]->get_albedo(), Color(1.0f, 0.28f, 0.22f, 0.0f));
	ASSERT_EQ(sky->aurora_root->get_child_count(), 3);
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(String(sky->aurora_root->get_child(i)->get_name()), String("AuroraRibbon") + String::num_int64(i));
		EXPECT_EQ(float(sky->aurora_materials[i]->get_shader_parameter("strength")), 0.0f);
	}
	EXPECT_NEAR(float(sky->aurora_materials[2]->get_shader_parameter("phase")), 3.4f, 1e-6f);

	// Moon on its shader: phase full, transparent; no fallback.
	ASSERT_TRUE(sky->moon_material.is_valid());
	EXPECT_TRUE(sky->moon_fallback_material.is_null());
	EXPECT_FALSE(sky->moon->is_visible());
	EXPECT_FALSE(sky->moon_path->is_visible());
	Ref<SphereMesh> ball = sky->moon->get_mesh();
	EXPECT_FLOAT_EQ(ball->get_radius(), 5.2f);

	// The master bus ends with the muffling filter, open at 20 kHz; the hum plays at -60 dB.
	AudioServer *audio = AudioServer::get_singleton();
	const int effects = audio->get_bus_effect_count(0);
	// The last effect is found by counting from the end, so the count must be above zero; other
	// effects may sit before the filter.
	ASSERT_GT(effects, 0);
	EXPECT_EQ(audio->get_bus_effect(0, effects - 1), Ref<AudioEffect>(sky->underwater_lowpass));
	// A low-pass at 20 kHz cuts near the upper limit of hearing, so sound above water is
	// practically unchanged.
	EXPECT_FLOAT_EQ(sky->underwater_lowpass->get_cutoff(), 20000.0f);
	EXPECT_FLOAT_EQ(sky->underwater_lowpass->get_resonance(), 0.35f);
	// The hum already runs while inaudible: -60 dB is an amplitude of 10^(-60/20) = 0.001.
	EXPECT_TRUE(sky->underwater_ambience->is_playing());
	EXPECT_FLOAT_EQ(sky->underwater_ambience->get_volume_db(), -60.0f);
	EXPECT_EQ(sky->underwater_fx->get_layer(), 90);
	// Siblings on a canvas layer draw in tree order, so as the first child the tint lies beneath
	// the others.
	EXPECT_EQ(sky->underwater_fx->get_child(0), sky->underwater_tint);
	// A control that ignores the mouse lets clicks reach whatever is behind it.
	EXPECT_EQ(sky->underwater_tint->get_mouse_filter(), Control::MOUSE_FILTER_IGNORE);
	EXPECT_FALSE(sky->underwater_rays->is_visible());
	EXPECT_EQ(String(sky->lightning_flash->get_name()), String("LightningFlash"));
	EXPECT_EQ(sky->lightning_flash->get_color().a, 0.0f);
	EXPECT_EQ(sky->thunder_player->get_stream(), Ref<AudioStream>(sky->thunder_stream));
}

TEST_F(SkyBuildTest, PrecipitationMaterialsOnTheirShader) {
	add_sky(0.5f);
	ASSERT_TRUE(sky->rain_material.is_valid());
	ASSERT_TRUE(sky->snow_material.is_valid());
	// Rain turns to the camera around the vertical axis and keeps its streaks upright; snow, with
	// fixed_y off, has no such limit.
	EXPECT_EQ(bool(sky->rain_material->get_shader_parameter("fixed_y")), true);
	EXPECT_EQ(bool(sky->snow_material->get_shader_parameter("fixed_y")), false);
	EXPECT_EQ(Color(sky->rain_material->get_shader_parameter("tint")), Color(1, 1, 1, 1));
	EXPECT_EQ(Color(sky->snow_material->get_shader_parameter("tint")), Color(1, 1, 1, 1));
	Ref<PrimitiveMesh> streak = sky->drizzle->get_mesh();
	EXPECT_EQ(streak->get_material(), Ref<Material>(sky->rain_material));
}

// Every shader the sky loads declares the uniforms the sky sets on it.
TEST_F(SkyBuildTest, GameShadersDeclareTheSkysUniforms) {
	struct Case {
		const char *path;
		std::vector<const char *> uniforms;
	};
	// Entries are matched as source text. The one for uw_rays also holds its shader type, as the
	// rays are drawn on a 2D canvas and a spatial shader would not work there.
	const Case cases[] = {
		{ "res://assets/precip.gdshader", { "uniform bool fixed_y", "uniform vec4 tint", "uniform int shelter_count", "uniform vec3 shelter_origin", "uniform float shelter_cos", "uniform float shelter_sin", "uniform vec3 smin0", "uniform vec3 smin2", "uniform vec3 smax1", "uniform vec4 sslope0", "uniform vec4 sslope2" } },
		{ "res://assets/moon.gdshader", { "uniform float phase", "uniform float alpha" } },
		{ "res://assets/aurora.gdshader", { "uniform vec4 color_a", "uniform vec4 color_b", "uniform float phase", "uniform float strength" } },
		{ "res://assets/uw_rays.gdshader", { "uniform float uw_amount", "shader_type canvas_item" } },
		{ "res://assets/water.gdshader", { "uniform float rain_amount", "uniform float freeze_amount", "uniform vec3 sun_dir", "uniform float sun_glint", "uniform vec4 glint_color", "uniform float night_glint" } },
	};
	for (const Case &c : cases) {
		const String code = FileAccess::get_file_as_string(c.path);
		// A file that cannot be read comes back as an empty string, so this separates a missing
		// shader from a missing uniform.
		ASSERT_FALSE(code.is_empty()) << c.path;
		for (const char *uniform : c.uniforms) {
			EXPECT_TRUE(code.contains(uniform)) << c.path << ": " << uniform;
		}
	}
}

// Without the precipitation shader: one warning per material, rain first, and standard materials that
// billboard as the shader would; the shelter stays off without a word, and the moon, aurora and rays
// quietly do without theirs.
TEST_F(SkyBuildTest, WithoutTheGameShadersPrecipitationFallsBackWithTwoWarnings) {
	// The directory is switched before the sky is built, since shaders are looked up during the
	// build, and old warnings are cleared so that the count covers this build alone.
	use_res_dir(temp_dir());
	standin::clear_warnings();
	add_sky(0.5f);
	const std::vector<standin::Warning> &warnings = standin::warnings();
	// Asserted because the next lines index both entries.
	ASSERT_EQ(warnings.size(), 2u);
	EXPECT_EQ(warnings[0].text, "SkyCycle: res://assets/precip.gdshader 加载失败（雨丝），降水退回 StandardMaterial3D —— 雨雪会穿屋顶落进屋里。");
	EXPECT_EQ(warnings[1].text, "SkyCycle: res://assets/precip.gdshader 加载失败（雪花），降水退回 StandardMaterial3D —— 雨雪会穿屋顶落进屋里。");
	EXPECT_EQ(warnings[0].function, "make_precip_material");
	EXPECT_TRUE(sky->rain_material.is_null());
	EXPECT_TRUE(sky->snow_material.is_null());
	// Converting to a Ref of another class gives null when the class does not match, so the
	// is_valid checks below also prove the fallback's type.
	Ref<StandardMaterial3D> rain = Ref<PrimitiveMesh>(sky->drizzle->get_mesh())->get_material();
	Ref<StandardMaterial3D> snow = Ref<PrimitiveMesh>(sky->snowflakes->get_mesh())->get_material();
	ASSERT_TRUE(rain.is_valid());
	ASSERT_TRUE(snow.is_valid());
	EXPECT_EQ(rain->get_billboard_mode(), BaseMaterial3D::BILLBOARD_FIXED_Y);
	EXPECT_EQ(snow->get_billboard_mode(), BaseMaterial3D::BILLBOARD_ENABLED);
	for (const Ref<StandardMaterial3D> &m : { rain, snow }) {
		EXPECT_TRUE(m->get_flag(BaseMaterial3D::FLAG_ALBEDO_FROM_VERTEX_COLOR));
		EXPECT_TRUE(m->get_flag(BaseMaterial3D::FLAG_BILLBOARD_KEEP_SCALE));
		EXPECT_EQ(m->get_transparency(), BaseMaterial3D::TRANSPARENCY_ALPHA);
		EXPECT_EQ(m->get_shading_mode(), BaseMaterial3D::SHADING_MODE_UNSHADED);
	}
	EXPECT_FALSE(sky->shelter_built);
	// Without their shaders these two pointers stay null, so per-frame code has to test them
	// before use; the 30 frames stepped below exercise that.
	EXPECT_EQ(sky->aurora_root, nullptr);
	EXPECT_EQ(sky->get_node_or_null(NodePath("Aurora")), nullptr);
	EXPECT_EQ(sky->underwater_rays, nullptr);
	EXPECT_TRUE(sky->moon_material.is_null());
	ASSERT_TRUE(sky->moon_fallback_material.is_valid());
	// The fallback ball has a radius of 6.0 against 5.2 with the moon shader, and it glows through
	// emission instead.
	EXPECT_FLOAT_EQ(Ref<SphereMesh>(sky->moon->get_mesh())->get_radius(), 6.0f);
	EXPECT_TRUE(sky->moon_fallback_material->get_feature(BaseMaterial3D::FEATURE_EMISSION));
	// Frames run without them.
	tree_->step(30);
	// Still two after 30 frames: the fallback warns while building and not once per frame.
	EXPECT_EQ(standin::warnings().size(), 2u);
}

TEST_F(SkyBuildTest, MoonPathTextureFadesAtBothEdges) {
	add_sky(0.5f);
	Ref<ImageTexture> texture = sky->moon_path_material->get_texture(BaseMaterial3D::TEXTURE_ALBEDO);
	ASSERT_TRUE(texture.is_valid());
	Ref<Image> image = texture->get_image();
	ASSERT_EQ(image->get_width(), 96);
	for (int y = 0; y < 96; y++) {
		// Clear first and last columns keep the path's long sides from showing as hard lines.
		EXPECT_LT(image->get_pixel(0, y).a, 0.01f) << y;
		EXPECT_LT(image->get_pixel(95, y).a, 0.01f) << y;
		// Column 47 is next to the middle of 96 columns, and column 10 is near the left edge.
		EXPECT_GT(image->get_pixel(47, y).a, image->get_pixel(10, y).a) << y;
		EXPECT_LE(image->get_pixel(47, y).a, 1.0f);
	}
	// The texture repeats five times along v. The fade runs across u, which is not repeated, so it
	// still spans the full width once.
	EXPECT_EQ(sky->moon_path_material->get_uv1_scale(), Vector3(1, 5, 1));
}
