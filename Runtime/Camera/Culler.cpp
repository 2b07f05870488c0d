/*
 * Builds one camera's list of visible renderers and keeps the global set that allows every such
 * list to be emptied at once. Cull works in three passes: the scene calls CullCallback for each
 * node it lets through, which fills the output and the message list; the messages then go out with
 * the scene locked; last, the transform caches are copied into the output. The pointer to the
 * caller's output stays in the culler after Cull, and FlushResults empties the list through it.
 */
#include "Runtime/Camera/Culler.h"

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/MirelScene.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cstring>
#include <set>

namespace
{
int s_RenderingDepth = 0;

// Every culler; Flush walks them in set order.
std::set<Culler*>& AllCullers()
{
    static std::set<Culler*> cullers;
    return cullers;
}

const char* const kFlushInsideRender = "Flushing Culler but we havent completed rendering. Are you setting material.shader inside of a Render call?";
} // namespace

void UpdateRenderingDepth(bool entering)
{
    s_RenderingDepth += entering ? 1 : -1;
}

int GetRenderingDepth()
{
    return s_RenderingDepth;
}

Culler::Culler()
{
    AllCullers().insert(this);
}

Culler::~Culler()
{
    // Flush calls through each pointer in the set, so a culler must leave it before its memory
    // goes.
    AllCullers().erase(this);
}

bool Culler::CullCallback(void* context, const SceneNode& node, const AABB&)
{
    Culler& culler = *static_cast<Culler*>(context);
    if (node.skipCallback == 0 && node.wantsRenderMessage != 0)
        culler.m_MessageRenderers.push_back(node.renderer);

    // The transform cache is filled after the messages (a script may move the renderer); the
    // bounds, inverse scale and type start at zero.
    VisibleNode visible;
    visible.worldAABB = AABB::zero;
    visible.localAABB = AABB::zero;
    visible.invScale = 0.0f;
    visible.transformType = 0;
    visible.renderer = node.renderer;
    const LODGroupManager* lodGroups = GetLODGroupManager();
    visible.lodFade = lodGroups != nullptr ? lodGroups->CalculateLODFade(node.lodGroupIndex, static_cast<uint32_t>(node.lodMask)) : 0.999f;
    culler.m_Output->push_back(visible);
    return true;
}

void Culler::Cull(CullingParameters& parameters, VisibleNodes& output)
{
    // m_Culling stays set while the messages go out, so a script that culls with the same camera
    // is stopped here, before it could clear the m_MessageRenderers the outer call is still
    // walking.
    if (m_Culling)
    {
        ErrorString("Recursive culling with the same camera is not possible");
        return;
    }
    UpdateRenderingDepth(true);
    m_Culling = true;
    m_Output = &output;
    m_MessageRenderers.clear();

    MirelScene* scene = GetScenePtr();
    if (scene != nullptr && parameters.cullingMask != 0)
        scene->CullScene(parameters, &Culler::CullCallback, this);

    // A script answering the message cannot add or remove renderers under our feet: the scene
    // defers both while locked.
    if (scene != nullptr)
        scene->SetLocked(true);
    for (BaseRenderer* baseRenderer : m_MessageRenderers)
    {
        Renderer* renderer = dynamic_cast<Renderer*>(baseRenderer);
        if (renderer == nullptr)
            continue;
        MessageData data;
        renderer->SendMessageToGameObject(kOnWillRenderObject, data);
    }
    if (scene != nullptr)
        scene->SetLocked(false);

    for (VisibleNode& visible : output)
    {
        BaseRenderer& renderer = *visible.renderer;
        // Clearing the flags after the refresh lets the next cull that sees this renderer copy the
        // cache without computing it again.
        if (renderer.IsTransformDirty() || renderer.IsBoundsDirty())
        {
            renderer.RefreshTransformCache();
            renderer.ClearDirtyFlags();
        }
        // The cast assigns only the base part, so the renderer and lodFade set in CullCallback
        // survive.
        static_cast<RendererTransformCache&>(visible) = renderer.GetTransformInfo();
    }

    m_Culling = false;
    UpdateRenderingDepth(false);
}

void Culler::FlushResults()
{
    if (s_RenderingDepth > 0 && m_Output != nullptr && !m_Output->empty())
        ErrorString(kFlushInsideRender);
    if (m_Output != nullptr)
        m_Output->clear();
}

void Culler::Flush()
{
    if (s_RenderingDepth > 0)
        ErrorString(kFlushInsideRender);
    for (Culler* culler : AllCullers())
        culler->FlushResults();
    if (MirelScene* scene = GetScenePtr())
    {
        scene->BeginFrame();
        scene->ClearVisibilityFlags();
    }
}
