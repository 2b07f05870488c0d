// Keyframe curves. Sections: [WRAP CODES], [SEARCHES], [SEGMENT CACHE], [EVALUATION],
// [KEY AT TIME], [EDITING], [MERGE AND RANGE], [INSTANCES].
#include "Runtime/Animation/Curves/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Closest spacing of two keys for the cached cubic's coefficients.
constexpr float kMinSegmentSpacing = 0.0001f;
// How far before the first key a Clamp cache filled at t reaches back (t - 1000 s).
constexpr float kPreClampCacheReach = 1000.0f;

template<class T>
using Value = CurveValue<T>;

// Keys [0, count) by time: the first key whose time is not less than t (lower) or greater than t
// (upper). Plain binary searches: on keys that are not sorted they still end inside [0, count].
template<class Key>
int LowerBoundIndex(const Key* keys, int count, float t)
{
    int first = 0, length = count;
    while (length > 0)
    {
        const int half = length / 2;
        if (keys[first + half].time < t)
        {
            first += half + 1;
            length -= half + 1;
        }
        else
            length = half;
    }
    return first;
}

template<class Key>
int UpperBoundIndex(const Key* keys, int count, float t)
{
    int first = 0, length = count;
    while (length > 0)
    {
        const int half = length / 2;
        if (!(t < keys[first + half].time))
        {
            first += half + 1;
            length -= half + 1;
        }
        else
            length = half;
    }
    return first;
}

// The stepped-segment test of one component pair.
inline bool IsStepped(float outSlope, float inSlope)
{
    return outSlope == kInfinity || inSlope == kInfinity;
}

// Whether any component of lhs's out-slope or rhs's in-slope is +infinity.
template<class T>
bool AnyStepped(const T& outSlope, const T& inSlope)
{
    for (int i = 0; i < Value<T>::kComponents; ++i)
        if (IsStepped(Value<T>::At(outSlope, i), Value<T>::At(inSlope, i)))
            return true;
    return false;
}

// Hermite value at s in [0, 1] of p0 -> p1 with tangents m0, m1 (already scaled by the segment).
inline float Hermite(float s, float p0, float m0, float m1, float p1)
{
    const float s2 = s * s;
    const float s3 = s2 * s;
    return p0 * (2.0f * s3 - 3.0f * s2 + 1.0f) + m0 * (s3 - 2.0f * s2 + s) + m1 * (s3 - s2) + p1 * (3.0f * s2 - 2.0f * s3);
}

// Whether the stepped test applies to the whole value (quaternions) rather than per component.
template<class T>
constexpr bool kSteppedAsAWhole = std::is_same_v<T, Quaternionf>;
}

// ---- [WRAP CODES] --------------------------------------------------------------------------

CurveWrap CurveWrapFromExternal(int code)
{
    switch (code)
    {
    case 2: return CurveWrap::Repeat;
    case 4: return CurveWrap::PingPong;
    default: return CurveWrap::Clamp;
    }
}

int CurveWrapToExternal(CurveWrap wrap)
{
    switch (wrap)
    {
    case CurveWrap::Repeat: return 2;
    case CurveWrap::PingPong: return 4;
    default: return 8;
    }
}

// ---- [SEARCHES] ----------------------------------------------------------------------------

template<class T>
void TypedAnimationCurve<T>::GetRange(float& begin, float& end) const
{
    if (m_Curve.empty())
    {
        begin = kInfinity;
        end = -kInfinity;
        return;
    }
    begin = m_Curve[0].time;
    end = m_Curve.back().time;
}

template<class T>
void TypedAnimationCurve<T>::FindSegmentForTime(const CurveSegmentCache<T>& cache, float t, int& lhs, int& rhs) const
{
    const KeyframeType* keys = m_Curve.data();
    const int n = GetKeyCount();
    const int h = cache.index;
    // A hint from other keys (a cache copied along with keys later replaced) is no hint.
    if (h >= 0 && h < n)
    {
        if (keys[h].time < t)
        {
            for (int i = 0; i < 3 && h + 1 + i < n; ++i)
            {
                if (keys[h + 1 + i].time > t)
                {
                    lhs = h + i;
                    rhs = std::min(n - 1, h + 1 + i);
                    return;
                }
            }
        }
        else
        {
            for (int i = 0; i < 3 && h - i >= 0; ++i)
            {
                if (keys[h - i].time <= t)
                {
                    lhs = h - i;
                    rhs = std::min(n - 1, lhs + 1);
                    return;
                }
            }
        }
    }
    const int upper = UpperBoundIndex(keys, n, t);
    // Before the first key (only reachable through rounding or unsorted keys): the first segment.
    lhs = std::max(upper - 1, 0);
    rhs = std::min(upper, n - 1);
}

template<class T>
int TypedAnimationCurve<T>::FindSegmentIndex(float t) const
{
    const int n = GetKeyCount();
    if (n == 0 || !(t > m_Curve[0].time) || !(t < m_Curve.back().time))
        return -1;
    const int before = LowerBoundIndex(m_Curve.data(), n, t);
    return std::clamp(before - 1, 0, std::max(n - 2, 0));
}

template<class T>
int TypedAnimationCurve<T>::FindSegmentIndexHinted(int h, float t) const
{
    const KeyframeType* keys = m_Curve.data();
    const int n = GetKeyCount();
    if (h >= 0 && h < n)
    {
        if (t > keys[h].time && h + 3 < n)
        {
            for (int i = 0; i < 3; ++i)
                if (t < keys[h + 1 + i].time)
                    return h + i;
        }
        else if (t <= keys[h].time && h > 2)
        {
            for (int i = 0; i < 3; ++i)
                if (keys[h - 1 - i].time < t)
                    return h - 1 - i;
        }
    }
    const int before = LowerBoundIndex(keys, n, t);
    return std::max(std::min(before - 1, n - 2), 0);
}

template<class T>
int TypedAnimationCurve<T>::FindNearestKeyIndex(float t) const
{
    const int n = GetKeyCount();
    const int i = LowerBoundIndex(m_Curve.data(), n, t);
    if (i == n)
        return n - 1;
    const int j = std::max(i - 1, 0);
    return std::fabs(m_Curve[i].time - t) < std::fabs(m_Curve[j].time - t) ? i : j;
}

// ---- [SEGMENT CACHE] -----------------------------------------------------------------------

template<class T>
void TypedAnimationCurve<T>::ComputeSegmentCache(CurveSegmentCache<T>& cache, int lhs, int rhs, float timeOffset) const
{
    const KeyframeType& l = m_Curve[lhs];
    const KeyframeType& r = m_Curve[rhs];
    cache.index = lhs;
    cache.startTime = l.time + timeOffset;
    cache.endTime = r.time + timeOffset;

    // A one-point segment (also the last key reached by a search) holds its value.
    const bool wholeStepped = lhs == rhs || (kSteppedAsAWhole<T> && AnyStepped(l.outSlope, r.inSlope));
    const float dx = std::max(kMinSegmentSpacing, r.time - l.time);
    // Multiplications by the inverse instead of three divisions per component.
    const float invDx = 1.0f / dx;
    const float invDx2 = invDx * invDx;
    for (int i = 0; i < Value<T>::kComponents; ++i)
    {
        const float outSlope = Value<T>::At(l.outSlope, i);
        const float inSlope = Value<T>::At(r.inSlope, i);
        const float p0 = Value<T>::At(l.value, i);
        if (wholeStepped || IsStepped(outSlope, inSlope))
        {
            Value<T>::At(cache.coeff[0], i) = 0.0f;
            Value<T>::At(cache.coeff[1], i) = 0.0f;
            Value<T>::At(cache.coeff[2], i) = 0.0f;
            Value<T>::At(cache.coeff[3], i) = p0;
            continue;
        }
        const float m1 = outSlope * dx;
        const float m2 = inSlope * dx;
        const float dy = Value<T>::At(r.value, i) - p0;
        Value<T>::At(cache.coeff[0], i) = (m1 + m2 - 2.0f * dy) * invDx2 * invDx;
        Value<T>::At(cache.coeff[1], i) = (3.0f * dy - 2.0f * m1 - m2) * invDx2;
        Value<T>::At(cache.coeff[2], i) = outSlope;
        Value<T>::At(cache.coeff[3], i) = p0;
    }
}

template<class T>
void TypedAnimationCurve<T>::SetConstantCache(CurveSegmentCache<T>& cache, int index, float begin, float end, const T& value)
{
    cache.index = index;
    cache.startTime = begin;
    cache.endTime = end;
    cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = Value<T>::Zero();
    cache.coeff[3] = value;
}

// ---- [EVALUATION] --------------------------------------------------------------------------

template<>
float TypedAnimationCurve<float>::EvaluateMiss(float t)
{
    const int n = GetKeyCount();
    if (n == 0)
        return 0.0f;
    if (n == 1)
        return m_Curve[0].value;
    if (t >= m_Curve.back().time)
        return EvaluateWrapped(t, m_PostInfinity, true);
    if (t < m_Curve[0].time)
        return EvaluateWrapped(t, m_PreInfinity, false);
    int lhs, rhs;
    FindSegmentForTime(m_EvalCache, t, lhs, rhs);
    ComputeSegmentCache(m_EvalCache, lhs, rhs, 0.0f);
    return m_EvalCache.Evaluate(t);
}

template<>
float TypedAnimationCurve<float>::EvaluateWrapped(float t, CurveWrap wrap, bool after)
{
    const KeyframeType& first = m_Curve[0];
    const KeyframeType& last = m_Curve.back();
    const float range = last.time - first.time;
    // A range of zero or less (keys at one time, unsorted keys) has no repetition: Clamp.
    if (!(range > 0.0f) || (wrap != CurveWrap::Repeat && wrap != CurveWrap::PingPong))
    {
        if (after)
            SetConstantCache(m_EvalCache, GetKeyCount() - 1, last.time, kInfinity, last.value);
        else
            SetConstantCache(m_EvalCache, 0, t - kPreClampCacheReach, first.time, first.value);
        return after ? last.value : first.value;
    }
    if (wrap == CurveWrap::PingPong)
        return EvaluateUncached(t);

    // Repeat: the segment of the wrapped time, shifted into the current repetition, so the next
    // frames of this repetition hit the cache.
    const float x = t - first.time;
    const float w = first.time + (x - range * std::floor(x / range));
    int lhs, rhs;
    FindSegmentForTime(m_EvalCache, w, lhs, rhs);
    ComputeSegmentCache(m_EvalCache, lhs, rhs, t - w);
    return m_EvalCache.Evaluate(t);
}

// Flattened (the segment search and the coefficients inlined): it runs at every segment change
// of every sampled curve, and the two calls with their spills were a fifth of its work.
template<class T>
[[gnu::flatten]] T TypedAnimationCurve<T>::EvaluateClampedMiss(float t)
{
    const int n = GetKeyCount();
    if (n == 0)
        return Value<T>::Zero();
    const KeyframeType& first = m_Curve[0];
    const KeyframeType& last = m_Curve.back();
    if (t > last.time)
    {
        SetConstantCache(m_ClampedEvalCache, n - 1, last.time, kInfinity, last.value);
        return last.value;
    }
    if (t < first.time)
    {
        SetConstantCache(m_ClampedEvalCache, 0, t - kPreClampCacheReach, first.time, first.value);
        return first.value;
    }
    int lhs, rhs;
    FindSegmentForTime(m_ClampedEvalCache, t, lhs, rhs);
    ComputeSegmentCache(m_ClampedEvalCache, lhs, rhs, 0.0f);
    return m_ClampedEvalCache.Evaluate(t);
}

template<class T>
float TypedAnimationCurve<T>::WrapTime(float t) const
{
    if (m_Curve.empty())
        return t;
    const float begin = m_Curve[0].time;
    const float end = m_Curve.back().time;
    CurveWrap wrap;
    if (t < begin)
        wrap = m_PreInfinity;
    else if (t > end)
        wrap = m_PostInfinity;
    else
        return t;
    const float range = end - begin;
    if (!(range > 0.0f) || (wrap != CurveWrap::Repeat && wrap != CurveWrap::PingPong))
        return t < begin ? begin : end;
    const float x = t - begin;
    if (wrap == CurveWrap::Repeat)
        return begin + x - range * std::floor(x / range);
    return begin + range - std::fabs(x - 2.0f * range * std::floor(x / (2.0f * range)) - range);
}

template<class T>
T TypedAnimationCurve<T>::EvaluateUncached(float t) const
{
    if (m_Curve.empty())
        return Value<T>::Zero();
    const float w = WrapTime(t);
    int lhsIndex, rhsIndex;
    FindSegmentForTime(m_EvalCache, w, lhsIndex, rhsIndex);
    const KeyframeType& lhs = m_Curve[lhsIndex];
    const KeyframeType& rhs = m_Curve[rhsIndex];
    const float dx = rhs.time - lhs.time;
    const bool wholeStepped = kSteppedAsAWhole<T> && AnyStepped(lhs.outSlope, rhs.inSlope);
    T result;
    for (int i = 0; i < Value<T>::kComponents; ++i)
    {
        const float outSlope = Value<T>::At(lhs.outSlope, i);
        const float inSlope = Value<T>::At(rhs.inSlope, i);
        const float p0 = Value<T>::At(lhs.value, i);
        if (wholeStepped || IsStepped(outSlope, inSlope))
        {
            Value<T>::At(result, i) = p0;
            continue;
        }
        // Two keys at one time (or out of order): the left key's value.
        float s = 0.0f, m0 = 0.0f, m1 = 0.0f;
        if (dx > 0.0f)
        {
            s = (w - lhs.time) / dx;
            m0 = outSlope * dx;
            m1 = inSlope * dx;
        }
        Value<T>::At(result, i) = Hermite(s, p0, m0, m1, Value<T>::At(rhs.value, i));
    }
    return result;
}

// ---- [KEY AT TIME] -------------------------------------------------------------------------

template<class T>
TypedKeyframe<T> KeyframeAtTime(const TypedKeyframe<T>& lhs, const TypedKeyframe<T>& rhs, float t)
{
    const float dx = rhs.time - lhs.time;
    float s = (t - lhs.time) / dx;
    if (s < -0.00001f || s > 1.00001f)
    {
        TypedKeyframe<T> copy(t, s < 0.0f ? lhs.value : rhs.value);
        return copy;
    }
    // Two keys at one time (0 / 0): the key at lhs.
    if (std::isnan(s))
        s = 0.0f;

    TypedKeyframe<T> key;
    key.time = t;
    const bool wholeStepped = kSteppedAsAWhole<T> && AnyStepped(lhs.outSlope, rhs.inSlope);
    const float s2 = s * s;
    for (int i = 0; i < Value<T>::kComponents; ++i)
    {
        const float p0 = Value<T>::At(lhs.value, i);
        const float p1 = Value<T>::At(rhs.value, i);
        const float outSlope = Value<T>::At(lhs.outSlope, i);
        const float inSlope = Value<T>::At(rhs.inSlope, i);
        const bool stepped = IsStepped(outSlope, inSlope);
        float slope;
        if (stepped)
            slope = kInfinity;
        else
        {
            const float g = p0 * (6.0f * s2 - 6.0f * s) + dx * outSlope * (3.0f * s2 - 4.0f * s + 1.0f) + p1 * (6.0f * s - 6.0f * s2) +
                            dx * inSlope * (3.0f * s2 - 2.0f * s);
            slope = dx > 1.7453293e-7f ? g / dx : 5729578.0f;
        }
        Value<T>::At(key.inSlope, i) = slope;
        Value<T>::At(key.outSlope, i) = slope;
        Value<T>::At(key.value, i) = (stepped || wholeStepped) ? p0 : Hermite(s, p0, dx * outSlope, dx * inSlope, p1);
    }
    return key;
}

// ---- [EDITING] -----------------------------------------------------------------------------

template<class T>
void TypedAnimationCurve<T>::Assign(const KeyframeType* begin, const KeyframeType* end)
{
    m_Curve.assign(begin, end);
    InvalidateCache();
}

template<class T>
void TypedAnimationCurve<T>::Sort()
{
    // A strict weak order also with NaN times (NaN last): the sort must never run past the keys.
    std::sort(m_Curve.begin(), m_Curve.end(), [](const KeyframeType& a, const KeyframeType& b)
              { return a.time < b.time || (!std::isnan(a.time) && std::isnan(b.time)); });
    InvalidateCache();
}

template<class T>
int TypedAnimationCurve<T>::AddKey(const KeyframeType& key)
{
    InvalidateCache();
    const int i = LowerBoundIndex(m_Curve.data(), GetKeyCount(), key.time);
    if (i < GetKeyCount() && m_Curve[i].time == key.time)
        return -1;
    m_Curve.insert(m_Curve.begin() + i, key);
    return i;
}

template<class T>
void TypedAnimationCurve<T>::RemoveKey(int index)
{
    InvalidateCache();
    if (index < 0 || index >= GetKeyCount())
        return;
    m_Curve.erase(m_Curve.begin() + index);
}

template<class T>
int TypedAnimationCurve<T>::MoveKey(int index, const KeyframeType& key)
{
    InvalidateCache();
    if (index < 0 || index >= GetKeyCount())
        return -1;
    const KeyframeType old = m_Curve[index];
    RemoveKey(index);

    KeyframeType moved = key;
    const int n = GetKeyCount();
    const int b = FindSegmentIndex(key.time);
    auto near = [&](int i) { return std::fabs(key.time - m_Curve[i].time) <= 0.00001f; };
    if (b >= 0)
    {
        if ((b > 0 && near(b - 1)) || near(b) || (b + 1 < n && near(b + 1)) || near(n - 1))
            moved.time = old.time;
    }
    else if (n > 0 && (key.time == m_Curve[0].time || key.time == m_Curve[n - 1].time))
    {
        // Onto the first or last remaining key: the insertion would fail and the key be lost.
        moved.time = old.time;
    }
    const int added = AddKey(moved);
    if (added < 0)
    {
        // Keys that already shared a time: put the key back where it was.
        m_Curve.insert(m_Curve.begin() + index, old);
        InvalidateCache();
    }
    return added;
}

template<class T>
int TypedAnimationCurve<T>::AddKeySmoothTangents(float time, const T& value)
{
    const int a = AddKey(KeyframeType(time, value));
    if (a < 0)
        return -1;
    if (a > 0)
        SmoothTangents(a - 1, 0.0f);
    SmoothTangents(a, 0.0f);
    if (a + 1 < GetKeyCount())
        SmoothTangents(a + 1, 0.0f);
    return a;
}

template<class T>
void TypedAnimationCurve<T>::SmoothTangents(int index, float bias)
{
    InvalidateCache();
    const int n = GetKeyCount();
    if (n < 2 || index < 0 || index >= n)
        return;
    KeyframeType& key = m_Curve[index];
    for (int c = 0; c < Value<T>::kComponents; ++c)
    {
        float s;
        if (index == 0)
            s = (Value<T>::At(m_Curve[1].value, c) - Value<T>::At(m_Curve[0].value, c)) / (m_Curve[1].time - m_Curve[0].time);
        else if (index == n - 1)
            s = (Value<T>::At(m_Curve[n - 1].value, c) - Value<T>::At(m_Curve[n - 2].value, c)) / (m_Curve[n - 1].time - m_Curve[n - 2].time);
        else
        {
            const KeyframeType& prev = m_Curve[index - 1];
            const KeyframeType& next = m_Curve[index + 1];
            const float dx1 = key.time - prev.time;
            const float dx2 = next.time - key.time;
            const float s1 = std::fabs(dx1) > 0.00001f ? (Value<T>::At(key.value, c) - Value<T>::At(prev.value, c)) / dx1 : 0.0f;
            const float s2 = std::fabs(dx2) > 0.00001f ? (Value<T>::At(next.value, c) - Value<T>::At(key.value, c)) / dx2 : 0.0f;
            s = s2 * (1.0f - bias) * 0.5f + s1 * (1.0f + bias) * 0.5f;
        }
        Value<T>::At(key.inSlope, c) = s;
        Value<T>::At(key.outSlope, c) = s;
    }
}

template<class T>
void TypedAnimationCurve<T>::SmoothTangentsLooped(int index, float bias)
{
    InvalidateCache();
    const int n = GetKeyCount();
    if (n < 2 || index < 0 || index >= n)
        return;
    // Around the loop the last key repeats the first: before the first key comes keys[n - 2]
    // one loop earlier, after the last key keys[1] one loop later. The times are shifted by the
    // loop's length, so both secants span the real distance between the keys. This departs from
    // taking the neighbours' own times: keys[n - 2] lies after the first key and keys[1] before
    // the last, so the spacing across the seam would be negative, and the secant there would
    // point the wrong way and give the seam a kink instead of a smooth tangent.
    const float loop = m_Curve[n - 1].time - m_Curve[0].time;
    const KeyframeType& prev = index == 0 ? m_Curve[n - 2] : m_Curve[index - 1];
    const KeyframeType& next = index == n - 1 ? m_Curve[1] : m_Curve[index + 1];
    const float prevTime = index == 0 ? prev.time - loop : prev.time;
    const float nextTime = index == n - 1 ? next.time + loop : next.time;
    KeyframeType& key = m_Curve[index];
    const float dx1 = key.time - prevTime;
    const float dx2 = nextTime - key.time;
    for (int c = 0; c < Value<T>::kComponents; ++c)
    {
        const float s1 = std::fabs(dx1) > 0.00001f ? (Value<T>::At(key.value, c) - Value<T>::At(prev.value, c)) / dx1 : 0.0f;
        const float s2 = std::fabs(dx2) > 0.00001f ? (Value<T>::At(next.value, c) - Value<T>::At(key.value, c)) / dx2 : 0.0f;
        const float s = s2 * (1.0f - bias) * 0.5f + s1 * (1.0f + bias) * 0.5f;
        Value<T>::At(key.inSlope, c) = s;
        Value<T>::At(key.outSlope, c) = s;
    }
}

template<class T>
void TypedAnimationCurve<T>::AppendLoopKey(float time)
{
    InvalidateCache();
    if (GetKeyCount() < 2)
        return;
    KeyframeType key = m_Curve[0];
    key.time = time;
    key.inSlope = key.outSlope = m_Curve[0].outSlope;
    AddKey(key);
    SmoothTangentsLooped(0, 0.0f);
    SmoothTangentsLooped(GetKeyCount() - 1, 0.0f);
}

template<>
void TypedAnimationCurve<Quaternionf>::AlignLastKeyHemisphere()
{
    InvalidateCache();
    const int n = GetKeyCount();
    if (n < 2)
        return;
    Quaternionf& last = m_Curve[n - 1].value;
    if (Dot(last, m_Curve[n - 2].value) < 0.0f)
        last = Quaternionf(-last.x, -last.y, -last.z, -last.w);
    SmoothTangentsLooped(n - 1, 0.0f);
}

template<>
void TypedAnimationCurve<Quaternionf>::EnsureQuaternionContinuity()
{
    InvalidateCache();
    const int n = GetKeyCount();
    if (n < 2)
        return;
    Quaternionf previous = m_Curve[n - 1].value;
    for (int i = 0; i < n; ++i)
    {
        Quaternionf& q = m_Curve[i].value;
        if (Dot(previous, q) < 0.0f)
            q = Quaternionf(-q.x, -q.y, -q.z, -q.w);
        previous = q;
    }
    for (int i = 0; i < n; ++i)
        SmoothTangents(i, 0.0f);
}

// ---- [MERGE AND RANGE] ---------------------------------------------------------------------

template<class T>
void MergeComponentCurve(const AnimationCurve& src, int c, TypedAnimationCurve<T>& dst)
{
    if (c < 0 || c >= CurveValue<T>::kComponents)
        return;
    typedef TypedKeyframe<T> DstKey;
    constexpr float kSameTime = 0.000002f;
    if (c == 0)
    {
        dst.SetPreInfinityInternal(src.GetPreInfinityInternal());
        dst.SetPostInfinityInternal(src.GetPostInfinityInternal());
    }
    const int srcCount = src.GetKeyCount();
    typename TypedAnimationCurve<T>::KeyframeContainer& dstKeys = dst.GetKeysForEditing();
    if (!dstKeys.empty())
    {
        // Key times: a key on the old segment wherever src has one, so the other components
        // keep their shape.
        int hint = -1;
        for (int k = 0; k < srcCount; ++k)
        {
            const float t = src.GetKey(k).time;
            if (dst.GetKeyCount() < 2)
            {
                DstKey copy = dstKeys[0];
                copy.time = t;
                dst.AddKey(copy);
                hint = -1;
                continue;
            }
            const int i = dst.FindSegmentIndexHinted(hint, t);
            hint = i;
            if (std::fabs(t - dstKeys[i].time) <= kSameTime || std::fabs(t - dstKeys[i + 1].time) <= kSameTime)
                continue;
            const DstKey inserted = KeyframeAtTime(dstKeys[i], dstKeys[i + 1], t);
            dst.AddKey(inserted);
            hint = -1;
        }
        // Component values: src sampled as a key at every dst key's time.
        int srcHint = -1;
        for (int k = 0; k < dst.GetKeyCount(); ++k)
        {
            DstKey& key = dstKeys[k];
            Keyframe sample(key.time, 0.0f);
            if (srcCount == 1)
                sample.value = src.GetKey(0).value;
            else if (srcCount >= 2)
            {
                const int j = src.FindSegmentIndexHinted(srcHint, key.time);
                srcHint = j;
                if (std::fabs(key.time - src.GetKey(j).time) <= kSameTime)
                    sample = src.GetKey(j);
                else if (std::fabs(key.time - src.GetKey(j + 1).time) <= kSameTime)
                    sample = src.GetKey(j + 1);
                else
                    sample = KeyframeAtTime(src.GetKey(j), src.GetKey(j + 1), key.time);
            }
            CurveValue<T>::At(key.value, c) = sample.value;
            CurveValue<T>::At(key.inSlope, c) = sample.inSlope;
            CurveValue<T>::At(key.outSlope, c) = sample.outSlope;
        }
    }
    else
    {
        dstKeys.resize(srcCount);
        for (int k = 0; k < srcCount; ++k)
        {
            const Keyframe& from = src.GetKey(k);
            DstKey key;
            key.time = from.time;
            CurveValue<T>::At(key.value, c) = from.value;
            CurveValue<T>::At(key.inSlope, c) = from.inSlope;
            CurveValue<T>::At(key.outSlope, c) = from.outSlope;
            dstKeys[k] = key;
        }
    }
    dst.InvalidateCache();
}

template<class T>
bool ExtractCurveRange(const TypedAnimationCurve<T>& src, TypedAnimationCurve<T>& dst, float begin, float end)
{
    typedef TypedKeyframe<T> Key;
    const int n = src.GetKeyCount();
    if (n < 2)
        return false;
    const float first = src.GetKey(0).time;
    const float last = src.GetKey(n - 1).time;
    // Clamped without std::clamp: unsorted keys may give first > last.
    auto clampTime = [&](float t) { return t < first ? first : (t > last ? last : t); };
    const float b = clampTime(begin);
    const float e = clampTime(end);
    if (!(std::fabs(b - e) >= 0.001f))
        return false;

    int i = src.FindNearestKeyIndex(b);
    int j = src.FindNearestKeyIndex(e);
    // The segment of a time for a key between two keys; a time outside the keys' interior (only
    // with unsorted keys) takes the nearest segment.
    auto segment = [&](float t) { return std::clamp(src.FindSegmentIndexHinted(-1, t), 0, n - 2); };

    Key startKey, endKey;
    if (std::fabs(b - src.GetKey(i).time) < 0.001f)
    {
        startKey = src.GetKey(i);
        ++i;
    }
    else
    {
        int s = src.FindSegmentIndex(b);
        if (s < 0)
            s = segment(b);
        startKey = KeyframeAtTime(src.GetKey(s), src.GetKey(s + 1), b);
        if (b > src.GetKey(i).time)
            ++i;
    }
    if (std::fabs(e - src.GetKey(j).time) < 0.001f)
        endKey = src.GetKey(j);
    else
    {
        int s = src.FindSegmentIndex(e);
        if (s < 0)
            s = segment(e);
        endKey = KeyframeAtTime(src.GetKey(s), src.GetKey(s + 1), e);
        if (e > src.GetKey(j).time)
            ++j;
    }

    typename TypedAnimationCurve<T>::KeyframeContainer work(kMemDynamicArray);
    work.reserve(j >= i ? static_cast<size_t>(j - i + 3) : 3u);
    work.push_back(startKey);
    for (int k = i; k < j; ++k)
        work.push_back(src.GetKey(k));
    work.push_back(endKey);
    // From the requested begin, not the clamped one: a range asked for from before the first
    // key keeps its distance from the start.
    for (Key& key : work)
        key.time -= begin;
    dst.Assign(work.begin(), work.end());
    return true;
}

// ---- [INSTANCES] ---------------------------------------------------------------------------

template class TypedAnimationCurve<float>;
template class TypedAnimationCurve<Vector3f>;
template class TypedAnimationCurve<Quaternionf>;

template TypedKeyframe<float> KeyframeAtTime(const TypedKeyframe<float>&, const TypedKeyframe<float>&, float);
template TypedKeyframe<Vector3f> KeyframeAtTime(const TypedKeyframe<Vector3f>&, const TypedKeyframe<Vector3f>&, float);
template TypedKeyframe<Quaternionf> KeyframeAtTime(const TypedKeyframe<Quaternionf>&, const TypedKeyframe<Quaternionf>&, float);

template void MergeComponentCurve(const AnimationCurve&, int, TypedAnimationCurve<Vector3f>&);
template void MergeComponentCurve(const AnimationCurve&, int, TypedAnimationCurve<Quaternionf>&);

template bool ExtractCurveRange(const TypedAnimationCurve<float>&, TypedAnimationCurve<float>&, float, float);
template bool ExtractCurveRange(const TypedAnimationCurve<Vector3f>&, TypedAnimationCurve<Vector3f>&, float, float);
template bool ExtractCurveRange(const TypedAnimationCurve<Quaternionf>&, TypedAnimationCurve<Quaternionf>&, float, float);
