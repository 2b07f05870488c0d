// The main-thread integration of levels read on the loading thread, and the clean-up around a
// level change.
//
// Objects a callback may destroy are held by instance ID and looked up again: after-load
// operations, destruction callbacks and messages all run script code.
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ScriptingBridge.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/Text/TextMeshGenerator2.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "External/quelvar/Library/GrabPasses.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollect/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/GameObjectUtility/ScriptComponentServices.h"
#include "Runtime/Serialize/AfterLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

namespace
{
    // Delayed calls that run once a level is in place.
    constexpr int kDelayedCallsAfterLevelLoad = 16;

    // The global managers that follow every level change: the physics manager wakes as if
    // created from code, the delayed calls of a level change run, the quality level is applied
    // again without touching the screen.
    void UpdateGlobalManagersAfterLevelLoad()
    {
        if (GameManager* physics = FindGameManager(kPhysicsManagerSlot))
            physics->AfterLoad(kAfterLoadFromCode);
        if (DelayedCallManager* delayedCalls = GetDelayedCallManagerPtr())
            delayedCalls->Update(kDelayedCallsAfterLevelLoad);
        if (QualitySettings* quality = GetQualitySettingsPtr())
            quality->ApplySettings(-1, false);
    }
}

std::string GetLightmapsModeName(int mode)
{
    static const char* const kNames[] = { "Single Lightmaps", "Dual Lightmaps", "Directional Lightmaps", "RNM" };
    if (mode >= 0 && mode < static_cast<int>(sizeof(kNames) / sizeof(kNames[0])))
        return kNames[mode];
    return FormatString("%d", mode);
}

void FinishLevelFile(const std::string& levelPath, AfterLoadQueue& queue)
{
    PersistentManager* persistentManager = GetPersistentManager();
    if (persistentManager != nullptr && !persistentManager->IsMemoryStreamLoaded(levelPath))
        persistentManager->UnloadStream(levelPath);
    if (persistentManager != nullptr)
        persistentManager->RunAfterLoadForQueue(queue);
    else
        queue.RunAll(kAfterLoadThreadedIntegration);
}

void CompleteLevelLoad(const std::string& levelPath, AfterLoadQueue& queue)
{
    queue.RegisterInstanceIDs();
    LoadManagersIntoTable(queue);
    FinishLevelFile(levelPath, queue);

    GarbageCollectSharedAssets();

    TextMeshGenerator2::Flush();
    // The grab passes' textures go with the pool's.
    Quelvar::ResetGrabTextures();
    if (RenderBufferManager* buffers = GetRenderBufferManager())
        buffers->Cleanup();
    RenderTexture::ReleaseAll();
    if (IsGfxDevicePresent())
        GetGfxDevice().InvalidateState();

    GetScriptComponentServices().CollectGarbage();

    // The new scene's particles and renderers are current before its first frame.
    ParticleSystem::BeginUpdateAll();
    ParticleSystem::EndUpdateAll();
    UpdateAllParticleEmitters();
    UpdateQueuedRenderersAndParticleJobs();

    UpdateGlobalManagersAfterLevelLoad();
}

void CompleteMainDataLoad(AfterLoadQueue& queue)
{
    // The level managers made before the first level give way to those stored with it.
    dynamic_array<int32_t> preliminary(kMemDynamicArray);
    CollectLevelManagerIDs(preliminary);
    for (int32_t instanceID : preliminary)
        DestroyObjectWithChecks(Object::FindByInstanceID(instanceID));

    queue.RegisterInstanceIDs();
    LoadManagersIntoTable(queue);
    FinishLevelFile("mainData", queue);

    UpdateGlobalManagersAfterLevelLoad();
}

void CompleteAdditiveLevelLoad(const std::string& levelPath, AfterLoadQueue& queue)
{
    queue.RegisterInstanceIDs();
    FinishLevelFile(levelPath, queue);
    MergeLoadedLightmapSettings(queue);
}

void MergeLoadedLightmapSettings(AfterLoadQueue& queue)
{
    LightmapSettings* loaded = nullptr;
    for (const AfterLoadQueue::Entry& entry : queue.GetList(AfterLoadQueue::kManagerList))
    {
        loaded = CastToLightmapSettings(Object::FindByInstanceID(entry.instanceID));
        if (loaded != nullptr)
            break;
    }
    if (loaded == nullptr)
        return;

    LightmapSettings* current = GetLightmapSettingsPtr();
    if (!loaded->GetLightmaps().empty() && current != nullptr && current != loaded)
    {
        if (loaded->GetLightmapsMode() != current->GetLightmapsMode())
        {
            const std::string currentName = GetLightmapsModeName(current->GetLightmapsMode());
            WarningString(FormatString("The loaded level has a different lightmaps mode than the current one. Current: %s. Loaded: %s. Will use: %s.",
                                       currentName.c_str(), GetLightmapsModeName(loaded->GetLightmapsMode()).c_str(), currentName.c_str()));
        }
        ShiftLightmapIndices(queue);
        current->AppendLightmaps(loaded->GetLightmaps());
    }
    if (current != loaded)
        DestroyObjectWithChecks(loaded);
}

void ShiftLightmapIndices(AfterLoadQueue& queue)
{
    LightmapSettings* current = GetLightmapSettingsPtr();
    const int shift = current != nullptr ? static_cast<int>(current->GetLightmaps().size()) : 0;
    if (shift == 0)
        return;

    for (const AfterLoadQueue::Entry& entry : queue.GetList(AfterLoadQueue::kGameObjectList))
    {
        Renderer* renderer = CastToRenderer(Object::FindByInstanceID(entry.instanceID));
        if (renderer != nullptr && renderer->IsLightmapped())
            renderer->SetLightmapIndex(renderer->GetLightmapIndexByte() + shift);
    }

    // Terrains keep their lightmap index in their script; they shift it themselves.
    Object* terrain = GetBuiltinResourceManager().GetResource(ClassID(MonoScript), "Terrain");
    if (terrain == nullptr)
        return;
    const int32_t terrainID = terrain->GetInstanceID();
    dynamic_array<int32_t> terrains(kMemDynamicArray);
    for (const AfterLoadQueue::Entry& entry : queue.GetList(AfterLoadQueue::kScriptList))
    {
        Object* script = Object::FindByInstanceID(entry.instanceID);
        if (script != nullptr && script->IsDerivedFrom(ClassID(MonoBehaviour)) && GetScriptingBridge().GetScriptInstanceID(*script) == terrainID)
            terrains.push_back(entry.instanceID);
    }
    for (int32_t instanceID : terrains)
    {
        // An earlier receiver may have destroyed this one.
        Object* script = Object::FindByInstanceID(instanceID);
        if (script == nullptr)
            continue;
        MessageData data;
        data.SetInt(shift);
        SendMessageToObject(*script, kShiftLightmapIndex, data);
    }
}
