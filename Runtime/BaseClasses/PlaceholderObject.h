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
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/NamedObject.h"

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
