// Binding skeletons to meshes.
#include <gtest/gtest.h>

#include "kiro/mesh.h"
#include "kiro/skeleton.h"
#include "small_meshes.h"

namespace {

TEST(SkinBinding, OneZeroWeightPerVertexAndTheKindStays) {
    Mesh *mesh = MakeTriangleMesh(3);  // 9 vertices
    Skeleton *skeleton = CreateSkeleton();
    Skeleton *other = CreateSkeleton();
    ASSERT_TRUE(mesh && skeleton && other);
    const int32_t kind = mesh->kind;
    EXPECT_EQ(AssignSkeletonToMesh(mesh, skeleton), 1);
    EXPECT_EQ(mesh->skeleton, skeleton);
    ASSERT_NE(mesh->skinWeights, nullptr);
    EXPECT_EQ(mesh->kind, kind);
    for (int32_t i = 0; i < mesh->vertexCount; ++i) {
        const SkinWeight &w = mesh->skinWeights[i];
        EXPECT_EQ(w.weights[0], 0.0f);
        EXPECT_EQ(w.weights[1], 0.0f);
        EXPECT_EQ(w.weights[2], 0.0f);
        EXPECT_EQ(w.boneIndices, 0u);
    }
    mesh->skinWeights[mesh->vertexCount - 1].boneIndices = 0x030201;  // the last one is in bounds

    // Binding again replaces the weights (the old array is freed) and the skeleton.
    EXPECT_EQ(AssignSkeletonToMesh(mesh, other), 1);
    EXPECT_EQ(mesh->skeleton, other);
    EXPECT_EQ(mesh->skinWeights[mesh->vertexCount - 1].boneIndices, 0u);

    RemoveSkeletonFromMesh(mesh);
    EXPECT_EQ(mesh->skeleton, nullptr);
    EXPECT_EQ(mesh->skinWeights, nullptr);
    RemoveSkeletonFromMesh(mesh);  // nothing left to free
    DeleteSkeleton(other);
    DeleteSkeleton(skeleton);
    DeleteMesh(mesh);
}

TEST(SkinBinding, EightVertexMesh) {
    Mesh *mesh = CreateMesh(8, 2, 0);
    Skeleton *skeleton = CreateSkeleton();
    ASSERT_TRUE(mesh && skeleton);
    EXPECT_EQ(AssignSkeletonToMesh(mesh, skeleton), 1);
    EXPECT_EQ(mesh->kind, MeshKindNotValidated);
    EXPECT_EQ(mesh->skinWeights[7].weights[2], 0.0f);
    DeleteMesh(mesh);  // frees the weights, not the skeleton
    DeleteSkeleton(skeleton);
}

}  // namespace
