/*
 * Creates the records through which native code refers to managed methods, and answers questions
 * about methods and classes from the runtime's metadata. The factory finds a method by name and
 * filter and stores in its record what each call needs: whether it takes a target and its direct
 * entry, if there is one. The other queries read the signature anew from the runtime's method. A
 * record is a heap object that lives until it is passed to ReleaseMethod.
 */
#include "Runtime/Mono/ScriptingMethod.h"

#include "Runtime/Mono/ScriptingDirectInvoke.h"

#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/reflection.h>

#include <cstring>

namespace
{
// The signature hands out its parameters only through an iterator, so index 2 takes three steps
// and the third type is the answer. The range is checked first; a bad index or a null method gives
// null.
MonoType* ParameterType(const ScriptingMethod* method, int index)
{
    if (method == nullptr || index < 0)
        return nullptr;
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    if (signature == nullptr || index >= static_cast<int>(mono_signature_get_param_count(signature)))
        return nullptr;
    void* iterator = nullptr;
    MonoType* type = nullptr;
    for (int i = 0; i <= index; ++i)
        type = mono_signature_get_params(signature, &iterator);
    return type;
}
}

// The filter bits add up, and 0 lets through every method with a readable signature. Asking for
// instance-only and static-only together rejects everything.
bool ScriptingMethodPassesFilter(MonoMethod* method, int filter)
{
    MonoMethodSignature* signature = mono_method_signature(method);
    if (signature == nullptr)
        return false;
    const bool isInstance = mono_signature_is_instance(signature) != 0;
    if ((filter & kScriptingMethodInstanceOnly) != 0 && !isInstance)
        return false;
    if ((filter & kScriptingMethodStaticOnly) != 0 && isInstance)
        return false;
    if ((filter & kScriptingMethodNoParameters) != 0 && mono_signature_get_param_count(signature) != 0)
        return false;
    return true;
}

ScriptingMethod* ScriptingMethodFactory_Mono::FindMethod(MonoClass* klass, const char* name, int filter)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    void* iterator = nullptr;
    // Walks the methods the class itself declares, not those of its base classes. The filter is
    // part of the match, so an overload that fails it does not end the search: with the
    // no-parameters bit, Run(int) is passed over and a later Run() is found.
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        if (std::strcmp(mono_method_get_name(method), name) == 0 && ScriptingMethodPassesFilter(method, filter))
            return CreateMethod(method);
    }
    return nullptr;
}

// Makes a new record on each call, even for a method that already has one, so sharing records is
// up to the caller.
ScriptingMethod* ScriptingMethodFactory_Mono::CreateMethod(MonoMethod* method)
{
    ScriptingMethod* record = new ScriptingMethod();
    record->monoMethod = method;
    MonoMethodSignature* signature = mono_method_signature(method);
    record->isInstance = signature != nullptr && mono_signature_is_instance(signature) != 0;
    // Only in AOT-only mode (the lookup answers null otherwise).
    ScriptingDirectEntryKind kind = kDirectEntryNone;
    // Static methods skip the lookup and keep kind none, which sends their calls through the
    // runtime's invoke. Entry and kind must be set together, since callers pick the helper by kind
    // alone.
    record->directEntry = record->isInstance ? GetScriptingDirectEntryOfAnyReturn(method, &kind) : nullptr;
    record->directEntryKind = static_cast<uint8_t>(kind);
    return record;
}

// Frees the record only; the runtime's method stays. Pointers to the record held elsewhere must be
// gone by now.
void ScriptingMethodFactory_Mono::ReleaseMethod(ScriptingMethod* method)
{
    delete method;
}

const char* ScriptingMethodGetName(const ScriptingMethod* method)
{
    return mono_method_get_name(method->monoMethod);
}

int ScriptingMethodGetParameterCount(const ScriptingMethod* method)
{
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    return signature != nullptr ? static_cast<int>(mono_signature_get_param_count(signature)) : 0;
}

bool ScriptingMethodIsInstance(const ScriptingMethod* method)
{
    return method->isInstance;
}

// Null stands for void as well as for a missing signature.
MonoClass* ScriptingMethodGetReturnClass(const ScriptingMethod* method)
{
    MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
    MonoType* type = signature != nullptr ? mono_signature_get_return_type(signature) : nullptr;
    if (type == nullptr || mono_type_get_type(type) == MONO_TYPE_VOID)
        return nullptr;
    return mono_class_from_mono_type(type);
}

MonoClass* ScriptingMethodGetParameterClass(const ScriptingMethod* method, int index)
{
    MonoType* type = ParameterType(method, index);
    return type != nullptr ? mono_class_from_mono_type(type) : nullptr;
}

MonoClass* ScriptingMethodGetFirstParameterClass(const ScriptingMethod* method)
{
    return ScriptingMethodGetParameterClass(method, 0);
}

// The code is one of the runtime's MONO_TYPE values; -1 means there is no such parameter.
int ScriptingMethodGetParameterTypeCode(const ScriptingMethod* method, int index)
{
    MonoType* type = ParameterType(method, index);
    return type != nullptr ? mono_type_get_type(type) : -1;
}

bool ScriptingMethodHasAttribute(const ScriptingMethod* method, MonoClass* attributeClass)
{
    if (method == nullptr || attributeClass == nullptr)
        return false;
    MonoCustomAttrInfo* attributes = mono_custom_attrs_from_method(method->monoMethod);
    if (attributes == nullptr)
        return false;
    const bool has = mono_custom_attrs_has_attr(attributes, attributeClass) != 0;
    // The attribute list belongs to the caller, so the answer is taken before the list is freed.
    mono_custom_attrs_free(attributes);
    return has;
}

const char* ScriptingClassGetName(MonoClass* klass)
{
    return mono_class_get_name(klass);
}

const char* ScriptingClassGetNamespace(MonoClass* klass)
{
    return mono_class_get_namespace(klass);
}

MonoClass* ScriptingClassGetParent(MonoClass* klass)
{
    return mono_class_get_parent(klass);
}

// Null answers false, so the class queries above can feed this directly, even for a void return or
// an index out of range.
bool ScriptingClassIsEnum(MonoClass* klass)
{
    return klass != nullptr && mono_class_is_enum(klass) != 0;
}
