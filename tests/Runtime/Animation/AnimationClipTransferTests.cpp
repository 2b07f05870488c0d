/*
 * Pins down the binary form of an animation clip: the type tree's names, order and versions, and
 * the bytes that writing and reading must agree on. Most tests write a clip, read the stream into
 * a new one and compare fields and bytes; several patch counts or sizes in the stream first, at
 * offsets worked out from the layout, to see how the reader copes. Those offsets depend on the
 * field order that the type tree test fixes, so a change of layout touches both. The last test
 * reads a curve whose keys lie in a resource image instead of the stream.
 */
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/AnimationCurveTransfer.h"
#include "Runtime/Animation/ClipMuscleConstantTransfer.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Filters/Mesh/Compression/CompressedAnimationCurve.h"
#include "Runtime/Serialize/Transfer/RemapTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/torvane/ClipConstant.h"
#include "tests/Runtime/Animation/AnimationClipTestSupport.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempFolder.h"
#include "Runtime/Serialize/Transfer/FileCache.h"
#include "Runtime/Utilities/File.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ClipTest;

namespace
{
    typedef std::vector<uint8_t> Bytes;

    class AnimationClipStoredFormTest : public ::testing::Test
    {
    protected:
        // Clips are created by class ID, so the engine's classes have to be registered before the
        // first NewClip.
        void SetUp() override { InitializeEngineClassesOnce(); }
    };

    // Keeps the children in their stored order, so comparing the result with a list checks the
    // order as well as the names.
    std::vector<std::string> ChildNames(const TypeTree& node)
    {
        std::vector<std::string> names;
        for (const TypeTree& child : node.m_Children)
            names.emplace_back(child.m_Name.c_str());
        return names;
    }

    // Keys are 0.5 apart, starting at firstTime. The values (sin, 0, 0, cos) are unit quaternions
    // with the angle growing by 0.2 per key; three keys from 0 lie at 0, 0.5 and 1. A keyCount of
    // 1 gives a single identity rotation.
    AnimationCurveQuat RotationCurve(float firstTime, int keyCount, CurveWrap pre, CurveWrap post)
    {
        AnimationCurveQuat curve;
        std::vector<AnimationCurveQuat::KeyframeType> keys;
        for (int i = 0; i < keyCount; ++i)
        {
            const float angle = 0.2f * static_cast<float>(i);
            keys.emplace_back(firstTime + 0.5f * static_cast<float>(i), Quaternionf(std::sin(angle), 0.0f, 0.0f, std::cos(angle)));
        }
        curve.Assign(keys.data(), keys.data() + keys.size());
        curve.SetPreInfinityInternal(pre);
        curve.SetPostInfinityInternal(post);
        return curve;
    }

    // A clip with something in every field, its constant included.
    ClipHandle FullClip()
    {
        ClipHandle clip = NewClip("Walk");
        // Stored as 3, which the round trip checks as a number.
        clip->SetAnimationType(AnimationClip::kHumanoidClip);
        clip->SetSampleRate(30.0f);
        clip->SetWrapMode(2);
        clip->SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
        // The record is pushed directly because SetCurve offers neither a hash nor whole
        // quaternion keys. The hash 5 is there to show that it does not reach the stream.
        clip->GetRotationCurvesForEditing().push_back(QuaternionCurve {"Hips/Spine", RotationCurve(0.0f, 3, CurveWrap::Repeat, CurveWrap::Clamp), 5});
        const AnimationCurve x = FloatCurveOf({{0.0f, 1.0f}, {0.5f, 2.0f}});
        clip->SetCurve("Hips", ClassID(Transform), PPtr<CurveScript>(), "m_LocalPosition.x", &x);
        clip->SetCurve("Hips", ClassID(Transform), PPtr<CurveScript>(), "m_LocalScale.z", &x);
        PPtr<CurveScript> script;
        // No object stands behind this ID. Reading has to keep it as it is, and the remapping test
        // looks for this very value.
        script.SetInstanceID(-5000);
        clip->SetCurve("", ClassID(MonoBehaviour), script, "speed", &x);
        AnimationEvent event = EventAt(0.25f, "Step");
        event.data = "left";
        event.floatParameter = 1.5f;
        event.intParameter = 3;
        event.messageOptions = 1;
        clip->AddEvent(event);
        // The sum is 1832. The stored size is what the reader reserves before it builds the
        // constant, and the round trip relies on it being large enough for a single block.
        clip->SetMuscleClipSize(1696 + 52 + 12 + 2 * 4 + 4 * 16);
        torvane::ClipMuscleConstant* constant = clip->EnsureMuscleClip();
        constant->m_StopTime = 2.5f;
        // Several of these values go into the last element of a fixed array: goal 3 of 4, hand
        // value 19 of 20, body value 51 of 52 and index 133 of 134. An array cut short by one
        // would lose them.
        constant->m_DeltaPose.m_GoalArray[3].m_WeightR = 0.75f;
        constant->m_DeltaPose.m_RightHandPose.m_DoFArray[19] = 0.5f;
        constant->m_DeltaPose.m_DoFArray[51] = -0.25f;
        constant->m_IndexArray[133] = 1;   // a curve index: below the two curves
        constant->m_MotionStopX.t.y = 9.0f;
        constant->m_HeightFromFeet = true;
        // What the constant links to is taken from the clip's allocator, so it lives as long as
        // the clip and needs no release of its own.
        torvane::memory::Allocator& allocator = clip->GetClipAllocator();
        torvane::Clip* inner = torvane::NewRecord<torvane::Clip>(allocator, 4);
        inner->m_DenseClip.m_CurveCount = 2;
        inner->m_DenseClip.m_FrameCount = 2;
        inner->m_DenseClip.m_SampleRate = 30.0f;
        // Two curves times two frames make four samples: 0, 0.5, 1 and 1.5.
        float* samples = torvane::NewRecordArray<float>(allocator, 4, 4);
        for (int i = 0; i < 4; ++i)
            samples[i] = static_cast<float>(i) * 0.5f;
        // Count and pointer are separate fields that nothing ties together here. The count must
        // match the length allocated above, as it says how many samples there are to write.
        inner->m_DenseClip.m_SampleArrayCount = 4;
        inner->m_DenseClip.m_SampleArray.Set(samples);
        torvane::ValueArrayConstant* binding = torvane::NewRecord<torvane::ValueArrayConstant>(allocator, 4);
        torvane::ValueConstant* values = torvane::NewRecordArray<torvane::ValueConstant>(allocator, 2, 4);
        values[0] = {11, 12, 1, 0};
        // The second number is the m_TypeID, so this entry is the one the round trip recognizes by
        // 22.
        values[1] = {21, 22, 1, 1};
        binding->m_Count = 2;
        binding->m_ValueArray.Set(values);
        inner->m_Binding.Set(binding);
        constant->m_Clip.Set(inner);
        int32_t* extra = torvane::NewRecordArray<int32_t>(allocator, 2, 4);
        extra[0] = 4;
        extra[1] = -1;
        // As with the samples, the count is set by hand and must equal the two elements allocated.
        constant->m_AdditionalCurveIndexCount = 2;
        constant->m_AdditionalCurveIndexArray.Set(extra);
        return clip;
    }

    // Offset of the constant in a clip's stream whose events list is empty: its last bytes.
    constexpr size_t kDefaultConstantStreamSize = 1688;
}

TEST_F(AnimationClipStoredFormTest, TypeTreeHasTheStoredFieldOrder)
{
    ClipHandle clip = NewClip("clip");
    TypeTree tree;
    // The tree comes from a newly made, empty clip, so the nodes inside lists must be described
    // even where the lists have no elements.
    GenerateTypeTree(*clip, tree, 0);
    EXPECT_EQ("AnimationClip", std::string(tree.m_Type.c_str()));
    EXPECT_EQ(3, tree.m_Version);
    // The full list is compared, so an added, missing or moved field fails here. Both rotation
    // lists are always described, whether or not the clip is compressed.
    EXPECT_EQ((std::vector<std::string> {"m_Name", "m_AnimationType", "m_Compressed", "m_RotationCurves", "m_CompressedRotationCurves",
                                         "m_PositionCurves", "m_ScaleCurves", "m_FloatCurves", "m_SampleRate", "m_WrapMode", "m_Bounds",
                                         "m_MuscleClipSize", "m_MuscleClip", "m_Events"}),
              ChildNames(tree));
    struct Node
    {
        const char* path;
        const char* type;
        int version;
    };
    // The paths go through "Array.data" to reach a list's element type. Quaternion, vector and
    // float curves share the type name "AnimationCurve" and version 2; they differ in the type of
    // the key's value.
    const Node nodes[] = {
        {"m_RotationCurves.Array.data", "QuaternionCurve", 1},
        {"m_RotationCurves.Array.data.curve", "AnimationCurve", 2},
        {"m_RotationCurves.Array.data.curve.m_Curve.Array.data.value", "Quaternionf", 1},
        {"m_PositionCurves.Array.data.curve", "AnimationCurve", 2},
        {"m_ScaleCurves.Array.data.curve.m_Curve.Array.data", "Keyframe", 1},
        {"m_FloatCurves.Array.data.script", "PPtr<MonoScript>", 1},
        {"m_FloatCurves.Array.data.curve", "AnimationCurve", 2},
        {"m_CompressedRotationCurves.Array.data.m_Values", "PackedBitVector", 1},
        {"m_MuscleClipSize", "UInt32", 1},
        {"m_MuscleClip", "ClipMuscleConstant", 1},
        {"m_MuscleClip.m_DeltaPose", "HumanPose", 1},
        {"m_MuscleClip.m_DeltaPose.m_GoalArray", "staticvector", 1},
        {"m_MuscleClip.m_DeltaPose.m_GoalArray.Array.data.m_X.q", "float4", 1},
        {"m_MuscleClip.m_DeltaPose.m_LeftHandPose.m_DoFArray", "staticvector", 1},
        {"m_MuscleClip.m_StartX", "xform", 1},
        {"m_MuscleClip.m_Clip", "Clip", 1},
        {"m_MuscleClip.m_Clip.m_StreamedClip.data.Array.data", "UInt32", 1},
        {"m_MuscleClip.m_Clip.m_DenseClip.m_SampleArray", "vector", 1},
        {"m_MuscleClip.m_Clip.m_Binding", "ValueArrayConstant", 1},
        {"m_MuscleClip.m_Clip.m_Binding.m_ValueArray.Array.data.m_Type", "UInt32", 1},
        {"m_MuscleClip.m_IndexArray.Array.data", "SInt32", 1},
        {"m_MuscleClip.m_AdditionalCurveIndexArray.Array.data", "SInt32", 1},
        {"m_MuscleClip.m_ValueArrayDelta.Array.data", "ValueDelta", 1},
        {"m_Events.Array.data", "AnimationEvent", 1},
        {"m_Events.Array.data.objectReferenceParameter", "PPtr<Object>", 1},
    };
    for (const Node& node : nodes)
    {
        SCOPED_TRACE(node.path);
        const TypeTree* found = FindTypeTreeNodeByPath(tree, node.path);
        // The lookup yields null for an unknown path, and the next two checks dereference the
        // result, so this one has to end the test.
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(node.type, std::string(found->m_Type.c_str()));
        EXPECT_EQ(node.version, found->m_Version);
    }
    const TypeTree* constant = FindTypeTreeNodeByPath(tree, "m_MuscleClip");
    EXPECT_EQ((std::vector<std::string> {"m_DeltaPose", "m_StartX", "m_LeftFootStartX", "m_RightFootStartX", "m_MotionStartX", "m_MotionStopX",
                                         "m_AverageSpeed", "m_Clip", "m_StartTime", "m_StopTime", "m_OrientationOffsetY", "m_Level",
                                         "m_CycleOffset", "m_AverageAngularSpeed", "m_IndexArray", "m_AdditionalCurveIndexArray",
                                         "m_ValueArrayDelta", "m_Mirror", "m_LoopBlend", "m_LoopBlendOrientation", "m_LoopBlendPositionY",
                                         "m_LoopBlendPositionXZ", "m_KeepOriginalOrientation", "m_KeepOriginalPositionY",
                                         "m_KeepOriginalPositionXZ", "m_HeightFromFeet"}),
              ChildNames(*constant));
    EXPECT_EQ((std::vector<std::string> {"m_RootX", "m_LookAtPosition", "m_LookAtWeight", "m_GoalArray", "m_LeftHandPose", "m_RightHandPose",
                                         "m_DoFArray"}),
              ChildNames(*FindTypeTreeNodeByPath(tree, "m_MuscleClip.m_DeltaPose")));
    EXPECT_EQ((std::vector<std::string> {"time", "functionName", "data", "objectReferenceParameter", "floatParameter", "intParameter",
                                         "messageOptions"}),
              ChildNames(*FindTypeTreeNodeByPath(tree, "m_Events.Array.data")));
    EXPECT_EQ((std::vector<std::string> {"curve", "attribute", "path", "classID", "script"}),
              ChildNames(*FindTypeTreeNodeByPath(tree, "m_FloatCurves.Array.data")));
    EXPECT_EQ(nullptr, clip->GetMuscleClip());   // describing the form makes no constant
}

TEST_F(AnimationClipStoredFormTest, WrittenClipReadsBackWholeAndWritesTheSameBytes)
{
    ClipHandle source = FullClip();
    const Bytes stream = WriteClip(*source);
    LogCapture log;
    ClipHandle copy = ReadClip(stream);
    EXPECT_EQ(0u, log.Count());
    // Equal bytes show that nothing stored was lost. They would not show a field missing from
    // writing and reading alike, which is what the checks of single fields below are for.
    EXPECT_EQ(stream, WriteClip(*copy));

    EXPECT_STREQ("Walk", copy->GetName());
    EXPECT_EQ(3, copy->GetAnimationType());
    EXPECT_EQ(30.0f, copy->GetSampleRate());
    EXPECT_EQ(2, copy->GetWrapMode());
    EXPECT_EQ(Vector3f(4, 5, 6), copy->GetBounds().m_Extent);
    ASSERT_EQ(1u, copy->GetRotationCurves().size());
    EXPECT_EQ("Hips/Spine", copy->GetRotationCurves()[0].path);
    EXPECT_EQ(0, copy->GetRotationCurves()[0].hash);   // not stored
    EXPECT_EQ(CurveWrap::Repeat, copy->GetRotationCurves()[0].curve.GetPreInfinityInternal());
    ASSERT_EQ(3, copy->GetRotationCurves()[0].curve.GetKeyCount());
    // Comparing the raw bytes of the third key takes in its time, value and slopes exactly, with
    // no tolerance.
    EXPECT_EQ(0, std::memcmp(&source->GetRotationCurves()[0].curve.GetKey(2), &copy->GetRotationCurves()[0].curve.GetKey(2),
                             sizeof(AnimationCurveQuat::KeyframeType)));
    ASSERT_EQ(1u, copy->GetPositionCurves().size());
    ASSERT_EQ(1u, copy->GetScaleCurves().size());
    ASSERT_EQ(1u, copy->GetFloatCurves().size());
    EXPECT_EQ(-5000, copy->GetFloatCurves()[0].script.GetInstanceID());
    EXPECT_EQ("speed", copy->GetFloatCurves()[0].attribute);
    EXPECT_EQ(114, copy->GetFloatCurves()[0].classID);
    ASSERT_EQ(1u, copy->GetEvents().size());
    EXPECT_EQ("left", copy->GetEvents()[0].data);
    EXPECT_EQ(1, copy->GetEvents()[0].messageOptions);
    EXPECT_EQ(source->GetMuscleClipSize(), copy->GetMuscleClipSize());

    const torvane::ClipMuscleConstant* constant = copy->GetMuscleClip();
    ASSERT_NE(nullptr, constant);
    // The constant has to start on a 16-byte boundary in the allocator's block.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(constant) % 16);
    EXPECT_EQ(2.5f, constant->m_StopTime);
    EXPECT_EQ(0.75f, constant->m_DeltaPose.m_GoalArray[3].m_WeightR);
    EXPECT_EQ(0.5f, constant->m_DeltaPose.m_RightHandPose.m_DoFArray[19]);
    EXPECT_EQ(-0.25f, constant->m_DeltaPose.m_DoFArray[51]);
    EXPECT_EQ(1, constant->m_IndexArray[133]);
    EXPECT_EQ(9.0f, constant->m_MotionStopX.t.y);
    EXPECT_TRUE(constant->m_HeightFromFeet);
    ASSERT_EQ(2u, constant->m_AdditionalCurveIndexCount);
    EXPECT_EQ(-1, constant->m_AdditionalCurveIndexArray[1]);
    const torvane::Clip* inner = constant->m_Clip.Get();
    ASSERT_NE(nullptr, inner);
    ASSERT_EQ(4u, inner->m_DenseClip.m_SampleArrayCount);
    // The last of the four samples: 3 * 0.5.
    EXPECT_EQ(1.5f, inner->m_DenseClip.m_SampleArray[3]);
    ASSERT_NE(nullptr, inner->m_Binding.Get());
    ASSERT_EQ(2u, inner->m_Binding->m_Count);
    EXPECT_EQ(22u, inner->m_Binding->m_ValueArray[1].m_TypeID);
    // The dense clip has two curves, so the constant counts as usable at runtime and is returned
    // here.
    EXPECT_EQ(constant, copy->GetRuntimeClipConstant());

    // The constant and everything it links to lie in the clip's allocator, in one block (the
    // stored size was reserved).
    torvane::memory::ChainedAllocator& allocator = copy->GetClipAllocator();
    EXPECT_EQ(1u, allocator.GetBlockCount());
    // Four separate parts are looked up: the constant, the inner clip, its binding and the
    // samples. A pointer to memory outside the allocator would dangle or leak once the clip is
    // gone.
    for (const void* part : {static_cast<const void*>(constant), static_cast<const void*>(inner), static_cast<const void*>(inner->m_Binding.Get()),
                             static_cast<const void*>(inner->m_DenseClip.m_SampleArray.Get())})
        EXPECT_TRUE(allocator.Contains(part));

    // Read again into the same clip: built afresh, not piled up.
    dynamic_array<uint8_t> again;
    again.assign(stream.begin(), stream.end());
    // The clip already holds a constant and its lists. Still one block afterwards means that the
    // first constant's memory was given up and not added to.
    ReadObjectFromVector(*copy, again, 0);
    EXPECT_EQ(1u, copy->GetClipAllocator().GetBlockCount());
    EXPECT_EQ(stream, WriteClip(*copy));
}

TEST_F(AnimationClipStoredFormTest, AClipWithoutConstantReadsBackTheDefaultOne)
{
    ClipHandle source = NewClip("plain");
    const Bytes stream = WriteClip(*source);
    EXPECT_NE(nullptr, source->GetMuscleClip());   // made for writing, and kept
    ClipHandle copy = ReadClip(stream);
    const torvane::ClipMuscleConstant* constant = copy->GetMuscleClip();
    ASSERT_NE(nullptr, constant);
    EXPECT_EQ(0.0f, constant->m_StartTime);
    EXPECT_EQ(1.0f, constant->m_StopTime);
    EXPECT_TRUE(constant->m_KeepOriginalPositionY);
    EXPECT_FALSE(constant->m_KeepOriginalPositionXZ);
    // An unset index is -1, not 0, since 0 would name the first curve.
    EXPECT_EQ(-1, constant->m_IndexArray[0]);
    EXPECT_EQ(1.0f, constant->m_DeltaPose.m_GoalArray[2].m_X.q.w);
    ASSERT_NE(nullptr, constant->m_Clip.Get());   // the stored form always holds the clip
    // The constant and its inner clip exist, but with no curves the clip has nothing to play, so
    // the runtime accessor gives null.
    EXPECT_EQ(nullptr, copy->GetRuntimeClipConstant());
    // An array stored with count zero is read as a null pointer, not as a pointer to an empty
    // allocation.
    EXPECT_EQ(nullptr, constant->m_Clip->m_DenseClip.m_SampleArray.Get());
}

TEST_F(AnimationClipStoredFormTest, StaticVectorsAreWrittenWithTheirCapacityAsCount)
{
    torvane::ClipMuscleConstant& constant = ClipConstantTransfer::DefaultElement<torvane::ClipMuscleConstant>();
    const Bytes bytes = TransferTest::Write(constant);
    ASSERT_EQ(kDefaultConstantStreamSize, bytes.size());
    struct Count
    {
        const char* field;
        size_t offset;
        int32_t count;
    };
    // The offsets are those of the count that precedes the elements. The four goals take 56 bytes
    // each, so they fill 84 up to 84 + 224 = 308; the 52 floats of m_DoFArray run from 608 to 816.
    const Count counts[] = {{"m_GoalArray", 80, 4},   {"m_LeftHandPose.m_DoFArray", 356, 20}, {"m_RightHandPose.m_DoFArray", 504, 20},
                            {"m_DoFArray", 604, 52}, {"m_IndexArray", 1128, 134}};
    for (const Count& c : counts)
    {
        SCOPED_TRACE(c.field);
        int32_t stored;
        // The bytes are copied out because the vector holds plain bytes and not an int32_t that
        // could be read through a pointer.
        std::memcpy(&stored, bytes.data() + c.offset, 4);
        EXPECT_EQ(c.count, stored);
    }
    int32_t firstIndex;
    // The first element follows its count directly: 1128 + 4 = 1132.
    std::memcpy(&firstIndex, bytes.data() + 1132, 4);
    EXPECT_EQ(-1, firstIndex);
}

TEST_F(AnimationClipStoredFormTest, CompressedClipKeepsItsRotationsOnlyInTheCompressedList)
{
    struct Stored
    {
        const char* path;
        int keys;
        CurveWrap pre, post;
    };
    // The three curves differ in key count and in their pair of wrap modes, so a mix-up between
    // curves or between pre and post shows. "C" has a single key, the smallest curve that still
    // has one.
    const Stored stored[] = {{"A", 3, CurveWrap::Clamp, CurveWrap::Repeat}, {"A/B", 5, CurveWrap::PingPong, CurveWrap::Clamp},
                             {"C", 1, CurveWrap::Repeat, CurveWrap::PingPong}};
    ClipHandle compressed = NewClip("c");
    compressed->SetCompressed(true);
    for (const Stored& s : stored)
        compressed->GetRotationCurvesForEditing().push_back(QuaternionCurve {s.path, RotationCurve(0.0f, s.keys, s.pre, s.post), 0});
    const Bytes compressedStream = WriteClip(*compressed);

    // The same header with an uncompressed rotation list in the place of the empty one: the
    // reader must ignore it.
    ClipHandle plain = NewClip("c");
    plain->GetRotationCurvesForEditing().push_back(QuaternionCurve {"Ignored", RotationCurve(0.0f, 2, CurveWrap::Clamp, CurveWrap::Clamp), 0});
    const Bytes plainStream = WriteClip(*plain);
    ClipHandle bare = NewClip("c");
    // The two streams differ just by the one rotation record. Their difference is the record's
    // size, and the 4 added bytes are the list's count, which the bare clip writes too.
    const size_t rotationListSize = plainStream.size() - WriteClip(*bare).size() + 4;
    // The name takes 4 bytes of length and 4 for "c" with its padding, so the rotation list starts
    // at byte 16.
    const size_t header = 8 + 4 + 4;   // name "c" padded, animation type, compressed flag padded
    Bytes spliced(compressedStream.begin(), compressedStream.begin() + header);
    spliced.insert(spliced.end(), plainStream.begin() + header, plainStream.begin() + header + rotationListSize);
    // Skipping 4 bytes leaves out the count of the empty rotation list, whose place the
    // uncompressed list has just taken. The compressed list follows as it was.
    spliced.insert(spliced.end(), compressedStream.begin() + header + 4, compressedStream.end());
    // Byte 12 is the flag: 8 bytes of name and 4 of animation type come before it.
    spliced[12] = 1;   // compressed

    for (const Bytes* stream : {static_cast<const Bytes*>(&compressedStream), static_cast<const Bytes*>(&spliced)})
    {
        SCOPED_TRACE(stream == &spliced ? "with a stored rotation list" : "as written");
        LogCapture log;
        ClipHandle copy = ReadClip(*stream);
        EXPECT_EQ(0u, log.Count());
        EXPECT_TRUE(copy->GetCompressed());
        // Three records, not four: "Ignored" from the spliced list must not show up beside the
        // decompressed ones.
        ASSERT_EQ(3u, copy->GetRotationCurves().size());
        for (size_t i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(stored[i].path);
            const QuaternionCurve& record = copy->GetRotationCurves()[i];
            EXPECT_EQ(stored[i].path, record.path);
            EXPECT_EQ(stored[i].keys, record.curve.GetKeyCount());
            EXPECT_EQ(stored[i].pre, record.curve.GetPreInfinityInternal());
            EXPECT_EQ(stored[i].post, record.curve.GetPostInfinityInternal());
        }
        // The spliced stream too is written back in the compressed clip's form, with an empty
        // uncompressed list. The compressed data is kept as read, so a round trip does not pack it
        // a second time.
        EXPECT_EQ(compressedStream, WriteClip(*copy));
    }
    // What was read is written back until the rotation curves change; then they are compressed.
    ClipHandle copy = ReadClip(compressedStream);
    EXPECT_TRUE(copy->KeepsReadCompressedCurves());
    // "C" was read with one key and gets two here, so the key count after another round trip tells
    // whether the new curve or the kept data was written.
    const AnimationCurve w = FloatCurveOf({{0.0f, 1.0f}, {0.3f, 1.0f}});
    copy->SetCurve("C", ClassID(Transform), PPtr<CurveScript>(), "m_LocalRotation.w", &w);
    EXPECT_FALSE(copy->KeepsReadCompressedCurves());
    ClipHandle changed = ReadClip(WriteClip(*copy));
    ASSERT_EQ(3u, changed->GetRotationCurves().size());
    EXPECT_EQ(2, changed->GetRotationCurves()[2].curve.GetKeyCount());
    copy = ReadClip(compressedStream);
    // Clearing counts as a change as well. If the kept data survived it, the three old rotations
    // would come back on the next read.
    copy->ClearCurves();
    EXPECT_FALSE(copy->KeepsReadCompressedCurves());
    EXPECT_TRUE(ReadClip(WriteClip(*copy))->GetRotationCurves().empty());

    // An uncompressed clip writes an empty compressed list after its rotations.
    EXPECT_EQ(0, plainStream[header + rotationListSize] | plainStream[header + rotationListSize + 1]);
}

TEST_F(AnimationClipStoredFormTest, NegativeTimeWarningComesOncePerWrite)
{
    ClipHandle clip = NewClip("Backwards");
    clip->SetCompressed(true);
    // The keys of "A" lie at -1, -0.5 and 0, those of "B" at -0.5 and 0. Both have negative times,
    // yet one write gives one warning for the clip as a whole.
    clip->GetRotationCurvesForEditing().push_back(QuaternionCurve {"A", RotationCurve(-1.0f, 3, CurveWrap::Clamp, CurveWrap::Clamp), 0});
    clip->GetRotationCurvesForEditing().push_back(QuaternionCurve {"B", RotationCurve(-0.5f, 2, CurveWrap::Clamp, CurveWrap::Clamp), 0});
    // A curve without keys has no first time to look at, and writing must get past it.
    clip->GetRotationCurvesForEditing().push_back(QuaternionCurve {"C", AnimationCurveQuat(), 0});
    const std::string warning = "Animation Clip Backwards contains negative time keys. This may cause your animation to look wrong, as negative time "
                                "keys are not supported in compressed animation clips!";
    LogCapture log;
    WriteClip(*clip);
    EXPECT_EQ(1u, log.CountContaining(warning));
    WriteClip(*clip);
    // The log still holds the first write's warning, so two in total means that the second write
    // warned once more. The warning is not limited to once per clip.
    EXPECT_EQ(2u, log.CountContaining(warning));

    ClipHandle positive = NewClip("Forwards");
    positive->SetCompressed(true);
    // A first key at -0.000001 is close enough to zero to pass without the warning.
    positive->GetRotationCurvesForEditing().push_back(QuaternionCurve {"A", RotationCurve(-0.000001f, 3, CurveWrap::Clamp, CurveWrap::Clamp), 0});
    WriteClip(*positive);
    // The search includes the clip's name, because the warnings about the other clip are still in
    // this log.
    EXPECT_EQ(0u, log.CountContaining("Forwards contains negative"));
}

TEST_F(AnimationClipStoredFormTest, EventReferencesKeepTheirInstanceIDAndAreRemapped)
{
    FakeObject* target = NewRegisteredFakeObject(ClassID(Texture2D));
    ClipHandle clip = FullClip();
    // The event is changed through the editable list; FullClip leaves its object reference unset.
    clip->GetEventsForEditing()[0].objectReferenceParameter.SetInstanceID(target->GetInstanceID());
    ClipHandle copy = ReadClip(WriteClip(*clip));
    EXPECT_EQ(target->GetInstanceID(), copy->GetEvents()[0].objectReferenceParameter.GetInstanceID());

    // Stands in for a real ID mapping: it notes each ID it is asked about and changes just the
    // script's, -5000 to -5002. The list then shows which references were visited and in what
    // order.
    struct Recorder : GenerateIDFunctor
    {
        int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
        {
            seen.push_back(instanceID);
            return instanceID == -5000 ? -5002 : instanceID;
        }
        std::vector<int32_t> seen;
    } recorder;
    RemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&recorder);
    copy->TransferRemapPPtr(remap);
    EXPECT_EQ((std::vector<int32_t> {-5000, target->GetInstanceID()}), recorder.seen);   // the script, then the event's object
    // The ID returned by the functor is written back into the clip, so the remapping edits the
    // object itself.
    EXPECT_EQ(-5002, copy->GetFloatCurves()[0].script.GetInstanceID());
    DeleteObjectWithLabel(target);
}

TEST_F(AnimationClipStoredFormTest, CountsBeyondTheObjectsDataAreRefused)
{
    ClipHandle clip = NewClip("c");
    Bytes stream = WriteClip(*clip);
    // m_PositionCurves' count right after the two empty rotation lists.
    const size_t positionCount = 8 + 4 + 4 + 4 + 4;
    // The count is far beyond what the stream could hold, so the reader must turn it down by
    // comparing it with the remaining data and not try to allocate it first.
    const int32_t huge = 0x7ffffff0;
    std::memcpy(stream.data() + positionCount, &huge, 4);
    LogCapture log;
    ClipHandle copy = ReadClip(stream);
    EXPECT_TRUE(log.Contains("Array size out of bounds"));
    EXPECT_TRUE(copy->GetPositionCurves().empty());
}

TEST_F(AnimationClipStoredFormTest, StaticVectorCountAboveItsCapacityIsRejected)
{
    struct Case
    {
        const char* field;
        size_t offset;
        int32_t count;
    };
    // Each count is one above its array's capacity: 5 for 4, 21 for 20 and 135 for 134. These
    // arrays have a fixed size inside the constant, so one element more would be written over the
    // fields behind them.
    const Case cases[] = {{"m_GoalArray", 80, 5}, {"m_DoFArray", 356, 21}, {"m_IndexArray", 1128, 135}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.field);
        ClipHandle clip = NewClip("c");
        Bytes stream = WriteClip(*clip);
        // Counted from the end of the stream: the last 4 bytes are the events' count, and the 1688
        // bytes before it are the constant.
        const size_t constant = stream.size() - 4 - kDefaultConstantStreamSize;   // before the empty events list
        std::memcpy(stream.data() + constant + c.offset, &c.count, 4);
        LogCapture log;
        ClipHandle copy = ReadClip(stream);
        EXPECT_TRUE(log.Contains("The stored clip constant's " + std::string(c.field) + " holds " + std::to_string(c.count) + " elements"));
        EXPECT_TRUE(log.Contains("corrupted"));
        // The refusal still leaves the clip with a constant, so it can be looked into afterwards.
        ASSERT_NE(nullptr, copy->GetMuscleClip());
        EXPECT_EQ(1.0f, copy->GetMuscleClip()->m_DeltaPose.m_RootX.q.w);   // read before the refused count
    }
    // The capacity itself and less are read.
    ClipHandle clip = NewClip("c");
    Bytes stream = WriteClip(*clip);
    const size_t constant = stream.size() - 4 - kDefaultConstantStreamSize;
    const int32_t two = 2;
    std::memcpy(stream.data() + constant + 80, &two, 4);
    // Two goals of 56 bytes are cut out to match the new count. The stream is kept up to constant
    // + 196 and goes on from constant + 308, where the original goals end.
    Bytes shorter(stream.begin(), stream.begin() + constant + 84 + 2 * 56);
    shorter.insert(shorter.end(), stream.begin() + constant + 84 + 4 * 56, stream.end());
    LogCapture log;
    ClipHandle copy = ReadClip(shorter);
    EXPECT_EQ(0u, log.Count());
    // The stop time is stored well behind the shortened array. Reading it correctly, with nothing
    // logged, shows that the reader moved on by the stored count and not by the capacity.
    EXPECT_EQ(1.0f, copy->GetMuscleClip()->m_StopTime);
}

TEST_F(AnimationClipStoredFormTest, StoredConstantSizeIsReservedOnlyAsFarAsTheDataGoes)
{
    ClipHandle clip = NewClip("c");
    Bytes stream = WriteClip(*clip);
    // The size is the 4-byte field directly in front of the constant.
    const size_t sizeField = stream.size() - 4 - kDefaultConstantStreamSize - 4;
    // The sizes are about 4.29 billion, 2.15 billion and 100 million bytes. The first also leaves
    // little room before 32 bits overflow, if anything were added to it.
    const uint32_t sizes[] = {0xfffffff0u, 0x7fffffffu, 100000000u};
    for (uint32_t size : sizes)
    {
        SCOPED_TRACE(size);
        std::memcpy(stream.data() + sizeField, &size, 4);
        ClipHandle copy = ReadClip(stream);
        EXPECT_EQ(size, copy->GetMuscleClipSize());
        ASSERT_GE(copy->GetClipAllocator().GetBlockCount(), 1u);
        // The first block may exceed the stream's length by no more than 8192 bytes, so a made-up
        // size in the file cannot cause a huge allocation.
        EXPECT_LE(copy->GetClipAllocator().GetBlockUsableSize(0), stream.size() + 4096 + 4096);
        EXPECT_EQ(1.0f, copy->GetMuscleClip()->m_StopTime);
        // The number itself is kept and written back unchanged, even though the reservation was
        // smaller.
        EXPECT_EQ(stream, WriteClip(*copy));   // written as held
    }
}

TEST_F(AnimationClipStoredFormTest, KeysInAResourceImageAreReferredToInPlace)
{
    // An image of 8 float keys (16 bytes each) after 16 bytes of something else, and the same
    // keys 2 bytes further on, where floats do not lie at their alignment.
    std::vector<Keyframe> keys;
    for (int i = 0; i < 8; ++i)
        keys.emplace_back(0.25f * static_cast<float>(i), static_cast<float>(i * i));
    // The buffer is 16 + 128 + 2 + 128 = 274 bytes long. The second copy of the keys starts at
    // 146, which is not a multiple of 4.
    std::vector<uint8_t> content(16 + keys.size() * sizeof(Keyframe) + 2 + keys.size() * sizeof(Keyframe));
    std::memcpy(content.data() + 16, keys.data(), keys.size() * sizeof(Keyframe));
    const size_t unaligned = 16 + keys.size() * sizeof(Keyframe) + 2;
    std::memcpy(content.data() + unaligned, keys.data(), keys.size() * sizeof(Keyframe));
    TempFolder folder;
    ASSERT_TRUE(WriteBytesToFile(content.data(), content.size(), folder / "clips.res"));
    // The image is declared outside the loop and so outlives the curves read below, one of which
    // points straight into its memory.
    ResourceImage image(folder / "clips.res", false);
    ASSERT_EQ(content.size(), image.GetSize());

    struct Case
    {
        const char* name;
        uint32_t offset;
        bool inPlace;
    };
    const Case cases[] = {{"aligned", 16, true}, {"unaligned", static_cast<uint32_t>(unaligned), false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The stream holds four numbers and no keys: the count 8, the offset into the image and
        // the two wrap modes, where 1 reads as Repeat and 2 as Clamp.
        const TransferTest::Bytes bytes =
            TransferTest::StreamBuilder().U32(static_cast<uint32_t>(keys.size())).U32(c.offset).I32(1).I32(2).Get();
        const dynamic_array<uint8_t> array = TransferTest::ToArray(bytes);
        MemoryCacheReader cacher(array);
        AnimationCurve curve;
        {
            BinaryReadTransfer transfer;
            CacheWrapReader& reader = transfer.GetCachedReader();
            reader.InitRead(cacher, 0, array.size());
            reader.SetResourceImages(nullptr, &image, nullptr);
            // This has to be set right before the transfer, since it applies to the next array and
            // is then dropped. The check after the transfer finds it null again.
            reader.SetActiveResourceImage(&image);   // the next array lies in the image
            transfer.Transfer(curve, "curve");
            EXPECT_EQ(nullptr, reader.GetActiveResourceImage());
            // The reader stops after the 16 bytes of the four numbers, so the keys were not looked
            // for in the stream.
            EXPECT_EQ(bytes.size(), reader.EndRead());
        }
        ASSERT_EQ(8, curve.GetKeyCount());
        // Aligned keys are used where they lie and the curve does not own them. Unaligned ones are
        // copied, so the curve owns its memory, and the values checked below are the same either
        // way.
        EXPECT_EQ(c.inPlace, !curve.GetKeys().owns_data());
        if (c.inPlace)
        {
            EXPECT_EQ(static_cast<const void*>(image.GetData() + 16), static_cast<const void*>(curve.GetKeys().data()));
        }
        // The last key has index 7: value 7 * 7 = 49 at time 7 * 0.25 = 1.75.
        EXPECT_EQ(49.0f, curve.GetKey(7).value);
        EXPECT_EQ(1.75f, curve.GetKey(7).time);
        EXPECT_EQ(CurveWrap::Repeat, curve.GetPreInfinityInternal());
        EXPECT_EQ(CurveWrap::Clamp, curve.GetPostInfinityInternal());
        EXPECT_FLOAT_EQ(42.5f, curve.EvaluateClamped(1.625f));   // halfway from 36 to 49 with flat slopes
    }
}
