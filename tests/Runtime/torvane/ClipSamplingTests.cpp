// Clip sampling with clip constants of the data builder, written in their stored form and read
// back: streamed clips against a reference that replays the whole stream for every time, dense
// clips against their frames, the four-lane results against the one-curve formula, and that
// nothing allocates while sampling; and clips loaded from a serialized file through the
// persistent manager sample as the clips written.
#include "Runtime/torvane/ClipSampling.h"
#include "tests/Runtime/Animation/AnimationClipTestSupport.h"
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tests/Runtime/torvane/TorvaneTestSupport.h"
#include "tools/databuilder/AnimationClipBuilder.h"
#include "tools/databuilder/SerializedFileBuilder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace torvane;
using namespace TorvaneTest;

namespace
{
    // Dividing a frame number by this rate gives a clip time. The block comment below puts the
    // first block at -1/30, so the rate is 30 and frame 6 lies at 0.2.
    constexpr float kRate = DataBuilder::kSampledClipRate;

    // The reference: every block before time, from the start of the stream; the last key of the
    // curve wins. NaN for a curve without a key yet.
    float ReferenceStreamed(const StreamedClip& clip, float time, uint32_t curve)
    {
        // A block is two header words, its time as float bits and its key count, then five words a
        // key: curve index, c3, c2, c1, c0. A block with 3 keys thus takes 2 + 5 * 3 = 17 words.
        const uint32_t* words = clip.m_Data.Get();
        float value = std::numeric_limits<float>::quiet_NaN();
        // The bound requires a whole header to remain before it is read. The key words behind it
        // are not checked against the count, so the stream must be well formed.
        for (uint32_t position = 0; position + 2 <= clip.m_DataCount;)
        {
            const float blockTime = std::bit_cast<float>(words[position]);
            const uint32_t keys = words[position + 1];
            // Strictly before: a block at exactly the asked time does not count yet. Stopping at
            // the first such block relies on block times rising through the stream.
            if (!(blockTime < time))
                break;
            for (uint32_t k = 0; k < keys; ++k)
            {
                const uint32_t* key = words + position + 2 + 5 * k;
                if (key[0] != curve)
                    continue;
                const float x = time - blockTime;
                // The cubic runs on the time since the key's own block, not on clip time. The
                // operations are in Horner order, and the tests compare the outcome for exact
                // equality, so regrouping the terms could change the last bits and fail them.
                value = ((std::bit_cast<float>(key[1]) * x + std::bit_cast<float>(key[2])) * x + std::bit_cast<float>(key[3])) * x +
                        std::bit_cast<float>(key[4]);
            }
            position += 2 + 5 * keys;
        }
        return value;
    }

    // A clip of the data builder as a file holds it, read back; with its cache and result.
    struct LoadedClip
    {
        // Builds a clip, writes it and reads it back, so the tests sample what the reader produced
        // and not the source, which ends with this constructor. If the read clip has no constant,
        // clip, cache and result stay null; the tests assert on clip before using the rest.
        explicit LoadedClip(const DataBuilder::SampledClipDescription& description)
        {
            InitializeEngineClassesOnce();
            ClipTest::ClipHandle source = ClipTest::NewClip("");
            DataBuilder::FillSampledAnimationClip(*source, description);
            handle = ClipTest::ReadClip(ClipTest::WriteClip(*source));
            ClipMuscleConstant* constant = handle->GetRuntimeClipConstant();
            clip = constant != nullptr ? constant->m_Clip.Get() : nullptr;
            if (clip != nullptr)
            {
                cache = CreateClipCache(*clip, allocator);
                result = CreateClipResult(*clip, allocator);
            }
        }
        // The destructor body runs before the members are destroyed, so the allocator and the clip
        // still exist while the records are released. A test that releases them itself must null
        // both pointers first.
        ~LoadedClip()
        {
            DestroyClipCache(cache, allocator);
            DestroyClipResult(result, allocator);
        }
        // Gives what the last EvaluateClip call wrote into result; it samples nothing itself.
        float Value(uint32_t curve) const { return result->m_Values->m_FloatValues[curve]; }
        // A clip may hold both parts. The streamed count is used whenever the clip counts as
        // streamed, as that is the part sampled then.
        uint32_t Curves() const { return IsStreamedClip(*clip) ? clip->m_StreamedClip.m_CurveCount : clip->m_DenseClip.m_CurveCount; }
        // The time of stream block index (blocks hold one frame each, from -1/30).
        static float BlockTime(int block) { return static_cast<float>(block - 1) / kRate; }
        float Frame(int frame, uint32_t curve) const
        {
            // Samples are stored frame by frame, with the values of all curves side by side. In a
            // clip of 5 curves, frame 2 of curve 3 is at 2 * 5 + 3 = 13.
            return clip->m_DenseClip.m_SampleArray[size_t(frame) * clip->m_DenseClip.m_CurveCount + curve];
        }

        CountingAllocator allocator;
        ClipTest::ClipHandle handle;
        Clip* clip = nullptr;
        ClipCache* cache = nullptr;
        ClipResult* result = nullptr;
    };
}

TEST(ClipSampling, CreatedRecords)
{
    LoadedClip loaded({"Streamed", 5, 4, true, true});
    ASSERT_NE(nullptr, loaded.clip);
    ASSERT_NE(nullptr, loaded.cache);
    for (uint32_t i = 0; i < 10; ++i)
    {
        EXPECT_EQ(-1, loaded.cache->m_Pairs[i].m_First);
        EXPECT_EQ(-1, loaded.cache->m_Pairs[i].m_Second);
    }
    EXPECT_EQ(5u, loaded.cache->m_Streamed.m_SegmentCount);
    // Minus infinity is below every finite time, so no finite first sample can equal or precede
    // the cached time.
    EXPECT_EQ(-std::numeric_limits<float>::infinity(), loaded.cache->m_Streamed.m_Time);
    EXPECT_EQ(0u, loaded.cache->m_Streamed.m_Position);
    EXPECT_EQ(5u, loaded.result->m_Values->m_FloatCount);
    // The count is taken before the releases, so the check below shows that each allocation behind
    // the clip's records was given back through the same allocator.
    const int taken = loaded.allocator.allocations;
    DestroyClipCache(loaded.cache, loaded.allocator);
    DestroyClipResult(loaded.result, loaded.allocator);
    // The destructor of loaded releases these pointers again, so they must be null by then.
    loaded.cache = nullptr;
    loaded.result = nullptr;
    EXPECT_EQ(taken, loaded.allocator.deallocations);
    DestroyClipCache(nullptr, loaded.allocator);
    DestroyClipResult(nullptr, loaded.allocator);
}

// One cache serves the whole list of times, so each sample starts from the stream position and
// segments the previous one left. The reference keeps no such state, which exposes a key missed or
// kept too long after a step in either direction.
TEST(ClipSampling, StreamedClipsMatchAFullReplayForwardsAndBackwards)
{
    const DataBuilder::SampledClipDescription clips[] = {
        {"one curve", 1, 10, true, false}, {"seven curves", 7, 30, true, false}, {"twenty curves, dense part too", 20, 45, true, true},
    };
    for (const DataBuilder::SampledClipDescription& description : clips)
    {
        SCOPED_TRACE(description.name);
        LoadedClip loaded(description);
        ASSERT_NE(nullptr, loaded.clip);
        ASSERT_TRUE(IsStreamedClip(*loaded.clip));
        std::vector<float> times;
        for (int frame = 0; frame < 120; ++frame)   // forwards at 60 frames a second, past the end
            times.push_back(static_cast<float>(frame) / 60.0f);
        // The fixed seed makes the engine produce the same raw numbers on every run, so a failing
        // jump can be repeated.
        std::mt19937 random(7);
        // The lower bound matters: a curve without a key gives NaN in the reference, and NaN
        // equals nothing, so the exact comparison below would fail.
        std::uniform_real_distribution<float> anywhere(-0.03f, 2.0f);   // after the first block (-1/30)
        for (int i = 0; i < 60; ++i)   // jumps either way
            times.push_back(anywhere(random));
        for (int block = 1; block < 6; ++block)   // exactly at blocks
            times.push_back(LoadedClip::BlockTime(block));
        for (float time : times)
        {
            EvaluateClip(*loaded.clip, time, *loaded.cache, *loaded.result);
            for (uint32_t curve = 0; curve < loaded.Curves(); ++curve)
            {
                const float expected = ReferenceStreamed(loaded.clip->m_StreamedClip, time, curve);
                ASSERT_EQ(expected, loaded.Value(curve)) << "time " << time << ", curve " << curve;
                // This call finds the cache already at this time, so it checks the one-curve path
                // on the segments that EvaluateClip has just left there.
                ASSERT_EQ(expected, EvaluateClipCurve(*loaded.clip, time, *loaded.cache, curve)) << "time " << time << ", curve " << curve;
            }
        }
    }
}

TEST(ClipSampling, TheSameTimeTwiceReadsNoBlock)
{
    LoadedClip loaded({"Streamed", 6, 20, true, false});
    ASSERT_NE(nullptr, loaded.clip);
    const float time = 0.3f;
    EvaluateClip(*loaded.clip, time, *loaded.cache, *loaded.result);
    std::vector<float> first(loaded.Curves());
    for (uint32_t curve = 0; curve < loaded.Curves(); ++curve)
        first[curve] = loaded.Value(curve);
    // A position above 0 proves that the first call consumed blocks, so the unchanged position
    // checked later means something.
    const uint32_t position = loaded.cache->m_Streamed.m_Position;
    EXPECT_GT(position, 0u);
    // Every key's c0 in the stream changes: a block read again would show it.
    StreamedClip& stream = loaded.clip->m_StreamedClip;
    for (uint32_t at = 0; at + 2 <= stream.m_DataCount;)
    {
        const uint32_t keys = stream.m_Data[at + 1];
        for (uint32_t k = 0; k < keys; ++k)
            stream.m_Data[at + 2 + 5 * k + 4] = std::bit_cast<uint32_t>(1000.0f);
        at += 2 + 5 * keys;
    }
    EvaluateClip(*loaded.clip, time, *loaded.cache, *loaded.result);
    for (uint32_t curve = 0; curve < loaded.Curves(); ++curve)
        EXPECT_EQ(first[curve], loaded.Value(curve)) << "curve " << curve;
    EXPECT_EQ(position, loaded.cache->m_Streamed.m_Position);
    // A fresh cache does read them.
    ClipCache* fresh = CreateClipCache(*loaded.clip, loaded.allocator);
    // The counter-check: a new cache starts at position 0 and must read the altered keys. Without
    // it, the test would also pass if the rewritten words had no effect on sampling.
    EXPECT_NE(first[0], EvaluateClipCurve(*loaded.clip, time, *fresh, 0));
    DestroyClipCache(fresh, loaded.allocator);
}

TEST(ClipSampling, AJumpBackRestartsTheStream)
{
    LoadedClip loaded({"Streamed", 9, 90, true, false});
    ASSERT_NE(nullptr, loaded.clip);
    // With 90 frames the last lies at 89/30, about 2.97, so 2.0 is inside the clip and the stream
    // has been read well past 1.0.
    EvaluateClip(*loaded.clip, 2.0f, *loaded.cache, *loaded.result);
    EvaluateClip(*loaded.clip, 1.0f, *loaded.cache, *loaded.result);
    ClipCache* fresh = CreateClipCache(*loaded.clip, loaded.allocator);
    ClipResult* freshResult = CreateClipResult(*loaded.clip, loaded.allocator);
    EvaluateClip(*loaded.clip, 1.0f, *fresh, *freshResult);
    // The stream only reads forwards, so the way back to 1.0 is from the start. Equal positions
    // show that the replay stopped at the same block as a cache that never went further.
    EXPECT_EQ(fresh->m_Streamed.m_Position, loaded.cache->m_Streamed.m_Position);
    EXPECT_EQ(1.0f, loaded.cache->m_Streamed.m_Time);
    for (uint32_t curve = 0; curve < loaded.Curves(); ++curve)
        EXPECT_EQ(freshResult->m_Values->m_FloatValues[curve], loaded.Value(curve)) << "curve " << curve;
    DestroyClipCache(fresh, loaded.allocator);
    DestroyClipResult(freshResult, loaded.allocator);
}

TEST(ClipSampling, ABlockAtExactlyTheTimeIsNotRead)
{
    // Curve 1 is keyed in every other block: block 3 keys it (3 + 1 is even); its previous key is
    // in block 1.
    LoadedClip loaded({"Streamed", 3, 10, true, false});
    ASSERT_NE(nullptr, loaded.clip);
    const float time = LoadedClip::BlockTime(3);
    const float before = EvaluateClipCurve(*loaded.clip, time, *loaded.cache, 1);
    // This is a reference into the cache, so the checks through it must come before the next
    // evaluation, which replaces this curve's segment with the key of block 3.
    const StreamedSegment& segment = loaded.cache->m_Streamed.m_Segments[1];
    EXPECT_EQ(LoadedClip::BlockTime(1), segment.m_Time);
    // Block 1 lies at 0 and block 3 at 2/30, so x is about 0.067: the old key is carried right up
    // to the block that replaces it.
    const float x = time - segment.m_Time;
    EXPECT_EQ(((segment.m_C3 * x + segment.m_C2) * x + segment.m_C1) * x + segment.m_C0, before);
    // Just after the block, its own key holds: x = 0 gives its c0.
    const float after = EvaluateClipCurve(*loaded.clip, std::nextafter(time, 1.0f), *loaded.cache, 1);
    EXPECT_EQ(LoadedClip::BlockTime(3), loaded.cache->m_Streamed.m_Segments[1].m_Time);
    EXPECT_NE(before, after);
}

// Each case names the two frames and the fraction expected from time * rate. 2.5 intervals give
// frames 2 and 3 with 0.5; -0.5 gives frames 0 and 1 with -0.5, so values of 4 and 6 extrapolate
// to 3. From one whole interval before the begin, or past the last frame, the end frame holds.
TEST(ClipSampling, DenseClipFrames)
{
    LoadedClip one({"One frame", 3, 1, false, false});
    LoadedClip many({"Ten frames", 5, 10, false, false});
    ASSERT_NE(nullptr, one.clip);
    ASSERT_NE(nullptr, many.clip);
    ASSERT_FALSE(IsStreamedClip(*many.clip));
    struct Case
    {
        const char* name;
        LoadedClip* clip;
        float time;
        int frameA, frameB;
        float fraction;
    };
    const Case cases[] = {
        {"one frame before", &one, -5.0f, 0, 0, 0.0f},
        {"one frame at 0", &one, 0.0f, 0, 0, 0.0f},
        {"one frame between", &one, 0.7f / kRate, 0, 0, 0.0f},
        {"one frame far after", &one, 100.0f, 0, 0, 0.0f},
        {"midpoint of frames 2 and 3", &many, 2.5f / kRate, 2, 3, 0.5f},
        {"on frame 4", &many, 4.0f / kRate, 4, 5, 0.0f},
        {"half an interval before the begin: extrapolated", &many, -0.5f / kRate, 0, 1, -0.5f},
        {"one and a half intervals before: the first frame", &many, -1.5f / kRate, 0, 0, 0.0f},
        {"after the last frame: the last", &many, 12.25f / kRate, 9, 9, 0.0f},
        {"far after, past any integer: the last", &many, 1e30f, 9, 9, 0.0f},
        {"far before, past any integer: the first", &many, -1e30f, 0, 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoadedClip& loaded = *c.clip;
        EvaluateClip(*loaded.clip, c.time, *loaded.cache, *loaded.result);
        for (uint32_t curve = 0; curve < loaded.Curves(); ++curve)
        {
            const float a = loaded.Frame(c.frameA, curve), b = loaded.Frame(c.frameB, curve);
            const float expected = a + (b - a) * c.fraction;
            // A tolerance is needed here because time * rate is rounded: a time meant for frame 4
            // may land just beside it and blend in a trace of a neighbour. The two sampling paths
            // are still compared exactly with each other.
            EXPECT_NEAR(expected, loaded.Value(curve), 1e-5f) << "curve " << curve;
            EXPECT_EQ(loaded.Value(curve), EvaluateClipCurve(*loaded.clip, c.time, *loaded.cache, curve)) << "curve " << curve;
        }
    }
}

TEST(ClipSampling, ANonEmptyStreamIgnoresTheDensePart)
{
    LoadedClip loaded({"Both", 4, 12, true, true});
    ASSERT_NE(nullptr, loaded.clip);
    ASSERT_NE(0, loaded.clip->m_DenseClip.m_FrameCount);
    const float time = 5.0f / kRate;
    EvaluateClip(*loaded.clip, time, *loaded.cache, *loaded.result);
    for (uint32_t curve = 0; curve < 4; ++curve)
    {
        EXPECT_EQ(ReferenceStreamed(loaded.clip->m_StreamedClip, time, curve), loaded.Value(curve));
        // The dense value must differ from the result at this time; if both parts gave the same
        // number, the check above could not tell which one was sampled.
        EXPECT_NE(EvaluateDenseClipCurve(loaded.clip->m_DenseClip, time, curve), loaded.Value(curve));
    }
}

TEST(ClipSampling, FourLaneResultsEqualTheOneCurveFormula)
{
    // Curve counts around multiples of four: full lanes and every remainder.
    for (int curves : {1, 3, 4, 5, 8, 11, 16, 17})
        for (bool streamed : {true, false})
        {
            SCOPED_TRACE(::testing::Message() << curves << " curves, " << (streamed ? "streamed" : "dense"));
            LoadedClip loaded({"Lanes", curves, 40, streamed, false});
            ASSERT_NE(nullptr, loaded.clip);
            // The first time lies after the first block at -1/30, and 3.0 lies past the last of
            // the 40 frames at 39/30 = 1.3.
            for (float time : {-0.02f, 0.0f, 0.31f, 0.77f, 1.2f, 3.0f})
            {
                EvaluateClip(*loaded.clip, time, *loaded.cache, *loaded.result);
                for (uint32_t curve = 0; curve < loaded.Curves(); ++curve)
                {
                    // The streamed one-curve call shares the cache that EvaluateClip has just
                    // moved to this time, while the dense one needs no cache and works from the
                    // frames alone.
                    const float single = streamed ? EvaluateStreamedClipCurve(loaded.clip->m_StreamedClip, loaded.cache->m_Streamed, time, curve)
                                                  : EvaluateDenseClipCurve(loaded.clip->m_DenseClip, time, curve);
                    ASSERT_EQ(single, loaded.Value(curve)) << "time " << time << ", curve " << curve;
                }
            }
        }
}

TEST(ClipSampling, NothingAllocatesWhileSampling)
{
    for (bool streamed : {true, false})
    {
        SCOPED_TRACE(streamed ? "streamed" : "dense");
        LoadedClip loaded({"Alloc", 13, 60, streamed, false});
        ASSERT_NE(nullptr, loaded.clip);
        // The baseline is taken after the constructor, since creating the cache and the result
        // does allocate.
        const int allocations = loaded.allocator.allocations, deallocations = loaded.allocator.deallocations;
        for (int frame = 0; frame < 200; ++frame)
        {
            // Steps of 7/60 wrap at 150/60: frame 21 gives 147/60 and frame 22 gives 4/60. The
            // loop therefore covers forward steps, jumps back that restart the stream, and times
            // past the last frame at 59/30.
            const float time = static_cast<float>((frame * 7) % 150) / 60.0f;
            EvaluateClip(*loaded.clip, time, *loaded.cache, *loaded.result);
            (void)EvaluateClipCurve(*loaded.clip, time, *loaded.cache, 3);
        }
        EXPECT_EQ(allocations, loaded.allocator.allocations);
        EXPECT_EQ(deallocations, loaded.allocator.deallocations);
    }
}

TEST(ClipSampling, ClipsLoadedFromAFileSampleAsTheClipsWritten)
{
    // Written into a serialized file, loaded through the persistent manager, and sampled beside
    // the clip that was written (never read).
    PersistentManagerFixture fixture;
    const DataBuilder::SampledClipDescription clips[] = {
        {"Streamed", 11, 40, true, false}, {"Streamed with dense", 6, 20, true, true}, {"Dense", 9, 40, false, false},
    };
    DataBuilder::SerializedFileDescription description;
    // The file description holds plain pointers to these clips, so the handles must live until the
    // file is written. They are kept longer because the written clips are sampled as well.
    std::vector<ClipTest::ClipHandle> sources;
    int32_t pathID = 1;
    for (const DataBuilder::SampledClipDescription& clip : clips)
    {
        sources.push_back(ClipTest::NewClip(""));
        DataBuilder::FillSampledAnimationClip(*sources.back(), clip);
        // Path IDs start at 1 and follow the order of clips, so clip i is found again below under
        // i + 1.
        description.objects.push_back(DataBuilder::ObjectDescription {.pathID = pathID++, .object = sources.back().get()});
    }
    const std::string path = fixture.folder.Write("sampled.assets", DataBuilder::WriteSerializedFile(description));
    for (size_t i = 0; i < std::size(clips); ++i)
    {
        SCOPED_TRACE(clips[i].name);
        AnimationClip* loaded = CheckedObjectCast<AnimationClip>(InstanceIDToObject(fixture.manager->GetInstanceIDFromPathAndFileID(path, static_cast<int32_t>(i) + 1)));
        ASSERT_NE(nullptr, loaded);
        ASSERT_NE(nullptr, loaded->GetRuntimeClipConstant());
        const Clip& read = *loaded->GetRuntimeClipConstant()->m_Clip;
        const Clip& written = *sources[i]->GetMuscleClip()->m_Clip;
        CountingAllocator allocator;
        // Each clip needs its own cache, as the cache holds a position and segments that belong to
        // one stream.
        ClipCache* readCache = CreateClipCache(read, allocator);
        ClipCache* writtenCache = CreateClipCache(written, allocator);
        ClipResult* readResult = CreateClipResult(read, allocator);
        ClipResult* writtenResult = CreateClipResult(written, allocator);
        ASSERT_EQ(static_cast<uint32_t>(clips[i].curveCount), readResult->m_Values->m_FloatCount);
        // The step from 0.5 back to 0.2 makes both streams restart, so the loaded data is replayed
        // from its beginning as well as read onwards.
        for (float time : {0.0f, 0.1f, 0.5f, 0.2f, 1.0f, 2.0f})
        {
            EvaluateClip(read, time, *readCache, *readResult);
            EvaluateClip(written, time, *writtenCache, *writtenResult);
            for (uint32_t curve = 0; curve < readResult->m_Values->m_FloatCount; ++curve)
                ASSERT_EQ(writtenResult->m_Values->m_FloatValues[curve], readResult->m_Values->m_FloatValues[curve]) << "time " << time << ", curve " << curve;
        }
        DestroyClipCache(readCache, allocator);
        DestroyClipCache(writtenCache, allocator);
        DestroyClipResult(readResult, allocator);
        DestroyClipResult(writtenResult, allocator);
    }
}
