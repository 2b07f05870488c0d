/*
 * Converts PCM samples to floats and back, one sample at a time, with the format code choosing the
 * width and scale. Reading divides by 2^(bits-1); writing goes through ScaleClamped, which keeps
 * each integer within its type's range before the narrowing cast.
 */
#include "Runtime/Audio/Utilities/ConvertToFloat.h"

#include "Runtime/Utilities/Logging/Logging.h"

#include <cmath>
#include <cstring>

namespace
{
// x × scale toward zero, clamped to [-scale, scale - 1]; NaN is 0. In double: 2^31 - 1 is exact.
int64_t ScaleClamped(float x, double scale)
{
    // NaN would fail both range checks below and reach the integer cast, whose result is then
    // undefined.
    if (std::isnan(x))
        return 0;
    const double scaled = std::trunc(static_cast<double>(x) * scale);
    // Positive full scale has no integer of its own: 1.0 at scale 128 gives 128 and becomes 127,
    // where a plain cast to int8_t would wrap to -128. A value of 0.7 gives 89.6 and truncates to
    // 89.
    if (scaled >= scale - 1.0)
        return static_cast<int64_t>(scale - 1.0);
    if (scaled <= -scale)
        return static_cast<int64_t>(-scale);
    return static_cast<int64_t>(scaled);
}
} // namespace

int BytesPerSampleOfFormat(int format)
{
    switch (format)
    {
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 4: return 4;
    case 5: return 4;
    default: return 0;
    }
}

bool ConvertToFloat(int format, const uint8_t* begin, const uint8_t* end, float* out)
{
    const int bytes = BytesPerSampleOfFormat(format);
    if (bytes == 0)
    {
        ErrorString("Conversion from this format NOT supported");
        return false;
    }
    // A trailing partial sample is ignored: 7 bytes of format 2 give 3 samples.
    const size_t count = static_cast<size_t>(end - begin) / static_cast<size_t>(bytes);
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* at = begin + i * bytes;
        switch (format)
        {
        case 1:
            out[i] = static_cast<float>(static_cast<int8_t>(at[0])) / 128.0f;
            break;
        case 2:
        {
            int16_t value;
            // Copied bytewise because the input carries no alignment guarantee for wider types.
            std::memcpy(&value, at, 2);
            out[i] = static_cast<float>(value) / 32768.0f;
            break;
        }
        case 3:
        {
            // Three bytes little-endian, sign-extended from bit 23.
            int32_t value = int32_t(at[0]) | int32_t(at[1]) << 8 | int32_t(at[2]) << 16;
            // Flipping bit 23 and subtracting it extends the sign: 0xFFFFFF becomes 0x7FFFFF, then
            // -1, while 0x000001 stays 1.
            value = (value ^ 0x800000) - 0x800000;
            out[i] = static_cast<float>(value) / 8388608.0f;
            break;
        }
        case 4:
        {
            int32_t value;
            std::memcpy(&value, at, 4);
            // A float cannot hold every 32-bit integer: 2147483647 comes out as exactly 1.0, which
            // ConvertFromFloat clamps back to 2147483647.
            out[i] = static_cast<float>(static_cast<double>(value) / 2147483648.0);
            break;
        }
        default:
            // Only format 5 gets here, as unknown codes were turned away by the size check.
            std::memcpy(&out[i], at, 4);
            break;
        }
    }
    return true;
}

bool ConvertFromFloat(int format, const float* in, size_t count, uint8_t* out)
{
    switch (format)
    {
    case 1:
        for (size_t i = 0; i < count; ++i)
            out[i] = static_cast<uint8_t>(static_cast<int8_t>(ScaleClamped(in[i], 128.0)));
        return true;
    case 2:
        for (size_t i = 0; i < count; ++i)
        {
            const int16_t value = static_cast<int16_t>(ScaleClamped(in[i], 32768.0));
            std::memcpy(out + i * 2, &value, 2);
        }
        return true;
    case 4:
        for (size_t i = 0; i < count; ++i)
        {
            const int32_t value = static_cast<int32_t>(ScaleClamped(in[i], 2147483648.0));
            std::memcpy(out + i * 4, &value, 4);
        }
        return true;
    case 5:
        for (size_t i = 0; i < count; ++i)
        {
            // Floats are not clamped, so 1.5 is stored as 1.5; only NaN is replaced.
            const float value = std::isnan(in[i]) ? 0.0f : in[i];
            std::memcpy(out + i * 4, &value, 4);
        }
        return true;
    default:
        return false;
    }
}
