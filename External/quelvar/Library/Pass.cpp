/*
 * Runs one pass of a subshader: it reads the light mode from the tags, decides whether the device
 * can run the pass, applies it for drawing and works out which vertex data it needs. IsSupported
 * creates the texture combiners that ApplyPass later hands to the device, so it has to succeed
 * before a normal pass is applied. ComputeChannels and GetChannelMask build up the channel
 * assignment that ApplyPass returns when the selected programs bring none. Grab passes take a
 * separate route through a handler that is registered once for the whole process.
 */
#include "External/quelvar/Library/Pass.h"

#include "External/quelvar/Library/GrabPasses.h"

#include "External/quelvar/State/PropertySheet.h"
#include "External/quelvar/State/ShaderProgram.h"
#include "External/quelvar/Library/ShaderTags.h"
#include "External/quelvar/State/SubProgram.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "External/quelvar/State/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cctype>
#include <cstring>
#include <string>

namespace
{
    // GetLightMode uses the index of a match as the mode, so the order here must stay that of the
    // LightMode enum.
    const char* const kLightModeNames[Quelvar::kLightModeCount] = {
        "ALWAYS", "VERTEX", "VERTEXLM", "VERTEXLMRGBM", "FORWARDBASE",
        "FORWARDADD", "PREPASSBASE", "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR"};

    bool EqualsNoCase(const std::string& a, const char* b)
    {
        const size_t length = std::strlen(b);
        if (a.size() != length)
            return false;
        for (size_t i = 0; i < length; ++i)
        {
            if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
                return false;
        }
        return true;
    }

    // Texture-generation modes of the language: 1 sphere map, 2 object linear, 3 eye linear,
    // 4 cube reflect, 5 cube normal.
    void BindForTexGen(Quelvar::ChannelAssigns& channels, int texGen, int stage)
    {
        // Modes 1, 4 and 5 work from the normal. Mode 2 binds nothing here, as ComputeChannels
        // binds the position for every pass it handles. Any other value, including -1 for a
        // property without a texture environment, feeds texture coordinate 0 to the slot of the
        // stage: stage 2 gets kShaderInputTexCoord0 + 2.
        if (texGen == 1 || texGen == 4 || texGen == 5)
            channels.Bind(Quelvar::kSourceNormal, 3);
        else if (texGen != 2)
            channels.Bind(Quelvar::kSourceTexCoord0, stage + Quelvar::kShaderInputTexCoord0);
    }

    int TexGenOfProperty(const Quelvar::PropertySheet* sheet, int id)
    {
        // Without a sheet the global properties answer instead, so a null sheet is a valid
        // argument.
        const Quelvar::PropertySheet& lookup = sheet != nullptr ? *sheet : Quelvar::GetGlobalProperties();
        const Quelvar::TexEnv* env = lookup.GetTexEnvProperty(id);
        return env != nullptr ? env->GetTexGenMode() : -1;
    }

    const Quelvar::GrabPassHandler* s_GrabPassHandler = nullptr;
}

namespace Quelvar
{
    const char* GetLightModeName(int mode)
    {
        return mode >= 0 && mode < kLightModeCount ? kLightModeNames[mode] : "";
    }

    void SetGrabPassHandler(const GrabPassHandler* handler)
    {
        // The pointer itself is kept, so the handler must stay alive until another one, or null,
        // is set.
        s_GrabPassHandler = handler;
    }

    void ApplyGrabPass(int textureName)
    {
        // With no handler set, or one that leaves this entry null, the grab is silently skipped;
        // release and reset below behave the same way.
        if (s_GrabPassHandler != nullptr && s_GrabPassHandler->grab != nullptr)
            s_GrabPassHandler->grab(textureName);
    }

    void ReleaseGrabTextures()
    {
        if (s_GrabPassHandler != nullptr && s_GrabPassHandler->release != nullptr)
            s_GrabPassHandler->release();
    }

    void ResetGrabTextures()
    {
        if (s_GrabPassHandler != nullptr && s_GrabPassHandler->reset != nullptr)
            s_GrabPassHandler->reset();
    }

    Pass::Pass(int kind)
        : m_Kind(kind)
    {
    }

    Pass::~Pass()
    {
        // Without a device (after it went at shutdown) there is nothing left to delete.
        if (m_Combiners != nullptr && IsGfxDevicePresent())
            GetGfxDevice().DeleteTextureCombiners(m_Combiners);
    }

    void Pass::Release()
    {
        // The count starts at 1 for the creator. After the last release the object is gone, so the
        // caller must not touch the pass again.
        if (--m_RefCount == 0)
            delete this;
    }

    int Pass::GetLightMode()
    {
        const int kLightModeTag = GetTagID("LIGHTMODE");
        const int kRequireOptionsTag = GetTagID("REQUIREOPTIONS");
        int mode = kLightModeAlways;
        auto it = tags.find(kLightModeTag);
        // A pass without the tag is classed by its lighting state: Vertex when lit, Always
        // otherwise.
        if (it == tags.end())
            mode = m_State.lighting ? kLightModeVertex : kLightModeAlways;
        else
        {
            const std::string value = GetTagName(it->second);
            int found = -1;
            for (int i = 0; i < kLightModeCount && found < 0; ++i)
            {
                if (EqualsNoCase(value, kLightModeNames[i]))
                    found = i;
            }
            if (found < 0)
                ErrorString("Invalid lightMode: " + value);
            mode = found < 0 ? kLightModeAlways : found;
        }
        bool softVegetation = false;
        auto options = tags.find(kRequireOptionsTag);
        if (options != tags.end())
        {
            std::string value = GetTagName(options->second);
            for (char& c : value)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // The options are searched as one upper-case text, so the word is found in any case
            // and also among other options.
            softVegetation = value.find("SOFTVEGETATION") != std::string::npos;
        }
        // The mode sits above bit 16 and the vegetation flag in bit 0: FORWARDADD (5) with soft
        // vegetation gives 0x50001, from which GetStoredLightMode gets 5 back. The stored getters
        // return 0 and false until this method has run.
        m_LightModeBits = (mode << 16) | (softVegetation ? 1 : 0);
        return m_LightModeBits;
    }

    bool Pass::IsSupported(const PropertySheet* sheet)
    {
        if (m_Kind == kKindGrab)
            return gGraphicsCaps.hasRenderToTexture && gGraphicsCaps.npotSupport >= 1 && gGraphicsCaps.reservedFlag18;
        // Where this capability is missing, a pass needs both a vertex and a fragment program to
        // count as supported.
        if (!gGraphicsCaps.reservedFlag0 && (m_State.programs[kShaderVertex] == nullptr || m_State.programs[kShaderFragment] == nullptr))
            return false;
        if (!m_State.IsSupported())
            return false;
        // The state is checked anew on each call, but combiners once made are reused, whatever
        // sheet is passed later.
        if (m_Combiners != nullptr)
            return true;
        // A null result is not remembered as a failure, so the next call tries to create the
        // combiners again.
        m_Combiners = GetGfxDevice().CreateTextureCombiners(static_cast<int>(stages.size()), stages.data(), sheet);
        return m_Combiners != nullptr;
    }

    const ChannelAssigns* Pass::ApplyPass(const PropertySheet* sheet)
    {
        // A grab pass copies the screen and draws nothing.
        if (m_Kind == kKindGrab)
        {
            ApplyGrabPass(grabTextureName);
            return nullptr;
        }
        const ChannelAssigns* programChannels = m_State.Apply(sheet);
        GfxDevice& device = GetGfxDevice();
        // Combiners are the fixed-function counterpart of a fragment program, so they are set only
        // when none is active. The question is asked after the state was applied, so that it
        // concerns this pass.
        if (!device.IsShaderActive(kShaderFragment))
            device.SetTextureCombiners(m_Combiners, sheet);
        return programChannels != nullptr ? programChannels : &m_Channels;
    }

    void Pass::BindStageTexCoord(const PropertySheet* sheet, int texturePropertyID, int stage)
    {
        BindForTexGen(m_Channels, TexGenOfProperty(sheet, texturePropertyID), stage);
    }

    void Pass::ComputeChannels(const PropertySheet* sheet)
    {
        m_Channels.Bind(kSourceVertex, 1);
        if (m_State.lighting)
            m_Channels.Bind(kSourceNormal, 3);
        if (m_State.colorMaterial != 0)
            m_Channels.Bind(kSourceColor, 2);
        for (size_t i = 0; i < stages.size(); ++i)
            BindStageTexCoord(sheet, stages[i].texturePropertyID, static_cast<int>(i));

        Program* fragment = m_State.programs[kShaderFragment];
        // With a fragment program but no vertex program, the fixed-function vertex stage has to
        // deliver the coordinates. The position of a texture in the parameter list serves as its
        // stage number, and the bindings of all sub-programs add up in the one assignment.
        if (fragment != nullptr && m_State.programs[kShaderVertex] == nullptr)
        {
            for (int s = 0; s < fragment->GetSubProgramCount(); ++s)
            {
                const auto& textures = fragment->GetSubProgram(s)->GetParams(0).GetTextureParams();
                for (size_t i = 0; i < textures.size(); ++i)
                    BindStageTexCoord(sheet, textures[i].nameIndex, static_cast<int>(i));
            }
        }
    }

    uint32_t Pass::GetChannelMask(const PropertySheet* sheet)
    {
        // An empty assignment means that the shader text bound nothing, so the channels are
        // derived from the state. Otherwise the generic stage coordinate has to be removed: a
        // vertex program has no use for it, and without one it is first spread over the stages.
        if (m_Channels.IsEmpty())
            ComputeChannels(sheet);
        else if (m_State.programs[kShaderVertex] != nullptr)
            m_Channels.Unbind(kShaderInputStageTexCoord);
        else
        {
            const int source = m_Channels.GetSourceForInput(kShaderInputStageTexCoord);
            if (source != -1)
            {
                for (size_t i = 0; i < stages.size(); ++i)
                {
                    const TexEnv* own = sheet != nullptr ? sheet->FindTexEnv(stages[i].texturePropertyID) : nullptr;
                    // Only stages whose texture has an environment in the given sheet, with
                    // generation mode 0, receive the source. With modes 0, 1 and 0 in three
                    // stages, slots 0 and 2 are bound. A null sheet binds none.
                    if (own != nullptr && own->GetTexGenMode() == 0)
                        m_Channels.Bind(source, static_cast<int>(i) + kShaderInputTexCoord0);
                }
                // After this a later call finds no generic source, so the spreading happens once,
                // with the sheet of that first call.
                m_Channels.Unbind(kShaderInputStageTexCoord);
            }
        }
        m_Channels.Bind(kSourceVertex, 1);
        // extraChannels holds what the programs reported when CreatePass attached them, which the
        // pass's own bindings need not cover.
        return m_Channels.sourceMask | extraChannels;
    }
}
