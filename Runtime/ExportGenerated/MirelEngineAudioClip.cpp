// Internal calls of MirelEngine.AudioClip: clips made by scripts and their samples, over the
// audio system's clip, with the script reader callbacks the kit calls for their samples.
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/ExportGenerated/ScriptingMarshalling.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Mono/AudioScriptCallbacks.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "Runtime/Threads/ThreadIdentity.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <climits>
#include <cstdint>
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

// The script reader of a clip made by a script: the kit asks for `length` bytes of 32-bit floats
// (while the sound is made for a clip that is not streamed, on the mixer thread for a streamed
// one). The samples go through the pinned PCM array in pieces of its capacity, each filled by the
// managed clip's InvokePCMReaderCallback_Internal. A reader that raises is logged once and leaves
// the rest of the kit's buffer as it was. A reader that makes a clip of its own (on this thread,
// with the array in use) reads silence for it.
thread_local int t_PCMDepth = 0;

FMOD::Result ScriptPCMReadCallback(FMOD::Sound* sound, void* data, unsigned length)
{
    void* userData = nullptr;
    if (sound == nullptr || sound->getUserData(&userData) != FMOD::kOK || userData == nullptr || t_PCMDepth != 0)
        return FMOD::kOK;
    AudioClip& clip = *static_cast<AudioClip*>(userData);
    const AudioClip::ScriptReader& reader = clip.GetScriptReader();
    const bool mainThread = ThreadIdentity::IsMainThread();
    const int attached = AttachScriptingThreadIfNeeded(static_cast<MonoDomain*>(reader.domain));
    ScriptFloatBuffers* buffers = GetScriptFloatBuffers();
    MonoObject* self = clip.GetCachedScriptingObject();
    if (MayRunScripts(attached, mainThread) && buffers != nullptr && self != nullptr && reader.readMethod != nullptr)
    {
        std::lock_guard<std::mutex> lock(buffers->PCMLock());
        ++t_PCMDepth;
        const unsigned floats = length / sizeof(float);
        float* out = static_cast<float*>(data);
        for (unsigned first = 0; first < floats;)
        {
            const unsigned count = std::min(buffers->GetPCMCapacity(), floats - first);
            MonoArray* array = buffers->GetPCMArray(count);
            float* samples = static_cast<float*>(ScriptingArrayElements(array, sizeof(float)));
            std::fill(samples, samples + count, 0.0f);
            ScriptingInvocation invocation(static_cast<ScriptingMethod*>(reader.readMethod));
            invocation.object = self;
            invocation.objectInstanceIDContextForException = &clip;
            invocation.arguments.AddObject(reinterpret_cast<MonoObject*>(array));
            MonoException* exception = nullptr;
            invocation.InvokeChecked(&exception);
            if (exception != nullptr)
                break;
            std::copy(samples, samples + count, out + first);
            first += count;
        }
        --t_PCMDepth;
    }
    DetachScriptingThread(attached);
    return FMOD::kOK;
}

// The kit moved the play position of a streamed script clip: the managed clip's
// InvokePCMSetPositionCallback_Internal hears it (an exception is logged).
FMOD::Result ScriptPCMSetPositionCallback(FMOD::Sound* sound, int, unsigned position, unsigned)
{
    void* userData = nullptr;
    if (sound == nullptr || sound->getUserData(&userData) != FMOD::kOK || userData == nullptr)
        return FMOD::kOK;
    AudioClip& clip = *static_cast<AudioClip*>(userData);
    const AudioClip::ScriptReader& reader = clip.GetScriptReader();
    const bool mainThread = ThreadIdentity::IsMainThread();
    const int attached = AttachScriptingThreadIfNeeded(static_cast<MonoDomain*>(reader.domain));
    MonoObject* self = clip.GetCachedScriptingObject();
    if (MayRunScripts(attached, mainThread) && self != nullptr && reader.setPositionMethod != nullptr)
    {
        ScriptingInvocation invocation(static_cast<ScriptingMethod*>(reader.setPositionMethod));
        invocation.object = self;
        invocation.objectInstanceIDContextForException = &clip;
        invocation.arguments.AddInt(static_cast<int32_t>(std::min<unsigned>(position, INT32_MAX)));
        MonoException* exception = nullptr;
        invocation.InvokeChecked(&exception);
    }
    DetachScriptingThread(attached);
    return FMOD::kOK;
}

// Before the clip's sound is made: the two callbacks, this thread's domain and the engine API's
// two managed methods.
void BindScriptPCMCallbacks(MonoObject* self, AudioClip& clip)
{
    if (self == nullptr)
        return;
    AudioClip::ScriptReader reader;
    reader.read = &ScriptPCMReadCallback;
    reader.setPosition = &ScriptPCMSetPositionCallback;
    reader.domain = mono_domain_get();
    reader.readMethod = ScriptingInvocation("MirelEngine", "AudioClip", "InvokePCMReaderCallback_Internal").method;
    reader.setPositionMethod = ScriptingInvocation("MirelEngine", "AudioClip", "InvokePCMSetPositionCallback_Internal").method;
    clip.SetScriptReader(reader);
}

void AudioClip_CUSTOM_Init_Internal(MonoObject* self, MonoString* name, int lengthSamples, int channels, int frequency, MonoBoolean is3D,
                                    MonoBoolean stream)
{
    AudioClip& clip = ClipOf(self);
    const std::string text = ScriptingStringToStdString(name);
    BindScriptPCMCallbacks(self, clip);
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
