// GfxDeviceGLES20: construction, InvalidateState, the render-state objects and their cached
// application, transforms, viewport and scissor, and the slots this back end does not serve.
//
// Sections:
//   [SECTION] Translation tables
//   [SECTION] Construction and InvalidateState
//   [SECTION] State objects
//   [SECTION] Transforms and fixed-function state
//   [SECTION] Programs, fog, buffers and surfaces
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles/GLESFramebufferCalls.h"

#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/GfxDevice/ApplicationSurface.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/FixedFunctionProgramGLES20.h"
#include "Runtime/GfxDevice/opengles20/VBOGLES20.h"
#include "Runtime/GfxDevice/opengles20/VertexAttributesGLES20.h"
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

// [SECTION] Translation tables

namespace
{
// Indexed by the engine's blend factor values, so the order of the entries is part of the table's
// meaning.
const GLenum kBlendFactorGLES2[kBlendFactorCount] = {
    GL_ZERO, GL_ONE, GL_DST_COLOR, GL_SRC_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA,
    GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_ALPHA};
// The last two entries need min/max blending; SetBlendState sends them only when
// gGraphicsCaps.hasBlendMinMax is set.
const GLenum kBlendOpGLES2[kBlendOpCount] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN_EXT, GL_MAX_EXT};
// Disabled and Never both map to GL_NEVER, which the depth cache reads as "test off".
const GLenum kCompareFuncGLES2[kFuncCount] = {GL_NEVER, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum kStencilOpGLES2[kStencilOpCount] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};

template<class T, size_t N>
GLenum Translate(const GLenum (&table)[N], T value)
{
    // A negative value becomes a huge size_t, so one comparison covers both ends of the range; -1
    // gives table[0].
    const size_t index = static_cast<size_t>(value);
    return index < N ? table[index] : table[0];
}

// Whether value indexes the table (IsValidGLESStateValue: reported once, the state refused).
template<size_t N>
bool IsValidStateValue(const GLenum (&)[N], int value, const char* kind)
{
    return IsValidGLESStateValue(value, static_cast<int>(N), kind);
}

bool IsMinMaxEquation(int equation)
{
    return equation == GL_MIN_EXT || equation == GL_MAX_EXT;
}

void SetVector(float out[4], float x, float y, float z, float w)
{
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}

// Logged with this file's path: the request reached this back end.
void ReportUnsupported(const char* what)
{
    LogMessage(what, 0, __FILE__, __LINE__, kLogModeError, 0, 0);
}
} // namespace

// [SECTION] Construction and InvalidateState

void TextureUnitStateGLES20::Invalidate()
{
    // Minus one means "unknown" here, so that no cached value passes for what GL holds. The
    // texture matrix gets a real value instead, and identityMatrix has to stay in step with it.
    texID = -1;
    texDim = kTexDimNone;
    combColor = -1;
    combAlpha = -1;
    SetVector(color, -1.0f, -1.0f, -1.0f, -1.0f);
    texGen = -1;
    textureMatrix = Matrix4x4f::identity;
    identityMatrix = true;
    needsPosition = false;
    needsNormal = false;
}

DeviceStateGLES20::DeviceStateGLES20()
    : materialProperties(kMemDynamicArray)
    , materialPropertyValues(kMemDynamicArray)
{
    for (TextureUnitStateGLES20& unit : textures)
    {
        unit.Invalidate();
        unit.texID = 0;
    }
}

ImmediateModeGLES20::ImmediateModeGLES20()
    : vertices(kMemDynamicGeometry)
{
    std::memset(&current, 0, sizeof(current));
    // Six 16-bit indices for each quad, that is two triangles or 12 bytes.
    quadIndices = static_cast<uint16_t*>(MIREL_MALLOC(kMemDynamicGeometry, kMaxQuads * 6 * sizeof(uint16_t)));
    if (quadIndices == nullptr)
    {
        // Reported by the memory manager; quads are then not drawn (DrawImmediateBatch).
        return;
    }
    FillQuadIndices(quadIndices, kMaxQuads);
}

ImmediateModeGLES20::~ImmediateModeGLES20()
{
    MIREL_FREE(kMemDynamicGeometry, quadIndices);
}

GfxDeviceGLES20::GfxDeviceGLES20()
    : GfxDeviceGLESCommon(m_State, {kCompareFuncGLES2, kStencilOpGLES2, true})
{
    LogPrintf("Creating OpenGLES2.0 graphics device\n");
    OnCreate();
    // This already calls GL (ApplyFrontFace), so the context has to be current when the device is
    // constructed.
    InvalidateState();
    m_Renderer = kGfxRendererOpenGLES20;
    m_UsesOpenGLTextureCoords = true;
    m_UsesHalfTexelOffset = false;
    // Zero means not made yet; SetBlendState generates the framebuffer when it first needs one.
    m_State.auxiliaryFramebuffer = 0;
    m_DynamicVBO = new DynamicGLES2VBO(*this);
}

GfxDeviceGLES20::~GfxDeviceGLES20()
{
    // A buffer name has a meaning only in the context that made it. With another context current,
    // the same number could belong to a different buffer, so the name is then dropped without a GL
    // call.
    const bool ownContext = m_State.immediate.quadIndexBufferContext != nullptr &&
                            m_State.immediate.quadIndexBufferContext == EAGLContext::GetCurrent();
    if (ownContext && m_State.immediate.quadIndexBuffer != 0)
        gles().DeleteBuffers(1, &m_State.immediate.quadIndexBuffer);
    // The generated programs belong to this device's context.
    DeleteFixedFunctionCaches();
    delete m_DynamicVBO;
    // Buffers still alive belong to their meshes: their GL objects go with this context, and
    // they leave the registry (deleting one later touches neither GL nor the device).
    while (!m_VBOs.empty())
    {
        // Each pass unlinks the front element, which is what ends the loop. The objects themselves
        // are not freed, since their owners still hold them.
        VBO& vbo = *m_VBOs.begin();
        static_cast<GLES2VBO&>(vbo).ReleaseGLObjects();
        vbo.RemoveFromList();
    }
}

// Makes the cached state unknown, so that the next setters reach GL instead of being skipped as
// redundant. It has to run whenever GL state may have changed behind the device's back. It is not
// free of GL calls itself: the winding is sent at once and the quad index buffer may be deleted.
void GfxDeviceGLES20::InvalidateState()
{
    DeviceStateGLES20& s = m_State;

    m_FogParams.mode = -1;
    SetVector(m_FogParams.color, -1.0f, -1.0f, -1.0f, -1.0f);
    m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;

    s.worldViewMatrix = Matrix4x4f::identity;
    s.worldMatrix = Matrix4x4f::identity;
    m_BuiltinParamValues.GetMatrixParam(kShaderMatView) = Matrix4x4f::identity;
    m_BuiltinParamValues.GetMatrixParam(kShaderMatProj) = Matrix4x4f::identity;
    m_BuiltinParamValues.GetMatrixParam(kShaderMatViewProj) = Matrix4x4f::identity;
    s.projectionMatrix = Matrix4x4f::identity;
    // Bits 1 and 2 cover world and view, bit 4 the projection; 7 marks all of them as changed.
    s.matrixDirtyBits = 7;
    ++s.matrixGeneration;

    s.InvalidateCommon();
    s.blending = -1;
    // Two unknown factors are enough: SetBlendState sends all four together when one of them
    // differs, so the kept alpha factors cannot hold the call back.
    s.srcBlend = s.destBlend = -1; // the alpha factors are kept
    s.blendOp = s.blendOpAlpha = -1;
    s.alphaFunc = -1;
    // Differs from any reference of 0 or more, so the early return of SetBlendState does not apply
    // to the next call with such a reference.
    s.alphaValue = -1.0f;
    s.normalization = -1;
    s.lighting = false;
    s.separateSpecular = false;
    SetVector(s.matDiffuse, -1.0f, -1.0f, -1.0f, -1.0f);
    SetVector(s.matAmbient, -1.0f, -1.0f, -1.0f, -1.0f);
    SetVector(s.matSpecular, -1.0f, -1.0f, -1.0f, -1.0f);
    SetVector(s.matEmissive, -1.0f, -1.0f, -1.0f, -1.0f);
    SetVector(s.ambient, -1.0f, -1.0f, -1.0f, -1.0f);
    s.matShininess = -1.0f;
    s.colorMaterial = -1;
    SetVector(s.color, -1.0f, -1.0f, -1.0f, -1.0f);
    for (TextureUnitStateGLES20& unit : s.textures)
        unit.Invalidate();
    s.textureCount = 0;
    s.positionTexGen = s.normalTexGen = 0;
    s.vertexLightCount = 0;
    for (int& type : s.vertexLightTypes)
        type = kLightDirectional;
    s.vertexColorAttribute = true;
    s.activeGpuProgram = nullptr;
    s.activeProperties = nullptr;
    // The flag is needed beside the name because 0 is a valid argument of UseProgram: without it a
    // request for program 0 would be skipped here.
    s.activeProgramKnown = false;
    s.activeProgramName = 0;
    s.buffersKnown = false;
    s.arrayBuffer = s.elementArrayBuffer = 0;

    s.appBackfaceMode = false;
    s.userBackfaceMode = false;
    // Called directly because the two setters reach GL only on a change. Both flags are false now,
    // so GL gets GL_CW.
    ApplyFrontFace();

    // The immediate-mode batch starts empty. Its quad index buffer is made again on next use; the
    // old name is deleted only while the context that made it is still current (after a change of
    // context it means nothing).
    ImmediateModeGLES20& im = s.immediate;
    im.vertices.clear();
    std::memset(&im.current, 0, sizeof(im.current));
    if (im.quadIndexBuffer != 0 && im.quadIndexBufferContext != nullptr && im.quadIndexBufferContext == EAGLContext::GetCurrent())
        gles().DeleteBuffers(1, &im.quadIndexBuffer);
    im.quadIndexBuffer = 0;
    im.quadIndexBufferContext = nullptr;

    ResetVertexAttributes();

    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    values.SetVectorParam(kShaderVecFFMatEmission, 1, 1, 1, 1);
    values.SetVectorParam(kShaderVecFFMatAmbient, 1, 1, 1, 1);
    values.SetVectorParam(kShaderVecFFMatDiffuse, 1, 1, 1, 1);
    values.SetVectorParam(kShaderVecFFMatSpecular, 1, 1, 1, 1);
    values.SetVectorParam(kShaderVecFFMatShininess, 1, 1, 1, 1);
    values.SetVectorParam(kShaderVecFFColor, 1, 1, 1, 1);
    values.SetVectorParam(kShaderVecFFAlphaTestRef, 0, 0, 0, 0);
    values.SetVectorParam(kShaderVecFFFogColor, 0, 0, 0, 0);
    values.SetVectorParam(kShaderVecFFFogParams, 0, 0, 0, 0);
    // Relies on the texture environment colours having consecutive parameter indices, one for each
    // unit.
    for (int i = 0; i < kMaxSupportedTextureUnitsGLES; ++i)
        values.SetVectorParam(kShaderVecFFTextureEnvColor0 + i, 0, 0, 0, 0);
}

void GfxDeviceGLES20::ReleaseAndInvalidate()
{
    // The context was lost or recreated: every GL name the device holds means nothing now.
    ForgetFixedFunctionCaches();
    // Cleared before InvalidateState, which would otherwise delete the old name if the new context
    // compared equal to the recorded one.
    m_State.immediate.quadIndexBuffer = 0;
    m_State.immediate.quadIndexBufferContext = nullptr;
    m_State.auxiliaryFramebuffer = 0;
    m_WindowFramebuffer = -1;
    m_ActiveColorSurface = m_ActiveDepthSurface = nullptr;
    m_ActiveCubeFace = -1;
    // Has to come before the buffers are recreated: with the old bindings still cached, a bind of
    // a new buffer that got an old name would be skipped.
    InvalidateState();
    // Vertex buffers rebuild their GL objects from their CPU copies.
    m_DynamicVBO->Recreate();
    for (VBO& vbo : m_VBOs)
        vbo.Recreate();
    // Textures go up again and shaders get new GPU programs; the caches were made unknown above,
    // so every bind of the uploads reaches GL.
    ReuploadAllTexturesOfDevice();
    RebuildAllGpuProgramsOfDevice();
    ReleaseAllRenderTexturesOfDevice();
}

// [SECTION] State objects

DeviceBlendState* GfxDeviceGLES20::CreateBlendState(const GfxBlendState& state)
{
    // Each value checked (and reported) on its own.
    bool valid = IsValidStateValue(kBlendFactorGLES2, state.srcBlend, "blend factor");
    // The check stands to the left of && so that it runs, and reports, even when an earlier value
    // has already failed.
    valid = IsValidStateValue(kBlendFactorGLES2, state.dstBlend, "blend factor") && valid;
    valid = IsValidStateValue(kBlendFactorGLES2, state.srcBlendAlpha, "blend factor") && valid;
    valid = IsValidStateValue(kBlendFactorGLES2, state.dstBlendAlpha, "blend factor") && valid;
    valid = IsValidStateValue(kBlendOpGLES2, state.blendOp, "blend operation") && valid;
    valid = IsValidStateValue(kBlendOpGLES2, state.blendOpAlpha, "blend operation") && valid;
    valid = IsValidStateValue(kCompareFuncGLES2, state.alphaTest, "comparison function") && valid;
    if (!valid)
        return nullptr;
    // Equal descriptors share one object, which lets SetBlendState compare states by pointer. That
    // pointer stays in currBlendState, so an entry must not move when others are added.
    auto result = m_State.blendStates.try_emplace(StateDescriptorKey(state));
    if (result.second)
        result.first->second.sourceState = state;
    return &result.first->second;
}

void GfxDeviceGLES20::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    DeviceStateGLES20& s = m_State;
    // The same state with another alpha reference goes on; the cached GL values below then hold
    // back the calls that would change nothing.
    if (state == s.currBlendState && alphaRef == s.alphaValue)
        return;
    s.currBlendState = state;
    // A null state is remembered but leaves GL as it is. The next real state is compared with the
    // cached GL values, not with this null.
    if (state == nullptr)
        return;

    const GLESFunctions& gl = gles();
    const GfxBlendState& desc = state->sourceState;
    const int srcBlend = Translate(kBlendFactorGLES2, desc.srcBlend);
    const int dstBlend = Translate(kBlendFactorGLES2, desc.dstBlend);
    const int srcBlendAlpha = Translate(kBlendFactorGLES2, desc.srcBlendAlpha);
    const int dstBlendAlpha = Translate(kBlendFactorGLES2, desc.dstBlendAlpha);
    const int blendOp = Translate(kBlendOpGLES2, desc.blendOp);
    const int blendOpAlpha = Translate(kBlendOpGLES2, desc.blendOpAlpha);
    // With GL_FUNC_ADD these factors give source * 1 + destination * 0, the source itself, so GL
    // blending can be switched off.
    const bool blendDisabled = srcBlend == GL_ONE && dstBlend == GL_ZERO && srcBlendAlpha == GL_ONE && dstBlendAlpha == GL_ZERO;

    int mask = static_cast<int>(desc.renderTargetWriteMask & 15);
    // A depth-format target takes no colour, so colour writes are turned off whatever the state
    // asks for.
    if (m_ActiveRenderTexture && IsDepthRTFormat(m_ActiveRenderTextureFormat))
        mask = 0;
    // On devices with this quirk a partial mask (1 to 14) combined with blending is widened to all
    // four channels when the drawing surface is reported as multisampled. Mask 0 stays 0, so a
    // draw that writes no colour does not start to.
    if (gGraphicsCaps.partialColorMaskQuirk && mask != 0 && mask != 15 && !blendDisabled)
    {
        if (s.auxiliaryFramebuffer == 0)
            gl.GenFramebuffers(1, &s.auxiliaryFramebuffer);
        if (IsDrawingSurfaceMultisampledForOtherTarget(s.auxiliaryFramebuffer))
            mask = 15;
    }
    if (mask != s.colorWriteMask)
    {
        // Bit 8 is red, 4 green, 2 blue and 1 alpha: mask 14 writes the colour and keeps the
        // destination alpha.
        gl.ColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
        s.colorWriteMask = mask;
    }

    if (blendDisabled)
    {
        // Factors and equation stay as they are in GL and in the cache, so returning to the same
        // blend later costs only the Enable.
        if (s.blending != 0)
        {
            gl.Disable(GL_BLEND);
            s.blending = 0;
        }
    }
    else
    {
        if (srcBlend != s.srcBlend || dstBlend != s.destBlend || srcBlendAlpha != s.srcBlendAlpha || dstBlendAlpha != s.destBlendAlpha)
        {
            gl.BlendFuncSeparate(srcBlend, dstBlend, srcBlendAlpha, dstBlendAlpha);
            s.srcBlend = srcBlend;
            s.destBlend = dstBlend;
            s.srcBlendAlpha = srcBlendAlpha;
            s.destBlendAlpha = dstBlendAlpha;
        }
        // If min or max is asked for but not supported, both the call and the cache update are
        // skipped, so the cache goes on naming the equation GL really uses.
        if ((blendOp != s.blendOp || blendOpAlpha != s.blendOpAlpha) &&
            ((!IsMinMaxEquation(blendOp) && !IsMinMaxEquation(blendOpAlpha)) || gGraphicsCaps.hasBlendMinMax))
        {
            gl.BlendEquationSeparate(blendOp, blendOpAlpha);
            s.blendOp = blendOp;
            s.blendOpAlpha = blendOpAlpha;
        }
        if (s.blending != 1)
        {
            gl.Enable(GL_BLEND);
            s.blending = 1;
        }
    }

    // OpenGL ES 2.0 has no alpha test, so nothing is sent to GL; function and reference are only
    // stored for the shaders. With the quirk, "greater" against 0.005 is dropped, while against
    // 0.5 it stays.
    int alphaFunc = desc.alphaTest;
    if (gGraphicsCaps.alphaTestNearZeroQuirk && alphaFunc == kFuncGreater && alphaRef <= 0.01f)
        alphaFunc = kFuncDisabled;
    s.alphaFunc = alphaFunc;
    // Stores the reference as passed in, even when the test was dropped, because the early return
    // above compares against it.
    s.alphaValue = alphaRef;
}

void GfxDeviceGLES20::SetDepthState(const DeviceDepthState* state)
{
    DeviceStateGLES20& s = m_State;
    if (state == s.currDepthState)
        return;
    s.currDepthState = state;
    if (state == nullptr)
        return;

    const GLESFunctions& gl = gles();
    // The cast is unchecked: the state must be one of the DeviceDepthStateGLES objects made for
    // this kind of device.
    const DeviceDepthStateGLES* depth = static_cast<const DeviceDepthStateGLES*>(state);
    if (static_cast<int>(depth->glFunc) != s.depthFunc)
    {
        // While the test is disabled GL writes no depth either, whatever DepthMask says.
        if (depth->glFunc == GL_NEVER)
            gl.Disable(GL_DEPTH_TEST);
        else
        {
            gl.DepthFunc(depth->glFunc);
            gl.Enable(GL_DEPTH_TEST);
        }
        s.depthFunc = static_cast<int>(depth->glFunc);
    }
    const int depthWrite = depth->sourceState.depthWrite ? 1 : 0;
    if (depthWrite != s.depthWrite)
    {
        gl.DepthMask(depthWrite ? GL_TRUE : GL_FALSE);
        s.depthWrite = depthWrite;
    }
}

void GfxDeviceGLES20::ApplyFrontFace()
{
    // Each flag flips the winding and two flips cancel: both off or both on give GL_CW, exactly
    // one gives GL_CCW.
    gles().FrontFace(m_State.appBackfaceMode == m_State.userBackfaceMode ? GL_CW : GL_CCW);
}

void GfxDeviceGLES20::SetUserBackfaceMode(bool enable)
{
    if (m_State.userBackfaceMode == enable)
        return;
    m_State.userBackfaceMode = enable;
    ApplyFrontFace();
}

void GfxDeviceGLES20::SetNormalizationBackface(int normalization, bool backface)
{
    if (m_State.normalization != normalization)
        ++m_State.matrixGeneration; // the normal matrices depend on it
    m_State.normalization = normalization;
    if (m_State.appBackfaceMode != backface)
    {
        m_State.appBackfaceMode = backface;
        ApplyFrontFace();
    }
}

// [SECTION] Transforms and fixed-function state

void GfxDeviceGLES20::SetWorldMatrix(const Matrix4x4f& matrix)
{
    // The same matrix again (each batch ends with an identity world) changes nothing: the
    // programs keep the matrices they were given.
    if (std::memcmp(m_State.worldMatrix.GetPtr(), matrix.GetPtr(), sizeof(float) * 16) == 0)
        return;
    m_State.worldMatrix = matrix;
    // The world-view product is only marked stale here; UpdateModelViewMatrix computes it when it
    // is next asked for.
    m_State.matrixDirtyBits |= 3;
    ++m_State.matrixGeneration;
}

void GfxDeviceGLES20::SetViewMatrix(const Matrix4x4f& matrix)
{
    Matrix4x4f& view = m_BuiltinParamValues.GetMatrixParam(kShaderMatView);
    view = matrix;
    // The product uses the projection set so far, and SetProjectionMatrix does not refresh it. Set
    // the projection before the view when kShaderMatViewProj has to match both.
    MultiplyMatrices4x4Neon(m_BuiltinParamValues.GetMatrixParam(kShaderMatProj).GetPtr(), view.GetPtr(),
                            m_BuiltinParamValues.GetMatrixParam(kShaderMatViewProj).GetPtr());
    // A new view drops the world matrix, so the world has to be set after the view.
    m_State.worldMatrix = Matrix4x4f::identity;
    m_State.matrixDirtyBits |= 3;
    ++m_State.matrixGeneration;
}

void GfxDeviceGLES20::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    // Kept in two places that must stay equal: GetProjectionMatrix returns this copy, while the
    // view-projection product reads the built-in parameter.
    m_State.projectionMatrix = matrix;
    m_BuiltinParamValues.GetMatrixParam(kShaderMatProj) = matrix;
    m_State.matrixDirtyBits |= 4;
    ++m_State.matrixGeneration;
}

void GfxDeviceGLES20::UpdateModelViewMatrix()
{
    // Several world changes between two reads cost one multiplication. World is applied first and
    // view second, so view is the left factor.
    if (m_State.matrixDirtyBits & 3)
    {
        MultiplyMatrices4x4Neon(m_BuiltinParamValues.GetMatrixParam(kShaderMatView).GetPtr(), m_State.worldMatrix.GetPtr(),
                                m_State.worldViewMatrix.GetPtr());
        // Clears only the world and view bits: 7 becomes 4, and the projection stays marked.
        m_State.matrixDirtyBits &= ~3u;
    }
}

void GfxDeviceGLES20::GetWorldViewMatrix(Matrix4x4f& outMatrix)
{
    UpdateModelViewMatrix();
    outMatrix = m_State.worldViewMatrix;
}

const float* GfxDeviceGLES20::GetWorldMatrix() const
{
    // Points into the device's own state, so the contents change with the next SetWorldMatrix or
    // SetViewMatrix; copy the matrix to keep it.
    return m_State.worldMatrix.GetPtr();
}

const float* GfxDeviceGLES20::GetViewMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatView).GetPtr();
}

const float* GfxDeviceGLES20::GetProjectionMatrix() const
{
    return m_State.projectionMatrix.GetPtr();
}

const float* GfxDeviceGLES20::GetDeviceProjectionMatrix() const
{
    // This back end keeps the projection exactly as it was given, so the device's matrix and the
    // caller's are the same.
    return GetProjectionMatrix();
}

void GfxDeviceGLES20::SetFixedFunctionLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    // No GL call: lighting is part of the generated shaders, so these values take effect through
    // the key built from the device state.
    m_State.lighting = on;
    m_State.separateSpecular = separateSpecular;
    m_State.colorMaterial = colorMaterial;
}

void GfxDeviceGLES20::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4], float shininess)
{
    DeviceStateGLES20& s = m_State;
    // Only the diffuse colour keeps the caller's alpha; the other three get 1.
    SetVector(s.matAmbient, ambient[0], ambient[1], ambient[2], 1.0f);
    SetVector(s.matDiffuse, diffuse[0], diffuse[1], diffuse[2], diffuse[3]);
    SetVector(s.matSpecular, specular[0], specular[1], specular[2], 1.0f);
    SetVector(s.matEmissive, emissive[0], emissive[1], emissive[2], 1.0f);
    // Maps 0..1 to an exponent of 0..128 and clamps both ends: 0.5 gives 64, 2 gives 128 and -1
    // gives 0.
    const float scaled = std::min(shininess, 1.0f) * 128.0f;
    s.matShininess = scaled < 0.0f ? 0.0f : scaled;
}

void GfxDeviceGLES20::SetColor(const float color[4])
{
    SetVector(m_State.color, color[0], color[1], color[2], color[3]);
    // The immediate-mode colour follows, so vertices issued after this call use the new colour
    // too.
    ImmediateColor(color[0], color[1], color[2], color[3]);
}

void ResetParameterValueBuffer(DeviceStateGLES20& state)
{
    state.materialProperties.clear();
    state.materialPropertyValues.clear();
}

void GfxDeviceGLES20::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    // Emptied first, so a block replaces the previous one instead of adding to it. It also keeps
    // each copied firstValue correct, since the values are appended unchanged from position 0.
    ResetParameterValueBuffer(m_State);
    for (const MaterialPropertyBlock::Property& property : block.properties)
        m_State.materialProperties.push_back({property.nameIndex, property.type, property.count, property.firstValue});
    for (float value : block.values)
        m_State.materialPropertyValues.push_back(value);
}

// [SECTION] Programs, fog, buffers and surfaces

void GfxDeviceGLES20::SetShaders(Quelvar::SubProgram* const programs[kShaderTypeCount], const Quelvar::PropertySheet* props)
{
    // Only the vertex slot is read; its subprogram stands for the whole GLSL program. A null
    // array, an empty slot or a program of another kind all end in a null activeGpuProgram, which
    // selects the fixed-function path.
    Quelvar::SubProgram* vertexProgram = programs ? programs[kShaderVertex] : nullptr;
    GpuProgramGL* gpuProgram = vertexProgram ? static_cast<GpuProgramGL*>(vertexProgram->GetGpuProgram()) : nullptr;
    const bool isGLSL = gpuProgram != nullptr && gpuProgram->GetImplementationKind() == GpuProgramGL::kImplementationGLSLES20;
    m_State.activeGpuProgram = isGLSL ? vertexProgram : nullptr;
    m_State.activeProperties = props;
}

bool GfxDeviceGLES20::IsShaderActive(ShaderType) const
{
    return m_State.activeGpuProgram != nullptr;
}

void GfxDeviceGLES20::DestroySubProgram(Quelvar::SubProgram* subprogram)
{
    if (subprogram == nullptr)
        return;
    // Cleared before the delete, so that no later draw or query follows a dangling pointer.
    if (m_State.activeGpuProgram == subprogram)
        m_State.activeGpuProgram = nullptr;
    delete subprogram;
}

void GfxDeviceGLES20::EnableFog(const GfxFogParams& fog)
{
    // Only stored: this version of GL has no fog state, so the shaders apply it from these
    // parameters at draw time.
    m_FogParams = fog;
}

void GfxDeviceGLES20::DisableFog()
{
    if (m_FogParams.mode != kFogDisabled)
    {
        // Colour, start and end keep their old values; a reader has to test the mode before using
        // them.
        m_FogParams.mode = kFogDisabled;
        m_FogParams.density = 0.0f;
    }
}

void GfxDeviceGLES20::UseProgram(GLuint program)
{
    // The cache holds only if every program change goes through this method or clears
    // activeProgramKnown.
    if (m_State.activeProgramKnown && m_State.activeProgramName == program)
        return;
    gles().UseProgram(program);
    m_State.activeProgramName = program;
    m_State.activeProgramKnown = true;
}

void GfxDeviceGLES20::BindArrayBuffer(GLuint buffer)
{
    if (m_State.buffersKnown && m_State.arrayBuffer == buffer)
        return;
    if (!m_State.buffersKnown)
    {
        // Both bindings become known together; the element binding is set on its first use.
        m_State.elementArrayBuffer = ~0u;
        m_State.buffersKnown = true;
    }
    gles().BindBuffer(GL_ARRAY_BUFFER, buffer);
    m_State.arrayBuffer = buffer;
}

void GfxDeviceGLES20::BindElementArrayBuffer(GLuint buffer)
{
    if (m_State.buffersKnown && m_State.elementArrayBuffer == buffer)
        return;
    if (!m_State.buffersKnown)
    {
        // The mirror of BindArrayBuffer: the array binding is still unknown, so its next bind must
        // not be skipped.
        m_State.arrayBuffer = ~0u;
        m_State.buffersKnown = true;
    }
    gles().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    m_State.elementArrayBuffer = buffer;
}

void GfxDeviceGLES20::ForgetBufferBinding(GLuint buffer)
{
    if (!m_State.buffersKnown || buffer == 0)
        return;
    // GL resets a binding to 0 when the bound buffer is deleted, and may hand out the same name
    // again. Without this, binding a new buffer with the reused name would look redundant and be
    // skipped.
    if (m_State.arrayBuffer == buffer)
        m_State.arrayBuffer = 0;
    if (m_State.elementArrayBuffer == buffer)
        m_State.elementArrayBuffer = 0;
}

VBO* GfxDeviceGLES20::CreateVBO()
{
    GLES2VBO* vbo = new GLES2VBO(*this);
    // The list links the object itself, not a copy, so that a context loss and the destructor can
    // reach it. The caller keeps ownership and ends it with DeleteVBO.
    m_VBOs.push_back(*vbo);
    return vbo;
}

void GfxDeviceGLES20::DeleteVBO(VBO* vbo)
{
    delete vbo; // unlinks itself
}

DynamicVBO* GfxDeviceGLES20::GetDynamicVBO()
{
    return m_DynamicVBO;
}

bool GfxDeviceGLES20::IsPositionRequiredForTexGen(int unit) const
{
    // Texture-coordinate generation belongs to the fixed-function path, so an active GPU program
    // makes the answer false. The range test also guards the array access below.
    if (m_State.activeGpuProgram != nullptr || unit < 0 || unit >= m_State.textureCount)
        return false;
    const int mode = m_State.textures[unit].texGen;
    return mode == kTexGenObject || mode == kTexGenEyeLinear;
}

bool GfxDeviceGLES20::IsNormalRequiredForTexGen(int unit) const
{
    if (m_State.activeGpuProgram != nullptr || unit < 0 || unit >= m_State.textureCount)
        return false;
    const int mode = m_State.textures[unit].texGen;
    return mode == kTexGenSphereMap || mode == kTexGenCubeReflect || mode == kTexGenCubeNormal;
}

bool GfxDeviceGLES20::IsPositionRequiredForTexGen() const
{
    return m_State.positionTexGen != 0 && m_State.activeGpuProgram == nullptr;
}

bool GfxDeviceGLES20::IsNormalRequiredForTexGen() const
{
    return m_State.normalTexGen != 0 && m_State.activeGpuProgram == nullptr;
}

RenderTextureFormat GfxDeviceGLES20::GetDefaultRTFormat() const
{
    RenderTextureFormat format = kRTFormatARGB32;
    if (m_ActiveRenderTexture)
        format = m_ActiveRenderTextureFormat;
    else
        format = static_cast<RenderTextureFormat>(GetFramebufferColorFormatGLES());
    // The range is tested before the format indexes the caps table. ARGB32 is the fallback for a
    // bad or unsupported format and is not itself tested.
    if (format < 0 || format >= kRTFormatCount || !gGraphicsCaps.supportsRenderTextureFormat[format])
        format = kRTFormatARGB32;
    return format;
}

void GfxDeviceGLES20::UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, int, int, uint32_t)
{
    // Nothing is created and the caller gets no failure result; the log entry is the only sign.
    ReportUnsupported("3D textures are not supported by OpenGLES!");
}

GfxDevice* CreateGLES20GfxDevice()
{
    // Has to come first, because constructing the device already calls through the function table.
    // The caller gets null and no device exists.
    if (!IsGLESFunctionTableComplete())
    {
        ErrorString("OpenGLES2.0 device: the GL entry points are incomplete");
        return nullptr;
    }
    // Filled in before the device is constructed, since the device's methods choose their paths
    // from these caps.
    gGraphicsCaps.InitGLES20();
    return new GfxDeviceGLES20();
}
