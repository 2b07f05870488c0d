/*
 * Resolves paths to numbered file slots, opens serialized files in those slots on first use, and
 * reads the objects an instance ID refers to. An instance ID goes through the Remapper to a file
 * index and path ID; the slot at that index supplies the file, and the index pushed on
 * m_ActiveFiles decides how the file IDs inside it are translated. AddStream builds those
 * translation tables whenever a file is opened, and unloading clears them while the slot and its
 * index stay. Public methods call one another with m_Mutex already held, so that mutex must let
 * its owning thread lock it again.
 */
#include "Runtime/Serialize/PersistentManager.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/Transfer/FieldRenameRegistry.h"
#include "Runtime/Serialize/Transfer/FileCache.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace
{
    PersistentManager* s_Instance = nullptr;

    // Passed with m_MaxCachedBlocks to each file opened from disk, so the two together bound that
    // file's cache: with 2 blocks it is 2 * 7168 = 14336 bytes.
    constexpr size_t kFileCacheBlockSize = 7168;
    // The larger of the integration list's node (two links and the 24-byte record) and the
    // index's node (a link and the ID with the record's position): every block a whole-file load
    // takes is touched, so a block wider than the nodes costs memory and page faults per object.
    constexpr int kIntegrationNodeSize = 40;
    constexpr int kIntegrationBubbleSize = 16384;

    std::string ToLowerString(const std::string& text)
    {
        std::string lower(text);
        for (char& c : lower)
            c = ToLower(c);
        return lower;
    }

    // Ignores case, as the path index does, so that any spelling of the name gets the built-in
    // resources option when the file is opened.
    bool IsBuiltinResourcesPath(const std::string& path)
    {
        return StrICmp(path.c_str(), kBuiltinResourcesPath) == 0;
    }

    // True when a component of the path, split at "/" or "\\", is "..".
    bool HasParentComponent(const std::string& path)
    {
        // Checks whole components, so "a..b" and "..." pass. For "a/../b" the first component ends
        // at 1; the next runs from 2 to 4, has length 2 and matches. The loop runs while start
        // equals the size too, which covers an empty path or a trailing separator: the component
        // is then empty and the next start ends the loop.
        size_t start = 0;
        while (start <= path.size())
        {
            size_t end = path.find_first_of("/\\", start);
            if (end == std::string::npos)
                end = path.size();
            if (end - start == 2 && path.compare(start, 2, "..") == 0)
                return true;
            start = end + 1;
        }
        return false;
    }

    // The path with every symbolic link resolved; empty when it does not exist.
    std::string RealPath(const std::string& path)
    {
        // realpath writes into the caller's buffer and may need up to PATH_MAX bytes, terminator
        // included.
        char resolved[PATH_MAX];
        return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
    }

    // The folder itself counts as inside (an empty or "." name names no file and opens nothing).
    struct FileStamp
    {
        bool exists = false;
        uint64_t size = 0;
        int64_t modified = 0;   // nanoseconds, the file system clock's
    };

    // Gives either a complete stamp or the default one: exists is set only after both size and
    // time were read, so a half-read stamp can't match a remembered refusal.
    FileStamp StampOf(const std::string& path)
    {
        FileStamp stamp;
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        if (error)
            return stamp;
        const std::filesystem::file_time_type modified = std::filesystem::last_write_time(path, error);
        if (error)
            return stamp;
        stamp.exists = true;
        stamp.size = uint64_t(size);
        stamp.modified = int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count());
        return stamp;
    }

    // Both paths must already be resolved, as this only compares text. The separator check after
    // the prefix keeps sibling folders out: with folder "/data", "/data/a" has '/' at position 5
    // and is inside, while "/data2/a" has '2' there and is not. "/" is handled first because its
    // own trailing slash would make that check fail for "/data".
    bool IsInsideFolder(const std::string& path, const std::string& folder)
    {
        if (folder == "/" || path == folder)
            return true;
        return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
    }
}

PersistentManager* GetPersistentManager()
{
    return s_Instance;
}

// The list's allocator takes the address of m_IntegrationPool, so the pool must stay declared
// before the list in the class: members are built in declaration order and destroyed in reverse.
// The body then publishes this object as the global instance, the persistent manager interface and
// the local identifier converter.
PersistentManager::PersistentManager(int unused, int maxCachedBlocks)
    : m_MaxCachedBlocks(maxCachedBlocks)
    , m_IntegrationPool(false, "Remapper pool", kIntegrationNodeSize, kIntegrationBubbleSize, kMemPoolAlloc)
    , m_IntegrationList(IntegrationList::allocator_type(&m_IntegrationPool, kMemPoolAlloc))
    , m_IntegrationIndex(kMemPoolAlloc)
{
    // With 8-byte pointers the record is 4 + 4 padding + 8 + 1 + 7 padding = 24 bytes, and two
    // links make 40, exactly the block size. One more pointer-sized field gives 48 and stops the
    // build until kIntegrationNodeSize grows.
    static_assert(sizeof(IntegrationRecord) + 2 * sizeof(void*) <= kIntegrationNodeSize, "a list node fits a pool block");
    s_Instance = this;
    SetPersistentManagerInterface(this);
    SetLocalIdentifierConverter(this);
    RegisterPersistentTypeRenames();
}

PersistentManager::~PersistentManager()
{
    {
        std::lock_guard<Mutex> lock(m_Mutex);
        for (size_t i = 0; i < m_Files.size(); ++i)
            DestroyFile(static_cast<int>(i));
        m_Remapper.Clear();
        s_Instance = nullptr;
        // The two interfaces are cleared only if they still point here, so a replacement
        // registered in the meantime stays in place.
        if (GetPersistentManagerInterface() == this)
            SetPersistentManagerInterface(nullptr);
        if (GetLocalIdentifierConverter() == this)
            SetLocalIdentifierConverter(nullptr);
    }
    // The nodes come from m_IntegrationPool and go back to it here while it is still alive.
    // Clearing drops the records only; the objects they point to are not deleted.
    m_IntegrationList.clear();
    m_IntegrationIndex.clear();
}

// ---------------------------------------------------------------------------------------------
// Files and paths

void PersistentManager::AddEmptyFileSlot()
{
    // The three deques are indexed by the same file index, so they must grow together.
    // PathToFileIndex calls this once per new path, which keeps them as long as m_Paths too.
    m_Files.emplace_back();
    m_GlobalToLocal.emplace_back();
    m_LocalToGlobal.emplace_back();
}

void PersistentManager::SetPathRemap(const std::string& from, const std::string& to)
{
    std::lock_guard<Mutex> lock(m_Mutex);
    auto less = [](const std::pair<std::string, std::string>& entry, const std::string& path) { return StrICmp(entry.first.c_str(), path.c_str()) < 0; };
    // The vector stays sorted by StrICmp, and RemapPath and ExternalPathRefusal search it with the
    // same ordering; a different comparison in one of them would miss entries. The lower bound
    // serves both as the match to test and as the place to insert.
    auto found = std::lower_bound(m_PathRemaps.begin(), m_PathRemaps.end(), from, less);
    const bool exists = found != m_PathRemaps.end() && StrICmp(found->first.c_str(), from.c_str()) == 0;
    if (to.empty())
    {
        if (exists)
            m_PathRemaps.erase(found);
        return;
    }
    if (!exists)
        m_PathRemaps.insert(found, std::make_pair(from, to));
}

std::string PersistentManager::RemapPath(const std::string& path) const
{
    auto less = [](const std::pair<std::string, std::string>& entry, const std::string& value) { return StrICmp(entry.first.c_str(), value.c_str()) < 0; };
    auto found = std::lower_bound(m_PathRemaps.begin(), m_PathRemaps.end(), path, less);
    if (found != m_PathRemaps.end() && StrICmp(found->first.c_str(), path.c_str()) == 0)
        return found->second;
    return MakeAbsolutePath(path);
}

// The order of the checks matters: a remapped name is accepted before its form is looked at, so it
// may be absolute, and the text checks come before the file system is asked. The result is a
// reason to put in a message, and an empty string means accepted.
std::string PersistentManager::ExternalPathRefusal(const std::string& path) const
{
    // A remapped name (the built-in resources) goes where the engine configured it.
    auto less = [](const std::pair<std::string, std::string>& entry, const std::string& value) { return StrICmp(entry.first.c_str(), value.c_str()) < 0; };
    auto found = std::lower_bound(m_PathRemaps.begin(), m_PathRemaps.end(), path, less);
    if (found != m_PathRemaps.end() && StrICmp(found->first.c_str(), path.c_str()) == 0)
        return std::string();

    if (IsAbsolutePath(path))
        return "an absolute path leaves the data folder";
    if (HasParentComponent(path))
        return "a \"..\" component leaves the data folder";
    // Relative and without "..": inside the working folder by name. A symbolic link on the way
    // must not lead out of it either (checked when the file exists; a missing one opens nothing).
    const std::string real = RealPath(MakeAbsolutePath(path));
    if (!real.empty())
    {
        const std::string& workingFolder = GetCurrentDirectory();
        // The working folder is resolved as well, because real has its links resolved: if the
        // folder were itself reached through a link, its unresolved name would not be a prefix of
        // real. A folder that can't be resolved refuses the reference.
        const std::string folder = RealPath(workingFolder.empty() ? std::string(".") : workingFolder);
        if (folder.empty() || !IsInsideFolder(real, folder))
            return "a symbolic link leads out of the data folder";
    }
    return std::string();
}

// Frees the file before its images, since the file was given raw pointers to them when it was
// opened. The slot, its index, its translation tables and its open failure are left alone; callers
// clear the tables where needed.
void PersistentManager::DestroyFile(int fileIndex)
{
    FileSlot& slot = m_Files[fileIndex];
    slot.file.reset();
    for (std::unique_ptr<ResourceImage>& image : slot.images)
        image.reset();
}

// Main mutex held, index in range and slot without an open file. A failure leaves the slot empty
// with its cause in openFailure, and a success clears the cause and fills the translation tables.
SerializedFile* PersistentManager::OpenFileAtIndex(int fileIndex)
{
    FileSlot& slot = m_Files[fileIndex];
    const std::string path = FileIndexToPath(fileIndex);
    if (path.empty())
        return nullptr;
    const std::string realPath = RemapPath(path);
    if (!FileExists(realPath))
    {
        slot.openFailure = DirectoryExists(realPath) ? "it is a folder, not a file" : "it does not exist";
        // Zeroing the remembered stamp means that a file which later appears at this path is
        // tried, even though openFailure is set.
        slot.refusedSize = 0;
        slot.refusedModified = 0;
        return nullptr;
    }

    // A damaged file that has not changed since it was refused answers as it did then.
    const FileStamp stamp = StampOf(realPath);
    if (!slot.openFailure.empty() && stamp.exists && stamp.size == slot.refusedSize && stamp.modified == slot.refusedModified)
        return nullptr;

    // Tests the requested path rather than realPath, because a remap may give the built-in
    // resources a different name on disk.
    const uint32_t options = IsBuiltinResourcesPath(path) ? uint32_t(kSerializedFileBuiltinResources) : 0u;
    slot.file.reset(new SerializedFile());
    // The order must match the image arguments of InitializeReadFromFile below. For a file
    // "level0" the candidates are "level0.resG", "level0.res" and "level0.resS"; one that does not
    // exist leaves its image null.
    static const char* const kExtensions[3] = {"resG", "res", "resS"};
    for (int i = 0; i < 3; ++i)
    {
        const std::string imagePath = realPath + "." + kExtensions[i];
        if (FileExists(imagePath))
            slot.images[i].reset(new ResourceImage(imagePath, i == 2));
    }
    if (!slot.file->InitializeReadFromFile(realPath, slot.images[0].get(), slot.images[1].get(), slot.images[2].get(),
                                           kFileCacheBlockSize, static_cast<size_t>(m_MaxCachedBlocks), options, 0))
    {
        // Copied into the slot before DestroyFile frees the file that reports it.
        slot.openFailure = slot.file->GetOpenFailure();
        slot.refusedSize = stamp.size;
        slot.refusedModified = stamp.modified;
        DestroyFile(fileIndex);
        return nullptr;
    }
    slot.openFailure.clear();
    slot.refusedSize = 0;
    slot.refusedModified = 0;
    // May add slots for externals. The slot reference stays valid, because appending to a deque
    // does not move its elements.
    AddStream(fileIndex);
    return slot.file.get();
}

// Accepts the -1 that PathToFileIndex gives for an unknown path and returns null for it. The
// pointer belongs to the slot and is dead once the file is unloaded or replaced, so don't keep it
// beyond the main mutex.
SerializedFile* PersistentManager::GetSerializedFileForIndex(int fileIndex)
{
    std::lock_guard<Mutex> lock(m_Mutex);
    if (fileIndex < 0 || static_cast<size_t>(fileIndex) >= m_Files.size())
        return nullptr;
    if (m_Files[fileIndex].file != nullptr)
        return m_Files[fileIndex].file.get();
    return OpenFileAtIndex(fileIndex);
}

SerializedFile* PersistentManager::GetSerializedFileForPath(const std::string& path)
{
    std::lock_guard<Mutex> lock(m_Mutex);
    return GetSerializedFileForIndex(PathToFileIndex(path, true));
}

std::string PersistentManager::GetFileOpenFailure(const std::string& path)
{
    std::lock_guard<Mutex> lock(m_Mutex);
    // Looks the path up without creating it, so asking about an unknown path does not take up a
    // slot.
    const int fileIndex = PathToFileIndex(path, false);
    if (fileIndex < 0 || static_cast<size_t>(fileIndex) >= m_Files.size() || m_Files[fileIndex].file != nullptr)
        return std::string();
    return m_Files[fileIndex].openFailure;
}

// Externals only get an index and an empty slot here; they are opened when first used, so files
// that reference each other cause no recursion. Called after each successful open, from disk or
// memory.
void PersistentManager::AddStream(int fileIndex)
{
    FileSlot& slot = m_Files[fileIndex];
    slot.highestPathID = std::max(slot.highestPathID, slot.file->GetHighestPathID());
    std::map<int, int>& localToGlobal = m_LocalToGlobal[fileIndex];
    std::map<int, int>& globalToLocal = m_GlobalToLocal[fileIndex];
    const size_t externals = slot.file->GetExternalCount();
    // File IDs count from 1 because 0 means the file itself, hence the k - 1. If externals 1 and 3
    // name the same path and it has index 7, both IDs translate to 7, and 7 translates back to 3,
    // the last one written.
    for (size_t k = 1; k <= externals; ++k)
    {
        // Copied: inserting a file identifier may add slots.
        const ExternalReference reference = slot.file->GetExternal(k - 1);
        const std::string refusal = ExternalPathRefusal(reference.pathName);
        if (!refusal.empty())
        {
            // No table entry: references with this file ID read as null.
            ErrorString("The file '" + FileIndexToPath(fileIndex) + "' references the external file '" + reference.pathName +
                        "', which is refused: " + refusal + ". References to its objects read as null.");
            continue;
        }
        const int global = InsertFileIdentifier(reference, true);
        localToGlobal[static_cast<int>(k)] = global;
        globalToLocal[global] = static_cast<int>(k);
    }
    // Written after the loop so that the file's own index always translates back to 0, even if one
    // of its externals names the file itself.
    m_LocalToGlobal[fileIndex][0] = fileIndex;
    m_GlobalToLocal[fileIndex][fileIndex] = 0;
}

// Replaces whatever file the slot held, so pointers to the previous one become invalid even if
// this load then fails. The path counts as memory-loaded only after the new file has been
// initialized.
bool PersistentManager::LoadStreamFromMemory(const std::string& path, uint8_t** blocks, uint32_t basePosition, size_t totalSize)
{
    std::lock_guard<Mutex> lock(m_Mutex);
    const int fileIndex = PathToFileIndex(path, true);
    if (fileIndex == -1)
        return false;
    FileSlot& slot = m_Files[fileIndex];
    DestroyFile(fileIndex);
    slot.file.reset(new SerializedFile());
    const uint32_t options = IsBuiltinResourcesPath(path) ? (kSerializedFileBuiltinResources | kSerializedFileOpened) : kSerializedFileOpened;
    if (!slot.file->InitializeReadFromMemory(blocks, totalSize, basePosition, options))
    {
        DestroyFile(fileIndex);
        return false;
    }
    AddStream(fileIndex);
    std::lock_guard<Mutex> pathLock(m_MemoryPathMutex);
    m_MemoryLoadedPaths.insert(path);
    return true;
}

bool PersistentManager::IsStreamLoaded(const std::string& path)
{
    std::lock_guard<Mutex> lock(m_Mutex);
    const int fileIndex = PathToFileIndex(path, false);
    return fileIndex != -1 && m_Files[fileIndex].file != nullptr;
}

bool PersistentManager::IsMemoryStreamLoaded(const std::string& path)
{
    // Takes only the path mutex, so the answer does not wait for a thread that holds the main
    // mutex during a long read. Methods that need both take the main mutex first.
    std::lock_guard<Mutex> lock(m_MemoryPathMutex);
    return m_MemoryLoadedPaths.count(path) != 0;
}

// The slot, path and index survive, so identifiers in the Remapper still name this file, and the
// next request by index opens it again from disk. An unknown path or a file that is not open is
// ignored.
void PersistentManager::UnloadStream(const std::string& path)
{
    std::lock_guard<Mutex> lock(m_Mutex);
    const int fileIndex = PathToFileIndex(path, false);
    if (fileIndex == -1 || m_Files[fileIndex].file == nullptr)
        return;
    DestroyFile(fileIndex);
    m_GlobalToLocal[fileIndex].clear();
    m_LocalToGlobal[fileIndex].clear();
    std::lock_guard<Mutex> pathLock(m_MemoryPathMutex);
    m_MemoryLoadedPaths.erase(path);
}

void PersistentManager::UnloadNonDirtyStreams()
{
    std::lock_guard<Mutex> lock(m_Mutex);
    int closed = 0;
    int kept = 0;
    for (size_t i = 0; i < m_Files.size(); ++i)
    {
        SerializedFile* file = m_Files[i].file.get();
        if (file == nullptr)
            continue;
        // A file loaded from memory could not be reopened by OpenFileAtIndex, which reads from
        // disk, and closing a dirty one would drop its changes.
        if (file->IsOpenedFromMemory() || file->IsDirty())
        {
            ++kept;
            continue;
        }
        DestroyFile(static_cast<int>(i));
        m_GlobalToLocal[i].clear();
        m_LocalToGlobal[i].clear();
        ++closed;
    }
    LogPrintf("Unloading %d Unused Serialized files (Serialized files now loaded: %d / Dirty serialized files: %d)\n", closed, kept, 0);
}

// ---------------------------------------------------------------------------------------------
// Identifiers and objects

int32_t PersistentManager::GetInstanceIDFromPathAndFileID(const std::string& path, int32_t pathID)
{
    std::lock_guard<Mutex> lock(m_Mutex);
    // Neither opens the file nor checks that the object exists: an ID can be handed out for a path
    // before anything is loaded from it.
    return m_Remapper.GetOrCreateInstanceID(PathToFileIndex(path, true), pathID);
}

int PersistentManager::GetClassIDFromPathAndFileID(const std::string& path, int32_t pathID)
{
    std::lock_guard<Mutex> lock(m_Mutex);
    // Opens the file if needed. The -1 result covers both a file that doesn't open and a path ID
    // it does not contain.
    SerializedFile* file = GetSerializedFileForIndex(PathToFileIndex(path, true));
    if (file == nullptr || !file->IsAvailable(pathID))
        return -1;
    return file->GetClassIDOfObject(pathID);
}

bool PersistentManager::InstanceIDToSerializedObjectIdentifier(int32_t instanceID, int32_t& fileIndex, int32_t& pathID)
{
    std::lock_guard<Mutex> lock(m_Mutex);
    return m_Remapper.InstanceIDToIdentifier(instanceID, fileIndex, pathID);
}

bool PersistentManager::IsObjectAvailable(int32_t instanceID)
{
    // An object that is already being loaded counts as available, and this is answered before the
    // main mutex is taken or a file opened.
    if (IsInstanceIDBeingLoaded(instanceID))
        return true;
    std::lock_guard<Mutex> lock(m_Mutex);
    int32_t fileIndex, pathID;
    if (!m_Remapper.InstanceIDToIdentifier(instanceID, fileIndex, pathID))
        return false;
    SerializedFile* file = GetSerializedFileForIndex(fileIndex);
    if (file == nullptr || !file->IsAvailable(pathID))
        return false;
    // The class must be known and concrete, since an unknown or abstract one can't be
    // instantiated.
    const ClassInfo* info = Object::GetClassInfo(file->GetClassIDOfObject(pathID));
    return info != nullptr && !info->isAbstract;
}

// Translates a reference as written in the file being read, so it is only meaningful while
// m_ActiveFiles has an entry. With active file 3 and table {0: 3, 1: 5}, file ID 1 leads to file 5
// and file ID 0 to file 3 itself. Path ID 0 is the null reference, and a file ID without an entry,
// such as a refused external, gives 0 too.
int32_t PersistentManager::LocalIdentifierToInstanceID(int32_t fileID, int32_t pathID)
{
    std::lock_guard<Mutex> lock(m_Mutex);
    if (pathID == 0 || m_ActiveFiles.empty())
        return 0;
    const int active = m_ActiveFiles.back();
    int fileIndex = active;
    if (fileID != 0)
    {
        const std::map<int, int>& table = m_LocalToGlobal[active];
        auto found = table.find(fileID);
        if (found == table.end())
            return 0;
        fileIndex = found->second;
    }
    return m_Remapper.GetOrCreateInstanceID(fileIndex, pathID);
}

// The reverse translation, again relative to the innermost active file. An object in that file
// gets file ID 0 through the entry AddStream made. The default identifier is returned when the ID
// is 0 or unknown, or when no file is active.
LocalIdentifier PersistentManager::InstanceIDToLocalIdentifier(int32_t instanceID)
{
    std::lock_guard<Mutex> lock(m_Mutex);
    int32_t fileIndex, pathID;
    if (instanceID == 0 || m_ActiveFiles.empty() || !m_Remapper.InstanceIDToIdentifier(instanceID, fileIndex, pathID))
        return LocalIdentifier();
    const int active = m_ActiveFiles.back();
    std::map<int, int>& globalToLocal = m_GlobalToLocal[active];
    auto found = globalToLocal.find(fileIndex);
    if (found != globalToLocal.end())
        return LocalIdentifier { found->second, pathID };

    SerializedFile* file = m_Files[active].file.get();
    if (file == nullptr)
        return LocalIdentifier();
    // The target file is not yet among the active file's externals, so it is added as one. Both
    // tables must get the new ID: the next reference to that file then reuses it, and reading it
    // back finds the same file.
    const int fileID = file->AddExternalReference(FileIndexToFileIdentifier(fileIndex));
    globalToLocal[fileIndex] = fileID;
    m_LocalToGlobal[active][fileID] = fileIndex;
    return LocalIdentifier { fileID, pathID };
}

Object* PersistentManager::ReadObjectOnMainThread(int32_t instanceID)
{
    std::lock_guard<Mutex> lock(m_Mutex);
    if (IsInstanceIDBeingLoaded(instanceID))
    {
        // An incomplete threaded load logs inside and gives null: the object is never created a
        // second time next to the one the loading thread is making.
        return IntegrateObjectIfThreadLoaded(instanceID);
    }

    int32_t fileIndex, pathID;
    if (!m_Remapper.InstanceIDToIdentifier(instanceID, fileIndex, pathID) || fileIndex == -1)
        return nullptr;
    SerializedFile* file = GetSerializedFileForIndex(fileIndex);
    if (file == nullptr)
        return nullptr;

    Object* object = nullptr;
    // The file is active only during the read, so that references in the object's data resolve
    // against its tables. It is a stack because a read may start another one. The pop comes before
    // AfterLoad, which therefore runs with the outer file active, if there is one.
    m_ActiveFiles.push_back(fileIndex);
    file->ReadObject(pathID, instanceID, kCreateObjectDefault, true, object);
    m_ActiveFiles.pop_back();
    if (object != nullptr)
        object->AfterLoad(kAfterLoadFromDisk);
    return object;
}

// Reads the stored data again into the object passed in, which must not be null, instead of
// starting from a null pointer as ReadObjectOnMainThread does. False means the ID has no stored
// identifier or its file can't be opened.
bool PersistentManager::ReloadFromDisk(Object* object)
{
    std::lock_guard<Mutex> lock(m_Mutex);
    int32_t fileIndex, pathID;
    if (!m_Remapper.InstanceIDToIdentifier(object->GetInstanceID(), fileIndex, pathID))
    {
        ErrorString("Trying to reload asset from disk that is not stored on disk");
        return false;
    }
    SerializedFile* file = GetSerializedFileForIndex(fileIndex);
    if (file == nullptr)
    {
        ErrorString("Trying to reload asset but can't find object on disk");
        return false;
    }
    m_ActiveFiles.push_back(fileIndex);
    file->ReadObject(pathID, object->GetInstanceID(), kCreateObjectDefault, true, object);
    m_ActiveFiles.pop_back();
    object->AfterLoad(kAfterLoadFromDisk);
    return true;
}

// A loaded object that is not persistent is left alone, but an ID without a loaded object is still
// removed from the Remapper.
void PersistentManager::MakeObjectUnpersistent(int32_t instanceID, int mode)
{
    Object* object = Object::FindByInstanceIDLocked(instanceID);
    if (object != nullptr && !object->IsPersistent())
        return;
    std::lock_guard<Mutex> lock(m_Mutex);
    // Must come before the Remapper forgets the ID, because marking looks up the file and path ID
    // there and would otherwise return without doing anything.
    if (mode == 1)
        MarkObjectDestroyedInFile(instanceID);
    m_Remapper.Remove(instanceID);
    if (object != nullptr)
        object->SetIsPersistent(false);
}

void PersistentManager::MarkObjectDestroyedInFile(int32_t instanceID)
{
    std::lock_guard<Mutex> lock(m_Mutex);
    int32_t fileIndex, pathID;
    if (!m_Remapper.InstanceIDToIdentifier(instanceID, fileIndex, pathID))
        return;
    // Opens the file if it is closed; if that fails, nothing is marked.
    if (SerializedFile* file = GetSerializedFileForIndex(fileIndex))
        file->MarkDestroyed(pathID);
}

void PersistentManager::InitializeInstanceIDCounters()
{
    {
        std::lock_guard<Mutex> lock(m_Mutex);
        m_Remapper.EnsureMinimumInstanceID();
    }
    Object::InitializeInstanceIDCounter();
}

// ---------------------------------------------------------------------------------------------
// PathNamePersistentManager

int PathNamePersistentManager::InsertFileIdentifier(const ExternalReference& reference, bool create)
{
    // The path alone identifies a file here; other fields of the reference play no part in
    // choosing the index.
    return PathToFileIndex(reference.pathName, create);
}

// Letter case is ignored but separators are not unified. If "Data/Level0" is the first path it
// gets index 0, "data/level0" then finds 0 as well, and FileIndexToPath(0) still gives
// "Data/Level0". Entries are never removed, so an index stays valid for the manager's lifetime.
int PathNamePersistentManager::PathToFileIndex(const std::string& path, bool create)
{
    std::lock_guard<Mutex> lock(GetMainMutex());
    const std::string lower = ToLowerString(path);
    auto found = m_PathToIndex.find(lower);
    if (found != m_PathToIndex.end())
        return found->second;
    if (!create)
        return -1;
    // The new index is the old length of m_Paths, so the path and the empty slot must both be
    // appended before the mutex is released.
    const int fileIndex = static_cast<int>(m_Paths.size());
    m_Paths.push_back(path);
    m_PathToIndex.emplace(lower, fileIndex);
    AddEmptyFileSlot();
    return fileIndex;
}

std::string PathNamePersistentManager::FileIndexToPath(int fileIndex) const
{
    // An index out of range, -1 included, gives an empty path, which OpenFileAtIndex takes as a
    // file that can't be opened.
    if (fileIndex < 0 || static_cast<size_t>(fileIndex) >= m_Paths.size())
        return std::string();
    return m_Paths[fileIndex];
}

ExternalReference PathNamePersistentManager::FileIndexToFileIdentifier(int fileIndex) const
{
    // Only the path is filled in; the other fields keep their defaults.
    ExternalReference reference;
    reference.pathName = FileIndexToPath(fileIndex);
    return reference;
}
