#pragma once
// AudioManager (class 11, manager-table slot 3): owns the audio kit's system for the whole
// process, sets it up from the stored audio settings (InitFMOD), keeps the mix groups every
// source plays into and the last kit error, and is driven by the player loop (FixedUpdate in
// each fixed step, Update once per frame). Main thread only; the kit mixes on its own thread.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/LinkedList.h"

#include <atomic>
#include <string>

namespace FMOD
{
class System;
class ChannelGroup;
class Sound;
class Channel;
struct CreateSoundInfo;
} // namespace FMOD
class AudioWebStream;
class AudioClip;
class AudioSource;
class AudioListener;
class AudioReverbZone;
class Component;
class GameObject;
namespace FMOD
{
class DSP;
}
template<class T>
struct AudioListNode;

class AudioManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID(AudioManager);

    AudioManager(MemLabelId label, ObjectCreationMode mode);
    // CloseFMOD, then the system is released.
    ~AudioManager() override;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    static void InitializeClass() {}
    static void CleanupClass() {}

    // "m_Volume" (float, meta flag 2048), "Rolloff Scale", "m_SpeedOfSound", "Doppler Factor"
    // (floats), "Default Speaker Mode" (SInt32), "m_DSPBufferSize" (int): 24 bytes.
    DECLARE_OBJECT_SERIALIZE()

    // Sets the kit up the first time; rebuilds it when "Default Speaker Mode" changed; applies
    // the volume and the 3D settings.
    void AfterLoad(AfterLoadMode mode) override;

    // The kit set-up in 13 steps; false (logged) at the first failing step.
    bool InitFMOD();
    // Releases the groups and closes the system (the handle stays for a later InitFMOD).
    void CloseFMOD();
    void ReloadFMODSounds();

    // Starts the scheduled sources (their delays on the DSP clock read now), runs the per-frame
    // audio hooks of the listeners, the playing sources and the reverb zones, then the kit's
    // update.
    void Update();
    // The fixed-step audio hooks of the listeners and the playing sources.
    void FixedUpdate();
    // Pausing moves the sources that play to the paused list and pauses every one-shot of the
    // playing sources; resuming plays them again (their channels resume) and unpauses the
    // one-shots.
    void SetPause(bool pause);
    bool IsPaused() const { return m_IsPaused; }

    // ---- Sources, listeners, zones ----------------------------------------------------------
    // Into the playing list (out of the paused one).
    void AddAudioSource(AudioSource* source);
    // Out of every list.
    void RemoveAudioSource(AudioSource* source);
    // Into the scheduled list with a delay in output samples; Update starts it.
    void ScheduleSource(AudioSource* source, uint64_t delay);
    void ProcessScheduledSources();
    void AddAudioListener(AudioListener* listener);
    void RemoveAudioListener(AudioListener* listener);
    // The most recently added listener, or null.
    AudioListener* GetActiveListener();
    void AddAudioReverbZone(AudioReverbZone* zone);
    void RemoveAudioReverbZone(AudioReverbZone* zone);
    // Kit listener 0.
    void UpdateListenerAttributes(const Vector3f& position, const Vector3f& velocity, const Vector3f& forward, const Vector3f& up);
    // 1 (fixed step) when the GameObject or an ancestor has a rigidbody, else 2 (per frame).
    static int GetAutomaticUpdateMode(GameObject& gameObject);
    // In list order (tests, pause).
    int CountPlayingSources() const;
    int CountPausedSources() const;
    int CountScheduledSources() const;
    bool IsSourcePlayingListed(AudioSource* source) const;
    bool IsSourcePausedListed(AudioSource* source) const;
    float GetRolloffScale() const { return m_Rolloffscale; }
    void SetRolloffScale(float scale);
    void SetDopplerFactor(float factor) { m_DopplerFactor = factor; }
    // The rolloff scale as the mixer thread reads it (kept in step by AfterLoad and
    // SetRolloffScale).
    float GetMixerRolloffScale() const { return m_MixerRolloffScale.load(std::memory_order_relaxed); }

    // True for 0; else keeps the kit's text and the code as the last error and logs
    // message + text as an error.
    bool ValidateFMODResult(int result, const char* message);
    // Plays a sound paused on a free channel; on failure the last error is kept (no log) and
    // the channel is null.
    FMOD::Channel PlaySound(FMOD::Sound* sound);
    // Creates a kit sound (the suggested MPEG type goes to the stream decoder first, then again
    // as MPEG when that answers 25); none on failure, the last error kept.
    FMOD::Sound* CreateFMODSound(const char* nameOrData, FMOD::CreateSoundInfo& info, unsigned mode, bool useHardware);
    // Creates a kit sound read from a web download through the WWWStream file callbacks (a
    // sample, or a stream when `streaming`); none on failure, the last error kept (54 while
    // nothing has arrived).
    FMOD::Sound* CreateFMODSoundFromWWW(AudioWebStream* stream, bool is3D, int soundType, int format, int frequency, int channels, bool streaming);

    // Creates the endless stream of a movie-fed clip: 16-bit samples at the clip's frequency and
    // channels, read from the front of its movie audio queue (MoviePCMReadCallback: nothing
    // taken, answer 54, while fewer bytes are queued than asked). None on failure, the last
    // error kept.
    FMOD::Sound* CreateFMODSoundFromMovie(AudioClip* clip, bool is3D);
    FMOD::System* GetFMODSystem() const { return m_System; }
    FMOD::ChannelGroup* GetChannelsMainMix() const { return m_ChannelGroupMainMix; }
    FMOD::ChannelGroup* GetChannelsIgnoreMix() const { return m_ChannelGroupIgnoreMix; }
    FMOD::ChannelGroup* GetChannelsPreview() const { return m_ChannelGroupPreview; }
    FMOD::ChannelGroup* GetMasterGroup() const { return m_ChannelGroupMaster; }
    const std::string& GetLastError() const { return m_LastErrorString; }
    int GetLastErrorCode() const { return m_LastFMODErrorResult; }
    int GetAppliedSpeakerMode() const { return m_ActiveSpeakerMode; }
    int GetDefaultSpeakerMode() const { return m_SpeakerMode; }
    void SetDefaultSpeakerMode(int mode) { m_SpeakerMode = mode; }
    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume) { m_Volume = volume; }
    int GetDSPBufferSize() const { return m_DSPBufferSize; }
    void SetDSPBufferSize(int size) { m_DSPBufferSize = size; }
    // Floats of the script PCM array and of the filter array (0 without a system).
    unsigned GetScriptPCMCapacity() const { return m_PCMCapacity; }
    unsigned GetScriptFilterCapacity() const { return m_FilterCapacity; }

    // What the scripting layer does with the kit's life: the sample arrays of the script
    // callbacks made with the system (set-up step 13) and deleted at its close (with or without
    // a system); script filters releasing their DSPs before the system closes and made again
    // (bypassed when their behaviour is disabled) after a reload. Installed by that layer when
    // the managed runtime starts; each may be null.
    struct ScriptHooks
    {
        void (*createFloatBuffers)(unsigned pcmCapacity, unsigned filterCapacity) = nullptr;
        void (*destroyFloatBuffers)() = nullptr;
        void (*cleanupFilters)() = nullptr;
        void (*reloadFilters)() = nullptr;
        // A script behaviour's filter DSP (made on demand when create and the script has a
        // filter callback), or null.
        FMOD::DSP* (*scriptFilterDSP)(Component& behaviour, bool create) = nullptr;
        // True when the DSP is a script filter's; it records the source that plays it (null:
        // none any more).
        bool (*setFilterPlayingSource)(FMOD::DSP* dsp, AudioSource* source) = nullptr;
        // The behaviour's script filter releases its DSP.
        void (*cleanupScriptFilter)(Component& behaviour) = nullptr;
    };
    static void SetScriptHooks(const ScriptHooks& hooks);
    static const ScriptHooks& GetScriptHooks();

    // Where the kit's mix goes, for the whole process (set before the first set-up): a WAV
    // file instead of the device, and a mix that advances only by AdvanceMix (fixed-step runs).
    static void SetOutputOptions(const char* wavPath, bool manualClock);
    // Mixes seconds of output (manual clock only); nothing otherwise.
    void AdvanceMix(double seconds);

    static int DeviceListChangedCallback(FMOD::System* system, int type, void* data1, void* data2);

private:
    // A sound just made: loop off and returned, or none with the kit's code and text kept as the
    // last error.
    FMOD::Sound* LoopOffOrLastError(int result, FMOD::Sound* sound);

    float m_Volume = 1.0f;
    float m_ActiveVolume = 1.0f;
    float m_Rolloffscale = 1.0f;
    bool m_IsPaused = false;
    float m_SpeedOfSound = 347.0f;
    float m_DopplerFactor = 1.0f;
    FMOD::System* m_System = nullptr;
    FMOD::ChannelGroup* m_ChannelGroupMainMix = nullptr;
    FMOD::ChannelGroup* m_ChannelGroupMaster = nullptr;
    FMOD::ChannelGroup* m_ChannelGroupIgnoreMix = nullptr;
    FMOD::ChannelGroup* m_ChannelGroupPreview = nullptr;
    int m_SpeakerMode = 2;         // "Default Speaker Mode", the kit's numbering
    int m_ActiveSpeakerMode = 2;   // the mode the last set-up started from
    int m_DriverCaps = 0;
    int m_DriverSpeakerMode = 2;
    int m_DSPBufferSize = 0;
    std::string m_LastErrorString;
    int m_LastFMODErrorResult = 0;
    // The script float buffers' sizes (their managed arrays come with the script callbacks).
    unsigned m_PCMCapacity = 0;
    unsigned m_FilterCapacity = 0;
    double m_MixRemainder = 0.0;   // output samples owed by AdvanceMix
    std::atomic<float> m_MixerRolloffScale{1.0f};
    // Intrusive lists: each source, listener and zone carries its own elements.
    List<ListElement> m_Sources;            // playing
    List<ListElement> m_PausedSources;
    List<ListElement> m_ScheduledSources;
    List<ListElement> m_Listeners;
    List<ListElement> m_ReverbZones;
};

// The audio manager of slot 3, or null.
AudioManager* GetAudioManagerPtr();
AudioManager& GetAudioManager();
