#pragma once
// Dynamic fonts on the installed DejaVu fonts, and a bare FreeType rendering of a glyph as the
// oracle the font's glyphs are compared with.
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/SystemFontRegistry.h"
#include "Runtime/Utilities/File.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>
#include <vector>

inline std::string DejaVuPath(const char* file) { return std::string(MIREL_DEJAVU_DIR) + "/" + file; }
inline std::string FontFixturePath(const char* path) { return std::string(MIREL_FONT_FIXTURES) + "/" + path; }

inline std::vector<uint8_t> ReadFontFile(const std::string& path)
{
    std::string text;
    ReadFileToString(path, text);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A glyph as Font::RenderGlyph gives it, with its bytes copied out (tight rows).
struct RenderedGlyph
{
    bool rendered = false;
    int width = -1, height = -1, pitch = -1;
    Rectf vert{-1, -1, -1, -1};
    float advance = -1;
    std::vector<uint8_t> pixels;

    int Coverage(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    long TotalCoverage() const
    {
        long sum = 0;
        for (uint8_t v : pixels)
            sum += v;
        return sum;
    }
};

inline RenderedGlyph RenderWith(Font& font, uint16_t character, int size, int style)
{
    RenderedGlyph glyph;
    const uint8_t* bytes = font.RenderGlyph(character, size, style, glyph.width, glyph.height, glyph.pitch, glyph.vert, glyph.advance);
    glyph.rendered = bytes != nullptr;
    if (bytes != nullptr)
        for (int y = 0; y < glyph.height; ++y)
            glyph.pixels.insert(glyph.pixels.end(), bytes + static_cast<size_t>(y) * glyph.pitch, bytes + static_cast<size_t>(y) * glyph.pitch + glyph.width);
    return glyph;
}

// The same glyph straight from FreeType: the file's face 0, no transform, the given load flags.
inline RenderedGlyph RenderWithFreeType(const std::string& path, uint32_t character, int size, int32_t loadFlags, float ascent = 0)
{
    RenderedGlyph glyph;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return glyph;
    if (FT_New_Face(library, path.c_str(), 0, &face) == 0 && FT_Set_Char_Size(face, 0, size * 64, 72, 72) == 0 &&
        FT_Load_Char(face, character, loadFlags | FT_LOAD_RENDER) == 0)
    {
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        glyph.rendered = true;
        glyph.width = static_cast<int>(bitmap.width);
        glyph.height = static_cast<int>(bitmap.rows);
        glyph.pitch = bitmap.pitch;
        glyph.vert = Rectf(static_cast<float>(face->glyph->bitmap_left), face->glyph->bitmap_top - ascent, glyph.width, -glyph.height);
        glyph.advance = face->glyph->advance.x / 64.0f;
        for (int y = 0; y < glyph.height; ++y)
            glyph.pixels.insert(glyph.pixels.end(), bitmap.buffer + y * bitmap.pitch, bitmap.buffer + y * bitmap.pitch + glyph.width);
    }
    if (face != nullptr)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return glyph;
}

// Owns a dynamic font for one test: its own file (may be empty), names and size, loaded as a
// font read from disk is (AfterLoad opens its faces).
class TestDynamicFont
{
public:
    explicit TestDynamicFont(const std::vector<uint8_t>& fontData, const Font::FontNames& names = Font::FontNames(), int fontSize = 16)
    {
        InitializeEngineClassesOnce();
        m_Font = static_cast<Font*>(CreateObjectOfClass(ClassID(Font), 0, kMemFont, kCreateObjectDefault));
        m_Font->Reset();
        m_Font->m_ConvertCase = Font::kDynamicFont;
        m_Font->m_FontSize = fontSize;
        m_Font->SetFontNames(names);
        m_Font->GetFontData().assign(fontData.begin(), fontData.end());
        m_Font->AfterLoad(kAfterLoadFromDisk);
    }
    ~TestDynamicFont() { DeleteObjectWithLabel(m_Font); }
    TestDynamicFont(const TestDynamicFont&) = delete;
    TestDynamicFont& operator=(const TestDynamicFont&) = delete;

    Font* operator->() const { return m_Font; }
    Font& operator*() const { return *m_Font; }
    Font* Get() const { return m_Font; }

private:
    Font* m_Font;
};

// Replaces the process-wide system font registry for one test and restores it after. The engine
// starts first: its start-up builds the registry.
class ScopedSystemFontRegistry
{
public:
    explicit ScopedSystemFontRegistry(const SystemFontRegistry& registry) : m_Saved(StartedRegistry()) { SetSystemFontRegistry(registry); }
    ~ScopedSystemFontRegistry() { SetSystemFontRegistry(m_Saved); }

private:
    static SystemFontRegistry StartedRegistry()
    {
        InitializeEngineClassesOnce();
        return GetSystemFontRegistry();
    }

    SystemFontRegistry m_Saved;
};

inline SystemFontLocation FontAt(const std::string& path, int faceIndex = 0)
{
    SystemFontLocation location;
    location.path = path;
    location.faceIndex = faceIndex;
    return location;
}
