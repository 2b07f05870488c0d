#pragma once
// The managed fields of script instances in the engine's four transfer kinds: type tree, binary
// read, binary write and reference remapping. One walk per kind visits a class's base classes
// first (up to the engine's MonoBehaviour or ScriptableObject), then its declared fields in
// declaration order, and transfers each selected field by its kind: primitives, strings, the
// engine's value types, enumerations on bytes and 32-bit integers, references to engine objects,
// GUI styles and rect offsets, nested serializable objects (at most eight levels deep), arrays
// and generic lists of these (MonoBehaviourSerialization_Array.cpp).
//
// Field selection: static, read-only and not-serialized fields never take part; private,
// protected and internal fields only with [SerializeField] or when their declaring class carries
// [SerializePrivateVariables]. The stream names no fields: reading follows the current class.
//
// The walks run on the transfer's thread (the loading thread reads too; it is attached to the
// runtime). Managed objects are only held on the stack during a walk.
#include "Runtime/Mono/ScriptingTypes.h"

#include <cstdint>
#include <string>

class BinaryReadTransfer;
class BinaryWriteTransfer;
class RemapTransfer;
class TypeTreeTransfer;
struct CommonScriptingClasses;

// One class being walked.
struct ScriptTransferContext
{
    MonoObject* instance;                         // may be null (type trees of classes)
    MonoClass* klass;                             // the class whose declared fields are visited
    bool serializePrivate;                        // klass itself carries [SerializePrivateVariables]
    const CommonScriptingClasses* commonClasses;
    int depth;                                    // 0 for the script instance
};

// The walks of the script instance of class klass (its script class), at depth 0. Nothing
// happens without a script manager.
void TransferScriptFieldsTypeTree(TypeTreeTransfer& transfer, MonoObject* instance, MonoClass* klass);
void TransferScriptFieldsRead(BinaryReadTransfer& transfer, MonoObject* instance, MonoClass* klass);
void TransferScriptFieldsWrite(BinaryWriteTransfer& transfer, MonoObject* instance, MonoClass* klass);
void TransferScriptFieldsRemap(RemapTransfer& transfer, MonoObject* instance, MonoClass* klass);

void WalkScriptFieldsTypeTree(const ScriptTransferContext& context, TypeTreeTransfer& transfer);
void WalkScriptFieldsRead(const ScriptTransferContext& context, BinaryReadTransfer& transfer);
void WalkScriptFieldsWrite(const ScriptTransferContext& context, BinaryWriteTransfer& transfer);
void WalkScriptFieldsRemap(const ScriptTransferContext& context, RemapTransfer& transfer);

// The class's own attributes (not inherited ones) include [SerializePrivateVariables].
bool ClassHasSerializePrivateVariables(MonoClass* klass, const CommonScriptingClasses& classes);
// The field's attributes include attributeClass.
bool FieldHasAttribute(MonoClass* klass, MonoClassField* field, MonoClass* attributeClass);
// The field's value; a null field gets a new object of klass (parameterless constructor run,
// exceptions logged) stored into it. Null without an instance.
MonoObject* GetOrCreateScriptFieldObject(MonoClass* klass, MonoClassField* field, MonoObject* instance);

// The walks keep, per class, its selected fields and whether its base class is walked; the
// script manager forgets them whenever the classes may go (assemblies reloaded, manager gone).
void ClearScriptFieldPlans();

// "PPtr<$" + the class's simple name + ">".
std::string MakeScriptPPtrTypeName(MonoClass* klass);
