#pragma once
// Camera capture into a pixel buffer a texture can be filled from: frames of one of the device's
// cameras arrive on the serial queue "cameraQueue" and are copied into the owner's buffer
// bottom row first, in rows of (width + 1) pixels of 4 bytes; then the updated flag is raised.
// The owner (on the main thread) reads the flag and the size, reads the buffer and clears the
// flag. Nothing in the player creates one yet.
#include "Platform/AVFoundation/AVCapture.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class DispatchQueue;

class MyAVController : public AVCaptureVideoDataOutputSampleBufferDelegate
{
public:
    MyAVController();
    ~MyAVController() override;

    // Sets up capture from the video device at the index: BGRA frames, late ones discarded, at
    // most fps a second; the session preset whose width is closest to `width` among those the
    // device can use (the first on a tie; the height is not used). False when there is no device
    // at the index: start, pause and stop then do nothing.
    bool InitCapture(int deviceIndex, int width, int height, int fps);
    void Start();
    void Pause();
    // Stops the session and releases it.
    void Stop();
    bool HasSession() const { return m_Session != nullptr; }

    // The destination: at least height × 4 × (width + 1) bytes for the frames that are to be
    // copied (a frame whose rows would not fit is skipped). Null: frames only update the size
    // and the flag. Set while no frame is being copied (before Start or after Pause).
    void SetImageBuffer(uint8_t* buffer, size_t capacity)
    {
        m_ImageBuffer = buffer;
        m_ImageBufferSize = capacity;
    }
    // Published after the frame's copy (read them with acquire: the flag first).
    bool IsUpdated() const { return m_IsUpdated.load(std::memory_order_acquire); }
    void ClearUpdated() { m_IsUpdated.store(false, std::memory_order_release); }
    int GetWidth() const { return m_Width.load(std::memory_order_acquire); }
    int GetHeight() const { return m_Height.load(std::memory_order_acquire); }
    bool IsFrontFacing() const { return m_IsFrontFacing; }
    const char* GetChosenPreset() const { return m_ChosenPreset; }
    // The queue frames arrive on (null before InitCapture).
    const DispatchQueue* GetQueue() const { return m_Queue.get(); }

    // The queue's frame callback.
    void CaptureOutputDidOutputSampleBuffer(CVPixelBuffer& frame) override;

    // The preset the table walk chooses for the width among those `usable` answers true for.
    static const char* ChoosePreset(int width, bool (*usable)(const char* preset, const void* context), const void* context);

private:
    std::unique_ptr<DispatchQueue> m_Queue;
    std::unique_ptr<AVCaptureDeviceInput> m_Input;
    std::unique_ptr<AVCaptureVideoDataOutput> m_Output;
    std::unique_ptr<AVCaptureSession> m_Session;
    uint8_t* m_ImageBuffer = nullptr;
    size_t m_ImageBufferSize = 0;
    std::atomic<bool> m_IsUpdated {false};
    bool m_IsFrontFacing = false;
    std::atomic<int> m_Width {0};
    std::atomic<int> m_Height {0};
    const char* m_ChosenPreset = nullptr;
};
