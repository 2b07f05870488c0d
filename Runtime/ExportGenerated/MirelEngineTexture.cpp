// Internal calls of MirelEngine.Texture and MirelEngine.RenderTexture: sizes and sampler
// settings, over the textures of Runtime/Graphics.
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/ExportGenerated/ScriptingMarshalling.h"

#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"

namespace
{
// Shared entry of the Texture calls below. A wrapper with no native texture behind it raises here,
// so the callers use the reference without a null test.
Texture& TextureOf(MonoObject* self)
{
    return *ScriptingWrapperToOrRaise<Texture>(self);
}

int Texture_CUSTOM_Internal_GetWidth(MonoObject* self)
{
    // Asks for the data width, where the RenderTexture call below asks GetWidth; the two calls are
    // not interchangeable.
    return TextureOf(self).GetDataWidth();
}

int Texture_CUSTOM_Internal_GetHeight(MonoObject* self)
{
    return TextureOf(self).GetDataHeight();
}

void Texture_Set_Custom_PropFilterMode(MonoObject* self, int mode)
{
    // The mode arrives as a plain int and is handed on as it came, with no range check at this
    // layer.
    TextureOf(self).SetFilterMode(mode);
}

void Texture_Set_Custom_PropWrapMode(MonoObject* self, int mode)
{
    TextureOf(self).SetWrapMode(mode);
}

void Texture_Set_Custom_PropAnisoLevel(MonoObject* self, int level)
{
    TextureOf(self).SetAnisoLevel(level);
}

void Texture_Set_Custom_PropMipMapBias(MonoObject* self, float bias)
{
    TextureOf(self).SetMipMapBias(bias);
}

// The size the render texture was made with, whether or not its surfaces exist yet.
int RenderTexture_CUSTOM_Internal_GetWidth(MonoObject* self)
{
    // Resolved as a RenderTexture rather than through TextureOf, because GetWidth is called on the
    // derived type. A cached pointer is cast without a class check, so the wrapper must really
    // belong to a RenderTexture.
    return ScriptingWrapperToOrRaise<RenderTexture>(self)->GetWidth();
}

int RenderTexture_CUSTOM_Internal_GetHeight(MonoObject* self)
{
    return ScriptingWrapperToOrRaise<RenderTexture>(self)->GetHeight();
}
}

// The native signatures have to match the managed declarations, since an internal call goes
// through a bare function pointer.
MIREL_INTERNAL_CALL(Texture, Internal_GetWidth, Texture_CUSTOM_Internal_GetWidth)
MIREL_INTERNAL_CALL(Texture, Internal_GetHeight, Texture_CUSTOM_Internal_GetHeight)
MIREL_INTERNAL_CALL(Texture, set_filterMode, Texture_Set_Custom_PropFilterMode)
MIREL_INTERNAL_CALL(Texture, set_wrapMode, Texture_Set_Custom_PropWrapMode)
MIREL_INTERNAL_CALL(Texture, set_anisoLevel, Texture_Set_Custom_PropAnisoLevel)
MIREL_INTERNAL_CALL(Texture, set_mipMapBias, Texture_Set_Custom_PropMipMapBias)
MIREL_INTERNAL_CALL(RenderTexture, Internal_GetWidth, RenderTexture_CUSTOM_Internal_GetWidth)
MIREL_INTERNAL_CALL(RenderTexture, Internal_GetHeight, RenderTexture_CUSTOM_Internal_GetHeight)
