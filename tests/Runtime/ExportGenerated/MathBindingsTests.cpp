// The Quaternion and Matrix4x4 internal calls, called from compiled managed code as a script
// calls them, against the engine's rotation maths.
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "tests/Runtime/ExportGenerated/BindingsProbeTest.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
class MathBindingsTest : public BindingsProbeTest
{
protected:
    // Serves the probe methods that take one float array and fill another. The input may be three
    // floats (LookRotation, Euler) or four (Inverse, EulerAngles); the output has four, of which
    // the EulerAngles test uses the first three.
    std::vector<float> Quaternion1(const char* method, MonoArray* in)
    {
        MonoArray* out = Floats(4);
        void* arguments[] = {in, out};
        Probe(method, arguments, 2);
        return Read(out);
    }

    std::vector<float> AngleAxis(float degrees, Vector3f axis)
    {
        MonoArray* out = Floats(4);
        // The angle is a value and goes by address, while the axis travels as a three-float array.
        void* arguments[] = {&degrees, Floats({axis.x, axis.y, axis.z}), out};
        Probe("AngleAxis", arguments, 3);
        return Read(out);
    }
};

// Turning a vector through the engine's matrix checks what a rotation does, not its components, so
// q and -q pass alike. Expects q as x, y, z, w.
Vector3f RotateBy(const std::vector<float>& q, const Vector3f& v)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(Quaternionf(q[0], q[1], q[2], q[3]), m);
    return m.MultiplyVector3(v);
}

void ExpectVectorNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The comparison is exact, so expected values must be computed with the same float steps as the
// engine's. Zero and minus zero count as equal.
void ExpectSameFloats(const std::vector<float>& actual, const std::vector<float>& expected)
{
    // The size check comes first because the loop indexes both vectors by the actual size.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]) << "component " << i;
}
}

TEST_F(MathBindingsTest, AngleAxis)
{
    // Written out step by step so that it rounds as the engine's result does: 90 / 360 * 2 * pi *
    // 0.5 is pi / 4, whose sine is about 0.7071.
    const float half45 = std::sin(90.0f / 360.0f * 2.0f * 3.1415927f * 0.5f);
    struct Case
    {
        const char* name;
        float degrees;
        Vector3f axis;
        std::vector<float> expected;
    };
    // For 180 degrees the half angle is pi / 2 as a float, whose cosine is a tiny value and not
    // exactly 0, so w is computed and not written as 0.
    const Case cases[] = {
        {"90 about z", 90.0f, Vector3f(0, 0, 1), {0.0f, 0.0f, half45, std::cos(90.0f / 360.0f * 2.0f * 3.1415927f * 0.5f)}},
        {"axis length divides out", 180.0f, Vector3f(0, 2, 0), {0.0f, 1.0f, 0.0f, std::cos(180.0f / 360.0f * 2.0f * 3.1415927f * 0.5f)}},
        {"zero axis", 90.0f, Vector3f(0, 0, 0), {0.0f, 0.0f, 0.0f, 1.0f}},
        {"axis of 1e-6 counts as none", 90.0f, Vector3f(1e-6f, 0, 0), {0.0f, 0.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectSameFloats(AngleAxis(c.degrees, c.axis), c.expected);
        EXPECT_EQ(raised, "");
    }
    // A quarter turn about y takes x to -z.
    ExpectVectorNear(RotateBy(AngleAxis(90.0f, Vector3f(0, 5, 0)), Vector3f(1, 0, 0)), Vector3f(0, 0, -1));
}

TEST_F(MathBindingsTest, LookRotation_ZeroVectorLogsAndGivesIdentity)
{
    struct Case
    {
        const char* name;
        Vector3f forward;
        bool logs;
    };
    const Case cases[] = {
        {"ahead", Vector3f(0, 0, 3), false},
        {"to the side", Vector3f(1, 0, 1), false},
        {"along up (no up plane: from (0, 0, 1))", Vector3f(0, 4, 0), false},
        {"straight down", Vector3f(0, -1, 0), false},
        {"zero", Vector3f(0, 0, 0), true},
        {"shorter than 1e-5", Vector3f(0, 5e-6f, 0), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps the message count from including earlier cases.
        LogCapture log;
        const std::vector<float> q = Quaternion1("LookRotation", Floats({c.forward.x, c.forward.y, c.forward.z}));
        EXPECT_EQ(raised, "");
        EXPECT_EQ(log.CountContaining("Look rotation viewing vector is zero"), c.logs ? 1u : 0u);
        // Only the logging cases expect the exact identity. The others check that forward (0, 0,
        // 1) lands on the normalised input, e.g. (0, 0, 3) gives (0, 0, 1); a zero vector could
        // not be divided by its length.
        if (c.logs)
            ExpectSameFloats(q, {0.0f, 0.0f, 0.0f, 1.0f});
        else
            ExpectVectorNear(RotateBy(q, Vector3f(0, 0, 1)), c.forward / Magnitude(c.forward));
    }
    // With a forward in the up plane, the rotated up stays up.
    ExpectVectorNear(RotateBy(Quaternion1("LookRotation", Floats({1, 0, 1})), Vector3f(0, 1, 0)), Vector3f(0, 1, 0));
}

TEST_F(MathBindingsTest, InverseIsTheConjugate)
{
    // The input has squared length 30, and a true inverse would divide by it. The result only
    // flips the signs of x, y and z, so it is an inverse for unit quaternions alone.
    ExpectSameFloats(Quaternion1("Inverse", Floats({1, 2, 3, 4})), {-1.0f, -2.0f, -3.0f, 4.0f});
    ExpectSameFloats(Quaternion1("Inverse", Floats({0, 0, 0, 1})), {-0.0f, -0.0f, -0.0f, 1.0f});
}

TEST_F(MathBindingsTest, FromToRotation)
{
    MonoArray* out = Floats(4);
    // Lengths 2 and 3 show that only the directions count.
    void* arguments[] = {Floats({2, 0, 0}), Floats({0, 0, 3}), out};
    Probe("FromToRotation", arguments, 3);
    ExpectVectorNear(RotateBy(Read(out), Vector3f(1, 0, 0)), Vector3f(0, 0, 1));
    // The same output array is used again and still holds the quarter turn, so the identity read
    // back must have been written by this call.
    void* zero[] = {Floats({0, 0, 0}), Floats({0, 1, 0}), out};
    Probe("FromToRotation", zero, 3);
    ExpectSameFloats(Read(out), {0.0f, 0.0f, 0.0f, 1.0f});
}

TEST_F(MathBindingsTest, EulerInDegreesBothWays)
{
    // Euler: the engine's conversion of the angles times 0.0174532924.
    const std::vector<float> q = Quaternion1("Euler", Floats({10, 20, 30}));
    Quaternionf expected;
    // The same float factor as the binding's is needed here, as the components are compared
    // exactly.
    EulerToQuaternion(expected, Vector3f(10, 20, 30) * 0.0174532924f);
    ExpectSameFloats(q, {expected.x, expected.y, expected.z, expected.w});
    // A quarter turn about y takes x to -z.
    ExpectVectorNear(RotateBy(Quaternion1("Euler", Floats({0, 90, 0})), Vector3f(1, 0, 0)), Vector3f(0, 0, -1));

    struct Case
    {
        const char* name;
        std::vector<float> q;
        Vector3f degrees;
    };
    // Scaling all four components by 3 keeps the rotation but not unit length, so equal angles
    // show that the input is normalised. Zeros cannot be, and must give the angles of the
    // identity.
    const Case cases[] = {
        {"round trip", q, Vector3f(10, 20, 30)},
        {"not normalised: normalised first", {q[0] * 3, q[1] * 3, q[2] * 3, q[3] * 3}, Vector3f(10, 20, 30)},
        {"no length: the identity", {0, 0, 0, 0}, Vector3f(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<float> angles = Quaternion1("EulerAngles", Floats({c.q[0], c.q[1], c.q[2], c.q[3]}));
        // The tolerance is wider than the default because these are degrees, up to 30, after a
        // trip through sines and cosines.
        ExpectVectorNear(Vector3f(angles[0], angles[1], angles[2]), c.degrees, 1e-3f);
    }
}

TEST_F(MathBindingsTest, TRS_TranslationTimesRotationTimesScale)
{
    // The squares add up to 0.95, so the quaternion has to be normalised before it is a pure
    // rotation.
    const Quaternionf rotation = Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f));
    MonoArray* out = Floats(16);
    void* arguments[] = {Floats({1, 2, 3}), Floats({rotation.x, rotation.y, rotation.z, rotation.w}), Floats({2, 3, 4}), out};
    Probe("TRS", arguments, 4);
    EXPECT_EQ(raised, "");
    const std::vector<float> m = Read(out);
    Matrix4x4f expected;
    expected.SetTRS(Vector3f(1, 2, 3), rotation, Vector3f(2, 3, 4));
    ExpectSameFloats(m, std::vector<float>(expected.m_Data, expected.m_Data + 16));
    // Column-major: the translation is column 3.
    EXPECT_EQ(m[12], 1.0f);
    // An element's index is column * 4 + row, so y of the translation is 3 * 4 + 1 = 13.
    EXPECT_EQ(m[13], 2.0f);
    EXPECT_EQ(m[14], 3.0f);
    EXPECT_EQ(m[15], 1.0f);
}
