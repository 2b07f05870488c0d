/*
 * Samples a clip at a given time, either into an array of floats or as the value of one curve. The
 * streamed path moves a cursor forward through time-ordered key blocks, copies the keys it passes
 * into per-curve segments and evaluates those cubics, so its cost depends on how far time moved
 * since the last call. The dense path keeps no state: it finds two neighbouring frames and blends
 * them linearly. Cursor and segments live in the cache and belong together, so a cache serves the
 * one clip it was made for.
 */
#include "Runtime/torvane/ClipSampling.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include <xmmintrin.h>

namespace torvane
{
namespace
{
    constexpr uint32_t kBlockHeaderWords = 2;   // time, key count
    constexpr uint32_t kKeyWords = 5;           // curve index, c3, c2, c1, c0

    float WordAsFloat(uint32_t word) { return std::bit_cast<float>(word); }

    float Cubic(const StreamedSegment& segment, float time)
    {
        const float x = time - segment.m_Time;
        return ((segment.m_C3 * x + segment.m_C2) * x + segment.m_C1) * x + segment.m_C0;
    }

    uint32_t Smaller(uint32_t a, uint32_t b) { return a < b ? a : b; }

    // A whole frame number clamped to [0, frames - 1], compared before it is converted: a time
    // far outside the clip, or not a number, converts nothing an integer cannot hold.
    size_t ClampedFrame(float frame, int32_t frames)
    {
        // A double holds a 32-bit integer exactly, whereas a float would round a last frame such
        // as 16777217 to 16777216.
        const double value = frame;
        // Written as a negated test so that NaN, for which the comparison is false, also ends at
        // frame 0.
        if (!(value > 0.0))
            return 0;
        const double last = static_cast<double>(frames - 1);
        return value >= last ? size_t(frames - 1) : size_t(value);
    }
}

// ---- Records --------------------------------------------------------------------------------

ClipCache* CreateClipCache(const Clip& clip, memory::Allocator& allocator)
{
    ClipCache* cache = NewRecord<ClipCache>(allocator, 4);
    if (cache == nullptr)
        return nullptr;
    const uint32_t segments = clip.m_StreamedClip.m_CurveCount;
    const size_t pairs = size_t(segments) + clip.m_DenseClip.m_CurveCount;
    cache->m_Pairs = NewRecordArray<ClipCurvePair>(allocator, pairs, 4);
    cache->m_Streamed.m_Segments = NewRecordArray<StreamedSegment>(allocator, segments, 4);
    // A null array is a failure only where its count is not zero: a clip without streamed curves
    // needs no segments.
    if ((pairs != 0 && cache->m_Pairs == nullptr) || (segments != 0 && cache->m_Streamed.m_Segments == nullptr))
    {
        DeleteRecord(cache->m_Pairs, allocator);
        DeleteRecord(cache->m_Streamed.m_Segments, allocator);
        DeleteRecord(cache, allocator);
        return nullptr;
    }
    for (size_t i = 0; i < pairs; ++i)
        cache->m_Pairs[i] = ClipCurvePair {-1, -1};
    // A curve read before its first key reads zeros, never stale memory.
    if (segments != 0)
        std::memset(static_cast<void*>(cache->m_Streamed.m_Segments), 0, sizeof(StreamedSegment) * segments);
    cache->m_Streamed.m_SegmentCount = segments;
    // Minus infinity lies before every finite time, so the first advance neither takes the
    // equal-time exit nor rewinds.
    cache->m_Streamed.m_Time = -std::numeric_limits<float>::infinity();
    cache->m_Streamed.m_Position = 0;
    return cache;
}

void DestroyClipCache(ClipCache* cache, memory::Allocator& allocator)
{
    if (cache == nullptr)
        return;
    // The arrays go first, since the cache record holds the pointers to them.
    DeleteRecord(cache->m_Pairs, allocator);
    DeleteRecord(cache->m_Streamed.m_Segments, allocator);
    DeleteRecord(cache, allocator);
}

ClipResult* CreateClipResult(const Clip& clip, memory::Allocator& allocator)
{
    ClipResult* result = NewRecord<ClipResult>(allocator, 4);
    if (result == nullptr)
        return nullptr;
    result->m_Values = CreateValueSet(clip.m_Binding.Get(), allocator);
    if (result->m_Values == nullptr)
    {
        DeleteRecord(result, allocator);
        return nullptr;
    }
    return result;
}

void DestroyClipResult(ClipResult* result, memory::Allocator& allocator)
{
    if (result == nullptr)
        return;
    DestroyValueSet(result->m_Values, allocator);
    DeleteRecord(result, allocator);
}

// ---- Streamed clips -------------------------------------------------------------------------

void AdvanceStreamedClipCache(const StreamedClip& clip, StreamedClipCache& cache, float time)
{
    // Reading several single curves at one time advances the cache once; the later calls find the
    // segments as they need them.
    if (time == cache.m_Time)
        return;
    if (time < cache.m_Time)
    {
        // Blocks are read forwards, so an earlier time starts again at the first block and passes
        // the earlier keys anew.
        cache.m_Time = -std::numeric_limits<float>::infinity();
        cache.m_Position = 0;
    }
    const uint32_t* words = clip.m_Data.Get();
    const uint32_t count = words != nullptr ? clip.m_DataCount : 0;
    // m_Position counts bytes and the loop counts words: byte 68 is word 17.
    uint32_t position = cache.m_Position / sizeof(uint32_t);
    // The stream's shape is checked when a clip constant is read; these bounds keep a clip
    // made elsewhere from reading past its words or writing past the segments all the same.
    while (position <= count && count - position >= kBlockHeaderWords)
    {
        const float blockTime = WordAsFloat(words[position]);
        // Equality also stops here, so a curve is still evaluated with the cubic that ends at this
        // time; a later time reads the block.
        if (!(blockTime < time))
            break;
        const uint32_t keys = words[position + 1];
        const uint32_t* key = words + position + kBlockHeaderWords;
        // Dividing the words left avoids the overflow that keys * kKeyWords could have: with 17
        // words left from the block's start, (17 - 2) / 5 admits 3 keys. The position stays on a
        // refused block, so later calls stop there as well.
        if (keys > (count - position - kBlockHeaderWords) / kKeyWords)
            break;   // a cut block: the stream ends here
        for (uint32_t k = 0; k < keys; ++k, key += kKeyWords)
        {
            // The loop header still steps over this key's five words.
            if (key[0] >= cache.m_SegmentCount)
                continue;
            StreamedSegment& segment = cache.m_Segments[key[0]];
            segment.m_Time = blockTime;
            segment.m_C3 = WordAsFloat(key[1]);
            segment.m_C2 = WordAsFloat(key[2]);
            segment.m_C1 = WordAsFloat(key[3]);
            segment.m_C0 = WordAsFloat(key[4]);
        }
        position += kBlockHeaderWords + keys * kKeyWords;
    }
    cache.m_Time = time;
    cache.m_Position = position * static_cast<uint32_t>(sizeof(uint32_t));
}

void EvaluateStreamedClip(const StreamedClip& clip, StreamedClipCache& cache, float time, float* values, uint32_t count)
{
    AdvanceStreamedClipCache(clip, cache, time);
    // The least of the three sizes bounds both the segments read and the floats written.
    const uint32_t curves = Smaller(Smaller(count, clip.m_CurveCount), cache.m_SegmentCount);
    const StreamedSegment* s = cache.m_Segments;
    const __m128 t = _mm_set1_ps(time);
    uint32_t i = 0;
    for (; i + 4 <= curves; i += 4, s += 4)
    {
        // Each lane has its own x, because the current keys of the four curves may come from
        // different blocks. The members are gathered one by one, as four 20-byte records do not
        // line up with a register.
        const __m128 x = _mm_sub_ps(t, _mm_setr_ps(s[0].m_Time, s[1].m_Time, s[2].m_Time, s[3].m_Time));
        const __m128 c3 = _mm_setr_ps(s[0].m_C3, s[1].m_C3, s[2].m_C3, s[3].m_C3);
        const __m128 c2 = _mm_setr_ps(s[0].m_C2, s[1].m_C2, s[2].m_C2, s[3].m_C2);
        const __m128 c1 = _mm_setr_ps(s[0].m_C1, s[1].m_C1, s[2].m_C1, s[3].m_C1);
        const __m128 c0 = _mm_setr_ps(s[0].m_C0, s[1].m_C0, s[2].m_C0, s[3].m_C0);
        // The same order of operations as Cubic, which the tail below uses: of 10 curves, 8 pass
        // here and 2 there.
        const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(c3, x), c2), x), c1), x), c0);
        _mm_storeu_ps(values + i, v);
    }
    for (; i < curves; ++i)
        values[i] = Cubic(cache.m_Segments[i], time);
}

float EvaluateStreamedClipCurve(const StreamedClip& clip, StreamedClipCache& cache, float time, uint32_t curve)
{
    AdvanceStreamedClipCache(clip, cache, time);
    // The cache has advanced even when the index is refused.
    if (curve >= Smaller(clip.m_CurveCount, cache.m_SegmentCount))
        return 0.0f;
    return Cubic(cache.m_Segments[curve], time);
}

// ---- Dense clips ----------------------------------------------------------------------------

bool FindDenseClipFrames(const DenseClip& clip, float time, DenseClipFrames& frames)
{
    const float* samples = clip.m_SampleArray.Get();
    // The product is taken in 64 bits, since frames times curves can exceed 32.
    if (clip.m_FrameCount <= 0 || samples == nullptr || uint64_t(uint32_t(clip.m_FrameCount)) * clip.m_CurveCount > clip.m_SampleArrayCount)
        return false;
    // At 30 frames per second from begin time 0, time 0.55 gives u = 16.5: frames 16 and 17,
    // fraction 0.5.
    const float u = (time - clip.m_BeginTime) * clip.m_SampleRate;
    // Truncation goes towards zero: u = -0.4 gives frames 0 and 1 with fraction -0.4, the
    // extrapolation before the first frame, while u = -1.5 clamps both to frame 0. Past the end
    // both pointers meet on the last frame and their difference is 0.
    const float whole = std::trunc(u);
    frames.m_A = samples + ClampedFrame(whole, clip.m_FrameCount) * clip.m_CurveCount;
    frames.m_B = samples + ClampedFrame(whole + 1.0f, clip.m_FrameCount) * clip.m_CurveCount;
    frames.m_Fraction = u - whole;
    return true;
}

void EvaluateDenseClip(const DenseClip& clip, float time, float* values, uint32_t count)
{
    DenseClipFrames frames;
    // Without usable frames the output keeps what it held.
    if (!FindDenseClipFrames(clip, time, frames))
        return;
    const uint32_t curves = Smaller(count, clip.m_CurveCount);
    const float* a = frames.m_A;
    const float* b = frames.m_B;
    const __m128 f = _mm_set1_ps(frames.m_Fraction);
    uint32_t i = 0;
    for (; i + 4 <= curves; i += 4)
    {
        const __m128 va = _mm_loadu_ps(a + i);
        _mm_storeu_ps(values + i, _mm_add_ps(va, _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(b + i), va), f)));
    }
    for (; i < curves; ++i)
        values[i] = a[i] + (b[i] - a[i]) * frames.m_Fraction;
}

float EvaluateDenseClipCurve(const DenseClip& clip, float time, uint32_t curve)
{
    DenseClipFrames frames;
    // Here a clip without usable frames gives 0, whereas EvaluateDenseClip leaves its output
    // alone.
    if (curve >= clip.m_CurveCount || !FindDenseClipFrames(clip, time, frames))
        return 0.0f;
    return frames.m_A[curve] + (frames.m_B[curve] - frames.m_A[curve]) * frames.m_Fraction;
}

// ---- Either encoding ------------------------------------------------------------------------

void EvaluateClip(const Clip& clip, float time, ClipCache& cache, ClipResult& result)
{
    ValueSet& values = *result.m_Values;
    float* floats = values.m_FloatValues.Get();
    if (floats == nullptr)
        return;
    // The value set's own float count bounds the writes; the cache is touched by the streamed
    // branch alone.
    if (IsStreamedClip(clip))
        EvaluateStreamedClip(clip.m_StreamedClip, cache.m_Streamed, time, floats, values.m_FloatCount);
    else
        EvaluateDenseClip(clip.m_DenseClip, time, floats, values.m_FloatCount);
}

float EvaluateClipCurve(const Clip& clip, float time, ClipCache& cache, uint32_t curve)
{
    if (IsStreamedClip(clip))
        return EvaluateStreamedClipCurve(clip.m_StreamedClip, cache.m_Streamed, time, curve);
    return EvaluateDenseClipCurve(clip.m_DenseClip, time, curve);
}
}
