// Arrays and generic lists of script fields. Elements are staged in a native vector of their
// native type, which goes through the transfer in the engine's array form ("vector" > "Array" >
// "data"; an SInt32 count and the elements). Arrays of nested serializable objects are walked
// element by element. A list (System.Collections.Generic.List`1) transfers its first count items
// as an array and keeps its identity; its item array and count are found by name.
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "Runtime/Mono/MonoBehaviourSerializationDetail.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Where an array field's elements live: the field of the holder (the script object), or the
// item array of a list held in the field.
struct ScriptArrayTarget
{
    // Null when the walk has no script object, as in the walk MinimumNestedElementSize makes for
    // an element context built with a null instance. The element class is still worked out then,
    // but nothing is read from or stored into a field.
    MonoObject* holder = nullptr;          // object whose field holds the list or the array
    MonoClassField* field = nullptr;       // the declared field
    // Stays null for a list field too when there is no holder. ArrayOwner then falls back to the
    // null holder, so GetArray gives null and SetArray stores nothing.
    MonoObject* list = nullptr;            // the list, for list fields
    MonoClassField* arrayField = nullptr;  // the declared field, or the list's item array
    // GetCount and SetArray test list, not this field. That is enough because
    // PrepareScriptArrayTransfer sets list only after it has found both fields of the list class.
    MonoClassField* countField = nullptr;  // the list's element count; null for arrays
    MonoClass* elementClass = nullptr;

    // The object arrayField belongs to: the two must be used together, since a list's item field
    // is not a field of the holder. Null means there is nowhere to store a result.
    MonoObject* ArrayOwner() const { return list != nullptr ? list : holder; }

    MonoArray* GetArray() const
    {
        MonoArray* array = nullptr;
        // For a field of reference type the runtime writes the reference into the variable it is
        // given, hence the address of array here, while SetArray passes the reference itself.
        if (ArrayOwner() != nullptr)
            mono_field_get_value(ArrayOwner(), arrayField, &array);
        return array;
    }

    // Elements to transfer: the list's count (within its capacity), else the array's length.
    int GetCount(MonoArray* array) const
    {
        const int length = ScriptingArrayLength(array);
        if (list == nullptr)
            return length;
        // A list's item array is usually longer than its count. With 8 slots and a count of 5,
        // five elements are transferred; a count of 12 is cut to 8 and a negative one to 0, so the
        // loops over the elements stay inside the array.
        const int32_t count = ScriptFieldValue<int32_t>(list, countField);
        return std::clamp<int32_t>(count, 0, length);
    }

    // Stores the array (and for a list its count).
    void SetArray(MonoArray* array, int count) const
    {
        // For a list the items and the count change together, so the count matches the array just
        // stored. The list object itself is not replaced, and other references to it see the new
        // contents.
        if (ArrayOwner() == nullptr)
            return;
        mono_field_set_value(ArrayOwner(), arrayField, array);
        if (list != nullptr)
            ScriptFieldValue<int32_t>(list, countField) = count;
    }

    // An array of count elements: the current one when its length is count, else a new one
    // stored at once.
    MonoArray* EnsureArray(int count) const
    {
        // The array's length is compared, not the list's count: a list with 8 slots and a count of
        // 5 gets a new array of 5. Storing before the caller fills the elements makes the array
        // reachable from its owner while element constructors run.
        MonoArray* array = GetArray();
        if (array == nullptr || ScriptingArrayLength(array) != count)
            array = ScriptingArrayNew(elementClass, count);
        SetArray(array, count);
        return array;
    }
};

// Fills the target; false when the field is left out (not an array nor a list).
bool PrepareScriptArrayTransfer(const ScriptTransferContext& context, MonoClassField* field, MonoType* type, int typeCode, ScriptArrayTarget& target)
{
    target.holder = context.instance;
    target.field = field;
    target.arrayField = field;
    MonoClass* fieldClass = mono_class_from_mono_type(type);
    // One-dimensional arrays need no list handling: arrayField stays the declared field, and list
    // and countField stay null, which is how the accessors tell the two forms apart.
    if (typeCode == MONO_TYPE_SZARRAY)
    {
        target.elementClass = mono_class_get_element_class(fieldClass);
        return target.elementClass != nullptr;
    }
    if (ScriptingListElementField(typeCode, type) == nullptr)
        return false;
    // The runtime lays the list out: its fields are looked up by name, not by offset.
    target.arrayField = mono_class_get_field_from_name(fieldClass, "_items");
    target.countField = mono_class_get_field_from_name(fieldClass, "_size");
    // Both fields are needed, as transferring items without a count would take in the unused
    // slots. The caller returns on false, so a target that is filled only in part is not used.
    if (target.arrayField == nullptr || target.countField == nullptr)
        return false;
    // Without an instance there is no field to take the list from. The element class below comes
    // from declared types alone, which is all a type tree needs.
    if (context.instance != nullptr)
        target.list = GetOrCreateScriptFieldObject(fieldClass, field, context.instance);
    // The element class is taken from the declared type of the item array, so it is known even for
    // an empty list: for a list of int the item array is int[] and its element int.
    MonoClass* itemArrayClass = mono_class_from_mono_type(mono_field_get_type(target.arrayField));
    target.elementClass = itemArrayClass != nullptr ? mono_class_get_element_class(itemArrayClass) : nullptr;
    return target.elementClass != nullptr;
}

// Elements whose managed form is their native form.
template<class Native, class TransferFunction>
void TransferPlainArray(const ScriptArrayTarget& target, const char* name, uint32_t metaFlags, bool align, TransferFunction& transfer)
{
    // Plain values hold no object references, so a remap has nothing to do here and skips the
    // copy.
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        // The elements are copied as raw memory, so both sizes must agree: a 12-byte Native needs
        // 12-byte managed elements. The test precedes the transfer in each kind that gets here, so
        // a mismatch leaves the field out of the type tree, the write and the read alike.
        if (mono_class_array_element_size(target.elementClass) != static_cast<int>(sizeof(Native)))
            return;
        std::vector<Native> staged;
        if constexpr (TransferFunction::kIsWriting)
        {
            MonoArray* array = target.GetArray();
            staged.resize(static_cast<size_t>(target.GetCount(array)));
            // With nothing to copy, the element address is not asked for, which matters when the
            // field holds no array.
            if (!staged.empty())
                std::memcpy(staged.data(), ScriptingArrayElements(array, sizeof(Native)), staged.size() * sizeof(Native));
        }
        transfer.Transfer(staged, name, metaFlags);
        // Byte-sized elements can end at an uneven stream offset. The padding follows the elements
        // in reading, writing and the type tree alike; doing it in one of them only would shift
        // the fields after this one.
        if (align)
            transfer.Align();
        if constexpr (TransferFunction::kIsReading)
        {
            // Tested after the transfer, so the array's bytes are consumed even when there is no
            // object to store them in and the next field still starts at the right place.
            if (target.ArrayOwner() == nullptr)
                return;
            // Bytes and booleans share this instantiation, and the meta flags tell them apart: a
            // stored 2 stays 2 in a byte array and becomes 1 in a boolean array.
            if constexpr (std::is_same_v<Native, uint8_t>)
            {
                // Managed booleans hold 0 or 1 only.
                if (metaFlags == kScriptBoolFieldMetaFlags)
                    for (uint8_t& value : staged)
                        value = value != 0 ? 1 : 0;
            }
            // A read makes a new array even when the length is unchanged, so script code that
            // holds the old one does not see its contents change. A list ends up with a capacity
            // equal to its count.
            MonoArray* array = ScriptingArrayNew(target.elementClass, static_cast<int>(staged.size()));
            if (!staged.empty())
                std::memcpy(ScriptingArrayElements(array, sizeof(Native)), staged.data(), staged.size() * sizeof(Native));
            target.SetArray(array, static_cast<int>(staged.size()));
        }
    }
}

template<class TransferFunction>
void TransferStringArray(const ScriptArrayTarget& target, const char* name, TransferFunction& transfer)
{
    // Strings hold no object references either, so a remap leaves the field as it is.
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        std::vector<std::string> staged;
        if constexpr (TransferFunction::kIsWriting)
        {
            MonoArray* array = target.GetArray();
            staged.resize(static_cast<size_t>(target.GetCount(array)));
            for (size_t i = 0; i < staged.size(); ++i)
                staged[i] = ScriptingStringToStdString(mono_array_get(array, MonoString*, i));
        }
        transfer.Transfer(staged, name, kScriptFieldMetaFlags);
        if constexpr (TransferFunction::kIsReading)
        {
            if (target.ArrayOwner() == nullptr)
                return;
            MonoArray* array = ScriptingArrayNew(target.elementClass, static_cast<int>(staged.size()));
            // The elements are references, so they are stored one by one through the runtime's
            // setter, which tells the garbage collector about each store; the raw copy used for
            // plain values would not.
            for (size_t i = 0; i < staged.size(); ++i)
                mono_array_setref(array, i, ScriptingStringNewFromStdString(staged[i]));
            target.SetArray(array, static_cast<int>(staged.size()));
        }
    }
}

// References to engine objects.
template<class TransferFunction>
void TransferReferenceArray(const ScriptArrayTarget& target, const char* name, TransferFunction& transfer)
{
    // The nodes are opened by hand because the type name of the "data" node depends on the element
    // class, which the staged vector of ScriptPPtr does not carry.
    if constexpr (TransferFunction::kIsTypeTreeTransfer)
    {
        const std::string typeName = MakeScriptPPtrTypeName(target.elementClass);
        int32_t size = 0;
        transfer.BeginTransfer(name, "vector", nullptr, kScriptFieldMetaFlags);
        transfer.BeginArrayTransfer("Array", "Array", size, 0);
        transfer.TransferHiddenPPtr("data", typeName.c_str(), 0);
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else
    {
        std::vector<ScriptPPtr> staged;
        MonoArray* array = nullptr;
        // A remap gathers the current instance IDs as a write does, because it needs them as its
        // input; a read starts from an empty vector that the transfer fills.
        if constexpr (!TransferFunction::kIsReading)
        {
            array = target.GetArray();
            staged.resize(static_cast<size_t>(target.GetCount(array)));
            for (size_t i = 0; i < staged.size(); ++i)
                staged[i].instanceID = ScriptingWrapperInstanceID(mono_array_get(array, MonoObject*, i));
        }
        transfer.Transfer(staged, name, kScriptFieldMetaFlags);
        if constexpr (TransferFunction::kIsWriting)
            return;
        if constexpr (TransferFunction::kIsRemapPPtrTransfer)
        {
            // A remap that does not write back only visits the IDs, so the script's array must
            // stay untouched.
            if (!transfer.IsWritingBack())
                return;
        }
        if (target.ArrayOwner() == nullptr)
            return;
        const int count = static_cast<int>(staged.size());
        if constexpr (TransferFunction::kIsRemapPPtrTransfer)
            array = target.EnsureArray(count);
        else
            array = ScriptingArrayNew(target.elementClass, count);
        // A reference that does not resolve to the element class becomes a null element. The slot
        // is kept, so the elements after it do not move.
        for (int i = 0; i < count; ++i)
            mono_array_setref(array, i, ScriptReferenceToObject(staged[static_cast<size_t>(i)].instanceID, target.elementClass, transfer.GetFlags()));
        target.SetArray(array, count);
    }
}

// GUIStyle and RectOffset elements: copies of their native records.
template<class Record, class TransferFunction>
void TransferNativeRecordArray(const ScriptArrayTarget& target, const char* name, TransferFunction& transfer)
{
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
    {
        // Records that cannot contain references are skipped before any of them is copied. This is
        // decided per record type, not per element.
        if (!SerializeTraits<Record>::kMightContainPPtr)
            return;
    }
    std::vector<Record> staged;
    MonoArray* array = nullptr;
    // A type tree describes the layout and needs no elements, so its vector stays empty; a write
    // and a remap start from copies of the current records.
    if constexpr (!TransferFunction::kIsReading && !TransferFunction::kIsTypeTreeTransfer)
    {
        array = target.GetArray();
        staged.resize(static_cast<size_t>(target.GetCount(array)));
        for (size_t i = 0; i < staged.size(); ++i)
        {
            // A null element, or one without a native record, leaves the default-constructed
            // Record in its place. The count and the positions of the others are kept.
            if (const Record* native = static_cast<const Record*>(GetScriptNativePointer(mono_array_get(array, MonoObject*, i))))
                staged[i] = *native;
        }
    }
    transfer.Transfer(staged, name, kScriptFieldMetaFlags);
    if constexpr (TransferFunction::kIsReading || TransferFunction::kIsRemapPPtrTransfer)
    {
        if constexpr (TransferFunction::kIsRemapPPtrTransfer)
        {
            if (!transfer.IsWritingBack())
                return;
        }
        if (target.ArrayOwner() == nullptr)
            return;
        const int count = static_cast<int>(staged.size());
        // A read makes new element objects; a remap keeps the ones there (making missing ones).
        array = TransferFunction::kIsReading ? ScriptingArrayNew(target.elementClass, count) : target.EnsureArray(count);
        for (int i = 0; i < count; ++i)
        {
            // After a remap's EnsureArray an element can be null because the script left it so or
            // because the array is new. Both cases get a constructed object below.
            MonoObject* element = TransferFunction::kIsReading ? nullptr : mono_array_get(array, MonoObject*, i);
            if (element == nullptr)
            {
                element = NewConstructedScriptObject(target.elementClass);
                mono_array_setref(array, i, element);
            }
            // The contents are copied into the record the managed object already points to, so its
            // pointer stays the same. If construction gave no object or no record, this element's
            // data is dropped and the loop goes on.
            if (Record* native = static_cast<Record*>(GetScriptNativePointer(element)))
                *native = staged[static_cast<size_t>(i)];
        }
        target.SetArray(array, count);
    }
}

// Elements of classes that store no bytes at all have no stream to bound their count by.
constexpr int32_t kMaxStorelessElements = 65536;

// The fewest stream bytes one element of the nested class takes (its type tree's fixed part).
size_t MinimumNestedElementSize(const ScriptTransferContext& element)
{
    // The element is described by a type-tree walk with the same "data" node as in
    // TransferNestedObjectArray, so the minimum follows the fields that are really read. The
    // context must have no instance set, and no managed object is made.
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    transfer.BeginTransfer("data", "Generic Mono", nullptr, 0);
    WalkScriptFields(element, transfer);
    transfer.EndTransfer();
    return GetMinimumStreamSize(tree);
}

// Elements that are nested serializable objects, walked in place at the holder's depth + 1.
template<class TransferFunction>
void TransferNestedObjectArray(const ScriptTransferContext& context, const ScriptArrayTarget& target, const char* name, TransferFunction& transfer)
{
    // One context serves all the elements: the loop below changes only its instance. It is passed
    // to MinimumNestedElementSize before the first instance is set.
    ScriptTransferContext element = MakeChildContext(context, nullptr, target.elementClass);
    if constexpr (TransferFunction::kIsTypeTreeTransfer)
    {
        int32_t size = 0;
        transfer.BeginTransfer(name, mono_class_get_name(target.elementClass), nullptr, kScriptFieldMetaFlags);
        transfer.BeginArrayTransfer("Array", "Array", size, 0);
        transfer.BeginTransfer("data", "Generic Mono", nullptr, 0);
        WalkScriptFields(element, transfer);
        transfer.EndTransfer();
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else
    {
        MonoArray* array = nullptr;
        int count = 0;
        if constexpr (TransferFunction::kIsReading)
        {
            // The count goes straight through the cached reader, and the elements follow it with
            // nothing in between, which mirrors the write branch below. The two have to change
            // together.
            int32_t stored = 0;
            CacheWrapReader& reader = transfer.GetCachedReader();
            reader.Read(stored);
            // The count is bounded by what is left before anything is made: each element takes
            // at least the fixed part of its class's fields.
            const size_t minimum = MinimumNestedElementSize(element);
            // With a minimum of 8 bytes and 100 bytes left, 12 elements fit (96) and 13 do not
            // (104). A negative count is refused before the cast to unsigned would make it huge,
            // and the 64-bit product does not wrap as a 32-bit one could.
            const bool fits = stored >= 0 && (minimum == 0 ? stored <= kMaxStorelessElements
                                                           : static_cast<uint64_t>(stored) * minimum <= reader.GetBytesLeftInWindow());
            if (!fits)
            {
                char reason[128];
                std::snprintf(reason, sizeof(reason), "Array size out of bounds! %d elements of at least %zu bytes > %zu bytes left",
                              stored, minimum, reader.GetBytesLeftInWindow());
                reader.ReportCorruption(reason);
                // The array has not been touched yet, so the script keeps its current elements
                // when the count is refused.
                return;
            }
            count = stored;
            if (target.ArrayOwner() == nullptr)
                return;
            // When the length matches, the element objects already there are read into, so they
            // keep their identity; new slots are null and are filled in the loop.
            array = target.EnsureArray(count);
        }
        else
        {
            array = target.GetArray();
            count = target.GetCount(array);
        }
        if constexpr (TransferFunction::kIsWriting)
        {
            const int32_t stored = count;
            transfer.GetCachedWriter().Write(stored);
        }
        // No transfer call here carries the array's own meta flags, so they are pushed around the
        // element walks. The pop after the loop must stay paired with this.
        if constexpr (TransferFunction::kIsRemapPPtrTransfer)
            transfer.PushMetaFlag(kScriptFieldMetaFlags);
        for (int i = 0; i < count; ++i)
        {
            MonoObject* object = mono_array_get(array, MonoObject*, i);
            // The stream has no mark for a null element, so each slot needs an object to walk. A
            // write or a remap also stores the new object in the script's array.
            if (object == nullptr)
            {
                object = NewConstructedScriptObject(target.elementClass);
                mono_array_setref(array, i, object);
            }
            element.instance = object;
            WalkScriptFields(element, transfer);
        }
        if constexpr (TransferFunction::kIsRemapPPtrTransfer)
            transfer.PopMetaFlag();
    }
}

// Called when an enum's base type is neither byte nor int. A long field name is cut to fit the
// buffer.
void LogUnsupportedEnum(const char* fieldName)
{
    char message[512];
    std::snprintf(message, sizeof(message), "Unsupported enum type: %s", fieldName);
    ErrorString(message);
}
}

// Works out the target, then picks the element form from the runtime's type code and, for structs
// and classes, from the class itself. A field refused here is refused by the same tests in each
// transfer kind, so the stream and its type tree agree on which fields exist.
template<class TransferFunction>
void TransferScriptArray(const ScriptTransferContext& context, MonoClassField* field, MonoType* type, int typeCode, TransferFunction& transfer)
{
    ScriptArrayTarget target;
    if (!PrepareScriptArrayTransfer(context, field, type, typeCode, target))
        return;
    const char* name = mono_field_get_name(field);
    const CommonScriptingClasses& classes = *context.commonClasses;
    MonoClass* element = target.elementClass;
    int elementCode = mono_type_get_type(mono_class_get_type(element));
    // An enum is transferred as its base type: one based on int goes through the int32_t case
    // below. One based on short, for example, is logged and left out.
    if (elementCode == MONO_TYPE_VALUETYPE && mono_class_is_enum(element))
    {
        elementCode = mono_type_get_type(mono_class_enum_basetype(element));
        if (elementCode != MONO_TYPE_U1 && elementCode != MONO_TYPE_I4)
        {
            LogUnsupportedEnum(name);
            return;
        }
    }

    switch (elementCode)
    {
    case MONO_TYPE_U1:
        TransferPlainArray<uint8_t>(target, name, kScriptFieldMetaFlags, true, transfer);
        break;
    case MONO_TYPE_BOOLEAN:
        TransferPlainArray<uint8_t>(target, name, kScriptBoolFieldMetaFlags, true, transfer);
        break;
    case MONO_TYPE_I4:
        TransferPlainArray<int32_t>(target, name, kScriptFieldMetaFlags, false, transfer);
        break;
    case MONO_TYPE_R4:
        TransferPlainArray<float>(target, name, kScriptFieldMetaFlags, false, transfer);
        break;
    case MONO_TYPE_STRING:
        TransferStringArray(target, name, transfer);
        break;
    // Structs are recognised by comparing classes with the known ones, since they share one type
    // code. Other structs are left out.
    case MONO_TYPE_VALUETYPE:
        if (element == classes.vector3)
            TransferPlainArray<Vector3f>(target, name, kScriptFieldMetaFlags, false, transfer);
        else if (element == classes.vector2)
            TransferPlainArray<Vector2f>(target, name, kScriptFieldMetaFlags, false, transfer);
        else if (element == classes.vector4)
            TransferPlainArray<ScriptVector4>(target, name, kScriptFieldMetaFlags, false, transfer);
        else if (element == classes.quaternion)
            TransferPlainArray<Quaternionf>(target, name, kScriptFieldMetaFlags, false, transfer);
        else if (element == classes.matrix4x4)
            TransferPlainArray<Matrix4x4f>(target, name, kScriptFieldMetaFlags, false, transfer);
        else if (element == classes.color)
            TransferPlainArray<ColorRGBAf>(target, name, kScriptFieldMetaFlags, false, transfer);
        else if (element == classes.color32)
            TransferPlainArray<ScriptColor32>(target, name, kScriptFieldMetaFlags, false, transfer);
        else if (element == classes.rect)
            TransferPlainArray<Rectf>(target, name, kScriptFieldMetaFlags, false, transfer);
        else if (element == classes.layerMask)
            TransferPlainArray<ScriptBitField>(target, name, kScriptFieldMetaFlags, false, transfer);
        else
            return;
        break;
    // The two classes with native records come first, then engine objects, which are stored as
    // references, and last the objects stored by value. The depth tested is the holder's: a holder
    // at depth 7 still has its elements walked, one at depth 8 does not, which ends the walk of
    // classes that contain themselves.
    case MONO_TYPE_CLASS:
        if (element == classes.rectOffset)
            TransferNativeRecordArray<RectOffset>(target, name, transfer);
        else if (element == classes.guiStyle)
            TransferNativeRecordArray<GUIStyle>(target, name, transfer);
        else if (GetClassIDForScriptingClass(element) != -1)
            TransferReferenceArray(target, name, transfer);
        else if (context.depth > kMaxScriptNestingDepth || !IsSerializableScriptClass(element))
            return;
        else
            TransferNestedObjectArray(context, target, name, transfer);
        break;
    // Element types without a case, such as long and double, are left out. Returning also skips
    // the store of the list below.
    default:
        return;
    }

    // A list made for the transfer belongs in its field.
    if (target.list != nullptr && context.instance != nullptr)
        mono_field_set_value(context.instance, field, target.list);
}

// The header only declares the template, so the other unit links against these four
// instantiations. A new transfer kind needs its own line here.
template void TransferScriptArray(const ScriptTransferContext&, MonoClassField*, MonoType*, int, TypeTreeTransfer&);
template void TransferScriptArray(const ScriptTransferContext&, MonoClassField*, MonoType*, int, BinaryReadTransfer&);
template void TransferScriptArray(const ScriptTransferContext&, MonoClassField*, MonoType*, int, BinaryWriteTransfer&);
template void TransferScriptArray(const ScriptTransferContext&, MonoClassField*, MonoType*, int, RemapTransfer&);
