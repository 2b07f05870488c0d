#pragma once
// A level of a test's own for the player's engine (PlayerEngineSuite): the data builder writes
// it into the engine's Data folder with one game object carrying one of the tests' script
// classes, and the player loads it additively and runs a frame, as a script's level load does.
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/Player/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "tests/Runtime/ExportGenerated/PlayerEngineSuite.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"
#include "tools/databuilder/LevelDataBuilder.h"
#include "tools/databuilder/Scripts/ScriptDataBuilder.h"

#include <gtest/gtest.h>
#include <mono/metadata/class.h>

#include <string>

// The assembly's full name of a script class of a test module, as a script asset records it.
inline std::string TestScriptAssemblyName(MonoClass* scriptClass)
{
    MonoScript* probe = MonoScript::CreateForClass(scriptClass);
    const std::string assembly = probe->GetAssemblyName();
    DestroyObjectWithChecks(probe);
    return assembly;
}

inline std::string TestScriptAssemblyName(const char* scriptClass)
{
    return TestScriptAssemblyName(GetTestClass(scriptClass));
}

// Writes the set's files into the engine's Data folder.
inline void WriteLevelFiles(const DataBuilder::FileSet& set)
{
    for (const std::string& file : set.GetFiles())
        ASSERT_TRUE(set.Write(file, SharedPlayerEngine().data + "/" + file));
}

// Loads a level written there (additively, its shared file level + ".assets"), then runs a frame.
inline void LoadWrittenLevel(const std::string& level)
{
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(level, level + ".assets", -1, kLevelLoadAdditive, false);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    PlayerLoop();
    ASSERT_TRUE(operation->IsFinished());
    operation->Release();
}

// Writes the level and loads it; the game object is named objectName, carries the engine
// components of componentClassIDs and, after them, the script MirelTests.<scriptClass> of the
// tests' module.
// The same with a script class of any test module (AddTestModule).
inline void LoadScriptLevel(const std::string& level, MonoClass* scriptClass, const std::string& objectName,
                            std::initializer_list<int> componentClassIDs = {})
{
    using namespace DataBuilder;
    ASSERT_NE(scriptClass, nullptr);
    const std::string assembly = TestScriptAssemblyName(scriptClass);
    {
        ObjectStore store;
        FileSet set;
        for (int slot = kFirstLevelManagerSlot; slot < kManagerSlotCount; ++slot)
            set.Add(level, store.Make(GetGameManagerTable().classIDs[slot]));
        set.Add(level + ".assets", store.Make<PreloadData>(), 1);
        MonoScript* script = MakeScript(store, mono_class_get_name(scriptClass), mono_class_get_namespace(scriptClass), assembly);
        ASSERT_NE(script, nullptr);
        GameObject& holder = store.MakeGameObject(objectName);
        for (int classID : componentClassIDs)
            store.AddComponent(holder, classID);
        AddScriptComponent(store, holder, *script, true);
        set.Add(level + ".assets", script);
        set.AddHierarchy(level, holder);
        WriteLevelFiles(set);
    }
    LoadWrittenLevel(level);
}

inline void LoadScriptLevel(const std::string& level, const char* scriptClass, const std::string& objectName,
                            std::initializer_list<int> componentClassIDs = {})
{
    LoadScriptLevel(level, GetTestClass(scriptClass), objectName, componentClassIDs);
}

// The level's game object of that name (not the stored one).
inline GameObject* FindLevelObject(const std::string& objectName)
{
    dynamic_array<Object*> all(kMemDynamicArray);
    Object::FindAllDerivedObjects(ClassID(GameObject), &all, true);
    for (Object* object : all)
        if (objectName == object->GetName() && !object->IsPersistent())
            return static_cast<GameObject*>(object);
    return nullptr;
}
