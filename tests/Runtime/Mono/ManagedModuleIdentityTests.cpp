// The managed modules' files against the identities of the modules the compiled code was made
// from: each way a file can differ, the one line per refused module, and the build's own table
// against the build's managed folder.
#include "Runtime/Mono/ManagedModuleIdentity.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

// Written by the build (Classes/CMakeLists.txt) and linked with the player's registration.
extern const ManagedModuleIdentity kManagedModuleIdentities[];
extern const unsigned kManagedModuleIdentityCount;

namespace
{
// "abc": 3 bytes, MD5 900150983cd24fb0d6963f7d28e17f72.
const ManagedModuleIdentity kAbc = {"Module.dll", 3, "900150983cd24fb0d6963f7d28e17f72"};

void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}
}

TEST(ManagedModuleIdentityTest, EachWayAFileDiffersIsNamed)
{
    TempFolder folder;
    struct Case
    {
        const char* name;
        const char* contents;   // null: no file; "/": a folder
        std::string failure;
    };
    const Case cases[] = {
        {"the module", "abc", ""},
        {"missing", nullptr, "it does not exist"},
        {"a folder", "/", "it is a folder, not a file"},
        {"empty", "", "it is empty"},
        {"short", "ab", "it has 2 bytes where the module this player was built with has 3"},
        {"long", "abcd", "it has 4 bytes where the module this player was built with has 3"},
        {"same size, other bytes", "abd", "its contents differ from the module this player was built with"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder / c.name;
        if (c.contents != nullptr && std::string(c.contents) == "/")
            std::filesystem::create_directory(path);
        else if (c.contents != nullptr)
            Write(path, c.contents);
        EXPECT_EQ(CheckManagedModuleFile(path, kAbc), c.failure);
    }
}

TEST(ManagedModuleIdentityTest, EveryRefusedModuleIsLoggedOnce)
{
    const ManagedModuleIdentity identities[] = {kAbc, {"Other.dll", 3, "900150983cd24fb0d6963f7d28e17f72"}, {"Gone.dll", 1, "00"}};
    RegisterManagedModuleIdentities(identities);
    TempFolder folder;
    Write(folder / "Module.dll", "abc");
    Write(folder / "Other.dll", "xyz");
    {
        LogCapture capture;
        EXPECT_FALSE(CheckManagedModuleFiles(folder.Path()));
        EXPECT_EQ(capture.Count(), 2u);
        EXPECT_EQ(capture.CountContaining("The managed module '" + folder / "Other.dll" + "' is refused: its contents differ"), 1u);
        EXPECT_EQ(capture.CountContaining("The managed module '" + folder / "Gone.dll" + "' is refused: it does not exist."), 1u);
    }
    {
        // No folder: the runtime's start says what is missing.
        LogCapture capture;
        EXPECT_TRUE(CheckManagedModuleFiles(folder / "none"));
        EXPECT_EQ(capture.Count(), 0u);
    }
    RegisterManagedModuleIdentities({});
}

TEST(ManagedModuleIdentityTest, TheBuildsTableMatchesTheBuildsManagedFolder)
{
    ASSERT_GT(kManagedModuleIdentityCount, 0u);
    const std::string managed = std::string(MIREL_TEST_DATA_DIR) + "/Managed";
    bool engine = false, game = false;
    for (unsigned i = 0; i < kManagedModuleIdentityCount; ++i)
    {
        const ManagedModuleIdentity& identity = kManagedModuleIdentities[i];
        SCOPED_TRACE(identity.fileName);
        EXPECT_EQ(CheckManagedModuleFile(managed + "/" + identity.fileName, identity), "");
        engine = engine || std::string(identity.fileName) == "MirelEngine.dll";
        game = game || std::string(identity.fileName) == "GameScripts.dll";
    }
    EXPECT_TRUE(engine);
    EXPECT_TRUE(game);
}
