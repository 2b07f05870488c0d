/*
 * Records which vertex channels feed a pass's inputs and creates sub-program records around GPU
 * programs made by the device. While Create waits for the device, s_BeingCreated exposes the
 * unfinished record through GetBeingCreated, so parameters can be registered into it.
 */
#include "Runtime/Shaders/StandIn/ShaderState.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <cstring>
#include <string>

namespace Quelvar
{
ChannelAssigns::ChannelAssigns()
{
    std::memset(sourceOf, 0xFF, sizeof(sourceOf));
}

void ChannelAssigns::Bind(int source, int input)
{
    if (input < 0 || input >= kShaderInputCount)
        return;
    // Bind(3, 5) sets target bit 5 and source bit 3 and stores 3 in sourceOf[5]. Bind(-1, 5) marks
    // the input as used but stores 0xFF and adds no source bit.
    targetMask |= 1u << input;
    sourceOf[input] = source < 0 ? 0xFF : static_cast<uint8_t>(source);
    if (source >= 0)
        sourceMask |= 1u << source;
}

int GetSourceChannelByName(const char* name)
{
    static const char* const kNames[kSourceChannelCount] = {"Vertex", "Normal", "Color", "TexCoord", "TexCoord1", "Tangent"};
    for (int i = 0; i < kSourceChannelCount; ++i)
    {
        if (std::strcmp(kNames[i], name) == 0)
            return i;
    }
    return -1;
}

namespace
{
SubProgram* s_BeingCreated = nullptr;
}

SubProgram::SubProgram()
{
    for (GpuProgramParameters*& params : m_Params)
        params = new GpuProgramParameters();
}

SubProgram::SubProgram(GpuProgram* program)
    : SubProgram()
{
    m_Program = program;
}

SubProgram* SubProgram::Create(const std::string& programText, ::ShaderErrors& errors)
{
    SubProgram* record = new SubProgram();
    // Saved and restored so that a nested Create does not lose the outer record.
    SubProgram* outer = s_BeingCreated;
    s_BeingCreated = record;
    GpuProgram* program = GetGfxDeviceOverrideOrMain().CreateGpuProgram(programText, errors);
    s_BeingCreated = outer;
    if (program == nullptr)
    {
        // Frees the parameter lists too; m_Program is still null.
        delete record;
        return nullptr;
    }
    record->m_Program = program;
    return record;
}

SubProgram* SubProgram::GetBeingCreated()
{
    return s_BeingCreated;
}

SubProgram::~SubProgram()
{
    delete m_Program;
    for (GpuProgramParameters* params : m_Params)
        delete params;
}
} // namespace Quelvar
