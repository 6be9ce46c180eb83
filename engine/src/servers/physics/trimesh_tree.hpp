#pragma once

// A trimesh's triangle tree and its edge table, made on several threads into exactly what Bullet's own
// single-threaded btOptimizedBvh::build and btGenerateInternalEdgeInfo make: the same nodes in the same
// order, the same subtree headers, the same table entries inserted in the same order. The terrain's mesh
// has about 200,000 triangles, and both passes over it are most of the start-up's longest task.

#include <btBulletCollisionCommon.h>

#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

namespace standin {

// Builds the quantized tree of p_shape's mesh over the shape's bounds and gives it to the shape, which
// must have none yet; the tree is the caller's to delete after the shape. A mesh other than one part of
// 32-bit indices and float vertices is left to Bullet's own build (then the shape owns its tree and the
// result is null).
btOptimizedBvh *build_triangle_tree(btBvhTriangleMeshShape *p_shape, int p_threads);

// Fills p_map with how each triangle of p_shape meets its neighbours, as btGenerateInternalEdgeInfo
// does, and attaches it to the shape. The shape's tree must be built.
void generate_triangle_edges(btBvhTriangleMeshShape *p_shape, btTriangleInfoMap *p_map, int p_threads);

// Segments cast through a trimesh short across it look its leaves up by square rather than walking its
// tree; off makes every one walk the tree (for comparing the two).
extern bool trimesh_squares_enabled;

} // namespace standin
