#pragma once
// The culler of one camera: it hands the camera's CullingParameters to the scene of cullable
// renderers (Runtime/Camera/MirelScene.h), turns every renderer the scene lets through into one
// VisibleNode of the camera's visible list (with its LOD fade and a copy of its transform cache),
// and sends "OnWillRenderObject" to the visible renderers whose game objects handle it. The
// global rendering-depth counter guards against flushing a culler's results in the middle of a
// render. Main thread only; the counter and the set of cullers are plain globals.
#include "Runtime/GfxDevice/Renderers/BaseRenderer.h"
#include "Runtime/Filters/SceneNode.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

// Counts nested cull and render operations (0: none running): true adds one, false takes one.
// Camera::Render, Camera::CustomCull, the depth textures and Culler::Cull raise it on entry.
void UpdateRenderingDepth(bool entering);
int GetRenderingDepth();

// What a camera hands to its culler (filled by Camera::CalculateCullingParameters, read by the
// scene).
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
    const void* lodMasks = nullptr;       // the scene's, for the duration of one cull
    const void* occlusionBuffer = nullptr; // likewise
    Matrix4x4f worldToClip = Matrix4x4f::identity;
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
};

// One visible renderer of a camera's visible list: the renderer's transform cache as it was
// after the cull (world matrix, world and local bounds, inverse scale, transform type), the
// renderer and its LOD cross-fade for this camera. Valid from the cull to the end of the same
// camera's render.
struct VisibleNode : RendererTransformCache
{
    BaseRenderer* renderer = nullptr;
    float lodFade = 0.0f;
};
typedef std::vector<VisibleNode> VisibleNodes;

class Culler
{
public:
    // Enters the culler in the global set that Flush walks.
    Culler();
    ~Culler();
    Culler(const Culler&) = delete;
    Culler& operator=(const Culler&) = delete;

    // Appends the renderers the parameters see to output (a culling mask of 0 sees none), sends
    // "OnWillRenderObject" to those that want it, then refreshes and copies each visible
    // renderer's transform cache. A cull of this culler from inside its own cull is refused with
    // an error and changes nothing.
    void Cull(CullingParameters& parameters, VisibleNodes& output);
    // Empties this culler's output (reported, and done anyway, while a camera is being culled or
    // rendered).
    void FlushResults();
    bool IsCulling() const { return m_Culling; }
    // The renderers told "OnWillRenderObject" by the last cull, in order.
    const std::vector<BaseRenderer*>& GetMessageRenderers() const { return m_MessageRenderers; }

    // Empties every culler's output, starts a new scene frame and clears the scene's visibility
    // flags (the level loader calls it when it replaces the level); reported while a camera is
    // being culled or rendered, and done anyway.
    static void Flush();

private:
    // The scene's callback for each node that passed every test.
    static bool CullCallback(void* context, const SceneNode& node, const AABB& bounds);

    VisibleNodes* m_Output = nullptr;
    std::vector<BaseRenderer*> m_MessageRenderers;
    bool m_Culling = false;
};
