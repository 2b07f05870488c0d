#pragma once
// Placeholder objects for classes whose own code comes with a later area but whose objects the
// engine must already create, store and read: the game managers of the manager table and the
// assets of the built-in resources. A placeholder is an object of the class's nearest built base
// class (GlobalGameManager, LevelGameManager, NamedObject, Behaviour) that answers the class's
// own ID, so type tests, the manager table and the serialized files see the right class. It
// transfers the fields of that base (a named asset keeps its m_Name), which the class's own
// routine will transfer first when it arrives.
//
// RegisterAllClasses gives every row in state Placeholder a factory that makes one.
#include "Runtime/BaseClasses/GameObjects/Behaviour.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <cstdint>
#include <string>

template<class Base>
class PlaceholderObject : public Base
{
public:
    PlaceholderObject(MemLabelId label, ObjectCreationMode mode, int classID) : Base(label, mode), m_ClassID(classID) {}

    int GetClassID() const override { return m_ClassID; }

private:
    int m_ClassID;
};

// Behaviour leaves joining an update list to its subclasses; a placeholder behaviour joins none.
class PlaceholderBehaviourBase : public Behaviour
{
public:
    using Behaviour::Behaviour;

    void AddToManager() override {}
    void RemoveFromManager() override {}
};

typedef PlaceholderObject<GlobalGameManager> PlaceholderGlobalGameManager;
typedef PlaceholderObject<LevelGameManager> PlaceholderLevelGameManager;
typedef PlaceholderObject<NamedObject> PlaceholderNamedObject;
typedef PlaceholderObject<PlaceholderBehaviourBase> PlaceholderBehaviour;

// Script components (class 114) and script assets (class 115) are stored in the forms the
// scripting bridge's own classes read (Runtime/Mono MonoBehaviour and MonoScript), so that
// files written by a process without the managed runtime load in the player, and the other way
// round. Their fields are the stored ones; nothing runs.
class PlaceholderScriptComponent : public PlaceholderBehaviourBase
{
public:
    PlaceholderScriptComponent(MemLabelId label, ObjectCreationMode mode, int classID) : PlaceholderBehaviourBase(label, mode) {}

    int GetClassID() const override { return ClassID(MonoBehaviour); }
    // Behaviour part, "m_Script", "m_Name".
    DECLARE_OBJECT_SERIALIZE()

    PPtr<Object> m_Script;
    std::string m_Name;
};

class PlaceholderScript : public NamedObject
{
public:
    PlaceholderScript(MemLabelId label, ObjectCreationMode mode, int classID) : NamedObject(label, mode) {}

    int GetClassID() const override { return ClassID(MonoScript); }
    // NamedObject part, "m_ExecutionOrder", "m_PropertiesHash", "m_ClassName", "m_Namespace",
    // "m_AssemblyName", "m_IsEditorScript"; version 4.
    DECLARE_OBJECT_SERIALIZE()

    int32_t m_ExecutionOrder = 0;
    uint32_t m_PropertiesHash = 0;
    std::string m_ClassName;
    std::string m_Namespace;
    std::string m_AssemblyName;
    bool m_IsEditorScript = false;
};
