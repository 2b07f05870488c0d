/*
 * Sorts shader program texts by the tag they start with and decides what the current device can do
 * with them. CreateGpuProgram hands a "!!GLES" text to the OpenGL ES 2.0 back end when the
 * renderer accepts it, and otherwise returns null, with or without a report depending on the tag.
 * CheckGpuProgramUsable applies the same tag tests without creating anything.
 */
#include "Runtime/GfxDevice/GpuProgramFactory.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles20/GlslGpuProgramGLES20.h"
#include "External/quelvar/State/ChannelAssigns.h"
#include "External/quelvar/State/ShaderErrors.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cstdio>
#include <cstring>

namespace
{
bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Desktop OpenGL programs are never created here.
bool IsDesktopGLProgram(const char* text)
{
    return StartsWith(text, "!!ARBvp1.0") || StartsWith(text, "3.0-!!ARBvp1.0") || StartsWith(text, "!!ARBfp1.0") ||
           StartsWith(text, "3.0-!!ARBfp1.0") || StartsWith(text, "!!GLSL");
}

// Programs of other platforms: refused silently.
bool IsOtherPlatformProgram(const char* text)
{
    static const char* const kTags[] = {
        "vs_1_1", "vs_2_0", "vs_3_0", "ps_2_0", "ps_3_0", "vs_4_0_level_9", "ps_4_0_level_9", "vs_dx11",
        "vs_4_0", "vs_5_0", "ps_dx11", "ps_4_0", "ps_5_0", "gs_4_0", "gs_5_0", "hs_5_0", "ds_5_0",
        "vs_360", "ps_360", "sce_vp_rsx", "sce_fp_rsx", "agal_vs", "agal_ps"};
    for (const char* tag : kTags)
    {
        if (StartsWith(text, tag))
            return true;
    }
    return false;
}

bool AcceptsGLESPrograms(GfxDeviceRenderer renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES20Alt;
}

const char kATIfsMessage[] = "@TODO: found ATIfs1.0 shader; those are not supported anymore\n";
} // namespace

GpuProgram* CreateGpuProgram(const std::string& source, Quelvar::ShaderErrors& outErrors)
{
    const GfxDeviceRenderer renderer = GetGfxDeviceOverrideOrMain().GetRenderer();
    const char* text = source.c_str();
    // Desktop texts leave here without a log line or an error; "!!GLSL" and "!!GLES" first differ
    // at their fifth character, so neither test catches the other's texts.
    if (IsDesktopGLProgram(text))
        return nullptr;
    // substr(6) drops the six characters of "!!GLES", so the back end receives only what follows
    // the tag. Another renderer gives null and adds no error.
    if (StartsWith(text, "!!GLES"))
        return AcceptsGLESPrograms(renderer) ? CreateGlslGpuProgramGLES20(source.substr(6), outErrors) : nullptr;

    if (StartsWith(text, "!!ATIfs1.0"))
        LogPrintf("%s", kATIfsMessage);
    else if (IsOtherPlatformProgram(text))
        ; // another platform's program: nothing to report
    else if (source == "!!error")
        LogPrintf("Shader had programs with errors, disabling subshader\n");
    else if (source.empty())
        outErrors.AddShaderError("Empty program string", -1, false);
    else
    {
        char message[64];
        // At most ten characters of the text are quoted: 29 for the prefix, 10 quoted and 4 for
        // the ending make 43, which fits the buffer with its terminator.
        std::snprintf(message, sizeof(message), "Unrecognized program string: %.10s ...", text);
        outErrors.AddShaderError(message, -1, false);
    }
    return nullptr;
}

bool CheckGpuProgramUsable(const char* source)
{
    const GfxDeviceRenderer renderer = GetGfxDevice().GetRenderer();
    if (renderer == kGfxRendererNull)
        return true;
    if (IsDesktopGLProgram(source))
        return false;
    if (StartsWith(source, "!!GLES"))
        return AcceptsGLESPrograms(renderer);
    if (StartsWith(source, "!!ATIfs1.0"))
    {
        LogPrintf("%s", kATIfsMessage);
        return false;
    }
    if (IsOtherPlatformProgram(source))
        return false;
    // Texts without a known tag, including "!!error" and the empty string, count as usable here;
    // CreateGpuProgram is what reports them.
    return true;
}
