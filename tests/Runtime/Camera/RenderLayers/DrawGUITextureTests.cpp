// Screen-space texture geometry without a GL context: the snapped plain quad and the nine-slice
// grid (checked against the grid built from the columns and rows directly), the _MainTex
// coordinate scale of textures whose size is not a power of two, and the null texture.
#include "Runtime/Camera/RenderLayers/DrawGUITexture.h"

#include "Runtime/Graphics/Texture.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// The four channels differ, so a colour with two channels swapped does not compare equal to it.
const ColorRGBA32 kTint(10, 20, 30, 40);

// Output of one geometry build, cut to the counts the builder reported, so the size checks in the
// tests are checks of those counts.
struct Geometry
{
    std::vector<GUITextureVertex> vertices;
    std::vector<uint16_t> indices;
};

// Zero borders select the plain quad and any other border the nine-slice grid. The default 64 x 32
// is the texture size by which borders in texels are divided to give texture coordinates.
Geometry Build(const Rectf& screen, const Rectf& source, int left, int right, int top, int bottom, int width = 64, int height = 32)
{
    Geometry g;
    // Both buffers take the nine-slice size before the call, since the builder writes through bare
    // pointers and is given no capacity. A plain quad then fills only 4 vertices and 6 indices of
    // them.
    g.vertices.resize(kGUINineSliceVertices);
    g.indices.resize(kGUINineSliceIndices);
    int indexCount = 0;
    const int vertexCount = BuildGUITextureGeometry(screen, source, left, right, top, bottom, kTint, width, height, g.vertices.data(),
                                                    g.indices.data(), &indexCount);
    g.vertices.resize(vertexCount);
    g.indices.resize(indexCount);
    return g;
}

TEST(DrawGUITexture, PlainQuadIsSnappedToWholePixels)
{
    // Each edge is floor(v + 0.5) of its own unrounded coordinate, and the size is not rounded
    // separately. In the first case 10.4 gives 10 and 10.4 + 20.2 = 30.6 gives 31, so a width of
    // 20.2 covers 21 pixels.
    struct Case
    {
        const char* name;
        Rectf screen;
        // y0 comes from screen.y and y1 from screen.y + height, unsorted: with a height of -32, y0
        // is 54 and y1 is 22.
        float x0, x1, y0, y1;
    } const cases[] = {
        {"10.4 wide 20.2 spans 10..31", Rectf(10.4f, 5.0f, 20.2f, 8.0f), 10, 31, 5, 13},
        {"halves round up", Rectf(0.5f, 1.5f, 2.0f, 2.0f), 1, 3, 2, 4},
        {"negative coordinates floor, not truncate", Rectf(-3.7f, -0.6f, 1.0f, 0.2f), -4, -3, -1, 0},
        {"negative halves round up", Rectf(-2.5f, -1.5f, 1.0f, -1.0f), -2, -1, -1, -2},
        {"beyond 32-bit integers", Rectf(-1.0e10f, 3.0e9f, 2.0e10f, 1.0e9f), -1.0e10f, 1.0e10f, 3.0e9f, 4.0e9f},
        {"negative height (y upwards)", Rectf(96.0f, 54.0f, 32.0f, -32.0f), 96, 128, 54, 22},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The source covers u 0.25 to 0.75 and v 0.5 to 0.75; the ranges differ, so exchanged axes
        // would show.
        const Geometry g = Build(c.screen, Rectf(0.25f, 0.5f, 0.5f, 0.25f), 0, 0, 0, 0);
        // Fatal on failure, because the loop below reads four vertices.
        ASSERT_EQ(g.vertices.size(), 4u);
        EXPECT_EQ(g.indices, (std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));
        // (x0, y1) uMin vMin; (x1, y1) uMax vMin; (x0, y0) uMin vMax; (x1, y0) uMax vMax.
        const float expected[4][4] = {{c.x0, c.y1, 0.25f, 0.5f}, {c.x1, c.y1, 0.75f, 0.5f}, {c.x0, c.y0, 0.25f, 0.75f}, {c.x1, c.y0, 0.75f, 0.75f}};
        for (int i = 0; i < 4; ++i)
        {
            const GUITextureVertex& v = g.vertices[i];
            // Snapped positions are whole numbers and are compared exactly; the texture
            // coordinates are allowed a rounding tolerance.
            EXPECT_EQ(v.x, expected[i][0]) << "vertex " << i;
            EXPECT_EQ(v.y, expected[i][1]) << "vertex " << i;
            EXPECT_EQ(v.z, 0.0f);
            EXPECT_FLOAT_EQ(v.u, expected[i][2]) << "vertex " << i;
            EXPECT_FLOAT_EQ(v.v, expected[i][3]) << "vertex " << i;
            EXPECT_EQ(v.color, kTint);
        }
    }
}

TEST(DrawGUITexture, PlainQuadSnapsEachCoordinateToTheBitAsFloorOfItPlusAHalf)
{
    // Coordinates around zero, the halves, the edges of 2^23 and 2^31, and values that are not
    // numbers: each vertex coordinate has the bits of FloorGUICoordinate(v + 0.5).
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The float neighbours of a half matter because the addition itself rounds: 0.49999997 + 0.5
    // becomes 1.0 in single precision, so the snapped value is 1, while -0.50000006 + 0.5 stays
    // just below zero and gives -1.
    const float values[] = {0.0f, -0.0f, -0.5f, 0.5f, -1.5f, 0.49999997f, -0.49999997f, -0.50000006f, 1.0f, -1.0f, 10.4f, -3.7f,
                            8388607.0f, 8388607.5f, -8388607.5f, 8388608.0f, -8388609.0f, 2147483520.0f, -2147483648.0f, 3.0e9f, -1.0e10f,
                            1.0e-40f, -1.0e-40f, inf, -inf, nan};
    // Compares representations instead of values: a NaN is unequal even to itself, and 0.0 equals
    // -0.0, so a plain comparison would fail on the first and miss a wrong sign on the second.
    const auto bits = [](float f) {
        uint32_t b;
        std::memcpy(&b, &f, sizeof(b));
        return b;
    };
    for (float x : values)
    {
        for (float y : {0.0f, -0.5f, 2.25f})
        {
            SCOPED_TRACE(testing::Message() << "x " << x << " y " << y);
            // The zero width sends the same x through both the left and the right edge, while the
            // height of 3 keeps the two y edges apart.
            const Rectf screen(x, y, 0.0f, 3.0f);
            GUITextureVertex quad[4];
            WriteGUIPlainQuad(screen, 0.0f, 0.0f, 1.0f, 1.0f, kTint, quad);
            // The size is added before the half. Float addition is not associative, so another
            // order could round to different bits for large values.
            const float x0 = FloorGUICoordinate(screen.x + 0.5f), x1 = FloorGUICoordinate(screen.x + screen.width + 0.5f);
            const float y0 = FloorGUICoordinate(screen.y + 0.5f), y1 = FloorGUICoordinate(screen.y + screen.height + 0.5f);
            // Vertices 0 and 1 carry the two x edges; y1 is read from vertex 0 and y0 from vertex
            // 2.
            EXPECT_EQ(bits(quad[0].x), bits(x0));
            EXPECT_EQ(bits(quad[1].x), bits(x1));
            EXPECT_EQ(bits(quad[2].y), bits(y0));
            EXPECT_EQ(bits(quad[0].y), bits(y1));
        }
    }
    // (The scalar floor itself, where the vector form would be easiest to get wrong.)
    EXPECT_TRUE(std::signbit(FloorGUICoordinate(-0.0f)));
    // A negative zero would pass an equality check with 0, hence the look at the sign bit.
    EXPECT_FALSE(std::signbit(FloorGUICoordinate(0.25f)));
    // Truncation would give 0 here.
    EXPECT_EQ(FloorGUICoordinate(-0.25f), -1.0f);
    // The largest float that still has a fraction; from 2^23 upwards every float is whole.
    EXPECT_EQ(FloorGUICoordinate(8388607.5f), 8388607.0f);
}

TEST(DrawGUITexture, NineSliceGridAndItsTriangles)
{
    // One non-zero border is enough for the full grid. A border of 0 makes two neighbouring
    // columns or rows coincide, and their empty cells keep their vertices and indices.
    struct Case
    {
        const char* name;
        int left, right, top, bottom;
    } const cases[] = {
        {"all four borders", 4, 6, 3, 5},
        {"one border only", 0, 0, 0, 2},
        {"left border only", 7, 0, 0, 0},
    };
    const Rectf screen(10.4f, 20.0f, 40.0f, 30.0f); // x 10..50, y 20..50
    const Rectf source(0.0f, 0.0f, 1.0f, 1.0f);
    // Must equal the default texture size of Build, which this test relies on.
    const float w = 64.0f, h = 32.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Geometry g = Build(screen, source, c.left, c.right, c.top, c.bottom);
        ASSERT_EQ(g.vertices.size(), 16u);
        ASSERT_EQ(g.indices.size(), 54u);
        // Borders are measured from the snapped edges: left 4 and right 6 give 10, 14, 44, 50.
        const float xs[4] = {10, 10.0f + c.left, 50.0f - c.right, 50};
        const float us[4] = {0, c.left / w, 1 - c.right / w, 1};
        // Rows start at the y + height edge, where v is 0. With top 3 and bottom 5 they are 50,
        // 45, 23, 20, and v is 0, 5/32, 29/32, 1.
        const float ys[4] = {50, 50.0f - c.bottom, 20.0f + c.top, 20};
        const float vs[4] = {0, c.bottom / h, 1 - c.top / h, 1};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
            {
                const GUITextureVertex& v = g.vertices[row * 4 + column];
                EXPECT_EQ(v.x, xs[column]) << row << ", " << column;
                EXPECT_EQ(v.y, ys[row]) << row << ", " << column;
                EXPECT_FLOAT_EQ(v.u, us[column]) << row << ", " << column;
                EXPECT_FLOAT_EQ(v.v, vs[row]) << row << ", " << column;
            }
        // Each cell: (i, i+4, i+1), (i+1, i+4, i+5) for its top-left vertex i.
        std::vector<uint16_t> expected;
        // Vertices 3 and 7 are skipped because they end their rows and have no cell to the right.
        // Cell 0 gives 0, 4, 1, 1, 4, 5.
        for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
            for (int index : {i, i + 4, i + 1, i + 1, i + 4, i + 5})
                expected.push_back(static_cast<uint16_t>(index));
        EXPECT_EQ(g.indices, expected);
    }
}

// Only the borders choose the grid; a source smaller than the texture does not.
TEST(DrawGUITexture, ZeroBordersGiveThePlainQuadEvenForAPartialSource)
{
    const Geometry g = Build(Rectf(0, 0, 8, 8), Rectf(0.5f, 0.5f, 0.25f, 0.25f), 0, 0, 0, 0);
    EXPECT_EQ(g.vertices.size(), 4u);
    EXPECT_EQ(g.indices.size(), 6u);
}

// A texture of chosen data and allocated sizes, mip maps and coordinate scale.
class SizedTexture : public Texture
{
public:
    SizedTexture(int width, int height, int glWidth, int glHeight, int mipmaps)
        : Texture(kMemBaseObject, kCreateObjectDefault), m_Width(width), m_Height(height), m_GLWidth(glWidth), m_GLHeight(glHeight), m_Mipmaps(mipmaps)
    {
    }
    int GetClassID() const override { return ClassID(Texture2D); }
    int GetDimension() const override { return 2; }
    bool ExtractImage(ImageReference*, int) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetGLWidth() const override { return m_GLWidth; }
    int GetGLHeight() const override { return m_GLHeight; }
    // Derived from the same count as CountMipmaps, so the two agree; a count of 1 means no mip
    // maps.
    bool HasMipMap() const override { return m_Mipmaps > 1; }
    int CountMipmaps() const override { return m_Mipmaps; }
    void ReloadToGfxDevice() override {}

private:
    int m_Width, m_Height, m_GLWidth, m_GLHeight, m_Mipmaps;
};

TEST(DrawGUITexture, MainTexScaleOfTexturesThatAreNotPowersOfTwo)
{
    const int savedLimit = Texture::GetMasterTextureLimit();
    // The scale is data size over allocated size, each first halved per limit step when there are
    // mip maps. For 3 x 1 in 4 x 1 at limit 1, integer halving gives 1 / 2 across, not 3 / 4; the
    // height would become 0, is held at 1, and gives 1 / 1.
    struct Case
    {
        const char* name;
        int width, height, glWidth, glHeight, mipmaps, limit;
        float scaleX, scaleY;
    } const cases[] = {
        {"power of two: the texture's own scale", 64, 32, 64, 32, 1, 0, 1.0f, 1.0f},
        {"100 x 50 in 128 x 64", 100, 50, 128, 64, 1, 0, 100.0f / 128.0f, 50.0f / 64.0f},
        {"limit ignored without mip maps", 100, 50, 128, 64, 1, 1, 100.0f / 128.0f, 50.0f / 64.0f},
        {"limit 1 with mip maps", 100, 50, 128, 64, 4, 1, 50.0f / 64.0f, 25.0f / 32.0f},
        {"a divisor below 1 gives 1", 3, 1, 4, 1, 3, 1, 1.0f / 2.0f, 1.0f},
        {"only one side not a power of two", 64, 48, 64, 64, 1, 0, 1.0f, 48.0f / 64.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texture::SetMasterTextureLimit(c.limit, false);
        SizedTexture texture(c.width, c.height, c.glWidth, c.glHeight, c.mipmaps);
        // No case expects 0, so an output left unwritten fails.
        float sx = 0.0f, sy = 0.0f;
        GetGUITextureCoordinateScale(texture, sx, sy);
        EXPECT_FLOAT_EQ(sx, c.scaleX);
        EXPECT_FLOAT_EQ(sy, c.scaleY);
    }
    // The limit is shared by all textures, so it is put back for later tests; the checks above are
    // non-fatal and do not skip this line.
    Texture::SetMasterTextureLimit(savedLimit, false);
}

TEST(DrawGUITexture, ANullTextureIsReportedAndNothingIsDrawn)
{
    InitializeEngineClassesOnce();
    LogCapture log;
    DrawGUITexture(Rectf(0, 0, 8, 8), nullptr, Rectf(0, 0, 1, 1), 0, 0, 0, 0, kTint, nullptr);
    DrawGUITextureSimple(Rectf(0, 0, 8, 8), nullptr, kTint, nullptr);
    // One message is expected from each call; the simple form reports under the same text.
    EXPECT_EQ(log.CountContaining("DrawGUITexture: texture is null"), 2u);
}
} // namespace
