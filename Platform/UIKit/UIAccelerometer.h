#pragma once
// Stand-in for the shared accelerometer: a delegate and an update interval. Readings come from
// tests (or any code standing for the hardware) through UIAccelerometerDeliver, which hands them
// to the delegate when one is set. Main thread only.

struct UIAcceleration
{
    double x = 0.0, y = 0.0, z = 0.0;
    double timestamp = 0.0;
};

class UIAccelerometerDelegate
{
public:
    virtual ~UIAccelerometerDelegate() {}
    // accelerometer:didAccelerate:
    virtual void AccelerometerDidAccelerate(const UIAcceleration& acceleration) = 0;
};

void UIAccelerometerSetDelegate(UIAccelerometerDelegate* delegate);
UIAccelerometerDelegate* UIAccelerometerGetDelegate();
void UIAccelerometerSetUpdateInterval(double seconds);
double UIAccelerometerGetUpdateInterval();
// A reading of the device; false when no delegate took it.
bool UIAccelerometerDeliver(const UIAcceleration& acceleration);
