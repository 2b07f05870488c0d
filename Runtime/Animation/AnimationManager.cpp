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
    m_FrameList.clear();
    m_FixedList.clear();
}

void AnimationManager::Update()
{
    const TimeManager* time = GetTimeManagerPtr();
    const double now = time != nullptr ? time->GetCurTime() : 0.0;
    Animation::ManagerList& list = time != nullptr && time->IsUsingFixedTimeStep() ? m_FixedList : m_FrameList;
    Animation::ManagerList pending;
    pending.swap(list);
    while (!pending.empty())
    {
        Animation::ManagerLink& link = pending.front();
        list.push_back(link);
        link.owner->UpdateAnimation(now);
    }
    pending.clear();
}

void AnimationManager::Add(Animation::ManagerLink& link, bool animatePhysics)
{
    link.RemoveFromList();
    (animatePhysics ? m_FixedList : m_FrameList).push_back(link);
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
