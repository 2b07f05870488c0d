#pragma once
// AudioBehaviour (class 180, abstract): the common base of the audio components.
// AudioSource (class 82): plays clips into the audio manager's mix. It owns one main channel for
// its clip, any number of one-shot channels, a dry and a wet channel group (its filters sit on
// the wet group; bypass effects plays into the dry one) and its settings; it goes
// stopped -> scheduled (channel made paused, started by the manager's next Update) -> playing
// -> paused. Main thread only, except RolloffCallback, which the kit calls on its mixer thread.
#include "Runtime/Animation/Curves/AnimationCurve.h"
#include "Runtime/BaseClasses/GameObjects/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

#include "Platform/FMOD/AudioKit.h"

#include <atomic>
#include <cstdint>
#include <vector>

class AudioClip;
class AudioSource;

class AudioBehaviour : public Behaviour
{
public:
    static constexpr int kClassID = ClassID(AudioBehaviour);
    using Behaviour::Behaviour;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    static void InitializeClass() = delete;
    static void CleanupClass() = delete;
};

// A list element that knows the component it belongs to (the manager's intrusive lists).
template<class T>
struct AudioListNode : ListElement
{
    explicit AudioListNode(T* owner) : owner(owner) {}
    T* owner;
};

class AudioSource : public AudioBehaviour
{
public:
    static constexpr int kClassID = ClassID(AudioSource);

    // One clip played once on a channel of its own, at the source's volume times its scale.
    // Allocated on its own: its address (low bit set) is the channel's user data.
    struct OneShot
    {
        FMOD::Channel channel;
        PPtr<AudioClip> clip;
        float volumeScale = 1.0f;
        AudioSource* source = nullptr;
    };

    AudioSource(MemLabelId label, ObjectCreationMode mode);
    // Stops every channel (so that no channel keeps this source as its owner), unlinks.
    ~AudioSource() override;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    // "OnDidAddComponent" connects the filters.
    static void InitializeClass();
    static void CleanupClass() {}

    // Class version 3: "m_audioClip", "m_PlayOnAwake", alignment, "m_Volume", "m_Pitch",
    // "Loop", "Mute", alignment, "Priority", "DopplerLevel", "MinDistance", "MaxDistance",
    // "Pan2D", "rolloffMode", "BypassEffects", alignment, "rolloffCustomCurve",
    // "panLevelCustomCurve", "spreadCustomCurve".
    DECLARE_OBJECT_SERIALIZE()
    void AfterLoad(AfterLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // ---- Playback ---------------------------------------------------------------------------
    // Delay in output samples after the DSP clock read at the next manager Update.
    void Play(uint64_t delay = 0);
    void Pause();
    void Stop();
    void PlayOneShot(AudioClip& clip, float volumeScale);
    bool IsPlaying();
    void PauseOneShots() { SetOneShotsPaused(true); }
    void UnpauseOneShots() { SetOneShotsPaused(false); }
    // Kit shutdown: Stop, the filters release their DSPs, the groups are released.
    void Cleanup();

    // ---- The per-frame 3D update ------------------------------------------------------------
    // The audio hooks the manager calls: the velocity update mode is decided on the first
    // call; UpdateChannels runs per frame in mode 2 and per fixed step in mode 1.
    void AudioUpdate();
    void AudioFixedUpdate();
    void UpdateChannels();
    // Moves a channel to the Transform, with velocity, cone, pan level and spread; false when
    // the channel is gone.
    bool UpdateChannel3D(FMOD::Channel channel);
    // The gain at a distance from the rolloff mode, distances and curve (clamped to [0, 1]; not
    // finite counts as 0). Main thread: from the stored settings.
    float CalculateRolloff(float distance);
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }

    // ---- Filters ----------------------------------------------------------------------------
    // The DSPs of the GameObject's filter components in order (script filters made only when
    // create); true when there is any.
    bool GetFilterDSPs(bool create, std::vector<FMOD::DSP*>& out);
    // Connects every filter DSP (except the played one) to the wet group.
    void ApplyFilters();
    // The script filter that plays as this source's sound is going away.
    void ForgetPlayedDSP(FMOD::DSP* dsp);

    // ---- Settings ---------------------------------------------------------------------------
    // Each stores its value (non-finite values are refused: the stored one stays) and applies
    // it to the main channel and every one-shot channel.
    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    float GetPitch() const { return m_Pitch; }
    void SetPitch(float pitch);
    int GetPriority() const { return m_Priority; }
    void SetPriority(int priority);
    float GetPan() const { return m_Pan; }
    void SetPan(float pan);
    float GetDopplerLevel() const { return m_DopplerLevel; }
    void SetDopplerLevel(float level);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMinDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float distance);
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop);
    bool GetMute() const { return m_Mute; }
    void SetMute(bool mute);
    bool GetBypassEffects() const { return m_BypassEffects; }
    void SetBypassEffects(bool bypass);
    float GetConeInsideAngle() const { return m_ConeInsideAngle; }
    void SetConeInsideAngle(float angle);
    float GetConeOutsideAngle() const { return m_ConeOutsideAngle; }
    void SetConeOutsideAngle(float angle);
    float GetConeOutsideVolume() const { return m_ConeOutsideVolume; }
    void SetConeOutsideVolume(float volume);
    // 0 inverse distance, 1 linear, 2 the rolloff curve, anything else no attenuation.
    int GetRolloffMode() const { return m_RolloffMode; }
    void SetRolloffMode(int mode);
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
    bool GetIgnoreListenerVolume() const { return m_IgnoreListenerVolume; }
    void SetIgnoreListenerVolume(bool ignore);
    PPtr<AudioClip> GetAudioClip() const { return m_AudioClip; }
    void SetAudioClip(AudioClip* clip);
    // Curves: the rolloff curve is copied for the mixer thread on every change.
    AnimationCurve& GetRolloffCustomCurve() { return m_RolloffCustomCurve; }
    AnimationCurve& GetPanLevelCustomCurve() { return m_PanLevelCustomCurve; }
    AnimationCurve& GetSpreadCustomCurve() { return m_SpreadCustomCurve; }
    void SetRolloffCustomCurve(const AnimationCurve& curve);

    // ---- What the manager and tests see -----------------------------------------------------
    FMOD::Channel GetChannel() const { return m_Channel; }
    const std::vector<OneShot*>& GetOneShots() const { return m_OneShots; }
    FMOD::ChannelGroup* GetDryGroup() const { return m_DryGroup; }
    FMOD::ChannelGroup* GetWetGroup() const { return m_WetGroup; }
    FMOD::DSP* GetPlayedDSP() const { return m_PlayedDSP; }
    bool IsScriptPaused() const { return m_Paused; }
    uint64_t GetScheduledDelay() const { return m_ScheduledDelay; }
    void SetScheduledDelay(uint64_t delay) { m_ScheduledDelay = delay; }
    AudioListNode<AudioSource>& PlayingNode() { return m_Node; }
    AudioListNode<AudioSource>& ScheduledNode() { return m_ScheduledNode; }

    void SetupGroups();
    void SetChannelGroup(FMOD::Channel channel);
    void ApplyParameters();

    // The owner of a kit channel from its user data (the source for the main channel and its
    // one-shots), or null.
    static AudioSource* GetChannelOwner(FMOD::Channel channel);
    // The kit's 3D rolloff callback (mixer thread): 0 without an owner, else the owner's
    // rolloff from the settings published for the mixer. Allocates nothing and takes no engine
    // lock.
    static float RolloffCallback(FMOD::Channel channel, float distance);

private:
    // Every channel of the source: the main one (when any), then each one-shot's.
    template<class F>
    void ForEachChannel(F&& apply, bool mainChannel = true);
    void SetOneShotsPaused(bool paused);
    void FreeOneShots();
    // Copies the rolloff mode, distances and curve for the mixer thread.
    void PublishRolloff();
    AudioClip* ResolveClip() const;
    bool IsActiveAndEnabled();

    // What the mixer thread reads, behind a spin flag that either side holds only for a copy
    // (main thread) or one evaluation (mixer): the callback never sees half of a change.
    struct MixerRolloff
    {
        std::atomic_flag busy = ATOMIC_FLAG_INIT;
        int mode = 0;
        float minDistance = 1.0f, maxDistance = 500.0f;
        AnimationCurve curve;   // evaluated on the mixer thread only (evaluation writes its cache)
    };
    float MixerGain(float distance);

    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_SpreadCustomCurve;
    AnimationCurve m_RolloffCustomCurve;
    float m_ConeInsideAngle = 360.0f;
    float m_ConeOutsideAngle = 360.0f;
    float m_ConeOutsideVolume = 1.0f;
    int m_Priority = 128;
    float m_DopplerLevel = 1.0f;
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 500.0f;
    float m_Pan = 0.0f;
    float m_Pitch = 1.0f;
    float m_Volume = 1.0f;
    int m_RolloffMode = 0;
    bool m_Loop = false;
    bool m_Mute = false;
    bool m_BypassEffects = false;
    std::vector<OneShot*> m_OneShots;
    PPtr<AudioClip> m_AudioClip;
    AudioListNode<AudioSource> m_Node{this};            // the manager's playing or paused list
    AudioListNode<AudioSource> m_ScheduledNode{this};   // the manager's scheduled list
    uint64_t m_ScheduledDelay = 0;                      // output samples
    FMOD::Channel m_Channel;
    FMOD::ChannelGroup* m_DryGroup = nullptr;
    FMOD::ChannelGroup* m_WetGroup = nullptr;
    bool m_IgnoreListenerVolume = false;
    bool m_PlayOnAwake = true;
    int m_VelocityUpdateMode = 0;   // 0 undecided, 1 fixed step, 2 per frame
    Vector3f m_LastPosition = Vector3f(0.0f, 0.0f, 0.0f);
    int m_StartPosition = 0;        // samples
    bool m_Paused = true;
    FMOD::DSP* m_PlayedDSP = nullptr;
    MixerRolloff m_Mixer;
};
