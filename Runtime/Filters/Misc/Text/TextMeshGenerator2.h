#pragma once
// TextMeshGenerator2: one cached layout of a UTF-16 text with a font and layout parameters.
// Every character gets four vertices (position, colour, uv; 24 bytes each) and, when it has a
// visible quad, six 16-bit indices in the index list of its material slot (0-7); the text ends
// with a virtual newline that has four vertices too. Lines break at newlines and, with a wrap
// width, between words (a word wider than the line is broken); each line is aligned around the
// layout origin. It also keeps where each character index sits (text cursors) and the text rect.
//
// The cache: Get scans the process-wide list for a generator with the same inputs and builds
// one on a miss; GarbageCollect (once per frame, from the player loop) deletes the generators
// not asked for during more than five frames; Flush deletes them all (level load, shutdown).
// The cache owns every generator: callers keep no pointer past the frame. Main thread only.
//
// The layout writes the geometry into the generator's own arrays (GetGeometry) and then into the
// generator's Mesh (channels position, colour, uv; submesh i is material slot i), which the
// generator creates on its first generation and deletes with itself.
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/IMGUI/TextUtil.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

class Matrix4x4f;
class Mesh;
namespace Quelvar { struct ChannelAssigns; }

// One vertex of a text mesh: position, colour, first texture coordinate (24 bytes).
struct TextVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};

// The mesh data of one layout: 4 x (N + 1) vertices, one 16-bit triangle list per submesh
// (submesh i draws material slot i), and the bounds (min and max corners).
struct TextMeshGeometry
{
    std::vector<TextVertex> vertices;
    std::vector<std::vector<uint16_t>> submeshIndices;
    Vector3f boundsMin{0, 0, 0};
    Vector3f boundsMax{0, 0, 0};
};

// Writes a layout's vertices (each moved by `transform` when given), colours, uvs and submesh
// triangle lists into a mesh; the bounds are the caller's.
void CopyTextGeometryToMesh(const TextMeshGeometry& geometry, const Matrix4x4f* transform, Mesh& mesh);

class TextMeshGenerator2
{
public:
    // Longest text laid out: 4 x (N + 1) vertices must fit 16-bit indices.
    static constexpr int kMaxCharacters = 16382;
    static constexpr int kMaxMaterials = 8;
    // Anchor 9: the lookup compares neither anchor nor alignment; it is laid out as anchor 0.
    static constexpr int kAnyAnchor = 9;
    // Alignment 3: derived from the anchor (0, 3, 6 left; 1, 4, 7 centre; 2, 5, 8 right).
    static constexpr int kAlignmentFromAnchor = 3;

    // The cached layout of these inputs, built on a miss. A null font means the built-in
    // default font ("Arial.ttf" of the built-in resources). A static font ignores size and
    // style (a warning for each new generator that asked for them). Never null.
    static TextMeshGenerator2& Get(const UTF16String& text, Font* font, int anchor, int alignment, float wrapWidth, float tabSize,
                                   float lineSpacing, bool richText, bool pixelCorrect, int fontSize = 0, int fontStyle = 0);

    // Per frame: deletes the generators unused for more than five frames.
    static void GarbageCollect();
    // Deletes every cached generator.
    static void Flush();
    // Number of cached generators (tests, diagnostics).
    static int GetCacheSize();

    // Where the layout origin lands in a rect for this generator's anchor.
    Vector2f GetTextOffset(const Rectf& rect) const;
    // Text offset plus the cursor position of index (clamped to 0 .. laid-out length).
    Vector2f GetCursorPosition(const Rectf& rect, int index) const;
    // The character index nearest to a point.
    int GetCursorIndex(const Rectf& rect, const Vector2f& point) const;

    // Draws submesh 0 of the mesh with the channels a shader pass binds, and marks the
    // generator used this frame. The other submeshes are drawn by their own materials' owners.
    void RenderMesh(const Quelvar::ChannelAssigns& channels);

    // The font by instance ID; when it no longer resolves, the built-in default font.
    Font* GetFont() const;
    // The measured text: width and height are the text's size.
    const Rectf& GetTextRect() const { return m_TextRect; }
    const std::vector<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    const TextMeshGeometry& GetGeometry() const { return m_Geometry; }
    // The mesh of the layout (hide flags 13, never saved); owned by the generator.
    Mesh* GetMesh() const { return m_Mesh; }
    int GetLastUsedFrame() const { return m_LastUsedFrame; }

    ~TextMeshGenerator2();
    TextMeshGenerator2(const TextMeshGenerator2&) = delete;
    TextMeshGenerator2& operator=(const TextMeshGenerator2&) = delete;

private:
    friend class TextLayoutState;

    TextMeshGenerator2(const UTF16String& text, Font* font, int anchor, int alignment, float wrapWidth, float tabSize, float lineSpacing,
                       bool richText, bool pixelCorrect, int fontSize, int fontStyle);

    bool Matches(const UTF16String& text, int fontID, int anchor, int alignment, float wrapWidth, float tabSize, float lineSpacing,
                 bool richText, bool pixelCorrect, int fontSize, int fontStyle) const;
    void Generate();
    // Writes the geometry into the mesh, creating it on first use.
    void FillMesh();
    void AlignLine(float width, int first, int count);
    void OffsetCharacters(float dx, float dy, int first, int count);
    float Round(float v) const;

    float m_WrapWidth;
    int m_Anchor;
    int m_Alignment;
    float m_LineSpacing;
    float m_TabSize;
    bool m_RichText;
    int m_FontID;
    int m_FontSize;
    int m_FontStyle;
    bool m_PixelCorrect;
    Rectf m_TextRect{0, 0, 0, 0};
    UTF16String m_Text;
    TextMeshGeometry m_Geometry;
    Mesh* m_Mesh = nullptr;
    std::vector<Vector2f> m_CursorPositions;
    int m_LastUsedFrame = 0;
};
