/*
 * Moves a clip constant and its nested records between memory and a serialized stream, or
 * describes their layout for a type tree. Each TransferRecord overload lists one record's fields
 * once for all three uses, so the order of its calls is the stream layout. The SerializeTraits
 * specializations at the end lead a Transfer call on a record to its overload, which recurses into
 * nested records and hands arrays and links to the helpers. These pick describing, writing or
 * reading at compile time. When reading, new arrays and link targets come from the transfer's
 * allocator, and a failed allocation is reported as corruption on the cached reader.
 */
#pragma once
// The stored form of the clip constant (type "ClipMuscleConstant") and its records. Vectors of
// four floats are "float4" (x, y, z, w), a transform "xform" (t, q, s). Two forms of arrays:
//   "staticvector": an inline array of fixed capacity, stored as a 32-bit count and the
//     elements; written with the capacity as count; read strictly: a count above the capacity
//     is refused with an error and stops the read (every later field reads zeros).
//   vector: a 32-bit count and an OffsetPtr to elements in the reader's animation allocator
//     (BinaryReadTransfer::SetTorvaneAllocator); counts beyond the object's data are refused as
//     for every container.
// Links ("m_Clip", "m_Binding") are stored as their targets; a null link is written as a
// default target and read into a new one.
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"
#include "Runtime/torvane/ClipConstant.h"

#include <vector>

namespace ClipConstantTransfer
{
    // A default element of static storage: type trees describe array elements through it (its
    // address is no field of any object, and it never dangles).
    template<class T>
    T& DefaultElement()
    {
        // The constructor fills in the record defaults once, when the function is first called for
        // this T; later calls return the same object. The reference is mutable and shared by every
        // caller with this T, so it must be used for describing and not as a place to read into.
        struct Holder
        {
            T value {};
            Holder() { torvane::RecordDefaults<T>::Write(value); }
        };
        static Holder holder;
        return holder.value;
    }

    // With a null typeName the element is transferred without an explicit type string. Callers
    // pass a name such as "UInt32" or "SInt32" where the tree must show that exact spelling.
    template<class T, class TransferFunction>
    void TransferElement(T& element, const char* typeName, TransferFunction& transfer)
    {
        if (typeName != nullptr)
            transfer.TransferWithTypeString(element, "data", typeName);
        else
            transfer.Transfer(element, "data");
    }

    // The length of the real array plays no part here: size is a local zero, and one default
    // element stands for them all. That way an empty vector, which has no element to point at,
    // gets the same description as a filled one.
    template<class T, class TransferFunction>
    void DescribeArray(const char* name, const char* containerType, const char* elementType, TransferFunction& transfer, const void* data)
    {
        transfer.BeginTransfer(name, containerType, data, 0);
        int32_t size = 0;
        transfer.BeginArrayTransfer("Array", "Array", size, 0);
        TransferElement(DefaultElement<T>(), elementType, transfer);
        // The two scopes close in the reverse of the order they were opened in, the inner "Array"
        // before the named container.
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }

    // N is deduced from the array itself, so capacity and field cannot disagree. A read with a
    // smaller count fills the front and leaves the rest as it was: with N = 4 and a stored count
    // of 3, elements[3] keeps its earlier value.
    template<class T, size_t N, class TransferFunction>
    void TransferStaticVector(T (&elements)[N], const char* name, const char* elementType, TransferFunction& transfer)
    {
        if constexpr (TransferFunction::kIsTypeTreeTransfer)
        {
            DescribeArray<T>(name, "staticvector", elementType, transfer, elements);
        }
        else if constexpr (TransferFunction::kIsWriting)
        {
            int32_t count = static_cast<int32_t>(N);
            transfer.Transfer(count, "size");
            for (T& element : elements)
                TransferElement(element, elementType, transfer);
        }
        else if constexpr (TransferFunction::kIsReading)
        {
            int32_t count = 0;
            // The minimum element size lets a count be checked against the data that is left
            // before anything is read: 5 elements of at least 56 bytes need 280. On refusal the
            // elements stay untouched.
            if (!transfer.ReadElementCount(count, MinimumStreamSize<T>()))
                return;
            // The cast also covers a negative count, which would become a huge size_t and fail
            // this test.
            if (static_cast<size_t>(count) > N)
            {
                // Reading on would take the extra elements for the fields after the array.
                ErrorString(FormatString("The stored clip constant's %s holds %d elements, more than its %d", name, count, static_cast<int>(N)));
                transfer.GetCachedReader().ReportCorruption("staticvector count above its capacity");
                return;
            }
            for (int32_t i = 0; i < count; ++i)
                TransferElement(elements[i], elementType, transfer);
        }
    }

    // count and link describe one array and change together: after a read, either both are set or
    // the count is 0 and the link null.
    template<class T, class TransferFunction>
    void TransferVector(uint32_t& count, torvane::OffsetPtr<T>& link, const char* name, const char* elementType, TransferFunction& transfer)
    {
        if constexpr (TransferFunction::kIsTypeTreeTransfer)
        {
            // The address of the count serves as the field's address, since the elements lie
            // elsewhere and may not exist.
            DescribeArray<T>(name, "vector", elementType, transfer, &count);
        }
        else if constexpr (TransferFunction::kIsWriting)
        {
            T* elements = link.Get();
            // A null link is stored as 0 elements whatever count says, so the stored size matches
            // the elements that follow.
            int32_t stored = elements != nullptr ? static_cast<int32_t>(count) : 0;
            transfer.Transfer(stored, "size");
            // Plain elements go out as one block, which must give the same bytes as transferring
            // them one by one: 3 ValueDelta records are 3 * 8 = 24 bytes either way.
            if constexpr (SerializeTraits<T>::kIsPlainData)
            {
                if (stored != 0)
                    transfer.WriteDirect(elements, static_cast<size_t>(stored) * sizeof(T));
            }
            else
            {
                for (int32_t i = 0; i < stored; ++i)
                    TransferElement(elements[i], elementType, transfer);
            }
        }
        else if constexpr (TransferFunction::kIsReading)
        {
            // Cleared before anything can fail, so that each early return below leaves an empty
            // vector and not a count or pointer from before.
            count = 0;
            link.Set(nullptr);
            CacheWrapReader& reader = transfer.GetCachedReader();
            if (reader.GetActiveResourceImage() != nullptr)
            {
                // The arrays of the constant are never taken from a resource image: left empty.
                uint32_t countAndOffset[2];
                // The two words are read and dropped to move the reader past them, so that the
                // next field starts at the right place. The image is then unset, which makes later
                // arrays of the constant take the inline path below.
                reader.Read(countAndOffset, sizeof(countAndOffset));
                reader.SetActiveResourceImage(nullptr);
                return;
            }
            int32_t stored = 0;
            // A count of zero ends here as well, without an allocation; the vector was already
            // emptied above.
            if (!transfer.ReadElementCount(stored, MinimumStreamSize<T>()) || stored == 0)
                return;
            torvane::memory::Allocator* allocator = transfer.GetTorvaneAllocator();
            // A transfer without an allocator takes the same path as an allocation that failed.
            // The array belongs to the allocator, and the record merely links to it.
            T* elements = allocator != nullptr ? torvane::NewRecordArray<T>(*allocator, static_cast<size_t>(stored), 4) : nullptr;
            if (elements == nullptr)
            {
                reader.ReportCorruption("no memory for the clip constant's arrays");
                return;
            }
            if constexpr (SerializeTraits<T>::kIsPlainData)
            {
                transfer.ReadDirect(elements, static_cast<size_t>(stored) * sizeof(T));
            }
            else
            {
                for (int32_t i = 0; i < stored; ++i)
                    TransferElement(elements[i], elementType, transfer);
            }
            // Published last, once the elements have been read, so count and link do not refer to
            // the new array while it is being filled.
            count = static_cast<uint32_t>(stored);
            link.Set(elements);
        }
    }

    // A link stored as its target.
    template<class T, class TransferFunction>
    void TransferTarget(torvane::OffsetPtr<T>& link, const char* name, TransferFunction& transfer)
    {
        // The link itself leaves no trace in the stream: there is no null marker, just the
        // target's fields. A link that was null when written therefore comes back pointing at a
        // record with default values.
        if constexpr (TransferFunction::kIsTypeTreeTransfer)
        {
            transfer.Transfer(DefaultElement<T>(), name);
        }
        else if constexpr (TransferFunction::kIsWriting)
        {
            if (T* target = link.Get())
            {
                transfer.Transfer(*target, name);
            }
            else
            {
                // The fields after the link are found by position, so a null link must still
                // produce a complete target. The temporary gets the record defaults, which may
                // differ from the zeros of its initializer.
                T empty {};
                torvane::RecordDefaults<T>::Write(empty);
                transfer.Transfer(empty, name);
            }
        }
        else if constexpr (TransferFunction::kIsReading)
        {
            // A target that is already linked is read into in place, so other pointers to it stay
            // valid. Allocation happens for a null link alone.
            T* target = link.Get();
            if (target == nullptr)
            {
                torvane::memory::Allocator* allocator = transfer.GetTorvaneAllocator();
                target = allocator != nullptr ? torvane::NewRecord<T>(*allocator, 4) : nullptr;
                if (target == nullptr)
                {
                    transfer.GetCachedReader().ReportCorruption("no memory for the clip constant's records");
                    return;
                }
                link.Set(target);
            }
            transfer.Transfer(*target, name);
        }
    }

    // ---- The records ------------------------------------------------------------------------

    template<class TF>
    void TransferRecord(torvane::float4& v, TF& transfer)
    {
        // float4 is declared plain, so arrays of it skip these calls and are copied as memory. The
        // order here must therefore stay the member order.
        transfer.Transfer(v.x, "x");
        transfer.Transfer(v.y, "y");
        transfer.Transfer(v.z, "z");
        transfer.Transfer(v.w, "w");
    }
    template<class TF>
    void TransferRecord(torvane::xform& x, TF& transfer)
    {
        // Three float4 of 16 bytes each make the 48 bytes declared for this record; like float4 it
        // is plain, so this order is also its memory order.
        transfer.Transfer(x.t, "t");
        transfer.Transfer(x.q, "q");
        transfer.Transfer(x.s, "s");
    }
    template<class TF>
    void TransferRecord(torvane::HumanGoal& goal, TF& transfer)
    {
        // The 48 bytes of m_X and the two weights of 4 each make the minimum of 56 given to this
        // record below. A field added or removed here changes that number.
        transfer.Transfer(goal.m_X, "m_X");
        transfer.Transfer(goal.m_WeightT, "m_WeightT");
        transfer.Transfer(goal.m_WeightR, "m_WeightR");
    }
    template<class TF>
    void TransferRecord(torvane::HandPose& hand, TF& transfer)
    {
        transfer.Transfer(hand.m_GrabX, "m_GrabX");
        TransferStaticVector(hand.m_DoFArray, "m_DoFArray", nullptr, transfer);
        transfer.Transfer(hand.m_Override, "m_Override");
        transfer.Transfer(hand.m_CloseOpen, "m_CloseOpen");
        transfer.Transfer(hand.m_InOut, "m_InOut");
        transfer.Transfer(hand.m_Grab, "m_Grab");
    }
    template<class TF>
    void TransferRecord(torvane::HumanPose& pose, TF& transfer)
    {
        transfer.Transfer(pose.m_RootX, "m_RootX");
        transfer.Transfer(pose.m_LookAtPosition, "m_LookAtPosition");
        transfer.Transfer(pose.m_LookAtWeight, "m_LookAtWeight");
        TransferStaticVector(pose.m_GoalArray, "m_GoalArray", nullptr, transfer);
        transfer.Transfer(pose.m_LeftHandPose, "m_LeftHandPose");
        transfer.Transfer(pose.m_RightHandPose, "m_RightHandPose");
        TransferStaticVector(pose.m_DoFArray, "m_DoFArray", nullptr, transfer);
    }
    template<class TF>
    void TransferRecord(torvane::ValueConstant& value, TF& transfer)
    {
        // Four 4-byte fields fill the 16 bytes of this plain record. The type name is given
        // explicitly, so it does not depend on how the C++ type of the field would be named.
        transfer.TransferWithTypeString(value.m_ID, "m_ID", "UInt32");
        transfer.TransferWithTypeString(value.m_TypeID, "m_TypeID", "UInt32");
        transfer.TransferWithTypeString(value.m_Type, "m_Type", "UInt32");
        transfer.TransferWithTypeString(value.m_Index, "m_Index", "UInt32");
    }
    template<class TF>
    void TransferRecord(torvane::ValueArrayConstant& layout, TF& transfer)
    {
        // m_Count is not a field of its own in the stream; it travels as the size in front of the
        // elements. An empty layout is thus 4 bytes, the minimum declared for it.
        TransferVector(layout.m_Count, layout.m_ValueArray, "m_ValueArray", nullptr, transfer);
    }
    template<class TF>
    void TransferRecord(torvane::StreamedClip& clip, TF& transfer)
    {
        // The names "data" and "curveCount" differ from the members' names and are what a type
        // tree shows, so they must not be changed to match. With no data the record is 4 bytes of
        // size and 4 of curve count, its minimum of 8.
        TransferVector(clip.m_DataCount, clip.m_Data, "data", "UInt32", transfer);
        transfer.TransferWithTypeString(clip.m_CurveCount, "curveCount", "UInt32");
    }
    template<class TF>
    void TransferRecord(torvane::DenseClip& clip, TF& transfer)
    {
        // Four 4-byte fields and the 4-byte size of an empty sample array give the declared
        // minimum of 20.
        transfer.Transfer(clip.m_FrameCount, "m_FrameCount");
        transfer.TransferWithTypeString(clip.m_CurveCount, "m_CurveCount", "UInt32");
        transfer.Transfer(clip.m_SampleRate, "m_SampleRate");
        transfer.Transfer(clip.m_BeginTime, "m_BeginTime");
        TransferVector(clip.m_SampleArrayCount, clip.m_SampleArray, "m_SampleArray", nullptr, transfer);
    }
    template<class TF>
    void TransferRecord(torvane::Clip& clip, TF& transfer)
    {
        transfer.Transfer(clip.m_StreamedClip, "m_StreamedClip");
        transfer.Transfer(clip.m_DenseClip, "m_DenseClip");
        TransferTarget(clip.m_Binding, "m_Binding", transfer);
    }
    template<class TF>
    void TransferRecord(torvane::ValueDelta& delta, TF& transfer)
    {
        transfer.Transfer(delta.m_Start, "m_Start");
        transfer.Transfer(delta.m_Stop, "m_Stop");
    }
    template<class TF>
    void TransferRecord(torvane::ClipMuscleConstant& constant, TF& transfer)
    {
        transfer.Transfer(constant.m_DeltaPose, "m_DeltaPose");
        transfer.Transfer(constant.m_StartX, "m_StartX");
        transfer.Transfer(constant.m_LeftFootStartX, "m_LeftFootStartX");
        transfer.Transfer(constant.m_RightFootStartX, "m_RightFootStartX");
        transfer.Transfer(constant.m_MotionStartX, "m_MotionStartX");
        transfer.Transfer(constant.m_MotionStopX, "m_MotionStopX");
        transfer.Transfer(constant.m_AverageSpeed, "m_AverageSpeed");
        // The whole clip is stored here, between m_AverageSpeed and m_StartTime, and not at the
        // end of the constant.
        TransferTarget(constant.m_Clip, "m_Clip", transfer);
        transfer.Transfer(constant.m_StartTime, "m_StartTime");
        transfer.Transfer(constant.m_StopTime, "m_StopTime");
        transfer.Transfer(constant.m_OrientationOffsetY, "m_OrientationOffsetY");
        transfer.Transfer(constant.m_Level, "m_Level");
        transfer.Transfer(constant.m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(constant.m_AverageAngularSpeed, "m_AverageAngularSpeed");
        TransferStaticVector(constant.m_IndexArray, "m_IndexArray", "SInt32", transfer);
        TransferVector(constant.m_AdditionalCurveIndexCount, constant.m_AdditionalCurveIndexArray, "m_AdditionalCurveIndexArray", "SInt32",
                       transfer);
        TransferVector(constant.m_ValueArrayDeltaCount, constant.m_ValueArrayDelta, "m_ValueArrayDelta", nullptr, transfer);
        transfer.Transfer(constant.m_Mirror, "m_Mirror");
        transfer.Transfer(constant.m_LoopBlend, "m_LoopBlend");
        transfer.Transfer(constant.m_LoopBlendOrientation, "m_LoopBlendOrientation");
        transfer.Transfer(constant.m_LoopBlendPositionY, "m_LoopBlendPositionY");
        transfer.Transfer(constant.m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
        transfer.Transfer(constant.m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
        transfer.Transfer(constant.m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
        transfer.Transfer(constant.m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
        transfer.Transfer(constant.m_HeightFromFeet, "m_HeightFromFeet");
        // Pads the stream after the run of flags. Writer and reader both pass through this call,
        // which keeps them in step for whatever follows the constant.
        transfer.Align();
    }

    // kPlain chooses block copies for arrays of T, so it may be true only if T has no padding, no
    // links and the same field order in memory and stream. kStreamSize is a lower bound: too large
    // a value would refuse valid arrays, while 0 claims nothing.
    template<class T, bool kPlain, size_t kStreamSize>
    struct RecordTraits : SerializeTraitsDefaults
    {
        static constexpr bool kMightContainPPtr = false;
        static constexpr bool kIsPlainData = kPlain;
        static constexpr size_t kMinimumStreamSize = kStreamSize;
        // An overload for a new record has to be declared above this struct. The records live in
        // torvane, so argument-dependent lookup does not search this namespace for overloads that
        // come later.
        template<class TransferFunction>
        static void Transfer(T& record, TransferFunction& transfer) { TransferRecord(record, transfer); }
    };
}

// Plain records: their stream form is their memory form.
static_assert(sizeof(torvane::float4) == 16 && sizeof(torvane::xform) == 48 && sizeof(torvane::ValueConstant) == 16 &&
              sizeof(torvane::ValueDelta) == 8);

// Must be used at global scope, where SerializeTraits is specialized, and before anything
// instantiates the traits of that record. Name is the type string for type trees and is
// independent of the C++ name.
#define MIREL_CLIP_CONSTANT_RECORD(Type, Name, Plain, StreamSize) \
    template<> \
    struct SerializeTraits<torvane::Type> : ClipConstantTransfer::RecordTraits<torvane::Type, Plain, StreamSize> \
    { \
        static const char* GetTypeString() { return Name; } \
    };

// An array of 5 ValueConstant, at 16 bytes each, needs 80 bytes of data to be accepted. Records
// with links or arrays must keep false in the third column, since a block copy would store offsets
// instead of their targets.
MIREL_CLIP_CONSTANT_RECORD(float4, "float4", true, 16)
MIREL_CLIP_CONSTANT_RECORD(xform, "xform", true, 48)
MIREL_CLIP_CONSTANT_RECORD(HumanGoal, "HumanGoal", false, 56)
MIREL_CLIP_CONSTANT_RECORD(HandPose, "HandPose", false, 0)
MIREL_CLIP_CONSTANT_RECORD(HumanPose, "HumanPose", false, 0)
MIREL_CLIP_CONSTANT_RECORD(ValueConstant, "ValueConstant", true, 16)
MIREL_CLIP_CONSTANT_RECORD(ValueArrayConstant, "ValueArrayConstant", false, 4)
MIREL_CLIP_CONSTANT_RECORD(StreamedClip, "StreamedClip", false, 8)
MIREL_CLIP_CONSTANT_RECORD(DenseClip, "DenseClip", false, 20)
MIREL_CLIP_CONSTANT_RECORD(Clip, "Clip", false, 0)
MIREL_CLIP_CONSTANT_RECORD(ValueDelta, "ValueDelta", true, 8)
MIREL_CLIP_CONSTANT_RECORD(ClipMuscleConstant, "ClipMuscleConstant", false, 0)

#undef MIREL_CLIP_CONSTANT_RECORD
