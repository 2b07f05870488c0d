// The navigation layers manager: its reset table, the type tree's layer names and the meta flags
// the edit types give, and the binary form (byte layout and round trip).
#include "Runtime/NavMesh/NavMeshLayers.h"

#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

using namespace TransferTest;

namespace
{
    // Creates the object and gives it its default table by Reset. The caller owns the result and
    // must hand it to DeleteObjectWithLabel.
    NavMeshLayers* NewLayers()
    {
        NavMeshLayers* layers = static_cast<NavMeshLayers*>(CreateObjectOfClass(ClassID(NavMeshLayers), 0, kMemBaseObject, kCreateObjectDefault));
        layers->Reset();
        return layers;
    }

    // Searches one level only. The pointer leads into the node's own list, so it lasts no longer
    // than the tree; null means that no child has the name.
    const TypeTree* Child(const TypeTree& node, const std::string& name)
    {
        for (const TypeTree& child : node.m_Children)
            if (child.m_Name.c_str() == name)
                return &child;
        return nullptr;
    }

    // The meta flags of a field, without the transfer's alignment marks.
    uint32_t FieldFlags(const TypeTree& node)
    {
        // Masked out because alignment is marked in the same word as the flags that the edit type
        // decides.
        return node.m_MetaFlag & ~uint32_t(kTransferMetaAlignBytes | kTransferMetaAnyChildAligns);
    }

    TEST(NavMeshLayersTest, ResetGivesThreeBuiltInLayersAndTwentyNineEmptyUserLayers)
    {
        InitializeEngineClassesOnce();
        NavMeshLayers* layers = NewLayers();
        struct Row
        {
            const char* name;
            float cost;
            int editType;
        };
        const Row kBuiltIn[] = {{"Default", 1.0f, 2}, {"Not Walkable", 1.0f, 0}, {"Jump", 2.0f, 2}};
        for (int i = 0; i < NavMeshLayers::kLayerCount; ++i)
        {
            SCOPED_TRACE(i);
            // Rows 3 to 31 share one expectation: 32 - 3 = 29 user layers.
            const Row expected = i < 3 ? kBuiltIn[i] : Row{"", 1.0f, 3};
            EXPECT_EQ(layers->GetLayer(i).name, expected.name);
            EXPECT_EQ(layers->GetLayer(i).cost, expected.cost);
            EXPECT_EQ(layers->GetLayer(i).editType, expected.editType);
        }
        DeleteObjectWithLabel(layers);
    }

    TEST(NavMeshLayersTest, TypeTreeNamesTheLayersAndFlagsFieldsByEditType)
    {
        InitializeEngineClassesOnce();
        NavMeshLayers* layers = NewLayers();
        // Layer 3 is given each edit type in turn: bit 0 frees the name, bit 1 the cost.
        struct Case
        {
            int editType;
            uint32_t nameFlags, costFlags;
        };
        // 16 is the flag of a field that is not freed. Edit type 1 has only bit 0 set, so the name
        // gets 0 and the cost 16; 3 has both bits set and frees both.
        const Case kCases[] = {{0, 16, 16}, {1, 0, 16}, {2, 16, 0}, {3, 0, 0}};
        for (const Case& c : kCases)
        {
            SCOPED_TRACE(c.editType);
            layers->SetLayer(3, NavMeshLayerData{"Water", 3.0f, c.editType});
            // A new tree for each case, since the flags follow from the edit type held when the
            // tree is generated.
            TypeTree tree;
            GenerateTypeTree(*layers, tree, 0);
            ASSERT_EQ(tree.m_Children.size(), 32u);
            int index = 0;
            for (const TypeTree& layer : tree.m_Children)
            {
                // User layers are numbered anew from 0: index 3 is User Layer 0 and index 31 is
                // User Layer 28.
                const std::string expectedName = index < 3 ? "Built-in Layer " + std::to_string(index) : "User Layer " + std::to_string(index - 3);
                EXPECT_EQ(layer.m_Name.c_str(), expectedName);
                EXPECT_EQ(layer.m_Type.c_str(), std::string("NavMeshLayerData"));
                ++index;
            }
            const TypeTree& user0 = *std::next(tree.m_Children.begin(), 3);
            const TypeTree* name = Child(user0, "name");
            const TypeTree* cost = Child(user0, "cost");
            const TypeTree* editType = Child(user0, "editType");
            ASSERT_TRUE(name && cost && editType);
            EXPECT_EQ(FieldFlags(*name), c.nameFlags);
            EXPECT_EQ(FieldFlags(*cost), c.costFlags);
            // The edit type's own flags do not depend on its value: 17 in each case.
            EXPECT_EQ(FieldFlags(*editType), 17u);
            EXPECT_EQ(name->m_Type.c_str(), std::string("string"));
            EXPECT_EQ(cost->m_Type.c_str(), std::string("float"));
            EXPECT_EQ(cost->m_ByteSize, 4);
            EXPECT_EQ(editType->m_Type.c_str(), std::string("int"));
            EXPECT_EQ(editType->m_ByteSize, 4);
            ASSERT_EQ(name->m_Children.size(), 1u);
            EXPECT_EQ(name->m_Children.front().m_Name.c_str(), std::string("Array"));
            EXPECT_NE(name->m_Children.front().m_MetaFlag & kTransferMetaAlignBytes, 0u) << "the characters are followed by alignment";
        }
        DeleteObjectWithLabel(layers);
    }

    TEST(NavMeshLayersTest, BinaryFormIsLengthNamePaddingCostEditTypeAndRoundTrips)
    {
        InitializeEngineClassesOnce();
        NavMeshLayers* layers = NewLayers();
        // A name of three characters forces a padding byte, and the cost and edit type differ from
        // the defaults 1.0 and 3, so a skipped field would show.
        layers->SetLayer(5, NavMeshLayerData{"Mud", 4.5f, 1});
        dynamic_array<uint8_t> written;
        WriteObjectToVector(*layers, written, 0);

        // Built by hand from the layers' values, without the transfer code under test. Mud takes 4
        // + 3 + 1 + 4 + 4 = 16 bytes, an empty user layer 4 + 4 + 4 = 12, and Not Walkable 4 + 12
        // + 4 + 4 = 24, without padding.
        Bytes expected;
        auto put = [&expected](const void* bytes, size_t size) {
            const uint8_t* p = static_cast<const uint8_t*>(bytes);
            expected.insert(expected.end(), p, p + size);
        };
        for (int i = 0; i < NavMeshLayers::kLayerCount; ++i)
        {
            const NavMeshLayerData& layer = layers->GetLayer(i);
            const int32_t length = static_cast<int32_t>(layer.name.size());
            put(&length, 4);
            put(layer.name.data(), layer.name.size());
            // Counting from the buffer's start pads the name correctly because each layer begins
            // on a multiple of four.
            while (expected.size() % 4 != 0)
                expected.push_back(0);
            put(&layer.cost, 4);
            put(&layer.editType, 4);
        }
        EXPECT_TRUE(SameBytes(expected, ToBytes(written)));

        // Reset is not called on this one, so the table it ends up with is not filled in by the
        // helper's defaults.
        NavMeshLayers* read = static_cast<NavMeshLayers*>(CreateObjectOfClass(ClassID(NavMeshLayers), 0, kMemBaseObject, kCreateObjectDefault));
        ReadObjectFromVector(*read, written, 0);
        for (int i = 0; i < NavMeshLayers::kLayerCount; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(read->GetLayer(i).name, layers->GetLayer(i).name);
            EXPECT_EQ(read->GetLayer(i).cost, layers->GetLayer(i).cost);
            EXPECT_EQ(read->GetLayer(i).editType, layers->GetLayer(i).editType);
        }
        DeleteObjectWithLabel(read);
        DeleteObjectWithLabel(layers);
    }
}
