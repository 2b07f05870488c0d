/*
 * Runs the path functions, folder operations, whole-file helpers, the File class and the
 * application folders against the real file system. Nearly all of the tests work inside a
 * TempFolder of their own and build the files they need with WriteText. The working folder and the
 * application folders are shared by the whole process, so the tests that change them set them back
 * at the end. Failures are checked as closely as successes: what is returned, what is logged and
 * what is left on disk.
 */
#include "Runtime/Utilities/File.h"

#include "Platform/Foundation/ApplicationFolders.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ManualClock.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace
{
    // An ASSERT leaves only the function it stands in, so a failed write is reported with its path
    // but the calling test carries on.
    void WriteText(const std::string& path, const std::string& text)
    {
        ASSERT_TRUE(WriteBytesToFile(text.data(), text.size(), path)) << path;
    }
}

TEST(Paths, StringFunctions)
{
    // Two non-empty parts end up with exactly one slash between them, whether both, one or neither
    // brings it. With an empty part the other comes back without a slash added.
    const struct { const char* a; const char* b; const char* joined; } joins[] = {
        {"a/", "/b", "a/b"}, {"a", "b", "a/b"}, {"", "b", "b"}, {"a", "", "a"}, {"a/", "b", "a/b"}, {"a", "/b", "a/b"},
    };
    for (const auto& c : joins)
        EXPECT_EQ(c.joined, JoinPath(c.a, c.b)) << c.a << " + " << c.b;

    // Only a dot in the last component starts an extension, so "dir.old/file" stays whole, and
    // only the last extension goes: "archive.tar.gz" gives "archive.tar". A trailing slash means
    // an empty last component, with everything before that slash as the parent.
    const struct { const char* path; const char* removed; const char* last; const char* parent; } paths[] = {
        {"dir.old/file", "dir.old/file", "file", "dir.old"},
        {"dir/file.txt", "dir/file", "file.txt", "dir"},
        {"archive.tar.gz", "archive.tar", "archive.tar.gz", ""},
        {"plain", "plain", "plain", ""},
        {"/abs/x.y/", "/abs/x.y/", "", "/abs/x.y"},
    };
    for (const auto& c : paths)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.removed, RemovePathExtension(c.path));
        EXPECT_EQ(c.last, GetLastPathComponent(c.path));
        EXPECT_EQ(c.parent, GetParentPath(c.path));
    }
    EXPECT_EQ("level0.assets", AppendPathExtension("level0", "assets"));
    // With no extension to add, no dot is added either.
    EXPECT_EQ("level0", AppendPathExtension("level0", ""));
    std::string windows = "a\\b\\c.txt";
    ConvertBackslashesToSlashes(windows);
    EXPECT_EQ("a/b/c.txt", windows);
    EXPECT_TRUE(IsAbsolutePath("/x"));
    EXPECT_FALSE(IsAbsolutePath("x/"));
}

TEST(Paths, RelativePathsResolveAgainstTheWorkingFolder)
{
    TempFolder folder;
    const std::string previous = GetCurrentDirectory();
    SetCurrentDirectory(folder.Path());
    // Written by its relative name and then looked up by its absolute one, which shows that both
    // resolve to the same place.
    WriteText("inside.txt", "hello");
    EXPECT_TRUE(FileExists(folder / "inside.txt"));
    EXPECT_EQ(folder / "inside.txt", MakeAbsolutePath("inside.txt"));
    EXPECT_EQ(5u, GetFileLength("inside.txt"));
    // The working folder belongs to the process, so later tests would otherwise start in this one.
    SetCurrentDirectory(previous);
}

TEST(Folders, CreateRecursiveAndDelete)
{
    TempFolder folder;
    EXPECT_TRUE(CreateDirectoryRecursive(folder / "a/b/c"));
    EXPECT_TRUE(DirectoryExists(folder / "a"));
    EXPECT_TRUE(DirectoryExists(folder / "a/b/c"));
    EXPECT_TRUE(CreateDirectory(folder / "a/b"));     // exists already

    WriteText(folder / "a/file", "x");
    // A folder that exists counts as success, but a file of that name does not.
    EXPECT_FALSE(CreateDirectory(folder / "a/file"));
    // The file in the middle of the path stops the recursion, and nothing is created below it.
    EXPECT_FALSE(CreateDirectoryRecursive(folder / "a/file/deeper"));
    EXPECT_FALSE(DirectoryExists(folder / "a/file/deeper"));

    WriteText(folder / "a/b/c/leaf.txt", "leaf");
    ASSERT_EQ(0, symlink((folder / "a/b").c_str(), (folder / "link").c_str()));
    EXPECT_TRUE(DeletePathRecursive(folder / "link"));    // removes the link, not what it points at
    EXPECT_TRUE(DirectoryExists(folder / "a/b/c"));
    EXPECT_TRUE(DeletePathRecursive(folder / "a"));
    EXPECT_FALSE(DirectoryExists(folder / "a"));
    // Deleting what is no longer there reports failure.
    EXPECT_FALSE(DeletePathRecursive(folder / "a"));
}

TEST(Folders, ListingSkipsIgnoredNames)
{
    TempFolder folder;
    // The suffix test ignores case, as "DATA.TMP" is skipped, and needs the whole ending, as
    // "x.tm" and "a.tmp2" are kept. "CVS" is matched as a full name, so "cvsfile" is listed.
    for (const char* name : {".svn", "CVS", "backup~", "DATA.TMP", "x.tm", "level0", "cvsfile", ".tmp", "a.tmp2"})
        WriteText(folder / name, "x");
    // A set makes the comparison independent of the order in which the file system returns
    // entries. Each entry carries the folder's path in front.
    std::set<std::string> entries;
    ASSERT_TRUE(ListDirectoryEntries(folder.Path(), entries));
    const std::set<std::string> expected = {folder / "x.tm", folder / "level0", folder / "cvsfile", folder / "a.tmp2"};
    EXPECT_EQ(expected, entries);
    EXPECT_FALSE(ListDirectoryEntries(folder / "missing", entries));
}

TEST(Folders, PathInUseFollowsExclusiveLocks)
{
    TempFolder folder;
    CreateDirectory(folder / "item");
    // A folder counts as in use through the "__lock" file inside it. The file's mere presence is
    // not enough; somebody must hold an exclusive lock on it.
    WriteText(folder / "item/__lock", "");
    EXPECT_FALSE(IsPathInUse(folder / "item"));
    EXPECT_FALSE(IsPathInUse(folder / "missing"));

    // flock locks belong to the open file description: a second open in this process conflicts.
    const int fd = open((folder / "item/__lock").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(0, flock(fd, LOCK_EX));
    // The answer is the same whether the lock file or the folder around it is asked about.
    EXPECT_TRUE(IsPathInUse(folder / "item/__lock"));
    EXPECT_TRUE(IsPathInUse(folder / "item"));
    flock(fd, LOCK_UN);
    close(fd);
    EXPECT_FALSE(IsPathInUse(folder / "item"));
}

TEST(WholeFiles, ReadAndWrite)
{
    TempFolder folder;
    WriteText(folder / "ten", "0123456789");
    EXPECT_EQ(10u, GetFileLength(folder / "ten"));
    // A missing file also has length 0, so the length alone can't tell it from an empty one.
    EXPECT_EQ(0u, GetFileLength(folder / "missing"));
    // A folder has no length (its end offset is the file system's own value, the largest off_t
    // on ext4), so that folder sizes summed over their entries stay true.
    ASSERT_TRUE(CreateDirectoryRecursive(folder / "sub"));
    EXPECT_EQ(0u, GetFileLength(folder / "sub"));

    char buffer[10];
    EXPECT_TRUE(ReadFromFile(folder / "ten", buffer, 10));
    EXPECT_EQ(0, std::memcmp(buffer, "0123456789", 10));
    char larger[11];
    // All the requested bytes must be there: 11 from a file of 10 fails, where File::ReadAt would
    // return the shorter count.
    EXPECT_FALSE(ReadFromFile(folder / "ten", larger, 11));

    std::string text;
    EXPECT_TRUE(ReadFileToString(folder / "ten", text));
    EXPECT_EQ("0123456789", text);
    WriteText(folder / "empty", "");
    // An empty buffer may have no storage: nothing is handed to the C library.
    EXPECT_TRUE(WriteBytesToFile(nullptr, 0, folder / "nothing"));
    EXPECT_TRUE(FileExists(folder / "nothing"));
    EXPECT_EQ(0u, GetFileLength(folder / "nothing"));
    // Old text shows that reading an empty file really clears the string instead of leaving it
    // alone.
    text = "stale";
    EXPECT_TRUE(ReadFileToString(folder / "empty", text));
    EXPECT_EQ("", text);
    EXPECT_FALSE(ReadFileToString(folder / "missing", text));
    // A folder in a file's place (a download cache's "__info", say) is no file to read: its end
    // offset would have sized the text.
    text = "stale";
    EXPECT_FALSE(ReadFileToString(folder / "sub", text));
    // A refused read leaves the caller's string as it was.
    EXPECT_EQ("stale", text);

    // Written atomically: the new content replaces the old whole, nothing is left beside it, and
    // a place that cannot be written is refused with nothing created.
    EXPECT_TRUE(WriteBytesToFileAtomically("new", 3, folder / "ten"));
    EXPECT_TRUE(ReadFileToString(folder / "ten", text));
    EXPECT_EQ("new", text);
    // No temporary sibling may remain once the write has succeeded.
    EXPECT_FALSE(FileExists(folder / "ten.tmp"));
    EXPECT_FALSE(WriteBytesToFileAtomically("x", 1, folder / "no such folder/file"));
    EXPECT_FALSE(FileExists(folder / "no such folder"));
}

TEST(FileObject, ReadAtKeepsItsPositionAndStopsAtTheEnd)
{
    TempFolder folder;
    WriteText(folder / "ten", "0123456789");
    File file;
    ASSERT_TRUE(file.Open(folder / "ten", File::kReadPermission));
    char buffer[16] = {};
    // The position ends up behind the bytes read, 2 + 4 = 6.
    EXPECT_EQ(4u, file.ReadAt(2, buffer, 4));
    EXPECT_EQ(0, std::memcmp(buffer, "2345", 4));
    EXPECT_EQ(6, file.GetPosition());
    EXPECT_EQ(4u, file.ReadAt(6, buffer, 8));     // past the end: what is there
    EXPECT_EQ(10, file.GetPosition());
    // Reading at the very end gives 0 bytes and does not move the position.
    EXPECT_EQ(0u, file.ReadAt(10, buffer, 8));
    EXPECT_EQ(10, file.GetPosition());
    EXPECT_EQ(3u, file.ReadAt(0, buffer, 3));     // seeks back after the end was hit
    EXPECT_EQ(0, std::memcmp(buffer, "012", 3));
    EXPECT_EQ(3, file.GetPosition());
    EXPECT_FALSE(file.Write("x", 1));             // read-only stream
    EXPECT_TRUE(file.Close());
    // Closing also forgets the path.
    EXPECT_EQ("", file.GetPath());
}

TEST(FileObject, WriteAtAndAppend)
{
    TempFolder folder;
    WriteText(folder / "ten", "0123456789");
    File file;
    ASSERT_TRUE(file.Open(folder / "ten", File::kAppendPermission));
    // Append mode starts at the end of the existing 10 bytes, so the two bytes written next bring
    // the position to 12.
    EXPECT_EQ(10, file.GetPosition());
    EXPECT_TRUE(file.Write("ab", 2));
    EXPECT_EQ(12, file.GetPosition());
    file.Close();

    // Opening for reading and writing must not truncate: only offsets 3 and 4 are replaced, and
    // the "ab" appended before survives.
    ASSERT_TRUE(file.Open(folder / "ten", File::kReadWritePermission));
    EXPECT_TRUE(file.WriteAt(3, "XY", 2));
    EXPECT_EQ(5, file.GetPosition());
    // Closed before the text is read through its path, so no write is still waiting in the stream.
    file.Close();
    std::string text;
    ReadFileToString(folder / "ten", text);
    EXPECT_EQ("012XY56789ab", text);
}

TEST(FileObject, OperationsWithoutAStreamAreRefused)
{
    File file;
    // The refusals are expected to log errors. LogCapture collects them for the checks below.
    LogCapture capture;
    ConsoleCapture console;
    char buffer[4];
    EXPECT_EQ(0u, file.ReadAt(0, buffer, 4));
    EXPECT_FALSE(file.Write(buffer, 4));
    EXPECT_FALSE(file.WriteAt(0, buffer, 4));
    console.Stop();
    EXPECT_TRUE(capture.Contains("Reading failed because the file was not opened"));
    // One message from Write and one from WriteAt.
    EXPECT_EQ(2u, capture.CountContaining("Writing failed because the file was not opened"));
}

TEST(FileObject, OpenFailureMessagesAndRetries)
{
    TempFolder folder;
    // Stands in for real time: the waits between attempts are recorded and move this clock
    // forward, so the test need not sleep.
    ManualClock clock;
    {
        LogCapture capture;
        ConsoleCapture console;
        File file;
        EXPECT_FALSE(file.Open(folder / "missing", File::kReadPermission, File::kRetryOnOpenFail));
        console.Stop();
        // Four waits of 200000000 ns, 0.2 s each, make the 0.8 s checked below.
        ASSERT_EQ(4u, clock.Sleeps().size());
        EXPECT_EQ(200000000, clock.Sleeps()[0].nanoseconds);
        EXPECT_NEAR(0.8, clock.GetTimeSinceStartup(), 1e-6);
        // The error is logged once for the whole series of attempts, not once per attempt.
        EXPECT_EQ(1u, capture.CountContaining("Failed to open file at path: " + (folder / "missing")));
    }
    {
        LogCapture capture;
        File file;
        EXPECT_FALSE(file.Open(folder / "missing", File::kReadPermission, File::kSilentReturnOnOpenFail));
        EXPECT_EQ(0u, capture.Count());
        // The clock is shared with the block above, so a count still at 4 means that the silent
        // open did not wait at all.
        EXPECT_EQ(4u, clock.Sleeps().size());
    }
}

TEST(ApplicationFolders, ComeFromTheSettingsAndAreCreatedOnDemand)
{
    TempFolder folder;
    SetApplicationFolder(kApplicationContentsFolder, folder / "Bundle");
    SetApplicationFolder(kCachesFolder, folder / "Caches/mirel");
    SetApplicationFolder(kDocumentsFolder, folder / "Documents");
    // The data and streaming folders are derived from the contents folder, so setting that one
    // moves both.
    EXPECT_EQ(folder / "Bundle/Data", GetDataFolder());
    EXPECT_EQ(folder / "Bundle/Data/Raw", GetStreamingAssetsFolder());
    EXPECT_EQ(folder / "Caches/mirel", GetTemporaryCacheFolder());
    // Nothing in this test creates the folder; asking for its path did.
    EXPECT_TRUE(DirectoryExists(folder / "Caches/mirel"));
    EXPECT_EQ(folder / "Documents", GetPersistentDataFolder());
    EXPECT_TRUE(DirectoryExists(folder / "Documents"));

    // A plain file where a parent folder is needed makes creation impossible, and the getter then
    // returns an empty path instead of one that can't be used.
    WriteText(folder / "blocked", "file");
    SetApplicationFolder(kDocumentsFolder, folder / "blocked/Documents");
    EXPECT_EQ("", GetPersistentDataFolder());
    // The settings outlive the test, so all three are reset before the fallback is checked.
    for (ApplicationFolder kind : {kApplicationContentsFolder, kCachesFolder, kDocumentsFolder})
        SetApplicationFolder(kind, "");
    EXPECT_FALSE(GetApplicationContentsPath().empty());   // the executable's folder
}
