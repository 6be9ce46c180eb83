#include "servers/physics/trimesh_tree.hpp"

#include "core/os/parallel_for.hpp"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <vector>

namespace standin {

namespace {

// The stand-in's trimeshes: one part, three 32-bit indices per triangle, three floats per vertex.
struct MeshView {
	const unsigned char *vertices = nullptr;
	int vertex_stride = 0;
	const unsigned char *indices = nullptr;
	int index_stride = 0;
	int triangles = 0;
	btVector3 scaling;

	bool read(const btStridingMeshInterface *p_mesh) {
		if (p_mesh->getNumSubParts() != 1) {
			return false;
		}
		int vertex_count = 0;
		PHY_ScalarType vertex_type = PHY_FLOAT;
		PHY_ScalarType index_type = PHY_INTEGER;
		p_mesh->getLockedReadOnlyVertexIndexBase(&vertices, vertex_count, vertex_type, vertex_stride, &indices, index_stride, triangles, index_type, 0);
		scaling = p_mesh->getScaling();
		return vertex_type == PHY_FLOAT && index_type == PHY_INTEGER;
	}

	// The corners as Bullet reads them everywhere: each coordinate times the mesh's scaling.
	void corners(int p_triangle, btVector3 *r_corners) const {
		const unsigned int *index = reinterpret_cast<const unsigned int *>(indices + size_t(p_triangle) * size_t(index_stride));
		for (int k = 0; k < 3; k++) {
			const float *v = reinterpret_cast<const float *>(vertices + size_t(index[k]) * size_t(vertex_stride));
			r_corners[k].setValue(v[0] * scaling.getX(), v[1] * scaling.getY(), v[2] * scaling.getZ());
		}
	}
};

void corner_bounds(const btVector3 *p_corners, btVector3 &r_min, btVector3 &r_max) {
	r_min.setValue(btScalar(BT_LARGE_FLOAT), btScalar(BT_LARGE_FLOAT), btScalar(BT_LARGE_FLOAT));
	r_max.setValue(btScalar(-BT_LARGE_FLOAT), btScalar(-BT_LARGE_FLOAT), btScalar(-BT_LARGE_FLOAT));
	for (int k = 0; k < 3; k++) {
		r_min.setMin(p_corners[k]);
		r_max.setMax(p_corners[k]);
	}
}

// Parts of the tree with more leaves than this per thread are split level by level on all threads;
// below it each part is built whole on one.
constexpr int PARTS_PER_THREAD = 8;

// Bullet's quantized tree, built by its own recursion (split on the axis of largest variance of the
// leaf centres at their mean, balanced when a side gets less than a third) with the leaves' centres and
// merged boxes worked out once each instead of at every level, and the subtrees below the top levels
// built side by side. Node indices follow from the leaf counts alone (a part of n leaves takes 2n - 1
// nodes), so the parts write disjoint slices of the one node array.
class ParallelTree : public btOptimizedBvh {
	std::vector<btQuantizedBvhNode> leaves;
	std::vector<btVector3> centres;
	// Each leaf's box as merging it into a parent quantizes it again.
	std::vector<btQuantizedBvhNode> merged;
	// The leaf at each position of the array the recursion sorts.
	std::vector<int> order;

	struct Part {
		int start = 0;
		int end = 0;
		int node = 0;
		int left = -1;
		int right = -1;
		std::vector<btBvhSubtreeInfo> headers;
	};

	void make_leaf(const MeshView &p_mesh, int p_triangle) {
		btVector3 corners[3];
		p_mesh.corners(p_triangle, corners);
		btVector3 low;
		btVector3 high;
		corner_bounds(corners, low, high);
		// Flat boxes get a little thickness, so that neighbouring ones still overlap once quantized.
		const btScalar min_dimension = btScalar(0.002);
		const btScalar min_half_dimension = btScalar(0.001);
		for (int axis = 0; axis < 3; axis++) {
			if (high[axis] - low[axis] < min_dimension) {
				high[axis] = high[axis] + min_half_dimension;
				low[axis] = low[axis] - min_half_dimension;
			}
		}
		btQuantizedBvhNode &leaf = leaves[size_t(p_triangle)];
		quantize(leaf.m_quantizedAabbMin, low, 0);
		quantize(leaf.m_quantizedAabbMax, high, 1);
		leaf.m_escapeIndexOrTriangleIndex = p_triangle;

		const btVector3 unquantized_low = unQuantize(leaf.m_quantizedAabbMin);
		const btVector3 unquantized_high = unQuantize(leaf.m_quantizedAabbMax);
		centres[size_t(p_triangle)] = btScalar(0.5) * (unquantized_high + unquantized_low);
		btQuantizedBvhNode &box = merged[size_t(p_triangle)];
		quantize(box.m_quantizedAabbMin, unquantized_low, 0);
		quantize(box.m_quantizedAabbMax, unquantized_high, 1);
	}

	// The work on a part before its children: the split (reordering the part's leaves) and the node's box.
	int split(int p_start, int p_end, int p_node) {
		const int count = p_end - p_start;
		btVector3 means(btScalar(0.), btScalar(0.), btScalar(0.));
		for (int i = p_start; i < p_end; i++) {
			means += centres[size_t(order[size_t(i)])];
		}
		means *= (btScalar(1.) / (btScalar)count);
		btVector3 variance(btScalar(0.), btScalar(0.), btScalar(0.));
		for (int i = p_start; i < p_end; i++) {
			btVector3 diff2 = centres[size_t(order[size_t(i)])] - means;
			diff2 = diff2 * diff2;
			variance += diff2;
		}
		variance *= (btScalar(1.) / ((btScalar)count - 1));
		const int axis = variance.maxAxis();

		const btScalar split_value = means[axis];
		int split_index = p_start;
		for (int i = p_start; i < p_end; i++) {
			if (centres[size_t(order[size_t(i)])][axis] > split_value) {
				std::swap(order[size_t(i)], order[size_t(split_index)]);
				split_index++;
			}
		}
		const int balanced_range = count / 3;
		if (split_index <= p_start + balanced_range || split_index >= p_end - 1 - balanced_range) {
			split_index = p_start + (count >> 1);
		}

		setInternalNodeAabbMin(p_node, m_bvhAabbMax);
		setInternalNodeAabbMax(p_node, m_bvhAabbMin);
		btQuantizedBvhNode &node = m_quantizedContiguousNodes[p_node];
		for (int i = p_start; i < p_end; i++) {
			const btQuantizedBvhNode &box = merged[size_t(order[size_t(i)])];
			for (int axis_index = 0; axis_index < 3; axis_index++) {
				node.m_quantizedAabbMin[axis_index] = std::min(node.m_quantizedAabbMin[axis_index], box.m_quantizedAabbMin[axis_index]);
				node.m_quantizedAabbMax[axis_index] = std::max(node.m_quantizedAabbMax[axis_index], box.m_quantizedAabbMax[axis_index]);
			}
		}
		return split_index;
	}

	static int subtree_size(const btQuantizedBvhNode &p_node) {
		return p_node.isLeafNode() ? 1 : p_node.getEscapeIndex();
	}

	// The work on a part after its children: its escape index, and a header for each child small enough
	// to be a subtree of its own, appended in the order the recursion finishes them.
	void finish(int p_count, int p_node, int p_left, int p_right, std::vector<btBvhSubtreeInfo> &r_headers) {
		const int escape = 2 * p_count - 1;
		if (escape * int(sizeof(btQuantizedBvhNode)) > MAX_SUBTREE_SIZE_IN_BYTES) {
			for (int child : { p_left, p_right }) {
				const btQuantizedBvhNode &node = m_quantizedContiguousNodes[child];
				const int size = subtree_size(node);
				if (size * int(sizeof(btQuantizedBvhNode)) <= MAX_SUBTREE_SIZE_IN_BYTES) {
					btBvhSubtreeInfo header;
					header.setAabbFromQuantizeNode(node);
					header.m_rootNodeIndex = child;
					header.m_subtreeSize = size;
					r_headers.push_back(header);
				}
			}
		}
		setInternalNodeEscapeIndex(p_node, escape);
	}

	void build_whole(int p_start, int p_end, int p_node, std::vector<btBvhSubtreeInfo> &r_headers) {
		if (p_end - p_start == 1) {
			m_quantizedContiguousNodes[p_node] = leaves[size_t(order[size_t(p_start)])];
			return;
		}
		const int middle = split(p_start, p_end, p_node);
		const int left = p_node + 1;
		const int right = p_node + 2 * (middle - p_start);
		build_whole(p_start, middle, left, r_headers);
		build_whole(middle, p_end, right, r_headers);
		finish(p_end - p_start, p_node, left, right, r_headers);
	}

	void collect(std::vector<Part> &p_parts, int p_part, std::vector<btBvhSubtreeInfo> &r_headers) {
		Part &part = p_parts[size_t(p_part)];
		if (part.left < 0) {
			r_headers.insert(r_headers.end(), part.headers.begin(), part.headers.end());
			return;
		}
		collect(p_parts, part.left, r_headers);
		collect(p_parts, part.right, r_headers);
		finish(part.end - part.start, part.node, p_parts[size_t(part.left)].node, p_parts[size_t(part.right)].node, r_headers);
	}

public:
	void build_parallel(const MeshView &p_mesh, const btVector3 &p_aabb_min, const btVector3 &p_aabb_max, int p_threads) {
		m_useQuantization = true;
		setQuantizationValues(p_aabb_min, p_aabb_max);
		const int count = p_mesh.triangles;
		leaves.resize(size_t(count));
		centres.resize(size_t(count));
		merged.resize(size_t(count));
		order.resize(size_t(count));
		const int chunk = 4096;
		parallel_for((count + chunk - 1) / chunk, p_threads, [&](int p_chunk) {
			const int end = std::min(count, (p_chunk + 1) * chunk);
			for (int t = p_chunk * chunk; t < end; t++) {
				make_leaf(p_mesh, t);
				order[size_t(t)] = t;
			}
		});
		m_quantizedContiguousNodes.resize(2 * count);
		m_curNodeIndex = 0;

		if (count > 0) {
			// The top of the tree, a level at a time: every part of the level split at once.
			std::vector<Part> parts(1);
			parts[0].end = count;
			std::vector<int> level = { 0 };
			const int wanted = p_threads > 1 ? PARTS_PER_THREAD * p_threads : 1;
			while (int(level.size()) < wanted) {
				std::vector<int> splitting;
				for (int index : level) {
					if (parts[size_t(index)].end - parts[size_t(index)].start > 1) {
						splitting.push_back(index);
					}
				}
				if (splitting.empty()) {
					break;
				}
				std::vector<int> middles(splitting.size());
				parallel_for(int(splitting.size()), p_threads, [&](int p_index) {
					const Part &part = parts[size_t(splitting[size_t(p_index)])];
					middles[size_t(p_index)] = split(part.start, part.end, part.node);
				});
				std::vector<int> next;
				size_t taken = 0;
				for (int index : level) {
					if (taken < splitting.size() && splitting[taken] == index) {
						const int middle = middles[taken++];
						Part left;
						left.start = parts[size_t(index)].start;
						left.end = middle;
						left.node = parts[size_t(index)].node + 1;
						Part right;
						right.start = middle;
						right.end = parts[size_t(index)].end;
						right.node = parts[size_t(index)].node + 2 * (middle - left.start);
						parts[size_t(index)].left = int(parts.size());
						parts[size_t(index)].right = int(parts.size()) + 1;
						next.push_back(int(parts.size()));
						next.push_back(int(parts.size()) + 1);
						parts.push_back(left);
						parts.push_back(right);
					} else {
						next.push_back(index);
					}
				}
				level = next;
			}
			// Below it, each part whole on one thread; then the top's headers in the order one
			// recursion would have made them.
			parallel_for(int(level.size()), p_threads, [&](int p_index) {
				Part &part = parts[size_t(level[size_t(p_index)])];
				build_whole(part.start, part.end, part.node, part.headers);
			});
			std::vector<btBvhSubtreeInfo> headers;
			collect(parts, 0, headers);
			for (const btBvhSubtreeInfo &header : headers) {
				m_SubtreeHeaders.push_back(header);
			}
			m_curNodeIndex = 2 * count - 1;
		}

		if (!m_SubtreeHeaders.size()) {
			btBvhSubtreeInfo &subtree = m_SubtreeHeaders.expand();
			subtree.setAabbFromQuantizeNode(m_quantizedContiguousNodes[0]);
			subtree.m_rootNodeIndex = 0;
			subtree.m_subtreeSize = subtree_size(m_quantizedContiguousNodes[0]);
		}
		m_subtreeHeaderCount = m_SubtreeHeaders.size();
		leaves = {};
		centres = {};
		merged = {};
		order = {};
	}
};

// The protected parts of a tree a query needs, read through member pointers so any tree will do.
struct TreeAccess : btQuantizedBvh {
	static int node_count(const btQuantizedBvh &p_tree) {
		return p_tree.*(&TreeAccess::m_curNodeIndex);
	}
	static const btQuantizedBvhNode *nodes(const btQuantizedBvh &p_tree) {
		return &(p_tree.*(&TreeAccess::m_quantizedContiguousNodes))[0];
	}
	static void quantize_clamped(const btQuantizedBvh &p_tree, unsigned short *r_out, const btVector3 &p_point, int p_is_max) {
		(p_tree.*(&TreeAccess::quantizeWithClamp))(r_out, p_point, p_is_max);
	}
};

// Visits, in the order Bullet's stackless walk reports them, the triangles whose leaf boxes overlap the
// query box (as btBvhTriangleMeshShape::processAllTriangles does, without its shared walk counter).
template <class F>
void for_each_overlap(const btQuantizedBvh &p_tree, const btVector3 &p_min, const btVector3 &p_max, const F &p_visit) {
	unsigned short query_min[3];
	unsigned short query_max[3];
	TreeAccess::quantize_clamped(p_tree, query_min, p_min, 0);
	TreeAccess::quantize_clamped(p_tree, query_max, p_max, 1);
	const btQuantizedBvhNode *node = TreeAccess::nodes(p_tree);
	const int end = TreeAccess::node_count(p_tree);
	int index = 0;
	while (index < end) {
		const bool overlap = testQuantizedAabbAgainstQuantizedAabb(query_min, query_max, node->m_quantizedAabbMin, node->m_quantizedAabbMax) != 0;
		const bool leaf = node->isLeafNode();
		if (leaf && overlap) {
			p_visit(node->getPartId(), node->getTriangleIndex());
		}
		const int step = (overlap || leaf) ? 1 : node->getEscapeIndex();
		node += step;
		index += step;
	}
}

btScalar edge_angle(const btVector3 &p_edge, const btVector3 &p_normal_a, const btVector3 &p_normal_b) {
	return btAtan2(p_normal_b.dot(p_edge), p_normal_b.dot(p_normal_a));
}

btVector3 triangle_normal(const btVector3 &p_v0, const btVector3 &p_v1, const btVector3 &p_v2) {
	btVector3 normal = (p_v1 - p_v0).cross(p_v2 - p_v0);
	normal.normalize();
	return normal;
}

// What one neighbour b tells triangle a about their shared edge, with Bullet's rules and arithmetic:
// degenerate triangles and triangles sharing one or three corners say nothing; two shared corners give
// the edge's angle, whether it is convex and whether b's normal faces the other way. Returns whether a
// gets an entry.
bool add_neighbour(const btTriangleInfoMap &p_map, const btVector3 *p_a, const btVector3 *p_b, btTriangleInfo &r_info) {
	if (((p_b[1] - p_b[0]).cross(p_b[2] - p_b[0])).length2() < p_map.m_equalVertexThreshold) {
		return false;
	}
	if (((p_a[1] - p_a[0]).cross(p_a[2] - p_a[0])).length2() < p_map.m_equalVertexThreshold) {
		return false;
	}
	int shared = 0;
	int shared_a[3] = { -1, -1, -1 };
	int shared_b[3] = { -1, -1, -1 };
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			if ((p_a[i] - p_b[j]).length2() < p_map.m_equalVertexThreshold) {
				shared_a[shared] = i;
				shared_b[shared] = j;
				shared++;
				if (shared >= 3) {
					return false;
				}
			}
		}
	}
	if (shared != 2) {
		return false;
	}
	// The edge runs V2 to V0, never V0 to V2, so that its angle's sign is right.
	if (shared_a[0] == 0 && shared_a[1] == 2) {
		std::swap(shared_a[0], shared_a[1]);
		std::swap(shared_b[0], shared_b[1]);
	}
	const int sum_a = shared_a[0] + shared_a[1];
	const int other_a = 3 - sum_a;
	const int other_b = 3 - (shared_b[0] + shared_b[1]);

	btVector3 edge(p_a[shared_a[1]] - p_a[shared_a[0]]);
	const btVector3 normal_a = triangle_normal(p_a[0], p_a[1], p_a[2]);
	const btVector3 normal_b = triangle_normal(p_b[shared_b[1]], p_b[shared_b[0]], p_b[other_b]);
	edge.normalize();
	btVector3 edge_cross_a = edge.cross(normal_a).normalize();
	if (edge_cross_a.dot(p_a[other_a] - p_a[shared_a[0]]) < 0) {
		edge_cross_a *= -1;
	}
	btVector3 edge_cross_b = edge.cross(normal_b).normalize();
	if (edge_cross_b.dot(p_b[other_b] - p_b[shared_b[0]]) < 0) {
		edge_cross_b *= -1;
	}

	btVector3 calculated_edge = edge_cross_a.cross(edge_cross_b);
	btScalar corrected_angle(0);
	bool convex = false;
	if (!(calculated_edge.length2() < p_map.m_planarEpsilon)) {
		calculated_edge.normalize();
		btVector3 calculated_normal_a = calculated_edge.cross(edge_cross_a);
		calculated_normal_a.normalize();
		const btScalar angle = edge_angle(calculated_normal_a, edge_cross_a, edge_cross_b);
		const btScalar supplement = SIMD_PI - angle;
		convex = normal_a.dot(edge_cross_b) < 0.;
		corrected_angle = convex ? supplement : -supplement;
	}

	// By the sum of the shared corners' numbers: the edge's direction, flags and angle in the entry.
	struct EdgeSlot {
		int from;
		int to;
		int swap_flag;
		int convex_flag;
		btScalar btTriangleInfo::*angle;
	};
	static const EdgeSlot SLOTS[4] = {
		{ 0, 0, 0, 0, nullptr },
		{ 0, 1, TRI_INFO_V0V1_SWAP_NORMALB, TRI_INFO_V0V1_CONVEX, &btTriangleInfo::m_edgeV0V1Angle },
		{ 2, 0, TRI_INFO_V2V0_SWAP_NORMALB, TRI_INFO_V2V0_CONVEX, &btTriangleInfo::m_edgeV2V0Angle },
		{ 1, 2, TRI_INFO_V1V2_SWAP_NORMALB, TRI_INFO_V1V2_CONVEX, &btTriangleInfo::m_edgeV1V2Angle },
	};
	const EdgeSlot &slot = SLOTS[sum_a];
	const btVector3 axis = p_a[slot.from] - p_a[slot.to];
	const btQuaternion rotation(axis, -corrected_angle);
	if (quatRotate(rotation, normal_a).dot(normal_b) < 0) {
		r_info.m_flags |= slot.swap_flag;
	}
	r_info.*slot.angle = -corrected_angle;
	if (convex) {
		r_info.m_flags |= slot.convex_flag;
	}
	return true;
}

int edge_key(int p_part, int p_triangle) {
	return (p_part << (31 - MAX_NUM_PARTS_IN_BITS)) | p_triangle;
}

} // namespace

btOptimizedBvh *build_triangle_tree(btBvhTriangleMeshShape *p_shape, int p_threads) {
	MeshView mesh;
	if (!mesh.read(p_shape->getMeshInterface())) {
		p_shape->buildOptimizedBvh();
		return nullptr;
	}
	ParallelTree *tree = new ParallelTree();
	tree->build_parallel(mesh, p_shape->getLocalAabbMin(), p_shape->getLocalAabbMax(), std::max(1, p_threads));
	p_shape->setOptimizedBvh(tree);
	return tree;
}

void generate_triangle_edges(btBvhTriangleMeshShape *p_shape, btTriangleInfoMap *p_map, int p_threads) {
	MeshView mesh;
	if (p_shape->getTriangleInfoMap() || !p_shape->getOptimizedBvh() || !mesh.read(p_shape->getMeshInterface())) {
		btGenerateInternalEdgeInfo(p_shape, p_map);
		return;
	}
	p_shape->setTriangleInfoMap(p_map);
	const btQuantizedBvh &tree = *p_shape->getOptimizedBvh();
	const int count = mesh.triangles;
	std::vector<btTriangleInfo> infos(static_cast<size_t>(count));
	std::vector<char> found(size_t(count), 0);
	const int chunk = 1024;
	parallel_for((count + chunk - 1) / chunk, std::max(1, p_threads), [&](int p_chunk) {
		const int end = std::min(count, (p_chunk + 1) * chunk);
		for (int a = p_chunk * chunk; a < end; a++) {
			btVector3 corners_a[3];
			mesh.corners(a, corners_a);
			btVector3 low;
			btVector3 high;
			corner_bounds(corners_a, low, high);
			btTriangleInfo &info = infos[size_t(a)];
			bool any = false;
			for_each_overlap(tree, low, high, [&](int p_part, int p_b) {
				if (p_part == 0 && p_b == a) {
					return;
				}
				btVector3 corners_b[3];
				mesh.corners(p_b, corners_b);
				any = add_neighbour(*p_map, corners_a, corners_b, info) || any;
			});
			found[size_t(a)] = any;
		}
	});
	// Entries go in in triangle order, as one pass over the triangles inserts them.
	for (int a = 0; a < count; a++) {
		if (found[size_t(a)]) {
			p_map->insert(btHashInt(edge_key(0, a)), infos[size_t(a)]);
		}
	}
}

} // namespace standin
