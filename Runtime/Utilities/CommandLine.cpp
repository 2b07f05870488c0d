/*
 * Keeps a pointer to the process arguments and answers switch queries by scanning them linearly;
 * the two mode switches are looked up once and cached as flags.
 */
#include "Runtime/Utilities/CommandLine.h"

#include "Runtime/Utilities/StringFunctions.h"

namespace
{
    // Written once by ParseCommandLine on the main thread before other threads start.
    int g_Argc = 0;
    const char* const* g_Argv = nullptr;
    bool g_BatchMode = false;
    bool g_Automated = false;
}

void ParseCommandLine(int argc, const char* const* argv)
{
    g_Argc = argv != nullptr ? argc : 0;
    g_Argv = argv;
    // HasArgument scans the stored globals, so both assignments above must come first.
    g_BatchMode = HasArgument("batchmode");
    g_Automated = HasArgument("automated");
}

bool HasArgument(const char* name)
{
    for (int i = 0; i < g_Argc; ++i)
    {
        const char* argument = g_Argv[i];
        if (argument != nullptr && argument[0] == '-' && StrICmp(argument + 1, name) == 0)
            return true;
    }
    return false;
}

bool IsInteractiveMode()
{
    return !g_BatchMode && !g_Automated;
}
