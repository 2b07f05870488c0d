// A camera's frame through the forward render loop on the OpenGL ES 2.0 device (Mesa pbuffer):
// 200 mesh renderers of one small lit quad, each with a base pass and an additional pass, under
// four per-pixel point lights that all reach every renderer, against the same scene with one of
// those lights. Camera::Cull and Camera::Render are timed together; the two scenes take turns
// in alternating rounds (bench/SideBySide.h). Prints the CPU time of the issuing thread per frame,
// the median ratio of the four-light frame to the one-light frame with its interval and the cost
// of each light beyond the first.
#include "bench/GLES20BenchEngine.h"
#include "bench/SideBySide.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace
{
constexpr int kRenderers = 200;
constexpr int kLights = 4;
constexpr int kFrames = 41;
constexpr int kTarget = 256;

const char kLitShader[] = "Shader \"Bench/ForwardLit\" { SubShader {"
                          " Pass { Tags { \"LightMode\" = \"ForwardBase\" } Material { Diffuse (1,1,1,1) } Lighting On }"
                          " Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Blend One One ZWrite Off Material { Diffuse (1,1,1,1) } Lighting On } } }";

Mesh* NewQuad()
{
    Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
    const Vector3f positions[4] = { { -0.2f, -0.2f, 0 }, { -0.2f, 0.2f, 0 }, { 0.2f, 0.2f, 0 }, { 0.2f, -0.2f, 0 } };
    const Vector3f normals[4] = { { 0, 0, -1 }, { 0, 0, -1 }, { 0, 0, -1 }, { 0, 0, -1 } };
    const uint32_t indices[6] = { 0, 1, 2, 0, 2, 3 };
    mesh->SetVertices(positions, 4);
    mesh->SetNormals(normals, 4);
    mesh->SetIndicesComplex(indices, 6, 0, kMeshTopologyTriangles, 0);
    mesh->RecalculateBounds();
    return mesh;
}
} // namespace

int main()
{
    GLES20BenchEngine engine;
    if (!StartGLES20BenchEngine(kTarget, engine))
        return 1;
    if (GetRenderBufferManager() == nullptr)
        InitializeRenderBufferManager();
    GetRenderManager().SetWindowRect(Rectf(0, 0, kTarget, kTarget));
    BuildSettings* settings = static_cast<BuildSettings*>(CreateObjectOfClass(ClassID(BuildSettings), 0, kMemBaseObject, kCreateObjectDefault));
    settings->SetEnableDynamicBatching(true);
    SetGameManager(kBuildSettingsSlot, settings);
    RenderSettings* renderSettings = static_cast<RenderSettings*>(CreateObjectOfClass(ClassID(RenderSettings), 0, kMemBaseObject, kCreateObjectDefault));
    renderSettings->Reset();
    SetGameManager(kRenderSettingsSlot, renderSettings);
    QualitySettings* quality = static_cast<QualitySettings*>(CreateObjectOfClass(ClassID(QualitySettings), 0, kMemBaseObject, kCreateObjectDefault));
    SetGameManager(kQualitySettingsSlot, quality);
    QualitySettings::QualitySettingList levels = quality->GetQualitySettings();
    for (QualitySetting& level : levels)
    {
        level.pixelLightCount = kLights;
        level.shadows = 0;
    }
    quality->SetQualitySettings(levels);

    Shader* shader = static_cast<Shader*>(CreateObjectOfClass(ClassID(Shader), 0, kMemBaseObject, kCreateObjectDefault));
    shader->SetText(kLitShader);
    Mirel::Material* material = Mirel::Material::CreateMaterial(*shader, 0);
    Mesh* quad = NewQuad();
    std::vector<GameObject*> objects;
    for (int i = 0; i < kRenderers; ++i)
    {
        GameObject& object = CreateGameObject("r", "Transform", "MeshRenderer", nullptr);
        object.QueryComponent<Transform>()->SetPosition(Vector3f(-3.0f + 0.4f * (i % 15), -3.0f + 0.45f * (i / 15), 8.0f));
        MeshRenderer* renderer = object.QueryComponent<MeshRenderer>();
        renderer->SetSharedMesh(PPtr<Mesh>(quad));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, Renderer::MaterialReference(material));
        objects.push_back(&object);
    }
    // Four point lights in front of the quads, each reaching all of them.
    std::vector<Light*> lights;
    for (int i = 0; i < kLights; ++i)
    {
        GameObject& object = CreateGameObject("light", "Transform", "Light", nullptr);
        object.QueryComponent<Transform>()->SetPosition(Vector3f(i % 2 == 0 ? -1.5f : 1.5f, i < 2 ? -1.5f : 1.5f, 6.0f));
        Light* light = object.QueryComponent<Light>();
        light->SetType(kLightPoint);
        light->SetRange(30.0f);
        light->SetRenderMode(kLightRenderModeImportant);
        objects.push_back(&object);
        lights.push_back(light);
    }
    GameObject& cameraObject = CreateGameObject("camera", "Transform", "Camera", nullptr);
    objects.push_back(&cameraObject);
    Camera& camera = *cameraObject.QueryComponent<Camera>();

    auto frame = [&] {
        Renderer::UpdateAllQueued();
        camera.Cull();
        camera.Render(0);
    };
    // One frame with lightCount lights: its CPU time, its draw calls counted; the GPU finishes
    // outside the measurement.
    int draws[2] = {0, 0};
    auto measure = [&](int lightCount, int& drawCount) {
        for (int i = 0; i < kLights; ++i)
            lights[static_cast<size_t>(i)]->SetEnabled(i < lightCount);
        const int before = engine.device->GetFrameStats().drawCalls;
        const double start = SideBySide::ThreadCPUNanoseconds();
        frame();
        const double end = SideBySide::ThreadCPUNanoseconds();
        drawCount = engine.device->GetFrameStats().drawCalls - before;
        gles().Finish();
        return (end - start) / 1e3;
    };
    // A frame of each before measuring, then the two in alternating rounds (bench/SideBySide.h).
    measure(1, draws[0]);
    measure(kLights, draws[1]);
    const SideBySide::Result result = SideBySide::Measure(kFrames, [&] { return measure(kLights, draws[1]); }, [&] { return measure(1, draws[0]); });
    std::printf("%d lit mesh renderers, forward base and additional passes, Camera::Cull + Camera::Render CPU time per frame\n", kRenderers);
    std::printf("(%d rounds, median of the rounds [97%% interval]; %d draws with 1 point light, %d with %d):\n", kFrames, draws[0], draws[1], kLights);
    SideBySide::Print("  4 point lights against 1", result, SideBySide::Goal::kNone, 0.0, "4 lights", "1 light", "us");
    const double perLight = result.difference.median / (kLights - 1);
    std::printf("  per additional light: %.1f us [%.1f-%.1f] (%.2f of the one-light frame)\n", perLight, result.difference.low / (kLights - 1),
                result.difference.high / (kLights - 1), perLight / result.baselineMedian);

    for (GameObject* object : objects)
        DestroyGameObjectHierarchy(*object);
    DeleteObjectWithLabel(material);
    DeleteObjectWithLabel(shader);
    DeleteObjectWithLabel(quad);
    SetGameManager(kQualitySettingsSlot, nullptr);
    DeleteObjectImmediate(quality);
    SetGameManager(kRenderSettingsSlot, nullptr);
    DeleteObjectImmediate(renderSettings);
    SetGameManager(kBuildSettingsSlot, nullptr);
    DeleteObjectImmediate(settings);
    SetGfxDevice(nullptr);
    engine.device.reset();
    return 0;
}
