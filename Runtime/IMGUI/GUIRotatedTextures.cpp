#include "Runtime/IMGUI/GUIRotatedTextures.h"

#include "Runtime/Camera/RenderLayers/DrawGUITexture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cstring>
#include <vector>

namespace
{
// The managed matrix product: each element the row-by-column sum in double, added in order 0..3,
// rounded to float once.
Matrix4x4f MultiplyAsManaged(const Matrix4x4f& lhs, const Matrix4x4f& rhs)
{
    Matrix4x4f result;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
        {
            double sum = static_cast<double>(lhs.Get(row, 0)) * rhs.Get(0, column);
            sum += static_cast<double>(lhs.Get(row, 1)) * rhs.Get(1, column);
            sum += static_cast<double>(lhs.Get(row, 2)) * rhs.Get(2, column);
            sum += static_cast<double>(lhs.Get(row, 3)) * rhs.Get(3, column);
            result.Get(row, column) = static_cast<float>(sum);
        }
    return result;
}

// One row of the vertex stage's matrix times (x, y, z, 1): the column products added in column
// order, each step rounded to float (the build does not fuse multiplies and adds; neither does
// the GL's vertex stage).
inline float VertexRow(const Matrix4x4f& m, int row, float x, float y, float z)
{
    float sum = m.Get(row, 0) * x;
    sum = sum + m.Get(row, 1) * y;
    sum = sum + m.Get(row, 2) * z;
    sum = sum + m.Get(row, 3);
    return sum;
}

// Kept between calls: the quads' vertices before they go into the dynamic buffer.
std::vector<GUITextureVertex>& VertexScratch()
{
    static std::vector<GUITextureVertex> vertices;
    return vertices;
}

Matrix4x4f MatrixFromFloats(const float* values)
{
    Matrix4x4f m;
    std::memcpy(m.GetPtr(), values, sizeof(float) * 16);
    return m;
}
} // namespace

Matrix4x4f CalcGUIRotatedMatrix(const Matrix4x4f& matrix, const Vector2f& unclippedPivot, float angle)
{
    const float degreesToRadians = 0.0174532924f;
    Quaternionf rotation;
    EulerToQuaternion(rotation, Vector3f(0.0f * degreesToRadians, 0.0f * degreesToRadians, angle * degreesToRadians));
    Matrix4x4f toPivot, fromPivot;
    toPivot.SetTRS(Vector3f(unclippedPivot.x, unclippedPivot.y, 0.0f), rotation, Vector3f(1.0f, 1.0f, 1.0f));
    fromPivot.SetTRS(Vector3f(-unclippedPivot.x, -unclippedPivot.y, 0.0f), Quaternionf::identity, Vector3f(1.0f, 1.0f, 1.0f));
    return MultiplyAsManaged(MultiplyAsManaged(toPivot, fromPivot), matrix);
}

void DrawGUITexturesRotated(GUIState& state, Texture* texture, const GUIRotatedQuad* quads, size_t count)
{
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    const GUIClipState& clip = state.clip;
    if (count == 0 || clip.stack.empty() || !IsGfxDevicePresent())
        return;
    const GUIClipEntry& top = clip.stack.back();
    float targetWidth = 0.0f, targetHeight = 0.0f;
    GUIClip::GetTargetSize(targetWidth, targetHeight);
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f projection = MatrixFromFloats(device.GetProjectionMatrix());
    const Matrix4x4f view = MatrixFromFloats(device.GetViewMatrix());
    const Matrix4x4f world = MatrixFromFloats(device.GetWorldMatrix());

    std::vector<GUITextureVertex>& vertices = VertexScratch();
    vertices.resize(count * kGUIQuadVertices);
    const ColorRGBA32 tint(128, 128, 128, 128);
    size_t pending = 0; // quads written, not drawn yet
    const auto drawPending = [&] {
        if (pending == 0)
            return;
        device.SetProjectionMatrix(Matrix4x4f::identity);
        device.SetViewMatrix(Matrix4x4f::identity);
        DrawGUITextureQuads(vertices.data(), pending, texture, nullptr);
        pending = 0;
    };
    for (size_t i = 0; i < count; ++i)
    {
        const GUIRotatedQuad& quad = quads[i];
        // RotateAroundPivot unclips the pivot under the identity matrix.
        const Vector2f local = GUIClip::ProjectPoint(Matrix4x4f::identity, quad.pivot);
        const Vector2f pivot(local.x + top.scrollOffset.x + top.screenRect.x, local.y + top.scrollOffset.y + top.screenRect.y);
        const Matrix4x4f rotated = CalcGUIRotatedMatrix(clip.matrix, pivot, quad.angle);
        const Matrix4x4f quadProjection = GUIClip::CalcProjection(rotated, top, targetWidth, targetHeight);
        if (quadProjection.Get(3, 0) != 0.0f || quadProjection.Get(3, 1) != 0.0f || quadProjection.Get(3, 2) != 0.0f ||
            quadProjection.Get(3, 3) != 1.0f)
        {
            // A GUI matrix with a perspective part: the vertices' w is not 1, which the chunk's
            // three coordinates cannot carry. Drawn alone under its own projection.
            drawPending();
            device.SetProjectionMatrix(quadProjection);
            device.SetViewMatrix(Matrix4x4f::identity);
            DrawGUITexture(quad.rect, texture, 0, 0, 0, 0, tint, nullptr);
            continue;
        }
        GUITextureVertex* out = &vertices[pending * kGUIQuadVertices];
        WriteGUIPlainQuad(quad.rect, 0.0f, 0.0f, 1.0f, 1.0f, tint, out);
        for (int v = 0; v < kGUIQuadVertices; ++v)
        {
            const float x = out[v].x, y = out[v].y, z = out[v].z;
            out[v].x = VertexRow(quadProjection, 0, x, y, z);
            out[v].y = VertexRow(quadProjection, 1, x, y, z);
            out[v].z = VertexRow(quadProjection, 2, x, y, z);
        }
        ++pending;
    }
    drawPending();
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}
