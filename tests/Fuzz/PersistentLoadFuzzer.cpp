// Fuzz target: loading a file from disk through the persistent manager with the real engine
// classes, as levels and asset files are loaded. The input is written to "Data/level0" in a
// private folder (the engine's working folder), beside "sharedassets0.assets", which seeds
// reference; a copy of that file lies one folder up, outside the Data folder.
//
// Each input is loaded twice by a fresh persistent manager:
// - as the loading thread does: the whole file into the integration list, then on the main
//   thread the IDs registered, every object's consistency check, AfterLoad (mode 3) through the
//   after-load queue in class order, and the game objects activated, deactivated and activated
//   again with their hierarchies and destroyed, roots first; then each time manager it made runs
//   three frames of its clocks (the fixed-step loop must end in every frame);
// - after those objects are deleted, on demand on the main thread: every loadable object by
//   instance ID (AfterLoad mode 1) and everything its references reach, in this file or in the
//   files it names, each with its consistency check; then a reload from disk.
// Afterwards no file outside the Data folder may have been opened, and every object the input
// made is deleted again, so inputs do not see each other's objects.
#include "tests/Fuzz/FuzzSupport.h"
#include "tests/Fuzz/LoadingFixtures.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/Serialize/AfterLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Transfer/RemapTransfer.h"

#include <cmath>
#include <deque>
#include <filesystem>
#include <set>

namespace
{
    std::string g_DataFolder;
    std::string g_InputPath;
    std::set<int32_t> g_ObjectsBefore;

    std::set<int32_t> LiveObjectIDs()
    {
        dynamic_array<int32_t> ids;
        Object::FindAllDerivedObjectIDs(ClassID(Object), &ids, false);
        return std::set<int32_t>(ids.begin(), ids.end());
    }

    // Every object made since start-up, components before the rest, so that no object outlives
    // what its destruction looks at.
    void DeleteObjectsMadeByInput()
    {
        const std::set<int32_t> now = LiveObjectIDs();
        std::vector<Object*> components, others;
        for (int32_t id : now)
        {
            if (g_ObjectsBefore.count(id) != 0)
                continue;
            Object* object = Object::FindByInstanceID(id);
            if (object == nullptr)
                continue;
            (object->IsDerivedFrom(ClassID(Component)) ? components : others).push_back(object);
        }
        for (Object* object : components)
            DeleteObjectWithLabel(object);
        for (Object* object : others)
            DeleteObjectWithLabel(object);
    }

    void LoadLikeTheLoadingThread(PersistentManager& manager)
    {
        manager.LoadFileCompletelyThreaded(g_InputPath, nullptr, nullptr, -1, false, nullptr);
        AfterLoadQueue queue;
        manager.CopyIntegrationListToQueue(queue);
        queue.RegisterInstanceIDs();
        for (int list = 0; list < AfterLoadQueue::kListCount; ++list)
            for (const AfterLoadQueue::Entry& entry : queue.GetList(list))
                if (Object* object = Object::FindByInstanceID(entry.instanceID))
                    object->CheckConsistency();
        queue.RunAll(kAfterLoadThreadedIntegration);

        const dynamic_array<AfterLoadQueue::Entry>& gameObjects = queue.GetList(AfterLoadQueue::kGameObjectList);
        for (const AfterLoadQueue::Entry& entry : gameObjects)
        {
            if (entry.classID != ClassID(GameObject))
                continue;
            Object* object = Object::FindByInstanceID(entry.instanceID);
            GameObject* gameObject = object != nullptr && object->GetClassID() == ClassID(GameObject) ? static_cast<GameObject*>(object) : nullptr;
            if (gameObject != nullptr && gameObject->IsSelfActive() && !gameObject->IsActive())
                gameObject->Activate();
        }

        // Then every game object deactivated and activated again with its hierarchy, and the
        // game objects destroyed, roots first with their hierarchies, as a level's are when
        // another level loads: every walk down the game objects must end.
        for (int pass = 0; pass < 2; ++pass)
            for (const AfterLoadQueue::Entry& entry : gameObjects)
                if (GameObject* gameObject = entry.classID == ClassID(GameObject) ? CheckedObjectCast<GameObject>(Object::FindByInstanceID(entry.instanceID)) : nullptr)
                    gameObject->SetActiveRecursively(pass == 1);
        for (bool rootsOnly : { true, false })
            for (const AfterLoadQueue::Entry& entry : gameObjects)
                if (GameObject* gameObject = entry.classID == ClassID(GameObject) ? CheckedObjectCast<GameObject>(Object::FindByInstanceID(entry.instanceID)) : nullptr)
                {
                    Transform* transform = gameObject->QueryComponent<Transform>();
                    if (!rootsOnly || transform == nullptr || transform->GetParent() == nullptr)
                        DestroyObjectWithChecks(gameObject);
                }
    }

    // A time manager read from the input keeps a finite time scale, and each frame's fixed-step
    // loop ends within the ceiling whatever its settings.
    void CheckTimeManagers()
    {
        dynamic_array<int32_t> ids;
        Object::FindAllDerivedObjectIDs(ClassID(TimeManager), &ids, false);
        for (int32_t id : ids)
        {
            TimeManager* time = static_cast<TimeManager*>(Object::FindByInstanceID(id));
            if (time == nullptr || g_ObjectsBefore.count(id) != 0)
                continue;
            MIREL_FUZZ_CHECK(std::isfinite(time->GetTimeScale()), "a loaded time scale is %g", static_cast<double>(time->GetTimeScale()));
            time->ResetTime();
            for (int frame = 0; frame < 3; ++frame)
            {
                time->Update();
                int steps = 0;
                while (time->StepFixedTime() && steps <= TimeManager::kMostFixedStepsPerFrame)
                    ++steps;
                MIREL_FUZZ_CHECK(steps <= TimeManager::kMostFixedStepsPerFrame, "frame %d's fixed-step loop did not end", frame);
            }
        }
    }

    // Visits every reference of the objects it is given, whatever its flags, loading what they
    // reach, as far as a bounded number of objects.
    class FollowEveryReference : public GenerateIDFunctor
    {
    public:
        int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
        {
            if (instanceID != 0 && m_Seen.insert(instanceID).second)
                m_Pending.push_back(instanceID);
            return instanceID;
        }

        void LoadReachable()
        {
            const int kMostObjects = 1000;
            for (int loaded = 0; !m_Pending.empty() && loaded < kMostObjects;)
            {
                const int32_t instanceID = m_Pending.front();
                m_Pending.pop_front();
                Object* object = InstanceIDToObject(instanceID);
                if (object == nullptr)
                    continue;
                ++loaded;
                object->CheckConsistency();
                // The consistency check may have destroyed or replaced what it found.
                object = Object::FindByInstanceID(instanceID);
                if (object == nullptr)
                    continue;
                RemapTransfer transfer(0, false);
                transfer.SetGenerateIDFunctor(this);
                object->TransferRemapPPtr(transfer);
            }
        }

    private:
        std::set<int32_t> m_Seen;
        std::deque<int32_t> m_Pending;
    };

    void LoadOnDemand(PathNamePersistentManager& manager)
    {
        SerializedFile* file = manager.GetSerializedFileForPath(g_InputPath);
        if (file == nullptr)
            return;
        dynamic_array<int32_t> pathIDs;
        file->GetLoadablePathIDs(pathIDs);
        FollowEveryReference references;
        int32_t first = 0;
        for (int32_t pathID : pathIDs)
        {
            const int32_t instanceID = manager.GetInstanceIDFromPathAndFileID(g_InputPath, pathID);
            first = first != 0 ? first : instanceID;
            references.GenerateInstanceID(instanceID, 0);
        }
        references.LoadReachable();
        if (Object* object = Object::FindByInstanceID(first))
            manager.ReloadFromDisk(object);
    }

    // After resolving "..", "." and symbolic links.
    bool IsInside(const std::string& path, const std::string& folder)
    {
        std::error_code error;
        const std::string real = std::filesystem::weakly_canonical(path, error).string();
        return !error && real.size() > folder.size() && real.compare(0, folder.size(), folder) == 0 && real[folder.size()] == '/';
    }

    void CheckOpenedFiles(PathNamePersistentManager& manager)
    {
        // An external reference may name the empty path; it has an index like any other.
        const int emptyPathIndex = manager.PathToFileIndex(std::string(), false);
        for (int index = 0;; ++index)
        {
            const std::string path = manager.FileIndexToPath(index);
            if (path.empty() && index != emptyPathIndex)
                break;
            if (!manager.IsStreamLoaded(path))
                continue;
            const std::string real = manager.RemapPath(path);
            MIREL_FUZZ_CHECK(IsInside(real, g_DataFolder), "a reference opened \"%s\" (%s), outside the data folder %s",
                             path.c_str(), real.c_str(), g_DataFolder.c_str());
        }
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterTestAssetClass();
    InitializeEngine();
    Object::InitializeInstanceIDCounter();

    g_DataFolder = std::filesystem::weakly_canonical(JoinPath(FuzzFolder(), FuzzLoading::kDataFolderName)).string();
    g_InputPath = JoinPath(g_DataFolder, FuzzLoading::kInputName);
    CreateDirectoryRecursive(g_DataFolder);
    SetCurrentDirectory(g_DataFolder);
    if (!FuzzLoading::WriteSharedAssets(JoinPath(g_DataFolder, FuzzLoading::kSharedAssetsName))
        || !FuzzLoading::WriteSharedAssets(JoinPath(FuzzFolder(), FuzzLoading::kSharedAssetsName)))
    {
        std::fprintf(stderr, "cannot write the files beside the input in %s\n", FuzzFolder().c_str());
        std::abort();
    }
    g_ObjectsBefore = LiveObjectIDs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteBytesToFile(data, size, g_InputPath))
        return 0;
    {
        PathNamePersistentManager manager(0, 2);
        LoadLikeTheLoadingThread(manager);
        CheckTimeManagers();
        DeleteObjectsMadeByInput();
        LoadOnDemand(manager);
        CheckOpenedFiles(manager);
        DeleteObjectsMadeByInput();
    }
    return 0;
}
