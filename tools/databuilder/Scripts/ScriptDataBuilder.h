#pragma once
// Script assets and script components for fixtures: a script asset records its managed class by
// assembly, namespace and class name; a script component references its script asset, and a
// FileSet writes both like any other object (the reference becomes a file reference).
//
// The process must have registered the scripting classes before the class registry was
// initialised (InitializeScriptingRuntime does), so that the factories make script assets and
// script components rather than placeholders.
#include "Runtime/Mono/ScriptingTypes.h"

#include <string>

class GameObject;
class MonoBehaviour;
class MonoScript;

namespace DataBuilder
{
    class ObjectStore;

    // A script asset named after its class. assemblyName: the assembly's full name, as the
    // script manager records it (MonoScript::GetAssemblyName of a script made for the class).
    MonoScript* MakeScript(ObjectStore& store, const std::string& className, const std::string& nameSpace,
                           const std::string& assemblyName, int executionOrder = 0);
    // A script component of the script attached to the game object, switched on or off, with
    // its script instance when the script resolves (MakeScriptInstance).
    MonoBehaviour* AddScriptComponent(ObjectStore& store, GameObject& gameObject, MonoScript& script, bool enabled = true);
    // The component's script instance, made now if it has none (the script's class resolved through the script
    // manager, its parameterless constructor run), so that a fixture can set the field values
    // the component is written with. Null when the script does not resolve to a script class.
    MonoObject* MakeScriptInstance(MonoBehaviour& behaviour);
}
