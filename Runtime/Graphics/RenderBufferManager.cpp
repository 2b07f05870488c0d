/*
 * Pools temporary render textures: a request reuses a free texture whose parameters match exactly,
 * or else makes a new one. The pool stores instance IDs instead of pointers and looks them up at
 * the moment of use, so a texture destroyed elsewhere is simply passed over. GetTempBuffer moves
 * an ID from the free list to the taken set, and ReleaseTempBuffer moves it back with the current
 * frame number. GarbageCollect advances that number and destroys textures left free too long.
 */
#include "Runtime/Graphics/RenderBufferManager.h"

#include "Runtime/BaseClasses/ProcessHooks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenTargetQueries.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <cmath>

namespace
{
RenderBufferManager* s_RenderBufferManager = nullptr;

// Hide flags of the pool's textures: not saved, not shown.
const int kTempBufferHideFlagsValue = 4;

// Clearing the lowest set bit leaves 0 only for a power of two: 64 & 63 is 0, but 96 & 95 is 64.
bool IsPowerOfTwoCubeSide(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// Null when the ID no longer names an object, or names one that is not a RenderTexture.
RenderTexture* FindPooledTexture(int instanceID)
{
    Object* object = InstanceIDToObject(instanceID);
    return object != nullptr && object->IsDerivedFrom(ClassID(RenderTexture)) ? static_cast<RenderTexture*>(object) : nullptr;
}

void DestroyPooledTexture(int instanceID)
{
    if (RenderTexture* texture = FindPooledTexture(instanceID))
        DeleteObjectWithLabel(texture);
}
}

RenderBufferManager::~RenderBufferManager()
{
    Cleanup();
}

RenderTexture* RenderBufferManager::GetTempBuffer(int width, int height, int depthFormat, int format, uint32_t flags, int colorSpace)
{
    GfxDevice& device = GetGfxDevice();
    // Default formats are resolved before the search, because the match below compares the
    // concrete format.
    if (format == kRTFormatDefault)
        format = device.GetDefaultRTFormat();
    if (format == kRTFormatDefaultHDR)
        format = device.GetDefaultHDRRTFormat();
    const int dimension = (flags & kFlagCube) ? kTexDimCUBE : kTexDim2D;
    // The default HDR format never counts as sRGB, which agrees with what RenderTexture::SetSRGB
    // stores for it.
    const bool srgb = (colorSpace == kColorSpaceSRGB || (colorSpace == kColorSpaceDefault && GetActiveColorSpace() == 1))
        && format != device.GetDefaultHDRRTFormat();
    const bool depthSurfaceOption = (flags & kFlagDepthSurfaceOption) != 0;

    if (width < 1 || height < 1)
    {
        if (dimension == kTexDimCUBE)
            return nullptr;
        const ScreenTargetQueries* queries = GetScreenTargetQueries();
        Rectf viewport;
        if (queries == nullptr || !queries->currentCameraViewport(viewport))
            return nullptr;
        // Rounded to the nearest pixel: a viewport 1279.6 wide gives 1280.
        if (width == -1)
            width = static_cast<int>(std::lround(viewport.width));
        if (height == -1)
            height = static_cast<int>(std::lround(viewport.height));
    }
    if (dimension == kTexDimCUBE && (!IsPowerOfTwoCubeSide(width) || width != height))
        return nullptr;

    // Releases are appended, so the first match is the texture that has been free longest.
    for (auto it = m_Free.begin(); it != m_Free.end(); ++it)
    {
        RenderTexture* texture = FindPooledTexture(it->instanceID);
        if (texture == nullptr || texture->GetDepthFormat() != depthFormat || texture->GetColorFormat() != format
            || texture->GetDimension() != dimension || texture->GetSRGB() != srgb || texture->GetDepthSurfaceOption() != depthSurfaceOption
            || texture->GetWidth() != width || texture->GetHeight() != height)
            continue;
        m_Free.erase(it);
        m_Taken.insert(texture->GetInstanceID());
        // The previous user may have changed filtering or wrapping, so the sampler state starts
        // afresh.
        GLTextureSettings& settings = texture->GetSettings();
        settings.Reset();
        settings.m_WrapMode = kTexWrapClamp;
        texture->ApplySettings();
        // Discarding is not part of the match, so a reused texture takes the flag from this
        // request.
        texture->SetDiscardContentsFlag((flags & kFlagDiscardContents) != 0);
        if (texture->GetDiscardContentsFlag())
            texture->DiscardContents();
        return texture;
    }

    // Counted before creation, so names start at "TempBuffer 1" and a failed creation still uses
    // up a number.
    ++m_CreatedCount;
    Object* object = CreateObjectOfClass(ClassID(RenderTexture), 0, kMemTexture, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    RenderTexture* texture = static_cast<RenderTexture*>(object);
    texture->Reset();
    texture->SetHideFlags(kTempBufferHideFlagsValue);
    texture->SetName(FormatString("TempBuffer %d", m_CreatedCount).c_str());
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(format);
    texture->SetDepthFormat(depthFormat);
    texture->SetDimension(dimension);
    texture->SetSRGB(srgb);
    texture->SetDepthSurfaceOption(depthSurfaceOption);
    // Clamps the sizes and lists the texture, but makes no surfaces; RenderTexture::SetActive does
    // that on first use.
    texture->AfterLoad(kAfterLoadFromCode);
    m_Taken.insert(texture->GetInstanceID());
    return texture;
}

void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    const int instanceID = texture->GetInstanceID();
    // A second release of the same texture also ends here, so an ID cannot enter the free list
    // twice.
    if (m_Taken.erase(instanceID) == 0)
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer", instanceID);
        return;
    }
    m_Free.push_back(FreeEntry { instanceID, m_CurrentFrame });
}

void RenderBufferManager::GarbageCollect()
{
    ++m_CurrentFrame;
    for (auto it = m_Free.begin(); it != m_Free.end();)
    {
        // A texture released in frame 10 survives frame 25 (difference 15) and goes in frame 26.
        // Entries stamped ahead of the counter go too.
        if (m_CurrentFrame - it->frame > 15 || it->frame > m_CurrentFrame)
        {
            const int instanceID = it->instanceID;
            it = m_Free.erase(it);
            DestroyPooledTexture(instanceID);
        }
        else
            ++it;
    }
}

void RenderBufferManager::Cleanup()
{
    // Emptied first: destroying a texture must not find it listed.
    auto free = std::move(m_Free);
    auto taken = std::move(m_Taken);
    // A moved-from container is valid but not guaranteed empty.
    m_Free.clear();
    m_Taken.clear();
    for (const FreeEntry& entry : free)
        DestroyPooledTexture(entry.instanceID);
    // Taken textures are destroyed as well, so pointers that callers still hold must not be used
    // after this.
    for (int instanceID : taken)
        DestroyPooledTexture(instanceID);
}

void InitializeRenderBufferManager()
{
    if (s_RenderBufferManager == nullptr)
        s_RenderBufferManager = new RenderBufferManager();
}

void CleanupRenderBufferManager()
{
    // The destructor runs Cleanup; the null lets a later initialization build a new pool.
    delete s_RenderBufferManager;
    s_RenderBufferManager = nullptr;
}

RenderBufferManager* GetRenderBufferManager()
{
    return s_RenderBufferManager;
}
