#pragma once
// ShaderStateDevice: what the shader state (sheets, texture environments, programs and their
// compiled variants) asks of the graphics device above it. The device's library implements it
// and installs it with the main device (SetGfxDevice); without a device nothing is installed and
// GetShaderStateDevice answers null. Main thread only.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <string>

class BuiltinShaderParamValues;
class GpuProgram;
class Matrix4x4f;

namespace Quelvar
{
    class ShaderErrors;
    class SubProgram;

    class ShaderStateDevice
    {
    public:
        // The device's values of the built-in shader parameters.
        virtual BuiltinShaderParamValues& GetBuiltinValues() = 0;
        // The null device keeps programs that other devices would refuse.
        virtual bool IsNullDevice() const = 0;
        // The GPU program for a program text, or null (errors added).
        virtual GpuProgram* CreateGpuProgram(const std::string& source, ShaderErrors& errors) = 0;
        virtual void DestroySubProgram(SubProgram* subProgram) = 0;
        virtual void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dimension, float bias) = 0;
        virtual void SetTextureTransform(int unit, TextureDimension dimension, TexGenMode texGen, bool identity, const Matrix4x4f& matrix) = 0;

    protected:
        ~ShaderStateDevice() = default;
    };

    // The installed device, or null.
    ShaderStateDevice* GetShaderStateDevice();
    void SetShaderStateDevice(ShaderStateDevice* device);
}
