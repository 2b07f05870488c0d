#pragma once
// Shader text into runtime shaders: parse, refuse texts whose parse recorded an error, convert
// the records (properties into the default sheet, subshaders and passes, UsePass lines, the
// fallback) and drop what cannot run on this device. Also the process-wide shader globals.
// Main thread only.
#include "External/quelvar/Library/IntShader.h"

#include <cstddef>
#include <memory>

namespace Quelvar
{
    class Pass;
    class ShaderErrors;
    class SubShader;
    class ParserGrabPass;
    class ParserPass;
    struct ParserShader;
    struct ParserSubShader;
    struct UsedProperties;

    // An owned shader, or null (no parse, an error recorded, nothing that can run). parsed gets
    // the parser records (null when the parse failed). resolver may be null: then no fallback,
    // Dependency or UsePass shader is found.
    IntShader* CompileShader(const char* text, size_t length, IntShader::Resolver* resolver, std::unique_ptr<ParserShader>& parsed,
                             ShaderErrors& errors, int rendererType);

    IntShader* CreateIntShader(const ParserShader& parsed, IntShader::Resolver* resolver, ShaderErrors& errors);
    // Null when a UsePass line adds no pass.
    SubShader* CreateSubShader(const ParserSubShader& parsed, IntShader::Resolver* resolver, ShaderErrors& errors);
    Pass* CreatePass(const ParserPass& parsed, UsedProperties& used, ShaderErrors& errors);
    Pass* CreateGrabPass(const ParserGrabPass& parsed);

    // Once: the global LOD limit; later calls do nothing. Cleanup empties the tag table.
    void InitShaderGlobals();
    void CleanupShaderGlobals();
    bool AreShaderGlobalsInitialized();
}
