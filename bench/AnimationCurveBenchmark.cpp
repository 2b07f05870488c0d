// Clip sampling's curve evaluation: 512 float curves and 512 quaternion curves of 30 keys each
// (keys 1/3 s apart, so 10 s of clip), every curve evaluated with EvaluateClamped once per frame
// at 60 frames per second over the 10 s, against a hand-written loop over the same keys (one
// segment index per curve, moved forward while the next key is not later, and the Hermite form of
// the uncached evaluation) in the same run. Prints ns per evaluation and the ratio (goal <= 1.5x), in alternating rounds.
// The same with the times in random order (no neighbouring segment to step to), figures only:
// the curves against the hand-written loop with a binary search per evaluation.
#include "Runtime/Animation/Curves/AnimationCurve.h"

#include "bench/SideBySideCases.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace
{
constexpr int kCurves = 512;
// The hand-written evaluations take this as the length of each key array without asking the curve,
// so MakeCurves has to add exactly this many keys.
constexpr int kKeys = 30;
constexpr int kFrames = 600;   // 10 s at 60 fps

template<class T>
struct CurveSet
{
    std::vector<TypedAnimationCurve<T>> curves;
    // Indexed like curves. The sets are static, so a pass can begin with the index the previous
    // one left; HandClamped copes by starting over from 0.
    std::vector<int> segments;   // the hand-written loop's index per curve
};

template<class T>
void RandomComponents(T& v, std::mt19937& random)
{
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int i = 0; i < CurveValue<T>::kComponents; ++i)
        CurveValue<T>::At(v, i) = value(random);
}

template<class T>
CurveSet<T> MakeCurves(unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> jitter(-0.05f, 0.05f);
    CurveSet<T> set;
    set.curves.resize(kCurves);
    set.segments.assign(kCurves, 0);
    for (TypedAnimationCurve<T>& curve : set.curves)
    {
        for (int k = 0; k < kKeys; ++k)
        {
            TypedKeyframe<T> key;
            // Keys lie 10/29, about 0.345 s, apart and an inner one moves by at most 0.05 s, so
            // neighbours stay at least about 0.245 s apart: times ascend strictly, which the
            // searches need, and no segment has zero length. The end keys get no jitter and hold
            // the range at 0 to 10 s.
            key.time = k * (10.0f / (kKeys - 1)) + (k > 0 && k < kKeys - 1 ? jitter(random) : 0.0f);
            RandomComponents(key.value, random);
            RandomComponents(key.inSlope, random);
            RandomComponents(key.outSlope, random);
            curve.GetKeysForEditing().push_back(key);
        }
        // The keys went straight into the curve's own array, so the cache is dropped once the last
        // one is in and before anything evaluates the curve.
        curve.InvalidateCache();
    }
    return set;
}

// Built on the first call and shared by the curve and hand-written cases, so both read the same
// keys. Not const, because RunHand moves the segment indices.
CurveSet<float>& Floats()
{
    static CurveSet<float> set = MakeCurves<float>(1);
    return set;
}

CurveSet<Quaternionf>& Quaternions()
{
    static CurveSet<Quaternionf> set = MakeCurves<Quaternionf>(2);
    return set;
}

const std::vector<float>& FrameTimes()
{
    static std::vector<float> times = []
    {
        std::vector<float> t(kFrames);
        for (int f = 0; f < kFrames; ++f)
            t[f] = f / 60.0f;
        return t;
    }();
    return times;
}

const std::vector<float>& RandomTimes()
{
    static std::vector<float> times = []
    {
        std::vector<float> t = FrameTimes();
        // The same 600 times as in the ordered case, permuted with a fixed seed, so both sides of
        // the random pair evaluate the same points in the same order.
        std::shuffle(t.begin(), t.end(), std::mt19937(3));
        return t;
    }();
    return times;
}

// The hand-written evaluation of one segment (the uncached Hermite form), per component.
template<class T>
T HandHermite(const TypedKeyframe<T>& l, const TypedKeyframe<T>& r, float t)
{
    // Slopes are per second while s runs from 0 to 1, so each slope is multiplied by dx. Halfway,
    // at s = 0.5, the weights are h00 = 0.5, h10 = 0.125, h01 = 0.5 and h11 = -0.125. A dx of 0
    // would divide by zero; the key spacing in MakeCurves rules it out.
    const float dx = r.time - l.time;
    const float s = (t - l.time) / dx;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = 3 * s2 - 2 * s3, h11 = s3 - s2;
    T result;
    for (int i = 0; i < CurveValue<T>::kComponents; ++i)
        CurveValue<T>::At(result, i) = CurveValue<T>::At(l.value, i) * h00 + CurveValue<T>::At(l.outSlope, i) * dx * h10 +
                                       CurveValue<T>::At(r.inSlope, i) * dx * h11 + CurveValue<T>::At(r.value, i) * h01;
    return result;
}

template<class T>
T HandClamped(const TypedKeyframe<T>* keys, int& segment, float t)
{
    if (t <= keys[0].time)
        return keys[0].value;
    if (t >= keys[kKeys - 1].time)
        return keys[kKeys - 1].value;
    // Time has gone back, as at the start of a new pass: the last one ended at 9.98 s in segment
    // 28, time 0 returns above, and 1/60 s then restarts the walk at 0.
    if (t < keys[segment].time)
        segment = 0;
    // Ends without a bounds check because t is before the last key here, so segment stops at kKeys
    // - 2 at the latest. A time exactly on a key belongs to the segment that starts there.
    while (keys[segment + 1].time <= t)
        ++segment;
    return HandHermite(keys[segment], keys[segment + 1], t);
}

template<class T>
T HandClampedSearched(const TypedKeyframe<T>* keys, float t)
{
    if (t <= keys[0].time)
        return keys[0].value;
    if (t >= keys[kKeys - 1].time)
        return keys[kKeys - 1].value;
    // upper_bound gives the first key later than t. The two returns above leave it between 1 and
    // kKeys - 1, so both keys exist, and a time on a key picks the same segment as in HandClamped.
    const int upper = static_cast<int>(std::upper_bound(keys, keys + kKeys, t, [](float v, const TypedKeyframe<T>& k) { return v < k.time; }) - keys);
    return HandHermite(keys[upper - 1], keys[upper], t);
}

// Folds all components into the sink, so that none of a quaternion's four results goes unused and
// can be optimised away.
template<class T>
float Sum(const T& v)
{
    float s = 0;
    for (int i = 0; i < CurveValue<T>::kComponents; ++i)
        s += CurveValue<T>::At(v, i);
    return s;
}

template<class T>
void RunCurves(benchmark::State& state, CurveSet<T>& set, const std::vector<float>& times)
{
    for (auto _ : state)
    {
        float sink = 0;
        // Times are the outer loop, as when a clip is sampled frame by frame: a curve sees its
        // next time 512 evaluations later.
        for (float t : times)
            for (TypedAnimationCurve<T>& curve : set.curves)
                sink += Sum(curve.EvaluateClamped(t));
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(state.iterations() * kCurves * static_cast<int64_t>(times.size()));
}

template<class T>
void RunHand(benchmark::State& state, CurveSet<T>& set, const std::vector<float>& times, bool searched)
{
    for (auto _ : state)
    {
        float sink = 0;
        for (float t : times)
        {
            for (int c = 0; c < kCurves; ++c)
            {
                const TypedKeyframe<T>* keys = set.curves[c].GetKeys().data();
                sink += Sum(searched ? HandClampedSearched(keys, t) : HandClamped(keys, set.segments[c], t));
            }
        }
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(state.iterations() * kCurves * static_cast<int64_t>(times.size()));
}

void BM_FloatCurves(benchmark::State& state) { RunCurves(state, Floats(), FrameTimes()); }
void BM_FloatHand(benchmark::State& state) { RunHand(state, Floats(), FrameTimes(), false); }
void BM_QuaternionCurves(benchmark::State& state) { RunCurves(state, Quaternions(), FrameTimes()); }
void BM_QuaternionHand(benchmark::State& state) { RunHand(state, Quaternions(), FrameTimes(), false); }
void BM_FloatCurvesRandom(benchmark::State& state) { RunCurves(state, Floats(), RandomTimes()); }
void BM_FloatHandRandom(benchmark::State& state) { RunHand(state, Floats(), RandomTimes(), true); }
void BM_QuaternionCurvesRandom(benchmark::State& state) { RunCurves(state, Quaternions(), RandomTimes()); }
void BM_QuaternionHandRandom(benchmark::State& state) { RunHand(state, Quaternions(), RandomTimes(), true); }
}

BENCHMARK(BM_FloatCurves);
BENCHMARK(BM_FloatHand);
BENCHMARK(BM_QuaternionCurves);
BENCHMARK(BM_QuaternionHand);
BENCHMARK(BM_FloatCurvesRandom);
BENCHMARK(BM_FloatHandRandom);
BENCHMARK(BM_QuaternionCurvesRandom);
BENCHMARK(BM_QuaternionHandRandom);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The reference table, then each pair in alternating rounds (bench/SideBySideCases.h).
    SideBySide::RunReferenceTable();

    // 512 * 600 = 307,200 evaluations in one benchmark iteration, handed to CompareCases so that
    // the figures come out per evaluation.
    const double evaluations = static_cast<double>(kCurves) * kFrames;
    std::printf("\nEvaluateClamped, %d curves of %d keys, %d frames, side by side (ns CPU per evaluation, median of the rounds' ratios "
                "[97%% interval]):\n",
                kCurves, kKeys, kFrames);
    using SideBySide::Case;
    using SideBySide::Goal;
    SideBySide::CompareCases("Float 60 fps", Case {"curve", &BM_FloatCurves}, Case {"hand-written", &BM_FloatHand}, Goal::kAtMost, 1.5,
                             SideBySide::kCaseCPU, "ns CPU", evaluations);
    SideBySide::CompareCases("Float random", Case {"curve", &BM_FloatCurvesRandom}, Case {"hand-written with binary search", &BM_FloatHandRandom},
                             Goal::kNone, 0.0, SideBySide::kCaseCPU, "ns CPU", evaluations);
    SideBySide::CompareCases("Quaternion 60 fps", Case {"curve", &BM_QuaternionCurves}, Case {"hand-written", &BM_QuaternionHand}, Goal::kAtMost,
                             1.5, SideBySide::kCaseCPU, "ns CPU", evaluations);
    SideBySide::CompareCases("Quaternion random", Case {"curve", &BM_QuaternionCurvesRandom},
                             Case {"hand-written with binary search", &BM_QuaternionHandRandom}, Goal::kNone, 0.0, SideBySide::kCaseCPU, "ns CPU",
                             evaluations);
    benchmark::Shutdown();
    return 0;
}
