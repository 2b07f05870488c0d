// The built-in textures on the null device: what each holds (oracles: the formulas they are
// made from, an independent run of the rotation generator), the names the device receives,
// the default texture per dimension with and without cube and volume support, and that they
// are made once, from the render settings' post-initialisation.
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/BuiltinTexturesTestHooks.h"

#include "External/quelvar/State/TexEnv.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/GfxDevice/Images/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
// Runs each test on a null device with cube and volume support switched on and no built-in
// textures made. The device pointer, the capabilities and the textures are global, so SetUp and
// TearDown must put all three back for the tests that follow.
class BuiltinTexturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        InitializeBuiltinParamTables();
        // Saved before the two flags below are forced, so that TearDown restores the real values.
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.hasCubeTextures = true;
        gGraphicsCaps.has3DTextures = true;
        SetGfxDevice(&m_Device);
        // InitializeBuiltinTextures does nothing while the textures exist, so any left by an
        // earlier test must go first.
        CleanupBuiltinTexturesForTests();
    }
    void TearDown() override
    {
        // Cleanup runs while the device the textures were made on is still set. The global pointer
        // is cleared next because m_Device dies with the fixture.
        CleanupBuiltinTexturesForTests();
        SetGfxDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
    }
    static int CountTextures()
    {
        dynamic_array<Object*> textures(kMemDynamicArray);
        // This finds every live texture object, not just the built-in ones, so callers compare
        // against a count taken earlier.
        Object::FindAllDerivedObjects(ClassID(Texture), &textures, false);
        return static_cast<int>(textures.size());
    }
    const BuiltinTextureRecord& Record(const char* name)
    {
        int index = -1;
        EXPECT_TRUE(FindBuiltinTextureParam(name, index)) << name;
        // An unknown name has already failed the check above. Index 0 then merely keeps the lookup
        // from using -1 while the test runs on.
        return m_Device.GetBuiltinParamValues().GetTextureRecord(index < 0 ? 0 : index);
    }
    static const uint8_t* Pixel(const Texture2D& texture, int x, int y)
    {
        // Rows are stored without gaps. In the 64-wide, one-byte halo, texel (32, 32) is at 32 *
        // 64 + 32 = 2080. Nothing checks x and y against the size.
        return texture.GetImageData() + (static_cast<size_t>(y) * texture.GetDataWidth() + x) * GetBytesFromTextureFormat(texture.GetTextureFormat());
    }

    GfxDeviceNull m_Device;
    GraphicsCaps m_SavedCaps;
};

TEST_F(BuiltinTexturesTest, TheRenderSettingsPostInitialisationMakesThemOnce)
{
    ASSERT_EQ(GetWhiteTexture(), nullptr);
    const int before = CountTextures();
    // The textures are made through the registered class callbacks; the test does not call
    // InitializeBuiltinTextures until the repeat below.
    CallPostInitializeClassCallbacks();
    ASSERT_TRUE(AreBuiltinTexturesInitialized());
    const int made = CountTextures() - before;
    // Eight 2D textures by name or use, the default 2D, volume and cube textures, the dither mask
    // (the volumes are not registered texture classes, so not counted here).
    EXPECT_EQ(made, 11);
    InitializeBuiltinTextures();
    EXPECT_EQ(CountTextures() - before, made);
    ASSERT_NE(GetWhiteTexture(), nullptr);
    EXPECT_EQ(GetWhiteTexture()->GetHideFlags(), 13);
    EXPECT_EQ(GetWhiteTexture()->GetAnisoLevel(), 0);
}

TEST_F(BuiltinTexturesTest, WithoutADeviceNothingIsMadeAndALaterCallMakesThem)
{
    SetGfxDevice(nullptr);
    // A call without a device must not mark the textures as made, or the second call would be
    // skipped.
    InitializeBuiltinTextures();
    EXPECT_FALSE(AreBuiltinTexturesInitialized());
    SetGfxDevice(&m_Device);
    InitializeBuiltinTextures();
    EXPECT_TRUE(AreBuiltinTexturesInitialized());
}

TEST_F(BuiltinTexturesTest, NamedTexturesReachTheDeviceWithTheirTexelSizes)
{
    InitializeBuiltinTextures();
    const Texture2D* white = GetWhiteTexture();
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(Record("white").texture, white->GetTextureID());
    EXPECT_EQ(Record("white").dimension, 2);
    // One black texture under five names.
    ASSERT_NE(GetBlackTexture(), 0u);
    for (const char* name : {"black", "lightmap", "mirel_Lightmap", "mirel_LightmapInd", "mirel_LightmapThird"})
        EXPECT_EQ(Record(name).texture, GetBlackTexture()) << name;
    // Both spellings must lead to the same texture, not to two equal ones.
    EXPECT_EQ(Record("gray").texture, Record("grey").texture);
    EXPECT_EQ(Record("grayscaleRamp").texture, Record("greyscaleRamp").texture);
    EXPECT_EQ(Record("_DitherMaskLOD").dimension, 3);
    for (const char* name : {"red", "bump", "mirel_RandomRotation16"})
        EXPECT_NE(Record(name).texture, 0u) << name;

    struct Size
    {
        const char* name;
        float width, height;
    };
    for (const Size& s : {Size{"white", 4, 4}, Size{"grayscaleRamp", 256, 2}, Size{"mirel_RandomRotation16", 16, 16}, Size{"_DitherMaskLOD", 4, 4}})
    {
        SCOPED_TRACE(s.name);
        int vector = -1;
        // An assertion rather than an expectation, because the index is used right after and would
        // still be -1.
        ASSERT_TRUE(FindBuiltinVectorParam((std::string(s.name) + "_TexelSize").c_str(), vector));
        const float* v = m_Device.GetBuiltinParamValues().GetVectorParam(vector);
        // The vector is (1/width, 1/height, width, height), so the ramp gives (1/256, 1/2, 256,
        // 2). The dither volume reports only the 4 by 4 size of a slice.
        EXPECT_FLOAT_EQ(v[0], 1.0f / s.width);
        EXPECT_FLOAT_EQ(v[1], 1.0f / s.height);
        EXPECT_FLOAT_EQ(v[2], s.width);
        EXPECT_FLOAT_EQ(v[3], s.height);
    }
}

TEST_F(BuiltinTexturesTest, PixelsFollowTheirFormulas)
{
    InitializeBuiltinTextures();
    // The ramp: column x holds x in all four channels, on both rows.
    const Texture2D* ramp = GetGrayscaleRampTexture();
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp->GetWrapMode(), kTexWrapClamp);
    for (int y : {0, 1})
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(Pixel(*ramp, 200, y)[k], 200);

    // The halo falloff: 255 at the centre, 0 at the left edge, and the formula everywhere.
    const Texture2D* halo = GetHaloFalloffTexture();
    ASSERT_NE(halo, nullptr);
    EXPECT_EQ(halo->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(*Pixel(*halo, 32, 32), 255);
    // The centre is texel 32, not 31.5, so the falloff is lopsided: column 0 of this row reaches
    // 0, while column 63 still holds 16.
    EXPECT_EQ(*Pixel(*halo, 0, 32), 0);
    int haloWrong = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const double dx = (x - 32) / 32.0, dy = (y - 32) / 32.0;
            // The clamp matters in the corners, where the squared distance reaches 2 and the value
            // would turn negative.
            const int expected = static_cast<int>(255.0 * (1.0 - std::min(1.0, dx * dx + dy * dy)) + 0.5);
            // One step of difference is allowed for rounding between float and double. Counting
            // the misses gives one failure message instead of one per texel.
            haloWrong += std::abs(*Pixel(*halo, x, y) - expected) > 1;
        }
    EXPECT_EQ(haloWrong, 0);

    // The attenuation lookup: the light curve at x / 1024.
    const Texture2D* attenuation = GetAttenuationTexture();
    ASSERT_NE(attenuation, nullptr);
    EXPECT_EQ(attenuation->GetDataWidth(), 1024);
    EXPECT_EQ(attenuation->GetTextureFormat(), kTexFormatAlpha8);
    int attenuationWrong = 0;
    // The comparison is exact because it calls the same curve function. It checks only how the
    // table is filled; the curve has its own test below.
    for (int x = 0; x < 1024; ++x)
        attenuationWrong += *Pixel(*attenuation, x, 0) != static_cast<int>(LightAttenuateNormalized(x / 1024.0f) * 255.0f + 0.5f);
    EXPECT_EQ(attenuationWrong, 0);
    EXPECT_EQ(*Pixel(*attenuation, 0, 0), 255);
    // The last column samples 1023 / 1024, just short of 1, where the curve is about 0.0001 and
    // rounds to 0.
    EXPECT_EQ(*Pixel(*attenuation, 1023, 0), 0);
}

TEST_F(BuiltinTexturesTest, TheLightCurveFadesToZeroBetweenSixtyFourHundredthsAndOne)
{
    struct Case
    {
        float x, expected;
    };
    // The expected values follow 1 / (1 + 25x), multiplied above 0.64 by the fade (1 - x) / 0.36.
    // At 0.82 that is 0.5 / 21.5. Past 1 the result stays 0 and does not go negative.
    const Case cases[] = {{0.0f, 1.0f}, {0.64f, 1.0f / 17.0f}, {0.82f, 0.5f / 21.5f}, {1.0f, 0.0f}, {1.5f, 0.0f}, {0.2f, 1.0f / 6.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(LightAttenuateNormalized(c.x), c.expected, 1e-5f) << c.x;
}

TEST_F(BuiltinTexturesTest, TheRandomRotationIsTheSameOnEveryBuild)
{
    InitializeBuiltinTextures();
    const Texture2D* rotation = GetRandomRotationTexture();
    ASSERT_NE(rotation, nullptr);
    // The bytes are copied because the cleanup further down destroys the texture they belong to.
    std::vector<uint8_t> first(rotation->GetImageData(), rotation->GetImageData() + 16 * 16 * 4);
    // An independent run of the generator: xorshift from (0, 1, 1812433254, 1900727103).
    uint32_t s[4] = {0, 1, 1812433254u, 1900727103u};
    int wrong = 0;
    for (int i = 0; i < 256; ++i)
    {
        // The oldest word is mixed into t, the other three move down, and the new last word is
        // this step's output.
        const uint32_t t = s[0] ^ (s[0] << 11);
        s[0] = s[1];
        s[1] = s[2];
        s[2] = s[3];
        s[3] = s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8);
        // The low 23 bits divided by their maximum, 8388607, give a fraction from 0 to 1 with both
        // ends included, hence a full turn.
        const double angle = 2.0 * std::numbers::pi * (s[3] & 0x7FFFFF) / 8388607.0;
        // The four channels hold the rotation matrix cos, -sin, sin, cos, moved from -1..1 to
        // 0..1. Angle 0 gives the bytes 255, 128, 128, 255.
        const double expected[4] = {std::cos(angle) * 0.5 + 0.5, -std::sin(angle) * 0.5 + 0.5, std::sin(angle) * 0.5 + 0.5, std::cos(angle) * 0.5 + 0.5};
        for (int k = 0; k < 4; ++k)
            wrong += std::abs(first[static_cast<size_t>(i * 4 + k)] - static_cast<int>(expected[k] * 255.0 + 0.5)) > 1;
    }
    EXPECT_EQ(wrong, 0);
    // Built again: the same bytes.
    CleanupBuiltinTexturesForTests();
    InitializeBuiltinTextures();
    // The old pointer is dead after the cleanup and has to be fetched again. Equal bytes mean the
    // generator restarts from its seed on each build.
    rotation = GetRandomRotationTexture();
    ASSERT_NE(rotation, nullptr);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), rotation->GetImageData()));
}

TEST_F(BuiltinTexturesTest, TheDitherMaskSlicesGrowAndTheirMirrorsAreInverse)
{
    InitializeBuiltinTextures();
    const Texture3D* dither = GetDitherMaskTexture();
    ASSERT_NE(dither, nullptr);
    EXPECT_EQ(dither->GetFilterMode(), kTexFilterNearest);
    EXPECT_EQ(dither->GetTextureFormat(), kTexFormatAlpha8);
    // The values 0 to 7 appear once each and give the order in which texels switch on. The eight
    // 9s stay off in all of slices 0 to 7.
    const int pattern[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    int wrong = 0;
    for (int slice = 0; slice < 8; ++slice)
        for (int p = 0; p < 16; ++p)
        {
            // Slice s has s texels set, so slice 7 has seven. Its mirror, slice 8, has the other
            // nine, and no slice has exactly eight.
            const uint8_t expected = pattern[p] < slice ? 255 : 0;
            wrong += dither->GetImageData()[slice * 16 + p] != expected;
            wrong += dither->GetImageData()[(15 - slice) * 16 + p] != (255 - expected);
        }
    EXPECT_EQ(wrong, 0);
    // Slice 0 is empty, slice 15 full.
    EXPECT_EQ(dither->GetImageData()[0], 0);
    EXPECT_EQ(dither->GetImageData()[15 * 16], 255);
}

TEST_F(BuiltinTexturesTest, EnvironmentsWithoutATextureBindTheDefaultOfTheirDimension)
{
    struct Case
    {
        const char* name;
        bool cubes, volumes;
    };
    for (const Case& c : {Case{"cube and volume support", true, true}, Case{"neither", false, false}})
    {
        SCOPED_TRACE(c.name);
        // The capabilities are read when the textures are made, so the old set must be removed and
        // the flags changed before the next initialisation.
        CleanupBuiltinTexturesForTests();
        gGraphicsCaps.hasCubeTextures = c.cubes;
        gGraphicsCaps.has3DTextures = c.volumes;
        EXPECT_EQ(GetDefaultTextureID(2), 0u);
        InitializeBuiltinTextures();
        const TextureID default2D = GetDefaultTextureID(2);
        EXPECT_NE(default2D, 0u);
        // Dimension 5 shares the 2D default, while dimension 1 has none and gives 0.
        EXPECT_EQ(GetDefaultTextureID(5), default2D);
        EXPECT_EQ(GetDefaultTextureID(3) != 0, c.volumes);
        EXPECT_EQ(GetDefaultTextureID(4) != 0, c.cubes);
        EXPECT_EQ(GetDefaultTextureID(1), 0u);
        EXPECT_EQ(GetDitherMaskTexture() != nullptr, c.volumes);
        // The same device serves both rounds, so in the second the record must no longer hold the
        // volume from the first.
        EXPECT_EQ(Record("_DitherMaskLOD").texture != 0, c.volumes);

        for (int dimension : {2, 3, 4, 5})
        {
            SCOPED_TRACE(dimension);
            Quelvar::TexEnv environment;
            environment.InitFromTextureProperty("", "", dimension, 0);
            Quelvar::TextureBinding binding;
            environment.PrepareTexture(0, binding);
            // Without support, dimensions 3 and 4 have default 0, and the binding must then be 0
            // too rather than fall back to the 2D texture.
            EXPECT_EQ(binding.texture, GetDefaultTextureID(dimension));
        }
    }
}
}
