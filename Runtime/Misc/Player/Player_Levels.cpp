// The player's level steps: the first level at start-up and the main-thread part of every single
// level load, with the objects scripts keep across loads.
#include "Runtime/Misc/Player/Player.h"

#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Misc/Player/GfxResources.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/Player/PreloadLevelOperation.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/Serialize/AfterLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

namespace
{
    int s_LoadedLevelIndex = -1;
    // Instance IDs given to DontDestroyOnLoad (0 for null); main thread.
    dynamic_array<int32_t>& KeptObjects()
    {
        static dynamic_array<int32_t> kept(kMemDynamicArray);
        return kept;
    }
}

void DontDestroyOnLoad(Object* object)
{
    KeptObjects().push_back(object != nullptr ? object->GetInstanceID() : 0);
}

int GetLoadedLevelIndex()
{
    return s_LoadedLevelIndex;
}

void PlayerLoadFirstLevel()
{
    KeptObjects().clear_dealloc();
    s_LoadedLevelIndex = 0;

    // The queue is empty: this only fills the table, making the level managers the first level
    // then replaces with its own.
    AfterLoadQueue queue;
    LoadManagersIntoTable(queue);

    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel("mainData", "sharedassets0.assets", 0, kLevelLoadMainData, true);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    operation->Release();

    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime();
}

std::string GetLoadedLevelName()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr ? settings->GetLevelName(s_LoadedLevelIndex) : std::string();
}

int GetLevelCount()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr ? settings->GetLevelCount() : 0;
}

bool IsLoadingLevel()
{
    return GetPreloadManager().IsBusy();
}

bool IsStreamedLevelLoaded(const std::string& name)
{
    PersistentManager* persistentManager = GetPersistentManager();
    return persistentManager != nullptr && persistentManager->IsMemoryStreamLoaded("BuildPlayer-" + name);
}

bool ResolveLevelFiles(const std::string& name, int index, std::string& levelPath, std::string& sharedAssetsPath, int& resolvedIndex)
{
    levelPath.clear();
    sharedAssetsPath.clear();
    resolvedIndex = -1;

    const BuildSettings* settings = GetBuildSettingsPtr();
    if (index == -1)
    {
        if (IsStreamedLevelLoaded(name))
        {
            levelPath = "BuildPlayer-" + name;
            sharedAssetsPath = "BuildPlayer-" + name + ".sharedAssets";
            return true;
        }
        index = settings != nullptr ? settings->GetLevelIndexByName(name) : -1;
    }

    // The level's data file ("mainData", "level0", ...) in the data folder.
    std::string path;
    if (settings != nullptr && index >= 0 && index < static_cast<int>(settings->GetLevelFileNames().size()))
        path = settings->GetLevelFileNames()[index];
    if (!path.empty() && FileExists(path))
    {
        levelPath = path;
        resolvedIndex = index;
        sharedAssetsPath = FormatString("sharedassets%d.assets", index);
        return true;
    }
    // Listed, but the Data folder lost its file: say so, not that the build lacks the level.
    if (!path.empty())
    {
        ErrorString(FormatString("Level '%s' (%d) couldn't be loaded because its file '%s' does not exist.", name.c_str(), index,
                                 MakeAbsolutePath(path).c_str()));
        return false;
    }

    ErrorString(FormatString("Level '%s' (%d) couldn't be loaded because it has not been added to the build settings.\nAdd the level to the build settings' list of levels.", name.c_str(), index));
    return false;
}

void ReseedRandomGenerators()
{
    PhysicsRandomState = RandomGeneratorState::FromSeed(1);
    for (uint32_t i = 0; i < 4; ++i)
        ParticleRandomStates[i] = RandomGeneratorState::FromSeed(i + 2);
}

void IntegrateLevelLoad(int levelIndex, const std::string& levelPath, AfterLoadQueue& queue)
{
    TouchScreenKeyboard::CloseIfOpen();

    // The kept objects and everything they reference. Entries whose object is gone are dropped
    // (the last one takes their place).
    dynamic_array<int32_t>& kept = KeptObjects();
    InstanceIDSet keep;
    for (size_t i = 0; i < kept.size();)
    {
        Object* object = InstanceIDToObject(kept[i]);
        if (object == nullptr)
        {
            kept[i] = kept.back();
            kept.pop_back();
            continue;
        }
        CollectReferencedInstanceIDs(*object, keep);
        ++i;
    }

    // The keep mark, only for the destruction of the old scene; objects that carry it already
    // keep it afterwards.
    dynamic_array<int32_t> marked(kMemDynamicArray);
    for (int32_t instanceID : keep)
    {
        Object* object = Object::FindByInstanceID(instanceID);
        if (object == nullptr || (object->GetHideFlags() & kKeepOnLevelLoadHideFlag) != 0)
            continue;
        object->SetHideFlags(object->GetHideFlags() | kKeepOnLevelLoadHideFlag);
        marked.push_back(instanceID);
    }

    NotifyGfxResourcesLevelChange();
    DestroySceneObjects();

    for (int32_t instanceID : marked)
        if (Object* object = Object::FindByInstanceID(instanceID))
            object->SetHideFlags(object->GetHideFlags() & ~kKeepOnLevelLoadHideFlag);

    s_LoadedLevelIndex = levelIndex;
    CompleteLevelLoad(levelPath, queue);

    MessageData data;
    data.SetInt(levelIndex);
    SendMessageToEveryone(kOnLevelWasLoaded, data);

    ReseedRandomGenerators();
    if (TimeManager* time = GetTimeManagerPtr())
        time->DidFinishLoadingLevel();
}
