// The animation library's clip evaluation, per clip per update: EvaluateHumanClip of a humanoid
// clip with all 134 curves (root, goals, body and finger muscles) and EvaluateGenericRootMotion of
// a clip's motion curves, both on a dense clip of 61 frames, the time advancing by a 60 Hz frame
// each update; against a plain hand-written loop that samples the same curves and composes the
// same transforms in scalar code, in the same run. The two are checked to agree before timing.
// Goal <= 1.5x.
#include "Runtime/torvane/ClipConstant.h"
#include "Runtime/torvane/ClipEval.h"
#include "Runtime/torvane/ClipSampling.h"
#include "bench/SideBySideCases.h"
#include "tests/Runtime/torvane/TorvaneTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
using namespace torvane;
using namespace TorvaneTest;

// Slots 0-6 hold the motion transform, 7-13 the root, 14-41 four goals of seven curves each, 42-93
// the 52 body muscles and 94-133 the 40 finger muscles. PlainEvaluator relies on these fixed
// offsets.
constexpr int kCurves = kClipIndexArrayCount;   // one curve per slot
// 61 frames at 30 per second put frame 60 exactly at 2.0 s, the clip's stop time, so the whole
// normalised range has samples.
constexpr int kFrames = 61;
constexpr float kRate = 30.0f;
constexpr float kDuration = 2.0f;
// 1/120 of the clip per update, so one pass takes about 120 updates.
constexpr float kStep = 1.0f / 60.0f / kDuration;   // normalised time per update

float CurveValue(int curve, int frame)
{
    const float t = static_cast<float>(frame) / kRate;
    // In each group of seven the last curve is the quaternion's w. The 0.9 offset keeps it between
    // 0.6 and 1.2, so no sampled rotation comes near zero length, where normalising would fall
    // back to identity.
    return 0.3f * std::sin(1.3f * t + 0.7f * static_cast<float>(curve)) + (curve % 7 == 6 ? 0.9f : 0.05f * static_cast<float>(curve % 5));
}

// A dense clip of one curve per slot and its constant, with the records of one animator.
struct BenchClip
{
    BenchClip()
    {
        // Sized before its address is handed to the clip below; a later resize could move the
        // storage. The layout is frame by frame, all curves of one frame together, as
        // PlainEvaluator::Curve indexes it.
        samples.resize(size_t(kFrames) * kCurves);
        for (int frame = 0; frame < kFrames; ++frame)
            for (int curve = 0; curve < kCurves; ++curve)
                samples[size_t(frame) * kCurves + curve] = CurveValue(curve, frame);
        entries.resize(kCurves);
        for (int curve = 0; curve < kCurves; ++curve)
            entries[curve] = ValueConstant {uint32_t(1000 + curve), 0, kFloatType, uint32_t(curve)};
        binding.m_Count = kCurves;
        binding.m_ValueArray.Set(entries.data());
        RecordDefaults<Clip>::Write(clip);
        clip.m_DenseClip.m_FrameCount = kFrames;
        clip.m_DenseClip.m_CurveCount = kCurves;
        clip.m_DenseClip.m_SampleRate = kRate;
        clip.m_DenseClip.m_SampleArrayCount = uint32_t(samples.size());
        clip.m_DenseClip.m_SampleArray.Set(samples.data());
        clip.m_Binding.Set(&binding);
        ResetClipMuscleConstant(constant);
        constant.m_Clip.Set(&clip);
        constant.m_StopTime = kDuration;
        // The plain loop does not read this flag: POffsets takes the height from m_Level alone.
        // Check the two evaluators against each other again after changing it.
        constant.m_KeepOriginalPositionY = false;
        constant.m_Level = 0.1f;
        // Identity mapping: slot n reads curve n. The plain loop skips this table and uses the
        // slot number as the curve number, so another mapping would make the two disagree.
        for (int slot = 0; slot < kCurves; ++slot)
            constant.m_IndexArray[slot] = slot;
        // The rotations here and in the next three transforms are unit quaternions about the y
        // axis, for example 0.2 and 0.9797959, whose squares 0.04 and 0.96 add up to 1.
        constant.m_StartX = {{0.1f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.2f, 0.0f, 0.9797959f}, {1, 1, 1, 1}};
        constant.m_DeltaPose.m_RootX = {{0.0f, 0.0f, -1.5f, 0.0f}, {0.0f, -0.3f, 0.0f, 0.9539392f}, {1, 1, 1, 1}};
        constant.m_MotionStartX = {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.1f, 0.0f, 0.9949874f}, {1, 1, 1, 1}};
        constant.m_MotionStopX = {{0.2f, 0.0f, 3.0f, 0.0f}, {0.0f, 0.6f, 0.0f, 0.8f}, {1, 1, 1, 1}};
        // Created last, because both the scratch and the output are made from the finished
        // constant.
        scratch = CreateClipEvalScratch(constant, false, nullptr, allocator);
        output = CreateClipEvalOutput(constant, allocator);
    }
    ~BenchClip()
    {
        // The members, the allocator among them, are destroyed only after this body, so it is
        // still there to take both blocks back.
        DestroyClipEvalScratch(scratch, allocator);
        DestroyClipEvalOutput(output, allocator);
    }

    std::vector<float> samples;
    std::vector<ValueConstant> entries;
    ValueArrayConstant binding;
    Clip clip;
    ClipMuscleConstant constant;
    CountingAllocator allocator;
    ClipEvalScratch* scratch = nullptr;
    ClipEvalOutput* output = nullptr;
};

// The request of each update: forwards through the clip, from its start again after its end.
struct Clock
{
    float previous = 0.0f;
    float time = 0.0f;
    ClipSampleRequest Next()
    {
        previous = time;
        time += kStep;
        // The wrapping update sets both times to 0, so it covers no time and takes the identity
        // branch for the delta. Without resetting previous, the step would run backwards over the
        // whole clip.
        if (time > 1.0f)
            previous = time = 0.0f;
        return ClipSampleRequest {time, previous, 0, 1.0f, 0};
    }
};

// ---- The plain loop -----------------------------------------------------------------------

struct PlainXform
{
    // The defaults are the identity, which Human uses to invert a transform: PInvMul(x, identity)
    // is the inverse of x.
    float t[3] = {0, 0, 0};
    float q[4] = {0, 0, 0, 1};
    float s[3] = {1, 1, 1};
};

PlainXform FromXform(const xform& x) { return {{x.t.x, x.t.y, x.t.z}, {x.q.x, x.q.y, x.q.z, x.q.w}, {x.s.x, x.s.y, x.s.z}}; }

// Hamilton product with w in element 3. The result is written while a and b are still being read,
// so r must not overlap either of them.
void QMul(const float* a, const float* b, float* r)
{
    r[0] = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
    r[1] = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
    r[2] = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
    r[3] = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
}
void QNormalize(float* q)
{
    const float l2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    // Written as a negated comparison so that a NaN length also ends up as the identity, not just
    // a length near zero.
    if (!(l2 > 1e-24f))
    {
        q[0] = q[1] = q[2] = 0.0f;
        q[3] = 1.0f;
        return;
    }
    const float inv = 1.0f / std::sqrt(l2);
    for (int i = 0; i < 4; ++i)
        q[i] *= inv;
}
// Computes q v q*, which is a pure rotation only for a unit q; otherwise the result is scaled by
// the squared length. For q = (0, 0.6, 0, 0.8) and v = (0, 0, 1) it gives (0.96, 0, 0.28). The
// inputs are used up before r is written, so r may be v.
void QRotate(const float* q, const float* v, float* r)
{
    const float c[4] = {-q[0], -q[1], -q[2], q[3]};
    const float p[4] = {v[0], v[1], v[2], 0.0f};
    float a[4], b[4];
    QMul(q, p, a);
    QMul(a, c, b);
    r[0] = b[0];
    r[1] = b[1];
    r[2] = b[2];
}
// Applies b first, then a: b's translation is scaled, rotated and moved by a. The rotation is not
// normalised again.
PlainXform PMul(const PlainXform& a, const PlainXform& b)
{
    PlainXform r;
    const float st[3] = {a.s[0] * b.t[0], a.s[1] * b.t[1], a.s[2] * b.t[2]};
    float rt[3];
    QRotate(a.q, st, rt);
    for (int i = 0; i < 3; ++i)
    {
        r.t[i] = a.t[i] + rt[i];
        r.s[i] = a.s[i] * b.s[i];
    }
    QMul(a.q, b.q, r.q);
    return r;
}
// The inverse of a times b, that is, b seen from a's frame, so PMul(a, PInvMul(a, b)) gives b
// back. It needs a unit rotation and no zero scale in a.
PlainXform PInvMul(const PlainXform& a, const PlainXform& b)
{
    PlainXform r;
    const float c[4] = {-a.q[0], -a.q[1], -a.q[2], a.q[3]};
    const float d[3] = {b.t[0] - a.t[0], b.t[1] - a.t[1], b.t[2] - a.t[2]};
    float rt[3];
    QRotate(c, d, rt);
    for (int i = 0; i < 3; ++i)
    {
        r.t[i] = rt[i] / a.s[i];
        r.s[i] = b.s[i] / a.s[i];
    }
    QMul(c, b.q, r.q);
    return r;
}
// Ground projection: t + o, rotation O yaw(q).
PlainXform PAdjust(const float* orientation, const float* offset, const PlainXform& x)
{
    PlainXform r = x;
    for (int i = 0; i < 3; ++i)
        r.t[i] = x.t[i] + offset[i];
    // Dropping x and z and normalising leaves the turn about the vertical axis. If y and w are
    // both zero, QNormalize makes it the identity.
    float yaw[4] = {0.0f, x.q[1], 0.0f, x.q[3]};
    QNormalize(yaw);
    QMul(orientation, yaw, r.q);
    QNormalize(r.q);
    return r;
}
// Reduces the delta's rotation to yaw and leaves its translation alone. Dividing by w also makes w
// positive: y = -0.6, w = -0.8 becomes 0.75 and 1, then 0.6 and 0.8, the same rotation.
void PFinalDelta(PlainXform& d)
{
    const float w = d.q[3] == 0.0f ? 0.000001f : d.q[3];
    d.q[0] = 0.0f;
    d.q[1] = d.q[1] / w;
    d.q[2] = 0.0f;
    d.q[3] = 1.0f;
    QNormalize(d.q);
}
void POffsets(const ClipMuscleConstant& c, float* orientation, float* offset)
{
    // Degrees to half the angle in radians, held just inside a quarter turn so that the tangent
    // stays finite. Normalising (tan, 1) gives sine and cosine: 90 degrees gives tan 1, then
    // 0.7071 and 0.7071.
    const float half = std::clamp(c.m_OrientationOffsetY * 0.0174533f * 0.5f, -1.5707954f, 1.5707954f);
    orientation[0] = orientation[2] = 0.0f;
    orientation[1] = std::tan(half);
    orientation[3] = 1.0f;
    QNormalize(orientation);
    offset[0] = offset[2] = 0.0f;
    offset[1] = c.m_Level;
}

struct PlainEvaluator
{
    // Keeps a reference to the constant and a pointer to the samples, so the BenchClip must
    // outlive the evaluator.
    explicit PlainEvaluator(const BenchClip& clip) : c(clip.constant), samples(clip.samples.data()) {}

    float Curve(int curve, float time) const
    {
        float position = std::clamp(time * kRate, 0.0f, float(kFrames - 1));
        // Stops at frame 59 so that frame + 1 always exists. At 2.0 s the position is 60, which
        // reads frames 59 and 60 with f = 1 and yields the last sample; at 0.05 s it is 1.5,
        // halfway between frames 1 and 2.
        int frame = std::min(int(position), kFrames - 2);
        const float f = position - float(frame);
        const float a = samples[size_t(frame) * kCurves + curve], b = samples[size_t(frame + 1) * kCurves + curve];
        return a + (b - a) * f;
    }
    PlainXform Read(const float* v) const
    {
        PlainXform x;
        x.t[0] = v[0];
        x.t[1] = v[1];
        x.t[2] = v[2];
        for (int i = 0; i < 4; ++i)
            x.q[i] = v[3 + i];
        // Interpolating the four components separately does not keep unit length, which the later
        // rotations and inversions need.
        QNormalize(x.q);
        return x;
    }
    PlainXform SampleXform(int first, float time) const
    {
        float v[7];
        for (int i = 0; i < 7; ++i)
            v[i] = Curve(first + i, time);
        return Read(v);
    }
    float ClipTime(float u) const { return c.m_StartTime + (c.m_StopTime - c.m_StartTime) * std::clamp(u, 0.0f, 1.0f); }

    void Human(const ClipSampleRequest& r)
    {
        // The previous time needs just the root and the first two goals, 21 curves; all 134 are
        // sampled at the current time only.
        const float prev = ClipTime(r.m_PreviousTime), cur = ClipTime(r.m_Time);
        const PlainXform root0 = SampleXform(7, prev), left0 = SampleXform(14, prev), right0 = SampleXform(21, prev);
        for (int curve = 0; curve < kCurves; ++curve)
            values[curve] = Curve(curve, cur);
        PlainXform root = Read(values + 7);
        for (int k = 0; k < 4; ++k)
            goals[k] = Read(values + 14 + 7 * k);
        for (int m = 0; m < 52; ++m)
            muscles[m] = values[42 + m];
        for (int m = 0; m < 40; ++m)
            fingers[m] = values[94 + m];
        const PlainXform start = FromXform(c.m_StartX);
        // The stop pose is the start pose times the inverse of the delta pose's root.
        const PlainXform stop = PMul(start, PInvMul(FromXform(c.m_DeltaPose.m_RootX), PlainXform {}));
        float orientation[4], offset[3];
        POffsets(c, orientation, offset);
        const PlainXform projPrevious = PAdjust(orientation, offset, root0), projCurrent = PAdjust(orientation, offset, root);
        const PlainXform projStop = PAdjust(orientation, offset, stop);
        PAdjust(orientation, offset, start);
        // The root relative to its own ground projection: projCurrent times rootX gives the
        // sampled root again.
        rootX = PInvMul(projCurrent, root);
        previousX = PInvMul(projPrevious, root0);
        previousLeft = left0;
        previousRight = right0;
        // Motion since the previous update, seen from the previous projection. Equal times, as on
        // the clock's wrapping update, give no motion.
        deltaX = r.m_PreviousTime != r.m_Time ? PInvMul(projPrevious, projCurrent) : PlainXform {};
        PFinalDelta(deltaX);
        targetX = PInvMul(projCurrent, projStop);
    }

    void Generic(const ClipSampleRequest& r)
    {
        // Uses the motion curves in slots 0-6 only, so an update samples 14 values.
        const PlainXform previous = SampleXform(0, ClipTime(r.m_PreviousTime)), current = SampleXform(0, ClipTime(r.m_Time));
        float orientation[4], offset[3];
        POffsets(c, orientation, offset);
        const PlainXform p = PAdjust(orientation, offset, previous);
        currentX = PAdjust(orientation, offset, current);
        startX = PAdjust(orientation, offset, FromXform(c.m_MotionStartX));
        stopX = PAdjust(orientation, offset, FromXform(c.m_MotionStopX));
        deltaX = r.m_PreviousTime != r.m_Time ? PInvMul(p, currentX) : PlainXform {};
        PFinalDelta(deltaX);
    }

    const ClipMuscleConstant& c;
    const float* samples;
    float values[kCurves];
    PlainXform goals[4];
    float muscles[52];
    float fingers[40];
    // deltaX is written by both Human and Generic, so its value belongs to whichever ran last.
    PlainXform rootX, previousX, previousLeft, previousRight, deltaX, targetX, currentX, startX, stopX;
};

bool Near(const PlainXform& p, const xform& x)
{
    const float a[7] = {p.t[0], p.t[1], p.t[2], p.q[0], p.q[1], p.q[2], p.q[3]};
    const float b[7] = {x.t.x, x.t.y, x.t.z, x.q.x, x.q.y, x.q.z, x.q.w};
    // q and -q are the same rotation, so a negative dot product flips the sign of b's quaternion
    // before comparing. Scale is not compared.
    const float sign = a[3] * b[3] + a[4] * b[4] + a[5] * b[5] + a[6] * b[6] < 0 ? -1.0f : 1.0f;
    for (int i = 0; i < 7; ++i)
        if (std::fabs(a[i] - (i >= 3 ? sign : 1.0f) * b[i]) > 1e-4f)
            return false;
    return true;
}

void BM_EvaluateHumanClip(benchmark::State& state)
{
    // Built before the timed loop, so creating the samples and the scratch is not measured.
    BenchClip clip;
    Clock clock;
    for (auto _ : state)
    {
        EvaluateHumanClip(clip.constant, clock.Next(), *clip.output, *clip.scratch);
        benchmark::DoNotOptimize(clip.output->m_DeltaX);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PlainHumanClip(benchmark::State& state)
{
    BenchClip clip;
    PlainEvaluator plain(clip);
    Clock clock;
    for (auto _ : state)
    {
        plain.Human(clock.Next());
        benchmark::DoNotOptimize(plain.deltaX);
        benchmark::DoNotOptimize(plain.muscles);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_EvaluateGenericRootMotion(benchmark::State& state)
{
    BenchClip clip;
    Clock clock;
    for (auto _ : state)
    {
        EvaluateGenericRootMotion(clip.constant, clock.Next(), *clip.output, *clip.scratch);
        benchmark::DoNotOptimize(clip.output->m_DeltaX);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PlainGenericRootMotion(benchmark::State& state)
{
    BenchClip clip;
    PlainEvaluator plain(clip);
    Clock clock;
    for (auto _ : state)
    {
        plain.Generic(clock.Next());
        benchmark::DoNotOptimize(plain.deltaX);
        benchmark::DoNotOptimize(plain.currentX);
    }
    state.SetItemsProcessed(state.iterations());
}
}

BENCHMARK(BM_EvaluateHumanClip)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_PlainHumanClip)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_EvaluateGenericRootMotion)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_PlainGenericRootMotion)->Unit(benchmark::kNanosecond);

int main(int argc, char** argv)
{
    {
        // The two compute the same over more than a whole pass through the clip.
        BenchClip clip;
        PlainEvaluator plain(clip);
        Clock clock;
        // 200 updates at 120 per pass take in the wrap back to the start as well as ordinary
        // steps.
        for (int update = 0; update < 200; ++update)
        {
            const ClipSampleRequest request = clock.Next();
            EvaluateHumanClip(clip.constant, request, *clip.output, *clip.scratch);
            plain.Human(request);
            const ClipEvalOutput& out = *clip.output;
            // The last goal, muscle and finger stand for their arrays, since a wrong offset would
            // show there. Finger 39 is the right hand's number 19, after 20 for the left.
            bool agree = Near(plain.rootX, out.m_Pose.m_RootX) && Near(plain.previousX, out.m_PreviousX) && Near(plain.deltaX, out.m_DeltaX) &&
                         Near(plain.targetX, out.m_TargetX) && Near(plain.previousLeft, out.m_PreviousLeftFootX) &&
                         Near(plain.previousRight, out.m_PreviousRightFootX) && Near(plain.goals[3], out.m_Pose.m_GoalArray[3].m_X) &&
                         std::fabs(plain.muscles[51] - out.m_Pose.m_DoFArray[51]) < 1e-5f &&
                         std::fabs(plain.fingers[39] - out.m_Pose.m_RightHandPose.m_DoFArray[19]) < 1e-5f;
            // Runs only after the humanoid results have been compared, because both evaluations
            // write m_DeltaX in the same output, and deltaX in the plain evaluator.
            EvaluateGenericRootMotion(clip.constant, request, *clip.output, *clip.scratch);
            plain.Generic(request);
            agree = agree && Near(plain.deltaX, out.m_DeltaX) && Near(plain.currentX, out.m_CurrentX) && Near(plain.startX, out.m_StartX) &&
                    Near(plain.stopX, out.m_StopX);
            if (!agree)
            {
                std::printf("the library and the plain loop disagree at update %d\n", update);
                // Leaves before any timing, as a ratio between differing computations would mean
                // nothing.
                return 1;
            }
        }
        std::printf("library and plain loop agree over 200 updates\n");
    }
    benchmark::Initialize(&argc, argv);
    // The reference table, then each pair in alternating rounds (bench/SideBySideCases.h).
    SideBySide::RunReferenceTable();
    using SideBySide::Case;
    std::printf("\nside by side (median of the rounds' ratios [97%% interval]):\n");
    SideBySide::CompareCases("Humanoid clip evaluation, 134 curves, per clip per update", Case {"EvaluateHumanClip", &BM_EvaluateHumanClip},
                             Case {"plain loop", &BM_PlainHumanClip}, SideBySide::Goal::kAtMost, 1.5);
    SideBySide::CompareCases("Generic root motion, per clip per update", Case {"EvaluateGenericRootMotion", &BM_EvaluateGenericRootMotion},
                             Case {"plain loop", &BM_PlainGenericRootMotion}, SideBySide::Goal::kAtMost, 1.5);
    benchmark::Shutdown();
    return 0;
}
