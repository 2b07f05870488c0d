/*
 * Turns one camera's visible renderers into sorted drawing work and runs the frame's steps in a
 * fixed order. DoRenderLoop first stores the camera's view, sort mode and shadow culling data in
 * the RenderLoop, because light culling and the render objects are computed from them. The opaque
 * list is then drawn, followed by the skybox, the after-opaque filters and the transparent list,
 * and light culling is closed last. Replacement drawing is a separate path that builds its own
 * item list and leaves the RenderLoop alone. The remaining functions are shared helpers for pass
 * order, lightmap state and material lookup.
 */
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopTestHooks.h"

#include "Runtime/BaseClasses/ProcessHooks.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ScreenRect.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "Runtime/Shaders/Keywords/ShaderKeywords.h"
#include "External/quelvar/Library/GrabPasses.h"
#include "External/quelvar/Library/IntShader.h"
#include "External/quelvar/Library/ShaderTags.h"
#include "External/quelvar/State/TexEnv.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
// Depth of a point in front of the camera is minus this (the camera looks along -z).
float ViewSpaceZ(const Matrix4x4f& worldToCamera, const Vector3f& p)
{
    // The third row of the matrix applied to (p, 1). With an identity matrix the point (0, 0, -5)
    // gives -5, a depth of 5.
    return worldToCamera.Get(2, 0) * p.x + worldToCamera.Get(2, 1) * p.y + worldToCamera.Get(2, 2) * p.z + worldToCamera.Get(2, 3);
}

// Transparency sort modes of the camera: 0 by projection, 1 by distance, 2 by view depth.
bool SortsByDepth(const Camera& camera)
{
    switch (camera.GetTransparencySortMode())
    {
    case 2:
        return true;
    case 1:
        return false;
    // Mode 0 and unknown values follow the projection: orthographic cameras sort by depth,
    // perspective ones by distance.
    default:
        return camera.GetOrthographic();
    }
}

// The shadow culling data is what the lights are culled with and the shadows set up from: a loop
// with nothing to draw goes without.
void PrepareLoopForCamera(RenderLoop& loop, bool withShadowCullData)
{
    Camera& camera = *loop.camera;
    loop.worldToCamera = camera.GetWorldToCameraMatrix();
    loop.cameraPosition = camera.GetPosition();
    loop.renderRect = camera.GetRenderRectangle();
    loop.sortByDepth = SortsByDepth(camera);
    if (withShadowCullData)
        SetupShadowCullData(camera, loop.cameraPosition, loop.shadowCullDataStorage);
    // Set even when the data was not filled in, because DoRenderLoop dereferences this pointer
    // when it starts light culling.
    loop.shadowCullData = &loop.shadowCullDataStorage;
    loop.opaqueObjects.clear();
    loop.transparentObjects.clear();
}

// One render object per material of every visible renderer whose inverse scale is finite (a
// degenerate scale, 0 on an axis, is not drawn).
void AddRenderObjects(RenderLoop& loop, VisibleNodes& visibleNodes)
{
    // Taken by reference since the render objects keep the node's address; the list must not be
    // resized while they are in use.
    for (VisibleNode& node : visibleNodes)
    {
        if (!std::isfinite(node.invScale))
            continue;
        const Vector3f center = node.worldAABB.GetCenter();
        const float z = ViewSpaceZ(loop.worldToCamera, center);
        // Both modes give larger values to nearer objects. By depth, objects 3 and 5 units ahead
        // get -3 and -5; by distance they get -9 and -25, as the squared length saves a root and
        // keeps the order.
        const float sortValue = loop.sortByDepth ? z : -SqrMagnitude(loop.cameraPosition - center);
        BaseRenderer& renderer = *node.renderer;
        // A positive bias makes the object count as farther away: -3 with a bias of 4 becomes -7
        // and sorts behind an unbiased -5. In distance mode the bias is in squared units.
        const float sortDistance = sortValue - renderer.GetSortingBias();
        const int materialCount = renderer.GetMaterialCount();
        for (int i = 0; i < materialCount; ++i)
        {
            Mirel::Material* material = ResolveRenderMaterial(renderer, i);
            if (material == nullptr)
                continue;
            RenderObject object;
            object.material = material;
            object.queue = static_cast<int16_t>(material->GetRenderQueue());
            object.subsetIndex = static_cast<int16_t>(renderer.GetSubmeshForMaterial(i));
            // Kept beside the subset index because the two can differ: this is the material slot,
            // the other the submesh drawn with it.
            object.materialIndex = static_cast<int16_t>(i);
            object.lightmapIndex = static_cast<int16_t>(renderer.GetLightmapIndexByte());
            object.staticBatchKey = renderer.GetStaticBatchKey();
            object.sortDistance = sortDistance;
            object.viewDepth = -z;
            object.visibleNode = &node;
            object.shader = material->GetShader();
            (object.queue <= kRenderQueueOpaqueLast ? loop.opaqueObjects : loop.transparentObjects).push_back(object);
        }
    }
}

// Draws one of the two lists with the loop of the rendering path, or leaves the matching device
// state behind when there is nothing to draw. A path other than forward goes to the vertex-lit
// loop.
inline void DrawQueueRange(RenderLoop& loop, int renderingPath, RenderObjectList& objects, bool opaque, bool sRGB, bool anythingToDraw)
{
    // Published before PrepareRender, which receives the loop. The end is exclusive: the opaque
    // range [0, 2501) still holds queue 2500, and the transparent one starts at 2501.
    loop.firstQueue = opaque ? 0 : kRenderQueueTransparentFirst;
    loop.endQueue = opaque ? kRenderQueueTransparentFirst : kRenderQueueEnd;
    if (anythingToDraw)
    {
        if (renderingPath == Camera::kRenderPathForward)
            loop.forwardLoop->PrepareRender(loop, objects, opaque, sRGB);
        else
            loop.vertexLitLoop->PrepareRender(loop, objects, opaque, sRGB);
        return;
    }
    // What the drawing loop leaves behind from a pass with nothing to draw: the drawing hook
    // called (opaque pass), the forward loop's shadow keywords off or the vertex-lit loop's cached
    // combiners forgotten, sRGB writes off and the camera's view matrix (with an identity world
    // matrix) on the device.
    CallDrawingLoopHook(loop, opaque);
    // Tested after the hook, which is therefore called without a device as well.
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    if (renderingPath == Camera::kRenderPathForward)
        SetNoShadowsKeywords();
    else
        device.InvalidateTextureCombiners();
    device.SetSRGBWrite(false);
    device.SetViewMatrix(loop.worldToCamera);
}

// The index of a built-in name within its group (-1: not a built-in of that group). The
// property-name registry builds the built-in tables on its first use, so it is asked first.
int BuiltinSlot(const char* name, int group)
{
    using Quelvar::PropertyName;
    const int id = PropertyName::Init(name);
    return id != PropertyName::kNoProperty && (id & PropertyName::kBuiltinGroupMask) == group ? id & ~PropertyName::kBuiltinGroupMask : -1;
}

void BindBuiltinTexture(BuiltinShaderParamValues& values, int slot, TextureID texture)
{
    // Accepts the -1 of BuiltinSlot, so callers can pass a slot on without testing it.
    if (slot < 0)
        return;
    BuiltinTextureRecord& record = values.GetTextureRecord(slot);
    record.texture = texture;
    record.dimension = Quelvar::kShaderTexDim2D;
}
RenderLoopHook s_DrawingLoopHook = nullptr;
void* s_DrawingLoopHookData = nullptr;
} // namespace

// Does nothing for the transparent pass, so callers can hand over their pass flag unchecked.
void CallDrawingLoopHook(RenderLoop& loop, bool opaque)
{
    if (opaque && s_DrawingLoopHook != nullptr && loop.camera != nullptr)
        s_DrawingLoopHook(*loop.camera, s_DrawingLoopHookData);
}

// Holds one hook at a time: a new call replaces the last, and a null hook turns the calls off. The
// data pointer is stored as given and must stay valid for as long as the hook is set.
void SetRenderLoopHookForTests(RenderLoopHook hook, void* userData)
{
    s_DrawingLoopHook = hook;
    s_DrawingLoopHookData = userData;
}

Vector4f GetLightmapScaleOffset(const BaseRenderer& renderer, int staticBatchKey)
{
    if (staticBatchKey != 0)
        return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    const LightmapTilingOffset& tiling = renderer.GetLightmapTilingOffset();
    return Vector4f(tiling.x, tiling.y, tiling.z, tiling.w);
}

bool CanDecodeRGBMLightmaps()
{
    return gGraphicsCaps.reservedFlag14 && gGraphicsCaps.maxTexUnits > 2;
}

const VisibleLights& GetRenderLoopVisibleLights()
{
    // Callers get a reference, so the empty list has to outlive the call.
    static const VisibleLights kNone;
    LightManager* manager = GetLightManager();
    if (manager == nullptr)
        return kNone;
    return manager->IsCullingAsJob() ? GetJobCulledLights() : manager->GetVisibleLights();
}

// Orders two passes by the first criterion in which they differ. Take two objects in one queue
// with sort distances -9 and -25 and all else equal: opaque puts -9, the nearer, first, and
// transparent puts -25 first so that nearer surfaces blend over farther ones.
bool RenderPassLess(const RenderObject& a, const RenderObject& b, bool firstA, bool firstB, int batchKeys, int indexA, int indexB, bool opaque)
{
    if (a.queue != b.queue)
        return a.queue < b.queue;
    // For transparent objects distance outranks the first-pass test, which keeps back-to-front
    // order intact across objects.
    if (!opaque && a.sortDistance != b.sortDistance)
        return a.sortDistance < b.sortDistance;
    // In the opaque pass this puts the first passes of a whole queue ahead of its later passes,
    // whatever their distance.
    if (firstA != firstB)
        return firstA;
    // Comes before the opaque distance test: grouping passes with equal keys counts for more than
    // drawing near to far.
    if (batchKeys != 0)
        return batchKeys < 0;
    if (opaque && a.sortDistance != b.sortDistance)
        return a.sortDistance > b.sortDistance;
    // Makes the order definite between objects. Two later passes of the same object share the
    // index, so only the batch keys can separate them.
    return indexA < indexB;
}

// ---------------------------------------------------------------------------------------------
// The loop object

RenderLoop::RenderLoop(Camera& owner)
    : camera(&owner)
    , shadowCullData(nullptr)
    , renderRect(0.0f, 0.0f, 0.0f, 0.0f)
    , opaqueObjects(kMemRenderer)
    , transparentObjects(kMemRenderer)
    , imageFilters(new ImageFilters())
    , forwardLoop(new ForwardShaderRenderLoop(*this))
    , vertexLitLoop(new VertexLitRenderLoop(*this))
{
}

RenderLoop::~RenderLoop()
{
    // The two drawing loops were built with a reference to this object, so they go while its
    // members still exist.
    delete forwardLoop;
    delete vertexLitLoop;
    delete imageFilters;
}

RenderLoop* CreateRenderLoop(Camera& camera)
{
    return new RenderLoop(camera);
}

void DeleteRenderLoop(RenderLoop* loop)
{
    // A null loop is accepted, as delete ignores it.
    delete loop;
}

bool RenderLoopHasImageFilters(const RenderLoop& loop)
{
    return loop.imageFilters->HasFilters();
}

Mirel::Material* ResolveRenderMaterial(const BaseRenderer& renderer, int materialIndex)
{
    // Looked up again by instance ID on every call, so no pointer to a material that has since
    // gone is kept.
    PPtr<Mirel::Material> reference;
    reference.SetInstanceID(renderer.GetMaterialInstanceID(materialIndex));
    if (Mirel::Material* material = reference.Get())
        return material;
    return Mirel::Material::GetDefaultMaterial();
}

// ---------------------------------------------------------------------------------------------
// Dispatch

void DoRenderLoop(RenderLoop& loop, int renderingPath, VisibleNodes& visibleNodes)
{
    // Without a visible renderer or a renderable the drawing loops have nothing to light, shadow
    // or draw (a camera that draws only its GUI layer): no lights are culled then, and the passes
    // only leave behind what they always leave. The skybox and the image effects run either way.
    const bool anythingToDraw = !visibleNodes.empty() || !GetRenderManager().GetRenderables().empty();
    LightManager* lights = anythingToDraw ? GetLightManager() : nullptr; // none: nothing is culled
    // Must come before light culling, which reads the shadow culling data, and before
    // AddRenderObjects, which needs the view and the emptied lists.
    PrepareLoopForCamera(loop, anythingToDraw);
    // Only a third rendering path would cull lights as a job; the camera never hands one here.
    StartCullingLights(lights, *loop.shadowCullData, false);
    AddRenderObjects(loop, visibleNodes);

    const bool sRGB = GetActiveColorSpace() == 1;
    DrawQueueRange(loop, renderingPath, loop.opaqueObjects, true, sRGB, anythingToDraw);

    if (IsGfxDevicePresent())
        GetGfxDevice().SetSRGBWrite(sRGB);
    // Drawn after the opaque objects and before the transparent ones, which have to blend over it.
    // sRGB writes follow the colour space for this step and are switched off again below.
    loop.camera->RenderSkybox();
    if (IsGfxDevicePresent())
        GetGfxDevice().SetSRGBWrite(false);

    // Placed between the passes, so these filters work on a picture without transparent objects.
    // It may also move the camera to another target, in which the transparent pass then continues.
    RunImageEffects(loop, loop.camera->GetTargetTexture(), true);
    DrawQueueRange(loop, renderingPath, loop.transparentObjects, false, sRGB, anythingToDraw);
    // Closes the culling started above with the same manager pointer, null included, once both
    // passes are through.
    EndCullingLights(lights);
}

void RunImageEffects(RenderLoop& loop, RenderTexture* destination, bool afterOpaque)
{
    Camera& camera = *loop.camera;
    ImageFilters& filters = *loop.imageFilters;
    const bool effects = camera.HasImageEffects();
    const bool hasFilters = filters.HasFilters();
    // A frame drawn straight into the back buffer (multisampling) is copied into the filters'
    // buffer first.
    const bool grabbed = hasFilters && camera.ShouldRenderToBackbuffer();
    if (grabbed)
    {
        // The after-opaque step copies into the filters' first temporary, the final step into
        // their current target.
        RenderTexture* buffer = afterOpaque ? filters.GetFirstTemporary() : filters.GetCurrentTarget();
        if (buffer != nullptr)
        {
            const RectInt rect = RectfToRectInt(camera.GetScreenViewportRect(false));
            buffer->GrabPixels(rect.x, rect.y, rect.width, rect.height);
            Texture::SetTexelSizeYFlipped(*buffer, false);
        }
    }
    // Told whether the frame was grabbed. In that case the camera's target is left as it is below,
    // so the transparent pass goes on in the back buffer.
    filters.DoRender(destination, effects, afterOpaque, grabbed, camera.GetUsesHDRThisFrame());
    // Without filters there is no buffer to move into: the camera keeps its target.
    if (afterOpaque && hasFilters && !grabbed)
        camera.SetCurrentTargetTexture(filters.GetCurrentTarget());
}

void CleanupRenderLoop(RenderLoop&)
{
    // Grab textures are held in common and not per loop, which is why the parameter goes unused.
    Quelvar::ReleaseGrabTextures();
}

// ---------------------------------------------------------------------------------------------
// Replacement-shader drawing

void CollectReplacementItems(VisibleNodes& visibleNodes, Shader& replacementShader, const char* tag,
                             const Matrix4x4f& worldToCamera, dynamic_array<ReplacementItem>& out)
{
    // Builds the list in two steps: choose a subshader for each material slot of each renderer,
    // then sort. A null tag counts as an empty one and selects subshader 0 without looking at the
    // material's own shader.
    out.clear();
    const bool emptyTag = tag == nullptr || tag[0] == '\0';
    const int tagID = emptyTag ? -1 : Quelvar::GetTagID(tag);
    const Quelvar::IntShader* replacement = replacementShader.GetShader();
    // A starting capacity, not a limit: 100 renderers reserve 25 items, and push_back grows the
    // array from there.
    out.reserve(visibleNodes.size() / 4);
    for (VisibleNode& node : visibleNodes)
    {
        const float z = ViewSpaceZ(worldToCamera, node.worldAABB.GetCenter());
        BaseRenderer& renderer = *node.renderer;
        const int materialCount = renderer.GetMaterialCount();
        for (int i = 0; i < materialCount; ++i)
        {
            Mirel::Material* material = ResolveRenderMaterial(renderer, i);
            if (material == nullptr)
                continue;
            int subShaderIndex = 0;
            if (!emptyTag)
            {
                const Shader* shader = material->GetShader();
                const Quelvar::IntShader* own = shader != nullptr ? shader->GetShader() : nullptr;
                // A negative value stands for a missing shader or tag, and the slot is left out.
                const int value = own != nullptr ? own->GetTag(tagID, true) : -1;
                if (value < 0 || replacement == nullptr)
                    continue;
                // Matches by value, not by position: the material's tag value is searched for
                // among the replacement's subshaders.
                subShaderIndex = replacement->FindSubShaderWithTagValue(tagID, value);
                if (subShaderIndex < 0)
                    continue;
            }
            out.push_back(ReplacementItem { z, subShaderIndex, material, &node, &replacementShader, i });
        }
    }
    // Larger z is nearer. Items (subshader 1, z -3), (0, -8) and (0, -2) come out as (0, -2), (0,
    // -8), (1, -3). The sort is stable, so ties keep the order of the visible list and of the
    // material slots.
    std::stable_sort(out.begin(), out.end(), [](const ReplacementItem& a, const ReplacementItem& b) {
        if (a.subShaderIndex != b.subShaderIndex)
            return a.subShaderIndex < b.subShaderIndex;
        return a.z > b.z;
    });
}

void RenderWithReplacement(VisibleNodes& visibleNodes, Shader& replacementShader, const char* tag)
{
    const Camera* current = GetRenderManager().GetCurrentCamera();
    // Without a current camera the view is the identity, and items are sorted by their world z.
    const Matrix4x4f worldToCamera = current != nullptr ? current->GetWorldToCameraMatrix() : Matrix4x4f::identity;
    dynamic_array<ReplacementItem> items(kMemDefaultTemp);
    CollectReplacementItems(visibleNodes, replacementShader, tag, worldToCamera, items);
    const Quelvar::IntShader* replacement = replacementShader.GetShader();
    if (!IsGfxDevicePresent() || replacement == nullptr)
        return;

    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(worldToCamera);
    for (const ReplacementItem& item : items)
    {
        device.SetInverseScale(1.0f);
        // Needed for the empty tag, which picks subshader 0 without checking that it exists: with
        // a count of 0 the test 0 >= 0 skips the item.
        if (item.subShaderIndex >= replacement->GetSubShaderCount())
            continue;
        const int passCount = replacement->GetSubShader(item.subShaderIndex).GetPassCount();
        const VisibleNode& node = *item.visibleNode;
        for (int pass = 0; pass < passCount; ++pass)
        {
            // The pass state comes from the replacement shader, set through the object's own
            // material. A null result means the pass is not drawn.
            const Quelvar::ChannelAssigns* channels = item.material->SetPassWithShader(pass, item.shader, item.subShaderIndex);
            if (channels == nullptr)
                continue;
            SetWorldMatrixAndType(node.worldMatrix, node.transformType);
            node.renderer->Render(node.renderer->GetSubmeshForMaterial(item.materialIndex), *channels);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Per-object operations of both loops

void SetWorldMatrixAndType(const Matrix4x4f& matrix, DeviceTransformType type)
{
    GetGfxDevice().SetWorldMatrixAndType(matrix, type);
}

bool SetupObjectLightmaps(const LightmapSettings* settings, int lightmapIndex, const Vector4f& scaleOffset, bool setMatrix)
{
    // Keyword indices are looked up once, at the first call, and reused for later objects.
    static const int kLightmapOn = GetShaderKeywordIndex("LIGHTMAP_ON");
    static const int kLightmapOff = GetShaderKeywordIndex("LIGHTMAP_OFF");
    static const int kDirLightmapOn = GetShaderKeywordIndex("DIRLIGHTMAP_ON");
    static const int kDirLightmapOff = GetShaderKeywordIndex("DIRLIGHTMAP_OFF");

    const TextureID* ids = settings != nullptr ? settings->GetLightmapTexIDs() : nullptr;
    // The order of the tests matters: ids is null when settings is, so the later tests may use
    // settings, and the index is checked against its bounds before the array is read. A first
    // texture ID of 0 counts as no lightmap.
    const bool lightmapped = ids != nullptr && lightmapIndex >= 0 && lightmapIndex < settings->GetLightmapTexIDCount()
        && ids[lightmapIndex * LightmapSettings::kTexIDsPerLightmap] != 0;
    if (!lightmapped)
    {
        // Keywords keep their state between objects, so both pairs are written here too; otherwise
        // an object without a lightmap would inherit the previous one's. On either path one
        // keyword of each pair ends up on and the other off.
        EnableShaderKeyword(kLightmapOff);
        EnableShaderKeyword(kDirLightmapOff);
        DisableShaderKeyword(kLightmapOn);
        DisableShaderKeyword(kDirLightmapOn);
        return false;
    }

    EnableShaderKeyword(kLightmapOn);
    DisableShaderKeyword(kLightmapOff);
    const bool directional = settings->GetLightmapsMode() == kDirectionalLightmapsMode;
    EnableShaderKeyword(directional ? kDirLightmapOn : kDirLightmapOff);
    DisableShaderKeyword(directional ? kDirLightmapOff : kDirLightmapOn);

    // Only the binding needs a device. Without one the keywords are still switched and the result
    // is still true.
    if (IsGfxDevicePresent())
    {
        static const int kLightmapSlot = BuiltinSlot("mirel_Lightmap", Quelvar::PropertyName::kBuiltinTexEnvGroup);
        static const int kLightmapIndSlot = BuiltinSlot("mirel_LightmapInd", Quelvar::PropertyName::kBuiltinTexEnvGroup);
        static const int kLightmapThirdSlot = BuiltinSlot("mirel_LightmapThird", Quelvar::PropertyName::kBuiltinTexEnvGroup);
        static const int kLightmapST = BuiltinSlot("mirel_LightmapST", Quelvar::PropertyName::kBuiltinVectorGroup);
        BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
        // The IDs lie in one flat array, a run of kTexIDsPerLightmap for each lightmap; this
        // points at the run of the requested index.
        const TextureID* entry = ids + lightmapIndex * LightmapSettings::kTexIDsPerLightmap;
        const TextureID black = GetBlackTexture();
        BindBuiltinTexture(values, kLightmapSlot, entry[0]);
        // Black stands in for an absent second or third texture, so the slot does not keep what an
        // earlier object bound.
        BindBuiltinTexture(values, kLightmapIndSlot, entry[1] != 0 ? entry[1] : black);
        BindBuiltinTexture(values, kLightmapThirdSlot, entry[2] != 0 ? entry[2] : black);
        if (kLightmapST >= 0)
            values.SetVectorParam(kLightmapST, scaleOffset.x, scaleOffset.y, scaleOffset.z, scaleOffset.w);
        if (setMatrix)
        {
            // Scale on the diagonal and offset in the last column give u * scale + offset: with
            // scale 0.5 and offset 0.25, u from 0 to 1 maps to 0.25 to 0.75.
            Matrix4x4f matrix = Matrix4x4f::identity;
            matrix.Get(0, 0) = scaleOffset.x;
            matrix.Get(1, 1) = scaleOffset.y;
            matrix.Get(0, 3) = scaleOffset.z;
            matrix.Get(1, 3) = scaleOffset.w;
            values.GetMatrixParam(kShaderMatLightmapMatrix) = matrix;
        }
    }
    return true;
}

bool IsSoftVegetationOn()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings the answer is false.
    return quality != nullptr && quality->GetCurrent().softVegetation;
}
