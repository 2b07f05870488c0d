/*
 * Checks the list of lightmaps a settings object holds: where appending stops, what goes through a
 * stream, and the flat array of texture IDs derived from the list. The fixture creates a fresh
 * settings object for each test and deletes it afterwards; tests that load data create a second
 * one and delete it themselves. Where only order or stored values matter, the references carry
 * bare instance IDs, while the texture ID test needs real textures to resolve. Those IDs follow
 * the list when it is set or appended to, and after a read they are checked once AfterLoad has
 * run.
 */
#include "Runtime/Graphics/LightmapSettings.h"

#include "Runtime/Graphics/Texture2D.h"

#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

using namespace TransferTest;

namespace
{
    class LightmapSettingsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The classes have to be registered before CreateObjectOfClass can make one from its
            // class ID.
            InitializeEngineClassesOnce();
            m_Settings = static_cast<LightmapSettings*>(CreateObjectOfClass(ClassID(LightmapSettings), 0, kMemBaseObject, kCreateObjectDefault));
            // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test
            // dereferences a null m_Settings.
            ASSERT_NE(m_Settings, nullptr);
        }
        void TearDown() override { DeleteObjectWithLabel(m_Settings); }

        // n lightmaps whose main texture is instance ID first, first + 2, ...
        static LightmapSettings::LightmapList Lightmaps(size_t n, int32_t first)
        {
            // Only the main reference of each entry is set; the others stay empty. Lightmaps(3,
            // 40) gives the IDs 40, 42 and 44.
            LightmapSettings::LightmapList list(n);
            for (size_t i = 0; i < n; ++i)
                list[i].m_Lightmap.SetInstanceID(first + 2 * static_cast<int32_t>(i));
            return list;
        }

        LightmapSettings* m_Settings = nullptr;
    };

    TEST_F(LightmapSettingsTest, AppendingStopsAtTwoHundredFiftyFourLightmaps)
    {
        struct Case
        {
            const char* name;
            size_t current;
            size_t appended;
            size_t after;
            std::string message;
        };
        const std::string tail = " lightmaps. Objects that use lightmaps past that limit won't get proper lightmaps.";
        // The number appended is the smaller of the request and 254 - current: with 250 present
        // and 10 asked for, 4 go in. Reaching exactly 254 is silent, while a full list logs the
        // error even though it adds 0.
        const Case cases[] = {
            { "well below", 2, 3, 5, "" },
            { "up to the limit", 0, 254, 254, "" },
            { "past the limit", 250, 10, 254, "Can't append 10 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 4" + tail },
            { "at the limit", 254, 3, 254, "Can't append 3 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 0" + tail },
            { "one too many", 0, 255, 254, "Can't append 255 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 254" + tail },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // Runs before the capture starts, so the log count below belongs to AppendLightmaps
            // alone.
            m_Settings->SetLightmaps(Lightmaps(c.current, 10));
            LogCapture log;
            m_Settings->AppendLightmaps(Lightmaps(c.appended, 1000000));
            const LightmapSettings::LightmapList& list = m_Settings->GetLightmaps();
            ASSERT_EQ(list.size(), c.after);
            // The old ones first, then the first of the new ones in their order.
            for (size_t i = 0; i < list.size(); ++i)
            {
                // The old IDs start at 10 and end at 516 at most, far below 1000000, so the two
                // groups cannot be confused. In the 250 + 10 case, index 250 expects 1000000 and
                // index 253 expects 1000006.
                const int32_t expected = i < c.current ? 10 + 2 * static_cast<int32_t>(i) : 1000000 + 2 * static_cast<int32_t>(i - c.current);
                ASSERT_EQ(list[i].m_Lightmap.GetInstanceID(), expected) << i;
            }
            if (c.message.empty())
            {
                EXPECT_EQ(log.Count(), 0u);
            }
            else
            {
                // Must be an ASSERT, because the next lines read entry 0.
                ASSERT_EQ(log.Count(), 1u);
                EXPECT_EQ(log.Entries()[0].message, c.message);
                EXPECT_EQ(log.Entries()[0].type, kLogTypeError);
            }
        }
    }

    TEST_F(LightmapSettingsTest, StreamHoldsTheProbesTheLightmapsAndTheModes)
    {
        m_Settings->SetLightmaps(Lightmaps(2, 40));
        // The forward flag is switched on under a mode that does not use it, to show that it is
        // stored independently of the mode.
        m_Settings->SetLightmapsMode(kDirectionalLightmapsMode);
        m_Settings->SetUseDualLightmapsInForward(true);
        dynamic_array<uint8_t> written;
        WriteObjectToVector(*m_Settings, written, 0);
        // Probes (none), two lightmaps of two references (no indirect ones), mode, baked colour
        // space, the forward flag padded to 4.
        StreamBuilder expected;
        // Each reference takes two integers, the instance ID and a 0. After the empty probes and
        // the count 2 come 40, 0, 0, 0 and 42, 0, 0, 0, then mode 2, colour space 0 and the flag
        // byte. An entry's m_ThirdLightmap has no place in the stream.
        expected.I32(0).I32(0).I32(2).I32(40).I32(0).I32(0).I32(0).I32(42).I32(0).I32(0).I32(0).I32(2).I32(0).U8(1).Pad();
        EXPECT_TRUE(SameBytes(expected.Get(), ToBytes(written)));

        LightmapSettings* read = static_cast<LightmapSettings*>(CreateObjectOfClass(ClassID(LightmapSettings), 0, kMemBaseObject, kCreateObjectDefault));
        ReadObjectFromVector(*read, written, 0);
        EXPECT_EQ(read->GetLightmaps().size(), 2u);
        EXPECT_EQ(read->GetLightmaps()[1].m_Lightmap.GetInstanceID(), 42);
        EXPECT_EQ(read->GetLightmapsMode(), kDirectionalLightmapsMode);
        EXPECT_FALSE(read->IsDualLightmapsForward());   // only with dual lightmaps
        // Changing only the mode makes the answer true, which proves the flag itself was loaded
        // although the directional mode hid it.
        read->SetLightmapsMode(kDualLightmapsMode);
        EXPECT_TRUE(read->IsDualLightmapsForward());
        DeleteObjectWithLabel(read);
    }

    TEST_F(LightmapSettingsTest, ANewSettingsObjectUsesDualLightmapsButNotInForward)
    {
        EXPECT_EQ(m_Settings->GetLightmapsMode(), kDualLightmapsMode);
        EXPECT_FALSE(m_Settings->IsDualLightmapsForward());
        m_Settings->SetUseDualLightmapsInForward(true);
        EXPECT_TRUE(m_Settings->IsDualLightmapsForward());
    }

    TEST_F(LightmapSettingsTest, TextureIDsFollowTheListThreePerLightmapWithZeroForEmptyReferences)
    {
        Texture2D* main = static_cast<Texture2D*>(CreateObjectOfClass(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
        Texture2D* indirect = static_cast<Texture2D*>(CreateObjectOfClass(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
        LightmapSettings::LightmapList list(2);
        list[0].m_Lightmap = main;
        list[0].m_IndirectLightmap = indirect;
        list[1].m_Lightmap = main; // no indirect lightmap
        // An ID without an object must give texture ID 0, just like an empty reference, and must
        // not shift the entries around it.
        list[1].m_ThirdLightmap.SetInstanceID(987654321); // resolves to nothing
        m_Settings->SetLightmaps(list);
        // The count is in lightmaps; the array holds three times as many IDs. Lightmap i has its
        // main, indirect and third texture at 3 * i, 3 * i + 1 and 3 * i + 2.
        ASSERT_EQ(m_Settings->GetLightmapTexIDCount(), 2);
        const TextureID* ids = m_Settings->GetLightmapTexIDs();
        const std::vector<TextureID> expected = {main->GetTextureID(), indirect->GetTextureID(), 0, main->GetTextureID(), 0, 0};
        EXPECT_EQ(std::vector<TextureID>(ids, ids + 6), expected);

        // Appending rebuilds them; an append refused at the limit leaves them.
        LightmapSettings::LightmapList more(1);
        // Only the indirect reference of lightmap 2 is set, so its ID lands at 3 * 2 + 1 = 7 and
        // slot 6, its main texture, is 0.
        more[0].m_IndirectLightmap = main;
        m_Settings->AppendLightmaps(more);
        // The array is fetched again from here on: the pointer in ids dates from before the append
        // and may no longer be valid.
        ASSERT_EQ(m_Settings->GetLightmapTexIDCount(), 3);
        EXPECT_EQ(m_Settings->GetLightmapTexIDs()[7], main->GetTextureID());
        EXPECT_EQ(m_Settings->GetLightmapTexIDs()[6], 0u);

        // After loading: the stored references resolved again.
        dynamic_array<uint8_t> written;
        WriteObjectToVector(*m_Settings, written, 0);
        LightmapSettings* read = static_cast<LightmapSettings*>(CreateObjectOfClass(ClassID(LightmapSettings), 0, kMemBaseObject, kCreateObjectDefault));
        ReadObjectFromVector(*read, written, 0);
        // Reading restores the references; this step turns them into texture IDs, so it has to
        // come before the array is checked.
        read->AfterLoad(kAfterLoadFromDisk);
        ASSERT_EQ(read->GetLightmapTexIDCount(), 3);
        EXPECT_EQ(std::vector<TextureID>(read->GetLightmapTexIDs(), read->GetLightmapTexIDs() + 9),
                  (std::vector<TextureID>{main->GetTextureID(), indirect->GetTextureID(), 0, main->GetTextureID(), 0, 0, 0, main->GetTextureID(), 0}));
        EXPECT_EQ(read->GetLightProbes(), nullptr);
        DeleteObjectWithLabel(read);
        DeleteObjectWithLabel(main);
        DeleteObjectWithLabel(indirect);
    }
}
