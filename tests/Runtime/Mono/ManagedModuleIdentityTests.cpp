// The managed modules' files against the identities of the modules the compiled code was made
// from: each way a file can differ, the one line per refused module, and the build's own table
// against the build's managed folder.
#include "Platform/CommonCrypto/Md5Digest.h"
#include "Runtime/Mono/ManagedModuleIdentity.h"
#include "Platform/CommonCrypto/Md5Digest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

namespace
{
std::string HexDigestOf(const std::string& bytes)
{
    uint8_t digest[kMd5DigestLength];
    Md5Digest(bytes.data(), bytes.size(), digest);
    char hex[2 * kMd5DigestLength + 1];
    for (size_t b = 0; b < kMd5DigestLength; ++b)
        std::snprintf(hex + 2 * b, 3, "%02x", digest[b]);
    return hex;
}
}

// The check reads a module in blocks of 64 KB: sizes on each side of a block's end match the
// digest of their whole bytes, and a byte changed in the last block is found.
TEST(ManagedModuleIdentityTest, ModulesReadInBlocksHaveTheirWholeDigest)
{
    TempFolder folder;
    const size_t sizes[] = {1, 65535, 65536, 65537, 3 * 65536 + 5};
    for (size_t size : sizes)
    {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 131 + size) & 0xFF);
        const std::string path = folder / ("Blocks" + std::to_string(size) + ".dll");
        Write(path, bytes);
        const std::string digest = HexDigestOf(bytes);
        const ManagedModuleIdentity identity = {"Blocks.dll", size, digest.c_str()};
        EXPECT_EQ(CheckManagedModuleFile(path, identity), "");
        bytes[size - 1] = static_cast<char>(bytes[size - 1] ^ 1);
        Write(path, bytes);
        EXPECT_EQ(CheckManagedModuleFile(path, identity), "its contents differ from the module this player was built with");
    }
}

// Modules of many sizes, checked on one thread or several: each refused one is logged once, in
// the table's order whatever order the checks end in, and the matching ones not at all.
TEST(ManagedModuleIdentityTest, ManyModulesAreRefusedInTheTablesOrder)
{
    constexpr int kModules = 12;
    TempFolder folder;
    std::vector<std::string> names, digests;
    std::vector<ManagedModuleIdentity> identities;
    std::vector<std::string> expected;
    for (int i = 0; i < kModules; ++i)
    {
        names.push_back("Module" + std::to_string(i) + ".dll");
        // Sizes that rise and fall, so that the largest-first order is not the table's.
        const std::string bytes(static_cast<size_t>(1 + (i * 7) % 13) * 4096, static_cast<char>('a' + i));
        Write(folder / names.back(), bytes);
        // Every third matches; of the others, one in two records another size, the rest another digest.
        digests.push_back(i % 3 == 1 ? HexDigestOf(bytes) : "0123456789abcdef0123456789abcdef");
        if (i % 3 != 1)
            expected.push_back("The managed module '" + folder / names.back() + "' is refused: ");
    }
    for (int i = 0; i < kModules; ++i)
    {
        const uint64_t size = static_cast<uint64_t>(1 + (i * 7) % 13) * 4096;
        identities.push_back({names[i].c_str(), i % 3 != 1 && i % 2 == 0 ? size + 1 : size, digests[i].c_str()});
    }
    RegisterManagedModuleIdentities(identities);
    // On the calling thread alone (the player's choice while the GL driver loads) and side by side.
    for (unsigned threads : {0u, 1u, 3u, kManagedModuleCheckThreads})
    {
        SCOPED_TRACE(threads);
        LogCapture capture;
        EXPECT_FALSE(CheckManagedModuleFiles(folder.Path(), threads));
        const std::vector<CapturedLog> entries = capture.Entries();
        ASSERT_EQ(entries.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(entries[i].message.rfind(expected[i], 0), 0u) << entries[i].message;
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

TEST(ManagedModuleIdentityTest, ALargeModuleIsDigestedWholeAndEveryFileOfManyIsChecked)
{
    // Files larger than the check's read piece, checked side by side: each is digested whole (a
    // byte changed near its end is found), and every file of the table gets its own verdict.
    TempFolder folder;
    std::string large(700 * 1024 + 13, '\0');
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>((i * 131) ^ (i >> 9));
    uint8_t digest[kMd5DigestLength];
    Md5Digest(large.data(), large.size(), digest);
    static const char kHex[] = "0123456789abcdef";
    std::string md5;
    for (uint8_t byte : digest)
        md5 += {kHex[byte >> 4], kHex[byte & 15]};
    std::string changed = large;
    changed[changed.size() - 5] ^= 1;
    Write(folder / "Large.dll", large);
    Write(folder / "Changed.dll", changed);
    for (int i = 0; i < 6; ++i)
        Write(folder / ("Small" + std::to_string(i) + ".dll"), "abc");
    std::vector<std::string> names = {"Large.dll", "Changed.dll"};
    std::vector<ManagedModuleIdentity> identities = {{"Large.dll", large.size(), md5.c_str()}, {"Changed.dll", large.size(), md5.c_str()}};
    for (int i = 0; i < 6; ++i)
        names.push_back("Small" + std::to_string(i) + ".dll");
    for (int i = 0; i < 6; ++i)
        identities.push_back({names[2 + i].c_str(), 3, i == 3 ? "00000000000000000000000000000000" : kAbc.md5});

    EXPECT_EQ(CheckManagedModuleFile(folder / "Large.dll", identities[0]), "");
    EXPECT_EQ(CheckManagedModuleFile(folder / "Changed.dll", identities[1]), "its contents differ from the module this player was built with");
    RegisterManagedModuleIdentities(identities);
    {
        LogCapture capture;
        EXPECT_FALSE(CheckManagedModuleFiles(folder.Path()));
        EXPECT_EQ(capture.Count(), 2u);
        EXPECT_EQ(capture.CountContaining("The managed module '" + folder / "Changed.dll" + "' is refused: its contents differ"), 1u);
        EXPECT_EQ(capture.CountContaining("The managed module '" + folder / "Small3.dll" + "' is refused: its contents differ"), 1u);
    }
    RegisterManagedModuleIdentities({});

    // The digest given in pieces is the digest of the whole.
    Md5Stream pieces;
    pieces.Update(large.data(), 1);
    pieces.Update(large.data() + 1, 65536);
    pieces.Update(large.data() + 65537, large.size() - 65537);
    uint8_t pieceDigest[kMd5DigestLength];
    pieces.Finish(pieceDigest);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pieceDigest), kMd5DigestLength), std::string(reinterpret_cast<char*>(digest), kMd5DigestLength));
}
