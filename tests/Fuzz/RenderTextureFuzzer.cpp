// Fuzz target: the stored form of a render texture (sizes, formats, flags and sampler settings, as
// asset files hold them), then waking it and what the stored values drive: creation on a device
// that hands out surfaces, activation, the memory estimate and release. Input: the object's stream.
//
// Whatever the bytes, a woken render texture has sizes of at least 1, a created one has sizes the
// device accepts, and activation and release leave no active render texture behind.
#include "tests/Fuzz/FuzzSupport.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Support/SurfaceRecordingDevice.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeEngine();
    Object::InitializeInstanceIDCounter();
    static SurfaceRecordingDevice device;
    SetGfxDevice(&device);
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.maxRenderTextureSize = 1024;
    gGraphicsCaps.hasNPOTRenderTextures = true;
    gGraphicsCaps.hasCubeTextures = true;
    gGraphicsCaps.hasRenderToCubemap = true;
    gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGB32] = true;
    gGraphicsCaps.supportsRenderTextureFormat[kRTFormatRGB565] = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RenderTexture* texture = static_cast<RenderTexture*>(CreateObjectOfClass(ClassID(RenderTexture), 0, kMemBaseObject, kCreateObjectDefault));
    dynamic_array<uint8_t> stream(kMemDynamicArray);
    stream.assign(data, data + size);
    ReadObjectFromVector(*texture, stream, 0);
    texture->AfterLoad(kAfterLoadFromDisk);
    MIREL_FUZZ_CHECK(texture->GetWidth() >= 1 && texture->GetHeight() >= 1, "woken at %dx%d", texture->GetWidth(), texture->GetHeight());
    (void)texture->GetRuntimeMemorySize();

    if (RenderTexture::SetActive(texture))
    {
        if (texture->IsCreated())
            MIREL_FUZZ_CHECK(GetGfxDevice().IsRenderTargetSizeSupported(texture->GetWidth(), texture->GetHeight()), "created at %dx%d",
                             texture->GetWidth(), texture->GetHeight());
        texture->GrabPixels(-3, 2, texture->GetWidth(), texture->GetHeight());
    }
    RenderTexture::SetActive(nullptr);
    texture->Release();
    MIREL_FUZZ_CHECK(RenderTexture::GetActive() == nullptr, "an active render texture is left behind");
    DeleteObjectWithLabel(texture);
    return 0;
}
