#pragma once
// Stand-in for a camera's image filters, under their own name: the after-opaque and final
// filter lists, their temporary buffers and the chain that runs them. No script can add a filter
// yet, so the lists stay empty, no buffer is ever made and running the chain does nothing. The
// image-filters issue replaces this file with Runtime/Camera/ImageFilters. Main thread only.

class RenderTexture;

class ImageFilters
{
public:
    // The lists hold any filter.
    bool HasFilters() const { return false; }
    // The camera's own target while filters are active (null: none).
    RenderTexture* GetFirstTemporary() const { return nullptr; }
    // Where the camera's image lives now (null: none).
    RenderTexture* GetCurrentTarget() const { return nullptr; }
    // Before the camera renders.
    void Prepare(bool hasImageEffects, bool hdr) { (void)hasImageEffects; (void)hdr; }
    // Runs the after-opaque or the final filters into finalTarget.
    void DoRender(RenderTexture* finalTarget, bool hasImageEffects, bool afterOpaque, bool toBackBuffer, bool hdr)
    {
        (void)finalTarget; (void)hasImageEffects; (void)afterOpaque; (void)toBackBuffer; (void)hdr;
    }
};
