// Texture2D against a device that records uploads: initialisation limits, pixel-call messages,
// the two uploads of a non-power-of-two texture, readability, reloading, the mip level that
// extraction reads, the stored form and the loading thread's upload queue.
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture2DTestHooks.h"
#include "Runtime/Graphics/TextureSettingsTestHooks.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/Images/Image.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Stands in for the graphics device and keeps what textures send to it in call order. The tests
// can then inspect an upload even after the texture has freed its own pixels.
class UploadRecordingDevice : public GfxDeviceNull
{
public:
    struct Upload
    {
        TextureID texture;
        int width, height, format, mipCount, size;
        uint32_t mode;
        int skipLevels;
        Bytes pixels;
    };
    void UploadTexture2D(TextureID texture, TextureDimension, const uint8_t* srcData, int srcSize, int width, int height, int format, int mipCount,
                         uint32_t uploadFlags, int skipMipLevels, int, int) override
    {
        // The pixels are copied during the call, because the source may be gone soon after it: a
        // texture that becomes unreadable drops its data once it is uploaded.
        uploads.push_back({texture, width, height, format, mipCount, srcSize, uploadFlags, skipMipLevels, Bytes(srcData, srcData + srcSize)});
        // Runs on the uploading thread after the entry is stored but before the upload returns, so
        // a test can act while an upload is still under way.
        if (onUpload)
            onUpload();
    }
    void DeleteTexture(TextureID texture) override { deleted.push_back(texture); }
    void SetTextureParams(TextureID texture, TextureDimension, TextureFilterMode filter, TextureWrapMode, int, bool mipMaps) override
    {
        // Both lists grow by one entry per call, so equal indices describe the same call. A test
        // that clears one of them can no longer pair it with the other.
        params.push_back(texture);
        filters.push_back({filter, mipMaps});
    }

    struct Filter
    {
        TextureFilterMode filter;
        bool mipMaps;
    };
    std::vector<Upload> uploads;
    std::vector<TextureID> deleted;
    std::vector<TextureID> params;
    std::vector<Filter> filters; // of each params entry
    std::function<void()> onUpload;
};

class Texture2DTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        ResetTextureSettingsForTests();
        // Installed before any texture is made, so that every device call of the test reaches
        // m_Device.
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The textures go while the recording device is still installed, so whatever their
        // destruction asks of the device has somewhere to go. The device pointer is cleared
        // afterwards, before m_Device itself is destroyed, and cannot dangle.
        for (Texture2D* texture : m_Textures)
            DeleteObjectWithLabel(texture);
        SetGfxDevice(nullptr);
        ResetTextureSettingsForTests();
    }
    // The fixture owns the textures and deletes them in TearDown. The list holds pointers, so a
    // returned reference stays good when later calls make the list grow.
    Texture2D& Make()
    {
        Object* object = CreateObjectOfClass(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault);
        m_Textures.push_back(static_cast<Texture2D*>(object));
        return *m_Textures.back();
    }
    // width x height of the format, bytes numbered from seed.
    Texture2D& MakeFilled(int width, int height, int format, bool mipMap, int imageCount = 1, int seed = 0)
    {
        Texture2D& texture = Make();
        // An ASSERT cannot be used in a function that returns a value, so a failed initialisation
        // is reported here and the function carries on.
        EXPECT_TRUE(texture.InitTexture(width, height, format, mipMap ? Texture2D::kMipmapMask : 0, imageCount));
        // Byte i is seed + i * 7 modulo 256, so neighbouring bytes differ and the pattern repeats
        // after 256 bytes. With seed 3, byte 40 is 283 - 256 = 27. The complete size covers one
        // image with its levels, so it is multiplied by the image count.
        for (int i = 0; i < texture.GetCompleteImageSize() * imageCount; ++i)
            texture.GetImageData()[i] = uint8_t(seed + i * 7);
        return texture;
    }

    UploadRecordingDevice m_Device;
    std::vector<Texture2D*> m_Textures;
};
}

TEST_F(Texture2DTest, InitTextureRefusesOutOfRangeSizesFormatsAndOverflow)
{
    struct Case
    {
        const char* name;
        int width, height, format, flags, images;
        const char* message; // null: refused silently, "": accepted
    };
    // The limit of 10000 is inclusive: 10001 is refused and 10000 is accepted. A size of 0x0 is a
    // valid empty texture, not an error.
    const Case cases[] = {
        {"too wide", 10001, 1, kTexFormatRGBA32, 0, 1, "Texture has out of range widht / height"},
        {"negative height", 1, -1, kTexFormatRGBA32, 0, 1, "Texture has out of range widht / height"},
        {"format 14", 4, 4, 14, 0, 1, "TextureFormat is invalid!"},
        {"more than 32 bits", 10000, 10000, kTexFormatARGBFloat, 1, 2, nullptr},
        {"the largest size", 10000, 1, kTexFormatRGBA32, 1, 1, ""},
        {"empty", 0, 0, kTexFormatRGBA32, 0, 1, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texture2D& texture = Make();
        LogCapture log;
        const bool accepted = texture.InitTexture(c.width, c.height, c.format, c.flags, c.images);
        // Acceptance is expected for the empty message alone. The null test has to come first,
        // since a null message marks a silent refusal and must not be dereferenced.
        EXPECT_EQ(accepted, c.message != nullptr && *c.message == '\0');
        if (c.message != nullptr && *c.message != '\0')
            EXPECT_TRUE(log.Contains(c.message));
        else
            EXPECT_EQ(log.Count(), 0u);
    }
    Texture2D& texture = MakeFilled(64, 16, kTexFormatRGBA32, true);
    EXPECT_EQ(texture.GetCompleteImageSize(), CalculateImageMipMapSize(64, 16, kTexFormatRGBA32));
    // The longer side sets the number of levels: 64, 32, 16, 8, 4, 2, 1 makes seven, although the
    // side of 16 reaches 1 after five.
    EXPECT_EQ(texture.CountMipmaps(), 7);
    EXPECT_EQ(texture.GetDimension(), 2);
    EXPECT_TRUE(texture.IsPowerOfTwo());
}

TEST_F(Texture2DTest, PixelCallsCheckFramesFormatsAndReadability)
{
    Texture2D& texture = MakeFilled(4, 4, kTexFormatRGBA32, false);
    struct Case
    {
        const char* name;
        int frame;
    };
    // With one image the sole valid frame is 0, so 1 and -1 are the nearest values past either
    // end.
    for (const Case& c : {Case{"frame = image count", 1}, Case{"frame -1", -1}})
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // A refused read gives opaque white, so a caller cannot tell it from a white pixel by the
        // result alone. The message is what tells them apart.
        EXPECT_EQ(texture.GetPixel(c.frame, 0, 0), ColorRGBAf(1, 1, 1, 1));
        EXPECT_TRUE(log.Contains("GetPixel called on an undefined image (valid values are 0 - 0"));
        // 64 bytes is the whole image, 4 x 4 texels of four bytes. Comparing all of it shows that
        // a refused write changed nothing, not just that the addressed pixel kept its value.
        const Bytes before(texture.GetImageData(), texture.GetImageData() + 64);
        texture.SetPixel(c.frame, 0, 0, ColorRGBAf(0, 0, 0, 0));
        EXPECT_TRUE(log.Contains("SetPixel called on an undefined image (valid values are 0 - 0"));
        EXPECT_EQ(Bytes(texture.GetImageData(), texture.GetImageData() + 64), before);
        // The block calls refuse such a frame too instead of reading or writing past the images.
        ColorRGBAf block[4] = {};
        EXPECT_FALSE(texture.GetPixels(0, 0, 2, 2, 0, block, c.frame));
        EXPECT_TRUE(log.Contains("GetPixels called on an undefined image (valid values are 0 - 0"));
        EXPECT_FALSE(texture.SetPixels(0, 0, 2, 2, 4, block, 0, c.frame));
        EXPECT_TRUE(log.Contains("SetPixels called on an undefined image (valid values are 0 - 0"));
        EXPECT_EQ(Bytes(texture.GetImageData(), texture.GetImageData() + 64), before);
    }
    // The channels are clamped and rounded to bytes when stored: 0.5 * 255 = 127.5 becomes 128,
    // 1.2 becomes 255 and -0.1 becomes 0. The values read back are therefore not quite the ones
    // written.
    texture.SetPixel(0, 1, 2, ColorRGBAf(0.5f, 1.2f, -0.1f, 1));
    const ColorRGBAf read = texture.GetPixel(0, 1, 2);
    EXPECT_FLOAT_EQ(read.r, 128 / 255.0f);
    EXPECT_FLOAT_EQ(read.g, 1.0f);
    EXPECT_FLOAT_EQ(read.b, 0.0f);

    Texture2D& dxt = MakeFilled(4, 4, kTexFormatDXT1, false);
    // A 4x4 DXT1 image is one block of 8 bytes, so this covers all its data.
    const Bytes before(dxt.GetImageData(), dxt.GetImageData() + 8);
    LogCapture log;
    dxt.SetPixel(0, 0, 0, ColorRGBAf(1, 0, 0, 1));
    EXPECT_TRUE(log.Contains("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"));
    EXPECT_EQ(Bytes(dxt.GetImageData(), dxt.GetImageData() + 8), before);
    ColorRGBAf colors[4];
    // The texture was made without a mip chain, so level 1 is the first one that does not exist.
    EXPECT_FALSE(texture.GetPixels(0, 0, 1, 1, 1, colors));
    EXPECT_TRUE(log.Contains("Invalid mip level"));
}

TEST_F(Texture2DTest, TexturesWithoutDataSayWhyThePixelsAreMissing)
{
    Texture2D& empty = Make();
    empty.SetName("Plain");
    Texture2D& locked = MakeFilled(4, 4, kTexFormatRGBA32, false);
    locked.SetName("Locked");
    // Uploads the pixels and then gives them up. This texture once had data, while the other one
    // never had, and the two get different messages.
    locked.Apply(false, true);
    ColorRGBAf colors[1];
    LogCapture log;
    EXPECT_TRUE(locked.GetPixels(0, 0, 0, 5, 0, colors)) << "an empty block needs no data";
    EXPECT_EQ(log.Count(), 0u);
    // As with a bad frame, the single-pixel read falls back to white, while the block read below
    // returns false.
    EXPECT_EQ(empty.GetPixel(0, 0, 0), ColorRGBAf(1, 1, 1, 1));
    EXPECT_TRUE(log.Contains("Texture 'Plain' has no data"));
    EXPECT_FALSE(locked.GetPixels(0, 0, 1, 1, 0, colors));
    EXPECT_TRUE(log.Contains("Texture 'Locked' is not readable, the texture memory can not be accessed from scripts. Mark the texture readable when the data is built."));
}

TEST_F(Texture2DTest, TexturesMadeFromCodeAreRegisteredResetAndWoken)
{
    Texture2D* texture = CreateTexture2DFromCode(kAfterLoadFromCode, kMemTexture);
    // Stops the test before a null pointer can get into the list that TearDown deletes from.
    ASSERT_NE(texture, nullptr);
    m_Textures.push_back(texture);
    EXPECT_NE(texture->GetInstanceID(), 0);
    EXPECT_EQ(Object::FindByInstanceID(texture->GetInstanceID()), texture);
    EXPECT_EQ(texture->GetMemoryLabel(), kMemTexture);
    EXPECT_EQ(texture->GetImageData(), nullptr);
    EXPECT_TRUE(m_Device.uploads.empty()) << "nothing to upload yet";
    // Its pixels can be set and uploaded as any texture's.
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1));
    // One upload is enough here because 4x4 is a power of two. Other sizes send a second, padded
    // copy.
    ASSERT_TRUE(texture->UploadTexture(false));
    ASSERT_EQ(m_Device.uploads.size(), 1u);
    EXPECT_EQ(m_Device.uploads[0].texture, texture->GetTextureID());

    Texture2D* second = CreateTexture2DFromCode(kAfterLoadFromCode, kMemTexture);
    ASSERT_NE(second, nullptr);
    m_Textures.push_back(second);
    // Both identities have to differ. With a shared device texture, uploading one of them would
    // overwrite the picture of the other.
    EXPECT_NE(second->GetInstanceID(), texture->GetInstanceID());
    EXPECT_NE(second->GetTextureID(), texture->GetTextureID());
}

TEST_F(Texture2DTest, ANonPowerOfTwoTextureUploadsAScaledAndAPaddedCopy)
{
    // The sides round up to the next powers of two, 128 and 64. A row is 100 * 3 = 300 bytes in
    // the texture's own data but 128 * 3 = 384 bytes in an upload, which is why the comparisons
    // below use two strides.
    Texture2D& texture = MakeFilled(100, 50, kTexFormatRGB24, false);
    EXPECT_EQ(texture.GetGLWidth(), 128);
    EXPECT_EQ(texture.GetGLHeight(), 64);
    EXPECT_FALSE(texture.IsPowerOfTwo());
    // The texel size follows the allocated width of 128, not the 100 pixels of the picture.
    EXPECT_FLOAT_EQ(texture.GetTexelSizeX(), 1.0f / 128);
    EXPECT_EQ(texture.GetUnscaledTextureID(), texture.GetTextureID()) << "before the upload";
    // The padded copy gets its own device texture during this call. Until then the unscaled ID
    // falls back to the ordinary one, as the check before it shows.
    ASSERT_TRUE(texture.UploadTexture(false));
    ASSERT_EQ(m_Device.uploads.size(), 2u);
    // These references point into the list of uploads and may dangle once another upload is
    // appended. The later check therefore reads its entry by index.
    const UploadRecordingDevice::Upload& scaled = m_Device.uploads[0];
    const UploadRecordingDevice::Upload& unscaled = m_Device.uploads[1];
    EXPECT_EQ(scaled.texture, texture.GetTextureID());
    EXPECT_EQ(unscaled.texture, texture.GetUnscaledTextureIDValue());
    for (const auto* upload : {&scaled, &unscaled})
    {
        EXPECT_EQ(upload->width, 128);
        EXPECT_EQ(upload->height, 64);
        EXPECT_EQ(upload->format, kTexFormatRGB24);
        EXPECT_EQ(upload->size, 128 * 64 * 3);
        EXPECT_EQ(upload->mode, 1u) << "first upload";
    }
    // The scaled copy stretches: its corners are the picture's corners.
    const uint8_t* data = texture.GetImageData();
    EXPECT_EQ(Bytes(scaled.pixels.begin(), scaled.pixels.begin() + 3), Bytes(data, data + 3));
    // The unscaled copy holds the picture in the corner, the last column and row repeated.
    for (int y : {0, 49})
        EXPECT_EQ(Bytes(unscaled.pixels.begin() + y * 384, unscaled.pixels.begin() + y * 384 + 300), Bytes(data + y * 300, data + y * 300 + 300));
    // The last texel of padded row 0, column 127, repeats the last real column, 99. In the same
    // way padded row 63 repeats row 49, so that filtering at the picture's edge does not mix in
    // foreign colours.
    EXPECT_EQ(Bytes(unscaled.pixels.begin() + 127 * 3, unscaled.pixels.begin() + 128 * 3), Bytes(data + 99 * 3, data + 100 * 3));
    EXPECT_EQ(Bytes(unscaled.pixels.begin() + 63 * 384, unscaled.pixels.begin() + 63 * 384 + 300), Bytes(data + 49 * 300, data + 49 * 300 + 300));
    EXPECT_EQ(texture.GetUnscaledTextureID(), texture.GetUnscaledTextureIDValue());
    // Settings go to both textures, and later uploads are updates (mode 0).
    m_Device.params.clear();
    texture.SetFilterMode(kTexFilterNearest);
    EXPECT_EQ(m_Device.params, (std::vector<TextureID>{texture.GetTextureID(), texture.GetUnscaledTextureIDValue()}));
    texture.UploadTexture(false);
    EXPECT_EQ(m_Device.uploads[2].mode, 0u);
}

TEST_F(Texture2DTest, UploadModesAndTheMasterTextureLimitReachTheDevice)
{
    Texture2D& texture = Make();
    // The upload mode bit adds 2 to the flags the device gets, and a first or full upload adds 1.
    // The three calls thus give 3, then 2, and 3 again when the update in place is ruled out by
    // the argument.
    ASSERT_TRUE(texture.InitTexture(8, 8, kTexFormatRGBA32, Texture2D::kMipmapMask | Texture2D::kUploadModeBit, 1));
    Texture::SetMasterTextureLimit(1, false);
    texture.UploadTexture(false);
    texture.UploadTexture(false);
    texture.UploadTexture(true);
    ASSERT_EQ(m_Device.uploads.size(), 3u);
    EXPECT_EQ(m_Device.uploads[0].mode, 3u);
    EXPECT_EQ(m_Device.uploads[1].mode, 2u);
    EXPECT_EQ(m_Device.uploads[2].mode, 3u) << "dontUseSubImage";
    // The limit is passed on as a number of levels to skip. The upload still carries the full
    // chain of four levels, 8, 4, 2 and 1, so the skipping is left to the device.
    EXPECT_EQ(m_Device.uploads[0].skipLevels, 1);
    EXPECT_EQ(m_Device.uploads[0].mipCount, 4);
}

TEST_F(Texture2DTest, ApplyWithoutReadabilityFreesTheDataAndCannotBeReloaded)
{
    Texture2D& texture = MakeFilled(8, 8, kTexFormatRGBA32, true);
    // Written to level 0 alone, which makes a stale chain visible. Byte 256 is the start of level
    // 1 (8 * 8 * 4) and was filled with 256 * 7 modulo 256 = 0. After the rebuild it is (255 + 28
    // + 224 + 252 + 2) / 4 = 190.
    texture.SetPixel(0, 0, 0, ColorRGBAf(1, 0, 0, 1));
    texture.Apply(true, true);
    ASSERT_EQ(m_Device.uploads.size(), 1u);
    EXPECT_EQ(texture.GetImageData(), nullptr);
    EXPECT_EQ(texture.GetCompleteImageSize(), 0);
    EXPECT_FALSE(texture.IsReadable());
    EXPECT_TRUE(texture.IsUnreloadable());
    // The mip chain was rebuilt before the upload: level 1 pixel 0 is the mean of the 2x2 pixels
    // at the origin, the red one among them (red channel bytes 0, 4, 32, 36 of level 0).
    EXPECT_EQ(m_Device.uploads[0].pixels[256], (255 + uint8_t(4 * 7) + uint8_t(32 * 7) + uint8_t(36 * 7) + 2) / 4);
    // There are no pixels left to send, so the reload must do nothing at all. Deleting the device
    // texture first would destroy the last copy of the picture.
    texture.ReloadToGfxDevice();
    EXPECT_EQ(m_Device.uploads.size(), 1u);
    EXPECT_TRUE(m_Device.deleted.empty());
}

TEST_F(Texture2DTest, ReloadingAReadableTextureUploadsItAfresh)
{
    Texture2D& texture = MakeFilled(4, 4, kTexFormatRGBA32, false);
    texture.UploadTexture(false);
    // The device texture is deleted and then uploaded under the same ID. The mode has to be 1
    // again, since after the deletion there is nothing left to update in place.
    texture.ReloadToGfxDevice();
    ASSERT_EQ(m_Device.uploads.size(), 2u);
    EXPECT_EQ(m_Device.uploads[1].mode, 1u);
    EXPECT_EQ(m_Device.deleted, std::vector<TextureID>{texture.GetTextureID()});
}

TEST_F(Texture2DTest, ExtractImageReadsTheLevelNearestTheDestinationSize)
{
    // Each level of a 64x64 Alpha8 chain holds its level number.
    Texture2D& texture = Make();
    ASSERT_TRUE(texture.InitTexture(64, 64, kTexFormatAlpha8, Texture2D::kMipmapMask, 1));
    for (int level = 0; level < 7; ++level)
    {
        const int size = std::max(1, 64 >> level);
        // With the level number as its content, the first byte of an extracted image tells which
        // level it was read from.
        std::memset(texture.GetImageData() + CalculateMipMapOffset(64, 64, kTexFormatAlpha8, level), level, size_t(size) * size);
    }
    struct Case
    {
        int width, height;
        int level;
    };
    // The larger of the two sides' differences in powers of two picks the level.
    for (const Case& c : {Case{64, 64, 0}, Case{32, 32, 1}, Case{16, 12, 2}, Case{5, 64, 3}, Case{1, 1, 6}, Case{100, 100, 0}})
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // For 5x64 the height asks for level 0, but 64 / 5 = 12.8 lies between 8 and 16 and gives
        // 3 for the width, so level 3 is read. A destination larger than the texture, such as
        // 100x100, stays at level 0.
        Image image(c.width, c.height, kTexFormatAlpha8);
        ASSERT_TRUE(texture.ExtractImage(&image, 0));
        EXPECT_EQ(image.GetImageData()[0], c.level);
    }
    // A non-power-of-two chain is shorter than the power-of-two count: never read past it.
    Texture2D& odd = MakeFilled(100, 50, kTexFormatAlpha8, true);
    // The count goes by the allocated width: 128 halves down to 1 in 8 levels. The stored chain
    // halves 100 instead (100, 50, 25, 12, 6, 3, 1) and has 7, so taking the count as the length
    // of the data would go one level too far.
    EXPECT_EQ(odd.CountMipmaps(), 8);
    Image tiny(1, 1, kTexFormatAlpha8);
    EXPECT_TRUE(odd.ExtractImage(&tiny, 0));
    const int lastLevel = CalculateMipMapCount(100, 50, 1) - 1;
    EXPECT_EQ(tiny.GetImageData()[0], odd.GetImageData()[CalculateMipMapOffset(100, 50, kTexFormatAlpha8, lastLevel)]);
}

TEST_F(Texture2DTest, CompressedBlocksAreCopiedUnchangedOrRefusedWithoutData)
{
    // A 12x8 DXT1 level: 3 x 2 blocks of 8 bytes, copied into a 16x16 destination (4 x 4 blocks).
    Texture2D& texture = MakeFilled(12, 8, kTexFormatDXT1, false, 1, 3);
    // Filled with a value other than zero, so that the zeros expected around the copied blocks
    // prove that the call wrote them.
    Bytes destination(size_t(CalculateImageSize(16, 16, kTexFormatDXT1)), 0xEE);
    LogCapture log;
    ASSERT_TRUE(texture.ExtractCompressedImage(destination.data(), 16, 16, 0, 0));
    EXPECT_EQ(log.Count(), 0u);
    // A source row is 3 * 8 = 24 bytes and a destination row 4 * 8 = 32. The rows therefore have
    // to be placed one by one, because a single copy of 48 bytes would shift the second row.
    Bytes expected(destination.size(), 0);
    for (int row = 0; row < 2; ++row)
        std::memcpy(expected.data() + row * 4 * 8, texture.GetImageData() + row * 3 * 8, 3 * 8);
    EXPECT_EQ(destination, expected) << "rows of blocks copied, the rest of each row and further rows zero";

    // Without data (a fresh texture, or one whose data went with an unreadable upload) the copy
    // is refused with its own message and the destination stays as it was.
    Texture2D& locked = MakeFilled(8, 8, kTexFormatDXT1, false);
    locked.Apply(false, true);
    // Taking the address of the new texture is fine, since the fixture owns it until TearDown.
    for (Texture2D* empty : {&Make(), &locked})
    {
        // The capture started before the loop, so it is emptied to make the count of 1 hold for
        // this texture alone.
        log.Clear();
        Bytes untouched(destination.size(), 0x5A);
        EXPECT_FALSE(empty->ExtractCompressedImage(untouched.data(), 16, 16, 0, 0));
        EXPECT_EQ(log.CountContaining("Texture data can not be accessed"), 1u);
        EXPECT_EQ(untouched, Bytes(destination.size(), 0x5A));
    }
}

TEST_F(Texture2DTest, TheStoredFormRoundTripsAndInconsistentDataIsRefused)
{
    // Two images with mip levels and a seed other than 0, so that losing an image, a level or an
    // offset would show in the byte comparison.
    Texture2D& source = MakeFilled(8, 4, kTexFormatRGB24, true, 2, 3);
    source.SetName("Stored");
    source.SetWrapMode(kTexWrapClamp);
    dynamic_array<uint8_t> stream;
    WriteObjectToVector(source, stream, 0);

    Texture2D& copy = Make();
    ReadObjectFromVector(copy, stream, 0);
    EXPECT_STREQ(copy.GetName(), "Stored");
    EXPECT_EQ(copy.GetDataWidth(), 8);
    EXPECT_EQ(copy.GetImageCount(), 2);
    EXPECT_EQ(copy.GetWrapMode(), kTexWrapClamp);
    EXPECT_TRUE(copy.HasMipMap());
    ASSERT_NE(copy.GetImageData(), nullptr);
    // The size is that of one image with its levels, so the comparison has to cover twice as much.
    const int bytes = source.GetCompleteImageSize() * 2;
    EXPECT_EQ(Bytes(copy.GetImageData(), copy.GetImageData() + bytes), Bytes(source.GetImageData(), source.GetImageData() + bytes));

    // The byte count says one image more than the stored sizes: refused whole.
    Bytes bytesOf = TransferTest::ToBytes(stream);
    // The stored bytes are padded to a multiple of four: 258 bytes, for example, would be followed
    // by 2 more. The outer modulo keeps the padding at 0 when the size already fits.
    const size_t padding = (4 - bytes % 4) % 4;
    // The four-byte count stands right before the image data. Finding it from the end of the
    // stream avoids depending on the length of the name and the other fields at the front.
    const size_t countAt = bytesOf.size() - padding - size_t(bytes) - 4;
    bytesOf[countAt] = uint8_t(bytesOf[countAt] + 1);
    Texture2D& broken = Make();
    LogCapture log;
    ReadObjectFromVector(broken, TransferTest::ToArray(bytesOf), 0);
    EXPECT_TRUE(log.Contains("the image data does not match its size and format"));
    EXPECT_EQ(broken.GetImageData(), nullptr);
    // Refusal also resets the size. A width of 8 without pixels would leave an object whose size
    // and data disagree.
    EXPECT_EQ(broken.GetDataWidth(), 0);
    EXPECT_FALSE(broken.UploadTexture(false));

    // A dimension other than 2D (here 3) is refused the same way: the device never sees it.
    Bytes volume = TransferTest::ToBytes(stream);
    // The dimension lies 4 + 4 + 16 + 4 = 28 bytes before the count, so these offsets must follow
    // any change to the stored fields. The bytes come from the intact stream again, which leaves
    // the dimension as the one thing wrong.
    volume[countAt - 4 - 4 - 16 - 4] = 3;
    Texture2D& notFlat = Make();
    ReadObjectFromVector(notFlat, TransferTest::ToArray(volume), 0);
    EXPECT_TRUE(log.Contains("dimension 3"));
    EXPECT_EQ(notFlat.GetImageData(), nullptr);
    EXPECT_EQ(notFlat.GetDimension(), 2);
}

TEST_F(Texture2DTest, LargeQueuedBatchesKeepTheQueueLockedWhileUploading)
{
    struct Case
    {
        const char* name;
        int textures;
        bool lockedDuringUploads;
    };
    // 300000 bytes each: one is below the 524288-byte threshold, three are above it.
    for (const Case& c : {Case{"three textures of 300000 bytes", 3, true}, Case{"one texture of 300000 bytes", 1, false}})
    {
        SCOPED_TRACE(c.name);
        std::vector<Texture2D*> textures;
        for (int i = 0; i < c.textures; ++i)
            textures.push_back(&MakeFilled(500, 150, kTexFormatRGBA32, false)); // 300000 bytes
        // 500 * 150 * 4 = 300000. Three such textures make 900000 bytes, above the threshold of
        // 524288.
        ASSERT_EQ(textures[0]->GetCompleteImageSize(), 300000);
        std::thread loading([&] {
            for (Texture2D* texture : textures)
                texture->AfterLoadOnLoadingThread();
        });
        // Joining first makes sure that every texture is in the queue before its length is read.
        loading.join();
        EXPECT_EQ(GetQueuedTextureCountForTests(), c.textures);

        // While the first upload runs, a second thread queues one more texture: it gets the
        // queue only when the main thread does not hold it.
        Texture2D& late = MakeFilled(4, 4, kTexFormatRGBA32, false);
        // Set by the second thread while the main thread polls it, so it has to be atomic.
        std::atomic<bool> queued{false};
        std::thread second;
        bool queuedDuringUpload = false;
        m_Device.uploads.clear();
        m_Device.onUpload = [&] {
            // The first upload starts the thread. It stays joinable until the join after the queue
            // is done, so the later uploads of the batch return here.
            if (second.joinable())
                return;
            second = std::thread([&] {
                late.AfterLoadOnLoadingThread();
                queued = true;
            });
            // Where the queue should be locked, the late texture cannot get in and the wait is
            // meant to run out, so it is short. Where it should be free, the loop ends as soon as
            // the texture is queued, and two seconds leave room for a slow machine.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(c.lockedDuringUploads ? 100 : 2000);
            while (!queued && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The answer has to be taken inside the upload. In the locked case the flag still
            // turns true later, once the queue is released.
            queuedDuringUpload = queued;
        };
        UploadQueuedTextures();
        // The join has to wait until the uploading call has returned. Joining inside the hook
        // would hang in the locked case, with the main thread holding the queue that the second
        // thread waits for.
        second.join();
        // The hook refers to locals of this loop pass, so it is removed before they go out of
        // scope.
        m_Device.onUpload = nullptr;
        EXPECT_EQ(m_Device.uploads.size(), size_t(2 * c.textures)) << "not a power of two: two uploads each";
        EXPECT_EQ(queuedDuringUpload, !c.lockedDuringUploads);
        EXPECT_EQ(GetQueuedTextureCountForTests(), 1) << "the late texture waits for the next call";
        // Empties the queue, so that the next case starts its count from zero.
        UploadQueuedTextures();
        EXPECT_EQ(GetQueuedTextureCountForTests(), 0);
    }
}

namespace
{
// Combines the recording device and texture list with the folder and manager that the file test
// needs.
class Texture2DFileTest : public Texture2DTest, public PersistentManagerFixture
{
};
}

TEST_F(Texture2DFileTest, ATextureWithoutPixelsIsReloadedFromItsFileWithItsCurrentSettings)
{
    // Stored not readable: after its upload the pixels are gone, and only the file has them.
    {
        Texture2D& stored = MakeFilled(4, 4, kTexFormatRGBA32, false, 1, 5);
        stored.SetIsReadable(false);
        DataBuilder::SerializedFileDescription file;
        // The description just points at the texture, so the texture has to stay alive until the
        // file is written. The fixture keeps it until TearDown.
        file.objects.push_back(DataBuilder::ObjectDescription{.pathID = 1, .object = &stored});
        folder.Write("textures.assets", DataBuilder::WriteSerializedFile(file));
    }
    // The file is asked for by a relative name, so its folder has to be the working folder for
    // both the first load and the reload.
    WorkingFolderScope dataFolder{folder.Root()};
    Texture2D* loaded = static_cast<Texture2D*>(InstanceIDToObject(manager->GetInstanceIDFromPathAndFileID("textures.assets", 1)));
    ASSERT_NE(loaded, nullptr);
    // The texture that was written to the file was never uploaded itself, so this one entry
    // belongs to the loaded object.
    ASSERT_EQ(m_Device.uploads.size(), 1u) << "uploaded when loaded";
    EXPECT_EQ(loaded->GetImageData(), nullptr);
    // Copied by value, because the next upload may move the entries of the list.
    const Bytes pixels = m_Device.uploads[0].pixels;

    // Changed after loading, so the object now differs from its file. A reload that took
    // everything from the file would undo this.
    loaded->SetFilterMode(kTexFilterTrilinear);
    loaded->ReloadToGfxDevice();
    ASSERT_EQ(m_Device.uploads.size(), 2u);
    EXPECT_EQ(m_Device.uploads[1].pixels, pixels);
    EXPECT_EQ(loaded->GetFilterMode(), kTexFilterTrilinear) << "the settings outlive the reload";
    EXPECT_EQ(loaded->GetImageData(), nullptr);
    // Loaded through the manager and not through Make, so it is not in the fixture's list and has
    // to be deleted here.
    DeleteObjectImmediate(loaded);
}

// Each upload finds whether every texel of every image and level has alpha 1: by the format for
// formats without alpha, from the alpha byte of four-byte formats, never for the others.
TEST_F(Texture2DTest, EachUploadFindsWhetherEveryTexelIsOpaque)
{
    // The byte indices pick single channels of a 4x4 image. 4 * 5 + 3 is the alpha of texel 5.
    // With levels of 16, 4 and 1 texels, 4 * 21 - 1 = 83 is the very last alpha. In the two-image
    // case, 4 * 16 + 3 = 67 is the first alpha of the second image.
    struct Case
    {
        const char* name;
        int format;
        bool mipMap;
        int images;
        int clearedByte; // this byte of the images set to 0 after all are 255; -1 none
        int alphaOffset; // in each four-byte texel: the bytes other than this one set to 0
        bool opaque;
    } const cases[] = {
        {"RGBA32, all alpha 255, colour 0", kTexFormatRGBA32, false, 1, -1, 3, true},
        {"RGBA32, one alpha below", kTexFormatRGBA32, false, 1, 4 * 5 + 3, 3, false},
        {"RGBA32, a colour byte 0 only", kTexFormatRGBA32, false, 1, 4 * 5 + 1, 3, true},
        {"RGBA32, alpha below in the last mip level", kTexFormatRGBA32, true, 1, 4 * (16 + 4 + 1) - 1, 3, false},
        {"RGBA32, alpha below in the second image", kTexFormatRGBA32, false, 2, 4 * 16 + 3, 3, false},
        {"ARGB32, alpha first", kTexFormatARGB32, false, 1, -1, 0, true},
        {"ARGB32, the last byte is not alpha", kTexFormatARGB32, false, 1, 4 * 2 + 3, 0, true},
        {"ARGB32, alpha below", kTexFormatARGB32, false, 1, 4 * 2, 0, false},
        {"BGRA32, alpha below", kTexFormatBGRA32, false, 1, 4 * 15 + 3, 3, false},
        {"RGB24 has no alpha", kTexFormatRGB24, false, 1, 0, -1, true},
        {"RGB565 has no alpha", kTexFormatRGB565, false, 1, 0, -1, true},
        {"Alpha8, all 255", kTexFormatAlpha8, false, 1, -1, -1, false},
        {"ARGB4444, all set", kTexFormatARGB4444, false, 1, -1, -1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texture2D& texture = Make();
        ASSERT_TRUE(texture.InitTexture(4, 4, c.format, c.mipMap ? Texture2D::kMipmapMask : 0, c.images));
        uint8_t* data = texture.GetImageData();
        const int bytes = texture.GetCompleteImageSize() * c.images;
        std::memset(data, 255, static_cast<size_t>(bytes));
        // Clearing all colour bytes leaves alpha as the only thing that can make the texture
        // opaque, so a check of the wrong byte would fail. An offset of -1 skips this and leaves
        // every byte at 255.
        if (c.alphaOffset >= 0)
            for (int i = 0; i < bytes; ++i)
                if (i % 4 != c.alphaOffset)
                    data[i] = 0;
        if (c.clearedByte >= 0)
        {
            // Guards the write below against a table entry that lies outside the image.
            ASSERT_LT(c.clearedByte, bytes);
            data[c.clearedByte] = 0;
        }
        EXPECT_FALSE(texture.IsOpaque()) << "before the upload";
        ASSERT_TRUE(texture.UploadTexture(false));
        // Alpha8 and ARGB4444 are expected not to be opaque even with every bit set. For them the
        // answer is the cautious one and does not depend on the data.
        EXPECT_EQ(texture.IsOpaque(), c.opaque);
    }
    // A later upload of changed pixels finds it again.
    Texture2D& texture = Make();
    ASSERT_TRUE(texture.InitTexture(2, 2, kTexFormatRGBA32, 0, 1));
    texture.SetPixel(0, 0, 0, ColorRGBAf(1, 1, 1, 1));
    texture.SetPixel(0, 1, 0, ColorRGBAf(1, 1, 1, 1));
    texture.SetPixel(0, 0, 1, ColorRGBAf(1, 1, 1, 1));
    // Black with alpha 1 still counts as opaque, since colour plays no part.
    texture.SetPixel(0, 1, 1, ColorRGBAf(0, 0, 0, 1));
    texture.Apply(false, false);
    EXPECT_TRUE(texture.IsOpaque());
    // Possible because the Apply before it kept the pixels readable. One texel of four with alpha
    // 0.5, stored as 128, is enough to turn the result around.
    texture.SetPixel(0, 1, 1, ColorRGBAf(0, 0, 0, 0.5f));
    texture.Apply(false, false);
    EXPECT_FALSE(texture.IsOpaque());
}

// Every filter samples a texture of one texel alike: the device is given point filtering without
// mip levels for it, while the texture keeps the mode it was given.
TEST_F(Texture2DTest, AOneTexelTextureSamplesWithPointFilteringAndNoMipLevels)
{
    // Both sides have to be 1 for the special case. 2x1 and 1x2 each have one side of 1 and keep
    // the filter they were given.
    struct Case
    {
        int width, height;
        TextureFilterMode uploaded, trilinear; // what the device gets for bilinear, then trilinear
        bool mipMaps;
    } const cases[] = {
        {1, 1, kTexFilterNearest, kTexFilterNearest, false},
        {2, 1, kTexFilterBilinear, kTexFilterTrilinear, true},
        {1, 2, kTexFilterBilinear, kTexFilterTrilinear, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // Made with the mip flag set, so the missing mip levels of the 1x1 case come from its size
        // and not from how it was created.
        Texture2D& texture = MakeFilled(c.width, c.height, kTexFormatRGBA32, true);
        texture.SetFilterMode(kTexFilterBilinear);
        // Drops what making the texture and setting the first filter may have sent, so that
        // exactly two entries follow.
        m_Device.filters.clear();
        ASSERT_TRUE(texture.UploadTexture(false));
        texture.SetFilterMode(kTexFilterTrilinear);
        ASSERT_EQ(m_Device.filters.size(), 2u) << "the upload and the new filter mode";
        EXPECT_EQ(m_Device.filters[0].filter, c.uploaded);
        EXPECT_EQ(m_Device.filters[1].filter, c.trilinear);
        for (const UploadRecordingDevice::Filter& filter : m_Device.filters)
            EXPECT_EQ(filter.mipMaps, c.mipMaps);
        // The replacement happens on the way to the device. The texture itself must still report
        // the mode it was given, even for 1x1.
        EXPECT_EQ(texture.GetFilterMode(), kTexFilterTrilinear);
    }
}

// A blank texture that is not a power of two (a script's new one) goes up as blank stretched and
// padded copies of the allocated size at every level; one set byte anywhere in its levels makes
// it a picture again, which reaches both copies.
TEST_F(Texture2DTest, ABlankNonPowerOfTwoTextureUploadsBlankCopiesAndASetByteIsNotBlank)
{
    // -1 leaves the texture blank and 0 sets its first byte. Level 0 takes 100 * 50 * 4 = 20000
    // bytes, so 20003 is in the first texel of level 1, where a check of level 0 alone would miss
    // it.
    for (const int setByte : {-1, 0, 100 * 50 * 4 + 3, -2})
    {
        SCOPED_TRACE(setByte);
        Texture2D& texture = Make();
        ASSERT_TRUE(texture.InitTexture(100, 50, kTexFormatARGB32, Texture2D::kMipmapMask, 1));
        const int bytes = texture.GetCompleteImageSize();
        std::memset(texture.GetImageData(), 0, static_cast<size_t>(bytes));
        const int index = setByte == -2 ? bytes - 1 : setByte; // -2: the last level's last byte
        // In the blank case the index is still -1 and nothing may be written.
        if (index >= 0)
            texture.GetImageData()[index] = 200;
        // Each pass makes a new texture, so the list is emptied to hold just the two copies of
        // this one.
        m_Device.uploads.clear();
        ASSERT_TRUE(texture.UploadTexture(false));
        ASSERT_EQ(m_Device.uploads.size(), 2u);
        for (const UploadRecordingDevice::Upload& upload : m_Device.uploads)
        {
            EXPECT_EQ(upload.width, 128);
            EXPECT_EQ(upload.height, 64);
            EXPECT_EQ(upload.size, static_cast<int>(upload.pixels.size()));
            const bool blank = std::all_of(upload.pixels.begin(), upload.pixels.end(), [](uint8_t b) { return b == 0; });
            // The set byte has to show in the stretched and in the padded copy alike, so this is
            // checked for each upload, and the message tells which of the two failed.
            EXPECT_EQ(blank, index < 0) << (upload.texture == texture.GetTextureID() ? "scaled" : "padded");
        }
    }
}
