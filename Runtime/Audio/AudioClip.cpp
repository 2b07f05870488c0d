/*
 * Turns a clip's audio into sounds of the audio kit and starts channels on them. The source is the
 * clip's own bytes, a range of a resource file, a script's reader, a web download or a movie;
 * loading or a setter records it, LoadSound creates the sound and reads its format back, and
 * CreateChannel plays it. CalculateFMODMode derives the creation mode from the current fields, and
 * its stream flag also decides how sounds are shared and owned. When m_StreamInstances has entries
 * it owns the sounds, m_Sound being one of them; otherwise m_Sound is owned alone. Only the movie
 * audio queue has a lock.
 */
#include "Runtime/Audio/AudioClip.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioWebStream.h"
#include "Runtime/Audio/Utilities/ConvertToFloat.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
// The largest script clip: 2^28 floats (1 GiB of samples).
constexpr int64_t kMaximumUserClipFloats = int64_t(1) << 28;
// What a movie's decoder queues: 16-bit mono at this rate.
constexpr int kMovieFrequency = 22050;

// Types the kit keeps as a compressed sample in memory; other types stream from memory instead.
bool KeepsCompressedSample(int type)
{
    switch (type)
    {
    case 2: case 9: case 10: case 12: case 13: case 17: case 20: case 21: case 22:
        return true;
    default:
        return false;
    }
}

// Tracker and MPEG types seek sample-exactly only with accurate time.
bool NeedsAccurateTime(int type)
{
    return type == FMOD::kSoundTypeIT || type == FMOD::kSoundTypeMOD || type == FMOD::kSoundTypeMPEG ||
           type == FMOD::kSoundTypeS3M || type == FMOD::kSoundTypeXM;
}

// The samples of a script clip until its script's reader runs: silence. Called by the kit on the
// creating thread (a clip that is not streamed) or on its mixer thread (a streamed one).
FMOD::Result SilentUserClipRead(FMOD::Sound*, void* data, unsigned length)
{
    // The length is in bytes, and zero bytes read as 0.0f in the float format that InitUserClip
    // gives script clips.
    std::memset(data, 0, length);
    return FMOD::kOK;
}
} // namespace

AudioClip::AudioClip(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
    , m_AudioData(kMemAudioData)
    , m_MovieAudio(kMemAudioData)
{
}

AudioClip::~AudioClip()
{
    // Runs before the members are destroyed, which matters because a stream opened from memory
    // still reads m_AudioData.
    UnloadSound();
}

void AudioClip::RegisterClass()
{
    // The base class has to be registered before a class that names it as its parent.
    if (Object::GetClassInfo(ClassID(NamedObject)) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(NamedObject), "AudioClip", sizeof(AudioClip), &ProduceObject<AudioClip>, false);
}

// The order of the transfers is the stored layout, so fields cannot be reordered without breaking
// existing data. A pass that only remaps object references skips the clip's own fields, as none of
// them is such a reference.
template<class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.TransferWithTypeString(m_Format, "m_Format", "SInt32");
        transfer.TransferWithTypeString(m_Type, "m_Type", "SInt32");
        transfer.Transfer(m_Is3D, "m_3D");
        transfer.Transfer(m_UseHardware, "m_UseHardware");
        // The two bools take two bytes; aligning puts the next integer back on a four-byte
        // boundary.
        transfer.Align();
        transfer.Transfer(m_LoadMode, "m_Stream");
        if constexpr (TransferFunction::kIsReading)
        {
            // Cleared on every read, so that a clip read again with embedded bytes does not keep
            // pointing at its former resource file.
            m_ResourcePath.clear();
            m_ResourceOffset = m_ResourceSize = 0;
            if (m_LoadMode == kStreamFromDisk)
            {
                // A streamed clip's bytes stay in the streamed resource file: (size, offset).
                CacheWrapReader& reader = transfer.GetCachedReader();
                reader.SetActiveResourceImage(reader.GetResourceImage(CacheWrapReader::kResourceImageResS));
                StreamingInfo info;
                if (transfer.TransferStreamedResourceInfo(info))
                {
                    // The streamed form has no embedded bytes, hence the return before m_AudioData
                    // is read. When no streaming info is found, reading goes on with the embedded
                    // array.
                    m_AudioData.clear();
                    m_ResourcePath = info.path;
                    m_ResourceOffset = static_cast<uint32_t>(info.offset);
                    m_ResourceSize = static_cast<uint32_t>(info.size);
                    return;
                }
            }
        }
        transfer.Transfer(m_AudioData, "m_AudioData");
        transfer.Align();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(AudioClip)

void AudioClip::AfterLoad(AfterLoadMode mode)
{
    NamedObject::AfterLoad(mode);
    if ((mode & 2) != 0)
        return;   // the loading thread made the sound
    LoadSound();
}

void AudioClip::AfterLoadOnLoadingThread()
{
    // AfterLoad skips its own LoadSound when mode has bit 2 set; otherwise the sound made here
    // would be released and created a second time.
    LoadSound();
}

// Only stores the data and its description. LoadSound has to follow before a sound is made from
// it.
void AudioClip::SetAudioData(const uint8_t* bytes, size_t size, int soundType, int sampleFormat, bool is3D, int loadMode)
{
    m_AudioData.assign(bytes, bytes + size);
    m_Type = soundType;
    m_Format = sampleFormat;
    m_Is3D = is3D;
    m_LoadMode = loadMode;
    m_ResourcePath.clear();
}

AudioClip* ConstructAudioClip(void* memory, MemLabelId label, ObjectCreationMode mode)
{
    return new (memory) AudioClip(label, mode);
}

// ---- Sound creation -----------------------------------------------------------------------

uint32_t AudioClip::CalculateFMODMode() const
{
    // The order of the tests is the priority of the sources: external feed, script, resource file,
    // then bytes in memory. A clip set to stream from disk but read with embedded bytes has no
    // resource path, so it gets kModeOpenMemory without the stream flag and is held as a sample.
    // LoadSound, CreateFMODSound and CreateChannel each ask again, so a field that changes the
    // stream flag must not change while sounds exist.
    uint32_t mode = FMOD::kModeLoopNormal | FMOD::kModeSoftware | FMOD::kModeMPEGSearch | FMOD::kMode3DCustomRolloff;
    mode |= m_Is3D ? FMOD::kMode3D : FMOD::kMode2D;
    if (m_ExternallyFed)
        mode |= FMOD::kModeCreateStream;
    else if (m_UserClip)
    {
        mode |= FMOD::kModeOpenUser;
        if (m_UserStream)
            mode |= FMOD::kModeCreateStream;
    }
    else if (!m_ResourcePath.empty())
        mode |= FMOD::kModeCreateStream;
    else if (m_LoadMode != kCompressedInMemory)
        mode |= FMOD::kModeOpenMemory;
    else if (KeepsCompressedSample(m_Type))
        mode |= FMOD::kModeCreateCompressedSample | FMOD::kModeOpenMemory;
    else
        mode |= FMOD::kModeCreateStream | FMOD::kModeOpenMemory;
    if (NeedsAccurateTime(m_Type))
        mode |= FMOD::kModeAccurateTime;
    return mode;
}

void AudioClip::FillCreateSoundInfo(FMOD::CreateSoundInfo& info)
{
    // Starts by describing the bytes in memory; script clips and resource files then replace the
    // length and add what they need.
    info = FMOD::CreateSoundInfo();
    info.length = static_cast<unsigned>(m_AudioData.size());
    info.numChannels = m_Channels;
    info.defaultFrequency = m_Frequency;
    info.format = m_Format;
    info.suggestedSoundType = m_Type;
    // Set already here, besides the setUserData calls after creation, because the kit can call the
    // read callback while it is still creating the sound.
    info.userData = this;
    if (m_UserClip)
    {
        // Bytes of float samples: 44100 stereo frames give 2 * 44100 * 4 = 352800. The limit in
        // InitUserClip keeps the product at 2^30 or less, which fits an unsigned.
        info.length = static_cast<unsigned>(m_Channels) * static_cast<unsigned>(m_UserSampleFrames) * 4u;
        info.pcmReadCallback = m_ScriptReader.read != nullptr ? m_ScriptReader.read : &SilentUserClipRead;
        info.pcmSetPositionCallback = m_ScriptReader.setPosition;
    }
    else if (!m_ResourcePath.empty())
    {
        // Offset and length pick out this clip's bytes, as the file can hold the data of others.
        info.length = m_ResourceSize;
        info.fileOffset = m_ResourceOffset;
    }
}

FMOD::Sound* AudioClip::CreateFMODSound()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetFMODSystem() == nullptr)
        return nullptr;
    if (m_ExternallyFed)
    {
        // A web stream takes precedence when both sources are set.
        if (m_WebStream == nullptr && m_Movie != nullptr)
        {
            // Set before the call, since the manager is given the clip itself and no rate or
            // channel count.
            m_Frequency = kMovieFrequency;
            m_Channels = 1;
            return manager->CreateFMODSoundFromMovie(this, m_Is3D);
        }
        if (m_WebStream == nullptr)
            return m_Sound;
        // A whole clip waits for the whole download.
        if (!m_StreamingWebClip && m_WebStream->GetProgress() != 1.0f)
            return nullptr;
        return manager->CreateFMODSoundFromWWW(m_WebStream, m_Is3D, m_Type, m_Format, m_Frequency, m_Channels, m_StreamingWebClip);
    }
    const uint32_t mode = CalculateFMODMode();
    FMOD::CreateSoundInfo info;
    FillCreateSoundInfo(info);
    // Script clips have no image to open, so the clip's name takes the place of the data pointer
    // and the samples come from the callbacks in info.
    if (m_UserClip)
        return manager->CreateFMODSound(GetName(), info, mode, false);
    if (m_ResourcePath.empty())
    {
        if (m_AudioData.empty())
            return nullptr;
        FMOD::Sound* sound = manager->CreateFMODSound(reinterpret_cast<const char*>(m_AudioData.data()), info, mode, m_UseHardware);
        // A sample holds its own decoded or compressed copy; a stream reads the image.
        if (sound != nullptr && !(mode & FMOD::kModeCreateStream))
            m_AudioData.clear_dealloc();
        return sound;
    }
    return manager->CreateFMODSound(m_ResourcePath.c_str(), info, mode, m_UseHardware);
}

// Replaces whatever sound the clip had. m_LoadState ends as 0 on success and 3 on failure, and for
// an externally fed clip the 3 makes ReadyToPlay try again.
bool AudioClip::LoadSound()
{
    UnloadSound();
    FMOD::Sound* sound = CreateFMODSound();
    if (sound == nullptr)
    {
        m_LoadState = 3;
        // Kit failures leave only the manager's last error, except a clip too long to decode
        // into memory: that one is the clip's settings, and says so.
        const AudioManager* manager = GetAudioManagerPtr();
        // Without bytes or a path, CreateFMODSound returns before asking the kit, and the last
        // error would belong to some earlier call. The bytes are still there to test, because they
        // are dropped only after a successful creation.
        const bool reachedTheKit = !m_UserClip && !m_ExternallyFed && (!m_AudioData.empty() || !m_ResourcePath.empty());
        if (reachedTheKit && manager != nullptr && manager->GetLastErrorCode() == FMOD::kErrMemory &&
            !(CalculateFMODMode() & FMOD::kModeCreateStream))
            ErrorStringObject(FormatString("The AudioClip %s is too long to decode into memory (more than %u MB with its mixing copies); "
                                           "load it as a stream",
                                           GetName(), unsigned(FMOD::kMaximumDecodedSampleBytes >> 20)),
                              GetInstanceID());
        return false;
    }
    m_Sound = sound;
    m_Sound->setUserData(this);
    m_LoadState = 0;
    // A plain stream enters the list with an empty channel, so the first CreateChannel finds it
    // free and plays it. Streaming web clips and hardware streams stay out of the list, because
    // CreateChannel makes a new sound for each of their plays.
    const bool streams = (CalculateFMODMode() & FMOD::kModeCreateStream) != 0;
    if (streams && !m_UseHardware && !m_StreamingWebClip)
        m_StreamInstances.push_back({m_Sound, FMOD::Channel()});
    // Has to come before the release below, which gives up the sound that the format is read from.
    ReadSoundFormat();
    if (streams && m_UseHardware)
    {
        // Each play of a hardware-decoded stream makes its own sound.
        m_Sound->release();
        m_Sound = nullptr;
    }
    return true;
}

// Needs a sound in m_Sound. Type and format are filled in only when still 0, so known values
// survive; channels, bits, frequency and the 3D flag are overwritten with what the kit reports.
void AudioClip::ReadSoundFormat()
{
    int type = 0, format = 0, channels = 0, bits = 0;
    m_Sound->getFormat(&type, &format, &channels, &bits);
    if (m_Type == 0)
        m_Type = type;
    if (m_Format == 0)
        m_Format = format;
    m_Channels = channels;
    m_BitsPerSample = bits;
    float frequency = 0.0f;
    m_Sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
    m_Frequency = static_cast<int>(frequency);
    uint32_t mode = 0;
    m_Sound->getMode(&mode);
    m_Is3D = (mode & FMOD::kMode3D) != 0;
}

void AudioClip::UnloadSound()
{
    // With entries in the list, m_Sound is one of those sounds, so only one of the two branches
    // may release; doing both would release it twice.
    if (!m_StreamInstances.empty())
    {
        for (StreamInstance& instance : m_StreamInstances)
        {
            // The channel is stopped before the sound it plays is released.
            if (instance.channel)
                instance.channel.stop();
            instance.sound->release();
        }
        m_StreamInstances.clear();
    }
    else if (m_Sound != nullptr)
        m_Sound->release();
    m_Sound = nullptr;
}

bool AudioClip::ReloadFromDisk()
{
    // A clip held as a sample has dropped its bytes after creation, so they are read from the file
    // again before a new sound can be made. A script clip has nothing on disk, and its sound is
    // just created anew.
    if (m_AudioData.empty() && m_ResourcePath.empty() && !m_UserClip && GetPersistentManager() != nullptr)
        GetPersistentManager()->ReloadFromDisk(this);
    return LoadSound();
}

// Starts the clip and returns its channel, an empty one on failure. All plays of a sample share
// one sound; a stream has a single read position, so plays that overlap need separate sounds.
FMOD::Channel AudioClip::CreateChannel()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetFMODSystem() == nullptr)
        return FMOD::Channel();
    FMOD::Channel channel;
    const uint32_t mode = CalculateFMODMode();
    if (!(mode & FMOD::kModeCreateStream))
    {
        if (m_Sound == nullptr)
            return FMOD::Channel();
        channel = manager->PlaySound(m_Sound);
    }
    else if (m_StreamingWebClip || m_UseHardware)
    {
        // Each play reads the download (or the data) from its start with a sound of its own.
        if (m_Sound != nullptr)
            m_Sound->release();
        // The clip keeps one sound of this kind, so a new play has released the one before it.
        m_Sound = CreateFMODSound();
        if (m_Sound == nullptr)
            return FMOD::Channel();
        m_Sound->setUserData(this);
        channel = manager->PlaySound(m_Sound);
    }
    else
    {
        // Takes the first stream whose channel neither plays nor is paused; a paused one still
        // needs its position. Three overlapping plays thus leave three sounds in the list, and
        // later plays reuse them once their channels have finished.
        for (StreamInstance& instance : m_StreamInstances)
        {
            bool playing = false, paused = false;
            if (instance.channel && (instance.channel.isPlaying(&playing) == FMOD::kOK && playing))
                continue;
            if (instance.channel && (instance.channel.getPaused(&paused) == FMOD::kOK && paused))
                continue;
            // The source that played the finished channel is not stopped: the kit's channels
            // carry a generation, so its stale handle answers "invalid handle" and its own
            // update drops it, and its one-shots play on.
            channel = manager->PlaySound(instance.sound);
            // If the kit refuses to play this instance, the loop goes on to the next free one.
            if (channel)
            {
                instance.channel = channel;
                break;
            }
        }
        if (!channel)
        {
            FMOD::Sound* sound = CreateFMODSound();
            if (sound == nullptr)
                return FMOD::Channel();
            sound->setUserData(this);
            channel = manager->PlaySound(sound);
            // The sound is listed even when playing it failed, so that UnloadSound releases it and
            // a later play can use it.
            m_StreamInstances.push_back({sound, channel});
            if (m_Sound == nullptr)
                m_Sound = sound;
        }
    }
    if (channel)
        channel.setMode(m_Is3D ? FMOD::kMode3D : FMOD::kMode2D);
    return channel;
}

// ---- Shape -------------------------------------------------------------------------------

bool AudioClip::ReadyToPlay()
{
    // Polling drives externally fed clips: each call tries the creation again until it succeeds. A
    // web clip that is not streamed, at progress 0.5, gets no sound and answers false; once the
    // progress is 1.0 the same call creates the sound.
    if (m_ExternallyFed && m_LoadState != 0)
        return LoadSound();
    return m_Sound != nullptr || !m_StreamInstances.empty();
}

void AudioClip::SetWebStream(AudioWebStream* stream, bool streaming)
{
    // The old sound may still read the previous download, so it goes before the pointer is
    // replaced. State 3 then makes ReadyToPlay create the new sound.
    UnloadSound();
    m_LoadState = 3;
    m_WebStream = stream;
    // The clip stays externally fed while the other source, the movie, is still set.
    m_ExternallyFed = stream != nullptr || m_Movie != nullptr;
    m_StreamingWebClip = stream != nullptr && streaming;
}

void AudioClip::SetMovie(const void* movie)
{
    UnloadSound();
    m_LoadState = 3;
    m_Movie = movie;
    m_ExternallyFed = movie != nullptr || m_WebStream != nullptr;
    // Audio left from the former movie is dropped, under the lock that QueueMovieAudio and
    // TakeMovieAudio share.
    std::lock_guard<std::mutex> lock(m_MovieAudioLock);
    m_MovieAudio.clear_dealloc();
}

void AudioClip::QueueMovieAudio(const void* bytes, size_t size)
{
    if (bytes == nullptr || size == 0)
        return;
    std::lock_guard<std::mutex> lock(m_MovieAudioLock);
    // New bytes go behind those still waiting, so they are taken in the order they were queued.
    const size_t queued = m_MovieAudio.size();
    m_MovieAudio.resize_uninitialized(queued + size);
    std::memcpy(m_MovieAudio.data() + queued, bytes, size);
}

// All or nothing: with 1000 bytes queued and 2048 wanted, the answer is false and both the queue
// and data stay untouched.
bool AudioClip::TakeMovieAudio(void* data, size_t size)
{
    std::lock_guard<std::mutex> lock(m_MovieAudioLock);
    if (m_MovieAudio.size() < size)
        return false;
    std::memcpy(data, m_MovieAudio.data(), size);
    const size_t rest = m_MovieAudio.size() - size;
    // Moves the rest to the front; the two ranges can overlap, which memcpy does not allow. Taking
    // 2048 of 3000 bytes leaves 952.
    std::memmove(m_MovieAudio.data(), m_MovieAudio.data() + size, rest);
    m_MovieAudio.resize_uninitialized(rest);
    return true;
}

// Counts frames, that is samples per channel, as the kit's PCM unit does. A movie, or a clip that
// holds no sound at the moment, gives 0.
int AudioClip::GetSampleCount() const
{
    unsigned length = 0;
    if (m_Movie != nullptr || m_Sound == nullptr || m_Sound->getLength(&length, FMOD::kTimeUnitPCM) != FMOD::kOK)
        return 0;
    // Capped at the largest int, so a longer sound does not turn negative.
    return static_cast<int>(std::min<unsigned>(length, 0x7fffffff));
}

float AudioClip::GetLengthSeconds() const
{
    unsigned milliseconds = 0;
    if (m_Movie != nullptr || m_Sound == nullptr || m_Sound->getLength(&milliseconds, FMOD::kTimeUnitMs) != FMOD::kOK)
        return 0.0f;
    return static_cast<float>(milliseconds) / 1000.0f;
}

// What is counted follows the load mode: the kit's memory for the sound, the system's stream
// buffer size, or the clip's byte array. The array counts with its capacity, which is what it has
// allocated.
size_t AudioClip::GetRuntimeMemorySize() const
{
    unsigned used = 0;
    if (m_Sound != nullptr)
        m_Sound->getMemoryUsed(&used);
    switch (m_LoadMode)
    {
    case kDecompressOnLoad:
        return used;
    case kStreamFromDisk:
    {
        AudioManager* manager = GetAudioManagerPtr();
        unsigned size = 0, unit = 0;
        if (manager != nullptr && manager->GetFMODSystem() != nullptr)
            manager->GetFMODSystem()->getStreamBufferSize(&size, &unit);
        return size;
    }
    case kCompressedInMemory:
        if (m_Type == 9 || m_Type == 22)
            return m_AudioData.capacity();
        if (m_Type == 14)
            return m_AudioData.capacity() + used;
        return used;
    default:
        return 0;
    }
}

// ---- Script clips and sample access -----------------------------------------------------------

bool AudioClip::InitUserClip(const char* name, int sampleFrames, int channels, int frequency, bool is3D, bool stream)
{
    // Both checks come before any change, so refused arguments leave the clip's earlier sound and
    // fields as they were.
    if (sampleFrames <= 0 || channels <= 0 || frequency <= 0)
    {
        ErrorStringObject(FormatString("Could not create the AudioClip %s: length (%d), channels (%d) and frequency (%d) must be positive",
                                       name != nullptr ? name : "", sampleFrames, channels, frequency),
                          GetInstanceID());
        return false;
    }
    // Multiplied in 64 bits: 2^30 frames of 4 channels would be 2^32, which wraps in an int and
    // could slip under the limit.
    const int64_t floats = int64_t(sampleFrames) * channels;
    if (floats > kMaximumUserClipFloats)
    {
        ErrorStringObject(FormatString("Could not create the AudioClip %s: %lld samples are too many", name != nullptr ? name : "",
                                       static_cast<long long>(floats)),
                          GetInstanceID());
        return false;
    }
    // Sounds go first, as a stream from memory reads the bytes that are freed next.
    UnloadSound();
    m_AudioData.clear_dealloc();
    m_ResourcePath.clear();
    // These fields must be set before LoadSound, which takes mode, length and format from them.
    m_UserClip = true;
    m_UserSampleFrames = sampleFrames;
    m_UserStream = stream;
    m_Channels = channels;
    m_Frequency = frequency;
    m_Is3D = is3D;
    m_Format = FMOD::kFormatPCMFloat;
    m_BitsPerSample = 32;
    SetName(name != nullptr ? name : "");
    if (LoadSound())
        return true;
    // LoadSound prints nothing for script clips, so the failure is reported here. The clip remains
    // a script clip without a sound.
    const AudioManager* manager = GetAudioManagerPtr();
    ErrorStringObject(FormatString("Could not create the AudioClip %s: %s", GetName(),
                                   manager != nullptr && manager->GetFMODSystem() != nullptr ? manager->GetLastError().c_str()
                                                                                              : "there is no audio system"),
                      GetInstanceID());
    return false;
}

// The common gate of SetData and GetData. It passes only for a sound that is not streamed and
// whose layout fits the caller's array; layout is to be used only after true.
bool AudioClip::CheckSampleAccess(int frames, int offset, const char* operation, const char* streamedMessage, SampleLayout& layout) const
{
    if (m_Sound == nullptr)
    {
        ErrorStringObject(FormatString("Cannot %s data of the AudioClip %s: it has no sound yet", operation, GetName()), GetInstanceID());
        return false;
    }
    if (IsStream())
    {
        ErrorStringObject(FormatString("%s (%s)", streamedMessage, GetName()), GetInstanceID());
        return false;
    }
    // LockFrames converts both numbers to unsigned 64-bit values, where a negative one would
    // become huge.
    if (frames < 0 || offset < 0)
    {
        ErrorStringObject(FormatString("Cannot %s data of the AudioClip %s: negative offset (%d) or length (%d)", operation, GetName(), offset,
                                       frames),
                          GetInstanceID());
        return false;
    }
    int type = 0, bits = 0;
    layout = SampleLayout();
    m_Sound->getFormat(&type, &layout.format, &layout.channels, &bits);
    layout.bytesPerSample = size_t(BytesPerSampleOfFormat(layout.format));
    // The caller's array holds frames × the clip's channels: a sound of other channels or of a
    // format whose size is not its bits would be read or written past one of the two buffers.
    if (layout.bytesPerSample == 0 || layout.bytesPerSample * 8 != size_t(bits) || layout.channels <= 0 || layout.channels != m_Channels)
    {
        ErrorStringObject(FormatString("Cannot %s data of the AudioClip %s: its sound holds %d channel(s) of sample format %d (%d bits), the clip "
                                       "%d channel(s)",
                                       operation, GetName(), layout.channels, layout.format, bits, m_Channels),
                          GetInstanceID());
        return false;
    }
    return true;
}

// Locks the byte range of the frames. After true the caller has to unlock the regions; every
// failure leaves nothing locked.
bool AudioClip::LockFrames(const SampleLayout& layout, int frames, int offset, LockedRegions& regions) const
{
    // Computed in 64 bits and narrowed only after the range test. For 16-bit stereo a frame is 4
    // bytes, so offset 44100 starts at byte 176400. A range beyond 32 bits keeps the preset
    // kErrInvalidParam and ends in the same error path as a refusal by the kit.
    const uint64_t frameBytes = layout.FrameBytes();
    const uint64_t start = uint64_t(offset) * frameBytes, length = uint64_t(frames) * frameBytes;
    FMOD::Result result = FMOD::kErrInvalidParam;
    if (frameBytes != 0 && start <= 0xffffffffu && length <= 0xffffffffu)
        result = m_Sound->lock(unsigned(start), unsigned(length), &regions.ptr1, &regions.ptr2, &regions.len1, &regions.len2);
    if (result != FMOD::kOK)
    {
        ErrorStringObject(FMOD::FMOD_ErrorString(result), GetInstanceID());
        return false;
    }
    // More bytes than asked for would run past the end of the caller's array, which holds just the
    // requested frames.
    if (uint64_t(regions.len1) + regions.len2 > length)
    {
        WarningStringObject(FormatString("Array can not hold the number of samples (%d)", int(uint64_t(regions.len1) + regions.len2 - length)),
                            GetInstanceID());
        m_Sound->unlock(regions.ptr1, regions.ptr2, regions.len1, regions.len2);
        return false;
    }
    // The callers divide the region lengths by the sample size; a region ending inside a sample
    // would shift all values after it.
    if (regions.len1 % layout.bytesPerSample != 0 || regions.len2 % layout.bytesPerSample != 0)
    {
        ErrorStringObject(FormatString("Cannot reach the samples of the AudioClip %s: the sound answered part of a sample", GetName()),
                          GetInstanceID());
        m_Sound->unlock(regions.ptr1, regions.ptr2, regions.len1, regions.len2);
        return false;
    }
    return true;
}

bool AudioClip::SetData(const float* data, int frames, int offset)
{
    SampleLayout layout;
    if (!CheckSampleAccess(frames, offset, "set", "Cannot set data on streamed sample", layout))
        return false;
    const int samples = GetSampleCount();
    // Limits the count to the clip's length without regard to offset, since a range past the end
    // continues at the start. Writing 300 frames at offset 900 of a 1000-frame clip puts 100 at
    // the end and 200 at the beginning.
    if (samples < frames)
    {
        WarningStringObject(FormatString("Data too long to fit the audioclip: %s. %i sample(s) discarded", GetName(), frames - samples),
                            GetInstanceID());
        frames = samples;
    }
    LockedRegions regions;
    if (!LockFrames(layout, frames, offset, regions))
        return false;
    // Written in order: the first region, then the values after it into the second (the start).
    // Both regions together hold at most frames × channels samples of the sound's own format.
    const size_t first = regions.len1 / layout.bytesPerSample;
    // A format without a writer (24-bit) writes nothing.
    bool written = ConvertFromFloat(layout.format, data, first, static_cast<uint8_t*>(regions.ptr1));
    // There is a second region only when the range wrapped, and it is skipped once the first
    // conversion has failed.
    if (written && regions.ptr2 != nullptr)
        written = ConvertFromFloat(layout.format, data + first, regions.len2 / layout.bytesPerSample, static_cast<uint8_t*>(regions.ptr2));
    // The unlock is the left operand, so it runs even when nothing was written.
    return m_Sound->unlock(regions.ptr1, regions.ptr2, regions.len1, regions.len2) == FMOD::kOK && written;
}

// The mirror of SetData: data must have room for frames times the clip's channels, and a range
// past the end goes on from the start of the clip.
bool AudioClip::GetData(float* data, int frames, int offset) const
{
    SampleLayout layout;
    if (!CheckSampleAccess(frames, offset, "get", "Cannot get data from streamed sample", layout))
        return false;
    const int samples = GetSampleCount();
    if (samples < frames)
    {
        WarningStringObject(FormatString("Data longer than the AudioClip: %s. %i sample(s) copied", GetName(), samples), GetInstanceID());
        frames = samples;
    }
    LockedRegions regions;
    if (!LockFrames(layout, frames, offset, regions))
        return false;
    // Converted in the sound's own format: at most frames × channels values reach the array.
    const uint8_t* first = static_cast<const uint8_t*>(regions.ptr1);
    bool converted = ConvertToFloat(layout.format, first, first + regions.len1, data);
    if (converted && regions.ptr2 != nullptr)
    {
        const uint8_t* second = static_cast<const uint8_t*>(regions.ptr2);
        // Output continues after the values of the first region: 400 bytes of 16-bit samples fill
        // 200 floats, so the second region starts at data + 200.
        converted = ConvertToFloat(layout.format, second, second + regions.len2, data + regions.len1 / layout.bytesPerSample);
    }
    // Unlocked whether or not the conversion worked; the result reports the conversion alone.
    m_Sound->unlock(regions.ptr1, regions.ptr2, regions.len1, regions.len2);
    return converted;
}
