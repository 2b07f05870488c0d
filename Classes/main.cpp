// Process entry. For now: start the engine's lowest layers (logging, memory) and print the
// memory overview.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/ThreadIdentity.h"
#include "Runtime/Utilities/Logging.h"

#include <string>

int main(int argc, char** argv)
{
    ThreadIdentity::RecordMainThread();
    MemoryManager& memory = GetMemoryManager();
    memory.ThreadInitialize(MemoryManager::kMainThreadTempSize);

    LogString("Mirel engine started");

    std::string overview;
    memory.WriteMemoryOverview(overview);
    LogPrintLines(overview.c_str());

    memory.ThreadCleanup();
    return 0;
}
