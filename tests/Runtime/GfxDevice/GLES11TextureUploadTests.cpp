// Texture upload and read-back of the OpenGL ES 1.1 device on Mesa: the upload format of every
// family, skipped levels (quality and size), the complete chain after skipping, software decoding
// of compressed formats the GPU lacks with its warning once per upload, sub-rectangles and
// reading pixels back into images.
#include "tests/Runtime/GfxDevice/GLES11TestFixture.h"
#include "tests/Runtime/GfxDevice/TextureUploadTestData.h"
#include "tests/Support/GLESRecorder.h"
#include "tests/Support/LogCapture.h"

#include "Runtime/GfxDevice/Images/Image.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

namespace
{
// Counts matches that do not overlap, since each search resumes right after the last hit. The part
// must not be empty: the search would then find the same position again and never end.
size_t CountOccurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Searching backwards from position 0 can only match at the very start, so text deeper in a call
// does not count. The tests use it where the last argument, a pixel pointer, cannot be known
// beforehand.
size_t CountStartingWith(const GLESRecorder& recorder, const std::string& prefix)
{
    size_t count = 0;
    for (const std::string& call : recorder.Calls())
        count += call.rfind(prefix, 0) == 0;
    return count;
}

// A chain of RGBA32 levels, each of one colour: level i is (i * 50, 255 - i * 50, 0, 255).
std::vector<uint8_t> ColoredChain(int width, int height, int levels)
{
    // The levels lie one after another without padding: 4x4 with 3 levels gives 64 + 16 + 4 = 84
    // bytes. Up to 6 levels keep their colours within a byte; a seventh would need 300 and wrap.
    std::vector<uint8_t> data;
    for (int level = 0; level < levels; ++level)
    {
        for (int i = 0; i < width * height; ++i)
        {
            data.push_back(static_cast<uint8_t>(level * 50));
            data.push_back(static_cast<uint8_t>(255 - level * 50));
            data.push_back(0);
            data.push_back(255);
        }
        // Each side halves on its own and stops at 1, so 4096x1 is followed by 2048x1 and not by
        // an empty level.
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    return data;
}

class GLES11UploadTest : public GLES11DeviceTest
{
protected:
    TextureID NewTexture()
    {
        const TextureID texture = m_Device->CreateTextureID();
        // Registering the name lets TearDown delete the texture while the device still exists.
        m_Textures.push_back(texture);
        return texture;
    }

    // Draws the texture over the whole pbuffer with a white vertex colour.
    void DrawTexture(TextureID texture)
    {
        // With a white vertex colour the pixel read back is the texel itself, and a draw that
        // samples no texture comes out white, which is none of the colours expected below.
        m_Device->SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 0.0f);
        const float white[4] = {1, 1, 1, 1};
        DrawQuad(0, 0, kSize, kSize, white);
    }
};

TEST_F(GLES11UploadTest, EachFormatGoesUpAsWhatTheGPUTakes)
{
    struct Case
    {
        const char* name;
        int format;
        int expected;
        bool compressed, decompress;
        const char* warning; // null: none
    };
    // The compressed flag describes what is handed to GL, not the source: decoded formats end as
    // RGBA32 with it false, and ETC1 alone keeps it true. Plain conversions such as ARGB32 to
    // RGBA32 set neither flag.
    const Case cases[] = {
        {"RGBA32", kTexFormatRGBA32, kTexFormatRGBA32, false, false, nullptr},
        {"ARGB32 becomes RGBA32", kTexFormatARGB32, kTexFormatRGBA32, false, false, nullptr},
        {"float becomes RGBA32", kTexFormatARGBFloat, kTexFormatRGBA32, false, false, nullptr},
        {"RGB888 becomes RGB24", kTexFormatRGB888, kTexFormatRGB24, false, false, nullptr},
        {"Alpha16 becomes Alpha8", kTexFormatAlpha16, kTexFormatAlpha8, false, false, nullptr},
        {"DXT1, which Mesa names but refuses, decoded", kTexFormatDXT1, kTexFormatRGBA32, false, true, "WARNING: DXT texture format is not supported, decompressing texture"},
        {"DXT5 decoded", kTexFormatDXT5, kTexFormatRGBA32, false, true, "WARNING: DXT texture format is not supported, decompressing texture"},
        {"PVRTC decoded", kTexFormatPVRTC_RGBA4, kTexFormatRGBA32, false, true, "WARNING: PVRTC texture format is not supported, decompressing texture"},
        {"ETC1 on Mesa", kTexFormatETC_RGB4, kTexFormatETC_RGB4, true, false, nullptr},
        {"ATC decoded", kTexFormatATC_RGBA8, kTexFormatRGBA32, false, true, "WARNING: ATC texture format is not supported, decompressing texture"},
        {"a later compressed format, decoded without a line", 38, kTexFormatRGBA32, false, true, nullptr},
        {"BGRA32", kTexFormatBGRA32, kTexFormatBGRA32, false, false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both start as true, so a call that forgets to write them fails on the rows that expect
        // false.
        bool compressed = true, decompress = true;
        ConsoleCapture console;
        EXPECT_EQ(GfxDeviceGLES::ChooseUploadFormat(c.format, compressed, decompress), c.expected);
        const std::string printed = console.Stop();
        EXPECT_EQ(compressed, c.compressed);
        EXPECT_EQ(decompress, c.decompress);
        // A row without a warning demands that no warning at all is printed, not merely that one
        // text is missing.
        if (c.warning)
            EXPECT_EQ(CountOccurrences(printed, c.warning), 1u) << printed;
        else
            EXPECT_EQ(printed.find("WARNING"), std::string::npos) << printed;
    }
}

TEST_F(GLES11UploadTest, SkippedLevelsShiftTheChain)
{
    struct Case
    {
        const char* name;
        int width, height, mips, skip, maxSize;
        std::vector<UploadedLevel> expected;
    };
    // Each expected entry is GL level, width, height. Skipping 2 of 16, 8, 4, 2, 1 leaves 4, 2, 1,
    // renumbered from GL level 0. In the last two rows no skip is asked for; the size limit alone
    // drops the top level, so with a limit of 2 the 4x4 level goes and 2x2 becomes level 0.
    const Case cases[] = {
        {"skip 2 of 5", 16, 16, 5, 2, 16384, {{0, 4, 4}, {1, 2, 2}, {2, 1, 1}}},
        {"skip more than the chain keeps the last level", 4, 4, 3, 7, 16384, {{0, 1, 1}}},
        {"a 4096 texture on a 2048 GPU", 4096, 1, 2, 0, 2048, {{0, 2048, 1}}},
        {"GL levels stop at log2 of the maximum size", 4, 4, 3, 0, 2, {{0, 2, 2}, {1, 1, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The limit is set in the capabilities before the upload, so small maximum sizes can be
        // tested whatever the real GPU allows.
        gGraphicsCaps.maxTextureSize = c.maxSize;
        const std::vector<uint8_t> data = ColoredChain(c.width, c.height, c.mips);
        // A new recorder for each row keeps the levels of earlier rows out of the comparison.
        GLESRecorder recorder;
        m_Device->UploadTexture2D(NewTexture(), kTexDim2D, data.data(), static_cast<int>(data.size()), c.width, c.height, kTexFormatRGBA32, c.mips, 0, c.skip, 0, 0);
        EXPECT_EQ(UploadedLevels(recorder), c.expected) << recorder.Dump();
        // Three uploaded levels give a maximum level of 2. The limit matters where the chain ends
        // before 1x1: the 4096x1 row uploads only 2048x1, which mip-mapped sampling would
        // otherwise treat as incomplete.
        EXPECT_TRUE(recorder.HasCall(GLCallText("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, static_cast<int>(c.expected.size()) - 1)));
        // Source rows are packed. GL's default alignment of 4 would expect padding after rows such
        // as two RGB24 texels, which take 6 bytes.
        EXPECT_TRUE(recorder.HasCall(GLCallText("glPixelStorei", GL_UNPACK_ALIGNMENT, 1)));
    }
    // The last row leaves a limit of 2, so a large one is put back while this device is still in
    // use; SetUp builds the capabilities anew for the next test.
    gGraphicsCaps.maxTextureSize = 16384;
}

TEST_F(GLES11UploadTest, AChainWithSkippedLevelsIsCompleteForMipMappedSampling)
{
    const std::vector<uint8_t> data = ColoredChain(16, 16, 5);
    const TextureID texture = NewTexture();
    m_Device->UploadTexture2D(texture, kTexDim2D, data.data(), static_cast<int>(data.size()), 16, 16, kTexFormatRGBA32, 5, 0, 2, 0, 0);
    // The final true turns on mip-mapping, without which the missing levels would not matter and
    // the test would prove nothing.
    m_Device->SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, true);
    // Blue differs from both the expected colour and white, so a quad that never reaches the
    // pbuffer is told apart from an incomplete texture.
    ClearTo(0, 0, 1, 1);
    DrawTexture(texture);
    // Magnified: GL level 0, which is source level 2. An incomplete chain would sample as
    // no texture at all (white).
    ExpectColor(ReadPixel(32, 32), {100, 155, 0, 255});
}

TEST_F(GLES11UploadTest, CompressedFormatsTheGPULacksAreDecodedWithOneWarningPerUpload)
{
    // On a GPU that takes PVRTC nothing would be decoded, and the checks below would fail for the
    // wrong reason.
    ASSERT_FALSE(gGraphicsCaps.supportsTextureFormat[kTexFormatPVRTC_RGBA4]) << "Mesa has no PVRTC";
    // Bit 15 marks the colour as opaque and bits 10 to 14 hold red at its maximum of 31. Both
    // colours of the block are the same, so any mix of them decodes to the same red.
    const uint16_t opaqueRed = 0x8000 | 31 << 10;
    // 8x8, 4x4 and 2x2 levels at 4 bits per pixel: 32 bytes each (the smallest PVRTC level).
    const std::vector<uint8_t> data = Repeat(PvrtcBlock(opaqueRed, opaqueRed, 0x5A5A5A5A), 96);
    const TextureID texture = NewTexture();
    ConsoleCapture console;
    GLESRecorder recorder;
    m_Device->UploadTexture2D(texture, kTexDim2D, data.data(), static_cast<int>(data.size()), 8, 8, kTexFormatPVRTC_RGBA4, 3, 0, 0, 0, 0);
    const std::string printed = console.Stop();
    // Three levels are decoded but one line is expected: the warning belongs to the upload, not to
    // the level.
    EXPECT_EQ(CountOccurrences(printed, "WARNING: PVRTC texture format is not supported, decompressing texture"), 1u) << printed;
    EXPECT_EQ(recorder.CountOf("glCompressedTexImage2D"), 0u);
    // The recorder writes GL constants as numbers: 3553 is GL_TEXTURE_2D, 6408 GL_RGBA and 5121
    // GL_UNSIGNED_BYTE. The prefix stops before the pointer to the decoded texels.
    EXPECT_EQ(CountStartingWith(recorder, "glTexImage2D(3553, 0, 6408, 8, 8, 0, 6408, 5121, "), 1u) << recorder.Dump();
    EXPECT_EQ(UploadedLevels(recorder).size(), 3u);
    m_Device->SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false);
    DrawTexture(texture);
    ExpectColor(ReadPixel(32, 32), {255, 0, 0, 255});

    // DXT5 is decoded too; each decoded level has its bytes swapped (logged per level).
    const std::vector<uint8_t> dxt(16 + 16, 0);
    ConsoleCapture dxtConsole;
    m_Device->UploadTexture2D(NewTexture(), kTexDim2D, dxt.data(), static_cast<int>(dxt.size()), 4, 4, kTexFormatDXT5, 2, 0, 0, 0, 0);
    const std::string dxtPrinted = dxtConsole.Stop();
    EXPECT_EQ(CountOccurrences(dxtPrinted, "WARNING: DXT texture format is not supported"), 1u);
    // The 4x4 and 2x2 levels take one 16-byte block each, so two levels log two swaps beside the
    // single warning.
    EXPECT_EQ(CountOccurrences(dxtPrinted, "swapping DXT channels"), 2u) << dxtPrinted;

    // ETC1, which Mesa takes, goes up compressed.
    const std::vector<uint8_t> etc(8, 0);
    // The recorder has been running since the PVRTC upload; clearing it leaves only the ETC1 calls
    // to search.
    recorder.Clear();
    m_Device->UploadTexture2D(NewTexture(), kTexDim2D, etc.data(), 8, 4, 4, kTexFormatETC_RGB4, 1, 0, 0, 0, 0);
    // A 4x4 ETC1 level is one block of 8 bytes. Matching the pointer too shows that the caller's
    // data reaches GL directly, without a converted copy.
    EXPECT_TRUE(recorder.HasCall(GLCallText("glCompressedTexImage2D", GL_TEXTURE_2D, 0, GL_ETC1_RGB8_OES, 4, 4, 0, 8, static_cast<const void*>(etc.data()))))
        << recorder.Dump();
}

TEST_F(GLES11UploadTest, ConvertedAndSwizzledFormatsShowTheirColours)
{
    struct Case
    {
        const char* name;
        int format;
        std::vector<uint8_t> texel;
        std::array<int, 4> expected;
    };
    // Texels are given in memory order, expected colours as red, green, blue, alpha. ARGB32 {255,
    // 200, 100, 50} starts with alpha and so shows as (200, 100, 50, 255); RGB24 has no alpha and
    // must read back opaque.
    const Case cases[] = {
        {"RGBA32", kTexFormatRGBA32, {10, 20, 30, 255}, {10, 20, 30, 255}},
        {"ARGB32 through the blitter", kTexFormatARGB32, {255, 200, 100, 50}, {200, 100, 50, 255}},
        {"BGRA32", kTexFormatBGRA32, {30, 20, 200, 255}, {200, 20, 30, 255}},
        {"RGB24", kTexFormatRGB24, {0, 128, 255}, {0, 128, 255, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The second argument of Repeat is a size in bytes, here four texels for the 2x2 level: 16
        // bytes, or 12 for RGB24.
        const std::vector<uint8_t> data = Repeat(c.texel, c.texel.size() * 4);
        const TextureID texture = NewTexture();
        m_Device->UploadTexture2D(texture, kTexDim2D, data.data(), static_cast<int>(data.size()), 2, 2, c.format, 1, 0, 0, 0, 0);
        m_Device->SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false);
        DrawTexture(texture);
        ExpectColor(ReadPixel(32, 32), c.expected);
        // Checking in each round ties a GL error to its format; the check in TearDown could only
        // say that some row caused one.
        EXPECT_EQ(gles().GetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(GLES11UploadTest, SubRectanglesReplaceTheirTexels)
{
    const std::vector<uint8_t> base = Repeat({0, 0, 255, 255}, 4 * 4 * 4);
    const TextureID texture = NewTexture();
    m_Device->UploadTexture2D(texture, kTexDim2D, base.data(), static_cast<int>(base.size()), 4, 4, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    // The bottom-left 2x2 texels in ARGB32, converted on the way.
    const std::vector<uint8_t> patch = Repeat({255, 255, 0, 0}, 2 * 2 * 4);
    // Recording starts after the full upload, so only the calls of the sub-rectangle are seen.
    GLESRecorder recorder;
    m_Device->UploadTextureSubData2D(texture, patch.data(), static_cast<int>(patch.size()), 0, 0, 0, 2, 2, kTexFormatARGB32);
    // Either the call selects unit 0 or the device already has it active; both are accepted, as a
    // repeated switch may be left out.
    EXPECT_TRUE(recorder.HasCall(GLCallText("glActiveTexture", GL_TEXTURE0)) || m_Device->GetState().activeTextureUnit == 0);
    EXPECT_EQ(CountStartingWith(recorder, "glTexSubImage2D(3553, 0, 0, 0, 2, 2, 6408, 5121, "), 1u) << recorder.Dump();
    m_Device->SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false);
    DrawTexture(texture);
    // Each of the 4x4 texels covers 16x16 pixels, so the patch fills pixels 0 to 31 both ways.
    // Pixel (8, 8) lies in texel (0, 0) and pixel (56, 56) in the untouched texel (3, 3).
    ExpectColor(ReadPixel(8, 8), {255, 0, 0, 255});
    ExpectColor(ReadPixel(56, 56), {0, 0, 255, 255});
}

TEST_F(GLES11UploadTest, ReadbackFillsImagesOfTheFormatsItTakes)
{
    // Three different colour channels reveal a wrong byte order. Half intensity is 127.5 as a byte
    // and may round either way, hence the tolerance of 1 below.
    ClearTo(1, 0.5f, 0, 1);
    struct Case
    {
        const char* name;
        int format;
        bool accepted;
        std::vector<uint8_t> expected; // first pixel
    };
    const Case cases[] = {
        {"RGBA32", kTexFormatRGBA32, true, {255, 128, 0, 255}},
        {"ARGB32", kTexFormatARGB32, true, {255, 255, 128, 0}},
        {"RGB24", kTexFormatRGB24, true, {255, 128, 0}},
        {"Alpha8", kTexFormatAlpha8, true, {255}},
        {"ARGB4444 is refused", kTexFormatARGB4444, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int bytes = std::max(GetBytesFromTextureFormat(c.format), 1);
        // The filler 0x11 differs from every expected byte, so pixels that were never written show
        // up.
        std::vector<uint8_t> pixels(static_cast<size_t>(8 * 8 * bytes), 0x11);
        ImageReference image(8, 8, 8 * bytes, c.format, pixels.data());
        // Reads 4x4 pixels from the framebuffer origin into the image at (2, 2). A wrong answer
        // ends the test before the pixels are compared.
        ASSERT_EQ(m_Device->ReadbackImage(image, 0, 0, 4, 4, 2, 2), c.accepted);
        if (!c.accepted)
            continue;
        // Pixel (2, 2) of an 8-pixel-wide image is number 18, at byte 72 for RGBA32 and byte 54
        // for RGB24.
        const uint8_t* first = pixels.data() + (2 * 8 + 2) * bytes;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(first[i], c.expected[i], 1) << "byte " << i;
        EXPECT_EQ(pixels[0], 0x11) << "outside the rectangle nothing changes";
    }
}
} // namespace
