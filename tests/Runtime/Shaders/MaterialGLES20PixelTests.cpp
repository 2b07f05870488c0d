// Materials drawn on the OpenGL ES 2.0 device (Mesa pbuffer), read back: a material without a
// shader draws the error shader's magenta; a material's colour reaches the pixels through its
// property sheet, converted to linear space when the project renders in linear space.
#include "External/quelvar/State/PropertySheet.h"
#include "External/quelvar/Library/ShaderCompiler.h"
#include "External/quelvar/State/TexEnv.h"
#include "Runtime/BaseClasses/ProcessHooks.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/GfxDevice/GLES20DrawTestFixture.h"

#include <cstdio>
#include <string>

namespace
{
class MaterialPixelTest : public GLES20DrawTest
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        GLES20DrawTest::SetUp();
        m_SavedColorSpace = GetActiveColorSpace();
    }
    void TearDown() override
    {
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object* object = Object::FindByInstanceID(*it))
                DeleteObjectWithLabel(object);
        // The error shader holds this device's state objects: it goes with the device.
        Shader::CleanupClass();
        Quelvar::InitShaderGlobals();
        SetActiveColorSpace(m_SavedColorSpace);
        GLES20DrawTest::TearDown();
    }
    Mirel::Material* NewMaterial()
    {
        Mirel::Material* material = CastToMaterial(CreateObjectOfClass(ClassID(Material), 0, kMemBaseObject, kCreateObjectDefault));
        m_Made.push_back(material->GetInstanceID());
        material->Reset();
        return material;
    }
    Shader* NewShader(const char* text)
    {
        Shader* shader = CastToShader(CreateObjectOfClass(ClassID(Shader), 0, kMemBaseObject, kCreateObjectDefault));
        m_Made.push_back(shader->GetInstanceID());
        shader->SetText(text);
        return shader;
    }
    void DrawWith(Mirel::Material& material)
    {
        ClearTo(0, 0, 0, 1);
        ASSERT_NE(material.SetPass(0), nullptr);
        const float white[4] = {1, 1, 1, 1};
        DrawFullQuad(white);
    }

    std::vector<int32_t> m_Made;
    int m_SavedColorSpace = -1;
};

TEST_F(MaterialPixelTest, MaterialWithoutShaderDrawsMagenta)
{
    Mirel::Material* material = NewMaterial();
    ASSERT_EQ(material->GetShader(), Shader::GetDefaultShader());
    DrawWith(*material);
    ExpectColor(ReadPixel(kSize / 2, kSize / 2), {255, 0, 255, 255});
    ExpectColor(ReadPixel(1, 1), {255, 0, 255, 255});
}

TEST_F(MaterialPixelTest, MaterialColorReachesThePixels)
{
    Shader* shader = NewShader("Shader \"Test/Constant\" { Properties { _Color (\"Main\", Color) = (0, 0, 1, 1) }"
                               " SubShader { Pass { SetTexture [_Dummy] { constantColor [_Color] combine constant } } } }");
    ASSERT_TRUE(shader->IsSupported());
    Mirel::Material* material = NewMaterial();
    material->SetShader(shader);
    DrawWith(*material);
    ExpectColor(ReadPixel(kSize / 2, kSize / 2), {0, 0, 255, 255}); // the shader's default

    const int color = Quelvar::PropertyName::Init("_Color");
    material->SetColor(color, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    DrawWith(*material);
    ExpectColor(ReadPixel(kSize / 2, kSize / 2), {0, 255, 0, 255});

    SetActiveColorSpace(1);
    material->SetColor(color, ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    DrawWith(*material);
    ExpectColor(ReadPixel(kSize / 2, kSize / 2), {ToByte(0.214f), ToByte(0.214f), ToByte(0.214f), 255});
}
}

namespace
{
// The project's own GUI texture shader, compiled from its file: the texture times the vertex
// colour, doubled, blended over the frame.
TEST_F(MaterialPixelTest, BuiltinGUITextureShaderDrawsTheTextureTimesTheColourDoubled)
{
    std::FILE* file = std::fopen(MIREL_BUILTIN_SHADERS_DIR "/Internal-GUITexture.shader", "rb");
    ASSERT_NE(file, nullptr);
    std::string text;
    char buffer[512];
    for (size_t got; (got = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
        text.append(buffer, got);
    std::fclose(file);
    Shader* shader = NewShader(text.c_str());
    ASSERT_TRUE(shader->IsSupported());
    EXPECT_EQ(shader->GetQueue(), 4000);
    Mirel::Material* material = NewMaterial();
    material->SetShader(shader);
    const TextureID texture = MakeTexture(200, 100, 40, 255);
    const int mainTex = Quelvar::PropertyName::Init("_MainTex");
    // A GL texture of the fixture, bound directly as the GUI layer binds its textures.
    Quelvar::PropertySheet& sheet = const_cast<Quelvar::PropertySheet&>(material->GetProperties());
    sheet.GetOrCreateTexEnv(mainTex)->SetTextureID(texture, 1.0f, 1.0f);

    ClearTo(0, 0, 0, 1);
    ASSERT_NE(material->SetPass(0), nullptr);
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    DrawFullQuad(grey);
    ExpectColor(ReadPixel(kSize / 2, kSize / 2), {200, 100, 40, 255}, 3);
}
}
