// Internal calls of MirelEngine.AudioSource: one-shot plays, Stop and the volume, over the audio
// system's source.
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/ExportGenerated/ScriptingMarshalling.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"

#include <mono/metadata/object.h>

namespace
{
AudioSource& SourceOf(MonoObject* self)
{
    return *ScriptingWrapperToOrRaise<AudioSource>(self);
}

// A null or destroyed clip plays nothing and raises nothing.
void AudioSource_CUSTOM_PlayOneShot(MonoObject* self, MonoObject* clip, float volumeScale)
{
    AudioSource& source = SourceOf(self);
    if (AudioClip* resolved = ScriptingWrapperTo<AudioClip>(clip))
        source.PlayOneShot(*resolved, volumeScale);
}

void AudioSource_CUSTOM_INTERNAL_CALL_Stop(MonoObject* self)
{
    SourceOf(self).Stop();
}

void AudioSource_Set_Custom_PropVolume(MonoObject* self, float volume)
{
    SourceOf(self).SetVolume(volume);
}

float AudioSource_Get_Custom_PropVolume(MonoObject* self)
{
    return SourceOf(self).GetVolume();
}
}

MIREL_INTERNAL_CALL(AudioSource, PlayOneShot, AudioSource_CUSTOM_PlayOneShot)
MIREL_INTERNAL_CALL(AudioSource, INTERNAL_CALL_Stop, AudioSource_CUSTOM_INTERNAL_CALL_Stop)
MIREL_INTERNAL_CALL(AudioSource, set_volume, AudioSource_Set_Custom_PropVolume)
MIREL_INTERNAL_CALL(AudioSource, get_volume, AudioSource_Get_Custom_PropVolume)
