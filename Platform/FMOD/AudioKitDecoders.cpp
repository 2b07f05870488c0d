// Byte sources, sample conversion and the decoders: libsndfile for sampled formats (through its
// virtual I/O over a byte source), libopenmpt for tracker modules, and the user PCM callbacks.
#include "Platform/FMOD/Internal/AudioKitLocal.h"

#include <libopenmpt/libopenmpt.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace FMOD
{
// ---------------------------------------------------------------------------------------------
// Samples
int BytesPerSample(int format)
{
    // An unknown format gives 0, which callers use as a refusal: a raw Open rejects it, and
    // UserDecoder then computes no frame count.
    switch (format)
    {
        case kFormatPCM8: return 1;
        case kFormatPCM16: return 2;
        case kFormatPCM24: return 3;
        case kFormatPCM32: return 4;
        case kFormatPCMFloat: return 4;
        default: return 0;
    }
}

// Each integer format is divided by 2^(bits-1), so the lowest value becomes exactly -1.0 and the
// highest stays just under 1.0. A 16-bit 16384 becomes 0.5. The count is in samples, not frames,
// so callers multiply by the channels first.
void NativeToFloat(int format, const void* in, float* out, size_t samples)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(in);
    for (size_t i = 0; i < samples; ++i)
    {
        switch (format)
        {
            // The 8-bit format here is signed, so the byte 0x80 is -128 and becomes -1.0.
            case kFormatPCM8: out[i] = static_cast<int8_t>(bytes[i]) / 128.0f; break;
            case kFormatPCM16:
            {
                int16_t v;
                // Copied rather than cast, because the input is a plain byte buffer with no
                // promised alignment.
                std::memcpy(&v, bytes + i * 2, 2);
                out[i] = v / 32768.0f;
                break;
            }
            case kFormatPCM24:
            {
                const uint8_t* p = bytes + i * 3;
                // The three little-endian bytes go into the top of a 32-bit word, and the shift
                // back down by 8 extends the sign. FF FF FF becomes 0xFFFFFF00 and then -1.
                int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
                out[i] = v / 8388608.0f;
                break;
            }
            case kFormatPCM32:
            {
                int32_t v;
                std::memcpy(&v, bytes + i * 4, 4);
                // Divided as a double, since a float cannot hold every 32-bit integer; the value
                // is rounded once, at the final cast.
                out[i] = static_cast<float>(v / 2147483648.0);
                break;
            }
            case kFormatPCMFloat: std::memcpy(out + i, bytes + i * 4, 4); break;
            default: out[i] = 0.0f; break;
        }
    }
}

namespace
{
// Scales, rounds down and limits to the integer range. The limits are compared as doubles before
// the cast, so infinities and loud samples end at a limit: 1.0 at scale 32768 gives 32768, which
// is cut to 32767.
int64_t ScaleClamped(float x, double scale, int64_t lo, int64_t hi)
{
    // NaN fails both comparisons below and would reach the integer cast, where the result is
    // undefined, so it becomes silence here.
    if (std::isnan(x))
        return 0;
    const double v = std::floor(double(x) * scale);
    return v < double(lo) ? lo : v > double(hi) ? hi : int64_t(v);
}
} // namespace

void FloatToNative(int format, const float* in, void* out, size_t samples)
{
    uint8_t* bytes = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < samples; ++i)
    {
        switch (format)
        {
            case kFormatPCM8: bytes[i] = static_cast<uint8_t>(int8_t(ScaleClamped(in[i], 128.0, -128, 127))); break;
            case kFormatPCM16:
            {
                const int16_t v = int16_t(ScaleClamped(in[i], 32768.0, -32768, 32767));
                std::memcpy(bytes + i * 2, &v, 2);
                break;
            }
            case kFormatPCM24:
            {
                const int32_t v = int32_t(ScaleClamped(in[i], 8388608.0, -8388608, 8388607));
                // Low byte first, the order in which NativeToFloat puts the three bytes together
                // again.
                bytes[i * 3] = uint8_t(v);
                bytes[i * 3 + 1] = uint8_t(v >> 8);
                bytes[i * 3 + 2] = uint8_t(v >> 16);
                break;
            }
            case kFormatPCM32:
            {
                const int32_t v = int32_t(ScaleClamped(in[i], 2147483648.0, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
                std::memcpy(bytes + i * 4, &v, 4);
                break;
            }
            case kFormatPCMFloat: std::memcpy(bytes + i * 4, in + i, 4); break;
            // An unknown format leaves the output buffer untouched.
            default: break;
        }
    }
}

// The general path for decoders that only render floats, such as ModuleDecoder: read into a
// temporary buffer, then convert. Counts are in frames. Only the frames really read are converted,
// so the rest of the output keeps its old contents.
size_t Decoder::ReadNative(void* out, size_t count)
{
    std::vector<float> floats(count * size_t(channels));
    const size_t read = ReadFloat(floats.data(), count);
    FloatToNative(format, floats.data(), out, read * size_t(channels));
    return read;
}

// ---------------------------------------------------------------------------------------------
// Byte sources
namespace
{
// Reads from a block it does not own or copy, so the block must outlive the source.
class MemorySource final : public ByteSource
{
public:
    MemorySource(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    uint64_t Size() const override { return m_Size; }
    size_t Read(void* buffer, size_t size) override
    {
        // The position cannot pass the size, because Seek refuses that and Read stops at the end;
        // the subtraction therefore cannot wrap.
        const size_t n = std::min<uint64_t>(size, m_Size - m_Position);
        // An empty block may come with a null pointer, which memcpy does not allow even for zero
        // bytes.
        if (n > 0)
            std::memcpy(buffer, m_Data + m_Position, n);
        m_Position += n;
        return n;
    }
    bool Seek(uint64_t position) override
    {
        // Seeking exactly to the end is allowed, and the next Read then returns 0. A refused seek
        // leaves the position as it was.
        if (position > m_Size)
            return false;
        m_Position = position;
        return true;
    }
    uint64_t Tell() const override { return m_Position; }

private:
    const uint8_t* m_Data;
    uint64_t m_Size;
    uint64_t m_Position = 0;
};

// Shows a window of a file, from offset for length bytes, as if it were a whole file; positions
// are relative to the window. It owns the FILE and closes it.
class FileSource final : public ByteSource
{
public:
    FileSource(FILE* file, uint64_t offset, uint64_t length) : m_File(file), m_Offset(offset), m_Length(length) {}
    ~FileSource() override { std::fclose(m_File); }
    uint64_t Size() const override { return m_Length; }
    size_t Read(void* buffer, size_t size) override
    {
        const size_t n = std::min<uint64_t>(size, m_Length - m_Position);
        // The file is positioned before each read from m_Position, so Seek only has to change a
        // number and needs no file access.
        if (n == 0 || fseeko(m_File, off_t(m_Offset + m_Position), SEEK_SET) != 0)
            return 0;
        const size_t got = std::fread(buffer, 1, n, m_File);
        // Advances by what was really read, so a short read leaves the position in step with the
        // data delivered.
        m_Position += got;
        return got;
    }
    bool Seek(uint64_t position) override
    {
        if (position > m_Length)
            return false;
        m_Position = position;
        return true;
    }
    uint64_t Tell() const override { return m_Position; }

private:
    FILE* m_File;
    uint64_t m_Offset, m_Length;
    uint64_t m_Position = 0;
};

// Reads through the caller's file callbacks. It keeps its own copy of the info, since the
// callbacks are needed long after the creating call, and closes the handle when destroyed.
class CallbackSource final : public ByteSource
{
public:
    CallbackSource(const CreateSoundInfo& info, void* handle, uint64_t size) : m_Info(info), m_Handle(handle), m_Size(size) {}
    ~CallbackSource() override
    {
        if (m_Info.userClose != nullptr)
            m_Info.userClose(m_Handle, m_Info.userData);
    }
    uint64_t Size() const override { return m_Size; }
    size_t Read(void* buffer, size_t size) override
    {
        if (m_Info.userRead == nullptr || size == 0)
            return 0;
        // The callback counts in unsigned, so one call asks for at most 1 GiB. A larger request
        // comes back short and the caller has to read again.
        const unsigned ask = unsigned(std::min<size_t>(size, 1u << 30));
        unsigned got = 0;
        const Result result = m_Info.userRead(m_Handle, buffer, ask, &got, m_Info.userData);
        // End of file is a normal answer. Any other failure is remembered, so that a decoder's
        // Open can report the source's own error instead of a bad format. Bytes delivered along
        // with the error still count.
        if (result != kOK && result != kErrEndOfFile)
            m_LastError = result;
        // A callback that claims more than was asked must not push the position, or the count
        // given to the caller, past the buffer.
        got = std::min(got, ask);
        m_Position += got;
        return got;
    }
    bool Seek(uint64_t position) override
    {
        // Staying in place needs no callback, so a source without userSeek can still pass a rewind
        // when nothing has been read yet.
        if (position == m_Position)
            return true;
        // The seek callback takes an unsigned position, so a larger one is refused rather than cut
        // off.
        if (m_Info.userSeek == nullptr || position > std::numeric_limits<unsigned>::max())
            return false;
        if (m_Info.userSeek(m_Handle, unsigned(position), m_Info.userData) != kOK)
            return false;
        // Changed only after the callback agrees, so Tell keeps matching the handle after a failed
        // seek.
        m_Position = position;
        return true;
    }
    uint64_t Tell() const override { return m_Position; }

private:
    CreateSoundInfo m_Info;
    void* m_Handle;
    uint64_t m_Size;
    uint64_t m_Position = 0;
};
} // namespace

std::unique_ptr<ByteSource> MakeMemorySource(const uint8_t* data, size_t size)
{
    return std::make_unique<MemorySource>(data, size);
}

// Opens a file, or a part of one. A length of 0 means up to the end of the file. On failure the
// file is closed and out is not touched.
Result MakeFileSource(const char* path, uint64_t offset, uint64_t length, std::unique_ptr<ByteSource>& out)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return kErrFileNotFound;
    if (fseeko(file, 0, SEEK_END) != 0)
    {
        std::fclose(file);
        return kErrBadFile;
    }
    const uint64_t fileSize = uint64_t(ftello(file));
    // An offset past the end gives length 0 here, which the next check refuses.
    if (length == 0)
        length = offset <= fileSize ? fileSize - offset : 0;
    // Written as a subtraction because offset + length could overflow; the first test makes sure
    // the subtraction does not wrap. In a 1000-byte file with offset 200, length 0 becomes 800 and
    // length 900 is refused. An empty window is refused too.
    if (offset > fileSize || length > fileSize - offset || length == 0)
    {
        std::fclose(file);
        return kErrBadFile;
    }
    out = std::make_unique<FileSource>(file, offset, length);
    return kOK;
}

Result MakeCallbackSource(const char* name, const CreateSoundInfo& info, std::unique_ptr<ByteSource>& out)
{
    // Open and read are required; the close and seek callbacks may be absent, and CallbackSource
    // checks for them.
    if (info.userOpen == nullptr || info.userRead == nullptr)
        return kErrInvalidParam;
    unsigned size = 0;
    void* handle = nullptr;
    // The open callback receives the address of this copy and may replace the user data. Whatever
    // it leaves there is what the later read, seek and close calls receive.
    void* userData = info.userData;
    const Result result = info.userOpen(name != nullptr ? name : "", 0, &size, &handle, &userData);
    if (result != kOK)
        return result;
    CreateSoundInfo kept = info;
    kept.userData = userData;
    out = std::make_unique<CallbackSource>(kept, handle, size);
    return kOK;
}

// ---------------------------------------------------------------------------------------------
// libsndfile
namespace
{
// These functions let libsndfile use a ByteSource as its file. The user pointer is the one given
// to sf_open_virtual.
sf_count_t VioLength(void* user) { return sf_count_t(static_cast<ByteSource*>(user)->Size()); }
sf_count_t VioSeek(sf_count_t offset, int whence, void* user)
{
    ByteSource* source = static_cast<ByteSource*>(user);
    // Anything other than SEEK_SET and SEEK_CUR counts from the end: in a 100-byte source, offset
    // -20 gives 80. A negative target or a refused seek returns -1 without moving the source.
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(source->Tell()) : int64_t(source->Size());
    const int64_t target = base + offset;
    if (target < 0 || !source->Seek(uint64_t(target)))
        return -1;
    return sf_count_t(source->Tell());
}
sf_count_t VioRead(void* buffer, sf_count_t count, void* user)
{
    return count <= 0 ? 0 : sf_count_t(static_cast<ByteSource*>(user)->Read(buffer, size_t(count)));
}
// The sources are read-only, so a write reports that no bytes were taken.
sf_count_t VioWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t VioTell(void* user) { return sf_count_t(static_cast<ByteSource*>(user)->Tell()); }

// The largest sound the kit decodes: 2^31 frames.
constexpr uint64_t kMaximumFrames = uint64_t(1) << 31;

// Decodes whatever libsndfile recognises, and headerless PCM when the caller describes it. It owns
// both the byte source and the library handle reading from it.
class SndFileDecoder final : public Decoder
{
public:
    SndFileDecoder(std::unique_ptr<ByteSource> source) : m_Source(std::move(source)) {}
    ~SndFileDecoder() override
    {
        // The handle holds a plain pointer to the source, so it is closed here, before the members
        // are destroyed.
        if (m_File != nullptr)
            sf_close(m_File);
    }

    Result Open(uint32_t mode, const CreateSoundInfo& info)
    {
        SF_VIRTUAL_IO io{&VioLength, &VioSeek, &VioRead, &VioWrite, &VioTell};
        SF_INFO sfInfo{};
        if (mode & kModeOpenRaw)
        {
            // Indexed directly by info.format, so the order must match the numeric values of the
            // format constants. The BytesPerSample check below refuses unknown formats before the
            // table is used.
            static const int kRawSubtypes[] = {0, SF_FORMAT_PCM_S8, SF_FORMAT_PCM_16, SF_FORMAT_PCM_24, SF_FORMAT_PCM_32, SF_FORMAT_FLOAT};
            // Raw data has no header, so channels, rate and format must all come from the caller.
            if (info.numChannels <= 0 || info.numChannels > 8 || info.defaultFrequency <= 0 || BytesPerSample(info.format) == 0)
                return kErrInvalidParam;
            sfInfo.channels = info.numChannels;
            sfInfo.samplerate = info.defaultFrequency;
            sfInfo.format = SF_FORMAT_RAW | kRawSubtypes[info.format] | SF_ENDIAN_LITTLE;
        }
        m_File = sf_open_virtual(&io, SFM_READ, &sfInfo, m_Source.get());
        // A read error in the source looks like an unknown format to libsndfile, so the source's
        // own error is preferred when there is one.
        if (m_File == nullptr)
            return m_Source->LastError() != kOK ? m_Source->LastError() : kErrFormat;
        // Checked for files with a header too, since these values come from the data and later
        // size buffers and lengths.
        if (sfInfo.channels <= 0 || sfInfo.channels > 8 || sfInfo.samplerate <= 0 || sfInfo.frames < 0 || uint64_t(sfInfo.frames) > kMaximumFrames)
            return kErrFormat;
        channels = sfInfo.channels;
        frequency = sfInfo.samplerate;
        frames = uint64_t(sfInfo.frames);
        switch (sfInfo.format & SF_FORMAT_TYPEMASK)
        {
            case SF_FORMAT_WAV:
            case SF_FORMAT_WAVEX:
            case SF_FORMAT_RF64: type = kSoundTypeWAV; break;
            case SF_FORMAT_AIFF: type = kSoundTypeAIFF; break;
            case SF_FORMAT_RAW: type = kSoundTypeRaw; break;
            case SF_FORMAT_MPEG: type = kSoundTypeMPEG; break;
            case SF_FORMAT_OGG: type = 14; break;
            default: type = kSoundTypeUnknown; break;
        }
        // Chooses the format ReadNative will deliver, which may differ from the one stored:
        // unsigned 8-bit files come out signed.
        switch (sfInfo.format & SF_FORMAT_SUBMASK)
        {
            case SF_FORMAT_PCM_S8:
            case SF_FORMAT_PCM_U8: format = kFormatPCM8; break;
            case SF_FORMAT_PCM_24: format = kFormatPCM24; break;
            case SF_FORMAT_PCM_32: format = kFormatPCM32; break;
            case SF_FORMAT_FLOAT: format = kFormatPCMFloat; break;
            default: format = kFormatPCM16; break;   // 16-bit, and what decodes to it
        }
        return kOK;
    }

    // Counts are in frames, each holding one sample per channel; an error from the library is
    // reported as no frames.
    size_t ReadFloat(float* out, size_t count) override
    {
        const sf_count_t read = sf_readf_float(m_File, out, sf_count_t(count));
        return read > 0 ? size_t(read) : 0;
    }

    // Skips the trip through float that the base version makes. 16-bit and float data go straight
    // into the caller's buffer.
    size_t ReadNative(void* out, size_t count) override
    {
        if (format == kFormatPCM16)
        {
            const sf_count_t read = sf_readf_short(m_File, static_cast<short*>(out), sf_count_t(count));
            return read > 0 ? size_t(read) : 0;
        }
        if (format == kFormatPCMFloat)
            return ReadFloat(static_cast<float*>(out), count);
        // 8, 24 and 32 bits: read left-justified 32-bit values and keep the top bytes.
        std::vector<int> ints(count * size_t(channels));
        const sf_count_t read = sf_readf_int(m_File, ints.data(), sf_count_t(count));
        if (read <= 0)
            return 0;
        const int width = BytesPerSample(format);
        uint8_t* bytes = static_cast<uint8_t*>(out);
        // Writes the top width bytes of each value, lowest first. For 24 bits the shifts are 8, 16
        // and 24, so 0x12345600 is stored as 56 34 12; for 8 bits only the shift by 24 remains.
        for (size_t i = 0; i < size_t(read) * size_t(channels); ++i)
            for (int b = 0; b < width; ++b)
                bytes[i * size_t(width) + size_t(b)] = uint8_t(uint32_t(ints[i]) >> (8 * (4 - width + b)));
        return size_t(read);
    }

    bool Seek(uint64_t frame) override { return sf_seek(m_File, sf_count_t(frame), SEEK_SET) >= 0; }

    // The source back, after a failed Open.
    std::unique_ptr<ByteSource> TakeSource()
    {
        // The handle must be closed before the source leaves, as it still points to it. Clearing
        // m_File then keeps the destructor from closing it twice.
        if (m_File != nullptr)
            sf_close(m_File);
        m_File = nullptr;
        return std::move(m_Source);
    }

private:
    std::unique_ptr<ByteSource> m_Source;
    SNDFILE* m_File = nullptr;
};

// ---------------------------------------------------------------------------------------------
// libopenmpt: renders stereo floats at 44100 Hz, kept as 16-bit samples.
class ModuleDecoder final : public Decoder
{
public:
    static constexpr int kRate = 44100;
    ~ModuleDecoder() override
    {
        if (m_Module != nullptr)
            openmpt_module_destroy(m_Module);
    }

    // The source is needed only during this call: the module is built from a full copy of the
    // bytes, so the caller may drop the source afterwards.
    Result Open(ByteSource& source)
    {
        // Modules are small: read the whole image (at most 64 MiB).
        const uint64_t size = source.Size();
        // Tested before the buffer is allocated, so a huge or empty source costs nothing.
        if (size == 0 || size > (uint64_t(64) << 20))
            return kErrFormat;
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        size_t got = 0;
        // A source may return less than asked, so reading goes on until the image is full or a
        // read gives nothing.
        while (got < bytes.size())
        {
            const size_t n = source.Read(bytes.data() + got, bytes.size() - got);
            if (n == 0)
                break;
            got += n;
        }
        if (got != bytes.size())
            return source.LastError() != kOK ? source.LastError() : kErrFormat;
        int error = 0;
        m_Module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), &openmpt_log_func_silent, nullptr, &openmpt_error_func_ignore, nullptr,
                                                      &error, nullptr, nullptr);
        if (m_Module == nullptr)
            return kErrFormat;
        const char* kind = openmpt_module_get_metadata(m_Module, "type");
        // Copied before the library's string is freed.
        const std::string name = kind != nullptr ? kind : "";
        openmpt_free_string(kind);
        // A module of any other kind is reported as MOD.
        type = name == "it" ? kSoundTypeIT : name == "s3m" ? kSoundTypeS3M : name == "xm" ? kSoundTypeXM : kSoundTypeMOD;
        format = kFormatPCM16;
        channels = 2;
        frequency = kRate;
        // The length the module's own orders and tempo give; a long one is a long sound (a
        // sample refuses it by its budget at once), never one of unknown length.
        const double seconds = openmpt_module_get_duration_seconds(m_Module);
        // The limit is compared as a double before the cast, so a huge duration cannot overflow
        // the integer. 90.5 seconds give 3991050 frames, and the cap is reached at about 13.5
        // hours.
        if (std::isfinite(seconds) && seconds > 0)
            frames = seconds * kRate >= double(kMaximumFrames) ? kMaximumFrames : uint64_t(seconds * kRate);
        else
            frames = 0;
        return kOK;
    }

    size_t ReadFloat(float* out, size_t count) override
    {
        return openmpt_module_read_interleaved_float_stereo(m_Module, kRate, count, out);
    }

    // The frame is turned into seconds, the unit libopenmpt seeks by. The position it answers with
    // is not passed on, so the call reports success in every case.
    bool Seek(uint64_t frame) override
    {
        openmpt_module_set_position_seconds(m_Module, double(frame) / kRate);
        return true;
    }

private:
    openmpt_module* m_Module = nullptr;
};

bool IsTrackerType(int type)
{
    return type == kSoundTypeIT || type == kSoundTypeMOD || type == kSoundTypeS3M || type == kSoundTypeXM;
}

// ---------------------------------------------------------------------------------------------
// User sounds
class UserDecoder final : public Decoder
{
public:
    UserDecoder(Sound* sound, const CreateSoundInfo& info) : m_Sound(sound), m_Read(info.pcmReadCallback), m_SetPosition(info.pcmSetPositionCallback)
    {
        type = kSoundTypeUser;
        format = info.format;
        channels = info.numChannels;
        frequency = info.defaultFrequency;
        const unsigned frameBytes = unsigned(BytesPerSample(format) * channels);
        // The length is given in bytes and only whole frames count: 16-bit stereo has 4 bytes a
        // frame, so 176400 bytes are 44100 frames.
        frames = frameBytes > 0 ? info.length / frameBytes : 0;
    }

    // Up to the sound's length (endless when it has none).
    size_t ReadNative(void* out, size_t count) override
    {
        // Cuts the request to what is left: with 1000 frames and the position at 900, asking for
        // 256 gives 100. The inner min covers a position past the end after a Seek, which gives 0
        // rather than a wrapped difference.
        if (frames > 0)
            count = size_t(std::min<uint64_t>(count, frames - std::min(m_Position, frames)));
        const size_t bytes = count * size_t(channels) * size_t(BytesPerSample(format));
        // A reader that has nothing yet (it answers an error) plays silence.
        if (m_Read != nullptr && bytes > 0 && m_Read(m_Sound, out, unsigned(bytes)) != kOK)
            std::memset(out, 0, bytes);
        // Silent frames count as played too, so a sound with a length still reaches its end when
        // its reader has nothing.
        m_Position += count;
        return count;
    }

    size_t ReadFloat(float* out, size_t count) override
    {
        const size_t samples = count * size_t(channels);
        // Float samples need no conversion, so the callback fills the caller's buffer directly.
        if (format == kFormatPCMFloat)
            return ReadNative(out, count);
        // Kept as a member so that repeated reads can reuse its memory.
        m_Native.resize(samples * size_t(BytesPerSample(format)));
        const size_t read = ReadNative(m_Native.data(), count);
        NativeToFloat(format, m_Native.data(), out, read * size_t(channels));
        return read;
    }

    bool Seek(uint64_t frame) override
    {
        m_Position = frame;
        // The callback takes an unsigned position, so a larger frame is cut to its maximum, while
        // m_Position keeps the full value. The callback's answer is not used.
        if (m_SetPosition != nullptr)
            m_SetPosition(m_Sound, 0, unsigned(std::min<uint64_t>(frame, std::numeric_limits<unsigned>::max())), kTimeUnitPCM);
        return true;
    }

private:
    Sound* m_Sound;
    PCMReadCallback m_Read;
    PCMSetPositionCallback m_SetPosition;
    uint64_t m_Position = 0;
    std::vector<uint8_t> m_Native;
};
} // namespace

// Picks a decoder by trying them. libsndfile goes first unless a tracker type is suggested; each
// then serves as the other's fallback, except for raw data. The source is consumed either way, and
// out is set only on success.
Result OpenDecoder(std::unique_ptr<ByteSource> source, uint32_t mode, const CreateSoundInfo& info, std::unique_ptr<Decoder>& out)
{
    const bool trackerFirst = IsTrackerType(info.suggestedSoundType) && !(mode & kModeOpenRaw);
    if (trackerFirst)
    {
        auto module = std::make_unique<ModuleDecoder>();
        const Result result = module->Open(*source);
        if (result == kOK)
        {
            out = std::move(module);
            return kOK;
        }
        // A source that is not ready would fail the next decoder as well, so the caller gets that
        // answer at once. Otherwise the source is rewound, because the module attempt has read
        // from it.
        if (result == kErrNotReady || !source->Seek(0))
            return result;
    }
    auto sampled = std::make_unique<SndFileDecoder>(std::move(source));
    const Result result = sampled->Open(mode, info);
    if (result == kOK)
    {
        out = std::move(sampled);
        return kOK;
    }
    // No second try when the module decoder has already failed, when the caller fixed the layout
    // as raw, or when the error is not about the format.
    if (trackerFirst || (mode & kModeOpenRaw) || result == kErrNotReady || result == kErrInvalidParam)
        return result;
    // Not a sampled format: perhaps a tracker module without its suggested type.
    std::unique_ptr<ByteSource> again = sampled->TakeSource();
    // libsndfile has already read part of the source, and the module decoder needs it from the
    // first byte.
    if (!again->Seek(0))
        return result;
    auto module = std::make_unique<ModuleDecoder>();
    // When both fail, the caller gets the libsndfile error, not the module one.
    if (module->Open(*again) != kOK)
        return result;
    out = std::move(module);
    return kOK;
}

std::unique_ptr<Decoder> MakeUserDecoder(Sound* sound, const CreateSoundInfo& info)
{
    return std::make_unique<UserDecoder>(sound, info);
}
} // namespace FMOD
