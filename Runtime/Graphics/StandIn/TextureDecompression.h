#pragma once
// Stand-in for the software texture decoder of the textures area, which the graphics device runs
// when the GPU lacks a compressed format. Decodes one level into 32-bit RGBA pixels (bytes R, G,
// B, A; the level's first row first): PVRTC 2 and 4 bits per pixel (formats 30 to 33) and, in
// the same call, DXT1, DXT3 and DXT5 (10 to 12), whose DXT3 and DXT5 texels come out with their
// four bytes reversed (A, B, G, R: the order the device swaps back). For other formats it writes
// nothing. Plain
// per-pixel code, kept small: the 2-bit PVRTC mode that interpolates its modulation averages the
// four neighbours. The textures area replaces this file.
#include <cstddef>
#include <cstdint>

// Decodes `source` (one level of width x height pixels, CalculateImageSize bytes) and writes the
// top-left destWidth x destHeight pixels of the decoded data (which covers whole blocks, at
// least 8x8 pixels for PVRTC; pixels beyond it repeat its last row and column) into `destination` (destWidth * destHeight * 4 bytes). Answers whether
// anything was written.
bool DecompressPVRTC(int format, int width, int height, const uint8_t* source, int destWidth, int destHeight, uint8_t* destination);
