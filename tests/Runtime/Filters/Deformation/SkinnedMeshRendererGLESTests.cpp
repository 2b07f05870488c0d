// A skinned mesh drawn to pixels: a camera's cull and render on the OpenGL ES 1.1 device (Mesa
// pbuffer) take a skinned renderer through the vertex-lit loop. The quad's lower edge follows one
// bone and its upper edge another; as the upper bone moves between frames (the player loop's
// skinning pass between them), the rows the quad covers follow it, lit by a directional light.
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "tests/Runtime/Camera/CameraGLES11TestSupport.h"
#include "tests/Runtime/Filters/Mesh/MeshRendererTestSupport.h"

#include <cmath>
#include <vector>

namespace
{
const char kSkinnedLitRed[] = "Shader \"Test/SkinnedLitRed\" { SubShader { Pass { Tags { \"LightMode\" = \"Vertex\" }"
                              " Material { Diffuse (1,0,0,1) } Lighting On } } }";

// The quad sits this far in front of the camera (which looks along +z with a 60 degree field of
// view); half a unit either way of the centre.
constexpr float kSkinnedQuadDepth = 5.0f;

class SkinnedMeshGLES11Test : public CameraGLES11Test
{
protected:
    void SetUp() override
    {
        CameraGLES11Test::SetUp();
        if (HasFatalFailure())
            return;
        m_Settings->SetAmbientLight(ColorRGBAf(0, 0, 0, 1));
        m_Scene.Begin();
        m_Camera->SetClearFlags(Camera::kSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        m_Camera->SetFov(60.0f);
        m_Camera->SetRenderingPath(Camera::kRenderPathVertexLit);
    }
    void TearDown() override
    {
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            DestroyObjectWithChecks(*it);
        if (m_Settings != nullptr)
            m_Scene.End();
        Renderer::UpdateAllQueued();
        CameraGLES11Test::TearDown();
    }
    GameObject& Make(const char* name, const char* component)
    {
        m_Made.push_back(&CreateGameObject(name, "Transform", component, nullptr));
        return *m_Made.back();
    }
    // The pixel row (from the bottom) that shows height y at the quad's depth.
    static float RowOf(float y)
    {
        const float ndc = y / (kSkinnedQuadDepth * std::tan(30.0f * 3.14159265f / 180.0f));
        return (ndc + 1.0f) * 0.5f * kSize;
    }

    MeshRendererScene m_Scene;
    std::vector<GameObject*> m_Made;
};

TEST_F(SkinnedMeshGLES11Test, TheSkinnedQuadFollowsItsBonesThroughTheVertexLitLoop)
{
    Mirel::Material* material = MakeMaterial(kSkinnedLitRed);

    // Bind pose: the quad around the origin facing -z; vertices 0 and 1 (below) follow bone 0,
    // vertices 2 and 3 (above) bone 1; identity bind poses, so a bone at p moves its vertices by p.
    Mesh& mesh = m_Scene.NewMesh();
    const Vector3f positions[4] = { { -0.5f, -0.5f, 0 }, { 0.5f, -0.5f, 0 }, { -0.5f, 0.5f, 0 }, { 0.5f, 0.5f, 0 } };
    const Vector3f normals[4] = { { 0, 0, -1 }, { 0, 0, -1 }, { 0, 0, -1 }, { 0, 0, -1 } };
    mesh.SetVertices(positions, 4);
    mesh.SetNormals(normals, 4);
    const uint32_t triangles[6] = { 0, 2, 1, 1, 2, 3 };
    ASSERT_TRUE(mesh.SetIndicesComplex(triangles, 6, 0, kMeshTopologyTriangles, 0));
    mesh.RecalculateBounds();
    const Matrix4x4f poses[2] = { Matrix4x4f::identity, Matrix4x4f::identity };
    mesh.SetBindposes(poses, 2);
    const BoneInfluence weights[4] = { { { 1, 0, 0, 0 }, { 0, 0, 0, 0 } }, { { 1, 0, 0, 0 }, { 0, 0, 0, 0 } },
                                       { { 1, 0, 0, 0 }, { 1, 0, 0, 0 } }, { { 1, 0, 0, 0 }, { 1, 0, 0, 0 } } };
    ASSERT_TRUE(mesh.SetBoneWeights(weights, 4));

    Transform* bones[2] = { Make("Bone0", nullptr).QueryComponent<Transform>(), Make("Bone1", nullptr).QueryComponent<Transform>() };
    SkinnedMeshRenderer& renderer = *Make("Skinned", "SkinnedMeshRenderer").QueryComponent<SkinnedMeshRenderer>();
    renderer.SetBones({ PPtr<Transform>(bones[0]), PPtr<Transform>(bones[1]) });
    renderer.SetQuality(1);
    renderer.SetUpdateWhenOffscreen(true);
    renderer.SetMesh(&mesh);
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(0, Renderer::MaterialReference(material));

    // A white directional light shining along +z onto the quad's front, at half intensity.
    Light& light = *Make("Sun", "Light").QueryComponent<Light>();
    light.SetType(kLightDirectional);
    light.SetColor(ColorRGBAf(1, 1, 1, 1));
    light.SetIntensity(0.5f);

    bones[0]->SetPosition(Vector3f(0, 0, kSkinnedQuadDepth));
    // The upper bone's height per frame: the quad's top edge is half a unit above it; its bottom
    // edge stays at -0.5.
    const float upperBone[] = { 0.0f, 1.0f, -0.6f };
    for (size_t frame = 0; frame < sizeof(upperBone) / sizeof(upperBone[0]); ++frame)
    {
        SCOPED_TRACE(frame);
        bones[1]->SetPosition(Vector3f(0, upperBone[frame], kSkinnedQuadDepth));
        // The player loop's order: queued renderers, the skinning pass, then the camera.
        Renderer::UpdateAllQueued();
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true);
        m_Camera->Cull();
        m_Camera->Render(0);

        const float bottom = RowOf(-0.5f), top = RowOf(upperBone[frame] + 0.5f);
        int covered = 0, expectedCovered = 0;
        for (int y = 1; y < kSize - 1; ++y)
        {
            const float centre = y + 0.5f;
            if (std::fabs(centre - bottom) < 1.5f || std::fabs(centre - top) < 1.5f)
                continue;
            const bool inside = centre > bottom && centre < top;
            const std::array<uint8_t, 4> pixel = ReadPixel(kSize / 2, y);
            // Head-on, the diffuse red times the light's colour and intensity; black elsewhere.
            EXPECT_NEAR(pixel[0], inside ? 128 : 0, 3) << "row " << y;
            EXPECT_LT(pixel[1], 3) << "row " << y;
            covered += pixel[0] > 64 ? 1 : 0;
            expectedCovered += inside ? 1 : 0;
        }
        EXPECT_EQ(covered, expectedCovered);
        EXPECT_GT(expectedCovered, 0);
    }
}
} // namespace
