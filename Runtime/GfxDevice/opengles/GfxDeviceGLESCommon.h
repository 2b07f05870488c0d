#pragma once
// What the OpenGL ES 1.1 and 2.0 devices share: the GL state both mirror alike (depth, stencil,
// culling, polygon offset, viewport and scissor, the deduplicated state objects) and the device
// operations that set it with the same GL calls on either API. Each device derives from
// GfxDeviceGLESCommon, keeps its own state record derived from GLESCommonState, and implements only
// what differs between the two APIs (blending, the fixed-function or program pipeline, textures,
// buffers and surfaces).
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GLESFunctions.h"

#include <map>

struct DeviceDepthStateGLES : DeviceDepthState
{
    GLenum glFunc;
};

struct DeviceStencilStateGLES : DeviceStencilState
{
    GLenum glFuncFront, glFailFront, glDepthFailFront, glPassFront;
    GLenum glFuncBack, glFailBack, glDepthFailBack, glPassBack;
};

// The mirrored GL state of both devices. A cached value of -1 (-1000 for the polygon offset) is
// "unknown": no request equals it, so the next one reaches GL.
struct GLESCommonState
{
    int depthFunc;       // each device says what it caches (compare function or GL enum)
    int depthWrite;
    int culling;         // CullMode
    float offsetFactor, offsetUnits;
    int scissor;         // 1 on, 0 off
    int colorWriteMask;  // 8 red, 4 green, 2 blue, 1 alpha
    int viewport[4] = {};
    int scissorRect[4] = {};
    int stencilRef = 0;
    int activeTextureUnit;

    std::map<StateDescriptorKey<GfxDepthState>, DeviceDepthStateGLES> depthStates;
    std::map<StateDescriptorKey<GfxStencilState>, DeviceStencilStateGLES> stencilStates;
    std::map<StateDescriptorKey<GfxRasterState>, DeviceRasterState> rasterStates;
    const DeviceBlendState* currBlendState = nullptr;
    const DeviceDepthState* currDepthState = nullptr;
    const DeviceStencilState* currStencilState = nullptr;
    const DeviceRasterState* currRasterState = nullptr;

    // Makes the cached values above unknown (viewport and scissor rectangle become zero); the
    // state objects and the current ones stay (each device says whether it forgets those).
    void InvalidateCommon();
};

// Whether value indexes a table of count entries; an index outside it is logged once per kind and
// value, and a state that names it is refused instead of silently using another entry.
bool IsValidGLESStateValue(int value, int count, const char* kind);

// Enables or disables a GL capability.
void SetGLESCap(GLenum cap, bool on);

class GfxDeviceGLESCommon : public GfxDevice
{
public:
    // The device's translation tables of compare functions (kFuncCount entries) and stencil
    // operations (kStencilOpCount entries).
    struct Tables
    {
        const GLenum* compareFunc;
        const GLenum* stencilOp;
        bool mayUseTwoSidedStencil; // separate front and back stencil where the GPU has it
    };

    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;

    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int* outRect) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_Common.scissor == 1; }
    void GetScissorRect(int outRect[4]) const override;

    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ResetStatsAtFrameEnd() const override { return true; }
    void BeginFrame() override { m_InsideFrame = true; }
    void EndFrame() override { m_InsideFrame = false; }
    void PresentFrame() override;
    bool IsValidState() override { return true; }
    void FinishRendering() override;
    RenderTextureFormat GetDefaultHDRRTFormat() const override { return GetDefaultRTFormat(); }

    // Makes the unit the active one (cached glActiveTexture).
    void ActivateTextureUnit(int unit);

protected:
    // `common` is the derived device's state record; it is not touched before the derived
    // constructor runs.
    GfxDeviceGLESCommon(GLESCommonState& common, const Tables& tables)
        : m_Common(common)
        , m_Tables(tables)
    {
    }

    // Clears the buffers clearFlags names (colour only when colorAllowed); the colour mask and
    // depth writes it must turn on are reapplied by the next blend or depth state.
    void ClearBuffers(uint32_t clearFlags, bool colorAllowed, const float color[4], float depth, int stencil);

private:
    GLESCommonState& m_Common;
    Tables m_Tables;
};
