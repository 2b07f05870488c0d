// Fuzz target: how the OpenGL ES 2.0 device takes a GLSL program text apart (the stage blocks cut
// out by ExtractDefineBlock, as a downloaded shader brings them) and writes the fixed-function
// combiner lines of a combiner word (the words come from the shader layer's texture stages).
// Input: four bytes of combiner word (little-endian), a channel byte, then the program text.
//
// Whatever the text, each block is the text between its tag and its matching "#endif", and what
// is left is the text before the tag followed by the text after that "#endif" line; a missing or
// unmatched block leaves the text as it was. Whatever the word, a combiner line has balanced
// parentheses and is either empty or one statement.
#include "tests/Fuzz/FuzzSupport.h"

#include "Runtime/GfxDevice/opengles20/FixedFunctionProgramGLES20.h"
#include "Runtime/GfxDevice/opengles20/GlslGpuProgramGLES20.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <sstream>
#include <string>

namespace
{
    // Checks one extraction against the text it was made from.
    void CheckExtraction(const char* name, const std::string& source)
    {
        std::string remainder = source;
        const std::string block = ExtractDefineBlock(name, source, remainder);
        const std::string tag = std::string("#ifdef ") + name;
        const size_t tagAt = source.find(tag);
        if (block.empty() && remainder == source)
            return; // no block, or an empty one whose removal the check below covers too
        MIREL_FUZZ_CHECK(tagAt != std::string::npos, "a block was cut without its tag");
        const size_t blockAt = tagAt + tag.size();
        MIREL_FUZZ_CHECK(source.compare(blockAt, block.size(), block) == 0, "the %s block is not the text after its tag", name);
        MIREL_FUZZ_CHECK(source.compare(blockAt + block.size(), 6, "#endif") == 0, "the %s block does not end at an #endif", name);
        MIREL_FUZZ_CHECK(remainder.compare(0, tagAt, source, 0, tagAt) == 0, "the text before the %s tag was not kept", name);
        const size_t after = blockAt + block.size() + 7;
        const std::string rest = after < source.size() ? source.substr(after) : std::string();
        MIREL_FUZZ_CHECK(remainder.size() == tagAt + rest.size() && remainder.compare(tagAt, std::string::npos, rest) == 0,
                         "the text after the %s block was not kept", name);
    }

    int Balance(const std::string& text)
    {
        int depth = 0;
        for (char c : text)
        {
            depth += c == '(' ? 1 : (c == ')' ? -1 : 0);
            if (depth < 0)
                return -1;
        }
        return depth;
    }

    void Quiet(const char*, const char*, LogType) {}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    SetLogCallback(&Quiet, true);
    const uint32_t word = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    const int channel = data[4] % 3;
    const std::string text(reinterpret_cast<const char*>(data + 5), size - 5);

    CheckExtraction("VERTEX", text);
    std::string remainder = text;
    ExtractDefineBlock("VERTEX", remainder, remainder);
    CheckExtraction("FRAGMENT", remainder);

    std::ostringstream line;
    WriteCombiner(line, 0, word, channel);
    const std::string written = line.str();
    MIREL_FUZZ_CHECK(Balance(written) == 0, "unbalanced combiner line for word %08x: %s", word, written.c_str());
    MIREL_FUZZ_CHECK(written.empty() || (written.rfind("        color", 0) == 0 && written.size() > 2 && written.compare(written.size() - 2, 2, ";\n") == 0),
                     "combiner line for word %08x is not one statement: %s", word, written.c_str());
    return 0;
}
