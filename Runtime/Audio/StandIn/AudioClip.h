#pragma once
// Stand-in for the audio system's clip (class 83) as far as scripts use it: a clip made by a
// script (InitUserClip) holds its samples as 32-bit float PCM, interleaved by channel, and
// scripts read and write them. The audio kit is not there yet, so the clip's "sound" is the
// sample buffer itself; nothing is played. A clip read from data keeps its stored form whole
// (the encoded file image and the codes that describe it), so that files written now stay
// valid for the audio area, which replaces this file and makes its sound from those bytes.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AudioClip : public NamedObject
{
public:
    static constexpr int kClassID = ClassID(AudioClip);

    AudioClip(MemLabelId label, ObjectCreationMode mode);
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();

    // Class version 4, after the NamedObject part: "m_Format" (SInt32, the kit's sample-format
    // code), "m_Type" (SInt32, the kit's sound-type code), "m_3D", "m_UseHardware" (bool each),
    // alignment to 4, "m_Stream" (int: 0 decode at load, 1 compressed in memory, 2 streamed),
    // "m_AudioData" (SInt32 byte count, the encoded file image), alignment to 4.
    DECLARE_OBJECT_SERIALIZE()

    // The stored description of the encoded data (what a data clip is read with).
    int GetSoundType() const { return m_Type; }
    int GetSampleFormat() const { return m_Format; }
    int GetLoadMode() const { return m_LoadMode; }
    bool UsesHardware() const { return m_UseHardware; }
    // The encoded file image (a WAV file, ...) as stored; empty for a script clip.
    const dynamic_array<uint8_t>& GetAudioData() const { return m_AudioData; }
    // For the data builder: the clip's encoded image and its codes.
    void SetAudioData(const uint8_t* bytes, size_t size, int soundType, int sampleFormat, bool is3D, int loadMode);

    // Names the clip and creates its sound: sampleFrames frames of `channels` interleaved 32-bit
    // floats (silence) at `frequency` samples per second. A streamed clip takes its samples from
    // its script's reader callback, so it keeps none here. False (logged, the clip unchanged)
    // for counts that are not positive or a buffer too large to allocate.
    bool InitUserClip(const char* name, int sampleFrames, int channels, int frequency, bool is3D, bool stream);

    // Whether the sound exists (a script clip has one once it is initialised).
    bool ReadyToPlay() const { return m_HasSound; }
    int GetFrequency() const { return m_Frequency; }
    int GetChannels() const { return m_Channels; }
    // Length in sample frames.
    int GetSampleCount() const { return m_SampleFrames; }
    float GetLengthSeconds() const;
    bool Is3D() const { return m_Is3D; }
    bool IsStream() const { return m_Stream; }

    // Writes `frames` frames (frames × channels floats) from `data` starting at frame `offset`.
    // A streamed clip refuses ("Cannot set data on streamed sample"); what does not fit is
    // dropped and reported ("Data too long to fit the audioclip: %s. %i sample(s) discarded").
    // False when nothing could be written.
    bool SetData(const float* data, int frames, int offset);
    // Reads `frames` frames into `data` from frame `offset`. A streamed clip refuses ("Cannot
    // get data from streamed sample"); past the end only what exists is copied and reported
    // ("Data longer than the AudioClip: %s. %i sample(s) copied"), the rest of data untouched.
    bool GetData(float* data, int frames, int offset) const;

    size_t GetRuntimeMemorySize() const override { return m_Samples.size() * sizeof(float) + m_AudioData.size(); }


private:
    // The frames of [offset, offset + frames) that exist; false (logged) for a clip without
    // sound or a negative offset or count.
    bool ClampRange(int frames, int offset, int& available, const char* operation) const;

    dynamic_array<float> m_Samples;   // the sound: m_SampleFrames × m_Channels floats
    dynamic_array<uint8_t> m_AudioData;   // the stored encoded file image ("m_AudioData")
    int m_Type = 0;          // "m_Type"
    int m_Format = 0;        // "m_Format"
    int m_LoadMode = 0;      // "m_Stream"
    bool m_UseHardware = false;
    int m_SampleFrames = 0;
    int m_Channels = 0;
    int m_Frequency = 0;
    bool m_Is3D = true;      // "m_3D"
    bool m_Stream = false;
    bool m_HasSound = false;
};

// Runs the AudioClip constructor on memory of sizeof(AudioClip) bytes.
AudioClip* ConstructAudioClip(void* memory, MemLabelId label, ObjectCreationMode mode);
