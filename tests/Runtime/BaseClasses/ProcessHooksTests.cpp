#include "Runtime/BaseClasses/ProcessHooks.h"

#include <gtest/gtest.h>

namespace
{
    TEST(ProcessHooksTest, CellsStartUnsetAndFollowTheirWriters)
    {
        EXPECT_EQ(GetActiveColorSpace(), -1);
        EXPECT_EQ(GetNavMeshManager(), nullptr);
        EXPECT_EQ(GetNavHeightSource(), nullptr);

        SetActiveColorSpace(1);
        EXPECT_EQ(GetActiveColorSpace(), 1);
        SetActiveColorSpace(-1);

        // The navigation runtime installs its own address and removes it when destroyed.
        int runtime = 0;
        INavMeshManager* manager = reinterpret_cast<INavMeshManager*>(&runtime);
        SetNavMeshManager(manager);
        EXPECT_EQ(GetNavMeshManager(), manager);
        SetNavMeshManager(nullptr);
        EXPECT_EQ(GetNavMeshManager(), nullptr);
    }
}
