/*
 * Resolves paths against a settable working folder, then queries and changes the file system
 * through std::filesystem and C stdio. MakeAbsolutePath leaves absolute paths alone, so the
 * functions can hand resolved paths to one another without harm. Failures come back as false, zero
 * or an empty string, and File also logs some of them. A File has to be opened before it is read
 * or written; it tracks the stream position itself, so accesses that follow on from each other
 * need no seek.
 */
#include "Runtime/Utilities/File.h"

#include "Platform/Foundation/ApplicationFolders.h"
#include "Platform/Linux/FileLock.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
    // Set once during start-up (the data folder), read afterwards.
    std::string g_WorkingFolder;

    constexpr int kOpenAttempts = 5;
    constexpr double kOpenRetryDelay = 0.2;

    // Null for an unknown mode, which makes Open fail without calling fopen.
    const char* StdioMode(int mode)
    {
        switch (mode)
        {
            case File::kReadPermission: return "rb";
            case File::kWritePermission: return "wb";
            // Needs an existing file and keeps its content, unlike "wb", which creates or
            // truncates.
            case File::kReadWritePermission: return "r+b";
            case File::kAppendPermission: return "ab";
            default: return nullptr;
        }
    }

    // Only text is folded to lower case, so suffix must already be lower case: "A.TMP" matches
    // ".tmp" but could never match ".TMP".
    bool EndsWithNoCase(const std::string& text, const char* suffix, size_t suffixLength)
    {
        // Without this check the unsigned subtraction below would wrap for a text shorter than the
        // suffix.
        if (text.size() < suffixLength)
            return false;
        for (size_t i = 0; i < suffixLength; ++i)
        {
            char c = text[text.size() - suffixLength + i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (c != suffix[i])
                return false;
        }
        return true;
    }

    std::string CreatedFolder(const std::string& path)
    {
        // An empty path would resolve to the working folder and create that instead.
        if (path.empty())
            return std::string();
        return CreateDirectoryRecursive(path) ? path : std::string();
    }
}

// ---- Paths ----------------------------------------------------------------------------------

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }
const std::string& GetCurrentDirectory() { return g_WorkingFolder; }
void SetCurrentDirectory(const std::string& path) { g_WorkingFolder = path; }

std::string GetProcessWorkingFolder()
{
    std::error_code error;
    fs::path folder = fs::current_path(error);
    return error ? std::string() : folder.string();
}

// While the working folder is empty, JoinPath returns a relative path unchanged, so the system
// then resolves it against the process's own folder.
std::string MakeAbsolutePath(const std::string& path)
{
    return IsAbsolutePath(path) ? path : JoinPath(g_WorkingFolder, path);
}

std::string JoinPath(const std::string& a, const std::string& b)
{
    // The empty cases must leave first, because back() and front() are undefined on an empty
    // string.
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    const bool aSlash = a.back() == '/';
    const bool bSlash = b.front() == '/';
    // Both sides bring a slash, so one is dropped: "a/" and "/b" give "a/b".
    if (aSlash && bSlash)
        return a + b.substr(1);
    if (!aSlash && !bSlash)
        return a + "/" + b;
    return a + b;
}

std::string AppendPathExtension(const std::string& path, const std::string& extension)
{
    return extension.empty() ? path : path + "." + extension;
}

std::string GetLastPathComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The slash itself is cut off, so "/a/b" gives "/a", while "/a" and a bare name both give an empty
// string. CreateDirectoryRecursive relies on that empty result to end its recursion.
std::string GetParentPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string RemovePathExtension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return path;
    const size_t slash = path.rfind('/');
    // The dot belongs to a folder name, as in "/a.b/c", so there is no extension to remove.
    if (slash != std::string::npos && slash > dot)
        return path;
    return path.substr(0, dot);
}

void ConvertBackslashesToSlashes(std::string& path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
}

// ---- Folders --------------------------------------------------------------------------------

bool DirectoryExists(const std::string& path)
{
    std::error_code error;
    return fs::is_directory(MakeAbsolutePath(path), error);
}

bool FileExists(const std::string& path)
{
    std::error_code error;
    return fs::is_regular_file(MakeAbsolutePath(path), error);
}

bool CreateDirectory(const std::string& path)
{
    const std::string absolute = MakeAbsolutePath(path);
    std::error_code error;
    // The error is not checked: a missing path yields a status that is neither file nor folder,
    // and so falls through to creation.
    const fs::file_status status = fs::status(absolute, error);
    if (fs::is_regular_file(status))
        return false;
    if (fs::is_directory(status))
        return true;
    if (!fs::create_directory(absolute, error))
        return false;
    // The process umask can strip bits from the mode at creation, so it is set explicitly. A
    // folder that already existed returned earlier and keeps its mode.
    fs::permissions(absolute, fs::perms(0755), fs::perm_options::replace, error);
    return true;
}

// Walks up until a parent exists, then creates folders on the way back. With only "/a" present,
// "/a/b/c" recurses to "/a/b", creates it, then creates "/a/b/c". If a parent cannot be created,
// && stops the levels below it.
bool CreateDirectoryRecursive(const std::string& path)
{
    const std::string absolute = MakeAbsolutePath(path);
    const std::string parent = GetParentPath(absolute);
    if (parent.empty() || DirectoryExists(parent))
        return CreateDirectory(absolute);
    if (absolute.find('/') == std::string::npos)
        return false;
    return CreateDirectoryRecursive(parent) && CreateDirectory(absolute);
}

bool DeletePathRecursive(const std::string& path)
{
    const std::string absolute = MakeAbsolutePath(path);
    std::error_code error;
    // The status of the link itself, not its target: a link to a folder is then removed as a
    // single entry and the target's content stays.
    const fs::file_status status = fs::symlink_status(absolute, error);
    if (error)
        return false;
    if (fs::is_directory(status))
    {
        fs::directory_iterator entries(absolute, error);
        if (error)
            return false;
        // A folder can only be removed once it is empty, so its entries go first. The first
        // failure stops the walk, and entries deleted before it stay deleted.
        for (const fs::directory_entry& entry : entries)
            if (!DeletePathRecursive(entry.path().string()))
                return false;
    }
    return fs::remove(absolute, error) && !error;
}

bool IsIgnoredDirectoryEntry(const std::string& name)
{
    // The leading dot test also covers "." and "..".
    if (name.empty() || name[0] == '.' || name.back() == '~')
        return true;
    // The size test restricts this to the whole name; a name such as "mycvs" is kept.
    if (name.size() == 3 && EndsWithNoCase(name, "cvs", 3))
        return true;
    return name.size() >= 4 && EndsWithNoCase(name, ".tmp", 4);
}

bool ListDirectoryEntries(const std::string& path, std::set<std::string>& entries)
{
    std::error_code error;
    fs::directory_iterator listing(MakeAbsolutePath(path), error);
    if (error)
        return false;
    for (const fs::directory_entry& entry : listing)
    {
        const std::string name = entry.path().filename().string();
        // Joined to the path as the caller gave it, so a relative path gives relative entries.
        // They are added to whatever the set already holds.
        if (!IsIgnoredDirectoryEntry(name))
            entries.insert(JoinPath(path, name));
    }
    return true;
}

// Recurses through folders and stops at the first entry in use, so an empty folder is not in use.
// The entries come from ListDirectoryEntries, so names it ignores are not examined.
bool IsPathInUse(const std::string& path)
{
    const std::string absolute = MakeAbsolutePath(path);
    if (DirectoryExists(absolute))
    {
        std::set<std::string> entries;
        ListDirectoryEntries(absolute, entries);
        for (const std::string& entry : entries)
            if (IsPathInUse(entry))
                return true;
        return false;
    }
    if (!FileExists(absolute))
        return false;
    return !FileLock::CanLockExclusive(absolute.c_str());
}

// ---- Whole files ----------------------------------------------------------------------------

uint64_t GetFileLength(const std::string& path)
{
    // Only a regular file has a length: the end offset of a directory is the file system's own
    // value (ext4 answers the largest off_t), which summed into a folder's size made the
    // download cache believe it was full.
    std::error_code error;
    const fs::file_status status = fs::status(MakeAbsolutePath(path), error);
    if (error || !fs::is_regular_file(status))
        return 0;
    const std::uintmax_t length = fs::file_size(MakeAbsolutePath(path), error);
    return error ? 0 : uint64_t(length);
}

bool ReadFromFile(const std::string& path, void* buffer, size_t length)
{
    FILE* stream = std::fopen(MakeAbsolutePath(path).c_str(), "rb");
    if (stream == nullptr)
        return false;
    // A longer file also succeeds, since only the first length bytes are wanted. After a failure
    // the buffer may already hold part of the data.
    const bool read = std::fread(buffer, 1, length, stream) == length;
    std::fclose(stream);
    return read;
}

bool ReadFileToString(const std::string& path, std::string& text)
{
    // Only a regular file is read: a folder opens too, and its end offset (the largest off_t on
    // ext4) would size the text.
    std::error_code error;
    if (!fs::is_regular_file(fs::status(MakeAbsolutePath(path), error)) || error)
        return false;
    FILE* stream = std::fopen(MakeAbsolutePath(path).c_str(), "rb");
    if (stream == nullptr)
        return false;
    bool ok = false;
    if (fseeko(stream, 0, SEEK_END) == 0)
    {
        const off_t end = ftello(stream);
        if (end >= 0 && fseeko(stream, 0, SEEK_SET) == 0)
        {
            // Sized from the end offset so that one read fills it. A short read clears the text
            // again, whereas a failure before this point leaves the caller's text as it was.
            text.resize(static_cast<size_t>(end));
            ok = std::fread(text.data(), 1, text.size(), stream) == text.size();
            if (!ok)
                text.clear();
        }
    }
    std::fclose(stream);
    return ok;
}

bool WriteBytesToFile(const void* bytes, size_t length, const std::string& path)
{
    File file;
    if (!file.Open(path, File::kWritePermission))
        return false;
    const bool written = file.Write(bytes, length);
    file.Close();
    return written;
}

bool WriteBytesToFileAtomically(const void* bytes, size_t length, const std::string& path)
{
    const std::string temporary = path + ".tmp";
    if (WriteBytesToFile(bytes, length, temporary) && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    std::remove(temporary.c_str());
    return false;
}

// ---- File -----------------------------------------------------------------------------------

bool File::Open(const std::string& path, int mode, int flags)
{
    // Releases the stream of an earlier Open, which would otherwise leak. Close also clears
    // m_Path, so the new path is stored after it.
    Close();
    m_Path = path;
    const char* stdioMode = StdioMode(mode);
    const std::string absolute = MakeAbsolutePath(path);
    // With retries, a file that never opens blocks the calling thread for four sleeps of 0.2 s,
    // about 0.8 s, because there is no wait before the first attempt.
    const int attempts = (flags & kRetryOnOpenFail) != 0 ? kOpenAttempts : 1;
    for (int attempt = 0; stdioMode != nullptr && attempt < attempts; ++attempt)
    {
        if (attempt > 0)
            Thread::Sleep(kOpenRetryDelay);
        m_Stream = std::fopen(absolute.c_str(), stdioMode);
        if (m_Stream != nullptr)
        {
            // Reads come at a position and in blocks (ReadAt): the stream's own buffer would only
            // split each into extra system calls and copy it once more.
            if (mode == kReadPermission)
                std::setvbuf(m_Stream, nullptr, _IONBF, 0);
            m_Position = mode == kAppendPermission ? static_cast<int64_t>(ftello(m_Stream)) : 0;
            return true;
        }
    }
    if ((flags & kSilentReturnOnOpenFail) == 0)
        ErrorString("Failed to open file at path: " + path);
    return false;
}

bool File::Close()
{
    // Reported before m_Path is cleared, since the message names the path. The stream is gone even
    // when fclose fails, so the pointer is reset either way, and a second Close does nothing to
    // it.
    if (m_Stream != nullptr && std::fclose(m_Stream) != 0)
        ErrorString("Closing file " + m_Path);
    m_Stream = nullptr;
    m_Path.clear();
    return true;
}

// Callers check that the stream is open before coming here.
bool File::SeekTo(int64_t position)
{
    // Consecutive accesses skip the seek: after 4096 bytes read at 0, a read at 4096 is already in
    // place.
    if (position == m_Position)
        return true;
    if (fseeko(m_Stream, static_cast<off_t>(position), SEEK_SET) != 0)
    {
        // The stream's real position is now unknown. As -1 equals no valid offset, the next access
        // at one has to seek.
        m_Position = -1;
        return false;
    }
    m_Position = position;
    return true;
}

size_t File::ReadAt(int64_t position, void* buffer, size_t length)
{
    if (m_Stream == nullptr)
    {
        ErrorString("Reading failed because the file was not opened");
        return 0;
    }
    if (!SeekTo(position))
        return 0;
    const size_t read = std::fread(buffer, 1, length, m_Stream);
    // A short count alone is not a failure: reading 8 bytes at offset 6 of a 10-byte file returns
    // 4 and leaves the position at 10.
    if (read != length && std::ferror(m_Stream))
    {
        // The error flag is sticky; left set, it would make a later short read at the end of the
        // file look like a failure.
        std::clearerr(m_Stream);
        m_Position = -1;
        return 0;
    }
    // A short read at the end of the file leaves the end-of-file flag; later seeks clear it.
    m_Position += static_cast<int64_t>(read);
    return read;
}

bool File::WriteAt(int64_t position, const void* data, size_t length)
{
    if (m_Stream == nullptr)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    if (!SeekTo(position))
        return false;
    if (std::fwrite(data, 1, length, m_Stream) != length)
    {
        // Part of the data may have been written, so the position can no longer be derived from
        // length.
        m_Position = -1;
        return false;
    }
    m_Position += static_cast<int64_t>(length);
    return true;
}

// Writes wherever the stream stands, without a seek, and advances the tracked position so that
// WriteAt can follow on from it.
bool File::Write(const void* data, size_t length)
{
    if (m_Stream == nullptr)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    // Nothing to write (an empty buffer may have no storage at all).
    if (length == 0)
        return true;
    if (std::fwrite(data, 1, length, m_Stream) != length)
        return false;
    m_Position += static_cast<int64_t>(length);
    return true;
}

// ---- Application folders --------------------------------------------------------------------

std::string GetDataFolder() { return JoinPath(GetApplicationContentsPath(), "Data"); }
std::string GetStreamingAssetsFolder() { return JoinPath(GetDataFolder(), "Raw"); }
// The folder is checked on each call, so one deleted in the meantime is created again.
std::string GetTemporaryCacheFolder() { return CreatedFolder(SystemInfo::GetCachesPath()); }
std::string GetPersistentDataFolder() { return CreatedFolder(SystemInfo::GetDocumentsPath()); }
