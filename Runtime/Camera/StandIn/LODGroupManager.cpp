/*
 * Holds the one heap-allocated LOD group manager behind a file-local pointer, null before
 * initialization and again after cleanup.
 */
#include "Runtime/Camera/StandIn/LODGroupManager.h"

namespace
{
    LODGroupManager* s_LODGroupManager = nullptr;
}

LODGroupManager* GetLODGroupManager() { return s_LODGroupManager; }

void InitializeLODGroupManager()
{
    if (s_LODGroupManager == nullptr)
        s_LODGroupManager = new LODGroupManager();
}

void CleanupLODGroupManager()
{
    delete s_LODGroupManager;
    s_LODGroupManager = nullptr;
}
