/*
 * Holds texture limits and anisotropy settings as plain file-level values; setters store exactly
 * what they get, without clamping, and getters read it back.
 */
#include "Runtime/Misc/StandIn/TextureSettings.h"

namespace
{
    int32_t s_MasterTextureLimit = 0;
    int s_ReuploadCount = 0;
    int32_t s_AnisoMode = 1;
    int s_AnisoMinimum = 1;
    int s_AnisoMaximum = 16;
}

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

// These literals repeat the initializers at the top of the file, so a changed default has to be
// changed in both places.
void ResetTextureSettingsForTests()
{
    s_MasterTextureLimit = 0;
    s_ReuploadCount = 0;
    s_AnisoMode = 1;
    s_AnisoMinimum = 1;
    s_AnisoMaximum = 16;
}
