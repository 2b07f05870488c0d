// The temporary render-texture pool over a device that records its surfaces: exact-match reuse
// with the settings reset, the 16-frame collection, sizes from the current camera, the misuse
// message, names and the colour-space outcome.
#include "Runtime/Graphics/RenderBufferManager.h"

#include "Runtime/BaseClasses/ProcessHooks.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Support/CameraDouble.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SurfaceRecordingDevice.h"

#include <gtest/gtest.h>

namespace
{
// Gives each test its own pool and recording device. The capabilities and the current device are
// global, so they are set up before the pool and put back afterwards.
class RenderBufferManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.maxRenderTextureSize = 2048;
        gGraphicsCaps.hasNPOTRenderTextures = true;
        gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGB32] = true;
        gGraphicsCaps.supportsRenderTextureFormat[kRTFormatRGB565] = true;
        SetGfxDevice(&m_Device);
        m_Pool = std::make_unique<RenderBufferManager>();
    }
    void TearDown() override
    {
        // The camera belongs to a test and the render manager outlives the fixture, so no pointer
        // to it may stay behind, even when a failed assertion ended the test early.
        GetRenderManager().SetCurrentCamera(nullptr);
        // The pool goes while the recording device is still installed, so whatever its destruction
        // asks of a device reaches this one.
        m_Pool.reset();
        SetGfxDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
    }
    RenderTexture* Get(int width, int height, int depth = 0, int format = kRTFormatARGB32, uint32_t flags = 0, int colorSpace = 1)
    {
        return m_Pool->GetTempBuffer(width, height, depth, format, flags, colorSpace);
    }

    SurfaceRecordingDevice m_Device;
    GraphicsCaps m_SavedCaps;
    std::unique_ptr<RenderBufferManager> m_Pool;
};
}

TEST_F(RenderBufferManagerTest, AReleasedTextureComesBackForTheSameRequestWithItsSettingsReset)
{
    RenderTexture* first = Get(256, 256, 2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetHideFlags(), 4);
    // These three values are set so that the checks after reuse can show the pool resetting them.
    first->SetFilterMode(2);
    first->SetWrapMode(0);
    first->SetAnisoLevel(5);
    ASSERT_TRUE(first->Create());
    const int32_t id = first->GetInstanceID();
    m_Pool->ReleaseTempBuffer(first);
    // One collection lets the free texture age by a frame, far short of the age at which it is
    // destroyed, so the next request can still find it.
    m_Pool->GarbageCollect();

    RenderTexture* again = Get(256, 256, 2);
    ASSERT_EQ(again, first);
    EXPECT_EQ(again->GetInstanceID(), id);
    EXPECT_TRUE(again->IsCreated()) << "free textures keep their surfaces";
    // The expected values are those of freshly constructed settings, so the test follows a change
    // of the defaults. Only the wrap mode differs: the pool resets it to clamp.
    GLTextureSettings expected;
    expected.m_WrapMode = kTexWrapClamp;
    EXPECT_EQ(again->GetFilterMode(), expected.m_FilterMode);
    EXPECT_EQ(again->GetWrapMode(), kTexWrapClamp);
    EXPECT_EQ(again->GetAnisoLevel(), expected.m_Aniso);
    // The count covers creations and not requests, so 1 after two requests proves that the second
    // made no new texture.
    EXPECT_EQ(m_Pool->GetCreatedCount(), 1);

    // A different request gets another texture.
    struct Case
    {
        const char* name;
        int width, height, depth, format;
        uint32_t flags;
    };
    // The first texture has to be free during the cases below. While it was taken it could not be
    // returned anyway, and the comparison would prove nothing.
    m_Pool->ReleaseTempBuffer(again);
    // Each case changes exactly one part of the 256 x 256, depth 2, ARGB32 request, so a field
    // left out of the pool's matching fails under its own name.
    const Case cases[] = {
        {"width", 128, 256, 2, kRTFormatARGB32, 0},
        {"depth", 256, 256, 0, kRTFormatARGB32, 0},
        {"format", 256, 256, 2, kRTFormatRGB565, 0},
        {"depth-surface option", 256, 256, 2, kRTFormatARGB32, RenderBufferManager::kFlagDepthSurfaceOption},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderTexture* other = Get(c.width, c.height, c.depth, c.format, c.flags);
        ASSERT_NE(other, nullptr);
        EXPECT_NE(other, first);
        m_Pool->ReleaseTempBuffer(other);
    }
}

TEST_F(RenderBufferManagerTest, DiscardOnReuseIsAskedOfTheDevice)
{
    RenderTexture* texture = Get(64, 64, 2);
    // Surfaces must exist before the release, since the test is about their contents being
    // discarded when the texture is handed out again.
    ASSERT_TRUE(texture->Create());
    m_Pool->ReleaseTempBuffer(texture);
    // Drops what creation and release recorded, so the count below covers only the reuse.
    m_Device.calls.clear();
    ASSERT_EQ(Get(64, 64, 2, kRTFormatARGB32, RenderBufferManager::kFlagDiscardContents), texture);
    EXPECT_TRUE(texture->GetDiscardContentsFlag());
    EXPECT_EQ(m_Device.CountOf("DiscardContents"), 2u);
}

TEST_F(RenderBufferManagerTest, AFreeTextureIsDestroyedByTheCollectionThatMakesItSixteenFramesOld)
{
    // Moves the frame counter on first. The age then has to be measured from the release, and not
    // from the frame the pool started at.
    for (int i = 0; i < 3; ++i)
        m_Pool->GarbageCollect();
    const int released = m_Pool->GetCurrentFrame();
    RenderTexture* texture = Get(32, 32);
    // The identifier is kept because the pointer is dead once the pool has destroyed the texture.
    // Looking it up is a valid question before and after.
    const int32_t id = texture->GetInstanceID();
    m_Pool->ReleaseTempBuffer(texture);
    // This loop ends only because each collection advances the frame. With a release at frame 3 it
    // stops at frame 18, one short of the limit, and the single collection after it reaches 19.
    while (m_Pool->GetCurrentFrame() < released + 15)
        m_Pool->GarbageCollect();
    EXPECT_EQ(m_Pool->GetFreeCount(), 1u) << "still there at frame n + 15";
    EXPECT_NE(Object::FindByInstanceID(id), nullptr);
    m_Pool->GarbageCollect();
    EXPECT_EQ(m_Pool->GetCurrentFrame(), released + 16);
    EXPECT_EQ(m_Pool->GetFreeCount(), 0u);
    EXPECT_EQ(Object::FindByInstanceID(id), nullptr) << "destroyed at frame n + 16";
}

TEST_F(RenderBufferManagerTest, MinusOneSizesComeFromTheCurrentCamerasPixelViewport)
{
    EXPECT_EQ(Get(-1, -1), nullptr) << "no current camera";
    std::vector<std::string> log;
    // The camera is given the address of the log, so the vector is declared first and stays alive
    // until the camera is deleted.
    CameraDouble* camera = CameraDouble::Create("c", &log);
    // The fractions tell rounding from truncation: 320.4 becomes 320, but 479.6 must become 480
    // and not 479.
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 320.4f, 479.6f));
    GetRenderManager().SetCurrentCamera(camera);
    RenderTexture* texture = Get(-1, -1);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 320);
    EXPECT_EQ(texture->GetHeight(), 480);
    // Each side is resolved by itself: -1 takes the camera's width while the explicit height of 64
    // is kept.
    RenderTexture* half = Get(-1, 64);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->GetWidth(), 320);
    EXPECT_EQ(half->GetHeight(), 64);
    EXPECT_EQ(Get(-1, -1, 0, kRTFormatARGB32, RenderBufferManager::kFlagCube), nullptr) << "a cube never takes the camera's size";
    // The camera is taken out of the render manager before it is deleted, so the manager is not
    // left with a pointer to a dead object.
    GetRenderManager().SetCurrentCamera(nullptr);
    DeleteObjectWithLabel(camera);
}

TEST_F(RenderBufferManagerTest, CubeRequestsMustBeSquarePowersOfTwo)
{
    // 64 x 32 fails only for not being square, and 48 x 48 on the next check only for not being a
    // power of two. Together they show that both conditions are tested.
    EXPECT_EQ(Get(64, 32, 0, kRTFormatARGB32, RenderBufferManager::kFlagCube), nullptr);
    EXPECT_EQ(Get(48, 48, 0, kRTFormatARGB32, RenderBufferManager::kFlagCube), nullptr);
    RenderTexture* cube = Get(64, 64, 0, kRTFormatARGB32, RenderBufferManager::kFlagCube);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetDimension(), kTexDimCUBE);
}

TEST_F(RenderBufferManagerTest, ReleasingATextureThePoolDidNotHandOutIsLoggedAndIgnored)
{
    // A valid render texture made directly through the object factory. The only thing wrong with
    // it is that the pool did not hand it out.
    RenderTexture* stranger = static_cast<RenderTexture*>(CreateObjectOfClass(ClassID(RenderTexture), 0, kMemTexture, kCreateObjectDefault));
    {
        LogCapture log;
        m_Pool->ReleaseTempBuffer(stranger);
        EXPECT_TRUE(log.Contains("Attempting to release RenderTexture that were not gotten as a temp buffer"));
    }
    EXPECT_EQ(m_Pool->GetFreeCount(), 0u);
    RenderTexture* pooled = Get(16, 16);
    m_Pool->ReleaseTempBuffer(pooled);
    {
        // A capture of its own keeps the message logged for the stranger from satisfying this
        // check.
        LogCapture log;
        m_Pool->ReleaseTempBuffer(pooled);
        EXPECT_TRUE(log.Contains("not gotten as a temp buffer")) << "a second release of the same texture";
    }
    // The texture sits in the free list once. Listed twice, it could be handed to two callers at
    // the same time.
    EXPECT_EQ(m_Pool->GetFreeCount(), 1u);
    // Null is accepted. Nothing is asserted about it beyond the call returning.
    m_Pool->ReleaseTempBuffer(nullptr);
    // The refused release did not pass ownership to the pool, so the test still has to delete the
    // object.
    DeleteObjectWithLabel(stranger);
}

TEST_F(RenderBufferManagerTest, TexturesAreNamedInCreationOrderAndSplitBySRGB)
{
    // All three are held at once, so none can be reused for the next and three textures are
    // created.
    RenderTexture* a = Get(16, 16);
    RenderTexture* b = Get(16, 16);
    RenderTexture* c = Get(16, 16);
    EXPECT_STREQ(a->GetName(), "TempBuffer 1");
    EXPECT_STREQ(c->GetName(), "TempBuffer 3");
    // The order of the two releases matters: a is freed before b, and the linear request below has
    // to pick a.
    m_Pool->ReleaseTempBuffer(a);
    m_Pool->ReleaseTempBuffer(b);

    // In linear colour space the default request stores sRGB, a linear one does not.
    const int savedColorSpace = GetActiveColorSpace();
    SetActiveColorSpace(1);
    RenderTexture* linear = Get(16, 16, 0, kRTFormatARGB32, 0, RenderBufferManager::kColorSpaceLinear);
    RenderTexture* srgb = Get(16, 16, 0, kRTFormatARGB32, 0, RenderBufferManager::kColorSpaceDefault);
    // The colour space is global, so it is restored before the assertions, one of which can leave
    // the test early.
    SetActiveColorSpace(savedColorSpace);
    EXPECT_EQ(linear, a) << "the oldest free match";
    EXPECT_FALSE(linear->GetSRGB());
    ASSERT_NE(srgb, nullptr);
    // b is free and has the requested size and format, yet it must not be returned: it does not
    // store sRGB, so the pool has to keep the two kinds apart.
    EXPECT_NE(srgb, b);
    EXPECT_TRUE(srgb->GetSRGB());
}

TEST_F(RenderBufferManagerTest, CleanupDestroysTakenAndFreeTextures)
{
    RenderTexture* taken = Get(16, 16);
    RenderTexture* free = Get(32, 32);
    // Both identifiers are read before Cleanup, after which neither pointer may be used.
    const int32_t ids[] = {taken->GetInstanceID(), free->GetInstanceID()};
    m_Pool->ReleaseTempBuffer(free);
    m_Pool->Cleanup();
    EXPECT_EQ(m_Pool->GetFreeCount(), 0u);
    EXPECT_EQ(m_Pool->GetTakenCount(), 0u);
    for (int32_t id : ids)
        EXPECT_EQ(Object::FindByInstanceID(id), nullptr);
}
