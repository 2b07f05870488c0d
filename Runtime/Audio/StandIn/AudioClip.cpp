/*
 * Holds two separate forms of a clip's sound: encoded bytes with their codes, filled by Transfer
 * or SetAudioData, and a float buffer that scripts write and read. InitUserClip must succeed
 * before SetData or GetData will copy, since it sets the frame and channel counts and m_HasSound.
 * Both accessors refuse a streamed clip, let ClampRange cut the request to the frames that exist,
 * then copy interleaved floats. Neither form is converted to the other here.
 */
#include "Runtime/Audio/StandIn/AudioClip.h"

#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
// The largest script clip: 2^28 floats (1 GiB of samples).
constexpr int64_t kMaximumUserClipFloats = int64_t(1) << 28;
}

AudioClip::AudioClip(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
    , m_Samples(kMemAudioData)
    , m_AudioData(kMemAudioData)
{
}

void AudioClip::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(NamedObject)) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(NamedObject), "AudioClip", sizeof(AudioClip), &ProduceObject<AudioClip>, false);
}

template<class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    // The clip adds no object references of its own, so a pass that remaps references has nothing
    // to visit past the base part.
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.TransferWithTypeString(m_Format, "m_Format", "SInt32");
        transfer.TransferWithTypeString(m_Type, "m_Type", "SInt32");
        transfer.Transfer(m_Is3D, "m_3D");
        transfer.Transfer(m_UseHardware, "m_UseHardware");
        // The two bools take two bytes, so this pads two more before the integer that follows. The
        // order of these calls is the stored layout and must stay as it is.
        transfer.Align();
        transfer.Transfer(m_LoadMode, "m_Stream");
        transfer.Transfer(m_AudioData, "m_AudioData");
        transfer.Align();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(AudioClip)

void AudioClip::SetAudioData(const uint8_t* bytes, size_t size, int soundType, int sampleFormat, bool is3D, int loadMode)
{
    // Replaces the stored image and its codes only: m_UseHardware, the float buffer and m_HasSound
    // keep their values.
    m_AudioData.assign(bytes, bytes + size);
    m_Type = soundType;
    m_Format = sampleFormat;
    m_Is3D = is3D;
    m_LoadMode = loadMode;
}

AudioClip* ConstructAudioClip(void* memory, MemLabelId label, ObjectCreationMode mode)
{
    return new (memory) AudioClip(label, mode);
}

bool AudioClip::InitUserClip(const char* name, int sampleFrames, int channels, int frequency, bool is3D, bool stream)
{
    if (sampleFrames <= 0 || channels <= 0 || frequency <= 0)
    {
        ErrorStringObject(FormatString("Could not create the AudioClip %s: length (%d), channels (%d) and frequency (%d) must be positive",
                                       name != nullptr ? name : "", sampleFrames, channels, frequency),
                          GetInstanceID());
        return false;
    }
    // Widened before multiplying: 172,800,000 frames of 16 channels make 2,764,800,000 floats,
    // which would overflow a 32-bit int.
    const int64_t floats = int64_t(sampleFrames) * channels;
    // A streamed clip allocates no buffer, so the limit does not apply to it. Exactly 2^28 floats
    // still pass, for example 134,217,728 stereo frames.
    if (!stream && floats > kMaximumUserClipFloats)
    {
        ErrorStringObject(FormatString("Could not create the AudioClip %s: %lld samples are too many", name != nullptr ? name : "",
                                       static_cast<long long>(floats)),
                          GetInstanceID());
        return false;
    }
    SetName(name != nullptr ? name : "");
    // Emptied first so that a clip initialised a second time starts as silence throughout and
    // keeps none of its old samples. A clip that becomes streamed ends with an empty buffer.
    m_Samples.clear();
    if (!stream)
        m_Samples.resize(static_cast<size_t>(floats));   // value-initialised: silence
    m_SampleFrames = sampleFrames;
    m_Channels = channels;
    m_Frequency = frequency;
    m_Is3D = is3D;
    m_Stream = stream;
    m_HasSound = true;
    return true;
}

float AudioClip::GetLengthSeconds() const
{
    // The frequency is 0 until InitUserClip succeeds, hence the guard. 66,150 frames at 44,100 per
    // second give 1.5.
    return m_Frequency > 0 ? static_cast<float>(static_cast<double>(m_SampleFrames) / m_Frequency) : 0.0f;
}

bool AudioClip::ClampRange(int frames, int offset, int& available, const char* operation) const
{
    if (!m_HasSound)
    {
        ErrorStringObject(FormatString("Cannot %s data of the AudioClip %s: it has no sound yet", operation, GetName()), GetInstanceID());
        return false;
    }
    if (frames < 0 || offset < 0)
    {
        ErrorStringObject(FormatString("Cannot %s data of the AudioClip %s: negative offset (%d) or length (%d)", operation, GetName(), offset,
                                       frames),
                          GetInstanceID());
        return false;
    }
    // With 1000 frames, offset 900 and 300 requested, 100 are available; an offset of 1000 or more
    // gives 0 and still succeeds. Subtracting from the frame count avoids the overflow that offset
    // + frames could have.
    available = offset >= m_SampleFrames ? 0 : std::min(frames, m_SampleFrames - offset);
    return true;
}

bool AudioClip::SetData(const float* data, int frames, int offset)
{
    // Must come before ClampRange: a streamed clip has a positive frame count but an empty buffer,
    // so the range check alone would let the copy run outside it.
    if (m_Stream)
    {
        ErrorStringObject("Cannot set data on streamed sample", GetInstanceID());
        return false;
    }
    int writable = 0;
    if (!ClampRange(frames, offset, writable, "set"))
        return false;
    if (writable < frames)
        WarningStringObject(FormatString("Data too long to fit the audioclip: %s. %i sample(s) discarded", GetName(), frames - writable),
                            GetInstanceID());
    // Offsets count frames while the buffer counts floats: frame 900 of a stereo clip starts at
    // float 1800.
    if (writable > 0)
        std::memcpy(m_Samples.data() + size_t(offset) * m_Channels, data, size_t(writable) * m_Channels * sizeof(float));
    // A request for zero frames, or one starting past the end, also returns false, the first
    // without a message.
    return writable > 0;
}

bool AudioClip::GetData(float* data, int frames, int offset) const
{
    if (m_Stream)
    {
        ErrorStringObject("Cannot get data from streamed sample", GetInstanceID());
        return false;
    }
    int readable = 0;
    if (!ClampRange(frames, offset, readable, "get"))
        return false;
    if (readable < frames)
        WarningStringObject(FormatString("Data longer than the AudioClip: %s. %i sample(s) copied", GetName(), readable), GetInstanceID());
    if (readable > 0)
        std::memcpy(data, m_Samples.data() + size_t(offset) * m_Channels, size_t(readable) * m_Channels * sizeof(float));
    return readable > 0;
}
