#include "Runtime/Filters/Misc/Font.h"

#include "Runtime/Filters/Misc/RichText.h"
#include "Runtime/Filters/Misc/StandIn/BuiltinFontData.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Logging.h"

#include <algorithm>

int Font::s_FrameCounter = 0;

namespace
{
    const char kOverrideMessage[] = "Font size and style overrides are only supported for dynamic fonts.";

    // C-locale case conversion: only the ASCII letters change.
    uint16_t AsciiUpper(uint16_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint16_t>(c - 'a' + 'A') : c; }
    uint16_t AsciiLower(uint16_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint16_t>(c - 'A' + 'a') : c; }

    // The direct table holds index 0-255 at default size and style; -1 compares as unsigned
    // and so goes to the sorted lookup.
    bool IsDirect(int index, int size, int style) { return static_cast<unsigned>(index) <= 255u && size == 0 && style == 0; }
}

Font::Font(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
    , m_Kerning(1.0f)
    , m_LineSpacing(0.1f)
    , m_CharacterSpacing(1)
    , m_CharacterPadding(0)
    , m_AsciiStartOffset(0)
    , m_FontSize(0)
    , m_ConvertCase(kDontConvertCase)
    , m_PixelScale(0.1f)
    , m_DefaultStyle(0)
    , m_Ascent(0)
    , m_FontRenderingMode(0)
{
}

Font::~Font()
{
    m_FaceCache.Release();
}

void Font::Reset()
{
    NamedObject::Reset();
    m_Kerning = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = kDontConvertCase;
}

template<class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(Font)

void Font::AfterLoad(AfterLoadMode mode)
{
    NamedObject::AfterLoad(mode);
    FillBuiltinFontStandIn(*this);
    CacheRects();
    if (IsDynamic() && m_FontNames.empty())
    {
        ErrorStringObject("Font does not contain font names!", GetInstanceID());
        m_FontNames.push_back(FontString("Arial"));
    }
    if (IsDynamic())
        LoadFaces();
    // Bit 0 clear: text meshes built with this font would be rebuilt here; the text mesh
    // component is not part of this engine yet, so there is none to refresh.
}

void Font::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(NamedObject)) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(NamedObject), "Font", sizeof(Font), &ProduceObject<Font>, false);
}

void Font::InitializeClass() { InitializeFontSystem(); }
void Font::CleanupClass() { CleanupFontSystem(); }

int Font::CharacterToIndex(uint16_t character) const
{
    if (m_ConvertCase == kUpperCase)
        character = AsciiUpper(character);
    else if (m_ConvertCase == kLowerCase)
        character = AsciiLower(character);
    return static_cast<int>(character) - m_AsciiStartOffset;
}

void Font::NormalizeSizeAndStyle(int& size, int& style) const
{
    if (size == m_FontSize)
        size = 0;
    if (!IsDynamic() && (size != 0 || style != 0))
    {
        ErrorStringObject(kOverrideMessage, GetInstanceID());
        size = 0;
        style = 0;
    }
}

CharacterInfo* Font::FindCharacter(int index, int size, int style)
{
    if (IsDirect(index, size, style))
        return &m_DirectTable[index];
    CharacterInfo key;
    key.index = index;
    key.size = size;
    key.style = style;
    auto it = std::lower_bound(m_SortedLookup.begin(), m_SortedLookup.end(), key, FontCharacterLess());
    if (it == m_SortedLookup.end() || !it->IsSameGlyph(key))
        return nullptr;
    return &*it;
}

float Font::GetCharacterWidth(uint16_t character, int size, int style)
{
    NormalizeSizeAndStyle(size, style);
    const CharacterInfo* info = FindCharacter(CharacterToIndex(character), size, style);
    return info != nullptr ? m_Kerning * info->width : 0.0f;
}

bool Font::HasCharacterInTexture(uint16_t character, int size, int style)
{
    NormalizeSizeAndStyle(size, style);
    const int index = CharacterToIndex(character);
    CharacterInfo* info = FindCharacter(index, size, style);
    // A direct-table entry of width 0 was never added (the sorted lookup never holds index
    // 0-255 at default size and style, so there is nothing more to find); a record found in the
    // sorted lookup is on the texture.
    if (info == nullptr || (IsDirect(index, size, style) && info->width == 0.0f))
        return false;
    info->lastUsedFrame = s_FrameCounter;
    return true;
}

bool Font::HasCharacter(uint16_t character)
{
    if (IsDynamic())
        return character >= 32;
    return HasCharacterInTexture(character, 0, 0);
}

void Font::GetCharacterRenderInfo(uint16_t character, int size, int style, Rectf& vert, Rectf& uv, bool& flipped)
{
    NormalizeSizeAndStyle(size, style);
    const CharacterInfo* info = FindCharacter(CharacterToIndex(character), size, style);
    if (info == nullptr)
    {
        vert = Rectf(0, 0, 0, 0);
        uv = Rectf(0, 0, 0, 0);
        flipped = false;
        return;
    }
    vert = info->vert;
    uv = info->uv;
    flipped = info->flipped;
}

float Font::GetLineSpacing(int size) const
{
    if (size != 0 && m_FontSize != 0)
        return m_LineSpacing * static_cast<float>(size) / static_cast<float>(m_FontSize);
    return m_LineSpacing;
}

bool Font::CacheFontForText(const uint16_t* text, int length, int size, int style, const std::vector<TextFormatChange>& formatChanges)
{
    if (!IsDynamic())
        return true;
    // Walk the text with the sizes and styles the markup gives each character.
    struct Format { int size, style; };
    std::vector<Format> stack{{size, style}};
    size_t next = 0;
    bool all = true;
    for (int i = 0; i < length; ++i)
    {
        while (next < formatChanges.size() && formatChanges[next].start <= i)
        {
            const TextFormatChange& change = formatChanges[next++];
            if (change.flags & TextFormatChange::kClosing)
            {
                if (stack.size() > 1)
                    stack.pop_back();
            }
            else
            {
                Format f = stack.back();
                if (change.flags & TextFormatChange::kBold)
                    f.style |= kStyleBold;
                if (change.flags & TextFormatChange::kItalic)
                    f.style |= kStyleItalic;
                if (change.flags & TextFormatChange::kSize)
                    f.size = change.size;
                stack.push_back(f);
            }
            i = std::min(length, i + change.skip);
        }
        if (i >= length)
            break;
        if (text[i] >= 32 && !HasCharacterInTexture(text[i], stack.back().size, stack.back().style))
            all = false;
    }
    return all;
}

void Font::SetFontNames(const FontNames& names)
{
    if (!IsDynamic())
    {
        ErrorStringObject("Font.names can only be set for dynamic fonts.", GetInstanceID());
        return;
    }
    if (names == m_FontNames)
        return;
    m_FontNames = names;
    // The glyph texture would be rebuilt for the new faces here; run-time rendering of dynamic
    // glyphs is not built, so the glyphs on the texture stay.
}

void Font::CacheRects()
{
    m_SortedLookup.clear();
    for (CharacterInfo& entry : m_DirectTable)
        entry = CharacterInfo();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& record = m_CharacterRects[i];
        if (record.index == -1)
            record.index = static_cast<int32_t>(i);
        InsertCharacterInfo(record);
    }
}

void Font::InsertCharacterInfo(const CharacterInfo& info)
{
    if (IsDirect(info.index, info.size, info.style))
    {
        m_DirectTable[info.index] = info;
        return;
    }
    auto it = std::lower_bound(m_SortedLookup.begin(), m_SortedLookup.end(), info, FontCharacterLess());
    if (it != m_SortedLookup.end() && it->IsSameGlyph(info))
        return;
    m_SortedLookup.insert(it, info);
}
