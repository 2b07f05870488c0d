/*
 * Defines the shared capability record, its default format tables and the probe step common to
 * both OpenGL ES back ends. The step reads GL strings, so a context must be current, and it sizes
 * the texture budget from physical memory.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include "PlatformDependent/iPhonePlayer/DeviceInformation.h"
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>

GraphicsCaps gGraphicsCaps;

GraphicsCaps::GraphicsCaps()
{
    for (int i = 0; i < kTextureFormatCount; ++i)
        supportsTextureFormat[i] = i <= 13;
    for (int i = 0; i < kRTFormatCount; ++i)
        supportsRenderTextureFormat[i] = (i == 7 || i == 9);
}

float ComputeVideoMemoryMB(int physicalMemoryMB)
{
    const int m = std::max(physicalMemoryMB, 0);
    int p = 1;
    while (p < m)
        p *= 2;
    // For 768 MB, p is 1024 and min(256, 256) gives 256. For 1000 MB, min(256, 24) is below 1000 /
    // 16, so the result is 62.
    return static_cast<float>(std::max(std::min(p / 4, p - m), m / 16));
}

namespace
{
std::string GetGLString(GLenum name)
{
    const GLubyte* text = gles().GetString(name);
    // A std::string must not be built from null, hence the substitute text.
    return text ? reinterpret_cast<const char*>(text) : "<unknown>";
}
}

void GraphicsCaps::InitCommonGLES()
{
    reservedNumber0 = 0;
    reservedNumber1 = 0;
    rendererString = GetGLString(GL_RENDERER);
    vendorString = GetGLString(GL_VENDOR);
    driverVersionString = GetGLString(GL_VERSION);
    fixedFunctionVersionString = driverVersionString;

    LogPrintf("Renderer: %s\n", rendererString.c_str());
    LogPrintf("Vendor:   %s\n", vendorString.c_str());
    LogPrintf("Version:  %s\n", driverVersionString.c_str());
    const GLubyte* extensions = gles().GetString(GL_EXTENSIONS);
    if (extensions)
        LogPrintf("%s\n", reinterpret_cast<const char*>(extensions));
    else
        LogPrintf("glGetString(GL_EXTENSIONS) - failure");

    videoMemoryMB = ComputeVideoMemoryMB(SystemInfo::GetPhysicalMemoryMB());
}
