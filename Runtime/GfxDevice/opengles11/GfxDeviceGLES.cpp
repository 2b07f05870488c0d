// GfxDeviceGLES: construction, InvalidateState, render states, transforms, lighting, material,
// fog, viewport and scissor, texture binding and sampler state, and the small slots.
//
// Sections:
//   [SECTION] Translation tables
//   [SECTION] Construction and InvalidateState
//   [SECTION] State objects
//   [SECTION] Transforms, lighting, material and fog
//   [SECTION] Textures
//   [SECTION] Buffers, frames and the slots this back end does not serve
#include "Runtime/GfxDevice/opengles11/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/ApplicationSurface.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles11/VBOGLES.h"
#include "Runtime/GfxDevice/opengles/GLESVertexFormats.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

// [SECTION] Translation tables

namespace
{
// Holds the place of a factor the API does not accept, so that the other entries keep their
// positions in the tables.
const GLenum kInvalidGLEnum = static_cast<GLenum>(-1);
const GLenum kCompareFuncGLES1[kFuncCount] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// OpenGL ES 1.1 takes neither source colour as a source factor nor destination colour (or
// saturate) as a destination factor: such factors turn blending off before the table is read.
const GLenum kBlendSourceGLES1[kBlendFactorCount] = {GL_ZERO, GL_ONE, GL_DST_COLOR, kInvalidGLEnum, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA,
                                                     kInvalidGLEnum, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_ALPHA};
const GLenum kBlendDestGLES1[kBlendFactorCount] = {GL_ZERO, GL_ONE, kInvalidGLEnum, GL_SRC_COLOR, kInvalidGLEnum, GL_SRC_ALPHA,
                                                   GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, kInvalidGLEnum, GL_ONE_MINUS_SRC_ALPHA};
// No wrapping stencil operations in OpenGL ES 1.1.
const GLenum kStencilOpGLES1[kStencilOpCount] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR, GL_DECR};
// EnableFog clamps the mode to 0..3 before indexing; entry 0 gives the same result as entry 1.
const GLenum kFogModeGLES1[4] = {GL_LINEAR, GL_LINEAR, GL_EXP, GL_EXP2};

// Far from any bias in real use, so the first SetTexture with an actual bias after an invalidation
// sees a difference.
const float kUnknownBias = 1000000.0f;

void Fill4(float out[4], float value)
{
    out[0] = out[1] = out[2] = out[3] = value;
}

// Compares bits, not values: 0.0 and -0.0 count as different, which costs one redundant GL call at
// worst.
bool Differs4(const float a[4], const float b[4])
{
    return std::memcmp(a, b, sizeof(float) * 4) != 0;
}

// Clamped to the size of the textures array, so a GPU that reports more units than the array holds
// cannot lead to an index past its end.
int TextureUnitCount()
{
    return std::clamp(gGraphicsCaps.maxTexUnits, 0, static_cast<int>(kMaxTextureUnitsGLES1));
}
} // namespace

// [SECTION] Construction and InvalidateState

void TextureUnitStateGLES::Invalidate()
{
    // With no known texture and enabled false, the next SetTexture on this unit both enables
    // texturing and binds, whatever texture it is given.
    texID = -1;
    combColor = -1;
    combAlpha = -1;
    texGen = -1;
    textureMatrix = Matrix4x4f::identity;
    bias = kUnknownBias;
    identityMatrix = true;
    identityLoaded = false;
    enabled = false;
    needsPosition = false;
    needsNormal = false;
}

ImmediateModeGLES::ImmediateModeGLES()
{
    std::memset(&current, 0, sizeof(current));
    // The index pattern is the same for all quads batches, so it is built once here and can be
    // reused.
    FillQuadIndices(quadIndices, kQuadIndexQuads);
}

DeviceStateGLES::DeviceStateGLES()
{
    for (TextureUnitStateGLES& unit : textures)
    {
        unit.Invalidate();
        // A new GL context has texture 0 bound on its units.
        unit.texID = 0;
    }
    viewMatrix = worldMatrix = projectionMatrix = Matrix4x4f::identity;
}

// The last table entry, false, makes the shared SetStencilState use the front values for both
// faces. InvalidateState already issues GL calls, so the context must be current and the function
// table loaded before a device is constructed.
GfxDeviceGLES::GfxDeviceGLES()
    : GfxDeviceGLESCommon(m_State, {kCompareFuncGLES1, kStencilOpGLES1, false})
{
    LogPrintf("Creating OpenGLES1.x graphics device\n");
    OnCreate();
    InvalidateState();
    m_Renderer = kGfxRendererOpenGLES;
    m_UsesOpenGLTextureCoords = true;
    m_UsesHalfTexelOffset = false;
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    delete m_DynamicVBO;
    // Buffers still alive belong to their meshes: their GL objects go with this context, and they
    // leave the registry (deleting one later touches neither GL nor the device).
    while (!m_VBOs.empty())
    {
        VBO& vbo = *m_VBOs.begin();
        static_cast<GLESVBO&>(vbo).DeleteGLBuffer();
        static_cast<GLESVBO&>(vbo).DetachFromDevice();
        // Taking the front entry off the list is what lets the loop end. The buffer object itself
        // is not deleted here; its owner still does that.
        vbo.RemoveFromList();
    }
}

// Brings GL and the mirrored state to a common starting point. Where a cache is made unknown, the
// next request reaches GL whatever it asks for; where GL is set to a definite value here, as with
// fog, the cache may state that value.
void GfxDeviceGLES::InvalidateState()
{
    const GLESFunctions& gl = gles();
    DeviceStateGLES& s = m_State;

    m_FogParams.mode = -1;
    Fill4(m_FogParams.color, -1.0f);
    m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;

    s.InvalidateCommon();
    s.blending = -1;
    s.srcBlend = s.destBlend = s.srcBlendAlpha = s.destBlendAlpha = -1;
    s.alphaFunc = -1;
    s.alphaValue = -1.0f;
    s.normalization = -1;
    s.lighting = -1;
    Fill4(s.matDiffuse, -1.0f);
    Fill4(s.matAmbient, -1.0f);
    Fill4(s.matSpecular, -1.0f);
    Fill4(s.matEmissive, -1.0f);
    Fill4(s.ambient, -1.0f);
    s.matShininess = -1.0f;
    s.colorMaterial = -1;
    Fill4(s.color, -1.0f);
    s.positionTexGen = s.normalTexGen = 0;
    // InvalidateCommon leaves the current handles alone. They must go too, because SetBlendState
    // returns early on an equal handle and would never get to compare the values reset above.
    s.currBlendState = nullptr;
    s.currDepthState = nullptr;
    s.currStencilState = nullptr;
    s.currRasterState = nullptr;

    const int units = TextureUnitCount();
    for (int unit = 0; unit < units; ++unit)
    {
        // GL_TEXTURE_2D is switched per unit, so each unit has to be active before its switch is
        // turned off.
        ActivateTextureUnit(unit);
        gl.Disable(GL_TEXTURE_2D);
        s.textures[unit].Invalidate();
    }
    ActivateTextureUnit(0);

    for (int light = 0; light < kMaxLightsGLES1; ++light)
    {
        gl.Disable(GL_LIGHT0 + light);
        // SetLight uses a spot angle of -1 for lights that are not spots, so the unknown angle has
        // to be another value, -1000. An enabled value of -1 counts as off in DisableLights, which
        // fits the glDisable just above.
        s.lights[light] = {-1, -1.0f, -1000.0f};
    }
    gl.Disable(GL_LIGHTING);
    gl.Hint(GL_FOG_HINT, GL_NICEST);
    gl.LightModelf(GL_LIGHT_MODEL_TWO_SIDE, 0.0f);

    // Both flags are reset before ApplyFrontFace reads them; equal flags select GL_CW.
    s.mirroredWinding = false;
    s.userBackface = false;
    ApplyFrontFace();

    // Pointers handed out earlier by GetDynamicVBO end here; the next call to it builds a new one.
    delete m_DynamicVBO;
    m_DynamicVBO = nullptr;
    s.currentCombiners = nullptr;
    s.currentCombinerProps = nullptr;
    s.viewMatrix = s.worldMatrix = s.projectionMatrix = Matrix4x4f::identity;
    // Model-view stays the current matrix mode between calls. SetViewMatrix and
    // LoadModelViewMatrix load without selecting a mode and depend on this.
    gl.MatrixMode(GL_MODELVIEW);

    DisableAllClientArrays();

    gl.Fogf(GL_FOG_DENSITY, 0.0f);
    gl.Disable(GL_FOG);
    // Fog is now known to be off, so DisableFog has nothing to do. Start, end and colour keep
    // their -1 and are sent by the next EnableFog that asks for other values.
    m_FogParams.mode = kFogDisabled;
    m_FogParams.density = 0.0f;
}

void GfxDeviceGLES::ReleaseAndInvalidate()
{
    // The context was lost: the GL names the device holds mean nothing now.
    m_State.sharedFramebuffer = 0;
    m_DefaultFramebuffer = -1;
    m_ActiveColorSurface = m_ActiveDepthSurface = nullptr;
    m_ActiveFace = -1;
    for (VBO& vbo : m_VBOs)
        vbo.Recreate();
    if (m_DynamicVBO != nullptr)
        m_DynamicVBO->Recreate();
    // The uploads bind through SetTexture, which skips a bind its cache already holds: the cache
    // still describes the lost context, so it is made unknown before them (and again at the end).
    InvalidateState();
    ReuploadAllTexturesOfDevice();
    RebuildAllGpuProgramsOfDevice();
    ReleaseAllRenderTexturesOfDevice();
    // The uploads above left their own textures bound and recorded, so GL and the caches are
    // brought back to the starting point once more.
    InvalidateState();
}

void GfxDeviceGLES::ApplyFrontFace()
{
    // The two flags act as an exclusive or: either one alone flips the winding to GL_CCW, and both
    // together cancel out to GL_CW.
    gles().FrontFace(m_State.mirroredWinding != m_State.userBackface ? GL_CCW : GL_CW);
}

// Normalization 1 rescales normals, which is enough for uniform scale, 2 normalizes them fully,
// and other values turn both off. The two GL switches are never left on together. The backface
// flag is cached apart from the user's own, and ApplyFrontFace combines them.
void GfxDeviceGLES::SetNormalizationBackface(int normalization, bool backface)
{
    DeviceStateGLES& s = m_State;
    if (s.normalization != normalization)
    {
        const GLESFunctions& gl = gles();
        if (normalization == 1)
        {
            gl.Disable(GL_NORMALIZE);
            gl.Enable(GL_RESCALE_NORMAL);
        }
        else
        {
            gl.Disable(GL_RESCALE_NORMAL);
            SetGLESCap(GL_NORMALIZE, normalization == 2);
        }
        s.normalization = normalization;
    }
    if (s.mirroredWinding != backface)
    {
        s.mirroredWinding = backface;
        ApplyFrontFace();
    }
}

void GfxDeviceGLES::SetUserBackfaceMode(bool enable)
{
    if (m_State.userBackface != enable)
    {
        m_State.userBackface = enable;
        ApplyFrontFace();
    }
}

void GfxDeviceGLES::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    GetDefaultFramebuffer();
    // When colour writes are not allowed the colour part drops out, while depth and stencil are
    // still cleared.
    ClearBuffers(clearFlags, IsColorWriteAllowed(), color, depth, stencil);
}

// [SECTION] State objects

DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& state)
{
    bool valid = IsValidGLESStateValue(state.srcBlend, kBlendFactorCount, "blend factor");
    valid = IsValidGLESStateValue(state.dstBlend, kBlendFactorCount, "blend factor") && valid;
    valid = IsValidGLESStateValue(state.srcBlendAlpha, kBlendFactorCount, "blend factor") && valid;
    valid = IsValidGLESStateValue(state.dstBlendAlpha, kBlendFactorCount, "blend factor") && valid;
    valid = IsValidGLESStateValue(state.blendOp, kBlendOpCount, "blend operation") && valid;
    valid = IsValidGLESStateValue(state.blendOpAlpha, kBlendOpCount, "blend operation") && valid;
    valid = IsValidGLESStateValue(state.alphaTest, kFuncCount, "comparison function") && valid;
    if (!valid)
        return nullptr;
    // Equal descriptors return the same object, which lets SetBlendState recognise an unchanged
    // state by comparing pointers.
    auto inserted = m_State.blendStates.try_emplace(StateDescriptorKey<GfxBlendState>(state));
    if (inserted.second)
    {
        DeviceBlendStateGLES& created = inserted.first->second;
        std::memcpy(&created.sourceState, &state, sizeof(state));
        created.glAlphaFunc = kCompareFuncGLES1[state.alphaTest];
    }
    return &inserted.first->second;
}

void GfxDeviceGLES::SetBlendState(const DeviceBlendState* handle, float alphaRef)
{
    DeviceStateGLES& s = m_State;
    // The alpha reference is not part of the state object, so it has to match as well before the
    // call can be skipped.
    if (handle == s.currBlendState && alphaRef == s.currAlphaRef)
        return;
    s.currBlendState = handle;
    s.currAlphaRef = alphaRef;
    if (handle == nullptr)
        return;
    const GLESFunctions& gl = gles();
    const GfxBlendState& state = handle->sourceState;

    // Without permission to write colour the mask becomes 0 whatever the state asks for. Otherwise
    // a mask of 14 (8 + 4 + 2) writes red, green and blue and leaves alpha alone.
    const int mask = IsColorWriteAllowed() ? static_cast<int>(state.renderTargetWriteMask & 15) : 0;
    if (mask != s.colorWriteMask)
    {
        gl.ColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
        s.colorWriteMask = mask;
    }

    // One and zero for both colour and alpha simply replace the destination, which is what GL does
    // with blending off. A single differing factor is enough to turn it on.
    bool blend = !(state.srcBlend == kBlendOne && state.dstBlend == kBlendZero && state.srcBlendAlpha == kBlendOne && state.dstBlendAlpha == kBlendZero);
    // Only the colour factors are tested, because the alpha factors never reach GL. A refused
    // state is drawn without blending, so it overwrites the destination.
    if (blend && (state.dstBlend == kBlendDstColor || state.dstBlend == kBlendOneMinusDstColor || state.dstBlend == kBlendSrcAlphaSaturate))
    {
        ErrorString("Blend mode not supported by OpenGLES! Check destination factor");
        blend = false;
    }
    if (blend && (state.srcBlend == kBlendSrcColor || state.srcBlend == kBlendOneMinusSrcColor))
    {
        ErrorString("Blend mode not supported by OpenGLES! Check source factor");
        blend = false;
    }
    if (blend)
    {
        const int src = static_cast<int>(kBlendSourceGLES1[state.srcBlend]);
        const int dst = static_cast<int>(kBlendDestGLES1[state.dstBlend]);
        const int srcAlpha = static_cast<int>(kBlendSourceGLES1[state.srcBlendAlpha]);
        const int dstAlpha = static_cast<int>(kBlendDestGLES1[state.dstBlendAlpha]);
        if (src != s.srcBlend || dst != s.destBlend || srcAlpha != s.srcBlendAlpha || dstAlpha != s.destBlendAlpha)
        {
            // One blend function in OpenGL ES 1.1; the alpha factors are only cached.
            gl.BlendFunc(static_cast<GLenum>(src), static_cast<GLenum>(dst));
            s.srcBlend = src;
            s.destBlend = dst;
            s.srcBlendAlpha = srcAlpha;
            s.destBlendAlpha = dstAlpha;
        }
        // The switch is cached apart from the factors: going to an opaque state and back to the
        // same blend factors costs only the disable and enable.
        if (s.blending != 1)
        {
            gl.Enable(GL_BLEND);
            s.blending = 1;
        }
    }
    else if (s.blending != 0)
    {
        gl.Disable(GL_BLEND);
        s.blending = 0;
    }

    // A local copy, since the state object is shared and must keep the function it was created
    // with. The cache below stores the function after this substitution, so it matches what GL
    // really has.
    int alphaTest = state.alphaTest;
    // PowerVR GPUs gain nothing from an alpha test that rejects only (almost) zero alpha.
    if (gGraphicsCaps.gles1.isPowerVR && alphaTest == kFuncGreater && alphaRef <= 0.01f)
        alphaTest = kFuncDisabled;
    if (alphaTest != s.alphaFunc || alphaRef != s.alphaValue)
    {
        if (alphaTest == kFuncDisabled)
            gl.Disable(GL_ALPHA_TEST);
        else
        {
            gl.AlphaFunc(kCompareFuncGLES1[alphaTest], alphaRef);
            gl.Enable(GL_ALPHA_TEST);
        }
        s.alphaFunc = alphaTest;
        s.alphaValue = alphaRef;
    }
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* handle)
{
    DeviceStateGLES& s = m_State;
    // Unlike SetBlendState, a null handle is not recorded here: the current depth state stays as
    // it was.
    if (handle == nullptr)
        return;
    s.currDepthState = handle;
    const GLESFunctions& gl = gles();
    const GfxDepthState& state = handle->sourceState;
    if (state.depthFunc != s.depthFunc)
    {
        // The cache holds the engine's function number and not the GL enum, so "disabled" can be a
        // value of its own. While the depth test is off, GL writes no depth either, whatever the
        // depth mask says.
        if (state.depthFunc == kFuncDisabled)
            gl.Disable(GL_DEPTH_TEST);
        else
        {
            gl.DepthFunc(static_cast<const DeviceDepthStateGLES*>(handle)->glFunc);
            gl.Enable(GL_DEPTH_TEST);
        }
        s.depthFunc = state.depthFunc;
    }
    if (static_cast<int>(state.depthWrite != 0) != s.depthWrite)
    {
        gl.DepthMask(state.depthWrite != 0);
        s.depthWrite = state.depthWrite != 0;
    }
}

// [SECTION] Transforms, lighting, material and fog

void GfxDeviceGLES::LoadModelViewMatrix()
{
    // Works on a copy, because multiplying in place would overwrite the stored view matrix that
    // later world matrices are combined with.
    Matrix4x4f worldView = m_State.viewMatrix;
    worldView.MultiplyInPlace(m_State.worldMatrix);
    gles().LoadMatrixf(worldView.GetPtr());
}

// The world matrix falls back to identity, so the view has to be set before the world matrix of an
// object; the other order would lose the world matrix.
void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
    gles().LoadMatrixf(matrix.GetPtr());
    m_State.viewMatrix = matrix;
    m_State.worldMatrix = Matrix4x4f::identity;
}

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_State.worldMatrix = matrix;
    LoadModelViewMatrix();
}

void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    const GLESFunctions& gl = gles();
    m_State.projectionMatrix = matrix;
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadMatrixf(matrix.GetPtr());
    // Back to model-view, the mode the other matrix methods expect to find.
    gl.MatrixMode(GL_MODELVIEW);
}

void GfxDeviceGLES::GetWorldViewMatrix(Matrix4x4f& outMatrix)
{
    // Read from GL rather than multiplied from the stored matrices, so the result is what GL holds
    // at this moment; such a query can be slow on some drivers.
    gles().GetFloatv(GL_MODELVIEW_MATRIX, outMatrix.GetPtr());
}

void GfxDeviceGLES::SetFixedFunctionLighting(bool on, bool, ColorMaterialMode colorMaterial)
{
    const GLESFunctions& gl = gles();
    DeviceStateGLES& s = m_State;
    if (static_cast<int>(on) != s.lighting)
    {
        SetGLESCap(GL_LIGHTING, on);
        s.lighting = on;
    }
    if (static_cast<int>(colorMaterial) != s.colorMaterial)
    {
        if (colorMaterial != kColorMatDisabled && colorMaterial != kColorMatAmbientAndDiffuse)
            ErrorString("Unsupported color material mode (only AmbientAndDiffuse is supported by OpenGLES)!");
        // An unsupported mode is logged but still enables the capability: OpenGL ES 1.1 can only
        // track ambient and diffuse, so those are what follow the vertex colour.
        if (colorMaterial != kColorMatDisabled)
            gl.Enable(GL_COLOR_MATERIAL);
        else
        {
            gl.Disable(GL_COLOR_MATERIAL);
            // While colour material was on, GL replaced ambient and diffuse with the current
            // colour. The cached values no longer describe GL, so they are forgotten and the next
            // SetMaterial sends them again.
            Fill4(s.matAmbient, -1.0f);
            Fill4(s.matDiffuse, -1.0f);
        }
        s.colorMaterial = colorMaterial;
    }
}

void GfxDeviceGLES::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4], float shininess)
{
    const GLESFunctions& gl = gles();
    DeviceStateGLES& s = m_State;
    struct Entry
    {
        GLenum name;
        float value[4];
        float* cache;
    };
    // Diffuse alone keeps its alpha, because GL takes the alpha of a lit vertex from the diffuse
    // material. The other three get 1.
    Entry entries[4] = {{GL_AMBIENT, {ambient[0], ambient[1], ambient[2], 1.0f}, s.matAmbient},
                        {GL_DIFFUSE, {diffuse[0], diffuse[1], diffuse[2], diffuse[3]}, s.matDiffuse},
                        {GL_SPECULAR, {specular[0], specular[1], specular[2], 1.0f}, s.matSpecular},
                        {GL_EMISSION, {emissive[0], emissive[1], emissive[2], 1.0f}, s.matEmissive}};
    for (Entry& entry : entries)
    {
        if (Differs4(entry.value, entry.cache))
        {
            // OpenGL ES 1.1 accepts no other face value for materials than front and back
            // together.
            gl.Materialfv(GL_FRONT_AND_BACK, entry.name, entry.value);
            std::memcpy(entry.cache, entry.value, sizeof(entry.value));
        }
    }
    if (shininess != s.matShininess)
    {
        // Maps 0..1 to GL's exponent range of 0 to 128: 0.5 gives 64, and 2.0 is clamped and gives
        // 128. The cache keeps the value as requested, so a repeated out-of-range request is still
        // recognised.
        gl.Materialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(shininess, 0.0f, 1.0f) * 128.0f);
        s.matShininess = shininess;
    }
    // Colour material overrides what was just sent: send those colours again next time.
    if (s.colorMaterial == kColorMatDisabled || s.colorMaterial == kColorMatAmbientAndDiffuse)
    {
        Fill4(s.matAmbient, -1.0f);
        Fill4(s.matDiffuse, -1.0f);
    }
    else if (s.colorMaterial == kColorMatEmission)
        Fill4(s.matEmissive, -1.0f);
}

void GfxDeviceGLES::SetColor(const float color[4])
{
    DeviceStateGLES& s = m_State;
    if (Differs4(color, s.color))
    {
        gles().Color4f(color[0], color[1], color[2], color[3]);
        std::memcpy(s.color, color, sizeof(s.color));
        // Passes the colour on to immediate mode too, so that its vertices start from the same
        // colour as GL.
        ImmediateColor(color[0], color[1], color[2], color[3]);
    }
}

// Turns off the lights from startLight upwards, so a caller that has set lights 0 and 1 passes 2.
// A negative start counts as 0. Lights not known to be on are skipped; after InvalidateState those
// are already disabled in GL.
void GfxDeviceGLES::DisableLights(int startLight)
{
    const GLESFunctions& gl = gles();
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const int count = std::min(gGraphicsCaps.maxLights, static_cast<int>(kMaxLightsGLES1));
    for (int light = std::max(startLight, 0); light < count; ++light)
    {
        LightStateGLES& state = m_State.lights[light];
        if (state.enabled != 1)
            continue;
        gl.Lightfv(GL_LIGHT0 + light, GL_DIFFUSE, zero);
        gl.Disable(GL_LIGHT0 + light);
        state.enabled = 0;
    }
}

void GfxDeviceGLES::SetLight(int light, const GfxVertexLight& data)
{
    // Lights beyond what the GPU or the lights array can hold are ignored without a message.
    if (light < 0 || light >= std::min(gGraphicsCaps.maxLights, static_cast<int>(kMaxLightsGLES1)))
        return;
    const GLESFunctions& gl = gles();
    LightStateGLES& state = m_State.lights[light];
    const GLenum name = GL_LIGHT0 + light;
    if (state.enabled != 1)
    {
        gl.Enable(name);
        state.enabled = 1;
    }
    const bool isSpot = data.spotAngle != -1.0f;
    // A w of 0 marks a directional light. GL expects the vector towards the light, so the stored
    // direction is negated. GL also transforms positions and spot directions by the model-view
    // matrix current at this call, so the matrix must be right before lights are set, and they are
    // sent anew each time.
    if (data.position[3] == 0.0f)
    {
        const float direction[4] = {-data.position[0], -data.position[1], -data.position[2], 0.0f};
        gl.Lightfv(name, GL_POSITION, direction);
    }
    else
        gl.Lightfv(name, GL_POSITION, data.position);
    if (isSpot)
        gl.Lightfv(name, GL_SPOT_DIRECTION, data.spotDirection);
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    gl.Lightfv(name, GL_DIFFUSE, data.color);
    gl.Lightfv(name, GL_SPECULAR, data.color);
    // The light itself adds no ambient; SetAmbient supplies that for the whole scene through the
    // light model.
    gl.Lightfv(name, GL_AMBIENT, zero);
    // With the constant term at 1 and the linear term at GL's default of 0, intensity falls as 1 /
    // (1 + q * d * d): q = 0.25 at distance 2 gives one half.
    if (data.quadAtten != state.quadAtten)
    {
        gl.Lightf(name, GL_CONSTANT_ATTENUATION, 1.0f);
        gl.Lightf(name, GL_QUADRATIC_ATTENUATION, data.quadAtten);
        state.quadAtten = data.quadAtten;
    }
    if (data.spotAngle != state.spotAngle)
    {
        if (!isSpot)
            gl.Lightf(name, GL_SPOT_CUTOFF, 180.0f);
        else
        {
            // GL wants the angle from the axis to the edge, half of the full cone. A spot angle of
            // 60 gives a cutoff of 30 and an exponent of 18 - 6 = 12; wider cones get a lower
            // exponent and so a softer falloff towards the edge.
            gl.Lightf(name, GL_SPOT_CUTOFF, data.spotAngle / 2.0f);
            gl.Lightf(name, GL_SPOT_EXPONENT, 18.0f - data.spotAngle / 10.0f);
        }
        state.spotAngle = data.spotAngle;
    }
}

void GfxDeviceGLES::SetAmbient(const float ambient[4])
{
    if (Differs4(ambient, m_State.ambient))
    {
        gles().LightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        std::memcpy(m_State.ambient, ambient, sizeof(m_State.ambient));
    }
}

void GfxDeviceGLES::EnableFog(const GfxFogParams& fog)
{
    const GLESFunctions& gl = gles();
    GfxFogParams& current = m_FogParams;
    if (fog.mode != current.mode)
    {
        // Clamped only for the table lookup. The cache keeps the mode as requested, or an
        // out-of-range mode would look new on each call.
        const int mode = std::clamp(fog.mode, 0, 3);
        // The mode is an enum, which GL takes unscaled even through the fixed-point call.
        gl.Fogx(GL_FOG_MODE, static_cast<GLfixed>(kFogModeGLES1[mode]));
        gl.Enable(GL_FOG);
        current.mode = fog.mode;
    }
    if (fog.start != current.start)
    {
        gl.Fogf(GL_FOG_START, fog.start);
        current.start = fog.start;
    }
    if (fog.end != current.end)
    {
        gl.Fogf(GL_FOG_END, fog.end);
        current.end = fog.end;
    }
    if (fog.density != current.density)
    {
        gl.Fogf(GL_FOG_DENSITY, fog.density);
        current.density = fog.density;
    }
    if (Differs4(fog.color, current.color))
    {
        gl.Fogfv(GL_FOG_COLOR, fog.color);
        std::memcpy(current.color, fog.color, sizeof(current.color));
    }
}

void GfxDeviceGLES::DisableFog()
{
    // Start, end and colour stay cached, since GL keeps them while fog is off; the next EnableFog
    // sends just what differs.
    if (m_FogParams.mode != kFogDisabled)
    {
        gles().Fogf(GL_FOG_DENSITY, 0.0f);
        gles().Disable(GL_FOG);
        m_FogParams.mode = kFogDisabled;
        m_FogParams.density = 0.0f;
    }
}

// [SECTION] Textures

void GfxDeviceGLES::SetTexture(ShaderType, int unit, int, TextureID texture, TextureDimension, float bias)
{
    if (unit < 0 || unit >= TextureUnitCount())
    {
        ErrorString(FormatString("SetTexture: texture unit %d out of range", unit));
        return;
    }
    const GLESFunctions& gl = gles();
    DeviceStateGLES& s = m_State;
    TextureUnitStateGLES& state = s.textures[unit];
    // Done before the early return below: SetTextureParams sets parameters on the active unit
    // right after this call, and they must reach this texture even when the bind is skipped.
    ActivateTextureUnit(unit);
    if (state.enabled && state.texID == static_cast<int>(texture))
        return;
    if (!state.enabled)
        gl.Enable(GL_TEXTURE_2D);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    state.enabled = true;
    state.texID = static_cast<int>(texture);
    // One bit per unit, so unit 2 is bit 4. The masks tell at once whether any unit needs vertex
    // positions or normals for generated coordinates, without walking the units.
    const uint32_t bit = 1u << unit;
    s.positionTexGen = state.needsPosition ? (s.positionTexGen | bit) : (s.positionTexGen & ~bit);
    s.normalTexGen = state.needsNormal ? (s.normalTexGen | bit) : (s.normalTexGen & ~bit);
    // An infinite bias means "leave it alone", which is how SetTextureParams binds a texture
    // without disturbing the unit's bias.
    if (gGraphicsCaps.hasMipLevelBias && bias != state.bias && bias != std::numeric_limits<float>::infinity())
    {
        gl.TexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, bias);
        state.bias = bias;
    }
}

void GfxDeviceGLES::SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap, int anisoLevel, bool hasMipMaps)
{
    const GLESFunctions& gl = gles();
    // GL sets parameters on the bound texture, so this one is bound to unit 0 and stays there.
    // Going through SetTexture keeps the unit's cache in step.
    SetTexture(kShaderFragment, 0, 0, texture, texDim, std::numeric_limits<float>::infinity());
    if (gGraphicsCaps.hasAnisoFilter)
        gl.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<float>(std::min(gGraphicsCaps.maxAnisoLevel, anisoLevel)));
    const GLint glWrap = wrap == kTexWrapClamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, glWrap);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, glWrap);
    // Trilinear blends between mip levels; without any it comes down to bilinear.
    if (filter == kTexFilterTrilinear && !hasMipMaps)
        filter = kTexFilterBilinear;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter == kTexFilterNearest ? GL_NEAREST : GL_LINEAR);
    GLint minFilter = filter == kTexFilterNearest ? GL_NEAREST : GL_LINEAR;
    // Mipmap filters are used only with a mip chain, because GL treats a texture as incomplete
    // when its filter needs levels that are absent. Bilinear reads the nearest level, and
    // trilinear blends two.
    if (hasMipMaps)
        minFilter = filter == kTexFilterNearest ? GL_NEAREST_MIPMAP_NEAREST : filter == kTexFilterBilinear ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
}

// Makes no GL call: it records the generation mode and matrix of the unit and updates the two
// masks. Object and eye-linear coordinates need positions, and sphere maps need normals.
void GfxDeviceGLES::SetTextureTransform(int unit, TextureDimension, TexGenMode texGen, bool identity, const Matrix4x4f& matrix)
{
    if (unit < 0 || unit >= kMaxTextureUnitsGLES1)
    {
        ErrorString("SetTextureTransform: texture unit out of range");
        return;
    }
    DeviceStateGLES& s = m_State;
    TextureUnitStateGLES& state = s.textures[unit];
    state.texGen = texGen;
    state.needsPosition = texGen == kTexGenObject || texGen == kTexGenEyeLinear;
    state.needsNormal = texGen == kTexGenSphereMap;
    state.textureMatrix = identity ? Matrix4x4f::identity : matrix;
    state.identityMatrix = identity;
    const uint32_t bit = 1u << unit;
    s.positionTexGen = state.needsPosition ? (s.positionTexGen | bit) : (s.positionTexGen & ~bit);
    s.normalTexGen = state.needsNormal ? (s.normalTexGen | bit) : (s.normalTexGen & ~bit);
}

void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    const GLuint name = texture;
    gles().DeleteTextures(1, &name);
    // GL may hand the freed name out again. A unit still caching it would make SetTexture skip the
    // bind of the new texture, so each unit holding the name is reset.
    for (TextureUnitStateGLES& unit : m_State.textures)
    {
        if (unit.texID == static_cast<int>(texture))
            unit.Invalidate();
    }
}

bool GfxDeviceGLES::IsPositionRequiredForTexGen(int unit) const
{
    if (unit < 0 || unit >= kMaxTextureUnitsGLES1)
        return false;
    const TextureUnitStateGLES& state = m_State.textures[unit];
    // Also asks whether the unit is enabled, which SetTextureTransform does not look at when it
    // sets the mask bits.
    return state.enabled && (state.texGen == kTexGenObject || state.texGen == kTexGenEyeLinear);
}

bool GfxDeviceGLES::IsNormalRequiredForTexGen(int unit) const
{
    if (unit < 0 || unit >= kMaxTextureUnitsGLES1)
        return false;
    const TextureUnitStateGLES& state = m_State.textures[unit];
    return state.enabled && state.texGen == kTexGenSphereMap;
}

// [SECTION] Buffers, frames and the slots this back end does not serve

VBO* GfxDeviceGLES::CreateVBO()
{
    GLESVBO* vbo = new GLESVBO(*this);
    // Being in this list is what lets ReleaseAndInvalidate rebuild the buffer after a lost context
    // and the destructor detach it.
    m_VBOs.push_back(*vbo);
    return vbo;
}

void GfxDeviceGLES::DeleteVBO(VBO* vbo)
{
    delete vbo; // unlinks itself
}

// Created on first use. InvalidateState deletes the object, so callers should ask for it each time
// instead of keeping the pointer.
DynamicVBO* GfxDeviceGLES::GetDynamicVBO()
{
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = new DynamicGLESVBO(*this);
    return m_DynamicVBO;
}

void GfxDeviceGLES::SetShaders(Quelvar::SubProgram* const programs[kShaderTypeCount], const Quelvar::PropertySheet*)
{
    for (int i = 0; i < kShaderTypeCount; ++i)
    {
        // A null array or one with only null programs is accepted, since that asks for no shader.
        // The first real program logs one error and ends the check.
        if (programs != nullptr && programs[i] != nullptr)
        {
            ErrorString("Shaders are not supported by OpenGLES!");
            return;
        }
    }
}

void GfxDeviceGLES::DestroySubProgram(Quelvar::SubProgram* subprogram)
{
    delete subprogram;
}

void GfxDeviceGLES::UploadTextureCube(TextureID, const uint8_t*, int, int, int, int, uint32_t, int)
{
    // Nothing is uploaded; the texture name is left without cube data.
    ErrorString("Cube textures are not supported by OpenGLES!");
}

void GfxDeviceGLES::UploadTexture3D(TextureID, const uint8_t*, int, int, int, int, int, int, uint32_t)
{
    ErrorString("3D textures are not supported by OpenGLES!");
}

GfxDevice* CreateGLESGfxDevice()
{
    // Both tables have to be complete before a device exists, because its constructor already
    // calls through them.
    if (!IsGLESFunctionTableComplete() || !IsGLES1FunctionTableComplete())
    {
        ErrorString("OpenGLES1.x device: the GL entry points are incomplete");
        return nullptr;
    }
    // The caps must be filled in first: the constructor's InvalidateState takes the number of
    // texture units to reset from them.
    gGraphicsCaps.InitGLES();
    return new GfxDeviceGLES();
}
