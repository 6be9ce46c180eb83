// The trimesh tree and edge table built on several threads against Bullet's own single-threaded build of
// the same mesh: every node, every subtree header and every edge entry must be the same, bit for bit and
// in the same order, whatever the thread count.

#include "servers/physics/trimesh_tree.hpp"

#include <btBulletCollisionCommon.h>

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct Corner {
	float x;
	float y;
	float z;
};

// A triangle soup laid out as the stand-in hands it to Bullet: three vertices of its own per triangle.
struct Soup {
	std::vector<float> vertices;
	std::vector<int32_t> indices;

	void add(const Corner &p_a, const Corner &p_b, const Corner &p_c) {
		for (const Corner &c : { p_a, p_b, p_c }) {
			indices.push_back(int32_t(vertices.size() / 3));
			vertices.push_back(c.x);
			vertices.push_back(c.y);
			vertices.push_back(c.z);
		}
	}
	int triangles() const {
		return int(indices.size() / 3);
	}
};

// A grid of cells, two triangles each, over a height function.
Soup grid(int p_cells, float p_cell, const std::function<float(float, float)> &p_height) {
	Soup soup;
	const float origin = -0.5f * float(p_cells) * p_cell;
	for (int i = 0; i < p_cells; i++) {
		for (int j = 0; j < p_cells; j++) {
			const float xa = origin + float(i) * p_cell;
			const float xb = xa + p_cell;
			const float za = origin + float(j) * p_cell;
			const float zb = za + p_cell;
			const Corner c00{ xa, p_height(xa, za), za };
			const Corner c10{ xb, p_height(xb, za), za };
			const Corner c01{ xa, p_height(xa, zb), zb };
			const Corner c11{ xb, p_height(xb, zb), zb };
			soup.add(c00, c01, c10);
			soup.add(c10, c01, c11);
		}
	}
	return soup;
}

// Rolling ground with a flat pad, a sharp ridge and a cliff: planar, convex and concave edges, and
// triangles standing on end.
float rolling(float p_x, float p_z) {
	if (std::fabs(p_x - 20.0f) < 12.0f && std::fabs(p_z + 15.0f) < 9.0f) {
		return 0.1f;
	}
	float h = 2.0f * std::sin(p_x * 0.05f) * std::cos(p_z * 0.04f) + 0.4f * std::sin(p_x * 0.31f + p_z * 0.17f);
	h += 6.0f * std::fmax(0.0f, 1.0f - std::fabs(p_x + p_z - 30.0f) * 0.2f);
	if (p_x < -40.0f) {
		h += 9.0f;
	}
	return h;
}

Soup random_soup(int p_count, unsigned p_seed) {
	std::mt19937 gen(p_seed);
	std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
	Soup soup;
	for (int i = 0; i < p_count; i++) {
		soup.add({ coordinate(gen), coordinate(gen), coordinate(gen) }, { coordinate(gen), coordinate(gen), coordinate(gen) }, { coordinate(gen), coordinate(gen), coordinate(gen) });
	}
	return soup;
}

// Edge cases of the edge table: a zero-area triangle, a triangle given twice, a fan around one corner,
// a flat strip whose boxes have no thickness, a pair that meets only in a corner, and a book of pages
// round one spine.
Soup odd_shapes() {
	Soup soup;
	soup.add({ 0, 0, 0 }, { 1, 0, 0 }, { 2, 0, 0 });
	soup.add({ 0, 0, 0 }, { 0, 0, 1 }, { 1, 0, 0 });
	soup.add({ 0, 0, 0 }, { 0, 0, 1 }, { 1, 0, 0 });
	for (int k = 0; k < 8; k++) {
		const float a0 = 0.785398f * float(k);
		const float a1 = 0.785398f * float(k + 1);
		soup.add({ 5, 1, 5 }, { 5 + std::cos(a1), 1.0f + 0.3f * float(k % 3), 5 + std::sin(a1) }, { 5 + std::cos(a0), 1.0f + 0.3f * float((k + 2) % 3), 5 + std::sin(a0) });
	}
	for (int k = 0; k < 6; k++) {
		soup.add({ float(k), 3, 0 }, { float(k), 3, 1 }, { float(k + 1), 3, 0 });
		soup.add({ float(k + 1), 3, 0 }, { float(k), 3, 1 }, { float(k + 1), 3, 1 });
	}
	soup.add({ -3, 0, -3 }, { -2, 0, -3 }, { -3, 0, -2 });
	soup.add({ -2, 0, -3 }, { -1, 1, -3 }, { -2, 1, -2 });
	// A book: pages all round one spine, wound either way, so that an entry's angles are those of the
	// last neighbour the tree reports.
	for (int page = 0; page < 12; page++) {
		const float angle = 0.53f * float(page);
		const Corner spine_a{ 10, 0, 0 };
		const Corner spine_b{ 10, 0, 1 };
		const Corner edge{ 10 + std::cos(angle), std::sin(angle), 0.3f + 0.05f * float(page) };
		if (page % 3 == 0) {
			soup.add(spine_b, spine_a, edge);
		} else {
			soup.add(spine_a, spine_b, edge);
		}
	}
	return soup;
}

// One shape over its own copy of the mesh.
struct Built {
	std::unique_ptr<btTriangleIndexVertexArray> mesh;
	std::unique_ptr<btBvhTriangleMeshShape> shape;
	std::unique_ptr<btOptimizedBvh> own_tree;
	btTriangleInfoMap edges;

	Built(Soup &p_soup, bool p_premade_bounds) {
		mesh = std::make_unique<btTriangleIndexVertexArray>(p_soup.triangles(), p_soup.indices.data(), int(3 * sizeof(int32_t)), int(p_soup.vertices.size() / 3), p_soup.vertices.data(), int(3 * sizeof(float)));
		if (p_premade_bounds) {
			btVector3 low(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
			btVector3 high(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
			for (size_t i = 0; i < p_soup.vertices.size(); i += 3) {
				const btVector3 v(p_soup.vertices[i], p_soup.vertices[i + 1], p_soup.vertices[i + 2]);
				low.setMin(v);
				high.setMax(v);
			}
			mesh->setPremadeAabb(low, high);
		}
		shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true, false);
	}
	~Built() {
		shape.reset();
	}
};

// The protected fields that decide what a tree answers, read through member pointers.
struct TreeFields : btQuantizedBvh {
	static std::string describe(const btQuantizedBvh &p_tree) {
		std::string out;
		auto add = [&out](const void *p_data, size_t p_size) { out.append(static_cast<const char *>(p_data), p_size); };
		const btVector3 &low = p_tree.*(&TreeFields::m_bvhAabbMin);
		const btVector3 &high = p_tree.*(&TreeFields::m_bvhAabbMax);
		const btVector3 &quantization = p_tree.*(&TreeFields::m_bvhQuantization);
		for (const btVector3 *v : { &low, &high, &quantization }) {
			add(&v->x(), sizeof(btScalar) * 3);
		}
		const int counts[] = { p_tree.*(&TreeFields::m_curNodeIndex), int(p_tree.*(&TreeFields::m_useQuantization)), int(p_tree.*(&TreeFields::m_traversalMode)), p_tree.*(&TreeFields::m_subtreeHeaderCount) };
		add(counts, sizeof(counts));
		const QuantizedNodeArray &nodes = p_tree.*(&TreeFields::m_quantizedContiguousNodes);
		const int node_count = nodes.size();
		add(&node_count, sizeof(node_count));
		for (int i = 0; i < node_count; i++) {
			add(&nodes[i], sizeof(btQuantizedBvhNode));
		}
		const BvhSubtreeInfoArray &headers = p_tree.*(&TreeFields::m_SubtreeHeaders);
		const int header_count = headers.size();
		add(&header_count, sizeof(header_count));
		for (int i = 0; i < header_count; i++) {
			// The headers' padding is never set, so only their fields count.
			const btBvhSubtreeInfo &h = headers[i];
			add(h.m_quantizedAabbMin, sizeof(h.m_quantizedAabbMin));
			add(h.m_quantizedAabbMax, sizeof(h.m_quantizedAabbMax));
			add(&h.m_rootNodeIndex, sizeof(int));
			add(&h.m_subtreeSize, sizeof(int));
		}
		const int leaf_arrays[] = { (p_tree.*(&TreeFields::m_quantizedLeafNodes)).size(), (p_tree.*(&TreeFields::m_leafNodes)).size() };
		add(leaf_arrays, sizeof(leaf_arrays));
		return out;
	}
};

// Every entry of an edge table in its stored order: key, flags and the three angles' bits.
std::string describe(const btTriangleInfoMap &p_map) {
	std::string out;
	for (int i = 0; i < p_map.size(); i++) {
		const int key = p_map.getKeyAtIndex(i).getUid1();
		const btTriangleInfo &info = *p_map.getAtIndex(i);
		out.append(reinterpret_cast<const char *>(&key), sizeof(key));
		out.append(reinterpret_cast<const char *>(&info.m_flags), sizeof(int));
		for (const btScalar *angle : { &info.m_edgeV0V1Angle, &info.m_edgeV1V2Angle, &info.m_edgeV2V0Angle }) {
			out.append(reinterpret_cast<const char *>(angle), sizeof(btScalar));
		}
	}
	for (int i = 0; i < p_map.size(); i++) {
		const btTriangleInfo *found = p_map.find(p_map.getKeyAtIndex(i));
		EXPECT_EQ(found, p_map.getAtIndex(i));
	}
	return out;
}

// How many entries have a convex edge, and how many a folded edge that is not convex.
void count_edges(const btTriangleInfoMap &p_map, int &r_convex, int &r_concave) {
	r_convex = 0;
	r_concave = 0;
	for (int i = 0; i < p_map.size(); i++) {
		const btTriangleInfo &info = *p_map.getAtIndex(i);
		r_convex += (info.m_flags & (TRI_INFO_V0V1_CONVEX | TRI_INFO_V1V2_CONVEX | TRI_INFO_V2V0_CONVEX)) != 0;
		const bool folded = (std::fabs(info.m_edgeV0V1Angle) > 0.01f && info.m_edgeV0V1Angle != SIMD_2_PI) || (std::fabs(info.m_edgeV1V2Angle) > 0.01f && info.m_edgeV1V2Angle != SIMD_2_PI) || (std::fabs(info.m_edgeV2V0Angle) > 0.01f && info.m_edgeV2V0Angle != SIMD_2_PI);
		r_concave += folded && (info.m_flags & (TRI_INFO_V0V1_CONVEX | TRI_INFO_V1V2_CONVEX | TRI_INFO_V2V0_CONVEX)) == 0;
	}
}

struct MeshCase {
	const char *name;
	std::function<Soup()> make;
	bool premade_bounds;
	// The mesh has convex and folded edges, so the table's angles are really compared.
	bool folded;
};

TEST(TrimeshTree, ParallelBuildIsBulletsSerialBuild) {
	const MeshCase cases[] = {
		{ "one triangle", [] { Soup s; s.add({ 0, 0, 0 }, { 0, 0, 1 }, { 1, 0, 0 }); return s; }, true, false },
		{ "odd shapes", odd_shapes, false, true },
		{ "small grid, one subtree", [] { return grid(5, 1.0f, rolling); }, true, false },
		{ "rolling terrain", [] { return grid(56, 2.8f, rolling); }, true, true },
		{ "random soup", [] { return random_soup(1501, 7u); }, false, false },
	};
	for (const MeshCase &c : cases) {
		SCOPED_TRACE(c.name);
		Soup serial_soup = c.make();
		Built serial(serial_soup, c.premade_bounds);
		serial.shape->buildOptimizedBvh();
		btGenerateInternalEdgeInfo(serial.shape.get(), &serial.edges);
		const std::string tree = TreeFields::describe(*serial.shape->getOptimizedBvh());
		const std::string edges = describe(serial.edges);
		if (c.folded) {
			int convex = 0;
			int concave = 0;
			count_edges(serial.edges, convex, concave);
			EXPECT_GT(convex, 0);
			EXPECT_GT(concave, 0);
		}

		for (int threads : { 1, 3, 8 }) {
			SCOPED_TRACE("threads " + std::to_string(threads));
			Soup soup = c.make();
			Built built(soup, c.premade_bounds);
			built.own_tree.reset(standin::build_triangle_tree(built.shape.get(), threads));
			ASSERT_NE(built.own_tree, nullptr);
			ASSERT_EQ(built.shape->getOptimizedBvh(), built.own_tree.get());
			EXPECT_FALSE(built.shape->getOwnsBvh());
			standin::generate_triangle_edges(built.shape.get(), &built.edges, threads);
			EXPECT_EQ(built.shape->getTriangleInfoMap(), &built.edges);
			EXPECT_TRUE(TreeFields::describe(*built.own_tree) == tree);
			EXPECT_EQ(built.edges.size(), serial.edges.size());
			EXPECT_TRUE(describe(built.edges) == edges);
		}
	}
}

} // namespace
