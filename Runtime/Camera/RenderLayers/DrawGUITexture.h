#pragma once
// Screen-space texture drawing: one texture into a pixel rectangle, optionally as a nine-slice
// with fixed borders, tinted by a vertex colour, through a material. The drawing primitive of the
// GUI elements, of the scripts' texture drawing and of the immediate-mode GUI's styles. The
// caller has set the viewport and the pixel-space matrices. Main thread only.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

#include "Runtime/Allocator/STLAllocator.h"

#include <cmath>
#include <cstdint>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class DynamicVBO;
class Texture;
namespace Mirel
{
class Material;
}

// One vertex of a GUI quad as it goes into the dynamic vertex buffer: 24 bytes, channels
// position, colour and first texture coordinate.
struct GUITextureVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(GUITextureVertex) == 24, "the dynamic buffer's stride of these channels");

// Channel mask of GUITextureVertex (position, colour, first texture coordinate).
inline constexpr uint32_t kGUITextureChannels = (1u << 0) | (1u << 2) | (1u << 3);
// Vertices and indices of a plain quad and of a nine-slice.
inline constexpr int kGUIQuadVertices = 4, kGUIQuadIndices = 6;
inline constexpr int kGUINineSliceVertices = 16, kGUINineSliceIndices = 54;

// floor(v) for every float, without the library call the build's instruction set needs for it:
// values of 2^23 and more are whole already (as are infinities; NaN passes); floor(-0) is -0.
[[gnu::always_inline]] inline float FloorGUICoordinate(float v)
{
    if (!(std::fabs(v) < 8388608.0f))
        return v;
    float whole = static_cast<float>(static_cast<int32_t>(v)); // towards zero
    if (whole > v)
        whole -= 1.0f;
    return whole == 0.0f ? std::copysign(0.0f, v) : whole;
}

// The four vertices of a plain quad: screenRect snapped to whole pixels (floor(v + 0.5), also
// for negative coordinates), (x0, y1) with (uMin, vMin), (x1, y1) with (uMax, vMin), (x0, y0)
// with (uMin, vMax), (x1, y0) with (uMax, vMax). Its triangles are 0, 2, 1 and 1, 2, 3.
[[gnu::always_inline]] inline void WriteGUIPlainQuad(const Rectf& screenRect, float uMin, float vMin, float uMax, float vMax, ColorRGBA32 color,
                              GUITextureVertex* out)
{
#if defined(__SSE2__)
    // The four floors at once, to the bit what FloorGUICoordinate gives each: truncated, one
    // less where that went up, the value itself from 2^23 on (and for infinities and NaN), and a
    // zero with the value's sign (only -0 floors to a negative zero).
    const __m128 v = _mm_add_ps(_mm_setr_ps(screenRect.x, screenRect.x + screenRect.width, screenRect.y, screenRect.y + screenRect.height),
                                _mm_set1_ps(0.5f));
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 truncated = _mm_cvtepi32_ps(_mm_cvttps_epi32(v));
    const __m128 floored = _mm_sub_ps(truncated, _mm_and_ps(_mm_cmpgt_ps(truncated, v), _mm_set1_ps(1.0f)));
    const __m128 inRange = _mm_cmplt_ps(_mm_andnot_ps(sign, v), _mm_set1_ps(8388608.0f));
    __m128 snapped = _mm_or_ps(_mm_and_ps(inRange, floored), _mm_andnot_ps(inRange, v));
    snapped = _mm_or_ps(snapped, _mm_and_ps(_mm_cmpeq_ps(snapped, _mm_setzero_ps()), _mm_and_ps(v, sign)));
    alignas(16) float xy[4];
    _mm_store_ps(xy, snapped);
    const float x0 = xy[0], x1 = xy[1], y0 = xy[2], y1 = xy[3];
#else
    const float x0 = FloorGUICoordinate(screenRect.x + 0.5f), x1 = FloorGUICoordinate(screenRect.x + screenRect.width + 0.5f);
    const float y0 = FloorGUICoordinate(screenRect.y + 0.5f), y1 = FloorGUICoordinate(screenRect.y + screenRect.height + 0.5f);
#endif
    out[0] = {x0, y1, 0.0f, color, uMin, vMin};
    out[1] = {x1, y1, 0.0f, color, uMax, vMin};
    out[2] = {x0, y0, 0.0f, color, uMin, vMax};
    out[3] = {x1, y0, 0.0f, color, uMax, vMax};
}

// Writes the vertices and triangle-list indices of the texture's quad (room for the nine-slice
// counts) and returns the vertex count; *outIndexCount gets the index count. screenRect is in
// GUI pixels (y grows downwards) and snapped to whole pixels; sourceRect is in texture
// coordinates; the borders are pixels of the screen and of the texture (textureWidth x
// textureHeight texels) alike; all borders 0 give the plain quad.
int BuildGUITextureGeometry(const Rectf& screenRect, const Rectf& sourceRect, int leftBorder, int rightBorder, int topBorder, int bottomBorder,
                            ColorRGBA32 color, int textureWidth, int textureHeight, GUITextureVertex* outVertices, uint16_t* outIndices,
                            int* outIndexCount);

// Draws the part sourceRect of the texture into screenRect (see above) with every pass of the
// material, or of the built-in GUI texture material when material is null. A null texture is an
// error ("DrawGUITexture: texture is null") and draws nothing; so does a dynamic buffer that
// refuses the chunk (silently).
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder, int rightBorder, int topBorder,
                    int bottomBorder, ColorRGBA32 color, Mirel::Material* material);
// The whole texture with borders.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder, int bottomBorder,
                    ColorRGBA32 color, Mirel::Material* material);
// The whole texture without borders.
void DrawGUITextureSimple(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Mirel::Material* material);

// Draws quads already written as plain quads (four vertices each, in WriteGUIPlainQuad's order
// and the same triangles) in the order given, as few chunks as 16-bit indices allow, with every
// pass of the material (the built-in GUI texture material when null), the texture bound as
// DrawGUITexture binds it. A null texture is DrawGUITexture's error; a dynamic buffer that
// refuses the chunk draws nothing (silently).
void DrawGUITextureQuads(const GUITextureVertex* vertices, size_t quadCount, Texture* texture, Mirel::Material* material);

// A plain quad of a texture: where it goes (GUI pixels, snapped as DrawGUITexture snaps) and the
// part of the texture (texture coordinates).
struct GUITextureRect
{
    Rectf screenRect;
    Rectf sourceRect;
};
static_assert(sizeof(GUITextureRect) == 8 * sizeof(float), "eight floats a quad");

// The quads in order, each as DrawGUITexture(screenRect, texture, sourceRect, no borders, the
// tint Graphics.DrawTexture gives, built-in material) would draw it, in one draw.
void DrawGUITextureRects(const GUITextureRect* rects, size_t count, Texture* texture);

// The built-in GUI texture material (shader "Internal-GUITexture.shader" of the built-in
// resources), made on first use and kept for the process; null while the shader cannot be had.
Mirel::Material* GetGUITextureMaterial();

// The texture-coordinate scale _MainTex gets for the texture: its own coordinate scale, and for
// a 2D texture whose width or height is not a power of two, times the used part of its
// allocated size at the master texture limit (only for textures with mipmaps).
void GetGUITextureCoordinateScale(const Texture& texture, float& outScaleX, float& outScaleY);

// Consecutive screen-space textures of one texture and material, gathered on the CPU and drawn
// as one dynamic-buffer chunk (one draw per pass) when the texture or material changes, when the
// chunk would pass 16-bit indices, or at Flush. Drawing order and each quad's rectangle, colour
// and borders are those of the same DrawGUITexture calls; the caller keeps the matrices and
// viewport unchanged between Add and Flush. The storage is kept between flushes. Main thread only.
class GUITextureBatch
{
public:
    // Adds a quad as DrawGUITexture would draw it (a null texture is the same error).
    void Add(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder, int rightBorder, int topBorder,
             int bottomBorder, ColorRGBA32 color, Mirel::Material* material);
    // Draws what is gathered (nothing when empty) and empties the batch.
    void Flush();
    size_t GetQuadCount() const { return m_QuadCount; }
    // The texture of the quads gathered since the last flush, or null.
    Texture* GetTexture() const { return m_Texture; }
    // What Add(screenRect, GetTexture(), whole texture, no borders, color, null material) does,
    // for a batch that gathers a texture with the built-in material and has room, without Add's
    // checks: the common case of many plain quads of one atlas. False (nothing added) otherwise;
    // the caller then calls Add.
    [[gnu::always_inline]] bool AddPlainQuadOfGatheredTexture(const Rectf& screenRect, ColorRGBA32 color)
    {
        if (m_Texture == nullptr || !m_MaterialIsBuiltin || m_VertexCount + kGUINineSliceVertices > kMaxBatchVertices ||
            m_VertexCount + kGUIQuadVertices > m_VertexRoom || m_IndexCount + kGUIQuadIndices > m_IndexRoom)
            return false;
        WriteGUIPlainQuad(screenRect, 0.0f, 0.0f, 1.0f, 1.0f, color, m_OutVertices + m_VertexCount);
        const uint16_t first = static_cast<uint16_t>(m_VertexCount);
        uint16_t* indices = m_OutIndices + m_IndexCount;
        indices[0] = first;
        indices[1] = static_cast<uint16_t>(first + 2);
        indices[2] = static_cast<uint16_t>(first + 1);
        indices[3] = static_cast<uint16_t>(first + 1);
        indices[4] = static_cast<uint16_t>(first + 2);
        indices[5] = static_cast<uint16_t>(first + 3);
        m_VertexCount += kGUIQuadVertices;
        m_IndexCount += kGUIQuadIndices;
        m_MinimumAlpha = color.a < m_MinimumAlpha ? color.a : m_MinimumAlpha;
        ++m_QuadCount;
        return true;
    }
    // The next run of quads (from the next Add that starts one) is written straight into a
    // chunk of the dynamic vertex buffer, reserved with room for `quads` plain quads, instead of
    // into the batch's storage and copied at the flush; quads past that room go on in the
    // storage. Nothing else may reserve a chunk of the device's dynamic buffer until that run is
    // flushed (a caller that draws otherwise flushes first). 0 takes the request back.
    void WriteNextRunIntoDynamicBuffer(size_t quads) { m_DirectQuads = quads; }
    // Chunks drawn since the batch was made (tests and benchmarks).
    size_t GetDrawnBatchCount() const { return m_DrawnBatches; }

private:
    static constexpr size_t kMaxBatchVertices = 65520;
    void Clear();
    // Room for one more quad of `vertices` and `indices`: a run written into the dynamic buffer
    // without that room moves into the storage; the storage grows.
    void MakeRoom(size_t vertices, size_t indices);
    // Writing goes into the batch's storage again.
    void WriteIntoStorage();
    // Reserves the dynamic-buffer chunk asked for with WriteNextRunIntoDynamicBuffer, when there
    // is one to ask for (at the start of a run).
    void StartDirectRun();

    std::vector<GUITextureVertex, STLAllocator<GUITextureVertex, kMemRenderer>> m_Vertices;
    std::vector<uint16_t, STLAllocator<uint16_t, kMemRenderer>> m_Indices;
    size_t m_VertexCount = 0, m_IndexCount = 0; // written at m_OutVertices and m_OutIndices
    // Where the run is written: the storage above, or the reserved chunk of m_DirectVBO; and
    // how many vertices and indices fit there.
    GUITextureVertex* m_OutVertices = nullptr;
    uint16_t* m_OutIndices = nullptr;
    size_t m_VertexRoom = 0, m_IndexRoom = 0;
    DynamicVBO* m_DirectVBO = nullptr;
    size_t m_DirectQuads = 0;
    Texture* m_Texture = nullptr;
    Mirel::Material* m_Material = nullptr;
    bool m_MaterialIsBuiltin = false; // m_Material is the built-in GUI texture material
    size_t m_QuadCount = 0;
    uint8_t m_MinimumAlpha = 255; // of the gathered quads' colours
    size_t m_DrawnBatches = 0;
};
