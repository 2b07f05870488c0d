// The text mesh refresh: the layout scaled by character size x pixel scale with y up, the
// alignment offsets added to the anchor offset, the bounds moved with the vertices, the font
// falling back when its reference does not resolve, and the refresh of every live text mesh.
#include "Runtime/Filters/Misc/Text/TextMesh.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/Text/TextMeshGenerator2.h"
#include "Runtime/IMGUI/TextUtil.h"
#include "tests/Runtime/Filters/Misc/DynamicFontTestSupport.h"
#include "tests/Runtime/Filters/Misc/TestFont.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class TextMeshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        RegisterTextMeshClassOnce();
        TextMeshGenerator2::Flush();
    }
    void TearDown() override
    {
        for (TextMesh* mesh : m_Meshes)
            DeleteObjectWithLabel(mesh);
        TextMeshGenerator2::Flush();
    }
    TextMesh& MakeTextMesh(const char* text)
    {
        TextMesh* mesh = static_cast<TextMesh*>(CreateObjectOfClass(ClassID(TextMesh), 0, kMemBaseObject, kCreateObjectDefault));
        mesh->m_Text = text;
        mesh->m_Font = PPtr<Font>(m_Font.Get());
        m_Meshes.push_back(mesh);
        return *mesh;
    }
    static std::vector<Vector3f> Vertices(TextMesh& mesh)
    {
        std::vector<Vector3f> out(mesh.GetMesh()->GetVertexCount());
        if (!out.empty())
            mesh.GetMesh()->GetVertices(out.data());
        return out;
    }

    TestFont m_Font;
    std::vector<TextMesh*> m_Meshes;
};

// One font pixel is character size x pixel scale wide, y grows upwards, z is the offset.
TEST_F(TextMeshTest, ScaleFlipsYAndMovesZ)
{
    TextMesh& mesh = MakeTextMesh("AB");
    mesh.m_OffsetZ = 3;
    mesh.ApplyToMesh();
    const std::vector<Vector3f> v = Vertices(mesh);
    ASSERT_EQ(v.size(), 12u);
    // Layout quad of 'A': (1, 2) .. (9, 14) (vert (1, -2, 8, -12) at pen 0): in the mesh
    // x times 0.1, y times -0.1.
    EXPECT_FLOAT_EQ(v[0].x, 0.1f);
    EXPECT_FLOAT_EQ(v[0].y, -0.2f);
    EXPECT_FLOAT_EQ(v[0].z, 3.0f);
    EXPECT_FLOAT_EQ(v[2].x, 0.9f);
    EXPECT_FLOAT_EQ(v[2].y, -1.4f);
    EXPECT_LT(v[2].y, v[0].y) << "the bottom of the glyph is lower";
    EXPECT_FLOAT_EQ(v[4].x, 1.1f) << "'B' one advance (10 pixels) to the right";

    mesh.m_CharacterSize = 2;
    m_Font->m_PixelScale = 0.5f;
    mesh.ApplyToMesh();
    EXPECT_FLOAT_EQ(Vertices(mesh)[0].x, 1.0f);
    EXPECT_FLOAT_EQ(Vertices(mesh)[0].y, -2.0f);
    const Matrix4x4f& m = mesh.GetLastMeshMatrix();
    EXPECT_FLOAT_EQ(m.Get(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(m.Get(1, 1), -1.0f);
    EXPECT_FLOAT_EQ(m.Get(2, 2), 1.0f);
}

// The mesh's translation is the anchor offset of the rect (0, 0, -w, 2h) plus half the width
// (alignment 1) or the width (alignment 2), times the scale.
TEST_F(TextMeshTest, AlignmentAndAnchorOffsets)
{
    struct Case
    {
        int anchor, alignment;
        float x, y; // translation in font pixels; the text is 20 wide, one 16-pixel line
    };
    const Case cases[] = {
        {0, 0, 0, 0},     {0, 1, 10, 0},     {0, 2, 20, 0},
        {2, 0, -20, 0},   {2, 2, 0, 0},      {4, 1, 0, 8},
        {4, 0, -10, 8},   {8, 2, 0, 16},     {6, 0, 0, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "anchor " << c.anchor << " alignment " << c.alignment);
        TextMesh& mesh = MakeTextMesh("AB");
        mesh.m_Anchor = static_cast<int16_t>(c.anchor);
        mesh.m_Alignment = static_cast<int16_t>(c.alignment);
        mesh.ApplyToMesh();
        const Matrix4x4f& m = mesh.GetLastMeshMatrix();
        EXPECT_FLOAT_EQ(m.Get(0, 3), c.x * 0.1f);
        EXPECT_FLOAT_EQ(m.Get(1, 3), c.y * 0.1f);
    }
    // Relative to alignment 0 the layout of alignment 2 starts a full width to the left and
    // that of alignment 1 half of it; the offsets put them back at the anchor.
    TextMesh& left = MakeTextMesh("AB");
    TextMesh& right = MakeTextMesh("AB");
    right.m_Alignment = 2;
    left.ApplyToMesh();
    right.ApplyToMesh();
    EXPECT_FLOAT_EQ(Vertices(right)[0].x, Vertices(left)[0].x);
}

TEST_F(TextMeshTest, BoundsMoveWithTheVertices)
{
    TextMesh& mesh = MakeTextMesh("AB\nA");
    mesh.m_Anchor = 4;
    mesh.m_OffsetZ = -1;
    mesh.ApplyToMesh();
    const AABB& bounds = mesh.GetMesh()->GetBounds();
    // The layout's box is the text rect: x 0..20, y 0..32 (two 16-pixel lines).
    const Matrix4x4f& m = mesh.GetLastMeshMatrix();
    const Vector3f lo = m.MultiplyPoint3(Vector3f(0, 0, 0)), hi = m.MultiplyPoint3(Vector3f(20, 32, 0));
    EXPECT_FLOAT_EQ(bounds.m_Center.x, (lo.x + hi.x) / 2);
    EXPECT_FLOAT_EQ(bounds.m_Center.y, (lo.y + hi.y) / 2);
    EXPECT_FLOAT_EQ(bounds.m_Center.z, -1);
    EXPECT_FLOAT_EQ(bounds.m_Extent.x, 1.0f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.y, 1.6f) << "extents stay positive though y is flipped";
}

TEST_F(TextMeshTest, MeshIsMadeOnceAndHidden)
{
    TextMesh& mesh = MakeTextMesh("A");
    Mesh* first = mesh.GetMesh();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetHideFlags(), 13);
    mesh.ApplyToMesh();
    mesh.ApplyToMesh();
    EXPECT_EQ(mesh.GetMesh(), first);
    EXPECT_EQ(Vertices(mesh).size(), 8u);
}

TEST_F(TextMeshTest, RefreshReachesEveryLiveTextMesh)
{
    TextMesh& a = MakeTextMesh("A");
    TextMesh& b = MakeTextMesh("ABC");
    RefreshAllTextMeshes();
    EXPECT_EQ(Vertices(a).size(), 8u);
    EXPECT_EQ(Vertices(b).size(), 16u);
    // A font's load (mode bit 0 clear) refreshes them too.
    b.m_Text = "AB";
    m_Font->AfterLoad(kAfterLoadFromCode);
    EXPECT_EQ(Vertices(b).size(), 12u);
    // Loaded from disk: not refreshed.
    b.m_Text = "A";
    m_Font->AfterLoad(kAfterLoadFromDisk);
    EXPECT_EQ(Vertices(b).size(), 12u);
}

// A font reference that does not resolve falls back to the built-in font (none in this test
// process: the layout runs without glyphs).
TEST_F(TextMeshTest, UnresolvedFontFallsBack)
{
    TextMesh& mesh = MakeTextMesh("A");
    EXPECT_EQ(mesh.GetFont(), m_Font.Get());
    mesh.m_Font = PPtr<Font>();
    Font* builtin = mesh.GetFont();
    EXPECT_NE(builtin, m_Font.Get());
    TextMesh& other = MakeTextMesh("B");
    other.m_Font.SetInstanceID(987654); // no such object
    EXPECT_EQ(other.GetFont(), builtin);
    other.ApplyToMesh();
    EXPECT_EQ(Vertices(other).size(), 8u) << "the mesh is rebuilt without a mesh renderer too";
}
} // namespace
