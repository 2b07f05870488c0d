#pragma once
// FreeType faces of dynamic fonts. Faces come from four places, tried in this order: the font's
// own font file (m_FontData), the fonts in its m_FallbackFonts, the system fonts found by family
// name (SystemFontRegistry.h) and the built-in font resource "Arial.ttf". Font::RenderGlyph finds
// a face that has the character and rasterises it into 8-bit coverage; Font::LoadFaces opens the
// font's own file. Main thread only; FreeType's library handle is process-wide and unguarded.
//
// Style bits here are the engine's: 1 bold, 2 italic (FreeType reports them the other way round;
// EngineStyleFromFreeTypeStyle converts).
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct FT_FaceRec_;
typedef struct FT_FaceRec_* FT_Face;
class Font;

typedef std::basic_string<char, std::char_traits<char>, STLAllocator<char, kMemFont>> FontFaceName;
// The same types as Font::FontNames and the font's fallback list.
typedef std::vector<FontFaceName, STLAllocator<FontFaceName, kMemFont>> FontFaceNames;
typedef std::vector<PPtr<Font>, STLAllocator<PPtr<Font>, kMemFont>> FontFallbackFonts;

// A face by family name (compared byte-wise) and engine style.
struct FontFaceKey
{
    FontFaceName family;
    int style = 0;

    FontFaceKey() = default;
    FontFaceKey(const char* familyName, int styleBits) : family(familyName), style(styleBits) {}
    FontFaceKey(const FontFaceName& familyName, int styleBits) : family(familyName), style(styleBits) {}

    bool operator<(const FontFaceKey& other) const
    {
        const int order = family.compare(other.family);
        if (order != 0)
            return order < 0;
        return style < other.style;
    }
    bool operator==(const FontFaceKey& other) const { return style == other.style && family == other.family; }
};

// The open faces of one font by key. A null handle records that a system font file could not be
// opened, so that it is not tried again. The cache owns its faces: Release (and destruction)
// closes every one. Faces opened from a font's m_FontData point into that byte list, which must
// outlive them.
class FontFaceCache
{
public:
    typedef std::map<FontFaceKey, FT_Face, std::less<FontFaceKey>, STLAllocator<std::pair<const FontFaceKey, FT_Face>, kMemFont>> Map;

    FontFaceCache() = default;
    ~FontFaceCache() { Release(); }
    FontFaceCache(const FontFaceCache&) = delete;
    FontFaceCache& operator=(const FontFaceCache&) = delete;

    // Closes every face (FT_Done_Face) and empties the map.
    void Release();

    // Whether the key has an entry; its handle (possibly null) in face.
    bool Find(const FontFaceKey& key, FT_Face& face) const;
    // Enters a face under the key. The cache takes the face; a face already under the key stays
    // and the new one is closed (returns false then).
    bool Insert(const FontFaceKey& key, FT_Face face);

    const Map& GetFaces() const { return m_Faces; }
    bool IsEmpty() const { return m_Faces.empty(); }

private:
    Map m_Faces;
};

// The Font class's start-up: starts FreeType (logs "Could not initialize FreeType" when it does
// not) and builds the system font registry either way.
void InitializeFontSystem();
// Releases the shared conversion bitmap and shuts FreeType down.
void CleanupFontSystem();
// Whether FreeType started; the library handle (null when it did not).
bool IsFreeTypeInitialized();
struct FT_LibraryRec_;
FT_LibraryRec_* GetFreeTypeLibrary();
// What InitializeFontSystem starts FreeType with: FT_Init_FreeType unless a test sets another
// (null restores it).
typedef int (*FreeTypeInitFunction)(FT_LibraryRec_** library);
void SetFreeTypeInitFunction(FreeTypeInitFunction function);

// FreeType load flags for m_FontRenderingMode: 0 and 3 no hinting, 1 FreeType's default, 2 the
// monochrome target; any other logs "Unknown font rendering mode." and uses no hinting.
int32_t FontRenderingModeToLoadFlags(int mode);

// Ascent (top of the line to the baseline) and line height in pixels of face 0 of a font file at
// a size in pixels, as FreeType's scaled metrics give them; false when the bytes are no font.
// Used where a dynamic font is made from a font file (the built-in font).
bool GetFontFileMetrics(const uint8_t* data, size_t length, int size, float& ascent, float& lineSpacing);

// FreeType's style flags (1 italic, 2 bold) as engine style bits (1 bold, 2 italic).
int EngineStyleFromFreeTypeStyle(long styleFlags);

// The face lookup (exposed for tests). Faces are taken from `cache` and the caches of the live
// fonts in `fallbackFonts`; a key found in the system font registry opens that file into `cache`
// (lazily, once: a file that does not open leaves a null entry). Null when no face is found.
FT_Face GetFaceForKey(FontFaceCache& cache, const FontFaceKey& key, const FontFallbackFonts& fallbackFonts);
// The key's face when it maps the character to a glyph; else, for a styled key, the plain face.
// The glyph's index in the face found goes to glyphIndex (when given).
FT_Face FindFaceWithCharacter(FontFaceCache& cache, const FontFaceKey& key, const FontFallbackFonts& fallbackFonts, uint32_t character,
                              unsigned* glyphIndex = nullptr);
// Each name in order (the first " Bold" and then the first " Italic" cut out of it and OR-ed into
// the style as 1 and 2), then the default fallback families with the requested style.
FT_Face FindFaceForCharacter(FontFaceCache& cache, const FontFaceNames& names, const FontFallbackFonts& fallbackFonts, int style, uint32_t character,
                             unsigned* glyphIndex = nullptr);
