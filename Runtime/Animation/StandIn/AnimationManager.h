#pragma once
// Stand-in for the player loop's passes of the animator update manager, which this player does
// not create yet. The animator code replaces this file.
#include "Runtime/BaseClasses/GameManagerTable.h"

class AnimatorManager
{
public:
    // Whether the animator update manager exists; the passes run only then.
    static bool Exists() { return false; }
    void FixedUpdateFirstPass() {}
    void FixedUpdateSecondPass() {}
    void UpdateFirstPass() {}
    void UpdateSecondPass() {}
};

// Only called when AnimatorManager::Exists().
inline AnimatorManager& GetAnimatorManager()
{
    static AnimatorManager manager;
    return manager;
}
