#pragma once
// Script components over the tests' own scripts (MirelTests.*): the engine module and the test
// module loaded by the fixture's script manager, a frame step like the player loop's, script
// assets made for test classes and script components added to game objects as the engine adds
// them (AddComponentChecked).
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Runtime/Mono/EngineModuleTest.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"
#include "tests/Runtime/Mono/ScriptingFrameStep.h"

#include <mono/metadata/object.h>

#include <memory>
#include <string>
#include <vector>

// A comma-separated log with each run of one entry written once: how many fixed steps a frame
// has is the time manager's business.
inline std::string CollapseRepeats(const std::string& log)
{
    std::string collapsed;
    std::string previous;
    size_t start = 0;
    while (!log.empty() && start <= log.size())
    {
        size_t end = log.find(',', start);
        if (end == std::string::npos)
            end = log.size();
        const std::string entry = log.substr(start, end - start);
        if (entry != previous)
            collapsed += (collapsed.empty() ? "" : ",") + entry;
        previous = entry;
        start = end + 1;
    }
    return collapsed;
}

class ScriptComponentTest : public EngineModuleTest
{
protected:
    ScriptComponentTest() : EngineModuleTest({"MirelEngine.dll", "MirelEditor.dll", "MirelTestScripts.dll"}) {}

    void SetUp() override
    {
        EngineModuleTest::SetUp();
        if (HasFatalFailure())
            return;
        frames = std::make_unique<ScriptingFrameStep>();
        InvokeTestStatic("LifecycleProbe", "ClearLog", nullptr, 0);
        InvokeTestStatic("MessageProbe", "ClearLog", nullptr, 0);
    }

    void TearDown() override
    {
        for (int32_t id : m_GameObjects)
        {
            if (Object* gameObject = Object::FindByInstanceID(id))
                DestroyObjectWithChecks(gameObject);
        }
        frames.reset();
        EngineModuleTest::TearDown();
    }

    // The script asset of a MirelTests class (made once per class and test).
    MonoScript* Script(const char* className)
    {
        MonoClass* klass = GetTestClass(className);
        EXPECT_NE(klass, nullptr) << className;
        if (klass == nullptr)
            return nullptr;
        if (MonoScript* existing = manager->FindScriptForClass(klass))
            return existing;
        return MonoScript::CreateForClass(klass);
    }

    // An active game object with a Transform, destroyed after the test.
    GameObject& NewGameObject(const char* name, GameObject* parent = nullptr)
    {
        GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
        m_GameObjects.push_back(gameObject.GetInstanceID());
        if (parent != nullptr)
            gameObject.QueryComponent<Transform>()->SetParent(parent->QueryComponent<Transform>());
        return gameObject;
    }

    // The script component added as the engine adds it: Awake and OnEnable run inside.
    MonoBehaviour* AddScript(GameObject& gameObject, const char* className)
    {
        std::string error;
        Component* added = AddComponentChecked(gameObject, ClassID(MonoBehaviour), Script(className), &error);
        EXPECT_NE(added, nullptr) << error;
        return dynamic_cast<MonoBehaviour*>(added);
    }

public:
    // A public string field of a script instance.
    static void SetStringField(MonoObject* instance, const char* field, const char* value)
    {
        MonoClassField* slot = mono_class_get_field_from_name(mono_object_get_class(instance), field);
        ASSERT_NE(slot, nullptr) << field;
        mono_field_set_value(instance, slot, ScriptingStringNew(value));
    }

protected:
    static std::string StaticLog(const char* className)
    {
        return ScriptingStringToStdString(reinterpret_cast<MonoString*>(InvokeTestStatic(className, "GetLog", nullptr, 0)));
    }
    // The lifecycle log with each run of one entry written once.
    static std::string LifecycleLog() { return CollapseRepeats(StaticLog("LifecycleProbe")); }
    static std::string MessageLog() { return StaticLog("MessageProbe"); }
    static void ClearLogs()
    {
        InvokeTestStatic("LifecycleProbe", "ClearLog", nullptr, 0);
        InvokeTestStatic("MessageProbe", "ClearLog", nullptr, 0);
    }

    std::unique_ptr<ScriptingFrameStep> frames;

private:
    std::vector<int32_t> m_GameObjects;
};
