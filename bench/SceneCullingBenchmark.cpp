// Culling 10,000 registered renderers (mesh renderers on game objects spread over a grid, about
// half of them inside) against a camera's frustum through the scene of cullable renderers,
// callback and visibility bookkeeping included. The baseline is the least any cull does: the
// same boxes, in one flat array, tested against the same six planes into an index list. Prints
// nanoseconds per renderer (median of several passes, the two interleaved) and the ratio.
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/MirelScene.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr int kRendererCount = 10000;
constexpr int kPasses = 41;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A perspective-like frustum looking down -z from the origin: 90 degrees wide, near 0.3, far 60.
void FillFrustum(CullingParameters& parameters)
{
    const float s = std::sqrt(0.5f);
    const float planes[6][4] = {
        {s, 0, -s, 0}, {-s, 0, -s, 0}, {0, s, -s, 0}, {0, -s, -s, 0}, {0, 0, -1, -0.3f}, {0, 0, 1, 60.0f},
    };
    std::copy(&planes[0][0], &planes[0][0] + 24, &parameters.cullingPlanes[0][0]);
    parameters.cullingPlaneCount = 6;
    parameters.cullingMask = ~0u;
}

int s_Kept = 0;
bool CountKept(void*, const SceneNode&, const AABB&)
{
    ++s_Kept;
    return true;
}
} // namespace

int main()
{
    InitializeEngine();
    Object::InitializeInstanceIDCounter();
    CallPostInitializeClassCallbacks();
    GetMessageHandler().InheritHandlers();

    // 100 x 100 renderers on the plane y = 0 from x -50..50 and z -90..10.
    std::vector<GameObject*> objects;
    for (int i = 0; i < kRendererCount; ++i)
    {
        GameObject& gameObject = CreateGameObject("r", "Transform", "MeshRenderer", nullptr);
        const float x = static_cast<float>(i % 100) - 50.0f;
        const float z = 10.0f - static_cast<float>(i / 100);
        gameObject.QueryComponent<Transform>()->SetPosition(Vector3f(x, (i % 7) * 0.5f - 1.5f, z));
        objects.push_back(&gameObject);
    }
    Renderer::UpdateAllQueued();
    MirelScene& scene = GetScene();
    if (scene.GetNodeCount() != kRendererCount)
    {
        std::printf("expected %d renderers in the scene, found %d\n", kRendererCount, scene.GetNodeCount());
        return 1;
    }

    CullingParameters parameters;
    FillFrustum(parameters);
    std::vector<AABB> boxes(kRendererCount);
    for (int i = 0; i < kRendererCount; ++i)
        boxes[i] = scene.GetBounds(i);
    std::vector<int> indices(kRendererCount);
    const Plane* planes = reinterpret_cast<const Plane*>(parameters.cullingPlanes);

    std::vector<double> sceneTimes, baselineTimes;
    int baselineKept = 0;
    for (int pass = 0; pass < kPasses; ++pass)
    {
        scene.BeginFrame();
        s_Kept = 0;
        const auto start = std::chrono::steady_clock::now();
        scene.CullScene(parameters, &CountKept, nullptr);
        const auto middle = std::chrono::steady_clock::now();
        int kept = 0;
        for (int i = 0; i < kRendererCount; ++i)
            if (TestAABBAgainstPlanes(boxes[i], planes, 6))
                indices[kept++] = i;
        const auto end = std::chrono::steady_clock::now();
        baselineKept = kept;
        sceneTimes.push_back(std::chrono::duration<double, std::nano>(middle - start).count() / kRendererCount);
        baselineTimes.push_back(std::chrono::duration<double, std::nano>(end - middle).count() / kRendererCount);
    }
    if (s_Kept != baselineKept)
    {
        std::printf("the scene kept %d renderers, the plane test %d\n", s_Kept, baselineKept);
        return 1;
    }
    const double sceneTime = Median(sceneTimes);
    const double baselineTime = Median(baselineTimes);
    std::printf("culling %d renderers against a frustum (%d visible): scene %.2f ns/renderer, flat plane test %.2f ns/renderer, ratio %.2fx\n",
                kRendererCount, s_Kept, sceneTime, baselineTime, sceneTime / baselineTime);
    for (GameObject* gameObject : objects)
        DestroyGameObjectHierarchy(*gameObject);
    return 0;
}
