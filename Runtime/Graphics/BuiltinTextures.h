#pragma once
// The engine's built-in textures, made procedurally once at start-up (the render settings'
// post-initialisation) and handed to the graphics device by name: "white", "black" (also the
// lightmap names), "red", "gray"/"grey", the greyscale ramp, "bump", the random-rotation
// texture and the dither mask; further the halo falloff and light attenuation lookups and the
// default texture of each dimension (BuiltinTextureIDs.h). Every texture here has hide flags 13.
// Main thread only.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Properties/BuiltinTextureIDs.h"

#include <cstdint>

class Cubemap;
class Texture2D;
class Texture3D;

// Builds every built-in texture, at most once per process; needs the graphics device (without
// one it does nothing and a later call builds them).
void InitializeBuiltinTextures();
// Whether InitializeBuiltinTextures has built them.
bool AreBuiltinTexturesInitialized();

// The built-in textures by use; null (0) before InitializeBuiltinTextures.
Texture2D* GetWhiteTexture();
TextureID GetBlackTexture();
Texture2D* GetHaloFalloffTexture();
Texture2D* GetAttenuationTexture();
// The volume holding "_DitherMaskLOD"; null without volume-texture support.
Texture3D* GetDitherMaskTexture();
Texture2D* GetRandomRotationTexture();
Texture2D* GetGrayscaleRampTexture();

// The light attenuation curve over x = squared distance / squared range: 1 / (1 + 25x) up to
// x = 0.64, fading linearly to 0 at x = 1, 0 beyond.
float LightAttenuateNormalized(float x);

// Procedural textures: created with a new instance ID, reset, hide flags 13 (2D ones also
// anisotropy 0), initialised, filled pixel by pixel and uploaded (2D: mip maps rebuilt when
// asked for; the cube map without, then clamped). Null when the texture cannot be made.
// 2D fill: the pixel's address (4 or 1 bytes; 2 bytes for the 16-bit form) and x, y, width,
// height. Volume fill: the address and x, y, z, width, height, depth. Cube fill: the address and
// the face direction x, y, z.
typedef void (*Fill2D)(uint8_t* pixel, int x, int y, int width, int height);
typedef void (*Fill2D16)(uint16_t* pixel, int x, int y, int width, int height);
typedef void (*Fill3D)(uint8_t* pixel, int x, int y, int z, int width, int height, int depth);
typedef void (*FillCube)(uint8_t* pixel, float x, float y, float z);
Texture2D* CreateProceduralTexture2D(int width, int height, int format, Fill2D fill, bool mipMaps);
Texture2D* CreateProceduralTexture2D16(int width, int height, int format, Fill2D16 fill, bool mipMaps);
Texture3D* CreateProceduralTexture3D(int width, int height, int depth, int format, Fill3D fill);
Cubemap* CreateProceduralCubemap(int size, int format, FillCube fill);
