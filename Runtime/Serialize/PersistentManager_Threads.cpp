// Loading on the background loading thread and integration of what it read on the main thread.
//
// The loaders hold the main mutex for their whole batch and take the integration mutex only for
// each list or set access, never while an object is read. The main thread's budgeted
// integration only try-locks the integration mutex, so a frame never waits for a batch, and it
// runs AfterLoad with that mutex released.
#include "Runtime/Serialize/PersistentManager.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/AfterLoadQueue.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"
#include "Platform/Linux/Clock.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{
    void Advance(LoadProgress* progress)
    {
        if (progress != nullptr)
            progress->Advance(1.0f);
    }
}

PersistentManager::IntegrationList::iterator PersistentManager::AddIntegrationRecord(int32_t instanceID, bool addToLoadingSet)
{
    std::lock_guard<Mutex> lock(m_IntegrationMutex);
    m_IntegrationList.push_back(IntegrationRecord { instanceID, nullptr, false });
    IntegrationList::iterator record = std::prev(m_IntegrationList.end());
    if (IntegrationList::iterator* indexed = m_IntegrationIndex.try_emplace(instanceID).first)
        *indexed = record;
    if (addToLoadingSet)
        m_LoadingSet.insert(instanceID);
    return record;
}

void PersistentManager::RemoveRecordLocked(IntegrationList::iterator record)
{
    m_IntegrationIndex.erase(record->instanceID);
    m_IntegrationList.erase(record);
}

void PersistentManager::PendingCompletion::CompleteLocked()
{
    if (!pending)
        return;
    record->object = object;
    record->complete = true;
    pending = false;
}

bool PersistentManager::AddIntegrationRecordUnlessKnown(int32_t instanceID, IntegrationList::iterator& record, PendingCompletion& previous)
{
    std::lock_guard<Mutex> lock(m_IntegrationMutex);
    previous.CompleteLocked();
    if (instanceID == 0 || m_LoadingSet.count(instanceID) != 0)
        return false;
    // One look-up both finds a record and makes room for a new one.
    auto [indexed, added] = m_IntegrationIndex.try_emplace(instanceID);
    if (!added)
        return false;
    m_IntegrationList.push_back(IntegrationRecord { instanceID, nullptr, false });
    record = std::prev(m_IntegrationList.end());
    *indexed = record;
    return true;
}

void PersistentManager::ReadObjectThreaded(int fileIndex, SerializedFile& file, int32_t pathID, int32_t instanceID, bool persistent,
                                           LoadProgress* progress, bool addToLoadingSet)
{
    m_ActiveFiles.push_back(fileIndex);
    ReadIntoRecord(file, pathID, instanceID, persistent, progress, AddIntegrationRecord(instanceID, addToLoadingSet));
    m_ActiveFiles.pop_back();
}

void PersistentManager::ReadIntoRecord(SerializedFile& file, int32_t pathID, int32_t instanceID, bool persistent, LoadProgress* progress,
                                       IntegrationList::iterator record)
{
    // The record stays where it is: only this thread adds records, and the main thread removes
    // only complete ones.
    Object* object = ReadForRecord(file, pathID, instanceID, persistent, progress);
    std::lock_guard<Mutex> lock(m_IntegrationMutex);
    record->object = object;
    record->complete = true;
}

Object* PersistentManager::ReadForRecord(SerializedFile& file, int32_t pathID, int32_t instanceID, bool persistent, LoadProgress* progress)
{
    Object* object = nullptr;
    file.ReadObject(pathID, instanceID, kCreateObjectFromNonMainThread, persistent, object);
    Advance(progress);
    if (object != nullptr)
        object->AfterLoadOnLoadingThread();
    return object;
}

Object* PersistentManager::LoadObject(int32_t instanceID)
{
    std::lock_guard<Mutex> lock(m_Mutex);
    {
        std::lock_guard<Mutex> integrationLock(m_IntegrationMutex);
        if (IntegrationList::iterator* found = m_IntegrationIndex.find(instanceID))
            return (*found)->object;
    }
    int32_t fileIndex, pathID;
    if (!m_Remapper.InstanceIDToIdentifier(instanceID, fileIndex, pathID) || fileIndex == -1)
        return nullptr;
    SerializedFile* file = GetSerializedFileForIndex(fileIndex);
    if (file == nullptr)
        return nullptr;
    ReadObjectThreaded(fileIndex, *file, pathID, instanceID, !m_Remapper.IsInReservedRange(instanceID), nullptr, true);
    return FindThreadLoadedObject(instanceID);
}

void PersistentManager::PrepareThreadedLoad(int32_t* instanceIDs, int count)
{
    {
        std::lock_guard<Mutex> lock(m_IntegrationMutex);
        for (int i = 0; i < count; ++i)
            if (m_IntegrationIndex.contains(instanceIDs[i]))
                instanceIDs[i] = 0;
    }
    ObjectCreationLock creation;
    ClearLoadedInstanceIDs(instanceIDs, count);
}

void PersistentManager::LoadObjectsThreaded(const int32_t* instanceIDs, int count, LoadProgress* progress)
{
    if (count <= 0)
        return;
    std::lock_guard<Mutex> lock(m_Mutex);
    std::vector<int32_t> ids(instanceIDs, instanceIDs + count);
    PrepareThreadedLoad(ids.data(), count);
    for (int32_t instanceID : ids)
    {
        bool loading;
        {
            // Indexed here means read earlier in this batch: a list that names an object twice
            // reads it once.
            std::lock_guard<Mutex> integrationLock(m_IntegrationMutex);
            loading = instanceID == 0 || m_LoadingSet.count(instanceID) != 0 || m_IntegrationIndex.contains(instanceID);
        }
        int32_t fileIndex, pathID;
        SerializedFile* file = nullptr;
        if (!loading && m_Remapper.InstanceIDToIdentifier(instanceID, fileIndex, pathID) && fileIndex != -1)
            file = GetSerializedFileForIndex(fileIndex);
        if (file == nullptr)
        {
            Advance(progress);
            continue;
        }
        ReadObjectThreaded(fileIndex, *file, pathID, instanceID, true, progress, false);
    }
    std::lock_guard<Mutex> integrationLock(m_IntegrationMutex);
    m_LoadingSet.clear();
}

bool PersistentManager::LoadFileCompletelyThreaded(const std::string& path, int32_t* instanceIDs, const int32_t* pathIDs, int count,
                                                   bool preallocate, LoadProgress* progress)
{
    std::lock_guard<Mutex> lock(m_Mutex);
    const int fileIndex = PathToFileIndex(path, true);
    SerializedFile* file = GetSerializedFileForIndex(fileIndex);
    if (file == nullptr)
        return true;

    dynamic_array<int32_t> ownPathIDs(kMemSerialization);
    std::vector<int32_t> ownInstanceIDs;
    if (count == -1)
    {
        file->GetLoadablePathIDs(ownPathIDs);
        count = static_cast<int>(ownPathIDs.size());
        pathIDs = ownPathIDs.data();
        if (progress != nullptr)
            progress->total += static_cast<float>(count);
        ownInstanceIDs.resize(static_cast<size_t>(count));
        instanceIDs = ownInstanceIDs.data();
    }

    int32_t highestPathID = 0;
    for (int i = 0; i < count; ++i)
        highestPathID = std::max(highestPathID, pathIDs[i]);
    // A range is only reserved when it fits: path IDs come from the file, and a negative or
    // huge one would give IDs outside the positive range (or overlapping others).
    bool negativePathID = false;
    for (int i = 0; i < count; ++i)
        negativePathID = negativePathID || pathIDs[i] < 0;
    if (preallocate && (negativePathID || !m_Remapper.CanReserveRange(highestPathID)))
    {
        ErrorString(FormatString("The path IDs of '%s' do not fit in one range of instance IDs; its objects are numbered one by one.", path.c_str()));
        preallocate = false;
    }

    if (preallocate)
    {
        m_Remapper.ReserveRange(fileIndex, highestPathID);
        for (int i = 0; i < count; ++i)
            instanceIDs[i] = m_Remapper.GetOrCreateInstanceID(fileIndex, pathIDs[i]);
    }
    else
    {
        for (int i = 0; i < count; ++i)
            instanceIDs[i] = m_Remapper.GetOrCreateInstanceID(fileIndex, pathIDs[i]);
        PrepareThreadedLoad(instanceIDs, count);
    }

    {
        // Room for the whole batch at once, instead of rehashing as it grows.
        std::lock_guard<Mutex> integrationLock(m_IntegrationMutex);
        m_IntegrationIndex.reserve(m_IntegrationIndex.size() + static_cast<size_t>(count));
    }
    m_ActiveFiles.push_back(fileIndex);
    // One look under the integration mutex per object: it completes the record read before
    // (before anything else is read, so that a reference to that object finds it), skips a known
    // ID (an object table that lists a path ID twice reads it once) and adds the record of a new
    // one. The mutex is never held while an object is read.
    PendingCompletion previous;
    for (int i = 0; i < count; ++i)
    {
        IntegrationList::iterator record;
        if (!AddIntegrationRecordUnlessKnown(instanceIDs[i], record, previous))
        {
            Advance(progress);
            continue;
        }
        Object* object = ReadForRecord(*file, pathIDs[i], instanceIDs[i], !preallocate, progress);
        previous = PendingCompletion { true, record, object };
    }
    m_ActiveFiles.pop_back();

    {
        std::lock_guard<Mutex> integrationLock(m_IntegrationMutex);
        previous.CompleteLocked();
        m_LoadingSet.clear();
    }
    if (preallocate)
        m_Remapper.ReleaseRange();
    return false;
}

void PersistentManager::SetIntegrationAllowed(bool allowed)
{
    std::lock_guard<Mutex> lock(m_IntegrationMutex);
    m_IntegrationAllowed = allowed;
}

void PersistentManager::AllowIntegrationAndWait()
{
    // The main thread integrates within its frame, or at once when it waits for the load; the
    // loading thread looks every tenth of a millisecond for the first ten milliseconds (a main
    // thread that waits for the load integrates within them), then every millisecond (one that
    // integrates at its next frame), so that a load goes on as soon as its objects are in (a
    // level load hands over several times) without waking thousands of times a frame.
    constexpr double kQuickPollSeconds = 0.0001;
    constexpr int kQuickPolls = 100;
    constexpr double kIntegrationPollSeconds = 0.001;
    SetIntegrationAllowed(true);
    for (int polls = 0;; ++polls)
    {
        {
            std::lock_guard<Mutex> lock(m_IntegrationMutex);
            if (m_IntegrationList.empty())
                break;
        }
        Thread::Sleep(polls < kQuickPolls ? kQuickPollSeconds : kIntegrationPollSeconds);
    }
    SetIntegrationAllowed(false);
}

void PersistentManager::CopyIntegrationListToQueue(AfterLoadQueue& queue)
{
    std::lock_guard<Mutex> lock(m_IntegrationMutex);
    queue.ReserveNonManagerLists(m_IntegrationList.size());
    for (IntegrationRecord& record : m_IntegrationList)
        if (record.object != nullptr)
            queue.Add(record.object);
    m_IntegrationList.clear();
    m_IntegrationIndex.clear();
}

void PersistentManager::IntegrateRecord(std::unique_lock<Mutex>& integration, Object* object)
{
    if (object == nullptr)
    {
        integration.unlock();
        return;
    }
    {
        ObjectCreationLock creation;
        Object::RegisterInstanceIDLocked(object);
    }
    integration.unlock();
    object->AfterLoad(kAfterLoadThreadedIntegration);
}

void PersistentManager::IntegrateThreadedObjects(float timeBudgetSeconds)
{
    std::unique_lock<Mutex> integration(m_IntegrationMutex, std::try_to_lock);
    if (!integration.owns_lock() || !m_IntegrationAllowed)
        return;
    const double start = GetTimeSinceStartup();
    for (;;)
    {
        if (m_IntegrationList.empty())
            return;
        IntegrationList::iterator record = m_IntegrationList.begin();
        if (!record->complete)
        {
            ErrorString("Stalling Integration because ThreadAwake for object is not completed");
            return;
        }
        Object* object = record->object;
        RemoveRecordLocked(record);
        IntegrateRecord(integration, object);

        if (!integration.try_lock())
            return;
        if (!m_IntegrationAllowed || m_IntegrationList.empty() || GetTimeSinceStartup() - start > timeBudgetSeconds)
            return;
    }
}

void PersistentManager::IntegrateAllThreadedObjects()
{
    AfterLoadQueue queue;
    CopyIntegrationListToQueue(queue);
    queue.RegisterInstanceIDs();
    queue.RunAll(kAfterLoadThreadedIntegration);
}

void PersistentManager::RunAfterLoadForQueue(AfterLoadQueue& queue)
{
    queue.RunAll(kAfterLoadThreadedIntegration);
}

Object* PersistentManager::IntegrateObjectIfThreadLoaded(int32_t instanceID)
{
    std::unique_lock<Mutex> integration(m_IntegrationMutex);
    IntegrationList::iterator* found = m_IntegrationIndex.find(instanceID);
    if (found == nullptr)
        return nullptr;
    IntegrationList::iterator record = *found;
    if (!record->complete)
    {
        integration.unlock();
        ErrorString("Internal thread activation error. Activating object that has not been fully thread loaded.");
        return nullptr;
    }
    Object* object = record->object;
    RemoveRecordLocked(record);
    IntegrateRecord(integration, object);
    return object;
}

bool PersistentManager::HasThreadedObjectsToIntegrate()
{
    std::lock_guard<Mutex> lock(m_IntegrationMutex);
    return !m_IntegrationList.empty();
}

bool PersistentManager::IsInstanceIDBeingLoaded(int32_t instanceID)
{
    std::lock_guard<Mutex> lock(m_IntegrationMutex);
    return m_IntegrationIndex.contains(instanceID) || m_LoadingSet.count(instanceID) != 0;
}

Object* PersistentManager::FindThreadLoadedObject(int32_t instanceID)
{
    std::lock_guard<Mutex> lock(m_IntegrationMutex);
    IntegrationList::iterator* found = m_IntegrationIndex.find(instanceID);
    return found != nullptr ? (*found)->object : nullptr;
}
