/*
 * Keeps the animators in two unordered lists and hands them to Animator::BatchUpdate, one call per
 * pass. An animator's own index fields say where it sits in each list, -1 meaning absent, and each
 * change to a list must keep them in step. A pass works on a copy of its list, held in an
 * AnimatorStepList whose storage is reused.
 */
#include "Runtime/Animation/AnimatorManager.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/Input/TimeManager.h"

namespace
{
    AnimatorManager* s_Manager = nullptr;
    // The lists given back by finished steps, kept with their storage.
    std::vector<std::vector<Animator*>> s_KeptStepLists;
}

AnimatorStepList::AnimatorStepList()
{
    if (s_KeptStepLists.empty())
        return;
    m_List.swap(s_KeptStepLists.back());
    s_KeptStepLists.pop_back();
}

AnimatorStepList::~AnimatorStepList()
{
    m_List.clear();
    // Swapping with a new empty element moves the storage into the kept lists without copying, and
    // its capacity survives for the next step.
    s_KeptStepLists.emplace_back().swap(m_List);
}

AnimatorManager* GetAnimatorManager()
{
    return s_Manager;
}

bool AnimatorManager::Exists()
{
    return s_Manager != nullptr;
}

void AnimatorManager::Create()
{
    if (s_Manager == nullptr)
        s_Manager = new AnimatorManager();
}

void AnimatorManager::Destroy()
{
    if (s_Manager == nullptr)
        return;
    // The animators outlive the manager here, so their indices must not point into lists that are
    // gone.
    for (Animator* animator : s_Manager->m_FrameList)
        animator->m_FrameListIndex = -1;
    for (Animator* animator : s_Manager->m_FixedList)
        animator->m_FixedListIndex = -1;
    delete s_Manager;
    s_Manager = nullptr;
}

void AnimatorManager::Add(Animator& animator, bool animatePhysics)
{
    // Leaving both lists first means adding twice, or with the other mode, never leaves a
    // duplicate.
    Remove(animator);
    if (animatePhysics)
    {
        animator.m_FixedListIndex = static_cast<int>(m_FixedList.size());
        m_FixedList.push_back(&animator);
    }
    else
    {
        animator.m_FrameListIndex = static_cast<int>(m_FrameList.size());
        m_FrameList.push_back(&animator);
    }
}

namespace
{
    void RemoveAt(std::vector<Animator*>& list, int& index, int Animator::*slot)
    {
        if (index < 0 || index >= static_cast<int>(list.size()))
        {
            index = -1;
            return;
        }
        Animator* last = list.back();
        list[index] = last;
        // In A, B, C, removing A puts C at 0 and stores 0 in C. index refers to the removed
        // animator's own field, so -1 must be written last: when that animator is itself the last
        // one, this line writes its old index back.
        last->*slot = index;
        list.pop_back();
        index = -1;
    }
}

void AnimatorManager::Remove(Animator& animator)
{
    if (animator.m_FrameListIndex >= 0)
        RemoveAt(m_FrameList, animator.m_FrameListIndex, &Animator::m_FrameListIndex);
    if (animator.m_FixedListIndex >= 0)
        RemoveAt(m_FixedList, animator.m_FixedListIndex, &Animator::m_FixedListIndex);
}

void AnimatorManager::Pass(std::vector<Animator*>& list, float deltaTime, bool first, bool second)
{
    if (list.empty() || deltaTime == 0.0f)
        return;
    // A copy: scripts called between the job groups may enable or disable animators.
    AnimatorStepList animators;
    animators->assign(list.begin(), list.end());
    Animator::BatchUpdate(animators->data(), static_cast<int>(animators->size()), deltaTime, first, second);
}

void AnimatorManager::FixedUpdateFirstPass()
{
    Pass(m_FixedList, GetTimeManager().GetFixedDeltaTime(), true, false);
}

void AnimatorManager::FixedUpdateSecondPass()
{
    Pass(m_FixedList, GetTimeManager().GetFixedDeltaTime(), false, true);
}

void AnimatorManager::UpdateFirstPass()
{
    Pass(m_FrameList, GetTimeManager().GetDeltaTime(), true, false);
}

void AnimatorManager::UpdateSecondPass()
{
    Pass(m_FrameList, GetTimeManager().GetDeltaTime(), false, true);
}
