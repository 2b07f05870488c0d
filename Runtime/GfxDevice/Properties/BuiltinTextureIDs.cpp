#include "Runtime/GfxDevice/Properties/BuiltinTextureIDs.h"

namespace
{
    // Indexed by dimension code 0..5.
    TextureID s_DefaultTextureIDs[6] = {};
    // The shader language's code for "any" (the device's enumeration numbers it 1).
    const int kDimensionCodeAny = 5;
}

TextureID GetDefaultTextureID(int dimension)
{
    if (dimension == kDimensionCodeAny)
        dimension = kTexDim2D;
    return dimension >= kTexDim2D && dimension <= kTexDimCUBE ? s_DefaultTextureIDs[dimension] : 0;
}

void SetDefaultTextureID(int dimension, TextureID texture)
{
    if (dimension >= kTexDim2D && dimension <= kTexDimCUBE)
        s_DefaultTextureIDs[dimension] = texture;
}
