#pragma once
// The clip constant: a clip prepared for blending, kept by an animation clip in its own chained
// allocator. One ClipMuscleConstant (16-byte aligned) and the records it links to; all of one
// constant's parts come from the same allocator, so they lie together in its blocks.
#include "Runtime/torvane/Records.h"

#include <cstdint>

namespace torvane
{
    // Curve data as a stream of 32-bit words.
    struct StreamedClip
    {
        uint32_t m_DataCount = 0;
        OffsetPtr<uint32_t> m_Data;
        uint32_t m_CurveCount = 0;
    };

    // Curve data sampled at a fixed rate: m_FrameCount frames of m_CurveCount floats.
    struct DenseClip
    {
        int32_t m_FrameCount = 0;
        uint32_t m_CurveCount = 0;
        float m_SampleRate = 0.0f;
        float m_BeginTime = 0.0f;
        uint32_t m_SampleArrayCount = 0;
        OffsetPtr<float> m_SampleArray;
    };

    // The curve data of a clip.
    struct Clip
    {
        StreamedClip m_StreamedClip;
        DenseClip m_DenseClip;
        OffsetPtr<ValueArrayConstant> m_Binding;   // the animated values
    };

    struct ValueDelta
    {
        float m_Start;
        float m_Stop;
    };

    inline constexpr int kClipIndexArrayCount = 134;

    struct alignas(16) ClipMuscleConstant
    {
        HumanPose m_DeltaPose;
        xform m_StartX;
        xform m_LeftFootStartX;
        xform m_RightFootStartX;
        xform m_MotionStartX;
        xform m_MotionStopX;
        float4 m_AverageSpeed;
        OffsetPtr<Clip> m_Clip;
        float m_StartTime;
        float m_StopTime;
        float m_OrientationOffsetY;
        float m_Level;
        float m_CycleOffset;
        float m_AverageAngularSpeed;
        int32_t m_IndexArray[kClipIndexArrayCount];
        uint32_t m_AdditionalCurveIndexCount;
        OffsetPtr<int32_t> m_AdditionalCurveIndexArray;
        uint32_t m_ValueArrayDeltaCount;
        OffsetPtr<ValueDelta> m_ValueArrayDelta;
        bool m_Mirror;
        bool m_LoopBlend;
        bool m_LoopBlendOrientation;
        bool m_LoopBlendPositionY;
        bool m_LoopBlendPositionXZ;
        bool m_KeepOriginalOrientation;
        bool m_KeepOriginalPositionY;
        bool m_KeepOriginalPositionXZ;
        bool m_HeightFromFeet;
    };

    // Default pose, transforms identity, average speed 0, no clip, start 0, stop 1, the other
    // floats 0, every index -1, both arrays empty, the flags false but m_KeepOriginalPositionY.
    void ResetClipMuscleConstant(ClipMuscleConstant& constant);

    // Checks a constant read from outside data once, before anything samples it: its clip's
    // stream blocks tile its data words and key only curves below the stream's curve count
    // (which is no more than the stream's keys), the dense frames times curves lie within the
    // samples (a dense clip with curves has frames), m_IndexArray holds -1 or curve indices
    // below the clip's curve count, and each binding entry's m_Index lies inside the value set
    // made for the binding (floats also inside the curve count of the encoding sampled). Null
    // when the constant passes, else what failed. A constant without clip passes.
    const char* FindClipConstantFault(const ClipMuscleConstant& constant);

    template<>
    struct RecordDefaults<ClipMuscleConstant>
    {
        static constexpr bool kHasDefaults = true;
        static void Write(ClipMuscleConstant& constant) { ResetClipMuscleConstant(constant); }
    };
    template<>
    struct RecordDefaults<Clip>
    {
        static constexpr bool kHasDefaults = true;
        static void Write(Clip& clip)
        {
            clip.m_StreamedClip.m_DataCount = 0;
            clip.m_StreamedClip.m_Data.Set(nullptr);
            clip.m_StreamedClip.m_CurveCount = 0;
            clip.m_DenseClip.m_FrameCount = 0;
            clip.m_DenseClip.m_CurveCount = 0;
            clip.m_DenseClip.m_SampleRate = 0.0f;
            clip.m_DenseClip.m_BeginTime = 0.0f;
            clip.m_DenseClip.m_SampleArrayCount = 0;
            clip.m_DenseClip.m_SampleArray.Set(nullptr);
            clip.m_Binding.Set(nullptr);
        }
    };
    // Read from data right after allocation; zeroed so that nothing stale is ever read.
    template<>
    struct RecordDefaults<ValueDelta>
    {
        static constexpr bool kHasDefaults = true;
        static void Write(ValueDelta& delta) { delta = ValueDelta {0.0f, 0.0f}; }
    };
}
