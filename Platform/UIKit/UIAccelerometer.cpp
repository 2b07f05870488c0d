/*
 * Holds one delegate and an update interval, and passes each delivered reading straight to the
 * delegate within the call. The delegate is not owned: set null before destroying it. The interval
 * is stored but paces nothing here.
 */
#include "Platform/UIKit/UIAccelerometer.h"

namespace
{
UIAccelerometerDelegate* s_Delegate = nullptr;
double s_UpdateInterval = 0.0;
}

void UIAccelerometerSetDelegate(UIAccelerometerDelegate* delegate) { s_Delegate = delegate; }
UIAccelerometerDelegate* UIAccelerometerGetDelegate() { return s_Delegate; }
void UIAccelerometerSetUpdateInterval(double seconds) { s_UpdateInterval = seconds; }
double UIAccelerometerGetUpdateInterval() { return s_UpdateInterval; }

bool UIAccelerometerDeliver(const UIAcceleration& acceleration)
{
    if (s_Delegate == nullptr)
        return false;
    s_Delegate->AccelerometerDidAccelerate(acceleration);
    return true;
}
