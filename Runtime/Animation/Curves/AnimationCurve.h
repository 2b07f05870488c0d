#pragma once
// Keyframe curves: time -> value by cubic Hermite segments between keys, for float
// (AnimationCurve: clips' property curves, scripts, audio roll-off, particles), Vector3f (clip
// positions and scales) and Quaternionf (clip rotations).
//
// Each curve keeps the cubic of the last segment it evaluated, one cache for Evaluate (both wrap
// modes) and one for EvaluateClamped (clip sampling), so that consecutive evaluations inside one
// segment cost one polynomial and the two kinds of use never evict each other. Every change of
// keys or wrap modes leaves both caches invalid. A curve is used by one thread at a time
// (evaluation writes the caches); in the player that is the main thread.
//
// Keys are meant to be strictly increasing in time. Keys that are not (whole-array assignment,
// loaded data) never make a search leave the key array or an evaluation loop: they give some
// value of the keys, and a wrap range of zero or less is evaluated as Clamp.
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <limits>

// How a curve continues before its first and after its last key. These are the stored values
// (also in files); scripts use other numbers (CurveWrapFromExternal).
enum class CurveWrap : int32_t
{
    PingPong = 0,
    Repeat = 1,
    Clamp = 2,
};

// Script wrap codes: setting 2 gives Repeat, 4 PingPong, anything else Clamp; reading gives 2,
// 4 or 8 (so a 1 that was set reads back as 8). A stored value outside the three reads as 8.
CurveWrap CurveWrapFromExternal(int code);
int CurveWrapToExternal(CurveWrap wrap);

// The components of a curve value: count and access, the same code for all three value types.
template<class T>
struct CurveValue;
template<>
struct CurveValue<float>
{
    static constexpr int kComponents = 1;
    static float& At(float& v, int) { return v; }
    static float At(const float& v, int) { return v; }
    static float Zero() { return 0.0f; }
};
template<>
struct CurveValue<Vector3f>
{
    static constexpr int kComponents = 3;
    static float& At(Vector3f& v, int i) { return v[i]; }
    static float At(const Vector3f& v, int i) { return v[i]; }
    static Vector3f Zero() { return Vector3f(0.0f, 0.0f, 0.0f); }
};
template<>
struct CurveValue<Quaternionf>
{
    static constexpr int kComponents = 4;
    static float& At(Quaternionf& v, int i) { return v[i]; }
    static float At(const Quaternionf& v, int i) { return v[i]; }
    static Quaternionf Zero() { return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f); }
};

// One key. A float key is 16 bytes, a Vector3f key 40, a Quaternionf key 52 (x, y, z, w).
// Slopes are per second; +infinity in a component marks a stepped segment (the left key's value
// is held).
template<class T>
struct TypedKeyframe
{
    float time;     // seconds
    T value;
    T inSlope;      // arriving at the key
    T outSlope;     // leaving the key

    TypedKeyframe() : time(0.0f), value(CurveValue<T>::Zero()), inSlope(CurveValue<T>::Zero()), outSlope(CurveValue<T>::Zero()) {}
    // Both slopes 0.
    TypedKeyframe(float inTime, const T& inValue) : time(inTime), value(inValue), inSlope(CurveValue<T>::Zero()), outSlope(CurveValue<T>::Zero()) {}
};

typedef TypedKeyframe<float> Keyframe;
static_assert(sizeof(TypedKeyframe<float>) == 16);
static_assert(sizeof(TypedKeyframe<Vector3f>) == 40);
static_assert(sizeof(TypedKeyframe<Quaternionf>) == 52);

// The cubic of one segment: the value at t is ((a*u + b)*u + c)*u + d with u = t - startTime,
// for startTime <= t < endTime.
template<class T>
struct CurveSegmentCache
{
    int index = 0;          // the key that starts the segment; also where the next search starts
    float startTime = std::numeric_limits<float>::infinity();
    float endTime = 0.0f;
    T coeff[4] = {CurveValue<T>::Zero(), CurveValue<T>::Zero(), CurveValue<T>::Zero(), CurveValue<T>::Zero()};

    // No time satisfies +infinity <= t.
    void Invalidate()
    {
        index = 0;
        startTime = std::numeric_limits<float>::infinity();
    }
    bool Answers(float t) const { return startTime <= t && t < endTime; }
    T Evaluate(float t) const
    {
        const float u = t - startTime;
        T result;
        for (int i = 0; i < CurveValue<T>::kComponents; ++i)
            CurveValue<T>::At(result, i) =
                ((CurveValue<T>::At(coeff[0], i) * u + CurveValue<T>::At(coeff[1], i)) * u + CurveValue<T>::At(coeff[2], i)) * u +
                CurveValue<T>::At(coeff[3], i);
        return result;
    }
};

template<class T>
class TypedAnimationCurve
{
public:
    typedef TypedKeyframe<T> KeyframeType;
    typedef dynamic_array<KeyframeType> KeyframeContainer;

    // Keys on the label (clip code uses 44, the default); Clamp at both ends.
    explicit TypedAnimationCurve(MemLabelId label = kMemDynamicArray) : m_Curve(label) {}

    // ---- Evaluation -----------------------------------------------------------------------

    // Float curves only: the value with both wrap modes applied, through m_EvalCache. Empty
    // curve: 0; one key: its value.
    float Evaluate(float time);

    // Value with the time held inside the key range, through m_ClampedEvalCache. What clip
    // sampling calls; the curve should have keys (an empty one gives zero).
    T EvaluateClamped(float time)
    {
        if (m_ClampedEvalCache.Answers(time))
            return m_ClampedEvalCache.Evaluate(time);
        return EvaluateClampedMiss(time);
    }

    // The wrapped value computed from the keys directly; reads m_EvalCache's index as the
    // search hint and writes no cache.
    T EvaluateUncached(float time) const;
    // The time inside the key range that the wrap modes map time to.
    float WrapTime(float time) const;

    // (first key time, last key time); an empty curve gives (+infinity, -infinity).
    void GetRange(float& begin, float& end) const;

    // ---- Keys and wrap modes ---------------------------------------------------------------

    int GetKeyCount() const { return static_cast<int>(m_Curve.size()); }
    const KeyframeType& GetKey(int index) const { return m_Curve[index]; }
    const KeyframeContainer& GetKeys() const { return m_Curve; }
    // Replaces all keys by a copy of [begin, end), unchanged (not sorted); invalidates the caches.
    void Assign(const KeyframeType* begin, const KeyframeType* end);
    // Sorts the keys by time (NaN times last) and invalidates the caches.
    void Sort();

    // Script codes (CurveWrapFromExternal); setting invalidates the caches.
    void SetPreInfinity(int code) { SetPreInfinityInternal(CurveWrapFromExternal(code)); }
    void SetPostInfinity(int code) { SetPostInfinityInternal(CurveWrapFromExternal(code)); }
    int GetPreInfinity() const { return CurveWrapToExternal(m_PreInfinity); }
    int GetPostInfinity() const { return CurveWrapToExternal(m_PostInfinity); }
    // Stored values, as files hold them; setting invalidates the caches.
    CurveWrap GetPreInfinityInternal() const { return m_PreInfinity; }
    CurveWrap GetPostInfinityInternal() const { return m_PostInfinity; }
    void SetPreInfinityInternal(CurveWrap wrap) { m_PreInfinity = wrap; InvalidateCache(); }
    void SetPostInfinityInternal(CurveWrap wrap) { m_PostInfinity = wrap; InvalidateCache(); }

    void InvalidateCache()
    {
        m_EvalCache.Invalidate();
        m_ClampedEvalCache.Invalidate();
    }
    const CurveSegmentCache<T>& GetEvalCache() const { return m_EvalCache; }
    const CurveSegmentCache<T>& GetClampedEvalCache() const { return m_ClampedEvalCache; }

    // ---- Segments and searches -------------------------------------------------------------

    // The segment (lhs, rhs) for time, searched from cache.index: three keys forward or back
    // first, then a binary search. Both indices lie inside the keys (at least one key).
    void FindSegmentForTime(const CurveSegmentCache<T>& cache, float time, int& lhs, int& rhs) const;
    // Fills cache with the cubic of lhs -> rhs shifted by timeOffset (keys at least 0.0001 s
    // apart for the coefficients; lhs == rhs gives the constant keys[lhs].value).
    void ComputeSegmentCache(CurveSegmentCache<T>& cache, int lhs, int rhs, float timeOffset) const;

    // -1 when there are no keys or time <= first or time >= last; else the segment index
    // (keys before time) - 1 in [0, count - 2].
    int FindSegmentIndex(float time) const;
    // The segment index from a hint (three keys each way), else (keys before time) - 1 clamped
    // to [0, count - 2] and not below 0. No range test.
    int FindSegmentIndexHinted(int hint, float time) const;
    // The key nearest to time (a tie goes to the earlier key); count - 1 past the last key.
    int FindNearestKeyIndex(float time) const;

    // ---- Editing ---------------------------------------------------------------------------
    // Every edit leaves the caches invalid.

    // Index of the inserted key; -1 (and the keys unchanged) when a key has exactly that time.
    int AddKey(const KeyframeType& key);
    // 0 <= index < count, else nothing happens.
    void RemoveKey(int index);
    // Moves keys[index] to key (time, value, slopes): the key's new index, or -1 with the curve
    // unchanged. A time within 0.00001 of a neighbour, or equal to the first or last remaining
    // key, keeps the old time (value and slopes still come from key), so no key is lost.
    int MoveKey(int index, const KeyframeType& key);
    // A key with zero slopes, then smooth tangents on it and its neighbours; -1 on collision.
    int AddKeySmoothTangents(float time, const T& value);
    // Tangents of keys[index] from its neighbours; bias 1 takes the incoming secant, -1 the
    // outgoing one. Nothing with fewer than two keys.
    void SmoothTangents(int index, float bias);
    // The same for a curve whose last key repeats its first: neighbours taken around the loop.
    void SmoothTangentsLooped(int index, float bias);
    // Adds a key at time with the first key's value and smooths both ends as a loop.
    void AppendLoopKey(float time);
    // Quaternion curves only: puts the last key into the previous key's hemisphere.
    void AlignLastKeyHemisphere();
    // Quaternion curves only: every key into its predecessor's hemisphere (the first into the
    // last key's), then all tangents recomputed.
    void EnsureQuaternionContinuity();

    // Keys for clip code and tests that build curves directly; call InvalidateCache after.
    KeyframeContainer& GetKeysForEditing() { return m_Curve; }

private:
    float EvaluateMiss(float time);
    T EvaluateClampedMiss(float time);
    // Fills the cache with the constant value on [begin, end).
    static void SetConstantCache(CurveSegmentCache<T>& cache, int index, float begin, float end, const T& value);
    // Evaluate for a time outside the keys with the given wrap mode.
    float EvaluateWrapped(float time, CurveWrap wrap, bool after);

    CurveSegmentCache<T> m_EvalCache;          // Evaluate only
    CurveSegmentCache<T> m_ClampedEvalCache;   // EvaluateClamped only
    KeyframeContainer m_Curve;                 // ordered by strictly increasing time
    CurveWrap m_PreInfinity = CurveWrap::Clamp;
    CurveWrap m_PostInfinity = CurveWrap::Clamp;
};

// The members of one value type only (defined for it alone: using them on another is a link
// error).
template<>
float TypedAnimationCurve<float>::EvaluateMiss(float time);
template<>
float TypedAnimationCurve<float>::EvaluateWrapped(float time, CurveWrap wrap, bool after);
template<>
inline float TypedAnimationCurve<float>::Evaluate(float time)
{
    if (m_EvalCache.Answers(time))
        return m_EvalCache.Evaluate(time);
    return EvaluateMiss(time);
}
template<>
void TypedAnimationCurve<Quaternionf>::AlignLastKeyHemisphere();
template<>
void TypedAnimationCurve<Quaternionf>::EnsureQuaternionContinuity();

typedef TypedAnimationCurve<float> AnimationCurve;
typedef TypedAnimationCurve<Vector3f> AnimationCurveVec3;
typedef TypedAnimationCurve<Quaternionf> AnimationCurveQuat;

// The key that lies on the segment lhs -> rhs at time t: its value and slope there (both slopes
// the same). More than 0.00001 of the segment before lhs (after rhs): a copy of lhs (rhs) with
// time t and zero slopes.
template<class T>
TypedKeyframe<T> KeyframeAtTime(const TypedKeyframe<T>& lhs, const TypedKeyframe<T>& rhs, float t);

// Writes the float curve into component (0-2 of a Vector3f curve, 0-3 x, y, z, w of a
// Quaternionf curve) of dst; the other components keep their shape. Component 0 also takes the
// wrap modes. Another component number changes nothing.
template<class T>
void MergeComponentCurve(const AnimationCurve& src, int component, TypedAnimationCurve<T>& dst);

// dst gets the keys of src between begin and end (clamped to src's keys), ends interpolated,
// times counted from begin. False, dst unchanged, for fewer than two keys or a range shorter
// than 0.001 after clamping. dst's wrap modes are left as they are.
template<class T>
bool ExtractCurveRange(const TypedAnimationCurve<T>& src, TypedAnimationCurve<T>& dst, float begin, float end);
