/*
 * Turns parsed GPU programs into runtime ones. CreateProgram walks the parsed sub-programs in
 * order and has CreateSubProgram build each, then files the result under its keyword mask. A
 * sub-program gets its GPU program first, then vertex bindings and finally the declared
 * parameters, because the texture unit check needs the finished texture list.
 */
#include "External/quelvar/Library/ProgramConversion.h"

#include "External/quelvar/Library/ParserShader.h"
#include "External/quelvar/State/ShaderErrors.h"
#include "External/quelvar/State/ShaderProgram.h"
#include "Runtime/GfxDevice/GpuProgramFactory.h"
#include "External/quelvar/State/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "External/quelvar/State/ChannelAssigns.h"
#include "External/quelvar/State/SubProgram.h"
#include "External/quelvar/State/ShaderErrors.h"

namespace Quelvar
{
    SubProgram* CreateSubProgram(const ParserSubProgram& parsed, ShaderErrors& errors)
    {
        if (!CheckGpuProgramUsable(parsed.programText.c_str()))
            return nullptr;
        SubProgram* subProgram = SubProgram::Create(parsed.programText, errors);
        if (subProgram == nullptr)
            subProgram = new SubProgram();

        ChannelAssigns& channels = subProgram->GetChannels();
        // Bindings that came with the created sub-program win; the parsed ones are used only when
        // it has none.
        if (channels.IsEmpty())
        {
            // Starts at 1 because slot 0 of the parsed record is never written.
            for (int channel = 1; channel < kChannelTargetCount; ++channel)
            {
                if (parsed.channels.sources[channel] != kSourceNone)
                    channels.Bind(parsed.channels.sources[channel], channel);
            }
        }
        // A sub-program is never left without input: the vertex position is the least it reads.
        if (channels.IsEmpty())
            channels.Bind(kSourceVertex, 1);

        GpuProgramParameters& params = subProgram->GetParams(0);
        for (const ParserVectorParam& vector : parsed.vectorParams)
            params.AddVectorParam(vector.index, vector.dimension, vector.name.c_str());
        for (const ParserMatrixParam& matrix : parsed.matrixParams)
            params.AddMatrixParam(matrix.index, matrix.name.c_str(), matrix.rowCount, 4);
        params.MakeReady();
        for (const ParserTextureParam& texture : parsed.textureParams)
            params.AddTextureParam(texture.index, texture.samplerIndex, texture.name.c_str(), texture.dimension);

        GpuProgramGL* glProgram = dynamic_cast<GpuProgramGL*>(subProgram->GetGpuProgram());
        // With 8 units, a program with 9 textures is marked unsupported. The cast gives null for
        // other program kinds and for a missing program, which skip this limit.
        if (glProgram != nullptr && static_cast<int>(params.GetTextureParams().size()) > gGraphicsCaps.maxTexUnits)
            glProgram->SetNotSupported();

        for (const ParserBufferParam& buffer : parsed.bufferParams)
            params.AddBufferParam(buffer.index, buffer.name.c_str());
        return subProgram;
    }

    Program* CreateProgram(const ParserProgram& parsed, ShaderErrors& errors)
    {
        Program* program = new Program(static_cast<int>(parsed.subPrograms.size()));
        for (const std::unique_ptr<ParserSubProgram>& sub : parsed.subPrograms)
        {
            const uint64_t mask = sub->keywordMask;
            // The 64-bit mask is passed as two halves: keyword 33 alone gives a low word of 0 and
            // a high word of 2. The sub-program may be null here when its text is not for this
            // device.
            program->AddSubProgram(CreateSubProgram(*sub, errors), uint32_t(mask), uint32_t(mask >> 32));
        }
        return program;
    }
}
