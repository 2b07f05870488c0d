#include "Runtime/BaseClasses/ProcessHooks.h"

#include <gtest/gtest.h>

namespace
{
    TEST(ProcessHooksTest, CellsStartUnsetAndFollowTheirWriters)
    {
        EXPECT_EQ(GetActiveColorSpace(), -1);
        EXPECT_EQ(GetNavHeightSource(), nullptr);
        // The navigation cell holds the runtime from the class initialisation on (the navigation
        // tests check that); here it only has to follow its writer.
        INavMeshManager* const installed = GetNavMeshManager();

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
        SetNavMeshManager(installed);

        int source = 0;
        INavHeightSource* heightSource = reinterpret_cast<INavHeightSource*>(&source);
        SetNavHeightSource(heightSource);
        EXPECT_EQ(GetNavHeightSource(), heightSource);
        SetNavHeightSource(nullptr);
        EXPECT_EQ(GetNavHeightSource(), nullptr);
    }
}
