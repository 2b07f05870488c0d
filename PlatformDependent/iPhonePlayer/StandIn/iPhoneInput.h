#pragma once
// Stand-in for the touch and sensor input of the platform services, as far as the shell feeds it:
// touch slots updated from the view's touch callbacks and turned once per repaint into the input
// manager's mouse position, movement and button 0 (the first touch is the mouse), acceleration
// events, and the gyroscope and location records the sensors write. The platform-services area
// replaces this file with the full input layer (multi-touch records for scripts, tap counts,
// the keyboard). Main thread only.
#include "Platform/UIKit/UIView.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

// The touch record scripts read (32 bytes, the managed Touch): finger ID, position and
// movement since the previous input frame in screen pixels (origin at the bottom left), time
// since the previous change, tap count, phase (0 began, 1 moved, 2 stationary, 3 ended,
// 4 cancelled).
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

struct AccelerationEvent
{
    Vector3f acceleration;
    double timestamp = 0.0;
};

namespace iPhoneInput
{
    // Resets the touch slots and the acceleration events; shutdown also stops the device's
    // orientation notifications.
    void Init();
    void Shutdown();

    // The view's size in points, against which touch locations are scaled to screen pixels.
    void SetTouchViewSize(float widthPoints, float heightPoints);

    // The view's four callbacks: the touches of the callback and the event's complete set.
    void TouchesBegan(const UITouchSet& touches, const UIEvent& event);
    void TouchesMoved(const UITouchSet& touches, const UIEvent& event);
    void TouchesEnded(const UITouchSet& touches, const UIEvent& event);
    void TouchesCancelled(const UITouchSet& touches, const UIEvent& event);
    void ProcessTouches(const UITouchSet& touches, const UITouchSet& allTouches);

    // The touches now on the screen (ended ones are gone).
    const std::vector<UITouch>& GetTouches();

    // Scripts' view of the touches: how many are on the screen (at most kMaxTouchCount) and the
    // record of the index-th one, in the order they began; false when there is no such touch.
    // Here a touch leaves its slot as soon as it ends, and its movement is the one of its last
    // callback; the full input layer keeps ended touches for a frame and counts per frame.
    constexpr int kMaxTouchCount = 16;
    int GetTouchCount();
    bool GetTouch(int index, Touch& touch);

    // The device orientation (the managed DeviceOrientation); starts the device's orientation
    // notifications when they are off. The device never turns here: always portrait (1).
    int GetDeviceOrientation();

    // Once per repaint: the first touch becomes the mouse (position in screen pixels, origin at
    // the bottom left; movement since the last repaint; button 0 held while it touches).
    void UpdateMouseEmulation();

    void DidAccelerate(float x, float y, float z, double timestamp);
    void AddAcceleration(const Vector3f& acceleration, double timestamp);
    const std::vector<AccelerationEvent>& GetAccelerationEvents();
}

// What the sensors write for scripts.
struct GyroscopeState
{
    float rotationRate[3] = {0, 0, 0};
    float rotationRateUnbiased[3] = {0, 0, 0};
    float userAcceleration[3] = {0, 0, 0};
    float gravity[3] = {0, 0, 0};
    float attitude[4] = {0, 0, 0, 1};
};
const GyroscopeState& GetGyroscopeState();
void SetGyroRotationRate(float x, float y, float z);
void SetGyroRotationRateUnbiased(float x, float y, float z);
void SetGyroUserAcceleration(float x, float y, float z);
void SetGyroGravity(float x, float y, float z);
void SetGyroAttitude(float x, float y, float z, float w);

enum LocationServiceStatus
{
    kLocationServiceStopped = 0,
    kLocationServiceRunning = 2,
    kLocationServiceFailed = 3,
};

struct LocationState
{
    double latitude = 0.0;
    float longitude = 0.0f, altitude = 0.0f, horizontalAccuracy = 0.0f, verticalAccuracy = 0.0f, timestamp = 0.0f;
    float magneticHeading = 0.0f, trueHeading = 0.0f, headingX = 0.0f, headingY = 0.0f, headingZ = 0.0f;
    double headingTimestamp = 0.0;
    int locationStatus = kLocationServiceStopped;
    int headingStatus = kLocationServiceStopped;
};
LocationState& GetLocationState();
