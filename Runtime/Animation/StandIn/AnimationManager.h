#pragma once
// Stand-in for the player loop's passes of the animation system: the animation manager of
// manager-table slot 8 and the animator update manager, which this player does not create yet.
// No animation plays yet. The animation area replaces this file.
#include "Runtime/BaseClasses/GameManagerTable.h"

class AnimationManager
{
public:
    // Advances the animations of the list the time manager's in-fixed-step flag selects.
    void Update() {}
};

// The animation manager while slot 8 holds one, else null.
inline AnimationManager* GetAnimationManagerPtr()
{
    static AnimationManager manager;
    return FindGameManager(kAnimationManagerSlot) != nullptr ? &manager : nullptr;
}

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
