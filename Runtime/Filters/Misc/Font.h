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
#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>
#include <map>
#include <set>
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

    // "CharacterInfo" version 2: index (as unsigned int), uv, vert, width, flipped, 44 bytes.
    DECLARE_SERIALIZE_NO_PPTR(CharacterInfo)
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

    // "Font" version 4 after NamedObject's fields: the layout values, the default material, the
    // glyph records (none for a dynamic font), the texture, kerning, pixel scale, the font file,
    // size, ascent, default style, names, fallback fonts and the rendering mode.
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

    // ---- Glyph texture packing (DynamicFontTexture.cpp) ------------------------------------
public:
    // Renders one glyph of a dynamic font: 8-bit coverage bytes (rows of `pitch` bytes) or null.
    // The outputs are written only on success; the caller clears them first, so a failure reads
    // as an empty glyph.
    typedef const uint8_t* (*GlyphRenderer)(Font& font, unsigned character, int size, unsigned style, int& width, int& height, int& pitch,
                                            Rectf& vert, float& advance);
    // The process-wide glyph renderer: Font::RenderGlyph unless a test installs another; null
    // renders every glyph empty.
    static void SetGlyphRenderer(GlyphRenderer renderer);
    static GlyphRenderer GetGlyphRenderer();

    // What a font reaches above its own library when glyphs change: the layout cache, the live
    // text meshes and the script's rebuild callback. Installed at engine start-up; a null entry
    // is skipped.
    struct TextureRebuildHooks
    {
        void (*flushTextLayouts)() = nullptr;
        void (*refreshAllTextMeshes)() = nullptr;
        void (*invokeRebuildCallback)(Font& font) = nullptr;
    };
    static void SetTextureRebuildHooks(const TextureRebuildHooks& hooks);
    static const TextureRebuildHooks& GetTextureRebuildHooks();

    // Makes sure the glyphs of a text (at the sizes and styles its markup gives each character)
    // are on a dynamic font's texture, rendering and packing the missing ones. When the texture
    // is full it is cleared and refilled with the text and the glyphs the current frame uses,
    // and grows when even that does not fit; then every text layout is flushed, the text meshes
    // refresh and the script is told. A static font: true at once. False only when a needed
    // rebuild fails.
    bool CacheFontForText(const uint16_t* text, int length, int size, int style, const std::vector<TextFormatChange>& formatChanges);
    // Clears every dynamic glyph and (re)creates the texture at the packing size; false without
    // a texture, or (with the error) when the size is past min(device maximum, 4096): the packing
    // size and the texture then both become that limit.
    bool ResetCachedTexture();
    // Renders one glyph and packs it into the current cell (moving on to the next cell when it
    // is full); false when the last cell is full.
    bool AddCharacterToTexture(unsigned character, int size, unsigned style);
    // Inside the current cell and clear of every used rectangle.
    bool IsRectFree(int x, int y, int width, int height) const;
    void ResetPacking();
    // Doubles the narrower side and widens the cell to fit glyphs of the largest size.
    void GrowTexture(int largestSize);

    struct PackRect { int x, y, width, height; };
    struct PackPoint { int x, y; };
    // Free corners nearest the top-left first: by x + y, then x.
    struct PackPointLess
    {
        bool operator()(const PackPoint& a, const PackPoint& b) const
        {
            return a.x + a.y != b.x + b.y ? a.x + a.y < b.x + b.y : a.x < b.x;
        }
    };
    // Kept sorted by PackPointLess, without duplicates (a cell holds at most a few hundred).
    typedef std::vector<PackPoint, STLAllocator<PackPoint, kMemFont>> FreePositions;
    typedef std::vector<PackRect, STLAllocator<PackRect, kMemFont>> UsedRects;

    // The stored fields without setters of their own (the data builder and the stored form's
    // tests fill them).
    // (GetFontData and GetFallbackFonts are with the faces below.)
    FontNames& GetStoredFontNames() { return m_FontNames; }

    // Packing state (tests).
    unsigned GetTexWidth() const { return m_TexWidth; }
    unsigned GetTexHeight() const { return m_TexHeight; }
    unsigned GetCellSize() const { return m_CellSize; }
    unsigned GetCellIndex() const { return m_CellIndex; }
    const FreePositions& GetFreePositions() const { return m_FreePositions; }
    const UsedRects& GetUsedRects() const { return m_UsedRects; }

private:
    // Sets the packing size directly (defined outside the engine's libraries).
    friend struct FontPackingAccess;

    // The text of a rebuild: the call's text followed by every glyph stamped in this frame, with
    // the size and style of each appended glyph (-1 for the text's own characters).
    struct RetainedText;
    void BuildRetainedText(const uint16_t* text, int length, RetainedText& out) const;
    void AddCharacterInfo(const Rectf& uv, const Rectf& vert, float advance, unsigned character, bool flipped, int size, int style);
    // Finds a free place of width x height in the current cell, moving to later cells.
    bool FindPlace(int width, int height, int& x, int& y);
    // Writes a tight glyph image at texture pixel (x, y).
    void WriteGlyphPixels(const uint8_t* pixels, int x, int y, int width, int height);

    // Which pixels of the current cell the used rectangles cover, one bit each, row by row.
    // The overlap test and both slides read a few words per row of the place they test. It is
    // sized to the cell lazily (the cell size may change after a packing reset) and then rebuilt
    // from m_UsedRects.
    class PackOccupancy
    {
    public:
        void Reset(unsigned size);
        unsigned GetSize() const { return m_Size; }
        // Rectangles are clipped to the cell.
        void Mark(int x, int y, int width, int height);
        // The rectangles below lie inside the cell, at least one pixel wide and high.
        // Whether no pixel of the rectangle is covered.
        bool IsClear(int x, int y, int width, int height) const;
        // The last covered column before x in rows [y, y + height), or -1.
        int LastCoveredColumnBefore(int x, int y, int height) const;
        // The last covered row before y in columns [x, x + width), or -1.
        int LastCoveredRowBefore(int x, int width, int y) const;

    private:
        // The words of columns [x, x + width) and the column bits in the first and last of them.
        struct Span
        {
            int first, last;
            uint64_t firstMask, lastMask;
            Span(int x, int width);
        };
        bool IsRowClear(const uint64_t* row, const Span& span) const;
        const uint64_t* Row(int row) const { return m_Bits.data() + static_cast<size_t>(row) * m_WordsPerRow; }

        std::vector<uint64_t, STLAllocator<uint64_t, kMemFont>> m_Bits;
        unsigned m_Size = 0;
        unsigned m_WordsPerRow = 0;
    };
    const PackOccupancy& GetOccupancy() const;

    UsedRects m_UsedRects;
    mutable PackOccupancy m_Occupancy;
    // Used rectangles without pixels in the current cell (see FindPlace).
    unsigned m_EmptyRectCount = 0;
    FreePositions m_FreePositions;
    // Where the next search starts: the free position after the last one taken.
    size_t m_ScanPosition = 0;
    unsigned m_TexWidth = 256;
    unsigned m_TexHeight = 256;
    unsigned m_CellSize = 1;
    unsigned m_CellIndex = 0;
    // ---- end of glyph texture packing ------------------------------------------------------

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
