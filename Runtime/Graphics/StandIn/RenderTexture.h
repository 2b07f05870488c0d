#pragma once
// Stand-in for the render texture of the textures area: the device asks the colour format of the
// active render texture (depth formats drop colour writes and colour clears); a level change
// releases every render texture's device resources (none exist yet). Replaced by the textures
// area.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class RenderTexture
{
public:
    explicit RenderTexture(RenderTextureFormat format) : m_ColorFormat(format) {}
    RenderTextureFormat GetColorFormat() const { return m_ColorFormat; }

    static void ReleaseAll() {}

private:
    RenderTextureFormat m_ColorFormat;
};
