// Internal calls of MirelEngine.Resources: objects by path from the resource manager.
#include "Runtime/ExportGenerated/AsyncOperationBindings.h"
#include "Runtime/ExportGenerated/InternalCall.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Misc/Player/PreloadLevelOperation.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Mono/ScriptingWrapper.h"

#include <mono/metadata/object.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace
{
// The first object at the path (any case) of the type or a subclass; a game object there
// stands for its first component of the type. Its dependencies are loaded first. Null when
// nothing matches.
MonoObject* Resources_CUSTOM_Load(MonoString* path, MonoObject* systemType)
{
    if (systemType == nullptr)
        RaiseNullReferenceExceptionFormat("(null)");
    MonoClass* klass = GetScriptingTypeOfSystemType(systemType);
    std::string lower = ScriptingStringToStdString(path);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    GameManager* found = FindGameManager(kResourceManagerSlot);
    if (found == nullptr || klass == nullptr)
        return nullptr;
    ResourceManager& resources = static_cast<ResourceManager&>(*found);
    ResourceManager::PathRange range = resources.GetPathRange(lower);
    for (auto entry = range.first; entry != range.second; ++entry)
    {
        Object* object = entry->second;
        MonoObject* wrapper = object != nullptr ? GetScriptingWrapper(object) : nullptr;
        if (wrapper == nullptr)
            continue;
        MonoObject* result = nullptr;
        if (ScriptingClassIsSubclassOf(ScriptingClassOfObject(wrapper), klass))
            result = wrapper;
        else if (GameObject* gameObject = dynamic_cast<GameObject*>(object))
            result = GetComponentOfSystemType(*gameObject, systemType);
        if (result == nullptr)
            continue;
        resources.PreloadDependencies(object->GetInstanceID());
        return result;
    }
    return nullptr;
}

// Queued behind the loads already waiting; the managed operation holds the caller's reference.
MonoObject* Resources_CUSTOM_UnloadUnusedAssets()
{
    return CreateScriptingAsyncOperation(UnloadUnusedAssetsOperation::Create());
}
}

MIREL_INTERNAL_CALL(Resources, UnloadUnusedAssets, Resources_CUSTOM_UnloadUnusedAssets)
MIREL_INTERNAL_CALL(Resources, Load, Resources_CUSTOM_Load)
