#pragma once
// A null device that hands out texture combiners, so that fixed-function passes run without
// pixels (the plain null device refuses combiners, which would drop every such pass).
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"

class CombinerDevice : public GfxDeviceNull
{
public:
    TextureCombinersHandle* CreateTextureCombiners(int, const Quelvar::TextureStage*, const Quelvar::PropertySheet*) override
    {
        return reinterpret_cast<TextureCombinersHandle*>(&m_Handle);
    }
    bool DeleteTextureCombiners(TextureCombinersHandle*& combiners) override
    {
        combiners = nullptr;
        return true;
    }

private:
    int m_Handle = 0;
};
