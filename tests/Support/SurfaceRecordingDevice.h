/*
 * Both create calls log their name and go through Make, which keeps the new record in m_Surfaces
 * and hands back a plain pointer to it as the handle. SetRenderTargets stores such handles and the
 * two GetActive calls return them. Destroying a surface clears only the caller's handle, so a test
 * can still inspect the record through LastColor or LastDepth. Viewports and grabs are kept apart
 * from the list of call names.
 */
#pragma once
// A null device that hands out render surfaces (records without GL) and records the surface
// calls: creation arguments, destruction, targets, discards, viewports and the inverted
// projection. For tests of render textures and of what sets them active.
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"

#include <memory>
#include <string>
#include <vector>

class SurfaceRecordingDevice : public GfxDeviceNull
{
public:
    struct Surface : RenderSurfaceBase
    {
        bool color = false;
        TextureID texture = 0;
        // For a colour surface depthOrFormat holds the render texture format, for a depth surface
        // the depth format; color tells which.
        int width = 0, height = 0, depthOrFormat = 0;
        uint32_t flags = 0;
    };

    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int, TextureDimension, RenderTextureFormat format,
                                                 uint32_t flags) override
    {
        calls.push_back("CreateRenderColorSurface");
        return Make(true, textureID, width, height, format, flags);
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int depthFormat, uint32_t flags) override
    {
        calls.push_back("CreateRenderDepthSurface");
        return Make(false, textureID, width, height, depthFormat, flags);
    }
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override
    {
        if (rs != nullptr)
            calls.push_back("DestroyRenderSurface");
        // The record itself stays in m_Surfaces until the device is destroyed; a null handle is
        // accepted and leaves no entry in calls.
        rs = nullptr;
    }
    void SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int, uint32_t) override
    {
        calls.push_back("SetRenderTargets");
        // Only the first colour target is remembered; a count of 0 or a null array makes the
        // active colour surface null.
        m_Color = count > 0 && colors != nullptr ? colors[0] : nullptr;
        m_Depth = depth;
    }
    RenderSurfaceHandle GetActiveRenderColorSurface() override { return m_Color; }
    RenderSurfaceHandle GetActiveRenderDepthSurface() override { return m_Depth; }
    void DiscardContents(RenderSurfaceHandle& rs) override
    {
        if (rs != nullptr)
            calls.push_back("DiscardContents");
    }
    void SetViewport(int x, int y, int width, int height) override
    {
        // Counted here and not added to calls, so CountOf("SetViewport") stays 0.
        ++viewportSets;
        GfxDeviceNull::SetViewport(x, y, width, height);
    }
    void SetInvertProjection(bool invert) override { m_Invert = invert; }
    bool GetInvertProjection() const override { return m_Invert; }
    void GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int x, int y, int width, int height) override
    {
        grabs.push_back({x, y, width, height});
    }

    // The last surface made of each kind.
    const Surface* LastColor() const { return Last(true); }
    const Surface* LastDepth() const { return Last(false); }
    size_t CountOf(const std::string& call) const
    {
        // The match is exact and each equal name adds 1: after two SetRenderTargets and one
        // DiscardContents, CountOf("SetRenderTargets") gives 2.
        size_t count = 0;
        for (const std::string& each : calls)
            count += each == call;
        return count;
    }

    std::vector<std::string> calls;
    std::vector<std::vector<int>> grabs;
    int viewportSets = 0;

private:
    RenderSurfaceHandle Make(bool color, TextureID texture, int width, int height, int depthOrFormat, uint32_t flags)
    {
        auto surface = std::make_unique<Surface>();
        surface->color = color;
        surface->texture = texture;
        surface->width = width;
        surface->height = height;
        surface->depthOrFormat = depthOrFormat;
        surface->flags = flags;
        m_Surfaces.push_back(std::move(surface));
        return m_Surfaces.back().get();
    }
    const Surface* Last(bool color) const
    {
        // Searches from the newest record back, destroyed surfaces included; null when none of
        // that kind was made.
        for (auto it = m_Surfaces.rbegin(); it != m_Surfaces.rend(); ++it)
            if ((*it)->color == color)
                return it->get();
        return nullptr;
    }

    // Held by pointer so that handles already given out stay valid when the vector grows.
    std::vector<std::unique_ptr<Surface>> m_Surfaces;
    RenderSurfaceHandle m_Color = nullptr;
    RenderSurfaceHandle m_Depth = nullptr;
    bool m_Invert = false;
};
