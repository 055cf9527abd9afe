#pragma once
// Private: a triangle mesh's quantized tree read the way Bullet reads it, for the tests that keep
// the triangles near a moving shape or ray instead of walking the whole tree every sub-step.

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace cs {

/// A triangle of a mesh collider as Bullet's node callback reads it.
inline void readTriangle(const btStridingMeshInterface& triangles, int part, int triangle, btVector3 corners[3]) {
    const unsigned char *vertexBase, *indexBase;
    int vertexCount, vertexStride, indexStride, faceCount;
    PHY_ScalarType vertexType, indexType;
    const btVector3& scaling = triangles.getScaling();
    triangles.getLockedReadOnlyVertexIndexBase(&vertexBase, vertexCount, vertexType, vertexStride, &indexBase, indexStride,
                                               faceCount, indexType, part);
    const unsigned char* face = indexBase + triangle * indexStride;
    for (int j = 2; j >= 0; --j) {
        int v = 0;
        switch (indexType) {
            case PHY_SHORT: v = reinterpret_cast<const unsigned short*>(face)[j]; break;
            case PHY_UCHAR: v = face[j]; break;
            default: v = static_cast<int>(reinterpret_cast<const unsigned int*>(face)[j]); break;
        }
        if (vertexType == PHY_DOUBLE) {
            const double* p = reinterpret_cast<const double*>(vertexBase + v * vertexStride);
            corners[j] = btVector3(btScalar(p[0]) * scaling.getX(), btScalar(p[1]) * scaling.getY(), btScalar(p[2]) * scaling.getZ());
        } else {
            const float* p = reinterpret_cast<const float*>(vertexBase + v * vertexStride);
            corners[j] = btVector3(p[0] * scaling.getX(), p[1] * scaling.getY(), p[2] * scaling.getZ());
        }
    }
    triangles.unLockReadOnlyVertexBase(part);
}

inline const btOptimizedBvh* quantizedTree(const btCollisionShape* shape) {
    if (shape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) return nullptr;
    auto* bvh = const_cast<btBvhTriangleMeshShape*>(static_cast<const btBvhTriangleMeshShape*>(shape))->getOptimizedBvh();
    return bvh && bvh->isQuantized() ? bvh : nullptr;
}

/// Visits, in tree order, every leaf of a quantized tree whose box overlaps the quantized box
/// [qlo, qhi]; a node whose box does not overlap is skipped with its subtree.
template <class Visit>
void walkLeaves(const btOptimizedBvh& bvh, const unsigned short* qlo, const unsigned short* qhi, Visit&& visit) {
    const QuantizedNodeArray& nodes = const_cast<btOptimizedBvh&>(bvh).getQuantizedNodeArray();
    if (nodes.size() == 0) return;
    const int end = nodes[0].isLeafNode() ? 1 : nodes[0].getEscapeIndex();
    int index = 0;
    const btQuantizedBvhNode* node = &nodes[0];
    while (index < end) {
        const bool overlap = testQuantizedAabbAgainstQuantizedAabb(qlo, qhi, node->m_quantizedAabbMin, node->m_quantizedAabbMax) != 0;
        if (node->isLeafNode()) {
            if (overlap) visit(*node);
            ++node;
            ++index;
        } else if (overlap) {
            ++node;
            ++index;
        } else {
            const int escape = node->getEscapeIndex();
            node += escape;
            index += escape;
        }
    }
}

/// A leaf of a quantized tree as the tests keep it: its box, and its triangle in the mesh's space.
struct MeshLeaf {
    unsigned short qlo[3], qhi[3];
    int part, triangle;
    btVector3 corners[3];  // mesh space, scaled
};

/// Appends to `out`, in tree order, the leaves whose boxes overlap the quantized box [qlo, qhi].
inline void keepLeaves(const btOptimizedBvh& bvh, const btStridingMeshInterface& triangles, const unsigned short* qlo,
                       const unsigned short* qhi, std::vector<MeshLeaf>& out) {
    walkLeaves(bvh, qlo, qhi, [&](const btQuantizedBvhNode& node) {
        MeshLeaf leaf;
        for (int i = 0; i < 3; ++i) leaf.qlo[i] = node.m_quantizedAabbMin[i], leaf.qhi[i] = node.m_quantizedAabbMax[i];
        leaf.part = node.getPartId();
        leaf.triangle = node.getTriangleIndex();
        readTriangle(triangles, leaf.part, leaf.triangle, leaf.corners);
        out.push_back(leaf);
    });
}

}  // namespace cs
