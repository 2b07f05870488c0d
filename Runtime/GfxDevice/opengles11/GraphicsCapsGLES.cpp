// The OpenGL ES 1.1 capability probe: fills gGraphicsCaps before the device is constructed.
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESFramebufferCalls.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>

namespace
{
// Mesa names GL_OES_vertex_array_object for OpenGL ES 1.1 but answers its entry points with
// GL_INVALID_OPERATION: the extension counts only when binding an object really works.
bool VertexArrayObjectsWork()
{
    const GLESFunctions& gl = gles();
    if (!gl.BindVertexArrayOES || !gl.GenVertexArraysOES || !gl.DeleteVertexArraysOES)
        return false;
    // An error left by an earlier call would otherwise count as a failed bind.
    for (int i = 0; i < 16 && gl.GetError() != GL_NO_ERROR; ++i)
    {
    }
    GLuint array = 0;
    gl.GenVertexArraysOES(1, &array);
    gl.BindVertexArrayOES(array);
    gl.BindVertexArrayOES(0);
    // GL keeps an error until it is read, so one check covers generating, binding and unbinding. A
    // name of 0 means that no object was made.
    const bool works = array != 0 && gl.GetError() == GL_NO_ERROR;
    if (array != 0)
        gl.DeleteVertexArraysOES(1, &array);
    // Whatever the probe raised is cleared, so that it is not blamed on a later call.
    for (int i = 0; i < 16 && gl.GetError() != GL_NO_ERROR; ++i)
    {
    }
    return works;
}

// Whether GL takes a 4x4 level of the compressed format: Mesa's OpenGL ES 1.1 names
// GL_EXT_texture_compression_dxt1 but refuses DXT1 data with GL_INVALID_ENUM.
bool IsCompressedFormatAccepted(GLenum internalFormat, GLsizei blockBytes)
{
    const GLESFunctions& gl = gles();
    for (int i = 0; i < 16 && gl.GetError() != GL_NO_ERROR; ++i)
    {
    }
    // GL reads blockBytes bytes from here, so no caller may ask for more than 32. The callers pass
    // 8 for DXT1 and ETC1, 16 for DXT3 and DXT5, and 32 for PVRTC, the smallest size a 4-bit PVRTC
    // level can have.
    const uint8_t zeros[32] = {};
    GLuint texture = 0;
    gl.GenTextures(1, &texture);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.CompressedTexImage2D(GL_TEXTURE_2D, 0, internalFormat, 4, 4, 0, blockBytes, zeros);
    // Read before the clean-up calls, so the answer reflects the upload and not the unbinding.
    const bool accepted = gl.GetError() == GL_NO_ERROR;
    // The earlier binding is not restored; GL_TEXTURE_2D is left at 0, which suits a probe that
    // runs before the device tracks any bindings.
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.DeleteTextures(1, &texture);
    return accepted;
}

// Tests the pointers themselves instead of an extension name, because EnsureSharedFramebuffer and
// SetRenderTargets call theirs without a null check once hasRenderToTexture is set.
bool HasFramebufferEntryPoints()
{
    const GLESFunctions& gl = gles();
    return gl.BindFramebufferOES && gl.BindRenderbufferOES && gl.CheckFramebufferStatusOES && gl.DeleteFramebuffersOES && gl.DeleteRenderbuffersOES &&
           gl.FramebufferRenderbufferOES && gl.FramebufferTexture2DOES && gl.GenFramebuffersOES && gl.GenRenderbuffersOES && gl.GenerateMipmapOES &&
           gl.GetFramebufferAttachmentParameterivOES && gl.RenderbufferStorageOES;
}
} // namespace

// Needs a current context, since the probes create and delete GL objects. Values set here come
// after InitCommonGLES and so replace any it set for the same fields.
void GraphicsCaps::InitGLES()
{
    InitCommonGLES();

    shaderLevel = 6;
    maxLights = 8;
    hasAnisoFilter = QueryGLExtension("GL_EXT_texture_filter_anisotropic");
    // The limit is asked for only when the extension is named, as GL does not know the enum
    // otherwise; 1 means no anisotropy.
    maxAnisoLevel = hasAnisoFilter ? QueryGLESInt(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 1) : 1;
    maxTexImageUnits = 0;
    maxTexCoords = 2;
    // A GPU reporting 16 units is held to 8, and one reporting 2 keeps 2.
    maxTexUnits = std::clamp(QueryGLESInt(GL_MAX_TEXTURE_UNITS, 2), 1, 8);
    maxTextureSize = QueryGLESInt(GL_MAX_TEXTURE_SIZE, 1024);
    maxCubeMapSize = 0;
    maxRenderTextureSize = QueryGLESInt(GL_MAX_RENDERBUFFER_SIZE_OES, 1024);

    hasMipLevelBias = QueryGLExtension("GL_EXT_texture_lod_bias");
    hasMipMaxLevel = QueryGLExtension("GL_APPLE_texture_max_level");

    hasFramebufferMultisample = false;
    hasFullBlendFactors = true;
    hasSeparateAlphaBlend = false;
    hasBlendSubtract = false;
    hasBlendMinMax = false;
    reservedFlags3[0] = true;
    reservedFlags3[1] = false;
    reservedFlags3[2] = true;
    hasRenderTextureMipmaps = false;
    reservedFlag9 = true;
    hasCubeTextures = false;
    has3DTextures = false;
    supportsLinearColorSpace = false;
    hasRenderToCubemap = false;
    hasRenderTo3D = false;
    hasPackedDepthStencil = false;
    hasNativeDepthTexture = false;
    hasNativeShadowMap = false;
    reservedFlag10 = false;
    reservedFlag11 = false;
    reservedFlag13 = false;
    reservedFlag14 = true;
    reservedFlag15 = false;
    hasHalfFloatVertices = false;
    reservedFlag16 = false;

    // 2 stands for full support, 1 for the limited kind without mip maps or repeat wrapping, 0 for
    // none. The full extensions are asked first, so a GPU naming both kinds gets 2.
    if (QueryGLExtension("GL_OES_texture_npot") || QueryGLExtension("GL_ARB_texture_non_power_of_two"))
        npotSupport = 2;
    else if (QueryGLExtension("GL_APPLE_texture_2D_limited_npot") || QueryGLExtension("GL_IMG_texture_npot"))
        npotSupport = 1;
    else
        npotSupport = 0;
    hasNPOTRenderTextures = npotSupport > 0;
    hasSampleableDepthSurface = false;

    // GL has no direct upload for formats 5, 8 and 9; ChooseUploadFormat replaces them by 4, 3 and
    // 1.
    supportsTextureFormat[5] = false;
    supportsTextureFormat[8] = false;
    supportsTextureFormat[9] = false;
    // A compressed family counts when its extension is named and GL takes its data.
    const bool s3tc = QueryGLExtension("GL_EXT_texture_compression_s3tc");
    // The probe runs only after an extension is named. The DXT1-only extension can enable format
    // 10 alone, as 11 and 12 need the full S3TC one.
    supportsTextureFormat[10] = (s3tc || QueryGLExtension("GL_EXT_texture_compression_dxt1")) && IsCompressedFormatAccepted(GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 8);
    supportsTextureFormat[11] = s3tc && IsCompressedFormatAccepted(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 16);
    supportsTextureFormat[12] = s3tc && IsCompressedFormatAccepted(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 16);
    // One probe with the 4-bit RGBA variant answers for all four PVRTC formats, 30 to 33.
    const bool pvrtc = QueryGLExtension("GL_IMG_texture_compression_pvrtc") && IsCompressedFormatAccepted(GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 32);
    for (int format = 30; format <= 33; ++format)
        supportsTextureFormat[format] = pvrtc;
    supportsTextureFormat[34] = QueryGLExtension("GL_OES_compressed_ETC1_RGB8_texture") && IsCompressedFormatAccepted(GL_ETC1_RGB8_OES, 8);
    const bool atc = QueryGLExtension("GL_AMD_compressed_ATC_texture") || QueryGLExtension("GL_ATI_texture_compression_atitc");
    supportsTextureFormat[35] = atc;
    supportsTextureFormat[36] = atc;
    supportsTextureFormat[37] = true;

    // Render textures need the framebuffer-object entry points.
    hasRenderToTexture = HasFramebufferEntryPoints();
    supportsRenderTextureFormat[kRTFormatARGB32] = true;
    supportsRenderTextureFormat[kRTFormatDepth] = false;
    supportsRenderTextureFormat[kRTFormatARGBHalf] = false;
    supportsRenderTextureFormat[kRTFormatShadowMap] = false;
    supportsRenderTextureFormat[8] = false;
    supportsRenderTextureFormat[10] = false;
    // The probe works through the framebuffer entry points, so it must not run without them; in
    // that case the three 16-bit formats are marked as unsupported.
    if (hasRenderToTexture)
        ProbeRenderTextureFormatsGLES(GLESFramebufferCalls::OES(gles()), *this);
    else
    {
        supportsRenderTextureFormat[kRTFormatRGB565] = false;
        supportsRenderTextureFormat[kRTFormatARGB4444] = false;
        supportsRenderTextureFormat[kRTFormatARGB1555] = false;
    }

    gles1.hasVertexArrayObject = QueryGLExtension("GL_OES_vertex_array_object") && VertexArrayObjectsWork();
    gles1.hasDepth24 = QueryGLExtension("GL_OES_depth24");
    // A case-sensitive search, so a renderer named "PowerVR SGX 535" matches. The string must be
    // filled by now: an empty one leaves both vendor flags false.
    gles1.isPowerVR = rendererString.find("PowerVR") != std::string::npos;
    gles1.isMali = rendererString.find("Mali") != std::string::npos;
}
