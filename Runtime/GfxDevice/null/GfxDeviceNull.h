/*
 * Answers device calls from CPU memory. State descriptions go into four maps that own the
 * resulting objects, while transforms, rectangles and fog settings sit in plain members for later
 * queries. Resource creators return null and their delete counterparts accept that, so a create
 * and delete pair runs through without allocating. Order matters for the matrices: SetViewMatrix
 * resets the world matrix, so the world has to be set after the view.
 */
#pragma once
// GfxDeviceNull: the graphics-less device. It accepts every call and draws nothing; state objects
// are deduplicated like on a real device and matrices, viewport and scissor are kept so that
// their getters answer. Tests that need no pixels run against it, overriding the slots whose
// calls they record. Its renderer kind (4) makes every GPU program text usable.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstring>
#include <map>

class GfxDeviceNull : public GfxDevice
{
public:
    GfxDeviceNull();

    void InvalidateState() override {}
    void Clear(uint32_t, const float[4], float, int) override {}
    // The pointer belongs to the device and stays good until the device is destroyed; callers must
    // not delete it. This holds for all four state creators.
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState*, float) override {}
    void SetRasterState(const DeviceRasterState*) override {}
    void SetDepthState(const DeviceDepthState*) override {}
    void SetStencilState(const DeviceStencilState*, int) override {}
    void SetUserBackfaceMode(bool) override {}
    void SetWorldMatrix(const Matrix4x4f& matrix) override { m_World = matrix; }
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override { m_Projection = matrix; }
    void GetWorldViewMatrix(Matrix4x4f& outMatrix) override;
    // Points into the device, so the values change under the caller with the next SetWorldMatrix
    // or SetViewMatrix.
    const float* GetWorldMatrix() const override { return m_World.GetPtr(); }
    const float* GetViewMatrix() const override { return m_View.GetPtr(); }
    const float* GetProjectionMatrix() const override { return m_Projection.GetPtr(); }
    // Returns the projection exactly as it was set, with no separate device form, so both
    // projection getters give the same address.
    const float* GetDeviceProjectionMatrix() const override { return m_Projection.GetPtr(); }
    void SetNormalizationBackface(int, bool) override {}
    void SetFixedFunctionLighting(bool, bool, ColorMaterialMode) override {}
    void SetMaterial(const float[4], const float[4], const float[4], const float[4], float) override {}
    void SetColor(const float[4]) override {}
    void SetViewport(int x, int y, int width, int height) override;
    // Copies four ints in the order x, y, width, height, so outRect needs room for all four.
    void GetViewport(int* outRect) const override { std::memcpy(outRect, m_Viewport, sizeof(m_Viewport)); }
    void SetScissorRect(int x, int y, int width, int height) override;
    // Only the flag is cleared: after a rectangle of 10, 20, 30, 40 is disabled, GetScissorRect
    // still gives those numbers.
    void DisableScissor() override { m_ScissorEnabled = false; }
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    // The size is taken from the member because outRect is a pointer here, and its sizeof would be
    // the pointer's size.
    void GetScissorRect(int outRect[4]) const override { std::memcpy(outRect, m_Scissor, sizeof(m_Scissor)); }
    TextureCombinersHandle* CreateTextureCombiners(int, const Quelvar::TextureStage*, const Quelvar::PropertySheet*) override { return nullptr; }
    // The handle is taken by reference so the caller's own variable ends up null.
    bool DeleteTextureCombiners(TextureCombinersHandle*& combiners) override { combiners = nullptr; return false; }
    void SetTextureCombiners(TextureCombinersHandle*, const Quelvar::PropertySheet*) override {}
    void SetTexture(ShaderType, int, int, TextureID, TextureDimension, float) override {}
    void SetTextureParams(TextureID, TextureDimension, TextureFilterMode, TextureWrapMode, int, bool) override {}
    void SetTextureTransform(int, TextureDimension, TexGenMode, bool, const Matrix4x4f&) override {}
    void SetShaders(Quelvar::SubProgram* const[kShaderTypeCount], const Quelvar::PropertySheet*) override {}
    bool IsShaderActive(ShaderType) const override { return false; }
    // Unlike the other delete and destroy slots, this one frees its argument, so the pointer is
    // dead afterwards.
    void DestroySubProgram(Quelvar::SubProgram* subprogram) override;
    void DisableLights(int) override {}
    void SetLight(int, const GfxVertexLight&) override {}
    void SetAmbient(const float[4]) override {}
    void EnableFog(const GfxFogParams& fog) override { m_FogParams = fog; }
    // Only the mode changes, so the other fog values from the last EnableFog remain in
    // m_FogParams.
    void DisableFog() override { m_FogParams.mode = kFogDisabled; }
    VBO* CreateVBO() override { return nullptr; }
    void DeleteVBO(VBO*) override {}
    // Callers have to check for null before they reserve a chunk.
    DynamicVBO* GetDynamicVBO() override { return nullptr; }
    RenderSurfaceHandle CreateRenderColorSurface(TextureID, int, int, int, TextureDimension, RenderTextureFormat, uint32_t) override { return nullptr; }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID, int, int, int, uint32_t) override { return nullptr; }
    // There is nothing to free, as both surface creators return null; only the caller's handle is
    // reset.
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override { rs = nullptr; }
    void SetRenderTargets(int, RenderSurfaceHandle*, RenderSurfaceHandle, int, uint32_t) override {}
    RenderSurfaceHandle GetActiveRenderColorSurface() override { return nullptr; }
    RenderSurfaceHandle GetActiveRenderDepthSurface() override { return nullptr; }
    void UploadTexture2D(TextureID, TextureDimension, const uint8_t*, int, int, int, int, int, uint32_t, int, int, int) override {}
    void UploadTextureSubData2D(TextureID, const uint8_t*, int, int, int, int, int, int, int) override {}
    void UploadTextureCube(TextureID, const uint8_t*, int, int, int, int, uint32_t, int) override {}
    void UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, int, int, uint32_t) override {}
    void DeleteTexture(TextureID) override {}
    // Frame tracking is just this flag; a second BeginFrame in a row simply leaves it set.
    void BeginFrame() override { m_InsideFrame = true; }
    void EndFrame() override { m_InsideFrame = false; }
    void PresentFrame() override {}
    bool IsValidState() override { return true; }
    void FinishRendering() override {}
    void ImmediateVertex(float, float, float) override {}
    void ImmediateNormal(float, float, float) override {}
    void ImmediateColor(float, float, float, float) override {}
    void ImmediateTexCoordAll(float, float, float) override {}
    void ImmediateTexCoord(int, float, float, float) override {}
    void ImmediateBegin(GfxPrimitiveType) override {}
    void ImmediateEnd() override {}
    bool CaptureScreenshot(int, int, int, int, uint8_t*) override { return false; }
    bool ReadbackImage(ImageReference&, int, int, int, int, int, int) override { return false; }
    void GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int, int, int, int) override {}
    void BeforeDrawCall(bool) override {}
    bool IsPositionRequiredForTexGen(int) const override { return false; }
    bool IsNormalRequiredForTexGen(int) const override { return false; }
    bool IsPositionRequiredForTexGen() const override { return false; }
    bool IsNormalRequiredForTexGen() const override { return false; }

private:
    // std::map keeps each node in place when others are added, which is what lets the creators
    // hand out addresses of the stored objects.
    std::map<StateDescriptorKey<GfxBlendState>, DeviceBlendState> m_BlendStates;
    std::map<StateDescriptorKey<GfxDepthState>, DeviceDepthState> m_DepthStates;
    std::map<StateDescriptorKey<GfxStencilState>, DeviceStencilState> m_StencilStates;
    std::map<StateDescriptorKey<GfxRasterState>, DeviceRasterState> m_RasterStates;
    // Identity from the start, so the matrix getters give usable values before a first set.
    Matrix4x4f m_World = Matrix4x4f::identity;
    Matrix4x4f m_View = Matrix4x4f::identity;
    Matrix4x4f m_Projection = Matrix4x4f::identity;
    int m_Viewport[4] = {0, 0, 0, 0};
    int m_Scissor[4] = {0, 0, 0, 0};
    bool m_ScissorEnabled = false;
};
