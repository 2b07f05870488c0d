#pragma once
// ImageFilters: a camera's chain of image filters and the blit they draw with. Behaviours on the
// camera's game object add a filter record (a callback that reads a source render texture and
// writes a destination); records marked after-opaque run once the opaque queues are drawn, the
// others at the end of the camera. While filters are active the camera renders into a temporary
// render texture of the pool (the first temporary, with depth); the chain ping-pongs between
// temporaries and its last filter writes straight into the camera's target. The blit draws a
// texture over the whole target with a material's passes; the copy blit uses the built-in
// "Hidden/BlitCopy" shader. Main thread only.
#include <vector>

class Behaviour;
class RenderTexture;
class Texture;
namespace Mirel
{
class Material;
}

// Called with the filter's owner, the texture to read and the texture to write (null: the screen).
typedef void (*ImageFilterCallback)(Behaviour* behaviour, RenderTexture* source, RenderTexture* destination);

struct ImageFilter
{
    Behaviour* behaviour = nullptr;
    ImageFilterCallback callback = nullptr;
    bool outputsLDR = false;   // the filter writes a low-dynamic-range result
    bool afterOpaque = false;  // the filter runs after the opaque geometry
};

class ImageFilters
{
public:
    ImageFilters() = default;
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;

    // Into the after-opaque or the final list, after the last record whose behaviour's component
    // index is not greater (ties keep insertion order; a behaviour without a game object has -1).
    void AddImageFilter(const ImageFilter& filter);
    // Every record with both, from both lists.
    void RemoveImageFilter(Behaviour* behaviour, ImageFilterCallback callback);
    bool HasFilters() const { return !m_AfterOpaque.empty() || !m_Final.empty(); }
    const std::vector<ImageFilter>& GetAfterOpaqueFilters() const { return m_AfterOpaque; }
    const std::vector<ImageFilter>& GetFinalFilters() const { return m_Final; }

    // Before the camera renders: takes the first temporary (colour and depth) and the second
    // (colour only) from the pool. Nothing without filters and effects; without non-power-of-two
    // render textures an error is logged once per process and nothing is taken.
    void Prepare(bool hasImageEffects, bool hdr);
    // Runs the after-opaque or the final list from the camera's temporary into finalTarget (null:
    // the screen). toBackBuffer: the frame was drawn into the back buffer and grabbed.
    void DoRender(RenderTexture* finalTarget, bool hasImageEffects, bool afterOpaque, bool toBackBuffer, bool hdr);

    RenderTexture* GetFirstTemporary() const { return m_FirstTemporary; }
    RenderTexture* GetSecondTemporary() const { return m_SecondTemporary; }
    // Where the camera's image lives now (null: the screen).
    RenderTexture* GetCurrentTarget() const { return m_CurrentTarget; }
    // The texture the final list reads.
    RenderTexture* GetFinalPassSource(bool hasImageEffects, bool toBackBuffer) const;

    // Binding a render target: inside a filter, the chain's destination of the source's size gets
    // its colour surface bound with the source's depth surface; anything else is made active as
    // usual. The texture's sRGB write setting is applied either way.
    static void SetRenderTarget(RenderTexture* texture, int face);
    // Draws source over the whole destination with the material: pass -1 every pass in order,
    // else that pass; any other number logs "Invalid pass number for Graphics.Blit" and draws
    // nothing. The source becomes the material's "_MainTex" when it has one; a source whose
    // texel-size Y is negative is drawn flipped. bindDestination: make destination the target.
    static void Blit(Texture* source, RenderTexture* destination, Mirel::Material* material, int pass, bool bindDestination);
    // Blit with every pass of the copy material and the destination bound.
    static void Blit(Texture* source, RenderTexture* destination);
    // The copy material, made on first use from the shader "Hidden/BlitCopy" (null without it).
    static Mirel::Material* GetBlitCopyMaterial();

    // The running chain: its source and destination, and whether a filter callback is running.
    static RenderTexture* GetChainSource();
    static RenderTexture* GetChainDestination();
    static bool IsInsideFilter();

private:
    // Back to the pool unless it is one of the two temporaries, the final target or null.
    void ReleaseUnlessKept(RenderTexture* texture, RenderTexture* finalTarget);
    // Clears whichever temporary slot holds the texture.
    void ForgetTemporary(RenderTexture* texture);
    // A screen-sized temporary of the pool (depth format 2 or none).
    static RenderTexture* TakeTemporary(bool depth, bool hdr);

    std::vector<ImageFilter> m_AfterOpaque;
    std::vector<ImageFilter> m_Final;
    RenderTexture* m_FirstTemporary = nullptr;
    RenderTexture* m_SecondTemporary = nullptr;
    RenderTexture* m_CurrentTarget = nullptr;
};
