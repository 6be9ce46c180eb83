// One number for the whole scattered world. Every draw of the scatter continues a shared sequence, so a
// changed draw or test anywhere moves everything after it; this catches such a change even where no
// rule is broken. When the world changes on purpose, check it against the rules and record the new value.

#include "interactables/berry_bush.h"
#include "scatter_test_support.h"
#include "test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/cylinder_shape3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/sphere_shape3d.hpp>
#include <godot_cpp/classes/static_body3d.hpp>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

using namespace godot;

namespace {

// Must equal the digest computed below bit for bit. The failure message prints the new value in
// the same form, ready to be recorded here.
constexpr uint64_t RECORDED_WORLD_DIGEST = 0xf6bbee346667135dull;

// FNV-1a over raw bytes; floats go in by their bit patterns.
class Fnv1a {
	// The standard 64-bit offset basis. The state is unsigned, so the multiplication below wraps
	// modulo 2^64 by definition.
	uint64_t _hash = 14695981039346656037ull;

public:
	void bytes(const void *p_data, size_t p_size) {
		const unsigned char *data = static_cast<const unsigned char *>(p_data);
		for (size_t i = 0; i < p_size; i++) {
			// Mixing the byte in before multiplying is what makes this the 1a variant; swapping
			// the two steps would change every digest.
			_hash ^= data[i];
			_hash *= 1099511628211ull;
		}
	}
	// Feeds the bytes in the machine's own order, so a digest can be compared only between
	// machines of the same endianness.
	void u32(uint32_t p_value) { bytes(&p_value, sizeof(p_value)); }
	// Works on the exact bits: a change in the last digit counts, and 0.0 and -0.0 hash
	// differently although they compare equal.
	void f32(float p_value) {
		uint32_t bits = 0;
		std::memcpy(&bits, &p_value, sizeof(bits));
		u32(bits);
	}
	void text(const std::string &p_text) {
		// The length goes in first, so that "ab" followed by "c" cannot give the same bytes as "a"
		// followed by "bc".
		u32(uint32_t(p_text.size()));
		bytes(p_text.data(), p_text.size());
	}
	void vector(const Vector3 &p_v) {
		f32(p_v.x);
		f32(p_v.y);
		f32(p_v.z);
	}
	void transform(const Transform3D &p_t) {
		for (int row = 0; row < 3; row++) {
			vector(p_t.basis.rows[row]);
		}
		vector(p_t.origin);
	}
	uint64_t value() const { return _hash; }
};

// The digest alone shows that something changed; the counts beside it help to tell which kind of
// content did. The child count is not part of the digest.
struct WorldSummary {
	uint64_t digest = 0;
	int layers = 0;
	int64_t instances = 0;
	int bodies = 0;
	int berry_bushes = 0;
	int32_t children = 0;
};

// A body the scatter made: every shape of it is a cylinder or a sphere (the terrain's own collision is not).
bool hash_scattered_body(Fnv1a &r_hash, StaticBody3D *p_body) {
	// The shapes are hashed apart, so that a body turned down halfway leaves the world's hash
	// untouched.
	Fnv1a shapes;
	int count = 0;
	for (int32_t i = 0; i < p_body->get_child_count(); i++) {
		CollisionShape3D *node = Object::cast_to<CollisionShape3D>(p_body->get_child(i));
		if (!node) {
			continue;
		}
		Ref<Shape3D> shape = node->get_shape();
		Ref<CylinderShape3D> cylinder = shape;
		Ref<SphereShape3D> sphere = shape;
		if (cylinder.is_valid()) {
			// A letter goes ahead of the numbers, so that a cylinder and a sphere cannot be
			// confused when their values run on.
			shapes.u32('C');
			shapes.f32(cylinder->get_radius());
			shapes.f32(cylinder->get_height());
		} else if (sphere.is_valid()) {
			shapes.u32('S');
			shapes.f32(sphere->get_radius());
		} else {
			return false;
		}
		count++;
	}
	// A body without collision shapes is not counted as scattered either.
	if (count == 0) {
		return false;
	}
	r_hash.u32('B');
	r_hash.transform(p_body->get_transform());
	r_hash.u32(uint32_t(count));
	const uint64_t shape_hash = shapes.value();
	r_hash.bytes(&shape_hash, sizeof(shape_hash));
	return true;
}

// Takes the children in their order, so moving a node changes the digest even if its content is
// the same. The terrain's own name does not go in, which lets two terrains with different names
// agree.
WorldSummary summarise_world(TerrainBuilder *p_terrain) {
	WorldSummary summary;
	Fnv1a hash;
	summary.children = p_terrain->get_child_count();
	for (int32_t i = 0; i < p_terrain->get_child_count(); i++) {
		Node *child = p_terrain->get_child(i);
		if (MultiMeshInstance3D *layer = Object::cast_to<MultiMeshInstance3D>(child)) {
			Ref<MultiMesh> multimesh = layer->get_multimesh();
			// A layer without a multimesh is still hashed, by its name and a count of zero.
			const int32_t count = multimesh.is_valid() ? multimesh->get_instance_count() : 0;
			hash.u32('L');
			hash.text(String(layer->get_name()).utf8().get_data());
			hash.u32(uint32_t(count));
			for (int32_t k = 0; k < count; k++) {
				hash.transform(multimesh->get_instance_transform(k));
				const Color c = multimesh->get_instance_color(k);
				hash.f32(c.r);
				hash.f32(c.g);
				hash.f32(c.b);
				hash.f32(c.a);
			}
			summary.layers++;
			summary.instances += count;
		} else if (StaticBody3D *body = Object::cast_to<StaticBody3D>(child)) {
			summary.bodies += hash_scattered_body(hash, body) ? 1 : 0;
		} else if (BerryBush *bush = Object::cast_to<BerryBush>(child)) {
			hash.u32('P');
			hash.vector(bush->get_position());
			summary.berry_bushes++;
		}
	}
	summary.digest = hash.value();
	return summary;
}

std::string describe(const WorldSummary &p_summary) {
	char line[256];
	std::snprintf(line, sizeof(line), "digest 0x%016" PRIx64 ": %d layers, %" PRId64 " instances, %d scattered bodies, %d berry bushes", p_summary.digest, p_summary.layers, p_summary.instances, p_summary.bodies, p_summary.berry_bushes);
	return line;
}

} // namespace

class WorldDigestTest : public ::testing::Test {
protected:
	static standin::TestTree *tree;
	static Node3D *main;
	static TerrainBuilder *terrain;

	// Adding the node to the tree runs the terrain's READY, which builds the world before this
	// returns. It needs main to be set already.
	static TerrainBuilder *build_terrain(const char *p_name) {
		TerrainBuilder *built = memnew(TerrainBuilder);
		built->set_name(p_name);
		main->add_child(built);
		return built;
	}

	// One build serves both tests, which only read this terrain.
	static void SetUpTestSuite() {
		main = scatter_test::open_suite_tree(&tree);
		terrain = build_terrain("Terrain");
	}
	static void TearDownTestSuite() {
		delete tree;
		tree = nullptr;
		main = nullptr;
		terrain = nullptr;
	}
};

standin::TestTree *WorldDigestTest::tree = nullptr;
Node3D *WorldDigestTest::main = nullptr;
TerrainBuilder *WorldDigestTest::terrain = nullptr;

TEST_F(WorldDigestTest, ScatteredWorldMatchesTheRecordedDigest) {
	const WorldSummary world = summarise_world(terrain);
	ASSERT_GT(world.layers, 0);
	EXPECT_EQ(world.berry_bushes, 20);
	char recorded[32];
	std::snprintf(recorded, sizeof(recorded), "0x%016" PRIx64, RECORDED_WORLD_DIGEST);
	EXPECT_EQ(world.digest, RECORDED_WORLD_DIGEST) << "the scattered world changed: " << describe(world) << " (recorded " << recorded << ")";
}

// Builds a second world in the same process. It would differ if the scatter's random sequence
// carried on from the first build instead of starting over.
TEST_F(WorldDigestTest, ASecondTerrainGrowsTheSameWorld) {
	TerrainBuilder *again = build_terrain("TerrainAgain");
	const WorldSummary first = summarise_world(terrain);
	const WorldSummary second = summarise_world(again);
	EXPECT_EQ(second.children, first.children);
	EXPECT_EQ(second.layers, first.layers);
	EXPECT_EQ(second.instances, first.instances);
	EXPECT_EQ(second.bodies, first.bodies);
	EXPECT_EQ(second.digest, first.digest) << describe(first) << " then " << describe(second);
	// Taken out of the tree before it is freed, so the shared tree is left with the suite's own
	// terrain.
	main->remove_child(again);
	memdelete(again);
}
