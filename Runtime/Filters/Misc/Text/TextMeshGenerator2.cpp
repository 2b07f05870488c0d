/*
 * Lays out a text as textured quads and keeps the results in a shared cache. Get looks for a
 * generator with the same parameters and otherwise makes one, whose Generate runs a
 * TextLayoutState and then fills the mesh. The layout walks the text once with a pen, storing four
 * vertices and one cursor position per character, and shifts finished lines and wrapped words
 * through AlignLine and OffsetCharacters. The cursor queries read those same positions later.
 * GarbageCollect and Flush delete generators, so a reference from Get must not be held across
 * either.
 */
#include "Runtime/Filters/Misc/Text/TextMeshGenerator2.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshSubsetDrawing.h"
#include "Runtime/Filters/Misc/Text/RichText.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    // Owns its generators: Get appends them, and GarbageCollect and Flush delete what they remove.
    std::vector<TextMeshGenerator2*>& Cache()
    {
        static std::vector<TextMeshGenerator2*> cache;
        return cache;
    }

    // The built-in default font, loaded once and then kept by instance ID.
    PPtr<Font>& DefaultFontReference()
    {
        static PPtr<Font> font;
        return font;
    }

    // A font that is missing or has gone is looked up again on the next call, since the reference
    // then resolves to null.
    Font* GetDefaultFont()
    {
        PPtr<Font>& reference = DefaultFontReference();
        if (Font* font = reference.Get())
            return font;
        Object* object = GetBuiltinResourceManager().GetResource(ClassID(Font), "Arial.ttf");
        Font* font = object != nullptr && object->GetClassID() == ClassID(Font) ? static_cast<Font*>(object) : nullptr;
        reference = PPtr<Font>(font);
        return font;
    }

    int CurrentFrame()
    {
        // Without a time manager the frame is 0, so entries stamped that way do not age.
        TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? time->GetFrameCount() : 0;
    }

    // Halves go up, for negative values too: 2.5 gives 3 and -2.5 gives -2.
    float RoundPixel(float v) { return std::floor(v + 0.5f); }

    // Anchors 0 to 8 run row by row, so the column picks the alignment: 0 left, 1 centre, 2 right.
    // Any other value counts as left.
    int AlignmentFromAnchor(int anchor)
    {
        switch (anchor)
        {
        case 1: case 4: case 7: return 1;
        case 2: case 5: case 8: return 2;
        default: return 0;
        }
    }

    // The bottom entry is the generator's style and size, opaque white, material 0; the last
    // four fields are not read by the layout.
    struct TextFormat
    {
        int style;
        ColorRGBA32 color;
        // 0 stands for the font's own size.
        int size;
        int material;
        int unused0 = 0, unused1 = 0;
        float unused2 = 1.0f, unused3 = 1.0f;
    };
}

// The state of one generation, in the order the layout fills it.
class TextLayoutState
{
public:
    TextLayoutState(TextMeshGenerator2& generator) : m_Gen(generator), m_Font(generator.GetFont()) {}

    void Run();

private:
    void Setup();
    void LayoutAll();
    int ApplyFormatChanges(int i);
    void LayoutGlyph(int i, uint16_t c);
    void LayoutSpace(int i);
    void LayoutTab(int i);
    void LayoutNewline(int i);
    void ComputeTextRect();
    void FinishMesh();

    // Four vertices at the pen for character k, no indices.
    void WriteEmpty(int k);
    void AddQuadIndices(int k, int material);
    float Round(float v) const { return m_Gen.Round(v); }
    const TextFormat& Top() const { return m_Formats.back(); }
    // Static fonts have only their own size and style: the glyph queries ask for those.
    int QuerySize() const { return m_Dynamic ? Top().size : 0; }
    int QueryStyle() const { return m_Dynamic ? Top().style : 0; }
    float CharacterWidth(uint16_t c) const { return m_Font != nullptr ? m_Font->GetCharacterWidth(c, QuerySize(), QueryStyle()) : 0.0f; }
    float FindKerningPair(uint16_t first, uint16_t second, bool& found) const;

    TextMeshGenerator2& m_Gen;
    std::vector<TextFormatChange> m_Changes;
    Font* m_Font;
    bool m_Dynamic = false;
    // One triangle list per material; list s becomes submesh s in FinishMesh.
    std::vector<uint16_t> m_Indices[TextMeshGenerator2::kMaxMaterials];
    // The first change not yet applied. It only moves forward, which relies on m_Changes being in
    // text order.
    size_t m_NextChange = 0;
    int m_PreviousChar = -1; // never reset: kerning applies across spaces, newlines and markup
    // Index of the first character of the current word, the place where a wrap may cut the line.
    int m_WordStart = 0;
    int m_LineStart = 0;
    int m_N = 0;
    int m_SubmeshCount = 1;
    float m_LineAdvance = 0;
    // Width of the line up to its last glyph; spaces count only once a glyph follows them.
    float m_LineWidth = 0;
    float m_WordWidth = 0;
    // Pen x where the latest run of spaces began: the width of the line if it is cut at
    // m_WordStart.
    float m_LineEndBeforeWhitespace = 0;
    // Pen x at the start of the current word, which is how far left the word moves when it wraps.
    float m_WordStartX = 0;
    float m_PendingWhitespace = 0;
    float m_WidestLine = 0;
    bool m_Wrap = false;
    // The pen. y grows downwards, so a new line adds to it.
    float m_X = 0, m_Y = 0, m_Z = 0;
    float m_BaselineOffset = 0;
    std::vector<TextFormat> m_Formats;
};

void TextLayoutState::Run()
{
    m_Dynamic = m_Font != nullptr && m_Font->IsDynamic();
    // A wrap width of 0 means no wrapping.
    m_Wrap = m_Gen.m_WrapWidth != 0.0f;
    m_Formats.push_back(TextFormat{m_Gen.m_FontStyle, ColorRGBA32(255, 255, 255, 255), m_Gen.m_FontSize, 0});

    const int length = m_Gen.m_Text.GetLength();
    // The cap bounds the character number k, whose vertex numbers from 4k on are stored in 16-bit
    // indices.
    m_N = std::min(length, TextMeshGenerator2::kMaxCharacters);
    Setup();

    TextMeshGeometry& geometry = m_Gen.m_Geometry;
    // One character more than the text, for the end position that LayoutAll handles as a final
    // newline. The arrays get their full size here because the layout writes into them by index.
    geometry.vertices.assign(4 * static_cast<size_t>(m_N) + 4, TextVertex{{0, 0, 0}, {255, 255, 255, 255}, {0, 0}});
    m_Gen.m_CursorPositions.assign(static_cast<size_t>(m_N) + 1, Vector2f(0, 0));
    m_Indices[0].reserve(6 * static_cast<size_t>(m_N));

    LayoutAll();
    ComputeTextRect();
    FinishMesh();
}

void TextLayoutState::Setup()
{
    if (m_Gen.m_RichText)
        RichText::Parse(m_Gen.m_Text, m_Changes);

    const int fontSize = m_Font != nullptr ? m_Font->m_FontSize : 0;
    // The largest size in use decides the baseline and the line advance for the whole text. A size
    // of 0 counts as the font's own.
    int largest = m_Gen.m_FontSize != 0 ? m_Gen.m_FontSize : fontSize;
    m_SubmeshCount = 1;
    for (TextFormatChange& change : m_Changes)
    {
        if (change.flags & TextFormatChange::kSize)
            largest = std::max(largest, change.size != 0 ? change.size : fontSize);
        if (change.flags & (TextFormatChange::kMaterial | TextFormatChange::kQuad))
        {
            // The material later indexes m_Indices, which has kMaxMaterials lists, so an
            // out-of-range one is replaced in the change itself before the layout reads it.
            if (change.material < 0 || change.material >= TextMeshGenerator2::kMaxMaterials)
            {
                WarningString(FormatString("Only %d materials are allowed per TextMesh.", TextMeshGenerator2::kMaxMaterials));
                change.material = 0;
            }
            // Materials count from 0: material 3 needs four submeshes, even if 1 and 2 are not
            // used.
            m_SubmeshCount = std::max(m_SubmeshCount, change.material + 1);
        }
    }
    // Without a font the pen starts at 0 and the line advance stays 0, so the characters all fall
    // on one point.
    if (m_Font == nullptr)
        return;

    // Comes before the first glyph query, with the changes passed along because tags can ask for
    // other sizes and styles.
    m_Font->CacheFontForText(m_Gen.m_Text.GetText(), m_N, m_Gen.m_FontSize, m_Gen.m_FontStyle, m_Changes);

    // Only a static font's size can be 0 here; a dynamic font without a size has no scale.
    if (m_Dynamic && fontSize != 0)
    {
        // Moves the first baseline down to make room for the largest size. With ascent 12, font
        // size 16 and largest 32 it is 12 * (2 - 1) = 12; with largest 8 it is -6.
        m_BaselineOffset = m_Font->m_Ascent * (static_cast<float>(largest) / static_cast<float>(fontSize) - 1.0f);
        if (m_Gen.m_PixelCorrect)
            m_BaselineOffset = Round(m_BaselineOffset);
    }
    m_X = 0;
    m_Y = m_BaselineOffset;
    m_Z = 0;
    // Taken from the largest size, so lines are evenly spaced whether or not they hold large text.
    m_LineAdvance = m_Font->GetLineSpacing(largest) * m_Gen.m_LineSpacing;
    if (m_Gen.m_PixelCorrect)
        m_LineAdvance = Round(m_LineAdvance);
}

void TextLayoutState::LayoutAll()
{
    const uint16_t* text = m_Gen.m_Text.GetText();
    // The extra pass at m_N acts as a newline: it closes the last line and records the cursor
    // position after the last character.
    for (int i = 0; i <= m_N; ++i)
    {
        // May jump over tags, up to m_N at most, so the index has to be taken over before the
        // character is read.
        i = ApplyFormatChanges(i);
        const uint16_t c = i < m_N ? text[i] : uint16_t(10);
        // Less the baseline offset, so the first line has y = 0 whatever sizes the text uses.
        m_Gen.m_CursorPositions[i] = Vector2f(m_X, m_Y - m_BaselineOffset);
        switch (c)
        {
        case 9: LayoutTab(i); break;
        case 32: LayoutSpace(i); break;
        case 10: LayoutNewline(i); break;
        default: LayoutGlyph(i, c); break;
        }
    }
}

// Applies the changes that start at or before i and returns the index of the next character to lay
// out. Adjacent tags go in one call: for "<b><i>x" with skips of 3, i goes from 0 to 3, where the
// second change starts, and then to 6.
int TextLayoutState::ApplyFormatChanges(int i)
{
    while (m_NextChange < m_Changes.size() && m_Changes[m_NextChange].start <= i)
    {
        const TextFormatChange& change = m_Changes[m_NextChange];
        // Added in 64 bits, so a huge skip cannot overflow; a negative one counts as 0.
        const long long target = static_cast<long long>(i) + std::max(change.skip, 0);
        const bool pastEnd = target > m_N;
        const int next = pastEnd ? m_N : static_cast<int>(target);
        // A tag's characters draw nothing; their cursor positions stay at the pen.
        for (int k = i; k < next; ++k)
        {
            WriteEmpty(k);
            m_Gen.m_CursorPositions[k] = Vector2f(m_X, m_Y - m_BaselineOffset);
        }
        i = next;
        // A tag that reaches past the laid-out text ends the markup: neither it nor the changes
        // after it are applied.
        if (pastEnd)
        {
            m_NextChange = m_Changes.size();
            break;
        }
        ++m_NextChange;

        if (change.flags & TextFormatChange::kClosing)
        {
            // The bottom entry stays, since Top() needs one to read.
            if (m_Formats.size() > 1)
                m_Formats.pop_back();
            continue;
        }
        // Starts from the enclosing format, so nested tags add up. An opening change pushes an
        // entry whatever it alters, and a closing one just pops back to the format before it.
        TextFormat format = m_Formats.back();
        if (change.flags & TextFormatChange::kBold)
            format.style |= Font::kStyleBold;
        if (change.flags & TextFormatChange::kItalic)
            format.style |= Font::kStyleItalic;
        if (change.flags & TextFormatChange::kColor)
            format.color = change.color;
        if (change.flags & TextFormatChange::kSize)
            format.size = change.size;
        if (change.flags & TextFormatChange::kMaterial)
            format.material = change.material;
        m_Formats.push_back(format);

        // The image takes the slot of character i - 1, hence the test for i > 0.
        if ((change.flags & TextFormatChange::kQuad) && i > 0 && m_Font != nullptr)
        {
            // The tag's closing character becomes a square image of the font's ascent.
            const float ascent = m_Font->m_Ascent;
            float h = ascent;
            if (m_Dynamic && m_Font->m_FontSize != 0)
            {
                // The square grows with the size: ascent 12, font size 16 and size 32 give a side
                // of 24.
                const int s = format.size != 0 ? format.size : m_Font->m_FontSize;
                h = ascent * (static_cast<float>(s) / static_cast<float>(m_Font->m_FontSize));
            }
            const int k = i - 1;
            TextVertex* v = &m_Gen.m_Geometry.vertices[4 * static_cast<size_t>(k)];
            const float u = change.x, vv = change.y, w = change.width, hh = change.height;
            // The bottom edge stays at m_Y + ascent and the top edge lies h above it, so a larger
            // image grows upwards. These vertices replace the empty ones written for the same
            // character.
            v[0] = TextVertex{{m_X, m_Y + ascent - h, m_Z}, format.color, {u, vv + hh}};
            v[1] = TextVertex{{m_X + h, m_Y + ascent - h, m_Z}, format.color, {u + w, vv + hh}};
            v[2] = TextVertex{{m_X + h, m_Y + ascent, m_Z}, format.color, {u + w, vv}};
            v[3] = TextVertex{{m_X, m_Y + ascent, m_Z}, format.color, {u, vv}};
            m_X += m_Gen.m_PixelCorrect ? Round(h) : h;
            AddQuadIndices(k, format.material);
        }
    }
    return i;
}

// Characters that draw nothing still fill their four vertices, so character k sits at 4k and
// OffsetCharacters can move a range by index.
void TextLayoutState::WriteEmpty(int k)
{
    TextVertex* v = &m_Gen.m_Geometry.vertices[4 * static_cast<size_t>(k)];
    for (int n = 0; n < 4; ++n)
        v[n] = TextVertex{{m_X, m_Y, m_Z}, Top().color, {0, 0}};
}

void TextLayoutState::AddQuadIndices(int k, int material)
{
    // Two triangles share the corners b and b + 2: character 2 gives 9, 10, 8 and 10, 11, 8.
    const uint16_t b = static_cast<uint16_t>(4 * k);
    std::vector<uint16_t>& list = m_Indices[material];
    const uint16_t quad[6] = {uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3), b};
    list.insert(list.end(), quad, quad + 6);
}

// Needs a font. The flag tells a pair that is not in the table from one stored with 0.
float TextLayoutState::FindKerningPair(uint16_t first, uint16_t second, bool& found) const
{
    const Font::KerningValues& table = m_Font->GetKerningValues();
    auto it = table.find(Font::KerningPair(first, second));
    found = it != table.end();
    return found ? it->second : 0.0f;
}

// Places the glyph at the pen first and tests for wrapping afterwards. If the line is too long,
// the characters since the word start, this one included, are moved to the next line, and only
// then does the pen advance.
void TextLayoutState::LayoutGlyph(int i, uint16_t c)
{
    Rectf vert(0, 0, 0, 0), uv(0, 0, 0, 0);
    bool flipped = false;
    float advance = 0;
    if (m_Font != nullptr)
    {
        m_Font->GetCharacterRenderInfo(c, QuerySize(), QueryStyle(), vert, uv, flipped);
        advance = CharacterWidth(c);
    }
    if (m_Gen.m_PixelCorrect)
    {
        advance = Round(advance);
        vert = Rectf(Round(vert.x), Round(vert.y), Round(vert.width), Round(vert.height));
    }

    if (m_Font != nullptr && m_PreviousChar != -1 && !m_Font->GetKerningValues().empty())
    {
        bool found = false;
        float k = FindKerningPair(static_cast<uint16_t>(m_PreviousChar), c, found);
        if (found)
        {
            if (m_Gen.m_FontSize != 0 && m_Font->m_FontSize != 0)
            {
                // Kerning values belong to the font's own size and are scaled to the generator's:
                // -2 at font size 16 becomes -4 at size 32.
                k = k * static_cast<float>(m_Gen.m_FontSize) / static_cast<float>(m_Font->m_FontSize);
                if (m_Gen.m_PixelCorrect)
                    k = Round(k);
            }
            m_X += k;
        }
    }

    const float X = m_X, Y = m_Y, Z = m_Z;
    const ColorRGBA32 color = Top().color;
    TextVertex* v = &m_Gen.m_Geometry.vertices[4 * static_cast<size_t>(i)];
    Vector2f uv0(uv.x, uv.y + uv.height), uv2(uv.x + uv.width, uv.y);
    // Swapping two opposite corners exchanges the texture's axes, for glyphs that lie turned in
    // it.
    if (flipped)
        std::swap(uv0, uv2);
    v[0] = TextVertex{{X + vert.x, Y - vert.y, Z}, color, uv0};
    v[1] = TextVertex{{X + vert.x + vert.width, Y - vert.y, Z}, color, {uv.x + uv.width, uv.y + uv.height}};
    v[2] = TextVertex{{X + vert.x + vert.width, Y - vert.y - vert.height, Z}, color, uv2};
    v[3] = TextVertex{{X + vert.x, Y - vert.y - vert.height, Z}, color, {uv.x, uv.y}};
    AddQuadIndices(i, Top().material);

    if (m_Wrap && m_X + advance > m_Gen.m_WrapWidth)
    {
        // No break point on this line yet. With a wrap width of 100 and glyphs 30 wide, the fourth
        // starts at 90 and would end at 120, so the line is cut at 90 and that glyph starts the
        // next one.
        if (m_WordStart == m_LineStart)
        {
            // The word fills the line by itself: it is broken here.
            m_WordStart = i;
            m_WordWidth = 0;
            m_LineEndBeforeWhitespace = m_X;
            m_WordStartX = m_X;
        }
        // Closes the old line without the spaces before the word. It has to run before m_LineStart
        // moves on.
        m_Gen.AlignLine(m_LineEndBeforeWhitespace, m_LineStart, m_WordStart - m_LineStart);
        // The count includes character i: a word that starts at 5 and overflows at 8 moves four
        // characters.
        m_Gen.OffsetCharacters(-m_WordStartX, m_LineAdvance, m_WordStart, i - m_WordStart + 1);
        m_WidestLine = std::max(m_WidestLine, m_LineWidth);
        // The pen keeps its distance from the word start: a word begun at 70 with the pen at 90
        // goes on at 20.
        m_X -= m_WordStartX;
        m_LineWidth = m_WordWidth;
        m_Y += m_LineAdvance;
        m_LineStart = m_WordStart;
        m_WordStartX = 0;
        m_PendingWhitespace = 0;
    }

    // Added after the wrap, so the glyph counts for the line it ended up on. Pending spaces join
    // the line width now: 10, a space of 4 and another 10 make 24.
    m_WordWidth += advance;
    m_X += advance;
    m_LineWidth += advance + m_PendingWhitespace;
    m_PendingWhitespace = 0;
    m_PreviousChar = c;
}

void TextLayoutState::LayoutSpace(int i)
{
    WriteEmpty(i);
    const float w = CharacterWidth(' ');
    // Only the first space of a run marks the line end. Spaces do not wrap themselves; the next
    // glyph does the test.
    if (m_PendingWhitespace == 0)
        m_LineEndBeforeWhitespace = m_X;
    m_PendingWhitespace += w;
    m_WordStart = i + 1;
    m_WordWidth = 0;
    m_X += w;
    m_WordStartX = m_X;
}

void TextLayoutState::LayoutTab(int i)
{
    if (m_PendingWhitespace == 0)
        m_LineEndBeforeWhitespace = m_X;
    // The line width is set to the stop below, which already covers the spaces before the tab.
    m_PendingWhitespace = 0;
    const float tab = m_Gen.m_TabSize;
    // The next stop strictly to the right. A tab size that is not positive (or not a number)
    // has no stops: the tab stays where it is.
    float stop = m_X;
    if (tab > 0)
    {
        // Truncation alone would round a negative quotient up. With tab size 4, x = 10 gives
        // trunc(2.5) + 1 = 3 and the stop 12, while x = -2 gives trunc(-1.5) + 1 = 0 and the stop
        // 0.
        float q = m_X / tab;
        if (q < 0)
            q -= 0.99999994f;
        stop = tab * (std::trunc(q) + 1.0f);
    }
    // A stop beyond the wrap width closes the line before the tab, and the next line starts one
    // tab in.
    if (m_Wrap && stop > m_Gen.m_WrapWidth)
    {
        m_Gen.AlignLine(m_LineWidth, m_LineStart, i - m_LineStart);
        m_WidestLine = std::max(m_WidestLine, m_LineWidth);
        m_Y += m_LineAdvance;
        m_LineWidth = m_X = tab > 0 ? tab : 0;
        m_WordStart = m_LineStart = i + 1;
        WriteEmpty(i);
        return;
    }
    m_X = m_LineWidth = stop;
    WriteEmpty(i);
    m_WordStart = i + 1;
    m_WordWidth = 0;
    m_WordStartX = m_X;
}

void TextLayoutState::LayoutNewline(int i)
{
    WriteEmpty(i);
    // The count takes in the newline itself, so its cursor position is aligned with its line.
    m_Gen.AlignLine(m_LineWidth, m_LineStart, i - m_LineStart + 1);
    m_X = 0;
    // Also happens for the final newline of LayoutAll, so the last line counts in the text height.
    m_Y += m_LineAdvance;
    m_WidestLine = std::max(m_WidestLine, m_LineWidth);
    m_LineWidth = 0;
    m_PendingWhitespace = 0;
    m_WordStart = m_LineStart = i + 1;
}

void TextLayoutState::ComputeTextRect()
{
    // The height is one line advance per line: two lines of 20 give 40, whatever the baseline
    // offset.
    Rectf rect(0, m_BaselineOffset, 0, m_Y - m_BaselineOffset);
    const float w = m_Gen.m_PixelCorrect ? Round(m_WidestLine) : m_WidestLine;
    switch (m_Gen.m_Alignment)
    {
    case 0: rect.x = 0; rect.width = w; break;
    // Matches AlignLine, which centres lines on x = 0: a width of 30 gives x = -15.
    case 1: rect.x = -(m_Gen.m_PixelCorrect ? Round(w * 0.5f) : w * 0.5f); rect.width = w; break;
    case 2: rect.x = -w; rect.width = w; break;
    default: break;
    }
    m_Gen.m_TextRect = rect;
}

void TextLayoutState::FinishMesh()
{
    TextMeshGeometry& geometry = m_Gen.m_Geometry;
    // Setup counted the submeshes from the highest material after its range check, so no filled
    // list is left out.
    geometry.submeshIndices.assign(static_cast<size_t>(m_SubmeshCount), {});
    for (int s = 0; s < m_SubmeshCount; ++s)
        geometry.submeshIndices[s] = std::move(m_Indices[s]);
    const Rectf& r = m_Gen.m_TextRect;
    // The box takes in the origin as well as the text rectangle.
    geometry.boundsMin = Vector3f(std::min({0.0f, r.x, r.x + r.width}), std::min({0.0f, r.y, r.y + r.height}), 0);
    geometry.boundsMax = Vector3f(std::max({0.0f, r.x, r.x + r.width}), std::max({0.0f, r.y, r.y + r.height}), 0);
}

// ---------------------------------------------------------------------------------------------

TextMeshGenerator2::TextMeshGenerator2(const UTF16String& text, Font* font, int anchor, int alignment, float wrapWidth, float tabSize,
                                       float lineSpacing, bool richText, bool pixelCorrect, int fontSize, int fontStyle)
    : m_WrapWidth(wrapWidth)
    , m_Anchor(anchor == kAnyAnchor ? 0 : anchor)
    , m_Alignment(alignment)
    , m_LineSpacing(lineSpacing)
    , m_TabSize(tabSize)
    , m_RichText(richText)
    , m_FontID(font != nullptr ? font->GetInstanceID() : 0)
    , m_FontSize(fontSize)
    , m_FontStyle(fontStyle)
    , m_PixelCorrect(pixelCorrect)
    , m_Text(text)
{
}

TextMeshGenerator2::~TextMeshGenerator2()
{
    // The mesh goes at once, not through delayed destruction.
    DeleteObjectWithLabel(m_Mesh);
}

float TextMeshGenerator2::Round(float v) const
{
    return RoundPixel(v);
}

bool TextMeshGenerator2::Matches(const UTF16String& text, int fontID, int anchor, int alignment, float wrapWidth, float tabSize,
                                 float lineSpacing, bool richText, bool pixelCorrect, int fontSize, int fontStyle) const
{
    if (m_FontID != fontID)
        return false;
    // kAnyAnchor accepts an entry with any anchor and alignment, so such a caller cannot count on
    // either.
    if (anchor != kAnyAnchor && (m_Anchor != anchor || m_Alignment != alignment))
        return false;
    if (m_WrapWidth != wrapWidth || m_TabSize != tabSize || m_LineSpacing != lineSpacing)
        return false;
    if (m_Text.GetLength() != text.GetLength() || m_FontSize != fontSize || m_FontStyle != fontStyle || m_RichText != richText
        || m_PixelCorrect != pixelCorrect)
        return false;
    // Lengths are equal here, so one length serves both buffers; empty texts are not compared.
    return text.GetLength() == 0 || std::memcmp(m_Text.GetText(), text.GetText(), sizeof(uint16_t) * static_cast<size_t>(text.GetLength())) == 0;
}

TextMeshGenerator2& TextMeshGenerator2::Get(const UTF16String& text, Font* font, int anchor, int alignment, float wrapWidth, float tabSize,
                                            float lineSpacing, bool richText, bool pixelCorrect, int fontSize, int fontStyle)
{
    if (font == nullptr)
        font = GetDefaultFont();
    bool overrideAsked = false;
    // Cleared before the search, so requests that differ only in ignored overrides share one
    // entry.
    if (font == nullptr || !font->IsDynamic())
    {
        overrideAsked = fontSize != 0 || fontStyle != 0;
        fontSize = 0;
        fontStyle = 0;
    }
    // Resolved before the search, because entries store the final alignment.
    if (alignment == kAlignmentFromAnchor)
        alignment = AlignmentFromAnchor(anchor);

    const int fontID = font != nullptr ? font->GetInstanceID() : 0;
    for (TextMeshGenerator2* generator : Cache())
    {
        if (generator->Matches(text, fontID, anchor, alignment, wrapWidth, tabSize, lineSpacing, richText, pixelCorrect, fontSize, fontStyle))
        {
            // The stamp keeps the entry out of GarbageCollect.
            generator->m_LastUsedFrame = CurrentFrame();
            return *generator;
        }
    }

    // Reached only on a cache miss, so a text drawn again from the cache does not repeat the
    // warning.
    if (overrideAsked && font != nullptr)
        WarningString("Font size and style overrides are only supported for dynamic fonts.");
    if (font == nullptr)
        ErrorString("No font to lay out text with: the built-in font \"Arial.ttf\" is missing; the text has no glyphs.");
    TextMeshGenerator2* generator = new TextMeshGenerator2(text, font, anchor, alignment, wrapWidth, tabSize, lineSpacing, richText,
                                                           pixelCorrect, fontSize, fontStyle);
    generator->Generate();
    // Added only when complete: a Flush triggered by the font while Generate runs cannot delete
    // this generator, as it is not in the cache yet.
    Cache().push_back(generator);
    return *generator;
}

void TextMeshGenerator2::Generate()
{
    TextLayoutState state(*this);
    state.Run();
    FillMesh();
}

// Copies the vertices, through the transform if there is one, and the index lists. It does not set
// the bounds; both callers do that afterwards.
void CopyTextGeometryToMesh(const TextMeshGeometry& geometry, const Matrix4x4f* transform, Mesh& mesh)
{
    const std::vector<TextVertex>& vertices = geometry.vertices;
    const uint32_t count = static_cast<uint32_t>(vertices.size());
    std::vector<Vector3f> positions(count);
    std::vector<ColorRGBA32> colors(count);
    std::vector<Vector2f> uvs(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        positions[i] = transform != nullptr ? transform->MultiplyPoint3(vertices[i].position) : vertices[i].position;
        colors[i] = vertices[i].color;
        uvs[i] = vertices[i].uv;
    }
    mesh.SetVertices(positions.data(), count);
    mesh.SetColors32(colors.data(), count);
    mesh.SetUV(0, uvs.data(), count);

    mesh.SetSubMeshCount(static_cast<unsigned>(geometry.submeshIndices.size()));
    for (size_t s = 0; s < geometry.submeshIndices.size(); ++s)
    {
        const std::vector<uint16_t>& list = geometry.submeshIndices[s];
        // An empty list keeps its submesh, so submesh numbers still equal material numbers.
        if (!list.empty())
            mesh.SetIndicesComplex(list.data(), static_cast<uint32_t>(list.size()), static_cast<unsigned>(s), kMeshTopologyTriangles,
                                   Mesh::k16BitIndices);
    }
}

void TextMeshGenerator2::FillMesh()
{
    if (m_Mesh == nullptr)
    {
        m_Mesh = static_cast<Mesh*>(CreateObjectOfClass(ClassID(Mesh), 0, kMemGeometry, kCreateObjectDefault));
        // Without a mesh the geometry and cursor positions remain usable; RenderMesh then draws
        // nothing.
        if (m_Mesh == nullptr)
            return;
        m_Mesh->Reset();
        m_Mesh->AfterLoad(kAfterLoadCopySerializedData);
        m_Mesh->SetHideFlags(13);
    }
    else
        m_Mesh->Clear(true);

    CopyTextGeometryToMesh(m_Geometry, nullptr, *m_Mesh);
    const Vector3f& lo = m_Geometry.boundsMin;
    const Vector3f& hi = m_Geometry.boundsMax;
    // Centre and half size: bounds from 0 to 40 give centre 20 and extent 20.
    m_Mesh->SetBounds(AABB(Vector3f((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, 0), Vector3f((hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, 0)));
}

void TextMeshGenerator2::GarbageCollect()
{
    std::vector<TextMeshGenerator2*>& cache = Cache();
    const int frame = CurrentFrame();
    // Backwards, so erasing an entry does not shift those still to be visited.
    for (size_t n = cache.size(); n-- > 0;)
    {
        // An entry last used in frame 10 is kept through frame 15 and deleted in frame 16.
        if (frame - cache[n]->m_LastUsedFrame > 5)
        {
            delete cache[n];
            cache.erase(cache.begin() + static_cast<std::ptrdiff_t>(n));
        }
    }
}

void TextMeshGenerator2::Flush()
{
    std::vector<TextMeshGenerator2*>& cache = Cache();
    while (!cache.empty())
    {
        delete cache.back();
        cache.pop_back();
    }
}

int TextMeshGenerator2::GetCacheSize()
{
    return static_cast<int>(Cache().size());
}

void TextMeshGenerator2::RenderMesh(const Quelvar::ChannelAssigns& channels)
{
    m_LastUsedFrame = CurrentFrame();
    if (m_Mesh != nullptr)
        DrawMeshSubset(channels, *m_Mesh, 0);
}

// Resolved from the stored ID at each call, so a font deleted since then leads to the default font
// and not to a dead pointer.
Font* TextMeshGenerator2::GetFont() const
{
    PPtr<Font> font;
    font.SetInstanceID(m_FontID);
    if (Font* resolved = m_FontID != 0 ? font.Get() : nullptr)
        return resolved;
    return GetDefaultFont();
}

// Lines are laid out from x = 0, so left alignment has nothing to do. A width of 30 moves a
// centred line by -15 and a right-aligned one by -30.
void TextMeshGenerator2::AlignLine(float width, int first, int count)
{
    float dx = 0;
    if (m_Alignment == 1)
        dx = m_PixelCorrect ? Round(-width * 0.5f) : -width * 0.5f;
    else if (m_Alignment == 2)
        dx = -width;
    else
        return;
    OffsetCharacters(dx, 0, first, count);
}

void TextMeshGenerator2::OffsetCharacters(float dx, float dy, int first, int count)
{
    // Limited to the cursor positions; the vertex array holds four per position, so this bounds
    // both.
    const int end = std::min(first + count, static_cast<int>(m_CursorPositions.size()));
    for (int k = std::max(first, 0); k < end; ++k)
    {
        TextVertex* v = &m_Geometry.vertices[4 * static_cast<size_t>(k)];
        for (int n = 0; n < 4; ++n)
        {
            v[n].position.x += dx;
            v[n].position.y += dy;
        }
        m_CursorPositions[k].x += dx;
        m_CursorPositions[k].y += dy;
    }
}

// Where the layout's origin goes so that the text sits at its anchor in rect. For y = 0, rect
// height 100 and text height 40, the three rows give 0, 30 and 60.
Vector2f TextMeshGenerator2::GetTextOffset(const Rectf& rect) const
{
    const float h = m_TextRect.height;
    float x, y;
    switch (m_Anchor)
    {
    case 0: case 3: case 6: x = rect.x; break;
    case 1: case 4: x = rect.x + rect.width * 0.5f; break;
    case 7: x = (rect.x + (rect.x + rect.width)) * 0.5f; break;
    case 2: case 5: case 8: x = rect.x + rect.width; break;
    default: return Vector2f(0, 0);
    }
    if (m_Anchor <= 2)
        y = rect.y;
    else if (m_Anchor <= 5)
        y = (rect.y + (rect.y + rect.height) - h) * 0.5f;
    else
        y = rect.y + rect.height - h;
    if (m_PixelCorrect)
    {
        x = Round(x);
        y = Round(y);
    }
    return Vector2f(x, y);
}

Vector2f TextMeshGenerator2::GetCursorPosition(const Rectf& rect, int index) const
{
    const int last = static_cast<int>(m_CursorPositions.size()) - 1;
    // An index outside the text goes to its first or last position.
    index = std::clamp(index, 0, std::min({m_Text.GetLength(), kMaxCharacters, last}));
    const Vector2f offset = GetTextOffset(rect);
    const Vector2f& cursor = m_CursorPositions[index];
    return Vector2f(offset.x + cursor.x, offset.y + cursor.y);
}

// Binary search over the cursor positions, which run line by line and left to right. It compares
// the line first and x only within the line.
int TextMeshGenerator2::GetCursorIndex(const Rectf& rect, const Vector2f& point) const
{
    const Vector2f offset = GetTextOffset(rect);
    const Vector2f p(point.x - offset.x, point.y - offset.y);
    Font* font = GetFont();
    float lineHeight = font != nullptr ? font->GetLineSpacing(m_FontSize) : 0.0f;
    if (m_PixelCorrect)
        lineHeight = Round(lineHeight);
    // A position's y is the top of its line, so the line holds the point when its y is above this
    // value and at most p.y. With line height 20 and p.y = 25, the line at 20 matches and those at
    // 0 and 40 do not.
    const float top = p.y - lineHeight;

    const std::vector<Vector2f>& cursor = m_CursorPositions;
    const int count = static_cast<int>(cursor.size());
    int lo = 0, hi = count - 1;
    while (lo <= hi)
    {
        const int mid = (lo + hi) / 2;
        const int prev = std::max(mid - 1, 0);
        const int next = std::min(mid + 1, count - 1);
        if (cursor[mid].y <= top)
            lo = mid + 1;
        else if (cursor[mid].y > p.y)
            hi = mid - 1;
        else
        {
            // A position owns the span between the midpoints to its neighbours: with cursors at 0,
            // 10 and 20, index 1 takes 5 to 15. At a line's end a far-off value stands in, so
            // points beyond it still hit the last position.
            const float right = (cursor[mid].x + (cursor[next].y == cursor[mid].y ? cursor[next].x : 10000.0f)) * 0.5f;
            if (right < p.x)
            {
                lo = mid + 1;
                continue;
            }
            const float left = (cursor[mid].x + (cursor[prev].y == cursor[mid].y ? cursor[prev].x : -10000.0f)) * 0.5f;
            if (left > p.x)
                hi = mid - 1;
            else
                return mid;
        }
    }
    // No span held the point: hi is the last position before it, or -1 when it lies above the
    // text, which becomes 0.
    return std::max(hi, 0);
}
