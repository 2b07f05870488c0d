#include "PlatformDependent/iPhonePlayer/GamePlugins.h"

#include "Runtime/Utilities/Logging.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
void LogNotAvailable(const char* name)
{
    WarningString(std::string("Plug-in entry point ") + name + " is not available yet");
}
}

extern "C" {
void _SMSsend(const char* number, const char* text, int mode)
{
    LogNotAvailable("_SMSsend");
}

int _unpause()
{
    LogNotAvailable("_unpause");
    return 0;
}

int _checkRotation()
{
    LogNotAvailable("_checkRotation");
    return 0;
}

void _back()
{
    LogNotAvailable("_back");
}

void _Send()
{
    LogNotAvailable("_Send");
}

void _purchaseItem(const char* product, const char* user, const char* gameID)
{
    LogNotAvailable("_purchaseItem");
}

int _getProvider()
{
    LogNotAvailable("_getProvider");
    return 0;
}

// There is no agent resource in the bundle yet: the answer for a missing one, "0", in a fresh
// allocation each call, which the caller's marshalling frees.
char* _getAgent()
{
    char* agent = static_cast<char*>(std::malloc(2));
    if (agent != nullptr)
        std::memcpy(agent, "0", 2);
    return agent;
}
}
