// A skinned mesh drawn to pixels: a camera's cull and render on the OpenGL ES 1.1 device (Mesa
// pbuffer) take a skinned renderer through the vertex-lit loop. The quad's lower edge follows one
// bone and its upper edge another; as the upper bone moves between frames (the player loop's
// skinning pass between them), the rows the quad covers follow it, lit by a directional light.
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"

#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "tests/Runtime/Camera/CameraGLES11TestSupport.h"
#include "tests/Runtime/Filters/Deformation/SkinnedQuadTestSupport.h"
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
    static float RowOf(float y) { return TwoBoneQuadRowOf(y, kSkinnedQuadDepth, kSize); }

    MeshRendererScene m_Scene;
    std::vector<GameObject*> m_Made;
};

TEST_F(SkinnedMeshGLES11Test, TheSkinnedQuadFollowsItsBonesThroughTheVertexLitLoop)
{
    Mirel::Material* material = MakeMaterial(kSkinnedLitRed);

    TwoBoneQuadScene quad;
    ASSERT_TRUE(MakeTwoBoneQuadScene([this](const char* name, const char* component) -> GameObject& { return Make(name, component); },
                                     m_Scene.NewMesh(), material, quad));
    Transform* const* bones = quad.bones;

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

        // Head-on, the diffuse red times the light's colour and intensity; black elsewhere.
        ExpectTwoBoneQuadColumn([this](int x, int y) { return ReadPixel(x, y); }, kSize, RowOf(-0.5f), RowOf(upperBone[frame] + 0.5f), 128);
    }
}
} // namespace
