#pragma once
// The software decoder of compressed textures, for GPUs without the format and for CPU reads of
// compressed pixels. It decodes PVRTC (2 and 4 bits per pixel, formats 30-33) to RGBA32 and, for
// the pixel reads and the device's fallback, single DXT1/DXT3/DXT5 blocks. Any thread; no state.
#include <cstdint>

// Decodes a whole PVRTC level of width x height pixels (CalculateImageSize bytes of source) into
// destination (width x height x 4 bytes red, green, blue, alpha, rows in storage order). Levels
// below two blocks a side read a 2x2 block grid. False, with nothing written, for any other
// format, a size that is not positive, or a block grid that is not a power of two a side or does
// not cover the level.
bool DecompressPVRTC(int format, int width, int height, const uint8_t* source, uint8_t* destination);

// The texture code's form: DecompressPVRTC (the destination sizes are not used).
bool DecompressNativeTextureFormat(int format, int width, int height, int mipLevel, const uint8_t* source, int destWidth, int destHeight,
                                   uint8_t* destination);

// One 4x4 block of DXT1 (8 bytes), DXT3 or DXT5 (16 bytes) to 16 texels of red, green, blue,
// alpha, row by row. False for any other format.
bool DecompressDXTBlock(int format, const uint8_t* block, uint8_t outRGBA[64]);

// What the graphics device's format fallback runs: one level of PVRTC or DXT data (width x
// height pixels) into destWidth x destHeight texels of 4 bytes (row stride destWidth; beyond the
// level the last row and column repeat). With reversedDxtOrder, DXT3 and DXT5 texels are written
// with their four bytes reversed (alpha, blue, green, red), the order a 2D upload swaps back after
// decoding them; without it (cube faces, which are not swapped) in plain RGBA order. False, with
// nothing written, for the other formats.
bool DecompressTextureLevelForDevice(int format, int width, int height, const uint8_t* source, int destWidth, int destHeight, uint8_t* destination,
                                     bool reversedDxtOrder = true);
