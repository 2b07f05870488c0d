// Camera capture from a test device: the preset choice, frames copied bottom row first into rows
// of (width + 1) pixels on the "cameraQueue" thread, the size and flag without a buffer, frames
// that do not fit or are not BGRA, and a controller without a device.
#include "PlatformDependent/iPhonePlayer/MyAVController.h"

#include "Platform/libdispatch/DispatchQueue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
const std::vector<std::string> kAllPresets = {AVCaptureSessionPresetLow, AVCaptureSessionPresetMedium, AVCaptureSessionPreset640x480,
                                              AVCaptureSessionPreset1280x720};

// A BGRA frame whose pixel (x, y) holds bytes (x, y, row marker, 255); rows padded to rowBytes.
std::shared_ptr<CVPixelBuffer> Frame(int width, int height, size_t rowBytes, uint32_t format = kCVPixelFormatType_32BGRA)
{
    auto frame = std::make_shared<CVPixelBuffer>();
    frame->pixelFormat = format;
    frame->width = width;
    frame->height = height;
    frame->bytesPerRow = rowBytes;
    frame->bytes.assign(rowBytes * size_t(height), 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = &frame->bytes[size_t(y) * rowBytes + size_t(x) * 4];
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = 0x7A;
            p[3] = 255;
        }
    return frame;
}

class MyAVControllerTest : public ::testing::Test
{
protected:
    void TearDown() override { AVCaptureRemoveAllDevices(); }
};

TEST_F(MyAVControllerTest, ThePresetClosestInWidthWinsAndMissingPresetsAreSkipped)
{
    struct Case
    {
        int width;
        std::vector<std::string> presets;
        const char* chosen;
    };
    const Case cases[] = {
        {500, kAllPresets, AVCaptureSessionPresetMedium},
        {1000, kAllPresets, AVCaptureSessionPreset1280x720},   // 280 against 360
        {560, kAllPresets, AVCaptureSessionPresetMedium},       // a tie keeps the earlier
        {100, kAllPresets, AVCaptureSessionPresetLow},
        {1000, {AVCaptureSessionPresetLow, AVCaptureSessionPreset640x480}, AVCaptureSessionPreset640x480},
        {500, {}, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        AVCaptureRemoveAllDevices();
        AVCaptureAddDevice(AVCaptureDevicePositionBack, c.presets);
        MyAVController controller;
        ASSERT_TRUE(controller.InitCapture(0, c.width, 1, 30));
        if (c.chosen == nullptr)
            EXPECT_EQ(controller.GetChosenPreset(), nullptr);
        else
            EXPECT_STREQ(controller.GetChosenPreset(), c.chosen);
        EXPECT_FALSE(controller.IsFrontFacing());
    }
}

TEST_F(MyAVControllerTest, FramesLandBottomRowFirstInRowsOfWidthPlusOnePixels)
{
    AVCaptureDevice* device = AVCaptureAddDevice(AVCaptureDevicePositionFront, kAllPresets);
    MyAVController controller;
    ASSERT_TRUE(controller.InitCapture(0, 640, 480, 30));
    EXPECT_TRUE(controller.IsFrontFacing());
    const int width = 3, height = 2;
    std::vector<uint8_t> buffer(size_t(height) * 4 * (width + 1), 0x11);
    controller.SetImageBuffer(buffer.data(), buffer.size());
    controller.Start();
    device->EmitFrame(Frame(width, height, 16));   // rows padded to 16 bytes
    controller.Pause();   // delivers what was queued

    ASSERT_TRUE(controller.IsUpdated());
    EXPECT_EQ(controller.GetWidth(), width);
    EXPECT_EQ(controller.GetHeight(), height);
    const size_t row = 4 * (width + 1);
    // Destination row 0 is the source's last row (y = 1); each holds the source row's 16 bytes.
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 1);
    EXPECT_EQ(buffer[4 + 0], 1);
    EXPECT_EQ(buffer[row + 1], 0) << "then y = 0";
    EXPECT_EQ(buffer[12], 0xEE) << "the source row's padding";
    controller.ClearUpdated();

    // Without a buffer only the size and the flag change.
    controller.SetImageBuffer(nullptr, 0);
    const std::vector<uint8_t> before = buffer;
    controller.Start();
    device->EmitFrame(Frame(2, 1, 8));
    controller.Pause();
    EXPECT_TRUE(controller.IsUpdated());
    EXPECT_EQ(controller.GetWidth(), 2);
    EXPECT_EQ(controller.GetHeight(), 1);
    EXPECT_EQ(buffer, before);
}

// The controller's frames come on its queue "cameraQueue"; an output's delegate is called on the
// output's queue, never on the emitting thread.
TEST_F(MyAVControllerTest, FramesRunOnTheCameraQueue)
{
    AVCaptureDevice* device = AVCaptureAddDevice(AVCaptureDevicePositionBack, kAllPresets);
    MyAVController controller;
    ASSERT_TRUE(controller.InitCapture(0, 640, 480, 30));
    ASSERT_NE(controller.GetQueue(), nullptr);
    EXPECT_EQ(controller.GetQueue()->GetLabel(), "cameraQueue");

    struct Recorder : AVCaptureVideoDataOutputSampleBufferDelegate
    {
        void CaptureOutputDidOutputSampleBuffer(CVPixelBuffer&) override { labels.push_back(DispatchQueue::CurrentLabel()); }
        std::vector<std::string> labels;   // written on the queue, read after StopRunning
    } recorder;
    DispatchQueue queue("frames");
    AVCaptureDeviceInput input(*device);
    AVCaptureVideoDataOutput output;
    output.SetSampleBufferDelegate(&recorder, &queue);
    AVCaptureSession session;
    session.AddInput(&input);
    session.AddOutput(&output);
    session.StartRunning();
    device->EmitFrame(Frame(1, 1, 4));
    session.StopRunning();
    device->EmitFrame(Frame(1, 1, 4));   // stopped: not delivered
    queue.Drain();
    EXPECT_EQ(recorder.labels, std::vector<std::string> {"frames"});
    EXPECT_EQ(DispatchQueue::CurrentLabel(), "");
}

TEST_F(MyAVControllerTest, FramesThatDoNotFitOrAreNotBgraAreSkipped)
{
    AVCaptureDevice* device = AVCaptureAddDevice(AVCaptureDevicePositionBack, kAllPresets);
    MyAVController controller;
    ASSERT_TRUE(controller.InitCapture(0, 640, 480, 30));
    std::vector<uint8_t> buffer(2 * 4 * (2 + 1) + 8, 0x11);   // a 2 x 2 frame and a guard
    const std::vector<uint8_t> untouched = buffer;
    controller.SetImageBuffer(buffer.data(), buffer.size() - 8);
    controller.Start();
    device->EmitFrame(Frame(4, 4, 16));                             // grew: does not fit
    device->EmitFrame(Frame(2, 2, 8, kCVPixelFormatType_24RGB));   // another format
    auto truncated = Frame(2, 2, 8);
    truncated->bytes.resize(10);                                    // fewer bytes than its rows
    device->EmitFrame(truncated);
    controller.Pause();
    EXPECT_FALSE(controller.IsUpdated());
    EXPECT_EQ(buffer, untouched);

    controller.Start();
    device->EmitFrame(Frame(2, 2, 8));
    controller.Pause();
    EXPECT_TRUE(controller.IsUpdated());
    EXPECT_EQ(std::vector<uint8_t>(buffer.end() - 8, buffer.end()), std::vector<uint8_t>(8, 0x11)) << "nothing past the buffer";
}

TEST_F(MyAVControllerTest, NoDeviceAtTheIndexFailsAndLeavesNothingToStart)
{
    MyAVController controller;
    EXPECT_FALSE(controller.InitCapture(0, 640, 480, 30)) << "this system lists no camera";
    EXPECT_FALSE(controller.HasSession());
    controller.Start();
    controller.Pause();
    controller.Stop();
    AVCaptureAddDevice(AVCaptureDevicePositionBack, kAllPresets);
    EXPECT_FALSE(controller.InitCapture(1, 640, 480, 30));
    EXPECT_FALSE(controller.InitCapture(-1, 640, 480, 30));
    EXPECT_TRUE(controller.InitCapture(0, 640, 480, 30));
    EXPECT_TRUE(controller.HasSession());
}

TEST(DispatchQueueTest, BlocksRunInOrderOnTheQueuesThreadAndAllRunBeforeItGoes)
{
    std::vector<int> order;
    std::string label;
    {
        DispatchQueue queue("worker");
        for (int i = 0; i < 100; ++i)
            queue.Async([&order, i] { order.push_back(i); });
        queue.Async([&label] { label = DispatchQueue::CurrentLabel(); });
    }
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[size_t(i)], i);
    EXPECT_EQ(label, "worker");
}
} // namespace
