#pragma once
// Frame statistics of the device: one current and one saved copy. The drawing paths add to the
// draw counters, the player loop resets them at the end of each frame.
#include <cstdint>

struct GfxDeviceStats
{
    // Draw counters (render-target changes through the render-loop counters): zeroed by
    // ResetDrawCounters, copied by Save/Restore; screen statistics and timing are kept.
    int32_t renderTargetChanges = 0;
    int32_t vertexBufferUploads = 0;
    int32_t vertexBufferUploadBytes = 0;
    int32_t indexBufferUploads = 0;
    int32_t indexBufferUploadBytes = 0;
    int32_t drawCalls = 0;
    int32_t triangles = 0;   // receives the primitive count, like primitives
    int32_t primitives = 0;
    int32_t vertices = 0;
    int32_t batches = 0;
    int32_t batchedObjects = 0;
    int32_t batchedTriangles = 0;
    int32_t batchedVertices = 0;
    int64_t drawTime = 0;     // clock ticks (nanoseconds) spent in draws
    int64_t batchingTime = 0; // clock ticks spent in batch set-up
    int32_t renderLoopCounters[7] = {}; // kept by the render loops

    // Screen statistics: width, height, three per-pixel byte sizes, a zero, the screen's bytes
    // and the render-texture bytes.
    int32_t screen[8] = {64, 64, 4, 4, 4, 0, 0xC000, 0};
    double frameStart = 0.0; // seconds since start-up
    float renderTime = 0.0f; // seconds accumulated
    int32_t extraValue = 0;  // copied with the draw counters
    bool insideFrame = false;

    // Adds one draw of `vertices` vertices with `primitiveCount` primitives.
    void AddDrawCall(int primitiveCount, int vertexCount)
    {
        ++drawCalls;
        triangles += primitiveCount;
        primitives += primitiveCount;
        vertices += vertexCount;
    }
    void ResetDrawCounters();
    void CopyDrawCountersFrom(const GfxDeviceStats& other);
};
