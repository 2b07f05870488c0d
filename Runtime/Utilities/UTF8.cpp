#include "Runtime/Utilities/UTF8.h"

#include "Runtime/Utilities/dynamic_array.h"

namespace
{
    // Trailing bytes after a lead byte: 0 for 0x00-0xBF (continuation bytes are rejected as
    // leads by IsLegalSequence), 1 for 0xC0-0xDF, 2 for 0xE0-0xEF, 3 for 0xF0-0xF7, 4 for
    // 0xF8-0xFB, 5 for 0xFC-0xFF.
    int TrailingBytes(uint8_t lead)
    {
        if (lead < 0xC0) return 0;
        if (lead < 0xE0) return 1;
        if (lead < 0xF0) return 2;
        if (lead < 0xF8) return 3;
        if (lead < 0xFC) return 4;
        return 5;
    }

    // What the accumulated bytes of a sequence of n trailing bytes exceed its code point by.
    constexpr uint32_t kSequenceOffsets[6] = {0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u, 0xFA082080u, 0x82082080u};

    constexpr uint32_t kReplacementCharacter = 0xFFFD;

    // The sequence of length bytes (1 to 4) at source.
    bool IsLegalSequence(const uint8_t* source, int length)
    {
        const uint8_t* end = source + length;
        uint8_t c;
        switch (length)
        {
        default: return false;
        case 4:
            if ((c = *--end) < 0x80 || c > 0xBF) return false;
            [[fallthrough]];
        case 3:
            if ((c = *--end) < 0x80 || c > 0xBF) return false;
            [[fallthrough]];
        case 2:
            c = *--end;
            if (c > 0xBF) return false;
            switch (*source)
            {
            case 0xE0: if (c < 0xA0) return false; break;      // overlong three-byte forms
            case 0xED: if (c > 0x9F) return false; break;      // UTF-16 surrogates
            case 0xF0: if (c < 0x90) return false; break;      // overlong four-byte forms
            case 0xF4: if (c > 0x8F) return false; break;      // above U+10FFFF
            default: if (c < 0x80) return false; break;
            }
            [[fallthrough]];
        case 1:
            // Continuation bytes as leads, the overlong leads 0xC0 and 0xC1, and leads above 0xF4.
            if (*source >= 0x80 && *source < 0xC2) return false;
        }
        return *source <= 0xF4;
    }
}

bool IsValidUTF8(const char* bytes, size_t length)
{
    const uint8_t* source = reinterpret_cast<const uint8_t*>(bytes);
    const uint8_t* const end = source + length;
    while (source < end)
    {
        const int trailing = TrailingBytes(*source);
        if (trailing >= end - source || !IsLegalSequence(source, trailing + 1))
            return false;
        source += trailing + 1;
    }
    return true;
}

bool UTF8ToUTF16(const char* bytes, int length, uint16_t* units, int* countOut)
{
    const uint8_t* source = reinterpret_cast<const uint8_t*>(bytes);
    const uint8_t* const sourceEnd = source + (length > 0 ? length : 0);
    uint16_t* target = units;
    uint16_t* const targetEnd = units + (length > 0 ? length : 0);

    while (source < sourceEnd)
    {
        const int trailing = TrailingBytes(*source);
        if (trailing >= sourceEnd - source)
            break;      // cut off by the end of the input: stop, keeping what was converted
        if (!IsLegalSequence(source, trailing + 1))
        {
            *countOut = 0;
            return false;
        }

        uint32_t codePoint = 0;
        for (int i = 0; i <= trailing; ++i)
        {
            if (i != 0)
                codePoint <<= 6;
            codePoint += *source++;
        }
        codePoint -= kSequenceOffsets[trailing];

        if (codePoint <= 0xFFFF)
        {
            if (target >= targetEnd)
                break;
            const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
            *target++ = static_cast<uint16_t>(surrogate ? kReplacementCharacter : codePoint);
        }
        else if (codePoint > 0x10FFFF)
        {
            if (target >= targetEnd)
                break;
            *target++ = static_cast<uint16_t>(kReplacementCharacter);
        }
        else
        {
            if (targetEnd - target < 2)
                break;
            codePoint -= 0x10000;
            *target++ = static_cast<uint16_t>(0xD800 + (codePoint >> 10));
            *target++ = static_cast<uint16_t>(0xDC00 + (codePoint & 0x3FF));
        }
    }

    *countOut = static_cast<int>(target - units);
    return true;
}

bool UTF8StringToUTF16Array(const std::string& text, dynamic_array<uint16_t>& array)
{
    array.resize_uninitialized(text.size());
    int count = 0;
    const bool converted = UTF8ToUTF16(text.data(), static_cast<int>(text.size()), array.data(), &count);
    array.resize_uninitialized(static_cast<size_t>(count));
    return converted;
}
