// The OpenGL ES 2.0 capability probe: fills gGraphicsCaps before the device is constructed.
#include "PlatformDependent/iPhonePlayer/DeviceInformation.h"
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <algorithm>

namespace
{
// A query that fails leaves the preset value.
int QueryInt(GLenum name, int preset)
{
    GLint value = preset;
    gles().GetIntegerv(name, &value);
    return value;
}

bool RendererContains(const std::string& renderer, const char* word)
{
    return renderer.find(word) != std::string::npos;
}

// Whether an 8x8 texture of the given format, with an 8x8 16-bit depth buffer, makes a complete
// framebuffer. The caller owns the framebuffer and depth buffer.
bool IsColorFormatRenderable(GLuint framebuffer, GLuint depthBuffer, GLenum format, GLenum type)
{
    const GLESFunctions& gl = gles();
    GLuint texture = 0;
    gl.GenTextures(1, &texture);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.TexImage2D(GL_TEXTURE_2D, 0, format, 8, 8, 0, format, type, nullptr);

    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);

    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.DeleteTextures(1, &texture);
    return complete;
}

void ProbeRenderTextureFormats(GraphicsCaps& caps)
{
    const GLESFunctions& gl = gles();
    const GLint oldFramebuffer = QueryInt(GL_FRAMEBUFFER_BINDING, 0);
    const GLint oldRenderbuffer = QueryInt(GL_RENDERBUFFER_BINDING, 0);

    GLuint framebuffer = 0;
    GLuint depthBuffer = 0;
    gl.GenFramebuffers(1, &framebuffer);
    gl.GenRenderbuffers(1, &depthBuffer);
    gl.BindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 8, 8);

    caps.supportsRenderTextureFormat[kRTFormatRGB565] = IsColorFormatRenderable(framebuffer, depthBuffer, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    caps.supportsRenderTextureFormat[kRTFormatARGB4444] = IsColorFormatRenderable(framebuffer, depthBuffer, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
    caps.supportsRenderTextureFormat[kRTFormatARGB1555] = IsColorFormatRenderable(framebuffer, depthBuffer, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);

    gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFramebuffer));
    gl.BindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRenderbuffer));
    gl.DeleteRenderbuffers(1, &depthBuffer);
    gl.DeleteFramebuffers(1, &framebuffer);
}
} // namespace

void GraphicsCaps::InitGLES20()
{
    InitCommonGLES();

    shaderLevel = 30;
    maxLights = 4;
    hasAnisoFilter = QueryGLExtension("GL_EXT_texture_filter_anisotropic");
    maxAnisoLevel = hasAnisoFilter ? QueryInt(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 1) : 1;

    const int units = std::clamp(QueryInt(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 8), 1, 8);
    maxTexImageUnits = units;
    maxTexCoords = units;
    maxTexUnits = units;

    maxTextureSize = QueryInt(GL_MAX_TEXTURE_SIZE, maxTextureSize);
    maxCubeMapSize = QueryInt(GL_MAX_CUBE_MAP_TEXTURE_SIZE, maxCubeMapSize);
    maxRenderTextureSize = QueryInt(GL_MAX_RENDERBUFFER_SIZE, maxRenderTextureSize);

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

    npotSupport = (QueryGLExtension("GL_OES_texture_npot") || QueryGLExtension("GL_ARB_texture_non_power_of_two")) ? 2 : 1;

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
    hasNativeShadowMap = hasNativeDepthTexture && hasPackedDepthStencil;
    // OpenGL ES 2.0 renders into textures of any size; they clamp and have no mip maps.
    hasNPOTRenderTextures = true;
    hasSampleableDepthSurface = hasNativeDepthTexture;

    supportsRenderTextureFormat[kRTFormatARGB32] = true;
    supportsRenderTextureFormat[kRTFormatDepth] = hasNativeDepthTexture;
    supportsRenderTextureFormat[kRTFormatARGBHalf] = false;
    supportsRenderTextureFormat[8] = false;
    supportsRenderTextureFormat[10] = false;
    ProbeRenderTextureFormats(*this);

    hasGLSLPrograms = true;
    maxVertexAttribs = QueryInt(GL_MAX_VERTEX_ATTRIBS, 16);
    maxVaryingVectors = QueryInt(GL_MAX_VARYING_VECTORS, maxVaryingVectors);
    es2HasDepth24 = QueryGLExtension("GL_OES_depth24");
    // An extension counts only when its entry points resolved too.
    const GLESFunctions& gl = gles();
    es2HasVertexArrayObject = QueryGLExtension("GL_OES_vertex_array_object") && gl.BindVertexArrayOES && gl.GenVertexArraysOES && gl.DeleteVertexArraysOES;
    hasMapBuffer = QueryGLExtension("GL_OES_mapbuffer") && gl.MapBufferOES && gl.UnmapBufferOES;
    hasDiscardFramebuffer = QueryGLExtension("GL_EXT_discard_framebuffer") && gl.DiscardFramebufferEXT;
    alphaTestNearZeroQuirk = RendererContains(rendererString, "PowerVR") || RendererContains(rendererString, "Adreno");
    clearAfterDiscard = alphaTestNearZeroQuirk || RendererContains(rendererString, "Mali");
    partialColorMaskQuirk = GetDeviceGeneration() == 10 && IsIOSVersionInRange("4.3", "5.0");
    useClientArraysForDynamic = true;
}
