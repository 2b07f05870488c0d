/*
 * Builds audio file images in memory so the tests need no sample files on disk. Sine supplies
 * interleaved floats, which Wav quantizes and wraps in a hand-written RIFF header, while the AIFF
 * and MPEG builders hand them to libsndfile through Encode, whose callbacks write into a byte
 * vector. The tracker module is laid out byte by byte, and the plain module is the slow one built
 * with zero orders. The functions share no state, so equal arguments give equal WAV and module
 * bytes.
 */
#include "tests/Platform/FMOD/AudioFixtures.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace AudioFixtures
{
namespace
{
// Appends the low bytes of value in little-endian order, as RIFF wants them: 0x1234 in 2 bytes
// becomes 0x34, 0x12.
void Put(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// libsndfile writing into a growing byte vector.
struct MemoryFile
{
    std::vector<uint8_t> bytes;
    sf_count_t position = 0;
};
sf_count_t Length(void* user) { return sf_count_t(static_cast<MemoryFile*>(user)->bytes.size()); }
// The position is held at zero or above but may lie past the end; a later Write then grows the
// vector, and resize fills the gap with zeros.
sf_count_t Seek(sf_count_t offset, int whence, void* user)
{
    MemoryFile& f = *static_cast<MemoryFile*>(user);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f.position : sf_count_t(f.bytes.size());
    f.position = std::max<sf_count_t>(0, base + offset);
    return f.position;
}
sf_count_t Read(void* buffer, sf_count_t count, void* user)
{
    MemoryFile& f = *static_cast<MemoryFile*>(user);
    // The outer max turns a position past the end into a read of 0 bytes instead of a negative
    // count.
    const sf_count_t n = std::max<sf_count_t>(0, std::min<sf_count_t>(count, sf_count_t(f.bytes.size()) - f.position));
    std::memcpy(buffer, f.bytes.data() + f.position, size_t(n));
    f.position += n;
    return n;
}
sf_count_t Write(const void* buffer, sf_count_t count, void* user)
{
    MemoryFile& f = *static_cast<MemoryFile*>(user);
    // Grows only when the write passes the end, so going back to patch a header overwrites bytes
    // and keeps the size.
    if (size_t(f.position + count) > f.bytes.size())
        f.bytes.resize(size_t(f.position + count));
    std::memcpy(f.bytes.data() + f.position, buffer, size_t(count));
    f.position += count;
    return count;
}
sf_count_t Tell(void* user) { return static_cast<MemoryFile*>(user)->position; }

// Returns an empty vector when libsndfile refuses the format. Samples that do not fill a whole
// frame at the end are dropped by the division.
std::vector<uint8_t> Encode(const std::vector<float>& samples, int channels, int rate, int format)
{
    MemoryFile file;
    SF_VIRTUAL_IO io{&Length, &Seek, &Read, &Write, &Tell};
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (sf == nullptr)
        return {};
    sf_writef_float(sf, samples.data(), sf_count_t(samples.size() / size_t(channels)));
    // Closing lets libsndfile finish the header and flush encoded data through the callbacks, so
    // the bytes are complete only after it.
    sf_close(sf);
    return file.bytes;
}
} // namespace

std::vector<float> Sine(int frames, int channels, int rate, float hz, float amplitude)
{
    std::vector<float> out(size_t(frames) * size_t(channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[size_t(i) * size_t(channels) + size_t(c)] = amplitude * std::sin(6.2831853f * hz * float(i) / float(rate));
    return out;
}

std::vector<uint8_t> Wav(const std::vector<float>& samples, int channels, int rate, int bits, bool isFloat)
{
    std::vector<uint8_t> data;
    for (float x : samples)
    {
        // Clamping first keeps the integer conversions in range. In 8 bits, which WAV stores
        // unsigned around 128, 0.5 becomes 64 + 128 = 192.
        const double v = std::clamp<double>(x, -1.0, 1.0);
        if (isFloat)
        {
            uint32_t u;
            const float f = float(v);
            std::memcpy(&u, &f, 4);
            Put(data, u, 4);
        }
        else if (bits == 8)
            data.push_back(uint8_t(std::lround(std::min(v * 128.0, 127.0)) + 128));
        else
        {
            // For 16 bits the scale is 32768: 0.5 gives 16384, -1 gives -32768, and 1 is held at
            // 32767. Put then keeps the low bits / 8 bytes of the two's complement value.
            const double scale = std::ldexp(1.0, bits - 1);
            Put(data, uint32_t(int32_t(std::min<double>(std::floor(v * scale), scale - 1))), bits / 8);
        }
    }
    std::vector<uint8_t> out;
    const uint32_t blockAlign = uint32_t(channels * bits / 8);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36.
    Put(out, uint32_t(36 + data.size()), 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put(out, 16, 4);
    // Format tag 3 is IEEE float, 1 is integer PCM.
    Put(out, isFloat ? 3 : 1, 2);
    Put(out, uint32_t(channels), 2);
    Put(out, uint32_t(rate), 4);
    Put(out, uint32_t(rate) * blockAlign, 4);
    Put(out, blockAlign, 2);
    Put(out, uint32_t(bits), 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put(out, uint32_t(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<uint8_t> Aiff16(const std::vector<float>& samples, int channels, int rate)
{
    return Encode(samples, channels, rate, SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
}

std::vector<uint8_t> Mpeg(const std::vector<float>& samples, int channels, int rate)
{
    return Encode(samples, channels, rate, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
}

std::vector<uint8_t> TrackerModule()
{
    return SlowTrackerModule(0);
}

// The parts add up to 20 title + 31 x 30 sample headers + 2 + 128 orders + 4 tag + 1024 pattern +
// 64 sample = 2172 bytes, whatever the number of orders.
std::vector<uint8_t> SlowTrackerModule(int orders)
{
    std::vector<uint8_t> out(20, 0);
    std::memcpy(out.data(), "mirel test", 10);
    const int sampleWords = 32;
    for (int s = 0; s < 31; ++s)
    {
        std::vector<uint8_t> header(30, 0);
        if (s == 0)
        {
            std::memcpy(header.data(), "square", 6);
            header[22] = 0;
            header[23] = sampleWords;   // length in words, big-endian
            header[25] = 64;            // volume
            header[26] = 0;
            header[27] = 0;             // loop start
            header[28] = 0;
            header[29] = uint8_t(sampleWords);   // loops the whole sample
        }
        else
            header[29] = 1;
        out.insert(out.end(), header.begin(), header.end());
    }
    const bool slow = orders > 0;
    out.push_back(uint8_t(slow ? std::clamp(orders, 1, 128) : 1));     // song length
    out.push_back(127);
    const std::vector<uint8_t> orderTable(128, 0);   // every order plays pattern 0
    out.insert(out.end(), orderTable.begin(), orderTable.end());
    out.insert(out.end(), {'M', '.', 'K', '.'});
    std::vector<uint8_t> pattern(64 * 4 * 4, 0);
    const int period = 428;   // C-2
    // 428 is 0x1AC, split into 0x01 and 0xAC; the upper half of the first byte belongs to the
    // sample number.
    pattern[0] = uint8_t(period >> 8);
    pattern[1] = uint8_t(period & 0xFF);
    pattern[2] = 0x10;        // sample 1, no effect
    if (slow)
    {
        // Effect F sets the speed below 0x20 and the tempo from 0x20 up, so two cells are needed.
        // A tick lasts 2.5 / 32 s, and 64 rows of 31 ticks take 155 s.
        pattern[6] = 0x0F;    // channel 2: speed 31 ticks a row
        pattern[7] = 0x1F;
        pattern[10] = 0x0F;   // channel 3: tempo 32
        pattern[11] = 0x20;
    }
    out.insert(out.end(), pattern.begin(), pattern.end());
    // The sample is signed 8-bit: 32 bytes of +96, then 32 of -96, one period of the square wave.
    for (int i = 0; i < sampleWords * 2; ++i)
        out.push_back(i < sampleWords ? 0x60 : 0xA0);
    return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so the file is closed even after a short write; it also reports a failed
    // flush.
    return std::fclose(file) == 0 && ok;
}
} // namespace AudioFixtures
