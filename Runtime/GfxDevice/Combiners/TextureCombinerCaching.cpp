/*
 * Keeps one process-wide flag, false at startup, behind a plain getter and setter.
 */
#include "Runtime/GfxDevice/Combiners/TextureCombinerCaching.h"

namespace
{
bool s_TextureCombinerCaching = false;
}

bool GetTextureCombinerCaching()
{
    return s_TextureCombinerCaching;
}

void SetTextureCombinerCaching(bool enabled)
{
    s_TextureCombinerCaching = enabled;
}
