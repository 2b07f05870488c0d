#include "Runtime/Audio/AudioManager.h"

#include "Platform/FMOD/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioWebStream.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Logging.h"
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
} // namespace

void AudioManager::SetScriptHooks(const ScriptHooks& hooks) { s_ScriptHooks = hooks; }
const AudioManager::ScriptHooks& AudioManager::GetScriptHooks() { return s_ScriptHooks; }

AudioManager::AudioManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

AudioManager::~AudioManager()
{
    CloseFMOD();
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

bool AudioManager::ValidateFMODResult(int result, const char* message)
{
    if (result == FMOD::kOK)
        return true;
    m_LastErrorString = FMOD::FMOD_ErrorString(result);
    m_LastFMODErrorResult = result;
    ErrorString(std::string(message) + m_LastErrorString);
    return false;
}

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
    if (drivers == 0 && !ValidateFMODResult(m_System->setOutput(FMOD::kOutputNoSound), "FMOD failed to initialize nosound device ... "))
        return false;
    // 4.
    int driver = 0;
    if (!ValidateFMODResult(m_System->getDriver(&driver), "FMOD failed to get driver capabilities ... ") ||
        !ValidateFMODResult(m_System->getDriverCaps(driver, &m_DriverCaps, nullptr, nullptr, &m_DriverSpeakerMode), "FMOD failed to get driver capabilities ... "))
        return false;
    // 5.
    int speakerMode = m_SpeakerMode;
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
    // 10. (The rolloff callback comes with the sources' 3D update.)
    if (!ValidateFMODResult(m_System->setCallback(&AudioManager::DeviceListChangedCallback), "FMOD failed to setup system callbacks ... "))
        return false;
    // 11.
    const char* groups = "FMOD failed to setup channel groups ... ";
    if (!ValidateFMODResult(m_System->createChannelGroup("MainMix", &m_ChannelGroupMainMix), groups) ||
        !ValidateFMODResult(m_System->getMasterChannelGroup(&m_ChannelGroupMaster), groups) ||
        !ValidateFMODResult(m_ChannelGroupMaster->addGroup(m_ChannelGroupMainMix), groups) ||
        !ValidateFMODResult(m_System->createChannelGroup("IgnoreMix", &m_ChannelGroupIgnoreMix), groups) ||
        !ValidateFMODResult(m_ChannelGroupMaster->addGroup(m_ChannelGroupIgnoreMix), groups) ||
        !ValidateFMODResult(m_System->createChannelGroup("Preview", &m_ChannelGroupPreview), groups))
        return false;
    // 12.
    m_ChannelGroupIgnoreMix->setVolume(1.0f);
    m_ActiveSpeakerMode = m_SpeakerMode;
    // 13.
    unsigned bufferLength = 0;
    int outputChannels = 0, maxInputChannels = 0;
    m_System->getDSPBufferSize(&bufferLength, nullptr);
    m_System->getSoftwareFormat(nullptr, nullptr, &outputChannels, &maxInputChannels);
    m_PCMCapacity = kScriptPCMFloats;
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
    m_System->set3DSettings(m_DopplerFactor, 1.0f, m_Rolloffscale);
}

void AudioManager::CloseFMOD()
{
    if (m_System != nullptr)
    {
        // The sources, listeners and reverb zones release their kit objects here once they
        // hold any; script filters release their DSPs.
        if (s_ScriptHooks.cleanupFilters != nullptr)
            s_ScriptHooks.cleanupFilters();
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

void AudioManager::ReloadFMODSounds()
{
    CloseFMOD();
    InitFMOD();
    dynamic_array<Object*> clips;
    Object::FindAllDerivedObjects(ClassID(AudioClip), &clips, false);
    for (Object* clip : clips)
        static_cast<AudioClip*>(clip)->ReloadFromDisk();
    if (m_System != nullptr && s_ScriptHooks.reloadFilters != nullptr)
        s_ScriptHooks.reloadFilters();
}

void AudioManager::Update()
{
    if (m_System == nullptr)
        return;
    m_System->update();
}

void AudioManager::FixedUpdate()
{
    if (m_System == nullptr)
        return;
}

void AudioManager::SetPause(bool pause)
{
    m_IsPaused = pause;
}

void AudioManager::AdvanceMix(double seconds)
{
    if (m_System == nullptr || !s_ManualClock || !(seconds > 0.0))
        return;
    int rate = 0;
    m_System->getSoftwareFormat(&rate, nullptr, nullptr, nullptr);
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
    const int result = m_System->playSound(sound, true, &channel);
    if (result != FMOD::kOK)
    {
        m_LastErrorString = FMOD::FMOD_ErrorString(result);
        m_LastFMODErrorResult = result;
        return FMOD::Channel();
    }
    return channel;
}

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
    info.userData = stream;
    unsigned mode = FMOD::kModeLoopNormal | FMOD::kMode3DCustomRolloff | FMOD::kModeSoftware | (is3D ? FMOD::kMode3D : FMOD::kMode2D);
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
    return *GetAudioManagerPtr();
}
