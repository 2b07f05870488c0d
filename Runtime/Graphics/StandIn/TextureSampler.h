#pragma once
// Stand-in for what the texture settings and the screenshot capture need of texture objects
// before the texture classes exist: a texture's mip-map bias, whether it has mip maps,
// re-applying its sampler settings and re-creating its GPU texture. The values are kept per
// instance ID (a bias of 0 and no mip maps until set); applying and reloading only count. The
// texture base class replaces this file. Main thread only.
class Object;
namespace TextureSampler
{
    float GetMipMapBias(const Object& texture);
    void SetMipMapBias(const Object& texture, float bias);
    bool HasMipMaps(const Object& texture);
    void SetHasMipMaps(const Object& texture, bool hasMipMaps);
    void ApplySettings(const Object& texture);
    int GetApplyCount(const Object& texture);
    void ReloadToGfxDevice(const Object& texture);
    int GetReloadCount(const Object& texture);
    // Forgets every texture's values.
    void ResetForTests();
}
