#pragma once
// UTF16String: the text of the GUI and the text layout, a counted run of UTF-16 code units (not
// zero-terminated) that either owns its storage or borrows a script string's characters for the
// duration of one GUI call. Owned text lives on the "UTF16String" label, 16-byte aligned,
// exactly 2 * length bytes. The empty string is always (null, 0, not owned): it allocates
// nothing. Main thread only, like the GUI.
#include "Runtime/Mono/ScriptingTypes.h"

#include <cstdint>

class UTF16String
{
public:
    UTF16String() = default;
    // Converts zero-terminated UTF-8 (null reads as empty). Storage for one unit per byte is
    // taken (never too little: a byte yields at most one unit); the length is what the
    // converter wrote, so invalid UTF-8 gives an owned string of length 0.
    explicit UTF16String(const char* utf8);
    // An owned copy of length code units (null or a length of 0 or less: the empty string).
    UTF16String(const uint16_t* units, int length);
    // An owned copy; an empty source gives the empty string.
    UTF16String(const UTF16String& other);
    // Frees the old text when owned, then copies as the copy constructor does.
    void CopyFrom(const UTF16String& other);
    UTF16String& operator=(const UTF16String& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }
    ~UTF16String() { FreeOwned(); }

    // Points at a script string's characters (not owned); null or "" gives the empty string.
    // The text is valid only while the script string lives: during the borrowing call.
    // Implemented by the scripting side of this area (TextUtil_Scripting.cpp).
    void BorrowScriptString(MonoString* text);
    // A new script string of the text; the empty string gives null, not "". Valid only during
    // the calling native call.
    MonoString* ToScriptString() const;

    const uint16_t* GetText() const { return m_Text; }
    int GetLength() const { return m_Length; }
    bool OwnsText() const { return m_Owns; }
    bool IsEmpty() const { return m_Length == 0 || m_Text == nullptr; }

private:
    void FreeOwned();
    void Clear()
    {
        m_Text = nullptr;
        m_Length = 0;
        m_Owns = false;
    }

    uint16_t* m_Text = nullptr;
    int m_Length = 0;
    bool m_Owns = false;
};
