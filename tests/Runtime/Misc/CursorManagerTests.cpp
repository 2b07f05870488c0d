// The cursor manager's record: created zeroed, set by SetCursor, kept across a null texture,
// fresh again after cleanup.
#include "Runtime/Misc/CursorManager.h"

#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // Both SetUp and TearDown clean up the manager, so a cursor set by one test is not seen by the
    // next. The textures are fake objects registered under the Texture2D class ID, which is enough
    // because the checks compare only instance IDs and hotspots.
    class CursorManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeEngineClassesOnce();
            CleanupCursorManager();
            m_First = NewRegisteredFakeObject(ClassID(Texture2D));
            m_Second = NewRegisteredFakeObject(ClassID(Texture2D));
        }
        void TearDown() override
        {
            // The manager goes first, so it is gone before the textures its cursors may still
            // name.
            CleanupCursorManager();
            DeleteObjectWithLabel(m_First);
            DeleteObjectWithLabel(m_Second);
        }

        static void ExpectCursor(const CursorManager::Cursor& cursor, int32_t textureID, float x, float y)
        {
            EXPECT_EQ(cursor.kind, 0);
            EXPECT_EQ(cursor.texture.GetInstanceID(), textureID);
            // Exact float comparison works here because the tests pass only values a float holds
            // exactly, such as 4.5.
            EXPECT_EQ(cursor.hotspotX, x);
            EXPECT_EQ(cursor.hotspotY, y);
        }
        static void ExpectBoth(int32_t textureID, float x, float y)
        {
            SCOPED_TRACE("default and current cursor");
            ExpectCursor(GetCursorManager().GetDefaultCursor(), textureID, x, y);
            ExpectCursor(GetCursorManager().GetCurrentCursor(), textureID, x, y);
        }

        FakeObject* m_First = nullptr;
        FakeObject* m_Second = nullptr;
    };
}

TEST_F(CursorManagerTest, CreatedZeroedOnFirstUseAndFreshAfterCleanup)
{
    CursorManager& manager = GetCursorManager();
    // Compares addresses: a second call must return the same object.
    EXPECT_EQ(&GetCursorManager(), &manager);
    EXPECT_FALSE(manager.IsCursorSet());
    ExpectBoth(0, 0.0f, 0.0f);

    manager.SetCursor(m_First, 3.0f, 4.0f);
    CleanupCursorManager();
    // Fetched anew, since the reference above was taken before the cleanup.
    EXPECT_FALSE(GetCursorManager().IsCursorSet());
    ExpectBoth(0, 0.0f, 0.0f);
}

TEST_F(CursorManagerTest, SetCursorStoresBothCursorsAndIgnoresANullTexture)
{
    CursorManager& manager = GetCursorManager();
    // With nothing set yet, the 9, 9 hotspot must not be stored either.
    manager.SetCursor(nullptr, 9.0f, 9.0f);
    EXPECT_FALSE(manager.IsCursorSet());
    ExpectBoth(0, 0.0f, 0.0f);

    manager.SetCursor(m_First, 4.0f, 4.5f);
    EXPECT_TRUE(manager.IsCursorSet());
    ExpectBoth(m_First->GetInstanceID(), 4.0f, 4.5f);

    manager.SetCursor(nullptr, 1.0f, 2.0f);   // the earlier cursor stays
    EXPECT_TRUE(manager.IsCursorSet());
    ExpectBoth(m_First->GetInstanceID(), 4.0f, 4.5f);

    // A negative hotspot is kept as given: -1 is not clamped to 0.
    manager.SetCursor(m_Second, -1.0f, 0.0f);
    ExpectBoth(m_Second->GetInstanceID(), -1.0f, 0.0f);
}
