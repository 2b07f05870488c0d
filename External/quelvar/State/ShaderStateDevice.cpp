/*
 * Keeps the current device pointer, null until set; replacing it does not delete the previous
 * device.
 */
#include "External/quelvar/State/ShaderStateDevice.h"

namespace
{
    Quelvar::ShaderStateDevice* s_ShaderStateDevice = nullptr;
}

namespace Quelvar
{
    ShaderStateDevice* GetShaderStateDevice()
    {
        return s_ShaderStateDevice;
    }

    void SetShaderStateDevice(ShaderStateDevice* device)
    {
        s_ShaderStateDevice = device;
    }
}
