/*
 * Forwards the scripts' native calls to the shared SMS and store views. Each incoming string is
 * first copied into its own std::string, so the caller's buffer is needed only until the call
 * returns.
 */
#include "PlatformDependent/iPhonePlayer/GamePlugins.h"

#include "PlatformDependent/iPhonePlayer/SMSView.h"
#include "PlatformDependent/iPhonePlayer/StoreView.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// A null string argument is the text "nil".
std::string Argument(const char* text)
{
    return text != nullptr ? std::string(text) : std::string("nil");
}
}

extern "C" {
void _SMSsend(const char* number, const char* text, int mode)
{
    GetSMSView().Start(Argument(number), Argument(text), mode);
}

int _unpause()
{
    return GetSMSView().GetN();
}

int _checkRotation()
{
    return GetSMSView().CheckRotate();
}

void _back()
{
    GetSMSView().Back();
}

void _Send()
{
    GetSMSView().Send();
}

void _purchaseItem(const char* product, const char* user, const char* gameID)
{
    GetStoreView().PurchaseItem(Argument(product), Argument(user), Argument(gameID));
}

int _getProvider()
{
    return GetSMSView().GetProvider();
}

// A fresh allocation each call (the standard allocator), which the caller's marshalling frees.
char* _getAgent()
{
    const std::string agent = GetSMSView().GetAgent();
    // The extra byte holds the terminating NUL, so the text "0" takes 2 bytes. When the allocation
    // fails, the copy is skipped and the caller gets null.
    char* copy = static_cast<char*>(std::malloc(agent.size() + 1));
    if (copy != nullptr)
        std::memcpy(copy, agent.c_str(), agent.size() + 1);
    return copy;
}
}
