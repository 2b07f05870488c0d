/*
 * Wraps the runtime's embedding API for making objects and arrays, running constructors and
 * testing classes. Allocation and construction are separate steps: ScriptingObjectNew returns an
 * object whose fields are zero, and RunDefaultConstructor then runs its constructor. New objects
 * and arrays belong to the domain that is current at the call.
 */
#include "Runtime/Mono/ScriptingObjects.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/metadata.h>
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
        // A static constructor is named ".cctor", so it does not match here.
        if (std::strcmp(mono_method_get_name(method), ".ctor") != 0)
            continue;
        if (mono_signature_get_param_count(mono_method_signature(method)) != 0)
            continue;
        // The argument array may be null because the method takes no parameters. With an exception
        // slot given, the runtime stores what was raised there and returns normally.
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
    // A class counts as a subclass of itself, so MonoBehaviour is excluded along with its
    // descendants. While that class is not known, every class of the engine image passes.
    return monoBehaviour == nullptr || !mono_class_is_subclass_of(klass, monoBehaviour, 0);
}

MonoArray* ScriptingArrayNew(MonoClass* elementClass, int count)
{
    // The count is tested before the cast below, which would turn -1 into the largest unsigned
    // value.
    if (elementClass == nullptr || count < 0)
        return nullptr;
    return mono_array_new(mono_domain_get(), elementClass, static_cast<uintptr_t>(count));
}

int ScriptingArrayLength(MonoArray* array)
{
    return array != nullptr ? static_cast<int>(mono_array_length(array)) : 0;
}

MonoClassField* ScriptingListElementField(int typeCode, MonoType* type)
{
    if (typeCode != MONO_TYPE_GENERICINST || type == nullptr)
        return nullptr;
    MonoClass* klass = mono_class_from_mono_type(type);
    // The image test keeps out a class of the same name declared in another assembly.
    if (klass == nullptr || mono_class_get_image(klass) != mono_get_corlib() || std::strcmp(mono_class_get_name(klass), "List`1") != 0)
        return nullptr;
    // The second declared field: the item array (after the default-capacity constant).
    void* iterator = nullptr;
    // This call only moves the iterator past the first field; the next one returns the second.
    mono_class_get_fields(klass, &iterator);
    return mono_class_get_fields(klass, &iterator);
}

void* ScriptingArrayElements(MonoArray* array, int elementSize)
{
    // The address points into the managed array itself, so it is good only while the array is
    // alive and stays in place. The array must not be null.
    return mono_array_addr_with_size(array, elementSize, 0);
}
