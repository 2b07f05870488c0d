/*
 * Brings up the FMOD system, drives it and shuts it down, and keeps the lists that decide which
 * sources, listeners and reverb zones are called. AfterLoad builds the system through InitFMOD, or
 * rebuilds it through ReloadFMODSounds when the speaker mode changed, then applies the volume and
 * 3D settings. Update and FixedUpdate walk copies of the lists and call the audio hooks of their
 * owners. Sound creation and playback return null when the kit fails and leave the reason in the
 * last error fields. The output options are process-wide and read by InitFMOD, so they must be set
 * before it.
 */
#include "Runtime/Audio/AudioManager.h"

#include "Platform/FMOD/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/AudioWebStream.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
constexpr uint32_t kVolumeMetaFlags = 2048;
constexpr int kKitChannels = 100;
constexpr unsigned kStreamBufferBytes = 64000;
constexpr unsigned kScriptPCMFloats = 4096;

// Process-wide output choice (SetOutputOptions).
std::string s_WavPath;
bool s_ManualClock = false;
AudioManager::ScriptHooks s_ScriptHooks;

AudioSource* SourceOf(ListElement& element)
{
    return static_cast<AudioListNode<AudioSource>&>(element).owner;
}

AudioListener* ListenerOf(ListElement& element)
{
    return static_cast<AudioListNode<AudioListener>&>(element).owner;
}

// The owners of a list, taken before any is called (a hook may leave or join lists).
template<class T, class Of>
std::vector<T*> Owners(List<ListElement>& list, Of of)
{
    // The copy holds plain pointers and owns nothing. An object that an earlier hook takes off the
    // list is still called in this pass.
    std::vector<T*> owners;
    for (ListElement& element : list)
        owners.push_back(of(element));
    return owners;
}

int CountOf(const List<ListElement>& list)
{
    int count = 0;
    for (auto it = const_cast<List<ListElement>&>(list).begin(); it != const_cast<List<ListElement>&>(list).end(); ++it)
        ++count;
    return count;
}

bool Contains(const List<ListElement>& list, const ListElement* element)
{
    for (auto it = const_cast<List<ListElement>&>(list).begin(); it != const_cast<List<ListElement>&>(list).end(); ++it)
        if (it.element() == element)
            return true;
    return false;
}

float AudioRolloffCallback(FMOD::Channel channel, float distance)
{
    return AudioSource::RolloffCallback(channel, distance);
}
} // namespace

void AudioManager::SetScriptHooks(const ScriptHooks& hooks) { s_ScriptHooks = hooks; }
const AudioManager::ScriptHooks& AudioManager::GetScriptHooks() { return s_ScriptHooks; }

AudioManager::AudioManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

AudioManager::~AudioManager()
{
    // The objects and groups are let go while the system still exists; only then is the handle
    // itself released, which CloseFMOD leaves alone.
    CloseFMOD();
    m_Sources.clear();
    m_PausedSources.clear();
    m_ScheduledSources.clear();
    m_Listeners.clear();
    m_ReverbZones.clear();
    if (m_System != nullptr)
        m_System->release();
    m_System = nullptr;
}

void AudioManager::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(GlobalGameManager)) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(GlobalGameManager), "AudioManager", sizeof(AudioManager), &ProduceObject<AudioManager>, false);
}

template<class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume", kVolumeMetaFlags);
    transfer.Transfer(m_Rolloffscale, "Rolloff Scale");
    transfer.Transfer(m_SpeedOfSound, "m_SpeedOfSound");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.TransferWithTypeString(m_SpeakerMode, "Default Speaker Mode", "SInt32");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
}

IMPLEMENT_OBJECT_SERIALIZE(AudioManager)

void AudioManager::SetOutputOptions(const char* wavPath, bool manualClock)
{
    s_WavPath = wavPath != nullptr ? wavPath : "";
    s_ManualClock = manualClock;
}

// Success leaves an earlier error in place, so the last error tells what failed last, not whether
// the latest call worked.
bool AudioManager::ValidateFMODResult(int result, const char* message)
{
    if (result == FMOD::kOK)
        return true;
    m_LastErrorString = FMOD::FMOD_ErrorString(result);
    m_LastFMODErrorResult = result;
    ErrorString(std::string(message) + m_LastErrorString);
    return false;
}

// Each step returns at its first failure without undoing the ones before it, so m_System can be
// set although the set-up failed. Speaker mode and DSP buffer size come before init because FMOD
// takes them only on a system that is not yet initialised. A m_DSPBufferSize of 0 leaves the kit's
// own size.
bool AudioManager::InitFMOD()
{
    // 1.
    FMOD::Debug_SetLevel(0);
    // 2.
    if (m_System == nullptr && !ValidateFMODResult(FMOD::System_Create(&m_System), "FMOD failed to initialize ... "))
        return false;
    // Our outputs: a WAV file, and the manual clock, when the player asked for them.
    if (!s_WavPath.empty())
    {
        m_System->setOutput(FMOD::kOutputWavWriter);
        m_System->setOutputFile(s_WavPath.c_str());
    }
    m_System->setManualClock(s_ManualClock);
    // 3.
    int drivers = 0;
    if (!ValidateFMODResult(m_System->getNumDrivers(&drivers), "FMOD failed to get number of drivers ... "))
        return false;
    // With no audio driver the kit runs on its silent output, so the set-up goes on instead of
    // failing.
    if (drivers == 0 && !ValidateFMODResult(m_System->setOutput(FMOD::kOutputNoSound), "FMOD failed to initialize nosound device ... "))
        return false;
    // 4.
    int driver = 0;
    if (!ValidateFMODResult(m_System->getDriver(&driver), "FMOD failed to get driver capabilities ... ") ||
        !ValidateFMODResult(m_System->getDriverCaps(driver, &m_DriverCaps, nullptr, nullptr, &m_DriverSpeakerMode), "FMOD failed to get driver capabilities ... "))
        return false;
    // 5.
    int speakerMode = m_SpeakerMode;
    // Asks for no more than the driver offers: stored mode 5 on a driver of mode 2 gives 2, and
    // stored 2 on a driver of mode 5 stays 2. Only the local copy changes, so the setting itself
    // survives.
    if (m_DriverSpeakerMode < speakerMode && speakerMode != FMOD::kSpeakerModeSystem)
        speakerMode = m_DriverSpeakerMode;
    if (m_System->setSpeakerMode(speakerMode) != FMOD::kOK)
    {
        ErrorString("FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo.");
        if (!ValidateFMODResult(m_System->setSpeakerMode(FMOD::kSpeakerModeStereo), "FMOD failed to set speaker mode ... "))
            return false;
    }
    // 6. Silencing the device's other audio is the output's exclusive use.
    bool silenceOthers = false;
    // Without player settings the flag stays false. It reaches the output as the extra driver data
    // of init.
    if (const PlayerSettings* settings = static_cast<const PlayerSettings*>(FindGameManager(kPlayerSettingsSlot)))
        silenceOthers = settings->GetOverrideIPodMusic();
    // 7.
    if (m_DSPBufferSize != 0 && !ValidateFMODResult(m_System->setDSPBufferSize(unsigned(m_DSPBufferSize), 4), "FMOD failed to set DSP Buffer size ... "))
        return false;
    // 8.
    if (!ValidateFMODResult(m_System->init(kKitChannels, 0, &silenceOthers), "FMOD failed to initialize ... "))
        return false;
    // 9.
    if (!ValidateFMODResult(m_System->setStreamBufferSize(kStreamBufferBytes, FMOD::kTimeUnitPCMBytes), "FMOD failed to initialize ... "))
        return false;
    // 10.
    if (!ValidateFMODResult(m_System->setCallback(&AudioManager::DeviceListChangedCallback), "FMOD failed to setup system callbacks ... "))
        return false;
    if (!ValidateFMODResult(m_System->set3DRolloffCallback(&AudioRolloffCallback), "FMOD failed to setup channel callbacks ... "))
        return false;
    // 11.
    const char* groups = "FMOD failed to setup channel groups ... ";
    // The chain stops at the first failing call. Main mix and ignore mix both hang under the
    // master, but AfterLoad sets the volume on the main mix alone, so what plays in the ignore mix
    // is not scaled by it.
    if (!ValidateFMODResult(m_System->createChannelGroup("MainMix", &m_ChannelGroupMainMix), groups) ||
        !ValidateFMODResult(m_System->getMasterChannelGroup(&m_ChannelGroupMaster), groups) ||
        !ValidateFMODResult(m_ChannelGroupMaster->addGroup(m_ChannelGroupMainMix), groups) ||
        !ValidateFMODResult(m_System->createChannelGroup("IgnoreMix", &m_ChannelGroupIgnoreMix), groups) ||
        !ValidateFMODResult(m_ChannelGroupMaster->addGroup(m_ChannelGroupIgnoreMix), groups) ||
        !ValidateFMODResult(m_System->createChannelGroup("Preview", &m_ChannelGroupPreview), groups))
        return false;
    // 12.
    m_ChannelGroupIgnoreMix->setVolume(1.0f);
    // Keeps the stored mode, not the one the driver was given. With 5 stored and 2 in use,
    // AfterLoad compares 5 with 5; keeping 2 here would make each AfterLoad rebuild the whole
    // system.
    m_ActiveSpeakerMode = m_SpeakerMode;
    // 13.
    unsigned bufferLength = 0;
    int outputChannels = 0, maxInputChannels = 0;
    m_System->getDSPBufferSize(&bufferLength, nullptr);
    m_System->getSoftwareFormat(nullptr, nullptr, &outputChannels, &maxInputChannels);
    m_PCMCapacity = kScriptPCMFloats;
    // Room for one mix buffer at the larger channel count: 1024 frames with 2 outputs and up to 6
    // inputs need 1024 * 6 = 6144 floats.
    m_FilterCapacity = bufferLength * unsigned(std::max(outputChannels, maxInputChannels));
    if (s_ScriptHooks.createFloatBuffers != nullptr)
        s_ScriptHooks.createFloatBuffers(m_PCMCapacity, m_FilterCapacity);
    return true;
}

int AudioManager::DeviceListChangedCallback(FMOD::System* system, int type, void*, void*)
{
    if (type != FMOD::kSystemCallbackDeviceListChanged)
        return FMOD::kOK;
    int drivers = 0;
    int result = system->getNumDrivers(&drivers);
    if (result == FMOD::kOK && drivers > 0)
        result = system->setDriver(0);
    if (result != FMOD::kOK)
        ErrorString(FormatString("FMOD failed to initialize default device...(%s)", FMOD::FMOD_ErrorString(result)));
    return result;
}

void AudioManager::AfterLoad(AfterLoadMode mode)
{
    GlobalGameManager::AfterLoad(mode);
    if (m_System == nullptr)
    {
        InitFMOD();
        m_IsPaused = false;
        if (m_System == nullptr)
            return;
    }
    if (m_SpeakerMode != m_ActiveSpeakerMode)
    {
        ReloadFMODSounds();
        if (m_System == nullptr)
            return;
    }
    m_ActiveVolume = m_Volume;
    if (m_ChannelGroupMainMix != nullptr)
        m_ChannelGroupMainMix->setVolume(m_ActiveVolume);
    // The mixer thread reads this copy, not m_Rolloffscale, so both have to be written together.
    // Relaxed order is enough because no other data is published with the value.
    m_MixerRolloffScale.store(m_Rolloffscale, std::memory_order_relaxed);
    m_System->set3DSettings(m_DopplerFactor, 1.0f, m_Rolloffscale);
}

void AudioManager::SetRolloffScale(float scale)
{
    // An infinite or NaN scale is dropped and the old one stays in force.
    if (!std::isfinite(scale))
        return;
    m_Rolloffscale = scale;
    m_MixerRolloffScale.store(scale, std::memory_order_relaxed);
    if (m_System != nullptr)
        m_System->set3DSettings(m_DopplerFactor, 1.0f, m_Rolloffscale);
}

// Users go before what they use: sources, listener filters, zones and script filters, then the
// groups, then the clips' sounds, and the system last. The handle is kept, so InitFMOD can start
// the same system again.
void AudioManager::CloseFMOD()
{
    if (m_System != nullptr)
    {
        dynamic_array<Object*> objects;
        // Searches the loaded objects rather than the manager's lists, so sources that are not
        // playing are cleaned up as well.
        Object::FindAllDerivedObjects(ClassID(AudioSource), &objects, false);
        for (Object* source : objects)
            static_cast<AudioSource*>(source)->Cleanup();
        objects.clear();
        Object::FindAllDerivedObjects(ClassID(AudioListener), &objects, false);
        for (Object* listener : objects)
            static_cast<AudioListener*>(listener)->ReleaseFilters();
        objects.clear();
        Object::FindAllDerivedObjects(ClassID(AudioReverbZone), &objects, false);
        for (Object* zone : objects)
            static_cast<AudioReverbZone*>(zone)->Cleanup();
        // Script filters release their DSPs.
        if (s_ScriptHooks.cleanupFilters != nullptr)
            s_ScriptHooks.cleanupFilters();
        // Holds the addresses of the members so the loop can null each one; the group getters then
        // return null until InitFMOD makes new groups. The master comes last, after the groups
        // under it.
        FMOD::ChannelGroup** groups[] = {&m_ChannelGroupPreview, &m_ChannelGroupMainMix, &m_ChannelGroupIgnoreMix, &m_ChannelGroupMaster};
        for (FMOD::ChannelGroup** group : groups)
        {
            if (*group != nullptr)
                (*group)->release();
            *group = nullptr;
        }
        // Closing releases every sound: no clip may keep one.
        dynamic_array<Object*> clips;
        Object::FindAllDerivedObjects(ClassID(AudioClip), &clips, false);
        for (Object* clip : clips)
            static_cast<AudioClip*>(clip)->UnloadSound();
        m_System->close();
    }
    if (s_ScriptHooks.destroyFloatBuffers != nullptr)
        s_ScriptHooks.destroyFloatBuffers();
    m_PCMCapacity = 0;
    m_FilterCapacity = 0;
}

// The steps build on each other: the new system comes before the clips reload, clips before
// sources, and script filters before ApplyFilters looks for their DSPs.
void AudioManager::ReloadFMODSounds()
{
    CloseFMOD();
    InitFMOD();
    dynamic_array<Object*> clips;
    Object::FindAllDerivedObjects(ClassID(AudioClip), &clips, false);
    for (Object* clip : clips)
        static_cast<AudioClip*>(clip)->ReloadFromDisk();
    if (m_System == nullptr)
        return;
    if (s_ScriptHooks.reloadFilters != nullptr)
        s_ScriptHooks.reloadFilters();
    dynamic_array<Object*> sources;
    Object::FindAllDerivedObjects(ClassID(AudioSource), &sources, false);
    for (Object* source : sources)
        static_cast<AudioSource*>(source)->AfterLoad(kAfterLoadFromCode);
    for (AudioListener* listener : Owners<AudioListener>(m_Listeners, &ListenerOf))
        listener->ApplyFilters();
    for (AudioReverbZone* zone : Owners<AudioReverbZone>(m_ReverbZones, [](ListElement& e) { return AudioReverbZone::FromListNode(e); }))
        zone->Init();
}

// ---- Sources, listeners, zones --------------------------------------------------------------------

void AudioManager::AddAudioSource(AudioSource* source)
{
    // The playing and the paused list share this one node, so adding a source here takes it out of
    // the paused list, and it cannot be in both.
    m_Sources.push_back(source->PlayingNode());
}

void AudioManager::RemoveAudioSource(AudioSource* source)
{
    source->PlayingNode().RemoveFromList();
    source->ScheduledNode().RemoveFromList();
}

void AudioManager::ScheduleSource(AudioSource* source, uint64_t delay)
{
    // Until its start it is no playing source (the manager's pause passes it by).
    source->PlayingNode().RemoveFromList();
    // The delay is relative; it becomes a clock time only when ProcessScheduledSources reads the
    // DSP clock. Scheduling again replaces the delay.
    source->SetScheduledDelay(delay);
    m_ScheduledSources.push_back(source->ScheduledNode());
}

void AudioManager::ProcessScheduledSources()
{
    unsigned high = 0, low = 0;
    m_System->getDSPClock(&high, &low);
    // The clock is read once for the batch, so sources with equal delays get the same start
    // sample. Its halves join to 64 bits: high 1 and low 5 give 4294967301.
    const uint64_t clock = (uint64_t(high) << 32) | low;
    for (AudioSource* source : Owners<AudioSource>(m_ScheduledSources, [](ListElement& e) { return static_cast<AudioListNode<AudioSource>&>(e).owner; }))
    {
        FMOD::Channel channel = source->GetChannel();
        const uint64_t delay = source->GetScheduledDelay();
        if (delay != 0)
        {
            // The sum is done in 64 bits so that a carry reaches the high half: clock 4294967290
            // plus delay 10 is 4294967300, handed over as high 1 and low 4.
            const uint64_t start = clock + delay;
            channel.setDelay(unsigned(start >> 32), unsigned(start & 0xFFFFFFFFu));
        }
        // The delay has to be in place before the channel is unpaused, or it could sound at once.
        // A source paused by script stays paused but joins the playing list all the same.
        channel.setPaused(source->IsScriptPaused());
        m_Sources.push_back(source->PlayingNode());
    }
    m_ScheduledSources.clear();
}

void AudioManager::AddAudioListener(AudioListener* listener)
{
    m_Listeners.push_back(listener->ListNode());
}

void AudioManager::RemoveAudioListener(AudioListener* listener)
{
    listener->ListNode().RemoveFromList();
}

AudioListener* AudioManager::GetActiveListener()
{
    return m_Listeners.empty() ? nullptr : ListenerOf(m_Listeners.back());
}

void AudioManager::AddAudioReverbZone(AudioReverbZone* zone)
{
    m_ReverbZones.push_back(zone->ListNode());
}

void AudioManager::RemoveAudioReverbZone(AudioReverbZone* zone)
{
    zone->ListNode().RemoveFromList();
}

void AudioManager::UpdateListenerAttributes(const Vector3f& position, const Vector3f& velocity, const Vector3f& forward, const Vector3f& up)
{
    if (m_System == nullptr)
        return;
    const FMOD::Vector p{position.x, position.y, position.z}, v{velocity.x, velocity.y, velocity.z}, f{forward.x, forward.y, forward.z},
        u{up.x, up.y, up.z};
    // Each call writes kit listener 0, so when several listeners update in one pass, the last one
    // in the list decides.
    m_System->set3DListenerAttributes(0, &p, &v, &f, &u);
}

int AudioManager::GetAutomaticUpdateMode(GameObject& gameObject)
{
    Transform* transform = gameObject.QueryComponent<Transform>();
    // The walk starts at the object's own Transform and goes up: a child of an object with a
    // Rigidbody gets 1 at depth 1. The limit of 4096 ends the walk if the parent chain ever loops.
    // Without a Transform the answer is 2.
    for (int depth = 0; transform != nullptr && depth < 4096; ++depth, transform = transform->GetParent())
    {
        GameObject* owner = transform->GetGameObjectPtr();
        if (owner != nullptr && owner->FindComponentDerivedFrom(ClassID(Rigidbody)) != nullptr)
            return 1;
    }
    return 2;
}

int AudioManager::CountPlayingSources() const { return CountOf(m_Sources); }
int AudioManager::CountPausedSources() const { return CountOf(m_PausedSources); }
int AudioManager::CountScheduledSources() const { return CountOf(m_ScheduledSources); }
bool AudioManager::IsSourcePlayingListed(AudioSource* source) const { return Contains(m_Sources, &source->PlayingNode()); }
// The paused list links the playing node too, so that node is the one to look for.
bool AudioManager::IsSourcePausedListed(AudioSource* source) const { return Contains(m_PausedSources, &source->PlayingNode()); }

void AudioManager::Update()
{
    if (m_System == nullptr)
        return;
    // Scheduled sources start first, so they are in the playing list and get their AudioUpdate in
    // this same frame.
    ProcessScheduledSources();
    for (AudioListener* listener : Owners<AudioListener>(m_Listeners, &ListenerOf))
        listener->AudioUpdate();
    for (AudioSource* source : Owners<AudioSource>(m_Sources, &SourceOf))
        source->AudioUpdate();
    for (AudioReverbZone* zone : Owners<AudioReverbZone>(m_ReverbZones, [](ListElement& e) { return AudioReverbZone::FromListNode(e); }))
        zone->AudioUpdate();
    // Last, so the kit works with the positions and settings the hooks have just handed over.
    m_System->update();
}

// The kit itself is not updated here; what the hooks set is followed by a kit update only at the
// end of the next Update. Reverb zones are not called in the fixed step.
void AudioManager::FixedUpdate()
{
    if (m_System == nullptr)
        return;
    for (AudioListener* listener : Owners<AudioListener>(m_Listeners, &ListenerOf))
        listener->AudioFixedUpdate();
    for (AudioSource* source : Owners<AudioSource>(m_Sources, &SourceOf))
        source->AudioFixedUpdate();
}

void AudioManager::SetPause(bool pause)
{
    m_IsPaused = pause;
    if (pause)
    {
        // The loop runs over a copy because push_back moves nodes out of m_Sources. A listed
        // source that is not playing stays in the list and has just its one-shots paused.
        for (AudioSource* source : Owners<AudioSource>(m_Sources, &SourceOf))
        {
            if (source->IsPlaying())
            {
                source->Pause();
                m_PausedSources.push_back(source->PlayingNode());
            }
            source->PauseOneShots();
        }
    }
    else
    {
        // Paused sources are played first, so those that Play lists as playing again are also
        // reached by the loop that unpauses one-shots.
        for (AudioSource* source : Owners<AudioSource>(m_PausedSources, &SourceOf))
            source->Play(0);
        for (AudioSource* source : Owners<AudioSource>(m_Sources, &SourceOf))
            source->UnpauseOneShots();
    }
}

void AudioManager::AdvanceMix(double seconds)
{
    // Testing for not greater than zero also turns away NaN.
    if (m_System == nullptr || !s_ManualClock || !(seconds > 0.0))
        return;
    int rate = 0;
    m_System->getSoftwareFormat(&rate, nullptr, nullptr, nullptr);
    // Carries the fraction of a frame to the next call, so rounding does not add up. At 44100 Hz a
    // step of 0.03125 s is 1378.125 frames: 1378 are mixed and 0.125 is kept, and the eighth such
    // call mixes 1379.
    m_MixRemainder += seconds * rate;
    const double whole = std::floor(m_MixRemainder);
    m_MixRemainder -= whole;
    if (whole > 0)
        m_System->mixFrames(unsigned(whole));
}

FMOD::Channel AudioManager::PlaySound(FMOD::Sound* sound)
{
    FMOD::Channel channel;
    if (m_System == nullptr)
        return channel;
    // Started paused (the true), so the caller can set the channel up before it is heard.
    const int result = m_System->playSound(sound, true, &channel);
    if (result != FMOD::kOK)
    {
        m_LastErrorString = FMOD::FMOD_ErrorString(result);
        m_LastFMODErrorResult = result;
        return FMOD::Channel();
    }
    return channel;
}

// Shared end of the sound creators. The web and movie creators ask for kModeLoopNormal, and the
// loop is turned off here once the sound exists.
FMOD::Sound* AudioManager::LoopOffOrLastError(int result, FMOD::Sound* sound)
{
    if (result != FMOD::kOK)
    {
        m_LastErrorString = FMOD::FMOD_ErrorString(result);
        m_LastFMODErrorResult = result;
        return nullptr;
    }
    sound->setMode(FMOD::kModeLoopOff);
    return sound;
}

// Changes the caller's info: a stream suggested as MPEG is tried with the audio queue type first.
// If the kit answers kErrFormat, the type is set to MPEG for one more try, and the second answer
// counts.
FMOD::Sound* AudioManager::CreateFMODSound(const char* nameOrData, FMOD::CreateSoundInfo& info, unsigned mode, bool useHardware)
{
    if (m_System == nullptr)
        return nullptr;
    // Paths stay UTF-8: this kit reads them as they are.
    if (mode & FMOD::kModeCreateStream)
    {
        if (info.suggestedSoundType == FMOD::kSoundTypeMPEG)
            info.suggestedSoundType = FMOD::kSoundTypeAudioQueue;
        info.audioQueuePolicy = useHardware ? 0 : 1;
    }
    FMOD::Sound* sound = nullptr;
    int result = m_System->createSound(nameOrData, mode, &info, &sound);
    if (result == FMOD::kErrFormat)
    {
        info.suggestedSoundType = FMOD::kSoundTypeMPEG;
        result = m_System->createSound(nameOrData, mode, &info, &sound);
    }
    return LoopOffOrLastError(result, sound);
}

FMOD::Sound* AudioManager::CreateFMODSoundFromWWW(AudioWebStream* stream, bool is3D, int soundType, int format, int frequency, int channels,
                                                  bool streaming)
{
    if (m_System == nullptr)
        return nullptr;
    FMOD::CreateSoundInfo info;
    info.decodeBufferSize = 16384;
    info.suggestedSoundType = soundType;
    info.format = format;
    info.defaultFrequency = frequency;
    info.numChannels = channels;
    info.userOpen = &WWWStreamOpen;
    info.userClose = &WWWStreamClose;
    info.userRead = &WWWStreamRead;
    info.userSeek = &WWWStreamSeek;
    // The callbacks find the download through this pointer, so it must outlive the sound.
    info.userData = stream;
    unsigned mode = FMOD::kModeLoopNormal | FMOD::kMode3DCustomRolloff | FMOD::kModeSoftware | (is3D ? FMOD::kMode3D : FMOD::kMode2D);
    // Raw data has no header to read, so the format, frequency and channel count set above
    // describe it.
    if (soundType == FMOD::kSoundTypeRaw)
        mode |= FMOD::kModeOpenRaw;
    mode |= soundType == FMOD::kSoundTypeMPEG ? FMOD::kModeMPEGSearch : FMOD::kModeIgnoreTags;
    mode |= streaming ? FMOD::kModeCreateStream : FMOD::kModeCreateSample;
    FMOD::Sound* sound = nullptr;
    const int result = m_System->createSound(streaming ? kWebStreamStreamingName : kWebStreamWholeName, mode, &info, &sound);
    return LoopOffOrLastError(result, sound);
}

namespace
{
FMOD::Result MoviePCMReadCallback(FMOD::Sound* sound, void* data, unsigned length)
{
    // CreateFMODSoundFromMovie stored the clip as user data. Too little queued audio is answered
    // with kErrNotReady rather than filled with silence.
    void* userData = nullptr;
    if (sound == nullptr || sound->getUserData(&userData) != FMOD::kOK || userData == nullptr)
        return FMOD::kErrNotReady;
    return static_cast<AudioClip*>(userData)->TakeMovieAudio(data, length) ? FMOD::kOK : FMOD::kErrNotReady;
}
} // namespace

FMOD::Sound* AudioManager::CreateFMODSoundFromMovie(AudioClip* clip, bool is3D)
{
    if (m_System == nullptr || clip == nullptr)
        return nullptr;
    FMOD::CreateSoundInfo info;
    info.length = 0;
    info.decodeBufferSize = 4096;
    info.format = FMOD::kFormatPCM16;
    info.defaultFrequency = clip->GetFrequency();
    info.numChannels = clip->GetChannels();
    info.pcmReadCallback = &MoviePCMReadCallback;
    // The read callback gets the clip back from here, so the clip must live as long as the sound.
    info.userData = clip;
    const unsigned mode = FMOD::kModeLoopNormal | FMOD::kModeSoftware | FMOD::kModeCreateStream | FMOD::kModeOpenUser | FMOD::kModeIgnoreTags |
                          FMOD::kMode3DCustomRolloff | (is3D ? FMOD::kMode3D : FMOD::kMode2D);
    FMOD::Sound* sound = nullptr;
    const int result = m_System->createSound(nullptr, mode, &info, &sound);
    return LoopOffOrLastError(result, sound);
}

AudioManager* GetAudioManagerPtr()
{
    return static_cast<AudioManager*>(FindGameManager(kAudioManagerSlot));
}

AudioManager& GetAudioManager()
{
    // Dereferences without a test, so callers must know the manager exists; GetAudioManagerPtr is
    // the one to use when it may not.
    return *GetAudioManagerPtr();
}
