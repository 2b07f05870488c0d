/*
 * Implements a font's stored form and its glyph queries. Loading fills the stored fields, then
 * AfterLoad derives the two lookups from the glyph records and, for a dynamic font, opens the
 * faces and resets the glyph texture. Queries share one path: normalise size and style, turn the
 * character into an index, then read the direct table or binary-search the sorted array. The
 * lookups are copies, so a change to the glyph records is not seen by queries until CacheRects
 * runs again.
 */
#include "Runtime/Filters/Misc/Font.h"

#include "Runtime/Filters/Misc/TextFormatChange.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <limits>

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
    ResetPacking();
}

Font::~Font()
{
    m_FaceCache.Release();
}

void Font::Reset()
{
    // Only the four fields below go back to defaults; size, names, glyph records and both lookups
    // keep their contents. Since the case mode also marks a font as dynamic, a dynamic font counts
    // as static after this.
    NamedObject::Reset();
    m_Kerning = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = kDontConvertCase;
}

template<class TransferFunction>
void CharacterInfo::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    // Stored unsigned; -1 (the record's list position) comes back as -1.
    transfer.Transfer(reinterpret_cast<uint32_t&>(index), "index");
    transfer.Transfer(uv, "uv");
    transfer.Transfer(vert, "vert");
    transfer.Transfer(width, "width");
    transfer.Transfer(flipped, "flipped");
    // The one-byte flag leaves a record at 4 + 16 + 16 + 4 + 1 = 41 bytes; the padding brings it
    // to 44, so the next record starts aligned.
    transfer.Align();
}

template<class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_Kerning, "m_Kerning");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
    // Must come before the glyph records: on reading, IsDynamic() below depends on the value just
    // loaded here.
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    // The material's identifiers are inner parts of the field (meta flag 1), the field is not.
    if constexpr (TransferFunction::kIsTypeTreeTransfer)
        transfer.TransferHiddenPPtr("m_DefaultMaterial", SerializeTraits<PPtr<Mirel::Material>>::GetTypeString(), 0);
    else
        transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");

    // A dynamic font makes its glyphs again at run time: it stores none and drops what a
    // stream holds.
    if constexpr (TransferFunction::kIsWriting || TransferFunction::kIsReading)
    {
        if (IsDynamic())
        {
            // The empty list is still transferred so that the field keeps its place in the stream.
            // Reading consumes the stored records and leaves m_CharacterRects as it was.
            CharacterInfos scratch;
            transfer.Transfer(scratch, "m_CharacterRects");
        }
        else
            transfer.Transfer(m_CharacterRects, "m_CharacterRects");
    }
    else
        transfer.Transfer(m_CharacterRects, "m_CharacterRects");

    transfer.Transfer(m_Texture, "m_Texture", kTransferMetaHidden);
    transfer.Transfer(m_KerningValues, "m_KerningValues", kTransferMetaHidden);
    transfer.Transfer(m_PixelScale, "m_PixelScale", kTransferMetaHidden);
    transfer.Align();

    // The fields inside hold no object references, so a pass that only remaps references can skip
    // them. The fallback fonts do hold references and therefore stay outside.
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        // Stored as "char" elements; held as bytes.
        std::vector<char, STLAllocator<char, kMemFont>> fontData;
        if constexpr (TransferFunction::kIsWriting)
            fontData.assign(m_FontData.begin(), m_FontData.end());
        transfer.Transfer(fontData, "m_FontData", kTransferMetaHidden);
        if constexpr (TransferFunction::kIsReading)
            m_FontData.assign(fontData.begin(), fontData.end());
        transfer.Align();

        // A float in the stream, an int in memory: truncated toward zero, clamped to the int
        // range (a NaN reads as 0) so that no stored value converts out of range.
        float fontSize = static_cast<float>(m_FontSize);
        transfer.Transfer(fontSize, "m_FontSize", kTransferMetaHidden);
        if constexpr (TransferFunction::kIsReading)
        {
            // NaN is the only value unequal to itself. It has to be caught first, because it fails
            // both range tests and would reach the cast. As examples, 13.9 loads as 13 and 3e9 as
            // 2147483647.
            if (!(fontSize == fontSize))
                m_FontSize = 0;
            else if (fontSize >= 2147483648.0f)
                m_FontSize = std::numeric_limits<int>::max();
            else if (fontSize <= -2147483648.0f)
                m_FontSize = std::numeric_limits<int>::min();
            else
                m_FontSize = static_cast<int>(fontSize);
        }
        transfer.Transfer(m_Ascent, "m_Ascent", kTransferMetaHidden);
        transfer.Transfer(m_DefaultStyle, "m_DefaultStyle", kTransferMetaHidden);
        transfer.Transfer(m_FontNames, "m_FontNames", kTransferMetaHidden);
    }
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", kTransferMetaHidden);
    transfer.Align();
    transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
}

IMPLEMENT_OBJECT_SERIALIZE(Font)

void Font::AfterLoad(AfterLoadMode mode)
{
    NamedObject::AfterLoad(mode);
    // Runs for dynamic fonts too, emptying both lookups of glyphs that belonged to an earlier
    // texture.
    CacheRects();
    if (IsDynamic() && m_FontNames.empty())
    {
        ErrorStringObject("Font does not contain font names!", GetInstanceID());
        m_FontNames.push_back(FontString("Arial"));
    }
    if (IsDynamic())
    {
        // Follows the name check, so the font file's family name is put in front of "Arial" when
        // that default was added.
        LoadFaces();
        ResetCachedTexture();
    }
    if ((mode & kAfterLoadFromDisk) == 0 && GetTextureRebuildHooks().refreshAllTextMeshes != nullptr)
        GetTextureRebuildHooks().refreshAllTextMeshes();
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
    // A dynamic font's mode matches neither case, so its characters pass unchanged. With upper
    // case and a start offset of 32, 'a' (97) becomes 'A' (65) and gives index 33.
    if (m_ConvertCase == kUpperCase)
        character = AsciiUpper(character);
    else if (m_ConvertCase == kLowerCase)
        character = AsciiLower(character);
    // Wrapping arithmetic: a stored offset far from the character codes gives an index that is
    // simply not found, not an overflow.
    return static_cast<int>(static_cast<uint32_t>(character) - static_cast<uint32_t>(m_AsciiStartOffset));
}

void Font::NormalizeSizeAndStyle(int& size, int& style) const
{
    // Done before the static check, so asking a static font for its own size is not an override.
    // With m_FontSize 16, size 16 becomes 0 silently, while size 20 on a static font logs the
    // error and is dropped.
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
    // Never null on this path: a glyph that was not added yields a default record of width 0, so
    // callers can't take a non-null result as proof of presence.
    if (IsDirect(index, size, style))
        return &m_DirectTable[index];
    CharacterInfo key;
    key.index = index;
    key.size = size;
    key.style = style;
    auto it = std::lower_bound(m_SortedLookup.begin(), m_SortedLookup.end(), key, FontCharacterLess());
    // lower_bound gives the first record not less than the key, which may be a different glyph,
    // hence the equality test.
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
    // Only this query stamps the glyph; reading its width or rectangles does not mark it as used
    // in the frame.
    info->lastUsedFrame = s_FrameCounter;
    return true;
}

bool Font::HasCharacter(uint16_t character)
{
    // Answers without a lookup, so true does not mean that the glyph is on the texture yet.
    if (IsDynamic())
        return character >= 32;
    return HasCharacterInTexture(character, 0, 0);
}

void Font::GetCharacterRenderInfo(uint16_t character, int size, int style, Rectf& vert, Rectf& uv, bool& flipped)
{
    NormalizeSizeAndStyle(size, style);
    const CharacterInfo* info = FindCharacter(CharacterToIndex(character), size, style);
    // Reached only for a miss in the sorted lookup; a direct-table miss copies a default record,
    // which gives the same zeros.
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
    // With m_LineSpacing 20 and m_FontSize 16, size 32 gives 40. The second test also prevents a
    // division by zero.
    if (size != 0 && m_FontSize != 0)
        return m_LineSpacing * static_cast<float>(size) / static_cast<float>(m_FontSize);
    return m_LineSpacing;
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
    // Glyphs already on the texture were rendered under the old names, so they are discarded.
    ResetCachedTexture();
}

void Font::CacheRects()
{
    // Both lookups must be emptied first: InsertCharacterInfo keeps an existing sorted record, so
    // a stale one would win over its replacement.
    m_SortedLookup.clear();
    for (CharacterInfo& entry : m_DirectTable)
        entry = CharacterInfo();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& record = m_CharacterRects[i];
        // Written through the reference into m_CharacterRects itself, so the record at position 5
        // keeps index 5 from then on, even if the list is later reordered or saved.
        if (record.index == -1)
            record.index = static_cast<int32_t>(i);
        InsertCharacterInfo(record);
    }
}

void Font::InsertCharacterInfo(const CharacterInfo& info)
{
    if (IsDirect(info.index, info.size, info.style))
    {
        // The last duplicate wins here, unlike in the sorted lookup: of two records with index 65
        // the later stays, of two with index 300 the earlier.
        m_DirectTable[info.index] = info;
        return;
    }
    auto it = std::lower_bound(m_SortedLookup.begin(), m_SortedLookup.end(), info, FontCharacterLess());
    if (it != m_SortedLookup.end() && it->IsSameGlyph(info))
        return;
    // Inserting at the lower bound keeps the order that FindCharacter's binary search relies on.
    // It may move or reallocate records, so pointers obtained from FindCharacter must not be held
    // across it.
    m_SortedLookup.insert(it, info);
}
