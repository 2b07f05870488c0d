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

// Back to the start-up values (limit 0, mode 1, limits 1 and 16, no uploads), for tests.
void ResetTextureSettingsForTests();
