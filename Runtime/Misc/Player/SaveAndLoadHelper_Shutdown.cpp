// Engine teardown at player exit: every object is deleted in a fixed order (scene game objects
// first, game managers last, so that nothing a destructor reaches is gone before it), then the
// engine's global services are released in the reverse order of their start.
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Filters/Misc/Text/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "External/quelvar/Library/GrabPasses.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/Misc/Player/CaptureScreenshot.h"
#include "Runtime/Misc/CursorManager.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/JobScheduler.h"

#include <mutex>

namespace
{
    bool IsKept(const Object& object)
    {
        return (object.GetHideFlags() & kKeepOnLevelLoadHideFlag) != 0;
    }

    // Every live object's instance ID: each pass takes a fresh list, since destroying a game
    // object also destroys its hierarchy and components.
    dynamic_array<int32_t> LiveObjectIDs()
    {
        dynamic_array<int32_t> ids(kMemDynamicArray);
        Object::FindAllDerivedObjectIDs(ClassID(Object), &ids, false);
        return ids;
    }

    // Destroys (with the game-object utility's checks) the live, unpersistent game objects that
    // pass the filter.
    template<class Filter>
    void DestroyGameObjects(Filter filter)
    {
        for (int32_t instanceID : LiveObjectIDs())
        {
            Object* object = Object::FindByInstanceID(instanceID);
            if (object != nullptr && object->GetClassID() == ClassID(GameObject) && !object->IsPersistent() && filter(*object))
                DestroyObjectWithChecks(object);
        }
    }

    // Deletes at once the live objects that pass the filter.
    template<class Filter>
    void DeleteObjects(Filter filter)
    {
        for (int32_t instanceID : LiveObjectIDs())
        {
            Object* object = Object::FindByInstanceID(instanceID);
            if (object != nullptr && filter(*object))
                DeleteObjectWithLabel(object);
        }
    }
}

void DeleteAllObjectsOnQuit()
{
    DestroyGameObjects([](const Object& object) { return !IsKept(object); });
    DestroyGameObjects([](const Object&) { return true; });

    // The persistent manager's lock before the object-creation lock (the managers are made
    // unpersistent through it below).
    PersistentManager* persistentManager = GetPersistentManager();
    {
        std::unique_lock<PersistentManager> persistentLock;
        if (persistentManager != nullptr)
            persistentLock = std::unique_lock<PersistentManager>(*persistentManager);
        DestroyIdentityTransformForRenderers();
        ObjectCreationLock creationLock;
        TextMeshGenerator2::Flush();
        // The grab passes' textures go with the pool's.
        Quelvar::ResetGrabTextures();
        if (RenderBufferManager* buffers = GetRenderBufferManager())
            buffers->Cleanup();

        const auto isManager = [](const Object& object) { return object.IsDerivedFrom(ClassID(GameManager)); };
        DeleteObjects([&](const Object& object) { return !isManager(object) && !IsKept(object); });
        DeleteObjects([&](const Object& object) { return !isManager(object); });

        // The managers in reverse slot order; the player settings (slot 0) go with the rest. Their
        // slots are left as they are: the table is not read after this pass.
        for (int slot = kManagerSlotCount - 1; slot >= 1; --slot)
        {
            GameManager* manager = FindGameManager(slot);
            if (manager == nullptr)
                continue;
            if (persistentManager != nullptr)
                persistentManager->MakeObjectUnpersistent(manager->GetInstanceID(), 0);
            DeleteObjectWithLabel(manager);
            SetGameManager(slot, nullptr);
        }
        DeleteObjects([](const Object&) { return true; });

        WaitForScreenshotWriter();
    }
    GetMemoryManager().ThreadCleanup();
}

void ShutdownEngine()
{
    if (IsGfxDevicePresent())
        GetGfxDevice().FinishRendering();
    TextMeshGenerator2::Flush();
    DeleteAllObjectsOnQuit();
    CleanupMessageIdentifierRegistry();
    CleanupAllClasses(); // the shader class deletes the error shader and the shader globals
    CleanupRenderBufferManager();
    GUIEventManager::Cleanup();
    DestroyJobScheduler();
    CleanupCursorManager();
    ReleaseScreenManager();
}
