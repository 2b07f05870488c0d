/*
 * Turns particles into vertices for drawing, either as camera-space style quads or as copies of a
 * mesh. For quads, a dispatcher picks a writer by render mode; the writer moves the particle
 * centre through M, limits its size by the resulting depth, builds four corners and normals, and
 * adds texture coordinates for the current and next sheet frame. Mesh particles take a separate
 * path that packs transformed mesh vertices into a byte stream, with normals and tangents chosen
 * at compile time. Nothing is kept between calls, so the output depends only on the arguments.
 */
#include "Runtime/Graphics/ParticleSystem/ParticleSystemVertices.h"

#include "Runtime/Graphics/ParticleSystem/ParticleBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The four corners' texture coordinates of one frame (left, right, bottom, top), and the next
// frame's, shared by every quad mode. Corner order: 0 (left, top), 1 (right, top),
// 2 (right, bottom), 3 (left, bottom).
struct QuadTexture
{
    float left, right, bottom, top;
    float nextLeft, nextRight, nextBottom, nextTop;
    // The fraction left over once the current frame is picked, from that frame towards the next; 0
    // when there is no sheet.
    float blend;
};

// Scales the particle's frame value by tileCount, then splits it into a whole cell index and a
// blend fraction. With tileCount 8, a 4 by 2 sheet and a frame value of 0.45, f is 3.6: cell 3 and
// blend 0.6. Cell 3 is row 0, column 3, so left is 0.75 and bottom 0.5; the next cell, 4, is row
// 1, column 0, so nextLeft and nextBottom are both 0.
QuadTexture FrameCoordinates(const ParticleFrameParams& params, const float* frames, size_t index)
{
    QuadTexture t;
    // Without a frame array both frames cover the whole texture and index is never used, so
    // callers may pass any index.
    if (frames == nullptr)
    {
        t.left = t.nextLeft = t.bottom = t.nextBottom = 0.0f;
        t.right = t.nextRight = t.top = t.nextTop = 1.0f;
        t.blend = 0.0f;
        return t;
    }
    const float f = frames[index] * params.tileCount;
    const int32_t i = static_cast<int32_t>(f);
    t.blend = f - static_cast<float>(i);
    // Keeps the divisions by tx below valid when tilesX is 0.
    const int32_t tx = std::max(params.tilesX, 1);
    // Frames run row by row from the top-left cell; the cell after the last lies one row below.
    const int32_t row = i / tx;
    const int32_t column = i - row * tx;
    t.left = static_cast<float>(column) * params.invTilesX;
    t.right = t.left + params.invTilesX;
    t.bottom = (1.0f - params.invTilesY) - static_cast<float>(row) * params.invTilesY;
    t.top = t.bottom + params.invTilesY;
    // The next index is not wrapped back to 0. On the 4 by 2 sheet, cell 7 is followed by 8, which
    // is row 2, and nextBottom becomes -0.5, outside the 0 to 1 range.
    const int32_t next = i + 1;
    const int32_t nextRow = next / tx;
    const int32_t nextColumn = next - nextRow * tx;
    t.nextLeft = static_cast<float>(nextColumn) * params.invTilesX;
    t.nextRight = t.nextLeft + params.invTilesX;
    t.nextBottom = (1.0f - params.invTilesY) - static_cast<float>(nextRow) * params.invTilesY;
    t.nextTop = t.nextBottom + params.invTilesY;
    return t;
}

inline void WriteCorner(ParticleQuadVertex& out, const Vector3f& position, const Vector3f& normal, ColorRGBA32 color, float u, float v, float nu,
                        float nv, float blend)
{
    out.position = position;
    out.normal = normal;
    out.color = color;
    out.u = u;
    out.v = v;
    out.nextU = nu;
    out.nextV = nv;
    out.blend = blend;
    out.zero = 0.0f;
}

// The corners in order 0..3 with their normals.
inline void WriteQuad(ParticleQuadVertex* q, const Vector3f* corners, const Vector3f* normals, ColorRGBA32 color, const QuadTexture& t)
{
    WriteCorner(q[0], corners[0], normals[0], color, t.left, t.top, t.nextLeft, t.nextTop, t.blend);
    WriteCorner(q[1], corners[1], normals[1], color, t.right, t.top, t.nextRight, t.nextTop, t.blend);
    WriteCorner(q[2], corners[2], normals[2], color, t.right, t.bottom, t.nextRight, t.nextBottom, t.blend);
    WriteCorner(q[3], corners[3], normals[3], color, t.left, t.bottom, t.nextLeft, t.nextBottom, t.blend);
}

// Caps the size by a limit that is linear in depth. With sizeSlope -0.5 and sizeConstant 0, a size
// of 8 at depth -10 is cut to 5, while a size of 3 passes unchanged. Depth must be the z of the
// centre after M, as all the quad writers pass it.
inline float LimitedSize(const ParticleFrameParams& params, float size, float depth)
{
    return std::min(size, params.sizeSlope * depth + params.sizeConstant);
}
}

// The destination is where particle first goes, not particle 0: a range of 64 to 128 fills 256
// vertices starting at destination itself. A caller that splits the particles into ranges must
// therefore offset the pointer by four vertices per preceding particle.
void WriteParticleQuads(ParticleQuadVertex* destination, const ParticleFrameParams& params, const ParticleRendererSettings& settings,
                        const ParticleBuffer& particles, const ParticleRenderData& data, size_t first, size_t end, const Matrix4x4f& M,
                        const Matrix3x3f& N)
{
    switch (settings.renderMode)
    {
    case kParticleRenderBillboard:
        WriteBillboardQuads(destination, params, settings, particles, data, first, end, M, N);
        break;
    case kParticleRenderStretched:
        WriteStretchedQuads(destination, params, settings, particles, data, first, end, M, N);
        break;
    // Both modes share one writer because their only difference here lies in the axes already
    // stored in params.
    case kParticleRenderHorizontal:
    case kParticleRenderVertical:
        WriteAxisQuads(destination, params, settings, particles, data, first, end, M, N);
        break;
    // An unlisted mode writes no vertices, so the destination keeps whatever it held.
    default:
        break;
    }
}

namespace
{
// The billboard loop with the sheet's presence fixed at compile time, and everything the loop
// reads besides the particle arrays held in locals: the vertices written through the restrict
// pointer then cannot make the compiler reload the matrix, the parameters or the array pointers
// per particle.
template<bool kFrames>
void WriteBillboardRange(ParticleQuadVertex* __restrict q, const ParticleFrameParams& params, const ParticleBuffer& particles,
                         const ParticleRenderData& data, size_t first, size_t end, const Matrix4x4f& matrix, const Matrix3x3f& N)
{
    const Vector3f* __restrict position = particles.position.data();
    const float* __restrict rotation = particles.rotation.data();
    const float* __restrict sizes = data.size;
    const ColorRGBA32* __restrict colors = data.color;
    const float* frames = kFrames ? data.frame : nullptr;
    const ParticleFrameParams p = params;
    const Matrix4x4f M = matrix;
    // The corners' directions from the centre, in units of h, for a rotation of 0 turned by
    // (s, o) per particle: N x (A x d) is linear in d, so the four normals come from two vectors.
    const Vector3f nx = N.MultiplyVector3(Vector3f(p.normalA, 0.0f, 0.0f));
    const Vector3f ny = N.MultiplyVector3(Vector3f(0.0f, p.normalA, 0.0f));
    const Vector3f normalP = p.normalP;
    // Worked out once, since without a sheet the coordinates are the same for each particle.
    const QuadTexture wholeTexture = FrameCoordinates(p, nullptr, 0);
    // Sines and cosines a block at a time ahead of the arithmetic: with no call inside the
    // second loop, the matrix and the vectors above stay in registers instead of being saved
    // and restored around every particle's sine and cosine.
    constexpr size_t kBlock = 64;
    float sines[kBlock], cosines[kBlock];
    for (size_t blockStart = first; blockStart < end; blockStart += kBlock)
    {
        // Comparing the remaining count also handles a short last block: for 10 to 100 the blocks
        // are 10 to 74 and 74 to 100. Indexing by i - blockStart then stays within the 64 entries
        // of both arrays.
        const size_t blockEnd = end - blockStart < kBlock ? end : blockStart + kBlock;
        for (size_t i = blockStart; i < blockEnd; ++i)
        {
            sines[i - blockStart] = std::sin(rotation[i]);
            cosines[i - blockStart] = std::cos(rotation[i]);
        }
        // q carries on from block to block, so the quads stay contiguous and in particle order.
        for (size_t i = blockStart; i < blockEnd; ++i, q += 4)
        {
            const Vector3f c = M.MultiplyPoint3(position[i]);
            // Half the size, because the corner directions reach from -1 to 1 at zero rotation;
            // the quad's side is then the full limited size.
            const float h = 0.5f * LimitedSize(p, sizes[i], c.z);
            const float s = sines[i - blockStart], o = cosines[i - blockStart];
            // The corner directions (-1, 1), (1, 1), (1, -1) and (-1, -1) turned by the particle's
            // rotation. At a quarter turn s is 1 and o is 0, so corner 0 moves from (-1, 1) to (1,
            // 1): positive angles turn clockwise with x to the right and y up. The order must
            // match the rows of u below.
            const float d[4][2] = {{s - o, s + o}, {s + o, o - s}, {o - s, -(s + o)}, {-(s + o), s - o}};
            const QuadTexture t = kFrames ? FrameCoordinates(p, frames, i) : wholeTexture;
            const float u[4][4] = {{t.left, t.top, t.nextLeft, t.nextTop},
                                   {t.right, t.top, t.nextRight, t.nextTop},
                                   {t.right, t.bottom, t.nextRight, t.nextBottom},
                                   {t.left, t.bottom, t.nextLeft, t.nextBottom}};
            const ColorRGBA32 color = colors[i];
            // Each corner written straight into its vertex, field by field in memory order (no
            // corner arrays on the stack to copy from).
            for (int k = 0; k < 4; ++k)
            {
                ParticleQuadVertex& out = q[k];
                out.position = Vector3f(c.x + d[k][0] * h, c.y + d[k][1] * h, c.z);
                // Equals normalP plus N applied to the corner direction scaled by normalA, without
                // a matrix product per corner.
                out.normal = normalP + nx * d[k][0] + ny * d[k][1];
                out.color = color;
                out.u = u[k][0];
                out.v = u[k][1];
                out.nextU = u[k][2];
                out.nextV = u[k][3];
                out.blend = t.blend;
                out.zero = 0.0f;
            }
        }
    }
}
}

void WriteBillboardQuads(ParticleQuadVertex* destination, const ParticleFrameParams& params, const ParticleRendererSettings&,
                         const ParticleBuffer& particles, const ParticleRenderData& data, size_t first, size_t end, const Matrix4x4f& M,
                         const Matrix3x3f& N)
{
    // The sheet test is made once per range, so the particle loop carries no branch for it.
    if (data.frame != nullptr)
        WriteBillboardRange<true>(destination, params, particles, data, first, end, M, N);
    else
        WriteBillboardRange<false>(destination, params, particles, data, first, end, M, N);
}

// Builds quads in the plane of axis1 and axis2, which are added after M and so must be given in
// the space M maps to. The axes point at corners 0 and 1, not along the sides: axis1 of (-1, 1, 0)
// and axis2 of (1, 1, 0) give the same corners as the billboard writer.
void WriteAxisQuads(ParticleQuadVertex* destination, const ParticleFrameParams& params, const ParticleRendererSettings&, const ParticleBuffer& particles,
                    const ParticleRenderData& data, size_t first, size_t end, const Matrix4x4f& M, const Matrix3x3f& N)
{
    const Vector3f* position = particles.position.data();
    const float* rotation = particles.rotation.data();
    ParticleQuadVertex* q = destination;
    for (size_t i = first; i < end; ++i, q += 4)
    {
        const Vector3f c = M.MultiplyPoint3(position[i]);
        const float h = 0.5f * LimitedSize(params, data.size[i], c.z);
        const float s = std::sin(rotation[i]), o = std::cos(rotation[i]);
        // Rotates the pair within its own plane. Corners 2 and 3 are the opposites of 0 and 1, so
        // two vectors and two normals describe the whole quad.
        const Vector3f a1 = params.axis1 * o + params.axis2 * s;
        const Vector3f a2 = params.axis2 * o - params.axis1 * s;
        const Vector3f n1 = N.MultiplyVector3(a1 * params.normalA), n2 = N.MultiplyVector3(a2 * params.normalA);
        const Vector3f corners[4] = {c + a1 * h, c + a2 * h, c - a1 * h, c - a2 * h};
        const Vector3f normals[4] = {params.normalP + n1, params.normalP + n2, params.normalP - n1, params.normalP - n2};
        WriteQuad(q, corners, normals, data.color[i], FrameCoordinates(params, data.frame, i));
    }
}

// Draws each particle as a streak from its position back along its velocity. The particle's
// rotation is not read, since the direction of motion sets the orientation.
void WriteStretchedQuads(ParticleQuadVertex* destination, const ParticleFrameParams& params, const ParticleRendererSettings& settings,
                         const ParticleBuffer& particles, const ParticleRenderData& data, size_t first, size_t end, const Matrix4x4f& M,
                         const Matrix3x3f& N)
{
    const Vector3f* position = particles.position.data();
    const Vector3f* velocity = particles.velocity.data();
    const Vector3f* animated = particles.animatedVelocity.data();
    // Subtracted from velocities already turned by M, so cameraVelocity has to be in that same
    // space.
    const Vector3f cameraShare = params.cameraVelocity * settings.cameraVelocityScale;
    ParticleQuadVertex* q = destination;
    for (size_t i = first; i < end; ++i, q += 4)
    {
        const Vector3f head = M.MultiplyPoint3(position[i]);
        const float size = data.size[i];
        const float h = 0.5f * LimitedSize(params, size, head.z);
        const Vector3f v = M.MultiplyVector3(velocity[i] + animated[i]) - cameraShare;
        const float lengthSquared = SqrMagnitude(v);
        // These defaults stand for a particle that hardly moves: head and tail coincide, so the
        // quad has no area, yet its four vertices are still written and later quads keep their
        // place.
        Vector3f tail = head, w(1.0f, 0.0f, 0.0f);
        // Also keeps the division by the speed below away from zero; the threshold is a speed of
        // about 0.003.
        if (lengthSquared > 1e-5f)
        {
            // Dividing lengthScale * size by the speed makes that part of the length independent
            // of speed once multiplied by v. At speed 4 with velocityScale 0.5, lengthScale 2 and
            // size 1, the factor is 1 and the streak is 4 long: 2 from speed and 2 from size. The
            // length uses the unlimited size; only the width uses the capped one.
            const float factor = settings.velocityScale + settings.lengthScale * size / std::sqrt(lengthSquared);
            tail = head - v * factor;
            // Perpendicular to the plane through the origin, head and tail, so the width lies
            // across the streak as seen from the origin. Dropping z keeps the width offset at
            // constant depth.
            const Vector3f across = Cross(tail, head);
            w = Vector3f(across.x, across.y, 0.0f);
            const float wl = std::sqrt(w.x * w.x + w.y * w.y);
            // The vector is zero when, for example, head and tail lie on one line through the
            // origin; it then stays zero instead of being divided by zero, and the quad collapses
            // to a line.
            if (wl > 0.0f)
                w = w / wl;
        }
        const Vector3f n = N.MultiplyVector3(w * params.normalA);
        // Follows the shared corner order, so u runs from head to tail and v across the width.
        const Vector3f corners[4] = {head + w * h, tail + w * h, tail - w * h, head - w * h};
        const Vector3f normals[4] = {params.normalP + n, params.normalP + n, params.normalP - n, params.normalP - n};
        WriteQuad(q, corners, normals, data.color[i], FrameCoordinates(params, data.frame, i));
    }
}

namespace
{
// Copies the bytes because base plus stride need not be aligned for a float. The stride is widened
// before multiplying so that large offsets do not wrap at 32 bits; a stride of 0 reads the same
// element for each vertex.
inline Vector3f ReadVector3(const uint8_t* base, uint32_t stride, uint32_t i)
{
    Vector3f v;
    std::memcpy(&v, base + static_cast<size_t>(stride) * i, sizeof(v));
    return v;
}

// Multiplies two colours per channel without a division. Adding 1 makes 255 leave the particle's
// value unchanged: 200 * 256 >> 8 is 200, while a mesh value of 128 gives 100 and 0 gives 0. The
// result never exceeds the particle's channel, so the narrowing loses nothing.
inline ColorRGBA32 Modulate(ColorRGBA32 particle, const uint8_t* meshColor)
{
    return ColorRGBA32(static_cast<uint8_t>((particle.r * (meshColor[0] + 1u)) >> 8), static_cast<uint8_t>((particle.g * (meshColor[1] + 1u)) >> 8),
                       static_cast<uint8_t>((particle.b * (meshColor[2] + 1u)) >> 8), static_cast<uint8_t>((particle.a * (meshColor[3] + 1u)) >> 8));
}

// Packs each vertex without padding as position, optional normal, colour, uv, optional tangent,
// and returns the end of what it wrote so that calls can be chained. Colour and uv are read for
// each vertex and must be present; the normal and tangent streams are touched only when their flag
// is set.
template<bool kNormals, bool kTangents>
uint8_t* WriteMesh(const ParticleMeshStreams& mesh, ColorRGBA32 color, const Matrix4x4f& vertexMatrix, const Matrix3x3f& rotation, uint8_t* out)
{
    for (uint32_t i = 0; i < mesh.vertexCount; ++i)
    {
        const Vector3f p = vertexMatrix.MultiplyPoint3(ReadVector3(mesh.position, mesh.positionStride, i));
        std::memcpy(out, &p, 12);
        out += 12;
        if constexpr (kNormals)
        {
            // Uses the separate rotation matrix, so whatever translation or scale vertexMatrix
            // holds does not reach the normal. The result is not normalised again.
            const Vector3f n = rotation.MultiplyVector3(ReadVector3(mesh.normal, mesh.normalStride, i));
            std::memcpy(out, &n, 12);
            out += 12;
        }
        const ColorRGBA32 c = Modulate(color, mesh.color + static_cast<size_t>(mesh.colorStride) * i);
        std::memcpy(out, &c, 4);
        out += 4;
        std::memcpy(out, mesh.uv + static_cast<size_t>(mesh.uvStride) * i, 8);
        out += 8;
        if constexpr (kTangents)
        {
            float tangent[4];
            std::memcpy(tangent, mesh.tangent + static_cast<size_t>(mesh.tangentStride) * i, sizeof(tangent));
            const Vector3f t = rotation.MultiplyVector3(Vector3f(tangent[0], tangent[1], tangent[2]));
            // Only the first three components are a direction to rotate; the fourth passes through
            // unchanged.
            const float written[4] = {t.x, t.y, t.z, tangent[3]};
            std::memcpy(out, written, 16);
            out += 16;
        }
    }
    return out;
}
}

// Writes 24 bytes per vertex; the rotation has no effect on this layout.
uint8_t* WriteMeshVertices(const ParticleMeshStreams& mesh, ColorRGBA32 color, const Matrix4x4f& vertexMatrix, const Matrix3x3f& rotation, uint8_t* out)
{
    return WriteMesh<false, false>(mesh, color, vertexMatrix, rotation, out);
}

// Writes 36 bytes per vertex, with the normal between position and colour.
uint8_t* WriteMeshVerticesWithNormals(const ParticleMeshStreams& mesh, ColorRGBA32 color, const Matrix4x4f& vertexMatrix, const Matrix3x3f& rotation,
                                      uint8_t* out)
{
    return WriteMesh<true, false>(mesh, color, vertexMatrix, rotation, out);
}

// Writes 52 bytes per vertex, the tangent last, so a mesh of 100 vertices needs 5200 bytes at out.
uint8_t* WriteMeshVerticesWithNormalsAndTangents(const ParticleMeshStreams& mesh, ColorRGBA32 color, const Matrix4x4f& vertexMatrix,
                                                 const Matrix3x3f& rotation, uint8_t* out)
{
    return WriteMesh<true, true>(mesh, color, vertexMatrix, rotation, out);
}
