// The check of a clip constant read from its stored form: clips of the data builder, each
// damaged in one way before it is written, are read back kept but without runtime constant
// (and written back as read); undamaged ones pass without a logged line.
#include "Runtime/torvane/ClipSampling.h"
#include "tests/Runtime/Animation/AnimationClipTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tools/databuilder/AnimationClipBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace torvane;

namespace
{
    // Curve indices run from 0 to 5, which makes kCurves itself the first invalid one. The table
    // uses both sides of that border.
    constexpr uint32_t kCurves = 6;
    constexpr int kFrames = 8;

    // The words of the first key of stream block index.
    uint32_t* KeyOfBlock(StreamedClip& clip, int block)
    {
        // A block is two words, the second its key count, followed by five words for each key. A
        // block of six keys takes 2 + 5 * 6 = 32 words. The walk relies on the counts of the
        // blocks before the wanted one, so it has to run while those are intact.
        uint32_t at = 0;
        for (int b = 0; b < block; ++b)
            at += 2 + 5 * clip.m_Data[at + 1];
        return clip.m_Data.Get() + at + 2;
    }
    // A std::string cannot be built from null. Comparing strings also compares the wording of a
    // fault and not the address of its literal.
    std::string Text(const char* fault) { return fault != nullptr ? fault : "(passes)"; }

    uint32_t BlockStart(StreamedClip& clip, int block)
    {
        // Goes back over the two header words and returns an offset in words from the start of the
        // stream, usable as a data count that ends just before the block.
        return static_cast<uint32_t>(KeyOfBlock(clip, block) - clip.m_Data.Get()) - 2;
    }
}

TEST(ClipConstantCheck, DamagedConstantsAreKeptWithoutRuntimeConstant)
{
    InitializeEngineClassesOnce();
    struct Case
    {
        const char* name;
        bool streamed;
        // Runs on the built clip before it is checked and written, so each row starts from a good
        // constant.
        std::function<void(ClipMuscleConstant&, Clip&)> damage;
        const char* fault;   // null: passes
    };
    // Each row breaks one rule, so the expected text shows which check caught it. The curve count
    // 0x40000000 also tests the arithmetic: times 4 frames it is already past 32 bits, and a
    // wrapped product could seem to fit the samples.
    const Case cases[] = {
        {"streamed, undamaged", true, [](ClipMuscleConstant&, Clip&) {}, nullptr},
        {"dense, undamaged", false, [](ClipMuscleConstant&, Clip&) {}, nullptr},
        {"index array at the last curve", false, [](ClipMuscleConstant& c, Clip&) { c.m_IndexArray[100] = kCurves - 1; }, nullptr},
        {"stream key of curve count", true, [](ClipMuscleConstant&, Clip& clip) { KeyOfBlock(clip.m_StreamedClip, 3)[0] = kCurves; },
         "stream key of a curve past the curve count"},
        {"stream key count past the words", true,
         [](ClipMuscleConstant&, Clip& clip) { clip.m_StreamedClip.m_Data[BlockStart(clip.m_StreamedClip, 5) + 1] += 1000; },
         "stream block outside the data words"},
        {"stream words cut inside a block", true, [](ClipMuscleConstant&, Clip& clip) { clip.m_StreamedClip.m_DataCount -= 3; },
         "stream block outside the data words"},
        {"stream words cut after one word of a block", true,
         [](ClipMuscleConstant&, Clip& clip) { clip.m_StreamedClip.m_DataCount = BlockStart(clip.m_StreamedClip, 4) + 1; },
         "stream block outside the data words"},
        {"stream curve count above its keys", true,
         [](ClipMuscleConstant&, Clip& clip) {
             clip.m_StreamedClip.m_DataCount = BlockStart(clip.m_StreamedClip, 1);   // the first block alone: six keys
             // The remaining block has keys for six curves while seven are now claimed.
             clip.m_StreamedClip.m_CurveCount = kCurves + 1;
         },
         "more stream curves than stream keys"},
        {"dense frames past the samples", false, [](ClipMuscleConstant&, Clip& clip) { clip.m_DenseClip.m_FrameCount += 1; },
         "dense frames outside the samples"},
        {"dense curves past the samples", false, [](ClipMuscleConstant&, Clip& clip) { clip.m_DenseClip.m_CurveCount = 0x40000000; },
         "dense frames outside the samples"},
        {"dense negative frames", false, [](ClipMuscleConstant&, Clip& clip) { clip.m_DenseClip.m_FrameCount = -1; },
         "negative dense frame count"},
        {"dense curves without frames", false, [](ClipMuscleConstant&, Clip& clip) { clip.m_DenseClip.m_FrameCount = 0; },
         "dense curves without frames"},
        {"index array past the curves", false, [](ClipMuscleConstant& c, Clip&) { c.m_IndexArray[100] = kCurves; },
         "curve index outside the curves"},
        {"index array below -1", true, [](ClipMuscleConstant& c, Clip&) { c.m_IndexArray[0] = -2; }, "curve index outside the curves"},
        {"binding float past the value set", false, [](ClipMuscleConstant&, Clip& clip) { clip.m_Binding->m_ValueArray[2].m_Index = kCurves; },
         "binding slot outside the value set"},
        {"binding integer past the value set", true,
         [](ClipMuscleConstant&, Clip& clip) { clip.m_Binding->m_ValueArray[5] = ValueConstant {1, 2, kIntType, 1}; },
         "binding slot outside the value set"},
        {"binding float past the curves", true,
         [](ClipMuscleConstant&, Clip& clip) {
             clip.m_StreamedClip.m_DataCount = BlockStart(clip.m_StreamedClip, 1);
             // Five curves remain, but block 0 still has a key for curve 5, which would be
             // reported first as a stream fault. The next line moves that key to curve 0, word 25
             // being the first word of the sixth key, so that only the binding is left pointing
             // past the curves.
             clip.m_StreamedClip.m_CurveCount = kCurves - 1;
             KeyOfBlock(clip.m_StreamedClip, 0)[5 * (kCurves - 1)] = 0;   // the last key of block 0 to curve 0
         },
         "binding slot outside the value set"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClipTest::ClipHandle source = ClipTest::NewClip("");
        DataBuilder::FillSampledAnimationClip(*source, {"Checked", static_cast<int>(kCurves), kFrames, c.streamed, false});
        ClipMuscleConstant& constant = *source->GetMuscleClip();
        c.damage(constant, *constant.m_Clip);
        // Asks the check directly first. The steps below then show that reading a stored clip
        // reaches the same verdict.
        EXPECT_EQ(Text(c.fault), Text(FindClipConstantFault(constant)));
        const std::vector<uint8_t> stream = ClipTest::WriteClip(*source);
        // Capturing starts after the clip is built and written, so only lines logged from the read
        // onwards are counted.
        LogCapture log;
        ClipTest::ClipHandle read = ClipTest::ReadClip(stream);
        ASSERT_NE(nullptr, read->GetMuscleClip());   // kept
        if (c.fault == nullptr)
        {
            // The stored constant is there in both cases. The runtime constant is what tells a
            // usable clip from a damaged one, and it is null for the latter.
            EXPECT_NE(nullptr, read->GetRuntimeClipConstant());
            EXPECT_EQ(0u, log.Count());
        }
        else
        {
            EXPECT_EQ(nullptr, read->GetRuntimeClipConstant());
            // Exactly one line, with the clip's name and the same fault text that the direct check
            // returned.
            EXPECT_EQ(1u, log.CountContaining(std::string("The clip constant of animation clip 'Checked' is damaged (") + c.fault + ")"));
        }
        // Compares byte for byte, so reading may neither repair nor drop the damaged data.
        EXPECT_EQ(stream, ClipTest::WriteClip(*read));   // written back as read
    }
}
