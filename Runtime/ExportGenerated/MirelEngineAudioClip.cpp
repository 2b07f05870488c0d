// Internal calls of MirelEngine.AudioClip: clips made by scripts and their samples, over the
// audio system's clip; a clip that is not streamed takes its samples from the script's reader
// callback when it is made.
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/ExportGenerated/ManagedFieldTable.h"
#include "Runtime/ExportGenerated/ScriptingMarshalling.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"

#include <mono/metadata/appdomain.h>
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

const ManagedFieldTable<1> s_ClipReaderField({"m_PCMReaderCallback"});

// A clip that is not streamed is read whole when its sound is made: the script's reader callback
// (which AudioClip.Create installs before it initialises the clip) fills every sample at once,
// through the managed clip's InvokePCMReaderCallback_Internal. A callback that raises is logged
// and leaves the clip silent.
void ReadUserClipFromScript(MonoObject* self, AudioClip& clip)
{
    MonoObject* reader = nullptr;
    if (MonoClassField* field = s_ClipReaderField.FieldsOf(self)[0])
        mono_field_get_value(self, field, &reader);
    if (reader == nullptr)
        return;
    const int frames = clip.GetSampleCount();
    MonoArray* data = ScriptingArrayNew(mono_get_single_class(), frames * clip.GetChannels());
    if (data == nullptr)
        return;
    ScriptingInvocation invocation(mono_object_get_class(self), "InvokePCMReaderCallback_Internal");
    invocation.object = self;
    invocation.objectInstanceIDContextForException = &clip;
    invocation.arguments.AddObject(reinterpret_cast<MonoObject*>(data));
    MonoException* exception = nullptr;
    invocation.InvokeChecked(&exception);
    if (exception == nullptr)
        clip.SetData(static_cast<const float*>(ScriptingArrayElements(data, sizeof(float))), frames, 0);
}

void AudioClip_CUSTOM_Init_Internal(MonoObject* self, MonoString* name, int lengthSamples, int channels, int frequency, MonoBoolean is3D,
                                    MonoBoolean stream)
{
    AudioClip& clip = ClipOf(self);
    const std::string text = ScriptingStringToStdString(name);
    if (clip.InitUserClip(text.c_str(), lengthSamples, channels, frequency, is3D != 0, stream != 0) && stream == 0)
        ReadUserClipFromScript(self, clip);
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
