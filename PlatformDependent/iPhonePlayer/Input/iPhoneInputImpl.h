#pragma once
// The touch input of the device: sixteen touch slots fed by the drawing view's touch callbacks
// between two frames, and a snapshot of them published once per frame (NewInputFrame) to scripts
// (GetTouchCount, GetTouch) and to the emulated mouse (iPhoneMouseEmulation.h), which is what the
// game reads. Also the accelerometer samples of the current input frame and the device
// orientation. Main thread only, no locks.
#include "Platform/UIKit/UIView.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

// The touch record scripts read (32 bytes, the managed Touch): finger ID (the slot number),
// position and movement since the slot was last reported in screen pixels (origin at the bottom
// left), seconds between the touch's events within the input frame, tap count, phase (0 began,
// 1 moved, 2 stationary, 3 ended, 4 cancelled).
struct Touch
{
    int32_t fingerId;
    float position[2];
    float deltaPosition[2];
    float deltaTime;
    int32_t tapCount;
    int32_t phase;
};
static_assert(sizeof(Touch) == 32, "the managed Touch is 32 bytes");

// One accelerometer sample of the input frame: acceleration in g, seconds since the sample before.
struct AccelerationEvent
{
    Vector3f acceleration;
    float deltaTime = 0.0f;
};

namespace iPhoneInput
{
    constexpr int kMaxTouchCount = 16;

    // Counter 1, every slot free (finger ID = slot, phase cancelled), acceleration cleared, the
    // emulated mouse back to its start. Shutdown also stops the orientation notifications.
    void Init();
    void Shutdown();

    // The drawing view's bounds in points, against which touch locations are scaled to screen
    // pixels (the screen manager's size).
    void SetTouchViewSize(float widthPoints, float heightPoints);
    // A point of the view (origin top left, y down) in screen pixels (origin bottom left): x x
    // screen width / view width, screen height - y x screen height / view height (exact for points
    // on pixels); 0 for a view without size.
    void ViewPointToScreen(float x, float y, float& screenX, float& screenY);

    // The view's four callbacks: the touches of the callback and the event's complete set.
    void TouchesBegan(const UITouchSet& touches, const UIEvent& event);
    void TouchesMoved(const UITouchSet& touches, const UIEvent& event);
    void TouchesEnded(const UITouchSet& touches, const UIEvent& event);
    void TouchesCancelled(const UITouchSet& touches, const UIEvent& event);
    // The changed touches into their slots (a seventeenth touch waits for a free slot); a slot's
    // touch missing from the complete set is cancelled ("Stale touch detected!").
    void ProcessTouches(const UITouchSet& touches, const UITouchSet& allTouches);

    // Closes the input frame: touches not updated in it become stationary (or report their
    // pending end), the counter steps on, then the emulated mouse follows the touches. Once per
    // repaint, before the player loop; not while paused.
    void NewInputFrame();
    uint32_t GetInputFrame();

    // The slots reported in the frame the last NewInputFrame closed, in slot order; GetTouch is
    // false for an index outside 0 .. count - 1.
    int GetTouchCount();
    bool GetTouch(int index, Touch& touch);
    // Slots whose touch is still down (neither ended nor cancelled).
    int GetActiveTouchCount();

    // The device's orientation code (the managed DeviceOrientation, UIDeviceGetOrientation);
    // starts the device's orientation notifications when they are off.
    int GetDeviceOrientation();
    void StopDeviceOrientationNotifications();

    // Level loading and the player's resume: nothing to do on this platform.
    inline void LevelLoadHook() {}
    inline void ResumeHook() {}

    // The accelerometer: samples of the current input frame (the first of a new frame clears the
    // last frame's), and the last sample.
    void DidAccelerate(float x, float y, float z, double timestamp);
    void AddAcceleration(const Vector3f& acceleration, double timestamp);
    const std::vector<AccelerationEvent>& GetAccelerationEvents();
    const Vector3f& GetLastAcceleration();
}
