#include "Runtime/Utilities/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CommandLine, SwitchesFromTheArguments)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> argv;
        bool batchmode;
        bool automated;
    };
    const Case cases[] = {
        {"no arguments", {}, false, false},
        {"program path only", {"/app/mirel-player"}, false, false},
        {"-batchmode", {"player", "-batchmode"}, true, false},
        {"-BatchMode", {"player", "-BatchMode"}, true, false},
        {"-BATCHMODE", {"player", "-BATCHMODE"}, true, false},
        {"without the dash", {"player", "batchmode"}, false, false},
        {"with a value", {"player", "-batchmode=1"}, false, false},
        {"double dash", {"player", "--batchmode"}, false, false},
        {"-automated", {"player", "-automated"}, false, true},
        {"both", {"player", "-automated", "-x", "-batchmode"}, true, true},
        {"the program path counts", {"-automated"}, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParseCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
        EXPECT_EQ(c.batchmode, HasArgument("batchmode"));
        EXPECT_EQ(c.automated, HasArgument("automated"));
        EXPECT_EQ(!c.batchmode && !c.automated, IsInteractiveMode());
    }
    ParseCommandLine(0, nullptr);
    EXPECT_TRUE(IsInteractiveMode());
}
