#pragma once
// TextAsset (class 49): an asset that holds a text or a block of bytes read from the game's data
// files (m_Script, any bytes) and the path it came from (m_PathName). Scripts read it as text or
// bytes. Script assets derive from it in memory (their serialized form is their own).
// Main thread only.
#include "Runtime/BaseClasses/NamedObject.h"

#include <string>

class TextAsset : public NamedObject
{
public:
    static constexpr int kClassID = ClassID(TextAsset);

    TextAsset(MemLabelId label, ObjectCreationMode mode);

    int GetClassID() const override { return kClassID; }

    // NamedObject part, "m_Script", "m_PathName": each a "string" (byte count, bytes, padding
    // to a multiple of 4).
    DECLARE_OBJECT_SERIALIZE()

    // Stores the text. When the managed runtime cannot turn it into a string (it is not valid
    // UTF-8) and strict is false, every byte above 126 is dropped; strict text, and valid text,
    // is stored unchanged. Always true.
    virtual bool SetScriptText(const std::string& text, bool strict);
    bool SetScriptText(const std::string& text) { return SetScriptText(text, false); }
    const std::string& GetScript() const { return m_Script; }
    const std::string& GetPathName() const { return m_PathName; }
    void SetPathName(const std::string& path) { m_PathName = path; }

    static void RegisterClass();

    // Whether the managed runtime makes a string of the text (it refuses invalid UTF-8). The
    // scripting runtime installs it; the class itself stands below the scripting runtime (it is
    // the base of the shader asset), so it only calls it.
    typedef bool TextCheck(const std::string& text);
    static void SetTextCheck(TextCheck* check);

protected:
    std::string m_Script;
    std::string m_PathName;
};
