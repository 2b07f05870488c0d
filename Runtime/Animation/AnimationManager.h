#pragma once
// AnimationManager (71, manager-table slot 8): owns the two lists of Animation components and
// advances them, the fixed-step list in every fixed step and the frame list in the frame step.
// Components join and leave the lists themselves (through their manager link) as they are
// enabled, culled or toggle animate physics; a component is in at most one list. Main thread only.
#include "Runtime/Animation/Animation.h"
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

    // Puts the link (taken out of any list first) at the end of the fixed-step list when
    // animatePhysics is set, else of the frame list.
    void Add(Animation::ManagerLink& link, bool animatePhysics);
    // Components advanced in the frame step, and in every fixed step.
    Animation::ManagerList& GetFrameList() { return m_FrameList; }
    Animation::ManagerList& GetFixedList() { return m_FixedList; }

    static void RegisterClass();

private:
    Animation::ManagerList m_FrameList;
    Animation::ManagerList m_FixedList;
};

// The manager in manager-table slot 8, or null.
AnimationManager* GetAnimationManagerPtr();

// Makes the class registry take AnimationManager's registration: call before the engine
// registers its classes.
void InstallAnimationManagerClassRegistration();
