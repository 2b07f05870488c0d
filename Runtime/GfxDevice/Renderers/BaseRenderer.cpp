/*
 * Carries per-renderer state to the device before a draw: the inverse scale and LOD fade with
 * their shader keyword, and the override values as a material property block. It also checks
 * lightmap indices before they are stored in a byte.
 */
#include "Runtime/GfxDevice/Renderers/BaseRenderer.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Keywords/ShaderKeywords.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <string>

void BaseRenderer::SetLightmapIndex(int index)
{
    if (index == -1)
    {
        m_LightmapIndex = kNoLightmap;
        return;
    }
    // The unsigned cast rejects negatives too: -2 becomes a huge number. 255 is accepted but
    // equals kNoLightmap, so it reads back as -1.
    if (static_cast<unsigned>(index) <= 255u)
    {
        m_LightmapIndex = static_cast<uint8_t>(index);
        return;
    }
    m_LightmapIndex = kNoLightmap;
    ErrorString("Lightmap index must be less than 256");
}

namespace
{
// Looked up on each use: the keyword table may be rebuilt (CleanupShaderKeywords), which can
// give the name another index.
int LODFadeKeyword()
{
    static const std::string name = "ENABLE_LOD_FADE";
    return GetShaderKeywordIndex(name);
}
} // namespace

void SetLODFadeAndInverseScale(GfxDevice& device, float lodFade, float invScale)
{
    device.SetInverseScale(invScale);
    device.GetBuiltinParamValues().SetInstanceScale(0.0f, 0.0f, lodFade, invScale);
    // The scale values are already set, so an unusable keyword index skips only the keyword
    // switch.
    const int keyword = LODFadeKeyword();
    if (keyword < 0 || keyword >= kMaxShaderKeywords)
        return;
    if (lodFade == 0.999f)
        DisableShaderKeyword(keyword);
    else
        EnableShaderKeyword(keyword);
}

void BaseRenderer::SetPropertyOverridesOnDevice(GfxDevice& device) const
{
    if (m_PropertyOverrides == nullptr)
        return;
    // The device's form of the block; entries whose values lie outside it are left out.
    MaterialPropertyBlock block;
    block.values.assign(m_PropertyOverrides->values.begin(), m_PropertyOverrides->values.end());
    for (const PropertyOverrideBlock::Entry& entry : m_PropertyOverrides->entries)
    {
        const int floats = entry.type == 4 ? 16 : entry.columns == 4 ? 4 : 1;
        // The sign is tested before the cast to size_t. A matrix at offset 4 needs 4 + 16 = 20
        // values.
        if (entry.offset < 0 || static_cast<size_t>(entry.offset) + static_cast<size_t>(floats) > block.values.size())
            continue;
        block.properties.push_back({entry.propertyID, entry.type, floats, entry.offset});
    }
    device.SetMaterialProperties(block);
}
