// Pictures of the whole main scene: the lake in its water shader's colour, the night with its moon,
// stars and lanterns where the sky and the path put them, and the view from under the lake.

#include "interactables/shutter_window.h"
#include "props/cabin_life.h"
#include "test_support.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/directional_light3d.hpp>
#include <godot_cpp/classes/environment.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/classes/primitive_mesh.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/classes/viewport_texture.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/classes/world_environment.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace godot;

namespace {

const float PI_F = 3.14159265358979f;

// A picture read back as floats, with the camera that took it, so world points can be found in it.
struct Picture {
	Ref<Image> image;
	PackedByteArray bytes;
	Transform3D camera;
	float fx = 1.0f;
	float fy = 1.0f;

	int width() const { return image->get_width(); }
	int height() const { return image->get_height(); }

	Color at(int p_x, int p_y) const {
		const uint8_t *p = bytes.ptr() + (size_t(p_y) * width() + p_x) * 4;
		return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f);
	}

	float brightness(int p_x, int p_y) const {
		const Color c = at(p_x, p_y);
		return (c.r + c.g + c.b) / 3.0f;
	}

	float mean_brightness() const {
		double sum = 0.0;
		for (int y = 0; y < height(); y++) {
			for (int x = 0; x < width(); x++) {
				sum += brightness(x, y);
			}
		}
		return float(sum / (double(width()) * height()));
	}

	// The brightest pixel within p_radius of (p_x, p_y).
	float brightest_near(int p_x, int p_y, int p_radius) const {
		float best = 0.0f;
		for (int y = std::max(p_y - p_radius, 0); y <= std::min(p_y + p_radius, height() - 1); y++) {
			for (int x = std::max(p_x - p_radius, 0); x <= std::min(p_x + p_radius, width() - 1); x++) {
				best = std::max(best, brightness(x, y));
			}
		}
		return best;
	}

	// Where a world point lands, in pixels; false when it lies behind the camera.
	bool pixel_of(const Vector3 &p_world, float &r_x, float &r_y) const {
		const Vector3 v = camera.affine_inverse().xform(p_world);
		if (v.z >= -0.001f) {
			return false;
		}
		r_x = (v.x * fx / -v.z + 1.0f) * 0.5f * float(width()) - 0.5f;
		r_y = (1.0f - v.y * fy / -v.z) * 0.5f * float(height()) - 0.5f;
		return true;
	}

	// The world direction through the centre of pixel (p_x, p_y).
	Vector3 ray(int p_x, int p_y) const {
		const float ndc_x = (float(p_x) + 0.5f) / float(width()) * 2.0f - 1.0f;
		const float ndc_y = 1.0f - (float(p_y) + 0.5f) / float(height()) * 2.0f;
		return camera.basis.xform(Vector3(ndc_x / fx, ndc_y / fy, -1.0f)).normalized();
	}
};

} // namespace

// The main scene under the root window, as the host runs it, with the weather held clear and the clock
// all but stopped so a picture shows one moment.
class WorldRenderTest : public GameTest {
protected:
	Node *main = nullptr;
	SkyCycle *sky = nullptr;
	Camera3D *camera = nullptr;

	void SetUp() override {
		GameTest::SetUp();
		main = add_main_scene();
		ASSERT_NE(main, nullptr);
		sky = Object::cast_to<SkyCycle>(main->get_node_or_null(NodePath("SkyCycle")));
		ASSERT_NE(sky, nullptr);
		sky->set_day_length(1.0e7f);
		sky->set_weather(0);
		sky->set_cloud(0.0f);
		sky->set_cloud_target(0.0f);
		camera = memnew(Camera3D);
		camera->set_name("TestCamera");
		camera->set_far(1000.0f);
		tree_->root()->add_child(camera);
	}

	// p_frames frames at p_time_of_day.
	void at_time(float p_time_of_day, int p_frames) {
		sky->set_time_of_day(p_time_of_day);
		tree_->step(p_frames);
	}

	void look(const Vector3 &p_from, const Vector3 &p_at, float p_fov) {
		camera->set_fov(p_fov);
		camera->look_at_from_position(p_from, p_at, std::fabs((p_at - p_from).normalized().y) > 0.99f ? Vector3(0, 0, -1) : Vector3(0, 1, 0));
		camera->make_current();
	}

	Picture render(int p_width, int p_height) {
		tree_->root()->set_size(Vector2i(p_width, p_height));
		Picture picture;
		picture.image = tree_->root()->get_texture()->get_image();
		picture.bytes = picture.image->get_data();
		picture.camera = camera->get_global_transform().orthonormalized();
		picture.fy = 1.0f / std::tan(camera->get_fov() * PI_F / 360.0f);
		picture.fx = picture.fy * float(p_height) / float(p_width);
		return picture;
	}
};

// From the README's camera, under a plain white ambient light and no sun, every pixel where the deep
// lake shows is the shader's deep tint laid at 0.92 over what lies beneath it, not white.
TEST_F(WorldRenderTest, LakeFromTheReadmeCameraHasTheWaterShadersDeepTint) {
	at_time(0.5f, 2);
	MeshInstance3D *lake = Object::cast_to<MeshInstance3D>(main->get_node_or_null(NodePath("Terrain/Lake")));
	ASSERT_NE(lake, nullptr);
	Ref<PrimitiveMesh> plane = lake->get_mesh();
	ASSERT_TRUE(plane.is_valid());
	Ref<ShaderMaterial> water = plane->get_material();
	ASSERT_TRUE(water.is_valid());
	Ref<Texture2D> shore = water->get_shader_parameter("shore_map");
	ASSERT_TRUE(shore.is_valid());
	Ref<Image> shore_image = shore->get_image();
	ASSERT_TRUE(shore_image.is_valid());
	const Vector2 origin = water->get_shader_parameter("shore_map_origin");
	const Vector2 size = water->get_shader_parameter("shore_map_size");

	WorldEnvironment *world = Object::cast_to<WorldEnvironment>(main->get_node_or_null(NodePath("WorldEnvironment")));
	ASSERT_NE(world, nullptr);
	Ref<Environment> environment = world->get_environment();
	environment->set_ambient_source(Environment::AMBIENT_SOURCE_COLOR);
	environment->set_ambient_light_color(Color(1, 1, 1));
	environment->set_ambient_light_energy(1.0f);
	environment->set_fog_enabled(false);
	Object::cast_to<Node3D>(main->get_node_or_null(NodePath("Sun")))->set_visible(false);

	look(Vector3(6, 6, 20), Vector3(0, 0, -10), 75.0f);
	const Picture with_lake = render(320, 180);
	lake->set_visible(false);
	const Picture without_lake = render(320, 180);

	const float water_y = lake->get_global_transform().origin.y;
	const Color deep(0.05f, 0.18f, 0.26f);
	const float alpha = 0.92f;
	double got[3] = { 0, 0, 0 };
	double want[3] = { 0, 0, 0 };
	int count = 0;
	for (int y = 0; y < with_lake.height(); y++) {
		for (int x = 0; x < with_lake.width(); x++) {
			const Vector3 dir = with_lake.ray(x, y);
			if (dir.y >= -0.01f) {
				continue;
			}
			const Vector3 hit = with_lake.camera.origin + dir * ((water_y - with_lake.camera.origin.y) / dir.y);
			const int sx = int(std::floor((hit.x - origin.x) / size.x * float(shore_image->get_width())));
			const int sy = int(std::floor((hit.z - origin.y) / size.y * float(shore_image->get_height())));
			if (sx < 1 || sy < 1 || sx + 1 >= shore_image->get_width() || sy + 1 >= shore_image->get_height()) {
				continue;
			}
			// Deep enough on every side of the sample for the tint and the alpha to have levelled off.
			float least = 1.0f;
			for (int k = -1; k <= 1; k++) {
				for (int j = -1; j <= 1; j++) {
					least = std::min(least, shore_image->get_pixel(sx + j, sy + k).r);
				}
			}
			const Color a = with_lake.at(x, y);
			const Color b = without_lake.at(x, y);
			// Where something stands in front of the water, hiding the lake changes nothing.
			if (least < 0.65f || std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) < 1.5f / 255.0f) {
				continue;
			}
			count++;
			const float wanted[3] = { b.r + (deep.r - b.r) * alpha, b.g + (deep.g - b.g) * alpha, b.b + (deep.b - b.b) * alpha };
			const float seen[3] = { a.r, a.g, a.b };
			for (int c = 0; c < 3; c++) {
				got[c] += seen[c];
				want[c] += wanted[c];
			}
		}
	}
	ASSERT_GT(count, 320 * 180 / 50) << "the deep lake should fill a good part of the picture";
	for (int c = 0; c < 3; c++) {
		// Two steps of 8 bits: the colour is the shader's, give or take rounding.
		EXPECT_NEAR(got[c] / count, want[c] / count, 2.0 / 255.0) << "channel " << c;
		EXPECT_LT(got[c] / count, 0.35) << "channel " << c << ": the lake is not white";
	}
}

// Midnight under a clear sky, full moon (day 1): the picture is far darker than noon's from the same
// place, the moon shows where the sky put it, the stars at their instances' places, and each lantern
// of the stone path lights the ground around it.
TEST_F(WorldRenderTest, MidnightIsDarkWithTheMoonTheStarsAndLitLanterns) {
	at_time(0.5f, 2);
	look(Vector3(6, 6, 20), Vector3(0, 0, -10), 75.0f);
	const float noon = render(160, 90).mean_brightness();
	at_time(0.0f, 120);
	const float midnight = render(160, 90).mean_brightness();
	EXPECT_LT(midnight, 0.3f * noon) << "noon " << noon << ", midnight " << midnight;

	// The moon: its centre is bright, the sky two diameters off it dark.
	Node3D *moon = Object::cast_to<Node3D>(sky->get_node_or_null(NodePath("Moon")));
	ASSERT_NE(moon, nullptr);
	ASSERT_TRUE(moon->is_visible());
	const Vector3 eye(0, 3, -28);
	look(eye, moon->get_global_position(), 20.0f);
	const Picture moon_view = render(160, 160);
	float mx = 0.0f;
	float my = 0.0f;
	ASSERT_TRUE(moon_view.pixel_of(moon->get_global_position(), mx, my));
	EXPECT_GT(moon_view.brightest_near(int(std::lround(mx)), int(std::lround(my)), 1), 0.6f);
	const int off = int(std::lround(mx)) + 48;
	EXPECT_LT(moon_view.brightness(off, int(std::lround(my))), 0.2f);

	// The stars: every instance that lands well inside a picture of the high sky shows as a point
	// brighter than the night around it.
	MultiMeshInstance3D *stars = Object::cast_to<MultiMeshInstance3D>(sky->get_node_or_null(NodePath("Stars")));
	ASSERT_NE(stars, nullptr);
	ASSERT_TRUE(stars->is_visible());
	look(eye, eye + Vector3(0.3f, 1.0f, 0.4f), 40.0f);
	const Picture sky_view = render(480, 480);
	Ref<MultiMesh> instances = stars->get_multimesh();
	int seen = 0;
	int shown = 0;
	for (int i = 0; i < instances->get_instance_count(); i++) {
		const Vector3 at = stars->get_global_transform().xform(instances->get_instance_transform(i).origin);
		float x = 0.0f;
		float y = 0.0f;
		if (!sky_view.pixel_of(at, x, y) || x < 4 || y < 4 || x > sky_view.width() - 5 || y > sky_view.height() - 5) {
			continue;
		}
		seen++;
		if (sky_view.brightest_near(int(std::lround(x)), int(std::lround(y)), 1) > 0.2f) {
			shown++;
		}
	}
	ASSERT_GT(seen, 5);
	EXPECT_GE(shown, seen * 9 / 10) << shown << " of " << seen << " stars in view show";
	EXPECT_LT(sky_view.brightness(2, 2), 0.12f) << "the night sky itself is dark";

	// The lanterns: from above, the ground beside each lamp is brighter than with the lamps dark.
	Node *path = main->get_node_or_null(NodePath("StonePath"));
	ASSERT_NE(path, nullptr);
	TypedArray<Node> lights = path->find_children("LampLight*", "OmniLight3D", true, false);
	ASSERT_GT(lights.size(), 0);
	// Every lamp stands under the open sky, the first at the path's first stretch clear of the cabin.
	for (int i = 0; i < lights.size(); i++) {
		EXPECT_FALSE(sky->is_sheltered(Object::cast_to<Node3D>(Object::cast_to<Node>(lights[i]))->get_global_position())) << i;
	}
	OmniLight3D *lamp = Object::cast_to<OmniLight3D>(path->get_node_or_null(NodePath("LampPivot0/LampLight0")));
	ASSERT_NE(lamp, nullptr);
	ASSERT_TRUE(lamp->is_visible_in_tree());
	const Vector3 lamp_at = lamp->get_global_position();
	look(lamp_at + Vector3(0, 9, 0), lamp_at, 40.0f);
	const Picture lit = render(64, 64);
	for (int i = 0; i < lights.size(); i++) {
		Object::cast_to<Node3D>(Object::cast_to<Node>(lights[i]))->set_visible(false);
	}
	const Picture dark = render(64, 64);
	// A ring 0.5 to 1 m about the lamp's foot, clear of the lamp post itself.
	double lit_sum = 0.0;
	double dark_sum = 0.0;
	double warm = 0.0;
	for (int y = 0; y < 64; y++) {
		for (int x = 0; x < 64; x++) {
			const float r = std::hypot(float(x) - 31.5f, float(y) - 31.5f);
			if (r < 5.0f || r > 10.0f) {
				continue;
			}
			lit_sum += lit.brightness(x, y);
			dark_sum += dark.brightness(x, y);
			warm += lit.at(x, y).r - lit.at(x, y).b;
		}
	}
	EXPECT_GT(lit_sum, dark_sum * 1.5 + 1.0) << "lit " << lit_sum << ", dark " << dark_sum;
	EXPECT_GT(warm, 0.0) << "the lamps' light is warm";
}

// Under the lake the sky's teal tint lies over the whole picture and its light shafts fall from the top.
TEST_F(WorldRenderTest, UnderTheLakeThePictureIsTintedWithShaftsFromTheTop) {
	at_time(0.5f, 2);
	// 4.65 m of water here: the camera is 2.5 m under the surface.
	look(Vector3(16, -3, 56), Vector3(16, -3, 40), 75.0f);
	tree_->step(60);
	CanvasLayer *fx = Object::cast_to<CanvasLayer>(sky->get_node_or_null(NodePath("UnderwaterFx")));
	ASSERT_NE(fx, nullptr);
	ColorRect *tint = Object::cast_to<ColorRect>(fx->get_child(0));
	ASSERT_NE(tint, nullptr);
	const Color teal = tint->get_color();
	ASSERT_NEAR(teal.a, 0.42f, 0.01f) << "the tint has eased to its depth's strength";
	const Picture under = render(160, 90);
	fx->set_visible(false);
	const Picture plain = render(160, 90);
	auto row_excess = [&](int p_y) {
		double excess = 0.0;
		for (int x = 0; x < under.width(); x++) {
			const Color below = plain.at(x, p_y);
			const Color tinted = below + (teal - below) * teal.a;
			const Color seen = under.at(x, p_y);
			excess += (seen.r - tinted.r + seen.g - tinted.g + seen.b - tinted.b) / 3.0f;
		}
		return excess / under.width();
	};
	// Near the bottom only the tint: the plain picture turned toward teal by its alpha.
	EXPECT_NEAR(row_excess(under.height() - 2), 0.0, 1.5 / 255.0);
	// Near the top the shafts brighten it further.
	EXPECT_GT(row_excess(1), 0.02);
}

// At midnight, with the front shutters open, the cabin's front windows glow out over the porch: the panes
// are far brighter than the wall beside them. With the shutters closed the boards cover the same openings.
TEST_F(WorldRenderTest, AtMidnightTheCabinsFrontWindowsAreLitFromOutside) {
	Node3D *homestead = Object::cast_to<Node3D>(main->get_node_or_null(NodePath("Homestead")));
	ASSERT_NE(homestead, nullptr);
	ShutterWindow *left = Object::cast_to<ShutterWindow>(homestead->get_node_or_null(NodePath("ShutterFL")));
	ShutterWindow *right = Object::cast_to<ShutterWindow>(homestead->get_node_or_null(NodePath("ShutterFR")));
	ASSERT_NE(left, nullptr);
	ASSERT_NE(right, nullptr);
	const Transform3D home = homestead->get_global_transform();
	// Per front window: the mean brightness of the pane, and the wall 0.9 m beside its centre under the same eave.
	struct Seen {
		float pane = 0.0f;
		float wall = 0.0f;
	};
	const auto front_windows = [&](const Picture &p_picture) {
		std::array<Seen, 2> seen;
		for (int w : { 0, 1 }) {
			const CabinLife::CabinWindow &window = CabinLife::WINDOWS[w];
			float x = 0.0f;
			float y = 0.0f;
			EXPECT_TRUE(p_picture.pixel_of(home.xform(window.centre + window.outward * 0.2f), x, y));
			double sum = 0.0;
			for (int dy = -3; dy <= 3; dy++) {
				for (int dx = -3; dx <= 3; dx++) {
					sum += p_picture.brightness(int(x) + dx, int(y) + dy);
				}
			}
			seen[w].pane = float(sum / 49.0);
			const float side = window.centre.x < 0.0f ? -0.9f : 0.9f;
			EXPECT_TRUE(p_picture.pixel_of(home.xform(window.centre + Vector3(side, 0, 0.14f)), x, y));
			seen[w].wall = p_picture.brightness(int(x), int(y));
		}
		return seen;
	};

	left->set_open_state(true);
	right->set_open_state(true);
	at_time(0.0f, 120);
	look(home.xform(Vector3(0, 1.6f, 9.5f)), home.xform(Vector3(0, 2.0f, 3.6f)), 60.0f);
	const std::array<Seen, 2> open = front_windows(render(320, 180));
	left->set_open_state(false);
	right->set_open_state(false);
	tree_->step(2);
	const std::array<Seen, 2> closed = front_windows(render(320, 180));
	for (int w : { 0, 1 }) {
		EXPECT_GT(open[w].pane, 0.5f) << w;
		EXPECT_GT(open[w].pane, 3.0f * open[w].wall) << w << " pane " << open[w].pane << ", wall " << open[w].wall;
		EXPECT_LT(closed[w].pane, 0.3f) << w;
	}
}

// In full snow the cabin's roof is white seen from above, where at clear noon it shows its red boards.
TEST_F(WorldRenderTest, InFullSnowTheCabinsRoofIsWhiteFromAbove) {
	Node3D *homestead = Object::cast_to<Node3D>(main->get_node_or_null(NodePath("Homestead")));
	CabinLife *dressing = Object::cast_to<CabinLife>(main->get_node_or_null(NodePath("CabinLife")));
	ASSERT_NE(homestead, nullptr);
	ASSERT_NE(dressing, nullptr);
	const Transform3D home = homestead->get_global_transform();
	// Points on both slopes of the house's roof, on the ridge, the porch roof and the lean-to's.
	const Vector3 roof[] = { Vector3(-2.2f, 4.8f, -2.0f), Vector3(-2.2f, 4.8f, 2.0f), Vector3(2.2f, 4.8f, -2.0f), Vector3(2.2f, 4.8f, 2.0f),
		Vector3(0, 5.8f, 0), Vector3(-1.0f, 3.1f, 4.6f), Vector3(5.8f, 3.2f, -1.4f) };
	const auto colours = [&](const Picture &p_picture) {
		std::vector<Color> seen;
		for (const Vector3 &point : roof) {
			float x = 0.0f;
			float y = 0.0f;
			EXPECT_TRUE(p_picture.pixel_of(home.xform(point), x, y));
			seen.push_back(p_picture.at(int(x), int(y)));
		}
		return seen;
	};
	at_time(0.5f, 2);
	look(home.xform(Vector3(0, 30, 0.5f)), home.xform(Vector3(0, 0, 0.5f)), 40.0f);
	for (const Color &c : colours(render(320, 320))) {
		EXPECT_GT(c.r, c.b + 0.1f) << c.r << " " << c.g << " " << c.b;
	}
	sky->set_weather(4);
	sky->set_snow(1.0f);
	sky->set_snow_target(1.0f);
	dressing->roof_snow_level = 1.0f;
	tree_->step(2);
	for (const Color &c : colours(render(320, 320))) {
		EXPECT_GT(std::min({ c.r, c.g, c.b }), 0.7f) << c.r << " " << c.g << " " << c.b;
		EXPECT_LT(std::max({ c.r, c.g, c.b }) - std::min({ c.r, c.g, c.b }), 0.2f) << c.r << " " << c.g << " " << c.b;
	}
}

// Heavy rain hazes the far shore: the sky's fog shows, so far ground lies much nearer the fog's colour
// than at a clear noon, while the ground before the camera keeps its own.
TEST_F(WorldRenderTest, InRainTheFarShoreIsHazedComparedWithAClearNoon) {
	TerrainBuilder *terrain = Object::cast_to<TerrainBuilder>(main->get_node_or_null(NodePath("Terrain")));
	WorldEnvironment *world = Object::cast_to<WorldEnvironment>(main->get_node_or_null(NodePath("WorldEnvironment")));
	ASSERT_NE(terrain, nullptr);
	ASSERT_NE(world, nullptr);
	// How far each pixel's ray runs before it meets the ground, marched in half-metre steps.
	const auto ground_distance = [&](const Picture &p_picture, int p_x, int p_y) {
		const Vector3 dir = p_picture.ray(p_x, p_y);
		for (float t = 0.5f; t < 400.0f; t += 0.5f) {
			const Vector3 p = p_picture.camera.origin + dir * t;
			if (p.y < std::max(terrain->height_at(p.x, p.z), terrain->water_level)) {
				return t;
			}
		}
		return 1e9f;
	};
	// The mean colour distance to the fog's colour of the pixels whose ground lies within a range.
	const auto off_fog = [&](const Picture &p_picture, float p_near, float p_far) {
		const Color fog = world->get_environment()->get_fog_light_color();
		double sum = 0.0;
		int count = 0;
		for (int y = 0; y < p_picture.height(); y += 3) {
			for (int x = 0; x < p_picture.width(); x += 3) {
				const float d = ground_distance(p_picture, x, y);
				if (d >= p_near && d < p_far) {
					const Color c = p_picture.at(x, y);
					sum += std::fabs(c.r - fog.r) + std::fabs(c.g - fog.g) + std::fabs(c.b - fog.b);
					count++;
				}
			}
		}
		EXPECT_GT(count, 20) << p_near << " to " << p_far;
		return count > 0 ? float(sum / count) : 0.0f;
	};
	at_time(0.5f, 2);
	look(Vector3(0, 3, -28), Vector3(-20, 2, 60), 60.0f);
	const Picture clear = render(240, 135);
	const float clear_far = off_fog(clear, 120.0f, 300.0f);
	const float clear_near = off_fog(clear, 5.0f, 25.0f);
	sky->set_weather(3);
	sky->set_cloud(1.0f);
	sky->set_cloud_target(1.0f);
	sky->set_rain(1.0f);
	sky->set_rain_target(1.0f);
	tree_->step(2);
	const Picture rain = render(240, 135);
	const float rain_far = off_fog(rain, 120.0f, 300.0f);
	const float rain_near = off_fog(rain, 5.0f, 25.0f);
	EXPECT_LT(rain_far, 0.5f * clear_far) << "far shore " << clear_far << " clear, " << rain_far << " in rain";
	EXPECT_GT(rain_near, 2.0f * rain_far) << "near ground " << rain_near << ", far shore " << rain_far;
	EXPECT_GT(clear_near, 0.0f);
}
