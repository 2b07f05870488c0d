/*
 * Answers a shader's grab request by copying the screen into a pooled render texture and
 * publishing it as a global texture property. Grab picks or takes the texture, copies when the
 * request needs fresh pixels, and then sets the property and its texture matrix. The two static
 * holders carry textures from one Grab to the next, until Release hands them back or Reset forgets
 * them without touching the pool. The three functions are reached through the handler table that
 * GetCameraGrabPassHandler returns.
 */
#include "Runtime/Camera/RenderLoops/GrabPasses.h"

#include "External/quelvar/Library/GrabPasses.h"
#include "External/quelvar/State/PropertySheet.h"
#include "External/quelvar/State/TexEnv.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ScreenRect.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"

#include <utility>
#include <vector>

namespace
{
// Taken from the pool by the grabs since the last release; pointers into the pool, which keeps
// taken textures alive until they are released or the pool is cleaned up (then ResetGrabTextures).
RenderTexture* s_DefaultGrab = nullptr;
std::vector<std::pair<int, RenderTexture*>> s_NamedGrabs; // (property ID, texture), one per name

RenderTexture* FindNamedGrab(int name)
{
    for (const auto& entry : s_NamedGrabs)
        if (entry.first == name)
            return entry.second;
    return nullptr;
}

// The texture matrix that turns a vertex's eye position, through the camera's projection, into
// screen texture coordinates: x and z halved, y halved (flipped where the device's projection is
// not in GL orientation), all moved by a half.
Matrix4x4f GrabTextureMatrix(Camera& camera)
{
    const GfxDevice& device = GetGfxDevice();
    const bool glOrientation = device.UsesOpenGLTextureCoords() || device.GetInvertProjection();
    Matrix4x4f matrix = Matrix4x4f::identity;
    // The 0.5 offsets sit in the column that multiplies w, so the result still needs the divide by
    // w. Clip x of -w becomes 0 and x of w becomes w, that is 0 to 1 after the divide; with the
    // flipped y scale, y of w becomes 0 instead.
    matrix.Get(0, 0) = 0.5f;
    matrix.Get(1, 1) = glOrientation ? 0.5f : -0.5f;
    matrix.Get(2, 2) = 0.5f;
    matrix.Get(0, 3) = 0.5f;
    matrix.Get(1, 3) = 0.5f;
    matrix.Get(2, 3) = 0.5f;
    return matrix.MultiplyInPlace(camera.GetProjectionMatrix());
}

void Grab(int name)
{
    Camera* camera = GetRenderManager().GetCurrentCamera();
    RenderBufferManager* pool = GetRenderBufferManager();
    if (camera == nullptr || pool == nullptr || !IsGfxDevicePresent())
        return;
    int width, height;
    if (const RenderTexture* active = RenderTexture::GetActive())
    {
        width = active->GetWidth();
        height = active->GetHeight();
    }
    else
    {
        // No active render texture means the size comes from the viewport, rounded to the nearest
        // pixel: a width of 639.6 gives 640.
        const Rectf viewport = camera->GetScreenViewportRect();
        width = static_cast<int>(viewport.width + 0.5f);
        height = static_cast<int>(viewport.height + 0.5f);
    }
    const int format = camera->GetUsesHDRThisFrame() ? kRTFormatDefaultHDR : kRTFormatDefault;
    auto take = [&]() { return pool->GetTempBuffer(width, height, RenderTexture::kDepthFormat24, format, 0, RenderBufferManager::kColorSpaceDefault); };

    RenderTexture* texture = nullptr;
    bool copy = false;
    if (name == -1)
    {
        // The old default grab goes back before the new one is taken, so the two are not held at
        // once.
        if (s_DefaultGrab != nullptr)
            pool->ReleaseTempBuffer(s_DefaultGrab);
        s_DefaultGrab = texture = take();
        copy = true;
    }
    else if ((texture = FindNamedGrab(name)) == nullptr)
    {
        texture = take();
        // A failed take is not recorded, so the next grab of this name tries again.
        if (texture != nullptr)
            s_NamedGrabs.emplace_back(name, texture);
        copy = true;
    }
    if (texture == nullptr)
        return;
    if (copy)
    {
        const RectInt rect = RectfToRectInt(camera->GetRenderRectangle());
        texture->GrabPixels(rect.x, rect.y, rect.width, rect.height);
        Texture::SetTexelSizeYFlipped(*texture, false);
    }

    // Runs for a reused named grab too: its pixels stay as first copied, but the property and the
    // matrix are set again for the current camera.
    texture->SetFilterMode(kTexFilterBilinear);
    static const int kGrabTexture = Quelvar::PropertyName::Init("_GrabTexture");
    const int property = name == -1 ? kGrabTexture : name;
    SetGlobalTextureProperty(texture, property);
    if (Quelvar::TexEnv* environment = Quelvar::GetGlobalProperties().FindTexEnv(property))
    {
        const Matrix4x4f matrix = GrabTextureMatrix(*camera);
        environment->SetMatrix(matrix.GetPtr());
        environment->SetTexGenMode(3);
    }
}

void Release()
{
    RenderBufferManager* pool = GetRenderBufferManager();
    if (pool != nullptr)
    {
        if (s_DefaultGrab != nullptr)
            pool->ReleaseTempBuffer(s_DefaultGrab);
        for (const auto& entry : s_NamedGrabs)
            pool->ReleaseTempBuffer(entry.second);
    }
    // Dropped even when there is no pool, so that no later Grab reuses an old pointer.
    s_DefaultGrab = nullptr;
    s_NamedGrabs.clear();
}

void Reset()
{
    s_DefaultGrab = nullptr;
    s_NamedGrabs.clear();
}

const Quelvar::GrabPassHandler kHandler = { &Grab, &Release, &Reset };
} // namespace

const Quelvar::GrabPassHandler& GetCameraGrabPassHandler()
{
    return kHandler;
}
