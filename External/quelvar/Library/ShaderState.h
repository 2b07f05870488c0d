#pragma once
// The state of one runtime pass: render state objects of the device, the fixed-function
// lighting, material, colour and fog values, and six GPU program slots (1 vertex, 2 fragment, 3
// geometry, 4 hull, 5 domain). Built once from the parsed pass, applied to the graphics device
// every time the pass is drawn. Main thread only; the programs' reference counts are atomic.
#include "External/quelvar/State/ShaderValues.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <vector>

namespace Quelvar
{
    class Program;
    class PropertySheet;
    class ShaderErrors;
    struct ChannelAssigns;
    struct ParserShaderState;

    // The property IDs the passes of a subshader read; each once, -1 never.
    struct UsedProperties
    {
        std::vector<int> ids;
        void Add(int id);
    };

    // The fog mode passes with fog mode -1 follow (set by the render settings).
    void SetGlobalFogMode(int mode);
    int GetGlobalFogMode();

    class ShaderState
    {
    public:
        enum { kProgramSlots = 6 };

        ShaderState();
        ~ShaderState(); // releases the programs
        ShaderState(const ShaderState&) = delete;
        ShaderState& operator=(const ShaderState&) = delete;

        // Copies the parsed values (adding every referenced property to used) and creates the
        // three device state objects.
        void FromParserState(const ParserShaderState& parsed, UsedProperties& used);
        // 0 for no program; an unusable one marks the state and gives 0; otherwise the slot takes
        // a reference and the program's channel mask is returned.
        uint32_t SetProgram(int slot, Program* program);
        bool IsSupported() const;
        bool HasShadowPrograms() const;
        void ReleasePrograms();
        // Fog, programs, lighting, material, colour, blend, depth and raster state, in that order.
        // The channel assignment of the vertex program chosen, or null.
        const ::Quelvar::ChannelAssigns* Apply(const PropertySheet* sheet) const;

        const DeviceBlendState* blendState = nullptr;
        const DeviceDepthState* depthState = nullptr;
        const DeviceRasterState* rasterState = nullptr;
        SerializedFloat alphaTestRef;
        SerializedFloat shininess;
        bool lighting = false;
        bool alphaToMask = false;
        SerializedVector color, matDiffuse, matAmbient, matSpecular, matEmission;
        bool separateSpecular = false;
        SerializedFloat fogStart, fogEnd, fogDensity;
        SerializedVector fogColor;
        int fogMode = 0; // -1: the global fog mode
        int colorMaterial = 0;
        Program* programs[kProgramSlots] = {};
        bool hasUnusableProgram = false;
        GfxBlendState blendDesc = {}; // what blendState was made from
    };
}
