#pragma once
// Grab passes: the screen copied into a temporary render texture that the passes after them
// sample. The copy needs the current camera and the temporary render-texture pool, which lie above
// the shader runtime: the scene rendering installs its handler (SetGrabPassHandler) when the
// engine classes register. Without a handler a grab pass copies nothing. Main thread only.
namespace Quelvar
{
    struct GrabPassHandler
    {
        // The grab of one pass; textureName is the property ID of the texture that receives it
        // (-1: the default "_GrabTexture").
        void (*grab)(int textureName);
        // Every texture taken since the last release goes back to the pool.
        void (*release)();
        // The textures are forgotten without being returned (the pool has destroyed them).
        void (*reset)();
    };

    // handler must outlive its use; null removes it.
    void SetGrabPassHandler(const GrabPassHandler* handler);
    // Called by a grab pass's ApplyPass.
    void ApplyGrabPass(int textureName);
    // After a camera's rendering (the render loop's cleanup).
    void ReleaseGrabTextures();
    // When the engine unloads its scene objects and destroys the pooled textures.
    void ResetGrabTextures();
}
