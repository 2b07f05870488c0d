#pragma once
// One runtime pass of a subshader: its pass state (render state, fixed-function values, GPU
// programs), vertex channel assignment, texture stages, tags and name. A pass may be shared by
// several subshaders (fallback copies, UsePass): each holds one reference; the count is a plain
// integer, main thread only. The last release deletes the pass and its texture combiners.
#include "External/quelvar/State/ChannelAssigns.h"
#include "External/quelvar/Library/ShaderState.h"
#include "External/quelvar/State/TexEnv.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TextureCombinersHandle;

namespace Quelvar
{
    class PropertySheet;

    // Light modes of passes ("LIGHTMODE" tag values, compared without regard to case).
    enum LightMode
    {
        kLightModeAlways = 0, kLightModeVertex, kLightModeVertexLM, kLightModeVertexLMRGBM, kLightModeForwardBase,
        kLightModeForwardAdd, kLightModePrePassBase, kLightModePrePassFinal, kLightModeShadowCaster,
        kLightModeShadowCollector, kLightModeCount
    };
    const char* GetLightModeName(int mode);

    class Pass
    {
    public:
        enum Kind { kKindNormal = 0, kKindGrab = 2 };

        explicit Pass(int kind);
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

        void AddRef() { ++m_RefCount; }
        void Release();
        int GetRefCount() const { return m_RefCount; }

        int GetKind() const { return m_Kind; }
        ShaderState& GetState() { return m_State; }
        const ShaderState& GetState() const { return m_State; }
        ChannelAssigns& GetChannels() { return m_Channels; }

        // From the "LIGHTMODE" and "REQUIREOPTIONS" tags (unknown modes log "Invalid lightMode: "
        // and give ALWAYS); stored and returned as the mode in bits 16 and up, soft vegetation in
        // bit 0.
        int GetLightMode();
        int GetStoredLightMode() const { return m_LightModeBits >> 16; }
        bool IsSoftVegetation() const { return (m_LightModeBits & 1) != 0; }

        // Normal pass: the state can run and the device can make its texture combiners (made once
        // and cached). Grab pass: the device can copy the screen into a texture.
        bool IsSupported(const PropertySheet* sheet);
        // Applies the state and the texture combiners; the channel assignment the draw must use
        // (the selected vertex program's, else the pass's own). Grab passes copy the screen
        // (GrabPasses.h) and return null: they draw nothing.
        const ChannelAssigns* ApplyPass(const PropertySheet* sheet);
        void ComputeChannels(const PropertySheet* sheet);
        // The source channels the pass reads (runs ComputeChannels the first time).
        uint32_t GetChannelMask(const PropertySheet* sheet);

        std::string name; // upper case
        std::map<int, int> tags; // tag ID to tag-value ID
        std::vector<TextureStage> stages;
        uint32_t extraChannels = 0;
        int grabTextureName = -1; // property ID; -1 "_GrabTexture"

    private:
        ~Pass();
        void BindStageTexCoord(const PropertySheet* sheet, int texturePropertyID, int stage);

        int m_RefCount = 1;
        int m_Kind;
        int m_LightModeBits = 0;
        ShaderState m_State;
        ChannelAssigns m_Channels;
        TextureCombinersHandle* m_Combiners = nullptr;
    };
}
