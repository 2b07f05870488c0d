/*
 * Brings up the class registry, the engine services and the game manager table, and refills that
 * table when a level load delivers managers. The class ID of a slot comes from the table and its
 * stored object from path ID slot + 1, so InitializeEngine has to run before the loaders. Managers
 * already in memory are reused, which lets the early preloads and the full load share objects. The
 * full load ends by rebuilding the table from a search of live objects, so the table reflects what
 * exists and not only what was read. Level loads do a similar search, but match exact classes and
 * fill gaps with defaults.
 */
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Registration/RegisterAllClasses.h"
#include "Runtime/BaseClasses/GameObjects/TagManager.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Misc/Text/TextMesh.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Serialize/AfterLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "External/quelvar/Library/ShaderCompiler.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/ThreadIdentity.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <algorithm>
#include <map>
#include <vector>

namespace
{
    // Set as the last step of InitializeEngineGraphics, so it stays false while that start-up is
    // still running.
    bool s_EngineGraphicsInitialized = false;

    // The settings managers the player needs before the graphics device exists.
    constexpr int kPreloadedSlots[] = { kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot, kRenderManagerSlot, kQualitySettingsSlot };
    // Slots up to this one are read from the global managers' file and must be filled;
    // ValidateGlobalManagers tolerates an empty slot above it.
    constexpr int kLastGlobalSlot = kNavMeshLayersSlot;

    int SlotClassID(int slot)
    {
        return GetGameManagerTable().classIDs[slot];
    }

    // The object of a stored manager: in memory, else read through the persistent manager.
    Object* FindOrLoadManager(const std::string& path, int slot)
    {
        // Path IDs start one above the slots: slot 0 is path ID 1, and the audio manager's slot 3
        // is path ID 4.
        const int32_t instanceID = GetPersistentManager()->GetInstanceIDFromPathAndFileID(path, slot + 1);
        if (instanceID == 0)
            return nullptr;
        // Looking in memory first keeps a manager that was preloaded earlier from being read a
        // second time.
        if (Object* object = Object::FindByInstanceID(instanceID))
            return object;
        return LoadObjectForInstanceID(instanceID);
    }

    // A manager with default values, for a slot whose manager was not stored.
    GameManager* CreateDefaultManager(int classID)
    {
        Object* object = CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault);
        if (object == nullptr)
            return nullptr;
        // Reset has to come before AfterLoad: it supplies the values that a read from a file would
        // otherwise have filled in.
        object->Reset();
        object->AfterLoad(kAfterLoadFromCode);
        object->SetName(ClassIDToString(classID).c_str());
        return CastToGameManager(object);
    }
}

GameManager* CastToGameManager(Object* object)
{
    // The class test makes the downcast valid; null and objects of other classes both come back as
    // null.
    return object != nullptr && object->IsDerivedFrom(ClassID(GameManager)) ? static_cast<GameManager*>(object) : nullptr;
}

bool InitializeEngine()
{
    GetMemoryManager().ThreadInitialize(MemoryManager::kMainThreadTempSize);
    ThreadIdentity::RecordMainThread();

    // Classes above the scene model hand their registration to the registry first.
    InstallAnimationClassRegistration();
    InstallAnimationManagerClassRegistration();
    InstallAnimatorClassRegistration();
    InstallMasterServerInterfaceClassRegistration();
    RegisterAllClasses();
    // Needs the complete registry, so it follows RegisterAllClasses and the Install calls before
    // it.
    Object::InitializeAllClasses();
    GetMessageHandler().Initialize();
    // SlotClassID reads this table, so no manager can be loaded or validated before this call.
    InitializeGameManagerTable();
    TagManager::RegisterDefaultTagsAndLayers();

    InitializeRenderBufferManager();
    InitializeScreenManager();
    GUIEventManager::Create();
    InstallTextMeshRefreshHooks();

    CallInitializeClassCallbacks();
    // A broken joint is destroyed through the game-object utility, above the physics manager.
    PhysicsManager::SetDestroyObjectFunction([](Object* object) { DestroyObjectWithChecks(object); });
    return true;
}

bool InitializeEngineGraphics()
{
    if (s_EngineGraphicsInitialized)
        return true;

    LogPrintf("Initialize engine version: %s\n", kSerializedFileVersionString);
    // The player's shell may have made it already, while the engine started.
    if (GetJobScheduler() == nullptr)
        CreateJobScheduler();
    Quelvar::InitShaderGlobals();
    CallPostInitializeClassCallbacks();
    GetMessageHandler().InheritHandlers();
    GetBuiltinResourceManager().RegisterBuiltinResources();
    Shader::GetDefaultShader();

    s_EngineGraphicsInitialized = true;
    return true;
}

bool IsEngineGraphicsInitialized()
{
    return s_EngineGraphicsInitialized;
}

std::string PreloadGlobalManagers(const std::string& path)
{
    // Stops at the first slot that fails, leaving the later ones untouched. The slot is written
    // before it is checked, so after an error it may hold null or a manager of the wrong class.
    for (int slot : kPreloadedSlots)
    {
        Object* object = FindOrLoadManager(path, slot);
        SetGameManager(slot, CastToGameManager(object));
        if (object == nullptr || FindGameManager(slot) == nullptr || !object->IsDerivedFrom(SlotClassID(slot)))
        {
            std::string text = FormatString("Could not preload global game manager #%i", slot);
            // A file that does not open says nothing by itself: name it and the cause.
            PersistentManager& persistentManager = *GetPersistentManager();
            // The cause is asked for only when no object came back; an object of the wrong class
            // shows that the file did open.
            const std::string failure = object == nullptr ? persistentManager.GetFileOpenFailure(path) : std::string();
            if (!failure.empty())
                text += FormatString(": the file '%s' could not be read: %s", persistentManager.RemapPath(path).c_str(), failure.c_str());
            return text;
        }
    }
    return std::string();
}

void PreloadAudioManager(const std::string& path)
{
    const int slotClassID = SlotClassID(kAudioManagerSlot);
    // The stored class is checked before anything is loaded, so a file without a fitting audio
    // manager causes neither an object nor an error.
    const int storedClassID = GetPersistentManager()->GetClassIDFromPathAndFileID(path, kAudioManagerSlot + 1);
    if (slotClassID == -1 || storedClassID == -1 || !Object::IsDerivedFromClassID(storedClassID, slotClassID))
        return;
    Object* object = FindOrLoadManager(path, kAudioManagerSlot);
    if (object != nullptr && object->IsDerivedFrom(slotClassID))
        SetGameManager(kAudioManagerSlot, CastToGameManager(object));
}

std::string PlayerLoadGlobalManagers(const std::string& path)
{
    PersistentManager& persistentManager = *GetPersistentManager();
    for (int slot = 0; slot <= kLastGlobalSlot; ++slot)
    {
        // A class ID of -1 marks a slot without a manager class; it is emptied and nothing is
        // loaded or created for it.
        const int slotClassID = SlotClassID(slot);
        if (slotClassID == -1)
        {
            SetGameManager(slot, nullptr);
            continue;
        }

        const int storedClassID = persistentManager.GetClassIDFromPathAndFileID(path, slot + 1);
        // This tests only for some global manager, not for the slot's own class. An object that is
        // no global manager is replaced by a default, while a global manager of the wrong class
        // passes here and fails the load below.
        if (storedClassID == -1 || !Object::IsDerivedFromClassID(storedClassID, ClassID(GlobalGameManager)))
        {
            // If creation fails, the slot gets null and the validation below reports the manager
            // as missing.
            SetGameManager(slot, CreateDefaultManager(slotClassID));
            continue;
        }

        Object* object = FindOrLoadManager(path, slot);
        if (object == nullptr || !object->IsDerivedFrom(slotClassID))
            return FormatString("Could not load global game manager #%i\n", slot);
        SetGameManager(slot, CastToGameManager(object));
    }

    // Reading each slot cannot reveal duplicates; counting the live managers does.
    const std::string check = ValidateGlobalManagers();
    if (!check.empty())
        return FormatString("PlayerLoadGlobalManagers: %s\n", check.c_str());
    persistentManager.InitializeInstanceIDCounters();
    return std::string();
}

std::string ValidateGlobalManagers()
{
    std::string text;
    dynamic_array<Object*> managers(kMemDynamicArray);
    // One snapshot serves all slots, because the loop below neither creates nor destroys objects.
    Object::FindAllDerivedObjects(ClassID(GameManager), &managers, false);

    for (int slot = 0; slot < kManagerSlotCount; ++slot)
    {
        // Every slot is cleared first, level slots included, so one without exactly one match ends
        // up null.
        SetGameManager(slot, nullptr);
        const int slotClassID = SlotClassID(slot);
        if (slotClassID == -1)
            continue;

        Object* match = nullptr;
        int matches = 0;
        // Derived classes count as matches too, so an object of a subclass can fill the slot.
        for (Object* object : managers)
            if (object->IsDerivedFrom(slotClassID))
            {
                match = object;
                ++matches;
            }

        // Zero matches adds " Missing X" and two or more add " Too many instances of X". The
        // leading space separates the entries when several slots fail, and level slots add no
        // text.
        if (matches == 1)
            SetGameManager(slot, static_cast<GameManager*>(match));
        else if (slot <= kLastGlobalSlot)
            text += (matches > 1 ? " Too many instances of " : " Missing ") + ClassIDToString(slotClassID);
    }
    return text;
}

void LoadManagersIntoTable(AfterLoadQueue& queue)
{
    queue.RunList(AfterLoadQueue::kManagerList, kAfterLoadThreadedIntegration);
    // Emptied once run, so that a later pass over the queue does not wake the same managers again.
    queue.ClearList(AfterLoadQueue::kManagerList);

    // The live managers by exact class, each group in address order.
    dynamic_array<Object*> managers(kMemDynamicArray);
    Object::FindAllDerivedObjects(ClassID(GameManager), &managers, false);
    // The binary search below depends on the order by class ID. std::less gives unrelated pointers
    // a total order, which the built-in comparison does not guarantee.
    std::sort(managers.begin(), managers.end(), [](const Object* a, const Object* b) {
        const int ca = a->GetClassID(), cb = b->GetClassID();
        return ca != cb ? ca < cb : std::less<const Object*>()(a, b);
    });

    for (int slot = 0; slot < kManagerSlotCount; ++slot)
    {
        SetGameManager(slot, nullptr);
        const int slotClassID = SlotClassID(slot);
        if (slotClassID == -1)
            continue;

        // Finds the run of objects with exactly this class. With sorted class IDs 5, 9, 9, a slot
        // of class 9 gets first = 1 and last = 3, so two managers; a slot of class 7 gets first =
        // last = 1, so none.
        auto first = std::lower_bound(managers.begin(), managers.end(), slotClassID,
                                      [](const Object* object, int classID) { return object->GetClassID() < classID; });
        auto last = first;
        while (last != managers.end() && (*last)->GetClassID() == slotClassID)
            ++last;

        GameManager* manager = nullptr;
        if (first == last)
        {
            manager = CreateDefaultManager(slotClassID);
        }
        else
        {
            // Duplicates are logged but do not stop the load: the one at the lowest address takes
            // the slot, and the others stay alive outside the table.
            if (last - first > 1)
                ErrorString("Multiple managers are loaded of type: " + ClassIDToString(slotClassID));
            manager = static_cast<GameManager*>(*first);
        }
        SetGameManager(slot, manager);
    }
}
