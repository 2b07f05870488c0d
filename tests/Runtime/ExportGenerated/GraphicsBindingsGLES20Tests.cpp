// Graphics.DrawTexture called from managed code as scripts call it, drawn on the OpenGL ES 2.0
// device (Mesa pbuffer) through DrawGUITexture with the project's GUI texture shader, pixels
// read back: the default material, a given material, a source rectangle, and a null texture.
#include "Runtime/Camera/RenderLayers/DrawGUITexture.h"

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "External/quelvar/Library/ShaderCompiler.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Camera/RenderLayers/GUITextureShaderTestSupport.h"
#include "tests/Runtime/ExportGenerated/EngineCallTest.h"
#include "tests/Runtime/GfxDevice/GLES20DrawTestFixture.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"
#include "tests/Support/LogCapture.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
class DrawTextureBindingTest : public GLES20DrawTest
{
protected:
    void SetUp() override
    {
        EnsureTestScriptingRuntime();
        InitializeEngineClassesOnce();
        GLES20DrawTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Working = std::make_unique<ScopedWorkingFolder>(TestDataFolder());
        m_Manager = std::make_unique<MonoManager>(std::vector<std::string>{"MirelEngine.dll"});
        ASSERT_EQ(m_Manager->AfterLoad(), kReloadAssemblySuccess);
        m_Shader = CreateGUITextureShaderForTest();
        ASSERT_NE(m_Shader, nullptr);
        ASSERT_NE(GetGUITextureMaterial(), nullptr);
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
        ClearTo(0, 0, 0, 1);
        // Window pixel space with y downwards, as the GUI pass draws.
        Matrix4x4f projection;
        projection.SetOrtho(0, kSize, kSize, 0, -1, 100);
        m_Device->SetProjectionMatrix(projection);
        m_Device->SetViewMatrix(Matrix4x4f::identity);
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DeleteObjectWithLabel(object);
        DeleteObjectWithLabel(m_Shader);
        Shader::CleanupClass();
        Quelvar::InitShaderGlobals();
        m_Manager.reset();
        m_Working.reset();
        GLES20DrawTest::TearDown();
    }

    // A width x height texture of the texels (rows from the bottom), point sampled and clamped.
    MonoObject* NewTexture(int width, int height, const ColorRGBAf* texels)
    {
        Texture2D* texture = CreateTexture2DFromCode(kAfterLoadFromCode, kMemBaseObject);
        m_Objects.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0));
        texture->SetFilterMode(0);
        texture->SetWrapMode(1);
        EXPECT_TRUE(texture->SetPixels(0, 0, width, height, width * height, texels));
        texture->Apply(false, false);
        return GetScriptingWrapper(texture);
    }
    MonoObject* NewTexture(int size, const ColorRGBAf* texels) { return NewTexture(size, size, texels); }

    // A 2 x 2 texture: bottom row red, top row blue.
    MonoObject* NewTexture()
    {
        const ColorRGBAf red(1, 0, 0, 1), blue(0, 0, 1, 1);
        const ColorRGBAf texels[] = {red, red, blue, blue};
        return NewTexture(2, texels);
    }

    // A 4 x 4 texture of columns: green, red, red, white at half alpha.
    MonoObject* NewColumnTexture()
    {
        const ColorRGBAf columns[4] = {ColorRGBAf(0, 1, 0, 1), ColorRGBAf(1, 0, 0, 1), ColorRGBAf(1, 0, 0, 1), ColorRGBAf(1, 1, 1, 0.5f)};
        ColorRGBAf texels[16];
        for (int i = 0; i < 16; ++i)
            texels[i] = columns[i % 4];
        return NewTexture(4, texels);
    }

    // The engine class's method of that name with this many parameters (the forms used here
    // have unique counts).
    MonoMethod* EngineMethod(const char* className, const char* name, int parameterCount)
    {
        MonoClass* klass = mono_class_from_name(m_Manager->GetEngineImage(), "MirelEngine", className);
        MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, name, parameterCount) : nullptr;
        EXPECT_NE(method, nullptr) << className << "." << name << " with " << parameterCount << " parameters";
        return method;
    }
    MonoMethod* DrawTextureMethod(int parameterCount) { return EngineMethod("Graphics", "DrawTexture", parameterCount); }

    // Graphics.DrawTexture(Rect, Texture).
    std::string DrawTexture(const Rectf& screenRect, MonoObject* texture)
    {
        Rectf rect = screenRect;
        void* arguments[] = {&rect, texture};
        return Invoke(DrawTextureMethod(2), arguments);
    }

    // Graphics.DrawTexture(Rect, Texture, Rect, int, int, int, int, Material).
    std::string DrawTexture(const Rectf& screenRect, MonoObject* texture, const Rectf& sourceRect, MonoObject* material)
    {
        Rectf rect = screenRect, source = sourceRect;
        int zero = 0;
        void* arguments[] = {&rect, texture, &source, &zero, &zero, &zero, &zero, material};
        return Invoke(DrawTextureMethod(8), arguments);
    }

    std::string Invoke(MonoMethod* method, void** arguments)
    {
        if (method == nullptr)
            return "no method";
        MonoObject* exception = nullptr;
        mono_runtime_invoke(method, nullptr, arguments, &exception);
        return DescribeManagedException(exception);
    }

    int DrawCalls() { return m_Device->GetFrameStats().drawCalls; }

    std::vector<Object*> m_Objects;
    Shader* m_Shader = nullptr;

private:
    std::unique_ptr<ScopedWorkingFolder> m_Working;
    std::unique_ptr<MonoManager> m_Manager;
};

void ExpectPixel(const std::array<uint8_t, 4>& actual, const std::array<int, 4>& expected)
{
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_NEAR(actual[channel], expected[channel], 3) << "channel " << channel;
}

const std::array<int, 4> kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};
}

TEST_F(DrawTextureBindingTest, ANullMaterialDrawsWithTheDefaultGUITextureMaterial)
{
    MonoObject* texture = NewTexture();
    const int before = DrawCalls();
    ASSERT_EQ(DrawTexture(Rectf(8, 8, 16, 16), texture), "");
    EXPECT_EQ(DrawCalls() - before, 1);
    // GUI y 8..24 = window rows 40..56; the top row (blue) drawn above the bottom row (red).
    ExpectPixel(ReadPixel(16, 52), kBlue);
    ExpectPixel(ReadPixel(16, 44), kRed);
    ExpectPixel(ReadPixel(26, 48), kBlack);
    ExpectPixel(ReadPixel(16, 38), kBlack);
}

// DrawTexture(Rect, Texture) goes down the chain of forms with the whole texture, no borders
// (the first texel column keeps its stretched width of four pixels) and the colour 128 grey,
// which the shader doubles to draw the texels as they are (half alpha stays half).
TEST_F(DrawTextureBindingTest, TheShortestFormDrawsTheWholeTextureUntintedWithoutBorders)
{
    MonoObject* texture = NewColumnTexture();
    ASSERT_EQ(DrawTexture(Rectf(8, 8, 16, 16), texture), "");
    // Texel columns at GUI x 8..12, 12..16, 16..20, 20..24; window rows 40..56.
    ExpectPixel(ReadPixel(9, 48), {0, 255, 0, 255});
    ExpectPixel(ReadPixel(11, 48), {0, 255, 0, 255});
    ExpectPixel(ReadPixel(13, 48), kRed);
    ExpectPixel(ReadPixel(18, 48), kRed);
    const std::array<uint8_t, 4> half = ReadPixel(22, 48);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(half[channel], 128, 4) << "channel " << channel;
    ExpectPixel(ReadPixel(26, 48), kBlack);
}

TEST_F(DrawTextureBindingTest, TheSourceRectAndAGivenMaterialGoThrough)
{
    MonoObject* texture = NewTexture();
    MonoObject* material = GetScriptingWrapper(GetGUITextureMaterial());
    ASSERT_NE(material, nullptr);
    // Only the texture's bottom half (red), over the whole rectangle.
    ASSERT_EQ(DrawTexture(Rectf(32, 8, 16, 16), texture, Rectf(0, 0, 1, 0.5f), material), "");
    ExpectPixel(ReadPixel(40, 52), kRed);
    ExpectPixel(ReadPixel(40, 44), kRed);
}

namespace
{
// The texel (x, y from the bottom) of the coordinate textures below: red 20 x, green 9 y.
std::array<int, 4> CoordinateTexel(int x, int y)
{
    return {20 * x, 9 * y, 0, 255};
}
}

// A source rectangle of a texture whose sides are not powers of two (the device holds it padded
// to the next ones) shows exactly that region, texel for texel: 12 x 26 as a sheet of 6 x 13
// frames, and 16 x 32 beside it. Each texel is drawn 4 x 4 pixels large and sampled at the
// middle of its block.
TEST_F(DrawTextureBindingTest, ASourceRectOfANonPowerOfTwoTextureShowsExactlyThatRegion)
{
    const struct
    {
        int width, height;       // texture
        int x, y, w, h;          // region in texels, y from the bottom
    } cases[] = {
        {12, 26, 6, 13, 6, 13}, {12, 26, 0, 0, 6, 13}, {12, 26, 3, 5, 4, 7}, {16, 32, 8, 16, 4, 7}, {5, 3, 1, 1, 3, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", region at " + std::to_string(c.x) + ", " +
                     std::to_string(c.y));
        std::vector<ColorRGBAf> texels;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                texels.emplace_back(20 * x / 255.0f, 9 * y / 255.0f, 0.0f, 1.0f);
        MonoObject* texture = NewTexture(c.width, c.height, texels.data());
        ClearTo(0, 0, 0, 1);
        const Rectf source(static_cast<float>(c.x) / c.width, static_cast<float>(c.y) / c.height, static_cast<float>(c.w) / c.width,
                           static_cast<float>(c.h) / c.height);
        ASSERT_EQ(DrawTexture(Rectf(4, 4, 4.0f * c.w, 4.0f * c.h), texture, source, nullptr), "");
        // GUI (4 + 4 i + 2, 4 + 4 j + 2) shows texel (x + i, y + h - 1 - j); window rows run up.
        for (int j = 0; j < c.h; ++j)
            for (int i = 0; i < c.w; ++i)
            {
                SCOPED_TRACE("texel " + std::to_string(i) + ", " + std::to_string(j) + " of the region from its top left");
                ExpectPixel(ReadPixel(4 + 4 * i + 2, kSize - 1 - (4 + 4 * j + 2)), CoordinateTexel(c.x + i, c.y + c.h - 1 - j));
            }
        ExpectPixel(ReadPixel(4 + 4 * c.w + 1, kSize - 1 - 6), kBlack);
    }
}

TEST_F(DrawTextureBindingTest, ANullTextureIsReportedAndNothingIsDrawn)
{
    LogCapture log;
    const int before = DrawCalls();
    EXPECT_EQ(DrawTexture(Rectf(0, 0, kSize, kSize), nullptr), "");
    EXPECT_TRUE(log.Contains("DrawGUITexture: texture is null"));
    EXPECT_EQ(DrawCalls(), before);
    ExpectPixel(ReadPixel(32, 32), kBlack);

    // A texture destroyed behind its wrapper counts as null too.
    MonoObject* texture = NewTexture();
    DeleteObjectWithLabel(m_Objects.back());
    m_Objects.pop_back();
    log.Clear();
    EXPECT_EQ(DrawTexture(Rectf(0, 0, kSize, kSize), texture), "");
    EXPECT_TRUE(log.Contains("DrawGUITexture: texture is null"));
    ExpectPixel(ReadPixel(32, 32), kBlack);
}

// GUI.DrawTexture of an image twice as wide as high (columns red, green, blue, yellow) into the
// square window on a repaint of the GUI state: stretched, cropped to its middle half, fitted into
// the middle half of the height; nothing for an unknown mode or on another event.
TEST_F(DrawTextureBindingTest, GUIDrawTextureStretchesCropsOrFitsTheImageOnRepaintOnly)
{
    const bool madeState = GetGUIStatePtr() == nullptr;
    GUIState::Create();
    ASSERT_EQ(Invoke(EngineMethod("Event", "Internal_MakeMasterEventCurrent", 0), nullptr), "");

    Texture2D* stripes = CreateTexture2DFromCode(kAfterLoadFromCode, kMemBaseObject);
    m_Objects.push_back(stripes);
    ASSERT_TRUE(stripes->InitTexture(4, 2, kTexFormatRGBA32, 0));
    stripes->SetFilterMode(0);
    stripes->SetWrapMode(1);
    const ColorRGBAf red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1), yellow(1, 1, 0, 1);
    const ColorRGBAf texels[] = {red, green, blue, yellow, red, green, blue, yellow};
    ASSERT_TRUE(stripes->SetPixels(0, 0, 4, 2, 8, texels));
    stripes->Apply(false, false);
    const std::array<int, 4> kGreen{0, 255, 0, 255}, kYellow{255, 255, 0, 255};

    struct Sample
    {
        int x, y;   // GUI pixels, y down
        std::array<int, 4> colour;
    };
    const struct
    {
        const char* name;
        int eventType;
        int32_t mode;
        std::vector<Sample> samples;
    } cases[] = {
        {"stretched", InputEvent::kRepaint, 0, {{8, 4, kRed}, {24, 32, kGreen}, {40, 32, kBlue}, {56, 60, kYellow}}},
        {"cropped", InputEvent::kRepaint, 1, {{2, 4, kGreen}, {30, 32, kGreen}, {34, 32, kBlue}, {62, 60, kBlue}}},
        {"fitted", InputEvent::kRepaint, 2, {{8, 8, kBlack}, {8, 20, kRed}, {56, 44, kYellow}, {56, 56, kBlack}}},
        {"an unknown mode", InputEvent::kRepaint, 3, {{32, 32, kBlack}}},
        {"a layout event", InputEvent::kLayout, 0, {{32, 32, kBlack}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearTo(0, 0, 0, 1);
        GetGUIState().GetEvent().type = c.eventType;
        Rectf position(0, 0, kSize, kSize);
        int32_t mode = c.mode;
        MonoBoolean alphaBlend = 1;
        float aspect = 0;
        void* arguments[] = {&position, GetScriptingWrapper(stripes), &mode, &alphaBlend, &aspect};
        ASSERT_EQ(Invoke(EngineMethod("GUI", "DrawTexture", 5), arguments), "");
        for (const Sample& sample : c.samples)
        {
            SCOPED_TRACE(std::to_string(sample.x) + ", " + std::to_string(sample.y));
            ExpectPixel(ReadPixel(sample.x, kSize - 1 - sample.y), sample.colour);
        }
    }
    if (madeState)
        GUIState::Cleanup();
}
