// Fuzz target: the stored form of a 2D texture (its fields and image data, as asset files hold
// them), then everything that reads the pixels: single pixels and blocks, extraction into a
// smaller and a larger image, mip rebuilding and the upload path (both copies of a texture that
// is not a power of two) on the null device. Input: the object's stream.
//
// Whatever the bytes, a texture either holds image data that matches its stored sizes exactly
// or holds none, and no pixel read or upload step reads outside it (the sanitizer checks).
#include "tests/Fuzz/FuzzSupport.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/Images/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <algorithm>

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
    dynamic_array<uint8_t> stream(kMemDynamicArray);
    stream.assign(data, data + size);
    ReadObjectFromVector(*texture, stream, 0);

    if (texture->GetImageData() != nullptr)
    {
        const int width = texture->GetDataWidth(), height = texture->GetDataHeight(), format = texture->GetTextureFormat();
        const int expected = width == 0 || height == 0 ? 0
                             : texture->HasMipMap()    ? CalculateImageMipMapSize(width, height, format)
                                                       : CalculateImageSize(width, height, format);
        MIREL_FUZZ_CHECK(texture->GetCompleteImageSize() == expected, "%dx%d format %d holds %d bytes per image, expected %d", width, height,
                         format, texture->GetCompleteImageSize(), expected);
        ColorRGBAf colors[16];
        for (int frame = -1; frame <= texture->GetImageCount(); ++frame)
        {
            texture->GetPixel(frame, width - 1, height / 2);
            texture->GetPixels(0, 0, std::min(width, 4), std::min(height, 4), 0, colors, frame);
        }
        texture->GetPixels(0, 0, 1, 1, texture->CountMipmaps() - 1, colors);
        for (int side : {1, 3, 64})
        {
            Image image(side, side, kTexFormatRGBA32);
            texture->ExtractImage(&image, true, 0);
            texture->ExtractImage(&image, false, texture->GetImageCount() - 1);
        }
        if (width <= 512 && height <= 512)
        {
            texture->RebuildMipMap();
            texture->UploadTexture(false);
        }
    }
    DeleteObjectWithLabel(texture);
    return 0;
}
