// Internal calls of MirelEngine.AudioClip: clips made by scripts and their samples, over the
// audio system's clip.
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/ExportGenerated/ScriptingMarshalling.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/StandIn/AudioClip.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"

#include <mono/metadata/object.h>

#include <string>

namespace
{
AudioClip& ClipOf(MonoObject* self)
{
    return *ScriptingWrapperToOrRaise<AudioClip>(self);
}

// The sample frames an array of interleaved samples holds: its length over the clip's channels.
// A clip without channels (never initialised) takes none.
int FramesOf(const AudioClip& clip, MonoArray* data)
{
    if (data == nullptr)
        RaiseNullReferenceException();
    const int channels = clip.GetChannels();
    return channels > 0 ? ScriptingArrayLength(data) / channels : 0;
}

void AudioClip_CUSTOM_Init_Internal(MonoObject* self, MonoString* name, int lengthSamples, int channels, int frequency, MonoBoolean is3D,
                                    MonoBoolean stream)
{
    AudioClip& clip = ClipOf(self);
    const std::string text = ScriptingStringToStdString(name);
    clip.InitUserClip(text.c_str(), lengthSamples, channels, frequency, is3D != 0, stream != 0);
}

MonoObject* AudioClip_CUSTOM_Construct_Internal()
{
    void* memory = MallocAlignedWithLabel(sizeof(AudioClip), static_cast<int>(alignof(AudioClip)), kMemBaseObject, 0, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    AudioClip* clip = ConstructAudioClip(memory, kMemBaseObject, kCreateObjectDefault);
    Object::AssignNewInstanceID(clip);
    clip->Reset();
    return GetScriptingWrapper(clip);
}

void AudioClip_CUSTOM_SetData(MonoObject* self, MonoArray* data, int offsetSamples)
{
    AudioClip& clip = ClipOf(self);
    const int frames = FramesOf(clip, data);
    clip.SetData(static_cast<const float*>(ScriptingArrayElements(data, sizeof(float))), frames, offsetSamples);
}

void AudioClip_CUSTOM_GetData(MonoObject* self, MonoArray* data, int offsetSamples)
{
    AudioClip& clip = ClipOf(self);
    const int frames = FramesOf(clip, data);
    clip.GetData(static_cast<float*>(ScriptingArrayElements(data, sizeof(float))), frames, offsetSamples);
}

MonoBoolean AudioClip_Get_Custom_PropIsReadyToPlay(MonoObject* self)
{
    return ClipOf(self).ReadyToPlay();
}

int AudioClip_Get_Custom_PropFrequency(MonoObject* self)
{
    return ClipOf(self).GetFrequency();
}

int AudioClip_Get_Custom_PropChannels(MonoObject* self)
{
    return ClipOf(self).GetChannels();
}

int AudioClip_Get_Custom_PropSamples(MonoObject* self)
{
    return ClipOf(self).GetSampleCount();
}

float AudioClip_Get_Custom_PropLength(MonoObject* self)
{
    return ClipOf(self).GetLengthSeconds();
}
}

MIREL_INTERNAL_CALL(AudioClip, Init_Internal, AudioClip_CUSTOM_Init_Internal)
MIREL_INTERNAL_CALL(AudioClip, Construct_Internal, AudioClip_CUSTOM_Construct_Internal)
MIREL_INTERNAL_CALL(AudioClip, SetData, AudioClip_CUSTOM_SetData)
MIREL_INTERNAL_CALL(AudioClip, GetData, AudioClip_CUSTOM_GetData)
MIREL_INTERNAL_CALL(AudioClip, get_isReadyToPlay, AudioClip_Get_Custom_PropIsReadyToPlay)
MIREL_INTERNAL_CALL(AudioClip, get_frequency, AudioClip_Get_Custom_PropFrequency)
MIREL_INTERNAL_CALL(AudioClip, get_channels, AudioClip_Get_Custom_PropChannels)
MIREL_INTERNAL_CALL(AudioClip, get_samples, AudioClip_Get_Custom_PropSamples)
MIREL_INTERNAL_CALL(AudioClip, get_length, AudioClip_Get_Custom_PropLength)
