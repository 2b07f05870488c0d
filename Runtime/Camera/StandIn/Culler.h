#pragma once
// Stand-in for the culler of the scene-rendering area, under the culler's own names: the
// rendering-depth counter, the culling parameters a camera fills, the visible-node record and
// the per-camera Culler. Culling the scene of cullable renderers (Runtime/Camera/MirelScene) into
// a visible list comes with the culling area, so a cull here only empties the camera's visible
// list (refusing a recursive cull of the same camera); Flush empties every culler's
// output and starts a new scene frame. The culling area replaces this file. Main thread only.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

class BaseRenderer;

// Counts nested cull and render operations: true adds one, false takes one away.
void UpdateRenderingDepth(bool entering);
int GetRenderingDepth();

// What a camera hands to its culler (filled by Camera::CalculateCullingParameters).
struct CullingParameters
{
    enum { kMaxPlanes = 10, kLayerCount = 32 };
    enum LayerCullMode { kLayerCullNone = 0, kLayerCullPlanar = 1, kLayerCullSpherical = 2 };

    Vector3f lodPosition = Vector3f(0.0f, 0.0f, 0.0f);
    float lodFieldOfView = 0.0f;
    float lodOrthographicSize = 0.0f;
    int lodViewportHeight = 0;
    float cullingPlanes[kMaxPlanes][4] = {}; // normal x, y, z and distance; left, right, bottom, top, near, far
    int cullingPlaneCount = 0;
    uint32_t cullingMask = 0;
    float layerFarCullDistances[kLayerCount] = {};
    int layerCull = kLayerCullNone;
    uint8_t isOrthographic = 0;
    uint8_t useOcclusionCulling = 0;
    const void* lodMasks = nullptr;       // the scene's for one cull
    const void* occlusionBuffer = nullptr; // likewise
    Matrix4x4f worldToClip = Matrix4x4f::identity;
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
};

// One visible renderer of a camera's visible list.
struct VisibleNode
{
    BaseRenderer* renderer = nullptr;
    float lodFade = 0.0f;
};
typedef std::vector<VisibleNode> VisibleNodes;

class Culler
{
public:
    Culler();
    ~Culler();
    Culler(const Culler&) = delete;
    Culler& operator=(const Culler&) = delete;

    // Fills the visible list with the renderers the parameters see (none yet). A cull of this
    // culler from inside its own cull is refused with an error and changes nothing.
    void Cull(const CullingParameters& parameters, VisibleNodes& output);
    // Empties this culler's output.
    void FlushResults();
    bool IsCulling() const { return m_Culling; }

    // Empties every culler's output and starts a new scene frame (a level change calls it);
    // reported when a camera is being culled or rendered, and done anyway.
    static void Flush();

private:
    VisibleNodes* m_Output = nullptr;
    bool m_Culling = false;
};
