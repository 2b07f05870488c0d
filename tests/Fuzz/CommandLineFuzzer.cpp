// Fuzz target: the command line. The input is the argument vector, arguments separated by 0
// bytes (the first is the program path). Every argument "-name" must be found by HasArgument
// under its name in any ASCII letter case, and the interactive mode must follow the two switches.
// The player's run options parse it too: a refusal says why and changes nothing, an acceptance
// gives values in their ranges.
#include "tests/Fuzz/FuzzSupport.h"

#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/PlayerRunOptions.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
    std::string SwapAsciiCase(std::string text)
    {
        for (char& c : text)
        {
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
            else if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        }
        return text;
    }

    std::string LowerAscii(std::string text)
    {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return text;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> arguments;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t start = 0; start <= text.size() && arguments.size() < 64;)
    {
        const size_t end = std::min(text.find('\0', start), text.size());
        arguments.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);

    ParseCommandLine(static_cast<int>(arguments.size()), argv.data());
    bool batchMode = false;
    bool automated = false;
    for (const std::string& argument : arguments)
    {
        if (argument.empty() || argument[0] != '-')
            continue;
        const std::string name = argument.substr(1);
        MIREL_FUZZ_CHECK(HasArgument(name.c_str()), "argument \"%s\" is not found", argument.c_str());
        MIREL_FUZZ_CHECK(HasArgument(SwapAsciiCase(name).c_str()), "argument \"%s\" is not found in the other letter case",
                         argument.c_str());
        batchMode = batchMode || LowerAscii(name) == "batchmode";
        automated = automated || LowerAscii(name) == "automated";
    }
    MIREL_FUZZ_CHECK(IsInteractiveMode() == !(batchMode || automated), "interactive mode is %d with batch mode %d and automated %d",
                     IsInteractiveMode(), batchMode, automated);

    PlayerRunOptions options;
    options.frames = 7;
    std::string error;
    if (!ParsePlayerRunOptions(static_cast<int>(arguments.size()), argv.data(), options, error))
    {
        MIREL_FUZZ_CHECK(!error.empty() && options.frames == 7, "a refusal without its reason or with a changed option");
    }
    else
    {
        MIREL_FUZZ_CHECK(error.empty() && options.frames >= 1 && options.seconds >= 0.0 && options.screenshotFrame >= 0
                             && options.screenshotEvery >= 0,
                         "accepted options out of their ranges");
    }
    ParseCommandLine(0, nullptr);
    return 0;
}
