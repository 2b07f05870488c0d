// Process entry: sets up the C heap, starts the engine's lowest layers (logging, memory), parses
// the command line, registers the compiled managed modules and the plug-in entry points, and
// hands control to the application layer with the delegate class "AppController".
#include "Classes/CommandLineRun.h"
#include "Classes/RegisterMonoModules.h"
#include "Platform/FMOD/AudioKit.h"
#include "Platform/Linux/ProcessHeap.h"
#include "Platform/UIKit/UIApplication.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Mono/MonoRuntimeAdapter.h"
#include "Runtime/Threads/ThreadIdentity.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/PlayerRunOptions.h"

#include <cstdio>
#include <string>

namespace
{
// Its address is logged with the registration; it carries no information.
const int kRegistrationMarker = 0;
}

int main(int argc, char** argv)
{
    if (PlayerHelpRequested(argc, argv))
    {
        std::fputs(PlayerRunOptionsHelp(), stdout);
        return 0;
    }
    // The environment is settled before any thread starts: setenv may move the array that
    // another thread's getenv is reading (the GL driver reads many variables on its own thread
    // while the start-up goes on), so the two settings the start-up needs are made here.
    MonoRuntimeAdapter::SelectPreemptiveSuspend();
    FMOD::PrepareProcessEnvironment();
    KeepFreedHeapMemory();
    ThreadIdentity::RecordMainThread();
    MemoryManager& memory = GetMemoryManager();
    memory.ThreadInitialize(MemoryManager::kMainThreadTempSize);

    LogString("Mirel engine started");
    std::string overview;
    memory.WriteMemoryOverview(overview);
    LogPrintLines(overview.c_str());

    PlayerRunOptions options;
    std::string optionError;
    if (PlayerParseCommandLine(argc, argv) != 1 || !ParsePlayerRunOptions(argc, argv, options, optionError) ||
        !StartCommandLineRun(options, optionError))
    {
        // On the console, also when the log was sent to a file.
        if (!optionError.empty())
            std::fprintf(stderr, "%s\n", optionError.c_str());
        memory.ThreadCleanup();
        return -1;
    }
    SetPlayerRunOptions(options);
    SetPlayerLoopTrace(options.traceFrames);

    RegisterManagedModules();
    LogPrintf("-> registered mono modules %p\n", static_cast<const void*>(&kRegistrationMarker));

    // No autorelease pool exists on this system; the application layer runs the delegate until
    // the application ends.
    const int result = UIApplicationMain(argc, argv, nullptr, "AppController");
    const int status = result == 0 ? FinishCommandLineRun() : 1;

    memory.ThreadCleanup();
    return status;
}
