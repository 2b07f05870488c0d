#pragma once
// A texture as texture environments see it, for tests and benchmarks that bind device textures
// through property sheets before the engine's texture classes are involved.
#include "External/quelvar/State/TexEnv.h"

struct ShaderTextureDouble : Quelvar::TexEnvTexture
{
    explicit ShaderTextureDouble(TextureID id = 0, int dimension = Quelvar::kShaderTexDim2D, int width = 1, int height = 1)
        : id(id), dimension(dimension), width(width), height(height)
    {
    }
    ShaderTextureDouble(const ShaderTextureDouble&) = delete;
    ShaderTextureDouble& operator=(const ShaderTextureDouble&) = delete;
    ~ShaderTextureDouble() = default;

    TextureID GetShaderTextureID() const override { return id; }
    int GetShaderDimension() const override { return dimension; }
    float GetShaderMipBias() const override { return mipBias; }
    int GetShaderWidth() const override { return width; }
    int GetShaderHeight() const override { return height; }

    TextureID id;
    int dimension;
    int width, height;
    float mipBias = 0.0f;
};
