// Sounds: creation (samples decoded whole, streams decoded while they play, user sounds filled
// by their PCM callback), lock and unlock of a sample's samples, and the sound's queries.
#include "Platform/FMOD/Internal/AudioKitLocal.h"


#include <algorithm>
#include <cstring>
#include <limits>

namespace FMOD
{
namespace
{
// What a decoded frame costs while the sample is made and kept: its native bytes, the float copy
// UploadSample makes and the mixer's float buffer.
uint64_t DecodedFrameCost(int format, int channels)
{
    // With a two-byte format in stereo this is 2 * (2 + 8) = 20 bytes a frame. createSound divides
    // the memory budget by it, so another copy added to a sample's path belongs in this sum.
    return uint64_t(channels) * (uint64_t(BytesPerSample(format)) + 2 * sizeof(float));
}

// Counts without an AL float layout, such as 3, 5 or 7, give 0. ValidateUserInfo and createSound
// treat that as a refusal, so UploadSample can count on a real format.
ALenum ALFloatFormat(int channels)
{
    switch (channels)
    {
        case 1: return AL_FORMAT_MONO_FLOAT32;
        case 2: return AL_FORMAT_STEREO_FLOAT32;
        case 4: return AL_FORMAT_QUAD32;
        case 6: return AL_FORMAT_51CHN32;
        case 8: return AL_FORMAT_71CHN32;
        default: return 0;
    }
}

// Looks for the sound, not for the AL buffer itself, so a voice that plays the sound's copy on a
// submix device counts as well. UploadSample then makes a new buffer where it might have filled
// the old one again.
bool VoiceUsesBuffer(const System::State& state, const Sound* sound)
{
    for (const Voice& voice : state.voices)
        if (voice.active && voice.sound == sound)
            return true;
    return false;
}

// Gives a sample's native samples to the mixer (a new AL buffer when a voice plays the old one).
Result UploadSample(System::State& state, Sound* sound)
{
    Sound::State& s = *sound->GetState();
    // Single values, not frames: 100 stereo frames are 200 samples.
    const size_t samples = s.pcm.size() / size_t(BytesPerSample(s.format));
    std::vector<float> floats(samples);
    NativeToFloat(s.format, s.pcm.data(), floats.data(), samples);
    // AL refuses new data for a buffer that is attached to a source. The old buffer therefore
    // plays on with the old samples, and its name is kept until Sound::release deletes it. With no
    // voice on the sound, the same name is filled again below.
    if (s.buffer != 0 && VoiceUsesBuffer(state, sound))
    {
        s.retiredBuffers.push_back(s.buffer);
        s.buffer = 0;
    }
    // Copies on submix devices are made again from the new samples when next asked for.
    DropSubmixBuffers(state, sound, false);
    if (s.buffer == 0)
        alGenBuffers(1, &s.buffer);
    // AL refuses an empty buffer: one frame of silence stands for none.
    if (floats.empty())
        floats.assign(size_t(s.channels), 0.0f);
    // The size is in bytes, and AL copies the data, so the float vector may go when this returns.
    alBufferData(s.buffer, ALFloatFormat(s.channels), floats.data(), ALsizei(floats.size() * sizeof(float)), s.frequency);
    return alGetError() == AL_NO_ERROR ? kOK : kErrMemory;
}

// The layout test is needed beside the range test: 3, 5 and 7 channels lie inside 1 to 8 and still
// have no AL format.
Result ValidateUserInfo(const CreateSoundInfo& info)
{
    if (info.numChannels <= 0 || info.numChannels > 8 || ALFloatFormat(info.numChannels) == 0 || info.defaultFrequency <= 0 ||
        BytesPerSample(info.format) == 0)
        return kErrInvalidParam;
    return kOK;
}
} // namespace

// Opens a byte source, puts a decoder on it, copies the decoder's format into the sound, then
// either decodes everything (a sample) or keeps the decoder (a stream). Until the end the
// unique_ptr owns the state and the sound merely points to it, so a failure path deletes the sound
// and leaves the state to the pointer. On failure the caller's pointer stays null.
Result System::createSound(const char* nameOrData, uint32_t mode, CreateSoundInfo* infoIn, Sound** soundOut)
{
    if (soundOut == nullptr)
        return kErrInvalidParam;
    *soundOut = nullptr;
    KitLock lock(*m_State);
    if (!m_State->initialised)
        return kErrInitialization;
    const CreateSoundInfo info = infoIn != nullptr ? *infoIn : CreateSoundInfo{};
    const bool user = (mode & kModeOpenUser) != 0;
    const bool memory = (mode & (kModeOpenMemory | kModeOpenMemoryPoint)) != 0;
    const bool callbacks = info.userOpen != nullptr;
    if (!user && !callbacks && nameOrData == nullptr)
        return kErrInvalidParam;
    // A bare pointer carries no size, so encoded data in memory needs an explicit length.
    if (memory && !user && info.length == 0)
        return kErrInvalidParam;

    auto state = std::make_unique<Sound::State>();
    state->system = this;
    state->mode = mode;
    state->userData = info.userData;
    state->stream = (mode & kModeCreateStream) != 0;
    Sound* sound = new Sound(state.get());
    std::unique_ptr<Decoder> decoder;
    Result result = kOK;
    if (user)
    {
        result = ValidateUserInfo(info);
        if (result == kOK)
            decoder = MakeUserDecoder(sound, info);
    }
    else
    {
        std::unique_ptr<ByteSource> source;
        if (callbacks)
            result = MakeCallbackSource(nameOrData, info, source);
        else if (memory)
        {
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(nameOrData);
            // A sample is decoded before this call returns and can read the caller's bytes in
            // place. A stream reads on afterwards, so it gets a copy, unless kModeOpenMemoryPoint
            // asks for the caller's own memory to be used.
            if (state->stream && !(mode & kModeOpenMemoryPoint))
            {
                state->encoded.assign(bytes, bytes + info.length);   // a stream reads its own copy
                bytes = state->encoded.data();
            }
            source = MakeMemorySource(bytes, info.length);
        }
        else
            result = MakeFileSource(nameOrData, info.fileOffset, info.length, source);
        if (result == kOK)
            result = OpenDecoder(std::move(source), mode, info, decoder);
    }
    // The decoder is looked at only after success. Past this point the channel count is one AL has
    // a layout for, which the divisions by frame size and frame cost rely on.
    if (result == kOK && (decoder->channels <= 0 || ALFloatFormat(decoder->channels) == 0 || decoder->frequency <= 0))
        result = kErrFormat;
    if (result != kOK)
    {
        delete sound;
        return result;
    }
    state->type = decoder->type;
    state->format = decoder->format;
    state->channels = decoder->channels;
    state->frequency = decoder->frequency;
    state->frames = decoder->frames;
    const size_t frameBytes = size_t(BytesPerSample(state->format)) * size_t(state->channels);
    // A request of 100 becomes 256 and one of 100000 becomes 65536; 0 keeps the state's default.
    // RefillStream fills stream buffers of this many frames.
    if (info.decodeBufferSize > 0)
        state->decodeFrames = std::clamp(info.decodeBufferSize, 256u, 65536u);
    if (!state->stream)
    {
        // A sample: decoded whole now (a user sound by its callback, on this thread), within the
        // memory budget. A declared length past the budget is refused before anything is decoded.
        const uint64_t frameCost = DecodedFrameCost(state->format, state->channels);
        // Rounded down, so that this many frames cannot cost more than the budget: at 20 bytes a
        // frame, 1010 bytes would allow 50 frames.
        const uint64_t budgetFrames = kMaximumDecodedSampleBytes / frameCost;
        if (state->frames > budgetFrames)
        {
            delete sound;
            return kErrMemory;
        }
        // A user sound takes this branch even with a length of 0. In the other one its callback
        // would be read until it gave nothing, which it may never do.
        if (state->frames > 0 || user)
        {
            state->pcm.resize(size_t(state->frames) * frameBytes);
            size_t got = 0;
            // A user sound is asked for about 16 KB at a time, which is 4096 frames at 4 bytes
            // each. The lower bound of 1 keeps the loop moving if a frame were larger than that.
            const size_t chunk = std::max<size_t>(1, (user ? 16384 / frameBytes : 65536));
            while (got < state->frames)
            {
                const size_t want = std::min<size_t>(chunk, size_t(state->frames) - got);
                const size_t n = decoder->ReadNative(state->pcm.data() + got * frameBytes, want);
                if (n == 0)
                    break;
                got += n;
            }
            // A decoder may end before its declared length. Trimming both values to what was read
            // keeps getLength and lock from covering frames that were not decoded.
            state->frames = got;
            state->pcm.resize(got * frameBytes);
        }
        else
        {
            // Length unknown (a callback stream, a module without a duration): read to the end,
            // refused once the decoded frames pass the budget.
            std::vector<uint8_t> block(65536 * frameBytes);
            for (;;)
            {
                const size_t n = decoder->ReadNative(block.data(), 65536);
                if (n == 0)
                    break;
                // Tested before the insert, so the kept samples do not grow past the budget even
                // for one block.
                if ((state->pcm.size() / frameBytes) + n > budgetFrames)
                {
                    delete sound;
                    return kErrMemory;
                }
                state->pcm.insert(state->pcm.end(), block.begin(), block.begin() + std::ptrdiff_t(n * frameBytes));
            }
            state->frames = state->pcm.size() / frameBytes;
        }
        // An empty user sound is accepted and gets the single silent frame from UploadSample.
        // Other sources that decode to nothing are refused.
        if (state->frames == 0 && !user)
        {
            delete sound;
            return kErrFormat;
        }
        result = UploadSample(*m_State, sound);
        if (result != kOK)
        {
            // Deleting the state frees its memory but not the AL name stored in it, so the buffer
            // goes first.
            if (sound->GetState()->buffer != 0)
                alDeleteBuffers(1, &sound->GetState()->buffer);
            delete sound;
            return result;
        }
    }
    else
        state->decoder = std::move(decoder);
    // From here the sound owns its state, and Sound::release deletes both.
    state.release();
    // System::close releases whatever is still in this list.
    m_State->sounds.push_back(sound);
    *soundOut = sound;
    return kOK;
}

// Ends the sound's voices, deletes its AL buffers on the main and submix devices, takes it off the
// system's list and frees it. The sound's pointer is dead afterwards.
Result Sound::release()
{
    System::State& sys = *m_State->system->GetState();
    {
        KitLock lock(sys);
        // Voices go first, because AL will not delete a buffer that a source still holds;
        // FinishVoice detaches it.
        for (Voice& voice : sys.voices)
            if (voice.active && voice.sound == this)
                FinishVoice(sys, voice);
        DropSubmixBuffers(sys, this, true);
        if (m_State->buffer != 0)
            alDeleteBuffers(1, &m_State->buffer);
        if (!m_State->retiredBuffers.empty())
            alDeleteBuffers(ALsizei(m_State->retiredBuffers.size()), m_State->retiredBuffers.data());
        sys.sounds.erase(std::remove(sys.sounds.begin(), sys.sounds.end(), this), sys.sounds.end());
    }
    // Done once the lock is let go. The lock belongs to the system, not to this sound, so it
    // outlives the state.
    delete m_State;
    delete this;
    return kOK;
}

// Treats the samples as a ring and hands out up to two byte ranges of it. With 1000 bytes, offset
// 800 and length 500, the first range is 200 bytes at 800 and the second 300 bytes at 0. The
// pointers lead straight into the native samples, so changes are heard only after unlock uploads
// them.
Result Sound::lock(unsigned offset, unsigned length, void** ptr1, void** ptr2, unsigned* len1, unsigned* len2)
{
    if (ptr1 == nullptr || ptr2 == nullptr || len1 == nullptr || len2 == nullptr)
        return kErrInvalidParam;
    KitLock guard(*m_State->system->GetState());
    *ptr1 = *ptr2 = nullptr;
    *len1 = *len2 = 0;
    if (m_State->stream)
        return kErrUnsupported;
    const size_t size = m_State->pcm.size();
    if (size == 0 || offset >= size)
        return kErrInvalidParam;
    // A length beyond the sample is cut to its size, so the two ranges cannot overlap.
    const size_t want = std::min<size_t>(length, size);
    const size_t first = std::min(want, size - offset);
    *ptr1 = m_State->pcm.data() + offset;
    *len1 = unsigned(first);
    if (want > first)
    {
        *ptr2 = m_State->pcm.data();
        *len2 = unsigned(want - first);
    }
    return kOK;
}

// Uploads the whole sample again, however small the locked part was, so its cost follows the
// sample's size. Voices already playing keep the old samples.
Result Sound::unlock(void* ptr1, void*, unsigned, unsigned)
{
    KitLock guard(*m_State->system->GetState());
    if (m_State->stream || ptr1 == nullptr)
        return kErrInvalidParam;
    return UploadSample(*m_State->system->GetState(), this);
}

// Only the frequency comes from the sound; the other three are fixed values. A null pointer skips
// its value.
Result Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
    KitLock guard(*m_State->system->GetState());
    if (frequency != nullptr)
        *frequency = float(m_State->frequency);
    if (volume != nullptr)
        *volume = 1.0f;
    if (pan != nullptr)
        *pan = 0.0f;
    if (priority != nullptr)
        *priority = 128;
    return kOK;
}

Result Sound::getLength(unsigned* length, unsigned unit)
{
    if (length == nullptr)
        return kErrInvalidParam;
    KitLock guard(*m_State->system->GetState());
    // Worked out in 64 bits and capped at the largest unsigned value, so a long sound reports that
    // maximum instead of wrapping round.
    const uint64_t frames = m_State->frames;
    uint64_t value = 0;
    switch (unit)
    {
        // Rounds down to whole milliseconds: 66150 frames at 44100 Hz give 1500.
        case kTimeUnitMs: value = m_State->frequency > 0 ? frames * 1000 / uint64_t(m_State->frequency) : 0; break;
        case kTimeUnitPCM: value = frames; break;
        case kTimeUnitPCMBytes: value = frames * uint64_t(BytesPerSample(m_State->format)) * uint64_t(m_State->channels); break;
        default: return kErrInvalidParam;
    }
    *length = unsigned(std::min<uint64_t>(value, std::numeric_limits<unsigned>::max()));
    return kOK;
}

// Describes the native samples, not the float copy that the mixer plays. The bits follow from the
// sample size, so two bytes give 16.
Result Sound::getFormat(int* type, int* format, int* channels, int* bits)
{
    KitLock guard(*m_State->system->GetState());
    if (type != nullptr)
        *type = m_State->type;
    if (format != nullptr)
        *format = m_State->format;
    if (channels != nullptr)
        *channels = m_State->channels;
    if (bits != nullptr)
        *bits = BytesPerSample(m_State->format) * 8;
    return kOK;
}

// If both loop bits are given, kModeLoopOff wins; if neither is, both are cleared. RefillStream
// reads this mode when a stream's data ends, so the change also reaches a stream that is already
// playing.
Result Sound::setMode(uint32_t mode)
{
    KitLock guard(*m_State->system->GetState());
    // Loop bits change how it plays; the others are fixed at creation.
    uint32_t kept = m_State->mode & ~(kModeLoopOff | kModeLoopNormal);
    if (mode & kModeLoopOff)
        kept |= kModeLoopOff;
    else if (mode & kModeLoopNormal)
        kept |= kModeLoopNormal;
    m_State->mode = kept;
    return kOK;
}

Result Sound::getMode(uint32_t* mode)
{
    if (mode == nullptr)
        return kErrInvalidParam;
    KitLock guard(*m_State->system->GetState());
    *mode = m_State->mode;
    return kOK;
}

Result Sound::setUserData(void* data)
{
    KitLock guard(*m_State->system->GetState());
    m_State->userData = data;
    return kOK;
}

Result Sound::getUserData(void** data)
{
    if (data == nullptr)
        return kErrInvalidParam;
    KitLock guard(*m_State->system->GetState());
    *data = m_State->userData;
    return kOK;
}

Result Sound::getMemoryUsed(unsigned* bytes)
{
    if (bytes == nullptr)
        return kErrInvalidParam;
    KitLock guard(*m_State->system->GetState());
    // The float copy is computed, not measured: 48000 stereo frames count as 384000 bytes. A
    // stream has no such copy.
    const uint64_t mixerCopy = m_State->stream ? 0 : m_State->frames * uint64_t(m_State->channels) * sizeof(float);
    const uint64_t total = m_State->pcm.size() + m_State->encoded.size() + mixerCopy;
    *bytes = unsigned(std::min<uint64_t>(total, std::numeric_limits<unsigned>::max()));
    return kOK;
}
} // namespace FMOD
