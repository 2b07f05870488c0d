/*
 * Keeps one process-wide flag, false at start, behind a getter and setter.
 */
#include "Runtime/Camera/StandIn/RenderLoopPassCaching.h"

namespace
{
bool s_PassCaching = false;
}

bool IsRenderLoopPassCachingEnabled()
{
    return s_PassCaching;
}

void SetRenderLoopPassCachingEnabled(bool enabled)
{
    s_PassCaching = enabled;
}
