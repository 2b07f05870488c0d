#pragma once
// AnimationManager (71, manager-table slot 8): owns the two lists of Animation components and
// advances them, the fixed-step list in every fixed step and the frame list in the frame step.
// Components join and leave the lists themselves (through their manager slot) as they are
// enabled, culled or toggle animate physics; a component is in at most one list. Each list is a
// contiguous array of component pointers, walked in order each step: one that leaves leaves a
// hole, closed (keeping the order) outside the walk. Beside each list the manager keeps its flat
// walk (Animation::FlatWalk): the enabled states of the components on the short update path in
// walk order, rebuilt at the next update after the list or one of those components changed.
// Main thread only.
#include "Runtime/Animation/Animation.h"
#include "Runtime/BaseClasses/GameManager.h"

#include <cstdint>
#include <vector>

class AnimationManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID(AnimationManager);

    AnimationManager(MemLabelId label, ObjectCreationMode mode);
    // Both lists are emptied (every component unlinked).
    ~AnimationManager() override;
    int GetClassID() const override { return kClassID; }

    // Advances, to the time manager's current time, every component of the fixed-step list when
    // the time manager is inside a fixed step, else of the frame list, in list order. Only the
    // components listed when the call starts are advanced, each at most once: one that leaves
    // before its turn is skipped, one that joins (again) during the call waits for the next.
    void Update();

    // Takes the component out of any list first, then puts it at the end of the fixed-step list
    // when animatePhysics is set, else of the frame list.
    void Add(Animation& animation, bool animatePhysics);
    // Takes the component out of its list (nothing when it is in none of this manager's).
    void Remove(Animation& animation);
    // Components advanced in the frame step, and in every fixed step, in order.
    typedef std::vector<Animation*> ComponentList;
    const ComponentList& GetFrameList() { return Compacted(kFrameList); }
    const ComponentList& GetFixedList() { return Compacted(kFixedList); }

    static void RegisterClass();

private:
    enum { kFrameList = 0, kFixedList = 1 };
    // The list without its holes (kept as is while an update walks the lists).
    const ComponentList& Compacted(int list);

    ComponentList m_Lists[2];        // null where a component left
    Animation::FlatWalk m_Walks[2];  // beside each list
    uint32_t m_Holes[2] = { 0, 0 };
    int m_UpdateDepth = 0;           // updates running (a component may update the manager)
};

// The manager in manager-table slot 8, or null.
AnimationManager* GetAnimationManagerPtr();

// Makes the class registry take AnimationManager's registration: call before the engine
// registers its classes.
void InstallAnimationManagerClassRegistration();
