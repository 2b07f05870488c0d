// Screenshot capture on an OpenGL ES 2.0 pbuffer: requests, the written PNG against the frame
// read back from the device, super-sized captures and their sub-pixel offsets, and failures.
#include "Runtime/Misc/Player/CaptureScreenshot.h"

#include "Platform/Foundation/ApplicationFolders.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopTestHooks.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Graphics/TextureSettingsTestHooks.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/Utilities/File.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/GfxDevice/GLES20TestFixture.h"
#include "tests/Runtime/Misc/PNGReadBack.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempFolder.h"
#include "tests/Support/TextureDouble.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    // Each test shares one device frame, one window rectangle, one documents folder and one render
    // loop hook. SetUp puts these in a known state and TearDown undoes what would outlive the
    // test, so the tests do not depend on the order they run in.
    class ScreenshotTest : public GLES20DeviceTest
    {
    protected:
        void SetUp() override
        {
            GLES20DeviceTest::SetUp();
            // A fatal assertion only leaves the function it stands in, so a failure in the base
            // SetUp comes back here as a normal return. Without this check the lines below would
            // go on with a device that was not set up.
            if (HasFatalFailure())
                return;
            InitializeEngineClassesOnce();
            m_Documents = std::make_unique<TempFolder>();
            SetApplicationFolder(kDocumentsFolder, m_Documents->Path());
            GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
            SetRenderLoopHookForTests(nullptr, nullptr);
            ResetTextureSettingsForTests();
        }

        void TearDown() override
        {
            // The writer must be done before the folder is removed below. A test can get here
            // without waiting itself, either because an ASSERT ended it early or because it does
            // not read its file.
            WaitForScreenshotWriter();
            SetRenderLoopHookForTests(nullptr, nullptr);
            // The cameras are deleted while the device still exists, before the base TearDown.
            for (Camera* camera : m_Cameras)
                DeleteObjectWithLabel(camera);
            SetApplicationFolder(kDocumentsFolder, "");
            m_Documents.reset();
            GLES20DeviceTest::TearDown();
        }

        // A camera component (not on a game object), deleted by TearDown.
        Camera& NewCamera()
        {
            m_Cameras.push_back(static_cast<Camera*>(CreateObjectOfClass(ClassID(Camera), 0, kMemBaseObject, kCreateObjectDefault)));
            return *m_Cameras.back();
        }

        std::vector<Camera*> m_Cameras;

        // An asymmetric picture: dark blue, a red block at the bottom left, a green one at the
        // top right.
        void DrawPicture()
        {
            // The alpha values differ on purpose, 0.5 here, 1 for red and 0 for green, so the
            // picture is not opaque when the tests expect a file without an alpha channel.
            const float background[4] = { 0.0f, 0.0f, 0.4f, 0.5f };
            m_Device->Clear(kGfxClearAll, background, 1.0f, 0);
            const float red[4] = { 1.0f, 0.0f, 0.0f, 1.0f };
            // The scissor limits the clear to x 2 to 11 and y 3 to 9, counted from the bottom, so
            // pixel (5, 5) is red. The green block below covers x 40 to 59 and y 50 to 58, so
            // pixel (50, 55) is green.
            m_Device->SetScissorRect(2, 3, 10, 7);
            m_Device->Clear(kGfxClearColor, red, 1.0f, 0);
            const float green[4] = { 0.0f, 1.0f, 0.0f, 0.0f };
            m_Device->SetScissorRect(40, 50, 20, 9);
            m_Device->Clear(kGfxClearColor, green, 1.0f, 0);
            // A scissor left on would restrict later clears of the frame, including the ones a
            // render hook makes.
            m_Device->DisableScissor();
        }

        std::vector<uint8_t> ReadFrame()
        {
            std::vector<uint8_t> frame(kSize * kSize * 4);
            EXPECT_TRUE(m_Device->CaptureScreenshot(0, 0, kSize, kSize, frame.data()));
            return frame;
        }

        // The number of pixels whose RGB differs between the file and the frame (bottom-up).
        static int CountMismatches(const PNGReadBack& file, const std::vector<uint8_t>& frame, int width, int height)
        {
            int mismatches = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    for (int k = 0; k < 3; ++k)
                        mismatches += file.PixelFromBottom(x, y)[k] != frame[(static_cast<size_t>(y) * width + x) * 4 + k];
            return mismatches;
        }

        std::unique_ptr<TempFolder> m_Documents;
    };
}

TEST_F(ScreenshotTest, RequestIsStoredInTheDocumentsFolderWithAClampedFactor)
{
    struct Case
    {
        const char* name;
        int superSize;
        int expected;
    };
    const Case cases[] = {
        { "0", 0, 0 }, { "1", 1, 1 }, { "2", 2, 2 }, { "16", 16, 16 }, { "20 is 16", 20, 16 }, { "-3 is 0", -3, 0 },
    };
    EXPECT_FALSE(IsScreenshotPending());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // No capture runs between the cases, so from the second case on each call replaces a
        // request that is still pending.
        QueueScreenshot("shot.png", c.superSize);
        EXPECT_TRUE(IsScreenshotPending());
        EXPECT_EQ(GetPendingScreenshotPath(), m_Documents->Path() + "/shot.png");
        EXPECT_EQ(GetPendingScreenshotSuperSize(), c.expected);
    }
    // Capturing drops the request, and a second capture without one does nothing.
    DrawPicture();
    QueueScreenshot("shot.png", 0);
    CaptureScreenshotToFile();
    EXPECT_FALSE(IsScreenshotPending());
    WaitForScreenshotWriter();
    // The deletion has to succeed, which proves that the first capture wrote the file. Only then
    // does its absence after the second capture show that nothing was written again.
    ASSERT_TRUE(DeletePathRecursive(*m_Documents / "shot.png"));
    CaptureScreenshotToFile();
    WaitForScreenshotWriter();
    EXPECT_FALSE(FileExists(*m_Documents / "shot.png"));
}

TEST_F(ScreenshotTest, WrittenFileIsTheFrameAtScreenSizeWithoutAlpha)
{
    DrawPicture();
    // The reference is read straight from the device before any capture, so the file is compared
    // with pixels that did not pass through the PNG writer.
    const std::vector<uint8_t> frame = ReadFrame();
    // Factors 0 and 1 are stored as different values but must both give one plain capture at
    // screen size.
    for (int superSize : { 0, 1 })
    {
        SCOPED_TRACE(superSize);
        const std::string name = "frame" + std::to_string(superSize) + ".png";
        LogCapture capture;
        QueueScreenshot(name, superSize);
        CaptureScreenshotToFile();
        WaitForScreenshotWriter();
        // The count is read after the wait, so a message logged while the file is being written
        // would also fail the test.
        EXPECT_EQ(capture.Count(), 0u);

        const PNGReadBack file = ReadPNGFile(*m_Documents / name);
        ASSERT_TRUE(file.ok);
        EXPECT_EQ(file.width, kSize);
        EXPECT_EQ(file.height, kSize);
        EXPECT_FALSE(file.hasAlpha);
        EXPECT_EQ(CountMismatches(file, frame, kSize, kSize), 0);
        // The picture is upright: the red block is near the bottom of the frame.
        EXPECT_EQ(file.PixelFromBottom(5, 5)[0], 255);
        EXPECT_EQ(file.PixelFromBottom(50, 55)[1], 255);
    }
}

TEST_F(ScreenshotTest, CaptureReadsTheWindowRectangle)
{
    DrawPicture();
    const std::vector<uint8_t> frame = ReadFrame();
    // The origin is off zero and the sides differ, so a swapped axis or an ignored offset changes
    // the result. The rectangle starts at the corner of the red block, which fills the lowest
    // seven rows of the file.
    GetRenderManager().SetWindowRect(Rectf(2.0f, 3.0f, 10.0f, 20.0f));
    QueueScreenshot("part.png", 0);
    CaptureScreenshotToFile();
    WaitForScreenshotWriter();
    const PNGReadBack file = ReadPNGFile(*m_Documents / "part.png");
    ASSERT_TRUE(file.ok);
    ASSERT_EQ(file.width, 10);
    ASSERT_EQ(file.height, 20);
    int mismatches = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x)
            for (int k = 0; k < 3; ++k)
                mismatches += file.PixelFromBottom(x, y)[k] != frame[(static_cast<size_t>(y + 3) * kSize + x + 2) * 4 + k];
    EXPECT_EQ(mismatches, 0);
}

TEST_F(ScreenshotTest, TwoRequestsInOneFrameWriteOnlyTheSecond)
{
    DrawPicture();
    QueueScreenshot("first.png", 0);
    QueueScreenshot("second.png", 0);
    CaptureScreenshotToFile();
    // The first capture used up the one pending request, so this one must not bring back
    // "first.png".
    CaptureScreenshotToFile();
    WaitForScreenshotWriter();
    EXPECT_FALSE(FileExists(*m_Documents / "first.png"));
    EXPECT_TRUE(ReadPNGFile(*m_Documents / "second.png").ok);
}

TEST_F(ScreenshotTest, FailuresAreLoggedAndDropTheRequest)
{
    struct Case
    {
        const char* name;
        Rectf window;
        std::string fileName;
        const char* message;
    };
    const Case cases[] = {
        { "empty window: nothing to read", Rectf(0, 0, 0, 0), "empty.png", "Failed to capture screen shot" },
        { "unwritable path", Rectf(0, 0, kSize, kSize), "missing folder/shot.png", "Failed to store screen shot" },
    };
    DrawPicture();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GetRenderManager().SetWindowRect(c.window);
        LogCapture capture;
        QueueScreenshot(c.fileName, 0);
        CaptureScreenshotToFile();
        WaitForScreenshotWriter();
        // A failed request must not stay pending, or the next frame would try it again and log the
        // same message.
        EXPECT_FALSE(IsScreenshotPending());
        EXPECT_EQ(capture.CountContaining(c.message), 1u);
        EXPECT_FALSE(FileExists(*m_Documents / c.fileName));
    }
}

namespace
{
    // What the cameras saw while a super-sized capture rendered: each render call clears the
    // frame to a colour of its own and records the projection and the anisotropy limits.
    struct RenderLog
    {
        struct Call
        {
            int cameraID;
            Matrix4x4f projection;
            int anisoMinimum;
            int anisoMaximum;
        };
        GfxDevice* device = nullptr;
        std::vector<Call> calls;
        int clearsOfCamera = 0;   // the camera whose calls clear the frame

        // Neighbouring passes are 13 steps apart, far more than the tolerance of 1 in the pixel
        // check. With four passes the values are 20, 33, 46 and 59; the byte would overflow from
        // pass 19 on.
        static uint8_t ColorOf(size_t pass) { return static_cast<uint8_t>(20 + pass * 13); }

        static void Render(Camera& camera, void* userData)
        {
            RenderLog& log = *static_cast<RenderLog*>(userData);
            Call call { camera.GetInstanceID(), camera.GetProjectionMatrix(), 0, 0 };
            TextureSettings::GetAnisoLimits(call.anisoMinimum, call.anisoMaximum);
            // The call is logged before the early return below, so the orthographic camera is
            // recorded although it does not colour the frame.
            log.calls.push_back(call);
            if (camera.GetInstanceID() != log.clearsOfCamera)
                return;
            // This relies on two cameras per pass with the clearing one first. The list then holds
            // 1, 3, 5 and 7 calls at this point, and halving gives passes 0, 1, 2 and 3.
            const size_t pass = log.calls.size() / 2;
            const float value = ColorOf(pass) / 255.0f;
            const float color[4] = { value, 1.0f - value, 0.25f, 1.0f };
            log.device->Clear(kGfxClearColor, color, 1.0f, 0);
        }
    };
}

TEST_F(ScreenshotTest, SuperSizedCaptureInterleavesOffsetRenderings)
{
    const int kFactor = 2;
    Camera& perspective = NewCamera();
    Camera& orthographic = NewCamera();
    orthographic.SetOrthographic(true);
    // On the 64 x 64 window this viewport is 32 x 16 pixels, so the expected offsets differ from
    // the other camera's and differ between x and y.
    orthographic.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 0.25f));
    // Only the perspective camera's clears colour the frame.
    orthographic.SetClearFlags(Camera::kDontClear);
    RenderManager& renderManager = GetRenderManager();
    renderManager.AddCamera(&perspective);
    renderManager.AddCamera(&orthographic);
    // Both matrices are taken before the capture, since the capture replaces them while it
    // renders.
    const Matrix4x4f perspectiveBase = perspective.GetProjectionMatrix();
    const Matrix4x4f orthographicBase = orthographic.GetProjectionMatrix();
    GUIEventManager::Create();
    // Every delivered event first makes the script side's master event current: counting those
    // calls counts the repaints (nothing is queued here).
    static int s_Deliveries;
    // The counter is static so that a lambda without captures can reach it and still convert to a
    // plain function pointer. It therefore keeps its value when the test is repeated in one
    // process and has to be reset.
    s_Deliveries = 0;
    const GUIScriptCallbacks counting = {[] { ++s_Deliveries; }, nullptr, nullptr, nullptr};
    // The installed callbacks are kept to be put back later, because the counting table is a local
    // that must not stay installed after the test.
    const GUIScriptCallbacks* installed = GetGUIScriptCallbacks();
    SetGUIScriptCallbacks(&counting);
    // The two limits differ from each other and from the 16 expected during the capture, so both
    // the override and the restore can be seen.
    TextureSettings::SetAnisoLimits(2, 9);

    RenderLog log;
    log.device = m_Device.get();
    log.clearsOfCamera = perspective.GetInstanceID();
    SetRenderLoopHookForTests(&RenderLog::Render, &log);
    QueueScreenshot("big.png", kFactor);
    CaptureScreenshotToFile();
    WaitForScreenshotWriter();
    // The hook holds a pointer to the local log, so it is removed as soon as the capture is over.
    SetRenderLoopHookForTests(nullptr, nullptr);
    renderManager.RemoveCamera(&perspective);
    renderManager.RemoveCamera(&orthographic);

    // One pass per tile, row by row; each camera's projection moved by its sub-pixel offset.
    ASSERT_EQ(log.calls.size(), static_cast<size_t>(kFactor * kFactor * 2));
    for (int r = 0; r < kFactor; ++r)
    {
        for (int c = 0; c < kFactor; ++c)
        {
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
            const size_t pass = static_cast<size_t>(r * kFactor + c);
            const RenderLog::Call& p = log.calls[pass * 2];
            const RenderLog::Call& o = log.calls[pass * 2 + 1];
            ASSERT_EQ(p.cameraID, perspective.GetInstanceID());
            ASSERT_EQ(o.cameraID, orthographic.GetInstanceID());
            // With a factor of 2 the offsets are -0.5 for index 0 and 0 for index 1, in pixels.
            // Clip space is 2 units wide, so one pixel of a 64 pixel viewport is 2 / 64 = 1 / 32,
            // and the first column moves element 8 by -0.015625.
            const float offset[2] = { static_cast<float>(c) / kFactor - 0.5f, static_cast<float>(r) / kFactor - 0.5f };
            // Perspective: 64 x 64 pixels, added to elements 8 and 9.
            EXPECT_FLOAT_EQ(p.projection[8], perspectiveBase[8] + offset[0] / 32.0f);
            EXPECT_FLOAT_EQ(p.projection[9], perspectiveBase[9] + offset[1] / 32.0f);
            EXPECT_FLOAT_EQ(p.projection[12], perspectiveBase[12]);
            // Orthographic: 32 x 16 pixels, subtracted from elements 12 and 13.
            EXPECT_FLOAT_EQ(o.projection[12], orthographicBase[12] - offset[0] / 16.0f);
            // Sixteen pixels of height make one pixel 2 / 16 = 1 / 8, so row 0 raises element 13
            // by 0.0625.
            EXPECT_FLOAT_EQ(o.projection[13], orthographicBase[13] - offset[1] / 8.0f);
            EXPECT_FLOAT_EQ(o.projection[8], orthographicBase[8]);
            EXPECT_EQ(p.anisoMinimum, 16);
            EXPECT_EQ(p.anisoMaximum, 16);
        }
    }
    // One repaint is expected per pass, four in all, so that the GUI is part of each tile.
    EXPECT_EQ(s_Deliveries, kFactor * kFactor);
    SetGUIScriptCallbacks(installed);
    GUIEventManager::Cleanup();

    // Everything is put back.
    int anisoMinimum = 0;
    int anisoMaximum = 0;
    TextureSettings::GetAnisoLimits(anisoMinimum, anisoMaximum);
    EXPECT_EQ(anisoMinimum, 2);
    EXPECT_EQ(anisoMaximum, 9);
    // An equal matrix would not be enough: a camera left with an explicit projection would no
    // longer follow changes to its own settings.
    EXPECT_TRUE(perspective.IsImplicitProjection());
    EXPECT_TRUE(orthographic.IsImplicitProjection());
    EXPECT_TRUE(orthographic.GetNormalizedViewportRect() == Rectf(0.0f, 0.0f, 0.5f, 0.25f));
    EXPECT_FLOAT_EQ(perspective.GetProjectionMatrix()[8], perspectiveBase[8]);

    // Result pixel (x * B + c, y * B + r) is pixel (x, y) of the rendering of tile (r, c).
    const PNGReadBack file = ReadPNGFile(*m_Documents / "big.png");
    ASSERT_TRUE(file.ok);
    ASSERT_EQ(file.width, kSize * kFactor);
    ASSERT_EQ(file.height, kSize * kFactor);
    EXPECT_FALSE(file.hasAlpha);
    int mismatches = 0;
    for (int y = 0; y < file.height; ++y)
    {
        for (int x = 0; x < file.width; ++x)
        {
            // Pixel (3, 2) has column 3 % 2 = 1 and row 2 % 2 = 0, so it comes from pass 1 and
            // should have red 33 and green 222.
            const size_t pass = static_cast<size_t>((y % kFactor) * kFactor + x % kFactor);
            const uint8_t expected = RenderLog::ColorOf(pass);
            const uint8_t* pixel = file.PixelFromBottom(x, y);
            // One step of difference is allowed because the colour goes through floats and is
            // rounded to eight bits by the device.
            mismatches += std::abs(pixel[0] - expected) > 1 || std::abs(pixel[1] - (255 - expected)) > 1;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(ScreenshotTest, SuperSizedCaptureSkipsACameraRemovedDuringIt)
{
    Camera& first = NewCamera();
    Camera& second = NewCamera();
    RenderManager& renderManager = GetRenderManager();
    renderManager.AddCamera(&first);
    renderManager.AddCamera(&second);
    struct Remover
    {
        int calls = 0;
        Camera* victim = nullptr;
        static void Render(Camera& camera, void* userData)
        {
            Remover& self = *static_cast<Remover*>(userData);
            ++self.calls;
            // The removal is asked for while another camera renders, and clearing the victim makes
            // sure it is asked for just once.
            if (self.victim != nullptr && &camera != self.victim)
            {
                GetRenderManager().RemoveCamera(self.victim);
                self.victim = nullptr;
            }
        }
    } remover;
    remover.victim = &second;
    SetRenderLoopHookForTests(&Remover::Render, &remover);
    const Matrix4x4f secondBase = second.GetProjectionMatrix();

    QueueScreenshot("removed.png", 3);
    CaptureScreenshotToFile();
    WaitForScreenshotWriter();
    SetRenderLoopHookForTests(nullptr, nullptr);
    renderManager.RemoveCamera(&first);

    // The first pass asked for the second camera's removal while rendering: it still renders in
    // that pass (the render manager applies removals at the end of the step), then eight passes
    // of one camera.
    EXPECT_EQ(remover.calls, 10);
    // The removed camera keeps the offset of the first pass: nothing touches it afterwards.
    EXPECT_FALSE(second.IsImplicitProjection());
    // In pass 0 the column is 0, so the offset is 0 / 3 - 0.5 = -0.5 pixel.
    EXPECT_FLOAT_EQ(second.GetProjectionMatrix()[8], secondBase[8] - 0.5f / 32.0f);
    EXPECT_TRUE(first.IsImplicitProjection());
    const PNGReadBack file = ReadPNGFile(*m_Documents / "removed.png");
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(file.width, kSize * 3);
}

namespace
{
    // What the textures' biases were while the capture rendered.
    struct BiasLog
    {
        const Texture* mipMapped;
        const Texture* plain;
        std::vector<std::pair<float, float>> biases;

        static void Render(Camera&, void* userData)
        {
            BiasLog& log = *static_cast<BiasLog*>(userData);
            // The biases are read live during each render, since by the end of the capture they
            // have been restored.
            log.biases.emplace_back(log.mipMapped->GetMipMapBias(), log.plain->GetMipMapBias());
        }
    };
}

TEST_F(ScreenshotTest, SuperSizedCaptureSharpensMipMappedTexturesAndRestoresThem)
{
    InitializeEngineClassesOnce();
    TextureDouble* mipMapped = NewRegisteredTextureDouble(ClassID(Texture2D));
    TextureDouble* plain = NewRegisteredTextureDouble(ClassID(Texture2D));
    mipMapped->hasMipMap = true;
    mipMapped->GetSettings().m_MipBias = 0.5f;
    plain->GetSettings().m_MipBias = 0.25f;

    Camera& camera = NewCamera();
    RenderManager& renderManager = GetRenderManager();
    renderManager.AddCamera(&camera);
    BiasLog log{ mipMapped, plain, {} };
    SetRenderLoopHookForTests(&BiasLog::Render, &log);
    const int kFactor = 4;
    QueueScreenshot("sharp.png", kFactor);
    // The test does not open the file, so it does not wait for the writer; TearDown does that
    // before the folder goes.
    CaptureScreenshotToFile();
    SetRenderLoopHookForTests(nullptr, nullptr);
    renderManager.RemoveCamera(&camera);

    // Every rendering saw the lowered bias: 1 + log2(4) = 3 below the texture's own; a texture
    // without mip maps keeps its bias.
    ASSERT_EQ(log.biases.size(), size_t(kFactor * kFactor));
    for (const auto& [sharpened, kept] : log.biases)
    {
        EXPECT_FLOAT_EQ(sharpened, 0.5f - 3.0f);
        EXPECT_FLOAT_EQ(kept, 0.25f);
    }
    // Restored afterwards, and the settings applied when lowered and when restored.
    EXPECT_FLOAT_EQ(mipMapped->GetMipMapBias(), 0.5f);
    EXPECT_FLOAT_EQ(plain->GetMipMapBias(), 0.25f);
    EXPECT_EQ(mipMapped->applyCount, 2);
    // The texture without mip maps has its settings applied twice as well, although its bias stays
    // the same.
    EXPECT_EQ(plain->applyCount, 2);

    DeleteObjectWithLabel(mipMapped);
    DeleteObjectWithLabel(plain);
}
