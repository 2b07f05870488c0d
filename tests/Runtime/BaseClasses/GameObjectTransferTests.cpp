/*
 * Checks what game objects, components and the tag manager write to a byte stream, read back from
 * it, hand to a reference remapper and describe as type trees. The game object and component tests
 * build a live Sample, pass it through the WriteObject, ReadObject and Remap helpers, and compare
 * the bytes with streams put together by hand, so field order and widths are pinned as well as
 * values. Tags and layers are global state, so the fixture registers the defaults again around
 * each test. A game object read from a sample's stream refers to components the sample still owns,
 * so its list is emptied before it is deleted.
 */
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/TagManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Runtime/BaseClasses/GameObjectTestSupport.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using TransferTest::Bytes;
using TransferTest::SameBytes;
using TransferTest::StreamBuilder;

namespace
{
    // Starts each test from the default tags and layers. The tag manager tests change these global
    // registrations, so TearDown restores them as well, which keeps a change from reaching tests
    // of other fixtures in the same process.
    class GameObjectTransferTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeEngineClassesOnce();
            TagManager::RegisterDefaultTagsAndLayers();
        }
        void TearDown() override { TagManager::RegisterDefaultTagsAndLayers(); }
    };

    // Serializes into an engine array and converts it to the type the comparisons use. The flags
    // change the stream: kTransferCopySerializedData drops the component list, and
    // kTransferFileLocalReferences changes how a reference is encoded.
    Bytes WriteObject(Object& object, uint32_t flags = 0)
    {
        dynamic_array<uint8_t> data;
        WriteObjectToVector(object, data, flags);
        return TransferTest::ToBytes(data);
    }

    // Fills an existing object from the bytes. The flags have to match those used for writing,
    // because they decide which fields the stream holds and how references are encoded.
    void ReadObject(Object& object, const Bytes& bytes, uint32_t flags = 0)
    {
        ReadObjectFromVector(object, TransferTest::ToArray(bytes), flags);
    }

    // Records every reference a remap transfer visits and moves it by an offset.
    class ShiftingRemapper : public GenerateIDFunctor
    {
    public:
        // The return value is what a remap with write-back stores. Zero means no reference and
        // stays 0, so a null never turns into an ID; an ID of 5000 becomes 4000.
        int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
        {
            visited.emplace_back(instanceID, metaFlags);
            return instanceID == 0 ? 0 : instanceID - 1000;
        }
        // Pairs of instance ID and meta flags in visiting order. The ID is the one before the
        // shift.
        std::vector<std::pair<int32_t, uint32_t>> visited;
    };

    // With writeBack false the functor only observes and the object keeps its references; with
    // true the functor's answers replace them.
    void Remap(Object& object, GenerateIDFunctor& functor, bool writeBack, uint32_t flags = 0)
    {
        RemapTransfer transfer(flags, writeBack);
        transfer.SetGenerateIDFunctor(&functor);
        object.TransferRemapPPtr(transfer);
    }

    // A game object with a Transform and two components, named, layered, tagged and active.
    struct Sample
    {
        GameObject* gameObject;
        // Filled from the game object's own list, so the Transform is at index 0 and the two test
        // components follow at 1 and 2.
        std::vector<Component*> components;

        Sample()
        {
            gameObject = NewGameObjectWithTransform("Lantern");
            gameObject->AddComponentInternal(NewTestComponent(ClassID(Camera)));
            gameObject->AddComponentInternal(NewTestComponent(ClassID(MeshFilter)));
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                components.push_back(gameObject->GetComponentPtrAtIndex(i));
            // Nonzero values, so a field that is skipped or swapped with another shows up in the
            // byte comparison.
            gameObject->SetLayer(9);
            gameObject->SetTag(6);
            gameObject->Activate();
        }
        // Runs when the test body ends, after the body has deleted its copies, so the live
        // components stay valid as long as a copy may refer to them.
        ~Sample() { DestroyHierarchy(gameObject); }

        // The stream the game object's write must produce, references as (instance ID, 0).
        Bytes Expected(bool withComponents) const
        {
            StreamBuilder stream;
            if (withComponents)
            {
                // A 32-bit count, then three 32-bit values per entry: class ID and the two halves
                // of the reference. Three components take 4 + 3 * 12 = 40 bytes.
                stream.I32(static_cast<int32_t>(components.size()));
                for (Component* component : components)
                    stream.I32(component->GetClassID()).I32(component->GetInstanceID()).I32(0);
            }
            stream.U32(9).Str("Lantern").U16(6).U8(1);
            return stream.Get();
        }
    };

    // Compares whole streams rather than single fields. A reordered or resized field fails here
    // even if a round trip would still succeed.
    TEST_F(GameObjectTransferTest, GameObjectWritesItsFieldsInOrder)
    {
        Sample sample;
        EXPECT_TRUE(SameBytes(sample.Expected(true), WriteObject(*sample.gameObject)));
        // Copying one object's data onto another leaves the component list out.
        EXPECT_TRUE(SameBytes(sample.Expected(false), WriteObject(*sample.gameObject, kTransferCopySerializedData)));
    }

    // Follows a component reference from the stored ID to the live pointer. The order of the
    // checks matters: the entries have to be inspected before GetComponentPtrAtIndex is called, as
    // that resolves them.
    TEST_F(GameObjectTransferTest, GameObjectRoundTripLeavesReferencesUnresolvedAndTheStateToBeComputed)
    {
        Sample sample;
        const Bytes bytes = WriteObject(*sample.gameObject);

        GameObject* copy = NewGameObject("");
        ReadObject(*copy, bytes);
        EXPECT_STREQ(copy->GetName(), "Lantern");
        EXPECT_EQ(copy->GetLayer(), 9u);
        EXPECT_EQ(copy->GetTag(), 6);
        EXPECT_TRUE(copy->IsSelfActive());
        // The self-active flag came from the stream, but the read does not derive the cached state
        // from it; 255 is the value of a state still to be computed.
        EXPECT_EQ(copy->GetCachedActiveStateInternal(), 255);
        ASSERT_EQ(copy->GetComponentCount(), 3);
        // Looks at the container directly, since the pointer accessor would resolve an entry and
        // hide that the read left it unresolved.
        const GameObject::Container& entries = copy->GetComponentContainerInternal();
        for (size_t i = 0; i < sample.components.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(entries[i].first, sample.components[i]->GetClassID());
            EXPECT_FALSE(entries[i].second.IsResolved());
            EXPECT_EQ(entries[i].second.GetInstanceID(), sample.components[i]->GetInstanceID());
        }
        // First use resolves them to the live components.
        EXPECT_EQ(copy->GetComponentPtrAtIndex(1), sample.components[1]);
        // Entry 1 is resolved by now, so equal bytes show that writing does not depend on whether
        // a reference has been resolved.
        EXPECT_TRUE(SameBytes(bytes, WriteObject(*copy)));

        // A read never keeps a cached state: it is recomputed (the components still belong to
        // the sample, so the copy is never put in a list by this test).
        EXPECT_TRUE(copy->IsActive());
        // The components belong to the sample, so the copy must hold no reference to them when it
        // is deleted.
        copy->GetComponentContainerInternal().clear();
        DeleteObjectImmediate(copy);
    }

    TEST_F(GameObjectTransferTest, FileLocalReferencesGoThroughTheConverter)
    {
        Sample sample;
        // Not passed to the transfer calls: it takes effect by existing, so it has to stay in
        // scope for both the write and the read.
        TransferTest::FakeFileIdentifiers identifiers;
        const Bytes bytes = WriteObject(*sample.gameObject, kTransferFileLocalReferences);

        StreamBuilder expected;
        expected.I32(3);
        for (Component* component : sample.components)
        {
            const int32_t id = component->GetInstanceID();
            // The fake splits an ID by thousands, so 12345 is stored as 12 and 345. Both operators
            // truncate toward zero, so a negative ID still adds back up: -1234 gives -1 and -234.
            expected.I32(component->GetClassID()).I32(id / 1000).I32(id % 1000);
        }
        expected.U32(9).Str("Lantern").U16(6).U8(1);
        EXPECT_TRUE(SameBytes(expected.Get(), bytes));

        GameObject* copy = NewGameObject("");
        ReadObject(*copy, bytes, kTransferFileLocalReferences);
        ASSERT_EQ(copy->GetComponentCount(), 3);
        for (size_t i = 0; i < sample.components.size(); ++i)
            EXPECT_EQ(copy->GetComponentContainerInternal()[i].second.GetInstanceID(), sample.components[i]->GetInstanceID());
        copy->GetComponentContainerInternal().clear();
        DeleteObjectImmediate(copy);
    }

    // Layer 40 is well formed in the stream but outside 0 to 31. The read logs one message and
    // leaves the layer at 0.
    TEST_F(GameObjectTransferTest, StoredLayerOutsideTheMasksIsRefused)
    {
        StreamBuilder stream;
        stream.I32(0).U32(40).Str("Broken").U16(0).U8(0);
        GameObject* gameObject = NewGameObject("");
        LogCapture capture;
        ReadObject(*gameObject, stream.Get());
        EXPECT_EQ(capture.CountContaining("The layer needs to be in the range [0...31]"), 1u);
        EXPECT_EQ(gameObject->GetLayer(), 0u);
        // The name follows the layer in the stream, so its arrival shows that the refused value
        // was consumed and did not stop the read.
        EXPECT_STREQ(gameObject->GetName(), "Broken");
        DeleteObjectImmediate(gameObject);
    }

    TEST_F(GameObjectTransferTest, RemapVisitsEveryComponentReferenceWithItsMetaFlags)
    {
        Sample sample;
        ShiftingRemapper remapper;
        Remap(*sample.gameObject, remapper, false);
        ASSERT_EQ(remapper.visited.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(remapper.visited[i].first, sample.components[i]->GetInstanceID());
            // Masked, because the reported flags may hold further bits; only the component
            // reference bits are required.
            EXPECT_EQ(remapper.visited[i].second & kComponentReferenceMetaFlags, kComponentReferenceMetaFlags);
        }
        // An observing pass leaves the entry as it was, here still a resolved pointer.
        EXPECT_TRUE(sample.gameObject->GetComponentContainerInternal()[0].second.IsResolved());

        ShiftingRemapper skipped;
        // The copy flag hides the component list from the remap just as it does from the write,
        // and the game object reports no other reference.
        Remap(*sample.gameObject, skipped, false, kTransferCopySerializedData);
        EXPECT_TRUE(skipped.visited.empty());

        // With write-back the answers are stored as unresolved references.
        GameObject* copy = NewGameObject("");
        // Write-back runs on a copy, because shifting the sample's own list would cut it off from
        // its components.
        ReadObject(*copy, WriteObject(*sample.gameObject));
        ShiftingRemapper moving;
        Remap(*copy, moving, true);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_FALSE(copy->GetComponentContainerInternal()[i].second.IsResolved());
            EXPECT_EQ(copy->GetComponentContainerInternal()[i].second.GetInstanceID(), sample.components[i]->GetInstanceID() - 1000);
        }
        copy->GetComponentContainerInternal().clear();
        DeleteObjectImmediate(copy);
    }

    TEST_F(GameObjectTransferTest, ComponentTransfersItsGameObject)
    {
        Sample sample;
        // Index 1 is a test component, whose stream is the game object reference alone. The
        // Transform at index 0 adds fields of its own.
        Component& component = *sample.components[1];
        const Bytes bytes = WriteObject(component);
        EXPECT_TRUE(SameBytes(StreamBuilder().I32(sample.gameObject->GetInstanceID()).I32(0).Get(), bytes));
        EXPECT_TRUE(WriteObject(component, kTransferCopySerializedData).empty());

        TestComponent* copy = NewTestComponent(ClassID(Camera));
        ReadObject(*copy, bytes);
        EXPECT_EQ(copy->GetGameObjectInstanceID(), sample.gameObject->GetInstanceID());
        EXPECT_EQ(copy->GetGameObjectPtr(), sample.gameObject);

        ShiftingRemapper remapper;
        Remap(component, remapper, false);
        ASSERT_EQ(remapper.visited.size(), 1u);
        EXPECT_EQ(remapper.visited[0].first, sample.gameObject->GetInstanceID());
        EXPECT_EQ(remapper.visited[0].second & kComponentReferenceMetaFlags, kComponentReferenceMetaFlags);
        // The sample's list never contained this component, so the one-sided link is cut before
        // the copy is deleted.
        copy->SetGameObjectInternal(nullptr);
        DeleteObjectImmediate(copy);
    }

    // "name:type" of a node and, in brackets, its children.
    std::string Describe(const TypeTree& node)
    {
        // Works depth first, so an entire tree becomes one string that can be compared at once.
        // Meta flags are not part of the text, which is why the tests check them separately.
        std::string text = std::string(node.m_Name.c_str()) + ":" + node.m_Type.c_str();
        if (node.m_Children.empty())
            return text;
        text += "(";
        bool first = true;
        for (const TypeTree& child : node.m_Children)
        {
            text += (first ? "" : " ") + Describe(child);
            first = false;
        }
        return text + ")";
    }

    TEST_F(GameObjectTransferTest, TypeTreesDescribeTheSerializedLayout)
    {
        Sample sample;
        TypeTree tree;
        GenerateTypeTree(*sample.gameObject, tree, 0);
        EXPECT_EQ(Describe(tree),
                  "Base:GameObject("
                  "m_Component:vector(Array:Array(size:SInt32 data:pair(first:SInt32 second:PPtr<Component>(m_FileID:SInt32 m_PathID:SInt32)))) "
                  "m_Layer:UInt32 m_Name:string(Array:Array(size:SInt32 data:char)) m_Tag:UInt16 m_IsActive:bool)");
        const TypeTree* components = FindTypeTreeNodeByPath(tree, "m_Component");
        // Fatal on failure, since the next line dereferences the node.
        ASSERT_NE(components, nullptr);
        EXPECT_EQ(components->m_MetaFlag & kComponentReferenceMetaFlags, kComponentReferenceMetaFlags);

        TypeTree copyTree;
        GenerateTypeTree(*sample.gameObject, copyTree, kTransferCopySerializedData);
        // The flag that drops the list from the stream drops its node too, so a tree fits only
        // data written with the same flags.
        EXPECT_EQ(FindTypeTreeNodeByPath(copyTree, "m_Component"), nullptr);

        TypeTree componentTree;
        GenerateTypeTree(*sample.components[0], componentTree, 0);
        // The component part comes first; the Transform's own fields are checked with the Transform.
        EXPECT_EQ(Describe(componentTree.m_Children.front()), "m_GameObject:PPtr<GameObject>(m_FileID:SInt32 m_PathID:SInt32)");
        EXPECT_EQ(FindTypeTreeNodeByPath(componentTree, "m_GameObject")->m_MetaFlag & kComponentReferenceMetaFlags,
                  kComponentReferenceMetaFlags);
    }

    // ---- Tag manager ------------------------------------------------------------------------

    // A tag manager stream: the tag list and 32 layer names.
    Bytes TagManagerStream(const std::vector<std::string>& tags, const std::vector<std::string>& layers)
    {
        StreamBuilder stream;
        stream.I32(static_cast<int32_t>(tags.size()));
        for (const std::string& tag : tags)
            stream.Str(tag);
        // No count precedes the layers: there are kLayerCount names and position alone identifies
        // each one. A shorter list is padded with empty names.
        for (uint32_t layer = 0; layer < kLayerCount; ++layer)
            stream.Str(layer < layers.size() ? layers[layer] : "");
        return stream.Get();
    }

    // Reading is a reset and not a merge: earlier user entries disappear, the built-in ones
    // return, and the stream's entries are then added where the slot allows it.
    TEST_F(GameObjectTransferTest, TagManagerReadResetsToTheBuiltInsAndRegistersTheFile)
    {
        RegisterTag(20005, "Stale");
        RegisterLayer(20, "Stale");
        std::vector<std::string> layers(kLayerCount);
        layers[1] = "Renamed";   // built-in names win
        layers[3] = "Three";     // unnamed built-in slots stay unnamed
        layers[8] = "Ground";
        layers[9] = "Ground";    // a duplicate name still fills its empty slot
        layers[31] = "Last";

        TagManager* manager = static_cast<TagManager*>(CreateObjectOfClass(ClassID(TagManager), 0, kMemBaseObject, kCreateObjectDefault));
        LogCapture capture;
        ReadObject(*manager, TagManagerStream({ "Enemy", "" }, layers));

        // Tags from the stream are numbered from 20000 by position: Enemy at index 0 becomes
        // 20000, and index 1 belongs to 20001.
        EXPECT_EQ(StringToTag("Enemy"), 20000);
        EXPECT_EQ(TagToString(20001), "");
        EXPECT_EQ(StringToTag("Stale"), -1);
        EXPECT_EQ(StringToTag("Player"), 6);
        // Ten names are spelled out. The remaining pointers are null through aggregate
        // initialization and stand for an empty name, except slot 31, which the loop handles.
        const char* expected[kLayerCount] = { "Default", "TransparentFX", "Ignore Raycast", "", "Water", "", "", "", "Ground", "Ground" };
        for (uint32_t layer = 0; layer < kLayerCount; ++layer)
        {
            SCOPED_TRACE(layer);
            const std::string name = layer == 31 ? "Last" : (expected[layer] != nullptr ? expected[layer] : "");
            EXPECT_EQ(LayerToString(layer), name);
        }
        EXPECT_EQ(capture.CountContaining("Default GameObject BitMask: Ground already registered"), 1u);

        // Written back: the same two-entry tag list and the layers as registered.
        std::vector<std::string> written(kLayerCount);
        // Taken from the registry and not from the input, because the read ignored the names meant
        // for slots 1 and 3.
        for (uint32_t layer = 0; layer < kLayerCount; ++layer)
            written[layer] = LayerToString(layer);
        EXPECT_TRUE(SameBytes(TagManagerStream({ "Enemy", "" }, written), WriteObject(*manager)));
        DeleteObjectImmediate(manager);
    }

    TEST_F(GameObjectTransferTest, TagManagerWriteEndsTheTagListWithAnEmptyName)
    {
        TagManager* manager = static_cast<TagManager*>(CreateObjectOfClass(ClassID(TagManager), 0, kMemBaseObject, kCreateObjectDefault));
        // Captured once for all cases, as none of them registers a layer and only the tag part of
        // the stream varies.
        std::vector<std::string> builtins(kLayerCount);
        for (uint32_t layer = 0; layer < kLayerCount; ++layer)
            builtins[layer] = LayerToString(layer);

        struct Case
        {
            const char* name;
            std::vector<std::pair<uint32_t, std::string>> tags;
            std::vector<std::string> written;
        };
        // Numbers 20000 and 30000 are both inside the range, and the gap between them is not
        // filled. An empty name closes the list unless the last one is already empty, so the final
        // case stays at two entries.
        const Case cases[] = {
            { "no user tags", {}, { "" } },
            { "in tag-number order", { { 20001, "B" }, { 20000, "A" } }, { "A", "B", "" } },
            { "outside 20000-30000 left out", { { 19999, "Low" }, { 20000, "A" }, { 30000, "Top" }, { 30001, "High" } }, { "A", "Top", "" } },
            { "a trailing empty name is kept", { { 20000, "A" }, { 20001, "" } }, { "A", "" } },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // Drops the tags of the previous case; otherwise Top at 30000 would also appear in the
            // last one.
            TagManager::RegisterDefaultTagsAndLayers();
            for (const auto& tag : c.tags)
                RegisterTag(tag.first, tag.second);
            EXPECT_TRUE(SameBytes(TagManagerStream(c.written, builtins), WriteObject(*manager)));
        }
        DeleteObjectImmediate(manager);
    }

    TEST_F(GameObjectTransferTest, TagManagerTypeTree)
    {
        TagManager* manager = static_cast<TagManager*>(CreateObjectOfClass(ClassID(TagManager), 0, kMemBaseObject, kCreateObjectDefault));
        TypeTree tree;
        GenerateTypeTree(*manager, tree, 0);
        EXPECT_EQ(tree.m_Name, "Base");
        EXPECT_EQ(tree.m_Type, "TagManager");
        // One node for the tag list and one for each of the 32 layers.
        ASSERT_EQ(tree.m_Children.size(), 33u);
        const TypeTree& tags = tree.m_Children.front();
        EXPECT_EQ(Describe(tags), "tags:vector(Array:Array(size:SInt32 data:string(Array:Array(size:SInt32 data:char))))");
        EXPECT_EQ(tags.m_MetaFlag & 0x800u, 0x800u);
        struct Case
        {
            const char* path;
            uint32_t flags;
        };
        // These are the edges of both groups: built-in layers run from 0 to 7 and user layers from
        // 8 to 31. Layer 7 has the 0x10 bit although its default name is empty.
        for (const Case& c : { Case { "Builtin Layer 0", 0x10 }, Case { "Builtin Layer 7", 0x10 }, Case { "User Layer 8", 0 }, Case { "User Layer 31", 0 } })
        {
            SCOPED_TRACE(c.path);
            const TypeTree* node = FindTypeTreeNodeByPath(tree, c.path);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->m_Type, "string");
            EXPECT_EQ(node->m_MetaFlag & 0x10u, c.flags);
        }
        DeleteObjectImmediate(manager);
    }
}
