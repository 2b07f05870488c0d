// The render settings: defaults and reset, the consistency clamps, the fog vectors and global
// fog mode, ambient and fog colour in the linear colour space, the halo and attenuation textures,
// the fog density at a distance, the after-load work, the stored form's fields and old name, and
// a level's settings read back from its file.
#include "Runtime/Camera/RenderSettings.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/ProcessHooks.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "tests/Runtime/Camera/HaloManagerTestSupport.h"
#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/BuiltinTexturesTestHooks.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Serialize/Transfer/FieldRenameRegistry.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "External/quelvar/State/PropertySheet.h"
#include "External/quelvar/Library/ShaderState.h"
#include "External/quelvar/State/TexEnv.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tools/databuilder/LevelDataBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Keeps the ambient colours and light switch-offs sent to the device and does not pass them on.
// The rest behaves as the null device, including the built-in parameter values that the fixture's
// Vector reads back.
class AmbientRecordingDevice : public GfxDeviceNull
{
public:
    // Copies the four floats, since the pointer belongs to the caller and may not outlive the
    // call.
    void SetAmbient(const float ambient[4]) override { ambients.push_back(std::vector<float>(ambient, ambient + 4)); }
    void DisableLights(int start) override { disables.push_back(start); }
    std::vector<std::vector<float>> ambients;
    std::vector<int> disables;
};

class RenderSettingsTest : public ::testing::Test
{
protected:
    // The settings under test go into the render settings slot, so code that looks them up through
    // the manager table finds this object. The previous occupant and the active colour space are
    // kept for TearDown.
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        InheritMessageHandlersOnce();
        SetGfxDevice(&m_Device);
        m_Settings = static_cast<RenderSettings*>(CreateObjectOfClass(ClassID(RenderSettings), 0, kMemBaseObject, kCreateObjectDefault));
        m_Settings->Reset();
        m_Previous = FindGameManager(kRenderSettingsSlot);
        SetGameManager(kRenderSettingsSlot, m_Settings);
        m_ColorSpace = GetActiveColorSpace();
    }
    // Puts back the process-wide state. The slot is restored before the settings are deleted, so
    // the table does not point at a freed object, and the device, a member of this fixture, is
    // unset last because the deletions before it may still use it.
    void TearDown() override
    {
        SetActiveColorSpace(m_ColorSpace);
        Quelvar::SetGlobalFogMode(0);
        for (GameObject* gameObject : m_Made)
            DestroyObjectWithChecks(gameObject);
        SetGameManager(kRenderSettingsSlot, m_Previous);
        DeleteObjectImmediate(m_Settings);
        SetGfxDevice(nullptr);
    }
    // Returns a pointer into the device's own values, so it shows what the latest ApplyFog wrote.
    const float* Vector(const char* name)
    {
        int index = -1;
        Quelvar::PropertyName::Init(name);
        EXPECT_TRUE(FindBuiltinVectorParam(name, index)) << name;
        return m_Device.GetBuiltinParamValues().GetVectorParam(index);
    }
    // Gives null when no global texture of that name has been set, so callers assert on it before
    // reading the texture ID.
    static const Quelvar::TexEnv* GlobalTexture(const char* name)
    {
        return Quelvar::GetGlobalProperties().FindTexEnv(Quelvar::PropertyName::Init(name));
    }

    AmbientRecordingDevice m_Device;
    RenderSettings* m_Settings = nullptr;
    GameManager* m_Previous = nullptr;
    int m_ColorSpace = -1;
    std::vector<GameObject*> m_Made;
};
} // namespace

TEST_F(RenderSettingsTest, ResetGivesTheDefaultsAndKeepsTheReferences)
{
    EXPECT_EQ(GetRenderSettingsPtr(), m_Settings);
    Mirel::Material* skybox = static_cast<Mirel::Material*>(CreateObjectOfClass(ClassID(Material), 0, kMemBaseObject, kCreateObjectDefault));
    // Unlike the values set below, the skybox reference has to survive Reset. The test owns the
    // material and deletes it at the end.
    m_Settings->SetSkyboxMaterial(skybox);
    m_Settings->SetUseFog(true);
    m_Settings->SetFogMode(1);
    m_Settings->SetHaloStrength(0.9f);
    m_Settings->SetAmbientLight(ColorRGBAf(1, 0, 0, 1));
    m_Settings->Reset();
    EXPECT_FALSE(m_Settings->GetUseFog());
    EXPECT_EQ(m_Settings->GetFogColor(), ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(m_Settings->GetFogMode(), 3);
    EXPECT_FLOAT_EQ(m_Settings->GetFogDensity(), 0.01f);
    EXPECT_FLOAT_EQ(m_Settings->GetLinearFogStart(), 0.0f);
    EXPECT_FLOAT_EQ(m_Settings->GetLinearFogEnd(), 300.0f);
    EXPECT_EQ(m_Settings->GetAmbientLight(), ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
    EXPECT_FLOAT_EQ(m_Settings->GetHaloStrength(), 0.5f);
    EXPECT_FLOAT_EQ(m_Settings->GetFlareStrength(), 1.0f);
    EXPECT_EQ(m_Settings->GetSkyboxMaterial(), skybox);
    DeleteObjectImmediate(skybox);
}

TEST_F(RenderSettingsTest, ConsistencyClampsFogDensityAndHaloStrength)
{
    struct Case
    {
        float density, halo, expectedDensity, expectedHalo;
    };
    // The first two rows push each value past both ends of the 0 to 1 range: 2 becomes 1 and -0.5
    // becomes 0. The third shows that values already in range are left alone.
    const Case cases[] = {{2.0f, -1.0f, 1.0f, 0.0f}, {-0.5f, 3.0f, 0.0f, 1.0f}, {0.3f, 0.7f, 0.3f, 0.7f}};
    for (const Case& c : cases)
    {
        m_Settings->SetFogDensity(c.density);
        m_Settings->SetHaloStrength(c.halo);
        m_Settings->SetFlareStrength(5.0f);
        m_Settings->CheckConsistency();
        EXPECT_FLOAT_EQ(m_Settings->GetFogDensity(), c.expectedDensity);
        EXPECT_FLOAT_EQ(m_Settings->GetHaloStrength(), c.expectedHalo);
        EXPECT_FLOAT_EQ(m_Settings->GetFlareStrength(), 5.0f); // not clamped
    }
}

TEST_F(RenderSettingsTest, FogVectorsAndModeFollowTheEffectiveMode)
{
    struct Case
    {
        const char* name;
        bool fog;
        int mode;
        int expectedMode;
        float start, end, density;
    };
    // The same start, end and density are set in each case, so the values in the last two rows
    // must come from ApplyFog replacing them. In the usual linear formula, (end - d) / (end -
    // start), a distance of 100 gives 19900 / 10000, which clamps to 1 and means no fog; a density
    // of 0 does the same for the exponential modes.
    const Case cases[] = {
        {"linear fog", true, 1, 1, 5.0f, 50.0f, 0.25f},
        {"exponential fog", true, 2, 2, 5.0f, 50.0f, 0.25f},
        {"fog on, mode 0", true, 0, 0, 10000.0f, 20000.0f, 0.0f},
        {"fog off", false, 3, 0, 10000.0f, 20000.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Settings->SetUseFog(c.fog);
        m_Settings->SetFogMode(c.mode);
        m_Settings->SetLinearFogStart(5.0f);
        m_Settings->SetLinearFogEnd(50.0f);
        m_Settings->SetFogDensity(0.25f);
        // Setting the fields does not reach the shaders; ApplyFog pushes both the vectors and the
        // global mode. Fog that is switched off counts as mode 0 even though mode 3 is stored.
        m_Settings->ApplyFog();
        EXPECT_EQ(Quelvar::GetGlobalFogMode(), c.expectedMode);
        // The scalar is repeated in all four components, so a shader may read it from whichever
        // one it likes.
        for (int lane = 0; lane < 4; ++lane)
        {
            EXPECT_FLOAT_EQ(Vector("mirel_FogStart")[lane], c.start);
            EXPECT_FLOAT_EQ(Vector("mirel_FogEnd")[lane], c.end);
            EXPECT_FLOAT_EQ(Vector("mirel_FogDensity")[lane], c.density);
        }
    }
}

TEST_F(RenderSettingsTest, ColoursAreLinearisedInTheLinearColourSpaceAlphaKept)
{
    struct Case
    {
        int colorSpace;
        float expectedRGB;
    };
    // Colour space 1 is linear, where the sRGB curve turns 0.5 into ((0.5 + 0.055) / 1.055) ^ 2.4,
    // about 0.21404. For 0 and -1 the colour passes through unchanged.
    const Case cases[] = {{1, 0.21404f}, {0, 0.5f}, {-1, 0.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.colorSpace);
        SetActiveColorSpace(c.colorSpace);
        m_Settings->SetFogColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
        m_Settings->SetAmbientLight(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.8f));
        m_Settings->ApplyFog();
        const float* fog = Vector("mirel_FogColor");
        EXPECT_NEAR(fog[0], c.expectedRGB, 1e-4f);
        EXPECT_NEAR(fog[2], c.expectedRGB, 1e-4f);
        // Alpha is not a colour channel and skips the conversion, so it stays 0.5 in the linear
        // case too.
        EXPECT_FLOAT_EQ(fog[3], 0.5f);
        const ColorRGBAf ambient = m_Settings->GetAmbientInActiveColorSpace();
        EXPECT_NEAR(ambient.g, c.expectedRGB, 1e-4f);
        EXPECT_FLOAT_EQ(ambient.a, 0.8f);
        // Cleared so that the count below covers this ApplyAmbient call alone and not an earlier
        // case.
        m_Device.ambients.clear();
        m_Settings->ApplyAmbient();
        ASSERT_EQ(m_Device.ambients.size(), 1u);
        // The device receives half of the converted colour, alpha included: 0.21404 becomes about
        // 0.107 and the alpha of 0.8 becomes 0.4. GetAmbientInActiveColorSpace above returns the
        // colour before halving.
        EXPECT_NEAR(m_Device.ambients[0][0], c.expectedRGB * 0.5f, 1e-4f);
        EXPECT_FLOAT_EQ(m_Device.ambients[0][3], 0.4f);
    }
}

TEST_F(RenderSettingsTest, FogDensityAtADistance)
{
    struct Case
    {
        bool fog;
        float density, distance, expected;
    };
    // The expected values follow 1 - exp(-(density * distance)^2). A density of 0.1 at distance 10
    // gives 1 - exp(-1), about 0.632. The last row tells the squared form from the plain one: 0.5
    // * 4 is 2, so the exponent is -4 and not -2.
    const Case cases[] = {
        {false, 0.5f, 10.0f, 0.0f},
        {true, 0.1f, 0.0f, 0.0f},
        {true, 0.1f, 10.0f, 1.0f - std::exp(-1.0f)},
        {true, 0.5f, 4.0f, 1.0f - std::exp(-4.0f)},
    };
    for (const Case& c : cases)
    {
        m_Settings->SetUseFog(c.fog);
        m_Settings->SetFogDensity(c.density);
        EXPECT_NEAR(m_Settings->FogDensityAt(c.distance), c.expected, 1e-6f) << c.fog << " " << c.distance;
    }
}

TEST_F(RenderSettingsTest, AfterLoadSetsTheTexturesTurnsTheLightsOffAndRefreshesHalos)
{
    // Copied whole and put back at the end, so that changes made to the capabilities during the
    // test do not reach later tests.
    const GraphicsCaps savedCaps = gGraphicsCaps;
    InitializeBuiltinTextures();
    ASSERT_NE(GetHaloFalloffTexture(), nullptr);

    // Supplies the halo manager that the lamp registers with, so it has to exist before the light
    // is created and told to draw its halo.
    ScopedHaloManager scoped;
    GameObject& gameObject = CreateGameObject("Lamp", "Transform", "Light", nullptr);
    m_Made.push_back(&gameObject);
    Light& light = *gameObject.QueryComponent<Light>();
    light.SetDrawHalo(true);
    ASSERT_NE(light.GetHaloHandle(), 0);
    const HaloManager& halos = scoped.Get();
    // Finds the lamp's halo by handle at the time of the call. A result of -1 means the halo is
    // gone, which no expected size can match.
    const auto haloSize = [&] {
        for (const HaloManager::Halo& halo : halos.GetHalos())
            if (halo.handle == light.GetHaloHandle())
                return halo.size;
        return -1.0f;
    };
    // The size is the halo strength times 10 for this light, and Reset left the strength at 0.5.
    EXPECT_FLOAT_EQ(haloSize(), 0.5f * 10.0f);

    struct Case
    {
        const char* name;
        AfterLoadMode mode;
        bool halosRefreshed;
    };
    const Case cases[] = {
        {"made in code", kAfterLoadFromCode, true},
        {"read from disk", kAfterLoadFromDisk, false},
    };
    float strength = 0.5f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Read before the strength changes. The first case raises the strength to 0.7 and the halo
        // to 7; the second raises it to 0.9, but loading from disk leaves the halo at 7.
        const float before = haloSize();
        strength += 0.2f;
        m_Settings->SetHaloStrength(strength);
        m_Device.disables.clear();
        m_Settings->AfterLoad(c.mode);
        // One call starting at light 0 turns the whole range of lights off.
        EXPECT_EQ(m_Device.disables, std::vector<int>{0});
        EXPECT_FLOAT_EQ(haloSize(), c.halosRefreshed ? strength * 10.0f : before);
        ASSERT_NE(GlobalTexture("_LightTextureB0"), nullptr);
        EXPECT_EQ(GlobalTexture("_LightTextureB0")->GetTexture(), GetAttenuationTexture()->GetTextureID());
        ASSERT_NE(GlobalTexture("_HaloFalloff"), nullptr);
        // The settings have no halo texture of their own at this point, so the built-in falloff is
        // used.
        EXPECT_EQ(GlobalTexture("_HaloFalloff")->GetTexture(), GetHaloFalloffTexture()->GetTextureID());
    }

    // A halo texture of the settings' own takes the built-in's place.
    Texture2D* halo = CreateTexture2DFromCode(kAfterLoadFromCode, kMemBaseObject);
    m_Settings->SetHaloTexture(halo);
    m_Settings->ApplyHaloTexture();
    EXPECT_EQ(GlobalTexture("_HaloFalloff")->GetTexture(), halo->GetTextureID());
    // The reference is dropped before the texture is deleted, so the settings do not keep pointing
    // at a freed object.
    m_Settings->SetHaloTexture(nullptr);
    DeleteObjectImmediate(halo);
    CleanupBuiltinTexturesForTests();
    gGraphicsCaps = savedCaps;
}

TEST_F(RenderSettingsTest, TheStoredFieldsAndTheOldAmbientName)
{
    TypeTree tree;
    GenerateTypeTree(*m_Settings, tree, 0);
    EXPECT_EQ(tree.m_Type, "RenderSettings");
    EXPECT_EQ(tree.m_Name, "Base");
    struct Case
    {
        const char* name;
        const char* type;
        uint32_t metaFlag;
    };
    // The order is part of the check, since rows are matched to the tree's children by position.
    // Adding, removing or moving a stored field means changing this table to match.
    const Case cases[] = {
        {"m_Fog", "bool", 0x800},
        {"m_FogColor", "ColorRGBA", 0x800},
        {"m_FogMode", "int", 0x800},
        {"m_FogDensity", "float", 0x800},
        {"m_LinearFogStart", "float", 0x800},
        {"m_LinearFogEnd", "float", 0x800},
        {"m_AmbientLight", "ColorRGBA", 0x800},
        {"m_SkyboxMaterial", "PPtr<Material>", 0x800},
        {"m_HaloStrength", "float", 0},
        {"m_FlareStrength", "float", 0},
        {"m_HaloTexture", "PPtr<Texture2D>", 0},
        {"m_SpotCookie", "PPtr<Texture2D>", 0},
    };
    // Has to be an assertion that ends the test, because the loop below steps through the table
    // once per child and would run past its end if the tree had more.
    ASSERT_EQ(tree.m_Children.size(), sizeof(cases) / sizeof(cases[0]));
    int index = 0;
    for (const TypeTree& child : tree.m_Children)
    {
        const Case& c = cases[index++];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(child.m_Name, c.name);
        EXPECT_EQ(child.m_Type, c.type);
        // Other bits of the flag are masked out. The first eight fields carry this bit and the
        // last four, from m_HaloStrength on, do not.
        EXPECT_EQ(child.m_MetaFlag & 0x800, c.metaFlag);
    }
    // With the old name registered, data that stores the ambient colour as m_Ambient can still be
    // matched to m_AmbientLight.
    const OldFieldNameSet* oldNames = FindOldFieldNames("RenderSettings", "m_AmbientLight");
    ASSERT_NE(oldNames, nullptr);
    EXPECT_EQ(oldNames->count("m_Ambient"), 1u);
}

namespace
{
// Takes the persistent manager and the folder from the second base. It does not share
// RenderSettingsTest's set-up or tear-down, so a test here restores the global state it changes.
class RenderSettingsFileTest : public ::testing::Test, public PersistentManagerFixture
{
};
} // namespace

TEST_F(RenderSettingsFileTest, ALevelsRenderSettingsReadBackAndTheConsistencyCheckClampsThem)
{
    DataBuilder::ObjectStore store;
    RenderSettings* settings = store.Make<RenderSettings>();
    ASSERT_NE(settings, nullptr);
    Texture2D* cookie = static_cast<Texture2D*>(store.MakeAsset(ClassID(Texture2D), "Spot Cookie"));
    settings->SetUseFog(true);
    settings->SetFogColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    settings->SetFogMode(2);
    // The density of 2 and the halo strength of -1 further down are out of range on purpose, to
    // show that writing and reading do not alter them.
    settings->SetFogDensity(2.0f);
    settings->SetLinearFogStart(3.0f);
    settings->SetLinearFogEnd(30.0f);
    settings->SetAmbientLight(ColorRGBAf(0.6f, 0.5f, 0.4f, 1.0f));
    settings->SetHaloStrength(-1.0f);
    settings->SetFlareStrength(0.25f);
    settings->SetSpotCookie(cookie);

    DataBuilder::FileSet files;
    files.Add("level", settings);
    // The cookie goes into the same file as the settings, so the stored reference has something to
    // resolve to when the level is read.
    files.Add("level", cookie);
    const std::string path = folder.Path("level");
    ASSERT_TRUE(files.Write("level", path));

    // The path and the file ID give an instance ID, and resolving that ID gives the object read
    // from the file.
    RenderSettings* loaded = dynamic_cast<RenderSettings*>(InstanceIDToObject(manager->GetInstanceIDFromPathAndFileID(path, files.GetPathID("level", settings))));
    ASSERT_NE(loaded, nullptr);
    // Were this the object that was written, the checks below would pass without the file having
    // been read.
    ASSERT_NE(loaded, settings);
    EXPECT_TRUE(loaded->GetUseFog());
    EXPECT_EQ(loaded->GetFogColor(), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(loaded->GetFogMode(), 2);
    // Stored as written; the consistency check brings it into range.
    EXPECT_FLOAT_EQ(loaded->GetFogDensity(), 2.0f);
    EXPECT_FLOAT_EQ(loaded->GetHaloStrength(), -1.0f);
    loaded->CheckConsistency();
    EXPECT_FLOAT_EQ(loaded->GetFogDensity(), 1.0f);
    EXPECT_FLOAT_EQ(loaded->GetLinearFogStart(), 3.0f);
    EXPECT_FLOAT_EQ(loaded->GetLinearFogEnd(), 30.0f);
    EXPECT_EQ(loaded->GetAmbientLight(), ColorRGBAf(0.6f, 0.5f, 0.4f, 1.0f));
    EXPECT_FLOAT_EQ(loaded->GetHaloStrength(), 0.0f);
    EXPECT_FLOAT_EQ(loaded->GetFlareStrength(), 0.25f);
    ASSERT_NE(loaded->GetSpotCookie(), nullptr);
    EXPECT_EQ(loaded->GetSpotCookie()->GetName(), std::string("Spot Cookie"));
    // No halo texture was set before writing, so the empty reference has to come back as null.
    EXPECT_EQ(loaded->GetHaloTexture(), nullptr);
    // The test does not call ApplyFog itself, so the global mode can match the stored one only if
    // loading applied the fog.
    EXPECT_EQ(Quelvar::GetGlobalFogMode(), 2);
    // The fog mode is global and this fixture does not reset it, so the test does.
    Quelvar::SetGlobalFogMode(0);
    DeleteObjectImmediate(loaded);
}
