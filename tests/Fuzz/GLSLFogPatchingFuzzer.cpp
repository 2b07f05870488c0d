// Fuzz target: the GLSL fog patcher, which edits shader text that comes with downloaded assets.
// Input: a fog-mode byte, a byte of options (bit 0: the fog-colour varying variant; the rest:
// the device's maximum number of varying vectors), then the vertex source, a 0 byte and the
// fragment source.
//
// Whatever the text, the varying budget must follow the count of "varying ", the uniform-array
// test must follow the name, and a patch that reports success must leave both sources starting
// with their fog declarations and the fragment source assigning the blended colour back to its
// output.
#include "tests/Fuzz/FuzzSupport.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GLSLFogPatching.h"

#include <string>

namespace
{
    const char kVertexDeclarations[] = "uniform highp vec4 _mirel_FogParams;\nvarying lowp float _mirel_FogVar;\n";
    const char kVertexDeclarationsVarying[] =
        "uniform highp vec4 _mirel_FogParams;\nuniform lowp vec4 _mirel_FogColor;\n"
        "varying lowp vec4 _mirel_FogColorPreMul;\nvarying lowp vec4 _mirel_FogVar;\n";
    const char kFragmentDeclarations[] = "uniform lowp vec4 _mirel_FogColor;\nvarying lowp float _mirel_FogVar;\n";
    const char kFragmentDeclarationsVarying[] = "varying lowp vec4 _mirel_FogColorPreMul;\nvarying lowp vec4 _mirel_FogVar;\n";

    int CountVaryings(const std::string& text)
    {
        int count = 0;
        for (size_t at = text.find("varying "); at != std::string::npos; at = text.find("varying ", at + 7))
            ++count;
        return count;
    }

    bool StartsWith(const std::string& text, const char* prefix)
    {
        return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int fogMode = static_cast<int8_t>(data[0]) % 5;
    const bool fogColorVarying = (data[1] & 1) != 0;
    gGraphicsCaps.maxVaryingVectors = data[1] >> 1;

    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    const size_t split = text.find('\0');
    std::string vertex = text.substr(0, split);
    std::string fragment = split == std::string::npos ? std::string() : text.substr(split + 1);

    const bool room = CanAddFogVaryings(vertex);
    MIREL_FUZZ_CHECK(room == (CountVaryings(vertex) + 2 <= gGraphicsCaps.maxVaryingVectors),
                     "varying budget answered %d for %d varyings and a maximum of %d", room, CountVaryings(vertex),
                     gGraphicsCaps.maxVaryingVectors);

    bool isArray = true;
    const bool array = IsUniformArrayName(fragment.data(), fragment.size(), fogMode, &isArray);
    const bool nameIsArray = fragment.size() >= 4 && fragment.compare(fragment.size() - 3, 3, "[0]") == 0;
    MIREL_FUZZ_CHECK(isArray == nameIsArray && array == (fogMode > 1 || nameIsArray),
                     "uniform array test answered %d (name %d) for a %zu-character name", array, isArray, fragment.size());

    if (PatchGLSLShaderForFog(vertex, fragment, fogMode, fogColorVarying))
    {
        MIREL_FUZZ_CHECK(StartsWith(vertex, fogColorVarying ? kVertexDeclarationsVarying : kVertexDeclarations),
                         "the patched vertex source does not start with the fog declarations");
        MIREL_FUZZ_CHECK(StartsWith(fragment, fogColorVarying ? kFragmentDeclarationsVarying : kFragmentDeclarations),
                         "the patched fragment source does not start with the fog declarations");
        MIREL_FUZZ_CHECK(fragment.find("lowp vec4 _patchFragColor;\n") != std::string::npos
                             && fragment.find(" = _patchFragColor;\n") != std::string::npos,
                         "the patched fragment source does not blend its output");
    }
    return 0;
}
