// The texture base: texture IDs, setters that apply only on change, the bound environments, the
// process-wide loops over every live texture and the flipped texel size.
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureSettingsTestHooks.h"

#include "External/quelvar/State/TexEnv.h"
#include "Runtime/BaseClasses/ProcessHooks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Support/TextureDouble.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
// Exercises the texture base class against a device that records calls instead of drawing. A test
// makes registered texture doubles through the fixture, changes a setting, and then compares what
// reached the device, what the doubles counted and what bound environments now hold. The device
// pointer and the texture settings are process-wide, so the fixture resets both around each test.
// It also keeps the textures it makes and deletes them while the recording device is still
// installed.
class TextureRecordingDevice : public GfxDeviceNull
{
public:
    struct Params
    {
        TextureID texture;
        TextureDimension dimension;
        int filter, wrap, aniso;
        bool mips;
    };
    void SetTextureParams(TextureID texture, TextureDimension dim, TextureFilterMode filter, TextureWrapMode wrap, int aniso, bool mips) override
    {
        params.push_back({texture, dim, filter, wrap, aniso, mips});
    }
    void FreeTextureID(TextureID texture) override { freed.push_back(texture); }
    void SetOpenGLTextureCoords(bool uses) { m_UsesOpenGLTextureCoords = uses; }

    std::vector<Params> params;
    std::vector<TextureID> freed;
};

class TextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        ResetTextureSettingsForTests();
        SetGfxDevice(&m_Device);
    }
    // The textures go first, because their destruction reports to whichever device is installed.
    // Those already removed through Delete are no longer in the list, so none is deleted twice.
    void TearDown() override
    {
        for (TextureDouble* texture : m_Textures)
            DeleteObjectWithLabel(texture);
        SetGfxDevice(nullptr);
        ResetTextureSettingsForTests();
    }
    TextureDouble& Make()
    {
        m_Textures.push_back(NewRegisteredTextureDouble(ClassID(Texture2D)));
        return *m_Textures.back();
    }
    void Delete(TextureDouble& texture)
    {
        // Leaves the list before the object goes, or TearDown would delete it again. The argument
        // refers to the texture, not to its slot, so it stays valid while the vector shifts.
        std::erase(m_Textures, &texture);
        DeleteObjectWithLabel(&texture);
    }

    TextureRecordingDevice m_Device;
    std::vector<TextureDouble*> m_Textures;
};
}

TEST_F(TextureTest, EveryTextureHasItsOwnIDFromConstructionToDestruction)
{
    // Textures made before the device exists (the built-in resources) draw from the same counter.
    SetGfxDevice(nullptr);
    TextureDouble& early = Make();
    SetGfxDevice(&m_Device);
    std::set<TextureID> ids = {early.GetTextureID()};
    for (int i = 0; i < 4; ++i)
        ids.insert(Make().GetTextureID());
    // One early texture plus four from the loop: a repeated ID would collapse in the set and leave
    // fewer than five.
    EXPECT_EQ(ids.size(), 5u);
    EXPECT_EQ(ids.count(0), 0u);
    EXPECT_EQ(m_Textures[1]->GetUnscaledTextureID(), m_Textures[1]->GetTextureID());

    const TextureID id = m_Textures[2]->GetTextureID();
    Delete(*m_Textures[2]);
    EXPECT_EQ(m_Device.freed, std::vector<TextureID>{id});
}

TEST_F(TextureTest, SettersApplyOnlyWhenTheValueChanges)
{
    struct Case
    {
        const char* name;
        void (*set)(Texture&);
        // What the device should receive after this one setter; values it does not touch stay at
        // the defaults bilinear, repeat and 1. Mip bias and colour space show no difference here,
        // yet must still cause an apply.
        int filter, wrap, aniso;
    };
    const Case cases[] = {
        {"filter mode", [](Texture& t) { t.SetFilterMode(kTexFilterTrilinear); }, kTexFilterTrilinear, kTexWrapRepeat, 1},
        {"wrap mode", [](Texture& t) { t.SetWrapMode(kTexWrapClamp); }, kTexFilterBilinear, kTexWrapClamp, 1},
        {"aniso level", [](Texture& t) { t.SetAnisoLevel(7); }, kTexFilterBilinear, kTexWrapRepeat, 7},
        {"mip bias", [](Texture& t) { t.SetMipMapBias(-0.5f); }, kTexFilterBilinear, kTexWrapRepeat, 1},
        {"colour space", [](Texture& t) { t.SetStoredColorSpace(1); }, kTexFilterBilinear, kTexWrapRepeat, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TextureDouble& texture = Make();
        texture.hasMipMap = true;
        m_Device.params.clear();
        c.set(texture);
        // The same value again must be ignored, so both the double's count and the device's list
        // stay at one.
        c.set(texture);
        EXPECT_EQ(texture.applyCount, 1);
        ASSERT_EQ(m_Device.params.size(), 1u);
        const TextureRecordingDevice::Params& p = m_Device.params[0];
        EXPECT_EQ(p.texture, texture.GetTextureID());
        EXPECT_EQ(p.dimension, kTexDim2D);
        EXPECT_EQ(p.filter, c.filter);
        EXPECT_EQ(p.wrap, c.wrap);
        EXPECT_EQ(p.aniso, c.aniso);
        EXPECT_TRUE(p.mips);
    }
}

TEST_F(TextureTest, SettersStoreOutOfRangeValuesAndTheConsistencyCheckClampsThem)
{
    TextureDouble& texture = Make();
    texture.SetFilterMode(7);
    texture.SetWrapMode(-3);
    EXPECT_EQ(texture.GetFilterMode(), 7);
    EXPECT_EQ(texture.GetWrapMode(), -3);
    // The device is never handed a mode it does not know.
    ASSERT_FALSE(m_Device.params.empty());
    // The last record comes from the second setter and so covers both values: 7 arrives as
    // trilinear and -3 as repeat, while the texture itself holds 7 and -3 until CheckConsistency.
    EXPECT_EQ(m_Device.params.back().filter, kTexFilterTrilinear);
    EXPECT_EQ(m_Device.params.back().wrap, kTexWrapRepeat);
    texture.CheckConsistency();
    EXPECT_EQ(texture.GetFilterMode(), kTexFilterTrilinear);
    EXPECT_EQ(texture.GetWrapMode(), kTexWrapRepeat);
}

TEST_F(TextureTest, ResetClearsLightmapFormatAndColorSpace)
{
    TextureDouble& texture = Make();
    texture.SetLightmapFormat(3);
    texture.SetStoredColorSpace(1);
    texture.Reset();
    EXPECT_EQ(texture.GetLightmapFormat(), 0);
    EXPECT_EQ(texture.GetStoredColorSpace(), 0);
}

TEST_F(TextureTest, TheStoredColorSpaceReachesTheDeviceOnlyInLinearRendering)
{
    TextureDouble& texture = Make();
    texture.SetStoredColorSpace(1);
    // The active colour space is process-wide, so the value found is put back at the end for the
    // tests that follow.
    const int saved = GetActiveColorSpace();
    SetActiveColorSpace(0);
    EXPECT_EQ(texture.GetActiveTextureColorSpace(), 0);
    SetActiveColorSpace(1);
    EXPECT_EQ(texture.GetActiveTextureColorSpace(), 1);
    SetActiveColorSpace(saved);
}

TEST_F(TextureTest, BoundEnvironmentsFollowMipBiasAndUVScaleAndAreUnlinkedOnDestruction)
{
    TextureDouble& texture = Make();
    // Set before binding, so the first check below shows that an environment takes over the
    // current bias when it is bound, not only on later changes.
    texture.SetMipMapBias(0.75f);
    Quelvar::TexEnv first, second;
    first.SetTextureWithTexelSize(&texture, nullptr, -1);
    second.SetTextureWithTexelSize(&texture, nullptr, -1);
    EXPECT_EQ(first.GetTexture(), texture.GetTextureID());
    EXPECT_FLOAT_EQ(first.GetMipBias(), 0.75f);

    texture.SetMipMapBias(-1.5f);
    EXPECT_FLOAT_EQ(first.GetMipBias(), -1.5f);
    EXPECT_FLOAT_EQ(second.GetMipBias(), -1.5f);

    texture.uvScaleX = 0.5f;
    texture.uvScaleY = 0.25f;
    // The double's scales were written as plain fields, which tells no one; this call is what
    // passes them to both bound environments.
    texture.NotifyUVScaleChanged();
    EXPECT_FLOAT_EQ(first.GetUVScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(second.GetUVScaleY(), 0.25f);

    // An environment that moved on no longer hears of the texture.
    second.ClearTexture();
    texture.SetMipMapBias(2.0f);
    EXPECT_FLOAT_EQ(first.GetMipBias(), 2.0f);
    EXPECT_FLOAT_EQ(second.GetMipBias(), 0.0f);

    // The first environment is still bound here, so the destruction has to unlink it or it would
    // go on referring to a dead texture.
    Delete(texture);
    EXPECT_FALSE(first.IsLinked());
    EXPECT_FALSE(second.IsLinked());
}

TEST_F(TextureTest, ApplyingWithoutADeviceOnlyNotifiesTheEnvironments)
{
    TextureDouble& texture = Make();
    Quelvar::TexEnv environment;
    environment.SetTextureWithTexelSize(&texture, nullptr, -1);
    SetGfxDevice(nullptr);
    texture.SetMipMapBias(1.0f);
    SetGfxDevice(&m_Device);
    // The list was not cleared in this test, so it also shows that making and binding a texture
    // send nothing to the device.
    EXPECT_TRUE(m_Device.params.empty());
    EXPECT_FLOAT_EQ(environment.GetMipBias(), 1.0f);
}

TEST_F(TextureTest, AnisotropyModeChangesReapplyEveryLiveTexture)
{
    TextureDouble& first = Make();
    TextureDouble& second = Make();
    first.SetAnisoLevel(4);
    m_Device.params.clear();
    Texture::SetAnisotropicFiltering(Texture::kAnisoForceEnable);
    Texture::SetAnisotropicFiltering(Texture::kAnisoForceEnable);
    // The clear above emptied the device's list but not the doubles' counters: first has one apply
    // from SetAnisoLevel and one from the mode change, second only the latter. The repeated mode
    // adds nothing.
    EXPECT_EQ(first.applyCount, 2);
    EXPECT_EQ(second.applyCount, 1);
    ASSERT_EQ(m_Device.params.size(), 2u);
    for (const TextureRecordingDevice::Params& p : m_Device.params)
        EXPECT_EQ(p.aniso, Texture::kForcedMinAniso) << p.texture; // 4 and 1 clamped up to 9
}

TEST_F(TextureTest, AChangedMasterTextureLimitReloadsEveryLiveTexture)
{
    TextureDouble& first = Make();
    TextureDouble& second = Make();
    // With false no reload follows. The change to 2 reloads once, its repetition does nothing, and
    // ReuploadAllTextures reloads without any change of the limit.
    Texture::SetMasterTextureLimit(1, false);
    EXPECT_EQ(first.reloadCount, 0);
    Texture::SetMasterTextureLimit(2, true);
    Texture::SetMasterTextureLimit(2, true);
    EXPECT_EQ(first.reloadCount, 1);
    EXPECT_EQ(second.reloadCount, 1);
    Texture::ReuploadAllTextures();
    EXPECT_EQ(first.reloadCount, 2);
}

TEST_F(TextureTest, TexelSizeYFlipsOnlyWithoutOpenGLTextureCoordinates)
{
    TextureDouble& texture = Make();
    texture.texelSizeY = 0.125f;
    Texture::SetTexelSizeYFlipped(texture, false);
    EXPECT_FLOAT_EQ(texture.GetTexelSizeY(), 0.125f); // the OpenGL ES devices: unchanged

    m_Device.SetOpenGLTextureCoords(false);
    Texture::SetTexelSizeYFlipped(texture, false);
    EXPECT_FLOAT_EQ(texture.GetTexelSizeY(), -0.125f);
    // Repeating the call must not turn the sign back: it is set from the flag, not negated, so
    // -0.125 stays until true asks for the positive size.
    Texture::SetTexelSizeYFlipped(texture, false);
    EXPECT_FLOAT_EQ(texture.GetTexelSizeY(), -0.125f);
    Texture::SetTexelSizeYFlipped(texture, true);
    EXPECT_FLOAT_EQ(texture.GetTexelSizeY(), 0.125f);
}

TEST_F(TextureTest, TheClassIsAbstractAndTheTwoDimensionalKindDerivesFromIt)
{
    const ClassInfo* info = Object::GetClassInfo(ClassID(Texture));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(Object::GetSuperClassID(ClassID(Texture)), ClassID(NamedObject));
    EXPECT_TRUE(Object::IsDerivedFromClassID(ClassID(Texture2D), ClassID(Texture)));
    EXPECT_EQ(CreateObjectOfClass(ClassID(Texture), 0, kMemBaseObject, kCreateObjectDefault), nullptr);
}
