/*
 * Builds the mountain stream and waterfall through TerrainBuilder and compares the result with
 * worked coordinates: ribbon, pool, curtain and veil vertices, shader parameters, particle
 * emitters, boulders, sounds and the ice collision. All tests but the first call build_stream,
 * then read the terrain's children by name or index through child and mesh_of. A test that needs
 * other assets switches the resource folder before building, since shaders and sounds are looked
 * up during the build. The ice tests also add a sky, set its snow amount by hand and call
 * update_materials to pass the change on to the collision.
 */
#include "test_support.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/audio_stream_mp3.hpp>
#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/character_body3d.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/concave_polygon_shape3d.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/gradient.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/physics_direct_space_state3d.hpp>
#include <godot_cpp/classes/physics_ray_query_parameters3d.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/sphere_shape3d.hpp>
#include <godot_cpp/classes/static_body3d.hpp>
#include <godot_cpp/classes/world3d.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace godot;

namespace {

const Vector3 FALL_OUT(-0.7071f, 0.0f, -0.7071f);
// Perpendicular to FALL_OUT in the ground plane. The left edge of a sheet or veil lies on the
// negative side of it, the right edge on the positive side.
const Vector3 FALL_ACROSS(0.7071f, 0.0f, -0.7071f);

// Compares each axis on its own, so the tolerance is per component and not a distance. The checks
// are non-fatal, so a loop goes on after a miss, and p_what has to identify the case because the
// reported source line is the one in here.
void expect_near(const Vector3 &p_actual, const Vector3 &p_expected, float p_tolerance, const std::string &p_what) {
	EXPECT_NEAR(p_actual.x, p_expected.x, p_tolerance) << p_what;
	EXPECT_NEAR(p_actual.y, p_expected.y, p_tolerance) << p_what;
	EXPECT_NEAR(p_actual.z, p_expected.z, p_tolerance) << p_what;
}

// True when a line of p_code declares "uniform <type> <p_name>" followed by ':', '=' or ';'. A hand-made
// scan: g++ 12 warns inside std::regex in the sanitizer build.
bool declares_uniform(const std::string &p_code, const std::string &p_name) {
	// Works line by line, so a declaration has to stand on one line with "uniform" as its first
	// word and a single word for the type. A commented-out declaration fails because its first
	// word is "//".
	std::istringstream lines(p_code);
	std::string line;
	while (std::getline(lines, line)) {
		std::istringstream words(line);
		std::string keyword;
		std::string type;
		if (!(words >> keyword >> type) || keyword != "uniform") {
			continue;
		}
		std::string rest;
		std::getline(words, rest);
		const size_t start = rest.find_first_not_of(" \t");
		// Only a prefix match: "sun_direction" gets past this when looking for "sun_dir". The
		// check of the following character below is what turns it away.
		if (start == std::string::npos || rest.compare(start, p_name.size(), p_name) != 0) {
			continue;
		}
		// Blanks between the name and the next sign are skipped, so "foam : hint_range" counts.
		// For "sun_direction" the next sign is 'e' and for an array it is '[', and neither is
		// accepted.
		const size_t after = rest.find_first_not_of(" \t", start + p_name.size());
		if (after != std::string::npos && (rest[after] == ':' || rest[after] == '=' || rest[after] == ';')) {
			return true;
		}
	}
	return false;
}

// Vertex arrays of a mesh's single surface. The arrays run in parallel, so the same index gives a
// vertex's position, normal and uv; without an index array, every three entries form a triangle.
struct MeshData {
	PackedVector3Array points;
	PackedVector3Array normals;
	PackedVector2Array uvs;
	bool indexed = false;
};

} // namespace

// The stream built on its own: the terrain joins the tree in editor mode, so its READY builds nothing,
// and the test then runs the stream step by itself.
class TerrainStreamTest : public GameTest {
protected:
	// Null until build_stream has run. child and mesh_of go through this pointer, so they may be
	// called only after it.
	TerrainBuilder *terrain_ = nullptr;

	// Whatever decides what gets built, above all the resource folder, has to be in place before
	// this call.
	void build_stream() {
		terrain_ = add_idle<TerrainBuilder>("Terrain");
		terrain_->build_stream_and_waterfall();
	}

	SkyCycle *add_idle_sky() { return add_idle<SkyCycle>("SkyCycle"); }

	template <class T>
	T *child(const char *p_name) const {
		// Gives null both when no node has that path and when the node is of another class, so one
		// null check in a test covers name and type.
		return Object::cast_to<T>(terrain_->get_node_or_null(NodePath(p_name)));
	}

	// Copies out the arrays of the named child's mesh. A fatal assertion cannot be used in a
	// function that returns a value, so a bad mesh is recorded as a failure and empty arrays come
	// back. The caller must therefore assert the array size before indexing.
	MeshData mesh_of(const char *p_name) const {
		MeshData data;
		MeshInstance3D *instance = child<MeshInstance3D>(p_name);
		if (!instance || instance->get_mesh().is_null() || instance->get_mesh()->get_surface_count() != 1) {
			ADD_FAILURE() << "no one-surface mesh at " << p_name;
			return data;
		}
		Array arrays = instance->get_mesh()->surface_get_arrays(0);
		data.points = arrays[Mesh::ARRAY_VERTEX];
		data.normals = arrays[Mesh::ARRAY_NORMAL];
		data.uvs = arrays[Mesh::ARRAY_TEX_UV];
		// surface_get_arrays returns one slot for every array kind, and a slot the surface does
		// not use holds a nil Variant. A nil index slot thus means that the triangles are spelled
		// out vertex by vertex.
		data.indexed = arrays[Mesh::ARRAY_INDEX].get_type() != Variant::NIL;
		return data;
	}

	// A project folder with the water shader and, when asked, the waterfall shader and a stream sound.
	void use_project(bool p_waterfall_shader, bool p_stream_sound) {
		namespace fs = std::filesystem;
		// The shaders are copied from the real game folder, so the build meets the same sources as
		// in the game and only the chosen files are absent. The waterfall sound is never written,
		// whatever the arguments.
		fs::path root = temp_dir();
		fs::create_directories(root / "assets" / "audio");
		fs::copy_file(fs::path(MIRKEL_GAME_DIR) / "assets" / "water.gdshader", root / "assets" / "water.gdshader");
		if (p_waterfall_shader) {
			fs::copy_file(fs::path(MIRKEL_GAME_DIR) / "assets" / "waterfall.gdshader", root / "assets" / "waterfall.gdshader");
		}
		if (p_stream_sound) {
			// MPEG-1 layer III frames, 417 bytes and 1152 samples at 44100 Hz each.
			std::string frame(417, '\0');
			frame[0] = char(0xFF);
			frame[1] = char(0xFB);
			frame[2] = char(0x90);
			frame[3] = char(0x40);
			std::ofstream out(root / "assets" / "audio" / "stream_loop.mp3", std::ios::binary);
			// Eight frames of 1152 samples make 9216 samples, about 0.21 s at 44100 Hz.
			for (int i = 0; i < 8; i++) {
				out << frame;
			}
		}
		// Comes last, when all files are in place. Call use_project before build_stream, or the
		// build would look in the previous folder.
		use_res_dir(root.string());
	}

	// Casts from y = 60, above the spring at 32, down to -20, below the lake end at -0.55, and
	// returns the first hit, or an empty Dictionary when nothing is struck. The query keeps its
	// default mask, which covers all collision layers, so a body is missed only if it lies on none
	// of them.
	Dictionary ray_down(float p_x, float p_z) {
		Ref<World3D> world = tree_->root()->get_world_3d();
		return world->get_direct_space_state()->intersect_ray(PhysicsRayQueryParameters3D::create(Vector3(p_x, 60, p_z), Vector3(p_x, -20, p_z)));
	}
};

TEST_F(TerrainStreamTest, StreamPointWalksThePolylineByItsFixedLengths) {
	struct Case {
		float u;
		Vector3 expected;
	};
	// u is the distance along the line divided by the total of 108.06. Lengths are measured in the
	// ground plane: the cliff from (100, 100) to (92, 92) counts as √(8² + 8²) = 11.31 although it
	// drops 27 m. Half of it, at 14.14 + 5.655, therefore gives the height (30 + 3) / 2 = 16.5.
	const Case cases[] = {
		{ 0.0f, Vector3(110, 32, 110) },
		{ -0.2f, Vector3(110, 32, 110) }, // before the spring: the spring itself
		{ 7.07f / 108.06f, Vector3(105, 31, 105) },
		{ 14.14f / 108.06f, Vector3(100, 30, 100) },
		{ (14.14f + 11.31f * 0.5f) / 108.06f, Vector3(96, 16.5f, 96) },
		{ 25.45f / 108.06f, Vector3(92, 3, 92) },
		{ (66.82f + 19.7f * 0.25f) / 108.06f, Vector3(51.5f, 0.4625f, 70) },
		{ 86.52f / 108.06f, Vector3(38, -0.55f, 64) },
		{ 1.0f, Vector3(18, -0.55f, 56) },
		// Past the lake end the last segment's fraction stops at 1.
		{ 1.3f, Vector3(18, -0.55f, 56) },
	};
	for (const Case &c : cases) {
		// Height on the cliff changes by about 2.4 m per unit of length, so rounding in u shows
		// most there; the tolerance leaves room for it.
		expect_near(TerrainBuilder::stream_point(c.u), c.expected, 2e-3f, "u = " + std::to_string(c.u));
	}
}

TEST_F(TerrainStreamTest, RibbonRunsFromTheSpringAndFromThePoolToTheMouth) {
	build_stream();
	MeshData ribbon = mesh_of("MountainStreamWater");
	// Six vertices for each of the 120 quads. Quads 0 to 23 are the run above the cliff and quads
	// 24 to 119 the run below the pool, so the second run starts at vertex 6 × 24 = 144. No quad
	// spans the cliff between them.
	ASSERT_EQ(ribbon.points.size(), 720) << "24 + 96 quads, 240 triangles";
	ASSERT_EQ(ribbon.uvs.size(), 720);
	ASSERT_EQ(ribbon.normals.size(), 720);
	EXPECT_FALSE(ribbon.indexed);

	// A quad of row i holds L(i-1), R(i), R(i-1), L(i-1), L(i), R(i).
	auto row_left = [&](int p_quad) { return ribbon.points[6 * p_quad + 4]; };
	auto row_right = [&](int p_quad) { return ribbon.points[6 * p_quad + 5]; };

	// The first rows of both runs are centred on the spring and on the pool.
	expect_near((ribbon.points[0] + ribbon.points[2]) * 0.5f, Vector3(110, 32, 110), 1e-4f, "spring row");
	expect_near((ribbon.points[144] + ribbon.points[146]) * 0.5f, Vector3(92, 3, 92), 1e-4f, "pool row");
	// Full width, twice the half width of 3.25 m used for the rows further down.
	EXPECT_NEAR((ribbon.points[0] - ribbon.points[2]).length(), 6.5f, 1e-4f);
	// The crest row ends the upper run, across the fall's direction (the look-ahead is on the cliff).
	Vector3 crest_across = row_left(23) - row_right(23);
	expect_near((row_left(23) + row_right(23)) * 0.5f, Vector3(100, 30, 100), 1e-3f, "crest row");
	expect_near(crest_across / crest_across.length(), Vector3(-0.7071f, 0, 0.7071f), 1e-4f, "crest row across");

	// The mouth row: sunk 0.22 m under the lake's surface and widened by 35 %, still square to the last
	// segment into the lake.
	Vector3 mouth_left = row_left(119);
	Vector3 mouth_right = row_right(119);
	EXPECT_NEAR(mouth_left.y, -0.77f, 1e-4f);
	EXPECT_NEAR(mouth_right.y, -0.77f, 1e-4f);
	EXPECT_NEAR((mouth_left - mouth_right).length(), 8.775f, 1e-3f);
	expect_near((mouth_left + mouth_right) * 0.5f, Vector3(38, -0.77f, 64), 1e-3f, "mouth row");
	// Direction of the last segment, from the mouth at (38, 64) to the lake end at (18, 56); 464
	// is 20² + 8². Turning it by a right angle in the ground plane gives the line from the right
	// edge to the left one.
	Vector3 d = Vector3(-20, 0, -8) / std::sqrt(464.0f);
	expect_near((mouth_left - mouth_right) / 8.775f, Vector3(d.z, 0, -d.x), 1e-4f, "mouth row across");

	// The widening starts after three quarters of the lower run.
	struct Row {
		int row;
		float half_width;
		float sink;
	};
	// Row 72 is three quarters of 96 and still has the plain width. Row 84 lies halfway through
	// the last quarter and has half of the change: 3.25 × 1.175 wide on each side and 0.11 m sunk.
	// Row 96 has all of it: 3.25 × 1.35 = 4.3875 and 0.22 m.
	for (const Row &r : { Row{ 60, 3.25f, 0.0f }, Row{ 72, 3.25f, 0.0f }, Row{ 84, 3.25f * 1.175f, 0.11f }, Row{ 96, 4.3875f, 0.22f } }) {
		// A row is the far edge of the quad before it, hence the minus one: row 96 is quad 24 + 95
		// = 119. Row 0 has no such quad and cannot be looked up this way.
		int quad = 24 + r.row - 1;
		// The lower run covers 61.07 of length, from the pool at 25.45 to the mouth at 86.52, in
		// 96 equal steps. Row 72 lies at 25.45 + 45.80 = 71.25.
		float s = 25.45f + 61.07f * float(r.row) / 96.0f;
		Vector3 centre = TerrainBuilder::stream_point(s / 108.06f);
		centre.y -= r.sink;
		expect_near((row_left(quad) + row_right(quad)) * 0.5f, centre, 1e-3f, "lower row " + std::to_string(r.row));
		EXPECT_NEAR((row_left(quad) - row_right(quad)).length(), 2.0f * r.half_width, 1e-3f) << "lower row " << r.row;
	}

	// u across the ribbon, v along it at 0.4 per row, starting again at the pool.
	EXPECT_EQ(ribbon.uvs[0], Vector2(0, 0));
	EXPECT_NEAR(ribbon.uvs[1].x, 1.0f, 1e-6f);
	EXPECT_NEAR(ribbon.uvs[1].y, 0.4f, 1e-6f);
	// Vertex 143 is the right corner of the upper run's last row, 24 × 0.4 = 9.6. Vertex 719 is
	// the same corner of the lower run, 96 × 0.4 = 38.4.
	EXPECT_NEAR(ribbon.uvs[143].y, 9.6f, 1e-4f);
	EXPECT_EQ(ribbon.uvs[144], Vector2(0, 0));
	EXPECT_NEAR(ribbon.uvs[719].y, 38.4f, 1e-3f);
	// The triangles face the sky.
	for (int64_t i = 0; i < ribbon.normals.size(); i++) {
		ASSERT_GT(ribbon.normals[i].y, 0.5f) << "vertex " << i;
	}
}

TEST_F(TerrainStreamTest, PlungePoolDisc) {
	build_stream();
	MeshData pool = mesh_of("WaterfallPlungePool");
	// A fan of 32 triangles with three vertices each, and the centre is repeated as the first
	// vertex of every triangle.
	ASSERT_EQ(pool.points.size(), 96);
	for (int k = 0; k < 32; k++) {
		EXPECT_EQ(pool.points[3 * k], Vector3(92, 3, 92));
		EXPECT_EQ(pool.uvs[3 * k], Vector2(0.5f, 0.5f));
		for (int j = 1; j <= 2; j++) {
			Vector3 rim = pool.points[3 * k + j];
			// Corner 1 of triangle k lies at step k and corner 2 at step k + 1, so neighbours
			// share a rim point. The last triangle ends at a full turn, which must meet the first
			// rim point again to close the disc.
			float angle = float(k + j - 1) * 6.2831853f / 32.0f;
			expect_near(rim, Vector3(92 + 7.2f * std::cos(angle), 3, 92 + 7.2f * std::sin(angle)), 1e-4f, "rim " + std::to_string(k));
			// The uv disc has radius 0.5 around (0.5, 0.5), so the 7.2 m rim just touches the
			// edges of the texture square.
			EXPECT_NEAR(pool.uvs[3 * k + j].x, 0.5f + 0.5f * std::cos(angle), 1e-5f);
			EXPECT_NEAR(pool.uvs[3 * k + j].y, 0.5f + 0.5f * std::sin(angle), 1e-5f);
		}
	}
	for (int64_t i = 0; i < pool.normals.size(); i++) {
		ASSERT_GT(pool.normals[i].y, 0.99f) << "vertex " << i;
	}
}

TEST_F(TerrainStreamTest, NodesMaterialAndSoundsOfTheDefaultGame) {
	build_stream();
	const char *named[] = { "MountainStreamWater", "WaterfallPlungePool", "StreamIceCollision", "WaterfallCurtain", "WaterfallVeilLeft", "WaterfallVeilRight", "WaterfallSpray", "WaterfallMist", "WaterfallCrestMist" };
	// Nine named nodes, eleven boulders and two sound players. The order is part of the check,
	// because the boulder test finds its bodies by index, starting at 9.
	ASSERT_EQ(terrain_->get_child_count(), 22);
	for (int i = 0; i < 9; i++) {
		EXPECT_EQ(terrain_->get_child(i)->get_name(), StringName(named[i])) << i;
	}
	for (int i = 9; i < 20; i++) {
		EXPECT_NE(Object::cast_to<StaticBody3D>(terrain_->get_child(i)), nullptr) << "boulder " << i;
	}
	EXPECT_EQ(terrain_->get_child(20)->get_name(), StringName("StreamAudioBridge"));
	EXPECT_EQ(terrain_->get_child(21)->get_name(), StringName("WaterfallAudio"));

	Ref<ShaderMaterial> water = terrain_->stream_water_material;
	ASSERT_TRUE(water.is_valid());
	ASSERT_TRUE(water->get_shader().is_valid());
	EXPECT_EQ(water->get_shader()->get_path(), String("res://assets/water.gdshader"));
	EXPECT_EQ(water->get_shader_parameter("is_stream"), Variant(true));
	// Compared exactly, and a Variant keeps a float as a 64-bit number. The expected value needs
	// the f suffix: 0.055 and 0.055f are different numbers once widened.
	EXPECT_EQ(water->get_shader_parameter("wave_height"), Variant(0.055f));
	EXPECT_EQ(water->get_shader_parameter("wave_speed"), Variant(1.8f));
	EXPECT_EQ(water->get_shader_parameter("flow_dir"), Variant(Vector2(-0.85f, -0.53f)));
	EXPECT_EQ(water->get_shader_parameter("refraction_distort"), Variant(0.045f));
	EXPECT_EQ(water->get_shader_parameter("shallow_color"), Variant(Color(0.27f, 0.62f, 0.8f, 1)));
	EXPECT_EQ(water->get_shader_parameter("deep_color"), Variant(Color(0.06f, 0.31f, 0.54f, 1)));
	EXPECT_EQ(water->get_shader_parameter("foam_color"), Variant(Color(0.93f, 0.97f, 1, 1)));
	EXPECT_EQ(water->get_shader_parameter("foam_depth"), Variant(0.32f));
	for (const char *name : { "MountainStreamWater", "WaterfallPlungePool" }) {
		MeshInstance3D *mesh = child<MeshInstance3D>(name);
		ASSERT_NE(mesh, nullptr) << name;
		// Ribbon and pool carry the same material object, so a parameter changed on
		// stream_water_material reaches both.
		EXPECT_EQ(mesh->get_material_override(), Ref<Material>(water)) << name;
		EXPECT_EQ(mesh->get_cast_shadows_setting(), GeometryInstance3D::SHADOW_CASTING_SETTING_OFF) << name;
	}

	// The game ships no water sounds: both players stand in place, silent.
	struct Sound {
		const char *name;
		Vector3 position;
		float unit_size;
		float max_distance;
		float volume_db;
	};
	for (const Sound &s : { Sound{ "StreamAudioBridge", Vector3(50, 0.82f, 69.4f), 9, 50, 4.5f }, Sound{ "WaterfallAudio", Vector3(92, 5, 92), 12, 65, 4 } }) {
		AudioStreamPlayer3D *player = child<AudioStreamPlayer3D>(s.name);
		ASSERT_NE(player, nullptr) << s.name;
		EXPECT_EQ(player->get_position(), s.position) << s.name;
		EXPECT_EQ(player->get_unit_size(), s.unit_size) << s.name;
		EXPECT_EQ(player->get_max_distance(), s.max_distance) << s.name;
		EXPECT_EQ(player->get_volume_db(), s.volume_db) << s.name;
		EXPECT_TRUE(player->get_stream().is_null()) << s.name;
		EXPECT_FALSE(player->is_playing()) << s.name;
	}
}

TEST_F(TerrainStreamTest, BouldersSitSunkIntoTheBanks) {
	build_stream();
	struct Boulder {
		float x, z, s;
		Vector3 rotation;
	};
	const Boulder table[11] = {
		{ 98.2f, 102.2f, 1.8f, Vector3(0.2f, 0.8f, 0.1f) },
		{ 102.2f, 98.2f, 1.8f, Vector3(-0.1f, -0.7f, 0.2f) },
		{ 85.5f, 93.5f, 2.6f, Vector3(0.1f, 0.6f, 0) },
		{ 93.5f, 85.5f, 2.6f, Vector3(0, -0.8f, 0.2f) },
		{ 97.8f, 87.5f, 2.2f, Vector3(-0.2f, 1.2f, 0) },
		{ 87.5f, 97.8f, 2.2f, Vector3(0.1f, -1.0f, 0.1f) },
		{ 79, 89, 1.8f, Vector3(0, 0.5f, 0) },
		{ 73.5f, 74.5f, 1.9f, Vector3(0.2f, -0.4f, 0.1f) },
		{ 61, 80.5f, 1.7f, Vector3(0.1f, 0.8f, -0.2f) },
		{ 53.8f, 63.8f, 1.4f, Vector3(-0.1f, 0.3f, 0.2f) },
		{ 39, 68.5f, 1.6f, Vector3(0, -0.6f, 0.1f) },
	};
	Ref<Mesh> shared;
	for (int i = 0; i < 11; i++) {
		const Boulder &b = table[i];
		StaticBody3D *body = Object::cast_to<StaticBody3D>(terrain_->get_child(9 + i));
		ASSERT_NE(body, nullptr) << i;
		EXPECT_FLOAT_EQ(body->get_position().x, b.x) << i;
		// The sink grows with the size: a boulder of 1.8 sits 0.396 m below the ground height at
		// its centre. height_at answers here although no ground has been built.
		EXPECT_FLOAT_EQ(body->get_position().y, terrain_->height_at(b.x, b.z) - 0.22f * b.s) << i;
		EXPECT_FLOAT_EQ(body->get_position().z, b.z) << i;
		// The body carries the rotation alone and the size goes on its mesh child, so the
		// collision shape beside the mesh does not inherit a scale.
		EXPECT_TRUE(body->get_transform().basis.is_equal_approx(Basis::from_euler(b.rotation))) << i;
		ASSERT_EQ(body->get_child_count(), 2) << i;
		MeshInstance3D *mesh = Object::cast_to<MeshInstance3D>(body->get_child(0));
		CollisionShape3D *shape = Object::cast_to<CollisionShape3D>(body->get_child(1));
		ASSERT_NE(mesh, nullptr) << i;
		ASSERT_NE(shape, nullptr) << i;
		EXPECT_EQ(mesh->get_scale(), Vector3(b.s, b.s, b.s)) << i;
		Ref<SphereShape3D> sphere = shape->get_shape();
		ASSERT_TRUE(sphere.is_valid()) << i;
		// The sphere is sized, not scaled.
		EXPECT_FLOAT_EQ(sphere->get_radius(), 0.48f * b.s) << i;
		EXPECT_EQ(shape->get_scale(), Vector3(1, 1, 1)) << i;
		ASSERT_TRUE(mesh->get_mesh().is_valid()) << i;
		// The first boulder supplies the reference, and the comparison below means something from
		// the second one on.
		if (i == 0) {
			shared = mesh->get_mesh();
		}
		EXPECT_EQ(mesh->get_mesh(), shared) << "one rock mesh for all " << i;
	}
	ASSERT_GT(shared->get_surface_count(), 0);
	EXPECT_TRUE(shared->surface_get_material(0).is_valid());
}

TEST_F(TerrainStreamTest, CurtainHangsInTwoSheetsFromTheCrest) {
	build_stream();
	MeshData curtain = mesh_of("WaterfallCurtain");
	// Two sheets of 48 rows by 16 columns are 1536 cells. Each cell has two triangles in two
	// windings, 12 vertices, so there are 18432 vertices or 6144 triangles. One sheet takes 768 ×
	// 12 = 9216 vertices, which is where the inner sheet begins.
	ASSERT_EQ(curtain.points.size(), 3 * 6144);
	EXPECT_FALSE(curtain.indexed);
	const Vector3 crest(100, 30.2f, 100);
	// The first corner of each sheet, on its left edge at the crest.
	expect_near(curtain.points[0], crest + FALL_OUT * 0.25f - FALL_ACROSS * 2.2f, 1e-4f, "outer sheet at the crest");
	expect_near(curtain.points[9216], crest - FALL_OUT * 0.18f - FALL_ACROSS * 2.2f, 1e-4f, "inner sheet at the crest");
	// The outer sheet's foot, corner C of the last row's first cell: 0.84 m out and 6.2 m wide.
	float foot_out = 1.3f * std::sin(0.85f * 3.14159265f) + 0.25f;
	expect_near(curtain.points[12 * (47 * 16) + 4], Vector3(92.5f, 2.55f, 92.5f) + FALL_OUT * foot_out - FALL_ACROSS * 3.1f, 1e-4f, "outer sheet at the foot");
	EXPECT_NEAR(foot_out, 0.84f, 0.005f);
	// The middle column bulges a further 0.55 m.
	Vector3 middle = curtain.points[12 * 8];
	expect_near(middle, crest + FALL_OUT * (0.25f + 0.55f), 1e-4f, "middle column at the crest");

	// Each face comes in both windings: (A, D, B), (A, C, D), then (A, B, D), (A, D, C).
	for (int cell = 0; cell < 2 * 48 * 16; cell += 97) {
		const int base = 12 * cell;
		// The second copy swaps the last two corners of each triangle, which turns its front to
		// the other side. The curtain can then be seen from before and behind even where back
		// faces are culled.
		EXPECT_EQ(curtain.points[base + 6], curtain.points[base + 0]) << cell;
		EXPECT_EQ(curtain.points[base + 7], curtain.points[base + 2]) << cell;
		EXPECT_EQ(curtain.points[base + 8], curtain.points[base + 1]) << cell;
		EXPECT_EQ(curtain.points[base + 9], curtain.points[base + 3]) << cell;
		EXPECT_EQ(curtain.points[base + 10], curtain.points[base + 5]) << cell;
		EXPECT_EQ(curtain.points[base + 11], curtain.points[base + 4]) << cell;
	}
	EXPECT_EQ(curtain.uvs[0], Vector2(0, 0));
	EXPECT_EQ(curtain.uvs[1], Vector2(1.0f / 16.0f, 1.0f / 48.0f));
}

TEST_F(TerrainStreamTest, VeilsRunDownBothEdgesOfTheFall) {
	build_stream();
	struct Veil {
		const char *name;
		Vector3 top;
		Vector3 bottom;
		float across_crest;
	};
	for (const Veil &v : { Veil{ "WaterfallVeilLeft", Vector3(97.6f, 29.6f, 102.4f), Vector3(90.8f, 3, 95), -3.39f }, Veil{ "WaterfallVeilRight", Vector3(102.4f, 29.6f, 97.6f), Vector3(95, 3, 90.8f), 3.39f } }) {
		MeshData veil = mesh_of(v.name);
		// The 384 vertices are 32 segments of 12, so segment 16 starts exactly halfway down.
		ASSERT_EQ(veil.points.size(), 3 * 128) << v.name;
		// E0 of the first segment and E3 of the last, which sags 0.35 m.
		expect_near(veil.points[0], v.top - FALL_ACROSS * 1.1f, 1e-4f, v.name);
		expect_near(veil.points[veil.points.size() - 1], v.bottom + Vector3(0, -0.35f, 0) - FALL_ACROSS * 1.1f, 1e-4f, v.name);
		expect_near(veil.points[veil.points.size() - 2], v.bottom + Vector3(0, -0.35f, 0) + FALL_ACROSS * 1.1f, 1e-4f, v.name);
		// Halfway down it hangs 0.35 × 0.5² below the straight line.
		expect_near(veil.points[12 * 16], (v.top + v.bottom) * 0.5f + Vector3(0, -0.0875f, 0) - FALL_ACROSS * 1.1f, 1e-4f, v.name);
		EXPECT_NEAR((veil.points[2] - veil.points[0]).length(), 2.2f, 1e-4f) << v.name;
		// The veil's centre line is 3.39 m to the side at the crest and the veil reaches 1.1 m
		// inward, to 2.29 m. That is just outside the curtain's edge at 2.2 m.
		EXPECT_NEAR((v.top - Vector3(100, 29.6f, 100)).dot(FALL_ACROSS), v.across_crest, 0.01f) << v.name;
		EXPECT_EQ(veil.uvs[0], Vector2(0, 0)) << v.name;
		EXPECT_EQ(veil.uvs[2], Vector2(1, 0)) << v.name;
	}
}

TEST_F(TerrainStreamTest, WaterfallMaterialAndEmitters) {
	build_stream();
	MeshInstance3D *curtain = child<MeshInstance3D>("WaterfallCurtain");
	ASSERT_NE(curtain, nullptr);
	Ref<ShaderMaterial> material = curtain->get_material_override();
	ASSERT_TRUE(material.is_valid());
	// The fall has a material of its own, shared by the curtain and both veils, so its colours can
	// differ from the stream's under the same parameter names.
	EXPECT_NE(material, terrain_->stream_water_material);
	ASSERT_TRUE(material->get_shader().is_valid());
	EXPECT_EQ(material->get_shader()->get_path(), String("res://assets/waterfall.gdshader"));
	EXPECT_EQ(curtain->get_cast_shadows_setting(), GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	for (const char *veil : { "WaterfallVeilLeft", "WaterfallVeilRight" }) {
		ASSERT_NE(child<MeshInstance3D>(veil), nullptr);
		EXPECT_EQ(child<MeshInstance3D>(veil)->get_material_override(), Ref<Material>(material)) << veil;
		EXPECT_EQ(child<MeshInstance3D>(veil)->get_cast_shadows_setting(), GeometryInstance3D::SHADOW_CASTING_SETTING_OFF) << veil;
	}
	struct Parameter {
		const char *name;
		Variant value;
	};
	const Parameter parameters[] = {
		{ "shallow_color", Color(0.24f, 0.78f, 0.88f, 0.85f) },
		{ "deep_color", Color(0.04f, 0.36f, 0.58f, 0.95f) },
		{ "foam_color", Color(0.98f, 1, 1, 1) },
		{ "sun_dir", Vector3(0.35f, 0.82f, 0.45f) },
		{ "fall_speed", 6.8f },
		{ "foam_amount", 0.65f },
		{ "refraction_strength", 0.055f },
		{ "sparkle_intensity", 2.6f },
		{ "emission_strength", 0.32f },
	};
	for (const Parameter &p : parameters) {
		EXPECT_EQ(material->get_shader_parameter(p.name), p.value) << p.name;
	}

	struct Emitter {
		const char *name;
		Vector3 position;
		int amount;
		double lifetime;
		double lifetime_randomness;
		Vector3 direction;
		float spread;
		Vector3 gravity;
		float speed_min, speed_max, scale_min, scale_max;
		CPUParticles3D::EmissionShape shape;
	};
	const Emitter emitters[] = {
		{ "WaterfallSpray", Vector3(92.5f, 3.2f, 92.5f), 70, 1.5, 0.4, Vector3(-0.75f, 0.85f, -0.75f), 65, Vector3(0, -8, 0), 2.2f, 5, 0.6f, 1.6f, CPUParticles3D::EMISSION_SHAPE_BOX },
		{ "WaterfallMist", Vector3(92.5f, 3.5f, 92.5f), 45, 2.8, 0.35, Vector3(0, 1, 0), 75, Vector3(0, 0.18f, 0), 0.5f, 1.4f, 1.8f, 3.8f, CPUParticles3D::EMISSION_SHAPE_SPHERE },
		{ "WaterfallCrestMist", Vector3(100, 30.4f, 100), 25, 1.4, 0.0, Vector3(-0.707f, 0.4f, -0.707f), 50, Vector3(0, -4.5f, 0), 1.5f, 3.2f, 0.6f, 1.4f, CPUParticles3D::EMISSION_SHAPE_POINT },
	};
	Ref<Gradient> ramp;
	Ref<Mesh> quad;
	for (const Emitter &e : emitters) {
		CPUParticles3D *p = child<CPUParticles3D>(e.name);
		ASSERT_NE(p, nullptr) << e.name;
		EXPECT_EQ(p->get_position(), e.position) << e.name;
		EXPECT_EQ(p->get_amount(), e.amount) << e.name;
		EXPECT_DOUBLE_EQ(p->get_lifetime(), e.lifetime) << e.name;
		EXPECT_DOUBLE_EQ(p->get_lifetime_randomness(), e.lifetime_randomness) << e.name;
		EXPECT_EQ(p->get_direction(), e.direction) << e.name;
		EXPECT_EQ(p->get_spread(), e.spread) << e.name;
		EXPECT_EQ(p->get_gravity(), e.gravity) << e.name;
		EXPECT_EQ(p->get_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY), e.speed_min) << e.name;
		EXPECT_EQ(p->get_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY), e.speed_max) << e.name;
		EXPECT_EQ(p->get_param_min(CPUParticles3D::PARAM_SCALE), e.scale_min) << e.name;
		EXPECT_EQ(p->get_param_max(CPUParticles3D::PARAM_SCALE), e.scale_max) << e.name;
		EXPECT_EQ(p->get_emission_shape(), e.shape) << e.name;
		EXPECT_TRUE(p->is_emitting()) << e.name;
		ASSERT_TRUE(p->get_mesh().is_valid()) << e.name;
		ASSERT_TRUE(p->get_color_ramp().is_valid()) << e.name;
		// The first emitter sets the reference for the ramp and the quad, and the other two must
		// hold the very same objects.
		if (!ramp.is_valid()) {
			ramp = p->get_color_ramp();
			quad = p->get_mesh();
		}
		EXPECT_EQ(p->get_color_ramp(), ramp) << "one ramp for all three";
		EXPECT_EQ(p->get_mesh(), quad) << "one quad for all three";
	}
	// The extents are half sizes, so the spray starts in a box of 4.8 × 0.6 × 4.8 m. This and the
	// sphere radius are checked apart because each applies to one emission shape only.
	EXPECT_EQ(child<CPUParticles3D>("WaterfallSpray")->get_emission_box_extents(), Vector3(2.4f, 0.3f, 2.4f));
	EXPECT_EQ(child<CPUParticles3D>("WaterfallMist")->get_emission_sphere_radius(), 2.8f);

	// Exactly the five listed points, all white, fading in and out.
	ASSERT_EQ(ramp->get_point_count(), 5);
	const float offsets[5] = { 0, 0.15f, 0.55f, 0.85f, 1 };
	const float alphas[5] = { 0, 0.45f, 0.35f, 0.15f, 0 };
	for (int i = 0; i < 5; i++) {
		EXPECT_FLOAT_EQ(ramp->get_offset(i), offsets[i]) << i;
		EXPECT_EQ(ramp->get_color(i), Color(1, 1, 1, alphas[i])) << i;
	}
}

TEST_F(TerrainStreamTest, IceBlocksOnlyFromSnowPointTwo) {
	SkyCycle *sky = add_idle_sky();
	build_stream();
	StaticBody3D *ice = terrain_->stream_ice_body;
	ASSERT_NE(ice, nullptr);
	EXPECT_EQ(ice, child<StaticBody3D>("StreamIceCollision"));
	// A new body is on layer 1 by default, so the build has to switch it off itself; the ice must
	// not block before any weather has been applied.
	EXPECT_FALSE(ice->get_collision_layer_value(1));
	EXPECT_FALSE(ice->get_collision_mask_value(1));
	ASSERT_NE(ice->get_node_or_null(NodePath("StreamTrimeshShape")), nullptr);
	ASSERT_NE(ice->get_node_or_null(NodePath("PoolTrimeshShape")), nullptr);
	// The tree steps once here and not again in the loop below. A switch made by update_materials
	// thus has to show in ray queries straight away.
	tree_->step(1);

	// A row centre of each run, and the pool.
	std::vector<Vector3> spots = { Vector3(92, 3, 92), TerrainBuilder::stream_point(7.07f / 108.06f), TerrainBuilder::stream_point((25.45f + 61.07f * 30.0f / 96.0f) / 108.06f) };
	// 0.19 and 0.2 bracket the threshold, which itself counts as frozen. The final 0.19 comes
	// after thick snow and checks that the ice is switched off again.
	for (float snow : { 0.0f, 0.19f, 0.2f, 0.6f, 0.19f }) {
		sky->snow_amount = snow;
		terrain_->update_materials();
		for (const Vector3 &spot : spots) {
			Dictionary hit = ray_down(spot.x, spot.z);
			if (snow >= 0.2f) {
				ASSERT_FALSE(hit.is_empty()) << snow << " at " << spot.x << ", " << spot.z;
				EXPECT_EQ(static_cast<Object *>(hit["collider"]), static_cast<Object *>(ice));
				EXPECT_NEAR(Vector3(hit["position"]).y, spot.y, 0.01f) << snow << " at " << spot.x << ", " << spot.z;
			} else {
				// Nothing else can stop the ray here: the terrain built no ground and no boulder
				// stands over the three spots.
				EXPECT_TRUE(hit.is_empty()) << snow << " at " << spot.x << ", " << spot.z;
			}
		}
	}
}

TEST_F(TerrainStreamTest, FrozenPoolCarriesAWalkerUntilTheThaw) {
	SkyCycle *sky = add_idle_sky();
	build_stream();
	sky->snow_amount = 0.2f;
	terrain_->update_materials();

	// Starts 1 m above the pool's surface at y = 3. The body's origin is expected at 3 after the
	// fall, so it lies at the walker's feet.
	CharacterBody3D *body = add_walker(Vector3(92, 4, 92));
	fall(body, 60);
	EXPECT_TRUE(body->is_on_floor());
	EXPECT_NEAR(body->get_global_position().y, 3.0f, 0.03f);

	sky->snow_amount = 0.19f;
	terrain_->update_materials();
	fall(body, 30);
	// No ground lies under the pool in this setup, so once the ice lets go the walker sinks well
	// past the old surface.
	EXPECT_LT(body->get_global_position().y, 1.0f);
}

TEST_F(TerrainStreamTest, WithoutTheWaterShaderNothingOfTheStreamIsBuilt) {
	use_res_dir(temp_dir());
	SkyCycle *sky = add_idle_sky();
	// The capture spans both the build and the update, so a warning from either would be caught.
	// The update runs at full snow with neither a material nor an ice body present and has to cope
	// with both being null.
	standin::begin_capture();
	build_stream();
	sky->snow_amount = 1.0f;
	terrain_->update_materials();
	standin::Captured out = standin::end_capture();
	EXPECT_TRUE(out.warnings.empty()) << out.err;
	// Zero children means that the boulders, the sounds and the fall are left out as well, not
	// just the water meshes.
	EXPECT_EQ(terrain_->get_child_count(), 0);
	EXPECT_TRUE(terrain_->stream_water_material.is_null());
	EXPECT_EQ(terrain_->stream_ice_body, nullptr);
}

TEST_F(TerrainStreamTest, WithoutTheWaterfallShaderTheFallStillHangsThere) {
	// Keeps the water shader, without which there would be no stream at all, leaves out the
	// waterfall shader and adds the stream's sound.
	use_project(false, true);
	build_stream();
	ASSERT_TRUE(terrain_->stream_water_material.is_valid());
	ASSERT_EQ(terrain_->get_child_count(), 22);
	Ref<ShaderMaterial> material;
	for (const char *name : { "WaterfallCurtain", "WaterfallVeilLeft", "WaterfallVeilRight" }) {
		MeshInstance3D *mesh = child<MeshInstance3D>(name);
		ASSERT_NE(mesh, nullptr) << name;
		material = mesh->get_material_override();
		ASSERT_TRUE(material.is_valid()) << name;
		EXPECT_TRUE(material->get_shader().is_null()) << name;
		// With no shader on the material its parameters are not set either, and reading one gives
		// a nil Variant.
		EXPECT_EQ(material->get_shader_parameter("fall_speed").get_type(), Variant::NIL) << name;
	}
	EXPECT_EQ(mesh_of("WaterfallCurtain").points.size(), 3 * 6144);

	// The stream's loop is found and plays from the start, as loaded; the waterfall's file is missing.
	AudioStreamPlayer3D *stream_sound = child<AudioStreamPlayer3D>("StreamAudioBridge");
	ASSERT_NE(stream_sound, nullptr);
	// The assignment casts, so the reference is null if the player holds no stream or one of
	// another class.
	Ref<AudioStreamMP3> mp3 = stream_sound->get_stream();
	ASSERT_TRUE(mp3.is_valid());
	EXPECT_FALSE(mp3->has_loop());
	EXPECT_TRUE(stream_sound->is_autoplay_enabled());
	EXPECT_TRUE(stream_sound->is_playing());
	AudioStreamPlayer3D *fall_sound = child<AudioStreamPlayer3D>("WaterfallAudio");
	ASSERT_NE(fall_sound, nullptr);
	EXPECT_TRUE(fall_sound->get_stream().is_null());
	// Autoplay goes with the sound: a player without a stream is not asked to start.
	EXPECT_FALSE(fall_sound->is_autoplay_enabled());
	EXPECT_FALSE(fall_sound->is_playing());
}

// Reading a parameter back from a material shows only that it was set. This compares the names
// with the shader sources, so a uniform renamed on one side alone is noticed. The lists are kept
// by hand: a parameter newly set by the game has to be added here.
TEST_F(TerrainStreamTest, TheShadersDeclareEveryParameterTheGameSets) {
	build_stream();
	auto declared = [](const Ref<ShaderMaterial> &p_material, const char *p_name) {
		// The UTF-8 buffer is a temporary that lives until the end of the full expression, long
		// enough for the std::string argument to copy it.
		return declares_uniform(p_material->get_shader()->get_code().utf8().get_data(), p_name);
	};
	Ref<ShaderMaterial> water = terrain_->stream_water_material;
	ASSERT_TRUE(water.is_valid());
	// The per-frame update adds the weather to the build's own parameters.
	for (const char *name : { "is_stream", "wave_height", "wave_speed", "flow_dir", "refraction_distort", "shallow_color", "deep_color", "foam_color", "foam_depth", "freeze_amount", "rain_amount", "sun_dir" }) {
		EXPECT_TRUE(declared(water, name)) << "water.gdshader lacks " << name;
	}
	Ref<ShaderMaterial> fall = child<MeshInstance3D>("WaterfallCurtain")->get_material_override();
	ASSERT_TRUE(fall.is_valid() && fall->get_shader().is_valid());
	for (const char *name : { "shallow_color", "deep_color", "foam_color", "sun_dir", "fall_speed", "foam_amount", "refraction_strength", "sparkle_intensity", "emission_strength" }) {
		EXPECT_TRUE(declared(fall, name)) << "waterfall.gdshader lacks " << name;
	}
	// A control for the scan itself: if it said yes to everything, the loops above would pass
	// without proving anything.
	EXPECT_FALSE(declared(fall, "no_such_parameter"));
	// A longer name that starts with a declared one, and an array, do not count as the shorter name.
	EXPECT_TRUE(declares_uniform("uniform vec3 sun_dir = vec3(0.0);", "sun_dir"));
	EXPECT_TRUE(declares_uniform("\tuniform float foam : hint_range(0.0, 1.0);", "foam"));
	EXPECT_FALSE(declares_uniform("uniform vec3 sun_direction;", "sun_dir"));
	EXPECT_FALSE(declares_uniform("uniform float trample_energy[8];", "trample_energy"));
	EXPECT_FALSE(declares_uniform("// uniform float fall_speed;", "fall_speed"));
}
