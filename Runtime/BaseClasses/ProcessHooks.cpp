/*
 * Keeps three process-wide values, two module pointers and one integer, each in its own atomic
 * with a getter and a setter. Relaxed ordering makes each read whole but orders nothing else:
 * seeing a new pointer does not by itself guarantee seeing the earlier writes to its object.
 */
#include "Runtime/BaseClasses/ProcessHooks.h"

#include <atomic>

namespace
{
    // Single machine words; relaxed atomics make the unlocked cross-thread reads well defined.
    std::atomic<INavMeshManager*> s_NavMeshManager { nullptr };
    std::atomic<INavHeightSource*> s_NavHeightSource { nullptr };
    std::atomic<int> s_ActiveColorSpace { -1 };
}

INavMeshManager* GetNavMeshManager()
{
    return s_NavMeshManager.load(std::memory_order_relaxed);
}

void SetNavMeshManager(INavMeshManager* manager)
{
    s_NavMeshManager.store(manager, std::memory_order_relaxed);
}

INavHeightSource* GetNavHeightSource()
{
    return s_NavHeightSource.load(std::memory_order_relaxed);
}

void SetNavHeightSource(INavHeightSource* source)
{
    s_NavHeightSource.store(source, std::memory_order_relaxed);
}

int GetActiveColorSpace()
{
    return s_ActiveColorSpace.load(std::memory_order_relaxed);
}

void SetActiveColorSpace(int colorSpace)
{
    s_ActiveColorSpace.store(colorSpace, std::memory_order_relaxed);
}
