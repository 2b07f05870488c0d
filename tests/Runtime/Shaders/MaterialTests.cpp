// Materials: the sheet built from the shader's defaults and the saved values, colours in linear
// space, per-renderer copies, render queues, and the stored form through the data builder and
// the persistent manager.
#include "External/quelvar/State/PropertySheet.h"
#include "External/quelvar/State/TexEnv.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "Runtime/Utilities/File.h"
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tests/Runtime/Shaders/ShaderAssetTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TextureDouble.h"
#include "tools/databuilder/BuiltinShaderTexts.h"
#include "tools/databuilder/PlayerDataBuilder.h"

#include <cmath>

namespace
{
// The test asset class of the persistent-manager fixture must be registered before the class
// registry is initialised, whichever test of this binary runs first.
class ShaderFileTestEnvironment : public ::testing::Environment
{
public:
    // gtest calls this once before the first case that runs, so the setup does not depend on the
    // filter or on the order of the cases.
    void SetUp() override { InitializeSerializeTests(); }
};
::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new ShaderFileTestEnvironment);

// Declares one property of each kind the cases need. _Color and _Dir both hold four floats and
// differ only in their declared type, which decides whether colour space conversion applies. The
// Transparent queue tag is what the render queue checks read back as 3000.
const char kColorShader[] =
    "Shader \"Test/Colors\" { Properties { _Color (\"Main\", Color) = (1, 1, 1, 1) _Dir (\"Dir\", Vector) = (0, 0, 0, 0)"
    " _Gloss (\"Gloss\", Float) = 0.25 _MainTex (\"Base\", 2D) = \"white\" {} }"
    " SubShader { Tags { \"Queue\" = \"Transparent\" } Pass { } } }";

// Init returns the same ID for the same name, so the cases can look a name up again at each use
// instead of keeping the ID.
int ID(const char* name)
{
    return Quelvar::PropertyName::Init(name);
}

// Reads the built sheet, not the saved values, so a colour comes back as the shader would receive
// it, after any conversion to linear space.
std::vector<float> VectorOf(Mirel::Material& material, const char* name)
{
    float value[4];
    material.GetProperties().GetVectorProperty(ID(name), value);
    return {value[0], value[1], value[2], value[3]};
}

TEST_F(ShaderAssetTest, GammaToLinear)
{
    struct Case
    {
        float gamma, linear;
    };
    // The rows cover each branch of the curve. Up to 0.04045 the value is divided by 12.92; up to
    // 1 it is ((x + 0.055) / 1.055) ^ 2.4, so 0.5 gives 0.214. Above 1 the expected values follow
    // the plain power x ^ 2.4: 1.5 gives 2.646 and 2 gives 5.278, where the offset form would give
    // about 2.54 for 1.5.
    const Case cases[] = {{0.0f, 0.0f}, {0.04045f, 0.04045f / 12.92f}, {0.5f, 0.214041f}, {1.0f, 1.0f}, {1.5f, 2.6461f}, {2.0f, 5.278f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.gamma);
        EXPECT_NEAR(GammaToLinearSpace(c.gamma), c.linear, 0.001f);
    }
}

TEST_F(ShaderAssetTest, LinearColorsReachTheSheetOnlyForColorProperties)
{
    Shader* shader = MakeShader(kColorShader);
    Mirel::Material* material = MakeMaterial(*shader);
    SetActiveColorSpace(1);
    // Both properties get the same value, so a difference in the sheet can only come from their
    // declared types.
    material->SetColor(ID("_Color"), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    material->SetColor(ID("_Dir"), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    const std::vector<float> color = VectorOf(*material, "_Color");
    EXPECT_NEAR(color[0], 0.214f, 0.001f);
    EXPECT_NEAR(color[2], 0.214f, 0.001f);
    EXPECT_FLOAT_EQ(color[3], 0.5f); // alpha unchanged
    EXPECT_EQ(VectorOf(*material, "_Dir"), (std::vector<float> {0.5f, 0.5f, 0.5f, 0.5f}));
    FastPropertyName key;
    key.id = ID("_Color");
    EXPECT_FLOAT_EQ(material->GetSavedProperties().m_Colors[key].r, 0.5f); // saved as authored

    // Component 1 is green, and 1.5 ^ 2.4 is about 2.646. Component 3 is alpha, which stays as
    // given even above 1.
    material->SetColorComponent(ID("_Color"), 1, 1.5f);
    material->SetColorComponent(ID("_Color"), 3, 1.5f);
    EXPECT_NEAR(VectorOf(*material, "_Color")[1], 2.65f, 0.01f);
    EXPECT_FLOAT_EQ(VectorOf(*material, "_Color")[3], 1.5f);

    // A rebuild converts the saved colours again; in gamma space nothing is converted.
    material->InvalidateProperties();
    // The rebuild starts from the saved 0.5. Had the linear value been written back to the saved
    // record, a second conversion would turn 0.214 into about 0.038.
    EXPECT_NEAR(VectorOf(*material, "_Color")[0], 0.214f, 0.001f);
    SetActiveColorSpace(0);
    material->InvalidateProperties();
    EXPECT_FLOAT_EQ(VectorOf(*material, "_Color")[0], 0.5f);
}

TEST_F(ShaderAssetTest, RenderQueueAndPassCountComeFromTheShader)
{
    Shader* shader = MakeShader(kColorShader);
    Mirel::Material* material = MakeMaterial(*shader);
    // Nothing here sets a queue on the material, so the number comes from the shader's Queue tag.
    EXPECT_EQ(material->GetRenderQueue(), 3000);
    EXPECT_EQ(material->GetPassCount(), 1);
    EXPECT_EQ(shader->GetUserCount(), 1);
    EXPECT_TRUE(material->HasProperty(ID("_Gloss")));
    EXPECT_FALSE(material->HasProperty(ID("_NotDeclared")));
    EXPECT_STREQ(material->GetName(), "Test/Colors");
    material->InvalidateProperties();
    // The user count follows the built sheets: a material whose sheet is built counts as one user,
    // and discarding the sheet gives that use back.
    EXPECT_EQ(shader->GetUserCount(), 0);
}

TEST_F(ShaderAssetTest, SavedValuesForUndeclaredPropertiesWaitForAShaderThatDeclaresThem)
{
    Shader* plain = MakeShader("Shader \"Test/Plain\" { SubShader { Pass { } } }");
    Shader* colors = MakeShader(kColorShader);
    Mirel::Material* material = MakeMaterial(*plain);
    FastPropertyName gloss;
    gloss.id = ID("_Gloss");
    // Written straight into the saved record, as if left over from another shader. The rebuild
    // must keep it out of the sheet yet not erase it.
    material->GetSavedProperties().m_Floats[gloss] = 0.75f;
    material->InvalidateProperties();
    EXPECT_FALSE(material->HasProperty(ID("_Gloss")));
    EXPECT_EQ(material->GetSavedProperties().m_Floats.count(gloss), 1u);
    material->SetShader(colors);
    // The saved 0.75 wins over the shader's default of 0.25 once a shader declares the property.
    EXPECT_FLOAT_EQ(material->GetProperties().GetFloatProperty(ID("_Gloss")), 0.75f);
    // The other defaults were added as saved values; the texture's automatic vectors were not.
    FastPropertyName st;
    st.id = ID("_MainTex_ST");
    // Scale and offset are already kept in the texture's own record, so a saved _MainTex_ST colour
    // would hold the same values twice.
    EXPECT_EQ(material->GetSavedProperties().m_Colors.count(st), 0u);
    FastPropertyName dir;
    dir.id = ID("_Dir");
    EXPECT_EQ(material->GetSavedProperties().m_Colors.count(dir), 1u);
    FastPropertyName tex;
    tex.id = ID("_MainTex");
    ASSERT_EQ(material->GetSavedProperties().m_TexEnvs.count(tex), 1u);
    // Indexing a map adds a missing entry, so the presence check has to come first and has to be
    // fatal.
    EXPECT_FLOAT_EQ(material->GetSavedProperties().m_TexEnvs[tex].m_Scale.x, 1.0f);
}

TEST_F(ShaderAssetTest, InstancesAreMadeOncePerRenderer)
{
    Shader* shader = MakeShader(kColorShader);
    Mirel::Material* shared = MakeMaterial(*shader);
    shared->SetName("Shared");
    shared->SetFloat(ID("_Gloss"), 0.5f);
    // The owner is only a number to compare here; no renderer with this ID is created.
    const int renderer = 4242;
    LogCapture log;
    Mirel::Material* copy = Mirel::Material::GetInstantiatedMaterial(shared, renderer, true);
    ASSERT_NE(copy, nullptr);
    Adopt(copy);
    EXPECT_NE(copy, shared);
    EXPECT_STREQ(copy->GetName(), "Shared (Instance)");
    EXPECT_EQ(copy->GetOwner(), renderer);
    EXPECT_EQ(copy->GetShader(), shader);
    EXPECT_FLOAT_EQ(copy->GetProperties().GetFloatProperty(ID("_Gloss")), 0.5f);
    // Asking again with the renderer's own copy returns that copy. Without this check on the
    // owner, each access would make another instance.
    EXPECT_EQ(Mirel::Material::GetInstantiatedMaterial(copy, renderer, true), copy);
    EXPECT_EQ(log.Count(), 0u);
    // The shared material and its copy each have a built sheet on this shader, which makes two
    // users.
    EXPECT_EQ(shader->GetUserCount(), 2);

    // Outside a running world, without the flag: the edit-mode message, and still a copy.
    Mirel::Material* other = Mirel::Material::GetInstantiatedMaterial(shared, renderer + 1, false);
    Adopt(other);
    EXPECT_NE(other, copy);
    // The expected count depends on whether a world is running in this binary. The log was still
    // empty after the calls above, so one message can only come from this request.
    EXPECT_EQ(log.CountContaining("Instantiating material due to calling renderer.material during edit mode."), IsWorldRunning() ? 0u : 1u);
    // The copy's sheet is its own.
    other->SetFloat(ID("_Gloss"), 0.1f);
    EXPECT_FLOAT_EQ(shared->GetProperties().GetFloatProperty(ID("_Gloss")), 0.5f);
}

TEST_F(ShaderAssetTest, MaterialWithoutShaderUsesTheErrorShader)
{
    Mirel::Material* material = Mirel::Material::GetDefaultMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetHideFlags(), 13);
    EXPECT_EQ(Mirel::Material::GetDefaultMaterial(), material);
    EXPECT_EQ(material->GetShader(), Shader::GetDefaultShader());
    // The outer GetShader gives the shader asset, the inner one the parsed shader it holds.
    EXPECT_EQ(material->GetShader()->GetShader(), Shader::GetErrorShader());
    EXPECT_EQ(material->GetPassCount(), 1);
    EXPECT_NE(material->SetPass(0), nullptr);
}

// Joins the helpers that make shaders and materials with the manager and folder that cases need to
// write a file and load it back.
class MaterialFileTest : public ShaderAssetTest, public PersistentManagerFixture
{
};

TEST_F(MaterialFileTest, RoundTripThroughTheDataBuilderAndThePersistentManager)
{
    Shader* shader = MakeShader(kColorShader, false);
    shader->SetName("Colors.shader");
    Mirel::Material* material = MakeMaterial(*shader);
    material->SetName("Glass.mat");
    material->SetColor(ID("_Color"), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    material->SetFloat(ID("_Gloss"), 0.875f);
    // Components 0 and 1 are the scale's x and y, 2 and 3 the offset's x and y, in the same order
    // as the _MainTex_ST vector. The checks below therefore find 2 in m_Scale.x and st[0], and 0.5
    // in m_Offset.y and st[3].
    material->SetTextureScaleOffsetComponent(ID("_MainTex"), 0, 2.0f);
    material->SetTextureScaleOffsetComponent(ID("_MainTex"), 3, 0.5f);
    FastPropertyName extra;
    extra.id = ID("_Undeclared");
    // No shader in this case declares this float, so it can only survive in the saved values.
    material->GetSavedProperties().m_Floats[extra] = 3.0f;

    DataBuilder::SerializedFileDescription file;
    // The shader goes into the same file as the material, so the material's reference to it can be
    // resolved on loading. The path IDs chosen here are the ones the lookup below uses.
    file.objects.push_back(DataBuilder::ObjectDescription {.pathID = 1, .object = shader});
    file.objects.push_back(DataBuilder::ObjectDescription {.pathID = 2, .object = material});
    const std::string path = folder.Write("materials.assets", DataBuilder::WriteSerializedFile(file));

    Mirel::Material* loaded = CastToMaterial(InstanceIDToObject(manager->GetInstanceIDFromPathAndFileID(path, 2)));
    ASSERT_NE(loaded, nullptr);
    // Without this check, a lookup that returned the original object would let every later
    // comparison pass.
    ASSERT_NE(loaded, material);
    Adopt(loaded);
    Shader* loadedShader = loaded->GetShader();
    ASSERT_NE(loadedShader, nullptr);
    Adopt(loadedShader);
    EXPECT_NE(loadedShader, shader);
    // This is the name declared in the shader's text, not the asset name Colors.shader set above.
    EXPECT_EQ(loadedShader->GetShaderName(), "Test/Colors");
    EXPECT_TRUE(loadedShader->IsSupported());
    EXPECT_STREQ(loaded->GetName(), "Glass.mat");
    EXPECT_FALSE(loaded->HasBuiltProperties()); // built on first use
    // The first read of the sheet, which builds it, so the check for an unbuilt sheet has to stay
    // above it. The four values are exact in binary, which allows an exact comparison.
    EXPECT_EQ(VectorOf(*loaded, "_Color"), (std::vector<float> {0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_FLOAT_EQ(loaded->GetProperties().GetFloatProperty(ID("_Gloss")), 0.875f);
    EXPECT_EQ(loaded->GetSavedProperties().m_Floats.count(extra), 1u);
    EXPECT_FALSE(loaded->HasProperty(ID("_Undeclared")));
    FastPropertyName tex;
    tex.id = ID("_MainTex");
    EXPECT_FLOAT_EQ(loaded->GetSavedProperties().m_TexEnvs[tex].m_Scale.x, 2.0f);
    EXPECT_FLOAT_EQ(loaded->GetSavedProperties().m_TexEnvs[tex].m_Offset.y, 0.5f);
    float st[4];
    loaded->GetProperties().GetVectorProperty(ID("_MainTex_ST"), st);
    EXPECT_FLOAT_EQ(st[0], 2.0f);
    EXPECT_FLOAT_EQ(st[3], 0.5f);
    EXPECT_EQ(loaded->GetRenderQueue(), 3000);
}
}

namespace
{
TEST_F(MaterialFileTest, BuiltinResourcesHoldTheProjectsShaders)
{
    const std::string path = folder.Path("builtin resources");
    ASSERT_TRUE(DataBuilder::WriteBuiltinResources(path));
    // Every shader text of the project is stored under its row and compiles when loaded.
    int found = 0;
    for (const BuiltinResourceRow& row : GetBuiltinResourceRows())
    {
        bool hasText = false;
        for (const DataBuilder::BuiltinShaderText& text : DataBuilder::GetBuiltinShaderTexts())
            hasText = hasText || std::string(text.fileName) == row.name;
        // Rows that do not match a shader text by file name are other resources and are not
        // counted.
        if (!hasText)
            continue;
        SCOPED_TRACE(row.name);
        ++found;
        Shader* shader = CastToShader(InstanceIDToObject(manager->GetInstanceIDFromPathAndFileID(path, row.localFileID)));
        ASSERT_NE(shader, nullptr);
        Adopt(shader);
        // The qualified call reads the asset's own name, which is the file name of the row;
        // GetShaderName below gives the name declared in the text.
        EXPECT_STREQ(shader->TextAsset::GetName(), row.name);
        EXPECT_FALSE(shader->GetScript().empty());
        EXPECT_TRUE(shader->IsSupported());
        EXPECT_FALSE(shader->GetShaderName().empty());
    }
    // A lower bound, so more shaders can be added without touching this test. It also fails when
    // no row matches and the loop has checked nothing.
    EXPECT_GE(found, 8);

    // Objects in the built-in file are found by fixed local IDs, so changing a row's number would
    // break this lookup and the one for the diffuse material.
    Shader* gui = CastToShader(InstanceIDToObject(manager->GetInstanceIDFromPathAndFileID(path, 9002)));
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(gui->GetShaderName(), "Hidden/Internal-GUITexture");
    EXPECT_EQ(gui->GetQueue(), 4000);

    Mirel::Material* diffuse = CastToMaterial(InstanceIDToObject(manager->GetInstanceIDFromPathAndFileID(path, 10302)));
    ASSERT_NE(diffuse, nullptr);
    Adopt(diffuse);
    EXPECT_STREQ(diffuse->GetName(), "Default-Diffuse.mat");
    EXPECT_EQ(diffuse->GetShader()->GetShaderName(), "Diffuse");
    EXPECT_TRUE(diffuse->GetShader()->IsSupported());
    EXPECT_TRUE(diffuse->HasProperty(ID("_Color")));
    EXPECT_EQ(diffuse->GetPassCount(), 1);
}
}

namespace
{
TEST_F(ShaderAssetTest, TexturesAreBoundThroughTheSavedRecordAndTheSheet)
{
    Shader* shader = MakeShader(kColorShader);
    Mirel::Material* material = MakeMaterial(*shader);
    TextureDouble* texture = NewRegisteredTextureDouble(ClassID(Texture2D));
    Adopt(texture);
    material->SetTexture(ID("_MainTex"), texture);
    EXPECT_EQ(material->GetTexture(ID("_MainTex")), texture);
    const Quelvar::TexEnv* env = material->GetProperties().FindTexEnv(ID("_MainTex"));
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->GetBindingTexture(), texture->GetTextureID());
    EXPECT_TRUE(env->IsLinked());
    // A rebuild binds the saved texture again.
    material->InvalidateProperties();
    // The environment is looked up anew, because the pointer taken earlier belongs to the sheet
    // that was just discarded.
    EXPECT_EQ(material->GetProperties().FindTexEnv(ID("_MainTex"))->GetBindingTexture(), texture->GetTextureID());
    material->SetTexture(ID("_MainTex"), nullptr);
    EXPECT_EQ(material->GetTexture(ID("_MainTex")), nullptr);
    // Clearing the texture leaves the environment in the sheet, now with texture ID 0.
    EXPECT_EQ(material->GetProperties().FindTexEnv(ID("_MainTex"))->GetTexture(), 0u);
}
}

namespace
{
TEST_F(MaterialFileTest, PlayerNameRegistryListsTheBuiltinShaders)
{
    const std::string data = folder.Path("Data");
    // The folder must exist before the builder writes its files into it.
    ASSERT_TRUE(CreateDirectory(data));
    ASSERT_TRUE(DataBuilder::WritePlayerDataFolder(DataBuilder::MainDataDescription(), data));
    // Sends the built-in resources path to the file just written. It has to be in place before the
    // registry's shaders are looked up, since they live in that file and not in mainData.
    manager->SetPathRemap(kBuiltinResourcesPath, data + "/mirel default resources");
    const std::string mainData = data + "/mainData";
    // The registry sits at the path ID of its fixed slot in the main data. The cast gives null
    // both for a missing object and for one of another class.
    ScriptMapper* mapper = dynamic_cast<ScriptMapper*>(
        InstanceIDToObject(manager->GetInstanceIDFromPathAndFileID(mainData, DataBuilder::MainDataPathID(kScriptMapperSlot))));
    ASSERT_NE(mapper, nullptr);
    Adopt(mapper);
    EXPECT_GE(mapper->GetObjectToName().size(), 8u);
    struct Case
    {
        const char* name;
        const char* fileName;
    };
    const Case cases[] = {
        {"Hidden/Internal-GUITexture", "Internal-GUITexture.shader"},
        {"Diffuse", "Normal-Diffuse.shader"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The lookup goes by declared name, and the asset found must carry the file name: Diffuse
        // leads to Normal-Diffuse.shader.
        Shader* shader = mapper->FindShader(c.name);
        ASSERT_NE(shader, nullptr);
        Adopt(shader);
        EXPECT_EQ(shader->GetShaderName(), c.name);
        EXPECT_STREQ(shader->TextAsset::GetName(), c.fileName);
        EXPECT_TRUE(shader->IsSupported());
    }
}
}
