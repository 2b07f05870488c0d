#pragma once
// Stand-in for the touch and sensor input of the platform services, as far as the shell feeds it:
// touch slots updated from the view's touch callbacks and turned once per repaint into the input
// manager's mouse position, movement and button 0 (the first touch is the mouse), acceleration
// events, and the gyroscope and location records the sensors write. The platform-services area
// replaces this file with the full input layer (multi-touch records for scripts, tap counts,
// the keyboard). Main thread only.
#include "Platform/UIKit/UIView.h"
#include "Runtime/Math/Vector3.h"

#include <vector>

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
