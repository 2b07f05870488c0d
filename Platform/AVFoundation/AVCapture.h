#pragma once
// Stand-in for AVFoundation's video capture, as the camera capture uses it: capture devices with
// their position, an input for a device, a session with its preset, and a video data output
// that hands each frame, as a pixel buffer, to its delegate on the output's serial queue.
//
// This system has no camera: the device list is empty unless a test adds a device
// (AVCaptureAddDevice), which then emits the frames the test gives it while a running session
// uses it. Main thread for everything but the delegate calls, which run on the output's queue.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class DispatchQueue;

// Pixel formats of a pixel buffer.
constexpr uint32_t kCVPixelFormatType_32BGRA = 0x42475241;   // 'BGRA'
constexpr uint32_t kCVPixelFormatType_24RGB = 0x00000018;

// A frame's pixels: rows of bytesPerRow bytes (at least width × 4 for BGRA), locked while read.
struct CVPixelBuffer
{
    uint32_t pixelFormat = kCVPixelFormatType_32BGRA;
    int width = 0;
    int height = 0;
    size_t bytesPerRow = 0;
    std::vector<uint8_t> bytes;

    void LockBaseAddress() { m_Lock.lock(); }
    void UnlockBaseAddress() { m_Lock.unlock(); }
    const uint8_t* GetBaseAddress() const { return bytes.data(); }

private:
    std::mutex m_Lock;
};

// Session presets, by name; a device supports a set of them.
extern const char* const AVCaptureSessionPresetLow;
extern const char* const AVCaptureSessionPresetMedium;
extern const char* const AVCaptureSessionPreset640x480;
extern const char* const AVCaptureSessionPreset1280x720;

enum AVCaptureDevicePosition
{
    AVCaptureDevicePositionUnspecified = 0,
    AVCaptureDevicePositionBack = 1,
    AVCaptureDevicePositionFront = 2,
};

class AVCaptureSession;

class AVCaptureDevice
{
public:
    AVCaptureDevice(AVCaptureDevicePosition position, std::vector<std::string> presets)
        : position(position), supportedPresets(std::move(presets))
    {
    }
    const AVCaptureDevicePosition position;
    const std::vector<std::string> supportedPresets;

    bool SupportsPreset(const char* preset) const;
    // A frame from the device: delivered to the output of every running session that uses the
    // device (on that output's queue). Any thread.
    void EmitFrame(std::shared_ptr<CVPixelBuffer> frame);

private:
    friend class AVCaptureSession;
    std::mutex m_Mutex;
    std::vector<AVCaptureSession*> m_Sessions;   // running sessions using this device
};

// The video devices, in order (devicesWithMediaType: video). Empty on this system.
const std::vector<AVCaptureDevice*>& AVCaptureDevicesWithMediaTypeVideo();
// Tests: adds a device at the end of the list (owned by the list) and removes them all.
AVCaptureDevice* AVCaptureAddDevice(AVCaptureDevicePosition position, std::vector<std::string> presets);
void AVCaptureRemoveAllDevices();

struct AVCaptureDeviceInput
{
    explicit AVCaptureDeviceInput(AVCaptureDevice& device) : device(device) {}
    AVCaptureDevice& device;
};

class AVCaptureVideoDataOutputSampleBufferDelegate
{
public:
    virtual ~AVCaptureVideoDataOutputSampleBufferDelegate() = default;
    virtual void CaptureOutputDidOutputSampleBuffer(CVPixelBuffer& frame) = 0;
};

struct AVCaptureVideoDataOutput
{
    bool alwaysDiscardsLateVideoFrames = false;
    double minFrameDuration = 0.0;   // seconds
    uint32_t pixelFormat = kCVPixelFormatType_32BGRA;
    // The delegate and the serial queue its calls run on (both borrowed).
    void SetSampleBufferDelegate(AVCaptureVideoDataOutputSampleBufferDelegate* delegate, DispatchQueue* queue);
    AVCaptureVideoDataOutputSampleBufferDelegate* delegate = nullptr;
    DispatchQueue* queue = nullptr;
};

class AVCaptureSession
{
public:
    AVCaptureSession() = default;
    // Stops running first.
    ~AVCaptureSession();
    AVCaptureSession(const AVCaptureSession&) = delete;
    AVCaptureSession& operator=(const AVCaptureSession&) = delete;

    // Borrowed; they must outlive the session.
    void AddInput(AVCaptureDeviceInput* input) { m_Input = input; }
    void AddOutput(AVCaptureVideoDataOutput* output) { m_Output = output; }
    // A preset is usable when the input's device supports it (none without an input).
    bool CanSetSessionPreset(const char* preset) const;
    void SetSessionPreset(const char* preset) { m_Preset = preset != nullptr ? preset : ""; }
    const std::string& GetSessionPreset() const { return m_Preset; }

    void StartRunning();
    void StopRunning();
    bool IsRunning() const { return m_Running; }

private:
    friend class AVCaptureDevice;
    void Deliver(std::shared_ptr<CVPixelBuffer> frame);

    AVCaptureDeviceInput* m_Input = nullptr;
    AVCaptureVideoDataOutput* m_Output = nullptr;
    std::string m_Preset;
    bool m_Running = false;
};
