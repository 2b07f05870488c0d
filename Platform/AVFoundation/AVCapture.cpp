/*
 * Passes frames from capture devices to a delegate on a dispatch queue. StartRunning registers a
 * session with its input's device; EmitFrame then hands each frame to the registered sessions,
 * whose Deliver queues the delegate call. The device's mutex guards its session list, and
 * StopRunning takes it to unregister before draining the queue.
 */
#include "Platform/AVFoundation/AVCapture.h"

#include "Platform/libdispatch/DispatchQueue.h"

#include <algorithm>
#include <cstring>

const char* const AVCaptureSessionPresetLow = "AVCaptureSessionPresetLow";
const char* const AVCaptureSessionPresetMedium = "AVCaptureSessionPresetMedium";
const char* const AVCaptureSessionPreset640x480 = "AVCaptureSessionPreset640x480";
const char* const AVCaptureSessionPreset1280x720 = "AVCaptureSessionPreset1280x720";

namespace
{
std::vector<std::unique_ptr<AVCaptureDevice>>& Owned()
{
    static std::vector<std::unique_ptr<AVCaptureDevice>> devices;
    return devices;
}

std::vector<AVCaptureDevice*>& Listed()
{
    static std::vector<AVCaptureDevice*> devices;
    return devices;
}
} // namespace

bool AVCaptureDevice::SupportsPreset(const char* preset) const
{
    // Compares the text of the names, so the caller's pointer need not be one of the preset
    // constants.
    return preset != nullptr && std::find(supportedPresets.begin(), supportedPresets.end(), preset) != supportedPresets.end();
}

void AVCaptureDevice::EmitFrame(std::shared_ptr<CVPixelBuffer> frame)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (AVCaptureSession* session : m_Sessions)
        session->Deliver(frame);
}

const std::vector<AVCaptureDevice*>& AVCaptureDevicesWithMediaTypeVideo()
{
    return Listed();
}

AVCaptureDevice* AVCaptureAddDevice(AVCaptureDevicePosition position, std::vector<std::string> presets)
{
    // The list may grow without invalidating returned pointers, because only the owning pointers
    // move, not the devices.
    Owned().push_back(std::make_unique<AVCaptureDevice>(position, std::move(presets)));
    Listed().push_back(Owned().back().get());
    return Owned().back().get();
}

void AVCaptureRemoveAllDevices()
{
    // The borrowed pointers go first. Sessions must already be stopped, since StopRunning still
    // locks the device.
    Listed().clear();
    Owned().clear();
}

void AVCaptureVideoDataOutput::SetSampleBufferDelegate(AVCaptureVideoDataOutputSampleBufferDelegate* newDelegate, DispatchQueue* newQueue)
{
    delegate = newDelegate;
    queue = newQueue;
}

AVCaptureSession::~AVCaptureSession()
{
    StopRunning();
}

bool AVCaptureSession::CanSetSessionPreset(const char* preset) const
{
    return m_Input != nullptr && m_Input->device.SupportsPreset(preset);
}

void AVCaptureSession::StartRunning()
{
    // A second start must not register the session again, or each frame would be delivered twice.
    if (m_Running || m_Input == nullptr)
        return;
    m_Running = true;
    std::lock_guard<std::mutex> lock(m_Input->device.m_Mutex);
    m_Input->device.m_Sessions.push_back(this);
}

void AVCaptureSession::StopRunning()
{
    if (!m_Running)
        return;
    m_Running = false;
    {
        // The input must be the one used at the start, or the session stays registered with the
        // old device. The lock ends before the drain, so the wait doesn't hold up EmitFrame.
        std::lock_guard<std::mutex> lock(m_Input->device.m_Mutex);
        std::vector<AVCaptureSession*>& sessions = m_Input->device.m_Sessions;
        sessions.erase(std::remove(sessions.begin(), sessions.end(), this), sessions.end());
    }
    // Frames already handed to the queue are delivered before the session reports stopped.
    if (m_Output != nullptr && m_Output->queue != nullptr && DispatchQueue::CurrentLabel() != m_Output->queue->GetLabel())
        m_Output->queue->Drain();
}

void AVCaptureSession::Deliver(std::shared_ptr<CVPixelBuffer> frame)
{
    AVCaptureVideoDataOutput* output = m_Output;
    if (output == nullptr || output->delegate == nullptr || output->queue == nullptr || frame == nullptr)
        return;
    AVCaptureVideoDataOutputSampleBufferDelegate* delegate = output->delegate;
    // The shared pointer keeps the frame alive until the call runs. The delegate is only borrowed
    // and must outlive the queued calls; replacing it doesn't redirect frames already queued.
    output->queue->Async([delegate, frame] { delegate->CaptureOutputDidOutputSampleBuffer(*frame); });
}
