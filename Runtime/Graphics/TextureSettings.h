#pragma once
// Sampler settings of one texture (GLTextureSettings) and the process-wide texture knobs: the
// anisotropic filtering mode with its limits and the master texture limit. Main thread only.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>

struct GLTextureSettings
{
    int32_t m_FilterMode = kTexFilterBilinear; // 0 point, 1 bilinear, 2 trilinear
    int32_t m_Aniso = 1;                       // 0 counts as off
    float m_MipBias = 0.0f;
    int32_t m_WrapMode = kTexWrapRepeat;       // 0 repeat, 1 clamp

    void Reset() { *this = GLTextureSettings(); }
    // Filter mode into 0..2, wrap mode into 0..1; anisotropy and bias are left alone.
    void CheckConsistency();
    // The anisotropy the device receives: 1 for point filtering or m_Aniso 0, otherwise m_Aniso
    // within the user limits.
    int GetEffectiveAniso() const;
    // SetTextureParams on the current device. The mip bias is not part of it: it reaches the
    // sampling through the texture environments. The device takes no colour space yet.
    void Apply(TextureID texture, TextureDimension dimension, bool hasMipMap, int colorSpace) const;

    DECLARE_SERIALIZE_NO_PPTR(GLTextureSettings)
};

template<class TransferFunction>
void GLTextureSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_FilterMode, "m_FilterMode");
    transfer.Transfer(m_Aniso, "m_Aniso");
    transfer.Transfer(m_MipBias, "m_MipBias");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
}

namespace TextureSettings
{
    // Stores both, then logs "gUserMinAniso < 1" / "gUserMaxAniso > 16"; the values are kept.
    void SetAnisoLimits(int minimum, int maximum);
    void GetAnisoLimits(int& minimum, int& maximum);
}

// The anisotropic filtering mode, the master texture limit and the re-upload of every texture
// are static members of Texture (Texture.h).
