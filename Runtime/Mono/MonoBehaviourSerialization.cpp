// The walks of script fields and the single (non-array) fields of each kind.
#include "Runtime/Mono/MonoBehaviourSerialization.h"

#include "Runtime/Animation/AnimationCurveTransfer.h"
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "Runtime/Math/Gradient/Gradient.h"
#include "Runtime/Mono/MonoBehaviourSerializationDetail.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace
{
// A selected field as the walks use it, looked up once per class.
struct ScriptField
{
    // Reference fields are read and stored through this handle with the Mono field calls, while
    // plain values are reached directly at the offset below.
    MonoClassField* handle;
    MonoType* type;
    int typeCode;
    MonoClass* klass;       // the field's class (value types and classes)
    const char* name;
    int32_t offset;         // inside the object, header included
};

// Field attribute bits that keep a field out: static, init-only, not-serialized.
constexpr uint32_t kFieldNeverSerialized = MONO_FIELD_ATTR_STATIC | MONO_FIELD_ATTR_INIT_ONLY | MONO_FIELD_ATTR_NOT_SERIALIZED;

// Private, family (protected), assembly (internal) and family-or-assembly fields need an
// attribute; public, compiler-controlled and family-and-assembly ones do not.
bool IsNonPublicAccess(uint32_t flags)
{
    // Private is 1, assembly 3 and family-or-assembly 5, which all have the low bit set, and
    // family is 4. Public is 6 and family-and-assembly 2, so both tests let them through as not
    // needing an attribute.
    return (flags & 0x1) != 0 || (flags & 0xF) == 0x4;
}

// context.klass must be the class that declares the field, because the attribute lookup at the end
// is made on it. Custom attributes are only fetched for a non-public field whose class does not
// open its private fields as a whole.
bool IsFieldSelected(const ScriptTransferContext& context, MonoClassField* field)
{
    const uint32_t flags = mono_field_get_flags(field);
    // One of these bits is enough, whatever the access level: [SerializeField] cannot bring back a
    // static or read-only field.
    if ((flags & kFieldNeverSerialized) != 0)
        return false;
    if (!IsNonPublicAccess(flags))
        return true;
    return context.serializePrivate || FieldHasAttribute(context.klass, field, context.commonClasses->serializeField);
}

// A primitive or value-type field transferred in place (a local stands in without an instance).
// A type tree built from an instance keeps the field's address in the instance, as the curve
// binding writes through it; the instances of script components are pinned.
template<class Native, class TransferFunction>
void TransferPlainField(const ScriptTransferContext& context, const ScriptField& field, const char* typeName, uint32_t metaFlags,
                        bool align, TransferFunction& transfer)
{
    // Plain values hold no object references, so a remap has nothing to visit and the body is
    // compiled out for it.
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        Native local{};
        // Native must have the size and layout of the managed field, since the transfer works
        // directly on the object's memory. Without an instance, a read still takes the same data
        // from the stream into the local, so the fields after it stay in step.
        Native& value = context.instance != nullptr ? *reinterpret_cast<Native*>(reinterpret_cast<char*>(context.instance) + field.offset) : local;
        transfer.TransferWithTypeString(value, field.name, typeName, metaFlags);
        // The type tree, read and write pass here with the same align value for a given field,
        // which keeps their layouts in agreement. The callers below ask for it on one-byte fields.
        if (align)
            transfer.Align();
    }
}

template<class Native, class TransferFunction>
void TransferValueField(const ScriptTransferContext& context, const ScriptField& field, TransferFunction& transfer)
{
    TransferPlainField<Native>(context, field, SerializeTraits<Native>::GetTypeString(), kScriptFieldMetaFlags, false, transfer);
}

// A string goes through a temporary std::string: a write copies the managed text out first, and a
// read stores a newly made managed string afterwards. The type tree needs only the name and flags
// and never looks at the instance.
template<class TransferFunction>
void TransferStringField(const ScriptTransferContext& context, const ScriptField& field, TransferFunction& transfer)
{
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        if constexpr (TransferFunction::kIsTypeTreeTransfer)
        {
            transfer.TransferHiddenString(field.name, kScriptFieldMetaFlags);
            // This return only keeps the rest from running for a type tree. The code below is
            // still compiled for that kind, as it does not stand in an else branch.
            return;
        }
        std::string text;
        if constexpr (TransferFunction::kIsWriting)
        {
            if (context.instance != nullptr)
            {
                MonoString* value = nullptr;
                mono_field_get_value(context.instance, field.handle, &value);
                text = ScriptingStringToStdString(value);
            }
        }
        transfer.Transfer(text, field.name, kScriptFieldMetaFlags);
        if constexpr (TransferFunction::kIsReading)
        {
            // For a reference field the Mono setter takes the object itself, not the address of a
            // variable holding it; the getter above does take such an address.
            if (context.instance != nullptr)
                mono_field_set_value(context.instance, field.handle, ScriptingStringNewFromStdString(text));
        }
    }
}

// An engine reference travels as an instance ID. Write and remap take the ID from the field's
// current object, and read and a remap that writes back turn the resulting ID into an object of
// the field's class and store it. Without an instance the ID starts at 0 and nothing is stored.
template<class TransferFunction>
void TransferReferenceField(const ScriptTransferContext& context, const ScriptField& field, MonoClass* fieldClass, TransferFunction& transfer)
{
    const char* name = field.name;
    [[maybe_unused]] int32_t instanceID = 0;
    if constexpr (TransferFunction::kIsTypeTreeTransfer)
    {
        transfer.TransferHiddenPPtr(name, MakeScriptPPtrTypeName(fieldClass).c_str(), kScriptFieldMetaFlags);
        return;
    }
    else
    {
        if constexpr (!TransferFunction::kIsReading)
        {
            if (context.instance != nullptr)
            {
                MonoObject* value = nullptr;
                mono_field_get_value(context.instance, field.handle, &value);
                instanceID = ScriptingWrapperInstanceID(value);
            }
        }
        if constexpr (TransferFunction::kIsRemapPPtrTransfer)
        {
            // TransferPPtr takes only the ID, so the field's flags are set around the call. They
            // are popped before the early return below to keep the flag stack balanced.
            transfer.PushMetaFlag(kScriptFieldMetaFlags);
            transfer.TransferPPtr(instanceID);
            transfer.PopMetaFlag();
            // A remap that only visits references must leave the field as it is, so it stops
            // before the store.
            if (!transfer.IsWritingBack())
                return;
        }
        else
        {
            transfer.TransferPPtr(instanceID);
        }
        if constexpr (!TransferFunction::kIsWriting)
        {
            // The conversion gives null for ID 0 and for an object the field's type does not
            // allow, and the field is then cleared.
            if (context.instance != nullptr)
                mono_field_set_value(context.instance, field.handle, ScriptReferenceToObject(instanceID, fieldClass, transfer.GetFlags()));
        }
    }
}

// A GUIStyle or RectOffset field: its native record in place (a default record stands in
// without an instance).
template<class Record, class TransferFunction>
void TransferNativeRecordField(const ScriptTransferContext& context, const ScriptField& field, MonoClass* fieldClass, TransferFunction& transfer)
{
    // This creates the managed object when the field is null, in a write as well as in a read, so
    // even saving can change the instance.
    MonoObject* object = GetOrCreateScriptFieldObject(fieldClass, field.handle, context.instance);
    Record* native = static_cast<Record*>(GetScriptNativePointer(object));
    Record local;
    // When the object has no native record, a read puts the values into the local and they end
    // with it, but the stream still moves past them.
    transfer.Transfer(native != nullptr ? *native : local, field.name, kScriptFieldMetaFlags);
}

// The stored form of a gradient field ("GradientNEW"): the gradient's own routines of each kind.
struct ScriptGradientField
{
    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "GradientNEW"; }

    Gradient* gradient;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // A remap matches none of these branches and does nothing, in line with kMightContainPPtr
        // being false.
        if constexpr (TransferFunction::kIsTypeTreeTransfer)
            gradient->TransferTypeTree(transfer);
        else if constexpr (TransferFunction::kIsReading)
            gradient->TransferRead(transfer);
        else if constexpr (TransferFunction::kIsWriting)
            gradient->TransferWrite(transfer);
    }
};

// A curve field: the engine curve its object made in its constructor.
template<class TransferFunction>
void TransferCurveField(const ScriptTransferContext& context, const ScriptField& field, MonoClass* fieldClass, TransferFunction& transfer)
{
    TransferNativeRecordField<AnimationCurve>(context, field, fieldClass, transfer);
}

// A gradient field. A managed gradient gets its engine record only from the engine: a read gives
// one to an object that has none, so that the values read are kept; the other kinds transfer a
// zero gradient for it.
template<class TransferFunction>
void TransferGradientField(const ScriptTransferContext& context, const ScriptField& field, MonoClass* fieldClass, TransferFunction& transfer)
{
    MonoObject* object = GetOrCreateScriptFieldObject(fieldClass, field.handle, context.instance);
    Gradient* native = static_cast<Gradient*>(GetScriptNativePointer(object));
    if constexpr (TransferFunction::kIsReading)
    {
        // A new record is only made when there is an object with an m_Ptr field to keep it;
        // otherwise the values are read into the local below.
        MonoClassField* pointerField = object != nullptr ? mono_class_get_field_from_name(fieldClass, "m_Ptr") : nullptr;
        if (native == nullptr && pointerField != nullptr)
        {
            native = new Gradient();
            std::memset(native, 0, sizeof(Gradient));
            void* pointer = native;
            // m_Ptr is a value field, so the setter gets the address of the pointer variable,
            // unlike the reference fields above. From here on the managed object holds the record,
            // and this function does not free it.
            mono_field_set_value(object, pointerField, &pointer);
        }
    }
    Gradient local;
    std::memset(&local, 0, sizeof(local));
    ScriptGradientField stored = {native != nullptr ? native : &local};
    transfer.Transfer(stored, field.name, kScriptFieldMetaFlags);
}

// A nested serializable object. False when the holder is too deep: the walk of its class ends.
template<class TransferFunction>
bool TransferNestedObjectField(const ScriptTransferContext& context, const ScriptField& field, MonoClass* fieldClass, TransferFunction& transfer)
{
    // The depth tested is the holder's, and the test comes before the class is examined, so the
    // first field to reach this function in a too deep holder ends that class's walk. The limit
    // also stops cycles: if A holds B and B holds A, each null field gets a new object, and
    // without it the chain would never end.
    if (context.depth > kMaxScriptNestingDepth)
        return false;
    // A class that cannot be serialized is skipped without ending the walk, so the fields after it
    // are still transferred.
    if (!IsSerializableScriptClass(fieldClass))
        return true;
    MonoObject* child = GetOrCreateScriptFieldObject(fieldClass, field.handle, context.instance);
    // The child is walked by the field's declared class. If the object is of a derived class, the
    // fields added by that class are not transferred, which keeps the layout independent of the
    // object found.
    const ScriptTransferContext childContext = MakeChildContext(context, child, fieldClass);
    if constexpr (TransferFunction::kIsTypeTreeTransfer)
    {
        // The nested fields become children of this node, which is typed with the class's simple
        // name, without its namespace.
        transfer.BeginTransfer(field.name, mono_class_get_name(fieldClass), nullptr, kScriptFieldMetaFlags);
        WalkScriptFields(childContext, transfer);
        transfer.EndTransfer();
    }
    else if constexpr (TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.PushMetaFlag(kScriptFieldMetaFlags);
        WalkScriptFields(childContext, transfer);
        transfer.PopMetaFlag();
    }
    else
    {
        // Nested objects add nothing of their own to the stream, neither a header nor a null mark.
        // A null field was filled above, so a write stores the new object's values for it.
        WalkScriptFields(childContext, transfer);
    }
    return true;
}

// The underlying type decides the stored form. A byte enumeration is stored like a byte field,
// with alignment, and a 32-bit one like an int.
template<class TransferFunction>
void TransferEnumField(const ScriptTransferContext& context, const ScriptField& field, MonoClass* enumClass, TransferFunction& transfer)
{
    switch (mono_type_get_type(mono_class_enum_basetype(enumClass)))
    {
    case MONO_TYPE_U1:
        TransferPlainField<uint8_t>(context, field, "UInt8", kScriptFieldMetaFlags, true, transfer);
        break;
    case MONO_TYPE_I4:
        TransferPlainField<int32_t>(context, field, "int", kScriptFieldMetaFlags, false, transfer);
        break;
    // Other underlying types are reported and left out in each kind of walk that comes here, so
    // the type tree and the data both lack the field.
    default:
    {
        char message[512];
        std::snprintf(message, sizeof(message), "Unsupported enum type: %s", field.name);
        ErrorString(message);
        break;
    }
    }
}

// Mono gives enumerations the value-type code too, so they arrive here and are tested after the
// known engine structs. Any other struct matches nothing and is left out without a message.
template<class TransferFunction>
void TransferValueTypeField(const ScriptTransferContext& context, const ScriptField& field, MonoClass* fieldClass, TransferFunction& transfer)
{
    const CommonScriptingClasses& classes = *context.commonClasses;
    if (fieldClass == classes.vector3)
        TransferValueField<Vector3f>(context, field, transfer);
    else if (fieldClass == classes.vector2)
        TransferValueField<Vector2f>(context, field, transfer);
    else if (fieldClass == classes.vector4)
        TransferValueField<ScriptVector4>(context, field, transfer);
    else if (fieldClass == classes.quaternion)
        TransferValueField<Quaternionf>(context, field, transfer);
    else if (fieldClass == classes.rect)
        TransferValueField<Rectf>(context, field, transfer);
    else if (fieldClass == classes.matrix4x4)
        TransferValueField<Matrix4x4f>(context, field, transfer);
    else if (fieldClass == classes.bounds)
        TransferValueField<AABB>(context, field, transfer);
    else if (fieldClass == classes.color)
        TransferValueField<ColorRGBAf>(context, field, transfer);
    else if (fieldClass == classes.color32)
        TransferValueField<ScriptColor32>(context, field, transfer);
    else if (fieldClass == classes.layerMask)
        TransferValueField<ScriptBitField>(context, field, transfer);
    else if (mono_class_is_enum(fieldClass))
        TransferEnumField(context, field, fieldClass, transfer);
}

// One selected field. False when the walk of the class ends here (nesting depth).
template<class TransferFunction>
bool TransferScriptField(const ScriptTransferContext& context, const ScriptField& field, TransferFunction& transfer)
{
    MonoType* type = field.type;
    const int typeCode = field.typeCode;
    switch (typeCode)
    {
    case MONO_TYPE_BOOLEAN:
        TransferPlainField<bool>(context, field, "UInt8", kScriptBoolFieldMetaFlags, true, transfer);
        break;
    case MONO_TYPE_U1:
        TransferPlainField<uint8_t>(context, field, "UInt8", kScriptFieldMetaFlags, true, transfer);
        break;
    case MONO_TYPE_I4:
        TransferPlainField<int32_t>(context, field, "int", kScriptFieldMetaFlags, false, transfer);
        break;
    case MONO_TYPE_R4:
        TransferPlainField<float>(context, field, "float", kScriptFieldMetaFlags, false, transfer);
        break;
    case MONO_TYPE_R8:
        TransferPlainField<double>(context, field, "double", kScriptFieldMetaFlags, false, transfer);
        break;
    case MONO_TYPE_STRING:
        TransferStringField(context, field, transfer);
        break;
    case MONO_TYPE_VALUETYPE:
        TransferValueTypeField(context, field, field.klass, transfer);
        break;
    case MONO_TYPE_CLASS:
    {
        const CommonScriptingClasses& classes = *context.commonClasses;
        MonoClass* fieldClass = field.klass;
        // Delegates are classes too, so they are ruled out first; otherwise they would go on to
        // the tests for references and nested objects.
        if (classes.multicastDelegate != nullptr && mono_class_is_subclass_of(fieldClass, classes.multicastDelegate, false))
            break;
        // The order matters: engine references, then the classes with native records, and only
        // what remains is treated as a nested object. A field of the very class being walked is
        // skipped before that, so a node class with a "next" field of its own type does not nest
        // into itself.
        if (GetClassIDForScriptingClass(fieldClass) != -1)
            TransferReferenceField(context, field, fieldClass, transfer);
        else if (fieldClass == classes.guiStyle)
            TransferNativeRecordField<GUIStyle>(context, field, fieldClass, transfer);
        else if (fieldClass == classes.rectOffset)
            TransferNativeRecordField<RectOffset>(context, field, fieldClass, transfer);
        else if (fieldClass == classes.animationCurve)
            TransferCurveField(context, field, fieldClass, transfer);
        else if (fieldClass == classes.gradient)
            TransferGradientField(context, field, fieldClass, transfer);
        else if (fieldClass == context.klass)
            break;
        else
            return TransferNestedObjectField(context, field, fieldClass, transfer);
        break;
    }
    // The code is passed along because arrays and generic instances share this call.
    case MONO_TYPE_GENERICINST:
    case MONO_TYPE_SZARRAY:
        TransferScriptArray(context, field.handle, type, typeCode, transfer);
        break;
    default:
        break;
    }
    return true;
}

// What a walk of one class needs to know of it, worked out once per class.
struct ScriptClassPlan
{
    MonoClass* base;                        // the base class walked first; null when none
    bool serializePrivate;
    bool baseSerializePrivate;
    std::vector<ScriptField> fields;        // selected, in declaration order
};

// Guards g_Plans. It is not recursive, so nothing called while a plan is being built may ask for a
// plan.
std::mutex g_PlanMutex;
// The plans are held by pointer so that references to them stay valid when the map grows. They
// last until ClearScriptFieldPlans.
std::unordered_map<MonoClass*, std::unique_ptr<ScriptClassPlan>> g_Plans;
// Bumped whenever the plans are forgotten: a thread's last plan is only used in its generation.
std::atomic<uint32_t> g_PlanGeneration{1};

struct LastScriptClassPlan
{
    MonoClass* klass;
    const ScriptClassPlan* plan;
    uint32_t generation;
};
// Generation 0 differs from the counter's starting value of 1, so the empty entry is not taken for
// a plan.
thread_local LastScriptClassPlan t_LastPlan = {nullptr, nullptr, 0};

const ScriptClassPlan& GetScriptClassPlanLocked(MonoClass* klass, const CommonScriptingClasses& classes);

// Walks of many objects of one class ask for the same plan again and again: the thread's last
// one answers without the lock.
const ScriptClassPlan& GetScriptClassPlan(MonoClass* klass, const CommonScriptingClasses& classes)
{
    // The generation is read before the lookup. If the plans are cleared in between, the new plan
    // is remembered under the old generation and simply looked up again next time; read
    // afterwards, an old plan could pass as current.
    const uint32_t generation = g_PlanGeneration.load(std::memory_order_acquire);
    if (t_LastPlan.klass == klass && t_LastPlan.generation == generation)
        return *t_LastPlan.plan;
    const ScriptClassPlan& plan = GetScriptClassPlanLocked(klass, classes);
    t_LastPlan = {klass, &plan, generation};
    return plan;
}

const ScriptClassPlan& GetScriptClassPlanLocked(MonoClass* klass, const CommonScriptingClasses& classes)
{
    std::lock_guard<std::mutex> lock(g_PlanMutex);
    std::unique_ptr<ScriptClassPlan>& slot = g_Plans[klass];
    if (slot == nullptr)
    {
        auto plan = std::make_unique<ScriptClassPlan>();
        MonoClass* parent = mono_class_get_parent(klass);
        // The chain stops below the engine's base classes. For C deriving from B and B from
        // MonoBehaviour, C's base is B and B's is null. A plain nested class goes on up to
        // System.Object, which has no parent.
        plan->base = parent != nullptr && parent != classes.monoBehaviour && parent != classes.scriptableObject ? parent : nullptr;
        plan->serializePrivate = ClassHasSerializePrivateVariables(klass, classes);
        // Kept here so that a walk can set up the base class's context without a further lookup.
        plan->baseSerializePrivate = plan->base != nullptr && ClassHasSerializePrivateVariables(plan->base, classes);
        // Selection depends on the class alone, so the context needs no instance, and one plan
        // serves every object of the class.
        const ScriptTransferContext selection = {nullptr, klass, plan->serializePrivate, &classes, 0};
        void* iterator = nullptr;
        // Mono lists only the fields that klass itself declares, and the iterator must start as
        // null. Inherited fields come from the base class's own plan.
        while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
        {
            if (!IsFieldSelected(selection, field))
                continue;
            MonoType* type = mono_field_get_type(field);
            plan->fields.push_back({field, type, mono_type_get_type(type), mono_class_from_mono_type(type), mono_field_get_name(field),
                                    static_cast<int32_t>(mono_field_get_offset(field))});
        }
        slot = std::move(plan);
    }
    return *slot;
}

// After a read (or a remap that wrote references back) of a style object itself.
void ApplyGUIStyleAfterTransfer(const ScriptTransferContext& context)
{
    // This compares the class being walked, not the object's own class. Style fields inside other
    // classes use their native record directly and do not pass here.
    if (context.instance == nullptr || context.klass != context.commonClasses->guiStyle)
        return;
    ScriptingInvocation invocation("MirelEngine", "GUIStyle", "Apply");
    invocation.object = context.instance;
    // Checked: a missing method is reported, not called.
    invocation.InvokeWithArgumentCheck();
}

template<class TransferFunction>
void TransferScriptFieldsOfClass(TransferFunction& transfer, MonoObject* instance, MonoClass* klass)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || klass == nullptr)
        return;
    const CommonScriptingClasses& classes = manager->GetCommonClasses();
    // The depth starts at 0 here, and MakeChildContext adds one for each nested object.
    const ScriptTransferContext context = {instance, klass, GetScriptClassPlan(klass, classes).serializePrivate, &classes, 0};
    WalkScriptFields(context, transfer);
}
}

void ClearScriptFieldPlans()
{
    // The counter and the map change under one lock, so a lookup that takes the lock afterwards
    // finds an empty map. Clearing destroys the plans that running walks refer to, so it must not
    // happen during a walk.
    std::lock_guard<std::mutex> lock(g_PlanMutex);
    g_PlanGeneration.fetch_add(1, std::memory_order_acq_rel);
    g_Plans.clear();
}

template<class TransferFunction>
void WalkScriptFields(const ScriptTransferContext& context, TransferFunction& transfer)
{
    // The reference leads to the plan in the map, not to the thread's remembered entry, so it
    // stays good when the walks of base classes and nested objects below replace that entry.
    const ScriptClassPlan& plan = GetScriptClassPlan(context.klass, *context.commonClasses);
    if (plan.base != nullptr)
    {
        // The base class is walked on the same instance and at the same depth; only the class and
        // its private-field setting change.
        ScriptTransferContext base = context;
        base.klass = plan.base;
        base.serializePrivate = plan.baseSerializePrivate;
        WalkScriptFields(base, transfer);
    }

    for (const ScriptField& field : plan.fields)
    {
        // Stopping here leaves out the remaining fields of this class and the style update below.
        // A base walk that stops this way does not stop the derived class, since its walk returns
        // nothing.
        if (!TransferScriptField(context, field, transfer))
            return;
    }

    if constexpr (TransferFunction::kIsReading)
        ApplyGUIStyleAfterTransfer(context);
    else if constexpr (TransferFunction::kIsRemapPPtrTransfer)
    {
        // A remap that only visited the references has changed nothing, so the style needs no
        // update.
        if (transfer.IsWritingBack())
            ApplyGUIStyleAfterTransfer(context);
    }
}

// These instantiations let other source files use the template from its declaration alone. Another
// transfer kind used that way needs its own line here.
template void WalkScriptFields(const ScriptTransferContext& context, TypeTreeTransfer& transfer);
template void WalkScriptFields(const ScriptTransferContext& context, BinaryReadTransfer& transfer);
template void WalkScriptFields(const ScriptTransferContext& context, BinaryWriteTransfer& transfer);
template void WalkScriptFields(const ScriptTransferContext& context, RemapTransfer& transfer);

void WalkScriptFieldsTypeTree(const ScriptTransferContext& context, TypeTreeTransfer& transfer) { WalkScriptFields(context, transfer); }
void WalkScriptFieldsRead(const ScriptTransferContext& context, BinaryReadTransfer& transfer) { WalkScriptFields(context, transfer); }
void WalkScriptFieldsWrite(const ScriptTransferContext& context, BinaryWriteTransfer& transfer) { WalkScriptFields(context, transfer); }
void WalkScriptFieldsRemap(const ScriptTransferContext& context, RemapTransfer& transfer) { WalkScriptFields(context, transfer); }

void TransferScriptFieldsTypeTree(TypeTreeTransfer& transfer, MonoObject* instance, MonoClass* klass) { TransferScriptFieldsOfClass(transfer, instance, klass); }
void TransferScriptFieldsRead(BinaryReadTransfer& transfer, MonoObject* instance, MonoClass* klass) { TransferScriptFieldsOfClass(transfer, instance, klass); }
void TransferScriptFieldsWrite(BinaryWriteTransfer& transfer, MonoObject* instance, MonoClass* klass) { TransferScriptFieldsOfClass(transfer, instance, klass); }
void TransferScriptFieldsRemap(RemapTransfer& transfer, MonoObject* instance, MonoClass* klass) { TransferScriptFieldsOfClass(transfer, instance, klass); }

// ---- Helpers ------------------------------------------------------------------------------

namespace
{
// Takes over the attribute list and frees it, so callers must not use it afterwards. Mono returns
// null for an element without attributes, which counts as not found.
bool AttributesInclude(MonoCustomAttrInfo* attributes, MonoClass* attributeClass)
{
    if (attributes == nullptr)
        return false;
    const bool found = mono_custom_attrs_has_attr(attributes, attributeClass) != 0;
    mono_custom_attrs_free(attributes);
    return found;
}
}

bool ClassHasSerializePrivateVariables(MonoClass* klass, const CommonScriptingClasses& classes)
{
    if (klass == nullptr || classes.serializePrivateVariables == nullptr)
        return false;
    return AttributesInclude(mono_custom_attrs_from_class(klass), classes.serializePrivateVariables);
}

bool FieldHasAttribute(MonoClass* klass, MonoClassField* field, MonoClass* attributeClass)
{
    if (attributeClass == nullptr)
        return false;
    return AttributesInclude(mono_custom_attrs_from_field(klass, field), attributeClass);
}

// The object is returned whatever its constructor did, so after an exception it may be only partly
// set up.
MonoObject* NewConstructedScriptObject(MonoClass* klass)
{
    MonoObject* object = ScriptingObjectNew(klass);
    if (object != nullptr)
        RunDefaultConstructorLogged(object);
    return object;
}

MonoObject* GetOrCreateScriptFieldObject(MonoClass* klass, MonoClassField* field, MonoObject* instance)
{
    if (instance == nullptr)
        return nullptr;
    MonoObject* value = nullptr;
    mono_field_get_value(instance, field, &value);
    if (value == nullptr)
    {
        // The new object gets the declared class and is stored at once, so the next walk finds it
        // instead of making another.
        value = NewConstructedScriptObject(klass);
        mono_field_set_value(instance, field, value);
    }
    return value;
}

std::string MakeScriptPPtrTypeName(MonoClass* klass)
{
    std::string name = "PPtr<$";
    // Without a class the result is "PPtr<$>"; a class called Foo gives "PPtr<$Foo>".
    if (klass != nullptr)
        name += mono_class_get_name(klass);
    name += '>';
    return name;
}

ScriptTransferContext MakeChildContext(const ScriptTransferContext& context, MonoObject* instance, MonoClass* klass)
{
    // The private-field setting comes from the child's own class, so a holder that opens its
    // private fields does not open those of its nested objects.
    return {instance, klass, GetScriptClassPlan(klass, *context.commonClasses).serializePrivate, context.commonClasses, context.depth + 1};
}

// Accepts a class only if it is marked [Serializable] and comes from an assembly the script
// manager lists. The runtime's core library is ruled out first, so its serializable classes are
// not walked as nested objects.
bool IsSerializableScriptClass(MonoClass* klass)
{
    if (klass == nullptr || (mono_class_get_flags(klass) & MONO_TYPE_ATTR_SERIALIZABLE) == 0)
        return false;
    MonoImage* image = mono_class_get_image(klass);
    MonoManager* manager = GetMonoManagerPtr();
    if (image == mono_get_corlib() || manager == nullptr)
        return false;
    // Images are compared by pointer, so the class must come from the very image the manager has
    // loaded.
    for (int i = 0; i < manager->GetAssemblyCount(); ++i)
    {
        if (manager->GetAssemblyImage(i) == image)
            return true;
    }
    return false;
}

MonoObject* ScriptReferenceToObject(int32_t instanceID, MonoClass* fieldClass, uint32_t transferFlags)
{
    if (instanceID == 0)
        return nullptr;
    // The flag tells the lookup whether it runs for a threaded transfer, so callers must pass the
    // transfer's own flags.
    MonoObject* object = GetScriptingWrapperForInstanceIDThreaded(instanceID, (transferFlags & kScriptTransferThreadedFlag) != 0);
    // Data may name an object of another class: a field never holds what its type does not allow.
    if (object != nullptr && mono_object_isinst(object, fieldClass) == nullptr)
        return nullptr;
    return object;
}

void* GetScriptNativePointer(MonoObject* object)
{
    if (object == nullptr)
        return nullptr;
    MonoClassField* pointerField = mono_class_get_field_from_name(mono_object_get_class(object), "m_Ptr");
    if (pointerField == nullptr)
        return nullptr;
    void* pointer = nullptr;
    mono_field_get_value(object, pointerField, &pointer);
    return pointer;
}

char* ScriptFieldAddress(MonoObject* instance, MonoClassField* field)
{
    // The offset counts from the start of the object, header included, so nothing is added for the
    // header. The instance must not be null, as it is not checked here.
    return reinterpret_cast<char*>(instance) + mono_field_get_offset(field);
}
