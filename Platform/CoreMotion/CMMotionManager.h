#pragma once
// Stand-in for CoreMotion's motion manager as the shell uses it: whether the device has a
// gyroscope, starting and stopping gyroscope, device-motion and accelerometer updates with their
// intervals, and the latest gyroscope data and device motion. The readings are fed by tests (or
// any code standing for the hardware) through CMMotionFeed*; whether the class exists and whether
// the device has a gyroscope are settings of the stand-in (both yes by default). Main thread only.

struct CMVector
{
    double x = 0.0, y = 0.0, z = 0.0;
};

struct CMQuaternion
{
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
};

struct CMDeviceMotion
{
    CMQuaternion attitude;
    CMVector rotationRate;       // unbiased
    CMVector userAcceleration;
    CMVector gravity;
};

class CMMotionManager
{
public:
    CMMotionManager();
    ~CMMotionManager();
    CMMotionManager(const CMMotionManager&) = delete;
    CMMotionManager& operator=(const CMMotionManager&) = delete;

    bool IsGyroAvailable() const;
    void StartGyroUpdates() { m_GyroActive = true; }
    void StopGyroUpdates() { m_GyroActive = false; }
    void StartDeviceMotionUpdates() { m_DeviceMotionActive = true; }
    void StopDeviceMotionUpdates() { m_DeviceMotionActive = false; }
    void StopAccelerometerUpdates() { m_AccelerometerActive = false; }
    bool IsGyroActive() const { return m_GyroActive; }
    bool IsDeviceMotionActive() const { return m_DeviceMotionActive; }
    bool IsAccelerometerActive() const { return m_AccelerometerActive; }
    void SetGyroUpdateInterval(double seconds) { m_GyroInterval = seconds; }
    void SetDeviceMotionUpdateInterval(double seconds) { m_DeviceMotionInterval = seconds; }
    double GetGyroUpdateInterval() const { return m_GyroInterval; }
    double GetDeviceMotionUpdateInterval() const { return m_DeviceMotionInterval; }

    // The latest readings; null before the first one arrived (or while updates are stopped).
    const CMVector* GetGyroData() const;
    const CMDeviceMotion* GetDeviceMotion() const;

private:
    bool m_GyroActive = false;
    bool m_DeviceMotionActive = false;
    bool m_AccelerometerActive = true;
    double m_GyroInterval = 0.0;
    double m_DeviceMotionInterval = 0.0;
};

// The runtime's class lookup for "CMMotionManager" (false where CoreMotion is absent).
bool CMMotionManagerClassExists();
// How many motion managers exist now (tests check that one without gyroscope was released).
int CMMotionManagerInstanceCount();

// Settings and readings of the stand-in's device.
void CMMotionSetClassExists(bool exists);
void CMMotionSetGyroAvailable(bool available);
void CMMotionFeedGyroData(const CMVector& rotationRate);
void CMMotionFeedDeviceMotion(const CMDeviceMotion& motion);
// Back to the defaults, no readings (tests).
void CMMotionResetSettings();
