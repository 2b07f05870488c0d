// Sampler settings and the global anisotropy limits.
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Graphics/TextureSettingsTestHooks.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
// Stands in for the real device and keeps the arguments of the latest SetTextureParams call, so a
// test can call Apply and then read what reached the device. The initial lastAniso of -1 matches
// no expected level, which makes a call that never arrived show up as a failure.
class TextureParamsDevice : public GfxDeviceNull
{
public:
    void SetTextureParams(TextureID texture, TextureDimension dim, TextureFilterMode filter, TextureWrapMode wrap, int aniso, bool mips) override
    {
        ++calls;
        lastTexture = texture;
        lastDimension = dim;
        lastFilter = filter;
        lastWrap = wrap;
        lastAniso = aniso;
        lastMips = mips;
    }
    int calls = 0;
    TextureID lastTexture = 0;
    TextureDimension lastDimension = kTexDimNone;
    TextureFilterMode lastFilter = kTexFilterNearest;
    TextureWrapMode lastWrap = kTexWrapRepeat;
    int lastAniso = -1;
    bool lastMips = false;
};

// The anisotropy mode and limits are global, so they are reset on both sides of each test;
// otherwise one test's mode would leak into the next.
class TextureSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetTextureSettingsForTests();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The device is a member of the fixture, so the global pointer has to be dropped before
        // the fixture is destroyed.
        SetGfxDevice(nullptr);
        ResetTextureSettingsForTests();
    }
    TextureParamsDevice m_Device;
};

TEST_F(TextureSettingsTest, ApplyPassesTheEffectiveAnisotropy)
{
    struct Case
    {
        const char* name;
        int anisoMode;
        int filter, aniso;
        int expected;
    };
    // With filtering other than point, the level is clamped to the limits of the mode. Forced mode
    // uses 9 to 16, so 2 becomes 9 and 14 stays; per texture uses 1 to 16, so 40 becomes 16 and 0
    // becomes 1. Point filtering gives 1 whatever the level, here 9.
    const Case cases[] = {
        {"point filtering is never anisotropic", Texture::kAnisoPerTexture, kTexFilterNearest, 9, 1},
        {"level 0 counts as off", Texture::kAnisoPerTexture, kTexFilterBilinear, 0, 1},
        {"per texture keeps the level", Texture::kAnisoPerTexture, kTexFilterTrilinear, 12, 12},
        {"disabled clamps to 1", Texture::kAnisoDisable, kTexFilterBilinear, 12, 1},
        {"forced raises to 9", Texture::kAnisoForceEnable, kTexFilterBilinear, 2, 9},
        {"forced keeps higher levels", Texture::kAnisoForceEnable, kTexFilterBilinear, 14, 14},
        {"the maximum is 16", Texture::kAnisoPerTexture, kTexFilterBilinear, 40, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The mode outlives the loop pass, so each row sets its own before Apply works out the
        // level.
        Texture::SetAnisotropicFiltering(c.anisoMode);
        GLTextureSettings settings;
        settings.m_FilterMode = c.filter;
        settings.m_Aniso = c.aniso;
        settings.m_WrapMode = kTexWrapClamp;
        settings.m_MipBias = 3.0f;
        // The texture, dimension and mip flag passed here differ from the recorder's initial
        // values, so the checks below can't pass on leftovers.
        settings.Apply(42, kTexDimCUBE, true, 1);
        EXPECT_EQ(m_Device.lastAniso, c.expected);
        EXPECT_EQ(m_Device.lastTexture, 42u);
        EXPECT_EQ(m_Device.lastDimension, kTexDimCUBE);
        EXPECT_EQ(m_Device.lastFilter, c.filter);
        EXPECT_EQ(m_Device.lastWrap, kTexWrapClamp);
        EXPECT_TRUE(m_Device.lastMips);
    }
}

TEST_F(TextureSettingsTest, ModesSetTheLimits)
{
    struct Case
    {
        int mode;
        int minimum, maximum;
    };
    // Per texture comes last on purpose of order: it is still the current mode after the loop,
    // which the repeated call below relies on.
    const Case cases[] = {{Texture::kAnisoDisable, 1, 1}, {Texture::kAnisoForceEnable, 9, 16}, {Texture::kAnisoPerTexture, 1, 16}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        Texture::SetAnisotropicFiltering(c.mode);
        int minimum = 0, maximum = 0;
        TextureSettings::GetAnisoLimits(minimum, maximum);
        EXPECT_EQ(minimum, c.minimum);
        EXPECT_EQ(maximum, c.maximum);
        EXPECT_EQ(Texture::GetAnisotropicFiltering(), c.mode);
    }
    // The same mode again leaves limits set in between alone.
    TextureSettings::SetAnisoLimits(2, 3);
    // Because the mode does not change, the call must not write 1 and 16 over the limits 2 and 3.
    Texture::SetAnisotropicFiltering(Texture::kAnisoPerTexture);
    int minimum = 0, maximum = 0;
    TextureSettings::GetAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimum, 2);
    EXPECT_EQ(maximum, 3);
}

TEST_F(TextureSettingsTest, OutOfRangeLimitsAreLoggedAndKept)
{
    LogCapture log;
    // Both values lie one step outside 1 to 16. Each side logs its own message, and the values are
    // stored unclamped all the same.
    TextureSettings::SetAnisoLimits(0, 17);
    EXPECT_EQ(log.CountContaining("gUserMinAniso < 1"), 1u);
    EXPECT_EQ(log.CountContaining("gUserMaxAniso > 16"), 1u);
    int minimum = -1, maximum = -1;
    TextureSettings::GetAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 17);
    // Emptying the log first makes the zero count below speak for the second call alone; 1 and 16
    // are themselves allowed.
    log.Clear();
    TextureSettings::SetAnisoLimits(1, 16);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(TextureSettingsTest, ConsistencyClampsFilterAndWrapOnly)
{
    GLTextureSettings settings;
    EXPECT_EQ(settings.m_FilterMode, kTexFilterBilinear);
    EXPECT_EQ(settings.m_Aniso, 1);
    // Filter 7 comes down to 2 and wrap -2 comes up to 0. Anisotropy 99 passes through untouched,
    // since its limits are applied later, in Apply.
    settings.m_FilterMode = 7;
    settings.m_WrapMode = -2;
    settings.m_Aniso = 99;
    settings.m_MipBias = -4.0f;
    settings.CheckConsistency();
    EXPECT_EQ(settings.m_FilterMode, 2);
    EXPECT_EQ(settings.m_WrapMode, 0);
    EXPECT_EQ(settings.m_Aniso, 99);
    EXPECT_EQ(settings.m_MipBias, -4.0f);
    settings.Reset();
    EXPECT_EQ(settings.m_Aniso, 1);
}

TEST_F(TextureSettingsTest, MasterTextureLimitChangesOnlyOnce)
{
    Texture::SetMasterTextureLimit(2, false);
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 2);
    // Repeats the same limit with the other flag value; the stored limit has to stay 2.
    Texture::SetMasterTextureLimit(2, true);
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 2);
}
}

namespace
{
using namespace TransferTest;

// Pins the serialized layout: four fields of 4 bytes in this order, 16 bytes with no padding.
// Reordering, renaming or resizing a field changes the dump and fails here.
TEST(GLTextureSettings, SerializedForm)
{
    GLTextureSettings settings;
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &settings, sizeof(settings));
    // The root node is opened by hand so that the fields Transfer visits become its children, and
    // it is closed before the tree is dumped.
    transfer.BeginTransfer("Base", GLTextureSettings::GetTypeString(), &settings, 0);
    settings.Transfer(transfer);
    transfer.EndTransfer();
    EXPECT_EQ(Dump(tree),
              "Base GLTextureSettings 16 0x0\n"
              " m_FilterMode int 4 0x0\n"
              " m_Aniso int 4 0x0\n"
              " m_MipBias float 4 0x0\n"
              " m_WrapMode int 4 0x0\n");

    // Four different values, so two fields swapped between writing and reading would be noticed.
    // -0.5 is exact in binary, which allows the plain equality check on the float.
    settings.m_FilterMode = 2;
    settings.m_Aniso = 7;
    settings.m_MipBias = -0.5f;
    settings.m_WrapMode = 1;
    const Bytes bytes = Write(settings);
    EXPECT_EQ(bytes.size(), 16u);
    GLTextureSettings read;
    EXPECT_EQ(Read(read, bytes), 16u);
    EXPECT_EQ(read.m_FilterMode, 2);
    EXPECT_EQ(read.m_Aniso, 7);
    EXPECT_EQ(read.m_MipBias, -0.5f);
    EXPECT_EQ(read.m_WrapMode, 1);
}
}
