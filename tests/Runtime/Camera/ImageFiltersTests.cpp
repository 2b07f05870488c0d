// A camera's image filters on a device that hands out render surfaces and records its immediate
// quads: the order of the two lists by component index, the chains (which texture each callback
// reads and writes, the temporaries going back to the pool), the switch to low-dynamic-range
// buffers, the render-target binding inside a filter, the missing non-power-of-two render
// textures, and the blit's pass selection, full-screen quad and matrices.
#include "Runtime/Camera/ImageFilters.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "tests/Runtime/Shaders/ShaderAssetTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SurfaceRecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
// Hands out surfaces and combiners, keeps every immediate vertex with its texture coordinate
// and the projections set; flips textures the way Direct3D-style devices do.
class FilterRecordingDevice : public SurfaceRecordingDevice
{
public:
    // With this flag off, the tests below expect filter temporaries with a negative texel height
    // and texture coordinates that depend on how the source is flipped.
    FilterRecordingDevice() { m_UsesOpenGLTextureCoords = false; }
    TextureCombinersHandle* CreateTextureCombiners(int, const Quelvar::TextureStage*, const Quelvar::PropertySheet*) override
    {
        // The address of a member serves as a handle that is not null. Each request gets the same
        // one, and this class never reads through it.
        return reinterpret_cast<TextureCombinersHandle*>(&m_Handle);
    }
    bool DeleteTextureCombiners(TextureCombinersHandle*& combiners) override
    {
        // There is nothing to free, as the handle points into the device itself; the caller's
        // reference is only cleared.
        combiners = nullptr;
        return true;
    }
    void ImmediateBegin(GfxPrimitiveType type) override
    {
        EXPECT_EQ(type, kPrimitiveQuads);
        // Opens a new list for each begun primitive, so the size of quads is the number of quads
        // drawn, which for a blit is the number of passes.
        quads.emplace_back();
    }
    // Holds the coordinate until the next vertex picks it up, so it has to be set before the
    // vertex it belongs to. The third component is dropped.
    void ImmediateTexCoordAll(float x, float y, float) override { m_UV[0] = x, m_UV[1] = y; }
    // Relies on ImmediateBegin having been called: without it there is no last list to add to.
    void ImmediateVertex(float x, float y, float z) override { quads.back().push_back({ x, y, z, m_UV[0], m_UV[1] }); }
    void SetProjectionMatrix(const Matrix4x4f& matrix) override
    {
        // Logged and also passed on, so that GetProjectionMatrix reports the current matrix when a
        // test checks that the blit restored it.
        projections.push_back(matrix);
        SurfaceRecordingDevice::SetProjectionMatrix(matrix);
    }
    void SetSRGBWrite(bool on) override { sRGBWrites.push_back(on); }

    struct Vertex
    {
        float x, y, z, u, v;
        // Exact comparison is enough here, since the expected vertices are literals and not
        // computed values.
        bool operator==(const Vertex& o) const { return x == o.x && y == o.y && z == o.z && u == o.u && v == o.v; }
    };
    std::vector<std::vector<Vertex>> quads;
    std::vector<Matrix4x4f> projections;
    std::vector<bool> sRGBWrites;

private:
    int m_Handle = 0;
    float m_UV[2] = {};
};

// What one filter callback saw.
struct FilterCall
{
    Behaviour* behaviour;
    RenderTexture* source;
    RenderTexture* destination;
    // The three fields from here on are the static state of ImageFilters during the call. The
    // chain source and destination are the two ends of the whole chain, so they can differ from
    // the textures this one callback was given.
    bool inside;
    RenderTexture* chainSource;
    RenderTexture* chainDestination;
    size_t taken; // textures taken from the pool during the call
};
// Global because the callbacks are plain function pointers. SetUp clears it, and a test that runs
// two stages clears it in between.
std::vector<FilterCall> g_Calls;

// Draws nothing; it only notes its arguments and the state around it. That state has to be read
// here, because the chain resets it and returns its temporaries once it is done.
void RecordFilter(Behaviour* behaviour, RenderTexture* source, RenderTexture* destination)
{
    g_Calls.push_back({ behaviour, source, destination, ImageFilters::IsInsideFilter(), ImageFilters::GetChainSource(),
                        ImageFilters::GetChainDestination(), GetRenderBufferManager()->GetTakenCount() });
}
// Does the same as RecordFilter but has an address of its own, so the tests can tell two filters
// of one behaviour apart by callback.
void OtherFilter(Behaviour* behaviour, RenderTexture* source, RenderTexture* destination)
{
    RecordFilter(behaviour, source, destination);
}

// Gives each test a recording device, a render texture pool, a 64 x 48 window and a current camera
// whose object also carries two layers. The layers serve only as behaviours with different
// component indices.
class ImageFiltersTest : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        ShaderAssetTest::SetUp();
        SetGfxDevice(&m_Device);
        // Set for each test anew, since one of them turns the non-power-of-two support off.
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.hasNPOTRenderTextures = true;
        gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGB32] = true;
        gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGBHalf] = true;
        // Remembered so that TearDown cleans up the pool only if it was created here.
        m_HadPool = GetRenderBufferManager() != nullptr;
        InitializeRenderBufferManager();
        // The temporaries take this size. As 48 is not a power of two, they depend on the
        // non-power-of-two capability set above.
        GetRenderManager().SetWindowRect(Rectf(0, 0, 64, 48));
        // The order of the names fixes the component indices (Transform 0, Camera 1, FlareLayer 2,
        // GUILayer 3), on which the ordering test relies.
        m_CameraObject = &CreateGameObject("Eye", "Transform", "Camera", "FlareLayer", "GUILayer", nullptr);
        m_Camera = m_CameraObject->QueryComponent<Camera>();
        m_SavedCurrent = GetRenderManager().GetCurrentCamera();
        GetRenderManager().SetCurrentCamera(m_Camera);
        g_Calls.clear();
    }
    void TearDown() override
    {
        // Unbinds whatever the test left active before the pool and the textures go.
        RenderTexture::SetActive(nullptr);
        // Done before the camera's object is destroyed, so that the render manager does not keep a
        // destroyed camera as its current one.
        GetRenderManager().SetCurrentCamera(m_SavedCurrent);
        DestroyGameObjectHierarchy(*m_CameraObject);
        if (!m_HadPool)
            CleanupRenderBufferManager();
        ShaderAssetTest::TearDown();
    }
    Behaviour* FlareLayerBehaviour() { return m_CameraObject->QueryComponent<FlareLayer>(); }
    Behaviour* GUILayerBehaviour() { return m_CameraObject->QueryComponent<GUILayer>(); }

    // Names the textures of the recorded calls: "first", "second" (the temporaries as Prepare
    // made them), "D" (the final target), "screen" (null), else "t1", "t2"... in order of appearance.
    std::vector<std::string> NameCalls(RenderTexture* first, RenderTexture* second, RenderTexture* target)
    {
        // The pointers are only looked up as keys and never followed, so naming still works after
        // the textures have gone back to the pool. A texture that is used again keeps its name,
        // which is how "t1>first" shows the chain returning to its first buffer.
        std::map<RenderTexture*, std::string> names { { first, "first" }, { second, "second" } };
        if (target != nullptr)
            names[target] = "D";
        // Numbering starts again on each call of NameCalls, so "t1" in one result need not be the
        // "t1" of another.
        int next = 1;
        const auto name = [&](RenderTexture* texture) -> std::string {
            if (texture == nullptr)
                return "screen";
            auto it = names.find(texture);
            if (it == names.end())
                it = names.emplace(texture, "t" + std::to_string(next++)).first;
            return it->second;
        };
        std::vector<std::string> out;
        for (const FilterCall& call : g_Calls)
            out.push_back(name(call.source) + ">" + name(call.destination));
        return out;
    }

    FilterRecordingDevice m_Device;
    bool m_HadPool = false;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    Camera* m_SavedCurrent = nullptr;
};

TEST_F(ImageFiltersTest, FiltersAreOrderedByComponentIndexWithTiesInInsertionOrder)
{
    // Components: Transform 0, Camera 1, FlareLayer 2, GUILayer 3; a loose behaviour has -1.
    Behaviour* loose = static_cast<Behaviour*>(CreateObjectOfClass(ClassID(FlareLayer), 0, kMemBaseObject, kCreateObjectDefault));
    // Belongs to no game object, hence the index -1, which sorts it before the components of the
    // camera's object.
    Adopt(loose);
    ImageFilters filters;
    EXPECT_FALSE(filters.HasFilters());
    // Added out of order on purpose: the indices arrive as 3, 2, 3, -1, 1 and must come out as -1,
    // 1, 2, 3, 3. The two entries with index 3 differ in their callback, so their order shows that
    // ties stay as inserted.
    filters.AddImageFilter({ GUILayerBehaviour(), &RecordFilter, false, false });
    filters.AddImageFilter({ FlareLayerBehaviour(), &RecordFilter, false, false });
    filters.AddImageFilter({ GUILayerBehaviour(), &OtherFilter, false, false });
    filters.AddImageFilter({ loose, &RecordFilter, false, false });
    filters.AddImageFilter({ m_Camera, &RecordFilter, false, false });
    // The fourth value sends a filter to the after-opaque list, so this one and the next must not
    // show up among the final filters.
    filters.AddImageFilter({ GUILayerBehaviour(), &RecordFilter, true, true });
    filters.AddImageFilter({ loose, &OtherFilter, false, true });
    EXPECT_TRUE(filters.HasFilters());

    // Reduces a list to what identifies a filter, its behaviour and callback; the two flags are
    // not compared.
    const auto order = [](const std::vector<ImageFilter>& list) {
        std::vector<std::pair<Behaviour*, ImageFilterCallback>> out;
        for (const ImageFilter& filter : list)
            out.push_back({ filter.behaviour, filter.callback });
        return out;
    };
    typedef std::vector<std::pair<Behaviour*, ImageFilterCallback>> Order;
    EXPECT_EQ(order(filters.GetFinalFilters()), (Order { { loose, &RecordFilter }, { m_Camera, &RecordFilter }, { FlareLayerBehaviour(), &RecordFilter },
                                                        { GUILayerBehaviour(), &RecordFilter }, { GUILayerBehaviour(), &OtherFilter } }));
    EXPECT_EQ(order(filters.GetAfterOpaqueFilters()), (Order { { loose, &OtherFilter }, { GUILayerBehaviour(), &RecordFilter } }));

    // Removal takes every record of that behaviour and callback from both lists.
    filters.RemoveImageFilter(GUILayerBehaviour(), &RecordFilter);
    EXPECT_EQ(order(filters.GetFinalFilters()), (Order { { loose, &RecordFilter }, { m_Camera, &RecordFilter }, { FlareLayerBehaviour(), &RecordFilter },
                                                        { GUILayerBehaviour(), &OtherFilter } }));
    EXPECT_EQ(order(filters.GetAfterOpaqueFilters()), (Order { { loose, &OtherFilter } }));

    // The camera forwards to its own lists.
    EXPECT_FALSE(m_Camera->HasImageEffects());
    m_Camera->AddImageFilter({ GUILayerBehaviour(), &RecordFilter, false, false });
    EXPECT_TRUE(m_Camera->HasImageEffects());
    m_Camera->RemoveImageFilter({ GUILayerBehaviour(), &RecordFilter, false, false });
    EXPECT_FALSE(m_Camera->HasImageEffects());
}

// Runs both stages for several filter counts and checks which texture each callback reads and
// writes. The after-opaque stage comes first and has to leave its result in the second temporary,
// where the final stage picks it up; without after-opaque filters the final stage starts from the
// first temporary.
TEST_F(ImageFiltersTest, ChainsPingPongBetweenTemporariesAndEndInTheTarget)
{
    struct Case
    {
        const char* name;
        int afterOpaqueCount, finalCount;
        bool toTexture; // the camera's target is a render texture (else the screen)
        std::vector<std::string> afterOpaqueCalls, finalCalls;
    };
    // With three final filters, the first writes t1, the second reads t1 and writes back into the
    // first temporary, which is free again by then, and the last writes the target. Two
    // after-opaque filters go through t1 and end in the second temporary, from which the one final
    // filter reads.
    const Case cases[] = {
        { "one final filter writes straight into the target", 0, 1, true, {}, { "first>D" } },
        { "one final filter onto the screen", 0, 1, false, {}, { "first>screen" } },
        { "three final filters alternate between two temporaries", 0, 3, true, {}, { "first>t1", "t1>first", "first>D" } },
        { "after-opaque filters hand the frame to the second temporary", 2, 1, true, { "first>t1", "t1>second" }, { "second>D" } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderTexture* target = nullptr;
        if (c.toTexture)
        {
            target = static_cast<RenderTexture*>(CreateObjectOfClass(ClassID(RenderTexture), 0, kMemBaseObject, kCreateObjectDefault));
            Adopt(target);
        }
        ImageFilters filters;
        // The two stages use different behaviours, so the check on call.behaviour below would
        // notice an after-opaque filter running in the final stage.
        for (int i = 0; i < c.afterOpaqueCount; ++i)
            filters.AddImageFilter({ FlareLayerBehaviour(), &RecordFilter, false, true });
        for (int i = 0; i < c.finalCount; ++i)
            filters.AddImageFilter({ GUILayerBehaviour(), &RecordFilter, false, false });

        filters.Prepare(true, false);
        // Fetched now because the final stage forgets both temporaries, while their addresses are
        // still needed to name the calls.
        RenderTexture* first = filters.GetFirstTemporary();
        RenderTexture* second = filters.GetSecondTemporary();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first->GetWidth(), 64);
        EXPECT_EQ(first->GetHeight(), 48);
        // The first temporary is where the frame starts, so it has a depth buffer. The second only
        // takes the output of filters and has none.
        EXPECT_EQ(first->GetDepthFormat(), RenderTexture::kDepthFormat24);
        EXPECT_EQ(second->GetDepthFormat(), RenderTexture::kDepthFormatNone);
        // Filter buffers hold their picture upside down.
        EXPECT_LT(first->GetTexelSizeY(), 0.0f);

        LogCapture log;
        g_Calls.clear();
        // The third argument selects the after-opaque stage. With no such filters it must make no
        // calls and leave the frame in the first temporary.
        filters.DoRender(target, true, true, false, false);
        EXPECT_EQ(NameCalls(first, second, target), c.afterOpaqueCalls);
        if (c.afterOpaqueCount > 0)
        {
            EXPECT_EQ(filters.GetCurrentTarget(), second);
        }
        // Drops the calls of the first stage, so that the names and the loop below cover the final
        // stage alone.
        g_Calls.clear();
        m_Device.sRGBWrites.clear();
        filters.DoRender(target, true, false, false, false);
        EXPECT_EQ(NameCalls(first, second, target), c.finalCalls);
        for (const FilterCall& call : g_Calls)
        {
            EXPECT_TRUE(call.inside);
            EXPECT_EQ(call.behaviour, GUILayerBehaviour());
            // Stays the same through the whole chain: in the middle one of three final filters the
            // source is t1, but the chain source is still the first temporary.
            EXPECT_EQ(call.chainSource, c.afterOpaqueCount > 0 ? second : first);
            EXPECT_EQ(call.chainDestination, target);
        }
        EXPECT_FALSE(ImageFilters::IsInsideFilter());
        EXPECT_EQ(filters.GetCurrentTarget(), target);
        // Every temporary is back in the pool, the temporaries forgotten, sRGB writing off.
        EXPECT_EQ(GetRenderBufferManager()->GetTakenCount(), 0u);
        EXPECT_EQ(filters.GetFirstTemporary(), nullptr);
        EXPECT_EQ(filters.GetSecondTemporary(), nullptr);
        EXPECT_EQ(m_Device.sRGBWrites, std::vector<bool> { false });
        // The camera's own target is never handed back to the pool.
        EXPECT_EQ(log.Count(), 0u);
    }
}

// Without a final filter nothing would carry the frame to the target, so the final stage has to
// blit it there itself. The test checks that one quad is drawn with the second temporary as its
// texture and that the target ends up active.
TEST_F(ImageFiltersTest, WithEffectsButNoFinalFilterTheImageIsCopiedIntoTheTarget)
{
    // Made before the chain runs, because the copy needs its material by then. It has a single
    // pass, so one copy means one quad.
    MakeShader("Shader \"Hidden/BlitCopy\" { Properties { _MainTex (\"T\", any) = \"\" {} } SubShader { Pass { SetTexture [_MainTex] { combine texture } } } }");
    RenderTexture* target = static_cast<RenderTexture*>(CreateObjectOfClass(ClassID(RenderTexture), 0, kMemBaseObject, kCreateObjectDefault));
    Adopt(target);
    ImageFilters filters;
    filters.AddImageFilter({ FlareLayerBehaviour(), &RecordFilter, false, true });
    filters.Prepare(true, false);
    RenderTexture* second = filters.GetSecondTemporary();
    filters.DoRender(target, true, true, false, false);
    // Leaves only the quads of the final stage to be counted.
    m_Device.quads.clear();
    filters.DoRender(target, true, false, false, false);
    ASSERT_NE(ImageFilters::GetBlitCopyMaterial(), nullptr);
    EXPECT_EQ(m_Device.quads.size(), 1u);
    // Compares addresses only: the temporary is already back in the pool, but the copy material
    // still refers to it.
    EXPECT_EQ(ImageFilters::GetBlitCopyMaterial()->GetTexture(Quelvar::PropertyName::Init("_MainTex")), second);
    EXPECT_EQ(RenderTexture::GetActive(), target);
    EXPECT_EQ(filters.GetCurrentTarget(), target);
    EXPECT_EQ(GetRenderBufferManager()->GetTakenCount(), 0u);
}

// Follows the buffer formats through a chain of four filters in which only the second gives up
// high dynamic range. From its output onwards the temporaries are low range, even though the later
// filters did not ask for that, and buffers that are no longer needed go back to the pool on the
// way.
TEST_F(ImageFiltersTest, TheFirstLowDynamicRangeFilterSwitchesTheChainAndReleasesTheHDRSource)
{
    // Filters: HDR, LDR, HDR-capable, last; in a high-dynamic-range frame.
    ImageFilters filters;
    filters.AddImageFilter({ GUILayerBehaviour(), &RecordFilter, false, false });
    // The third value marks a filter whose output is low dynamic range.
    filters.AddImageFilter({ GUILayerBehaviour(), &RecordFilter, true, false });
    filters.AddImageFilter({ GUILayerBehaviour(), &RecordFilter, false, false });
    filters.AddImageFilter({ GUILayerBehaviour(), &RecordFilter, false, false });
    // The second argument asks for high-dynamic-range temporaries, and the last argument of
    // DoRender below has to agree with it.
    filters.Prepare(true, true);
    RenderTexture* first = filters.GetFirstTemporary();
    RenderTexture* second = filters.GetSecondTemporary();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetColorFormat(), m_Device.GetDefaultHDRRTFormat());
    EXPECT_EQ(second->GetColorFormat(), m_Device.GetDefaultHDRRTFormat());
    filters.DoRender(nullptr, true, false, false, true);

    // Had the second filter written into the first temporary again, as an ordinary chain does,
    // this would read "t1>first"; that buffer has the wrong format, so a new one is taken.
    EXPECT_EQ(NameCalls(first, second, nullptr), (std::vector<std::string> { "first>t1", "t1>t2", "t2>t3", "t3>screen" }));
    ASSERT_EQ(g_Calls.size(), 4u);
    // The HDR filter writes an HDR temporary; from the LDR filter on the temporaries are LDR.
    EXPECT_EQ(g_Calls[0].destination->GetColorFormat(), m_Device.GetDefaultHDRRTFormat());
    EXPECT_EQ(g_Calls[1].destination->GetColorFormat(), m_Device.GetDefaultRTFormat());
    EXPECT_EQ(g_Calls[2].destination->GetColorFormat(), m_Device.GetDefaultRTFormat());
    // Taken during each call: first, second, t1; the LDR t2 replaces the first (returned);
    // after the LDR filter its HDR source t1 is returned and t3 taken; the last writes the screen.
    const std::vector<size_t> taken = { g_Calls[0].taken, g_Calls[1].taken, g_Calls[2].taken, g_Calls[3].taken };
    // The second temporary stays taken throughout, although no filter here uses it. In the third
    // call the count is made up of second, t2 and t3; had t1 been kept as well, it would be 4.
    EXPECT_EQ(taken, (std::vector<size_t> { 3, 3, 3, 3 }));
    EXPECT_EQ(GetRenderBufferManager()->GetTakenCount(), 0u);

    // An after-opaque filter that outputs LDR makes the second temporary LDR.
    ImageFilters ldrAfterOpaque;
    ldrAfterOpaque.AddImageFilter({ GUILayerBehaviour(), &RecordFilter, true, true });
    ldrAfterOpaque.Prepare(true, true);
    EXPECT_EQ(ldrAfterOpaque.GetFirstTemporary()->GetColorFormat(), m_Device.GetDefaultHDRRTFormat());
    EXPECT_EQ(ldrAfterOpaque.GetSecondTemporary()->GetColorFormat(), m_Device.GetDefaultRTFormat());
    // The after-opaque stage is left out here; the final one alone gives both temporaries back.
    ldrAfterOpaque.DoRender(nullptr, true, false, false, true);
    EXPECT_EQ(GetRenderBufferManager()->GetTakenCount(), 0u);
}

// Checks both behaviours of SetRenderTarget. Inside a filter it pairs the destination's colour
// with the depth of the source, so a filter can still test against the depth of the scene;
// outside, a texture is bound with its own two surfaces.
TEST_F(ImageFiltersTest, InsideAFilterTheDestinationIsBoundWithTheSourceDepth)
{
    // Static so that the lambda can write them without a capture; with a capture it would no
    // longer convert to a function pointer.
    static RenderSurfaceHandle s_BoundColor, s_BoundDepth, s_SourceDepth, s_DestinationColor;
    const ImageFilterCallback bind = [](Behaviour*, RenderTexture* source, RenderTexture* destination) {
        ImageFilters::SetRenderTarget(destination, 0);
        // Read inside the callback, as the binding under test holds only while the filter runs.
        s_BoundColor = GetGfxDevice().GetActiveRenderColorSurface();
        s_BoundDepth = GetGfxDevice().GetActiveRenderDepthSurface();
        s_SourceDepth = source->GetDepthSurface();
        s_DestinationColor = destination->GetColorSurface();
    };
    // One filter from the camera's temporary into a texture of its size.
    RenderTexture* target = static_cast<RenderTexture*>(CreateObjectOfClass(ClassID(RenderTexture), 0, kMemBaseObject, kCreateObjectDefault));
    Adopt(target);
    // The same size as the camera's temporary, because this colour surface is bound together with
    // that temporary's depth surface.
    target->SetWidth(64);
    target->SetHeight(48);
    ImageFilters single;
    single.AddImageFilter({ GUILayerBehaviour(), bind, false, false });
    single.Prepare(true, false);
    single.DoRender(target, true, false, false, false);
    // Handles left null by a callback that never ran would compare equal below, so this has to be
    // ruled out first.
    ASSERT_NE(s_SourceDepth, nullptr);
    EXPECT_EQ(s_BoundColor, s_DestinationColor);
    EXPECT_EQ(s_BoundDepth, s_SourceDepth);

    // Outside a filter the texture is made active with its own surfaces.
    ImageFilters::SetRenderTarget(target, 0);
    EXPECT_EQ(GetGfxDevice().GetActiveRenderColorSurface(), target->GetColorSurface());
    EXPECT_EQ(GetGfxDevice().GetActiveRenderDepthSurface(), target->GetDepthSurface());
    EXPECT_NE(GetGfxDevice().GetActiveRenderDepthSurface(), s_SourceDepth);
}

// Without the capability, Prepare makes no temporaries and DoRender calls no filter, yet both must
// cope with being called frame after frame. The message may appear only once, however many frames
// or filter objects there are.
TEST_F(ImageFiltersTest, WithoutNonPowerOfTwoRenderTexturesFiltersAreSkippedAndReportedOnce)
{
    // Switched off after SetUp has turned it on, and before the first Prepare.
    gGraphicsCaps.hasNPOTRenderTextures = false;
    LogCapture log;
    ImageFilters filters;
    filters.AddImageFilter({ GUILayerBehaviour(), &RecordFilter, false, false });
    for (int frame = 0; frame < 3; ++frame)
    {
        filters.Prepare(true, false);
        EXPECT_EQ(filters.GetFirstTemporary(), nullptr);
        filters.DoRender(nullptr, true, false, false, false);
    }
    // A second object, to show that the message is limited across objects and not once for each of
    // them.
    ImageFilters other;
    other.AddImageFilter({ GUILayerBehaviour(), &RecordFilter, false, false });
    other.Prepare(true, false);
    EXPECT_EQ(log.CountContaining("can't use image filters (npot-RT are not supported or RT are disabled completely)"), 1u);
    EXPECT_TRUE(g_Calls.empty());
    EXPECT_EQ(GetRenderBufferManager()->GetTakenCount(), 0u);
}

// First counts the quads and error messages for valid and invalid pass numbers, then compares the
// quad's vertices and matrices exactly for both orientations of the source, and finally checks
// that the destination is made active.
TEST_F(ImageFiltersTest, BlitSelectsPassesAndDrawsTheFullScreenQuad)
{
    Mirel::Material* material = MakeMaterial(*MakeShader("Shader \"Test/ThreePasses\" { Properties { _MainTex (\"T\", any) = \"\" {} }"
                                                         " SubShader { Pass { } Pass { } Pass { } } }"));
    // Has no _MainTex property, so the blit must draw with it without giving it the source
    // texture.
    Mirel::Material* noMainTex = MakeMaterial(*MakeShader("Shader \"Test/NoMainTex\" { SubShader { Pass { } } }"));
    RenderTexture* source = static_cast<RenderTexture*>(CreateObjectOfClass(ClassID(RenderTexture), 0, kMemBaseObject, kCreateObjectDefault));
    Adopt(source);
    source->SetWidth(16); // gives it a texel size
    const int mainTex = Quelvar::PropertyName::Init("_MainTex");

    struct Case
    {
        int pass;
        size_t quads;
        bool invalid;
    };
    // Only -1 means all passes: it draws 3 quads, one for each pass. Both 3, just past the last
    // index, and -2 are refused with one message and draw nothing.
    const Case cases[] = { { -1, 3, false }, { 0, 1, false }, { 2, 1, false }, { 3, 0, true }, { -2, 0, true } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pass);
        // Cleared for each case, so that the count covers a single blit.
        m_Device.quads.clear();
        LogCapture log;
        ImageFilters::Blit(source, nullptr, material, c.pass, false);
        EXPECT_EQ(m_Device.quads.size(), c.quads);
        EXPECT_EQ(log.CountContaining("Invalid pass number for Graphics.Blit"), c.invalid ? 1u : 0u);
    }
    EXPECT_EQ(material->GetTexture(mainTex), source);

    // The quad: z 0.1, texture coordinates as the corners, the second swapped for a flipped source.
    typedef FilterRecordingDevice::Vertex V;
    // The corners run bottom left, top left, top right, bottom right. The second list has the same
    // positions with v replaced by 1 - v, so the corner (0, 0) reads v = 1.
    const std::vector<V> upright = { { 0, 0, 0.1f, 0, 0 }, { 0, 1, 0.1f, 0, 1 }, { 1, 1, 0.1f, 1, 1 }, { 1, 0, 0.1f, 1, 0 } };
    const std::vector<V> flipped = { { 0, 0, 0.1f, 0, 1 }, { 0, 1, 0.1f, 0, 0 }, { 1, 1, 0.1f, 1, 0 }, { 1, 0, 0.1f, 1, 1 } };
    for (bool flip : { false, true })
    {
        // Takes the opposite of flip: on this device a source marked as flipped is drawn with
        // upright coordinates, and one not marked gets v mirrored.
        Texture::SetTexelSizeYFlipped(*source, !flip);
        m_Device.quads.clear();
        // Emptied so that the entries have known places: 0 is the identity set just below, 1 the
        // matrix of the blit, and a later one puts the old matrix back. That makes at least three.
        m_Device.projections.clear();
        const Matrix4x4f projectionBefore = Matrix4x4f::identity;
        m_Device.SetProjectionMatrix(projectionBefore);
        ImageFilters::Blit(source, nullptr, noMainTex, 0, false);
        ASSERT_EQ(m_Device.quads.size(), 1u);
        EXPECT_EQ(m_Device.quads[0], flip ? flipped : upright);
        Matrix4x4f ortho;
        // Maps the unit square of the quad onto the full target. The depth range from -1 to 100
        // contains the quad's z of 0.1, so it is not clipped.
        ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        ASSERT_GE(m_Device.projections.size(), 3u);
        EXPECT_EQ(std::memcmp(m_Device.projections[1].GetPtr(), ortho.GetPtr(), sizeof(float) * 16), 0);
        // The matrices are restored.
        EXPECT_EQ(std::memcmp(m_Device.GetProjectionMatrix(), projectionBefore.GetPtr(), sizeof(float) * 16), 0);
    }
    // The source was not forced onto a material that has no such property, although two blits were
    // drawn with it.
    EXPECT_EQ(noMainTex->GetTexture(mainTex), nullptr);

    // Binding the destination makes it active.
    RenderTexture* destination = static_cast<RenderTexture*>(CreateObjectOfClass(ClassID(RenderTexture), 0, kMemBaseObject, kCreateObjectDefault));
    Adopt(destination);
    // The last argument is true here, unlike in the blits above, and asks for the destination to
    // be bound.
    ImageFilters::Blit(source, destination, material, 0, true);
    EXPECT_EQ(RenderTexture::GetActive(), destination);
}
} // namespace
