/*
 * Keeps the latest gyroscope and location values in two plain records without a lock. Gyroscope
 * values go in through the setters and are read through a const reference, while the location
 * record is handed out for its users to write directly.
 */
#include "PlatformDependent/iPhonePlayer/Input/SensorRecords.h"

namespace
{
// Before the first reading the attitude is (0, 0, 0, 1), the identity rotation.
GyroscopeState s_Gyroscope;
LocationState s_Location;
}

const GyroscopeState& GetGyroscopeState() { return s_Gyroscope; }

namespace
{
void Store3(float* to, float x, float y, float z)
{
    to[0] = x;
    to[1] = y;
    to[2] = z;
}
}

void SetGyroRotationRate(float x, float y, float z) { Store3(s_Gyroscope.rotationRate, x, y, z); }
void SetGyroRotationRateUnbiased(float x, float y, float z) { Store3(s_Gyroscope.rotationRateUnbiased, x, y, z); }
void SetGyroUserAcceleration(float x, float y, float z) { Store3(s_Gyroscope.userAcceleration, x, y, z); }
void SetGyroGravity(float x, float y, float z) { Store3(s_Gyroscope.gravity, x, y, z); }

void SetGyroAttitude(float x, float y, float z, float w)
{
    s_Gyroscope.attitude[0] = x;
    s_Gyroscope.attitude[1] = y;
    s_Gyroscope.attitude[2] = z;
    s_Gyroscope.attitude[3] = w;
}

LocationState& GetLocationState()
{
    return s_Location;
}
