#pragma once
// The default texture per dimension that texture environments bind when they have no texture.
// Filled once by the built-in textures at start-up; 0 (no texture) until then and for a
// dimension whose default the device cannot hold. Main thread only.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// Dimension codes of the shader language: 2 two-dimensional, 3 volume, 4 cube, 5 any (the
// two-dimensional default). Any other code answers 0.
TextureID GetDefaultTextureID(int dimension);
void SetDefaultTextureID(int dimension, TextureID texture);
