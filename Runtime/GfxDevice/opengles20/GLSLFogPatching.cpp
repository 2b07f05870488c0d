/*
 * Adds fog to a GLSL vertex and fragment pair by plain text search and insertion, without parsing
 * the code. Snippet tables hold the text for two variants, and one variant index must pick the
 * entries for both shaders so that their varyings agree. The vertex source is edited first; then
 * the fragment output is renamed to a local, blended and stored in the real output. Offsets are
 * found in text that is already partly edited, so the order of the edits matters.
 */
#include "Runtime/GfxDevice/opengles20/GLSLFogPatching.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <cstring>

namespace
{
const char kPatchedColorName[] = "_patchFragColor";
const char kPatchedColorDeclaration[] = "lowp vec4 _patchFragColor;\n";

// Vertex and fragment declarations, by fogColorVarying.
const char* const kVertexDeclarations[2] = {
    "uniform highp vec4 _mirel_FogParams;\n"
    "varying lowp float _mirel_FogVar;\n",
    "uniform highp vec4 _mirel_FogParams;\n"
    "uniform lowp vec4 _mirel_FogColor;\n"
    "varying lowp vec4 _mirel_FogColorPreMul;\n"
    "varying lowp vec4 _mirel_FogVar;\n",
};
const char* const kFragmentDeclarations[2] = {
    "uniform lowp vec4 _mirel_FogColor;\n"
    "varying lowp float _mirel_FogVar;\n",
    "varying lowp vec4 _mirel_FogColorPreMul;\n"
    "varying lowp vec4 _mirel_FogVar;\n",
};

// Fog factor code, by fog mode (1..3) and fogColorVarying.
const char* const kFogComputation[3][2] = {
    {
        "  _mirel_FogVar = clamp (_mirel_FogParams.z * gl_Position.z + _mirel_FogParams.w, 0.0, 1.0);\n",
        "  _mirel_FogVar = vec4(clamp (_mirel_FogParams.z * gl_Position.z + _mirel_FogParams.w, 0.0, 1.0)); _mirel_FogVar.a = 1.0;\n"
        "  _mirel_FogColorPreMul = _mirel_FogColor * (vec4(1.0)-_mirel_FogVar);\n",
    },
    {
        "  float _patchFog = _mirel_FogParams.y * gl_Position.z;\n"
        "  _mirel_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n",
        "  float _patchFog = _mirel_FogParams.y * gl_Position.z;\n"
        "  _mirel_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _mirel_FogVar.a = 1.0;\n"
        "  _mirel_FogColorPreMul = _mirel_FogColor * (vec4(1.0)-_mirel_FogVar);\n",
    },
    {
        "  float _patchFog = _mirel_FogParams.x * gl_Position.z;\n"
        "  _patchFog = _patchFog * _patchFog;\n"
        "  _mirel_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n",
        "  float _patchFog = _mirel_FogParams.x * gl_Position.z;\n"
        "  _patchFog = _patchFog * _patchFog;\n"
        "  _mirel_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _mirel_FogVar.a = 1.0;\n"
        "  _mirel_FogColorPreMul = _mirel_FogColor * (vec4(1.0)-_mirel_FogVar);\n",
    },
};

// Both variants compute colour * f + fog * (1 - f): with colour 0.8, fog 0.4 and f 0.25 the result
// is 0.2 + 0.3 = 0.5. The vec4 factor has alpha 1, hence a pre-multiplied fog alpha of 0, which
// leaves the output alpha unchanged.
const char* const kFragmentBlend[2] = {
    "  _patchFragColor.rgb = mix (_mirel_FogColor.rgb, _patchFragColor.rgb, _mirel_FogVar); ",
    "  _patchFragColor = _patchFragColor * _mirel_FogVar + _mirel_FogColorPreMul; ",
};

// Moves pos past the statement it is in: past the next ';' and the line breaks after it.
// False when there is no ';' or nothing follows.
bool SkipStatement(const std::string& text, size_t& pos)
{
    size_t semicolon = text.find(';', pos);
    if (semicolon == std::string::npos)
        return false;
    pos = semicolon + 1;
    while (pos < text.size() && (text[pos] == '\n' || text[pos] == '\r'))
        ++pos;
    return pos < text.size();
}

bool IsGLSLWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Where the declaration of the patched colour goes: the start of the statement at pos (after the
// ';' or '{' before it, past white space).
size_t FindStatementStart(const std::string& text, size_t pos)
{
    size_t start = pos;
    // For "void main() {", a line break, two spaces and a write at 16, the scan stops at the brace
    // at 12, steps to 13 and skips white space to 16. With no ';' or '{' before pos it runs down
    // to 0.
    while (start > 0 && text[start] != ';' && text[start] != '{')
        --start;
    if ((text[start] == ';' || text[start] == '{') && start < text.size())
        ++start;
    while (start < text.size() && IsGLSLWhiteSpace(text[start]))
        ++start;
    return start;
}
} // namespace

bool CanAddFogVaryings(const std::string& vertexSource)
{
    static const char kVarying[] = "varying ";
    int count = 0;
    size_t pos = vertexSource.find(kVarying);
    while (pos != std::string::npos)
    {
        ++count;
        pos = vertexSource.find(kVarying, pos + 7);
    }
    // With a limit of 8, six varyings pass (6 + 2 = 8) and seven do not.
    return count + 2 <= gGraphicsCaps.maxVaryingVectors;
}

bool IsUniformArrayName(const char* name, size_t length, int arraySize, bool* isArrayOut)
{
    // The length test comes first: it keeps the memcmp inside the name and asks for at least one
    // character before "[0]".
    bool isArrayElement = name != nullptr && length >= 4 && std::memcmp(name + length - 3, "[0]", 3) == 0;
    if (isArrayOut != nullptr)
        *isArrayOut = isArrayElement;
    return arraySize > 1 || isArrayElement;
}

bool PatchGLSLShaderForFog(std::string& vertexSource, std::string& fragmentSource, int fogMode, bool fogColorVarying)
{
    const int variant = fogColorVarying ? 1 : 0;
    // The declarations contain no gl_Position, so the search below still finds the shader's own
    // first use.
    vertexSource.insert(0, kVertexDeclarations[variant]);
    fragmentSource.insert(0, kFragmentDeclarations[variant]);

    // Vertex shader: the fog factor right after the first statement writing gl_Position.
    size_t vertexPos = vertexSource.find("gl_Position");
    if (vertexPos == std::string::npos || !SkipStatement(vertexSource, vertexPos))
        return false;
    if (fogMode >= 1 && fogMode <= 3)
        vertexSource.insert(vertexPos, kFogComputation[fogMode - 1][variant]);

    // Fragment shader: the output colour is written to a local, blended with the fog colour
    // after the statement that writes it, and then stored in the output.
    const char* outputName = "gl_FragData[0]";
    size_t outputPos = fragmentSource.find(outputName);
    if (outputPos == std::string::npos)
    {
        outputName = "gl_FragColor";
        outputPos = fragmentSource.find(outputName);
        if (outputPos == std::string::npos)
            return false;
    }
    // outputPos is the first match, so it stays valid although the new name has 15 characters
    // against 12 or 14. The end of the statement does move, which is why it is searched only after
    // the rename.
    ReplaceString(fragmentSource, outputName, kPatchedColorName, 0);

    size_t endPos = outputPos;
    if (!SkipStatement(fragmentSource, endPos))
        return false;

    const size_t declarationPos = FindStatementStart(fragmentSource, outputPos);
    fragmentSource.insert(declarationPos, kPatchedColorDeclaration);
    // The declaration went in at or before outputPos, so the end of the statement moved by its
    // length without the terminator, 27 characters.
    endPos += sizeof(kPatchedColorDeclaration) - 1;

    std::string blend = kFragmentBlend[variant];
    blend += outputName;
    blend += " = _patchFragColor;\n";
    fragmentSource.insert(endPos, blend);
    return true;
}
