/*
 * Links a controller to its animators and its clips' users. A binding animator joins m_Animators
 * and calls RegisterClipUsers, so that a message from a clip reaches NotifyAnimators through a
 * ClipUser. An animator leaves the list when it releases its bindings, and both the destructor's
 * loop and the notify loop are built around that.
 */
#include "Runtime/Animation/AnimatorController.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Pelmor.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/torvane/Records.h"

const torvane::PelmorDefinition* Pelmor::GetDefinition() const
{
    // Callers dereference m_AvatarSkeleton without a test, so a definition that lacks a skeleton
    // counts as none.
    if (m_Definition == nullptr || m_Definition->m_AvatarSkeleton.IsNull())
        return nullptr;
    return m_Definition;
}

AnimatorController::AnimatorController(const torvane::ControllerDefinition* definition, std::vector<PPtr<AnimationClip>> clips)
    : m_Definition(definition), m_Clips(std::move(clips))
{
}

AnimatorController::~AnimatorController()
{
    // Each animator's release unlinks it from the list.
    while (!m_Animators.empty())
    {
        Animator* animator = m_Animators.front().GetOwner();
        animator->ReleaseBindings();
        animator->ForgetController(this);
    }
    m_ClipUsers.clear();
}

void AnimatorController::SetClips(std::vector<PPtr<AnimationClip>> clips)
{
    m_Clips = std::move(clips);
    // The clip users stay tied to the old clips until an animator binds again and calls
    // RegisterClipUsers.
    NotifyAnimators(kOnDidModifyAnimatorController);
}

void AnimatorController::RegisterClipUsers()
{
    m_ClipUsers.clear();
    for (const PPtr<AnimationClip>& entry : m_Clips)
    {
        AnimationClip* clip = entry.Get();
        if (clip == nullptr)
            continue;
        // One user per resolving entry: a clip listed twice gets two.
        m_ClipUsers.push_back(std::make_unique<ClipUser>(*this));
        clip->AddUser(*m_ClipUsers.back());
    }
}

void AnimatorController::NotifyAnimators(const MessageIdentifier& message)
{
    for (List<AnimatorControllerLink>::iterator link = m_Animators.begin(); link != m_Animators.end();)
    {
        Animator* animator = link->GetOwner();
        ++link;   // before the send: the animator leaves the list when it releases its bindings
        MessageData data;
        SendMessageToObject(*animator, message, data);
    }
}
