#include "core/io/paths.hpp"
#include "core/io/resource_formats.hpp"

#include <godot_cpp/classes/audio_stream_mp3.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/font_file.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/classes/primitive_mesh.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>
#include <standin/harness.hpp>

#include "test_util.h"
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace godot;
using test_util::arrays_of;
using test_util::MeshArrays;

namespace {

// The engine's front faces are clockwise: this is the normal a triangle shows to the viewer.
Vector3 face_normal(const Vector3 &p_a, const Vector3 &p_b, const Vector3 &p_c) {
	// With a = (0,0,0), b = (0,1,0), c = (1,0,0), clockwise as seen from +Z, the product (-1,0,0)
	// x (0,-1,0) is (0,0,1), towards that viewer. Swapping the operands would turn every facing
	// check around.
	return (p_a - p_c).cross(p_a - p_b).normalized();
}

// Every non-degenerate triangle must face away from the shape's centre (the origin, for convex shapes
// centred there) and agree with its vertex normals. Returns the number of degenerate triangles.
int check_outward_faces(const MeshArrays &p_arrays, const std::string &p_what, float p_sign = 1.0f) {
	int degenerate = 0;
	// Indices are taken three at a time; the t + 2 bound keeps an incomplete last triple from
	// being read.
	for (int64_t t = 0; t + 2 < p_arrays.indices.size(); t += 3) {
		const Vector3 a = p_arrays.vertices[p_arrays.indices[t]];
		const Vector3 b = p_arrays.vertices[p_arrays.indices[t + 1]];
		const Vector3 c = p_arrays.vertices[p_arrays.indices[t + 2]];
		// The cross product's length is twice the triangle's area. A tolerance rather than an
		// exact zero lets corners that differ only by rounding still count as coincident. Such a
		// triangle has no usable normal, so it is counted and skipped before the facing checks,
		// which it would fail.
		if ((b - a).cross(c - a).length() < 1e-9f) {
			degenerate++;
			continue;
		}
		const Vector3 n = face_normal(a, b, c);
		// For a convex shape around the origin the triangle's centroid itself points outwards, so
		// the sign of the dot product tells the facing. Passing p_sign = -1 demands inward faces
		// instead, as the flipped box test does.
		const Vector3 centre = (a + b + c) / 3.0f;
		EXPECT_GT(p_sign * n.dot(centre), 0.0f) << p_what << ": triangle " << t / 3 << " faces inwards";
		for (int k = 0; k < 3; k++) {
			// This check ignores p_sign, so a flipped mesh has to reverse its vertex normals along
			// with its winding. The 0.5 bound allows up to 60 degrees between the two, because
			// smooth vertex normals lean away from the flat face normal.
			const Vector3 vn = p_arrays.normals[p_arrays.indices[t + k]];
			EXPECT_GT(n.dot(vn), 0.5f) << p_what << ": triangle " << t / 3 << " disagrees with its vertex normal " << k;
		}
	}
	return degenerate;
}

// Appends the low 16 bits with the low byte first, the order RIFF files use; higher bits are
// dropped. 0x1234 becomes the bytes 34 12.
void put16(std::string &r_bytes, uint32_t p_value) {
	r_bytes.push_back(char(p_value & 0xFF));
	r_bytes.push_back(char((p_value >> 8) & 0xFF));
}

// Low half first, then high half, which keeps the whole value little-endian: 22050 is 0x5622 and
// becomes 22 56 00 00.
void put32(std::string &r_bytes, uint32_t p_value) {
	put16(r_bytes, p_value & 0xFFFF);
	put16(r_bytes, p_value >> 16);
}

// p_id must supply at least four characters, since exactly four are copied. The size field counts
// the body alone, not the eight header bytes. No pad byte follows an odd body, so such a body
// belongs in the last chunk, like the five data bytes in WavFilesLoad.
std::string chunk(const char *p_id, const std::string &p_body) {
	std::string c(p_id, 4);
	put32(c, uint32_t(p_body.size()));
	return c + p_body;
}

// Builds the 16-byte format body. The byte rate and the frame size are derived so that they agree
// with the other fields: mono, 22050 Hz, 16 bits gives 22050 * 1 * 2 = 44100 bytes per second and
// 2 bytes per frame.
std::string fmt_body(uint16_t p_tag, uint16_t p_channels, uint32_t p_rate, uint16_t p_bits) {
	std::string body;
	put16(body, p_tag);
	put16(body, p_channels);
	put32(body, p_rate);
	put32(body, p_rate * p_channels * (p_bits / 8));
	put16(body, uint16_t(p_channels * (p_bits / 8)));
	put16(body, p_bits);
	return body;
}

std::string riff(const std::string &p_chunks) {
	std::string file = "RIFF";
	// The size covers what follows the size field, so the four bytes of "WAVE" are added to the
	// chunks. The file is therefore 12 bytes longer than p_chunks.
	put32(file, uint32_t(4 + p_chunks.size()));
	return file + "WAVE" + p_chunks;
}

// Builds an integer PCM file (tag 1). p_before_data must be made of complete chunks and lands
// between format and data. The samples end the file with the data size field directly ahead of
// them, and MalformedWavFilesGiveNull counts back from the end to reach that field. Without extra
// chunks the samples start at byte 44.
std::string wav_file(uint16_t p_channels, uint32_t p_rate, uint16_t p_bits, const std::string &p_samples, const std::string &p_before_data = "") {
	return riff(chunk("fmt ", fmt_body(1, p_channels, p_rate, p_bits)) + p_before_data + chunk("data", p_samples));
}

// A sampler chunk with one loop of the given type over frames [p_start, p_end].
std::string smpl_chunk(uint32_t p_type, uint32_t p_start, uint32_t p_end) {
	std::string body;
	// Seven zero words fill the header up to the loop count. With the two words after them and six
	// words for the loop, the body comes to 15 words, or 60 bytes.
	for (int i = 0; i < 7; i++) {
		put32(body, 0);
	}
	put32(body, 1); // loops
	put32(body, 0); // sampler data
	put32(body, 0); // cue id
	put32(body, p_type);
	put32(body, p_start);
	put32(body, p_end);
	put32(body, 0); // fraction
	put32(body, 0); // play count
	return chunk("smpl", body);
}

// The cast to unsigned keeps the two's complement bits, so -1000 becomes 0xFC18 and is stored as
// 18 FC.
std::string samples16(const std::vector<int16_t> &p_samples) {
	std::string bytes;
	for (int16_t s : p_samples) {
		put16(bytes, uint16_t(s));
	}
	return bytes;
}

// Copies by the string's length, so zero bytes in the middle survive. A literal passed without a
// length ends at its first zero byte, which is why callers with zeros in their data build the
// string with an explicit size.
PackedByteArray packed(const std::string &p_bytes) {
	PackedByteArray result;
	result.resize(int64_t(p_bytes.size()));
	for (size_t i = 0; i < p_bytes.size(); i++) {
		result.set(int64_t(i), uint8_t(p_bytes[i]));
	}
	return result;
}

// MPEG-1 layer III, 128 kbit/s, 44100 Hz, joint stereo, no CRC: 417 bytes and 1152 samples per frame.
std::string mp3_frames(int p_count) {
	// The frame length follows from the header: 144 * 128000 / 44100 = 417.96, cut to 417 as no
	// padding is signalled. Everything after the four header bytes stays zero, so the frames suit
	// length counting, not listening.
	std::string frame(417, '\0');
	frame[0] = char(0xFF);
	frame[1] = char(0xFB);
	frame[2] = char(0x90);
	frame[3] = char(0x40);
	std::string frames;
	for (int i = 0; i < p_count; i++) {
		frames += frame;
	}
	return frames;
}

ResourceLoader *loader() {
	return ResourceLoader::get_singleton();
}

} // namespace

class ResourcesTest : public ::testing::Test {
protected:
	std::filesystem::path _dir;
	// The root in force before SetUp, kept so that TearDown can restore it.
	std::string _previous_res_root;

	void SetUp() override {
		// The engine is initialised before anything else here touches it; the loader singleton is
		// asserted at the end, once the root is in place.
		standin::initialize_engine();
		standin::reset_resource_cache();
		const char *base = std::getenv("MIRKEL_TEST_TMP");
		// A variable that is set but empty counts as unset, so the directory never ends up
		// relative to the working directory by accident.
		const std::filesystem::path root = (base && *base) ? std::filesystem::path(base) : std::filesystem::path("/tmp");
		const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
		// The test name keeps tests apart and the process id keeps parallel runs apart, for
		// example resources_WavFilesLoad_4321.
		_dir = root / ("resources_" + std::string(info->name()) + "_" + std::to_string(getpid()));
		std::filesystem::remove_all(_dir);
		std::filesystem::create_directories(_dir);
		// Read before the next line overwrites it; in the other order TearDown would restore the
		// temporary directory.
		_previous_res_root = standin::get_res_root();
		standin::set_res_root(_dir.string());
		ASSERT_NE(loader(), nullptr);
	}

	void TearDown() override {
		standin::set_res_root(_previous_res_root);
		standin::reset_resource_cache();
		// The error_code overload reports a failed deletion through ec instead of throwing, so
		// leftover files cannot fail a test that has passed.
		std::error_code ec;
		std::filesystem::remove_all(_dir, ec);
	}

	// Creates parent directories as needed and replaces an existing file, which lets a test change
	// a resource on disk between loads. The name is taken as UTF-8. The temporary stream closes at
	// the end of its statement, so the bytes are written out before the caller goes on to load
	// them.
	void write_file(const std::string &p_relative, const std::string &p_bytes) {
		const std::filesystem::path path = _dir / std::filesystem::u8path(p_relative);
		std::filesystem::create_directories(path.parent_path());
		std::ofstream(path, std::ios::binary) << p_bytes;
	}
};

TEST_F(ResourcesTest, BoxMeshLayoutAndFacing) {
	Ref<BoxMesh> box;
	box.instantiate();
	EXPECT_TRUE(box->get_size() == Vector3(1, 1, 1));
	EXPECT_EQ(box->get_surface_count(), 1);

	const MeshArrays a = arrays_of(box);
	// Corners are not shared between faces, because each face needs its own normal: 6 faces * 4
	// corners = 24 vertices, 24 * 4 tangent floats = 96, and 6 faces * 2 triangles * 3 = 36
	// indices. These are asserts because the lines below index into the arrays.
	ASSERT_EQ(a.vertices.size(), 24);
	ASSERT_EQ(a.normals.size(), 24);
	ASSERT_EQ(a.tangents.size(), 96);
	ASSERT_EQ(a.uvs.size(), 24);
	ASSERT_EQ(a.indices.size(), 36);

	// Front and back come first, interleaved, starting at the top left of the front face.
	EXPECT_TRUE(a.vertices[0] == Vector3(-0.5f, 0.5f, 0.5f));
	EXPECT_TRUE(a.normals[0] == Vector3(0, 0, 1));
	EXPECT_TRUE(a.vertices[1] == Vector3(0.5f, 0.5f, -0.5f));
	EXPECT_TRUE(a.normals[1] == Vector3(0, 0, -1));
	// Vertex 1 is the back face's first corner, and its texture coordinate starts two thirds of
	// the way across.
	EXPECT_TRUE(a.uvs[1] == Vector2(2.0f / 3.0f, 0.0f));
	// Each tangent takes four floats, x, y, z and a sign. Elements 0 and 3 belong to vertex 0,
	// element 4 is the x of vertex 1, whose tangent runs the other way because the back is seen
	// from behind.
	EXPECT_EQ(a.tangents[0], 1.0f);
	EXPECT_EQ(a.tangents[3], 1.0f);
	EXPECT_EQ(a.tangents[4], -1.0f);
	// Front and back vertices alternate, so the front face uses the even numbers: its first
	// triangle is 0, 2, 4 rather than 0, 1, 2.
	EXPECT_EQ(a.indices[0], 0);
	EXPECT_EQ(a.indices[1], 2);
	EXPECT_EQ(a.indices[2], 4);
	for (const Vector3 &v : a.vertices) {
		EXPECT_EQ(std::abs(v.x), 0.5f);
		EXPECT_EQ(std::abs(v.y), 0.5f);
		EXPECT_EQ(std::abs(v.z), 0.5f);
	}
	EXPECT_EQ(check_outward_faces(a, "unit box"), 0);
	EXPECT_TRUE(box->get_aabb() == AABB(Vector3(-0.5f, -0.5f, -0.5f), Vector3(1, 1, 1)));
	// get_faces returns plain corner points without indices: 12 triangles * 3 points.
	EXPECT_EQ(box->get_faces().size(), 36);
}

TEST_F(ResourcesTest, BoxMeshSizesAndSubdivisions) {
	struct Case {
		Vector3 size;
		int w, h, d;
	};
	const Case cases[] = {
		{ Vector3(2, 4, 6), 0, 0, 0 },
		{ Vector3(2, 4, 6), 1, 2, 3 },
		{ Vector3(0.4f, 1.2f, 2.5f), 3, 0, 1 },
	};
	// A fresh box for each row keeps the sizes and subdivisions of one case out of the next.
	for (const Case &c : cases) {
		const std::string what = "subdivisions " + std::to_string(c.w) + "/" + std::to_string(c.h) + "/" + std::to_string(c.d);
		Ref<BoxMesh> box;
		box.instantiate();
		box->set_size(c.size);
		box->set_subdivide_width(c.w);
		box->set_subdivide_height(c.h);
		box->set_subdivide_depth(c.d);
		const MeshArrays a = arrays_of(box);
		// An edge with n subdivisions has n + 2 vertices and n + 1 quads, and each of the three
		// face shapes occurs twice. For 1/2/3 this gives 2 * (4*3 + 4*5 + 5*3) = 94 vertices. With
		// no subdivisions it falls back to the 24 of the unit box.
		const int64_t vertices = 2 * ((c.h + 2) * (c.w + 2) + (c.h + 2) * (c.d + 2) + (c.d + 2) * (c.w + 2));
		// The factor 12 is two opposite faces times six indices per quad. For 1/2/3 it gives 12 *
		// (2*3 + 4*3 + 2*4) = 312.
		const int64_t indices = 12 * ((c.w + 1) * (c.h + 1) + (c.d + 1) * (c.h + 1) + (c.w + 1) * (c.d + 1));
		EXPECT_EQ(a.vertices.size(), vertices) << what;
		EXPECT_EQ(a.indices.size(), indices) << what;
		EXPECT_EQ(check_outward_faces(a, what), 0);
		const AABB aabb = box->get_aabb();
		// The box is centred on the origin, so its lower corner is minus half the size. The
		// comparison is approximate because sizes such as 0.4 and 1.2 have no exact binary form.
		EXPECT_TRUE(aabb.position.is_equal_approx(c.size * -0.5f)) << what;
		EXPECT_TRUE(aabb.size.is_equal_approx(c.size)) << what;
	}

	// Negative subdivisions count as none.
	Ref<BoxMesh> box;
	box.instantiate();
	box->set_subdivide_width(-3);
	EXPECT_EQ(box->get_subdivide_width(), 0);
}

TEST_F(ResourcesTest, PrimitiveArraysFollowParameterChanges) {
	Ref<BoxMesh> box;
	box.instantiate();
	int changed = 0;
	// Wraps a lambda so that a signal can call it. It counts how often "changed" is emitted, which
	// is how the test tells a real change from a setter call that had no effect.
	auto counter = std::make_shared<_standin_CallableCustom>();
	counter->function = [&changed](const Variant **, int, bool &r_ok) {
		changed++;
		r_ok = true;
		return Variant();
	};
	ASSERT_EQ(box->connect("changed", Callable(counter)), OK);

	// Reading the arrays before the resize gives the mesh a chance to cache them, so the next read
	// shows whether the setter discards old data.
	EXPECT_TRUE(arrays_of(box).vertices[0] == Vector3(-0.5f, 0.5f, 0.5f));
	box->set_size(Vector3(2, 2, 2));
	EXPECT_EQ(changed, 1);
	EXPECT_TRUE(arrays_of(box).vertices[0] == Vector3(-1, 1, 1)) << "the arrays are rebuilt after the change";
	box->set_size(Vector3(2, 2, 2));
	EXPECT_EQ(changed, 1) << "setting the same size changes nothing";

	// The arrays handed out are copies.
	Array arrays = box->get_mesh_arrays();
	// Empties the vertex slot of the returned array only. If the mesh handed out its own storage,
	// the next read would find no vertices instead of 24.
	arrays[Mesh::ARRAY_VERTEX] = PackedVector3Array();
	EXPECT_EQ(arrays_of(box).vertices.size(), 24);

	box->set_flip_faces(true);
	const MeshArrays flipped = arrays_of(box);
	// Flipping has to reverse the normals as well as the winding: the first normal turns from +Z
	// to -Z, and the call below passes -1 to expect inward faces.
	EXPECT_TRUE(flipped.normals[0] == Vector3(0, 0, -1));
	EXPECT_EQ(check_outward_faces(flipped, "flipped box", -1.0f), 0) << "flipped faces look inwards";
}

TEST_F(ResourcesTest, SphereMeshLayout) {
	Ref<SphereMesh> sphere;
	sphere.instantiate();
	EXPECT_EQ(sphere->get_radius(), 0.5f);
	EXPECT_EQ(sphere->get_height(), 1.0f);
	EXPECT_EQ(sphere->get_radial_segments(), 64);
	EXPECT_EQ(sphere->get_rings(), 32);
	EXPECT_FALSE(sphere->get_is_hemisphere());
	const MeshArrays def = arrays_of(sphere);
	// Rings come in addition to the two pole rows, and each row repeats its first position at the
	// end so that the texture seam can hold both ends of the u range: 34 * 65 = 2210 vertices.
	EXPECT_EQ(def.vertices.size(), (32 + 2) * (64 + 1));
	// Every cell of the grid takes six indices, including the cells at the poles where one
	// triangle collapses: 6 * 64 * 33 = 12672.
	EXPECT_EQ(def.indices.size(), 6 * 64 * (32 + 1));
	EXPECT_EQ(def.tangents.size(), 4 * def.vertices.size());
	EXPECT_EQ(def.uvs.size(), def.vertices.size());

	// The proportions of the game's small toon spheres.
	sphere->set_radius(0.05f);
	sphere->set_height(0.1f);
	sphere->set_radial_segments(16);
	sphere->set_rings(8);
	const MeshArrays a = arrays_of(sphere);
	ASSERT_EQ(a.vertices.size(), 10 * 17);
	ASSERT_EQ(a.indices.size(), 6 * 16 * 9);
	for (int64_t i = 0; i < a.vertices.size(); i++) {
		EXPECT_NEAR(a.vertices[i].length(), 0.05f, 1e-6f) << "vertex " << i;
		EXPECT_NEAR(a.normals[i].length(), 1.0f, 1e-5f) << "normal " << i;
		// On a sphere around the origin the normal is the position divided by the radius.
		EXPECT_TRUE(a.normals[i].is_equal_approx(a.vertices[i] / 0.05f)) << "normal " << i;
	}
	// Row 0 is the top pole, the last row the bottom one; the seam column starts at +Z.
	EXPECT_NEAR(a.vertices[0].y, 0.05f, 1e-7f);
	EXPECT_NEAR(a.vertices[a.vertices.size() - 1].y, -0.05f, 1e-7f);
	// A row holds 17 vertices, so index 17 starts row 1. Ten rows span 180 degrees in nine steps
	// of 20, which gives this row a radius of 0.05 * sin(20°), about 0.0171.
	EXPECT_NEAR(a.vertices[17].z, 0.05f * std::sin(float(Math_PI) / 9.0f), 1e-7f);
	EXPECT_NEAR(a.vertices[17].x, 0.0f, 1e-7f);
	EXPECT_TRUE(a.uvs[17].is_equal_approx(Vector2(0.0f, 1.0f / 9.0f)));
	// One degenerate triangle per segment at each pole, kept as the engine keeps them.
	EXPECT_EQ(check_outward_faces(a, "sphere"), 2 * 16);
	// The widest ring lies just off the equator (rows at multiples of 20 degrees), so x and z fall short.
	const AABB aabb = sphere->get_aabb();
	EXPECT_NEAR(aabb.position.y, -0.05f, 1e-7f);
	EXPECT_NEAR(aabb.size.y, 0.1f, 1e-7f);
	// The rows nearest the equator lie at 80 and 100 degrees, so the width is 0.1 * sin(80°),
	// about 0.0985. The formula holds exactly because 16 segments are divisible by four, which
	// puts vertices on both the x and the z axis.
	EXPECT_NEAR(aabb.size.x, 0.1f * std::sin(4.0f * float(Math_PI) / 9.0f), 1e-6f);
	EXPECT_NEAR(aabb.position.z, -0.05f * std::sin(4.0f * float(Math_PI) / 9.0f), 1e-6f);

	sphere->set_is_hemisphere(true);
	for (const Vector3 &v : arrays_of(sphere).vertices) {
		EXPECT_GE(v.y, 0.0f);
	}
}

TEST_F(ResourcesTest, ShaderMaterialStoresParametersWithoutShader) {
	Ref<ShaderMaterial> material;
	material.instantiate();
	ASSERT_TRUE(material->get_shader().is_null());

	// With no shader there are no uniform declarations to convert against, so values must keep the
	// type they arrive with: the integer 3 stays an INT.
	material->set_shader_parameter("rim", 0.35f);
	material->set_shader_parameter("albedo", Color(0.8f, 0.6f, 0.3f));
	material->set_shader_parameter("steps", 3);
	const Variant rim = material->get_shader_parameter("rim");
	ASSERT_EQ(rim.get_type(), Variant::FLOAT);
	// 0.35f widened to double is about 0.349999994, not 0.35, so comparing with a plain 0.35
	// literal would fail.
	EXPECT_EQ(double(rim), double(0.35f)) << "the float's own value, widened";
	EXPECT_EQ(material->get_shader_parameter("albedo").get_type(), Variant::COLOR);
	EXPECT_EQ(material->get_shader_parameter("steps").get_type(), Variant::INT);
	EXPECT_EQ(material->get_shader_parameter("never_set").get_type(), Variant::NIL);

	Ref<Shader> shader;
	shader.instantiate();
	// The shader declares a uniform that was never set and none of those that were. Attaching it
	// and taking it away again must still not prune the stored values.
	shader->set_code("shader_type spatial;\nuniform float other;\n");
	material->set_shader(shader);
	material->set_shader(Ref<Shader>());
	EXPECT_EQ(double(material->get_shader_parameter("rim")), double(0.35f)) << "parameters outlive the shader";
	EXPECT_TRUE(Color(material->get_shader_parameter("albedo")) == Color(0.8f, 0.6f, 0.3f));

	material->set_shader_parameter("rim", Variant());
	EXPECT_EQ(material->get_shader_parameter("rim").get_type(), Variant::NIL) << "null removes";
	material->set_shader_parameter("steps", "three");
	EXPECT_EQ(material->get_shader_parameter("steps").get_type(), Variant::STRING) << "a new value replaces the old, type and all";

	// Through the bound methods, as the scene loader and scripts reach them.
	material->call("set_shader_parameter", StringName("glow"), 2.5);
	EXPECT_EQ(double(material->call("get_shader_parameter", StringName("glow"))), 2.5);
}

TEST_F(ResourcesTest, ShaderModeFromShaderType) {
	struct Case {
		const char *code;
		Shader::Mode mode;
	};
	// The rows cover comments, tabs and extra spaces around the declaration, and code without a
	// shader_type, for which the mode falls back to spatial.
	const Case cases[] = {
		{ "shader_type spatial;", Shader::MODE_SPATIAL },
		{ "shader_type canvas_item;\nvoid fragment() {}", Shader::MODE_CANVAS_ITEM },
		{ "// a comment first\n/* and a block */ shader_type  particles ;", Shader::MODE_PARTICLES },
		{ "\tshader_type sky;", Shader::MODE_SKY },
		{ "shader_type fog;", Shader::MODE_FOG },
		{ "", Shader::MODE_SPATIAL },
		{ "uniform float x;", Shader::MODE_SPATIAL },
	};
	Ref<Shader> shader;
	shader.instantiate();
	// One shader object runs through all rows, so the mode must be worked out anew each time: the
	// empty code follows the fog row and must not keep MODE_FOG.
	for (const Case &c : cases) {
		shader->set_code(c.code);
		EXPECT_EQ(shader->get_mode(), c.mode) << c.code;
		EXPECT_EQ(shader->get_code(), String(c.code));
	}
}

TEST_F(ResourcesTest, ImageQuantisesByTruncation) {
	struct Case {
		float value;
		uint8_t byte;
	};
	// 0.5 * 255 = 127.5 is stored as 127 and 0.999 * 255 = 254.7 as 254, where rounding would give
	// 128 and 255. Values outside 0 to 1 are clamped, and NaN becomes 0 rather than an undefined
	// conversion.
	const Case cases[] = {
		{ 0.0f, 0 },
		{ 0.5f, 127 },
		{ 0.999f, 254 },
		{ 1.0f, 255 },
		{ 1.2f, 255 },
		{ -0.3f, 0 },
		{ NAN, 0 },
	};
	for (const Case &c : cases) {
		Ref<Image> image = Image::create(1, 1, false, Image::FORMAT_RGBA8);
		ASSERT_FALSE(image->is_empty());
		image->set_pixel(0, 0, Color(c.value, c.value, c.value, c.value));
		const PackedByteArray data = image->get_data();
		ASSERT_EQ(data.size(), 4);
		for (int i = 0; i < 4; i++) {
			EXPECT_EQ(int(data[i]), int(c.byte)) << "value " << c.value << " channel " << i;
		}
		// Reading divides the stored byte by 255, so the original value does not come back: 0.5
		// returns as 127 / 255, about 0.498.
		EXPECT_EQ(image->get_pixel(0, 0).r, float(c.byte / 255.0)) << "value " << c.value;
	}

	// R8 keeps red; L8 keeps the largest of r, g and b; LA8 adds alpha.
	Ref<Image> red = Image::create(1, 1, false, Image::FORMAT_R8);
	red->set_pixel(0, 0, Color(0.5f, 0.9f, 0.9f));
	EXPECT_EQ(red->get_data()[0], 127);
	// Channels the format does not store read as 0, and a missing alpha reads as 1.
	EXPECT_TRUE(red->get_pixel(0, 0) == Color(float(127 / 255.0), 0, 0, 1));
	Ref<Image> lum = Image::create(1, 1, false, Image::FORMAT_L8);
	lum->set_pixel(0, 0, Color(0.2f, 0.8f, 0.4f));
	// The largest channel is green, and 0.8 * 255 = 204. A weighted luminance or an average would
	// give another byte.
	EXPECT_EQ(lum->get_data()[0], 204);
	const float l = float(204 / 255.0);
	EXPECT_TRUE(lum->get_pixel(0, 0) == Color(l, l, l, 1));
	Ref<Image> la = Image::create(1, 1, false, Image::FORMAT_LA8);
	la->set_pixel(0, 0, Color(0.1f, 0.5f, 0.3f, 0.5f));
	EXPECT_EQ(la->get_data()[0], 127);
	EXPECT_EQ(la->get_data()[1], 127);

	// Outside the image: an error and no change.
	Ref<Image> image = Image::create(2, 2, false, Image::FORMAT_RGBA8);
	standin::begin_capture();
	// x = 2 is one past the last column and y = -1 is above the first row. The image starts out
	// all zero and the colour is white, so a write that landed anywhere inside would leave a
	// non-zero byte.
	image->set_pixel(2, 0, Color(1, 1, 1));
	image->set_pixel(0, -1, Color(1, 1, 1));
	const standin::Captured out = standin::end_capture();
	EXPECT_NE(out.err.find("ERROR:"), std::string::npos);
	for (uint8_t b : image->get_data()) {
		EXPECT_EQ(b, 0);
	}
}

TEST_F(ResourcesTest, ImageSizesAndLimits) {
	Ref<Image> image = Image::create(3, 2, false, Image::FORMAT_RGB8);
	EXPECT_EQ(image->get_width(), 3);
	EXPECT_EQ(image->get_height(), 2);
	EXPECT_EQ(image->get_format(), Image::FORMAT_RGB8);
	// Rows are packed without padding: 3 * 2 pixels * 3 bytes = 18.
	EXPECT_EQ(image->get_data().size(), 18);

	struct Case {
		int32_t width;
		int32_t height;
	};
	// The limits apply per side, 2^24, and to the whole image, 2^28 pixels. The last row has sides
	// far below the side limit, but 16385 * 16384 = 268451840 exceeds 268435456, so only the area
	// check can refuse it.
	const Case refused[] = {
		{ 0, 4 },
		{ 4, -1 },
		{ (1 << 24) + 1, 1 },
		{ 1, (1 << 24) + 1 },
		{ (1 << 14) + 1, 1 << 14 }, // just over 2^28 pixels
	};
	for (const Case &c : refused) {
		standin::begin_capture();
		Ref<Image> bad = Image::create_empty(c.width, c.height, false, Image::FORMAT_L8);
		const standin::Captured out = standin::end_capture();
		// A refused image is a valid but empty object, not a null reference, so callers must test
		// is_empty().
		ASSERT_TRUE(bad.is_valid());
		EXPECT_TRUE(bad->is_empty()) << c.width << " x " << c.height;
		EXPECT_NE(out.err.find("ERROR:"), std::string::npos) << c.width << " x " << c.height;
	}

	standin::begin_capture();
	// 2 * 2 pixels * 4 bytes need 16 bytes; 15 are passed, and the image stays empty instead of
	// being partly filled.
	Ref<Image> short_data = Image::create_from_data(2, 2, false, Image::FORMAT_RGBA8, packed(std::string(15, 'x')));
	const standin::Captured out = standin::end_capture();
	EXPECT_TRUE(short_data->is_empty());
	EXPECT_NE(out.err.find("Expected Image data size"), std::string::npos);

	Ref<Image> exact = Image::create_from_data(2, 1, false, Image::FORMAT_RG8, packed("\x01\x02\x03\x04"));
	ASSERT_FALSE(exact->is_empty());
	// Pixel 1 owns bytes 3 and 4, which fill red and green; blue and alpha take the values used
	// for absent channels.
	EXPECT_TRUE(exact->get_pixel(1, 0) == Color(float(3 / 255.0), float(4 / 255.0), 0, 1));

	// Mipmaps down to 1 x 1, each level the rounded average of the four above it.
	Ref<Image> mipped = Image::create(4, 4, false, Image::FORMAT_L8);
	mipped->fill(Color(0.4f, 0.4f, 0.4f));
	mipped->set_pixel(0, 0, Color(1, 1, 1));
	ASSERT_EQ(mipped->generate_mipmaps(), OK);
	EXPECT_TRUE(mipped->has_mipmaps());
	EXPECT_EQ(mipped->get_mipmap_count(), 2);
	// Levels are stored one after another, largest first: 4 x 4, 2 x 2, 1 x 1. The two mipmaps do
	// not count the base level.
	ASSERT_EQ(mipped->get_data().size(), 16 + 4 + 1);
	EXPECT_EQ(mipped->get_mipmap_offset(1), 16);
	// The white pixel shares its block with three of value 102. Adding 2 before dividing by 4
	// rounds to nearest: 563 / 4 gives 140.
	EXPECT_EQ(mipped->get_data()[16], (255 + 3 * 102 + 2) / 4);
	EXPECT_EQ(mipped->get_data()[17], 102);
}

TEST_F(ResourcesTest, ImageConvertAndResize) {
	// The explicit length of 8 keeps the zero bytes of the red pixel. The first pixel is 30, 60,
	// 90 with alpha 128, the second opaque red.
	Ref<Image> image = Image::create_from_data(2, 1, false, Image::FORMAT_RGBA8, packed(std::string("\x1e\x3c\x5a\x80\xff\x00\x00\xff", 8)));
	// convert works in place, so a copy is converted and the original stays RGBA8 for the float
	// conversion further down.
	Ref<Image> gray = Ref<Image>(image->duplicate());
	gray->convert(Image::FORMAT_L8);
	ASSERT_EQ(gray->get_format(), Image::FORMAT_L8);
	// Conversion and set_pixel reduce colour differently: the average gives 180 / 3 = 60, while
	// set_pixel would store the largest channel, 90.
	EXPECT_EQ(gray->get_data()[0], (30 + 60 + 90) / 3) << "the plain average of r, g and b";
	EXPECT_EQ(gray->get_data()[1], 255 / 3);
	gray->convert(Image::FORMAT_RGBA8);
	EXPECT_EQ(gray->get_data()[3], 255) << "alpha is opaque when the source has none";
	// Byte 1 is the first pixel's green: the grey value 60 is copied into all three colour
	// channels.
	EXPECT_EQ(gray->get_data()[1], 60);

	Ref<Image> floats = Ref<Image>(image->duplicate());
	floats->convert(Image::FORMAT_RGBAF);
	// RGBAF holds four 4-byte floats per pixel, 16 bytes for each of the two pixels.
	EXPECT_EQ(floats->get_data().size(), 2 * 16);
	EXPECT_TRUE(floats->get_pixel(1, 0).is_equal_approx(Color(1, 0, 0, 1)));

	// Bilinear weights come from the pixel centres, in 8-bit fixed point.
	Ref<Image> ramp = Image::create_from_data(2, 1, false, Image::FORMAT_L8, packed(std::string("\x00\xff", 2)));
	ramp->resize(4, 1, Image::INTERPOLATE_BILINEAR);
	ASSERT_EQ(ramp->get_width(), 4);
	// Output centres map back to source positions -0.25, 0.25, 0.75 and 1.25. The outer two clamp
	// to the edge pixels, and the inner two give 63.75 and 191.25, which are cut to 63 and 191.
	const uint8_t up[4] = { 0, 63, 191, 255 };
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(ramp->get_data()[i], up[i]) << "rising ramp " << i;
	}
	Ref<Image> down = Image::create_from_data(2, 1, false, Image::FORMAT_L8, packed(std::string("\xff\x00", 2)));
	down->resize(4, 1, Image::INTERPOLATE_BILINEAR);
	// The mirror image of the rising ramp. Running both directions shows that the blend also holds
	// when the difference between neighbours is negative.
	const uint8_t falling[4] = { 255, 191, 63, 0 };
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(down->get_data()[i], falling[i]) << "falling ramp " << i;
	}

	Ref<Image> blocks = Image::create_from_data(2, 2, false, Image::FORMAT_L8, packed("\x01\x02\x03\x04"));
	blocks->resize(4, 4, Image::INTERPOLATE_NEAREST);
	// Each source pixel becomes a 2 x 2 block, so every row of the result appears twice.
	const uint8_t nearest[16] = { 1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4 };
	for (int i = 0; i < 16; i++) {
		EXPECT_EQ(blocks->get_data()[i], nearest[i]) << "nearest " << i;
	}
}

TEST_F(ResourcesTest, ImageTextureKeepsItsOwnCopy) {
	standin::begin_capture();
	// Unlike a refused Image, a texture that cannot be made comes back as a null reference, both
	// for a null image and for one without pixels.
	const Ref<ImageTexture> from_null = ImageTexture::create_from_image(Ref<Image>());
	const Ref<ImageTexture> from_empty = ImageTexture::create_from_image(Image::create_empty(0, 0, false, Image::FORMAT_RGBA8));
	const standin::Captured out = standin::end_capture();
	EXPECT_TRUE(from_null.is_null());
	EXPECT_TRUE(from_empty.is_null());
	EXPECT_NE(out.err.find("Invalid image"), std::string::npos);

	Ref<Image> image = Image::create(3, 2, false, Image::FORMAT_RGBA8);
	image->fill(Color(0, 0.5f, 1, 1));
	Ref<ImageTexture> texture = ImageTexture::create_from_image(image);
	ASSERT_TRUE(texture.is_valid());
	EXPECT_EQ(texture->get_width(), 3);
	EXPECT_EQ(texture->get_height(), 2);
	EXPECT_TRUE(texture->get_size() == Vector2(3, 2));
	EXPECT_EQ(texture->get_format(), Image::FORMAT_RGBA8);

	image->set_pixel(0, 0, Color(1, 0, 0, 1));
	Ref<Image> read = texture->get_image();
	ASSERT_TRUE(read.is_valid());
	EXPECT_NE(read.ptr(), image.ptr());
	// The fill put 0 into red and the later edit put 255 there, so byte 0 tells whether the
	// texture shares storage with the image.
	EXPECT_EQ(read->get_data()[0], 0) << "changing the source image afterwards leaves the texture alone";
	read->set_pixel(1, 1, Color(1, 1, 1, 1));
	// Pixel (1,1) in a row of three is number 1 * 3 + 1 = 4, and at four bytes each its red is
	// byte 16.
	EXPECT_EQ(texture->get_image()->get_data()[4 * 4], 0) << "nor does changing an image read from it";

	texture->update(image);
	// The source still carries the red pixel set after the texture was created; update is what
	// brings it across.
	EXPECT_EQ(texture->get_image()->get_data()[0], 255);
	standin::begin_capture();
	// One image differs in size and the other in format. An update must match both, and the checks
	// below show that the texture keeps its old ones.
	texture->update(Image::create(4, 2, false, Image::FORMAT_RGBA8));
	texture->update(Image::create(3, 2, false, Image::FORMAT_RGB8));
	const standin::Captured mismatch = standin::end_capture();
	EXPECT_NE(mismatch.err.find("must match"), std::string::npos);
	EXPECT_EQ(texture->get_width(), 3);
	EXPECT_EQ(texture->get_image()->get_format(), Image::FORMAT_RGBA8);
}

TEST_F(ResourcesTest, LoaderReusesWhileReferenced) {
	write_file("shaders/toon.gdshader", "shader_type canvas_item;\n");
	// This reference is held to the end of the test. The cache does not keep resources alive, so
	// the pointer comparisons below depend on it.
	Ref<Shader> first = loader()->load("res://shaders/toon.gdshader");
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(first->get_mode(), Shader::MODE_CANVAS_ITEM);
	EXPECT_EQ(first->get_code(), String("shader_type canvas_item;\n"));
	EXPECT_EQ(first->get_path(), String("res://shaders/toon.gdshader"));

	const Ref<Resource> again = loader()->load("res://shaders/toon.gdshader", "", ResourceLoader::CACHE_MODE_REUSE);
	EXPECT_EQ(again.ptr(), first.ptr());
	const Ref<Resource> spelled = loader()->load("res://shaders/../shaders/./toon.gdshader");
	EXPECT_EQ(spelled.ptr(), first.ptr()) << "the path is normalised before the cache is asked";
	const Ref<Resource> absolute = loader()->load(String::utf8((_dir / "shaders/toon.gdshader").string().c_str()));
	EXPECT_EQ(absolute.ptr(), first.ptr()) << "an absolute path inside the project is the res:// path";
	EXPECT_TRUE(loader()->has_cached("res://shaders/toon.gdshader"));

	const Ref<Resource> ignored = loader()->load("res://shaders/toon.gdshader", "", ResourceLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(ignored.is_valid());
	EXPECT_NE(ignored.ptr(), first.ptr());
	// Asking again in the default mode shows that the separately loaded object did not take over
	// the cache entry.
	EXPECT_EQ(loader()->load("res://shaders/toon.gdshader").ptr(), first.ptr()) << "an ignored load leaves the cache alone";

	// Replacing refreshes the cached object in place.
	write_file("shaders/toon.gdshader", "shader_type sky;\n");
	const Ref<Resource> replaced = loader()->load("res://shaders/toon.gdshader", "", ResourceLoader::CACHE_MODE_REPLACE);
	EXPECT_EQ(replaced.ptr(), first.ptr());
	// The pointer is unchanged and the mode is new, so everyone already holding the shader sees
	// the edited file without loading again.
	EXPECT_EQ(first->get_mode(), Shader::MODE_SKY);
}

TEST_F(ResourcesTest, LoaderForgetsFreedResources) {
	write_file("a.gdshader", "shader_type spatial;\n");
	// Only the id leaves the block below. Its closing brace drops the last reference, and the id
	// can then be looked up without keeping the object alive.
	uint64_t id = 0;
	{
		Ref<Resource> loaded = loader()->load("res://a.gdshader");
		ASSERT_TRUE(loaded.is_valid());
		id = loaded->get_instance_id();
		EXPECT_TRUE(loader()->has_cached("res://a.gdshader"));
	}
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr) << "the cache holds no reference";
	EXPECT_FALSE(loader()->has_cached("res://a.gdshader"));
	const Ref<Resource> reloaded = loader()->load("res://a.gdshader");
	ASSERT_TRUE(reloaded.is_valid());
	// A new id shows that the file was read into a new object rather than the old one being found
	// again.
	EXPECT_NE(reloaded->get_instance_id(), id);
}

TEST_F(ResourcesTest, LoaderPathsAndTakingOver) {
	write_file("音/踩雪声.gdshader", "shader_type fog;");
	// String::utf8 decodes the name the same way write_file encodes it, so both sides refer to the
	// same file.
	Ref<Shader> unicode = loader()->load(String::utf8("res://音/踩雪声.gdshader"));
	ASSERT_TRUE(unicode.is_valid());
	EXPECT_EQ(unicode->get_mode(), Shader::MODE_FOG);

	write_file("Case.gdshader", "shader_type sky;");
	standin::begin_capture();
	EXPECT_TRUE(loader()->load("res://case.gdshader").is_null()) << "paths are case-sensitive";
	standin::end_capture();

	// A resource made in code can claim a path: set_path refuses a taken one, take_over_path does not.
	write_file("b.gdshader", "shader_type spatial;");
	// The loaded shader has to stay referenced here, otherwise its path would be free and set_path
	// would have nothing to refuse.
	const Ref<Resource> loaded = loader()->load("res://b.gdshader");
	Ref<Shader> made;
	made.instantiate();
	standin::begin_capture();
	made->set_path("res://b.gdshader");
	const standin::Captured refused = standin::end_capture();
	EXPECT_NE(refused.err.find("Another resource is loaded from path"), std::string::npos);
	EXPECT_EQ(made->get_path(), String());
	made->take_over_path("res://b.gdshader");
	EXPECT_EQ(made->get_path(), String("res://b.gdshader"));
	// Taking over moves the path: the former owner loses it and becomes pathless, and later loads
	// return the object made in code instead of reading the file.
	EXPECT_EQ(loaded->get_path(), String());
	EXPECT_EQ(loader()->load("res://b.gdshader").ptr(), made.ptr());
}

TEST_F(ResourcesTest, LoaderFailuresAndExists) {
	write_file("present.gdshader", "shader_type spatial;");
	write_file("notes.txt", "not a resource");

	// The capture spans all five queries, because exists must answer without printing anything,
	// even for a missing file or a wrong type. The type is matched through inheritance, so a
	// shader passes as "Resource" but not as "AudioStream".
	standin::begin_capture();
	EXPECT_TRUE(loader()->exists("res://present.gdshader"));
	EXPECT_FALSE(loader()->exists("res://missing.gdshader"));
	EXPECT_FALSE(loader()->exists("res://notes.txt")) << "no loader knows the extension";
	EXPECT_FALSE(loader()->exists("res://present.gdshader", "AudioStream"));
	EXPECT_TRUE(loader()->exists("res://present.gdshader", "Resource"));
	const standin::Captured quiet = standin::end_capture();
	EXPECT_EQ(quiet.err, "");
	EXPECT_EQ(quiet.out, "");

	standin::begin_capture();
	const Ref<Resource> missing = loader()->load("res://missing.gdshader");
	const standin::Captured missing_out = standin::end_capture();
	EXPECT_TRUE(missing.is_null());
	EXPECT_NE(missing_out.err.find("ERROR: Resource file not found: res://missing.gdshader"), std::string::npos) << missing_out.err;

	standin::begin_capture();
	EXPECT_TRUE(loader()->load("res://notes.txt").is_null());
	// The file exists and has a known extension, but the requested type rules it out. The message
	// names that type, which separates this from an unknown extension.
	EXPECT_TRUE(loader()->load("res://present.gdshader", "AudioStream").is_null());
	const standin::Captured unknown = standin::end_capture();
	EXPECT_NE(unknown.err.find("No loader found for resource: res://notes.txt"), std::string::npos) << unknown.err;
	EXPECT_NE(unknown.err.find("(expected type: AudioStream)"), std::string::npos) << unknown.err;
}

TEST_F(ResourcesTest, WavFilesLoad) {
	// The values include both ends of the 16-bit range and negative numbers, so a slip in sign or
	// byte order would show.
	const std::vector<int16_t> samples = { 0, 1000, -1000, 32767, -32768, 5 };
	write_file("mono.wav", wav_file(1, 22050, 16, samples16(samples)));
	Ref<AudioStreamWAV> mono = loader()->load("res://mono.wav");
	ASSERT_TRUE(mono.is_valid());
	EXPECT_EQ(mono->get_format(), AudioStreamWAV::FORMAT_16_BITS);
	EXPECT_EQ(mono->get_mix_rate(), 22050);
	EXPECT_FALSE(mono->is_stereo());
	EXPECT_TRUE(mono->get_data() == packed(samples16(samples)));
	EXPECT_EQ(mono->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	// 12 bytes of mono 16-bit data make 6 frames.
	EXPECT_DOUBLE_EQ(mono->get_length(), 6.0 / 22050.0);

	// 8-bit samples are unsigned in the file and signed in the stream; a trailing half frame is dropped.
	write_file("stereo8.wav", wav_file(2, 8000, 8, std::string("\x80\x00\xff\x81\x7f", 5)));
	Ref<AudioStreamWAV> stereo = loader()->load("res://stereo8.wav");
	ASSERT_TRUE(stereo.is_valid());
	EXPECT_EQ(stereo->get_format(), AudioStreamWAV::FORMAT_8_BITS);
	EXPECT_TRUE(stereo->is_stereo());
	EXPECT_TRUE(stereo->get_data() == packed(std::string("\x00\x80\x7f\x01", 4)));
	EXPECT_DOUBLE_EQ(stereo->get_length(), 2.0 / 8000.0);

	struct LoopCase {
		uint32_t type;
		AudioStreamWAV::LoopMode mode;
	};
	// The file numbers its loop types 0, 1, 2, while LOOP_BACKWARD has the value 3, so the types
	// must be translated and not copied.
	const LoopCase loops[] = {
		{ 0, AudioStreamWAV::LOOP_FORWARD },
		{ 1, AudioStreamWAV::LOOP_PINGPONG },
		{ 2, AudioStreamWAV::LOOP_BACKWARD },
	};
	for (const LoopCase &c : loops) {
		const std::string name = "loop" + std::to_string(c.type) + ".wav";
		// The sampler chunk comes before the data, so the loop is read before the number of frames
		// is known. Frames 1 to 5 fit the six samples.
		write_file(name, wav_file(1, 44100, 16, samples16(samples), smpl_chunk(c.type, 1, 5)));
		Ref<AudioStreamWAV> looped = loader()->load(String("res://") + name.c_str());
		ASSERT_TRUE(looped.is_valid()) << name;
		EXPECT_EQ(looped->get_loop_mode(), c.mode) << name;
		EXPECT_EQ(looped->get_loop_begin(), 1) << name;
		EXPECT_EQ(looped->get_loop_end(), 5) << name;
	}
	// The end frame 600 lies far past the six samples. The file still loads; only the loop is
	// dropped.
	write_file("loop_past_end.wav", wav_file(1, 44100, 16, samples16(samples), smpl_chunk(0, 2, 600)));
	Ref<AudioStreamWAV> unlooped = loader()->load("res://loop_past_end.wav");
	ASSERT_TRUE(unlooped.is_valid());
	EXPECT_EQ(unlooped->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED) << "a loop beyond the samples is ignored";

	// Upper-case extensions load too.
	write_file("LOUD.WAV", wav_file(1, 44100, 16, samples16(samples)));
	EXPECT_TRUE(loader()->load("res://LOUD.WAV").is_valid());
}

TEST_F(ResourcesTest, MalformedWavFilesGiveNull) {
	const std::string pcm = samples16({ 1, 2, 3, 4 });
	std::string beyond = wav_file(1, 44100, 16, pcm);
	// The file ends with a 4-byte data size and 8 sample bytes, so this index hits the lowest byte
	// of the size and turns 8 into 64.
	beyond[beyond.size() - pcm.size() - 4] = char(0x40); // data chunk size 64 with 8 bytes present
	std::string huge = wav_file(1, 44100, 16, pcm);
	for (int i = 1; i <= 4; i++) {
		// Steps back over all four size bytes and makes the size 0xFFFFFFFF. Adding an offset to
		// that in 32 bits would wrap round to a small number and could pass a careless bounds
		// check.
		huge[huge.size() - pcm.size() - i] = char(0xFF);
	}
	std::string not_wave = riff(chunk("fmt ", fmt_body(1, 1, 44100, 16)) + chunk("data", pcm));
	// Byte 8 is where the form type sits, after "RIFF" and its size. The rest of the file stays
	// well formed, so the rejection must come from this word.
	not_wave.replace(8, 4, "AVI ");
	struct Case {
		const char *what;
		std::string bytes;
	};
	const Case cases[] = {
		{ "empty file", "" },
		{ "truncated header", "RIFF\x10\x00" },
		{ "not a RIFF file", "this is not a RIFF file at all" },
		{ "RIFF but not WAVE", not_wave },
		{ "format chunk too short", riff(chunk("fmt ", std::string(10, '\x01')) + chunk("data", pcm)) },
		{ "chunk size beyond the file", beyond },
		{ "chunk size near 4 GiB", huge },
		{ "data before format", riff(chunk("data", pcm) + chunk("fmt ", fmt_body(1, 1, 44100, 16))) },
		{ "no data chunk", riff(chunk("fmt ", fmt_body(1, 1, 44100, 16))) },
		{ "IEEE float samples", riff(chunk("fmt ", fmt_body(3, 1, 44100, 32)) + chunk("data", pcm)) },
		{ "IMA ADPCM", riff(chunk("fmt ", fmt_body(0x11, 1, 44100, 4)) + chunk("data", pcm)) },
		{ "24-bit", riff(chunk("fmt ", fmt_body(1, 1, 44100, 24)) + chunk("data", pcm + "\x00\x00\x00\x00")) },
		{ "three channels", riff(chunk("fmt ", fmt_body(1, 3, 44100, 16)) + chunk("data", pcm + "\x00\x00")) },
		{ "sample rate 0", riff(chunk("fmt ", fmt_body(1, 1, 0, 16)) + chunk("data", pcm)) },
	};
	for (const Case &c : cases) {
		write_file("bad.wav", c.bytes);
		// The rows share one file name, so the cache is emptied each time to make every load read
		// the new bytes.
		standin::reset_resource_cache();
		standin::begin_capture();
		const Ref<Resource> loaded = loader()->load("res://bad.wav");
		const standin::Captured out = standin::end_capture();
		EXPECT_TRUE(loaded.is_null()) << c.what;
		EXPECT_NE(out.err.find("Failed loading resource: res://bad.wav"), std::string::npos) << c.what << ": " << out.err;
	}

	// Every prefix of a good file is broken somewhere, and none may be read past its end.
	const std::string good = wav_file(2, 44100, 16, samples16({ 1, -1, 2, -2, 3, -3 }), smpl_chunk(0, 0, 2));
	// The whole file has 12 + 24 + 68 + 20 = 124 bytes, so this tries lengths 0 to 123. Even the
	// longest fails, because the data chunk then announces 12 bytes and only 11 are there.
	for (size_t length = 0; length < good.size(); length++) {
		write_file("prefix.wav", good.substr(0, length));
		standin::reset_resource_cache();
		standin::begin_capture();
		const Ref<Resource> loaded = loader()->load("res://prefix.wav");
		standin::end_capture();
		EXPECT_TRUE(loaded.is_null()) << "prefix of " << length << " bytes";
	}
	// Loading the complete file under the same name shows that the refusals above came from the
	// truncation and not from the contents.
	write_file("prefix.wav", good);
	standin::reset_resource_cache();
	EXPECT_TRUE(loader()->load("res://prefix.wav").is_valid());
}

TEST_F(ResourcesTest, WavRoundTripThroughSaveToWav) {
	Ref<AudioStreamWAV> stream;
	stream.instantiate();
	stream->set_format(AudioStreamWAV::FORMAT_16_BITS);
	stream->set_stereo(true);
	stream->set_mix_rate(32000);
	// Six values in stereo are three frames, which gives the length checked at the end.
	const PackedByteArray data = packed(samples16({ 100, -100, 2000, -2000, 0, 7 }));
	stream->set_data(data);
	ASSERT_EQ(stream->save_to_wav("res://saved"), OK);
	ASSERT_TRUE(std::filesystem::exists(_dir / "saved.wav")) << "the extension is added";

	Ref<AudioStreamWAV> loaded = loader()->load("res://saved.wav");
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_TRUE(loaded->get_data() == data);
	EXPECT_TRUE(loaded->is_stereo());
	EXPECT_EQ(loaded->get_mix_rate(), 32000);
	EXPECT_DOUBLE_EQ(loaded->get_length(), 3.0 / 32000.0);
}

// Length is whole frames divided by the mix rate. The checks before the table fix the defaults,
// including a length of 0 for a stream without data.
TEST_F(ResourcesTest, AudioStreamWavLength) {
	Ref<AudioStreamWAV> stream;
	stream.instantiate();
	EXPECT_EQ(stream->get_format(), AudioStreamWAV::FORMAT_8_BITS);
	EXPECT_EQ(stream->get_mix_rate(), 44100);
	EXPECT_FALSE(stream->is_stereo());
	EXPECT_EQ(stream->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	EXPECT_EQ(stream->get_loop_begin(), 0);
	EXPECT_EQ(stream->get_loop_end(), 0);
	EXPECT_EQ(stream->get_length(), 0.0);

	struct Case {
		AudioStreamWAV::Format format;
		bool stereo;
		int32_t rate;
		int64_t bytes;
		double seconds;
	};
	// A frame takes 1, 2 or 4 bytes depending on width and channels. In the fifth row 33075 bytes
	// hold 16537 whole frames and the odd byte is ignored. IMA ADPCM packs two samples into a
	// byte, so 100 bytes are 200 samples, one second at 200 Hz.
	const Case cases[] = {
		{ AudioStreamWAV::FORMAT_8_BITS, false, 44100, 44100, 1.0 },
		{ AudioStreamWAV::FORMAT_8_BITS, true, 44100, 44100, 0.5 },
		{ AudioStreamWAV::FORMAT_16_BITS, false, 22050, 22050, 0.5 },
		{ AudioStreamWAV::FORMAT_16_BITS, true, 22050, 88200, 1.0 },
		{ AudioStreamWAV::FORMAT_16_BITS, false, 22050, 33075, 16537.0 / 22050.0 },
		{ AudioStreamWAV::FORMAT_IMA_ADPCM, false, 200, 100, 1.0 },
	};
	for (const Case &c : cases) {
		stream->set_format(c.format);
		stream->set_stereo(c.stereo);
		stream->set_mix_rate(c.rate);
		PackedByteArray data;
		data.resize(c.bytes);
		stream->set_data(data);
		EXPECT_DOUBLE_EQ(stream->get_length(), c.seconds) << c.format << " " << c.stereo << " " << c.bytes;
	}

	standin::begin_capture();
	stream->set_mix_rate(0);
	standin::end_capture();
	// 200 is the rate left by the last row. Keeping it also keeps a zero divisor out of the length
	// calculation.
	EXPECT_EQ(stream->get_mix_rate(), 200) << "a zero rate is refused";
}

TEST_F(ResourcesTest, Mp3LengthFromFrameHeaders) {
	Ref<AudioStreamMP3> mp3;
	mp3.instantiate();
	EXPECT_FALSE(mp3->has_loop());
	EXPECT_EQ(mp3->get_loop_offset(), 0.0);

	// An ID3 tag in front, a cut-off frame and an ID3v1 tag behind.
	std::string id3 = std::string("ID3\x03\x00\x00\x00\x00\x00\x14", 10) + std::string(20, 'T');
	const std::string bytes = id3 + mp3_frames(10) + mp3_frames(1).substr(0, 200) + "TAG" + std::string(125, ' ');
	mp3->set_data(packed(bytes));
	EXPECT_EQ(mp3->get_data().size(), int64_t(bytes.size()));
	// Only the ten complete frames count: 11520 samples, about 0.261 seconds. The 200-byte piece
	// adds nothing, and neither do the tags, though all of them stay in the stored data.
	EXPECT_DOUBLE_EQ(mp3->get_length(), 10 * 1152 / 44100.0);

	Ref<AudioStreamMP3> junk;
	junk.instantiate();
	standin::begin_capture();
	junk->set_data(packed("no frames in here, just text"));
	const standin::Captured out = standin::end_capture();
	// Data without a single frame is not kept, so the stream stays empty and its length is 0
	// rather than an estimate.
	EXPECT_TRUE(junk->get_data().is_empty());
	EXPECT_EQ(junk->get_length(), 0.0);
	EXPECT_NE(out.err.find("ERROR:"), std::string::npos);

	write_file("music/loop.mp3", mp3_frames(3));
	// Three bytes that look like the start of a tag but hold no frame, so loading fails instead of
	// giving a silent stream.
	write_file("music/broken.mp3", "ID3");
	Ref<AudioStreamMP3> loaded = loader()->load("res://music/loop.mp3");
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_TRUE(loaded->get_data() == packed(mp3_frames(3)));
	EXPECT_DOUBLE_EQ(loaded->get_length(), 3 * 1152 / 44100.0);
	standin::begin_capture();
	EXPECT_TRUE(loader()->load("res://music/broken.mp3").is_null());
	standin::end_capture();
}

TEST_F(ResourcesTest, FontFilesKeepTheirBytes) {
	// The text after the first four bytes is no real font table. The file loads all the same, so
	// the bytes are carried as they are and not parsed at this point.
	write_file("fonts/main.ttf", std::string("\x00\x01\x00\x00rest", 8));
	Ref<FontFile> font = loader()->load("res://fonts/main.ttf");
	ASSERT_TRUE(font.is_valid());
	EXPECT_TRUE(font->get_data() == packed(std::string("\x00\x01\x00\x00rest", 8)));
	write_file("fonts/other.otf", "OTTO");
	EXPECT_TRUE(Ref<FontFile>(loader()->load("res://fonts/other.otf")).is_valid());
}

TEST_F(ResourcesTest, DuplicateIsShallowUnlessAsked) {
	Ref<Shader> shader;
	shader.instantiate();
	shader->set_code("shader_type spatial;");
	Ref<ShaderMaterial> material;
	material.instantiate();
	material->set_shader(shader);
	material->set_shader_parameter("rim", 0.35f);
	material->set_render_priority(3);
	Ref<BoxMesh> box;
	box.instantiate();
	box->set_size(Vector3(1, 2, 3));
	box->set_subdivide_depth(2);
	box->set_material(material);
	box->set_name("crate");

	const Ref<BoxMesh> shallow = box->duplicate();
	ASSERT_TRUE(shallow.is_valid());
	EXPECT_NE(shallow.ptr(), box.ptr());
	EXPECT_TRUE(shallow->get_size() == Vector3(1, 2, 3));
	EXPECT_EQ(shallow->get_subdivide_depth(), 2);
	EXPECT_EQ(shallow->get_name(), String("crate"));
	EXPECT_EQ(shallow->get_material().ptr(), material.ptr()) << "sub-resources are shared";
	EXPECT_EQ(arrays_of(shallow).vertices.size(), arrays_of(box).vertices.size());

	// The deep copy goes down the whole chain: the box gets its own material and that material its
	// own shader, with parameters, priority and code carried over.
	const Ref<BoxMesh> deep = box->duplicate(true);
	ASSERT_TRUE(deep.is_valid());
	const Ref<ShaderMaterial> deep_material = deep->get_material();
	ASSERT_TRUE(deep_material.is_valid());
	EXPECT_NE(deep_material.ptr(), material.ptr()) << "sub-resources are copied";
	EXPECT_EQ(double(deep_material->get_shader_parameter("rim")), double(0.35f));
	EXPECT_EQ(deep_material->get_render_priority(), 3);
	ASSERT_TRUE(deep_material->get_shader().is_valid());
	EXPECT_NE(deep_material->get_shader().ptr(), shader.ptr());
	EXPECT_EQ(deep_material->get_shader()->get_code(), String("shader_type spatial;"));

	// Changing the copies and then reading the originals shows that no storage is shared, which
	// comparing pointers alone would not prove.
	deep_material->set_shader_parameter("rim", 0.9f);
	deep->set_size(Vector3(5, 5, 5));
	EXPECT_EQ(double(material->get_shader_parameter("rim")), double(0.35f));
	EXPECT_TRUE(box->get_size() == Vector3(1, 2, 3));

	// A duplicate has no path: it is a new resource.
	write_file("s.gdshader", "shader_type sky;");
	const Ref<Resource> loaded = loader()->load("res://s.gdshader");
	const Ref<Shader> copy = loaded->duplicate();
	EXPECT_EQ(copy->get_path(), String());
	// The mode is derived from the code, so this shows that the code came along although the path
	// did not.
	EXPECT_EQ(copy->get_mode(), Shader::MODE_SKY);
}

TEST_F(ResourcesTest, ClassesAsTheBindingLayerSeesThem) {
	EXPECT_TRUE(ClassDB::can_instantiate("BoxMesh"));
	EXPECT_TRUE(ClassDB::can_instantiate("ShaderMaterial"));
	// Mesh, PrimitiveMesh and Texture2D are abstract bases: known to the class database, but not
	// to be created by name.
	EXPECT_FALSE(ClassDB::can_instantiate("Mesh"));
	EXPECT_FALSE(ClassDB::can_instantiate("PrimitiveMesh"));
	EXPECT_FALSE(ClassDB::can_instantiate("Texture2D"));
	EXPECT_TRUE(ClassDB::is_parent_class("SphereMesh", "Resource"));
	EXPECT_TRUE(ClassDB::is_parent_class("ImageTexture", "Texture2D"));
	EXPECT_TRUE(ClassDB::is_parent_class("AudioStreamWAV", "AudioStream"));
	EXPECT_TRUE(ClassDB::is_parent_class("FontFile", "Font"));

	struct Constant {
		const char *class_name;
		const char *name;
		int64_t value;
	};
	// These numbers are part of the engine's public interface. Code that works with the plain
	// integers would go wrong silently if an enumerator moved.
	const Constant constants[] = {
		{ "Mesh", "ARRAY_INDEX", 12 },
		{ "Mesh", "ARRAY_MAX", 13 },
		{ "Mesh", "PRIMITIVE_TRIANGLES", 3 },
		{ "Image", "FORMAT_RGBA8", 5 },
		{ "Image", "FORMAT_RGBAF", 11 },
		{ "Image", "FORMAT_MAX", 39 },
		{ "Shader", "MODE_FOG", 4 },
		{ "AudioStreamWAV", "FORMAT_QOA", 3 },
		{ "AudioStreamWAV", "LOOP_BACKWARD", 3 },
		{ "ResourceLoader", "CACHE_MODE_REPLACE_DEEP", 4 },
	};
	for (const Constant &c : constants) {
		// Starts as false so that the lookup itself has to report success; the value alone would
		// not show whether the name was known.
		bool valid = false;
		EXPECT_EQ(ClassDB::get_integer_constant(c.class_name, c.name, &valid), c.value) << c.class_name << "." << c.name;
		EXPECT_TRUE(valid) << c.class_name << "." << c.name;
	}

	// Properties by name reach the same state as the typed calls.
	Ref<SphereMesh> sphere;
	sphere.instantiate();
	sphere->set("radius", 2.0);
	sphere->set("rings", 4);
	EXPECT_EQ(sphere->get_radius(), 2.0f);
	EXPECT_EQ(int64_t(sphere->get("rings")), 4);
	Ref<Resource> as_resource = sphere;
	// Setting through the base class reference must reach the same object, and the property
	// "resource_name" is the one behind get_name.
	as_resource->set("resource_name", "ball");
	EXPECT_EQ(sphere->get_name(), String("ball"));
	// The array has a slot for each kind of mesh data, filled or not, so its size is ARRAY_MAX,
	// 13, and not the number of kinds in use.
	EXPECT_EQ(Array(sphere->call("get_mesh_arrays")).size(), Mesh::ARRAY_MAX);
}

TEST(ResourcePaths, VirtualPathsMapToTheRoots) {
	// No fixture is involved, so the expected paths are built from whatever root is in force.
	const std::string res = standin::get_res_root();
	const std::string previous_user = standin::get_user_root();
	// The root is given with a trailing slash, and the expected results contain a single one, so
	// joining must not double it.
	standin::set_user_root("/tmp/standin_paths_user/");
	struct Case {
		const char *path;
		std::string absolute;
	};
	const Case cases[] = {
		{ "res://", res },
		{ "res://a/b.txt", res + "/a/b.txt" },
		{ "res://a/../b.txt", res + "/b.txt" },
		{ "res://../../escape.txt", res + "/escape.txt" },
		{ "res://a//./c/", res + "/a/c" },
		{ "user://settings.cfg", "/tmp/standin_paths_user/settings.cfg" },
		{ "user://x/../y.cfg", "/tmp/standin_paths_user/y.cfg" },
		{ "/etc/../var/log", "/var/log" },
		{ "res://Upper.TXT", res + "/Upper.TXT" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(standin::globalize_path(c.path), c.absolute) << c.path;
	}
	EXPECT_EQ(standin::localize_path(res + "/assets/toon.gdshader"), String("res://assets/toon.gdshader"));
	EXPECT_EQ(standin::localize_path(res), String("res://"));
	// With a root of /tmp/r, the path /tmp/rx/file begins with the same characters but lies
	// outside, so the match must end at a separator.
	EXPECT_EQ(standin::localize_path(res + "x/file"), String::utf8((res + "x/file").c_str())) << "a sibling folder with the same prefix is not inside";
	EXPECT_EQ(standin::localize_path("/var/../tmp/file"), String("/tmp/file"));
	// The user root belongs to the whole process. The checks above are all EXPECTs, so a failed
	// one does not end the test before this line restores it.
	standin::set_user_root(previous_user);
}
