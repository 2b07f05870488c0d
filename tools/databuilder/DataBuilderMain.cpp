// mirel-databuilder: writes the player's "Data" folder ("mainData" with the global managers and
// the first level, the other levels, their shared-assets files and the built-in resources file)
// with the engine's own classes and writer.
//
//   mirel-databuilder <data folder>
//
// The folder is created when missing. Exits with 0 on success, 1 with a message otherwise.
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Utilities/File.h"
#include "tools/databuilder/PlayerDataBuilder.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 1;
    }
    const std::string folder = argv[1];
    if (!CreateDirectoryRecursive(folder))
    {
        std::fprintf(stderr, "%s: cannot create the folder %s\n", argv[0], folder.c_str());
        return 1;
    }
    InitializeEngine();
    if (!DataBuilder::WritePlayerData(folder))
    {
        std::fprintf(stderr, "%s: could not write the data folder %s\n", argv[0], folder.c_str());
        return 1;
    }
    return 0;
}
