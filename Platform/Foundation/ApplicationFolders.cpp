/*
 * Turns a folder kind into a path. The four getters all go through Folder, which prefers an
 * override stored by SetApplicationFolder and otherwise works out a default from the environment
 * or the running executable. The overrides are shared between threads under one mutex, and an
 * empty path means that no folder could be worked out.
 */
#include "Platform/Foundation/ApplicationFolders.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace
{
    std::mutex g_FoldersLock;
    // Indexed by ApplicationFolder, so its size must grow with the enum.
    std::string g_Overrides[4];

    // A relative or empty variable is passed over like an unset one: with XDG_CACHE_HOME=cache and
    // HOME=/home/a the caches base is /home/a/.cache.
    std::string EnvironmentFolder(const char* variable, const char* homeRelative)
    {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] == '/')
            return value;
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0')
            return std::string();
        return std::string(home) + homeRelative;
    }

    std::string ExecutableFolder()
    {
        char path[4096];
        // readlink writes no terminating zero, so the string below is built from the returned
        // length.
        const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
        if (length <= 0)
            return std::string();
        std::string folder(path, static_cast<size_t>(length));
        const size_t slash = folder.rfind('/');
        return slash == std::string::npos ? std::string() : folder.substr(0, slash);
    }

    std::string DefaultFolder(ApplicationFolder folder)
    {
        switch (folder)
        {
            case kApplicationContentsFolder:
            {
                static const std::string executableFolder = ExecutableFolder();
                return executableFolder;
            }
            case kLibraryFolder:
            {
                const std::string data = EnvironmentFolder("XDG_DATA_HOME", "/.local/share");
                // An empty base is passed on as it is; appending to it would give /mirel/Library
                // at the root of the file system.
                return data.empty() ? data : data + "/mirel/Library";
            }
            case kCachesFolder:
            {
                const std::string cache = EnvironmentFolder("XDG_CACHE_HOME", "/.cache");
                return cache.empty() ? cache : cache + "/mirel";
            }
            case kDocumentsFolder:
            {
                const std::string data = EnvironmentFolder("XDG_DATA_HOME", "/.local/share");
                return data.empty() ? data : data + "/mirel/Documents";
            }
        }
        return std::string();
    }

    std::string Folder(ApplicationFolder folder)
    {
        {
            std::lock_guard<std::mutex> lock(g_FoldersLock);
            if (!g_Overrides[folder].empty())
                return g_Overrides[folder];
        }
        return DefaultFolder(folder);
    }
}

void SetApplicationFolder(ApplicationFolder folder, const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_FoldersLock);
    g_Overrides[folder] = path;
}

std::string GetApplicationContentsPath() { return Folder(kApplicationContentsFolder); }
std::string GetLibraryDirectoryPath() { return Folder(kLibraryFolder); }
std::string SystemInfo::GetCachesPath() { return Folder(kCachesFolder); }
std::string SystemInfo::GetDocumentsPath()
{
    // An application's documents folder always exists; a failure shows when it is written to.
    const std::string folder = Folder(kDocumentsFolder);
    std::error_code error;
    // The error_code overload keeps a failed creation from throwing. An overridden folder is
    // created too.
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    return folder;
}
