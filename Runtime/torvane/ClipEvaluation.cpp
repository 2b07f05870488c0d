// Clip evaluation: time mapping, reading transforms and human poses from a clip's curves, generic
// root motion from the motion curves and the humanoid evaluation from the body root, with the
// humanoid loop correction and match target. Four-lane arithmetic (Internal/PoseLanes.h);
// nothing allocates.
#include "Runtime/torvane/ClipEval.h"

#include "Runtime/torvane/ClipConstant.h"
#include "Runtime/torvane/ClipSampling.h"
#include "Runtime/torvane/HumanPoseBlend.h"
#include "Runtime/torvane/Internal/PoseLanes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace torvane
{
using namespace lanes;
namespace clip_evaluation_local {}
using namespace clip_evaluation_local;

// Named rather than anonymous: in a jumbo batch an anonymous namespace is shared with other
// sources whose helpers would hide these.
namespace clip_evaluation_local
{
    // Starts of the runs in m_IndexArray. Seven slots make a transform: motion 0 to 6, root 7 to
    // 13, four goals 14 to 41; the body muscles start at 42 and the fingers at 94 and 114. Stored
    // constants are laid out by these numbers, so moving one changes what existing clips mean.
    constexpr int kMotionSlot = 0;
    constexpr int kRootSlot = 7;
    constexpr int kFirstGoalSlot = 14;
    constexpr int kBodyMuscleSlot = 42;
    constexpr int kLeftFingerSlot = 94;
    constexpr int kRightFingerSlot = 114;
    constexpr int kSlotsPerXform = 7;

    constexpr float kDegreesToRadians = 0.0174533f;
    // The float below pi/2: the tangent of the clamped half angle stays finite and positive.
    constexpr float kHalfAngleLimit = 1.5707954f;
    // Stands in for a delta rotation's w of exactly 0 (a half turn) before y / w.
    constexpr float kZeroWGuard = 0.000001f;
    // A match target more cycles ahead than this is taken this many cycles ahead, so that a
    // wild request time cannot keep the evaluation composing for ever.
    constexpr int kMaxTargetCycles = 1024;

    // Keeps x, y and z and clears the w lane.
    inline __m128 Mask3() { return _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)); }

    // Takes translation x, y, z and then rotation x, y, z, w. The rotation's components come from
    // separate curves, so together they need not have length 1 and are normalised before other
    // code treats the conjugate as the inverse.
    xform MakeXform(const float v[kSlotsPerXform])
    {
        xform x;
        Store(x.t, _mm_setr_ps(v[0], v[1], v[2], 0.0f));
        Store(x.q, NormalizeQuat(_mm_setr_ps(v[3], v[4], v[5], v[6])));
        Store(x.s, _mm_set1_ps(1.0f));
        return x;
    }

    // With nothing bound, the seven values give the identity transform. A partly bound transform
    // keeps these defaults in its empty slots.
    void DefaultSlots(float v[kSlotsPerXform])
    {
        for (int i = 0; i < kSlotsPerXform; ++i)
            v[i] = 0.0f;
        v[6] = 1.0f;
    }

    // Evaluates just the seven curves of one transform and leaves the output's values alone, so
    // the previous and target times can be read without disturbing the current sample. Without
    // clip or cache the result is the identity.
    xform SampleSlots(const ClipMuscleConstant& constant, ClipEvalScratch& scratch, float clipTime, int first)
    {
        float v[kSlotsPerXform];
        DefaultSlots(v);
        const Clip* clip = constant.m_Clip.Get();
        if (clip != nullptr && scratch.m_Cache != nullptr)
        {
            for (int i = 0; i < kSlotsPerXform; ++i)
            {
                const int32_t curve = constant.m_IndexArray[first + i];
                if (curve >= 0)
                    v[i] = EvaluateClipCurve(*clip, clipTime, *scratch.m_Cache, static_cast<uint32_t>(curve));
            }
        }
        return MakeXform(v);
    }

    // The sampled values of one evaluation; a slot without curve, or whose curve lies past the
    // values, reads its default.
    struct SampledValues
    {
        const float* m_Values = nullptr;
        uint32_t m_Count = 0;

        float Read(const ClipMuscleConstant& constant, int slot, float fallback) const
        {
            const int32_t curve = constant.m_IndexArray[slot];
            // The sign is tested before the cast, because -1 as an unsigned number would be huge.
            // With m_Count 0 each slot falls back, so a null m_Values is not read.
            return curve >= 0 && static_cast<uint32_t>(curve) < m_Count ? m_Values[curve] : fallback;
        }
        xform ReadXform(const ClipMuscleConstant& constant, int first) const
        {
            float v[kSlotsPerXform];
            DefaultSlots(v);
            // v[i] still holds the default when it is passed as the fallback.
            for (int i = 0; i < kSlotsPerXform; ++i)
                v[i] = Read(constant, first + i, v[i]);
            return MakeXform(v);
        }
    };

    // Places b, given in the frame of a, into the frame a is given in. InvMul goes the other way.
    xform Mul(const xform& a, const xform& b)
    {
        xform r;
        Multiply(a, b, r);
        return r;
    }

    // InverseMultiplyXform with the scale's reciprocal refined by one Newton step.
    xform InvMul(const xform& a, const xform& b)
    {
        // b as seen from a. The conjugate is the inverse only for a rotation of length 1. Without
        // turn or scale, a at x = 2 and b at x = 5 give x = 3.
        const __m128 cq = Conjugate(Load(a.q));
        const __m128 inverseScale = Reciprocal(Load(a.s));
        xform r;
        Store(r.t, _mm_and_ps(_mm_mul_ps(Rotate(cq, _mm_sub_ps(Load(b.t), Load(a.t))), inverseScale), Mask3()));
        Store(r.q, QuatMul(cq, Load(b.q)));
        Store(r.s, _mm_mul_ps(Load(b.s), inverseScale));
        return r;
    }

    xform Inverse(const xform& x) { return InvMul(x, kIdentityXform); }

    // Keeps lanes y and w and renormalises, which drops tilt and leaves the turn about the
    // vertical axis.
    __m128 Yaw(__m128 q) { return NormalizeQuat(_mm_and_ps(q, _mm_castsi128_ps(_mm_setr_epi32(0, -1, 0, -1)))); }

    // The ground frame of one evaluation: the orientation offset (with keep-orientation also the
    // start's turn taken away) and the position offset.
    struct GroundFrame
    {
        __m128 m_Orientation;
        __m128 m_Offset;
    };

    // Derived from the clip's start alone, so one frame serves the start, stop, previous, current
    // and target transforms of an evaluation, and differences between them keep their meaning.
    GroundFrame MakeGroundFrame(const ClipMuscleConstant& constant, const xform& start, float startHeight)
    {
        // Half the angle, because (0, tan(half), 0, 1) normalised is (0, sin(half), 0, cos(half)).
        // An offset of 90 degrees gives a tangent of 1 and the rotation (0, 0.707, 0, 0.707). The
        // clamp limits the offset to about 180 degrees either way.
        const float half = std::clamp(constant.m_OrientationOffsetY * kDegreesToRadians * 0.5f, -kHalfAngleLimit, kHalfAngleLimit);
        GroundFrame frame;
        frame.m_Orientation = NormalizeQuat(_mm_setr_ps(0.0f, std::tan(half), 0.0f, 1.0f));
        // The start's own turn then cancels in Adjust, so the adjusted start faces the orientation
        // offset alone.
        if (constant.m_KeepOriginalOrientation)
            frame.m_Orientation = QuatMul(frame.m_Orientation, Conjugate(Yaw(Load(start.q))));
        float4 offset = {0.0f, constant.m_Level, 0.0f, 0.0f};
        // Puts the start's height at m_Level: with startHeight 0.9 and m_Level 0.1 the offset is
        // -0.8. Without the flag m_Level is simply added to the height as sampled.
        if (constant.m_KeepOriginalPositionY)
            offset.y = constant.m_Level - startHeight;
        // Moves the adjusted start to x = 0 and z = 0, and the other transforms by the same
        // amount.
        if (constant.m_KeepOriginalPositionXZ)
        {
            offset.x = -start.t.x;
            offset.z = -start.t.z;
        }
        frame.m_Offset = Load(offset);
        return frame;
    }

    // The offset is added to the translation as it is; the frame's orientation turns only the
    // rotation, which is first reduced to its yaw. The result is an upright transform.
    xform Adjust(const GroundFrame& frame, const xform& x)
    {
        xform r;
        Store(r.t, _mm_add_ps(Load(x.t), frame.m_Offset));
        Store(r.q, NormalizeQuat(QuatMul(frame.m_Orientation, Yaw(Load(x.q)))));
        r.s = x.s;
        return r;
    }

    // The baking options: what the loop blend keeps of the adjusted start.
    void Bake(const ClipMuscleConstant& constant, const xform& start, xform& x)
    {
        // Holding a component at the start's value removes it from the root delta. A humanoid root
        // is later taken relative to its projection, so the motion removed here stays visible in
        // the pose instead.
        if (constant.m_LoopBlendOrientation)
            x.q = start.q;
        if (constant.m_LoopBlendPositionY)
            x.t.y = start.t.y;
        if (constant.m_LoopBlendPositionXZ)
        {
            x.t.x = start.t.x;
            x.t.z = start.t.z;
        }
    }

    // The delta from the previous to the current adjusted transform, through the stop and the
    // start when the loop wrapped, then turned about the vertical axis only.
    xform RootDelta(const ClipMuscleConstant& constant, const ClipSampleRequest& request, float previousU, float currentU,
                    const xform& previous, const xform& current, const xform& start, const xform& stop)
    {
        xform delta = kIdentityXform;
        if (!constant.m_LoopBlend)
        {
            // Equal times leave the exact identity, so a clip standing still adds no rounding
            // error to the root.
            if (request.m_PreviousTime != request.m_Time)
                delta = InvMul(previous, current);
        }
        else if (!(std::fabs(currentU - previousU) > 0.5f))
        {
            // A jump of more than half a cycle counts as a wrap. Smaller steps, forward or
            // backward, are measured directly.
            if (currentU != previousU)
                delta = InvMul(previous, current);
        }
        else if (currentU < previousU)
            delta = InvMul(previous, Mul(stop, InvMul(start, current)));
        else
            delta = InvMul(previous, Mul(start, InvMul(stop, current)));

        // y / w is the tangent of half the yaw, and a w of 0 would divide by zero. With y 1 the
        // guard gives 1000000, which normalises to nearly (0, 1, 0, 0), still a half turn.
        const float w = delta.q.w == 0.0f ? kZeroWGuard : delta.q.w;
        float yaw = First(_mm_mul_ss(_mm_set_ss(delta.q.y), Reciprocal(_mm_set1_ps(w))));
        // The inputs already agree in baked components; writing zero also removes what rounding
        // leaves.
        if (constant.m_LoopBlendPositionY)
            delta.t.y = 0.0f;
        if (constant.m_LoopBlendPositionXZ)
        {
            delta.t.x = 0.0f;
            delta.t.z = 0.0f;
        }
        if (constant.m_LoopBlendOrientation)
            yaw = 0.0f;
        // Rebuilt from the tangent, as in MakeGroundFrame, so tilt is dropped and a yaw of 0 gives
        // the identity.
        Store(delta.q, NormalizeQuat(_mm_setr_ps(0.0f, yaw, 0.0f, 1.0f)));
        return delta;
    }

    // The lowest of the root and its two feet, in the root's frame.
    float FeetHeight(const xform& root, const xform& leftFoot, const xform& rightFoot)
    {
        // Goals are stored relative to the root, so each foot is placed through it first. An
        // upright root at height 1 with feet at -0.9 and -0.7 gives 0.1.
        return std::min({root.t.y, Mul(root, leftFoot).t.y, Mul(root, rightFoot).t.y});
    }

    // A body root's ground projection (before the baking options).
    xform Project(const ClipMuscleConstant& constant, const GroundFrame& frame, const xform& root, const xform& leftFoot, const xform& rightFoot)
    {
        xform r = Adjust(frame, root);
        // Replaces the height Adjust wrote, using the same vertical offset. EvaluateHumanClip
        // measures startHeight by the same rule; mixing the two rules would shift the start away
        // from m_Level.
        if (constant.m_HeightFromFeet)
            r.t.y = FeetHeight(root, leftFoot, rightFoot) + First(Swizzle<1, 1, 1, 1>(frame.m_Offset));
        return r;
    }

    // Reflects left and right: x of the translation changes sign, and so do the rotation's y and
    // z, while its x and w stay. Applying it twice restores the transform.
    void MirrorXform(xform& x)
    {
        x.t.x = -x.t.x;
        x.q.y = -x.q.y;
        x.q.z = -x.q.z;
    }

    // Multiplying on the right turns x about its own axis and leaves its position alone.
    void TurnOnTheRight(xform& x, __m128 halfTurn) { Store(x.q, QuatMul(Load(x.q), halfTurn)); }

    // The whole part modff drops from the sum, as a cycle count within the limit.
    int WholeCycles(float time, float cycleOffset)
    {
        // A time of 2.75 with an offset of 0.5 gives 3.25, so 3 cycles.
        float whole = 0.0f;
        std::modf(time + cycleOffset, &whole);
        // Only NaN differs from itself. Converting NaN, or a float beyond the range of int, is
        // undefined, hence this test and the clamp before the cast.
        if (!(whole == whole))
            return 0;
        return static_cast<int>(std::clamp(whole, -static_cast<float>(kMaxTargetCycles), static_cast<float>(kMaxTargetCycles)));
    }
}

// Example with start 1 and stop 3: looping, time 2.75 and offset 0.5 give u = 0.25 and clip time
// 1.5; reversed, u = 0.75 and clip time 2.5. Without looping, a time of 1.4 is held at u = 1.
ClipTime MapClipTime(const ClipMuscleConstant& constant, float time, bool reverse)
{
    if (!(time == time))   // not a number: the clip's start
        time = 0.0f;
    float u;
    if (constant.m_LoopBlend)
    {
        float whole = 0.0f;
        // A sum of exactly 1 gives 0, so a looping clip at its end reads its start.
        u = std::modf(time + constant.m_CycleOffset, &whole);
    }
    else
        u = std::clamp(time, 0.0f, 1.0f);
    if (reverse)
        u = 1.0f - u;
    return ClipTime {constant.m_StartTime + (constant.m_StopTime - constant.m_StartTime) * u, u};
}

float4 ProjectYaw(const float4& q) { return ToFloat4(Yaw(Load(q))); }

xform SampleMotionX(const ClipMuscleConstant& constant, ClipEvalScratch& scratch, float clipTime)
{
    return SampleSlots(constant, scratch, clipTime, kMotionSlot);
}

xform SampleRootX(const ClipMuscleConstant& constant, ClipEvalScratch& scratch, float clipTime)
{
    return SampleSlots(constant, scratch, clipTime, kRootSlot);
}

xform SampleGoalX(const ClipMuscleConstant& constant, ClipEvalScratch& scratch, float clipTime, int goal)
{
    // goal has to be 0 to 3. Goal 3 covers slots 35 to 41; one more would read muscle slots as a
    // transform.
    return SampleSlots(constant, scratch, clipTime, kFirstGoalSlot + kSlotsPerXform * goal);
}

// Works on values sampled beforehand, so EvaluateClip has to run on this output first; without
// values each slot gives its default.
void ReadHumanPoseFromValues(const ClipMuscleConstant& constant, ClipEvalOutput& output)
{
    SampledValues values;
    if (output.m_Result != nullptr && output.m_Result->m_Values != nullptr)
    {
        values.m_Values = output.m_Result->m_Values->m_FloatValues.Get();
        values.m_Count = values.m_Values != nullptr ? output.m_Result->m_Values->m_FloatCount : 0;
    }
    HumanPose& pose = output.m_Pose;
    const xform root = values.ReadXform(constant, kRootSlot);
    // Only translation and rotation are copied. The scale keeps its old content, which is why
    // EvaluateHumanClip sets it on its own copy.
    pose.m_RootX.t = root.t;
    pose.m_RootX.q = root.q;
    for (int k = 0; k < kGoalCount; ++k)
    {
        const xform goal = values.ReadXform(constant, kFirstGoalSlot + kSlotsPerXform * k);
        pose.m_GoalArray[k].m_X.t = goal.t;
        pose.m_GoalArray[k].m_X.q = goal.q;
    }
    for (int i = 0; i < kBodyDoFCount; ++i)
        pose.m_DoFArray[i] = values.Read(constant, kBodyMuscleSlot + i, 0.0f);
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = values.Read(constant, kLeftFingerSlot + i, 0.0f);
        pose.m_RightHandPose.m_DoFArray[i] = values.Read(constant, kRightFingerSlot + i, 0.0f);
    }
}

void EvaluateClipValues(const ClipMuscleConstant& constant, const ClipSampleRequest& request, ClipEvalOutput& output, ClipEvalScratch& scratch)
{
    const ClipTime current = MapClipTime(constant, request.m_Time, request.m_Reverse != 0);
    // Written even without a clip, so the normalised time stays current for an empty constant.
    output.m_NormalizedTime = current.m_NormalizedTime;
    const Clip* clip = constant.m_Clip.Get();
    if (clip != nullptr && scratch.m_Cache != nullptr && output.m_Result != nullptr)
        EvaluateClip(*clip, current.m_Time, *scratch.m_Cache, *output.m_Result);
}

void EvaluateGenericRootMotion(const ClipMuscleConstant& constant, const ClipSampleRequest& request, ClipEvalOutput& output,
                               ClipEvalScratch& scratch)
{
    output.m_DeltaX = kIdentityXform;
    output.m_CurrentX = kIdentityXform;
    // The first motion slot stands for all seven. Leaving here keeps m_StartX and m_StopX from an
    // earlier evaluation.
    if (constant.m_IndexArray[kMotionSlot] < 0)
        return;
    const bool reverse = request.m_Reverse != 0;
    const ClipTime previousTime = MapClipTime(constant, request.m_PreviousTime, reverse);
    const ClipTime currentTime = MapClipTime(constant, request.m_Time, reverse);
    const xform previous = SampleMotionX(constant, scratch, previousTime.m_Time);
    const xform current = SampleMotionX(constant, scratch, currentTime.m_Time);

    // The start is adjusted first and left unbaked, since it is the source Bake copies from. Stop,
    // previous and current then go through the same two steps, so RootDelta compares like with
    // like.
    const GroundFrame frame = MakeGroundFrame(constant, constant.m_MotionStartX, constant.m_MotionStartX.t.y);
    const xform start = Adjust(frame, constant.m_MotionStartX);
    xform stop = Adjust(frame, constant.m_MotionStopX);
    xform previousAdjusted = Adjust(frame, previous);
    xform currentAdjusted = Adjust(frame, current);
    Bake(constant, start, stop);
    Bake(constant, start, previousAdjusted);
    Bake(constant, start, currentAdjusted);

    output.m_CurrentX = currentAdjusted;
    output.m_StartX = start;
    output.m_StopX = stop;
    // The mapped times decide whether the loop wrapped, while the request's raw times decide
    // whether a clip without looping moved.
    output.m_DeltaX = RootDelta(constant, request, previousTime.m_NormalizedTime, currentTime.m_NormalizedTime, previousAdjusted,
                                currentAdjusted, start, stop);
}

// Samples three times, projects the roots to the ground, expresses pose and target relative to the
// current projection, then corrects for looping and mirrors last. The unblended roots and
// projections are kept in locals because the loop correction needs them after the output has been
// written.
void EvaluateHumanClip(const ClipMuscleConstant& constant, const ClipSampleRequest& request, ClipEvalOutput& output, ClipEvalScratch& scratch)
{
    const bool reverse = request.m_Reverse != 0;
    const ClipTime previousTime = MapClipTime(constant, request.m_PreviousTime, reverse);
    const ClipTime currentTime = MapClipTime(constant, request.m_Time, reverse);
    const float previousU = previousTime.m_NormalizedTime;
    const float currentU = currentTime.m_NormalizedTime;
    output.m_NormalizedTime = currentU;

    // Previous time: the root and the feet.
    const xform previousRoot = SampleRootX(constant, scratch, previousTime.m_Time);
    // Goals 0 and 1 are the feet, as the constant's foot starts and deltas confirm.
    const xform previousLeftFoot = SampleGoalX(constant, scratch, previousTime.m_Time, 0);
    const xform previousRightFoot = SampleGoalX(constant, scratch, previousTime.m_Time, 1);

    // Current time: every curve, and the pose.
    const Clip* clip = constant.m_Clip.Get();
    if (clip != nullptr && scratch.m_Cache != nullptr && output.m_Result != nullptr)
        EvaluateClip(*clip, currentTime.m_Time, *scratch.m_Cache, *output.m_Result);
    ReadHumanPoseFromValues(constant, output);
    HumanPose& pose = output.m_Pose;
    // The root as read; its scale is 1 like every read transform (the pose's own scale is what
    // the last evaluation left, which must not carry into this one).
    xform currentRoot = pose.m_RootX;
    currentRoot.s = kIdentityXform.s;

    // Target time: the stop root unless another time is asked for.
    const xform& startRoot = constant.m_StartX;
    // The delta leads from the stop back to the start, so undoing it from the start gives the
    // stop. In x, a start of 0 and a stop of 2 make the delta -2, and 0 - (-2) = 2.
    const xform stopRoot = Mul(startRoot, Inverse(constant.m_DeltaPose.m_RootX));
    // Exactly 1 is not mapped: in a looping clip without cycle offset it would wrap to 0 and give
    // the start instead of the stop.
    const bool targetMapped = request.m_TargetTime != 1.0f;
    float targetClipTime = constant.m_StopTime;
    float targetU = 1.0f;
    xform targetRoot = stopRoot;
    if (targetMapped)
    {
        const ClipTime targetTime = MapClipTime(constant, request.m_TargetTime, reverse);
        targetClipTime = targetTime.m_Time;
        targetU = targetTime.m_NormalizedTime;
        targetRoot = SampleRootX(constant, scratch, targetClipTime);
    }
    const int targetIndex = request.m_TargetIndex;
    const bool goalTarget = targetIndex >= 2 && targetIndex < 2 + kGoalCount;
    int goal = -1;
    xform targetGoal = kIdentityXform;
    if (goalTarget)
    {
        // Indices 2 to 5 become goals 0 to 3. A mirrored clip samples the partner, 0 with 1 and 2
        // with 3, since the mirroring at the end moves it to the other side.
        goal = targetIndex - 2;
        if (constant.m_Mirror)
            goal ^= 1;
        targetGoal = SampleGoalX(constant, scratch, targetClipTime, goal);
    }
    xform targetLeftFoot = kIdentityXform;
    xform targetRightFoot = kIdentityXform;
    // Project reads the feet only with this option, so the identities above do not matter
    // otherwise and two samplings are saved.
    if (constant.m_HeightFromFeet)
    {
        targetLeftFoot = SampleGoalX(constant, scratch, targetClipTime, 0);
        targetRightFoot = SampleGoalX(constant, scratch, targetClipTime, 1);
    }

    // Ground projections.
    const xform stopLeftFoot = Mul(constant.m_LeftFootStartX, Inverse(constant.m_DeltaPose.m_GoalArray[0].m_X));
    const xform stopRightFoot = Mul(constant.m_RightFootStartX, Inverse(constant.m_DeltaPose.m_GoalArray[1].m_X));
    const float startHeight = constant.m_HeightFromFeet ? FeetHeight(startRoot, constant.m_LeftFootStartX, constant.m_RightFootStartX) : startRoot.t.y;
    const GroundFrame frame = MakeGroundFrame(constant, startRoot, startHeight);
    const xform projStart = Project(constant, frame, startRoot, constant.m_LeftFootStartX, constant.m_RightFootStartX);
    xform projStop = Project(constant, frame, stopRoot, stopLeftFoot, stopRightFoot);
    xform projPrevious = Project(constant, frame, previousRoot, previousLeftFoot, previousRightFoot);
    // Uses the goals as sampled, so it has to come before the loop correction changes the pose.
    xform projCurrent = Project(constant, frame, currentRoot, pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X);
    xform projTarget = Project(constant, frame, targetRoot, targetLeftFoot, targetRightFoot);
    Bake(constant, projStart, projStop);
    Bake(constant, projStart, projPrevious);
    Bake(constant, projStart, projCurrent);
    Bake(constant, projStart, projTarget);

    // What the projection leaves out, such as tilt and sway, remains as the pose's root; the
    // travel itself goes into m_DeltaX. This is also why m_CurrentX can be the identity.
    const xform relCurrent = InvMul(projCurrent, currentRoot);
    const xform relPrevious = InvMul(projPrevious, previousRoot);
    pose.m_RootX = relCurrent;
    output.m_PreviousX = relPrevious;
    output.m_PreviousLeftFootX = previousLeftFoot;
    output.m_PreviousRightFootX = previousRightFoot;
    output.m_CurrentX = kIdentityXform;
    output.m_DeltaX = RootDelta(constant, request, previousU, currentU, projPrevious, projCurrent, projStart, projStop);
    const xform seenFromCurrent = InvMul(projCurrent, targetRoot);
    // Below 1 the target is the projected root, at 1 the body root, and at 2 to 5 the goal placed
    // through that root.
    if (targetIndex < 1)
        output.m_TargetX = InvMul(projCurrent, projTarget);
    else if (!goalTarget)
        output.m_TargetX = seenFromCurrent;
    else
        output.m_TargetX = Mul(seenFromCurrent, targetGoal);

    if (constant.m_LoopBlend)
    {
        // Spread the difference between the clip's stop and start over the cycle.
        HumanPose work;
        ResetHumanPose(work);
        // The weight is the position in the cycle, so the pose drifts from the clip's own values
        // near the start towards a full correction at the stop, where it meets the start pose.
        WeightHumanPose(work, constant.m_DeltaPose, currentU);
        AddHumanPose(pose, pose, work);
        // Leads from the stop's root to the start's, each relative to its own projection. Applied
        // in full to the stop it gives the start, which closes the seam.
        const xform correction = InvMul(InvMul(projStop, stopRoot), InvMul(projStart, startRoot));
        // Starts again from relCurrent, so whatever the pose sum left in the root is replaced by
        // the correction relative to the ground.
        pose.m_RootX = Mul(relCurrent, WeightXform(correction, currentU));
        // Previous transforms take previousU, so they are corrected for their own point in the
        // cycle.
        output.m_PreviousX = Mul(relPrevious, WeightXform(correction, previousU));
        output.m_PreviousLeftFootX = Mul(previousLeftFoot, WeightXform(constant.m_DeltaPose.m_GoalArray[0].m_X, previousU));
        output.m_PreviousRightFootX = Mul(previousRightFoot, WeightXform(constant.m_DeltaPose.m_GoalArray[1].m_X, previousU));

        // A target cycles ahead moves by the motion of one cycle per cycle.
        const int cycles = (targetMapped ? WholeCycles(request.m_TargetTime, constant.m_CycleOffset) : 0) -
                           WholeCycles(request.m_Time, constant.m_CycleOffset);
        // The cycle count is the target's whole cycles less those of the current time. Times 1.8
        // and 3.2 without offset give 3 - 1 = 2, so the projection sampled at 0.2 is moved by two
        // cycles. A target in the same or an earlier cycle is not moved.
        xform target = projTarget;
        if (cycles >= 1)
        {
            const xform cycle = InvMul(projStart, projStop);
            // Both counts are limited to 1024, but their difference can reach 2048 when the
            // current time is negative, hence the second limit.
            for (int i = 0; i < std::min(cycles, kMaxTargetCycles); ++i)
                target = Mul(target, cycle);
        }
        if (targetIndex < 1)
            output.m_TargetX = InvMul(projCurrent, target);
        else
        {
            // Three parts: the moved projection seen from the current one, the target root
            // relative to its own projection, and the seam correction at the target's point in the
            // cycle.
            const xform body = Mul(InvMul(projCurrent, target), Mul(InvMul(projTarget, targetRoot), WeightXform(correction, targetU)));
            // The goal gets its own loop delta at targetU before it is placed through the
            // corrected body.
            output.m_TargetX = goalTarget ? Mul(body, Mul(targetGoal, WeightXform(constant.m_DeltaPose.m_GoalArray[goal].m_X, targetU))) : body;
        }
    }

    // Comes last because the sampling, projection and loop correction above all work with the
    // clip's unmirrored sides.
    if (constant.m_Mirror)
    {
        MirrorHumanPose(pose);
        MirrorXform(output.m_DeltaX);
        MirrorXform(output.m_PreviousX);
        MirrorXform(output.m_TargetX);
        // Reflection turns a left foot into a right one, so the two trade places as well as being
        // reflected.
        std::swap(output.m_PreviousLeftFootX, output.m_PreviousRightFootX);
        const __m128 verticalHalfTurn = _mm_setr_ps(0.0f, 1.0f, 0.0f, 0.0f);
        for (xform* foot : {&output.m_PreviousLeftFootX, &output.m_PreviousRightFootX})
        {
            MirrorXform(*foot);
            // A half turn about the foot's own y axis follows the reflection.
            TurnOnTheRight(*foot, verticalHalfTurn);
        }
        // goal is already the swapped partner, which does not affect the choice: 0 and 1 stay feet
        // and turn about y, while 2 and 3 turn about z.
        if (goalTarget)
            TurnOnTheRight(output.m_TargetX, goal < 2 ? verticalHalfTurn : _mm_setr_ps(0.0f, 0.0f, 1.0f, 0.0f));
    }
}
}
