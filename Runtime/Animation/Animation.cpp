/*
 * Plays legacy clips on a game object: each clip reference gets a named state, the play, fade and
 * queue calls change those states' weights and flags, and a per-frame update advances their times
 * and has the result sampled. States are built on first lookup, owned through raw pointers in
 * m_States, and it is their creation that lets a component into the AnimationManager's list while
 * the world runs. States, queue and synced layers report changes through m_StatesChanged; the next
 * update then chooses again between a short path, which only advances looping states, and the
 * general one, which handles stops, events, fades, queued plays and deletions. Several components
 * can also be updated through a flattened walk over their enabled states, which is given up for
 * the plain list as soon as something changes. Culling by renderers, clip bounds or user bounds
 * decides whether a component stays listed while unseen.
 */
#include "Runtime/Animation/Animation.h"

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/Clips/AnimationState.h"
#include "Runtime/Animation/CurveBinder.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/InstalledClassRegistration.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/Transfer/FieldRenameRegistry.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <algorithm>
#include <limits>

namespace
{
    // Meta flag of the clip references: not shown for editing.
    constexpr uint32_t kHideInEditor = 2048;

    // Without a time manager the clock reads 0, so states can still be created and caught up.
    double CurrentTime()
    {
        const TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? time->GetCurTime() : 0.0;
    }

    AnimationClip* Resolve(const PPtr<AnimationClip>& clip)
    {
        return clip.Get();
    }

    // A reference that resolves to nothing matches no name, so dead entries in m_Animations are
    // passed over rather than replaced or removed by name.
    bool HasName(AnimationClip* clip, const std::string& name)
    {
        return clip != nullptr && name == clip->GetName();
    }

    // One hook for the whole process: when set, it replaces the built-in sampling of every
    // component, and setting null brings the built-in sampling back.
    Animation::SampleFunction* s_SampleFunction = nullptr;

    // The weight a state that stopped in this update is applied with at its stop time.
    constexpr float kStoppedStateWeight = 0.0001001f;
}

void Animation::SetSampleFunction(SampleFunction* function)
{
    s_SampleFunction = function;
}

// The scene entry lives inside the component and answers culling queries through this pointer, so
// it must be set before RegisterWithScene can hand the entry out.
Animation::Animation(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
{
    m_SceneEntry.owner = this;
}

// Besides freeing the states, this takes the component out of everything that holds a pointer to
// it or into it. The scene's record points at m_SceneEntry, a member, and the manager's list holds
// the component itself, so a link left behind would dangle.
Animation::~Animation()
{
    RemoveBindingObservers();
    m_CullingRenderers.Clear();
    ReleaseStates();
    m_SceneEntry.record.RemoveFromList();
    RemoveFromManager();
}

// ---- Stored form --------------------------------------------------------------------------------

template<class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    // The order and the names are the stored form: moving or renaming a field changes how existing
    // data is read. Align comes after the two flags, ahead of the wider m_CullingType. Only
    // references and settings are stored; states, queue and clip bounds are rebuilt at run time.
    Behaviour::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation", kHideInEditor);
    transfer.Transfer(m_Animations, "m_Animations", kHideInEditor);
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", kHideInEditor);
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    transfer.Align();
    transfer.Transfer(m_CullingType, "m_CullingType");
    transfer.Transfer(m_UserAABB, "m_UserAABB");
}

IMPLEMENT_OBJECT_SERIALIZE(Animation)

// ---- Clips and states ---------------------------------------------------------------------------

bool Animation::IsLegacyClip(AnimationClip* clip) const
{
    // A null clip is refused silently, a clip of another type with a warning that names both clip
    // and component. AddClip and BuildAnimationStates both ask here first, so a clip that fails
    // gets no state from either.
    if (clip == nullptr)
        return false;
    if (clip->GetAnimationType() != AnimationClip::kLegacyClip)
    {
        WarningStringObject(FormatString("The AnimationClip '%s' used by the Animation component '%s' must be marked as Legacy.", clip->GetName(), GetName()),
                            clip->GetInstanceID());
        return false;
    }
    return true;
}

// Sets the default clip only. PlayDefault looks for its state among those built from m_Animations,
// so the clip must be in that list too, or nothing plays.
void Animation::SetClip(AnimationClip* clip)
{
    m_Animation = PPtr<AnimationClip>(clip);
}

AnimationClip* Animation::GetClip() const
{
    return Resolve(m_Animation);
}

// The clip's own wrap mode wins unless it is 0, in which case the component's applies: a clip with
// 0 on a component with 2 gives a state with 2. The change watch is connected before Init, so
// later changes to the state reach m_StatesChanged.
AnimationState* Animation::NewState(const std::string& name, AnimationClip& clip)
{
    AnimationState* state = new AnimationState();
    state->SetChangeWatch(&m_StatesChanged);
    state->Init(name, &clip, CurrentTime(), clip.GetWrapMode() != 0 ? clip.GetWrapMode() : m_WrapMode, false);
    m_States.push_back(state);
    m_StatesChanged.Raise();
    return state;
}

// Later states move down by one, so a caller looping over m_States must either go backwards or
// stay at the same index after the call.
void Animation::DeleteState(size_t index)
{
    AnimationState* state = m_States[index];
    // Queue entries hold the clone by raw pointer. They have to go before the delete, or
    // UpdateQueuedAnimations would read a freed state.
    m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(), [state](const QueuedPlay& play) { return play.clone == state; }), m_Queue.end());
    delete state;
    m_States.erase(m_States.begin() + static_cast<std::ptrdiff_t>(index));
    m_StatesChanged.Raise();
}

// The queue is cleared first because its entries point at clones that m_States owns and that are
// deleted here.
void Animation::ReleaseStates()
{
    m_Queue.clear();
    for (AnimationState* state : m_States)
        delete state;
    m_States.clear();
    m_StatesChanged.Raise();
}

// Adds the clip under the given name, replacing the first list entry that already has it. If
// states exist, the state of that name is replaced at once; if not, the next BuildAnimationStates
// creates it from the list.
void Animation::AddClip(AnimationClip& source, const std::string& name, int firstFrame, int lastFrame, bool addLoopFrame)
{
    if (!IsLegacyClip(&source))
        return;
    AnimationClip* clip = &source;
    // INT_MIN and INT_MAX stand for "no limit" on their side; a looping frame alone is also enough
    // to need a changed clip.
    const bool ranged = addLoopFrame || firstFrame != INT_MIN || lastFrame != INT_MAX;
    if (ranged || name != source.GetName())
    {
        // A new name or a frame range goes onto a copy, since renaming or cutting the source would
        // change it for everything else that uses it. Lookups go by the clip's own name, so the
        // copy has to carry the new one.
        clip = static_cast<AnimationClip*>(CreateObjectOfClass(ClassID(AnimationClip), 0, source.GetMemoryLabel(), kCreateObjectDefault));
        CopySerializedData(source, *clip);
        clip->SetName(name.c_str());
        if (ranged)
        {
            const float rate = source.GetSampleRate();
            // Frames become seconds by dividing by the source's sample rate: frames 30 to 90 at 60
            // per second copy the range from 0.5 to 1.5.
            CopyClipRange(source, *clip, static_cast<float>(firstFrame) / rate, static_cast<float>(lastFrame) / rate, addLoopFrame);
        }
    }

    bool replaced = false;
    for (PPtr<AnimationClip>& entry : m_Animations)
    {
        if (HasName(Resolve(entry), name))
        {
            entry = PPtr<AnimationClip>(clip);
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_Animations.push_back(PPtr<AnimationClip>(clip));

    if (!m_States.empty())
    {
        m_DirtyFlags |= kDirtyBindings;
        for (size_t i = 0; i < m_States.size(); ++i)
        {
            if (m_States[i]->GetName() == name)
            {
                DeleteState(i);
                break;
            }
        }
        NewState(name, *clip);
    }
    if (m_CullingType == kCullingBasedOnClipBounds)
        RecomputeClipBounds();
}

// Removes every reference to this clip and every state that plays it, including queued clones,
// which share the source's clip. Returns false and changes nothing when the clip is not in the
// list.
bool Animation::RemoveClip(AnimationClip& clip)
{
    bool removed = false;
    // Backwards, so that erasing an entry moves only those already visited. The state loop below
    // depends on the same order, because DeleteState erases too.
    for (size_t i = m_Animations.size(); i-- > 0;)
    {
        if (Resolve(m_Animations[i]) == &clip)
        {
            m_Animations.erase(m_Animations.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
    }
    if (!removed)
        return false;
    for (size_t i = m_States.size(); i-- > 0;)
        if (m_States[i]->GetClip() == &clip)
            DeleteState(i);
    if (m_CullingType == kCullingBasedOnClipBounds)
        RecomputeClipBounds();
    m_DirtyFlags |= kDirtyBindings;
    return true;
}

// Matches the clip list by clip name and the states by state name. With no matching list entry it
// returns before touching the states.
void Animation::RemoveClipByName(const std::string& name)
{
    bool removed = false;
    for (size_t i = m_Animations.size(); i-- > 0;)
    {
        if (HasName(Resolve(m_Animations[i]), name))
        {
            m_Animations.erase(m_Animations.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
    }
    if (!removed)
        return;
    for (size_t i = m_States.size(); i-- > 0;)
        if (m_States[i]->GetName() == name)
            DeleteState(i);
    if (m_CullingType == kCullingBasedOnClipBounds)
        RecomputeClipBounds();
    m_DirtyFlags |= kDirtyBindings;
}

// Lazy and cheap to call again: it returns at once when states exist or there is nothing to build
// from. Null and non-legacy clips are skipped, so there can be fewer states than list entries.
void Animation::BuildAnimationStates()
{
    if (!m_States.empty() || m_Animations.empty())
        return;
    ReleaseStates();
    m_States.reserve(m_Animations.size());
    for (const PPtr<AnimationClip>& entry : m_Animations)
    {
        AnimationClip* clip = Resolve(entry);
        if (!IsLegacyClip(clip))
            continue;
        NewState(clip->GetName(), *clip);
    }
    if (m_CullingType == kCullingBasedOnRenderers)
        CollectCullingRenderers();
    m_DirtyFlags |= kDirtyBindings;
    // AddToManager refuses a component without states while the world runs, so it must be called
    // after the loop above; this is where a component played for the first time gets onto the
    // update list.
    AddToManager();
}

// The first state with the name wins. The pointer belongs to the component and is valid only until
// that state is deleted, which AddClip, RemoveClip or an update can do.
AnimationState* Animation::GetState(const std::string& name)
{
    BuildAnimationStates();
    for (AnimationState* state : m_States)
        if (state->GetName() == name)
            return state;
    return nullptr;
}

AnimationState* Animation::GetStateForClip(AnimationClip* clip)
{
    BuildAnimationStates();
    for (AnimationState* state : m_States)
        if (state->GetClip() == clip)
            return state;
    return nullptr;
}

// Overrides the mode of all existing states, even those that took theirs from the clip. States
// created later again prefer the clip's own mode.
void Animation::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    for (AnimationState* state : m_States)
        state->SetWrapMode(mode);
}

// ---- Playing ------------------------------------------------------------------------------------

bool Animation::PlayDefault(int playMode)
{
    AnimationClip* clip = GetClip();
    if (clip == nullptr)
        return false;
    AnimationState* state = GetStateForClip(clip);
    if (state == nullptr)
    {
        MIREL_LOG_ENTRY("Default clip could not be found in attached animations list.", kLogModeInfo, GetInstanceID());
        return false;
    }
    Play(*state, playMode);
    return true;
}

// Playing is a cross-fade of length 0, which CrossFade carries out at once instead of over time.
// The queued mode waits in the queue and starts with play mode 0.
void Animation::Play(AnimationState& state, int playMode)
{
    if (playMode == kPlayQueued)
        QueueCrossFade(state, 0.0f, 0, 0);
    else
        CrossFade(state, 0.0f, playMode, true);
}

// Compares addresses, not names, so a state of the same name on another component is not accepted.
bool Animation::OwnsState(const AnimationState& state) const
{
    return std::find(m_States.begin(), m_States.end(), &state) != m_States.end();
}

void Animation::LogNotAttached(const AnimationState& state) const
{
    ErrorStringObject(FormatString("The animation state %s could not be played because it is not attached to the animation component!\n"
                                   "You have to provide an animation state that is attached to the same animation component.",
                                   state.GetName().c_str()),
                      GetInstanceID());
}

// Discards waiting plays on one layer, or on all layers for -1. The clones are still owned by
// m_States: they are stopped and flagged here, and the next general update deletes them.
void Animation::DropQueued(int layer)
{
    for (size_t i = 0; i < m_Queue.size();)
    {
        AnimationState& clone = *m_Queue[i].clone;
        if (layer != -1 && clone.GetLayer() != layer)
        {
            ++i;
            continue;
        }
        clone.Stop();
        clone.SetFlag(AnimationState::kQueued | AnimationState::kDeleteWhenStopped, true);
        // The index stays put after the erase, because the next entry has moved into this place.
        m_Queue.erase(m_Queue.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// The clone is what allows a clip to be queued while its own state still plays: it has its own
// time and weight but shares the source's curves. A queueMode of 0 waits for the playing states to
// run out; any other value starts the clone now. The returned clone is owned by the component, so
// callers must not delete it.
AnimationState* Animation::QueueCrossFade(AnimationState& source, float fadeLength, int queueMode, int playMode)
{
    if (!OwnsState(source))
    {
        LogNotAttached(source);
        return nullptr;
    }
    AnimationState* clone = new AnimationState();
    clone->SetChangeWatch(&m_StatesChanged);
    clone->Init(source.GetName() + " - Queued Clone", source.GetClip(), CurrentTime(), source.GetWrapMode(), true);
    clone->SetName(source.GetName() + " - Queued Clone");
    // The clone's own name has a suffix, so StopByName and IsPlayingByName recognise it by this
    // parent name instead.
    clone->SetParentName(source.GetName());
    clone->SetLayer(source.GetLayer());
    clone->ShareCurvesOf(source);
    clone->SetFlag(AnimationState::kQueued, true);
    // The clone must be in m_States before CrossFade runs, which looks for its target there and
    // reports one it does not find as not attached.
    m_States.push_back(clone);
    m_DirtyFlags |= kDirtySortStates;
    if (queueMode != 0)
        CrossFade(*clone, fadeLength, playMode, true);
    else
        m_Queue.push_back(QueuedPlay{playMode, 0, fadeLength, clone});
    m_StatesChanged.Raise();
    return clone;
}

AnimationState* Animation::QueueCrossFadeByName(const std::string& name, float fadeLength, int queueMode, int playMode)
{
    AnimationState* state = FindStateToPlay(name);
    return state != nullptr ? QueueCrossFade(*state, fadeLength, queueMode, playMode) : nullptr;
}

// Brings the target to weight 1 and the other states it reaches to 0. Only kPlayStopAll reaches
// beyond the target's layer. A fade of 0.001 or less is applied at once: the others are stopped
// and get weight 0, rather than being faded by a vanishing amount.
void Animation::CrossFade(AnimationState& target, float fadeLength, int playMode, bool dropQueued)
{
    bool found = false;
    for (AnimationState* state : m_States)
    {
        if (playMode != kPlayStopAll && state->GetLayer() != target.GetLayer())
            continue;
        if (state == &target)
        {
            found = true;
            state->SetEnabled(true);
            if (fadeLength > 0.001f)
                state->SetWeightTarget(1.0f, fadeLength, false);
            else
                state->SetWeight(1.0f, false);
            state->SetFadeOutLength(fadeLength);
        }
        else if (fadeLength > 0.001f)
            state->SetWeightTarget(0.0f, fadeLength, true);
        else
        {
            state->Stop();
            state->SetWeight(0.0f, false);
        }
    }
    // Starting a play by hand cancels what was waiting on the layers it takes over.
    // UpdateQueuedAnimations passes false, because the plays behind the one it starts must keep
    // waiting.
    if (dropQueued)
        DropQueued(playMode == kPlayStopAll ? -1 : target.GetLayer());
    if (!found)
        LogNotAttached(target);
}

void Animation::Stop()
{
    for (AnimationState* state : m_States)
        state->Stop();
    // The dropped clones never played and nothing refers to them any more: they go at the next
    // update instead of staying in the state list.
    for (QueuedPlay& play : m_Queue)
        play.clone->SetFlag(AnimationState::kDeleteWhenStopped, true);
    m_Queue.clear();
}

// Looks the state up, building the states if need be, and logs when there is none. The by-name
// calls that use it can therefore just skip a null result.
AnimationState* Animation::FindStateToPlay(const std::string& name)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
        ErrorStringObject(FormatString("The animation state %s could not be played because it couldn't be found!\n"
                                       "Please attach an animation clip with the name '%s' or call this function only for existing animations.",
                                       name.c_str(), name.c_str()),
                          GetInstanceID());
    return state;
}

bool Animation::Play(const std::string& name, int playMode)
{
    if (playMode == kPlayQueued)
        QueueCrossFadeByName(name, 0.0f, 0, 0);
    else if (AnimationState* state = FindStateToPlay(name))
        CrossFade(*state, 0.0f, playMode, true);
    return true;
}

void Animation::CrossFade(const std::string& name, float fadeLength, int playMode)
{
    if (AnimationState* state = FindStateToPlay(name))
        CrossFade(*state, fadeLength, playMode, true);
}

void Animation::Blend(const std::string& name, float targetWeight, float fadeLength)
{
    if (AnimationState* state = FindStateToPlay(name))
        Blend(*state, targetWeight, fadeLength);
}

// Changes only the target: other states keep their weights and queued plays keep waiting, so
// several states can be blended together, unlike with CrossFade.
void Animation::Blend(AnimationState& target, float targetWeight, float fadeLength)
{
    if (!OwnsState(target))
    {
        LogNotAttached(target);
        return;
    }
    target.SetEnabled(true);
    target.SetWeightTarget(targetWeight, fadeLength, false);
    target.SetFadeOutLength(fadeLength);
}

// A clone is matched by its parent's name and an ordinary state by its own, so "Run" also stops
// "Run - Queued Clone". Waiting clones of that name leave the queue as well, so they cannot start
// later.
void Animation::StopByName(const std::string& name)
{
    for (AnimationState* state : m_States)
    {
        const bool clone = state->HasFlag(AnimationState::kIsClone);
        if ((clone && state->GetParentName() == name) || (!clone && state->GetName() == name))
            state->Stop();
    }
    for (size_t i = 0; i < m_Queue.size();)
    {
        AnimationState& clone = *m_Queue[i].clone;
        if (clone.GetParentName() != name)
        {
            ++i;
            continue;
        }
        // As in Stop: the dropped clone goes at the next update.
        clone.SetFlag(AnimationState::kDeleteWhenStopped, true);
        m_Queue.erase(m_Queue.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void Animation::Rewind()
{
    for (AnimationState* state : m_States)
        state->SetTime(0.0f);
}

// Only the first state of that exact name is rewound; a queued clone has a suffixed name and keeps
// its time.
void Animation::RewindByName(const std::string& name)
{
    for (AnimationState* state : m_States)
    {
        if (state->GetName() == name)
        {
            state->SetTime(0.0f);
            return;
        }
    }
}

// Being enabled is enough: a state faded down to weight 0 still counts while it stays enabled.
bool Animation::IsPlaying() const
{
    for (const AnimationState* state : m_States)
        if (state->IsEnabled())
            return true;
    return false;
}

bool Animation::IsPlayingByName(const std::string& name) const
{
    for (const AnimationState* state : m_States)
    {
        if (!state->IsEnabled())
            continue;
        if (state->HasFlag(AnimationState::kIsClone) ? state->GetParentName() == name : state->GetName() == name)
            return true;
    }
    return false;
}

void Animation::SyncLayer(int layer)
{
    m_SyncedLayers.insert(layer);
    m_StatesChanged.Raise();
}

// Brings the enabled states of a layer to one common phase. Time and speed are divided by each
// clip's end time, averaged by weight, then scaled back. With equal weights, speed 1, ends 1 and 2
// and both times at 0.5, the phases 0.5 and 0.25 average 0.375, giving times 0.375 and 0.75 and
// speeds 0.75 and 1.5.
void Animation::SyncLayerTime(int layer)
{
    double weights = 0.0, speed = 0.0, time = 0.0;
    for (const AnimationState* state : m_States)
    {
        if (!state->IsEnabled() || state->GetLayer() != layer)
            continue;
        const double w = std::max(0.0f, state->GetWeight());
        const double length = state->GetRange().second;
        // A clip ending at 0 has no normalised time: it takes no part (no division by zero).
        if (!(length > 0.0))
            continue;
        weights += w;
        speed += w * state->GetSpeed() / length;
        time += w * state->GetUnwrappedTime() / length;
    }
    // The sums are divided by the total weight below, so a layer with practically no weight is
    // left alone.
    if (weights <= 1e-4)
        return;
    // A second loop, because writing times during the first would feed changed values into the
    // average.
    for (AnimationState* state : m_States)
    {
        if (!state->IsEnabled() || state->GetLayer() != layer)
            continue;
        const double length = state->GetRange().second;
        if (!(length > 0.0))
            continue;
        state->SetEffectiveSpeed(static_cast<float>(length * speed / weights));
        state->SetTime(static_cast<float>(length * time / weights));
    }
}

// Finds how long the longest-running enabled state still has, over all layers and on the given
// one. With 0.8 left on layer 0 and 2.0 on layer 1, asking for layer 0 gives 2.0 and 0.8. Both
// start at 0, so nothing playing, or a state past its end, reads as 0.
void Animation::RemainingTimes(int layer, float& overAll, float& overLayer) const
{
    overAll = 0.0f;
    overLayer = 0.0f;
    for (const AnimationState* state : m_States)
    {
        if (!state->IsEnabled())
            continue;
        const int wrap = state->GetWrapMode();
        // Only the default and once modes run out. Any other mode counts as endless, so a queued
        // play waits until such a state is disabled.
        const float remaining = wrap == AnimationState::kWrapDefault || wrap == AnimationState::kWrapOnce
                                    ? static_cast<float>(state->GetRange().second - state->GetUnwrappedTime())
                                    : std::numeric_limits<float>::infinity();
        overAll = std::max(overAll, remaining);
        if (state->GetLayer() == layer)
            overLayer = std::max(overLayer, remaining);
    }
}

// Starts each queued play once the time left is no longer than its fade, so that the fade overlaps
// the end of what plays: a fade of 0.3 waits at 0.5 left and starts at 0.25. Returns whether
// anything started, so that the caller samples.
bool Animation::UpdateQueuedAnimations()
{
    bool started = false;
    bool known = false;
    int knownLayer = 0;
    float overAll = 0.0f, overLayer = 0.0f;
    for (size_t i = 0; i < m_Queue.size();)
    {
        // A copy, because the entry is erased before CrossFade uses its values.
        const QueuedPlay play = m_Queue[i];
        const int layer = play.clone->GetLayer();
        if (!known || knownLayer != layer)
        {
            RemainingTimes(layer, overAll, overLayer);
            known = true;
            knownLayer = layer;
        }
        const float remaining = play.playMode == kPlayStopAll ? overAll : overLayer;
        if (play.fadeLength < remaining)
        {
            ++i;
            continue;
        }
        m_Queue.erase(m_Queue.begin() + static_cast<std::ptrdiff_t>(i));
        CrossFade(*play.clone, play.fadeLength, play.playMode, false);
        started = true;
        // The new play has changed which states are enabled, so the remembered remaining times no
        // longer hold for the next entry, even on the same layer.
        known = false;
    }
    return started;
}

inline void Animation::SampleStates()
{
    if (s_SampleFunction != nullptr)
        s_SampleFunction(*this);
    else
        SampleAnimationStates();
}

// Applies the states as they stand, without advancing time. The loop does not stop at the first
// state worth sampling, because the dirty bits of all states must be handed over before sampling.
void Animation::Sample()
{
    bool needed = false;
    for (AnimationState* state : m_States)
    {
        if (state->GetClip() != nullptr && state->IsEnabled() && state->GetWeight() > 1e-4f)
            needed = true;
        if (state->GetOwnerDirty() != 0)
        {
            m_DirtyFlags |= static_cast<uint32_t>(state->TakeOwnerDirty());
            m_StatesChanged.Raise();   // no dirty bits left: the short path may apply again
        }
    }
    if (needed)
        SampleStates();
}

// Decides whether an update may do nothing but advance times. That needs an empty queue, no synced
// layers, no clones, deletions or dirty bits, and only looping or ping-pong states without events
// or fades among the enabled ones. The answer is kept until m_StatesChanged is raised, so any new
// kind of change that needs the general path must raise it.
void Animation::ChooseUpdatePath()
{
    bool simple = m_Queue.empty() && m_SyncedLayers.empty();
    bool samples = false;
    for (const AnimationState* state : m_States)
    {
        // Leaving early can cut the samples answer short, which does no harm: m_SimpleSamples is
        // read only when m_Simple is true.
        if (!simple)
            break;
        const uint32_t flags = state->GetFlags();
        if (state->GetOwnerDirty() != 0 || (flags & (AnimationState::kDeleteWhenStopped | AnimationState::kQueued | AnimationState::kIsClone)) != 0)
            simple = false;
        if ((flags & AnimationState::kEnabled) == 0)
            continue;
        const int wrap = state->GetWrapMode();
        if ((flags & (AnimationState::kHasEvents | AnimationState::kFading | AnimationState::kStopWhenFaded)) != 0 ||
            (wrap != AnimationState::kWrapLoop && wrap != AnimationState::kWrapPingPong))
            simple = false;
        if (state->GetClip() != nullptr && state->GetWeight() > 1e-4f)
            samples = true;
    }
    m_Simple = simple;
    m_SimpleSamples = samples;
}

void Animation::UpdateAnimation(double globalTime)
{
    UpdateAnimationInline(globalTime);
}

// Here count is the end index in the list, not a number of entries from begin: begin 4 and count
// 10 update entries 4 to 9. Null entries are skipped, and the list must keep at least count
// entries throughout.
void Animation::UpdateListed(const std::vector<Animation*>& list, size_t begin, size_t count, double globalTime)
{
    for (size_t i = begin; i < count; ++i)
        if (Animation* animation = list[i])
            animation->UpdateAnimationInline(globalTime);
}

// Lays the enabled states of all short-path components end to end, with one run per component
// saying how many are its own. Components on the general path get a marker run without states and
// are updated in full at their turn.
void Animation::BuildFlatWalk(const std::vector<Animation*>& list, FlatWalk& walk)
{
    walk.runs.clear();
    walk.states.clear();
    walk.stale = false;
    for (size_t i = 0; i < list.size(); ++i)
    {
        Animation* animation = list[i];
        if (animation == nullptr)
            continue;
        // As at the component's own turn: a change made from here on (by a component updated
        // before it) raises the flag again, and the walk's flag with it, or is seen at its turn.
        if (animation->m_StatesChanged.changed)
        {
            animation->m_StatesChanged.changed = false;
            animation->ChooseUpdatePath();
        }
        if (!animation->m_Simple)
        {
            // A full-update component reads its own flag at its turn, so its changes need not make
            // the whole walk stale.
            animation->m_StatesChanged.alsoRaise = nullptr;
            walk.runs.push_back({ animation, static_cast<uint32_t>(i), FlatRun::kFullUpdate, false });
            continue;
        }
        const size_t first = walk.states.size();
        for (AnimationState* state : animation->m_States)
            if (state->IsEnabled())
                walk.states.push_back(state);
        // From here on a change to this component also marks the walk stale, since its states are
        // copied into it. The component keeps the address of walk.stale, so the walk must stay in
        // place while it is connected.
        animation->m_StatesChanged.alsoRaise = &walk.stale;
        walk.runs.push_back({ animation, static_cast<uint32_t>(i), static_cast<uint32_t>(walk.states.size() - first), animation->m_SimpleSamples });
    }
}

// The state pointer only moves forward and is shared by all runs, so each short run must consume
// exactly its stateCount states; marker runs consume none.
void Animation::UpdateFlatWalk(const std::vector<Animation*>& list, size_t count, FlatWalk& walk, double globalTime)
{
    // Nothing changes the walk's arrays while it runs (the manager rebuilds them only outside
    // its updates); what a call out of it (a full update, a sample) changes raises walk.stale,
    // and the rest of the walk then goes through the list itself, as it stands.
    AnimationState* const* state = walk.states.data();
    bool rebuild = false;
    for (const FlatRun& run : walk.runs)
    {
        // Runs are in list order, so the first one at or beyond count ends the walk.
        if (run.listIndex >= count)
            break;
        if (run.stateCount == FlatRun::kFullUpdate)
        {
            run.component->UpdateAnimationInline(globalTime);
            if (walk.stale)
            {
                // The entries up to this run are already updated, so the plain list takes over
                // right after it and no component advances twice: stale at index 3 continues with
                // 4.
                UpdateListed(list, run.listIndex + 1, count, globalTime);
                return;
            }
            // A component that now takes the short path joins the walk's short runs next time.
            rebuild |= run.component->m_Simple;
            continue;
        }
        // Loops and ping-pongs without events or fades never stop, fire nothing and leave no
        // dirty bits: each enabled state only advances.
        for (const AnimationState* const* end = state + run.stateCount; state != end; ++state)
            (*state)->UpdateLoopOrPingPongTime(globalTime);
        if (run.samples)
        {
            run.component->SampleStates();
            if (walk.stale)
            {
                UpdateListed(list, run.listIndex + 1, count, globalTime);
                return;
            }
        }
    }
    // Raised only at the end, as raising it earlier would send the rest of this walk through the
    // list for no reason.
    walk.stale |= rebuild;
}

inline void Animation::UpdateAnimationInline(double globalTime)
{
    if (m_StatesChanged.changed)
    {
        // Cleared first: what changes during this update is seen at the next one.
        m_StatesChanged.changed = false;
        ChooseUpdatePath();
    }
    if (!m_Simple)
    {
        UpdateAnimationGeneral(globalTime);
        return;
    }
    // Loops and ping-pongs without events or fades never stop, fire nothing and leave no dirty
    // bits: each enabled state only advances.
    for (AnimationState* state : m_States)
        if (state->IsEnabled())
            state->UpdateLoopOrPingPongTime(globalTime);
    if (m_SimpleSamples)
        SampleStates();
}

// Handles what the short path leaves out. The order matters: synchronise layers, advance states
// and delete finished ones, start queued plays, then sample once for everything.
void Animation::UpdateAnimationGeneral(double globalTime)
{
    if (!m_SyncedLayers.empty())
        for (int layer : m_SyncedLayers)
            SyncLayerTime(layer);
    // The states that stopped in this update, applied once more at their stop time below.
    std::vector<AnimationState*> stopped;
    bool sample = false;
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState& state = *m_States[i];
        uint32_t flags = state.GetFlags();
        if ((flags & AnimationState::kEnabled) != 0)
        {
            if (state.UpdateTime(globalTime, this) && !state.HasFlag(AnimationState::kDeleteWhenStopped))
                stopped.push_back(&state);
            // Read again because UpdateTime can stop the state, and the tests below must see it as
            // it is now.
            flags = state.GetFlags();
        }
        if ((flags & AnimationState::kEnabled) != 0 && state.GetClip() != nullptr && state.GetWeight() > 1e-4f)
            sample = true;
        // Most updates leave no dirty bits: the state is written only when it has some.
        if (state.GetOwnerDirty() != 0)
        {
            m_DirtyFlags |= static_cast<uint32_t>(state.TakeOwnerDirty());
            m_StatesChanged.Raise();   // no dirty bits left: the short path may apply again
        }
        // A flagged state goes only once it is disabled, so one still playing or fading out
        // finishes first. The index is not advanced, as the next state has moved into this place.
        if ((flags & (AnimationState::kDeleteWhenStopped | AnimationState::kEnabled)) == AnimationState::kDeleteWhenStopped)
        {
            DeleteState(i);
            m_DirtyFlags |= kDirtySortStates;
            continue;
        }
        ++i;
    }
    // After the states have advanced, so that the remaining times are those of this update and a
    // play can start in the same update in which its predecessor ends.
    if (!m_Queue.empty() && UpdateQueuedAnimations())
    {
        sample = true;
        m_StatesChanged.Raise();
    }
    if (stopped.empty())
    {
        if (sample)
            SampleStates();
        return;
    }
    // A state that has just stopped would otherwise miss its last pose. It is enabled again for
    // one sampling pass at its stop time, with a weight just above the 1e-4 that counts as worth
    // sampling here, so it hardly affects states that still play. The old weight must be saved
    // before it is overwritten.
    for (AnimationState* state : stopped)
    {
        state->SwapTimeWithTimeAtStop();
        state->SetSavedWeight(state->GetWeight());
        state->SetWeight(kStoppedStateWeight, false);
        state->SetFlag(AnimationState::kEnabled, true);
    }
    SampleStates();
    // Undoes the loop above: the second swap brings the times back, and the states end up disabled
    // with the weight they had.
    for (AnimationState* state : stopped)
    {
        state->SwapTimeWithTimeAtStop();
        state->SetWeight(state->GetSavedWeight(), false);
        state->SetFlag(AnimationState::kEnabled, false);
    }
}

// ---- Managers and culling -----------------------------------------------------------------------

void Animation::AddToManager()
{
    RemoveFromManager();
    GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActive();
    if (IsWorldRunning())
    {
        if (!GetEnabled() || !(m_Visible || m_CullingType == kCullingAlwaysAnimate) || !active || m_States.empty())
            return;
    }
    else if (!active)
        return;
    // Outside a running world nothing steps the physics: every component joins the frame list.
    if (AnimationManager* manager = GetAnimationManagerPtr())
        manager->Add(*this, m_AnimatePhysics && IsWorldRunning());
}

void Animation::RemoveFromManager()
{
    if (m_ManagerSlot.manager != nullptr)
        m_ManagerSlot.manager->Remove(*this);
}

// A listed component is added again to move it to the matching list. One that is not listed only
// stores the flag, which AddToManager reads when it is next added.
void Animation::SetAnimatePhysics(bool animatePhysics)
{
    m_AnimatePhysics = animatePhysics;
    AnimationManager* manager = GetAnimationManagerPtr();
    if (IsInManagerList() && manager != nullptr)
        manager->Add(*this, m_AnimatePhysics);
}

// The flag is kept even when the world is not running, so that a later AddToManager sees it.
void Animation::SetVisible(bool visible)
{
    m_Visible = visible;
    if (!IsWorldRunning())
        return;
    const bool wasListed = IsInManagerList();
    AddToManager();
    // The catch-up takes the full update (whatever path the component's updates take).
    if (!wasListed && IsInManagerList())
        UpdateAnimationGeneral(CurrentTime());
}

// Undoes the old mode's registration while m_CullingType still names it, then sets up the new one.
// Going from clip bounds to user bounds therefore leaves the scene and registers again.
void Animation::SetCullingType(int type)
{
    if (type == m_CullingType)
        return;
    if (m_CullingType == kCullingBasedOnRenderers)
        m_CullingRenderers.Clear();
    else if (m_CullingType == kCullingBasedOnClipBounds || m_CullingType == kCullingBasedOnUserBounds)
        m_SceneEntry.record.RemoveFromList();
    else if (m_CullingType == kCullingAlwaysAnimate)
        RemoveFromManager();
    m_CullingType = type;
    if (type == kCullingAlwaysAnimate)
    {
        if (!IsInManagerList())
            AddToManager();
    }
    else if (type == kCullingBasedOnRenderers)
    {
        // Without states there is nothing to cull yet; BuildAnimationStates collects the renderers
        // once it has made them.
        if (!m_States.empty())
            CollectCullingRenderers();
    }
    // Before RegisterWithScene, so that the scene does not get to see bounds from an earlier set
    // of clips.
    if (type == kCullingBasedOnClipBounds)
        RecomputeClipBounds();
    if (type == kCullingBasedOnClipBounds || type == kCullingBasedOnUserBounds)
        RegisterWithScene();
}

// Does nothing when already listed, so that the one record is not linked in twice.
void Animation::RegisterWithScene()
{
    MirelScene* scene = GetScenePtr();
    if (scene == nullptr || m_SceneEntry.record.IsInList())
        return;
    m_SceneEntry.record.animation = &m_SceneEntry;
    scene->AddAnimation(m_SceneEntry.record);
}

int Animation::SceneEntry::GetCullingLayer() const
{
    GameObject* gameObject = owner->GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<int>(gameObject->GetLayer()) : 0;
}

// Computed anew on every query, so the bounds follow the transform without the component having to
// report movement.
bool Animation::SceneEntry::GetCullingBounds(AABB& bounds)
{
    bounds = owner->GetCullingBounds();
    return true;
}

void Animation::CollectCullingRenderers()
{
    m_CullingRenderers.Collect(GetGameObjectPtr());
    m_CullingRenderers.CheckVisibility();
}

// The bounds are stored first. If the mode already is user bounds, SetCullingType returns at once,
// and the new box still takes effect because GetCullingBounds reads it on each query.
void Animation::SetLocalBounds(const AABB& bounds)
{
    m_UserAABB = bounds;
    SetCullingType(kCullingBasedOnUserBounds);
}

// Takes the union of the clips' boxes in local space by corners and turns it back into centre and
// extent: clips spanning -1 to 1 and 0 to 3 on an axis give -1 to 3, so centre 1 and extent 2.
void Animation::RecomputeClipBounds()
{
    const float inf = std::numeric_limits<float>::infinity();
    Vector3f low(inf, inf, inf), high(-inf, -inf, -inf);
    bool any = false;
    for (const PPtr<AnimationClip>& entry : m_Animations)
    {
        AnimationClip* clip = Resolve(entry);
        if (clip == nullptr)
            continue;
        const AABB& bounds = clip->GetBounds();
        const Vector3f a = bounds.GetCenter() - bounds.GetExtent(), b = bounds.GetCenter() + bounds.GetExtent();
        low = Vector3f(std::min(low.x, a.x), std::min(low.y, a.y), std::min(low.z, a.z));
        high = Vector3f(std::max(high.x, b.x), std::max(high.y, b.y), std::max(high.z, b.z));
        any = true;
    }
    // With no clip, low and high are still opposite infinities and their sum would be NaN, hence
    // the zero box.
    m_ClipBounds = any ? AABB((low + high) * 0.5f, (high - low) * 0.5f) : AABB::zero;
}

// The box is moved into world space by the object's transform. Without a transform the local box
// is returned as it is, and modes that do not cull by bounds yield the zero box at the object's
// position.
AABB Animation::GetCullingBounds()
{
    const AABB& local = m_CullingType == kCullingBasedOnUserBounds ? m_UserAABB
                        : m_CullingType == kCullingBasedOnClipBounds ? m_ClipBounds
                                                                     : AABB::zero;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return local;
    AABB world;
    TransformAABB(local, transform->GetLocalToWorldMatrix(), world);
    return world;
}

// ---- Lifecycle ----------------------------------------------------------------------------------

void Animation::AfterLoad(AfterLoadMode mode)
{
    Behaviour::AfterLoad(mode);
    // Loading may have changed the culling type and the clips, so the old registrations are
    // dropped whatever the type was and set up afresh for the current one.
    m_CullingRenderers.Clear();
    m_SceneEntry.record.RemoveFromList();
    if (m_CullingType == kCullingBasedOnClipBounds || m_CullingType == kCullingBasedOnUserBounds)
    {
        if (m_CullingType == kCullingBasedOnClipBounds)
            RecomputeClipBounds();
        RegisterWithScene();
    }
    else if (m_CullingType == kCullingBasedOnRenderers && !m_States.empty())
        CollectCullingRenderers();
    GameObject* gameObject = GetGameObjectPtr();
    // Automatic play needs one of these reasons for the call, so that other calls do not restart a
    // running animation. PlayDefault also builds the states, which puts the component on the
    // update list.
    const bool wakes = (mode & (kAfterLoadFromDisk | kAfterLoadCopySerializedData | kAfterLoadActivation)) != 0;
    if (m_PlayAutomatically && wakes && gameObject != nullptr && gameObject->IsActive() && IsWorldRunning())
        PlayDefault(kPlayStopAll);
}

void Animation::Deactivate(DeactivateOperation operation)
{
    Behaviour::Deactivate(operation);
    // Operation 1 is not one this engine sends: every deactivation stops and unbinds.
    if (static_cast<int>(operation) != 1)
    {
        Stop();
        CleanupBindings();
    }
}

// The base class must be known before a class that names it as its parent, so it is registered
// here if that has not happened yet.
void Animation::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(Behaviour)) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Behaviour), "Animation", sizeof(Animation), &ProduceObject<Animation>, false);
}

// The callback lets states react when a clip they use is edited. The renames let data stored under
// an older field name be read into the current one, such as m_PlayFixedFrameRate into
// m_AnimatePhysics.
void Animation::InitializeClass()
{
    AnimationClip::SetDidModifyClipCallback(&AnimationState::OnClipDidModify);
    RegisterFieldRename("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterFieldRename("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
}

// Takes the clip callback back, so that a clip modified after this point no longer calls into
// AnimationState.
void Animation::CleanupClass()
{
    AnimationClip::SetDidModifyClipCallback(nullptr);
}

void InstallAnimationClassRegistration()
{
    InstallClassRegistration(ClassID(Animation), &Animation::RegisterClass, &Animation::InitializeClass, nullptr, &Animation::CleanupClass);
}
