// The per-level navigation settings: the class registration installs the runtime, the level's
// mesh reference reaches the runtime on load (or releases its crowd when it does not resolve),
// an object made from code while the world runs leaves the runtime alone, and the stored form.
#include "Runtime/NavMesh/NavMeshSettings.h"

#include "Runtime/NavMesh/CrowdProfiler.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "tests/Runtime/NavMesh/NavMeshTestSupport.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace NavMeshTest;
using namespace TransferTest;

namespace
{
    // These tests point NavMeshSettings objects at different references and check what reaches the
    // navigation manager. NewSettings makes an object, SetNavMesh or SetNavMeshInstanceID stores
    // its reference, and AfterLoad is the step that acts on the manager, whose crowd and mesh are
    // then read. The manager is shared by the whole process, so a mesh left loaded would carry
    // over into the next test. The last test leaves AfterLoad out and works on the stored bytes
    // and the type tree.
    class NavMeshSettingsTest : public NavMeshFixture
    {
    protected:
        // The object is recorded for TearDown, which deletes it, so a test must not delete it
        // itself.
        NavMeshSettings* NewSettings()
        {
            NavMeshSettings* settings =
                static_cast<NavMeshSettings*>(CreateObjectOfClass(ClassID(NavMeshSettings), 0, kMemBaseObject, kCreateObjectDefault));
            m_Settings.push_back(settings);
            return settings;
        }
        void TearDown() override
        {
            for (NavMeshSettings* settings : m_Settings)
                DeleteObjectWithLabel(settings);
            // The override hides the base version, which destroys the agents, unloads the manager
            // and deletes the meshes, so it has to be called here.
            NavMeshFixture::TearDown();
        }
        std::vector<NavMeshSettings*> m_Settings;
    };

    TEST_F(NavMeshSettingsTest, TheClassRegistrationInstallsTheRuntime)
    {
        // SetUp has already asserted that the instance is not null, so this cannot pass by
        // comparing two nulls.
        EXPECT_EQ(GetNavMeshManager(), static_cast<INavMeshManager*>(GetNavMeshManagerInstance()));
        // Holds in any test order because the fixture's TearDown loads a null mesh.
        EXPECT_EQ(Manager().GetCrowd(), nullptr) << "no crowd before a mesh";
        EXPECT_NE(Manager().GetProfiler(), nullptr);
        EXPECT_TRUE(Manager().GetProfiler()->IsLogEnabled());
        EXPECT_TRUE(Manager().GetProfiler()->IsTimerEnabled());
        EXPECT_EQ(Manager().GetProfiler()->DoGetAccumulatedTime(0), -1);
    }

    TEST_F(NavMeshSettingsTest, LoadingHandsTheReferencedMeshToTheRuntime)
    {
        // MakeMesh builds the mesh without loading it, unlike Load, so the crowd found below can
        // only come from AfterLoad.
        NavMesh& mesh = MakeMesh(Layout::WallFloor);
        NavMeshSettings* settings = NewSettings();
        settings->SetNavMesh(&mesh);
        settings->AfterLoad(kAfterLoadFromDisk);
        ASSERT_NE(Manager().GetCrowd(), nullptr);
        // Compares pointers: the manager uses the Detour mesh owned by the mesh object, so it must
        // be unloaded before that object is deleted.
        EXPECT_EQ(Manager().GetNavMesh(), mesh.GetNavMesh());
    }

    TEST_F(NavMeshSettingsTest, ANullOrUnresolvableReferenceLeavesNoCrowd)
    {
        enum Reference { kNull, kDeleted, kOtherClass, kMeshWithoutTiles };
        for (Reference reference : {kNull, kDeleted, kOtherClass, kMeshWithoutTiles})
        {
            SCOPED_TRACE(reference);
            // The previous round released the crowd, so each round loads again to have something
            // to lose.
            Load(Layout::WallFloor);
            NavMeshAgent& agent = MakeAgent(Vector3f(0.0f, 0.0f, -5.0f));
            // Without an agent that really joined, the -1 check below would prove nothing.
            ASSERT_GE(agent.GetCrowdHandle(), 0);
            NavMeshSettings* settings = NewSettings();
            // kNull has no branch below: the new settings object simply keeps its null reference.
            Object* other = nullptr;
            if (reference == kDeleted)
            {
                NavMesh* gone = NewNavMesh("Gone");
                settings->SetNavMesh(gone);
                // Deleting the target after it was set leaves a reference to an object that is
                // gone. The mesh stays out of m_Meshes, or TearDown would delete it a second time.
                DeleteObjectWithLabel(gone);
            }
            else if (reference == kOtherClass)
            {
                other = CreateObjectOfClass(ClassID(NavMeshLayers), 0, kMemBaseObject, kCreateObjectDefault);
                // The reference names an object that is no navigation mesh.
                settings->SetNavMeshInstanceID(other->GetInstanceID());
            }
            else if (reference == kMeshWithoutTiles)
            {
                NavMesh* empty = NewNavMesh("Empty");
                // This reference does resolve, but SetTileData was never called, so there is no
                // Detour mesh to build a crowd from.
                m_Meshes.push_back(empty);
                settings->SetNavMesh(empty);
            }
            settings->AfterLoad(kAfterLoadFromDisk);
            EXPECT_EQ(Manager().GetCrowd(), nullptr);
            EXPECT_EQ(agent.GetCrowdHandle(), -1) << "the agent left the released crowd";
            // Deleted only after the checks, since it must be alive while AfterLoad looks up its
            // ID.
            if (other != nullptr)
                DeleteObjectWithLabel(other);
        }
    }

    TEST_F(NavMeshSettingsTest, AnObjectMadeFromCodeWhileTheWorldRunsTouchesNothing)
    {
        NavMesh& mesh = Load(Layout::WallFloor);
        NavMeshAgent& agent = MakeAgent(Vector3f(0.0f, 0.0f, -5.0f));
        const int handle = agent.GetCrowdHandle();
        ASSERT_GE(handle, 0);
        // If the world were not running, the rest would not test the case in the test's name.
        ASSERT_TRUE(IsWorldRunning());
        NavMeshSettings* settings = NewSettings();   // null reference
        settings->AfterLoad(kAfterLoadFromCode);
        EXPECT_EQ(Manager().GetNavMesh(), mesh.GetNavMesh());
        EXPECT_EQ(agent.GetCrowdHandle(), handle);
        // The same object loaded from disk does release the crowd.
        settings->AfterLoad(kAfterLoadFromDisk);
        EXPECT_EQ(Manager().GetCrowd(), nullptr);
    }

    TEST_F(NavMeshSettingsTest, StoredFormIsOneReference)
    {
        NavMesh& mesh = MakeMesh(Layout::WallFloor);
        NavMeshSettings* settings = NewSettings();
        settings->SetNavMesh(&mesh);
        dynamic_array<uint8_t> written;
        WriteObjectToVector(*settings, written, 0);
        // Two 32-bit values, 8 bytes in all: the instance ID in the place of m_FileID, then 0 for
        // m_PathID. A mesh with ID 1234 is stored as {1234, 0}.
        const int32_t expected[2] = {mesh.GetInstanceID(), 0};
        Bytes expectedBytes(sizeof(expected));
        std::memcpy(expectedBytes.data(), expected, sizeof(expected));
        EXPECT_TRUE(SameBytes(expectedBytes, ToBytes(written)));

        // A second object starts with a null reference, so the ID it reports must have come from
        // the bytes.
        NavMeshSettings* read = NewSettings();
        ReadObjectFromVector(*read, written, 0);
        EXPECT_EQ(read->GetNavMeshInstanceID(), mesh.GetInstanceID());

        TypeTree tree;
        GenerateTypeTree(*settings, tree, 0);
        // Another stored field would fail here and also lengthen the 8 bytes above. The assertion
        // stops the test before front() is called on an empty list.
        ASSERT_EQ(tree.m_Children.size(), 1u);
        const TypeTree& field = tree.m_Children.front();
        EXPECT_EQ(field.m_Name.c_str(), std::string("m_NavMesh"));
        EXPECT_EQ(field.m_Type.c_str(), std::string("PPtr<NavMesh>"));
        ASSERT_EQ(field.m_Children.size(), 2u);
        EXPECT_EQ(field.m_Children.front().m_Name.c_str(), std::string("m_FileID"));
        EXPECT_EQ(field.m_Children.back().m_Name.c_str(), std::string("m_PathID"));
        EXPECT_EQ(field.m_Children.back().m_Type.c_str(), std::string("SInt32"));
    }
}
