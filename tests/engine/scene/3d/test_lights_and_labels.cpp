/*
 * Checks omni lights and 3D labels through their named properties, typed getters and ClassDB
 * constants, and then what the renderer makes of them. The property tests write a table of values
 * first, and the getter checks after it depend on those values still being set. The rendering test
 * draws one frame with only meshes, adds a label, a lamp and two particle nodes in front of the
 * camera, draws again and expects the very same image.
 */
#include <godot_cpp/classes/base_material3d.hpp>
#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/font.hpp>
#include <godot_cpp/classes/font_file.hpp>
#include <godot_cpp/classes/gpu_particles3d.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/classes/torus_mesh.hpp>
#include <godot_cpp/classes/viewport_texture.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <standin/harness.hpp>

#include "test_util.h"
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace godot;
using namespace test_util;

namespace {

} // namespace

using LightsAndLabelsTest = EngineTest;

TEST_F(LightsAndLabelsTest, OmniLightRangeAndAttenuationAreLightParameters) {
	OmniLight3D *light = memnew(OmniLight3D);
	// Each row gives a property name, its default and a new value. The new values stay set, so the
	// range reads 7.5 and the attenuation 2 below.
	expect_properties(light, {
									 { "omni_range", 5.0, 7.5 },
									 { "omni_attenuation", 1.0, 2.0 },
									 { "omni_shadow_mode", 1, 0 },
									 { "light_energy", 1.0, 0.0 },
									 { "light_color", Color(1, 1, 1, 1), Color(1, 0.75f, 0.375f, 1) },
									 { "shadow_enabled", false, true },
							 });
	EXPECT_EQ(light->get_param(Light3D::PARAM_RANGE), 7.5f);
	EXPECT_EQ(light->get_param(Light3D::PARAM_ATTENUATION), 2.0f);
	// The table wrote 0 as the shadow mode, which is the dual paraboloid; the default of 1 is
	// SHADOW_CUBE.
	EXPECT_EQ(light->get_shadow_mode(), OmniLight3D::SHADOW_DUAL_PARABOLOID);
	light->set_param(Light3D::PARAM_ENERGY, 0.924f);
	// The parameter is a float but a Variant holds a double, so the expected number is the float
	// widened. A plain 0.924 would differ in its low bits and fail the exact comparison.
	EXPECT_TRUE(light->get("light_energy") == Variant(double(0.924f)));
	// Omni lights bias their shadows less than the base light.
	EXPECT_EQ(light->get_param(Light3D::PARAM_SHADOW_NORMAL_BIAS), 1.0f);

	// Starts out false, so the check below passes only if the lookup itself reports the constant
	// as found.
	bool valid = false;
	EXPECT_EQ(ClassDB::get_integer_constant("OmniLight3D", "SHADOW_CUBE", &valid), 1);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(ClassDB::is_parent_class("OmniLight3D", "Light3D"));
	memdelete(light);
}

TEST_F(LightsAndLabelsTest, Label3DPropertiesByName) {
	Label3D *label = memnew(Label3D);
	// The pixel sizes are floats widened to double, because the property reads back with float
	// rounding and a plain 0.005 would not match it. The last value of each row is what the
	// getters below expect.
	expect_properties(label, {
									 { "text", String(), String::utf8("湖 岸 小 径") },
									 { "font_size", 32, 40 },
									 { "outline_size", 12, 0 },
									 { "pixel_size", double(0.005f), double(0.004f) },
									 { "offset", Vector2(), Vector2(0, 8) },
									 { "modulate", Color(1, 1, 1, 1), Color(0.22f, 0.14f, 0.07f, 1) },
									 { "outline_modulate", Color(0, 0, 0, 1), Color(1, 1, 1, 1) },
									 { "billboard", 0, 2 },
									 { "shaded", false, true },
									 { "double_sided", true, false },
									 { "no_depth_test", false, true },
									 { "fixed_size", false, true },
									 { "alpha_cut", 0, 1 },
									 { "alpha_scissor_threshold", 0.5, 0.25 },
									 { "texture_filter", 3, 1 },
									 { "render_priority", 0, 2 },
									 { "outline_render_priority", -1, 1 },
									 { "horizontal_alignment", 1, 0 },
									 { "vertical_alignment", 1, 2 },
									 { "uppercase", false, true },
									 { "line_spacing", 0.0, 2.0 },
									 { "width", 500.0, 250.0 },
									 // A label casts no shadow by default, unlike other geometry.
									 { "cast_shadow", 0, 1 },
							 });
	// Compared as UTF-8 bytes, so the text must survive the way into the engine string and back.
	EXPECT_EQ(u8(label->get_text()), "湖 岸 小 径");
	EXPECT_EQ(label->get_font_size(), 40);
	EXPECT_EQ(label->get_billboard_mode(), BaseMaterial3D::BILLBOARD_FIXED_Y);
	EXPECT_FALSE(label->get_draw_flag(Label3D::FLAG_DOUBLE_SIDED));
	// The property no_depth_test and this draw flag are two ways to the same setting: true written
	// by name must show here.
	EXPECT_TRUE(label->get_draw_flag(Label3D::FLAG_DISABLE_DEPTH_TEST));
	EXPECT_EQ(label->get_horizontal_alignment(), HORIZONTAL_ALIGNMENT_LEFT);

	// No font means the default one; a loaded font is kept as given.
	EXPECT_TRUE(label->get_font().is_null());
	Ref<FontFile> font;
	font.instantiate();
	label->set("font", font);
	// Compares pointers: the label must hand back the same font object, not an equal one.
	EXPECT_EQ(label->get_font().ptr(), font.ptr());

	// All three calls are out of range: a font size and a pixel size of zero, and FLAG_MAX, which
	// is one past the last flag. The sizes from the table, 40 and 0.004, must survive them.
	const standin::Captured out = capture([&] {
		label->set_font_size(0);
		label->set_pixel_size(0.0f);
		label->set_draw_flag(Label3D::FLAG_MAX, true);
	});
	EXPECT_EQ(label->get_font_size(), 40);
	EXPECT_EQ(label->get_pixel_size(), 0.004f);
	EXPECT_TRUE(contains(out.err, "ERROR:")) << out.err;

	bool valid = false;
	EXPECT_EQ(ClassDB::get_integer_constant("Label3D", "FLAG_FIXED_SIZE", &valid), 3);
	EXPECT_EQ(ClassDB::get_integer_constant("Label3D", "ALPHA_CUT_HASH", &valid), 3);
	EXPECT_TRUE(ClassDB::is_parent_class("Label3D", "GeometryInstance3D"));
	memdelete(label);
}

TEST_F(LightsAndLabelsTest, TheRendererDrawsTheNewMeshesAndIgnoresLabelsLightsAndParticles) {
	auto tree = std::make_unique<standin::TestTree>();
	tree->root()->set_size(Vector2i(48, 32));
	Camera3D *camera = memnew(Camera3D);
	// A camera looks along its own -Z, so from z = 3 it faces the cylinder at the origin, with the
	// ring further back at z = -4.
	camera->set_position(Vector3(0, 0, 3));
	tree->add(camera);
	camera->make_current();

	Ref<StandardMaterial3D> red;
	red.instantiate();
	red->set_albedo(Color(1, 0, 0));
	// Unshaded, so the pure red reaches the image although the scene has no light yet, and the
	// centre pixel can be tested by simple thresholds.
	red->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	Ref<CylinderMesh> cylinder;
	cylinder.instantiate();
	cylinder->set_height(1.0f);
	cylinder->set_material(red);
	MeshInstance3D *post = memnew(MeshInstance3D);
	post->set_mesh(cylinder);
	tree->add(post);
	Ref<TorusMesh> torus;
	torus.instantiate();
	torus->set_material(red);
	MeshInstance3D *ring = memnew(MeshInstance3D);
	ring->set_mesh(torus);
	ring->set_position(Vector3(0, 0, -4));
	tree->add(ring);
	// The image is read only after a step, which draws the frame with the nodes just added.
	tree->step(1);

	const Ref<Image> before = tree->root()->get_texture()->get_image();
	ASSERT_TRUE(before.is_valid());
	// The middle of the 48 by 32 window set above.
	const Color centre = before->get_pixel(24, 16);
	EXPECT_GT(centre.r, 0.9f) << "the cylinder covers the middle";
	EXPECT_LT(centre.g, 0.1f);

	Label3D *label = memnew(Label3D);
	label->set_text("sign");
	// At z = 1 the label stands between the camera at 3 and the cylinder at 0, as do the lamp and
	// both particle nodes. If the label were drawn, it would change pixels over the cylinder.
	label->set_position(Vector3(0, 0, 1));
	tree->add(label);
	OmniLight3D *lamp = memnew(OmniLight3D);
	lamp->set_param(Light3D::PARAM_ENERGY, 16.0f);
	lamp->set_position(Vector3(0, 0, 1));
	tree->add(lamp);
	CPUParticles3D *motes = memnew(CPUParticles3D);
	Ref<SphereMesh> mote;
	mote.instantiate();
	motes->set_mesh(mote);
	motes->set_position(Vector3(0, 0, 1));
	tree->add(motes);
	GPUParticles3D *spray = memnew(GPUParticles3D);
	spray->set_draw_pass_mesh(0, mote);
	spray->set_position(Vector3(0, 0, 1));
	tree->add(spray);
	tree->step(1);

	const Ref<Image> after = tree->root()->get_texture()->get_image();
	ASSERT_TRUE(after.is_valid());
	// The raw bytes of the whole image are compared, so a change in a single pixel would fail.
	EXPECT_TRUE(after->get_data() == before->get_data()) << "labels, omni lights and particles are not drawn";
}
