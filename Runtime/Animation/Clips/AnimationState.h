#pragma once
// AnimationState: one clip as one Animation component plays it: its own time, speed, weight,
// wrap mode, layer and fade, the clip curves bound to the component's bindings, and the walk
// over the clip's events. A plain structure owned by its component (not an engine object);
// scripts see it through a managed wrapper that the state keeps alive by a GC handle. Main
// thread only.
#include "Runtime/Animation/AnimationChangeWatch.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Component;
class AnimationClip;
struct AnimationEvent;

class AnimationState
{
public:
    enum Flags : uint32_t
    {
        kFading = 1,
        kEnabled = 2,
        kStopWhenFaded = 4,
        kQueued = 8,               // made by a queued play
        kOwnsCurves = 16,          // a clone shares its source's curves array
        kAutoFadeOutBegun = 32,
        kDeleteWhenStopped = 64,   // a queued clone that was playing
        kHasEvents = 128,
        kIsClone = 256,
        kEventWalkShift = 9,
        kEventWalkMask = 3u << kEventWalkShift,
    };
    // The event walk's field (flags bits 9 and 10).
    enum EventWalk { kEventKnown = 0, kEventSearch = 1, kEventNoneLeft = 2, kEventHeld = 3 };
    enum WrapMode { kWrapDefault = 0, kWrapOnce = 1, kWrapLoop = 2, kWrapPingPong = 4, kWrapClampForever = 8 };
    // Bits handed to the owner at its next update.
    enum OwnerDirty { kDirtyBindings = 1, kDirtySortStates = 2 };
    enum BlendMode { kBlend = 0, kAdditive = 1 };

    // One bound curve per binding of the owner (float, vector or rotation curve by the binding's
    // kind), null where the clip has none; owned by the state unless it is a clone.
    typedef std::vector<const void*> CurveArray;

    AnimationState();
    ~AnimationState();
    // States come from blocks of 64 (label Animation), so that the states a component makes one
    // after another lie side by side for the per-frame pass over them.
    static void* operator new(size_t size);
    static void operator delete(void* state, size_t size);
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    // Binds the state to clip (null allowed): range, clip link, name, event flag; every other
    // field to its start value; currentTime is the time manager's time (s).
    void Init(const std::string& name, AnimationClip* clip, double currentTime, int wrapMode, bool isClone);

    void SetWrapMode(int mode);
    // Unwrapped time = t, sampling time = the wrap of t; the event walk searches again.
    void SetTime(float time);
    // Turning an off state on measures its next delta from the time manager's current time.
    void SetEnabled(bool enabled);
    // Off and rewound; the weight stays.
    void Stop();
    // Starts a fade of the weight towards target over fadeTime seconds.
    void SetWeightTarget(float target, float fadeTime, bool stopWhenFaded);
    // Sets the weight at once and ends any fade.
    void SetWeight(float weight, bool stopWhenFaded);
    // Advances by the time passed since the last update (globalTime in s), fires the events the
    // time passes on the scripts of owner (the playing Animation component), runs the fades.
    // Whether the state stopped in this update.
    bool UpdateTime(double globalTime, Component* owner)
    {
        // Loops inside their range and ping-pongs, without events or fades, advance inline.
        if ((m_Flags & (kHasEvents | kFading)) == 0 && (m_WrapMode == kWrapLoop || m_WrapMode == kWrapPingPong) && AdvanceInline(globalTime))
            return false;
        return UpdateTimeAndEvents(globalTime, owner);
    }
    // UpdateTime of a loop or ping-pong without events and fades (which never stops, fires
    // nothing and fades nothing), all of it inline: the owner checked that once, so the state
    // does not check it again.
    void UpdateLoopOrPingPongTime(double globalTime)
    {
        const float delta = static_cast<float>(globalTime - m_LastGlobalTime) * m_EffectiveSpeed;
        m_LastGlobalTime = globalTime;
        if (delta == 0.0f)
            return;
        const float old = m_Time;
        const float candidate = old + delta;
        m_UnwrappedTime += delta;
        if (m_WrapMode == kWrapPingPong)
            m_Time = PingPongTime(static_cast<float>(m_UnwrappedTime), m_RangeStart, m_RangeStop);
        else if (candidate >= m_RangeStart && candidate < m_RangeStop)
            m_Time = candidate;
        else if (old == old)   // as the full update: a time that is not a number stays
            m_Time = static_cast<float>(LoopTime(m_UnwrappedTime, m_RangeStart, m_RangeStop));
    }
    // The loop wrap of t into [start, stop); a range of zero length (a clip whose keys and
    // events all lie at one time) maps onto its start instead of dividing by zero.
    static double LoopTime(double t, double start, double stop)
    {
        const double length = stop - start;
        if (!(length > 0.0))
            return start;
        const double offset = t - start;
        return start + (offset - std::floor(offset / length) * length);
    }
    // The ping-pong wrap of t into [start, stop]; a range of zero length maps onto its start.
    static float PingPongTime(float t, float start, float stop)
    {
        const float length = stop - start;
        if (!(length > 0.0f))
            return start;
        const float offset = t - start;
        return start + (length - std::fabs(offset - std::floor(offset / (2.0f * length)) * 2.0f * length - length));
    }

    // Whether the state may animate transform: no mixing transforms, or transform is one of
    // them or lies below one added with its descendants.
    // A template so that this area needs no Transform code: callers above the scene model
    // instantiate it with Transform (GetInstanceID, GetParent).
    template<class TransformType>
    bool ShouldMixTransform(TransformType& transform) const;
    // Adds the transform of that instance ID to the mixing transforms.
    void AddMixingTransform(int transformInstanceID, bool includeDescendants);

    // An owned array of count null curves; the old one freed when owned.
    CurveArray& AllocateCurves(size_t count);
    // For clones: uses source's curves array without owning it.
    void ShareCurvesOf(AnimationState& source);
    CurveArray* GetCurves() const { return m_Curves; }

    // The did-modify hook of the clips (installed by the Animation class initialisation): each
    // state of the list refreshes its range and event flag, or forgets a destroyed clip; all are
    // marked for rebinding.
    static void OnClipDidModify(AnimationClip* clip, List<ListElement>& states);
    // Clears the managed wrapper's native pointer and frees its GC handle; installed by the
    // scripting bridge (without one, handles are never made).
    typedef void WrapperReleaseFunction(uint32_t handle);
    static void SetWrapperReleaseFunction(WrapperReleaseFunction* function);

    // ---- Accessors ---------------------------------------------------------------------------

    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    const std::string& GetParentName() const { return m_ParentName; }
    void SetParentName(const std::string& name) { m_ParentName = name; }
    AnimationClip* GetClip() const { return m_Clip; }
    float GetTime() const { return m_Time; }
    double GetUnwrappedTime() const { return m_UnwrappedTime; }
    double GetLastGlobalTime() const { return m_LastGlobalTime; }
    float GetWeight() const { return m_Weight; }
    float GetFadeTarget() const { return m_FadeTarget; }
    float GetFadeSpeed() const { return m_FadeSpeed; }
    float GetFadeOutLength() const { return m_FadeOutLength; }
    void SetFadeOutLength(float length) { m_FadeOutLength = length; }
    float GetStopTime() const { return m_StopTime; }
    float GetTimeAtStop() const { return m_TimeAtStop; }
    // Exchanges the sampling time with the time at which the state last stopped (the owner's
    // last sample of a state that stopped in its update, and back).
    void SwapTimeWithTimeAtStop() { const float t = m_Time; m_Time = m_TimeAtStop; m_TimeAtStop = t; }
    float GetSavedWeight() const { return m_SavedWeight; }
    void SetSavedWeight(float weight) { m_SavedWeight = weight; }
    int GetWrapMode() const { return m_WrapMode; }
    int GetLayer() const { return m_Layer; }
    void SetLayer(int layer) { m_Layer = layer; m_OwnerDirty |= kDirtySortStates; NoteChange(); }
    int GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(int mode) { m_BlendMode = mode; }
    float GetSpeed() const { return m_Speed; }
    // Recomputes the stop time for the new direction; a change inside an event handler ends the walk.
    void SetSpeed(float speed);
    float GetEffectiveSpeed() const { return m_EffectiveSpeed; }
    // Layer synchronisation's speed; a change inside an event handler ends the walk.
    void SetEffectiveSpeed(float speed);
    std::pair<float, float> GetRange() const { return { m_RangeStart, m_RangeStop }; }
    float GetLength() const { return m_RangeStop - m_RangeStart; }

    uint32_t GetFlags() const { return m_Flags; }
    bool HasFlag(uint32_t flag) const { return (m_Flags & flag) != 0; }
    void SetFlag(uint32_t flag, bool on) { m_Flags = on ? (m_Flags | flag) : (m_Flags & ~flag); NoteChange(); }
    bool IsEnabled() const { return HasFlag(kEnabled); }
    bool IsFading() const { return HasFlag(kFading); }
    int GetEventWalk() const { return static_cast<int>((m_Flags & kEventWalkMask) >> kEventWalkShift); }
    int GetNextEvent() const { return m_NextEvent; }
    // Returns the dirty bits and clears them.
    int TakeOwnerDirty() { const int dirty = m_OwnerDirty; m_OwnerDirty = 0; return dirty; }
    int GetOwnerDirty() const { return m_OwnerDirty; }

    // The owner's flag that this state sets whenever its flags, wrap mode, weight, clip, layer
    // or dirty bits change (what decides how the owner updates it); null for none.
    void SetChangeWatch(AnimationChangeWatch* watch) { m_ChangeWatch = watch; }

    uint32_t GetWrapperHandle() const { return m_WrapperHandle; }
    void SetWrapperHandle(uint32_t handle) { m_WrapperHandle = handle; }

    // The single-precision wrap of the setters: t mapped into [start, stop] by mode.
    static float WrapTime(float t, float start, float stop, int mode);

private:
    // Membership in the clip's list of playing states.
    struct ClipLink : ListElement
    {
        AnimationState* state = nullptr;
    };

    void NoteChange()
    {
        if (m_ChangeWatch != nullptr)
            m_ChangeWatch->Raise();
    }
    // The inline part of UpdateTime for a loop or ping-pong without events and fades: a loop
    // inside its range or a ping-pong, by a delta other than 0; false (nothing changed) for the
    // rest, which the full update does.
    bool AdvanceInline(double globalTime)
    {
        const float delta = static_cast<float>(globalTime - m_LastGlobalTime) * m_EffectiveSpeed;
        const float candidate = m_Time + delta;
        if (delta == 0.0f || (m_WrapMode != kWrapPingPong && !(candidate >= m_RangeStart && candidate < m_RangeStop)))
            return false;
        m_LastGlobalTime = globalTime;
        m_UnwrappedTime += delta;
        m_Time = m_WrapMode == kWrapPingPong ? PingPongTime(static_cast<float>(m_UnwrappedTime), m_RangeStart, m_RangeStop) : candidate;
        return true;
    }
    void SetEventWalk(int walk) { m_Flags = (m_Flags & ~kEventWalkMask) | (static_cast<uint32_t>(walk) << kEventWalkShift); }
    void UpdateStopTime();
    bool FadeStep(float delta, bool snap);
    bool FadingUpdate(float dt);
    // UpdateTime in full: every wrap mode, the event walk and the fades.
    bool UpdateTimeAndEvents(double globalTime, Component* owner);
    // Fires the events from the next one up to (forward) or down to target. False when a
    // handler interrupted the walk (it set the time, stopped the state or changed the speed).
    bool FireEvents(float target, bool forward, Component* owner);
    // The unwrapped time at which the current cycle passes eventTime.
    double UnwrappedTimeOfEvent(float eventTime) const;

    // What every update reads, in the first 64 bytes.
    double m_UnwrappedTime = 0.0;    // s since started or rewound
    double m_LastGlobalTime = 0.0;   // s, time manager's time at the last update
    uint32_t m_Flags = 0;
    int m_WrapMode = kWrapDefault;
    float m_Time = 0.0f;             // s, sampling time
    float m_EffectiveSpeed = 1.0f;
    float m_RangeStart = 0.0f;
    float m_RangeStop = 0.0f;
    float m_Weight = 0.0f;
    int m_OwnerDirty = 0;
    AnimationClip* m_Clip = nullptr;
    CurveArray* m_Curves = nullptr;

    uint32_t m_WrapperHandle = 0;   // GC handle of the managed wrapper, 0 for none
    int m_Layer = 0;
    float m_Speed = 1.0f;
    float m_StopTime = 0.0f;
    float m_FadeOutLength = 0.0f;    // s
    float m_FadeTarget = 0.0f;
    int m_NextEvent = -1;
    int m_BlendMode = kBlend;
    float m_FadeSpeed = 0.0f;        // weight per s
    float m_TimeAtStop = 0.0f;
    float m_SavedWeight = 0.0f;
    AnimationChangeWatch* m_ChangeWatch = nullptr;
    ClipLink m_ClipLink;
    std::string m_Name;
    std::string m_ParentName;
    std::map<int, bool> m_MixingTransforms;   // Transform instance ID → with descendants
};

// Fires one event of a state's clip on the owner's scripts; false when the owner's game object
// is inactive. The scripting bridge installs FireAnimationEvent when its runtime starts; without
// one, events reach no script.
typedef bool AnimationEventFunction(AnimationEvent& event, AnimationState& state, Component* owner);
void SetAnimationEventFunction(AnimationEventFunction* function);

template<class TransformType>
bool AnimationState::ShouldMixTransform(TransformType& transform) const
{
    if (m_MixingTransforms.empty())
        return true;
    for (const auto& [instanceID, includeDescendants] : m_MixingTransforms)
    {
        if (!includeDescendants)
        {
            if (instanceID == transform.GetInstanceID())
                return true;
            continue;
        }
        for (TransformType* walk = &transform; walk != nullptr; walk = walk->GetParent())
            if (walk->GetInstanceID() == instanceID)
                return true;
    }
    return false;
}
