// RemapTransfer: every reference reaches the functor with the meta flags in effect; write-back
// replaces it, also inside containers and as keys of sets and maps.
#include "tests/Runtime/Serialize/TransferTestSupport.h"

#include <gtest/gtest.h>

using namespace TransferTest;

namespace
{
    // Records each visit and answers ID + 1 (IDs stay distinct and order-preserving).
    class RecordingFunctor : public GenerateIDFunctor
    {
    public:
        // The visit is stored before the answer is given, so the list shows the IDs as they were
        // before any write-back. The initial IDs of neighbouring elements lie two apart: 40 and 42
        // become 41 and 43, so no new key collides with one still in the container.
        int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
        {
            visits.push_back({instanceID, metaFlags});
            return instanceID + 1;
        }
        std::vector<std::pair<int32_t, uint32_t>> visits;
    };

    // Covers a plain field, a vector, a set, map keys, map values and a bare integer. The starting
    // IDs all differ, so a recorded visit shows which field it came from.
    struct Holder
    {
        Reference plain{10};
        Reference flagged{20};
        std::vector<Reference> list = {Reference{30}, Reference{32}};
        std::set<Reference> set = {Reference{40}, Reference{42}};
        std::map<Reference, int> byKey = {{Reference{50}, 5}};
        std::map<std::string, Reference> byValue = {{"a", Reference{60}}};
        std::vector<std::string> noReferences = {"x"};
        // A bare integer looks like plain data to a transfer; it counts as a reference only
        // because Transfer hands it to TransferPPtr.
        int32_t rawID = 70;
        DECLARE_SERIALIZE(Holder)
    };

    // The order of these calls is the order of the visits the tests expect, so a new or moved
    // field changes the expected list.
    template<class TransferFunction>
    void Holder::Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(plain, "plain");
        transfer.Transfer(flagged, "flagged", 0x40);
        transfer.Transfer(list, "list", 0x100);
        transfer.Transfer(set, "set");
        transfer.Transfer(byKey, "byKey");
        transfer.Transfer(byValue, "byValue", 0x2);
        // Strings hold no references, so this field must add no visit.
        transfer.Transfer(noReferences, "noReferences");
        // No flags are passed here, so the visit carries just the enclosing ones: 0x1000 inside
        // Nested.
        transfer.TransferPPtr(rawID);
    }

    struct Nested
    {
        Holder holder;
        DECLARE_SERIALIZE(Nested)
    };
    template<class TransferFunction>
    void Nested::Transfer(TransferFunction& transfer) { transfer.Transfer(holder, "holder", 0x1000); }
}

TEST(RemapTransfer, VisitsEveryReferenceWithTheStackedMetaFlags)
{
    Nested nested;
    RecordingFunctor functor;
    // The second argument turns write-back off: the functor is still asked, but its answers are
    // dropped.
    RemapTransfer transfer(0, false);
    transfer.SetGenerateIDFunctor(&functor);
    transfer.Transfer(nested, "Base");
    // Flags of the outer and inner call are combined: flagged gives 0x1000 | 0x40 = 0x1040, and
    // both list elements give 0x1000 | 0x100 = 0x1100.
    const std::vector<std::pair<int32_t, uint32_t>> expected = {
        {10, 0x1000}, {20, 0x1040}, {30, 0x1100}, {32, 0x1100}, {40, 0x1000}, {42, 0x1000},
        {50, 0x1000}, {60, 0x1002}, {70, 0x1000},
    };
    EXPECT_EQ(expected, functor.visits);
    // Zero again means that each flag pushed during the traversal was also popped.
    EXPECT_EQ(0u, transfer.GetMetaFlags());

    // Without write-back nothing changes.
    EXPECT_EQ(10, nested.holder.plain.instanceID);
    EXPECT_EQ(40, nested.holder.set.begin()->instanceID);
    EXPECT_EQ(70, nested.holder.rawID);
}

TEST(RemapTransfer, WriteBackReplacesReferencesEverywhere)
{
    Holder holder;
    RecordingFunctor functor;
    RemapTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&functor);
    transfer.Transfer(holder, "Base");
    EXPECT_EQ(11, holder.plain.instanceID);
    EXPECT_EQ(21, holder.flagged.instanceID);
    EXPECT_EQ((std::vector<Reference>{Reference{31}, Reference{33}}), holder.list);
    EXPECT_EQ((std::set<Reference>{Reference{41}, Reference{43}}), holder.set);
    // The key is replaced while its mapped value 5 stays attached to it.
    EXPECT_EQ((std::map<Reference, int>{{Reference{51}, 5}}), holder.byKey);
    EXPECT_EQ(61, holder.byValue["a"].instanceID);
    EXPECT_EQ(71, holder.rawID);
}

TEST(RemapTransfer, MultimapValuesAreVisitedInStoredOrderAndReplaced)
{
    // Stored order is by key, and equal keys keep their insertion order, so the visits come as 20,
    // 10, 30.
    std::multimap<std::string, Reference> container = {{"b", Reference{10}}, {"a", Reference{20}}, {"b", Reference{30}}};
    RecordingFunctor functor;
    RemapTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&functor);
    transfer.Transfer(container, "m_Container");
    const std::vector<std::pair<int32_t, uint32_t>> visits = {{20, 0}, {10, 0}, {30, 0}};
    EXPECT_EQ(visits, functor.visits);
    const std::vector<std::pair<std::string, Reference>> expected = {{"a", Reference{21}}, {"b", Reference{11}}, {"b", Reference{31}}};
    EXPECT_EQ(expected, (std::vector<std::pair<std::string, Reference>>(container.begin(), container.end())));
}

TEST(RemapTransfer, MetaFlagStack)
{
    // The constructor's 0x20 belongs to the transfer flags, which are separate from the meta flags
    // that start at 0.
    RemapTransfer transfer(0x20, false);
    EXPECT_EQ(0x20u, transfer.GetFlags());
    EXPECT_EQ(0u, transfer.GetMetaFlags());
    transfer.PushMetaFlag(0x40);
    transfer.PushMetaFlag(0x1);
    EXPECT_EQ(0x41u, transfer.GetMetaFlags());
    // Pushing 0 changes no bits but still takes a level, so two pops are needed to remove it and
    // the 0x1.
    transfer.PushMetaFlag(0);
    EXPECT_EQ(0x41u, transfer.GetMetaFlags());
    transfer.PopMetaFlag();
    transfer.PopMetaFlag();
    EXPECT_EQ(0x40u, transfer.GetMetaFlags());
    transfer.PopMetaFlag();
    EXPECT_EQ(0u, transfer.GetMetaFlags());
}
