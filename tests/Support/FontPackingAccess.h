#pragma once
// Sets a font's packing size directly, so tests and benchmarks can start from a texture of their
// choosing; the font names this struct its friend.
#include "Runtime/Filters/Misc/Font.h"

struct FontPackingAccess
{
    static void SetPackingSize(Font& font, unsigned width, unsigned height, unsigned cellSize)
    {
        font.m_TexWidth = width;
        font.m_TexHeight = height;
        font.m_CellSize = cellSize;
    }
};
