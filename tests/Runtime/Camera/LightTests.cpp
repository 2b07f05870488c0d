// The light component: validity, attenuation, the fixed-function records by type and their
// device calls (capped at the device's maximum lights), the light matrix by kind, keywords, the
// forward-pass colour and texture, shadow resolution, halo and flare entries, the cached fields
// following the transform, membership of the light manager, the scissor rectangle, and the
// stored form read back from a level file.
#include "Runtime/Camera/Light.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "tests/Runtime/Camera/HaloManagerTestSupport.h"
#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "Runtime/Shaders/Keywords/ShaderKeywords.h"
#include "External/quelvar/State/PropertySheet.h"
#include "External/quelvar/State/TexEnv.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Camera/LightCullingTestSupport.h"
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tools/databuilder/LevelDataBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Records the fixed-function light calls.
class LightRecordingDevice : public GfxDeviceNull
{
public:
    // The record is held by value, so a test can read it after SetupVertexLights has returned and
    // after the light has changed.
    struct SetCall
    {
        int index;
        GfxVertexLight data;
    };
    // Calls are appended in the order they arrive, so comparing the stored index with the position
    // in the vector checks the order of the calls too.
    void SetLight(int index, const GfxVertexLight& data) override { sets.push_back(SetCall { index, data }); }
    // Only the first index to switch off is kept. The cap test compares it with the number of
    // records set just before.
    void DisableLights(int start) override { disables.push_back(start); }
    std::vector<SetCall> sets;
    std::vector<int> disables;
};

class LightTest : public ::testing::Test
{
protected:
    // The engine classes are registered before a test makes an object. The graphics caps are saved
    // because the cap test overwrites maxLights in that global.
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        InheritMessageHandlersOnce();
        SetGfxDevice(&m_Device);
        m_SavedCaps = gGraphicsCaps;
    }
    // Game objects go first, so no light is left using a cookie when the textures are deleted. The
    // global device pointer is cleared at the end, because m_Device is a member and goes away with
    // the fixture.
    void TearDown() override
    {
        for (GameObject* gameObject : m_Made)
            DestroyObjectWithChecks(gameObject);
        for (Object* object : m_Objects)
            DeleteObjectImmediate(object);
        gGraphicsCaps = m_SavedCaps;
        SetGfxDevice(nullptr);
    }
    // The game object that carries the light is added to m_Made and destroyed by TearDown. A test
    // that destroys it earlier must take the entry out again, or it would be destroyed twice.
    Light& NewLight(int type, const Vector3f& position = Vector3f(0, 0, 0), const Quaternionf& rotation = Quaternionf::identity)
    {
        return MakeLightObject(m_Made, type, position, rotation);
    }
    // The texture is listed in m_Objects and lives until TearDown, so several lights of one test
    // may share it as a cookie.
    Texture2D* NewTexture()
    {
        Texture2D* texture = CreateTexture2DFromCode(kAfterLoadFromCode, kMemBaseObject);
        m_Objects.push_back(texture);
        return texture;
    }

    LightRecordingDevice m_Device;
    GraphicsCaps m_SavedCaps;
    std::vector<GameObject*> m_Made;
    std::vector<Object*> m_Objects;
};

// A quarter turn about y: the light's z axis points along world +x.
Quaternionf QuarterTurnAboutY()
{
    // The parts are x, y, z, w with y = sin 45° and w = cos 45°, both about 0.7071. Rotating (0,
    // 0, 1) gives x = 2·w·y = 2·0.5 = 1 and z = 1 - 2·y² = 0.
    return Quaternionf(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f));
}

// The tolerance is absolute and applies to each of the four lanes on its own. It absorbs the
// rounding left by the quarter turn, where a lane may come out close to 0 rather than exactly 0.
void ExpectVector4Near(const float* actual, float x, float y, float z, float w, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual[0], x, tolerance);
    EXPECT_NEAR(actual[1], y, tolerance);
    EXPECT_NEAR(actual[2], z, tolerance);
    EXPECT_NEAR(actual[3], w, tolerance);
}
} // namespace

TEST_F(LightTest, ValidityDependsOnTypeRangeAndSpotAngle)
{
    // A spot needs both range and angle to reach 0.001, and the threshold itself still counts as
    // valid. A point light looks at its range alone, with the far smaller limit 1e-8. Directional
    // and area lights pass even with both at 0.
    struct Case
    {
        const char* name;
        int type;
        float range;
        float spotAngle;
        bool valid;
    };
    const Case cases[] = {
        {"spot with a tiny angle", kLightSpot, 10.0f, 0.0005f, false},
        {"spot with a tiny range", kLightSpot, 0.0005f, 30.0f, false},
        {"spot at both thresholds", kLightSpot, 0.001f, 0.001f, true},
        {"point below 1e-8", kLightPoint, 1e-9f, 30.0f, false},
        {"point at 1e-8", kLightPoint, 1e-8f, 30.0f, true},
        {"directional with range 0", kLightDirectional, 0.0f, 0.0f, true},
        {"area with range 0", kLightArea, 0.0f, 0.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a light of its own, so no range or angle carries over from the case
        // before.
        Light& light = NewLight(c.type);
        light.SetRange(c.range);
        light.SetSpotAngle(c.spotAngle);
        EXPECT_EQ(light.IsValidToRender(), c.valid);
    }
}

TEST_F(LightTest, AttenuationFallsWithTheSquaredDistanceOverTheRange)
{
    // The expected values follow 1 / (1 + 25·d² / r²). For range 10 and squared distance 4 that is
    // 1 / (1 + 100/100) = 0.5. At the full range, squared distance 100, it is 1/26, so the curve
    // does not reach zero there.
    struct Case
    {
        float range, sqrDistance, expected;
    };
    const Case cases[] = {{10.0f, 0.0f, 1.0f}, {10.0f, 4.0f, 0.5f}, {10.0f, 100.0f, 1.0f / 26.0f}, {5.0f, 1.0f, 0.5f}};
    for (const Case& c : cases)
    {
        Light& light = NewLight(kLightPoint);
        light.SetRange(c.range);
        EXPECT_NEAR(light.AttenuationAtSqrDistance(c.sqrDistance), c.expected, 1e-6f) << c.range << " " << c.sqrDistance;
        // The factor is checked by itself as well: 25/100 = 0.25 for range 10 and 25/25 = 1 for
        // range 5. It multiplies the squared distance, not the distance.
        EXPECT_NEAR(QuadraticAttenuation(c.range), 25.0f / (c.range * c.range), 1e-6f);
    }
}

TEST_F(LightTest, VertexLightRecordsFollowTheType)
{
    // Spot direction and position lanes a record keeps when the type does not write them.
    constexpr float kUntouched = 77.0f;
    // The position lane w tells the kinds apart: 1 for a real position, 0 for a directional light,
    // whose position lanes hold its z axis instead. Range 5 gives the attenuation 25/25 = 1, and a
    // spot angle of -1 marks a light that has no cone.
    struct Case
    {
        const char* name;
        int type;
        float position[4];
        float spotDirection[4];
        float quadAtten;
        float spotAngle;
    };
    // Light at (1, 2, 3), z axis along +x, range 5, spot angle 40.
    const Case cases[] = {
        {"spot", kLightSpot, {1, 2, 3, 1}, {1, 0, 0, 0}, 1.0f, 40.0f},
        {"directional", kLightDirectional, {1, 0, 0, 0}, {1, 0, 0, 0}, 0.0f, -1.0f},
        {"point", kLightPoint, {1, 2, 3, 1}, {1, 0, 0, 0}, 1.0f, -1.0f},
        {"area", kLightArea, {kUntouched, kUntouched, kUntouched, kUntouched}, {kUntouched, kUntouched, kUntouched, kUntouched}, kUntouched, kUntouched},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Light& light = NewLight(c.type, Vector3f(1, 2, 3), QuarterTurnAboutY());
        light.SetRange(5.0f);
        light.SetSpotAngle(40.0f);
        light.SetColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
        light.SetIntensity(2.0f);
        VertexLightData data;
        // All lanes start from a value that no type writes, so a lane left alone can be told from
        // one set to 0 or 1. The area case depends on this: it expects just type, colour and range
        // to be filled in.
        for (int i = 0; i < 4; ++i)
            data.position[i] = data.spotDirection[i] = kUntouched;
        data.quadAtten = data.spotAngle = kUntouched;
        light.ComputeVertexLightData(data);
        EXPECT_EQ(data.type, c.type);
        ExpectVector4Near(data.position, c.position[0], c.position[1], c.position[2], c.position[3]);
        ExpectVector4Near(data.spotDirection, c.spotDirection[0], c.spotDirection[1], c.spotDirection[2], c.spotDirection[3]);
        EXPECT_NEAR(data.quadAtten, c.quadAtten, 1e-6f);
        EXPECT_FLOAT_EQ(data.spotAngle, c.spotAngle);
        // Intensity 2 multiplies all four channels, alpha included: (0.5, 0.25, 1, 1) becomes (1,
        // 0.5, 2, 2). Blue ends above 1, so the record is not clamped.
        ExpectVector4Near(data.color, 1.0f, 0.5f, 2.0f, 2.0f);
        EXPECT_FLOAT_EQ(data.range, 5.0f);
    }
}

TEST_F(LightTest, AnUnknownTypeIsReportedButKeepsColourRangeAndType)
{
    Light& light = NewLight(kLightPoint);
    // SetType keeps the number as given; it is CheckConsistency that replaces an unknown type.
    // That lets the bad value reach ComputeVertexLightData here.
    light.SetType(7);
    light.SetRange(3.0f);
    // The capture has to exist before the call that logs, or the message would not be counted.
    LogCapture log;
    VertexLightData data = {};
    light.ComputeVertexLightData(data);
    EXPECT_EQ(log.CountContaining("Unsupported light type"), 1u);
    EXPECT_EQ(data.type, 7);
    EXPECT_FLOAT_EQ(data.range, 3.0f);
    // No colour or intensity was set, so this red value of 1 comes from the defaults of a new
    // light.
    EXPECT_FLOAT_EQ(data.color[0], 1.0f);
}

TEST_F(LightTest, VertexLightsAreCappedAtTheDevicesMaximum)
{
    // The number of records set is the smaller of count and maxLights. With 5 lights and 4 slots,
    // indices 0 to 3 are set and the fifth light is dropped; with 8 slots all 5 are set.
    struct Case
    {
        int maxLights, count, expectedSet;
    };
    const Case cases[] = {{4, 5, 4}, {8, 5, 5}, {4, 2, 2}, {8, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.maxLights << " " << c.count);
        gGraphicsCaps.maxLights = c.maxLights;
        std::vector<Light*> lights;
        for (int i = 0; i < c.count; ++i)
        {
            // Position x = i and range 1 + i mark each light, so the loop below can tell which
            // light went into which slot. Light 2, for example, has x = 2 and range 3.
            lights.push_back(&NewLight(kLightPoint, Vector3f(static_cast<float>(i), 0, 0)));
            lights.back()->SetRange(1.0f + i);
        }
        // The device is shared by all cases and its vectors only grow, so the earlier calls are
        // removed before counting.
        m_Device.sets.clear();
        m_Device.disables.clear();
        SetupVertexLights(c.count, lights.data());
        ASSERT_EQ(m_Device.sets.size(), static_cast<size_t>(c.expectedSet));
        for (int i = 0; i < c.expectedSet; ++i)
        {
            EXPECT_EQ(m_Device.sets[i].index, i);
            EXPECT_FLOAT_EQ(m_Device.sets[i].data.position[0], static_cast<float>(i));
            EXPECT_FLOAT_EQ(m_Device.sets[i].data.range, 1.0f + i);
        }
        // One DisableLights call is expected in every case, starting right after the last light
        // set. With no lights it starts at 0, which switches off what an earlier setup left on.
        ASSERT_EQ(m_Device.disables.size(), 1u);
        EXPECT_EQ(m_Device.disables[0], c.expectedSet);
    }
}

TEST_F(LightTest, TheDeviceRecordIsRecomputedAfterAChange)
{
    Light& light = NewLight(kLightPoint, Vector3f(1, 0, 0));
    Light* lights[] = {&light};
    // The first setup computes the record and leaves it marked as valid on the light. SetIntensity
    // drops that mark, so the next setup must compute again instead of sending the stored record.
    SetupVertexLights(1, lights);
    EXPECT_TRUE(light.IsVertexLightValid());
    light.SetIntensity(3.0f);
    EXPECT_FALSE(light.IsVertexLightValid());
    light.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(4, 0, 0));
    SetupVertexLights(1, lights);
    // Each setup sends one record, so entry 1 belongs to the second call. Its red channel is the
    // default 1 times intensity 3.
    ASSERT_EQ(m_Device.sets.size(), 2u);
    EXPECT_FLOAT_EQ(m_Device.sets[1].data.color[0], 3.0f);
    EXPECT_FLOAT_EQ(m_Device.sets[1].data.position[0], 4.0f);
}

TEST_F(LightTest, TheKeywordFollowsTypeAndCookieAndClearsTheOtherLightKeywords)
{
    // A cookie changes the keyword of directional and point lights but not of spots. The matrix
    // kind changes with the cookie for directional lights alone, which need no matrix without one.
    struct Case
    {
        const char* name;
        int type;
        bool cookie;
        int keyword;
        int matrixKind;
    };
    const Case cases[] = {
        {"spot", kLightSpot, false, GetShaderKeywordIndex("SPOT"), kLightMatrixSpot},
        {"spot with cookie", kLightSpot, true, GetShaderKeywordIndex("SPOT"), kLightMatrixSpot},
        {"directional", kLightDirectional, false, GetShaderKeywordIndex("DIRECTIONAL"), kLightMatrixNone},
        {"directional with cookie", kLightDirectional, true, GetShaderKeywordIndex("DIRECTIONAL_COOKIE"), kLightMatrixDirectionalCookie},
        {"point", kLightPoint, false, GetShaderKeywordIndex("POINT"), kLightMatrixPoint},
        {"point with cookie", kLightPoint, true, GetShaderKeywordIndex("POINT_COOKIE"), kLightMatrixPoint},
    };
    const int shadowsOff = GetShaderKeywordIndex("SHADOWS_OFF");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Light& light = NewLight(c.type);
        if (c.cookie)
            light.SetCookie(NewTexture());
        EXPECT_EQ(light.GetKeyword(), c.keyword);
        EXPECT_EQ(light.GetMatrixKind(), c.matrixKind);
        // Indices 0 to 4 are taken to be the five light keywords named in the table. All are
        // switched on first, so the check proves that SetLightKeyword clears the other four and
        // does more than set its own.
        for (int keyword = 0; keyword < 5; ++keyword)
            EnableShaderKeyword(keyword);
        // This keyword lies outside the light group and has to survive the call.
        EnableShaderKeyword(shadowsOff);
        light.SetLightKeyword();
        for (int keyword = 0; keyword < 5; ++keyword)
            EXPECT_EQ(GetCurrentShaderKeywords().IsEnabled(keyword), keyword == c.keyword) << keyword;
        EXPECT_TRUE(GetCurrentShaderKeywords().IsEnabled(shadowsOff));
        // Keywords are global state. Both that are still on are switched off, so that neither the
        // next case nor a later test inherits them.
        DisableShaderKeyword(shadowsOff);
        DisableShaderKeyword(c.keyword);
    }
}

TEST_F(LightTest, TheLightMatrixOfEachKind)
{
    // A light at (2, 0, 0), unrotated: world-to-light is a translation by (-2, 0, 0).
    const Vector3f p(4, 1, 6); // a world point: (2, 1, 6) in light space
    // The light-space point (2, 1, 6) over range 10 gives (0.2, 0.1, 0.6) for spot and point. The
    // spot's w is 2·6/10 = 1.2, so x/w runs from -0.5 to 0.5 across the cone. The cookie matrix
    // divides by size 4 and adds a half: 2/4 + 0.5 = 1 and 1/4 + 0.5 = 0.75, with z flattened to
    // 0.
    struct Case
    {
        const char* name;
        int type;
        bool cookie;
        float expected[4]; // the matrix applied to (p, 1)
    };
    // Range 10, spot angle 90 (cotangent 1), cookie size 4.
    const Case cases[] = {
        {"spot", kLightSpot, false, {0.2f, 0.1f, 0.6f, 1.2f}},
        {"point", kLightPoint, false, {0.2f, 0.1f, 0.6f, 1.0f}},
        {"directional cookie", kLightDirectional, true, {1.0f, 0.75f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Light& light = NewLight(c.type, Vector3f(2, 0, 0));
        light.SetRange(10.0f);
        light.SetSpotAngle(90.0f);
        light.SetCookieSize(4.0f);
        if (c.cookie)
            light.SetCookie(NewTexture());
        Matrix4x4f m;
        light.SetLightMatrix(light.GetWorldToLightMatrix(), m);
        float out[4];
        // Get takes row, then column. The point is a column vector with w = 1, so column 3 is
        // added as the translation.
        for (int row = 0; row < 4; ++row)
            out[row] = m.Get(row, 0) * p.x + m.Get(row, 1) * p.y + m.Get(row, 2) * p.z + m.Get(row, 3);
        ExpectVector4Near(out, c.expected[0], c.expected[1], c.expected[2], c.expected[3]);
    }

    // A directional light without a cookie leaves the matrix as it was.
    Light& plain = NewLight(kLightDirectional);
    // The matrix is filled with a recognisable scale of 3 beforehand, since a call that writes
    // nothing could not be noticed on an uninitialised one.
    Matrix4x4f kept;
    kept.SetScale(Vector3f(3, 3, 3));
    plain.SetLightMatrix(plain.GetWorldToLightMatrix(), kept);
    EXPECT_FLOAT_EQ(kept.Get(0, 0), 3.0f);
    EXPECT_FLOAT_EQ(kept.Get(2, 2), 3.0f);
}

TEST_F(LightTest, ForwardPassValuesCarryPositionOrDirectionColourAndTexture)
{
    BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    // The colour has no constant in this test, so its slot is looked up by name. ASSERT stops the
    // test if the name is unknown, because an index of -1 must not be used to read a value below.
    int colorIndex = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("_LightColor0", colorIndex));
    const int textureID = Quelvar::PropertyName::Init("_LightTexture0");

    Texture2D* cookie = NewTexture();
    Light& spot = NewLight(kLightSpot, Vector3f(1, 2, 3), QuarterTurnAboutY());
    spot.SetCookie(cookie);
    spot.SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    spot.SetIntensity(2.0f);
    // The argument scales the final colour. Intensity 2 times 0.5 is 1, so the colour lanes below
    // come out equal to the colour that was set, alpha included.
    spot.SetLightShaderProperties(0.5f);
    ExpectVector4Near(values.GetVectorParam(kShaderVecWorldSpaceLightPos0), 1, 2, 3, 1);
    ExpectVector4Near(values.GetVectorParam(colorIndex), 1.0f, 0.5f, 0.25f, 1.0f);
    const Quelvar::TexEnv* environment = Quelvar::GetGlobalProperties().FindTexEnv(textureID);
    ASSERT_NE(environment, nullptr);
    // The property sheet stores the texture's ID and not its object, so the IDs are what is
    // compared.
    EXPECT_EQ(environment->GetTexture(), cookie->GetTextureID());
    EXPECT_TRUE(GetCurrentShaderKeywords().IsEnabled(GetShaderKeywordIndex("SPOT")));

    // A directional light points _WorldSpaceLightPos0 against its z axis.
    Light& sun = NewLight(kLightDirectional, Vector3f(5, 5, 5), QuarterTurnAboutY());
    sun.SetLightShaderProperties(1.0f);
    // The sign differs from the fixed-function record: there a directional light stores +z, here
    // the vector points back towards the light. The w of 0 marks a direction, so the light's place
    // (5, 5, 5) has no influence.
    ExpectVector4Near(values.GetVectorParam(kShaderVecWorldSpaceLightPos0), -1, 0, 0, 0);
    ExpectVector4Near(values.GetVectorParam(colorIndex), 1, 1, 1, 1);
    // The keyword set by the last light would otherwise stay on for the tests that follow.
    DisableShaderKeyword(GetShaderKeywordIndex("DIRECTIONAL"));
}

TEST_F(LightTest, ALightWithoutATextureLeavesTheTexturePropertyAsThePreviousLightSetIt)
{
    const int textureID = Quelvar::PropertyName::Init("_LightTexture0");
    Texture2D* cookie = NewTexture();
    Light& first = NewLight(kLightPoint);
    first.SetCookie(cookie);
    // This call puts the cookie into the global property sheet, which the second light then finds
    // there.
    first.SetLightColorAndTexture(1.0f);
    // No cookie and no built-in attenuation texture (built-ins are not made in this process).
    ASSERT_EQ(GetAttenuationTexture(), nullptr);
    Light& second = NewLight(kLightPoint);
    // An instance ID of 0 means that the light has no texture at all, neither a cookie nor a
    // default one.
    EXPECT_EQ(second.GetLightTextureInstanceID(), 0);
    second.SetLightColorAndTexture(1.0f);
    EXPECT_EQ(Quelvar::GetGlobalProperties().FindTexEnv(textureID)->GetTexture(), cookie->GetTextureID());
}

TEST_F(LightTest, ShadowResolutionMinusOneFollowsTheQualityLevel)
{
    // A quality manager made for this test takes the slot, so the expected numbers do not depend
    // on the settings the process started with.
    QualitySettings* quality = static_cast<QualitySettings*>(CreateObjectOfClass(ClassID(QualitySettings), 0, kMemBaseObject, kCreateObjectDefault));
    QualitySettings::QualitySettingList levels = quality->GetQualitySettings();
    // Every level gets the same value, so it does not matter which one is current. The list is
    // edited as a local variable and therefore has to be handed back with SetQualitySettings.
    for (QualitySetting& level : levels)
        level.shadowResolution = 2;
    quality->SetQualitySettings(levels);
    GameManager* previous = FindGameManager(kQualitySettingsSlot);
    SetGameManager(kQualitySettingsSlot, quality);
    struct Case
    {
        int setting, expected;
    };
    // Only -1 defers to the quality level, which answers 2. A setting of 0 is a real choice and
    // must not be read as unset.
    const Case cases[] = {{-1, 2}, {0, 0}, {3, 3}};
    for (const Case& c : cases)
    {
        Light& light = NewLight(kLightSpot);
        light.SetShadowResolutionSetting(c.setting);
        EXPECT_EQ(light.GetShadowResolution(), c.expected) << c.setting;
    }
    // The slot gets its previous manager back before the temporary one is deleted, so it does not
    // point at a freed object.
    SetGameManager(kQualitySettingsSlot, previous);
    DeleteObjectImmediate(quality);
}

TEST_F(LightTest, CachedFieldsFollowTheStoredFieldsAndTheTransform)
{
    Light& light = NewLight(kLightSpot, Vector3f(1, 2, 3));
    light.SetSpotAngle(90.0f);
    // The cotangent is taken of half the angle: 90 gives cot 45° = 1, and 60 further down gives
    // cot 30° = √3. Checking both shows that the cached value is refreshed when the angle changes.
    EXPECT_NEAR(light.GetSpotCotangent(), 1.0f, 1e-6f);
    // The pyramid's far corners are at range·(±1, ±1, 1): √3 times the range from the apex.
    EXPECT_NEAR(light.GetSpotCullFactor(), std::sqrt(3.0f), 1e-5f);
    light.SetSpotAngle(60.0f);
    EXPECT_NEAR(light.GetSpotCotangent(), std::sqrt(3.0f), 1e-5f);
    light.SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    light.SetIntensity(4.0f);
    // The final colour is colour times intensity, 0.5·4 = 2 in all four channels.
    EXPECT_EQ(light.GetFinalColor(), ColorRGBAf(2.0f, 2.0f, 2.0f, 2.0f));
    EXPECT_EQ(light.GetWorldPosition(), Vector3f(1, 2, 3));
    light.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(-4, 0, 1));
    EXPECT_EQ(light.GetWorldPosition(), Vector3f(-4, 0, 1));
    // Column 3 of the inverse holds the negated position for an unrotated light, so x = -4 gives
    // +4. The position and the matrix must both follow the move.
    EXPECT_NEAR(light.GetWorldToLightMatrix().Get(0, 3), 4.0f, 1e-6f);
}

TEST_F(LightTest, OnlyEnabledLightsOnActiveGameObjectsAreInTheLightManager)
{
    LightManager* manager = GetLightManager();
    ASSERT_NE(manager, nullptr);
    // The manager is shared by the whole process, so the counts are compared with the number found
    // at the start and not with zero.
    const int before = manager->GetLightCount();
    Light& light = NewLight(kLightPoint);
    EXPECT_EQ(manager->GetLightCount(), before + 1);
    light.SetEnabled(false);
    EXPECT_EQ(manager->GetLightCount(), before);
    light.SetEnabled(true);
    light.GetGameObject().Deactivate();
    EXPECT_EQ(manager->GetLightCount(), before);
    light.GetGameObject().Activate();
    EXPECT_EQ(manager->GetLightCount(), before + 1);
    DestroyObjectWithChecks(&light.GetGameObject());
    // The destroyed object was the last one made, so dropping the last entry keeps TearDown from
    // destroying it again.
    m_Made.pop_back();
    EXPECT_EQ(manager->GetLightCount(), before);
}

TEST_F(LightTest, AHaloFollowsTheLightWhileItIsShownAndGoesWithIt)
{
    ScopedHaloManager scoped;
    HaloManager& halos = scoped.Get();
    // The light reaches the manager through this global, so the test makes sure that it is the
    // scoped one before counting entries.
    ASSERT_EQ(GetHaloManager(), &halos);
    const size_t before = halos.GetHalos().size();
    Light& light = NewLight(kLightPoint, Vector3f(1, 2, 3));
    light.GetGameObject().SetLayer(5);
    light.SetColor(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    light.SetRange(8.0f);
    light.SetDrawHalo(true);
    ASSERT_NE(light.GetHaloHandle(), 0);
    ASSERT_EQ(halos.GetHalos().size(), before + 1);
    // This reference points into the manager's container, so it is read before the light is
    // disabled and its entry goes away.
    const HaloManager::Halo& halo = halos.GetHalos().back();
    // Without render settings the halo strength is the default 0.5.
    EXPECT_EQ(halo.position, Vector3f(1, 2, 3));
    // The strength scales all channels: (1, 0.5, 0, 1) becomes (0.5, 0.25, 0, 0.5). In bytes,
    // 127.5 rounds to 128 and 63.75 to 64.
    EXPECT_EQ(halo.color, ColorRGBA32(128, 64, 0, 128));
    EXPECT_FLOAT_EQ(halo.size, 4.0f);
    // The layer is stored as a bit mask, so layer 5 becomes 32.
    EXPECT_EQ(halo.layers, 1u << 5);

    light.SetEnabled(false);
    // Handle 0 means that the light owns no entry. It must be reset together with the removal, so
    // that showing the light again makes a new one.
    EXPECT_EQ(light.GetHaloHandle(), 0);
    EXPECT_EQ(halos.GetHalos().size(), before);
    light.SetEnabled(true);
    EXPECT_EQ(halos.GetHalos().size(), before + 1);
    light.SetDrawHalo(false);
    EXPECT_EQ(halos.GetHalos().size(), before);
}

TEST_F(LightTest, TheScissorRectangleIsTheLightsShareOfTheViewport)
{
    // The light's rectangle is given in fractions of the viewport. In the first case x = 0.25·480
    // = 120, y = 0.5·320 = 160, width = 0.5·480 = 240 and height = 0.25·320 = 80. The second case
    // shows that the viewport's own offset (10, 20) is added.
    struct Case
    {
        Rectf light;
        Rectf viewport;
        int expected[4];
    };
    const Case cases[] = {
        {Rectf(0.25f, 0.5f, 0.5f, 0.25f), Rectf(0, 0, 480, 320), {120, 160, 240, 80}},
        {Rectf(0.0f, 0.0f, 1.0f, 1.0f), Rectf(10, 20, 100, 50), {10, 20, 100, 50}},
        {Rectf(0.1f, 0.1f, 0.33f, 0.33f), Rectf(0, 0, 100, 100), {10, 10, 33, 33}},
    };
    for (const Case& c : cases)
    {
        SetLightScissorRect(c.light, c.viewport, m_Device);
        int rect[4];
        m_Device.GetScissorRect(rect);
        EXPECT_TRUE(m_Device.IsScissorEnabled());
        EXPECT_EQ(std::vector<int>(rect, rect + 4), std::vector<int>(c.expected, c.expected + 4));
    }
    SetScissor(false, RectInt {0, 0, 0, 0}, m_Device);
    EXPECT_FALSE(m_Device.IsScissorEnabled());
}

TEST_F(LightTest, ConsistencyKeepsTheValuesUsable)
{
    Light& light = NewLight(kLightSpot);
    light.SetRange(-2.0f);
    light.SetIntensity(-1.0f);
    light.SetSpotAngle(200.0f);
    light.SetShadowStrength(1.5f);
    light.SetShadowResolutionSetting(9);
    light.SetType(12);
    // Out-of-range numbers go to the nearest bound: -2 to 0, 200 to 179, 1.5 to 1 and 9 to 3. An
    // unknown type has no nearest value and becomes a point light.
    light.CheckConsistency();
    EXPECT_FLOAT_EQ(light.GetRange(), 0.0f);
    EXPECT_FLOAT_EQ(light.GetIntensity(), 0.0f);
    EXPECT_FLOAT_EQ(light.GetSpotAngle(), 179.0f);
    EXPECT_FLOAT_EQ(light.GetShadowStrength(), 1.0f);
    EXPECT_EQ(light.GetShadowResolutionSetting(), 3);
    EXPECT_EQ(light.GetType(), kLightPoint);
}

namespace
{
// This fixture shares nothing with LightTest. The names folder and manager used in the test come
// from PersistentManagerFixture.
class LightFileTest : public ::testing::Test, public PersistentManagerFixture
{
};
} // namespace

TEST_F(LightFileTest, ALevelsLightReadsBackWithEveryStoredField)
{
    DataBuilder::ObjectStore store;
    GameObject& gameObject = store.MakeGameObject("Lamp");
    Light* light = static_cast<Light*>(store.AddComponent(gameObject, ClassID(Light)));
    ASSERT_NE(light, nullptr);
    Texture2D* cookie = static_cast<Texture2D*>(store.MakeAsset(ClassID(Texture2D), "Cookie"));
    light->SetType(kLightSpot);
    light->SetColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    // The float settings from here down differ from one another, so two that were swapped in the
    // stored form would show up.
    light->SetIntensity(1.5f);
    light->SetRange(12.0f);
    light->SetSpotAngle(45.0f);
    light->SetCookieSize(3.0f);
    light->SetShadows(kShadowSoft);
    light->SetShadowResolutionSetting(2);
    light->SetShadowStrength(0.75f);
    light->SetShadowBias(0.1f);
    light->SetShadowSoftness(2.5f);
    light->SetShadowSoftnessFade(0.5f);
    light->SetCookie(cookie);
    light->SetDrawHalo(true);
    light->SetRenderMode(kLightRenderModeNotImportant);
    // The mask has bits 0 to 3 and 20 to 23 set, so both halves of the word have to survive.
    light->SetCullingMask(0x00F0000Fu);
    light->SetLightmappingMode(kLightmappingBakedOnly);
    light->SetActuallyLightmapped(true);

    DataBuilder::FileSet files;
    files.AddHierarchy("level", gameObject);
    // The cookie is an asset of its own and not part of the game object's hierarchy. It is added
    // to the same file so that the light's reference has something to resolve to.
    files.Add("level", cookie);
    const std::string path = folder.Path("level");
    ASSERT_TRUE(files.Write("level", path));

    // The light is found by the ID it was given in the file: path and file ID lead to an instance
    // ID, and that to the object. The cast gives null if the object is missing or of another
    // class.
    Light* loaded = dynamic_cast<Light*>(InstanceIDToObject(manager->GetInstanceIDFromPathAndFileID(path, files.GetPathID("level", light))));
    ASSERT_NE(loaded, nullptr);
    // The source light is still alive. If the lookup returned it, the comparisons below would test
    // the light against itself.
    ASSERT_NE(loaded, light);
    EXPECT_EQ(loaded->GetType(), kLightSpot);
    EXPECT_EQ(loaded->GetColor(), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_FLOAT_EQ(loaded->GetIntensity(), 1.5f);
    EXPECT_FLOAT_EQ(loaded->GetRange(), 12.0f);
    EXPECT_FLOAT_EQ(loaded->GetSpotAngle(), 45.0f);
    EXPECT_FLOAT_EQ(loaded->GetCookieSize(), 3.0f);
    EXPECT_EQ(loaded->GetShadows(), kShadowSoft);
    EXPECT_EQ(loaded->GetShadowResolutionSetting(), 2);
    EXPECT_FLOAT_EQ(loaded->GetShadowStrength(), 0.75f);
    EXPECT_FLOAT_EQ(loaded->GetShadowBias(), 0.1f);
    EXPECT_FLOAT_EQ(loaded->GetShadowSoftness(), 2.5f);
    EXPECT_FLOAT_EQ(loaded->GetShadowSoftnessFade(), 0.5f);
    ASSERT_NE(loaded->GetCookie(), nullptr);
    EXPECT_NE(loaded->GetCookie(), cookie);
    EXPECT_EQ(loaded->GetLightTextureInstanceID(), loaded->GetCookie()->GetInstanceID());
    EXPECT_TRUE(loaded->GetDrawHalo());
    EXPECT_EQ(loaded->GetRenderMode(), kLightRenderModeNotImportant);
    EXPECT_EQ(loaded->GetCullingMask(), 0x00F0000Fu);
    EXPECT_EQ(loaded->GetLightmappingMode(), kLightmappingBakedOnly);
    EXPECT_TRUE(loaded->GetActuallyLightmapped());
    // The cotangent is derived from the angle rather than set by the test, so a right value shows
    // that it was worked out for the loaded light. Half of 45 is 22.5 degrees, which gives about
    // 2.414.
    EXPECT_NEAR(loaded->GetSpotCotangent(), 1.0f / std::tan(22.5f * 3.14159265f / 180.0f), 1e-4f);
    // The loaded objects belong to neither the store nor a fixture list, so the test destroys them
    // itself. The pointer loaded must not be used afterwards.
    DestroyObjectWithChecks(loaded->GetGameObjectPtr());
}
