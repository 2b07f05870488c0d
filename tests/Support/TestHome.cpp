// Every test process gets a home of its own: before anything else runs, HOME and the XDG
// folders (data, config, cache, state) point into a fresh folder under the system's temporary
// folder, removed when the process exits. So nothing a person's play left in their own folders
// (a stored login, preferences, caches) can change a test's outcome, and no test writes there.
//
// Linked into every test binary as an object (mirel_add_test), so that its constructor runs
// without a reference. A process started by a test inherits the folder through its environment;
// a test binary started by another test process (MIREL_TEST_HOME set) keeps its parent's.
// The graphics driver's shader cache is not the user's state and is slow to rebuild: it stays
// shared between test processes, in the temporary folder, not in the user's cache. Its software
// rasteriser runs without worker threads (below).
//
// A process that ends without running its exit handlers (killed at a time-out, a crash) leaves
// its home behind: the folder's name holds the process id, and a later test process removes the
// homes of processes that are gone once they are two hours old (longer than any test may run),
// so that a home of a live process elsewhere is never taken.
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{
// Plain storage, never destroyed: the exit handler below runs after the static destructors.
char g_Home[4096];
pid_t g_Owner = 0;

void RemoveHome()
{
    // A forked child that exits must not remove its parent's home.
    if (g_Home[0] == '\0' || getpid() != g_Owner)
        return;
    std::error_code error;
    std::filesystem::remove_all(g_Home, error);
}

const char kPrefix[] = "mirel-test-home-";

// Removes the homes left by processes that are gone (see above).
void RemoveStaleHomes(const std::filesystem::path& temporary)
{
    std::error_code error;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (std::filesystem::directory_iterator entry(temporary, error), end; !error && entry != end; entry.increment(error))
    {
        const std::string name = entry->path().filename().string();
        if (name.compare(0, sizeof(kPrefix) - 1, kPrefix) != 0)
            continue;
        char* after = nullptr;
        const long pid = std::strtol(name.c_str() + sizeof(kPrefix) - 1, &after, 10);
        struct stat info;
        if (pid <= 0 || after == nullptr || *after != '-' || lstat(entry->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != getuid())
            continue;
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        std::error_code timeError;
        const auto written = std::filesystem::last_write_time(entry->path(), timeError);
        if (timeError || now - written < std::chrono::hours(2))
            continue;
        std::error_code removeError;
        std::filesystem::remove_all(entry->path(), removeError);
    }
}

__attribute__((constructor(101))) void MakeOwnHome()
{
    const char* inherited = std::getenv("MIREL_TEST_HOME");
    struct stat info;
    if (inherited != nullptr && inherited[0] == '/' && stat(inherited, &info) == 0 && S_ISDIR(info.st_mode))
        return;
    std::error_code error;
    std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error)
        temporary = "/tmp";
    RemoveStaleHomes(temporary);
    std::string pattern = (temporary / (kPrefix + std::to_string(getpid()) + "-XXXXXX")).string();
    if (pattern.size() >= sizeof(g_Home) || mkdtemp(pattern.data()) == nullptr)
    {
        // Without a home of its own a test could read or change the user's: refuse to run.
        std::fprintf(stderr, "test home: cannot make a folder under %s\n", temporary.c_str());
        std::_Exit(1);
    }
    std::memcpy(g_Home, pattern.c_str(), pattern.size() + 1);
    const std::string home = pattern;
    g_Owner = getpid();
    const struct
    {
        const char* variable;
        const char* folder;
    } folders[] = {
        {"XDG_DATA_HOME", "/.local/share"},
        {"XDG_CONFIG_HOME", "/.config"},
        {"XDG_CACHE_HOME", "/.cache"},
        {"XDG_STATE_HOME", "/.local/state"},
    };
    for (const auto& entry : folders)
    {
        const std::string path = home + entry.folder;
        std::filesystem::create_directories(path, error);
        setenv(entry.variable, path.c_str(), 1);
    }
    if (std::getenv("MESA_SHADER_CACHE_DIR") == nullptr)
    {
        const std::string shaders = (temporary / ("mirel-test-mesa-shader-cache-" + std::to_string(getuid()))).string();
        setenv("MESA_SHADER_CACHE_DIR", shaders.c_str(), 1);
    }
    // Mesa's software rasteriser draws a test's frames on the drawing thread itself: its worker
    // threads (one a processor) cost the player runs about a sixth more CPU time than without
    // them (measured on two processors: 59.5 against 51.5 CPU-seconds for a twelfth of them), and
    // the tests run side by side on every processor anyway.
    // The pixels are the same.
    if (std::getenv("LP_NUM_THREADS") == nullptr)
        setenv("LP_NUM_THREADS", "0", 1);
    setenv("HOME", g_Home, 1);
    setenv("MIREL_TEST_HOME", g_Home, 1);
    std::atexit(RemoveHome);
}
}
