/*
 * Adds, subtracts, scales, mixes, layers and mirrors human poses. Except when mirroring, the five
 * transforms and 92 muscles are reached by a running index, so values and mask bits are looked up
 * the same way in each loop. Transforms combine by composition or normalised quaternion sums,
 * muscles by plain arithmetic. Inputs still needed are held in locals before the destination is
 * written, as it may be a source too.
 */
#include "Runtime/torvane/HumanPoseBlend.h"

#include "Runtime/torvane/Internal/PoseLanes.h"

#include <algorithm>
#include <utility>

namespace torvane
{
using namespace lanes;
namespace human_pose_blend_local {}
using namespace human_pose_blend_local;

// Named rather than anonymous: in a jumbo batch an anonymous namespace is shared with other
// sources whose helpers would hide the four-lane ones.
namespace human_pose_blend_local
{
    constexpr int kTransformCount = 1 + kGoalCount;

    // The root (0) and the goals' transforms (1 to 4).
    xform& PoseXform(HumanPose& pose, int i) { return i == 0 ? pose.m_RootX : pose.m_GoalArray[i - 1].m_X; }
    const xform& PoseXform(const HumanPose& pose, int i) { return i == 0 ? pose.m_RootX : pose.m_GoalArray[i - 1].m_X; }
    uint32_t XformBit(int i) { return i == 0 ? kMaskRootBit : kMaskFirstGoalBit + static_cast<uint32_t>(i - 1); }

    // Body muscles, then the left and right hands' finger muscles, as one list of 92 values.
    constexpr int kMuscleTotal = kBodyDoFCount + 2 * kHandDoFCount;
    // Indices 0 to 51 are body muscles, 52 to 71 the left hand's, 72 to 91 the right hand's. Index
    // 75 becomes 23 without the body count, then 3 in the right hand. Nothing checks the range, so
    // i must stay below kMuscleTotal.
    float& Muscle(HumanPose& pose, int i)
    {
        if (i < kBodyDoFCount)
            return pose.m_DoFArray[i];
        i -= kBodyDoFCount;
        return i < kHandDoFCount ? pose.m_LeftHandPose.m_DoFArray[i] : pose.m_RightHandPose.m_DoFArray[i - kHandDoFCount];
    }
    float Muscle(const HumanPose& pose, int i) { return Muscle(const_cast<HumanPose&>(pose), i); }
    // The 20 finger muscles of a hand share one bit, so a mask takes or leaves a hand whole.
    uint32_t MuscleBit(int i)
    {
        if (i < kBodyDoFCount)
            return kMaskFirstMuscleBit + static_cast<uint32_t>(i);
        return i < kBodyDoFCount + kHandDoFCount ? kMaskLeftHandBit : kMaskRightHandBit;
    }

    // Scaling only x, y and z before normalising multiplies the tangent of the half angle by w: a
    // 90 degree turn at 0.5 goes from tangent 1 to 0.5, about 53 degrees rather than 45. Scale is
    // raised to the power w, so 4 at 0.5 gives 2.
    void WeightLanes(const xform& x, float w, xform& out)
    {
        Store(out.t, _mm_mul_ps(Load(x.t), _mm_set1_ps(w)));
        Store(out.q, NormalizeQuat(_mm_mul_ps(Load(x.q), _mm_setr_ps(w, w, w, 1.0f))));
        Store(out.s, Pow(Load(x.s), w));
    }

    // Reflected in the plane x = 0, a turn about x keeps its sense while turns about y and z
    // reverse. Scale has no side and stays.
    void MirrorXform(xform& x)
    {
        x.t.x = -x.t.x;
        x.q.y = -x.q.y;
        x.q.z = -x.q.z;
    }
}

void AddHumanPose(HumanPose& destination, const HumanPose& a, const HumanPose& b)
{
    for (int i = 0; i < kTransformCount; ++i)
    {
        xform r;
        Multiply(PoseXform(a, i), PoseXform(b, i), r);
        PoseXform(destination, i) = r;
    }
    for (int i = 0; i < kMuscleTotal; ++i)
        Muscle(destination, i) = Muscle(a, i) + Muscle(b, i);
}

void SubtractHumanPose(HumanPose& destination, const HumanPose& a, const HumanPose& b)
{
    for (int i = 0; i < kTransformCount; ++i)
    {
        xform r;
        // b is the operand that is inverted. Composition depends on order, so AddHumanPose needs b
        // as its first operand to lead back to a.
        InverseMultiply(PoseXform(b, i), PoseXform(a, i), r);
        PoseXform(destination, i) = r;
    }
    for (int i = 0; i < kMuscleTotal; ++i)
        Muscle(destination, i) = Muscle(a, i) - Muscle(b, i);
}

void WeightHumanPose(HumanPose& destination, const HumanPose& source, float w)
{
    for (int i = 0; i < kTransformCount; ++i)
    {
        xform r;
        WeightLanes(PoseXform(source, i), w, r);
        PoseXform(destination, i) = r;
    }
    for (int i = 0; i < kMuscleTotal; ++i)
        Muscle(destination, i) = Muscle(source, i) * w;
}

void BlendHumanPosesWeighted(HumanPose& destination, const HumanPose* const* sources, const float* weights, uint32_t count)
{
    float total = 0.0f;
    for (uint32_t k = 0; k < count; ++k)
        total += weights[k];
    // Weight missing from 1 enters the quaternion sum as that much of the identity: weights 0.5
    // and 0.2 leave 0.3. With no poses, or all weights 0, the rotation is then the identity
    // instead of a zero quaternion. Translations and muscles are not divided by a total above 1.
    const __m128 rest = _mm_setr_ps(0.0f, 0.0f, 0.0f, std::clamp(1.0f - total, 0.0f, 1.0f));
    for (int i = 0; i < kTransformCount; ++i)
    {
        __m128 t = _mm_setzero_ps();
        __m128 q = _mm_setzero_ps();
        __m128 s = _mm_set1_ps(1.0f);
        for (uint32_t k = 0; k < count; ++k)
        {
            const xform& x = PoseXform(*sources[k], i);
            const __m128 w = _mm_set1_ps(weights[k]);
            t = _mm_add_ps(t, _mm_mul_ps(w, Load(x.t)));
            // A quaternion and its negative are the same rotation, so each source is matched in
            // sign to the sum so far; otherwise nearly equal rotations could cancel out.
            q = _mm_add_ps(q, _mm_mul_ps(w, AlignSign(q, Load(x.q))));
            s = _mm_mul_ps(s, Pow(Load(x.s), weights[k]));
        }
        xform& d = PoseXform(destination, i);
        Store(d.t, t);
        Store(d.q, NormalizeQuat(_mm_add_ps(q, rest)));
        Store(d.s, s);
    }
    // Sum first, write after: the destination may be one of the sources.
    float muscles[kMuscleTotal] = {};
    for (uint32_t k = 0; k < count; ++k)
        for (int i = 0; i < kMuscleTotal; ++i)
            muscles[i] += weights[k] * Muscle(*sources[k], i);
    for (int i = 0; i < kMuscleTotal; ++i)
        Muscle(destination, i) = muscles[i];
}

void AddHumanPoseMasked(HumanPose& destination, const HumanPose& source, float w, const HumanMask& mask)
{
    // Written this way round, the test also turns away a weight that is not a number.
    if (!(w > 0.0f))
        return;
    for (int i = 0; i < kMuscleTotal; ++i)
        if (mask.Test(MuscleBit(i)))
            Muscle(destination, i) += w * Muscle(source, i);
    for (int i = 0; i < kTransformCount; ++i)
    {
        if (!mask.Test(XformBit(i)))
            continue;
        xform weighted;
        WeightLanes(PoseXform(source, i), w, weighted);
        const xform base = PoseXform(destination, i);
        Multiply(base, weighted, PoseXform(destination, i));
    }
}

void LerpHumanPoseMasked(HumanPose& destination, const HumanPose& source, float w, const HumanMask& mask)
{
    if (!(w > 0.0f))
        return;
    // From 1 upwards the source is copied exactly, so a weight of 1.5 does not overshoot and no
    // rounding creeps in.
    if (w >= 1.0f)
    {
        for (int i = 0; i < kMuscleTotal; ++i)
            if (mask.Test(MuscleBit(i)))
                Muscle(destination, i) = Muscle(source, i);
        for (int i = 0; i < kTransformCount; ++i)
            if (mask.Test(XformBit(i)))
                PoseXform(destination, i) = PoseXform(source, i);
        return;
    }
    for (int i = 0; i < kMuscleTotal; ++i)
        if (mask.Test(MuscleBit(i)))
            Muscle(destination, i) += (Muscle(source, i) - Muscle(destination, i)) * w;
    const __m128 lanesW = _mm_set1_ps(w);
    const __m128 lanesRest = _mm_set1_ps(1.0f - w);
    for (int i = 0; i < kTransformCount; ++i)
    {
        if (!mask.Test(XformBit(i)))
            continue;
        xform& d = PoseXform(destination, i);
        const xform& s = PoseXform(source, i);
        const __m128 dt = Load(d.t);
        const __m128 dq = Load(d.q);
        Store(d.t, _mm_add_ps(dt, _mm_mul_ps(_mm_sub_ps(Load(s.t), dt), lanesW)));
        Store(d.q, NormalizeQuat(_mm_add_ps(_mm_mul_ps(dq, lanesRest), _mm_mul_ps(AlignSign(dq, Load(s.q)), lanesW))));
        // Scales mix geometrically: 1 and 4 at 0.5 give 2, where a straight line would give 2.5.
        Store(d.s, _mm_mul_ps(Pow(Load(d.s), 1.0f - w), Pow(Load(s.s), w)));
    }
}

void MirrorHumanPose(HumanPose& pose)
{
    static constexpr float kSpineHeadSigns[18] = {1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, -1, 1, 0, -1, 1, -1, 0};
    for (int i = 0; i < 18; ++i)
        pose.m_DoFArray[i] *= kSpineHeadSigns[i];
    for (int i = 18; i < 26; ++i)
        std::swap(pose.m_DoFArray[i], pose.m_DoFArray[i + 8]);
    for (int i = 34; i < 43; ++i)
        std::swap(pose.m_DoFArray[i], pose.m_DoFArray[i + 9]);

    MirrorXform(pose.m_RootX);

    std::swap(pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X);
    std::swap(pose.m_GoalArray[2].m_X, pose.m_GoalArray[3].m_X);
    // After the reflection, goals 0 and 1 take a half turn about y, goals 2 and 3 one about z.
    // Mirroring again undoes it: the reflection makes (0, 1, 0, 0) into (0, -1, 0, 0), and the
    // product of the two is the identity.
    const __m128 halfTurnY = _mm_setr_ps(0.0f, 1.0f, 0.0f, 0.0f);
    const __m128 halfTurnZ = _mm_setr_ps(0.0f, 0.0f, 1.0f, 0.0f);
    for (int k = 0; k < kGoalCount; ++k)
    {
        xform& x = pose.m_GoalArray[k].m_X;
        MirrorXform(x);
        Store(x.q, NormalizeQuat(QuatMul(Load(x.q), k < 2 ? halfTurnY : halfTurnZ)));
    }
    std::swap(pose.m_LeftHandPose.m_DoFArray, pose.m_RightHandPose.m_DoFArray);
}
}
