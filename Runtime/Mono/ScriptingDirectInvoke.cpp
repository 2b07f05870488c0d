/*
 * Finds compiled code addresses through which parameterless instance methods of scripts can be
 * called without the runtime's general invoke. A method must first qualify by its signature and
 * class; then the managed helper methods that make such calls are resolved, once per process, and
 * the method's compiled code is looked up. A null result means that there is no direct entry. The
 * outcome of resolving the helpers is kept in globals shared by the lookups.
 */
#include "Runtime/Mono/ScriptingDirectInvoke.h"

#include "Runtime/Mono/MonoRuntimeAdapter.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>

#include <cstring>

// While this is 0, the two lookups that check it return null; GetScriptingDirectEntryAnyMode does
// not look at it.
int AotDirectMethodLookup = 0;

ScriptingDirectInvokeInternal::Helper ScriptingDirectInvokeInternal::g_Helper = nullptr;
ScriptingDirectInvokeInternal::BoolHelper ScriptingDirectInvokeInternal::g_BoolHelper = nullptr;
ScriptingDirectInvokeInternal::ObjectHelper ScriptingDirectInvokeInternal::g_ObjectHelper = nullptr;

namespace
{
using ScriptingDirectInvokeInternal::g_BoolHelper;
using ScriptingDirectInvokeInternal::g_Helper;
using ScriptingDirectInvokeInternal::g_ObjectHelper;
// Records that the lookup was tried, not that it succeeded.
bool g_HelperResolved = false;

void* CompiledHelperMethod(MonoClass* klass, const char* name, int parameterCount)
{
    MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, name, parameterCount) : nullptr;
    return MonoRuntimeAdapter::GetCompiledMethodCode(method);
}

ScriptingDirectInvokeInternal::Helper GetHelper()
{
    if (g_HelperResolved)
        return g_Helper;
    // Set before the work, so a failed load is neither repeated nor logged again for later
    // methods.
    g_HelperResolved = true;
    MonoAssemblyName* name = mono_assembly_name_new("MirelInvoke");
    MonoImageOpenStatus status = MONO_IMAGE_OK;
    MonoAssembly* assembly = name != nullptr ? mono_assembly_load(name, nullptr, &status) : nullptr;
    if (name != nullptr)
        mono_assembly_name_free(name);
    // A failure at an earlier step arrives here as a null assembly and is carried on as a null
    // class, so one check at the end is enough.
    MonoClass* klass = assembly != nullptr ? mono_class_from_name(mono_assembly_get_image(assembly), "MirelInternal", "DirectInvoke") : nullptr;
    g_Helper = reinterpret_cast<ScriptingDirectInvokeInternal::Helper>(CompiledHelperMethod(klass, "InvokeInstance", 2));
    g_BoolHelper = reinterpret_cast<ScriptingDirectInvokeInternal::BoolHelper>(CompiledHelperMethod(klass, "InvokeInstanceBool", 3));
    g_ObjectHelper = reinterpret_cast<ScriptingDirectInvokeInternal::ObjectHelper>(CompiledHelperMethod(klass, "InvokeInstanceObject", 3));
    // The three helpers count as a set. Clearing g_Helper alone marks the whole set as
    // unavailable, so test GetHelper() before using the other two pointers.
    if (g_Helper == nullptr || g_BoolHelper == nullptr || g_ObjectHelper == nullptr)
    {
        ErrorString("MirelInternal.DirectInvoke could not be found: direct calls are off");
        g_Helper = nullptr;
    }
    return g_Helper;
}

// Reference types share one kind because they come back as a single object pointer: string and
// int[] both give kDirectEntryObject, while int falls to the default.
ScriptingDirectEntryKind ReturnKind(MonoType* type)
{
    switch (mono_type_get_type(type))
    {
    case MONO_TYPE_VOID:
        return kDirectEntryVoid;
    case MONO_TYPE_BOOLEAN:
        return kDirectEntryBool;
    case MONO_TYPE_CLASS:
    case MONO_TYPE_OBJECT:
    case MONO_TYPE_STRING:
    case MONO_TYPE_SZARRAY:
    case MONO_TYPE_ARRAY:
        return kDirectEntryObject;
    default:
        return kDirectEntryNone;   // value types and generic parameters need the runtime's invoke
    }
}

bool Qualifies(MonoMethod* method, ScriptingDirectEntryKind* kind)
{
    *kind = kDirectEntryNone;
    MonoMethodSignature* signature = mono_method_signature(method);
    // The direct call passes nothing but the instance: "void Update()" gets through, while a
    // static method or "void OnGUI(int id)" is turned away.
    if (signature == nullptr || !mono_signature_is_instance(signature) || mono_signature_get_param_count(signature) != 0)
        return false;
    const ScriptingDirectEntryKind returnKind = ReturnKind(mono_signature_get_return_type(signature));
    if (returnKind == kDirectEntryNone)
        return false;
    MonoClass* klass = mono_method_get_class(method);
    // Shared generic code takes a hidden context argument; value-type methods take `this` by
    // reference. Both need the runtime's invoke.
    // (A generic class's name carries its arity after a backquote.)
    if (mono_class_is_valuetype(klass) || std::strchr(mono_class_get_name(klass), '`') != nullptr)
        return false;
    // Catches an instance whose own name shows no arity, such as a class nested in a generic one.
    if (mono_type_get_type(mono_class_get_type(klass)) == MONO_TYPE_GENERICINST)
        return false;
    *kind = returnKind;
    return true;
}
}

void* GetScriptingDirectEntryAnyMode(MonoMethod* method)
{
    ScriptingDirectEntryKind kind = kDirectEntryNone;
    // The order matters for cost: the helper assembly is loaded when the first suitable method
    // turns up, not for a null or unsuitable one. Methods returning bool or an object qualify in
    // general but are refused here, since the caller gets no kind to tell them apart.
    if (method == nullptr || !Qualifies(method, &kind) || kind != kDirectEntryVoid || GetHelper() == nullptr)
        return nullptr;
    return MonoRuntimeAdapter::GetCompiledMethodCode(method);
}

void* GetScriptingDirectEntryOfAnyReturn(MonoMethod* method, ScriptingDirectEntryKind* kind)
{
    *kind = kDirectEntryNone;
    if (AotDirectMethodLookup == 0 || !MonoRuntimeAdapter::IsAheadOfTimeOnly())
        return nullptr;
    ScriptingDirectEntryKind qualified = kDirectEntryNone;
    if (method == nullptr || !Qualifies(method, &qualified) || GetHelper() == nullptr)
        return nullptr;
    // The kind is reported only together with an address; if the method has no compiled code, the
    // caller sees null and kDirectEntryNone.
    void* code = MonoRuntimeAdapter::GetCompiledMethodCode(method);
    if (code != nullptr)
        *kind = qualified;
    return code;
}

void* GetScriptingDirectEntry(MonoMethod* method)
{
    // Adds the switch and the ahead-of-time condition to the void-only lookup; with either unmet,
    // the helpers are not even resolved.
    if (AotDirectMethodLookup == 0 || !MonoRuntimeAdapter::IsAheadOfTimeOnly())
        return nullptr;
    return GetScriptingDirectEntryAnyMode(method);
}
