// The script-string side of UTF16String: borrowing a script string's characters and making new
// script strings. Built with the scripting runtime (target mirel_imgui_scripting).
#include "Runtime/IMGUI/TextUtil.h"

#include "Runtime/Mono/ScriptingStrings.h"

#include <mono/metadata/object.h>

#include <cstring>
#include <vector>

void UTF16String::BorrowScriptString(MonoString* text)
{
    FreeOwned();
    if (text == nullptr || mono_string_length(text) <= 0)
        return;
    // The characters stay where the collector put them only during the borrowing call.
    m_Text = reinterpret_cast<uint16_t*>(mono_string_chars(text));
    m_Length = mono_string_length(text);
    m_Owns = false;
}

MonoString* UTF16String::ToScriptString() const
{
    if (IsEmpty())
        return nullptr;
    // The runtime reads zero-terminated text: copy with a terminating unit.
    std::vector<uint16_t> terminated(static_cast<size_t>(m_Length) + 1, 0);
    std::memcpy(terminated.data(), m_Text, sizeof(uint16_t) * static_cast<size_t>(m_Length));
    return ScriptingStringNewUTF16(terminated.data());
}
