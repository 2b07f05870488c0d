// Destroying the scene before a single level load: every scene game object with its hierarchy
// (except those the player marked to keep) and the level managers.
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"

void CollectSceneGameObjectIDs(dynamic_array<int32_t>& out)
{
    dynamic_array<Object*> gameObjects(kMemDynamicArray);
    Object::FindAllDerivedObjects(ClassID(GameObject), &gameObjects, false);
    for (Object* gameObject : gameObjects)
        if (!gameObject->IsPersistent() && (gameObject->GetHideFlags() & kKeepOnLevelLoadHideFlag) == 0)
            out.push_back(gameObject->GetInstanceID());
}

void CollectLevelManagerIDs(dynamic_array<int32_t>& out)
{
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
    {
        GameManager* manager = FindGameManager(slot);
        if (manager != nullptr && manager->IsDerivedFrom(ClassID(LevelGameManager)))
            out.push_back(manager->GetInstanceID());
    }
}

void DestroySceneObjects()
{
    Culler::Flush();

    dynamic_array<int32_t> sceneObjects(kMemDynamicArray);
    CollectSceneGameObjectIDs(sceneObjects);
    // Roots first: each takes its hierarchy with it.
    for (int32_t instanceID : sceneObjects)
    {
        Object* object = Object::FindByInstanceID(instanceID);
        if (object == nullptr || object->GetClassID() != ClassID(GameObject))
            continue;
        Transform* transform = static_cast<GameObject*>(object)->QueryComponent<Transform>();
        if (transform == nullptr || transform->GetParent() == nullptr)
            DestroyObjectWithChecks(object);
    }
    // Whatever a root did not take (its destruction was refused, or it was re-parented meanwhile).
    for (int32_t instanceID : sceneObjects)
        DestroyObjectWithChecks(Object::FindByInstanceID(instanceID));

    dynamic_array<int32_t> levelManagers(kMemDynamicArray);
    CollectLevelManagerIDs(levelManagers);
    for (int32_t instanceID : levelManagers)
        DestroyObjectWithChecks(Object::FindByInstanceID(instanceID));

    if (GameManager* physics = FindGameManager(kPhysicsManagerSlot))
        physics->AfterLevelObjectsDestroyed();
}
