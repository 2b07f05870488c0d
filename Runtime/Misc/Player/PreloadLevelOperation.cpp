#include "Runtime/Misc/Player/PreloadLevelOperation.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GarbageCollect/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/Serialize/PersistentManager.h"

#include <mutex>
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <vector>

namespace
{
    // The level's PreloadData is the first object of its shared-assets file.
    constexpr int32_t kPreloadDataPathID = 1;
}

PreloadLevelOperation* PreloadLevelOperation::LoadLevel(const std::string& levelPath, const std::string& preloadPath, int levelIndex,
                                                        LevelLoadMode mode, bool mustCompleteImmediately)
{
    PreloadLevelOperation* operation = new PreloadLevelOperation(levelPath, preloadPath, levelIndex, mode, mustCompleteImmediately);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

PreloadLevelOperation::PreloadLevelOperation(const std::string& levelPath, const std::string& preloadPath, int levelIndex,
                                             LevelLoadMode mode, bool mustCompleteImmediately)
    : m_PreloadIDs(kMemDynamicArray)
    , m_LevelIndex(levelIndex)
    , m_LevelPath(levelPath)
    , m_PreloadPath(preloadPath)
    , m_Mode(mode)
    , m_MustCompleteImmediately(mustCompleteImmediately)
{
}

PreloadLevelOperation::~PreloadLevelOperation()
{
    if (m_QueueIntegrated)
        return;
    for (int list = 0; list < AfterLoadQueue::kListCount; ++list)
        for (const AfterLoadQueue::Entry& entry : m_AfterLoadQueue.GetList(list))
            DeleteObjectWithLabel(entry.object);
}

void PreloadLevelOperation::ListLevelObjects(dynamic_array<int32_t>& pathIDs)
{
    PersistentManager& persistentManager = *GetPersistentManager();
    std::lock_guard<PersistentManager> lock(persistentManager);
    SerializedFile* file = persistentManager.GetSerializedFileForPath(m_LevelPath);
    if (file == nullptr)
    {
        const std::string failure = persistentManager.GetFileOpenFailure(m_LevelPath);
        std::string text = FormatString("The level file '%s' could not be opened; the level is loaded without objects.", m_LevelPath.c_str());
        if (!failure.empty())
            text += FormatString(" The file '%s' could not be read: %s.", persistentManager.RemapPath(m_LevelPath).c_str(), failure.c_str());
        ErrorString(text);
        return;
    }
    dynamic_array<int32_t> stored(kMemDynamicArray);
    file->GetLoadablePathIDs(stored);
    for (int32_t pathID : stored)
    {
        const int classID = file->GetClassIDOfObject(pathID);
        // Global managers are read once, with the global managers.
        if (Object::IsDerivedFromClassID(classID, ClassID(GlobalGameManager)))
            continue;
        // An additive level brings no managers but its lightmaps.
        if (m_Mode == kLevelLoadAdditive && Object::IsDerivedFromClassID(classID, ClassID(LevelGameManager)) &&
            classID != ClassID(LightmapSettings))
            continue;
        pathIDs.push_back(pathID);
    }
}

void PreloadLevelOperation::LoadOnThread()
{
    PersistentManager* persistentManagerPtr = GetPersistentManager();
    if (persistentManagerPtr == nullptr)
    {
        SetProgress(kLoadingProgress);
        return;
    }
    PersistentManager& persistentManager = *persistentManagerPtr;

    // The assets the level's PreloadData lists. The object may be in memory already (its IDs are
    // copied under the object-creation lock, which deletions take), else it is read here.
    const int32_t preloadDataID = persistentManager.GetInstanceIDFromPathAndFileID(m_PreloadPath, kPreloadDataPathID);
    PreloadData* preloadData;
    {
        ObjectCreationLock creation;
        preloadData = CastToPreloadData(Object::FindByInstanceIDLocked(preloadDataID));
        if (preloadData != nullptr)
            for (const PPtr<Object>& asset : preloadData->m_Assets)
                m_PreloadIDs.push_back(asset.GetInstanceID());
    }
    if (preloadData == nullptr)
    {
        // Read on this thread: nobody else sees it until it is integrated.
        if (PreloadData* loaded = CastToPreloadData(persistentManager.LoadObject(preloadDataID)))
            for (const PPtr<Object>& asset : loaded->m_Assets)
                m_PreloadIDs.push_back(asset.GetInstanceID());
    }

    dynamic_array<int32_t> objectsToLoad(kMemDynamicArray);
    ListLevelObjects(objectsToLoad);

    LoadProgress progress;
    progress.progress = GetProgressRecord();
    progress.weight = kLoadingProgress;
    progress.total = static_cast<float>(m_PreloadIDs.size() + objectsToLoad.size());

    persistentManager.LoadObjectsThreaded(m_PreloadIDs.data(), static_cast<int>(m_PreloadIDs.size()), &progress);
    // A level's shared assets (its textures, materials, meshes) are outside data like the level:
    // one that cannot be read is named with the cause, once per load, and the level goes on
    // without them.
    if (persistentManager.LoadFileCompletelyThreaded(m_PreloadPath, nullptr, nullptr, -1, false, &progress))
    {
        const std::string failure = persistentManager.GetFileOpenFailure(m_PreloadPath);
        ErrorString(FormatString("The file '%s' could not be read: %s. The level '%s' is loaded without its shared assets.",
                                 persistentManager.RemapPath(m_PreloadPath).c_str(), failure.empty() ? "it could not be opened" : failure.c_str(),
                                 m_LevelPath.c_str()));
    }
    // The shared assets are integrated by the main thread before the level's objects are read.
    persistentManager.AllowIntegrationAndWait();

    {
        std::lock_guard<PersistentManager> lock(persistentManager);
        if (!objectsToLoad.empty())
        {
            // A fresh range of instance IDs: every load of a level makes new objects, also when
            // the same level is already loaded additively.
            std::vector<int32_t> instanceIDs(objectsToLoad.size(), 0);
            persistentManager.LoadFileCompletelyThreaded(m_LevelPath, instanceIDs.data(), objectsToLoad.data(),
                                                         static_cast<int>(objectsToLoad.size()), true, &progress);
        }
        persistentManager.CopyIntegrationListToQueue(m_AfterLoadQueue);
    }

    SetProgress(kLoadingProgress);
}

void PreloadLevelOperation::FinishOnMainThread()
{
    UploadQueuedTextures();
    // From here on the queue's objects belong to the scene (or to whoever destroys them).
    m_QueueIntegrated = true;
    switch (m_Mode)
    {
        case kLevelLoadSingle:
            IntegrateLevelLoad(m_LevelIndex, m_LevelPath, m_AfterLoadQueue);
            break;
        case kLevelLoadAdditive:
            CompleteAdditiveLevelLoad(m_LevelPath, m_AfterLoadQueue);
            break;
        case kLevelLoadMainData:
            CompleteMainDataLoad(m_AfterLoadQueue);
            break;
        default:
            // No such mode is ever created; the objects go with the operation.
            m_QueueIntegrated = false;
            break;
    }
    SetProgress(1.0f);
    SetFinished();
}

UnloadUnusedAssetsOperation* UnloadUnusedAssetsOperation::Create()
{
    UnloadUnusedAssetsOperation* operation = new UnloadUnusedAssetsOperation();
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void UnloadUnusedAssetsOperation::FinishOnMainThread()
{
    GarbageCollectSharedAssets();
    SetProgress(1.0f);
    SetFinished();
}
