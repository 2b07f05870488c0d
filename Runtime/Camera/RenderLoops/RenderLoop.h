#pragma once
// The render-loop dispatch of one camera. Every camera owns one RenderLoop (made by its
// constructor, deleted by its destructor). Once the camera has culled and cleared, DoRenderLoop
// turns the visible list into render objects, one per renderer and material, splits them at
// render queue 2500 into an opaque and a transparent list and draws the two with the forward or
// the vertex-lit loop, with the skybox and the after-opaque image effects between them. Also
// here: the replacement-shader drawing of the depth textures, the image-effect step, and two
// per-object operations of both loops (the world matrix, an object's lightmaps). Main thread only.
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstdint>

class Camera;
class ForwardShaderRenderLoop;
class ImageFilters;
class LightmapSettings;
class RenderTexture;
class Shader;
class VertexLitRenderLoop;
namespace Mirel
{
class Material;
}

// Queues up to this one draw in the opaque pass, the rest in the transparent pass.
enum { kRenderQueueOpaqueLast = 2500, kRenderQueueTransparentFirst = 2501, kRenderQueueEnd = 5000 };

// One visible renderer drawn with one of its materials.
struct RenderObject
{
    Mirel::Material* material;  // the renderer's material, or the default material
    int16_t queue;              // the material's render queue
    int16_t subsetIndex;        // BaseRenderer::GetSubmeshForMaterial of the material index
    int16_t materialIndex;
    int16_t lightmapIndex;      // the renderer's "m_LightmapIndex" byte
    int staticBatchKey;         // 0: not statically batched
    float sortDistance;         // the camera sort value minus the renderer's sorting bias
    float viewDepth;            // depth of the bounds centre in front of the camera
    VisibleNode* visibleNode;   // in the camera's visible list: valid until the camera's render ends
    Shader* shader;             // the material's shader
};
typedef dynamic_array<RenderObject> RenderObjectList;

struct RenderLoop
{
    explicit RenderLoop(Camera& owner);
    ~RenderLoop();
    RenderLoop(const RenderLoop&) = delete;
    RenderLoop& operator=(const RenderLoop&) = delete;

    Camera* camera;
    ShadowCullData* shadowCullData;   // points at the member below while the camera renders
    Matrix4x4f worldToCamera = Matrix4x4f::identity; // this frame's copy
    Rectf renderRect;                 // Camera::GetRenderRectangle of this frame
    Vector3f cameraPosition = Vector3f(0.0f, 0.0f, 0.0f);
    bool sortByDepth = false;         // view depth (true) or distance from the camera (false)
    int firstQueue = 0;               // queue range of the pass being drawn: [firstQueue, endQueue)
    int endQueue = 0;
    ShadowCullData shadowCullDataStorage;
    RenderObjectList opaqueObjects;   // emptied at every dispatch, storage kept
    RenderObjectList transparentObjects;
    ImageFilters* imageFilters;       // owned: the camera's image-filter lists
    ForwardShaderRenderLoop* forwardLoop; // owned
    VertexLitRenderLoop* vertexLitLoop;   // owned
};

RenderLoop* CreateRenderLoop(Camera& camera);
void DeleteRenderLoop(RenderLoop* loop);

// Rendering paths: 0 vertex lit, 1 forward (the camera has turned deferred into forward).
void DoRenderLoop(RenderLoop& loop, int renderingPath, VisibleNodes& visibleNodes);
// The camera's image filters after the opaque queues (afterOpaque) or after everything.
void RunImageEffects(RenderLoop& loop, RenderTexture* destination, bool afterOpaque);
// End of the camera's render: the textures taken by grab passes go back to the pool.
void CleanupRenderLoop(RenderLoop& loop);
// The loop's image filters hold any filter.
bool RenderLoopHasImageFilters(const RenderLoop& loop);

// Draws every visible renderer with a subshader of the replacement shader: with an empty tag the
// first subshader; otherwise the subshader whose value of the tag equals the value in the
// material's own shader (a material whose shader lacks the tag, or without a matching
// subshader, is not drawn). Nearest first within one subshader.
void RenderWithReplacement(VisibleNodes& visibleNodes, Shader& replacementShader, const char* tag);

// One item of the replacement drawing (exposed for tests of the choice).
struct ReplacementItem
{
    float z;                 // view-space depth of the bounds centre (nearer is larger)
    int subShaderIndex;
    Mirel::Material* material;
    VisibleNode* visibleNode;
    Shader* shader;          // the replacement shader
    int materialIndex;
};
// The items RenderWithReplacement draws, sorted by subshader and then nearest first.
void CollectReplacementItems(VisibleNodes& visibleNodes, Shader& replacementShader, const char* tag,
                             const Matrix4x4f& worldToCamera, dynamic_array<ReplacementItem>& out);

// Forwards to the device.
void SetWorldMatrixAndType(const Matrix4x4f& matrix, DeviceTransformType type);

// Switches the lightmap keywords and binds the object's lightmaps (with setMatrix also the
// lightmap matrix); true when the object is lightmapped. scaleOffset: scale x, scale y, offset
// x, offset y.
bool SetupObjectLightmaps(const LightmapSettings* settings, int lightmapIndex, const Vector4f& scaleOffset, bool setMatrix);

// The current quality level's "softVegetation" flag.
bool IsSoftVegetationOn();

// Lightmap tiling of an object as scale x, scale y, offset x, offset y; statically batched
// geometry carries its tiling in its vertices: (1, 1, 0, 0).
Vector4f GetLightmapScaleOffset(const BaseRenderer& renderer, int staticBatchKey);
// The device decodes RGBM lightmaps in fixed function (a capability flag and more than two units).
bool CanDecodeRGBMLightmaps();
// The visible lights of the camera being drawn (the culling job's when it culled them).
const VisibleLights& GetRenderLoopVisibleLights();
// The pass order both drawing loops share. Opaque: queue, first pass first, the loop's batch
// keys (batchKeys: their comparison, -1, 0 or 1), sort distance descending (near to far), object
// index. Transparent: queue, sort distance ascending, first pass first, the batch keys, object
// index.
bool RenderPassLess(const RenderObject& a, const RenderObject& b, bool firstA, bool firstB, int batchKeys, int indexA, int indexB, bool opaque);
// The same over two pass entries of a loop, with the loop's first-pass test and key comparison.
template<class Entry, class FirstPass, class BatchKeys>
bool RenderPassEntryLess(const RenderObject* objects, const Entry& pa, const Entry& pb, bool opaque, FirstPass firstPass, BatchKeys batchKeys)
{
    const RenderObject& a = objects[pa.objectIndex];
    const RenderObject& b = objects[pb.objectIndex];
    return RenderPassLess(a, b, firstPass(pa), firstPass(pb), batchKeys(a, b, pa, pb), pa.objectIndex, pb.objectIndex, opaque);
}

// The passes of an object that a loop draws: usable(p) says whether pass p is drawn; emit(p,
// first, multi) is called for each drawn pass in order, first for the first of them, multi when
// at least two of the first maxCounted passes are drawn (counting stops there).
template<class Usable, class Emit>
void ForEachUsablePass(int passCount, int maxCounted, Usable usable, Emit emit)
{
    int count = 0;
    for (int p = 0; p < passCount && count < maxCounted; ++p)
        if (usable(p))
            ++count;
    bool first = true;
    for (int p = 0; p < passCount; ++p)
    {
        if (!usable(p))
            continue;
        emit(p, first, count >= 2);
        first = false;
    }
}

// A loop's pass collection: an entry { objectIndex, word } for each pass of the object that the
// loop draws (usable(p)), in pass order; word(p) is the pass's own bits, to which firstBit is
// added for the first drawn pass and multiBit for every pass of an object with two or more.
template<class Entry, class Usable, class Word>
void CollectUsablePasses(dynamic_array<Entry>& passes, int objectIndex, int passCount, int maxCounted, uint32_t firstBit, uint32_t multiBit, Usable usable,
                         Word word)
{
    ForEachUsablePass(passCount, maxCounted, usable, [&](int p, bool first, bool multi) {
        uint32_t data = word(p);
        if (first)
            data |= firstBit;
        if (multi)
            data |= multiBit;
        passes.push_back(Entry { objectIndex, data });
    });
}

// Sorts a loop's pass entries in its opaque or its transparent order over the list's objects.
template<class OpaqueLess, class TransparentLess, class Entry>
void SortPassEntries(dynamic_array<Entry>& passes, const RenderObject* objects, bool opaque)
{
    if (opaque)
        std::sort(passes.begin(), passes.end(), OpaqueLess { objects });
    else
        std::sort(passes.begin(), passes.end(), TransparentLess { objects });
}

// Calls the hook for a camera's opaque list.
void CallDrawingLoopHook(RenderLoop& loop, bool opaque);

// The material a renderer draws its slot with: the referenced one, or the default material
// when the reference is empty or gone.
Mirel::Material* ResolveRenderMaterial(const BaseRenderer& renderer, int materialIndex);
