#include "PlatformDependent/iPhonePlayer/Input/iPhoneInputImpl.h"

#include "Platform/UIKit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/Input/iPhoneMouseEmulation.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>

namespace
{
enum
{
    kPhaseBegan = 0,
    kPhaseMoved = 1,
    kPhaseStationary = 2,
    kPhaseEnded = 3,
    kPhaseCancelled = 4,
};

bool IsFinished(int phase)
{
    return phase == kPhaseEnded || phase == kPhaseCancelled;
}

// One slot. The first member is what scripts read; the rest is the slot's bookkeeping.
struct TouchRecord
{
    Touch touch;
    bool taken = false;        // the slot holds a touch (the touch object is not null)
    int touchId = 0;           // the system touch that owns the slot, while taken
    uint32_t inputFrame = 0;   // the counter when the slot was last written
    float lastEventTime = 0.0f;
    int pendingEndPhase = 0;   // 3 or 4: the touch ended within the input frame it began in
};

TouchRecord s_Slots[iPhoneInput::kMaxTouchCount];
uint32_t s_InputFrame = 1;
float s_ViewWidth = 0.0f, s_ViewHeight = 0.0f;

std::vector<AccelerationEvent> s_AccelerationEvents;
Vector3f s_LastAcceleration(0.0f, 0.0f, 0.0f);
double s_LastAccelerationTime = 0.0;
uint32_t s_AccelerationFrame = 0;

void ResetSlots()
{
    for (int i = 0; i < iPhoneInput::kMaxTouchCount; ++i)
    {
        s_Slots[i] = TouchRecord();
        s_Slots[i].touch = Touch {};
        s_Slots[i].touch.fingerId = i;
        s_Slots[i].touch.phase = kPhaseCancelled;
    }
    s_AccelerationEvents.clear();
    s_LastAcceleration = Vector3f(0.0f, 0.0f, 0.0f);
    s_LastAccelerationTime = 0.0;
    s_AccelerationFrame = 0;
}

bool IsReported(const TouchRecord& slot)
{
    return slot.taken && slot.inputFrame + 1 == s_InputFrame;
}

int PhaseOf(const UITouch& touch)
{
    const int phase = static_cast<int>(touch.phase);
    // A phase the system does not have counts as cancelled.
    return phase >= kPhaseBegan && phase <= kPhaseCancelled ? phase : kPhaseCancelled;
}

// The slot of the touch: the first one it owns that is not finished (a slot whose touch ended in
// this input frame, or is still to report its end, belongs to that touch's past).
TouchRecord* FindSlot(int touchId)
{
    for (TouchRecord& slot : s_Slots)
    {
        if (!slot.taken || slot.touchId != touchId)
            continue;
        if (IsFinished(slot.pendingEndPhase))
            continue;
        if (slot.inputFrame == s_InputFrame && IsFinished(slot.touch.phase))
            continue;
        return &slot;
    }
    return nullptr;
}

TouchRecord* TakeFreeSlot(int touchId)
{
    for (TouchRecord& slot : s_Slots)
    {
        if (slot.taken)
            continue;
        slot.taken = true;
        slot.touchId = touchId;
        return &slot;
    }
    return nullptr;
}

void UpdateSlot(TouchRecord& slot, const UITouch& touch)
{
    const int phase = PhaseOf(touch);
    // The event's time stays a double until it is stored: after hours of uptime a float holds
    // the seconds only to a few milliseconds, which would swallow a frame's delta time.
    const double timestamp = touch.timestamp;
    bool reset = false;
    if (phase == kPhaseBegan)
    {
        slot.lastEventTime = static_cast<float>(timestamp);
        reset = true;
    }
    else if (slot.inputFrame < s_InputFrame)
        reset = true;
    else if (IsFinished(phase))
    {
        if (slot.touch.phase == kPhaseBegan)
            slot.pendingEndPhase = phase;
        else
            slot.touch.phase = phase;
    }
    else if (phase == kPhaseMoved && slot.touch.phase == kPhaseStationary)
        slot.touch.phase = kPhaseMoved;
    if (reset)
    {
        slot.touch.tapCount = 0;
        slot.touch.deltaPosition[0] = slot.touch.deltaPosition[1] = 0.0f;
        slot.touch.deltaTime = 0.0f;
        slot.touch.phase = phase;
        slot.pendingEndPhase = 0;
    }
    float x = 0.0f, y = 0.0f, previousX = 0.0f, previousY = 0.0f;
    iPhoneInput::ViewPointToScreen(touch.x, touch.y, x, y);
    iPhoneInput::ViewPointToScreen(touch.previousX, touch.previousY, previousX, previousY);
    slot.touch.position[0] = x;
    slot.touch.position[1] = y;
    slot.touch.deltaPosition[0] += x - previousX;
    slot.touch.deltaPosition[1] += y - previousY;
    slot.touch.tapCount = touch.tapCount;
    // Timestamps that go backwards (or are no number) add nothing; the time stays >= 0.
    slot.touch.deltaTime += static_cast<float>(std::max(0.0, timestamp - static_cast<double>(slot.lastEventTime)));
    slot.inputFrame = s_InputFrame;
    slot.touch.deltaTime = std::max(0.0f, slot.touch.deltaTime);
    slot.lastEventTime = static_cast<float>(std::max(0.0, timestamp));
}

bool Contains(const UITouchSet& touches, int touchId)
{
    return std::any_of(touches.begin(), touches.end(), [&](const UITouch& touch) { return touch.id == touchId; });
}
}

void iPhoneInput::Init()
{
    s_InputFrame = 1;
    ResetSlots();
    ResetMouseEmulation();
}

void iPhoneInput::Shutdown()
{
    ResetSlots();
    StopDeviceOrientationNotifications();
}

void iPhoneInput::SetTouchViewSize(float widthPoints, float heightPoints)
{
    s_ViewWidth = widthPoints;
    s_ViewHeight = heightPoints;
}

void iPhoneInput::ViewPointToScreen(float x, float y, float& screenX, float& screenY)
{
    const ScreenManager* screen = GetScreenManager();
    const float width = screen != nullptr ? static_cast<float>(screen->GetWidth()) : 0.0f;
    const float height = screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
    // Multiplied before divided, so a point that lies on a pixel gives that pixel exactly (a
    // landscape view of 480 points: 260 / 480 * 960 is 519.99994, which truncates to 519).
    screenX = s_ViewWidth > 0.0f ? x * width / s_ViewWidth : 0.0f;
    screenY = s_ViewHeight > 0.0f ? height - y * height / s_ViewHeight : 0.0f;
}

void iPhoneInput::TouchesBegan(const UITouchSet& touches, const UIEvent& event) { ProcessTouches(touches, event.allTouches); }
void iPhoneInput::TouchesMoved(const UITouchSet& touches, const UIEvent& event) { ProcessTouches(touches, event.allTouches); }
void iPhoneInput::TouchesEnded(const UITouchSet& touches, const UIEvent& event) { ProcessTouches(touches, event.allTouches); }
void iPhoneInput::TouchesCancelled(const UITouchSet& touches, const UIEvent& event) { ProcessTouches(touches, event.allTouches); }

void iPhoneInput::ProcessTouches(const UITouchSet& touches, const UITouchSet& allTouches)
{
    // Slots whose end was reported in an earlier input frame go free.
    for (TouchRecord& slot : s_Slots)
        if (slot.taken && slot.inputFrame < s_InputFrame && IsFinished(slot.touch.phase))
            slot.taken = false;

    for (const UITouch& touch : touches)
    {
        TouchRecord* slot = FindSlot(touch.id);
        if (slot == nullptr)
            slot = TakeFreeSlot(touch.id);
        // Every slot is taken: the touch waits until one frees up.
        if (slot == nullptr)
            continue;
        UpdateSlot(*slot, touch);
    }

    // A touch the system no longer lists without having ended it is cancelled.
    for (TouchRecord& slot : s_Slots)
    {
        if (!slot.taken || IsFinished(slot.touch.phase) || IsFinished(slot.pendingEndPhase))
            continue;
        if (Contains(allTouches, slot.touchId))
            continue;
        slot.touch.phase = kPhaseCancelled;
        ErrorString("Stale touch detected!");
    }
}

void iPhoneInput::NewInputFrame()
{
    const uint32_t counter = s_InputFrame;
    for (TouchRecord& slot : s_Slots)
    {
        if (slot.inputFrame >= counter || !slot.taken || IsFinished(slot.touch.phase) || !IsFinished(slot.pendingEndPhase))
            continue;
        slot.touch.phase = slot.pendingEndPhase;
        slot.pendingEndPhase = 0;
        slot.touch.deltaPosition[0] = slot.touch.deltaPosition[1] = 0.0f;
        slot.inputFrame = counter;
    }
    for (TouchRecord& slot : s_Slots)
    {
        if (slot.inputFrame >= counter || !slot.taken || IsFinished(slot.touch.phase))
            continue;
        slot.touch.phase = kPhaseStationary;
        slot.touch.deltaPosition[0] = slot.touch.deltaPosition[1] = 0.0f;
        slot.inputFrame = counter;
    }
    s_InputFrame = counter + 1;
    EmulateMouseFromTouches();
}

uint32_t iPhoneInput::GetInputFrame()
{
    return s_InputFrame;
}

int iPhoneInput::GetTouchCount()
{
    int count = 0;
    for (const TouchRecord& slot : s_Slots)
        count += IsReported(slot) ? 1 : 0;
    return count;
}

bool iPhoneInput::GetTouch(int index, Touch& touch)
{
    if (index < 0)
        return false;
    for (const TouchRecord& slot : s_Slots)
    {
        if (!IsReported(slot))
            continue;
        if (index-- == 0)
        {
            touch = slot.touch;
            return true;
        }
    }
    return false;
}

int iPhoneInput::GetActiveTouchCount()
{
    int count = 0;
    for (const TouchRecord& slot : s_Slots)
        count += slot.taken && !IsFinished(slot.touch.phase) ? 1 : 0;
    return count;
}

int iPhoneInput::GetDeviceOrientation()
{
    if (!UIDeviceIsGeneratingOrientationNotifications())
        UIDeviceBeginGeneratingOrientationNotifications();
    return UIDeviceGetOrientation();
}

void iPhoneInput::StopDeviceOrientationNotifications()
{
    if (UIDeviceIsGeneratingOrientationNotifications())
        UIDeviceEndGeneratingOrientationNotifications();
}

void iPhoneInput::DidAccelerate(float x, float y, float z, double timestamp)
{
    AddAcceleration(Vector3f(x, y, z), timestamp);
}

void iPhoneInput::AddAcceleration(const Vector3f& acceleration, double timestamp)
{
    if (s_AccelerationFrame != s_InputFrame)
    {
        s_AccelerationEvents.clear();
        s_LastAcceleration = Vector3f(0.0f, 0.0f, 0.0f);
    }
    // A frame that never closes (the player paused) keeps the newest samples only.
    const size_t kMaxEventsPerFrame = 256;
    if (s_AccelerationEvents.size() >= kMaxEventsPerFrame)
        s_AccelerationEvents.erase(s_AccelerationEvents.begin());
    AccelerationEvent event;
    event.acceleration = acceleration;
    event.deltaTime = s_LastAccelerationTime > 0.0 ? static_cast<float>(timestamp - s_LastAccelerationTime) : 0.0f;
    s_AccelerationEvents.push_back(event);
    s_LastAcceleration = acceleration;
    s_LastAccelerationTime = timestamp;
    s_AccelerationFrame = s_InputFrame;
}

const std::vector<AccelerationEvent>& iPhoneInput::GetAccelerationEvents()
{
    return s_AccelerationEvents;
}

const Vector3f& iPhoneInput::GetLastAcceleration()
{
    return s_LastAcceleration;
}
