#pragma once
// The engine side of the rotation internal calls, callable from native code (benchmarks and
// tests compare them with their managed counterparts).
#include "Runtime/Math/Quaternion.h"

// degrees about axis; the identity when the axis is not longer than 0.000001.
Quaternionf AngleAxisDegrees(float degrees, const Vector3f& axis);
// The look rotation of forward with up; when up is parallel to forward, the rotation turning
// (0, 0, 1) onto forward; for a forward of no length (not longer than 0.00001) the identity,
// logging "Look rotation viewing vector is zero".
Quaternionf LookRotationOrIdentity(const Vector3f& forward, const Vector3f& up);
// Euler angles in radians of the rotation normalised (shorter than 0.00001: the identity).
Vector3f QuaternionToEulerRadians(const Quaternionf& rotation);
