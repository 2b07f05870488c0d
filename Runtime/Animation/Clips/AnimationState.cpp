/*
 * Advances a playing clip's time, fires the events that time passes, and fades its weight. An
 * update scales the elapsed time by the effective speed, adds it to an unwrapped running time,
 * works out the sampling time by wrap mode, walks the events, then steps the fade, which may end
 * in Stop. The walk's position lives in the flags: setters that move the time or turn the
 * direction mark it for a new search, and that mark also tells a walk in progress that a handler
 * interfered. The link into the clip's list lets a changed or destroyed clip reach its states.
 */
#include "Runtime/Animation/Clips/AnimationState.h"

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Allocator/AddressSanitizer.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <new>

namespace
{
    // While this is null the walk still moves past events, so those passed before a function is
    // installed are not fired later.
    AnimationEventFunction* s_EventFunction = nullptr;
    AnimationState::WrapperReleaseFunction* s_WrapperRelease = nullptr;


    // The ping-pong cycle of t: even cycles play towards the stop (at positive speed).
    double PingPongCycle(double t, double start, double stop)
    {
        // Range 0 to 2: t = 3 gives cycle 1 (back towards the start), t = -0.5 gives cycle -1,
        // also odd. The negated test sends a NaN length to cycle 0 as well.
        const double length = stop - start;
        if (!(length > 0.0))
            return 0.0;
        return std::floor((t - start) / length);
    }

    // fmod keeps the sign, so -1 gives -1; comparing with 0 instead of 1 makes negative odd cycles
    // count as odd.
    bool IsOddCycle(double cycle) { return std::fmod(cycle, 2.0) != 0.0; }

    // Zero is a sign of its own, so going from 1 to 0 counts as a change of direction.
    int SignOf(float value) { return (value > 0.0f) - (value < 0.0f); }
}

void SetAnimationEventFunction(AnimationEventFunction* function)
{
    s_EventFunction = function;
}

void AnimationState::SetWrapperReleaseFunction(WrapperReleaseFunction* function)
{
    s_WrapperRelease = function;
}

// Range 0 to 2 and t = 3.5: Once and ClampForever give 2, Loop 1.5, PingPong 0.5, and Default
// leaves 3.5. Since stop lies outside the early return, a loop at exactly 2 goes back to 0.
float AnimationState::WrapTime(float t, float start, float stop, int mode)
{
    if (t < stop && t >= start)
        return t;
    switch (mode)
    {
        case kWrapOnce:
        case kWrapClampForever:
            return t >= stop ? stop : start;
        case kWrapLoop:
            return static_cast<float>(LoopTime(t, start, stop));
        case kWrapPingPong:
            return PingPongTime(t, start, stop);
        default:
            return t;
    }
}

// ---- Storage ----------------------------------------------------------------------------------

namespace
{
// Rounds the size up to a multiple of 16: 200 bytes would take 208.
constexpr int kStateBlockSize = static_cast<int>((sizeof(AnimationState) + 15) & ~size_t(15));
constexpr int kStatesPerBubble = 64;
// Never destroyed: states may go after static destruction has begun. Freed blocks are reused,
// last freed first. ASan builds give each state its own allocation, so that a use after free is
// still reported.
std::mutex s_StatePoolMutex;
MemoryPool& StatePool()
{
    static MemoryPool* pool = new MemoryPool(false, "AnimationState", kStateBlockSize, kStateBlockSize * kStatesPerBubble, kMemAnimation);
    return *pool;
}
} // namespace

void* AnimationState::operator new(size_t size)
{
    // A derived class of another size would not fit the pool's fixed blocks. operator delete
    // repeats this exact test, because a block has to go back to the allocator it came from.
    if (kAddressSanitizerBuild || size != sizeof(AnimationState))
        return ::operator new(size);
    std::lock_guard<std::mutex> lock(s_StatePoolMutex);
    // Like the engine's operator new: null after the pool's logged error, never a throw.
    return StatePool().Allocate();
}

void AnimationState::operator delete(void* state, size_t size)
{
    if (state == nullptr)
        return;
    if (kAddressSanitizerBuild || size != sizeof(AnimationState))
    {
        ::operator delete(state);
        return;
    }
    std::lock_guard<std::mutex> lock(s_StatePoolMutex);
    StatePool().Deallocate(state);
}

AnimationState::AnimationState()
{
    m_ClipLink.state = this;
}

// A shared curves array is left to its owner. The link must leave the clip's list, or
// OnClipDidModify would later write through a dangling state pointer.
AnimationState::~AnimationState()
{
    m_Clip = nullptr;
    m_MixingTransforms.clear();
    m_Name.clear();
    if (HasFlag(kOwnsCurves))
        delete m_Curves;
    m_Curves = nullptr;
    m_ClipLink.RemoveFromList();
    if (m_WrapperHandle != 0 && s_WrapperRelease != nullptr)
        s_WrapperRelease(m_WrapperHandle);
    m_WrapperHandle = 0;
}

void AnimationState::Init(const std::string& name, AnimationClip* clip, double currentTime, int wrapMode, bool isClone)
{
    m_Clip = clip;
    SetFlag(kIsClone, isClone);
    SetFlag(kHasEvents, false);
    // The link can sit in one list at a time, so a second Init first leaves the previous clip's
    // list. With a null clip, range and name keep their former values.
    m_ClipLink.RemoveFromList();
    if (clip != nullptr)
    {
        const std::pair<float, float> range = clip->GetRange();
        m_RangeStart = range.first;
        m_RangeStop = range.second;
        clip->GetPlayingStates().push_back(m_ClipLink);
        m_Name = name;
        SetFlag(kHasEvents, !clip->GetEvents().empty());
    }

    m_BlendMode = kBlend;
    m_Weight = 0.0f;
    m_FadeOutLength = 0.0f;
    m_Time = 0.0f;
    m_NextEvent = -1;
    m_UnwrappedTime = 0.0;
    m_LastGlobalTime = currentTime;
    m_Layer = 0;
    m_Speed = 1.0f;
    m_EffectiveSpeed = 1.0f;
    // kOwnsCurves is deliberately not in this mask: Init keeps the curves array, and clearing the
    // bit would leak an owned one.
    m_Flags &= ~(kFading | kEnabled | kStopWhenFaded | kQueued | kAutoFadeOutBegun | kDeleteWhenStopped | kEventWalkMask);
    SetEventWalk(kEventSearch);

    // Needs the range, speed and unwrapped time set above, since it derives both the sampling time
    // and the stop time from them.
    SetWrapMode(wrapMode);
    m_UnwrappedTime = 0.0;
    m_Time = WrapTime(0.0f, m_RangeStart, m_RangeStop, m_WrapMode);
    SetEventWalk(kEventSearch);
    m_OwnerDirty = kDirtyBindings | kDirtySortStates;
    NoteChange();
}

// Only Default and Once have an end, and which end depends on the direction. Must run again
// whenever range, speed or wrap mode changes.
void AnimationState::UpdateStopTime()
{
    const bool forward = m_Speed >= 0.0f;
    if (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce)
        m_StopTime = forward ? m_RangeStop : m_RangeStart;
    else
        m_StopTime = forward ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}

// Wraps again from the unwrapped time, so nothing clamped earlier is lost: with range 0 to 2 and 5
// s unwrapped, going from Once to Loop moves the sampling time from 2 to 1.
void AnimationState::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    m_Time = WrapTime(static_cast<float>(m_UnwrappedTime), m_RangeStart, m_RangeStop, mode);
    UpdateStopTime();
    NoteChange();
}

void AnimationState::SetSpeed(float speed)
{
    // m_NextEvent was chosen for the old direction and would be on the wrong side after a turn.
    if (SignOf(speed) != SignOf(m_Speed))
        SetEventWalk(kEventSearch);
    m_Speed = speed;
    UpdateStopTime();
}

void AnimationState::SetEffectiveSpeed(float speed)
{
    if (SignOf(speed) != SignOf(m_EffectiveSpeed))
        SetEventWalk(kEventSearch);
    m_EffectiveSpeed = speed;
}

void AnimationState::SetTime(float time)
{
    m_UnwrappedTime = time;
    m_Time = WrapTime(time, m_RangeStart, m_RangeStop, m_WrapMode);
    SetEventWalk(kEventSearch);
}

void AnimationState::SetEnabled(bool enabled)
{
    // Only a state that was off restarts its clock; doing so for a running one would drop the time
    // since its last update.
    if (enabled && !IsEnabled())
    {
        TimeManager* time = GetTimeManagerPtr();
        m_LastGlobalTime = time != nullptr ? time->GetCurTime() : 0.0;
    }
    SetFlag(kEnabled, enabled);
}

void AnimationState::Stop()
{
    // Has to be tested before kEnabled is cleared below: only a queued state that was actually
    // playing is marked for deletion.
    if (HasFlag(kEnabled) && HasFlag(kQueued))
        SetFlag(kDeleteWhenStopped, true);
    m_UnwrappedTime = 0.0;
    m_Time = WrapTime(0.0f, m_RangeStart, m_RangeStop, m_WrapMode);
    m_Flags &= ~(kEnabled | kFading | kStopWhenFaded | kEventWalkMask);
    SetEventWalk(kEventSearch);
    NoteChange();
}

void AnimationState::SetWeightTarget(float target, float fadeTime, bool stopWhenFaded)
{
    // From weight 0.25 to 1 over 0.5 s gives 1.5 per second. Fade times up to 0.001 s get a speed
    // that covers the distance in 0.00001 s, which avoids dividing by zero.
    const float speed = fadeTime > 0.001f ? (target - m_Weight) / fadeTime : (target - m_Weight) * 100000.0f;
    // A faster fade to the same target keeps its speed. Halfway through a 1 s fade from 0 to 1,
    // asking for the same fade again would give 0.5 per second; the running 1 per second stays, so
    // repeated calls cannot stretch the fade.
    const bool keepRunning = HasFlag(kFading) && std::fabs(m_FadeTarget - target) < 1e-4f && std::fabs(m_FadeSpeed) > std::fabs(speed);
    if (!keepRunning)
        m_FadeSpeed = speed;
    // With the weight already on target the speed is 0 and FadeStep would never see the target
    // passed, so a requested stop would not happen. A large speed ends the fade at the next step
    // of positive length.
    if (std::fabs(m_FadeSpeed) < 1e-4f)
        m_FadeSpeed = 100000.0f;
    m_FadeTarget = target;
    m_Flags &= ~(kFading | kStopWhenFaded | kAutoFadeOutBegun);
    m_Flags |= kFading;
    if (stopWhenFaded)
        m_Flags |= kStopWhenFaded;
    NoteChange();
}

void AnimationState::SetWeight(float weight, bool stopWhenFaded)
{
    m_Weight = weight;
    m_Flags &= ~(kFading | kStopWhenFaded | kAutoFadeOutBegun);
    if (stopWhenFaded)
        m_Flags |= kStopWhenFaded;
    NoteChange();
}

// Moves the weight by delta seconds of fade and returns true only if that stopped the state. The
// comparisons are strict: a weight landing exactly on the target ends the fade one step later,
// unless snap is set.
bool AnimationState::FadeStep(float delta, bool snap)
{
    m_Weight += m_FadeSpeed * delta;
    const bool ended = snap || (m_FadeSpeed > 0.0f && m_Weight > m_FadeTarget) || (m_FadeSpeed <= 0.0f && m_Weight < m_FadeTarget);
    if (!ended)
        return false;
    m_Weight = m_FadeTarget;
    m_Flags &= ~(kFading | kAutoFadeOutBegun);
    NoteChange();
    if (HasFlag(kStopWhenFaded))
    {
        // Saved before Stop rewinds m_Time, so the owner can still sample the pose at which the
        // state ended.
        m_TimeAtStop = m_Time;
        Stop();
        return true;
    }
    return false;
}

bool AnimationState::FadingUpdate(float dt)
{
    bool stopped = false;
    // Without the begun flag, every update past the fade-out point would start the fade anew.
    if (!HasFlag(kAutoFadeOutBegun) && (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce))
    {
        // Time past the fade-out point, measured in the playing direction. Stop time 2, fade-out
        // 0.5 and unwrapped time 1.6 give 0.1.
        const double overshoot = m_Speed >= 0.0f ? m_UnwrappedTime - static_cast<double>(m_StopTime - m_FadeOutLength)
                                                 : static_cast<double>(m_StopTime + m_FadeOutLength) - m_UnwrappedTime;
        const float overshootF = static_cast<float>(overshoot);
        if (overshootF > 0.0f)
        {
            SetWeightTarget(0.0f, m_FadeOutLength, true);
            // Set after SetWeightTarget, which clears this flag.
            SetFlag(kAutoFadeOutBegun, true);
            // A fade-out length of 0 snaps, so the state reaches weight 0 and stops within this
            // update.
            stopped = FadeStep(overshootF, m_FadeOutLength == 0.0f);
        }
    }
    // A fade that ended above has cleared kFading, so its result is not overwritten here.
    if (HasFlag(kFading))
        stopped = FadeStep(dt, false);
    return stopped;
}

// Range 0 to 2, event at 0.5: a loop at 5 s unwrapped is in cycle 2 and gives 4.5; a ping-pong at
// 3.8 s is in odd cycle 1, running backwards, and gives 2 + (2 - 0.5) = 3.5.
double AnimationState::UnwrappedTimeOfEvent(float eventTime) const
{
    const double start = m_RangeStart, stop = m_RangeStop, length = stop - start;
    if (!(length > 0.0))
        return eventTime;
    if (m_WrapMode == kWrapLoop)
        return start + std::floor((m_UnwrappedTime - start) / length) * length + (eventTime - start);
    if (m_WrapMode == kWrapPingPong)
    {
        const double cycle = PingPongCycle(m_UnwrappedTime, start, stop);
        const double base = start + cycle * length;
        return IsOddCycle(cycle) ? base + (stop - eventTime) : base + (eventTime - start);
    }
    return eventTime;
}

bool AnimationState::FireEvents(float target, bool forward, Component* owner)
{
    if (m_Clip == nullptr)
        return true;
    const int step = forward ? 1 : -1;
    {
        const AnimationClip::Events& events = m_Clip->GetEvents();
        const int count = static_cast<int>(events.size());
        const int walk = GetEventWalk();
        // The search takes the first match from its end of the array, so it relies on events
        // sorted by ascending time. An event exactly at the current time is included.
        if (walk == kEventSearch)
        {
            m_NextEvent = -1;
            if (forward)
            {
                for (int i = 0; i < count && m_NextEvent < 0; ++i)
                    if (events[i].time >= m_Time)
                        m_NextEvent = i;
            }
            else
            {
                for (int i = count - 1; i >= 0 && m_NextEvent < 0; --i)
                    if (events[i].time <= m_Time)
                        m_NextEvent = i;
            }
            SetEventWalk(m_NextEvent >= 0 ? kEventKnown : kEventNoneLeft);
        }
        else if (walk == kEventHeld)
        {
            // The walk was held on the event it fired; it resumes past it in the new direction.
            m_NextEvent += step;
            SetEventWalk(kEventKnown);
        }
        // Having nothing left counts as a completed walk, so a wrapping caller goes on to the part
        // beyond the range end.
        if (GetEventWalk() == kEventNoneLeft)
            return true;
    }

    const float speedBefore = m_EffectiveSpeed;
    const float timeBefore = m_Time;
    // Clip and event count are read afresh on each pass, because a handler may change either.
    while (m_Clip != nullptr && m_NextEvent >= 0 && m_NextEvent < static_cast<int>(m_Clip->GetEvents().size()))
    {
        const int index = m_NextEvent;
        const float eventTime = m_Clip->GetEvents()[index].time;
        if (forward ? eventTime > target : eventTime < target)
            return true;
        // A copy: a handler may add events to the clip, which moves its event array.
        AnimationEvent event = m_Clip->GetEvents()[index];
        if (s_EventFunction != nullptr)
            s_EventFunction(event, *this, owner);
        // The walk is never in the search state when the handler is called, so finding it there
        // means the handler called a setter or Stop.
        if (GetEventWalk() != kEventSearch)
        {
            m_NextEvent = index + step;
            continue;
        }

        // A handler set the time, stopped the state or changed the speed.
        if (SignOf(m_EffectiveSpeed) == SignOf(speedBefore) || m_Time != timeBefore)
            return false;
        // Only the direction changed: the state turns on this event.
        m_UnwrappedTime = UnwrappedTimeOfEvent(eventTime);
        m_Time = eventTime;
        m_NextEvent = index;
        if (m_EffectiveSpeed == 0.0f)
            SetEventWalk(kEventHeld);
        else
        {
            SetEventWalk(kEventKnown);
            // Goes on with the neighbour on the other side, so the event just fired does not fire
            // again: turning back at event 3 while walking up continues with event 2.
            m_NextEvent = index - step;
        }
        return false;
    }
    return true;
}

bool AnimationState::UpdateTimeAndEvents(double globalTime, Component* owner)
{
    const float dt = static_cast<float>(globalTime - m_LastGlobalTime);
    m_LastGlobalTime = globalTime;
    const float delta = dt * m_EffectiveSpeed;
    if (delta != 0.0f)
    {
        const float old = m_Time;
        const bool forward = m_EffectiveSpeed >= 0.0f;
        const double unwrappedBefore = m_UnwrappedTime;
        // Added before any event fires, so handlers and UnwrappedTimeOfEvent see the time after
        // the step, while m_Time still holds the time before it.
        m_UnwrappedTime += delta;
        const float candidate = old + delta;
        const bool events = HasFlag(kHasEvents) && m_Clip != nullptr;
        const float start = m_RangeStart, stop = m_RangeStop;
        float newTime = candidate;
        switch (m_WrapMode)
        {
            case kWrapDefault:
                if (events)
                    FireEvents(candidate, forward, owner);
                break;
            case kWrapOnce:
            case kWrapClampForever:
                newTime = m_UnwrappedTime >= stop ? stop : (m_UnwrappedTime <= start ? start : static_cast<float>(m_UnwrappedTime));
                if (events)
                    FireEvents(static_cast<float>(m_UnwrappedTime), forward, owner);
                break;
            case kWrapLoop:
                if (candidate >= start && candidate < stop)
                {
                    if (events)
                        FireEvents(candidate, forward, owner);
                    break;
                }
                // Taken from the unwrapped time and split into two walks, up to the range end and
                // on from the other one. Range 0 to 2, time 1.8, step 0.9: an event at 1.9 fires
                // first, then one at 0.5, and the new time is 0.7.
                newTime = static_cast<float>(LoopTime(m_UnwrappedTime, start, stop));
                if (events)
                {
                    if (candidate >= stop)
                    {
                        if (FireEvents(stop, true, owner))
                        {
                            // Set by hand because a search would start from m_Time, which still
                            // holds the time before the wrap.
                            m_NextEvent = 0;
                            SetEventWalk(kEventKnown);
                            FireEvents(newTime, true, owner);
                        }
                    }
                    else if (FireEvents(start, false, owner))
                    {
                        m_NextEvent = static_cast<int>(m_Clip->GetEvents().size()) - 1;
                        SetEventWalk(kEventKnown);
                        FireEvents(newTime, false, owner);
                    }
                }
                break;
            case kWrapPingPong:
            {
                newTime = PingPongTime(static_cast<float>(m_UnwrappedTime), start, stop);
                if (!events)
                    break;
                const double cycleBefore = PingPongCycle(unwrappedBefore, start, stop);
                const double cycleAfter = PingPongCycle(m_UnwrappedTime, start, stop);
                // The sampling direction is the playing direction, reversed in odd cycles.
                const bool newForward = forward != IsOddCycle(cycleAfter);
                if (cycleBefore == cycleAfter)
                    FireEvents(newTime, newForward, owner);
                else if (newForward)
                {
                    if (FireEvents(start, false, owner) && m_Clip != nullptr)
                    {
                        const AnimationClip::Events& list = m_Clip->GetEvents();
                        // The walk down to start has already fired an event lying exactly there,
                        // so the way back up begins after it.
                        m_NextEvent = !list.empty() && list.front().time == start ? 1 : 0;
                        SetEventWalk(kEventKnown);
                        FireEvents(newTime, true, owner);
                    }
                }
                else if (FireEvents(stop, true, owner) && m_Clip != nullptr)
                {
                    const AnimationClip::Events& list = m_Clip->GetEvents();
                    const int last = static_cast<int>(list.size()) - 1;
                    // The same at the other end. Range 0 to 2, unwrapped 1.8 to 2.5: the first
                    // walk fires an event at 2, the second goes down from the one before it to
                    // 1.5.
                    m_NextEvent = last >= 0 && list[last].time == stop ? last - 1 : last;
                    SetEventWalk(kEventKnown);
                    FireEvents(newTime, false, owner);
                }
                break;
            }
            default:
                ErrorString("Unknown wrapMode");
                break;
        }
        // A changed m_Time means a handler set the time or turned the state on an event; that
        // value stands.
        if (m_Time == old)
            m_Time = newTime;
    }
    // Fades run on elapsed time, not the scaled step, so they go on at speed 0 and ignore the
    // direction.
    return FadingUpdate(dt);
}

void AnimationState::AddMixingTransform(int transformInstanceID, bool includeDescendants)
{
    // Adding an ID again replaces its descendants setting.
    m_MixingTransforms[transformInstanceID] = includeDescendants;
    m_OwnerDirty |= kDirtyBindings;
    NoteChange();
}

// The reference lasts until the next AllocateCurves or ShareCurvesOf, or the state's end. A shared
// array is only let go, not freed.
AnimationState::CurveArray& AnimationState::AllocateCurves(size_t count)
{
    if (HasFlag(kOwnsCurves))
        delete m_Curves;
    m_Curves = new CurveArray(count, nullptr);
    SetFlag(kOwnsCurves, true);
    return *m_Curves;
}

void AnimationState::ShareCurvesOf(AnimationState& source)
{
    if (HasFlag(kOwnsCurves))
        delete m_Curves;
    SetFlag(kOwnsCurves, false);
    // Borrowed pointer: it is valid only until the source reallocates its curves or is destroyed.
    m_Curves = source.m_Curves;
}

void AnimationState::OnClipDidModify(AnimationClip* clip, List<ListElement>& states)
{
    for (ListElement& element : states)
    {
        // The cast holds because states join this list through their m_ClipLink, whose back
        // pointer the constructor sets.
        AnimationState& state = *static_cast<ClipLink&>(element).state;
        if (clip != nullptr)
        {
            const std::pair<float, float> range = clip->GetRange();
            state.m_RangeStart = range.first;
            state.m_RangeStop = range.second;
            state.SetFlag(kHasEvents, !clip->GetEvents().empty());
            state.UpdateStopTime();
        }
        else
        {
            state.m_Clip = nullptr;
            state.SetFlag(kHasEvents, false);
        }
        state.m_OwnerDirty |= kDirtyBindings;
        state.NoteChange();
    }
    // Emptied after the loop, since unlinking elements during it would disturb the iteration.
    if (clip == nullptr)
        states.clear();
}
