#pragma once
// What the two disk-cached file streams share: a temporary folder of the download cache that
// receives the container's files as their decoded bytes arrive, and the commit that moves it
// into place as the item's folder. The owner's directory (its files array, without memory
// blocks) says which bytes belong to which file.
//
// Used on the web stream's worker thread only. Errors go to the owner's error text.
#include "Runtime/Utilities/File.h"

#include <cstdint>
#include <string>

class FileStream;

class FileStreamDiskCacheWriter
{
public:
    // Obtains the temporary folder and creates and locks its "__lock".
    FileStreamDiskCacheWriter(FileStream& owner, const std::string& url, int cacheVersion);
    // Without a commit, closes the files and deletes the temporary folder.
    ~FileStreamDiskCacheWriter();
    FileStreamDiskCacheWriter(const FileStreamDiskCacheWriter&) = delete;
    FileStreamDiskCacheWriter& operator=(const FileStreamDiskCacheWriter&) = delete;

    // Makes room for totalSize bytes when the cache's free space is below it; false (error
    // "Not enough space in cache to write file.") when it cannot.
    bool ReserveSpace(uint64_t totalSize);
    // Refuses a directory whose names would write outside the temporary folder: an empty name,
    // an absolute path, or a ".." segment. False with the error set.
    bool CheckFileNames();
    // Writes the decoded bytes [offset, offset + length) into the files they belong to.
    void Write(uint64_t offset, const uint8_t* bytes, size_t length);
    // Writes the item's "__info" and moves the folder into place; errors as the owner's text.
    void Commit();

    const std::string& GetTemporaryFolder() const { return m_TemporaryFolder; }

private:
    void CloseOutput();

    FileStream& m_Owner;
    std::string m_URL;
    int m_CacheVersion;
    std::string m_TemporaryFolder;   // empty once committed (or when none could be made)
    int m_LockFile = -1;             // "__lock", held open and locked until the commit
    File m_Output;
    std::string m_OutputName;        // entry of the open output file, empty when none
    int64_t m_TotalWritten = 0;      // file bytes and the item "__info"
};

// True when name is a relative path that stays inside the folder it is joined to: not empty, not
// absolute, no ".." segment.
bool IsSafeCacheEntryName(const std::string& name);
