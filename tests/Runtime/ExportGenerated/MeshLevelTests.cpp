// A level of the player whose script makes a mesh and a texture at run time: the level the data
// builder writes holds a game object with a skinned renderer and the script; the player loop
// starts the script, which gives its new mesh to the renderer, and the GUI pass draws its new
// texture.
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "tests/Runtime/ExportGenerated/ScriptLevel.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <string>

namespace
{
class MeshLevelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SharedPlayerEngine().started) << SharedPlayerEngine().printed;
        ASSERT_TRUE(SharedPlayerEngine().loaded);
    }

    // Writes and loads (additively) the level: one game object with a skinned renderer and the
    // script; answers the loaded game object.
    static GameObject* LoadMeshLevel()
    {
        LoadScriptLevel("mesh-level", "MeshLevelBehaviour", "Run-time mesh", {ClassID(SkinnedMeshRenderer)});
        return FindLevelObject("Run-time mesh");
    }

    template<class T>
    static T* Native(const char* getter)
    {
        return static_cast<T*>(ScriptingWrapperToObject(InvokeTestStatic("MeshLevelBehaviour", getter, nullptr, 0)));
    }
    static int Draws() { return *static_cast<int32_t*>(mono_object_unbox(InvokeTestStatic("MeshLevelBehaviour", "Draws", nullptr, 0))); }
};
}

TEST_F(MeshLevelTest, TheScriptsRunTimeMeshAndTextureReachTheRendererAndTheGUIPass)
{
    LogCapture log;
    GameObject* holder = LoadMeshLevel();
    ASSERT_NE(holder, nullptr);
    PlayerLoop();
    PlayerLoop();

    Mesh* mesh = Native<Mesh>("Made");
    ASSERT_NE(mesh, nullptr) << "the script started";
    EXPECT_FALSE(mesh->IsPersistent());
    EXPECT_EQ(mesh->GetVertexCount(), 4u);
    Mesh::TemporaryIndexContainer triangles(kMemTempOverflow);
    mesh->GetAllTriangles(triangles);
    EXPECT_EQ(triangles.size(), 6u);
    EXPECT_TRUE(mesh->GetVertexData().HasChannel(kVertexChannelTexCoord0));
    SkinnedMeshRenderer* renderer = holder->QueryComponent<SkinnedMeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetMesh(), mesh);

    Texture2D* texture = Native<Texture2D>("Painted");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 4);
    EXPECT_EQ(texture->GetTextureFormat(), 5);
    EXPECT_TRUE(texture->HasMipMap());
    const ColorRGBAf texel = texture->GetPixel(0, 2, 3);
    EXPECT_EQ(texel.g, 1.0f);
    EXPECT_EQ(texel.r, 0.0f);
    EXPECT_GT(Draws(), 0) << "the GUI pass drew the texture";
    EXPECT_FALSE(log.Contains("DrawGUITexture: texture is null"));
    EXPECT_FALSE(log.Contains("Not allowed to access"));

    DestroyObjectWithChecks(holder);
    DestroyObjectWithChecks(mesh);
    DestroyObjectWithChecks(texture);
}
