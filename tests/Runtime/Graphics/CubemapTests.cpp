// Cubemap and Texture3D against a device that records their uploads: initialisation limits and
// messages, the six-face upload with its forced clamp, mip rebuilding, the volume's data size
// and stored form.
#include "Runtime/Graphics/Cubemap.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Keeps the arguments of cube uploads, volume uploads and parameter changes in call order, so a
// test can check what a texture sent and how often. The pixel pointer is not recorded, so a test
// that cares about pixel content has to read it from the texture object.
class VolumeAndCubeRecordingDevice : public GfxDeviceNull
{
public:
    struct Upload
    {
        TextureID texture;
        // One record serves both kinds of upload: a cube fills faceSize and leaves size at 0, a
        // volume does the reverse.
        int size, faceSize, width, height, depth, format, mipCount;
        uint32_t mode;
    };
    void UploadTextureCube(TextureID texture, const uint8_t*, int faceDataSize, int size, int format, int mipCount, uint32_t mode, int) override
    {
        // The device call has one edge length for a cube, so it is stored as both width and
        // height, with depth 1.
        cubes.push_back({texture, 0, faceDataSize, size, size, 1, format, mipCount, mode});
    }
    void UploadTexture3D(TextureID texture, const uint8_t*, int srcSize, int width, int height, int depth, int format, int mipCount, uint32_t mode) override
    {
        volumes.push_back({texture, srcSize, 0, width, height, depth, format, mipCount, mode});
    }
    void SetTextureParams(TextureID texture, TextureDimension dimension, TextureFilterMode, TextureWrapMode wrap, int, bool) override
    {
        params.push_back({texture, dimension, wrap});
    }
    struct Params
    {
        TextureID texture;
        TextureDimension dimension;
        TextureWrapMode wrap;
    };
    std::vector<Upload> cubes, volumes;
    std::vector<Params> params;
};

// Installs the recording device and switches on cube and volume support for each test. Both are
// global state, so they have to be put back however the test ends.
class CubeAndVolumeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        // Copied before the flags below are changed, since tests also clear them part-way and
        // TearDown restores the whole struct from this copy.
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.hasCubeTextures = true;
        gGraphicsCaps.has3DTextures = true;
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The objects are deleted while m_Device is still the installed device; only then is it
        // taken away and the caps restored.
        for (Object* object : m_Objects)
            DeleteObjectWithLabel(object);
        SetGfxDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
    }
    Cubemap& MakeCube()
    {
        // The list holds pointers, so a reference returned earlier stays valid when a later call
        // makes the vector grow.
        m_Objects.push_back(CreateObjectOfClass(ClassID(Cubemap), 0, kMemBaseObject, kCreateObjectDefault));
        return *static_cast<Cubemap*>(m_Objects.back());
    }
    Texture3D& MakeVolume()
    {
        m_Objects.push_back(CreateTexture3DFromCode(kMemTexture));
        return *static_cast<Texture3D*>(m_Objects.back());
    }

    VolumeAndCubeRecordingDevice m_Device;
    GraphicsCaps m_SavedCaps;
    std::vector<Object*> m_Objects;
};

TEST_F(CubeAndVolumeTest, CubemapFacesMustBeSquarePowersOfTwo)
{
    struct Case
    {
        const char* name;
        int width, height;
        // Null marks a size that must be accepted; otherwise this is the exact text of the single
        // error expected.
        const char* message;
    };
    // Each refused size breaks one rule at a time: 64 and 32 are both powers of two, so only
    // squareness can fail, while 48x48 and 0x0 are square and must reach the power-of-two check.
    const Case cases[] = {
        {"64x32", 64, 32, "Cubemap faces must be square"},
        {"48x48", 48, 48, "Texture has non-power of two size"},
        {"0x0", 0, 0, "Texture has non-power of two size"},
        {"32x32", 32, 32, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Cubemap& cube = MakeCube();
        // Created after the cube, so that the count below covers only what InitTexture logs.
        LogCapture log;
        const bool made = cube.InitTexture(c.width, c.height, kTexFormatRGBA32, 0);
        EXPECT_EQ(made, c.message == nullptr);
        if (c.message != nullptr)
        {
            ASSERT_EQ(log.Count(), 1u);
            EXPECT_EQ(log.Entries()[0].message, c.message);
            EXPECT_EQ(log.Entries()[0].type, kLogTypeError);
        }
        else
        {
            EXPECT_EQ(cube.GetImageCount(), 6);
            // The complete image size is that of one face, here 4096 bytes without mip maps; the
            // pixel data holds six such blocks in a row.
            EXPECT_EQ(cube.GetCompleteImageSize(), 32 * 32 * 4);
            EXPECT_EQ(cube.GetDimension(), 4);
        }
    }
}

TEST_F(CubeAndVolumeTest, ACubeUploadSendsSixFacesAndForcesClampAfterAStoredRepeat)
{
    Cubemap& source = MakeCube();
    ASSERT_TRUE(source.InitTexture(8, 8, kTexFormatRGBA32, Cubemap::kMipmapMask));
    source.GetSettings().m_WrapMode = kTexWrapRepeat;
    // Fills all six faces with their mip levels. One face is (64 + 16 + 4 + 1) * 4 = 340 bytes, so
    // 2040 bytes are written and the values wrap round at 256.
    for (int i = 0; i < source.GetCompleteImageSize() * 6; ++i)
        source.GetImageData()[i] = static_cast<uint8_t>(i);
    // Through the stored form, as an asset file brings it.
    dynamic_array<uint8_t> stream(kMemDynamicArray);
    WriteObjectToVector(source, stream, 0);
    Cubemap& cube = MakeCube();
    ReadObjectFromVector(cube, stream, 0);
    ASSERT_EQ(cube.GetImageCount(), 6);
    // The repeat mode has to survive reading; otherwise the clamp seen after AfterLoad would prove
    // nothing about where it is forced.
    ASSERT_EQ(cube.GetWrapMode(), kTexWrapRepeat);
    EXPECT_EQ(cube.GetSourceTextures().size(), 6u);

    cube.AfterLoad(kAfterLoadFromDisk);
    // Exactly one upload so far also shows that neither initialising the source nor reading the
    // stored form sent anything by itself.
    ASSERT_EQ(m_Device.cubes.size(), 1u);
    const auto& upload = m_Device.cubes[0];
    EXPECT_EQ(upload.texture, cube.GetTextureID());
    EXPECT_EQ(upload.faceSize, cube.GetCompleteImageSize());
    EXPECT_EQ(upload.width, 8);
    // Levels of 8, 4, 2 and 1 texels a side.
    EXPECT_EQ(upload.mipCount, 4);
    EXPECT_EQ(upload.mode, 1u); // first upload
    EXPECT_EQ(cube.GetWrapMode(), kTexWrapClamp);
    ASSERT_FALSE(m_Device.params.empty());
    EXPECT_EQ(m_Device.params.back().texture, cube.GetTextureID());
    EXPECT_EQ(m_Device.params.back().dimension, kTexDimCUBE);
    EXPECT_EQ(m_Device.params.back().wrap, kTexWrapClamp);

    // Without cube-map support nothing goes up.
    gGraphicsCaps.hasCubeTextures = false;
    // The count must stay at the one upload made by AfterLoad.
    cube.UploadTexture(false);
    EXPECT_EQ(m_Device.cubes.size(), 1u);
}

TEST_F(CubeAndVolumeTest, CubeMipMapsAreBuiltPerFace)
{
    Cubemap& cube = MakeCube();
    ASSERT_TRUE(cube.InitTexture(4, 4, kTexFormatAlpha8, Cubemap::kMipmapMask));
    const int faceBytes = cube.GetCompleteImageSize();
    // Alpha8 takes one byte per texel, so the 4x4, 2x2 and 1x1 levels of a face start at offsets
    // 0, 16 and 20 and the next face starts at 21.
    ASSERT_EQ(faceBytes, 16 + 4 + 1);
    // Only level 0 is written, with one value per face from 0 to 200. Averaging a uniform face
    // gives the same value back, so texels taken from a neighbouring face would show up as a
    // different number.
    for (int face = 0; face < 6; ++face)
        for (int i = 0; i < 16; ++i)
            cube.GetImageData()[face * faceBytes + i] = static_cast<uint8_t>(face * 40);
    cube.RebuildMipMap();
    for (int face = 0; face < 6; ++face)
    {
        SCOPED_TRACE(face);
        // First texel of the 2x2 level, then the single texel of the last level. For face 3 these
        // are bytes 79 and 83, both expected to be 120.
        EXPECT_EQ(cube.GetImageData()[face * faceBytes + 16], face * 40);
        EXPECT_EQ(cube.GetImageData()[face * faceBytes + 20], face * 40);
    }
    Cubemap& dxt = MakeCube();
    ASSERT_TRUE(dxt.InitTexture(4, 4, kTexFormatDXT1, Cubemap::kMipmapMask));
    LogCapture log;
    dxt.RebuildMipMap();
    EXPECT_TRUE(log.Contains("Rebuilding mipmaps of compressed textures is not supported"));
}

TEST_F(CubeAndVolumeTest, VolumeInitialisationChecksSizesAndFormat)
{
    struct Case
    {
        const char* name;
        int width, height, depth, format;
        bool mipMap;
        const char* message;
        // Compared only for rows that succeed; the refused rows carry 0 as a filler.
        uint32_t dataSize;
    };
    // Each refused row is valid apart from the rule it tests. In the mipped row every dimension
    // halves until it reaches 1: 4x4x16, 2x2x8, 1x1x4, 1x1x2 and 1x1x1 give 256 + 32 + 4 + 2 + 1 =
    // 295 texels of 4 bytes.
    const Case cases[] = {
        {"depth 2048", 32, 32, 2048, kTexFormatAlpha8, false, "Texture3D has out of range widht / height / depth", 0},
        {"DXT1", 4, 4, 16, kTexFormatDXT1, false, "Invalid texture foramt for Texture3D", 0},
        {"width 12", 12, 4, 4, kTexFormatAlpha8, false, "Texture3D has non-power of two size", 0},
        {"4x4x16 Alpha8", 4, 4, 16, kTexFormatAlpha8, false, nullptr, 256},
        {"4x4x16 RGBA32 with mips", 4, 4, 16, kTexFormatRGBA32, true, nullptr, (256 + 32 + 4 + 2 + 1) * 4},
        {"1x1x1 RGBA32", 1, 1, 1, kTexFormatRGBA32, false, nullptr, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texture3D& volume = MakeVolume();
        LogCapture log;
        EXPECT_EQ(volume.InitTexture(c.width, c.height, c.depth, c.format, c.mipMap), c.message == nullptr);
        if (c.message != nullptr)
        {
            ASSERT_EQ(log.Count(), 1u);
            EXPECT_EQ(log.Entries()[0].message, c.message);
            // A refused initialisation must leave the volume without pixels.
            EXPECT_EQ(volume.GetImageData(), nullptr);
        }
        else
        {
            EXPECT_EQ(volume.GetDataSize(), c.dataSize);
            EXPECT_NE(volume.GetImageData(), nullptr);
            EXPECT_FLOAT_EQ(volume.GetTexelSizeX(), 1.0f / c.width);
        }
    }
}

TEST_F(CubeAndVolumeTest, AVolumeUploadsItsChainAndReadsBackItsStoredForm)
{
    Texture3D& volume = MakeVolume();
    ASSERT_TRUE(volume.InitTexture(4, 2, 8, kTexFormatAlpha8, true));
    // The chain is 64 + 8 + 2 + 1 = 75 bytes. Multiples of 7 modulo 256 do not repeat within that
    // length, so a shifted or swapped byte would be noticed in the comparison after reading.
    for (uint32_t i = 0; i < volume.GetDataSize(); ++i)
        volume.GetImageData()[i] = static_cast<uint8_t>(i * 7);
    volume.UploadTexture(false);
    ASSERT_EQ(m_Device.volumes.size(), 1u);
    EXPECT_EQ(m_Device.volumes[0].size, static_cast<int>(volume.GetDataSize()));
    EXPECT_EQ(m_Device.volumes[0].depth, 8);
    EXPECT_EQ(m_Device.volumes[0].mipCount, 4);
    EXPECT_EQ(m_Device.volumes[0].mode, 1u);
    volume.UploadTexture(false);
    // The mode is 1 for the first upload of a texture and 0 for a repeated one.
    EXPECT_EQ(m_Device.volumes[1].mode, 0u);

    dynamic_array<uint8_t> stream(kMemDynamicArray);
    WriteObjectToVector(volume, stream, 0);
    Texture3D& read = MakeVolume();
    ReadObjectFromVector(read, stream, 0);
    ASSERT_EQ(read.GetDataSize(), volume.GetDataSize());
    EXPECT_EQ(read.GetDepth(), 8);
    EXPECT_TRUE(std::equal(read.GetImageData(), read.GetImageData() + read.GetDataSize(), volume.GetImageData()));

    // A stored data size that does not match the sizes is refused whole (error, no pixels).
    const uint8_t sizes[12] = {4, 0, 0, 0, 2, 0, 0, 0, 8, 0, 0, 0};
    const auto at = std::search(stream.begin(), stream.end(), std::begin(sizes), std::end(sizes));
    ASSERT_NE(at, stream.end());
    const size_t dataSizeOffset = static_cast<size_t>(at - stream.begin()) + 20; // format, mip flag and padding between
    // Confirms that the computed offset really points at the data size of 75 before the byte is
    // changed; if the stored layout moves, the test stops here instead of damaging some other
    // field.
    ASSERT_EQ(stream[dataSizeOffset], 75);
    // One byte short of what 4x2x8 with mip maps needs, while the pixels that follow remain as
    // they were.
    stream[dataSizeOffset] = 74;
    Texture3D& damaged = MakeVolume();
    LogCapture log;
    ReadObjectFromVector(damaged, stream, 0);
    EXPECT_EQ(damaged.GetImageData(), nullptr);
    EXPECT_EQ(damaged.GetDepth(), 0);
    EXPECT_TRUE(log.Contains("the image data does not match its size and format"));

    gGraphicsCaps.has3DTextures = false;
    // Still two uploads, both from the first volume: reading did not upload, and with support
    // switched off neither does an explicit call.
    read.UploadTexture(false);
    EXPECT_EQ(m_Device.volumes.size(), 2u);
}
}
