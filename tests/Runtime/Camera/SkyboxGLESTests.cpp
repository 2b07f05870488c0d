// The camera's skybox on the OpenGL ES 1.1 device (Mesa pbuffer), pixels read back: a six-pass
// material shows the face the camera looks at in that face's pass colour, a one-pass material
// covers the whole view, and a camera that clears with a solid colour keeps its background. Also
// a whole camera render through the vertex-lit loop: a mesh lit by a directional light in front
// of the skybox.
#include "Runtime/Camera/Skybox.h"

#include "Runtime/Camera/Light.h"
#include "Runtime/Filters/MeshRenderer.h"

#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "tests/Runtime/Camera/CameraGLES11TestSupport.h"
#include "tests/Runtime/Filters/Mesh/MeshRendererTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Pass i colours: face 0 (+z) red, face 1 (-z) green, the rest blue.
const char kSixFaces[] = "Shader \"Test/SkyFaces\" { SubShader {"
                         " Pass { Cull Off ZWrite Off Color (1,0,0,1) }"
                         " Pass { Cull Off ZWrite Off Color (0,1,0,1) }"
                         " Pass { Cull Off ZWrite Off Color (0,0,1,1) }"
                         " Pass { Cull Off ZWrite Off Color (0,0,1,1) }"
                         " Pass { Cull Off ZWrite Off Color (0,0,1,1) }"
                         " Pass { Cull Off ZWrite Off Color (0,0,1,1) } } }";
const char kLitRed[] = "Shader \"Test/LitRed\" { SubShader { Pass { Tags { \"LightMode\" = \"Vertex\" }"
                       " Material { Diffuse (1,0,0,1) } Lighting On } } }";
const char kWholeCube[] = "Shader \"Test/SkyCube\" { SubShader { Pass { Cull Off ZWrite Off Color (1,1,0,1) } } }";

class SkyboxGLES11Test : public CameraGLES11Test
{
protected:
    // Clears to black, sets the camera's view and draws its skybox.
    void RenderSky()
    {
        ClearTo(0, 0, 0, 1);
        m_Device->SetViewMatrix(m_Camera->GetWorldToCameraMatrix());
        m_Camera->RenderSkybox();
    }
    void ExpectPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b)
    {
        const std::array<uint8_t, 4> pixel = ReadPixel(x, y);
        EXPECT_EQ(pixel[0], r) << x << "," << y;
        EXPECT_EQ(pixel[1], g) << x << "," << y;
        EXPECT_EQ(pixel[2], b) << x << "," << y;
    }
};

TEST_F(SkyboxGLES11Test, SixPassFacesAndWholeCube)
{
    m_Settings->SetSkyboxMaterial(MakeMaterial(kSixFaces));
    // Looking along +z, then turned half about y to look along -z.
    const struct
    {
        Quaternionf rotation;
        uint8_t r, g;
    } views[] = { { Quaternionf::identity, 255, 0 }, { Quaternionf(0.0f, 1.0f, 0.0f, 0.0f), 0, 255 } };
    for (const auto& view : views)
    {
        m_CameraObject->QueryComponent<Transform>()->SetRotation(view.rotation);
        RenderSky();
        ExpectPixel(kSize / 2, kSize / 2, view.r, view.g, 0);
    }

    m_Settings->SetSkyboxMaterial(MakeMaterial(kWholeCube));
    RenderSky();
    for (int y : { 1, kSize / 2, kSize - 2 })
        for (int x : { 1, kSize / 2, kSize - 2 })
            ExpectPixel(x, y, 255, 255, 0);

    m_Camera->SetClearFlags(Camera::kSolidColor);
    RenderSky();
    ExpectPixel(kSize / 2, kSize / 2, 0, 0, 0);
}

TEST_F(SkyboxGLES11Test, LitMeshThroughTheVertexLitLoopInFrontOfTheSky)
{
    m_Settings->SetSkyboxMaterial(MakeMaterial(kWholeCube));
    m_Settings->SetAmbientLight(ColorRGBAf(0, 0, 0, 1));
    MeshRendererScene scene;
    scene.Begin();
    // A quad across the middle of the view at z = 5, facing the camera.
    Mesh& mesh = scene.NewMesh();
    const Vector3f positions[4] = { { -1, -1, 5 }, { -1, 1, 5 }, { 1, 1, 5 }, { 1, -1, 5 } };
    const Vector3f normals[4] = { { 0, 0, -1 }, { 0, 0, -1 }, { 0, 0, -1 }, { 0, 0, -1 } };
    mesh.SetVertices(positions, 4);
    mesh.SetNormals(normals, 4);
    const uint32_t indices[6] = { 0, 1, 2, 0, 2, 3 };
    ASSERT_TRUE(mesh.SetIndicesComplex(indices, 6, 0, kMeshTopologyTriangles, 0));
    mesh.RecalculateBounds();
    MeshRenderer& renderer = scene.NewRenderer(&mesh);
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(0, Renderer::MaterialReference(MakeMaterial(kLitRed)));

    // A white directional light shining along +z, onto the quad's front.
    GameObject& lightObject = CreateGameObject("Sun", "Transform", "Light", nullptr);
    Light& light = *lightObject.QueryComponent<Light>();
    light.SetType(kLightDirectional);
    light.SetColor(ColorRGBAf(1, 1, 1, 1));
    light.SetIntensity(0.5f);

    for (bool lit : { true, false })
    {
        SCOPED_TRACE(lit);
        light.SetEnabled(lit);
        ClearTo(0, 0, 0, 1);
        Renderer::UpdateAllQueued();
        m_Camera->Cull();
        m_Camera->Render(0);
        const std::array<uint8_t, 4> centre = ReadPixel(kSize / 2, kSize / 2);
        // Head-on, the diffuse red times the light's colour and intensity; black without it
        // (the ambient is black).
        EXPECT_NEAR(centre[0], lit ? 128 : 0, 3);
        EXPECT_LT(centre[1], 30);
        EXPECT_LT(centre[2], 30);
        // Around the quad: the sky.
        ExpectPixel(1, 1, 255, 255, 0);
        ExpectPixel(kSize - 2, kSize - 2, 255, 255, 0);
    }
    DestroyObjectWithChecks(&lightObject);
    scene.End();
}
} // namespace
