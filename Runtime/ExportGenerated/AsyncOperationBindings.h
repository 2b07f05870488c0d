#pragma once
// The managed side of engine operations: a MirelEngine.AsyncOperation keeps one reference of
// its engine operation in its field m_Ptr and gives it back when it is finalised.
#include "Runtime/Mono/ScriptingTypes.h"

class AssetBundleCreateOperation;
class AsyncOperation;

// A new managed AsyncOperation holding `operation`, which takes over the caller's reference.
// Null for a null operation; without the managed class (no engine module) the reference is
// released and null returned.
MonoObject* CreateScriptingAsyncOperation(AsyncOperation* operation);
// The same as a managed AssetBundleCreateRequest.
MonoObject* CreateScriptingAssetBundleCreateRequest(AssetBundleCreateOperation* operation);
// The operation a managed AsyncOperation holds; null for null or none.
AsyncOperation* ScriptingAsyncOperationPtr(MonoObject* managedOperation);
