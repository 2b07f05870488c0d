// Fuzz target: Texture2D::LoadImage on arbitrary bytes: the JPEG decoder with its memory source
// (truncated and damaged data), the PNG decoder with its transformations and interlacing, the
// placeholder, then the texture's update (mip rebuilding, upload on the null device).
//
// Whatever the bytes, LoadImage answers true and leaves a texture with pixels: RGB24 (a JPEG or
// the 8x8 placeholder) or ARGB32 (a PNG), never larger than the decoders' size limit.
#include "tests/Fuzz/FuzzSupport.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/ImageCodecs.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"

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
