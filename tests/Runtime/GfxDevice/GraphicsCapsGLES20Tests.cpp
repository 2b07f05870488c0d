// The OpenGL ES 2.0 capability probe, on Mesa and with injected renderer, version, extension and
// limit answers.
#include "tests/Runtime/GfxDevice/GLES20TestFixture.h"
#include "PlatformDependent/iPhonePlayer/DeviceInformationTestHooks.h"
#include "tests/Support/GLESRecorder.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Runs the capability probe from a clean start, as often as a test needs, and keeps what it
// printed. Tests inject driver answers through a GLESRecorder, set up before Probe is called. The
// loops build a new recorder for each case, so an override from one case does not carry over to
// the next.
class GLES20ProbeTest : public GLES20ContextTest
{
protected:
    // The recorder is not handed on to InitGLES20, which takes no arguments and asks GL by itself.
    // The parameter makes a caller have one, and it must stay alive with its overrides set while
    // the probe runs.
    void Probe(GLESRecorder& recorder)
    {
        // Puts back the defaults first. Capabilities that the probe leaves alone would otherwise
        // keep the values of the previous case.
        gGraphicsCaps = GraphicsCaps();
        // The extension string is kept outside gGraphicsCaps, so new caps alone do not clear it.
        // Without this reset a second probe could be answered from the previous case's extensions.
        ResetGLExtensionString();
        ConsoleCapture console;
        gGraphicsCaps.InitGLES20();
        m_Console = console.Stop();
        (void)recorder;
    }
    std::string m_Console;
};

TEST_F(GLES20ProbeTest, MesaIsProbedAsAFullOpenGLES20Device)
{
    GLESRecorder recorder;
    Probe(recorder);
    const GraphicsCaps& caps = gGraphicsCaps;
    EXPECT_FALSE(caps.rendererString.empty());
    EXPECT_NE(caps.rendererString, "<unknown>");
    EXPECT_EQ(caps.fixedFunctionVersionString, caps.driverVersionString);
    EXPECT_EQ(caps.shaderLevel, 30);
    EXPECT_EQ(caps.maxLights, 4);
    EXPECT_GE(caps.maxTexUnits, 1);
    EXPECT_LE(caps.maxTexUnits, 8);
    EXPECT_EQ(caps.maxTexUnits, caps.maxTexCoords);
    EXPECT_GE(caps.maxVertexAttribs, 8);
    EXPECT_TRUE(caps.hasGLSLPrograms);
    EXPECT_TRUE(caps.useClientArraysForDynamic);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[kRTFormatARGB32]);
    // Mesa renders to all three 16-bit colour formats.
    EXPECT_TRUE(caps.supportsRenderTextureFormat[kRTFormatRGB565]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[kRTFormatARGB4444]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[kRTFormatARGB1555]);
    EXPECT_FALSE(caps.supportsRenderTextureFormat[kRTFormatARGBHalf]);
    EXPECT_NE(m_Console.find("Renderer: " + caps.rendererString), std::string::npos) << m_Console;
    EXPECT_NE(m_Console.find("Vendor:   "), std::string::npos);

    // The render-texture probe leaves the previous bindings in place and deletes its objects.
    GLint framebuffer = -1, renderbuffer = -1;
    gles().GetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    gles().GetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    EXPECT_EQ(framebuffer, 0);
    EXPECT_EQ(renderbuffer, 0);
    // Compares the two counts with each other instead of with a fixed number, so the number of
    // formats tried may change as long as creation and deletion stay paired.
    EXPECT_EQ(recorder.CountOf("glGenFramebuffers"), recorder.CountOf("glDeleteFramebuffers"));
    EXPECT_EQ(recorder.CountOf("glGenTextures"), recorder.CountOf("glDeleteTextures"));
}

TEST_F(GLES20ProbeTest, VendorWordsOfTheRendererSelectTheQuirks)
{
    struct Case
    {
        const char* renderer;
        bool alphaTestNearZero;
        bool clearAfterDiscard;
    };
    // The two quirks are independent: the Mali name sets clearAfterDiscard without the alpha test
    // quirk. The llvmpipe name matches no vendor word and leaves both off.
    const Case cases[] = {
        {"PowerVR SGX 535", true, true},
        {"Adreno (TM) 320", true, true},
        {"Mali-400 MP", false, true},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.renderer);
        GLESRecorder recorder;
        recorder.OverrideString(GL_RENDERER, c.renderer);
        Probe(recorder);
        EXPECT_EQ(gGraphicsCaps.rendererString, c.renderer);
        EXPECT_EQ(gGraphicsCaps.alphaTestNearZeroQuirk, c.alphaTestNearZero);
        EXPECT_EQ(gGraphicsCaps.clearAfterDiscard, c.clearAfterDiscard);
    }
}

TEST_F(GLES20ProbeTest, ExtensionsSelectFormatsAndFeatures)
{
    struct Case
    {
        const char* name;
        const char* extensions;
        bool dxt1, dxt3, dxt5, pvrtc, etc1, atc, bgra;
        int npot;
        bool depthTexture, packedDepthStencil, shadowMap, blendMinMax, depth24;
    };
    // The s3tc extension turns on all three DXT formats, while the dxt1 and CHROMIUM names turn on
    // just their own. Either non-power-of-two name raises npotSupport from 1 to 2, and the GOOGLE
    // depth name counts as a depth texture without bringing a native shadow map. In the last row
    // "GL_OES_depth24x" must not be taken for "GL_OES_depth24", so names have to match as whole
    // words.
    const Case cases[] = {
        {"none", "", false, false, false, false, false, false, false, 1, false, false, false, false, false},
        {"iOS-like", "GL_IMG_texture_compression_pvrtc GL_APPLE_texture_format_BGRA8888 GL_OES_depth_texture GL_OES_packed_depth_stencil GL_EXT_blend_minmax GL_OES_depth24",
         false, false, false, true, false, false, true, 1, true, true, true, true, true},
        {"dxt1 only, npot", "GL_EXT_texture_compression_dxt1 GL_OES_texture_npot", true, false, false, false, false, false, false, 2, false, false, false, false, false},
        {"s3tc, chromium dxt5, atc, etc1", "GL_EXT_texture_compression_s3tc GL_AMD_compressed_ATC_texture GL_OES_compressed_ETC1_RGB8_texture GL_GOOGLE_depth_texture",
         true, true, true, false, true, true, false, 1, true, false, false, false, false},
        {"chromium dxt3 and dxt5", "GL_CHROMIUM_texture_compression_dxt3 GL_CHROMIUM_texture_compression_dxt5 GL_ARB_texture_non_power_of_two",
         false, true, true, false, false, false, false, 2, false, false, false, false, false},
        {"prefix of a longer name only", "GL_OES_depth24x GL_OES_depth_texture_cube_map", false, false, false, false, false, false, false, 1, false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GLESRecorder recorder;
        recorder.OverrideString(GL_EXTENSIONS, c.extensions);
        Probe(recorder);
        const GraphicsCaps& caps = gGraphicsCaps;
        EXPECT_EQ(caps.supportsTextureFormat[10], c.dxt1);
        EXPECT_EQ(caps.supportsTextureFormat[11], c.dxt3);
        EXPECT_EQ(caps.supportsTextureFormat[12], c.dxt5);
        // Formats 30 to 33 depend on one PVRTC extension and switch together, as 35 and 36 do for
        // ATC.
        for (int format = 30; format <= 33; ++format)
            EXPECT_EQ(caps.supportsTextureFormat[format], c.pvrtc) << format;
        EXPECT_EQ(caps.supportsTextureFormat[34], c.etc1);
        EXPECT_EQ(caps.supportsTextureFormat[35], c.atc);
        EXPECT_EQ(caps.supportsTextureFormat[36], c.atc);
        EXPECT_EQ(caps.supportsTextureFormat[37], c.bgra);
        // Formats 5, 8 and 9 are expected to be off in all rows, whatever the extension string
        // holds.
        EXPECT_FALSE(caps.supportsTextureFormat[5]);
        EXPECT_FALSE(caps.supportsTextureFormat[8]);
        EXPECT_FALSE(caps.supportsTextureFormat[9]);
        EXPECT_TRUE(caps.supportsTextureFormat[4]) << "untouched formats keep their defaults";
        EXPECT_EQ(caps.npotSupport, c.npot);
        EXPECT_EQ(caps.hasNativeDepthTexture, c.depthTexture);
        // Rendering to a depth texture follows the depth texture capability, just as two-sided
        // stencil follows packed depth stencil two lines below.
        EXPECT_EQ(caps.supportsRenderTextureFormat[kRTFormatDepth], c.depthTexture);
        EXPECT_EQ(caps.hasPackedDepthStencil, c.packedDepthStencil);
        EXPECT_EQ(caps.hasTwoSidedStencil, c.packedDepthStencil);
        EXPECT_EQ(caps.hasNativeShadowMap, c.shadowMap);
        EXPECT_EQ(caps.hasBlendMinMax, c.blendMinMax);
        EXPECT_EQ(caps.es2HasDepth24, c.depth24);
        EXPECT_FALSE(caps.es2HasVertexArrayObject);
    }
}

TEST_F(GLES20ProbeTest, TextureUnitsAreClampedToOneToEight)
{
    struct Case
    {
        GLint reported;
        int expected;
    };
    // A report of 16 is cut to 8, a report of 0 is raised to 1, and 4 lies within the range and
    // passes unchanged. The three unit counts checked below share the clamped result.
    const Case cases[] = {{16, 8}, {0, 1}, {4, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reported);
        GLESRecorder recorder;
        recorder.OverrideInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, c.reported);
        Probe(recorder);
        EXPECT_EQ(gGraphicsCaps.maxTexUnits, c.expected);
        EXPECT_EQ(gGraphicsCaps.maxTexImageUnits, c.expected);
        EXPECT_EQ(gGraphicsCaps.maxTexCoords, c.expected);
    }
}

TEST_F(GLES20ProbeTest, MissingStringsBecomeUnknownAndNoExtensionIsFound)
{
    GLESRecorder recorder;
    // A null answer is what glGetString gives on failure. The probe has to put "<unknown>" in
    // place of the name strings and treat a missing extension list as one without extensions,
    // noting that failure on the console.
    recorder.OverrideString(GL_RENDERER, nullptr);
    recorder.OverrideString(GL_VENDOR, nullptr);
    recorder.OverrideString(GL_VERSION, nullptr);
    recorder.OverrideString(GL_EXTENSIONS, nullptr);
    Probe(recorder);
    EXPECT_EQ(gGraphicsCaps.rendererString, "<unknown>");
    EXPECT_EQ(gGraphicsCaps.vendorString, "<unknown>");
    EXPECT_EQ(gGraphicsCaps.driverVersionString, "<unknown>");
    EXPECT_NE(m_Console.find("glGetString(GL_EXTENSIONS) - failure"), std::string::npos) << m_Console;
    EXPECT_FALSE(gGraphicsCaps.hasAnisoFilter);
    // Level 1 means no anisotropic filtering, so code that reads the level needs no separate check
    // of hasAnisoFilter.
    EXPECT_EQ(gGraphicsCaps.maxAnisoLevel, 1);
    EXPECT_FALSE(QueryGLExtension("GL_OES_texture_npot"));
    EXPECT_EQ(gGraphicsCaps.npotSupport, 1);
}

TEST_F(GLES20ProbeTest, PartialColorMaskQuirkNeedsGeneration10OnIOS43)
{
    struct Case
    {
        const char* name;
        const char* model;
        const char* version;
        bool expected;
    };
    // Both conditions must hold. "4.3.5" still counts as 4.3, while 4.2.1 and 5.0 fall on either
    // side. The number after the comma matters too: iPad2,4 is generation 10 but iPad2,5 is
    // generation 15.
    const Case cases[] = {
        {"generation 10 on 4.3", "iPad2,1", "4.3", true},
        {"generation 10 on 4.3.5", "iPad2,4", "4.3.5", true},
        {"generation 10 on 5.0", "iPad2,1", "5.0", false},
        {"generation 10 on 4.2", "iPad2,1", "4.2.1", false},
        {"generation 8 on 4.3", "iPhone3,1", "4.3", false},
        {"generation 15 on 4.3", "iPad2,5", "4.3", false},
        {"the default system version", "iPad2,1", nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UIDeviceSetHardwareModel(c.model);
        UIDeviceSetSystemVersion(c.version);
        // Comes after the model and version are set, so that the probe works out the device
        // information anew instead of reusing the previous case's.
        ResetDeviceInformationForTests();
        GLESRecorder recorder;
        Probe(recorder);
        EXPECT_EQ(gGraphicsCaps.partialColorMaskQuirk, c.expected);
    }
}

TEST_F(GLES20ProbeTest, VideoMemoryComesFromThePhysicalMemory)
{
    ResetDeviceInformationForTests(512);
    GLESRecorder recorder;
    Probe(recorder);
    // With 512 MB of physical memory the result is 32 MB, one sixteenth. The value is exact in a
    // float, so a plain equality check is enough.
    EXPECT_EQ(gGraphicsCaps.videoMemoryMB, 32.0f);
}

TEST_F(GLES20ProbeTest, AnExtensionWithoutItsEntryPointsIsNotUsed)
{
    GLESRecorder recorder;
    // The extension string stays the same for both probes in this test. The first one shows that
    // these names suffice when the functions exist, so a change in the second can come from
    // nothing but the missing pointers.
    recorder.OverrideString(GL_EXTENSIONS, "GL_OES_vertex_array_object GL_OES_mapbuffer GL_EXT_discard_framebuffer");
    Probe(recorder);
    EXPECT_TRUE(gGraphicsCaps.es2HasVertexArrayObject) << "Mesa has the entry points";
    EXPECT_TRUE(gGraphicsCaps.hasMapBuffer);
    EXPECT_TRUE(gGraphicsCaps.hasDiscardFramebuffer);

    // A table whose implementation lacks them.
    GLESFunctions table = gles();
    table.BindVertexArrayOES = nullptr;
    table.MapBufferOES = nullptr;
    table.DiscardFramebufferEXT = nullptr;
    SetGLESFunctions(&table);
    Probe(recorder);
    // Withdraws the table, which is a local variable installed by address, before it goes out of
    // scope.
    SetGLESFunctions(nullptr);
    EXPECT_FALSE(gGraphicsCaps.es2HasVertexArrayObject);
    EXPECT_FALSE(gGraphicsCaps.hasMapBuffer);
    EXPECT_FALSE(gGraphicsCaps.hasDiscardFramebuffer);
}

TEST_F(GLES20ProbeTest, ADeviceIsNotCreatedFromAnIncompleteTable)
{
    GLESFunctions table = gles();
    // One missing core function is enough to refuse the whole device, whereas the optional
    // functions in the previous test merely switch off their own capability.
    table.DrawElements = nullptr;
    SetGLESFunctions(&table);
    LogCapture capture;
    GfxDevice* device = CreateGLES20GfxDevice();
    // Brings the normal functions back before the checks, so the result of a check cannot leave
    // the local table installed.
    SetGLESFunctions(nullptr);
    EXPECT_EQ(device, nullptr);
    EXPECT_TRUE(capture.Contains("entry points are incomplete"));
}
} // namespace
