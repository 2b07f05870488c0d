/*
 * Builds a pass's device state from parsed values and sends it to the graphics device at draw
 * time. FromParserState comes first: it copies the values, notes which properties they refer to
 * and asks the device for blend, depth and raster objects. SetProgram fills the program slots,
 * each holding a reference that ReleasePrograms gives back. IsSupported tests the kept blend
 * description against gGraphicsCaps, so its answer counts only after those two steps. Apply
 * changes nothing in the state; property references go to the device together with the sheet.
 */
#include "External/quelvar/Library/ShaderState.h"

#include "External/quelvar/Library/ParserShader.h"
#include "External/quelvar/State/ShaderProgram.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "External/quelvar/State/ChannelAssigns.h"
#include "External/quelvar/State/SubProgram.h"
#include "External/quelvar/State/PropertySheet.h"

#include <algorithm>
#include <cstring>

namespace
{
    // Read at Apply time rather than copied into a state, so a new mode reaches passes that are
    // already built.
    int g_GlobalFogMode = kFogDisabled;

    Quelvar::SerializedFloat ConvertFloat(const Quelvar::SerializedFloat& value, Quelvar::UsedProperties& used)
    {
        used.Add(value.ref);
        return value;
    }

    Quelvar::SerializedVector ConvertVector(const Quelvar::SerializedVector& value, Quelvar::UsedProperties& used)
    {
        // A reference for the whole vector takes precedence: the components become 0 and their own
        // references are not added to used. Without one, each component may name its own property,
        // for example only w.
        if (value.ref != -1)
        {
            used.Add(value.ref);
            Quelvar::SerializedVector whole = Quelvar::SerializedVector::Literal(0, 0, 0, 0);
            whole.ref = value.ref;
            return whole;
        }
        Quelvar::SerializedVector out;
        out.x = ConvertFloat(value.x, used);
        out.y = ConvertFloat(value.y, used);
        out.z = ConvertFloat(value.z, used);
        out.w = ConvertFloat(value.w, used);
        return out;
    }

    // True when a factor reads the colour of its own side: source colour scaling the source, or
    // destination colour scaling the destination. A source factor of kBlendDstColor alone gives
    // false.
    bool NeedsSameSideColorFactor(int src, int dst)
    {
        return src == kBlendSrcColor || src == kBlendOneMinusSrcColor || dst == kBlendDstColor || dst == kBlendOneMinusDstColor;
    }

    bool IsSubtractive(int op) { return op == kBlendOpSub || op == kBlendOpRevSub; }
    bool IsMinMax(int op) { return op == kBlendOpMin || op == kBlendOpMax; }
}

namespace Quelvar
{
    void UsedProperties::Add(int id)
    {
        if (id != -1 && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }

    void SetGlobalFogMode(int mode) { g_GlobalFogMode = mode; }
    int GetGlobalFogMode() { return g_GlobalFogMode; }

    ShaderState::ShaderState()
    {
        color = matDiffuse = matAmbient = matSpecular = matEmission = SerializedVector::Literal(0, 0, 0, 1);
        fogEnd.val = 1.0f;
        fogDensity.val = 1.0f;
    }

    ShaderState::~ShaderState()
    {
        ReleasePrograms();
    }

    void ShaderState::FromParserState(const ParserShaderState& parsed, UsedProperties& used)
    {
        alphaTestRef = ConvertFloat(parsed.alphaTestRef, used);
        shininess = ConvertFloat(parsed.shininess, used);
        lighting = parsed.lighting;
        alphaToMask = parsed.alphaToMask;
        color = ConvertVector(parsed.color, used);
        matDiffuse = ConvertVector(parsed.matDiffuse, used);
        matAmbient = ConvertVector(parsed.matAmbient, used);
        matSpecular = ConvertVector(parsed.matSpecular, used);
        matEmission = ConvertVector(parsed.matEmission, used);
        separateSpecular = parsed.separateSpecular;
        fogStart = ConvertFloat(parsed.fogStart, used);
        fogEnd = ConvertFloat(parsed.fogEnd, used);
        fogDensity = ConvertFloat(parsed.fogDensity, used);
        fogColor = ConvertVector(parsed.fogColor, used);
        fogMode = parsed.fogMode;
        colorMaterial = parsed.colorMaterial;

        GfxDevice& device = GetGfxDeviceOverrideOrMain();
        // Zeroed so that any field not set below is 0. The description stays in the object because
        // IsSupported reads the factors from it later.
        std::memset(&blendDesc, 0, sizeof(blendDesc));
        blendDesc.srcBlend = parsed.srcBlend;
        blendDesc.dstBlend = parsed.dstBlend;
        blendDesc.srcBlendAlpha = parsed.srcBlendAlpha;
        blendDesc.dstBlendAlpha = parsed.dstBlendAlpha;
        blendDesc.blendOp = parsed.blendOp;
        blendDesc.blendOpAlpha = parsed.blendOpAlpha;
        blendDesc.renderTargetWriteMask = static_cast<uint32_t>(parsed.colorMask);
        blendDesc.alphaTest = parsed.alphaTest;
        blendDesc.alphaToMask = parsed.alphaToMask ? 1 : 0;
        blendState = device.CreateBlendState(blendDesc);

        GfxDepthState depth;
        std::memset(&depth, 0, sizeof(depth));
        depth.depthWrite = parsed.zWrite ? 1 : 0;
        depth.depthFunc = parsed.zTest;
        depthState = device.CreateDepthState(depth);

        GfxRasterState raster;
        std::memset(&raster, 0, sizeof(raster));
        raster.cullMode = parsed.cullMode;
        // The cast drops any fraction toward zero, so 1.5 units become 1 and -1.5 become -1.
        raster.depthBias = static_cast<int32_t>(parsed.offsetUnits);
        raster.slopeScaledDepthBias = parsed.offsetFactor;
        rasterState = device.CreateRasterState(raster);
    }

    uint32_t ShaderState::SetProgram(int slot, Program* program)
    {
        if (program == nullptr || slot < 0 || slot >= kProgramSlots)
            return 0;
        if (!program->IsUsable())
        {
            // The slot keeps what it held, and no method here resets the flag, so IsSupported
            // returns false from then on.
            hasUnusableProgram = true;
            return 0;
        }
        if (programs[slot] != nullptr)
            programs[slot]->Release();
        programs[slot] = program;
        program->AddRef();
        return program->GetChannelMask();
    }

    bool ShaderState::IsSupported() const
    {
        if (hasUnusableProgram)
            return false;
        const GfxBlendState& b = blendDesc;
        if (NeedsSameSideColorFactor(b.srcBlend, b.dstBlend) && !gGraphicsCaps.hasFullBlendFactors)
            return false;
        // Alpha counts as separate if a single factor or the operation differs from colour: equal
        // factors with kBlendOpSub for alpha only still need the capability.
        const bool separate = b.srcBlend != b.srcBlendAlpha || b.dstBlend != b.dstBlendAlpha || b.blendOp != b.blendOpAlpha;
        if (separate && !gGraphicsCaps.hasSeparateAlphaBlend)
            return false;
        if ((IsSubtractive(b.blendOp) || IsSubtractive(b.blendOpAlpha)) && !gGraphicsCaps.hasBlendSubtract)
            return false;
        if ((IsMinMax(b.blendOp) || IsMinMax(b.blendOpAlpha)) && !gGraphicsCaps.hasBlendMinMax)
            return false;
        return true;
    }

    bool ShaderState::HasShadowPrograms() const
    {
        for (Program* program : programs)
        {
            if (program == nullptr)
                continue;
            // Computed just before it is asked for. The loop stops at the first program with
            // shadow variants, so this call may leave later slots uncomputed.
            program->ComputeShadowVariants();
            if (program->HasShadowVariants())
                return true;
        }
        return false;
    }

    void ShaderState::ReleasePrograms()
    {
        for (Program*& program : programs)
        {
            if (program != nullptr)
                program->Release();
            // Null marks the slot empty, so the destructor or a second call does not release the
            // same program twice.
            program = nullptr;
        }
    }

    const ::Quelvar::ChannelAssigns* ShaderState::Apply(const PropertySheet* sheet) const
    {
        GfxDevice& device = GetGfxDeviceOverrideOrMain();
        const int mode = fogMode == -1 ? g_GlobalFogMode : fogMode;
        if (mode != kFogDisabled)
            device.SetFogFromProperties(static_cast<FogMode>(mode), fogStart, fogEnd, fogDensity, fogColor, sheet);
        else
            device.DisableFog();

        // Slot numbers double as shader type indices. Entries start null and the loop is bound by
        // both counts, so types without a slot or program reach the device as null.
        SubProgram* selected[kShaderTypeCount] = {};
        for (int slot = 0; slot < kProgramSlots && slot < kShaderTypeCount; ++slot)
            selected[slot] = programs[slot] != nullptr ? programs[slot]->SelectSubProgram() : nullptr;
        device.SetShaders(selected, sheet);

        device.SetFixedFunctionLighting(lighting, separateSpecular, static_cast<ColorMaterialMode>(colorMaterial));
        // A chosen vertex program gets the material values even with lighting off; only a pass
        // with neither skips the call.
        if (lighting || selected[kShaderVertex] != nullptr)
            device.SetMaterialFromProperties(matAmbient, matDiffuse, matSpecular, matEmission, shininess, sheet);
        device.SetColorFromProperties(color, sheet);
        device.SetBlendStateFromProperties(blendState, alphaTestRef, sheet);
        device.SetDepthState(depthState);
        device.SetRasterState(rasterState);
        return selected[kShaderVertex] != nullptr ? &selected[kShaderVertex]->GetChannels() : nullptr;
    }
}
