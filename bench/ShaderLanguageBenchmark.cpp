// Shader-language parsing against reading the same bytes: the built-in shaders (Runtime/Shaders/
// Builtin) parsed from memory, and the same files read through the engine's file layer, in one
// run. Prints the MB/s of each and their ratio.
#include "bench/RatioReporter.h"

#include "External/quelvar/Library/ParserShader.h"
#include "External/quelvar/State/ShaderErrors.h"
#include "External/quelvar/Library/ShaderParser.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/File.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace
{
    // The shared input of both benchmarks: paths[i] is the file whose contents are texts[i], and
    // bytes is the sum of the sizes of the texts.
    struct BuiltinShaders
    {
        std::vector<std::string> paths;
        std::vector<std::string> texts;
        size_t bytes = 0;
    };

    // Loads the files on the first call and returns the same set afterwards. main calls it before
    // running the benchmarks, so the loading falls outside their timing.
    const BuiltinShaders& GetBuiltinShaders()
    {
        static const BuiltinShaders shaders = [] {
            BuiltinShaders result;
            std::set<std::string> paths;
            ListDirectoryEntries(MIREL_BUILTIN_SHADERS_DIR, paths);
            for (const std::string& path : paths)
            {
                std::string text;
                // An entry that cannot be read is left out of paths, texts and bytes alike, so
                // both benchmarks cover the same files.
                if (!ReadFileToString(path, text))
                    continue;
                result.paths.push_back(path);
                // The size is taken before the text is moved from on the next line.
                result.bytes += text.size();
                result.texts.push_back(std::move(text));
            }
            return result;
        }();
        return shaders;
    }

    void BM_ParseBuiltinShaders(benchmark::State& state)
    {
        const BuiltinShaders& shaders = GetBuiltinShaders();
        for (auto _ : state)
        {
            // One iteration is a pass over the whole set, so the reported time is per pass and not
            // per shader.
            for (const std::string& text : shaders.texts)
            {
                Quelvar::ShaderErrors errors;
                // The parsed shader is released at the end of each turn of this loop, so its
                // destruction counts in the parse time.
                std::unique_ptr<Quelvar::ParserShader> parsed = Quelvar::ParseShader(text.data(), text.size(), kGfxRendererOpenGLES20, errors);
                if (parsed == nullptr)
                {
                    state.SkipWithError("a built-in shader failed to parse");
                    return;
                }
                benchmark::DoNotOptimize(parsed.get());
            }
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(shaders.bytes));
    }
    BENCHMARK(BM_ParseBuiltinShaders)->Unit(benchmark::kMicrosecond);

    // The baseline: the same bytes through the engine's file functions.
    void BM_ReadBuiltinShaderFiles(benchmark::State& state)
    {
        const BuiltinShaders& shaders = GetBuiltinShaders();
        for (auto _ : state)
        {
            for (const std::string& path : shaders.paths)
            {
                // A new string for each file, so the read time includes allocating its buffer.
                std::string text;
                if (!ReadFileToString(path, text))
                {
                    state.SkipWithError("a built-in shader cannot be read");
                    return;
                }
                benchmark::DoNotOptimize(text.data());
            }
        }
        // Each iteration reads every file once, hence iterations times the size of the set.
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(shaders.bytes));
    }
    BENCHMARK(BM_ReadBuiltinShaderFiles)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const BuiltinShaders& shaders = GetBuiltinShaders();
    if (shaders.texts.empty())
    {
        std::fprintf(stderr, "no built-in shaders in %s\n", MIREL_BUILTIN_SHADERS_DIR);
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The keys are the names BENCHMARK registers, which are the function names; renaming a
    // function means changing its key here.
    const double parse = reporter.realTime["BM_ParseBuiltinShaders"];
    const double read = reporter.realTime["BM_ReadBuiltinShaderFiles"];
    // Both times are divisors below, so the summary needs both to be positive.
    if (parse > 0 && read > 0)
    {
        // Times are in microseconds per pass over all shaders.
        const double megabytes = double(shaders.bytes) / 1e6;
        std::printf("\n%zu built-in shaders, %zu bytes of source:\n", shaders.texts.size(), shaders.bytes);
        // Megabytes per microsecond times 1e6 gives MB/s: 2,000,000 bytes parsed in 4000 us is 2.0
        // / 4000 * 1e6 = 500 MB/s.
        std::printf("  parse        %8.1f us  %7.1f MB/s\n", parse, megabytes / parse * 1e6);
        std::printf("  file read    %8.1f us  %7.1f MB/s\n", read, megabytes / read * 1e6);
        // With equal bytes the ratio of speeds is the inverse ratio of times: a read of 1000 us
        // against a parse of 4000 us prints 0.25x.
        std::printf("  parsing runs at %.2fx the speed of reading the same bytes\n", read / parse);
    }
    benchmark::Shutdown();
    return 0;
}
