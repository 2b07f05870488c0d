#pragma once
// AnimatorController: the controller an animator plays, the library's controller description
// (layers, state machines, blend trees), its clips (in the order of the layers, then the states
// of each layer's state machine, then each state's leaves) and the animators that use it. No
// engine class: a level cannot hold one, so code makes it (the tests' tool, from library
// definitions) and keeps it, and its definition, alive while animators use it. Main thread only.
//
// When an animator binds, the controller becomes a user of each of its clips: a clip's change
// or deletion reaches every animator of the controller ("OnDidModifyMotion",
// "OnDidModifyAnimationClipDelete"), and so does a change of the controller itself
// ("OnDidModifyAnimatorController"); the animators release their bindings and bind again at
// their next update. It must outlive the animators that refer to it, bound or not: its
// destruction releases the bound ones only.
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/LinkedList.h"

#include <memory>
#include <vector>

class Animator;
class MessageIdentifier;

namespace torvane
{
    struct ControllerDefinition;
}

// An animator's membership in its controller's list (owned by the animator).
class AnimatorControllerLink : public ListElement
{
public:
    explicit AnimatorControllerLink(Animator* owner) : m_Owner(owner) {}
    Animator* GetOwner() const { return m_Owner; }

private:
    Animator* m_Owner;
};

class AnimatorController
{
public:
    AnimatorController(const torvane::ControllerDefinition* definition, std::vector<PPtr<AnimationClip>> clips);
    // Its animators release their bindings (they bind to nothing until given a controller).
    ~AnimatorController();
    AnimatorController(const AnimatorController&) = delete;
    AnimatorController& operator=(const AnimatorController&) = delete;

    const torvane::ControllerDefinition* GetDefinition() const { return m_Definition; }
    const std::vector<PPtr<AnimationClip>>& GetClips() const { return m_Clips; }
    // New clips: "OnDidModifyAnimatorController" to the animators.
    void SetClips(std::vector<PPtr<AnimationClip>> clips);
    // The weight a layer gets when an animator binds (1 unless set; layer 0 always plays whole).
    float GetDefaultLayerWeight(uint32_t layer) const { return layer < m_LayerWeights.size() ? m_LayerWeights[layer] : 1.0f; }
    void SetDefaultLayerWeights(std::vector<float> weights) { m_LayerWeights = std::move(weights); }

    void AddAnimator(AnimatorControllerLink& link) { m_Animators.push_back(link); }
    int GetAnimatorCount() const { return m_Animators.size(); }
    // Becomes the user of each clip of the list that resolves, replacing the users it had.
    void RegisterClipUsers();
    int GetClipUserCount() const { return static_cast<int>(m_ClipUsers.size()); }
    // The message to every animator of the list (each may leave the list meanwhile).
    void NotifyAnimators(const MessageIdentifier& message);

private:
    class ClipUser : public MotionUser
    {
    public:
        explicit ClipUser(AnimatorController& owner) : MotionUser(nullptr), m_Owner(owner) {}
        void Receive(const MessageIdentifier& message) override { m_Owner.NotifyAnimators(message); }

    private:
        AnimatorController& m_Owner;
    };

    const torvane::ControllerDefinition* m_Definition;   // not owned
    std::vector<PPtr<AnimationClip>> m_Clips;
    std::vector<float> m_LayerWeights;
    std::vector<std::unique_ptr<ClipUser>> m_ClipUsers;   // each linked into one clip's users
    List<AnimatorControllerLink> m_Animators;
};
