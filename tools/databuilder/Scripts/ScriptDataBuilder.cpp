/*
 * Makes script assets and attaches script components that carry a live managed instance. A script
 * made by MakeScript is passed to AddScriptComponent, which binds it and then calls
 * MakeScriptInstance, so the field values exist before the component is written.
 */
#include "tools/databuilder/Scripts/ScriptDataBuilder.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "tools/databuilder/LevelDataBuilder.h"

namespace DataBuilder
{
    MonoScript* MakeScript(ObjectStore& store, const std::string& className, const std::string& nameSpace,
                           const std::string& assemblyName, int executionOrder)
    {
        // A placeholder fails this cast, so null also tells that the scripting classes were not
        // registered in time.
        MonoScript* script = dynamic_cast<MonoScript*>(store.MakeAsset(ClassID(MonoScript), className));
        if (script == nullptr)
            return nullptr;
        script->SetClassName(className);
        script->SetNameSpace(nameSpace);
        script->SetAssemblyName(assemblyName);
        script->SetExecutionOrder(executionOrder);
        return script;
    }

    // The result of MakeScriptInstance is not passed on: a component whose class does not resolve
    // is still returned, and callers that need the instance must test GetInstance.
    MonoBehaviour* AddScriptComponent(ObjectStore& store, GameObject& gameObject, MonoScript& script, bool enabled)
    {
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(store.AddComponent(gameObject, ClassID(MonoBehaviour)));
        if (behaviour == nullptr)
            return nullptr;
        behaviour->SetScript(&script);
        behaviour->SetEnabled(enabled);
        // Written with its instance's fields, as the player reads it.
        MakeScriptInstance(*behaviour);
        return behaviour;
    }

    MonoObject* MakeScriptInstance(MonoBehaviour& behaviour)
    {
        // An existing instance is returned untouched, so repeated calls keep field values already
        // set.
        if (MonoObject* bound = behaviour.GetInstance())
            return bound;
        MonoScript* script = behaviour.GetScript();
        if (script == nullptr)
            return nullptr;
        // The class is looked up only when the script has none yet; the instance is built from it
        // afterwards.
        if (script->GetClass() == nullptr)
            script->Rebuild();
        behaviour.RebuildScriptInstance(nullptr);
        return behaviour.GetInstance();
    }
}
