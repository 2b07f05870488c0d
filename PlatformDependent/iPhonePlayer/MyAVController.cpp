/*
 * Copies camera frames, flipped bottom row first, into a buffer the owner supplies. InitCapture
 * builds the device input, serial queue, output and session; Start and Pause only run or halt that
 * session, and Stop takes it apart. Frames come in on the queue through
 * CaptureOutputDidOutputSampleBuffer, which publishes size and flag through atomics. InitCapture
 * forgets the buffer, so SetImageBuffer has to come after it and before Start.
 */
#include "PlatformDependent/iPhonePlayer/MyAVController.h"

#include "Platform/libdispatch/DispatchQueue.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
struct Preset
{
    // The address of the platform's constant, not its value: it is read when a preset is chosen,
    // and ChoosePreset skips a constant that is null.
    const char* const* name;
    int width;
    int height;
};
const Preset kPresets[] = {
    {&AVCaptureSessionPresetLow, 192, 144},
    {&AVCaptureSessionPresetMedium, 480, 360},
    {&AVCaptureSessionPreset640x480, 640, 480},
    {&AVCaptureSessionPreset1280x720, 1280, 720},
};

constexpr size_t kBytesPerPixel = 4;   // texture format 5, 32-bit
} // namespace

MyAVController::MyAVController() = default;

MyAVController::~MyAVController()
{
    // Called explicitly because the members would go in the order session, output, input, queue:
    // frames still queued would then run with the output already gone.
    Stop();
}

const char* MyAVController::ChoosePreset(int width, bool (*usable)(const char* preset, const void* context), const void* context)
{
    const char* chosen = nullptr;
    int chosenDistance = 0;
    for (const Preset& preset : kPresets)
    {
        if (*preset.name == nullptr || !usable(*preset.name, context))
            continue;
        const int distance = std::abs(preset.width - width);
        // For width 400 the distances are 208, 80, 240 and 880, so the medium preset wins. The
        // strict comparison keeps the earlier entry on a tie: 560 is 80 from both 480 and 640 and
        // gives 480.
        if (chosen == nullptr || distance < chosenDistance)
        {
            chosen = *preset.name;
            chosenDistance = distance;
        }
    }
    return chosen;
}

bool MyAVController::InitCapture(int deviceIndex, int width, int, int fps)
{
    Stop();
    m_ImageBuffer = nullptr;
    m_ImageBufferSize = 0;
    m_Width.store(0, std::memory_order_release);
    m_Height.store(0, std::memory_order_release);
    const std::vector<AVCaptureDevice*>& devices = AVCaptureDevicesWithMediaTypeVideo();
    if (deviceIndex < 0 || static_cast<size_t>(deviceIndex) >= devices.size())
        return false;
    AVCaptureDevice& device = *devices[static_cast<size_t>(deviceIndex)];
    m_Input = std::make_unique<AVCaptureDeviceInput>(device);
    m_IsFrontFacing = device.position == AVCaptureDevicePositionFront;

    m_Queue = std::make_unique<DispatchQueue>("cameraQueue");
    m_Output = std::make_unique<AVCaptureVideoDataOutput>();
    m_Output->alwaysDiscardsLateVideoFrames = true;
    m_Output->minFrameDuration = fps > 0 ? 1.0 / fps : 0.0;
    m_Output->pixelFormat = kCVPixelFormatType_32BGRA;
    m_Output->SetSampleBufferDelegate(this, m_Queue.get());

    m_Session = std::make_unique<AVCaptureSession>();
    m_Session->AddInput(m_Input.get());
    m_Session->AddOutput(m_Output.get());
    m_ChosenPreset = ChoosePreset(
        width, [](const char* preset, const void* session) { return static_cast<const AVCaptureSession*>(session)->CanSetSessionPreset(preset); },
        m_Session.get());
    // With no usable preset the session keeps the one it has.
    if (m_ChosenPreset != nullptr)
        m_Session->SetSessionPreset(m_ChosenPreset);
    return true;
}

void MyAVController::Start()
{
    if (m_Session != nullptr)
        m_Session->StartRunning();
}

void MyAVController::Pause()
{
    if (m_Session != nullptr)
        m_Session->StopRunning();
}

void MyAVController::Stop()
{
    if (m_Session != nullptr)
        m_Session->StopRunning();
    // The session was given raw pointers to input and output, so it goes before them. The queue
    // goes next, while the output and this object are still whole for the frames it runs.
    m_Session.reset();
    m_Queue.reset();   // runs what is still queued
    m_Output.reset();
    m_Input.reset();
}

void MyAVController::CaptureOutputDidOutputSampleBuffer(CVPixelBuffer& frame)
{
    // Only the format asked for: anything else would be read as BGRA rows it does not have.
    if (frame.pixelFormat != kCVPixelFormatType_32BGRA || frame.width <= 0 || frame.height <= 0)
        return;
    const size_t width = static_cast<size_t>(frame.width), height = static_cast<size_t>(frame.height);
    const size_t sourceRow = frame.bytesPerRow, rowBytes = width * kBytesPerPixel;
    // The last row needs its pixels but not its padding: 100 × 2 pixels with 448 bytes a row need
    // 448 + 400 = 848 bytes.
    if (sourceRow < rowBytes || frame.bytes.size() < sourceRow * (height - 1) + rowBytes)
        return;
    frame.LockBaseAddress();
    if (m_ImageBuffer != nullptr)
    {
        // Rows of (width + 1) pixels, the last source row first, each as many bytes as a source
        // row holds (at most a destination row); a frame whose rows do not fit the owner's
        // buffer is not copied.
        const size_t destinationRow = (width + 1) * kBytesPerPixel;
        // A 480 × 360 frame needs 481 × 4 × 360 = 692640 bytes. A frame refused here leaves the
        // published size and the flag as they were.
        if (destinationRow * height > m_ImageBufferSize)
        {
            frame.UnlockBaseAddress();
            return;
        }
        const size_t copied = std::min(sourceRow, destinationRow);
        const size_t available = frame.bytes.size();
        uint8_t* destination = m_ImageBuffer;
        // Counts from height - 1 down to 0 while the destination moves forward, which does the
        // flip. The limit by the bytes left matters for a last row without padding.
        for (size_t row = height; row-- > 0; destination += destinationRow)
            std::memcpy(destination, frame.GetBaseAddress() + row * sourceRow, std::min(copied, available - row * sourceRow));
    }
    m_Width.store(frame.width, std::memory_order_release);
    m_Height.store(frame.height, std::memory_order_release);
    // Raised last: a reader that sees the flag with acquire also sees the pixels and both sizes
    // stored before it.
    m_IsUpdated.store(true, std::memory_order_release);
    frame.UnlockBaseAddress();
}
