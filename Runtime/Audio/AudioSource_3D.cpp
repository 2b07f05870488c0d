// AudioSource: the per-frame 3D update of its channels, the distance rolloff (the kit asks for it
// on its mixer thread) and the filter chain on its wet group.
#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/BuiltinAudioFilter.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <cmath>

namespace
{
bool IsFiniteSourceVector(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A curve's value at t held inside its key range; the only key's value for a single key.
float CurveInRange(AnimationCurve& curve, float t)
{
    // A single key has no span to clamp into, so its value is returned for every t.
    if (curve.GetKeyCount() == 1)
        return curve.GetKey(0).value;
    float begin = 0.0f, end = 0.0f;
    curve.GetRange(begin, end);
    // std::clamp is undefined when its lower bound exceeds its upper one. The negated test sends
    // an inverted or NaN range to plain evaluation instead.
    if (!(begin <= end))
        return curve.Evaluate(t);
    return curve.Evaluate(std::clamp(t, begin, end));
}

// The rolloff formulas over one set of values; `curve` is evaluated (its cache written).
float Rolloff(int mode, float minDistance, float maxDistance, float scale, AnimationCurve& curve, float d)
{
    float gain = 1.0f;
    switch (mode)
    {
        case 0:
        {
            float scaled = d;
            // The scale stretches only the part of the distance beyond minDistance. With
            // minDistance 1, d 4 and scale 2, scaled is 1 + 2 * 3 = 7 and the gain 1/7; with scale
            // 1 it would be 1/4.
            if (d > minDistance && scale != 1.0f)
                scaled = minDistance + scale * (d - minDistance);
            // The floor keeps a distance of 0 from dividing by zero. Closer than minDistance the
            // quotient exceeds 1 and the final clamp makes it full volume.
            gain = minDistance / std::max(scaled, 0.000001f);
            break;
        }
        case 1:
            // With distances 1 and 501, d 251 gives 250 / 500 = 0.5. Beyond maxDistance the result
            // is negative and clamps to 0. An empty or inverted span gives full gain, not a
            // division by zero.
            gain = maxDistance - minDistance <= 0.0f ? 1.0f : (maxDistance - d) / (maxDistance - minDistance);
            break;
        case 2:
            // The curve's time axis is the fraction of maxDistance, so d 125 of 500 evaluates it
            // at 0.25. Unlike CurveInRange, nothing here holds t inside the key range.
            gain = maxDistance <= 0.0f ? 1.0f : curve.Evaluate(d / maxDistance);
            break;
        default:
            break;
    }
    // A gain that is not a number would poison the whole block: it counts as silence.
    if (!std::isfinite(gain))
        return 0.0f;
    return std::clamp(gain, 0.0f, 1.0f);
}

// Both the main thread (CalculateRolloff) and the mixer thread (MixerGain) come through here.
// Without a manager the scale is 1, which leaves the distance unstretched.
float ManagerRolloffScale()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetMixerRolloffScale() : 1.0f;
}
} // namespace

// ---- Rolloff ----------------------------------------------------------------------------------

float AudioSource::CalculateRolloff(float distance)
{
    return Rolloff(m_RolloffMode, m_MinDistance, m_MaxDistance, ManagerRolloffScale(), m_RolloffCustomCurve, distance);
}

// Until this runs, the mixer goes on using the previously published mode, distances and curve, so
// a change to any of them must be followed by a call.
void AudioSource::PublishRolloff()
{
    // The keys are copied outside the flag; only the swap happens while the mixer is kept out.
    AnimationCurve fresh = m_RolloffCustomCurve;
    // The copy may carry evaluation state from the main thread's curve; the mixer builds its own
    // from the new keys.
    fresh.InvalidateCache();
    while (m_Mixer.busy.test_and_set(std::memory_order_acquire))
    {
    }
    m_Mixer.mode = m_RolloffMode;
    m_Mixer.minDistance = m_MinDistance;
    m_Mixer.maxDistance = m_MaxDistance;
    // After the swap, fresh holds the old keys. They are destroyed on return, on this thread and
    // after the flag is cleared, so the mixer neither frees them nor waits for it.
    std::swap(m_Mixer.curve, fresh);
    m_Mixer.busy.clear(std::memory_order_release);
}

// The flag stays held through the whole evaluation because evaluating writes the curve's cache;
// PublishRolloff could otherwise swap the curve out in the middle. It shares Rolloff with
// CalculateRolloff, so both use the same formulas.
float AudioSource::MixerGain(float distance)
{
    while (m_Mixer.busy.test_and_set(std::memory_order_acquire))
    {
    }
    const float gain = Rolloff(m_Mixer.mode, m_Mixer.minDistance, m_Mixer.maxDistance, ManagerRolloffScale(), m_Mixer.curve, distance);
    m_Mixer.busy.clear(std::memory_order_release);
    return gain;
}

float AudioSource::RolloffCallback(FMOD::Channel channel, float distance)
{
    // The owner is looked up from the channel's user data on each call, so whatever that data
    // points to must outlive its use there.
    AudioSource* owner = GetChannelOwner(channel);
    if (owner == nullptr)
        return 0.0f;
    return owner->MixerGain(distance);
}

// ---- The 3D update ----------------------------------------------------------------------------

void AudioSource::AudioUpdate()
{
    // Whichever of the two hooks runs first with a GameObject present settles the mode, and from
    // then on only the matching hook moves the channels. While the mode is 0, neither does.
    if (m_VelocityUpdateMode == 0 && GetGameObjectPtr() != nullptr)
        m_VelocityUpdateMode = AudioManager::GetAutomaticUpdateMode(GetGameObject());
    if (m_VelocityUpdateMode == 2)
        UpdateChannels();
}

void AudioSource::AudioFixedUpdate()
{
    if (m_VelocityUpdateMode == 0 && GetGameObjectPtr() != nullptr)
        m_VelocityUpdateMode = AudioManager::GetAutomaticUpdateMode(GetGameObject());
    if (m_VelocityUpdateMode == 1)
        UpdateChannels();
}

void AudioSource::UpdateChannels()
{
    // An inactive source also keeps its finished one-shots; they are collected by the first update
    // after it is active again.
    if (!IsActiveAndEnabled())
        return;
    for (size_t i = 0; i < m_OneShots.size();)
    {
        OneShot* oneShot = m_OneShots[i];
        bool playing = false;
        // A one-shot survives only if its channel answers, still plays and could be updated.
        // Otherwise it is freed below and the index stays put, because erase moves the next
        // element into slot i.
        if (oneShot->channel.isPlaying(&playing) == FMOD::kOK && playing && UpdateChannel3D(oneShot->channel))
        {
            ++i;
            continue;
        }
        // The user data is the address of this record, and the rolloff callback follows it, so it
        // is cleared before the record is deleted.
        oneShot->channel.setUserData(nullptr);
        oneShot->channel.stop();
        delete oneShot;
        m_OneShots.erase(m_OneShots.begin() + std::ptrdiff_t(i));
    }
    if (!m_Channel)
        return;
    bool paused = false;
    const int result = m_Channel.getPaused(&paused);
    // The kit no longer knows this handle, so the member is emptied and later updates return
    // early.
    if (result == FMOD::kErrInvalidHandle)
    {
        m_Channel = FMOD::Channel();
        return;
    }
    if (!paused)
        UpdateChannel3D(m_Channel);
}

bool AudioSource::UpdateChannel3D(FMOD::Channel channel)
{
    bool playing = false;
    // Only an empty or invalid channel counts as gone. The early returns of true further down
    // leave the channel where it was, so UpdateChannels doesn't free a one-shot merely because its
    // position is unusable.
    if (!channel || channel.isPlaying(&playing) == FMOD::kErrInvalidHandle)
        return false;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return true;
    const Vector3f p = transform->GetPosition();
    // A position that is not finite reaches no channel, and is not kept as the last one.
    if (!IsFiniteSourceVector(p))
        return true;
    Vector3f velocity(0.0f, 0.0f, 0.0f);
    if (Component* body = gameObject->FindComponentDerivedFrom(ClassID(Rigidbody)))
        velocity = static_cast<Rigidbody*>(body)->GetVelocity();
    else
        velocity = (p - m_LastPosition) * GetTimeManager().GetInvDeltaTime();
    // A bad velocity is replaced by rest, so the valid position still reaches the channel.
    if (!IsFiniteSourceVector(velocity))
        velocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f forward = transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
    const float length = Magnitude(forward);
    // A direction too short to normalise, as from a zero scale, falls back to the world's +Z axis.
    forward = length > 0.00001f && std::isfinite(length) ? forward / length : Vector3f(0.0f, 0.0f, 1.0f);
    const FMOD::Vector orientation{forward.x, forward.y, forward.z};
    channel.set3DConeOrientation(&orientation);
    const FMOD::Vector position{p.x, p.y, p.z}, kitVelocity{velocity.x, velocity.y, velocity.z};
    channel.set3DAttributes(&position, &kitVelocity);

    AudioManager* manager = GetAudioManagerPtr();
    AudioListener* listener = manager != nullptr ? manager->GetActiveListener() : nullptr;
    if (listener != nullptr)
    {
        const float d = Magnitude(p - listener->GetLastPosition());
        // The curves below share this axis: 0 at the listener, 1 at maxDistance, and more beyond
        // it, which CurveInRange holds at the last key.
        const float r = m_MaxDistance > 0.0f ? d / m_MaxDistance : 0.0f;
        if (std::isfinite(r))
        {
            const float panLevel = CurveInRange(m_PanLevelCustomCurve, r);
            if (std::isfinite(panLevel))
                channel.set3DPanLevel(panLevel);
            if (ResolveClip() != nullptr)
            {
                // The curve stores a fraction of a full circle: 0.25 becomes 90 degrees.
                const float spread = CurveInRange(m_SpreadCustomCurve, r) * 360.0f;
                if (std::isfinite(spread))
                    channel.set3DSpread(spread);
            }
            // The low-pass filter beside the source closes with distance: 22000 Hz at level 0,
            // 10 Hz at level 1.
            AudioLowPassFilter* lowPass = FindAudioLowPassFilter(*gameObject);
            // With one key or none, the level doesn't vary with distance and the filter's cutoff
            // is left as it was set. With more, level 0.5 gives 22000 - 10995 = 11005 Hz.
            if (lowPass != nullptr && lowPass->GetLowpassLevelCustomCurve().GetKeyCount() > 1)
            {
                const float level = CurveInRange(lowPass->GetLowpassLevelCustomCurve(), r);
                if (std::isfinite(level))
                    lowPass->SetCutoffFrequency(22000.0f - 21990.0f * level);
                lowPass->AudioUpdate();
            }
        }
    }
    m_LastPosition = p;
    return true;
}

// ---- Filters ----------------------------------------------------------------------------------

bool AudioSource::GetFilterDSPs(bool create, std::vector<FMOD::DSP*>& out)
{
    GameObject* gameObject = GetGameObjectPtr();
    // Results are appended and out is not cleared, so the return value also counts entries the
    // caller left in it.
    if (gameObject == nullptr)
        return !out.empty();
    const AudioManager::ScriptHooks& hooks = AudioManager::GetScriptHooks();
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component* component = gameObject->GetComponentPtrAtIndex(i);
        if (component == nullptr)
            continue;
        FMOD::DSP* dsp = nullptr;
        // The create flag doesn't reach built-in filters, whose DSPs are made on demand either
        // way; it is passed on to the script hook only.
        if (BuiltinAudioFilter* filter = AsBuiltinAudioFilter(component))
            dsp = filter->GetOrCreateDSP();
        else if (component->GetClassID() == ClassID(MonoBehaviour) && hooks.scriptFilterDSP != nullptr)
            dsp = hooks.scriptFilterDSP(*component, create);
        if (dsp != nullptr)
            out.push_back(dsp);
    }
    return !out.empty();
}

void AudioSource::ApplyFilters()
{
    if (m_WetGroup == nullptr)
        return;
    std::vector<FMOD::DSP*> dsps;
    GetFilterDSPs(true, dsps);
    for (FMOD::DSP* dsp : dsps)
    {
        // This DSP is the source's sound itself, so it must not also be inserted as an effect on
        // the group.
        if (dsp == m_PlayedDSP)
            continue;
        // Each DSP is taken out of its present place before being added, so the function can run
        // again after the filters change. A failed removal is logged and the add is still tried.
        const int removed = dsp->remove();
        if (removed != FMOD::kOK)
            ErrorString(std::string("FMOD failed to remove a filter from the DSP network: ") + FMOD::FMOD_ErrorString(removed));
        const int added = m_WetGroup->addDSP(dsp);
        if (added != FMOD::kOK)
            ErrorString(std::string("FMOD failed to add a filter to an audio source: ") + FMOD::FMOD_ErrorString(added));
    }
}
