// The mix's outputs: an SDL2 audio device (queued, so the mixer thread paces on its queue), and
// the WAV writer (16-bit PCM; the header's sizes are written when the file closes).
#include "Platform/FMOD/Internal/AudioKitLocal.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace FMOD
{
namespace
{
// Appends the lowest bytes first, as WAV requires: 44100 in 4 bytes becomes 44 AC 00 00.
void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

class WavOutput final : public Output
{
public:
    // The first header has zero sizes and reserves the 44 bytes before the samples; the destructor
    // writes it again over the same place.
    WavOutput(FILE* file, int channels, int sampleRate) : m_File(file), m_Channels(channels), m_SampleRate(sampleRate) { WriteHeader(); }
    ~WavOutput() override
    {
        WriteHeader();
        std::fclose(m_File);
    }

    void Write(const float* interleaved, size_t frames) override
    {
        const size_t samples = frames * size_t(m_Channels);
        m_Buffer.resize(samples * 2);
        FloatToNative(kFormatPCM16, interleaved, m_Buffer.data(), samples);
        // Counts the bytes really written, so the final header matches the file even after a short
        // write.
        m_DataBytes += std::fwrite(m_Buffer.data(), 1, m_Buffer.size(), m_File);
    }

private:
    void WriteHeader()
    {
        // The RIFF size below is this value plus 36, so the limit keeps that sum within 32 bits.
        const uint32_t data = uint32_t(std::min<uint64_t>(m_DataBytes, 0xFFFFFFFFu - 36));
        std::vector<uint8_t> header;
        header.insert(header.end(), {'R', 'I', 'F', 'F'});
        // The 36 header bytes that follow this field, plus the samples.
        PutLE(header, 36 + data, 4);
        header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
        PutLE(header, 16, 4);
        // Format tag 1 is integer PCM, matching the 16-bit samples Write produces.
        PutLE(header, 1, 2);
        PutLE(header, uint32_t(m_Channels), 2);
        PutLE(header, uint32_t(m_SampleRate), 4);
        // Bytes per second, then bytes per frame: 48000 Hz stereo gives 192000 and 4.
        PutLE(header, uint32_t(m_SampleRate * m_Channels * 2), 4);
        PutLE(header, uint32_t(m_Channels * 2), 2);
        PutLE(header, 16, 2);
        header.insert(header.end(), {'d', 'a', 't', 'a'});
        PutLE(header, data, 4);
        std::fseek(m_File, 0, SEEK_SET);
        std::fwrite(header.data(), 1, header.size(), m_File);
        // Back to the end, so the next samples go after the header and not over it.
        std::fseek(m_File, 0, SEEK_END);
    }

    FILE* m_File;
    int m_Channels, m_SampleRate;
    uint64_t m_DataBytes = 0;
    std::vector<uint8_t> m_Buffer;
};

class SDLOutput final : public Output
{
public:
    // SDL opens a device paused, so it has to be started here before queued sound is heard.
    SDLOutput(SDL_AudioDeviceID device, int channels) : m_Device(device), m_Channels(channels) { SDL_PauseAudioDevice(device, 0); }
    ~SDLOutput() override { SDL_CloseAudioDevice(m_Device); }
    void Write(const float* interleaved, size_t frames) override
    {
        // SDL copies the samples and does not wait for them to play, so the caller must watch
        // QueuedFrames to keep the queue short.
        SDL_QueueAudio(m_Device, interleaved, Uint32(frames * size_t(m_Channels) * sizeof(float)));
    }
    // Converts the queue's bytes to frames: 8192 bytes of stereo float are 1024 frames.
    size_t QueuedFrames() const override { return SDL_GetQueuedAudioSize(m_Device) / (sizeof(float) * size_t(m_Channels)); }

private:
    SDL_AudioDeviceID m_Device;
    int m_Channels;
};

std::atomic<bool> s_DeviceOutputAvailable{true};

// Starts SDL's audio once, and only where a device may be looked for.
bool InitSDLAudio()
{
    // Tested before the static below, so a refusal here does not use up the single attempt to
    // start SDL.
    if (!s_DeviceOutputAvailable.load(std::memory_order_relaxed))
        return false;
    // Runs once and remembers a failure too, so later calls do not try again.
    static const bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return ok;
}
} // namespace

void SetDeviceOutputAvailable(bool available)
{
    s_DeviceOutputAvailable.store(available, std::memory_order_relaxed);
}

std::unique_ptr<Output> MakeWavOutput(const char* path, int channels, int sampleRate)
{
    FILE* file = std::fopen(path, "w+b");
    if (file == nullptr)
        return nullptr;
    return std::make_unique<WavOutput>(file, channels, sampleRate);
}

int SDLDriverCount()
{
    if (!InitSDLAudio())
        return 0;
    const int count = SDL_GetNumAudioDevices(0);
    // SDL may answer -1 when it cannot list the devices; callers see that as none.
    return count > 0 ? count : 0;
}

int SDLDriverChannels(int driver)
{
    SDL_AudioSpec format{};
    // Stereo is the answer whenever the device cannot be asked.
    if (!InitSDLAudio() || SDL_GetAudioDeviceSpec(driver, 0, &format) != 0)
        return 2;
    return format.channels > 0 ? format.channels : 2;
}

std::unique_ptr<Output> MakeSDLOutput(int driver, int channels, int sampleRate, Result& result)
{
    result = kErrOutputInit;
    if (!InitSDLAudio())
        return nullptr;
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = Uint8(channels);
    want.samples = 1024;
    SDL_AudioSpec have{};
    // The name may be null, and SDL then opens its default device.
    const char* name = SDL_GetAudioDeviceName(driver, 0);
    // The final 0 allows no changes to the wanted format: SDL converts where the hardware differs,
    // so the requested channel count stays right for Write.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
    if (device == 0)
        return nullptr;
    result = kOK;
    return std::make_unique<SDLOutput>(device, channels);
}
} // namespace FMOD
