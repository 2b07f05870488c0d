/*
 * Runs a camera's filter chains between pooled render textures and draws the full-screen quads
 * that move pictures among them. Prepare takes two temporaries, DoRender with afterOpaque set runs
 * one list out of the first of them, and DoRender without it runs the other list and hands both
 * back to the pool. Prepare therefore comes first, and a final DoRender has to follow before the
 * next Prepare overwrites the two slots. While a chain runs, process-wide statics tell
 * SetRenderTarget its source and destination, so a callback that binds the chain's destination can
 * get the source's depth surface with it.
 */
#include "Runtime/Camera/ImageFilters.h"

#include "Runtime/BaseClasses/GameObjects/Behaviour.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/ProcessHooks.h"
#include "Runtime/Camera/ScreenRect.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>

namespace
{
// The running chain (process-wide: one camera renders at a time).
RenderTexture* s_ChainSource = nullptr;
// Both chain pointers are set near the start of DoRender and cleared at its end. They name the two
// ends of the whole chain, not the textures of the filter now running.
RenderTexture* s_ChainDestination = nullptr;
bool s_InsideFilter = false;

// Made on first use, kept for the process (hide flags 13).
Mirel::Material* s_BlitCopyMaterial = nullptr;

int BlitMainTexPropertyID()
{
    static const int id = Quelvar::PropertyName::Init("_MainTex");
    return id;
}

int FilterComponentIndex(Behaviour* behaviour)
{
    if (behaviour == nullptr)
        return -1;
    GameObject* gameObject = behaviour->GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetComponentIndex(behaviour) : -1;
}

bool CanUseImageFilters()
{
    return RenderTexture::IsEnabled() && gGraphicsCaps.hasNPOTRenderTextures;
}

// The full-screen quad in immediate mode, at z 0.1 of the 0..1 orthographic projection.
void DrawFullScreenQuad(GfxDevice& device, bool flipped)
{
    // A flipped source swaps the v range: the corner at (0, 0) samples v 1 instead of 0 and the
    // corner at (0, 1) samples v 0, which turns the picture over.
    const float v0 = flipped ? 1.0f : 0.0f;
    const float v1 = flipped ? 0.0f : 1.0f;
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    // The texture coordinate is set ahead of its vertex, because immediate mode gives each vertex
    // the values current at that moment. The one colour above serves all four corners.
    device.ImmediateTexCoordAll(0.0f, v0, 0.0f);
    device.ImmediateVertex(0.0f, 0.0f, 0.1f);
    device.ImmediateTexCoordAll(0.0f, v1, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(1.0f, v1, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(1.0f, v0, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, 0.1f);
    device.ImmediateEnd();
}

// Marks a filter buffer as holding its picture upside down (negative texel-size Y).
void MarkFlipped(RenderTexture* texture)
{
    // Null is accepted because TakeTemporary can return it and DoRender passes a source it may
    // just have cleared.
    if (texture != nullptr)
        Texture::SetTexelSizeYFlipped(*texture, false);
}
} // namespace

void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    std::vector<ImageFilter>& list = filter.afterOpaque ? m_AfterOpaque : m_Final;
    const int index = FilterComponentIndex(filter.behaviour);
    auto position = list.begin();
    // The scan runs to the end and keeps the last record that is not greater. With indices 1, 3, 3
    // in the list, a filter of index 2 goes in at position 1 and another of index 3 at the end; if
    // every record is greater, it goes to the front.
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        if (FilterComponentIndex(it->behaviour) <= index)
            position = it + 1;
    }
    list.insert(position, filter);
}

void ImageFilters::RemoveImageFilter(Behaviour* behaviour, ImageFilterCallback callback)
{
    // Owner and callback must both match, so a behaviour with two callbacks keeps the other one.
    // Called from inside a callback, the removal does not shorten the running pass, since DoRender
    // walks a copy.
    const auto matches = [behaviour, callback](const ImageFilter& filter) {
        return filter.behaviour == behaviour && filter.callback == callback;
    };
    m_AfterOpaque.erase(std::remove_if(m_AfterOpaque.begin(), m_AfterOpaque.end(), matches), m_AfterOpaque.end());
    m_Final.erase(std::remove_if(m_Final.begin(), m_Final.end(), matches), m_Final.end());
}

RenderTexture* ImageFilters::TakeTemporary(bool depth, bool hdr)
{
    RenderBufferManager* pool = GetRenderBufferManager();
    if (pool == nullptr || !IsGfxDevicePresent())
        return nullptr;
    const GfxDevice& device = GetGfxDevice();
    const int format = hdr ? device.GetDefaultHDRRTFormat() : device.GetDefaultRTFormat();
    const bool linear = GetActiveColorSpace() == 1;
    // sRGB storage is requested only for low-dynamic-range buffers in linear colour space; a
    // high-dynamic-range buffer is always requested as linear.
    const int colorSpace = !hdr && linear ? RenderBufferManager::kColorSpaceSRGB : RenderBufferManager::kColorSpaceLinear;
    return pool->GetTempBuffer(-1, -1, depth ? RenderTexture::kDepthFormat24 : RenderTexture::kDepthFormatNone, format, 0, colorSpace);
}

void ImageFilters::Prepare(bool hasImageEffects, bool hdr)
{
    if (!HasFilters() && !hasImageEffects)
        return;
    if (!CanUseImageFilters())
    {
        static bool s_Reported = false;
        if (!s_Reported)
        {
            s_Reported = true;
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        }
        return;
    }
    m_FirstTemporary = TakeTemporary(true, hdr);
    MarkFlipped(m_FirstTemporary);
    bool secondHDR = hdr;
    // The second temporary can receive the output of the after-opaque list, so one filter in that
    // list with outputsLDR makes it low dynamic range even when hdr is set. The final list has no
    // influence here.
    for (const ImageFilter& filter : m_AfterOpaque)
        secondHDR = secondHDR && !filter.outputsLDR;
    m_SecondTemporary = TakeTemporary(false, secondHDR);
    MarkFlipped(m_SecondTemporary);
}

RenderTexture* ImageFilters::GetFinalPassSource(bool hasImageEffects, bool toBackBuffer) const
{
    // Has to agree with the target DoRender picks for the after-opaque list. The second temporary
    // is read only if that list has filters and something follows it: image effects, or final
    // filters while toBackBuffer is false. With one filter in each list and no effects,
    // toBackBuffer false gives the second temporary and true gives the first.
    if (m_AfterOpaque.empty() || (m_Final.empty() && !hasImageEffects) || (toBackBuffer && !hasImageEffects))
        return m_FirstTemporary;
    return m_SecondTemporary;
}

void ImageFilters::ForgetTemporary(RenderTexture* texture)
{
    // Called before a texture is released in mid-chain, so that the end of the final list does not
    // release it again through its slot.
    if (texture == m_FirstTemporary)
        m_FirstTemporary = nullptr;
    if (texture == m_SecondTemporary)
        m_SecondTemporary = nullptr;
}

void ImageFilters::ReleaseUnlessKept(RenderTexture* texture, RenderTexture* finalTarget)
{
    // The two temporaries outlive single filters, as the final DoRender releases them together,
    // and finalTarget was passed in by the caller rather than taken here.
    if (texture == nullptr || texture == m_FirstTemporary || texture == m_SecondTemporary || texture == finalTarget)
        return;
    if (RenderBufferManager* pool = GetRenderBufferManager())
        pool->ReleaseTempBuffer(texture);
}

// The chain alternates between buffers. With three final filters, no after-opaque ones and no
// change of range, the first reads the first temporary F and writes a new buffer T, the second
// reads T and writes F, and the third reads F and writes the target. T is the spare in that third
// step and is released there, F at the very end. A single filter needs no extra buffer.
void ImageFilters::DoRender(RenderTexture* finalTarget, bool hasImageEffects, bool afterOpaque, bool toBackBuffer, bool hdr)
{
    if (!CanUseImageFilters())
        return;
    // This stays the current target when no filter runs and nothing is copied below.
    m_CurrentTarget = RenderTexture::GetActive();

    RenderTexture* source;
    RenderTexture* target = finalTarget;
    if (afterOpaque)
    {
        source = m_FirstTemporary;
        // The output goes straight to finalTarget only when no later step will read the second
        // temporary.
        if (!((m_Final.empty() || toBackBuffer) && !hasImageEffects))
            target = m_SecondTemporary;
    }
    else
        source = GetFinalPassSource(hasImageEffects, toBackBuffer);
    s_ChainSource = source;
    s_ChainDestination = target;

    // The list is copied: a callback may add or remove filters.
    const std::vector<ImageFilter> filters = afterOpaque ? m_AfterOpaque : m_Final;
    RenderTexture* spare = nullptr;
    RenderBufferManager* pool = GetRenderBufferManager();
    bool stillHDR = hdr;
    for (size_t i = 0; i < filters.size(); ++i)
    {
        const ImageFilter& filter = filters[i];
        RenderTexture* destination;
        if (i + 1 == filters.size())
            destination = target;
        else
        {
            // The first low-dynamic-range filter that is not the last switches the chain over,
            // once. The new buffer replaces the spare and inherits its slot if the spare was one
            // of the temporaries, and stillHDR keeps later buffers low dynamic range too.
            if (filter.outputsLDR && stillHDR)
            {
                RenderTexture* ldr = TakeTemporary(false, false);
                if (spare == m_FirstTemporary && spare != nullptr)
                    m_FirstTemporary = ldr;
                else if (spare == m_SecondTemporary && spare != nullptr)
                    m_SecondTemporary = ldr;
                // The high-dynamic-range spare goes back to the pool rather than staying taken.
                if (spare != nullptr && pool != nullptr)
                    pool->ReleaseTempBuffer(spare);
                spare = ldr;
                stillHDR = false;
            }
            // The spare was read by the previous filter and may now be overwritten. The first
            // filter has none, so a buffer is taken from the pool.
            destination = spare != nullptr ? spare : TakeTemporary(false, stillHDR);
        }

        // Raised only around the callback, so the copy further down takes the ordinary path in
        // SetRenderTarget.
        s_InsideFilter = true;
        if (filter.callback != nullptr)
            filter.callback(filter.behaviour, source, destination);
        s_InsideFilter = false;

        // After the switch, the texture just read goes back at once instead of becoming the next
        // spare. Clearing source leaves the spare null, so a following filter that is not the last
        // takes a fresh buffer.
        if (hdr && filter.outputsLDR && !stillHDR && source != nullptr)
        {
            ForgetTemporary(source);
            if (pool != nullptr)
                pool->ReleaseTempBuffer(source);
            source = nullptr;
        }
        // A spare this filter did not write into would be lost from the pool: it goes back.
        if (spare != destination)
            ReleaseUnlessKept(spare, finalTarget);
        MarkFlipped(source);
        spare = source;
        source = destination;
    }
    RenderTexture* output = source;

    // With image effects but no final filter, no callback has written finalTarget, so the picture
    // is copied there.
    if (!afterOpaque && hasImageEffects && filters.empty())
    {
        Blit(output, finalTarget);
        m_CurrentTarget = finalTarget;
    }
    else if (!filters.empty())
        m_CurrentTarget = target;

    // After a filter has run, output is the chain's target and spare is the buffer the last filter
    // read, if it was not released above. With an empty list, output is still the untouched
    // source.
    if (spare != output)
        ReleaseUnlessKept(spare, finalTarget);
    ReleaseUnlessKept(output, finalTarget);

    if (!afterOpaque)
    {
        if (pool != nullptr)
        {
            pool->ReleaseTempBuffer(m_FirstTemporary);
            pool->ReleaseTempBuffer(m_SecondTemporary);
        }
        // The second temporary has just been released, so it must not remain the current target.
        // The comparison has to come before the slots are cleared.
        if (m_CurrentTarget == m_SecondTemporary && m_SecondTemporary != nullptr)
            m_CurrentTarget = nullptr;
        m_FirstTemporary = nullptr;
        m_SecondTemporary = nullptr;
    }
    s_ChainSource = nullptr;
    s_ChainDestination = nullptr;
    // Binding targets through SetRenderTarget changes the sRGB write state, which is put back to
    // off here.
    if (IsGfxDevicePresent())
        GetGfxDevice().SetSRGBWrite(false);
}

void ImageFilters::SetRenderTarget(RenderTexture* texture, int face)
{
    RenderTexture* source = s_ChainSource;
    // Buffers between two filters and the screen (null) take the other branch. The sizes must
    // match because one texture's colour surface is bound together with the other's depth surface.
    if (s_InsideFilter && source != nullptr && texture != nullptr && texture == s_ChainDestination && texture->GetWidth() == source->GetWidth() &&
        texture->GetHeight() == source->GetHeight())
    {
        if (!texture->IsCreated())
            texture->Create();
        if (!source->IsCreated())
            source->Create();
        RenderSurfaceHandle color = texture->GetColorSurface();
        RenderTexture::SetActiveSurfaces(1, &color, source->GetDepthSurface(), texture, texture->GetWidth(), texture->GetHeight(), face, 0);
    }
    else
        RenderTexture::SetActive(texture, face, 0);
    RenderTexture::ApplySRGBWrite(texture);
}

void ImageFilters::Blit(Texture* source, RenderTexture* destination, Mirel::Material* material, int pass, bool bindDestination)
{
    // Returns before binding, so without a material or a device the active target stays as it was.
    if (material == nullptr || !IsGfxDevicePresent())
        return;
    if (bindDestination)
        SetRenderTarget(destination, 0);
    bool flipped = false;
    if (source != nullptr)
    {
        const int mainTex = BlitMainTexPropertyID();
        if (material->HasProperty(mainTex))
            material->SetTexture(mainTex, source);
        flipped = source->GetTexelSizeY() < 0.0f;
    }

    GfxDevice& device = GetGfxDevice();
    DeviceMatrices saved;
    SaveDeviceMatrices(saved);
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f);
    const int passCount = material->GetPassCount();
    // For a material with two passes, -1 draws both, 0 or 1 draws that one, and 2 or -2 only logs.
    // By then the target and "_MainTex" are already set, and the matrices are restored in each
    // case. A pass whose SetPass gives null is skipped.
    if (pass == -1)
    {
        for (int i = 0; i < passCount; ++i)
        {
            if (material->SetPass(i) != nullptr)
                DrawFullScreenQuad(device, flipped);
        }
    }
    else if (pass >= 0 && pass < passCount)
    {
        if (material->SetPass(pass) != nullptr)
            DrawFullScreenQuad(device, flipped);
    }
    else
        ErrorString("Invalid pass number for Graphics.Blit");
    RestoreDeviceMatrices(saved);
}

Mirel::Material* ImageFilters::GetBlitCopyMaterial()
{
    // Without the mapper or the shader the pointer stays null, so the next call looks again; until
    // then the copy blit draws nothing.
    if (s_BlitCopyMaterial == nullptr)
    {
        ScriptMapper* mapper = GetScriptMapperPtr();
        if (Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/BlitCopy") : nullptr)
            s_BlitCopyMaterial = Mirel::Material::CreateMaterial(*shader, 13);
    }
    return s_BlitCopyMaterial;
}

void ImageFilters::Blit(Texture* source, RenderTexture* destination)
{
    Blit(source, destination, GetBlitCopyMaterial(), -1, true);
}

RenderTexture* ImageFilters::GetChainSource()
{
    return s_ChainSource;
}

RenderTexture* ImageFilters::GetChainDestination()
{
    return s_ChainDestination;
}

bool ImageFilters::IsInsideFilter()
{
    return s_InsideFilter;
}
