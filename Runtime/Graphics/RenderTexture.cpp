/*
 * Keeps a render texture's description (size, formats, dimension, sRGB) apart from its device
 * surfaces, which Create builds from that description and ReleaseSurfaces destroys. While surfaces
 * exist, the setters defined here refuse changes. SetActive creates missing surfaces on demand and
 * passes them to SetActiveSurfaces, which binds them and sets the viewport and projection flip.
 * AfterLoad corrects the description and enters the texture in a process-wide list; ReleaseAll
 * walks that list to free surfaces while the objects live on.
 */
#include "Runtime/Graphics/RenderTexture.h"

#include "External/quelvar/State/PropertySheet.h"
#include "Runtime/BaseClasses/ProcessHooks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/ScreenTargetQueries.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace
{
// Every render texture that has been woken (AfterLoad), in joining order.
std::vector<RenderTexture*>& RenderTextureList()
{
    // Built on the first call, so it does not depend on the order in which static objects of
    // different files are initialized.
    static std::vector<RenderTexture*> list;
    return list;
}

bool IsPowerOfTwoSide(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// Surface-creation flags of the device.
enum
{
    kSurfaceColorMipmap = 2,
    kSurfaceColorSRGB = 4,
    kSurfaceDepthShadowMap = 8,
    kSurfaceColorOption = 16,
    kSurfaceDepthOption = 32,
};

// Bytes per pixel of the depth buffer, by depth format 0, 1, 2.
int DepthBufferBytesPerPixel(int depthFormat)
{
    static const int kBytes[3] = {0, 2, 4};
    return depthFormat >= 0 && depthFormat <= 2 ? kBytes[depthFormat] : 0;
}

// True when the depth surface itself is the texture to sample. Create then gives it the main
// texture ID, and the colour part counts as no memory.
bool IsNativeDepthFormat(int format)
{
    return (format == kRTFormatDepth && gGraphicsCaps.hasNativeDepthTexture) || (format == kRTFormatShadowMap && gGraphicsCaps.hasNativeShadowMap);
}
}

void SetGlobalTextureProperty(Texture* texture, int propertyID)
{
    Quelvar::PropertySheet& sheet = Quelvar::GetGlobalProperties();
    sheet.SetTexture(propertyID, texture);
    if (Quelvar::TexEnv* environment = sheet.FindTexEnv(propertyID))
        environment->ResetMatrix();
}

int GetRenderTextureColorBytesPerPixel(int format)
{
    static const int kBytes[kRTFormatCount] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8, 4, 4, 2, 1, 16, 8, 4};
    if (format < 0 || format >= kRTFormatCount)
        return 0;
    // No colour storage is counted here; the depth format accounts for the bytes.
    if (IsNativeDepthFormat(format))
        return 0;
    return kBytes[format];
}

// Estimates the bytes of both surfaces. A 512 x 512 cube at 4 colour bytes with depth format 2
// gives 262144 x 4 x 6 = 6291456 for colour plus 1048576 for depth, 7340032 in all.
int64_t GetRenderTextureMemorySize(int width, int height, int volumeDepth, int format, int depthFormat, int dimension, bool mipMap)
{
    // Widened: sizes read from a file may be anything up to the largest int, and their product
    // with the bytes, faces and slices must not overflow. The result saturates.
    const __int128 pixels = static_cast<__int128>(std::max(width, 0)) * std::max(height, 0);
    __int128 colorBytes = pixels * GetRenderTextureColorBytesPerPixel(format);
    if (dimension == kTexDimCUBE)
        colorBytes *= 6;
    else if (dimension == kTexDim3D)
        colorBytes *= std::max(volumeDepth, 0);
    // The smaller levels add 1/4 + 1/16 + ..., which approaches one third: 262144 bytes become
    // 349525.
    if (mipMap && gGraphicsCaps.hasRenderTextureMipmaps)
        colorBytes += colorBytes / 3;
    // Depth is counted once, whatever the number of faces, slices or mip levels.
    const __int128 total = colorBytes + pixels * DepthBufferBytesPerPixel(depthFormat);
    return total > INT64_MAX ? INT64_MAX : static_cast<int64_t>(total);
}

RenderTexture::RenderTexture(MemLabelId label, ObjectCreationMode mode)
    : Texture(label, mode)
{
    // Reserved for the object's whole life, but used only when Create finds that the depth surface
    // can be sampled beside the colour surface.
    m_SecondaryTexID = IsGfxDevicePresent() ? GetGfxDeviceForTextureIDs().CreateTextureID() : CreateTextureIDWithoutDevice();
}

RenderTexture::~RenderTexture()
{
    // Surfaces go first, while the texture is still whole; Release also clears it as the device's
    // active texture.
    Release();
    std::vector<RenderTexture*>& list = RenderTextureList();
    // Does nothing for a texture that was never woken and so never listed.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (IsGfxDevicePresent())
        GetGfxDeviceForTextureIDs().FreeTextureID(m_SecondaryTexID);
}

void RenderTexture::Reset()
{
    Texture::Reset();
    m_TextureSettings.Reset();
}

template<class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the order of the stored fields, so moving one changes the layout
    // of binary data. Dimension and volume depth are not transferred here.
    Texture::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_DepthFormat, "m_DepthFormat");
    transfer.Transfer(m_ColorFormat, "m_ColorFormat");
    transfer.Transfer(m_MipMap, "m_MipMap");
    transfer.Transfer(m_SRGB, "m_SRGB");
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}

IMPLEMENT_OBJECT_SERIALIZE(RenderTexture)

void RenderTexture::AfterLoad(AfterLoadMode mode)
{
    Texture::AfterLoad(mode);
    // Loaded or scripted sizes may be zero or negative; from here on each is at least 1.
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    if (IsDepthRTFormat(m_ColorFormat))
        m_MipMap = false;
    // The width decides for a cube, since its faces must be square.
    if (m_Dimension == kTexDimCUBE)
        m_Height = m_Width;
    // Repeat wrapping is given up for depth formats and for sides that are not powers of two, such
    // as 640 x 480.
    if (!IsPowerOfTwoSide(m_Width) || !IsPowerOfTwoSide(m_Height) || IsDepthRTFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
    // AfterLoad may run more than once on the same object; the flag keeps it to a single list
    // entry.
    if (!m_Listed)
    {
        RenderTextureList().push_back(this);
        m_Listed = true;
    }
    uvScaleX = 1.0f;
    uvScaleY = 1.0f;
    NotifyUVScaleChanged();
    UpdateTexelSize();
}

size_t RenderTexture::GetRuntimeMemorySize() const
{
    return static_cast<size_t>(GetRenderTextureMemorySize(m_Width, m_Height, m_VolumeDepth, m_ColorFormat, m_DepthFormat, m_Dimension, m_MipMap))
        + sizeof(RenderTexture);
}

void RenderTexture::UpdateTexelSize()
{
    // With a zero side the old texel size stays, which avoids a division by zero. A width of 1024
    // gives 0.0009765625.
    if (m_Width != 0 && m_Height != 0)
    {
        texelSizeX = 1.0f / static_cast<float>(m_Width);
        texelSizeY = 1.0f / static_cast<float>(m_Height);
    }
}

void RenderTexture::ApplySettings()
{
    // Must precede the Apply calls, which read the settings. Anisotropy is dropped for the colour
    // texture too when a depth texture is sampled beside it, because both share one settings
    // object.
    if (IsDepthRTFormat(m_ColorFormat) || m_UsesSecondaryTexID)
        m_TextureSettings.m_Aniso = 0;
    if (IsGfxDevicePresent())
    {
        const int colorSpace = GetActiveTextureColorSpace();
        m_TextureSettings.Apply(m_TexID, static_cast<TextureDimension>(m_Dimension), HasMipMap(), colorSpace);
        // The depth texture has no mip levels, whatever the colour texture has.
        if (m_UsesSecondaryTexID)
            m_TextureSettings.Apply(m_SecondaryTexID, static_cast<TextureDimension>(m_Dimension), false, colorSpace);
    }
    NotifyMipBiasChanged();
}

bool RenderTexture::IsEnabled()
{
    return gGraphicsCaps.hasRenderToTexture;
}

// Guards the setters: existing surfaces were built from the old values, so a change would leave
// description and surfaces in disagreement. Logs the message and returns false in that case.
bool RenderTexture::CanChange(const char* message) const
{
    if (!IsCreated())
        return true;
    ErrorStringObject(message, GetInstanceID());
    return false;
}

void RenderTexture::SetWidth(int width)
{
    if (!CanChange("Resizing of render texture that is loaded not supported!"))
        return;
    m_Width = width;
    UpdateTexelSize();
}

void RenderTexture::SetHeight(int height)
{
    if (!CanChange("Resizing of render texture that is loaded not supported!"))
        return;
    m_Height = height;
    UpdateTexelSize();
}

void RenderTexture::SetColorFormat(int format)
{
    if (!CanChange("Changing format of render texture that is loaded not supported!"))
        return;
    // Stored as a concrete format so that later comparisons work; without a device the default
    // value itself is kept.
    if (format == kRTFormatDefault && IsGfxDevicePresent())
        format = GetGfxDevice().GetDefaultRTFormat();
    m_ColorFormat = format;
    if (IsDepthRTFormat(format))
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetDepthFormat(int depthFormat)
{
    if (!CanChange("Setting depth of render texture that is loaded not supported!"))
        return;
    m_DepthFormat = depthFormat;
}

void RenderTexture::SetDimension(int dimension)
{
    // Tested before CanChange, so setting the same value on a created texture logs no error.
    if (dimension == m_Dimension)
        return;
    if (!CanChange("Setting dimension of already created render texture is not supported!"))
        return;
    m_Dimension = dimension;
}

void RenderTexture::SetSRGB(bool srgb)
{
    if (!CanChange("Changing srgb mode of render texture that is loaded not supported!"))
        return;
    // Reads m_ColorFormat, so the colour format has to be set before this call, as GetTempBuffer
    // does. The flag is kept only when the active colour space is 1 and the format is not the
    // default HDR one.
    const bool hdrDefault = IsGfxDevicePresent() && m_ColorFormat == GetGfxDevice().GetDefaultHDRRTFormat();
    m_SRGB = srgb && GetActiveColorSpace() == 1 && !hdrDefault;
}

void RenderTexture::ReleaseSurfaces()
{
    if (!IsCreated())
        return;
    GfxDevice& device = GetGfxDevice();
    // Subtracts the count recorded by Create instead of computing it again, so the statistic
    // returns to its old value even if the description has changed since.
    device.GetFrameStats().screen[7] -= static_cast<int32_t>(m_CountedBytes);
    m_CountedBytes = 0;
    device.DestroyRenderSurface(m_ColorSurface);
    device.DestroyRenderSurface(m_DepthSurface);
    m_ColorSurface = nullptr;
    m_DepthSurface = nullptr;
}

// Builds the surfaces from the description, checking it against the device's abilities first.
// Existing surfaces are released before the checks, so after a failure the texture has none. May
// shrink m_Width and m_Height.
bool RenderTexture::Create()
{
    if (!IsEnabled() || !IsGfxDevicePresent())
        return false;
    ReleaseSurfaces();
    const int id = GetInstanceID();
    if (m_Width < 1 || m_Height < 1)
    {
        ErrorStringObject("RenderTexture.Create failed: width & height must be larger than 0", id);
        return false;
    }
    const bool powerOfTwo = IsPowerOfTwoSide(m_Width) && IsPowerOfTwoSide(m_Height);
    if (m_Dimension == kTexDimCUBE && (!powerOfTwo || m_Width != m_Height))
    {
        ErrorStringObject("RenderTexture.Create failed: cube maps must be power of two and width must match height", id);
        return false;
    }
    GfxDevice& device = GetGfxDevice();
    if (!device.IsRenderTargetSizeSupported(m_Width, m_Height))
    {
        // Only power-of-two sizes are reduced to fit; others fail, because halving them would not
        // keep the proportions exact.
        if (!powerOfTwo)
        {
            ErrorStringObject("RenderTexture.Create failed: requested size is too large.", id);
            return false;
        }
        // The loop below never goes under 4 per side, so a limit of 3 or less could not be met.
        if (gGraphicsCaps.maxRenderTextureSize <= 3)
        {
            ErrorStringObject("RenderTexture.Create failed: maxRenderTextureSize is too small", id);
            return false;
        }
        // Halved together until the device takes the size (each side at least 4, which it does).
        while (!device.IsRenderTargetSizeSupported(m_Width, m_Height) && (m_Width > 4 || m_Height > 4))
        {
            // The fields themselves change, so the texture reports the reduced size afterwards.
            // With a limit of 4096, 8192 x 2048 becomes 4096 x 1024, while 8192 x 4 becomes 4096 x
            // 4 because the short side stops at 4.
            m_Width = std::max(m_Width / 2, 4);
            m_Height = std::max(m_Height / 2, 4);
        }
    }
    if (m_ColorFormat < 0 || m_ColorFormat >= kRTFormatCount || !gGraphicsCaps.supportsRenderTextureFormat[m_ColorFormat])
    {
        ErrorStringObject("RenderTexture.Create failed: format unsupported.", id);
        return false;
    }
    // Still valid after the loop above, which runs only for powers of two and keeps them so.
    if (!powerOfTwo && !gGraphicsCaps.hasNPOTRenderTextures)
    {
        ErrorStringObject("RenderTexture.Create failed: non-power-of-two sizes not supported.", id);
        return false;
    }
    if (m_Dimension == kTexDimCUBE && (!gGraphicsCaps.hasRenderToCubemap || !gGraphicsCaps.hasCubeTextures || IsDepthRTFormat(m_ColorFormat)))
    {
        ErrorStringObject("RenderTexture.Create failed: cubemap not supported.", id);
        return false;
    }
    if (m_Dimension == kTexDim3D && (!gGraphicsCaps.has3DTextures || !gGraphicsCaps.hasRenderTo3D))
    {
        ErrorStringObject("RenderTexture.Create failed: volume texture not supported.", id);
        return false;
    }

    TextureID colorID = 0;
    TextureID depthID = 0;
    m_UsesSecondaryTexID = false;
    // The main texture ID goes to the surface that users of this texture sample: depth for native
    // depth formats, colour otherwise.
    if (IsNativeDepthFormat(m_ColorFormat))
        depthID = m_TexID;
    else
    {
        colorID = m_TexID;
        // A 2D colour texture with a depth buffer can also expose that depth under the second ID,
        // if the hardware allows sampling it.
        if (m_Dimension == kTexDim2D && m_DepthFormat != kDepthFormatNone && gGraphicsCaps.hasSampleableDepthSurface)
        {
            depthID = m_SecondaryTexID;
            m_UsesSecondaryTexID = true;
        }
    }
    // A request for mip levels that cannot be met is not an error; the surface is created without
    // them.
    const bool mipMaps = m_MipMap && gGraphicsCaps.hasRenderTextureMipmaps && powerOfTwo;
    uint32_t colorFlags = 0;
    if (m_SRGB)
        colorFlags |= kSurfaceColorSRGB;
    if (mipMaps)
        colorFlags |= kSurfaceColorMipmap;
    if (m_ColorSurfaceOption)
        colorFlags |= kSurfaceColorOption;
    uint32_t depthFlags = 0;
    if (m_DepthSurfaceOption)
        depthFlags |= kSurfaceDepthOption;
    if (m_ColorFormat == kRTFormatShadowMap)
        depthFlags |= kSurfaceDepthShadowMap;
    m_ColorSurface = device.CreateRenderColorSurface(colorID, m_Width, m_Height, m_VolumeDepth, static_cast<TextureDimension>(m_Dimension),
                                                     static_cast<RenderTextureFormat>(m_ColorFormat), colorFlags);
    m_DepthSurface = device.CreateRenderDepthSurface(depthID, m_Width, m_Height, m_DepthFormat, depthFlags);
    // One surface is enough to go on; creation fails only when both are missing.
    if (m_ColorSurface == nullptr && m_DepthSurface == nullptr)
    {
        m_UsesSecondaryTexID = false;
        ErrorStringObject("RenderTexture.Create failed", id);
        return false;
    }
    // Taken after any shrinking, and remembered so that ReleaseSurfaces can subtract the same
    // amount.
    m_CountedBytes = GetRenderTextureMemorySize(m_Width, m_Height, m_VolumeDepth, m_ColorFormat, m_DepthFormat, m_Dimension, m_MipMap);
    device.GetFrameStats().screen[7] += static_cast<int32_t>(m_CountedBytes);
    if (m_DiscardContents)
    {
        device.SetSurfaceOption(m_ColorSurface, 2, -4);
        device.SetSurfaceOption(m_DepthSurface, 2, -4);
    }
    m_ColorSpace = m_SRGB ? 1 : 0;
    // Has to follow the choice of texture IDs, since m_UsesSecondaryTexID decides whether the
    // depth texture gets the settings too.
    ApplySettings();
    // The shrinking loop writes the size fields directly, bypassing the setters that would refresh
    // the texel size.
    UpdateTexelSize();
    return true;
}

void RenderTexture::Release()
{
    // The device must not go on naming a texture as active once its surfaces are destroyed.
    if (IsGfxDevicePresent() && GetGfxDevice().GetActiveRenderTexture() == this)
    {
        ErrorStringObject("Releasing render texture that is set to be RenderTexture.active!", GetInstanceID());
        GetGfxDevice().SetActiveRenderTexture(nullptr);
    }
    ReleaseSurfaces();
}

// Activates a texture, or the window when it is null. If render textures are unsupported or Create
// fails, the call carries on as if null had been passed.
bool RenderTexture::SetActive(RenderTexture* texture, int face, uint32_t flags)
{
    if (!IsEnabled())
        texture = nullptr;
    if (texture != nullptr && !texture->IsCreated() && !texture->Create())
        texture = nullptr;
    // Read only after Create has had its chance to fill in the handles.
    RenderSurfaceHandle color = texture != nullptr ? texture->m_ColorSurface : nullptr;
    RenderSurfaceHandle depth = texture != nullptr ? texture->m_DepthSurface : nullptr;
    return SetActiveSurfaces(1, &color, depth, texture, texture != nullptr ? texture->m_Width : 0, texture != nullptr ? texture->m_Height : 0,
                             face, flags);
}

bool RenderTexture::SetActiveSurfaces(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface, RenderTexture* texture,
                                      int width, int height, int face, uint32_t flags)
{
    RenderSurfaceHandle none = nullptr;
    // Without render texture support, the caller's surfaces are replaced by a single null colour
    // surface and no depth.
    if (!IsEnabled())
    {
        colorSurfaces = &none;
        count = 1;
        depthSurface = nullptr;
    }
    GfxDevice& device = GetGfxDevice();
    // Read before SetRenderTarget, which replaces them.
    RenderSurfaceHandle previousColor = device.GetActiveRenderColorSurface();
    RenderSurfaceHandle previousDepth = device.GetActiveRenderDepthSurface();
    // Device flags: bit 3 kept, bits 1 and 2 moved down to bits 0 and 1.
    const uint32_t deviceFlags = (flags & 8u) | ((flags >> 1) & 3u);
    // For example, flags 10 (8 + 2) reach the device as 9 (8 + 1).
    device.SetRenderTarget(count, colorSurfaces, depthSurface, face, deviceFlags);
    RenderSurfaceHandle color = count > 0 ? colorSurfaces[0] : nullptr;
    // False means that nothing changed, not that the call failed; the viewport and projection stay
    // as they were. A null colour surface never takes this exit, so returning to the window sets
    // its viewport again.
    if (depthSurface == previousDepth && color == previousColor && color != nullptr)
        return false;
    device.SetActiveRenderTexture(texture, texture != nullptr ? texture->GetColorFormat() : kRTFormatARGB32);
    if (!(flags & kFlagDontSetViewport))
    {
        if (texture != nullptr)
            device.SetViewport(0, 0, width, height);
        else if (const ScreenTargetQueries* queries = GetScreenTargetQueries())
            queries->setWindowViewport(device);
    }
    // Where texture coordinates do not follow the OpenGL convention, rendering into a texture
    // needs a flipped projection to come out upright when sampled.
    device.SetInvertProjection(texture != nullptr && !device.UsesOpenGLTextureCoords());
    return true;
}

RenderTexture* RenderTexture::GetActive()
{
    return IsGfxDevicePresent() ? GetGfxDevice().GetActiveRenderTexture() : nullptr;
}

void RenderTexture::ReleaseAll()
{
    if (!IsGfxDevicePresent())
        return;
    // Unbinds the active texture first, so that Release does not log an error for it.
    SetActive(nullptr, -1, 0);
    // Copied: releasing never changes the list, but a texture's log context may run code.
    const std::vector<RenderTexture*> textures = RenderTextureList();
    // The objects stay alive and listed; SetActive or GrabPixels creates their surfaces again when
    // needed.
    for (RenderTexture* texture : textures)
        texture->Release();
}

// Counts woken textures, whether or not they have surfaces at the moment.
int RenderTexture::GetLiveCount()
{
    return static_cast<int>(RenderTextureList().size());
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    if (!IsCreated() && !Create())
        return;
    // A negative origin is cut off the size: x = -10 with width 100 becomes x = 0 with width 90.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    // Limits the copy to what the texture can hold; a rectangle left with no area is ignored.
    width = std::min(width, m_Width);
    height = std::min(height, m_Height);
    if (width <= 0 || height <= 0)
        return;
    GetGfxDevice().GrabIntoRenderTexture(m_ColorSurface, m_DepthSurface, x, y, width, height);
}

void RenderTexture::DiscardContents()
{
    if (!IsCreated())
        return;
    GfxDevice& device = GetGfxDevice();
    device.DiscardContents(m_ColorSurface);
    device.DiscardContents(m_DepthSurface);
}

void RenderTexture::ApplySRGBWrite(RenderTexture* texture)
{
    // A null texture, the window, counts as sRGB, so in colour space 1 writes to it are converted.
    GetGfxDevice().SetSRGBWrite(GetActiveColorSpace() == 1 && (texture == nullptr || texture->m_SRGB));
}

void RenderTexture::RegisterClass()
{
    // The base class must be known before a class derived from it is registered.
    if (Object::GetClassInfo(ClassID(Texture)) == nullptr)
        Texture::RegisterClass();
    SetReleaseAllRenderTexturesCallback(&RenderTexture::ReleaseAll);
    Object::RegisterClassInfo(kClassID, ClassID(Texture), "RenderTexture", sizeof(RenderTexture), &ProduceObject<RenderTexture>, false);
}
