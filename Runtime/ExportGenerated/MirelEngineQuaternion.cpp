// Internal calls of MirelEngine.Quaternion, over the engine's rotation maths. Angles cross in
// radians except AngleAxis, which takes degrees. Quaternion and Vector3 results (at most 16
// bytes) are returned by value: the runtime reads them from registers.
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/ExportGenerated/MathBindings.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cmath>

// Gives scripts their rotation maths. Each binding registered at the end dereferences its pointer
// arguments and either calls an engine maths routine directly or goes through one of the three
// externally visible functions that come first. Those three deal with degenerate input: a
// near-zero axis or view direction yields identity, and a quaternion is brought to unit length
// before its Euler angles are read. No state is kept between calls.
Quaternionf AngleAxisDegrees(float degrees, const Vector3f& axis)
{
    const float length = Magnitude(axis);
    // Negated so that a NaN length, which fails every comparison, also yields identity instead of
    // reaching the divisions below.
    if (!(length > 0.000001f))
        return Quaternionf::identity;
    // Single precision, in this order.
    const float half = degrees / 360.0f * 2.0f * 3.1415927f * 0.5f;
    const float s = std::sin(half);
    // Dividing by length normalises the axis, so only its direction counts: 180 degrees about (0,
    // 2, 0) gives a half angle of about 1.5708, s of about 1 and roughly (0, 1, 0, 0).
    return Quaternionf(axis.x * s / length, axis.y * s / length, axis.z * s / length, std::cos(half));
}

Quaternionf LookRotationOrIdentity(const Vector3f& forward, const Vector3f& up)
{
    Quaternionf result = Quaternionf::identity;
    if (LookRotationToQuaternion(forward, up, result))
        return result;
    // Reached only when no rotation came from the pair; the length of forward separates an
    // unsuitable up from a missing view direction.
    const float length = Magnitude(forward);
    if (length > 0.00001f)
    {
        // Up parallel to forward: any rotation that turns the z axis onto forward.
        Matrix3x3f m;
        FromToRotationMatrix(m, Vector3f(0.0f, 0.0f, 1.0f), forward / length);
        Matrix3x3ToQuaternion(m, result);
        return result;
    }
    // A near-zero forward is logged and answered with identity, so the calling script carries on.
    LogString("Look rotation viewing vector is zero");
    return Quaternionf::identity;
}

Vector3f QuaternionToEulerRadians(const Quaternionf& rotation)
{
    const float length = Magnitude(rotation);
    // A near-zero quaternion such as (0, 0, 0, 0) cannot be normalised and reads as no rotation;
    // (0, 0, 0, 2) becomes (0, 0, 0, 1).
    const Quaternionf unit = length < 0.00001f ? Quaternionf::identity
        : Quaternionf(rotation.x / length, rotation.y / length, rotation.z / length, rotation.w / length);
    Vector3f euler;
    QuaternionToEuler(euler, unit);
    return euler;
}

namespace
{
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Inverse(const Quaternionf* rotation)
{
    // The conjugate, not divided by the squared length.
    return Conjugate(*rotation);
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f* euler)
{
    Quaternionf result;
    EulerToQuaternion(result, *euler);
    return result;
}

Vector3f Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf* rotation)
{
    return QuaternionToEulerRadians(*rotation);
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_LookRotation(const Vector3f* forward, const Vector3f* up)
{
    return LookRotationOrIdentity(*forward, *up);
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation(const Vector3f* from, const Vector3f* to)
{
    Quaternionf result;
    QuaternionFromToRotation(result, *from, *to);
    return result;
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis(float degrees, const Vector3f* axis)
{
    return AngleAxisDegrees(degrees, *axis);
}
}

MIREL_INTERNAL_CALL(Quaternion, INTERNAL_CALL_Inverse, Quaternion_CUSTOM_INTERNAL_CALL_Inverse)
MIREL_INTERNAL_CALL(Quaternion, INTERNAL_CALL_Internal_FromEulerRad, Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad)
MIREL_INTERNAL_CALL(Quaternion, INTERNAL_CALL_Internal_ToEulerRad, Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad)
MIREL_INTERNAL_CALL(Quaternion, INTERNAL_CALL_LookRotation, Quaternion_CUSTOM_INTERNAL_CALL_LookRotation)
MIREL_INTERNAL_CALL(Quaternion, INTERNAL_CALL_FromToRotation, Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation)
MIREL_INTERNAL_CALL(Quaternion, INTERNAL_CALL_AngleAxis, Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis)
