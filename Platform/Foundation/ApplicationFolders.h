#pragma once
// The application's folders, as the platform hands them out: the bundle's contents folder (which
// holds "Data"), the library folder, the user caches folder and the documents folder.
//
// On Linux each is a setting: the process may set it (tests point them at temporary folders);
// otherwise it defaults as follows.
//   bundle contents  the folder of the running executable
//   library          $XDG_DATA_HOME/mirel/Library   ($HOME/.local/share/mirel/Library)
//   caches           $XDG_CACHE_HOME/mirel          ($HOME/.cache/mirel)
//   documents        $XDG_DATA_HOME/mirel/Documents ($HOME/.local/share/mirel/Documents)
// A folder that cannot be determined (no HOME) is empty. Only the documents folder is created
// (when asked for), as an application's always exists.
#include <string>

enum ApplicationFolder
{
    kApplicationContentsFolder,
    kLibraryFolder,
    kCachesFolder,
    kDocumentsFolder,
};

// Overrides a folder for the rest of the process (empty: back to the default). Set during
// start-up, before other threads ask.
void SetApplicationFolder(ApplicationFolder folder, const std::string& path);

// The application bundle's folder path (computed once and kept).
std::string GetApplicationContentsPath();
// The application's library folder; empty when it cannot be determined.
std::string GetLibraryDirectoryPath();

namespace SystemInfo
{
    // The user caches folder; empty when there is none.
    std::string GetCachesPath();
    // The user documents folder, created when missing; empty when there is none.
    std::string GetDocumentsPath();
}
