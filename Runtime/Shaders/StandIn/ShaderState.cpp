#include "Runtime/Shaders/StandIn/ShaderState.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <cstring>
#include <string>

namespace Quelvar
{
void PropertySheet::SetVector(int nameID, const float value[4])
{
    m_Vectors[nameID].assign(value, value + 4);
}

float PropertySheet::GetFloatProperty(int nameID) const
{
    auto it = m_Floats.find(nameID);
    if (it != m_Floats.end())
        return it->second;
    auto vector = m_Vectors.find(nameID);
    return vector != m_Vectors.end() ? vector->second[0] : 0.0f;
}

void PropertySheet::GetVectorProperty(int nameID, float out[4]) const
{
    auto it = m_Vectors.find(nameID);
    if (it != m_Vectors.end())
    {
        for (int i = 0; i < 4; ++i)
            out[i] = it->second[i];
        return;
    }
    auto scalar = m_Floats.find(nameID);
    const float x = scalar != m_Floats.end() ? scalar->second : 0.0f;
    out[0] = x;
    out[1] = out[2] = out[3] = 0.0f;
}

const Matrix4x4f& PropertySheet::GetMatrixProperty(int nameID) const
{
    auto it = m_Matrices.find(nameID);
    return it != m_Matrices.end() ? it->second : Matrix4x4f::identity;
}

const TexEnv* PropertySheet::GetTexEnvProperty(int nameID) const
{
    auto it = m_TexEnvs.find(nameID);
    return it != m_TexEnvs.end() ? &it->second : nullptr;
}

PropertySheet& GetGlobalProperties()
{
    static PropertySheet sheet;
    return sheet;
}

float SerializedFloat::Evaluate(const SerializedFloat& value, const PropertySheet* properties)
{
    if (value.nameID == -1)
        return value.val;
    const PropertySheet& sheet = properties ? *properties : GetGlobalProperties();
    return sheet.GetFloatProperty(value.nameID);
}

void SerializedVector::Evaluate(float out[4], const SerializedVector& value, const PropertySheet* properties)
{
    if (value.nameID == -1)
    {
        for (int i = 0; i < 4; ++i)
            out[i] = value.val[i];
        return;
    }
    const PropertySheet& sheet = properties ? *properties : GetGlobalProperties();
    sheet.GetVectorProperty(value.nameID, out);
}

void TexEnvStage::PrepareStage(const TexEnv* environment, int, const PropertySheet*, TextureBinding& out)
{
    out.valid = environment != nullptr;
    out.env = environment ? *environment : TexEnv();
    if (!out.valid)
        out.env.texture = 0;
}

void TextureBinding::Apply(int unit, int samplerUnit, const TextureBinding& binding)
{
    GfxDevice& device = GetGfxDeviceOverrideOrMain();
    device.SetTexture(kShaderFragment, unit, samplerUnit, binding.env.texture, binding.env.dimension, binding.env.mipBias);
    if (unit < 8)
        device.SetTextureTransform(unit, binding.env.dimension, binding.env.texGen, binding.env.identityMatrix, binding.env.matrix);
}

ChannelAssigns::ChannelAssigns()
{
    std::memset(sourceOf, 0xFF, sizeof(sourceOf));
}

void ChannelAssigns::Bind(int source, int input)
{
    if (input < 0 || input >= kShaderInputCount)
        return;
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

SubProgram* SubProgram::Create(const std::string& programText, ShaderErrors& errors)
{
    SubProgram* record = new SubProgram();
    SubProgram* outer = s_BeingCreated;
    s_BeingCreated = record;
    GpuProgram* program = GetGfxDeviceOverrideOrMain().CreateGpuProgram(programText, errors);
    s_BeingCreated = outer;
    if (program == nullptr)
    {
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
