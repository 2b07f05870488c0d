/*
 * Checks the table that maps slot numbers to game managers: the class ID of each slot, null for
 * empty slots, and the clearing of slots when their manager is deleted. NewManager builds small
 * managers that report a chosen class ID, and SetGameManager puts them into slots. The table is
 * shared, so the fixture empties it before each test, while each test deletes the managers it
 * made.
 */
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Stand-ins for concrete managers whose classes come with later subsystems: they answer
    // the class ID of the manager they play.
    class TestGlobalManager : public GlobalGameManager
    {
    public:
        TestGlobalManager(MemLabelId label, int classID) : GlobalGameManager(label, kCreateObjectDefault), m_ClassID(classID) {}
        int GetClassID() const override { return m_ClassID; }

    private:
        int m_ClassID;
    };

    class TestLevelManager : public LevelGameManager
    {
    public:
        TestLevelManager(MemLabelId label, int classID) : LevelGameManager(label, kCreateObjectDefault), m_ClassID(classID) {}
        int GetClassID() const override { return m_ClassID; }

    private:
        int m_ClassID;
    };

    // T needs a constructor taking a label and an int. The memory comes from the label the object
    // is told about, and the object gets its instance ID before it is returned. The caller owns it
    // and ends it with DeleteObjectImmediate.
    template<class T>
    T* NewManager(int classID)
    {
        T* manager = new (MIREL_MALLOC(kMemBaseObject, sizeof(T))) T(kMemBaseObject, classID);
        Object::AssignNewInstanceID(manager);
        return manager;
    }

    class GameManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeEngineClassesOnce();
            for (int slot = 0; slot < kManagerSlotCount; ++slot)
                SetGameManager(slot, nullptr);
        }
    };

    TEST_F(GameManagerTest, SlotClassIDsAfterInitialisation)
    {
        // The position is the slot number, so a slot inserted in the middle shifts the entries
        // after it. -1 marks a slot without a class, which the derivation check below has to skip.
        const int expected[kManagerSlotCount] = { 129, 13, 78, 11, 94, 116, 30, 5, 71, 98, 55, 141, 52, 47, 147, -1, 155, 126, 29, 104, 127, 157, 196 };
        const GameManagerTable& table = GetGameManagerTable();
        for (int slot = 0; slot < kManagerSlotCount; ++slot)
        {
            SCOPED_TRACE(GetGameManagerSlotClassName(slot));
            EXPECT_EQ(table.classIDs[slot], expected[slot]);
            // Global slots take global managers, the per-level slots level managers.
            if (expected[slot] != -1)
            {
                EXPECT_TRUE(Object::IsDerivedFromClassID(expected[slot], slot < kFirstLevelManagerSlot ? ClassID(GlobalGameManager) : ClassID(LevelGameManager)));
            }
        }
        // The loop compares by number alone; these two lines also tie named slot constants to
        // their entries.
        EXPECT_EQ(table.classIDs[kNetworkManagerSlot], -1);
        EXPECT_EQ(table.classIDs[kNavMeshSettingsSlot], 196);
    }

    TEST_F(GameManagerTest, EmptySlotsAreNull)
    {
        for (int slot = 0; slot < kManagerSlotCount; ++slot)
        {
            EXPECT_EQ(FindGameManager(slot), nullptr);
            EXPECT_EQ(FindGameManagerByIndex(slot), nullptr);
        }
    }

    TEST_F(GameManagerTest, DestroyingAManagerClearsOnlyItsSlots)
    {
        std::vector<GameManager*> managers;
        for (int slot = 0; slot < kManagerSlotCount; ++slot)
        {
            // Both arms are cast to the common base because the conditional operator finds no
            // common type for two unrelated pointer types. Managers in one range share a class ID,
            // so the checks below tell them apart by pointer.
            GameManager* manager = slot < kFirstLevelManagerSlot
                                       ? static_cast<GameManager*>(NewManager<TestGlobalManager>(ClassID(TimeManager)))
                                       : static_cast<GameManager*>(NewManager<TestLevelManager>(ClassID(RenderSettings)));
            SetGameManager(slot, manager);
            managers.push_back(manager);
        }
        EXPECT_EQ(&GetGameManager(kRenderSettingsSlot), managers[kRenderSettingsSlot]);

        DeleteObjectImmediate(managers[kRenderSettingsSlot]);
        // The deleted manager's pointer in the vector is dangling now, so its slot is compared
        // with null instead.
        for (int slot = 0; slot < kManagerSlotCount; ++slot)
            EXPECT_EQ(FindGameManager(slot), slot == kRenderSettingsSlot ? nullptr : managers[slot]) << "slot " << slot;

        // A manager stored in two slots leaves both.
        SetGameManager(kHaloManagerSlot, managers[kSceneSettingsSlot]);
        // The halo slot now holds the scene settings manager. The one it replaced is reachable
        // only through the vector and is deleted from there.
        DeleteObjectImmediate(managers[kHaloManagerSlot]);
        DeleteObjectImmediate(managers[kSceneSettingsSlot]);
        EXPECT_EQ(FindGameManager(kSceneSettingsSlot), nullptr);
        EXPECT_EQ(FindGameManager(kHaloManagerSlot), nullptr);
        EXPECT_EQ(FindGameManager(kLightmapSettingsSlot), managers[kLightmapSettingsSlot]);

        // The three skipped managers were deleted above; deleting them again would be a double
        // delete.
        for (int slot = 0; slot < kManagerSlotCount; ++slot)
            if (slot != kRenderSettingsSlot && slot != kSceneSettingsSlot && slot != kHaloManagerSlot)
                DeleteObjectImmediate(managers[slot]);
        for (int slot = 0; slot < kManagerSlotCount; ++slot)
            EXPECT_EQ(FindGameManager(slot), nullptr);
    }

    TEST_F(GameManagerTest, ManagersAreNamedAfterTheirClass)
    {
        GameManager* time = NewManager<TestGlobalManager>(ClassID(TimeManager));
        GameManager* lightmaps = NewManager<TestLevelManager>(ClassID(LightmapSettings));
        EXPECT_STREQ(time->GetName(), "TimeManager");
        EXPECT_STREQ(lightmaps->GetName(), "LightmapSettings");
        DeleteObjectImmediate(time);
        DeleteObjectImmediate(lightmaps);
    }

    TEST_F(GameManagerTest, BaseClassesAndDefaultHooks)
    {
        // Neither struct overrides GetClassID, so the answers come from the base classes. The
        // unused int only makes the constructor fit the call in NewManager.
        struct Plain : GlobalGameManager
        {
            Plain(MemLabelId label, int) : GlobalGameManager(label, kCreateObjectDefault) {}
        };
        struct PlainLevel : LevelGameManager
        {
            PlainLevel(MemLabelId label, int) : LevelGameManager(label, kCreateObjectDefault) {}
        };
        GameManager* global = NewManager<Plain>(0);
        GameManager* level = NewManager<PlainLevel>(0);
        EXPECT_EQ(global->GetClassID(), ClassID(GlobalGameManager));
        EXPECT_EQ(level->GetClassID(), ClassID(LevelGameManager));
        EXPECT_STREQ(global->GetName(), "GlobalGameManager");
        // Holds with every slot empty, as the fixture left them.
        EXPECT_TRUE(IsWorldRunning());
        DeleteObjectImmediate(global);
        DeleteObjectImmediate(level);
    }
}
