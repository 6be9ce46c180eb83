/*
 * Builds a StonePath node beside scripted neighbours, steps the scene tree a fixed number of
 * frames, and compares the path's fields, bound getters and child nodes with values worked out by
 * hand. A test that wants a sky or a terrain adds it before the path, because the path looks both
 * up when it becomes ready. From then on the weather drives the path's wetness, and wetness, snow
 * and night level together decide what the lanterns, pools, moths, puddles and splashes do.
 * Further fixtures put a cabin on the curve or stand the player in a puddle.
 */
#include "test_support.h"

#include "entities/player/player.h"
#include "world/sky_cycle.h"
#include "world/stone_path.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/box_shape3d.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/gradient.hpp>
#include <godot_cpp/classes/gradient_texture2d.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/classes/static_body3d.hpp>
#include <godot_cpp/classes/torus_mesh.hpp>
#include <godot_cpp/core/math.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace godot;

namespace {

// Neighbours added while this lives get the editor's READY, which builds nothing: the terrain's height
// field and the player's body still answer, without a full terrain build or a live player.
class EditorScope {
public:
	EditorScope() { standin::set_editor_hint(true); }
	// The hint is set to false, not put back to what it was, so these scopes do not nest: an inner
	// one that ends turns the hint off for the rest of the outer one.
	~EditorScope() { standin::set_editor_hint(false); }
};

// The time of day at which the path's night level (night factor − 0.22) / 0.45 equals p_level.
float time_for_night_level(float p_level) {
	// Undoes the level formula first, then the sky's own mapping from sun height to night factor.
	// For level 1 the factor is 0.67, the sun height 0.1 * 0.33 - 0.12 = -0.087, and the result
	// about 0.236; for level 0 it is about 0.243.
	const double factor = 0.22 + 0.45 * double(p_level);
	const double sun_height = 0.1 * (1.0 - factor) - 0.12;
	// The sun's height is taken as sin(TAU * (time - 0.25)), so asin gives the solution near 0.25,
	// where the sun crosses the horizon. If the sky's formula changes, this inverse must change
	// with it; the lantern test asserts that the two still agree.
	return float(0.25 + std::asin(sun_height) / Math_TAU);
}

// Times run from 0 to 1 over a day. With the sun height used above, 0.5 puts the sun at its
// highest and 0.0 at its lowest, far enough from the horizon that the night level is clamped to 0
// or 1.
const float NOON = 0.5f;
const float MIDNIGHT = 0.0f;

} // namespace

// Base fixture: it adds nodes under the scene root by the names the path searches for and offers
// helpers to read the path back. Nodes are added to the live tree, so their READY has run by the
// time a helper returns, and the order of the helper calls decides what the path finds.
class StonePathTest : public GameTest {
protected:
	// A scripted sky: its own easing and clock are switched off, so the values set here hold.
	SkyCycle *add_sky(float p_rain, float p_snow, float p_time_of_day) {
		// The name is part of the contract, as the path finds its sky by name. Processing is
		// switched off after add_child, so a READY that turns it on cannot undo this.
		SkyCycle *sky = memnew(SkyCycle);
		sky->set_name("SkyCycle");
		scene_root()->add_child(sky);
		sky->set_process(false);
		sky->set_physics_process(false);
		set_weather(sky, p_rain, p_snow);
		sky->time_of_day = p_time_of_day;
		return sky;
	}

	static void set_weather(SkyCycle *p_sky, float p_rain, float p_snow) {
		// Amount and target are set to the same value, so that nothing is left to ease between
		// them. Setting just one would leave the sky describing a change of weather instead of a
		// steady state.
		p_sky->rain_amount = p_rain;
		p_sky->rain_target = p_rain;
		p_sky->snow_amount = p_snow;
		p_sky->snow_target = p_snow;
	}

	TerrainBuilder *add_terrain(const char *p_name = "Terrain") {
		// The scope ends when the helper returns, so a path added afterwards is built normally
		// with the hint off again.
		EditorScope editor;
		TerrainBuilder *terrain = memnew(TerrainBuilder);
		terrain->set_name(p_name);
		scene_root()->add_child(terrain);
		return terrain;
	}

	Player *add_player(const Vector3 &p_position, const Vector3 &p_velocity) {
		EditorScope editor;
		Player *player = memnew(Player);
		player->set_name("Player");
		scene_root()->add_child(player);
		hold_still(player);
		// A global position needs the node inside the tree, hence after add_child. The velocity is
		// plain data here: the footstep tests give the player a speed while he stays on the spot.
		player->set_global_position(p_position);
		player->set_velocity(p_velocity);
		return player;
	}

	StonePath *add_path(const char *p_name = "StonePath") {
		// Adding the node runs its whole build, so a test can inspect the pieces without a single
		// step. Nodes that the path should find must already be in the scene at this point.
		StonePath *path = memnew(StonePath);
		path->set_name(p_name);
		scene_root()->add_child(path);
		return path;
	}

	void step(int p_frames, double p_delta = 1.0 / 60.0) { tree_->step(p_frames, p_delta); }

	template <typename T>
	static T *child(Node *p_parent, const std::string &p_name) {
		// Gives null both when no node has that name and when the node is of another class, so a
		// non-null check proves name and type at once. The name is a path relative to p_parent.
		return Object::cast_to<T>(p_parent->get_node_or_null(NodePath(p_name.c_str())));
	}

	static int active_rings(const StonePath *p_path) {
		int count = 0;
		for (const StonePath::RingEntry &ring : p_path->splash_rings) {
			count += ring.active ? 1 : 0;
		}
		return count;
	}

	static int visible_puddles(const StonePath *p_path) {
		int count = 0;
		for (const StonePath::PuddleEntry &puddle : p_path->puddles) {
			count += puddle.node->is_visible() ? 1 : 0;
		}
		return count;
	}
};

// --- The path curve and its helpers.

TEST(StonePathCurve, PassesThroughTheControlPointsAndStopsShortOfTheEnd) {
	// The curve has four equal segments, so the inner control points lie at multiples of 0.25 and
	// are met exactly, without a tolerance.
	EXPECT_EQ(StonePath::path_point(0.0f), Vector3(10.4f, 0.0f, 10.3f));
	EXPECT_EQ(StonePath::path_point(0.25f), Vector3(8.8f, 0.0f, 4.6f));
	EXPECT_EQ(StonePath::path_point(0.5f), Vector3(8.4f, 0.0f, -3.6f));
	EXPECT_EQ(StonePath::path_point(0.75f), Vector3(5.2f, 0.0f, -9.6f));
	// The parameter is clamped to the range 0 to 0.999, which keeps the segment index at 3 or
	// below. NaN must land on the start as well, as it would otherwise pass through plain
	// comparisons into the index.
	EXPECT_EQ(StonePath::path_point(1.0f), StonePath::path_point(0.999f));
	EXPECT_EQ(StonePath::path_point(7.0f), StonePath::path_point(0.999f));
	EXPECT_EQ(StonePath::path_point(-0.5f), StonePath::path_point(0.0f));
	EXPECT_EQ(StonePath::path_point(NAN), StonePath::path_point(0.0f));

	// Midpoints of the end segments, worked by hand: the missing neighbours repeat the end points.
	struct Case {
		float u;
		float x;
		float z;
	};
	// At the middle of a Catmull-Rom segment the weights are -1, 9, 9 and -1 sixteenths. With the
	// first point repeated, x at 0.125 is (-10.4 + 93.6 + 79.2 - 8.4) / 16 = 9.625; the last
	// segment gives (-8.4 + 46.8 - 59.4 + 6.6) / 16 = -0.9.
	const Case cases[] = { { 0.125f, 9.625f, 7.9625f }, { 0.875f, -0.9f, -10.775f } };
	for (const Case &c : cases) {
		Vector3 p = StonePath::path_point(c.u);
		EXPECT_NEAR(p.x, c.x, 1e-5f) << c.u;
		EXPECT_EQ(p.y, 0.0f) << c.u;
		EXPECT_NEAR(p.z, c.z, 1e-5f) << c.u;
	}
	// Just short of P4 (the last segment at f = 0.996).
	Vector3 last = StonePath::path_point(1.0f);
	EXPECT_NEAR(last.x, -6.6f, 0.06f);
	EXPECT_NEAR(last.z, -11.2f, 0.06f);
	EXPECT_NE(last, Vector3(-6.6f, 0.0f, -11.2f));
}

TEST(StonePathCurve, FlatDirection) {
	struct Case {
		Vector3 v;
		Vector3 expected;
	};
	// The height is dropped before the length is taken: (3, 5, 4) becomes (3, 0, 4), of length 5,
	// and so (0.6, 0, 0.8). In the overflow row 1e20 squared exceeds the float range, so the
	// length is infinite and the division leaves zero instead of NaN.
	const Case cases[] = {
		{ Vector3(3.0f, 5.0f, 4.0f), Vector3(0.6f, 0.0f, 0.8f) },
		{ Vector3(0.0f, -2.0f, -0.5f), Vector3(0.0f, 0.0f, -1.0f) },
		// Too short to trust: flattened but left as it is.
		{ Vector3(0.005f, 2.0f, 0.005f), Vector3(0.005f, 0.0f, 0.005f) },
		{ Vector3(0.0f, 3.0f, 0.0f), Vector3() },
		// An overflowing length gives no direction at all.
		{ Vector3(1e20f, 0.0f, 1e20f), Vector3() },
	};
	for (const Case &c : cases) {
		Vector3 d = StonePath::flat_direction(c.v);
		EXPECT_NEAR(d.x, c.expected.x, 1e-6f) << c.v.x << "," << c.v.z;
		EXPECT_EQ(d.y, 0.0f);
		EXPECT_NEAR(d.z, c.expected.z, 1e-6f) << c.v.x << "," << c.v.z;
	}
}

TEST_F(StonePathTest, SoftDiscTextureIsARadialFadeMadeAfresh) {
	Ref<GradientTexture2D> a = StonePath::make_soft_disc_texture();
	Ref<GradientTexture2D> b = StonePath::make_soft_disc_texture();
	ASSERT_TRUE(a.is_valid());
	ASSERT_TRUE(b.is_valid());
	// Each call must hand out its own texture and its own gradient; with a shared gradient, a
	// change made for one user would show up in the other's texture.
	EXPECT_NE(a, b);
	EXPECT_NE(a->get_gradient(), b->get_gradient());
	EXPECT_EQ(a->get_width(), 64);
	EXPECT_EQ(a->get_height(), 64);
	EXPECT_EQ(a->get_fill(), GradientTexture2D::FILL_RADIAL);
	EXPECT_EQ(a->get_fill_from(), Vector2(0.5f, 0.5f));
	// The fill runs from the centre to the middle of the right edge, a radius of half the texture.
	// The corners lie about 0.71 from the centre, beyond the last gradient point, so they take its
	// zero alpha.
	EXPECT_EQ(a->get_fill_to(), Vector2(1.0f, 0.5f));

	Ref<Gradient> gradient = a->get_gradient();
	ASSERT_EQ(gradient->get_point_count(), 3);
	const float offsets[3] = { 0.0f, 0.62f, 1.0f };
	const float alphas[3] = { 1.0f, 0.85f, 0.0f };
	for (int i = 0; i < 3; i++) {
		EXPECT_FLOAT_EQ(gradient->get_offset(i), offsets[i]);
		EXPECT_EQ(gradient->get_color(i), Color(1.0f, 1.0f, 1.0f, alphas[i])) << i;
	}
	// Opaque white in the middle, clear in the corners.
	Ref<Image> image = a->get_image();
	ASSERT_TRUE(image.is_valid());
	EXPECT_GT(image->get_pixel(32, 32).a, 0.95f);
	EXPECT_EQ(image->get_pixel(32, 32).r, 1.0f);
	EXPECT_EQ(image->get_pixel(0, 0).a, 0.0f);
	EXPECT_EQ(image->get_pixel(63, 63).a, 0.0f);
}

// --- Building.

TEST_F(StonePathTest, BuildsEveryPieceOnceReady) {
	// No sky, terrain or player exists here, so this is the state right after READY at the
	// fallback heights, before any frame has changed a visibility, alpha or energy.
	StonePath *path = add_path();
	EXPECT_EQ(path->get_stone_count(), 44);
	EXPECT_EQ(path->get_lamp_count(), 3);
	EXPECT_EQ(path->get_puddle_count(), 6);
	EXPECT_EQ(path->get_moth_count(), 9);
	EXPECT_TRUE(path->get_splash_ready());
	EXPECT_EQ(int(path->splash_rings.size()), 6);
	// The bound getters are the ones scripts see.
	EXPECT_EQ(int(path->call("get_stone_count")), 44);
	EXPECT_EQ(int(path->call("get_puddle_count")), 6);
	EXPECT_EQ(int(path->call("get_moth_count")), 9);
	EXPECT_EQ(bool(path->call("get_splash_ready")), true);
	EXPECT_EQ(int(path->call("get_moth_visible_count")), 0);

	for (int i = 0; i < 44; i++) {
		MeshInstance3D *stone = child<MeshInstance3D>(path, "Stone" + std::to_string(i));
		ASSERT_NE(stone, nullptr) << i;
		Ref<CylinderMesh> mesh = stone->get_mesh();
		ASSERT_TRUE(mesh.is_valid()) << i;
		// All stones share the one material that the wetness darkens.
		EXPECT_EQ(mesh->get_material(), Ref<Material>(path->stone_material)) << i;
		EXPECT_GE(mesh->get_top_radius(), 0.28f);
		// The radius is 0.28 plus 0.0014 times a draw from 0 to 99, so the largest is 0.28 +
		// 0.1386 = 0.4186; the bound leaves room for float rounding.
		EXPECT_LE(mesh->get_top_radius(), 0.4187f);
		EXPECT_FLOAT_EQ(mesh->get_bottom_radius(), 0.94f * mesh->get_top_radius());
		EXPECT_FLOAT_EQ(mesh->get_height(), 0.055f);
		EXPECT_EQ(mesh->get_radial_segments(), 8);
		EXPECT_EQ(mesh->get_rings(), 1);
		// Without a terrain every stone lies at the same small height, within the jitter of the curve.
		EXPECT_FLOAT_EQ(stone->get_position().y, 0.035f);
		// The stones are spread evenly over the parameter, so the last of 44 sits at 43 / 43. The
		// sideways jitter runs from -0.3 to 0.294 m, which makes 0.3 m the greatest possible
		// distance from the curve.
		Vector3 on_curve = StonePath::path_point(float(i) / 43.0f);
		EXPECT_LE(Vector2(stone->get_position().x - on_curve.x, stone->get_position().z - on_curve.z).length(), 0.3001f) << i;
	}
	EXPECT_EQ(path->get_node_or_null(NodePath("Stone44")), nullptr);
	EXPECT_EQ(path->stone_material->get_shader_parameter("albedo"), Variant(Color(0.58f, 0.56f, 0.52f, 1.0f)));
	// A Variant keeps a float as a double, so the expected value must be widened from the float
	// literal too. A double 0.18 would not compare equal to 0.18f.
	EXPECT_EQ(path->stone_material->get_shader_parameter("rim"), Variant(0.18f));
	EXPECT_EQ(path->stone_material->get_shader_parameter("roughness_value"), Variant(0.9f));

	for (int i = 0; i < 3; i++) {
		const std::string n = std::to_string(i);
		Node3D *pivot = child<Node3D>(path, "LampPivot" + n);
		ASSERT_NE(pivot, nullptr);
		EXPECT_EQ(pivot, path->lamp_pivots[i]);
		OmniLight3D *light = child<OmniLight3D>(pivot, "LampLight" + n);
		ASSERT_NE(light, nullptr);
		// Lights and pools start hidden with zero energy and alpha, so nothing glows in the time
		// between READY and the first processed frame. The glass is the exception, with a base
		// emission of 0.3 that it keeps by day.
		EXPECT_FALSE(light->is_visible());
		EXPECT_EQ(light->get_param(Light3D::PARAM_ENERGY), 0.0f);
		EXPECT_FLOAT_EQ(light->get_param(Light3D::PARAM_RANGE), 7.5f);
		EXPECT_EQ(light->get_color(), Color(1.0f, 0.7f, 0.36f, 1.0f));
		MeshInstance3D *glass = child<MeshInstance3D>(pivot, "LampGlass" + n);
		ASSERT_NE(glass, nullptr);
		Ref<BoxMesh> glass_mesh = glass->get_mesh();
		ASSERT_TRUE(glass_mesh.is_valid());
		// Each lantern has its own glass and pool material, whereas the stones share one. That is
		// what lets the update address a single lantern by index.
		EXPECT_EQ(glass_mesh->get_material(), Ref<Material>(path->glass_materials[i]));
		EXPECT_EQ(path->glass_materials[i]->get("emission_enabled"), Variant(true));
		EXPECT_EQ(path->glass_materials[i]->get("emission_energy_multiplier"), Variant(0.3f));
		ASSERT_NE(child<MeshInstance3D>(pivot, "LampSnow" + n), nullptr);
		MeshInstance3D *pool = child<MeshInstance3D>(path, "LightPool" + n);
		ASSERT_NE(pool, nullptr);
		EXPECT_FALSE(pool->is_visible());
		EXPECT_EQ(path->get_pool_alpha(i), 0.0f);
		EXPECT_EQ(path->pool_materials[i]->get_blend_mode(), BaseMaterial3D::BLEND_MODE_ADD);
		EXPECT_TRUE(path->pool_materials[i]->get_flag(BaseMaterial3D::FLAG_DISABLE_FOG));
		// Without terrain the pool lies 1.9 m below the lantern head.
		EXPECT_FLOAT_EQ(pool->get_position().y, pivot->get_global_position().y - 1.9f);
	}
	EXPECT_EQ(int(path->lamp_snow_caps.size()), 3);
	for (int d = 0; d < 9; d++) {
		// The moths are numbered straight through, three to a lantern: moth d belongs to lantern d
		// / 3. They hang under the path itself, not under the lantern's pivot, so the sway of a
		// lantern head does not turn them.
		Node3D *moth = child<Node3D>(path, "LampMoth" + std::to_string(d));
		ASSERT_NE(moth, nullptr) << d;
		EXPECT_FALSE(moth->is_visible());
		EXPECT_EQ(moth->get_child_count(), 3);
	}
	for (int k = 0; k < 6; k++) {
		MeshInstance3D *puddle = child<MeshInstance3D>(path, "Puddle" + std::to_string(k));
		ASSERT_NE(puddle, nullptr) << k;
		EXPECT_FALSE(puddle->is_visible());
		EXPECT_EQ(path->get_puddle_alpha(k), 0.0f);
		EXPECT_FLOAT_EQ(puddle->get_position().y, 0.012f);
	}
	for (const StonePath::RingEntry &ring : path->splash_rings) {
		ASSERT_NE(ring.node, nullptr);
		// The rings are made once and reused. The active flag and the visibility have to agree,
		// because an idle ring is what the next splash looks for.
		EXPECT_FALSE(ring.node->is_visible());
		EXPECT_FALSE(ring.active);
		Ref<TorusMesh> mesh = ring.node->get_mesh();
		ASSERT_TRUE(mesh.is_valid());
		EXPECT_FLOAT_EQ(mesh->get_inner_radius(), 0.16f);
		EXPECT_FLOAT_EQ(mesh->get_outer_radius(), 0.2f);
	}
	AudioStreamPlayer3D *splash = child<AudioStreamPlayer3D>(path, "PuddleSplash");
	ASSERT_NE(splash, nullptr);
	EXPECT_EQ(splash, path->splash_player);
	EXPECT_EQ(splash->get_stream(), Ref<AudioStream>(path->splash_stream));
	EXPECT_FLOAT_EQ(splash->get_volume_db(), -13.0f);
	EXPECT_FLOAT_EQ(splash->get_max_distance(), 14.0f);
	EXPECT_FALSE(splash->is_playing());
}

TEST_F(StonePathTest, WinterPiecesGatherUnderWinterSnow) {
	StonePath *path = add_path();
	Node3D *winter = child<Node3D>(path, "WinterSnow");
	ASSERT_NE(winter, nullptr);
	EXPECT_EQ(winter, path->winter_snow);
	// 15 stone caps, 3 frost rings and the sign's snow strip.
	EXPECT_EQ(winter->get_child_count(), 19);
	for (int i = 0; i < 44; i++) {
		MeshInstance3D *cap = child<MeshInstance3D>(winter, "StoneSnow" + std::to_string(i));
		// Every third stone from 0 to 42 carries a cap, which makes the 15 counted above. The
		// comparison works both ways, so a cap on a stone that should be bare fails as well.
		EXPECT_EQ(cap != nullptr, i % 3 == 0) << i;
		if (cap == nullptr) {
			continue;
		}
		MeshInstance3D *stone = child<MeshInstance3D>(path, "Stone" + std::to_string(i));
		Ref<CylinderMesh> stone_mesh = stone->get_mesh();
		Ref<CylinderMesh> cap_mesh = cap->get_mesh();
		// The cap copies the stone's position but not its depth scale, and its radius is 78 % of
		// the stone's top. It therefore stays a round patch even on a stone that is squeezed along
		// z.
		EXPECT_EQ(cap->get_position(), stone->get_position() + Vector3(0.0f, 0.045f, 0.0f));
		EXPECT_EQ(cap->get_scale(), Vector3(1.0f, 1.0f, 1.0f));
		EXPECT_FLOAT_EQ(cap_mesh->get_top_radius(), 0.78f * stone_mesh->get_top_radius());
		EXPECT_FLOAT_EQ(cap_mesh->get_bottom_radius(), 0.78f * stone_mesh->get_top_radius());
		EXPECT_NE(cap_mesh->get_material(), stone_mesh->get_material());
	}
	for (int i = 0; i < 3; i++) {
		MeshInstance3D *frost = child<MeshInstance3D>(winter, "FrostRing" + std::to_string(i));
		ASSERT_NE(frost, nullptr) << i;
		EXPECT_EQ(frost->get_scale(), Vector3(1.0f, 0.6f, 1.0f));
		EXPECT_FLOAT_EQ(frost->get_position().y, 0.02f);
	}
}

TEST_F(StonePathTest, StonesAreLaidInTheSameDrawOrderOnEveryRun) {
	StonePath *first = add_path("PathA");
	StonePath *second = add_path("PathB");
	// Both paths live in the same scene and must match exactly, so the layout may depend on
	// neither a shared generator nor the state left behind by an earlier build.
	for (int i = 0; i < 44; i++) {
		const std::string name = "Stone" + std::to_string(i);
		MeshInstance3D *a = child<MeshInstance3D>(first, name);
		MeshInstance3D *b = child<MeshInstance3D>(second, name);
		ASSERT_NE(a, nullptr);
		ASSERT_NE(b, nullptr);
		EXPECT_EQ(a->get_transform(), b->get_transform()) << i;
		EXPECT_EQ(Ref<CylinderMesh>(a->get_mesh())->get_top_radius(), Ref<CylinderMesh>(b->get_mesh())->get_top_radius()) << i;
	}
	// The first stone from the first five outputs of its own generator: jitter, radius, depth, tilt, yaw.
	std::mt19937 gen(StonePath::STONE_SEED);
	// The order of the draws is part of the layout: taking one more, one fewer or swapping two
	// would shift every stone after it. The cast narrows the generator's result, which can be a
	// wider type, to its 32 significant bits.
	uint32_t draws[5];
	for (uint32_t &draw : draws) {
		draw = uint32_t(gen());
	}
	// Examples at the ends of the ranges: a jitter draw of 0 gives -0.3 and 99 gives 0.294; a tilt
	// draw of 0 gives -0.03 and 99 gives 0.0492. The yaw takes 628 values, so it runs from 0 to
	// 6.27 radians, just short of a full turn.
	const float jitter = float(draws[0] % 100) * 0.006f - 0.3f;
	const float radius = float(draws[1] % 100) * 0.0014f + 0.28f;
	const float depth = float(draws[2] % 100) * 0.0018f + 0.82f;
	const float tilt = float(draws[3] % 100) * 0.0008f - 0.03f;
	const float yaw = float(draws[4] % 628) * 0.01f;
	const Vector3 t = StonePath::flat_direction(StonePath::path_point(0.008f) - Vector3(10.4f, 0.0f, 10.3f));
	MeshInstance3D *stone = child<MeshInstance3D>(first, "Stone0");
	// (-t.z, t.x) is the path direction turned by a quarter, so the jitter moves the stone
	// straight sideways and not along the curve.
	EXPECT_NEAR(stone->get_position().x, 10.4f - jitter * t.z, 1e-5f);
	EXPECT_NEAR(stone->get_position().z, 10.3f + jitter * t.x, 1e-5f);
	EXPECT_FLOAT_EQ(Ref<CylinderMesh>(stone->get_mesh())->get_top_radius(), radius);
	EXPECT_EQ(stone->get_scale(), Vector3(1.0f, 1.0f, depth));
	EXPECT_EQ(stone->get_rotation(), Vector3(0.0f, yaw, tilt));
	// The run-time generator is untouched by the build.
	std::mt19937 fresh(StonePath::RNG_SEED);
	EXPECT_TRUE(first->rng == fresh);
}

TEST_F(StonePathTest, SignAtThePathStart) {
	StonePath *path = add_path();
	Label3D *label = child<Label3D>(path, "PathSign");
	ASSERT_NE(label, nullptr);
	EXPECT_EQ(label->get_text(), String::utf8("湖 岸 小 径"));
	EXPECT_EQ(label->get_font_size(), 40);
	EXPECT_FLOAT_EQ(label->get_pixel_size(), 0.004f);
	EXPECT_EQ(label->get_modulate(), Color(0.22f, 0.14f, 0.07f, 1.0f));
	// The game folder ships no font here: the sign keeps the default font, quietly.
	EXPECT_TRUE(label->get_font().is_null());

	const Vector3 p0(10.4f, 0.0f, 10.3f);
	// The direction comes from a second curve point a little further on, not from a derivative.
	// Each kind of piece uses its own distance, 0.008 for stones and 0.03 here, and the expected
	// values must use the same one.
	const Vector3 n = StonePath::flat_direction(StonePath::path_point(0.03f) - p0);
	EXPECT_NEAR(label->get_position().x, p0.x + 0.05f * n.x, 1e-5f);
	EXPECT_FLOAT_EQ(label->get_position().y, 2.03f);
	EXPECT_NEAR(label->get_position().z, p0.z + 0.05f * n.z, 1e-5f);
	// A yaw of atan2(-n.x, -n.z) turns the label's local +Z axis onto -n, against the direction in
	// which the path sets out.
	EXPECT_NEAR(label->get_rotation().y, std::atan2(-n.x, -n.z), 1e-6f);
}

TEST_F(StonePathTest, SignFontIsUsedWhenTheGameShipsIt) {
	std::string dir = temp_dir();
	std::filesystem::create_directories(dir + "/assets/fonts");
	// The temporary folder takes the place of the whole resource root, so the shader has to be
	// copied along with the font; otherwise it could not be found there.
	std::filesystem::copy_file(std::string(MIRKEL_GAME_DIR) + "/assets/toon.gdshader", dir + "/assets/toon.gdshader");
	// Any bytes do for the stand-in's font file loader.
	{
		FILE *file = std::fopen((dir + "/assets/fonts/NotoSansSC-Regular.ttf").c_str(), "wb");
		ASSERT_NE(file, nullptr);
		std::fputs("font", file);
		std::fclose(file);
	}
	// The resource root must be switched before the path is added, because the font is looked for
	// during the build.
	use_res_dir(dir);
	StonePath *path = add_path();
	Label3D *label = child<Label3D>(path, "PathSign");
	ASSERT_NE(label, nullptr);
	EXPECT_TRUE(label->get_font().is_valid());
}

TEST_F(StonePathTest, EditorBuildsNothing) {
	StonePath *path = nullptr;
	{
		EditorScope editor;
		add_sky(1.0f, 1.0f, MIDNIGHT);
		path = add_path();
	}
	// The scope has closed, so these frames run with the editor hint off on a path that was never
	// built. Processing must cope with the empty lists and leave clock and wetness at zero.
	step(5);
	EXPECT_EQ(path->get_child_count(), 0);
	EXPECT_EQ(path->get_stone_count(), 0);
	// The lantern count is fixed and does not depend on the build, unlike the other counts. The
	// loop below goes from -1 to 3 to take in both edges of that range as well as its inside.
	EXPECT_EQ(path->get_lamp_count(), 3);
	EXPECT_EQ(path->get_puddle_count(), 0);
	EXPECT_EQ(path->get_moth_count(), 0);
	EXPECT_EQ(path->get_moth_visible_count(), 0);
	EXPECT_FALSE(path->get_splash_ready());
	for (int i = -1; i <= 3; i++) {
		EXPECT_EQ(path->get_lamp_energy(i), 0.0f) << i;
		EXPECT_EQ(path->get_pool_alpha(i), 0.0f) << i;
		EXPECT_EQ(path->get_puddle_alpha(i), 0.0f) << i;
	}
	EXPECT_EQ(path->wetness, 0.0f);
	EXPECT_EQ(path->clock, 0.0f);
}

TEST_F(StonePathTest, GettersOutsideTheirRangeGiveZero) {
	// Full snow at midnight gives the pools and puddles a non-zero alpha after a single frame,
	// which the two assertions below rely on.
	add_sky(0.0f, 1.0f, MIDNIGHT);
	StonePath *path = add_path();
	step(1);
	// Inside the range the values are live, so the zeros below are not the defaults.
	ASSERT_GT(path->get_puddle_alpha(5), 0.0f);
	ASSERT_GT(path->get_pool_alpha(2), 0.0f);
	struct Case {
		const char *method;
		int index;
	};
	const Case cases[] = {
		{ "get_lamp_energy", -1 },
		{ "get_lamp_energy", 3 },
		{ "get_pool_alpha", -1 },
		{ "get_pool_alpha", 3 },
		{ "get_puddle_alpha", -1 },
		{ "get_puddle_alpha", 6 },
		{ "get_puddle_alpha", 1000 },
	};
	for (const Case &c : cases) {
		// The calls go through the bound methods by name, as a script would make them, so the
		// index passes through a Variant and arrives unchecked at the getter's own range test.
		EXPECT_EQ(float(path->call(c.method, c.index)), 0.0f) << c.method << " " << c.index;
	}
}

TEST_F(StonePathTest, MissingOrWrongNeighboursCountAsAbsent) {
	// Siblings of the right names but other classes: no terrain, no sky.
	Node3D *fake_terrain = memnew(Node3D);
	fake_terrain->set_name("Terrain");
	scene_root()->add_child(fake_terrain);
	Node3D *fake_sky = memnew(Node3D);
	fake_sky->set_name("SkyCycle");
	scene_root()->add_child(fake_sky);
	StonePath *path = add_path();
	// The lookup has to check the class as well as the name. A plain cast of these siblings would
	// treat a Node3D as a terrain and read fields it does not have.
	EXPECT_EQ(path->terrain, nullptr);
	EXPECT_EQ(path->sky, nullptr);
	// One and a half seconds is longer than the longest raindrop interval of about 1.045 s, so the
	// timer has run out and been drawn anew at least once.
	step(90);
	EXPECT_EQ(path->wetness, 0.0f);
	EXPECT_FALSE(path->winter_snow->is_visible());
	EXPECT_EQ(visible_puddles(path), 0);
	EXPECT_EQ(path->get_moth_visible_count(), 0);
	for (int i = 0; i < 3; i++) {
		EXPECT_FALSE(path->lamp_lights[i]->is_visible());
		EXPECT_FALSE(path->light_pools[i]->is_visible());
		EXPECT_EQ(path->glass_materials[i]->get("emission_energy_multiplier"), Variant(0.3f));
	}
	// The raindrop timer keeps running and drawing intervals even with nothing to splash.
	EXPECT_GT(path->ambient_splash_timer, 0.0f);
	EXPECT_FALSE(path->rng == std::mt19937(StonePath::RNG_SEED));
	EXPECT_EQ(active_rings(path), 0);
	// The heads still sway.
	EXPECT_NE(path->lamp_pivots[0]->get_rotation(), Vector3());
}

TEST_F(StonePathTest, SkyIsLookedUpOnlyAtReady) {
	StonePath *path = add_path();
	add_sky(1.0f, 1.0f, MIDNIGHT);
	// A full second of heavy rain and snow at midnight would wet the stones and light the lanterns
	// if the late sky were picked up, so the zeros below show that no later search takes place.
	step(60);
	EXPECT_EQ(path->sky, nullptr);
	EXPECT_EQ(path->wetness, 0.0f);
	EXPECT_EQ(path->get_lamp_energy(0), 0.0f);
}

TEST_F(StonePathTest, AFreedSkyCountsAsMissing) {
	SkyCycle *sky = add_sky(0.0f, 1.0f, MIDNIGHT);
	StonePath *path = add_path();
	step(1);
	ASSERT_TRUE(path->lamp_lights[0]->is_visible());
	ASSERT_TRUE(path->winter_snow->is_visible());

	// The node is taken out of the tree and freed while the path still refers to it. The next
	// frame must notice this and drop the pointer instead of reading freed memory.
	scene_root()->remove_child(sky);
	memdelete(sky);
	step(1);
	EXPECT_EQ(path->sky, nullptr);
	EXPECT_FALSE(path->winter_snow->is_visible());
	// Losing the sky switches things off within one frame; the lights do not stay as the last
	// valid sky left them.
	for (int i = 0; i < 3; i++) {
		EXPECT_FALSE(path->lamp_lights[i]->is_visible()) << i;
		EXPECT_EQ(path->get_lamp_energy(i), 0.0f) << i;
	}
}

TEST_F(StonePathTest, AStandaloneNodeStillBuilds) {
	// Straight under the root window, without the scene's siblings.
	StonePath *path = memnew(StonePath);
	tree_->add(path);
	EXPECT_EQ(path->get_stone_count(), 44);
	step(2);
	EXPECT_EQ(path->wetness, 0.0f);
}

// --- On the terrain.

TEST_F(StonePathTest, PiecesStandOnTheTerrain) {
	TerrainBuilder *terrain = add_terrain();
	StonePath *path = add_path();
	ASSERT_EQ(path->terrain, terrain);
	// The height is read at the stone's final position, after the jitter. Taking it at the curve
	// point instead would let stones float or sink on sloping ground, and the exact comparison
	// would fail.
	for (int i = 0; i < 44; i++) {
		Vector3 p = child<MeshInstance3D>(path, "Stone" + std::to_string(i))->get_position();
		EXPECT_EQ(p.y, terrain->height_at(p.x, p.z) + 0.035f) << i;
	}
	for (const StonePath::PuddleEntry &puddle : path->puddles) {
		EXPECT_EQ(puddle.y, terrain->height_at(puddle.x, puddle.z) + 0.012f);
		EXPECT_EQ(puddle.node->get_position(), Vector3(puddle.x, puddle.y, puddle.z));
	}
	const float lamp_u[3] = { 0.2f, 0.5f, 0.78f };
	for (int i = 0; i < 3; i++) {
		// The lantern takes the higher of its two sides, 0.85 m off the path.
		const Vector3 p = StonePath::path_point(lamp_u[i]);
		const Vector3 t = StonePath::flat_direction(StonePath::path_point(lamp_u[i] + 0.02f) - p);
		const Vector3 side(-t.z, 0.0f, t.x);
		const Vector3 a = p + side * 0.85f;
		const Vector3 b = p - side * 0.85f;
		const float ha = terrain->height_at(a.x, a.z);
		const float hb = terrain->height_at(b.x, b.z);
		// On equal heights the lantern goes to the +side. Without a terrain both heights are
		// equal, so this tie rule alone decides the side there, and the cabin test below counts on
		// it.
		const Vector3 base = ha >= hb ? Vector3(a.x, ha, a.z) : Vector3(b.x, hb, b.z);
		const Vector3 head = path->lamp_pivots[i]->get_position();
		// The head hangs 0.34 m along the path from the post's base, so the pool is placed under
		// the head and takes the terrain height there, not the height at the base.
		EXPECT_NEAR(head.x, base.x + 0.34f * t.x, 1e-5f) << i;
		EXPECT_NEAR(head.y, base.y + 1.97f, 1e-5f) << i;
		EXPECT_NEAR(head.z, base.z + 0.34f * t.z, 1e-5f) << i;
		MeshInstance3D *frost = child<MeshInstance3D>(path->winter_snow, "FrostRing" + std::to_string(i));
		EXPECT_NEAR(frost->get_position().y, base.y + 0.02f, 1e-5f);
		const Vector3 g = path->lamp_pivots[i]->get_global_position();
		EXPECT_EQ(path->light_pools[i]->get_position(), Vector3(g.x, terrain->height_at(g.x, g.z) + 0.015f, g.z));
	}
	Label3D *label = child<Label3D>(path, "PathSign");
	EXPECT_NEAR(label->get_position().y, terrain->height_at(10.4f, 10.3f) + 2.03f, 1e-5f);
}

// --- Where the homestead's cabin stands on the curve.

class StonePathCabinTest : public StonePathTest {
protected:
	// The blocked ground as a box: to_local takes a world point into the shape's own frame, where
	// the box is centred on the origin and reaches half to either side.
	struct Footprint {
		Transform3D to_local;
		Vector3 half;
	};

	// "Homestead/Cabin" beside the path, holding one body with one box shape: p_size about p_centre in
	// the cabin's frame, the homestead standing at p_origin turned by p_yaw.
	Footprint add_cabin_box(const Vector3 &p_origin, float p_yaw, const Vector3 &p_centre, const Vector3 &p_size) {
		Node3D *homestead = memnew(Node3D);
		homestead->set_name("Homestead");
		homestead->set_position(p_origin);
		homestead->set_rotation(Vector3(0, p_yaw, 0));
		// The homestead enters the tree first, so that the shape's global transform, read at the
		// end, includes the origin and the yaw.
		scene_root()->add_child(homestead);
		Node3D *cabin = memnew(Node3D);
		cabin->set_name("Cabin");
		homestead->add_child(cabin);
		StaticBody3D *body = memnew(StaticBody3D);
		cabin->add_child(body);
		Ref<BoxShape3D> box;
		box.instantiate();
		box->set_size(p_size);
		CollisionShape3D *shape = memnew(CollisionShape3D);
		shape->set_shape(box);
		shape->set_position(p_centre);
		body->add_child(shape);
		return { shape->get_global_transform().affine_inverse(), p_size * 0.5f };
	}

	// Whether a disc of p_radius about (p_x, p_z) stays off the footprint.
	static bool clear(const Footprint &p_box, float p_x, float p_z, float p_radius) {
		const Vector3 local = p_box.to_local.xform(Vector3(p_x, 0, p_z));
		// The box is widened by the radius on both axes and a point counts as clear once it is
		// outside on one of them. For half sizes 4.3 and 3.725 and a radius of 0.4, that means at
		// least 4.7 in x or 4.125 in z. The corners stay square, so near them this asks for
		// slightly more than the true distance.
		return std::abs(local.x) >= p_box.half.x + p_radius || std::abs(local.z) >= p_box.half.z + p_radius;
	}

	// The path's first parameter, on the 0.001 grid from p_from on, that passes p_clear.
	template <class F>
	static float first_clear(float p_from, F p_clear) {
		for (int k = 0; k < 1000; k++) {
			// Starting beyond 0, the grid runs past the end of the curve, so the parameter is held
			// at 0.999, the same limit that path_point uses.
			const float u = std::min(p_from + 0.001f * float(k), 0.999f);
			if (p_clear(u)) {
				return u;
			}
		}
		// Negative means that no place was clear. The callers assert a result greater than the
		// starting parameter, which catches this and also a piece that did not have to move.
		return -1.0f;
	}
};

// A cabin standing on the curve's start leaves out the stones and puddles on its ground; every other piece
// lies exactly where it lies without the cabin, as every draw is still taken. A box standing over the
// path (a roof) is not in its way.
TEST_F(StonePathCabinTest, WhatFallsOnTheCabinsGroundIsLeftOutAndTheRestStaysPut) {
	// The reference is built while no cabin exists, and it stays in the scene for all three cases,
	// under a name that does not collide with the path under test.
	StonePath *alone = add_path("Alone");
	struct Case {
		const char *what;
		float yaw;
		Vector3 centre;
		Vector3 size;
		int left_out_stones;
		int left_out_puddles;
	};
	// The main scene's cabin floor: 8.6 × 7.45 m about the homestead at (12, 0.35, 8).
	const Case cases[] = {
		{ "the cabin's floor", 0.0f, Vector3(0, -0.29f, 0), Vector3(8.6f, 0.62f, 7.45f), 12, 2 },
		{ "the same cabin turned about", 3.14159265f, Vector3(0, -0.29f, 0), Vector3(8.6f, 0.62f, 7.45f), 12, 2 },
		{ "a roof over the path", 0.0f, Vector3(0, 3.5f, 0), Vector3(8.6f, 0.2f, 7.45f), 0, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const Footprint box = add_cabin_box(Vector3(12, 0.35f, 8), c.yaw, c.centre, c.size);
		const bool on_ground = c.centre.y < 1.0f;
		StonePath *path = add_path("Beside");
		ASSERT_EQ(path->cabin_boxes.size(), on_ground ? 1u : 0u);
		int left_out = 0;
		for (int i = 0; i < StonePath::STONE_COUNT; i++) {
			const std::string name = "Stone" + std::to_string(i);
			MeshInstance3D *reference = child<MeshInstance3D>(alone, name);
			MeshInstance3D *stone = child<MeshInstance3D>(path, name);
			const Ref<CylinderMesh> mesh = reference->get_mesh();
			const Vector3 at = reference->get_position();
			// The expected outcome is computed from the reference stone's place and radius, so the
			// test says which stones must go and not just how many. The fixed counts at the end
			// guard against an error shared by both calculations.
			const bool off = !on_ground || clear(box, at.x, at.z, mesh->get_top_radius());
			ASSERT_EQ(stone != nullptr, off) << i;
			EXPECT_EQ(child<MeshInstance3D>(path->winter_snow, "StoneSnow" + std::to_string(i)) != nullptr, off && i % 3 == 0) << i;
			if (!off) {
				left_out++;
				continue;
			}
			EXPECT_EQ(stone->get_transform(), reference->get_transform()) << i;
			EXPECT_EQ(Ref<CylinderMesh>(stone->get_mesh())->get_top_radius(), mesh->get_top_radius()) << i;
		}
		EXPECT_EQ(left_out, c.left_out_stones);
		EXPECT_EQ(path->get_stone_count(), StonePath::STONE_COUNT - left_out);

		int kept = 0;
		for (int k = 0; k < StonePath::PUDDLE_COUNT; k++) {
			const StonePath::PuddleEntry &reference = alone->puddles[k];
			MeshInstance3D *puddle = child<MeshInstance3D>(path, "Puddle" + std::to_string(k));
			const bool off = !on_ground || clear(box, reference.x, reference.z, reference.radius);
			ASSERT_EQ(puddle != nullptr, off) << k;
			if (off) {
				ASSERT_LT(kept, path->get_puddle_count());
				// Puddle names keep their original number, leaving gaps, while the list is packed.
				// After two puddles are left out, "Puddle2" is entry 0, so an index into the list
				// must not be used to build a name.
				EXPECT_EQ(path->puddles[kept].node, puddle) << k;
				EXPECT_EQ(puddle->get_transform(), reference.node->get_transform()) << k;
				kept++;
			}
		}
		EXPECT_EQ(path->get_puddle_count(), kept);
		EXPECT_EQ(StonePath::PUDDLE_COUNT - kept, c.left_out_puddles);
		// The lanterns past the cabin and their moths stand where they stand without it.
		for (int i = 1; i < StonePath::LAMP_COUNT; i++) {
			EXPECT_EQ(path->lamp_pivots[i]->get_transform(), alone->lamp_pivots[i]->get_transform()) << i;
			EXPECT_EQ(path->light_pools[i]->get_transform(), alone->light_pools[i]->get_transform()) << i;
		}
		// Both are freed before the next case, as the names are used again and the path finds the
		// cabin by name. A leftover homestead would block ground in the roof case, which expects
		// nothing to be left out.
		memdelete(path);
		memdelete(scene_root()->get_node_or_null(NodePath("Homestead")));
	}
}

// The sign and the first lantern, whose places lie on the cabin's ground, stand at the first stretch of the
// curve where they are clear of it, turned as at their own places: the sign's crossbar and posts keep off
// the cabin, the lantern's light pool too, and the lantern's post stays out from under the sign.
TEST_F(StonePathCabinTest, TheSignAndTheFirstLanternMoveOnToTheFirstClearStretch) {
	const Footprint box = add_cabin_box(Vector3(12, 0.35f, 8), 0.0f, Vector3(0, -0.29f, 0), Vector3(8.6f, 0.62f, 7.45f));
	StonePath *path = add_path();

	const float sign_u = first_clear(0.0f, [&](float p_u) {
		const Vector3 p = StonePath::path_point(p_u);
		// 1.11 is the crossbar's half length of 1.05 plus a margin of 0.06. With half depth 3.725
		// and the cabin's centre at z = 8, the sign is clear once z drops to 8 - 4.835 = 3.165,
		// which lies past the control point at parameter 0.25.
		return clear(box, p.x, p.z, 1.11f);
	});
	ASSERT_GT(sign_u, 0.0f);
	const Vector3 p0 = StonePath::path_point(sign_u);
	const Vector3 n = StonePath::flat_direction(StonePath::path_point(sign_u + 0.03f) - p0);
	Label3D *label = child<Label3D>(path, "PathSign");
	ASSERT_NE(label, nullptr);
	EXPECT_NEAR(label->get_position().x, p0.x + 0.05f * n.x, 1e-5f);
	EXPECT_NEAR(label->get_position().z, p0.z + 0.05f * n.z, 1e-5f);
	EXPECT_NEAR(label->get_rotation().y, std::atan2(-n.x, -n.z), 1e-6f);
	// Both posts and the crossbar's ends stand off the cabin, where they did not a step before.
	const Vector3 side(-n.z, 0, n.x);
	// This follows from the search: a centre at least 1.11 beyond an edge, moved by no more than
	// 1.05, is still 0.06 beyond it. Checking the points separately ties the radius to the sign's
	// actual dimensions.
	for (const Vector3 &post : { p0 + side * 0.95f, p0 - side * 0.95f, p0 + Vector3(1.05f, 0, 0), p0 - Vector3(1.05f, 0, 0) }) {
		EXPECT_TRUE(clear(box, post.x, post.z, 0.06f)) << post.x << " " << post.z;
	}
	const Vector3 before = StonePath::path_point(sign_u - 0.001f);
	// One grid step earlier the sign must still be blocked, which shows that it moved no further
	// than necessary.
	EXPECT_FALSE(clear(box, before.x, before.z, 1.11f));

	const auto lamp_place = [&](float p_u, Vector3 &r_base, Vector3 &r_t) {
		const Vector3 p = StonePath::path_point(p_u);
		r_t = StonePath::flat_direction(StonePath::path_point(p_u + 0.02f) - p);
		// Without a terrain the two sides are equally high, so the base is always on the +side
		// here and the other side need not be tried.
		r_base = p + Vector3(-r_t.z, 0, r_t.x) * 0.85f;
	};
	const float lamp_u = first_clear(0.2f, [&](float p_u) {
		Vector3 base;
		Vector3 t;
		lamp_place(p_u, base, t);
		const Vector3 under = base + t * 0.34f;
		// Two conditions hold together: the ground under the head keeps 1.25 m from the cabin,
		// which leaves room for the light pool, and the post's base keeps 1.26 m from the sign's
		// centre. The sign must therefore be placed before the lantern is.
		return clear(box, under.x, under.z, 1.25f) && Vector2(base.x - p0.x, base.z - p0.z).length() >= 1.26f;
	});
	ASSERT_GT(lamp_u, 0.2f);
	Vector3 base;
	Vector3 t;
	lamp_place(lamp_u, base, t);
	const Vector3 head = path->lamp_pivots[0]->get_position();
	EXPECT_NEAR(head.x, base.x + 0.34f * t.x, 1e-5f);
	EXPECT_NEAR(head.y, 1.97f, 1e-5f);
	EXPECT_NEAR(head.z, base.z + 0.34f * t.z, 1e-5f);
	// Its pool lies under its head and its moths circle it.
	EXPECT_NEAR(path->light_pools[0]->get_position().x, head.x, 1e-5f);
	EXPECT_NEAR(path->light_pools[0]->get_position().z, head.z, 1e-5f);
	// Moths 0 to 2 belong to the first lantern. Their centres must come from the place the lantern
	// moved to, not from its original parameter.
	for (int k = 0; k < 3; k++) {
		EXPECT_NEAR(path->moths[k].x, head.x, 1e-5f) << k;
		EXPECT_NEAR(path->moths[k].z, head.z, 1e-5f) << k;
	}
}

TEST_F(StonePathTest, TerrainBuilderIsTheFallbackName) {
	TerrainBuilder *terrain = add_terrain("TerrainBuilder");
	StonePath *path = add_path();
	EXPECT_EQ(path->terrain, terrain);
}

// --- Wetness, snow and the stones.

TEST_F(StonePathTest, HeavyRainWetsTheStonesWithinASecond) {
	add_sky(1.0f, 0.0f, NOON);
	StonePath *path = add_path();
	// Wetness closes in on its target at a rate of 1.6 per second. After one second from dry with
	// a target of 0.9 it is 0.9 * (1 - 0.202) = 0.718.
	step(60);
	EXPECT_NEAR(path->wetness, 0.9f * (1.0f - std::exp(-1.6f)), 1e-3f);
	EXPECT_NEAR(path->wetness, 0.718f, 1e-3f);
	EXPECT_NEAR(path->clock, 1.0f, 1e-4f);
	const float w = path->wetness;
	Color albedo = path->stone_material->get_shader_parameter("albedo");
	// Colour and roughness are blended by the wetness itself, from the dry value at 0 to the wet
	// one at 1. At 0.718 the red channel is 0.58 - 0.25 * 0.718 = 0.40.
	EXPECT_NEAR(albedo.r, 0.58f + (0.33f - 0.58f) * w, 1e-6f);
	EXPECT_NEAR(albedo.g, 0.56f + (0.34f - 0.56f) * w, 1e-6f);
	EXPECT_NEAR(albedo.b, 0.52f + (0.34f - 0.52f) * w, 1e-6f);
	EXPECT_EQ(albedo.a, 1.0f);
	EXPECT_NEAR(float(path->stone_material->get_shader_parameter("roughness_value")), 0.9f - 0.55f * w, 1e-6f);
}

TEST_F(StonePathTest, WetnessEasesTowardsTheWeather) {
	struct Case {
		float rain;
		float snow;
		float settles_at;
	};
	// The target is 0.9 * rain + 0.25 * snow, clamped to 1. Light rain gives 0.405 and snow alone
	// 0.25, while both at full would give 1.15, so the last row tests the clamp.
	const Case cases[] = {
		{ 0.45f, 0.0f, 0.405f },
		{ 0.0f, 1.0f, 0.25f },
		{ 1.0f, 1.0f, 1.0f },
	};
	for (const Case &c : cases) {
		SkyCycle *sky = add_sky(c.rain, c.snow, NOON);
		StonePath *path = add_path();
		// Fifteen seconds leave exp(-24) of the starting distance, far below the tolerance, so the
		// value can be taken as settled.
		step(900);
		EXPECT_NEAR(path->wetness, c.settles_at, 1e-4f) << c.rain << " " << c.snow;
		// Eased from below, it never overshoots its target.
		EXPECT_LE(path->wetness, Math::clamp(0.9f * c.rain + 0.25f * c.snow, 0.0f, 1.0f)) << c.rain << " " << c.snow;
		// Drying out again after the weather clears.
		set_weather(sky, 0.0f, 0.0f);
		step(60);
		EXPECT_NEAR(path->wetness, c.settles_at * std::exp(-1.6f), 1e-3f);
		// Both nodes leave the scene before the next case, since the next path must find the new
		// sky under the same name and not this one.
		scene_root()->remove_child(path);
		scene_root()->remove_child(sky);
		memdelete(path);
		memdelete(sky);
	}
}

TEST_F(StonePathTest, SnowShowsTheWinterPieces) {
	SkyCycle *sky = add_sky(0.0f, 0.0f, NOON);
	StonePath *path = add_path();
	struct Case {
		float snow;
		bool winter;
		bool caps;
	};
	// The rows bracket two thresholds: the winter pieces appear between 0.15 and 0.2, and the
	// lantern caps between 0.35 and 0.36. The last row lowers the snow again, to show that
	// visibility follows the current amount and does not latch.
	const Case cases[] = {
		{ 0.0f, false, false },
		{ 0.15f, false, false },
		{ 0.2f, true, false },
		{ 0.35f, true, false },
		{ 0.36f, true, true },
		{ 1.0f, true, true },
		{ 0.1f, false, false },
	};
	for (const Case &c : cases) {
		set_weather(sky, 0.0f, c.snow);
		step(1);
		EXPECT_EQ(path->winter_snow->is_visible(), c.winter) << c.snow;
		for (Node3D *cap : path->lamp_snow_caps) {
			EXPECT_EQ(cap->is_visible(), c.caps) << c.snow;
		}
	}
}

// --- Lanterns, pools and moths.

TEST_F(StonePathTest, LanternsFollowTheNightLevel) {
	SkyCycle *sky = add_sky(0.0f, 0.0f, NOON);
	StonePath *path = add_path();
	struct Case {
		float level;
		bool lights;
		bool pools;
	};
	const Case cases[] = {
		{ -1.0f, false, false }, // broad day
		{ 0.0f, false, false },
		{ 0.015f, false, false },
		{ 0.025f, true, false }, // lights on before the pools
		{ 0.04f, true, true },
		{ 0.5f, true, true },
		{ 1.0f, true, true },
	};
	for (const Case &c : cases) {
		sky->time_of_day = c.level < 0.0f ? NOON : time_for_night_level(c.level);
		// The level is computed again from the sky's own factor, and the assertion below compares
		// it with the requested one. If the sky's curve changes, the test stops there instead of
		// failing on lantern values that are in fact right.
		const float n = Math::clamp((sky->get_night_factor() - 0.22f) / 0.45f, 0.0f, 1.0f);
		ASSERT_NEAR(n, std::max(c.level, 0.0f), 1e-3f);
		step(1);
		for (int i = 0; i < 3; i++) {
			EXPECT_EQ(path->lamp_lights[i]->is_visible(), c.lights) << c.level << " lamp " << i;
			EXPECT_EQ(path->light_pools[i]->is_visible(), c.pools) << c.level << " lamp " << i;
			EXPECT_NEAR(float(path->glass_materials[i]->get("emission_energy_multiplier")), 2.2f * n + 0.3f, 1e-5f);
			EXPECT_NEAR(path->get_pool_alpha(i), 0.11f * n, 1e-5f);
			// Energy is the flicker band scaled by the level, and nothing by day.
			const float energy = path->get_lamp_energy(i);
			// The getter reports the computed energy even where the light itself is hidden: at
			// level 0.015 the lamp is off, yet its energy must lie within 0.01386 and 0.0165.
			EXPECT_GE(energy, 0.924f * n - 1e-5f) << c.level;
			EXPECT_LE(energy, 1.1f * n + 1e-5f) << c.level;
			EXPECT_EQ(float(path->call("get_lamp_energy", i)), energy);
		}
	}
}

TEST_F(StonePathTest, FullNightFlickerBandsAndSnowBoost) {
	struct Case {
		float snow;
		float rain;
		float low;
		float high;
	};
	// Full snow raises the energy by a quarter, so the band becomes 1.155 to 1.375. The third row
	// adds rain and expects the same band: wetness brightens the pools but not the lamps.
	const Case cases[] = { { 0.0f, 0.0f, 0.924f, 1.1f }, { 1.0f, 0.0f, 1.25f * 0.924f, 1.25f * 1.1f }, { 1.0f, 1.0f, 1.25f * 0.924f, 1.25f * 1.1f } };
	for (const Case &c : cases) {
		SkyCycle *sky = add_sky(c.rain, c.snow, MIDNIGHT);
		StonePath *path = add_path();
		float lowest = 10.0f;
		float highest = 0.0f;
		for (int frame = 0; frame < 240; frame++) {
			step(1);
			for (int i = 0; i < 3; i++) {
				const float energy = path->get_lamp_energy(i);
				lowest = std::min(lowest, energy);
				highest = std::max(highest, energy);
				// The pool's alpha has no flicker term, so it can be checked exactly in each frame
				// while the wetness is still rising. Snow alone at wetness 0.25 tends towards 0.11
				// * 1.6 = 0.176.
				EXPECT_NEAR(path->get_pool_alpha(i), (1.0f + 0.4f * path->wetness + 0.5f * c.snow) * 0.11f, 1e-5f);
			}
		}
		EXPECT_GE(lowest, c.low - 1e-5f) << c.snow;
		EXPECT_LE(highest, c.high + 1e-5f) << c.snow;
		// It does flicker, and the lanterns are not in step.
		EXPECT_GT(highest - lowest, 0.05f) << c.snow;
		EXPECT_NE(path->get_lamp_energy(0), path->get_lamp_energy(1));
		scene_root()->remove_child(path);
		scene_root()->remove_child(sky);
		memdelete(path);
		memdelete(sky);
	}
	// Wet and snowy: the pools are at their brightest.
	add_sky(1.0f, 1.0f, MIDNIGHT);
	StonePath *path = add_path();
	step(900);
	EXPECT_NEAR(path->get_pool_alpha(0), 0.11f * 1.9f, 1e-4f);
}

TEST_F(StonePathTest, MothsCircleOnDryNightsAndFreezeInRain) {
	SkyCycle *sky = add_sky(0.0f, 0.0f, NOON);
	StonePath *path = add_path();
	step(10);
	EXPECT_EQ(path->get_moth_visible_count(), 0);
	const float angle_by_day = path->moths[4].angle;
	// Moth 4 starts at 4 * 0.37 = 1.48 and must still be there after ten frames of daylight, as
	// hidden moths do not advance.
	EXPECT_FLOAT_EQ(angle_by_day, 1.48f);

	sky->time_of_day = MIDNIGHT;
	step(30);
	EXPECT_EQ(path->get_moth_visible_count(), 9);
	EXPECT_EQ(int(path->call("get_moth_visible_count")), 9);
	for (int d = 0; d < 9; d++) {
		const StonePath::MothEntry &moth = path->moths[d];
		const Vector3 head = path->lamp_pivots[d / 3]->get_global_position();
		EXPECT_FLOAT_EQ(moth.x, head.x);
		EXPECT_FLOAT_EQ(moth.y, head.y - 0.1f);
		const Vector3 pos = moth.node->get_global_position();
		// On its circle around the lantern head, bobbing a little.
		EXPECT_NEAR(Vector2(pos.x - moth.x, pos.z - moth.z).length(), moth.radius, 1e-4f) << d;
		EXPECT_LE(std::fabs(pos.y - moth.y - moth.bob), 0.0451f) << d;
		EXPECT_EQ(moth.left_wing->get_rotation().z, -moth.right_wing->get_rotation().z);
	}
	// Half a second at 1.11 radians per second adds 0.555, which gives 2.035. The angle has to
	// advance from the very first dark frame for this to hold.
	EXPECT_NEAR(path->moths[4].angle, 1.48f + 30.0f / 60.0f * 1.11f, 1e-4f);

	// Rain: the ground gets wet past 0.25 and every moth hides, keeping its angle.
	set_weather(sky, 1.0f, 0.0f);
	int frames = 0;
	// The frame limit turns a wetness that never gets there into a failed expectation instead of
	// an endless loop. The counter is not reset, so the drying loop below shares the budget of
	// 1800 frames.
	while (path->wetness < 0.25f && frames < 600) {
		step(1);
		frames++;
	}
	step(1);
	EXPECT_EQ(path->get_moth_visible_count(), 0);
	const float frozen = path->moths[4].angle;
	step(60);
	EXPECT_EQ(path->moths[4].angle, frozen);

	// Dry again: they come back where they were.
	set_weather(sky, 0.0f, 0.0f);
	while (path->wetness >= 0.25f && frames < 1800) {
		step(1);
		frames++;
	}
	EXPECT_EQ(path->get_moth_visible_count(), 9);
	// The loop ends on the first frame with wetness below 0.25, and the angle has advanced by
	// exactly one step of 0.0185. So the wetness must be updated before the moths within the same
	// frame.
	EXPECT_NEAR(path->moths[4].angle, frozen + 1.11f / 60.0f, 1e-5f);

	// Dusk, with the level at 0.25 or below: hidden again.
	sky->time_of_day = time_for_night_level(0.2f);
	step(1);
	EXPECT_EQ(path->get_moth_visible_count(), 0);
}

TEST_F(StonePathTest, MothTable) {
	StonePath *path = add_path();
	struct Row {
		float angle;
		float radius;
		float speed;
		float bob;
	};
	// For moth k of lantern l the radius is 0.30 + 0.06 * ((k + l) % 3), the speed is 0.75 + 0.12
	// * ((k + 2 * l) % 4), and the middle moth gets the larger bob. Row 4 has k = l = 1: 0.30 +
	// 0.12 = 0.42 and 0.75 + 0.36 = 1.11. No frame is stepped, because that could change the
	// angles.
	const Row rows[9] = {
		{ 0.00f, 0.30f, 0.75f, 0.05f },
		{ 0.37f, 0.36f, 0.87f, 0.11f },
		{ 0.74f, 0.42f, 0.99f, 0.05f },
		{ 1.11f, 0.36f, 0.99f, 0.05f },
		{ 1.48f, 0.42f, 1.11f, 0.11f },
		{ 1.85f, 0.30f, 0.75f, 0.05f },
		{ 2.22f, 0.42f, 0.75f, 0.05f },
		{ 2.59f, 0.30f, 0.87f, 0.11f },
		{ 2.96f, 0.36f, 0.99f, 0.05f },
	};
	ASSERT_EQ(int(path->moths.size()), 9);
	for (int d = 0; d < 9; d++) {
		EXPECT_NEAR(path->moths[d].angle, rows[d].angle, 1e-6f) << d;
		EXPECT_NEAR(path->moths[d].radius, rows[d].radius, 1e-6f) << d;
		EXPECT_NEAR(path->moths[d].speed, rows[d].speed, 1e-6f) << d;
		EXPECT_NEAR(path->moths[d].bob, rows[d].bob, 1e-6f) << d;
	}
}

// --- Puddles and splash rings.

TEST_F(StonePathTest, PuddlesLieBesideThePath) {
	StonePath *path = add_path();
	const float u[6] = { 0.16f, 0.28f, 0.42f, 0.55f, 0.68f, 0.82f };
	// The sign of the offset picks the side of the path, so the puddles alternate. Puddle 2 lies
	// 0.79 m off the centre line with a radius of 0.69 m.
	const float offset[6] = { 0.55f, -0.67f, 0.79f, -0.55f, 0.67f, -0.79f };
	const float radius[6] = { 0.45f, 0.57f, 0.69f, 0.45f, 0.57f, 0.69f };
	for (int k = 0; k < 6; k++) {
		const StonePath::PuddleEntry &puddle = path->puddles[k];
		const Vector3 p = StonePath::path_point(u[k]);
		const Vector3 t = StonePath::flat_direction(StonePath::path_point(u[k] + 0.01f) - p);
		EXPECT_NEAR(puddle.x, p.x - offset[k] * t.z, 1e-5f) << k;
		EXPECT_NEAR(puddle.z, p.z + offset[k] * t.x, 1e-5f) << k;
		EXPECT_NEAR(puddle.radius, radius[k], 1e-6f) << k;
		EXPECT_NEAR(puddle.node->get_scale().x, radius[k], 1e-6f);
		// The mesh is drawn as an ellipse, narrower along z, while the stored radius stays that of
		// a circle. The footstep check uses the circle.
		EXPECT_NEAR(puddle.node->get_scale().z, 0.72f * radius[k], 1e-6f);
		Ref<CylinderMesh> mesh = puddle.node->get_mesh();
		EXPECT_EQ(mesh->get_material(), Ref<Material>(puddle.material));
		EXPECT_EQ(puddle.material->get_albedo(), Color(0.4f, 0.52f, 0.6f, 0.0f));
		EXPECT_TRUE(puddle.material->get_texture(BaseMaterial3D::TEXTURE_ALBEDO).is_valid());
	}
}

TEST_F(StonePathTest, PuddleLevelFollowsTheWetness) {
	SkyCycle *sky = add_sky(0.0f, 0.0f, NOON);
	StonePath *path = add_path();
	struct Case {
		float wetness;
		bool visible;
	};
	const Case cases[] = {
		{ 0.0f, false },
		{ 0.22f, false },
		{ 0.23f, false },
		{ 0.24f, true },
		{ 0.405f, true },
		{ 0.72f, true },
		{ 0.9f, true },
	};
	for (const Case &c : cases) {
		// The weather that holds the wetness where it is.
		path->wetness = c.wetness;
		// The target for rain alone is 0.9 * rain, so dividing by 0.9 makes it equal to the
		// wetness just set, and the frame that follows has nothing to ease.
		set_weather(sky, c.wetness / 0.9f, 0.0f);
		step(1);
		// At 0.23 the level is 0.02 and the puddle is still hidden; at 0.24 it is 0.04 and shown.
		// At 0.72 the level reaches 1, so wetter ground makes the puddles no stronger.
		const float level = Math::clamp(2.0f * (path->wetness - 0.22f), 0.0f, 1.0f);
		EXPECT_EQ(visible_puddles(path), c.visible ? 6 : 0) << c.wetness;
		for (int k = 0; k < 6; k++) {
			// The alpha keeps its base of 0.06 even when the level is zero and the puddle hidden,
			// so a non-zero alpha does not mean that a puddle can be seen.
			EXPECT_NEAR(path->get_puddle_alpha(k), 0.26f * level + 0.06f, 1e-5f) << c.wetness;
			EXPECT_EQ(path->puddles[k].material->get_albedo().r, 0.4f);
		}
	}
}

TEST_F(StonePathTest, SnowAloneLeavesOnlyAFaintSheen) {
	add_sky(0.0f, 1.0f, NOON);
	StonePath *path = add_path();
	step(1);
	EXPECT_NEAR(path->get_puddle_alpha(0), 0.06f, 1e-6f);
	// Snow alone settles at wetness 0.25, which gives a level of 0.06 and an alpha of 0.26 * 0.06
	// + 0.06 = 0.0756, just inside the bound below.
	step(1200);
	EXPECT_GT(visible_puddles(path), 0);
	for (int k = 0; k < 6; k++) {
		EXPECT_LT(path->get_puddle_alpha(k), 0.076f);
	}
	EXPECT_EQ(active_rings(path), 0);
}

TEST_F(StonePathTest, LightRainBringsRaindropRings) {
	add_sky(0.45f, 0.0f, NOON);
	StonePath *path = add_path();
	step(600);
	EXPECT_NEAR(path->wetness, 0.405f, 1e-3f);
	EXPECT_EQ(visible_puddles(path), 6);
	int seen = 0;
	for (int frame = 0; frame < 180; frame++) {
		step(1);
		for (const StonePath::RingEntry &ring : path->splash_rings) {
			if (!ring.active) {
				continue;
			}
			// This counts ring frames, not drops: a ring that lives for a second is counted about
			// 60 times. It serves just to prove that the checks inside the loop ran.
			seen++;
			// Drops land on a puddle, just above its surface.
			bool on_puddle = false;
			for (const StonePath::PuddleEntry &puddle : path->puddles) {
				on_puddle = on_puddle || (ring.node->get_position() == Vector3(puddle.x, puddle.y + 0.012f, puddle.z));
			}
			EXPECT_TRUE(on_puddle);
			EXPECT_GE(ring.life, 0.9f);
			EXPECT_LE(ring.life, 1.2961f);
		}
	}
	EXPECT_GT(seen, 0);
	// The timer is reset in the frame in which it runs out, so it can fall below zero by one
	// frame's time at most.
	EXPECT_GE(path->ambient_splash_timer, -1.0f / 60.0f);
	EXPECT_LE(path->ambient_splash_timer, 1.045f);
}

TEST_F(StonePathTest, SplashRingPoolHasSixRings) {
	StonePath *path = add_path();
	std::mt19937 expected(StonePath::RNG_SEED);
	for (int i = 0; i < 7; i++) {
		path->spawn_splash_ring(Vector3(float(i), 1.0f, 0.0f));
		if (i < 6) {
			// One draw is expected for each ring that is actually started. Comparing the
			// generators afterwards checks the number of draws exactly, as a single extra one
			// would leave them in different states.
			expected();
		}
	}
	EXPECT_EQ(active_rings(path), 6);
	// The seventh found no idle ring and made no draw.
	EXPECT_TRUE(path->rng == expected);
	for (int i = 0; i < 6; i++) {
		const StonePath::RingEntry &ring = path->splash_rings[i];
		EXPECT_TRUE(ring.node->is_visible());
		EXPECT_EQ(ring.node->get_position(), Vector3(float(i), 1.0f, 0.0f));
		EXPECT_EQ(ring.node->get_scale(), Vector3(0.45f, 1.0f, 0.45f));
		EXPECT_EQ(ring.material->get_albedo(), Color(0.85f, 0.93f, 0.96f, 0.4f));
	}
}

TEST_F(StonePathTest, RingsSpreadFadeAndFreeThemselves) {
	StonePath *path = add_path();
	path->spawn_splash_ring(Vector3(1.0f, 2.0f, 3.0f));
	StonePath::RingEntry &ring = path->splash_rings[0];
	// The lifetime is drawn at random when the ring starts, so it is replaced with a round number.
	// Two steps of 0.45 s then land on the ring's half-life and its end.
	ring.life = 0.9f;
	step(1, 0.45);
	EXPECT_TRUE(ring.active);
	// Halfway through, the scale has grown from 0.45 to 1.55 and the alpha has halved from 0.4 to
	// 0.2. The height scale stays at 1, so the ring widens without getting thicker.
	EXPECT_FLOAT_EQ(ring.node->get_scale().x, 1.55f);
	EXPECT_FLOAT_EQ(ring.node->get_scale().z, 1.55f);
	EXPECT_EQ(ring.node->get_scale().y, 1.0f);
	EXPECT_FLOAT_EQ(ring.material->get_albedo().a, 0.2f);
	step(1, 0.45);
	EXPECT_FALSE(ring.active);
	EXPECT_FALSE(ring.node->is_visible());
	// Idle again, so the next splash takes it first.
	path->spawn_splash_ring(Vector3(4.0f, 5.0f, 6.0f));
	EXPECT_TRUE(path->splash_rings[0].active);
	EXPECT_EQ(path->splash_rings[0].node->get_position(), Vector3(4.0f, 5.0f, 6.0f));
}

// --- Footstep splashes.

class StonePathFootstepTest : public StonePathTest {
protected:
	SkyCycle *sky = nullptr;
	StonePath *path = nullptr;

	// A wet path with the player standing at p_offset from puddle 2's centre.
	Player *setup(const Vector3 &p_offset, const Vector3 &p_velocity, float p_wetness = 0.8f) {
		// The rain is chosen so that its wetness target equals p_wetness, and the value is also
		// written straight into the path below. The puddles are therefore deep from the first
		// frame and stay so for the whole test.
		sky = add_sky(p_wetness / 0.9f, 0.0f, NOON);
		Player *player = add_player(Vector3(), p_velocity);
		path = add_path();
		path->wetness = p_wetness;
		const StonePath::PuddleEntry &puddle = path->puddles[2];
		// The puddle's place is known only once the path has been built, so the player is added at
		// the origin first and moved here afterwards, keeping his velocity.
		player->set_global_position(Vector3(puddle.x, puddle.y, puddle.z) + p_offset);
		// Keep the raindrops out of the way.
		path->ambient_splash_timer = 100.0f;
		return player;
	}
};

TEST_F(StonePathFootstepTest, WalkingThroughAPuddleSplashes) {
	Player *player = setup(Vector3(0.1f, 0.2f, -0.05f), Vector3(1.2f, -3.0f, 0.4f));
	const Vector3 pos = player->get_global_position();
	const float puddle_y = path->puddles[2].y;
	step(1);
	ASSERT_EQ(active_rings(path), 1);
	// The ring appears at the player's x and z but at the puddle's height: he stands 0.2 m above
	// it here, and the ring must still lie on the water.
	EXPECT_EQ(path->splash_rings[0].node->get_position(), Vector3(pos.x, puddle_y + 0.012f, pos.z));
	EXPECT_TRUE(path->splash_player->is_playing());
	EXPECT_EQ(path->splash_player->get_global_position(), Vector3(pos.x, puddle_y + 0.1f, pos.z));
	EXPECT_GE(path->splash_player->get_pitch_scale(), 0.9f);
	EXPECT_LE(path->splash_player->get_pitch_scale(), 1.0981f);
	EXPECT_FLOAT_EQ(path->splash_player->get_volume_db(), -13.0f);
	// The full cooldown is still there at the end of the frame, so it is counted down before the
	// footstep check sets it and not after.
	EXPECT_FLOAT_EQ(path->step_splash_cooldown, 0.34f);
}

TEST_F(StonePathFootstepTest, WhereAndHowFastCounts) {
	struct Case {
		const char *what;
		Vector3 offset; // in units of the puddle's radius for x and z, metres for y
		Vector3 velocity;
		float wetness;
		bool splash;
	};
	// The rows bracket the limits. The circle ends between 0.85 and 0.95 of the puddle's radius,
	// the height limit lies between 0.5 and 0.7 m, and the speed limit lies from 0.6 up to 0.9
	// m/s, with vertical speed left out. Wetness 0.35 is enough to show a puddle but not to make
	// it splash.
	const Case cases[] = {
		{ "walking at the centre", Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.9f), 0.8f, true },
		{ "inside the circle", Vector3(0.85f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f), 0.8f, true },
		// The circle, not the drawn ellipse, decides.
		{ "inside the circle, outside the ellipse", Vector3(0.0f, 0.0f, 0.85f), Vector3(1.0f, 0.0f, 0.0f), 0.8f, true },
		{ "outside the circle", Vector3(0.95f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f), 0.8f, false },
		{ "half a metre up", Vector3(0.0f, 0.5f, 0.0f), Vector3(1.0f, 0.0f, 0.0f), 0.8f, true },
		{ "too high above", Vector3(0.0f, 0.7f, 0.0f), Vector3(1.0f, 0.0f, 0.0f), 0.8f, false },
		{ "too far below", Vector3(0.0f, -0.7f, 0.0f), Vector3(1.0f, 0.0f, 0.0f), 0.8f, false },
		{ "standing still", Vector3(), Vector3(), 0.8f, false },
		{ "at 0.6 m/s", Vector3(), Vector3(0.6f, 0.0f, 0.0f), 0.8f, false },
		{ "falling straight down", Vector3(), Vector3(0.0f, -5.0f, 0.0f), 0.8f, false },
		{ "shallow puddles", Vector3(), Vector3(1.0f, 0.0f, 0.0f), 0.35f, false },
	};
	for (const Case &c : cases) {
		// This is the radius of puddle 2, the one setup uses. An offset of 0.85 is 0.5865 m, which
		// along z lies outside the drawn ellipse of 0.72 * 0.69 = 0.497 m.
		const float r = 0.69f;
		Player *player = setup(Vector3(c.offset.x * r, c.offset.y, c.offset.z * r), c.velocity, c.wetness);
		step(1);
		EXPECT_EQ(path->splash_player->is_playing(), c.splash) << c.what;
		EXPECT_EQ(active_rings(path), c.splash ? 1 : 0) << c.what;
		// The casts give the list a single element type, without which the compiler cannot deduce
		// it. All three nodes go, because the next case calls setup again and adds nodes of the
		// same names.
		for (Node *node : { static_cast<Node *>(path), static_cast<Node *>(player), static_cast<Node *>(sky) }) {
			scene_root()->remove_child(node);
			memdelete(node);
		}
	}
}

TEST_F(StonePathFootstepTest, SplashesAtMostEveryCooldown) {
	setup(Vector3(), Vector3(1.5f, 0.0f, 0.0f));
	std::vector<int> splash_frames;
	float previous = path->step_splash_cooldown;
	for (int frame = 0; frame < 120; frame++) {
		step(1);
		// The cooldown falls in each frame without a splash, so a rise marks the frame in which
		// one happened. Counting rings would not do, as they outlive the cooldown and overlap.
		if (path->step_splash_cooldown > previous) {
			splash_frames.push_back(frame);
		}
		previous = path->step_splash_cooldown;
	}
	// The first frame splashes at once; then every 21st frame (0.35 s, the first frame past 0.34 s).
	ASSERT_EQ(splash_frames.size(), 6u);
	for (size_t i = 0; i < splash_frames.size(); i++) {
		EXPECT_EQ(splash_frames[i], int(i) * 21);
	}
}

TEST_F(StonePathFootstepTest, NoFreeRingStillPlaysTheSound) {
	setup(Vector3(), Vector3(1.0f, 0.0f, 0.0f));
	// All six rings are taken before the step, so the footstep finds none idle. Sound and cooldown
	// must not depend on getting a ring.
	for (int i = 0; i < 6; i++) {
		path->spawn_splash_ring(Vector3());
	}
	step(1);
	EXPECT_TRUE(path->splash_player->is_playing());
	EXPECT_FLOAT_EQ(path->step_splash_cooldown, 0.34f);
}

TEST_F(StonePathTest, NoPlayerOrAnotherKindOfNodeMeansNoFootsteps) {
	add_sky(1.0f, 0.0f, NOON);
	Node3D *not_a_player = memnew(Node3D);
	not_a_player->set_name("Player");
	scene_root()->add_child(not_a_player);
	StonePath *path = add_path();
	path->wetness = 0.9f;
	// The node has the right name and stands in the middle of a wet puddle, so its class is one
	// reason for silence that the lookup must get right; its having no velocity to read is why
	// that matters.
	not_a_player->set_global_position(Vector3(path->puddles[0].x, path->puddles[0].y, path->puddles[0].z));
	path->ambient_splash_timer = 100.0f;
	step(30);
	EXPECT_FALSE(path->splash_player->is_playing());
	EXPECT_EQ(active_rings(path), 0);
	// Nothing used the cooldown, so it kept counting down.
	EXPECT_NEAR(path->step_splash_cooldown, -0.5f, 1e-4f);
}

// --- The splash sound.

TEST(StonePathSplashSound, SamplesFollowTheRecipe) {
	PackedByteArray data = StonePath::make_puddle_splash_data();
	ASSERT_EQ(data.size(), 2 * 5292);
	// The shift binds tighter than the bitwise or, so this joins the high byte to the low one. The
	// last cast reads the 16 bits as signed, which turns 0xFD2F back into -721.
	auto sample = [&data](int i) { return int16_t(uint16_t(data[2 * i]) | uint16_t(data[2 * i + 1]) << 8); };
	// Worked from the formula in double precision; none lies near a truncation step.
	struct Case {
		int index;
		int value;
	};
	const Case cases[] = { { 0, -721 }, { 1, 2865 }, { 50, -4800 }, { 500, -1157 }, { 1000, -5724 }, { 2500, -793 }, { 5291, -561 } };
	for (const Case &c : cases) {
		EXPECT_EQ(sample(c.index), c.value) << c.index;
	}
	// Sample 0 byte by byte: -721 is 0xFD2F, low byte first.
	EXPECT_EQ(data[0], 0x2F);
	EXPECT_EQ(data[1], 0xFD);
	int peak = 0;
	for (int i = 0; i < 5292; i++) {
		// The sample is widened to int before abs, so that even -32768 would have a positive
		// counterpart.
		peak = std::max(peak, std::abs(int(sample(i))));
	}
	// The peak stays well inside the 16-bit limit of 32767, so no sample has wrapped around, and
	// the lower bound shows that the clip is not close to silence.
	EXPECT_LT(peak, 12000);
	EXPECT_GT(peak, 8000);
	// The same clip every time: the noise is a hash of the index, not a generator.
	EXPECT_EQ(StonePath::make_puddle_splash_data(), data);
}

TEST_F(StonePathTest, SplashStreamIsAOneShotMonoClip) {
	Ref<AudioStreamWAV> stream = StonePath::make_puddle_splash_wav();
	ASSERT_TRUE(stream.is_valid());
	EXPECT_EQ(stream->get_format(), AudioStreamWAV::FORMAT_16_BITS);
	EXPECT_EQ(stream->get_mix_rate(), 22050);
	EXPECT_FALSE(stream->is_stereo());
	EXPECT_EQ(stream->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	// 5292 samples at 22050 per second make a clip of 0.24 s. Rate, width and channel count have
	// to match the data, or the same bytes would play at another pitch or as noise.
	EXPECT_EQ(stream->get_data(), StonePath::make_puddle_splash_data());
}

// --- The main scene.

TEST_F(StonePathTest, MainScenePlacesThePathAtTheOrigin) {
	Ref<PackedScene> scene = ResourceLoader::get_singleton()->load("res://main.tscn");
	ASSERT_TRUE(scene.is_valid());
	// The instance is not added to the tree, so no READY runs and nothing is built; the test reads
	// just the layout stored in the scene file.
	Node *main = scene->instantiate();
	ASSERT_NE(main, nullptr);
	StonePath *path = Object::cast_to<StonePath>(main->get_node_or_null(NodePath("StonePath")));
	ASSERT_NE(path, nullptr);
	EXPECT_EQ(path->get_parent(), main);
	EXPECT_EQ(path->get_transform(), Transform3D());
	// The path finds its neighbours by these names and classes, so renaming one in the scene would
	// silently leave the path without it. These checks tie the scene file to that lookup.
	EXPECT_NE(Object::cast_to<TerrainBuilder>(main->get_node_or_null(NodePath("Terrain"))), nullptr);
	EXPECT_NE(Object::cast_to<SkyCycle>(main->get_node_or_null(NodePath("SkyCycle"))), nullptr);
	EXPECT_NE(Object::cast_to<Player>(main->get_node_or_null(NodePath("Player"))), nullptr);
	// Freeing the root also frees its children, so the path must not be used after this.
	memdelete(main);
}
