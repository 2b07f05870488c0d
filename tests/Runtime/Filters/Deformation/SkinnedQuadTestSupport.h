#pragma once
// The two-bone quad of the skinned renderer's pixel tests: a unit quad around the origin facing
// -z whose lower vertices follow bone 0 and upper vertices bone 1 (identity bind poses, so a
// bone at p turned by r moves a vertex v to p + r v and turns its normal by r), its renderer and
// light, and the check of the pixel column through the quad's centre.
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

inline ::testing::AssertionResult MakeTwoBoneQuad(Mesh& mesh)
{
    const Vector3f positions[4] = { { -0.5f, -0.5f, 0 }, { 0.5f, -0.5f, 0 }, { -0.5f, 0.5f, 0 }, { 0.5f, 0.5f, 0 } };
    const Vector3f normals[4] = { { 0, 0, -1 }, { 0, 0, -1 }, { 0, 0, -1 }, { 0, 0, -1 } };
    mesh.SetVertices(positions, 4);
    mesh.SetNormals(normals, 4);
    const uint32_t triangles[6] = { 0, 2, 1, 1, 2, 3 };
    if (!mesh.SetIndicesComplex(triangles, 6, 0, kMeshTopologyTriangles, 0))
        return ::testing::AssertionFailure() << "the quad's indices were refused";
    mesh.RecalculateBounds();
    const Matrix4x4f poses[2] = { Matrix4x4f::identity, Matrix4x4f::identity };
    mesh.SetBindposes(poses, 2);
    const BoneInfluence weights[4] = { { { 1, 0, 0, 0 }, { 0, 0, 0, 0 } }, { { 1, 0, 0, 0 }, { 0, 0, 0, 0 } },
                                       { { 1, 0, 0, 0 }, { 1, 0, 0, 0 } }, { { 1, 0, 0, 0 }, { 1, 0, 0, 0 } } };
    if (!mesh.SetBoneWeights(weights, 4))
        return ::testing::AssertionFailure() << "the quad's bone weights were refused";
    return ::testing::AssertionSuccess();
}

struct TwoBoneQuadScene
{
    Transform* bones[2] = {};
    SkinnedMeshRenderer* renderer = nullptr;
    Light* light = nullptr;
};

// The quad in the mesh, its two bones and its renderer (drawing it with the material, skinned on
// every frame), and a white directional light shining along +z onto the quad's front at half
// intensity, each on a game object made by make(name, component) (the fixture's, which destroys
// them).
template<class Make>
::testing::AssertionResult MakeTwoBoneQuadScene(Make make, Mesh& mesh, Mirel::Material* material, TwoBoneQuadScene& scene)
{
    const ::testing::AssertionResult made = MakeTwoBoneQuad(mesh);
    if (!made)
        return made;
    scene.bones[0] = make("Bone0", nullptr).template QueryComponent<Transform>();
    scene.bones[1] = make("Bone1", nullptr).template QueryComponent<Transform>();
    scene.renderer = make("Skinned", "SkinnedMeshRenderer").template QueryComponent<SkinnedMeshRenderer>();
    scene.light = make("Sun", "Light").template QueryComponent<Light>();
    if (scene.renderer == nullptr || scene.light == nullptr)
        return ::testing::AssertionFailure() << "no renderer or light was made";
    SkinnedMeshRenderer& renderer = *scene.renderer;
    renderer.SetBones({ PPtr<Transform>(scene.bones[0]), PPtr<Transform>(scene.bones[1]) });
    renderer.SetQuality(1);
    renderer.SetUpdateWhenOffscreen(true);
    renderer.SetMesh(&mesh);
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(0, Renderer::MaterialReference(material));
    scene.light->SetType(kLightDirectional);
    scene.light->SetColor(ColorRGBAf(1, 1, 1, 1));
    scene.light->SetIntensity(0.5f);
    return ::testing::AssertionSuccess();
}

// The pixel row (from the bottom) of a size-pixel picture with a 60 degree field of view that
// shows height y at the depth.
inline float TwoBoneQuadRowOf(float y, float depth, int size)
{
    const float ndc = y / (depth * std::tan(30.0f * 3.14159265f / 180.0f));
    return (ndc + 1.0f) * 0.5f * size;
}

// The centre column, read(x, y) giving a pixel: between the rows bottom and top (a pixel and a
// half either side of them left out) red of the value with no green or blue; black elsewhere.
template<class ReadPixel>
void ExpectTwoBoneQuadColumn(ReadPixel read, int size, float bottom, float top, int red)
{
    int covered = 0, expectedCovered = 0;
    for (int y = 1; y < size - 1; ++y)
    {
        const float centre = y + 0.5f;
        if (std::fabs(centre - bottom) < 1.5f || std::fabs(centre - top) < 1.5f)
            continue;
        const bool inside = centre > bottom && centre < top;
        const std::array<uint8_t, 4> pixel = read(size / 2, y);
        EXPECT_NEAR(pixel[0], inside ? red : 0, 3) << "row " << y;
        EXPECT_LT(pixel[1], 3) << "row " << y;
        EXPECT_LT(pixel[2], 3) << "row " << y;
        covered += pixel[0] > red / 2 ? 1 : 0;
        expectedCovered += inside ? 1 : 0;
    }
    EXPECT_EQ(covered, expectedCovered);
    EXPECT_GT(expectedCovered, 0);
}
