// The LOD group component on real game objects: claiming renderers (masks in the scene nodes,
// the two-group warning), a disabled group, removal of a group from the middle of the manager,
// the transform-change message, the scene's LOD-mask test for a camera, renderers that go away,
// and the stored form (byte for byte and through the data builder).
#include "Runtime/Camera/LODGroup.h"

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/MirelScene.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestRenderer.h"
#include "tools/databuilder/LevelDataBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace TransferTest;

namespace
{
    // Follows LOD groups from component to culling result on live game objects. A group lists
    // renderers per level; registering it takes an entry in the shared LODGroupManager and writes
    // the group index and level bits into each claimed renderer's scene node, which CullScene then
    // tests against the camera. The manager and the scene are global, so the main fixture checks
    // that both are back to their empty state before and after each test. Further tests cover the
    // byte stream of a group and a round trip through a written file.
    LODGroup::LOD Level(float height, std::initializer_list<Renderer*> renderers)
    {
        LODGroup::LOD lod;
        lod.screenRelativeHeight = height;
        for (Renderer* renderer : renderers)
            lod.renderers.push_back(LODGroup::LODRenderer{PPtr<Renderer>(renderer)});
        return lod;
    }

    bool CollectVisible(void* context, const SceneNode& node, const AABB&)
    {
        // The context is the vector that Cull passes to CullScene, so the types at the two places
        // must match.
        static_cast<std::vector<BaseRenderer*>*>(context)->push_back(node.renderer);
        return true;
    }

    class LODGroupTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeEngineClassesOnce();
            InheritMessageHandlersOnce();
            // The manager is global, and tests compare literal indices such as 2 and 3. An entry
            // left behind by another test would shift them, hence the hard stop here.
            ASSERT_NE(GetLODGroupManager(), nullptr) << "the LODGroup class makes the manager";
            ASSERT_EQ(GetLODGroupManager()->GetEntryCount(), 1) << "only the dummy entry";
            ASSERT_EQ(GetScene().GetNodeCount(), 0);
        }
        void TearDown() override
        {
            // The queue and the pending removals have to be worked off before the node count is
            // checked, as destroying the objects alone need not empty the scene at once.
            for (GameObject* gameObject : m_Objects)
                DestroyGameObjectHierarchy(*gameObject);
            Renderer::UpdateAllQueued();
            GetScene().ApplyPendingRemovals();
            EXPECT_EQ(GetScene().GetNodeCount(), 0);
            EXPECT_EQ(GetLODGroupManager()->GetEntryCount(), 1);
        }
        TestRenderer& MakeRenderer(const std::string& name, const Vector3f& position = Vector3f(0, 0, 0))
        {
            TestRenderer& renderer = MakeTestRenderer(name, position);
            m_Objects.push_back(&renderer.GetGameObject());
            // Runs the queued update now, so the caller can rely on the renderer's scene node
            // straight away.
            Renderer::UpdateAllQueued();
            return renderer;
        }
        // A group on a new active game object with the given levels, registered.
        LODGroup& MakeGroup(const std::string& name, const std::vector<LODGroup::LOD>& lods, bool enabled = true)
        {
            GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
            m_Objects.push_back(&gameObject);
            std::string error;
            LODGroup* group = static_cast<LODGroup*>(AddComponentChecked(gameObject, ClassID(LODGroup), nullptr, &error));
            EXPECT_NE(group, nullptr) << error;
            group->SetLODs(lods);
            group->SetEnabled(enabled);
            // Comes last because registration uses the levels and the enabled state set above.
            // Later setter calls do not by themselves reach the manager's entry.
            group->AfterLoad(kAfterLoadFromCode);
            return *group;
        }
        // The object must have been made by this fixture: erasing a find result that is the end of
        // the list is undefined. Taking it off the list first keeps TearDown from destroying it a
        // second time.
        void Destroy(GameObject& gameObject)
        {
            m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), &gameObject));
            DestroyGameObjectHierarchy(gameObject);
        }
        // Looks the node up through the handle on each call. Don't hold the reference across
        // registrations or removals, which may change where nodes live.
        static const SceneNode& NodeOf(const Renderer& renderer) { return GetScene().GetNode(renderer.GetSceneHandle()); }
        // The renderers a perspective camera (90 degrees) at this position sees.
        static std::vector<BaseRenderer*> Cull(const Vector3f& position)
        {
            CullingParameters parameters;
            // All layers pass, so only the LOD test tells the renderers apart.
            parameters.cullingMask = ~0u;
            parameters.lodFieldOfView = 90.0f;
            parameters.lodPosition = position;
            std::vector<BaseRenderer*> seen;
            GetScene().CullScene(parameters, &CollectVisible, &seen);
            return seen;
        }

        // Objects that TearDown destroys, pointing at live game objects only.
        std::vector<GameObject*> m_Objects;
    };

    TEST_F(LODGroupTest, ANewGroupHasThreeDefaultLevels)
    {
        LODGroup& group = MakeGroup("group", {});
        group.Reset();
        // Reset alone leaves no levels; the three defaults arrive with PostReset.
        EXPECT_TRUE(group.GetLODs().empty());
        EXPECT_EQ(group.GetSize(), 1.0f);
        group.PostReset();
        ASSERT_EQ(group.GetLODs().size(), 3u);
        EXPECT_EQ(group.GetLODs()[0].screenRelativeHeight, 0.6f);
        EXPECT_EQ(group.GetLODs()[1].screenRelativeHeight, 0.3f);
        EXPECT_EQ(group.GetLODs()[2].screenRelativeHeight, 0.1f);

        std::vector<LODGroup::LOD> many(11, Level(0.5f, {}));
        group.SetLODs(many);
        // Eleven levels are cut to eight, which is as many as the one-byte level masks can hold.
        group.CheckConsistency();
        EXPECT_EQ(group.GetLODs().size(), 8u);
    }

    TEST_F(LODGroupTest, ClaimedRenderersCarryTheGroupIndexAndTheirLevelBits)
    {
        TestRenderer& both = MakeRenderer("both");
        TestRenderer& middle = MakeRenderer("middle");
        // The same renderer may stand in several levels. Being in levels 0 and 2 gives it 0b001 |
        // 0b100 = 0b101, and the level between belongs to the other renderer.
        LODGroup& group = MakeGroup("group", {Level(0.6f, {&both}), Level(0.3f, {&middle}), Level(0.1f, {&both})});
        ASSERT_GT(group.GetLODGroupIndex(), 0);
        EXPECT_EQ(both.GetLODGroup(), &group);
        EXPECT_EQ(NodeOf(both).lodMask, 0b101);
        EXPECT_EQ(NodeOf(both).lodGroupIndex, group.GetLODGroupIndex());
        EXPECT_EQ(NodeOf(middle).lodMask, 0b010);
        EXPECT_EQ(group.GetLODMask(both), 0b101u);
        // Three references but two distinct renderers: a repeated one is cached once.
        EXPECT_EQ(group.GetCachedRenderers().size(), 2u);

        // The renderer's own refresh gives the same fields.
        both.SetQueuedForUpdate(true);
        Renderer::UpdateAllQueued();
        EXPECT_EQ(NodeOf(both).lodMask, 0b101);

        // Distances 1.667, 3.333 and 10 at world size 1; the camera metric is 2 x distance.
        struct Case
        {
            float distance;
            std::vector<BaseRenderer*> seen;
        };
        // The metrics are 1, 2, 6 and 12. The renderer with two bits is seen near and far but
        // gives way to the other one in between, and at 12 the group is beyond its last distance
        // of 10.
        const Case cases[] = {
            {0.5f, {&both}},
            {1.0f, {&middle}},
            {3.0f, {&both}},
            {6.0f, {}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.distance);
            EXPECT_EQ(Cull(Vector3f(0, 0, c.distance)), c.seen);
        }

        group.Deactivate(kNormalDeactivate);
        // Minus one means not registered, unlike 0, which is the index of a registered but
        // disabled group.
        EXPECT_EQ(group.GetLODGroupIndex(), -1);
        EXPECT_EQ(both.GetLODGroup(), nullptr);
        EXPECT_EQ(NodeOf(both).lodMask, 0);
        EXPECT_EQ(NodeOf(both).lodGroupIndex, 0);
        // At this distance the group would cull both. A node mask of 0 takes the renderer out of
        // the LOD test, so both are visible again.
        EXPECT_EQ(Cull(Vector3f(0, 0, 6.0f)).size(), 2u) << "released renderers are not LOD-controlled";
    }

    TEST_F(LODGroupTest, ASecondGroupLeavesTheRendererWithTheFirstAndWarns)
    {
        TestRenderer& shared = MakeRenderer("Shared");
        LODGroup& first = MakeGroup("First", {Level(0.5f, {&shared})});
        // Capturing has to start before the second group is made, since registering it is what
        // logs the warning.
        LogCapture log;
        LODGroup& second = MakeGroup("Second", {Level(0.5f, {}), Level(0.2f, {&shared})});
        EXPECT_EQ(log.CountContaining("Renderer 'Shared' is registered with more than one LODGroup ('Second' and 'First')."), 1u);
        EXPECT_EQ(shared.GetLODGroup(), &first);
        EXPECT_EQ(NodeOf(shared).lodGroupIndex, first.GetLODGroupIndex());
        // The bit is still the first group's level 0. Had the second group taken over, level 1
        // would have given 0b10.
        EXPECT_EQ(NodeOf(shared).lodMask, 0b01);
        EXPECT_TRUE(second.GetCachedRenderers().empty());
    }

    TEST_F(LODGroupTest, ADisabledGroupCullsItsRenderersForEveryCamera)
    {
        TestRenderer& renderer = MakeRenderer("r");
        TestRenderer& free = MakeRenderer("free");
        LODGroup& group = MakeGroup("group", {Level(0.6f, {&renderer})}, false);
        // Index 0 is the dummy entry, whose mask stays 0. A renderer with a level bit that points
        // there never matches, so it is culled at any distance without the group needing an entry.
        EXPECT_EQ(group.GetLODGroupIndex(), 0);
        EXPECT_EQ(GetLODGroupManager()->GetEntryCount(), 1) << "no entry of its own";
        EXPECT_EQ(NodeOf(renderer).lodMask, 0b1) << "the renderer keeps its bit";
        EXPECT_EQ(NodeOf(renderer).lodGroupIndex, 0);
        for (float distance : {0.0f, 0.5f, 100.0f})
        {
            SCOPED_TRACE(distance);
            // The other renderer has no level bits and is therefore not subject to the test.
            EXPECT_EQ(Cull(Vector3f(0, 0, distance)), (std::vector<BaseRenderer*>{&free}));
        }
    }

    TEST_F(LODGroupTest, RemovingAGroupFromTheMiddleRewritesTheMovedGroupsNodes)
    {
        TestRenderer& a = MakeRenderer("a");
        TestRenderer& b = MakeRenderer("b");
        TestRenderer& c = MakeRenderer("c");
        LODGroup& groupA = MakeGroup("A", {Level(0.5f, {&a})});
        LODGroup& groupB = MakeGroup("B", {Level(0.5f, {&b})});
        LODGroup& groupC = MakeGroup("C", {Level(0.5f, {&c})});
        ASSERT_EQ(groupB.GetLODGroupIndex(), 2);
        ASSERT_EQ(groupC.GetLODGroupIndex(), 3);

        // Only the group's object goes; its renderer lives on an object of its own and survives,
        // released. The last group moves from index 3 into the freed index 2.
        Destroy(groupB.GetGameObject());
        EXPECT_EQ(GetLODGroupManager()->GetEntryCount(), 3);
        EXPECT_EQ(groupC.GetLODGroupIndex(), 2);
        EXPECT_EQ(GetLODGroupManager()->GetLODGroupData(2).group, &groupC);
        // If the moved group did not rewrite its nodes, this one would still hold index 3, which
        // is now past the end of the manager's entries.
        EXPECT_EQ(NodeOf(c).lodGroupIndex, 2);
        EXPECT_EQ(NodeOf(a).lodGroupIndex, groupA.GetLODGroupIndex());
        EXPECT_EQ(b.GetLODGroup(), nullptr);
        EXPECT_EQ(NodeOf(b).lodMask, 0);
        // The moved group still selects its renderer with its own data.
        EXPECT_EQ(Cull(Vector3f(0, 0, 0.5f)).size(), 3u);
        // Height 0.5 at size 1 gives distance 2. Distance 0.5 counts as 1 and shows all three;
        // distance 5 counts as 10 and leaves only the released renderer.
        EXPECT_EQ(Cull(Vector3f(0, 0, 5.0f)), (std::vector<BaseRenderer*>{&b}));
    }

    TEST_F(LODGroupTest, TransformChangesMoveThePointAndTheScaleFlagTheDistances)
    {
        LODGroup& group = MakeGroup("group", {Level(0.5f, {}), Level(0.25f, {})});
        group.SetLocalReferencePoint(Vector3f(1, 0, 0));
        group.SetSize(2.0f);
        // Running this again passes the new point and size on to the manager: 2 / 0.5 gives the
        // first distance of 4.
        group.AfterLoad(kAfterLoadFromCode);
        const int index = group.GetLODGroupIndex();
        const LODGroupManager& manager = *GetLODGroupManager();
        EXPECT_EQ(manager.GetLODGroupData(index).worldReferencePoint, Vector3f(1, 0, 0));
        EXPECT_FLOAT_EQ(manager.GetLODGroupData(index).distances[0], 4.0f);

        Transform& transform = *group.GetGameObject().QueryComponent<Transform>();
        transform.SetPosition(Vector3f(0, 5, 0));
        EXPECT_EQ(manager.GetLODGroupData(index).worldReferencePoint, Vector3f(1, 5, 0)) << "a move rewrites the point";
        EXPECT_FLOAT_EQ(manager.GetLODGroupData(index).distances[0], 4.0f);

        // The largest absolute component of the lossy scale times the size.
        transform.SetLocalScale(Vector3f(1, -3, 2));
        EXPECT_EQ(manager.GetLODGroupData(index).worldReferencePoint, Vector3f(1, 5, 0));
        // The largest absolute scale is 3, from the negative y component, so the world size is 2 x
        // 3 = 6 and the distances are 6 / 0.5 = 12 and 6 / 0.25 = 24. The point stays put because
        // its only offset is along x, where the scale is 1.
        EXPECT_FLOAT_EQ(manager.GetLODGroupData(index).distances[0], 12.0f);
        EXPECT_FLOAT_EQ(manager.GetLODGroupData(index).distances[1], 24.0f);

        // The message with and without the scale bit.
        group.SetSize(1.0f);
        MessageData data;
        data.SetInt(Transform::kPositionChanged);
        group.GetGameObject().SendMessageToComponents(kOnTransformChanged, data);
        // Still the old value: a position change alone does not recompute distances.
        EXPECT_FLOAT_EQ(manager.GetLODGroupData(index).distances[0], 12.0f);
        data.SetInt(Transform::kScaleChanged);
        group.GetGameObject().SendMessageToComponents(kOnTransformChanged, data);
        // The scale bit brings in the new size: 1 x 3 / 0.5 = 6.
        EXPECT_FLOAT_EQ(manager.GetLODGroupData(index).distances[0], 6.0f);
    }

    TEST_F(LODGroupTest, ARendererThatGoesAwayLeavesTheGroup)
    {
        TestRenderer& kept = MakeRenderer("kept");
        TestRenderer& gone = MakeRenderer("gone");
        LODGroup& group = MakeGroup("group", {Level(0.5f, {&gone, &kept})});
        ASSERT_EQ(group.GetCachedRenderers().size(), 2u);
        // The destroyed renderer is listed first, so the remaining one has to be found at index 0
        // afterwards.
        Destroy(gone.GetGameObject());
        ASSERT_EQ(group.GetCachedRenderers().size(), 1u);
        EXPECT_EQ(group.GetCachedRenderers()[0], &kept);
        // Unregistering now touches only live renderers.
        group.Deactivate(kNormalDeactivate);
        EXPECT_EQ(kept.GetLODGroup(), nullptr);
    }

    TEST(LODGroupStreamTest, StreamHoldsTheFieldsInTheirOrder)
    {
        InitializeEngineClassesOnce();
        // Made without a game object and never registered, so it needs neither the scene nor a
        // manager entry, and has to be deleted by hand at the end.
        LODGroup* group = static_cast<LODGroup*>(CreateObjectOfClass(ClassID(LODGroup), 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(group, nullptr);
        group->SetLocalReferencePoint(Vector3f(1, 2, 3));
        group->SetSize(4.0f);
        group->SetScreenRelativeTransitionHeight(0.125f);
        LODGroup::LOD lod;
        lod.screenRelativeHeight = 0.5f;
        LODGroup::LODRenderer entry;
        // A bare ID is enough, as only the stored reference matters. The test reads back the
        // number of references and does not resolve this one.
        entry.renderer.SetInstanceID(40);
        lod.renderers.push_back(entry);
        group->SetLODs({lod, Level(0.25f, {})});
        group->SetEnabled(false);
        dynamic_array<uint8_t> written;
        WriteObjectToVector(*group, written, 0);
        // Game object (none), point, size, transition height, two levels (the first with one
        // renderer reference), enabled, with no padding after it.
        StreamBuilder expected;
        // The reference to ID 40 takes two values, 40 and 0. A level without renderers still
        // writes its count of 0. The enabled flag is a single byte at the end, so a field added or
        // moved in the transfer code shows up here.
        expected.I32(0).I32(0).F32(1).F32(2).F32(3).F32(4).F32(0.125f).I32(2).F32(0.5f).I32(1).I32(40).I32(0).F32(0.25f).I32(0).U8(0);
        EXPECT_TRUE(SameBytes(expected.Get(), ToBytes(written)));

        LODGroup* read = static_cast<LODGroup*>(CreateObjectOfClass(ClassID(LODGroup), 0, kMemBaseObject, kCreateObjectDefault));
        ReadObjectFromVector(*read, written, 0);
        EXPECT_EQ(read->GetSize(), 4.0f);
        ASSERT_EQ(read->GetLODs().size(), 2u);
        EXPECT_EQ(read->GetLODs()[0].renderers.size(), 1u);
        EXPECT_FALSE(read->GetEnabled());
        DeleteObjectWithLabel(read);
        DeleteObjectWithLabel(group);
    }

    // The second base supplies the folder and the persistent manager used below; that manager is
    // not the LOD group manager.
    class LODGroupFileTest : public ::testing::Test, public PersistentManagerFixture
    {
    };

    TEST_F(LODGroupFileTest, AGroupWrittenByTheDataBuilderReadsBackAndClaimsItsRenderers)
    {
        DataBuilder::ObjectStore store;
        GameObject& gameObject = store.MakeGameObject("Tree");
        Renderer* detailed = CastToRenderer(store.AddComponent(gameObject, ClassID(MeshRenderer)));
        GameObject& coarseObject = store.MakeGameObject("Billboard");
        Renderer* coarse = CastToRenderer(store.AddComponent(coarseObject, ClassID(MeshRenderer)));
        LODGroup* group = static_cast<LODGroup*>(store.AddComponent(gameObject, ClassID(LODGroup)));
        ASSERT_NE(group, nullptr);
        group->SetLocalReferencePoint(Vector3f(0, 1, 0));
        group->SetSize(3.0f);
        group->SetScreenRelativeTransitionHeight(0.05f);
        // The first renderer shares the group's object and the second sits on another one, so the
        // references have to survive both within and across the two hierarchies written to the
        // file.
        group->SetLODs({Level(0.5f, {detailed}), Level(0.2f, {coarse}), Level(0.05f, {detailed, coarse})});

        DataBuilder::FileSet files;
        files.AddHierarchy("level", gameObject);
        files.AddHierarchy("level", coarseObject);
        const std::string path = folder.Path("level");
        ASSERT_TRUE(files.Write("level", path));

        // The path and the ID inside the file lead to an instance ID, which then yields the object
        // read from the file.
        Object* object = InstanceIDToObject(manager->GetInstanceIDFromPathAndFileID(path, files.GetPathID("level", group)));
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(object->GetClassID(), ClassID(LODGroup));
        LODGroup* loaded = static_cast<LODGroup*>(object);
        // Makes sure that the checks below look at the copy read back and not at the source object
        // still in memory.
        ASSERT_NE(loaded, group);
        EXPECT_EQ(loaded->GetLocalReferencePoint(), Vector3f(0, 1, 0));
        EXPECT_EQ(loaded->GetSize(), 3.0f);
        EXPECT_EQ(loaded->GetScreenRelativeTransitionHeight(), 0.05f);
        EXPECT_TRUE(loaded->GetEnabled());
        ASSERT_EQ(loaded->GetLODs().size(), 3u);
        EXPECT_EQ(loaded->GetLODs()[1].screenRelativeHeight, 0.2f);
        ASSERT_EQ(loaded->GetLODs()[2].renderers.size(), 2u);
        Renderer* loadedDetailed = loaded->GetLODs()[0].renderers[0].renderer;
        ASSERT_NE(loadedDetailed, nullptr);
        EXPECT_STREQ(loadedDetailed->GetName(), "Tree");
        // The mask comes from the group's own level list, so it is available before registration.
        EXPECT_EQ(loaded->GetLODMask(*loadedDetailed), 0b101u);
        // A game object read from a file is persistent, never active: the group waits unregistered.
        EXPECT_EQ(loaded->GetLODGroupIndex(), -1);
        // Registered, it claims both read-back renderers.
        loaded->Register();
        EXPECT_GT(loaded->GetLODGroupIndex(), 0);
        EXPECT_EQ(loadedDetailed->GetLODGroup(), loaded);
        // Four references in three levels come down to two distinct renderers.
        EXPECT_EQ(loaded->GetCachedRenderers().size(), 2u);
        loaded->Unregister();
        EXPECT_EQ(loadedDetailed->GetLODGroup(), nullptr);

        Renderer* loadedCoarse = loaded->GetLODs()[1].renderers[0].renderer;
        ASSERT_NE(loadedCoarse, nullptr);
        // Fetched before the group's object is destroyed, because the group is the only way this
        // test reaches the second object.
        GameObject* coarseLoaded = loadedCoarse->GetGameObjectPtr();
        DestroyObjectWithChecks(loaded->GetGameObjectPtr());
        DestroyObjectWithChecks(coarseLoaded);
        // Unregistering gave the entry back, leaving just the dummy for the tests that follow.
        EXPECT_EQ(GetLODGroupManager()->GetEntryCount(), 1);
    }
} // namespace
