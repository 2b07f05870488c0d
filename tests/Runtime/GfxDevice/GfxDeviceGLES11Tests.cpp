// The OpenGL ES 1.1 device on Mesa: the capability probe (real and with injected answers), the
// state cache seen through the call recorder, blending and alpha-test rules, lights, textures
// and the messages of what OpenGL ES 1.1 cannot do.
#include "tests/Runtime/GfxDevice/GLES11TestFixture.h"
#include "tests/Support/FakeVertexArrayObjects.h"
#include "tests/Support/GLESRecorder.h"
#include "tests/Support/LogCapture.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include "Runtime/Math/Vector3.h"

#include <functional>

namespace
{
// [SECTION] Probe

TEST_F(GLES11ContextTest, TheProbeReadsMesasOpenGLES11)
{
    // The capture has to be running before InitGLES, because the renderer line checked below is
    // printed during the probe itself.
    ConsoleCapture console;
    gGraphicsCaps.InitGLES();
    const std::string printed = console.Stop();
    const GraphicsCaps& caps = gGraphicsCaps;
    EXPECT_NE(printed.find("Renderer: " + caps.rendererString), std::string::npos);
    EXPECT_NE(caps.driverVersionString.find("OpenGL ES-CM 1.1"), std::string::npos) << caps.driverVersionString;
    EXPECT_EQ(caps.fixedFunctionVersionString, caps.driverVersionString);
    EXPECT_EQ(caps.shaderLevel, 6);
    EXPECT_EQ(caps.maxLights, 8);
    EXPECT_EQ(caps.maxTexImageUnits, 0);
    EXPECT_EQ(caps.maxTexCoords, 2);
    GLint units = 0;
    gles().GetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    // The expected value puts the driver's own answer through the same limits, so the check holds
    // whatever Mesa reports: 16 units give 8, 4 stay 4 and 0 would give 1.
    EXPECT_EQ(caps.maxTexUnits, std::clamp(units, 1, 8));
    EXPECT_EQ(caps.maxCubeMapSize, 0);
    EXPECT_GE(caps.maxTextureSize, 1024);
    // Mesa's OpenGL ES 1.1 offers framebuffer objects, 24-bit depth, the maximum mip level, the
    // LOD bias, anisotropy, full npot and ETC1 but no PVRTC. It names vertex array objects
    // too, but its entry points fail: the probe does not count them.
    EXPECT_TRUE(caps.hasRenderToTexture);
    // Reading the extension string directly shows that the driver does name the extension. The
    // false flag on the next check therefore comes from the probe's own trial and not from a
    // missing name.
    EXPECT_TRUE(FindGLExtensionInString(reinterpret_cast<const char*>(gles().GetString(GL_EXTENSIONS)), "GL_OES_vertex_array_object"));
    EXPECT_FALSE(caps.gles1.hasVertexArrayObject);
    EXPECT_TRUE(caps.gles1.hasDepth24);
    EXPECT_TRUE(caps.hasMipMaxLevel);
    EXPECT_TRUE(caps.hasMipLevelBias);
    EXPECT_TRUE(caps.hasAnisoFilter);
    EXPECT_GE(caps.maxAnisoLevel, 2);
    EXPECT_EQ(caps.npotSupport, 2);
    EXPECT_TRUE(caps.hasFullBlendFactors);
    EXPECT_FALSE(caps.hasSeparateAlphaBlend);
    EXPECT_FALSE(caps.hasCubeTextures);
    // Mesa names DXT1 for OpenGL ES 1.1 but refuses its data: decoded in software instead.
    EXPECT_TRUE(FindGLExtensionInString(reinterpret_cast<const char*>(gles().GetString(GL_EXTENSIONS)), "GL_EXT_texture_compression_dxt1"));
    EXPECT_FALSE(caps.supportsTextureFormat[10]);
    EXPECT_FALSE(caps.supportsTextureFormat[11]);
    EXPECT_TRUE(caps.supportsTextureFormat[34]);
    EXPECT_FALSE(caps.supportsTextureFormat[33]);
    EXPECT_FALSE(caps.supportsTextureFormat[5]);
    EXPECT_TRUE(caps.supportsTextureFormat[37]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[kRTFormatARGB32]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[kRTFormatRGB565]);
    EXPECT_FALSE(caps.supportsRenderTextureFormat[kRTFormatDepth]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[kRTFormatDefault]);
    EXPECT_FALSE(caps.gles1.isPowerVR);
    EXPECT_FALSE(caps.gles1.isMali);
    // The format tests restore the bindings they found and leave no error.
    GLint framebuffer = -1;
    // The variable starts at -1, so a query that writes nothing cannot pass for binding 0, the
    // default framebuffer.
    gles().GetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &framebuffer);
    EXPECT_EQ(framebuffer, 0);
    // GL keeps an error flag until it is read, so this also catches an error raised by an earlier
    // call that did not look for it.
    EXPECT_EQ(gles().GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Runs the real probe on injected answers. The recorder replaces the renderer text, the extension
// list and the unit count, which lets one driver stand for several kinds of hardware and for
// answers at the edges of the accepted range.
TEST_F(GLES11ContextTest, TheProbeClampsAndRecognisesWhatTheGLAnswers)
{
    struct Case
    {
        const char* name;
        const char* renderer; // null: GL answers none
        GLint textureUnits;
        const char* extensions;
        int expectedUnits;
        bool powerVR, mali, vertexArrays, depth24;
        const char* expectedRenderer;
    };
    // The PowerVR row lists "GL_OES_depth24x" and "GL_OES_vertex_array_objects", each one letter
    // longer than a real name, and expects both flags false. Extension names must match as whole
    // words; a plain substring search would fail this row. The Mali row covers an empty list.
    const Case cases[] = {
        {"16 units are 8", "llvmpipe", 16, "GL_OES_vertex_array_object GL_OES_depth24", 8, false, false, true, true, "llvmpipe"},
        {"0 units are 1", "llvmpipe", 0, "GL_OES_depth24", 1, false, false, false, true, "llvmpipe"},
        {"PowerVR", "PowerVR SGX 535", 2, "GL_OES_depth24x GL_OES_vertex_array_objects", 2, true, false, false, false, "PowerVR SGX 535"},
        {"Mali", "Mali-400 MP", 4, "", 4, false, true, false, false, "Mali-400 MP"},
        {"no renderer text", nullptr, 2, "GL_OES_vertex_array_object", 2, false, false, true, false, "<unknown>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The capabilities are global, so they return to their defaults before each case;
        // otherwise a flag set by the previous row could satisfy this one.
        gGraphicsCaps = GraphicsCaps();
        // Naming the extension is not enough for a true flag, as the test above shows with Mesa's
        // failing entry points. These fakes give the probe working ones, and they count the
        // objects left alive for the last check.
        FakeVertexArrayObjects vertexArrays;
        GLESRecorder recorder;
        // A null renderer is passed on as GL's missing answer; the probe must turn it into
        // "<unknown>" and not build a string from a null pointer.
        recorder.OverrideString(GL_RENDERER, c.renderer);
        recorder.OverrideString(GL_EXTENSIONS, c.extensions);
        recorder.OverrideInteger(GL_MAX_TEXTURE_UNITS, c.textureUnits);
        ConsoleCapture console;
        gGraphicsCaps.InitGLES();
        console.Stop();
        EXPECT_EQ(gGraphicsCaps.maxTexUnits, c.expectedUnits);
        EXPECT_EQ(gGraphicsCaps.rendererString, c.expectedRenderer);
        EXPECT_EQ(gGraphicsCaps.gles1.isPowerVR, c.powerVR);
        EXPECT_EQ(gGraphicsCaps.gles1.isMali, c.mali);
        EXPECT_EQ(gGraphicsCaps.gles1.hasVertexArrayObject, c.vertexArrays);
        EXPECT_EQ(gGraphicsCaps.gles1.hasDepth24, c.depth24);
        EXPECT_FALSE(gGraphicsCaps.hasMipMaxLevel) << "not among the injected extensions";
        EXPECT_EQ(FakeVertexArrayObjects::Alive(), 0u) << "the probe's test object is deleted";
    }
}

// Creates a second device inside the test so that its start-up can be observed: the log line, the
// fixed answers about its conventions, the untouched cache and the GL switches it leaves off.
TEST_F(GLES11ContextTest, CreationLogsTheDeviceAndInvalidatesTheCache)
{
    ConsoleCapture console;
    std::unique_ptr<GfxDevice> device(CreateGLESGfxDevice());
    const std::string printed = console.Stop();
    ASSERT_NE(device, nullptr);
    EXPECT_NE(printed.find("Creating OpenGLES1.x graphics device"), std::string::npos);
    EXPECT_EQ(device->GetRenderer(), kGfxRendererOpenGLES);
    EXPECT_TRUE(device->UsesOpenGLTextureCoords());
    EXPECT_FALSE(device->UsesHalfTexelOffset());
    const DeviceStateGLES& state = static_cast<GfxDeviceGLES&>(*device).GetState();
    // In the cache -1 means unknown. It equals no real request, so the first setting of each of
    // these states reaches GL whatever the context held before.
    EXPECT_EQ(state.depthFunc, -1);
    EXPECT_EQ(state.blending, -1);
    EXPECT_EQ(state.textures[0].texID, -1);
    EXPECT_EQ(device->GetFogParams().mode, kFogDisabled);
    // Fog and lighting are asked of GL and not of the cache, which proves that the context really
    // has them off.
    EXPECT_FALSE(gles().IsEnabled(GL_FOG));
    EXPECT_FALSE(gles().IsEnabled(GL_LIGHTING));
}

// [SECTION] Render states

class GLES11StateTest : public GLES11DeviceTest
{
protected:
    // Takes the path a renderer takes: fill a descriptor, let the device turn it into a state
    // object, then set that object with its alpha reference. Equal arguments lead to the same
    // object, which RepeatedStatesReachGLOnce relies on.
    void SetBlend(BlendFactor src, BlendFactor dst, CompareFunction alphaTest = kFuncDisabled, float alphaRef = 0.0f)
    {
        GfxBlendState state = MakeBlend(src, dst);
        state.alphaTest = alphaTest;
        m_Device->SetBlendState(m_Device->CreateBlendState(state), alphaRef);
    }
};

// A factor can be legal on one side only: destination colour is accepted as source and refused as
// destination, and source colour is refused as source. A refused factor must log one message and
// leave blending off, so that drawing goes on without a GL error.
TEST_F(GLES11StateTest, BlendFactorsOpenGLES11CannotTakeTurnBlendingOff)
{
    struct Case
    {
        const char* name;
        BlendFactor src, dst;
        const char* message; // null: none
        bool blending;
    };
    const Case cases[] = {
        {"alpha blending", kBlendSrcAlpha, kBlendOneMinusSrcAlpha, nullptr, true},
        {"destination colour as destination", kBlendSrcAlpha, kBlendDstColor, "Blend mode not supported by OpenGLES! Check destination factor", false},
        {"saturate as destination", kBlendOne, kBlendSrcAlphaSaturate, "Blend mode not supported by OpenGLES! Check destination factor", false},
        {"source colour as source", kBlendSrcColor, kBlendZero, "Blend mode not supported by OpenGLES! Check source factor", false},
        {"one minus source colour as source", kBlendOneMinusSrcColor, kBlendOne, "Blend mode not supported by OpenGLES! Check source factor", false},
        {"multiply (destination colour as source)", kBlendDstColor, kBlendZero, nullptr, true},
        {"opaque", kBlendOne, kBlendZero, nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetBlend(kBlendOne, kBlendOne); // blending on before each case
        // Without this the "off" rows would prove nothing, since blending might have been off
        // already.
        ASSERT_TRUE(gles().IsEnabled(GL_BLEND));
        // The capture starts after the preparing SetBlend, so the counts below belong to the
        // tested pair alone.
        LogCapture log;
        SetBlend(c.src, c.dst);
        if (c.message)
            EXPECT_EQ(log.CountContaining(c.message), 1u);
        else
            EXPECT_EQ(log.Count(), 0u);
        // IsEnabled answers with a GL boolean; comparing it with 0 gives a bool that can be
        // matched with the table.
        EXPECT_EQ(gles().IsEnabled(GL_BLEND) != 0, c.blending);
    }
}

// Checks the cache from the outside by counting GL calls: a state set twice must be sent once, and
// a state that differs in one part must send only that part.
TEST_F(GLES11StateTest, RepeatedStatesReachGLOnce)
{
    GLESRecorder recorder;
    SetBlend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha);
    EXPECT_EQ(recorder.CountCall(GLCallText("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)), 1u) << recorder.Dump();
    EXPECT_EQ(recorder.CountCall(GLCallText("glEnable", GL_BLEND)), 1u);
    recorder.Clear();
    SetBlend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha);
    EXPECT_EQ(recorder.Total(), 0u) << "same state object and reference";
    // Another state with the same factors but another mask: only the mask changes.
    GfxBlendState masked = MakeBlend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha, kBlendOpAdd, 8);
    // Mask 8 is the red bit, hence glColorMask with 1, 0, 0, 0. The whole dump is compared, so a
    // blend factor or an enable sent again would fail the test too.
    m_Device->SetBlendState(m_Device->CreateBlendState(masked), 0.0f);
    EXPECT_EQ(recorder.Dump(), GLCallText("glColorMask", 1, 0, 0, 0) + "\n");

    recorder.Clear();
    // The device hands out one object for equal descriptors, so a repeated state can be recognised
    // by its pointer.
    const DeviceDepthState* depth = m_Device->CreateDepthState(MakeDepth(kFuncLEqual, true));
    EXPECT_EQ(depth, m_Device->CreateDepthState(MakeDepth(kFuncLEqual, true))) << "one object per descriptor";
    m_Device->SetDepthState(depth);
    m_Device->SetDepthState(depth);
    EXPECT_EQ(recorder.CountOf("glDepthFunc"), 1u);
    EXPECT_EQ(recorder.CountOf("glDepthMask"), 1u);
    EXPECT_TRUE(gles().IsEnabled(GL_DEPTH_TEST));

    recorder.Clear();
    const DeviceRasterState* raster = m_Device->CreateRasterState(MakeRaster(kCullBack, 2, 1.5f));
    m_Device->SetRasterState(raster);
    m_Device->SetRasterState(raster);
    EXPECT_EQ(recorder.CountCall(GLCallText("glCullFace", GL_BACK)), 1u);
    // The two offsets change places on the way: MakeRaster takes 2 and then 1.5, while
    // glPolygonOffset wants the slope factor first and the constant units second.
    EXPECT_EQ(recorder.CountCall(GLCallText("glPolygonOffset", 1.5f, 2.0f)), 1u);
    EXPECT_TRUE(gles().IsEnabled(GL_POLYGON_OFFSET_FILL));

    // InvalidateState makes the next request reach GL again.
    m_Device->InvalidateState();
    // Cleared after the invalidation, so that calls made by InvalidateState itself are not counted
    // with the depth state.
    recorder.Clear();
    m_Device->SetDepthState(depth);
    EXPECT_EQ(recorder.CountOf("glDepthFunc"), 1u);
}

// On PowerVR the device leaves the alpha test off for a "greater" comparison with a tiny
// reference. The rows fix the limit: 0.01 is still skipped and 0.02 is tested. The llvmpipe row
// shows that the shortcut depends on the renderer and not on the reference alone.
TEST_F(GLES11StateTest, PowerVRSkipsAnAlphaTestThatOnlyRejectsZero)
{
    struct Case
    {
        const char* name;
        const char* renderer;
        float reference;
        bool alphaTest;
    };
    const Case cases[] = {
        {"PowerVR, 0.005", "PowerVR SGX 543", 0.005f, false},
        {"PowerVR, 0.01", "PowerVR SGX 543", 0.01f, false},
        {"PowerVR, 0.02", "PowerVR SGX 543", 0.02f, true},
        {"llvmpipe, 0.005", "llvmpipe", 0.005f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            // The recorder lives only in this block. The probe stores the injected renderer in
            // gGraphicsCaps, and everything after the block talks to GL without overrides.
            GLESRecorder recorder;
            recorder.OverrideString(GL_RENDERER, c.renderer);
            ConsoleCapture console;
            gGraphicsCaps.InitGLES();
        }
        // The cases share one device. Without the invalidation, a state left in the cache by the
        // previous row could keep this row's request from reaching GL.
        m_Device->InvalidateState();
        SetBlend(kBlendOne, kBlendZero, kFuncGreater, c.reference);
        EXPECT_EQ(gles().IsEnabled(GL_ALPHA_TEST) != 0, c.alphaTest);
        // The comparison function matters only while the test is on, so a skipped test is not
        // asked for one.
        if (c.alphaTest)
        {
            GLint function = 0;
            gles().GetIntegerv(GL_ALPHA_TEST_FUNC, &function);
            EXPECT_EQ(function, GL_GREATER);
        }
    }
}

TEST_F(GLES11StateTest, NormalizationWindingAndStencil)
{
    GLESRecorder recorder;
    // Mode 2 selects full normalization and mode 1 the cheaper rescaling. They exclude each other,
    // so going from 2 to 1 must switch the first off before it switches the second on; the exact
    // dump below fixes that order.
    m_Device->SetNormalizationBackface(2, false);
    EXPECT_TRUE(gles().IsEnabled(GL_NORMALIZE));
    recorder.Clear();
    m_Device->SetNormalizationBackface(1, false);
    EXPECT_EQ(recorder.Dump(), GLCallText("glDisable", GL_NORMALIZE) + "\n" + GLCallText("glEnable", GL_RESCALE_NORMAL) + "\n");
    EXPECT_FALSE(gles().IsEnabled(GL_NORMALIZE));
    EXPECT_TRUE(gles().IsEnabled(GL_RESCALE_NORMAL));

    struct Winding
    {
        bool mirrored, user;
        GLint front;
    };
    // Mirroring and the user's back-face mode each reverse the winding, so the front face is
    // counter-clockwise when exactly one is set. With both set they cancel out and it is clockwise
    // again.
    const Winding windings[] = {{false, false, GL_CW}, {true, false, GL_CCW}, {true, true, GL_CW}, {false, true, GL_CCW}};
    for (const Winding& w : windings)
    {
        m_Device->SetNormalizationBackface(1, w.mirrored);
        m_Device->SetUserBackfaceMode(w.user);
        GLint front = 0;
        // Read only after both setters have run, since the result depends on the two flags
        // together.
        gles().GetIntegerv(GL_FRONT_FACE, &front);
        EXPECT_EQ(front, w.front) << "mirrored " << w.mirrored << ", user " << w.user;
    }

    // Starts from the default state, so the compare mask of 255 and the two "keep" operations
    // expected below come from the defaults; only the function and the pass operation are chosen
    // here.
    GfxStencilState stencil = MakeDefaultStencilState();
    stencil.stencilEnable = 1;
    stencil.stencilFuncFront = kFuncEqual;
    stencil.stencilPassOpFront = kStencilOpIncrWrap;
    const DeviceStencilState* state = m_Device->CreateStencilState(stencil);
    recorder.Clear();
    m_Device->SetStencilState(state, 3);
    m_Device->SetStencilState(state, 3);
    EXPECT_EQ(recorder.CountCall(GLCallText("glStencilFunc", GL_EQUAL, 3, 255u)), 1u) << recorder.Dump();
    // Core OpenGL ES 1.1 has no wrapping increment. The device falls back to GL_INCR, which stops
    // at the highest stencil value where the wrapping form would return to 0.
    EXPECT_EQ(recorder.CountCall(GLCallText("glStencilOp", GL_KEEP, GL_KEEP, GL_INCR)), 1u) << "no wrapping operations";
}

// Covers the matrix path: the device keeps view and world apart, while GL has a single model-view
// matrix that must hold their product.
TEST_F(GLES11StateTest, TheModelViewMatrixIsViewTimesWorld)
{
    Matrix4x4f view, world, projection;
    view.SetTranslate(Vector3f(0, 0, -5));
    world.SetScale(Vector3f(2, 3, 4));
    projection.SetPerspective(60.0f, 1.0f, 0.5f, 100.0f);
    m_Device->SetProjectionMatrix(projection);
    // The view has to be set before the world, because a new view resets the world to identity, as
    // the end of this test checks.
    m_Device->SetViewMatrix(view);
    m_Device->SetWorldMatrix(world);
    Matrix4x4f expected = view;
    // View times world applies the world first. The point (1, 1, 1) is scaled to (2, 3, 4) and
    // then moved by -5 in z to (2, 3, -1); the opposite order would give a z of -16.
    expected.MultiplyInPlace(world);
    Matrix4x4f worldView;
    m_Device->GetWorldViewMatrix(worldView);
    EXPECT_TRUE(CompareMatricesApproximately(worldView, expected, 1e-5f));
    EXPECT_TRUE(CompareMatricesApproximately(Matrix4x4f(m_Device->GetWorldMatrix()), world, 1e-7f));
    EXPECT_EQ(m_Device->GetDeviceProjectionMatrix(), m_Device->GetProjectionMatrix());
    Matrix4x4f glProjection;
    gles().GetFloatv(GL_PROJECTION_MATRIX, glProjection.GetPtr());
    EXPECT_TRUE(CompareMatricesApproximately(glProjection, projection, 1e-6f));
    GLint mode = 0;
    // GL matrix calls act on the current matrix mode. After loading a projection the device must
    // be back in model-view mode, or the next world matrix would overwrite the projection.
    gles().GetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    // A new view resets the world to identity.
    m_Device->SetViewMatrix(view);
    m_Device->GetWorldViewMatrix(worldView);
    EXPECT_TRUE(CompareMatricesApproximately(worldView, view, 1e-6f));
}

// [SECTION] Lights, material and fog

TEST_F(GLES11StateTest, SpotLightsGetHalfTheirAngleAsCutoff)
{
    struct Case
    {
        const char* name;
        float angle;
        float cutoff;
        float exponent; // < 0: not sent
    };
    // GL measures the cutoff from the axis of the cone to its edge, so the full angle is halved:
    // 30 degrees become 15. A cutoff of 180 is GL's value for a light that shines in every
    // direction, which the row with angle -1 must produce.
    const Case cases[] = {{"30 degrees", 30.0f, 15.0f, 15.0f}, {"90 degrees", 90.0f, 45.0f, 9.0f}, {"not a spot", -1.0f, 180.0f, -1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row uses light 1 again, so the cached angle, attenuation and enable of the row
        // before are dropped first.
        m_Device->InvalidateState();
        GfxVertexLight light = {};
        light.position[2] = 1.0f;
        light.position[3] = 1.0f;
        light.spotDirection[2] = -1.0f;
        light.color[0] = light.color[1] = light.color[2] = light.color[3] = 1.0f;
        light.spotAngle = c.angle;
        light.type = c.angle > 0 ? kLightSpot : kLightPoint;
        GLESRecorder recorder;
        m_Device->SetLight(1, light);
        EXPECT_EQ(recorder.CountCall(GLCallText("glLightf", GL_LIGHT1, GL_SPOT_CUTOFF, c.cutoff)), 1u) << recorder.Dump();
        // Accounts for each glLightf call: two for attenuation, one for the cutoff and one more if
        // an exponent is sent. A spot makes 4 calls, leaving 1; the other light makes 3, leaving
        // 0.
        EXPECT_EQ(recorder.CountOf("glLightf") - 2u /* attenuation */ - 1u, c.exponent < 0 ? 0u : 1u);
        if (c.exponent >= 0)
        {
            EXPECT_EQ(recorder.CountCall(GLCallText("glLightf", GL_LIGHT1, GL_SPOT_EXPONENT, c.exponent)), 1u);
        }
        EXPECT_TRUE(gles().IsEnabled(GL_LIGHT1));
        recorder.Clear();
        // The identical light is set once more to show that neither its parameters nor its enable
        // are repeated.
        m_Device->SetLight(1, light);
        EXPECT_EQ(recorder.CountOf("glLightf"), 0u) << "angle and attenuation unchanged";
        EXPECT_EQ(recorder.CountOf("glEnable"), 0u);
    }
}

// With lights 0 and 4 on, DisableLights(3) goes through light 3 and those above it. Light 3 is
// already off and costs no call, light 4 gets the single glDisable, and light 0 lies below the
// start and stays on.
TEST_F(GLES11StateTest, DisableLightsTouchesOnlyEnabledLightsFromTheFirstOn)
{
    GfxVertexLight light = {};
    light.position[2] = 1.0f;
    light.spotAngle = -1.0f;
    m_Device->SetLight(0, light);
    m_Device->SetLight(4, light);
    // Recording starts after both lights are set, so only the calls of DisableLights are counted.
    GLESRecorder recorder;
    m_Device->DisableLights(3);
    EXPECT_EQ(recorder.CountOf("glDisable"), 1u) << recorder.Dump();
    EXPECT_EQ(recorder.CountCall(GLCallText("glDisable", GL_LIGHT4)), 1u);
    EXPECT_TRUE(gles().IsEnabled(GL_LIGHT0));
    EXPECT_FALSE(gles().IsEnabled(GL_LIGHT4));
}

TEST_F(GLES11StateTest, MaterialColoursAreSentOnChangeAndAgainAfterColourMaterial)
{
    const float ambient[4] = {0.1f, 0.2f, 0.3f, 0.5f}, diffuse[4] = {1, 0.5f, 0.25f, 1}, specular[4] = {1, 1, 1, 0}, emission[4] = {0, 0, 0, 0};
    // The colour material mode comes first, because it decides which material colour SetMaterial
    // may not take from its cache.
    m_Device->SetFixedFunctionLighting(true, false, kColorMatEmission);
    GLESRecorder recorder;
    m_Device->SetMaterial(ambient, diffuse, specular, emission, 0.5f);
    EXPECT_EQ(recorder.CountOf("glMaterialfv"), 4u);
    // Shininess arrives as a fraction and is scaled to GL's upper limit of 128, so 0.5 becomes 64.
    EXPECT_EQ(recorder.CountCall(GLCallText("glMaterialf", GL_FRONT_AND_BACK, GL_SHININESS, 64.0f)), 1u);
    recorder.Clear();
    m_Device->SetMaterial(ambient, diffuse, specular, emission, 0.5f);
    // While a colour follows the vertices, GL's copy changes with each vertex colour and the
    // cached value says nothing about it. The other three colours are unchanged and are skipped,
    // which leaves one call of the four.
    EXPECT_EQ(recorder.CountOf("glMaterialfv"), 1u) << "emission follows the vertex colour: sent again\n" << recorder.Dump();
    EXPECT_EQ(recorder.CountOf("glMaterialf"), 0u);
}

TEST_F(GLES11StateTest, FogParametersAreSentOnChange)
{
    GfxFogParams fog = {kFogExp2, {0.5f, 0.5f, 0.5f, 1}, 1.0f, 10.0f, 0.25f};
    GLESRecorder recorder;
    m_Device->EnableFog(fog);
    EXPECT_EQ(recorder.CountCall(GLCallText("glFogx", GL_FOG_MODE, GL_EXP2)), 1u) << recorder.Dump();
    EXPECT_TRUE(gles().IsEnabled(GL_FOG));
    recorder.Clear();
    // Only the end distance moves, from 10 to 20, and the dump must hold that single call. It is
    // sent although squared exponential fog does not use it, so each parameter is tracked on its
    // own, whatever the mode.
    fog.end = 20.0f;
    m_Device->EnableFog(fog);
    EXPECT_EQ(recorder.Dump(), GLCallText("glFogf", GL_FOG_END, 20.0f) + "\n");
    m_Device->DisableFog();
    EXPECT_FALSE(gles().IsEnabled(GL_FOG));
    EXPECT_EQ(m_Device->GetFogParams().mode, kFogDisabled);
}

// [SECTION] Textures

TEST_F(GLES11StateTest, TexturesAreBoundOnceAndForgottenWhenDeleted)
{
    const TextureID texture = MakeTexture(255, 0, 0, 255);
    // Creating the texture may have left it in the cache. After the invalidation the first
    // SetTexture has to send the bind, the enable and the bias, which the counts below expect
    // exactly once.
    m_Device->InvalidateState();
    GLESRecorder recorder;
    m_Device->SetTexture(kShaderFragment, 1, 1, texture, kTexDim2D, 0.0f);
    m_Device->SetTexture(kShaderFragment, 1, 1, texture, kTexDim2D, 0.0f);
    EXPECT_EQ(recorder.CountCall(GLCallText("glBindTexture", GL_TEXTURE_2D, texture)), 1u) << recorder.Dump();
    EXPECT_EQ(recorder.CountCall(GLCallText("glEnable", GL_TEXTURE_2D)), 1u);
    EXPECT_EQ(recorder.CountCall(GLCallText("glTexEnvf", GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, 0.0f)), 1u) << "the bias after an invalidation";
    // Unit 1 has to be selected before the bind, since GL binds to the active unit; the second
    // SetTexture finds it selected already.
    EXPECT_EQ(recorder.CountCall(GLCallText("glActiveTexture", GL_TEXTURE1)), 1u);

    m_Device->DeleteTexture(texture);
    // The texture is gone, so the fixture's list must no longer hold its name.
    m_Textures.clear();
    // GL drops a deleted texture from its binding and may hand the same name out again. A cache
    // that still held the name would take a later texture for one already bound and skip its bind.
    EXPECT_EQ(m_Device->GetState().textures[1].texID, -1);
    recorder.Clear();
    m_Device->SetTexture(kShaderFragment, 1, 1, texture, kTexDim2D, 0.0f);
    EXPECT_EQ(recorder.CountOf("glBindTexture"), 1u);
}

TEST_F(GLES11StateTest, SamplerFiltersFollowMipMaps)
{
    struct Case
    {
        const char* name;
        TextureFilterMode filter;
        bool mips;
        GLint min, mag;
    };
    // Without mip levels the minifying filter must not be a mipmap filter, because GL treats such
    // a texture as incomplete. Trilinear then falls back to plain linear. Magnifying has no mipmap
    // variants, so that column holds only linear or nearest.
    const Case cases[] = {
        {"trilinear without mips", kTexFilterTrilinear, false, GL_LINEAR, GL_LINEAR},
        {"trilinear", kTexFilterTrilinear, true, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
        {"bilinear", kTexFilterBilinear, true, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR},
        {"point", kTexFilterNearest, true, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST},
        {"point without mips", kTexFilterNearest, false, GL_NEAREST, GL_NEAREST},
    };
    const TextureID texture = MakeTexture(0, 0, 0, 255);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Device->SetTextureParams(texture, kTexDim2D, c.filter, kTexWrapRepeat, 4, c.mips);
        GLint min = 0, mag = 0, wrap = 0;
        // The queries read the texture bound to the active unit, so they rely on SetTextureParams
        // leaving this one bound there.
        gles().GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        gles().GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        gles().GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(mag, c.mag);
        EXPECT_EQ(wrap, GL_REPEAT);
    }
}

// [SECTION] What OpenGL ES 1.1 cannot do

TEST_F(GLES11StateTest, UnsupportedOperationsAreLoggedAndIgnored)
{
    Quelvar::SubProgram program;
    Quelvar::SubProgram* programs[kShaderTypeCount] = {};
    // A single program in the array is enough to be refused; the array without programs at the end
    // of the test must pass in silence.
    programs[kShaderVertex] = &program;
    const uint8_t texels[64] = {};
    struct Case
    {
        const char* name;
        // The lambdas capture the locals by reference, which holds because they run before the
        // test returns.
        std::function<void()> call;
        const char* message;
    };
    const Case cases[] = {
        {"shaders", [&] { m_Device->SetShaders(programs, nullptr); }, "Shaders are not supported by OpenGLES!"},
        {"cube textures", [&] { m_Device->UploadTextureCube(1, texels, 16, 2, 4, 1, 0, 0); }, "Cube textures are not supported by OpenGLES!"},
        {"3D textures", [&] { m_Device->UploadTexture3D(1, texels, 64, 2, 2, 2, 4, 1, 0); }, "3D textures are not supported by OpenGLES!"},
        {"3D upload through the 2D path", [&] { m_Device->UploadTexture2D(1, kTexDim3D, texels, 64, 2, 2, 4, 1, 0, 0, 0, 0); }, "Incorrect texture dimension! (dimension = 3)"},
        {"emission colour material", [&] { m_Device->SetFixedFunctionLighting(true, false, kColorMatEmission); },
         "Unsupported color material mode (only AmbientAndDiffuse is supported by OpenGLES)!"},
        {"texture coordinates of unit 8", [&] { m_Device->ImmediateTexCoord(8, 1, 1, 0); }, "Invalid unit for texcoord"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        GLESRecorder recorder;
        c.call();
        EXPECT_EQ(log.CountContaining(c.message), 1u);
        // Switching lighting on is a valid request even when the colour mode is refused, so this
        // call may reach GL and only its message is checked. The others must stop before they make
        // a GL call.
        if (std::string(c.name) != "emission colour material")
        {
            EXPECT_EQ(recorder.Total(), 0u) << recorder.Dump();
        }
    }
    // Setting no programs is the normal way to clear the shaders, so it must not log.
    Quelvar::SubProgram* none[kShaderTypeCount] = {};
    LogCapture log;
    m_Device->SetShaders(none, nullptr);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_FALSE(m_Device->IsShaderActive(kShaderVertex));
}
} // namespace
