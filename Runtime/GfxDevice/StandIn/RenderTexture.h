#pragma once
// Stand-in for the render texture of the textures area: the device only asks the colour format of
// the active render texture (depth formats drop colour writes and colour clears). Replaced by the
// textures area.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class RenderTexture
{
public:
    explicit RenderTexture(RenderTextureFormat format) : m_ColorFormat(format) {}
    RenderTextureFormat GetColorFormat() const { return m_ColorFormat; }

private:
    RenderTextureFormat m_ColorFormat;
};
