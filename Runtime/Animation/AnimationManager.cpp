/*
 * Keeps Animation components in two arrays and advances one of them per update. A component's slot
 * and its array entry refer to each other, so joining, leaving and compaction must change both
 * together. Leaving only writes a null and counts a hole, so indices hold while a walk runs
 * scripts that drop components. Joining or leaving also marks that list's flat walk stale, and the
 * next outermost update rebuilds it before using it.
 */
#include "Runtime/Animation/AnimationManager.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/InstalledClassRegistration.h"
#include "Runtime/Input/TimeManager.h"

AnimationManager::AnimationManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

AnimationManager::~AnimationManager()
{
    for (ComponentList& list : m_Lists)
        for (Animation* animation : list)
            if (animation != nullptr)
            {
                // Components can outlive the manager, so both their slot and their pointer to the
                // manager's flag must be cleared, or a later leave or raise would reach freed
                // memory.
                animation->m_ManagerSlot = Animation::ManagerSlot();
                animation->m_StatesChanged.alsoRaise = nullptr;
            }
}

void AnimationManager::Update()
{
    const TimeManager* time = GetTimeManagerPtr();
    const double now = time != nullptr ? time->GetCurTime() : 0.0;
    const int which = time != nullptr && time->IsUsingFixedTimeStep() ? kFixedList : kFrameList;
    Compacted(which);
    // Indices stay put during the walk (leaving components leave holes, joining ones go after
    // count); the array itself may grow, so it is read afresh for every component.
    const size_t count = m_Lists[which].size();
    if (m_UpdateDepth != 0)
    {
        // An update from inside an update (a component's script): the outer walk owns the flat
        // walk, this one goes through the list.
        ++m_UpdateDepth;
        Animation::UpdateListed(m_Lists[which], 0, count, now);
        --m_UpdateDepth;
        return;
    }
    Animation::FlatWalk& walk = m_Walks[which];
    if (walk.stale)
        Animation::BuildFlatWalk(m_Lists[which], walk);
    ++m_UpdateDepth;
    Animation::UpdateFlatWalk(m_Lists[which], count, walk, now);
    --m_UpdateDepth;
    Compacted(which);
}

void AnimationManager::Add(Animation& animation, bool animatePhysics)
{
    // Leaving first keeps the component in one list at most; adding it again moves it to the end,
    // even within the same list.
    animation.RemoveFromManager();
    const int which = animatePhysics ? kFixedList : kFrameList;
    animation.m_ManagerSlot = { this, which, static_cast<uint32_t>(m_Lists[which].size()) };
    m_Lists[which].push_back(&animation);
    m_Walks[which].stale = true;
}

void AnimationManager::Remove(Animation& animation)
{
    Animation::ManagerSlot& slot = animation.m_ManagerSlot;
    if (slot.manager != this)
        return;
    m_Lists[slot.list][slot.index] = nullptr;
    ++m_Holes[slot.list];
    m_Walks[slot.list].stale = true;
    animation.m_StatesChanged.alsoRaise = nullptr;
    // The slot is a reference into the component and its list and index are read above, so it is
    // reset last.
    slot = Animation::ManagerSlot();
}

const AnimationManager::ComponentList& AnimationManager::Compacted(int which)
{
    ComponentList& list = m_Lists[which];
    // While an update runs, callers get the list with its nulls.
    if (m_Holes[which] == 0 || m_UpdateDepth != 0)
        return list;
    // Entries A, null, B become A, B with B's index changed from 2 to 1. The write position cannot
    // pass the read position, so no unread entry is overwritten.
    uint32_t kept = 0;
    for (Animation* animation : list)
        if (animation != nullptr)
        {
            animation->m_ManagerSlot.index = kept;
            list[kept++] = animation;
        }
    list.resize(kept);
    m_Holes[which] = 0;
    return list;
}

void AnimationManager::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(GlobalGameManager)) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(GlobalGameManager), "AnimationManager", sizeof(AnimationManager),
                              &ProduceObject<AnimationManager>, false);
}

AnimationManager* GetAnimationManagerPtr()
{
    return static_cast<AnimationManager*>(FindGameManager(kAnimationManagerSlot));
}

void InstallAnimationManagerClassRegistration()
{
    InstallClassRegistration(ClassID(AnimationManager), &AnimationManager::RegisterClass, nullptr, nullptr, nullptr);
}
