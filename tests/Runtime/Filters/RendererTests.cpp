// The renderer component: the lightmap index, its stored form (byte for byte and through the
// data builder), the transform cache, the update queue and scene registration, visibility
// events, subset indices and the batch root; and the renderer base's LOD-fade set-up.
#include "Runtime/Filters/Renderer.h"

#include "Runtime/Camera/MirelScene.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "External/quelvar/State/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Keywords/ShaderKeywords.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Runtime/Shaders/ShaderAssetTestSupport.h"
#include "tests/Support/TestRenderer.h"
#include "tools/databuilder/LevelDataBuilder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace TransferTest;

namespace
{
    // Holds one mesh renderer with no game object, made anew for each test and deleted after it.
    // MeshRenderer is used because Renderer itself is abstract and cannot be created.
    class RendererTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeEngineClassesOnce();
            m_Renderer = static_cast<Renderer*>(CreateObjectOfClass(ClassID(MeshRenderer), 0, kMemBaseObject, kCreateObjectDefault));
            ASSERT_NE(m_Renderer, nullptr);
        }
        void TearDown() override { DeleteObjectWithLabel(m_Renderer); }

        Renderer* m_Renderer = nullptr;
    };

    TEST_F(RendererTest, LightmapIndexKeepsOneByteAndRefusesTheRest)
    {
        struct Case
        {
            int set;
            int stored;          // the byte
            int index;           // GetLightmapIndex
            bool lightmapped;
            bool hasIndex;
            bool refused;
        };
        // Bytes 0 to 254 read back as themselves, and 255 is the stored form of "none", read back
        // as -1. 254 keeps its index yet does not count as lightmapped. -1 is accepted quietly,
        // while 256 and -2 also end as 255 but log the error.
        const Case cases[] = {
            { 0, 0, 0, true, true, false },
            { 253, 253, 253, true, true, false },
            { 254, 254, 254, false, true, false },
            { 255, 255, -1, false, false, false },
            { -1, 255, -1, false, false, false },
            { 256, 255, -1, false, false, true },
            { -2, 255, -1, false, false, true },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.set);
            // Each row starts from a real index. Without this, 256 would follow the byte 255 left
            // by the -1 row, and a setter that ignored the value would still pass.
            m_Renderer->SetLightmapIndex(7);
            // Made after the reset to 7 and anew for each row, so the count covers just the one
            // call under test.
            LogCapture log;
            m_Renderer->SetLightmapIndex(c.set);
            EXPECT_EQ(m_Renderer->GetLightmapIndexByte(), c.stored);
            EXPECT_EQ(m_Renderer->GetLightmapIndex(), c.index);
            EXPECT_EQ(m_Renderer->IsLightmapped(), c.lightmapped);
            EXPECT_EQ(m_Renderer->HasLightmapIndex(), c.hasIndex);
            EXPECT_EQ(log.CountContaining("Lightmap index must be less than 256"), c.refused ? 1u : 0u);
        }
    }

    TEST_F(RendererTest, StreamHoldsTheRendererFieldsInTheirOrder)
    {
        EXPECT_EQ(CastToRenderer(m_Renderer), m_Renderer);
        EXPECT_EQ(m_Renderer->GetRendererType(), 1);
        m_Renderer->SetLightmapIndex(3);
        // The count is raised before the slots are filled, so that index 1 exists.
        m_Renderer->SetMaterialCount(2);
        Renderer::MaterialReference first, second;
        // The test makes no materials with these ids. The references are written as they stand,
        // each as two 32-bit words: (20, 0) and (22, 0).
        first.SetInstanceID(20);
        second.SetInstanceID(22);
        m_Renderer->SetMaterial(0, first);
        m_Renderer->SetMaterial(1, second);
        dynamic_array<uint8_t> written;
        WriteObjectToVector(*m_Renderer, written, 0);
        // Game object (none), enabled, cast and receive shadows, lightmap index, tiling
        // (1, 1, 0, 0), two materials, no subsets, no batch root, light probes off padded to 4,
        // no probe anchor.
        StreamBuilder expected;
        // The layout adds up to 72 bytes: 8 for the game object, 4 single bytes that fill one word
        // without padding, 16 of tiling, 4 + 16 for the materials, 4 for the empty subset list, 8
        // for the batch root, 1 padded to 4, and 8 for the anchor. A field added, moved or resized
        // in the renderer's transfer code breaks this comparison.
        expected.I32(0).I32(0).U8(1).U8(1).U8(1).U8(3).F32(1).F32(1).F32(0).F32(0).I32(2).I32(20).I32(0).I32(22).I32(0).I32(0)
            .I32(0).I32(0).U8(0).Pad().I32(0).I32(0);
        EXPECT_TRUE(SameBytes(expected.Get(), ToBytes(written)));

        // Reading into a second object means that index 3 and the two materials can come only from
        // the stream. The fixture does not know this object, so the test deletes it.
        Renderer* read = static_cast<Renderer*>(CreateObjectOfClass(ClassID(MeshRenderer), 0, kMemBaseObject, kCreateObjectDefault));
        ReadObjectFromVector(*read, written, 0);
        EXPECT_EQ(read->GetLightmapIndex(), 3);
        ASSERT_EQ(read->GetMaterialCount(), 2);
        EXPECT_EQ(read->GetMaterial(1).GetInstanceID(), 22);
        DeleteObjectWithLabel(read);
    }

    TEST_F(RendererTest, OnlyRenderersCastToRenderer)
    {
        Object* transform = CreateObjectOfClass(ClassID(Transform), 0, kMemBaseObject, kCreateObjectDefault);
        EXPECT_EQ(CastToRenderer(transform), nullptr);
        EXPECT_EQ(CastToRenderer(nullptr), nullptr);
        EXPECT_EQ(CreateObjectOfClass(ClassID(Renderer), 0, kMemBaseObject, kCreateObjectDefault), nullptr);   // abstract
        DeleteObjectWithLabel(transform);
    }

    // ---- On a game object ---------------------------------------------------------------

    class SceneRendererTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeEngineClassesOnce();
            // The renderer answers "OnTransformChanged" and "OnLayersChanged" through its base class.
            InheritMessageHandlersOnce();
            // The scene is shared by the tests, and they compare absolute node and dirty counts,
            // so it has to start empty.
            ASSERT_EQ(GetScene().GetNodeCount(), 0);
        }
        // Destroys what is still listed in m_Renderers, then runs the queue, then checks that no
        // node is left. A test that destroys one of its objects itself must also take it off the
        // list, or it would be destroyed twice.
        void TearDown() override
        {
            for (TestRenderer* renderer : m_Renderers)
                DestroyGameObjectHierarchy(renderer->GetGameObject());
            // The queue belongs to the class and not to one renderer, so it is emptied here before
            // the next test starts.
            Renderer::UpdateAllQueued();
            EXPECT_EQ(GetScene().GetNodeCount(), 0);
        }
        // The renderer belongs to its game object, so the returned reference is good only until
        // that object is destroyed. Each renderer gets the same m_Log, and a test that looks at
        // one renderer's entries has to clear it first.
        TestRenderer& Make(const std::string& name, const Vector3f& position = Vector3f(0, 0, 0))
        {
            TestRenderer& renderer = MakeTestRenderer(name, position, &m_Log);
            m_Renderers.push_back(&renderer);
            return renderer;
        }
        static Transform& TransformOf(Renderer& renderer) { return *renderer.GetGameObject().QueryComponent<Transform>(); }

        std::vector<std::string> m_Log;
        std::vector<TestRenderer*> m_Renderers;
    };

    // Compares each axis with a tolerance of 1e-5, since the boxes have been through matrix
    // arithmetic. The extent is half the size of the box.
    void ExpectBox(const AABB& box, const Vector3f& centre, const Vector3f& extent)
    {
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(box.GetCenter()[i], centre[i], 1e-5f) << "centre " << i;
            EXPECT_NEAR(box.GetExtent()[i], extent[i], 1e-5f) << "extent " << i;
        }
    }

    TEST_F(SceneRendererTest, TheTransformCacheFollowsScaleKinds)
    {
        TestRenderer& renderer = Make("r", Vector3f(1, 2, 3));
        // The box is off centre so that a scale moves the world centre as well as the size. It is
        // set before the first query because writing this plain field does not by itself tell the
        // cache.
        renderer.localBounds = AABB(Vector3f(1, 0, 0), Vector3f(1, 2, 3));
        Transform& transform = TransformOf(renderer);

        // No scale: the world box is the local box moved.
        ExpectBox(renderer.GetWorldBounds(), Vector3f(2, 2, 3), Vector3f(1, 2, 3));
        EXPECT_EQ(renderer.GetTransformInfo().transformType, 0);
        EXPECT_EQ(renderer.GetTransformInfo().invScale, 1.0f);
        // The counter is read after the first query has filled the cache, so a second query must
        // leave it as it is.
        const int computed = renderer.localBoundsComputations;
        renderer.GetWorldBounds();
        EXPECT_EQ(renderer.localBoundsComputations, computed) << "nothing is recomputed while clean";

        // Uniform scale 2: the full matrix draws, inverse scale 0.5, the local box unchanged.
        transform.SetLocalScale(Vector3f(2, 2, 2));
        // The centre x is position 1 + 2 * 1 = 3, and the extent (1, 2, 3) doubles to (2, 4, 6).
        ExpectBox(renderer.GetWorldBounds(), Vector3f(3, 2, 3), Vector3f(2, 4, 6));
        // Bit 0 stands for uniform scale and bit 1, tested further down, for non-uniform scale.
        // The mask leaves the other bits out of the check.
        EXPECT_EQ(renderer.GetTransformInfo().transformType & 1, 1);
        EXPECT_FLOAT_EQ(renderer.GetTransformInfo().invScale, 0.5f);
        ExpectBox(renderer.GetTransformInfo().localAABB, Vector3f(1, 0, 0), Vector3f(1, 2, 3));

        // Non-uniform scale: the world box from the full matrix, the drawing matrix without the
        // scale and the local box scaled into its space.
        transform.SetLocalScale(Vector3f(2, 1, 3));
        // The centre x is 1 + 2 * 1 = 3, and the extent is (1 * 2, 2 * 1, 3 * 3) = (2, 2, 9).
        ExpectBox(renderer.GetWorldBounds(), Vector3f(3, 2, 3), Vector3f(2, 2, 9));
        const RendererTransformCache& cache = renderer.GetTransformInfo();
        EXPECT_EQ(cache.transformType & 2, 2);
        // The scale has moved from the matrix into the box: centre 1 * 2 = 2 and extent (2, 2, 9),
        // without the position. Code that pairs this box with the fully scaled matrix would apply
        // the scale twice.
        ExpectBox(cache.localAABB, Vector3f(2, 0, 0), Vector3f(2, 2, 9));
        EXPECT_FLOAT_EQ(cache.worldMatrix.Get(0, 0), 1.0f) << "scale-free drawing matrix";
        EXPECT_FLOAT_EQ(cache.worldMatrix.Get(0, 3), 1.0f);
        // The drawing matrix applied to the scaled local box gives the world box again.
        ExpectBox(AABB(cache.worldMatrix.MultiplyPoint3(cache.localAABB.GetCenter()), cache.localAABB.GetExtent()), Vector3f(3, 2, 3), Vector3f(2, 2, 9));
    }

    TEST_F(SceneRendererTest, TheUpdateQueueRegistersAndAMoveMarksTheNodeDirty)
    {
        TestRenderer& renderer = Make("r");
        EXPECT_TRUE(renderer.IsQueuedForUpdate()) << "an active renderer is queued when it wakes";
        EXPECT_FALSE(renderer.IsInScene());
        // Queueing a renderer that is already queued must do no harm, and a single update still
        // clears the flag.
        renderer.SetQueuedForUpdate(true);
        renderer.SetQueuedForUpdate(true);
        Renderer::UpdateAllQueued();
        EXPECT_FALSE(renderer.IsQueuedForUpdate());
        // Waking only queues the renderer; the update pass is what adds its node. This is an
        // ASSERT because the scene handle used next has a node behind it only while the renderer
        // is in the scene.
        ASSERT_TRUE(renderer.IsInScene());
        MirelScene& scene = GetScene();
        EXPECT_EQ(scene.GetNode(renderer.GetSceneHandle()).renderer, &renderer);

        // The move reaches the renderer as a transform message, which is why the fixture sets up
        // the inherited handlers. A second move before the dirty list is worked off must not add
        // the node again.
        TransformOf(renderer).SetPosition(Vector3f(4, 0, 0));
        EXPECT_EQ(scene.GetDirtyBoundsCount(), 1);
        TransformOf(renderer).SetPosition(Vector3f(5, 0, 0));
        EXPECT_EQ(scene.GetDirtyBoundsCount(), 1) << "listed once";

        renderer.GetGameObject().SetLayer(7);
        // The layer is copied into the node at once, without an update pass in between.
        EXPECT_EQ(scene.GetNode(renderer.GetSceneHandle()).layer, 7);

        // Updating a renderer that should not be in the scene takes it out.
        renderer.SetVisibleFlag(false);
        // Hiding takes effect straight away, with no update pass. Showing is deferred: it only
        // queues the renderer, and the node comes back with the next UpdateAllQueued.
        EXPECT_FALSE(renderer.IsInScene());
        EXPECT_EQ(scene.GetNodeCount(), 0);
        renderer.SetVisibleFlag(true);
        EXPECT_TRUE(renderer.IsQueuedForUpdate());
        Renderer::UpdateAllQueued();
        EXPECT_TRUE(renderer.IsInScene());
    }

    // Records the events of one registration. The renderer keeps a raw pointer to it as user data,
    // so it must outlive the registration.
    struct ListenerLog
    {
        std::vector<int> events;
        static void Callback(void* userData, Object*, int event) { static_cast<ListenerLog*>(userData)->events.push_back(event); }
    };

    TEST_F(SceneRendererTest, AHiddenRendererTellsScriptsAndListenersItBecameInvisible)
    {
        TestRenderer& renderer = Make("r");
        ListenerLog listener, removed;
        renderer.AddEventCallback(&ListenerLog::Callback, &listener);
        renderer.AddEventCallback(&ListenerLog::Callback, &removed);
        // Both registrations use the same function, so removal has to match the user data as well.
        // Matching the function alone could drop the listener that should stay.
        renderer.RemoveEventCallback(&ListenerLog::Callback, &removed);
        Renderer::UpdateAllQueued();
        renderer.NotifyVisible();
        EXPECT_TRUE(renderer.IsSeenByCamera());
        renderer.SetVisibleFlag(false);
        EXPECT_FALSE(renderer.IsSeenByCamera());
        // The first event comes from NotifyVisible and the second from hiding a renderer that was
        // seen.
        EXPECT_EQ(listener.events, (std::vector<int>{kRendererEventBecameVisible, kRendererEventBecameInvisible}));
        EXPECT_TRUE(removed.events.empty());

        // Not visible when hidden: the listeners still hear of it, scripts do not.
        TestRenderer& other = Make("o");
        ListenerLog second;
        other.AddEventCallback(&ListenerLog::Callback, &second);
        Renderer::UpdateAllQueued();
        // Both renderers write to this log, so it is emptied to leave only what hiding the second
        // one adds.
        m_Log.clear();
        other.SetVisibleFlag(false);
        EXPECT_EQ(second.events, (std::vector<int>{kRendererEventBecameInvisible}));
        EXPECT_TRUE(m_Log.empty());

        // Destruction is the last event.
        DestroyGameObjectHierarchy(other.GetGameObject());
        // The destroyed renderer was the last one made, so it is the last entry. Leaving it would
        // make TearDown use a dangling pointer.
        m_Renderers.pop_back();
        // Only the last event is compared, so other events may come before it during destruction.
        EXPECT_EQ(second.events.back(), kRendererEventDestroyed);
        // TearDown destroys this renderer after the local listener is gone, and destruction sends
        // an event. Without the removal, the callback would write into a dead object.
        renderer.RemoveEventCallback(&ListenerLog::Callback, &listener);
    }

    TEST_F(SceneRendererTest, SubsetIndicesFollowTheMaterialCount)
    {
        struct Case
        {
            const char* name;
            std::vector<uint32_t> subsets;
            int count;
            std::vector<uint32_t> expected;
        };
        // An added entry takes its own position as its value: {5, 6} grown to 4 gives {5, 6, 2,
        // 3}. An empty list means that no remapping is in force, so growing must not fill it.
        const Case cases[] = {
            {"not batched stays empty", {}, 4, {}},
            {"shrinking shortens", {5, 6, 7}, 2, {5, 6}},
            {"growing adds identity entries", {5, 6}, 4, {5, 6, 2, 3}},
        };
        TestRenderer& renderer = Make("r");
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // The count is first matched to the subsets, or set to 1 when there are none. The one
            // renderer serves all the rows, and this way the only change after SetSubsetIndices is
            // the one under test.
            renderer.SetMaterialCount(static_cast<int>(c.subsets.empty() ? 1 : c.subsets.size()));
            renderer.SetSubsetIndices(c.subsets);
            renderer.SetMaterialCount(c.count);
            EXPECT_EQ(renderer.GetSubsetIndices(), c.expected);
            // With an empty list, material i draws submesh i; otherwise the list entry decides.
            for (int i = 0; i < c.count; ++i)
                EXPECT_EQ(renderer.GetSubmeshForMaterial(i), c.expected.empty() ? i : static_cast<int>(c.expected[i]));
        }
    }

    TEST_F(SceneRendererTest, AStaticallyBatchedRendererDrawsWithItsRootOrTheIdentityTransform)
    {
        // Must run before the getter below, which is expected to hand back a transform.
        CreateIdentityTransformForRenderers();
        Transform* identity = GetIdentityTransformForRenderers();
        ASSERT_NE(identity, nullptr);
        TestRenderer& renderer = Make("r", Vector3f(3, 0, 0));
        EXPECT_EQ(renderer.GetTransformForRendering(), &TransformOf(renderer));
        renderer.SetMaterialCount(1);
        // Having subset indices is what makes the renderer count as batched. Before this call it
        // draws with its own transform, and after ClearSubsetIndices it does so again.
        renderer.SetSubsetIndices({0});
        TestRenderer& rootHolder = Make("root", Vector3f(9, 0, 0));
        renderer.SetStaticBatchRoot(&TransformOf(rootHolder));
        EXPECT_EQ(renderer.GetTransformForRendering(), &TransformOf(rootHolder));
        // The box sits round the root at x = 9 and not round the renderer's own position at x = 3.
        ExpectBox(renderer.GetWorldBounds(), Vector3f(9, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        DestroyGameObjectHierarchy(rootHolder.GetGameObject());
        m_Renderers.pop_back();
        EXPECT_EQ(renderer.GetTransformForRendering(), identity) << "the root is gone";
        // Marks the cached box as stale, so that the next query works it out from the identity
        // transform. The centre becomes 0, neither the old root's 9 nor the renderer's own 3.
        renderer.TransformChanged();
        ExpectBox(renderer.GetWorldBounds(), Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        renderer.ClearSubsetIndices();
        EXPECT_EQ(renderer.GetTransformForRendering(), &TransformOf(renderer));
    }

    TEST_F(SceneRendererTest, TheLightProbePositionFallsBackToTheBoundsCentreOrTheOrigin)
    {
        TestRenderer& renderer = Make("r", Vector3f(1, 2, 3));
        TestRenderer& anchor = Make("anchor", Vector3f(7, 8, 9));
        EXPECT_EQ(renderer.GetLightProbeSamplePosition(), Vector3f(1, 2, 3));
        // The sources are tried in order: the anchor if one is set, then the centre of the box
        // passed in, then the centre of the renderer's own world box. Each has a different
        // position here, so the result shows which one was used.
        const AABB culled(Vector3f(4, 4, 4), Vector3f(1, 1, 1));
        EXPECT_EQ(renderer.GetLightProbeSamplePosition(&culled), Vector3f(4, 4, 4));
        renderer.SetLightProbeAnchor(&TransformOf(anchor));
        EXPECT_EQ(renderer.GetLightProbeSamplePosition(&culled), Vector3f(7, 8, 9));
        renderer.SetLightProbeAnchor(nullptr);
        // An infinite extent leaves no usable centre. The answer is then the world origin and not
        // the renderer's position (1, 2, 3).
        renderer.localBounds = AABB(Vector3f(0, 0, 0), Vector3f(INFINITY, 1, 1));
        // Needed after writing localBounds directly; the cached finite box could otherwise still
        // be used.
        renderer.BoundsChanged();
        EXPECT_EQ(renderer.GetLightProbeSamplePosition(), Vector3f(0, 0, 0));
    }

    // Joins the gtest fixture with the one that supplies the manager and the folder used below.
    class RendererFileTest : public ::testing::Test, public PersistentManagerFixture
    {
    };

    TEST_F(RendererFileTest, ARendererWrittenByTheDataBuilderReadsBackWithItsFields)
    {
        DataBuilder::ObjectStore store;
        GameObject& gameObject = store.MakeGameObject("Statue");
        GameObject& anchorObject = store.MakeGameObject("Anchor");
        Renderer* renderer = CastToRenderer(store.AddComponent(gameObject, ClassID(MeshRenderer)));
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->GetMaterialCount(), 1) << "a new renderer has one material slot";
        // The count is set to 2 before the two subset indices, because a later change of the count
        // would cut or extend that list.
        renderer->SetMaterialCount(2);
        renderer->SetSubsetIndices({3, 4});
        renderer->SetLightmapIndex(12);
        // The four values are exact in binary, so they can be compared with == after the round
        // trip.
        renderer->SetLightmapTilingOffset(LightmapTilingOffset{0.5f, 0.25f, 0.125f, 2.0f});
        renderer->SetCastShadows(false);
        renderer->SetUseLightProbes(true);
        renderer->SetLightProbeAnchor(anchorObject.QueryComponent<Transform>());
        renderer->SetStaticBatchRoot(anchorObject.QueryComponent<Transform>());

        DataBuilder::FileSet files;
        // Both hierarchies go into the same file, so the references from the renderer to the
        // anchor's transform stay within it.
        files.AddHierarchy("level", gameObject);
        files.AddHierarchy("level", anchorObject);
        const std::string path = folder.Path("level");
        ASSERT_TRUE(files.Write("level", path));

        // The path and the file id give an instance id, and looking that up yields the object from
        // the file. It must differ from the original, or the checks below would only be reading
        // the object that was written.
        Renderer* loaded = CastToRenderer(InstanceIDToObject(manager->GetInstanceIDFromPathAndFileID(path, files.GetPathID("level", renderer))));
        ASSERT_NE(loaded, nullptr);
        ASSERT_NE(loaded, renderer);
        EXPECT_EQ(loaded->GetClassID(), ClassID(MeshRenderer));
        EXPECT_EQ(loaded->GetMaterialCount(), 2);
        EXPECT_EQ(loaded->GetSubsetIndices(), (std::vector<uint32_t>{3, 4}));
        EXPECT_EQ(loaded->GetLightmapIndex(), 12);
        EXPECT_EQ(loaded->GetLightmapTilingOffset().x, 0.5f);
        EXPECT_EQ(loaded->GetLightmapTilingOffset().w, 2.0f);
        EXPECT_FALSE(loaded->GetCastShadows());
        EXPECT_TRUE(loaded->GetReceiveShadows());
        EXPECT_TRUE(loaded->GetUseLightProbes());
        // The loaded renderer has subset indices, so this returns its batch root. Finding the
        // object named "Anchor" shows that the reference was resolved to the loaded hierarchy.
        Transform* loadedAnchor = loaded->GetTransformForRendering();
        ASSERT_NE(loadedAnchor, nullptr);
        EXPECT_STREQ(loadedAnchor->GetGameObject().GetName(), "Anchor");
        GameObject* loadedObject = loaded->GetGameObjectPtr();
        ASSERT_NE(loadedObject, nullptr);
        // The loaded objects are copies apart from those in the store, so the test destroys both
        // hierarchies itself.
        DestroyObjectWithChecks(&loadedAnchor->GetGameObject());
        DestroyObjectWithChecks(loadedObject);
    }

    // A device that runs fixed-function passes and counts the combiner invalidations.
    class CombinerCountingDevice : public CombinerDevice
    {
    public:
        // Only counts the call and does not pass it on to the base class.
        void InvalidateTextureCombiners() override { ++invalidations; }
        int invalidations = 0;
    };

    // The per-renderer values reach the material only for the properties the subshader's passes
    // read (through their state and texture stages, UsePass included); each entry by its type and
    // column count, the rest ignored, and the combiners are made to read them again.
    TEST(BaseRendererTest, PropertyOverridesReachTheMaterialForThePropertiesThePassesRead)
    {
        InitializeEngineClassesOnce();
        CombinerCountingDevice device;
        // The device lives on the stack, so the global pointer to it has to be cleared before the
        // test returns.
        SetGfxDevice(&device);
        // The capabilities are global. They are saved before the flag is changed and put back at
        // the end, so that other tests do not see the change.
        const GraphicsCaps savedCaps = gGraphicsCaps;
        gGraphicsCaps.reservedFlag0 = true; // fixed-function passes
        const auto id = [](const char* name) { return Quelvar::PropertyName::Init(name); };
        Shader* shader = CastToShader(CreateObjectOfClass(ClassID(Shader), 0, kMemBaseObject, kCreateObjectDefault));
        // _Cutoff is read by the alpha test and _Color by the texture stage. _Unread and _Tint are
        // declared but used by no pass, so the material has values for them that must survive.
        ASSERT_TRUE(shader->SetText("Shader \"Test/Overrides\" { Properties { _Color (\"C\", Color) = (1, 1, 1, 1)"
                                    " _Cutoff (\"A\", Float) = 0.5 _Unread (\"U\", Float) = 0.25 _Tint (\"T\", Color) = (1, 1, 1, 1) }"
                                    " SubShader { Pass { AlphaTest Greater [_Cutoff] SetTexture [_Dummy] { constantColor [_Color] combine constant } } } }"));
        Mirel::Material* material = Mirel::Material::CreateMaterial(*shader, 0);
        ASSERT_NE(material, nullptr);
        Renderer& renderer = *static_cast<Renderer*>(CreateObjectOfClass(ClassID(MeshRenderer), 0, kMemBaseObject, kCreateObjectDefault));

        // No block: nothing to apply.
        EXPECT_FALSE(renderer.ApplyPropertyOverrides(*material, *shader, 0));
        EXPECT_EQ(device.invalidations, 0);

        // Allocated with new because the renderer takes it over in SetPropertyOverrides and frees
        // it on deletion; the test must not delete it.
        auto* block = new PropertyOverrideBlock();
        // An entry holds a name, a type, a column count and the index of its first value. _Color
        // takes four values from 0, (0.25, 0.5, 0.75, 1), and _Cutoff takes one from 4, 0.125.
        // Index 100 lies beyond these eight values.
        const float values[] = {0.25f, 0.5f, 0.75f, 1.0f, 0.125f, 0.9f, 7.0f, 8.0f};
        for (float v : values)
            block->values.push_back(v);
        block->entries.push_back({id("_Color"), 1, 4, 0});     // a colour the texture stage reads
        block->entries.push_back({id("_Cutoff"), 1, 1, 4});    // a float the alpha test reads
        block->entries.push_back({id("_Unread"), 1, 1, 5});    // not read by any pass: left alone
        block->entries.push_back({id("_Tint"), 2, 4, 0});      // an unknown type: ignored
        block->entries.push_back({id("_Cutoff"), 1, 1, 100});  // values outside the block: skipped
        renderer.SetPropertyOverrides(block);
        EXPECT_TRUE(renderer.ApplyPropertyOverrides(*material, *shader, 0));
        // One invalidation covers the whole call, although two properties were written.
        EXPECT_EQ(device.invalidations, 1);

        float color[4];
        material->GetProperties().GetVectorProperty(id("_Color"), color);
        EXPECT_EQ(std::vector<float>(color, color + 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
        // The later entry for the same name would overwrite 0.125 if its index 100 were not
        // rejected.
        EXPECT_FLOAT_EQ(material->GetProperties().GetFloatProperty(id("_Cutoff")), 0.125f);
        // Still the shader's default; the block offered 0.9 at index 5.
        EXPECT_FLOAT_EQ(material->GetProperties().GetFloatProperty(id("_Unread")), 0.25f);
        material->GetProperties().GetVectorProperty(id("_Tint"), color);
        EXPECT_EQ(std::vector<float>(color, color + 4), (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));

        // A subshader whose passes read none of the block's properties (only built-in values):
        // true, and the material keeps its values.
        Shader* plain = CastToShader(CreateObjectOfClass(ClassID(Shader), 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_TRUE(plain->SetText("Shader \"Test/Plain\" { Properties { _Cutoff (\"A\", Float) = 0.5 } SubShader { Pass { } } }"));
        Mirel::Material* plainMaterial = Mirel::Material::CreateMaterial(*plain, 0);
        // The renderer still carries the block. The result says that there is a block, not that a
        // value was written, which is why it is true here and was false before the block was set.
        EXPECT_TRUE(renderer.ApplyPropertyOverrides(*plainMaterial, *plain, 0));
        EXPECT_FLOAT_EQ(plainMaterial->GetProperties().GetFloatProperty(id("_Cutoff")), 0.5f);

        DeleteObjectWithLabel(&renderer); // frees the block
        SetGfxDevice(nullptr);
        gGraphicsCaps = savedCaps;
        // Each material goes before the shader it was made from. The list type is spelled out
        // because the pointers have different types and none could be deduced.
        for (Object* object : std::initializer_list<Object*>{plainMaterial, plain, material, shader})
            DestroyObjectWithChecks(object);
    }

    // The value 0.999 is compared exactly and means "no fade". Other values, 1 and 0 among them,
    // switch the keyword on.
    TEST(BaseRendererTest, LODFadeOfExactly0999SwitchesTheFadeKeywordOff)
    {
        InitializeEngineClassesOnce();
        GfxDeviceNull device;
        const int keyword = GetShaderKeywordIndex("ENABLE_LOD_FADE");
        // Guards the lookups below, which use the index in the keyword set.
        ASSERT_LT(keyword, kMaxShaderKeywords);
        struct Case
        {
            float fade;
            bool on;
        };
        // The keyword state carries over from row to row. The second 0.999 follows rows that
        // switched it on, so it shows a real switch to off, which the first row alone could not.
        const Case cases[] = {{0.999f, false}, {1.0f, true}, {0.5f, true}, {0.999f, false}, {0.0f, true}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.fade);
            SetLODFadeAndInverseScale(device, c.fade, 0.25f);
            EXPECT_EQ(GetCurrentShaderKeywords().IsEnabled(keyword), c.on);
            // The third component holds the fade and the fourth the inverse scale. Both are
            // written unchanged, even when the keyword is off, so exact comparison works.
            const float* scale = device.GetBuiltinParamValues().GetInstanceVectorParam(0);
            EXPECT_EQ(scale[2], c.fade);
            EXPECT_EQ(scale[3], 0.25f);
            EXPECT_EQ(scale[0], 0.0f);
        }
        // The keyword set is global and the last row leaves the keyword on, so it is switched off
        // for the tests that follow.
        DisableShaderKeyword(keyword);
    }
}
