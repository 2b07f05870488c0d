#pragma once
// Levels of one scripted game object for the player's engine of PlayerEngineSuite: the data
// builder writes the level (the level managers, a game object with the given engine components
// and a script of the tests' scripts, its script asset in the level's assets file) into the
// engine's Data folder, and the preload manager loads it additively through a player loop.
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "tests/Runtime/ExportGenerated/PlayerEngineSuite.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"
#include "tools/databuilder/LevelDataBuilder.h"
#include "tools/databuilder/ScriptDataBuilder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

inline void LoadScriptLevel(const std::string& level, const char* scriptClass, const std::string& objectName,
                            std::initializer_list<int> componentClassIDs = {})
{
    using namespace DataBuilder;
    MonoScript* probe = MonoScript::CreateForClass(GetTestClass(scriptClass));
    const std::string assembly = probe->GetAssemblyName();
    DestroyObjectWithChecks(probe);
    {
        ObjectStore store;
        FileSet set;
        for (int slot = kFirstLevelManagerSlot; slot < kManagerSlotCount; ++slot)
            set.Add(level, store.Make(GetGameManagerTable().classIDs[slot]));
        set.Add(level + ".assets", store.Make<PreloadData>(), 1);
        MonoScript* script = MakeScript(store, scriptClass, "MirelTests", assembly);
        ASSERT_NE(script, nullptr);
        GameObject& holder = store.MakeGameObject(objectName);
        for (int classID : componentClassIDs)
            store.AddComponent(holder, classID);
        AddScriptComponent(store, holder, *script, true);
        set.Add(level + ".assets", script);
        set.AddHierarchy(level, holder);
        for (const std::string& file : set.GetFiles())
            ASSERT_TRUE(set.Write(file, SharedPlayerEngine().data + "/" + file));
    }
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(level, level + ".assets", -1, kLevelLoadAdditive, false);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    PlayerLoop();
    ASSERT_TRUE(operation->IsFinished());
    operation->Release();
}

// The loaded (not persistent) game object of the name, or null.
inline GameObject* FindLoadedGameObject(const std::string& name)
{
    dynamic_array<Object*> all(kMemDynamicArray);
    Object::FindAllDerivedObjects(ClassID(GameObject), &all, true);
    for (Object* object : all)
        if (name == object->GetName() && !object->IsPersistent())
            return static_cast<GameObject*>(object);
    return nullptr;
}
