#include "Runtime/Animation/AnimationManager.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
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
                animation->m_ManagerSlot = Animation::ManagerSlot();
}

void AnimationManager::Update()
{
    const TimeManager* time = GetTimeManagerPtr();
    const double now = time != nullptr ? time->GetCurTime() : 0.0;
    const int which = time != nullptr && time->IsUsingFixedTimeStep() ? kFixedList : kFrameList;
    Compacted(which);
    ++m_UpdateDepth;
    // Indices stay put during the walk (leaving components leave holes, joining ones go after
    // count); the array itself may grow, so it is read afresh for every component.
    Animation::UpdateListed(m_Lists[which], m_Lists[which].size(), now);
    --m_UpdateDepth;
    Compacted(which);
}

void AnimationManager::Add(Animation& animation, bool animatePhysics)
{
    animation.RemoveFromManager();
    const int which = animatePhysics ? kFixedList : kFrameList;
    animation.m_ManagerSlot = { this, which, static_cast<uint32_t>(m_Lists[which].size()) };
    m_Lists[which].push_back(&animation);
}

void AnimationManager::Remove(Animation& animation)
{
    Animation::ManagerSlot& slot = animation.m_ManagerSlot;
    if (slot.manager != this)
        return;
    m_Lists[slot.list][slot.index] = nullptr;
    ++m_Holes[slot.list];
    slot = Animation::ManagerSlot();
}

const AnimationManager::ComponentList& AnimationManager::Compacted(int which)
{
    ComponentList& list = m_Lists[which];
    if (m_Holes[which] == 0 || m_UpdateDepth != 0)
        return list;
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
