// Fuzz target: the shader-language scanner and parser, which read the shader text of every
// loaded shader asset. Input: the text, parsed for the OpenGL ES 2.0 renderer.
//
// Whatever the text: a parse that fails has recorded an error; a parse that succeeds names the
// shader it read, and every code in its records is one the language can produce (comparison
// functions, cull modes, colour masks, blend factors and operations, fog modes, vertex sources,
// combiner scales).
#include "tests/Fuzz/FuzzSupport.h"

#include "External/quelvar/Library/ParserShader.h"
#include "External/quelvar/State/ShaderErrors.h"
#include "External/quelvar/Library/ShaderParser.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace
{
    bool InRange(int value, int low, int high)
    {
        return value >= low && value <= high;
    }

    void CheckChannels(const Quelvar::ParserBindChannels& channels)
    {
        for (int source : channels.sources)
            MIREL_FUZZ_CHECK(InRange(source, -1, Quelvar::kSourceCount - 1), "vertex source %d", source);
    }

    void CheckState(const Quelvar::ParserShaderState& s)
    {
        MIREL_FUZZ_CHECK(InRange(s.zTest, 0, 8) && InRange(s.alphaTest, 0, 8), "comparisons %d %d", s.zTest, s.alphaTest);
        MIREL_FUZZ_CHECK(InRange(s.cullMode, 0, 2), "cull mode %d", s.cullMode);
        MIREL_FUZZ_CHECK(InRange(s.colorMask, 0, 15), "colour mask %d", s.colorMask);
        MIREL_FUZZ_CHECK(InRange(s.srcBlend, 0, 10) && InRange(s.dstBlend, 0, 10) && InRange(s.srcBlendAlpha, 0, 10) &&
                             InRange(s.dstBlendAlpha, 0, 10),
                         "blend factors %d %d %d %d", s.srcBlend, s.dstBlend, s.srcBlendAlpha, s.dstBlendAlpha);
        MIREL_FUZZ_CHECK(InRange(s.blendOp, 0, 4) && InRange(s.blendOpAlpha, 0, 4), "blend ops %d %d", s.blendOp, s.blendOpAlpha);
        MIREL_FUZZ_CHECK(InRange(s.fogMode, -1, 3), "fog mode %d", s.fogMode);
        MIREL_FUZZ_CHECK(InRange(s.colorMaterial, 0, 2), "colour material %d", s.colorMaterial);
        CheckChannels(s.channels);
    }

    void CheckCombiner(uint32_t code)
    {
        const uint32_t scale = code >> 24;
        MIREL_FUZZ_CHECK(scale == 1 || scale == 2 || scale == 4, "combiner 0x%08x", code);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Quelvar::ShaderErrors errors;
    const std::unique_ptr<Quelvar::ParserShader> shader =
        Quelvar::ParseShader(reinterpret_cast<const char*>(data), size, kGfxRendererOpenGLES20, errors);
    for (const Quelvar::ShaderErrors::ShaderError& error : errors.GetErrors())
        MIREL_FUZZ_CHECK(error.line >= -1 && !error.message.empty(), "message at line %d", error.line);
    if (shader == nullptr)
    {
        MIREL_FUZZ_CHECK(errors.HasErrors(), "a failed parse recorded no error");
        return 0;
    }
    MIREL_FUZZ_CHECK(shader->name == Quelvar::GetLastParsedShaderName(), "shader name '%s'", shader->name.c_str());
    for (const auto& subShader : shader->subShaders)
    {
        for (const auto& base : subShader->passes)
        {
            if (base->GetKind() != Quelvar::kParserPassNormal)
                continue;
            const Quelvar::ParserPass& pass = static_cast<const Quelvar::ParserPass&>(*base);
            CheckState(pass.state);
            for (const Quelvar::ParserTextureStage& stage : pass.stages)
            {
                CheckCombiner(stage.colorCombiner);
                CheckCombiner(stage.alphaCombiner);
            }
            MIREL_FUZZ_CHECK(pass.programs[0] == nullptr, "program slot 0 filled");
            for (const auto& program : pass.programs)
            {
                if (program == nullptr)
                    continue;
                for (const auto& subProgram : program->subPrograms)
                    CheckChannels(subProgram->channels);
            }
        }
    }
    return 0;
}
