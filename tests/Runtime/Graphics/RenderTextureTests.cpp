// RenderTexture against a device that records its surface calls: creation refused or adjusted by
// the device's capabilities, the setters refused while surfaces exist, activation, release of the
// active texture, the memory estimate and the sanitising of loaded values.
#include "Runtime/Graphics/RenderTexture.h"

#include "External/quelvar/State/PropertySheet.h"
#include "External/quelvar/State/TexEnv.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SurfaceRecordingDevice.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace
{
// What an OpenGL ES 2.0 device without extras can do: 2D and cube render textures of any size up
// to 1024, ARGB32 only.
GraphicsCaps BasicRenderTextureCaps()
{
    GraphicsCaps caps;
    caps.hasRenderToTexture = true;
    caps.maxRenderTextureSize = 1024;
    caps.hasNPOTRenderTextures = true;
    caps.hasCubeTextures = true;
    caps.hasRenderToCubemap = true;
    // Every format is switched off before ARGB32 alone is allowed, so the result does not depend
    // on the constructor's defaults, and RGB565 can serve as the unsupported format in the tests.
    for (bool& supported : caps.supportsRenderTextureFormat)
        supported = false;
    caps.supportsRenderTextureFormat[kRTFormatARGB32] = true;
    return caps;
}

// Owns the textures that Make returns, and swaps in a recording device and a fixed set of
// capabilities. Both are global and are restored in TearDown.
class RenderTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps = BasicRenderTextureCaps();
        SetGfxDevice(&m_Device);
        // This window is the viewport that activating the screen must bring back, checked as 0, 0,
        // 320, 480 in the activation test.
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 320.0f, 480.0f));
    }
    void TearDown() override
    {
        // The screen is made active first, so that no texture is deleted while the device still
        // has it as its target. The deletions also come before the device is taken away, since
        // destroying surfaces needs it.
        m_Device.SetActiveRenderTexture(nullptr);
        for (RenderTexture* texture : m_Textures)
            DeleteObjectWithLabel(texture);
        SetGfxDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
    }
    // Returns a texture without surfaces, which is why the setters are accepted here. The depth
    // format stays as Reset leaves it, and other tests rely on that being 2. Sizes are stored
    // unchecked, so a test can ask for a width of 0 or a cube that is not square. TearDown deletes
    // the texture, so a test must not.
    RenderTexture& Make(int width, int height, int dimension = kTexDim2D, int format = kRTFormatARGB32)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(CreateObjectOfClass(ClassID(RenderTexture), 0, kMemTexture, kCreateObjectDefault));
        m_Textures.push_back(texture);
        texture->Reset();
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetDimension(dimension);
        texture->SetColorFormat(format);
        return *texture;
    }

    SurfaceRecordingDevice m_Device;
    GraphicsCaps m_SavedCaps;
    std::vector<RenderTexture*> m_Textures;
};
}

TEST_F(RenderTextureTest, CreateIsRefusedOrAdjustedByTheDeviceCapabilities)
{
    struct Case
    {
        const char* name;
        int width, height, dimension, format;
        // Alters the basic capabilities for one case, just before the texture is made.
        std::function<void(GraphicsCaps&)> preset;
        const char* message; // null: created
        int createdWidth, createdHeight;
    };
    // A power-of-two size above the limit is halved on both sides until the larger one fits: 4096
    // x 1024 passes through 2048 x 512 and ends at 1024 x 256 for a limit of 1024. A size such as
    // 3000 x 100 is refused instead of halved. An empty message stands for a refusal that logs
    // nothing.
    const Case cases[] = {
        {"plain", 256, 128, kTexDim2D, kRTFormatARGB32, [](GraphicsCaps&) {}, nullptr, 256, 128},
        {"zero width", 0, 64, kTexDim2D, kRTFormatARGB32, [](GraphicsCaps&) {}, "width & height must be larger than 0", 0, 0},
        {"not a power of two without such render textures", 300, 200, kTexDim2D, kRTFormatARGB32,
         [](GraphicsCaps& c) { c.hasNPOTRenderTextures = false; }, "non-power-of-two sizes not supported.", 0, 0},
        {"too large, power of two: halved", 2048, 2048, kTexDim2D, kRTFormatARGB32, [](GraphicsCaps&) {}, nullptr, 1024, 1024},
        {"too large, halved together", 4096, 1024, kTexDim2D, kRTFormatARGB32, [](GraphicsCaps&) {}, nullptr, 1024, 256},
        {"too large, not a power of two", 3000, 100, kTexDim2D, kRTFormatARGB32, [](GraphicsCaps&) {}, "requested size is too large.", 0, 0},
        {"tiny device limit", 8, 8, kTexDim2D, kRTFormatARGB32, [](GraphicsCaps& c) { c.maxRenderTextureSize = 2; }, "maxRenderTextureSize is too small", 0, 0},
        {"format unsupported", 64, 64, kTexDim2D, kRTFormatRGB565, [](GraphicsCaps&) {}, "format unsupported.", 0, 0},
        {"cube without cube render textures", 64, 64, kTexDimCUBE, kRTFormatARGB32, [](GraphicsCaps& c) { c.hasRenderToCubemap = false; },
         "cubemap not supported.", 0, 0},
        {"volume without volume textures", 64, 64, kTexDim3D, kRTFormatARGB32, [](GraphicsCaps&) {}, "volume texture not supported.", 0, 0},
        {"render textures disabled", 64, 64, kTexDim2D, kRTFormatARGB32, [](GraphicsCaps& c) { c.hasRenderToTexture = false; }, "", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts from the basic set again each time, so what one preset switched off does not leak
        // into the next case.
        gGraphicsCaps = BasicRenderTextureCaps();
        c.preset(gGraphicsCaps);
        RenderTexture& texture = Make(c.width, c.height, c.dimension, c.format);
        // Cleared after Make, so the surface counts below belong to Create alone.
        m_Device.calls.clear();
        LogCapture log;
        const bool created = texture.Create();
        EXPECT_EQ(created, c.message == nullptr);
        EXPECT_EQ(texture.IsCreated(), created);
        if (c.message == nullptr)
        {
            // A size that was too large is changed in the texture itself, so callers read back the
            // reduced size and not the one they asked for.
            EXPECT_EQ(texture.GetWidth(), c.createdWidth);
            EXPECT_EQ(texture.GetHeight(), c.createdHeight);
            ASSERT_NE(m_Device.LastColor(), nullptr);
            EXPECT_EQ(m_Device.LastColor()->width, c.createdWidth);
            EXPECT_EQ(m_Device.LastColor()->texture, texture.GetTextureID());
            EXPECT_EQ(log.Count(), 0u);
        }
        else
        {
            EXPECT_EQ(m_Device.CountOf("CreateRenderColorSurface"), 0u) << "refused before any surface is made";
            // For the empty message the check turns round: with render textures disabled, Create
            // must fail without logging anything.
            if (*c.message != '\0')
                EXPECT_TRUE(log.Contains(std::string("RenderTexture.Create failed: ") + c.message)) << c.message;
            else
                EXPECT_EQ(log.Count(), 0u);
        }
    }
}

TEST_F(RenderTextureTest, ACubeThatIsNotSquareIsRefusedBeforeAnyDeviceCall)
{
    // Both sides are powers of two, so only the unequal lengths can cause the refusal.
    RenderTexture& texture = Make(64, 32, kTexDimCUBE);
    // Forgets anything recorded while the texture was made, so the empty list below speaks for
    // Create alone.
    m_Device.calls.clear();
    LogCapture log;
    EXPECT_FALSE(texture.Create());
    EXPECT_TRUE(m_Device.calls.empty());
    EXPECT_TRUE(log.Contains("RenderTexture.Create failed: cube maps must be power of two and width must match height"));
}

TEST_F(RenderTextureTest, SettersAreRefusedWhileSurfacesExistAndAllowedAfterRelease)
{
    RenderTexture& texture = Make(128, 64);
    ASSERT_TRUE(texture.Create());
    struct Case
    {
        const char* name;
        std::function<void()> change;
        std::function<bool()> unchanged;
        const char* message;
    };
    // Each change asks for a value other than the current one. That matters at least for the
    // dimension, where setting the current value is accepted without a message, as the block after
    // the loop shows.
    const Case cases[] = {
        {"width", [&] { texture.SetWidth(32); }, [&] { return texture.GetWidth() == 128; }, "Resizing of render texture that is loaded not supported!"},
        {"height", [&] { texture.SetHeight(32); }, [&] { return texture.GetHeight() == 64; }, "Resizing of render texture that is loaded not supported!"},
        {"format", [&] { texture.SetColorFormat(kRTFormatRGB565); }, [&] { return texture.GetColorFormat() == kRTFormatARGB32; },
         "Changing format of render texture that is loaded not supported!"},
        {"depth", [&] { texture.SetDepthFormat(0); }, [&] { return texture.GetDepthFormat() == 2; }, "Setting depth of render texture that is loaded not supported!"},
        {"dimension", [&] { texture.SetDimension(kTexDimCUBE); }, [&] { return texture.GetDimension() == kTexDim2D; },
         "Setting dimension of already created render texture is not supported!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new capture for each case is needed because width and height log the same text. With a
        // shared one, the message for the width would also pass the check for the height.
        LogCapture log;
        c.change();
        EXPECT_TRUE(c.unchanged());
        EXPECT_TRUE(log.Contains(c.message));
    }
    {
        LogCapture log;
        texture.SetDimension(kTexDim2D);
        EXPECT_EQ(log.Count(), 0u) << "the current dimension is accepted at any time";
    }
    // Release removes the surfaces and with them the restriction. The texel size has to follow the
    // new width: 1 / 32 and no longer 1 / 128.
    texture.Release();
    texture.SetWidth(32);
    EXPECT_EQ(texture.GetWidth(), 32);
    EXPECT_FLOAT_EQ(texture.GetTexelSizeX(), 1.0f / 32.0f);
}

TEST_F(RenderTextureTest, SetActiveTwiceAnswersFalseAndLeavesTheViewportAlone)
{
    RenderTexture& texture = Make(64, 32);
    // Make leaves the texture without surfaces, so activating it has to create them.
    EXPECT_TRUE(RenderTexture::SetActive(&texture));
    EXPECT_TRUE(texture.IsCreated()) << "created on first activation";
    EXPECT_EQ(RenderTexture::GetActive(), &texture);
    int viewport[4];
    m_Device.GetViewport(viewport);
    EXPECT_EQ((std::vector<int>(viewport, viewport + 4)), (std::vector<int> {0, 0, 64, 32}));
    // Counts the viewport calls so far. Setting the viewport again on a repeated activation would
    // overwrite one that the caller had chosen in the meantime, and comparing rectangles would not
    // reveal a repeat with equal values.
    const int sets = m_Device.viewportSets;
    EXPECT_FALSE(RenderTexture::SetActive(&texture));
    EXPECT_EQ(m_Device.viewportSets, sets);

    // The screen: the render manager's window, and the device renders upright again.
    EXPECT_TRUE(RenderTexture::SetActive(nullptr));
    m_Device.GetViewport(viewport);
    EXPECT_EQ((std::vector<int>(viewport, viewport + 4)), (std::vector<int> {0, 0, 320, 480}));
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_FALSE(m_Device.GetInvertProjection());
}

TEST_F(RenderTextureTest, ATextureThatCannotBeCreatedIsActivatedAsTheScreen)
{
    // RGB565 is switched off in the basic capabilities, so the creation that activation triggers
    // has to fail.
    RenderTexture& texture = Make(64, 32, kTexDim2D, kRTFormatRGB565);
    LogCapture log;
    // The answer is true although the texture is not the one made active. Only GetActive tells a
    // caller that the screen was used instead.
    EXPECT_TRUE(RenderTexture::SetActive(&texture));
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_TRUE(log.Contains("format unsupported."));
}

TEST_F(RenderTextureTest, ReleasingTheActiveTextureLogsAndLeavesNoneActive)
{
    RenderTexture& texture = Make(64, 64);
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    // The counter is read while the surfaces exist, so the test checks the difference and does not
    // depend on what else was counted.
    const int32_t bytes = m_Device.GetFrameStats().screen[7];
    LogCapture log;
    texture.Release();
    EXPECT_TRUE(log.Contains("Releasing render texture that is set to be RenderTexture.active!"));
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_FALSE(texture.IsCreated());
    // One surface for colour and one for depth, since Make leaves the depth format at 2.
    EXPECT_EQ(m_Device.CountOf("DestroyRenderSurface"), 2u);
    // Four bytes of colour and four of depth for each pixel: 64 * 64 * 8 = 32768 bytes must be
    // taken off again.
    EXPECT_EQ(m_Device.GetFrameStats().screen[7], bytes - 64 * 64 * (4 + 4));
}

TEST_F(RenderTextureTest, ReleaseAllReleasesEveryListedTexture)
{
    RenderTexture& a = Make(16, 16);
    RenderTexture& b = Make(32, 32);
    // ReleaseAll works on listed textures, so both go through AfterLoad before they get surfaces.
    a.AfterLoad(kAfterLoadFromCode);
    b.AfterLoad(kAfterLoadFromCode);
    // One texture is active and the other merely created. Releasing the active one directly would
    // log the message checked in the test above, so the empty log shows that ReleaseAll switches
    // to the screen beforehand.
    ASSERT_TRUE(RenderTexture::SetActive(&a));
    ASSERT_TRUE(b.Create());
    LogCapture log;
    RenderTexture::ReleaseAll();
    EXPECT_FALSE(a.IsCreated());
    EXPECT_FALSE(b.IsCreated());
    EXPECT_EQ(log.Count(), 0u) << "the screen is made active first";
}

TEST_F(RenderTextureTest, AfterLoadSanitisesSizesAndClampsWhatCannotRepeat)
{
    struct Case
    {
        const char* name;
        int width, height, dimension, format;
        int expectWidth, expectHeight, expectWrap;
    };
    // Sizes below 1 become 1. Wrapping falls back to clamp for the width of 100, which is not a
    // power of two, and for the depth format. The cube of 64 x 16 becomes 64 x 64 and keeps
    // repeating.
    const Case cases[] = {
        {"width 0 read as 1", 0, 64, kTexDim2D, kRTFormatARGB32, 1, 64, kTexWrapRepeat},
        {"negative height", 64, -5, kTexDim2D, kRTFormatARGB32, 64, 1, kTexWrapRepeat},
        {"not a power of two", 100, 64, kTexDim2D, kRTFormatARGB32, 100, 64, kTexWrapClamp},
        {"depth format", 64, 64, kTexDim2D, kRTFormatDepth, 64, 64, kTexWrapClamp},
        {"cube takes its height from its width", 64, 16, kTexDimCUBE, kRTFormatARGB32, 64, 64, kTexWrapRepeat},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderTexture& texture = Make(c.width, c.height, c.dimension, c.format);
        // Mip maps are requested in every case, so the check below shows that only the depth
        // format loses them.
        texture.SetMipMap(true);
        texture.AfterLoad(kAfterLoadFromDisk);
        EXPECT_EQ(texture.GetWidth(), c.expectWidth);
        EXPECT_EQ(texture.GetHeight(), c.expectHeight);
        EXPECT_EQ(texture.GetWrapMode(), c.expectWrap);
        EXPECT_EQ(texture.HasMipMap(), !IsDepthRTFormat(c.format));
        // The texel size must come from the corrected width. For a stored width of 0 that gives 1
        // / 1, where the raw value would have meant a division by zero.
        EXPECT_FLOAT_EQ(texture.GetTexelSizeX(), 1.0f / c.expectWidth);
    }
}

TEST_F(RenderTextureTest, MemoryEstimate)
{
    struct Case
    {
        const char* name;
        int width, height, volumeDepth, format, depthFormat, dimension;
        bool mipMap, deviceMipMaps;
        int64_t expected;
    };
    // Depth of format 2 costs four bytes a pixel and format 1 two. A cube multiplies the colour by
    // six but counts depth once: 6144 + 512 = 6656. The third for mip maps is an integer division,
    // 1024 + 341 = 1365. The last two cases sit on either side of the 64-bit limit: two bytes
    // times the square of INT32_MAX is 2^63 - 2^33 + 2 and still fits, while the cube of INT32_MAX
    // does not and has to saturate.
    const Case cases[] = {
        {"ARGB32 with 24-bit depth", 64, 32, 1, kRTFormatARGB32, 2, kTexDim2D, false, false, 64 * 32 * 8},
        {"RGB565 without depth", 64, 32, 1, kRTFormatRGB565, 0, kTexDim2D, false, false, 64 * 32 * 2},
        {"cube, 16-bit depth", 16, 16, 1, kRTFormatARGB32, 1, kTexDimCUBE, false, false, 16 * 16 * 4 * 6 + 16 * 16 * 2},
        {"volume", 16, 16, 4, 13, 0, kTexDim3D, false, false, 16 * 16 * 4 * 4},
        {"mip maps only when the device has them", 16, 16, 1, kRTFormatARGB32, 0, kTexDim2D, true, false, 16 * 16 * 4},
        {"mip maps add a third", 16, 16, 1, kRTFormatARGB32, 0, kTexDim2D, true, true, 16 * 16 * 4 + 16 * 16 * 4 / 3},
        {"format 11", 4, 4, 1, 11, 0, kTexDim2D, false, false, 4 * 4 * 16},
        {"sizes read from a file that overflow 64 bits saturate", INT32_MAX, INT32_MAX, INT32_MAX, 11, 2, kTexDim3D, false, false, INT64_MAX},
        {"the largest ints still fit", INT32_MAX, INT32_MAX, 1, kRTFormatRGB565, 0, kTexDim2D, false, false, int64_t(INT32_MAX) * INT32_MAX * 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The estimate takes this from the global capabilities and not from its arguments, so it
        // has to be set before each call.
        gGraphicsCaps.hasRenderTextureMipmaps = c.deviceMipMaps;
        EXPECT_EQ(GetRenderTextureMemorySize(c.width, c.height, c.volumeDepth, c.format, c.depthFormat, c.dimension, c.mipMap), c.expected);
    }
}

TEST_F(RenderTextureTest, GrabPixelsClipsToTheTextureAndItsOrigin)
{
    RenderTexture& texture = Make(32, 16);
    struct Case
    {
        const char* name;
        int x, y, width, height;
        std::vector<int> expected; // empty: no grab
    };
    // A negative origin is moved to 0 and the part cut off is taken from the size: -4 with a width
    // of 10 leaves 6. From -2 with a height of 100, 98 rows remain and are then limited to the
    // texture's 16. At -20 with a width of 10 nothing reaches the texture, so no grab may be
    // issued.
    const Case cases[] = {
        {"inside", 2, 3, 10, 8, {2, 3, 10, 8}},
        {"negative x shortens the width", -4, 0, 10, 8, {0, 0, 6, 8}},
        {"larger than the texture", 0, -2, 100, 100, {0, 0, 32, 16}},
        {"nothing left", -20, 0, 10, 10, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Device.grabs.clear();
        texture.GrabPixels(c.x, c.y, c.width, c.height);
        // No case calls Create. In the first one the texture still has no surfaces, so GrabPixels
        // has to make them itself.
        EXPECT_TRUE(texture.IsCreated());
        if (c.expected.empty())
            EXPECT_TRUE(m_Device.grabs.empty());
        else
        {
            // The count is asserted first because the next line indexes the list.
            ASSERT_EQ(m_Device.grabs.size(), 1u);
            EXPECT_EQ(m_Device.grabs[0], c.expected);
        }
    }
}

TEST_F(RenderTextureTest, TheStoredFormRoundTripsAndAStoredWidthOfZeroWakesAsOne)
{
    // The width of 0 is stored as given. RGB565 is not supported by the device here, but that does
    // not matter, as this test creates no surfaces.
    RenderTexture& source = Make(0, 64, kTexDim2D, kRTFormatRGB565);
    source.SetName("Stored");
    source.SetDepthFormat(1);
    source.SetMipMap(true);
    source.SetFilterMode(kTexFilterNearest);
    dynamic_array<uint8_t> stream(kMemDynamicArray);
    WriteObjectToVector(source, stream, 0);

    // The copy starts with another size and format and with the depth format from Reset, so
    // matching values can only have come from the stream.
    RenderTexture& copy = Make(256, 256);
    ReadObjectFromVector(copy, stream, 0);
    EXPECT_STREQ(copy.GetName(), "Stored");
    EXPECT_EQ(copy.GetWidth(), 0) << "read as stored";
    EXPECT_EQ(copy.GetHeight(), 64);
    EXPECT_EQ(copy.GetColorFormat(), kRTFormatRGB565);
    EXPECT_EQ(copy.GetDepthFormat(), 1);
    EXPECT_TRUE(copy.HasMipMap());
    EXPECT_EQ(copy.GetFilterMode(), kTexFilterNearest);
    // Correcting the values is the task of AfterLoad and not of reading: the width is still 0
    // after the read and becomes 1 only here.
    copy.AfterLoad(kAfterLoadFromDisk);
    EXPECT_EQ(copy.GetWidth(), 1);
}

TEST_F(RenderTextureTest, SetGlobalTexturePropertyBindsTheTextureWithAnIdentityMatrix)
{
    RenderTexture& texture = Make(32, 32);
    texture.AfterLoad(kAfterLoadFromCode);
    Quelvar::PropertyName name;
    Quelvar::PropertyName::Init(name, "_GlobalRenderTextureTest");
    // This sheet is shared by the whole process and outlives the test, so what is bound in it has
    // to be taken out again.
    Quelvar::PropertySheet& sheet = Quelvar::GetGlobalProperties();
    SetGlobalTextureProperty(&texture, name.index);
    Quelvar::TexEnv* environment = sheet.FindTexEnv(name.index);
    ASSERT_NE(environment, nullptr);
    // A scale of two puts the entry into a state other than identity. Without this step the final
    // check would also pass if the second binding left the matrix alone.
    float scaled[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    environment->SetMatrix(scaled);
    EXPECT_FALSE(environment->IsIdentity());
    // Binding the same texture again must still reset the matrix, so this call may not be skipped
    // as a repeat.
    SetGlobalTextureProperty(&texture, name.index);
    EXPECT_TRUE(environment->IsIdentity());
    EXPECT_EQ(environment->GetTexture(), texture.GetTextureID());
    // Unbinds the texture before TearDown deletes it, so that the global sheet does not go on
    // referring to it.
    SetGlobalTextureProperty(nullptr, name.index);
}
