#pragma once
// GraphicsCaps: the process-wide record of what the GL implementation can do. Built with the
// defaults below before main, filled once by the probe of the back end that is created
// (InitGLES20 for OpenGL ES 2.0, InitGLES for OpenGL ES 1.1), read-only afterwards.
//
// Fields without a name of their own are kept in their place (reservedFlagN and friends): the
// probes write the values listed, and their readers live in other areas.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <string>

struct GraphicsCaps
{
    GraphicsCaps();

    std::string rendererString;             // GPU name; searched for vendor words
    std::string vendorString;
    std::string driverVersionString;
    std::string fixedFunctionVersionString; // copy of the version text
    std::string reservedString;

    int reservedNumber0 = 0;
    int reservedNumber1 = 0;
    int shaderLevel = 5;          // 30 on OpenGL ES 2.0; render loops and shadows need 20
    float videoMemoryMB = 16.0f;  // texture-memory budget
    int reservedNumber2 = 0;
    int maxLights = 8;            // vertex lights the device takes
    int maxAnisoLevel = 1;
    int maxTexImageUnits = 1;
    int maxTexCoords = 1;
    int maxTexUnits = 1;          // bounds every per-unit loop of the back ends
    int maxTextureSize = 256;
    int maxCubeMapSize = 64;
    int maxRenderTextureSize = 128; // IsRenderTargetSizeSupported
    int reservedCount = 1;

    bool hasAnisoFilter = false;
    bool hasMipLevelBias = false;   // SetTexture applies a mip bias only when set
    bool hasMipMaxLevel = false;    // uploads set the maximum mip level
    bool reservedFlag0 = true;      // read by shader and pass loading
    bool reservedFlag1 = false;
    bool reservedFlag2 = false;     // read by the render loops with shaderLevel
    bool hasFramebufferMultisample = false;
    bool hasFullBlendFactors = false;
    bool hasSeparateAlphaBlend = false;
    bool hasBlendSubtract = false;
    bool hasBlendMinMax = false;
    bool reservedFlags3[6] = {};    // the second is read by image code
    bool hasRenderTextureMipmaps = false;
    bool reservedFlag9 = false;

    bool supportsTextureFormat[kTextureFormatCount];
    bool supportsRenderTextureFormat[kRTFormatCount];

    bool hasCubeTextures = false;
    bool has3DTextures = false;
    bool has16BitSingleChannelTextures = false; // Alpha16 textures
    int npotSupport = 0; // 0 none, 1 restricted, 2 full
    bool supportsLinearColorSpace = false;
    bool reservedFlag10 = false;
    bool reservedFlag11 = false;
    bool reservedFlag12 = true;
    bool hasRenderToTexture = false;
    bool hasRenderToCubemap = false;
    bool hasRenderTo3D = false;
    bool hasPackedDepthStencil = false;
    bool hasNativeDepthTexture = false;
    bool hasNativeShadowMap = false;
    bool reservedFlag13 = false;
    bool reservedFlag14 = true;     // read by the render loops; the OpenGL ES 2.0 probe clears it
    bool hasTwoSidedStencil = false;
    bool reservedFlag15 = true;     // read by the render loops
    bool hasHalfFloatVertices = false;
    bool reservedFlag16 = false;    // read by meshes
    bool reservedFlag17 = false;    // read by font code
    bool reservedFlag18 = true;     // read by pass loading
    bool hasNPOTRenderTextures = false;  // render textures of any size (clamped, no mip maps)
    bool hasSampleableDepthSurface = false; // a render texture's depth surface can be bound as a texture
    bool hasFullscreenSupport = false;   // the drawing surface can leave or enter full screen
    bool hasScreenSpaceShadows = false;  // shadows collected into a screen-size texture (neither OpenGL ES device)
    bool forbidSoftShadows = false;      // soft shadows are never blurred on this device

    // OpenGL ES 1.1 part (filled by InitGLES).
    struct GLES
    {
        bool hasVertexArrayObject = false;
        bool hasDepth24 = false;
        bool isPowerVR = false;
        bool isMali = false;
    } gles1;

    // OpenGL ES 2.0 part (filled by InitGLES20).
    bool hasGLSLPrograms = false;
    int maxVertexAttribs = 16;
    int maxVaryingVectors = 0;
    bool es2HasDepth24 = false;
    bool es2HasVertexArrayObject = false;
    bool hasMapBuffer = false;
    bool hasDiscardFramebuffer = false;
    bool alphaTestNearZeroQuirk = false; // a Greater alpha test with reference <= 0.01 is no test
    bool clearAfterDiscard = false;
    bool partialColorMaskQuirk = false;
    bool useClientArraysForDynamic = false;

    // The probe part both OpenGL ES back ends share: strings (each "<unknown>" when GL returns
    // none), the console banner and the video-memory budget.
    void InitCommonGLES();
    // The OpenGL ES 2.0 probe (the common part first); the current context must be OpenGL ES 2.0.
    void InitGLES20();
    // The OpenGL ES 1.1 probe (the common part first, then the fixed-function limits, the
    // extensions, the render-texture format tests and the OpenGL ES 1.1 part); the current
    // context must be OpenGL ES 1.1.
    void InitGLES();
};

extern GraphicsCaps gGraphicsCaps;

// Texture-memory budget from the device's physical memory M (MB): with P the smallest power of two
// at least M, max(min(P / 4, P - M), M / 16) in integer arithmetic.
float ComputeVideoMemoryMB(int physicalMemoryMB);
