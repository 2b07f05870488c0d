/*
 * Converts pixel rectangles to device viewports, builds projections for drawing in pixels or in a
 * unit square, and carries points between world and screen. A viewport passes through rounding,
 * then flipping, then the device. The matrix loaders overwrite the current device's state, so code
 * that must keep its matrices brackets them with SaveDeviceMatrices and RestoreDeviceMatrices. The
 * camera clip planes are derived from the device's view and projection and do not follow a change
 * by themselves: SetupCameraWorldClipPlanes has to run again, as the restore does.
 */
#include "Runtime/Camera/ScreenRect.h"

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"

#include <algorithm>
#include <cmath>

namespace
{
// The built-in vector of the first camera clip plane; the other five follow it.
constexpr int kShaderVecCameraWorldClipPlanes0 = kShaderVecTexelSize0 - 6;

// floor rather than a plain cast, which would truncate towards zero: -2.7 gives -3 here, where
// casting -2.2 would give -2.
int RoundHalfUp(float value)
{
    return static_cast<int>(std::floor(value + 0.5f));
}

float Dot4(const float* a, float x, float y, float z, float w)
{
    return a[0] * x + a[1] * y + a[2] * z + a[3] * w;
}

void GetRow(const Matrix4x4f& m, int row, float out[4])
{
    for (int column = 0; column < 4; ++column)
        out[column] = m.Get(row, column);
}
}

RectInt RectfToRectInt(const Rectf& rect)
{
    // Position and size are rounded separately, so the far edge can move: x 0.5 with width 10.5
    // becomes 1 and 11, ending at 12 instead of 11.
    return RectInt { RoundHalfUp(rect.x), RoundHalfUp(rect.y), static_cast<int>(rect.width + 0.5f), static_cast<int>(rect.height + 0.5f) };
}

void FlipScreenRect(const GfxDevice& device, RectInt& rect)
{
    // Every device of this player (OpenGL ES 2.0 and 1.1, the null device) has its origin at the
    // bottom left, so only an inverted projection flips.
    const bool bottomLeftOrigin = true;
    if ((bottomLeftOrigin && !device.GetInvertProjection()) || device.GetActiveRenderTexture() != nullptr)
        return;
    const ScreenManager* screen = GetScreenManager();
    const int screenHeight = screen != nullptr ? screen->GetHeight() : 0;
    // On a screen 100 high, y 10 with height 20 gives bottom 70 and top 90, so y 70 and height 20.
    // With y 90 the bottom would be -10; it is cut to 0 and the height shrinks to 10. Taking the
    // minimum and maximum also turns a negative height into a positive one.
    const int bottom = screenHeight - rect.y - rect.height;
    const int top = screenHeight - rect.y;
    const int y = std::max(0, std::min(bottom, top));
    rect.height = std::max(bottom, top) - y;
    rect.y = y;
}

void SetViewportRect(const Rectf& rect)
{
    GfxDevice& device = GetGfxDevice();
    RectInt viewport = RectfToRectInt(rect);
    FlipScreenRect(device, viewport);
    device.SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
}

void SetFullWindowViewport()
{
    // The same rectangle feeds the viewport and the matrix, so one drawing unit is one pixel.
    const Rectf window = GetRenderManager().GetWindowRect();
    SetViewportRect(window);
    LoadPixelMatrix(window, GetGfxDevice(), true, false);
}

// Maps the rectangle's edges to -1 and 1: with x 0 and width 200 the scale is 0.01 and the offset
// -1, so pixel 50 lands at -0.5. In depth, z 1 goes to -1 and z -100 to 1. Width and height must
// not be zero, as both are divisors.
void CalcPixelMatrix(const Rectf& rect, Matrix4x4f& m)
{
    for (float& value : m.m_Data)
        value = 0.0f;
    m.Get(0, 0) = 2.0f / rect.width;
    m.Get(1, 1) = 2.0f / rect.height;
    m.Get(2, 2) = -2.0f / 101.0f;
    m.Get(0, 3) = -(2.0f * rect.x + rect.width) / rect.width;
    m.Get(1, 3) = -(2.0f * rect.y + rect.height) / rect.height;
    m.Get(2, 3) = -99.0f / 101.0f;
    m.Get(3, 3) = 1.0f;
}

void ApplyHalfTexelOffset(bool flip, Matrix4x4f& m)
{
    GfxDevice& device = GetGfxDevice();
    if (!device.UsesHalfTexelOffset())
        return;
    // The matrix must already hold its per-pixel scale, because half of that scale is half a pixel
    // in clip space: 0.005 at width 200. The vertical direction depends on whether a render
    // texture is active, and flip reverses it.
    float along = device.GetActiveRenderTexture() != nullptr ? 0.5f : -0.5f;
    if (flip)
        along = -along;
    m.Get(0, 3) -= 0.5f * m.Get(0, 0);
    m.Get(1, 3) -= along * m.Get(1, 1);
}

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setView, bool flip)
{
    Matrix4x4f projection;
    CalcPixelMatrix(rect, projection);
    ApplyHalfTexelOffset(flip, projection);
    device.SetProjectionMatrix(projection);
    if (setView)
        device.SetViewMatrix(Matrix4x4f::identity);
}

void LoadFullScreenOrthoMatrix(float zNear, float zFar, bool skipOffset)
{
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, zNear, zFar);
    if (device.UsesHalfTexelOffset() && !skipOffset)
    {
        // Here the units are not pixels, so the shift comes from the current viewport, which must
        // be set beforehand. Clip space is 2 wide, which makes 1 / width half a pixel. An empty
        // viewport skips the shift and avoids dividing by zero.
        int viewport[4];
        device.GetViewport(viewport);
        if (viewport[2] > 0 && viewport[3] > 0)
        {
            const float dx = 1.0f / static_cast<float>(viewport[2]);
            const float dy = (device.GetActiveRenderTexture() != nullptr ? 1.0f : -1.0f) / static_cast<float>(viewport[3]);
            projection.Get(0, 3) -= dx;
            projection.Get(1, 3) -= dy;
        }
    }
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
}

void SaveDeviceMatrices(DeviceMatrices& matrices)
{
    const GfxDevice& device = GetGfxDevice();
    CopyMatrix4x4Scalar(matrices.world.GetPtr(), device.GetWorldMatrix());
    CopyMatrix4x4Scalar(matrices.view.GetPtr(), device.GetViewMatrix());
    CopyMatrix4x4Scalar(matrices.projection.GetPtr(), device.GetProjectionMatrix());
}

void RestoreDeviceMatrices(const DeviceMatrices& matrices)
{
    GfxDevice& device = GetGfxDevice();
    // The view matrix resets the world matrix, so it goes first.
    device.SetViewMatrix(matrices.view);
    device.SetWorldMatrix(matrices.world);
    device.SetProjectionMatrix(matrices.projection);
    // Reads view and projection back from the device, so it has to follow both.
    SetupCameraWorldClipPlanes();
}

void ExtractProjectionPlanes(const Matrix4x4f& m, float planes[6][4])
{
    float rows[4][4];
    for (int row = 0; row < 4; ++row)
        GetRow(m, row, rows[row]);
    // Left, right, bottom, top, near, far: row 3 plus or minus rows 0, 1, 2.
    for (int i = 0; i < 6; ++i)
    {
        // A visible point has -w <= x <= w, so row 3 plus or minus an axis row is not negative
        // inside, and the normals point inward. For i = 3 the sign is -1 and the axis row 1, the
        // top plane.
        const float sign = (i % 2 == 0) ? 1.0f : -1.0f;
        const float* axis = rows[i / 2];
        float* plane = planes[i];
        for (int c = 0; c < 4; ++c)
            plane[c] = rows[3][c] + sign * axis[c];
        // Dividing d along with the normal makes the plane equation give true distances. A plane
        // with a zero normal is left unscaled.
        const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        if (length > 0.0f)
            for (int c = 0; c < 4; ++c)
                plane[c] /= length;
    }
}

void SetupCameraWorldClipPlanes()
{
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f projection(device.GetProjectionMatrix());
    const Matrix4x4f view(device.GetViewMatrix());
    // Projection is the left factor, so a world point goes through the view first.
    Matrix4x4f worldToClip = projection.MultiplyInPlace(view);
    float planes[6][4];
    ExtractProjectionPlanes(worldToClip, planes);
    for (int i = 0; i < 6; ++i)
        device.GetBuiltinParamValues().SetVectorParam(kShaderVecCameraWorldClipPlanes0 + i, planes[i]);
}

bool CameraProject(const Vector3f& p, const Matrix4x4f& m, const Matrix4x4f& cameraToWorld, const RectInt& r, Vector3f& out)
{
    float rows[4][4];
    for (int row = 0; row < 4; ++row)
        GetRow(m, row, rows[row]);
    const float w = Dot4(rows[3], p.x, p.y, p.z, 1.0f);
    if (std::fabs(w) <= 0.0000001f)
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    const Vector3f position(cameraToWorld.Get(0, 3), cameraToWorld.Get(1, 3), cameraToWorld.Get(2, 3));
    const Vector3f zAxis(cameraToWorld.Get(0, 2), cameraToWorld.Get(1, 2), cameraToWorld.Get(2, 2));
    // From -1..1 to pixels: at x 0 and width 200, a value of 0.5 gives 200 × 1.5 × 0.5 = 150.
    out.x = static_cast<float>(r.x) + static_cast<float>(r.width) * (Dot4(rows[0], p.x, p.y, p.z, 1.0f) / w + 1.0f) * 0.5f;
    out.y = static_cast<float>(r.y) + static_cast<float>(r.height) * (Dot4(rows[1], p.x, p.y, p.z, 1.0f) / w + 1.0f) * 0.5f;
    // The camera looks along its negative z axis, hence the minus. A point behind it still returns
    // true, with a negative z that callers have to check.
    out.z = -Dot(zAxis, p - position);
    return true;
}

bool CameraUnproject(const Vector3f& s, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld, const RectInt& r, Vector3f& out)
{
    // Zeroed first, so both failing returns leave zero behind.
    out = Vector3f(0.0f, 0.0f, 0.0f);
    const float nx = (s.x - static_cast<float>(r.x)) * 2.0f / static_cast<float>(r.width) - 1.0f;
    const float ny = (s.y - static_cast<float>(r.y)) * 2.0f / static_cast<float>(r.height) - 1.0f;
    // Any depth inside the view would do: it only picks a point q on the pixel's ray, which is
    // then moved to the requested distance.
    const float nz = 0.95f;
    float rows[4][4];
    for (int row = 0; row < 4; ++row)
        GetRow(clipToWorld, row, rows[row]);
    const float w = Dot4(rows[3], nx, ny, nz, 1.0f);
    // Written as a negated comparison so that NaN fails as well; the test on g below does the
    // same.
    if (!(std::fabs(w) > 0.0000001f))
        return false;
    const Vector3f q(Dot4(rows[0], nx, ny, nz, 1.0f) / w, Dot4(rows[1], nx, ny, nz, 1.0f) / w, Dot4(rows[2], nx, ny, nz, 1.0f) / w);
    const Vector3f position(cameraToWorld.Get(0, 3), cameraToWorld.Get(1, 3), cameraToWorld.Get(2, 3));
    const Vector3f zAxis(cameraToWorld.Get(0, 2), cameraToWorld.Get(1, 2), cameraToWorld.Get(2, 2));
    const Vector3f v = q - position;
    const float g = -Dot(zAxis, v);
    if (!(std::fabs(g) >= 0.000001f))
        return false;
    // A last row of 0, 0, 0, 1 means no perspective divide, so rays are parallel and q slides
    // along the z axis: at distance 5 with 2 wanted, it moves 3 back towards the camera. Otherwise
    // rays meet at the camera, and v is scaled: at distance 10 with 2 wanted, by 0.2.
    const bool orthographic = rows[3][0] == 0.0f && rows[3][1] == 0.0f && rows[3][2] == 0.0f && rows[3][3] == 1.0f;
    if (orthographic)
        out = q + zAxis * (g - s.z);
    else
        out = position + v * (s.z / g);
    return true;
}
