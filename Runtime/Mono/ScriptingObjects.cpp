#include "Runtime/Mono/ScriptingObjects.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstring>

MonoObject* ScriptingObjectNew(MonoClass* klass)
{
    return klass != nullptr ? mono_object_new(mono_domain_get(), klass) : nullptr;
}

void RunDefaultConstructor(MonoObject* object, MonoObject** exception)
{
    *exception = nullptr;
    if (object == nullptr)
        return;
    MonoClass* klass = mono_object_get_class(object);
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        if (std::strcmp(mono_method_get_name(method), ".ctor") != 0)
            continue;
        if (mono_signature_get_param_count(mono_method_signature(method)) != 0)
            continue;
        mono_runtime_invoke(method, object, nullptr, exception);
        return;
    }
}

void RunDefaultConstructorLogged(MonoObject* object)
{
    MonoObject* exception = nullptr;
    RunDefaultConstructor(object, &exception);
    if (exception != nullptr)
        LogScriptException(reinterpret_cast<MonoException*>(exception), 0, nullptr);
}

ScriptingGCHandle ScriptingGCHandleNewWeak(MonoObject* object)
{
    return mono_gchandle_new_weakref(object, 1);
}

ScriptingGCHandle ScriptingGCHandleNew(MonoObject* object, bool pinned)
{
    return mono_gchandle_new(object, pinned ? 1 : 0);
}

MonoObject* ScriptingGCHandleGetTarget(ScriptingGCHandle handle)
{
    return handle != 0 ? mono_gchandle_get_target(handle) : nullptr;
}

void ScriptingGCHandleFree(ScriptingGCHandle handle)
{
    if (handle != 0)
        mono_gchandle_free(handle);
}

MonoClass* ScriptingClassOfObject(MonoObject* object)
{
    return mono_object_get_class(object);
}

bool ScriptingClassIsSubclassOf(MonoClass* klass, MonoClass* base)
{
    return klass != nullptr && base != nullptr && mono_class_is_subclass_of(klass, base, 1);
}

bool ScriptingClassIsEngineType(MonoClass* klass)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (klass == nullptr || manager == nullptr || mono_class_get_image(klass) != manager->GetEngineImage())
        return false;
    MonoClass* monoBehaviour = manager->GetCommonClasses().monoBehaviour;
    return monoBehaviour == nullptr || !mono_class_is_subclass_of(klass, monoBehaviour, 0);
}

int ScriptingArrayLength(MonoArray* array)
{
    return array != nullptr ? static_cast<int>(mono_array_length(array)) : 0;
}

void* ScriptingArrayElements(MonoArray* array, int elementSize)
{
    return mono_array_addr_with_size(array, elementSize, 0);
}

int ScriptingWrapperInstanceID(MonoObject* wrapper)
{
    if (wrapper == nullptr)
        return 0;
    // The field's offset comes from the runtime (it includes the object header); looked up once
    // per engine module, since the class identifies it.
    static MonoClass* s_ObjectClass = nullptr;
    static MonoClassField* s_InstanceIDField = nullptr;
    MonoClass* objectClass = GetMonoManagerPtr() != nullptr ? GetMonoManager().GetCommonClasses().engineObject : nullptr;
    if (objectClass == nullptr)
        return 0;
    if (objectClass != s_ObjectClass)
    {
        s_ObjectClass = objectClass;
        s_InstanceIDField = mono_class_get_field_from_name(objectClass, "m_InstanceID");
    }
    if (s_InstanceIDField == nullptr)
        return 0;
    int instanceID = 0;
    std::memcpy(&instanceID, reinterpret_cast<const char*>(wrapper) + mono_field_get_offset(s_InstanceIDField), sizeof(instanceID));
    return instanceID;
}
