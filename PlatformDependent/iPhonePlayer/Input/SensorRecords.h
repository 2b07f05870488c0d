#pragma once
// What the motion and location sensors of the shell (Classes/Sensors.h) write for scripts: the
// gyroscope's readings and the last location and heading with their services' states. Main
// thread only.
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
