#pragma once
// Parsing of shader text (the Quelvar language) into the records of ParserShader.h.
//
// Thread: one parse at a time (the parser's state is process-wide); parses are serialised by a
// lock, and callers use the loading thread or the main thread.
#include <cstddef>
#include <memory>
#include <string>

namespace Quelvar
{
    class ShaderErrors;
    struct ParserShader;

    // Parses length bytes of text (not required to be zero-terminated; a zero byte ends it). Returns
    // the records, or null when the text failed to parse. Messages go to errors with their line
    // numbers; errors recorded by actions ("Shader program had errors", an invalid channel binding,
    // #error) do not make the parse fail: the caller checks errors.HasErrors().
    // rendererType is the graphics device's (GfxDeviceRenderer): it decides which SubProgram blocks
    // are kept.
    std::unique_ptr<ParserShader> ParseShader(const char* text, size_t length, int rendererType, ShaderErrors& errors);

    // True when a SubProgram's renderer string excludes the renderer (false without a string).
    bool IsSubProgramForOtherRenderer(int rendererType, const char* rendererString);

    // The name after Shader in the last text parsed.
    const std::string& GetLastParsedShaderName();
    // Restores the name after a nested compile (a dependency compiled on first lookup).
    void SetLastParsedShaderName(const std::string& name);
}
