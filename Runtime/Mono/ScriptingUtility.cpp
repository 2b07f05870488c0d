/*
 * Finds components by managed type or by name, calls script methods by name, resolves tags and
 * classes, and sets up script assets. A System.Type becomes a ComponentQuery through MakeQuery,
 * ComponentMatches tests components against it, and CollectMatches applies that test over a
 * hierarchy. The three message forms end in SendToOne, which makes the managed calls and reports
 * through a flag when the receiving game object is gone. A managed call can destroy objects, so
 * the message code keeps instance IDs and looks them up before it touches a game object again.
 */
#include "Runtime/Mono/ScriptingUtility.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/HierarchyWalk.h"
#include "Runtime/BaseClasses/GameObjects/TagManager.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdio>
#include <string>

namespace
{
// What a component query looks for: an engine class ID, or a script class (class ID -1).
struct ComponentQuery
{
    int classID = -1;
    MonoClass* scriptClass = nullptr;
};

// The script component behind a component of class 114; null for every other component (and
// for placeholders of the class).
MonoBehaviour* AsScriptComponent(Component* component)
{
    // The exact ID test comes first, so a component whose class merely derives from MonoBehaviour
    // gives null; the cast then turns placeholders that carry the ID without being a MonoBehaviour
    // into null.
    return component != nullptr && component->GetClassID() == ClassID(MonoBehaviour) ? dynamic_cast<MonoBehaviour*>(component) : nullptr;
}

// On false the query keeps its defaults and must not be matched against: class ID -1 with a null
// script class would hand mono_class_is_subclass_of a null class.
bool MakeQuery(MonoObject* systemType, ComponentQuery& query)
{
    MonoClass* klass = GetScriptingTypeOfSystemType(systemType);
    MonoManager* manager = GetMonoManagerPtr();
    if (klass == nullptr || manager == nullptr)
        return false;
    query.classID = manager->ClassIDOfScriptingClass(klass);
    query.scriptClass = klass;
    return true;
}

bool ComponentMatches(Component& component, const ComponentQuery& query)
{
    if (query.classID >= 0)
    {
        const int classID = component.GetClassID();
        // Transform, Camera and Animation stand for exactly their own class.
        if (query.classID == ClassID(Transform) || query.classID == ClassID(Camera) || query.classID == ClassID(Animation))
            return classID == query.classID;
        return Object::IsDerivedFromClassID(classID, query.classID);
    }
    MonoBehaviour* script = AsScriptComponent(&component);
    // A script component without a class matches nothing, which also keeps null away from the
    // runtime call. That call counts a class as a subclass of itself, and the final 0 leaves
    // interfaces out, so a script that merely implements the queried interface does not match.
    return script != nullptr && script->GetClass() != nullptr && mono_class_is_subclass_of(script->GetClass(), query.scriptClass, 0);
}

// A game object of the walks below, with its transform and the next of its children. The walks
// keep their stack in memory (HierarchyWalk.h): a hierarchy of any depth is walked, depth first
// in child order, as a recursive walk would.
struct GameObjectWalkFrame
{
    GameObject* gameObject;
    int32_t instanceID;
    Transform* transform;
    int nextChild;
};

// The game object of the parent's next child transform (children no game object holds are
// passed over).
bool NextChildGameObject(GameObjectWalkFrame& parent, GameObjectWalkFrame& child)
{
    // The child count is read afresh on each pass, because receivers in a broadcast may add or
    // remove children between two calls.
    while (parent.transform != nullptr && parent.nextChild < parent.transform->GetChildrenCount())
    {
        // The index moves on even when the child is passed over. With children A, one without a
        // holder, and B, the first call returns A and leaves 1, the second returns B and leaves 3,
        // the third returns false.
        Transform* next = parent.transform->GetChild(parent.nextChild++);
        if (GameObject* childObject = next != nullptr ? next->GetHoldingGameObject() : nullptr)
        {
            child = GameObjectWalkFrame {childObject, childObject->GetInstanceID(), nullptr, 0};
            return true;
        }
    }
    return false;
}

void NothingAfterChildren(GameObjectWalkFrame&) {}

// The matching components of the game object (when active or inactive ones are included), then,
// when recursive, of every game object below it.
void CollectMatches(GameObject& gameObject, const ComponentQuery& query, bool recursive, bool includeInactive, dynamic_array<Component*>& out)
{
    // The first callback visits a node and returns whether to go on to its children. The root's
    // instance ID stays 0 because nothing in this walk reads it.
    WalkHierarchy(
        GameObjectWalkFrame {&gameObject, 0, nullptr, 0},
        [&query, recursive, includeInactive, &out](GameObjectWalkFrame& frame) {
            GameObject& node = *frame.gameObject;
            // Inactivity skips the node's own components but not its children, which are each
            // tested for themselves.
            if (includeInactive || node.IsActive())
            {
                for (int i = 0; i < node.GetComponentCount(); ++i)
                {
                    Component* component = node.GetComponentPtrAtIndex(i);
                    if (component != nullptr && ComponentMatches(*component, query))
                        out.push_back(component);
                }
            }
            if (!recursive)
                return false;
            frame.transform = node.QueryComponent<Transform>();
            return frame.transform != nullptr;
        },
        &NextChildGameObject, &NothingAfterChildren);
}

// Sends to one game object; *destroyed tells the callers to stop.
bool SendToOne(GameObject& gameObject, const char* methodName, MonoObject* argument, bool* destroyed)
{
    *destroyed = false;
    // An inactive object is no failure: the flag stays false, so an upward send or a broadcast
    // goes on to the next object.
    if (!gameObject.IsActive())
        return false;
    const int32_t gameObjectID = gameObject.GetInstanceID();
    bool found = false;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != ClassID(MonoBehaviour))
            continue;
        MonoBehaviour* behaviour = AsScriptComponent(gameObject.GetComponentPtrAtIndex(i));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        ScriptingMethod* method = behaviour->FindMethodByName(methodName);
        if (method == nullptr)
            continue;
        behaviour->InvokeMethodOrCoroutineChecked(method, argument);
        // Must run before the loop condition reads the game object again. An object with ID 0
        // cannot be looked up, so it is treated as destroyed after its first call. With three
        // receivers where the second destroys the object, the third is not called and the result
        // is still true.
        if (gameObjectID == 0 || Object::FindByInstanceID(gameObjectID) == nullptr)
        {
            *destroyed = true;
            return true;
        }
        found = true;
    }
    return found;
}

// Depth first over the children; true when any found a receiver. A receiver that destroys a
// game object it is sent to ends the whole walk; a game object destroyed otherwise has no further
// children visited.
bool Broadcast(GameObject& gameObject, const char* methodName, MonoObject* argument, bool* destroyed)
{
    bool found = false;
    WalkHierarchy(
        GameObjectWalkFrame {&gameObject, gameObject.GetInstanceID(), nullptr, 0},
        [methodName, argument, destroyed, &found](GameObjectWalkFrame& frame) {
            // The send stands left of the ||, since the other order would skip every send after
            // the first receiver.
            found = SendToOne(*frame.gameObject, methodName, argument, destroyed) || found;
            // Comes before QueryComponent because the frame's pointer may no longer be valid. An
            // inactive node passes this test, so its children are still reached.
            if (*destroyed || Object::FindByInstanceID(frame.instanceID) == nullptr)
                return false;
            frame.transform = frame.gameObject->QueryComponent<Transform>();
            return frame.transform != nullptr;
        },
        [destroyed](GameObjectWalkFrame& parent, GameObjectWalkFrame& child) {
            // Checked again between children, since a receiver further down may have destroyed
            // this parent. Once the flag is set no frame yields another child, so the walk
            // unwinds: when B, first child of A, destroys itself, its sibling C gets nothing.
            if (*destroyed || Object::FindByInstanceID(parent.instanceID) == nullptr)
                return false;
            return NextChildGameObject(parent, child);
        },
        &NothingAfterChildren);
    return found;
}
}

// ---- Component queries ----------------------------------------------------------------------

MonoObject* GetComponentOfSystemType(GameObject& gameObject, MonoObject* systemType)
{
    ComponentQuery query;
    if (!MakeQuery(systemType, query))
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component == nullptr || !ComponentMatches(*component, query))
            continue;
        // The first match ends the search even when its instance is null; GetScriptingWrapper
        // would not create one for a script component.
        if (MonoBehaviour* script = AsScriptComponent(component))
            return script->GetInstance();
        return GetScriptingWrapper(component);
    }
    return nullptr;
}

// A type that cannot be resolved gives an empty array with Component as element class, not null;
// null comes back only when the array itself could not be made.
MonoArray* GetComponentsOfSystemType(GameObject& gameObject, MonoObject* systemType, bool typeAsElementClass, bool recursive, bool includeInactive)
{
    ComponentQuery query;
    const bool valid = MakeQuery(systemType, query);
    dynamic_array<Component*> found(kMemDynamicArray);
    found.reserve(10);
    if (valid)
        CollectMatches(gameObject, query, recursive, includeInactive, found);
    MonoClass* elementClass = typeAsElementClass && valid ? query.scriptClass : ScriptingClassForClassID(ClassID(Component));
    MonoArray* array = ScriptingArrayNew(elementClass, static_cast<int>(found.size()));
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < found.size(); ++i)
    {
        MonoBehaviour* script = AsScriptComponent(found[i]);
        MonoObject* wrapper = script != nullptr ? script->GetInstance() : GetScriptingWrapper(found[i]);
        // Stores through the runtime's write barrier, which a plain pointer store would bypass. A
        // match without a managed object leaves a null element, so the length still equals the
        // number of matches.
        mono_array_setref(array, i, wrapper);
    }
    return array;
}

// Engine names win: once the name is that of a Component class, scripts are not searched, even if
// the game object has no such component. A registered class that is not a component falls through
// to the script lookup.
MonoObject* GetComponentByName(GameObject& gameObject, const char* name)
{
    if (name == nullptr)
        return nullptr;
    const int classID = StringToClassID(name);
    if (classID >= 0 && Object::IsDerivedFromClassID(classID, ClassID(Component)))
    {
        Component* component = gameObject.FindComponentDerivedFrom(classID);
        if (MonoBehaviour* script = AsScriptComponent(component))
            return script->GetInstance();
        return GetScriptingWrapper(component);
    }
    MonoManager* manager = GetMonoManagerPtr();
    MonoScript* script = manager != nullptr ? manager->FindScriptByClassName(name) : nullptr;
    MonoClass* scriptClass = script != nullptr ? script->GetClass() : nullptr;
    if (scriptClass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), ClassID(MonoBehaviour)))
            continue;
        MonoBehaviour* behaviour = AsScriptComponent(gameObject.GetComponentPtrAtIndex(i));
        MonoObject* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
        if (instance != nullptr && mono_class_is_subclass_of(mono_object_get_class(instance), scriptClass, 0))
            return instance;
    }
    return nullptr;
}

// ---- Messages by name -----------------------------------------------------------------------

bool SendMessageToGameObject(GameObject& gameObject, const char* methodName, MonoObject* argument)
{
    bool destroyed = false;
    return SendToOne(gameObject, methodName, argument, &destroyed);
}

bool SendMessageToGameObjectString(GameObject& gameObject, MonoString* methodName, MonoObject* argument)
{
    // The temporary string lives until the end of the full expression, so the pointer stays valid
    // throughout the send.
    return SendMessageToGameObject(gameObject, ScriptingStringToStdString(methodName).c_str(), argument);
}

bool SendMessageUpwards(GameObject& gameObject, const char* methodName, MonoObject* argument)
{
    Transform* transform = gameObject.QueryComponent<Transform>();
    if (transform == nullptr)
        return SendMessageToGameObject(gameObject, methodName, argument);
    // The chain of game objects by instance ID: a receiver may destroy any of them.
    dynamic_array<int32_t> chain(kMemDynamicArray);
    // The chain is complete before the first send, so a receiver that changes a parent does not
    // change who is asked next.
    for (Transform* each = transform; each != nullptr; each = each->GetParent())
    {
        if (GameObject* holder = each->GetHoldingGameObject())
            chain.push_back(holder->GetInstanceID());
    }
    bool found = false;
    for (int32_t id : chain)
    {
        GameObject* each = static_cast<GameObject*>(Object::FindByInstanceID(id));
        // A missing ancestor ends the send instead of being skipped. With the chain 5, 8, 12, a
        // receiver on 5 that destroys 8 keeps 12 from getting the message, yet the result is true.
        if (each == nullptr)
            break;
        bool destroyed = false;
        found = SendToOne(*each, methodName, argument, &destroyed) || found;
        if (destroyed)
            break;
    }
    return found;
}

bool SendMessageUpwardsString(GameObject& gameObject, MonoString* methodName, MonoObject* argument)
{
    return SendMessageUpwards(gameObject, ScriptingStringToStdString(methodName).c_str(), argument);
}

bool BroadcastMessage(GameObject& gameObject, const char* methodName, MonoObject* argument)
{
    bool destroyed = false;
    return Broadcast(gameObject, methodName, argument, &destroyed);
}

bool BroadcastMessageString(GameObject& gameObject, MonoString* methodName, MonoObject* argument)
{
    return BroadcastMessage(gameObject, ScriptingStringToStdString(methodName).c_str(), argument);
}

// ---- Tags and classes -----------------------------------------------------------------------

int TagFromScriptingString(MonoString* tag)
{
    // The raise does not return through this frame: the name's storage is released first.
    char message[kMaxExceptionMessageBytes + 1];
    {
        const std::string name = ScriptingStringToStdString(tag);
        const int number = StringToTag(name);
        if (number != -1)
            return number;
        std::snprintf(message, sizeof(message), "Tag: %s is not defined!", name.c_str());
    }
    // The finished text goes in as an argument, not as the format, because a tag name may contain
    // percent signs.
    RaiseMirelExceptionFormat("%s", message);
}

MonoClass* GetScriptingClassForClassID(int classID, MonoClass* requiredBase)
{
    MonoManager* manager = GetMonoManagerPtr();
    const ClassInfo* info = Object::GetClassInfo(classID);
    if (manager == nullptr || info == nullptr)
        return nullptr;
    MonoClass* klass = manager->FindClassInAnyLoadedImage("MirelEngine", ClassIDToString(classID).c_str());
    if (klass == nullptr || (requiredBase != nullptr && !mono_class_is_subclass_of(klass, requiredBase, 0)))
        return nullptr;
    return klass;
}

MonoClass* ScriptingClassForClassID(int classID)
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetCommonClassByIndex(classID) : nullptr;
}

MonoObject* ScriptingObjectNewOrNull(MonoClass* klass)
{
    return klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
}

// ---- Script assets --------------------------------------------------------------------------

MonoScript* FindScriptForScriptableObjectClass(MonoClass* klass)
{
    if (klass == nullptr)
    {
        ErrorString("Instance couldn't be created because type was null.");
        return nullptr;
    }
    char message[1024];
    const char* name = mono_class_get_name(klass);
    MonoManager* manager = GetMonoManagerPtr();
    MonoScript* script = manager != nullptr ? manager->FindScriptForClass(klass) : nullptr;
    if (script == nullptr)
    {
        std::snprintf(message, sizeof(message), "Instance of %s couldn't be created because there is no script with that name.", name);
        ErrorString(message);
        return nullptr;
    }
    if (script->GetScriptType() != MonoScript::kScriptTypeScriptableObjectDerived)
    {
        std::snprintf(message, sizeof(message), "Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", name);
        ErrorString(message);
        return nullptr;
    }
    // The script type can be right while the class is null; after this test callers that receive a
    // script may rely on its class.
    if (script->GetClass() == nullptr)
    {
        std::snprintf(message, sizeof(message), "Instance of %s couldn't be created. All script needs to successfully compile first!", name);
        ErrorString(message);
        return nullptr;
    }
    return script;
}

// Null is also the normal answer for an object that already carries an instance ID, so callers
// cannot read it as a failure.
Object* CheckScriptableObjectCreation(MonoObject* object)
{
    if (object == nullptr || ScriptingWrapperInstanceID(object) != 0)
        return nullptr;
    MonoClass* klass = mono_object_get_class(object);
    const char* nameSpace = mono_class_get_namespace(klass);
    const char* name = mono_class_get_name(klass);
    char message[1024];
    // Namespace Game and class Item give "Game.Item must be instantiated ... instead of new
    // Item."; without a namespace the dot is left out too.
    std::snprintf(message, sizeof(message), "%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
                  nameSpace, nameSpace[0] != '\0' ? "." : "", name, name);
    WarningString(message);

    MonoScript* script = FindScriptForScriptableObjectClass(klass);
    if (script == nullptr)
        return nullptr;
    void* memory = MallocAlignedWithLabel(sizeof(MonoBehaviour), static_cast<int>(alignof(MonoBehaviour)), kMemScriptManager, 0, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    MonoBehaviour* behaviour = new (memory) MonoBehaviour(kMemScriptManager, kCreateObjectDefault);
    Object::AssignNewInstanceID(behaviour);
    // Script and managed object are handed over after the ID is assigned and before
    // initialization, so the reset and load steps run on a component that has been given both.
    behaviour->CheckScriptMissing(script, object);
    InitializeCreatedObject(behaviour);
    return behaviour;
}

void InitializeCreatedObject(Object* object)
{
    if (object == nullptr)
        return;
    object->Reset();
    object->PostReset();
    object->AfterLoad(kAfterLoadFromCode);
}
