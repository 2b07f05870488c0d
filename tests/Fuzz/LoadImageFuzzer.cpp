// Fuzz target: Texture2D::LoadImage on arbitrary bytes: the JPEG decoder with its memory source
// (truncated and damaged data), the PNG decoder with its transformations and interlacing, the
// placeholder, then the texture's update (mip rebuilding, upload on the null device).
//
// Inputs whose header claims more than kMaxFuzzedPixels pixels are skipped: a few hundred bytes
// can claim an image of up to the decoders' limit (10000 x 10000), which decodes and scales
// correctly but takes the sanitized build longer than the fuzzer's time limit per input. The
// limit itself is checked by the image codec tests.
//
// Whatever the bytes, LoadImage answers true and leaves a texture with pixels: RGB24 (a JPEG or
// the 8x8 placeholder) or ARGB32 (a PNG), never larger than the decoders' size limit.
#include "tests/Fuzz/FuzzSupport.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/ImageCodecs.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint64_t kMaxFuzzedPixels = 2048 * 2048;

uint32_t ReadBigEndian(const uint8_t* p, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | p[i];
    return value;
}

// The largest pixel count a PNG IHDR or a JPEG start-of-frame in the data claims (0: none).
uint64_t ClaimedPixels(const uint8_t* data, size_t size)
{
    static const uint8_t kPNGSignature[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    if (size >= 24 && std::memcmp(data, kPNGSignature, 8) == 0)
        return uint64_t(ReadBigEndian(data + 16, 4)) * ReadBigEndian(data + 20, 4);
    uint64_t largest = 0;
    // Every start-of-frame marker anywhere in the data (the decoder reads the first it meets).
    for (size_t i = 0; i + 9 <= size; ++i)
    {
        const uint8_t marker = data[i + 1];
        if (data[i] == 0xff && marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
            largest = std::max<uint64_t>(largest, uint64_t(ReadBigEndian(data + i + 5, 2)) * ReadBigEndian(data + i + 7, 2));
    }
    return largest;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeEngine();
    Object::InitializeInstanceIDCounter();
    static GfxDeviceNull device;
    SetGfxDevice(&device);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (ClaimedPixels(data, size) > kMaxFuzzedPixels)
        return 0;
    Texture2D* texture = static_cast<Texture2D*>(CreateObjectOfClass(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
    // Half the inputs decode into a texture with mip maps, whose chain is rebuilt.
    if (size > 0 && (data[size - 1] & 1) != 0)
        texture->InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kMipmapMask);
    const bool loaded = texture->LoadImage(data, size, false, false);
    MIREL_FUZZ_CHECK(loaded, "LoadImage answered false for %zu bytes", size);
    const int width = texture->GetDataWidth(), height = texture->GetDataHeight(), format = texture->GetTextureFormat();
    MIREL_FUZZ_CHECK(texture->GetImageData() != nullptr, "no pixels after LoadImage (%dx%d)", width, height);
    MIREL_FUZZ_CHECK(format == kTexFormatRGB24 || format == kTexFormatARGB32, "format %d after LoadImage", format);
    MIREL_FUZZ_CHECK(width > 0 && height > 0 && width <= kMaxDecodedImageSize && height <= kMaxDecodedImageSize, "size %dx%d", width, height);
    DeleteObjectWithLabel(texture);
    return 0;
}
