#include "Runtime/Camera/StandIn/Culler.h"

#include "Runtime/Camera/MirelScene.h"
#include "Runtime/Utilities/Logging.h"

#include <set>

namespace
{
int s_RenderingDepth = 0;

// Every culler, in creation order of their addresses (a plain set, as the flush walks it).
std::set<Culler*>& Cullers()
{
    static std::set<Culler*> cullers;
    return cullers;
}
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
    Cullers().insert(this);
}

Culler::~Culler()
{
    Cullers().erase(this);
}

void Culler::Cull(const CullingParameters& parameters, VisibleNodes& output)
{
    if (m_Culling)
    {
        ErrorString("Recursive culling with the same camera is not possible");
        return;
    }
    UpdateRenderingDepth(true);
    m_Culling = true;
    m_Output = &output;
    // The scene is culled by the culling area's culler: nothing is visible here.
    (void)parameters;
    m_Culling = false;
    UpdateRenderingDepth(false);
}

namespace
{
const char* const kFlushInsideRender = "Flushing Culler but we havent completed rendering. Are you setting material.shader inside of a Render call?";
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
    for (Culler* culler : Cullers())
        culler->FlushResults();
    GetScene().BeginFrame();
    GetScene().ClearVisibilityFlags();
}
