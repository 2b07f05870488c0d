/*
 * Checks how records are created and destroyed through an allocator, which defaults they start
 * with, and how self-relative links and address rounding behave. RecordingAllocator serves the
 * tests that allocate: it logs allocate, deallocate and note calls by name and tracks live blocks,
 * so a test can assert call order, alignment, null results and the return of blocks. Several tests
 * never delete what they create, because the allocator's destructor frees whatever is left;
 * records must therefore not be used after their allocator goes out of scope.
 */
#include "Runtime/torvane/ClipConstant.h"
#include "Runtime/torvane/Records.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace torvane;

namespace
{
    // Takes memory from malloc and records every call in order.
    class RecordingAllocator : public memory::Allocator
    {
    public:
        struct Note
        {
            size_t bytes, count, alignment;
            std::string typeName;
            // Kept as the raw pointer, unlike the copied type name, so that a test can tell a null
            // file from an empty one.
            const char* file;
            int line;
        };

        void* Allocate(size_t size, size_t alignment) override
        {
            // Logged before the failure check, so a refused request still shows up in the call
            // list.
            calls.push_back("Allocate");
            if (failAllocations)
                return nullptr;
            // aligned_alloc wants a size that is a multiple of the alignment, so the size is
            // rounded up: 20 bytes at alignment 16 become (20 + 15) / 16 * 16 = 32.
            void* block = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
            blocks.push_back(block);
            return block;
        }
        // Dropping the block from the live list keeps the destructor from freeing it a second
        // time.
        void Deallocate(void* block) override
        {
            calls.push_back("Deallocate");
            std::free(block);
            std::erase(blocks, block);
        }
        void NoteAllocation(size_t bytes, size_t count, size_t alignment, const char* typeName, const char* file, int line) override
        {
            calls.push_back("NoteAllocation");
            notes.push_back({bytes, count, alignment, typeName, file, line});
        }
        // Frees raw memory only; no record destructors run here.
        ~RecordingAllocator() override
        {
            for (void* block : blocks)
                std::free(block);
        }

        std::vector<std::string> calls;
        std::vector<Note> notes;
        // Blocks handed out and not yet returned. A refused allocation adds nothing, so the size
        // is the number of live blocks.
        std::vector<void*> blocks;
        bool failAllocations = false;
    };

    // Compares exactly, the w components included. Zero-filled memory does not pass, since q.w and
    // the four scale components must be 1, so this tells a constructed transform from merely
    // cleared storage.
    bool IsIdentity(const xform& x)
    {
        return x.t.x == 0 && x.t.y == 0 && x.t.z == 0 && x.t.w == 0 && x.q.x == 0 && x.q.y == 0 && x.q.z == 0 && x.q.w == 1 && x.s.x == 1 &&
               x.s.y == 1 && x.s.z == 1 && x.s.w == 1;
    }
    bool IsAligned(const void* p, size_t alignment) { return reinterpret_cast<uintptr_t>(p) % alignment == 0; }
}

TEST(TorvaneMemory, ArrayOfZeroElementsCallsNothingAndIsNull)
{
    RecordingAllocator allocator;
    EXPECT_EQ(nullptr, NewRecordArray<uint32_t>(allocator, 0, 4));
    EXPECT_EQ(nullptr, NewRecordArray<xform>(allocator, 0, 16));
    EXPECT_EQ(nullptr, NewRecordArray<ValueConstant>(allocator, 0, 4));
    // Not even a note is expected for an empty array, whatever the element type.
    EXPECT_TRUE(allocator.calls.empty());
}

TEST(TorvaneMemory, TypedAllocationNotesThenAllocatesWithTheUnknowTypeName)
{
    RecordingAllocator allocator;
    xform* nodes = NewRecordArray<xform>(allocator, 3, 16);
    ASSERT_NE(nullptr, nodes);
    // The order matters: the note must come before the memory request.
    ASSERT_EQ((std::vector<std::string> {"NoteAllocation", "Allocate"}), allocator.calls);
    const RecordingAllocator::Note& note = allocator.notes[0];
    EXPECT_EQ(3 * sizeof(xform), note.bytes);
    EXPECT_EQ(3u, note.count);
    EXPECT_EQ(16u, note.alignment);
    // The spelling is the exact string the library reports, so correcting it on one side alone
    // breaks this test.
    EXPECT_EQ("unknow", note.typeName);
    EXPECT_EQ(nullptr, note.file);
    EXPECT_EQ(0, note.line);

    HumanPose* pose = NewRecord<HumanPose>(allocator, 16);
    ASSERT_NE(nullptr, pose);
    // A single record is noted as an array of one.
    EXPECT_EQ(1u, allocator.notes[1].count);
}

// Null must come back from the single-record path and from the create functions alike, rather than
// a constructor running on a null block.
TEST(TorvaneMemory, FailedAllocationIsANullRecord)
{
    RecordingAllocator allocator;
    allocator.failAllocations = true;
    EXPECT_EQ(nullptr, NewRecord<ClipMuscleConstant>(allocator, 16));
    EXPECT_EQ(nullptr, CreateValueSet(nullptr, allocator));
    EXPECT_EQ(nullptr, CreateRigPose(4, allocator));
}

TEST(TorvaneMemory, DeleteRecordOfNullCallsNothing)
{
    RecordingAllocator allocator;
    // The cast gives the template a record type to deduce, which a bare nullptr cannot.
    DeleteRecord(static_cast<xform*>(nullptr), allocator);
    DestroyValueSet(nullptr, allocator);
    DestroyRigPose(nullptr, allocator);
    // Deallocate would be logged even for a null block, so an empty list shows that null is
    // stopped before it reaches the allocator.
    EXPECT_TRUE(allocator.calls.empty());
}

TEST(TorvaneMemory, AlignAddressRoundsUpAndKeepsAlignedAddresses)
{
    RecordingAllocator allocator;
    struct Case
    {
        uintptr_t address;
        size_t alignment;
        uintptr_t expected;
    };
    // Covers aligned input, one past and one short of a boundary, alignment 1, which changes
    // nothing, and a page-sized step: 0x1001 at 4096 goes up to 0x2000. The addresses are only
    // numbers and are never dereferenced.
    const Case cases[] = {{0x1000, 16, 0x1000}, {0x1001, 16, 0x1010}, {0x100f, 16, 0x1010}, {0x1003, 4, 0x1004},
                          {0x1004, 4, 0x1004},  {0x1005, 1, 0x1005},  {0x1001, 4096, 0x2000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(c.expected, reinterpret_cast<uintptr_t>(allocator.AlignAddress(reinterpret_cast<void*>(c.address), c.alignment)));
    }
}

TEST(TorvaneMemory, OffsetPtrIsSelfRelative)
{
    struct Pair
    {
        OffsetPtr<int> link;
        int value = 7;
    };
    Pair pair;
    // Offset 0 stands for null, so a fresh link reads as null without being set.
    EXPECT_EQ(0, pair.link.GetOffset());
    EXPECT_EQ(nullptr, pair.link.Get());

    pair.link.Set(&pair.value);
    EXPECT_EQ(&pair.value, pair.link.Get());
    EXPECT_EQ(&pair.value, pair.link.GetResolved());
    // The offset counts from the link's own address, not from the start of the record. Subtracting
    // as unsigned and then casting to signed also gives a proper negative value for a target that
    // lies before the link.
    EXPECT_EQ(static_cast<intptr_t>(reinterpret_cast<uintptr_t>(&pair.value) - reinterpret_cast<uintptr_t>(&pair.link)), pair.link.GetOffset());

    // Moved together (byte copy), the link points at the copy's value.
    alignas(Pair) unsigned char moved[sizeof(Pair)];
    std::memcpy(moved, &pair, sizeof(Pair));
    Pair* copy = reinterpret_cast<Pair*>(moved);
    EXPECT_EQ(&copy->value, copy->link.Get());
    // The copied bytes came from a link at another address, so Refresh is called before
    // GetResolved is read on the copy.
    EXPECT_EQ(&copy->value, copy->link.Refresh());
    EXPECT_EQ(&copy->value, copy->link.GetResolved());

    pair.link.Set(nullptr);
    EXPECT_EQ(0, pair.link.GetOffset());
    EXPECT_EQ(nullptr, pair.link.Get());
    EXPECT_EQ(nullptr, pair.link.GetResolved());
}

TEST(TorvaneMemory, OffsetPtrSpansAllocationsFarApart)
{
    // Two addresses more than 2 GB apart (never dereferenced): a 32-bit offset would wrap.
    OffsetPtr<char> link;
    // 3 << 30 is 3221225472, above the 32-bit signed maximum of 2147483647. The intptr_t operand
    // keeps the shift itself from overflowing int.
    char* far = reinterpret_cast<char*>(&link) + (intptr_t(3) << 30);
    link.Set(far);
    EXPECT_EQ(far, link.Get());
}

TEST(TorvaneMemory, DefaultsOfTheTypedAllocations)
{
    RecordingAllocator allocator;

    ValueConstant* values = NewRecordArray<ValueConstant>(allocator, 2, 4);
    ASSERT_NE(nullptr, values);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(0u, values[i].m_ID);
        EXPECT_EQ(0u, values[i].m_TypeID);
        // Type 6 gets no slot in a value set, as the slotless case further down shows, so an entry
        // left at its defaults adds no storage.
        EXPECT_EQ(6u, values[i].m_Type);
        EXPECT_EQ(0u, values[i].m_Index);
    }

    ValueArrayConstant* layout = NewRecord<ValueArrayConstant>(allocator, 4);
    ASSERT_NE(nullptr, layout);
    EXPECT_EQ(0u, layout->m_Count);
    EXPECT_TRUE(layout->m_ValueArray.IsNull());

    xform* nodes = NewRecordArray<xform>(allocator, 5, 16);
    ASSERT_NE(nullptr, nodes);
    EXPECT_TRUE(IsAligned(nodes, 16));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(IsIdentity(nodes[i])) << i;

    OffsetPtr<xform>* links = NewRecordArray<OffsetPtr<xform>>(allocator, 3, 4);
    ASSERT_NE(nullptr, links);
    EXPECT_TRUE(IsAligned(links, alignof(OffsetPtr<xform>)));   // raised from 4 to the link's own
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0, links[i].GetOffset());

    RigPose* pose = NewRecord<RigPose>(allocator, 4);
    ASSERT_NE(nullptr, pose);
    EXPECT_EQ(0u, pose->m_Count);
    EXPECT_TRUE(pose->m_X.IsNull());

    Clip* clip = NewRecord<Clip>(allocator, 4);
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(0u, clip->m_StreamedClip.m_CurveCount);
    EXPECT_EQ(0u, clip->m_DenseClip.m_CurveCount);
    EXPECT_TRUE(clip->m_Binding.IsNull());
}

// Several defaults are not zero: the identity transforms, the stop time of 1, the indices of -1
// and the kept Y position. Clearing the memory instead of constructing the record would fail here.
TEST(TorvaneMemory, HumanPoseAndClipConstantDefaults)
{
    RecordingAllocator allocator;
    HumanPose* pose = NewRecord<HumanPose>(allocator, 16);
    ASSERT_NE(nullptr, pose);
    EXPECT_TRUE(IsAligned(pose, 16));
    EXPECT_TRUE(IsIdentity(pose->m_RootX));
    EXPECT_EQ(0.0f, pose->m_LookAtWeight.w);
    for (const HumanGoal& goal : pose->m_GoalArray)
    {
        EXPECT_TRUE(IsIdentity(goal.m_X));
        EXPECT_EQ(0.0f, goal.m_WeightT);
    }
    EXPECT_TRUE(IsIdentity(pose->m_RightHandPose.m_GrabX));
    EXPECT_EQ(0.0f, pose->m_RightHandPose.m_DoFArray[19]);
    EXPECT_EQ(0.0f, pose->m_DoFArray[51]);

    ClipMuscleConstant* constant = NewRecord<ClipMuscleConstant>(allocator, 16);
    ASSERT_NE(nullptr, constant);
    EXPECT_TRUE(IsAligned(constant, 16));
    EXPECT_TRUE(IsIdentity(constant->m_DeltaPose.m_RootX));
    EXPECT_TRUE(IsIdentity(constant->m_MotionStopX));
    EXPECT_TRUE(constant->m_Clip.IsNull());
    EXPECT_EQ(0.0f, constant->m_StartTime);
    EXPECT_EQ(1.0f, constant->m_StopTime);
    for (int32_t index : constant->m_IndexArray)
        EXPECT_EQ(-1, index);
    EXPECT_EQ(0u, constant->m_ValueArrayDeltaCount);
    EXPECT_TRUE(constant->m_KeepOriginalPositionY);
    EXPECT_FALSE(constant->m_KeepOriginalPositionXZ);
    EXPECT_FALSE(constant->m_HeightFromFeet);
    EXPECT_FALSE(constant->m_Mirror);
}

// Counts follow the type of each entry. In the mixed case the three entries of type 0 give three
// vectors and the two of type 1 give two floats, while types 3 and 4 give one slot each in the
// integer and boolean arrays.
TEST(TorvaneMemory, ValueSetHasOneZeroSlotPerLayoutEntryOfEachType)
{
    RecordingAllocator allocator;
    struct Case
    {
        const char* name;
        std::vector<uint32_t> types;
        uint32_t bools, ints, floats, vectors;
    };
    const Case cases[] = {
        {"empty", {}, 0, 0, 0, 0},
        {"each type", {0, 1, 3, 4, 1, 0, 0}, 1, 1, 2, 3},
        {"only types without slots", {2, 5, 6, 7, 99}, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<ValueConstant> entries;
        // All entries share one identifier and index 0, so slots must be counted per entry, not
        // per distinct identifier or index.
        for (uint32_t type : c.types)
            entries.push_back({1, 2, type, 0});
        ValueArrayConstant layout;
        layout.m_Count = static_cast<uint32_t>(entries.size());
        // Set only after the last push_back, since a growing vector would move the entries and
        // leave the link pointing at freed memory.
        layout.m_ValueArray.Set(entries.empty() ? nullptr : entries.data());
        ValueSet* set = CreateValueSet(&layout, allocator);
        ASSERT_NE(nullptr, set);
        EXPECT_EQ(c.bools, set->m_BoolCount);
        EXPECT_EQ(c.ints, set->m_IntCount);
        EXPECT_EQ(c.floats, set->m_FloatCount);
        EXPECT_EQ(c.vectors, set->m_VectorCount);
        EXPECT_EQ(c.vectors == 0, set->m_VectorValues.IsNull());
        if (c.vectors != 0)
        {
            EXPECT_TRUE(IsAligned(set->m_VectorValues.Get(), 16));
            // Looking at the last component of the last slot shows that the zeroing reaches the
            // end of the array.
            EXPECT_EQ(0.0f, set->m_VectorValues[c.vectors - 1].w);
        }
        for (uint32_t i = 0; i < c.floats; ++i)
            EXPECT_EQ(0.0f, set->m_FloatValues[i]);
        const size_t before = allocator.blocks.size();
        DestroyValueSet(set, allocator);
        // One block for the set itself and one for each array that has slots. The mixed case holds
        // five blocks, all returned; the empty case holds just the set.
        EXPECT_EQ(before - 1 - (c.bools != 0) - (c.ints != 0) - (c.floats != 0) - (c.vectors != 0), allocator.blocks.size());
    }
}

TEST(TorvaneMemory, RigPoseHasIdentityNodes)
{
    RecordingAllocator allocator;
    RigPose* pose = CreateRigPose(4, allocator);
    ASSERT_NE(nullptr, pose);
    EXPECT_EQ(4u, pose->m_Count);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(IsIdentity(pose->m_X[i]));
    DestroyRigPose(pose, allocator);
    // Both the pose and its separately linked node array must have been returned.
    EXPECT_TRUE(allocator.blocks.empty());
}
