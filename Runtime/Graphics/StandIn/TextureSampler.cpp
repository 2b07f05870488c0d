/*
 * Keeps a small record per texture in one file-local map, keyed by the object's instance ID, so
 * the values sit beside the texture and not in it. Setters and the two counting calls reach a
 * record through operator[], which creates it with its defaults on first use. Getters go through
 * FindSampler and answer those same defaults when no record exists, so reading does not grow the
 * map. Records stay until ResetForTests clears the map.
 */
#include "Runtime/Graphics/StandIn/TextureSampler.h"

#include "Runtime/BaseClasses/Object.h"

#include <map>

namespace
{
    struct SamplerValues
    {
        float mipMapBias = 0.0f;
        bool hasMipMaps = false;
        int applyCount = 0;
        int reloadCount = 0;
    };
    std::map<int32_t, SamplerValues> s_Samplers;

    // Null for a texture that no setter or counting call has touched; a caller must check before
    // reading.
    SamplerValues* FindSampler(const Object& texture)
    {
        auto found = s_Samplers.find(texture.GetInstanceID());
        return found != s_Samplers.end() ? &found->second : nullptr;
    }
}

float TextureSampler::GetMipMapBias(const Object& texture)
{
    const SamplerValues* values = FindSampler(texture);
    return values != nullptr ? values->mipMapBias : 0.0f;
}

void TextureSampler::SetMipMapBias(const Object& texture, float bias) { s_Samplers[texture.GetInstanceID()].mipMapBias = bias; }

bool TextureSampler::HasMipMaps(const Object& texture)
{
    const SamplerValues* values = FindSampler(texture);
    return values != nullptr && values->hasMipMaps;
}

void TextureSampler::SetHasMipMaps(const Object& texture, bool hasMipMaps) { s_Samplers[texture.GetInstanceID()].hasMipMaps = hasMipMaps; }
void TextureSampler::ApplySettings(const Object& texture) { ++s_Samplers[texture.GetInstanceID()].applyCount; }

int TextureSampler::GetApplyCount(const Object& texture)
{
    const SamplerValues* values = FindSampler(texture);
    return values != nullptr ? values->applyCount : 0;
}

void TextureSampler::ReloadToGfxDevice(const Object& texture) { ++s_Samplers[texture.GetInstanceID()].reloadCount; }

int TextureSampler::GetReloadCount(const Object& texture)
{
    const SamplerValues* values = FindSampler(texture);
    return values != nullptr ? values->reloadCount : 0;
}

void TextureSampler::ResetForTests()
{
    s_Samplers.clear();
}
