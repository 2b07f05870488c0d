/*
 * Checks the lookup of tags and layers by name and by number, and what happens when a name or
 * number is registered twice. The registrations are global state, so the fixture resets them to
 * the defaults around each test. Log captures confirm which calls report something and at what
 * level.
 */
#include "Runtime/BaseClasses/GameObjects/TagManager.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    class TagManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeEngineClassesOnce();
            TagManager::RegisterDefaultTagsAndLayers();
        }
        // Tags and layers added by a test, such as Enemy, would otherwise stay registered for
        // whatever test runs next.
        void TearDown() override { TagManager::RegisterDefaultTagsAndLayers(); }
    };

    TEST_F(TagManagerTest, BuiltInTagsAndLayers)
    {
        struct Tag
        {
            const char* name;
            int number;
        };
        for (const Tag& tag : { Tag { "Untagged", 0 }, Tag { "Respawn", 1 }, Tag { "Finish", 2 }, Tag { "EditorOnly", 3 },
                                Tag { "MainCamera", 5 }, Tag { "Player", 6 }, Tag { "GameController", 7 } })
        {
            SCOPED_TRACE(tag.name);
            EXPECT_EQ(StringToTag(tag.name), tag.number);
            EXPECT_EQ(TagToString(tag.number), tag.name);
        }
        // Number 4 is a gap between the built-in tags 3 and 5, and an unknown number gives an
        // empty name, while an unknown name gives -1.
        EXPECT_EQ(TagToString(4), "");
        EXPECT_EQ(TagToString(20000), "");
        EXPECT_EQ(StringToTag("Enemy"), -1);

        // Slots without an initialiser are null here and are expected to read as empty names, like
        // the unnamed slot 3.
        const char* layers[kLayerCount] = { "Default", "TransparentFX", "Ignore Raycast", "", "Water" };
        for (uint32_t layer = 0; layer < kLayerCount; ++layer)
        {
            SCOPED_TRACE(layer);
            EXPECT_EQ(LayerToString(layer), layers[layer] != nullptr ? layers[layer] : "");
        }

        LogCapture capture;
        EXPECT_EQ(LayerToString(32), "");
        EXPECT_EQ(capture.CountContaining("Layer index out of bounds"), 1u);
        EXPECT_EQ(capture.Entries()[0].type, kLogTypeError);
    }

    TEST_F(TagManagerTest, DuplicatesAreReportedAndTheFirstEntryKept)
    {
        LogCapture capture;
        // The two directions are kept separately: 20001 still gets the name Enemy although Enemy
        // keeps leading to 20000, and Friend leads to 20000 although that number keeps the name
        // Enemy.
        RegisterTag(20000, "Enemy");
        RegisterTag(20001, "Enemy");            // name again
        RegisterTag(20000, "Friend");           // number again
        EXPECT_EQ(StringToTag("Enemy"), 20000);
        EXPECT_EQ(StringToTag("Friend"), 20000);   // the name was free, the number not
        EXPECT_EQ(TagToString(20000), "Enemy");
        EXPECT_EQ(TagToString(20001), "Enemy");

        RegisterLayer(8, "Ground");
        RegisterLayer(9, "Ground");             // same name, empty slot: the slot still takes it
        RegisterLayer(9, "Sky");                // slot taken
        EXPECT_EQ(LayerToString(8), "Ground");
        EXPECT_EQ(LayerToString(9), "Ground");

        // Empty names are not reported as duplicate names.
        RegisterTag(20002, "");
        RegisterTag(20003, "");

        const std::vector<std::string> expected = {
            "Default GameObject Tag: Enemy already registered",
            "Default GameObject Tag for name: Friend already registered",
            "Default GameObject BitMask: Ground already registered",
            "Default GameObject BitMask for name: Sky already registered",
        };
        // The exact count also proves that the first registrations and the empty names logged
        // nothing, and it guards the indexing below.
        ASSERT_EQ(capture.Count(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(capture.Entries()[i].message, expected[i]);
            EXPECT_EQ(capture.Entries()[i].type, kLogTypeLog);
        }

        // The defaults start over.
        TagManager::RegisterDefaultTagsAndLayers();
        // Registering the defaults also drops the added entries, it does not just put the built-in
        // ones back.
        EXPECT_EQ(StringToTag("Enemy"), -1);
        EXPECT_EQ(LayerToString(8), "");
        EXPECT_EQ(StringToTag("Player"), 6);
    }
}
