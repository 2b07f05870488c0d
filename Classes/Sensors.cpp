/*
 * Turns device readings into the axes of the current interface orientation and stores them where
 * the engine reads its input. Accelerometer and location readings are pushed in by callbacks and
 * converted on arrival, while gyroscope and device motion are pulled from the motion manager by
 * UpdateMotionSensors. StartMotionManager must have succeeded for those to carry live data. The
 * conversions for vectors, headings and attitudes are separate functions over the same orientation
 * codes, so a change to one has to be matched in the others.
 */
#include "Classes/Sensors.h"

#include "Classes/InterfaceOrientation.h"
#include "Platform/CoreMotion/CMMotionManager.h"
#include "Platform/UIKit/UIAccelerometer.h"
#include "PlatformDependent/iPhonePlayer/Input/iPhoneInputImpl.h"
#include "PlatformDependent/iPhonePlayer/Input/SensorRecords.h"
#include "Runtime/Misc/PlayerSettings.h"

#include <cmath>
#include <memory>

namespace
{
// While true, readings follow the interface orientation. The three conversions test it separately;
// with false, vectors and attitudes would pass unchanged and headings would only be wrapped.
const bool kCompensateSensors = true;
const float kGyroscopeUpdateInterval = 1.0f / 30.0f;
std::unique_ptr<CMMotionManager> s_MotionManager;
// Remembers a failed start so that later calls do not create and probe a motion manager again;
// ResetMotionSensors allows a new attempt.
bool s_MotionUnavailable = false;
bool s_AccelerometerEventReceived = false;

// Right-hand factors of the attitude per orientation (x, y, z, w).
bool OrientationRotation(int orientation, float rotation[4])
{
    // Half the square root of 2, the sine and cosine of 45 degrees: a quaternion holds half the
    // angle, so this makes a quarter turn about z. Negating all four factors would describe the
    // same rotation.
    const float half = 0.70710677f;
    switch (orientation)
    {
    case 2: rotation[0] = 0; rotation[1] = 0; rotation[2] = 1; rotation[3] = 0; return true;
    case 3: rotation[0] = 0; rotation[1] = 0; rotation[2] = half; rotation[3] = -half; return true;
    case 4: rotation[0] = 0; rotation[1] = 0; rotation[2] = -half; rotation[3] = -half; return true;
    // Portrait and unknown codes need no rotation, and the caller then copies the attitude without
    // reading the factors.
    default: return false;
    }
}

SensorVector Remap(const CMVector& vector)
{
    return RemapToOrientation(SensorVector{static_cast<float>(vector.x), static_cast<float>(vector.y), static_cast<float>(vector.z)},
                              GetCurrentInterfaceOrientation());
}
}

SensorVector RemapToOrientation(SensorVector v, int orientation)
{
    if (!kCompensateSensors)
        return v;
    // Turns about the z axis, which therefore keeps its value. The device vector (1, 0, 0) becomes
    // (-1, 0, 0) for code 2, (0, 1, 0) for code 3 and (0, -1, 0) for code 4.
    switch (orientation)
    {
    case 2: return SensorVector{-v.x, -v.y, v.z};
    case 3: return SensorVector{-v.y, v.x, v.z};
    case 4: return SensorVector{v.y, -v.x, v.z};
    default: return v;
    }
}

float AdjustHeadingForOrientation(float heading, int orientation)
{
    if (kCompensateSensors)
    {
        if (orientation == 2)
            heading -= 180.0f;
        else if (orientation == 3)
            heading -= 270.0f;
        else if (orientation == 4)
            heading -= 90.0f;
    }
    // fmod keeps the sign of its first argument, so 360 is added first. Headings from 0 up need it
    // only once, as the lowest value after the subtraction is -270: heading 10 with code 3 gives
    // -260, then 100.
    return std::fmod(heading + 360.0f, 360.0f);
}

void RotateAttitudeForOrientation(const float q[4], int orientation, float result[4])
{
    float r[4];
    if (!kCompensateSensors || !OrientationRotation(orientation, r))
    {
        for (int i = 0; i < 4; ++i)
            result[i] = q[i];
        return;
    }
    // The result is written while q is still being read, so the two arrays must not overlap. The
    // identity attitude (0, 0, 0, 1) with code 3 yields the factors themselves, (0, 0, 0.7071,
    // -0.7071).
    result[0] = q[3] * r[0] + q[0] * r[3] + q[1] * r[2] - q[2] * r[1];
    result[1] = q[3] * r[1] - q[0] * r[2] + q[1] * r[3] + q[2] * r[0];
    result[2] = q[3] * r[2] + q[0] * r[1] - q[1] * r[0] + q[2] * r[3];
    result[3] = q[3] * r[3] - q[0] * r[0] - q[1] * r[1] - q[2] * r[2];
}

void RegisterAccelerometer(UIAccelerometerDelegate* delegate)
{
    // The old delegate is removed first, so a missing setting or a frequency below 1 leaves the
    // accelerometer without one.
    UIAccelerometerSetDelegate(nullptr);
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    const int frequency = settings != nullptr ? settings->GetAccelerometerFrequency() : 0;
    if (frequency >= 1)
    {
        // The interval is set before the delegate is attached, so events start at the wanted rate;
        // a frequency of 60 gives 1/60 second. The test above also keeps the division away from
        // zero.
        UIAccelerometerSetUpdateInterval(1.0 / frequency);
        UIAccelerometerSetDelegate(delegate);
    }
}

bool AccelerometerEventArrived()
{
    return s_AccelerometerEventReceived;
}

bool AccelerometerHasDelegate()
{
    return UIAccelerometerGetDelegate() != nullptr;
}

void DidAccelerate(double x, double y, double z, double timestamp)
{
    const SensorVector v = RemapToOrientation(SensorVector{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)},
                                              GetCurrentInterfaceOrientation());
    iPhoneInput::DidAccelerate(v.x, v.y, v.z, timestamp);
    // Set once an event has been passed on, and cleared only by ResetMotionSensors.
    s_AccelerometerEventReceived = true;
}

void StartMotionManager()
{
    // Repeated calls do nothing after either outcome, success or failure.
    if (s_MotionManager != nullptr || s_MotionUnavailable)
        return;
    if (CMMotionManagerClassExists())
    {
        std::unique_ptr<CMMotionManager> manager(new CMMotionManager());
        if (manager->IsGyroAvailable())
        {
            manager->StartGyroUpdates();
            manager->StartDeviceMotionUpdates();
            // Acceleration comes through the shared accelerometer, so the manager's own
            // accelerometer updates are kept off.
            manager->StopAccelerometerUpdates();
            manager->SetGyroUpdateInterval(kGyroscopeUpdateInterval);
            manager->SetDeviceMotionUpdateInterval(kGyroscopeUpdateInterval);
            // Ownership moves to the global only after full set-up; on the failure path the local
            // pointer destroys the manager.
            s_MotionManager = std::move(manager);
            return;
        }
        manager->StopGyroUpdates();
        manager->StopDeviceMotionUpdates();
        manager->StopAccelerometerUpdates();
    }
    s_MotionUnavailable = true;
}

void UpdateMotionSensors()
{
    CMVector rotationRate, unbiased, userAcceleration, gravity;
    // The identity rotation stands in until device motion delivers an attitude.
    float attitude[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (s_MotionManager != nullptr)
    {
        // Gyroscope data and device motion are checked separately because either may not have
        // arrived yet.
        if (const CMVector* gyro = s_MotionManager->GetGyroData())
            rotationRate = *gyro;
        if (const CMDeviceMotion* motion = s_MotionManager->GetDeviceMotion())
        {
            attitude[0] = static_cast<float>(motion->attitude.x);
            attitude[1] = static_cast<float>(motion->attitude.y);
            attitude[2] = static_cast<float>(motion->attitude.z);
            attitude[3] = static_cast<float>(motion->attitude.w);
            unbiased = motion->rotationRate;
            userAcceleration = motion->userAcceleration;
            gravity = motion->gravity;
        }
    }
    const SensorVector rate = Remap(rotationRate), rateUnbiased = Remap(unbiased);
    const SensorVector user = Remap(userAcceleration), down = Remap(gravity);
    float rotated[4];
    // The attitude is converted even when it is still the identity, so in landscape the published
    // value is the orientation's rotation and not (0, 0, 0, 1).
    RotateAttitudeForOrientation(attitude, GetCurrentInterfaceOrientation(), rotated);
    SetGyroRotationRate(rate.x, rate.y, rate.z);
    SetGyroRotationRateUnbiased(rateUnbiased.x, rateUnbiased.y, rateUnbiased.z);
    SetGyroUserAcceleration(user.x, user.y, user.z);
    SetGyroGravity(down.x, down.y, down.z);
    SetGyroAttitude(rotated[0], rotated[1], rotated[2], rotated[3]);
}

void ResetMotionSensors()
{
    s_MotionManager.reset();
    s_MotionUnavailable = false;
    s_AccelerometerEventReceived = false;
}

void LocationDidUpdate(double latitude, double longitude, double altitude, double horizontalAccuracy, double verticalAccuracy, double timestampSince1970)
{
    LocationState& state = GetLocationState();
    // An update itself marks the service as running, which also clears an earlier failure.
    state.locationStatus = kLocationServiceRunning;
    state.latitude = latitude;
    state.longitude = static_cast<float>(longitude);
    state.altitude = static_cast<float>(altitude);
    state.horizontalAccuracy = static_cast<float>(horizontalAccuracy);
    state.verticalAccuracy = static_cast<float>(verticalAccuracy);
    state.timestamp = static_cast<float>(timestampSince1970);
}

void LocationDidUpdateHeading(double magneticHeading, double trueHeading, double x, double y, double z, double timestamp)
{
    LocationState& state = GetLocationState();
    state.headingStatus = kLocationServiceRunning;
    // Read once, so the vector and both headings of this update are converted for the same
    // orientation.
    const int orientation = GetCurrentInterfaceOrientation();
    // Despite its name, raw already holds the field vector in the interface's axes.
    const SensorVector raw = RemapToOrientation(SensorVector{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}, orientation);
    state.magneticHeading = AdjustHeadingForOrientation(static_cast<float>(magneticHeading), orientation);
    state.trueHeading = AdjustHeadingForOrientation(static_cast<float>(trueHeading), orientation);
    state.headingX = raw.x;
    state.headingY = raw.y;
    state.headingZ = raw.z;
    state.headingTimestamp = timestamp;
}

bool LocationShouldDisplayHeadingCalibration()
{
    // Declines the system's heading calibration display.
    return false;
}

void LocationDidFail()
{
    LocationState& state = GetLocationState();
    // One failure marks both location and heading as failed; the last readings stay in place, and
    // the next update of either kind sets its own status back to running.
    state.locationStatus = kLocationServiceFailed;
    state.headingStatus = kLocationServiceFailed;
}
