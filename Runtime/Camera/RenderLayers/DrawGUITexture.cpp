/*
 * Draws textured rectangles on screen through the device's dynamic vertex buffer, as a plain quad
 * or, with borders, as nine slices. Single draws, arrays of ready quads and batches all reserve a
 * chunk, fill and release it, and end in DrawChunkWithMaterial, which binds the texture with its
 * coordinate scale and draws every pass, without blending where that changes nothing. A batch
 * gathers consecutive quads of one texture and material into a run, kept in a reserved chunk or in
 * its own storage; its last run is drawn only by a flush.
 */
#include "Runtime/Camera/RenderLayers/DrawGUITexture.h"

#include "External/quelvar/State/PropertySheet.h"
#include "External/quelvar/State/TexEnv.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/GfxDevice/Buffers/VBO.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Made on first use, kept for the process (hide flags 13: the engine's own, never saved).
Mirel::Material* s_GUITextureMaterial = nullptr;

// The name is turned into an ID on the first call only.
int MainTexPropertyID()
{
    static const int id = Quelvar::PropertyName::Init("_MainTex");
    return id;
}

// A power of two has a single bit set, and subtracting one clears it: 64 & 63 is 0, but 100 & 99
// is 96. Zero and negative values are refused first.
bool IsPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// (size >> limit) / (allocated >> limit), 1 when the divisor is below 1.
float UsedFraction(int size, int allocated, int limit)
{
    // Both sizes are shifted as whole numbers before the division: 100 of 128 gives 0.78125, and
    // 101 of 128 at limit 1 gives 50 / 64, also 0.78125. A shift that leaves nothing of the
    // allocated size gives 1 and avoids a division by zero.
    const int divisor = allocated >> limit;
    return divisor < 1 ? 1.0f : static_cast<float>(size >> limit) / static_cast<float>(divisor);
}
} // namespace

Mirel::Material* GetGUITextureMaterial()
{
    // If the shader is not found the pointer stays null and the next call tries again, so callers
    // have to handle null.
    if (s_GUITextureMaterial == nullptr)
    {
        if (Shader* shader = CastToShader(GetBuiltinResourceManager().GetResource(ClassID(Shader), "Internal-GUITexture.shader")))
            s_GUITextureMaterial = Mirel::Material::CreateMaterial(*shader, 13);
    }
    return s_GUITextureMaterial;
}

void GetGUITextureCoordinateScale(const Texture& texture, float& outScaleX, float& outScaleY)
{
    outScaleX = texture.GetUVScaleX();
    outScaleY = texture.GetUVScaleY();
    const int width = texture.GetDataWidth(), height = texture.GetDataHeight();
    // With both sides powers of two there is no padding to leave out, and the texture's own UV
    // scale is the whole answer.
    if (texture.GetDimension() != 2 || (IsPowerOfTwo(width) && IsPowerOfTwo(height)))
        return;
    // The limit drops the largest mip levels, so it matters only to a texture that has more than
    // one; others use their full sizes.
    const int limit = texture.CountMipmaps() > 1 ? Texture::GetMasterTextureLimit() : 0;
    outScaleX *= UsedFraction(width, texture.GetGLWidth(), limit);
    outScaleY *= UsedFraction(height, texture.GetGLHeight(), limit);
}

// Writes 4 vertices and 6 indices, or 16 and 54 when any border is set, and returns the vertex
// count. The output arrays must have room for the shape that the borders select. The texture size
// is a divisor only in the bordered case, so a plain quad may pass 0.
int BuildGUITextureGeometry(const Rectf& screenRect, const Rectf& sourceRect, int leftBorder, int rightBorder, int topBorder, int bottomBorder,
                            ColorRGBA32 color, int textureWidth, int textureHeight, GUITextureVertex* outVertices, uint16_t* outIndices,
                            int* outIndexCount)
{
    const float uMin = sourceRect.x, uMax = sourceRect.x + sourceRect.width;
    const float vMin = sourceRect.y, vMax = sourceRect.y + sourceRect.height;
    if (leftBorder == 0 && rightBorder == 0 && topBorder == 0 && bottomBorder == 0)
    {
        WriteGUIPlainQuad(screenRect, uMin, vMin, uMax, vMax, color, outVertices);
        // Two triangles that share the edge between vertices 1 and 2. DrawGUITextureQuads writes
        // the same pattern, and the two must stay alike.
        const uint16_t indices[kGUIQuadIndices] = {0, 2, 1, 1, 2, 3};
        for (int i = 0; i < kGUIQuadIndices; ++i)
            outIndices[i] = indices[i];
        *outIndexCount = kGUIQuadIndices;
        return kGUIQuadVertices;
    }

    // Whole pixels: floor(v + 0.5), also for negative coordinates.
    const float x0 = FloorGUICoordinate(screenRect.x + 0.5f), x1 = FloorGUICoordinate(screenRect.x + screenRect.width + 0.5f);
    // The far edge rounds position plus size, not the size alone, so neighbours meet without a
    // gap: 10.4 + 20.3 rounds to 31, and a rectangle that begins at 30.7 also begins at 31.
    const float y0 = FloorGUICoordinate(screenRect.y + 0.5f), y1 = FloorGUICoordinate(screenRect.y + screenRect.height + 0.5f);

    // Nine slices: four columns and four rows (from y1 towards y0), vertex = row * 4 + column.
    const float w = static_cast<float>(textureWidth), h = static_cast<float>(textureHeight);
    // A border takes as many screen units as it has texels, so only the middle stretches. From 10
    // to 110 with borders of 8 and 12 the columns are 10, 18, 98 and 110. On a texture 64 wide
    // with u from 0 to 1, the coordinates below are 0, 0.125, 0.8125 and 1.
    const float xs[4] = {x0, x0 + leftBorder, x1 - rightBorder, x1};
    const float us[4] = {uMin, uMin + leftBorder / w, uMax - rightBorder / w, uMax};
    // Row 0 pairs y1 with vMin and row 3 pairs y0 with vMax, so the bottom border is measured back
    // from y1 and the top border onward from y0.
    const float ys[4] = {y1, y1 - bottomBorder, y0 + topBorder, y0};
    const float vs[4] = {vMin, vMin + bottomBorder / h, vMax - topBorder / h, vMax};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            outVertices[row * 4 + column] = {xs[column], ys[row], 0.0f, color, us[column], vs[row]};
    int written = 0;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            // The cell at row 1, column 2 starts at vertex 6 and gives the triangles 6, 10, 7 and
            // 7, 10, 11. The nine cells make 54 indices.
            const uint16_t i = static_cast<uint16_t>(row * 4 + column);
            const uint16_t cell[6] = {i, static_cast<uint16_t>(i + 4), static_cast<uint16_t>(i + 1),
                                      static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 4), static_cast<uint16_t>(i + 5)};
            for (uint16_t index : cell)
                outIndices[written++] = index;
        }
    }
    *outIndexCount = written;
    return kGUINineSliceVertices;
}

namespace
{
// The built-in material's pass blends by source alpha, and its alpha is the texture's times the
// vertex colour's, doubled: under vertex alphas of at least 128 an opaque texture gives every
// fragment alpha 1, which draws the same pixels (colour and alpha) without blending. Drawn so, the
// rasteriser reads nothing of the frame under the quad, and drops what a tile it covers whole
// held before (the clear, a fill under a fill).
constexpr uint8_t kOpaqueVertexAlpha = 128;

// The material must be the built-in one, because only its blending is known here. A vertex alpha
// of 128 doubles to 256 / 255, just over 1, while 127 gives 254 / 255 and still lets a little of
// the target through.
bool DrawsOpaque(const Texture& texture, const Mirel::Material& material, uint8_t minimumAlpha)
{
    return minimumAlpha >= kOpaqueVertexAlpha && &material == s_GUITextureMaterial && texture.IsOpaque();
}

// The state the built-in material's pass has, blending off. The device keeps one state per
// description, so this finds the one it made before; nothing here outlives the device (a
// device made later may stand at a destroyed one's address).
const DeviceBlendState* GetOpaqueBlendState(GfxDevice& device)
{
    GfxBlendState state{};
    // Source times one plus target times zero writes the source unchanged.
    state.srcBlend = state.srcBlendAlpha = kBlendOne;
    state.dstBlend = state.dstBlendAlpha = kBlendZero;
    state.blendOp = state.blendOpAlpha = kBlendOpAdd;
    state.renderTargetWriteMask = 15;
    state.alphaTest = kFuncDisabled;
    return device.CreateBlendState(state);
}

// Binds the texture (with its coordinate scale) to the material and draws the released chunk
// with every pass (without blending when DrawsOpaque says it changes nothing). A texture whose
// sides are not powers of two is held twice by the device, resampled to the allocated size and
// padded into its corner; the coordinate scale (the used part of the allocated size) is that of
// the padded copy, so that copy is what is bound.
void DrawChunkWithMaterial(DynamicVBO& vbo, Texture& texture, Mirel::Material& material, uint8_t minimumAlpha)
{
    const int mainTex = MainTexPropertyID();
    material.GetProperties();
    // The material may be shared between draws with different textures, so the texture and its
    // scale are set again for each chunk.
    material.SetTexture(mainTex, &texture);
    float scaleX = 1.0f, scaleY = 1.0f;
    GetGUITextureCoordinateScale(texture, scaleX, scaleY);
    if (Quelvar::TexEnv* env = const_cast<Quelvar::PropertySheet&>(material.GetProperties()).FindTexEnv(mainTex))
    {
        env->SetUVScale(scaleX, scaleY);
        // Equal IDs mean there is no separate padded copy, and the texture bound above stays with
        // just its scale changed.
        if (texture.GetUnscaledTextureID() != texture.GetTextureID())
            env->SetTextureID(texture.GetUnscaledTextureID(), scaleX, scaleY);
    }

    const DeviceBlendState* opaque = DrawsOpaque(texture, material, minimumAlpha) ? GetOpaqueBlendState(GetGfxDevice()) : nullptr;
    const int passes = material.GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
    {
        // A pass that yields no channel assignments is skipped, and the remaining passes are still
        // drawn.
        if (const Quelvar::ChannelAssigns* channels = material.SetPass(pass))
        {
            // Has to follow SetPass, which applies the pass's own blending, and is repeated in
            // each pass for the same reason.
            if (opaque != nullptr)
                GetGfxDevice().SetBlendState(opaque, 0.0f);
            vbo.Draw(*channels);
        }
    }
}

// Must agree with the border test in BuildGUITextureGeometry: DrawGUITexture reserves room by this
// answer, and the builder fills it by its own.
bool IsPlain(int leftBorder, int rightBorder, int topBorder, int bottomBorder)
{
    return leftBorder == 0 && rightBorder == 0 && topBorder == 0 && bottomBorder == 0;
}
} // namespace

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder, int rightBorder, int topBorder,
                    int bottomBorder, ColorRGBA32 color, Mirel::Material* material)
{
    Mirel::Material* builtin = GetGUITextureMaterial();
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    if (material == nullptr)
        material = builtin;
    if (material == nullptr || !IsGfxDevicePresent())
        return;
    DynamicVBO* vbo = GetGfxDevice().GetDynamicVBO();
    if (vbo == nullptr)
        return;

    const bool plain = IsPlain(leftBorder, rightBorder, topBorder, bottomBorder);
    const uint32_t vertexRoom = plain ? kGUIQuadVertices : kGUINineSliceVertices;
    const uint32_t indexRoom = plain ? kGUIQuadIndices : kGUINineSliceIndices;
    void* vertices = nullptr;
    void* indices = nullptr;
    // A refused reservation means that nothing is drawn.
    if (!vbo->Reserve(kGUITextureChannels, vertexRoom, indexRoom, kDrawIndexedTriangles, &vertices, &indices))
        return;
    int indexCount = 0;
    const int vertexCount = BuildGUITextureGeometry(screenRect, sourceRect, leftBorder, rightBorder, topBorder, bottomBorder, color,
                                                    texture->GetDataWidth(), texture->GetDataHeight(),
                                                    static_cast<GUITextureVertex*>(vertices), static_cast<uint16_t*>(indices), &indexCount);
    // The builder writes straight into the reserved memory, and the release states how much of it
    // was used. It has to come before the draw.
    vbo->Release(static_cast<uint32_t>(vertexCount), static_cast<uint32_t>(indexCount));
    // All vertices carry the one colour, so its alpha is also the minimum.
    DrawChunkWithMaterial(*vbo, *texture, *material, color.a);
}

// Expects four vertices for each quad, in the order WriteGUIPlainQuad gives them. Only the indices
// are made here; the vertices are copied as they are, so any rounding or tint must already be in
// them.
void DrawGUITextureQuads(const GUITextureVertex* vertices, size_t quadCount, Texture* texture, Mirel::Material* material)
{
    Mirel::Material* builtin = GetGUITextureMaterial();
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    if (material == nullptr)
        material = builtin;
    if (material == nullptr || quadCount == 0 || !IsGfxDevicePresent())
        return;
    DynamicVBO* vbo = GetGfxDevice().GetDynamicVBO();
    if (vbo == nullptr)
        return;
    // The indices have 16 bits and start from 0 in each chunk, so 65536 / 4 = 16384 quads are the
    // most one can address. A call with 20000 quads draws 16384 and then 3616.
    constexpr size_t kMaxQuadsPerChunk = 65536 / kGUIQuadVertices;
    for (size_t first = 0; first < quadCount; first += kMaxQuadsPerChunk)
    {
        const size_t quads = std::min(kMaxQuadsPerChunk, quadCount - first);
        const uint32_t vertexCount = static_cast<uint32_t>(quads * kGUIQuadVertices), indexCount = static_cast<uint32_t>(quads * kGUIQuadIndices);
        void* chunkVertices = nullptr;
        void* chunkIndices = nullptr;
        // If a later chunk is refused, the earlier ones are already drawn and the remaining quads
        // are left out.
        if (!vbo->Reserve(kGUITextureChannels, vertexCount, indexCount, kDrawIndexedTriangles, &chunkVertices, &chunkIndices))
            return;
        std::memcpy(chunkVertices, vertices + first * kGUIQuadVertices, vertexCount * sizeof(GUITextureVertex));
        uint16_t* indices = static_cast<uint16_t*>(chunkIndices);
        for (size_t quad = 0; quad < quads; ++quad, indices += kGUIQuadIndices)
        {
            // Quad 2 starts at vertex 8 and gives 8, 10, 9 and 9, 10, 11. The last quad of a full
            // chunk starts at 16383 * 4 = 65532, so adding 3 still fits in 16 bits.
            const uint16_t v = static_cast<uint16_t>(quad * kGUIQuadVertices);
            indices[0] = v;
            indices[1] = static_cast<uint16_t>(v + 2);
            indices[2] = static_cast<uint16_t>(v + 1);
            indices[3] = static_cast<uint16_t>(v + 1);
            indices[4] = static_cast<uint16_t>(v + 2);
            indices[5] = static_cast<uint16_t>(v + 3);
        }
        vbo->Release(vertexCount, indexCount);
        // Read from the caller's array, since the chunk's memory has been released. Each chunk
        // decides for itself: one vertex below 128 makes its own chunk blend, not the others.
        uint8_t minimumAlpha = 255;
        for (uint32_t v = 0; v < vertexCount; ++v)
            minimumAlpha = std::min(minimumAlpha, vertices[first * kGUIQuadVertices + v].color.a);
        DrawChunkWithMaterial(*vbo, *texture, *material, minimumAlpha);
    }
}

void DrawGUITextureRects(const GUITextureRect* rects, size_t count, Texture* texture)
{
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    // All calls share this one buffer, so the function must not run on two threads at once. Its
    // capacity is reused, and DrawGUITextureQuads copies the vertices out before it returns.
    static std::vector<GUITextureVertex> vertices; // kept between calls
    vertices.resize(count * kGUIQuadVertices);
    // An alpha of 128 is the lowest that DrawsOpaque accepts, so opaque textures are drawn without
    // blending here.
    const ColorRGBA32 tint(128, 128, 128, 128);
    for (size_t i = 0; i < count; ++i)
    {
        const Rectf& source = rects[i].sourceRect;
        WriteGUIPlainQuad(rects[i].screenRect, source.x, source.y, source.x + source.width, source.y + source.height, tint,
                          &vertices[i * kGUIQuadVertices]);
    }
    DrawGUITextureQuads(vertices.data(), count, texture, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Batches

void GUITextureBatch::Add(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder, int rightBorder,
                          int topBorder, int bottomBorder, ColorRGBA32 color, Mirel::Material* material)
{
    Mirel::Material* builtin = GetGUITextureMaterial();
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    if (material == nullptr)
        material = builtin;
    if (material == nullptr)
        return;
    // A run has one texture and one material, so a change of either first draws what was gathered,
    // which also keeps the quads in the order they were added. The room check assumes the larger
    // nine-slice shape. A flush leaves m_Texture null, so the next quad always opens a new run
    // here.
    if (texture != m_Texture || material != m_Material || m_VertexCount + kGUINineSliceVertices > kMaxBatchVertices)
    {
        const size_t directQuads = m_DirectQuads; // (the flush takes the request back)
        Flush();
        m_Texture = texture;
        m_Material = material;
        m_MaterialIsBuiltin = material == builtin;
        m_DirectQuads = directQuads;
        // Comes after the flush, which releases the previous run's chunk. If no chunk can be
        // reserved, the quads go into the batch's own storage.
        StartDirectRun();
    }
    // Must come before the output pointers are read below, since it may move the run to other
    // memory. It asks for the larger shape whatever the borders are.
    MakeRoom(kGUINineSliceVertices, kGUINineSliceIndices);
    // (The texture's size matters only to the borders.)
    const bool plain = IsPlain(leftBorder, rightBorder, topBorder, bottomBorder);
    // Taken before the count grows, as the base for the quad's indices: for a second plain quad it
    // is 4, and 0, 2, 1, 1, 2, 3 become 4, 6, 5, 5, 6, 7.
    const size_t firstVertex = m_VertexCount;
    uint16_t* indices = m_OutIndices + m_IndexCount;
    int indexCount = 0;
    const int vertexCount = BuildGUITextureGeometry(screenRect, sourceRect, leftBorder, rightBorder, topBorder, bottomBorder, color,
                                                    plain ? 0 : texture->GetDataWidth(), plain ? 0 : texture->GetDataHeight(),
                                                    m_OutVertices + firstVertex, indices, &indexCount);
    // The quad's indices count from the chunk's start.
    for (int i = 0; i < indexCount; ++i)
        indices[i] = static_cast<uint16_t>(indices[i] + firstVertex);
    // Only what was really written is counted, so the next quad follows without a gap although
    // more room was asked for.
    m_VertexCount += static_cast<size_t>(vertexCount);
    m_IndexCount += static_cast<size_t>(indexCount);
    // Tracked while quads arrive, so that the flush need not read vertices back. One quad below
    // 128 makes the whole run blend.
    m_MinimumAlpha = std::min(m_MinimumAlpha, color.a);
    ++m_QuadCount;
}

// Tries to open the run in a chunk reserved from the device, which saves the copy at the flush.
// Every early return leaves the output where it was, in the storage.
void GUITextureBatch::StartDirectRun()
{
    const size_t quads = std::min<size_t>(m_DirectQuads, kMaxBatchVertices / kGUIQuadVertices);
    // The request counts for one run, whether or not the reservation succeeds.
    m_DirectQuads = 0;
    if (quads == 0 || !IsGfxDevicePresent())
        return;
    DynamicVBO* vbo = GetGfxDevice().GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    const uint32_t vertexRoom = static_cast<uint32_t>(quads * kGUIQuadVertices), indexRoom = static_cast<uint32_t>(quads * kGUIQuadIndices);
    if (vbo == nullptr || !vbo->Reserve(kGUITextureChannels, vertexRoom, indexRoom, kDrawIndexedTriangles, &vertices, &indices) ||
        vertices == nullptr || indices == nullptr)
        return;
    // A set m_DirectVBO means that a reservation is open. The rooms below are the chunk's own
    // sizes, which is how MakeRoom notices that the run has outgrown it.
    m_DirectVBO = vbo;
    m_OutVertices = static_cast<GUITextureVertex*>(vertices);
    m_OutIndices = static_cast<uint16_t*>(indices);
    m_VertexRoom = vertexRoom;
    m_IndexRoom = indexRoom;
}

// Only redirects the output; written quads are not copied and the counts stay. It is needed after
// each resize, because growing a vector may move its data, and when a run leaves its chunk.
void GUITextureBatch::WriteIntoStorage()
{
    m_DirectVBO = nullptr;
    m_OutVertices = m_Vertices.data();
    m_OutIndices = m_Indices.data();
    m_VertexRoom = m_Vertices.size();
    m_IndexRoom = m_Indices.size();
}

void GUITextureBatch::MakeRoom(size_t vertices, size_t indices)
{
    // The rooms are those of the chunk or of the storage, whichever the run is using.
    if (m_VertexCount + vertices <= m_VertexRoom && m_IndexCount + indices <= m_IndexRoom)
        return;
    // The storage only grows (by whole steps, never value-initialised per quad); the counts say
    // what is written.
    if (m_VertexCount + vertices > m_Vertices.size())
        m_Vertices.resize(std::max<size_t>(2 * m_Vertices.size(), m_VertexCount + vertices));
    // Growing to at least twice the size keeps reallocations rare: with 54 indices stored and 60
    // needed, the size becomes 108. Vertices and indices grow independently.
    if (m_IndexCount + indices > m_Indices.size())
        m_Indices.resize(std::max<size_t>(2 * m_Indices.size(), m_IndexCount + indices));
    // The storage is large enough by now for the copy. A run that was already in the storage needs
    // none, as the resize kept its contents.
    if (m_DirectVBO != nullptr)
    {
        // The run outgrew its chunk: what it wrote there moves into the storage (the chunk
        // stays reserved; the flush reserves the run's own).
        std::memcpy(m_Vertices.data(), m_OutVertices, m_VertexCount * sizeof(GUITextureVertex));
        std::memcpy(m_Indices.data(), m_OutIndices, m_IndexCount * sizeof(uint16_t));
    }
    WriteIntoStorage();
}

// Draws the run in one chunk and leaves the batch empty whichever branch it takes. The texture and
// material are moved to locals and reset first, so that no later quad can join a run that has
// ended.
void GUITextureBatch::Flush()
{
    Texture* texture = m_Texture;
    Mirel::Material* material = m_Material;
    m_Texture = nullptr;
    m_Material = nullptr;
    m_MaterialIsBuiltin = false;
    if (DynamicVBO* direct = m_DirectVBO)
    {
        // The run is in the reserved chunk already.
        WriteIntoStorage();
        // The counts still describe the chunk, since redirecting the output did not change them.
        const bool draw = m_VertexCount != 0 && texture != nullptr && material != nullptr;
        // The reservation has to be closed even when there is nothing to draw, so it is then
        // released with zero counts.
        direct->Release(draw ? static_cast<uint32_t>(m_VertexCount) : 0, draw ? static_cast<uint32_t>(m_IndexCount) : 0);
        if (draw)
        {
            DrawChunkWithMaterial(*direct, *texture, *material, m_MinimumAlpha);
            ++m_DrawnBatches;
        }
        Clear();
        return;
    }
    // The flush made by the very first quad finds an empty run and leaves here. Without a device
    // the gathered quads are dropped.
    if (m_VertexCount == 0 || texture == nullptr || material == nullptr || !IsGfxDevicePresent())
    {
        Clear();
        return;
    }
    DynamicVBO* vbo = GetGfxDevice().GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    const uint32_t vertexCount = static_cast<uint32_t>(m_VertexCount), indexCount = static_cast<uint32_t>(m_IndexCount);
    // If the chunk is refused the run is lost, because the counts are cleared either way, and it
    // does not count as a drawn batch.
    if (vbo != nullptr && vbo->Reserve(kGUITextureChannels, vertexCount, indexCount, kDrawIndexedTriangles, &vertices, &indices))
    {
        std::memcpy(vertices, m_Vertices.data(), m_VertexCount * sizeof(GUITextureVertex));
        std::memcpy(indices, m_Indices.data(), m_IndexCount * sizeof(uint16_t));
        vbo->Release(vertexCount, indexCount);
        DrawChunkWithMaterial(*vbo, *texture, *material, m_MinimumAlpha);
        ++m_DrawnBatches;
    }
    Clear();
}

// Dropping only the counts lets the next run reuse the storage without allocating. A pending
// direct request is withdrawn too, which is why Add saves it across its flush.
void GUITextureBatch::Clear()
{
    m_VertexCount = 0; // the storage stays
    m_IndexCount = 0;
    m_QuadCount = 0;
    m_DirectQuads = 0;
    // The highest alpha there is, so the first quad added sets the minimum.
    m_MinimumAlpha = 255;
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder, int bottomBorder,
                    ColorRGBA32 color, Mirel::Material* material)
{
    // The source rectangle from 0, 0 with size 1, 1 takes the whole texture; null checks and the
    // default material are left to the full version.
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), leftBorder, rightBorder, topBorder, bottomBorder, color, material);
}

void DrawGUITextureSimple(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Mirel::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0, 0, 0, 0, color, material);
}
