#pragma once
// A renderer's property-override block: values the graphics device applies to the next draw
// only (GfxDevice::SetMaterialProperties copies it into the device's per-draw block). Entries
// name a property ID, a type and a run of floats in the value array.
#include <vector>

struct MaterialPropertyBlock
{
    struct Property
    {
        int nameIndex;  // property ID
        int type;       // 1 vector, 4 matrix
        int count;      // floats
        int firstValue; // index into values
    };
    std::vector<Property> properties;
    std::vector<float> values;
};
