#pragma once
// Screen rectangles, pixel matrices and the projection of points through a camera's matrices:
// small operations shared by cameras, render textures, image filters, shadows and the GUI.
// Rectangles are in pixels with the origin at the bottom left; matrices are column major.
// Main thread only (they read and set the current device's state).
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

class GfxDevice;

// A device viewport or scissor rectangle in whole pixels.
struct RectInt
{
    int x, y, width, height;
    bool operator==(const RectInt& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

// The device's world, view and projection matrices, in that order.
struct DeviceMatrices
{
    Matrix4x4f world, view, projection;
};

// x and y rounded to nearest (halves up, also below zero); width and height + 0.5, truncated.
RectInt RectfToRectInt(const Rectf& rect);
// Turns a bottom-left-origin rectangle into the device's origin: nothing changes on a device with
// a bottom-left origin that does not invert its projection, or while a render texture is active;
// otherwise the rectangle is mirrored within the screen's height (clipped to the screen).
void FlipScreenRect(const GfxDevice& device, RectInt& rect);
// Rounds, flips and sets the device viewport.
void SetViewportRect(const Rectf& rect);
// The render manager's window rectangle as viewport, with a pixel matrix over it and an identity
// view matrix.
void SetFullWindowViewport();
// The orthographic box over rect (near -1, far 100), without any offset.
void CalcPixelMatrix(const Rectf& rect, Matrix4x4f& matrix);
// The pixel matrix with the device's half-texel offset, set as projection; with setView also an
// identity view matrix.
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setView, bool flip);
// The unit square (0..1) from zNear to zFar as projection (shifted half a pixel when the device
// needs it and skipOffset is clear), with an identity view matrix.
void LoadFullScreenOrthoMatrix(float zNear = -1.0f, float zFar = 100.0f, bool skipOffset = false);
// The half-texel offset of devices that sample at texel corners; nothing on the others.
void ApplyHalfTexelOffset(bool flip, Matrix4x4f& matrix);
void SaveDeviceMatrices(DeviceMatrices& matrices);
// View, world and projection set back, then the camera clip planes recomputed.
void RestoreDeviceMatrices(const DeviceMatrices& matrices);
// The six planes (left, right, bottom, top, near, far) of view x projection become the built-in
// vectors "mirel_CameraWorldClipPlanes0" to "mirel_CameraWorldClipPlanes5".
void SetupCameraWorldClipPlanes();
// The planes a x + b y + c z + d = 0 (normals inward, normalized) of a world-to-clip matrix.
void ExtractProjectionPlanes(const Matrix4x4f& worldToClip, float planes[6][4]);

// The screen point of a world point: x and y in the pixel rectangle, z the distance in front of
// the camera. False (and zero) for a point on the camera plane.
bool CameraProject(const Vector3f& point, const Matrix4x4f& worldToClip, const Matrix4x4f& cameraToWorld, const RectInt& viewport,
                   Vector3f& out);
// The world point of a screen point (x, y, distance in front of the camera). False (and zero)
// when the matrices make it degenerate.
bool CameraUnproject(const Vector3f& screenPoint, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld, const RectInt& viewport,
                     Vector3f& out);
