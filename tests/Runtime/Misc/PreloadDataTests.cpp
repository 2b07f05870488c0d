/*
 * Checks how PreloadData is serialized and how it answers type queries. The first test fills an
 * object, compares its written bytes with a stream built by hand, then reads those same bytes into
 * a second object and compares the two. The second test checks the cast and class relations on
 * live objects and on null.
 */
#include "Runtime/Misc/PreloadData.h"

#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"

#include <gtest/gtest.h>

using namespace TransferTest;

namespace
{
    class PreloadDataTest : public ::testing::Test
    {
    protected:
        // GoogleTest calls this before each test, so either test can also run alone.
        void SetUp() override { InitializeEngineClassesOnce(); }
    };

    // The stream: the name, the count, then per asset two SInt32 words. In a serialized file
    // they are the (file ID, path ID) of the asset; in any other stream its instance ID and 0.
    TEST_F(PreloadDataTest, StoresItsAssetsAsFileLocalIdentifiersOnlyInSerializedFiles)
    {
        struct Case
        {
            const char* name;
            uint32_t flags;
            // One pair per asset, in the order of the ID list in the loop below.
            std::vector<std::pair<int32_t, int32_t>> words;
        };
        const Case cases[] = {
            { "serialized file", kTransferFileLocalReferences, { { 2, 5 }, { 0, 17 }, { 0, 0 } } },
            { "memory stream", 0, { { 2005, 0 }, { 17, 0 }, { 0, 0 } } },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            FakeFileIdentifiers identifiers;   // 2005 stands for (2, 5)
            PreloadData* data = static_cast<PreloadData*>(CreateObjectOfClass(ClassID(PreloadData), 0, kMemBaseObject, kCreateObjectDefault));
            ASSERT_NE(data, nullptr);
            data->SetName("Level");
            // With local references 2005 becomes (2, 5), 17 becomes (0, 17) and the null reference
            // (0, 0); without them the ID itself is the first word.
            for (int32_t id : { 2005, 17, 0 })
            {
                PPtr<Object> asset;
                asset.SetInstanceID(id);
                data->m_Assets.push_back(asset);
            }

            dynamic_array<uint8_t> written;
            WriteObjectToVector(*data, written, c.flags);
            StreamBuilder expected;
            expected.Str("Level").I32(3);
            for (const auto& [first, second] : c.words)
                expected.I32(first).I32(second);
            EXPECT_TRUE(SameBytes(expected.Get(), ToBytes(written)));

            // Read back: the same instance IDs, in order.
            PreloadData* read = static_cast<PreloadData*>(CreateObjectOfClass(ClassID(PreloadData), 0, kMemBaseObject, kCreateObjectDefault));
            // The flags must match those of the write, since they decide whether a pair such as
            // (2, 5) is read as file and path.
            ReadObjectFromVector(*read, written, c.flags);
            // Fatal on mismatch, because the loop below indexes three entries.
            ASSERT_EQ(read->m_Assets.size(), 3u);
            for (size_t i = 0; i < 3; ++i)
                EXPECT_EQ(read->m_Assets[i].GetInstanceID(), data->m_Assets[i].GetInstanceID()) << i;
            EXPECT_STREQ(read->GetName(), "Level");
            DeleteObjectWithLabel(read);
            DeleteObjectWithLabel(data);
        }
    }

    TEST_F(PreloadDataTest, IsAnAssetThatKeepsNothingAlive)
    {
        Object* data = CreateObjectOfClass(ClassID(PreloadData), 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(CastToPreloadData(data), data);
        EXPECT_TRUE(data->HasNoObjectReferences());
        EXPECT_TRUE(data->IsDerivedFrom(ClassID(NamedObject)));
        Object* other = CreateObjectOfClass(ClassID(Transform), 0, kMemBaseObject, kCreateObjectDefault);
        // A live object of another class, so null here comes from the type check and not from null
        // input.
        EXPECT_EQ(CastToPreloadData(other), nullptr);
        EXPECT_EQ(CastToPreloadData(nullptr), nullptr);
        DeleteObjectWithLabel(other);
        DeleteObjectWithLabel(data);
    }
}
