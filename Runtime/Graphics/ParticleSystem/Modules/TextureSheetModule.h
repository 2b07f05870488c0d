#pragma once
// TextureSheetModule: which tile of a texture sheet each particle shows, as a frame value in
// [0, 1) that the renderer turns into a tile. The whole sheet plays in reading order, or one row
// (a fixed one, or a random one per particle) plays across.
#include "Runtime/Graphics/ParticleSystem/ParticleCurve.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModule.h"

#include <cstddef>
#include <cstdint>

struct ParticleBuffer;

struct TextureSheetModule : ParticleSystemModule
{
    enum : int32_t { kWholeSheet = 0, kSingleRow = 1 };

    ParticleCurve frameOverTime;    // frame position over the normalized age; 0 to 1 by default
    int32_t tilesX = 1;             // columns; below 1 counts as 1
    int32_t tilesY = 1;             // rows; below 1 counts as 1
    int32_t animationType = kWholeSheet;   // other values leave the frame values untouched
    int32_t rowIndex = 0;           // the row played without randomRow, held to the sheet
    float cycles = 1.0f;            // runs of the animation over a particle's life
    uint8_t randomRow = 0;          // each particle plays a row of its own

    // The frame curve rises from 0 at birth to 1 at death.
    TextureSheetModule();

    // frames[i] for first..end-1, each in [0, 1); a non-finite frame position gives 0.
    static void Apply(TextureSheetModule& module, const ParticleBuffer& particles, float* frames, size_t first, size_t end);
    // The tile counts across and down the renderer uses (each at least 1).
    static void GetTiles(const TextureSheetModule& module, int32_t& tilesX, int32_t& tilesY);
};
