#pragma once
// Shared by the two units of the script field walks (MonoBehaviourSerialization.cpp and
// MonoBehaviourSerialization_Array.cpp): the one walk template behind the four kinds, the
// stream records of the value types whose script form differs from the engine's own, and the
// helpers both units use. Include only from those units (it pulls in the transfer kinds).
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviourSerialization.h"
#include "Runtime/Mono/ScriptFieldForms.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <cstdint>
#include <cstring>

// Meta flags of script field nodes.
constexpr uint32_t kScriptFieldMetaFlags = 0x800;
constexpr uint32_t kScriptBoolFieldMetaFlags = 0x900;
// Set in a transfer's flags when the object is read away from the main thread.
constexpr uint32_t kScriptTransferThreadedFlag = 0x800000;
// Nested serializable objects are walked down to this depth; a holder deeper than it stops.
constexpr int kMaxScriptNestingDepth = 7;

// ---- Helpers --------------------------------------------------------------------------------

// The walk of one class; the four kinds are its instantiations.
template<class TransferFunction>
void WalkScriptFields(const ScriptTransferContext& context, TransferFunction& transfer);

// An array or generic-list field (type code 29 or 21).
template<class TransferFunction>
void TransferScriptArray(const ScriptTransferContext& context, MonoClassField* field, MonoType* type, int typeCode, TransferFunction& transfer);

// The context of a nested object of class klass below context.
ScriptTransferContext MakeChildContext(const ScriptTransferContext& context, MonoObject* instance, MonoClass* klass);

// A class whose objects are walked as nested serializable objects: marked serializable, not
// from the core library, from one of the script manager's assemblies.
bool IsSerializableScriptClass(MonoClass* klass);

// The engine object of a reference read from data: the managed object of the instance ID when
// it is of the field's class, else null.
MonoObject* ScriptReferenceToObject(int32_t instanceID, MonoClass* fieldClass, uint32_t transferFlags);

// The native record of a managed GUIStyle or RectOffset (its "m_Ptr"); null for null.
void* GetScriptNativePointer(MonoObject* object);

// A managed object of klass made for a transfer: parameterless constructor run, exceptions
// logged.
MonoObject* NewConstructedScriptObject(MonoClass* klass);

// The address of a plain field inside the instance.
char* ScriptFieldAddress(MonoObject* instance, MonoClassField* field);
template<class T>
T& ScriptFieldValue(MonoObject* instance, MonoClassField* field) { return *reinterpret_cast<T*>(ScriptFieldAddress(instance, field)); }
