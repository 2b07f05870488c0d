// The OpenGL ES 2.0 capability probe: fills gGraphicsCaps before the device is constructed.
#include "PlatformDependent/iPhonePlayer/DeviceInformation.h"
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESFramebufferCalls.h"

#include <algorithm>

namespace
{
// Plain case-sensitive substring search, so a renderer named "Adreno (TM) 330" matches "Adreno"
// but not "adreno". An empty renderer string matches none of the words used below.
bool RendererContains(const std::string& renderer, const char* word)
{
    return renderer.find(word) != std::string::npos;
}

} // namespace

void GraphicsCaps::InitGLES20()
{
    // Runs first because the code below builds on fields that must already hold a value: the size
    // limits pass their current value into their own query, and the quirk flags at the end read
    // rendererString.
    InitCommonGLES();

    shaderLevel = 30;
    maxLights = 4;
    hasAnisoFilter = QueryGLExtension("GL_EXT_texture_filter_anisotropic");
    // Without the extension the enum is not queried at all, since GL would reject it as invalid; a
    // level of 1 means plain filtering.
    maxAnisoLevel = hasAnisoFilter ? QueryGLESInt(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 1) : 1;

    // The unit count is held between 1 and 8: a driver that reports 32 gives 8, one that reports 0
    // gives 1. The three unit limits below share the result, so loops over texture units stay
    // within 8.
    const int units = std::clamp(QueryGLESInt(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 8), 1, 8);
    maxTexImageUnits = units;
    maxTexCoords = units;
    maxTexUnits = units;

    maxTextureSize = QueryGLESInt(GL_MAX_TEXTURE_SIZE, maxTextureSize);
    maxCubeMapSize = QueryGLESInt(GL_MAX_CUBE_MAP_TEXTURE_SIZE, maxCubeMapSize);
    maxRenderTextureSize = QueryGLESInt(GL_MAX_RENDERBUFFER_SIZE, maxRenderTextureSize);

    hasMipLevelBias = QueryGLExtension("GL_EXT_texture_lod_bias");
    hasMipMaxLevel = QueryGLExtension("GL_APPLE_texture_max_level");
    hasFramebufferMultisample = QueryGLExtension("GL_APPLE_framebuffer_multisample");
    hasBlendMinMax = QueryGLExtension("GL_EXT_blend_minmax");
    hasPackedDepthStencil = QueryGLExtension("GL_OES_packed_depth_stencil");
    hasTwoSidedStencil = hasPackedDepthStencil;
    hasHalfFloatVertices = QueryGLExtension("GL_OES_vertex_half_float");

    hasFullBlendFactors = true;
    hasSeparateAlphaBlend = true;
    hasBlendSubtract = true;
    hasCubeTextures = true;
    hasRenderToTexture = true;
    hasRenderToCubemap = true;
    has3DTextures = false;
    hasRenderTextureMipmaps = false;
    reservedFlag1 = true;
    reservedFlag2 = true;
    reservedFlag14 = false;

    // 2 when either extension name is present, otherwise 1; the value is a level, not a flag.
    npotSupport = (QueryGLExtension("GL_OES_texture_npot") || QueryGLExtension("GL_ARB_texture_non_power_of_two")) ? 2 : 1;

    // The S3TC extension alone turns on entries 10 to 12. Without it each entry depends on its own
    // extension, so a driver with only the dxt1 one gets entry 10 and leaves 11 and 12 off.
    const bool s3tc = QueryGLExtension("GL_EXT_texture_compression_s3tc");
    supportsTextureFormat[5] = false;
    supportsTextureFormat[8] = false;
    supportsTextureFormat[9] = false;
    supportsTextureFormat[10] = s3tc || QueryGLExtension("GL_EXT_texture_compression_dxt1");
    supportsTextureFormat[11] = s3tc || QueryGLExtension("GL_CHROMIUM_texture_compression_dxt3");
    supportsTextureFormat[12] = s3tc || QueryGLExtension("GL_CHROMIUM_texture_compression_dxt5");
    const bool pvrtc = QueryGLExtension("GL_IMG_texture_compression_pvrtc");
    for (int format = 30; format <= 33; ++format)
        supportsTextureFormat[format] = pvrtc;
    supportsTextureFormat[34] = QueryGLExtension("GL_OES_compressed_ETC1_RGB8_texture");
    const bool atc = QueryGLExtension("GL_AMD_compressed_ATC_texture") || QueryGLExtension("GL_ATI_texture_compression_atitc");
    supportsTextureFormat[35] = atc;
    supportsTextureFormat[36] = atc;
    supportsTextureFormat[37] = QueryGLExtension("GL_APPLE_texture_format_BGRA8888");

    hasNativeDepthTexture = QueryGLExtension("GL_OES_depth_texture") || QueryGLExtension("GL_GOOGLE_depth_texture");
    // Needs both the depth texture and the packed depth-stencil extension, so it must come after
    // both flags are set.
    hasNativeShadowMap = hasNativeDepthTexture && hasPackedDepthStencil;
    // OpenGL ES 2.0 renders into textures of any size; they clamp and have no mip maps.
    hasNPOTRenderTextures = true;
    hasSampleableDepthSurface = hasNativeDepthTexture;

    supportsRenderTextureFormat[kRTFormatARGB32] = true;
    supportsRenderTextureFormat[kRTFormatDepth] = hasNativeDepthTexture;
    supportsRenderTextureFormat[kRTFormatARGBHalf] = false;
    supportsRenderTextureFormat[8] = false;
    supportsRenderTextureFormat[10] = false;
    // Comes after the fixed entries above, so that whatever the probe writes into this object is
    // not overwritten by them.
    ProbeRenderTextureFormatsGLES(GLESFramebufferCalls::Core(gles()), *this);

    hasGLSLPrograms = true;
    maxVertexAttribs = QueryGLESInt(GL_MAX_VERTEX_ATTRIBS, 16);
    maxVaryingVectors = QueryGLESInt(GL_MAX_VARYING_VECTORS, maxVaryingVectors);
    es2HasDepth24 = QueryGLExtension("GL_OES_depth24");
    // An extension counts only when its entry points resolved too.
    const GLESFunctions& gl = gles();
    es2HasVertexArrayObject = QueryGLExtension("GL_OES_vertex_array_object") && gl.BindVertexArrayOES && gl.GenVertexArraysOES && gl.DeleteVertexArraysOES;
    hasMapBuffer = QueryGLExtension("GL_OES_mapbuffer") && gl.MapBufferOES && gl.UnmapBufferOES;
    hasDiscardFramebuffer = QueryGLExtension("GL_EXT_discard_framebuffer") && gl.DiscardFramebufferEXT;
    alphaTestNearZeroQuirk = RendererContains(rendererString, "PowerVR") || RendererContains(rendererString, "Adreno");
    // Covers the renderers of the flag above plus Mali, which gets the clear without the
    // alpha-test quirk. The line above must therefore run first.
    clearAfterDiscard = alphaTestNearZeroQuirk || RendererContains(rendererString, "Mali");
    // Both the device generation and the system version range must match; either one alone leaves
    // the quirk off.
    partialColorMaskQuirk = GetDeviceGeneration() == 10 && IsIOSVersionInRange("4.3", "5.0");
    useClientArraysForDynamic = true;
}
