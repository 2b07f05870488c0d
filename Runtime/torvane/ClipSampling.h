#pragma once
// Sampling a Clip (ClipConstant.h) at a time: every curve into the float array of a ValueSet
// laid out by the clip's m_Binding (curve i into float slot i), or one curve by its index. A
// clip with stream words is sampled from its StreamedClip, else from its DenseClip.
//
// Streamed: key blocks in increasing time, each a time (float), a key count (u32) and that many
// keys of five words: curve index (u32), then c3, c2, c1, c0 of the cubic
// ((c3 x + c2) x + c1) x + c0 in x = time since the block's time. A key holds for its curve
// until the next key of the curve. Sampling reads the blocks passed since the last call into a
// per-curve segment cache; a jump backwards replays the stream from its start; a block at
// exactly the time asked for is not read yet.
//
// Dense: frames at m_SampleRate from m_BeginTime, interpolated linearly; clamped to the first
// and last frame, except that less than one interval before the first frame extrapolates.
//
// Four curves at a time with four-lane (SSE) arithmetic; the results equal the one-curve
// formula of EvaluateStreamedClipCurve / EvaluateDenseClipCurve. Nothing here allocates but the
// create operations. The records are runtime records of one animator: one thread at a time.
#include "Runtime/torvane/ClipConstant.h"

#include <cstdint>

namespace torvane
{
    // A curve's current cubic: from m_Time on, ((c3 x + c2) x + c1) x + c0. 20 bytes.
    struct StreamedSegment
    {
        float m_Time;
        float m_C3, m_C2, m_C1, m_C0;
    };
    static_assert(sizeof(StreamedSegment) == 20);

    struct StreamedClipCache
    {
        StreamedSegment* m_Segments = nullptr;   // m_SegmentCount, all zero when made
        uint32_t m_SegmentCount = 0;             // the clip's StreamedClip curve count
        float m_Time = 0.0f;                     // of the last advance; minus infinity when new
        uint32_t m_Position = 0;                 // byte offset of the first block not read yet
    };

    // One pair of words per curve of the clip (both -1 when made; sampling reads none of them).
    struct ClipCurvePair
    {
        int32_t m_First;
        int32_t m_Second;
    };

    // Per clip and animator; always used with the clip it was made for.
    struct ClipCache
    {
        ClipCurvePair* m_Pairs = nullptr;        // streamed plus dense curve count
        StreamedClipCache m_Streamed;
    };

    // Per clip and animator: the values a sampling writes.
    struct ClipResult
    {
        ValueSet* m_Values = nullptr;            // made for the clip's m_Binding
    };

    // Null when an allocation fails (what was taken is given back).
    ClipCache* CreateClipCache(const Clip& clip, memory::Allocator& allocator);
    void DestroyClipCache(ClipCache* cache, memory::Allocator& allocator);   // null accepted
    ClipResult* CreateClipResult(const Clip& clip, memory::Allocator& allocator);
    void DestroyClipResult(ClipResult* result, memory::Allocator& allocator); // null accepted

    // True when the clip is sampled from its stream (its stream has words).
    inline bool IsStreamedClip(const Clip& clip) { return clip.m_StreamedClip.m_DataCount != 0; }

    // Every curve at time into the result's floats (as many as both hold).
    void EvaluateClip(const Clip& clip, float time, ClipCache& cache, ClipResult& result);
    // One curve at time; 0 for an index past the clip's curves.
    float EvaluateClipCurve(const Clip& clip, float time, ClipCache& cache, uint32_t curve);

    // Reads the blocks before time into the cache (see above).
    void AdvanceStreamedClipCache(const StreamedClip& clip, StreamedClipCache& cache, float time);
    // values[i] = curve i for i below count (and below the clip's curves).
    void EvaluateStreamedClip(const StreamedClip& clip, StreamedClipCache& cache, float time, float* values, uint32_t count);
    float EvaluateStreamedClipCurve(const StreamedClip& clip, StreamedClipCache& cache, float time, uint32_t curve);

    // The two frames around time (clamped to the clip's frames) and the fraction between them.
    struct DenseClipFrames
    {
        const float* m_A;
        const float* m_B;
        float m_Fraction;
    };
    // False for a clip without frames, or whose samples hold fewer than frames times curves.
    bool FindDenseClipFrames(const DenseClip& clip, float time, DenseClipFrames& frames);
    void EvaluateDenseClip(const DenseClip& clip, float time, float* values, uint32_t count);
    float EvaluateDenseClipCurve(const DenseClip& clip, float time, uint32_t curve);
}
