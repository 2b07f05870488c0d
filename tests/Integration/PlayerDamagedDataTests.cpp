// The player over a Data folder damaged one file at a time, as a failed copy or a bad disk
// damages it: every file of the tests' Data folder cut 100 bytes short, garbled (its first 16
// bytes inverted) and removed, one entry of the built-in resources broken, and the game and
// engine modules replaced by a module of another build. Each case logs
// its message exactly once and ends with its status, never with a crash. What the player reads
// at start-up (mainData, the built-in resources, the managed modules) ends it with status 1; a
// level's files are checked when the level loads (the scripted player loads both further
// levels) and the player goes on without what they held.
#include "tests/Integration/PlayerProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace player_process;

enum class Damage
{
    kTruncate,             // the last 100 bytes cut off
    kGarble,               // the first 16 bytes inverted (xor 0x5A): a serialized file's header, a module's file header
    kRemove,
    kBreakResourceEntry,   // the built-in GUI-texture shader's object listed as a text asset
    kForeignModule,        // replaced by a valid module of another build (the tests' own, compiled apart)
};

const char* const kDamageNames[] = {"truncated", "garbled", "removed", "entry broken", "replaced by another build's module"};

struct DamagedFileCase
{
    std::string file;      // in the Data folder
    Damage damage;
    int exitCode;
    std::string message;   // "{Data}": the Data folder, "{size}": the intact file's size, "{short}": 100 less
};

// A serialized file's version 9 with its bytes inverted, as the reader reports it.
const std::string kGarbledVersion = "its format version 1515870803 is not supported";

// The three damages of one file, with the file's status and the message of each.
void AddFile(std::vector<DamagedFileCase>& cases, const std::string& file, int exitCode, const std::string& truncated,
             const std::string& garbled, const std::string& removed)
{
    cases.push_back({file, Damage::kTruncate, exitCode, truncated});
    cases.push_back({file, Damage::kGarble, exitCode, garbled});
    cases.push_back({file, Damage::kRemove, exitCode, removed});
}

std::vector<DamagedFileCase> DamagedFileCases()
{
    const std::string truncatedFile = "it is truncated: its header gives {size} bytes, the file has {short}";
    std::vector<DamagedFileCase> cases;

    // The settings managers, read before the graphics device exists.
    const std::string settings = "PlayerInitEngineNoGraphics settings: Could not preload global game manager #0: the file '{Data}/mainData' could not be read: ";
    AddFile(cases, "mainData", 1, settings + truncatedFile + "\n", settings + kGarbledVersion + "\n", "No mainData file was found, quitting player!\n");

    // The built-in resources, which every frame draws with.
    const std::string builtin = "The built-in resources file '{Data}/mirel default resources' could not be read: ";
    AddFile(cases, "mirel default resources", 1, builtin + truncatedFile + "; quitting player!\n",
            builtin + kGarbledVersion + "; quitting player!\n", builtin + "it does not exist; quitting player!\n");
    cases.push_back({"mirel default resources", Damage::kBreakResourceEntry, 0,
                     "The resource Internal-GUITexture.shader could not be loaded from the resource file!\n"});

    // The levels' shared assets and the further levels, checked when their level loads.
    const std::pair<const char*, const char*> sharedAssets[] = {
        {"sharedassets0.assets", "mainData"}, {"sharedassets1.assets", "level0"}, {"sharedassets2.assets", "level1"}};
    for (const auto& [file, level] : sharedAssets)
    {
        const std::string head = std::string("The file '{Data}/") + file + "' could not be read: ";
        const std::string tail = std::string(". The level '") + level + "' is loaded without its shared assets.\n";
        AddFile(cases, file, 0, head + truncatedFile + tail, head + kGarbledVersion + tail, head + "it does not exist" + tail);
    }
    const std::pair<const char*, int> levels[] = {{"level0", 1}, {"level1", 2}};
    for (const auto& [file, index] : levels)
    {
        const std::string head = std::string("The level file '") + file + "' could not be opened; the level is loaded without objects. The file '{Data}/" + file +
                                 "' could not be read: ";
        AddFile(cases, file, 0, head + truncatedFile + ".\n", head + kGarbledVersion + ".\n",
                "Level '' (" + std::to_string(index) + ") couldn't be loaded because its file '{Data}/" + file + "' does not exist.\n");
    }

    // The managed modules whose compiled code the player carries, refused before the runtime
    // starts. (MirelTestScripts.dll, also in the tests' folder, is the scripted player's own
    // module, loaded only when a test script asks for it.)
    const char* const modules[] = {"GameScripts.dll", "MirelEngine.dll", "MirelInvoke.dll", "mscorlib.dll", "System.dll", "System.Core.dll",
                                   "System.Configuration.dll", "System.Xml.dll", "System.Security.dll", "System.Numerics.dll", "Mono.Security.dll"};
    for (const char* module : modules)
    {
        const std::string head = std::string("The managed module '{Data}/Managed/") + module + "' is refused: ";
        AddFile(cases, std::string("Managed/") + module, 1, head + "it has {short} bytes where the module this player was built with has {size}.",
                head + "its contents differ from the module this player was built with.", head + "it does not exist.");
    }
    for (const char* module : {"GameScripts.dll", "MirelEngine.dll"})
        cases.push_back({std::string("Managed/") + module, Damage::kForeignModule, 1,
                         std::string("The managed module '{Data}/Managed/") + module + "' is refused: it has "});
    return cases;
}

// Replaces the file with new bytes (a fresh file: the bundle's files may be links into the
// build).
void Rewrite(const std::string& path, const std::string& bytes)
{
    fs::remove(path);
    std::ofstream(path, std::ios::binary) << bytes;
}

// The object-table entry of the built-in GUI-texture shader (path ID 9002, class 48, short path
// IDs: path ID, start, size, type, then the 16-bit class) gets class 49. Empty when applied.
std::string BreakResourceEntry(std::string& bytes)
{
    const char entry[] = {char(9002 & 0xFF), char(9002 >> 8), 0, 0};
    for (size_t at = bytes.find(std::string(entry, 4)); at != std::string::npos; at = bytes.find(std::string(entry, 4), at + 1))
        if (at + 18 <= bytes.size() && bytes[at + 16] == 48 && bytes[at + 17] == 0)
        {
            bytes[at + 16] = 49;
            return std::string();
        }
    return "no object-table entry of path ID 9002 and class 48";
}

// Empty when applied, else what went wrong.
std::string Apply(const DamagedFileCase& c, const std::string& path)
{
    if (!fs::exists(path))
        return "the intact Data folder has no " + c.file;
    std::string bytes = ReadAll(path);
    switch (c.damage)
    {
        case Damage::kTruncate:
            Rewrite(path, bytes.substr(0, bytes.size() - 100));
            return std::string();
        case Damage::kGarble:
            for (size_t i = 0; i < 16 && i < bytes.size(); ++i)
                bytes[i] = char(bytes[i] ^ 0x5A);
            Rewrite(path, bytes);
            return std::string();
        case Damage::kRemove:
            fs::remove(path);
            return std::string();
        case Damage::kForeignModule:
        {
            const std::string other = fs::path(path).parent_path() / "MirelTestScripts.dll";
            if (!fs::exists(other))
                return "the intact Data folder has no Managed/MirelTestScripts.dll";
            Rewrite(path, ReadAll(other));
            return std::string();
        }
        case Damage::kBreakResourceEntry:
        {
            const std::string failure = BreakResourceEntry(bytes);
            if (failure.empty())
                Rewrite(path, bytes);
            return failure;
        }
    }
    return "unknown damage";
}

std::string Expand(std::string text, const std::string& data, uint64_t size)
{
    const std::pair<std::string, std::string> placeholders[] = {
        {"{Data}", data}, {"{size}", std::to_string(size)}, {"{short}", std::to_string(size - 100)}};
    for (const auto& [name, value] : placeholders)
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size()))
            text.replace(at, name.size(), value);
    return text;
}

struct CaseRun
{
    std::string setupFailure;
    std::string message;   // expanded
    RunResult run;
};

// The scripted player, at 60 frames a second, loads the two further levels (their files and
// shared assets) while it runs its 60 frames.
CaseRun RunCase(const DamagedFileCase& c)
{
    CaseRun result;
    PlayerBundle bundle;
    TempFolder home;
    if (!bundle.Make(MIREL_SCRIPTED_PLAYER_PATH))
    {
        result.setupFailure = "the bundle could not be made";
        return result;
    }
    const std::string path = bundle.Data() + "/" + c.file;
    const uint64_t size = fs::exists(path) ? fs::file_size(path) : 0;
    result.setupFailure = Apply(c, path);
    if (!result.setupFailure.empty())
        return result;
    result.message = Expand(c.message, bundle.Data(), size);
    const std::string script = home / "script.txt";
    std::ofstream(script) << "1 target-frame-rate 60\n10 load-level #1\n25 load-level #2\n";
    result.run = RunPlayer("-frames 60", bundle.Player(), "MIREL_TEST_SCRIPT=" + script + " XDG_DATA_HOME=" + home.Path());
    return result;
}
}

TEST(PlayerDamagedDataFolderTest, EachDamagedFileIsReportedOnceAndEndsWithItsStatus)
{
    const std::vector<DamagedFileCase> cases = DamagedFileCases();
    // The runs mostly wait for their frames: a few at a time keep the table's time down.
    std::vector<CaseRun> runs(cases.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&] {
            for (size_t at = next++; at < cases.size(); at = next++)
                runs[at] = RunCase(cases[at]);
        });
    for (std::thread& worker : workers)
        worker.join();

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const DamagedFileCase& c = cases[i];
        const CaseRun& r = runs[i];
        SCOPED_TRACE(c.file + " " + kDamageNames[static_cast<int>(c.damage)]);
        ASSERT_EQ(r.setupFailure, "");
        EXPECT_EQ(r.run.exitCode, c.exitCode) << r.run.output;
        EXPECT_EQ(CountOf(r.run.output, r.message), 1) << r.message << "\n" << r.run.output;
        for (const char* crash : {"Native Crash Reporting", "Got a SIGABRT", "terminate called", "Unhandled", "Failed to load AOT module"})
            EXPECT_EQ(CountOf(r.run.output, crash), 0) << crash << "\n" << r.run.output;
    }
}
