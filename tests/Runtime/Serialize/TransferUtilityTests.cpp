// The transfer utility over real objects: byte-array round trips, CopySerializedData, type
// trees of objects and reference collection.
#include "Runtime/Serialize/TransferUtility.h"

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Runtime/BaseClasses/UnbuiltTestClass.h"

#include <gtest/gtest.h>

using namespace TransferTest;

namespace
{
    // An asset with a field of every kind and references: m_Strong and m_List are followed by
    // the reference collector (meta flag 0x40), m_Weak is not.
    class TestAsset : public NamedObject
    {
    public:
        // The class ID is a constructor argument, so one C++ class can appear as several engine
        // classes: a clip by default, Material for the refused copy, MonoBehaviour for script
        // components and the unbuilt test class for the type tree.
        TestAsset(MemLabelId label, ObjectCreationMode mode, int classID = ClassID(AnimationClip))
            : NamedObject(label, mode), m_ClassID(classID) {}

        int GetClassID() const override { return m_ClassID; }
        // Records the call instead of acting on it, so a test can read from the list how many
        // times and in which mode it came.
        void AfterLoad(AfterLoadMode mode) override { afterLoadModes.push_back(mode); }
        bool IsScriptComponent() const override { return m_ClassID == ClassID(MonoBehaviour); }

        DECLARE_OBJECT_SERIALIZE()

        int m_Number = 0;
        bool m_Enabled = false;
        std::vector<std::string> m_Words;
        std::map<std::string, float> m_Weights;
        Vector3f m_Position = Vector3f(0, 0, 0);
        PPtr<Object> m_Strong;
        PPtr<Object> m_Weak;
        std::vector<PPtr<Object>> m_List;
        // The switch itself is not transferred. Writer and reader must have it set alike, or one
        // side handles four bytes that the other does not expect.
        bool m_HasExtraField = false;   // script components: which fields the "script" declares
        float m_Extra = 0;

        std::vector<AfterLoadMode> afterLoadModes;

    private:
        int m_ClassID;
    };

    // One function serves writing, reading, type trees and reference collection, so the order of
    // these calls is the order of the stream. Adding or moving a field changes the bytes that
    // WriteAndReadBackReproducesEveryField spells out and the tail sizes that the flag and
    // truncation tests count on.
    template<class TransferFunction>
    void TestAsset::Transfer(TransferFunction& transfer)
    {
        NamedObject::Transfer(transfer);
        transfer.Transfer(m_Number, "m_Number");
        transfer.Transfer(m_Enabled, "m_Enabled");
        // m_Enabled takes one byte. The three bytes of padding after it let the count of m_Words
        // start at a multiple of 4.
        transfer.Align();
        transfer.Transfer(m_Words, "m_Words");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_Strong, "m_Strong", kTransferMetaFollowReference);
        transfer.Transfer(m_Weak, "m_Weak");
        transfer.Transfer(m_List, "m_List", kTransferMetaFollowReference);
        // Comes last, so turning the switch on leaves the positions of the other fields as they
        // are.
        if (m_HasExtraField)
            transfer.Transfer(m_Extra, "m_Extra");
    }

    IMPLEMENT_OBJECT_SERIALIZE(TestAsset)

    class TransferUtility : public ::testing::Test
    {
    protected:
        // Runs before each test of the fixture, so both calls must bear being repeated in one
        // process. TypeTreeOfAnObject needs the registration of the unbuilt class for its type
        // name and its instance size.
        void SetUp() override { InitializeEngineClassesOnce(); RegisterUnbuiltTestClass(); }
        // Deletes whatever NewAsset handed out. A test must not delete such an asset itself, or it
        // would be deleted twice.
        void TearDown() override
        {
            for (TestAsset* asset : m_Assets)
                DeleteObjectWithLabel(asset);
        }

        // The fixture owns the result: it stays alive until TearDown, so tests can link assets in
        // cycles without caring about the order of deletion.
        TestAsset* NewAsset(int classID = ClassID(AnimationClip))
        {
            // The memory comes from the same label that the constructor is given; change the two
            // together.
            void* memory = MIREL_MALLOC(kMemBaseObject, sizeof(TestAsset));
            TestAsset* asset = new (memory) TestAsset(kMemBaseObject, kCreateObjectDefault, classID);
            // References hold instance IDs, so the asset needs its own before a PPtr to it is made
            // or its ID is looked for in a collected set.
            Object::AssignNewInstanceID(asset);
            m_Assets.push_back(asset);
            return asset;
        }

        // Values picked for their edge cases: a negative number, an empty string between two
        // others, strings that need padding, a reference to the asset itself and a null one. Each
        // call creates two assets, because m_Strong gets a new one as its target.
        TestAsset* FilledAsset()
        {
            TestAsset* asset = NewAsset();
            // The text has 51 characters; with the 4-byte length that makes 55 bytes, so one byte
            // of padding follows.
            asset->SetName("Clip of a name longer than a block? no, but odd: 27");
            asset->m_Number = -77;
            asset->m_Enabled = true;
            asset->m_Words = {"alpha", "", "gamma"};
            asset->m_Weights = {{"x", 0.5f}, {"y", 2.0f}};
            asset->m_Position = Vector3f(1, 2, 3);
            asset->m_Strong = PPtr<Object>(NewAsset());
            // An ID set by number, not taken from an asset of this fixture. Writing and reading
            // must carry it through as it is.
            asset->m_Weak.SetInstanceID(-4242);
            asset->m_List = {PPtr<Object>(asset), PPtr<Object>()};
            return asset;
        }

        std::vector<TestAsset*> m_Assets;
    };

    // Leaves out m_Extra and the class ID, so tests that depend on those have to compare them on
    // their own.
    void ExpectSameFields(const TestAsset& a, const TestAsset& b)
    {
        EXPECT_STREQ(a.GetName(), b.GetName());
        EXPECT_EQ(a.m_Number, b.m_Number);
        EXPECT_EQ(a.m_Enabled, b.m_Enabled);
        EXPECT_EQ(a.m_Words, b.m_Words);
        EXPECT_EQ(a.m_Weights, b.m_Weights);
        EXPECT_EQ(a.m_Position, b.m_Position);
        EXPECT_EQ(a.m_Strong, b.m_Strong);
        EXPECT_EQ(a.m_Weak, b.m_Weak);
        EXPECT_EQ(a.m_List, b.m_List);
    }
}

TEST_F(TransferUtility, WriteAndReadBackReproducesEveryField)
{
    TestAsset* source = FilledAsset();
    dynamic_array<uint8_t> data;
    data.resize(5000);   // emptied first
    WriteObjectToVector(*source, data, 0);
    // No spare capacity may remain, so the room of the 5000 bytes set up above must have been
    // given back.
    EXPECT_EQ(data.size(), data.capacity());

    // The stream is the fields in order, by the stream rules.
    StreamBuilder expected;
    // Up to here the stream has 96 bytes: 56 for the name, 4 for the number, 4 for the padded
    // bool, 4 for the count and 12 + 4 + 12 for the words.
    expected.Str(source->GetName()).I32(-77).U8(1).Pad().I32(3).Str("alpha").Str("").Str("gamma");
    expected.I32(2).Str("x").F32(0.5f).Str("y").F32(2.0f).F32(1).F32(2).F32(3);
    // A reference takes 8 bytes. Without kTransferFileLocalReferences these are the instance ID
    // and a zero.
    expected.I32(source->m_Strong.GetInstanceID()).I32(0).I32(-4242).I32(0);
    // The null entry still takes its 8 bytes, so the list is 4 + 2 * 8 = 20 bytes and the whole
    // stream 172.
    expected.I32(2).I32(source->GetInstanceID()).I32(0).I32(0).I32(0);
    EXPECT_TRUE(SameBytes(expected.Get(), ToBytes(data)));

    TestAsset* copy = NewAsset();
    // Has to exist before the read, since the last expectation is that reading a whole stream logs
    // nothing.
    LogCapture capture;
    ReadObjectFromVector(*copy, data, 0);
    ExpectSameFields(*source, *copy);
    EXPECT_EQ(0u, capture.Count());
}

TEST_F(TransferUtility, FlagsReachTheTransfers)
{
    // Installs itself as the converter on construction and restores the previous one on
    // destruction, so it must live through both the write and the read.
    FakeFileIdentifiers identifiers;
    TestAsset* source = NewAsset();
    source->m_Weak.SetInstanceID(5006);
    dynamic_array<uint8_t> data;
    WriteObjectToVector(*source, data, kTransferFileLocalReferences);
    // m_Strong (0 -> (0, 0)), m_Weak 5006 -> (5, 6), empty list.
    const Bytes tail = StreamBuilder().I32(0).I32(0).I32(5).I32(6).I32(0).Get();
    // Guards the subtraction below: with fewer than 20 bytes, data.end() - tail.size() would point
    // before the start of the array.
    ASSERT_GE(data.size(), tail.size());
    EXPECT_TRUE(SameBytes(tail, Bytes(data.end() - tail.size(), data.end())));

    TestAsset* copy = NewAsset();
    // The same flag is needed here, so that the pair (5, 6) is turned back into 5 * 1000 + 6 =
    // 5006.
    ReadObjectFromVector(*copy, data, kTransferFileLocalReferences);
    EXPECT_EQ(5006, copy->m_Weak.GetInstanceID());
}

TEST_F(TransferUtility, ATruncatedArrayReadsZerosAfterOneMessage)
{
    TestAsset* source = FilledAsset();
    dynamic_array<uint8_t> data;
    WriteObjectToVector(*source, data, 0);
    // The last 36 bytes are the two references and the list; keep 6 of them.
    data.resize(data.size() - 30);
    // The cut leaves 142 of 172 bytes. The references start at 136, so the array ends in the
    // middle of the second half of m_Strong.
    TestAsset* copy = NewAsset();
    // Values other than the defaults, so that the zeros and the empty list checked below can come
    // only from the read.
    copy->m_Weak.SetInstanceID(8);
    copy->m_List = {PPtr<Object>(copy)};
    LogCapture capture;
    ConsoleCapture console;
    ReadObjectFromVector(*copy, data, 0);
    console.Stop();
    EXPECT_EQ(1u, capture.CountContaining("The file 'MemoryStream' is corrupted!"));
    // Several reads fail after the cut, but the total stays at one message: the later ones must be
    // silent.
    EXPECT_EQ(1u, capture.Count());
    EXPECT_EQ(source->m_Weights, copy->m_Weights);
    EXPECT_EQ(source->m_Position, copy->m_Position);
    // Zero even though the four bytes of its instance ID are still in the array: a reference that
    // is cut in half does not come through in part.
    EXPECT_EQ(0, copy->m_Strong.GetInstanceID());
    EXPECT_EQ(0, copy->m_Weak.GetInstanceID());
    EXPECT_TRUE(copy->m_List.empty());
}

namespace
{
    // Skips bytes its stream does not have: the read ends past the array.
    class SkippingAsset : public TestAsset
    {
    public:
        using TestAsset::TestAsset;
        // Replaces the whole read, so no field is transferred. Skipping 64 of 8 bytes reads
        // nothing, and the end position is the sign that something went wrong.
        void TransferRead(BinaryReadTransfer& transfer) override { transfer.GetCachedReader().Skip(64); }
    };
}

TEST_F(TransferUtility, AReadEndingPastTheArrayIsReported)
{
    // Built by hand because NewAsset creates plain TestAssets. It is not in m_Assets, so the test
    // has to delete it at the end.
    void* memory = MIREL_MALLOC(kMemBaseObject, sizeof(SkippingAsset));
    SkippingAsset* asset = new (memory) SkippingAsset(kMemBaseObject, kCreateObjectDefault);
    const dynamic_array<uint8_t> data = ToArray(Bytes(8, 0));
    LogCapture capture;
    ConsoleCapture console;
    ReadObjectFromVector(*asset, data, 0);
    console.Stop();
    EXPECT_EQ(1u, capture.CountContaining("Error while reading serialized data."));
    DeleteObjectWithLabel(asset);
}

TEST_F(TransferUtility, CopySerializedData)
{
    TestAsset* source = FilledAsset();
    TestAsset* destination = NewAsset();
    EXPECT_TRUE(CopySerializedData(*source, *destination));
    ExpectSameFields(*source, *destination);
    // Exactly one call on the destination, with the mode that tells a copy from other loads; the
    // source gets none.
    EXPECT_EQ(std::vector<AfterLoadMode>{kAfterLoadCopySerializedData}, destination->afterLoadModes);
    EXPECT_TRUE(source->afterLoadModes.empty());

    // Another class: refused, and nothing changes.
    TestAsset* material = NewAsset(ClassID(Material));
    // Differs from the source's -77, so even a copy broken off after the first fields would show.
    material->m_Number = 5;
    LogCapture capture;
    ConsoleCapture console;
    EXPECT_FALSE(CopySerializedData(*source, *material));
    console.Stop();
    EXPECT_EQ(1u, capture.CountContaining("Source and Destination Types do not match"));
    EXPECT_EQ(5, material->m_Number);
    EXPECT_TRUE(material->afterLoadModes.empty());
}

TEST_F(TransferUtility, ScriptComponentsCopyOnlyBetweenEqualLayouts)
{
    // Both objects have the same class ID, so only the extra field tells their layouts apart.
    TestAsset* script = NewAsset(ClassID(MonoBehaviour));
    script->m_Number = 12;
    script->m_HasExtraField = true;
    script->m_Extra = 4.5f;
    TestAsset* other = NewAsset(ClassID(MonoBehaviour));
    other->m_Number = 1;

    LogCapture capture;
    ConsoleCapture console;
    EXPECT_FALSE(CopySerializedData(*script, *other));
    console.Stop();
    EXPECT_EQ(1u, capture.CountContaining("Source and Destination Types do not match"));
    // Would be 12 if fields had been copied before the layouts were compared.
    EXPECT_EQ(1, other->m_Number);

    other->m_HasExtraField = true;
    EXPECT_TRUE(CopySerializedData(*script, *other));
    EXPECT_EQ(12, other->m_Number);
    EXPECT_EQ(4.5f, other->m_Extra);
    // The list is not cleared between the two attempts, so a single entry also proves that the
    // refused copy made no AfterLoad call.
    EXPECT_EQ(std::vector<AfterLoadMode>{kAfterLoadCopySerializedData}, other->afterLoadModes);
}

TEST_F(TransferUtility, TypeTreeOfAnObject)
{
    // The root's type name follows this class ID, not the C++ class, which is why
    // "UnbuiltTestClass" is expected below.
    TestAsset* asset = NewAsset(kUnbuiltTestClassID);
    TypeTree tree;
    tree.m_Children.emplace_back();     // replaced by the fresh tree
    GenerateTypeTree(*asset, tree, 0);
    EXPECT_EQ("Base", tree.m_Name);
    EXPECT_EQ("UnbuiltTestClass", tree.m_Type);
    // The strings and lists below the root have no fixed size, and one such field is enough to
    // make the total -1.
    EXPECT_EQ(-1, tree.m_ByteSize);
    EXPECT_EQ(0, tree.m_ByteOffset);

    const TypeTree* name = FindTypeTreeNodeByPath(tree, "m_Name");
    ASSERT_NE(nullptr, name);
    EXPECT_EQ("string", name->m_Type);
    // Flag 1 comes from the field itself; 0x8000 marks that a node below it aligns, here the
    // padded characters.
    EXPECT_EQ(0x8001u, name->m_MetaFlag);
    // Offsets inside the class's registered instance size: the unbuilt class is registered with
    // the size of Behaviour, so m_Name (which starts inside it) has one and
    // m_Number none.
    EXPECT_GT(name->m_ByteOffset, 0);
    EXPECT_EQ(reinterpret_cast<const char*>(name->m_DirectPointer) - reinterpret_cast<const char*>(asset), name->m_ByteOffset);
    EXPECT_EQ(-1, FindTypeTreeNodeByPath(tree, "m_Number")->m_ByteOffset);
    // The address is recorded even where the field has no offset, so the two must be checked apart
    // from each other.
    EXPECT_EQ(&asset->m_Number, FindTypeTreeNodeByPath(tree, "m_Number")->m_DirectPointer);
    const TypeTree* data = FindTypeTreeNodeByPath(tree, "m_Name.Array.data");
    ASSERT_NE(nullptr, data);
    EXPECT_EQ("char", data->m_Type);

    const TypeTree* strong = FindTypeTreeNodeByPath(tree, "m_Strong");
    ASSERT_NE(nullptr, strong);
    EXPECT_EQ("PPtr<Object>", strong->m_Type);
    // Two SInt32 values of 4 bytes, the file ID and the path ID.
    EXPECT_EQ(8, strong->m_ByteSize);
    EXPECT_EQ(kTransferMetaFollowReference, strong->m_MetaFlag);
    EXPECT_EQ("PPtr<Object>", FindTypeTreeNodeByPath(tree, "m_List.Array.data")->m_Type);
    EXPECT_EQ(nullptr, FindTypeTreeNodeByPath(tree, "m_Positio"));
    EXPECT_NE(nullptr, FindTypeTreeNodeByPath(tree, "m_Position.z"));
}

TEST_F(TransferUtility, CollectsWhatFollowedReferencesReach)
{
    // a -> b (strong), a -> c (weak: not followed), b -> a (a cycle), b -> d (in the list),
    // d -> an ID that is not stored anywhere.
    TestAsset* a = NewAsset();
    TestAsset* b = NewAsset();
    TestAsset* c = NewAsset();
    TestAsset* d = NewAsset();
    a->m_Strong = PPtr<Object>(b);
    a->m_Weak = PPtr<Object>(c);
    b->m_Strong = PPtr<Object>(a);
    b->m_List = {PPtr<Object>(), PPtr<Object>(d)};
    d->m_Strong.SetInstanceID(-99998);

    // The starting object counts as reached. The cycle back to it must neither loop nor add it
    // again, and neither null entries nor IDs without an object enter the set.
    InstanceIDSet set;
    CollectReferencedInstanceIDs(*a, set);
    EXPECT_EQ((InstanceIDSet{a->GetInstanceID(), b->GetInstanceID(), d->GetInstanceID()}), set);
}

TEST_F(TransferUtility, CollectionLoadsObjectsThatAreNotInMemory)
{
    FakePersistentManager persistentManager;
    persistentManager.stored[20000] = kUnbuiltTestClassID;   // loads as a stand-in object
    TestAsset* a = NewAsset();
    // The entry is made null and then given a bare ID, so that the list refers to something no
    // asset in memory stands for.
    a->m_List = {PPtr<Object>()};
    a->m_List[0].SetInstanceID(20000);
    InstanceIDSet set;
    CollectReferencedInstanceIDs(*a, set);
    EXPECT_EQ((InstanceIDSet{a->GetInstanceID(), 20000}), set);
    // One entry also means that the object was read a single time.
    EXPECT_EQ(std::vector<int32_t>{20000}, persistentManager.mainThreadReads);
}

TEST_F(TransferUtility, LongReferenceChainsDoNotNest)
{
    // 20000 objects, each referencing the next: visited from a work list, not by recursion.
    const int kCount = 20000;
    std::vector<TestAsset*> chain;
    for (int i = 0; i < kCount; ++i)
        chain.push_back(NewAsset());
    // Stops one short, so the last asset keeps a null m_Strong and ends the chain.
    for (int i = 0; i + 1 < kCount; ++i)
        chain[i]->m_Strong = PPtr<Object>(chain[i + 1]);
    InstanceIDSet set;
    CollectReferencedInstanceIDs(*chain[0], set);
    EXPECT_EQ(static_cast<size_t>(kCount), set.size());
    // The far end must be in the set, which shows that the walk went through the whole chain. One
    // nested call for each object could exhaust the stack at this length.
    EXPECT_EQ(1u, set.count(chain.back()->GetInstanceID()));
}
