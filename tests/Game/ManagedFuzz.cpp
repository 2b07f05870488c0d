// mirel-managed-fuzz: fuzzes a parser of the game's managed code in the player's runtime.
//
//   mirel-managed-fuzz <probe class> [options] [corpus folders or files ...]
//
// The probe class GameTests.<probe class> (module GameTestScripts) offers
//   static int Run(sbyte[] input)     parses the input and checks what it read; it throws only
//                                     for a finding (a fault of the parser);
//   static sbyte[][] Seeds()          optional: the inputs the run starts from.
// Run's result names the road the input took (how far the parse came, which refusal): an input
// whose result has not been seen before joins the corpus, so that mutations reach further. The
// managed code's coverage is invisible to the sanitizer build's fuzzer, so this runner does the
// mutating itself and is built by the plain build, which carries the managed modules.
//
// Options use the fuzzer's spelling so that tools/run-fuzzers.sh runs these targets as it runs
// the others: -max_total_time=S, -runs=N (0 replays the corpus once), -seed=R, -timeout=S,
// -max_len=N, -artifact_prefix=P, -close_fd_mask=M (1 silences standard output, where the engine
// logs, 2 standard error); any other "-name=value" is accepted and ignored. The runner reports on
// standard error. The first
// corpus folder receives the inputs that joined the corpus. A finding, a timeout or a crash fails
// the run; a finding and a timeout save the input as <prefix>crash-<hash> or <prefix>timeout-<hash>.
// The mutations are a function of the seed: -seed=R with -runs=N replays a run exactly.
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Game/GameTestModule.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

struct Options
{
    std::string probe;
    double maxTotalTime = 0;   // 0: no limit but the runs
    long runs = -1;            // -1: no limit but the time
    uint64_t seed = 0;         // 0: from the clock
    double timeout = 10;
    size_t maxLength = 4096;
    std::string artifactPrefix = "./";
    int closeFdMask = 0;
    std::vector<std::string> corpora;
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    if (argc < 2 || argv[1][0] == '-')
        return false;
    options.probe = argv[1];
    for (int i = 2; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument.size() > 1 && argument[0] == '-')
        {
            const size_t equals = argument.find('=');
            if (equals == std::string::npos)
            {
                std::fprintf(stderr, "managed-fuzz: option without a value: %s\n", argument.c_str());
                return false;
            }
            const std::string name = argument.substr(1, equals - 1);
            const std::string value = argument.substr(equals + 1);
            char* end = nullptr;
            auto number = [&](double& out) {
                out = std::strtod(value.c_str(), &end);
                return end != value.c_str() && *end == '\0';
            };
            double parsed = 0;
            bool ok = true;
            if (name == "max_total_time")
                ok = number(options.maxTotalTime);
            else if (name == "runs")
                ok = number(parsed), options.runs = static_cast<long>(parsed);
            else if (name == "seed")
                ok = number(parsed), options.seed = static_cast<uint64_t>(parsed);
            else if (name == "timeout")
                ok = number(options.timeout);
            else if (name == "max_len")
                ok = number(parsed) && parsed >= 1, options.maxLength = static_cast<size_t>(parsed);
            else if (name == "close_fd_mask")
                ok = number(parsed), options.closeFdMask = static_cast<int>(parsed);
            else if (name == "artifact_prefix")
                options.artifactPrefix = value;
            if (!ok)
            {
                std::fprintf(stderr, "managed-fuzz: bad value for -%s: %s\n", name.c_str(), value.c_str());
                return false;
            }
            continue;
        }
        options.corpora.push_back(argument);
    }
    return true;
}

std::string HashText(const Bytes& bytes)
{
    uint64_t hash = 1469598103934665603ull; // FNV-1a
    for (uint8_t byte : bytes)
        hash = (hash ^ byte) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

void SaveInput(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The inputs of files and folders (not recursive); unreadable entries are skipped with a line.
void LoadCorpus(const std::string& path, std::vector<Bytes>& out)
{
    std::error_code error;
    auto loadFile = [&](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        if (!in)
        {
            std::fprintf(stderr, "managed-fuzz: cannot read %s\n", file.c_str());
            return;
        }
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    if (std::filesystem::is_directory(path, error))
    {
        for (const auto& entry : std::filesystem::directory_iterator(path, error))
            if (entry.is_regular_file(error))
                loadFile(entry.path());
    }
    else if (std::filesystem::is_regular_file(path, error))
        loadFile(path);
}

// Byte-level mutations of the usual kinds: bits, bytes and big-endian numbers set to edge
// values, ranges inserted, erased, repeated and spliced from another input, truncation.
class Mutator
{
public:
    Mutator(uint64_t seed, size_t maxLength) : m_Random(seed), m_MaxLength(maxLength) {}

    Bytes Mutate(const Bytes& input, const std::vector<Bytes>& corpus)
    {
        Bytes bytes = input;
        const int count = 1 + static_cast<int>(Below(4));
        for (int i = 0; i < count; ++i)
            MutateOnce(bytes, corpus);
        if (bytes.size() > m_MaxLength)
            bytes.resize(m_MaxLength);
        return bytes;
    }

    size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(m_Random() % n); }

private:
    void MutateOnce(Bytes& bytes, const std::vector<Bytes>& corpus)
    {
        static const int32_t kEdges[] = {0, 1, -1, 2, 3, 4, 5, 7, 8, 16, 32, 64, 0x7F, 0x80, 0xFF, 0x100,
                                         0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF, INT32_MIN};
        switch (Below(bytes.empty() ? 2 : 9))
        {
        case 0: // insert random bytes
        {
            const size_t at = Below(bytes.size() + 1);
            const size_t length = 1 + Below(8);
            for (size_t i = 0; i < length; ++i)
                bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<uint8_t>(m_Random()));
            break;
        }
        case 1: // splice: a range of another input
        {
            if (corpus.empty())
                break;
            const Bytes& other = corpus[Below(corpus.size())];
            if (other.empty())
                break;
            const size_t from = Below(other.size());
            const size_t length = 1 + Below(other.size() - from);
            const size_t at = Below(bytes.size() + 1);
            bytes.insert(bytes.begin() + static_cast<long>(at), other.begin() + static_cast<long>(from),
                         other.begin() + static_cast<long>(from + length));
            break;
        }
        case 2: // flip a bit
            bytes[Below(bytes.size())] ^= static_cast<uint8_t>(1u << Below(8));
            break;
        case 3: // a random byte
            bytes[Below(bytes.size())] = static_cast<uint8_t>(m_Random());
            break;
        case 4: // an edge value as one byte
            bytes[Below(bytes.size())] = static_cast<uint8_t>(kEdges[Below(std::size(kEdges))]);
            break;
        case 5: // an edge value as a big-endian 16- or 32-bit number
        {
            const size_t width = Below(2) == 0 ? 2 : 4;
            const uint32_t value = static_cast<uint32_t>(kEdges[Below(std::size(kEdges))]);
            const size_t at = Below(bytes.size());
            for (size_t i = 0; i < width && at + i < bytes.size(); ++i)
                bytes[at + i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
            break;
        }
        case 6: // erase a range
        {
            const size_t at = Below(bytes.size());
            const size_t length = 1 + Below(std::min<size_t>(bytes.size() - at, 16));
            bytes.erase(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + length));
            break;
        }
        case 7: // repeat a range
        {
            const size_t at = Below(bytes.size());
            const size_t length = 1 + Below(std::min<size_t>(bytes.size() - at, 16));
            const Bytes range(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + length));
            bytes.insert(bytes.begin() + static_cast<long>(at), range.begin(), range.end());
            break;
        }
        default: // cut short
            bytes.resize(Below(bytes.size()));
            break;
        }
    }

    std::mt19937_64 m_Random;
    size_t m_MaxLength;
};

// The input being run, for the watchdog: it saves it when a run outlasts the timeout.
std::atomic<uint64_t> s_RunsStarted{0};
std::atomic<uint64_t> s_RunsEnded{0};
Bytes s_Current;
std::atomic<bool> s_CurrentReady{false};

void StartWatchdog(double timeoutSeconds, std::string prefix)
{
    std::thread([timeoutSeconds, prefix] {
        uint64_t watched = 0;
        Clock::time_point since = Clock::now();
        for (;;)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const uint64_t started = s_RunsStarted.load();
            if (started != watched || s_RunsEnded.load() == started)
            {
                watched = started;
                since = Clock::now();
                continue;
            }
            if (std::chrono::duration<double>(Clock::now() - since).count() < timeoutSeconds)
                continue;
            const std::string path = prefix + "timeout-" + HashText(s_Current);
            if (s_CurrentReady.load())
                SaveInput(path, s_Current);
            std::fprintf(stderr, "managed-fuzz: ERROR: an input ran longer than %.0f s; Test unit written to %s\n",
                         timeoutSeconds, path.c_str());
            std::fflush(stderr);
            _exit(70);
        }
    }).detach();
}

std::string DescribeException(MonoObject* exception)
{
    MonoObject* inner = nullptr;
    MonoString* text = mono_object_to_string(exception, &inner);
    return text != nullptr && inner == nullptr ? ScriptingStringToStdString(text) : mono_class_get_name(mono_object_get_class(exception));
}
} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
    {
        std::fprintf(stderr, "usage: %s <probe class> [-max_total_time=S] [-runs=N] [-seed=R] [-timeout=S] "
                             "[-max_len=N] [-artifact_prefix=P] [corpus folders or files ...]\n", argv[0]);
        return 2;
    }
    if (options.seed == 0)
        options.seed = static_cast<uint64_t>(Clock::now().time_since_epoch().count());

    EnsureGameTestRuntime();
    MonoClass* probe = GetTestModuleClass("GameTestScripts", "GameTests", options.probe.c_str());
    MonoMethod* run = probe != nullptr ? mono_class_get_method_from_name(probe, "Run", 1) : nullptr;
    if (run == nullptr)
    {
        std::fprintf(stderr, "managed-fuzz: GameTests.%s has no static Run(sbyte[])\n", options.probe.c_str());
        return 2;
    }

    std::vector<Bytes> corpus;
    if (MonoMethod* seeds = mono_class_get_method_from_name(probe, "Seeds", 0))
    {
        MonoObject* exception = nullptr;
        MonoArray* arrays = reinterpret_cast<MonoArray*>(mono_runtime_invoke(seeds, nullptr, nullptr, &exception));
        if (exception != nullptr)
        {
            std::fprintf(stderr, "managed-fuzz: %s.Seeds raised: %s\n", options.probe.c_str(), DescribeException(exception).c_str());
            return 1;
        }
        for (uintptr_t i = 0; arrays != nullptr && i < mono_array_length(arrays); ++i)
        {
            const std::vector<int8_t> seed = SByteArray(reinterpret_cast<MonoObject*>(mono_array_get(arrays, MonoArray*, i)));
            corpus.emplace_back(seed.begin(), seed.end());
        }
    }
    for (const std::string& path : options.corpora)
        LoadCorpus(path, corpus);
    if (corpus.empty())
        corpus.emplace_back();
    const size_t seedCount = corpus.size();
    // Silenced once the runtime is up, so that start-up failures are still seen.
    for (int fd : {1, 2})
    {
        if ((options.closeFdMask & fd) == 0)
            continue;
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
        {
            dup2(null, fd);
            close(null);
        }
    }
    const std::string grownCorpus = options.corpora.empty() ? std::string() : options.corpora.front();

    StartWatchdog(options.timeout, options.artifactPrefix);
    std::fprintf(stderr, "managed-fuzz: %s, seed %llu, %zu inputs to start from\n", options.probe.c_str(),
                static_cast<unsigned long long>(options.seed), seedCount);

    Mutator mutator(options.seed, options.maxLength);
    std::set<int32_t> outcomes;
    uint64_t executed = 0;
    size_t added = 0;
    const Clock::time_point start = Clock::now();
    auto timeIsUp = [&] {
        return options.maxTotalTime > 0 && std::chrono::duration<double>(Clock::now() - start).count() >= options.maxTotalTime;
    };

    // The corpus first, as it stands; then mutations until the runs or the time are used up.
    for (uint64_t index = 0;; ++index)
    {
        const bool replaying = index < seedCount;
        if (!replaying)
        {
            if (options.runs == 0 || (options.runs > 0 && static_cast<long>(index - seedCount) >= options.runs) || timeIsUp())
                break;
            if (options.maxTotalTime <= 0 && options.runs < 0)
                break; // no bound was given: replay only
        }
        Bytes input = replaying ? corpus[index] : mutator.Mutate(corpus[mutator.Below(corpus.size())], corpus);

        s_CurrentReady = false;
        s_Current = input;
        s_CurrentReady = true;
        s_RunsStarted.fetch_add(1);
        std::vector<int8_t> signedInput(input.begin(), input.end());
        void* arguments[] = {NewSByteArray(signedInput)};
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(run, nullptr, arguments, &exception);
        s_RunsEnded.fetch_add(1);
        ++executed;

        if (exception != nullptr)
        {
            const std::string path = options.artifactPrefix + "crash-" + HashText(input);
            SaveInput(path, input);
            std::fprintf(stderr, "managed-fuzz: ERROR: %s.Run raised:\n%s\nTest unit written to %s\n",
                         options.probe.c_str(), DescribeException(exception).c_str(), path.c_str());
            std::fprintf(stderr, "stat::number_of_executed_units: %llu\n", static_cast<unsigned long long>(executed));
            return 1;
        }
        const int32_t outcome = UnboxInt(result);
        if (outcomes.insert(outcome).second && !replaying && corpus.size() < 4096)
        {
            corpus.push_back(input);
            ++added;
            if (!grownCorpus.empty())
                SaveInput(grownCorpus + "/" + HashText(input), input);
        }
    }

    std::fprintf(stderr, "stat::number_of_executed_units: %llu\n", static_cast<unsigned long long>(executed));
    std::fprintf(stderr, "stat::new_units_added: %zu\n", added);
    std::fprintf(stderr, "stat::outcomes_seen: %zu\n", outcomes.size());
    return 0;
}
