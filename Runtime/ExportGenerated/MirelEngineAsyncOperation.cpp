// Internal calls of MirelEngine.AsyncOperation and its subclass AssetBundleCreateRequest: the
// release of the engine operation a managed operation holds, and the bundle a creation made.
#include "Runtime/ExportGenerated/AsyncOperationBindings.h"
#include "Runtime/ExportGenerated/InternalCall.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/AssetBundleCreateOperation.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

namespace
{
MonoClass* ManagedAsyncOperationClass()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses().asyncOperation : nullptr;
}

// m_Ptr of the engine module's AsyncOperation (looked up again after a reload).
MonoClassField* PointerField()
{
    static MonoClass* s_Class = nullptr;
    static MonoClassField* s_Field = nullptr;
    MonoClass* klass = ManagedAsyncOperationClass();
    if (klass != s_Class)
    {
        s_Class = klass;
        s_Field = klass != nullptr ? mono_class_get_field_from_name(klass, "m_Ptr") : nullptr;
    }
    return s_Field;
}

void StorePointer(MonoObject* managedOperation, AsyncOperation* operation)
{
    void* pointer = operation;
    mono_field_set_value(managedOperation, PointerField(), &pointer);
}

// The reference goes back once: the field is cleared first, so a second call raises instead of
// releasing again.
void AsyncOperation_CUSTOM_InternalDestroy(MonoObject* self)
{
    AsyncOperation* operation = ScriptingAsyncOperationPtr(self);
    if (operation == nullptr)
        RaiseNullReferenceException();
    StorePointer(self, nullptr);
    operation->Release();
}

// The bundle's object (live, else loaded from its file), wrapped; null when the operation made
// none, when that object is gone, or when the request holds an operation of another kind.
MonoObject* AssetBundleCreateRequest_Get_Custom_PropAssetBundle(MonoObject* self)
{
    AsyncOperation* operation = ScriptingAsyncOperationPtr(self);
    if (operation == nullptr)
        RaiseNullReferenceException();
    AssetBundleCreateOperation* creation = dynamic_cast<AssetBundleCreateOperation*>(operation);
    Object* bundle = creation != nullptr ? InstanceIDToObject(creation->GetAssetBundleInstanceID()) : nullptr;
    return bundle != nullptr ? GetScriptingWrapper(bundle) : nullptr;
}

MonoObject* NewManagedOperation(MonoClass* klass, AsyncOperation* operation)
{
    if (operation == nullptr)
        return nullptr;
    MonoObject* managed = klass != nullptr && PointerField() != nullptr ? mono_object_new(mono_domain_get(), klass) : nullptr;
    if (managed == nullptr)
    {
        operation->Release();
        return nullptr;
    }
    StorePointer(managed, operation);
    return managed;
}
}

MonoObject* CreateScriptingAsyncOperation(AsyncOperation* operation)
{
    return NewManagedOperation(ManagedAsyncOperationClass(), operation);
}

MonoObject* CreateScriptingAssetBundleCreateRequest(AssetBundleCreateOperation* operation)
{
    MonoManager* manager = GetMonoManagerPtr();
    return NewManagedOperation(manager != nullptr ? manager->GetCommonClasses().assetBundleCreateRequest : nullptr, operation);
}

AsyncOperation* ScriptingAsyncOperationPtr(MonoObject* managedOperation)
{
    MonoClassField* field = PointerField();
    if (managedOperation == nullptr || field == nullptr)
        return nullptr;
    void* pointer = nullptr;
    mono_field_get_value(managedOperation, field, &pointer);
    return static_cast<AsyncOperation*>(pointer);
}

MIREL_INTERNAL_CALL(AsyncOperation, InternalDestroy, AsyncOperation_CUSTOM_InternalDestroy)
MIREL_INTERNAL_CALL(AssetBundleCreateRequest, get_assetBundle, AssetBundleCreateRequest_Get_Custom_PropAssetBundle)
