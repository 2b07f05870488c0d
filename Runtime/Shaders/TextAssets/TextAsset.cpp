/*
 * Keeps a text's bytes, filtering them when an installed callback refuses non-strict text, and
 * serializes them after the base class's fields.
 */
#include "Runtime/Shaders/TextAssets/TextAsset.h"

#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
// Set by the scripting runtime while it runs; without it every text is accepted.
TextAsset::TextCheck* s_TextCheck = nullptr;

bool RuntimeAcceptsText(const std::string& text)
{
    return text.empty() || s_TextCheck == nullptr || s_TextCheck(text);
}
}

void TextAsset::SetTextCheck(TextCheck* check)
{
    s_TextCheck = check;
}

TextAsset::TextAsset(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
}

bool TextAsset::SetScriptText(const std::string& text, bool strict)
{
    if (strict || RuntimeAcceptsText(text))
    {
        m_Script = text;
        return true;
    }
    m_Script.clear();
    m_Script.reserve(text.size());
    for (char c : text)
    {
        // The cast matters where char is signed: byte 0xC3 would compare as -61 and be kept. As
        // 195 it is dropped, and so is 127.
        if (static_cast<unsigned char>(c) <= 126)
            m_Script += c;
    }
    return true;
}

template<class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    // A remapping pass deals with object references, and these two strings hold none.
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_Script, "m_Script", 1);
        transfer.Transfer(m_PathName, "m_PathName", 1);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(TextAsset)

void TextAsset::RegisterClass()
{
    // The base class may be registered already, so it is added only when absent, before the entry
    // that refers to it.
    if (Object::GetClassInfo(ClassID(NamedObject)) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(NamedObject), "TextAsset", sizeof(TextAsset), &ProduceObject<TextAsset>, false);
}
