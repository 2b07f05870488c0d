#include "Runtime/Filters/Misc/DynamicFontFreeType.h"

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/SystemFontRegistry.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <algorithm>
#include <cmath>

namespace
{
    // Process-wide FreeType state: started by InitializeFontSystem, ended by CleanupFontSystem.
    FT_Library g_FreeTypeLibrary = nullptr;
    bool g_FreeTypeStarted = false;
    // The bitmap non-gray glyph bitmaps are converted into; made on first use, kept until
    // clean-up. Its bytes are what RenderGlyph returns for such glyphs, valid until the next call.
    FT_Bitmap g_ConversionBitmap;
    bool g_ConversionBitmapCreated = false;

    // FT_Init_FreeType, or what a test puts in its place.
    FreeTypeInitFunction g_FreeTypeInit = nullptr;

    const char kBuiltinFontName[] = "Arial.ttf";
    // Glyphs are rendered up to the largest glyph texture's side: a larger one could never be
    // packed, and its bitmap alone would take gigabytes at sizes a script can ask for.
    const int kMaxGlyphSize = 4096;

    // Cuts the first occurrence of part out of name; true when there was one.
    bool CutFirst(FontFaceName& name, const char* part, size_t length)
    {
        const size_t at = name.find(part, 0, length);
        if (at == FontFaceName::npos)
            return false;
        name.erase(at, length);
        return true;
    }

    bool MapsCharacter(FT_Face face, uint32_t character, unsigned* glyphIndex)
    {
        const FT_UInt index = face != nullptr ? FT_Get_Char_Index(face, character) : 0;
        if (glyphIndex != nullptr)
            *glyphIndex = index;
        return index != 0;
    }
}

// ---- The face cache ---------------------------------------------------------------------------

void FontFaceCache::Release()
{
    for (auto& entry : m_Faces)
        if (entry.second != nullptr)
            FT_Done_Face(entry.second);
    m_Faces.clear();
}

bool FontFaceCache::Find(const FontFaceKey& key, FT_Face& face) const
{
    const auto it = m_Faces.find(key);
    if (it == m_Faces.end())
        return false;
    face = it->second;
    return true;
}

bool FontFaceCache::Insert(const FontFaceKey& key, FT_Face face)
{
    if (!m_Faces.emplace(key, face).second)
    {
        if (face != nullptr)
            FT_Done_Face(face);
        return false;
    }
    return true;
}

// ---- FreeType start-up and clean-up -----------------------------------------------------------

void SetFreeTypeInitFunction(FreeTypeInitFunction function)
{
    g_FreeTypeInit = function;
}

void InitializeFontSystem()
{
    FT_Library library = nullptr;
    const int error = g_FreeTypeInit != nullptr ? g_FreeTypeInit(&library) : FT_Init_FreeType(&library);
    if (error != 0)
    {
        ErrorString("Could not initialize FreeType");
        library = nullptr;
    }
    g_FreeTypeLibrary = library;
    // The registry's known-file table needs no FreeType, so it is built either way.
    BuildSystemFontRegistry();
    g_FreeTypeStarted = true;
}

void CleanupFontSystem()
{
    if (g_ConversionBitmapCreated)
    {
        FT_Bitmap_Done(g_FreeTypeLibrary, &g_ConversionBitmap);
        g_ConversionBitmapCreated = false;
    }
    if (g_FreeTypeStarted && g_FreeTypeLibrary != nullptr)
        FT_Done_FreeType(g_FreeTypeLibrary);
    g_FreeTypeLibrary = nullptr;
    g_FreeTypeStarted = false;
}

bool IsFreeTypeInitialized()
{
    return g_FreeTypeStarted && g_FreeTypeLibrary != nullptr;
}

FT_LibraryRec_* GetFreeTypeLibrary()
{
    return g_FreeTypeLibrary;
}

int32_t FontRenderingModeToLoadFlags(int mode)
{
    switch (mode)
    {
    case 0: return FT_LOAD_NO_HINTING;
    case 1: return FT_LOAD_DEFAULT;
    case 2: return FT_LOAD_TARGET_MONO;
    case 3: return FT_LOAD_NO_HINTING;
    default:
        ErrorString("Unknown font rendering mode.");
        return FT_LOAD_NO_HINTING;
    }
}

int EngineStyleFromFreeTypeStyle(long styleFlags)
{
    int style = 0;
    if (styleFlags & FT_STYLE_FLAG_BOLD)
        style |= Font::kStyleBold;
    if (styleFlags & FT_STYLE_FLAG_ITALIC)
        style |= Font::kStyleItalic;
    return style;
}

bool GetFontFileMetrics(const uint8_t* data, size_t length, int size, float& ascent, float& lineSpacing)
{
    FT_Face face = nullptr;
    if (data == nullptr || FT_New_Memory_Face(g_FreeTypeLibrary, data, static_cast<FT_Long>(length), 0, &face) != 0)
        return false;
    const bool sized = FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size) * 64, 72, 72) == 0;
    if (sized)
    {
        ascent = static_cast<float>(face->size->metrics.ascender) / 64.0f;
        lineSpacing = static_cast<float>(face->size->metrics.height) / 64.0f;
    }
    FT_Done_Face(face);
    return sized;
}

// ---- Face lookup ------------------------------------------------------------------------------

FT_Face GetFaceForKey(FontFaceCache& cache, const FontFaceKey& key, const FontFallbackFonts& fallbackFonts)
{
    FT_Face face = nullptr;
    if (cache.Find(key, face))
        return face;
    for (const PPtr<Font>& reference : fallbackFonts)
    {
        if (reference.IsNull())
            continue;
        Font* fallback = reference.Get();
        if (fallback != nullptr && fallback->GetFaceCache().Find(key, face))
            return face;
    }
    const SystemFontRegistry& registry = GetSystemFontRegistry();
    const auto it = registry.find(key);
    if (it == registry.end() || it->second.path.empty())
        return nullptr;
    // Opened once: a file that does not open leaves a null entry that answers later requests.
    face = nullptr;
    if (FT_New_Face(g_FreeTypeLibrary, it->second.path.c_str(), it->second.faceIndex, &face) != 0)
        face = nullptr;
    cache.Insert(key, face);
    return face;
}

FT_Face FindFaceWithCharacter(FontFaceCache& cache, const FontFaceKey& key, const FontFallbackFonts& fallbackFonts, uint32_t character,
                              unsigned* glyphIndex)
{
    FT_Face face = GetFaceForKey(cache, key, fallbackFonts);
    if (MapsCharacter(face, character, glyphIndex))
        return face;
    if (key.style != 0)
    {
        face = GetFaceForKey(cache, FontFaceKey(key.family, 0), fallbackFonts);
        if (MapsCharacter(face, character, glyphIndex))
            return face;
    }
    return nullptr;
}

FT_Face FindFaceForCharacter(FontFaceCache& cache, const FontFaceNames& names, const FontFallbackFonts& fallbackFonts, int style, uint32_t character,
                             unsigned* glyphIndex)
{
    static const char kBold[] = " Bold";
    static const char kItalic[] = " Italic";
    for (const FontFaceName& name : names)
    {
        FontFaceKey key(name, style);
        if (CutFirst(key.family, kBold, sizeof(kBold) - 1))
            key.style |= Font::kStyleBold;
        if (CutFirst(key.family, kItalic, sizeof(kItalic) - 1))
            key.style |= Font::kStyleItalic;
        if (FT_Face face = FindFaceWithCharacter(cache, key, fallbackFonts, character, glyphIndex))
            return face;
    }
    for (const std::string& name : GetDefaultFallbackFontNames())
        if (FT_Face face = FindFaceWithCharacter(cache, FontFaceKey(name.c_str(), style), fallbackFonts, character, glyphIndex))
            return face;
    return nullptr;
}

// ---- The font's own faces and its glyphs ------------------------------------------------------

void Font::LoadFaces()
{
    if (m_FontData.empty())
        return;
    // Faces of an earlier load point into the bytes the font had then; system faces open again
    // on demand.
    m_FaceCache.Release();
    const FT_Byte* bytes = reinterpret_cast<const FT_Byte*>(m_FontData.data());
    const FT_Long length = static_cast<FT_Long>(m_FontData.size());
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(g_FreeTypeLibrary, bytes, length, 0, &face) != 0)
    {
        ErrorStringObject("Failed to load font from memory", GetInstanceID());
        return;
    }
    const FontFaceName family(face->family_name != nullptr ? face->family_name : "");
    if (m_FontNames.empty() || m_FontNames.front() != family)
        m_FontNames.insert(m_FontNames.begin(), family);
    const int style = EngineStyleFromFreeTypeStyle(face->style_flags);
    m_FaceCache.Insert(FontFaceKey(family, style), face);
    if (style != 0)
    {
        // Plain-style requests find the font's own file too, through a second face on the bytes.
        FT_Face plain = nullptr;
        if (FT_New_Memory_Face(g_FreeTypeLibrary, bytes, length, 0, &plain) == 0)
            m_FaceCache.Insert(FontFaceKey(family, 0), plain);
    }
}

const uint8_t* Font::RenderGlyph(uint16_t character, int size, int style, int& width, int& height, int& pitch, Rectf& vert, float& advance)
{
    // Control characters are never drawn.
    if (character < 32)
        return nullptr;
    if (size == 0)
        size = m_FontSize;
    if (size <= 0 || size > kMaxGlyphSize)
        return nullptr;

    // The face found maps the character: its glyph index comes with it.
    unsigned glyphIndex = 0;
    FT_Face face = FindFaceForCharacter(m_FaceCache, m_FontNames, m_FallbackFonts, style, character, &glyphIndex);
    if (face == nullptr)
    {
        Object* object = GetBuiltinResourceManager().GetResource(ClassID(Font), kBuiltinFontName);
        if (object == nullptr || object->GetClassID() != ClassID(Font))
            return nullptr;
        Font* builtin = static_cast<Font*>(object);
        face = FindFaceForCharacter(builtin->m_FaceCache, m_FontNames, builtin->m_FallbackFonts, style, character, &glyphIndex);
        if (face == nullptr)
            return nullptr;
    }

    // Styles the face does not have are synthesised: bold by widening, italic by shearing
    // (16.16 fixed point). Set before every glyph: a face serves every size and style.
    const int faceStyle = EngineStyleFromFreeTypeStyle(face->style_flags);
    FT_Matrix transform;
    transform.xx = (style & kStyleBold) && !(faceStyle & kStyleBold) ? 0x14000 : 0x10000;
    transform.xy = (style & kStyleItalic) && !(faceStyle & kStyleItalic) ? 0x4000 : 0;
    transform.yx = 0;
    transform.yy = 0x10000;
    FT_Set_Transform(face, &transform, nullptr);
    // Sizes are whole pixels at 72 dpi and set nowhere else on these faces: a face already at
    // this size in both directions needs no new request (the request recomputes the scaled
    // metrics, a good part of a small glyph's cost).
    const FT_Size_Metrics& metrics = face->size->metrics;
    if ((metrics.x_ppem != size || metrics.y_ppem != size) && FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size) * 64, 72, 72) != 0)
        return nullptr;

    const FT_Int32 loadFlags = FontRenderingModeToLoadFlags(m_FontRenderingMode);
    if (FT_Load_Glyph(face, glyphIndex, loadFlags) != 0)
        return nullptr;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_LOAD_TARGET_MODE(loadFlags)) != 0)
        return nullptr;

    FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        if (!g_ConversionBitmapCreated)
        {
            FT_Bitmap_New(&g_ConversionBitmap);
            g_ConversionBitmapCreated = true;
        }
        if (FT_Bitmap_Convert(g_FreeTypeLibrary, bitmap, &g_ConversionBitmap, 4) != 0)
            return nullptr;
        bitmap = &g_ConversionBitmap;
        if (bitmap->num_grays != 256 && bitmap->num_grays > 1)
        {
            // Spread the levels over 0-255 (a monochrome bitmap becomes 0 and 255). The padding
            // at the end of each row is not written by the conversion and may hold any byte:
            // values above the top level are held at 255.
            const float scale = 1.0f / static_cast<float>(bitmap->num_grays - 1);
            const size_t count = static_cast<size_t>(bitmap->rows) * static_cast<size_t>(bitmap->pitch);
            for (size_t i = 0; i < count; ++i)
                bitmap->buffer[i] = static_cast<uint8_t>(std::min(static_cast<float>(bitmap->buffer[i]) * scale * 255.0f, 255.0f));
        }
    }
    // Rows stored bottom-up (negative pitch) are not what the packer reads.
    if (bitmap->pitch < 0)
        return nullptr;

    width = static_cast<int>(bitmap->width);
    height = static_cast<int>(bitmap->rows);
    pitch = bitmap->pitch;
    vert = Rectf(static_cast<float>(slot->bitmap_left), static_cast<float>(slot->bitmap_top) - m_Ascent,
                 static_cast<float>(bitmap->width), -static_cast<float>(bitmap->rows));
    advance = static_cast<float>(std::floor(static_cast<double>(slot->advance.x) / 64.0 + 0.5));
    if (width * height == 0)
        return nullptr;
    return bitmap->buffer;
}
