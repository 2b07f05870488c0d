/*
 * Splits a stream of decoded bytes into the files named by the owner's directory, inside a
 * temporary folder, and turns that folder into a cache item at the end. The owner must have parsed
 * and checked its directory before bytes are written, since each write looks up its range there.
 * At most one output file is open at a time, and it may stay open across chunks. Until a commit
 * succeeds the folder belongs to this object, and destruction deletes it.
 */
#include "PlatformDependent/CommonWebPlugin/FileStreamDiskCacheWriter.h"

#include "Platform/Foundation/BackupExclusion.h"
#include "Platform/Linux/FileLock.h"
#include "PlatformDependent/CommonWebPlugin/CachedItemInfo.h"
#include "PlatformDependent/CommonWebPlugin/CachingManager.h"
#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <vector>

namespace
{
    const char kCouldntWriteCacheFile[] = "Couldn't write to cache file!";

    // Every regular file below folder.
    void ExcludeFolderFromBackup(const std::string& folder)
    {
        std::set<std::string> entries;
        // The entries are used as paths just as they come back, without joining them to folder.
        ListDirectoryEntries(folder, entries);
        for (const std::string& entry : entries)
        {
            if (DirectoryExists(entry))
                ExcludeFolderFromBackup(entry);
            else
                ExcludeFileFromBackup(MakeAbsolutePath(entry));
        }
    }
}

bool IsSafeCacheEntryName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    // Goes through the segments between slashes: "a/../b" is refused at its second one, while
    // "a..b" passes because no whole segment is "..". The <= also admits the empty segment after a
    // trailing slash, where the loop then ends.
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

FileStreamDiskCacheWriter::FileStreamDiskCacheWriter(FileStream& owner, const std::string& url, int cacheVersion)
    : m_Owner(owner), m_URL(url), m_CacheVersion(cacheVersion)
{
    // Without a cache or a folder the object still exists but reports nothing yet; Write and
    // Commit set the error when they find the folder name empty.
    Cache* cache = GetCachingManager().GetCurrentCache();
    if (cache != nullptr)
        m_TemporaryFolder = cache->GetTempFolder();
    if (!m_TemporaryFolder.empty())
        m_LockFile = FileLock::CreateLocked(MakeAbsolutePath(JoinPath(m_TemporaryFolder, kCacheLockFileName)).c_str());
}

FileStreamDiskCacheWriter::~FileStreamDiskCacheWriter()
{
    // The output and the lock file are closed before the folder that holds them is deleted. After
    // a successful commit the folder name is empty and nothing is deleted.
    CloseOutput();
    FileLock::Release(m_LockFile);
    m_LockFile = -1;
    if (!m_TemporaryFolder.empty() && DirectoryExists(m_TemporaryFolder))
        DeletePathRecursive(m_TemporaryFolder);
}

void FileStreamDiskCacheWriter::CloseOutput()
{
    if (m_Output.IsOpen())
        m_Output.Close();
    // Write takes an empty name to mean that no file is open, so it must be cleared together with
    // the file.
    m_OutputName.clear();
}

bool FileStreamDiskCacheWriter::ReserveSpace(uint64_t totalSize)
{
    Cache* cache = GetCachingManager().GetCurrentCache();
    // Eviction is attempted only when the free space falls short. Having no cache counts as having
    // no space.
    if (cache == nullptr || (cache->GetFreeSpace() < totalSize && !cache->FreeSpace(totalSize)))
    {
        m_Owner.SetError("Not enough space in cache to write file.");
        return false;
    }
    return true;
}

// Has to pass before the first Write, which joins the names to the folder without looking at them.
bool FileStreamDiskCacheWriter::CheckFileNames()
{
    std::lock_guard<Mutex> lock(m_Owner.GetMutex());
    for (const FileStreamEntry& entry : m_Owner.GetFiles())
    {
        if (!IsSafeCacheEntryName(entry.name))
        {
            // The name is outside input: it stays out of the log.
            m_Owner.SetError("Invalid Mirel Web File (a file name in the directory leads outside the cache folder).");
            return false;
        }
    }
    return true;
}

// With files A [0, 100) and B [100, 250) and a chunk [80, 180), A gets 20 bytes at its position 80
// and is closed, then B is opened and gets 80 bytes from bytes + 20 at its position 0. B stays
// open for the next chunk.
void FileStreamDiskCacheWriter::Write(uint64_t offset, const uint8_t* bytes, size_t length)
{
    const uint64_t end = offset + length;
    std::lock_guard<Mutex> lock(m_Owner.GetMutex());
    const std::vector<FileStreamEntry>& files = m_Owner.GetFiles();
    // Entries are contiguous, so the open file is closed within the chunk before the next entry
    // starts; an entry passed over while another was open is taken on the next walk.
    for (bool walkAgain = true; walkAgain;)
    {
        walkAgain = false;
        bool skipped = false;
        for (const FileStreamEntry& entry : files)
        {
            const uint64_t entryStart = uint64_t(entry.start);
            const uint64_t entryEnd = uint64_t(entry.end);
            // An empty entry has no bytes and gets no file.
            if (entryStart >= entryEnd || entryStart >= end || entryEnd <= offset)
                continue;
            if (entry.name != m_OutputName)
            {
                if (!m_OutputName.empty())
                {
                    skipped = true;
                    continue;
                }
                if (m_TemporaryFolder.empty() || !m_Output.Open(JoinPath(m_TemporaryFolder, entry.name), File::kWritePermission, File::kSilentReturnOnOpenFail))
                {
                    m_Owner.SetError(kCouldntWriteCacheFile);
                    continue;
                }
                m_OutputName = entry.name;
            }
            // The overlap of the file and the chunk, in offsets of the decoded data; the write
            // turns it into a position in the file and one in bytes.
            const uint64_t from = std::max(entryStart, offset);
            const uint64_t to = std::min(entryEnd, end);
            if (!m_Output.WriteAt(int64_t(from - entryStart), bytes + (from - offset), size_t(to - from)))
                m_Owner.SetError(kCouldntWriteCacheFile);
            m_TotalWritten += int64_t(to - from);
            // The last byte of the file is in this chunk, so the output is free for the next
            // entry.
            if (to == entryEnd)
            {
                CloseOutput();
                walkAgain = skipped;
            }
        }
    }
}

void FileStreamDiskCacheWriter::Commit()
{
    // An owner with an error commits nothing, and the destructor then removes the folder.
    if (m_Owner.HasError())
        return;
    CloseOutput();
    Cache* cache = GetCachingManager().GetCurrentCache();
    if (cache == nullptr || m_TemporaryFolder.empty())
    {
        m_Owner.SetError("Couldn't move cache data into place.");
        return;
    }
    cache->GetFolderPath(std::string(), true);

    // The names are copied so that the mutex is not held during the file work below.
    std::vector<std::string> names;
    {
        std::lock_guard<Mutex> lock(m_Owner.GetMutex());
        for (const FileStreamEntry& entry : m_Owner.GetFiles())
            names.push_back(entry.name);
    }
    const size_t infoSize = WriteItemInfo(m_TemporaryFolder, names);
    if (infoSize == 0)
    {
        m_Owner.SetError("Couldn't write cache header file.");
        return;
    }
    // The size registered for the item includes this file: 500 bytes of files and 60 of info count
    // as 560.
    m_TotalWritten += int64_t(infoSize);

    const std::string destination = cache->GetFolderPath(cache->GetItemFolderName(m_URL, m_CacheVersion), false);
    // The lock file is released and deleted before the move so that it does not end up in the
    // finished item. The reset to -1 keeps the destructor from releasing the same descriptor
    // again.
    FileLock::Release(m_LockFile);
    m_LockFile = -1;
    DeletePathRecursive(JoinPath(m_TemporaryFolder, kCacheLockFileName));
    const std::string failure = destination.empty() ? std::string("Couldn't move cache data into place.") : cache->CommitItemFolder(m_TemporaryFolder, destination);
    if (!failure.empty())
    {
        // The folder name is still set here, so the destructor cleans up what was not moved.
        m_Owner.SetError(failure);
        return;
    }
    // The folder is now the cache's; with the name cleared, the destructor leaves it alone.
    m_TemporaryFolder.clear();
    ExcludeFolderFromBackup(destination);
    LogPrintf("%s cached to %s\n", m_URL.c_str(), destination.c_str());
    cache->AddItem(destination, uint64_t(m_TotalWritten));
}
