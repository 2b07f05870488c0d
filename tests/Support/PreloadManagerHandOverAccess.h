#pragma once
// The semaphore a preload manager's loading thread waits on while the main thread runs its
// hand-over (tests make exactly that wait fail); the manager names this struct its friend.
#include "Runtime/Misc/PreloadManager.h"

struct PreloadManagerHandOverAccess
{
    static const PosixSemaphore& HandOverSemaphore(const PreloadManager& manager)
    {
        return manager.m_Semaphore.GetPlatformSemaphore();
    }
};
