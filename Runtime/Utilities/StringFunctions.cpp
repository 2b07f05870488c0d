/*
 * Converts between text and numbers and compares, splits and edits byte strings; no state is kept
 * between calls. The number readers rely on the terminating zero to end their scan, since it is
 * never a digit. Case-insensitive steps go through ToLower, and formatted output runs through
 * VFormatString and its fixed stack buffer.
 */
#include "Runtime/Utilities/StringFunctions.h"

#include <cstdio>
#include <cstdlib>

namespace
{
    constexpr size_t kFormatBufferSize = 10240;

    bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // Nibble value of a hexadecimal digit, -1 for anything else.
    int HexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        // Capital letters fall through to -1, so "3f" reads as 3 and 15 but "3F" is rejected.
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    }

    // A missing digit counts as 0. The index must not lie beyond the terminator.
    uint32_t DigitAt(const char* text, size_t index) { return IsDigit(text[index]) ? static_cast<uint32_t>(text[index] - '0') : 0; }

    // The numbers rise in release order, so a "b" version packs below an "f" version with the same
    // digits; an unknown letter sorts lowest.
    uint32_t ReleaseKind(char letter)
    {
        switch (ToLower(letter))
        {
        case 'd': return 1;
        case 'a': return 2;
        case 'b': return 3;
        case 'f':
        case 'r':
        case '\0': return 4;
        default: return 0;
        }
    }
}

char ToLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

char ToUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

int StrICmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        const unsigned char ca = static_cast<unsigned char>(ToLower(*a));
        const unsigned char cb = static_cast<unsigned char>(ToLower(*b));
        // Equal bytes that are zero mean both strings ended together. Unsigned bytes make values
        // above 0x7F sort after ASCII.
        if (ca != cb || ca == 0)
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
}

bool BeginsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(std::string_view text, std::string_view suffix)
{
    // The size test must come first: with a longer suffix the subtraction would wrap around.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

long StringToInt(const char* text)
{
    // Text without digits gives 0, and values outside the range of long are clamped to its limits.
    return std::strtol(text, nullptr, 10);
}

std::string IntToString(int value)
{
    return FormatString("%i", value);
}

float StringToFloat(const char* text, int* consumedOut)
{
    const char* p = text;
    bool negative = false;
    // The sign is consumed even when no digit follows, so "-" alone reports one character used.
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';

    double value = 0.0;
    for (; IsDigit(*p); ++p)
        value = value * 10.0 + (*p - '0');

    if (*p == '.')
    {
        // Each digit weighs a tenth of the one before: "2.25" adds 2 * 0.1 and 5 * 0.01 to 2.
        ++p;
        double weight = 0.1;
        for (; IsDigit(*p); ++p, weight *= 0.1)
            value += (*p - '0') * weight;
    }

    if (consumedOut != nullptr)
        *consumedOut = static_cast<int>(p - text);
    return static_cast<float>(negative ? -value : value);
}

bool HexToBytes(const char* text, int count, uint8_t* bytes)
{
    // Once a pair fails, valid stays false: the text is no longer read, while the loop goes on to
    // zero the remaining bytes.
    bool valid = true;
    for (int i = 0; i < count; ++i)
    {
        int high = -1;
        int low = -1;
        if (valid)
        {
            high = HexValue(text[2 * i]);
            // Never read past the terminator of a short text.
            low = high >= 0 ? HexValue(text[2 * i + 1]) : -1;
            valid = high >= 0 && low >= 0;
        }
        bytes[i] = valid ? static_cast<uint8_t>((high << 4) | low) : 0;
    }
    return valid;
}

uint32_t VersionStringToNumber(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return 0;

    size_t p = 0;
    uint32_t major = DigitAt(text, p++);
    if (IsDigit(text[p]))
        major = major * 10 + DigitAt(text, p++);

    uint32_t minor = 0, fix = 0, revision = 0;
    uint32_t kind = 4;  // a version without a release letter is a final release
    bool ended = text[p] == '\0';
    if (!ended && text[p] == '.')
    {
        minor = DigitAt(text, p + 1);
        // Steps over the dot and the character after it, but only over the dot when the text ends
        // there, so p never passes the terminator.
        p += text[p + 1] != '\0' ? 2 : 1;
        ended = text[p] == '\0';
    }
    if (!ended && text[p] == '.')
    {
        fix = DigitAt(text, p + 1);
        p += text[p + 1] != '\0' ? 2 : 1;
        ended = text[p] == '\0';
    }
    if (!ended)
    {
        kind = ReleaseKind(text[p++]);
        for (int digits = 0; digits < 3 && IsDigit(text[p]); ++digits)
            revision = revision * 10 + DigitAt(text, p++);
    }

    major %= 100;
    // Decimal digits get a nibble each and the kind takes bits 13 to 15, above the revision's
    // twelve bits. For "4.0.0r7", 4 << 24, 4 << 13 and 7 combine to 0x04008007.
    return ((major / 10) << 28) | ((major % 10) << 24) | ((minor % 10) << 20) | ((fix % 10) << 16) | (kind << 13)
           | ((revision / 100 % 10) << 8) | ((revision / 10 % 10) << 4) | (revision % 10);
}

std::string VFormatString(const char* format, va_list arguments)
{
    char buffer[kFormatBufferSize];
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    if (written < 0)
        return std::string();
    // vsnprintf returns the length the full text would have had, so a cut result must be limited
    // to what the buffer holds without its terminator.
    return std::string(buffer, static_cast<size_t>(written) < sizeof(buffer) ? static_cast<size_t>(written) : sizeof(buffer) - 1);
}

std::string FormatString(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string result = VFormatString(format, arguments);
    va_end(arguments);
    return result;
}

std::string ConcatCStrings(const char* a, const char* b)
{
    std::string result(a);
    result += b;
    return result;
}

void ReplaceString(std::string& text, const std::string& from, const std::string& to, size_t start)
{
    if (from.empty())
        return;
    for (size_t position = text.find(from, start); position != std::string::npos; position = text.find(from, position))
    {
        text.replace(position, from.size(), to);
        // Skipping the inserted text keeps the loop finite when to contains from, as in replacing
        // "a" by "aa".
        position += to.size();
    }
}

std::vector<std::string> SplitString(const char* text, size_t length, char separator)
{
    std::vector<std::string> pieces;
    size_t begin = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        // The end acts as a last separator, which emits the final piece; testing it first means
        // text[length] is never read. "a,,b" gives "a" and "b".
        if (i == length || text[i] == separator)
        {
            if (i > begin)
                pieces.emplace_back(text + begin, i - begin);
            begin = i + 1;
        }
    }
    return pieces;
}
