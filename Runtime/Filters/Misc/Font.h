#pragma once
// Font: the asset that turns UTF-16 character codes into glyph rectangles on a texture.
// A static font (m_ConvertCase 0, 1 or 2) carries a glyph texture made when the asset was built
// and the glyph records that say where each character lies on it; a dynamic font
// (m_ConvertCase kDynamicFont) renders its glyphs at run time into a texture it owns.
//
// Lookup: glyphs with index 0-255 at the font's own size and plain style sit in a direct table
// of 256 records (one array access); every other glyph is in a sorted array searched by binary
// search (FontCharacterLess order). Both are derived from m_CharacterRects by CacheRects.
// No query allocates. Main thread only.
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Misc/DynamicFontFreeType.h"
#include "Runtime/Math/Rect.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class Texture;
namespace Mirel { class Material; }
struct TextFormatChange;

// One glyph record, fields in stored order. Only index, uv, vert, width and flipped are stored;
// size, style and the last-used frame live in memory only (0 after loading).
struct CharacterInfo
{
    int32_t index = -1;        // character code minus m_AsciiStartOffset; -1 in a stored list: the record's position
    Rectf uv{0, 0, 0, 0};      // texture coordinates of the glyph cell
    Rectf vert{0, 0, 0, 0};    // the quad relative to the pen and the baseline (dynamic glyphs: negative height)
    float width = 0;           // advance in pixels at the record's size
    int32_t size = 0;          // rendered size; 0 = the font's own size
    int32_t style = 0;         // bits: 1 bold, 2 italic
    int32_t lastUsedFrame = 0; // Font::s_FrameCounter when last used or added
    bool flipped = false;      // stored rotated on the texture

    bool IsSameGlyph(const CharacterInfo& other) const { return index == other.index && size == other.size && style == other.style; }
};

// Orders glyph records by index, then size, then style, all ascending.
struct FontCharacterLess
{
    bool operator()(const CharacterInfo& a, const CharacterInfo& b) const
    {
        if (a.index != b.index)
            return a.index < b.index;
        if (a.size != b.size)
            return a.size < b.size;
        return a.style < b.style;
    }
};

class Font : public NamedObject
{
public:
    static constexpr int kClassID = ClassID(Font);
    // m_ConvertCase values.
    enum { kDontConvertCase = 0, kUpperCase = 1, kLowerCase = 2, kDynamicFont = -2 };
    // Style bits of glyphs and text.
    enum { kStyleBold = 1, kStyleItalic = 2 };
    static constexpr int kDirectTableSize = 256;

    typedef std::pair<uint16_t, uint16_t> KerningPair;
    // Sorted by (first, second), searched by binary search by the text layout.
    typedef std::map<KerningPair, float, std::less<KerningPair>, STLAllocator<std::pair<const KerningPair, float>, kMemFont>> KerningValues;
    typedef std::vector<CharacterInfo, STLAllocator<CharacterInfo, kMemFont>> CharacterInfos;
    typedef std::basic_string<char, std::char_traits<char>, STLAllocator<char, kMemFont>> FontString;
    typedef std::vector<FontString, STLAllocator<FontString, kMemFont>> FontNames;

    Font(MemLabelId label, ObjectCreationMode mode);
    ~Font() override;

    int GetClassID() const override { return kClassID; }
    // Kerning 1, line spacing 0.1, ASCII start offset 0, no case conversion.
    void Reset() override;
    // Rebuilds the lookups; a dynamic font without names logs "Font does not contain font
    // names!" and uses "Arial". Unless bit 0 of the mode is set, text meshes are refreshed.
    void AfterLoad(AfterLoadMode mode) override;

    // The stored form is NamedObject's until the font's own stored form is read.
    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();
    // The face system's start-up and clean-up: InitializeFontSystem and CleanupFontSystem.
    static void InitializeClass();
    static void CleanupClass();

    // Incremented once per frame by the player loop after rendering; glyphs stamped with it are
    // the ones the current frame uses.
    static int s_FrameCounter;

    // Queries. The character is a UTF-16 code unit; size 0 and style 0 mean the font's own size,
    // plain. A size or style override on a static font logs an error and is ignored.
    int CharacterToIndex(uint16_t character) const;
    // The glyph's advance times m_Kerning; 0 when the glyph is absent.
    float GetCharacterWidth(uint16_t character, int size = 0, int style = 0);
    // Whether the glyph is on the texture now; a hit stamps its last-used frame.
    bool HasCharacterInTexture(uint16_t character, int size = 0, int style = 0);
    // Dynamic font: every code of 32 or more. Static font: HasCharacterInTexture(c, 0, 0).
    bool HasCharacter(uint16_t character);
    // The glyph's rectangles and flipped flag; zero rectangles for an absent glyph.
    void GetCharacterRenderInfo(uint16_t character, int size, int style, Rectf& vert, Rectf& uv, bool& flipped);
    // m_LineSpacing scaled by size / m_FontSize when both are non-zero.
    float GetLineSpacing(int size = 0) const;

    // Makes sure the glyphs of a text are on the texture. A static font has them all: true.
    // Rendering glyphs of a dynamic font at run time is not built: true when every glyph the
    // text asks for (at the requested size and style) is already there.
    bool CacheFontForText(const uint16_t* text, int length, int size, int style, const std::vector<TextFormatChange>& formatChanges);

    // Dynamic fonts only (else "Font.names can only be set for dynamic fonts."); an equal list
    // changes nothing.
    void SetFontNames(const FontNames& names);
    const FontNames& GetFontNames() const { return m_FontNames; }

    // Rebuilds the direct table and the sorted lookup from m_CharacterRects; a record with
    // index -1 takes its position in the list.
    void CacheRects();
    // Direct table for index <= 255 (unsigned), size 0, style 0; otherwise the sorted lookup,
    // where an equal record already present stays.
    void InsertCharacterInfo(const CharacterInfo& info);

    bool IsDynamic() const { return m_ConvertCase == kDynamicFont; }

    // Fields read and set by the text layout, the GUI styles, the script bindings and tests.
    CharacterInfos& GetCharacterRects() { return m_CharacterRects; }
    const CharacterInfos& GetCharacterRects() const { return m_CharacterRects; }
    KerningValues& GetKerningValues() { return m_KerningValues; }
    const KerningValues& GetKerningValues() const { return m_KerningValues; }
    const CharacterInfos& GetSortedLookup() const { return m_SortedLookup; }
    const CharacterInfo& GetDirectEntry(int index) const { return m_DirectTable[index]; }

    float m_Kerning;
    float m_LineSpacing;
    int m_CharacterSpacing;
    int m_CharacterPadding;
    int m_AsciiStartOffset;
    int m_FontSize;
    int m_ConvertCase;
    PPtr<Mirel::Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;
    float m_PixelScale;
    unsigned m_DefaultStyle;
    float m_Ascent;
    int m_FontRenderingMode;

private:
    // Step 1-2 of every query: a size equal to m_FontSize becomes 0; a static font drops
    // overrides (with the error).
    void NormalizeSizeAndStyle(int& size, int& style) const;
    // The record of (index, size, style), or null: the direct table or the sorted lookup.
    CharacterInfo* FindCharacter(int index, int size, int style);

    KerningValues m_KerningValues;
    CharacterInfos m_CharacterRects;
    CharacterInfos m_SortedLookup;
    CharacterInfo m_DirectTable[kDirectTableSize];
    std::vector<uint8_t, STLAllocator<uint8_t, kMemFont>> m_FontData;
    FontNames m_FontNames;
    std::vector<PPtr<Font>, STLAllocator<PPtr<Font>, kMemFont>> m_FallbackFonts;

    // Faces and glyph rendering (DynamicFontFreeType.cpp)
public:
    // Opens face 0 of m_FontData (when there is any) into the face cache under its family name
    // and style, and under style 0 too when that style is not plain; the family name goes to the
    // front of m_FontNames. A file that does not open logs "Failed to load font from memory".
    void LoadFaces();
    // Rasterises a character at a size (0: m_FontSize) and style (1 bold, 2 italic) with the first
    // face that has it (own file, fallback fonts, system fonts, the built-in font), synthesising
    // styles the face lacks. Returns the 8-bit coverage rows (valid until the next call) and
    // writes the bitmap's width, height and row pitch, the quad relative to the pen and the
    // baseline (x = left, y = top - m_Ascent, negative height) and the advance in whole pixels.
    // Null when no face has the character or FreeType fails (outputs untouched), or for an empty
    // bitmap (outputs written). Characters below 32 are never rendered, nor sizes outside 1-4096.
    const uint8_t* RenderGlyph(uint16_t character, int size, int style, int& width, int& height, int& pitch, Rectf& vert, float& advance);
    FontFaceCache& GetFaceCache() { return m_FaceCache; }
    std::vector<uint8_t, STLAllocator<uint8_t, kMemFont>>& GetFontData() { return m_FontData; }
    FontFallbackFonts& GetFallbackFonts() { return m_FallbackFonts; }

private:
    // Declared after m_FontData: destroyed first, since its own faces read those bytes.
    FontFaceCache m_FaceCache;
};
