#pragma once
// The engine side of the game-object bindings that other engine code uses too.
#include "Runtime/Mono/ScriptingTypes.h"

class GameObject;

// An active game object of that name ("New Game Object" for null) with a Transform.
GameObject* CreateGameObjectForScripting(MonoString* name);
// Adds a component given as a System.Type: an engine class by its class ID, a script class as a
// script component (the script manager's script for it, or a new one when there is none or
// newScript is set). The component's wrapper; null with the reason logged.
MonoObject* AddComponentOfSystemType(GameObject& gameObject, MonoObject* systemType, bool newScript);
// Adds the engine class or script of that class name; null with the reason logged.
MonoObject* AddComponentByClassNameForScripting(GameObject& gameObject, MonoString* className);
// Registers every internal call of the engine module.
void RegisterAllInternalCallsThunk();
