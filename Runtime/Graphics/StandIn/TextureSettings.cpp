/*
 * Stores texture settings in file-local variables: process-wide values for the texture limit and
 * anisotropy, and a map of per-texture records keyed by instance ID. The global setters store what
 * they are given as it is. Per-texture setters create a record on first use, while getters look
 * one up and fall back to the defaults, so a read adds nothing to the map.
 * ResetTextureSettingsForTests puts both groups back together.
 */
#include "Runtime/Graphics/StandIn/TextureSettings.h"

#include "Runtime/BaseClasses/Object.h"

#include <map>

namespace
{
    struct SamplerValues
    {
        float mipMapBias = 0.0f;
        bool hasMipMaps = false;
        int applyCount = 0;
    };
    std::map<int32_t, SamplerValues> s_Samplers;

    SamplerValues* FindSampler(const Object& texture)
    {
        auto found = s_Samplers.find(texture.GetInstanceID());
        return found != s_Samplers.end() ? &found->second : nullptr;
    }

    int32_t s_MasterTextureLimit = 0;
    int s_ReuploadCount = 0;
    int32_t s_AnisoMode = 1;
    int s_AnisoMinimum = 1;
    int s_AnisoMaximum = 16;
}

// The count rises on each call with reupload set, even when the limit stays the same: from the
// start, two calls with limit 1 and reupload true leave a count of 2.
void Texture::SetMasterTextureLimit(int32_t limit, bool reupload)
{
    s_MasterTextureLimit = limit;
    if (reupload)
        ++s_ReuploadCount;
}

int32_t Texture::GetMasterTextureLimit() { return s_MasterTextureLimit; }
int Texture::GetReuploadCount() { return s_ReuploadCount; }
void Texture::SetAnisoLimit(int32_t mode) { s_AnisoMode = mode; }
int32_t Texture::GetAnisoLimit() { return s_AnisoMode; }

void TextureSettings::GetAnisoLimits(int& minimum, int& maximum)
{
    minimum = s_AnisoMinimum;
    maximum = s_AnisoMaximum;
}

void TextureSettings::SetAnisoLimits(int minimum, int maximum)
{
    s_AnisoMinimum = minimum;
    s_AnisoMaximum = maximum;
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

// The values here repeat the initialisers above; change both together, or a test after a reset
// starts from other values than the first one.
void ResetTextureSettingsForTests()
{
    s_Samplers.clear();
    s_MasterTextureLimit = 0;
    s_ReuploadCount = 0;
    s_AnisoMode = 1;
    s_AnisoMinimum = 1;
    s_AnisoMaximum = 16;
}
