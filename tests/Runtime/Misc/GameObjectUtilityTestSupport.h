/*
 * Lets tests watch what the engine does to components and control what it learns about scripts.
 * The concrete test classes all share one C++ type, told apart by the class ID their factory
 * passes to the constructor. A test starts the engine through
 * InitializeEngineWithUtilityTestClasses, installs the requirement tables, and then makes
 * components whose callbacks append to a shared event list and run optional hooks.
 * FakeScriptServices installs itself for its lifetime and answers the scripting queries from maps
 * that the test fills. The event list and the next-component hook are process-wide, so whatever
 * one test leaves there is still present in the next.
 */
#pragma once
// Test classes for the component tables and the game-object utility. They are registered in the
// engine's class registry (at class IDs the engine leaves free) before the engine starts, so the
// class factories, the type tests and the tables see them like engine classes. Their
// requirements come from the test declarations below, installed in place of the engine's.
#include "Runtime/BaseClasses/GameObjects/Component.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Misc/GameObjectUtility/ComponentRequirementLocal.h"
#include "Runtime/Misc/GameObjectUtility/ScriptComponentServices.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Each value serves both as the registered class ID and as the template argument of the class's
// factory, so the values must stay distinct.
enum TestClassID
{
    kTestAbstractPart = 211,          // abstract, base Component
    kTestPartA = 212,                 // base TestAbstractPart
    kTestPartB = 213,                 // base TestAbstractPart
    kTestNeedsTransform = 214,        // requires Transform
    kTestNeedsNeedsTransform = 215,   // requires TestNeedsTransform
    kTestNeedsAbstract = 216,         // requires TestAbstractPart
    kTestRepeatable = 217,            // multiple allowed
    kTestRepeatableChild = 218,       // base TestRepeatable, not listed
    kTestDerivedNeedsTransform = 219, // base TestNeedsTransform: inherits its requirement
    kTestNeedsRepeatable = 220,       // requires TestRepeatable
};

// What happened to test components, in order: "<what> <name>" entries.
inline std::vector<std::string>& UtilityEvents()
{
    // A static inside an inline function is one object for the whole program, so each source file
    // that includes this header sees the same list. Nothing here clears it; a test that compares
    // the full list has to empty it first.
    static std::vector<std::string> events;
    return events;
}

// Declared early because the hook's signature names the type before its definition.
class RecordingComponent;
// Given to the next RecordingComponent made as its after-load hook (then cleared).
inline std::function<void(RecordingComponent&)>& NextComponentHook()
{
    static std::function<void(RecordingComponent&)> hook;
    return hook;
}

// A component of any test class (or engine class without code) that records what the engine
// does to it under its label and runs hooks.
class RecordingComponent : public Component
{
public:
    RecordingComponent(MemLabelId label, ObjectCreationMode mode, int classID) : Component(label, mode), m_ClassID(classID)
    {
        // Taken in the constructor so that the hook is in place before AfterLoad runs, even when
        // the engine makes the component itself. The explicit null is needed because a moved-from
        // std::function has an unspecified value, and the next component could otherwise pick up
        // the same hook.
        onAfterLoad = std::move(NextComponentHook());
        NextComponentHook() = nullptr;
    }
    // The label and class ID are still alive in the destructor body, so the event carries the
    // component's own name.
    ~RecordingComponent() override { UtilityEvents().push_back("delete " + Label()); }

    int GetClassID() const override { return m_ClassID; }
    // Logs the class name even when a label is set, unlike the other events.
    void Reset() override { UtilityEvents().push_back("reset " + ClassIDToString(m_ClassID)); }
    void AfterLoad(AfterLoadMode mode) override
    {
        // The mode's number is part of the entry: mode 1 on an unnamed TestPartA gives "afterload1
        // TestPartA". The entry is added before the hook runs, so events the hook causes come
        // after it.
        UtilityEvents().push_back("afterload" + std::to_string(static_cast<int>(mode)) + " " + Label());
        if (onAfterLoad)
            onAfterLoad(*this);
    }
    void Deactivate(DeactivateOperation operation) override
    {
        UtilityEvents().push_back("deactivate" + std::to_string(static_cast<int>(operation)) + " " + Label());
        if (onDeactivate)
            onDeactivate(*this);
    }
    void WillDestroyComponent() override
    {
        UtilityEvents().push_back("willdestroy " + Label());
        if (onWillDestroy)
            onWillDestroy(*this);
    }

    // The test's own name for the component; the class name until set.
    std::string Label() const { return label.empty() ? ClassIDToString(m_ClassID) : label; }

    // Events logged before the test sets this, such as those during creation, carry the class
    // name.
    std::string label;
    std::function<void(RecordingComponent&)> onAfterLoad;
    std::function<void(RecordingComponent&)> onDeactivate;
    std::function<void(RecordingComponent&)> onWillDestroy;

private:
    // The class the engine sees through GetClassID, whatever the C++ type.
    int m_ClassID;
};

// The factory's signature has no parameter for the class ID, so each class gets its own
// instantiation with the ID built in.
template<int kClassIDValue>
Object* ProduceRecordingComponent(MemLabelId label, ObjectCreationMode mode)
{
    // Memory is taken under the same label that the constructor receives, and placement new builds
    // the component in it.
    void* memory = MIREL_MALLOC(label, sizeof(RecordingComponent));
    return new (memory) RecordingComponent(label, mode, kClassIDValue);
}

inline void RegisterUtilityTestClasses()
{
    // Bases are entered before the classes derived from them: 211 before 212 and 213, 214 before
    // 219, 217 before 218. The abstract class gets ProduceNothing as its factory, since no
    // instance of it is made.
    Object::RegisterClassInfo(kTestAbstractPart, ClassID(Component), "TestAbstractPart", sizeof(RecordingComponent), &ProduceNothing, true);
    Object::RegisterClassInfo(kTestPartA, kTestAbstractPart, "TestPartA", sizeof(RecordingComponent), &ProduceRecordingComponent<kTestPartA>, false);
    Object::RegisterClassInfo(kTestPartB, kTestAbstractPart, "TestPartB", sizeof(RecordingComponent), &ProduceRecordingComponent<kTestPartB>, false);
    Object::RegisterClassInfo(kTestNeedsTransform, ClassID(Component), "TestNeedsTransform", sizeof(RecordingComponent), &ProduceRecordingComponent<kTestNeedsTransform>, false);
    Object::RegisterClassInfo(kTestNeedsNeedsTransform, ClassID(Component), "TestNeedsNeedsTransform", sizeof(RecordingComponent), &ProduceRecordingComponent<kTestNeedsNeedsTransform>, false);
    Object::RegisterClassInfo(kTestNeedsAbstract, ClassID(Component), "TestNeedsAbstract", sizeof(RecordingComponent), &ProduceRecordingComponent<kTestNeedsAbstract>, false);
    Object::RegisterClassInfo(kTestRepeatable, ClassID(Component), "TestRepeatable", sizeof(RecordingComponent), &ProduceRecordingComponent<kTestRepeatable>, false);
    Object::RegisterClassInfo(kTestRepeatableChild, kTestRepeatable, "TestRepeatableChild", sizeof(RecordingComponent), &ProduceRecordingComponent<kTestRepeatableChild>, false);
    Object::RegisterClassInfo(kTestDerivedNeedsTransform, kTestNeedsTransform, "TestDerivedNeedsTransform", sizeof(RecordingComponent), &ProduceRecordingComponent<kTestDerivedNeedsTransform>, false);
    Object::RegisterClassInfo(kTestNeedsRepeatable, ClassID(Component), "TestNeedsRepeatable", sizeof(RecordingComponent), &ProduceRecordingComponent<kTestNeedsRepeatable>, false);
}

// Engine start-up with the test classes registered first (once per process).
inline void InitializeEngineWithUtilityTestClasses()
{
    // The static's initialiser runs on the first call only. One RegisterClass call is enough for
    // all ten classes, because the function it passes enters every one of them.
    static const bool registered = [] {
        RegisterClass(kTestAbstractPart, &RegisterUtilityTestClasses, nullptr, nullptr, nullptr);
        return true;
    }();
    (void)registered;
    InitializeEngineClassesOnce();
}

// The requirement declarations of the test classes; names no class has are ignored.
inline void InstallTestComponentTables()
{
    // Each row names the dependent class, then the class it requires. The second row forms a
    // chain: TestNeedsNeedsTransform needs TestNeedsTransform, which in turn needs Transform. The
    // last two rows put an unknown name on either side.
    static const ComponentRequirementDeclaration declarations[] = {
        { "TestNeedsTransform", "Transform" },
        { "TestNeedsNeedsTransform", "TestNeedsTransform" },
        { "TestNeedsAbstract", "TestAbstractPart" },
        { "TestNeedsRepeatable", "TestRepeatable" },
        { "NoSuchClass", "Transform" },
        { "TestPartA", "NoSuchClass" },
    };
    static const char* const multiple[] = { "TestRepeatable", "MonoBehaviour", "NoSuchClass" };
    // The counts come from the array sizes, so a new row needs no other change.
    BuildComponentRequirementTables(declarations, sizeof(declarations) / sizeof(declarations[0]), multiple,
                                    sizeof(multiple) / sizeof(multiple[0]));
}

// Managed classes and script assets of a fake scripting layer. Classes are distinct addresses.
class FakeScriptServices : public ScriptComponentServices
{
public:
    // Base pointers link the classes into a chain that ends at null.
    struct ManagedClassInfo
    {
        std::string nameSpace;
        std::string name;
        ScriptingClassPtr base = nullptr;
        bool isInterface = false;
        bool isGeneric = false;
        // The class's own requirements only; those of its bases are not added.
        std::vector<ScriptingClassPtr> required;
    };
    // The defaults describe a usable runtime script, so a test changes just the fields it is
    // about, through Info.
    struct ScriptInfo
    {
        std::string name;
        int32_t state = kScriptStateUsable;
        bool editorScript = false;
        ScriptingClassPtr scriptClass = nullptr;
    };

    // The installed services are a single global setting, so keep one fake alive at a time: a
    // second would replace the first, and destroying either leaves none installed.
    FakeScriptServices() { SetScriptComponentServices(this); }
    ~FakeScriptServices() override
    {
        // Uninstalled first, so that code run by the deletions below no longer finds this object.
        SetScriptComponentServices(nullptr);
        // Scripts are held by ID and looked up again, because a test may already have deleted some
        // of them.
        for (auto& [script, info] : scripts)
            if (Object::FindByInstanceID(script) != nullptr)
                DeleteObjectWithLabel(Object::FindByInstanceID(script));
    }

    ScriptingClassPtr NewClass(const std::string& nameSpace, const std::string& name, ScriptingClassPtr base = nullptr)
    {
        // The pointer is only an identity and a map key, never dereferenced here. The first class
        // gets the address of byte 0, the second that of byte 1.
        ScriptingClassPtr scriptClass = reinterpret_cast<ScriptingClassPtr>(&m_ClassStorage[m_NextClass++]);
        ManagedClassInfo& info = classes[scriptClass];
        info.nameSpace = nameSpace;
        info.name = name;
        info.base = base;
        return scriptClass;
    }
    // A script asset of its own class (named after the script) deriving from base.
    Object* NewScript(const std::string& name, ScriptingClassPtr base = nullptr)
    {
        // NewScript("Mover") makes two things: a registered MonoScript object and a class "Mover"
        // in the empty namespace.
        Object* script = NewRegisteredFakeObject(ClassID(MonoScript));
        scripts[script->GetInstanceID()] = ScriptInfo { name, kScriptStateUsable, false, NewClass("", name, base) };
        return script;
    }
    // An unknown script gets a default entry on lookup. The returned reference stays valid as more
    // are added, since std::map does not move its elements.
    ScriptInfo& Info(Object* script) { return scripts[script->GetInstanceID()]; }
    ManagedClassInfo& Info(ScriptingClassPtr scriptClass) { return classes[scriptClass]; }

    // Compares the bare name and ignores the namespace. The map is ordered by ID, so among scripts
    // with equal class names the lowest ID wins.
    Object* FindScriptByClassName(const char* className) override
    {
        for (auto& [id, info] : scripts)
            if (info.scriptClass != nullptr && classes[info.scriptClass].name == className)
                return Object::FindByInstanceID(id);
        return nullptr;
    }
    Object* FindScriptForClass(ScriptingClassPtr scriptClass) override
    {
        // Exact match only: a script whose class merely derives from scriptClass is not found.
        for (auto& [id, info] : scripts)
            if (info.scriptClass == scriptClass)
                return Object::FindByInstanceID(id);
        return nullptr;
    }
    int32_t GetScriptState(Object& script) override { return Info(&script).state; }
    bool IsEditorScript(Object& script) override { return Info(&script).editorScript; }
    ScriptingClassPtr GetScriptClass(Object& script) override { return Info(&script).scriptClass; }
    std::string GetScriptName(Object& script) override { return Info(&script).name; }
    bool IsInterface(ScriptingClassPtr scriptClass) override { return classes[scriptClass].isInterface; }
    bool IsGeneric(ScriptingClassPtr scriptClass) override { return classes[scriptClass].isGeneric; }
    std::string GetClassNamespace(ScriptingClassPtr scriptClass) override { return classes[scriptClass].nameSpace; }
    std::string GetClassName(ScriptingClassPtr scriptClass) override { return classes[scriptClass].name; }
    bool IsSubclassOf(ScriptingClassPtr scriptClass, ScriptingClassPtr baseClass) override
    {
        // A class counts as a subclass of itself. For C deriving from B deriving from A, asking
        // about C and A visits C, B and A and succeeds on the third step. A null baseClass gives
        // false, as the walk stops before comparing null.
        for (ScriptingClassPtr walk = scriptClass; walk != nullptr; walk = classes[walk].base)
            if (walk == baseClass)
                return true;
        return false;
    }
    void GetRequiredComponentsOfScriptClass(ScriptingClassPtr scriptClass, std::vector<ScriptingClassPtr>& out) override
    {
        // Replaces whatever the caller's vector held.
        out = classes[scriptClass].required;
    }
    Object* GetScript(Component& component) override
    {
        // Uses find instead of operator[], so asking about a component without a script adds no
        // entry.
        auto found = scriptOfComponent.find(component.GetInstanceID());
        return found != scriptOfComponent.end() ? Object::FindByInstanceID(found->second) : nullptr;
    }
    ScriptingClassPtr GetInstanceClass(Component& component) override
    {
        Object* script = GetScript(component);
        return script != nullptr ? Info(script).scriptClass : nullptr;
    }
    void SetScript(Component& component, Object* script) override
    {
        // The link is stored before the hook runs, so a hook that calls GetScript already sees the
        // new script. A null script is stored as ID 0.
        scriptOfComponent[component.GetInstanceID()] = script != nullptr ? script->GetInstanceID() : 0;
        if (onSetScript)
            onSetScript(component);
    }
    bool IsBeingDestroyed(Component& component) override { return beingDestroyed.count(component.GetInstanceID()) != 0; }

    std::map<ScriptingClassPtr, ManagedClassInfo> classes;
    std::map<int32_t, ScriptInfo> scripts;              // script asset ID -> fields
    std::map<int32_t, int32_t> scriptOfComponent;       // component ID -> script asset ID
    // Component IDs put in by the test; no method here adds to it.
    std::set<int32_t> beingDestroyed;
    std::function<void(Component&)> onSetScript;

private:
    // One byte per class gives room for 64 classes in each fake, including the one that every
    // NewScript call makes. Indices are not reused.
    char m_ClassStorage[64] = {};
    int m_NextClass = 0;
};
