#pragma once
// The audio asset (class 83): the encoded file image read from a serialized file (or a window of
// the streamed resource file), turned into a kit sound in one of three load modes: decoded into
// memory at load (0), kept compressed in memory (1), streamed (2). Streamed clips that play more
// than once at a time get one kit sound per play (stream instances). Scripts also make clips
// (InitUserClip) and read and write their samples.
//
// Threads: the loading thread makes the sound of a clip read from a file
// (AfterLoadOnLoadingThread); everything else runs on the main thread.
#include "Platform/FMOD/AudioKit.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class AudioWebStream;

class AudioClip : public NamedObject
{
public:
    static constexpr int kClassID = ClassID(AudioClip);

    // Load modes ("m_Stream").
    enum LoadMode
    {
        kDecompressOnLoad = 0,
        kCompressedInMemory = 1,
        kStreamFromDisk = 2,
    };

    AudioClip(MemLabelId label, ObjectCreationMode mode);
    // Unloads the sound (every stream instance with it).
    ~AudioClip() override;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();

    // Class version 4, after the NamedObject part: "m_Format" (SInt32, the kit's sample-format
    // code), "m_Type" (SInt32, the kit's sound-type code), "m_3D", "m_UseHardware" (bool each),
    // alignment to 4, "m_Stream" (int load mode), "m_AudioData" (SInt32 byte count, the encoded
    // file image), alignment to 4. Read with load mode 2 from a file that has a streamed resource
    // image, the data is not inline: two UInt32 follow, its size and then its offset in that
    // file, and the clip keeps the file's path instead of the bytes.
    DECLARE_OBJECT_SERIALIZE()

    // Makes the sound (LoadSound), except after the loading thread already did (mode bit 2).
    void AfterLoad(AfterLoadMode mode) override;
    void AfterLoadOnLoadingThread() override;

    // The stored description of the encoded data.
    int GetSoundType() const { return m_Type; }
    int GetSampleFormat() const { return m_Format; }
    int GetLoadMode() const { return m_LoadMode; }
    bool UsesHardware() const { return m_UseHardware; }
    // The encoded file image as stored; emptied once the kit holds its own decoded or
    // compressed copy; empty for a script clip and a clip read from the resource file.
    const dynamic_array<uint8_t>& GetAudioData() const { return m_AudioData; }
    // For the data builder and tests: the clip's encoded image and its codes.
    void SetAudioData(const uint8_t* bytes, size_t size, int soundType, int sampleFormat, bool is3D, int loadMode);
    void SetUseHardware(bool useHardware) { m_UseHardware = useHardware; }
    // The window of the resource file a streamed clip reads (empty path: none).
    const std::string& GetResourcePath() const { return m_ResourcePath; }
    uint32_t GetResourceOffset() const { return m_ResourceOffset; }
    uint32_t GetResourceSize() const { return m_ResourceSize; }

    // The kit mode the clip's sound is made with.
    uint32_t CalculateFMODMode() const;
    // The kit's creation record for the clip's sound.
    void FillCreateSoundInfo(FMOD::CreateSoundInfo& info);
    // Makes a kit sound from the data, the resource window or (a script clip) nothing: null when
    // there is none, with the manager's last error holding the kit's code and text.
    FMOD::Sound* CreateFMODSound();

    // Releases the old sound and makes a new one; false without one.
    bool LoadSound();
    // Releases the sound, or every stream instance's channel and sound.
    void UnloadSound();
    // Reads the stored form again when the image was freed, then LoadSound.
    bool ReloadFromDisk();

    // A new channel (paused) that plays the clip, null when none could be had. A clip that does
    // not stream plays its one sound on every channel; a streamed clip plays each instance on
    // one channel at a time, reusing an instance whose channel has finished.
    FMOD::Channel CreateChannel();
    bool IsStream() const { return (CalculateFMODMode() & FMOD::kModeCreateStream) != 0; }
    FMOD::Sound* GetSound() const { return m_Sound; }
    size_t GetStreamInstanceCount() const { return m_StreamInstances.size(); }
    // 0 once a sound exists, 3 before.
    int GetLoadState() const { return m_LoadState; }

    // A script clip's reader and position callbacks, bound by the scripting layer before the
    // clip's sound is made (without a reader the clip reads silence), with what they need: the
    // binding thread's scripting domain and the two managed methods, opaque here. The kit calls
    // the reader with the clip as the sound's user data: while the sound is made for a clip that
    // is not streamed (on the creating thread), on the kit's mixer thread for a streamed one.
    struct ScriptReader
    {
        FMOD::PCMReadCallback read = nullptr;
        FMOD::PCMSetPositionCallback setPosition = nullptr;
        void* domain = nullptr;
        void* readMethod = nullptr;
        void* setPositionMethod = nullptr;
    };
    void SetScriptReader(const ScriptReader& reader) { m_ScriptReader = reader; }
    const ScriptReader& GetScriptReader() const { return m_ScriptReader; }

    // Names the clip and makes its kit sound: sampleFrames frames of `channels` 32-bit floats at
    // `frequency` samples per second, read from the script reader (silent without one, and
    // until written). False (logged, the clip unchanged)
    // for counts that are not positive or too many samples; false (logged with the kit's text)
    // when the kit makes no sound (no audio system, or a channel layout it cannot mix: 1, 2, 4,
    // 6, 7 and 8 channels are mixed).
    bool InitUserClip(const char* name, int sampleFrames, int channels, int frequency, bool is3D, bool stream);

    // True once the clip has a sound; a clip fed by a web download tries to make it first.
    bool ReadyToPlay();

    // Feeds the clip from a web download (borrowed: it must outlive the clip's sound). A clip
    // that is not `streaming` makes its sound once the download is complete; a streaming one
    // plays what has arrived. Null ends the feed.
    void SetWebStream(AudioWebStream* stream, bool streaming);
    bool IsExternallyFed() const { return m_ExternallyFed; }

    // Feeds the clip from a movie's decoded audio (an opaque reference to the movie; null ends
    // the feed): 16-bit mono samples at 22050 Hz that the movie's decoder queues with
    // QueueMovieAudio and the clip's stream takes from the front (TakeMovieAudio, on the kit's
    // stream thread). A movie-fed clip reports no length.
    void SetMovie(const void* movie);
    const void* GetMovie() const { return m_Movie; }
    void QueueMovieAudio(const void* bytes, size_t size);
    // Exactly `size` bytes from the front of the queue into data, the rest moved forward; false,
    // taking nothing, when fewer are queued.
    bool TakeMovieAudio(void* data, size_t size);
    int GetFrequency() const { return m_Frequency; }
    int GetChannels() const { return m_Channels; }
    int GetBitsPerSample() const { return m_BitsPerSample; }
    // Length in sample frames, and in seconds: from the kit sound (0 without one).
    int GetSampleCount() const;
    float GetLengthSeconds() const;
    bool Is3D() const { return m_Is3D; }

    // Sample access, on the sound's samples (frames × channels floats, interleaved): writes
    // `frames` frames from `data` at frame `offset`, converted to the sound's format and clamped
    // to its range (NaN written as 0). A streamed clip refuses ("Cannot set data on streamed
    // sample"); more frames than the clip holds are cut to its length ("Data too long to fit the
    // audioclip: %s. %i sample(s) discarded"); a range that runs past the end continues at the
    // start. False when nothing was written.
    bool SetData(const float* data, int frames, int offset);
    // Reads `frames` frames into `data` from frame `offset`, continuing at the start past the
    // end. A streamed clip refuses ("Cannot get data from streamed sample"); an array longer
    // than the clip gets the clip's frames ("Data longer than the AudioClip: %s. %i sample(s)
    // copied"), the rest of it untouched.
    bool GetData(float* data, int frames, int offset) const;

    size_t GetRuntimeMemorySize() const override;

private:
    struct StreamInstance
    {
        FMOD::Sound* sound;
        FMOD::Channel channel;   // null until the instance first plays
    };

    // Type, format, channels, bits and frequency from the sound (type and format only where
    // still 0), and 3D from its mode.
    void ReadSoundFormat();
    struct LockedRegions
    {
        void* ptr1 = nullptr;
        void* ptr2 = nullptr;
        unsigned len1 = 0, len2 = 0;
    };
    // How the sound holds its samples, read from the sound itself at each access: the one source
    // of both the byte sizes and the conversion of GetData and SetData. The stored "m_Format"
    // may name another format than the image decodes to (an 8-bit WAV stored as 16-bit).
    struct SampleLayout
    {
        int format = 0;
        int channels = 0;
        size_t bytesPerSample = 0;
        size_t FrameBytes() const { return size_t(channels) * bytesPerSample; }
    };
    // False (logged) without a sound, for a stream, for a negative offset or count, or when the
    // sound's format is none the conversion knows or its channels are not the clip's.
    bool CheckSampleAccess(int frames, int offset, const char* operation, const char* streamedMessage, SampleLayout& layout) const;
    // Locks the bytes of [offset, offset + frames) (wrapping to the start); false (logged, and
    // unlocked again) when the kit refuses or answers more than asked or a part of a sample.
    bool LockFrames(const SampleLayout& layout, int frames, int offset, LockedRegions& regions) const;

    int m_Frequency = 0;
    int m_Type = 0;          // "m_Type"
    int m_Format = 0;        // "m_Format"
    int m_Channels = 0;
    bool m_Is3D = true;      // "m_3D"
    bool m_UseHardware = false;
    int m_BitsPerSample = 0;
    dynamic_array<uint8_t> m_AudioData;   // "m_AudioData", the encoded file image
    int m_LoadMode = kDecompressOnLoad;   // "m_Stream"
    uint32_t m_ResourceOffset = 0;
    uint32_t m_ResourceSize = 0;
    std::string m_ResourcePath;
    // A script clip (InitUserClip): its length in frames, and whether it streams.
    bool m_UserClip = false;
    int m_UserSampleFrames = 0;
    bool m_UserStream = true;
    ScriptReader m_ScriptReader;
    // The web download feeding the clip (borrowed), and whether the clip streams from it.
    AudioWebStream* m_WebStream = nullptr;
    const void* m_Movie = nullptr;
    std::mutex m_MovieAudioLock;
    dynamic_array<uint8_t> m_MovieAudio;   // guarded by m_MovieAudioLock
    bool m_ExternallyFed = false;
    bool m_StreamingWebClip = false;
    FMOD::Sound* m_Sound = nullptr;       // owned; also the first stream instance's
    int m_LoadState = 3;
    std::vector<StreamInstance> m_StreamInstances;   // each sound owned
};

// Runs the AudioClip constructor on memory of sizeof(AudioClip) bytes.
AudioClip* ConstructAudioClip(void* memory, MemLabelId label, ObjectCreationMode mode);
