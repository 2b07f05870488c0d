#pragma once
// The engine's file layer: File (a C stdio stream that remembers its path and position), path
// string functions, folder queries, recursive creation and deletion, folder listing, whole-file
// operations and the application folders. Paths are byte strings with "/" as separator; every
// operation that touches the file system first makes its path absolute against the working
// folder (set to the data folder during start-up).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

// ---- Paths ----------------------------------------------------------------------------------

bool IsAbsolutePath(const std::string& path);
const std::string& GetCurrentDirectory();
void SetCurrentDirectory(const std::string& path);
// The process's own working folder (what relative paths of the C library resolve against, not the
// engine's working folder above); empty when it cannot be read.
std::string GetProcessWorkingFolder();
// The path itself when absolute, else JoinPath(working folder, path).
std::string MakeAbsolutePath(const std::string& path);
// Joins with exactly one "/" at the joint (none when one part is empty).
std::string JoinPath(const std::string& a, const std::string& b);
std::string AppendPathExtension(const std::string& path, const std::string& extension);
std::string GetLastPathComponent(const std::string& path);
std::string GetParentPath(const std::string& path);
// The text before the last "." unless the last "/" comes after it.
std::string RemovePathExtension(const std::string& path);
void ConvertBackslashesToSlashes(std::string& path);

// ---- Folders --------------------------------------------------------------------------------

bool DirectoryExists(const std::string& path);
bool FileExists(const std::string& path);
// False when a regular file has the path; true when the folder exists or was created (0755).
bool CreateDirectory(const std::string& path);
bool CreateDirectoryRecursive(const std::string& path);
// Unlinks a non-folder (links are not followed) or deletes a folder with everything in it.
bool DeletePathRecursive(const std::string& path);
// Adds JoinPath(path, name) for each entry except "." and "..", empty names, names starting with
// ".", "cvs" in any case, names ending with "~" and names of 4 or more characters ending with
// ".tmp" in any case. False when the folder cannot be opened.
bool ListDirectoryEntries(const std::string& path, std::set<std::string>& entries);
bool IsIgnoredDirectoryEntry(const std::string& name);
// A folder is in use when any entry in it is; a file when it cannot be opened for reading or
// another process holds an exclusive lock on it. False for a path that does not exist.
bool IsPathInUse(const std::string& path);

// ---- Whole files ----------------------------------------------------------------------------

// Size in bytes of a regular file; 0 for anything else (a folder, a missing path).
uint64_t GetFileLength(const std::string& path);
// True when the file holds at least length bytes and they were read from its start.
bool ReadFromFile(const std::string& path, void* buffer, size_t length);
// True when the whole file was read (an empty file gives an empty text).
bool ReadFileToString(const std::string& path, std::string& text);
bool WriteBytesToFile(const void* bytes, size_t length, const std::string& path);
// Writes the bytes to path + ".tmp" and renames that into place: path holds either its old
// content or all of the new one. False (nothing left behind) when either step fails.
bool WriteBytesToFileAtomically(const void* bytes, size_t length, const std::string& path);

// ---- File -----------------------------------------------------------------------------------

class File
{
public:
    enum Mode
    {
        kReadPermission = 0,
        kWritePermission = 1,        // create or truncate
        kReadWritePermission = 2,
        kAppendPermission = 3,
    };

    enum OpenFlags
    {
        kSilentReturnOnOpenFail = 1,    // no message when opening fails
        kRetryOnOpenFail = 2,           // up to 5 attempts, 0.2 s apart
    };

    File() = default;
    // Does not close: the owner calls Close.
    ~File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const std::string& path, int mode, int flags = 0);
    bool Close();

    // Bytes read (fewer at the end of the file; 0 on failure).
    size_t ReadAt(int64_t position, void* buffer, size_t length);
    bool Write(const void* data, size_t length);
    bool WriteAt(int64_t position, const void* data, size_t length);

    bool IsOpen() const { return m_Stream != nullptr; }
    // -1 after a failed read, write or seek, until a seek re-establishes it.
    int64_t GetPosition() const { return m_Position; }
    const std::string& GetPath() const { return m_Path; }

private:
    bool SeekTo(int64_t position);

    int64_t m_Position = 0;
    std::string m_Path;
    FILE* m_Stream = nullptr;
};

// ---- Application folders --------------------------------------------------------------------

// The bundle's "Data" folder, and its "Raw" folder.
std::string GetDataFolder();
std::string GetStreamingAssetsFolder();
// The caches folder, created when missing; empty when there is none or it cannot be created.
std::string GetTemporaryCacheFolder();
// The documents folder, created when missing; empty when there is none or it cannot be created.
std::string GetPersistentDataFolder();
