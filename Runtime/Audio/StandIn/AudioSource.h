#pragma once
// Stand-in for the audio system's source component (AudioSource, class 82, an AudioBehaviour,
// 180) as far as scripts use it: its volume, one-shot plays and Stop. The audio kit is not there
// yet, so the source's channels are records of what would sound (the main channel's volume,
// each one-shot's clip and volume scale); nothing is heard. The audio area replaces this file.
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <vector>

class AudioClip;

class AudioBehaviour : public Behaviour
{
public:
    static constexpr int kClassID = ClassID(AudioBehaviour);
    using Behaviour::Behaviour;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    // No class callbacks of its own (not Behaviour's).
    static void InitializeClass() = delete;
    static void CleanupClass() = delete;
};

class AudioSource : public AudioBehaviour
{
public:
    static constexpr int kClassID = ClassID(AudioSource);

    // One clip played once on a channel of its own, at the source's volume times its scale.
    struct OneShot
    {
        PPtr<AudioClip> clip;
        float volumeScale;
    };

    AudioSource(MemLabelId label, ObjectCreationMode mode);
    int GetClassID() const override { return kClassID; }
    // Made by AddComponent; stored with the Behaviour part only (the audio area brings the
    // source's own stored fields).
    static void RegisterClass();
    static void InitializeClass() = delete;
    static void CleanupClass() = delete;

    // Plays the clip once on an extra channel. A disabled source, or one on an inactive game
    // object, logs "Can not play a disabled audio source" and plays nothing.
    void PlayOneShot(AudioClip& clip, float volumeScale);
    // Stops the main channel and every one-shot channel.
    void Stop();
    // Clamped to 0..1; applies to the main channel and to each one-shot channel times its scale.
    void SetVolume(float volume);
    float GetVolume() const { return m_Volume; }

    // The one-shot channels sounding now.
    const std::vector<OneShot>& GetOneShots() const { return m_OneShots; }
    // The volume a one-shot channel plays at.
    float GetOneShotChannelVolume(const OneShot& oneShot) const { return m_Volume * oneShot.volumeScale; }
    bool IsMainChannelPlaying() const { return m_MainChannelPlaying; }

    void AddToManager() override {}
    void RemoveFromManager() override {}

private:
    std::vector<OneShot> m_OneShots;
    float m_Volume = 1.0f;
    bool m_MainChannelPlaying = false;
};
