// Clip evaluation with clip constants of the data builder read back from their stored form, their
// curves and fields then set by hand: a dense clip of two frames one second apart, so that every
// curve runs linearly from its value at the start to its value at the stop. The four-lane
// results are compared with a double-precision reference of the same rules written here.
#include "Runtime/torvane/ClipEval.h"
#include "Runtime/torvane/ClipSampling.h"
#include "Runtime/torvane/HumanPoseBlend.h"
#include "Runtime/torvane/Internal/PoseLanes.h"
#include "tests/Runtime/Animation/AnimationClipTestSupport.h"
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tests/Runtime/torvane/PoseReference.h"
#include "tests/Runtime/torvane/TorvaneTestSupport.h"
#include "tools/databuilder/AnimationClipBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace torvane;
using namespace TorvaneTest;

// Named: in a jumbo batch the other sources' anonymous helpers would clash with these.
namespace clip_evaluation_tests
{
namespace
{
    namespace R = TorvaneReference;

    // Also the stride of the sample array: the first frame fills entries 0 to 47 and the second 48
    // to 95, so a curve's stop value is at kCurves + curve. SetCurve, Curve and the value test
    // index by it, hence it has to equal the curve count the clip is built with.
    constexpr int kCurves = 48;   // slots 0 to 41 on curves 0 to 41, four muscles, a finger of each hand
    // An absolute bound per component, used for translations and quaternion components alike.
    constexpr float kTolerance = 2e-5f;

    // Takes the four rotation numbers as they are, without normalising, so that a test can also
    // store the zero quaternion. The fourth translation lane is 0 and the scale is that of the
    // identity.
    xform X(float tx, float ty, float tz, float qx, float qy, float qz, float qw)
    {
        xform x = kIdentityXform;
        x.t = {tx, ty, tz, 0.0f};
        x.q = {qx, qy, qz, qw};
        return x;
    }
    // The rotation by degrees about a unit axis, as an xform at t.
    xform XAxis(float tx, float ty, float tz, float ax, float ay, float az, float degrees)
    {
        // Half the angle in radians, as a quaternion needs it: 90 degrees gives 0.785, and about
        // the y axis the rotation (0, 0.7071, 0, 0.7071). The axis has to be of length 1, such as
        // (0.6, 0.8, 0), or the result is no unit quaternion.
        const double h = degrees * 3.14159265358979 / 360.0;
        return X(tx, ty, tz, float(ax * std::sin(h)), float(ay * std::sin(h)), float(az * std::sin(h)), float(std::cos(h)));
    }

    // A clip constant with its two-frame clip, scratch and output.
    struct EvalClip
    {
        // Leaves a neutral clip: no slot connected, no flag set, no offset and an identity delta.
        // A test then sets just what it needs. The streamed form is for looking at the cache;
        // SetCurve writes the dense samples only.
        explicit EvalClip(bool streamed = false)
        {
            InitializeEngineClassesOnce();
            ClipTest::ClipHandle source = ClipTest::NewClip("");
            DataBuilder::FillSampledAnimationClip(*source, {"Eval", kCurves, streamed ? 40 : 2, streamed, false});
            // The constant under test comes out of a write and a read. The raw pointers constant
            // and clip point into what handle refers to, so handle has to stay for as long as they
            // are used.
            handle = ClipTest::ReadClip(ClipTest::WriteClip(*source));
            constant = handle->GetRuntimeClipConstant();
            clip = constant->m_Clip.Get();
            // One frame per second from time 0 puts the two frames at 0 and 1. Clip time is then
            // itself the interpolation fraction: a curve from 0.3 to -0.3 reads 0.15 at time 0.25.
            clip->m_DenseClip.m_SampleRate = 1.0f;
            clip->m_DenseClip.m_BeginTime = 0.0f;
            // A negative index means a slot without a curve, which reads as its default.
            for (int32_t& index : constant->m_IndexArray)
                index = -1;
            // With a range of 0 to 1 the normalized time and the clip time are the same number;
            // tests that must tell them apart set another range.
            constant->m_StartTime = 0.0f;
            constant->m_StopTime = 1.0f;
            constant->m_CycleOffset = 0.0f;
            constant->m_Level = 0.0f;
            constant->m_OrientationOffsetY = 0.0f;
            constant->m_Mirror = constant->m_LoopBlend = constant->m_LoopBlendOrientation = constant->m_LoopBlendPositionY = false;
            constant->m_LoopBlendPositionXZ = constant->m_KeepOriginalOrientation = constant->m_KeepOriginalPositionY = false;
            constant->m_KeepOriginalPositionXZ = constant->m_HeightFromFeet = false;
            ResetHumanPose(constant->m_DeltaPose);
            constant->m_StartX = constant->m_LeftFootStartX = constant->m_RightFootStartX = kIdentityXform;
            constant->m_MotionStartX = constant->m_MotionStopX = kIdentityXform;
            // Made once and reused by the evaluations of a test. Tests may change indices, sample
            // values and settings afterwards, but not the number of curves in the clip.
            scratch = CreateClipEvalScratch(*constant, false, nullptr, allocator);
            output = CreateClipEvalOutput(*constant, allocator);
        }
        // Runs before the members go, so the allocator that made scratch and output is still there
        // to take them back, and so is the clip.
        ~EvalClip()
        {
            DestroyClipEvalScratch(scratch, allocator);
            DestroyClipEvalOutput(output, allocator);
        }

        float* Samples() { return clip->m_DenseClip.m_SampleArray.Get(); }
        // Connects a slot to a curve and writes both frames of that curve. SetCurve(94, 46, 0.3f,
        // -0.3f) puts 46 into index 94, 0.3 into sample 46 and -0.3 into sample 48 + 46. The curve
        // has to lie in 0 to 47, or the write lands in the other frame or past the array.
        void SetCurve(int slot, int curve, float atStart, float atStop)
        {
            constant->m_IndexArray[slot] = curve;
            Samples()[curve] = atStart;
            Samples()[kCurves + curve] = atStop;
        }
        // The seven curves of the transform whose first slot is given (curve = slot).
        void SetXform(int firstSlot, const xform& atStart, const xform& atStop)
        {
            // Order of the seven slots: translation x, y, z, then rotation x, y, z, w. Scale has
            // no curve. The two rotations are blended component by component, so between the
            // frames the result is shorter than 1 until a sampler normalises it.
            const float a[7] = {atStart.t.x, atStart.t.y, atStart.t.z, atStart.q.x, atStart.q.y, atStart.q.z, atStart.q.w};
            const float b[7] = {atStop.t.x, atStop.t.y, atStop.t.z, atStop.q.x, atStop.q.y, atStop.q.z, atStop.q.w};
            for (int i = 0; i < 7; ++i)
                SetCurve(firstSlot + i, firstSlot + i, a[i], b[i]);
        }
        // A typical humanoid clip: a turning, rising body root walking forwards, feet and hands.
        void SetHumanCurves()
        {
            // The root takes slots 7 to 13 and goal k the seven slots from 14 + 7k. The goals are
            // relative to the root, which is why the feet lie at negative heights while the root
            // is about 1 above the ground.
            SetXform(7, XAxis(0.1f, 1.0f, 0.2f, 0.6f, 0.8f, 0.0f, 20.0f), XAxis(0.5f, 1.1f, 2.2f, 0.0f, 0.8f, 0.6f, 70.0f));
            SetXform(14, XAxis(-0.1f, -0.9f, 0.1f, 1, 0, 0, 10.0f), XAxis(-0.2f, -0.8f, 0.3f, 0, 1, 0, 30.0f));
            SetXform(21, XAxis(0.1f, -0.95f, -0.1f, 0, 0, 1, 15.0f), XAxis(0.2f, -0.85f, 0.2f, 1, 0, 0, -25.0f));
            SetXform(28, XAxis(-0.4f, 0.3f, 0.0f, 0, 1, 0, 40.0f), XAxis(-0.5f, 0.2f, 0.1f, 0, 0, 1, 60.0f));
            SetXform(35, XAxis(0.4f, 0.3f, 0.0f, 1, 0, 0, 45.0f), XAxis(0.5f, 0.1f, 0.2f, 0, 1, 0, -50.0f));
            // Muscle m runs from 0.1m to 0.5 - 0.2m: muscle 0 from 0 to 0.5, muscle 3 from 0.3 to
            // -0.1. Each has its own line, so a swap of two muscles changes the values.
            for (int m = 0; m < 4; ++m)
                SetCurve(42 + m, 42 + m, 0.1f * m, -0.2f * m + 0.5f);
            // Slots 94 and 114 are the first finger values of the left and the right hand. Here
            // slot and curve differ, so reading the values by slot in place of curve would show.
            SetCurve(94, 46, 0.3f, -0.3f);
            SetCurve(114, 47, -0.6f, 0.6f);
            // The start transforms repeat the first frame of the curves. The reference takes the
            // start from these fields, not from the curves, so they have to be changed together.
            constant->m_StartX = XAxis(0.1f, 1.0f, 0.2f, 0.6f, 0.8f, 0.0f, 20.0f);
            constant->m_LeftFootStartX = XAxis(-0.1f, -0.9f, 0.1f, 1, 0, 0, 10.0f);
            constant->m_RightFootStartX = XAxis(0.1f, -0.95f, -0.1f, 0, 0, 1, 15.0f);
            // The stop root E = start * inverse(delta root): a different place than the curves
            // reach at the stop, so that a test sees which of the two is taken.
            constant->m_DeltaPose.m_RootX = XAxis(-0.3f, 0.05f, -1.5f, 0, 1, 0, -35.0f);
            constant->m_DeltaPose.m_GoalArray[0].m_X = XAxis(0.05f, 0.02f, -0.1f, 0, 1, 0, 5.0f);
            constant->m_DeltaPose.m_GoalArray[1].m_X = XAxis(-0.05f, 0.01f, 0.1f, 1, 0, 0, -6.0f);
            constant->m_DeltaPose.m_GoalArray[2].m_X = XAxis(0.02f, 0.0f, 0.0f, 0, 0, 1, 7.0f);
            constant->m_DeltaPose.m_GoalArray[3].m_X = XAxis(0.0f, 0.03f, 0.0f, 1, 0, 0, 8.0f);
            // No entry is 0 (0.01, 0.02, 0.03 and so on), so a muscle the loop correction leaves
            // out can be told from one it handles.
            for (int m = 0; m < kBodyDoFCount; ++m)
                constant->m_DeltaPose.m_DoFArray[m] = 0.01f * float(m + 1);
        }
        // Unlike the body root, the motion curves agree with the constant at both ends:
        // m_MotionStopX is what the curves reach at time 1.
        void SetMotionCurves()
        {
            SetXform(0, XAxis(0.0f, 0.1f, 0.0f, 0, 1, 0, 10.0f), XAxis(0.4f, 0.3f, 3.0f, 0.6f, 0.8f, 0.0f, 100.0f));
            constant->m_MotionStartX = XAxis(0.0f, 0.1f, 0.0f, 0, 1, 0, 10.0f);
            constant->m_MotionStopX = XAxis(0.4f, 0.3f, 3.0f, 0.6f, 0.8f, 0.0f, 100.0f);
        }

        CountingAllocator allocator;
        ClipTest::ClipHandle handle;
        ClipMuscleConstant* constant = nullptr;
        Clip* clip = nullptr;
        ClipEvalScratch* scratch = nullptr;
        ClipEvalOutput* output = nullptr;
    };

    // Takes the previous time first, as a test reads it, while the struct is filled with the
    // current time first. The defaults ask for target 0 at time 1.0, which takes the stop root
    // from the constant and samples no third root.
    ClipSampleRequest Request(float previous, float time, int32_t targetIndex = 0, float targetTime = 1.0f, bool reverse = false)
    {
        return ClipSampleRequest {time, previous, targetIndex, targetTime, uint8_t(reverse ? 1 : 0)};
    }

    // ---- The double-precision reference ------------------------------------------------------

    const R::Xf kIdentity = {{0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}};

    // inverse(a) * b, that is b as seen from a. The difference of the positions is turned back
    // first and divided by a's scale second: with a at x = 1 and scale 2, b at x = 3 comes out at
    // x = 1. It needs a unit rotation, as the conjugate is the inverse only then, and a scale
    // without zeros.
    R::Xf InverseMultiply(const R::Xf& a, const R::Xf& b)
    {
        const R::Vec d = R::Rotate(R::Conj(a.q), {b.t.x - a.t.x, b.t.y - a.t.y, b.t.z - a.t.z});
        return {{d.x / a.s.x, d.y / a.s.y, d.z / a.s.z}, R::Mul(R::Conj(a.q), b.q), {b.s.x / a.s.x, b.s.y / a.s.y, b.s.z / a.s.z}};
    }
    // Keeps the turn about the vertical axis by dropping x and z and normalising the rest. 20
    // degrees about (0.6, 0.8, 0) has y 0.139 and w 0.985, which leaves a yaw of about 16.1
    // degrees.
    R::Quat Yaw(const R::Quat& q) { return R::Normalize({0, q.y, 0, q.w}); }

    // Works out in double what the library does in four float lanes. It keeps a reference to the
    // fixture and reads the constant and samples anew at each call, so one RefClip follows the
    // settings a test changes, and it must not outlive the fixture.
    struct RefClip
    {
        const EvalClip& fixture;

        // Returns the normalized time and gives the clip time through the last argument. The
        // normalized time decides about wraps, the clip time is what curves are read at.
        double Map(double time, bool reverse, double& clipTime) const
        {
            const ClipMuscleConstant& c = *fixture.constant;
            double u;
            if (c.m_LoopBlend)
            {
                // A double sum could fall on the other side of a whole number. 0.9f + 0.1f is
                // exactly 1 in float, so the fraction is 0; in double it is 0.99999998, almost a
                // full cycle away. The "loop blend" case of the generic test has just this
                // previous time and offset.
                const double sum = double(float(time) + c.m_CycleOffset);   // the sum the library rounds
                // trunc rounds towards zero, so the fraction keeps the sign of the sum: -0.6 with
                // offset 0.25 stays at -0.35 and does not become 0.65.
                u = sum - std::trunc(sum);
            }
            else
                u = std::clamp(time, 0.0, 1.0);
            // Reversal comes after wrapping and offset: time 0.2 with offset 0.1 is 0.3, then 0.7.
            // Reversing first would give 0.8 + 0.1 = 0.9.
            if (reverse)
                u = 1 - u;
            // Scales to the clip's range: between 2 and 4, a normalized 0.15 is the clip time 2.3.
            // A negative normalized time gives a clip time before the start.
            clipTime = c.m_StartTime + (double(c.m_StopTime) - c.m_StartTime) * u;
            return u;
        }
        // Only a negative index counts as missing here, so a test using this reference has to keep
        // its indices below kCurves.
        double Curve(int slot, double clipTime, double fallback) const
        {
            const int curve = fixture.constant->m_IndexArray[slot];
            if (curve < 0)
                return fallback;
            const float* s = fixture.clip->m_DenseClip.m_SampleArray.Get();
            // Clamped to the last frame; within one interval before the first it extrapolates.
            const double f = std::min(clipTime, 1.0);
            // Linear between the two frames. A negative time carries the line on backwards: from
            // 0.3 to -0.3, time -0.35 reads 0.51.
            return s[curve] + (double(s[kCurves + curve]) - s[curve]) * f;
        }
        // Only w falls back to 1, so without curves the rotation is the identity. The fallback
        // goes in before the normalising: with just w missing, the result is (x, y, z, 1) scaled
        // to length 1.
        R::Xf Sample(int first, double clipTime) const
        {
            return {{Curve(first, clipTime, 0), Curve(first + 1, clipTime, 0), Curve(first + 2, clipTime, 0)},
                    R::Normalize({Curve(first + 3, clipTime, 0), Curve(first + 4, clipTime, 0), Curve(first + 5, clipTime, 0), Curve(first + 6, clipTime, 1)}),
                    {1, 1, 1}};
        }

        // What carries a root into its projection: O is the turn put before its yaw, o the offset
        // added to its position.
        struct Frame
        {
            R::Quat O;
            R::Vec o;
        };
        Frame MakeFrame(const R::Xf& start, double startHeight) const
        {
            const ClipMuscleConstant& c = *fixture.constant;
            // Half the offset angle in radians, held just inside a quarter turn because the
            // tangent below grows without bound there. 90 degrees gives 0.785 and tangent 1; 400
            // degrees would give 3.49 and is cut to 1.5707954, so offsets beyond 180 degrees end
            // as a half turn.
            const double half = std::clamp(double(c.m_OrientationOffsetY) * 0.0174533 / 2, -1.5707954, 1.5707954);
            Frame f {R::Normalize({0, std::tan(half), 0, 1}), {0, c.m_Level, 0}};
            // Cancels the yaw of the start, so that the projected start faces the offset angle
            // alone. The factors are turns about one axis, so their order does not change the
            // result.
            if (c.m_KeepOriginalOrientation)
                f.O = R::Mul(f.O, R::Conj(Yaw(start.q)));
            // Replaces the offset so that the start comes out at height m_Level. startHeight has
            // to be measured as Project measures heights, from the feet or from the root, or the
            // two do not cancel.
            if (c.m_KeepOriginalPositionY)
                f.o.y = c.m_Level - startHeight;
            // Puts the start at x = z = 0 and keeps the height offset chosen above.
            if (c.m_KeepOriginalPositionXZ)
                f.o = {-start.t.x, f.o.y, -start.t.z};
            return f;
        }
        // Projects a root: position shifted, rotation cut down to its yaw and turned by O. The
        // turn does not swing the position about the origin; only the direction changes.
        R::Xf Adjust(const Frame& f, const R::Xf& x) const
        {
            return {{x.t.x + f.o.x, x.t.y + f.o.y, x.t.z + f.o.z}, R::Normalize(R::Mul(f.O, Yaw(x.q))), x.s};
        }
        // Holds the chosen parts of x at those of the projected start a. What is held no longer
        // moves the projection, so it remains in the pose, which is taken relative to it. The
        // flags act without m_LoopBlend too. Both arguments must be in the same frame, so this
        // comes after Adjust or Project.
        void Bake(const R::Xf& a, R::Xf& x) const
        {
            const ClipMuscleConstant& c = *fixture.constant;
            if (c.m_LoopBlendOrientation)
                x.q = a.q;
            if (c.m_LoopBlendPositionY)
                x.t.y = a.t.y;
            if (c.m_LoopBlendPositionXZ)
                x.t = {a.t.x, x.t.y, a.t.z};
        }
        // The step from the previous projection P to the current one C, with A and B the projected
        // start and stop. Equal times give an exact identity and not a product with rounding left
        // in it. Without loop blend the raw times are compared, with it the mapped ones.
        R::Xf Delta(const ClipSampleRequest& r, double uPrev, double uCur, const R::Xf& P, const R::Xf& C, const R::Xf& A, const R::Xf& B) const
        {
            const ClipMuscleConstant& c = *fixture.constant;
            R::Xf d = kIdentity;
            if (!c.m_LoopBlend)
                d = r.m_PreviousTime == r.m_Time ? kIdentity : InverseMultiply(P, C);
            else if (std::fabs(uCur - uPrev) <= 0.5)
                d = uCur == uPrev ? kIdentity : InverseMultiply(P, C);
            else if (uCur < uPrev)
                d = InverseMultiply(P, R::Multiply(B, InverseMultiply(A, C)));
            else
                d = InverseMultiply(P, R::Multiply(A, InverseMultiply(B, C)));
            // The tangent of half the yaw. Rebuilding the rotation from it drops tilt and makes w
            // positive. For an exact half turn w is 0, and the small divisor gives a tangent of a
            // million rather than a division by zero.
            double y = d.q.y / (d.q.w == 0 ? 0.000001 : d.q.w);
            // Held parts are equal in the four transforms, so their step is 0 up to rounding;
            // setting them makes it exactly 0.
            if (c.m_LoopBlendPositionY)
                d.t.y = 0;
            if (c.m_LoopBlendPositionXZ)
                d.t.x = d.t.z = 0;
            if (c.m_LoopBlendOrientation)
                y = 0;
            d.q = R::Normalize({0, y, 0, 1});
            return d;
        }

        struct Generic
        {
            R::Xf delta, current, start, stop;
        };
        // Projects start, stop, previous and current with one frame, holds the flagged parts of
        // the last three at the start, and only then takes the step. Taking the step before Bake
        // would count motion that the pose keeps.
        Generic EvaluateGeneric(const ClipSampleRequest& r) const
        {
            const ClipMuscleConstant& c = *fixture.constant;
            double prevTime, curTime;
            const double uPrev = Map(r.m_PreviousTime, r.m_Reverse != 0, prevTime);
            const double uCur = Map(r.m_Time, r.m_Reverse != 0, curTime);
            const R::Xf A = R::ToXf(c.m_MotionStartX);
            const Frame f = MakeFrame(A, A.t.y);
            Generic g {kIdentity, Adjust(f, Sample(0, curTime)), Adjust(f, A), Adjust(f, R::ToXf(c.m_MotionStopX))};
            R::Xf P = Adjust(f, Sample(0, prevTime));
            Bake(g.start, P);
            Bake(g.start, g.current);
            Bake(g.start, g.stop);
            g.delta = Delta(r, uPrev, uCur, P, g.current, g.start, g.stop);
            return g;
        }

        // The lowest of the root and the two feet, after the feet are carried from root space by
        // x. With the root at 1.0 and a foot at -0.9 it is 0.1; with both feet above the root it
        // is the root's own height.
        double FeetHeight(const R::Xf& x, const R::Xf& l, const R::Xf& rr) const
        {
            return std::min({x.t.y, R::Multiply(x, l).t.y, R::Multiply(x, rr).t.y});
        }
        // Adjust has already put a height into p; with height from feet it is overwritten, so the
        // offset o.y has to be added again.
        R::Xf Project(const Frame& f, const R::Xf& x, const R::Xf& l, const R::Xf& rr) const
        {
            R::Xf p = Adjust(f, x);
            if (fixture.constant->m_HeightFromFeet)
                p.t.y = FeetHeight(x, l, rr) + f.o.y;
            return p;
        }
        R::Xf Inverse(const R::Xf& x) const { return InverseMultiply(x, kIdentity); }

        // Without the loop correction and the mirror.
        struct Human
        {
            // The projections are in clip space. root and previous are the sampled roots seen from
            // their own projections, so projCurrent * root gives the sampled root back; target is
            // seen from projCurrent.
            R::Xf root, previous, delta, target, projCurrent, projStart, projStop, relStop, relStart;
        };
        // Samples root and feet at both times, derives the stop from the delta pose, projects
        // everything with the frame of the start, then expresses the pose, step and target
        // relative to those projections.
        Human EvaluateHuman(const ClipSampleRequest& r) const
        {
            const ClipMuscleConstant& c = *fixture.constant;
            const bool rev = r.m_Reverse != 0;
            double prevTime, curTime, targetTime = c.m_StopTime;
            const double uPrev = Map(r.m_PreviousTime, rev, prevTime);
            const double uCur = Map(r.m_Time, rev, curTime);
            const R::Xf Rp = Sample(7, prevTime), Lf = Sample(14, prevTime), Rf = Sample(21, prevTime);
            const R::Xf P = Sample(7, curTime), Lc = Sample(14, curTime), Rc = Sample(21, curTime);
            const R::Xf S = R::ToXf(c.m_StartX), SL = R::ToXf(c.m_LeftFootStartX), SR = R::ToXf(c.m_RightFootStartX);
            // The delta pose holds what leads from the stop to the start: E * delta = S. Solved
            // for the stop this is S * inverse(delta), and likewise for each foot.
            const R::Xf E = R::Multiply(S, Inverse(R::ToXf(c.m_DeltaPose.m_RootX)));
            const R::Xf EL = R::Multiply(SL, Inverse(R::ToXf(c.m_DeltaPose.m_GoalArray[0].m_X)));
            const R::Xf ER = R::Multiply(SR, Inverse(R::ToXf(c.m_DeltaPose.m_GoalArray[1].m_X)));
            R::Xf RT = E;
            // Exactly 1.0 is a special value: the root target is then the stop root E, and
            // targetTime stays at the stop time even when playing in reverse. Other values go
            // through Map and read the curves.
            if (r.m_TargetTime != 1.0f)
            {
                Map(r.m_TargetTime, rev, targetTime);
                RT = Sample(7, targetTime);
            }
            // Target indices 2 to 5 are the goals 0 to 3: index 4 reads from slot 14 + 7 * 2 = 28.
            // A higher index would run past the last goal slot, so this reference must not be
            // given one.
            const R::Xf G = r.m_TargetIndex >= 2 ? Sample(14 + 7 * (r.m_TargetIndex - 2), targetTime) : kIdentity;
            const R::Xf TL = Sample(14, targetTime), TR = Sample(21, targetTime);
            // The height the start is measured by has to follow the same flag as Project, or
            // keeping the original height would not bring the start to m_Level.
            const Frame f = MakeFrame(S, c.m_HeightFromFeet ? FeetHeight(S, SL, SR) : S.t.y);
            Human h;
            h.projStart = Project(f, S, SL, SR);
            h.projStop = Project(f, E, EL, ER);
            // The feet of the target come from the curves even when its root is E. They matter
            // only with height from feet, where the target's projection can then differ in height
            // from projStop.
            R::Xf pr = Project(f, Rp, Lf, Rf), pc = Project(f, P, Lc, Rc), pt = Project(f, RT, TL, TR);
            Bake(h.projStart, h.projStop);
            Bake(h.projStart, pr);
            Bake(h.projStart, pc);
            Bake(h.projStart, pt);
            h.projCurrent = pc;
            h.root = InverseMultiply(pc, P);
            h.previous = InverseMultiply(pr, Rp);
            h.relStop = InverseMultiply(h.projStop, E);
            h.relStart = InverseMultiply(h.projStart, S);
            h.delta = Delta(r, uPrev, uCur, pr, pc, h.projStart, h.projStop);
            // Index 0 is the target's projection, index 1 the root itself with height and tilt,
            // and from 2 on a goal, which is relative to the root and so is multiplied after it.
            h.target = r.m_TargetIndex < 1    ? InverseMultiply(pc, pt)
                       : r.m_TargetIndex == 1 ? InverseMultiply(pc, RT)
                                              : R::Multiply(InverseMultiply(pc, RT), G);
            return h;
        }
    };

    // Same rotation (q or -q) and translation.
    void ExpectXformNear(const R::Xf& expected, const xform& actual, float tolerance = kTolerance)
    {
        // Compares translation and rotation only; neither the scale nor the fourth translation
        // lane is looked at.
        EXPECT_NEAR(expected.t.x, actual.t.x, tolerance);
        EXPECT_NEAR(expected.t.y, actual.t.y, tolerance);
        EXPECT_NEAR(expected.t.z, actual.t.z, tolerance);
        const double sign = R::Dot(expected.q, R::ToQuat(actual.q)) < 0 ? -1 : 1;
        EXPECT_NEAR(expected.q.x, sign * actual.q.x, tolerance);
        EXPECT_NEAR(expected.q.y, sign * actual.q.y, tolerance);
        EXPECT_NEAR(expected.q.z, sign * actual.q.z, tolerance);
        EXPECT_NEAR(expected.q.w, sign * actual.q.w, tolerance);
    }
    void ExpectXformNear(const xform& expected, const xform& actual, float tolerance = kTolerance)
    {
        ExpectXformNear(R::ToXf(expected), actual, tolerance);
    }
    // Exact on purpose of the callers: it holds where the identity is assigned or comes from
    // defaults, not where it is a rounded product. The rotation (0, 0, 0, -1) fails, though it
    // turns by nothing.
    void ExpectIdentity(const xform& x)
    {
        EXPECT_EQ(0.0f, x.t.x);
        EXPECT_EQ(0.0f, x.t.y);
        EXPECT_EQ(0.0f, x.t.z);
        EXPECT_EQ(0.0f, x.q.x);
        EXPECT_EQ(0.0f, x.q.y);
        EXPECT_EQ(0.0f, x.q.z);
        EXPECT_EQ(1.0f, x.q.w);
    }
    // Reads raw memory as floats, so the range must hold nothing else. Calls that pass several
    // xforms from &m_DeltaX on rely on those members lying one after the other in the output.
    bool AllFinite(const void* data, size_t bytes)
    {
        const float* f = static_cast<const float*>(data);
        for (size_t i = 0; i < bytes / sizeof(float); ++i)
            if (!std::isfinite(f[i]))
                return false;
        return true;
    }
    // Every value of a pose, field by field: the records' alignment leaves padding between the
    // goals (and after the hands), which no evaluation writes and a byte scan would read.
    bool PoseFinite(const HumanPose& pose)
    {
        bool finite = AllFinite(&pose.m_RootX, sizeof(xform)) && AllFinite(&pose.m_LookAtPosition, sizeof(float4)) &&
                      AllFinite(&pose.m_LookAtWeight, sizeof(float4)) && AllFinite(pose.m_DoFArray, sizeof(pose.m_DoFArray));
        for (const HumanGoal& goal : pose.m_GoalArray)
            finite = finite && AllFinite(&goal.m_X, sizeof(xform)) && std::isfinite(goal.m_WeightT) && std::isfinite(goal.m_WeightR);
        for (const HandPose* hand : {&pose.m_LeftHandPose, &pose.m_RightHandPose})
            finite = finite && AllFinite(&hand->m_GrabX, sizeof(xform)) && AllFinite(hand->m_DoFArray, sizeof(hand->m_DoFArray)) &&
                     std::isfinite(hand->m_Override) && std::isfinite(hand->m_CloseOpen) && std::isfinite(hand->m_InOut) &&
                     std::isfinite(hand->m_Grab);
        return finite;
    }
    // Put into an output before a call: still there afterwards means not written, gone means
    // written.
    const xform kSentinel = X(7.0f, 8.0f, 9.0f, 0.5f, 0.5f, 0.5f, 0.5f);
}

// ---- Time mapping and curve reading -----------------------------------------------------------

TEST(ClipEvaluation, MapClipTime)
{
    // Expected values by hand: 0.9 + 0.25 = 1.15 wraps to 0.15, and 0.2 + 0.1 = 0.3 reversed is
    // 0.7. The cases without loop carry an offset of 0.25 that must have no effect.
    struct Case
    {
        const char* name;
        bool loopBlend;
        float cycleOffset;
        bool reverse;
        float time;
        float expected;
    } cases[] = {
        {"clamped above", false, 0.25f, false, 1.3f, 1.0f},
        {"clamped below", false, 0.25f, false, -0.2f, 0.0f},
        {"inside", false, 0.25f, false, 0.4f, 0.4f},
        {"loop with offset", true, 0.25f, false, 0.9f, 0.15f},
        {"loop, several cycles", true, 0.0f, false, 3.75f, 0.75f},
        {"loop, negative sum stays negative", true, 0.25f, false, -0.6f, -0.35f},
        {"reverse", false, 0.0f, true, 0.25f, 0.75f},
        {"reverse with loop", true, 0.1f, true, 0.2f, 0.7f},
        {"not a number is the start", false, 0.0f, false, std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    EvalClip fixture;
    // A range other than 0 to 1 keeps the two results apart: normalized 0.15 must come with clip
    // time 2.3.
    fixture.constant->m_StartTime = 2.0f;
    fixture.constant->m_StopTime = 4.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fixture.constant->m_LoopBlend = c.loopBlend;
        fixture.constant->m_CycleOffset = c.cycleOffset;
        const ClipTime mapped = MapClipTime(*fixture.constant, c.time, c.reverse);
        EXPECT_NEAR(c.expected, mapped.m_NormalizedTime, 1e-6f);
        // The bound is twice that of the normalized time because the range of 2 doubles its error.
        EXPECT_NEAR(2.0f + 2.0f * c.expected, mapped.m_Time, 2e-6f);
    }
}

// Compares each sampler with the reference at both frames and between them, then takes curves away
// to see the defaults.
TEST(ClipEvaluation, SamplersReadTheirSevenCurvesWithDefaults)
{
    EvalClip fixture;
    fixture.SetHumanCurves();
    fixture.SetMotionCurves();
    RefClip ref {fixture};
    struct Case
    {
        const char* name;
        int first;
        int goal;   // -1: not a goal
    } cases[] = {{"motion", 0, -1}, {"root", 7, -1}, {"goal 0", 14, 0}, {"goal 1", 21, 1}, {"goal 2", 28, 2}, {"goal 3", 35, 3}};
    // The slot chooses the sampler: 0 the motion, 7 the root, the others the goal sampler with k =
    // (first - 14) / 7.
    for (const Case& c : cases)
    {
        for (float time : {0.0f, 0.3f, 0.77f, 1.0f})
        {
            SCOPED_TRACE(testing::Message() << c.name << " at " << time);
            const xform x = c.first == 0   ? SampleMotionX(*fixture.constant, *fixture.scratch, time)
                            : c.first == 7 ? SampleRootX(*fixture.constant, *fixture.scratch, time)
                                           : SampleGoalX(*fixture.constant, *fixture.scratch, time, c.goal);
            ExpectXformNear(ref.Sample(c.first, time), x);
            // Exact, since no curve feeds these lanes: they are constants of the sampler and not
            // results of arithmetic.
            EXPECT_EQ(0.0f, x.t.w);
            EXPECT_EQ(1.0f, x.s.x);
            EXPECT_EQ(1.0f, x.s.w);
        }
    }
    // Missing components: translation 0, rotation w 1.
    fixture.constant->m_IndexArray[8] = -1;    // root t.y
    fixture.constant->m_IndexArray[13] = -1;   // root q.w
    // With w missing, the default 1 takes part in the normalising. A sampler that normalised first
    // and put 1 in afterwards would fail the comparison below.
    const xform partial = SampleRootX(*fixture.constant, *fixture.scratch, 0.5f);
    ExpectXformNear(ref.Sample(7, 0.5), partial);
    EXPECT_EQ(0.0f, partial.t.y);
    // With the seven slots empty, no rounding is left and the identity must be exact.
    for (int slot = 7; slot < 14; ++slot)
        fixture.constant->m_IndexArray[slot] = -1;
    ExpectIdentity(SampleRootX(*fixture.constant, *fixture.scratch, 0.5f));
}

// Here the curves exist and read 0, so the default w of 1 does not step in and the length is 0.
// Normalising plainly would divide by zero and spread NaN through the pose.
TEST(ClipEvaluation, ARotationWhoseCurvesReadZeroIsTheIdentity)
{
    EvalClip fixture;
    fixture.SetHumanCurves();
    fixture.SetXform(7, X(0.5f, 1.0f, 0.0f, 0, 0, 0, 0), X(0.5f, 1.0f, 0.0f, 0, 0, 0, 0));
    fixture.SetXform(14, X(0.5f, 1.0f, 0.0f, 0, 0, 0, 0), X(0.5f, 1.0f, 0.0f, 0, 0, 0, 0));
    const xform root = SampleRootX(*fixture.constant, *fixture.scratch, 0.5f);
    // Only the rotation is replaced; the translation read from the curves stays.
    EXPECT_EQ(0.5f, root.t.x);
    EXPECT_EQ(1.0f, root.q.w);
    EXPECT_EQ(0.0f, root.q.y);
    for (bool loop : {false, true})
    {
        SCOPED_TRACE(loop ? "loop blend" : "no loop blend");
        fixture.constant->m_LoopBlend = loop;
        fixture.constant->m_Mirror = loop;
        fixture.constant->m_HeightFromFeet = loop;
        // Root and goal 0 both have the zero rotation, and target index 2 is that goal, so the
        // case also goes through the target. The second round adds loop correction, mirror and
        // height from feet.
        EvaluateHumanClip(*fixture.constant, Request(0.2f, 0.6f, 2, 0.7f), *fixture.output, *fixture.scratch);
        EXPECT_TRUE(PoseFinite(fixture.output->m_Pose));
        EXPECT_TRUE(AllFinite(&fixture.output->m_DeltaX, 8 * sizeof(xform)));
    }
}

TEST(ClipEvaluation, EvaluateClipValuesWritesOnlyTheValuesAndTheTime)
{
    EvalClip fixture;
    fixture.SetHumanCurves();
    ClipEvalOutput& out = *fixture.output;
    // Marks the eight transforms and parts of the pose, so that a write by EvaluateClipValues
    // would show.
    for (xform* x : {&out.m_DeltaX, &out.m_CurrentX, &out.m_StartX, &out.m_StopX, &out.m_PreviousX, &out.m_PreviousLeftFootX,
                     &out.m_PreviousRightFootX, &out.m_TargetX})
        *x = kSentinel;
    out.m_Pose.m_DoFArray[3] = 42.0f;
    out.m_Pose.m_RootX = kSentinel;
    HumanPose pose = out.m_Pose;
    xform slots[8];
    std::memcpy(slots, &out.m_DeltaX, sizeof(slots));
    EvaluateClipValues(*fixture.constant, Request(0.9f, 0.4f, 3, 0.5f, true), out, *fixture.scratch);
    // Time 0.4 in reverse is 0.6. The previous time and the target of the request must not enter.
    EXPECT_FLOAT_EQ(0.6f, out.m_NormalizedTime);
    EXPECT_EQ(0, std::memcmp(&pose, &out.m_Pose, sizeof(HumanPose)));
    EXPECT_EQ(0, std::memcmp(slots, &out.m_DeltaX, sizeof(slots)));
    const float* values = out.m_Result->m_Values->m_FloatValues.Get();
    // The values are in curve order, independent of the index array: curves 0 to 6 are connected
    // to no slot here and are still read.
    for (uint32_t curve = 0; curve < uint32_t(kCurves); ++curve)
        EXPECT_NEAR(fixture.Samples()[curve] + (fixture.Samples()[kCurves + curve] - fixture.Samples()[curve]) * 0.6f, values[curve], 1e-6f) << curve;
}

TEST(ClipEvaluation, ReadHumanPoseFromValues)
{
    // Two steps that depend on their order: EvaluateClipValues fills the value array, and
    // ReadHumanPoseFromValues distributes it into the pose through the indices.
    EvalClip fixture;
    fixture.SetHumanCurves();
    RefClip ref {fixture};
    ClipEvalOutput& out = *fixture.output;
    // Three marks with two outcomes: muscle 10 has no curve and must be overwritten with 0, while
    // the goal weight and the scale are no clip values and must stay.
    out.m_Pose.m_DoFArray[10] = 5.0f;
    out.m_Pose.m_GoalArray[1].m_WeightT = 0.25f;
    out.m_Pose.m_RootX.s = {2, 2, 2, 2};
    EvaluateClipValues(*fixture.constant, Request(0.0f, 0.25f), out, *fixture.scratch);
    ReadHumanPoseFromValues(*fixture.constant, out);
    ExpectXformNear(ref.Sample(7, 0.25), out.m_Pose.m_RootX);
    for (int k = 0; k < kGoalCount; ++k)
        ExpectXformNear(ref.Sample(14 + 7 * k, 0.25), out.m_Pose.m_GoalArray[k].m_X);
    for (int m = 0; m < 4; ++m)
        EXPECT_NEAR(ref.Curve(42 + m, 0.25, 0), out.m_Pose.m_DoFArray[m], 1e-6);
    EXPECT_EQ(0.0f, out.m_Pose.m_DoFArray[10]);   // no curve: 0
    // By hand: the left finger is 0.3 - 0.6 * 0.25 = 0.15, the right one -0.6 + 1.2 * 0.25 = -0.3.
    EXPECT_NEAR(ref.Curve(94, 0.25, 0), out.m_Pose.m_LeftHandPose.m_DoFArray[0], 1e-6);
    EXPECT_NEAR(ref.Curve(114, 0.25, 0), out.m_Pose.m_RightHandPose.m_DoFArray[0], 1e-6);
    EXPECT_EQ(0.25f, out.m_Pose.m_GoalArray[1].m_WeightT);   // not written
    EXPECT_EQ(2.0f, out.m_Pose.m_RootX.s.x);
}

// ---- Generic root motion ----------------------------------------------------------------------

TEST(ClipEvaluation, GenericRootMotionMatchesTheReference)
{
    // Each flag is set in some case and clear in another. The 400 degree case goes past the limit
    // of the offset angle, where the result must be a half turn and not 40 degrees.
    struct Options
    {
        const char* name;
        bool loopBlend, orientation, positionY, positionXZ, keepOrientation, keepY, keepXZ;
        float offsetY, level, cycleOffset;
    } options[] = {
        {"all clear", false, false, false, false, false, false, false, 0, 0, 0},
        {"offsets", false, false, false, false, false, false, false, 35.0f, 0.4f, 0},
        {"keep all", false, false, false, false, true, true, true, -50.0f, 0.2f, 0},
        {"loop blend", true, false, false, false, false, false, false, 0, 0, 0.1f},
        {"loop blend baking all", true, true, true, true, true, true, true, 20.0f, -0.3f, 0.3f},
        {"baking Y only", true, false, true, false, false, true, false, 0, 0.5f, 0},
        {"400 degrees", false, false, false, false, true, false, false, 400.0f, 0, 0},
    };
    // Whether a pair wraps depends on the offset of the option as well. 0.9 to 0.1 wraps forwards
    // with offset 0, but with offset 0.1 it maps to 0 and 0.2 and does not. The last pair lies
    // outside 0 to 1, so without loop blend it is clamped to the full clip.
    struct Times
    {
        float previous, time;
        bool reverse;
    } times[] = {{0.2f, 0.4f, false}, {0.9f, 0.1f, false}, {0.15f, 0.85f, false}, {0.5f, 0.5f, false}, {0.3f, 0.45f, true}, {-0.1f, 1.25f, false}};
    EvalClip fixture;
    fixture.SetMotionCurves();
    RefClip ref {fixture};
    for (const Options& o : options)
    {
        // All ten settings are written in each round, so nothing is carried over from the option
        // before.
        ClipMuscleConstant& c = *fixture.constant;
        c.m_LoopBlend = o.loopBlend;
        c.m_LoopBlendOrientation = o.orientation;
        c.m_LoopBlendPositionY = o.positionY;
        c.m_LoopBlendPositionXZ = o.positionXZ;
        c.m_KeepOriginalOrientation = o.keepOrientation;
        c.m_KeepOriginalPositionY = o.keepY;
        c.m_KeepOriginalPositionXZ = o.keepXZ;
        c.m_OrientationOffsetY = o.offsetY;
        c.m_Level = o.level;
        c.m_CycleOffset = o.cycleOffset;
        for (const Times& t : times)
        {
            SCOPED_TRACE(testing::Message() << o.name << ", " << t.previous << " to " << t.time << (t.reverse ? " reversed" : ""));
            const ClipSampleRequest request = Request(t.previous, t.time, 0, 1.0f, t.reverse);
            EvaluateGenericRootMotion(c, request, *fixture.output, *fixture.scratch);
            const RefClip::Generic expected = ref.EvaluateGeneric(request);
            ExpectXformNear(expected.delta, fixture.output->m_DeltaX);
            ExpectXformNear(expected.current, fixture.output->m_CurrentX);
            ExpectXformNear(expected.start, fixture.output->m_StartX);
            ExpectXformNear(expected.stop, fixture.output->m_StopX);
            // The step is a pure yaw with non-negative w, exactly, because it is rebuilt from a
            // tangent.
            EXPECT_EQ(0.0f, fixture.output->m_DeltaX.q.x);
            EXPECT_EQ(0.0f, fixture.output->m_DeltaX.q.z);
            EXPECT_GE(fixture.output->m_DeltaX.q.w, 0.0f);
        }
    }
}

TEST(ClipEvaluation, GenericRootMotionEdgeCases)
{
    // The blocks share one clip and output. Each restores what it changed unless the next one uses
    // it, so moving a block can change what it tests.
    EvalClip fixture;
    fixture.SetMotionCurves();
    ClipMuscleConstant& c = *fixture.constant;
    ClipEvalOutput& out = *fixture.output;
    {
        SCOPED_TRACE("no motion curves");
        // Without motion curves step and current transform become the identity, while start and
        // stop are left as they were. The curves are set again at the end for the blocks below.
        for (int slot = 0; slot < 7; ++slot)
            c.m_IndexArray[slot] = -1;
        out.m_DeltaX = out.m_CurrentX = out.m_StartX = out.m_StopX = kSentinel;
        EvaluateGenericRootMotion(c, Request(0.1f, 0.6f), out, *fixture.scratch);
        ExpectIdentity(out.m_DeltaX);
        ExpectIdentity(out.m_CurrentX);
        EXPECT_EQ(0, std::memcmp(&kSentinel, &out.m_StartX, sizeof(xform)));
        EXPECT_EQ(0, std::memcmp(&kSentinel, &out.m_StopX, sizeof(xform)));
        fixture.SetMotionCurves();
    }
    {
        // The identity follows from the equal times, before any product is formed, so the offsets
        // cannot leave rounding in it.
        SCOPED_TRACE("equal times with offsets");
        c.m_OrientationOffsetY = 30.0f;
        c.m_Level = 0.7f;
        c.m_KeepOriginalPositionXZ = true;
        EvaluateGenericRootMotion(c, Request(0.6f, 0.6f), out, *fixture.scratch);
        ExpectIdentity(out.m_DeltaX);
        c.m_OrientationOffsetY = c.m_Level = 0.0f;
        c.m_KeepOriginalPositionXZ = false;
    }
    {
        SCOPED_TRACE("wrap forwards: to the stop, then from the start");
        c.m_LoopBlend = true;
        EvaluateGenericRootMotion(c, Request(0.9f, 0.1f), out, *fixture.scratch);
        // Repeats the wrap by hand. With offsets and flags clear, the projection is just the
        // reduction to yaw; StartX, StopX and CurrentX are already projected by the evaluation.
        const xform previous = SampleMotionX(c, *fixture.scratch, 0.9f);
        xform previousAdjusted = previous;
        previousAdjusted.q = ProjectYaw(previous.q);
        const xform toStop = InverseMultiplyXform(previousAdjusted, out.m_StopX);
        const xform fromStart = InverseMultiplyXform(out.m_StartX, out.m_CurrentX);
        const xform whole = MultiplyXform(toStop, fromStart);
        EXPECT_NEAR(whole.t.x, out.m_DeltaX.t.x, kTolerance);
        EXPECT_NEAR(whole.t.y, out.m_DeltaX.t.y, kTolerance);
        EXPECT_NEAR(whole.t.z, out.m_DeltaX.t.z, kTolerance);
        // Compares the tangents of half the yaw: the quotient is the same for q and -q, so the
        // sign of the product does not matter.
        EXPECT_NEAR(whole.q.y / whole.q.w, out.m_DeltaX.q.y / out.m_DeltaX.q.w, 1e-4f);
        c.m_LoopBlend = false;
    }
    {
        SCOPED_TRACE("position Y baked");
        c.m_LoopBlend = c.m_LoopBlendPositionY = true;
        c.m_Level = 0.25f;
        EvaluateGenericRootMotion(c, Request(0.2f, 0.7f), out, *fixture.scratch);
        EXPECT_EQ(0.0f, out.m_DeltaX.t.y);
        // The start is at 0.1 and the level 0.25, so start, stop and current are all held at 0.35,
        // although the curve rises to 0.3.
        const float height = c.m_MotionStartX.t.y + 0.25f;
        EXPECT_FLOAT_EQ(height, out.m_CurrentX.t.y);
        EXPECT_FLOAT_EQ(height, out.m_StartX.t.y);
        EXPECT_FLOAT_EQ(height, out.m_StopX.t.y);
        c.m_LoopBlend = c.m_LoopBlendPositionY = false;
        c.m_Level = 0.0f;
    }
    {
        SCOPED_TRACE("90 degrees with keep-orientation");
        c.m_OrientationOffsetY = 90.0f;
        c.m_KeepOriginalOrientation = true;
        EvaluateGenericRootMotion(c, Request(0.2f, 0.7f), out, *fixture.scratch);
        // The start's own 10 degrees are cancelled, so it faces exactly 90 degrees: sin and cos of
        // 45 degrees.
        ExpectXformNear(R::Xf {R::ToVec(out.m_StartX.t), {0, std::sqrt(0.5), 0, std::sqrt(0.5)}, {1, 1, 1}}, out.m_StartX);
    }
    {
        SCOPED_TRACE("400 degrees saturates");
        // Keep-orientation is still set from the block above, so the start shows the limited
        // offset alone. The limit lies just short of a half turn, hence w is tiny but above 0.
        c.m_OrientationOffsetY = 400.0f;
        EvaluateGenericRootMotion(c, Request(0.2f, 0.7f), out, *fixture.scratch);
        EXPECT_TRUE(AllFinite(&out.m_DeltaX, 4 * sizeof(xform)));
        EXPECT_NEAR(1.0f, std::fabs(out.m_StartX.q.y), 1e-5f);
        EXPECT_NEAR(0.0f, out.m_StartX.q.w, 1e-5f);
        EXPECT_GT(out.m_StartX.q.w, 0.0f);
        c.m_OrientationOffsetY = 0.0f;
        c.m_KeepOriginalOrientation = false;
    }
    {
        SCOPED_TRACE("a half-turn delta: w exactly 0");
        // Only the curves change; the constant's start and stop stay as they were. That is
        // harmless without loop blend, as the step then needs just the previous and current
        // transforms.
        fixture.SetXform(0, X(0, 0, 0, 0, 0, 0, 1), X(0, 0, 0, 0, 1, 0, 0));
        EvaluateGenericRootMotion(c, Request(0.0f, 1.0f), out, *fixture.scratch);
        EXPECT_EQ(0.0f, out.m_CurrentX.q.w);
        // w = 0 is replaced by 0.000001, so the tangent is 1 / 0.000001. Normalising (0, 1e6, 0,
        // 1) leaves w = 0.000001 / sqrt(1 + 1e-12).
        const double length = std::sqrt(1.0 + 1e-12);
        EXPECT_NEAR(0.000001 / length, out.m_DeltaX.q.w, 1e-8);
        EXPECT_NEAR(1.0f, std::fabs(out.m_DeltaX.q.y), 1e-6f);
    }
}

// ---- Humanoid clips ---------------------------------------------------------------------------

TEST(ClipEvaluation, HumanClipMatchesTheReference)
{
    struct Options
    {
        const char* name;
        bool keepOrientation, keepY, keepXZ, heightFromFeet, positionY;
        float offsetY, level;
        bool loopBlend;   // the loop correction changes all but deltaX: only deltaX is compared
    } options[] = {
        {"all clear", false, false, false, false, false, 0, 0, false},
        {"offsets", false, false, false, false, false, 25.0f, 0.3f, false},
        {"keep all", true, true, true, false, false, -40.0f, 0.1f, false},
        {"height from feet", false, false, false, true, false, 0, 0.2f, false},
        {"height from feet, keep Y", false, true, false, true, false, 10.0f, 0.2f, false},
        {"baked Y", false, true, false, false, true, 0, 0.4f, false},
        {"loop blend, wraps through the stop root", false, false, false, false, false, 15.0f, 0.1f, true},
        {"loop blend, height from feet and keep all", true, true, true, true, false, -20.0f, 0.2f, true},
    };
    // With loop blend 0.9 to 0.15 wraps forwards and 0.05 to 0.8 backwards. 0.7 to 0.2 sits at the
    // bound of half a cycle and is no wrap. The targets cover the projection, the body and goals,
    // at the stop and inside the clip.
    struct Times
    {
        float previous, time;
        int32_t index;
        float target;
    } times[] = {{0.2f, 0.4f, 0, 1.0f}, {0.3f, 0.6f, 1, 0.8f}, {0.1f, 0.5f, 2, 0.9f}, {0.5f, 0.5f, 5, 1.0f}, {0.7f, 0.2f, 3, 0.3f},
                 {0.9f, 0.15f, 0, 1.0f}, {0.05f, 0.8f, 1, 0.5f}};
    EvalClip fixture;
    fixture.SetHumanCurves();
    RefClip ref {fixture};
    for (const Options& o : options)
    {
        ClipMuscleConstant& c = *fixture.constant;
        c.m_KeepOriginalOrientation = o.keepOrientation;
        c.m_KeepOriginalPositionY = o.keepY;
        c.m_KeepOriginalPositionXZ = o.keepXZ;
        c.m_HeightFromFeet = o.heightFromFeet;
        c.m_LoopBlendPositionY = o.positionY;
        c.m_OrientationOffsetY = o.offsetY;
        c.m_Level = o.level;
        c.m_LoopBlend = o.loopBlend;
        for (const Times& t : times)
        {
            SCOPED_TRACE(testing::Message() << o.name << ", " << t.previous << " to " << t.time << ", target " << t.index << " at " << t.target);
            const ClipSampleRequest request = Request(t.previous, t.time, t.index, t.target);
            // A human clip has no generic current transform: the mark has to be replaced by the
            // identity.
            fixture.output->m_CurrentX = kSentinel;
            EvaluateHumanClip(c, request, *fixture.output, *fixture.scratch);
            const RefClip::Human expected = ref.EvaluateHuman(request);
            ExpectXformNear(expected.delta, fixture.output->m_DeltaX);
            ExpectIdentity(fixture.output->m_CurrentX);
            if (o.loopBlend)
                continue;
            ExpectXformNear(expected.root, fixture.output->m_Pose.m_RootX);
            ExpectXformNear(expected.previous, fixture.output->m_PreviousX);
            ExpectXformNear(expected.target, fixture.output->m_TargetX);
            // The previous feet are the plain samples, relative to the root, so no projection or
            // offset enters them.
            ExpectXformNear(ref.Sample(14, t.previous), fixture.output->m_PreviousLeftFootX);
            ExpectXformNear(ref.Sample(21, t.previous), fixture.output->m_PreviousRightFootX);
            EXPECT_FLOAT_EQ(t.time, fixture.output->m_NormalizedTime);
        }
    }
}

TEST(ClipEvaluation, HumanClipWithFlagsClear)
{
    EvalClip fixture;
    fixture.SetHumanCurves();
    const ClipMuscleConstant& c = *fixture.constant;
    ClipEvalOutput& out = *fixture.output;
    EvaluateHumanClip(c, Request(0.2f, 0.6f), out, *fixture.scratch);
    // The pose root relative to its projection: height only, no turn about the vertical axis.
    EXPECT_NEAR(0.0f, out.m_Pose.m_RootX.t.x, kTolerance);
    EXPECT_NEAR(0.0f, out.m_Pose.m_RootX.t.z, kTolerance);
    EXPECT_NEAR(0.0f, ProjectYaw(out.m_Pose.m_RootX.q).y, kTolerance);
    // deltaX from the projected previous and current roots (no division guard needed here).
    auto project = [](const xform& x) {
        // With flags, level and offset clear the projection keeps the position, height included,
        // and cuts the rotation down to its yaw.
        xform p = x;
        p.q = ProjectYaw(x.q);
        return p;
    };
    const xform previous = project(SampleRootX(c, *fixture.scratch, 0.2f));
    const xform current = project(SampleRootX(c, *fixture.scratch, 0.6f));
    // Both rotations are pure yaws, so the product is one too and can be compared without
    // rebuilding it from a tangent.
    const xform delta = InverseMultiplyXform(previous, current);
    ExpectXformNear(delta, out.m_DeltaX);
    // targetX: the projected stop root seen from the projected current root.
    const xform stop = MultiplyXform(c.m_StartX, InverseMultiplyXform(c.m_DeltaPose.m_RootX, kIdentityXform));
    ExpectXformNear(InverseMultiplyXform(current, project(stop)), out.m_TargetX);
}

TEST(ClipEvaluation, TargetTimeOneSamplesTheRootOnlyTwice)
{
    // A streamed clip's cache remembers the time of its last reading: with target time 1.0
    // that is the current time (no third root reading, the stop root of the constant is
    // taken); with another target time, the target time.
    EvalClip fixture(true);
    ClipMuscleConstant& c = *fixture.constant;
    // Only the root is connected, so the root reading is the one that matters for the time left in
    // the cache.
    for (int slot = 7; slot < 14; ++slot)
        c.m_IndexArray[slot] = slot;
    // Makes the clip times differ from the normalized ones: 0.5 becomes 0.6 and the target 0.75
    // becomes 0.9. A third reading at the stop would leave 1.2 in the cache.
    c.m_StopTime = 1.2f;
    EvaluateHumanClip(c, Request(0.1f, 0.5f, 0, 1.0f), *fixture.output, *fixture.scratch);
    EXPECT_FLOAT_EQ(0.6f, fixture.scratch->m_Cache->m_Streamed.m_Time);
    EvaluateHumanClip(c, Request(0.5f, 0.6f, 0, 0.75f), *fixture.output, *fixture.scratch);
    EXPECT_FLOAT_EQ(0.9f, fixture.scratch->m_Cache->m_Streamed.m_Time);
}

TEST(ClipEvaluation, MirroredGoalTargetsSampleThePartnerAndTurn)
{
    // The half turn is about the vertical axis for the feet (2 and 3) and about the z axis for the
    // hands (4 and 5).
    struct Case
    {
        int32_t index;
        float4 halfTurn;
    } cases[] = {{2, {0, 1, 0, 0}}, {3, {0, 1, 0, 0}}, {4, {0, 0, 1, 0}}, {5, {0, 0, 1, 0}}};
    EvalClip fixture;
    fixture.SetHumanCurves();
    ClipMuscleConstant& c = *fixture.constant;
    // Reflection in the plane x = 0: the translation changes its sign in x, the rotation in y and
    // z.
    auto mirror = [](xform x) {
        x.t.x = -x.t.x;
        x.q.y = -x.q.y;
        x.q.z = -x.q.z;
        return x;
    };
    // Multiplies the half turn on the right of the rotation, so it acts in the goal's own axes,
    // and leaves the translation alone.
    auto turn = [](xform x, const float4& h) {
        xform r = {};
        r.q = h;
        r.s = {1, 1, 1, 1};
        xform q = MultiplyXform(xform {{0, 0, 0, 0}, x.q, {1, 1, 1, 1}}, r);
        x.q = q.q;
        return x;
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.index);
        // Pairs 2 with 3 and 4 with 5. The plain run asks for the partner, since a mirrored left
        // foot comes from the right one.
        const int partner = k.index % 2 == 0 ? k.index + 1 : k.index - 1;
        c.m_Mirror = false;
        EvaluateHumanClip(c, Request(0.3f, 0.55f, partner, 0.8f), *fixture.output, *fixture.scratch);
        // A copy, as the mirrored run writes into the same output.
        const ClipEvalOutput plain = *fixture.output;
        c.m_Mirror = true;
        EvaluateHumanClip(c, Request(0.3f, 0.55f, k.index, 0.8f), *fixture.output, *fixture.scratch);
        const ClipEvalOutput& out = *fixture.output;
        ExpectXformNear(turn(mirror(plain.m_TargetX), k.halfTurn), out.m_TargetX);
        ExpectXformNear(mirror(plain.m_DeltaX), out.m_DeltaX);
        ExpectXformNear(mirror(plain.m_PreviousX), out.m_PreviousX);
        // The previous feet change sides as well and take the same half turn as a foot target. The
        // root and the step above are reflected only.
        ExpectXformNear(turn(mirror(plain.m_PreviousRightFootX), {0, 1, 0, 0}), out.m_PreviousLeftFootX);
        ExpectXformNear(turn(mirror(plain.m_PreviousLeftFootX), {0, 1, 0, 0}), out.m_PreviousRightFootX);
        HumanPose mirrored = plain.m_Pose;
        MirrorHumanPose(mirrored);
        ExpectXformNear(mirrored.m_RootX, out.m_Pose.m_RootX);
        ExpectXformNear(mirrored.m_GoalArray[0].m_X, out.m_Pose.m_GoalArray[0].m_X);
        EXPECT_NEAR(mirrored.m_DoFArray[2], out.m_Pose.m_DoFArray[2], 1e-6f);
    }
}

TEST(ClipEvaluation, HeightFromFeet)
{
    // Root height is 1 and its rotation the identity, so a foot at -0.7 is 0.3 above the ground.
    // The projection is at 0.3 + 0.15 = 0.45 and the pose root 0.55 above it, which is 0.7 - 0.15.
    struct Case
    {
        const char* name;
        float leftY, rightY;
        float expectedRelY;   // pose root height above its projection, without the level
    } cases[] = {{"both feet above the root", 0.2f, 0.3f, 0.0f}, {"left foot lowest", -0.9f, -0.5f, 0.9f}, {"right foot lowest", -0.4f, -0.7f, 0.7f}};
    EvalClip fixture;
    fixture.SetHumanCurves();
    ClipMuscleConstant& c = *fixture.constant;
    c.m_HeightFromFeet = true;
    c.m_Level = 0.15f;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        // Start and stop values are equal, so the curves are constant and the times of the request
        // do not matter.
        fixture.SetXform(7, X(0.1f, 1.0f, 0.2f, 0, 0, 0, 1), X(0.1f, 1.0f, 0.2f, 0, 0, 0, 1));
        fixture.SetXform(14, X(-0.1f, k.leftY, 0.0f, 0, 0, 0, 1), X(-0.1f, k.leftY, 0.0f, 0, 0, 0, 1));
        fixture.SetXform(21, X(0.1f, k.rightY, 0.0f, 0, 0, 0, 1), X(0.1f, k.rightY, 0.0f, 0, 0, 0, 1));
        EvaluateHumanClip(c, Request(0.2f, 0.5f), *fixture.output, *fixture.scratch);
        EXPECT_NEAR(k.expectedRelY - 0.15f, fixture.output->m_Pose.m_RootX.t.y, kTolerance);
    }
}

// ---- Loop correction and match target -------------------------------------------------------

namespace
{
    // The projection and rel() of the tests' flags-clear clips, from the library's scalar products.
    xform Project(const xform& x)
    {
        xform p = x;
        p.q = ProjectYaw(x.q);
        return p;
    }
    // What the projection leaves of x, that is Project(x) * Rel(x) = x. The correction works on
    // this part, so it changes the pose and not the path over the ground.
    xform Rel(const xform& x) { return InverseMultiplyXform(Project(x), x); }
}

TEST(ClipEvaluation, LoopCorrectionGrowsWithTheTime)
{
    EvalClip fixture;
    fixture.SetHumanCurves();
    ClipMuscleConstant& c = *fixture.constant;
    const xform stop = MultiplyXform(c.m_StartX, InverseMultiplyXform(c.m_DeltaPose.m_RootX, kIdentityXform));
    // Solves Rel(stop) * correction = Rel(start). Applied in full at the stop, it makes the pose
    // there equal to the pose at the start, so that the loop closes.
    const xform correction = InverseMultiplyXform(Rel(stop), Rel(c.m_StartX));
    struct Case
    {
        const char* name;
        float time;
    } cases[] = {{"at the start nothing changes", 0.0f}, {"half way", 0.5f}, {"close to the stop nearly all", 0.999f}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        const float previous = std::max(0.0f, k.time - 0.05f);   // no wrap: the deltas agree
        c.m_LoopBlend = false;
        EvaluateHumanClip(c, Request(previous, k.time), *fixture.output, *fixture.scratch);
        const ClipEvalOutput plain = *fixture.output;
        c.m_LoopBlend = true;
        EvaluateHumanClip(c, Request(previous, k.time), *fixture.output, *fixture.scratch);
        const ClipEvalOutput& out = *fixture.output;
        // The weight is the normalized time: half way, muscle 1 gains 0.5 * 0.02 = 0.01.
        for (int m = 0; m < 4; ++m)
            EXPECT_NEAR(plain.m_Pose.m_DoFArray[m] + k.time * c.m_DeltaPose.m_DoFArray[m], out.m_Pose.m_DoFArray[m], 1e-5f);
        ExpectXformNear(MultiplyXform(plain.m_Pose.m_RootX, WeightXform(correction, k.time)), out.m_Pose.m_RootX);
        ExpectXformNear(MultiplyXform(plain.m_Pose.m_GoalArray[2].m_X, WeightXform(c.m_DeltaPose.m_GoalArray[2].m_X, k.time)),
                        out.m_Pose.m_GoalArray[2].m_X);
        // The previous root and feet are corrected with the weight of the previous time, not the
        // current one. With one weight for both, the previous transforms would be pulled too far.
        ExpectXformNear(MultiplyXform(plain.m_PreviousX, WeightXform(correction, previous)), out.m_PreviousX);
        ExpectXformNear(MultiplyXform(plain.m_PreviousLeftFootX, WeightXform(c.m_DeltaPose.m_GoalArray[0].m_X, previous)), out.m_PreviousLeftFootX);
        ExpectXformNear(MultiplyXform(plain.m_PreviousRightFootX, WeightXform(c.m_DeltaPose.m_GoalArray[1].m_X, previous)), out.m_PreviousRightFootX);
        ExpectXformNear(plain.m_DeltaX, out.m_DeltaX);
        // Compared once more without WeightXform, so that an error in that function cannot hide a
        // change at weight 0.
        if (k.time == 0.0f)
        {
            ExpectXformNear(plain.m_Pose.m_RootX, out.m_Pose.m_RootX);
            EXPECT_NEAR(plain.m_Pose.m_DoFArray[1], out.m_Pose.m_DoFArray[1], 1e-6f);
        }
    }
}

TEST(ClipEvaluation, MatchTargetsAcrossCycles)
{
    EvalClip fixture;
    fixture.SetHumanCurves();
    ClipMuscleConstant& c = *fixture.constant;
    c.m_LoopBlend = true;
    c.m_CycleOffset = 0.1f;
    const xform stop = MultiplyXform(c.m_StartX, InverseMultiplyXform(c.m_DeltaPose.m_RootX, kIdentityXform));
    // The way over the ground of one cycle, from the projected start to the projected stop.
    const xform cycle = InverseMultiplyXform(Project(c.m_StartX), Project(stop));
    const xform correction = InverseMultiplyXform(Rel(stop), Rel(c.m_StartX));
    {
        SCOPED_TRACE("two cycles ahead");
        EvaluateHumanClip(c, Request(0.2f, 0.3f, 0, 0.5f), *fixture.output, *fixture.scratch);
        const xform sameCycle = fixture.output->m_TargetX;   // 0.5 + 0.1: the same mapped time as 2.5 + 0.1
        // 2.5 + 0.1 has the same fraction as 0.5 + 0.1 but two whole cycles more, so the target is
        // the same one with the way of a cycle multiplied on twice.
        EvaluateHumanClip(c, Request(0.2f, 0.3f, 0, 2.5f), *fixture.output, *fixture.scratch);
        ExpectXformNear(MultiplyXform(MultiplyXform(sameCycle, cycle), cycle), fixture.output->m_TargetX, 1e-4f);
    }
    {
        SCOPED_TRACE("body target at the stop");
        EvaluateHumanClip(c, Request(0.2f, 0.3f, 0, 1.0f), *fixture.output, *fixture.scratch);
        const xform projectedStopFromCurrent = fixture.output->m_TargetX;   // InverseMultiply(proj(P), proj(E))
        // The body at the stop is its projection times Rel(stop), with the correction at full
        // weight 1; together the last two give Rel(start).
        EvaluateHumanClip(c, Request(0.2f, 0.3f, 1, 1.0f), *fixture.output, *fixture.scratch);
        ExpectXformNear(MultiplyXform(projectedStopFromCurrent, MultiplyXform(Rel(stop), correction)), fixture.output->m_TargetX, 1e-4f);
    }
    {
        SCOPED_TRACE("goal target");
        EvaluateHumanClip(c, Request(0.2f, 0.3f, 1, 0.6f), *fixture.output, *fixture.scratch);
        const xform body = fixture.output->m_TargetX;
        EvaluateHumanClip(c, Request(0.2f, 0.3f, 4, 0.6f), *fixture.output, *fixture.scratch);
        // The sampler takes clip time, so the offset is added by hand: 0.6 + 0.1 = 0.7, which is
        // also the weight of the goal's correction. Target index 4 is goal 2.
        const xform goal = SampleGoalX(c, *fixture.scratch, 0.7f, 2);
        ExpectXformNear(MultiplyXform(body, MultiplyXform(goal, WeightXform(c.m_DeltaPose.m_GoalArray[2].m_X, 0.7f))), fixture.output->m_TargetX, 1e-4f);
    }
}

TEST(ClipEvaluation, DeltaPoseDoesNotChangeTheDeltaOutsideTheWrap)
{
    EvalClip fixture;
    fixture.SetHumanCurves();
    ClipMuscleConstant& c = *fixture.constant;
    c.m_LoopBlend = true;
    // 0.2 to 0.4 is no wrap, so the step needs neither start nor stop, and the stop root derived
    // from the delta pose must not reach it.
    EvaluateHumanClip(c, Request(0.2f, 0.4f, 1, 0.7f), *fixture.output, *fixture.scratch);
    const xform before = fixture.output->m_DeltaX;
    const xform target = fixture.output->m_TargetX;
    c.m_DeltaPose.m_RootX = XAxis(1.0f, 0.5f, -2.0f, 0, 1, 0, 80.0f);
    EvaluateHumanClip(c, Request(0.2f, 0.4f, 1, 0.7f), *fixture.output, *fixture.scratch);
    // Compared by bytes: the same inputs have to give the same result without any rounding
    // difference.
    EXPECT_EQ(0, std::memcmp(&before, &fixture.output->m_DeltaX, sizeof(xform)));
    EXPECT_NE(0, std::memcmp(&target, &fixture.output->m_TargetX, sizeof(xform)));   // the correction did see it
}

TEST(ClipEvaluation, EvaluationAllocatesNothing)
{
    EvalClip fixture;
    fixture.SetHumanCurves();
    fixture.SetMotionCurves();
    // Turns on loop correction, mirror and height from feet, and the times wrap with a target in a
    // later cycle, so the count covers these paths too.
    fixture.constant->m_LoopBlend = fixture.constant->m_Mirror = fixture.constant->m_HeightFromFeet = true;
    // Taken after the fixture has made scratch and output; from here on the count must stand
    // still.
    const int allocations = fixture.allocator.allocations;
    EvaluateHumanClip(*fixture.constant, Request(0.9f, 0.1f, 3, 2.2f), *fixture.output, *fixture.scratch);
    EvaluateGenericRootMotion(*fixture.constant, Request(0.9f, 0.1f), *fixture.output, *fixture.scratch);
    EvaluateClipValues(*fixture.constant, Request(0.9f, 0.1f), *fixture.output, *fixture.scratch);
    EXPECT_EQ(allocations, fixture.allocator.allocations);
}

// ---- Four-lane arithmetic and bad input -----------------------------------------------------

TEST(ClipEvaluation, RefinedReciprocalsMatchDoublePrecision)
{
    // Steps by a factor of 1.37, so the values spread over thirteen powers of ten and fall on
    // varied mantissas.
    for (double x = 1e-6; x < 1e7; x *= 1.37)
    {
        for (double sign : {1.0, -1.0})
        {
            SCOPED_TRACE(sign * x);
            const __m128 v = _mm_set1_ps(float(sign * x));
            const double reciprocal = lanes::First(lanes::Reciprocal(v));
            // Multiplies by the value rounded to float, as that is what the lane holds; with x
            // itself, the rounding of the input would count as an error of the reciprocal.
            EXPECT_NEAR(1.0, reciprocal * double(float(sign * x)), 3e-7);   // the estimate alone is off by up to 3e-4
            // The square root has no real result for the negative values, so only the reciprocal
            // is tried with both signs.
            if (sign > 0)
            {
                const double root = lanes::First(lanes::ReciprocalSqrt(v));
                EXPECT_NEAR(1.0, root * std::sqrt(double(float(x))), 3e-7);
            }
        }
    }
}

TEST(ClipEvaluation, BadInputGivesFiniteResults)
{
    EvalClip fixture;
    fixture.SetHumanCurves();
    fixture.SetMotionCurves();
    ClipMuscleConstant& c = *fixture.constant;
    // With these flags the times also reach the cycle count, the correction weights and the
    // partner goals, places where a NaN or infinity could spread.
    c.m_LoopBlend = c.m_HeightFromFeet = c.m_Mirror = true;
    struct Case
    {
        const char* name;
        ClipSampleRequest request;
    } cases[] = {
        {"times not a number", Request(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(), 2,
                                       std::numeric_limits<float>::quiet_NaN())},
        {"infinite times", Request(-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), 1,
                                   std::numeric_limits<float>::infinity())},
        {"a target a billion cycles ahead", Request(0.1f, 0.2f, 0, 1e9f)},
        {"a target index past the goals", Request(0.1f, 0.2f, 9, 0.5f)},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        EvaluateHumanClip(c, k.request, *fixture.output, *fixture.scratch);
        EXPECT_TRUE(PoseFinite(fixture.output->m_Pose));
        EXPECT_TRUE(AllFinite(&fixture.output->m_DeltaX, 8 * sizeof(xform)));
        EXPECT_TRUE(std::isfinite(fixture.output->m_NormalizedTime));
        EvaluateGenericRootMotion(c, k.request, *fixture.output, *fixture.scratch);
        // The generic evaluation is checked on delta, current, start and stop, the first four of
        // the eight transforms.
        EXPECT_TRUE(AllFinite(&fixture.output->m_DeltaX, 4 * sizeof(xform)));
    }
    {
        // A constant made in code is not checked as file data is: an index past the clip's
        // curves and values reads as a missing curve.
        SCOPED_TRACE("index past the curves");
        // With the flags clear nothing is added to the values afterwards, so a missing curve shows
        // as exactly 0. Slot 7 is the root's x translation, slot 42 the first muscle.
        c.m_LoopBlend = c.m_HeightFromFeet = c.m_Mirror = false;
        c.m_IndexArray[7] = kCurves + 1000;
        c.m_IndexArray[42] = kCurves + 1000;
        EvaluateHumanClip(c, Request(0.1f, 0.2f), *fixture.output, *fixture.scratch);
        EXPECT_EQ(0.0f, fixture.output->m_Pose.m_DoFArray[0]);
        EXPECT_EQ(0.0f, SampleRootX(c, *fixture.scratch, 0.5f).t.x);
    }
    {
        SCOPED_TRACE("a constant without clip");
        ClipMuscleConstant empty;
        ResetClipMuscleConstant(empty);
        // The motion and root slots claim curves, so the evaluation cannot stop at empty indices
        // and has to cope with the missing clip itself.
        for (int slot = 0; slot < 14; ++slot)
            empty.m_IndexArray[slot] = slot;
        ClipEvalScratch* scratch = CreateClipEvalScratch(empty, false, nullptr, fixture.allocator);
        ClipEvalOutput* output = CreateClipEvalOutput(empty, fixture.allocator);
        // ASSERT ends the test at once, as the evaluations below dereference both pointers.
        ASSERT_NE(nullptr, scratch);
        ASSERT_NE(nullptr, output);
        EvaluateHumanClip(empty, Request(0.1f, 0.2f), *output, *scratch);
        EvaluateGenericRootMotion(empty, Request(0.1f, 0.2f), *output, *scratch);
        // No clip means that the curves read as their defaults, so step and pose root have to be
        // the exact identity.
        ExpectIdentity(output->m_DeltaX);
        ExpectIdentity(output->m_Pose.m_RootX);
        DestroyClipEvalScratch(scratch, fixture.allocator);
        DestroyClipEvalOutput(output, fixture.allocator);
    }
}
}
