// The state and operations both OpenGL ES devices share.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESCommon.h"

#include "Runtime/GfxDevice/ApplicationSurface.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>

void GLESCommonState::InvalidateCommon()
{
    depthFunc = -1;
    depthWrite = -1;
    culling = -1;
    // A bias of -1 is an ordinary request, so -1 could not stand for "unknown" here.
    offsetFactor = offsetUnits = -1000.0f;
    scissor = -1;
    colorWriteMask = -1;
    // Zero is no "unknown" mark for the rectangles: SetViewport and SetScissorRect send theirs to
    // GL on each call without comparing.
    std::fill(std::begin(viewport), std::end(viewport), 0);
    std::fill(std::begin(scissorRect), std::end(scissorRect), 0);
    // InvalidateCommon keeps currStencilState, so this value is what stops SetStencilState from
    // skipping the next call when the same handle comes again.
    stencilRef = -1;
    activeTextureUnit = -1;
}

bool IsValidGLESStateValue(int value, int count, const char* kind)
{
    if (value >= 0 && value < count)
        return true;
    // The set lives as long as the process and is shared by all callers. The kind is part of the
    // entry, so a bad blend factor 12 and a bad cull mode 12 are each logged once.
    static std::set<std::pair<std::string, int>> reported;
    if (reported.insert(std::make_pair(std::string(kind), value)).second)
        ErrorString(FormatString("The graphics device ignores a render state with the invalid %s %d.", kind, value));
    return false;
}

void SetGLESCap(GLenum cap, bool on)
{
    if (on)
        gles().Enable(cap);
    else
        gles().Disable(cap);
}

// [SECTION] State objects

DeviceDepthState* GfxDeviceGLESCommon::CreateDepthState(const GfxDepthState& state)
{
    // The check comes before the lookup, so an invalid function never becomes a key and never
    // indexes the compare table.
    if (!IsValidGLESStateValue(state.depthFunc, kFuncCount, "comparison function"))
        return nullptr;
    // Equal descriptors share one object. The map owns it and its nodes do not move on later
    // insertions, so the returned pointer stays valid while the entry exists; callers must not
    // delete it.
    auto inserted = m_Common.depthStates.try_emplace(StateDescriptorKey<GfxDepthState>(state));
    if (inserted.second)
    {
        DeviceDepthStateGLES& created = inserted.first->second;
        created.sourceState = state;
        created.glFunc = m_Tables.compareFunc[state.depthFunc];
    }
    return &inserted.first->second;
}

DeviceStencilState* GfxDeviceGLESCommon::CreateStencilState(const GfxStencilState& state)
{
    // Each value is checked (and reported) on its own.
    bool valid = IsValidGLESStateValue(state.stencilFuncFront, kFuncCount, "comparison function");
    // The call stands to the left of && so that an earlier failure cannot short-circuit it.
    valid = IsValidGLESStateValue(state.stencilFuncBack, kFuncCount, "comparison function") && valid;
    for (int op : {state.stencilFailOpFront, state.depthFailOpFront, state.stencilPassOpFront,
                   state.stencilFailOpBack, state.depthFailOpBack, state.stencilPassOpBack})
        valid = IsValidGLESStateValue(op, kStencilOpCount, "stencil operation") && valid;
    if (!valid)
        return nullptr;
    auto inserted = m_Common.stencilStates.try_emplace(StateDescriptorKey<GfxStencilState>(state));
    if (inserted.second)
    {
        const GLenum* compare = m_Tables.compareFunc;
        const GLenum* op = m_Tables.stencilOp;
        DeviceStencilStateGLES& created = inserted.first->second;
        created.sourceState = state;
        created.glFuncFront = compare[state.stencilFuncFront];
        created.glFailFront = op[state.stencilFailOpFront];
        created.glDepthFailFront = op[state.depthFailOpFront];
        created.glPassFront = op[state.stencilPassOpFront];
        created.glFuncBack = compare[state.stencilFuncBack];
        created.glFailBack = op[state.stencilFailOpBack];
        created.glDepthFailBack = op[state.depthFailOpBack];
        created.glPassBack = op[state.stencilPassOpBack];
    }
    return &inserted.first->second;
}

DeviceRasterState* GfxDeviceGLESCommon::CreateRasterState(const GfxRasterState& state)
{
    // The check takes a count, hence the + 1: modes 0 to kCullBack pass.
    if (!IsValidGLESStateValue(state.cullMode, kCullBack + 1, "cull mode"))
        return nullptr;
    auto inserted = m_Common.rasterStates.try_emplace(StateDescriptorKey<GfxRasterState>(state));
    if (inserted.second)
        inserted.first->second.sourceState = state;
    return &inserted.first->second;
}

// Compares the single values instead of the handles, since two different state objects may agree
// on culling or bias. A null handle is recorded but leaves GL and the cached values as they are.
void GfxDeviceGLESCommon::SetRasterState(const DeviceRasterState* handle)
{
    GLESCommonState& s = m_Common;
    s.currRasterState = handle;
    if (handle == nullptr)
        return;
    const GLESFunctions& gl = gles();
    const GfxRasterState& state = handle->sourceState;
    if (state.cullMode != s.culling)
    {
        if (state.cullMode == kCullOff)
            gl.Disable(GL_CULL_FACE);
        else
        {
            gl.CullFace(state.cullMode == kCullBack ? GL_BACK : GL_FRONT);
            gl.Enable(GL_CULL_FACE);
        }
        s.culling = state.cullMode;
    }
    const float factor = state.slopeScaledDepthBias;
    const float units = static_cast<float>(state.depthBias);
    // One GL call carries both values, so a change in either sends both. The capability is on if
    // either is non-zero: factor 0 with units -1 enables it, 0 and 0 disables it.
    if (factor != s.offsetFactor || units != s.offsetUnits)
    {
        gl.PolygonOffset(factor, units);
        SetGLESCap(GL_POLYGON_OFFSET_FILL, factor != 0.0f || units != 0.0f);
        s.offsetFactor = factor;
        s.offsetUnits = units;
    }
}

void GfxDeviceGLESCommon::SetStencilState(const DeviceStencilState* handle, int stencilRef)
{
    GLESCommonState& s = m_Common;
    // The reference value is not part of the state object, so the same handle with a new reference
    // must still reach GL.
    if (handle == s.currStencilState && stencilRef == s.stencilRef)
        return;
    s.currStencilState = handle;
    // After a null handle the next real one differs from currStencilState, so it is sent in full
    // even with an unchanged reference.
    if (handle == nullptr)
        return;
    s.stencilRef = stencilRef;
    const GLESFunctions& gl = gles();
    const GfxStencilState& state = handle->sourceState;
    const DeviceStencilStateGLES& st = *static_cast<const DeviceStencilStateGLES*>(handle);
    SetGLESCap(GL_STENCIL_TEST, state.stencilEnable != 0);
    if (m_Tables.mayUseTwoSidedStencil && gGraphicsCaps.hasTwoSidedStencil)
    {
        gl.StencilFuncSeparate(GL_FRONT, st.glFuncFront, stencilRef, state.readMask);
        gl.StencilOpSeparate(GL_FRONT, st.glFailFront, st.glDepthFailFront, st.glPassFront);
        gl.StencilFuncSeparate(GL_BACK, st.glFuncBack, stencilRef, state.readMask);
        gl.StencilOpSeparate(GL_BACK, st.glFailBack, st.glDepthFailBack, st.glPassBack);
    }
    else
    {
        // A single GL state serves both faces here; the back values of the state object go unused.
        gl.StencilFunc(st.glFuncFront, stencilRef, state.readMask);
        gl.StencilOp(st.glFailFront, st.glDepthFailFront, st.glPassFront);
    }
    gl.StencilMask(state.writeMask);
}

// [SECTION] Clearing, viewport and scissor

void GfxDeviceGLESCommon::ClearBuffers(uint32_t clearFlags, bool colorAllowed, const float color[4], float depth, int stencil)
{
    const GLESFunctions& gl = gles();
    GLESCommonState& s = m_Common;
    GLbitfield bits = 0;
    if ((clearFlags & kGfxClearColor) && colorAllowed)
    {
        // glClear obeys the colour mask, so all four channels (8 + 4 + 2 + 1 = 15) must be open
        // first. Forgetting the blend state keeps the next SetBlendState from returning early on
        // an equal handle, so it compares its mask with 15 and restores it.
        if (s.colorWriteMask != 15)
        {
            gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            s.colorWriteMask = 15;
            s.currBlendState = nullptr;
        }
        gl.ClearColor(color[0], color[1], color[2], color[3]);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearDepth)
    {
        // glClear writes depth only while the depth mask is on. With depthWrite cached as 1, the
        // next depth state that forbids writes sees a difference and turns the mask off again.
        gl.DepthMask(GL_TRUE);
        s.depthWrite = 1;
        s.currDepthState = nullptr;
        gl.ClearDepthf(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearStencil)
    {
        gl.ClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    // All requested buffers go in one glClear. A request for colour alone while colour is not
    // allowed leaves no bits and makes no call.
    if (bits != 0)
        gl.Clear(bits);
}

void GfxDeviceGLESCommon::SetViewport(int x, int y, int width, int height)
{
    m_Common.viewport[0] = x;
    m_Common.viewport[1] = y;
    m_Common.viewport[2] = width;
    m_Common.viewport[3] = height;
    gles().Viewport(x, y, width, height);
}

void GfxDeviceGLESCommon::GetViewport(int* outRect) const
{
    // Copies four ints (x, y, width, height) from the mirror without asking GL; outRect must have
    // room for them.
    std::memcpy(outRect, m_Common.viewport, sizeof(m_Common.viewport));
}

void GfxDeviceGLESCommon::SetScissorRect(int x, int y, int width, int height)
{
    // Only the on/off switch is cached. The unknown value -1 differs from both 1 and 0, so after
    // an invalidation either this method or DisableScissor reaches GL.
    if (m_Common.scissor != 1)
    {
        gles().Enable(GL_SCISSOR_TEST);
        m_Common.scissor = 1;
    }
    m_Common.scissorRect[0] = x;
    m_Common.scissorRect[1] = y;
    m_Common.scissorRect[2] = width;
    m_Common.scissorRect[3] = height;
    gles().Scissor(x, y, width, height);
}

void GfxDeviceGLESCommon::DisableScissor()
{
    if (m_Common.scissor != 0)
    {
        gles().Disable(GL_SCISSOR_TEST);
        m_Common.scissor = 0;
    }
}

void GfxDeviceGLESCommon::GetScissorRect(int outRect[4]) const
{
    std::memcpy(outRect, m_Common.scissorRect, sizeof(m_Common.scissorRect));
}

// [SECTION] Texture units, frames and read-back

void GfxDeviceGLESCommon::ActivateTextureUnit(int unit)
{
    if (m_Common.activeTextureUnit != unit)
    {
        // Texture binds and texture environment calls act on the active unit, so changing it other
        // than through here would leave the cache wrong.
        gles().ActiveTexture(GL_TEXTURE0 + unit);
        m_Common.activeTextureUnit = unit;
    }
}

bool GfxDeviceGLESCommon::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    // Fills width * height * 4 bytes, bottom row first, from the framebuffer bound at the moment.
    // Four-byte pixels need no row padding at GL's default pack alignment of 4.
    gles().ReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
    return true;
}

void GfxDeviceGLESCommon::PresentFrame()
{
    PresentGLESFrame();
}

void GfxDeviceGLESCommon::FinishRendering()
{
    gles().Finish();
}
