// Clips written by the data builder into a serialized file and loaded back through the
// persistent manager, on the main thread and on a loading thread: each loaded clip is the clip
// that was written (the same stream when written again) and loads without a logged line.
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/torvane/ClipConstant.h"
#include "tests/Runtime/Animation/AnimationClipTestSupport.h"
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tools/databuilder/AnimationClipBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ClipTest;

namespace
{
    // A clip's place in this table is its path ID less one: "Single" is stored at 1 and "Stride"
    // at 4. The writing loop and the checking loop both walk the table in this order, which is
    // what pairs a loaded clip with its written stream.
    const DataBuilder::AnimationClipDescription kClips[] = {
        {"Single", 1, false, 1},
        {"Walk", 24, false, 1},
        {"Wave", 40, true, 1},
        {"Stride", 1000, false, 3},
    };

    // The parameter picks the loading route: false leaves the loading to the lookup by instance
    // ID, true loads the whole file on a second thread beforehand.
    class AnimationClipLoadingTest : public ::testing::TestWithParam<bool>
    {
    protected:
        // Writes the clips at path IDs 1, 2, ...; the streams of what was written.
        std::vector<std::vector<uint8_t>> WriteClips()
        {
            DataBuilder::SerializedFileDescription description;
            // The description keeps raw pointers taken from these handles, so the clips have to
            // stay alive until the serialized file is written.
            std::vector<ClipHandle> sources;
            std::vector<std::vector<uint8_t>> streams;
            int32_t pathID = 1;
            for (const DataBuilder::AnimationClipDescription& clip : kClips)
            {
                sources.push_back(NewClip(""));
                DataBuilder::FillAnimationClip(*sources.back(), clip);
                description.objects.push_back(DataBuilder::ObjectDescription {.pathID = pathID++, .object = sources.back().get()});
            }
            m_Path = fixture.folder.Write("clips.assets", DataBuilder::WriteSerializedFile(description));
            for (ClipHandle& source : sources)
                streams.push_back(WriteClip(*source));
            return streams;
        }

        PersistentManagerFixture fixture;
        std::string m_Path;
    };
}

TEST_P(AnimationClipLoadingTest, LoadedClipsAreTheClipsWritten)
{
    const std::vector<std::vector<uint8_t>> written = WriteClips();
    // Capturing starts after the clips are built and written, so messages from that part do not
    // count. The writes in the checking loop below do.
    LogCapture log;
    if (GetParam())
    {
        // The thread function has no captures and gets this struct through its void pointer. The
        // struct lives on this stack frame, so the block must not be left before the thread has
        // ended.
        struct Context
        {
            PathNamePersistentManager* manager;
            std::string path;
        } context {fixture.manager.get(), m_Path};
        Thread thread;
        thread.Run([](void* data) -> int {
            Context& c = *static_cast<Context*>(data);
            c.manager->LoadFileCompletelyThreaded(c.path, nullptr, nullptr, -1, false, nullptr);
            return 0;
        }, &context);
        thread.WaitForExit(false);
        // Integration runs on the calling thread, after the loading thread has exited and before
        // the lookups that expect the clips.
        fixture.manager->IntegrateAllThreadedObjects();
    }
    for (size_t i = 0; i < std::size(kClips); ++i)
    {
        SCOPED_TRACE(kClips[i].name);
        const int32_t instanceID = fixture.manager->GetInstanceIDFromPathAndFileID(m_Path, static_cast<int32_t>(i) + 1);
        AnimationClip* clip = CheckedObjectCast<AnimationClip>(InstanceIDToObject(instanceID));
        ASSERT_NE(nullptr, clip);
        EXPECT_STREQ(kClips[i].name, clip->GetName());
        EXPECT_EQ(kClips[i].compressed, clip->GetCompressed());
        EXPECT_EQ(3u, clip->GetRotationCurves().size());
        EXPECT_EQ(2u, clip->GetEvents().size());
        // The rotation key count is not compared for the compressed clip, "Wave"; its float curve
        // below must still have 40 keys.
        if (!kClips[i].compressed)
        {
            EXPECT_EQ(kClips[i].keysPerCurve, clip->GetRotationCurves()[1].curve.GetKeyCount());
        }
        EXPECT_EQ(kClips[i].keysPerCurve, clip->GetFloatCurves()[1].curve.GetKeyCount());
        ASSERT_NE(nullptr, clip->GetRuntimeClipConstant());
        EXPECT_EQ(2u, clip->GetRuntimeClipConstant()->m_Clip->m_DenseClip.m_CurveCount);
        EXPECT_EQ(1u, clip->GetClipAllocator().GetBlockCount());   // the constant in its reserved block
        // Comparing whole streams also covers the fields that have no check of their own above.
        EXPECT_TRUE(TransferTest::SameBytes(written[i], WriteClip(*clip)));
    }
    EXPECT_EQ(0u, log.Count());
}

INSTANTIATE_TEST_SUITE_P(MainThreadAndLoadingThread, AnimationClipLoadingTest, ::testing::Values(false, true));
