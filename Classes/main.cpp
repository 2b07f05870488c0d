// Process entry: starts the engine's lowest layers (logging, memory), parses the command line,
// registers the compiled managed modules and the plug-in entry points, and hands control to the
// application layer with the delegate class "AppController".
#include "Classes/RegisterMonoModules.h"
#include "Platform/UIKit/UIApplication.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/ThreadIdentity.h"
#include "Runtime/Utilities/Logging.h"

#include <string>

namespace
{
// Its address is logged with the registration; it carries no information.
const int kRegistrationMarker = 0;
}

int main(int argc, char** argv)
{
    ThreadIdentity::RecordMainThread();
    MemoryManager& memory = GetMemoryManager();
    memory.ThreadInitialize(MemoryManager::kMainThreadTempSize);

    LogString("Mirel engine started");
    std::string overview;
    memory.WriteMemoryOverview(overview);
    LogPrintLines(overview.c_str());

    if (PlayerParseCommandLine(argc, argv) != 1)
    {
        memory.ThreadCleanup();
        return -1;
    }
    RegisterManagedModules();
    LogPrintf("-> registered mono modules %p\n", static_cast<const void*>(&kRegistrationMarker));

    // No autorelease pool exists on this system; the application layer runs the delegate.
    const int result = UIApplicationMain(argc, argv, nullptr, "AppController");

    memory.ThreadCleanup();
    return result == 0 ? 0 : 1;
}
