// Fuzz target: the audio kit's decoders (libsndfile's sampled formats, libopenmpt's tracker
// modules, raw PCM) over bytes in memory, made into a sample, a stream or a raw sound and mixed.
// Input:
//   byte 0: bits 0-1 the creation (0 sample, 1 stream, 2 raw sample, 3 compressed sample);
//           bits 2-4 the suggested type (none, WAV, AIFF, MPEG, MOD, IT, S3M, XM);
//           bits 5-7 the raw format (1..5) and, with byte 1, its channels;
//   byte 1: the raw channel count (1 + value % 2);
//   the encoded bytes.
// Checks: a sound is made or a kit code comes back, never anything else; a made sound has a
// channel count of 1..8 and a frequency above 0, its PCM length in bytes is its sample count
// times the frame size, a lock never answers regions past that length, and playing it for two
// blocks ends with the channel stopped cleanly.
#include "tests/Fuzz/FuzzSupport.h"

#include "Platform/FMOD/AudioKit.h"

using namespace FMOD;

namespace
{
System* TheSystem()
{
    static System* system = [] {
        System* s = nullptr;
        System_Create(&s);
        s->setOutput(kOutputNoSound);
        s->setManualClock(true);
        s->setDSPBufferSize(256, 4);
        s->init(4, 0, nullptr);
        return s;
    }();
    return system;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    static const int kTypes[] = {0, kSoundTypeWAV, kSoundTypeAIFF, kSoundTypeMPEG, kSoundTypeMOD, kSoundTypeIT, kSoundTypeS3M, kSoundTypeXM};
    System* system = TheSystem();
    const int creation = data[0] & 3;
    CreateSoundInfo info;
    info.length = unsigned(size - 2);
    info.suggestedSoundType = kTypes[(data[0] >> 2) & 7];
    uint32_t mode = kModeOpenMemory | kModeSoftware;
    mode |= creation == 1 ? kModeCreateStream : creation == 3 ? kModeCreateCompressedSample : kModeCreateSample;
    if (creation == 2)
    {
        mode |= kModeOpenRaw;
        info.format = 1 + (data[0] >> 5) % 5;
        info.numChannels = 1 + data[1] % 2;
        info.defaultFrequency = 22050;
    }
    Sound* sound = nullptr;
    const Result result = system->createSound(reinterpret_cast<const char*>(data + 2), mode, &info, &sound);
    MIREL_FUZZ_CHECK((result == kOK) == (sound != nullptr), "result %d, sound %p", result, static_cast<void*>(sound));
    MIREL_FUZZ_CHECK(result >= 0 && result <= 95, "result %d", result);
    if (sound == nullptr)
        return 0;
    int type = 0, format = 0, channels = 0, bits = 0;
    float frequency = 0;
    sound->getFormat(&type, &format, &channels, &bits);
    sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
    MIREL_FUZZ_CHECK(channels >= 1 && channels <= 8 && frequency > 0, "channels %d frequency %f", channels, frequency);
    unsigned samples = 0, bytes = 0;
    sound->getLength(&samples, kTimeUnitPCM);
    sound->getLength(&bytes, kTimeUnitPCMBytes);
    MIREL_FUZZ_CHECK(uint64_t(bytes) == uint64_t(samples) * unsigned(channels) * unsigned(bits / 8), "bytes %u samples %u", bytes, samples);
    if (creation != 1 && bytes > 0)
    {
        void *p1 = nullptr, *p2 = nullptr;
        unsigned l1 = 0, l2 = 0;
        if (sound->lock(bytes / 2, bytes, &p1, &p2, &l1, &l2) == kOK)
        {
            MIREL_FUZZ_CHECK(uint64_t(l1) + l2 <= bytes, "regions %u + %u of %u", l1, l2, bytes);
            std::memset(p1, 0, l1);
            if (p2 != nullptr)
                std::memset(p2, 0, l2);
            sound->unlock(p1, p2, l1, l2);
        }
    }
    Channel channel;
    if (system->playSound(sound, false, &channel) == kOK)
        system->mixFrames(512);
    sound->release();
    bool playing = true;
    MIREL_FUZZ_CHECK(channel.IsNull() || channel.isPlaying(&playing) == kErrInvalidHandle, "a released sound's channel plays on");
    return 0;
}
