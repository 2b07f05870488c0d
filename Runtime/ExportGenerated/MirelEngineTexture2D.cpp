// Internal calls of MirelEngine.Texture2D: textures made by scripts, image decoding and the
// pixel calls, over Runtime/Graphics/Texture2D. The pixel calls work only on readable textures.
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/ExportGenerated/ScriptingMarshalling.h"
#include "Runtime/ExportGenerated/TextureBindings.h"

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrapper.h"

#include <mono/metadata/object.h>

#include <cstdint>
#include <cstring>

// Answers 2 for a format from kTexFormatDXT1 to kTexFormatDXT5, both ends included, and 0 for
// others, so it depends on the order of the enum values. LoadImage below uses only whether the
// answer is nonzero.
int LoadImageCompressionRequest(int textureFormat)
{
    return textureFormat >= kTexFormatDXT1 && textureFormat <= kTexFormatDXT5 ? 2 : 0;
}

namespace
{
Texture2D& Texture2DOf(MonoObject* self)
{
    return *ScriptingWrapperToOrRaise<Texture2D>(self);
}

// Scripts reach the pixels of readable textures only; the others raise before anything is read
// or written.
Texture2D& ReadableTexture2DOf(MonoObject* self)
{
    Texture2D& texture = Texture2DOf(self);
    // The raise must not return: otherwise the unreadable texture would be handed to the caller
    // after all.
    if (!texture.IsReadable())
        RaiseMirelExceptionFormat("Texture '%s' is not readable, the texture memory can not be accessed from scripts. Mark the texture "
                                  "readable when the data is built.",
                                  texture.GetName());
    return texture;
}

// Builds the native texture completely before binding it to the managed object. Both failure exits
// come before the binding, so a failed creation leaves the managed object without a native texture
// from this call.
void Texture2D_CUSTOM_Internal_Create(MonoObject* mono, int width, int height, int format, MonoBoolean mipmap, MonoBoolean linear)
{
    Texture2D* texture = static_cast<Texture2D*>(CreateObjectOfClass(ClassID(Texture2D), 0, kMemTexture, kCreateObjectDefault));
    if (texture == nullptr)
        RaiseMirelExceptionFormat("Failed to create texture because of invalid parameters.");
    texture->Reset();
    // Mipmaps are asked for through a flag mask, and the image count is fixed at 1.
    if (!texture->InitTexture(width, height, format, mipmap ? Texture2D::kMipmapMask : 0, 1))
    {
        // Deleted before the raise, because nothing after the raise runs and the half-made texture
        // would stay behind.
        DeleteObjectImmediate(texture);
        RaiseMirelExceptionFormat("Failed to create texture because of invalid parameters.");
    }
    // A script's new texture starts blank (transparent black), not with whatever the allocation
    // held: scripts fill it block by block and show parts they have not written yet.
    if (texture->GetImageData() != nullptr)
        std::memset(texture->GetImageData(), 0, static_cast<size_t>(texture->GetCompleteImageSize()) * static_cast<size_t>(texture->GetImageCount()));
    // The stored value is the inverse of the argument: linear true stores 0, false stores 1.
    texture->SetStoredColorSpace(linear ? 0 : 1);
    AttachScriptingWrapper(mono, texture);
    // Runs last, so that it sees the blanked pixels, the colour space and the attached wrapper.
    texture->AfterLoad(kAfterLoadCopySerializedData);
}

// Goes through Texture2DOf and not the readable check, so an unreadable texture does not raise
// here. The decoder's success or failure is returned to the script as a boolean.
MonoBoolean Texture2D_CUSTOM_LoadImage(MonoObject* self, MonoArray* data)
{
    Texture2D& texture = Texture2DOf(self);
    if (data == nullptr)
        RaiseNullReferenceException();
    const int count = ScriptingArrayLength(data);
    const uint8_t* bytes = static_cast<const uint8_t*>(ScriptingArrayElements(data, 1));
    // The format the texture has before loading decides the compression argument: a DXT1 texture
    // passes true, one outside the DXT range passes false.
    return texture.LoadImage(bytes, static_cast<size_t>(count), LoadImageCompressionRequest(texture.GetTextureFormat()) != 0, false);
}

ColorRGBAf Texture2D_CUSTOM_GetPixel(MonoObject* self, int x, int y)
{
    return ReadableTexture2DOf(self).GetPixel(0, x, y);
}

void Texture2D_CUSTOM_INTERNAL_CALL_SetPixel(MonoObject* self, int x, int y, const ColorRGBAf* color)
{
    ReadableTexture2DOf(self).SetPixel(0, x, y, *color);
}

// Allocates a managed colour array of blockWidth * blockHeight elements and lets the texture write
// straight into it. An empty block gives an empty array, not null.
MonoArray* Texture2D_CUSTOM_GetPixels(MonoObject* self, int x, int y, int blockWidth, int blockHeight, int mipLevel)
{
    Texture2D& texture = ReadableTexture2DOf(self);
    // A negative size is an empty block, as the engine reads it.
    const int64_t count = blockWidth > 0 && blockHeight > 0 ? static_cast<int64_t>(blockWidth) * blockHeight : 0;
    // The product is taken in 64 bits so that this test can work: 65536 x 65536 is 4294967296,
    // which would wrap to 0 in 32 bits and pass as an empty block.
    if (count > INT32_MAX)
        RaiseIndexOutOfRangeExceptionFormat("GetPixels block of %d x %d pixels is too large", blockWidth, blockHeight);
    MonoManager* manager = GetMonoManagerPtr();
    // Without a manager the class passed is null; a null array then ends the call before the pixel
    // copy.
    MonoArray* colors = ScriptingArrayNew(manager != nullptr ? manager->GetCommonClasses().color : nullptr, static_cast<int>(count));
    if (colors == nullptr)
        return nullptr;
    if (count > 0)
        texture.GetPixels(x, y, blockWidth, blockHeight, mipLevel, static_cast<ColorRGBAf*>(ScriptingArrayElements(colors, sizeof(ColorRGBAf))), 0);
    return colors;
}

// The block is not compared with the array here; the array's length goes along with the block size
// so that the texture has both.
void Texture2D_CUSTOM_SetPixels(MonoObject* self, int x, int y, int blockWidth, int blockHeight, MonoArray* colors, int mipLevel)
{
    Texture2D& texture = ReadableTexture2DOf(self);
    if (colors == nullptr)
        RaiseNullReferenceException();
    texture.SetPixels(x, y, blockWidth, blockHeight, ScriptingArrayLength(colors),
                      static_cast<const ColorRGBAf*>(ScriptingArrayElements(colors, sizeof(ColorRGBAf))), mipLevel, 0);
}

void Texture2D_CUSTOM_Apply(MonoObject* self, MonoBoolean updateMipmaps, MonoBoolean makeNoLongerReadable)
{
    // Apply needs a readable texture too, so once a texture has stopped being readable a further
    // Apply raises.
    ReadableTexture2DOf(self).Apply(updateMipmaps != 0, makeNoLongerReadable != 0);
}
}

MIREL_INTERNAL_CALL(Texture2D, Internal_Create, Texture2D_CUSTOM_Internal_Create)
MIREL_INTERNAL_CALL(Texture2D, LoadImage, Texture2D_CUSTOM_LoadImage)
MIREL_INTERNAL_CALL(Texture2D, GetPixel, Texture2D_CUSTOM_GetPixel)
MIREL_INTERNAL_CALL(Texture2D, INTERNAL_CALL_SetPixel, Texture2D_CUSTOM_INTERNAL_CALL_SetPixel)
MIREL_INTERNAL_CALL(Texture2D, GetPixels, Texture2D_CUSTOM_GetPixels)
MIREL_INTERNAL_CALL(Texture2D, SetPixels, Texture2D_CUSTOM_SetPixels)
MIREL_INTERNAL_CALL(Texture2D, Apply, Texture2D_CUSTOM_Apply)
