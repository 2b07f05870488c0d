/*
 * Keeps a record of what a source would sound: a list of one-shots, a volume and a main-channel
 * flag. PlayOneShot appends to the list when the source is enabled on an active game object, and
 * Stop empties it.
 */
#include "Runtime/Audio/StandIn/AudioSource.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Utilities/Logging.h"

#include <algorithm>

AudioSource::AudioSource(MemLabelId label, ObjectCreationMode mode)
    : AudioBehaviour(label, mode)
{
}

void AudioBehaviour::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(Behaviour)) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Behaviour), "AudioBehaviour", sizeof(AudioBehaviour), &ProduceNothing, true);
}

void AudioSource::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(AudioBehaviour)) == nullptr)
        AudioBehaviour::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(AudioBehaviour), "AudioSource", sizeof(AudioSource), &ProduceObject<AudioSource>, false);
}

void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (!GetEnabled() || gameObject == nullptr || !gameObject->IsActive())
    {
        ErrorStringObject("Can not play a disabled audio source", GetInstanceID());
        return;
    }
    // The scale is stored apart from the source volume, so a later SetVolume also changes
    // one-shots already listed: volume 0.5 with scale 0.5 gives 0.25.
    m_OneShots.push_back({PPtr<AudioClip>(&clip), volumeScale});
}

void AudioSource::Stop()
{
    m_MainChannelPlaying = false;
    m_OneShots.clear();
}

void AudioSource::SetVolume(float volume)
{
    // NaN is no volume: it keeps the old value.
    if (!(volume == volume))
        return;
    // Infinities clamp as well, to 1 or 0.
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
}
