/*
 * Copies a renderer's property overrides into a material, limited to the properties that the
 * chosen subshader uses. The result tells whether the renderer has an override block, not whether
 * a value was written: it is false just when there is no block.
 */
#include "Runtime/GfxDevice/Renderers/BaseRenderer.h"

#include "External/quelvar/Library/IntShader.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>

bool BaseRenderer::ApplyPropertyOverrides(Mirel::Material& material, Shader& shader, int subShaderIndex) const
{
    if (m_PropertyOverrides == nullptr)
        return false;
    const Quelvar::IntShader* runtime = shader.GetShader();
    if (runtime == nullptr || subShaderIndex < 0 || subShaderIndex >= runtime->GetSubShaderCount())
        return true;
    const std::vector<int>& used = runtime->GetSubShader(subShaderIndex).usedProperties;
    if (used.empty())
        return true;
    const PropertyOverrideBlock& block = *m_PropertyOverrides;
    for (const PropertyOverrideBlock::Entry& entry : block.entries)
    {
        if (std::find(used.begin(), used.end(), entry.propertyID) == used.end())
            continue;
        // The number of floats the entry reads: 16 for a matrix, 4 for a colour, 1 for a float,
        // and 0 for a combination that is not handled. In a block of 20 values a matrix at offset
        // 4 still fits (4 + 16 = 20), while one at offset 5 is skipped.
        const int floats = entry.type == 4 && entry.columns == 4 ? 16 : entry.type == 1 && entry.columns == 4 ? 4 : entry.type == 1 && entry.columns == 1 ? 1 : 0;
        // An entry whose values lie outside the block is skipped like an unknown one.
        if (floats == 0 || entry.offset < 0 || static_cast<size_t>(entry.offset) + static_cast<size_t>(floats) > block.values.size())
            continue;
        const float* values = block.values.data() + entry.offset;
        if (floats == 4)
            material.SetColor(entry.propertyID, ColorRGBAf(values[0], values[1], values[2], values[3]));
        else if (floats == 1)
            material.SetFloat(entry.propertyID, values[0]);
        else
            material.SetMatrix(entry.propertyID, values);
    }
    if (IsGfxDevicePresent())
        GetGfxDevice().InvalidateTextureCombiners();
    return true;
}
