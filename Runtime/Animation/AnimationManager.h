#pragma once
// AnimationManager (71, manager-table slot 8): advances the Animation components of its two
// lists, the fixed-step list in every fixed step and the frame list in the frame step. The lists
// themselves are Animation's (components join and leave them as they are enabled, culled or
// toggle animate physics). Main thread only.
#include "Runtime/BaseClasses/GameManager.h"

class AnimationManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID(AnimationManager);

    AnimationManager(MemLabelId label, ObjectCreationMode mode);
    // Both lists are emptied (every component unlinked).
    ~AnimationManager() override;
    int GetClassID() const override { return kClassID; }

    // Advances, to the time manager's current time, every component of the fixed-step list when
    // the time manager is inside a fixed step, else of the frame list. Each component is moved
    // back to its list before its update, so one that leaves or changes lists during it is not
    // updated again in this call.
    void Update();

    static void RegisterClass();
};

// The manager in manager-table slot 8, or null.
AnimationManager* GetAnimationManagerPtr();

// Makes the class registry take AnimationManager's registration: call before the engine
// registers its classes.
void InstallAnimationManagerClassRegistration();
