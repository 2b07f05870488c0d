#include "Runtime/Misc/Player/CaptureScreenshot.h"

#include "Platform/Foundation/ApplicationFolders.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Images/Image.h"
#include "Runtime/Graphics/ImageCodecs.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
    const int kMaxSuperSize = 16;

    // What the writer gets: owned by the writer thread from the moment it starts.
    struct ScreenshotJob
    {
        std::string path;
        Image image;   // RGBA32 when handed over
    };

    // Main thread only. Null when no screenshot is pending.
    std::unique_ptr<std::string> s_PendingPath;
    int s_SuperSize = 0;

    // Paths whose write failed, for the command line's report. Written by the writer thread.
    Mutex s_FailedPathsMutex;
    std::vector<std::string> s_FailedPaths;

    void RecordFailedScreenshot(const std::string& path)
    {
        std::lock_guard<Mutex> lock(s_FailedPathsMutex);
        s_FailedPaths.push_back(path);
    }

    // At most one writer at a time; joined before the next one starts and at teardown. Its
    // destructor at process exit joins a writer still running.
    Thread s_ScreenshotWriterThread;

    // An empty image becomes width x height RGBA32 (contents undefined); false when it cannot.
    bool AllocateImage(Image& image, int width, int height)
    {
        image.Reformat(width, height, kTexFormatRGBA32, kImageBlitCopy);
        return image.GetImageData() != nullptr;
    }

    int WriteScreenshotFile(void* userData)
    {
        std::unique_ptr<ScreenshotJob> job(static_cast<ScreenshotJob*>(userData));
        Image& image = job->image;
        image.Reformat(image.GetWidth(), image.GetHeight(), kTexFormatRGB24, kImageBlitCopy);
        const bool stored = image.GetImageData() != nullptr && EncodeImageToPNGFile(image, job->path);
        if (!stored)
        {
            ErrorString("Failed to store screen shot");
            RecordFailedScreenshot(job->path);
        }
        return 0;
    }

    struct SavedCamera
    {
        int id;
        Rectf normalizedViewport;
    };

    struct SavedTextureBias
    {
        int32_t instanceID;
        float mipMapBias;
    };

    // Sharper textures for the sub-pixel renderings: every live texture's bias is saved, and
    // lowered by 1 + log2(superSize) where the texture has mip maps.
    void LowerTextureBiases(int superSize, dynamic_array<SavedTextureBias>& saved)
    {
        dynamic_array<Object*> textures(kMemDynamicArray);
        Object::FindAllDerivedObjects(ClassID(Texture), &textures, false);
        const float lowering = 1.0f + std::log2(static_cast<float>(superSize));
        for (Object* object : textures)
        {
            Texture& texture = *static_cast<Texture*>(object);
            const float bias = texture.GetMipMapBias();
            saved.push_back(SavedTextureBias{ texture.GetInstanceID(), bias });
            if (texture.HasMipMap())
                texture.GetSettings().m_MipBias = bias - lowering;
            texture.ApplySettings();
        }
    }

    void RestoreTextureBiases(const dynamic_array<SavedTextureBias>& saved)
    {
        for (const SavedTextureBias& texture : saved)
        {
            // Loaded again when the capture's renderings unloaded it.
            Texture* object = CastToTexture(InstanceIDToObject(texture.instanceID));
            if (object == nullptr)
                continue;
            object->GetSettings().m_MipBias = texture.mipMapBias;
            object->ApplySettings();
        }
    }

    // Renders the frame superSize x superSize times, each time with every camera's projection
    // moved by a different sub-pixel offset, and interleaves the tiles: tile (row r, column c)
    // pixel (x, y) becomes result pixel (x * B + c, y * B + r).
    void CaptureSuperSized(GfxDevice& device, int x, int y, int width, int height, int superSize, Image& result, Image& tile)
    {
        RenderManager& renderManager = GetRenderManager();
        std::vector<SavedCamera> cameras;
        for (int32_t id : renderManager.GetOnscreenCameras())
            if (Camera* camera = renderManager.FindCamera(id))
                cameras.push_back(SavedCamera { id, camera->GetNormalizedViewportRect() });

        int anisoMinimum = 0;
        int anisoMaximum = 0;
        TextureSettings::GetAnisoLimits(anisoMinimum, anisoMaximum);
        // The limits are raised before the textures' settings are re-applied: a texture takes
        // the limits only when its settings are applied, so raised afterwards they would reach
        // no texture of the capture.
        TextureSettings::SetAnisoLimits(16, 16);
        dynamic_array<SavedTextureBias> textures(kMemDynamicArray);
        LowerTextureBiases(superSize, textures);

        const float scale = static_cast<float>(superSize);
        for (int r = 0; r < superSize; ++r)
        {
            for (int c = 0; c < superSize; ++c)
            {
                for (const SavedCamera& saved : cameras)
                {
                    Camera* camera = renderManager.FindCamera(saved.id);
                    if (camera == nullptr)
                        continue;
                    camera->ResetProjectionMatrix();
                    const RectInt viewport = RectfToRectInt(camera->GetScreenViewportRect(true));
                    Matrix4x4f projection = camera->GetProjectionMatrix();
                    const float dx = (c / scale - 0.5f) / (viewport.width * 0.5f);
                    const float dy = (r / scale - 0.5f) / (viewport.height * 0.5f);
                    if (camera->GetOrthographic())
                    {
                        projection[12] -= dx;
                        projection[13] -= dy;
                    }
                    else
                    {
                        projection[8] += dx;
                        projection[9] += dy;
                    }
                    camera->SetProjectionMatrix(projection);
                }

                renderManager.RenderCameras();
                if (GUIEventManager* gui = GetGUIEventManagerPtr())
                    gui->Repaint();

                device.CaptureScreenshot(x, y, width, height, tile.GetImageData());
                for (int ty = 0; ty < height; ++ty)
                {
                    const uint8_t* from = tile.GetRowPtr(ty);
                    uint8_t* to = result.GetRowPtr(ty * superSize + r);
                    for (int tx = 0; tx < width; ++tx)
                        std::memcpy(to + static_cast<size_t>(tx * superSize + c) * 4, from + static_cast<size_t>(tx) * 4, 4);
                }
            }
        }

        TextureSettings::SetAnisoLimits(anisoMinimum, anisoMaximum);
        RestoreTextureBiases(textures);
        for (const SavedCamera& saved : cameras)
        {
            if (Camera* camera = renderManager.FindCamera(saved.id))
            {
                camera->SetNormalizedViewportRect(saved.normalizedViewport);
                camera->ResetProjectionMatrix();
            }
        }
    }
}

void QueueScreenshot(const std::string& fileName, int superSize)
{
    s_PendingPath = std::make_unique<std::string>(JoinPath(SystemInfo::GetDocumentsPath(), fileName));
    s_SuperSize = std::clamp(superSize, 0, kMaxSuperSize);
}

bool IsScreenshotPending()
{
    return s_PendingPath != nullptr;
}

std::string GetPendingScreenshotPath()
{
    return s_PendingPath != nullptr ? *s_PendingPath : std::string();
}

int GetPendingScreenshotSuperSize()
{
    return s_PendingPath != nullptr ? s_SuperSize : 0;
}

void CaptureScreenshotToFile()
{
    if (s_PendingPath == nullptr)
        return;
    // The request is dropped whatever happens below.
    const std::unique_ptr<std::string> path = std::move(s_PendingPath);

    GfxDevice& device = GetGfxDevice();
    const Rectf& window = GetRenderManager().GetWindowRect();
    const int x = static_cast<int>(window.x);
    const int y = static_cast<int>(window.y);
    const int width = static_cast<int>(window.width);
    const int height = static_cast<int>(window.height);

    std::unique_ptr<ScreenshotJob> job = std::make_unique<ScreenshotJob>();
    job->path = *path;
    bool captured = false;
    if (s_SuperSize < 2)
    {
        captured = AllocateImage(job->image, width, height)
            && device.CaptureScreenshot(x, y, width, height, job->image.GetImageData());
    }
    else
    {
        // Both sizes checked for overflow before anything is allocated or changed.
        const long long bigWidth = static_cast<long long>(width) * s_SuperSize;
        const long long bigHeight = static_cast<long long>(height) * s_SuperSize;
        Image tile;
        if (bigWidth <= INT32_MAX && bigHeight <= INT32_MAX
            && AllocateImage(job->image, static_cast<int>(bigWidth), static_cast<int>(bigHeight))
            && AllocateImage(tile, width, height))
        {
            CaptureSuperSized(device, x, y, width, height, s_SuperSize, job->image, tile);
            captured = true;
        }
    }

    if (!captured)
    {
        ErrorString("Failed to capture screen shot");
        RecordFailedScreenshot(*path);
        return;
    }

    s_ScreenshotWriterThread.WaitForExit(false);
    ScreenshotJob* handedOver = job.release();
    if (!s_ScreenshotWriterThread.Run(&WriteScreenshotFile, handedOver))
    {
        // The thread could not start (already logged): the job is still ours.
        delete handedOver;
        ErrorString("Failed to store screen shot");
        RecordFailedScreenshot(*path);
    }
}

void WaitForScreenshotWriter()
{
    s_ScreenshotWriterThread.WaitForExit(true);
}

bool DidScreenshotFail(const std::string& path)
{
    std::lock_guard<Mutex> lock(s_FailedPathsMutex);
    return std::find(s_FailedPaths.begin(), s_FailedPaths.end(), path) != s_FailedPaths.end();
}
