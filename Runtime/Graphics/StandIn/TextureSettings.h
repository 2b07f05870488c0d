#pragma once
// Stand-in for the global texture settings of the textures area: the master texture limit, the
// anisotropic filtering mode and the anisotropy limits. Here they are only stored; re-uploading
// textures at a new limit and re-applying sampler settings come with that area, which replaces
// this file. Main thread only.
#include <cstdint>

namespace Texture
{
    // The number of top mip levels textures drop. With reupload every texture would be uploaded
    // again; here the uploads are only counted.
    void SetMasterTextureLimit(int32_t limit, bool reupload);
    int32_t GetMasterTextureLimit();
    int GetReuploadCount();

    // Anisotropic filtering mode (0 off, 1 per texture, 2 forced on, 3 forced on at the maximum).
    void SetAnisoLimit(int32_t mode);
    int32_t GetAnisoLimit();
}

namespace TextureSettings
{
    void GetAnisoLimits(int& minimum, int& maximum);
    void SetAnisoLimits(int minimum, int maximum);
}

// One texture's sampler settings as the screenshot capture uses them: its mip-map bias, whether
// it has mip maps, and re-applying the settings to the device texture. Textures are placeholders
// here without settings of their own, so the values are kept per instance ID (a bias of 0 and no
// mip maps until set); applying only counts.
class Object;
namespace TextureSampler
{
    float GetMipMapBias(const Object& texture);
    void SetMipMapBias(const Object& texture, float bias);
    bool HasMipMaps(const Object& texture);
    void SetHasMipMaps(const Object& texture, bool hasMipMaps);
    void ApplySettings(const Object& texture);
    int GetApplyCount(const Object& texture);
}

// Back to the start-up values (limit 0, mode 1, limits 1 and 16, no uploads, no per-texture
// values), for tests.
void ResetTextureSettingsForTests();
