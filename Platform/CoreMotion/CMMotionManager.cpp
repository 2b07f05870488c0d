/*
 * Models one motion device as a single process-wide record that every manager reads. Feeding
 * stores a reading and marks it present; a manager hands it out only while its own matching
 * updates are active.
 */
#include "Platform/CoreMotion/CMMotionManager.h"

namespace
{
struct MotionDevice
{
    bool classExists = true;
    bool gyroAvailable = true;
    bool hasGyroData = false;
    CMVector gyroData;
    bool hasDeviceMotion = false;
    CMDeviceMotion deviceMotion;
    int instances = 0;
};
MotionDevice s_Motion;
}

CMMotionManager::CMMotionManager() { ++s_Motion.instances; }
CMMotionManager::~CMMotionManager() { --s_Motion.instances; }

bool CMMotionManager::IsGyroAvailable() const { return s_Motion.gyroAvailable; }

const CMVector* CMMotionManager::GetGyroData() const
{
    // Points into the shared record, so a later feed changes the values behind a pointer already
    // handed out.
    return m_GyroActive && s_Motion.hasGyroData ? &s_Motion.gyroData : nullptr;
}

const CMDeviceMotion* CMMotionManager::GetDeviceMotion() const
{
    return m_DeviceMotionActive && s_Motion.hasDeviceMotion ? &s_Motion.deviceMotion : nullptr;
}

bool CMMotionManagerClassExists() { return s_Motion.classExists; }
int CMMotionManagerInstanceCount() { return s_Motion.instances; }
void CMMotionSetClassExists(bool exists) { s_Motion.classExists = exists; }
void CMMotionSetGyroAvailable(bool available) { s_Motion.gyroAvailable = available; }

void CMMotionFeedGyroData(const CMVector& rotationRate)
{
    s_Motion.gyroData = rotationRate;
    s_Motion.hasGyroData = true;
}

void CMMotionFeedDeviceMotion(const CMDeviceMotion& motion)
{
    s_Motion.deviceMotion = motion;
    s_Motion.hasDeviceMotion = true;
}

void CMMotionResetSettings()
{
    // The count survives the reset because living managers still decrement it in their
    // destructors; zeroing it would drive it negative.
    const int instances = s_Motion.instances;
    s_Motion = MotionDevice();
    s_Motion.instances = instances;
}
