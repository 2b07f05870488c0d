#include "Runtime/Mono/ScriptingDirectInvoke.h"

#include "Runtime/Mono/MonoRuntimeAdapter.h"
#include "Runtime/Utilities/Logging.h"

#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>

#include <cstring>

int AotDirectMethodLookup = 0;

ScriptingDirectInvokeInternal::Helper ScriptingDirectInvokeInternal::g_Helper = nullptr;

namespace
{
using ScriptingDirectInvokeInternal::g_Helper;
bool g_HelperResolved = false;

ScriptingDirectInvokeInternal::Helper GetHelper()
{
    if (g_HelperResolved)
        return g_Helper;
    g_HelperResolved = true;
    MonoAssemblyName* name = mono_assembly_name_new("MirelInvoke");
    MonoImageOpenStatus status = MONO_IMAGE_OK;
    MonoAssembly* assembly = name != nullptr ? mono_assembly_load(name, nullptr, &status) : nullptr;
    if (name != nullptr)
        mono_assembly_name_free(name);
    MonoClass* klass = assembly != nullptr ? mono_class_from_name(mono_assembly_get_image(assembly), "MirelInternal", "DirectInvoke") : nullptr;
    MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, "InvokeInstance", 2) : nullptr;
    g_Helper = reinterpret_cast<ScriptingDirectInvokeInternal::Helper>(MonoRuntimeAdapter::GetCompiledMethodCode(method));
    if (g_Helper == nullptr)
        ErrorString("MirelInternal.DirectInvoke.InvokeInstance could not be found: direct calls are off");
    return g_Helper;
}

bool Qualifies(MonoMethod* method)
{
    MonoMethodSignature* signature = mono_method_signature(method);
    if (signature == nullptr || !mono_signature_is_instance(signature) || mono_signature_get_param_count(signature) != 0)
        return false;
    if (mono_type_get_type(mono_signature_get_return_type(signature)) != MONO_TYPE_VOID)
        return false;
    MonoClass* klass = mono_method_get_class(method);
    // Shared generic code takes a hidden context argument; value-type methods take `this` by
    // reference. Both need the runtime's invoke.
    // (A generic class's name carries its arity after a backquote.)
    if (mono_class_is_valuetype(klass) || std::strchr(mono_class_get_name(klass), '`') != nullptr)
        return false;
    return mono_type_get_type(mono_class_get_type(klass)) != MONO_TYPE_GENERICINST;
}
}

void* GetScriptingDirectEntryAnyMode(MonoMethod* method)
{
    if (method == nullptr || !Qualifies(method) || GetHelper() == nullptr)
        return nullptr;
    return MonoRuntimeAdapter::GetCompiledMethodCode(method);
}

void* GetScriptingDirectEntry(MonoMethod* method)
{
    if (AotDirectMethodLookup == 0 || !MonoRuntimeAdapter::IsAheadOfTimeOnly())
        return nullptr;
    return GetScriptingDirectEntryAnyMode(method);
}
