// The skinned mesh renderer: skin-list membership from the visibility messages, the first draw
// skinning at once through the device, the per-frame pass, bounds from the bones versus the
// stored box, baking, the bind-pose and channel messages, the bones-per-vertex transform bit and
// the stored form (byte for byte and through the data builder).
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/MirelScene.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/Skinning/MeshSkinning.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/Transfer/FieldRenameRegistry.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/Buffers/VBO.h"
#include "External/quelvar/State/ChannelAssigns.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tools/databuilder/LevelDataBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    // A vertex buffer whose stream 0 maps onto a CPU copy of the vertices it was filled with.
    class MappingVBO : public VBO
    {
    public:
        // Keeps a CPU copy of stream 0 alone, the stream that MapVertexStream hands out. Each call
        // replaces the old contents, so whatever skinning wrote before is lost and the renderer
        // has to skin again; vertexUpdates lets the tests count how often that happens.
        void UpdateVertexData(const VertexBufferData& buffer) override
        {
            ++vertexUpdates;
            stride = buffer.streams[0].stride;
            vertexCount = buffer.vertexCount;
            // Sizes and zeroes the copy first, so a null source buffer still leaves room for every
            // vertex to be mapped and written. The product is taken in size_t, and the copy below
            // reads exactly that many bytes from the stream's offset.
            vertices.assign(static_cast<size_t>(stride) * static_cast<size_t>(vertexCount), 0);
            if (buffer.buffer != nullptr)
                std::memcpy(vertices.data(), buffer.buffer + buffer.streams[0].offset, vertices.size());
        }
        void UpdateIndexData(const IndexBufferData&) override { ++indexUpdates; }
        // Only the index count is kept, which is enough to tell a draw happened and how much it
        // covered: the fixture's two triangles record 6.
        void DrawVBO(const Quelvar::ChannelAssigns&, uint32_t, uint32_t indexCount, GfxPrimitiveType, uint32_t, uint32_t) override
        {
            draws.push_back(indexCount);
        }
        void DrawCustomIndexed(const Quelvar::ChannelAssigns&, void*, uint32_t, GfxPrimitiveType, uint32_t, uint32_t, uint32_t) override {}
        // Hands out a pointer straight into the stored vertices, so what skinning writes can be
        // read through Position at once. The pointer holds until the next UpdateVertexData
        // reassigns the vector. Only stream 0 can be mapped, and only after a fill; a refused call
        // leaves both the output and the count alone, so maps equals the number of successful
        // mappings, which the tests read as the number of times the mesh was skinned.
        bool MapVertexStream(VertexStreamData& out, unsigned stream) override
        {
            if (stream != 0 || vertices.empty())
                return false;
            out.buffer = vertices.data();
            out.stride = stride;
            out.vertexCount = vertexCount;
            ++maps;
            return true;
        }
        // Nothing to copy back: the mapped pointer was the storage itself.
        void UnmapVertexStream(unsigned) override {}
        bool IsVertexBufferLost() const override { return false; }
        int GetRuntimeMemorySize() const override { return 0; }

        // Reads the three floats at the start of a vertex, which relies on the position being the
        // first channel of stream 0. With a stride of 24, for instance, vertex 3 starts at byte
        // 72. The copy avoids reading floats through a byte pointer. The index must be below
        // vertexCount.
        Vector3f Position(int vertex) const
        {
            Vector3f p;
            std::memcpy(&p, vertices.data() + static_cast<size_t>(stride) * vertex, sizeof(p));
            return p;
        }

        std::vector<uint8_t> vertices;
        int stride = 0;
        int vertexCount = 0;
        int vertexUpdates = 0;
        int indexUpdates = 0;
        int maps = 0;
        std::vector<uint32_t> draws;
    };

    // The device every fixture test runs on. It makes each vertex buffer a MappingVBO, which is
    // what lets the tests cast GetSkinVertexBuffer() to that type, and it records the property
    // blocks sent to it. Its base supplies the token state (nextToken, waits) that the stamping
    // test reads.
    class MappingDevice : public SyncTokenRecorder<GfxDeviceNull>
    {
    public:
        VBO* CreateVBO() override
        {
            // The list only observes: a buffer lives until DeleteVBO, which frees it without
            // taking its entry out, so an entry must not be followed after its buffer was deleted.
            created.push_back(new MappingVBO());
            return created.back();
        }
        void DeleteVBO(VBO* vbo) override
        {
            ++deleted;
            delete vbo;
        }
        // Stores a copy, so a test can inspect the block after the draw that sent it has returned.
        void SetMaterialProperties(const MaterialPropertyBlock& block) override { blocks.push_back(block); }
        std::vector<MappingVBO*> created;
        int deleted = 0;
        std::vector<MaterialPropertyBlock> blocks;
    };

    // Compares each component with an absolute tolerance of 1e-5, and goes on after a mismatch so
    // that all three are reported. A failure is reported at these lines, not at the caller's,
    // which is why looping callers add a SCOPED_TRACE.
    void ExpectNear(const Vector3f& a, const Vector3f& b)
    {
        EXPECT_NEAR(a.x, b.x, 1e-5f);
        EXPECT_NEAR(a.y, b.y, 1e-5f);
        EXPECT_NEAR(a.z, b.z, 1e-5f);
    }

    // A skinned renderer on its own game object with two bone objects: vertices 0 and 1 follow
    // bone 0, vertices 2 and 3 bone 1; bind poses identity.
    class SkinnedMeshRendererTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeEngineClassesOnce();
            InheritMessageHandlersOnce();
            // The device is in place before the renderer exists and is a member of the fixture, so
            // each test starts with no buffers, no recorded blocks and the first sync token.
            SetGfxDevice(&m_Device);
            m_Object = &CreateGameObject("Skinned", "Transform", "SkinnedMeshRenderer", nullptr);
            m_Renderer = m_Object->QueryComponent<SkinnedMeshRenderer>();
            ASSERT_NE(m_Renderer, nullptr);
            for (int i = 0; i < 2; ++i)
                m_Bones.push_back(&CreateGameObject(i == 0 ? "Bone0" : "Bone1", "Transform", nullptr));
            m_Mesh = static_cast<Mesh*>(CreateObjectOfClass(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
            // A unit square in the z = 0 plane: vertices 0 and 1 are its lower edge, 2 and 3 its
            // upper edge. Since each edge follows one bone, an expected position is simply the
            // vertex plus its bone's position, as long as the bone is not turned or scaled.
            const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
            const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
            m_Mesh->SetVertices(positions, 4);
            m_Mesh->SetNormals(normals, 4);
            const uint32_t triangles[6] = {0, 1, 2, 2, 1, 3};
            ASSERT_TRUE(m_Mesh->SetIndicesComplex(triangles, 6, 0, kMeshTopologyTriangles, 0));
            SetBindPoses(2);
            SetWeights({0, 0, 1, 1});
            // The order matters: a weight names a bone by its index in this list, and the list has
            // to be as long as the bind poses set above, or PrepareSkin refuses the mesh.
            m_Renderer->SetBones({PPtr<Transform>(BoneTransform(0)), PPtr<Transform>(BoneTransform(1))});
            // A quality other than 0 is itself the number of bones per vertex, so these tests do
            // not depend on the blend weights of the quality settings; only the test that passes 0
            // needs that manager.
            m_Renderer->SetQuality(1);
            m_Renderer->SetMesh(m_Mesh);
        }
        // Runs after a failed SetUp too, so members that may still be null or empty are handled.
        // The queued renderers are updated while the device is still set, and the device is unset
        // last, because m_Device dies with the fixture and the global pointer must not outlive it.
        void TearDown() override
        {
            for (GameObject* bone : m_Bones)
                DestroyGameObjectHierarchy(*bone);
            DestroyGameObjectHierarchy(*m_Object);
            // Null when SetUp stopped early or when a test deleted the mesh itself and cleared the
            // pointer, which keeps it from being deleted twice.
            if (m_Mesh != nullptr)
                DeleteObjectWithLabel(m_Mesh);
            for (Mesh* mesh : m_OtherMeshes)
                DeleteObjectWithLabel(mesh);
            Renderer::UpdateAllQueued();
            SetGfxDevice(nullptr);
        }

        Transform* BoneTransform(int i) { return m_Bones[i]->QueryComponent<Transform>(); }
        // With identity bind poses a vertex is carried by its bone's matrix alone, so the expected
        // values need no inverse bind matrix. The count can be made to differ from the number of
        // bones, which is how the refusal test gets its mismatch.
        void SetBindPoses(size_t count)
        {
            std::vector<Matrix4x4f> poses(count, Matrix4x4f::identity);
            m_Mesh->SetBindposes(poses.data(), static_cast<uint32_t>(poses.size()));
        }
        // Gives each vertex one bone at full weight in the first slot. The other three slots have
        // weight 0 but still name bone 0, because skinning reads the matrix of every slot and so
        // every index has to be a real one. A failing assertion here leaves only this helper; the
        // calling test goes on.
        void SetWeights(const std::vector<int>& boneOfVertex)
        {
            std::vector<BoneInfluence> weights(boneOfVertex.size());
            for (size_t v = 0; v < boneOfVertex.size(); ++v)
                weights[v] = BoneInfluence{{1, 0, 0, 0}, {boneOfVertex[v], 0, 0, 0}};
            ASSERT_TRUE(m_Mesh->SetBoneWeights(weights.data(), static_cast<uint32_t>(weights.size())));
        }
        // The fixture owns the mesh and deletes it in TearDown. The reference stays good when more
        // meshes are made, as the vector holds pointers and growing it does not move the meshes.
        Mesh& MakeMesh()
        {
            m_OtherMeshes.push_back(static_cast<Mesh*>(CreateObjectOfClass(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault)));
            return *m_OtherMeshes.back();
        }
        // What the renderer's game object is told when a camera sees it, or stops seeing it.
        void Seen(bool seen)
        {
            if (seen)
                m_Renderer->NotifyVisible();
            else
                m_Renderer->NotifyInvisible();
        }
        Quelvar::ChannelAssigns Channels()
        {
            // Only the position channel is bound. That suffices because MappingVBO ignores the
            // assigns when it draws and the tests check positions.
            Quelvar::ChannelAssigns channels;
            channels.Bind(kVertexChannelVertex, 0);
            return channels;
        }

        MappingDevice m_Device;
        GameObject* m_Object = nullptr;
        SkinnedMeshRenderer* m_Renderer = nullptr;
        std::vector<GameObject*> m_Bones;
        Mesh* m_Mesh = nullptr;
        std::vector<Mesh*> m_OtherMeshes;
    };

    TEST_F(SkinnedMeshRendererTest, OnlyRenderersSeenEnabledAndActiveAreInTheSkinList)
    {
        EXPECT_EQ(m_Renderer->GetRendererType(), 2);
        EXPECT_FALSE(m_Renderer->IsInSkinList());
        // The list is shared by all skinned renderers, so the test compares against its size
        // beforehand and does not assume it was empty.
        const size_t before = SkinnedMeshRenderer::GetSkinListSize();
        Seen(true);
        EXPECT_TRUE(m_Renderer->IsInSkinList());
        EXPECT_TRUE(m_Renderer->IsSkinningRequested());
        EXPECT_EQ(SkinnedMeshRenderer::GetSkinListSize(), before + 1);
        Seen(false);
        EXPECT_FALSE(m_Renderer->IsInSkinList());

        m_Renderer->SetEnabled(false);
        // Being seen while disabled does not put the renderer in the list, yet it is remembered:
        // no further visibility message is sent below, and the renderer still joins the list once
        // it is enabled and updated.
        m_Renderer->BecameVisible();
        EXPECT_FALSE(m_Renderer->IsInSkinList()) << "a disabled renderer is not skinned";
        m_Renderer->SetEnabled(true);
        m_Renderer->UpdateRenderer();
        EXPECT_TRUE(m_Renderer->IsInSkinList()) << "enabled again while seen";
        m_Object->Deactivate(kNormalDeactivate);
        EXPECT_FALSE(m_Renderer->IsInSkinList()) << "an inactive renderer leaves the list";
    }

    TEST_F(SkinnedMeshRendererTest, AnUnseenRendererIsNotSkinnedAndItsFirstDrawSkinsAtOnce)
    {
        // The two edges get different offsets on different axes, so a vertex that followed the
        // wrong bone would show. Vertex 1 goes from (1,0,0) to (1,0,5) with bone 0, and vertex 2
        // from (0,1,0) to (3,1,0) with bone 1.
        BoneTransform(0)->SetPosition(Vector3f(0, 0, 5));
        BoneTransform(1)->SetPosition(Vector3f(3, 0, 0));
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true);
        EXPECT_EQ(m_Renderer->GetSkinVertexBuffer(), nullptr) << "not seen by a camera: not skinned";

        Seen(true);
        // No skinning pass runs between being seen and this draw, so the draw itself has to create
        // the buffer, fill it, map it and skin into it. Doing so clears the request raised by
        // Seen, and that is why the second draw further down leaves maps at 1.
        m_Renderer->Render(0, Channels());
        MappingVBO* vbo = static_cast<MappingVBO*>(m_Renderer->GetSkinVertexBuffer());
        ASSERT_NE(vbo, nullptr);
        EXPECT_EQ(vbo->GetVertexStreamMode(0), kStreamModeDynamic);
        EXPECT_EQ(vbo->maps, 1) << "skinned into the mapped buffer";
        EXPECT_FALSE(m_Renderer->IsSkinningRequested());
        ExpectNear(vbo->Position(0), Vector3f(0, 0, 5));
        ExpectNear(vbo->Position(1), Vector3f(1, 0, 5));
        ExpectNear(vbo->Position(2), Vector3f(3, 1, 0));
        ExpectNear(vbo->Position(3), Vector3f(4, 1, 0));
        ASSERT_EQ(vbo->draws.size(), 1u);
        EXPECT_EQ(vbo->draws[0], 6u);

        // A second draw in the same frame does not skin again; the frame's pass does.
        m_Renderer->Render(0, Channels());
        EXPECT_EQ(vbo->maps, 1);
        // Vertex 3 now belongs at (1,1,0) + (-2,0,0) = (-1,1,0). The same buffer is mapped a
        // second time and is not filled again: a bone move changes only what skinning writes, so
        // vertexUpdates stays at 1.
        BoneTransform(1)->SetPosition(Vector3f(-2, 0, 0));
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true);
        EXPECT_EQ(vbo->maps, 2);
        EXPECT_EQ(vbo->vertexUpdates, 1) << "the static channels are filled once";
        ExpectNear(vbo->Position(3), Vector3f(-1, 1, 0));
    }

    TEST_F(SkinnedMeshRendererTest, AChangedMeshIsRefilledAndSkinnedAtTheNextDrawAndADeletedOneForgotten)
    {
        Seen(true);
        m_Renderer->Render(0, Channels());
        MappingVBO* vbo = static_cast<MappingVBO*>(m_Renderer->GetSkinVertexBuffer());
        ASSERT_NE(vbo, nullptr);
        ASSERT_EQ(vbo->vertexUpdates, 1);
        // The same square moved to z = 1, with the bones left at the origin, so any vertex still
        // at z = 0 would come from the old fill.
        const Vector3f moved[4] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
        m_Mesh->SetVertices(moved, 4);   // tells its users "OnDidModifyMesh"
        m_Renderer->Render(0, Channels());
        EXPECT_EQ(vbo->vertexUpdates, 2) << "the static channels are refilled";
        EXPECT_EQ(vbo->maps, 2) << "and skinned again before the draw";
        ExpectNear(vbo->Position(3), Vector3f(1, 1, 1));

        DeleteObjectWithLabel(m_Mesh);
        // Cleared so that TearDown does not delete the mesh again. The count of 2 draws checked
        // below comes from the two earlier Render calls; this third one must add none, and the
        // renderer must report no mesh in place of a stale pointer.
        m_Mesh = nullptr;
        m_Renderer->Render(0, Channels());
        EXPECT_EQ(vbo->draws.size(), 2u) << "nothing drawn without a mesh";
        EXPECT_EQ(m_Renderer->GetMesh(), nullptr);
    }

    TEST_F(SkinnedMeshRendererTest, SkinningStampsTheMeshAndTheDrawCarriesTheOverrideBlock)
    {
        // The first draw skins at once: the mesh gets the token peeked before the pass, which
        // the pass then issues; the frame's pass does the same with the next token.
        Seen(true);
        m_Renderer->Render(0, Channels());
        // The recorder's tokens start at 7. The draw stamps 7, the frame's pass stamps 8, and 9 is
        // then the next to be issued. Changing the weights below waits for 8 only, the latest
        // stamp, since the mesh holds a single handle that each pass overwrites.
        EXPECT_EQ(m_Mesh->GetCachedDeviceHandle(), 7);
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true);
        EXPECT_EQ(m_Mesh->GetCachedDeviceHandle(), 8);
        EXPECT_EQ(m_Device.nextToken, 9);
        m_Mesh->SetBoneWeights(nullptr, 0);
        EXPECT_EQ(m_Device.waits, (std::vector<int>{8})) << "waited for before the skin changes";

        // A property-override block reaches the device before the draw, its entries in range.
        SetWeights({0, 0, 1, 1});
        // The weights were just set again because clearing them left a mesh that could not be
        // skinned or drawn. The block is handed over by pointer and the test does not delete it
        // afterwards.
        PropertyOverrideBlock* block = new PropertyOverrideBlock;
        for (float v : {1.0f, 2.0f, 3.0f, 4.0f})
            block->values.push_back(v);
        block->entries.push_back({5, 1, 4, 0});
        // This entry wants 4 values starting at index 2, which would reach index 5 while only
        // indices 0 to 3 exist. It is dropped whole, not shortened, so the device sees one
        // property. The entry above takes 4 values from index 0 and just fits.
        block->entries.push_back({6, 1, 4, 2}); // past the values: left out
        m_Renderer->SetPropertyOverrides(block);
        // Forgets what earlier draws may have sent, so the count below is that of the next draw
        // alone.
        m_Device.blocks.clear();
        m_Renderer->Render(0, Channels());
        ASSERT_EQ(m_Device.blocks.size(), 1u);
        ASSERT_EQ(m_Device.blocks[0].properties.size(), 1u);
        EXPECT_EQ(m_Device.blocks[0].properties[0].nameIndex, 5);
        EXPECT_EQ(m_Device.blocks[0].properties[0].count, 4);
        EXPECT_EQ(m_Device.blocks[0].values, (std::vector<float>{1, 2, 3, 4}));
    }

    TEST_F(SkinnedMeshRendererTest, TheSkinnedVerticesAreInTheRootSpaceWithoutScale)
    {
        Transform* own = m_Object->QueryComponent<Transform>();
        // No root bone is set, so the renderer's own transform is the root. Vertex 0 is at the
        // world origin and becomes (0,0,0) - (10,0,0) = (-10,0,0); dividing by the scale of 2 as
        // well would give -5. Vertex 3 moves by +10 with its bone and back by 10 with the root,
        // ending at (1,1,0).
        own->SetPosition(Vector3f(10, 0, 0));
        own->SetLocalScale(Vector3f(2, 2, 2));
        BoneTransform(1)->SetPosition(Vector3f(10, 0, 0));
        Seen(true);
        m_Renderer->Render(0, Channels());
        MappingVBO* vbo = static_cast<MappingVBO*>(m_Renderer->GetSkinVertexBuffer());
        ASSERT_NE(vbo, nullptr);
        ExpectNear(vbo->Position(0), Vector3f(-10, 0, 0));
        ExpectNear(vbo->Position(3), Vector3f(1, 1, 0));
        m_Renderer->TransformChanged();
        // Called for its effect, with the result dropped: after TransformChanged, asking for the
        // bounds brings the transform info up to date, and the matrix is read only then. Without
        // scale in the vertices, the drawing matrix must leave it out too, so its first element is
        // 1 and not 2. Other tests use the same pair of calls.
        m_Renderer->GetWorldBounds();
        const Matrix4x4f& world = m_Renderer->GetTransformInfo().worldMatrix;
        EXPECT_FLOAT_EQ(world.Get(0, 0), 1.0f) << "the drawing matrix has no scale";
        EXPECT_FLOAT_EQ(world.Get(0, 3), 10.0f);
    }

    TEST_F(SkinnedMeshRendererTest, BonesThatDoNotMatchTheBindPosesAreRefused)
    {
        struct Case
        {
            const char* name;
            size_t bindPoses;
            std::vector<int> weights;
            bool refused;
        };
        // The valid indices for two bones are 0 and 1, so index 2 is the first one past the end.
        // Both kinds of mismatch are refused with the same message.
        const Case cases[] = {
            {"matching", 2, {0, 0, 1, 1}, false},
            {"three bind poses, two bones", 3, {0, 0, 1, 1}, true},
            {"a weight on bone index 2 of two bones", 2, {0, 0, 1, 2}, true},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // Every case sets both the poses and the weights, so nothing carries over from the
            // case before. The log capture is also made anew each time, which keeps the expected
            // count at 0 or 1.
            SetBindPoses(c.bindPoses);
            SetWeights(c.weights);
            LogCapture log;
            SkinMeshInfo info;
            info.Clear();
            // Asks for preparation alone, without a vertex buffer; nothing is deformed here. The
            // info is cleared before use and released whether or not preparation succeeded.
            const bool prepared = m_Renderer->PrepareSkin(info, m_Mesh->GetAvailableChannels(), SkinnedMeshRenderer::kPrepareNoVertexBuffer);
            info.Release();
            EXPECT_EQ(prepared, !c.refused);
            EXPECT_EQ(log.CountContaining("Number of bind poses doesn't match number of bones in skinned mesh."), c.refused ? 1u : 0u);
        }
    }

    // Skinning reads a skin matrix at every index of every vertex, weighted or not. Weights made
    // in code may name a bone past the bones (bind poses may follow): the renderer refuses to skin
    // them. A stored mesh with such weights loads without them: it is not skinned at all.
    TEST_F(SkinnedMeshRendererTest, WeightsNamingABonePastTheBonesAreNeverSkinned)
    {
        std::vector<BoneInfluence> weights(4, BoneInfluence{{1, 0, 0, 0}, {0, 1, 0, 0}});
        // Slot 3 of vertex 2 carries no weight and would add nothing to the result, but its index
        // still selects a matrix to read. The check therefore has to look at indices regardless of
        // their weight.
        weights[2].boneIndex[3] = 2;   // no weight on it
        ASSERT_TRUE(m_Mesh->SetBoneWeights(weights.data(), 4));
        {
            LogCapture log;
            SkinMeshInfo info;
            info.Clear();
            EXPECT_FALSE(m_Renderer->PrepareSkin(info, m_Mesh->GetAvailableChannels(), SkinnedMeshRenderer::kPrepareNoVertexBuffer));
            info.Release();
            EXPECT_EQ(log.CountContaining("Number of bind poses doesn't match number of bones in skinned mesh."), 1u);
        }

        // Writing keeps the out-of-range index and reading rejects it: the loaded mesh has its 4
        // vertices but no weights, so the renderer treats it as a mesh without skin. This second
        // capture stays open to the end of the test because it has to catch both the loading
        // message and the draw's.
        dynamic_array<uint8_t> stored;
        WriteObjectToVector(*m_Mesh, stored, 0);
        Mesh& loaded = MakeMesh();
        LogCapture log;
        ReadObjectFromVector(loaded, stored, 0);
        EXPECT_EQ(log.CountContaining("names bone 2, past its 2 bind poses; its bone weights are not loaded"), 1u);
        EXPECT_FALSE(loaded.IsSkinned());
        EXPECT_EQ(loaded.GetVertexCount(), 4u);
        m_Renderer->SetMesh(&loaded);
        Seen(true);
        m_Renderer->Render(0, Channels());
        EXPECT_EQ(log.CountContaining("SkinnedMeshRenderer requires a mesh with skinning information."), 1u);
        EXPECT_EQ(m_Renderer->GetSkinVertexBuffer(), nullptr);
    }

    TEST_F(SkinnedMeshRendererTest, MoreVerticesThanWeightsAreNotSkinned)
    {
        const Vector3f positions[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}};
        // The mesh now has 6 vertices, while SetUp gave weights for 4.
        m_Mesh->SetVertices(positions, 6);
        SkinMeshInfo info;
        info.Clear();
        const bool prepared = m_Renderer->PrepareSkin(info, m_Mesh->GetAvailableChannels(), 0);
        info.Release();
        // Written as an implication: refusing the mesh is acceptable, and so is accepting it with
        // at least 6 weights. What must not happen is a prepared skin whose last vertices have no
        // weights to read.
        EXPECT_TRUE(!prepared || m_Mesh->GetSkin().size() >= 6) << "every skinned vertex has its weights";
    }

    TEST_F(SkinnedMeshRendererTest, AMeshWithoutSkinIsNotDrawnAndSaysSo)
    {
        Mesh& plain = MakeMesh();
        const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        plain.SetVertices(positions, 3);
        m_Renderer->SetMesh(&plain);
        Seen(true);
        // Made only after the mesh is assigned and seen, so the one message counted is the draw's.
        LogCapture log;
        m_Renderer->Render(0, Channels());
        EXPECT_EQ(log.CountContaining("SkinnedMeshRenderer requires a mesh with skinning information."), 1u);
        EXPECT_EQ(m_Renderer->GetSkinVertexBuffer(), nullptr);
    }

    TEST_F(SkinnedMeshRendererTest, ExtraChannelsInTheSkinnedStreamAreReportedAndSkinnedAnyway)
    {
        const uint32_t channels = kVertexChannelMaskVertex | kVertexChannelMaskNormal | kVertexChannelMaskTexCoord0;
        // Puts every channel into stream 0 and leaves the other streams empty, so texture
        // coordinates end up in the stream that skinning writes.
        const uint32_t oneStream[kMaxVertexStreams] = {channels, 0, 0, 0};
        struct Case
        {
            const char* name;
            const uint32_t* streamMasks;
            bool reported;
        };
        const Case cases[] = {
            {"positions and normals apart from the rest", kSkinnedStreamMasks, false},
            {"texture coordinates in stream 0", oneStream, true},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // Lays the same four vertices out anew in the case's streams; the positions survive
            // this, as the check on vertex 3 shows. The mask for the expected message is then read
            // back from the mesh, so it is the one the renderer sees.
            m_Mesh->ResizeVertices(4, channels, c.streamMasks, kFullPrecisionFormats);
            const uint32_t stream0 = m_Mesh->GetVertexData().GetStream(0).channelMask;
            LogCapture log;
            SkinMeshInfo info;
            info.Clear();
            // With these flags the result goes to the renderer's CPU output and no vertex buffer
            // is involved. PrepareSkin only fills in the info, so the test calls DeformSkinnedMesh
            // itself, and releases the info only after that.
            EXPECT_TRUE(m_Renderer->PrepareSkin(info, channels, SkinnedMeshRenderer::kPrepareCPUOutput | SkinnedMeshRenderer::kPrepareNoVertexBuffer));
            char expected[128];
            std::snprintf(expected, sizeof(expected), "Skinned mesh stream should contain only positions, normals and tangents. channelMask was %x", stream0);
            EXPECT_EQ(log.CountContaining(expected), c.reported ? 1u : 0u);
            // Skinned anyway: the positions land in the CPU output at the stream's stride.
            EXPECT_TRUE(DeformSkinnedMesh(info));
            info.Release();
            ASSERT_EQ(m_Renderer->GetCPUOutput().size(), size_t(info.outStride) * 4u);
            Vector3f p;
            // Vertex 3 starts three strides in. The stride differs between the cases because
            // stream 0 holds different channels, so it is taken from the info. The bones are at
            // the origin, so the position is unchanged.
            std::memcpy(&p, m_Renderer->GetCPUOutput().data() + 3 * info.outStride, sizeof(p));
            ExpectNear(p, Vector3f(1, 1, 0));
        }
    }

    TEST_F(SkinnedMeshRendererTest, ARendererWhoseBoundsFollowTheBonesIsQueuedForTheNextFrame)
    {
        m_Renderer->SetUpdateWhenOffscreen(true);
        // The update empties the queue, but a renderer whose bounds depend on its bones puts
        // itself back, since bones can move without the renderer being told. It waits for the next
        // update and is not handled again in this one. With the option off, one more update takes
        // it out for good.
        Renderer::UpdateAllQueued();
        EXPECT_TRUE(m_Renderer->IsInScene());
        EXPECT_TRUE(m_Renderer->IsQueuedForUpdate()) << "queued again, behind the walk";
        m_Renderer->SetUpdateWhenOffscreen(false);
        Renderer::UpdateAllQueued();
        EXPECT_FALSE(m_Renderer->IsQueuedForUpdate());
    }

    TEST_F(SkinnedMeshRendererTest, BonesPerVertexOtherThanOneMarkTheTransformNonUniform)
    {
        QualitySettings* settings = static_cast<QualitySettings*>(CreateObjectOfClass(ClassID(QualitySettings), 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(settings, nullptr);
        SetGameManager(kQualitySettingsSlot, settings);
        struct Case
        {
            int quality;
            int blendWeights;
            bool nonUniform;
        };
        // Quality 0 takes the bone count from the quality settings; any other value wins over
        // them. So {1, 4} uses one bone and stays uniform, while {4, 1} uses four and is marked.
        const Case cases[] = {{0, 1, false}, {0, 2, true}, {0, 4, true}, {1, 4, false}, {2, 1, true}, {4, 1, true}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "quality " << c.quality << " blend weights " << c.blendWeights);
            QualitySettings::QualitySettingList levels = QualitySettings::GetDefaultLevels();
            // Every level gets the same value, so the outcome does not depend on which level is
            // current.
            for (QualitySetting& level : levels)
                level.blendWeights = c.blendWeights;
            settings->SetQualitySettings(levels);
            m_Renderer->SetQuality(c.quality);
            m_Renderer->TransformChanged();
            m_Renderer->GetWorldBounds();
            // Tests the one bit, as the transform type can carry others beside it.
            EXPECT_EQ((m_Renderer->GetTransformInfo().transformType & kNonUniformScaleTransformType) != 0, c.nonUniform);
            EXPECT_EQ(m_Renderer->GetBonesPerVertex(), c.quality != 0 ? c.quality : c.blendWeights);
        }
        DeleteObjectImmediate(settings);
        SetGameManager(kQualitySettingsSlot, nullptr);
    }

    TEST_F(SkinnedMeshRendererTest, BoundsFollowTheBonesOnlyWhenAskedOrWhileTheStoredBoxIsDirty)
    {
        // Bone 1 lifts vertices 2 and 3 from y = 1 to y = 5, while bone 0 leaves the lower edge at
        // y = 0.
        BoneTransform(1)->SetPosition(Vector3f(0, 4, 0));
        // The stored box is computed once from the bones: y from 0 (bone 0) to 5 (bone 1).
        const AABB first = m_Renderer->GetWorldBounds();
        EXPECT_FALSE(m_Renderer->IsStoredBoundsDirty());
        ExpectNear(first.GetMin(), Vector3f(0, 0, 0));
        ExpectNear(first.GetMax(), Vector3f(1, 5, 0));

        // Bounds that followed the bones would now reach y = 1 + 9 = 10. The stored box still ends
        // at 5, even after TransformChanged makes the world bounds be worked out again; 10 appears
        // only once the option is switched on below.
        BoneTransform(1)->SetPosition(Vector3f(0, 9, 0));
        m_Renderer->TransformChanged();
        SCOPED_TRACE("the stored box is kept however the bones move");
        ExpectNear(m_Renderer->GetWorldBounds().GetMax(), Vector3f(1, 5, 0));

        m_Renderer->SetUpdateWhenOffscreen(true);
        SCOPED_TRACE("bounds follow the bones");
        ExpectNear(m_Renderer->GetWorldBounds().GetMax(), Vector3f(1, 10, 0));
        ExpectNear(m_Renderer->GetLocalBounds().GetMax(), Vector3f(1, 10, 0));

        m_Renderer->SetUpdateWhenOffscreen(false);
        // The arguments are centre and extent, the extent being half the size, so this box runs
        // from -7 to 7 on each axis. It fits neither pose of the bones, which makes any
        // recomputation visible.
        const AABB set(Vector3f(0, 0, 0), Vector3f(7, 7, 7));
        m_Renderer->SetLocalBounds(set);
        EXPECT_FALSE(m_Renderer->IsStoredBoundsDirty());
        m_Renderer->TransformChanged();
        SCOPED_TRACE("the script's box is not recomputed");
        ExpectNear(m_Renderer->GetWorldBounds().GetExtent(), Vector3f(7, 7, 7));
        ExpectNear(m_Renderer->GetLocalBounds().GetExtent(), Vector3f(7, 7, 7));
    }

    TEST_F(SkinnedMeshRendererTest, BakedMeshHasThePoseNoWeightsAndBoundsAroundIt)
    {
        Transform* root = BoneTransform(0);
        // The root bone is deliberately one of the moved bones. Baked in its space, vertex 0 would
        // stay at (0,0,0); the expected (0,0,2) shows that baking uses the renderer's own
        // transform in its place. The renderer must have its root bone back afterwards.
        m_Renderer->SetRootBone(root);
        BoneTransform(0)->SetPosition(Vector3f(0, 0, 2));
        BoneTransform(1)->SetPosition(Vector3f(5, 0, 0));
        Mesh& baked = MakeMesh();
        m_Renderer->BakeMesh(baked);
        EXPECT_EQ(m_Renderer->GetRootBone(), root) << "the root bone is restored";
        EXPECT_FALSE(baked.IsSkinned());
        ASSERT_EQ(baked.GetVertexCount(), 4u);
        // Sized to match the vertex count asserted just above, because GetVertices writes through
        // a bare pointer.
        std::vector<Vector3f> vertices(4);
        baked.GetVertices(vertices.data());
        // The renderer's own transform is at the origin: the pose in world space.
        const Vector3f expected[4] = {{0, 0, 2}, {1, 0, 2}, {5, 1, 0}, {6, 1, 0}};
        // Gathers the bounds from the baked vertices themselves: here from (0,0,0) to (6,1,2). The
        // mesh's own bounds have to match the pose and not the unposed square.
        MinMaxAABB box;
        for (int v = 0; v < 4; ++v)
        {
            ExpectNear(vertices[v], expected[v]);
            box.Encapsulate(vertices[v]);
        }
        ExpectNear(baked.GetBounds().GetMin(), box.m_Min);
        ExpectNear(baked.GetBounds().GetMax(), box.m_Max);
        Mesh::TemporaryIndexContainer triangles;
        baked.GetTriangles(triangles, 0);
        EXPECT_EQ(triangles.size(), 6u);
    }

    TEST_F(SkinnedMeshRendererTest, NoBoneAtAllSkinsNothingAndZeroesTheStoredBox)
    {
        // Two empty references keep the list as long as the bind poses, so this is not the
        // mismatch case: the count is right but there is no bone to follow.
        m_Renderer->SetBones({PPtr<Transform>(), PPtr<Transform>()});
        Seen(true);
        m_Renderer->Render(0, Channels());
        MappingVBO* vbo = static_cast<MappingVBO*>(m_Renderer->GetSkinVertexBuffer());
        EXPECT_TRUE(vbo == nullptr || vbo->maps == 0);
        m_Renderer->TransformChanged();
        m_Renderer->GetWorldBounds();
        // The box stays dirty because a zero box is only a placeholder; it can still be computed
        // when bones are there.
        EXPECT_TRUE(m_Renderer->IsStoredBoundsDirty());
        ExpectNear(m_Renderer->GetStoredBounds().GetExtent(), Vector3f(0, 0, 0));
    }

    TEST_F(SkinnedMeshRendererTest, StreamHoldsTheFieldsAfterTheRenderer)
    {
        m_Renderer->SetQuality(2);
        m_Renderer->SetUpdateWhenOffscreen(true);
        m_Renderer->SetLocalBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
        dynamic_array<uint8_t> written;
        WriteObjectToVector(*m_Renderer, written, 0);
        SkinnedMeshRenderer* read = static_cast<SkinnedMeshRenderer*>(CreateObjectOfClass(ClassID(SkinnedMeshRenderer), 0, kMemBaseObject, kCreateObjectDefault));
        ReadObjectFromVector(*read, written, 0);
        EXPECT_EQ(read->GetQuality(), 2);
        EXPECT_TRUE(read->GetUpdateWhenOffscreen());
        // References are stored as instance IDs, so the copy resolves to the very mesh and bones
        // that are still alive here.
        EXPECT_EQ(read->GetMesh(), m_Mesh);
        ASSERT_EQ(read->GetBones().size(), 2u);
        EXPECT_EQ(read->GetBones()[1].GetInstanceID(), BoneTransform(1)->GetInstanceID());
        ExpectNear(read->GetStoredBounds().GetCenter(), Vector3f(1, 2, 3));
        ExpectNear(read->GetStoredBounds().GetExtent(), Vector3f(4, 5, 6));
        EXPECT_FALSE(read->IsStoredBoundsDirty());

        // The tail after the renderer fields: quality, offscreen flag padded, mesh, two bones,
        // root bone, the box, the dirty flag padded.
        TransferTest::StreamBuilder tail;
        // Each reference is written as two integers, the instance ID and a 0; the bone list puts
        // its count of 2 in front, and the unset root bone is two zeros. The six floats are the
        // box's centre followed by its extent.
        tail.I32(2).U8(1).Pad().I32(m_Mesh->GetInstanceID()).I32(0).I32(2).I32(BoneTransform(0)->GetInstanceID()).I32(0)
            .I32(BoneTransform(1)->GetInstanceID()).I32(0).I32(0).I32(0).F32(1).F32(2).F32(3).F32(4).F32(5).F32(6).U8(0).Pad();
        const TransferTest::Bytes expected = tail.Get();
        const TransferTest::Bytes all = TransferTest::ToBytes(written);
        // Only the end of the stream is compared, since the base renderer's fields come first. The
        // size check has to stop the test, because stepping back from the end of a shorter stream
        // would be invalid.
        ASSERT_GE(all.size(), expected.size());
        EXPECT_TRUE(TransferTest::SameBytes(expected, TransferTest::Bytes(all.end() - expected.size(), all.end())));
        // The fixture does not know this second renderer, so the test deletes it itself.
        DeleteObjectWithLabel(read);
    }

    TEST_F(SkinnedMeshRendererTest, TypeTreeNamesTheFieldsAndTheOldMeshNameIsRegistered)
    {
        TypeTree tree;
        GenerateTypeTree(*m_Renderer, tree, 0);
        EXPECT_EQ(tree.m_Version, 2);
        struct Case
        {
            const char* name;
            const char* type;
            uint32_t metaFlag;
        };
        const Case cases[] = {
            {"m_Quality", "int", 0x800},
            {"m_UpdateWhenOffscreen", "bool", 0x800},
            {"m_Mesh", "PPtr<Mesh>", 0},
            {"m_Bones", "vector", 1},
            {"m_RootBone", "PPtr<Transform>", 0},
            {"m_AABB", "AABB", 0},
            {"m_DirtyAABB", "bool", 1},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            const TypeTree* field = FindTypeTreeNodeByPath(tree, c.name);
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->m_Type, c.type);
            // Only the two flag bits listed in the cases are compared; others on the field are
            // ignored.
            EXPECT_EQ(field->m_MetaFlag & (0x800 | 1), c.metaFlag);
        }
        // No reader converts by the registry yet: the old mesh name must name the field.
        const OldFieldNameSet* oldNames = FindOldFieldNames("SkinnedMeshRenderer", "m_Mesh");
        ASSERT_NE(oldNames, nullptr);
        EXPECT_EQ(oldNames->count("m_LodMesh"), 1u);
        // The old name exists in the registry alone. The tree describes what is written now, so it
        // must not hold the field under both names.
        EXPECT_EQ(FindTypeTreeNodeByPath(tree, "m_LodMesh"), nullptr);
        const OldFieldNameSet* oldAnimation = FindOldFieldNames("SkinnedMeshRenderer", "m_DisableAnimationWhenOffscreen");
        ASSERT_NE(oldAnimation, nullptr);
        EXPECT_EQ(oldAnimation->count("m_Animation"), 1u);
    }

    // Does not build on the fixture above: the test makes its own objects through the data
    // builder, and the persistent manager fixture supplies the folder and the manager it loads
    // with.
    class SkinnedMeshRendererFileTest : public ::testing::Test, public PersistentManagerFixture
    {
    };

    TEST_F(SkinnedMeshRendererFileTest, ARendererWrittenByTheDataBuilderReadsBackWithItsMeshAndBones)
    {
        DataBuilder::ObjectStore store;
        GameObject& gameObject = store.MakeGameObject("Character");
        GameObject& boneObject = store.MakeGameObject("Hip");
        SkinnedMeshRenderer* renderer = static_cast<SkinnedMeshRenderer*>(store.AddComponent(gameObject, ClassID(SkinnedMeshRenderer)));
        ASSERT_NE(renderer, nullptr);
        Transform* bone = boneObject.QueryComponent<Transform>();
        // The bone belongs to a separate object, not a child of the character, so the reference
        // crosses from one hierarchy to the other. Both are added to the same file below so that
        // it can be resolved on loading.
        renderer->SetBones({PPtr<Transform>(bone)});
        renderer->SetRootBone(bone);
        renderer->SetQuality(4);
        renderer->SetLocalBounds(AABB(Vector3f(0, 1, 0), Vector3f(2, 3, 4)));

        DataBuilder::FileSet files;
        files.AddHierarchy("level", gameObject);
        files.AddHierarchy("level", boneObject);
        const std::string path = folder.Path("level");
        ASSERT_TRUE(files.Write("level", path));

        // The file set knows the ID it gave the renderer in the file; the manager turns the path
        // and that ID into an instance ID, through which the object is obtained. The class is
        // checked before the cast.
        Object* object = InstanceIDToObject(manager->GetInstanceIDFromPathAndFileID(path, files.GetPathID("level", renderer)));
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(object->GetClassID(), ClassID(SkinnedMeshRenderer));
        SkinnedMeshRenderer* loaded = static_cast<SkinnedMeshRenderer*>(object);
        // Makes sure the checks look at an object read from the file and not at the one the
        // builder still holds.
        ASSERT_NE(loaded, renderer);
        EXPECT_EQ(loaded->GetQuality(), 4);
        ASSERT_EQ(loaded->GetBones().size(), 1u);
        Transform* loadedBone = loaded->GetBones()[0].Get();
        ASSERT_NE(loadedBone, nullptr);
        EXPECT_STREQ(loadedBone->GetGameObject().GetName(), "Hip");
        // The bone list and the root bone were written as separate references and must come back
        // as the same object, not as two copies.
        EXPECT_EQ(loaded->GetRootBone(), loadedBone);
        ExpectNear(loaded->GetStoredBounds().GetExtent(), Vector3f(2, 3, 4));
        EXPECT_FALSE(loaded->IsStoredBoundsDirty());
        // Fetched before anything is destroyed. The two loaded objects are separate hierarchies,
        // so each has to be destroyed on its own.
        GameObject* loadedObject = loaded->GetGameObjectPtr();
        ASSERT_NE(loadedObject, nullptr);
        DestroyObjectWithChecks(&loadedBone->GetGameObject());
        DestroyObjectWithChecks(loadedObject);
    }
}
