// The game's plug-in entry points as the player links them: until their services come, each
// answers its neutral value; the agent is the "0" of a bundle without an agent resource, a new
// allocation each call (the scripts' marshalling frees what it gets).
#include "PlatformDependent/iPhonePlayer/GamePlugins.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(GamePluginsTest, TheAgentIsAFreshZeroEachCall)
{
    char* first = _getAgent();
    char* second = _getAgent();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::string(first), "0");
    EXPECT_EQ(std::string(second), "0");
    EXPECT_NE(first, second) << "each call hands out its own copy";
    std::free(first);
    std::free(second);
}

TEST(GamePluginsTest, EntryPointsWithoutTheirServiceAnswerNeutralValues)
{
    EXPECT_EQ(_getProvider(), 0);
    EXPECT_EQ(_unpause(), 0);
    EXPECT_EQ(_checkRotation(), 0);
}
