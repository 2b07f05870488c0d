/*
 * Registers the abstract low-pass filter class under its base and looks up such a component on a
 * GameObject.
 */
#include "Runtime/Audio/AudioLowPassFilter.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"

void AudioLowPassFilter::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(BuiltinAudioFilter)) == nullptr)
        BuiltinAudioFilter::RegisterClass();
    if (Object::GetClassInfo(kClassID) == nullptr)
        Object::RegisterClassInfo(kClassID, ClassID(BuiltinAudioFilter), "AudioLowPassFilter", sizeof(AudioLowPassFilter), &ProduceNothing, true);
}

AudioLowPassFilter* FindAudioLowPassFilter(GameObject& gameObject)
{
    // The class may never have been registered, so this is tested before the lookup uses its ID.
    if (Object::GetClassInfo(ClassID(AudioLowPassFilter)) == nullptr)
        return nullptr;
    return static_cast<AudioLowPassFilter*>(gameObject.FindComponentDerivedFrom(ClassID(AudioLowPassFilter)));
}
