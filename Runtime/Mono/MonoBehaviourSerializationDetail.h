#pragma once
// Shared by the two units of the script field walks (MonoBehaviourSerialization.cpp and
// MonoBehaviourSerialization_Array.cpp): the one walk template behind the four kinds, the
// stream records of the value types whose script form differs from the engine's own, and the
// helpers both units use. Include only from those units (it pulls in the transfer kinds).
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviourSerialization.h"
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

// ---- Stream records of value types ----------------------------------------------------------

// Plain records: their memory form is their stream form, so arrays of them move as one block.
template<class T>
struct ScriptPlainRecordTraits : SerializeTraitsDefaults
{
    static constexpr bool kMightContainPPtr = false;
    static constexpr bool kIsPlainData = true;
    static constexpr size_t kMinimumStreamSize = sizeof(T);
    static constexpr uint32_t kNodeMetaFlags = T::kNodeMetaFlags;
    static const char* GetTypeString() { return T::kTypeName; }

    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

// Vector4: "Vector4f" of "x", "y", "z", "w".
struct ScriptVector4
{
    static constexpr const char* kTypeName = "Vector4f";
    static constexpr uint32_t kNodeMetaFlags = kTransferMetaVectorNode;
    float x, y, z, w;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

// Color32: "ColorRGBA" version 2 of one hidden "rgba" UInt32 holding the four bytes.
struct ScriptColor32
{
    static constexpr const char* kTypeName = "ColorRGBA";
    static constexpr uint32_t kNodeMetaFlags = 0;
    uint32_t rgba;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.TransferWithTypeString(rgba, "rgba", "UInt32", 1);
    }
};

// LayerMask: "BitField" version 2 of "m_Bits".
struct ScriptBitField
{
    static constexpr const char* kTypeName = "BitField";
    static constexpr uint32_t kNodeMetaFlags = 0;
    uint32_t bits;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.TransferWithTypeString(bits, "m_Bits", "UInt32", 0x400001);
    }
};

template<> struct SerializeTraits<ScriptVector4> : ScriptPlainRecordTraits<ScriptVector4> {};
template<> struct SerializeTraits<ScriptColor32> : ScriptPlainRecordTraits<ScriptColor32> {};
template<> struct SerializeTraits<ScriptBitField> : ScriptPlainRecordTraits<ScriptBitField> {};

// A reference to an engine object, held as its instance ID while it is staged.
struct ScriptPPtr
{
    int32_t instanceID;
};

template<>
struct SerializeTraits<ScriptPPtr> : SerializeTraitsDefaults
{
    static constexpr size_t kMinimumStreamSize = 8;
    static const char* GetTypeString() { return "PPtr<$>"; }

    template<class TransferFunction>
    static void Transfer(ScriptPPtr& data, TransferFunction& transfer) { transfer.TransferPPtr(data.instanceID); }
};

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
