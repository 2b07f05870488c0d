#pragma once
// The stored form of keyframe curves (type "AnimationCurve", version 2), the same for the three
// value types: "m_Curve" (vector of "Keyframe": "time", "value", "inSlope", "outSlope"),
// "m_PreInfinity" and "m_PostInfinity" (int, the CurveWrap values). A key's stream form is its
// memory form (16, 40 or 52 bytes of floats), so key arrays move as one block, or refer to the
// keys in place when they lie in a resource image (never freed by the curve). Every read ends
// by invalidating the curve's caches.
#include "Runtime/Animation/Curves/AnimationCurve.h"
#include "Runtime/Animation/QuaternionCurve.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"

template<class T>
struct SerializeTraits<TypedKeyframe<T>> : SerializeTraitsDefaults
{
    static_assert(sizeof(TypedKeyframe<T>) == sizeof(float) * (1 + 3 * CurveValue<T>::kComponents), "keys have no padding");
    static constexpr bool kMightContainPPtr = false;
    static constexpr bool kIsPlainData = true;
    static constexpr size_t kMinimumStreamSize = sizeof(TypedKeyframe<T>);
    static const char* GetTypeString() { return "Keyframe"; }

    template<class TransferFunction>
    static void Transfer(TypedKeyframe<T>& key, TransferFunction& transfer)
    {
        transfer.Transfer(key.time, "time");
        transfer.Transfer(key.value, "value");
        transfer.Transfer(key.inSlope, "inSlope");
        transfer.Transfer(key.outSlope, "outSlope");
    }
};

namespace SerializeDetail
{
    template<class T>
    struct IsExternalArray<dynamic_array<TypedKeyframe<T>>> : std::true_type {};
}

template<class T>
struct SerializeTraits<TypedAnimationCurve<T>> : SerializeTraitsDefaults
{
    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "AnimationCurve"; }

    template<class TransferFunction>
    static void Transfer(TypedAnimationCurve<T>& curve, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(curve.GetKeysForEditing(), "m_Curve");
        int pre = static_cast<int>(curve.GetPreInfinityInternal());
        int post = static_cast<int>(curve.GetPostInfinityInternal());
        transfer.Transfer(pre, "m_PreInfinity");
        transfer.Transfer(post, "m_PostInfinity");
        if constexpr (TransferFunction::kIsReading)
        {
            curve.SetPreInfinityInternal(static_cast<CurveWrap>(pre));
            curve.SetPostInfinityInternal(static_cast<CurveWrap>(post));
            curve.InvalidateCache();
        }
    }
};

// "QuaternionCurve": "curve", "path". The hash is not stored.
template<>
struct SerializeTraits<QuaternionCurve> : SerializeTraitsDefaults
{
    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "QuaternionCurve"; }

    template<class TransferFunction>
    static void Transfer(QuaternionCurve& record, TransferFunction& transfer)
    {
        transfer.Transfer(record.curve, "curve");
        transfer.Transfer(record.path, "path");
    }
};
