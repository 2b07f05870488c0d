#pragma once
// PersistentManager: the single owner of every serialized file the player has opened, and the
// only way from an instance ID to an object's stored data.
//
// Files are numbered with global file indices by path (PathNamePersistentManager) and opened on
// first use; per-file tables translate the file IDs written inside each file into global file
// indices. The external file paths a file names are outside data: one that is absolute, has a
// ".." component or leads out of the data folder through a symbolic link is refused with a
// message naming the file, and references through it read as null. Instance IDs come from the Remapper. Objects are read on the main thread on demand
// (ReadObjectOnMainThread) or on the loading thread into an integration list, which the main
// thread integrates later (PersistentManager_Threads.cpp).
//
// Locks, in this order: the main mutex (every file, table and Remapper access), the
// integration mutex (the integration list, the loading set, the integration-allowed flag), the
// object-creation lock. The main thread only try-locks the integration mutex while it
// integrates within a time budget.
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Serialize/InstanceIDIndex.h"
#include "Runtime/Serialize/Transfer/LocalIdentifierConverter.h"
#include "Runtime/Serialize/PoolAllocator.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

class AfterLoadQueue;
class Object;
class ResourceImage;

// The path under which the persistent manager knows the built-in resources file.
constexpr const char* kBuiltinResourcesPath = "library/mirel default resources";

// A caller's progress record: the reported value is done * weight / total (1 when total is 0).
// The loading thread advances it; the reported value may be read by another thread meanwhile.
struct LoadProgress
{
    std::atomic<float>* progress = nullptr;
    float weight = 1.0f;
    float total = 0.0f;
    float done = 0.0f;

    void Advance(float n)
    {
        done = done + n < total ? done + n : total;
        if (progress != nullptr)
            progress->store(total != 0.0f ? done * weight / total : 1.0f, std::memory_order_relaxed);
    }
};

class PersistentManager : public PersistentManagerInterface, public LocalIdentifierConverter
{
public:
    // unused: kept for callers (0 in the player). maxCachedBlocks: blocks cached per disk file.
    PersistentManager(int unused, int maxCachedBlocks);
    ~PersistentManager() override;

    // Files and paths (the subclass names files).
    virtual int InsertFileIdentifier(const ExternalReference& reference, bool create) = 0;
    virtual int PathToFileIndex(const std::string& path, bool create) = 0;
    virtual std::string FileIndexToPath(int fileIndex) const = 0;
    virtual ExternalReference FileIndexToFileIdentifier(int fileIndex) const = 0;

    // An empty `to` removes the remap of `from`; an existing remap is kept unchanged.
    void SetPathRemap(const std::string& from, const std::string& to);
    // The remapped path, or the path made absolute.
    std::string RemapPath(const std::string& path) const;

    // Opens the file of index on first use; null when it does not exist or fails to open.
    SerializedFile* GetSerializedFileForIndex(int fileIndex);
    SerializedFile* GetSerializedFileForPath(const std::string& path);
    // Why the last attempt to open the file of path failed ("it does not exist", "it is
    // truncated: ..."); empty when it is open or was never asked for.
    std::string GetFileOpenFailure(const std::string& path);
    bool LoadStreamFromMemory(const std::string& path, uint8_t** blocks, uint32_t basePosition, size_t totalSize);
    bool IsStreamLoaded(const std::string& path);
    bool IsMemoryStreamLoaded(const std::string& path);
    void UnloadStream(const std::string& path);
    void UnloadNonDirtyStreams();

    void Lock() { m_Mutex.Lock(); }
    void Unlock() { m_Mutex.Unlock(); }
    // For std::lock_guard<PersistentManager> and std::unique_lock.
    void lock() { Lock(); }
    void unlock() { Unlock(); }

    // Identifiers and objects.
    int32_t GetInstanceIDFromPathAndFileID(const std::string& path, int32_t pathID);
    int GetClassIDFromPathAndFileID(const std::string& path, int32_t pathID);
    bool IsObjectAvailable(int32_t instanceID);
    int32_t LocalIdentifierToInstanceID(int32_t fileID, int32_t pathID) override;
    LocalIdentifier InstanceIDToLocalIdentifier(int32_t instanceID) override;
    Object* ReadObjectOnMainThread(int32_t instanceID) override;
    bool ReloadFromDisk(Object* object);
    void MakeObjectUnpersistent(int32_t instanceID, int mode) override;
    void MarkObjectDestroyedInFile(int32_t instanceID);
    void InitializeInstanceIDCounters();
    // The instance ID's (file index, path ID); false when the Remapper does not know it.
    bool InstanceIDToSerializedObjectIdentifier(int32_t instanceID, int32_t& fileIndex, int32_t& pathID);

    // Loading thread (PersistentManager_Threads.cpp).
    Object* LoadObject(int32_t instanceID) override;
    void LoadObjectsThreaded(const int32_t* instanceIDs, int count, LoadProgress* progress);
    // True when the file could not be found or opened. count -1 loads every loadable object
    // (instanceIDs and pathIDs may then be null).
    bool LoadFileCompletelyThreaded(const std::string& path, int32_t* instanceIDs, const int32_t* pathIDs, int count,
                                    bool preallocate, LoadProgress* progress);
    void AllowIntegrationAndWait();
    void CopyIntegrationListToQueue(AfterLoadQueue& queue);

    // Main thread.
    void IntegrateThreadedObjects(float timeBudgetSeconds);
    void IntegrateAllThreadedObjects();
    void RunAfterLoadForQueue(AfterLoadQueue& queue);
    Object* IntegrateObjectIfThreadLoaded(int32_t instanceID);

    // Either thread.
    bool HasThreadedObjectsToIntegrate();
    bool IsInstanceIDBeingLoaded(int32_t instanceID);
    Object* FindThreadLoadedObject(int32_t instanceID);
    // For the hand-over without waiting (tests, level loads that integrate at once).
    void SetIntegrationAllowed(bool allowed);

    Remapper& GetRemapper() { return m_Remapper; }

protected:
    void AddEmptyFileSlot();
    Mutex& GetMainMutex() { return m_Mutex; }

private:
    struct FileSlot
    {
        std::unique_ptr<SerializedFile> file;
        int32_t highestPathID = 0;
        // The cause of the last failed open; empty once open.
        std::string openFailure;
        // A file that exists but was refused (damaged) is not read again while its size and
        // modification time stay these: every reference into it would otherwise reread it, and
        // the reader's messages would repeat. Both 0 when no refusal is remembered.
        uint64_t refusedSize = 0;
        int64_t refusedModified = 0;
        // Owned companion images of the file (resG, res, resS); freed with the file.
        std::unique_ptr<ResourceImage> images[3];
    };
    struct IntegrationRecord
    {
        int32_t instanceID;
        Object* object;
        bool complete;
    };
    typedef std::list<IntegrationRecord, PoolAllocator<IntegrationRecord>> IntegrationList;

    void AddStream(int fileIndex);
    // Why the path of an external reference read from a file must not be resolved (empty when it
    // may): such paths resolve only inside the working (data) folder, or through a path remap
    // (the built-in resources). Main mutex held.
    std::string ExternalPathRefusal(const std::string& path) const;
    void DestroyFile(int fileIndex);
    SerializedFile* OpenFileAtIndex(int fileIndex);

    // Loading-thread helpers, main mutex held.
    IntegrationList::iterator AddIntegrationRecord(int32_t instanceID, bool addToLoadingSet);
    void ReadObjectThreaded(int fileIndex, SerializedFile& file, int32_t pathID, int32_t instanceID, bool persistent,
                            LoadProgress* progress, bool addToLoadingSet);
    // A record read whose completion waits for the next look under the integration mutex.
    struct PendingCompletion
    {
        bool pending = false;
        IntegrationList::iterator record;
        Object* object = nullptr;
        // Integration mutex held: stores the object and marks the record complete.
        void CompleteLocked();
    };
    // Completes previous, then adds the record unless the ID is 0, in the loading set or has a
    // record already (false).
    bool AddIntegrationRecordUnlessKnown(int32_t instanceID, IntegrationList::iterator& record, PendingCompletion& previous);
    // Reads the object of record, its file active, and marks the record complete.
    void ReadIntoRecord(SerializedFile& file, int32_t pathID, int32_t instanceID, bool persistent, LoadProgress* progress,
                        IntegrationList::iterator record);
    // Reads an object for its record and runs its loading-thread step; the object or null.
    Object* ReadForRecord(SerializedFile& file, int32_t pathID, int32_t instanceID, bool persistent, LoadProgress* progress);
    void PrepareThreadedLoad(int32_t* instanceIDs, int count);
    // Registers the object and runs its integration step; `integration` holds the integration
    // mutex on entry and is released before the step runs (the step may load other objects).
    void IntegrateRecord(std::unique_lock<Mutex>& integration, Object* object);
    void RemoveRecordLocked(IntegrationList::iterator record);

    // Deques: a slot or table stays in place while new files get slots (opening a file adds
    // slots for its externals).
    std::deque<FileSlot> m_Files;
    std::deque<std::map<int, int>> m_GlobalToLocal;   // per file index: global index -> file ID
    std::deque<std::map<int, int>> m_LocalToGlobal;   // per file index: file ID -> global index
    Remapper m_Remapper;
    std::vector<std::pair<std::string, std::string>> m_PathRemaps;   // sorted, case-insensitive
    std::vector<int> m_ActiveFiles;   // innermost last
    int m_MaxCachedBlocks;
    std::set<std::string> m_MemoryLoadedPaths;

    Mutex m_Mutex;
    Mutex m_IntegrationMutex;
    Mutex m_MemoryPathMutex;

    // Integration state, guarded by m_IntegrationMutex.
    MemoryPool m_IntegrationPool;
    IntegrationList m_IntegrationList;
    // The record of each instance ID in the list: a flat table, so that a whole-file load, which
    // reserves for its object count, adds its records without allocating.
    InstanceIDIndex<IntegrationList::iterator> m_IntegrationIndex;
    std::set<int32_t> m_LoadingSet;
    bool m_IntegrationAllowed = false;
};

// Names files by their path (letter case of the first use; lookups ignore case).
class PathNamePersistentManager : public PersistentManager
{
public:
    PathNamePersistentManager(int unused, int maxCachedBlocks) : PersistentManager(unused, maxCachedBlocks) {}

    int InsertFileIdentifier(const ExternalReference& reference, bool create) override;
    int PathToFileIndex(const std::string& path, bool create) override;
    std::string FileIndexToPath(int fileIndex) const override;
    ExternalReference FileIndexToFileIdentifier(int fileIndex) const override;

private:
    std::map<std::string, int> m_PathToIndex;   // lower-cased path -> index
    std::vector<std::string> m_Paths;
};

// The global instance, or null before construction and after destruction.
PersistentManager* GetPersistentManager();
