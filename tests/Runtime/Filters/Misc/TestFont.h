#pragma once
// A static font made in the test, as an asset build would leave it: glyph records for the
// codes 32-126 stored with index -1 (so each takes its list position, code - 32, with
// m_AsciiStartOffset 32), font size 16, line spacing 16, ascent 12. Advances: space 5, 'i' 5,
// 'W' 16, every other glyph 10. Each glyph's quad is (1, -2, 8, -12) and its uv cell is
// (code / 128, 0.5, 1 / 128, 0.25). Kerning: ('A', 'V') -2.
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Filters/Misc/Font.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

inline float TestGlyphAdvance(int code)
{
    switch (code)
    {
    case ' ': return 5;
    case 'i': return 5;
    case 'W': return 16;
    default: return 10;
    }
}

inline Rectf TestGlyphUV(int code) { return Rectf(code / 128.0f, 0.5f, 1 / 128.0f, 0.25f); }
inline Rectf TestGlyphVert() { return Rectf(1, -2, 8, -12); }

// Owns a Font object for one test; the font is deleted with the holder.
class TestFont
{
public:
    TestFont()
    {
        InitializeEngineClassesOnce();
        m_Font = static_cast<Font*>(CreateObjectOfClass(ClassID(Font), 0, kMemFont, kCreateObjectDefault));
        m_Font->Reset();
        m_Font->m_AsciiStartOffset = 32;
        m_Font->m_FontSize = 16;
        m_Font->m_LineSpacing = 16;
        m_Font->m_Ascent = 12;
        for (int code = 32; code <= 126; ++code)
        {
            CharacterInfo info;
            info.index = -1;
            info.uv = TestGlyphUV(code);
            info.vert = TestGlyphVert();
            info.width = TestGlyphAdvance(code);
            m_Font->GetCharacterRects().push_back(info);
        }
        m_Font->GetKerningValues()[Font::KerningPair('A', 'V')] = -2;
        m_Font->AfterLoad(kAfterLoadFromDisk);
    }
    ~TestFont() { DeleteObjectWithLabel(m_Font); }
    TestFont(const TestFont&) = delete;
    TestFont& operator=(const TestFont&) = delete;

    Font* operator->() const { return m_Font; }
    Font* Get() const { return m_Font; }

private:
    Font* m_Font;
};
