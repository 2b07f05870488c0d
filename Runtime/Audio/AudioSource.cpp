// AudioSource: settings, stored form and playback. The per-frame 3D update, the rolloff and the
// filter chain are in AudioSource_3D.cpp.
#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Animation/AnimationCurveTransfer.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/BuiltinAudioFilter.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t kPlayOnAwakeMetaFlags = 2048;

void LogKitFailure(int result, const char* what)
{
    if (result != FMOD::kOK)
        ErrorString(std::string(what) + FMOD::FMOD_ErrorString(result));
}

void SourceDidAddComponentMessage(Object* receiver, int, MessageData&)
{
    static_cast<AudioSource*>(receiver)->ApplyFilters();
}

// A curve's default keys when it has none; a single key's value held in [0, 1].
void EnsureCurve(AnimationCurve& curve, std::initializer_list<Keyframe> keys)
{
    if (curve.GetKeyCount() == 0)
    {
        for (const Keyframe& key : keys)
            curve.AddKey(key);
        curve.InvalidateCache();
    }
    else if (curve.GetKeyCount() == 1)
    {
        curve.GetKeysForEditing()[0].value = std::clamp(curve.GetKey(0).value, 0.0f, 1.0f);
        curve.InvalidateCache();
    }
}
} // namespace

void AudioBehaviour::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(Behaviour)) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Behaviour), "AudioBehaviour", sizeof(AudioBehaviour), &ProduceNothing, true);
}

AudioSource::AudioSource(MemLabelId label, ObjectCreationMode mode) : AudioBehaviour(label, mode)
{
    m_PanLevelCustomCurve.AddKey(Keyframe(0.0f, 1.0f));
    m_SpreadCustomCurve.AddKey(Keyframe(0.0f, 0.0f));
    PublishRolloff();
}

AudioSource::~AudioSource()
{
    // A channel must never outlive the source its user data names: the rolloff callback reads it.
    m_Channel.setUserData(nullptr);
    m_Channel.stop();
    FreeOneShots();
    // Nor may a script filter keep this source as the one that plays it.
    if (m_PlayedDSP != nullptr && AudioManager::GetScriptHooks().setFilterPlayingSource != nullptr)
        AudioManager::GetScriptHooks().setFilterPlayingSource(m_PlayedDSP, nullptr);
    m_PlayedDSP = nullptr;
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioSource(this);
    m_Node.RemoveFromList();
    m_ScheduledNode.RemoveFromList();
}

void AudioSource::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(AudioBehaviour)) == nullptr)
        AudioBehaviour::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(AudioBehaviour), "AudioSource", sizeof(AudioSource), &ProduceObject<AudioSource>, false);
}

void AudioSource::InitializeClass()
{
    RegisterMessageCallback(kClassID, kOnDidAddComponent, &SourceDidAddComponentMessage, ClassID(Component));
}

template<class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    AudioBehaviour::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", kPlayOnAwakeMetaFlags);
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan, "Pan2D");
    transfer.TransferWithTypeString(m_RolloffMode, "rolloffMode", "SInt32");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
}

IMPLEMENT_OBJECT_SERIALIZE(AudioSource)

// ---- Life -----------------------------------------------------------------------------------

void AudioSource::Reset()
{
    AudioBehaviour::Reset();
    m_Volume = 1.0f;
    m_Pitch = 1.0f;
    m_Priority = 128;
    m_Loop = false;
    m_Pan = 0.0f;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_ConeInsideAngle = 360.0f;
    m_ConeOutsideAngle = 360.0f;
    m_ConeOutsideVolume = 1.0f;
    m_Mute = false;
    m_RolloffMode = 0;
    m_BypassEffects = false;
    m_PlayOnAwake = true;
    m_RolloffCustomCurve.Assign(nullptr, nullptr);
    m_PanLevelCustomCurve.Assign(nullptr, nullptr);
    m_SpreadCustomCurve.Assign(nullptr, nullptr);
    CheckConsistency();
}

void AudioSource::CheckConsistency()
{
    AudioBehaviour::CheckConsistency();
    // Loaded values that are not numbers count as the defaults.
    auto finiteOr = [](float& value, float fallback) {
        if (!std::isfinite(value))
            value = fallback;
    };
    finiteOr(m_Volume, 1.0f);
    finiteOr(m_Pitch, 1.0f);
    finiteOr(m_DopplerLevel, 1.0f);
    finiteOr(m_MinDistance, 1.0f);
    finiteOr(m_MaxDistance, 500.0f);
    finiteOr(m_Pan, 0.0f);
    m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
    m_Priority = std::clamp(m_Priority, 0, 255);
    m_Pitch = std::clamp(m_Pitch, -3.0f, 3.0f);
    m_DopplerLevel = std::clamp(m_DopplerLevel, 0.0f, 5.0f);
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance + 0.000001f);
    EnsureCurve(m_RolloffCustomCurve, {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.0f)});
    EnsureCurve(m_PanLevelCustomCurve, {Keyframe(0.0f, 1.0f)});
    EnsureCurve(m_SpreadCustomCurve, {Keyframe(0.0f, 0.0f)});
    PublishRolloff();
}

void AudioSource::AfterLoad(AfterLoadMode mode)
{
    GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActive();
    if (active)
        SetupGroups();
    ApplyParameters();
    PublishRolloff();
    if (active && (mode & 0xD) != 0)
        if (Transform* transform = gameObject->QueryComponent<Transform>())
            m_LastPosition = transform->GetPosition();
    AudioBehaviour::AfterLoad(mode);
}

void AudioSource::Deactivate(DeactivateOperation operation)
{
    AudioBehaviour::Deactivate(operation);
    if (m_DryGroup != nullptr)
        LogKitFailure(m_DryGroup->release(), "FMOD failed to release the dry group of an audio source: ");
    if (m_WetGroup != nullptr)
        LogKitFailure(m_WetGroup->release(), "FMOD failed to release the wet group of an audio source: ");
    m_DryGroup = m_WetGroup = nullptr;
}

void AudioSource::AddToManager()
{
    if (m_PlayOnAwake && IsWorldRunning() && !IsPlaying() && IsActiveAndEnabled())
        Play(0);
}

void AudioSource::RemoveFromManager()
{
    Stop();
}

void AudioSource::Cleanup()
{
    Stop();
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        const AudioManager::ScriptHooks& hooks = AudioManager::GetScriptHooks();
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Component* component = gameObject->GetComponentPtrAtIndex(i);
            if (component == nullptr)
                continue;
            if (BuiltinAudioFilter* filter = AsBuiltinAudioFilter(component))
                filter->ReleaseDSP();
            else if (component->GetClassID() == ClassID(MonoBehaviour) && hooks.cleanupScriptFilter != nullptr)
                hooks.cleanupScriptFilter(*component);
        }
    }
    if (m_DryGroup != nullptr)
        m_DryGroup->release();
    if (m_WetGroup != nullptr)
        m_WetGroup->release();
    m_DryGroup = m_WetGroup = nullptr;
}

bool AudioSource::IsActiveAndEnabled()
{
    GameObject* gameObject = GetGameObjectPtr();
    return GetEnabled() && gameObject != nullptr && gameObject->IsActive();
}

AudioClip* AudioSource::ResolveClip() const
{
    return m_AudioClip.IsNull() ? nullptr : static_cast<AudioClip*>(m_AudioClip);
}

// ---- Groups and parameters --------------------------------------------------------------------

void AudioSource::SetupGroups()
{
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    if (system == nullptr)
        return;
    if (m_DryGroup == nullptr)
        LogKitFailure(system->createChannelGroup("Dry Group", &m_DryGroup), "FMOD failed to create the dry group of an audio source: ");
    if (m_WetGroup == nullptr)
        LogKitFailure(system->createChannelGroup("Wet Group", &m_WetGroup), "FMOD failed to create the wet group of an audio source: ");
    if (m_DryGroup == nullptr || m_WetGroup == nullptr)
        return;
    FMOD::ChannelGroup* target = m_IgnoreListenerVolume ? manager->GetChannelsIgnoreMix() : manager->GetChannelsMainMix();
    if (target == nullptr)
        return;
    FMOD::ChannelGroup* parent = nullptr;
    m_DryGroup->getParentGroup(&parent);
    if (parent != target)
    {
        LogKitFailure(target->addGroup(m_DryGroup), "FMOD failed to place the dry group of an audio source: ");
        LogKitFailure(target->addGroup(m_WetGroup), "FMOD failed to place the wet group of an audio source: ");
    }
}

void AudioSource::SetChannelGroup(FMOD::Channel channel)
{
    FMOD::ChannelGroup* wanted = m_BypassEffects ? m_DryGroup : m_WetGroup;
    FMOD::ChannelGroup* current = nullptr;
    if (wanted != nullptr && channel.getChannelGroup(&current) == FMOD::kOK && current != wanted)
        LogKitFailure(channel.setChannelGroup(wanted), "FMOD failed to set the channel group of an audio source: ");
}

template<class F>
void AudioSource::ForEachChannel(F&& apply, bool mainChannel)
{
    if (mainChannel && m_Channel)
        apply(m_Channel, static_cast<OneShot*>(nullptr));
    for (OneShot* oneShot : m_OneShots)
        apply(oneShot->channel, oneShot);
}

void AudioSource::ApplyParameters()
{
    SetConeOutsideAngle(m_ConeOutsideAngle);
    SetConeInsideAngle(m_ConeInsideAngle);
    SetConeOutsideVolume(m_ConeOutsideVolume);
    SetBypassEffects(m_BypassEffects);
    SetDopplerLevel(m_DopplerLevel);
    SetPitch(m_Pitch);
    SetPriority(m_Priority);
    SetMinDistance(m_MinDistance);
    SetMaxDistance(m_MaxDistance);
    SetPan(m_Pan);
    SetVolume(m_Volume);
    SetLoop(m_Loop);
    SetMute(m_Mute);
    AudioClip* clip = ResolveClip();
    if (clip != nullptr && m_Channel)
        m_Channel.setMode(clip->Is3D() ? FMOD::kMode3D : FMOD::kMode2D);
}

// ---- Setters ----------------------------------------------------------------------------------

void AudioSource::SetVolume(float volume)
{
    if (!std::isfinite(volume))
        return;
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
    ForEachChannel([this](FMOD::Channel channel, OneShot* oneShot) {
        channel.setVolume(oneShot != nullptr ? m_Volume * oneShot->volumeScale : m_Volume);
    });
}

void AudioSource::SetPitch(float pitch)
{
    if (!std::isfinite(pitch))
        return;
    AudioClip* clip = ResolveClip();
    if (clip != nullptr && clip->GetMovie() != nullptr)
        pitch = std::clamp(pitch, 0.0f, 3.0f);
    m_Pitch = pitch;
    ForEachChannel([this, clip](FMOD::Channel channel, OneShot* oneShot) {
        AudioClip* of = oneShot != nullptr ? static_cast<AudioClip*>(oneShot->clip) : clip;
        if (of != nullptr)
            channel.setFrequency(m_Pitch * float(of->GetFrequency()));
    });
}

void AudioSource::SetPriority(int priority)
{
    m_Priority = std::clamp(priority, 0, 255);
    ForEachChannel([this](FMOD::Channel channel, OneShot*) { channel.setPriority(m_Priority); });
}

void AudioSource::SetPan(float pan)
{
    if (!std::isfinite(pan))
        return;
    m_Pan = std::clamp(pan, -1.0f, 1.0f);
    ForEachChannel([this](FMOD::Channel channel, OneShot*) { channel.setPan(m_Pan); });
}

void AudioSource::SetDopplerLevel(float level)
{
    if (!std::isfinite(level))
        return;
    m_DopplerLevel = std::clamp(level, 0.0f, 5.0f);
    ForEachChannel([this](FMOD::Channel channel, OneShot*) { channel.set3DDopplerLevel(m_DopplerLevel); });
}

void AudioSource::SetMinDistance(float distance)
{
    if (!std::isfinite(distance))
        return;
    m_MinDistance = std::max(distance, 0.0f);
    ForEachChannel([this](FMOD::Channel channel, OneShot*) { channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
    PublishRolloff();
}

void AudioSource::SetMaxDistance(float distance)
{
    if (!std::isfinite(distance))
        return;
    m_MaxDistance = std::max(distance, m_MinDistance);
    ForEachChannel([this](FMOD::Channel channel, OneShot*) { channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
    PublishRolloff();
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    ForEachChannel([this](FMOD::Channel channel, OneShot* oneShot) {
        channel.setMode(oneShot == nullptr && m_Loop ? FMOD::kModeLoopNormal : FMOD::kModeLoopOff);
    });
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    ForEachChannel([this](FMOD::Channel channel, OneShot*) { channel.setMute(m_Mute); });
}

void AudioSource::SetBypassEffects(bool bypass)
{
    m_BypassEffects = bypass;
    ForEachChannel([this](FMOD::Channel channel, OneShot*) { SetChannelGroup(channel); });
}

void AudioSource::SetConeInsideAngle(float angle)
{
    if (!std::isfinite(angle))
        return;
    m_ConeInsideAngle = angle;
    ForEachChannel([this](FMOD::Channel channel, OneShot*) { channel.set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume); });
}

void AudioSource::SetConeOutsideAngle(float angle)
{
    if (!std::isfinite(angle))
        return;
    m_ConeOutsideAngle = angle;
    ForEachChannel([this](FMOD::Channel channel, OneShot*) { channel.set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume); });
}

void AudioSource::SetConeOutsideVolume(float volume)
{
    if (!std::isfinite(volume))
        return;
    m_ConeOutsideVolume = std::clamp(volume, 0.0f, 1.0f);
    ForEachChannel([this](FMOD::Channel channel, OneShot*) { channel.set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume); });
}

void AudioSource::SetRolloffMode(int mode)
{
    m_RolloffMode = mode;
    PublishRolloff();
}

void AudioSource::SetIgnoreListenerVolume(bool ignore)
{
    m_IgnoreListenerVolume = ignore;
    if (m_DryGroup != nullptr)
        SetupGroups();
}

void AudioSource::SetAudioClip(AudioClip* clip)
{
    m_AudioClip = clip;
}

void AudioSource::SetRolloffCustomCurve(const AnimationCurve& curve)
{
    m_RolloffCustomCurve = curve;
    m_RolloffCustomCurve.InvalidateCache();
    PublishRolloff();
}

// ---- Playback ---------------------------------------------------------------------------------

void AudioSource::Play(uint64_t delay)
{
    if (!IsActiveAndEnabled())
    {
        WarningStringObject("Can not play a disabled audio source", GetInstanceID());
        return;
    }
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetFMODSystem() == nullptr)
        return;
    SetupGroups();
    AudioClip* clip = ResolveClip();
    if (clip != nullptr && !clip->ReadyToPlay())
        return;
    if (m_Channel)
    {
        bool paused = false;
        if (m_Channel.getPaused(&paused) == FMOD::kOK && paused)
        {
            ApplyParameters();
            m_Channel.setPaused(false);
            m_Paused = false;
            manager->AddAudioSource(this);
            return;
        }
    }
    if (m_Channel)
        Stop();

    if (clip != nullptr)
        m_Channel = clip->CreateChannel();
    else
    {
        std::vector<FMOD::DSP*> dsps;
        if (!GetFilterDSPs(true, dsps))
            return;
        const AudioManager::ScriptHooks& hooks = AudioManager::GetScriptHooks();
        if (hooks.setFilterPlayingSource != nullptr && hooks.setFilterPlayingSource(dsps.front(), this))
        {
            m_PlayedDSP = dsps.front();
            LogKitFailure(m_PlayedDSP->remove(), "FMOD failed to remove a script filter from the DSP network: ");
            FMOD::Channel channel;
            const int result = manager->GetFMODSystem()->playDSP(m_PlayedDSP, true, &channel);
            LogKitFailure(result, "FMOD failed to play a script filter: ");
            if (result == FMOD::kOK)
            {
                m_Channel = channel;
                LogKitFailure(m_Channel.setMode(FMOD::kMode3D), "FMOD failed to set the mode of a script filter's channel: ");
            }
        }
        else
        {
            GameObject* gameObject = GetGameObjectPtr();
            WarningStringObject(FormatString("Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (%s).",
                                             gameObject != nullptr ? gameObject->GetName() : ""),
                                GetInstanceID());
            return;
        }
    }
    if (!m_Channel)
        return;
    ApplyFilters();
    m_Channel.setUserData(this);
    SetChannelGroup(m_Channel);
    ApplyParameters();
    UpdateChannel3D(m_Channel);
    m_Channel.setPosition(unsigned(m_StartPosition), FMOD::kTimeUnitPCM);
    manager->ScheduleSource(this, delay);
    m_Paused = false;
}

void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    if (!IsActiveAndEnabled())
    {
        WarningStringObject("Can not play a disabled audio source", GetInstanceID());
        return;
    }
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetFMODSystem() == nullptr)
        return;
    SetupGroups();
    OneShot* oneShot = new OneShot();
    oneShot->channel = clip.CreateChannel();
    oneShot->clip = &clip;
    oneShot->volumeScale = std::isfinite(volumeScale) ? volumeScale : 1.0f;
    oneShot->source = this;
    if (!oneShot->channel)
    {
        delete oneShot;
        return;
    }
    ApplyFilters();
    oneShot->channel.setUserData(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(oneShot) | 1u));
    Vector3f p(0.0f, 0.0f, 0.0f);
    if (Transform* transform = GetGameObject().QueryComponent<Transform>())
        p = transform->GetPosition();
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
    {
        const FMOD::Vector position{p.x, p.y, p.z}, velocity;
        oneShot->channel.set3DAttributes(&position, &velocity);
    }
    m_OneShots.push_back(oneShot);
    ApplyParameters();
    oneShot->channel.setPaused(false);
    manager->AddAudioSource(this);
}

void AudioSource::FreeOneShots()
{
    for (OneShot* oneShot : m_OneShots)
    {
        oneShot->channel.setUserData(nullptr);
        oneShot->channel.stop();
        delete oneShot;
    }
    m_OneShots.clear();
}

void AudioSource::Stop()
{
    if (m_Channel)
    {
        m_Channel.setUserData(nullptr);
        m_Channel.stop();
    }
    m_Channel = FMOD::Channel();
    FreeOneShots();
    if (m_PlayedDSP != nullptr)
    {
        FMOD::DSP* dsp = m_PlayedDSP;
        m_PlayedDSP = nullptr;
        dsp->remove();
        const AudioManager::ScriptHooks& hooks = AudioManager::GetScriptHooks();
        if (hooks.setFilterPlayingSource != nullptr)
            hooks.setFilterPlayingSource(dsp, nullptr);
    }
    std::vector<FMOD::DSP*> dsps;
    GetFilterDSPs(false, dsps);
    for (FMOD::DSP* dsp : dsps)
        LogKitFailure(dsp->remove(), "FMOD failed to remove a filter from the DSP network: ");
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioSource(this);
}

void AudioSource::ForgetPlayedDSP(FMOD::DSP* dsp)
{
    if (dsp != nullptr && dsp == m_PlayedDSP)
        Stop();
}

void AudioSource::Pause()
{
    m_Paused = true;
    if (m_Channel)
        m_Channel.setPaused(true);
}

bool AudioSource::IsPlaying()
{
    if (!m_Channel)
        return false;
    bool paused = false;
    if (m_Channel.getPaused(&paused) != FMOD::kOK)
        return false;
    if (!m_Paused)
        return true;
    bool playing = false;
    return m_Channel.isPlaying(&playing) == FMOD::kOK && playing && !paused;
}

void AudioSource::SetOneShotsPaused(bool paused)
{
    for (OneShot* oneShot : m_OneShots)
        oneShot->channel.setPaused(paused);
}

AudioSource* AudioSource::GetChannelOwner(FMOD::Channel channel)
{
    void* data = nullptr;
    if (channel.getUserData(&data) != FMOD::kOK || data == nullptr)
        return nullptr;
    const uintptr_t bits = reinterpret_cast<uintptr_t>(data);
    if (bits & 1u)
        return reinterpret_cast<OneShot*>(bits & ~uintptr_t(1))->source;
    return static_cast<AudioSource*>(data);
}
