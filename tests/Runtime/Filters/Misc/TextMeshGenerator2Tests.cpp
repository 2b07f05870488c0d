// The text layout generator with a static font made in the test: golden layouts (cursor
// positions and text rect) for line breaks, wrapping, tabs, alignment and kerning; the anchor
// offsets, cursor positions and cursor index; the geometry (vertices, uvs, colours, one index
// list per material, the quad tag); the character cap; the cache and its collection.
#include "Runtime/Filters/Misc/Text/TextMeshGenerator2.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "External/quelvar/State/ChannelAssigns.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "tests/Runtime/Filters/Misc/TestFont.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Lays out short strings with a small static font and compares cursors, rects, vertices and index
// lists with values worked out by hand. Layout passes a Params to TextMeshGenerator2::Get, which
// returns a generator owned by a static cache, so a reference from it ends at the next Flush or at
// a GarbageCollect that drops it. Character i owns the four vertices from 4 * i, drawn or not, and
// a virtual newline after the text owns four more. Cache age is counted in TimeManager frames,
// which the tests advance themselves. The Describe overloads turn points and rects into text so
// that a mismatch prints whole.
std::string Describe(const std::vector<Vector2f>& points)
{
    std::string out;
    for (const Vector2f& p : points)
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "(%g,%g) ", p.x, p.y);
        out += buffer;
    }
    return out;
}

// Prints position and then size, not the far corner. As %g keeps six significant digits and writes
// negative zero as -0, the comparison is on that text and not on the raw floats.
std::string Describe(const Rectf& r)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%g,%g %gx%g)", r.x, r.y, r.width, r.height);
    return buffer;
}

// The layout inputs besides the text and the font.
struct Params
{
    // 0 turns wrapping off.
    float wrap = 0;
    // 0 is left, 1 centre, 2 right; 3 takes the column of the anchor.
    int alignment = 0;
    // 0 to 8 run row by row from the upper left, so anchor % 3 is the column and anchor / 3 the
    // row: 5 is the right end of the middle row.
    int anchor = 0;
    // Rounds the alignment shift and the anchor offset to whole pixels.
    bool pixelCorrect = false;
    // Distance between tab stops, measured from the line start. At 16 a pen at 10 goes to 16 and a
    // pen already at 16 goes on to 32; at 0 a tab has no width.
    float tab = 16;
    bool richText = false;
    // Size and style at 0 ask for no override, which keeps a static font from logging its warning.
    int size = 0;
    int style = 0;
    // Factor on the font's line advance of 16.
    float lineSpacing = 1;
};

class TextMeshGeneratorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        // The manager is made once and stays registered for later tests, so the frame count
        // carries over from test to test. Checks on it have to be relative, or advance far enough
        // first.
        if (GetTimeManagerPtr() == nullptr)
        {
            TimeManager* time = static_cast<TimeManager*>(CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault));
            SetGameManager(kTimeManagerSlot, time);
        }
        // Cache sizes are checked exactly, so entries from earlier tests must be gone.
        TextMeshGenerator2::Flush();
    }
    // Runs before the fixture's members are destroyed, so the generators go while m_Font still
    // exists.
    void TearDown() override { TextMeshGenerator2::Flush(); }

    // Get takes the anchor before the alignment, the other way round from Params; both are plain
    // ints, so a swap would compile.
    TextMeshGenerator2& Layout(const UTF16String& text, const Params& p)
    {
        return TextMeshGenerator2::Get(text, m_Font.Get(), p.anchor, p.alignment, p.wrap, p.tab, p.lineSpacing, p.richText, p.pixelCorrect, p.size,
                                       p.style);
    }
    TextMeshGenerator2& Layout(const char* text, const Params& p) { return Layout(UTF16String(text), p); }

    static void AdvanceFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            GetTimeManager().Update();
    }

    // Each test gets its own font, which is why some tests can alter its records or make it
    // dynamic without restoring anything.
    TestFont m_Font;
};

Params Wrap(float w) { Params p; p.wrap = w; return p; }
Params Aligned(int alignment, bool pixelCorrect) { Params p; p.alignment = alignment; p.pixelCorrect = pixelCorrect; return p; }
Params Rich() { Params p; p.richText = true; return p; }

// Cursor positions of one line; the last x is where the line's newline or the end of the text
// sits.
std::vector<Vector2f> Row(std::initializer_list<float> xs, float y)
{
    std::vector<Vector2f> out;
    for (float x : xs)
        out.emplace_back(x, y);
    return out;
}
// Takes the first list by value because it appends to it.
std::vector<Vector2f> Join(std::vector<Vector2f> a, const std::vector<Vector2f>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Advances: 'a', 'b', 'x', 'A', 'V' 10; 'i' 5; 'W' 16; space 5. Line advance 16.
TEST_F(TextMeshGeneratorTest, GoldenLayouts)
{
    // "aaa bbb" centred: each line is 30 wide and starts at -15, but the rect keeps the width 45
    // that the first line had reached (35 with the space, plus one b) before the next b crossed 50
    // and took the word down.
    Params centreWrap = Wrap(50);
    centreWrap.alignment = 1;
    centreWrap.pixelCorrect = true;
    Params tab0;
    tab0.tab = 0;
    struct Case
    {
        const char* name;
        const char* text;
        Params params;
        // One position for each character, markup included, and one for the end, so empty text has
        // one. With "AV" the V's cursor is taken at 10, the pair moves the pen back to 8, and the
        // advance of 10 leaves the end at 18.
        std::vector<Vector2f> cursors;
        // The width leaves out trailing spaces and kerning. Rounding differs from that of the
        // cursors: "ai  " is 15 wide, and the shift of -7.5 becomes -7 for the cursors but -8 for
        // the rect.
        Rectf rect;
    } cases[] = {
        {"empty text is one line", "", Params(), Row({0}, 0), Rectf(0, 0, 0, 16)},
        {"a newline b", "a\nb", Params(), Join(Row({0, 10}, 0), Row({0, 10}, 16)), Rectf(0, 0, 10, 32)},
        {"wrap at 50 moves the whole word", "aaa bbb", Wrap(50), Join(Row({0, 10, 20, 30}, 0), Row({0, 10, 20, 30}, 16)), Rectf(0, 0, 45, 32)},
        {"a long word breaks where it crosses 50", "aaaaaaa", Wrap(50), Join(Row({0, 10, 20, 30, 40}, 0), Row({0, 10, 20}, 16)), Rectf(0, 0, 50, 32)},
        {"no wrap without a width", "aaa bbb", Params(), Row({0, 10, 20, 30, 35, 45, 55, 65}, 0), Rectf(0, 0, 65, 16)},
        {"tab from 0 to 16", "\tx", Params(), Row({0, 16, 26}, 0), Rectf(0, 0, 26, 16)},
        {"tab from 16 to 32", "W\tx", Params(), Row({0, 16, 32, 42}, 0), Rectf(0, 0, 42, 16)},
        {"tab from 10 to 16", "a\tx", Params(), Row({0, 10, 16, 26}, 0), Rectf(0, 0, 26, 16)},
        {"tab past the wrap width starts a line", "aaaa\tb", Wrap(40), Join(Row({0, 10, 20, 30, 40}, 0), Row({16, 26}, 16)), Rectf(0, 0, 40, 32)},
        {"a tab size of 0 stays put", "a\tx", tab0, Row({0, 10, 10, 20}, 0), Rectf(0, 0, 20, 16)},
        {"centre rounds -width/2, trailing spaces left out", "ai  ", Aligned(1, true), Row({-7, 3, 8, 13, 18}, 0), Rectf(-8, 0, 15, 16)},
        {"centre without rounding", "ai  ", Aligned(1, false), Row({-7.5f, 2.5f, 7.5f, 12.5f, 17.5f}, 0), Rectf(-7.5f, 0, 15, 16)},
        {"right alignment", "ai  ", Aligned(2, true), Row({-15, -5, 0, 5, 10}, 0), Rectf(-15, 0, 15, 16)},
        {"spaces between words count", "a a", Aligned(2, false), Row({-25, -15, -10, 0}, 0), Rectf(-25, 0, 25, 16)},
        {"centre, line by line", "ai\naaa", Aligned(1, true), Join(Row({-7, 3, 8}, 0), Row({-15, -5, 5, 15}, 16)), Rectf(-15, 0, 30, 32)},
        {"centre of wrapped lines", "aaa bbb", centreWrap, Join(Row({-15, -5, 5, 15}, 0), Row({-15, -5, 5, 15}, 16)), Rectf(-23, 0, 45, 32)},
        // Kerning moves the pen after the glyph's cursor position is taken, and the line width
        // counts advances only.
        {"kerning pair", "AV", Params(), Row({0, 10, 18}, 0), Rectf(0, 0, 20, 16)},
        {"kerning across a space", "A V", Params(), Row({0, 10, 15, 23}, 0), Rectf(0, 0, 25, 16)},
        {"kerning across a newline", "A\nV", Params(), Join(Row({0, 10}, 0), Row({0, 8}, 16)), Rectf(0, 0, 10, 32)},
        {"no kerning the other way round", "VA", Params(), Row({0, 10, 20}, 0), Rectf(0, 0, 20, 16)},
        {"kerning across markup", "A<b></b>V", Rich(), Join(Row({0}, 0), Row({10, 10, 10, 10, 10, 10, 10, 10, 8 + 10}, 0)), Rectf(0, 0, 20, 16)},
        {"markup off shows the tags", "<b>", Params(), Row({0, 10, 20, 30}, 0), Rectf(0, 0, 30, 16)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TextMeshGenerator2& g = Layout(c.text, c.params);
        EXPECT_EQ(Describe(g.GetCursorPositions()), Describe(c.cursors));
        EXPECT_EQ(Describe(g.GetTextRect()), Describe(c.rect));
        // Tags, spaces and newlines take up vertices too, which keeps 4 * index valid for reaching
        // a character's quad.
        EXPECT_EQ(g.GetGeometry().vertices.size(), 4 * c.cursors.size());
    }
}

TEST_F(TextMeshGeneratorTest, LineSpacingFactorAndSizeMarkupRaiseTheLineAdvance)
{
    Params p;
    p.lineSpacing = 1.5f;
    // Index 2 is the b, after the a and the newline: 16 * 1.5 = 24.
    EXPECT_EQ(Layout("a\nb", p).GetCursorPositions()[2].y, 24.0f);
    // <size=32> doubles the line advance of every line, also the lines before it.
    Params rich = Rich();
    const TextMeshGenerator2& g = Layout("a\n<size=32>b</size>", rich);
    EXPECT_EQ(g.GetCursorPositions()[0].y, 0.0f);
    EXPECT_EQ(g.GetCursorPositions()[2].y, 32.0f);
    // Two lines of 32, since size 32 over the font size 16 doubles the advance of 16.
    EXPECT_EQ(g.GetTextRect().height, 64.0f);
}

TEST_F(TextMeshGeneratorTest, GlyphQuadsAndIndices)
{
    const TextMeshGenerator2& g = Layout("ab", Params());
    const TextMeshGeometry& geometry = g.GetGeometry();
    ASSERT_EQ(geometry.vertices.size(), 12u);
    ASSERT_EQ(geometry.submeshIndices.size(), 1u);
    // Each quad is two triangles, (1, 2, 0) and (2, 3, 0), offset by 4 * k. The virtual newline
    // has vertices but no indices.
    EXPECT_EQ(geometry.submeshIndices[0], (std::vector<uint16_t>{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}));
    const Rectf vert = TestGlyphVert();
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(k);
        const float X = 10.0f * k;
        const Rectf uv = TestGlyphUV("ab"[k]);
        const TextVertex* v = &geometry.vertices[4 * k];
        // The glyph rect has y pointing up and the layout has it pointing down, hence the minus
        // signs. For the a, vert (1, -2, 8, -12) gives x from 1 to 9 and y from 2 to 14, and the
        // larger v goes with the smaller y.
        const float expected[4][4] = {
            {X + vert.x, -vert.y, uv.x, uv.y + uv.height},
            {X + vert.x + vert.width, -vert.y, uv.x + uv.width, uv.y + uv.height},
            {X + vert.x + vert.width, -vert.y - vert.height, uv.x + uv.width, uv.y},
            {X + vert.x, -vert.y - vert.height, uv.x, uv.y},
        };
        for (int n = 0; n < 4; ++n)
        {
            SCOPED_TRACE(n);
            EXPECT_EQ(v[n].position.x, expected[n][0]);
            EXPECT_EQ(v[n].position.y, expected[n][1]);
            EXPECT_EQ(v[n].position.z, 0.0f);
            EXPECT_EQ(v[n].uv.x, expected[n][2]);
            EXPECT_EQ(v[n].uv.y, expected[n][3]);
            EXPECT_EQ(v[n].color, ColorRGBA32(255, 255, 255, 255));
        }
    }
    // The virtual newline's four vertices sit at the pen after the text.
    for (int n = 8; n < 12; ++n)
        EXPECT_EQ(geometry.vertices[n].position.x, 20.0f);
    // Bounds: the origin and the text rect.
    EXPECT_EQ(geometry.boundsMin.x, 0.0f);
    // The maximum comes from two advances of 10 and one line of 16; the quads themselves reach
    // only (19, 14).
    EXPECT_EQ(geometry.boundsMax.x, 20.0f);
    EXPECT_EQ(geometry.boundsMax.y, 16.0f);
}

TEST_F(TextMeshGeneratorTest, KerningMovesTheSecondGlyph)
{
    struct Case
    {
        const char* text;
        int glyph;  // the V
        float left; // its quad's left edge: pen + 1
    } cases[] = {{"AV", 1, 9}, {"VA", 0, 1}, {"A V", 2, 14}, {"A\tV", 2, 15}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The glyph rect starts 1 to the right of the pen. "AV" gives 10 - 2 + 1 = 9, "A V" 15 - 2
        // + 1 = 14, and "A\tV" 16 - 2 + 1 = 15, so neither a space nor a tab breaks the pair.
        EXPECT_EQ(Layout(c.text, Params()).GetGeometry().vertices[4 * c.glyph].position.x, c.left);
    }
    // At another size of a dynamic font the pair is scaled by size / font size.
    m_Font->m_ConvertCase = Font::kDynamicFont;
    // The font has to be dynamic for this, as a static one ignores the size. 32 / 16 doubles the
    // pair from -2 to -4.
    Params big;
    big.size = 32;
    const TextMeshGeometry& scaled = Layout("AV", big).GetGeometry();
    // No glyph of this font exists at size 32: A advances 0, and V's empty quad sits at the pen.
    EXPECT_EQ(scaled.vertices[4].position.x, -4.0f);
}

TEST_F(TextMeshGeneratorTest, FlippedGlyphSwapsTwoTextureCorners)
{
    // The records are stored in code order from 32, so code - 32 is the index.
    m_Font->GetCharacterRects()['a' - 32].flipped = true;
    // The font was already loaded when the record changed, so its rects are cached again before
    // the layout reads them.
    m_Font->CacheRects();
    const TextMeshGeometry& geometry = Layout("a", Params()).GetGeometry();
    const Rectf uv = TestGlyphUV('a');
    // Corners 0 and 2 trade their whole uv pairs while 1 and 3 keep theirs, which mirrors the
    // image across a diagonal.
    EXPECT_EQ(geometry.vertices[0].uv.x, uv.x + uv.width);
    EXPECT_EQ(geometry.vertices[0].uv.y, uv.y);
    EXPECT_EQ(geometry.vertices[2].uv.x, uv.x);
    EXPECT_EQ(geometry.vertices[2].uv.y, uv.y + uv.height);
    EXPECT_EQ(geometry.vertices[1].uv.x, uv.x + uv.width);
    EXPECT_EQ(geometry.vertices[3].uv.y, uv.y);
}

TEST_F(TextMeshGeneratorTest, EmptyTextHasFourVerticesAndNoIndices)
{
    const TextMeshGenerator2& g = Layout("", Params());
    EXPECT_EQ(g.GetGeometry().vertices.size(), 4u);
    // List 0 is there even when nothing is drawn, so code that reads submeshIndices[0] needs no
    // check for empty text.
    ASSERT_EQ(g.GetGeometry().submeshIndices.size(), 1u);
    EXPECT_TRUE(g.GetGeometry().submeshIndices[0].empty());
}

// Undrawn characters are left out of the index list alone. Their vertices stay, so b still starts
// at 4 * 6 = 24.
TEST_F(TextMeshGeneratorTest, WhitespaceAndMarkupDrawNothing)
{
    const TextMeshGenerator2& g = Layout("a <b>\tb</b>\n", Rich());
    // Only 'a' (character 0) and 'b' (character 6) are drawn.
    EXPECT_EQ(g.GetGeometry().submeshIndices[0], (std::vector<uint16_t>{1, 2, 0, 2, 3, 0, 25, 26, 24, 26, 27, 24}));
}

TEST_F(TextMeshGeneratorTest, ColourMarkupColoursItsVertices)
{
    const TextMeshGeometry& geometry = Layout("<color=#ff000080>a</color>b", Rich()).GetGeometry();
    // The opening tag is 17 characters long, so a is character 17; the closing tag takes 18 to 25
    // and b is 26, back in white.
    EXPECT_EQ(geometry.vertices[4 * 17].color, ColorRGBA32(255, 0, 0, 0x80));
    EXPECT_EQ(geometry.vertices[4 * 17 + 3].color, ColorRGBA32(255, 0, 0, 0x80));
    EXPECT_EQ(geometry.vertices[4 * 26].color, ColorRGBA32(255, 255, 255, 255));
}

TEST_F(TextMeshGeneratorTest, OneIndexListPerMaterial)
{
    LogCapture log;
    const TextMeshGeometry& geometry = Layout("a<material=2>b</material>", Rich()).GetGeometry();
    // The number of lists is the highest material used plus one, so the unused material 1 gets an
    // empty list. b is character 13, after a tag of 12, and its vertices start at 52.
    ASSERT_EQ(geometry.submeshIndices.size(), 3u);
    EXPECT_EQ(geometry.submeshIndices[0], (std::vector<uint16_t>{1, 2, 0, 2, 3, 0}));
    EXPECT_TRUE(geometry.submeshIndices[1].empty());
    EXPECT_EQ(geometry.submeshIndices[2], (std::vector<uint16_t>{53, 54, 52, 54, 55, 52}));
    EXPECT_EQ(log.Count(), 0u);
}

// The mesh holds what the layout wrote: every vertex with its colour and uv, and each material's
// triangles in its own submesh; it is deleted with its generator.
TEST_F(TextMeshGeneratorTest, MeshHoldsTheGeometry)
{
    LogCapture log;
    const TextMeshGenerator2& g = Layout("a<material=2><color=red>b</color></material> c", Rich());
    const TextMeshGeometry& geometry = g.GetGeometry();
    Mesh* mesh = g.GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetHideFlags(), 13);
    // Stops on a mismatch, because the loop below indexes both sides by the mesh's count.
    ASSERT_EQ(mesh->GetVertexCount(), geometry.vertices.size());
    // The getters below write through bare pointers, so the buffers are sized to the vertex count
    // first.
    std::vector<Vector3f> positions(mesh->GetVertexCount());
    std::vector<ColorRGBA32> colors(mesh->GetVertexCount());
    std::vector<Vector2f> uvs(mesh->GetVertexCount());
    mesh->GetVertices(positions.data());
    mesh->GetColors32(colors.data());
    mesh->GetUV(0, uvs.data());
    for (size_t i = 0; i < positions.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(positions[i].x, geometry.vertices[i].position.x);
        EXPECT_EQ(positions[i].y, geometry.vertices[i].position.y);
        EXPECT_EQ(colors[i], geometry.vertices[i].color);
        EXPECT_EQ(uvs[i].x, geometry.vertices[i].uv.x);
        EXPECT_EQ(uvs[i].y, geometry.vertices[i].uv.y);
    }
    ASSERT_EQ(mesh->GetSubMeshCount(), 3u);
    for (unsigned s = 0; s < 3; ++s)
    {
        SCOPED_TRACE(s);
        Mesh::TemporaryIndexContainer triangles;
        mesh->GetTriangles(triangles, s);
        // The layout keeps 16-bit indices; both sides are widened to 32 bits so that the vectors
        // can be compared.
        EXPECT_EQ(std::vector<uint32_t>(triangles.begin(), triangles.end()),
                  std::vector<uint32_t>(geometry.submeshIndices[s].begin(), geometry.submeshIndices[s].end()));
    }
    EXPECT_EQ(geometry.submeshIndices[2].size(), 6u);
    EXPECT_EQ(log.Count(), 0u);

    // After Flush the mesh pointer, g and geometry all dangle, so deletion is checked through an
    // ID copied beforehand.
    const int32_t meshID = mesh->GetInstanceID();
    // Without this, a mesh that could never be found by ID would pass the last check.
    ASSERT_NE(Object::FindByInstanceID(meshID), nullptr);
    TextMeshGenerator2::Flush();
    EXPECT_EQ(Object::FindByInstanceID(meshID), nullptr);
}

// Drawing draws submesh 0 through the mesh's buffer and counts as a use of the generator.
TEST_F(TextMeshGeneratorTest, RenderMeshDrawsSubmeshZeroAndMarksTheGeneratorUsed)
{
    RecordingVBODevice device;
    SetGfxDevice(&device);
    {
        TextMeshGenerator2& g = Layout("ab<material=1>c</material>", Rich());
        ASSERT_EQ(g.GetLastUsedFrame(), 0);
        // Moves the count away from 0, the value of a new generator, so that the stamp made by
        // drawing can be seen.
        AdvanceFrames(3);
        Quelvar::ChannelAssigns channels;
        channels.Bind(kVertexChannelVertex, 0);
        channels.Bind(kVertexChannelColor, 1);
        channels.Bind(kVertexChannelTexCoord0, 2);
        g.RenderMesh(channels);
        EXPECT_EQ(g.GetLastUsedFrame(), GetTimeManager().GetFrameCount());
        RecordingVBO* vbo = device.Last();
        ASSERT_NE(vbo, nullptr);
        ASSERT_EQ(vbo->draws.size(), 1u);
        EXPECT_EQ(vbo->draws[0].firstIndexByte, 0u);
        // Two glyphs of six indices each; the c is in submesh 1, which RenderMesh does not draw.
        EXPECT_EQ(vbo->draws[0].indexCount, 12u) << "the two glyphs of material 0";
        EXPECT_EQ(vbo->draws[0].topology, kPrimitiveTriangles);
        // Deletes the mesh while the recording device is still set and alive. The device is a
        // local, so it must also be unset before the test returns.
        TextMeshGenerator2::Flush();
    }
    SetGfxDevice(nullptr);
}

TEST_F(TextMeshGeneratorTest, MaterialsBeyondEightAreMaterialZero)
{
    // Materials count from 0, so 8 is already out of range. Such a number falls back to 0, which
    // leaves a single index list, and a negative number is treated the same way.
    struct Case
    {
        const char* text;
        size_t messages; // one for each record that sets the material: a quad has two
    } cases[] = {{"<material=9>b</material>", 1}, {"<material=-1>b</material>", 1}, {"<quad material=8>", 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        LogCapture log;
        const TextMeshGeometry& geometry = Layout(c.text, Rich()).GetGeometry();
        EXPECT_EQ(log.CountContaining("Only 8 materials are allowed per TextMesh."), c.messages);
        ASSERT_FALSE(log.Entries().empty());
        EXPECT_EQ(log.Entries()[0].type, kLogTypeWarning);
        ASSERT_EQ(geometry.submeshIndices.size(), 1u);
        EXPECT_EQ(geometry.submeshIndices[0].size(), 6u);
    }
}

TEST_F(TextMeshGeneratorTest, QuadTagDrawsASquareOfTheAscent)
{
    const char* text = "x<quad x=0.5 y=0 width=0.5 height=1>y";
    const TextMeshGenerator2& g = Layout(text, Rich());
    // The square belongs to the tag's closing bracket, here character 35, so its vertices start at
    // 140.
    const int quadEnd = static_cast<int>(std::string(text).find('>'));
    const TextVertex* v = &g.GetGeometry().vertices[4 * quadEnd];
    // Ascent 12, pen (10, 0): a 12 x 12 square from y 0 to 12.
    const float expected[4][4] = {{10, 0, 0.5f, 1}, {22, 0, 1, 1}, {22, 12, 1, 0}, {10, 12, 0.5f, 0}};
    for (int n = 0; n < 4; ++n)
    {
        SCOPED_TRACE(n);
        EXPECT_EQ(v[n].position.x, expected[n][0]);
        EXPECT_EQ(v[n].position.y, expected[n][1]);
        EXPECT_EQ(v[n].uv.x, expected[n][2]);
        EXPECT_EQ(v[n].uv.y, expected[n][3]);
    }
    const std::vector<uint16_t>& indices = g.GetGeometry().submeshIndices[0];
    // Six indices each for x, the square and y, in text order, so the square's begin at index 6.
    ASSERT_EQ(indices.size(), 18u);
    EXPECT_EQ(indices[6], 4 * quadEnd + 1);
    // The next glyph follows the square; the square is not counted in the line width.
    EXPECT_EQ(g.GetCursorPositions()[quadEnd + 1].x, 22.0f);
    // Just the advances of x and y, although the pen ends at 32 after the square's 12.
    EXPECT_EQ(g.GetTextRect().width, 20.0f);
}

TEST_F(TextMeshGeneratorTest, TextAnchors)
{
    const Rectf rect(10.3f, 20.6f, 101, 51);
    struct Case
    {
        int anchor;
        float x, y;
    } cases[] = {
        {0, 10, 21}, {1, 61, 21}, {2, 111, 21}, {3, 10, 30}, {4, 61, 30}, {5, 111, 30}, {6, 10, 40}, {7, 61, 40}, {8, 111, 40},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.anchor);
        Params p;
        p.anchor = c.anchor;
        p.alignment = TextMeshGenerator2::kAlignmentFromAnchor;
        p.pixelCorrect = true;
        const TextMeshGenerator2& g = Layout("a\nb", p);
        // The text is 32 high. Centre and middle give 10.3 + 101 / 2 = 60.8 and 20.6 + (51 - 32) /
        // 2 = 30.1, rounded to 61 and 30; right and bottom give 111.3 and 39.6, rounded to 111 and
        // 40.
        const Vector2f offset = g.GetTextOffset(rect);
        EXPECT_EQ(offset.x, c.x);
        EXPECT_EQ(offset.y, c.y);
        // Alignment 3 follows the anchor's column: left, centre, right.
        EXPECT_EQ(g.GetTextRect().x, (c.anchor % 3 == 0) ? 0.0f : (c.anchor % 3 == 1 ? -5.0f : -10.0f));
    }
    Params p;
    p.anchor = 4;
    const Vector2f exact = Layout("a\nb", p).GetTextOffset(rect);
    // Without pixelCorrect the same offset stays unrounded.
    EXPECT_FLOAT_EQ(exact.x, 60.8f);
    EXPECT_FLOAT_EQ(exact.y, 30.1f);
}

TEST_F(TextMeshGeneratorTest, CursorPositionsAndIndex)
{
    const TextMeshGenerator2& g = Layout("ab\ncd", Params());
    const Rectf rect(10, 20, 200, 100);
    struct PositionCase
    {
        int index;
        float x, y;
    } positions[] = {{-5, 10, 20}, {0, 10, 20}, {1, 20, 20}, {3, 10, 36}, {5, 30, 36}, {99, 30, 36}};
    for (const PositionCase& c : positions)
    {
        SCOPED_TRACE(c.index);
        // The rect's corner is added to the stored cursor, and the index is clamped to the text:
        // -5 acts as 0 and 99 as 5, the end. Index 3 is c, at (0, 16), so it gives (10, 36).
        const Vector2f p = g.GetCursorPosition(rect, c.index);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
    struct IndexCase
    {
        const char* name;
        float x, y;
        int index;
    } indices[] = {
        {"left half of a", 3, 8, 0},
        {"right half of a", 7, 8, 1},
        {"far right of the first line", 500, 8, 2},
        {"far right of the last line", 500, 20, 5},
        {"above the first line", 3, -30, 0},
        {"left of d", 12, 18, 4},
        {"far below", 5, 500, 5},
        {"far left of the second line", -100, 20, 3},
    };
    for (const IndexCase& c : indices)
    {
        SCOPED_TRACE(c.name);
        // The y picks the line and the x the nearest cursor on it, changing over at half a glyph:
        // 3 gives 0 and 7 gives 1. Far right of the first line stays at its newline, 2, but a
        // point below the last line gives the end of the text whatever its x.
        EXPECT_EQ(g.GetCursorIndex(rect, Vector2f(rect.x + c.x, rect.y + c.y)), c.index);
    }
}

TEST_F(TextMeshGeneratorTest, LongTextsAreCut)
{
    const std::string text(20000, 'a');
    const TextMeshGenerator2& g = Layout(text.c_str(), Params());
    // 16382 characters are kept, plus the end position. That makes 65532 vertices, which 16-bit
    // indices can still address.
    EXPECT_EQ(g.GetCursorPositions().size(), 16383u);
    EXPECT_EQ(g.GetGeometry().vertices.size(), 4u * 16383u);
    EXPECT_EQ(g.GetGeometry().submeshIndices[0].size(), 6u * 16382u);
    // The last glyph kept is character 16381, and each quad's index run ends on its first vertex.
    EXPECT_EQ(g.GetGeometry().submeshIndices[0].back(), 4 * 16381);
    // An index past the cut is clamped to the end of what was kept: 16382 * 10 = 163820.
    const Vector2f end = g.GetCursorPosition(Rectf(0, 0, 0, 0), 20000);
    EXPECT_EQ(end.x, 163820.0f);
    // A text at the cap is laid out whole.
    const std::string atCap(16382, 'b');
    EXPECT_EQ(Layout(atCap.c_str(), Params()).GetCursorPositions().size(), 16383u);
}

TEST_F(TextMeshGeneratorTest, CacheHitsCollectionAndFlush)
{
    TextMeshGenerator2& first = Layout("hello", Params());
    EXPECT_EQ(&Layout("hello", Params()), &first);
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 1);

    // Every input tells generators apart.
    Params p;
    p.wrap = 100;
    EXPECT_NE(&Layout("hello", p), &first);
    Params q;
    q.pixelCorrect = true;
    EXPECT_NE(&Layout("hello", q), &first);
    EXPECT_NE(&Layout("hellp", Params()), &first);
    EXPECT_NE(&Layout("hell", Params()), &first);
    Params r;
    r.richText = true;
    EXPECT_NE(&Layout("hello", r), &first);
    // The first generator and five variants: wrap, pixelCorrect, two other texts and richText.
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 6);
    // Anchor 9 matches whatever anchor and alignment were stored.
    Params any;
    // The other "hello" entries differ in wrap, pixelCorrect or richText, so only the first can
    // match.
    any.anchor = TextMeshGenerator2::kAnyAnchor;
    any.alignment = 2;
    EXPECT_EQ(&Layout("hello", any), &first);

    // A generator last asked for in frame F is collected once the frame count passes F + 5.
    TextMeshGenerator2::Flush();
    // Building alone leaves the last used frame at 0, so a second request is needed to stamp it.
    Layout("hello", Params());
    Layout("hello", Params()); // the hit stamps the current frame
    for (int frame = 1; frame <= 5; ++frame)
    {
        SCOPED_TRACE(frame);
        AdvanceFrames(1);
        TextMeshGenerator2::GarbageCollect();
        EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 1);
    }
    // The sixth frame makes the count F + 6, the first value past F + 5.
    AdvanceFrames(1);
    TextMeshGenerator2::GarbageCollect();
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 0) << "unused for six frames";

    TextMeshGenerator2& kept = Layout("kept", Params());
    for (int frame = 0; frame < 10; ++frame)
    {
        AdvanceFrames(1);
        // Each hit renews the stamp, so the entry outlives ten frames of collection at the same
        // address.
        EXPECT_EQ(&Layout("kept", Params()), &kept);
        TextMeshGenerator2::GarbageCollect();
    }
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 1);
    Layout("other", Params());
    TextMeshGenerator2::Flush();
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 0);
}

TEST_F(TextMeshGeneratorTest, NewGeneratorStartsAtFrameZero)
{
    // Gets the count past 0 + 5 even when this test runs alone, so that a stamp of 0 is already
    // too old.
    AdvanceFrames(6);
    TextMeshGenerator2& g = Layout("fresh", Params());
    EXPECT_EQ(g.GetLastUsedFrame(), 0);
    // A fresh layout goes at the first collection, so a caller must look it up again or draw it
    // before then to keep it.
    TextMeshGenerator2::GarbageCollect();
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 0) << "built but never found again or drawn";
}

TEST_F(TextMeshGeneratorTest, StaticFontIgnoresSizeAndStyleWithOneWarning)
{
    const TextMeshGenerator2& plain = Layout("ab\ncd", Params());
    // Copied, because the Flush below deletes the generator that plain refers to.
    const std::vector<Vector2f> plainCursors = plain.GetCursorPositions();
    const Rectf plainRect = plain.GetTextRect();
    TextMeshGenerator2::Flush();

    Params p;
    p.size = 20;
    p.style = Font::kStyleBold;
    LogCapture log;
    const TextMeshGenerator2& sized = Layout("ab\ncd", p);
    EXPECT_EQ(log.CountContaining("Font size and style overrides are only supported for dynamic fonts."), 1u);
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Entries()[0].type, kLogTypeWarning);
    EXPECT_EQ(Describe(sized.GetCursorPositions()), Describe(plainCursors));
    EXPECT_EQ(sized.GetTextRect(), plainRect);
    // The same request again is a hit: no second warning. Markup styles say nothing either.
    Layout("ab\ncd", p);
    Layout("<b>ab</b>", Rich());
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(TextMeshGeneratorTest, DeletedFontFallsBackToTheDefaultFont)
{
    TextMeshGenerator2* g;
    {
        TestFont gone;
        // Calls Get directly, since Layout passes the fixture's own font. The font is deleted at
        // the end of this block, while the generator stays in the cache.
        g = &TextMeshGenerator2::Get(UTF16String("a"), gone.Get(), 0, 0, 0, 16, 1, false, false);
    }
    // The font no longer resolves: the built-in default font, which this test binary has not
    // loaded, so none at all.
    Font* font = g->GetFont();
    EXPECT_NE(font, m_Font.Get());
    // If the built-in resources are present a default font may be found, so null is expected only
    // without them.
    if (!GetBuiltinResourceManager().AreAllResourcesAvailable())
    {
        EXPECT_EQ(font, nullptr);
    }
}
} // namespace
