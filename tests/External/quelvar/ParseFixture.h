#pragma once
// Parses shader text for the tests and gives the records and messages; the texts are wrapped
// into a whole shader when a test only cares about one pass.
#include "External/quelvar/Library/ParserShader.h"
#include "External/quelvar/State/ShaderErrors.h"
#include "External/quelvar/Library/ShaderParser.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <memory>
#include <string>
#include <vector>

struct ParsedShader
{
    std::unique_ptr<Quelvar::ParserShader> shader;
    Quelvar::ShaderErrors errors;

    // Messages as "line: text" (warnings marked "(warning)"), in the list's order.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> result;
        for (const Quelvar::ShaderErrors::ShaderError& error : errors.GetErrors())
            result.push_back(std::to_string(error.line) + ": " + error.message + (error.warning ? " (warning)" : ""));
        return result;
    }

    // The first pass of the first subshader, when it is an ordinary pass.
    const Quelvar::ParserPass* FirstPass() const { return Pass(0, 0); }
    const Quelvar::ParserPass* Pass(size_t subShader, size_t pass) const
    {
        if (shader == nullptr || shader->subShaders.size() <= subShader || shader->subShaders[subShader]->passes.size() <= pass)
            return nullptr;
        const Quelvar::ParserBasePass* base = shader->subShaders[subShader]->passes[pass].get();
        return base->GetKind() == Quelvar::kParserPassNormal ? static_cast<const Quelvar::ParserPass*>(base) : nullptr;
    }
};

inline std::unique_ptr<ParsedShader> ParseText(const std::string& text, int renderer = kGfxRendererOpenGLES20)
{
    std::unique_ptr<ParsedShader> parsed(new ParsedShader());
    parsed->shader = Quelvar::ParseShader(text.data(), text.size(), renderer, parsed->errors);
    return parsed;
}

// A shader with one subshader holding one pass with the given body.
inline std::string ShaderWithPass(const std::string& passBody)
{
    return "Shader \"Test\" {\n SubShader {\n  Pass {\n" + passBody + "\n  }\n }\n}\n";
}
