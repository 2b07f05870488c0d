#pragma once
// The shared operations behind the script API's component queries by System.Type and by name,
// message sending to script methods by name (one object, upwards through the parents, down to
// every child), tag arguments and the creation of script assets (scriptable objects). The
// bindings convert their managed arguments and call these; the shell's native message queue
// uses the same message sending. Managed objects returned are valid only during the calling
// native call. Main thread only.
#include "Runtime/Mono/ScriptingTypes.h"

class GameObject;
class MonoScript;
class Object;

// The first component matching the type: an engine class matches by class ID (Transform,
// Camera and Animation exactly, every other class with its subclasses), a script class matches
// script components whose class is it or derives from it. Inactive objects are searched too.
// The component's wrapper (a script component's instance), or null.
MonoObject* GetComponentOfSystemType(GameObject& gameObject, MonoObject* systemType);
// Every match, as a managed array of the searched class (typeAsElementClass) or of Component.
// An object not active in the hierarchy gives nothing unless includeInactive; recursive: the
// object first, then each child depth first.
MonoArray* GetComponentsOfSystemType(GameObject& gameObject, MonoObject* systemType, bool typeAsElementClass, bool recursive, bool includeInactive);
// A registered engine class name deriving from Component: the first component derived from
// it; otherwise the script of that class name: the first script instance of that class or a
// subclass. Null otherwise.
MonoObject* GetComponentByName(GameObject& gameObject, const char* name);

// Calls the method of that name on every script component (class 114 exactly, disabled ones
// too) of an active game object, in component order, with the argument converted as the
// script components convert it; a returned enumerator runs as a coroutine. Stops at once (true)
// when a call destroyed the game object. True when any component had the method.
bool SendMessageToGameObject(GameObject& gameObject, const char* methodName, MonoObject* argument);
bool SendMessageToGameObjectString(GameObject& gameObject, MonoString* methodName, MonoObject* argument);
// The object, then the game object of each ancestor, nearest first.
bool SendMessageUpwards(GameObject& gameObject, const char* methodName, MonoObject* argument);
bool SendMessageUpwardsString(GameObject& gameObject, MonoString* methodName, MonoObject* argument);
// The object, then each child's hierarchy in child order, depth first.
bool BroadcastMessage(GameObject& gameObject, const char* methodName, MonoObject* argument);
bool BroadcastMessageString(GameObject& gameObject, MonoString* methodName, MonoObject* argument);

// The tag number of a managed tag name; an unregistered tag raises MirelException
// "Tag: <name> is not defined!" (does not return then).
int TagFromScriptingString(MonoString* tag);

// The MirelEngine class named after the engine class, when it derives from requiredBase.
MonoClass* GetScriptingClassForClassID(int classID, MonoClass* requiredBase);
// The managed class the script manager registered for the engine class ID.
MonoClass* ScriptingClassForClassID(int classID);
// A new object of the class (no constructor runs); null for null.
MonoObject* ScriptingObjectNewOrNull(MonoClass* klass);

// The script asset of a scriptable-object class; the reasons there is none are logged.
MonoScript* FindScriptForScriptableObjectClass(MonoClass* klass);
// Run by the managed ScriptableObject constructor: an object not yet bound to an engine object
// was made with `new` (warned); it gets a script asset component of its own, bound to it.
Object* CheckScriptableObjectCreation(MonoObject* object);
// The steps every object made at run time by script code goes through: reset, post-reset,
// after-load from code.
void InitializeCreatedObject(Object* object);
