// 2,000 small mesh renderers (game objects with a transform and a mesh renderer, one shared
// 4-vertex quad with positions and colours, spread over the target) drawn with one pass, as a
// render loop does: each renderer's subset queued through the device's batch queue with its
// cached drawing matrix, then flushed. Measured with dynamic batching on (the mesh renderer
// merges the run into dynamic batches) and off (one draw per renderer), against the least any
// draw of the same geometry costs: the same 2,000 quads already in place in one combined mesh,
// drawn with one call. The three are measured in the same alternating rounds (bench/SideBySide.h), on
// the OpenGL ES 2.0 device (Mesa pbuffer). Prints the CPU time of the issuing thread per frame and
// the median ratios to the hand-batched draw with their intervals.
#include "bench/GLES20BenchEngine.h"
#include "bench/SideBySide.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Filters/Mesh/MeshSubsetDrawing.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "tests/Runtime/GfxDevice/VertexDataBuilder.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace
{
constexpr int kRenderers = 2000;
constexpr int kFrames = 61;
constexpr int kTarget = 256;

Vector3f PlaceOf(int i)
{
    return Vector3f(static_cast<float>((i * 7) % (kTarget - 4)), static_cast<float>((i * 13) % (kTarget - 4)), 0.0f);
}

// Quads of 4 x 4 pixels at the given offsets, one submesh.
Mesh* NewQuadsMesh(const std::vector<Vector3f>& offsets)
{
    Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
    std::vector<Vector3f> positions;
    std::vector<ColorRGBA32> colors;
    std::vector<uint32_t> indices;
    for (const Vector3f& o : offsets)
    {
        const uint32_t first = static_cast<uint32_t>(positions.size());
        positions.insert(positions.end(), {o, o + Vector3f(0, 4, 0), o + Vector3f(4, 4, 0), o + Vector3f(4, 0, 0)});
        colors.insert(colors.end(), 4, ColorRGBA32(255, 255, 255, 255));
        indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    mesh->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
    mesh->SetColors32(colors.data(), static_cast<uint32_t>(colors.size()));
    mesh->SetIndicesComplex(indices.data(), static_cast<uint32_t>(indices.size()), 0, kMeshTopologyTriangles, 0);
    mesh->RecalculateBounds();
    return mesh;
}
} // namespace

int main()
{
    GLES20BenchEngine engine;
    if (!StartGLES20BenchEngine(kTarget, engine))
        return 1;
    BuildSettings* settings = static_cast<BuildSettings*>(CreateObjectOfClass(ClassID(BuildSettings), 0, kMemBaseObject, kCreateObjectDefault));
    SetGameManager(kBuildSettingsSlot, settings);

    Matrix4x4f projection;
    projection.SetOrtho(0, kTarget, 0, kTarget, -1, 1);
    engine.device->SetViewport(0, 0, kTarget, kTarget);
    engine.device->SetProjectionMatrix(projection);
    engine.device->SetViewMatrix(Matrix4x4f::identity);
    TextureCombinersHandle* noTextures = engine.device->CreateTextureCombiners(0, nullptr, nullptr);
    engine.device->SetTextureCombiners(noTextures, nullptr);
    const Quelvar::ChannelAssigns pass = PositionColorChannels();

    Mesh* quad = NewQuadsMesh({Vector3f(0, 0, 0)});
    std::vector<Vector3f> places;
    std::vector<GameObject*> objects;
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < kRenderers; ++i)
    {
        GameObject& object = CreateGameObject("r", "Transform", "MeshRenderer", nullptr);
        object.QueryComponent<Transform>()->SetPosition(PlaceOf(i));
        MeshRenderer* renderer = object.QueryComponent<MeshRenderer>();
        renderer->SetSharedMesh(PPtr<Mesh>(quad));
        renderer->GetWorldBounds();
        objects.push_back(&object);
        renderers.push_back(renderer);
        places.push_back(PlaceOf(i));
    }
    Mesh* handBatched = NewQuadsMesh(places);

    BatchRenderer queue;
    auto queuedFrame = [&] {
        for (MeshRenderer* renderer : renderers)
        {
            const RendererTransformCache& info = renderer->GetTransformInfo();
            queue.Add(renderer, 0, &pass, info.worldMatrix, info.transformType);
        }
        queue.Flush();
    };
    auto handBatchedFrame = [&] {
        engine.device->SetWorldMatrixAndType(Matrix4x4f::identity, 0);
        DrawMeshSubset(pass, *handBatched, 0);
    };

    // One frame of a kind: its CPU time, its draw calls counted; the GPU finishes outside the
    // measurement.
    int draws[3] = {0, 0, 0};
    auto measure = [&](int kind) {
        if (kind > 0)
            settings->SetEnableDynamicBatching(kind == 1);
        const int before = engine.device->GetFrameStats().drawCalls;
        const double start = SideBySide::ThreadCPUNanoseconds();
        if (kind == 0)
            handBatchedFrame();
        else
            queuedFrame();
        const double end = SideBySide::ThreadCPUNanoseconds();
        draws[kind] = engine.device->GetFrameStats().drawCalls - before;
        gles().Finish();
        return SideBySide::Figures {(end - start) / 1e3};
    };
    // A frame of each before measuring (buffers made, programs compiled), then the three in the
    // same alternating rounds (bench/SideBySide.h).
    for (int kind = 0; kind < 3; ++kind)
        measure(kind);
    const SideBySide::Rounds rounds = SideBySide::MeasureSides(kFrames, {[&] { return measure(0); }, [&] { return measure(1); }, [&] { return measure(2); }});

    std::printf("%d mesh renderers of one 4-vertex quad, one pass, CPU time per frame (%d rounds, median of the rounds' ratios [97%% interval]):\n",
                kRenderers, kFrames);
    char label[2][80];
    std::snprintf(label[0], sizeof(label[0]), "dynamic batching on (%d draws)", draws[1]);
    std::snprintf(label[1], sizeof(label[1]), "dynamic batching off (%d draws)", draws[2]);
    const char* handBatchedLabel = "hand-batched, one combined mesh, one draw";
    SideBySide::Print("  batch queue, batching on, against the hand-batched draw", SideBySide::Compare(rounds, 1, 0), SideBySide::Goal::kNone, 0.0,
                      label[0], handBatchedLabel, "us");
    SideBySide::Print("  batch queue, batching off, against the hand-batched draw", SideBySide::Compare(rounds, 2, 0), SideBySide::Goal::kNone, 0.0,
                      label[1], handBatchedLabel, "us");
    SideBySide::Print("  dynamic batching on against off", SideBySide::Compare(rounds, 1, 2), SideBySide::Goal::kNone, 0.0, label[0], label[1], "us");

    engine.device->DeleteTextureCombiners(noTextures);
    for (GameObject* object : objects)
        DestroyGameObjectHierarchy(*object);
    DeleteObjectWithLabel(quad);
    DeleteObjectWithLabel(handBatched);
    SetGameManager(kBuildSettingsSlot, nullptr);
    DeleteObjectImmediate(settings);
    SetGfxDevice(nullptr);
    engine.device.reset();
    return 0;
}
