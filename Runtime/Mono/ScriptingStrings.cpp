/*
 * Converts text between native UTF-8 or UTF-16 and managed strings. Towards managed code, null or
 * refused input becomes an empty managed string, so callers need not handle a failed conversion.
 * Towards native code, short ASCII text is copied unit by unit, other text goes through the
 * runtime's converter, and text the converter refuses is encoded here.
 */
#include "Runtime/Mono/ScriptingStrings.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstring>

namespace
{
// Strings up to this many units take the ASCII fast path.
const int kASCIIFastPathUnits = 256;

MonoString* NewEmptyString()
{
    return mono_string_new_len(mono_domain_get(), "", 0);
}

void AppendUTF8(std::string& out, uint32_t codePoint)
{
    if (codePoint < 0x80)
    {
        out += static_cast<char>(codePoint);
    }
    else if (codePoint < 0x800)
    {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else if (codePoint < 0x10000)
    {
        // Three bytes carry 4, 6 and 6 bits: U+20AC gives 0xE2, 0x82, 0xAC.
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else
    {
        // Four bytes carry 3, 6, 6 and 6 bits: U+1F600 gives 0xF0, 0x9F, 0x98, 0x80.
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// UTF-16 with unpaired surrogates, which the runtime refuses to convert: each one becomes
// U+FFFD instead of losing the whole text.
std::string LenientUTF16ToUTF8(const uint16_t* units, int count)
{
    std::string out;
    // One byte per unit is the least the result can need short of surrogate pairs, which take four
    // bytes for two units; the string grows when there is more.
    out.reserve(count);
    for (int i = 0; i < count; ++i)
    {
        uint32_t unit = units[i];
        // The bound is tested before units[i + 1] is read, so a high surrogate at the very end
        // counts as unpaired.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
        {
            // Each surrogate carries 10 bits: 0xD83D, 0xDE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. The low half is used up here, hence the extra step of i.
            AppendUTF8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        }
        else if (unit >= 0xD800 && unit <= 0xDFFF)
        {
            AppendUTF8(out, 0xFFFD);
        }
        else
        {
            AppendUTF8(out, unit);
        }
    }
    return out;
}
}

MonoString* ScriptingStringNew(const char* utf8)
{
    if (utf8 == nullptr)
        return NewEmptyString();
    MonoString* text = mono_string_new_wrapper(utf8);
    // The runtime returns null for invalid UTF-8; the whole text is then replaced by an empty
    // string.
    return text != nullptr ? text : NewEmptyString();
}

MonoString* ScriptingStringNewFromStdString(const std::string& utf8)
{
    // Passing the size keeps zero bytes inside the text, where ScriptingStringNew would stop at
    // the first one.
    return ScriptingStringNewLength(utf8.data(), static_cast<int>(utf8.size()));
}

MonoString* ScriptingStringNewLength(const char* utf8, int byteCount)
{
    // Negative counts must be caught here, before the cast to unsigned below.
    if (utf8 == nullptr || byteCount <= 0)
        return NewEmptyString();
    MonoString* text = mono_string_new_len(mono_domain_get(), utf8, static_cast<unsigned int>(byteCount));
    return text != nullptr ? text : NewEmptyString();
}

MonoString* ScriptingStringNewUTF16(const uint16_t* utf16)
{
    if (utf16 == nullptr)
        return NewEmptyString();
    // The runtime reads up to the first zero unit, so the input must be terminated. Its parameter
    // is not const, which is why the cast is needed.
    MonoString* text = mono_string_from_utf16(const_cast<mono_unichar2*>(reinterpret_cast<const mono_unichar2*>(utf16)));
    return text != nullptr ? text : NewEmptyString();
}

bool ScriptingStringIsASCII(const uint16_t* units, int count)
{
    for (int i = 0; i < count; ++i)
        if (units[i] >= 128)
            return false;
    return true;
}

std::string ScriptingStringToStdString(MonoString* text)
{
    if (text == nullptr)
        return std::string();
    const int length = mono_string_length(text);
    const uint16_t* units = reinterpret_cast<const uint16_t*>(mono_string_chars(text));
    // The length test comes first: it keeps long texts from being scanned and guarantees that the
    // buffer is large enough. Exactly 256 units still fit, because no terminator is written.
    if (length <= kASCIIFastPathUnits && ScriptingStringIsASCII(units, length))
    {
        char buffer[kASCIIFastPathUnits];
        for (int i = 0; i < length; ++i)
            buffer[i] = static_cast<char>(units[i]);
        return std::string(buffer, length);
    }
    char* utf8 = mono_string_to_utf8(text);
    // A null result means the text holds an unpaired surrogate, so it is encoded leniently from
    // the original units.
    if (utf8 == nullptr)
        return LenientUTF16ToUTF8(units, length);
    std::string result(utf8);
    mono_free(utf8);
    return result;
}

// Takes the address of a string reference; a null address and a null string both give an empty
// result.
std::string ScriptingStringArgToStdString(MonoString* const* text)
{
    return text != nullptr ? ScriptingStringToStdString(*text) : std::string();
}

int ScriptingStringArgLength(MonoString* const* text)
{
    // Counts UTF-16 units, not characters or UTF-8 bytes: U+1F600 counts as 2 here but takes 4
    // bytes once converted. Both the address and the string must be non-null.
    return mono_string_length(*text);
}
