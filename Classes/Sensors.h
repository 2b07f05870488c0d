#pragma once
// The motion sensors: the accelerometer through the shared accelerometer with the delegate, the
// gyroscope and device motion through a motion manager looked up by name, location and heading
// through a location delegate. Every reading is turned from device coordinates into those of the
// current interface orientation (sensor compensation is always on). Main thread only.
class UIAccelerometerDelegate;

struct SensorVector
{
    float x, y, z;
};

// Device (x, y, z) into the coordinates of interface orientation code.
SensorVector RemapToOrientation(SensorVector device, int orientation);
// A heading in degrees for the orientation, brought into [0, 360).
float AdjustHeadingForOrientation(float heading, int orientation);
// The attitude (x, y, z, w) times the orientation's rotation (Hamilton product, attitude first).
void RotateAttitudeForOrientation(const float attitude[4], int orientation, float result[4]);

// The shared accelerometer's delegate is the given one when the player settings' accelerometer
// frequency is 1 or more (interval 1 / frequency); otherwise no delegate.
void RegisterAccelerometer(UIAccelerometerDelegate* delegate);
// Whether an accelerometer event ever arrived, and whether the shared accelerometer still has a
// delegate (the frame driver's watchdog).
bool AccelerometerEventArrived();
bool AccelerometerHasDelegate();
// accelerometer:didAccelerate: after the delegate received it.
void DidAccelerate(double x, double y, double z, double timestamp);

void StartMotionManager();
void UpdateMotionSensors();
// Drops the motion manager and the flags (tests and termination).
void ResetMotionSensors();

// The location delegate's callbacks.
void LocationDidUpdate(double latitude, double longitude, double altitude, double horizontalAccuracy, double verticalAccuracy, double timestampSince1970);
void LocationDidUpdateHeading(double magneticHeading, double trueHeading, double x, double y, double z, double timestamp);
bool LocationShouldDisplayHeadingCalibration();
void LocationDidFail();
