// GUI textures as stored in levels: a game object with its transform and GUI texture, and the
// texture it names, written by the data builder and read back through the persistent manager;
// and the element's placement from its transform and pixel inset.
#include "Runtime/Camera/RenderLayers/GUITexture.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tools/databuilder/LevelDataBuilder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class GUITextureFileTest : public ::testing::Test, public PersistentManagerFixture
{
};

TEST_F(GUITextureFileTest, ALevelsGUITextureReadsBackWithItsTextureAndPlacement)
{
    DataBuilder::ObjectStore store;
    Texture2D* texture = static_cast<Texture2D*>(store.MakeAsset(ClassID(Texture2D), "Logo"));
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->InitTexture(4, 2, kTexFormatRGBA32, 0));
    GameObject& gameObject = store.MakeGameObject("Logo");
    GUITexture* element = static_cast<GUITexture*>(store.AddComponent(gameObject, ClassID(GUITexture)));
    ASSERT_NE(element, nullptr);
    element->SetTexture(texture);
    element->SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    element->SetPixelInset(Rectf(-8, 4, 16, 12));
    element->SetBorders(1, 2, 3, 4);
    gameObject.QueryComponent<Transform>()->SetLocalPosition(Vector3f(0.5f, 0.25f, 3.0f));
    gameObject.QueryComponent<Transform>()->SetLocalScale(Vector3f(0.5f, 0.25f, 1.0f));

    DataBuilder::FileSet files;
    files.AddHierarchy("level", gameObject);
    files.Add("level", texture);
    const std::string path = folder.Path("level");
    ASSERT_TRUE(files.Write("level", path));

    GUITexture* loaded = dynamic_cast<GUITexture*>(InstanceIDToObject(manager->GetInstanceIDFromPathAndFileID(path, files.GetPathID("level", element))));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded, element);
    Texture* loadedTexture = loaded->GetTexture();
    ASSERT_NE(loadedTexture, nullptr);
    EXPECT_NE(loadedTexture, texture);
    EXPECT_EQ(loadedTexture->GetDataWidth(), 4);
    EXPECT_EQ(loaded->GetColor(), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(loaded->GetPixelInset(), Rectf(-8, 4, 16, 12));
    // Placement in a 200 x 100 camera at (10, 20): centre (110, 45), size (100, 25), then the
    // inset moves it by (-8, 4) and grows it by (16, 12).
    EXPECT_EQ(loaded->GetScreenRect(Rectf(10, 20, 200, 100)), Rectf(52, 36.5f, 116, 37));

    GameObject* loadedGameObject = loaded->GetGameObjectPtr();
    ASSERT_NE(loadedGameObject, nullptr);
    EXPECT_STREQ(loadedGameObject->GetName(), "Logo");
    DestroyObjectWithChecks(loadedGameObject);
    DeleteObjectWithLabel(loadedTexture);
}
// Channels clamp to 0..1 and round to the nearest of 256 steps, halves up. The product 255 * v
// must not be rounded through float: 255 * 0x1.0101p-9 is 0.49999997, which plus 0.5 in float
// is 1.
TEST(GUITextureColor, ChannelsClampAndRoundToTheNearestByte)
{
    struct Case
    {
        const char* name;
        float value;
        uint8_t expected;
    } const cases[] = {
        {"0", 0.0f, 0},
        {"1", 1.0f, 255},
        {"0.5 (127.5) rounds up", 0.5f, 128},
        {"just below half a step", 0x1.0101p-9f, 0},
        {"one step", 1.0f / 255.0f, 1},
        {"below 0", -0.25f, 0},
        {"above 1", 3.0f, 255},
        {"NaN", std::nanf(""), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ColorRGBA32 color = GUITexture::ToVertexColor(ColorRGBAf(c.value, 0.25f, 1.0f, c.value));
        EXPECT_EQ(color.r, c.expected);
        EXPECT_EQ(color.g, 64); // 63.75
        EXPECT_EQ(color.b, 255);
        EXPECT_EQ(color.a, c.expected);
    }
}
} // namespace
