// Quality settings: the stream layout and the default levels, the consistency clamps, the level
// restored from the preference, and what applying a level sets.
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Graphics/TextureSettingsTestHooks.h"

#include "Platform/Foundation/UserDefaults.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "PlatformDependent/iPhonePlayer/Screen/ScreenManagerIPhone.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TextureDouble.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using TransferTest::Bytes;
using TransferTest::StreamBuilder;

namespace
{
    // The level table as the data format documents it, written out independently of the code.
    struct Level
    {
        // The members stand in the order of the stream, so the brace initialisers below,
        // EncodeLevel and the serialized record can be compared position by position. Moving a
        // member here shifts the values in those initialisers.
        std::string name;
        int pixelLightCount, shadows, shadowResolution, shadowProjection, shadowCascades;
        float shadowDistance;
        int blendWeights, textureQuality, anisotropicTextures, antiAliasing;
        bool softParticles, softVegetation;
        int vSyncCount;
        float lodBias;
        int maximumLODLevel, particleRaycastBudget;
    };

    // The position in this array is the level index used all through the tests: 0 is "Fastest", 3
    // is "Good" and 5 is "Fantastic". Anti-aliasing is the second number before the two bools and
    // vSyncCount is the number after them, so "Good" has 0 and 1 while "Beautiful" has 2 and 1.
    const Level kDefaultLevels[] = {
        { "Fastest",   0, 0, 0, 1, 1, 15, 1, 1, 0, 0, false, false, 0, 0.3f, 0, 4 },
        { "Fast",      0, 0, 0, 1, 1, 20, 2, 0, 0, 0, false, false, 0, 0.4f, 0, 16 },
        { "Simple",    1, 1, 0, 1, 1, 20, 2, 0, 1, 0, false, false, 0, 0.7f, 0, 64 },
        { "Good",      2, 2, 1, 1, 2, 40, 2, 0, 1, 0, false, true,  1, 1.0f, 0, 256 },
        { "Beautiful", 3, 2, 2, 1, 2, 70, 4, 0, 2, 2, true,  true,  1, 1.5f, 0, 1024 },
        { "Fantastic", 4, 2, 2, 1, 4, 150, 4, 0, 2, 2, true, true,  1, 2.0f, 0, 4096 },
    };

    // Appends one level record by hand rather than through the engine's own writer, so a field
    // that is moved, dropped or resized in the transfer code shows up as a byte difference.
    void EncodeLevel(StreamBuilder& b, const Level& l)
    {
        b.Str(l.name);
        b.I32(l.pixelLightCount).I32(l.shadows).I32(l.shadowResolution).I32(l.shadowProjection).I32(l.shadowCascades);
        b.F32(l.shadowDistance);
        b.I32(l.blendWeights).I32(l.textureQuality).I32(l.anisotropicTextures).I32(l.antiAliasing);
        // The two bools take one byte each, so padding has to follow them before the next 32-bit
        // field.
        b.U8(l.softParticles).U8(l.softVegetation).Pad();
        // The four fields after the padding are 32 bits wide, so the final Pad adds no bytes; it
        // mirrors the alignment that the type tree test expects after the record.
        b.I32(l.vSyncCount).F32(l.lodBias).I32(l.maximumLODLevel).I32(l.particleRaycastBudget).Pad();
    }

    // Builds the whole manager stream: current index, level count, the records, then the stripped
    // maximum LOD level. The index is written as given and is not checked against the list, which
    // lets tests feed in values such as 17 for two levels.
    Bytes Encode(int current, const std::vector<Level>& levels, int strippedMaximumLOD)
    {
        StreamBuilder b;
        b.I32(current).I32(static_cast<int32_t>(levels.size()));
        for (const Level& level : levels)
            EncodeLevel(b, level);
        b.I32(strippedMaximumLOD);
        return b.Get();
    }

    // Returns a fresh vector, so a test can hand the table to Encode without touching the shared
    // constant.
    std::vector<Level> DefaultLevels() { return std::vector<Level>(std::begin(kDefaultLevels), std::end(kDefaultLevels)); }

    // Gives each test its own QualitySettings object in the manager slot and puts back the global
    // state that applying a level changes: preferences, texture settings, the LOD manager and the
    // screen manager.
    class QualitySettingsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The classes have to be registered before CreateObjectOfClass can make a
            // QualitySettings from its class ID.
            InitializeEngineClassesOnce();
            // Resets the preference storage before the test, because a stored MirelGraphicsQuality
            // value overrides the level index found in a stream.
            UserDefaults::SetStorageFile("");
            ResetTextureSettingsForTests();
            m_Settings = static_cast<QualitySettings*>(
                CreateObjectOfClass(ClassID(QualitySettings), 0, kMemBaseObject, kCreateObjectDefault));
            ASSERT_NE(m_Settings, nullptr);
            // The global accessors look in this slot, so the object has to be placed there before
            // a test calls them.
            SetGameManager(kQualitySettingsSlot, m_Settings);
        }
        void TearDown() override
        {
            DeleteObjectImmediate(m_Settings);
            // The manager belongs to the LODGroup class: only its settings go back to defaults.
            if (LODGroupManager* lod = GetLODGroupManager())
            {
                // The LOD manager outlives the test. Without this, the bias of 1.25 and the
                // maximum of 5 left by ApplyingALevelSetsTexturesAndLevelOfDetail would carry over
                // into later tests.
                lod->SetLODBias(1.0f);
                lod->SetMaximumLODLevel(0);
            }
            // Two of the tests create a screen manager. Releasing it here keeps its size and its
            // request count out of the next test.
            ReleaseScreenManager();
            UserDefaults::SetStorageFile("");
            ResetTextureSettingsForTests();
        }

        // As the loaders do: read, then AfterLoad.
        void Load(const Bytes& bytes)
        {
            // The capture spans both steps and expects no messages, so correcting bad values has
            // to be silent: a stream with index 17 or 3 cascades must load without a warning.
            LogCapture capture;
            ReadObjectFromVector(*m_Settings, TransferTest::ToArray(bytes), 0);
            m_Settings->AfterLoad(kAfterLoadFromDisk);
            EXPECT_EQ(capture.Count(), 0u);
        }

        // Serializes the object as it stands, with no consistency check called first, so the bytes
        // show what the setters and the load left behind.
        Bytes Write()
        {
            dynamic_array<uint8_t> data;
            WriteObjectToVector(*m_Settings, data, 0);
            return TransferTest::ToBytes(data);
        }

        QualitySettings* m_Settings = nullptr;
    };
}

TEST_F(QualitySettingsTest, RegisteredAsGlobalManagerInSlot13)
{
    EXPECT_EQ(m_Settings->GetClassID(), 47);
    EXPECT_EQ(m_Settings->GetClassName(), "QualitySettings");
    EXPECT_TRUE(m_Settings->IsDerivedFrom(ClassID(GlobalGameManager)));
    // The reference and the pointer accessor must both lead to the object that SetUp put in the
    // slot.
    EXPECT_EQ(&GetQualitySettings(), m_Settings);
    EXPECT_EQ(GetQualitySettingsPtr(), m_Settings);
}

TEST_F(QualitySettingsTest, FreshAndResetManagersWriteTheSixDefaultLevelsWithGoodCurrent)
{
    // Index 3 is "Good", and the stripped level starts at 0. The same bytes serve for the fresh
    // object and for the one that is reset further down.
    const Bytes expected = Encode(3, DefaultLevels(), 0);
    EXPECT_TRUE(TransferTest::SameBytes(expected, Write()));
    EXPECT_STREQ(m_Settings->GetCurrent().name.c_str(), "Good");

    // Disturbs all three parts of the state before the reset: one level instead of six, an index
    // other than 3, and a stripped level of 2. Reset has to restore each of them for the bytes to
    // match.
    Load(Encode(1, { kDefaultLevels[0] }, 2));
    m_Settings->Reset();
    EXPECT_TRUE(TransferTest::SameBytes(expected, Write()));
}

TEST_F(QualitySettingsTest, FreshLevelRecordHasTheFastestValues)
{
    // The single element is default-constructed, so this checks the initial values of
    // QualitySetting itself, its name included, apart from the six-level table.
    QualitySettings::QualitySettingList one(1);
    m_Settings->SetQualitySettings(one);
    // The index is still 3 although the list now holds one level: SetQualitySettings swaps the
    // list and leaves the index alone. Bringing the index into range is part of loading, as
    // LoadedValuesAreClampedAfterLoad shows.
    EXPECT_TRUE(TransferTest::SameBytes(Encode(3, { kDefaultLevels[0] }, 0), Write()));
}

TEST_F(QualitySettingsTest, ReadsEveryFieldAndWritesThemBack)
{
    // The values differ from the first default level yet lie within the limits checked further
    // down, for example 4 cascades, anti-aliasing 8 and texture quality 9. Clamping therefore
    // changes none of them, and the written bytes can equal the bytes read.
    Level custom = { "Custom", 7, 1, 3, 0, 4, 33.5f, 2, 9, 3, 8, true, false, 2, 0.25f, 6, 77 };
    const Bytes stream = Encode(1, { kDefaultLevels[2], custom }, 5);
    Load(stream);
    EXPECT_EQ(m_Settings->GetCurrentIndex(), 1);
    EXPECT_EQ(m_Settings->GetStrippedMaximumLODLevel(), 5);
    // The getter reads from the current level. Index 1 selects "Custom" with 33.5, whereas the
    // "Simple" level before it has 20.
    EXPECT_FLOAT_EQ(m_Settings->GetShadowDistance(), 33.5f);
    EXPECT_TRUE(TransferTest::SameBytes(stream, Write()));
}

TEST_F(QualitySettingsTest, EmptyLevelListLoadsAsTheDefaults)
{
    // A count of zero makes the load fill in the default table. The result differs from a fresh
    // manager, whose index would be 3.
    Load(Encode(0, {}, 0));
    ASSERT_EQ(m_Settings->GetQualitySettings().size(), 6u);
    // The stored index 0 stays: the list is only filled in.
    EXPECT_TRUE(TransferTest::SameBytes(Encode(0, DefaultLevels(), 0), Write()));
}

TEST_F(QualitySettingsTest, ConsistencyCheckClampsEveryField)
{
    struct Case
    {
        const char* name;
        // A pointer to member lets one loop drive all the integer fields; the case says which
        // field to set and which to read back.
        int QualitySetting::*field;
        int input;
        int expected;
    };
    // Fields with a plain range are clamped to its ends. Cascades (1, 2, 4), blend weights (1, 2,
    // 4) and anti-aliasing (0, 2, 4, 8) accept only listed values, and an input between two of
    // them goes down to the lower one: 3 cascades become 2, and anti-aliasing 7 becomes 4.
    const Case cases[] = {
        { "negative pixel lights", &QualitySetting::pixelLightCount, -3, 0 },
        { "many pixel lights stay", &QualitySetting::pixelLightCount, 40, 40 },
        { "shadows below", &QualitySetting::shadows, -1, 0 },
        { "shadows above", &QualitySetting::shadows, 3, 2 },
        { "shadow resolution below", &QualitySetting::shadowResolution, -1, 0 },
        { "shadow resolution above", &QualitySetting::shadowResolution, 4, 3 },
        { "shadow projection above", &QualitySetting::shadowProjection, 2, 1 },
        { "shadow projection below", &QualitySetting::shadowProjection, -1, 0 },
        { "cascades 0", &QualitySetting::shadowCascades, 0, 1 },
        { "cascades 2", &QualitySetting::shadowCascades, 2, 2 },
        { "cascades 3", &QualitySetting::shadowCascades, 3, 2 },
        { "cascades 9", &QualitySetting::shadowCascades, 9, 4 },
        { "anti-aliasing 1", &QualitySetting::antiAliasing, 1, 0 },
        { "anti-aliasing -5", &QualitySetting::antiAliasing, -5, 0 },
        { "anti-aliasing 3", &QualitySetting::antiAliasing, 3, 2 },
        { "anti-aliasing 4", &QualitySetting::antiAliasing, 4, 4 },
        { "anti-aliasing 5", &QualitySetting::antiAliasing, 5, 4 },
        { "anti-aliasing 7", &QualitySetting::antiAliasing, 7, 4 },
        { "anti-aliasing 8", &QualitySetting::antiAliasing, 8, 8 },
        { "anti-aliasing 64", &QualitySetting::antiAliasing, 64, 8 },
        { "blend weights 0", &QualitySetting::blendWeights, 0, 1 },
        { "blend weights 3", &QualitySetting::blendWeights, 3, 2 },
        { "blend weights 5", &QualitySetting::blendWeights, 5, 4 },
        { "texture quality below", &QualitySetting::textureQuality, -2, 0 },
        { "texture quality above", &QualitySetting::textureQuality, 11, 10 },
        { "anisotropic below", &QualitySetting::anisotropicTextures, -1, 0 },
        { "anisotropic above", &QualitySetting::anisotropicTextures, 4, 3 },
        { "vsync below", &QualitySetting::vSyncCount, -1, 0 },
        { "vsync above", &QualitySetting::vSyncCount, 3, 2 },
        { "maximum LOD below", &QualitySetting::maximumLODLevel, -1, 0 },
        { "maximum LOD above", &QualitySetting::maximumLODLevel, 8, 7 },
        { "raycast budget is free", &QualitySetting::particleRaycastBudget, -9, -9 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new list for each case keeps the other fields at their initial values, so one case
        // cannot affect the next.
        QualitySettings::QualitySettingList levels(1);
        // Member access binds tighter than the .* operator, so this reads as levels[0].*(c.field)
        // and needs no brackets.
        levels[0].*c.field = c.input;
        m_Settings->SetQualitySettings(levels);
        m_Settings->CheckConsistency();
        EXPECT_EQ(m_Settings->GetQualitySettings()[0].*c.field, c.expected);
    }

    struct FloatCase
    {
        const char* name;
        float QualitySetting::*field;
        float input;
        float expected;
    };
    // NaN compares false with any number, so a check written as "less than zero" would let it
    // through; the expected 0 demands a check that catches it. The upper side is open: 5000 stays.
    const FloatCase floatCases[] = {
        { "negative shadow distance", &QualitySetting::shadowDistance, -1.0f, 0.0f },
        { "NaN shadow distance", &QualitySetting::shadowDistance, std::nanf(""), 0.0f },
        { "large shadow distance stays", &QualitySetting::shadowDistance, 5000.0f, 5000.0f },
        { "zero LOD bias", &QualitySetting::lodBias, 0.0f, 0.0f },
        { "negative LOD bias", &QualitySetting::lodBias, -0.5f, 0.0f },
        { "small LOD bias stays", &QualitySetting::lodBias, 0.01f, 0.01f },
    };
    for (const FloatCase& c : floatCases)
    {
        SCOPED_TRACE(c.name);
        QualitySettings::QualitySettingList levels(1);
        levels[0].*c.field = c.input;
        m_Settings->SetQualitySettings(levels);
        m_Settings->CheckConsistency();
        // Exact comparison is right here, because a value is either kept unchanged or replaced by
        // exactly 0.
        EXPECT_EQ(m_Settings->GetQualitySettings()[0].*c.field, c.expected);
    }
}

TEST_F(QualitySettingsTest, LoadedValuesAreClampedAfterLoad)
{
    // The first level asks for 3 cascades and anti-aliasing 5, the second for anti-aliasing 3.
    // They should come out as 2, 4 and 2.
    Level odd = kDefaultLevels[3];
    odd.shadowCascades = 3;
    odd.antiAliasing = 5;
    Level odder = kDefaultLevels[4];
    odder.antiAliasing = 3;
    // Index 17 is beyond a list of two and ends at 1. That makes the first level the one not in
    // use, so its corrected values show that the whole list is checked and not just the current
    // level.
    Load(Encode(17, { odd, odder }, 0));
    ASSERT_EQ(m_Settings->GetQualitySettings().size(), 2u);
    EXPECT_EQ(m_Settings->GetQualitySettings()[0].shadowCascades, 2);
    EXPECT_EQ(m_Settings->GetQualitySettings()[0].antiAliasing, 4);
    EXPECT_EQ(m_Settings->GetQualitySettings()[1].antiAliasing, 2);
    EXPECT_EQ(m_Settings->GetCurrentIndex(), 1);
}

TEST_F(QualitySettingsTest, CurrentLevelComesFromThePreference)
{
    struct Case
    {
        const char* name;
        bool hasPreference;
        int preference;
        int storedCurrent;
        int expected;
    };
    // A preference wins over the stored index, and the winner is then limited to 0 to 5. The
    // "preference zero" case separates a stored 0 from no preference at all: with 5 in the stream
    // the result must be 0.
    const Case cases[] = {
        { "no preference keeps the stored level", false, 0, 2, 2 },
        { "preference within the list", true, 4, 2, 4 },
        { "preference zero", true, 0, 5, 0 },
        { "preference past the end selects the last", true, 99, 2, 5 },
        { "negative preference selects the first", true, -7, 4, 0 },
        { "no preference and a stored level out of range", false, 0, 40, 5 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The storage is reset for each case, since the last one expects no preference and follows
        // one that sets -7.
        UserDefaults::SetStorageFile("");
        if (c.hasPreference)
        {
            ASSERT_TRUE(UserDefaults::SetInteger("MirelGraphicsQuality", c.preference));
        }
        Load(Encode(c.storedCurrent, DefaultLevels(), 0));
        EXPECT_EQ(m_Settings->GetCurrentIndex(), c.expected);
        EXPECT_EQ(m_Settings->GetCurrent().name, kDefaultLevels[c.expected].name);
    }
}

TEST_F(QualitySettingsTest, ApplyingALevelSetsTexturesAndLevelOfDetail)
{
    // Starts from "Beautiful" and changes the values that are checked below, so that a match
    // cannot come from the default table.
    Level level = kDefaultLevels[4];
    level.textureQuality = 3;
    level.anisotropicTextures = 2;
    level.lodBias = 1.25f;
    level.maximumLODLevel = 2;

    // Without a LOD manager only the textures change: a live texture is uploaded again for the new
    // limit and re-applies its settings for the forced anisotropy (limits 9 to 16).
    TextureDouble* texture = NewRegisteredTextureDouble(ClassID(Texture2D));
    // The texture double exists before this load, so it is among the live textures when AfterLoad
    // applies the level. One reload and one re-apply are expected; a second of either would mean
    // repeated work.
    Load(Encode(0, { level }, 0));
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 3);
    EXPECT_EQ(texture->reloadCount, 1);
    EXPECT_EQ(texture->applyCount, 1);
    EXPECT_EQ(Texture::GetAnisotropicFiltering(), 2);
    int anisoMinimum = 0, anisoMaximum = 0;
    TextureSettings::GetAnisoLimits(anisoMinimum, anisoMaximum);
    EXPECT_EQ(anisoMinimum, 9);
    EXPECT_EQ(anisoMaximum, 16);
    // The texture is removed before the loop, whose loads apply the same level several more times.
    DeleteObjectImmediate(texture);

    ASSERT_NE(GetLODGroupManager(), nullptr) << "the LODGroup class makes the manager";
    struct Case
    {
        const char* name;
        int stripped;
        int expectedMaximum;
    };
    // The world runs in this player: the stripped level raises the maximum, never lowers it.
    const Case cases[] = {
        { "no stripped level", 0, 2 },
        { "stripped below", 1, 2 },
        { "stripped above", 5, 5 },
    };
    // The stripped level counts only while the world is running, so the cases below depend on
    // this. With 2 in the level, stripped levels of 0 and 1 leave 2, and 5 gives 5.
    ASSERT_TRUE(IsWorldRunning());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Load(Encode(0, { level }, c.stripped));
        EXPECT_FLOAT_EQ(GetLODGroupManager()->GetLODBias(), 1.25f);
        EXPECT_EQ(GetLODGroupManager()->GetMaximumLODLevel(), c.expectedMaximum);
    }
}

TEST_F(QualitySettingsTest, ScreenIsSetUpAgainOnlyWhenAntiAliasingOrVSyncChange)
{
    struct Case
    {
        const char* name;
        // The previous index is passed to ApplySettings, while the current one reaches the manager
        // through the preference.
        int previous;
        int current;
        bool applyScreen;
        bool expectRequest;
    };
    // A request is due when anti-aliasing or vSyncCount differs between the two levels. "Good" to
    // "Beautiful" goes from 0 to 2 in the first with vsync 1 in both; "Beautiful" and "Fantastic"
    // share 2 and 1. An index outside the list, such as -1 or 9, gives nothing to compare with and
    // counts as a change.
    const Case cases[] = {
        { "Good to Beautiful: anti-aliasing 0 to 2", 3, 4, true, true },
        { "Fast to Good: vsync 0 to 1", 1, 3, true, true },
        { "Beautiful to Fantastic: both equal", 4, 5, true, false },
        { "Fastest to Simple: both equal", 0, 2, true, false },
        { "same level", 3, 3, true, false },
        { "no previous level", -1, 3, true, true },
        { "previous level out of range", 9, 3, true, true },
        { "change without apply screen", 3, 4, false, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new screen manager for each case starts the request count at zero, which the exact
        // counts below rely on.
        ReleaseScreenManager();
        InitializeScreenManager();
        ScreenManagerIPhone& screen = *GetScreenManagerIPhone();
        screen.SetNativeSize(640, 480);
        // The stream holds index 0, so the preference is what makes c.current the active level
        // when Load runs.
        UserDefaults::SetInteger("MirelGraphicsQuality", c.current);
        Load(Encode(0, DefaultLevels(), 0));
        ASSERT_EQ(screen.GetResolutionRequestCount(), 0) << "loading never touches the screen";

        m_Settings->ApplySettings(c.previous, c.applyScreen);
        // The requested size is the native 640 by 480, as no other resolution is pending: the
        // screen is set up again at the size it already has.
        EXPECT_EQ(screen.GetResolutionRequestCount(), c.expectRequest ? 1 : 0);
        if (c.expectRequest)
        {
            EXPECT_EQ(screen.GetRequestedWidth(), 640);
            EXPECT_EQ(screen.GetRequestedHeight(), 480);
        }
    }
}

TEST_F(QualitySettingsTest, ScreenRequestKeepsAPendingResolution)
{
    InitializeScreenManager();
    ScreenManagerIPhone& screen = *GetScreenManagerIPhone();
    screen.SetNativeSize(640, 480);
    // This request is still waiting when the level changes. A request made from the native size
    // would discard it and fall back to 640 by 480.
    screen.RequestResolution(1024, 768, true, 60);
    UserDefaults::SetInteger("MirelGraphicsQuality", 4);
    Load(Encode(0, DefaultLevels(), 0));
    m_Settings->ApplySettings(3, true);
    // One request comes from the test and one from ApplySettings, because level 3 to 4 changes
    // anti-aliasing from 0 to 2. The second has to repeat the pending size and the fullscreen
    // state.
    EXPECT_EQ(screen.GetResolutionRequestCount(), 2);
    EXPECT_EQ(screen.GetRequestedWidth(), 1024);
    EXPECT_EQ(screen.GetRequestedHeight(), 768);
    EXPECT_TRUE(screen.IsFullscreen());
}

TEST_F(QualitySettingsTest, TypeTreeMarksTheLevelFields)
{
    TypeTree tree;
    GenerateTypeTree(*m_Settings, tree, 0);
    const std::string dump = TransferTest::Dump(tree);
    SCOPED_TRACE(dump);
    // Version 5 and 2; the flag 0x800 on both level fields and everything inside the list;
    // alignment (0x4000) after the two bytes and after the record.
    const char* const kLines[] = {
        "Base QualitySettings -1 0x8000 v5\n",
        "\n m_CurrentQuality int 4 0x800\n",
        "\n m_QualitySettings vector -1 0x8800\n",
        "\n   data QualitySetting -1 0x8800 v2\n",
        "\n    name string -1 0x8800\n",
        "\n    softVegetation bool 1 0x4800\n    vSyncCount int 4 0x800\n",
        "\n    particleRaycastBudget int 4 0x4800\n m_StrippedMaximumLODLevel int 4 0x0\n",
    };
    // Each entry is searched for as a substring of the dump. The leading newline and spaces pin
    // the start of the line and its depth, and entries with two lines also fix which field comes
    // next: the alignment bit is on softVegetation (0x4800 is 0x4000 plus 0x800) and not on
    // vSyncCount.
    for (const char* line : kLines)
        EXPECT_NE(dump.find(line), std::string::npos) << line;
}
