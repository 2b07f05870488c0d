// The OpenGL ES 2.0 device's state cache, through the recording wrapper over the real Mesa calls.
#include "tests/Runtime/GfxDevice/GLES20TestFixture.h"
#include "tests/Support/ShaderTextureDouble.h"
#include "tests/Support/GLESRecorder.h"
#include "tests/Support/LogCapture.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "External/quelvar/State/ChannelAssigns.h"
#include "External/quelvar/State/SubProgram.h"
#include "External/quelvar/State/PropertySheet.h"
#include "External/quelvar/State/TexEnv.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"

#include <functional>
#include <memory>

namespace
{
// A render texture of the format, without surfaces (what the device reads of the active target).
RenderTexture* MakeRenderTexture(RenderTextureFormat format)
{
    // The engine classes are set up before the first object is made by class ID. The name says
    // "once", and several tests call this helper, so repeated calls have to be harmless.
    InitializeEngineClassesOnce();
    // The caller owns the returned object. The tests hold it in a unique_ptr whose deleter is
    // DeleteObjectWithLabel, because engine objects are not freed with plain delete.
    RenderTexture* texture = static_cast<RenderTexture*>(CreateObjectOfClass(ClassID(RenderTexture), 0, kMemTexture, kCreateObjectDefault));
    texture->SetColorFormat(format);
    return texture;
}

// Adds a call recorder to the device fixture. The tests share one pattern: bring the device into a
// known state, clear the recorder, make one change, then compare the recorded GL calls or the
// cached fields from GetState(). Without the Clear(), calls from the preparation would be counted
// as well.
class GLES20StateCacheTest : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be checked here before going on. TearDown still runs afterwards, and resetting the
        // empty pointer there does nothing.
        if (HasFatalFailure())
            return;
        // Created after the device, so a test that never clears the recorder sees only the calls
        // made since this point.
        m_Recorder = std::make_unique<GLESRecorder>();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the recorder goes first, while the device and its context still
        // exist.
        m_Recorder.reset();
        GLES20DeviceTest::TearDown();
    }
    // Dereferences without a check, so it is valid only between a successful SetUp and TearDown.
    GLESRecorder& Calls() { return *m_Recorder; }
    std::unique_ptr<GLESRecorder> m_Recorder;
};

// Covers two levels of caching. Equal descriptors give the same state object, so setting it again
// is silent; a different object whose GL values are all current is silent too, because each field
// is compared before a call is issued.
TEST_F(GLES20StateCacheTest, EqualBlendDescriptorsShareOneStateAndIssueTheirCallsOnce)
{
    GfxBlendState alpha = MakeBlend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha);
    DeviceBlendState* first = m_Device->CreateBlendState(alpha);
    // The descriptor is built again instead of reusing the variable, so the equal pointers show
    // that the lookup goes by content and not by address.
    DeviceBlendState* second = m_Device->CreateBlendState(MakeBlend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha));
    EXPECT_EQ(first, second);

    m_Device->SetBlendState(first, 0.5f);
    // Only two factors were given to MakeBlend, yet the call carries four: the alpha pair repeats
    // the colour pair.
    EXPECT_TRUE(Calls().HasCall(GLCallText("glBlendFuncSeparate", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA))) << Calls().Dump();
    EXPECT_TRUE(Calls().HasCall(GLCallText("glEnable", GL_BLEND)));
    EXPECT_TRUE(Calls().HasCall(GLCallText("glColorMask", GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE)));

    Calls().Clear();
    m_Device->SetBlendState(second, 0.5f);
    EXPECT_EQ(Calls().Total(), 0u) << Calls().Dump();

    // Another state with the same GL factors: the field caches answer, nothing is issued.
    GfxBlendState sameFactorsOtherAlphaTest = alpha;
    // Only the alpha test changes. OpenGL ES 2.0 has no fixed-function alpha test, so the new
    // comparison shows up in the cached alphaFunc and not as a GL call.
    sameFactorsOtherAlphaTest.alphaTest = kFuncGreater;
    m_Device->SetBlendState(m_Device->CreateBlendState(sameFactorsOtherAlphaTest), 0.5f);
    EXPECT_EQ(Calls().Total(), 0u) << Calls().Dump();
    EXPECT_EQ(m_Device->GetState().alphaFunc, kFuncGreater);
}

// State lookup covers the whole memory of a descriptor, padding included. Code that fills in a
// descriptor must therefore zero it first, or equal settings can end up as separate state objects.
TEST_F(GLES20StateCacheTest, DescriptorsDifferingOnlyInPaddingAreDistinctStates)
{
    GfxDepthState clean;
    // Zeroes the padding as well as the fields, which assigning the members one by one would not
    // do.
    std::memset(&clean, 0, sizeof(clean));
    clean.depthFunc = kFuncLEqual;
    clean.depthWrite = 1;
    GfxDepthState dirty;
    // memcpy carries the padding bytes over exactly; a plain struct assignment is not bound to
    // keep them. The same holds for cleanCopy below.
    std::memcpy(&dirty, &clean, sizeof(dirty));
    reinterpret_cast<uint8_t*>(&dirty)[1] = 0xAB; // a padding byte after depthWrite
    EXPECT_NE(m_Device->CreateDepthState(clean), m_Device->CreateDepthState(dirty));
    GfxDepthState cleanCopy;
    std::memcpy(&cleanCopy, &clean, sizeof(cleanCopy));
    EXPECT_EQ(m_Device->CreateDepthState(clean), m_Device->CreateDepthState(cleanCopy));
}

// Source factor one with destination factor zero writes the source unchanged, so the device turns
// blending off instead of setting these factors.
TEST_F(GLES20StateCacheTest, OneZeroOneZeroDisablesBlending)
{
    // Blending is switched on first; otherwise the switch to off could be hidden by the cache.
    m_Device->SetBlendState(m_Device->CreateBlendState(MakeBlend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha)), 0.0f);
    Calls().Clear();
    m_Device->SetBlendState(m_Device->CreateBlendState(MakeBlend(kBlendOne, kBlendZero)), 0.0f);
    // The whole list is compared, so this also proves that no glBlendFuncSeparate is sent for the
    // one/zero pair.
    EXPECT_EQ(Calls().Calls(), std::vector<std::string>{GLCallText("glDisable", GL_BLEND)});
    EXPECT_EQ(m_Device->GetState().blending, 0);
}

// Without the extension a max equation must not reach GL: no call is made and the cached operation
// stays at the earlier add. With it, one call is made and the cache holds GL_MAX_EXT.
TEST_F(GLES20StateCacheTest, MinMaxEquationsNeedTheBlendMinMaxExtension)
{
    struct Case
    {
        const char* name;
        bool hasBlendMinMax;
        size_t equationCalls;
    };
    const Case cases[] = {{"without the extension", false, 0}, {"with the extension", true, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gGraphicsCaps.hasBlendMinMax = c.hasBlendMinMax;
        // Drops what the previous case left in the cache, so both cases start from the same point
        // and the add state below is applied afresh.
        m_Device->InvalidateState();
        m_Device->SetBlendState(m_Device->CreateBlendState(MakeBlend(kBlendOne, kBlendOne, kBlendOpAdd)), 0.0f);
        // Read back from the device, so the check for an unchanged operation does not depend on
        // how add is stored.
        const int cachedAdd = m_Device->GetState().blendOp;
        Calls().Clear();
        m_Device->SetBlendState(m_Device->CreateBlendState(MakeBlend(kBlendOne, kBlendOne, kBlendOpMax)), 0.0f);
        EXPECT_EQ(Calls().CountOf("glBlendEquationSeparate"), c.equationCalls) << Calls().Dump();
        EXPECT_EQ(m_Device->GetState().blendOp, c.hasBlendMinMax ? GL_MAX_EXT : cachedAdd);
    }
}

// A value outside the conversion tables makes creation return null. The message is logged once for
// each bad value, not once for each attempt, so a state that is requested every frame does not
// flood the log.
TEST_F(GLES20StateCacheTest, StatesWithValuesOutsideTheTablesAreRefusedAndReportedOnce)
{
    struct Case
    {
        const char* name;
        // Returning void* lets one table hold the blend, depth and stencil creators; the result is
        // only compared with null.
        std::function<void*(GfxDevice&)> create;
        std::string message;
    };
    // The bad values differ between cases. 40 and 41 both fail as comparison functions, and each
    // still gets its own message because the report is remembered per value.
    const Case cases[] = {
        {"blend factor", [](GfxDevice& d) { GfxBlendState b = MakeBlend(kBlendOne, kBlendZero); b.srcBlend = 77; return (void*)d.CreateBlendState(b); },
         "The graphics device ignores a render state with the invalid blend factor 77."},
        {"blend operation", [](GfxDevice& d) { GfxBlendState b = MakeBlend(kBlendOne, kBlendZero); b.blendOpAlpha = -3; return (void*)d.CreateBlendState(b); },
         "The graphics device ignores a render state with the invalid blend operation -3."},
        {"alpha test", [](GfxDevice& d) { GfxBlendState b = MakeBlend(kBlendOne, kBlendZero); b.alphaTest = 40; return (void*)d.CreateBlendState(b); },
         "The graphics device ignores a render state with the invalid comparison function 40."},
        {"depth function", [](GfxDevice& d) { GfxDepthState z = MakeDepth(kFuncAlways, true); z.depthFunc = 41; return (void*)d.CreateDepthState(z); },
         "The graphics device ignores a render state with the invalid comparison function 41."},
        {"stencil operation", [](GfxDevice& d) { GfxStencilState st = {}; st.stencilFuncFront = kFuncAlways; st.stencilFuncBack = kFuncAlways; st.depthFailOpBack = 200; return (void*)d.CreateStencilState(st); },
         "The graphics device ignores a render state with the invalid stencil operation 200."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps the count at one for that case alone.
        LogCapture log;
        Calls().Clear();
        EXPECT_EQ(c.create(*m_Device), nullptr);
        // The second attempt is refused like the first but adds no message, which leaves the count
        // below at 1.
        EXPECT_EQ(c.create(*m_Device), nullptr);
        EXPECT_EQ(log.Count(), 1u) << "once per value";
        EXPECT_TRUE(log.Contains(c.message));
        EXPECT_TRUE(Calls().Calls().empty()) << "nothing reaches GL";
    }
    // Setting a refused state is ignored; the current state stays.
    m_Device->SetBlendState(m_Device->CreateBlendState(MakeBlend(kBlendOne, kBlendOne)), 0.0f);
    Calls().Clear();
    // Null is what a refused creation returns, so callers may pass that result straight on without
    // a check.
    m_Device->SetDepthState(nullptr);
    EXPECT_TRUE(Calls().Calls().empty());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// With "never" the device disables the depth test just as with "disabled". Code that relies on
// kFuncNever to reject every fragment will not get that from this device.
TEST_F(GLES20StateCacheTest, DepthNeverSwitchesTheTestOffLikeDisabled)
{
    struct Case
    {
        const char* name;
        CompareFunction func;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"disabled", kFuncDisabled, {GLCallText("glDisable", GL_DEPTH_TEST)}},
        {"never", kFuncNever, {GLCallText("glDisable", GL_DEPTH_TEST)}},
        {"less-equal", kFuncLEqual, {GLCallText("glDepthFunc", GL_LEQUAL), GLCallText("glEnable", GL_DEPTH_TEST)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Device->InvalidateState();
        // Each case starts from the same applied state. Depth writes are on both here and in the
        // state under test, so no glDepthMask call belongs in the expected lists.
        m_Device->SetDepthState(m_Device->CreateDepthState(MakeDepth(kFuncAlways, true)));
        Calls().Clear();
        m_Device->SetDepthState(m_Device->CreateDepthState(MakeDepth(c.func, true)));
        EXPECT_EQ(Calls().Calls(), c.calls) << Calls().Dump();
    }
}

// Invalidation mostly forgets cached values without touching GL. The exceptions are one front-face
// call and the vertex attribute reset, which may go through a vertex array object.
TEST_F(GLES20StateCacheTest, InvalidateStateIssuesOnlyFrontFaceAndAttributeReset)
{
    m_Device->InvalidateState();
    for (const std::string& call : Calls().Calls())
    {
        // rfind with start position 0 can match only at the beginning, so this is a prefix test
        // that ignores the arguments of the call.
        const bool allowed = call.rfind("glFrontFace(", 0) == 0 || call.rfind("glDisableVertexAttribArray(", 0) == 0 ||
                             call.rfind("glBindVertexArrayOES(", 0) == 0;
        EXPECT_TRUE(allowed) << call;
    }
    EXPECT_EQ(Calls().CountCall(GLCallText("glFrontFace", GL_CW)), 1u);
}

// The state kinds behave differently after InvalidateState: setting the same depth state again
// issues nothing, while blend and stencil send their calls again. Keep this difference in mind
// before treating InvalidateState as a full resend of everything.
TEST_F(GLES20StateCacheTest, AfterInvalidateStateTheSameDepthStateIsSilentButBlendAndStencilReapply)
{
    const DeviceDepthState* depth = m_Device->CreateDepthState(MakeDepth(kFuncLess, true));
    const DeviceBlendState* blend = m_Device->CreateBlendState(MakeBlend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha));
    const DeviceStencilState* stencil = m_Device->CreateStencilState(MakeDefaultStencilState());
    m_Device->SetDepthState(depth);
    m_Device->SetBlendState(blend, 0.25f);
    m_Device->SetStencilState(stencil, 3);
    m_Device->InvalidateState();
    Calls().Clear();

    m_Device->SetDepthState(depth);
    EXPECT_EQ(Calls().Total(), 0u) << Calls().Dump();

    m_Device->SetBlendState(blend, 0.25f);
    EXPECT_EQ(Calls().CountOf("glBlendFuncSeparate"), 1u) << Calls().Dump();
    EXPECT_EQ(Calls().CountOf("glBlendEquationSeparate"), 1u);
    EXPECT_EQ(Calls().CountCall(GLCallText("glEnable", GL_BLEND)), 1u);

    Calls().Clear();
    m_Device->SetStencilState(stencil, 3);
    // The default stencil state leaves the test off, so applying it again shows up as a disable
    // together with the full write mask of 255.
    EXPECT_EQ(Calls().CountCall(GLCallText("glDisable", GL_STENCIL_TEST)), 1u) << Calls().Dump();
    EXPECT_EQ(Calls().CountCall(GLCallText("glStencilMask", 255)), 1u);
}

// Invalidated rectangles read back as zeros and not as the last values set, so a caller that wants
// to restore the viewport must save it before invalidating.
TEST_F(GLES20StateCacheTest, AfterInvalidateStateViewportScissorAndProgramReadBackEmpty)
{
    m_Device->SetViewport(1, 2, 30, 40);
    m_Device->SetScissorRect(3, 4, 5, 6);
    m_Device->InvalidateState();
    // Filled with 9 so that the zeros below must have been written by the getters and cannot be
    // leftovers.
    int viewport[4] = {9, 9, 9, 9};
    int scissor[4] = {9, 9, 9, 9};
    m_Device->GetViewport(viewport);
    m_Device->GetScissorRect(scissor);
    EXPECT_EQ(std::vector<int>(viewport, viewport + 4), std::vector<int>(4, 0));
    EXPECT_EQ(std::vector<int>(scissor, scissor + 4), std::vector<int>(4, 0));
    EXPECT_FALSE(m_Device->IsShaderActive(kShaderVertex));
    EXPECT_FALSE(m_Device->IsScissorEnabled());
}

// The front and back settings differ on purpose. Without two-sided support only the front ones are
// used, through the plain calls; with it each side gets its own call.
TEST_F(GLES20StateCacheTest, StencilIsAppliedPerSideOnlyWithTwoSidedStencil)
{
    GfxStencilState desc = MakeDefaultStencilState();
    desc.stencilEnable = 1;
    desc.stencilFuncFront = kFuncEqual;
    desc.stencilPassOpFront = kStencilOpReplace;
    desc.stencilFuncBack = kFuncNotEqual;
    const DeviceStencilState* state = m_Device->CreateStencilState(desc);

    gGraphicsCaps.hasTwoSidedStencil = false;
    m_Device->SetStencilState(state, 7);
    EXPECT_TRUE(Calls().HasCall(GLCallText("glStencilFunc", GL_EQUAL, 7, 255))) << Calls().Dump();
    EXPECT_TRUE(Calls().HasCall(GLCallText("glStencilOp", GL_KEEP, GL_KEEP, GL_REPLACE)));
    EXPECT_EQ(Calls().CountOf("glStencilFuncSeparate"), 0u);

    Calls().Clear();
    // The same state object with the same reference value is fully cached, so nothing is sent.
    m_Device->SetStencilState(state, 7);
    EXPECT_EQ(Calls().Total(), 0u);

    gGraphicsCaps.hasTwoSidedStencil = true;
    // The reference changes from 7 to 8, which forces the state to be applied again. The state
    // object was created before the capability changed, so the choice between plain and separate
    // calls is made when the state is set, not when it is created.
    m_Device->SetStencilState(state, 8);
    EXPECT_TRUE(Calls().HasCall(GLCallText("glStencilFuncSeparate", GL_FRONT, GL_EQUAL, 8, 255))) << Calls().Dump();
    EXPECT_TRUE(Calls().HasCall(GLCallText("glStencilFuncSeparate", GL_BACK, GL_NOTEQUAL, 8, 255)));
    EXPECT_TRUE(Calls().HasCall(GLCallText("glEnable", GL_STENCIL_TEST)));
}

// The expected lists fix the order of the calls as well as their content: culling first, then the
// offset values, then the offset switch.
TEST_F(GLES20StateCacheTest, RasterStateComparesItsFields)
{
    // The helper takes the constant bias before the slope bias, while glPolygonOffset takes the
    // slope factor first. Thus (2, 1.5) arrives as glPolygonOffset(1.5, 2).
    m_Device->SetRasterState(m_Device->CreateRasterState(MakeRaster(kCullBack, 2, 1.5f)));
    EXPECT_EQ(Calls().Calls(), (std::vector<std::string>{GLCallText("glCullFace", GL_BACK), GLCallText("glEnable", GL_CULL_FACE),
                                                         GLCallText("glPolygonOffset", 1.5f, 2.0f),
                                                         GLCallText("glEnable", GL_POLYGON_OFFSET_FILL)}))
        << Calls().Dump();

    Calls().Clear();
    // Neither the null state nor a following state with the same fields may cause a call.
    m_Device->SetRasterState(nullptr);
    m_Device->SetRasterState(m_Device->CreateRasterState(MakeRaster(kCullBack, 2, 1.5f)));
    EXPECT_EQ(Calls().Total(), 0u) << Calls().Dump();

    // With culling off no face is chosen, so glCullFace is absent. The offset is set back to zero
    // before it is disabled.
    m_Device->SetRasterState(m_Device->CreateRasterState(MakeRaster(kCullOff)));
    EXPECT_EQ(Calls().Calls(), (std::vector<std::string>{GLCallText("glDisable", GL_CULL_FACE), GLCallText("glPolygonOffset", 0.0f, 0.0f),
                                                         GLCallText("glDisable", GL_POLYGON_OFFSET_FILL)}))
        << Calls().Dump();
}

// Mirroring and the user backface mode each flip the winding, so together they cancel out: GL_CCW
// with mirroring alone, GL_CW again with both.
TEST_F(GLES20StateCacheTest, FrontFaceFollowsMirroringAndUserBackfaceMode)
{
    m_Device->SetWorldMatrixAndType(Matrix4x4f::identity, kOddNegativeScaleTransform | static_cast<DeviceTransformType>(kNonUniformScaleTransform));
    EXPECT_EQ(Calls().Calls(), std::vector<std::string>{GLCallText("glFrontFace", GL_CCW)});
    // The non-uniform scale flag selects normalization 2; the mirroring flag affects the front
    // face.
    EXPECT_EQ(m_Device->GetState().normalization, 2);

    Calls().Clear();
    m_Device->SetUserBackfaceMode(true);
    // Repeating the same mode must not flip the winding back, so exactly one call is expected for
    // the two.
    m_Device->SetUserBackfaceMode(true);
    EXPECT_EQ(Calls().Calls(), std::vector<std::string>{GLCallText("glFrontFace", GL_CW)});
}

// On devices with the quirk, a "greater" test against a tiny reference is treated as no alpha
// test. The limit lies between the tested values: 0.005 is dropped and 0.02 is kept.
TEST_F(GLES20StateCacheTest, AlphaTestNearZeroQuirkDropsTinyGreaterTests)
{
    struct Case
    {
        const char* name;
        bool quirk;
        float reference;
        int expected;
    };
    const Case cases[] = {
        {"quirk, 0.005", true, 0.005f, kFuncDisabled},
        {"quirk, 0.02", true, 0.02f, kFuncGreater},
        {"no quirk, 0.005", false, 0.005f, kFuncGreater},
    };
    GfxBlendState desc = MakeBlend(kBlendOne, kBlendZero);
    desc.alphaTest = kFuncGreater;
    const DeviceBlendState* state = m_Device->CreateBlendState(desc);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gGraphicsCaps.alphaTestNearZeroQuirk = c.quirk;
        m_Device->SetBlendState(nullptr, 0.0f);
        m_Device->SetBlendState(state, c.reference);
        EXPECT_EQ(m_Device->GetState().alphaFunc, c.expected);
        // The reference is stored as given even when the test itself is dropped, so the two cached
        // fields must be read together.
        EXPECT_EQ(m_Device->GetState().alphaValue, c.reference);
    }
}

// The blend state asks for all channels, but a depth target has no colour to write, so the active
// target overrides the mask with zero.
TEST_F(GLES20StateCacheTest, ColorMaskIsZeroWhileADepthRenderTextureIsActive)
{
    std::unique_ptr<RenderTexture, void (*)(Object*)> depthTarget(MakeRenderTexture(kRTFormatDepth), &DeleteObjectWithLabel);
    m_Device->SetActiveRenderTexture(depthTarget.get(), depthTarget->GetColorFormat());
    m_Device->SetBlendState(m_Device->CreateBlendState(MakeBlend(kBlendOne, kBlendZero)), 0.0f);
    EXPECT_TRUE(Calls().HasCall(GLCallText("glColorMask", GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE))) << Calls().Dump();
    // The device is given back the default target before depthTarget is destroyed at the end of
    // the scope; otherwise it would keep a pointer to a deleted object.
    m_Device->SetActiveRenderTexture(nullptr);
}

// Setting the view matrix discards the world matrix, so callers must set the view first and the
// world after it. In the opposite order the object's transform is lost.
TEST_F(GLES20StateCacheTest, SetViewMatrixResetsTheWorldMatrix)
{
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1, 2, 3));
    Matrix4x4f view;
    view.SetScale(Vector3f(2, 3, 4));
    m_Device->SetWorldMatrix(world);
    m_Device->SetViewMatrix(view);
    // 64 bytes are the 16 floats of a matrix. The identity is expected bit for bit, not just
    // approximately.
    EXPECT_EQ(std::memcmp(m_Device->GetWorldMatrix(), Matrix4x4f::identity.GetPtr(), 64), 0);
    Matrix4x4f worldView;
    m_Device->GetWorldViewMatrix(worldView);
    // With the world matrix back at identity, the combined matrix is exactly the view matrix.
    EXPECT_EQ(std::memcmp(worldView.GetPtr(), view.GetPtr(), 64), 0);

    m_Device->SetWorldMatrix(world);
    m_Device->GetWorldViewMatrix(worldView);
    Matrix4x4f expected = view;
    // The product is view times world, so a point goes through the world matrix first. The
    // comparison below allows for rounding in the multiplication.
    expected.MultiplyInPlace(world);
    EXPECT_TRUE(CompareMatricesApproximately(worldView, expected, 1e-6f));
    EXPECT_EQ(Calls().Total(), 0u) << "transforms are device state only";
}

// The scissor switch is cached but the rectangle is not: two identical requests give one glEnable
// and two glScissor calls.
TEST_F(GLES20StateCacheTest, ScissorEnablesOnceAndRectIsSetEveryTime)
{
    m_Device->SetScissorRect(1, 2, 3, 4);
    m_Device->SetScissorRect(1, 2, 3, 4);
    EXPECT_EQ(Calls().CountCall(GLCallText("glEnable", GL_SCISSOR_TEST)), 1u);
    EXPECT_EQ(Calls().CountCall(GLCallText("glScissor", 1, 2, 3, 4)), 2u);
    EXPECT_TRUE(m_Device->IsScissorEnabled());

    Calls().Clear();
    m_Device->DisableScissor();
    m_Device->DisableScissor();
    EXPECT_EQ(Calls().Calls(), std::vector<std::string>{GLCallText("glDisable", GL_SCISSOR_TEST)});

    // Unknown after invalidation: disabling issues the call.
    m_Device->InvalidateState();
    Calls().Clear();
    m_Device->DisableScissor();
    EXPECT_EQ(Calls().Calls(), std::vector<std::string>{GLCallText("glDisable", GL_SCISSOR_TEST)});
}

// The cache keeps a texture name for each unit, plus the active unit. Both glActiveTexture and
// glBindTexture are left out when they would change nothing.
TEST_F(GLES20StateCacheTest, TextureBindCache)
{
    GLuint textures[2] = {};
    gles().GenTextures(2, textures);
    Calls().Clear();

    m_Device->SetTexture(kShaderFragment, 0, 0, textures[0], kTexDim2D, 0.0f);
    EXPECT_EQ(Calls().Calls(), (std::vector<std::string>{GLCallText("glActiveTexture", GL_TEXTURE0), GLCallText("glBindTexture", GL_TEXTURE_2D, textures[0])}));

    Calls().Clear();
    // Same name on the same unit with another dimension: no bind.
    m_Device->SetTexture(kShaderFragment, 0, 0, textures[0], kTexDimCUBE, 0.0f);
    EXPECT_EQ(Calls().Total(), 0u) << Calls().Dump();

    m_Device->SetTexture(kShaderFragment, 3, 3, textures[1], kTexDim2D, 0.0f);
    EXPECT_EQ(Calls().Calls(), (std::vector<std::string>{GLCallText("glActiveTexture", GL_TEXTURE3), GLCallText("glBindTexture", GL_TEXTURE_2D, textures[1])}));
    // The count is the highest used unit plus one, not the number of textures: units 0 and 3 give
    // 4, although 1 and 2 were never set.
    EXPECT_EQ(m_Device->GetState().textureCount, 4);

    // Deleting the texture bound on unit 3 returns the unit to unknown: the next bind is issued.
    gGraphicsCaps.maxTexUnits = 8;
    // Deleted through the device and not directly in GL, so the cache hears of it. GL may hand out
    // a freed name again, and a cache entry that still held it would suppress a bind that is
    // needed.
    m_Device->DeleteTexture(textures[1]);
    EXPECT_EQ(m_Device->GetState().textures[3].texID, -1);
    Calls().Clear();
    // Binding a deleted name is valid in OpenGL ES 2.0; it creates a new texture object under that
    // name.
    m_Device->SetTexture(kShaderFragment, 3, 3, textures[1], kTexDim2D, 0.0f);
    EXPECT_EQ(Calls().CountOf("glBindTexture"), 1u) << Calls().Dump();
    EXPECT_EQ(Calls().CountOf("glActiveTexture"), 0u) << "unit 3 is still the active unit";

    gles().DeleteTextures(1, &textures[0]);
}

// Checks how the engine's filter and wrap modes turn into texture parameters, with and without
// mipmaps, and then the limit on anisotropy.
TEST_F(GLES20StateCacheTest, TextureParamsFollowFilterWrapAndMipmaps)
{
    GLuint texture = 0;
    gles().GenTextures(1, &texture);
    gGraphicsCaps.hasAnisoFilter = false;
    struct Case
    {
        const char* name;
        TextureFilterMode filter;
        TextureWrapMode wrap;
        bool mipmaps;
        GLint wrapGL, magGL, minGL;
    };
    // Without mipmaps the minification filter must not be one that reads mip levels, or GL would
    // treat the texture as incomplete. Trilinear therefore falls to GL_LINEAR in the second case.
    const Case cases[] = {
        {"point, repeat", kTexFilterNearest, kTexWrapRepeat, false, GL_REPEAT, GL_NEAREST, GL_NEAREST},
        {"trilinear without mips is bilinear", kTexFilterTrilinear, kTexWrapClamp, false, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR},
        {"trilinear with mips", kTexFilterTrilinear, kTexWrapClamp, true, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR},
        {"bilinear with mips", kTexFilterBilinear, kTexWrapRepeat, true, GL_REPEAT, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Calls().Clear();
        m_Device->SetTextureParams(texture, kTexDim2D, c.filter, c.wrap, 1, c.mipmaps);
        EXPECT_TRUE(Calls().HasCall(GLCallText("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, c.wrapGL))) << Calls().Dump();
        EXPECT_TRUE(Calls().HasCall(GLCallText("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, c.wrapGL)));
        EXPECT_TRUE(Calls().HasCall(GLCallText("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, c.magGL)));
        EXPECT_TRUE(Calls().HasCall(GLCallText("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, c.minGL)));
        // Two wrap axes and two filters make four. A fifth call would mean that anisotropy was
        // sent although the capability is off.
        EXPECT_EQ(Calls().CountOf("glTexParameteri"), 4u);
    }
    gGraphicsCaps.hasAnisoFilter = true;
    gGraphicsCaps.maxAnisoLevel = 4;
    Calls().Clear();
    // The requested level 16 is limited to the device maximum, so 4 is what reaches GL.
    m_Device->SetTextureParams(texture, kTexDim2D, kTexFilterBilinear, kTexWrapRepeat, 16, false);
    EXPECT_TRUE(Calls().HasCall(GLCallText("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 4))) << Calls().Dump();
    EXPECT_EQ(Calls().CountOf("glBindTexture"), 0u) << "already bound on unit 0";
    m_Device->DeleteTexture(texture);
}

// Generated texture coordinates are computed from vertex data: eye-linear needs the position
// stream and cube reflection needs the normals. Only units that have a texture set are taken into
// account.
TEST_F(GLES20StateCacheTest, TextureTransformsDecideWhichStreamsTexGenNeeds)
{
    GLuint texture = 0;
    gles().GenTextures(1, &texture);
    m_Device->SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 0.0f);
    m_Device->SetTexture(kShaderFragment, 1, 1, texture, kTexDim2D, 0.0f);
    m_Device->SetTextureTransform(0, kTexDim2D, kTexGenEyeLinear, true, Matrix4x4f::identity);
    m_Device->SetTextureTransform(1, kTexDim2D, kTexGenCubeReflect, true, Matrix4x4f::identity);
    EXPECT_TRUE(m_Device->IsPositionRequiredForTexGen(0));
    EXPECT_FALSE(m_Device->IsNormalRequiredForTexGen(0));
    EXPECT_TRUE(m_Device->IsNormalRequiredForTexGen(1));
    EXPECT_FALSE(m_Device->IsPositionRequiredForTexGen(2)) << "unit 2 is not in use";
    // The form without a unit answers for all units in use together: unit 0 supplies the position
    // need and unit 1 the normal need.
    EXPECT_TRUE(m_Device->IsPositionRequiredForTexGen());
    EXPECT_TRUE(m_Device->IsNormalRequiredForTexGen());
    // Removing the generation mode must also withdraw the requirement, or the device would go on
    // asking for streams that nothing reads.
    m_Device->SetTextureTransform(0, kTexDim2D, kTexGenNone, true, Matrix4x4f::identity);
    m_Device->SetTextureTransform(1, kTexDim2D, kTexGenNone, true, Matrix4x4f::identity);
    EXPECT_FALSE(m_Device->IsPositionRequiredForTexGen());
    EXPECT_FALSE(m_Device->IsNormalRequiredForTexGen());
    m_Device->DeleteTexture(texture);
}

// GL write masks also limit glClear, so the device has to open them before clearing. That leaves
// GL out of step with the last blend and depth states, which must be applied in full the next time
// they are set.
TEST_F(GLES20StateCacheTest, ClearRestoresTheColorMaskAndForgetsTheStateObjects)
{
    // The write mask 8 stands for red alone, as the glColorMask call at the end of the test shows.
    const DeviceBlendState* redOnly = m_Device->CreateBlendState(MakeBlend(kBlendOne, kBlendZero, kBlendOpAdd, 8));
    const DeviceDepthState* noWrite = m_Device->CreateDepthState(MakeDepth(kFuncLEqual, false));
    m_Device->SetBlendState(redOnly, 0.0f);
    m_Device->SetDepthState(noWrite);
    Calls().Clear();

    const float black[4] = {0, 0, 0, 1};
    m_Device->Clear(kGfxClearAll, black, 1.0f, 0);
    EXPECT_TRUE(Calls().HasCall(GLCallText("glColorMask", GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE))) << Calls().Dump();
    EXPECT_TRUE(Calls().HasCall(GLCallText("glDepthMask", GL_TRUE)));
    EXPECT_TRUE(Calls().HasCall(GLCallText("glClear", GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)));

    Calls().Clear();
    // These are the same objects as before the clear. If the device still took them for current,
    // the masks would stay open and later draws would write all channels and depth.
    m_Device->SetBlendState(redOnly, 0.0f);
    m_Device->SetDepthState(noWrite);
    EXPECT_TRUE(Calls().HasCall(GLCallText("glColorMask", GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE))) << Calls().Dump();
    EXPECT_TRUE(Calls().HasCall(GLCallText("glDepthMask", GL_FALSE)));
}

// The shadow map format counts as a depth target just like kRTFormatDepth. The clear colour is not
// sent either, since there is no colour buffer to fill.
TEST_F(GLES20StateCacheTest, ClearOfADepthRenderTextureDropsTheColorBit)
{
    std::unique_ptr<RenderTexture, void (*)(Object*)> depthTarget(MakeRenderTexture(kRTFormatShadowMap), &DeleteObjectWithLabel);
    m_Device->SetActiveRenderTexture(depthTarget.get(), depthTarget->GetColorFormat());
    const float red[4] = {1, 0, 0, 1};
    m_Device->Clear(kGfxClearAll, red, 1.0f, 0);
    EXPECT_TRUE(Calls().HasCall(GLCallText("glClear", GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT))) << Calls().Dump();
    EXPECT_EQ(Calls().CountOf("glClearColor"), 0u);
    m_Device->SetActiveRenderTexture(nullptr);
}

// Material and light values are converted when they are set and stored for the shaders, without
// any GL call. Lights are stored in view space, so the view matrix has to be set before them.
TEST_F(GLES20StateCacheTest, MaterialAndLightsReachTheBuiltinValues)
{
    const float ambient[4] = {0.1f, 0.2f, 0.3f, 0.5f};
    const float diffuse[4] = {0.4f, 0.5f, 0.6f, 0.7f};
    m_Device->SetMaterial(ambient, diffuse, ambient, ambient, 2.0f);
    // The ambient alpha of 0.5 is replaced by 1, while the diffuse colour keeps its alpha of 0.7.
    EXPECT_EQ(m_Device->GetState().matAmbient[3], 1.0f);
    EXPECT_EQ(m_Device->GetState().matDiffuse[3], 0.7f);
    // The stored shininess stays between 0 and 128: an input of 2 ends at the upper limit and -0.5
    // at the lower.
    EXPECT_EQ(m_Device->GetState().matShininess, 128.0f);
    m_Device->SetMaterial(ambient, diffuse, ambient, ambient, -0.5f);
    EXPECT_EQ(m_Device->GetState().matShininess, 0.0f);

    // A view matrix that translates: directional lights ignore it, point lights do not.
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 0, -5));
    m_Device->SetViewMatrix(view);
    GfxVertexLight light = {};
    light.position[2] = 1.0f;
    light.type = kLightDirectional;
    light.spotAngle = -1.0f;
    light.range = 3.0f;
    light.quadAtten = 0.25f;
    m_Device->SetLight(0, light);
    light.type = kLightPoint;
    m_Device->SetLight(1, light);
    // A reference and not a copy, so the checks below see the values of lights that are set later.
    const BuiltinShaderParamValues& values = m_Device->GetBuiltinParamValues();
    // A directional light is stored as the negated direction with w = 0: (0, 0, 1) becomes (0, 0,
    // -1, 0), and the translation of -5 has no effect.
    EXPECT_EQ(std::vector<float>(values.GetVectorParam(kShaderVecLight0Position), values.GetVectorParam(kShaderVecLight0Position) + 4),
              (std::vector<float>{0, 0, -1, 0}));
    // Light 1 uses the slot after light 0. Its position goes through the view matrix with w = 1: z
    // = 1 - 5 = -4.
    EXPECT_EQ(std::vector<float>(values.GetVectorParam(kShaderVecLight0Position + 1), values.GetVectorParam(kShaderVecLight0Position + 1) + 4),
              (std::vector<float>{0, 0, -4, 1}));
    // The first two values, -1 and 1, are those of a light without a cone. They are followed by
    // the quadratic attenuation and the squared range, 3 * 3 = 9.
    EXPECT_EQ(std::vector<float>(values.GetVectorParam(kShaderVecLight0Atten + 1), values.GetVectorParam(kShaderVecLight0Atten + 1) + 4),
              (std::vector<float>{-1, 1, 0.25f, 9}));

    // A 90-degree spot: (cos 45, 1 / (cos 22.5 - cos 45), ...).
    light.spotAngle = 90.0f;
    light.spotDirection[2] = 1.0f;
    m_Device->SetLight(2, light);
    const float* atten = values.GetVectorParam(kShaderVecLight0Atten + 2);
    EXPECT_NEAR(atten[0], 0.70710678f, 1e-5f);
    // The difference of the cosines is about 0.2168, so the expected factor is about 4.613. The
    // division magnifies rounding errors, hence the wider tolerance.
    EXPECT_NEAR(atten[1], 1.0f / (0.92387953f - 0.70710678f), 1e-3f);
    // The spot direction is negated like a directional light and is not moved by the view
    // translation.
    EXPECT_EQ(values.GetVectorParam(kShaderVecLight0SpotDirection + 2)[2], -1.0f);

    gGraphicsCaps.maxLights = 4;
    // The argument is the first light to switch off, so only light 0 stays. Light 2 falls back to
    // position z = 1 and a black diffuse colour, which keeps its old values from lighting
    // anything.
    m_Device->DisableLights(1);
    EXPECT_EQ(m_Device->GetState().vertexLightCount, 1);
    EXPECT_EQ(values.GetVectorParam(kShaderVecLight0Position + 2)[2], 1.0f);
    EXPECT_EQ(values.GetVectorParam(kShaderVecLight0Diffuse + 2)[0], 0.0f);
    EXPECT_EQ(Calls().Total(), 0u);
}

// Each stage needs a vertex attribute of its own on top of three others, and the sum must stay
// below the limit: 4 + 3 = 7 passes with 8 attributes, 5 + 3 = 8 does not.
TEST_F(GLES20StateCacheTest, TextureCombinersNeedAnAttributePerStage)
{
    gGraphicsCaps.maxVertexAttribs = 8;
    std::vector<Quelvar::TextureStage> stages(5);
    EXPECT_EQ(m_Device->CreateTextureCombiners(5, stages.data(), nullptr), nullptr) << "5 + 3 is not below 8";
    TextureCombinersHandle* combiners = m_Device->CreateTextureCombiners(4, stages.data(), nullptr);
    ASSERT_NE(combiners, nullptr);
    // The handle is passed by reference and cleared, so the caller's variable is null afterwards.
    // The return value is false even though the handle was released.
    EXPECT_FALSE(m_Device->DeleteTextureCombiners(combiners));
    EXPECT_EQ(combiners, nullptr);
}

// Follows a two-stage combiner from its description to the device: textures and constant colours
// are looked up in the property sheet by index, while the combiner codes are kept in the per-unit
// state.
TEST_F(GLES20StateCacheTest, SetTextureCombinersBindsStageTexturesAndStoresCombiners)
{
    GLuint textures[2] = {};
    gles().GenTextures(2, textures);
    gGraphicsCaps.maxTexUnits = 8;
    Quelvar::PropertyName mainTex, detailTex, tint;
    // Init turns the string into a name with an index. The property sheet and the stages refer to
    // each other only through that index.
    Quelvar::PropertyName::Init(mainTex, "_MainTex");
    Quelvar::PropertyName::Init(detailTex, "_Detail");
    Quelvar::PropertyName::Init(tint, "_Tint");
    Quelvar::PropertySheet props;
    ShaderTextureDouble mainTexture(textures[0]), detailTexture(textures[1]);
    props.SetTexture(mainTex.index, &mainTexture);
    props.SetTexture(detailTex.index, &detailTexture);
    const float tintValue[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    props.SetVector(tint.index, tintValue);

    Quelvar::TextureStage stages[2];
    stages[0].texturePropertyID = mainTex.index;
    stages[0].colorCombiner = 0x11;
    stages[0].alphaCombiner = 0x22;
    stages[1].texturePropertyID = detailTex.index;
    // Only a property index is stored here. The colour comes from the sheet passed to
    // SetTextureCombiners, so the second stage ends up with the value of _Tint.
    stages[1].constantColor.ref = tint.index;
    TextureCombinersHandle* combiners = m_Device->CreateTextureCombiners(2, stages, &props);
    ASSERT_NE(combiners, nullptr);
    Calls().Clear();
    m_Device->SetTextureCombiners(combiners, &props);
    EXPECT_TRUE(Calls().HasCall(GLCallText("glBindTexture", GL_TEXTURE_2D, textures[0]))) << Calls().Dump();
    EXPECT_TRUE(Calls().HasCall(GLCallText("glBindTexture", GL_TEXTURE_2D, textures[1])));
    EXPECT_EQ(Calls().Calls().back(), GLCallText("glActiveTexture", GL_TEXTURE0)) << "the active unit returns to 0";
    const DeviceStateGLES20& s = m_Device->GetState();
    EXPECT_EQ(s.textureCount, 2);
    EXPECT_EQ(s.textures[0].combColor, 0x11);
    EXPECT_EQ(s.textures[0].combAlpha, 0x22);
    EXPECT_EQ(std::vector<float>(s.textures[1].color, s.textures[1].color + 4), std::vector<float>(tintValue, tintValue + 4));

    Calls().Clear();
    // Both textures are still cached on their units, so applying the same combiners again binds
    // nothing.
    m_Device->SetTextureCombiners(combiners, &props);
    EXPECT_EQ(Calls().CountOf("glBindTexture"), 0u) << Calls().Dump();
    m_Device->DeleteTextureCombiners(combiners);
    gles().DeleteTextures(2, textures);
}

// Fog and the active program are only remembered by the device when they are set; the final check
// shows that no GL call is made for them here.
TEST_F(GLES20StateCacheTest, FogAndShadersAreDeviceState)
{
    GfxFogParams fog = {kFogLinear, {1, 0, 0, 1}, 10.0f, 30.0f, 0.5f};
    m_Device->EnableFog(fog);
    EXPECT_EQ(m_Device->GetFogParams().mode, kFogLinear);
    m_Device->DisableFog();
    EXPECT_EQ(m_Device->GetFogParams().mode, kFogDisabled);
    // Disabling fog also clears the density of 0.5 that was set above, not just the mode.
    EXPECT_EQ(m_Device->GetFogParams().density, 0.0f);

    // Only a GLSL program (implementation kind 6) becomes the active program.
    struct FakeGLSLProgram : GpuProgramGL
    {
        FakeGLSLProgram() { m_ImplementationKind = kImplementationGLSLES20; }
        void Reserved2() override {}
    };
    // Keeps the implementation kind given by the base class, so the device sees a program that is
    // not GLSL.
    struct FakeOtherProgram : GpuProgramGL
    {
        void Reserved2() override {}
    };
    Quelvar::SubProgram* glsl = new Quelvar::SubProgram(new FakeGLSLProgram());
    Quelvar::SubProgram* other = new Quelvar::SubProgram(new FakeOtherProgram());
    Quelvar::SubProgram* programs[kShaderTypeCount] = {};
    programs[kShaderVertex] = other;
    m_Device->SetShaders(programs, nullptr);
    // The vertex slot was filled, but a program of another kind leaves the device without an
    // active program instead of being taken as one.
    EXPECT_FALSE(m_Device->IsShaderActive(kShaderVertex));
    programs[kShaderVertex] = glsl;
    m_Device->SetShaders(programs, nullptr);
    // Only the vertex slot was set, yet the fragment stage reports active: one linked GLSL program
    // serves both stages.
    EXPECT_TRUE(m_Device->IsShaderActive(kShaderFragment));
    // Destroying the active program must also clear the device's reference to it, as the vertex
    // check below confirms. Passing null is accepted and does nothing visible.
    m_Device->DestroySubProgram(glsl);
    m_Device->DestroySubProgram(other);
    m_Device->DestroySubProgram(nullptr);
    EXPECT_FALSE(m_Device->IsShaderActive(kShaderVertex));
    EXPECT_EQ(Calls().Total(), 0u);
}

// A 3D texture upload is answered with a log message and no GL call. The request is made twice
// because the message text and the source path attached to it are read through two different
// captures.
TEST_F(GLES20StateCacheTest, UnservedRequestsAreLoggedWithTheBackEndPathAndCreateNothing)
{
    LogCapture capture;
    m_Device->UploadTexture3D(11, nullptr, 0, 4, 4, 4, 4, 1, 0);
    EXPECT_TRUE(capture.Contains("3D textures are not supported by OpenGLES!"));
    ConsoleCapture console;
    m_Device->UploadTexture3D(11, nullptr, 0, 4, 4, 4, 4, 1, 0);
    EXPECT_NE(console.Stop().find("Runtime/GfxDevice/opengles20/GfxDeviceGLES20.cpp"), std::string::npos);
    EXPECT_EQ(Calls().Total(), 0u) << Calls().Dump();
}

// Units 0 to 7 are accepted. Unit 8 is the first to be refused and 7 the last valid one, so the
// message count stays at 1 after the second call.
TEST_F(GLES20StateCacheTest, ImmediateTexCoordRejectsUnitsFromEight)
{
    LogCapture capture;
    m_Device->ImmediateTexCoord(8, 1, 2, 3);
    EXPECT_TRUE(capture.Contains("Invalid unit for texcoord"));
    m_Device->ImmediateTexCoord(7, 1, 2, 3);
    EXPECT_EQ(capture.Count(), 1u);
}

// Pins the fixed answers that the rest of the renderer reads from a new device, such as texture
// orientation and half-texel offset.
TEST_F(GLES20StateCacheTest, CreatingTheDeviceReportsTheRenderer)
{
    EXPECT_EQ(m_Device->GetRenderer(), kGfxRendererOpenGLES20);
    EXPECT_TRUE(m_Device->UsesOpenGLTextureCoords());
    EXPECT_FALSE(m_Device->UsesHalfTexelOffset());
    EXPECT_TRUE(m_Device->ResetStatsAtFrameEnd());
    // The argument is returned unchanged.
    EXPECT_EQ(m_Device->Reserved133(42), 42);
    EXPECT_EQ(m_Device->GetDefaultRTFormat(), kRTFormatARGB32) << "the pbuffer is RGBA8";
}
} // namespace

namespace
{
// A unit outside 0 to 7 is refused before anything is stored. Each of the three requests logs one
// message, and neither GL, the texture count nor the texture generation flags change.
TEST_F(GLES20StateCacheTest, TextureUnitsOutsideTheDeviceAreRefused)
{
    LogCapture capture;
    m_Device->SetTexture(kShaderFragment, 8, 8, 5, kTexDim2D, 0.0f);
    // The third argument is a valid 0 here, so a bad second argument alone is enough for a
    // refusal.
    m_Device->SetTexture(kShaderFragment, -1, 0, 5, kTexDim2D, 0.0f);
    m_Device->SetTextureTransform(8, kTexDim2D, kTexGenEyeLinear, true, Matrix4x4f::identity);
    EXPECT_EQ(capture.Count(), 3u);
    EXPECT_EQ(Calls().Total(), 0u) << Calls().Dump();
    EXPECT_EQ(m_Device->GetState().textureCount, 0);
    EXPECT_FALSE(m_Device->IsPositionRequiredForTexGen());
}
} // namespace
