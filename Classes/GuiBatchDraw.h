#pragma once
// The game's batched GUI draws, called from its scripts through platform invoke under these exact
// names (registered by the start-up registration). The texture comes as its instance id; a null
// or unknown texture draws nothing and logs the missing texture, as the engine's other texture
// draws do. Main thread, inside an OnGUI call.
#include <cstdint>

extern "C" {
// `count` quads of seven floats (rect x, y, width, height; angle in degrees; pivot x, y), each
// rotated about its pivot, in one draw (DrawGUITexturesRotated); the GUI matrix is left as it is.
void _guiDrawTexturesRotated(int32_t textureID, const float* quads, int32_t count);
// `count` quads of eight floats (screen rect, then source rect in texture coordinates), each as
// Graphics.DrawTexture(screenRect, texture, sourceRect, 0, 0, 0, 0) draws it, in one draw.
void _guiDrawTextures(int32_t textureID, const float* quads, int32_t count);
}
