#pragma once
// RenderBufferManager: the pool of temporary render textures that image filters, shadow maps,
// grab passes and scripts take for a frame or two. A returned texture is handed out again to a
// later request with exactly the same parameters; one nobody asked for during 16 frames is
// destroyed. One pool per process (InitializeRenderBufferManager at start-up). Main thread only.
#include "Runtime/Allocator/STLAllocator.h"

#include <cstdint>
#include <list>
#include <set>

class RenderTexture;

class RenderBufferManager
{
public:
    // Request flags of GetTempBuffer.
    enum { kFlagCube = 1 << 0, kFlagDiscardContents = 1 << 1, kFlagDepthSurfaceOption = 1 << 2 };
    // Colour-space requests: default (sRGB when the player renders in linear space), linear, sRGB.
    enum { kColorSpaceDefault = 0, kColorSpaceLinear = 1, kColorSpaceSRGB = 2 };

    RenderBufferManager() = default;
    // Destroys every pooled texture.
    ~RenderBufferManager();
    RenderBufferManager(const RenderBufferManager&) = delete;
    RenderBufferManager& operator=(const RenderBufferManager&) = delete;

    // A texture of these parameters, from the free list or new (surfaces made on first use).
    // Sizes of exactly -1 take the current camera's pixel viewport; null when the request cannot
    // be met (no camera for a -1 size, a cube that is not square and a power of two).
    RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int format, uint32_t flags, int colorSpace);
    // Back to the free list; a texture the pool did not hand out is logged and left alone.
    void ReleaseTempBuffer(RenderTexture* texture);
    // Once per frame: destroys free textures released more than 15 frames ago.
    void GarbageCollect();
    // Destroys every pooled texture, taken or free (level loading).
    void Cleanup();

    int GetCreatedCount() const { return m_CreatedCount; }
    int GetCurrentFrame() const { return m_CurrentFrame; }
    size_t GetFreeCount() const { return m_Free.size(); }
    size_t GetTakenCount() const { return m_Taken.size(); }

private:
    struct FreeEntry
    {
        int instanceID;
        int frame;
    };
    // Oldest release first.
    std::list<FreeEntry, STLAllocator<FreeEntry, kMemPoolAlloc>> m_Free;
    std::set<int, std::less<int>, STLAllocator<int, kMemPoolAlloc>> m_Taken;
    int m_CreatedCount = 0;
    int m_CurrentFrame = 0;
};

void InitializeRenderBufferManager();
void CleanupRenderBufferManager();
// The pool, or null before InitializeRenderBufferManager and after CleanupRenderBufferManager.
RenderBufferManager* GetRenderBufferManager();
