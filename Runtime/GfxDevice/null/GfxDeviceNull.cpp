/*
 * Holds the parts of the null device that do more than store or ignore one value. The four state
 * creators share FindOrInsert, which turns a description into a map key and returns the entry's
 * address, so descriptions with equal keys share one object. Matrix and rectangle setters write
 * members that the inline getters in the class read back.
 */
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"

#include "Runtime/Math/MatrixKernels.h"
#include "External/quelvar/State/ChannelAssigns.h"
#include "External/quelvar/State/SubProgram.h"

GfxDeviceNull::GfxDeviceNull()
{
    OnCreate();
    m_Renderer = kGfxRendererNull;
}

template<class Map, class Desc>
static auto* FindOrInsert(Map& map, const Desc& desc)
{
    auto result = map.try_emplace(StateDescriptorKey(desc));
    // Only a new entry is filled; a repeat request leaves the stored object untouched.
    if (result.second)
        result.first->second.sourceState = desc;
    return &result.first->second;
}

DeviceBlendState* GfxDeviceNull::CreateBlendState(const GfxBlendState& state) { return FindOrInsert(m_BlendStates, state); }
DeviceDepthState* GfxDeviceNull::CreateDepthState(const GfxDepthState& state) { return FindOrInsert(m_DepthStates, state); }
DeviceStencilState* GfxDeviceNull::CreateStencilState(const GfxStencilState& state) { return FindOrInsert(m_StencilStates, state); }
DeviceRasterState* GfxDeviceNull::CreateRasterState(const GfxRasterState& state) { return FindOrInsert(m_RasterStates, state); }

void GfxDeviceNull::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_View = matrix;
    // A new view drops the world transform, so callers set the view first and the world after it.
    m_World = Matrix4x4f::identity;
}

void GfxDeviceNull::GetWorldViewMatrix(Matrix4x4f& outMatrix)
{
    MultiplyMatrices4x4Neon(m_View.GetPtr(), m_World.GetPtr(), outMatrix.GetPtr());
}

void GfxDeviceNull::SetViewport(int x, int y, int width, int height)
{
    m_Viewport[0] = x;
    m_Viewport[1] = y;
    m_Viewport[2] = width;
    m_Viewport[3] = height;
}

void GfxDeviceNull::SetScissorRect(int x, int y, int width, int height)
{
    m_ScissorEnabled = true;
    m_Scissor[0] = x;
    m_Scissor[1] = y;
    m_Scissor[2] = width;
    m_Scissor[3] = height;
}

void GfxDeviceNull::DestroySubProgram(Quelvar::SubProgram* subprogram)
{
    delete subprogram;
}
